/*
 * Keeps a time of day as one count of hundredths since midnight and combines it with a date into a
 * timestamp. ZRTimestamp inherits from both ZRDate and ZRTime, so most of its methods let each
 * part do its share and then carry or correct between the two. Adding to a plain time wraps at
 * midnight, while adding to a timestamp moves the date. Formatting passes one interpreter through
 * the date and time fillers and gives text only when every element was filled. Errors are thrown
 * with a reason number, and the numbers of the two parts are translated into one common range for
 * timestamps.
 */
#include "support/ZRTime.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/Host.h"
#include "platform/Locale.h"
#include "support/ZRDateFormatInterpreter.h"

namespace {

// Division that rounds down instead of toward zero. FloorDiv(-1, 8640000) is -1, where the plain
// quotient is 0; the day carry relies on this to borrow a day for negative amounts.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int CheckedInt(int64_t v) {
  if (v < INT_MIN || v > INT_MAX) ZRRaiseDateTimeError(ZRDATETIME_ERR_RANGE);
  return static_cast<int>(v);
}

}  // namespace

// ---- errors -------------------------------------------------------------------

const char* ZRTimeReasonText(int reason) {
  switch (reason) {
    case 0: return "not a correct hour";
    case 1: return "not a correct minute";
    case 2: return "not a correct second";
    case 3: return "not a correct hundreth";
    case 4: return "not a correct DbValue";
    case 5: return "not a correct Time String";
    case 6: return "values not in range";
    case 7: return "operand not valid";
    default: return "unknown error";
  }
}

const char* ZRDateTimeReasonText(int reason) {
  // The combined numbers are 0 to 4 for the date and from 5 on for the time reasons, shifted by 5.
  // So 11 gives the time text 6, "values not in range", and 13 reaches the default text.
  if (reason >= 0 && reason <= 4) return ZRDateReasonText(reason);
  return ZRTimeReasonText(reason - 5);
}

ZRString ZRTimeErrorString(int reason) { return ZRString("TimeError: ") + ZRTimeReasonText(reason); }
ZRString ZRDateTimeErrorString(int reason) {
  return ZRString("DateTimeError: ") + ZRDateTimeReasonText(reason);
}

// Numbers outside the known reasons are thrown as the last one, 8, for which ZRTimeReasonText has
// its default text.
void ZRRaiseTimeError(int reason) { throw ZRSetTimeException(reason >= 0 && reason <= 8 ? reason : 8); }
void ZRRaiseDateTimeError(int reason) {
  throw ZRSetDateTimeException(reason >= 0 && reason <= 13 ? reason : 13);
}

// The first five date reasons keep their numbers. Those from 5 to 8 move to 9 to 12, where
// ZRDateTimeReasonFromTime also puts the time reasons 4 to 7, so both parts share these entries.
int ZRDateTimeReasonFromDate(int dateReason) {
  if (dateReason >= 0 && dateReason <= 4) return dateReason;
  if (dateReason >= 5 && dateReason <= 8) return dateReason + 4;
  return ZRDATETIME_ERR_UNKNOWN;
}

int ZRDateTimeReasonFromTime(int timeReason) {
  if (timeReason >= 0 && timeReason <= 8) return timeReason + 5;
  return ZRDATETIME_ERR_UNKNOWN;
}

// ---- ZRTime -------------------------------------------------------------------

ZRTime::ZRTime(int special) { SetSpecial(special); }

ZRTime::ZRTime(int hours, int minutes, int seconds, int hundredths) { Set(hours, minutes, seconds, hundredths); }

ZRTime::~ZRTime() = default;

// Splits by successive remainders: 4,953,025 is 13 hours, 45 minutes, 30 seconds and 25
// hundredths. The end of the day, exactly kDay, is still a time and gives 24 hours and zeros.
bool ZRTime::SplitTime(int32_t value, int& hours, int& minutes, int& seconds, int& hundredths) {
  // The unsigned comparison also catches negative values, which become very large. The results are
  // then one above the highest minute, second and hundredth, so they cannot be taken for a real
  // time.
  if (static_cast<uint32_t>(value) > static_cast<uint32_t>(kDay)) {
    hours = 24;
    minutes = 60;
    seconds = 60;
    hundredths = 100;
    return false;
  }
  hours = value / kHour;
  const int rest = value % kHour;
  minutes = rest / kMinute;
  seconds = rest % kMinute / kSecond;
  hundredths = rest % kSecond;
  return true;
}

int ZRTime::GetHours() const {
  int h, m, s, d;
  SplitTime(m_value, h, m, s, d);
  return h;
}
int ZRTime::GetMinutes() const {
  int h, m, s, d;
  SplitTime(m_value, h, m, s, d);
  return m;
}
int ZRTime::GetSeconds() const {
  int h, m, s, d;
  SplitTime(m_value, h, m, s, d);
  return s;
}
int ZRTime::GetHundredths() const {
  int h, m, s, d;
  SplitTime(m_value, h, m, s, d);
  return d;
}

void ZRTime::Set(int hours, int minutes, int seconds, int hundredths) {
  // The checks run from hours to hundredths, so the first wrong part decides the reason. The value
  // is stored after all of them, and a refused call leaves the old time in place.
  if (hours < 0 || hours >= 25) ZRRaiseTimeError(ZRTIME_ERR_HOUR);
  if (minutes < 0 || minutes >= 60) ZRRaiseTimeError(ZRTIME_ERR_MINUTE);
  if (seconds < 0 || seconds >= 60) ZRRaiseTimeError(ZRTIME_ERR_SECOND);
  if (hundredths < 0 || hundredths >= 100) ZRRaiseTimeError(ZRTIME_ERR_HUNDREDTH);
  // 24 h with minutes, seconds or hundredths above 0 stores a value that reads as empty.
  m_value = hours * kHour + minutes * kMinute + seconds * kSecond + hundredths;
}

void ZRTime::SetSpecial(int code) {
  switch (code) {
    case SPECIAL_EMPTY: m_value = kEmpty; break;
    case SPECIAL_MIDNIGHT: m_value = 0; break;
    case SPECIAL_NOW: {
      const ZRClockReading now = ZRReadLocalClock();
      const int64_t v = static_cast<int64_t>(now.hour) * kHour + now.minute * kMinute + now.second * kSecond +
                        now.hundredths;
      // The parts are checked one by one, because the sum alone could hide a wrong one: minute 75
      // would just look like a later hour. Nothing is stored when a check fails.
      if (now.hour < 0 || now.hour > 23 || now.minute < 0 || now.minute > 59 || now.second < 0 ||
          now.second > 59 || now.hundredths < 0 || now.hundredths > 99) {
        ZRRaiseTimeError(ZRTIME_ERR_RANGE);
      }
      m_value = static_cast<int32_t>(v);
      break;
    }
    // An unknown code leaves the time as it was.
    default: break;
  }
}

void ZRTime::SetDbValue(int32_t value) {
  // The upper bound is kEmpty itself, so an empty time can be read back. Negative values fail
  // through the unsigned comparison.
  if (static_cast<uint32_t>(value) > static_cast<uint32_t>(kEmpty)) ZRRaiseTimeError(ZRTIME_ERR_DBVALUE);
  m_value = value;
}

// Fills just the time elements that are still open and skips the others, so a timestamp can run
// this after the date elements on the same interpreter.
void ZRTime::FillTimeElements(ZRDateFormatInterpreter& in) const {
  int h, m, s, d;
  SplitTime(m_value, h, m, s, d);
  in.ResetCursor();
  for (int kind = in.NextOpenToken(); kind != ZRDateFormatInterpreter::kEnd; kind = in.NextOpenToken()) {
    switch (kind) {
      case ZRDateFormatInterpreter::kHour24: in.FillCurrent(std::to_string(h)); break;
      // Hours 0 to 12 are shown as they are and later ones less 12, so 13 gives 1.
      case ZRDateFormatInterpreter::kHour12: in.FillCurrent(std::to_string(h < 13 ? h : h - 12)); break;
      case ZRDateFormatInterpreter::kAmPm: in.FillCurrent(theLocale.GetAmPm(h > 11 ? 1 : 0)); break;
      case ZRDateFormatInterpreter::kMinute: in.FillCurrent(std::to_string(m)); break;
      case ZRDateFormatInterpreter::kSecond: in.FillCurrent(std::to_string(s)); break;
      case ZRDateFormatInterpreter::kHundredths: in.FillCurrent(std::to_string(d)); break;
      default: break;  // date elements belong to the date part
    }
  }
}

ZRString ZRTime::FormatPicture(ZRDateFormatInterpreter& interpreter) const {
  if (!IsValid()) return ZRString();
  FillTimeElements(interpreter);
  // A picture with an element that a time cannot fill, such as a date element, gives the empty
  // text instead of a half-filled one.
  return interpreter.AllFilled() ? interpreter.GetText() : ZRString();
}

ZRString ZRTime::Format(const ZRString& picture) const {
  if (!IsValid()) return ZRString();
  if (picture.empty()) {
    int h, m, s, d;
    SplitTime(m_value, h, m, s, d);
    char buffer[32];
    // The form used without a picture; 4,953,025 gives "13:45:30:25".
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u:%02u", static_cast<unsigned>(h),
                  static_cast<unsigned>(m), static_cast<unsigned>(s), static_cast<unsigned>(d));
    return ZRString(buffer);
  }
  ZRDateFormatInterpreter interpreter(picture);
  return FormatPicture(interpreter);
}

ZRString ZRTime::FormatById(unsigned resourceId) const {
  std::string picture;
  // When the resource is not found, the picture is empty and Format falls back to its fixed form.
  if (!korvel::host::FindResourceString(resourceId, picture)) picture.clear();
  if (picture.size() > 254) picture.resize(254);
  return Format(ZRString(picture));
}

int ZRTime::AddReduced(int64_t hundredths) {
  if (!IsValid()) return 0;
  // Going forward wraps past midnight: 23:00 plus 2 hours is 8,280,000 + 720,000, and the
  // remainder 360,000 is 01:00. Going back from 01:00 by 2 hours leaves -360,000, so the call
  // answers 0 and the time stays unchanged. A time of 24:00 becomes 0 even when nothing is added.
  const int64_t r = (m_value + hundredths) % kDay;  // remainder keeps the sign
  if (r < 0) return 0;                              // a move before midnight
  m_value = static_cast<int32_t>(r);
  return 1;
}

// Whole days are dropped from the amount first, so adding 25 hours is the same as adding 1. The
// 64-bit cast keeps the product out of int arithmetic.
int ZRTime::AddHours(int n) { return AddReduced(static_cast<int64_t>(n % 24) * kHour); }
int ZRTime::AddMinutes(int n) { return AddReduced(static_cast<int64_t>(n % 1440) * kMinute); }
int ZRTime::AddSeconds(int n) { return AddReduced(static_cast<int64_t>(n % 86400) * kSecond); }
int ZRTime::AddHundredths(int n) { return AddReduced(n % kDay); }

// The division cuts toward zero, so 90 minutes count as 1 hour and -90 as -1. The qualified call
// stays with the ZRTime form, also for a timestamp, whose own form for a ZRTime argument raises
// the operand error.
int ZRTime::HoursBetween(const ZRTime& other) const { return ZRTime::HundredthsBetween(other) / kHour; }
int ZRTime::MinutesBetween(const ZRTime& other) const { return ZRTime::HundredthsBetween(other) / kMinute; }
int ZRTime::SecondsBetween(const ZRTime& other) const { return ZRTime::HundredthsBetween(other) / kSecond; }
int ZRTime::HundredthsBetween(const ZRTime& other) const {
  if (!IsValid() || !other.IsValid()) ZRRaiseTimeError(ZRTIME_ERR_OPERAND);
  // Positive when the other time is the later one. Both operands lie within a day, so the
  // difference fits in an int.
  return other.m_value - m_value;
}

bool operator==(const ZRTime& a, const ZRTime& b) { return a.GetDbValue() == b.GetDbValue(); }
bool operator!=(const ZRTime& a, const ZRTime& b) { return a.GetDbValue() != b.GetDbValue(); }
bool operator<(const ZRTime& a, const ZRTime& b) { return a.GetDbValue() < b.GetDbValue(); }
bool operator<=(const ZRTime& a, const ZRTime& b) { return a.GetDbValue() <= b.GetDbValue(); }
bool operator>(const ZRTime& a, const ZRTime& b) { return a.GetDbValue() > b.GetDbValue(); }
bool operator>=(const ZRTime& a, const ZRTime& b) { return a.GetDbValue() >= b.GetDbValue(); }

// ---- ZRTimestamp --------------------------------------------------------------

ZRTimestamp::ZRTimestamp(int special) : ZRDate(), ZRTime() { SetSpecial(special); }

ZRTimestamp::ZRTimestamp(const ZRDate& date) : ZRDate(date), ZRTime() {}

ZRTimestamp::ZRTimestamp(const ZRDate& date, const ZRTime& time) : ZRDate(date), ZRTime(time) {}

ZRTimestamp::ZRTimestamp(const ZRTimestamp& other) : ZRDate(other.Date()), ZRTime(other.Time()) {}

ZRTimestamp& ZRTimestamp::operator=(const ZRTimestamp& other) {
  ZRDate::operator=(other.Date());
  ZRTime::operator=(other.Time());
  return *this;
}

// A date alone says nothing about the time, so the old time is cleared and not kept beside the new
// date.
ZRTimestamp& ZRTimestamp::operator=(const ZRDate& date) {
  ZRDate::operator=(date);
  ZRTime::SetSpecial(ZRTime::SPECIAL_EMPTY);
  return *this;
}

ZRTimestamp::~ZRTimestamp() = default;

void ZRTimestamp::SetSpecial(int code) {
  switch (code) {
    case SPECIAL_EMPTY:
      ZRDate::SetSpecial(ZRDate::SPECIAL_EMPTY);
      ZRTime::SetSpecial(ZRTime::SPECIAL_EMPTY);
      break;
    case SPECIAL_MIN:
      ZRDate::SetSpecial(ZRDate::SPECIAL_MIN);
      ZRTime::SetSpecial(ZRTime::SPECIAL_MIDNIGHT);
      break;
    case SPECIAL_NOW: {
      // One reading gives both parts, so they are of the same moment (also
      // around midnight); a save stamps every new row with it. Both parts are
      // checked first, the date before the time, so a failing clock changes
      // nothing.
      const ZRClockReading now = ZRReadLocalClock();
      if (!ZRDate::IsValidDate(now.year, now.month, now.day))
        ZRRaiseDateTimeError(ZRDateTimeReasonFromDate(ZRDATE_ERR_RANGE));
      if (now.hour < 0 || now.hour > 23 || now.minute < 0 || now.minute > 59 || now.second < 0 ||
          now.second > 59 || now.hundredths < 0 || now.hundredths > 99)
        ZRRaiseDateTimeError(ZRDateTimeReasonFromTime(ZRTIME_ERR_RANGE));
      m_year = now.year;
      m_month = now.month;
      m_day = now.day;
      m_value = now.hour * kHour + now.minute * kMinute + now.second * kSecond + now.hundredths;
      break;
    }
    default: break;
  }
}

// A timestamp's database value is a double that holds both parts; a single 32-bit value would
// cover just one of them and is refused.
void ZRTimestamp::SetDbValue(int32_t /*value*/) { ZRRaiseDateTimeError(ZRDATETIME_ERR_DBVALUE); }

void ZRTimestamp::SetDbValue(double x) {
  if (x == 0.0) {
    SetSpecial(SPECIAL_MIN);
    return;
  }
  // The two special values are handled before the range test, which leaves out both ends.
  if (x == kEmptyDbValue) {
    SetSpecial(SPECIAL_EMPTY);
    return;
  }
  if (!(x > 0.0 && x < kEmptyDbValue)) ZRRaiseDateTimeError(ZRDATETIME_ERR_DBVALUE);  // also NaN
  // The value is packed date * kDay + time. 15 March 2024 packs to 1024 * 512 + 3 * 32 + 15 =
  // 524,399; at 13:45:30,25 the value is 4,530,812,313,025, and this division gives 524,399 back
  // with 4,953,025 left over. The second floor drops fractions of a hundredth.
  int64_t d = static_cast<int64_t>(std::floor(x / static_cast<double>(kDay)));
  int64_t t = static_cast<int64_t>(std::floor(x - static_cast<double>(d) * static_cast<double>(kDay)));
  if (t < 0 || t >= kDay) {  // rounding of the division at a day boundary
    d += FloorDiv(t, kDay);
    t -= FloorDiv(t, kDay) * kDay;
  }
  ZRDate date;
  auto packedOk = [](int64_t packed) {
    // A packed date of 0 is accepted although it is no calendar date; such values are smaller than
    // one kDay.
    if (packed == 0) return true;
    if (packed < 0 || packed > INT_MAX) return false;
    const int32_t p = static_cast<int32_t>(packed);
    return ZRDate::IsValidDate((p >> 9) + 1000, (p >> 5) & 15, p & 31);
  };
  // Example: 31 March 2024 packs to 524,415. With 24:00 the value reads as 524,416, which is day 0
  // of April and no date, so it goes back to the 31st. Inside a month the next packed value is a
  // real date, and 24:00 on the 15th reads as 0:00 on the 16th.
  if (!packedOk(d) && t == 0 && d > 0 && packedOk(d - 1) && d - 1 != 0) {
    // A time of 24:00:00,00 is written as date x 8,640,000 + 8,640,000, which reads
    // like the following packed value; at a month's end that is no date. Read it
    // back as what was written.
    --d;
    t = kDay;
  }
  if (!packedOk(d) || t > kEmpty) ZRRaiseDateTimeError(ZRDATETIME_ERR_DBVALUE);
  // Both parts are set in local objects first, so a failure in either leaves this timestamp
  // unchanged.
  ZRTime time;
  try {
    date.SetDbValue(static_cast<int32_t>(d));
    time.SetDbValue(static_cast<int32_t>(t));
  } catch (const ZRException&) {
    ZRRaiseDateTimeError(ZRDATETIME_ERR_UNKNOWN);
  }
  ZRDate::operator=(date);
  ZRTime::operator=(time);
}

double ZRTimestamp::GetDbValue() const {
  if (!IsValid()) return kEmptyDbValue;
  return static_cast<double>(ZRDate::GetDbValue()) * static_cast<double>(kDay) +
         static_cast<double>(ZRTime::GetDbValue());
}

ZRString ZRTimestamp::FormatPicture(ZRDateFormatInterpreter& interpreter) const {
  if (!IsValid()) return ZRString();
  FillDateElements(interpreter);
  FillTimeElements(interpreter);
  return interpreter.AllFilled() ? interpreter.GetText() : ZRString();
}

ZRString ZRTimestamp::Format(const ZRString& picture) const {
  if (!IsValid()) return ZRString();
  // Both parts use their own default form, with one blank between them.
  if (picture.empty()) return ZRDate::Format(ZRString()) + " " + ZRTime::Format(ZRString());
  ZRDateFormatInterpreter interpreter(picture);
  return FormatPicture(interpreter);
}

ZRString ZRTimestamp::FormatById(unsigned resourceId) const { return ZRDate::FormatById(resourceId); }

// Adds an amount of hundredths with whole-day carries into the date; negative
// amounts borrow days (floor division), so the time stays within the day.
int ZRTimestamp::AddHundredthsCarry(int64_t hundredths) {
  if (!IsValid()) return 0;
  const int64_t total = static_cast<int64_t>(m_value) + hundredths;
  // 23:00 plus 2 hours totals 9,000,000, which is 1 day and 360,000, so 01:00 on the next day.
  // 01:00 less 2 hours totals -360,000, which is -1 day and 8,280,000, so 23:00 on the day before.
  const int64_t days = FloorDiv(total, kDay);
  const int64_t rest = total - days * kDay;
  if (days < INT_MIN || days > INT_MAX) return 0;
  // The days are added to a copy. If the date refuses them, the call answers 0 and neither part
  // has changed.
  ZRDate date(Date());
  if (!date.AddDays(static_cast<int>(days))) return 0;
  ZRDate::operator=(date);
  m_value = static_cast<int32_t>(rest);
  return 1;
}

// The cast comes before the multiplication, as 5,966 hours in hundredths are already more than a
// 32-bit int holds. Unlike in ZRTime, the amount is not reduced to a day, because the whole days
// belong to the date.
int ZRTimestamp::AddHours(int n) { return AddHundredthsCarry(static_cast<int64_t>(n) * kHour); }
int ZRTimestamp::AddMinutes(int n) { return AddHundredthsCarry(static_cast<int64_t>(n) * kMinute); }
int ZRTimestamp::AddSeconds(int n) { return AddHundredthsCarry(static_cast<int64_t>(n) * kSecond); }
int ZRTimestamp::AddHundredths(int n) { return AddHundredthsCarry(n); }

namespace {

// Runs a between operation of the parts and translates their failures.
template <class F>
int PartsBetween(F&& f) {
  try {
    // The operation runs inside the try block, so a reason number of the date or time part reaches
    // the caller only in its date-time form. Both raising functions throw, hence no return value
    // after the handlers.
    return f();
  } catch (const ZRSetDateException& e) {
    ZRRaiseDateTimeError(ZRDateTimeReasonFromDate(e.GetReason()));
  } catch (const ZRSetTimeException& e) {
    ZRRaiseDateTimeError(ZRDateTimeReasonFromTime(e.GetReason()));
  }
}

}  // namespace

int ZRTimestamp::HoursBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    const int64_t days = Date().DaysBetween(other.Date());
    // The time difference may have the opposite sign to the days: from 23:00 to 01:00 on the next
    // day it is 24 - 22 = 2.
    return CheckedInt(days * 24 + Time().ZRTime::HoursBetween(other.Time()));
  });
}

int ZRTimestamp::MinutesBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    const int64_t days = Date().DaysBetween(other.Date());
    return CheckedInt(days * 1440 + Time().ZRTime::MinutesBetween(other.Time()));
  });
}

int ZRTimestamp::SecondsBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    const int64_t days = Date().DaysBetween(other.Date());
    return CheckedInt(days * 86400 + Time().ZRTime::SecondsBetween(other.Time()));
  });
}

int ZRTimestamp::HundredthsBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    const int64_t days = Date().DaysBetween(other.Date());
    // An int holds fewer than 249 days of hundredths, so two timestamps 249 days apart at the same
    // time of day raise the range error. The sum is made in 64 bits to let CheckedInt see it.
    return CheckedInt(days * kDay + Time().ZRTime::HundredthsBetween(other.Time()));
  });
}

int ZRTimestamp::DaysBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    int r = Date().ZRDate::DaysBetween(other.Date());
    // Takes off a day that is not complete, in either direction. From the 1st at 18:00 to the 3rd
    // at 06:00 the dates differ by 2, but the time has not yet been reached, so the result is 1.
    if (r < 0 && other.Time() > Time()) ++r;
    else if (r > 0 && other.Time() < Time()) --r;
    return r;
  });
}

int ZRTimestamp::WeeksBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    int r = Date().ZRDate::WeeksBetween(other.Date());
    // The time can matter only when both dates fall on the same weekday; otherwise the days left
    // over already decide whether the last week is complete.
    if (Date().GetDayOfWeek() == other.Date().GetDayOfWeek()) {
      if (r < 0 && other.Time() > Time()) ++r;
      else if (r > 0 && other.Time() < Time()) --r;
    }
    return r;
  });
}

int ZRTimestamp::YearsBetween(const ZRTimestamp& other) const {
  return PartsBetween([&] {
    int r = Date().ZRDate::YearsBetween(other.Date());
    // The same correction as for days, made only on the anniversary itself. From 15 March at 18:00
    // to 15 March of the next year at 06:00 the result is 0 and not 1.
    if (Date().GetMonth() == other.Date().GetMonth() && Date().GetDay() == other.Date().GetDay()) {
      if (r < 0 && other.Time() > Time()) ++r;
      else if (r > 0 && other.Time() < Time()) --r;
    }
    return r;
  });
}

// These forms take a bare time, which has no date to count days from, so they refuse the operand
// instead of comparing the times of day.
int ZRTimestamp::HoursBetween(const ZRTime&) const { ZRRaiseDateTimeError(ZRDATETIME_ERR_OPERAND); }
int ZRTimestamp::MinutesBetween(const ZRTime&) const { ZRRaiseDateTimeError(ZRDATETIME_ERR_OPERAND); }
int ZRTimestamp::SecondsBetween(const ZRTime&) const { ZRRaiseDateTimeError(ZRDATETIME_ERR_OPERAND); }
int ZRTimestamp::HundredthsBetween(const ZRTime&) const { ZRRaiseDateTimeError(ZRDATETIME_ERR_OPERAND); }

namespace {

// The day count decides first and the time only on equal days. The operators below all use this
// one order, so they cannot disagree. By this order 24:00 on one day comes before 0:00 on the
// next, although both name the same moment.
int CompareStamps(const ZRTimestamp& a, const ZRTimestamp& b) {
  const int da = a.Date().GetDayCount(), db = b.Date().GetDayCount();
  if (da != db) return da < db ? -1 : 1;
  const int ta = a.Time().GetDbValue(), tb = b.Time().GetDbValue();
  if (ta != tb) return ta < tb ? -1 : 1;
  return 0;
}

}  // namespace

bool operator==(const ZRTimestamp& a, const ZRTimestamp& b) { return CompareStamps(a, b) == 0; }
bool operator!=(const ZRTimestamp& a, const ZRTimestamp& b) { return CompareStamps(a, b) != 0; }
bool operator<(const ZRTimestamp& a, const ZRTimestamp& b) { return CompareStamps(a, b) < 0; }
bool operator<=(const ZRTimestamp& a, const ZRTimestamp& b) { return CompareStamps(a, b) <= 0; }
bool operator>(const ZRTimestamp& a, const ZRTimestamp& b) { return CompareStamps(a, b) > 0; }
bool operator>=(const ZRTimestamp& a, const ZRTimestamp& b) { return CompareStamps(a, b) >= 0; }
