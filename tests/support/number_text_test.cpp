/*
 * Pins how ZRNumber turns a double into text and back. Output, the picture call and the id call
 * write display text, FromText reads it, IsNumberText judges it, and GetDbValue and SetDbValue
 * handle the key form. Tables list inputs with the exact text or number they must give, while the
 * round-trip tests write a value, read it back and allow a relative error of 1e-14, since about
 * fifteen significant digits are kept. The separators are global state in theLocale, so a scope in
 * the fixture sets them anew for each test.
 */
#include <gtest/gtest.h>

#include "common/ScratchDir.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "support/ZRException.h"
#include "support/ZRNumber.h"

namespace support_number_text_test {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every test runs with the German separators: "." groups, "," is decimal, step 3.
class NumberTextTest : public ::testing::Test {
 protected:
  korvel::test::ScratchDir m_traceDir{true};
  ZRLocaleScope locale{'.', ',', 3};
};

ZRNumber Read(const char* text, int kind = ZRNumber::TextNumber) {
  ZRNumber n(12345);  // not empty before, so the reading must set it
  n.FromText(text, kind);
  return n;
}

// ---- display text ---------------------------------------------------------------

TEST_F(NumberTextTest, OutputExamples) {
  struct Case {
    double value;
    // With decimals -1 the value gets the places it needs. Kind 1 writes a point and no groups, 2
    // takes the numeric separators, 8 the exponent form, 16 chooses between plain digits and
    // exponent, and adding 64 drops trailing zeros after the decimal mark. Alignment 0 pads on the
    // right, 1 on the left, 2 with zeros behind the sign. So -1234 with alignment 2 and width 10
    // has five characters in "1.234" and one sign, which leaves four zeros between them:
    // "-00001.234".
    int decimals, kind, alignment, width;
    // Halves round away from zero: 2.5 gives "3", -2.5 gives "-3" and 0.125 gives "0,13". The
    // minus is dropped once the shown digits are all zero, as for -0.001 with two places; a number
    // picture keeps it in that case.
    const char* text;
  } cases[] = {
      {1234.5, 2, 2, 0, -1, "1.234,50"},
      {1200, -1, 2, 0, -1, "1.200"},
      {0.05, 2, 2, 0, -1, "0,05"},
      {-1234, -1, 2, 2, 10, "-00001.234"},
      {12, -1, 2, 1, 5, "   12"},
      {0, -1, 2, 0, -1, "0"},
      {2.5, 0, 2, 0, -1, "3"},
      {-2.5, 0, 2, 0, -1, "-3"},
      {0.125, 2, 2, 0, -1, "0,13"},
      {1.5, 3, 2, 0, -1, "1,500"},
      {1.5, 3, 2 + 64, 0, -1, "1,5"},
      {1234567.891, 2, 1, 0, -1, "1234567.89"},
      {1e30, -1, 16, 0, -1, "1E30"},
      // further layouts
      {12, -1, 2, 0, 5, "12   "},
      {12, -1, 2, 2, 5, "00012"},
      {-12, -1, 2, 1, 6, "   -12"},
      {1234567, -1, 2, 0, -1, "1.234.567"},
      {123456, -1, 2, 0, -1, "123.456"},
      {123, -1, 2, 0, -1, "123"},
      {-1234.5, -1, 2, 0, -1, "-1.234,5"},
      {1000000, 2, 2, 0, -1, "1.000.000,00"},
      {10000, -1, 2, 0, -1, "10.000"},
      {1200, -1, 1, 0, -1, "1200"},
      {0.1, -1, 2, 0, -1, "0,1"},
      {1.0 / 3.0, -1, 2, 0, -1, "0,333333333333333"},
      {0.001, 2, 2, 0, -1, "0,00"},
      {-0.001, 2, 2, 0, -1, "0,00"},
      {105.25, 1, 2, 0, -1, "105,3"},
      {2.0, 2, 2 + 64, 0, -1, "2"},
      {1234.5, -3, 2, 0, -1, "1.235"},  // a negative count is taken as 0
      {1234567, -1, 2, 0, 3, "1.234.567"},  // a width does not cut
      {12345, -1, 8, 0, -1, "1.2345E4"},
      {-0.00015, -1, 8, 0, -1, "-1.5E-4"},
      {5, -1, 8, 0, -1, "5E0"},
      {0, -1, 8, 0, -1, "0"},
      {12, -1, 16, 0, 5, "12   "},
      {123, -1, 16, 0, 3, "1.23E2"},  // fills the width exactly: exponent form
      {9.999999999999998, -1, 2, 0, -1, "10"},
      {99999.99999999999, -1, 2, 0, -1, "100.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.text), ZRNumber(c.value).Output(c.decimals, c.kind, c.alignment, c.width))
        << c.value << " dec " << c.decimals << " kind " << c.kind << " align " << c.alignment << " width "
        << c.width;
  }
}

TEST_F(NumberTextTest, OutputOfEmptyAndLongNumbers) {
  // An empty number has no text in kind 2 but reads "NaN" in kind 16. That word is not padded
  // either: alignment 1 with width 10 still gives three characters.
  EXPECT_EQ("", ZRNumber().Output(2, 2, 0, -1));
  EXPECT_EQ("NaN", ZRNumber().Output(-1, 16, 0, -1));
  EXPECT_EQ("NaN", ZRNumber().Output(2, 16 + 64, 1, 10));

  // 1e30 has 31 digits, and a mark after each group of three from the right adds 30 / 3 = 10,
  // hence 41 characters. The largest double follows the same sum below: 309 digits and 102 marks.
  const ZRString full = ZRNumber(1e30).Output(-1, 2, 0, -1);
  EXPECT_EQ(41, full.GetLength());
  EXPECT_EQ("1.000.000.000.000.000.000.000.000.000.000", full);

  // Every double of the range is written without overflow of the layout.
  EXPECT_EQ(309 + 102, ZRNumber(1.7976931348623157e308).Output(-1, 2, 0, -1).GetLength());
  // The exponent form writes its mantissa in the plain kind.
  EXPECT_EQ("1.79769313486232E308", ZRNumber(1.7976931348623157e308).Output(-1, 16, 0, -1));
  // The smallest positive double holds far fewer than fifteen digits of precision, yet its text
  // still carries fifteen, so the mantissa must be derived without scaling errors near the bottom
  // of the range.
  EXPECT_EQ("4.94065645841247E-324", ZRNumber(4.9406564584124654e-324).Output(-1, 16, 0, -1));
  EXPECT_EQ("1.79769313486232E308", ZRNumber(1.7976931348623157e308).Output(-1, 8, 0, -1));
  EXPECT_EQ("1E-300", ZRNumber(1e-300).Output(-1, 8, 0, -1));
  // Decimals beyond the shown places are not written past the text.
  EXPECT_EQ(ZRString("0,") + ZRString(308, '0'), ZRNumber(1e-320).Output(308, 2, 0, -1));
  // log10 of this value rounds up to 90; the digits must still start at 10^89.
  EXPECT_EQ(ZRString("999999999999996") + ZRString(75, '0'), ZRNumber(9.9999999999999623e+89).Output(-1, 1, 0, -1));
  // Infinity is written as a fixed word here, while GetDbValue raises for the same value.
  EXPECT_EQ("1#INF", ZRNumber(std::numeric_limits<double>::infinity()).Output(-1, 16, 0, -1));
}

TEST_F(NumberTextTest, CurrencyAndPlainSeparatorSets) {
  // Changes the currency set alone: kind 4 follows it, kind 2 keeps the fixture's separators and
  // kind 1 depends on neither.
  theLocale.SetCurrSeparators('\'', '.', 3);
  EXPECT_EQ("1'234.50", ZRNumber(1234.5).Output(2, 4, 0, -1));
  EXPECT_EQ("1.234,50", ZRNumber(1234.5).Output(2, 2, 0, -1));
  EXPECT_EQ("1234.5", ZRNumber(1234.5).Output(-1, 1, 0, -1));
  EXPECT_EQ(1234.5, Read("1'234.5", 4).ToDouble());
  // Separators are read anew at every call.
  theLocale.SetNumSeparators(',', '.', 3);
  EXPECT_EQ("1,234.50", ZRNumber(1234.5).Output(2, 2, 0, -1));
  // A step of 0 switches grouping off, so the blank given as group mark does not appear in the
  // text.
  theLocale.SetNumSeparators(' ', ',', 0);
  EXPECT_EQ("1234567,5", ZRNumber(1234567.5).Output(-1, 2, 0, -1));
}

TEST_F(NumberTextTest, TextById) {
  // Four decimals let each id show its own rounding: 3419 to 3422 give zero to three places, while
  // 3418 and 3423 write all the places the value has.
  const ZRNumber n(1234.5678);
  EXPECT_EQ("1.235", n.GetTextById(3419));
  EXPECT_EQ("1.234,6", n.GetTextById(3420));
  EXPECT_EQ("1.234,57", n.GetTextById(3421));
  EXPECT_EQ("1.234,568", n.GetTextById(3422));
  EXPECT_EQ("1.234,5678", n.GetTextById(3418));
  EXPECT_EQ("1.234,5678", n.GetTextById(3423));
  EXPECT_EQ("", ZRNumber().GetTextById(3421));
}

TEST_F(NumberTextTest, TextWithEmptyPicture) {
  EXPECT_EQ("1.234,5", ZRNumber(1234.5).GetTextWithFormat(""));
  EXPECT_EQ("", ZRNumber().GetTextWithFormat(""));
  // An empty number stays without text even under a picture that asks for fixed places; it must
  // not turn into "0,00".
  EXPECT_EQ("", ZRNumber().GetTextWithFormat("#.##0,00"));
}

TEST_F(NumberTextTest, PlainTextKeepsFifteenDigitsAcrossTheRange) {
  // Values of every magnitude, many of them a few ulps from a power of ten.
  std::uint64_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps modulo 2^64, so the sequence is well defined, and with the fixed
    // start value a failure can be repeated.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 31 bits, which fit an int without becoming negative; the remainder is 0 to
    // 599 and the exponent therefore -300 to 299.
    const int exponent = static_cast<int>(state >> 33) % 600 - 300;
    double v = std::pow(10.0, exponent);
    if (i % 2) {
      // The top six bits count from 63 down to 0 inclusive, so v moves 1 to 64 representable steps
      // below the power of ten, where a computed log10 may round up to the next whole number.
      for (int k = static_cast<int>(state >> 58); k >= 0; --k) v = std::nextafter(v, 0.0);
    }
    // The 24 bits left divided by 2^24 give a factor from 1 up to just under 2. Even i thus test
    // the power itself, i % 4 == 1 its close neighbours and i % 4 == 3 general values; the largest
    // stays below 2e299.
    if (i % 4 == 3) v *= 1.0 + static_cast<double>(state >> 40) / 16777216.0;
    // The plain kind writes a point whatever theLocale holds, which strtod needs in the default C
    // locale; kind 2 would stop it at the comma.
    const ZRString text = ZRNumber(v).Output(-1, ZRNumber::TextPlain, 0, -1);
    const double back = std::strtod(text.c_str(), nullptr);
    // Rounding to fifteen digits costs at most about 5e-15 of the value, so the bound leaves a
    // factor of two. The fatal form ends the test at the first miss instead of reporting
    // thousands.
    ASSERT_NEAR(v, back, v * 1e-14) << text;
    if (-v == ZRNumber::kEmptyMarker) continue;  // that one is taken over as empty
    const ZRString exp = ZRNumber(-v).Output(-1, ZRNumber::TextExponent, 0, -1);
    ASSERT_NEAR(-v, std::strtod(exp.c_str(), nullptr), v * 1e-14) << exp;
  }
}

TEST_F(NumberTextTest, TextWithPicture) {
  EXPECT_EQ("1.234.567,89", ZRNumber(1234567.891).GetTextWithFormat("#.##0,00"));
  // The sign element stands behind the digits, so the minus is printed there and none appears in
  // front.
  EXPECT_EQ("5,0-", ZRNumber(-5).GetTextWithFormat("0,0-"));
  EXPECT_EQ("1,5E-02", ZRNumber(0.015).GetTextWithFormat("0,0E-00"));
}

// ---- parsing ----------------------------------------------------------------------

TEST_F(NumberTextTest, FromText) {
  struct Case {
    // Reading takes the longest number at the start and ignores the rest: "12abc" gives 12,
    // "1,2,3" stops at the second comma and gives 1.2, and "2e" drops the exponent letter without
    // digits. Text with no number at its start gives 0, but blank text gives an empty number.
    const char* text;
    int kind;
    double expected;  // NaN: empty
  } cases[] = {
      {"1.234,5", 2, 1234.5}, {"12abc", 2, 12},       {"abc", 2, 0},      {"1,5E3", 2, 1500},
      {"   ", 2, kNaN},       {"", 2, kNaN},          {"-", 2, 0},        {"1.2.3", 1, 1.2},
      {"1e-2", 1, 0.01},      {"+5", 1, 5},           {" -12,25 ", 2, -12.25},
      {"1,2,3", 2, 1.2},      {"1,2.3", 2, 1.2},      {"1.5", 1, 1.5},    {"1,5", 1, 1},
      {"2e", 2, 2},           {"2E+2", 2, 200},       {"1,25e1", 2, 12.5}, {"0,001", 2, 0.001},
      {"\t7\n", 2, 7},        {"--5", 2, 0},
  };
  for (const auto& c : cases) {
    const ZRNumber n = Read(c.text, c.kind);
    // NaN is unequal to itself, so the rows that expect an empty number need their own branch.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(n.IsEmpty()) << '"' << c.text << '"';
    } else {
      EXPECT_DOUBLE_EQ(c.expected, n.ToDouble()) << '"' << c.text << '"';
    }
  }
  // A lone minus gives negative zero.
  EXPECT_TRUE(std::signbit(Read("-").GetRawValue()));
  ZRNumber s;
  EXPECT_EQ(2.5, s.SetText("2,5").ToDouble());
}

TEST_F(NumberTextTest, FromTextOverflowRaisesAndKeepsTheNumber) {
  ZRNumber n(42);
  // 400 nines are near 1e400, above the double limit of about 1.8e308. The number must not be
  // touched before the range is known, so 42 is still there afterwards; the exponent form below
  // has to keep the same rule.
  EXPECT_THROW(n.FromText(ZRString(400, '9')), ZRArithOverflowException);
  EXPECT_EQ(42.0, n.ToDouble());
  EXPECT_THROW(n.FromText("1E400"), ZRArithOverflowException);
  EXPECT_EQ(42.0, n.ToDouble());
}

TEST_F(NumberTextTest, FromTextWithHugeExponentsEndsQuickly) {
  // A zero mantissa stays 0 under a huge positive exponent, where scaling one power at a time
  // would practically never end.
  EXPECT_EQ(0.0, Read("0E999999999999999999").ToDouble());
  EXPECT_EQ(0.0, Read("5E-99999999999999").ToDouble());
  // This exponent is the lowest signed 64-bit value. Negating it, or subtracting the five decimals
  // from it, would overflow if done without a check.
  EXPECT_EQ(0.0, Read("0,00000E-9223372036854775808").ToDouble());
}

TEST_F(NumberTextTest, IsNumberText) {
  struct Case {
    // Judging is stricter than reading: the whole text must be one number with optional blanks
    // around it. "1,2,3" and "1,5E3" are refused here although FromText takes 1.2 and 1500 from
    // them.
    const char* text;
    int kind;
    bool expected;
  } cases[] = {
      {"1.234,5", 2, true}, {"1,2,3", 2, false}, {"5-", 2, false},   {"", 2, false},
      {"  ", 2, false},     {"-12", 2, true},    {" +1,5 ", 2, true}, {"1,5E3", 2, false},
      {"1,2.3", 2, false},  {"+-1", 2, false},   {"12a", 2, false},  {"1.5", 1, true},
      {"1,5", 1, false},    {"1.000", 2, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, ZRNumber::IsNumberText(c.text, c.kind)) << c.text;
}

TEST_F(NumberTextTest, OutputReadsBackToTheSameNumber) {
  // These kinds write no exponent for 1e-10 or 1e20, which matters because IsNumberText refuses
  // one.
  for (double v : {0.0, 1.0, -1.0, 1234.5, -1234.5, 0.05, 1e-10, 123456789.125, 1e20, -7.25e-5}) {
    for (int kind : {1, 2, 4}) {
      const ZRString text = ZRNumber(v).Output(-1, kind, 0, -1);
      EXPECT_TRUE(ZRNumber::IsNumberText(text, kind)) << text;
      // For 0.0 the tolerance is 0, so zero must come back exactly.
      EXPECT_NEAR(v, Read(text.c_str(), kind).ToDouble(), std::fabs(v) * 1e-14) << text;
    }
  }
}

// ---- database key --------------------------------------------------------------------

TEST_F(NumberTextTest, DbValueExamples) {
  struct Case {
    double value;
    // The rows fit this layout: the letter gives the sign and the length of the exponent, then
    // come exponent and mantissa digits. 12.5 is 1.25E1, so U, 1, 125. A negative exponent is
    // stored as its nines complement: 0.05 is 5E-2, so S, 9 - 2 = 7, 5. For negative numbers the
    // mantissa is complemented and the exponent rule turns round: -12.5 gives G, 9 - 1 = 8, 999 -
    // 125 = 874.
    const char* key;
  } cases[] = {
      {1, "T1"},         {12.5, "U1125"},   {0.05, "S75"},   {-1, "H8"},       {-12.5, "G8874"},
      {1e100, "W1001"},  {0, "N"},          {-0.0, "N"},     {-0.05, "I24"},   {1e-100, "Q8991"},
      {-1e100, "E8998"}, {123456789012345678.0, "V17123456789012346"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key, ZRNumber(c.value).GetDbValue()) << c.value;
    ZRNumber n;
    n.SetDbValue(c.key);
    // The key keeps fifteen significant digits, so the 18-digit value comes back rounded to
    // 123456789012346000.
    EXPECT_DOUBLE_EQ(c.value == 123456789012345678.0 ? 123456789012346000.0 : c.value, n.ToDouble()) << c.key;
  }
  EXPECT_EQ("", ZRNumber().GetDbValue());
}

TEST_F(NumberTextTest, DbKeysReadTheNearestNumber) {
  // A key written with leading zeros in its digits (a hand-made or damaged
  // row) reads the same number as the shortest key, and every key reads
  // back to itself: a value stored again does not drift.
  const struct {
    // In "U3001" the exponent is 3 and the digits 001 mean 0.01, so the value is 0.01 * 1000 = 10.
    // In "K299299" the exponent is 299 and the mantissa 999 - 299 = 700, which gives -7e-299.
    const char* key;
    double value;
  } padded[] = {{"I99902219", -9.778e-11}, {"K299299", -7e-299}, {"U3001", 10}};
  for (const auto& c : padded) {
    ZRNumber n, shortest;
    n.SetDbValue(c.key);
    shortest.SetDbValue(n.GetDbValue());
    // Compared exactly, not within a tolerance: both spellings of the key must end in the same
    // double.
    EXPECT_EQ(n.ToDouble(), c.value) << c.key;
    EXPECT_EQ(shortest.ToDouble(), c.value) << c.key;
  }
  for (double v : {0.1, 0.3, 9.778e-11, 123.456, 1.0 / 3.0, 2.675, 1e-22, 7e-299, 1.5e300, 4.9e-320}) {
    ZRNumber n;
    n.SetDbValue(ZRNumber(v).GetDbValue());
    // Compares keys rather than doubles, because 1.0 / 3.0 loses digits on the first store; the
    // second store must change nothing more.
    EXPECT_EQ(n.GetDbValue(), ZRNumber(v).GetDbValue()) << v;
  }
}

TEST_F(NumberTextTest, DbValueOfInfiniteRaises) {
  try {
    (void)ZRNumber(std::numeric_limits<double>::infinity()).GetDbValue();
    // Reached when no exception came; FAIL also leaves the test.
    FAIL();
  } catch (const ZRArithOverflowException& e) {
    EXPECT_EQ("ZRNumber", e.GetClassText());
    EXPECT_EQ("GetDbValue", e.GetMethodText());
    EXPECT_EQ("infinite", e.GetOperation());
  }
}

TEST_F(NumberTextTest, DbKeysOfPositiveNumbersSortByValue) {
  std::vector<double> values = {0.05, 1, 12.5, 1e-300, 3e-5, 0.5, 9.99, 10, 99, 100, 1e9, 1.5e9,
                                1e10, 1e100, 2e100, 1e300, 123.456, 123.4561};
  std::sort(values.begin(), values.end());
  for (std::size_t i = 1; i < values.size(); ++i) {
    // Keys compare as text in numeric order, which is what the complement serves: 3e-5 starts "S4"
    // and 0.05 starts "S7". From 9.99 to 10 the letter moves from T to U, and 123.456 precedes
    // 123.4561 because its key is a prefix of the longer one.
    EXPECT_LT(ZRNumber(values[i - 1]).GetDbValue(), ZRNumber(values[i]).GetDbValue())
        << values[i - 1] << " vs " << values[i];
  }
  // Zero sorts below every positive key.
  EXPECT_LT(ZRString("N"), ZRNumber(1e-300).GetDbValue());
}

TEST_F(NumberTextTest, DbValueRoundTripsFifteenDigits) {
  for (double v : {1.0 / 3.0, -2.0 / 3.0, 4.9406564584124654e-324, 1.7976931348623157e308, -1.7976931348623157e308, -1e-320,
                   123.456, 6.02214076e23, 0.1, -99999.999}) {
    ZRNumber n;
    n.SetDbValue(ZRNumber(v).GetDbValue());
    // For 4.94e-324 and -1e-320 the tolerance underflows to 0, so they must return exactly. The
    // largest double rounded to fifteen digits is 1.79769313486232E308, just above the range, and
    // must still come back finite.
    EXPECT_NEAR(v, n.ToDouble(), std::fabs(v) * 1e-14) << v;
  }
}

TEST_F(NumberTextTest, SetDbValueOfPaddedAndMalformedKeys) {
  struct Case {
    const char* key;
    double expected;  // NaN: empty
  } cases[] = {
      {"T1   ", 1},   {"T1 9", 1},       {"", kNaN},      {"N", 0},       {"X", kNaN},
      {"Z1", kNaN},   {"Zzz", kNaN},     {"B1", kNaN},    {"N1", kNaN},   {"U", kNaN},
      {"Ua1", kNaN},  {"W12", kNaN},     {"T", kNaN},     {"T   ", 0},
      {"T1234567890123456789", kNaN},    // more mantissa digits than 64 bits hold
      {"T123456789012345678", 1.23456789012345678},
      {"Y999999", kNaN},                 // beyond the range of a double
      {"W3082", kNaN},
      {"O000005", 0},                    // far below the range
      {"C000009", 0},                    // a zero mantissa stays 0
  };
  for (const auto& c : cases) {
    // Starts from 7 to show that a malformed key empties the number instead of leaving the old
    // value. A blank ends the key, so "T1 9" reads as 1, while "W12" lacks an exponent digit and
    // "W3082" would be 2E308.
    ZRNumber n(7);
    n.SetDbValue(c.key);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(n.IsEmpty()) << '"' << c.key << '"';
    } else {
      EXPECT_DOUBLE_EQ(c.expected, n.ToDouble()) << '"' << c.key << '"';
    }
  }
}

TEST_F(NumberTextTest, NonDigitInKeyMantissaRaisesARangeError) {
  ZRNumber n(7);
  try {
    n.SetDbValue("T1x");
    FAIL();
  } catch (const ZRRangeException& e) {
    // The bounds are the character codes of '0' and '9', and the index is the code of the
    // character found.
    EXPECT_EQ(48, e.GetLower());
    EXPECT_EQ(57, e.GetUpper());
    EXPECT_EQ('x', e.GetIndex());
  }
  // Unlike the malformed keys above, this failure raises and leaves the number as it was.
  EXPECT_EQ(7.0, n.ToDouble());
}

}  // namespace

namespace {

TEST(Locale, GermanDefaultsAndScopedChanges) {
  // A default-built locale does not depend on what theLocale holds at this moment.
  const ZRLocale fresh;
  EXPECT_EQ('.', fresh.GetNumPeriod());
  EXPECT_EQ(',', fresh.GetNumComma());
  EXPECT_EQ(3, fresh.GetNumStep());
  EXPECT_EQ('.', fresh.GetCurrPeriod());
  EXPECT_EQ(',', fresh.GetCurrComma());
  EXPECT_EQ(3, fresh.GetCurrStep());
  EXPECT_EQ("Januar", fresh.GetMonthName(1));
  EXPECT_EQ("", fresh.GetMonthName(13));

  // Takes whatever is set now, since this test runs without the fixture. The check at the end
  // shows that the scope also undoes the setter call made inside it.
  const char before = theLocale.GetNumComma();
  {
    ZRLocaleScope english(',', '.', 3);
    EXPECT_EQ('.', theLocale.GetNumComma());
    EXPECT_EQ("1,234.5", ZRNumber(1234.5).Output());
    theLocale.SetNumSeparators(' ', '.', -4);  // a negative step means no grouping
    EXPECT_EQ(0, theLocale.GetNumStep());
  }
  EXPECT_EQ(before, theLocale.GetNumComma());
}

}  // namespace

}  // namespace support_number_text_test
