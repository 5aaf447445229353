/*
 * Carries out rounding, arithmetic, comparison, digit extraction and fault raising for a number
 * held as one double, in which any NaN means empty. The inline += and *= compute first and come
 * here only when the result is not finite; RoundToDecimals likewise falls back to the slow routine
 * here. The compound operators sort out empty operands first and raise on an infinite result
 * before storing it, so the left operand keeps its value. The free -, * and / leave an overflow as
 * an infinite value instead. Digit and exponent queries rest on the number_detail helpers, which
 * work on plain doubles and know nothing of the empty state.
 */
#include "support/ZRNumber.h"

#include <cmath>
#include <limits>

#include "support/ZRException.h"
#include "support/ZRNumberDetail.h"

namespace {

// The tolerances of IsNearZero, IsNearOne and IsNearlyEqual by index.
constexpr double kToleranceNumber[3] = {1e-7, 1e-6, 1e-9};

constexpr double kTwoPow52 = 4503599627370496.0;  // from here on every double is whole
constexpr double kTwoPow63 = 9223372036854775808.0;

// floor of a value that is not negative; the integer conversion is exact and
// much cheaper than the library call.
inline double FloorNonNegative(double x) {
  // The limit keeps the cast defined, as an int64 cannot hold 2^63. Larger values, infinity and
  // NaN fail the test and go to the library floor.
  if (x < kTwoPow63) return static_cast<double>(static_cast<std::int64_t>(x));
  return std::floor(x);
}

inline bool IsWhole(double m) {  // m >= 0 and not a NaN
  // Must come before the cast: it also catches infinity and magnitudes that do not fit an int64.
  if (m >= kTwoPow52) return true;
  return static_cast<double>(static_cast<std::int64_t>(m)) == m;
}

// Operand text for the exception details. TextFit shows an empty operand as "NaN" rather than as
// blank text.
ZRString OperandText(const ZRNumber& n) { return n.Output(-1, ZRNumber::TextFit, 0, -1); }

}  // namespace

// --- helpers shared with the text forms ---------------------------------------

namespace korvel::number_detail {

double ScaleByPowerOfTen(double x, int n) {
  // Within the normal range one multiplication, as the formulas read; beyond
  // it two steps, so that no intermediate power overflows or loses precision.
  if (n > 300) return x * PowerOfTen(300) * PowerOfTen(n - 300);
  // For n = -320 this multiplies by 1e-300 and then by 1e-20; 1e-320 itself is subnormal and holds
  // only a few digits.
  if (n < -300) return x * PowerOfTen(-300) * PowerOfTen(n + 300);
  return x * PowerOfTen(n);
}

// The magnitude must be positive and finite, since log10(0) is minus infinity and has no int
// value. Callers sort out those cases first.
int DecimalExponent(double magnitude) {
  return static_cast<int>(std::floor(std::log10(magnitude)));
}

// Splits |value| into its significant digits as one integer and the decimal exponent of the first
// digit. 1234.5 gives exponent 3 and mantissa 1.2345, so g is 1234500000000000; the rounding step
// makes it 123450000000000, and stripping zeros leaves 12345 with count 5. Zero, infinite and NaN
// input answers 0 with digits and exponent 0.
int SignificantDigits(double value, std::int64_t& digits, int& exponent, bool roundStep) {
  digits = 0;
  const double m = std::fabs(value);
  if (m == 0.0 || !std::isfinite(m)) {
    exponent = 0;
    return 0;
  }
  const double l = std::log10(m);
  const double fl = std::floor(l);
  exponent = static_cast<int>(fl);
  double mantissa = ScaleByPowerOfTen(m, -exponent);
  // log10 rounds to the next integer for values a few ulps below a power of
  // ten (9.9999999999999623e89 gives 90); the digits must still start at the
  // first one, or the text would be off by a factor of ten.
  if (mantissa < 1.0) {
    mantissa *= 10.0;
    --exponent;
  } else if (mantissa >= 10.0) {
    mantissa /= 10.0;
    ++exponent;
  }
  std::int64_t g = static_cast<std::int64_t>(mantissa * 1e15);
  // A mantissa below about 1.023 takes the rounding step even when the caller did not ask for it,
  // so 16 digits come out only for larger mantissas.
  if (roundStep || l - fl < 0.01) {
    // Drops the sixteenth digit; adding 3 carries only when it is 7, 8 or 9. An ending of 9997
    // becomes 1000, while 9996 becomes 999.
    g = (g + 3) / 10;
    // 9.999999999999998 rounds to 15 digits as 10: the digit "1" one place up.
    if (g >= 1000000000000000LL) {
      g = 1;
      ++exponent;
    }
  }
  // Without this exit the zero-stripping loop below would never end, because 0 % 10 stays 0.
  if (g == 0) {
    exponent = 0;
    return 0;
  }
  while (g % 10 == 0) g /= 10;
  digits = g;
  int count = 0;
  for (std::int64_t t = g; t != 0; t /= 10) ++count;
  return count;
}

}  // namespace korvel::number_detail

using korvel::number_detail::ScaleByPowerOfTen;

// Takes what the inline RoundToDecimals passes on: negative decimals, 308 decimals or more, and
// scaled values from 2^63 up. The magnitude is rounded and the sign put back, so halves move away
// from zero.
double RoundToDecimalsSlow(double value, int decimals) {
  if (value != value) return value;
  const bool negative = value < 0.0;
  const double m = std::fabs(value);
  double r;
  if (decimals < 0) {
    if (decimals <= -308) {
      r = 0.0;
    } else {
      // With decimals -2, p is 0.01: 1260 becomes 12.6, then 13.1 with the half added, floors to
      // 13 and scales back to 1300.
      const double p = PowerOfTen(decimals);
      r = FloorNonNegative(m * p + 0.5) / p;
    }
  } else {
    // Infinity counts as whole and returns here as well.
    if (IsWhole(m) || decimals >= 308) return value;
    const double p = PowerOfTen(decimals);
    double t = m * p;
    t = t + 0.5;
    // Lifts products that fall just short of a half in binary: 1.005 * 100 is slightly below 100.5
    // and would otherwise round to 1.00 instead of 1.01. A scaled fraction from about 0.4999 up
    // therefore rounds up. RoundToDecimals adds the same amounts, and the two must stay in step.
    t = t + 0.0001;
    // Scaled beyond the range of a double: every digit the value has is kept.
    if (!(t < std::numeric_limits<double>::infinity())) return value;
    r = FloorNonNegative(t) / p;
  }
  return negative ? -r : r;
}

// --- construction ----------------------------------------------------------

void ZRNumber::SetEmpty() { *this = s_empty; }

bool ZRNumber::IsValid() const { return std::isfinite(m_value); }
bool ZRNumber::IsFinite() const { return std::isfinite(m_value); }

ZRNumber ZRNumber::ValueOr(double value) const {
  if (IsValid()) return *this;
  ZRNumber r;
  r.m_value = value;  // bit for bit, no empty conversion
  return r;
}

ZRNumber ZRNumber::ValueOrZero() const { return IsValid() ? *this : s_zero; }
ZRNumber ZRNumber::ValueOrOne() const { return IsValid() ? *this : s_one; }

ZRNumber& ZRNumber::EmptyToZero() {
  if (!IsValid()) m_value = 0.0;
  return *this;
}

ZRNumber& ZRNumber::EmptyToOne() {
  if (!IsValid()) m_value = 1.0;
  return *this;
}

ZRNumber& ZRNumber::AssignIfInvalid(const ZRNumber& other) {
  // The other number is taken as it is, so the result can still be empty or infinite.
  if (!IsValid()) m_value = other.m_value;
  return *this;
}

ZRNumber& ZRNumber::Abs() {
  // A NaN fails the comparison, so an empty number stays empty.
  if (m_value < 0.0) m_value = -m_value;
  return *this;
}

ZRNumber ZRNumber::operator-() const {
  // Answers the canonical empty value; negating the NaN would flip its sign bit and change the
  // stored pattern.
  if (IsEmpty()) return s_empty;
  ZRNumber r;
  r.m_value = -m_value;
  return r;
}

bool ZRNumber::IsNearZero(int index) const {
  if (index < 0 || index > 2) return false;
  // An empty number enters as -1e19 and so is never near zero.
  return std::fabs(ToDouble()) < kToleranceNumber[index];
}

bool ZRNumber::IsNearOne(int index) const {
  if (index < 0 || index > 2) return false;
  return std::fabs(ToDouble() - 1.0) < kToleranceNumber[index];
}

bool ZRNumber::IsNearlyEqual(const ZRNumber& other, int index) const {
  if (index < 0 || index > 2) return false;
  if (IsEmpty() && other.IsEmpty()) return true;
  // Needed because the free operator- ignores an empty operand: 1e-10 minus empty is 1e-10, which
  // would pass as nearly equal.
  if (IsEmpty() || other.IsEmpty()) return false;
  return (*this - other).IsNearZero(index);
}

// --- arithmetic in place -------------------------------------------------------

ZRNumber& ZRNumber::AddNotFinite(const ZRNumber& other) {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) {
    m_value = other.m_value;
    return *this;
  }
  const double r = m_value + other.m_value;
  // Opposite infinities sum to a NaN, which is not infinite here and leaves the number empty.
  if (std::isinf(r)) RaiseInternalOverflow("+=", *this, other);
  m_value = r;
  return *this;
}

ZRNumber& ZRNumber::operator-=(const ZRNumber& other) {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) {
    // A missing left operand counts as absent, so empty minus 5 is -5.
    m_value = -other.m_value;
    return *this;
  }
  const double r = m_value - other.m_value;
  if (std::isinf(r)) RaiseInternalOverflow("-=", *this, other);
  m_value = r;
  return *this;
}

ZRNumber& ZRNumber::MultiplyNotFinite(const ZRNumber& other) {
  if (IsEmpty() || other.IsEmpty()) {
    *this = s_empty;
    return *this;
  }
  const double r = m_value * other.m_value;
  // Infinity times zero is a NaN; it passes this test and makes the number empty.
  if (std::isinf(r)) RaiseInternalOverflow("*=", *this, other);
  m_value = r;
  return *this;
}

ZRNumber& ZRNumber::operator/=(const ZRNumber& other) {
  if (other.IsEmpty()) {
    *this = s_empty;
    return *this;
  }
  // Tested before the empty dividend, so empty divided by 0 raises, while any value divided by
  // empty has already become empty.
  if (other.m_value == 0.0) {
    TraceAndThrow(ZRArithDivideException(), "ZRInternalNumber(Double)", "operator /=");
  }
  if (IsEmpty()) {
    *this = s_empty;
    return *this;
  }
  const double r = m_value / other.m_value;
  if (std::isinf(r)) RaiseInternalOverflow("/=", *this, other);
  m_value = r;
  return *this;
}

ZRNumber& ZRNumber::operator^=(const ZRNumber& exponent) {
  // Infinite operands also give empty here, unlike in the other compound operators.
  if (!IsValid() || !exponent.IsValid()) {
    *this = s_empty;
    return *this;
  }
  const double x = m_value;
  const double y = exponent.m_value;
  // Comes before the logarithm, so 0^0 is 1.
  if (y == 0.0) {
    m_value = 1.0;
    return *this;
  }
  if (y == 1.0) return *this;
  double sign = 1.0;
  double m = x;
  if (x < 0.0) {
    m = -x;
    // A negative base is raised by its magnitude and the sign decided apart. (-2)^3 takes the
    // minus as an odd whole exponent, and (-8)^(1/3) as an odd root because 1/y is 3, giving about
    // -2. (-8)^0.5 fits neither case and raises.
    if (std::fmod(y, 2.0) == 0.0) {
      sign = 1.0;
    } else if (std::fmod(1.0 / y, 2.0) == 1.0 || y == std::floor(y)) {
      sign = -1.0;  // an odd whole exponent or an odd root
    } else {
      ZRArithDomainException e;
      e.SetDetails("^", OperandText(*this), OperandText(exponent));
      TraceAndThrow(e, "ZRNumber", "operator^");
    }
  }
  // The decimal exponent of the result is known before pow runs, so 2^2000, with e near 602,
  // raises instead of becoming infinite. Going through logarithms can cost the last digits of an
  // otherwise exact power.
  const double e = y * std::log10(m);
  if (e > 308.0) RaiseOverflow(*this, exponent);
  if (e < -307.0) RaiseUnderflow(*this, exponent);
  *this = ZRNumber(sign * std::pow(10.0, e));
  return *this;
}

ZRNumber ZRNumber::MultiplyInto(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return s_empty;
  ZRNumber r;
  r.m_value = a.m_value * b.m_value;
  return r;
}

// --- rounding and parts --------------------------------------------------------

ZRNumber& ZRNumber::RoundSignificant(int digits) {
  if (IsEmpty()) return *this;
  if (digits == 0) {
    m_value = 0.0;
    return *this;
  }
  // Keeps zero and infinity away from the logarithm; a digit count outside 0 to 15 leaves the
  // value unchanged.
  if (digits < 0 || digits > 15 || m_value == 0.0 || !std::isfinite(m_value)) return *this;
  const bool negative = m_value < 0.0;
  const double m = std::fabs(m_value);
  const int b = korvel::number_detail::DecimalExponent(m) + 1;
  const double c = PowerOfTen(digits);
  double r;
  if (b > 300 || b < -300) {
    // Near the ends of the range 10^b itself would overflow or lose digits.
    r = ScaleByPowerOfTen(std::floor(ScaleByPowerOfTen(m, -b) * c + 0.5) / c, b);
  } else {
    const double pb = PowerOfTen(b);
    // The value is brought into 0.1 to 1 first: 1234.5 to 3 digits has b = 4, gives 0.12345, then
    // 123.95 with the half added, floors to 123 and scales back to 1230.
    r = std::floor((m / pb) * c + 0.5) / c * pb;
  }
  m_value = negative ? -r : r;
  return *this;
}

ZRNumber& ZRNumber::Floor() {
  CheckNotEmpty("Floor");
  m_value = std::floor(m_value);
  return *this;
}

ZRNumber& ZRNumber::Frac() {
  CheckNotEmpty("Frac");
  const double m = std::fabs(m_value);
  // The sign is dropped: -2.25 gives 0.25.
  m_value = m - std::floor(m);
  return *this;
}

namespace {

// The whole part toward zero with a tolerance of 0.0001, checked against the
// 32-bit range.
int WholePart(const ZRNumber& n, const char* which) {
  if (n.IsEmpty() || n.IsZero()) return 0;
  // Must precede the += below, which would raise under its own name for an infinite value.
  if (!n.IsFinite()) ZRNumber::RaiseConversionOverflow(which);
  ZRNumber t = n;
  const bool positive = n.GetRawValue() > 0.0;
  // Floor rounds downward, so the sign is taken off first: -2.99995 becomes 3.00005, then 3, then
  // -3.
  if (!positive) t = -t;
  t += ZRNumber(0.0001);
  t.Floor();
  double r = t.GetRawValue();
  if (!positive) r = -r;
  // The bound is exclusive on both sides, so -2147483648 raises too.
  if (!(std::fabs(r) < 2147483648.0)) ZRNumber::RaiseConversionOverflow(which);
  return static_cast<int>(r);
}

}  // namespace

int ZRNumber::Int() const { return WholePart(*this, "Int"); }
// Keeps the 32-bit range of Int even where long is wider.
long ZRNumber::Long() const { return WholePart(*this, "Long"); }

int ZRNumber::GetExponent() const {
  CheckNotEmpty("GetExponent");
  if (m_value == 0.0) return 0;
  if (!std::isfinite(m_value)) RaiseInfinite("GetExponent");
  return korvel::number_detail::DecimalExponent(std::fabs(m_value));
}

int ZRNumber::GetDecimals() const {
  CheckNotEmpty("GetDecimals");
  if (m_value == 0.0) return -1;
  if (!std::isfinite(m_value)) RaiseInfinite("GetDecimals");
  std::int64_t digits = 0;
  int exponent = 0;
  const int count = korvel::number_detail::SignificantDigits(m_value, digits, exponent, true);
  // 1234.5 has 5 digits and exponent 3, which gives 1. Trailing zeros of a whole number make the
  // result negative: 1200 has 2 digits and exponent 3, giving -2.
  return count - exponent - 1;
}

int ZRNumber::GetSignificantDigits(std::int64_t* digits, bool roundStep) const {
  std::int64_t g = 0;
  int exponent = 0;
  // An infinite value also counts 0 digits and does not raise, unlike in GetDecimals.
  const int count = IsEmpty() ? 0 : korvel::number_detail::SignificantDigits(m_value, g, exponent, roundStep);
  if (digits) *digits = g;
  return count;
}

// --- raisers ------------------------------------------------------------------

void ZRNumber::CheckNotEmpty(const char* method) const {
  if (!IsEmpty()) return;
  ZRArithDomainException e;
  e.SetDetails("NaN", ZRString(), ZRString());
  TraceAndThrow(e, "ZRNumber", method);
}

void ZRNumber::RaiseInternalOverflow(const char* op, const ZRNumber& left, const ZRNumber& right) {
  ZRArithOverflowException e;
  e.SetDetails(op, OperandText(left), OperandText(right));
  TraceAndThrow(e, "ZRInternalNumber(Double)", ZRString("operator") + op);
}

void ZRNumber::RaiseOverflow(const ZRNumber& base, const ZRNumber& exponent) {
  ZRArithOverflowException e;
  e.SetDetails("^", OperandText(base), OperandText(exponent));
  TraceAndThrow(e, "ZRNumber", "operator^");
}

void ZRNumber::RaiseUnderflow(const ZRNumber& base, const ZRNumber& exponent) {
  ZRArithUnderflowException e;
  e.SetDetails("^", OperandText(base), OperandText(exponent));
  TraceAndThrow(e, "ZRNumber", "operator^");
}

void ZRNumber::RaiseInfinite(const char* method) {
  ZRArithOverflowException e;
  e.SetDetails("infinite", ZRString(), ZRString());
  TraceAndThrow(e, "ZRNumber", method);
}

void ZRNumber::RaiseConversionOverflow(const char* which) {
  ZRArithOverflowException e;
  // The text is fixed, so a finite value that is merely too large for 32 bits is reported as
  // "1#INF" as well.
  e.SetDetails(which, "1#INF", ZRString());
  TraceAndThrow(e, "ZRNumber", ZRString("operator") + which);
}

// --- comparison and free operators -------------------------------------------------

bool operator==(const ZRNumber& a, const ZRNumber& b) {
  // A NaN never equals itself, so two empty numbers have to be matched explicitly.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.GetRawValue() == b.GetRawValue();
}

bool operator!=(const ZRNumber& a, const ZRNumber& b) { return !(a == b); }

bool operator<(const ZRNumber& a, const ZRNumber& b) {
  // The right side is tested first so that empty < empty is false, as a strict ordering for
  // sorting requires. operator<= tests the left side first, which makes empty <= empty true.
  if (b.IsEmpty()) return false;
  if (a.IsEmpty()) return true;
  return a.GetRawValue() < b.GetRawValue();
}

bool operator<=(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty()) return true;
  if (b.IsEmpty()) return false;
  return a.GetRawValue() <= b.GetRawValue();
}

bool operator>(const ZRNumber& a, const ZRNumber& b) { return b < a; }
bool operator>=(const ZRNumber& a, const ZRNumber& b) { return b <= a; }

ZRNumber operator-(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty()) return -b;
  if (b.IsEmpty()) return a;
  // FromRaw keeps a difference of exactly -1e19 as a number; the double constructor would turn it
  // into empty.
  return ZRNumber::FromRaw(a.GetRawValue() - b.GetRawValue());
}

ZRNumber operator*(const ZRNumber& a, const ZRNumber& b) { return ZRNumber::MultiplyInto(a, b); }

ZRNumber operator/(const ZRNumber& a, const ZRNumber& b) {
  if (!b.IsEmpty() && b.GetRawValue() == 0.0) {
    // The free quotient raises without a trace line.
    ZRArithDivideException e;
    e.SetClassAndMethod("ZRInternalNumber(Double)", "operator /");
    throw e;
  }
  if (b.IsEmpty() || a.IsEmpty()) return ZRNumber::s_empty;
  return ZRNumber::FromRaw(a.GetRawValue() / b.GetRawValue());
}

ZRNumber operator^(const ZRNumber& a, const ZRNumber& b) {
  // Works on a copy, so the operands stay unchanged. Unlike the other free operators it raises and
  // traces overflow, underflow and domain faults through ^=.
  ZRNumber r = a;
  r ^= b;
  return r;
}
