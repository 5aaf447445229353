// The calc items of priced items and positions: where costs come from, the
// getters, the unit price including award factors, and the unit and total
// prices of positions with their roundings, shares and the Urs total.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "common/ScopedSwitch.h"

namespace korvel::test::calc_position_prices_test {
namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// Answers null when the item's calc item is of another class. Most tests use the answer without a
// check, so pass positions whose calc item is known to be a ZRLVCalcPosition.
ZRLVCalcPosition* CalcOf(ZRLVPosition* p) { return dynamic_cast<ZRLVCalcPosition*>(p->GetCalculation(-1)); }

// A null map passes too, because the loop ends at once. A caller that needs the map to exist has
// to assert that first.
bool NoEmptyEntry(ZRLVKostenTable* t) {
  for (int i = 0; t && i < t->GetCount(); ++i)
    if (t->GetValueAt(i).IsEmpty()) return false;
  return true;
}

// Prices two positions of the cost fixture with small round numbers. m_pos has quantity 2 and
// m_pos2 quantity 3. The line on m_pos2 is 1 x 7 EUR, so a run gives m_pos2 a unit price of 7 and
// a total of 21, the figures many tests below count on.
class PricedItems : public CostFixture {
 protected:
  explicit PricedItems(LvKind kind = LvKind::Angebot) : CostFixture(kind) {
    Spy(m_lv)->realCalc = true;
    // The contract totals below rely on EUR having two decimals: 1.005 becomes 1.01 before it is
    // multiplied. Other decimals here would change those expected values.
    theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
    m_pos->SetMenge(0, ZRNumber(2), 0);
    m_pos2->SetMenge(0, ZRNumber(3), 0);
    m_polierLine->SetMenge(ZRNumber(1), 0);
    m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
    m_nuLine = LineOn(m_pos2, m_nu, 1);
    m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), "EUR"), 0);
  }
  // The flag is static and so outlives the fixture. Lowering it here keeps a test that stops
  // halfway from passing a raised flag on to the next one.
  ~PricedItems() override { ZRLVCalculations::m_calcEinheitsPreisActive = false; }
  // Null when the item has no estimate tree or its tree is not a ZRLVKostenAnsatzRoot, so the
  // tests assert the answer before they rely on it.
  ZRLVKostenAnsatzRoot* TreeOf(ZRLVLeistungsItem* item) {
    return dynamic_cast<ZRLVKostenAnsatzRoot*>(item->GetRealKostenAnsatzTree());
  }
  ZRLVKostenAnsatzItem* m_nuLine = nullptr;
};

}  // namespace

// A position valued by its own estimate hands out the estimate's maps, and those are kept once for
// all quantity types: whichever type the position is asked for, the matching map of the root is
// the one of type 0.
TEST_F(PricedItems, APositionWithItsOwnEstimateAnswersTheEstimatesMapsForEveryQuantityType) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVKostenAnsatzRoot* root = TreeOf(m_pos2);
  ASSERT_NE(root, nullptr);
  for (unsigned char qt : {0, 1, 6}) {
    // These compare addresses, not contents. A getter that answered an equal copy of the
    // estimate's map would fail here.
    EXPECT_EQ(m_pos2->GetKosten(1, qt), root->GetKosten(1, 0));
    EXPECT_EQ(m_pos2->GetKostenProCurrency(1, qt), root->GetKostenProCurrency(1, 0));
    EXPECT_EQ(m_pos2->GetKASMengen(1, qt), root->GetKASMengen(1, 0));
    EXPECT_EQ(m_pos2->GetBASMengen(1, qt), root->GetBASMengen(1, 0));
  }
  // The position with an internal position takes its costs from its children:
  // its own map, present and without empty entries.
  ZRLVKostenTable* own = m_pos->GetKosten(1, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, TreeOf(m_pos)->GetKosten(1, 0));
  EXPECT_TRUE(NoEmptyEntry(own));
  // An item whose sources give nothing keeps a present, empty map.
  ZRLVKostenTable* intern = m_ipos->GetCalculation(-1)->GetKosten(1, 0);
  ASSERT_NE(intern, nullptr);
  EXPECT_EQ(intern->GetCount(), 0);
}

// Checks both sides of the getters: what they answer to a caller, and what the calc item holds
// itself underneath. Tables of its own with values in them would be a second, possibly outdated,
// set of costs beside the estimate's.
TEST_F(PricedItems, APositionValuedByItsEstimateKeepsNoCostTablesOfItsOwnAndEmptiesOnesLeftOver) {
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ASSERT_NE(calc, nullptr);
  // Tables an earlier source filled, for a quantity type the run walks and one it does not.
  for (unsigned char qt : {0, 2}) {
    // Type 0 is one the run walks and type 2 is one it does not. The single entry of 5 in each
    // makes it visible which table the run emptied and which it left alone.
    calc->GetCreateKosten(1, qt)->AddValue(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(5));
    calc->GetCreateKostenProCurrency(1, qt)->AddValue(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(5));
  }
  // The second pass runs over what the first one left behind, so tables built again on a repeated
  // run would show up as well.
  for (int pass = 0; pass < 2; ++pass) {
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    ZRLVKostenAnsatzRoot* root = TreeOf(m_pos2);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetKosten(1, 0), nullptr);
    EXPECT_GT(root->GetKosten(1, 0)->GetCount(), 0);
    for (unsigned char qt : {0, 1, 6}) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", quantity type " << int(qt));
      // The getters answer the estimate's maps ...
      EXPECT_EQ(calc->GetKosten(1, qt), root->GetKosten(1, 0));
      EXPECT_EQ(calc->GetKostenProCurrency(1, qt), root->GetKostenProCurrency(1, 0));
      // ... and the item's own tables are none, or emptied where an earlier source left them.
      for (ZRLVKostenTable* own : {calc->ZRLVCalcItem::GetKosten(1, qt), calc->ZRLVCalcItem::GetKostenProCurrency(1, qt)}) {
        // Type 0 had a table before the run, which stays in place but is emptied. Types 1 and 6
        // had none and must not get one. The calls qualified with ZRLVCalcItem go past the virtual
        // override, which would answer the estimate's map instead.
        if (qt == 0) {
          ASSERT_NE(own, nullptr);
          EXPECT_EQ(own->GetCount(), 0);
        } else {
          EXPECT_EQ(own, nullptr);
        }
      }
    }
    // A quantity type the run does not walk keeps what it held.
    ASSERT_NE(calc->ZRLVCalcItem::GetKosten(1, 2), nullptr);
    EXPECT_EQ(calc->ZRLVCalcItem::GetKosten(1, 2)->GetCount(), 1);
  }
  // A position whose costs come from elsewhere still gets its own tables.
  for (unsigned char qt : {0, 1, 6}) EXPECT_NE(CalcOf(m_pos)->ZRLVCalcItem::GetKosten(1, qt), nullptr);
}

// Follows one run from the estimate line to the prices: 1 x 7 gives the unit price 7, and the
// quantity 3 makes 21 of it, both in the calculation currency and in the contract currency EUR.
TEST_F(PricedItems, TheRunPricesAPositionFromItsEstimate) {
  m_pos2->SetKeyVTW("EUR");
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  // EP: the EKT sum with allocation (none here); GP = EP x 3.
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetEinheitsPreis(1, 0)), 7);
  const ZRExtendedNumber gp = m_pos2->GetGesamtPreis(1, 0);
  EXPECT_DOUBLE_EQ(Raw(gp), 21);
  EXPECT_EQ(gp.GetStatus(), 8);
  const ZRCurrencyNumber gpv = m_pos2->GetGesamtPreisVTW(1, 0);
  EXPECT_DOUBLE_EQ(Raw(gpv.GetValue()), 21);
  EXPECT_EQ(gpv.GetCurrency(), ZRString("EUR"));
  EXPECT_EQ(m_pos2->GetEinheitsPreisVTW(1, 0).GetCurrency(), ZRString("EUR"));
  // The run leaves no flag armed.
  EXPECT_FALSE(ZRLVCalculations::m_calcEinheitsPreisActive);
  // Nothing stored: the plain empty number.
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  // Drops what the run stored without calculating again, so the getters meet missing values. They
  // answer an empty number with the default status, not the status 8 that a calculated total
  // carries.
  calc->ClearAllCalculations();
  EXPECT_TRUE(calc->GetGesamtPreis(1, 0).IsEmpty());
  EXPECT_EQ(calc->GetGesamtPreis(1, 0).GetRawStatus(), ZRStatusDefault);
  EXPECT_TRUE(calc->GetEinheitsPreisVTW(1, 0).GetCurrency().IsEmpty());
}

TEST_F(PricedItems, TotalPriceRoundsTheContractCurrencyPriceNotTheCalculatedOne) {
  m_pos2->SetKeyVTW("EUR");
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  // 1.005 tells the orders of rounding apart. Unrounded, 1.005 x 3 is 3.015. With the price
  // rounded first it is 1.01 x 3 = 3.03, while rounding just the product could not give more than
  // 3.02.
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(1.005));
  // The contract unit price has to be made before the totals, because the total in contract
  // currency is built on it.
  calc->CalcEinheitsPreiseVTW(strategy, 0, nullptr);
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  EXPECT_NEAR(Raw(calc->GetGesamtPreis(1, 0)), 3.015, 1e-12);
  EXPECT_NEAR(Raw(calc->GetGesamtPreisVTW(1, 0).GetValue()), 3.03, 1e-12);
  // The position's factor multiplies the unit price including AAF.
  m_pos2->SetFaktor(ZRNumber(2));
  // Asked without another calculation step: the getter applies the factor to the stored unit
  // price, 1.005 x 2 = 2.01.
  EXPECT_NEAR(Raw(calc->GetEinheitsPreisInclAAF(1, 0)), 2.01, 1e-12);
  // A fixed price in CHF wins, in KAW.
  m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(10), ZRString("CHF")), ZRString());
  // The fixed price takes the place of the calculated 1.005, but the position's factor of 2 still
  // applies to it.
  EXPECT_NEAR(Raw(calc->GetEinheitsPreisInclAAF(1, 0)), 2 * 10 * kChfRate, 1e-12);
}

TEST_F(PricedItems, TheTotalIsTheUnitPriceWithAwardFactorTimesTheQuantityForEveryFactorAndFixedPrice) {
  // The total step reads a plain position's unit price with award factor in
  // place: bit for bit what the calc item answers, the item's factor and a
  // fixed price in KAW or another currency included; the shares take the
  // quantity and the factor.
  m_pos2->SetKeyVTW("EUR");
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  struct Case {
    const char* what;
    double factor;  // 0: none
    double fixed;   // 0: none
    const char* currency;
  };
  const std::vector<Case> cases = {
      {"plain", 0, 0, ""},          {"factor", 1.15, 0, ""},        {"factor 1", 1, 0, ""},
      {"fixed in KAW", 0, 7.25, "EUR"}, {"fixed in CHF", 0, 10.5, "CHF"}, {"both", 0.85, 10.5, "CHF"},
  };
  // Each case sets or clears both the factor and the fixed price, so nothing carries over from the
  // case before and the order of the cases does not matter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No factor is passed on as an empty number. The 0 of the table is just a marker; handed over
    // as it is, it would be a real factor of zero.
    m_pos2->SetFaktor(c.factor == 0 ? ZRFormulaNumber() : ZRFormulaNumber(ZRNumber(c.factor)));
    m_pos2->SetEinheitsPreisFixed(c.fixed == 0 ? ZRFormulaCurrencyNumber()
                                               : ZRFormulaCurrencyNumber(ZRNumber(c.fixed), ZRString(c.currency)),
                                  ZRString());
    calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(1.005));
    calc->Table(ZRLVCalcItem::EP_ANTEIL, 1, 0).SetAt(ZRLVKostenartKey(nullptr, nullptr, ZRString("EUR")),
                                                     ZRExtendedNumber(1.005));
    calc->CalcEinheitsPreiseVTW(strategy, 0, nullptr);
    calc->CalcGesamtPreise(strategy, 0, nullptr);
    const ZRNumber quantity = m_pos2->GetMengeCalculation(0);
    const ZRNumber expected = calc->GetEinheitsPreisInclAAF(1, 0) * quantity;
    // Compares the bits, with no tolerance. A total that multiplies the same numbers in another
    // order can differ in the last bit and would fail here.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(calc->GetGesamtPreis(1, 0))),
              std::bit_cast<std::uint64_t>(Raw(expected)));
    const ZRNumber own = m_pos2->GetFaktor();
    // The brackets matter, since floating-point products depend on their grouping: with factor
    // 1.15 the share is 1.005 x (3 x 1.15), not (1.005 x 3) x 1.15. The fixed price has no part in
    // the shares, even where it decides the total.
    const ZRNumber share = own.IsEmpty() ? ZRNumber(1.005) * quantity : ZRNumber(1.005) * (quantity * own);
    ZRLVKostenTable* shares = calc->GetGesamtPreisAnteil(1, 0);
    ASSERT_NE(shares, nullptr);
    const ZRExtendedNumber* got = shares->FindValue(ZRLVKostenartKey(nullptr, nullptr, ZRString("EUR")));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(*got)), std::bit_cast<std::uint64_t>(Raw(share)));
  }
}

TEST_F(PricedItems, ASurchargePositionRoundsItsQuantityToFourDecimalsForTheContractTotal) {
  // The test needs an LV with quantity decimals other than four. With four, rounding by the LV's
  // setting and rounding to the fixed four places would give the same total.
  ASSERT_EQ(m_lv->GetDecimalsMenge(), 3);
  m_pos2->SetKeyVTW("EUR");
  // With this flag the quantity comes from the percentage set below, no longer from the quantity 3
  // of the fixture.
  ASSERT_EQ(m_pos2->SetFlag(6, 'A'), 1);
  m_pos2->SetZuschlagsProzentsatz(ZRNumber(12.3456));  // quantity 0.123456
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(100));
  calc->CalcEinheitsPreiseVTW(strategy, 0, nullptr);
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  EXPECT_NEAR(Raw(calc->GetGesamtPreis(1, 0)), 12.3456, 1e-12);  // unrounded
  // 100 x 0.1235, not 100 x 0.123 as the LV's three quantity decimals would give.
  EXPECT_NEAR(Raw(calc->GetGesamtPreisVTW(1, 0).GetValue()), 12.35, 1e-12);
}

TEST_F(PricedItems, WithValuesOverTimeTheRunSpreadsAPositionsTotalsOverItsWorkDays) {
  m_pos2->SetKeyVTW("EUR");
  ZRTimeScheduleItem task;
  // The weights 1 and 3 add up to 4, so day 1 carries a quarter of the total and day 2 three
  // quarters: 5.25 and 15.75 of 21.
  task.GetDistributionWD()->SetWeight(1, ZRNumber(1));
  task.GetDistributionWD()->SetWeight(2, ZRNumber(3));
  m_pos2->SetTsItemPtr(&task);
  // The task lives on the stack while the position keeps a pointer to it. A failing ASSERT returns
  // early, so the pointer is cleared in a destructor. Declared after the task, the guard runs
  // before the task is gone.
  struct Detach {
    ZRLVPosition* p;
    ~Detach() { p->SetTsItemPtr(nullptr); }
  } detach{m_pos2};
  ZRLVCalcPosition* calc = CalcOf(m_pos2);

  // This first run has values over time switched off. It shows that the totals do not depend on
  // them and that no interval table is made unasked.
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ASSERT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreis(1, 0)), 21);
  EXPECT_EQ(calc->GetDistributedGesamtPreisPerEvalIval(1, 0), nullptr);  // switched off

  ScopedSwitch timeLine("WithZeitschiene", true);
  m_lv->SetCalculateValuesForITL(1);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  const ZRLVIntervalTable* gp = calc->GetDistributedGesamtPreisPerEvalIval(1, 0);
  const ZRLVIntervalTable* gpv = calc->GetDistributedGesamtPreisVTWPerEvalIval(1, 0);
  ASSERT_NE(gp, nullptr);
  ASSERT_NE(gpv, nullptr);
  ASSERT_NE(gp->FindValue(2), nullptr);
  EXPECT_DOUBLE_EQ(Raw(*gp->FindValue(1)), 21 * 0.25);
  EXPECT_DOUBLE_EQ(Raw(*gp->FindValue(2)), 21 * 0.75);
  ASSERT_NE(gpv->FindValue(2), nullptr);
  EXPECT_DOUBLE_EQ(Raw(*gpv->FindValue(2)), 21 * 0.75);

  // The position's memory estimate counts its task caches of total prices
  // too, afresh each time.
  calc->CalcAllocatedMemoryITL2();
  const long long before = calc->GetAllocatedMemoryITL2();
  EXPECT_GT(before, 0);
  // Adds exactly one interval to one new task table, so that the difference in the estimate can be
  // worked out by hand.
  calc->GetCreateDistributedGesamtPreisPerTSItem(1, 0, &task)->SetAt(1, ZRNumber(1));
  // Asked twice on purpose: an estimate that added to its last result instead of starting afresh
  // would be too high after the second call.
  calc->CalcAllocatedMemoryITL2();
  calc->CalcAllocatedMemoryITL2();
  // 5 (quantity type) + 8 (task) + 12 (interval).
  EXPECT_EQ(calc->GetAllocatedMemoryITL2() - before, 5 + 8 + 12);
  // Freeing resets the estimate to 0 and takes the interval tables with it, as the null answer
  // below shows.
  calc->FreeAllocatedMemoryITL2();
  EXPECT_EQ(calc->GetAllocatedMemoryITL2(), 0);
  EXPECT_EQ(calc->GetDistributedGesamtPreisPerEvalIval(1, 0), nullptr);
}

TEST_F(PricedItems, ReportableQuantityTypeFiveScalesByTheEktSums) {
  ZRLVCalcPosition* calc = CalcOf(m_pos);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  // The quantity 4 is set for quantity type 1, and the total of type 5 below is calculated with
  // it, not with the 2 set for type 0. The sums of type 5 and type 1 then scale it: 10 x 4 x 6 / 3
  // = 80.
  m_pos->SetMenge(1, ZRNumber(4), 0);
  calc->SetEinheitsPreis(1, 5, ZRExtendedNumber(10));
  calc->SetEKTSum(1, 5, ZRExtendedNumber(6));
  calc->SetEKTSum(1, 1, ZRExtendedNumber(3));
  ASSERT_TRUE(m_pos->IsMeldepflichtig());
  calc->CalcGesamtPreise(strategy, 5, nullptr);
  EXPECT_NEAR(Raw(calc->GetGesamtPreis(1, 5)), 10 * 4 * 6 / 3.0, 1e-9);
  // An EKT sum of type 1 of zero: no total.
  calc->SetEKTSum(1, 1, ZRExtendedNumber(0));
  // The total of 80 from the step before is still stored at this point. Avoiding the division by
  // zero is not enough; the old total has to be replaced by an empty one.
  calc->CalcGesamtPreise(strategy, 5, nullptr);
  EXPECT_TRUE(calc->GetGesamtPreis(1, 5).IsEmpty());
}

TEST_F(PricedItems, SharesAndUrsTotalFollowTheQuantityAndFactor) {
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  ZRLVKostenTable shares;
  shares.SetAt(ZRLVKostenartKey(nullptr, nullptr, "EUR"), ZRExtendedNumber(4));
  // A key whose share has no value. It must not be taken over as a pair, which is why one entry is
  // left of the two.
  shares.SetAt(ZRLVKostenartKey(nullptr, nullptr, "CHF"), ZRExtendedNumber());
  calc->SetEinheitsPreisAnteil(&shares, 1, 0);
  EXPECT_EQ(calc->GetEinheitsPreisAnteil(1, 0)->GetCount(), 1);  // no empty entry kept
  m_pos2->SetFaktor(ZRNumber(0.5));
  m_pos2->SetUrsEp(ZRNumber(2));
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(4));
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  // 4 x quantity 3 x factor 0.5.
  EXPECT_DOUBLE_EQ(Raw(calc->GetGesamtPreisAnteil(ZRString("EUR"), nullptr, 1, 0)), 6);
  EXPECT_TRUE(calc->GetGesamtPreisAnteil(ZRString("CHF"), nullptr, 1, 0).IsEmpty());
  // The Urs total takes the quantity but not the factor: 2 x 3 = 6, where the factor 0.5 would
  // have made it 3.
  EXPECT_DOUBLE_EQ(Raw(calc->GetUrsGp(1, 0)), 6);
  EXPECT_EQ(calc->GetUrsGp(1, 0).GetStatus(), 8);
}

TEST_F(PricedItems, TheContractTotalTakesThePositionsFactor) {
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  m_pos2->SetKeyVTW("EUR");
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(4));
  calc->CalcEinheitsPreiseVTW(strategy, 0, nullptr);
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  EXPECT_EQ(calc->GetGesamtPreisVTW(1, 0).GetValue(), ZRNumber(12));  // 4 x quantity 3
  // The factor changes after the contract unit price was made, and just the total step is
  // repeated. The total must therefore read the factor itself and not expect it inside the stored
  // unit price.
  m_pos2->SetFaktor(ZRNumber(1.5));
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  EXPECT_EQ(calc->GetGesamtPreisVTW(1, 0).GetValue(), ZRNumber(18));  // 4 x 1.5 x 3
  EXPECT_EQ(ZRNumber(calc->GetGesamtPreis(1, 0)), ZRNumber(18));
}

TEST_F(PricedItems, TotalSharesOfAQuantityGoneHoldNoPairWhereTheRunBeforeLeftSome) {
  // The total step makes its shares in the table the step before left, with
  // the same keys: shares made empty by a quantity gone leave no pair.
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  ZRLVCalculations* strategy = m_lv->GetLVCalculations();
  ZRLVKostenTable shares;
  shares.SetAt(ZRLVKostenartKey(nullptr, nullptr, "EUR"), ZRExtendedNumber(4));
  shares.SetAt(ZRLVKostenartKey(nullptr, nullptr, "CHF"), ZRExtendedNumber(2.5));
  calc->SetEinheitsPreisAnteil(&shares, 1, 0);
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(6.5));
  // Fills the total shares with two pairs, which the second calculation then finds under the same
  // keys.
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  ASSERT_NE(calc->GetGesamtPreisAnteil(1, 0), nullptr);
  ASSERT_EQ(calc->GetGesamtPreisAnteil(1, 0)->GetCount(), 2);
  // The quantity is made empty, not 0, so the products have no value at all. Pairs kept from the
  // step before would still show shares of a total that no longer exists.
  m_pos2->SetMenge(0, ZRNumber(), 0);
  calc->CalcGesamtPreise(strategy, 0, nullptr);
  ZRLVKostenTable* after = calc->GetGesamtPreisAnteil(1, 0);
  // Either outcome is right: the table may be gone or be there without pairs. The test does not
  // fix which of the two it is.
  EXPECT_TRUE(after == nullptr || after->GetCount() == 0);
  EXPECT_TRUE(calc->GetGesamtPreis(1, 0).IsEmpty());
}

TEST_F(PricedItems, UnitPriceShareOfACostTypeIsRaisedByItsAllocation) {
  m_lohn->SetZuschlag(ZRNumber(10));
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  // Pos 2 has NU 7 (no allocation on NU) and no LOHN.
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitspreisanteilProKostenart(m_nu, 1, 0)), 7);
  // A cost type missing from the map answers the number 0, not an empty number, whose raw value
  // would fail this comparison.
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitspreisanteilProKostenart(m_lohn, 1, 0)), 0);
  // m_pos: its own map (children), filled here by hand: 100 x 1.1.
  CalcOf(m_pos)->Table(ZRLVCalcItem::KOSTEN, 1, 0).SetAt(ZRLVKostenartKey(m_lohn, nullptr, ZRString()),
                                                         ZRExtendedNumber(100));
  EXPECT_NEAR(Raw(CalcOf(m_pos)->GetEinheitspreisanteilProKostenart(m_lohn, 1, 0)), 110, 1e-9);
}

TEST_F(PricedItems, AGldGroupNodeSumsItsChildrenWithTheirShares) {
  m_pos->SetKeyVTW("EUR");
  m_pos2->SetKeyVTW("EUR");
  CalcOf(m_pos)->SetEinheitsPreis(1, 0, ZRExtendedNumber(4));
  CalcOf(m_pos)->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(4), "EUR"));
  CalcOf(m_pos2)->SetEinheitsPreis(1, 0, ZRExtendedNumber(10));
  CalcOf(m_pos2)->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10), "EUR"));
  ZRGLDItem node;
  ZRGLDPosItem half, whole;
  half.SetBOItem(m_pos2);
  half.SetAnteil(ZRNumber(50));
  whole.SetBOItem(m_pos);  // no share: counts whole
  node.AddChild(&half);
  node.AddChild(&whole);
  // The node must stand for no LV item itself, or the case tested would no longer be a group that
  // sums its children.
  ASSERT_FALSE(node.IsLVItemReferenced());
  // A calc item of its own, with no unit price set. The 23 can therefore come from the node's
  // children alone: 15 from the half share and 8 from the whole one.
  ZRLVCalcPosition host(m_pos);
  host.CalcGesamtPreise(m_lv->GetLVCalculations(), 0, &node);
  // 10 x 3 x 50 % + 4 x 2.
  EXPECT_DOUBLE_EQ(Raw(host.GetGesamtPreis(1, 0)), 23);
  EXPECT_DOUBLE_EQ(Raw(host.GetGesamtPreisVTW(1, 0).GetValue()), 23);
  // The children are declared after the node and so destroyed before it. They are taken out here
  // so that the node is not left pointing at them.
  node.RemoveAllChildren(0);
}

TEST_F(PricedItems, OnlyQuantityTypesZeroAndOneTakeTheVariantsPrices) {
  m_pos2->SetVariantpos(m_pos, 0);
  m_lv->SetCalcWithVariantPos(1);
  ASSERT_TRUE(m_pos2->HasVariantpos());
  m_pos2->SetMenge(2, ZRNumber(5), 0);
  // Type 0 lies inside the variant rule and type 2 outside it. The variant supplies the price
  // alone: the quantities 3 and 5 are those of m_pos2, while m_pos itself has 2 for type 0.
  for (unsigned char qt : {0, 2}) {
    CalcOf(m_pos)->SetEinheitsPreis(1, qt, ZRExtendedNumber(4));
    CalcOf(m_pos2)->SetEinheitsPreis(1, qt, ZRExtendedNumber(10));
    CalcOf(m_pos2)->CalcGesamtPreise(m_lv->GetLVCalculations(), qt, nullptr);
  }
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreis(1, 0)), 4 * 3);
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreis(1, 2)), 10 * 5);
}

namespace {

// A strategy whose EKT sum records the flag and may fail.
class ThrowingStrategy : public ZRAngebotLVCalculations {
 public:
  bool fail = true;
  bool seenActive = false;
  ZRExtendedNumber CalcEKTSum(ZRLVLeistungsItem*, int, unsigned char, int, ZRLVLeistungsItem*) override {
    // Recorded before the throw, so that the failing call also tells whether the flag was up.
    seenActive = ZRLVCalculations::m_calcEinheitsPreisActive;
    if (fail) throw std::runtime_error("sum failed");
    return ZRExtendedNumber(5);
  }
};

}  // namespace

// The flag has to be up while the EKT sum is calculated and down again afterwards, whether the sum
// returns or throws. Being static, a flag left up would affect later calculations of other items
// too.
TEST_F(PricedItems, AFailingEktSumNeverLeavesTheUnitPriceFlagArmed) {
  ThrowingStrategy strategy;
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  EXPECT_THROW(calc->CalcEinheitsPreise(&strategy, 0, nullptr), std::runtime_error);
  EXPECT_TRUE(strategy.seenActive);
  EXPECT_FALSE(ZRLVCalculations::m_calcEinheitsPreisActive);
  strategy.fail = false;
  // Reset so that the check below speaks for the second call and not for the first.
  strategy.seenActive = false;
  calc->CalcEinheitsPreise(&strategy, 0, nullptr);
  EXPECT_TRUE(strategy.seenActive);
  EXPECT_FALSE(ZRLVCalculations::m_calcEinheitsPreisActive);
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitsPreis(1, 0)), 5);
}

// A calc item without a position answers every question asked here with an empty value or null.
TEST_F(PricedItems, GettersWithoutLvOrValuesAnswerEmpty) {
  ZRLVCalcPosition lonely(nullptr);
  EXPECT_TRUE(lonely.GetEinheitsPreisInclAAF(1, 0).IsEmpty());
  EXPECT_TRUE(lonely.GetGesamtPreis(1, 0).IsEmpty());
  EXPECT_TRUE(lonely.GetEinheitsPreisVTW(1, 0).GetValue().IsEmpty());
  EXPECT_EQ(lonely.GetKosten(1, 0), nullptr);
  EXPECT_TRUE(lonely.GetStundenProEinheit(1, 0).IsEmpty());
  EXPECT_TRUE(lonely.GetEinheitspreisanteilProKostenart(nullptr, 1, 0).IsEmpty());
  // These steps get neither a position nor a strategy. They have to return without touching
  // either, and leave no total behind.
  lonely.CalcGesamtPreise(nullptr, 0, nullptr);
  lonely.CalcEinheitsPreise(nullptr, 0, nullptr);
  lonely.CalcKosten(nullptr, 0, 3, 1, nullptr);
  EXPECT_TRUE(lonely.GetGesamtPreis(1, 0).IsEmpty());
}

TEST_F(PricedItems, AnOpenRunAnswersEveryItemsContractCurrencyKeyAsTheItemDoes) {
  // A nested group with positions of its own; the items are asked in turns
  // and some twice, as the steps of a run ask them.
  auto* inner = new ZRLVGroup;
  auto* a = new ZRLVPosition;
  auto* b = new ZRLVPosition;
  ASSERT_TRUE(m_lv->GetLVItemTree()->AddChild(m_group, inner));
  ASSERT_TRUE(m_lv->GetLVItemTree()->AddChild(inner, a));
  ASSERT_TRUE(m_lv->GetLVItemTree()->AddChild(inner, b));
  // The order jumps between groups and positions and asks some items again. An answer remembered
  // for one item and wrongly given for its neighbour or its parent would show up in this walk.
  const std::vector<ZRLVLeistungsItem*> items = {m_root, m_group, inner, a, m_pos, b, m_pos2, m_ipos, a, inner, b, m_pos};
  struct Keys {
    const char *group, *inner, *a, *pos;
  };
  for (const Keys& k : {Keys{"", "", "", ""}, Keys{"CHF", "", "", ""}, Keys{"", "CHF", "EUR", ""},
                        Keys{"CHF", "EUR", "", "EUR"}, Keys{"", "", "CHF", "CHF"}}) {
    m_group->SetKeyVTW(k.group);
    inner->SetKeyVTW(k.inner);
    a->SetKeyVTW(k.a);
    m_pos->SetKeyVTW(k.pos);
    // Opened after the keys are set and closed at the end of each pass, so every set of keys gets
    // a run of its own and no answer from the set before can be reused.
    ZRLVCalculations::RunScope run(m_lv);
    for (size_t i = 0; i < items.size(); ++i) {
      ZRString want;
      // The item itself supplies the expected key. The test thus holds run and item together
      // without fixing how a key is inherited.
      items[i]->GetKeyVTW(want);
      EXPECT_EQ(run.KeyVTW(items[i]), want) << "keys " << k.group << "/" << k.inner << "/" << k.a << "/" << k.pos
                                            << ", item " << i;
    }
  }
}

// What a run remembers about the source of the costs must end with that run. After a change the
// next run has to decide anew, even before anything is recalculated.
TEST_F(PricedItems, ARunKeepsWhereAPositionsCostsComeFromAndTheNextRunSeesAChange) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVKostenAnsatzRoot* tree = TreeOf(m_pos2);
  ASSERT_NE(tree, nullptr);
  // In one run, asked twice: 1 when both answers are the estimate's map, 0
  // when neither is.
  auto fromTree = [&] {
    // Each call opens its own run. The second getter may then use what the first one found out,
    // and the answer -1 means that the two disagreed.
    ZRLVCalculations::RunScope run(m_lv);
    const bool first = m_pos2->GetKosten(1, 0) == tree->GetKosten(1, 0);
    const bool second = m_pos2->GetKostenProCurrency(1, 0) == tree->GetKostenProCurrency(1, 0);
    return first && second ? 1 : !first && !second ? 0 : -1;
  };
  // Declared outside the table because one function creates the child and another deletes it; both
  // reach it through this variable.
  ZRLVInternPosition* child = nullptr;
  struct Change {
    const char* what;
    std::function<void()> apply, undo;
  };
  const std::vector<Change> changes = {
      {"surcharge", [&] { ASSERT_EQ(m_pos2->SetFlag(6, 'A'), 1); }, [&] { ASSERT_EQ(m_pos2->SetFlag(6, ' '), 1); }},
      {"child",
       [&] {
         child = new ZRLVInternPosition;
         m_lv->GetLVItemTree()->AddChild(m_pos2, child);
       },
       [&] { m_lv->GetLVItemTree()->DeleteItemWithChildren(child, false); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fromTree(), 1);
    c.apply();
    // Already right without a recalculation. The same question after MustRecalc shows that the
    // calculation does not bring the old source back.
    EXPECT_EQ(fromTree(), 0);
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    EXPECT_EQ(fromTree(), 0);
    c.undo();
    EXPECT_EQ(fromTree(), 1);
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    // Back to the fixture's price of 7: undoing the change and recalculating restores the
    // position, so the next change starts from the same state.
    EXPECT_DOUBLE_EQ(Raw(m_pos2->GetEinheitsPreis(1, 0)), 7);
  }
}

namespace {

// A position's calc item whose getters answer maps of its own.
class OwnMapsCalc : public ZRLVCalcPosition {
 public:
  using ZRLVCalcPosition::ZRLVCalcPosition;
  // Answers the address of a member. Code that looked up the source of the costs itself, past this
  // override, would come to a different map.
  ZRLVKostenTable* GetKosten(int, unsigned char) override { return &costs; }
  ZRLVKostenTable* GetKostenProCurrency(int, unsigned char) override { return &perCurrency; }
  ZRLVKostenTable costs, perCurrency;
};

}  // namespace

namespace {

// A position's calc item that shows whether it takes its position for a surcharge position.
class SurchargeCalc : public ZRLVCalcPosition {
 public:
  using ZRLVCalcPosition::ZRLVCalcPosition;
  using ZRLVCalcPosItem::IsSurcharge;
};

}  // namespace

TEST_F(PricedItems, ACalcItemTakesItsPositionForASurchargeWhenThePositionSaysSo) {
  SurchargeCalc calc(m_pos2);
  const auto surcharge = [](char c) { return c == 'Z' || c == 'A'; };
  // The position's own flag, then the flag of a base the position is a variant of.
  for (const char own : {'Z', 'A', 'E', ' '}) {
    SCOPED_TRACE(testing::Message() << "own flag '" << own << "'");
    ASSERT_EQ(m_pos2->SetFlag(6, own), 1);
    EXPECT_EQ(m_pos2->IsZuschlag() != 0, surcharge(own));
    EXPECT_EQ(calc.IsSurcharge(), surcharge(own));
  }
  // From here on the position's own flag stays 'Z'. As a variant it must follow its base, so the
  // answer is no for the flags ' ' and 'E' of the base in spite of its own flag.
  ASSERT_EQ(m_pos2->SetFlag(6, 'Z'), 1);
  ASSERT_EQ(m_pos->SetFlag(22, 'B'), 1);
  ASSERT_EQ(m_pos2->SetFlag(22, 'V'), 1);
  m_pos->SetVariantpos(m_pos2, 0);
  m_pos2->SetBasispos(m_pos, 0);
  for (const char base : {' ', 'E', 'A', 'Z'}) {
    SCOPED_TRACE(testing::Message() << "flag of the base '" << base << "'");
    ASSERT_EQ(m_pos->SetFlag(6, base), 1);
    EXPECT_EQ(m_pos2->IsZuschlag() != 0, surcharge(base));
    EXPECT_EQ(calc.IsSurcharge(), surcharge(base));
  }
}

TEST_F(PricedItems, BothCostMapsAskedTogetherAreWhatEachGetterAnswersForEverySource) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ASSERT_NE(TreeOf(m_pos2), nullptr);
  OwnMapsCalc own(m_pos2);
  struct Case {
    const char* what;
    // A function, not a pointer, so that the calc item is fetched after apply has changed the
    // position.
    std::function<ZRLVCalcItem*()> calc;
    std::function<void()> apply, undo;
  };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {"own estimate", [&] { return m_pos2->GetCalculation(-1); }, none, none},
      {"internal positions", [&] { return m_pos->GetCalculation(-1); }, none, none},
      {"internal position", [&] { return m_ipos->GetCalculation(-1); }, none, none},
      {"surcharge", [&] { return m_pos2->GetCalculation(-1); }, [&] { ASSERT_EQ(m_pos2->SetFlag(6, 'A'), 1); },
       [&] { ASSERT_EQ(m_pos2->SetFlag(6, ' '), 1); }},
      {"group", [&] { return m_group->GetCalculation(-1); }, none, none},
      {"getters of its own", [&] { return &own; }, none, none},
      {"none", [] { return nullptr; }, none, none},
  };
  for (const Case& c : cases) {
    c.apply();
    for (const bool inRun : {false, true}) {
      // Holds a run just for the second round. It closes before undo is called, so no run is open
      // while the position changes back.
      std::optional<ZRLVCalculations::RunScope> run;
      if (inRun) run.emplace(m_lv);
      for (unsigned char qt : {0, 1, 6}) {
        for (int cat : {1, 2}) {
          SCOPED_TRACE(testing::Message() << c.what << (inRun ? ", in a run" : "") << ", quantity type " << int(qt)
                                          << ", category " << cat);
          ZRLVCalcItem* calc = c.calc();
          // Both start at an address that is wrong for the second map and not null. If CostTables
          // left them untouched, the case without a calc item and the one with getters of its own
          // would both fail.
          ZRLVKostenTable* costs = &own.costs;
          ZRLVKostenTable* perCurrency = &own.costs;
          ZRLVCalcPosItem::CostTables(calc, cat, qt, costs, perCurrency);
          EXPECT_EQ(costs, calc ? calc->GetKosten(cat, qt) : nullptr);
          EXPECT_EQ(perCurrency, calc ? calc->GetKostenProCurrency(cat, qt) : nullptr);
        }
      }
    }
    c.undo();
  }
  // The estimate's two maps are distinct, so a swap would show above.
  EXPECT_NE(TreeOf(m_pos2)->GetKosten(1, 0), TreeOf(m_pos2)->GetKostenProCurrency(1, 0));
}

TEST_F(PricedItems, APositionsCalculationQuantityIsTheItemsAnswerBitForBit) {
  // Copies the first eight bytes of the number object. Comparing bits keeps -0.0 apart from 0.0,
  // which == would not, and lets an empty value equal itself even where its raw value is NaN.
  auto bits = [](const ZRNumber& n) {
    std::uint64_t u;
    std::memcpy(&u, &n, sizeof u);
    return u;
  };
  struct Case {
    const char* what;
    std::function<void()> apply;
  };
  // The cases apply in turn: plain, fallback and surcharge answers alike.
  const std::vector<Case> cases = {
      {"plain", [] {}},
      {"empty", [&] { for (unsigned char qt : {0, 1, 6}) m_pos->SetMenge(qt, ZRFormulaNumber(), 0); }},
      {"quantity from a record",
       [&] {
         Record(m_pos, 3, ZRFormulaNumber(ZRNumber(6.5)));
         // This case builds on the one before: the quantities of types 0, 1 and 6 were emptied
         // there, which leaves room for the quantity of record 3.
         m_pos->SetBasisdatenMengenReferenz(ZRNumber(3));
       }},
      {"zero and negative",
       [&] {
         m_pos->SetMenge(0, ZRNumber(0), 0);
         m_pos->SetMenge(1, ZRNumber(-0.0), 0);
         m_pos->SetMenge(6, ZRNumber(-1.75), 0);
       }},
      {"surcharge", [&] { ASSERT_EQ(m_pos->SetFlag(6, 'A'), 1); }},
  };
  m_pos->SetMenge(1, ZRNumber(4.125), 0);
  m_pos->SetMenge(6, ZRNumber(1e-9), 0);
  // Two fixed values as an anchor, since the loop below just compares two ways of asking. The tiny
  // 1e-9 also shows that the quantity is not rounded.
  EXPECT_EQ(m_pos->GetMengeCalculation(0).GetRawValue(), 2);
  EXPECT_EQ(m_pos->GetMengeCalculation(6).GetRawValue(), 1e-9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.apply();
    // Goes over types that were never set as well. The call qualified with ZRLVLeistungsItem takes
    // the general answer, which the position's own version must match.
    for (unsigned char qt = 0; qt <= 9; ++qt)
      EXPECT_EQ(bits(m_pos->GetMengeCalculation(qt)), bits(m_pos->ZRLVLeistungsItem::GetMengeCalculation(qt))) << int(qt);
  }
}

namespace {

// The same items and quantities in an order LV, whose strategy treats the contract price
// differently from that of the offer LV.
class OrderPricedItems : public PricedItems {
 protected:
  OrderPricedItems() : PricedItems(LvKind::Auftrag) {}
};

}  // namespace

TEST_F(OrderPricedItems, UnitPriceInclAAFIsTheContractPriceWithItsFactorInKaw) {
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  m_pos2->SetKeyVTW("CHF");
  m_pos2->SetFaktor(ZRNumber(2));
  // No calculated unit price is set: in an order the price including AAF starts from the contract
  // price. A factor applied twice would give 40 instead of 20 before the conversion.
  calc->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10), "CHF"));
  // The factor is in the contract price including AAF, and applied once.
  EXPECT_NEAR(Raw(calc->GetEinheitsPreisInclAAF(1, 0)), 10 * 2 * kChfRate, 1e-9);
  // No conversion factor into KAW: empty.
  calc->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10), "XYZ"));
  // Without a rate the amount must not pass as KAW unconverted, so the answer is empty.
  EXPECT_TRUE(calc->GetEinheitsPreisInclAAF(1, 0).IsEmpty());
}

TEST_F(OrderPricedItems, WithoutFixedPriceTheContractPriceStaysEmpty) {
  ZRLVCalcPosition* calc = CalcOf(m_pos2);
  // A calculated price of 4 is there, yet it must not become the contract price. In the offer LV
  // above, the same step does take it over.
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(4));
  calc->CalcEinheitsPreiseVTW(m_lv->GetLVCalculations(), 0, nullptr);
  EXPECT_TRUE(calc->GetEinheitsPreisVTW(1, 0).GetValue().IsEmpty());
  // With a fixed price the same step fills the contract price: the 8 EUR as entered, not the
  // calculated 4.
  m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(8), ZRString("EUR")), ZRString());
  calc->CalcEinheitsPreiseVTW(m_lv->GetLVCalculations(), 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitsPreisVTW(1, 0).GetValue()), 8);
}

}  // namespace korvel::test::calc_position_prices_test
