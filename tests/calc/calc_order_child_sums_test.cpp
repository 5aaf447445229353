// The order LV's accumulation of child values: the child sums of KAS and BAS
// quantities with the VA-quantity rule of the reporting quantity types and
// the GLD shares per node, and a child's costs weighted by its VA-factor
// quantity.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"

namespace calc_order_child_sums_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

ZRNumber ValueOf(const ZRLVKostenTable* t, const ZRLVKostenartKey& key) {
  if (!t) return {};
  const ZRExtendedNumber* v = t->FindValue(key);
  return v ? ZRNumber(*v) : ZRNumber();
}

ZRNumber ValueOf(const ZRLVStundenartTable* t, ZRStundenart* key) {
  if (!t) return {};
  const ZRExtendedNumber* v = t->FindValue(key);
  return v ? ZRNumber(*v) : ZRNumber();
}

class OrderChildSums : public CostFixture {
 protected:
  OrderChildSums() : CostFixture(LvKind::Auftrag) {
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    m_a = new ZRLVInternPosition;
    m_b = new ZRLVInternPosition;
    tree->AddChild(m_pos2, m_a);
    tree->AddChild(m_pos2, m_b);
    m_kA = ZRLVKostenartKey(nullptr, m_lohn, ZRString());
    m_kB = ZRLVKostenartKey(nullptr, m_mat, ZRString());
    // KAS quantities 10 (VA, quantity type 1) and 100 (quantity type qt) of
    // each child under its own key; BAS quantities and hours likewise.
    for (auto [ip, key] : {std::pair{m_a, m_kA}, std::pair{m_b, m_kB}}) {
      ZRLVCalcItem* c = ip->GetCalculation(-1);
      for (unsigned char qt : {1, 5, 9}) {
        const double v = qt == 1 ? 10 : 100;
        c->Table(ZRLVCalcItem::KAS_MENGEN, 1, qt).SetAt(key, ZRExtendedNumber(ZRNumber(v)));
        c->BasMengenTable(1, qt).SetAt(m_stunde, ZRExtendedNumber(ZRNumber(v)));
        c->BasStundenTable(1, qt).SetAt(m_stunde, ZRExtendedNumber(ZRNumber(v)));
      }
    }
    ZRLVCalcItem* p = m_pos2->GetCalculation(-1);
    for (unsigned char qt : {1, 5, 9}) {
      p->GetCreateKASMengen(1, qt);
      p->GetCreateBASMengen(1, qt);
      p->GetCreateBASStunden(1, qt);
    }
  }
  ~OrderChildSums() override { m_lv->SetCalculationMode(0); }
  // The position's KAS quantity of qt under the key.
  double Kas(unsigned char qt, const ZRLVKostenartKey& key) { return Raw(ValueOf(m_pos2->GetKASMengen(1, qt), key)); }
  void ClearPosition() {
    ZRLVCalcItem* p = m_pos2->GetCalculation(-1);
    for (unsigned char qt : {1, 5, 9}) {
      p->GetCreateKASMengen(1, qt)->RemoveAll();
      p->GetCreateBASMengen(1, qt)->RemoveAll();
      p->GetCreateBASStunden(1, qt)->RemoveAll();
    }
  }

  ZRAuftragsLVCalculations m_calcs;
  ZRLVInternPosition* m_a = nullptr;
  ZRLVInternPosition* m_b = nullptr;
  ZRLVKostenartKey m_kA, m_kB;
};

}  // namespace

TEST_F(OrderChildSums, APositionThatIsNotReportableSumsItsChildrensVaQuantities) {
  ASSERT_EQ(m_pos2->SetFlag(17, '1'), 1);
  ASSERT_FALSE(m_pos2->IsMeldepflichtig());
  for (unsigned char qt : {5, 9}) {
    m_calcs.CalcKASMengenChilds(m_pos2, qt, ZRNumber(2), nullptr);
    EXPECT_DOUBLE_EQ(Kas(qt, m_kA), 20) << int(qt);  // VA quantity 10 times the factor
    EXPECT_DOUBLE_EQ(Kas(qt, m_kB), 20) << int(qt);
  }
  // Other quantity types: the base rule with the factor.
  m_calcs.CalcKASMengenChilds(m_pos2, 1, ZRNumber(2), nullptr);
  EXPECT_DOUBLE_EQ(Kas(1, m_kA), 20);
  // BAS quantities and hours: quantity type 5 alone.
  m_calcs.CalcBASMengenChilds(m_pos2, 5, ZRNumber(3), nullptr);
  m_calcs.CalcBASStundenChilds(m_pos2, 5, ZRNumber(3), nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(m_pos2->GetBASMengen(1, 5), m_stunde)), 60);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(m_pos2->GetBASStunden(1, 5), m_stunde)), 60);
  m_calcs.CalcBASMengenChilds(m_pos2, 9, ZRNumber(3), nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(m_pos2->GetBASMengen(1, 9), m_stunde)), 600);
  // An omitted child still counts here (no skip rule).
  ClearPosition();
  ASSERT_EQ(m_b->SetFlag(38, 'R'), 1);
  m_calcs.CalcKASMengenChilds(m_pos2, 5, ZRNumber(1), nullptr);
  EXPECT_DOUBLE_EQ(Kas(5, m_kB), 10);
  ZRAngebotLVCalculations offer;
  ClearPosition();
  offer.CalcKASMengenChilds(m_pos2, 5, ZRNumber(1), nullptr);
  EXPECT_TRUE(std::isnan(Kas(5, m_kB)));
}

TEST_F(OrderChildSums, AReportablePositionUsesTheBaseRuleWithFactorOne) {
  ASSERT_EQ(m_pos2->SetFlag(17, '0'), 1);
  ASSERT_TRUE(m_pos2->IsMeldepflichtig());
  m_calcs.CalcKASMengenChilds(m_pos2, 9, ZRNumber(2), nullptr);
  EXPECT_DOUBLE_EQ(Kas(9, m_kA), 100);
  m_calcs.CalcBASMengenChilds(m_pos2, 5, ZRNumber(2), nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(m_pos2->GetBASMengen(1, 5), m_stunde)), 200);
}

TEST_F(OrderChildSums, EachGldNodeCarriesTheCallersFactorAndOnlyItsOwnShare) {
  ASSERT_EQ(m_pos2->SetFlag(17, '1'), 1);
  ZRGLDGroupItem node;
  auto* na = new ZRGLDItem;
  auto* nb = new ZRGLDItem;
  auto* nc = new ZRGLDItem;  // stands for no loaded item
  node.AddChild(na);
  node.AddChild(nc);
  node.AddChild(nb);
  na->SetBOItem(m_a);
  na->SetAnteil(ZRNumber(50));
  nb->SetBOItem(m_b);
  nb->SetAnteil(ZRNumber(20));
  nc->SetLVItemReferenced(true);
  nc->SetAnteil(ZRNumber(10));
  m_calcs.CalcKASMengenChilds(m_pos2, 5, ZRNumber(2), &node);
  EXPECT_DOUBLE_EQ(Kas(5, m_kA), 10);  // 10 * 2 * 0.5
  EXPECT_DOUBLE_EQ(Kas(5, m_kB), 4);   // 10 * 2 * 0.2, not * 0.5 * 0.1 as well
  m_calcs.CalcBASStundenChilds(m_pos2, 5, ZRNumber(2), &node);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(m_pos2->GetBASStunden(1, 5), m_stunde)), 14);
  // The base rule on quantity type 1 does the same.
  m_calcs.CalcKASMengenChilds(m_pos2, 1, ZRNumber(2), &node);
  EXPECT_DOUBLE_EQ(Kas(1, m_kA), 10);
  EXPECT_DOUBLE_EQ(Kas(1, m_kB), 4);
}

TEST_F(OrderChildSums, ChildCostsWeighByTheVaFactorQuantity) {
  m_lv->SetCalculationMode(1);
  ZRLVCalcItem* a = m_a->GetCalculation(-1);
  a->Table(ZRLVCalcItem::KOSTEN, 1, 1).SetAt(m_kA, ZRExtendedNumber(ZRNumber(10)));
  m_a->SetLVMenge(ZRNumber(6), 1);
  m_a->SetVAMenge(ZRNumber(3), 1);
  ZRLVCalcItem* p = m_pos2->GetCalculation(-1);
  ZRLVKostenTable* costs = p->GetCreateKosten(1, 1);
  m_calcs.CalcCostWithChild(m_a, 1, 1, m_pos2, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(costs, m_kA)), 30);  // mode 1: the VA quantity
  // A quantity reference divides by the parent's VA-factor quantity.
  costs->RemoveAll();
  ASSERT_EQ(m_a->SetFlag(28, 'G'), 1);
  m_pos2->SetLVMenge(ZRNumber(-2), 1);
  m_pos2->SetVAMenge(ZRNumber(-2), 1);
  m_calcs.CalcCostWithChild(m_a, 1, 1, m_pos2, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(costs, m_kA)), 15);
  // A parent quantity of 0 adds nothing and raises nothing.
  costs->RemoveAll();
  m_pos2->SetLVMenge(ZRNumber(0), 1);
  m_pos2->SetVAMenge(ZRNumber(0), 1);
  m_calcs.CalcCostWithChild(m_a, 1, 1, m_pos2, 1, 0, nullptr);
  EXPECT_EQ(costs->GetCount(), 0);
  // Missing child, parent or costs: nothing.
  m_calcs.CalcCostWithChild(nullptr, 1, 1, m_pos2, 1, 0, nullptr);
  m_calcs.CalcCostWithChild(m_b, 1, 1, m_pos2, 1, 0, nullptr);
  m_calcs.CalcCostWithChild(m_a, 1, 1, nullptr, 1, 0, nullptr);
  EXPECT_EQ(costs->GetCount(), 0);
  // An omitted internal position adds nothing.
  m_b->GetCalculation(-1)->Table(ZRLVCalcItem::KOSTEN, 1, 1).SetAt(m_kB, ZRExtendedNumber(ZRNumber(10)));
  m_b->SetLVMenge(ZRNumber(1), 1);
  m_b->SetVAMenge(ZRNumber(1), 1);
  m_calcs.CalcCostWithChild(m_b, 1, 1, m_pos2, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(costs, m_kB)), 10);
  costs->RemoveAll();
  ASSERT_EQ(m_b->SetFlag(38, 'R'), 1);
  m_calcs.CalcCostWithChild(m_b, 1, 1, m_pos2, 1, 0, nullptr);
  EXPECT_EQ(costs->GetCount(), 0);
}

}  // namespace calc_order_child_sums_test
