// The cost-category evaluation: one row per category with distributed costs,
// then the fixed rows and the currency rows by the LV's selector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TimeLineFixture.h"
#include "evaluation/ZRExEvalKostenKat.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"

namespace evaluation_cost_category_test {

using namespace korvel::test;

// Puts two category keys and a currency table into the fixture's root. Tests add currencies with
// Distributed, set the selector on the LV and compare the flattened output of Rows.
class CostCategories : public ::testing::Test {
 protected:
  CostCategories() {
    // Each text names its own id, so an expected row shows which resource it was built from.
    for (unsigned id = 23676; id <= 23682; ++id) korvel::host::SetResourceString(id, "T" + std::to_string(id));
    // Category key 1 reads the texts at index 0, and its description drops the leading "12 - ".
    // Category 2 finds empty texts at index 1 and falls back to resource 23676.
    ZRKostenart::SetCTypeTexts(0, "12", "12 - Lohn");
    ZRKostenart::SetCTypeTexts(1, "", "");
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    // Null values are enough here: a row depends on the key being present.
    m_categories.SetAt(1, nullptr);
    m_categories.SetAt(2, nullptr);
    m_f.Root().costsPerCategoryKey = &m_categories;
    m_f.Root().costsPerCurrencyKey = &m_currencies;
  }
  ~CostCategories() override {
    ZRKostenart::ClearCTypeTexts();
    theCurrencyConversionManager.Reset();
    // The tables are declared after m_f and destroyed before it, so the root must let go of them
    // first.
    m_f.Root().costsPerCategoryKey = nullptr;
    m_f.Root().costsPerCurrencyKey = nullptr;
  }
  // The rows as "type:key:description:currency".
  std::vector<std::string> Rows() {
    ZRExEvalKostenKat evaluation(&m_f.Lv());
    evaluation.CreateAuswertungsItemArray();
    evaluation.CreateAuswertungsItemArray();  // a second build starts afresh
    std::vector<std::string> rows;
    for (int i = 0; i < evaluation.GetCount(); ++i) {
      const ZRKostenKatAuswItem* r = evaluation.GetRow(i);
      // The last field is the key index: the category key in category rows, -1 in the others.
      rows.push_back(std::to_string(r->GetTyp()) + ":" + r->GetKey().c_str() + ":" + r->GetDescription().c_str() +
                     ":" + r->GetCurrency().c_str() + ":" + std::to_string(r->GetKeyIndex()));
    }
    return rows;
  }
  void Distributed(const char* currency) { m_currencies.SetAt(ZRLVKostenartKey(nullptr, nullptr, currency), nullptr); }

  TimeLineFixture m_f;
  ZRLVCategoryIntervalTable m_categories{8};
  ZRLVKostenIntervalTable m_currencies{8};
};

TEST_F(CostCategories, RowsBySelectorAndKind) {
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.9));
  Distributed("USD");
  Distributed("EUR");
  const std::vector<std::string> categories = {"0:12:Lohn::1", "0::T23676::2"};
  struct Case {
    TimeLineKind kind;
    int selector;
    const char* currency;
    std::vector<std::string> tail;
  };
  // Selector 0 gives the fixed rows and one row per distributed currency, EUR first although USD
  // was added first; Gemeinkosten lacks types 2 and 3. Selector 1 gives just the chosen currency,
  // even CHF with nothing distributed, or the text of 23682 if none is chosen. Selector 2 adds
  // nothing.
  const Case cases[] = {
      {TimeLineKind::Angebot, 0, "", {"1::T23677::-1", "2::T23678::-1", "3::T23679::-1", "4::T23681EUR:EUR:-1",
                                      "4::T23681USD:USD:-1"}},
      {TimeLineKind::Gemeinkosten, 0, "", {"1::T23677::-1", "4::T23681EUR:EUR:-1", "4::T23681USD:USD:-1"}},
      {TimeLineKind::Angebot, 1, "CHF", {"4::T23681CHF:CHF:-1"}},
      {TimeLineKind::Angebot, 1, "", {"4::T23681T23682:T23682:-1"}},
      {TimeLineKind::Angebot, 2, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    m_f.Lv().kind = c.kind;
    m_f.Lv().SetEvalCTKCatVal(c.selector);
    m_f.Lv().SetEvalCTKCatCurrency(c.currency);
    std::vector<std::string> expected = categories;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(Rows(), expected);
  }
}

TEST_F(CostCategories, NoCurrencyRowsWhenOnlyTheCalculationCurrencyIsKnown) {
  Distributed("EUR");
  // Two category rows and three fixed rows.
  EXPECT_EQ(Rows().size(), 5u);
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  // Knowing a second currency brings the row for the distributed EUR; CHF has nothing distributed
  // and gets none.
  EXPECT_EQ(Rows().size(), 6u);
  // Nothing distributed per currency: no currency row either.
  m_currencies.RemoveAll();
  EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(CostCategories, WithoutCategoriesThereAreNoRowsAtAll) {
  m_categories.RemoveAll();
  Distributed("EUR");
  for (int selector : {0, 1}) {
    m_f.Lv().SetEvalCTKCatVal(selector);
    EXPECT_TRUE(Rows().empty());
  }
  // An LV without a root, and below it an evaluation without an LV, must both build to an empty
  // result.
  TimeLineLv bare;
  ZRExEvalKostenKat evaluation(&bare);
  evaluation.CreateAuswertungsItemArray();
  EXPECT_EQ(evaluation.GetCount(), 0);
  EXPECT_EQ(evaluation.GetRootForITL(), nullptr);
  ZRExEvalKostenKat none;
  none.CreateAuswertungsItemArray();
  EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(CostCategories, SumsOfTheRows) {
  ZRExEvalKostenKat evaluation(&m_f.Lv());
  // Before the first build the sum is empty, not 0.
  EXPECT_TRUE(evaluation.GetSummeKosten().IsEmpty());
  evaluation.CreateAuswertungsItemArray();
  evaluation.GetRow(0)->SetCosts(ZRNumber(3));
  evaluation.GetRow(1)->SetCosts(ZRNumber(4));
  evaluation.GetRow(2)->SetCosts(ZRNumber(100));  // the GKT row does not count
  // Only the two category rows count: 3 + 4 = 7.
  EXPECT_DOUBLE_EQ(evaluation.GetSummeKosten().GetRawValue(), 7);
  EXPECT_TRUE(evaluation.GetSummeCurrencyShares().IsEmpty());
  ZRString key("x");
  // A key that matches no row answers empty.
  EXPECT_TRUE(evaluation.GetKosten(&key).IsEmpty());
}

}  // namespace evaluation_cost_category_test
