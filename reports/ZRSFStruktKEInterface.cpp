/*
 * Serves a report with a block of header values and one list of priced evaluation items.
 * InitializeForReport must run first: it builds the evaluation tree, fills the row list and puts
 * the cursor on the first row. After that the list mode steers everything. GotoChild and
 * GotoParent switch it on for the row list, Reset, Next and IsDone act only while it is on, and
 * GetValue uses it to choose between the current row and the header. The row pointers belong to
 * the evaluation, so they must be dropped whenever it is.
 */
#include "reports/ZRSFStruktKEInterface.h"

#include <string>

#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVVWGliederung.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosItem.h"
#include "reports/ZRReportHeaderFields.h"

namespace {

constexpr unsigned kSFStruktHeaderValues[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982,
                                              5983, 5335, 7174, 10828, 8997, 9869};
constexpr unsigned kSFStruktRowValues[] = {10829, 10830, 10831, 10832, 10833, 10837, 10834, 10835,
                                           10836, 10838, 10839, 11312, 9640,  9639,  9869};

ZRString SFStruktNumber(const ZRNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : value.GetTextWithFormat(picture);
}

ZRString SFStruktCurrency(const ZRCurrencyNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : value.FormatPicture(picture);
}

}  // namespace

ZRSFStruktKERefObjDescr::ZRSFStruktKERefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  auto* root = new Item(ZRSFStruktKEInterface::kInterfaceId, 0, Item::eRoot);
  for (unsigned id : kSFStruktHeaderValues) root->AddChild(new Item(id, 0, Item::eValue));
  auto* list = new Item(ZRSFStruktKEInterface::kRowList, 0, Item::eList);
  for (unsigned id : kSFStruktRowValues) list->AddChild(new Item(id, ZRSFStruktKEInterface::kRowList, Item::eValue));
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(10827);
}

ZRSFStruktKEInterface::ZRSFStruktKEInterface(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRSFStruktKEInterface::~ZRSFStruktKEInterface() {
  // The rows are the evaluation's items: they go with it.
  m_rows.clear();
  m_evaluation.reset();
}

ZRRefObjectDescription* ZRSFStruktKEInterface::NewRefObjectDescription() const { return new ZRSFStruktKERefObjDescr; }

void ZRSFStruktKEInterface::InitializeForReport() {
  m_rowIndex = 0;
  m_listMode = 0;
  m_rows.clear();
  m_current = nullptr;
  m_evaluation.reset();
  // Without an LV or its current previous-value LV the source stays in the cleared state set
  // above: no rows, no current item, and a list that is done at once.
  ZRLV* vorwertLv = m_lv ? m_lv->GetAktVWLV() : nullptr;
  if (!vorwertLv) return;
  m_evaluation = std::make_unique<ZRLVVWGliederung>(m_lv);
  m_evaluation->CreateAuswertungsTree(vorwertLv, nullptr);
  ZRLVItem* root = m_evaluation->GetRoot();
  if (!root) return;
  for (ZRLVItem* item : korvel::rawtree::Items(root)) {
    // The root is left out of the walk because it is appended after it; otherwise it would be
    // listed twice.
    if (item == root) continue;
    const ZRNumber price = item->GetGesamtPreis(1, 0);
    // An item without a total price, or with a total of zero, gives no row. Items whose prices are
    // 0, 250 and empty therefore leave one row, the one of 250.
    if (!price.IsEmpty() && !price.IsZero()) m_rows.push_back(item);
  }
  // The root is added only behind at least one priced item, so an LV without prices prints an
  // empty list and not a lone total row. The root's own price is not tested.
  if (m_rows.empty()) return;
  m_rows.push_back(root);
  m_current = m_rows.front();
}

int ZRSFStruktKEInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  if (elementId == kRowList) m_listMode = kRowList;
  m_currentElement = elementId;
  return 1;
}

void ZRSFStruktKEInterface::GotoParent(unsigned elementId) {
  // IsDone switches the list mode off at the end of the list; coming back to the list switches it
  // on again, so that a following Reset or Next takes effect.
  if (elementId == kRowList) m_listMode = kRowList;
}

void ZRSFStruktKEInterface::Reset() {
  if (m_listMode != kRowList) return;
  m_rowIndex = 0;
  m_current = m_rows.empty() ? nullptr : m_rows.front();
}

void ZRSFStruktKEInterface::Next() {
  if (m_listMode != kRowList) return;
  const int count = static_cast<int>(m_rows.size());
  if (m_rowIndex >= count) return;
  ++m_rowIndex;
  // At the end the index moves one past the last row while the current item stays on it. With 3
  // rows the last step takes the index from 2 to 3 and m_current remains row 2.
  if (m_rowIndex < count) m_current = m_rows[static_cast<size_t>(m_rowIndex)];
}

int ZRSFStruktKEInterface::IsDone() {
  if (m_listMode != kRowList) return 1;
  if (m_rowIndex < static_cast<int>(m_rows.size())) return 0;
  // Leaving list mode here makes GetValue answer from the header again once the rows are through.
  m_listMode = 0;
  return 1;
}

ZRString ZRSFStruktKEInterface::GetValue(ZRString&, const ZRString& picture) {
  // Field 9869 is both a header and a row value, so the mode is asked before the id: in the list
  // it is the item's own currency key, outside it the conversion manager's.
  if (m_listMode == kRowList) return RowValue(m_current, picture);
  ZRString text;
  switch (m_currentElement) {
    case 10828: {
      ZRLV* vorwertLv = m_lv ? m_lv->GetAktVWLV() : nullptr;
      return vorwertLv ? vorwertLv->GetName() : ZRString();
    }
    case 8997: return theCurrencyConversionManager.GetBOKeyKAW();
    case 9869: return theCurrencyConversionManager.GetBOKeyVTW();
    default: break;
  }
  if (GetHeaderField(m_currentElement, picture, text)) return text;
  return ZRString();
}

ZRString ZRSFStruktKEInterface::RowValue(ZRLVItem* row, const ZRString& picture) const {
  // The cast also catches a null row, so an empty list gives empty texts.
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  if (!item) return ZRString();
  switch (m_currentElement) {
    case 10829: return SFStruktNumber(ZRNumber(item->GetLevel()), picture);
    case 10830: return item->GetOrdnungsZahl();
    case 10831: {
      ZRUnit* unit = item->GetEinheit();
      return unit ? unit->GetUnit() : ZRString();
    }
    case 10832: return SFStruktNumber(item->GetGesamtLVMenge(), picture);
    case 10833: return item->GetKurzText();
    case 10837: return SFStruktNumber(item->GetGesamtPreis(1, 0), picture);
    case 10834: return item->IsLVItemGroup() ? ZRString() : SFStruktNumber(item->GetEKTSum(1, 0), picture);
    case 10835: return SFStruktNumber(item->GetEKTGesamtSum(1, 0), picture);
    case 10836: {
      auto* pos = dynamic_cast<ZRLVPosItem*>(item);
      // A row that is no position, such as a group or the root, has no such unit price and prints
      // empty.
      return pos ? SFStruktNumber(pos->GetEinheitsPreisInclAAF(1, 0), picture) : ZRString();
    }
    case 10838: return ZRString(item->IsLVItemGroup() ? "1" : "0");
    case 10839: return ZRString(item->IsLVItemRoot() ? "1" : "0");
    case 11312: return SFStruktCurrency(item->GetEinheitsPreisVTW(1, 0), picture);
    case 9640: return SFStruktCurrency(item->GetGesamtPreisVTW(1, 0), picture);
    case 9639: return SFStruktCurrency(item->GetEinheitsPreisInclAAFVTW(1, 0), picture);
    case 9869: return item->GetKeyVTW();
    default: return ZRString();
  }
}
