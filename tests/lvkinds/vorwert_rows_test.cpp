// The rows of the previous-value evaluations: the evaluation row of a
// position (values by row type, costs per cost type, values per interval and
// per currency) and its currency rows (shares per main cost type in the
// currency and in the calculation currency).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/CostFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "lvkinds/ZRLVVORWWaehrungAuswItem.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"

namespace lvkinds_vorwert_rows_test {

using namespace korvel::test;

namespace {

// Shared ground for the row tests: a position with a short text and a unit, and helpers that build
// cost tables by hand. A key is made of a parent type, a sub type and a currency, and which of
// them are filled decides how the rows read an entry.
class VorwertRows : public CostFixture {
 protected:
  // The prefix ends in a blank because the row of type 2 is expected to read "Gruppe Mauer",
  // prefix and short text joined without anything added.
  VorwertRows() {
    korvel::host::SetResourceString(3538, "Gruppe ");
    m_pos->SetKurzText("Mauer");
    m_pos->SetEinheit(m_m2);
  }
  // A main cost type stands in the first place with the second left null; Sub() fills both places,
  // so the two kinds never share a key.
  static ZRLVKostenartKey Main(ZRKostenart* k, const char* currency = "") { return {k, nullptr, currency}; }
  static ZRLVKostenartKey Sub(ZRKostenart* parent, ZRKostenart* k, const char* currency = "") {
    return {parent, k, currency};
  }
  // With both cost types null the entry stands for the whole currency. It must not be counted as
  // one more cost type.
  static ZRLVKostenartKey Total(const char* currency) { return {nullptr, nullptr, currency}; }
  // Returns a bare table made with new: the currency fixture puts it into a unique_ptr, while the
  // evaluation-row tests pass it to a setter and keep no pointer of their own.
  static ZRLVKostenTable* Hash(std::vector<std::pair<ZRLVKostenartKey, double>> entries) {
    auto* hash = new ZRLVKostenTable(8);
    for (const auto& [key, value] : entries) hash->SetAt(key, ZRExtendedNumber(value));
    return hash;
  }
  // Expected amounts go through the same conversion manager as the platform's, so no test depends
  // on a fixed exchange rate.
  static ZRNumber Kaw(double value, const char* currency) {
    return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(ZRNumber(value), currency)).GetValue();
  }
};

TEST_F(VorwertRows, TextsAndQuantityFollowTheRowType) {
  struct Case {
    int type;
    const char* oz;
    const char* unit;
    const char* text;
    bool quantity;
  };
  // Types 0 and 2 show texts and quantities, 7 shows the texts only, and 1 and 3 show neither.
  const Case cases[] = {
      {0, "01.10", "m2", "Mauer", true},      {1, "", "", "", false}, {2, "01.10", "m2", "Gruppe Mauer", true},
      {3, "", "", "", false}, {7, "01.10", "m2", "Mauer", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ZRvorwertItem row;
    row.SetItemPtr(m_pos);
    row.SetTyp(c.type);
    row.SetMenge(ZRNumber(4));
    row.SetLvVaMenge(ZRNumber(5));
    EXPECT_EQ(row.GetOrdnungsZahl(), c.oz);
    EXPECT_EQ(row.GetEinheit(), c.unit);
    EXPECT_EQ(row.GetBezeichnung(), c.text);
    // Both quantities were set for every type, so an empty answer here is due to the row type and
    // not to missing input.
    EXPECT_EQ(row.GetMenge(), c.quantity ? ZRNumber(4) : ZRNumber());
    EXPECT_EQ(row.GetLvVaMenge(), c.quantity ? ZRNumber(5) : ZRNumber());
  }
}

TEST_F(VorwertRows, ARowWithoutItemAnswersEmpty) {
  m_pos->SetLieferantenNr("L-7");
  m_pos->SetAbgleich(true);
  ZRvorwertItem row;
  // Hours and quantity are set while the row still has no item: they must stay unanswered until
  // SetItemPtr below and then appear without being set again.
  row.SetQuantities(Hash({{Main(m_lohn), 8}}));
  row.SetMenge(ZRNumber(2));
  EXPECT_EQ(row.GetOrdnungsZahl(), "");
  EXPECT_EQ(row.GetBezeichnung(), "");
  EXPECT_EQ(row.GetLifNr(), "");
  EXPECT_EQ(row.GetSapMatNr(), "");
  EXPECT_FALSE(row.GetAktDatum().IsValid());
  EXPECT_EQ(row.GetAbgleich(), 0);
  EXPECT_TRUE(row.GetStunden(m_lohn).IsEmpty());
  EXPECT_TRUE(row.GetStundenProEinheit(m_lohn).IsEmpty());
  row.SetItemPtr(m_pos);
  EXPECT_EQ(row.GetLifNr(), "L-7");
  EXPECT_EQ(row.GetAbgleich(), 1);
  EXPECT_EQ(row.GetStunden(m_lohn), ZRNumber(8));
  // 8 hours over the quantity 2 give 4 per unit.
  EXPECT_EQ(row.GetStundenProEinheit(m_lohn), ZRNumber(4));
}

TEST_F(VorwertRows, CostsOfAMainTypeByRowType) {
  ZRvorwertItem empty;
  EXPECT_TRUE(empty.GetKosten(m_lohn).IsEmpty());
  EXPECT_TRUE(empty.GetEkt().IsEmpty());
  // Type 9 is the odd case: the costs of a single main type are empty, yet the EKT still adds up
  // to 120.
  for (int type : {0, 1, 2, 3, 9}) {
    SCOPED_TRACE(type);
    ZRvorwertItem row;
    row.SetItemPtr(m_pos);
    row.SetTyp(type);
    row.SetCosts(Hash({{Main(m_lohn), 100}, {Main(m_mat), 20}}));
    EXPECT_TRUE(row.GetKosten(nullptr).IsEmpty());
    const ZRNumber expected = type == 9 ? ZRNumber() : ZRNumber(100);
    // A total row divides by its quantity, but not by an empty or zero one.
    EXPECT_EQ(row.GetKosten(m_lohn), expected);
    row.SetMenge(ZRNumber(0));
    EXPECT_EQ(row.GetKosten(m_lohn), expected);
    row.SetMenge(ZRNumber(4));
    // With quantity 4 a row of type 3 gives 100 / 4 = 25 here and (100 + 20) / 4 = 30 as its EKT;
    // the other types ignore the quantity.
    EXPECT_EQ(row.GetKosten(m_lohn), type == 3 ? ZRNumber(25) : expected);
    EXPECT_EQ(row.GetEkt(), type == 3 ? ZRNumber(30) : ZRNumber(120));
  }
}

TEST_F(VorwertRows, TheEktAddsTheMainTypesOfEveryCurrencyAndNoSubType) {
  ZRvorwertItem subsOnly;
  // A sub type without its main type yields an empty EKT, neither 30 nor zero.
  subsOnly.SetCosts(Hash({{Sub(m_lohn, m_polier), 30}}));
  EXPECT_TRUE(subsOnly.GetEkt().IsEmpty());
  ZRvorwertItem row;
  // Only the two main entries count, 10 + 5 = 15. The 3 is a sub type's share of its main type and
  // the 99 a currency total, so adding either would count costs twice.
  row.SetCosts(Hash({{Main(m_lohn, "EUR"), 10}, {Main(m_lohn, "CHF"), 5}, {Sub(m_lohn, m_polier, "EUR"), 3},
                     {Total("EUR"), 99}}));
  EXPECT_EQ(row.GetEkt(), ZRNumber(15));
}

TEST_F(VorwertRows, CostsPerCostTypeKeepEachMainTypeLessItsSubTypes) {
  ZRKostenart* geraet = CostType("GERAET", 0, m_lohn);
  ZRKostenart* nu = m_nu;
  ZRvorwertItem row;
  // LOHN keeps what its sub types leave, 100 - 30 - 20 = 50. The main type with costs of 0 gets no
  // entry at all, which leaves three.
  row.SetCosts(Hash({{Main(m_lohn), 100}, {Sub(m_lohn, m_polier), 30}, {Sub(m_lohn, geraet), 20}, {Main(nu), 0}}));
  const ZRvorwertKostenartDict& dict = row.GetKostenProKostenart();
  EXPECT_EQ(dict.GetCount(), 3);
  ASSERT_NE(dict.FindValue(m_lohn), nullptr);
  EXPECT_EQ(*dict.FindValue(m_lohn), ZRNumber(50));
  EXPECT_EQ(*dict.FindValue(m_polier), ZRNumber(30));
  EXPECT_EQ(*dict.FindValue(geraet), ZRNumber(20));
  EXPECT_EQ(dict.FindValue(nu), nullptr);

  // The cost-estimate quantities are rebuilt the same way.
  row.SetKASMengen(Hash({{Main(m_lohn), 10}, {Sub(m_lohn, m_polier), 4}}));
  const ZRvorwertKostenartDict quantities = row.GetKASMengenDict();
  ASSERT_NE(quantities.FindValue(m_lohn), nullptr);
  // 10 - 4 = 6: the costs set above have no part in the quantities.
  EXPECT_EQ(*quantities.FindValue(m_lohn), ZRNumber(6));
  EXPECT_EQ(*quantities.FindValue(m_polier), ZRNumber(4));
}

TEST_F(VorwertRows, DistributedValuesAddUpPerInterval) {
  ZRvorwertItem row;
  EXPECT_TRUE(row.GetQuantityPerEvalIval(1).IsEmpty());
  ZRLVIntervalTable first(8), second(8);
  first.SetAt(1, ZRNumber(2));
  second.SetAt(1, ZRNumber(3));
  second.SetAt(2, ZRNumber(4));
  // A second call adds to the first instead of replacing it: interval 1 becomes 2 + 3 = 5, while
  // interval 2 exists only in the second table.
  row.SetDistributedQuantity(&first);
  row.SetDistributedQuantity(&second);
  EXPECT_EQ(row.GetQuantityPerEvalIval(1), ZRNumber(5));
  EXPECT_EQ(row.GetQuantityPerEvalIval(2), ZRNumber(4));
  // Both ends of the range belong to it: 5 + 4 = 9.
  EXPECT_EQ(row.GetQuantityPerEvalIval(1, 2), ZRNumber(9));
  EXPECT_TRUE(row.GetQuantityPerEvalIval(3, 8).IsEmpty());
  // The arguments stay the caller's, unchanged.
  EXPECT_EQ(first.GetCount(), 1);
  // Had the row added the second table into this one, 5 would stand here.
  EXPECT_EQ(first.GetValueAt(0), ZRNumber(2));

  row.SetDistributedEKTSums(&second);
  EXPECT_EQ(row.GetEKTSumsPerEvalIval(2), ZRNumber(4));
  // The two kinds of EKT sums are kept apart: setting the one leaves the other empty.
  EXPECT_TRUE(row.GetEKTSumsPartOfWDPerEvalIval(1).IsEmpty());
  row.SetDistributedEKTSumsPartOfWD(&first);
  EXPECT_EQ(row.GetEKTSumsPartOfWDPerEvalIval(0, 1), ZRNumber(2));
}

TEST_F(VorwertRows, DirectCostsPerCurrencyAndInterval) {
  ZRLVIntervalTable chf(8);
  chf.SetAt(10, ZRNumber(5));
  chf.SetAt(12, ZRNumber(7));
  ZRLVKostenIntervalTable perCurrency(8);
  // The outer table refers to a local inner one, so both have to be alive while the row reads
  // them.
  perCurrency.SetAt(Total("CHF"), &chf);
  ZRvorwertItem row;
  row.SetDistributedCostsPerCurrency(&perCurrency);
  row.SetDistributedCostsPerCurrency(&perCurrency);  // added again: doubled

  const ZRCurrencyNumber one = row.GetEKTSumsPerCurrencyPerEvalIval("CHF", 10);
  EXPECT_EQ(one.GetValue(), ZRNumber(10));
  EXPECT_EQ(one.GetCurrency(), "CHF");
  // Interval 11 lies between two filled ones but has no value itself. A single interval without a
  // value loses its currency too, whereas the empty range 13 to 20 below still names CHF.
  const ZRCurrencyNumber none = row.GetEKTSumsPerCurrencyPerEvalIval("CHF", 11);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.GetCurrency(), "");
  // Each value was added twice, so the range gives 2 * (5 + 7) = 24; the gap at 11 does no harm.
  EXPECT_EQ(row.GetEKTSumsPerCurrencyPerEvalIval("CHF", 10, 12).GetValue(), ZRNumber(24));
  const ZRCurrencyNumber outside = row.GetEKTSumsPerCurrencyPerEvalIval("CHF", 13, 20);
  EXPECT_TRUE(outside.IsEmpty());
  EXPECT_EQ(outside.GetCurrency(), "CHF");
  EXPECT_TRUE(row.GetEKTSumsPerCurrencyPerEvalIval("USD", 10).IsEmpty());

  EXPECT_EQ(row.GetEKTSumsPerCurrencyInKAWPerEvalIval("CHF", 10).GetValue(), Kaw(10, "CHF"));
  EXPECT_EQ(row.GetEKTSumsPerCurrencyInKAWPerEvalIval("CHF", 10, 12).GetValue(), Kaw(24, "CHF"));
  EXPECT_TRUE(row.HasEKTSumsPerCurrencyPerEvalIval("CHF", 12));
  EXPECT_FALSE(row.HasEKTSumsPerCurrencyPerEvalIval("CHF", 11));
  // The answer depends on values found, not on the currency, which the amount for this same range
  // does carry.
  EXPECT_FALSE(row.HasEKTSumsPerCurrencyPerEvalIval("CHF", 13, 20));
  // The caller's hashes are untouched.
  EXPECT_EQ(chf.GetValueAt(0), ZRNumber(5));
}

// ---- currency rows ------------------------------------------------------------------------------

class VorwertCurrencyRows : public VorwertRows {
 protected:
  // The order of the main types fixes the indexes used below: 0 is LOHN, 1 is MAT. Each currency
  // total equals the sum of its main types, 40 for CHF and 10 + 6 = 16 for EUR, and MAT has no
  // costs in CHF.
  VorwertCurrencyRows() {
    m_mainTypes.Add(m_lohn);
    m_mainTypes.Add(m_mat);
    m_costs.reset(Hash({{Main(m_lohn, "CHF"), 40}, {Total("CHF"), 40}, {Main(m_lohn, "EUR"), 10},
                        {Main(m_mat, "EUR"), 6}, {Total("EUR"), 16}}));
  }
  ZRPtrArray<ZRKostenart*> m_mainTypes;
  // Stays with the fixture; the rows get only the bare pointer and are locals of the tests, so
  // they go first.
  std::unique_ptr<ZRLVKostenTable> m_costs;
};

TEST_F(VorwertCurrencyRows, ACurrencyRowShowsItsSharesInTheCurrencyAndInKaw) {
  // The leading 0 makes a row for the one currency named; the summary rows below pass 1 and get
  // their currencies through SetCurrencyStrArr.
  ZRLVVORWWaehrungAuswItem row(0, nullptr, "CHF", m_mainTypes, m_costs.get());
  EXPECT_EQ(row.GetTitle(), "CHF");
  EXPECT_EQ(row.GetWaehrungAnteilTRW(0), ZRNumber(40));
  EXPECT_EQ(row.GetWaehrungAnteilKAW(0), Kaw(40, "CHF"));
  // No costs of MAT in CHF: both shares are empty.
  EXPECT_TRUE(row.GetWaehrungAnteilTRW(1).IsEmpty());
  EXPECT_TRUE(row.GetWaehrungAnteilKAW(1).IsEmpty());
  EXPECT_EQ(row.GetSummeTRW(), ZRNumber(40));
  EXPECT_EQ(row.GetSummeKAW(), Kaw(40, "CHF"));
}

TEST_F(VorwertCurrencyRows, ASummaryRowSumsItsCurrenciesInKawOnly) {
  ZRLVVORWWaehrungAuswItem row(1, nullptr, "", m_mainTypes, m_costs.get());
  EXPECT_TRUE(row.GetWaehrungAnteilKAW(0).IsEmpty());  // an empty list
  EXPECT_TRUE(row.GetSummeKAW().IsEmpty());
  ZRArray<ZRString> currencies;
  currencies.Add("CHF");
  currencies.Add("EUR");
  row.SetCurrencyStrArr(currencies);
  // Amounts in different currencies have no common sum in a currency of their own, so these stay
  // empty even with the list set.
  EXPECT_TRUE(row.GetWaehrungAnteilTRW(0).IsEmpty());
  EXPECT_TRUE(row.GetSummeTRW().IsEmpty());
  // The CHF share is converted before it is added; the 10 EUR go in as they are.
  EXPECT_EQ(row.GetWaehrungAnteilKAW(0), Kaw(40, "CHF") + ZRNumber(10));
  // MAT has costs in EUR only, and the missing CHF entry does not empty the sum.
  EXPECT_EQ(row.GetWaehrungAnteilKAW(1), ZRNumber(6));
  EXPECT_EQ(row.GetSummeKAW(), Kaw(40, "CHF") + ZRNumber(16));
}

TEST_F(VorwertCurrencyRows, NoHashOrAnIndexOutsideTheListAnswersEmpty) {
  ZRLVVORWWaehrungAuswItem withoutHash(0, nullptr, "CHF", m_mainTypes, nullptr);
  ZRLVVORWWaehrungAuswItem currencyRow(0, nullptr, "CHF", m_mainTypes, m_costs.get());
  ZRLVVORWWaehrungAuswItem summary(1, nullptr, "", m_mainTypes, m_costs.get());
  ZRArray<ZRString> currencies;
  currencies.Add("CHF");
  // With a currency in its list the summary could answer valid indexes, so the empty answers below
  // come from the index alone.
  summary.SetCurrencyStrArr(currencies);
  EXPECT_TRUE(withoutHash.GetWaehrungAnteilTRW(0).IsEmpty());
  EXPECT_TRUE(withoutHash.GetWaehrungAnteilKAW(0).IsEmpty());
  EXPECT_TRUE(withoutHash.GetSummeTRW().IsEmpty());
  EXPECT_TRUE(withoutHash.GetSummeKAW().IsEmpty());
  for (ZRLVVORWWaehrungAuswItem* row : {&currencyRow, &summary}) {
    // The list has two main types, so -1 and 2 lie just outside the valid indexes 0 and 1.
    for (int index : {-1, 2}) {
      EXPECT_TRUE(row->GetWaehrungAnteilTRW(index).IsEmpty());
      EXPECT_TRUE(row->GetWaehrungAnteilKAW(index).IsEmpty());
    }
  }
}

}  // namespace

}  // namespace lvkinds_vorwert_rows_test
