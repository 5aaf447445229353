// The calc item of an internal position: its weighted quantity (quantity
// reference, breakdown item, reporting quantity types and the LE weighting),
// its share of the position's unit price and its total price.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace calc_intern_position_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// An internal position whose LE duty the test decides.
class LeInternPosition : public ZRLVInternPosition {
 public:
  int le = 0;
  int IsLEmeldepflichtig(int, int) override { return le; }
};

class InternCalc : public CostFixture {
 protected:
  explicit InternCalc(LvKind kind = LvKind::Plain) : CostFixture(kind) {
    // An internal position of the position without cost estimate or base data.
    m_ipos = new ZRLVInternPosition;
    m_lv->GetLVItemTree()->AddChild(m_pos2, m_ipos);
    m_pos = m_pos2;
    m_ipos->SetLVMenge(ZRNumber(7), 1);
    m_ipos->SetVAMenge(ZRNumber(3), 1);
  }
  ~InternCalc() override {
    m_ipos->SetGLDItem(nullptr);
    m_lv->SetActiveGLDPtr(nullptr);
    m_lv->SetCalculationMode(0);
  }
  ZRLVCalcInternPosition* Calc(ZRLVInternPosition* ip) {
    return dynamic_cast<ZRLVCalcInternPosition*>(ip->GetCalculation(-1));
  }
  // Unit-price inputs: EKT sums of the position and of the internal position.
  void Sums(unsigned char qt, const ZRNumber& position, const ZRNumber& intern) {
    m_pos->GetCalculation(-1)->SetEKTSum(1, qt, ZRExtendedNumber(position));
    m_ipos->GetCalculation(-1)->SetEKTSum(1, qt, ZRExtendedNumber(intern));
  }
};

class OrderInternCalc : public InternCalc {
 protected:
  OrderInternCalc() : InternCalc(LvKind::Auftrag) {}
};

}  // namespace

TEST_F(InternCalc, QuantityReferenceWeighsByTheParentQuantity) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->GetInternPosition(), m_ipos);
  EXPECT_DOUBLE_EQ(Raw(calc->CalcGewichteteMenge(0, false)), 7);  // no reference: the own quantity
  ASSERT_EQ(m_ipos->SetFlag(28, 'G'), 1);
  ASSERT_TRUE(m_ipos->IsMengenbezug());
  struct Case {
    double parent;  // NaN: empty
    bool gld;
    double expected;  // NaN: empty
  };
  const double E = std::nan("");
  // A breakdown item of the internal position below the position's.
  ZRGLDGroupItem top;
  top.SetBOItem(m_pos);
  auto* leaf = new ZRGLDItem;
  leaf->SetActive(true);
  top.AddChild(leaf);
  ZRGLDItem& gld = *leaf;
  for (const Case& c : std::vector<Case>{{0, false, 7},
                                         {-4, false, 1.75},
                                         {2, false, 3.5},
                                         {E, false, E},
                                         {5, true, 7},
                                         {0, true, 0},
                                         {E, true, E}}) {
    SCOPED_TRACE(testing::Message() << "parent " << c.parent << " gld " << c.gld);
    m_pos->SetLVMenge(std::isnan(c.parent) ? ZRNumber() : ZRNumber(c.parent), 1);
    m_ipos->SetGLDItem(c.gld ? &gld : nullptr);
    const ZRExtendedNumber w = calc->CalcGewichteteMenge(0, false);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(w.IsEmpty());
    } else {
      EXPECT_DOUBLE_EQ(Raw(w), c.expected);
    }
  }
  // The item forwards to its calc item.
  m_ipos->SetGLDItem(nullptr);
  m_pos->SetLVMenge(ZRNumber(-4), 1);
  EXPECT_DOUBLE_EQ(Raw(m_ipos->CalcGewichteteMenge(0, false)), 1.75);
}

TEST_F(InternCalc, ReportingQuantityTypesWeighWithTheVaQuantity) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  ASSERT_EQ(m_pos->SetFlag(17, '1'), 1);  // not reportable
  ASSERT_FALSE(m_ipos->IsMeldepflichtig());
  for (unsigned char qt : {3, 5, 9}) EXPECT_DOUBLE_EQ(Raw(calc->CalcGewichteteMenge(qt, false)), 3) << int(qt);
}

TEST_F(InternCalc, LeWeightingOfItemsThatAreNoReportableLeaves) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  ASSERT_EQ(m_pos->SetFlag(17, '1'), 1);  // not reportable
  m_ipos->SetVAMenge(ZRNumber(0), 1);
  m_pos->SetVAMenge(ZRNumber(2), 1);
  ASSERT_TRUE(m_ipos->GetGesamtVAMenge().IsZero());
  ZRNumber w(0);
  calc->CalcGewichteteMengeLE(m_ipos, w);
  EXPECT_DOUBLE_EQ(Raw(w), 7);  // the LV quantity
  w = ZRNumber(2);
  calc->CalcGewichteteMengeLE(m_ipos, w);
  EXPECT_DOUBLE_EQ(Raw(w), 2);
  m_lv->SetCalculationMode(1);
  w = ZRNumber(0);
  calc->CalcGewichteteMengeLE(m_ipos, w);
  EXPECT_DOUBLE_EQ(Raw(w), 0);
  calc->CalcGewichteteMengeLE(nullptr, w);  // nothing to weigh
  EXPECT_DOUBLE_EQ(Raw(w), 0);
}

TEST_F(InternCalc, LeWeightingOfAReportableLeafScalesByItsShareOfTheVaQuantity) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  ASSERT_EQ(m_pos->SetFlag(17, '0'), 1);
  ASSERT_TRUE(m_ipos->IsMeldepflichtig());
  m_pos->SetVAMenge(ZRNumber(2), 1);
  const double a = Raw(m_ipos->GetGesamtVAMenge());
  ASSERT_GT(a, 0);
  ZRNumber w(4);
  calc->CalcGewichteteMengeLE(m_ipos, w);
  EXPECT_DOUBLE_EQ(Raw(w), 4 * 3 / a);
  w = ZRNumber();
  calc->CalcGewichteteMengeLE(m_ipos, w);
  EXPECT_TRUE(w.IsEmpty());
}

TEST_F(OrderInternCalc, LeWeightingInMode0TakesTheRatioOfTheNearestReportingAncestor) {
  ASSERT_EQ(m_pos->SetFlag(17, '0'), 1);
  m_pos->SetVAMenge(ZRNumber(2), 1);
  // m_pos > x (reports LE, total VA quantity A, LE quantity new F) > leaf.
  auto* x = new LeInternPosition;
  x->le = 1;
  ASSERT_TRUE(m_lv->GetLVItemTree()->AddChild(m_pos, x));
  auto* leaf = new LeInternPosition;
  ASSERT_TRUE(m_lv->GetLVItemTree()->AddChild(x, leaf));
  x->SetLVMenge(ZRNumber(8), 1);
  x->SetVAMenge(ZRNumber(5), 1);
  x->SetLeMengeNeu(ZRNumber(4), 0, 0);
  leaf->SetLVMenge(ZRNumber(6), 1);
  leaf->SetVAMenge(ZRNumber(0), 1);
  leaf->SetLeMengeNeu(ZRNumber(0), 0, 0);
  ASSERT_TRUE(leaf->IsMeldepflichtig());
  ASSERT_TRUE(leaf->IsIPosMeldungOberhalb());
  const double A = Raw(x->GetGesamtVAMenge());
  ASSERT_GT(A, 0);
  const double base = Raw(leaf->GetLVVAFaktorMenge(5));
  auto* calc = dynamic_cast<ZRLVCalcInternPosition*>(leaf->GetCalculation(-1));
  ZRNumber w(1);
  calc->CalcGewichteteMengeLE(leaf, w);
  EXPECT_DOUBLE_EQ(Raw(w), base * 4 / A);
  // The leaf reports LE itself: no ancestor's ratio.
  leaf->le = 1;
  w = ZRNumber(1);
  calc->CalcGewichteteMengeLE(leaf, w);
  EXPECT_DOUBLE_EQ(Raw(w), base);
  // An LE quantity of its own: nothing to weigh.
  leaf->SetLeMengeNeu(ZRNumber(1), 0, 0);
  w = ZRNumber(1);
  calc->CalcGewichteteMengeLE(leaf, w);
  EXPECT_TRUE(w.IsEmpty());
  // Mode 1 keeps the weight.
  m_lv->SetCalculationMode(1);
  w = ZRNumber(1);
  calc->CalcGewichteteMengeLE(leaf, w);
  EXPECT_DOUBLE_EQ(Raw(w), 1);
}

TEST_F(OrderInternCalc, UnitPriceComesOnlyFromThePositionsFixedPrice) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  m_ipos->SetVAMenge(ZRNumber(7), 1);
  Sums(0, ZRNumber(200), ZRNumber(50));
  m_pos->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(999)));
  calc->CalcEinheitsPreise(m_lv->GetLVCalculations(), 0, nullptr);
  EXPECT_TRUE(calc->GetEinheitsPreis(1, 0).IsEmpty());  // the calculated price is not used
  m_pos->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(80), "EUR"), ZRString());
  m_pos->SetKeyVTW("CHF");
  Sums(0, ZRNumber(200), ZRNumber(50));
  ASSERT_FALSE(m_pos->GetEinheitsPreisFixed(0).IsEmpty());
  ASSERT_EQ(m_ipos->IsPartOfGesamtsummePreise(m_lv->GetLVCalculations(), 1, 0, 1, 0, 1, 0), 1);
  m_ipos->CalcEinheitsPreise(m_lv->GetLVCalculations(), 0, nullptr);  // through the item
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitsPreis(1, 0)), 20);  // 50 / 200 * 80
  const ZRCurrencyNumber vtw = calc->GetEinheitsPreisVTW(1, 0);
  EXPECT_EQ(vtw.GetCurrency(), "CHF");
  EXPECT_DOUBLE_EQ(Raw(vtw.GetValue()), 16);
  // Quantity type 1 also carries the internal position's LV/VA factor (7 / 7).
  Sums(1, ZRNumber(200), ZRNumber(50));
  m_ipos->SetLVMenge(ZRNumber(14), 1);
  calc->CalcEinheitsPreise(m_lv->GetLVCalculations(), 1, nullptr);
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitsPreis(1, 1)), 40);
  // An EKT sum of the position of 0 or empty gives no price and no fault.
  for (const ZRNumber& e : {ZRNumber(0), ZRNumber()}) {
    Sums(0, e, ZRNumber(50));
    calc->CalcEinheitsPreise(m_lv->GetLVCalculations(), 0, nullptr);
    EXPECT_TRUE(calc->GetEinheitsPreis(1, 0).IsEmpty());
    EXPECT_TRUE(calc->GetEinheitsPreisVTW(1, 0).IsEmpty());
  }
}

TEST_F(InternCalc, WithAnActiveBreakdownTheCalculatedPriceServes) {
  ZRGLD gld;
  gld.SetActive(1);
  m_lv->SetActiveGLDPtr(&gld);
  ASSERT_NE(m_lv->GetActiveGLD(), nullptr);
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  Sums(1, ZRNumber(200), ZRNumber(50));
  m_pos->GetCalculation(-1)->SetEinheitsPreis(1, 1, ZRExtendedNumber(ZRNumber(60)));
  calc->CalcEinheitsPreise(m_lv->GetLVCalculations(), 1, nullptr);
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitsPreis(1, 1)), 15);  // no LV/VA factor here
  m_pos->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(80), "CHF"), ZRString());
  calc->CalcEinheitsPreise(m_lv->GetLVCalculations(), 1, nullptr);
  EXPECT_DOUBLE_EQ(Raw(calc->GetEinheitsPreis(1, 1)), 25);  // the fixed 100 EUR wins
}

TEST_F(InternCalc, TotalPriceIsTheUnitPriceTimesTheQuantityUnrounded) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(1.005)));
  m_ipos->CalcGesamtPreise(m_lv->GetLVCalculations(), 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(calc->GetGesamtPreis(1, 0)), 1.005 * 7);
  EXPECT_EQ(calc->GetGesamtPreis(1, 0).GetStatus(), ZRExtendedNumber(ZRNumber(1)).GetStatus());
  EXPECT_TRUE(calc->GetGesamtPreisVTW(1, 0).IsEmpty());
  calc->SetEinheitsPreis(1, 0, ZRExtendedNumber());
  calc->CalcGesamtPreise(m_lv->GetLVCalculations(), 0, nullptr);
  EXPECT_TRUE(calc->GetGesamtPreis(1, 0).IsEmpty());
}

TEST_F(OrderInternCalc, TotalPriceOfQuantityType5CarriesTheLeCoefficient) {
  ZRLVCalcInternPosition* calc = Calc(m_ipos);
  // In an order LV the price comes from the contract-currency price.
  calc->SetEinheitsPreisVTW(1, 5, ZRCurrencyNumber(ZRNumber(2), "CHF"));
  m_ipos->SetLeMengeNeu(ZRNumber(5), 0, 0);
  const double q = Raw(m_ipos->GetMenge(5));
  ASSERT_FALSE(std::isnan(q));
  m_ipos->SetNuLeKoeffizient(ZRNumber(3));
  calc->CalcGesamtPreise(m_lv->GetLVCalculations(), 5, nullptr);
  const double withK = Raw(calc->GetGesamtPreis(1, 5));
  m_ipos->SetNuLeKoeffizient(ZRNumber());
  calc->CalcGesamtPreise(m_lv->GetLVCalculations(), 5, nullptr);
  const double withoutK = Raw(calc->GetGesamtPreis(1, 5));
  EXPECT_DOUBLE_EQ(withoutK, 2 * kChfRate * q);
  EXPECT_DOUBLE_EQ(withK, 3 * withoutK);
  // A currency without conversion factor gives no total.
  calc->SetEinheitsPreisVTW(1, 5, ZRCurrencyNumber(ZRNumber(2), "XYZ"));
  calc->CalcGesamtPreise(m_lv->GetLVCalculations(), 5, nullptr);
  EXPECT_TRUE(calc->GetGesamtPreis(1, 5).IsEmpty());
}

}  // namespace calc_intern_position_test
