#pragma once
// ZRNumber: the numeric value type of the whole library. Every quantity, price,
// cost, factor and share is a ZRNumber: one IEEE double with an extra "empty"
// state (any NaN) for "no value entered or computable".
//
// Empty rules in short: sums add up what is there, products and quotients with
// a missing operand stay empty, empty equals empty and sorts below every value.
// Faults that cannot be expressed as empty (infinite results of the compound
// operators, division by zero, powers outside the domain, operations that need
// a value) raise the arithmetic exceptions of ZRException.h after tracing them.
//
// The text forms (display text, parsing, database key) are members too; they
// live in ZRNumberText.cpp.

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "support/ZRString.h"

class ZRFormatInterpreter;

class ZRNumber {
 public:
  // The canonical empty value: a quiet NaN with this bit pattern. Every test
  // for empty accepts any NaN.
  static constexpr std::uint64_t kEmptyBits = 0x7FFFFFFF00000000ULL;
  // Legacy marker: a double equal to it is taken over as empty, and ToDouble
  // hands an empty number out as it.
  static constexpr double kEmptyMarker = -1e19;

  // Text kinds of Output (optionally plus the flag TextNeededDecimals).
  enum TextKind : int {
    TextPlain = 1,        // "." decimal, no grouping, "-" only
    TextNumber = 2,       // locale number separators
    TextCurrency = 4,     // locale currency separators
    TextExponent = 8,     // mantissa, "E", exponent
    TextFit = 16,         // number separators, "NaN" for empty, exponent form when too long
    TextNeededDecimals = 64  // flag: after rounding show only the decimals needed
  };
  // Alignments of Output.
  enum TextAlign : int { AlignLeft = 0, AlignRight = 1, AlignZeroFill = 2 };

  // --- construction and assignment -------------------------------------
  constexpr ZRNumber() : m_value(std::bit_cast<double>(kEmptyBits)) {}
  constexpr ZRNumber(int value) : m_value(value) {}
  constexpr ZRNumber(double value) : m_value(TakeOver(value)) {}
  // Other integral types convert through double (so no call is ambiguous).
  template <std::integral T>
    requires(!std::same_as<T, int> && !std::same_as<T, bool>)
  constexpr ZRNumber(T value) : m_value(static_cast<double>(value)) {}
  constexpr ZRNumber(const ZRNumber&) = default;
  constexpr ZRNumber& operator=(const ZRNumber&) = default;
  ZRNumber& operator=(int value) { m_value = value; return *this; }
  ZRNumber& operator=(double value) { m_value = TakeOver(value); return *this; }

  void SetEmpty();
  void SetZero() { m_value = 0.0; }
  void SetOne() { m_value = 1.0; }
  static constexpr double MakeEmptyDouble() { return std::bit_cast<double>(kEmptyBits); }
  // A number holding the double bit for bit (no empty conversion of -1e19).
  static constexpr ZRNumber FromRaw(double value) { ZRNumber r; r.m_value = value; return r; }

  // --- tests and accessors ---------------------------------------------
  constexpr bool IsEmpty() const { return m_value != m_value; }
  bool IsValid() const;   // neither empty nor infinite
  bool IsFinite() const;  // an empty number is not finite
  bool IsZero() const { return m_value == 0.0; }
  // The value; -1e19 for an empty number.
  double ToDouble() const { return IsEmpty() ? kEmptyMarker : m_value; }
  // The stored double as it is (a NaN when empty); for bit-exact storage.
  constexpr double GetRawValue() const { return m_value; }

  ZRNumber ValueOr(double value) const;  // this when valid, else d bit for bit
  ZRNumber ValueOrZero() const;
  ZRNumber ValueOrOne() const;
  ZRNumber& EmptyToZero();  // empty or infinite becomes 0
  ZRNumber& EmptyToOne();   // empty or infinite becomes 1
  ZRNumber& AssignIfInvalid(const ZRNumber& other);
  ZRNumber& Abs();
  ZRNumber operator-() const;

  // Tolerance tests; index 0: 1e-7, 1: 1e-6, 2: 1e-9; other indexes answer false.
  bool IsNearZero(int index = 0) const;
  bool IsNearOne(int index = 0) const;
  bool IsNearlyEqual(const ZRNumber& other, int index = 0) const;

  // --- arithmetic in place ---------------------------------------------
  // Sums are the calculation's commonest step: two present numbers with a
  // finite sum add here; an empty operand or an overflow takes the full rule.
  ZRNumber& operator+=(const ZRNumber& other) {
    const double r = m_value + other.m_value;
    if (!std::isfinite(r)) return AddNotFinite(other);
    m_value = r;
    return *this;
  }
  ZRNumber& operator-=(const ZRNumber& other);
  // Products are next (every value scaled by a quantity): two present
  // numbers with a finite product multiply here; an empty operand or an
  // overflow takes the full rule.
  ZRNumber& operator*=(const ZRNumber& other) {
    const double r = m_value * other.m_value;
    if (!std::isfinite(r)) return MultiplyNotFinite(other);
    m_value = r;
    return *this;
  }
  // Adds a * f the way a copy of a multiplied by f and then added would: the
  // scaled merges of the tables do this per pair. A finite plain sum of the
  // plain product means the product and this number were finite, so both
  // steps would have taken their plain branch: one check serves both. Any
  // other case takes the two steps. The factor comes by value and only a
  // copy of it goes to the full rule, so a loop can keep it in a register.
  ZRNumber& AddProduct(const ZRNumber& a, ZRNumber f) {
    const double r = m_value + a.m_value * f.m_value;
    if (!std::isfinite(r)) [[unlikely]] {
      ZRNumber scaled(a);
      const ZRNumber factor(f);
      scaled *= factor;
      return *this += scaled;
    }
    m_value = r;
    return *this;
  }
  ZRNumber& operator/=(const ZRNumber& other);
  ZRNumber& operator^=(const ZRNumber& exponent);  // power through logarithms

  // The raw product; an empty operand gives empty. No overflow check.
  static ZRNumber MultiplyInto(const ZRNumber& a, const ZRNumber& b);

  // --- rounding and parts ----------------------------------------------
  // Rounds to n decimals (n may be negative); non-zero and unchanged when empty.
  inline int Round(int decimals);
  // Rounds to n significant digits unless empty.
  ZRNumber& RoundSignificant(int digits);
  ZRNumber& Floor();  // raises for an empty number
  ZRNumber& Frac();   // |x| - floor(|x|); raises for an empty number
  // Whole part toward zero with a tolerance of 0.0001; 0 for empty. A magnitude
  // that does not fit 32 bits raises ZRArithOverflowException.
  int Int() const;
  long Long() const;
  int GetExponent() const;  // floor(log10 |x|), 0 for 0; raises for empty
  int GetDecimals() const;  // decimals the value needs; -1 for 0; raises for empty
  // Count of significant digits (at most 16, 15 with the rounding step), and
  // optionally the digits as one integer.
  int GetSignificantDigits(std::int64_t* digits = nullptr, bool roundStep = true) const;

  // --- text forms (ZRNumberText.cpp, ZRNumberFormat.cpp) ---------------------
  // Display text with the separators of the kind (theLocale's for 2 and 4):
  // decimals -1 shows as many as the value needs, else rounds to that many;
  // width -1 is none, a text wider than the width is not cut (but kind 16
  // then takes the exponent form). Empty gives "" ("NaN" with kind 16), an
  // infinite value "1#INF" or "-1#INF".
  ZRString Output(int decimals = -1, int kind = TextNumber, int alignment = AlignLeft,
                  int width = -1) const;
  // Ids 3419..3422 give 0..3 decimals, any other id as many as needed.
  ZRString GetTextById(int formatId) const;
  // Through a number picture; empty picture: Output(-1, TextNumber).
  ZRString GetTextWithFormat(const ZRString& picture) const;
  ZRString FormatWith(ZRFormatInterpreter& interpreter) const;
  // Reads a typed number (kind 1 plain ".", 4 currency, else number
  // separators); stops at the first character that does not fit. Blank text
  // gives empty. Too many digits raise ZRArithOverflowException and leave
  // the number unchanged.
  ZRNumber& FromText(const ZRString& text, int kind = TextNumber);
  ZRNumber& SetText(const ZRString& text) { return FromText(text, TextNumber); }
  static bool IsNumberText(const ZRString& text, int kind = TextNumber);
  // Order-preserving database key text; "" for empty, "N" for 0. Raises for
  // an infinite value.
  ZRString GetDbValue() const;
  // A malformed key gives empty; a non-digit in the mantissa raises the
  // string range error (48, 57, character code).
  ZRNumber& SetDbValue(const ZRString& key);

  // --- raisers (trace, then throw) ------------------------------------------
  void CheckNotEmpty(const char* method) const;
  [[noreturn]] static void RaiseInternalOverflow(const char* op, const ZRNumber& left,
                                                 const ZRNumber& right);
  [[noreturn]] static void RaiseOverflow(const ZRNumber& base, const ZRNumber& exponent);
  [[noreturn]] static void RaiseUnderflow(const ZRNumber& base, const ZRNumber& exponent);
  // Overflow "infinite" for an operation that needs a finite value.
  [[noreturn]] static void RaiseInfinite(const char* method = "GetDbValue");
  [[noreturn]] static void RaiseConversionOverflow(const char* which);

  // The static numbers of the library.
  static const double s_emptyDouble;
  static const ZRNumber s_empty;
  static const ZRNumber s_zero;
  static const ZRNumber s_one;

 private:
  // operator+= when the plain sum is not finite: an empty operand, or an overflow.
  ZRNumber& AddNotFinite(const ZRNumber& other);
  // operator*= when the plain product is not finite: an empty operand, an
  // overflow, or a product of an infinite and a zero value.
  ZRNumber& MultiplyNotFinite(const ZRNumber& other);
  static constexpr double TakeOver(double value) {
    return (value != value || value == kEmptyMarker) ? std::bit_cast<double>(kEmptyBits) : value;
  }

  double m_value;
};

inline constexpr double ZRNumber::s_emptyDouble = ZRNumber::MakeEmptyDouble();
inline constexpr ZRNumber ZRNumber::s_empty{};
inline constexpr ZRNumber ZRNumber::s_zero{0};
inline constexpr ZRNumber ZRNumber::s_one{1};

static_assert(sizeof(ZRNumber) == sizeof(double), "a number is exactly one double");

// 10^n for n in kZRPowersOfTenMin..kZRPowersOfTenMax, the doubles that pow(10, n) gives.
inline constexpr int kZRPowersOfTenMin = -330;
inline constexpr int kZRPowersOfTenMax = 330;
extern const double kZRPowersOfTen[kZRPowersOfTenMax - kZRPowersOfTenMin + 1];

// 10^n: from the table within its range, else pow(10, n).
inline double PowerOfTen(int n) {
  if (n >= kZRPowersOfTenMin && n <= kZRPowersOfTenMax) return kZRPowersOfTen[n - kZRPowersOfTenMin];
  return std::pow(10.0, n);
}

// The rounding routine for the cases the fast path does not take.
double RoundToDecimalsSlow(double value, int decimals);

// The rounding routine of ZRNumber::Round on a plain double (no empty test):
// the magnitude is scaled by 10^n, 0.5 and then 0.0001 are added (the latter
// only for n >= 0), the result is floored, scaled back and given the sign.
// Whole magnitudes stay unchanged for n >= 0. Inline: it is on every price.
inline double RoundToDecimals(double value, int decimals) {
  constexpr double kTwoPow52 = 4503599627370496.0;  // from here on every double is whole
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (decimals >= 0 && decimals < 308) {
    const double m = std::fabs(value);
    if (!(m < kTwoPow52)) return value;  // whole, infinite or NaN
    if (static_cast<double>(static_cast<long long>(m)) == m) return value;
    const double p = kZRPowersOfTen[decimals - kZRPowersOfTenMin];
    double t = m * p;
    t = t + 0.5;
    t = t + 0.0001;
    if (t < kTwoPow63) {
      // floor of a non-negative value below 2^63 is its truncation
      const double r = static_cast<double>(static_cast<long long>(t)) / p;
      return value < 0.0 ? -r : r;
    }
  }
  return RoundToDecimalsSlow(value, decimals);
}

int ZRNumber::Round(int decimals) {
  if (IsEmpty()) return 1;
  m_value = RoundToDecimals(m_value, decimals);
  return 0;
}

// Comparison: empty equals empty and sorts below every value. A double on
// either side is first taken over as by ZRNumber(double).
bool operator==(const ZRNumber& a, const ZRNumber& b);
bool operator!=(const ZRNumber& a, const ZRNumber& b);
bool operator<(const ZRNumber& a, const ZRNumber& b);
bool operator<=(const ZRNumber& a, const ZRNumber& b);
bool operator>(const ZRNumber& a, const ZRNumber& b);
bool operator>=(const ZRNumber& a, const ZRNumber& b);

// Free operators, by value, no overflow check. The sum is inline: the group
// walks add two numbers per child and per category.
inline ZRNumber SumIgnoringEmpty(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return ZRNumber::FromRaw(a.GetRawValue() + b.GetRawValue());
}
inline ZRNumber operator+(const ZRNumber& a, const ZRNumber& b) { return SumIgnoringEmpty(a, b); }
ZRNumber operator-(const ZRNumber& a, const ZRNumber& b);  // a empty: -b; b empty: a
ZRNumber operator*(const ZRNumber& a, const ZRNumber& b);  // MultiplyInto
// b empty: empty; b equal to 0 raises ZRArithDivideException (not traced).
ZRNumber operator/(const ZRNumber& a, const ZRNumber& b);
ZRNumber operator^(const ZRNumber& a, const ZRNumber& b);  // as operator^=
