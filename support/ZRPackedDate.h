#pragma once
// ZRPackedDate and ZRPackedTimestamp: a date (a date and a time of day) kept in
// the members of objects that exist by the ten thousand, in the packed form of
// its column (4 bytes a date, 8 a timestamp) instead of the value objects with
// their tables of virtual functions (24 and 40 bytes).
//
// They hold what a ZRDate or ZRTimestamp member holds after any assignment: a
// copy or an assignment keeps a valid date and empties any other, and a time is
// always valid or empty. So the packed forms give back exactly the value that
// was put in.

#include <cstdint>

#include "support/ZRTime.h"

class ZRPackedDate {
 public:
  ZRPackedDate() = default;
  ZRPackedDate(const ZRDate& date) : m_date(date.GetDbValue()) {}

  ZRDate Get() const {
    ZRDate date;
    date.FromDbValue(m_date);
    return date;
  }
  operator ZRDate() const { return Get(); }
  bool IsValid() const { return m_date != 0; }

 private:
  // ZRDate::GetDbValue: 0 for the empty date.
  std::int32_t m_date = 0;
};

class ZRPackedTimestamp {
 public:
  ZRPackedTimestamp() = default;
  ZRPackedTimestamp(const ZRTimestamp& stamp) : m_date(stamp.Date().GetDbValue()), m_time(stamp.Time().GetDbValue()) {}

  ZRTimestamp Get() const {
    ZRTimestamp stamp;
    stamp.Date().ZRDate::SetDbValue(m_date);
    stamp.Time().ZRTime::SetDbValue(m_time);
    return stamp;
  }
  operator ZRTimestamp() const { return Get(); }
  bool IsValid() const { return m_date != 0 && m_time != ZRTime::kEmpty; }

 private:
  // ZRDate::GetDbValue and ZRTime::GetDbValue: 0 and ZRTime::kEmpty when empty.
  std::int32_t m_date = 0;
  std::int32_t m_time = ZRTime::kEmpty;
};
