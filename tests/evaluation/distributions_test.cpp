// The distributions of schedule tasks over day numbers: cuts to a day range,
// condensed copies per period, sums and copies, and the LV's own store of
// them per task and key.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/TimeLineFixture.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRDate.h"

namespace evaluation_distributions_test {

using namespace korvel::test;

namespace {

std::string Number(const ZRNumber& n) {
  if (n.IsEmpty()) return "empty";
  char text[32];
  std::snprintf(text, sizeof text, "%g", n.GetRawValue());
  return text;
}

// The pairs as "day=value".
std::string Pairs(const ZRDistribution* d) {
  if (!d) return "null";
  std::string s;
  for (const auto& p : d->GetWeights().GetPairs())
    s += (s.empty() ? "" : " ") + std::to_string(p.key) + "=" + Number(p.value);
  return s;
}

double Total(const ZRDistribution* d) { return d->GetTotal().IsEmpty() ? -1 : d->GetTotal().GetRawValue(); }

ZRDistribution Of(std::initializer_list<std::pair<long, double>> pairs) {
  ZRDistribution d(1);
  for (const auto& [day, value] : pairs) d.SetWeight(day, ZRNumber(value));
  return d;
}

}  // namespace

TEST(Distribution, CutsAndTotals) {
  const ZRDistribution d = Of({{10, 1}, {11, 2}, {20, 4}});
  EXPECT_EQ(d.GetFirstDay(), 10);
  EXPECT_EQ(d.GetLastDay(), 20);
  EXPECT_EQ(ZRDistribution().GetFirstDay(), static_cast<long>(static_cast<int32_t>(0x80000001u)));
  EXPECT_EQ(ZRDistribution().GetLastDay(), ZRDistribution::kNoDay);

  std::unique_ptr<ZRDistribution> whole(d.CreatePartialDistribution(11, 20, true));
  EXPECT_EQ(Pairs(whole.get()), "11=2 20=4");
  EXPECT_EQ(Total(whole.get()), 7);
  std::unique_ptr<ZRDistribution> part(d.CreatePartialDistribution(11, 20, false));
  EXPECT_EQ(Total(part.get()), 6);
  std::unique_ptr<ZRDistribution> none(d.CreatePartialDistribution(20, 11, false));
  EXPECT_EQ(Pairs(none.get()), "");
  EXPECT_TRUE(none->GetTotal().IsEmpty());

  ZRDistribution::Pairs out(8);
  out.SetAt(99, ZRNumber(1));
  d.CopyDayRange(12, 30, out);
  EXPECT_EQ(out.GetSize(), 1);
}

TEST(Distribution, AddAssignAndPut) {
  ZRDistribution a = Of({{1, 1}, {3, 3}});
  a.Add(Of({{3, 1}, {5, 5}}));
  EXPECT_EQ(Pairs(&a), "1=1 3=4 5=5");
  EXPECT_EQ(Total(&a), 10);
  ZRDistribution empty;
  empty.Add(a);
  EXPECT_EQ(Pairs(&empty), "1=1 3=4 5=5");

  ZRDistribution b = Of({{1, 9}, {7, 7}});
  b.PutPair(ZRDistribution::Pair(2, ZRNumber()));
  a.Assign(b);  // the empty pair of b goes, a's own pairs are gone
  EXPECT_EQ(Pairs(&a), "1=9 7=7");
  EXPECT_EQ(Total(&a), 16);
  a.Assign(a);
  EXPECT_EQ(Pairs(&a), "1=9 7=7");
  const ZRDistribution copy(a);
  EXPECT_EQ(Pairs(&copy), "1=9 7=7");
}

TEST(Distribution, PeriodsCondenseToTheirFirstDay) {
  // 30 and 31 January, 1 February 2010, 4 January 2010 (a Monday), 1 July 2010.
  const ZRDistribution d = Of({{4, 1}, {30, 2}, {31, 3}, {32, 4}, {182, 5}});
  struct Case {
    long kind;
    const char* pairs;
  };
  const Case cases[] = {
      {0, "4=1 30=2 31=3 32=4 182=5"}, {1, "4=1 30=5 32=4 182=5"},  // 30, 31 January: one week
      {2, "4=6 32=4 182=5"},           {3, "4=15"},
      {4, "4=10 182=5"},               {5, "4=10 182=5"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ZRDistribution> p(d.CreatePeriodDistribution(1, 400, c.kind, false));
    EXPECT_EQ(Pairs(p.get()), c.pairs) << "kind " << c.kind;
    EXPECT_EQ(Total(p.get()), 15);
  }
  EXPECT_EQ(d.CreatePeriodDistribution(1, 400, 7, false), nullptr);
  const ZRDistribution single = Of({{30, 2}});
  std::unique_ptr<ZRDistribution> years(single.CreatePeriodDistribution(1, 400, 3, false));
  EXPECT_EQ(Pairs(years.get()), "30=2");
}

TEST(Distribution, AViewAroundToday) {
  // Today: 15 May 2026.
  const ZRClockHook before = ZRSetClockHook([] { return ZRClockReading{2026, 5, 15, 12, 0, 0, 0}; });
  const auto day = [](int y, int m, int dd) { return static_cast<long>(ZRDate(y, m, dd).GetDayNumber()); };
  ZRDistribution d(1);
  for (const ZRDate& date : {ZRDate(2025, 11, 3), ZRDate(2025, 11, 4), ZRDate(2026, 2, 2), ZRDate(2026, 2, 3),
                             ZRDate(2026, 5, 20), ZRDate(2026, 5, 21), ZRDate(2026, 7, 6), ZRDate(2026, 7, 7),
                             ZRDate(2027, 1, 4), ZRDate(2027, 1, 5)})
    d.SetWeight(date.GetDayNumber(), ZRNumber(1));
  std::unique_ptr<ZRDistribution> view(d.CreatePeriodDistribution(day(2025, 1, 1), day(2027, 12, 31), 6, false));
  ASSERT_NE(view, nullptr);
  // Months before this year, weeks in it before and after this month, days in it, months after it.
  const std::string expected = std::to_string(day(2025, 11, 3)) + "=2 " + std::to_string(day(2026, 2, 2)) + "=2 " +
                               std::to_string(day(2026, 5, 20)) + "=1 " + std::to_string(day(2026, 5, 21)) + "=1 " +
                               std::to_string(day(2026, 7, 6)) + "=2 " + std::to_string(day(2027, 1, 4)) + "=2";
  EXPECT_EQ(Pairs(view.get()), expected);
  EXPECT_EQ(Total(view.get()), 10);
  // Every part is cut to the asked range: nothing before it comes in.
  std::unique_ptr<ZRDistribution> clipped(d.CreatePeriodDistribution(day(2026, 7, 7), day(2026, 12, 31), 6, false));
  EXPECT_EQ(Pairs(clipped.get()), std::to_string(day(2026, 7, 7)) + "=1");
  ZRSetClockHook(before);
}

class LvDistributions : public ::testing::Test {
 protected:
  LvDistributions() {
    ZRTimeScheduleItem* top = m_schedule.CreateRootItem("TOP");
    m_task = top->AddChild("S");
    for (long day : {10, 11, 12}) m_task->GetDistributionWD()->SetWeight(day, ZRNumber(1));
    m_task->GetDistributionWHWD()->SetWeight(11, ZRNumber(8));
    auto* p = new ZRLVPosition;
    m_f.Root().AddChild(p);
    p->SetTsItemPtr(m_task);
  }
  ZRTimeSchedule m_schedule;
  ZRTimeScheduleItem* m_task = nullptr;
  TimeLineFixture m_f;
};

TEST_F(LvDistributions, KeysPerTaskAndRemainder) {
  ZRLV& lv = m_f.Lv();
  EXPECT_EQ(lv.GetDistribution(1, m_task), nullptr);
  lv.ActualizeDistributions(11, 20, 0, true, 5);  // the remainder day lies before the first day
  ZRDistribution* inRange = lv.GetDistribution(1, m_task);
  EXPECT_EQ(Pairs(inRange), "11=1 12=1");
  EXPECT_EQ(Total(inRange), 3);
  EXPECT_EQ(lv.GetDistribution(4, m_task), inRange);  // one object under two keys
  EXPECT_EQ(Pairs(lv.GetDistribution(2, m_task)), "11=8");
  EXPECT_EQ(lv.GetDistribution(7, m_task), nullptr);
  EXPECT_EQ(lv.GetDistribution(1, nullptr), nullptr);

  // The next run deletes the shared object once (the sanitizer build sees a second delete).
  lv.ActualizeDistributions(1, 100, 0, true, 40);  // after the last day
  ZRDistribution* rest = lv.GetDistribution(4, m_task);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(Pairs(rest), "");
  EXPECT_TRUE(rest->GetTotal().IsEmpty());

  lv.ActualizeDistributions(1, 11, 0, true, 11);  // from the remainder day, pairs up to `to`
  rest = lv.GetDistribution(4, m_task);
  EXPECT_EQ(Pairs(rest), "11=1");
  EXPECT_EQ(Total(rest), 2);  // the total covers everything from the remainder day on

  lv.ActualizeDistributions(1, 100, 0, false, 0);
  EXPECT_EQ(lv.GetDistribution(4, m_task), nullptr);
  // An item asks the LV's distribution first.
  auto* position = dynamic_cast<ZRLVItem*>(m_f.Root().GetChildItemAt(0));
  EXPECT_EQ(position->GetDistribution(1, 0), lv.GetDistribution(1, m_task));
}

}  // namespace evaluation_distributions_test
