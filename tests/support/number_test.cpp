#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/ScratchDir.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "support/ZRException.h"
#include "support/ZRNumber.h"

namespace support_number_test {

namespace {

// Also serves as the expected value for "empty" in the tables. NaN is unequal to itself, so such
// results are checked with IsEmpty or by their bits, not with EXPECT_EQ on doubles.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ZRNumber Empty() { return ZRNumber(); }

// The error trace file goes to a private scratch directory of each test.
class NumberTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the directory exists before the body runs and is
  // released after it.
  korvel::test::ScratchDir m_traceDir{true};
};

// ---- empty state and construction -----------------------------------------------

TEST_F(NumberTest, EmptyIsTheCanonicalNaNAndAnyNaNCounts) {
  // The bits are compared because two NaN doubles never compare equal.
  EXPECT_EQ(0x7FFFFFFF00000000ULL, std::bit_cast<std::uint64_t>(ZRNumber().GetRawValue()));
  EXPECT_EQ(0x7FFFFFFF00000000ULL, std::bit_cast<std::uint64_t>(ZRNumber::MakeEmptyDouble()));
  EXPECT_EQ(0x7FFFFFFF00000000ULL, std::bit_cast<std::uint64_t>(ZRNumber::s_emptyDouble));
  EXPECT_TRUE(ZRNumber::s_empty.IsEmpty());
  EXPECT_EQ(0.0, ZRNumber::s_zero.ToDouble());
  EXPECT_EQ(1.0, ZRNumber::s_one.ToDouble());

  // Taking over any NaN or the legacy marker gives the canonical empty value.
  for (double d : {kNaN, -kNaN, std::bit_cast<double>(0x7FF0000000000001ULL), -1e19}) {
    // 0x7FF0000000000001 is a signalling NaN, so quiet and signalling patterns are both covered.
    ZRNumber n(d);
    EXPECT_TRUE(n.IsEmpty());
    EXPECT_EQ(0x7FFFFFFF00000000ULL, std::bit_cast<std::uint64_t>(n.GetRawValue()));
    ZRNumber a = 5;
    a = d;
    EXPECT_TRUE(a.IsEmpty());
  }
  // Any NaN held bit for bit still counts as empty.
  EXPECT_TRUE(ZRNumber::FromRaw(std::bit_cast<double>(0xFFF8000000000123ULL)).IsEmpty());
  // Empty leaves the type as -1e19, the same marker that is recognised on the way in.
  EXPECT_EQ(-1e19, Empty().ToDouble());
  EXPECT_EQ(-1e19, ZRNumber::FromRaw(kNaN).ToDouble());
}

TEST_F(NumberTest, StateTests) {
  struct Case {
    ZRNumber n;
    // Not valid is wider than empty: an infinity is neither empty nor valid. Negative zero counts
    // as zero.
    bool empty, valid, finite, zero;
  } cases[] = {
      {Empty(), true, false, false, false},
      {ZRNumber(0), false, true, true, true},
      {ZRNumber(-0.0), false, true, true, true},
      {ZRNumber(2.5), false, true, true, false},
      {ZRNumber(kInf), false, false, false, false},
      {ZRNumber(-kInf), false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.empty, c.n.IsEmpty()) << c.n.GetRawValue();
    EXPECT_EQ(c.valid, c.n.IsValid()) << c.n.GetRawValue();
    EXPECT_EQ(c.finite, c.n.IsFinite()) << c.n.GetRawValue();
    EXPECT_EQ(c.zero, c.n.IsZero()) << c.n.GetRawValue();
  }
}

TEST_F(NumberTest, ValueOrAndInPlaceReplacements) {
  EXPECT_EQ(3.0, ZRNumber(3).ValueOrZero().ToDouble());
  EXPECT_EQ(0.0, Empty().ValueOrZero().ToDouble());
  EXPECT_EQ(1.0, Empty().ValueOrOne().ToDouble());
  // The replacement depends on validity and not just on emptiness, so an infinity is replaced as
  // well.
  EXPECT_EQ(1.0, ZRNumber(kInf).ValueOrOne().ToDouble());
  // ValueOr holds the double bit for bit: -1e19 is not turned into empty.
  EXPECT_EQ(-1e19, Empty().ValueOr(-1e19).GetRawValue());
  EXPECT_EQ(7.0, Empty().ValueOr(7.0).ToDouble());
  EXPECT_EQ(2.0, ZRNumber(2).ValueOr(7.0).ToDouble());

  ZRNumber a;
  EXPECT_EQ(0.0, a.EmptyToZero().ToDouble());
  ZRNumber b(kInf);
  EXPECT_EQ(1.0, b.EmptyToOne().ToDouble());
  ZRNumber c(4);
  EXPECT_EQ(4.0, c.EmptyToZero().ToDouble());

  ZRNumber d;
  // The infinity is stored but is itself invalid, so the following 3 still replaces it. 3 is
  // valid, so the later 9 is ignored.
  d.AssignIfInvalid(ZRNumber(kInf));
  EXPECT_TRUE(std::isinf(d.GetRawValue()));  // whatever the other value is
  d.AssignIfInvalid(ZRNumber(3));
  EXPECT_EQ(3.0, d.ToDouble());
  d.AssignIfInvalid(ZRNumber(9));
  EXPECT_EQ(3.0, d.ToDouble());

  ZRNumber e(-2.5);
  EXPECT_EQ(2.5, e.Abs().ToDouble());
  ZRNumber f;
  EXPECT_TRUE(f.Abs().IsEmpty());
  EXPECT_EQ(-2.5, (-ZRNumber(2.5)).ToDouble());
  EXPECT_TRUE((-Empty()).IsEmpty());

  ZRNumber g(5);
  g.SetEmpty();
  EXPECT_TRUE(g.IsEmpty());
  g.SetOne();
  EXPECT_EQ(1.0, g.ToDouble());
  g.SetZero();
  EXPECT_TRUE(g.IsZero());
}

TEST_F(NumberTest, OtherIntegralTypesConvert) {
  // 5000000000 does not fit in 32 bits, so a conversion by way of a 32-bit integer would lose it.
  EXPECT_EQ(5000000000.0, ZRNumber(5000000000LL).ToDouble());
  EXPECT_EQ(7.0, ZRNumber(7u).ToDouble());
  EXPECT_EQ(3.0, ZRNumber(static_cast<std::size_t>(3)).ToDouble());
}

// ---- tolerances ----------------------------------------------------------------

TEST_F(NumberTest, Tolerances) {
  // The argument selects a tolerance level, and the comparison is strict: at level 0, 9e-8 is near
  // zero but 1e-7 is not. Level 1 is wider and accepts -9e-7, so the magnitude counts, and level 2
  // is narrower than level 0.
  EXPECT_TRUE(ZRNumber(9e-8).IsNearZero(0));
  EXPECT_FALSE(ZRNumber(1e-7).IsNearZero(0));
  EXPECT_TRUE(ZRNumber(-9e-7).IsNearZero(1));
  EXPECT_FALSE(ZRNumber(9e-8).IsNearZero(2));
  EXPECT_FALSE(Empty().IsNearZero(0));
  // An unknown level such as 3 or -1 gives false even for an exact zero.
  EXPECT_FALSE(ZRNumber(0).IsNearZero(3));
  EXPECT_FALSE(ZRNumber(0).IsNearZero(-1));

  EXPECT_TRUE(ZRNumber(1.00000005).IsNearOne(0));
  EXPECT_FALSE(ZRNumber(1.0000002).IsNearOne(0));
  EXPECT_FALSE(Empty().IsNearOne(1));
  EXPECT_FALSE(ZRNumber(1).IsNearOne(7));

  // Two empty numbers match, but empty never matches 0.
  EXPECT_TRUE(Empty().IsNearlyEqual(Empty()));
  EXPECT_FALSE(Empty().IsNearlyEqual(ZRNumber(0)));
  EXPECT_FALSE(ZRNumber(0).IsNearlyEqual(Empty()));
  EXPECT_TRUE(ZRNumber(2.0).IsNearlyEqual(ZRNumber(2.0 + 1e-10), 2));
  // The difference is 5e-8, which passes at level 0 and fails at level 2.
  EXPECT_TRUE(ZRNumber(2.0).IsNearlyEqual(ZRNumber(2.00000005), 0));
  EXPECT_FALSE(ZRNumber(2.0).IsNearlyEqual(ZRNumber(2.00000005), 2));
  EXPECT_FALSE(ZRNumber(2.0).IsNearlyEqual(ZRNumber(2.0), 5));
}

// ---- comparison -----------------------------------------------------------------

TEST_F(NumberTest, ComparisonTable) {
  // Raw NaN would be unequal to itself and make each ordering test false. Here two empties are
  // equal, so <= and >= hold between them too.
  const ZRNumber e;
  const ZRNumber one(1);
  // both empty
  EXPECT_TRUE(e == Empty());
  EXPECT_FALSE(e != Empty());
  EXPECT_FALSE(e < Empty());
  EXPECT_TRUE(e <= Empty());
  EXPECT_FALSE(e > Empty());
  EXPECT_TRUE(e >= Empty());
  // left empty
  EXPECT_FALSE(e == one);
  EXPECT_TRUE(e != one);
  EXPECT_TRUE(e < one);
  EXPECT_TRUE(e <= one);
  EXPECT_FALSE(e > one);
  EXPECT_FALSE(e >= one);
  // right empty
  EXPECT_FALSE(one == e);
  EXPECT_TRUE(one != e);
  EXPECT_FALSE(one < e);
  EXPECT_FALSE(one <= e);
  EXPECT_TRUE(one > e);
  EXPECT_TRUE(one >= e);
  // neither
  EXPECT_TRUE(ZRNumber(1) == 1.0);
  EXPECT_TRUE(ZRNumber(1) < 2);
  EXPECT_TRUE(ZRNumber(-0.0) == 0);

  // Empty sorts below every value, infinite ones included.
  EXPECT_TRUE(e < ZRNumber(0));
  EXPECT_TRUE(e < ZRNumber(-1e300));
  EXPECT_TRUE(e < ZRNumber(-kInf));
  for (double x : {-1e300, 0.0, 1e300, -kInf, kInf}) {
    EXPECT_FALSE(e > ZRNumber(x));
    EXPECT_TRUE(ZRNumber(x) >= e);
  }
  // A NaN or -1e19 double on the right counts as empty.
  EXPECT_TRUE(e == kNaN);
  EXPECT_TRUE(e == -1e19);
  EXPECT_TRUE(ZRNumber(5) > -1e19);

  std::vector<ZRNumber> v = {ZRNumber(3), Empty(), ZRNumber(-kInf), ZRNumber(1), Empty()};
  // std::sort needs a strict weak ordering, which raw NaN comparisons would break. Placing empty
  // below minus infinity provides one, and the expected order is empty, empty, -infinity, 1, 3.
  std::sort(v.begin(), v.end());
  EXPECT_TRUE(v[0].IsEmpty());
  EXPECT_TRUE(v[1].IsEmpty());
  EXPECT_EQ(-kInf, v[2].GetRawValue());
  EXPECT_EQ(1.0, v[3].ToDouble());
  EXPECT_EQ(3.0, v[4].ToDouble());
}

// ---- arithmetic -------------------------------------------------------------------

TEST_F(NumberTest, CompoundOperatorsFollowTheEmptyRules) {
  // In sums and differences a single empty operand acts as 0, so empty - 5 is -5. In products and
  // quotients one empty operand makes the result empty. Two empty operands give empty for all four
  // operators.
  struct Case {
    char op;
    ZRNumber a, b;
    double expected;  // NaN: empty
  } cases[] = {
      {'+', Empty(), ZRNumber(5), 5},     {'+', ZRNumber(5), Empty(), 5},
      {'+', Empty(), Empty(), kNaN},      {'+', ZRNumber(2), ZRNumber(3), 5},
      {'-', Empty(), ZRNumber(5), -5},    {'-', ZRNumber(5), Empty(), 5},
      {'-', Empty(), Empty(), kNaN},      {'-', ZRNumber(2), ZRNumber(3), -1},
      {'*', Empty(), ZRNumber(5), kNaN},  {'*', ZRNumber(5), Empty(), kNaN},
      {'*', Empty(), Empty(), kNaN},      {'*', ZRNumber(2), ZRNumber(3), 6},
      {'/', ZRNumber(5), Empty(), kNaN},  {'/', Empty(), ZRNumber(5), kNaN},
      {'/', Empty(), Empty(), kNaN},      {'/', ZRNumber(6), ZRNumber(3), 2},
  };
  for (const auto& c : cases) {
    // The operators change their left side, so they work on a copy of the table entry.
    ZRNumber r = c.a;
    switch (c.op) {
      case '+': r += c.b; break;
      case '-': r -= c.b; break;
      case '*': r *= c.b; break;
      default: r /= c.b; break;
    }
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(r.IsEmpty()) << c.op;
    } else {
      EXPECT_EQ(c.expected, r.ToDouble()) << c.op;
    }
  }
}

TEST_F(NumberTest, DivisionByZeroRaisesEvenForAnEmptyDividend) {
  // The zero divisor is tested before emptiness: empty / 5 is empty, but empty / 0 raises.
  for (ZRNumber dividend : {ZRNumber(5), ZRNumber(0), Empty()}) {
    ZRNumber a = dividend;
    EXPECT_THROW(a /= ZRNumber(0), ZRArithDivideException);
    // Works for the empty dividend too, because == treats two empties as equal.
    EXPECT_EQ(dividend, a);  // unchanged
    EXPECT_THROW(dividend / ZRNumber(0), ZRArithDivideException);
  }
  try {
    ZRNumber a(1);
    a /= ZRNumber(0);
    FAIL();
  } catch (const ZRArithDivideException& e) {
    EXPECT_EQ("ZRInternalNumber(Double)", e.GetClassText());
    // The divide exception has a space in its method text, while the overflow exception of the
    // same operator says "operator/=". Both spellings are expected exactly.
    EXPECT_EQ("operator /=", e.GetMethodText());
  }
  try {
    (void)(ZRNumber(1) / ZRNumber(0));
    FAIL();
  } catch (const ZRArithDivideException& e) {
    EXPECT_EQ("operator /", e.GetMethodText());
  }
}

TEST_F(NumberTest, OverflowRaisesAndKeepsTheOldValue) {
  // Each pair is finite but its result is not: 1e308 + 1e308 is above the largest double of about
  // 1.8e308, and 1e300 / 1e-300 would be 1e600.
  struct Case {
    char op;
    double a, b;
    const char* method;
  } cases[] = {
      {'+', 1e308, 1e308, "operator+="},
      {'-', -1e308, 1e308, "operator-="},
      {'*', 1e200, 1e200, "operator*="},
      {'/', 1e300, 1e-300, "operator/="},
  };
  for (const auto& c : cases) {
    ZRNumber r(c.a);
    try {
      switch (c.op) {
        case '+': r += ZRNumber(c.b); break;
        case '-': r -= ZRNumber(c.b); break;
        case '*': r *= ZRNumber(c.b); break;
        default: r /= ZRNumber(c.b); break;
      }
      // Records the failure without leaving the test, so the old value and the remaining rows are
      // still checked.
      ADD_FAILURE() << c.op << " did not raise";
    } catch (const ZRArithOverflowException& e) {
      EXPECT_EQ("ZRInternalNumber(Double)", e.GetClassText());
      EXPECT_EQ(c.method, e.GetMethodText());
      // Dropping the eight letters of "operator" from "operator+=" leaves "+=", the expected
      // operation text.
      EXPECT_EQ(ZRString(c.method).substr(8), e.GetOperation());
    }
    EXPECT_EQ(c.a, r.ToDouble()) << c.op;
  }
  // The free sum has no overflow test.
  EXPECT_TRUE(std::isinf((ZRNumber(1e308) + ZRNumber(1e308)).GetRawValue()));
}

// AddProduct(a, f) is a copy of a multiplied by f and then added: the same
// bits, and where a step raises, the same exception with the old value kept.
TEST_F(NumberTest, AddProductIsTheProductOfACopyAddedBitForBit) {
  const double kMax = std::numeric_limits<double>::max();
  const double kTiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    // m is the starting value, a the addend and f its factor. The rows mix signed zeros, empties,
    // infinities and the limits of the double range. 1e200 * 1e200 raises in the product and 1e308
    // + 1e308 in the sum, so an exception from either step is compared.
    double m, a, f;
  } cases[] = {
      {1.5, 2.25, 4},       {0.1, 0.2, 0.3},     {-0.0, -0.0, 1},   {-0.0, 0.0, -1},  {0.0, -2, 0},
      {kNaN, 3, 2},         {3, kNaN, 2},        {3, 2, kNaN},      {kNaN, kNaN, kNaN},
      {kInf, 1, 1},         {1, kInf, 0},        {1, kInf, 2},      {kInf, -1, kInf}, {-kInf, 1, kInf},
      {1e308, 1e308, 1},    {1, 1e200, 1e200},   {-kMax, kMax, 2},  {kMax, kMax, -1}, {kMax, 1, kMax},
      {kTiny, kTiny, 0.5},  {1e-300, 1e-300, 1e-300},               {123456.789, 0.07, 1.19},
  };
  // Bits tell -0.0 from 0.0 and let identical NaNs match; comparing doubles does neither.
  auto bits = [](const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); };
  for (const auto& c : cases) {
    ZRNumber want = ZRNumber::FromRaw(c.m);
    const ZRNumber a = ZRNumber::FromRaw(c.a);
    const ZRNumber f = ZRNumber::FromRaw(c.f);
    std::string wantError;
    try {
      ZRNumber scaled(a);
      // If the product raises, want has not been touched and still holds m, the value AddProduct
      // must keep as well.
      scaled *= f;
      want += scaled;
    } catch (const ZRException& e) {
      // typeid on the reference gives the class actually thrown, so a different exception with the
      // same method text is noticed. An empty string means that nothing was raised.
      wantError = std::string(e.GetMethodText()) + typeid(e).name();
    }
    ZRNumber got = ZRNumber::FromRaw(c.m);
    std::string gotError;
    try {
      got.AddProduct(a, f);
    } catch (const ZRException& e) {
      gotError = std::string(e.GetMethodText()) + typeid(e).name();
    }
    EXPECT_EQ(bits(want), bits(got)) << c.m << " + " << c.a << " * " << c.f;
    EXPECT_EQ(wantError, gotError) << c.m << " + " << c.a << " * " << c.f;
  }
}

TEST_F(NumberTest, NaNResultIsStoredAsEmptyWithoutRaising) {
  // Infinity minus infinity is NaN, which is an empty result and not an overflow.
  ZRNumber a(kInf);
  EXPECT_NO_THROW(a -= ZRNumber(kInf));
  EXPECT_TRUE(a.IsEmpty());
}

TEST_F(NumberTest, FreeOperators) {
  EXPECT_EQ(5.0, SumIgnoringEmpty(Empty(), ZRNumber(5)).ToDouble());
  EXPECT_EQ(5.0, (ZRNumber(5) + Empty()).ToDouble());
  EXPECT_TRUE((Empty() + Empty()).IsEmpty());
  EXPECT_EQ(-5.0, (Empty() - ZRNumber(5)).ToDouble());
  EXPECT_EQ(5.0, (ZRNumber(5) - Empty()).ToDouble());
  EXPECT_TRUE((Empty() - Empty()).IsEmpty());
  EXPECT_EQ(2.0, (ZRNumber(5) - ZRNumber(3)).ToDouble());
  EXPECT_TRUE((Empty() * ZRNumber(5)).IsEmpty());
  EXPECT_TRUE(ZRNumber::MultiplyInto(ZRNumber(5), Empty()).IsEmpty());
  EXPECT_EQ(15.0, (ZRNumber(5) * ZRNumber(3)).ToDouble());
  // The free product returns the infinity, where *= raises for the same operands.
  EXPECT_TRUE(std::isinf((ZRNumber(1e200) * ZRNumber(1e200)).GetRawValue()));
  EXPECT_TRUE((ZRNumber(5) / Empty()).IsEmpty());
  EXPECT_TRUE((Empty() / ZRNumber(5)).IsEmpty());
  EXPECT_EQ(2.5, (ZRNumber(5) / ZRNumber(2)).ToDouble());
  // Mixed with plain values.
  EXPECT_EQ(6.5, (ZRNumber(5) + 1.5).ToDouble());
  EXPECT_EQ(10.0, (2 * ZRNumber(5)).ToDouble());
}

// ---- power -------------------------------------------------------------------------

TEST_F(NumberTest, Power) {
  EXPECT_NEAR(1.41421356, (ZRNumber(2) ^ ZRNumber(0.5)).ToDouble(), 1e-8);
  // std::pow returns NaN for a negative base with a fractional exponent, yet the real root -2 is
  // expected here. An exponent of 0.5 has no real result for a negative base and raises, as
  // PowerFaults checks.
  const ZRNumber cubeRoot = ZRNumber(-8) ^ ZRNumber(1.0 / 3.0);
  EXPECT_NEAR(-2.0, cubeRoot.ToDouble(), 1e-12);
  EXPECT_NEAR(4.0, (ZRNumber(-2) ^ ZRNumber(2)).ToDouble(), 1e-12);
  EXPECT_GT((ZRNumber(-2) ^ ZRNumber(2)).ToDouble(), 0.0);
  EXPECT_NEAR(-8.0, (ZRNumber(-2) ^ ZRNumber(3)).ToDouble(), 1e-12);
  EXPECT_NEAR(-0.125, (ZRNumber(-2) ^ ZRNumber(-3)).ToDouble(), 1e-12);
  EXPECT_NEAR(1024.0, (ZRNumber(2) ^ ZRNumber(10)).ToDouble(), 1e-9);

  // Exponents 0 and 1 must be exact, hence no tolerance. They also work for base 0: 0 ^ 0 is 1 and
  // 0 ^ 1 is 0, although 0 ^ 2 raises.
  for (double x : {0.0, -3.5, 7.0, 1e300}) {
    EXPECT_EQ(1.0, (ZRNumber(x) ^ ZRNumber(0)).ToDouble());
    EXPECT_EQ(x, (ZRNumber(x) ^ ZRNumber(1)).ToDouble());
  }
  EXPECT_TRUE((Empty() ^ ZRNumber(2)).IsEmpty());
  EXPECT_TRUE((ZRNumber(2) ^ Empty()).IsEmpty());
  // An infinite operand on either side gives empty and raises nothing.
  EXPECT_TRUE((ZRNumber(kInf) ^ ZRNumber(2)).IsEmpty());
  EXPECT_TRUE((ZRNumber(2) ^ ZRNumber(-kInf)).IsEmpty());
}

TEST_F(NumberTest, PowerFaults) {
  try {
    (void)(ZRNumber(-2) ^ ZRNumber(0.5));
    FAIL();
  } catch (const ZRArithDomainException& e) {
    EXPECT_EQ("ZRNumber", e.GetClassText());
    EXPECT_EQ("operator^", e.GetMethodText());
    EXPECT_EQ("^", e.GetOperation());
    EXPECT_EQ("-2", e.GetLeft());
    // The operand texts use a decimal comma.
    EXPECT_EQ("0,5", e.GetRight());
  }
  EXPECT_THROW((void)(ZRNumber(10) ^ ZRNumber(400)), ZRArithOverflowException);
  EXPECT_THROW((void)(ZRNumber(10) ^ ZRNumber(-400)), ZRArithUnderflowException);
  // A zero base raises instead of returning 0 or infinity: underflow for a positive exponent such
  // as 2, overflow for a negative one such as -2.
  EXPECT_THROW((void)(ZRNumber(0) ^ ZRNumber(2)), ZRArithUnderflowException);
  EXPECT_THROW((void)(ZRNumber(0) ^ ZRNumber(-2)), ZRArithOverflowException);

  ZRNumber kept(10);
  EXPECT_THROW(kept ^= ZRNumber(400), ZRArithOverflowException);
  EXPECT_EQ(10.0, kept.ToDouble());
}

// ---- rounding ----------------------------------------------------------------------

TEST_F(NumberTest, Round) {
  // Halves round away from zero, so -2.5 becomes -3. A small nudge of 0.0001 lifts values just
  // short of a half: 2.4999 + 0.5 + 0.0001 reaches 3, while 2.4998 only reaches 2.9999 and gives
  // 2. Extreme decimal counts must not overflow the scaling: 308 places leave 12345.678 as it is,
  // and -308 places give 0.
  struct Case {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      {1.005, 2, 1.01},     {-2.5, 0, -3},         {2.5, 0, 3},        {15, -1, 20},
      {1234, -2, 1200},     {1234.5678, -2, 1200}, {2.4999, 0, 3},     {2.4998, 0, 2},
      {0.125, 2, 0.13},     {-0.125, 2, -0.13},    {1234.5678, 2, 1234.57},
      {12345.678, 308, 12345.678},                 {12345.678, -308, 0},
      {-5, -400, 0},        {7, 3, 7},             {1e20, 2, 1e20},     {-1.5, 400, -1.5},
      {0.004, 2, 0},        {1234.5, 306, 1234.5},
  };
  for (const auto& c : cases) {
    ZRNumber n(c.value);
    // Round changes the number in place and returns 0 on success.
    EXPECT_EQ(0, n.Round(c.decimals)) << c.value;
    EXPECT_DOUBLE_EQ(c.expected, n.ToDouble()) << c.value << " at " << c.decimals;
    EXPECT_DOUBLE_EQ(c.expected, RoundToDecimals(c.value, c.decimals));
  }
  // A negative value rounded to 0 keeps its sign and compares equal to 0.
  ZRNumber small(-0.001);
  small.Round(2);
  EXPECT_TRUE(std::signbit(small.GetRawValue()));
  EXPECT_EQ(ZRNumber(0), small);

  ZRNumber e;
  // An empty number is reported through a non-zero return, not by an exception, and stays empty.
  EXPECT_NE(0, e.Round(2));
  EXPECT_TRUE(e.IsEmpty());
}

TEST_F(NumberTest, PowersOfTenAreThoseOfPow) {
  // The range runs past both ends of double, so infinity above 10^308 and 0 for the smallest
  // powers must match pow too.
  for (int n = -340; n <= 340; ++n) ASSERT_EQ(std::pow(10.0, n), PowerOfTen(n)) << n;
}

TEST_F(NumberTest, RoundMatchesThePlainFormulaOverManyValues) {
  // The table-driven rounding must give the same bits as the formula with pow.
  for (int i = 0; i < 20000; ++i) {
    // Spreads the values over roughly -137 to 137; the small second term varies their trailing
    // digits.
    const double v = (i - 10000) * 0.0137 + i * 1e-7;
    for (int n : {-3, -1, 0, 1, 2, 3, 6}) {
      // Rounding the magnitude and restoring the sign afterwards makes positive and negative
      // values symmetric.
      const double m = std::fabs(v);
      double expected;
      const double p = std::pow(10.0, n);
      if (n < 0) {
        // Rounding left of the decimal point has no nudge: 15 at -1 gives floor(1.5 + 0.5) / 0.1,
        // which is 20.
        expected = std::floor(m * p + 0.5) / p;
      } else if (m == std::floor(m)) {
        // A whole number has no decimals to round, and skipping the scaling keeps large values
        // exact.
        expected = m;
      } else {
        // 1.005 * 100 comes out just below 100.5 in binary, so 0.5 alone would give 1.00; the
        // nudge makes it 1.01. Floating-point addition is not associative, so the order of the two
        // additions matters for equal bits.
        expected = std::floor((m * p + 0.5) + 0.0001) / p;
      }
      if (v < 0) expected = -expected;
      ASSERT_EQ(expected, RoundToDecimals(v, n)) << v << " at " << n;
    }
  }
}

TEST_F(NumberTest, RoundSignificant) {
  // Digits are counted from the first non-zero one, so 0.00123456 to 2 digits is 0.0012. A count
  // of 0 gives 0, while 16 and -1 leave 123456 unchanged.
  struct Case {
    double value;
    int digits;
    double expected;
  } cases[] = {
      {123456, 3, 123000}, {-123456, 3, -123000}, {0.00123456, 2, 0.0012}, {123456, 0, 0},
      {123456, 16, 123456}, {123456, -1, 123456}, {0, 3, 0},                {1.7e308, 2, 1.7e308},
  };
  for (const auto& c : cases) {
    ZRNumber n(c.value);
    n.RoundSignificant(c.digits);
    EXPECT_DOUBLE_EQ(c.expected, n.ToDouble()) << c.value << " to " << c.digits;
  }
  ZRNumber e;
  EXPECT_TRUE(e.RoundSignificant(3).IsEmpty());
}

// ---- parts -----------------------------------------------------------------------------

TEST_F(NumberTest, WholeAndFractionalParts) {
  // Int cuts towards zero, but a value just short of the next whole number counts as that number:
  // 2.99995 gives 3, while 2.9998 gives 2 and -2.7 gives -2.
  EXPECT_EQ(3, ZRNumber(2.99995).Int());
  EXPECT_EQ(-2, ZRNumber(-2.7).Int());
  EXPECT_EQ(-3, ZRNumber(-2.99995).Int());
  EXPECT_EQ(2, ZRNumber(2.9998).Int());
  // Empty converts to 0 without raising, unlike Floor and Frac.
  EXPECT_EQ(0, Empty().Int());
  EXPECT_EQ(0, ZRNumber(0).Int());
  EXPECT_EQ(2147483647, ZRNumber(2147483647.0).Int());
  EXPECT_EQ(-2147483647L, ZRNumber(-2147483647.0).Long());
  EXPECT_EQ(12L, ZRNumber(12.3).Long());

  ZRNumber f(-2.25);
  // Frac drops the sign, giving 0.25 for -2.25. Floor goes downwards to -3, where Int would cut
  // towards zero.
  EXPECT_EQ(0.25, f.Frac().ToDouble());
  ZRNumber g(-2.25);
  EXPECT_EQ(-3.0, g.Floor().ToDouble());
}

TEST_F(NumberTest, WholePartBeyond32BitsRaises) {
  // The accepted range is symmetric, so -2147483648 raises although it fits in 32 bits.
  // 2147483647.99995 raises because it counts as the next whole number, 2147483648.
  for (double v : {2147483648.0, -2147483648.0, 1e12, -1e300, 2147483647.99995}) {
    try {
      (void)ZRNumber(v).Int();
      ADD_FAILURE() << v;
    } catch (const ZRArithOverflowException& e) {
      EXPECT_EQ("ZRNumber", e.GetClassText());
      EXPECT_EQ("operatorInt", e.GetMethodText());
      EXPECT_EQ("Int", e.GetOperation());
      EXPECT_EQ("1#INF", e.GetLeft());
    }
    // Long keeps the same 32-bit limit even on platforms where long is wider.
    EXPECT_THROW((void)ZRNumber(v).Long(), ZRArithOverflowException);
  }
  EXPECT_THROW((void)ZRNumber(kInf).Int(), ZRArithOverflowException);
}

TEST_F(NumberTest, OperationsThatNeedAValueRaiseOnEmpty) {
  struct Case {
    const char* method;
    // Lambdas without captures convert to plain function pointers. The number is passed by
    // reference so that the test can see it is still empty after the exception.
    void (*call)(ZRNumber&);
  } cases[] = {
      {"Floor", [](ZRNumber& n) { n.Floor(); }},
      {"Frac", [](ZRNumber& n) { n.Frac(); }},
      {"GetDecimals", [](ZRNumber& n) { (void)n.GetDecimals(); }},
      {"GetExponent", [](ZRNumber& n) { (void)n.GetExponent(); }},
  };
  for (const auto& c : cases) {
    ZRNumber n;
    try {
      c.call(n);
      ADD_FAILURE() << c.method;
    } catch (const ZRArithDomainException& e) {
      EXPECT_EQ("ZRNumber", e.GetClassText());
      EXPECT_EQ(c.method, e.GetMethodText());
      EXPECT_EQ("NaN", e.GetOperation());
    }
    EXPECT_TRUE(n.IsEmpty());
  }
}

TEST_F(NumberTest, ExponentDecimalsAndSignificantDigits) {
  // The exponent is the power of ten of the first significant digit: 0.05 is 5e-2, giving -2. Zero
  // has no such digit and gives 0.
  EXPECT_EQ(-2, ZRNumber(0.05).GetExponent());
  EXPECT_EQ(3, ZRNumber(1234.5).GetExponent());
  EXPECT_EQ(0, ZRNumber(0).GetExponent());
  EXPECT_EQ(-3, ZRNumber(-0.005).GetExponent());
  EXPECT_EQ(1, ZRNumber(1234.5).GetDecimals());
  // Trailing zeros before the decimal point count as negative decimals, so 1200 gives -2. Zero
  // gives -1.
  EXPECT_EQ(-2, ZRNumber(1200).GetDecimals());
  EXPECT_EQ(-1, ZRNumber(0).GetDecimals());
  EXPECT_EQ(2, ZRNumber(0.05).GetDecimals());
  EXPECT_EQ(3, ZRNumber(0.125).GetDecimals());
  EXPECT_EQ(1, ZRNumber(0.1).GetDecimals());

  std::int64_t digits = -1;
  // The digits come back as one integer without the decimal point: 1234.5 gives 12345 and a count
  // of 5.
  EXPECT_EQ(5, ZRNumber(1234.5).GetSignificantDigits(&digits));
  EXPECT_EQ(12345, digits);
  EXPECT_EQ(0, ZRNumber(0).GetSignificantDigits(&digits));
  EXPECT_EQ(0, digits);
  EXPECT_EQ(1, ZRNumber(0.1).GetSignificantDigits(&digits));
  EXPECT_EQ(1, digits);
  // One third is rounded to 15 digits, so the integer is fifteen threes.
  EXPECT_EQ(15, ZRNumber(1.0 / 3.0).GetSignificantDigits(&digits));
  EXPECT_EQ(333333333333333, digits);
  // Without the rounding step up to 16 digits are kept.
  EXPECT_EQ(16, ZRNumber(2.0 / 3.0).GetSignificantDigits(&digits, false));
}

TEST_F(NumberTest, AValueJustBelowAPowerOfTenNeedsNoDecimalsAfterRounding) {
  // 9.999999999999998 has 15 significant digits "1" one place up: 10.
  EXPECT_EQ(-1, ZRNumber(9.999999999999998).GetDecimals());
}

TEST_F(NumberTest, ExceptionsAreTracedToTheTraceFile) {
  // With an empty directory the path below would point at the file system root, so the test stops
  // here.
  ASSERT_FALSE(m_traceDir.Path().empty());
  ZRNumber a(1e308);
  EXPECT_THROW(a += ZRNumber(1e308), ZRArithOverflowException);
  // The trace file appears in the directory named by ORVEXLOG, with a line
  // for the overflow this test raised.
  const std::string path = m_traceDir.Path() + "/ORVEXERR.TRC";
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path;
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Methode: operator+="), std::string::npos) << text;
  // The trace line holds both operands and the operation, with the old left value 1E308 and not
  // the infinite sum.
  EXPECT_NE(text.find("overflow: 1E308 += 1E308"), std::string::npos) << text;
}

}  // namespace

}  // namespace support_number_test
