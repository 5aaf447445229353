/*
 * Serves an LV's values bucket by bucket over a time axis, with a list of currencies inside each
 * bucket. The current element does double duty: it is the list being walked and the field being
 * read, so Next and IsDone only work after GotoChild or GotoParent has set it to a list id.
 * Entering the bucket list rebuilds the axis, and entering the currency list rebuilds the
 * currencies for the bucket at the cursor. GetValue tries the header fields first and then asks
 * the axis's root item for the days of the current bucket.
 */
#include "reports/ZRValuePerTimeUnitRPTIFA.h"

#include <string>

#include "evaluation/ZRLVExEvalExtraction.h"
#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "reports/ZRTimePhasedReport.h"

namespace {

constexpr unsigned kValuesPerTimeHeader[] = {23375, 23376, 23382, 23381, 23383, 4371, 5817, 12548, 5979, 5980,
                                            5981,  5982,  5983,  7174,  8997,  9817, 5335, 4506,  5281};
constexpr unsigned kValuesPerTimeBucket[] = {23051, 23365, 23052, 23091, 23053};
constexpr unsigned kValuesPerTimeCurrency[] = {23414, 23260, 23261};

}  // namespace

ZRValuePerTimeUnitRefObjDescr::ZRValuePerTimeUnitRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  // The root is also kept in m_root so that GetRootItem can return it after the tree is handed to
  // the base class.
  m_root = new Item(23088, 0, Item::eRoot);
  for (unsigned id : kValuesPerTimeHeader) m_root->AddChild(new Item(id, 0, Item::eValue));
  auto* buckets = new Item(ZRValuePerTimeUnitRPTIFA::kBucketList, 0, Item::eList);
  for (unsigned id : kValuesPerTimeBucket)
    buckets->AddChild(new Item(id, ZRValuePerTimeUnitRPTIFA::kBucketList, Item::eValue));
  auto* currencies =
      new Item(ZRValuePerTimeUnitRPTIFA::kCurrencyList, ZRValuePerTimeUnitRPTIFA::kBucketList, Item::eList);
  for (unsigned id : kValuesPerTimeCurrency)
    currencies->AddChild(new Item(id, ZRValuePerTimeUnitRPTIFA::kCurrencyList, Item::eValue));
  // The currency list hangs below the bucket list, not below the root, because its rows depend on
  // the bucket at the cursor.
  buckets->AddChild(currencies);
  m_root->AddChild(buckets);
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(23088);
}

ZRValuePerTimeUnitRPTIFA::ZRValuePerTimeUnitRPTIFA(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRValuePerTimeUnitRPTIFA::ZRValuePerTimeUnitRPTIFA(ZRLV* lv, ZRLVLeistungsItem* start)
    : ZRLVReportSource(lv), m_start(start) {}

ZRValuePerTimeUnitRPTIFA::~ZRValuePerTimeUnitRPTIFA() {
  delete m_axis;
}

ZRRefObjectDescription* ZRValuePerTimeUnitRPTIFA::NewRefObjectDescription() const { return new ZRValuePerTimeUnitRefObjDescr; }

// Only the cursors go back to the start. The axis and the currencies of an earlier run stay until
// GotoChild enters their lists again.
void ZRValuePerTimeUnitRPTIFA::InitializeForReport() {
  m_bucketCursor = 0;
  m_currencyCursor = 0;
}

int ZRValuePerTimeUnitRPTIFA::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_currentElement = elementId;
  // Building does not move a cursor; Reset does that afterwards, and only for the list that is the
  // current element.
  if (elementId == kBucketList) CreateTSAuswertungArray();
  if (elementId == kCurrencyList) CreateCurrencyTSAuswertungArray();
  return 1;
}

void ZRValuePerTimeUnitRPTIFA::GotoParent(unsigned elementId) { m_currentElement = elementId; }

void ZRValuePerTimeUnitRPTIFA::Reset() {
  if (m_currentElement == kBucketList) m_bucketCursor = 0;
  if (m_currentElement == kCurrencyList) m_currencyCursor = 0;
}

int ZRValuePerTimeUnitRPTIFA::BucketCount() const { return m_axis ? m_axis->GetCount() : 0; }

void ZRValuePerTimeUnitRPTIFA::Next() {
  if (m_currentElement == kBucketList) {
    if (!m_axis || m_bucketCursor < static_cast<unsigned>(BucketCount())) ++m_bucketCursor;
  } else if (m_currentElement == kCurrencyList) {
    if (m_currencyCursor < m_currencies.size()) ++m_currencyCursor;
  }
}

int ZRValuePerTimeUnitRPTIFA::IsDone() {
  // The total bucket counts as a row here: with 13 buckets the cursor runs from 0 to 12 and the
  // list is done at 13.
  if (m_currentElement == kBucketList) return !m_axis || m_bucketCursor >= static_cast<unsigned>(BucketCount()) ? 1 : 0;
  if (m_currentElement == kCurrencyList) return m_currencyCursor >= m_currencies.size() ? 1 : 0;
  return 1;
}

void ZRValuePerTimeUnitRPTIFA::CreateTSAuswertungArray() {
  // The old axis goes first, so a pointer taken earlier from GetTimeAxis or CurrentBucket must not
  // be used after this call.
  delete m_axis;
  m_axis = new ZRLVExEvalExtraction(m_lv);
  if (m_lv) m_axis->SetEvalUnit(m_lv->GetEvaluationUnit());
  m_axis->CreateValuePerTimeUnitItemArray();
}

ZRValuePerTimeUnitItem* ZRValuePerTimeUnitRPTIFA::CurrentBucket() const {
  if (!m_axis || m_axis->GetCount() == 0) return nullptr;
  // A cursor outside the buckets raises the array's range error.
  return static_cast<ZRValuePerTimeUnitItem*>(m_axis->GetItemArray().GetAt(static_cast<int>(m_bucketCursor)));
}

void ZRValuePerTimeUnitRPTIFA::CreateCurrencyTSAuswertungArray() {
  // Cleared before the early returns below, so a missing axis, root or bucket leaves an empty list
  // and not the currencies of the previous bucket.
  m_currencies.clear();
  const std::vector<ZRString> keys = theCurrencyConversionManager.GetSortedBOKeys();
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  if (!m_axis || m_axis->GetCount() == 0) return;
  ZRLVItem* root = m_axis->GetLVItemPtr();
  if (!root || m_bucketCursor >= static_cast<unsigned>(m_axis->GetCount())) return;
  const korvel::reports::BucketDays days = korvel::reports::BucketDaysOf(CurrentBucket());
  // Both queries below are prepared here. A day bucket fills all three numbers with its day, a
  // range bucket leaves day at 0, and a bucket of no kind asks with zeros.
  const long first = days.kind == korvel::reports::BucketDays::NONE ? 0 : days.first;
  const long last = days.kind == korvel::reports::BucketDays::NONE ? 0 : days.last;
  const long day = days.kind == korvel::reports::BucketDays::DAY ? days.day : 0;
  const MengenTyp qt = m_lv ? m_lv->GetMengenTypForITL() : 0;
  for (const ZRString& key : keys) {
    if (key == kaw) continue;
    // A currency is dropped only when neither the range query nor the one-day query finds direct
    // costs in it.
    if (!root->HasEKTSumsPerCurrencyPerEvalIval(1, qt, key, first, last) &&
        !root->HasEKTSumsPerCurrencyPerEvalIval(1, qt, key, day))
      continue;
    // The calculation currency is put in just before the first other currency with values. With
    // the keys CHF, EUR and USD, EUR as calculation currency and values in USD, the list becomes
    // EUR, USD; without values in CHF and USD it stays empty.
    if (m_currencies.empty()) m_currencies.push_back(kaw);
    m_currencies.push_back(key);
  }
}

ZRString ZRValuePerTimeUnitRPTIFA::GetValue(ZRString&, const ZRString& picture) {
  using korvel::reports::BucketDays;
  const unsigned field = m_currentElement;
  ZRString text;
  // Fields answered by the shared header need neither an axis nor a bucket. Field 5335 is not
  // declared in this call, so it is served from the LV's name in the switch below.
  if (korvel::reports::TimePhasedHeaderField(m_lv, field, picture,
                                             {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983, 7174, 7707, 4506,
                                              5281, 8997},
                                             text))
    return text;
  switch (field) {
    case 23375: return m_lv ? ZRString(std::to_string(m_lv->GetLvType())) : ZRString();
    case 23376: return korvel::reports::LvCategoryName(m_lv);
    case 23381: return m_lv && m_lv->GetLVStartDate().IsValid() ? m_lv->GetLVStartDate().Format() : ZRString();
    case 23383: return m_lv && m_lv->GetLVEndDate().IsValid() ? m_lv->GetLVEndDate().Format() : ZRString();
    case 23382: return m_lv ? ZRString(std::to_string(m_lv->GetEvaluationUnit())) : ZRString();
    case 9817: return m_lv ? ZRString(m_lv->GetMengenTypForITL() == 0 ? "1" : "0") : ZRString();
    case 5335: return m_lv ? m_lv->GetName() : ZRString();
    default: break;
  }
  ZRValuePerTimeUnitItem* bucket = CurrentBucket();
  // From here on a bucket exists, and with it the axis, which is why m_axis is used below without
  // a test of its own.
  if (!bucket) return ZRString();
  // The label and the type of date come from the bucket alone and are answered before the root is
  // needed, so they print even when no value can be asked.
  if (field == 23051) return korvel::reports::BucketLabel(bucket);
  if (field == 23365) return ZRString(std::to_string(bucket->GetTypeOfDate()));
  ZRLVItem* root = m_axis->GetLVItemPtr();
  const BucketDays days = korvel::reports::BucketDaysOf(bucket);
  // A bucket without usable days ends here, so the choice by range below is strictly between a
  // range and a single day.
  if (!root || !m_lv || days.kind == BucketDays::NONE) return ZRString();
  const MengenTyp qt = m_lv->GetMengenTypForITL();
  const bool range = days.kind == BucketDays::RANGE;
  auto currency = [&]() -> ZRString {
    // The cursor stands one past the end once the currency list is through; the test turns that
    // into an empty key and not into a read outside the vector.
    return m_currencyCursor < m_currencies.size() ? m_currencies[m_currencyCursor] : ZRString();
  };
  switch (field) {
    case 23052:
      return korvel::reports::ReportNumberText(
          ZRNumber(range ? root->GetGKTSumsPerEvalIval(1, qt, days.first, days.last)
                         : root->GetGKTSumsPerEvalIval(1, qt, days.day)),
          picture);
    case 23091:
      return korvel::reports::ReportNumberText(
          ZRNumber(range ? root->GetGesamtPreisPerEvalIval(1, qt, days.first, days.last)
                         : root->GetGesamtPreisPerEvalIval(1, qt, days.day)),
          picture);
    case 23053:
      return korvel::reports::ReportNumberText(
          (range ? root->GetGesamtPreisVTWPerEvalIval(1, qt, days.first, days.last)
                 : root->GetGesamtPreisVTWPerEvalIval(1, qt, days.day))
              .GetValue(),
          picture);
    case 23414: return currency();
    case 23260:
      // Tested before the query, so that the root is not asked for an empty currency key.
      if (m_currencyCursor >= m_currencies.size()) return ZRString();
      return korvel::reports::ReportNumberText(
          (range ? root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, currency(), days.first, days.last)
                 : root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, currency(), days.day))
              .GetValue(),
          picture);
    case 23261:
      if (m_currencyCursor >= m_currencies.size()) return ZRString();
      return korvel::reports::ReportNumberText(
          (range ? root->GetGKTSumsPerCurrencyInKAWPerEvalIval(1, qt, currency(), days.first, days.last)
                 : root->GetGKTSumsPerCurrencyInKAWPerEvalIval(1, qt, currency(), days.day))
              .GetValue(),
          picture);
    default: return ZRString();
  }
}
