// The text layouts of the numbers with a formula or a currency: what each
// stored text reads back as (value bit for bit, code, formula), and that
// every written text reads back as the number written.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/ZRNumberCodec.h"

namespace platform_number_codec_test {

namespace {

using korvel::codec::Decode;
using korvel::codec::Encode;

// The raw bits of a number, or "empty".
std::string Bits(const ZRNumber& n) {
  if (n.IsEmpty()) return "empty";
  const double d = n.GetRawValue();
  unsigned long long bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return std::to_string(bits);
}

std::string BitsOf(double d) { return Bits(ZRNumber(d)); }

struct Stored {
  const char* text;
  std::string value;  // Bits of the value read
  const char* code;
  const char* formula;
  bool damaged = false;  // the value part is no number: read as empty, and told
};

TEST(NumberCodec, FormulaCurrencyNumbersReadFromEveryLayout) {
  const Stored cases[] = {
      {"", "empty", "", ""},
      {"\t", "empty", "", ""},
      {"\t\t", "empty", "", ""},
      {"1.5", BitsOf(1.5), "", ""},
      {"1.5\tEUR", BitsOf(1.5), "EUR", ""},
      {"-0.1\tEUR\t2*3", BitsOf(-0.1), "EUR", "2*3"},
      {"\tCHF", "empty", "CHF", ""},
      {"\t\tA+B", "empty", "", "A+B"},
      {"7\tEUR\tA\tB", BitsOf(7), "EUR", "A\tB"},
      {"abc\tEUR", "empty", "EUR", "", true},
      {"2.5xyz", "empty", "", "", true},
      {"1e400\tEUR", "empty", "EUR", "", true},
      {"-\tEUR\tA", "empty", "EUR", "A", true},
      {"-2.5e-3\tEUR", BitsOf(-2.5e-3), "EUR", ""},
      // No save writes an infinity or a NaN: their texts are damage.
      {"inf", "empty", "", "", true},
      {"inf\tEUR", "empty", "EUR", "", true},
      {"-INF\tEUR", "empty", "EUR", "", true},
      {"Infinity\tEUR\tA", "empty", "EUR", "A", true},
      {"-infinity", "empty", "", "", true},
      {"nan\tEUR", "empty", "EUR", "", true},
      {"NaN", "empty", "", "", true},
      {"-nan(123)\tEUR", "empty", "EUR", "", true},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    ZRFormulaCurrencyNumber v(ZRNumber(99.0), "USD");
    v.SetFormulaText("old");
    EXPECT_EQ(Decode(ZRString(c.text), v), !c.damaged);
    EXPECT_EQ(Bits(v.GetValue()), c.value);
    EXPECT_EQ(std::string(v.GetCurrency()), c.code);
    EXPECT_EQ(std::string(v.GetFormulaText()), c.formula);
  }
}

TEST(NumberCodec, FormulaAndCurrencyNumbersReadFromEveryLayout) {
  const Stored cases[] = {
      {"", "empty", "", ""},
      {"\t", "empty", "", ""},
      {"3.25", BitsOf(3.25), "", ""},
      {"3.25\tA*2", BitsOf(3.25), "A*2", "A*2"},
      {"\tA*2", "empty", "A*2", "A*2"},
      {"1e308\t\t", BitsOf(1e308), "\t", "\t"},
      {"x", "empty", "", "", true},
      {"0x", "empty", "", "", true},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    // A number with a formula: the part after the first tab is its formula.
    ZRFormulaNumber f(5.0);
    f.SetFormulaText("old");
    EXPECT_EQ(Decode(ZRString(c.text), f), !c.damaged);
    EXPECT_EQ(Bits(f), c.value);
    EXPECT_EQ(std::string(f.GetFormulaText()), c.formula);
    // A currency number: the same part is its code.
    ZRCurrencyNumber n(ZRNumber(5.0), "USD");
    EXPECT_EQ(Decode(ZRString(c.text), n), !c.damaged);
    EXPECT_EQ(Bits(n.GetValue()), c.value);
    EXPECT_EQ(std::string(n.GetCurrency()), c.code);
  }
}

TEST(NumberCodec, WrittenNumbersReadBackBitForBit) {
  const double values[] = {0.0, -0.0, 0.1, 1.0 / 3.0, -12345.678901234567, 1e-300, 4.9e-324, 1.7976931348623157e308};
  for (double d : values) {
    SCOPED_TRACE(d);
    ZRFormulaCurrencyNumber fc(ZRNumber(d), "EUR");
    fc.SetFormulaText("A+1");
    ZRFormulaCurrencyNumber fcBack;
    Decode(Encode(fc), fcBack);
    EXPECT_EQ(Bits(fcBack.GetValue()), BitsOf(d));
    EXPECT_EQ(std::string(fcBack.GetCurrency()), "EUR");
    EXPECT_EQ(std::string(fcBack.GetFormulaText()), "A+1");

    ZRFormulaNumber f(d);
    ZRFormulaNumber fBack(7.0);
    fBack.SetFormulaText("old");
    Decode(Encode(f), fBack);
    EXPECT_EQ(Bits(fBack), BitsOf(d));
    EXPECT_FALSE(fBack.HasFormula());

    ZRCurrencyNumber c(ZRNumber(d), "");
    ZRCurrencyNumber cBack(ZRNumber(1.0), "USD");
    Decode(Encode(c), cBack);
    EXPECT_EQ(Bits(cBack.GetValue()), BitsOf(d));
    EXPECT_TRUE(cBack.HasNoCurrency());
  }
}

// A stored number is exactly the text "%.17g" gives, for any bit pattern:
// earlier files were written with it.
TEST(NumberCodec, NumberTextIsThePrintfText) {
  auto printfText = [](double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return std::string(buf);
  };
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 100.0, 1e16, 1e17, 123456789012345678.0, 1e-5, 1e-4,
                                 2.5e-308, 4.9e-324, std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isnan(d)) values.push_back(d);
    values.push_back(static_cast<double>(static_cast<std::int64_t>(bits >> 20)) / 1000.0);
  }
  for (double d : values) ASSERT_EQ(std::string(korvel::codec::NumberText(ZRNumber(d))), printfText(d)) << d;

  // Under a numeric locale with a decimal comma the text is printf's as well.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    if (!std::setlocale(LC_NUMERIC, name)) continue;
    for (double d : {0.5, -12345.678901234567, 1e-300}) EXPECT_EQ(std::string(korvel::codec::NumberText(ZRNumber(d))), printfText(d));
    break;
  }
  std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace

// The text a save writes in place is the encoded text, byte for byte, or
// none (npos) when it would not fit, for every layout.
TEST(NumberCodec, TextWrittenInPlaceIsTheEncodedText) {
  using korvel::codec::EncodedText;
  const std::string longFormula(200, '1');
  struct Case {
    double value;  // NaN: the empty number
    const char* code;
    std::string formula;
  };
  const double empty = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {{empty, "", ""},      {0.0, "", ""},          {-0.0, "EUR", ""},
                                   {1.0 / 3.0, "CHF", "A+1"}, {empty, "EUR", "2*3"}, {1e-300, "", longFormula.substr(0, 60)},
                                   {4.5, "EUR", longFormula}, {empty, "", longFormula}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula.size());
    const ZRNumber value = std::isnan(c.value) ? ZRNumber() : ZRNumber(c.value);
    ZRFormulaNumber f(value);
    ZRCurrencyNumber cn(value, c.code);
    ZRFormulaCurrencyNumber fc(value, c.code);
    if (!c.formula.empty()) {
      f.SetFormulaText(ZRString(c.formula));
      fc.SetFormulaText(ZRString(c.formula));
    }
    auto check = [](const auto& v) {
      EncodedText in;
      const std::size_t n = in.Write(v);
      const std::string text = Encode(v);
      if (n == EncodedText::npos) {
        EXPECT_GT(text.size(), 100u);
      } else {
        EXPECT_EQ(std::string(in.Data(), n), text);
      }
    };
    check(f);
    check(cn);
    check(fc);
  }
}

}  // namespace platform_number_codec_test
