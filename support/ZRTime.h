#pragma once
// ZRTime: a time of day held as hundredths of a second since midnight, 0 to
// 8,640,000 (24:00:00,00 included); 8,640,001 is the empty time.
// ZRTimestamp: a date and a time of day in one value; its database form is one
// double, packed date x 8,640,000 + hundredths, 8,847,360,000,000 for empty.
// Bad input raises ZRSetTimeException / ZRSetDateTimeException and changes
// nothing; the Add operations never raise: they answer 0 and change nothing.

#include <cstdint>

#include "support/ZRDate.h"
#include "support/ZRException.h"
#include "support/ZRString.h"

// Reason codes of ZRSetTimeException.
enum ZRTimeError : int {
  ZRTIME_ERR_HOUR = 0,
  ZRTIME_ERR_MINUTE = 1,
  ZRTIME_ERR_SECOND = 2,
  ZRTIME_ERR_HUNDREDTH = 3,
  ZRTIME_ERR_DBVALUE = 4,
  ZRTIME_ERR_TEXT = 5,
  ZRTIME_ERR_RANGE = 6,
  ZRTIME_ERR_OPERAND = 7,
  ZRTIME_ERR_UNKNOWN = 8
};
// Reason codes of ZRSetDateTimeException: 0..4 as the date's, 5..13 the time's + 5.
enum ZRDateTimeError : int {
  ZRDATETIME_ERR_YEAR = 0,
  ZRDATETIME_ERR_QUARTER = 1,
  ZRDATETIME_ERR_MONTH = 2,
  ZRDATETIME_ERR_WEEK = 3,
  ZRDATETIME_ERR_DAY = 4,
  ZRDATETIME_ERR_HOUR = 5,
  ZRDATETIME_ERR_MINUTE = 6,
  ZRDATETIME_ERR_SECOND = 7,
  ZRDATETIME_ERR_HUNDREDTH = 8,
  ZRDATETIME_ERR_DBVALUE = 9,
  ZRDATETIME_ERR_TEXT = 10,
  ZRDATETIME_ERR_RANGE = 11,
  ZRDATETIME_ERR_OPERAND = 12,
  ZRDATETIME_ERR_UNKNOWN = 13
};
const char* ZRTimeReasonText(int reason);      // "unknown error" outside 0..7
const char* ZRDateTimeReasonText(int reason);  // "unknown error" outside 0..12
ZRString ZRTimeErrorString(int reason);        // "TimeError: " + reason text
ZRString ZRDateTimeErrorString(int reason);    // "DateTimeError: " + reason text
[[noreturn]] void ZRRaiseTimeError(int reason);      // outside 0..8 stored as 8
[[noreturn]] void ZRRaiseDateTimeError(int reason);  // outside 0..13 stored as 13
// Translation of part failures into date-time reasons.
int ZRDateTimeReasonFromDate(int dateReason);  // 0..4 stay, 5..8 -> 9..12, else 13
int ZRDateTimeReasonFromTime(int timeReason);  // 0..8 -> 5..13, else 13

class ZRTime {
 public:
  static constexpr int32_t kHour = 360000;
  static constexpr int32_t kMinute = 6000;
  static constexpr int32_t kSecond = 100;
  static constexpr int32_t kDay = 8640000;
  static constexpr int32_t kEmpty = 8640001;

  enum : int { SPECIAL_EMPTY = 0, SPECIAL_MIDNIGHT = 1, SPECIAL_NOW = 2 };

  explicit ZRTime(int special = SPECIAL_EMPTY);
  ZRTime(int hours, int minutes, int seconds, int hundredths);  // raises like Set
  ZRTime(const ZRTime& other) = default;  // copies the value unchanged
  ZRTime& operator=(const ZRTime& other) = default;
  virtual ~ZRTime();

  // Stores 0..8,640,001 (8,640,001 empty); any other value raises reason 4.
  virtual void SetDbValue(int32_t value);
  virtual ZRString FormatPicture(ZRDateFormatInterpreter& interpreter) const;
  // The empty text when not valid; the empty picture gives "hh:mm:ss:hh" (two digits each).
  virtual ZRString Format(const ZRString& picture) const;
  virtual ZRString FormatById(unsigned resourceId) const;
  // 1 done, 0 refused (value unchanged): moves before midnight and a time that is
  // not valid are refused; moves past midnight wrap.
  virtual int AddHours(int n);
  virtual int AddMinutes(int n);
  virtual int AddSeconds(int n);
  virtual int AddHundredths(int n);
  // (other - this) in the unit, truncated toward zero; reason 7 when either is not valid.
  virtual int HoursBetween(const ZRTime& other) const;
  virtual int MinutesBetween(const ZRTime& other) const;
  virtual int SecondsBetween(const ZRTime& other) const;
  virtual int HundredthsBetween(const ZRTime& other) const;

  ZRString Format() const { return Format(ZRString()); }

  bool IsValid() const { return m_value >= 0 && m_value <= kDay; }
  int32_t GetDbValue() const { return IsValid() ? m_value : kEmpty; }
  int GetHours() const;        // 24 when not valid
  int GetMinutes() const;      // 60 when not valid
  int GetSeconds() const;      // 60 when not valid
  int GetHundredths() const;   // 100 when not valid

  // Raises reasons 0..3 for hours above 24, minutes, seconds above 59, hundredths above 99.
  void Set(int hours, int minutes, int seconds, int hundredths);
  void SetSpecial(int code);

  // Splits value into its parts; for a value outside 0..8,640,000 gives 24, 60, 60,
  // 100 and answers false.
  static bool SplitTime(int32_t value, int& hours, int& minutes, int& seconds, int& hundredths);

 protected:
  void FillTimeElements(ZRDateFormatInterpreter& interpreter) const;
  // Shared add: amount already in hundredths and below one day in magnitude.
  int AddReduced(int64_t hundredths);

  int32_t m_value = kEmpty;
};

// Comparisons by GetDbValue: a time that is not valid sorts after every valid time.
bool operator==(const ZRTime& a, const ZRTime& b);
bool operator!=(const ZRTime& a, const ZRTime& b);
bool operator<(const ZRTime& a, const ZRTime& b);
bool operator<=(const ZRTime& a, const ZRTime& b);
bool operator>(const ZRTime& a, const ZRTime& b);
bool operator>=(const ZRTime& a, const ZRTime& b);

class ZRTimestamp : public ZRDate, public ZRTime {
 public:
  static constexpr double kEmptyDbValue = 8847360000000.0;  // 1,024,000 x 8,640,000

  enum : int { SPECIAL_EMPTY = 0, SPECIAL_MIN = 1, SPECIAL_NOW = 2 };

  explicit ZRTimestamp(int special = SPECIAL_EMPTY);
  // The date (empty when not valid) with the empty time.
  explicit ZRTimestamp(const ZRDate& date);
  ZRTimestamp(const ZRDate& date, const ZRTime& time);
  ZRTimestamp(const ZRTimestamp& other);
  ZRTimestamp& operator=(const ZRTimestamp& other);
  ZRTimestamp& operator=(const ZRDate& date);  // that date with the empty time
  ~ZRTimestamp() override;

  // A timestamp is stored only as a double: the integer forms always raise reason 9.
  void SetDbValue(int32_t value) override;
  ZRString FormatPicture(ZRDateFormatInterpreter& interpreter) const override;
  // The empty text when not valid; the empty picture gives the date's plain text,
  // a blank and the time's plain text.
  ZRString Format(const ZRString& picture) const override;
  ZRString FormatById(unsigned resourceId) const override;

  // 0 -> 1 January 1001 00:00; 8,847,360,000,000 -> empty; anything that is no
  // packed date and time raises reason 9 and changes nothing.
  virtual void SetDbValue(double value);
  double GetDbValue() const;

  // Between operations of two timestamps (reason 12 when either part is not valid).
  virtual int HoursBetween(const ZRTimestamp& other) const;
  virtual int MinutesBetween(const ZRTimestamp& other) const;
  virtual int SecondsBetween(const ZRTimestamp& other) const;
  virtual int HundredthsBetween(const ZRTimestamp& other) const;
  virtual int YearsBetween(const ZRTimestamp& other) const;
  virtual int WeeksBetween(const ZRTimestamp& other) const;
  virtual int DaysBetween(const ZRTimestamp& other) const;
  // The date-only forms stay reachable; the time-only forms raise reason 12.
  using ZRDate::YearsBetween;
  using ZRDate::WeeksBetween;
  using ZRDate::DaysBetween;
  int HoursBetween(const ZRTime& other) const override;
  int MinutesBetween(const ZRTime& other) const override;
  int SecondsBetween(const ZRTime& other) const override;
  int HundredthsBetween(const ZRTime& other) const override;

  // Adds with day carries into the date part (negative amounts borrow days).
  int AddHours(int n) override;
  int AddMinutes(int n) override;
  int AddSeconds(int n) override;
  int AddHundredths(int n) override;

  ZRString Format() const { return Format(ZRString()); }
  bool IsValid() const { return ZRDate::IsValid() && ZRTime::IsValid(); }
  void SetSpecial(int code);
  using ZRDate::Set;
  using ZRTime::Set;

  ZRDate& Date() { return *this; }
  const ZRDate& Date() const { return *this; }
  ZRTime& Time() { return *this; }
  const ZRTime& Time() const { return *this; }

 private:
  int AddHundredthsCarry(int64_t hundredths);
};

// Comparisons: by the dates' day counts first, then by the times' GetDbValue.
bool operator==(const ZRTimestamp& a, const ZRTimestamp& b);
bool operator!=(const ZRTimestamp& a, const ZRTimestamp& b);
bool operator<(const ZRTimestamp& a, const ZRTimestamp& b);
bool operator<=(const ZRTimestamp& a, const ZRTimestamp& b);
bool operator>(const ZRTimestamp& a, const ZRTimestamp& b);
bool operator>=(const ZRTimestamp& a, const ZRTimestamp& b);
