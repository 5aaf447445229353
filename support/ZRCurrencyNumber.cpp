#include "support/ZRCurrencyNumber.h"

#include <cctype>

#include "support/ZREval.h"
#include "support/ZRFormatInterpreter.h"

namespace {

// Characters that may belong to the number at the start of a currency text:
// the number and operator classes of the number-text scanner.
bool IsNumberPartChar(char c) { return ZREval::CharClass(c) != ZREval::kClassOther; }

bool IsBlankChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

ZRCurrencyNumber::ZRCurrencyNumber(const ZRString& text) { ParseText(text, ZRNumber::TextNumber); }

const ZRCurrencyNumber& ZRCurrencyNumber::GetEmpty() {
  static const ZRCurrencyNumber empty;
  return empty;
}

ZRString ZRCurrencyNumber::GetText(int decimals, int kind, int alignment, int width) const {
  ZRString text = m_value.Output(decimals, kind, alignment, width);
  if (!text.empty() && !m_currency.empty()) {
    text.push_back(' ');
    text.append(m_currency);
  }
  return text;
}

ZRString ZRCurrencyNumber::FormatById(int formatId) const {
  ZRString text = m_value.GetTextById(formatId);
  if (!text.empty() && !m_currency.empty()) {
    text.push_back(' ');
    text.append(m_currency);
  }
  return text;
}

ZRString ZRCurrencyNumber::FormatPicture(const ZRString& picture) const {
  if (m_value.IsEmpty()) return ZRString();
  if (picture.empty()) return GetText(-1, ZRNumber::TextNumber, ZRNumber::AlignLeft, -1);
  ZRFormatInterpreter interpreter(picture);
  return Format(interpreter);
}

ZRString ZRCurrencyNumber::Format(ZRFormatInterpreter& interpreter) const {
  interpreter.Format(*this);
  return interpreter.AllFilled() ? interpreter.GetText() : ZRString();
}

bool ZRCurrencyNumber::ParseText(const ZRString& text, int kind) {
  ZRString trimmed(text);
  trimmed.Trim();

  // The number part ends at the first blank; without a blank it ends where the
  // first character that cannot belong to a number stands ("12,50EUR").
  size_t end = 0;
  while (end < trimmed.size() && !IsBlankChar(trimmed[end])) ++end;
  if (end == trimmed.size()) {
    end = 0;
    while (end < trimmed.size() && IsNumberPartChar(trimmed[end])) ++end;
  }
  const ZRString numberPart(trimmed.substr(0, end));
  if (!ZRNumber::IsNumberText(numberPart, kind)) return false;

  ZRNumber value;
  try {
    value.FromText(numberPart, kind);
  } catch (...) {
    // Too many digits for a double: refused like any other bad text.
    return false;
  }
  ZRString currency(trimmed.substr(end));
  currency.Trim();
  m_value = value;
  m_currency = currency;
  return true;
}

ZRCurrencyNumber operator*(const ZRNumber& factor, const ZRCurrencyNumber& amount) {
  return ZRCurrencyNumber(ZRNumber::MultiplyInto(factor, amount.GetValue()), amount.GetCurrency());
}

ZRCurrencyNumber operator*(const ZRCurrencyNumber& amount, const ZRNumber& factor) {
  return ZRCurrencyNumber(ZRNumber::MultiplyInto(amount.GetValue(), factor), amount.GetCurrency());
}

ZRCurrencyNumber operator/(const ZRCurrencyNumber& amount, const ZRNumber& divisor) {
  return ZRCurrencyNumber(amount.GetValue() / divisor, amount.GetCurrency());
}

bool operator==(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b) {
  return a.GetValue() == b.GetValue() && a.GetCurrency() == b.GetCurrency();
}
