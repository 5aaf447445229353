// Quantities of the order cycle: access by quantity type, growth, the checks
// before a new RE, LE or VA quantity is taken (options 7286-7289 and 2869),
// and the propagation of LE quantities. Arithmetic faults never let a check
// accept and never leave a change half applied.

#include <gtest/gtest.h>

#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "common/ItemFixture.h"
#include "lv/ZRLV.h"

namespace items_itemquantities_test {

using korvel::test::ItemFixture;
using korvel::test::ItemTree;
using korvel::test::LvKind;
using korvel::test::OptionScope;

namespace {

// The kind answers a quantity test needs, set by the test; EKT sums come from
// a calc item the test fills.
template <class Base>
class Qty : public Base {
 public:
  ZRNumber totalVA;
  ZRNumber total1;
  ZRFormulaNumber va;
  bool notifiable = false;
  bool childrenNotifiable = false;
  int leReportable = 0;
  int reReportable = 0;
  int zuschlag = 0;
  int leAsCosts = 0;
  ZRNumber percent;
  ZRLVCalcItem calc;

  ZRNumber GetGesamtVAMenge() override { return totalVA; }
  ZRNumber GetGesamtMenge(MengenTyp) override { return total1; }
  ZRFormulaNumber GetVAMenge() override { return va; }
  void SetVAMenge(const ZRFormulaNumber& v, int) override { va = v; }
  using Base::IsNotifiableForLE;
  bool IsNotifiableForLE(bool& children) override {
    children = childrenNotifiable;
    return notifiable;
  }
  ZRExtendedNumber GetEKTSum(int c, MengenTyp q) override { return calc.GetEKTSum(c, q); }
  int IsLEmeldepflichtig(int, int) override { return leReportable; }
  int IsREmeldepflichtig(int, int) override { return reReportable; }
  int IsZuschlag() override { return zuschlag; }
  ZRNumber GetZuschlagsProzentsatz() override { return percent; }
  int IsLEMengeKostenFlag() override { return leAsCosts; }
};

// A group-kind item whose quantities follow the service item's rules (a
// group answers 1 unless a GLD item references it).
class QtyGroup : public Qty<ZRLVGroup> {
 public:
  ZRFormulaNumber GetMenge(unsigned char type) override { return ZRLVLeistungsItem::GetMenge(type); }
};
using QtyPosition = Qty<ZRLVPosition>;
using QtyIntern = Qty<ZRLVInternPosition>;

ZRNumber N(double v) { return ZRNumber(v); }
const ZRNumber kEmpty;

class QuantityTest : public ItemFixture {
 protected:
  OptionScope m_options;
  ZRLVRoot* Root() { return Tree().Root(); }
  template <class T>
  T* Add(ZRLVItem* parent) {
    return Tree().Add(parent, new T);
  }
};

// ---------------------------------------------------------------------------
// by quantity type

TEST_F(QuantityTest, LeOfAGroupFollowsItsCostSums) {
  auto* g = Add<QtyGroup>(Root());
  g->childrenNotifiable = true;
  g->total1 = N(8);
  struct Case {
    ZRNumber e1, e5;
    ZRNumber le, remaining;
  };
  const std::vector<Case> cases = {
      {N(4), N(4), kEmpty, N(0)},   // equal sums: nothing reported apart
      {kEmpty, kEmpty, kEmpty, N(0)},
      {kEmpty, N(2), kEmpty, kEmpty},
      {N(0), N(2), N(0), N(0)},     // a zero base is no divisor
      {N(4), N(1), N(2), N(6)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    g->calc.SetEKTSum(1, 1, cases[i].e1);
    g->calc.SetEKTSum(1, 5, cases[i].e5);
    EXPECT_EQ(ZRNumber(g->GetMenge(5)), cases[i].le);
    EXPECT_EQ(ZRNumber(g->GetMenge(9)), cases[i].remaining);
  }
}

TEST_F(QuantityTest, LeOfAnItemTakingInputAndOfAnInternalPosition) {
  auto* p = Add<QtyPosition>(Root());
  p->notifiable = true;
  p->total1 = N(10);
  p->SetLeMengeNeu(N(4), 0, 0);
  EXPECT_EQ(ZRNumber(p->GetMenge(5)), N(4));
  EXPECT_EQ(ZRNumber(p->GetMenge(9)), N(6));

  auto* ip = Add<QtyIntern>(p);
  ip->total1 = N(20);
  ip->SetLeMengeNeu(N(3), 0, 0);
  // The position takes LE input: its share LE / VA scales the internal position.
  p->va = N(8);
  EXPECT_EQ(ZRNumber(ip->GetMenge(5)), N(10));
  EXPECT_EQ(ZRNumber(ip->GetMenge(9)), N(10));
  p->va = N(0);  // no share without a VA quantity
  EXPECT_TRUE(ZRNumber(ip->GetMenge(5)).IsEmpty());
  // The position takes no LE input: the internal position's own LE.
  p->notifiable = false;
  EXPECT_EQ(ZRNumber(ip->GetMenge(5)), N(3));
  EXPECT_EQ(ZRNumber(ip->GetMenge(9)), N(17));
}

TEST_F(QuantityTest, TypesByNumber) {
  ZRLVPosition* p = Tree().AddPosition(Root());
  ZRFormulaNumber withFormula(N(5));
  withFormula.SetFormulaText("2+3");
  p->SetMenge(2, withFormula, 0);
  EXPECT_EQ(ZRNumber(p->GetMenge(2)), N(5));
  EXPECT_FALSE(p->GetMenge(2).HasFormula());
  p->SetMenge(4, withFormula, 0);
  EXPECT_TRUE(p->GetMenge(4).HasFormula());
  p->SetMenge(3, N(7), 0);
  EXPECT_EQ(ZRNumber(p->GetMenge(3)), N(7));
  p->SetMenge(5, N(6), 0);
  EXPECT_EQ(ZRNumber(p->GetLeMengeNeu()), N(6));
  for (unsigned char t : {7, 8, 10, 255}) {
    SCOPED_TRACE(t);
    p->SetMenge(t, N(1), 0);  // no effect
    EXPECT_TRUE(ZRNumber(p->GetMenge(t)).IsEmpty());
  }
}

TEST_F(QuantityTest, SurchargePositionCalculatesWithItsPercentage) {
  auto* z = Add<QtyPosition>(Root());
  z->SetReMengeAlt(N(4));
  z->zuschlag = 1;
  z->percent = N(15);
  for (unsigned char t : {0, 1, 4, 5}) EXPECT_EQ(z->GetMengeCalculation(t), N(0.15));
  z->SetMenge(4, N(9), 0);
  EXPECT_TRUE(ZRNumber(z->GetReMengeNeu()).IsEmpty());
  EXPECT_TRUE(z->GetReMengeAlt().IsEmpty());
  EXPECT_TRUE(z->GetReMengeZuwachs().IsEmpty());
}

TEST_F(QuantityTest, Growth) {
  ZRLVPosition* p = Tree().AddPosition(Root());
  p->SetReMengeNeu(N(10));
  p->SetReMengeAlt(N(10));
  EXPECT_TRUE(p->GetReMengeZuwachs().IsEmpty());
  p->SetReMengeNeu(N(12));
  EXPECT_EQ(p->GetReMengeZuwachs(), N(2));
  p->SetLeMengeAlt(N(3));
  p->SetLeMengeZuwachs(N(4));
  EXPECT_EQ(ZRNumber(p->GetLeMengeNeu()), N(7));
  EXPECT_EQ(p->GetLeMengeZuwachs(), N(4));
  p->SetReMengeZuwachs(kEmpty);  // an empty growth leaves the old quantity
  EXPECT_EQ(ZRNumber(p->GetReMengeNeu()), N(10));
  ZRLVGroup* g = Tree().AddGroup(Root());
  g->SetLeMengeNeu(N(5), 0, 0);
  EXPECT_TRUE(g->GetLeMengeZuwachs().IsEmpty());
}

TEST_F(QuantityTest, EvFlags) {
  ZRLVPosition* p = Tree().AddPosition(Root());
  EXPECT_TRUE(p->IsEVCalculated(1));
  p->SetEVCalculated(false, 1);
  EXPECT_FALSE(p->IsEVCalculated(1));
  // A type without an entry in a filled map counts as calculated (no raise).
  EXPECT_TRUE(p->IsEVCalculated(4));
  p->SetEVCalculated(true, 1);
  EXPECT_TRUE(p->IsEVCalculated(1));
}

TEST_F(QuantityTest, SettersMarkOnlyOnAChange) {
  ZRLVPosition* p = Tree().AddPosition(Root());
  p->SetLeMengeNeu(N(5), 1, 0);
  p->SetModified(0);
  p->SetLeMengeNeu(N(5), 1, 0);
  EXPECT_FALSE(p->IsModified());
  p->SetBezugsmenge(kEmpty);
  p->SetConfirmMengeNeu(kEmpty);
  EXPECT_FALSE(p->IsModified());
  p->SetConfirmMengeNeu(N(1));
  EXPECT_TRUE(p->IsModified());
  // A text position keeps no old quantities.
  ZRLVTextPosition* t = Tree().AddTextPosition(Root());
  t->SetReMengeAlt(N(3));
  EXPECT_TRUE(t->GetReMengeAlt().IsEmpty());
}

TEST_F(QuantityTest, MoreOrLessPositionAmongTheChildren) {
  ZRLVGroup* g = Tree().AddGroup(Root());
  EXPECT_FALSE(g->HasMehrMinderPosition());
  Tree().AddTextPosition(g);
  EXPECT_FALSE(g->HasMehrMinderPosition());
  Tree().AddPosition(g);
  EXPECT_TRUE(g->HasMehrMinderPosition());
}

TEST_F(QuantityTest, LockedItemKeepsItsQuantities) {
  struct Locked : QtyPosition {
    bool locked = false;
    bool IsModifyAllowedGroupOrPosition() override { return !locked; }
  };
  auto* p = Add<Locked>(Root());
  p->SetLeMengeNeu(N(1), 0, 0);
  p->locked = true;
  p->SetLeMengeNeu(N(2), 1, 0);
  p->SetReMengeNeu(N(3));
  p->SetReMengeAlt(N(4));
  p->SetMenge(3, N(5), 0);
  EXPECT_EQ(ZRNumber(p->GetLeMengeNeu()), N(1));
  EXPECT_TRUE(ZRNumber(p->GetReMengeNeu()).IsEmpty());
  EXPECT_TRUE(p->GetReMengeAlt().IsEmpty());
  EXPECT_TRUE(p->GetLeMengeAlt().IsEmpty());
}

// ---------------------------------------------------------------------------
// checks against the old quantities (option 7286)

TEST_F(QuantityTest, NewQuantitiesMayNotFallBelowOldOnes) {
  m_options.Set(7286, "1");
  ZRLVPosition* p = Tree().AddPosition(Root());
  struct Case {
    ZRNumber old, value;
    int expected;
  };
  const std::vector<Case> le = {
      {N(-10), N(-12), 1}, {N(-10), N(-8), 0}, {N(10), N(10 - 1e-8), 1}, {N(10), N(9), 0},
      {N(10), N(11), 1},   {kEmpty, N(-5), 1},  {N(10), kEmpty, 0},
  };
  for (std::size_t i = 0; i < le.size(); ++i) {
    SCOPED_TRACE(i);
    p->SetLeMengeAlt(le[i].old);
    EXPECT_EQ(p->IsValidLeKleinerAlteLeMenge(le[i].value), le[i].expected);
  }
  const std::vector<Case> re = {{N(10), N(9), 0}, {N(10), N(10), 1}, {N(10), kEmpty, 0}, {kEmpty, kEmpty, 1}};
  for (std::size_t i = 0; i < re.size(); ++i) {
    SCOPED_TRACE(i);
    p->SetReMengeAlt(re[i].old);
    EXPECT_EQ(p->IsValidReKleinerAlteReMenge(re[i].value), re[i].expected);
  }
  // The production quantity as the old one.
  p->SetLeMengeAlt(kEmpty);
  p->SetProdLeMengeAlt(N(5));
  EXPECT_EQ(p->IsValidLeKleinerAlteLeMenge(N(4), true), 0);
  EXPECT_EQ(p->IsValidLeKleinerAlteLeMenge(N(4), false), 1);
}

TEST_F(QuantityTest, WithoutOptionEveryOldQuantityCheckAccepts) {
  ZRLVPosition* p = Tree().AddPosition(Root());
  p->SetLeMengeAlt(N(10));
  p->SetReMengeAlt(N(10));
  EXPECT_EQ(p->IsValidLeKleinerAlteLeMenge(N(1)), 1);
  EXPECT_EQ(p->IsValidReKleinerAlteReMenge(N(1)), 1);
}

// ---------------------------------------------------------------------------
// checks against the VA quantity (options 7287, 7288)

TEST_F(QuantityTest, QuantitiesBoundedByTheVaQuantity) {
  m_options.Set(7287, "1");
  m_options.Set(7288, "10");
  auto* p = Add<QtyPosition>(Root());
  p->totalVA = N(-10);
  EXPECT_EQ(p->IsValidReGroesserVAMenge(N(-10)), 0);  // limit -11
  EXPECT_EQ(p->IsValidReGroesserVAMenge(N(-11)), 1);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(-10)), 1);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(-11.5)), 0);
  p->totalVA = N(100);
  EXPECT_EQ(p->IsValidReGroesserVAMenge(N(110)), 1);
  EXPECT_EQ(p->IsValidReGroesserVAMenge(N(110.5)), 0);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(110 + 1e-8)), 1);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(111)), 0);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(kEmpty), 1);
}

TEST_F(QuantityTest, EmptyVaQuantity) {
  m_options.Set(7287, "1");
  auto* p = Add<QtyPosition>(Root());
  for (double v : {-5.0, 0.0, 1e9}) EXPECT_EQ(p->IsValidReGroesserVAMenge(N(v)), 1);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(5)), 0);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(0)), 1);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(-3)), 1);
  // Groups and text positions are never bounded.
  auto* g = Add<QtyGroup>(Root());
  EXPECT_EQ(g->IsValidLeGroesserVAMenge(N(5)), 1);
}

// A limit that overflows cannot be decided: the check refuses.
TEST_F(QuantityTest, UndecidableCheckRefuses) {
  m_options.Set(7287, "1");
  m_options.Set(7288, "100");
  auto* p = Add<QtyPosition>(Root());
  p->totalVA = N(1.5e308);
  EXPECT_EQ(p->IsValidReGroesserVAMenge(N(1)), 0);
  EXPECT_EQ(p->IsValidLeGroesserVAMenge(N(1)), 0);
}

// ---------------------------------------------------------------------------
// the LE quantity and what follows it

TEST_F(QuantityTest, ReFollowsLeInTheOrderCycle) {
  m_options.Set(7289, "1");
  auto* p = Add<QtyPosition>(Root());
  p->reReportable = 1;
  p->SetLeMengeNeu(N(7), 1, 0);
  EXPECT_EQ(ZRNumber(p->GetReMengeNeu()), N(7));
  p->SetLeMengeNeu(N(8), 0, 0);  // not following
  EXPECT_EQ(ZRNumber(p->GetReMengeNeu()), N(7));
  p->reReportable = 0;
  p->SetLeMengeNeu(N(9), 1, 0);
  EXPECT_EQ(ZRNumber(p->GetReMengeNeu()), N(7));
}

TEST_F(QuantityTest, VaFollowsLeUnderAGroupAndAPosition) {
  m_options.Set(2869, "1");
  auto* g = Add<QtyGroup>(Root());
  auto* p = Add<QtyPosition>(g);
  p->va = N(5);
  p->SetLeMengeNeu(N(-6), 1, 0);  // larger in magnitude
  EXPECT_EQ(ZRNumber(p->va), N(-6));
  p->SetLeMengeNeu(N(2), 1, 0);
  EXPECT_EQ(ZRNumber(p->va), N(-6));

  auto* ip = Add<QtyIntern>(p);
  p->totalVA = N(4);
  ip->totalVA = N(8);
  ip->SetLeMengeNeu(N(12), 1, 0);  // exceeds: VA = 12 / 4
  EXPECT_EQ(ZRNumber(ip->va), N(3));
  p->totalVA = N(0);  // no divisor: the VA quantity stays
  ip->SetLeMengeNeu(N(20), 1, 0);
  EXPECT_EQ(ZRNumber(ip->va), N(3));
  EXPECT_EQ(ZRNumber(ip->GetLeMengeNeu()), N(20));
}

// An internal position with quantity reference ('G') under a parent without VA
// quantity: no division by zero, the LE quantity and the VA quantity agree
// with what could be computed.
TEST_F(QuantityTest, QuantityReferenceWithZeroParentVa) {
  m_options.Set(2869, "1");
  auto* p = Add<QtyPosition>(Root());
  auto* ip = Add<QtyIntern>(p);
  ASSERT_EQ(ip->SetFlag(28, 'G'), 1);
  ip->va = N(2);
  ip->totalVA = N(2);
  p->totalVA = N(6);
  p->va = N(3);
  ip->SetLeMengeNeu(N(10), 1, 0);  // ratio 6 / 3 = 2: VA 10 / 2
  EXPECT_EQ(ZRNumber(ip->va), N(5));
  ip->totalVA = N(5);
  p->va = N(0);
  EXPECT_NO_THROW(ip->SetLeMengeNeu(N(12), 1, 0));
  EXPECT_EQ(ZRNumber(ip->GetLeMengeNeu()), N(12));
  EXPECT_EQ(ZRNumber(ip->va), N(5));
  // A parent without total VA: a position's VA takes the value with its formula.
  p->totalVA = N(0);
  ZRFormulaNumber f(N(20));
  f.SetFormulaText("4*5");
  ip->SetLeMengeNeu(f, 1, 0);
  EXPECT_EQ(ZRNumber(ip->va), N(20));
  EXPECT_TRUE(ip->va.HasFormula());
}

TEST_F(QuantityTest, LeMengeNeuInChildrenScalesByTotal) {
  auto* p = Add<QtyPosition>(Root());
  auto* a = Add<QtyIntern>(p);
  auto* b = Add<QtyIntern>(p);
  p->total1 = N(4);
  a->total1 = N(2);
  b->total1 = N(6);
  p->SetLeMengeNeuInChildren(p, ZRFormulaNumber(N(2)), false, false, false);
  EXPECT_EQ(ZRNumber(a->GetLeMengeNeu()), N(1));
  EXPECT_EQ(ZRNumber(b->GetLeMengeNeu()), N(3));
  p->SetLeMengeNeuInChildren(p, ZRFormulaNumber(N(2)), true, false, false);
  EXPECT_EQ(ZRNumber(a->GetLeMengeNeu()), N(4));
}

// A zero cost sum is no divisor: the LE quantity is passed on by quantities.
TEST_F(QuantityTest, CheckAndSetWithZeroCostSum) {
  auto* g = Add<QtyGroup>(Root());
  auto* p = Add<QtyPosition>(g);
  auto* a = Add<QtyIntern>(p);
  p->leReportable = 1;
  p->leAsCosts = 1;
  p->total1 = N(10);
  a->total1 = N(5);
  p->SetLeMengeNeu(N(4), 0, 0);
  p->calc.SetEKTSum(1, 1, N(0));
  EXPECT_NO_THROW(g->CheckAndSetLeMengeNeu(g, false));
  EXPECT_EQ(ZRNumber(a->GetLeMengeNeu()), N(2));
  // With a cost sum the LE quantity is a share of the costs.
  p->calc.SetEKTSum(1, 1, N(8));
  g->CheckAndSetLeMengeNeu(g, false);
  EXPECT_EQ(ZRNumber(a->GetLeMengeNeu()), N(2.5));
  // A reporting item itself is not walked.
  a->SetLeMengeNeu(N(1), 0, 0);
  p->CheckAndSetLeMengeNeu(p, false);
  EXPECT_EQ(ZRNumber(a->GetLeMengeNeu()), N(1));
}

TEST_F(QuantityTest, ReduceLeOfAReportingPosition) {
  auto* g = Add<QtyGroup>(Root());
  auto* p = Add<QtyPosition>(g);
  p->leReportable = 1;
  g->SetLeMengeNeu(N(9), 0, 0);
  p->ReduceLEMenge(N(3));
  EXPECT_EQ(ZRNumber(p->GetLeMengeNeu()), N(3));
  // The group's LE quantity no longer holds.
  EXPECT_TRUE(ZRNumber(g->GetLeMengeNeu()).IsEmpty());
}

TEST_F(QuantityTest, ReduceLeBelowAGroupByReach) {
  auto* g = Add<QtyGroup>(Root());
  auto* other = Add<QtyPosition>(g);  // before any reporting item: out of reach
  auto* p = Add<QtyPosition>(g);
  auto* ip = Add<QtyIntern>(p);
  g->va = N(10);
  other->totalVA = N(1);
  other->SetLeMengeNeu(N(5), 0, 0);
  p->leReportable = 1;
  p->totalVA = N(8);
  p->SetLeMengeNeu(N(6), 0, 0);
  ip->totalVA = N(3);
  ip->SetLeMengeNeu(N(2), 0, 0);
  g->ReduceLEMenge(N(5));
  EXPECT_EQ(ZRNumber(other->GetLeMengeNeu()), N(5));
  EXPECT_EQ(ZRNumber(p->GetLeMengeNeu()), N(4));    // 8 / 10 * 5
  EXPECT_EQ(ZRNumber(ip->GetLeMengeNeu()), N(1.5)); // 3 / 10 * 5
  // Only reductions: a larger scaled value leaves the LE quantity.
  g->ReduceLEMenge(N(100));
  EXPECT_EQ(ZRNumber(p->GetLeMengeNeu()), N(4));
}

TEST_F(QuantityTest, ExpandLeOfDeepInternalPositions) {
  auto* p = Add<QtyPosition>(Root());
  auto* ip1 = Add<QtyIntern>(p);
  auto* ip2 = Add<QtyIntern>(ip1);
  auto* ip3 = Add<QtyIntern>(ip2);
  ip1->SetLeMengeNeu(N(5), 0, 0);
  ip2->va = N(4);
  ip2->SetLeMengeNeu(N(2), 0, 0);
  ip3->SetLeMengeNeu(N(8), 0, 0);
  ip1->ExpandLEMenge(N(6));  // one level below the reporting level: untouched
  EXPECT_EQ(ZRNumber(ip1->GetLeMengeNeu()), N(5));
  ip2->ExpandLEMenge(N(6));
  EXPECT_EQ(ZRNumber(ip2->GetLeMengeNeu()), N(3));   // 6 * 2 / 4
  EXPECT_EQ(ZRNumber(ip3->GetLeMengeNeu()), N(12));  // 6 * 8 / 4
  ip2->va = N(0);  // no VA quantity: the parent's LE scales
  ip2->ExpandLEMenge(N(2));
  EXPECT_EQ(ZRNumber(ip2->GetLeMengeNeu()), N(10));
  EXPECT_EQ(ZRNumber(ip3->GetLeMengeNeu()), N(10));
}

// ---------------------------------------------------------------------------
// a new VA quantity against reported LE quantities

class OrderQuantityTest : public ::testing::Test {
 protected:
  korvel::test::LvProject m_project;
  ZRLV* m_lv = m_project.AddSpyLV(LvKind::Auftrag);
  ItemTree m_tree{m_lv};
};

TEST_F(OrderQuantityTest, NewVaBelowReportedLe) {
  auto* p = m_tree.Add(m_tree.Root(), new QtyPosition);
  p->leReportable = 1;
  p->SetLeMengeNeu(N(5), 0, 0);
  ZRNumber le, total;
  ZRString oz;
  p->SetOrdnungsZahl("0010");
  EXPECT_EQ(p->IsValidNeueVAMengeKleinerLEMenge(N(4), le, total, oz), 1);
  EXPECT_EQ(le, N(5));
  EXPECT_EQ(total, N(4));
  EXPECT_EQ(oz, "0010");
  EXPECT_EQ(p->IsValidNeueVAMengeKleinerLEMenge(N(6), le, total, oz), 0);

  // An item without children scales its total VA by new / own VA.
  auto* leaf = m_tree.Add(m_tree.Root(), new QtyPosition);
  leaf->SetLeMengeNeu(N(3), 0, 0);
  leaf->totalVA = N(8);
  leaf->va = N(0);  // no scale without VA: compared unscaled
  EXPECT_EQ(leaf->IsValidNeueVAMengeKleinerLEMenge(N(1), le, total, oz), 0);
  leaf->va = N(4);
  // Not reporting itself and its total VA above its LE: scaled from the LE, 1 * 3 / 4.
  EXPECT_EQ(leaf->IsValidNeueVAMengeKleinerLEMenge(N(1), le, total, oz), 1);
  EXPECT_EQ(total, N(0.75));
  leaf->totalVA = N(2);  // 1 * 2 / 4 = 0.5
  EXPECT_EQ(leaf->IsValidNeueVAMengeKleinerLEMenge(N(1), le, total, oz), 1);
  EXPECT_EQ(total, N(0.5));
  EXPECT_EQ(leaf->IsValidNeueVAMengeKleinerLEMenge(N(8), le, total, oz), 0);
}

TEST_F(OrderQuantityTest, OutsideAnOrderLvNothingIsChecked) {
  ItemTree plain;
  auto* p = plain.Add(plain.Root(), new QtyPosition);
  p->leReportable = 1;
  p->SetLeMengeNeu(N(5), 0, 0);
  ZRNumber le, total;
  ZRString oz;
  EXPECT_EQ(p->IsValidNeueVAMengeKleinerLEMenge(N(1), le, total, oz), 0);
}

}  // namespace

}  // namespace items_itemquantities_test
