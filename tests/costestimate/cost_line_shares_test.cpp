// The value of a line through the strategy and its children, the award
// factor of an offer, the KF factor, proportional quantities, own shares,
// base-data values into plain values and the cost assignment pair.

#include <gtest/gtest.h>

#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "costestimate/ZRKostenZuordnung.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"

namespace costestimate_cost_line_shares_test {

using namespace korvel::test;

namespace {

// A strategy that values a line at ten times its quantity and counts the
// calls that asked for entries per currency.
class TenTimes : public ZRLVCalculations {
 public:
  int perCurrencyCalls = 0;
  ZRExtendedNumber CalcWert(ZRLVKostenAnsatzItem* line, unsigned char, ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>&,
                            ZRSmallHash<ZRLVKostenartKey, ZRSmallHash<long, ZRNumber>*>*, int perCurrency) override {
    if (perCurrency) ++perCurrencyCalls;
    return ZRExtendedNumber(ZRNumber(line->GetMenge()) * ZRNumber(10));
  }
};

class QuantityPosition : public ZRLVPosition {
 public:
  ZRNumber q, va, lvva;
  ZRFormulaNumber GetMenge(unsigned char) override { return q; }
  ZRFormulaNumber GetVAMenge() override { return va; }
  ZRNumber GetLVVAFaktor() override { return lvva; }
  int IsGemeinkosten() override { return 1; }
};

class QuantityInternPosition : public ZRLVInternPosition {
 public:
  ZRNumber q, va, total;
  ZRFormulaNumber GetMenge(unsigned char) override { return q; }
  ZRFormulaNumber GetVAMenge() override { return va; }
  ZRNumber GetGesamtLVVAFaktor() override { return total; }
};

class Shares : public CostFixture {
 protected:
  static void InFilter(ZRLVItem* item, bool in) {
    item->SetTreeFilterState(2);
    item->SetConditionFilterState(in ? 1 : 0);
  }
};

TEST_F(Shares, ValueAsksTheStrategyForLeavesAndAddsChildren) {
  TenTimes calc;
  ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber> sums;
  m_polierLine->SetMenge(ZRNumber(2), 0);
  auto* second = Line(m_lohnLine, m_polier);
  second->SetMenge(ZRNumber(3), 0);
  Line(m_lohnLine, nullptr)->SetMenge(ZRNumber(100), 0);  // neither cost type nor recipe
  EXPECT_DOUBLE_EQ(ZRNumber(m_lohnLine->CalcWert(&calc, 0, sums, nullptr, 1)).GetRawValue(), 50);
  EXPECT_EQ(calc.perCurrencyCalls, 0);  // children are asked without entries per currency
  EXPECT_DOUBLE_EQ(ZRNumber(m_polierLine->CalcWert(&calc, 0, sums, nullptr, 1)).GetRawValue(), 20);
  EXPECT_EQ(calc.perCurrencyCalls, 1);
  // The value is kept for the award operations, scaled by the ATF.
  m_lohnLine->CalcWert(&calc, 0, sums, nullptr, 0);
  m_lohnLine->SetATF(ZRNumber(2));
  EXPECT_DOUBLE_EQ(ZRNumber(m_lohnLine->GetWert()).GetRawValue(), 100);
  EXPECT_TRUE(m_lohnLine->GetEigenanteil().IsEmpty());
  // A filtered LV skips children outside the calculation filter.
  m_lv->SetFilterState(1);
  InFilter(m_polierLine, true);
  InFilter(second, false);
  EXPECT_DOUBLE_EQ(ZRNumber(m_lohnLine->CalcWert(&calc, 0, sums, nullptr, 0)).GetRawValue(), 20);
  InFilter(m_polierLine, false);
  EXPECT_TRUE(ZRNumber(m_lohnLine->CalcWert(&calc, 0, sums, nullptr, 0)).IsEmpty());
  m_lv->SetFilterState(0);
}

TEST_F(Shares, AwardFactorOfAnOfferAndOfAPlainLV) {
  EXPECT_DOUBLE_EQ(ZRNumber(m_matLine->GetVergabeFaktorAngebot()).GetRawValue(), 1);
  ZRLVKostenAnsatzItem loose;
  EXPECT_DOUBLE_EQ(ZRNumber(loose.GetVergabeFaktorAngebot()).GetRawValue(), 1);
}

class OfferShares : public CostFixture {
 protected:
  OfferShares() : CostFixture(LvKind::Angebot) {}
};

TEST_F(OfferShares, AwardFactorOfTheCostTypeCumulativeWithTheOption) {
  // POLIER's own 0.5 under LOHN's 0.8: cumulative 0.4.
  m_lv->SetVergabeFaktor(m_lohn, ZRNumber(0.8));
  m_lv->SetVergabeFaktor(m_polier, ZRNumber(0.5));
  m_lv->SetBerechnungNFOption(0);
  EXPECT_DOUBLE_EQ(ZRNumber(m_polierLine->GetVergabeFaktorAngebot()).GetRawValue(), 0.5);
  m_lv->SetBerechnungNFOption(1);
  EXPECT_DOUBLE_EQ(ZRNumber(m_polierLine->GetVergabeFaktorAngebot()).GetRawValue(), 0.4);
  // Without cost type: 1.
  EXPECT_DOUBLE_EQ(ZRNumber(m_rezeptLine->GetVergabeFaktorAngebot()).GetRawValue(), 1);
}

class OrderShares : public CostFixture {
 protected:
  OrderShares() : CostFixture(LvKind::Auftrag) {}
};

TEST_F(OrderShares, KFFactorAndProportionalQuantities) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* pos = new QuantityPosition;
  pos->q = ZRNumber(10);
  pos->va = ZRNumber(10);
  tree->AddChild(m_group, pos);
  auto* ipos = new QuantityInternPosition;
  ipos->q = ZRNumber(3);
  ipos->va = ZRNumber(3);
  ipos->total = ZRNumber(1.5);
  tree->AddChild(pos, ipos);
  ZRLVKostenAnsatzItem* line = LineOn(ipos, m_mat, 2);
  EXPECT_DOUBLE_EQ(line->GetAnteiligeMenge(0, 1).GetRawValue(), 60);
  line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(200), "EUR"), 1, false);
  line->SetVergabe(ZRCurrencyNumber(ZRNumber(180), "EUR"));
  EXPECT_DOUBLE_EQ(line->GetKF().GetRawValue(), 0.6);
  // The award factor of an order LV is the line's own.
  line->SetVergabeFaktor(ZRNumber(0.95));
  EXPECT_DOUBLE_EQ(ZRNumber(line->GetVergabeFaktorAngebot()).GetRawValue(), 0.95);
  ipos->q = ZRNumber();
  EXPECT_DOUBLE_EQ(line->GetAnteiligeMenge(0, 1).GetRawValue(), 0);
  ipos->va = ZRNumber(0);
  EXPECT_TRUE(line->GetKF().IsEmpty());
}

TEST_F(Shares, OwnShareOfQuantityAndBaseDataIntoPlainValues) {
  m_lohnLine->SetMenge(ZRNumber(10), 0);
  m_polierLine->SetMenge(ZRNumber(8), 0);
  m_polierLine->SetFaktorType('L');
  m_polierLine->SetFaktor(ZRNumber(4));
  EXPECT_DOUBLE_EQ(ZRNumber(m_lohnLine->GetEigenanteilMenge()).GetRawValue(), 8);
  // Base-data values of the source become plain values of this line.
  m_matLine->SetBasisdatenMengenReferenz(ZRNumber(2));
  m_matLine->SetBasisdatenKostenEinhReferenz(ZRNumber(4));
  m_records[1]->SetWaehrung(m_chf);
  ZRLVKostenAnsatzItem copy;
  copy.SetKostenArt(m_mat, 0);
  copy.SetBasisdatenToValues(*m_matLine);
  EXPECT_DOUBLE_EQ(ZRNumber(copy.GetMenge()).GetRawValue(), 12);
  EXPECT_EQ(copy.GetMenge().GetStatus(), 2);
  EXPECT_TRUE(ZRCurrencyNumber(copy.GetAnsatz()) == ZRCurrencyNumber(ZRNumber(5), "CHF"));
  EXPECT_TRUE(copy.GetBasisdatenMengenReferenz().IsEmpty());
}

TEST(CostAssignment, CopiesShareSourceAndTarget) {
  auto* a = new ZRHierBOItem("A");
  auto* b = new ZRHierBOItem("B");
  a->IncrRefCounter();
  b->IncrRefCounter();
  {
    ZRKostenZuordnung pair;
    pair.SetSource(a);
    pair.SetTarget(b);
    ZRKostenZuordnung copy(pair);
    EXPECT_EQ(copy.GetSource(), a);
    EXPECT_EQ(copy.GetTarget(), b);
    ZRKostenZuordnung& self = pair;  // assignment to itself keeps both ends
    pair = self;
    EXPECT_EQ(pair.GetSource(), a);
    EXPECT_EQ(pair.GetTarget(), b);
    pair.SetSource(nullptr);
    EXPECT_EQ(pair.GetSource(), nullptr);
    EXPECT_EQ(copy.GetSource(), a);
  }
  a->Delete();
  b->Delete();
}

}  // namespace

}  // namespace costestimate_cost_line_shares_test
