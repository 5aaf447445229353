// Internal positions: total quantities over the levels up to the position,
// setting a total, flags and the kind code, sums, proportional prices.

#include <gtest/gtest.h>

#include <vector>

#include "common/ItemFixture.h"

namespace positions_intern_position_test {

using namespace korvel::test;

namespace {

// An empty number is not 0: a level without a quantity and a level with quantity 0 lead to
// different totals below.
const ZRNumber kEmpty;
ZRNumber N(double v) { return ZRNumber(v); }

// Own LV and VA quantities, as the position item keeps them.
template <class Base>
class Q : public Base {
 public:
  // Public members let a test set the level's own quantity directly and read it back, apart from
  // the total over the levels.
  ZRFormulaNumber lv, va;
  ZRFormulaNumber GetLVMenge() override { return lv; }
  // The plain store has no rule that links the two quantities, so setting one never fills the
  // other.
  void SetLVMenge(const ZRFormulaNumber& v, int) override { lv = v; }
  ZRFormulaNumber GetVAMenge() override { return va; }
  void SetVAMenge(const ZRFormulaNumber& v, int) override { va = v; }
};

// A position that counts in every sum and answers the prices a test sets.
class QPos : public Q<ZRLVPosition> {
 public:
  // Tests change this member directly. The positions below are not told about it, which is how the
  // test of the kind code can see their cache.
  ZRString code = "NNR_NN_N_N";
  ZRNumber ekt, epInclAAF;
  ZRString GetPosArtsAsString() override { return code; }
  // The position answers 1 in these six tests whatever it is asked. A 0 from an internal position
  // below it can then only come from the levels in between.
  int IsPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return 1; }
  int IsPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return 1; }
  int IsPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return 1; }
  int HasPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return 1; }
  int HasPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return 1; }
  int HasPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return 1; }
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ekt; }
  // Any value other than 1 would do, since 1 is the answer without a position above.
  ZRNumber GetVergabeFaktorAngebot(ZRKostenart*) override { return ZRNumber(1.25); }
  ZRNumber GetEinheitsPreisInclAAF(int, MengenTyp) override { return epInclAAF; }
};
using QIPos = Q<ZRLVInternPosition>;

class InternPositionTest : public ItemFixture {
 protected:
  // Each position gets a group of its own, and only its LV quantity is set. The VA quantity stays
  // empty until a test fills it.
  QPos* Position(const ZRNumber& q) {
    auto* p = Tree().Add(Tree().AddGroup(Tree().Root()), new QPos);
    p->lv = ZRFormulaNumber(q);
    return p;
  }
  QIPos* Intern(ZRLVItem* parent, const ZRNumber& q, bool reference = false) {
    auto* i = Tree().Add(parent, new QIPos);
    i->lv = ZRFormulaNumber(q);
    if (reference) {
      // The gtest ASSERT macros work only in functions that return void, so this helper has to use
      // EXPECT.
      EXPECT_EQ(i->SetFlag(28, 'G'), 1);
    }
    return i;
  }
};

TEST_F(InternPositionTest, TotalQuantityOverTheLevels) {
  struct Case {
    ZRNumber own, position;
    bool reference;
    ZRNumber total;
  };
  // Normally the total is own times position: 2 x 10 = 20, and an empty quantity on either side
  // makes it empty. A reference takes only the sign of the position: 2 below 10 stays 2, below -10
  // it becomes -2, and below 0 or empty it becomes 0, not empty.
  const Case cases[] = {
      {N(2), N(10), false, N(20)}, {N(2), N(10), true, N(2)}, {N(2), N(-10), true, N(-2)},
      {N(2), N(0), true, N(0)},    {N(2), kEmpty, true, N(0)}, {kEmpty, N(10), false, kEmpty},
      {N(2), kEmpty, false, kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own.GetRawValue() << " below " << c.position.GetRawValue() << " ref "
                                    << c.reference);
    QIPos* i = Intern(Position(c.position), c.own, c.reference);
    EXPECT_EQ(i->GetGesamtLVMenge(), c.total);
  }
  // Two levels: 3 x 2 x 10, and a reference in the middle keeps only the sign below it.
  QPos* p = Position(N(10));
  QIPos* upper = Intern(p, N(2));
  EXPECT_EQ(Intern(upper, N(3))->GetGesamtLVMenge(), N(60));
  QIPos* refUpper = Intern(p, N(-2), true);
  // The middle level is a reference, so the 10 above gives only its sign and the level is worth
  // -2. The 3 below makes 3 x -2 = -6.
  EXPECT_EQ(Intern(refUpper, N(3))->GetGesamtLVMenge(), N(-6));
}

TEST_F(InternPositionTest, SettingATotalDividesByTheLevelsAbove) {
  struct Case {
    ZRNumber position;
    bool reference;
    ZRNumber total, own;
  };
  // This is the way back from total to own quantity: 20 / 10 = 2. A reference keeps the 20
  // undivided, and so does a position with 0 or no quantity, as there is nothing to divide by. A
  // total of 0 or empty empties the own quantity.
  const Case cases[] = {
      {N(10), false, N(20), N(2)}, {N(10), true, N(20), N(20)}, {N(0), false, N(20), N(20)},
      {kEmpty, false, N(20), N(20)}, {N(10), false, N(0), kEmpty}, {N(10), false, kEmpty, kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.GetRawValue() << " total " << c.total.GetRawValue());
    // The own quantity starts at 7, so that a case expecting empty shows it was really cleared.
    QIPos* i = Intern(Position(c.position), N(7), c.reference);
    EXPECT_NO_THROW(i->SetGesamtMenge(0, c.total));
    EXPECT_EQ(ZRNumber(i->lv), c.own);
  }
  // The LV form sets the LV quantity, the VA form the VA quantity.
  QPos* p = Position(N(4));
  p->va = ZRFormulaNumber(N(6));
  QIPos* i = Intern(p, N(1));
  i->SetGesamtLVMenge(N(8));
  // Each form divides by the matching quantity of the position: 8 / 4 = 2 for LV and 12 / 6 = 2
  // for VA. Both are checked after both calls, so the second must not disturb the first.
  i->SetGesamtVAMenge(N(12));
  EXPECT_EQ(ZRNumber(i->lv), N(2));
  EXPECT_EQ(ZRNumber(i->va), N(2));
  // A level of 0 between them: nothing is divided by it.
  QIPos* zero = Intern(Position(N(5)), N(0));
  QIPos* below = Intern(zero, N(1));
  EXPECT_NO_THROW(below->SetGesamtMenge(0, N(20)));
  // One level of 0 stops the whole division: the result is 20 and not 20 / 5 = 4.
  EXPECT_EQ(ZRNumber(below->lv), N(20));
}

TEST_F(InternPositionTest, FlagsOutsideTheKindAndTheKindCode) {
  QPos* p = Position(N(1));
  QIPos* upper = Intern(p, N(1));
  QIPos* i = Intern(upper, N(1));
  // Flag 5 is not one an internal position keeps. It reads as 0xFF, and setting it is refused
  // below with 0.
  EXPECT_EQ(i->GetFlag(5), 0xFF);
  EXPECT_EQ(i->GetPosArtsAsString(), "NNR_NN_N_N");
  p->code = "ANR_NN_N_N";
  EXPECT_EQ(i->GetPosArtsAsString(), "NNR_NN_N_N");  // cached
  EXPECT_EQ(i->SetFlag(5, 'X'), 0);                   // refused, but the cache is emptied
  EXPECT_EQ(i->GetPosArtsAsString(), "ANR_NN_N_N");
  EXPECT_EQ(upper->SetFlag(38, 'R'), 1);
  EXPECT_EQ(i->SetFlag(37, 1), 1);
  // The code was cached by the check before, so the new text also shows that setting these flags
  // makes it be built again.
  EXPECT_EQ(i->GetPosArtsAsString(), "ANR_NJ_N_N");  // omitted on the way up
  // The number is the depth below the position: i is on the second level, upper on the first.
  EXPECT_EQ(i->GetShortCutofItemType(), "I2");
  EXPECT_EQ(upper->GetShortCutofItemType(), "I1");
  EXPECT_EQ(i->GetPositionsArt1(), "");
  i->SetPositionsArt2("U");  // only directly below a position item: its parent is one
  EXPECT_EQ(i->GetPositionsArt2(), "U");
}

TEST_F(InternPositionTest, AnOmittedLevelKeepsTheOnesBelowOutOfEverySum) {
  QPos* p = Position(N(1));
  QIPos* upper = Intern(p, N(1));
  QIPos* lower = Intern(upper, N(1));
  using Test = int (ZRLVInternPosition::*)(ZRLVCalculations*, int, MengenTyp, int, int, int, int);
  // The member pointers let one loop run the six tests. The methods are virtual, so a call through
  // the pointer still reaches the override of the actual object.
  const Test tests[] = {&ZRLVInternPosition::IsPartOfGesamtsummeKosten, &ZRLVInternPosition::IsPartOfGesamtsummePreise,
                        &ZRLVInternPosition::IsPartOfGesamtsummeMengen,  &ZRLVInternPosition::HasPartOfGesamtsummeKosten,
                        &ZRLVInternPosition::HasPartOfGesamtsummePreise, &ZRLVInternPosition::HasPartOfGesamtsummeMengen};
  // All six give 1 before the flag is set. This is the baseline that makes the zeros after it
  // meaningful.
  for (Test t : tests) EXPECT_EQ((lower->*t)(nullptr, 0, 0, 1, 0, 0, 0), 1);
  ASSERT_EQ(upper->SetFlag(38, 'R'), 1);
  // The lower level itself is unchanged and the position still answers 1, so the zeros come from
  // the omitted level between them.
  for (Test t : tests) EXPECT_EQ((lower->*t)(nullptr, 0, 0, 1, 0, 0, 0), 0);
  // Without a position above: no costs, but prices and quantities.
  QIPos* loose = Intern(Tree().AddGroup(Tree().Root()), N(1));
  EXPECT_EQ(loose->IsPartOfGesamtsummeKosten(nullptr, 0, 0, 1, 0, 0, 0), 0);
  EXPECT_EQ(loose->IsPartOfGesamtsummePreise(nullptr, 0, 0, 1, 0, 0, 0), 1);
}

// The position's price is shared out by EKT sum: 30 x 5 / 10 = 15. A sum of 0 in the position
// would mean dividing by 0, so the price is empty; a sum of 0 in the internal position gives empty
// as well, not 0.
TEST_F(InternPositionTest, ProportionalUnitPriceNeedsAPositionEktSum) {
  QPos* p = Position(N(1));
  p->epInclAAF = N(30);
  class Priced : public QIPos {
   public:
    ZRNumber ekt;
    ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ekt; }
  };
  auto* i = Tree().Add(p, new Priced);
  i->ekt = N(5);
  p->ekt = N(0);
  EXPECT_TRUE(i->GetAnteiligenEinheitsPreisInclAAF(1, 0).IsEmpty());
  p->ekt = N(10);
  EXPECT_EQ(i->GetAnteiligenEinheitsPreisInclAAF(1, 0), N(15));
  i->ekt = N(0);
  EXPECT_TRUE(i->GetAnteiligenEinheitsPreisInclAAF(1, 0).IsEmpty());
}

TEST_F(InternPositionTest, AwardFactorIsThePositionsOrOne) {
  QPos* p = Position(N(1));
  QIPos* i = Intern(p, N(1));
  EXPECT_EQ(i->GetVergabeFaktorAngebot(nullptr), ZRNumber(1.25));
  // It hangs directly below the root, so there is no position to ask and the factor falls back to
  // 1.
  QIPos* alone = Tree().Add(Tree().Root(), new QIPos);
  EXPECT_EQ(alone->GetVergabeFaktorAngebot(nullptr), ZRNumber(1));
}

}  // namespace

}  // namespace positions_intern_position_test
