/*
 * Keeps a calendar date as year, month and day within the years 1001 to 2999, with all zeros
 * standing for the empty date. Day arithmetic, weekdays, comparisons and differences go through
 * one continuous day count, which CountOf builds and FromCount turns back into a date. Text is
 * read and written through a picture interpreter: ParseDateText takes its elements from a text in
 * picture order, and FillDateElements fills them from a date. Setters report bad input by throwing
 * through ZRRaiseDateError, while the Add methods answer 0; either way the date keeps its former
 * value. Today's date and missing year or month digits come from ZRReadLocalClock, which an
 * installed hook can replace.
 */
#include "support/ZRDate.h"

#include <cctype>
#include <climits>
#include <ctime>

#include "platform/Host.h"
#include "platform/Locale.h"
#include "support/ZRDateFormatInterpreter.h"

namespace {

// Limits of the calendar. The packed value of GetDbValue counts years from 1000, so with 1001 as
// the first year a valid date never packs to 0, which stands for the empty date.
constexpr int kMinYear = 1001;
constexpr int kMaxYear = 2999;
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day count of a date known to be valid (1 January 2010 is 734,138).
int64_t CountOf(int year, int month, int day) {
  // January and February come before the leap day of their own year, so they count leap days only
  // up to the previous year. For 1 January 2010: 365 * 2010 = 733,650, plus 502 - 20 + 5 leap days
  // from 2009, plus day 1, gives 734,138.
  const int64_t a = month <= 2 ? year - 1 : year;
  return kDaysBefore[month - 1] + 365LL * year + a / 4 - a / 100 + a / 400 + day;
}

// 1 Monday .. 7 Sunday from a day count (1 January 2010, a Friday, counts 734,138).
int WeekdayOfCount(int64_t count) { return static_cast<int>((count + 5) % 7) + 1; }

// Inverse of CountOf for counts within the valid years.
void FromCount(int64_t count, int& year, int& month, int& day) {
  int lo = kMinYear, hi = kMaxYear;
  while (lo < hi) {  // last year whose 1 January is on or before count
    // Rounded up, because lo = mid would never advance with hi == lo + 1 if mid were rounded down.
    const int mid = (lo + hi + 1) / 2;
    if (CountOf(mid, 1, 1) <= count) lo = mid;
    else hi = mid - 1;
  }
  year = lo;
  int rest = static_cast<int>(count - CountOf(year, 1, 1));  // 0-based day of the year
  month = 1;
  // Takes off whole months until the rest fits. In 2010 a rest of 59 loses 31 and 28 and ends as 0
  // in month 3, which is 1 March. December needs no length check, since whatever is left belongs
  // to it.
  while (month < 12) {
    const int len = ZRDate::DaysInMonth(year, month);
    if (rest < len) break;
    rest -= len;
    ++month;
  }
  day = rest + 1;
}

// The hook lives inside the function, so it is constructed on first use and other static objects
// may reach it during start-up.
ZRClockHook& ClockHook() {
  static ZRClockHook hook;
  return hook;
}

// Skips everything up to the next digit, then reads at most maxDigits digits, so "20100131" splits
// into 2010, 01 and 31 without separators. When no digit is left, any is false, the value is 0 and
// pos has moved to the end of the text; a caller that wants the old position must save it first.
int ReadDigits(const ZRString& text, int& pos, int maxDigits, bool& any) {
  const int len = text.GetLength();
  while (pos < len && !std::isdigit(static_cast<unsigned char>(text[static_cast<size_t>(pos)]))) ++pos;
  int value = 0;
  int n = 0;
  while (pos < len && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[static_cast<size_t>(pos)]))) {
    value = value * 10 + (text[static_cast<size_t>(pos)] - '0');
    ++pos;
    ++n;
  }
  any = n > 0;
  return value;
}

// Earliest occurrence of one of the twelve names from pos on; the lower month on a tie.
int FindMonthName(const ZRString& text, int& pos, bool abbrev) {
  int best = -1, bestAt = -1, bestLen = 0;
  for (int m = 1; m <= 12; ++m) {
    ZRString name(abbrev ? theLocale.GetMonthAbbrev(m) : theLocale.GetMonthName(m));
    name.TrimRight();
    // An empty name would be found at once at pos and win over every real name, so it is skipped.
    if (name.empty()) continue;
    const size_t at = static_cast<size_t>(pos) <= text.size() ? text.find(name, static_cast<size_t>(pos))
                                                                : std::string::npos;
    if (at == std::string::npos) continue;
    // The strict comparison keeps the lower month when two names start at the same place. The
    // search is case-sensitive and may pass over other text before the name.
    if (bestAt < 0 || static_cast<int>(at) < bestAt) {
      best = m;
      bestAt = static_cast<int>(at);
      bestLen = name.GetLength();
    }
  }
  // Moves behind the name so that the next element reads on from there; without a match pos stays
  // and the answer is -1.
  if (best > 0) pos = bestAt + bestLen;
  return best;
}

}  // namespace

// ---- defaults and errors ----------------------------------------------------

const ZRString& ZRDefaultDatePicture() {
  static const ZRString picture(kZRDatePicture);
  return picture;
}
const ZRString& ZRDefaultTimePicture() {
  static const ZRString picture(kZRTimePicture);
  return picture;
}
const ZRString& ZRDefaultTimestampPicture() {
  static const ZRString picture(ZRString(kZRDatePicture) + " " + kZRTimePicture);
  return picture;
}

const char* ZRDateReasonText(int reason) {
  switch (reason) {
    case 0: return "not a correct year";
    case 1: return "not a correct quarter";
    case 2: return "not a correct month";
    case 3: return "not a correct week";
    case 4: return "not a correct day";
    case 5: return "not a correct DbValue";
    case 6: return "not a correct Date String";
    case 7: return "values not in range";
    case 8: return "operand not valid";
    default: return "unknown error";
  }
}

ZRString ZRDateErrorString(int reason) { return ZRString("DateError: ") + ZRDateReasonText(reason); }

// Does not return: callers go on to assign their fields after it without an else branch. A reason
// outside 0..9 becomes 9, whose text is "unknown error".
void ZRRaiseDateError(int reason) {
  throw ZRSetDateException(reason >= 0 && reason <= 9 ? reason : 9);
}

// ---- clock ------------------------------------------------------------------

ZRClockHook ZRSetClockHook(ZRClockHook hook) {
  ZRClockHook previous = std::move(ClockHook());
  ClockHook() = std::move(hook);
  return previous;
}

// An installed hook supplies the whole reading and the system clock is not asked.
ZRClockReading ZRReadLocalClock() {
  if (ClockHook()) return ClockHook()();
  ZRClockReading r;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t now = ts.tv_sec;
  // A save stamps every new row: the calendar fields are worked out once
  // per second of the clock.
  thread_local time_t cachedSecond = static_cast<time_t>(-1);
  // One cache per thread, so no lock is needed. It is filled only after localtime_r has succeeded;
  // a failed conversion therefore never marks its second as cached.
  thread_local std::tm cachedLocal{};
  if (now != cachedSecond) {
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return r;
    cachedLocal = local;
    cachedSecond = now;
  }
  const std::tm& local = cachedLocal;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
  // 10,000,000 nanoseconds make one hundredth, so the largest value, 999,999,999, gives 99. It is
  // taken from the fresh time, not from the cached second.
  r.hundredths = static_cast<int>(ts.tv_nsec / 10000000L);
  return r;
}

// ---- construction -----------------------------------------------------------

ZRDate::ZRDate(int special) {
  if (special != 0) SetSpecial(special);
}

ZRDate::ZRDate(int year, int month, int day) { Set(year, month, day); }

ZRDate::ZRDate(const ZRString& text) { SetText(text, ZRString()); }

ZRDate::ZRDate(const ZRDate& other) {
  if (other.IsValid()) {
    m_year = other.m_year;
    m_month = other.m_month;
    m_day = other.m_day;
  }
}

// An invalid source is not copied field by field: the target becomes the empty date.
ZRDate& ZRDate::operator=(const ZRDate& other) {
  if (other.IsValid()) {
    m_year = other.m_year;
    m_month = other.m_month;
    m_day = other.m_day;
  } else {
    m_year = m_month = m_day = 0;
  }
  return *this;
}

ZRDate::~ZRDate() = default;

// ---- calendar helpers -------------------------------------------------------

bool ZRDate::IsLeapYear(int year) {
  if (year < kMinYear || year > kMaxYear) return false;
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int ZRDate::DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthLength[month - 1];
}

// The month is checked before the day, as DaysInMonth answers 0 for a month that does not exist.
bool ZRDate::IsValidDate(int year, int month, int day) {
  return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// ---- reading ----------------------------------------------------------------

bool ZRDate::IsValid() const { return IsValidDate(m_year, m_month, m_day); }
int ZRDate::GetYear() const { return IsValid() ? m_year : 0; }
int ZRDate::GetMonth() const { return IsValid() ? m_month : 0; }
int ZRDate::GetDay() const { return IsValid() ? m_day : 0; }
int ZRDate::GetQuarter() const { return IsValid() ? (m_month + 2) / 3 : 0; }

int ZRDate::GetDayOfWeek() const {
  return IsValid() ? WeekdayOfCount(CountOf(m_year, m_month, m_day)) : 0;
}

int ZRDate::GetDayOfYear() const {
  if (!IsValid()) return 0;
  // The table holds the days of a common year, so dates after February of a leap year need one
  // more: 1 March 2012 is 1 + 59 + 1 = 61.
  return m_day + kDaysBefore[m_month - 1] + (m_month > 2 && IsLeapYear(m_year) ? 1 : 0);
}

// An invalid date counts 0, which lies below the count of every valid date. The comparison
// operators rely on this.
int ZRDate::GetDayCount() const {
  return IsValid() ? static_cast<int>(CountOf(m_year, m_month, m_day)) : 0;
}

// Numbers the days from 1 January 2010 as 1. Earlier dates give 0 and negative numbers, so 0
// cannot mark an invalid date and INT_MIN does.
int ZRDate::GetDayNumber() const { return IsValid() ? GetDayCount() - 734137 : INT_MIN; }

// Five bits hold the day, the next four the month and the bits above them the year less 1000. 1
// January 2010 gives 1010 * 512 + 32 + 1 = 517,153. Because the year is on top, packed values sort
// like their dates.
int32_t ZRDate::GetDbValue() const {
  return IsValid() ? ((m_year - 1000) << 9) | (m_month << 5) | m_day : 0;
}

// The year to which the date's week belongs. A week runs from Monday to Sunday and belongs to the
// year of its Thursday, which lies at m_day - w + 4. Friday 1 January 2010 gives 1 - 5 = -4, so
// its week belongs to 2009; Wednesday 31 December 2008 gives 31 - 3 = 28, so its week belongs to
// 2009 too.
int ZRDate::GetWeekYear() const {
  if (!IsValid()) return m_year;
  const int w = GetDayOfWeek();
  if (m_month == 1 && m_day <= 3 && m_day - w < -3) return m_year - 1;
  if (m_month == 12 && m_day >= 29 && m_day - w >= 28) return m_year + 1;
  return m_year;
}

int ZRDate::GetWeek() const {
  if (!IsValid()) return 0;
  const int d = WeekdayOfCount(CountOf(m_year, 1, 1));
  // Shifts the day of the year so that the Monday of week 1 becomes 1. With 1 January 2010 on a
  // Friday (5) the shift is -3: Monday 4 January gives 1, and 1 to 3 January give 0 or less and
  // fall into the previous year.
  const int e = GetDayOfYear() + (d <= 4 ? d - 1 : d - 8);
  if (e <= 0) {
    // The last week of the previous year; 1 January 1000 lies outside the calendar,
    // so its weekday comes from the count directly.
    const int prev = WeekdayOfCount(CountOf(m_year - 1, 1, 1));
    // This point is reached only when 1 January is a Friday, Saturday or Sunday. The previous year
    // then has 53 weeks exactly when it began on a Wednesday or Thursday: 2009 began on a
    // Thursday, so 1 January 2010 lies in week 53.
    return prev < 5 ? 53 : 52;
  }
  const int w = (e + 6) / 7;
  // The last days of December can already belong to week 1 of the next year. 31 December 2008
  // reaches 53 by counting, but its week year is 2009.
  if (w >= 52 && GetWeekYear() > m_year) return 1;
  return w;
}

// ---- setting ----------------------------------------------------------------

void ZRDate::Set(int year, int month, int day) {
  // All three checks come before the first assignment, so a refused date leaves the object as it
  // was. The month must be checked before DaysInMonth is asked.
  if (year < kMinYear || year > kMaxYear) ZRRaiseDateError(ZRDATE_ERR_YEAR);
  if (month < 1 || month > 12) ZRRaiseDateError(ZRDATE_ERR_MONTH);
  if (day < 1 || day > DaysInMonth(year, month)) ZRRaiseDateError(ZRDATE_ERR_DAY);
  m_year = year;
  m_month = month;
  m_day = day;
}

// Inverse of GetDbValue, with 0 as the empty date. 517,153 splits into 1010 + 1000 = 2010, month 1
// and day 1. The bit fields can hold values such as month 15 or 31 February, hence the full check
// before anything is stored.
void ZRDate::SetDbValue(int32_t packed) {
  if (packed == 0) {
    m_year = m_month = m_day = 0;
    return;
  }
  // A negative value has no date: its year bits would lie below 1000.
  const int year = packed < 0 ? 0 : (packed >> 9) + 1000;
  const int month = (packed >> 5) & 15;
  const int day = packed & 31;
  if (!IsValidDate(year, month, day)) ZRRaiseDateError(ZRDATE_ERR_DBVALUE);
  m_year = year;
  m_month = month;
  m_day = day;
}

void ZRDate::SetSpecial(int code) {
  if (code == SPECIAL_EMPTY) {
    m_year = m_month = m_day = 0;
    return;
  }
  if (code == SPECIAL_MIN) {
    m_year = kMinYear;
    m_month = 1;
    m_day = 1;
    return;
  }
  // Any other code leaves the date unchanged and does not read the clock.
  if (code < SPECIAL_TODAY || code > SPECIAL_YEAR_LAST) return;

  const ZRClockReading now = ZRReadLocalClock();
  if (!IsValidDate(now.year, now.month, now.day)) ZRRaiseDateError(ZRDATE_ERR_RANGE);
  // The steps run on a copy of today, which is stored only at the end.
  ZRDate r;
  r.m_year = now.year;
  r.m_month = now.month;
  r.m_day = now.day;
  // A move that would leave the calendar (yesterday on its first day, the
  // Sunday of its last week) is refused by AddDays and leaves today.
  switch (code) {
    case SPECIAL_TODAY: break;
    case SPECIAL_YESTERDAY: r.AddDays(-1); break;
    case SPECIAL_TOMORROW: r.AddDays(1); break;
    // With Monday as 1, a Wednesday (3) moves by -2 to Monday here, and by 7 - 3 = 4 to Sunday for
    // the last day of the week.
    case SPECIAL_WEEK_FIRST: r.AddDays(1 - r.GetDayOfWeek()); break;
    case SPECIAL_MONTH_FIRST: r.m_day = 1; break;
    case SPECIAL_YEAR_FIRST: r.m_month = 1; r.m_day = 1; break;
    case SPECIAL_WEEK_LAST: r.AddDays(7 - r.GetDayOfWeek()); break;
    case SPECIAL_MONTH_LAST: r.m_day = DaysInMonth(r.m_year, r.m_month); break;
    case SPECIAL_YEAR_LAST: r.m_month = 12; r.m_day = 31; break;
    default: break;
  }
  m_year = r.m_year;
  m_month = r.m_month;
  m_day = r.m_day;
}

void ZRDate::SetText(const ZRString& text, const ZRString& picture) {
  if (text.empty()) {
    SetSpecial(SPECIAL_EMPTY);
    return;
  }
  ZRDateFormatInterpreter interpreter(picture.empty() ? ZRDefaultDatePicture() : picture);
  int year = 0, month = 0, day = 0;
  // ParseDateText accepts any day from 1 to 31, so the length of the month is checked here; 31
  // February ends as a text error, not a day error. Only the sign of the returned position
  // matters, so text behind the last element is ignored.
  if (ParseDateText(text, interpreter, year, month, day, 0) < 0 || !IsValidDate(year, month, day)) {
    ZRRaiseDateError(ZRDATE_ERR_TEXT);
  }
  Set(year, month, day);
}

// ---- text -------------------------------------------------------------------

void ZRDate::FillDateElements(ZRDateFormatInterpreter& in) const {
  in.ResetCursor();
  for (int kind = in.NextOpenToken(); kind != ZRDateFormatInterpreter::kEnd; kind = in.NextOpenToken()) {
    const int index = in.GetCursor();
    switch (kind) {
      case ZRDateFormatInterpreter::kYear4: in.FillCurrent(std::to_string(m_year)); break;
      // The number is passed on without a leading zero: 2005 gives "5".
      case ZRDateFormatInterpreter::kYear2: in.FillCurrent(std::to_string(m_year % 100)); break;
      case ZRDateFormatInterpreter::kMonth: in.FillCurrent(std::to_string(m_month)); break;
      case ZRDateFormatInterpreter::kDay: in.FillCurrent(std::to_string(m_day)); break;
      // Names are words: they are never padded with zeros.
      case ZRDateFormatInterpreter::kMonthName:
        in.SetTokenText(index, theLocale.GetMonthName(m_month), true);
        break;
      case ZRDateFormatInterpreter::kMonthAbbrev:
        in.SetTokenText(index, theLocale.GetMonthAbbrev(m_month), true);
        break;
      case ZRDateFormatInterpreter::kWeekdayName:
        in.SetTokenText(index, theLocale.GetDayName(GetDayOfWeek()), true);
        break;
      case ZRDateFormatInterpreter::kWeekdayAbbrev:
        in.SetTokenText(index, theLocale.GetDayAbbrev(GetDayOfWeek()), true);
        break;
      default: break;  // time elements are left for a later filler
    }
  }
}

ZRString ZRDate::FormatPicture(ZRDateFormatInterpreter& interpreter) const {
  if (!IsValid()) return ZRString();
  FillDateElements(interpreter);
  // A picture that is not completely filled gives the empty text instead of a partial one. Time
  // elements are not filled here, so they have to be filled before the call.
  return interpreter.AllFilled() ? interpreter.GetText() : ZRString();
}

ZRString ZRDate::Format(const ZRString& picture) const {
  if (!IsValid()) return ZRString();
  ZRDateFormatInterpreter interpreter(picture.empty() ? ZRDefaultDatePicture() : picture);
  return FormatPicture(interpreter);
}

ZRString ZRDate::FormatById(unsigned resourceId) const {
  std::string picture;
  // An id that is not found leads to an empty picture, for which Format takes the default date
  // picture.
  if (!korvel::host::FindResourceString(resourceId, picture)) picture.clear();
  if (picture.size() > 254) picture.resize(254);  // the application reads into 255 characters
  return Format(ZRString(picture));
}

// ---- arithmetic -------------------------------------------------------------

int ZRDate::AddYears(int n) {
  if (!IsValid()) return 0;
  // Added in 64 bits, so that a large n cannot overflow before the range check.
  const int64_t year = static_cast<int64_t>(m_year) + n;
  if (year < kMinYear || year > kMaxYear) return 0;
  const int y = static_cast<int>(year);
  // 29 February has no counterpart in a common year and moves on to 1 March: 29 February 2012 plus
  // one year is 1 March 2013.
  if (m_month == 2 && m_day == 29 && !IsLeapYear(y)) {
    m_month = 3;
    m_day = 1;
  }
  m_year = y;
  return 1;
}

int ZRDate::AddMonths(int n) {
  if (!IsValid()) return 0;
  // Counts months from year 0 with January as 0, so carrying over the year is a plain division. 15
  // November 2010 plus 3 gives 2010 * 12 + 10 + 3 = 24,133, which is year 2011, rest 1: February
  // 2011.
  const int64_t index = static_cast<int64_t>(m_year) * 12 + (m_month - 1) + n;
  int64_t year = index / 12;
  int64_t month0 = index % 12;
  // Division truncates towards zero, so a negative index leaves a negative rest, which is moved
  // into 0..11 by borrowing a year.
  if (month0 < 0) {
    month0 += 12;
    --year;
  }
  // A result outside the calendar is refused like AddYears does.
  if (year < kMinYear || year > kMaxYear) return 0;
  const int y = static_cast<int>(year);
  const int m = static_cast<int>(month0) + 1;
  int d = m_day;
  if (m == 2 && d == 28 && IsLeapYear(y)) d = 29;
  else if (d > kMonthLength[m - 1]) d = kMonthLength[m - 1];
  m_year = y;
  m_month = m;
  m_day = d;
  return 1;
}

int ZRDate::AddWeeks(int n) {
  // The product is formed in 64 bits; a number of days that does not fit an int is refused instead
  // of wrapping round.
  const int64_t days = static_cast<int64_t>(n) * 7;
  if (days < INT_MIN || days > INT_MAX) return 0;
  return AddDays(static_cast<int>(days));
}

int ZRDate::AddDays(int n) {
  if (!IsValid()) return 0;
  const int64_t target = CountOf(m_year, m_month, m_day) + n;
  // FromCount searches only the valid years, so a target outside them must be refused before the
  // call. The date is then still unchanged.
  if (target < CountOf(kMinYear, 1, 1) || target > CountOf(kMaxYear, 12, 31)) return 0;
  FromCount(target, m_year, m_month, m_day);
  return 1;
}

// Full years from this date to the other, negative when the other is earlier. A year not yet
// completed is taken off towards zero: 15 June 2000 to 14 June 2010 compares 615 with 614 and
// gives 9, and the reverse gives -9.
int ZRDate::YearsBetween(const ZRDate& other) const {
  if (!IsValid() || !other.IsValid()) ZRRaiseDateError(ZRDATE_ERR_OPERAND);
  int r = other.m_year - m_year;
  const int mine = m_month * 100 + m_day;
  const int theirs = other.m_month * 100 + other.m_day;
  if (r < 0 && mine < theirs) ++r;
  else if (r > 0 && theirs < mine) --r;
  return r;
}

// Whole weeks, cut towards zero: 13 days give 1 and -13 days give -1.
int ZRDate::WeeksBetween(const ZRDate& other) const { return ZRDate::DaysBetween(other) / 7; }

// Positive when the other date is later, which is the opposite sign of this date minus the other
// by operator-.
int ZRDate::DaysBetween(const ZRDate& other) const {
  if (!IsValid() || !other.IsValid()) ZRRaiseDateError(ZRDATE_ERR_OPERAND);
  return other.GetDayCount() - GetDayCount();
}

// ---- reading text -----------------------------------------------------------

int ZRPlaceTwoDigitYear(int yy, int currentYear) {
  if (yy < 0 || yy > 99) return 0;
  const int base = currentYear - ((currentYear % 100) + 100) % 100;
  for (int century = -100; century <= 100; century += 100) {
    const int candidate = base + century + yy;
    const int distance = candidate > currentYear ? candidate - currentYear : currentYear - candidate;
    if (distance <= 20) return candidate;
  }
  return 0;
}

// Answers the position behind the last element read, or -1 when year, month or day is missing. The
// three results are cleared first and may be partly filled after a failure. The day is not checked
// against the length of the month; that is left to the caller.
int ParseDateText(const ZRString& text, ZRDateFormatInterpreter& in, int& year, int& month, int& day, int start) {
  year = month = day = 0;
  int pos = start < 0 ? 0 : start;
  if (pos > text.GetLength()) pos = text.GetLength();
  bool haveClock = false;
  ZRClockReading now;
  // The clock is read at most once per call, and only when needed, so a year and a month filled in
  // from it belong to the same moment.
  auto clock = [&]() -> const ZRClockReading& {
    if (!haveClock) {
      now = ZRReadLocalClock();
      haveClock = true;
    }
    return now;
  };

  in.ResetCursor();
  for (int kind = in.NextOpenToken(); kind != ZRDateFormatInterpreter::kEnd; kind = in.NextOpenToken()) {
    bool any = false;
    switch (kind) {
      case ZRDateFormatInterpreter::kYear4: {
        int value = ReadDigits(text, pos, 4, any);
        if (!any) value = clock().year;
        else if (value < 100) value = ZRPlaceTwoDigitYear(value, clock().year);
        // Also refuses a two-digit year that could not be placed, which arrives here as 0, and
        // three-digit years such as 500.
        if (value < 1001 || value > 2999) return -1;
        year = value;
        break;
      }
      case ZRDateFormatInterpreter::kYear2: {
        int value = ReadDigits(text, pos, 2, any);
        if (!any) value = clock().year % 100;
        const int placed = ZRPlaceTwoDigitYear(value, clock().year);
        // A year that cannot be placed leaves the result as it is; if no other element sets it,
        // the final check fails.
        if (placed != 0) year = placed;
        break;
      }
      case ZRDateFormatInterpreter::kMonth: {
        const int before = pos;
        int value = ReadDigits(text, pos, 2, any);
        if (!any) value = clock().month;
        if (value >= 1 && value <= 12) month = value;
        else pos = before;
        break;
      }
      case ZRDateFormatInterpreter::kMonthName:
      case ZRDateFormatInterpreter::kMonthAbbrev: {
        const int m = FindMonthName(text, pos, kind == ZRDateFormatInterpreter::kMonthAbbrev);
        // Unlike a numeric month without digits, a missing name is not replaced by the current
        // month.
        if (m < 0) return -1;
        month = m;
        break;
      }
      case ZRDateFormatInterpreter::kDay: {
        const int before = pos;
        const int value = ReadDigits(text, pos, 2, any);
        // The day has no default from the clock: without a usable day the whole text is refused.
        if (any && value >= 1 && value <= 31) day = value;
        else pos = before;
        break;
      }
      default: break;
    }
  }
  return (year != 0 && month != 0 && day != 0) ? pos : -1;
}

// ---- operators --------------------------------------------------------------

bool operator==(const ZRDate& a, const ZRDate& b) { return a.GetDayCount() == b.GetDayCount(); }
// All six comparisons use the day count, so two invalid dates are equal and an invalid date sorts
// before every valid one.
bool operator!=(const ZRDate& a, const ZRDate& b) { return a.GetDayCount() != b.GetDayCount(); }
bool operator<(const ZRDate& a, const ZRDate& b) { return a.GetDayCount() < b.GetDayCount(); }
bool operator<=(const ZRDate& a, const ZRDate& b) { return a.GetDayCount() <= b.GetDayCount(); }
bool operator>(const ZRDate& a, const ZRDate& b) { return a.GetDayCount() > b.GetDayCount(); }
bool operator>=(const ZRDate& a, const ZRDate& b) { return a.GetDayCount() >= b.GetDayCount(); }

ZRDate operator+(const ZRDate& date, int days) {
  ZRDate r(date);
  // AddDays answers 0 for an invalid date as well as for a result outside the calendar, so both
  // raise the range error.
  if (!r.AddDays(days)) ZRRaiseDateError(ZRDATE_ERR_RANGE);
  return r;
}

ZRDate operator-(const ZRDate& date, int days) {
  // INT_MIN has no positive counterpart in an int, so -days would overflow.
  if (days == INT_MIN) ZRRaiseDateError(ZRDATE_ERR_RANGE);
  ZRDate r(date);
  if (!r.AddDays(-days)) ZRRaiseDateError(ZRDATE_ERR_RANGE);
  return r;
}

int operator-(const ZRDate& a, const ZRDate& b) {
  // Without this check an invalid operand would count as 0 and give a huge difference that looks
  // like a result.
  if (!a.IsValid() || !b.IsValid()) ZRRaiseDateError(ZRDATE_ERR_OPERAND);
  return a.GetDayCount() - b.GetDayCount();
}
