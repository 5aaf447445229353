// The time axis of the evaluations.

#include "evaluation/ZRLVExEvalExtraction.h"

#include <cstdio>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "support/ZRStringUtil.h"

namespace {

// What keeps a date inside a bucket of the kind: its year, its month, its week number, its day.
long TimeAxisKey(int kind, const ZRDate& date) {
  // The key is compared as the running date moves on day by day, so the week number works without
  // a year: the step into the next week changes it. The month carries its year, so March 2024
  // gives 202403 and March 2025 gives 202503.
  switch (kind) {
    case ZRValuePerTimeUnitItem::YEAR: return date.GetYear();
    case ZRValuePerTimeUnitItem::MONTH: return date.GetYear() * 100L + date.GetMonth();
    case ZRValuePerTimeUnitItem::WEEK: return date.GetWeek();
    default: return date.GetDayCount();
  }
}

// The levels of a nested axis by evaluation unit, outermost first.
int TimeAxisLevels(int unit, const int*& kinds) {
  // The tables are static because the caller keeps the pointer after this function returns. The
  // outermost kind must stay first: a flat axis uses only that entry.
  static const int kDay[] = {ZRValuePerTimeUnitItem::DAY};
  static const int kWeek[] = {ZRValuePerTimeUnitItem::WEEK, ZRValuePerTimeUnitItem::DAY};
  static const int kMonth[] = {ZRValuePerTimeUnitItem::MONTH, ZRValuePerTimeUnitItem::WEEK,
                               ZRValuePerTimeUnitItem::DAY};
  static const int kYear[] = {ZRValuePerTimeUnitItem::YEAR, ZRValuePerTimeUnitItem::MONTH,
                              ZRValuePerTimeUnitItem::WEEK, ZRValuePerTimeUnitItem::DAY};
  switch (unit) {
    case ZRLVExEvalExtraction::UNIT_DAY: kinds = kDay; return 1;
    case ZRLVExEvalExtraction::UNIT_WEEK: kinds = kWeek; return 2;
    case ZRLVExEvalExtraction::UNIT_MONTH: kinds = kMonth; return 3;
    case ZRLVExEvalExtraction::UNIT_YEAR: kinds = kYear; return 4;
    // An unknown unit has no levels, so BuildAxis makes no period buckets and the axis consists of
    // the total bucket alone.
    default: kinds = nullptr; return 0;
  }
}

}  // namespace

// ---- buckets ----------------------------------------------------------------------------------

ZRValuePerTimeUnitItem::ZRValuePerTimeUnitItem(const ZRDate& date, int typeOfDate, int itemType)
    : m_itemDate(date), m_typeOfDate(typeOfDate), m_itemType(itemType) {
  ConverDate();
  if (itemType == TOTAL) m_name = LoadResourceString(15510);
}

void ZRValuePerTimeUnitItem::SetStartDate(const ZRDate& date) {
  if (date.IsValid()) m_startDate = date;
}

void ZRValuePerTimeUnitItem::SetEndDate(const ZRDate& date) {
  if (date.IsValid()) m_endDate = date;
}

bool ZRValuePerTimeUnitItem::SetTimeValue(const ZRDate& date) {
  if (!date.IsValid()) return false;
  m_itemDate = date;
  return true;
}

// An unknown type of date leaves the label as it was.
void ZRValuePerTimeUnitItem::ConverDate() {
  char buffer[64];
  switch (m_typeOfDate) {
    case DAY:
      std::snprintf(buffer, sizeof buffer, "%02d.%02d.%d", m_itemDate.GetDay(), m_itemDate.GetMonth(),
                    m_itemDate.GetYear());
      m_label = buffer;
      break;
    case WEEK:
      // The year comes from GetWeekYear and not GetYear, because a week across the turn of the
      // year can be counted in the other year.
      std::snprintf(buffer, sizeof buffer, "%02d, %d", m_itemDate.GetWeek(), m_itemDate.GetWeekYear());
      m_label = LoadResourceString(23055) + buffer;
      break;
    case MONTH: {
      const int month = m_itemDate.GetMonth();
      std::snprintf(buffer, sizeof buffer, " %d", m_itemDate.GetYear());
      // The month names are the resource texts 2017 to 2028, so March reads 2019. A month outside
      // 1 to 12 gets no name, only the year.
      m_label = (month >= 1 && month <= 12 ? LoadResourceString(2016 + static_cast<unsigned>(month)) : ZRString()) +
                buffer;
      break;
    }
    case YEAR:
      std::snprintf(buffer, sizeof buffer, "%d", m_itemDate.GetYear());
      m_label = buffer;
      break;
    default:
      break;
  }
}

// ---- the extraction ---------------------------------------------------------------------------

ZRLVExEvalExtraction::ZRLVExEvalExtraction(ZRLV* lv) : m_lv(lv) {
  if (!lv) return;
  m_start = lv->GetLVStartDate();
  m_end = lv->GetLVEndDate();
  m_unit = lv->GetEvaluationUnit();
  ZRLVItemTree* tree = lv->GetLVItemTree();
  m_lvItem = tree ? dynamic_cast<ZRLVItem*>(tree->GetRoot()) : nullptr;
}

ZRLVExEvalExtraction::ZRLVExEvalExtraction(ZRLV* lv, ZRKostenart* kostenart, int itemType)
    : ZRLVExEvalExtraction(lv) {
  // A constructor that delegates cannot have member initializers as well, so these two are
  // assigned once the delegated one has finished.
  m_kostenart = kostenart;
  m_itemType = itemType;
}

ZRLVExEvalExtraction::ZRLVExEvalExtraction(const ZRDate& start, const ZRDate& end, int unit)
    : m_start(start), m_end(end), m_unit(unit) {}

ZRValuePerTimeUnitItem* ZRLVExEvalExtraction::GetBucket(int index) const {
  if (!m_items.IsValidIndex(index)) return nullptr;
  // The cast is unchecked. It holds because AddBucket and AddTotalBucket add nothing but
  // ZRValuePerTimeUnitItem; an object of another class put in through GetItemArray would break it.
  return static_cast<ZRValuePerTimeUnitItem*>(m_items.GetAt(index));
}

// Pointers obtained from GetBucket, and the parent pointers between buckets, are dangling after
// this call. The base class destructor deletes no items, so the destructor of this class relies on
// it.
void ZRLVExEvalExtraction::ClearItemArray() {
  for (int i = 0; i < m_items.GetSize(); ++i) delete m_items.GetAt(i);
  m_items.RemoveAll();
}

ZRValuePerTimeUnitItem* ZRLVExEvalExtraction::AddBucket(const ZRDate& date, int kind, ZRValuePerTimeUnitItem* parent,
                                                        unsigned& nextId) {
  auto* bucket = new ZRValuePerTimeUnitItem(date, kind, ZRValuePerTimeUnitItem::NORMAL);
  // The counter is shared by all levels of the recursion, so an id is unique within a build. A
  // parent is added before its inner buckets and therefore has the lower id.
  bucket->SetValuePerTimeUnitItemId(nextId++);
  if (parent) {
    bucket->SetValuePerTimeUnitItemParentId(parent->GetValuePerTimeUnitItemId());
    bucket->SetValuePerTimeUnitItemParentPtr(parent);
  }
  // A day bucket has no start or end date set; its day is the item date.
  if (kind != ZRValuePerTimeUnitItem::DAY) bucket->SetStartDate(date);
  m_items.Add(bucket);
  ++m_totalItemNumber;
  return bucket;
}

void ZRLVExEvalExtraction::BuildLevel(const int* kinds, int levels, int level, ZRValuePerTimeUnitItem* parent,
                                      ZRDate& start, unsigned& nextId) {
  // The keys of the enclosing buckets, which the running date must keep.
  long outer[4] = {0, 0, 0, 0};
  // The keys are taken from the date on which this level begins, which is also the first date of
  // the enclosing buckets.
  for (int j = 0; j < level; ++j) outer[j] = TimeAxisKey(kinds[j], start);
  auto inside = [&](int upTo) {
    for (int j = 0; j < upTo; ++j)
      if (TimeAxisKey(kinds[j], start) != outer[j]) return false;
    return true;
  };
  // On entry the date always lies inside the enclosing buckets, so a level called with a date in
  // the range makes at least one bucket and moves the date on. The outer loops depend on that to
  // end. From 30 January to 2 February, all in one week, a month axis gets January, the week, two
  // days, then February, the same week again and two days: eight buckets.
  while (start <= m_end && inside(level)) {
    const int kind = kinds[level];
    ZRValuePerTimeUnitItem* bucket = AddBucket(start, kind, parent, nextId);
    if (level + 1 < levels) {
      // The inner levels advance the same date object, so on return it stands on the first day
      // after this bucket.
      BuildLevel(kinds, levels, level + 1, bucket, start, nextId);
    } else {
      // The innermost level runs while its own key stays (a day is one day).
      const long key = TimeAxisKey(kind, start);
      do {
        start = start + 1;
      } while (start <= m_end && inside(level) && kind != ZRValuePerTimeUnitItem::DAY &&
               TimeAxisKey(kind, start) == key);
    }
    // The date has already passed the bucket, so its last day is one day back. This also holds at
    // the end of the range, where the date stands on the day after m_end.
    if (kind != ZRValuePerTimeUnitItem::DAY) bucket->SetEndDate(start - 1);
  }
}

// The total bucket is not counted in m_totalItemNumber and keeps id 0. It is of kind DAY, yet
// carries start and end dates, so it must be told apart by its item type.
void ZRLVExEvalExtraction::AddTotalBucket() {
  auto* total = new ZRValuePerTimeUnitItem(m_start, ZRValuePerTimeUnitItem::DAY, ZRValuePerTimeUnitItem::TOTAL);
  total->SetStartDate(m_start);
  total->SetEndDate(m_end);
  m_items.Add(total);
}

bool ZRLVExEvalExtraction::CreateValuePerTimeUnitItemArray() { return BuildAxis(false); }

bool ZRLVExEvalExtraction::CreateValuePerTimeUnitItemArrayForOnlyEvalUnit() { return BuildAxis(true); }

bool ZRLVExEvalExtraction::BuildAxis(bool onlyEvalUnit) {
  m_totalItemNumber = 0;
  if (!m_start.IsValid() || !m_end.IsValid()) return false;
  const int* kinds = nullptr;
  const int levels = TimeAxisLevels(m_unit, kinds);
  ZRDate start = m_start;
  // Ids begin at 1, which leaves parent id 0 to mean an outermost bucket.
  unsigned nextId = 1;
  // Flat: one level, the outermost kind of the unit, never cut by another boundary.
  if (levels > 0) BuildLevel(kinds, onlyEvalUnit ? 1 : levels, 0, nullptr, start, nextId);
  AddTotalBucket();
  return true;
}
