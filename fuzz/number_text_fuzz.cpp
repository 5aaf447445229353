// Number text reading and database-key reading on arbitrary input: nothing may
// crash, and a text that reads as a number must write back to the same number.
// The first byte chooses the kind and the layout, the rest is the text.

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Locale.h"
#include "support/ZRException.h"
#include "support/ZRNumber.h"

namespace {

// Rounding to 15 digits and digit-by-digit reading lose a few ulps; denormals
// hold too few bits for a relative comparison.
bool SameNumber(double a, double b) {
  if (a == b) return true;
  if (std::fabs(a) < 1e-290 || std::fabs(b) < 1e-290) return std::fabs(a - b) < 1e-290;
  return std::fabs(a - b) <= std::fabs(a) * 1e-12;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void TextRoundTrip(const ZRString& text, int kind) {
  ZRNumber n;
  try {
    n.FromText(text, kind);
  } catch (const ZRArithOverflowException&) {
    return;  // too many digits for a double: a clear error, nothing read
  }
  if (n.IsEmpty()) return;
  Check(n.IsFinite());
  const double v = n.GetRawValue();
  if (std::fabs(v) > 1e307) return;  // 15 rounded digits may lie beyond the range
  const ZRString written = n.Output(-1, kind, ZRNumber::AlignLeft, -1);
  Check(ZRNumber::IsNumberText(written, kind));
  ZRNumber back;
  back.FromText(written, kind);
  Check(SameNumber(v, back.GetRawValue()));
}

void KeyRoundTrip(const ZRString& key) {
  ZRNumber n;
  try {
    n.SetDbValue(key);
  } catch (const ZRRangeException&) {
    return;  // a non-digit in the mantissa
  }
  if (n.IsEmpty()) return;
  Check(n.IsFinite());
  const ZRString written = n.GetDbValue();
  ZRNumber back;
  back.SetDbValue(written);
  Check(SameNumber(n.GetRawValue(), back.GetRawValue()));
  if (std::fabs(n.GetRawValue()) > 1e-290) Check(back.GetDbValue() == written);
}

void Layout(double value, std::uint8_t selector, std::uint8_t width) {
  static const int kinds[] = {1, 2, 4, 8, 16, 2 + 64, 16 + 64, 8 + 64};
  const ZRNumber n(value);
  const int decimals = static_cast<int>(width % 2 ? -1 : (width % 64));
  const ZRString text = n.Output(decimals, kinds[selector % 8], (selector >> 3) % 4, width % 3 ? -1 : width % 50);
  (void)text;
  if (n.IsValid()) (void)n.GetDbValue();
}

// Overflows write the error trace on nearly every run. It goes where the
// caller says (ORVEXLOG), else into a private directory that goes at exit,
// never into a file shared by every user of the machine.
std::string& TraceDir() {
  static std::string dir;
  return dir;
}

void KeepTraceOutOfTheWorkingDirectory() {
  if (const char* given = std::getenv("ORVEXLOG"); given && *given) return;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvel-number-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  TraceDir() = pattern;
  ::setenv("ORVEXLOG", pattern.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(TraceDir(), ec);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static bool initialised = false;
  if (!initialised) {
    KeepTraceOutOfTheWorkingDirectory();
    initialised = true;
  }
  const std::uint8_t mode = data[0];
  const ZRString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

  ZRLocaleScope locale('.', ',', 3);
  static const int kinds[] = {1, 2, 4};
  TextRoundTrip(text, kinds[mode % 3]);
  KeyRoundTrip(text);
  if (size >= 9) {
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    Layout(value, mode, size > 9 ? data[9] : 0);
  }
  return 0;
}
