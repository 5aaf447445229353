#pragma once
// ZRDate: the calendar date of the model. A Gregorian date of the years 1001 to
// 2999 with an empty state (year, month and day all 0). It converts to and from its
// packed database form, to and from text through a date picture, and does calendar
// arithmetic. Bad input raises ZRSetDateException and leaves the date unchanged;
// the Add operations never raise: they answer 0 and change nothing when refused.

#include <cstdint>
#include <functional>

#include "support/ZRException.h"
#include "support/ZRString.h"

class ZRDateFormatInterpreter;

// Default pictures shared by the date and time types.
inline constexpr const char kZRDatePicture[] = "TT.MM.JJJJ";
inline constexpr const char kZRTimePicture[] = "HH:mm:ss,ss";
inline constexpr const char kZRTimestampPicture[] = "TT.MM.JJJJ HH:mm:ss,ss";
const ZRString& ZRDefaultDatePicture();       // "TT.MM.JJJJ"
const ZRString& ZRDefaultTimePicture();       // "HH:mm:ss,ss"
const ZRString& ZRDefaultTimestampPicture();  // date picture, " ", time picture

// Reason codes of ZRSetDateException.
enum ZRDateError : int {
  ZRDATE_ERR_YEAR = 0,
  ZRDATE_ERR_QUARTER = 1,
  ZRDATE_ERR_MONTH = 2,
  ZRDATE_ERR_WEEK = 3,
  ZRDATE_ERR_DAY = 4,
  ZRDATE_ERR_DBVALUE = 5,
  ZRDATE_ERR_TEXT = 6,
  ZRDATE_ERR_RANGE = 7,
  ZRDATE_ERR_OPERAND = 8,
  ZRDATE_ERR_UNKNOWN = 9
};
// Text of a reason alone ("not a correct year", ...); "unknown error" outside 0..8.
const char* ZRDateReasonText(int reason);
// The whole error text of a ZRSetDateException: "DateError: " and the reason's text.
ZRString ZRDateErrorString(int reason);
// Raises ZRSetDateException (no trace line); a reason outside 0..9 is stored as 9.
[[noreturn]] void ZRRaiseDateError(int reason);

// The local clock, read through the C library; replaceable so tests can fix "now".
struct ZRClockReading {
  int year = 0, month = 0, day = 0;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
using ZRClockHook = std::function<ZRClockReading()>;
// Installs a clock and returns the previous one (an empty hook restores the C library's).
ZRClockHook ZRSetClockHook(ZRClockHook hook);
ZRClockReading ZRReadLocalClock();

class ZRDate {
 public:
  // Special dates of SetSpecial.
  enum : int {
    SPECIAL_EMPTY = 0,
    SPECIAL_MIN = 1,        // 1 January 1001
    SPECIAL_TODAY = 2,
    SPECIAL_YESTERDAY = 3,
    SPECIAL_TOMORROW = 4,
    SPECIAL_WEEK_FIRST = 5,   // Monday of the current week
    SPECIAL_MONTH_FIRST = 6,
    SPECIAL_YEAR_FIRST = 7,
    SPECIAL_WEEK_LAST = 8,    // Sunday of the current week
    SPECIAL_MONTH_LAST = 9,
    SPECIAL_YEAR_LAST = 10
  };

  ZRDate() = default;
  explicit ZRDate(int special);              // empty, then SetSpecial when non-zero
  ZRDate(int year, int month, int day);      // raises like Set
  explicit ZRDate(const ZRString& text);     // SetText with the default picture
  explicit ZRDate(const char* text) : ZRDate(ZRString(text)) {}
  ZRDate(const ZRDate& other);               // a source that is not valid gives empty
  ZRDate& operator=(const ZRDate& other);
  virtual ~ZRDate();

  // Packed database form: ((year - 1000) << 9) | (month << 5) | day, 0 for empty.
  // A value that is no valid date raises reason 5 and changes nothing.
  virtual void SetDbValue(int32_t packed);
  // Fills the date elements of the interpreter; the text when every element is
  // filled, else the empty text.
  virtual ZRString FormatPicture(ZRDateFormatInterpreter& interpreter) const;
  // The empty text when not valid; the empty picture means "TT.MM.JJJJ".
  virtual ZRString Format(const ZRString& picture) const;
  // Format with the picture held by the resource string id (empty when missing).
  virtual ZRString FormatById(unsigned resourceId) const;
  // Arithmetic: 1 done, 0 refused (date unchanged; a date that is not valid is refused).
  virtual int AddYears(int n);
  virtual int AddMonths(int n);
  virtual int AddWeeks(int n);
  virtual int AddDays(int n);
  // Counts from this date to other, positive when other is later; raise reason 8
  // when either date is not valid.
  virtual int YearsBetween(const ZRDate& other) const;
  virtual int WeeksBetween(const ZRDate& other) const;
  virtual int DaysBetween(const ZRDate& other) const;

  ZRString Format() const { return Format(ZRString()); }
  ZRDate& FromDbValue(int32_t packed) { ZRDate::SetDbValue(packed); return *this; }

  // Reading: 0 for a date that is not valid.
  bool IsValid() const;
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetQuarter() const;
  int GetDayOfWeek() const;  // 1 Monday .. 7 Sunday
  int GetDayOfYear() const;
  int GetWeek() const;       // ISO 8601 week
  int GetWeekYear() const;   // year of the ISO week (the stored year when not valid)
  int GetDayCount() const;   // days since a fixed origin; 1 Jan 2010 is 734,138
  int GetDayNumber() const;  // 1 Jan 2010 is 1; INT32_MIN when not valid
  int32_t GetDbValue() const;

  // Setting: raise ZRSetDateException and keep the old value on bad input.
  void Set(int year, int month, int day);
  void SetSpecial(int code);
  void SetText(const ZRString& text, const ZRString& picture);
  void SetText(const ZRString& text) { SetText(text, ZRString()); }

  static bool IsLeapYear(int year);
  static bool IsValidDate(int year, int month, int day);
  // Days of the month (February of a leap year 29); 0 for a month outside 1..12.
  static int DaysInMonth(int year, int month);

 protected:
  // Fills the date elements of an interpreter that is already walking; used by the
  // timestamp, which fills the time elements of the same interpreter afterwards.
  void FillDateElements(ZRDateFormatInterpreter& interpreter) const;

  int32_t m_year = 0;
  int32_t m_month = 0;
  int32_t m_day = 0;
};

// Reads year, month and day out of text by the picture's date elements, starting at
// start. Separators of the picture are not compared with the text. Answers the
// position behind the last value read when year, month and day were all found,
// else -1. Never raises.
int ParseDateText(const ZRString& text, ZRDateFormatInterpreter& interpreter, int& year, int& month,
                  int& day, int start = 0);
// Century window for a two-digit year: the year ending in yy that lies at most 20
// years from currentYear; 0 when there is none.
int ZRPlaceTwoDigitYear(int yy, int currentYear);

// Comparisons by day count; dates that are not valid count 0 (equal to each other,
// before every valid date). Never raise.
bool operator==(const ZRDate& a, const ZRDate& b);
bool operator!=(const ZRDate& a, const ZRDate& b);
bool operator<(const ZRDate& a, const ZRDate& b);
bool operator<=(const ZRDate& a, const ZRDate& b);
bool operator>(const ZRDate& a, const ZRDate& b);
bool operator>=(const ZRDate& a, const ZRDate& b);
// date + n, date - n: moved by n days; reason 7 when the move is refused.
ZRDate operator+(const ZRDate& date, int days);
ZRDate operator-(const ZRDate& date, int days);
// Day-count difference left minus right; reason 8 when either is not valid.
int operator-(const ZRDate& a, const ZRDate& b);
