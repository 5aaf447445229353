// The root of a cost-estimate tree: its calc items per calculation mode, the
// item-level values it answers from them, and the merge of another root's
// lines into its tree.

#include <cmath>
#include <unordered_map>
#include <vector>

#include "calc/ZRLVCalcKostenAnsatz.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVException.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "support/ZRFastCast.h"
#include "support/ZRPrefetch.h"

namespace {

constexpr double kMergeTolerance = 1e-7;

ZRLVKostenAnsatzItem* LineAt(ZRLVItem* parent, int i) {
  ZRLVItem* item = parent->GetChildItemAt(i);
  return item && item->IsLVItemKostenAnsatz() ? static_cast<ZRLVKostenAnsatzItem*>(item) : nullptr;
}

void PreOrder(ZRLVKostenAnsatzItem* line, std::unordered_map<ZRKostenart*, ZRLVKostenAnsatzItem*>& byType) {
  for (int i = 0; i < line->GetNumChilds(); ++i) {
    ZRLVKostenAnsatzItem* child = LineAt(line, i);
    if (!child) continue;
    // A later line of the same cost type takes the place of an earlier one.
    byType[child->GetKostenArt()] = child;
    PreOrder(child, byType);
  }
}

}  // namespace

ZRLVKostenAnsatzRoot::ZRLVKostenAnsatzRoot() { SetPositionRef(nullptr); }

ZRLVKostenAnsatzRoot::ZRLVKostenAnsatzRoot(const ZRLVKostenAnsatzRoot& other) : ZRLVKostenAnsatzItem(other) {
  SetPositionRef(other.ZRLVKostenAnsatzItem::GetPosition());
}

ZRLVKostenAnsatzRoot::~ZRLVKostenAnsatzRoot() {
  // Only the item that set itself as this root's position is asked: a root
  // it still names as its tree must not be freed a second time by it.
  if (ZRLVLeistungsItem* item = ZRLVKostenAnsatzItem::GetPosition())
    if (item->GetRealKostenAnsatzTree() == this) item->ReleaseKostenAnsatzTree();
}

void ZRLVKostenAnsatzRoot::Initialize() {
  ZRLVKostenAnsatzItem::Initialize();
  SetPositionRef(nullptr);
}

void ZRLVKostenAnsatzRoot::ReInitialize() {
  ZRLVLeistungsItem* item = ZRLVKostenAnsatzItem::GetPosition();
  ZRLVKostenAnsatzItem::ReInitialize();
  SetPositionRef(item);
}

ZRLV* ZRLVKostenAnsatzRoot::GetLv(int) const {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetLv(0) : nullptr;
}

void ZRLVKostenAnsatzRoot::Copy(ZRLVKostenAnsatzRoot& other) {
  SetPositionRef(other.ZRLVKostenAnsatzItem::GetPosition());
}

// ---- calc items -----------------------------------------------------------------------------------

ZRLVCalcItem* ZRLVKostenAnsatzRoot::GetCalculation(int mode) {
  if (mode == -1) {
    ZRLV* lv = GetLv();
    if (!lv) return nullptr;
    mode = lv->GetCalculationMode();
  }
  if (mode < 0) return nullptr;
  ZRLVCalcValuesOfLVItem* holder = GetCalcArraySmartPtr();
  if (!holder) {
    holder = new ZRLVCalcValuesOfLVItem;
    SetCalcValues(holder);
  }
  if (ZRLVCalcItem* calc = holder->GetAt(mode)) return calc;
  auto* calc = new ZRLVCalcKostenAnsatzRoot(this);
  holder->SetAt(mode, calc);
  return calc;
}

void ZRLVKostenAnsatzRoot::SetCalcArraySmartPtr(ZRLVCalcValuesOfLVItem* holder) {
  if (holder == GetCalcArraySmartPtr()) return;
  if (holder) holder->AddRef();
  SetCalcValues(holder);
}

int ZRLVKostenAnsatzRoot::CopyCalcValues(ZRLVItem& other) {
  if (&other == this) return 0;
  auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(&other);
  if (!root) return 1;
  ReleaseCalcValues();
  auto* holder = new ZRLVCalcValuesOfLVItem;
  if (ZRLVCalcValuesOfLVItem* source = root->GetCalcArraySmartPtr())
    if (const ZRLVCalcValuesOfLVItem* calcs = source->GetCalcArray())
      for (int i = 0; i < calcs->GetSize(); ++i) {
        // A mode the other root never calculated stays empty here too.
        auto* calc = dynamic_cast<ZRLVCalcKostenAnsatzRoot*>(calcs->GetAt(i));
        if (!calc) continue;
        auto* copy = new ZRLVCalcKostenAnsatzRoot(*calc);
        copy->SetRootLine(this);
        holder->SetAt(i, copy);
      }
  SetCalcValues(holder);
  return 1;
}

namespace {

// A root's calc items are of the one kind its factory makes.
ZRLVCalcKostenAnsatzRoot* RootCalc(ZRLVCalcItem* calc) {
  return korvel::ExactOrCast<ZRLVCalcKostenAnsatzRoot, ZRLVCalcKostenAnsatzRoot>(calc);
}

}  // namespace

ZRLVCalcKostenAnsatzRoot* ZRLVKostenAnsatzRoot::CurrentCalc() {
  ZRLV* lv = GetLv();
  ZRLVCalcValuesOfLVItem* holder = GetCalcArraySmartPtr();
  if (!lv || !holder) return nullptr;
  return RootCalc(holder->GetAt(lv->GetCalculationMode()));
}

ZRLVKostenTable* ZRLVKostenAnsatzRoot::GetKosten(int, MengenTyp) {
  ZRLVCalcKostenAnsatzRoot* c = CurrentCalc();
  return c ? c->GetKosten(1, 0) : nullptr;
}
ZRLVKostenTable* ZRLVKostenAnsatzRoot::GetKostenProCurrency(int, MengenTyp) {
  ZRLVCalcKostenAnsatzRoot* c = CurrentCalc();
  return c ? c->GetKostenProCurrency(1, 0) : nullptr;
}
ZRLVKostenTable* ZRLVKostenAnsatzRoot::GetKASMengen(int, MengenTyp) {
  ZRLVCalcKostenAnsatzRoot* c = CurrentCalc();
  return c ? c->GetKASMengen(1, 0) : nullptr;
}
ZRLVKostenTable* ZRLVKostenAnsatzRoot::GetKASStunden(int, MengenTyp) {
  ZRLVCalcKostenAnsatzRoot* c = CurrentCalc();
  return c ? c->GetKASStunden(1, 0) : nullptr;
}
ZRLVStundenartTable* ZRLVKostenAnsatzRoot::GetBASMengen(int, MengenTyp) {
  ZRLVCalcKostenAnsatzRoot* c = CurrentCalc();
  return c ? c->GetBASMengen(1, 0) : nullptr;
}
ZRLVStundenartTable* ZRLVKostenAnsatzRoot::GetBASStunden(int, MengenTyp) {
  ZRLVCalcKostenAnsatzRoot* c = CurrentCalc();
  return c ? c->GetBASStunden(1, 0) : nullptr;
}

void ZRLVKostenAnsatzRoot::CalcKosten(ZRLVCalculations* calcs, MengenTyp qt, int kind) {
  // The walk waits first on the tree's child array: it is asked for before
  // the LV and the calc item are looked up.
  korvel::PrefetchAround(ZRNode::GetChildArray(), 0, 1);
  ZRLV* lv = GetLv();
  if (!lv) return;
  if (auto* c = RootCalc(GetCalculation(-1))) c->CalcKosten(lv, nullptr, calcs, qt, kind);
}

void ZRLVKostenAnsatzRoot::CalcKASMengen(ZRLVCalculations*, MengenTyp qt) {
  ZRLV* lv = GetLv();
  if (!lv) return;
  if (auto* c = RootCalc(GetCalculation(-1))) c->CalcKASMengen(this, lv, qt);
}

void ZRLVKostenAnsatzRoot::CalcKASStunden(ZRLVCalculations*, MengenTyp qt) {
  ZRLV* lv = GetLv();
  if (!lv) return;
  if (auto* c = RootCalc(GetCalculation(-1))) c->CalcKASStunden(this, lv, qt);
}

void ZRLVKostenAnsatzRoot::CalcBASMengen(ZRLVCalculations*, MengenTyp) {
  ZRLV* lv = GetLv();
  if (!lv) return;
  if (auto* c = RootCalc(GetCalculation(-1))) c->CalcBASMengen(lv, nullptr);
}

void ZRLVKostenAnsatzRoot::CalcBASStunden(ZRLVCalculations*, MengenTyp) {
  ZRLV* lv = GetLv();
  if (!lv) return;
  if (auto* c = RootCalc(GetCalculation(-1))) c->CalcBASStunden(lv, nullptr);
}

// ---- merge ------------------------------------------------------------------------------------------

int ZRLVKostenAnsatzRoot::Merge(ZRLVKostenAnsatzRoot* other) {
  if (!other || other == this || other->GetNumChilds() == 0) return 0;
  std::unordered_map<ZRKostenart*, ZRLVKostenAnsatzItem*> byType;
  PreOrder(this, byType);
  auto target = [&](ZRLVKostenAnsatzItem* p) -> ZRLVKostenAnsatzItem* {
    auto it = byType.find(p->GetKostenArt());
    return it == byType.end() ? nullptr : it->second;
  };
  std::vector<ZRLVKostenAnsatzItem*> lines;
  for (int i = 0; i < other->GetNumChilds(); ++i)
    if (ZRLVKostenAnsatzItem* p = LineAt(other, i)) lines.push_back(p);

  // Every check before anything changes. The estimate of an order-LV
  // position holds its lines directly under its root: a line with sub lines
  // cannot come into it (its sub lines would be lost with the next load).
  if (ZRLVLeistungsItem* item = GetPosition(); item && item->GetRealKostenAnsatzTree() == this)
    if (ZRLV* lv = item->GetLv(0); lv && lv->IsAuftragsLV())
      for (ZRLVKostenAnsatzItem* p : lines)
        if (p->HasChilds())
          throw ZRLVException("In the order LV " + lv->GetName() + " every cost line of position " +
                                  item->GetOrdnungsZahl() + " stands directly under its estimate: the line " +
                                  p->GetKAS() + " with its lines below it cannot be merged into it",
                              "ZRLVKostenAnsatzRoot", "Merge");
  for (ZRLVKostenAnsatzItem* p : lines) {
    const ZRNumber w(p->GetWert());
    if (p->HasChilds()) {
      const ZRNumber e(p->GetEigenanteil());
      if (!w.IsEmpty() && !e.IsEmpty() && std::fabs(w.GetRawValue() - e.GetRawValue()) >= kMergeTolerance) return 9849;
    }
    if (w.IsEmpty() || std::fabs(w.GetRawValue()) < kMergeTolerance) continue;
    ZRLVKostenAnsatzItem* q = target(p);
    if (!q) continue;
    if (q->HasChilds() && !p->HasChilds()) return 9848;
    const ZRNumber qw(q->GetWert());
    if (!q->HasChilds() && (qw.IsEmpty() || !qw.IsZero()) && p->HasChilds()) return 9848;
  }

  for (ZRLVKostenAnsatzItem* p : lines) {
    ZRLVKostenAnsatzItem* to = target(p);
    if (to) {
      if (!p->HasChilds()) *to += *p;
    } else {
      to = new ZRLVKostenAnsatzItem(*p);
      ZRNode::AddChild(to);
    }
    for (int i = 0; i < p->GetNumChilds(); ++i)
      if (ZRLVKostenAnsatzItem* sub = LineAt(p, i)) to->ZRNode::AddChild(new ZRLVKostenAnsatzItem(*sub));
  }
  return 0;
}
