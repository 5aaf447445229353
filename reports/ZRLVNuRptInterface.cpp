/*
 * Supplies a report that ranks the bidders of award units, one row per pairing of unit and bidder.
 * InitializeForReport builds the ranking evaluation from the root of the item tree and borrows its
 * row array; GotoChild and GotoParent note the element and the list, and Next and IsDone run the
 * row index. GetValue takes unit and bidder from the row at that index and either prints their own
 * fields or asks the tree root for figures about the pair. Because the rows belong to the
 * evaluation, they are valid only until the next InitializeForReport or the end of the source.
 */
#include "reports/ZRLVNuRptInterface.h"

#include <string>

#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "evaluation/ZRLVExNuVergabe.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "reports/ZRNuLvRptIterators.h"
#include "reports/ZRReportHeaderFields.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRStringUtil.h"

namespace {

// Header ids in the order in which they enter the description. GetValue needs a case for each of
// them, as for the row ids below.
constexpr unsigned kNuRankHeaderFields[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                            7174, 8997, 9817, 5335, 3053, 4506, 7707};
constexpr unsigned kNuRankRowFields[] = {3144, 3146, 3167, 6367, 3169, 3179, 21633,
                                         21868, 15952, 15953, 3204, 3209, 4571, 4572};

}  // namespace

// Header values come first and the row list last; the row fields name the list as their parent.
// The tree is complete before it is handed over as the description.
ZRLVNuRefObjDescr::ZRLVNuRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  m_root = new Item(2415, 0, Item::eRoot);
  for (unsigned id : kNuRankHeaderFields) m_root->AddChild(new Item(id, 0, Item::eValue));
  auto* list = new Item(ZRLVNuRptInterface::kRowList, 0, Item::eList);
  for (unsigned id : kNuRankRowFields) list->AddChild(new Item(id, ZRLVNuRptInterface::kRowList, Item::eValue));
  m_root->AddChild(list);
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(3396);
}

// The LV is kept a second time under its own type, because GetValue needs it as a subcontractor LV
// for the award status text.
ZRLVNuRptInterface::ZRLVNuRptInterface(ZRLVNachUnternehmer* lv) : ZRLVReportSource(lv), m_nu(lv) {}

ZRLVNuRptInterface::~ZRLVNuRptInterface() { delete m_extraction; }

ZRRefObjectDescription* ZRLVNuRptInterface::NewRefObjectDescription() const { return new ZRLVNuRefObjDescr; }

// Builds the ranking anew on each run, so a second report shows the current bids. The old
// evaluation is deleted first, and m_rows is cleared with it because it points into that
// evaluation.
void ZRLVNuRptInterface::InitializeForReport() {
  delete m_extraction;
  m_extraction = nullptr;
  m_rows = nullptr;
  m_rowIndex = 0;
  ZRLVItemTree* tree = m_nu && m_nu->IsLVItemTree() ? m_nu->GetLVItemTree() : nullptr;
  // Without an item tree the evaluation is made over a null root.
  m_extraction = new ZRLVExNuBieterRangfolge(tree ? tree->GetRootItem() : nullptr);
  m_rows = m_extraction->GetAuswertungsItemArray();
}

// A value element changes the element only; the row list stays current, so Next goes on with the
// rows after their fields were read.
int ZRLVNuRptInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_element = elementId;
  if (elementId == kRowList) m_list = kRowList;
  return 1;
}

void ZRLVNuRptInterface::GotoParent(unsigned elementId) {
  m_element = elementId;
  if (elementId == kRowList) m_list = kRowList;
}

void ZRLVNuRptInterface::Next() {
  if (m_list == kRowList) ++m_rowIndex;
}

// Outside the row list there is nothing to step through, so the answer is done. Next does not stop
// at the end, hence the comparison with >=.
int ZRLVNuRptInterface::IsDone() {
  if (m_list != kRowList) return 1;
  return m_rowIndex >= RowCount() ? 1 : 0;
}

// Works in two stages: the first switch holds the fields that need no complete set of unit, bidder
// and root and check what they use themselves; the second holds the figures that need all three.
// Header fields also pass the row check at the top, so without a row at the index they are empty
// too.
ZRString ZRLVNuRptInterface::GetValue(ZRString&, const ZRString& picture) {
  if (m_rowIndex < 0 || m_rowIndex >= RowCount()) return ZRString();
  auto* row = dynamic_cast<ZRVergabeAnsatzAdapter*>(m_rows->GetAt(m_rowIndex));
  if (!row) return ZRString();
  ZRVergabeEinheit* unit = row->GetActiveVergabeEinheit();
  ZRVergabeBieter* bidder = row->GetActiveVergabeBieter();
  const unsigned char qt = m_nu ? m_nu->GetMengenTyp() : 0;
  ZRLVItemTree* tree = m_nu && m_nu->IsLVItemTree() ? m_nu->GetLVItemTree() : nullptr;
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  ZRString text;
  switch (m_element) {
    case 4371: case 5817: case 12548: case 5979: case 5980: case 5981: case 5982: case 5983:
    case 7174: case 5335: case 4506:
      GetHeaderField(m_element, picture, text);
      return text;
    case 8997: return theCurrencyConversionManager.GetBOKeyKAW();
    case 9817: return ZRString(qt == 0 ? "1" : "0");
    case 7707: return m_nu ? ZRString(std::to_string(m_nu->IsFiltered())) : ZRString();
    case 3053: case 4571: return unit ? unit->GetKurzBez() : ZRString();
    case 4572: return unit ? unit->GetBez() : ZRString();
    case 3167: {
      if (!unit || !bidder) return ZRString();
      const ZRString name = bidder->GetFullBez(true, false);
      // The status text is put in front only for the bidder that the unit itself names as its
      // bidder; the others get the plain name.
      if (unit->GetVergabeBieter() != bidder) return name;
      return ZRString(NuAwardStatusText(m_nu, unit) + name);
    }
    case 15952: {
      ZRExtendedCurrencyNumber sum = row->GetNuEPAngleichung();
      // The sum ignores an empty operand.
      if (bidder && root && root->IsLVItemRoot()) sum.SetNumber(sum.GetValue() + bidder->GetZusatzkosten());
      return sum.FormatPicture(picture);
    }
    case 15953: {
      const ZRExtendedNumber count = row->GetNuAnzAngleglichenerPositionen();
      // A count of exactly 0 is printed as blank, while 3 is printed with the picture.
      return !count.IsEmpty() && count.GetRawValue() == 0.0 ? ZRString() : count.GetTextWithFormat(picture);
    }
    default: break;
  }
  // One check for all the fields below, which use the three pointers without testing them again.
  if (!unit || !bidder || !root) return ZRString();
  switch (m_element) {
    case 3144: {
      const ZRExtendedNumber rank = root->GetNuBieterRangfolge(1, qt, unit, bidder);
      // No rank for a real bidder gives text 14461; for a bidder that is not real the field stays
      // blank.
      if (rank.IsEmpty()) return bidder->IsReal() ? LoadResourceString(14461) : ZRString();
      return rank.GetTextWithFormat(picture);
    }
    case 6367: return root->GetNuEP(1, qt, unit, bidder).FormatPicture(picture);
    case 3169: return root->GetNuEPmitAAF(1, qt, unit, bidder).GetTextWithFormat(picture);
    case 3179: return root->GetNuAAF(unit, bidder).FormatPicture(picture);
    case 3204: return root->GetNuDeltaProzentToRang(1, qt, unit, bidder, 1).GetTextWithFormat(picture);
    case 3209: return root->GetNuDeltaGPToRang(1, qt, unit, bidder, 1).GetTextWithFormat(picture);
    case 21633: return bidder->GetGP(16384, 255).GetTextWithFormat(picture);
    case 21868:
      // A real bidder brings its own total; for one that is not real the total comes from the row.
      if (bidder->IsReal()) return bidder->GetGP(1, 255).GetTextWithFormat(picture);
      return row->GetNuGP().GetTextWithFormat(picture);
    default: return ZRString();
  }
}
