/*
 * Feeds the hour-type evaluation of an LV to a report: a description tree names the fields, and
 * the source answers them one at a time. InitializeForReport must run before rows or totals can be
 * read, since it builds the evaluation and takes the row array and five totals from it. The report
 * then moves with GotoChild and GotoParent, which set the current field and object. Reset, Next
 * and IsDone step through the row list, and GetValue reads the field from the row that CurrentRow
 * picks.
 */
#include "reports/ZRLVBasAuswInterface.h"

#include <algorithm>

#include "evaluation/ZRLVExBAS.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "reports/ZRReportHeaderFields.h"

namespace {

constexpr unsigned kBasHeaderFields[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                         5335, 7174, 7437, 7707, 4506, 5281};
constexpr unsigned kBasTotalFields[] = {2828, 3642, 5211, 5212, 5510, 5872, 5873};
constexpr unsigned kBasRowFields[] = {4861, 2830, 7438, 2828, 3642, 2829, 5211, 5212, 5510, 5872, 5873, 5874};

// Only these ids change the current object. Any other id is a field of the object already
// selected, so visiting 4861 leaves list 7348 current.
bool IsBasObject(unsigned id) {
  return id == 4801 || id == 5875 || id == 5876 || id == 5877 || id == 5878 || id == ZRLVBasAuswInterface::kRowList;
}

bool IsBasHeaderField(unsigned id) {
  return std::find(std::begin(kBasHeaderFields), std::end(kBasHeaderFields), id) != std::end(kBasHeaderFields);
}

}  // namespace

ZRLVBasAuswRefObjDescr::ZRLVBasAuswRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  auto* root = new Item(ZRLVBasAuswInterface::kInterfaceId, 0, Item::eRoot);
  for (unsigned id : kBasHeaderFields) root->AddChild(new Item(id, 0, Item::eValue));
  // The LV total offers just the hour fields, while the four totals after it also carry quantities
  // and figures per unit.
  auto* lvTotal = new Item(4801, 0, Item::eValue);
  for (unsigned id : {5211u, 5212u, 5510u}) lvTotal->AddChild(new Item(id, 4801, Item::eValue));
  root->AddChild(lvTotal);
  for (unsigned object : {5875u, 5877u, 5878u, 5876u}) {
    auto* total = new Item(object, 0, Item::eValue);
    for (unsigned id : kBasTotalFields) total->AddChild(new Item(id, object, Item::eValue));
    root->AddChild(total);
  }
  auto* list = new Item(ZRLVBasAuswInterface::kRowList, 0, Item::eList);
  for (unsigned id : kBasRowFields) list->AddChild(new Item(id, ZRLVBasAuswInterface::kRowList, Item::eValue));
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(ZRLVBasAuswInterface::kInterfaceId);
}

ZRLVBasAuswInterface::ZRLVBasAuswInterface(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRLVBasAuswInterface::~ZRLVBasAuswInterface() {
  Release();
}

ZRRefObjectDescription* ZRLVBasAuswInterface::NewRefObjectDescription() const { return new ZRLVBasAuswRefObjDescr; }

void ZRLVBasAuswInterface::Release() {
  // The rows of the array are the source's; the evaluation deletes its totals.
  if (m_rows) {
    for (ZRModelObject* row : *m_rows) delete row;
    // Emptied so that no deleted row stays in the array when the evaluation is destroyed.
    m_rows->RemoveAll();
  }
  delete m_extraction;
  m_extraction = nullptr;
  m_rows = nullptr;
  // With every pointer null, Release can run again, as it does when the destructor follows an
  // earlier call.
  m_summeN = m_summeZ = m_summeM = m_summeS = m_summeLV = nullptr;
}

void ZRLVBasAuswInterface::InitializeForReport() {
  m_index = 0;
  Release();
  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  m_extraction = new ZRLVExBAS(tree ? tree->GetRootItem() : nullptr);
  m_extraction->CreateAuswertungsItemArray();
  m_rows = m_extraction->GetAuswertungsItemArray();
  m_summeLV = m_extraction->GetSummeLV();
  m_summeN = m_extraction->GetSummeN();
  m_summeZ = m_extraction->GetSummeZ();
  m_summeM = m_extraction->GetSummeM();
  m_summeS = m_extraction->GetSummeS();
}

int ZRLVBasAuswInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_fieldId = elementId;
  if (IsBasObject(elementId)) m_objectId = elementId;
  return 1;
}

// Going back up from a field to 7348 keeps the list current, so that Next moves on to its next
// row.
void ZRLVBasAuswInterface::GotoParent(unsigned elementId) {
  m_fieldId = elementId;
  if (IsBasObject(elementId)) m_objectId = elementId;
}

void ZRLVBasAuswInterface::Reset() {
  if (m_objectId == kRowList) m_index = 0;
}

// The index stops at the row count: with three rows it runs 0, 1, 2, 3, and at 3 IsDone answers 1.
void ZRLVBasAuswInterface::Next() {
  if (m_objectId == kRowList && m_rows && m_index < static_cast<unsigned>(m_rows->GetSize())) ++m_index;
}

int ZRLVBasAuswInterface::IsDone() {
  // A total is a single object with nothing to step through, so it counts as done at once.
  if (m_objectId != kRowList) return 1;
  return (!m_rows || m_index >= static_cast<unsigned>(m_rows->GetSize())) ? 1 : 0;
}

ZRBasAuswItem* ZRLVBasAuswInterface::CurrentRow() const {
  switch (m_objectId) {
    case 4801: return m_summeLV;
    case 5875: return m_summeN;
    case 5876: return m_summeZ;
    case 5877: return m_summeM;
    case 5878: return m_summeS;
    case kRowList:
      if (!m_rows) return nullptr;
      // Once the list is done the index equals the row count, so list fields may be read only
      // while IsDone answers 0.
      return static_cast<ZRBasAuswItem*>(m_rows->GetAt(static_cast<int>(m_index)));
    default: return nullptr;
  }
}

ZRString ZRLVBasAuswInterface::GetValue(ZRString&, const ZRString& picture) {
  ZRString text;
  // Header fields come first because they need no row and must work whatever object is current.
  if (IsBasHeaderField(m_fieldId)) {
    GetHeaderField(m_fieldId, picture, text);
    return text;
  }
  ZRBasAuswItem* row = CurrentRow();
  if (!row) return ZRString();
  // An empty quantity prints as 0 on an hour type without sub-types, but stays empty on one that
  // has them, unless the row is a sum.
  auto number = [&](ZRNumber value) {
    // Leaf hour types and sum rows show 0 where they have no value.
    if (value.IsEmpty() && ((row->GetStundenart() && !row->HasSubStundenarten()) || row->IsSum())) value = 0;
    return value.GetTextWithFormat(picture);
  };
  switch (m_fieldId) {
    case 4861: return row->GetBas();
    case 2830: return row->GetStundenartBez();
    case 2829: return row->GetEinheitBez();
    case 5874: return row->GetStundenKennzeichen();
    case 7438: return ZRString(row->GetBasLevel() == ZRNumber(1) ? "1" : "0");
    case 2828: return number(row->GetMengeVA());
    case 3642: return number(row->GetMengeLE());
    case 5211: return number(row->GetStundenVA());
    case 5212: return number(row->GetStundenLE());
    case 5510: return number(row->GetReststunden());
    // A figure per unit stays empty where there is no quantity to divide by.
    case 5872: return row->GetStundenVAProEinheit().GetTextWithFormat(picture);
    case 5873: return row->GetStundenLEProEinheit().GetTextWithFormat(picture);
    default: return ZRString();
  }
}
