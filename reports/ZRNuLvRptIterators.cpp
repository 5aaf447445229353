/*
 * Supplies the rows and field texts for the award unit and position bands of the subcontractor
 * reports. A caller selects a field with GotoChild, reads it with GetValue on the current row and
 * moves on with Next until IsDone. The award unit cursors start empty and get their list from
 * Reset, so Reset has to come first; they also keep the current unit's bidder in step with the
 * index. The position cursor fills its list in the constructor, and its Reset only rewinds and
 * clears the selected field.
 */
#include "reports/ZRNuLvRptIterators.h"

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRCollectionRules.h"
#include "support/ZRException.h"
#include "support/ZRStringUtil.h"
#include "support/ZRTreeIterator.h"

namespace {

// An empty text stays empty, so that a missing amount does not print as "()".
ZRString NuParenthesised(const ZRString& text, bool parentheses) {
  if (text.IsEmpty() || !parentheses) return text;
  return ZRString("(" + text + ")");
}

// Field 21546: the unit becomes the LV's active one, but only when the LV
// may be changed (no other session holds it); otherwise nothing changes.
void NuActivateUnit(ZRLVNachUnternehmer* lv, ZRVergabeEinheit* unit) {
  if (!lv || lv->IsModifyAllowed() == 0) return;
  lv->SetActiveVergabeEinheit(unit);
}

}  // namespace

ZRString NuAwardStatusText(ZRLVNachUnternehmer* lv, ZRVergabeEinheit* unit) {
  if (!unit) return ZRString();
  const bool orderPhase = lv && lv->IsAuftragsPhase() != 0;
  // The full award is tested first, so a unit for which both tests hold counts as awarded. A null
  // LV is treated as outside the order phase.
  if (unit->IsVergabeDone(nullptr)) return LoadResourceString(orderPhase ? 12471 : 15151);
  if (unit->IsTeilVergabe(nullptr)) return LoadResourceString(orderPhase ? 12470 : 15151);
  return ZRString();
}

// ---- award units ---------------------------------------------------------------------------

void ZRNuLvRptAEIterator::Reset() {
  m_index = 0;
  // Emptied even without an LV, so that IsDone answers 1 at once instead of the cursor walking an
  // earlier list.
  m_units.RemoveAll();
  if (m_lv) m_lv->GetVergabeEinheiten(m_units, false);
  InitVergabeBieterRoot();
}

void ZRNuLvRptNTAEIterator::Reset() {
  m_index = 0;
  m_units.RemoveAll();
  if (m_lv) m_lv->GetAllVergebeneAEs(m_units, true);
  InitVergabeBieterRoot();
}

void ZRNuLvRptAEIterator::Next() {
  ++m_index;
  // The bidder belongs to the index; without this call GetValue would combine the new unit with
  // the previous unit's bidder.
  InitVergabeBieterRoot();
}

int ZRNuLvRptAEIterator::IsDone() { return m_index >= m_units.GetSize() ? 1 : 0; }

ZRVergabeEinheit* ZRNuLvRptAEIterator::GetCurrent() {
  return m_index >= 0 && m_index < m_units.GetSize() ? m_units.GetAt(m_index) : nullptr;
}

void ZRNuLvRptAEIterator::InitVergabeBieterRoot() {
  if (m_index < 0 || m_index >= m_units.GetSize()) return;
  ZRVergabeEinheit* unit = m_units.GetAt(m_index);
  if (!unit) return;
  // Starts as null so that a unit for which the call sets nothing does not inherit the previous
  // unit's bidder.
  ZRVergabeBieter* bidder = nullptr;
  unit->GetVergBieterRoot(bidder);
  m_bieter = bidder;
}

ZRString ZRNuLvRptAEIterator::GetValue(const ZRString& picture) {
  // Unlike GetCurrent, which answers null outside the list, this access raises the range error, so
  // IsDone must be checked before reading.
  ZRVergabeEinheit* unit = m_units.ElementAt(m_index);
  if (!unit) return ZRString();
  ZRVergabeBieter* bidder = m_bieter;
  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  const unsigned char qt = m_lv ? m_lv->GetMengenTyp() : 0;
  // When this is set, the sums 15590 and 16082 appear in parentheses, for example "(250.00)"
  // instead of "250.00".
  const bool spreadExtraCosts = unit->IsEffPreisZusatzkostenUmlage() != 0;
  switch (m_fieldId) {
    case 12678: return unit->GetKurzBez();
    case 3634: return unit->GetBez();
    case 20056: return ZRString(std::to_string(unit->IsActive()));
    // The status text is joined to the name without a separator, so any space between them has to
    // come from the resource text.
    case 4622: return bidder ? ZRString(NuAwardStatusText(m_lv, unit) + bidder->GetBez()) : ZRString();
    case 12507: return bidder ? bidder->GetKennzeichen() : ZRString();
    case 19358: return bidder ? bidder->GetBez() : ZRString();
    case 19359: return ZRString(bidder ? "1" : "0");
    case 3169:
      if (!bidder || !root) return ZRString();
      return root->GetNuEP(1, qt, unit, bidder).FormatPicture(picture);
    case 6367: {
      if (!bidder || !root) return ZRString();
      ZRNumber total = root->GetNuGP(1, qt, unit, bidder);
      const ZRFormulaNumber factor = root->GetNuAAF(unit, bidder);
      // Takes the factor back out of the total: 1100 with a factor of 1.1 gives 1000. An empty or
      // zero factor leaves the total as it is, which also avoids a division by zero.
      if (!total.IsEmpty() && !factor.IsEmpty() && factor.GetRawValue() != 0.0) total = total / factor;
      return total.GetTextWithFormat(picture);
    }
    case 15591: return bidder ? bidder->GetGP(1, 255).GetTextWithFormat(picture) : ZRString();
    case 15590:
      return bidder ? NuParenthesised(bidder->GetGeneralienSum(1).GetTextWithFormat(picture), spreadExtraCosts)
                    : ZRString();
    case 16082:
      return bidder ? NuParenthesised(bidder->GetZusatzkosten().GetTextWithFormat(picture), spreadExtraCosts)
                    : ZRString();
    case 16632: return bidder ? unit->GetVergabeDatum().Format(picture) : ZRString();
    case 16633: return unit->GetVergabeBearbeiter();
    // Reading this field has a side effect: it can switch the LV's active unit in the middle of a
    // report run.
    case 21546:
      NuActivateUnit(m_lv, unit);
      return ZRString();
    default: break;
  }
  // Any field id not handled above is looked up in the bidder's address, except 12312, which gives
  // an empty text. A new unit field therefore needs its own case before this point.
  if (!bidder || m_fieldId == 12312 || !bidder->HasBieterAdr()) return ZRString();
  ZRFirmenAdresse* address = nullptr;
  bidder->GetBieterAdr(address);
  ZRString text;
  if (address) address->GetFieldValue(m_fieldId, text);
  return text;
}

// ---- positions -----------------------------------------------------------------------------

ZRNuLvRptPosIterator::ZRNuLvRptPosIterator(ZRVergabeEinheit* unit) {
  // Items of the unit that are not subcontractor positions are dropped by the cast, so GetCount
  // can be smaller than the unit's position array.
  if (!unit) return;
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  unit->GetPositionArray(positions);
  for (ZRLVLeistungsItem* item : positions)
    if (auto* position = dynamic_cast<ZRLVNUPosition*>(item)) m_positions.Add(position);
}

ZRNuLvRptPosIterator::ZRNuLvRptPosIterator(ZRLVNachUnternehmer* lv) {
  // IsLVItemTree is asked before the tree is fetched and dereferenced; without a tree the list
  // stays empty.
  ZRLVItem* top = lv && lv->IsLVItemTree() ? lv->GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  ZRTreePreOrderIterator it(top);
  for (; !it.IsDone(); it.Next()) {
    auto* position = dynamic_cast<ZRLVNUPosition*>(ZRLVItem::FromNode(it.Current()));
    if (!position) continue;
    // The array is reused for each position. Units left from an earlier one could make a position
    // without a unit look assigned.
    units.RemoveAll();
    // A position is taken only if the call returns 0 and the array is empty as well; either sign
    // of a unit excludes it.
    if (position->GetNUVergabeEinheitenProItem(units) == 0 && units.GetSize() == 0) m_positions.Add(position);
  }
}

ZRString ZRNuLvRptPosIterator::GetValue(const ZRString&) {
  // Raises the range error past the end. After Reset the field id is 0, so texts stay empty until
  // GotoChild selects a field again.
  ZRLVNUPosition* position = m_positions.ElementAt(m_index);
  if (!position) return ZRString();
  switch (m_fieldId) {
    case 2826: return position->GetOrdnungsZahl();
    case 2830: return position->GetKurzText();
    case 19904: case 19905: case 19906: case 19909: case 19910:
      return position->GetHerkunftSpezString(static_cast<long>(m_fieldId));
    default: return ZRString();
  }
}
