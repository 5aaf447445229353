/*
 * Checks times of day and timestamps against fixed expected values: range checks, database
 * numbers, formatting, adding, differences, ordering and reading the clock. Values are mostly
 * built from plain counts of hundredths or from calendar parts, run through one operation and
 * compared as numbers or text, while failures are caught and reduced to a reason code. Many tests
 * store a known value first, because a refused operation has to leave it untouched. The clock hook
 * is shared by the whole process, so tests that replace it put the earlier one back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/Host.h"
#include "platform/Locale.h"
#include "support/ZRDateFormatInterpreter.h"
#include "support/ZRTime.h"

namespace support_time_test {

namespace {

// All three are counts of hundredths of a second: 360,000 for an hour, 6,000 for a minute and 100
// for a second.
constexpr int32_t kH = ZRTime::kHour, kM = ZRTime::kMinute, kS = ZRTime::kSecond;

// Plain arithmetic without a range check, so tables can also hold impossible times. Hms(13, 5, 9,
// 7) is 4,680,000 + 30,000 + 900 + 7 = 4,710,907.
int32_t Hms(int h, int m, int s = 0, int hh = 0) { return h * kH + m * kM + s * kS + hh; }

// Goes through SetDbValue, so the number has to lie in 0 to 8,640,001; another one raises here,
// before the calling test reaches its own check.
ZRTime TimeOf(int32_t value) {
  ZRTime t;
  t.SetDbValue(value);
  return t;
}

ZRTimestamp Stamp(int y, int mo, int d, int h, int mi, int s = 0, int hh = 0) {
  ZRTimestamp ts(ZRDate(y, mo, d), ZRTime(h, mi, s, hh));
  EXPECT_TRUE(ts.IsValid());
  return ts;
}

// The caller names the exception class and the callable's type is deduced. The answer -1 means
// that nothing was raised. An exception of another class is not caught, so a fault of the wrong
// class fails the test instead of passing as a reason.
template <class E, class F>
int Reason(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.GetReason();
  }
  return -1;
}

template <class F>
int TimeReason(F&& f) { return Reason<ZRSetTimeException>(f); }
// Kept apart from TimeReason because a timestamp has to raise the date-time class even when the
// fault lies in its time half.
template <class F>
int DateTimeReason(F&& f) { return Reason<ZRSetDateTimeException>(f); }

// Holds the clock at one reading for the object's lifetime. The destructor puts back the hook that
// the constructor replaced, so nested clocks have to end in reverse order, which block scope
// ensures.
class FixedClock {
 public:
  // The lambda keeps its own copy of the reading, so later changes to the caller's object do not
  // move the clock.
  explicit FixedClock(ZRClockReading r) { m_previous = ZRSetClockHook([r] { return r; }); }
  ~FixedClock() { ZRSetClockHook(m_previous); }

 private:
  ZRClockHook m_previous;
};

}  // namespace

// ---- ZRTime ---------------------------------------------------------------------

TEST(TimeTest, EmptyTime) {
  ZRTime t;
  EXPECT_FALSE(t.IsValid());
  // One above 8,640,000, the number of 24:00:00,00, which is itself a storable time.
  EXPECT_EQ(t.GetDbValue(), 8640001);
  EXPECT_EQ(t.Format(), "");
  EXPECT_EQ(t.Format("HH:mm"), "");
  EXPECT_EQ(t.GetHours(), 24);
  EXPECT_EQ(t.GetMinutes(), 60);
  // The empty number is the highest one, so an empty time sorts after the last hundredth of the
  // day.
  EXPECT_TRUE(t > ZRTime(23, 59, 59, 99));
  EXPECT_TRUE(t == ZRTime(ZRTime::SPECIAL_EMPTY));
  EXPECT_EQ(ZRTime(ZRTime::SPECIAL_MIDNIGHT).GetDbValue(), 0);
}

TEST(TimeTest, SetChecksEachPart) {
  struct Case {
    int h, m, s, hh;
    int reason;     // -1: stored
    int32_t value;  // the stored value when accepted
  };
  // The parts are checked in the order hour, minute, second, hundredth: the last row breaks all
  // four and gets the hour's reason. 24:30 passes the part checks, but its 8,820,000 lies above
  // 24:00.
  const Case cases[] = {
      {24, 0, 0, 0, -1, 8640000},         {0, 0, 0, 0, -1, 0},
      {13, 5, 9, 7, -1, Hms(13, 5, 9, 7)}, {23, 59, 59, 99, -1, 8639999},
      {24, 30, 0, 0, -1, Hms(24, 30)},    // accepted, but reads as empty
      {25, 0, 0, 0, ZRTIME_ERR_HOUR, 0},  {10, 60, 0, 0, ZRTIME_ERR_MINUTE, 0},
      {10, 0, 60, 0, ZRTIME_ERR_SECOND, 0}, {10, 0, 0, 100, ZRTIME_ERR_HUNDREDTH, 0},
      {-1, 0, 0, 0, ZRTIME_ERR_HOUR, 0},  {0, -1, 0, 0, ZRTIME_ERR_MINUTE, 0},
      {0, 0, -1, 0, ZRTIME_ERR_SECOND, 0}, {0, 0, 0, -1, ZRTIME_ERR_HUNDREDTH, 0},
      {99, 99, 99, 999, ZRTIME_ERR_HOUR, 0},
  };
  for (const Case& c : cases) {
    // A known time, 2,970,000, is stored first so that a refused Set can be seen to change
    // nothing.
    ZRTime t = TimeOf(Hms(8, 15));
    EXPECT_EQ(TimeReason([&] { t.Set(c.h, c.m, c.s, c.hh); }), c.reason) << c.h << ":" << c.m;
    // Accepted rows split here: up to 24:00 the number is stored as computed, while 24:30 has to
    // come back as the empty number 8,640,001.
    if (c.reason < 0 && c.value <= ZRTime::kDay) {
      EXPECT_EQ(t.GetDbValue(), c.value);
    } else if (c.reason < 0) {
      EXPECT_FALSE(t.IsValid());
      EXPECT_EQ(t.GetDbValue(), 8640001);
      EXPECT_EQ(t.Format(), "");
    } else {
      EXPECT_EQ(t.GetDbValue(), Hms(8, 15));
    }
  }
}

TEST(TimeTest, DatabaseForm) {
  // The first value is the nearest one above the range and the second the nearest one below it;
  // the empty number 8,640,001 is the highest accepted.
  const int32_t bad[] = {8640002, -1, INT_MIN, INT_MAX};
  for (int32_t v : bad) {
    ZRTime t = TimeOf(Hms(8, 15));
    EXPECT_EQ(TimeReason([&] { t.SetDbValue(v); }), ZRTIME_ERR_DBVALUE) << v;
    EXPECT_EQ(t.GetDbValue(), Hms(8, 15));
  }
  EXPECT_EQ(ZRTimeErrorString(ZRTIME_ERR_DBVALUE), "TimeError: not a correct DbValue");
  try {
    ZRTime t;
    t.SetDbValue(8640002);
    FAIL() << "8,640,002 was accepted";
  } catch (const ZRSetTimeException& e) {
    EXPECT_EQ(e.ErrorString(), "TimeError: not a correct DbValue");
  }
  EXPECT_EQ(TimeOf(8640001).GetDbValue(), 8640001);
  EXPECT_FALSE(TimeOf(8640001).IsValid());
  EXPECT_EQ(TimeOf(8640000).GetDbValue(), 8640000);
}

TEST(TimeTest, ErrorTextsAndReasonTranslation) {
  const char* timeTexts[] = {"not a correct hour",   "not a correct minute",       "not a correct second",
                             "not a correct hundreth", "not a correct DbValue",    "not a correct Time String",
                             "values not in range",  "operand not valid",          "unknown error"};
  // A time reason r becomes date-time reason r + 5, because the date-time list starts with five
  // reasons of its own, 0 to 4. Time reason 4, the bad DbValue, thus becomes 9.
  for (int r = 0; r <= 8; ++r) {
    EXPECT_EQ(ZRTimeErrorString(r), ZRString("TimeError: ") + timeTexts[r]);
    EXPECT_EQ(ZRDateTimeErrorString(r + 5), ZRString("DateTimeError: ") + timeTexts[r]);
    EXPECT_EQ(ZRDateTimeReasonFromTime(r), r + 5);
  }
  EXPECT_EQ(ZRDateTimeErrorString(0), "DateTimeError: not a correct year");
  EXPECT_EQ(ZRDateTimeErrorString(4), "DateTimeError: not a correct day");
  EXPECT_EQ(ZRDateTimeErrorString(9), "DateTimeError: not a correct DbValue");
  EXPECT_EQ(ZRDateTimeErrorString(77), "DateTimeError: unknown error");
  // Date reasons 0 to 4 keep their number and 5 to 8 move up by 4, so a date's bad DbValue, 5,
  // meets the time's at 9. Codes outside the list end at 13, the unknown error.
  const int fromDate[][2] = {{0, 0}, {4, 4}, {5, 9}, {6, 10}, {7, 11}, {8, 12}, {9, 13}, {-3, 13}};
  for (const auto& p : fromDate) EXPECT_EQ(ZRDateTimeReasonFromDate(p[0]), p[1]);
  // A code outside the list is replaced before the exception carries it: 40 arrives as 8 for a
  // time and as 13 for a timestamp.
  EXPECT_EQ(TimeReason([] { ZRRaiseTimeError(40); }), 8);
  EXPECT_EQ(DateTimeReason([] { ZRRaiseDateTimeError(40); }), 13);
}

TEST(TimeTest, Formatting) {
  ZRLocaleScope keep;
  struct Case {
    int32_t value;
    const char* picture;
    const char* want;
  };
  // A second "ss" run prints hundredths, as "dd" does. With "tt" 13 becomes 1, but midnight stays
  // 00 and does not become 12. One run without a meaning empties the whole text, not just its own
  // place.
  const Case cases[] = {
      {Hms(13, 5, 9, 7), "HH:mm:ss,ss", "13:05:09,07"},
      {Hms(13, 5, 9, 7), "", "13:05:09:07"},
      {Hms(13, 5, 9, 7), "HH:mm", "13:05"},
      {Hms(13, 5, 9, 7), "H:m:s", "13:5:9"},
      {Hms(13, 5, 9, 7), "HH:mm:ss,dd", "13:05:09,07"},
      {Hms(13, 5, 9, 7), "ss dd", "09 07"},
      {Hms(13, 5, 9, 7), "h:mm tt", "1:05 PM"},
      {Hms(0, 30), "hh:mm tt", "00:30 AM"},
      {Hms(0, 30), "hh:mm t", "00:30 A"},
      {Hms(12, 0), "hh tt", "12 PM"},
      {Hms(24, 0), "HH:mm:ss,ss", "24:00:00,00"},
      {Hms(13, 5), "HH:mmm", ""},      // a minutes run of 3 has no meaning
      {Hms(13, 5), "TT.MM.JJJJ", ""},  // a time fills no date element
      {Hms(13, 5), "HH.mm", "13.05"},  // "." prints the date separator
  };
  for (const Case& c : cases) EXPECT_EQ(TimeOf(c.value).Format(c.picture), ZRString(c.want)) << c.picture;
  // The separator is looked up when the text is made, so the same picture that gave "13.05" above
  // now gives "13-05".
  theLocale.SetDateSeparator('-');
  EXPECT_EQ(TimeOf(Hms(13, 5)).Format("HH.mm"), "13-05");
  korvel::host::SetResourceString(61011, "HH:mm");
  EXPECT_EQ(TimeOf(Hms(13, 5)).FormatById(61011), "13:05");
  korvel::host::ClearResourceStrings();
}

TEST(TimeTest, AddWrapsPastMidnightAndRefusesMovesBeforeIt) {
  struct Case {
    int32_t from;
    char unit;  // h m s d
    int n;
    int32_t to;  // -1: refused
  };
  // Whole days in the amount drop out and the rest is added. INT_MIN seconds are 24,855 days and
  // 3:14:08, so 10:00 goes back to 6:45:52, while 1:00 would fall before midnight and is refused.
  // A result of 24:00 is stored as 0, even when 0 hours are added.
  const Case cases[] = {
      {Hms(23, 0), 'h', 1, 0},
      {Hms(23, 30), 'h', 1, Hms(0, 30)},
      {Hms(0, 30), 'h', -1, -1},
      {Hms(10, 0), 'h', -1, Hms(9, 0)},
      {Hms(10, 0), 'h', 25, Hms(11, 0)},
      {Hms(10, 0), 'd', 8640000, Hms(10, 0)},
      {Hms(10, 0), 'm', 1440 + 5, Hms(10, 5)},
      {Hms(0, 0, 1), 's', -1, 0},
      {Hms(0, 0, 0), 's', -1, -1},
      {Hms(23, 59, 59, 99), 'd', 1, 0},
      {Hms(24, 0), 'h', 0, 0},
      {Hms(10, 0), 'h', INT_MAX, Hms(17, 0)},        // INT_MAX hours is 7 hours past whole days
      {Hms(10, 0), 's', INT_MIN, Hms(6, 45, 52)},
      {Hms(1, 0), 's', INT_MIN, -1},
      {8640001, 'h', 1, -1},  // empty
  };
  for (const Case& c : cases) {
    ZRTime t = TimeOf(c.from);
    int done = 0;
    switch (c.unit) {
      case 'h': done = t.AddHours(c.n); break;
      case 'm': done = t.AddMinutes(c.n); break;
      case 's': done = t.AddSeconds(c.n); break;
      // The unit 'd' stands for hundredths in these tables, not for days.
      default: done = t.AddHundredths(c.n); break;
    }
    EXPECT_EQ(done, c.to >= 0 ? 1 : 0) << c.from << c.unit << c.n;
    // A refused move answers 0 and has to leave the number as it was; for the empty time that is
    // 8,640,001.
    EXPECT_EQ(t.GetDbValue(), c.to >= 0 ? c.to : TimeOf(c.from).GetDbValue()) << c.from << c.unit << c.n;
  }
}

TEST(TimeTest, BetweenOperations) {
  // The object is the start and the argument the end, so 10:59 to 9:00 is negative: -119 minutes,
  // which count as -1 hour and not -2.
  const ZRTime a = TimeOf(Hms(10, 59)), b = TimeOf(Hms(9, 0));
  EXPECT_EQ(a.HoursBetween(b), -1);
  EXPECT_EQ(a.MinutesBetween(b), -119);
  EXPECT_EQ(b.SecondsBetween(a), 7140);
  EXPECT_EQ(b.HundredthsBetween(a), 714000);
  // An empty time is refused on either side, as the object and as the argument.
  const ZRTime empty;
  EXPECT_EQ(TimeReason([&] { (void)empty.HoursBetween(a); }), ZRTIME_ERR_OPERAND);
  EXPECT_EQ(TimeReason([&] { (void)a.HundredthsBetween(empty); }), ZRTIME_ERR_OPERAND);
}

TEST(TimeTest, NowComesFromTheClock) {
  ZRClockReading r;
  r.year = 2024;
  r.month = 3;
  r.day = 5;
  r.hour = 13;
  r.minute = 5;
  r.second = 9;
  r.hundredths = 7;
  FixedClock clock(r);
  EXPECT_EQ(ZRTime(ZRTime::SPECIAL_NOW).GetDbValue(), Hms(13, 5, 9, 7));
  const ZRTimestamp now(ZRTimestamp::SPECIAL_NOW);
  EXPECT_EQ(now.Format(), "05.03.2024 13:05:09:07");
  ZRTime t = TimeOf(Hms(1, 0));
  t.SetSpecial(7);  // unknown code: unchanged
  EXPECT_EQ(t.GetDbValue(), Hms(1, 0));
}

// A timestamp of now takes its date and time from one reading of the clock;
// a reading with a bad date or time raises (the date's reason first) and
// leaves the stamp as it was.
TEST(TimestampTest, NowTakesOneReadingAndABadOneChangesNothing) {
  ZRClockReading good;
  good.year = 2024;
  good.month = 12;
  good.day = 31;
  good.hour = 23;
  good.minute = 59;
  good.second = 59;
  good.hundredths = 99;
  int readings = 0;
  // A fixed clock could not count its calls, so this hook does. It refers to locals of the test
  // and is therefore taken out again as soon as the stamp is filled.
  ZRClockHook previous = ZRSetClockHook([&] {
    ++readings;
    return good;
  });
  ZRTimestamp now;
  now.SetSpecial(ZRTimestamp::SPECIAL_NOW);
  ZRSetClockHook(previous);
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(now.Format(), "31.12.2024 23:59:59:99");

  struct Case {
    int month, day, hour, hundredths, reason;
  };
  // A clock reading is held to a tighter range than Set: hour 24 is refused here although ZRTime
  // accepts 24:00.
  const Case cases[] = {
      {13, 1, 10, 0, ZRDateTimeReasonFromDate(ZRDATE_ERR_RANGE)},
      {2, 30, 10, 0, ZRDateTimeReasonFromDate(ZRDATE_ERR_RANGE)},
      {3, 5, 24, 0, ZRDateTimeReasonFromTime(ZRTIME_ERR_RANGE)},
      {3, 5, 10, 100, ZRDateTimeReasonFromTime(ZRTIME_ERR_RANGE)},
      {13, 1, 24, 0, ZRDateTimeReasonFromDate(ZRDATE_ERR_RANGE)},
  };
  for (const Case& c : cases) {
    // Each row starts from the good reading and replaces four fields, so year, minute and second
    // cannot be the cause of the failure.
    ZRClockReading bad = good;
    bad.month = c.month;
    bad.day = c.day;
    bad.hour = c.hour;
    bad.hundredths = c.hundredths;
    FixedClock clock(bad);
    ZRTimestamp ts = Stamp(2024, 3, 5, 1, 0);
    EXPECT_EQ(DateTimeReason([&] { ts.SetSpecial(ZRTimestamp::SPECIAL_NOW); }), c.reason) << c.month << "/" << c.hour;
    EXPECT_EQ(ts.GetDbValue(), Stamp(2024, 3, 5, 1, 0).GetDbValue());
  }
}

// ---- ZRTimestamp ------------------------------------------------------------------

TEST(TimestampTest, EmptyAndDateOnlyTimestamps) {
  const ZRTimestamp empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetDbValue(), 8847360000000.0);
  // 1,024,000 is 2000 << 9, the date code one year past 2999 with month and day 0; times the
  // hundredths of a day it gives 8,847,360,000,000.
  EXPECT_EQ(ZRTimestamp::kEmptyDbValue, 1024000.0 * 8640000.0);
  // A date without a time keeps its day but is not a valid stamp: it formats as nothing, even with
  // a picture of date elements alone, and its number is the empty one.
  const ZRTimestamp dateOnly(ZRDate(2024, 3, 5));
  EXPECT_FALSE(dateOnly.IsValid());
  EXPECT_EQ(dateOnly.Format(), "");
  EXPECT_EQ(dateOnly.Format("TT.MM.JJJJ"), "");
  EXPECT_EQ(dateOnly.GetDbValue(), 8847360000000.0);
  ZRTimestamp assigned = Stamp(2024, 1, 1, 10, 0);
  // Assigning a date also drops the former time of 10:00 instead of keeping it.
  assigned = ZRDate(2024, 3, 5);
  EXPECT_FALSE(assigned.Time().IsValid());
  EXPECT_EQ(assigned.GetDay(), 5);
}

TEST(TimestampTest, DatabaseDoubleRoundTrips) {
  // 24:00 on a 31st is the hard case. 31 January has the code bits (1 << 5) | 31 = 63, and a full
  // day more gives 64, which is month 2 with day 0. That is no calendar day, yet the number has to
  // come back as a valid stamp.
  const ZRTimestamp stamps[] = {Stamp(1001, 1, 1, 0, 0), Stamp(2999, 12, 31, 23, 59, 59, 99),
                                Stamp(2024, 2, 29, 13, 5, 9, 7), Stamp(2024, 1, 31, 24, 0),
                                Stamp(2999, 12, 31, 24, 0), Stamp(2024, 12, 31, 24, 0)};
  for (const ZRTimestamp& ts : stamps) {
    const double x = ts.GetDbValue();
    EXPECT_EQ(x, static_cast<double>(ts.Date().GetDbValue()) * 8640000.0 + ts.Time().GetDbValue());
    ZRTimestamp back;
    back.SetDbValue(x);
    EXPECT_EQ(back.GetDbValue(), x) << ts.Format();
    EXPECT_TRUE(back.IsValid()) << ts.Format();
  }
  ZRTimestamp ts = Stamp(2024, 3, 5, 1, 0);
  // Zero is accepted and stands for the first moment of the calendar.
  ts.SetDbValue(0.0);
  EXPECT_EQ(ts.Format("TT.MM.JJJJ HH:mm:ss,ss"), "01.01.1001 00:00:00,00");
  ts.SetDbValue(8847360000000.0);
  EXPECT_FALSE(ts.IsValid());
  EXPECT_FALSE(ts.Date().IsValid());
  EXPECT_FALSE(ts.Time().IsValid());
}

TEST(TimestampTest, BadDatabaseValuesRaiseAndKeepTheValue) {
  // The date code holds years since 1000 above nine bits of month and day. This one is 524,288 +
  // 64 + 31 = 524,383: inside the number range, but no day of the calendar.
  const double feb31 = static_cast<double>(((2024 - 1000) << 9) | (2 << 5) | 31) * 8640000.0;
  // The half lies just above the empty number. NaN compares false with both ends of a range, so
  // tests for too small and too large alone would let it pass.
  const double bad[] = {-1.0, -8640000.0, 8847360000000.5, 1e300, feb31,
                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double x : bad) {
    ZRTimestamp ts = Stamp(2024, 3, 5, 1, 0);
    const double before = ts.GetDbValue();
    EXPECT_EQ(DateTimeReason([&] { ts.SetDbValue(x); }), ZRDATETIME_ERR_DBVALUE) << x;
    EXPECT_EQ(ts.GetDbValue(), before);
  }
  // The integer forms are not a timestamp's.
  ZRTimestamp ts = Stamp(2024, 3, 5, 1, 0);
  // 545 is (1 << 9) | (1 << 5) | 1, the code of 01.01.1001, so it is refused for its integer form
  // and not for its value.
  EXPECT_EQ(DateTimeReason([&] { ts.SetDbValue(int32_t{545}); }), ZRDATETIME_ERR_DBVALUE);
  try {
    ts.SetDbValue(-1.0);
    FAIL() << "-1 was accepted";
  } catch (const ZRSetDateTimeException& e) {
    EXPECT_EQ(e.ErrorString(), "DateTimeError: not a correct DbValue");
  }
  // Through a reference to either base the call still reaches the timestamp, so one half cannot be
  // set alone by its number.
  ZRDate& asDate = ts;
  ZRTime& asTime = ts;
  EXPECT_EQ(DateTimeReason([&] { asDate.SetDbValue(545); }), ZRDATETIME_ERR_DBVALUE);
  EXPECT_EQ(DateTimeReason([&] { asTime.SetDbValue(0); }), ZRDATETIME_ERR_DBVALUE);
  EXPECT_EQ(ts.Format("TT.MM.JJJJ HH:mm"), "05.03.2024 01:00");
}

TEST(TimestampTest, AddingCarriesDays) {
  struct Case {
    ZRTimestamp from;
    char unit;
    int n;
    const char* want;  // "" refused
  };
  // 24:00 counts as the start of the next day: one minute more is 00:01 on 1 February, and 24
  // hours less is 00:00 on the 31st. The 366 days taken from 1 March 2024 include 29 February and
  // so end on 1 March 2023.
  const Case cases[] = {
      {Stamp(2024, 1, 31, 23, 59, 59), 's', 1, "01.02.2024 00:00:00,00"},
      {Stamp(2024, 2, 28, 23, 30), 'h', 1, "29.02.2024 00:30:00,00"},
      {Stamp(2024, 2, 28, 10, 0), 'h', 48, "01.03.2024 10:00:00,00"},
      {Stamp(2024, 1, 31, 24, 0), 'm', 1, "01.02.2024 00:01:00,00"},
      {Stamp(2024, 12, 31, 23, 59, 59, 99), 'd', 1, "01.01.2025 00:00:00,00"},
      // Negative amounts borrow whole days.
      {Stamp(2024, 2, 1, 0, 0), 's', -1, "31.01.2024 23:59:59,00"},
      {Stamp(2024, 3, 1, 0, 30), 'h', -1, "29.02.2024 23:30:00,00"},
      {Stamp(2024, 3, 1, 12, 0), 'h', -25, "29.02.2024 11:00:00,00"},
      {Stamp(2024, 3, 1, 12, 0), 'm', -1440 * 366, "01.03.2023 12:00:00,00"},
      {Stamp(2024, 3, 1, 12, 0), 'd', -1, "01.03.2024 11:59:59,99"},
      {Stamp(2024, 1, 31, 24, 0), 'h', -24, "31.01.2024 00:00:00,00"},
      // Moves off the calendar are refused.
      {Stamp(1001, 1, 1, 0, 0), 's', -1, ""},
      {Stamp(2999, 12, 31, 23, 59, 59, 99), 'd', 1, ""},
      {Stamp(2024, 1, 1, 0, 0), 'h', INT_MAX, ""},
      {Stamp(2024, 1, 1, 0, 0), 's', INT_MIN, "13.12.1955 20:45:52,00"},
  };
  for (const Case& c : cases) {
    ZRTimestamp ts = c.from;
    int done = 0;
    switch (c.unit) {
      case 'h': done = ts.AddHours(c.n); break;
      case 'm': done = ts.AddMinutes(c.n); break;
      case 's': done = ts.AddSeconds(c.n); break;
      default: done = ts.AddHundredths(c.n); break;
    }
    // An empty wanted text marks a refused move: the answer is then 0 and the stamp has to keep
    // its start value.
    const bool refused = *c.want == '\0';
    EXPECT_EQ(done, refused ? 0 : 1) << c.from.Format() << " " << c.unit << c.n;
    EXPECT_EQ(ts.Format(kZRTimestampPicture), refused ? c.from.Format(kZRTimestampPicture) : ZRString(c.want))
        << c.from.Format() << " " << c.unit << c.n;
  }
  // With an empty time there is nothing to add to, so the move is refused and the date stays.
  ZRTimestamp dateOnly(ZRDate(2024, 1, 1));
  EXPECT_EQ(dateOnly.AddHours(1), 0);
  EXPECT_EQ(dateOnly.GetDay(), 1);
}

TEST(TimestampTest, DateArithmeticMovesOnlyTheDate) {
  ZRTimestamp ts = Stamp(2024, 1, 31, 13, 5);
  // The month step from 31 January has to end on 28 February for the further day to give the 29th;
  // 13:05 is not touched by either.
  EXPECT_EQ(ts.AddMonths(1), 1);
  EXPECT_EQ(ts.AddDays(1), 1);
  EXPECT_EQ(ts.Format("TT.MM.JJJJ HH:mm"), "29.02.2024 13:05");
}

TEST(TimestampTest, Formatting) {
  const ZRTimestamp ts = Stamp(2024, 3, 5, 13, 5, 9, 7);
  // Without a picture a colon stands before the hundredths; the default picture puts a comma
  // there.
  EXPECT_EQ(ts.Format(), "05.03.2024 13:05:09:07");
  EXPECT_EQ(ts.Format(ZRDefaultTimestampPicture()), "05.03.2024 13:05:09,07");
  EXPECT_EQ(ts.Format("HH:mm:ss,ss"), "13:05:09,07");
  EXPECT_EQ(ts.Format("TT.MM.JJJJ HH:mm"), "05.03.2024 13:05");
  EXPECT_EQ(ts.Format("TTTT hh tt"), "Dienstag 01 PM");
  // A run of three J has no meaning, and this drops the valid hour as well.
  EXPECT_EQ(ts.Format("JJJ HH"), "");
  korvel::host::SetResourceString(61021, "JJJJ-MM-TT HH:mm");
  EXPECT_EQ(ts.FormatById(61021), "2024-03-05 13:05");
  const ZRDate& asDate = ts;
  EXPECT_EQ(asDate.FormatById(61021), "2024-03-05 13:05");  // virtual: the whole timestamp
  korvel::host::ClearResourceStrings();
}

TEST(TimestampTest, BetweenCountsOnlyCompleteUnits) {
  const ZRTimestamp from = Stamp(2024, 3, 1, 12, 0);
  // Two calendar days apart but one minute short of 48 hours, so a day is taken off. The reverse
  // direction cuts towards zero as well and gives -1.
  EXPECT_EQ(from.DaysBetween(Stamp(2024, 3, 3, 11, 59)), 1);
  EXPECT_EQ(from.DaysBetween(Stamp(2024, 3, 3, 12, 0)), 2);
  EXPECT_EQ(Stamp(2024, 3, 3, 11, 59).DaysBetween(from), -1);
  // Only 45 minutes pass, yet the answer is 1, so hours are not counted as full 60-minute spans
  // across midnight.
  EXPECT_EQ(Stamp(2024, 3, 1, 23, 30).HoursBetween(Stamp(2024, 3, 2, 0, 15)), 1);
  EXPECT_EQ(from.MinutesBetween(Stamp(2024, 3, 2, 12, 1)), 1441);
  EXPECT_EQ(from.SecondsBetween(Stamp(2024, 3, 1, 12, 0, 1)), 1);
  EXPECT_EQ(from.HundredthsBetween(Stamp(2024, 3, 2, 12, 0)), 8640000);
  EXPECT_EQ(from.WeeksBetween(Stamp(2024, 3, 15, 11, 0)), 1);   // same weekday, earlier time
  EXPECT_EQ(from.WeeksBetween(Stamp(2024, 3, 16, 11, 0)), 2);   // other weekday: no correction
  // On the same month and day the earlier time takes the year off again; one day later the time no
  // longer matters.
  EXPECT_EQ(from.YearsBetween(Stamp(2025, 3, 1, 11, 0)), 0);
  EXPECT_EQ(from.YearsBetween(Stamp(2025, 3, 1, 12, 0)), 1);
  EXPECT_EQ(from.YearsBetween(Stamp(2025, 3, 2, 11, 0)), 1);
  // The date-only forms stay reachable.
  EXPECT_EQ(from.DaysBetween(ZRDate(2024, 3, 3)), 2);
  // Results that do not fit are refused rather than wrapped.
  EXPECT_EQ(DateTimeReason([] { (void)Stamp(1001, 1, 1, 0, 0).HundredthsBetween(Stamp(2999, 1, 1, 0, 0)); }),
            ZRDATETIME_ERR_RANGE);
  // The same span in hours, about 17.5 million, fits an int, whereas in hundredths it runs to
  // billions of thousands and is refused above.
  EXPECT_EQ(Stamp(1001, 1, 1, 0, 0).HoursBetween(Stamp(2999, 1, 1, 0, 0)),
            ZRDate(1001, 1, 1).DaysBetween(ZRDate(2999, 1, 1)) * 24);
}

TEST(TimestampTest, BetweenFailuresAreDateTimeErrors) {
  const ZRTimestamp valid = Stamp(2024, 3, 1, 12, 0), empty;
  // A stamp whose time is missing is as unusable an operand as a fully empty one.
  const ZRTimestamp dateOnly(ZRDate(2024, 3, 1));
  EXPECT_EQ(DateTimeReason([&] { (void)valid.DaysBetween(empty); }), ZRDATETIME_ERR_OPERAND);
  EXPECT_EQ(DateTimeReason([&] { (void)valid.HoursBetween(dateOnly); }), ZRDATETIME_ERR_OPERAND);
  EXPECT_EQ(DateTimeReason([&] { (void)empty.YearsBetween(valid); }), ZRDATETIME_ERR_OPERAND);
  const ZRTime& asTime = valid;
  // The time 1:00 is valid in itself, but without a date it has no distance from a stamp, so it is
  // refused even through the time base.
  EXPECT_EQ(DateTimeReason([&] { (void)asTime.HoursBetween(ZRTime(1, 0, 0, 0)); }), ZRDATETIME_ERR_OPERAND);
  EXPECT_EQ(DateTimeReason([&] { (void)valid.MinutesBetween(ZRTime(1, 0, 0, 0)); }), ZRDATETIME_ERR_OPERAND);
}

TEST(TimestampTest, OrderingAndCopies) {
  const ZRTimestamp a = Stamp(2024, 3, 1, 12, 0), b = Stamp(2024, 3, 1, 12, 1), c = Stamp(2024, 3, 2, 0, 0);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < c);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(c > a);
  EXPECT_TRUE(a == Stamp(2024, 3, 1, 12, 0));
  EXPECT_TRUE(ZRTimestamp(ZRDate(2024, 3, 1)) > a);  // an empty time sorts last on its day
  // A fully empty stamp sorts first, although its database number is above that of a real one;
  // order by number and order by operator differ here.
  EXPECT_TRUE(ZRTimestamp() < a);
  ZRTimestamp copy(a);
  EXPECT_TRUE(copy == a);
  copy = c;
  EXPECT_TRUE(copy == c);
  ZRTimestamp min(ZRTimestamp::SPECIAL_MIN);
  EXPECT_EQ(min.Format(kZRTimestampPicture), "01.01.1001 00:00:00,00");
  min.SetSpecial(ZRTimestamp::SPECIAL_EMPTY);
  EXPECT_FALSE(min.IsValid());
}

TEST(TimestampTest, ClockBeyondTheCalendarRaisesADateTimeError) {
  ZRClockReading r;
  // The first year past the calendar, which ends with 2999; month and day are good, so the year
  // alone causes the range error.
  r.year = 3000;
  r.month = 1;
  r.day = 1;
  FixedClock clock(r);
  ZRTimestamp ts = Stamp(2024, 3, 1, 12, 0);
  EXPECT_EQ(DateTimeReason([&] { ts.SetSpecial(ZRTimestamp::SPECIAL_NOW); }), ZRDATETIME_ERR_RANGE);
  EXPECT_EQ(ts.Format("TT.MM.JJJJ HH:mm"), "01.03.2024 12:00");
}

}  // namespace support_time_test
