// Date texts as users type them, read through a picture: no crash, no sanitizer
// report, and a date that was accepted is valid and reads back from its own text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/ZRDate.h"
#include "support/ZRDateFormatInterpreter.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // Layout: [selector][picture bytes ... '\n'][text bytes]. Selector bit 0 picks the
  // default picture instead of the one in the input.
  const char* p = reinterpret_cast<const char*>(data);
  const uint8_t selector = size > 0 ? data[0] : 0;
  const char* rest = size > 0 ? p + 1 : p;
  size_t restSize = size > 0 ? size - 1 : 0;
  const void* nl = std::memchr(rest, '\n', restSize);
  const size_t pictureSize = nl ? static_cast<size_t>(static_cast<const char*>(nl) - rest) : 0;
  const ZRString picture = (selector & 1) ? ZRString() : ZRString(std::string(rest, pictureSize));
  const ZRString text(std::string(rest + (nl ? pictureSize + 1 : 0), restSize - (nl ? pictureSize + 1 : 0)));

  ZRDate date(2020, 5, 6);
  bool accepted = true;
  try {
    date.SetText(text, picture);
  } catch (const ZRSetDateException& e) {
    accepted = false;
    Check(e.GetReason() == ZRDATE_ERR_TEXT);
    Check(date.GetDbValue() == ZRDate(2020, 5, 6).GetDbValue());  // unchanged
  }
  if (accepted && !text.empty()) {
    Check(date.IsValid());
    // The default text of an accepted date reads back as the same date.
    const ZRString written = date.Format();
    ZRDate back;
    back.SetText(written);
    Check(back == date);
  }

  // The picture also formats and parses on its own, from any start.
  ZRDateFormatInterpreter interpreter(picture);
  int y = 0, m = 0, d = 0;
  const int start = static_cast<int>(selector >> 1);
  const int end = ParseDateText(text, interpreter, y, m, d, start);
  Check(end == -1 || (end >= 0 && end <= text.GetLength()));
  (void)ZRDate(2024, 2, 29).Format(picture);
  (void)date.Format(picture);

  // Arithmetic with amounts taken from the text never leaves the calendar.
  if (text.size() >= 4) {
    int32_t n;
    std::memcpy(&n, text.data(), sizeof n);
    ZRDate moved(date);
    const int kind = selector % 4;
    const int done = kind == 0 ? moved.AddDays(n) : kind == 1 ? moved.AddMonths(n) : kind == 2 ? moved.AddYears(n)
                                                                                                 : moved.AddWeeks(n);
    Check(done ? moved.IsValid() : moved.GetDbValue() == date.GetDbValue());
    if (done && kind == 0) Check(date.DaysBetween(moved) == n);
    ZRDate packed;
    try {
      packed.SetDbValue(n);
      Check(!packed.IsValid() || packed.GetDbValue() == n);
    } catch (const ZRSetDateException& e) {
      Check(e.GetReason() == ZRDATE_ERR_DBVALUE);
    }
  }
  return 0;
}
