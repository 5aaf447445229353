/*
 * Feeds a report with cash-flow amounts per schedule activity and for all activities together. The
 * description class lays out the element tree. The source walks it as a cursor: GotoChild and
 * GotoParent set the current list and element, Reset, Next and IsDone work on the matching cursor
 * in m_cursors, and GetValue turns the current element into text. A source that owns its data has
 * to run InitializeForReport before it has activities. The amounts are asked of m_root, with
 * m_valueKind choosing the family of calls.
 */
#include "reports/ZRLVCashFlowVorgaengeRPTInt.h"

#include "evaluation/ZRLVExEvalExtraction.h"
#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRStringUtil.h"

namespace {

// The header ids are split in two because BuildHeader puts 23686 between them for an Auftrags-LV;
// the children stand in the tree in array order.
constexpr unsigned kActivityHeaderFirst[] = {23375, 23376, 23667, 23672, 23668, 23669, 23671, 23670, 23796};
constexpr unsigned kActivityHeaderLast[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                            5335, 7174, 7707,  4506, 5281, 8997, 9817};

// The first tab-separated field of a resource text.
ZRString FirstTabFieldOfText(unsigned id) {
  // A text without a tab comes back whole; one that starts with a tab gives an empty string.
  const ZRString text = LoadResourceString(id);
  const int tab = text.Find('\t');
  return tab < 0 ? text : text.Left(tab);
}

ZRCurrencyNumber ActivityPlain(const ZRNumber& value) { return ZRCurrencyNumber(value, ZRString()); }

}  // namespace

// BuildHeader has to come first: it creates the root that BuildBodies extends. In the other order
// it would put a second root in place of the one holding the lists.
ZRLVCashFlowVorgaengeRefObjDescr::ZRLVCashFlowVorgaengeRefObjDescr(ZRLV* lv) : m_lv(lv) {
  BuildHeader();
  BuildBodies();
}

ZRLVCashFlowVorgaengeRefObjDescr::ZRLVCashFlowVorgaengeRefObjDescr(ZREndblatt* sheet) : m_sheet(sheet) {
  BuildBodies();
}

void ZRLVCashFlowVorgaengeRefObjDescr::BuildHeader() {
  using Item = ZRRefObjectDescriptionItem;
  m_root = new Item(23797, 0, Item::eRoot);
  for (unsigned id : kActivityHeaderFirst) m_root->AddChild(new Item(id, 0, Item::eValue));
  if (m_lv && m_lv->IsAuftragsLV()) m_root->AddChild(new Item(23686, 0, Item::eValue));
  for (unsigned id : kActivityHeaderLast) m_root->AddChild(new Item(id, 0, Item::eValue));
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(23797);
}

void ZRLVCashFlowVorgaengeRefObjDescr::BuildBodies() {
  using Item = ZRRefObjectDescriptionItem;
  if (!m_root) {
    m_root = new Item(23797, 0, Item::eRoot);
    SetObjectDescriptionTree(m_root);
    SetRefObjectId(23797);
  }
  auto* activities = new Item(ZRLVCashFlowVorgaengeRPTInt::kActivityList, 0, Item::eList);
  CreateCashFlowDescr(activities, ZRLVCashFlowVorgaengeRPTInt::kActivityList);
  m_root->AddChild(activities);
  auto* sum = new Item(ZRLVCashFlowVorgaengeRPTInt::kSumObject, 0, Item::eValue);
  CreateCashFlowDescr(sum, ZRLVCashFlowVorgaengeRPTInt::kSumObject);
  m_root->AddChild(sum);
}

void ZRLVCashFlowVorgaengeRefObjDescr::CreateCashFlowDescr(ZRRefObjectDescriptionItem* item, unsigned id) {
  using Item = ZRRefObjectDescriptionItem;
  // The sum keeps only the row fields that GetValue can answer without an activity: the name, the
  // two totals and the value over the whole range.
  if (id == ZRLVCashFlowVorgaengeRPTInt::kActivityList) {
    for (unsigned field : {23831u, 23762u, 23023u, 23024u, 23025u, 23026u, 23791u, 23792u, 23645u})
      item->AddChild(new Item(field, id, Item::eValue));
  } else {
    for (unsigned field : {23024u, 23791u, 23792u, 23645u}) item->AddChild(new Item(field, id, Item::eValue));
  }
  // The same list id hangs below the activity list and below 4801, so the id alone does not tell
  // whose buckets are meant; the source keeps m_inSum for that.
  auto* buckets = new Item(ZRLVCashFlowVorgaengeRPTInt::kBucketList, id, Item::eList);
  for (unsigned field : {23662u, 23663u})
    buckets->AddChild(new Item(field, ZRLVCashFlowVorgaengeRPTInt::kBucketList, Item::eValue));
  item->AddChild(buckets);
}

ZRLVCashFlowVorgaengeRPTInt::ZRLVCashFlowVorgaengeRPTInt(ZRLV* lv) : ZRLVReportSource(lv) {
  m_cursors.rows = new ZRPtrArray<ZRModelObject*>;
  if (!lv) return;
  m_root = lv->GetRootForITL();
  m_qt = lv->GetMengenTypForITL();
  m_valueKind = lv->GetEvalProcessVal();
}

// Only the pointers to the arrays are kept, so both must outlive the source. m_qt stays 0 here,
// and the root is asked with that value.
ZRLVCashFlowVorgaengeRPTInt::ZRLVCashFlowVorgaengeRPTInt(ZREndblatt* sheet, ZRLVItem* item, int valueKind,
                                                         ZRPtrArray<ZRModelObject*>* rows,
                                                         ZRPtrArray<ZRModelObject*>* buckets)
    : m_sheet(sheet), m_owns(false), m_root(item), m_valueKind(valueKind) {
  m_cursors.rows = rows;
  m_cursors.buckets = buckets;
}

ZRLVCashFlowVorgaengeRPTInt::~ZRLVCashFlowVorgaengeRPTInt() {
  if (m_owns) {
    // The activities belong to their schedule: only the arrays go.
    m_activities.RemoveAll();
    if (m_cursors.rows) m_cursors.rows->RemoveAll();
    delete m_cursors.rows;
    delete m_axis;
  }
}

ZRRefObjectDescription* ZRLVCashFlowVorgaengeRPTInt::NewRefObjectDescription() const {
  return m_owns ? new ZRLVCashFlowVorgaengeRefObjDescr(m_lv) : new ZRLVCashFlowVorgaengeRefObjDescr(m_sheet);
}

void ZRLVCashFlowVorgaengeRPTInt::InitializeForReport() {
  // Both kinds of source start again at the first row and bucket; one over prepared arrays has
  // nothing more to do.
  m_cursors.Reset(true, true);
  if (!m_lv || !m_owns) return;
  // Both arrays are emptied first, so a second run does not append to the rows of the one before.
  // The activities are then copied as pointers into the cursors' rows, which hold ZRModelObject;
  // RowAt casts them back.
  m_activities.RemoveAll();
  m_cursors.rows->RemoveAll();
  if (m_root) {
    m_lv->GetUsedProcesses(m_activities, -1, m_root, 1, m_qt);
    for (int i = 0; i < m_activities.GetSize(); ++i) m_cursors.rows->Add(m_activities.GetAt(i));
  }
  m_cursors.TakeFlatAxis(*m_lv, m_axis);
}

// A plain field changes only m_currentElement, so reading it does not disturb the iteration.
// Entering the bucket list leaves m_inSum alone: after 4801 and then 23661, field 23663 is the
// value of all activities; after 23790 and then 23661 it is that of the current activity.
int ZRLVCashFlowVorgaengeRPTInt::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  if (elementId == kSumObject) {
    m_inSum = true;
    m_currentList = elementId;
  } else if (elementId == kActivityList) {
    m_inSum = false;
    m_currentList = elementId;
  } else if (elementId == kBucketList) {
    m_currentList = elementId;
  }
  m_currentElement = elementId;
  return 1;
}

// The id passed in becomes the current list again, so after GotoParent(23790) Next moves the row
// cursor and no longer the buckets. Ids of plain fields are ignored, and m_inSum stays as it was.
void ZRLVCashFlowVorgaengeRPTInt::GotoParent(unsigned elementId) {
  if (elementId != kSumObject && elementId != kBucketList && elementId != kActivityList) return;
  m_currentList = elementId;
  m_currentElement = elementId;
}

// The flags name the cursor to move, rows first, then buckets. While 4801 is current both are
// false, as a single object has nothing to step through.
void ZRLVCashFlowVorgaengeRPTInt::Reset() {
  m_cursors.Reset(m_currentList == kActivityList, m_currentList == kBucketList);
}

void ZRLVCashFlowVorgaengeRPTInt::Next() {
  m_cursors.Next(m_currentList == kActivityList, m_currentList == kBucketList);
}

int ZRLVCashFlowVorgaengeRPTInt::IsDone() {
  return m_cursors.IsDone(m_currentList == kActivityList, m_currentList == kBucketList);
}

ZRTimeScheduleItem* ZRLVCashFlowVorgaengeRPTInt::RowAt(int index) const {
  return dynamic_cast<ZRTimeScheduleItem*>(m_cursors.RowAt(index));
}

// A missing argument, a missing root or a value kind outside 0 to 2, such as the initial -1, gives
// a default amount before the bucket is looked at.
ZRCurrencyNumber ZRLVCashFlowVorgaengeRPTInt::GetWert(ZRTimeScheduleItem* activity, ZRValuePerTimeUnitItem* bucket) {
  using korvel::reports::BucketDays;
  if (!activity || !bucket || !m_root) return ZRCurrencyNumber();
  if (m_valueKind < 0 || m_valueKind > 2) return ZRCurrencyNumber();
  const BucketDays days = korvel::reports::BucketDaysOf(bucket);
  if (days.kind == BucketDays::NONE) return ZRCurrencyNumber(ZRNumber(0), "1");
  const bool range = days.kind == BucketDays::RANGE;
  // A range bucket passes its first and last day, any other its single day. Kind 1 comes from the
  // root as a currency amount and goes out unchanged; kinds 0 and 2 are plain numbers and are
  // wrapped.
  switch (m_valueKind) {
    case 0:
      return ActivityPlain(ZRNumber(range ? m_root->GetPartOfKostenPerTSItem(1, m_qt, activity, days.first, days.last)
                                          : m_root->GetPartOfKostenPerTSItem(1, m_qt, activity, days.day)));
    case 1:
      return range ? m_root->GetGesamtPreisVTWPerTSItemPerEvalIval(1, m_qt, activity, days.first, days.last)
                   : m_root->GetGesamtPreisVTWPerTSItemPerEvalIval(1, m_qt, activity, days.day);
    default:
      return ActivityPlain(
          ZRNumber(range ? m_root->GetGesamtPreisPerTSItemPerEvalIval(1, m_qt, activity, days.first, days.last)
                         : m_root->GetGesamtPreisPerTSItemPerEvalIval(1, m_qt, activity, days.day)));
  }
}

// The root is asked for all activities in one call. The rows are not added up, so the result does
// not depend on the row cursor.
ZRCurrencyNumber ZRLVCashFlowVorgaengeRPTInt::GetWertSumme(ZRValuePerTimeUnitItem* bucket) {
  using korvel::reports::BucketDays;
  if (!bucket || !m_root) return ZRCurrencyNumber();
  if (m_valueKind < 0 || m_valueKind > 2) return ZRCurrencyNumber();
  const BucketDays days = korvel::reports::BucketDaysOf(bucket);
  if (days.kind == BucketDays::NONE) return ZRCurrencyNumber(ZRNumber(0), "1");
  const bool range = days.kind == BucketDays::RANGE;
  switch (m_valueKind) {
    case 0:
      return ActivityPlain(range ? m_root->GetPartOfKostenForAllTSItems(1, m_qt, days.first, days.last)
                                 : m_root->GetPartOfKostenForAllTSItems(1, m_qt, days.day));
    case 1:
      return range ? m_root->GetGesamtPreisVTWForAllTSItemsPerEvalIval(1, m_qt, days.first, days.last)
                   : m_root->GetGesamtPreisVTWForAllTSItemsPerEvalIval(1, m_qt, days.day);
    default:
      return ActivityPlain(range ? m_root->GetGesamtPreisForAllTSItemsPerEvalIval(1, m_qt, days.first, days.last)
                                 : m_root->GetGesamtPreisForAllTSItemsPerEvalIval(1, m_qt, days.day));
  }
}

ZRString ZRLVCashFlowVorgaengeRPTInt::GetValue(ZRString&, const ZRString& picture) {
  using korvel::reports::ReportNumberText;
  const unsigned field = m_currentElement;
  ZRTimeScheduleItem* activity = nullptr;
  ZRValuePerTimeUnitItem* bucket = nullptr;
  // In the bucket list the activity is the outer row, so both cursors are read. Once the bucket
  // cursor has no bucket, the activity stays null too. Directly under 4801 both stay null and
  // m_inSum decides.
  if (m_currentList == kBucketList && m_cursors.BucketAt(m_cursors.bucket)) {
    bucket = m_cursors.BucketAt(m_cursors.bucket);
    activity = RowAt(m_cursors.row);
  } else if (m_currentList == kActivityList) {
    activity = RowAt(m_cursors.row);
  }
  // The fields of the rows, the object 4801 and the buckets.
  switch (field) {
    case 23023: return activity ? activity->GetKeyValue() : ZRString();
    case 23024:
      if (m_inSum) return FirstTabFieldOfText(4801);
      return activity ? activity->GetBez() : ZRString();
    case 23025:
      return activity && activity->GetStartDate().IsValid() ? activity->GetStartDate().Format(picture) : ZRString();
    case 23026:
      return activity && activity->GetEndDate().IsValid() ? activity->GetEndDate().Format(picture) : ZRString();
    case 23762: return activity ? ReportNumberText(ZRNumber(activity->GetLevel()), picture) : ZRString();
    case 23791:
      if (!m_root) return ZRString();
      if (m_inSum) return ReportNumberText(m_root->GetKostenForAllTSItems(1, m_qt), picture);
      return activity ? ReportNumberText(m_root->GetKostenPerTSItem(1, m_qt, activity), picture) : ZRString();
    case 23792:
      if (!m_root) return ZRString();
      if (m_inSum) return ReportNumberText(m_root->GetGesamtPreisForAllTSItems(1, m_qt), picture);
      return activity ? ReportNumberText(m_root->GetGesamtPreisPerTSItem(1, m_qt, activity), picture) : ZRString();
    // The value over the whole range takes the same path as a single bucket, with the total bucket
    // as argument; without buckets there is no total to ask for.
    case 23645: {
      if (GetBucketCount() == 0) return ZRString();
      ZRValuePerTimeUnitItem* total = m_cursors.TotalBucket();
      return ReportNumberText((m_inSum ? GetWertSumme(total) : GetWert(activity, total)).GetValue(), picture);
    }
    case 23662: return korvel::reports::BucketLabel(bucket);
    case 23663:
      if (!bucket) return ZRString();
      return ReportNumberText((m_inSum ? GetWertSumme(bucket) : GetWert(activity, bucket)).GetValue(), picture);
    // The text appears only if the root denies completion for the day after the key date: a key
    // date of 10 March asks for 11 March. Without a valid key date the field stays empty.
    case 23831: {
      if (!m_lv || !m_owns || !m_lv->IsAuftragsLV() || !activity || !m_root) return ZRString();
      const ZRDate keyDate = m_lv->GetLVGrunddaten()->GetStichtagNeu();
      if (!keyDate.IsValid()) return ZRString();
      return m_root->IsTSItemCompletionPossible(activity, 1, 5, keyDate + 1) ? ZRString() : LoadResourceString(23832);
    }
    default: break;
  }
  // The header fields: never for a source made from a final sheet; the key
  // of the calculation currency also without an LV, the others with one.
  if (!m_owns) return ZRString();
  if (field == 8997) return theCurrencyConversionManager.GetBOKeyKAW();
  if (!m_lv) return ZRString();
  ZRString text;
  // The helper fills the text and returns whether it answered the field; 5335 and 9817 are not in
  // the list and are left to the code below.
  if (korvel::reports::TimePhasedHeaderField(
          m_lv, field, picture, {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983, 7174, 7707, 4506, 5281, 8997}, text))
    return text;
  if (korvel::reports::CashFlowSettingsField(*m_lv, field, picture, text)) return text;
  switch (field) {
    case 23375: return korvel::reports::LvKindDigit(m_lv);
    case 23376: return korvel::reports::LvCategoryName(m_lv);
    // Kind 2, for example, gives the text 23527, then " - " and the quantity text.
    case 23796: {
      const ZRString quantity = korvel::reports::CashFlowQuantityText(m_lv);
      switch (m_valueKind) {
        case 0: return LoadResourceString(23525) + " - " + quantity;
        case 1: return LoadResourceString(23526) + " - " + quantity;
        case 2: return LoadResourceString(23527) + " - " + quantity;
        default: return ZRString();
      }
    }
    case 9817: return ZRString(m_qt == 0 ? "1" : "0");
    case 5335: return m_lv->GetName();
    default: return ZRString();
  }
}
