// Currency-number text as typed or imported ("12,50 EUR"): reading must never
// crash or throw, and a refused text must leave the number as it was.
//
// The first byte chooses the locale's separators and the separator kind; the
// rest is the text.

#include <cstddef>
#include <cstdint>

#include "platform/Locale.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16 * 1024) return 0;
  const uint8_t control = data[0];
  const ZRString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

  ZRLocaleScope locale;
  if (control & 1) {
    theLocale.SetNumSeparators(',', '.', 3);
    theLocale.SetCurrSeparators('\'', '.', 3);
  }
  const int kind = (control & 2) ? ZRNumber::TextCurrency : ZRNumber::TextNumber;

  try {
    const ZRCurrencyNumber before(ZRNumber(7.25), "USD");
    ZRCurrencyNumber number(before);
    if (number.ParseText(text, kind)) {
      // The code never carries the blanks around it.
      const ZRString& code = number.GetCurrency();
      if (!code.empty() && (code.front() == ' ' || code.back() == ' ')) __builtin_trap();
      if (number.IsValid()) {
        (void)number.GetText(2);
        (void)number.FormatById(3421);
        (void)number.FormatPicture("");
      }
    } else if (number != before) {
      __builtin_trap();
    }

    // The same text through the formula-carrying types.
    ZRFormulaExtendedCurrencyNumber price(number);
    price.SetFormulaText(text);
    price.Evaluate();
    if (price.IsEmpty() && price.HasFormula() && price.GetText() != "&&&") __builtin_trap();
    const ZRFormulaExtendedCurrencyNumber copy(price);
    if (copy.GetFormulaText() != price.GetFormulaText()) __builtin_trap();
    if (copy.GetStatus() != price.GetStatus()) __builtin_trap();
    ZRFormulaCurrencyNumber plain;
    plain = copy;
    plain.SetValueAndCode(number, (control & 4) != 0);
    (void)plain.FormatById(0);
  } catch (...) {
    // Bad text is refused, never thrown at the caller.
    __builtin_trap();
  }
  return 0;
}
