// Times and timestamps written through pictures from the input, their database
// forms and their arithmetic: no crash, no sanitizer report, bounded time, and the
// invariants of the values hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/ZRTime.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

template <class T>
T Take(const uint8_t*& data, size_t& size) {
  T v{};
  if (size >= sizeof v) {
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    size -= sizeof v;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const int32_t timeValue = Take<int32_t>(data, size);
  const double stampValue = Take<double>(data, size);
  const int32_t amount = Take<int32_t>(data, size);
  const uint8_t op = Take<uint8_t>(data, size);
  const ZRString picture(std::string(reinterpret_cast<const char*>(data), size));

  ZRTime time(12, 0, 0, 0);
  try {
    time.SetDbValue(timeValue);
    Check(static_cast<uint32_t>(timeValue) <= 8640001u);
  } catch (const ZRSetTimeException& e) {
    Check(e.GetReason() == ZRTIME_ERR_DBVALUE);
    Check(time.GetDbValue() == 12 * ZRTime::kHour);
  }
  const ZRString text = time.Format(picture);
  Check(time.IsValid() || text.empty());
  if (time.IsValid()) Check(time.Format().size() == 11);

  ZRTimestamp stamp(ZRDate(2024, 3, 5), ZRTime(13, 5, 9, 7));
  const double before = stamp.GetDbValue();
  try {
    stamp.SetDbValue(stampValue);
    // 0 is the smallest timestamp; anything else stores back as it was read.
    Check(!stamp.IsValid() || stampValue == 0.0 || stamp.GetDbValue() == std::floor(stampValue));
  } catch (const ZRSetDateTimeException& e) {
    Check(e.GetReason() == ZRDATETIME_ERR_DBVALUE);
    Check(stamp.GetDbValue() == before);
  }
  (void)stamp.Format(picture);
  (void)stamp.Format();

  // Adds: a time stays a time; a timestamp moves by exactly the amount or not at all.
  ZRTime moved(time);
  const int unit = op % 4;
  const int done = unit == 0 ? moved.AddHours(amount) : unit == 1 ? moved.AddMinutes(amount)
                   : unit == 2 ? moved.AddSeconds(amount) : moved.AddHundredths(amount);
  Check(done ? moved.IsValid() : moved.GetDbValue() == time.GetDbValue());

  if (stamp.IsValid()) {
    ZRTimestamp later(stamp);
    const int64_t hundredths = unit == 0 ? int64_t{amount} * ZRTime::kHour
                               : unit == 1 ? int64_t{amount} * ZRTime::kMinute
                               : unit == 2 ? int64_t{amount} * ZRTime::kSecond : int64_t{amount};
    const int ok = unit == 0 ? later.AddHours(amount) : unit == 1 ? later.AddMinutes(amount)
                   : unit == 2 ? later.AddSeconds(amount) : later.AddHundredths(amount);
    if (ok) {
      Check(later.IsValid());
      const int64_t days = stamp.Date().DaysBetween(later.Date());
      const int64_t measured = days * ZRTime::kDay + (later.Time().GetDbValue() - stamp.Time().GetDbValue());
      Check(measured == hundredths);
    } else {
      Check(later == stamp);
    }
  }
  return 0;
}
