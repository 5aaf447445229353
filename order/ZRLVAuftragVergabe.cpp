// Award, limit and sales values of an order LV: factors per cost type derived
// from the amounts an award business object hands back and spread onto the
// cost-estimate lines, the initial limit and sales values of the lines, the
// correction of group factors after a bill import, and the transfer of award
// results from the subcontractor LVs that refer to the LV.

#include <memory>
#include <vector>

#include "award/ZRAuftragsLvUpdateHelper.h"
#include "award/ZRVergabeEinheit.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRAufLVUpdateCheckHelper.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRTreeIterator.h"

namespace {

// Turns target totals per cost type into factors and writes award, limit or sales values onto
// single cost-estimate lines. SetVergabe is the main path: it lifts the filter, asks the business
// object for the target amounts, recalculates, divides target by calculated cost and then walks
// the positions to store the line values. SetGrenzwertVergabe takes the same path in limit mode,
// and awards build on limit values already stored on the lines. SetGrenzwerte and SetVKWerte fill
// lines from their own value without factors. The writing methods check IsModifyAllowed before
// they change the LV.
ZRLVItem* AuftragRootItem(ZRLV& lv) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  return tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
}

// Puts the LV's filter states and cost quantity type back on every path.
class VergabeFilterGuard {
 public:
  // The state is saved at construction, so the guard has to be created before the first filter or
  // cost type change.
  explicit VergabeFilterGuard(ZRLVAuftrag& lv)
      : m_lv(lv), m_filtered(lv.IsFiltered()), m_withChildren(lv.GetFilterWithChildren()), m_kostenTyp(lv.GetKostenTyp()) {}
  // The LVVA flag goes back to false whatever it was before, because the constructor does not save
  // it. The filter and cost type setters run only where the state differs from the saved one.
  ~VergabeFilterGuard() {
    m_lv.SetDoNotUseLVVAFaktor(false);
    if (m_lv.GetKostenTyp() != m_kostenTyp) m_lv.SetKostenTyp(m_kostenTyp);
    if (m_lv.IsFiltered() != m_filtered) {
      m_lv.SetFilterState(m_filtered);
      m_lv.SetFilterWithChildren(m_withChildren);
    } else if (m_lv.GetFilterWithChildren() != m_withChildren) {
      m_lv.SetFilterWithChildren(m_withChildren);
    }
  }
  // A copy would restore the same LV a second time from its own destructor.
  VergabeFilterGuard(const VergabeFilterGuard&) = delete;
  VergabeFilterGuard& operator=(const VergabeFilterGuard&) = delete;
  int WasFiltered() const { return m_filtered; }

 private:
  ZRLVAuftrag& m_lv;
  int m_filtered;
  int m_withChildren;
  unsigned char m_kostenTyp;
};

// Whether the lines of a position item take award or limit values: those of
// a position without supplement or with a supplement in status 0x10000.
bool VergabeAppliesTo(ZRLVLeistungsItem* item) {
  // An internal position is judged by the position it belongs to; without such a position it takes
  // values like one without supplement.
  ZRLVLeistungsItem* position = item;
  if (auto* intern = dynamic_cast<ZRLVInternPosition*>(item)) position = intern->GetPosition();
  if (!position) return true;
  ZRLVNachtragItem* supplement = position->GetNachtragItem();
  return !supplement || supplement->GetStatus() == 0x10000;
}

// Empty stays empty instead of going through the conversion, so callers can still tell a missing
// value from zero.
ZRCurrencyNumber InKAW(const ZRNumber& value) {
  return value.IsEmpty() ? ZRCurrencyNumber() : theCurrencyConversionManager.ConvertToKAW(value);
}

ZRCurrencyNumber InKAW(const ZRCurrencyNumber& value) {
  return value.IsEmpty() ? ZRCurrencyNumber() : theCurrencyConversionManager.ConvertToKAW(value);
}

bool IsPlainLine(ZRLVItem* item) { return item->IsLVItemKostenAnsatz() && !item->IsLVItemKostenAnsatzRoot(); }

// Recursive walk that enters a position's estimate through GetRealKostenAnsatzTree in addition to
// its child items.
void GrenzwerteBelow(ZRLVItem* item) {
  if (!item) return;
  if (IsPlainLine(item)) {
    auto* line = static_cast<ZRLVKostenAnsatzItem*>(item);
    // A limit value already present is kept, so a second run fills only the lines that are still
    // empty.
    if (ZRCurrencyNumber(line->GetGrenzwertDerVergabe()).IsEmpty())
      line->SetGrenzwertDerVergabe(InKAW(ZRNumber(line->GetWert())), 1, false);
  } else if (item->IsLVItemPosItem()) {
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(item)) GrenzwerteBelow(service->GetRealKostenAnsatzTree());
  }
  for (int i = 0; i < item->GetNumChilds(); ++i) GrenzwerteBelow(item->GetChildItemAt(i));
}

// Same descent as GrenzwerteBelow, but the sales value is overwritten on every run and is taken
// without conversion to KAW.
void VKWerteBelow(ZRLVItem* item) {
  if (!item) return;
  if (IsPlainLine(item)) {
    auto* line = static_cast<ZRLVKostenAnsatzItem*>(item);
    line->SetVkWert(ZRNumber(line->GetWert()));
  } else if (item->IsLVItemPosItem()) {
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(item)) VKWerteBelow(service->GetRealKostenAnsatzTree());
  }
  for (int i = 0; i < item->GetNumChilds(); ++i) VKWerteBelow(item->GetChildItemAt(i));
}

}  // namespace

void ZRLVAuftrag::SetVergabe(ZRBO* award, int isAward) {
  if (!award || !IsModifyAllowed(1)) return;
  // Lives to the end of the method, so the early return for a missing root restores the filter as
  // well.
  VergabeFilterGuard guard(*this);
  SetFilterState(0);
  SetFilterWithChildren(0);
  if (IsFiltered() != guard.WasFiltered()) MustRecalc(this, 0, nullptr);

  ZRAuftragVergabeAnfrage request;
  request.lv = this;
  // The business object answers by filling request.values with target amounts by cost type. A type
  // that is absent there gets no new factor, and its lines stay untouched.
  award->GetValue(isAward ? ZR_VERGABE_ANFRAGE_VERGABE : ZR_VERGABE_ANFRAGE_GRENZWERT, &request);

  ZRLVItem* root = AuftragRootItem(*this);
  if (!root) return;

  if (isAward) {
    // The award is measured against costs of type 5, so the switch and its calculation have to
    // precede the pass that runs without LVVA factors.
    if (GetKostenTyp() != 5) {
      SetKostenTyp(5);
      CalcKosten(0, 5, nullptr);
    }
    SetDoNotUseLVVAFaktor(true);
    CalcKosten(1, 5, nullptr);
  } else {
    CalcKosten(0, 0, nullptr);
    CalcKosten(1, 0, nullptr);
  }

  const ZRSmallHash<ZRKostenart*, ZRCurrencyNumber>& values = request.values;
  for (int i = 0; i < values.GetCount(); ++i) {
    ZRKostenart* type = values.GetKeyAt(i);
    // The factor is target amount over calculated cost, both in KAW: a = 900 and k = 1000 give f =
    // 0.9. A missing amount, or a missing or zero cost, skips the division and leaves f empty; the
    // empty factor is still stored and replaces an older one.
    const ZRCurrencyNumber k = InKAW(GetKosten(ZRLVKostenartKey(type, nullptr, ZRString()), 1, 1));
    const ZRCurrencyNumber a = InKAW(values.GetValueAt(i));
    ZRNumber f;
    if (!a.IsEmpty() && !k.IsEmpty() && !k.GetValue().IsZero()) f = a.GetValue() / k.GetValue();
    if (isAward)
      SetKSIVVergabeFaktor(type, f);
    else
      SetKSIVGrenzwertFaktor(type, f);
  }

  // Reset here and not left to the guard, because the calculation that follows has to run without
  // the special mode.
  SetDoNotUseLVVAFaktor(false);
  CalcKosten(1, 5, nullptr);

  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item || !item->IsLVItemPosItem()) continue;
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    ZRLVKostenAnsatzItem* kas = service ? service->GetRealKostenAnsatzTree() : nullptr;
    if (!kas || !VergabeAppliesTo(service)) continue;
    for (ZRTreePreOrderIterator lines(kas); !lines.IsDone(); lines.Next()) {
      // The iterator delivers the estimate root as well; only the lines below it take values.
      if (lines.Current() == kas) continue;
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(lines.Current()));
      if (!line || !values.Contains(line->GetKostenArt())) continue;
      ZRKostenart* type = line->GetKostenArt();
      if (isAward) {
        // The award starts from the line's limit value and falls back to its plain value when no
        // limit is set. A line with value 200, limit 180 and factor 0.9 gets 162. With an empty
        // factor an empty award is stored.
        ZRCurrencyNumber x = InKAW(ZRCurrencyNumber(line->GetGrenzwertDerVergabe()));
        if (x.IsEmpty()) x = InKAW(ZRNumber(line->GetWert()));
        if (x.IsEmpty()) continue;
        const ZRNumber f = GetKSIVVergabeFaktor(type);
        line->SetVergabe(f.IsEmpty() ? ZRCurrencyNumber() : x * f);
      } else {
        const ZRCurrencyNumber x = InKAW(ZRNumber(line->GetWert()));
        const ZRNumber f = GetKSIVGrenzwertFaktor(type);
        // Unlike the award branch, an empty factor leaves the unscaled value as the limit: 200
        // stays 200, while a factor of 0.95 makes it 190.
        line->SetGrenzwertDerVergabe(f.IsEmpty() || x.IsEmpty() ? x : x * f, 1, false);
      }
    }
  }
  MustRecalc(this, 0, nullptr);
}

void ZRLVAuftrag::SetGrenzwertVergabe(ZRBO* award) { SetVergabe(award, 0); }

void ZRLVAuftrag::SetGrenzwerte(ZRLVItem* item) {
  if (!item || !IsModifyAllowed(1)) return;
  GrenzwerteBelow(item);
}

void ZRLVAuftrag::SetVKWerte(ZRLVItem* item) {
  if (!item || !IsModifyAllowed(1)) return;
  VKWerteBelow(item);
}

// Divides a group's factor by the product of its parent groups' factors, so that multiplying down
// the chain gives the former value again. With 1.32 below parents of 1.1 and 1.0, the product is
// 1.1 and the new factor 1.2.
void ZRLVAuftrag::SetAAFAfterBLKImport() {
  ZRLVItem* root = AuftragRootItem(*this);
  if (!root || !IsModifyAllowed(1)) return;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    auto* group = dynamic_cast<ZRLVGroup*>(ZRLVItem::FromNode(it.Current()));
    if (!group || group == root) continue;
    // Only the lowest groups: a child group before the first position means
    // the factor belongs to a group further down.
    bool lowest = true;
    for (int i = 0; i < group->GetNumChilds(); ++i) {
      ZRLVItem* child = group->GetChildItemAt(i);
      if (!child) continue;
      if (child->IsLVItemGroup()) {
        lowest = false;
        break;
      }
      if (child->IsLVItemPosition()) break;
    }
    if (!lowest) continue;
    // An empty factor has nothing to correct.
    const ZRNumber f = group->GetFaktor();
    if (f.IsEmpty() || f == ZRNumber(1.0)) continue;
    ZRNumber p(1.0);
    for (ZRLVItem* up = group->GetParentItem(); up && up != root; up = up->GetParentItem()) {
      if (!up->IsLVItemGroup()) continue;
      const ZRNumber uf = static_cast<ZRLVLeistungsItem*>(up)->GetFaktor();
      // One empty parent factor makes the product empty for the rest of the climb; the group's
      // factor is then emptied instead of divided.
      p = (p.IsEmpty() || uf.IsEmpty()) ? ZRNumber() : ZRNumber(p * uf);
    }
    // A zero product cannot be divided out, so the group keeps its factor.
    if (!p.IsEmpty() && p.IsZero()) continue;
    group->SetFaktor(p.IsEmpty() ? ZRNumber() : ZRNumber(f / p));
    ZRKorvelException(5, 4, 7637, 6).Show(this);
  }
}

// Finds the subcontractor LVs through the project's reference list and passes over other kinds of
// objects. A failed check skips only the unit concerned, not the whole transfer.
void ZRLVAuftrag::TransferNuData(int moveLeQuantities) {
  ZRProjekt* project = GetProject();
  if (!project) return;
  std::vector<ZRBO*> referring;
  project->GetBORefList(this, referring);
  for (ZRBO* bo : referring) {
    auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(bo);
    if (!nu) continue;
    ZRPtrArray<ZRVergabeEinheit*> units;
    nu->GetVergabeEinheiten(units, true);
    for (int i = 0; i < units.GetSize(); ++i) {
      ZRVergabeEinheit* unit = units.GetAt(i);
      if (!unit) continue;
      if (!unit->IsVergabeDone(nullptr) && !unit->IsTeilVergabe(nullptr)) continue;
      if (unit->IsRueckInKasVonLVs() || !unit->IsNuReLeMengen()) continue;
      ZRPtrArray<ZRLV*> sources;
      unit->GetSourceAuftragLVs(sources);
      // Only a unit fed by exactly one order LV, namely this one, is transferred.
      if (sources.GetSize() != 1 || sources.GetAt(0) != this) continue;
      if (!IsModifyAllowed(1)) continue;
      std::unique_ptr<ZRAuftragsLvUpdateHelper> helper = unit->CreateAuftragsLvUpdateHelper();
      // Prepare has to succeed before the check helper is fetched, and DoUpdate runs only after
      // CheckLV agrees.
      if (!helper || !helper->Prepare()) continue;
      ZRAufLVUpdateCheckHelper* check = helper->GetCheckHelper();
      if (!check || !check->CheckLV(nullptr, nullptr)) continue;
      helper->DoUpdate(1, 0);
      // The update of the order LV is already done here. Only copying the new LE quantities over
      // the old ones depends on the flag and on write permission for the subcontractor LV.
      if (!moveLeQuantities || !nu->IsModifyAllowed(1)) continue;
      ZRPtrArray<ZRLVLeistungsItem*> positions;
      unit->GetPositionArray(positions);
      for (int k = 0; k < positions.GetSize(); ++k) {
        if (ZRLVLeistungsItem* pos = positions.GetAt(k)) pos->SetLeMengeAlt(ZRNumber(pos->GetLeMengeNeu()));
      }
    }
    // Runs once per subcontractor LV, even when none of its units was transferred.
    theActionPool.ExecuteActionsFor(nu, ACTION_LV_REFRESH, 0, nullptr);
  }
}
