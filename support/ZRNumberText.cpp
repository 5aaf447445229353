// The text forms of ZRNumber: display text, parsing, the number-text test and
// the order-preserving database key.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Locale.h"
#include "support/ZRException.h"
#include "support/ZRNumber.h"
#include "support/ZRNumberDetail.h"
#include "support/ZRStringUtil.h"

namespace {

// Grouping character, decimal character and group size of a text kind.
struct Separators {
  char group;
  bool hasGroup;
  char decimal;
  int step;
};

Separators SeparatorsOf(int kind) {
  switch (kind) {
    case ZRNumber::TextPlain:
      return {0, false, '.', 0};
    case ZRNumber::TextCurrency:
      return {theLocale.GetCurrPeriod(), true, theLocale.GetCurrComma(),
              theLocale.GetCurrStep() > 0 ? theLocale.GetCurrStep() : 0};
    default:
      return {theLocale.GetNumPeriod(), true, theLocale.GetNumComma(),
              theLocale.GetNumStep() > 0 ? theLocale.GetNumStep() : 0};
  }
}

constexpr int kMaxDecimals = 4096;

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimmedView(const ZRString& text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return std::string_view(text.data() + b, e - b);
}

}  // namespace

using korvel::number_detail::ScaleByPowerOfTen;
using korvel::number_detail::SignificantDigits;

// --- display text -----------------------------------------------------------

ZRString ZRNumber::Output(int decimals, int kind, int alignment, int width) const {
  if (width < 0) width = -1;  // any negative width means none
  const bool neededOnly = (kind & TextNeededDecimals) != 0;
  const int k = kind & ~TextNeededDecimals;

  if (IsEmpty()) return k == TextFit ? ZRString("NaN") : ZRString();
  // An infinite value has no digits to lay out.
  if (!std::isfinite(m_value)) return m_value < 0 ? ZRString("-1#INF") : ZRString("1#INF");

  if (k == TextExponent) {
    if (m_value == 0.0) return ZRString("0");
    const int e = GetExponent();
    ZRNumber mantissa = FromRaw(e == 308 ? ScaleByPowerOfTen(m_value / 10.0, -307) : ScaleByPowerOfTen(m_value, -e));
    mantissa.RoundSignificant(15);
    ZRString text = mantissa.Output(-1, TextPlain | (neededOnly ? TextNeededDecimals : 0), AlignLeft, -1);
    text += 'E';
    text += ZRNumber(e).Output(-1, TextPlain, AlignLeft, -1);
    return text;
  }

  ZRNumber v = *this;
  int nDec;
  if (decimals != -1) {
    // More places than any double has only add zeros; the bound keeps the
    // length arithmetic far from overflow.
    const int d = decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
    v.Round(d);
    if (neededOnly) {
      nDec = v.GetDecimals();
      if (nDec < 0) nDec = 0;
    } else {
      nDec = d;
    }
  } else {
    nDec = GetDecimals();
    if (nDec < 0) nDec = 0;
  }

  const Separators sep = SeparatorsOf(k);
  const int step = sep.hasGroup ? sep.step : 0;

  // Digits and the exponent of the first one, taken together so that a
  // rounding carry (9.999...9 to 10) moves both.
  std::int64_t digits = 0;
  int e = 0;
  const int count = v.m_value == 0.0 ? 0 : SignificantDigits(v.m_value, digits, e, true);
  if (count == 0) e = 0;

  int intLen = 1;
  if (e > 0) intLen = e + 1 + (step > 0 ? e / step : 0);
  const bool negative = v.m_value < 0.0;
  const int len = intLen + nDec + (nDec > 0 ? 1 : 0) + (negative ? 1 : 0);
  const int pad = width - len;

  ZRString text;
  int start = 0;
  if (pad > 0 && alignment == AlignRight) {
    text.assign(static_cast<std::size_t>(pad), ' ');
    text.append(static_cast<std::size_t>(len), '0');
    start = pad;
  } else if (pad > 0 && alignment == AlignZeroFill) {
    text.assign(static_cast<std::size_t>(width), '0');
    start = pad;
  } else if (pad > 0) {
    text.assign(static_cast<std::size_t>(len), '0');
    text.append(static_cast<std::size_t>(pad), ' ');
  } else {
    if (k == TextFit && (width >= 0 || pad < -25)) return v.Output(-1, TextExponent, AlignLeft, -1);
    text.assign(static_cast<std::size_t>(len), '0');
  }

  if (negative) {
    if (alignment == AlignZeroFill && pad > 0) {
      text[0] = '-';
    } else {
      text[static_cast<std::size_t>(start)] = '-';
    }
    ++start;
  }

  if (e >= 0 && step > 0) {
    for (int j = 1;; ++j) {
      const int pos = start + intLen - (step + 1) * j;
      if (pos <= start) break;
      text[static_cast<std::size_t>(pos)] = sep.group;
    }
  }

  if (nDec > 0) text[static_cast<std::size_t>(start + intLen)] = sep.decimal;

  if (count > 0) {
    const int d = count - e - 1;
    int pos = d > 0 ? start + intLen + d : start + intLen + d - 1 + (step > 0 ? d / step : 0);
    const int end = start + len - (negative ? 1 : 0);  // one past the last place of the number
    std::int64_t g = digits;
    // Digits beyond the places shown (possible only for values below the
    // shown decimals) are dropped rather than written past the text.
    while (pos >= end && g != 0) {
      g /= 10;
      --pos;
    }
    while (g != 0 && pos >= start) {
      while (pos >= start && text[static_cast<std::size_t>(pos)] != '0') --pos;
      if (pos < start) break;
      text[static_cast<std::size_t>(pos)] = static_cast<char>('0' + g % 10);
      g /= 10;
      --pos;
    }
  }
  return text;
}

ZRString ZRNumber::GetTextById(int formatId) const {
  int decimals = -1;
  if (formatId >= 3419 && formatId <= 3422) decimals = formatId - 3419;
  return Output(decimals, TextNumber, AlignLeft, -1);
}

// --- parsing -----------------------------------------------------------------

ZRNumber& ZRNumber::FromText(const ZRString& text, int kind) {
  const std::string_view t = TrimmedView(text);
  if (t.empty()) {
    *this = s_empty;
    return *this;
  }
  const Separators sep = SeparatorsOf(kind);
  // Read into a local number, so that an overflow leaves this one unchanged.
  ZRNumber n = s_zero;
  std::size_t i = 0;
  bool negative = false;
  if (t[0] == '+') {
    i = 1;
  } else if (t[0] == '-') {
    negative = true;
    i = 1;
  }
  const ZRNumber ten(10);
  long long decimals = 0;
  bool seenDecimal = false;
  bool exponent = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (IsDigit(c)) {
      n *= ten;
      n += ZRNumber(c - '0');
      if (seenDecimal) ++decimals;
    } else if (c == sep.decimal) {
      if (seenDecimal) break;
      seenDecimal = true;
    } else if (sep.hasGroup && c == sep.group) {
      if (seenDecimal) break;
    } else if (c == 'E' || c == 'e') {
      const std::int64_t x = ParseInt64(t.substr(i + 1));
      // Saturating difference; the loops stop once the value is 0, since a
      // zero stays zero and a non-zero value overflows or vanishes long
      // before the count runs out.
      long long shift;
      if (__builtin_sub_overflow(static_cast<long long>(x), decimals, &shift))
        shift = x < 0 ? INT64_MIN : INT64_MAX;
      for (; shift > 0 && !n.IsZero(); --shift) n *= ten;
      for (; shift < 0 && !n.IsZero(); ++shift) n /= ten;
      exponent = true;
      break;
    } else {
      break;
    }
  }
  if (!exponent) {
    for (; decimals > 0 && !n.IsZero(); --decimals) n /= ten;
  }
  if (negative) n = -n;
  *this = n;
  return *this;
}

bool ZRNumber::IsNumberText(const ZRString& text, int kind) {
  const std::string_view t = TrimmedView(text);
  if (t.empty()) return false;
  const Separators sep = SeparatorsOf(kind);
  bool seenDigit = false;
  bool seenDecimal = false;
  bool seenSign = false;
  for (const char c : t) {
    if (IsDigit(c)) {
      seenDigit = true;
    } else if (c == sep.decimal) {
      if (seenDecimal) return false;
      seenDecimal = true;
    } else if (sep.hasGroup && c == sep.group) {
      if (seenDecimal) return false;
    } else if (c == '+' || c == '-') {
      if (seenDigit || seenSign) return false;
      seenSign = true;
    } else {
      return false;
    }
  }
  return true;
}

// --- database key -------------------------------------------------------------

ZRString ZRNumber::GetDbValue() const {
  if (IsEmpty()) return ZRString();
  if (!std::isfinite(m_value)) RaiseInfinite("GetDbValue");
  if (m_value == 0.0) return ZRString("N");

  // 15 significant digits, rounded to nearest, and the decimal exponent.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(m_value));
  char mantissa[16];
  int c = 0;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p) {
    if (IsDigit(*p) && c < 15) mantissa[c++] = *p;
  }
  const int e = *p == 'e' ? std::atoi(p + 1) : 0;
  while (c > 1 && mantissa[c - 1] == '0') --c;

  const bool negative = m_value < 0.0;
  const int absE = e < 0 ? -e : e;
  char expDigits[8];
  const int k = e == 0 ? 0 : std::snprintf(expDigits, sizeof expDigits, "%d", absE);
  const int s = negative ? -1 : 1;
  const int t = e > 0 ? k : (e < 0 ? -k : 0);

  ZRString key;
  key.reserve(static_cast<std::size_t>(1 + k + c));
  key += static_cast<char>(78 + s * (6 + t));
  const bool complementExponent = (e < 0) != negative;
  for (int i = 0; i < k; ++i) key += complementExponent ? static_cast<char>('9' - (expDigits[i] - '0')) : expDigits[i];
  for (int i = 0; i < c; ++i) key += negative ? static_cast<char>('9' - (mantissa[i] - '0')) : mantissa[i];
  return key;
}

ZRNumber& ZRNumber::SetDbValue(const ZRString& key) {
  const int n = key.GetLength();
  if (n == 0) {
    *this = s_empty;
    return *this;
  }
  if (n == 1) {
    *this = key[0] == 'N' ? s_zero : s_empty;
    return *this;
  }
  const char code = key[0];
  if (code < 'C' || code > 'Y' || code == 'N') {
    *this = s_empty;
    return *this;
  }
  int d = code - 78;
  const bool negative = d < 0;
  if (negative) d = -d;
  d -= 6;
  const int expCount = d < 0 ? -d : d;
  const bool expNegative = d < 0;
  const bool complementExponent = expNegative != negative;
  if (1 + expCount > n) {
    *this = s_empty;
    return *this;
  }
  int exponent = 0;
  for (int i = 1; i <= expCount; ++i) {
    const char c = key[static_cast<std::size_t>(i)];
    if (!IsDigit(c)) {
      *this = s_empty;
      return *this;
    }
    const int digit = complementExponent ? 9 - (c - '0') : c - '0';
    exponent = exponent * 10 + digit;  // at most five digits
  }
  if (expNegative) exponent = -exponent;

  // Mantissa digits up to the end or the first blank of a padded column.
  std::int64_t m = 0;
  int count = 0;
  for (int i = 1 + expCount; i < n; ++i) {
    const char c = key[static_cast<std::size_t>(i)];
    if (c == ' ') break;
    int digit = DigitValue(c);  // a non-digit raises the range error
    if (negative) digit = 9 - digit;
    if (count == 18) {
      // More digits than a 64-bit integer holds: no key we write, so empty.
      *this = s_empty;
      return *this;
    }
    m = m * 10 + digit;
    ++count;
  }
  if (count == 0 || m == 0) {
    *this = s_zero;
    return *this;
  }
  const int power = exponent - (count - 1);
  // Every key reads the nearest double of its digits, so a key written with
  // leading zeros reads the same number as its shortest form. With exact
  // operands one multiplication or division rounds once; the rest goes
  // through the C library's correctly rounded conversion (a product with a
  // power of ten outside the exact ones would round twice).
  double value;
  if (m < (std::int64_t{1} << 53) && power >= 0 && power <= 22) {
    value = static_cast<double>(m) * PowerOfTen(power);
  } else if (m < (std::int64_t{1} << 53) && power < 0 && power >= -22) {
    value = static_cast<double>(m) / PowerOfTen(-power);
  } else {
    char digits[48];
    std::snprintf(digits, sizeof digits, "%lldE%d", static_cast<long long>(m), power);
    value = std::strtod(digits, nullptr);
  }
  // The largest doubles round up beyond the range in 15 digits; their keys
  // read back as the largest double. Any other key beyond the range is malformed.
  if (!std::isfinite(value) && exponent == 308 &&
      static_cast<double>(m) * PowerOfTen(-(count - 1)) <= 1.79769313486232) {
    value = std::numeric_limits<double>::max();
  }
  if (!std::isfinite(value)) {
    *this = s_empty;
    return *this;
  }
  *this = ZRNumber(negative ? -value : value);
  return *this;
}
