// A number picture and a value, as a report passes them: formatting must never
// crash or throw, take bounded time, and give the same text again for the same
// value. The picture's text also goes through the number scanner.
//
// Layout: 8 bytes of the value (raw double), 1 control byte (locale, currency
// code, value type), then the picture.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Host.h"
#include "platform/Locale.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZREval.h"
#include "support/ZRFormatInterpreter.h"
#include "support/ZRFormulaNumber.h"

namespace {

// Pictures in use are short; longer ones only repeat the same work.
constexpr size_t kMaxPicture = 512;

const char* const kCodes[] = {"", "EUR", "JPY", "BHD"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The scanner's error text, so that no message box about a missing resource
  // string interrupts every run.
  static const bool resources = (korvel::host::SetResourceString(2059, "Unerwartetes Zeichen"), true);
  (void)resources;
  if (size < 9 || size > 9 + kMaxPicture) return 0;
  double raw;
  std::memcpy(&raw, data, sizeof raw);
  const uint8_t control = data[8];
  const ZRString picture(reinterpret_cast<const char*>(data + 9), static_cast<int>(size - 9));

  ZRLocaleScope locale;
  static const int kSteps[] = {3, 0, 4, 100};
  if (control & 1) {
    theLocale.SetNumSeparators(',', '.', kSteps[(control >> 4) & 3]);
  } else {
    theLocale.SetNumSeparators('.', ',', kSteps[(control >> 4) & 3]);
  }
  const ZRString code = kCodes[(control >> 1) & 3];
  const ZRNumber value = ZRNumber::FromRaw(raw);

  try {
    ZRFormatInterpreter interpreter(picture);
    ZRString first;
    if (control & 8) {
      ZRFormulaCurrencyNumber number(value, code);
      number.SetFormulaText(picture);
      first = interpreter.Format(number);
      if (interpreter.Format(number) != first) __builtin_trap();
      (void)number.FormatPicture(picture);
    } else {
      first = interpreter.Format(ZRCurrencyNumber(value, code));
      if (interpreter.Format(ZRCurrencyNumber(value, code)) != first) __builtin_trap();
      (void)value.GetTextWithFormat(picture);
    }
    if (!first.empty() && !interpreter.AllFilled()) __builtin_trap();

    // The scanner over the same text ends within one step per character.
    ZREval eval(picture);
    for (int steps = 0; eval.NextToken() != ZREval::kEnd; ++steps) {
      if (steps > picture.GetLength()) __builtin_trap();
    }
  } catch (...) {
    // A picture is never refused.
    __builtin_trap();
  }
  return 0;
}
