// The values-per-time-unit report: the nested buckets with their values and,
// per bucket, the currencies with direct costs in it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TimeLineFixture.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "platform/Host.h"
#include "reports/ZRValuePerTimeUnitRPTIFA.h"

namespace evaluation_values_per_time_report_test {

using namespace korvel::test;
using Rows = std::vector<std::vector<std::string>>;

// Turns a calendar date into the day number that the Set calls on the time-line series take as
// key.
long Day(int y, int m, int d) { return ZRDate(y, m, d).GetDayNumber(); }

// Supplies one LV with known values on three days and a report source over it. Member order
// matters: the currencies are set up before the fixture, and m_source takes the address of the
// fixture's LV, so it has to come last.
class ValuesPerTime : public ::testing::Test {
 protected:
  // The range runs over six days and crosses a month end inside one calendar week, so a single
  // week has to be split between two months. Only 28 April, 1 May and 3 May carry values; the
  // other three days must show up as empty rows.
  ValuesPerTime() {
    korvel::host::SetResourceString(15510, "Total");
    korvel::host::SetResourceString(2020, "April");
    korvel::host::SetResourceString(2021, "May");
    korvel::host::SetResourceString(23055, "W");
    EXPECT_TRUE(m_f.SetRange(ZRDate(2026, 4, 28), ZRDate(2026, 5, 3), ZRLVExEvalExtraction::UNIT_MONTH));
    m_f.Lv().SetName("Hall");
    TimeLineRoot& r = m_f.Root();
    r.gkt.Set(Day(2026, 4, 28), 1);
    r.gkt.Set(Day(2026, 5, 1), 2);
    r.gkt.Set(Day(2026, 5, 3), 4);
    r.gp.Set(Day(2026, 5, 1), 20);
    r.gpVtw.Set(Day(2026, 5, 3), 30);
    r.perCurrency["EUR"].Set(Day(2026, 4, 28), 1);
    r.perCurrency["CHF"].Set(Day(2026, 5, 1), 2);
  }
  ScopedCurrencies m_currencies{"CHF", "USD"};
  TimeLineFixture m_f;
  ZRValuePerTimeUnitRPTIFA m_source{&m_f.Lv()};
};

TEST_F(ValuesPerTime, BucketsNestAndCarryTheirValues) {
  m_source.InitializeForReport();
  // Before the list is entered there are no buckets.
  EXPECT_EQ(ReportField(m_source, 23052, 0), "");
  Rows currencies;
  // The callback runs for the bucket rows and walks the nested currency list of the current
  // bucket. GotoParent(23088) then leads back to the bucket list; without it the outer walk would
  // go on from the inner list.
  const Rows rows = ReportRows(m_source, 23088, {23051, 23365, 23052, 23091, 23053}, [&](std::vector<std::string>&) {
    for (const auto& row : ReportRows(m_source, 23378, {23414, 23260, 23261})) currencies.push_back(row);
    m_source.GotoParent(23088);
  });
  const std::string e;
  const std::string one = ReportNumber(1), six = ReportNumber(6), seven = ReportNumber(7);
  const std::string twenty = ReportNumber(20), thirty = ReportNumber(30);
  // The second column is the nesting level: 3 for a month, 4 for a week, 5 for a day, and the
  // total row reads 5 as well. Week 18 stands once under each month with that month's share: 1 in
  // April, 2 + 4 = 6 in May, and the total is 1 + 6 = 7.
  const Rows expected = {
      {"April 2026", "3", one, e, e},
      {"W18, 2026", "4", one, e, e},
      {"28.04.2026", "5", one, e, e},
      {"29.04.2026", "5", e, e, e},
      {"30.04.2026", "5", e, e, e},
      {"May 2026", "3", six, twenty, thirty},
      {"W18, 2026", "4", six, twenty, thirty},
      {"01.05.2026", "5", ReportNumber(2), twenty, e},
      {"02.05.2026", "5", e, e, e},
      {"03.05.2026", "5", ReportNumber(4), e, thirty},
      {"Total", "5", seven, twenty, thirty},
  };
  EXPECT_EQ(rows, expected);
  // Only the buckets with CHF values list currencies: the calculation currency first.
  const std::string two = ReportNumber(2), twentyInKaw = ReportNumber(20);
  ASSERT_EQ(currencies.size(), 8u);  // May, its week, 1 May and the total: two each
  EXPECT_EQ(currencies[0][0], "EUR");
  // Rows 0 and 1 belong to May, the first bucket with a CHF value. April holds only EUR and adds
  // no rows, although its EUR value is 1.
  EXPECT_EQ(currencies[1], (std::vector<std::string>{"CHF", two, twentyInKaw}));
  EXPECT_EQ(currencies[7][0], "CHF");
}

TEST_F(ValuesPerTime, HeaderFields) {
  m_source.InitializeForReport();
  struct Case {
    unsigned field;
    std::string value;
  };
  const Case cases[] = {
      {23375, "0"},          {23376, ""},     {23381, "28.04.2026"}, {23383, "03.05.2026"}, {23382, "2"},
      {9817, "1"},           {5335, "Hall"},  {8997, "EUR"},         {7707, ReportNumber(0)},  {7437, ""},
      {4711, ""},
  };
  // The field id is streamed into the failure message, because the loop shares one line for the
  // whole table.
  for (const Case& c : cases) EXPECT_EQ(ReportField(m_source, c.field, 0), c.value) << c.field;
  EXPECT_EQ(ReportField(m_source, 23381, 0, "JJJJ"), "28.04.2026");  // the picture is ignored
}

TEST_F(ValuesPerTime, TheDescriptionAndAnLvWithoutRange) {
  auto* description = m_source.GetRefObjectDescription();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetRefObjectId(), 23088u);
  const ZRRefObjectDescriptionItem* root = description->GetObjectDescriptionTree();
  EXPECT_EQ(root->GetItemCount(), 20);  // 19 values and the bucket list
  EXPECT_EQ(root->GetItemAt(19)->GetId(), 23088u);
  EXPECT_EQ(root->GetItemAt(19)->GetItemAt(5)->GetId(), 23378u);

  TimeLineLv empty;
  ZRValuePerTimeUnitRPTIFA source(&empty);
  source.InitializeForReport();
  // An LV without a range and a source without an LV both have to give an empty list instead of
  // failing.
  EXPECT_TRUE(ReportRows(source, 23088, {23051}).empty());
  ZRValuePerTimeUnitRPTIFA none(nullptr);
  none.InitializeForReport();
  EXPECT_TRUE(ReportRows(none, 23088, {23051, 23052}).empty());
  EXPECT_EQ(ReportField(none, 5335, 0), "");
}

}  // namespace evaluation_values_per_time_report_test
