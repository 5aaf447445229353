// The currency conversion manager: codes, conversion, addition and rounding.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMessages.h"

namespace platform_currency_manager_test {

namespace {

class CurrencyManager : public ::testing::Test {
 protected:
  void SetUp() override {
    m.SetBOKeyKAW("EUR");
    m.SetCurrency("CHF", ZRNumber(1.25));
    m.SetDecimals("CHF", 3, 1);
  }
  ZRCurrencyConversionManager m;
};

TEST_F(CurrencyManager, CodesAndConversions) {
  EXPECT_EQ(m.IsValidBOCurrency("EUR"), 1);
  EXPECT_EQ(m.IsValidBOCurrency("CHF"), 1);
  EXPECT_EQ(m.IsValidBOCurrency("XYZ"), 0);
  EXPECT_EQ(m.GetLoFrCurrencyTyp("CHF", 1), ZRString("\xFF" "CHF"));
  EXPECT_FALSE(m.SetCurrency("EUR", ZRNumber(2)));
  EXPECT_FALSE(m.SetCurrency("USD", ZRNumber(0)));
  const ZRCurrencyNumber tenChf(ZRNumber(10), "CHF");
  EXPECT_TRUE(m.ConvertToKAW(tenChf) == ZRCurrencyNumber(ZRNumber(12.5), "EUR"));
  EXPECT_TRUE(m.ConvertToCurrency(ZRCurrencyNumber(ZRNumber(12.5), "EUR"), "CHF") == tenChf);
  EXPECT_TRUE(m.ConvertToKAW(ZRCurrencyNumber(ZRNumber(), "CHF")).IsEmpty());
  EXPECT_TRUE(m.ConvertToKAW(ZRCurrencyNumber(ZRNumber(3), "XYZ")) == ZRCurrencyNumber(ZRNumber(3), "EUR"));
  EXPECT_DOUBLE_EQ(m.GetBOUmrechnungsfaktorKAW("CHF").GetRawValue(), 1.25);
  EXPECT_TRUE(m.GetBOUmrechnungsfaktor("XYZ", "EUR").IsEmpty());
  EXPECT_TRUE(m.Add(tenChf, ZRCurrencyNumber(ZRNumber(12.5), "EUR"), 1) == ZRCurrencyNumber(ZRNumber(20), "CHF"));
  EXPECT_TRUE(m.AddInKAW(ZRCurrencyNumber(), tenChf, 1) == ZRCurrencyNumber(ZRNumber(12.5), "EUR"));
}

TEST_F(CurrencyManager, DecimalsAndRoundingPerCurrency) {
  EXPECT_DOUBLE_EQ(m.GetBORNDPreis("CHF").GetRawValue(), 3);
  EXPECT_DOUBLE_EQ(m.GetBONKPreis("CHF").GetRawValue(), 1);
  EXPECT_DOUBLE_EQ(m.GetBORNDPreis("EUR").GetRawValue(), 2);
  EXPECT_DOUBLE_EQ(m.RoundEPPreis(ZRCurrencyNumber(ZRNumber(1.23456), "CHF")).GetValue().GetRawValue(), 1.235);
  EXPECT_DOUBLE_EQ(m.RoundPreis(ZRCurrencyNumber(ZRNumber(1.26), "CHF")).GetValue().GetRawValue(), 1.3);
  EXPECT_TRUE(m.RoundPreis(ZRCurrencyNumber()).IsEmpty());
}

// Rounding right after a change of the currencies follows the change, and
// two managers never answer with each other's decimals.
TEST_F(CurrencyManager, RoundingFollowsEveryChangeOfTheDecimals) {
  const ZRCurrencyNumber chf(ZRNumber(1.23456), "CHF");
  auto total = [](const ZRCurrencyConversionManager& cm, const ZRCurrencyNumber& v) {
    return cm.RoundPreis(v).GetValue().GetRawValue();
  };
  auto unit = [](const ZRCurrencyConversionManager& cm, const ZRCurrencyNumber& v) {
    return cm.RoundEPPreis(v).GetValue().GetRawValue();
  };
  EXPECT_DOUBLE_EQ(total(m, chf), 1.2);
  EXPECT_DOUBLE_EQ(unit(m, chf), 1.235);
  m.SetDecimals("CHF", 1, 4);
  EXPECT_DOUBLE_EQ(total(m, chf), 1.2346);
  EXPECT_DOUBLE_EQ(unit(m, chf), 1.2);
  ZRCurrencyConversionManager other;
  other.SetBOKeyKAW("EUR");
  other.SetCurrency("CHF", ZRNumber(1.1));
  other.SetDecimals("CHF", 0, 0);
  EXPECT_DOUBLE_EQ(total(other, chf), 1.0);
  EXPECT_DOUBLE_EQ(total(m, chf), 1.2346);
  // A currency set anew starts with two decimals; a forgotten one rounds with two.
  m.SetCurrency("CHF", ZRNumber(1.3));
  EXPECT_DOUBLE_EQ(total(m, chf), 1.2346);
  m.ClearRates();
  EXPECT_DOUBLE_EQ(total(m, chf), 1.23);
  m.SetCurrency("CHF", ZRNumber(1.3));
  m.SetDecimals("CHF", 3, 3);
  EXPECT_DOUBLE_EQ(total(m, chf), 1.235);
  m.Reset();
  EXPECT_DOUBLE_EQ(total(m, chf), 1.23);
  // A copy answers with its own decimals from the start.
  other = m;
  EXPECT_DOUBLE_EQ(total(other, chf), 1.23);
  // A code longer than any currency code rounds as an unknown one.
  EXPECT_DOUBLE_EQ(total(m, ZRCurrencyNumber(ZRNumber(1.23456), "A-VERY-LONG-CURRENCY-CODE")), 1.23);
}

// A rate asked right after a change of the currencies follows the change,
// and two managers never answer with each other's rates.
TEST_F(CurrencyManager, RatesFollowEveryChangeOfTheCurrencies) {
  auto rate = [](const ZRCurrencyConversionManager& cm, const char* code) { return cm.GetRateToKAW(ZRString(code)); };
  const char* longCode = "A-VERY-LONG-CURRENCY-CODE";
  m.SetCurrency("USD", ZRNumber(0.9));
  m.SetCurrency("GBP", ZRNumber(1.2));
  m.SetCurrency("JPY", ZRNumber(0.006));
  m.SetCurrency(longCode, ZRNumber(2));
  // More codes than are remembered, asked in turn twice; unknown and empty codes answer 1.
  const struct {
    const char* code;
    double rate;
  } known[] = {{"CHF", 1.25}, {"USD", 0.9}, {"GBP", 1.2}, {"JPY", 0.006}, {"EUR", 1}, {"", 1}, {"XYZ", 1}, {longCode, 2}};
  for (int round = 0; round < 2; ++round)
    for (const auto& k : known) EXPECT_EQ(rate(m, k.code), k.rate) << k.code;
  m.SetCurrency("CHF", ZRNumber(1.3));
  EXPECT_EQ(rate(m, "CHF"), 1.3);
  ZRCurrencyConversionManager other;
  other.SetBOKeyKAW("EUR");
  other.SetCurrency("CHF", ZRNumber(1.1));
  EXPECT_EQ(rate(other, "CHF"), 1.1);
  EXPECT_EQ(rate(m, "CHF"), 1.3);
  EXPECT_EQ(rate(other, "CHF"), 1.1);
  m.ClearRates();
  EXPECT_EQ(rate(m, "CHF"), 1.0);
  EXPECT_EQ(rate(m, "EUR"), 1.0);
  // A copy answers with its own rates from the start.
  other = m;
  EXPECT_EQ(rate(other, "CHF"), 1.0);
  m.SetCurrency("CHF", ZRNumber(1.4));
  EXPECT_EQ(rate(m, "CHF"), 1.4);
  EXPECT_EQ(rate(other, "CHF"), 1.0);
  m.Reset();
  EXPECT_EQ(rate(m, "CHF"), 1.0);
}

// A code without a rate is told once in every calculation run that meets
// it, also when it was asked outside a run before: what was answered then is
// no reason to keep quiet in the run.
TEST_F(CurrencyManager, ACodeWithoutRateAskedOutsideARunIsToldInTheNextRun) {
  std::vector<ZRString> told;
  const ZRMessageSink previous = SetMessageSink([&told](const ZRUserMessage& message) {
    told.push_back(message.text);
    return 1;
  });
  struct Restore {
    ZRMessageSink sink;
    ~Restore() { SetMessageSink(sink); }
  } restore{previous};
  EXPECT_EQ(m.GetRateToKAW("XYZ"), 1.0);
  EXPECT_EQ(m.GetRateToKAW("XYZ"), 1.0);
  EXPECT_TRUE(told.empty());
  for (int run = 1; run <= 2; ++run) {
    m.SetCheckContext(0, nullptr);
    EXPECT_EQ(m.GetRateToKAW("XYZ"), 1.0);
    EXPECT_EQ(m.GetRateToKAW("XYZ"), 1.0);
    EXPECT_EQ(m.GetRateToKAW("CHF"), 1.25);
    m.SetCheckContext(1, nullptr);
    EXPECT_EQ(m.GetRateToKAW("XYZ"), 1.0);
    ASSERT_EQ(told.size(), static_cast<std::size_t>(run));
    EXPECT_NE(std::string(told.back()).find("XYZ has no rate into EUR"), std::string::npos) << told.back();
  }
}

}  // namespace

}  // namespace platform_currency_manager_test
