// The time axis of the evaluations: nested and flat buckets by evaluation
// unit, cut at the outer boundaries, closed by the total bucket, and the
// period labels.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "evaluation/ZRLVExEvalExtraction.h"
#include "platform/Host.h"

namespace evaluation_time_axis_test {

namespace {

// The year is left out, so a week across the turn of the year reads 28.12-03.01.
std::string DayAndMonth(const ZRDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d", d.GetDay(), d.GetMonth());
  return text;
}

// A bucket as "type:first-last@parentId" (days "5:dd.mm").
std::string Describe(const ZRValuePerTimeUnitItem& b) {
  // The number before the colon is the bucket's type; in the expected texts 3 stands for a month,
  // 4 for a week and 5 for a day. "5:30.04@2" is therefore the day 30 April below the bucket with
  // id 2, and "@0" marks a bucket without a parent.
  std::string s = std::to_string(b.GetTypeOfDate()) + ":";
  if (b.GetTypeOfDate() == ZRValuePerTimeUnitItem::DAY) {
    s += DayAndMonth(b.GetItemDate());
  } else {
    s += DayAndMonth(b.GetStartDate()) + "-" + DayAndMonth(b.GetEndDate());
  }
  return s + "@" + std::to_string(b.GetValuePerTimeUnitItemParentId());
}

// Runs the nested or the flat builder and turns the buckets into texts in axis order. The total
// bucket is reduced to one word, so its dates are not compared here; the one-day test checks them
// directly.
std::vector<std::string> Build(ZRDate start, ZRDate end, int unit, bool flat, bool* answer = nullptr,
                               int* periods = nullptr) {
  ZRLVExEvalExtraction axis(start, end, unit);
  const bool ok = flat ? axis.CreateValuePerTimeUnitItemArrayForOnlyEvalUnit() : axis.CreateValuePerTimeUnitItemArray();
  if (answer) *answer = ok;
  if (periods) *periods = axis.GetTotalItemNumber();
  std::vector<std::string> out;
  for (int i = 0; i < axis.GetCount(); ++i) {
    const ZRValuePerTimeUnitItem* b = axis.GetBucket(i);
    out.push_back(b->GetTyp() == ZRValuePerTimeUnitItem::TOTAL ? "total" : Describe(*b));
  }
  return out;
}

// A single day still gets a year, a month, a week and a day, each the only child of the one
// before. That makes four periods, while the count of buckets is five because it includes the
// total.
TEST(TimeAxis, OneDayInYearsNestsEveryLevelOnce) {
  ZRLVExEvalExtraction axis(ZRDate(2026, 3, 4), ZRDate(2026, 3, 4), ZRLVExEvalExtraction::UNIT_YEAR);
  ASSERT_TRUE(axis.CreateValuePerTimeUnitItemArray());
  EXPECT_EQ(axis.GetTotalItemNumber(), 4);
  ASSERT_EQ(axis.GetCount(), 5);
  for (int i = 0; i < 4; ++i) {
    // Ids start at 1 and follow the order of the buckets, which leaves 0 free to mean "no parent".
    EXPECT_EQ(axis.GetBucket(i)->GetValuePerTimeUnitItemId(), static_cast<unsigned>(i + 1));
    EXPECT_EQ(axis.GetBucket(i)->GetValuePerTimeUnitItemParentPtr(), i == 0 ? nullptr : axis.GetBucket(i - 1));
  }
  const ZRValuePerTimeUnitItem* total = axis.GetBucket(4);
  EXPECT_EQ(total->GetTyp(), ZRValuePerTimeUnitItem::TOTAL);
  EXPECT_EQ(total->GetStartDate(), ZRDate(2026, 3, 4));
  EXPECT_EQ(total->GetEndDate(), ZRDate(2026, 3, 4));
}

// The week from 27 April to 3 May appears twice in the nested axis: as 30.04-30.04 below April (id
// 1) and as 01.05-03.05 below May (id 4). Parents stand directly before their children, so a
// bucket's id is its place in the list counted from 1. The flat axis keeps the same week whole,
// since it has no months to cut at.
TEST(TimeAxis, BucketsAreCutAtTheOuterBoundariesOnlyWhenNested) {
  // Thursday 30 April to Wednesday 6 May 2026, in months.
  EXPECT_EQ(Build(ZRDate(2026, 4, 30), ZRDate(2026, 5, 6), ZRLVExEvalExtraction::UNIT_MONTH, false),
            (std::vector<std::string>{"3:30.04-30.04@0", "4:30.04-30.04@1", "5:30.04@2", "3:01.05-06.05@0",
                                      "4:01.05-03.05@4", "5:01.05@5", "5:02.05@5", "5:03.05@5", "4:04.05-06.05@4",
                                      "5:04.05@9", "5:05.05@9", "5:06.05@9", "total"}));
  // One week number across the turn of the year stays one week.
  EXPECT_EQ(Build(ZRDate(2026, 12, 28), ZRDate(2027, 1, 3), ZRLVExEvalExtraction::UNIT_WEEK, false).front(),
            "4:28.12-03.01@0");
  // Flat weeks are not cut at the end of a month.
  EXPECT_EQ(Build(ZRDate(2026, 4, 27), ZRDate(2026, 5, 10), ZRLVExEvalExtraction::UNIT_WEEK, true),
            (std::vector<std::string>{"4:27.04-03.05@0", "4:04.05-10.05@0", "total"}));
}

// An end before the start and an unknown unit such as 7 are still answered with true and give the
// total alone. An invalid start date is answered with false and leaves no bucket at all, not even
// the total.
TEST(TimeAxis, RangesWithoutPeriods) {
  struct Case {
    ZRDate start, end;
    int unit;
    bool answer;
    std::vector<std::string> buckets;
  };
  const Case cases[] = {
      {ZRDate(2026, 5, 6), ZRDate(2026, 5, 1), ZRLVExEvalExtraction::UNIT_DAY, true, {"total"}},
      {ZRDate(), ZRDate(2026, 5, 1), ZRLVExEvalExtraction::UNIT_DAY, false, {}},
      {ZRDate(2026, 5, 1), ZRDate(2026, 5, 6), 7, true, {"total"}},
  };
  for (const Case& c : cases) {
    for (bool flat : {false, true}) {
      // Both start with values the test does not expect, so a result that is never written fails
      // the checks.
      bool answer = !c.answer;
      int periods = -1;
      EXPECT_EQ(Build(c.start, c.end, c.unit, flat, &answer, &periods), c.buckets);
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(periods, 0);
    }
  }
}

TEST(TimeAxis, PeriodLabels) {
  // The labels take their words from the host's resource strings, so these must be set before a
  // label is asked for. The prefix ends with a blank because the week number follows it directly.
  korvel::host::SetResourceString(23055, "KW ");
  korvel::host::SetResourceString(2021, "Mai");
  korvel::host::SetResourceString(15510, "Gesamt");
  // 1 January 2010 is a Friday and belongs to ISO week 53 of 2009, so the label must show the year
  // of the week and not that of the date.
  EXPECT_EQ(ZRValuePerTimeUnitItem(ZRDate(2010, 1, 1), ZRValuePerTimeUnitItem::WEEK, 0).GetValuePerTimeUnitItemDate(),
            "KW 53, 2009");
  EXPECT_EQ(ZRValuePerTimeUnitItem(ZRDate(2026, 5, 7), ZRValuePerTimeUnitItem::MONTH, 0).GetValuePerTimeUnitItemDate(),
            "Mai 2026");
  EXPECT_EQ(ZRValuePerTimeUnitItem(ZRDate(2026, 5, 7), ZRValuePerTimeUnitItem::DAY, 0).GetValuePerTimeUnitItemDate(),
            "07.05.2026");
  EXPECT_EQ(ZRValuePerTimeUnitItem(ZRDate(2026, 5, 7), ZRValuePerTimeUnitItem::YEAR, 0).GetValuePerTimeUnitItemDate(),
            "2026");
  // The total mark decides the name, although the bucket also carries a date and the type of a
  // day.
  const ZRValuePerTimeUnitItem total(ZRDate(2026, 5, 7), ZRValuePerTimeUnitItem::DAY, ZRValuePerTimeUnitItem::TOTAL);
  EXPECT_EQ(total.GetValuePerTimeUnitItemName(), "Gesamt");
  ZRValuePerTimeUnitItem bucket(ZRDate(2026, 5, 7), ZRValuePerTimeUnitItem::DAY, 0);
  // An invalid date is refused here, whereas the start date below accepts one. The item date is
  // held apart from the start date and stays at 7 May.
  EXPECT_FALSE(bucket.SetTimeValue(ZRDate()));
  bucket.SetStartDate(ZRDate());
  EXPECT_FALSE(bucket.GetStartDate().IsValid());
  EXPECT_EQ(bucket.GetItemDate(), ZRDate(2026, 5, 7));
}

}  // namespace

}  // namespace evaluation_time_axis_test
