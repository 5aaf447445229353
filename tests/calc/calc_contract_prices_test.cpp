// Prices in the contract currency over a whole calculation run: the
// position's factor in its unit price including AAF and its total, the
// contract currency groups take over from their ancestors or the LV, an
// order LV without any contract currency, level factors and cost lines with
// the ATF 0. Every road is checked against the rule written out here:
// GP VTW = RoundPreis(RoundEPPreis(EP VTW x factor) x quantity), and the
// group and LV totals from the positions' totals.

#include <gtest/gtest.h>

#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace korvel::test::calc_contract_prices_test {
namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }
const ZRCurrencyConversionManager& Cur() { return theCurrencyConversionManager; }

// The positions of an item's subtree in pre-order.
void PositionsBelow(ZRLVItem* item, std::vector<ZRLVPosition*>& out) {
  for (int i = 0; i < item->GetNumChilds(); ++i) {
    ZRLVItem* child = item->GetChildItemAt(i);
    if (auto* p = dynamic_cast<ZRLVPosition*>(child)) out.push_back(p);
    if (child) PositionsBelow(child, out);
  }
}

class ContractPrices : public CostFixture {
 protected:
  explicit ContractPrices(LvKind kind = LvKind::Angebot) : CostFixture(kind) {
    Spy(m_lv)->realCalc = true;
    MoveInternPositionOut();  // every position priced by its own estimate
    m_nuLine = LineOn(m_pos2, m_nu, 1);
    // The first position: LOHN with POLIER 1 h at 50 below it and 1 x 10 CHF.
    m_polierLine->SetMenge(ZRNumber(1), 0);
    m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
    m_chfLine->SetMenge(ZRNumber(1), 0);
  }
  ~ContractPrices() override {
    ZRLVCalculations::m_calcEinheitsPreisActive = false;
    theCurrencyConversionManager.SetBOKeyVTW(ZRString());
  }
  void Recalc() { m_lv->MustRecalc(m_lv, 5129, nullptr); }

  // Checks every position of the LV and the group and root totals of
  // quantity type qt against the rule, in the contract currency `key`.
  void CheckRule(unsigned char qt, const ZRString& key, ZRString rootKey = ZRString()) {
    if (rootKey.IsEmpty()) rootKey = key;
    std::vector<ZRLVPosition*> positions;
    PositionsBelow(m_root, positions);
    ZRCurrencyNumber groupSum(ZRNumber(), key);
    for (ZRLVPosition* p : positions) {
      SCOPED_TRACE(p->GetOrdnungsZahl());
      const ZRCurrencyNumber ep = p->GetEinheitsPreisVTW(1, qt);
      ZRNumber f = ZRNumber(p->GetFaktor());
      if (f.IsEmpty()) f = ZRNumber(1);
      const ZRCurrencyNumber expectedEp =
          ep.GetValue().IsEmpty() ? ZRCurrencyNumber() : Cur().RoundEPPreis(ZRCurrencyNumber(ep.GetValue() * f, key));
      const ZRCurrencyNumber inclAAF = p->GetEinheitsPreisInclAAFVTW(1, qt);
      EXPECT_EQ(inclAAF.GetValue(), expectedEp.GetValue());
      const ZRNumber quantity = p->GetMengeCalculation(qt);
      const ZRCurrencyNumber gpv = p->GetGesamtPreisVTW(1, qt);
      if (expectedEp.GetValue().IsEmpty() || quantity.IsEmpty()) {
        EXPECT_TRUE(gpv.GetValue().IsEmpty());
        continue;
      }
      EXPECT_EQ(gpv.GetValue(), Cur().RoundPreis(ZRCurrencyNumber(expectedEp.GetValue() * quantity, key)).GetValue());
      EXPECT_EQ(gpv.GetCurrency(), key);
      if (p->GetParentItem() == m_group) groupSum = Cur().Add(groupSum, gpv, 1);
    }
    // The group sums its positions' totals and applies its own factor.
    ZRNumber gf = ZRNumber(m_group->GetFaktor());
    if (gf.IsEmpty()) gf = ZRNumber(1);
    const ZRCurrencyNumber group = m_group->GetGesamtPreisVTW(1, qt);
    EXPECT_EQ(group.GetCurrency(), key);
    EXPECT_NEAR(Raw(group.GetValue()), Raw(Cur().RoundPreis(ZRCurrencyNumber(groupSum.GetValue() * gf, key)).GetValue()),
                1e-9);
    // The root holds the group alone, in its own contract currency.
    const ZRCurrencyNumber root = m_root->GetGesamtPreisVTW(1, qt);
    EXPECT_EQ(root.GetCurrency(), rootKey);
    EXPECT_NEAR(Raw(root.GetValue()), Raw(Cur().RoundPreis(Cur().ConvertToCurrency(group, rootKey)).GetValue()), 1e-9);
  }

  ZRLVKostenAnsatzItem* m_nuLine = nullptr;
};

}  // namespace

TEST_F(ContractPrices, ThePositionsFactorIsInItsContractUnitPriceAndTotal) {
  theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
  m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10.125), "EUR"), 0);
  m_pos2->SetMenge(0, ZRNumber(7), 0);
  m_pos2->SetFaktor(ZRNumber(1.1));
  Recalc();
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetEinheitsPreisVTW(1, 0).GetValue()), 10.125);
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetEinheitsPreisInclAAFVTW(1, 0).GetValue()), 11.14);
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreisVTW(1, 0).GetValue()), 77.98);
  EXPECT_EQ(m_pos2->GetGesamtPreisVTW(1, 0).GetCurrency(), "EUR");
  EXPECT_NEAR(Raw(ZRNumber(m_pos2->GetGesamtPreis(1, 0))), 77.9625, 1e-9);
  CheckRule(0, "EUR");
}

TEST_F(ContractPrices, AGroupWithoutAKeyOfItsOwnSumsInTheCurrencyItTakesOver) {
  // The LV's default contract currency is CHF (1 CHF = 1.25 EUR).
  theCurrencyConversionManager.SetBOKeyVTW("CHF");
  m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  m_pos2->SetMenge(0, ZRNumber(1), 0);
  Recalc();
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreisVTW(1, 0).GetValue()), 8);
  EXPECT_EQ(m_pos2->GetGesamtPreisVTW(1, 0).GetCurrency(), "CHF");
  CheckRule(0, "CHF");
  // A key of the group's own is what its positions take over; the root
  // stays in the LV's.
  m_group->SetKeyVTW("EUR");
  Recalc();
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreisVTW(1, 0).GetValue()), 10);
  CheckRule(0, "EUR", "CHF");
}

TEST_F(ContractPrices, EveryTotalFollowsTheRuleWithFactorsOtherThanOne) {
  theCurrencyConversionManager.SetBOKeyVTW("CHF");
  m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(13.333), "EUR"), 0);
  m_pos->SetMenge(0, ZRNumber(2.5), 0);
  m_pos2->SetMenge(0, ZRNumber(3.125), 0);
  m_pos->SetFaktor(ZRNumber(0.97));
  m_pos2->SetFaktor(ZRNumber(1.234));
  m_group->SetFaktor(ZRNumber(1.05));
  Recalc();
  ASSERT_FALSE(m_pos->GetGesamtPreisVTW(1, 0).GetValue().IsEmpty());
  ASSERT_FALSE(m_pos2->GetGesamtPreisVTW(1, 0).GetValue().IsEmpty());
  for (unsigned char qt : {0, 1}) {
    SCOPED_TRACE(int(qt));
    CheckRule(qt, "CHF");
  }
  // The KAW total is the unit price with the factor times the quantity, unrounded.
  EXPECT_NEAR(Raw(ZRNumber(m_pos2->GetGesamtPreis(1, 0))), 13.333 * 1.234 * 3.125, 1e-9);
}

TEST_F(ContractPrices, AFactorThatIsEmptyZeroOrNotFiniteFollowsTheFactorsRules) {
  m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(4), "EUR"), 0);
  m_pos2->SetMenge(0, ZRNumber(2), 0);
  struct Case {
    ZRNumber factor;
    double gpv;
  };
  const Case cases[] = {{ZRNumber(), 8}, {ZRNumber(0), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Raw(c.factor));
    m_pos2->SetFaktor(c.factor);
    Recalc();
    EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreisVTW(1, 0).GetValue()), c.gpv);
    CheckRule(0, "EUR");
  }
  // An infinite factor is refused where it is given: the factor stays 0.
  EXPECT_THROW(m_pos2->SetFaktor(ZRNumber::FromRaw(1.0 / 0.0)), ZRArithOverflowException);
  Recalc();
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetGesamtPreisVTW(1, 0).GetValue()), 0);
  CheckRule(0, "EUR");
}

TEST_F(ContractPrices, ALineWithTheAtfZeroKeepsItsCostInTheEktAndTheSums) {
  m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  m_pos2->SetMenge(0, ZRNumber(3), 0);
  Recalc();
  const ZRNumber ekt = ZRNumber(m_pos2->GetEKTSum(1, 0));
  const ZRNumber ep = ZRNumber(m_pos2->GetEinheitsPreis(1, 0));
  const ZRNumber groupEkt = ZRNumber(m_group->GetEKTSum(1, 0));
  ASSERT_DOUBLE_EQ(Raw(ekt), 10);
  m_nuLine->SetATF(ZRNumber(0));
  Recalc();
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(m_nuLine->GetWert())), 10);
  EXPECT_EQ(ZRNumber(m_pos2->GetEKTSum(1, 0)), ekt);
  EXPECT_EQ(ZRNumber(m_pos2->GetEinheitsPreis(1, 0)), ep);
  EXPECT_EQ(ZRNumber(m_group->GetEKTSum(1, 0)), groupEkt);
  ZRLVKostenTable* costs = m_group->GetKosten(1, 0);
  ASSERT_NE(costs, nullptr);
  const ZRExtendedNumber* nu = costs->FindValue(ZRLVKostenartKey(m_nu, nullptr, ""));
  ASSERT_NE(nu, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(*nu)), 30);
}

namespace {
class OrderContractPrices : public ContractPrices {
 protected:
  OrderContractPrices() : ContractPrices(LvKind::Auftrag) {}
};
}  // namespace

TEST_F(OrderContractPrices, WithoutAnyContractCurrencyTheCalculationCurrencyIsIt) {
  theCurrencyConversionManager.SetBOKeyVTW(ZRString());
  ASSERT_EQ(theCurrencyConversionManager.GetBOKeyVTW(), "EUR");
  m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(7), ZRString("EUR")), ZRString());
  m_pos2->SetMenge(0, ZRNumber(2), 0);
  m_pos2->SetMenge(1, ZRNumber(2), 0);
  Recalc();
  for (unsigned char qt : {0, 1}) {
    SCOPED_TRACE(int(qt));
    EXPECT_DOUBLE_EQ(Raw(m_pos2->GetEinheitsPreisInclAAF(1, qt)), 7);
    EXPECT_DOUBLE_EQ(Raw(ZRNumber(m_pos2->GetGesamtPreis(1, qt))), 14);
    EXPECT_EQ(m_pos2->GetGesamtPreisVTW(1, qt).GetCurrency(), "EUR");
    EXPECT_DOUBLE_EQ(Raw(ZRNumber(m_group->GetGesamtPreis(1, qt))), 14);
    EXPECT_DOUBLE_EQ(Raw(m_group->GetGesamtPreisVTW(1, qt).GetValue()), 14);
  }
}

TEST_F(OrderContractPrices, EveryTotalFollowsTheRuleWithFactorsOtherThanOne) {
  theCurrencyConversionManager.SetBOKeyVTW("CHF");
  m_pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(12.345), ZRString("EUR")), ZRString());
  m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(7.77), ZRString("CHF")), ZRString());
  for (unsigned char qt : {0, 1}) {
    m_pos->SetMenge(qt, ZRNumber(4.5), 0);
    m_pos2->SetMenge(qt, ZRNumber(3), 0);
  }
  m_pos->SetFaktor(ZRNumber(1.1));
  m_pos2->SetFaktor(ZRNumber(0.85));
  m_group->SetFaktor(ZRNumber(0.95));
  Recalc();
  ASSERT_FALSE(m_pos2->GetGesamtPreisVTW(1, 0).GetValue().IsEmpty());
  CheckRule(0, "CHF");
  // The KAW price of an order LV is the contract price with its factor, in KAW.
  EXPECT_NEAR(Raw(m_pos2->GetEinheitsPreisInclAAF(1, 0)),
              Raw(Cur().RoundEPPreis(ZRCurrencyNumber(ZRNumber(7.77 * 0.85), "CHF")).GetValue()) * kChfRate, 1e-9);
}

}  // namespace korvel::test::calc_contract_prices_test