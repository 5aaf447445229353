/*
 * Exercises the calendar date class ZRDate and its helpers for error texts, date parsing, default
 * pictures and date exceptions, with GoogleTest. Dates run from 1 January 1001 to 31 December
 * 2999, and an empty date stands outside that range. Failed operations are checked in two ways:
 * setters and operators raise an exception with a reason number, while the Add methods return 0,
 * and in both cases the old date must survive. Expected values come from hand-worked tables or
 * from std::chrono as an independent second calendar. Tests whose result depends on today install
 * a fixed clock, which is shared process state and so is undone at scope end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "platform/Host.h"
#include "platform/Locale.h"
#include "support/ZRDate.h"
#include "support/ZRDateFormatInterpreter.h"

namespace support_date_test {

namespace {

// Fixes "now" for the tests that read the clock and restores the real clock after.
class FixedClock {
 public:
  explicit FixedClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int hundredths = 0) {
    ZRClockReading r;
    r.year = year;
    r.month = month;
    r.day = day;
    r.hour = hour;
    r.minute = minute;
    r.second = second;
    r.hundredths = hundredths;
    // The lambda holds its own copy of the reading, because the hook is called long after this
    // constructor has returned. The hook handed back is kept, so nested clocks unwind in reverse
    // order.
    m_previous = ZRSetClockHook([r] { return r; });
  }
  ~FixedClock() { ZRSetClockHook(m_previous); }

 private:
  ZRClockHook m_previous;
};

// Plain numbers without any check, so a table can also hold impossible dates such as 31 April or
// the marker {0,0,0}.
struct Ymd {
  int y, m, d;
};

// Uses EXPECT rather than ASSERT, so one wrong date reports year, month and day together and the
// calling loop goes on to its next case.
void ExpectDate(const ZRDate& date, Ymd want) {
  EXPECT_EQ(date.GetYear(), want.y);
  EXPECT_EQ(date.GetMonth(), want.m);
  EXPECT_EQ(date.GetDay(), want.d);
}

// Runs f and answers the reason of the ZRSetDateException it raised, -1 when none.
template <class F>
int DateReason(F&& f) {
  // Only the date exception is caught. Any other exception type leaves this function and fails the
  // test instead of being mistaken for a reason. -1 is free as the "none" answer because date
  // reasons start at 0.
  try {
    f();
  } catch (const ZRSetDateException& e) {
    return e.GetReason();
  }
  return -1;
}

std::chrono::sys_days Sys(int y, int m, int d) {
  return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(m)) /
                               std::chrono::day(static_cast<unsigned>(d)));
}

// Independent ISO 8601 week and week year from the standard calendar.
void IsoWeek(std::chrono::sys_days day, int& week, int& weekYear) {
  using namespace std::chrono;
  const unsigned iso = weekday(day).iso_encoding();  // 1 Monday .. 7 Sunday
  // A week belongs to the year that holds its Thursday, so the day is first moved to the Thursday
  // of its own week. Sunday 3 January 2021 has iso 7 and moves by 4 - 7 = -3 days to 31 December
  // 2020, which makes the week year 2020.
  const sys_days thursday = day + days(4 - static_cast<int>(iso));
  const year_month_day ymd(thursday);
  weekYear = static_cast<int>(ymd.year());
  const sys_days jan1 = sys_days(ymd.year() / January / 1);
  // Days are counted from 0 at 1 January, so days 0 to 6 give week 1. For 31 December 2020 the
  // distance is 365, and 365 / 7 + 1 = 53.
  week = static_cast<int>((thursday - jan1).count() / 7) + 1;
}

}  // namespace

TEST(DateTest, EmptyDateReadsAsZeroAndSortsFirst) {
  ZRDate empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetYear(), 0);
  EXPECT_EQ(empty.GetDbValue(), 0);
  EXPECT_EQ(empty.GetDayCount(), 0);
  EXPECT_EQ(empty.GetDayOfWeek(), 0);
  EXPECT_EQ(empty.GetWeek(), 0);
  // The other numbers read 0 when empty, but the day number is 1 on 1 January 2010, so a 0 here
  // could be taken for a real day close to it.
  EXPECT_EQ(empty.GetDayNumber(), INT_MIN);
  EXPECT_EQ(empty.Format(), "");
  EXPECT_EQ(empty.Format("TT.MM.JJJJ"), "");
  EXPECT_TRUE(empty == ZRDate());
  EXPECT_TRUE(empty < ZRDate(1001, 1, 1));
  EXPECT_FALSE(ZRDate(1001, 1, 1) <= empty);
}

TEST(DateTest, PackedFormAndDayCounts) {
  // A dayCount of 0 means that the count is not checked for that row; the packed value is checked
  // for each row.
  struct Case {
    Ymd date;
    int32_t packed;
    int dayCount;
  };
  // The packed form is (year - 1000) << 9 | month << 5 | day, leaving five bits for the day and
  // four for the month. 1 January 1001 gives 512 + 32 + 1 = 545. The day count is 365 * year, plus
  // the leap days of the years before, plus the day of the year: 365365 + 250 - 10 + 2 + 1 =
  // 365608 for the same day.
  const Case cases[] = {
      {{1001, 1, 1}, 545, 365 * 1001 + 1000 / 4 - 1000 / 100 + 1000 / 400 + 1},
      {{2999, 12, 31}, 1023903, 0},
      {{2010, 1, 1}, ((2010 - 1000) << 9) | (1 << 5) | 1, 734138},
      {{2024, 2, 29}, ((2024 - 1000) << 9) | (2 << 5) | 29, 0},
  };
  for (const Case& c : cases) {
    ZRDate d(c.date.y, c.date.m, c.date.d);
    EXPECT_EQ(d.GetDbValue(), c.packed) << c.date.y;
    if (c.dayCount) {
      EXPECT_EQ(d.GetDayCount(), c.dayCount) << c.date.y;
    }
    // Unpacking is tried both through the setter and through FromDbValue, which must agree with
    // the date built from its parts.
    ZRDate back;
    back.SetDbValue(c.packed);
    EXPECT_EQ(back, d);
    ExpectDate(ZRDate().FromDbValue(c.packed), c.date);
  }
  EXPECT_EQ(ZRDate(2010, 1, 1).GetDayNumber(), 1);
  EXPECT_EQ(ZRDate(2010, 1, 2) - ZRDate(2009, 12, 31), 2);
}

TEST(DateTest, BadPackedValueRaisesAndKeepsTheDate) {
  // 31 fits into the five day bits, so only a real calendar check can refuse this value; masking
  // the fields is not enough.
  const int32_t feb31 = ((2024 - 1000) << 9) | (2 << 5) | 31;
  // These cover negative numbers, a zero month, month 13, which still fits its four bits, and the
  // years 1000 and 3000 on either side of the calendar. The reason must be the packed value one in
  // each case, not the year, month or day reason that Set would give.
  const int32_t bad[] = {feb31, -1, INT_MIN, 31, (1 << 5) | 1, ((3000 - 1000) << 9) | (1 << 5) | 1,
                         ((2024 - 1000) << 9) | (13 << 5) | 1};
  for (int32_t v : bad) {
    ZRDate d(2020, 5, 6);
    EXPECT_EQ(DateReason([&] { d.SetDbValue(v); }), ZRDATE_ERR_DBVALUE) << v;
    ExpectDate(d, {2020, 5, 6});
  }
  ZRDate d(2020, 5, 6);
  // 0 is not a bad value: it is what an empty date packs to, so it must clear the date without
  // raising.
  d.SetDbValue(0);
  EXPECT_FALSE(d.IsValid());
}

TEST(DateTest, SetChecksYearMonthDayInOrder) {
  struct Case {
    Ymd in;
    int reason;
  };
  // {3000, 13, 40} is wrong in all three parts and must report the year, which pins the order of
  // the checks. 1900 and 2000 together pin the century rule for leap years: 29 February exists
  // only in 2000.
  const Case cases[] = {
      {{2023, 2, 29}, ZRDATE_ERR_DAY},  {{3000, 1, 1}, ZRDATE_ERR_YEAR},  {{1000, 12, 31}, ZRDATE_ERR_YEAR},
      {{2000, 13, 1}, ZRDATE_ERR_MONTH}, {{2000, 0, 1}, ZRDATE_ERR_MONTH}, {{2000, 4, 31}, ZRDATE_ERR_DAY},
      {{2000, 4, 0}, ZRDATE_ERR_DAY},    {{3000, 13, 40}, ZRDATE_ERR_YEAR}, {{2024, 2, 29}, -1},
      {{2000, 2, 29}, -1},               {{1900, 2, 29}, ZRDATE_ERR_DAY},
  };
  for (const Case& c : cases) {
    ZRDate d(2020, 5, 6);
    EXPECT_EQ(DateReason([&] { d.Set(c.in.y, c.in.m, c.in.d); }), c.reason) << c.in.y << "-" << c.in.m << "-" << c.in.d;
    if (c.reason >= 0) ExpectDate(d, {2020, 5, 6});
    else ExpectDate(d, c.in);
  }
}

TEST(DateTest, ErrorTextsOfEveryReason) {
  // The position in this table is the reason number, so the order matters. The last entry, 9,
  // doubles as the fallback for unknown numbers such as 42.
  const char* texts[] = {"not a correct year",   "not a correct quarter",     "not a correct month",
                         "not a correct week",   "not a correct day",         "not a correct DbValue",
                         "not a correct Date String", "values not in range", "operand not valid",
                         "unknown error"};
  for (int r = 0; r < 10; ++r) EXPECT_EQ(ZRDateErrorString(r), ZRString("DateError: ") + texts[r]);
  EXPECT_EQ(ZRDateErrorString(42), "DateError: unknown error");
  try {
    ZRRaiseDateError(42);
    // Reached only if nothing was raised; without it a missing exception would let the test pass.
    FAIL();
  } catch (const ZRSetDateException& e) {
    EXPECT_EQ(e.GetReason(), 9);
  }
}

TEST(DateTest, CopiesOfInvalidDatesAreEmpty) {
  ZRDate d;
  d.SetDbValue(545);
  ZRDate copy(d);
  ExpectDate(copy, {1001, 1, 1});
  // The target starts with a valid date, so the assignment has to wipe it and not merely leave an
  // empty object empty.
  ZRDate target(2020, 1, 1);
  target = ZRDate();
  EXPECT_FALSE(target.IsValid());
  EXPECT_EQ(target.GetWeekYear(), 0);
}

TEST(DateTest, AddMonthsAndYearsExamples) {
  // Each row uses one of the two moves: a non-zero months calls AddMonths, otherwise years goes to
  // AddYears.
  struct Case {
    Ymd from;
    int months;  // 0: years used
    int years;
    Ymd to;
  };
  // Month moves carry into the year in both directions: January 2024 less 25 months is December
  // 2021. For years, 29 February becomes 1 March when the target year has no such day, but stays
  // when it has, as in 2028 and 2000. The last row lands in 1001, the first year allowed.
  const Case cases[] = {
      {{2024, 1, 31}, 1, 0, {2024, 2, 28}},   {{2024, 1, 28}, 1, 0, {2024, 2, 29}},
      {{2023, 1, 31}, 1, 0, {2023, 2, 28}},   {{2023, 2, 28}, 12, 0, {2024, 2, 29}},
      {{2024, 3, 30}, -1, 0, {2024, 2, 28}},  {{2024, 12, 15}, 1, 0, {2025, 1, 15}},
      {{2024, 1, 15}, -1, 0, {2023, 12, 15}}, {{2024, 1, 15}, -25, 0, {2021, 12, 15}},
      {{2024, 5, 31}, 1, 0, {2024, 6, 30}},   {{2024, 2, 29}, 0, 1, {2025, 3, 1}},
      {{2024, 2, 29}, 0, 4, {2028, 2, 29}},   {{2024, 2, 29}, 0, -24, {2000, 2, 29}},
      {{2024, 6, 15}, 0, -1023, {1001, 6, 15}},
  };
  for (const Case& c : cases) {
    ZRDate d(c.from.y, c.from.m, c.from.d);
    EXPECT_EQ(c.months ? d.AddMonths(c.months) : d.AddYears(c.years), 1);
    ExpectDate(d, c.to);
  }
}

TEST(DateTest, MovesOutsideTheCalendarAreRefusedAndChangeNothing) {
  struct Case {
    Ymd from;
    char op;  // Y years, M months, W weeks, D days
    int n;
  };
  // The small steps go just past an end of the calendar, for example 27 December 2999 plus one
  // week. INT_MAX and INT_MIN make sure the limit check itself copes with numbers where a plain
  // addition, a negation or a multiplication by 7 would overflow.
  const Case cases[] = {
      {{2000, 6, 1}, 'Y', 1000},    {{2000, 6, 1}, 'Y', -1000},   {{2000, 6, 1}, 'Y', INT_MAX},
      {{2000, 6, 1}, 'Y', INT_MIN}, {{2999, 12, 15}, 'M', 1},     {{1001, 1, 15}, 'M', -1},
      {{2000, 6, 1}, 'M', INT_MAX}, {{2000, 6, 1}, 'M', INT_MIN}, {{2999, 12, 31}, 'D', 1},
      {{1001, 1, 1}, 'D', -1},      {{2000, 6, 1}, 'D', INT_MAX}, {{2000, 6, 1}, 'D', INT_MIN},
      {{2999, 12, 27}, 'W', 1},     {{2000, 6, 1}, 'W', INT_MAX}, {{2000, 6, 1}, 'W', INT_MIN},
  };
  for (const Case& c : cases) {
    ZRDate d(c.from.y, c.from.m, c.from.d);
    int done = 0;
    switch (c.op) {
      case 'Y': done = d.AddYears(c.n); break;
      case 'M': done = d.AddMonths(c.n); break;
      case 'W': done = d.AddWeeks(c.n); break;
      default: done = d.AddDays(c.n); break;
    }
    EXPECT_EQ(done, 0) << c.op << c.n;
    ExpectDate(d, c.from);
  }
  // An empty date has no position to move from, so a move answers 0 and must not turn it into a
  // valid date.
  ZRDate empty;
  EXPECT_EQ(empty.AddDays(1), 0);
  EXPECT_EQ(empty.AddMonths(1), 0);
  EXPECT_EQ(empty.AddYears(1), 0);
  EXPECT_FALSE(empty.IsValid());
}

TEST(DateTest, PlusAndMinusDays) {
  ZRDate d(2024, 2, 28);
  ExpectDate(d + 1, {2024, 2, 29});
  ExpectDate(d + 2, {2024, 3, 1});
  ExpectDate(ZRDate(2024, 1, 1) - 1, {2023, 12, 31});
  ExpectDate(ZRDate(2000, 1, 1) + 366, {2001, 1, 1});
  // Unlike AddDays, which answers 0, the operators return a date and have no room for a failure
  // code, so they raise.
  EXPECT_EQ(DateReason([] { (void)(ZRDate(2999, 12, 31) + 1); }), ZRDATE_ERR_RANGE);
  // -INT_MIN does not fit into an int, so subtraction cannot simply add the negated number; the
  // result must still be the range error.
  EXPECT_EQ(DateReason([] { (void)(ZRDate(2000, 1, 1) - INT_MIN); }), ZRDATE_ERR_RANGE);
  EXPECT_EQ(DateReason([] { (void)(ZRDate() + 1); }), ZRDATE_ERR_RANGE);
  // The reason depends on the operator: an empty date plus days is a range error, while the
  // distance between two dates with one empty is an operand error.
  EXPECT_EQ(DateReason([] { (void)(ZRDate() - ZRDate(2000, 1, 1)); }), ZRDATE_ERR_OPERAND);
}

// Every day of the calendar against the standard library's calendar: weekday,
// day count steps, ISO week and week year, AddDays and the packed form.
TEST(DateTest, WholeCalendarAgreesWithTheStandardCalendar) {
  using namespace std::chrono;
  ZRDate d(1001, 1, 1);
  sys_days ref = Sys(1001, 1, 1);
  // Starts one below the first count so that the first pass meets the same "previous plus one"
  // check. The loop thus proves steps of one; absolute counts are pinned in the packed form test.
  int previousCount = d.GetDayCount() - 1;
  int checked = 0;
  for (;;) {
    const year_month_day ymd(ref);
    // ASSERT stops at the first day that differs; with EXPECT a single slip could repeat for
    // hundreds of thousands of days.
    ASSERT_EQ(d.GetYear(), static_cast<int>(ymd.year()));
    ASSERT_EQ(d.GetMonth(), static_cast<int>(static_cast<unsigned>(ymd.month())));
    ASSERT_EQ(d.GetDay(), static_cast<int>(static_cast<unsigned>(ymd.day())));
    ASSERT_EQ(d.GetDayOfWeek(), static_cast<int>(weekday(ref).iso_encoding()));
    ASSERT_EQ(d.GetDayCount(), previousCount + 1);
    int week = 0, weekYear = 0;
    IsoWeek(ref, week, weekYear);
    ASSERT_EQ(d.GetWeek(), week) << d.Format();
    ASSERT_EQ(d.GetWeekYear(), weekYear) << d.Format();
    ASSERT_EQ(d.GetDayOfYear(), (ref - sys_days(ymd.year() / January / 1)).count() + 1);
    ZRDate packed;
    packed.SetDbValue(d.GetDbValue());
    ASSERT_EQ(packed, d);
    previousCount = d.GetDayCount();
    ++checked;
    // The refused step past 31 December 2999 ends the loop. It comes before ref moves on, so both
    // calendars always describe the same day at the top of the loop.
    if (!d.AddDays(1)) break;
    ref += days(1);
  }
  // Guards against a loop that ended early because AddDays refused a valid step. The full range is
  // 730120 days, both ends included.
  EXPECT_EQ(checked, (Sys(2999, 12, 31) - Sys(1001, 1, 1)).count() + 1);
  ExpectDate(d, {2999, 12, 31});
}

TEST(DateTest, IsoWeekExamples) {
  struct Case {
    Ymd date;
    int week, weekYear, weekday;
  };
  // Days around New Year, where week year and calendar year part. 31 December 2024 is a Tuesday
  // whose Thursday is 2 January 2025, hence week 1 of 2025; 1 January 2010 is a Friday and still
  // in week 53 of 2009.
  const Case cases[] = {
      {{2018, 1, 1}, 1, 2018, 1},   {{2021, 1, 3}, 53, 2020, 7}, {{2024, 12, 31}, 1, 2025, 2},
      {{2026, 12, 31}, 53, 2026, 4}, {{2010, 1, 1}, 53, 2009, 5}, {{2027, 1, 1}, 53, 2026, 5},
  };
  for (const Case& c : cases) {
    ZRDate d(c.date.y, c.date.m, c.date.d);
    EXPECT_EQ(d.GetWeek(), c.week) << d.Format();
    EXPECT_EQ(d.GetWeekYear(), c.weekYear) << d.Format();
    EXPECT_EQ(d.GetDayOfWeek(), c.weekday) << d.Format();
  }
}

TEST(DateTest, LargeMovesAgreeWithTheStandardCalendar) {
  // Starting from 29 February 2000, the largest steps reach the years 2821 and 1069, so they cross
  // many century rules but stay inside the calendar.
  const int steps[] = {1, -1, 365, -365, 1000, -1000, 100000, -100000, 300000, -340000};
  for (int n : steps) {
    ZRDate d(2000, 2, 29);
    const auto want = Sys(2000, 2, 29) + std::chrono::days(n);
    ASSERT_EQ(d.AddDays(n), 1) << n;
    const std::chrono::year_month_day ymd(want);
    ExpectDate(d, {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))});
    // The distance runs from the receiver to the argument, so a later argument gives a positive
    // number and the original step comes back with its sign.
    EXPECT_EQ(ZRDate(2000, 2, 29).DaysBetween(d), n);
  }
}

TEST(DateTest, BetweenOperations) {
  struct Case {
    Ymd from, to;
    int years, weeks, days;
  };
  // Years and weeks count only completed ones and round towards zero: -13 days are -1 week, not
  // -2. From 29 February 2000 to 28 February 2001 there are 365 days but 0 years, because the
  // anniversary has not been reached.
  const Case cases[] = {
      {{2000, 6, 15}, {2001, 6, 14}, 0, 52, 364},   {{2000, 6, 15}, {2001, 6, 15}, 1, 52, 365},
      {{2001, 6, 15}, {2000, 6, 16}, 0, -52, -364}, {{2001, 6, 15}, {2000, 6, 15}, -1, -52, -365},
      {{2000, 2, 29}, {2001, 2, 28}, 0, 52, 365},   {{2024, 3, 14}, {2024, 3, 1}, 0, -1, -13},
      {{2024, 3, 1}, {2024, 3, 1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ZRDate a(c.from.y, c.from.m, c.from.d), b(c.to.y, c.to.m, c.to.d);
    EXPECT_EQ(a.YearsBetween(b), c.years) << a.Format() << " " << b.Format();
    EXPECT_EQ(a.WeeksBetween(b), c.weeks) << a.Format() << " " << b.Format();
    EXPECT_EQ(a.DaysBetween(b), c.days) << a.Format() << " " << b.Format();
  }
  const ZRDate valid(2000, 1, 1), empty;
  EXPECT_EQ(DateReason([&] { (void)valid.YearsBetween(empty); }), ZRDATE_ERR_OPERAND);
  EXPECT_EQ(DateReason([&] { (void)empty.WeeksBetween(valid); }), ZRDATE_ERR_OPERAND);
  // Two empty dates are equal, yet their distance is an error and not 0.
  EXPECT_EQ(DateReason([&] { (void)empty.DaysBetween(empty); }), ZRDATE_ERR_OPERAND);
}

TEST(DateTest, ReadingTexts) {
  // Needed because texts without a year take the current one and two-digit years are placed
  // relative to it.
  FixedClock clock(2026, 7, 9);
  struct Case {
    const char* text;
    const char* picture;
    Ymd want;  // {0,0,0}: refused with reason 6
  };
  // With 2026 as now, "06" is exactly 20 years back and accepted, while "05" is 21 years back as
  // 2005 and 79 ahead as 2105, so it is refused. An empty picture also takes slashes and single
  // digits.
  const Case cases[] = {
      {"13/12/2026", "", {2026, 12, 13}},
      {"13.12.2026", "TT.MM.JJJJ", {2026, 12, 13}},
      {"13.12.", "", {2026, 12, 13}},       // no year: the current one
      {"1.2.46", "", {2046, 2, 1}},         // two-digit years within 20 years of now
      {"1.2.06", "", {2006, 2, 1}},
      {"1.2.50", "", {0, 0, 0}},            // more than 20 years away
      {"1.2.05", "", {0, 0, 0}},
      {"01.02.46", "TT.MM.JJ", {2046, 2, 1}},
      {"01.02.50", "TT.MM.JJ", {0, 0, 0}},
      {"31.11.2026", "", {0, 0, 0}},
      {"29.02.2023", "", {0, 0, 0}},
      {"29.02.2024", "", {2024, 2, 29}},
      {"32.01.2026", "", {0, 0, 0}},
      {"15.13.2026", "", {0, 0, 0}},
      {"15.01.3000", "", {0, 0, 0}},
      {"15.01.0999", "", {0, 0, 0}},
      {"abc", "", {0, 0, 0}},
      {"2026-12-13", "JJJJ-MM-TT", {2026, 12, 13}},
      {"5. Oktober 2024", "T. MMMM JJJJ", {2024, 10, 5}},
      {"05 Okt 2024", "TT MMM JJJJ", {2024, 10, 5}},
      {"5. Juli 2024", "T. MMMM JJJJ", {2024, 7, 5}},     // "Juli" before "Juni" in the text
      {"5. Smarch 2024", "T. MMMM JJJJ", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ZRDate d(2020, 5, 6);
    const int reason = DateReason([&] { d.SetText(c.text, c.picture); });
    // Year 0 is outside the calendar, so it can mark a refused text without clashing with a real
    // result.
    if (c.want.y == 0) {
      EXPECT_EQ(reason, ZRDATE_ERR_TEXT) << c.text;
      ExpectDate(d, {2020, 5, 6});
    } else {
      EXPECT_EQ(reason, -1) << c.text;
      ExpectDate(d, c.want);
    }
  }
  ZRDate d(2020, 5, 6);
  // An empty text is valid input that clears the date; only text that cannot be read raises.
  d.SetText("");
  EXPECT_FALSE(d.IsValid());
  ExpectDate(ZRDate("24.12.2026"), {2026, 12, 24});
  EXPECT_EQ(ZRDateErrorString(ZRDATE_ERR_TEXT), "DateError: not a correct Date String");
  try {
    d.SetText("31.11.2026");
    FAIL() << "31 November was accepted";
  } catch (const ZRSetDateException& e) {
    EXPECT_EQ(e.ErrorString(), "DateError: not a correct Date String");
  }
}

TEST(DateTest, CenturyWindow) {
  // Answers the full year within 20 years of the second argument, or 0 when no century fits. The
  // last two rows cross a century: 90 seen from 2005 is 1990, and 10 seen from 2095 is 2110.
  EXPECT_EQ(ZRPlaceTwoDigitYear(46, 2026), 2046);
  EXPECT_EQ(ZRPlaceTwoDigitYear(6, 2026), 2006);
  EXPECT_EQ(ZRPlaceTwoDigitYear(50, 2026), 0);
  EXPECT_EQ(ZRPlaceTwoDigitYear(5, 2026), 0);
  EXPECT_EQ(ZRPlaceTwoDigitYear(90, 2005), 1990);
  EXPECT_EQ(ZRPlaceTwoDigitYear(10, 2095), 2110);
}

TEST(DateTest, ParseAnswersThePositionBehindTheLastValue) {
  FixedClock clock(2026, 7, 9);
  ZRDateFormatInterpreter in("TT.MM.JJJJ");
  int y, m, d;
  // The answer is an index into the whole text: the date fills positions 0 to 9, so 10 points at
  // the blank before "rest". With a start of 2 the answer is 12, not 10, since it is not counted
  // from the start position.
  EXPECT_EQ(ParseDateText("05.03.2024 rest", in, y, m, d), 10);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240305);
  EXPECT_EQ(ParseDateText("xx05.03.2024", in, y, m, d, 2), 12);
  EXPECT_EQ(ParseDateText("05.03.2024", in, y, m, d, 99), -1);  // start behind the text: no day
}

TEST(DateTest, WritingTexts) {
  // Lives until the end of the test and so spans the separator change below; other tests expect
  // the dot in the default picture.
  ZRLocaleScope keep;
  const ZRDate d(2024, 3, 5);
  struct Case {
    const char* picture;
    const char* want;
  };
  // An unusable picture gives an empty text as a whole, never a partly filled one: "TT.MM.JJJJ
  // HH:mm" loses its date part too. \xE4 is one byte for a umlaut; the escape ends at the r only
  // because r is not a hex digit, which matters when adding names.
  const Case cases[] = {
      {"", "05.03.2024"},
      {"TT.MM.JJJJ", "05.03.2024"},
      {"T.M.JJ", "5.3.24"},
      {"JJJJ-MM-TT", "2024-03-05"},
      {"TTTT, T. MMMM JJJJ", "Dienstag, 5. M\xE4rz 2024"},
      {"TTT MMM", "Di M\xE4r"},
      {"JJJ", ""},                       // a run without meaning
      {"TT.MM.JJJJ HH:mm", ""},          // time elements stay open for a date
      {"MMMMM", ""},
      {"#0,E F", "#0,E F"},              // number letters are literals here
  };
  for (const Case& c : cases) EXPECT_EQ(d.Format(c.picture), ZRString(c.want)) << c.picture;
  EXPECT_EQ(ZRDate(2009, 11, 30).Format("JJ"), "09");
  // Changed last, because the first row above expects the dot from the same default picture.
  theLocale.SetDateSeparator('/');
  EXPECT_EQ(d.Format(), "05/03/2024");
}

TEST(DateTest, FormatByIdReadsThePictureFromTheResources) {
  korvel::host::SetResourceString(61001, "JJJJ/MM");
  const ZRDate d(2024, 3, 5);
  EXPECT_EQ(d.FormatById(61001), "2024/03");
  EXPECT_EQ(d.FormatById(61002), "05.03.2024");  // missing: the default picture
  // The year run sits behind 300 literal letters, so the cut at 254 removes it and the output is
  // only the letters.
  korvel::host::SetResourceString(61003, std::string(300, 'x') + "JJJJ");
  EXPECT_EQ(d.FormatById(61003), ZRString(254, 'x'));  // only 254 characters are kept
  // The strings are shared by the process. The checks above are EXPECT, so a failed one does not
  // skip this cleanup.
  korvel::host::ClearResourceStrings();
}

TEST(DateTest, SpecialDates) {
  struct Case {
    Ymd today;
    int code;
    Ymd want;
  };
  const Case cases[] = {
      {{2024, 2, 10}, ZRDate::SPECIAL_MONTH_LAST, {2024, 2, 29}},
      {{2025, 12, 3}, ZRDate::SPECIAL_MONTH_LAST, {2025, 12, 31}},
      {{2026, 1, 1}, ZRDate::SPECIAL_YESTERDAY, {2025, 12, 31}},
      {{2024, 2, 28}, ZRDate::SPECIAL_TOMORROW, {2024, 2, 29}},
      {{2024, 1, 3}, ZRDate::SPECIAL_WEEK_FIRST, {2024, 1, 1}},   // a Wednesday
      {{2024, 1, 3}, ZRDate::SPECIAL_WEEK_LAST, {2024, 1, 7}},
      {{2024, 1, 7}, ZRDate::SPECIAL_WEEK_FIRST, {2024, 1, 1}},   // a Sunday
      {{2024, 5, 17}, ZRDate::SPECIAL_MONTH_FIRST, {2024, 5, 1}},
      {{2024, 5, 17}, ZRDate::SPECIAL_YEAR_FIRST, {2024, 1, 1}},
      {{2024, 5, 17}, ZRDate::SPECIAL_YEAR_LAST, {2024, 12, 31}},
      {{2024, 5, 17}, ZRDate::SPECIAL_TODAY, {2024, 5, 17}},
      {{2024, 5, 17}, ZRDate::SPECIAL_MIN, {1001, 1, 1}},
  };
  // The clock is created inside the loop, so each row's day is undone before the next is set. Each
  // code is tried through SetSpecial and through the constructor, which must agree.
  for (const Case& c : cases) {
    FixedClock clock(c.today.y, c.today.m, c.today.d);
    ZRDate d;
    d.SetSpecial(c.code);
    ExpectDate(d, c.want);
    ExpectDate(ZRDate(c.code), c.want);
  }
  ZRDate d(2020, 5, 6);
  // An unknown code is ignored without an exception and leaves the date as it was.
  d.SetSpecial(99);
  ExpectDate(d, {2020, 5, 6});
  d.SetSpecial(ZRDate::SPECIAL_EMPTY);
  EXPECT_FALSE(d.IsValid());
}

TEST(DateTest, ClockOutsideTheCalendarRaisesAndKeepsTheDate) {
  FixedClock clock(3001, 1, 1);
  ZRDate d(2020, 5, 6);
  // The year 3001 comes from the clock and not from a caller's argument, and is reported as a
  // range error, not as a wrong year.
  EXPECT_EQ(DateReason([&] { d.SetSpecial(ZRDate::SPECIAL_TODAY); }), ZRDATE_ERR_RANGE);
  ExpectDate(d, {2020, 5, 6});
}

TEST(DateTest, SpecialDateThatWouldLeaveTheCalendarIsToday) {
  struct Case {
    Ymd today;
    int code;
  };
  const Case cases[] = {
      {{2999, 12, 31}, ZRDate::SPECIAL_TOMORROW},
      {{2999, 12, 31}, ZRDate::SPECIAL_WEEK_LAST},  // a Tuesday: its Sunday lies beyond the calendar
      {{1001, 1, 1}, ZRDate::SPECIAL_YESTERDAY},
      {{1001, 1, 1}, ZRDate::SPECIAL_WEEK_FIRST},   // not a Monday: its Monday lies before the calendar
  };
  for (const Case& c : cases) {
    FixedClock clock(c.today.y, c.today.m, c.today.d);
    // Starts with another date, so a call that silently did nothing would not pass as "today".
    ZRDate d(2020, 5, 6);
    EXPECT_NO_THROW(d.SetSpecial(c.code)) << c.code;
    ExpectDate(d, c.today);
  }
  // Protects the last row: if this day were a Monday, the first day of its week would be today
  // anyway and the row would prove nothing about the fallback.
  EXPECT_NE(ZRDate(1001, 1, 1).GetDayOfWeek(), 1);
}

TEST(DateTest, ExceptionsKeepOnlyKnownReasons) {
  struct Case {
    int given;
    int date, time, dateTime;
  };
  // Each class replaces a number outside its own range by its last one: 9 for dates, 8 for times,
  // 13 for both combined. So 9 stays 9 for a date but becomes 8 for a time, and 13 survives only
  // in the combined class.
  const Case cases[] = {{42, 9, 8, 13}, {-1, 9, 8, 13}, {9, 9, 8, 9}, {8, 8, 8, 8}, {13, 9, 8, 13}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZRSetDateException(c.given).GetReason(), c.date) << c.given;
    EXPECT_EQ(ZRSetTimeException(c.given).GetReason(), c.time) << c.given;
    EXPECT_EQ(ZRSetDateTimeException(c.given).GetReason(), c.dateTime) << c.given;
    // SetReason must apply the same replacement as the constructor, otherwise an unknown number
    // could get in after construction.
    ZRSetDateException e;
    e.SetReason(c.given);
    EXPECT_EQ(e.GetReason(), c.date) << c.given;
  }
  EXPECT_EQ(ZRSetDateException(42).ErrorString(), "DateError: unknown error");
  EXPECT_EQ(ZRSetTimeException(42).ErrorString(), "TimeError: unknown error");
  EXPECT_EQ(ZRSetDateTimeException(42).ErrorString(), "DateTimeError: unknown error");
}

TEST(DateTest, RealClockGivesAValidToday) {
  // Runs without a fixed clock on purpose to cover the real reading, so only a lower bound for the
  // year can be checked and the machine's clock must be set to 2024 or later.
  ZRDate today(ZRDate::SPECIAL_TODAY);
  EXPECT_TRUE(today.IsValid());
  EXPECT_GE(today.GetYear(), 2024);
}

TEST(DateTest, DefaultPictures) {
  EXPECT_EQ(ZRDefaultDatePicture(), "TT.MM.JJJJ");
  EXPECT_EQ(ZRDefaultTimePicture(), "HH:mm:ss,ss");
  // The timestamp picture is the date and time pictures joined by one blank, so a change to either
  // of those must show here as well.
  EXPECT_EQ(ZRDefaultTimestampPicture(), "TT.MM.JJJJ HH:mm:ss,ss");
}

}  // namespace support_date_test
