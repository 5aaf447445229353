/*
 * Supplies a report with the rows of a ZRLVExNF evaluation and, below a row or the LV sum object,
 * a time line of values per time bucket. InitializeForReport builds the evaluation; GotoChild then
 * selects the sum object, the row list or a time line. m_currentList directs Reset, Next, IsDone
 * and GetValue either to the row cursor or to a ZRTSKasIter, which is made anew each time a time
 * line is entered. After a time line, GotoParent has to name the row list before the rows can be
 * walked further.
 */
#include "reports/ZRLVKASZeitschieneInterface.h"

#include "evaluation/ZRLVExEvalExtraction.h"
#include "evaluation/ZRLVExKAS.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVKasNFInterface.h"
#include "reports/ZRReportHeaderFields.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRPtrArray.h"

namespace {

constexpr unsigned kZSHeaderFirst[] = {23375, 23376, 23382, 23381, 23383};
constexpr unsigned kZSHeaderLast[] = {22378, 23793, 4371, 5817, 12548, 5979, 5980, 5981, 5982,
                                      5983,  5335,  7174, 7707, 4506,  5281, 8997, 9817};
// GetValue passes only these ids to GetHeaderField; an id has to be listed here to be answered
// that way.
constexpr unsigned kZSSharedHeader[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                        7174, 7437, 7707, 4506,  5281, 8997};

ZRString ZSDecimal(long value) { return ZRString(std::to_string(value)); }

}  // namespace

// ---- the time line of a row -------------------------------------------------------------------------

ZRTSKasIter::ZRTSKasIter(ZRLV* lv, ZRKasVFAuswItem* row)
    : m_axis(new ZRLVExEvalExtraction(lv, row ? row->GetKostenart() : nullptr,
                                      row ? row->GetType() : ZRKasVFAuswItem::LVSUMME)) {
  // Set before the item array is created, so that the buckets are built with the LV's own unit.
  if (lv) m_axis->SetEvalUnit(lv->GetEvaluationUnit());
  m_axis->CreateValuePerTimeUnitItemArray();
}

ZRTSKasIter::~ZRTSKasIter() { delete m_axis; }

int ZRTSKasIter::IsDone() { return m_axis->GetItemArray().IsValidIndex(m_cursor) ? 0 : 1; }

ZRString ZRTSKasIter::GetValue(const ZRString& picture) {
  using korvel::reports::BucketDays;
  ZRValuePerTimeUnitItem* bucket = m_axis->GetBucket(m_cursor);
  if (!bucket) return ZRString();
  switch (m_fieldId) {
    case 23051: return korvel::reports::BucketLabel(bucket);
    case 23365: return ZSDecimal(bucket->GetTypeOfDate());
    // The value fields go on to the calculation below; the two cases above need nothing but the
    // bucket.
    case 23052: case 2829: case 23089: case 23090: break;
    default: return ZRString();
  }
  ZRLVItem* root = m_axis->GetLVItemPtr();
  ZRLV* lv = m_axis->GetBOQPtr();
  if (!root || !lv) return ZRString();
  const BucketDays& days = m_bucketDays.Of(bucket);
  // A bucket stands for a range of days, read from first and last, or for a single day. With kind
  // NONE there is nothing to evaluate and the field stays empty.
  if (days.kind == BucketDays::NONE) return ZRString();
  const bool range = days.kind == BucketDays::RANGE;
  const MengenTyp qt = lv->GetMengenTypForITL();
  ZRKostenart* k = m_axis->GetKostenartPtr();
  const int type = m_axis->GetItemType();
  ZRExtendedNumber value;
  // A null row also ends up here, since the constructor then passes no cost type and the type
  // LVSUMME. The fields 2829 and 23089 stay empty on this path, as quantities are read per cost
  // type.
  if (!k) {
    // The LV sum row: its costs and personal requirement over the whole LV.
    if (type != ZRKasVFAuswItem::LVSUMME) return ZRString();
    if (m_fieldId == 23052) {
      value = range ? root->GetGKTSumsPerEvalIval(1, qt, days.first, days.last)
                    : root->GetGKTSumsPerEvalIval(1, qt, days.day);
    } else if (m_fieldId == 23090) {
      value = range ? root->GetTotalOfPersonalRequirement(1, qt, days.first, days.last)
                    : root->GetTotalOfPersonalRequirement(1, qt, days.day);
    } else {
      return ZRString();
    }
    return korvel::reports::ReportNumberText(value, picture);
  }
  const bool ownOnly = type == ZRKasVFAuswItem::KOSTENART || type == ZRKasVFAuswItem::KOPF;
  using korvel::reports::CostTypeValue;
  // Both 2829 and 23089 fall into the last branch and so give the same value.
  const CostTypeValue what = m_fieldId == 23052   ? CostTypeValue::KOSTEN
                             : m_fieldId == 23090 ? CostTypeValue::PERSONAL
                                                  : CostTypeValue::KAS_MENGEN;
  value = korvel::reports::CostTypeBucketValue(*root, what, k, ownOnly, qt, days);
  return korvel::reports::ReportNumberText(value, picture);
}

// ---- the description ------------------------------------------------------------------------------

ZRLVKasZSRefObjDescr::ZRLVKasZSRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  auto* root = new Item(8221, 0, Item::eRoot);
  for (unsigned id : kZSHeaderFirst) root->AddChild(new Item(id, 0, Item::eValue));
  root->AddChild(new Item(ZRLVKASZeitschieneInterface::kPrintLevel, 0, Item::eParameter));
  for (unsigned id : kZSHeaderLast) root->AddChild(new Item(id, 0, Item::eValue));
  auto* sum = new Item(ZRLVKASZeitschieneInterface::kSumObject, 0, Item::eValue);
  // The sum object is a plain value, yet it gets row elements of its own; false leaves out the
  // ones added for the row list only.
  CreateElementDescr(sum, ZRLVKASZeitschieneInterface::kSumObject, false);
  root->AddChild(sum);
  auto* list = new Item(ZRLVKASZeitschieneInterface::kRowList, 0, Item::eList);
  CreateElementDescr(list, ZRLVKASZeitschieneInterface::kRowList, true);
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(7346);
}

// The fields are added in pieces so that the row list's extra ids 23826, 5538 and 9426 take their
// places among the common ones.
void ZRLVKasZSRefObjDescr::CreateElementDescr(ZRRefObjectDescriptionItem* item, unsigned parentId, bool rowList) {
  using Item = ZRRefObjectDescriptionItem;
  auto add = [&](std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) item->AddChild(new Item(id, parentId, Item::eValue));
  };
  add({7792, 23788, 7697, 4904, 5232, 4729, 7147, 15425, 15426, 4784, 4782});
  if (rowList) add({23826});
  add({21574, 4798, 20870, 15427, 15428});
  if (rowList) add({5538});
  add({5388, 5054, 2793});
  if (rowList) add({9426});
  auto* timeLine = new Item(ZRLVKASZeitschieneInterface::kTimeLine, ZRLVKASZeitschieneInterface::kRowList, Item::eList);
  CreateTSKasDescr(timeLine);
  item->AddChild(timeLine);
}

void ZRLVKasZSRefObjDescr::CreateTSKasDescr(ZRRefObjectDescriptionItem* item) {
  using Item = ZRRefObjectDescriptionItem;
  for (unsigned id : {23365u, 23051u, 23089u, 2829u, 23090u, 23052u})
    item->AddChild(new Item(id, ZRLVKASZeitschieneInterface::kTimeLine, Item::eValue));
}

// ---- the source -----------------------------------------------------------------------------------

ZRLVKASZeitschieneInterface::ZRLVKASZeitschieneInterface(const ZRString& name, ZRLV* lv, ZRLVExNF* extraction,
                                                         ZRPtrArray<ZRModelObject*>* rows)
    : ZRLVReportSource(lv), m_handedOver(true), m_extraction(extraction), m_rows(rows), m_name(name) {}

ZRLVKASZeitschieneInterface::~ZRLVKASZeitschieneInterface() {
  delete m_timeLine;
  // The evaluation deletes its rows and its LV sum row with it.
  delete m_ownExtraction;
}

ZRRefObjectDescription* ZRLVKASZeitschieneInterface::NewRefObjectDescription() const { return new ZRLVKasZSRefObjDescr; }

int ZRLVKASZeitschieneInterface::GetRowCount() const { return m_rows ? m_rows->GetSize() : 0; }

// Gives null for an index outside the rows, so GetValue can be called past the end; GotoChild
// reads the array directly instead.
ZRKasVFAuswItem* ZRLVKASZeitschieneInterface::RowAt(int index) const {
  return m_rows && m_rows->IsValidIndex(index) ? static_cast<ZRKasVFAuswItem*>(m_rows->GetAt(index)) : nullptr;
}

void ZRLVKASZeitschieneInterface::InitializeForReport() {
  m_rowCursor = 0;
  if (!m_lv) return;
  // A time line points into the rows of the run before: it goes first.
  delete m_timeLine;
  // Cleared at once, because the steps below may raise and the destructor would otherwise delete
  // the same time line again.
  m_timeLine = nullptr;
  delete m_ownExtraction;
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  // Without a tree, or with a root of another type, the evaluation is still made, with a null
  // root.
  m_ownExtraction = new ZRLVExNF(tree ? dynamic_cast<ZRLVLeistungsItem*>(tree->GetRootItem()) : nullptr);
  m_ownExtraction->CreateAuswertungsItemArray();
  // From here on the source works on its own evaluation, even if one was handed over. m_handedOver
  // stays set and then matters only for the name in field 5335.
  m_extraction = m_ownExtraction;
  m_rows = m_extraction->GetAuswertungsItemArray();
  // Null until a run has been built. A time line entered below the sum object before that gets a
  // null row, which ZRTSKasIter treats as the LV sum.
  m_lvSumRow = m_extraction->GetLVSumItem();
}

int ZRLVKASZeitschieneInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  if (elementId == kSumObject || elementId == kRowList) {
    m_currentList = m_currentElement = elementId;
  } else if (elementId == kTimeLine) {
    // The sum object's time line is the LV sum row's; a row's the row at the
    // cursor (past the rows the array raises its range error).
    ZRKasVFAuswItem* row = m_lvSumRow;
    if (m_currentList != kSumObject) {
      if (!m_rows) return 1;
      row = static_cast<ZRKasVFAuswItem*>(m_rows->GetAt(m_rowCursor));
    }
    delete m_timeLine;
    // Cleared before the new one is made, so that a raising constructor leaves null here and not a
    // pointer to the deleted time line.
    m_timeLine = nullptr;
    m_timeLine = new ZRTSKasIter(m_lv, row);
    m_currentList = kTimeLine;
  } else {
    m_currentElement = elementId;
  }
  // A newly made time line receives its own list id 23088 first. Its GetValue answers that id with
  // empty text until a field such as 23052 is entered.
  if (m_currentList == kTimeLine && m_timeLine) m_timeLine->GotoChild(elementId);
  return 1;
}

void ZRLVKASZeitschieneInterface::GotoParent(unsigned elementId) {
  // The row cursor is left where it is, so a following Next goes on from the row whose time line
  // was just walked.
  if (elementId == kSumObject || elementId == kRowList) m_currentList = m_currentElement = elementId;
  if (m_currentList == kTimeLine && m_timeLine) m_timeLine->GotoParent(elementId);
}

void ZRLVKASZeitschieneInterface::Reset() {
  if (m_currentList == kRowList) m_rowCursor = 0;
  if (m_currentList == kTimeLine && m_timeLine) m_timeLine->Reset();
}

void ZRLVKASZeitschieneInterface::Next() {
  if (!m_rows) return;
  // The cursor stops at the row count. With 3 rows it ends at 3, where IsDone returns 1 and RowAt
  // gives null.
  if (m_currentList == kRowList && m_rowCursor < m_rows->GetSize()) ++m_rowCursor;
  if (m_currentList == kTimeLine && m_timeLine) m_timeLine->Next();
}

int ZRLVKASZeitschieneInterface::IsDone() {
  // A missing array ends the time line too. An empty array ends only the row list, so the time
  // line of the LV sum row can still be walked.
  if (!m_rows) return 1;
  if (m_currentList == kRowList) return m_rowCursor >= m_rows->GetSize() ? 1 : 0;
  if (m_currentList == kTimeLine) return m_timeLine ? m_timeLine->IsDone() : 1;
  // The sum object is no list, so there is nothing to step through.
  return 1;
}

void ZRLVKASZeitschieneInterface::SetValue(int value) {
  if (m_currentElement != kPrintLevel || !m_lv) return;
  // The choice lists the deepest level first.
  const int level = static_cast<int>(m_lv->GetMaxLevelofUsedKASinKSTR(false)) - value + 1;
  // Written only on a change, so choosing the current level again does not touch the LV.
  if (level != m_lv->GetPrintKASEbene()) m_lv->SetPrintKASEbene(level);
}

ZRString ZRLVKASZeitschieneInterface::GetValue(ZRString&, const ZRString& picture) {
  if (!m_lv) return ZRString();
  // While a time line is current it answers each field, so header and row fields can be read again
  // only after GotoParent or after entering another object.
  if (m_currentList == kTimeLine) return m_timeLine ? m_timeLine->GetValue(picture) : ZRString();
  const unsigned field = m_currentElement;
  ZRKasVFAuswItem* row = nullptr;
  if (m_currentList == kSumObject) row = m_lvSumRow;
  if (m_currentList == kRowList) row = RowAt(m_rowCursor);
  ZRString text;
  // The shared row fields come first; the switch below sees only what KasNFRowField does not
  // answer. The row is null while neither the sum object nor the row list is current, or past the
  // last row.
  if (korvel::reports::KasNFRowField(m_lv, row, field, picture, text)) return text;
  switch (field) {
    case 7697: {
      ZRKostenstruktur* structure = kas_eval::StructureOf(m_lv);
      if (!row || !row->GetKostenart() || !structure) return ZRString();
      return korvel::reports::ReportNumberText(ZRNumber(structure->GetLevelOf(row->GetKostenart())), picture);
    }
    case 22601: return korvel::reports::KasPrintLevelChoice(*m_lv, true);
    // Any negative print level is reported as -1.
    case 22378: return ZSDecimal(m_lv->GetPrintKASEbene() < 0 ? -1 : m_lv->GetPrintKASEbene());
    case 23793: return ZSDecimal(m_lv->GetMaxLevelofUsedKASinKSTR(false));
    case 23375: return ZSDecimal(m_lv->GetLvType());
    case 23376: return korvel::reports::LvCategoryName(m_lv);
    case 23381: return m_lv->GetLVStartDate().IsValid() ? m_lv->GetLVStartDate().Format(picture) : ZRString();
    case 23382: return ZSDecimal(m_lv->GetEvaluationUnit());
    case 23383: return m_lv->GetLVEndDate().IsValid() ? m_lv->GetLVEndDate().Format(picture) : ZRString();
    case 9817: return ZRString(m_lv->GetMengenTypForITL() == 0 ? "1" : "0");
    // The handed-over name wins over the LV's, unless it is empty.
    case 5335: return m_handedOver && !m_name.IsEmpty() ? m_name : m_lv->GetName();
    default: break;
  }
  for (unsigned id : kZSSharedHeader)
    if (id == field && GetHeaderField(field, picture, text)) return text;
  return ZRString();
}
