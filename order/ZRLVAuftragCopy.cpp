// The order LV's copy of an item of another LV (an offer, an overhead-cost
// LV, another order LV): the copy is adapted to what an order LV needs.
// Invoicing quantities start empty, unit prices are fixed from the source's
// calculated prices, every cost estimate becomes one level of lines whose
// quantities and rates reproduce the source's values, previous values turn
// into designations, and schedule items, breakdown places and subcontractor
// links are carried over.

#include <algorithm>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLVCopyHelpers.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace {

// The flags a reset gives a copied position, in the order they are set.
constexpr struct {
  int id;
  char c;
} kAufCopyResetFlags[] = {{0, 'N'}, {1, 'N'},  {2, 'N'},  {5, ' '},  {6, ' '},  {4, 'N'},  {7, ' '},  {3, ' '},
                          {9, ' '}, {10, '0'}, {17, '0'}, {12, '0'}, {20, ' '}, {8, ' '},  {11, ' '}, {26, '0'}};

bool AufCopyIsZeroOrEmpty(const ZRNumber& n) { return n.IsEmpty() || n.IsZero(); }

// The lines that flatten one cost estimate, owned until handed to the new root.
class AufCopyLineList {
 public:
  AufCopyLineList() = default;
  AufCopyLineList(const AufCopyLineList&) = delete;
  AufCopyLineList& operator=(const AufCopyLineList&) = delete;
  ~AufCopyLineList() {
    for (ZRLVKostenAnsatzItem* line : m_lines) line->Delete();
  }
  // Takes `line` (a copy with `value`): none for an empty value and quantity;
  // with `split`, a quantity of zero and a value other than zero become two
  // lines, quantity 1 at the value and quantity -1 at rate 0, so that the
  // quantity stays 0 and the value stays.
  void Take(ZRLVKostenAnsatzItem* line, const ZRNumber& value, bool split) {
    const ZRNumber quantity(line->GetMenge());
    if (value.IsEmpty() && quantity.IsEmpty()) {
      line->Delete();
      return;
    }
    m_lines.push_back(line);
    if (!split || quantity.IsEmpty() || !quantity.IsZero() || AufCopyIsZeroOrEmpty(value)) return;
    line->SetMenge(ZRNumber(1), 1);
    line->SetAnsatz(theCurrencyConversionManager.ConvertToKAW(value), 0);
    auto* counter = new ZRLVKostenAnsatzItem(*line);
    m_lines.push_back(counter);
    counter->SetMenge(ZRNumber(-1), 1);
    counter->SetAnsatz(ZRCurrencyNumber(ZRNumber(0), theCurrencyConversionManager.GetBOKeyKAW()), 0);
  }
  std::vector<ZRLVKostenAnsatzItem*>& Lines() { return m_lines; }
  // Hands every line over (the caller attaches them).
  std::vector<ZRLVKostenAnsatzItem*> Release() {
    std::vector<ZRLVKostenAnsatzItem*> out;
    out.swap(m_lines);
    return out;
  }

 private:
  std::vector<ZRLVKostenAnsatzItem*> m_lines;
};

}  // namespace

void ZRLVAuftrag::CopyItemTree(ZRLVItem* source, ZRLVItem*& copy, ItemMap* map, int copyAll, ZRLVCopyParam* param,
                               int variants, int moveNuRefs, int scheduleItems) {
  if (!source) return;
  ZRLV* sourceLv = source->GetLv(0);
  const bool isKas = source->IsLVItemKostenAnsatz() != 0;
  const bool gates = copyAll == 0;
  const bool sourceFiltered = sourceLv && sourceLv->IsFiltered();

  // 1. Admission.
  if (gates && sourceFiltered && !source->IsInFilter()) return;
  if (gates && isKas && param && !param->m_kostenAnsatzKopieren) return;

  // 2. The new item by the source's kind.
  auto* svc = dynamic_cast<ZRLVLeistungsItem*>(source);
  ZRLVItem* made = nullptr;
  ZRLVLeistungsItem* madeSvc = nullptr;
  const bool keepSchedule = (scheduleItems || (param && param->m_terminVerknuepfungKopieren == 1)) &&
                            korvel::lvcopy::HasScheduleWithCalendar(this);
  auto takeSchedule = [&](ZRLVLeistungsItem* n) {
    ZRTimeScheduleItem* task = nullptr;
    if (keepSchedule && svc->GetTsItemPtr() && svc->HasTsItemPtr()) task = svc->GetTsItemPtr();
    n->SetTsItemPtr(task);
  };
  auto texts = [&](ZRLVLeistungsItem* n) {
    if (!param || !gates) return;
    if (!param->m_langTextKopieren) n->SetLangTextAsUncompressed(ZRString());
    if (!param->m_infoTextKopieren) n->SetInfoTextAsUncompressed(ZRString());
  };
  if (source->IsLVItemPosition() && svc) {
    ZRLVPosition* pos = CreatePosition(svc);
    if (!pos) return;
    made = madeSvc = pos;
    texts(pos);
    takeSchedule(pos);
    if (param && gates && param->m_kennzeichenZuruecksetzen == 1)
      for (const auto& f : kAufCopyResetFlags) pos->SetFlag(f.id, f.c);
    ApplyReportingOption(*pos);
    if (copyAll == 1 || (param && !param->m_abrechnungsMengenKopieren)) korvel::lvcopy::EmptyAbrechnungsMengen(pos);
    pos->SetErloesPos(nullptr);
  } else if (source->IsLVItemTextPosition() && svc) {
    made = madeSvc = CreateTextPosition(svc);
  } else if (source->IsLVItemInternPosition() && svc) {
    ZRLVInternPosition* ipos = CreateInternPosition(svc);
    if (!ipos) return;
    made = madeSvc = ipos;
    texts(ipos);
    takeSchedule(ipos);
    if (copyAll == 1) korvel::lvcopy::EmptyAbrechnungsMengen(ipos);
  } else if (isKas) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(source);
    if (!line) return;
    ZRLVKostenAnsatzItem* lineCopy = nullptr;
    if (auto* kasRoot = dynamic_cast<ZRLVKostenAnsatzRoot*>(line))
      lineCopy = new ZRLVKostenAnsatzRoot(*kasRoot);
    else
      lineCopy = new ZRLVKostenAnsatzItem(*line);
    if (param) lineCopy->SetKostenWerte(line, param->m_kostenWerteModus);
    made = lineCopy;
  } else if (source->IsLVItemGroup() && svc) {
    ZRLVGroup* group = CreateGroup(svc);
    if (!group) return;
    made = madeSvc = group;
    takeSchedule(group);
  }
  if (!made) return;
  // Whatever goes wrong below, a copy nobody received is not left behind.
  ZRLVItem* const before = copy;
  copy = made;
  korvel::ScopeExit dropOnFault([&] {
    // No pair may outlive the copies it names.
    if (map && !isKas)
      map->RemoveIf([made](ZRLVItem* v) { return v == made || (v && v->ZRNode::IsDescendantOf(made)); });
    made->Delete();
    copy = before;
  });

  // 3. Previous value: a designation of the previous value's LV.
  ZRLVLeistungsItem* vorwert = svc ? svc->GetVorwert() : nullptr;
  bool referenced = false;
  if (vorwert && madeSvc) {
    SetVWLvOZBez(source, made);
    referenced = svc->IsVorwertReferenced() != 0;
  }

  // 4. The cost estimate, flattened.
  if (source->IsLVItemPosItem() && madeSvc && !source->HasChildsIgnoringTextpos() &&
      (copyAll == 1 || (param && param->m_kostenAnsatzKopieren == 1)) && !(copyAll == 1 && svc->IsZuschlag())) {
    ZRLVKostenAnsatzItem* tree = svc->GetKostenAnsatzTree(1, 0, true);
    if (tree && !(gates && sourceFiltered && !tree->IsInFilter())) {
      AufCopyLineList list;
      for (int i = 0; i < tree->GetNumChilds(); ++i) {
        auto* main = dynamic_cast<ZRLVKostenAnsatzItem*>(tree->GetChildItemAt(i));
        if (!main) continue;
        if (gates) {
          if (main->GetRezept() && param && param->m_rezeptModus == 2) continue;
          if (param && param->m_kostenAnsatzKopieren == 0) continue;
          if (sourceFiltered && !main->IsInFilter()) continue;
        }
        const ZRNumber own(main->GetEigenanteil());
        const ZRNumber mainValue(main->GetWert());
        const bool hasChildren = main->GetNumChilds() > 0;
        if ((!hasChildren && (!mainValue.IsEmpty() || !ZRNumber(main->GetMenge()).IsEmpty())) || !own.IsEmpty()) {
          auto* line = new ZRLVKostenAnsatzItem(*main);
          ZRNumber value = mainValue;
          if (!own.IsEmpty()) {
            // The main line keeps its own share: its quantity less that of its sub-lines.
            value = own;
            line->SetWert(own);
            ZRNumber quantity(main->GetMenge());
            for (int j = 0; j < main->GetNumChilds(); ++j)
              if (auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(main->GetChildItemAt(j)))
                quantity = quantity - ZRNumber(sub->GetMenge());
            line->SetMenge(quantity, 1);
            ZRCurrencyNumber rate = theCurrencyConversionManager.ConvertToKAW(own);
            if (!AufCopyIsZeroOrEmpty(quantity)) rate /= quantity;
            line->SetAnsatz(rate, 0);
          }
          if (param && gates) {
            if (param->m_stundenstrukturModus != 1) line->SetBAS(nullptr);
            if (param->m_rezeptModus == 2) line->SetRezept(nullptr);
          }
          list.Take(line, value, copyAll == 1);
        }
        for (int j = 0; j < main->GetNumChilds(); ++j) {
          auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(main->GetChildItemAt(j));
          if (!sub) continue;
          const ZRNumber subValue(sub->GetWert());
          if (subValue.IsEmpty() && ZRNumber(sub->GetMenge()).IsEmpty()) continue;
          list.Take(new ZRLVKostenAnsatzItem(*sub), subValue, copyAll == 1);
        }
      }
      if (!svc->GetRealKostenAnsatzTree()) {
        // A computed estimate is listed by cost-type key (equal keys keep their order).
        std::stable_sort(list.Lines().begin(), list.Lines().end(),
                         [](ZRLVKostenAnsatzItem* a, ZRLVKostenAnsatzItem* b) { return a->GetKAS() < b->GetKAS(); });
      }
      ZRLVKostenAnsatzRoot* newRoot = nullptr;
      if (auto* kasRoot = dynamic_cast<ZRLVKostenAnsatzRoot*>(tree))
        newRoot = new ZRLVKostenAnsatzRoot(*kasRoot);
      else
        newRoot = new ZRLVKostenAnsatzRoot;
      for (ZRLVKostenAnsatzItem* line : list.Release()) {
        newRoot->AddChild(line);
        if (referenced) {
          ZRKostenart* kostenart = line->GetKostenArt();
          if (kostenart && !ZRNumber(kostenart->GetKFL()).IsEmpty()) line->SetFaktor(ZRNumber(1));
        }
      }
      madeSvc->SetKostenAnsatzTree(newRoot);
      newRoot->SetPosition(madeSvc);
    }
  }

  // 5. Prices and quantities of positions and internal positions.
  if (source->IsLVItemPosItem() && madeSvc) {
    if (auto* pos = dynamic_cast<ZRLVPosition*>(made)) {
      ZRLVLeistungsItem* priceSource = svc;
      if (variants && svc->HasVariantpos() && svc->GetVariantpos()) priceSource = svc->GetVariantpos();
      if (sourceLv && sourceLv->IsGemeinkostenLV()) {
        pos->SetPositionsArt3("P:G");
        pos->SetEinheitsPreisFixed(ZRCurrencyNumber(), ZRString());
      } else {
        pos->SetEinheitsPreisFixed(priceSource->GetEinheitsPreisVTW(1, 0), ZRString());
      }
      pos->SetFaktor(ZRNumber(priceSource->GetFaktor()));
    }
    madeSvc->SetAngebotsEktSumme(ZRNumber(svc->GetEKTSum(1, 0)));
    madeSvc->SetVVMengeAngebot(ZRNumber(svc->GetVAMenge()));
    if (svc->IsZuschlag()) {
      const ZRNumber percent = svc->GetZuschlagsProzentsatz();
      madeSvc->SetGKTMenge(percent.IsEmpty() ? ZRNumber() : percent / ZRNumber(100));
      madeSvc->SetFlag(6, svc->GetFlag(6));
      madeSvc->SetZuschlagsProzentsatz(percent);
    } else {
      madeSvc->SetGKTMenge(ZRNumber(svc->GetLVMenge()));
      madeSvc->SetVAMenge(svc->GetLVMenge(), 0);
    }
    if (moveNuRefs) {
      if (auto* posItem = dynamic_cast<ZRLVPosItem*>(svc)) {
        ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
        posItem->GetAllNuRefs(refs, posItem, sourceLv, 0);
        for (int i = refs.GetSize() - 1; i >= 0; --i)
          if (ZRLVNuPosItemZuordnung* ref = refs.GetAt(i)) ref->SwapSourceReference(this, madeSvc);
        posItem->ClearNuRefArray();
      }
    }
  }

  // 6. The previous-value reference goes; positions keep the previous value's OZ.
  if (madeSvc) {
    madeSvc->SetVorwert(nullptr, 1, nullptr, true);
    if (vorwert && source->IsLVItemPosItem()) madeSvc->SetVorwertOzAuftragsLV(vorwert->GetOrdnungsZahl());
  }

  // 7. Map entry and breakdown places.
  if (map && !isKas) map->SetAt(source, made);
  if (source->IsLVItemPosItem() && madeSvc) CopyGLDConnections(svc, madeSvc, nullptr);

  // 8. Children (variant positions stay behind).
  for (int i = 0; i < source->GetNumChilds(); ++i) {
    ZRLVItem* child = source->GetChildItemAt(i);
    if (!child) continue;
    if (child->IsLVItemPosition()) {
      auto* childSvc = dynamic_cast<ZRLVLeistungsItem*>(child);
      if (childSvc && childSvc->IsVariantpos()) continue;
    }
    ZRLVItem* newChild = nullptr;
    CopyItemTree(child, newChild, map, copyAll, param, variants, moveNuRefs, scheduleItems);
    if (newChild) made->ZRNode::AddChild(newChild);
  }

  // 9. Stored as a new object.
  made->SetObjId(korvel::pid::Null());
  dropOnFault.Dismiss();
}
