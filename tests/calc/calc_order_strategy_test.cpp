// The order LV's strategy: the value of a line, the value the selector and
// the mode choose for the cost maps, supplements not yet settled, the EKT
// sum over every key with a parent and the unit price under a GLD item.

#include <gtest/gtest.h>

#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "order/ZRLVNachtragItem.h"

namespace calc_order_strategy_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

ZRNumber ValueOf(const ZRLVCostMap& t, const ZRLVKostenartKey& key) {
  const ZRExtendedNumber* v = t.FindValue(key);
  return v ? ZRNumber(*v) : ZRNumber();
}

class OrderStrategy : public CostFixture {
 protected:
  OrderStrategy() : CostFixture(LvKind::Auftrag) {
    m_line = LineOn(m_pos2, m_nu, 10);
    m_line->SetFaktorType('L');
    m_line->SetFaktor(ZRNumber(4));
    m_line->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  }
  ~OrderStrategy() override {
    m_pos2->SetNachtragItem(nullptr);
    m_lv->SetCalculationMode(0);
  }
  // The value the strategy enters for the selector (empty: nothing entered).
  ZRNumber Entered(int selector, unsigned char qt = 1) {
    ZRLVCostMap k(8), c(8);
    ZRLVCostMap scratch(8);
    m_line->CalcWert(&m_calcs, qt, scratch, nullptr, 0);
    m_calcs.CalcCost(m_line, m_pos2, qt, k, c, nullptr, nullptr, m_lv, selector);
    return ValueOf(k, ZRLVKostenartKey(m_line, ZRString()));
  }
  ZRAuftragsLVCalculations m_calcs;
  ZRLVKostenAnsatzItem* m_line = nullptr;
};

}  // namespace

TEST_F(OrderStrategy, ValueDividesByThePerformanceFactorOnlyOnce) {
  ZRLVCostMap c(8);
  EXPECT_DOUBLE_EQ(Raw(m_calcs.CalcWert(m_line, 1, c, nullptr, 1)), 12.5);  // 10 / 4 * 5
  EXPECT_EQ(c.GetCount(), 0);  // no per-currency entries
  m_line->SetFaktorType('F');
  EXPECT_DOUBLE_EQ(Raw(m_calcs.CalcWert(m_line, 1, c, nullptr, 1)), 200);  // 10 * 5 * 4
  m_line->SetVergabeFaktor(ZRNumber(2));
  EXPECT_DOUBLE_EQ(Raw(m_calcs.CalcWert(m_line, 1, c, nullptr, 1)), 400);
  EXPECT_TRUE(m_calcs.CalcWert(nullptr, 1, c, nullptr, 1).IsEmpty());
}

TEST_F(OrderStrategy, SelectorAndModeChooseValueAwardOrLimit) {
  EXPECT_DOUBLE_EQ(Raw(Entered(7)), 12.5);  // nothing else: the value
  m_line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(8), "CHF"), 0, true);
  EXPECT_DOUBLE_EQ(Raw(Entered(7)), 10);  // mode 0: the limit, in KAW
  m_line->SetVergabe(ZRCurrencyNumber(ZRNumber(20), "EUR"));
  EXPECT_DOUBLE_EQ(Raw(Entered(7)), 10);
  m_lv->SetCalculationMode(1);
  EXPECT_DOUBLE_EQ(Raw(Entered(7)), 20);  // mode 1: the award first
  EXPECT_DOUBLE_EQ(Raw(Entered(0)), 12.5);
  EXPECT_DOUBLE_EQ(Raw(Entered(1)), 20);
  EXPECT_DOUBLE_EQ(Raw(Entered(2)), 10);
  // Quantity type 9 enters nothing into the cost maps.
  EXPECT_TRUE(Entered(1, 9).IsEmpty());
}

TEST_F(OrderStrategy, UnsettledSupplementsAreLeftOutWhereTheyCount) {
  ZRLVNachtragItem supplement;
  supplement.SetStatus(16);
  supplement.SetOptions(0);  // a new supplement has option bit 1
  m_pos2->SetNachtragItem(&supplement);
  m_line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(8), "EUR"), 0, true);
  EXPECT_TRUE(Entered(0).IsEmpty());
  EXPECT_TRUE(Entered(2).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(Entered(5)), 8);  // not tested for selector 5
  m_lv->SetCalculationMode(1);
  EXPECT_TRUE(Entered(7).IsEmpty());  // no award value
  m_line->SetVergabe(ZRCurrencyNumber(ZRNumber(20), "EUR"));
  EXPECT_TRUE(Entered(7).IsEmpty());  // award value, option 1 off
  supplement.SetOptions(1);
  EXPECT_DOUBLE_EQ(Raw(Entered(7)), 20);
  supplement.SetStatus(ZRLVNachtragItem::STATUS_SETTLED);
  supplement.SetOptions(0);
  EXPECT_DOUBLE_EQ(Raw(Entered(0)), 12.5);
}

TEST_F(OrderStrategy, EKTSumAddsEveryKeyWithAParent) {
  ZRLVKostenTable& costs = m_pos->GetCalculation(-1)->Table(ZRLVCalcItem::KOSTEN, 1, 1);
  costs.SetAt(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(100));
  costs.SetAt(ZRLVKostenartKey(m_lohn, m_polier, ZRString()), ZRExtendedNumber(30));
  costs.SetAt(ZRLVKostenartKey(nullptr, m_mat, ZRString()), ZRExtendedNumber(9));
  const ZRExtendedNumber sum = m_calcs.CalcEKTSum(m_pos, 1, 1, 1, nullptr);
  EXPECT_DOUBLE_EQ(Raw(sum), 130);
  EXPECT_EQ(sum.GetStatus(), ZRStatusDefault);
  EXPECT_TRUE(m_calcs.CalcEKTSum(m_pos, 1, 4, 0, nullptr).IsEmpty());
  // Without a GLD item the order unit price is empty.
  EXPECT_TRUE(m_calcs.CalcEinheitsPreis(m_pos, 1, 1).IsEmpty());
}

}  // namespace calc_order_strategy_test
