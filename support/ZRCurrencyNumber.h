#pragma once
// ZRCurrencyNumber: a number with a currency code ("EUR"; empty for none).
// Prices and costs are currency numbers. The value follows every rule of
// ZRNumber; the code travels with it through sign changes, products and
// quotients with plain numbers. Two currency numbers are equal only when their
// values are equal (empty equals empty) and their codes are equal, letter case
// included.

#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRFormatInterpreter;

class ZRCurrencyNumber {
 public:
  ZRCurrencyNumber() = default;  // empty value, no code
  ZRCurrencyNumber(const ZRNumber& value, const ZRString& currency)
      : m_value(value), m_currency(currency) {}
  // Empty, then the text is read by ParseText with the number separators; a
  // text that is no currency number leaves it empty.
  explicit ZRCurrencyNumber(const ZRString& text);
  ZRCurrencyNumber(const ZRCurrencyNumber&) = default;
  ZRCurrencyNumber& operator=(const ZRCurrencyNumber&) = default;
  virtual ~ZRCurrencyNumber() = default;

  // The interpreter formats this number; its text when every element of the
  // picture was filled, else the empty text.
  virtual ZRString Format(ZRFormatInterpreter& interpreter) const;
  // Empty value: the empty text; empty picture: GetText(-1, 2, 0, -1);
  // otherwise the text of the picture.
  virtual ZRString FormatPicture(const ZRString& picture) const;
  // ZRNumber::GetTextById of the value, then a blank and the code when both
  // are not empty.
  virtual ZRString FormatById(int formatId) const;

  // The value and the code.
  const ZRNumber& GetValue() const { return m_value; }
  ZRNumber& Value() { return m_value; }
  void SetNumber(const ZRNumber& value) { m_value = value; }
  const ZRString& GetCurrency() const { return m_currency; }
  void SetCurrency(const ZRString& currency) { m_currency = currency; }
  bool HasNoCurrency() const { return m_currency.empty(); }

  // The ZRNumber operations on the value; the code is untouched.
  bool IsEmpty() const { return m_value.IsEmpty(); }
  bool IsValid() const { return m_value.IsValid(); }
  bool IsNearZero(int index = 0) const { return m_value.IsNearZero(index); }
  int Round(int decimals) { return m_value.Round(decimals); }
  void SetEmpty() { m_value.SetEmpty(); }
  void SetZero() { m_value.SetZero(); }
  ZRCurrencyNumber& AssignIfInvalid(const ZRNumber& other) {
    m_value.AssignIfInvalid(other);
    return *this;
  }
  ZRCurrencyNumber& operator*=(const ZRNumber& factor) {
    m_value *= factor;
    return *this;
  }
  ZRCurrencyNumber& operator/=(const ZRNumber& divisor) {
    m_value /= divisor;
    return *this;
  }

  // By value, with the same code.
  ZRCurrencyNumber ValueOrZero() const { return ZRCurrencyNumber(m_value.ValueOrZero(), m_currency); }
  ZRCurrencyNumber operator-() const { return ZRCurrencyNumber(-m_value, m_currency); }

  // ZRNumber::Output of the value; when that text and the code are both not
  // empty, a blank and the code follow ("12,50 EUR").
  ZRString GetText(int decimals = -1, int kind = ZRNumber::TextNumber,
                   int alignment = ZRNumber::AlignLeft, int width = -1) const;

  // Reads "12,50 EUR", "12,50EUR", "-12EUR" or "12,50": the number comes first,
  // the code is the trimmed rest. A text that does not begin with a number
  // ("EUR 12,50", letters only, the empty text) answers false and changes
  // nothing. The kind chooses the separators as for ZRNumber::FromText.
  bool ParseText(const ZRString& text, int kind = ZRNumber::TextNumber);

  // The process-wide empty currency number (empty value, no code).
  static const ZRCurrencyNumber& GetEmpty();

 protected:
  ZRNumber m_value;
  ZRString m_currency;
};

// The raw product of the values, with the code of the currency number (an
// empty operand gives an empty value).
ZRCurrencyNumber operator*(const ZRNumber& factor, const ZRCurrencyNumber& amount);
ZRCurrencyNumber operator*(const ZRCurrencyNumber& amount, const ZRNumber& factor);
// The value divided by the number (division by 0 raises ZRArithDivideException).
ZRCurrencyNumber operator/(const ZRCurrencyNumber& amount, const ZRNumber& divisor);

bool operator==(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b);
inline bool operator!=(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b) { return !(a == b); }
