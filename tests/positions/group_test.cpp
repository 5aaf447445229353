// Groups, the LV root and the mega root: assignment numbers, quantities, sum
// membership and categories, derived totals, factors and the group's columns.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalculations.h"
#include "common/ItemFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVMegaRoot.h"

namespace positions_group_test {

using namespace korvel::test;

namespace {

// A default-constructed number is empty, and the tests below keep that apart from 0: where a case
// expects kEmpty there must be no value at all.
const ZRNumber kEmpty;
ZRNumber N(double v) { return ZRNumber(v); }

// Use this only on a group that hangs in the tree of an LV. GetCalculation(-1) of a free group is
// null, as GettersWithoutLvAnswerEmpty checks, and the callers dereference the result directly.
ZRLVCalcGroup* Calc(ZRLVGroup* g) { return dynamic_cast<ZRLVCalcGroup*>(g->GetCalculation(-1)); }

class GroupTest : public ItemFixture {};

// The number that is read back depends on the kind of the group. 'N' gives none although 3.0 was
// set, 'G' cuts 3.2 down to 3, and 'A' turns 3.0 into 3.1 but leaves 3.2 alone because it already
// has an index.
TEST_F(GroupTest, AssignmentNumberFollowsTheKind) {
  struct Case {
    char kind;
    double stored;
    ZRNumber expected;
  };
  const Case cases[] = {{'N', 3.0, kEmpty}, {'G', 3.2, N(3)}, {'A', 3.0, N(3.1)}, {'A', 3.2, N(3.2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ZRLVGroup* g = Tree().AddGroup(Tree().Root());
    // The number goes in before the kind, so the group already holds one when its kind changes.
    g->SetZuordnungsZahlWithIndex(N(c.stored));
    // The kind is the first character of the flag array; the rest of the string is the same in
    // each case, so only the kind can make the difference.
    ASSERT_TRUE(g->SetFlagArray(ZRString(1, c.kind) + "00 UU000"));
    // Values such as 3.1 start as doubles without an exact binary form, hence the tolerant
    // comparison. In the 'N' case both sides are empty, which has to count as equal too.
    EXPECT_TRUE(g->GetZuordnungsZahlWithIndex().IsNearlyEqual(c.expected, 0));
  }
  // Making a group alternative gives a number without index the index 1.
  ZRLVGroup* three = Tree().AddGroup(Tree().Root());
  three->SetZuordnungsZahlWithIndex(N(3));
  EXPECT_EQ(three->SetFlag(40, 'A'), 1);
  // Reading the stored number shows that SetFlag has changed the value the group keeps, and not
  // only what GetZuordnungsZahlWithIndex derives from it.
  EXPECT_TRUE(three->GetStoredZuordnungsZahl().IsNearlyEqual(N(3.1), 0));
  ZRLVGroup* indexed = Tree().AddGroup(Tree().Root());
  indexed->SetZuordnungsZahlWithIndex(N(3.2));
  EXPECT_EQ(indexed->SetFlag(40, 'A'), 1);
  EXPECT_TRUE(indexed->GetStoredZuordnungsZahl().IsNearlyEqual(N(3.2), 0));
  // A copy of a normal group has no number, of a base group the integer part.
  indexed->SetFlag(40, 'G');
  // The group was given 3.2 and is a base group by now. The stored number of the copy is already
  // 3, so the index is lost in the copying and not only when the number is read.
  ZRLVGroup copy(*indexed);
  EXPECT_TRUE(copy.GetStoredZuordnungsZahl().IsNearlyEqual(N(3), 0));
}

// Without a GLD item the quantities set first have no effect on what is read. The test sets them
// again once the item is there, so it does not depend on what became of the first values.
TEST_F(GroupTest, QuantitiesOnlyWhileAGldItemReferencesTheGroup) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  g->SetLVMenge(ZRFormulaNumber(N(7)), 0);
  g->SetVAMenge(ZRFormulaNumber(N(8)), 0);
  g->SetMenge(0, N(9));
  // A group without a GLD item counts once, so these types answer 1 and not empty, while the LV
  // and VA getters below do answer empty.
  for (unsigned char t : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(ZRNumber(g->GetMenge(t)), N(1)) << int(t);
  EXPECT_TRUE(g->GetLVMenge().IsEmpty());
  EXPECT_TRUE(g->GetVAMenge().IsEmpty());

  ZRGLDGroupItem gld;
  gld.SetActive(true);
  g->SetGLDItem(&gld);
  g->SetMenge(0, N(9));
  g->SetMenge(1, N(4));
  g->SetDEMenge(N(2), 0);
  EXPECT_EQ(ZRNumber(g->GetMenge(0)), N(9));
  EXPECT_EQ(ZRNumber(g->GetMenge(1)), N(4));
  // Quantity type 6 reads what SetDEMenge has set.
  EXPECT_EQ(ZRNumber(g->GetMenge(6)), N(2));
  // Type 5 was never set. With a GLD item it reads 0, so the fallback to 1 from the first half no
  // longer applies.
  EXPECT_EQ(ZRNumber(g->GetMenge(5)), N(0));
  // The item is a local of this test while the group lives on in the fixture's tree, so the group
  // has to let go of it before it is destroyed.
  g->SetGLDItem(nullptr);
}

// The sum membership of an alternative group by LV kind, option and category.
TEST(GroupSumTest, AlternativeGroupCountsByKindOptionAndCategory) {
  struct Case {
    LvKind kind;
    long option;  // KAS-NF option of an offer, AuLV option of an order LV
    int mask;
    // These are the expected answers of the three membership tests for the alternative group: 1 if
    // it counts, 0 if not.
    int costs, prices, quantities;
  };
  // In an offer, option 0 lets the group count under 0x80 in all three sums. Option 1 splits them:
  // costs and quantities count under 0x400, the prices under 0x80. In an order LV, option 2 gives
  // costs and quantities, option 1 the prices, and option 0 nothing under 0x80.
  const Case cases[] = {
      {LvKind::Angebot, 0, 0x80, 1, 1, 1},   {LvKind::Angebot, 0, 0x400, 0, 0, 0},
      {LvKind::Angebot, 0, 1, 0, 0, 0},      {LvKind::Angebot, 1, 0x400, 1, 0, 1},
      {LvKind::Angebot, 1, 0x80, 0, 1, 0},   {LvKind::Auftrag, 2, 1, 1, 0, 1},
      {LvKind::Auftrag, 2, 0x80, 1, 0, 1},   {LvKind::Auftrag, 1, 1, 0, 1, 0},
      {LvKind::Auftrag, 0, 0x80, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " option " << c.option << " mask " << c.mask);
    // Each case gets a project of its own, so no option or item is carried over from the case
    // before.
    LvProject project;
    ZRLV* lv = project.AddSpyLV(c.kind);
    // The option column feeds two different setters: which one is used depends on the LV kind of
    // the case.
    if (c.kind == LvKind::Angebot) lv->SetKASNFOption(c.option);
    else lv->SetAuLVOption(c.option);
    // The tree is declared after the project and is therefore destroyed first, while the project
    // still exists.
    ItemTree tree(lv);
    ZRLVGroup* outer = tree.AddGroup(tree.Root());
    ZRLVGroup* alt = tree.AddGroup(outer);
    ASSERT_EQ(alt->SetFlag(40, 'A'), 1);
    EXPECT_EQ(alt->IsPartOfGesamtsummeKosten(nullptr, 0, 1, c.mask, 0, 0, 0), c.costs);
    EXPECT_EQ(alt->IsPartOfGesamtsummePreise(nullptr, 0, 1, c.mask, 0, 0, 0), c.prices);
    EXPECT_EQ(alt->IsPartOfGesamtsummeMengen(nullptr, 0, 1, c.mask, 0, 0, 0), c.quantities);
    // A normal group counts everywhere.
    EXPECT_EQ(outer->IsPartOfGesamtsummeKosten(nullptr, 0, 1, c.mask, 0, 0, 0), 1);
  }
}

// Inner stays a normal group throughout. What takes it out of a sum here is either the alternative
// group above it or the filter state.
TEST_F(GroupTest, FilterAndLevelDecideForNormalGroups) {
  ZRLVGroup* outer = Tree().AddGroup(Tree().Root());
  ZRLVGroup* inner = Tree().AddGroup(outer);
  ASSERT_EQ(outer->SetFlag(40, 'A'), 1);
  // Inner counts in category 1 only as far as its own level goes.
  EXPECT_EQ(inner->IsPartOfGesamtsummeKosten(nullptr, 0, 0, 1, 1, 0, 0), 1);
  // Only the fifth argument differs from the check before. With 1 the alternative outer group does
  // not matter, with 0 it keeps inner out of category 1.
  EXPECT_EQ(inner->IsPartOfGesamtsummeKosten(nullptr, 0, 0, 1, 0, 0, 0), 0);
  // Outside the filter of a filtered LV with the respect-filter switch.
  Lv()->SetFilterState(1);
  inner->SetConditionFilterState(0);
  // The sixth argument is the respect-filter switch. The others are as in the first check, which
  // gave 1, so the 0 comes from the filter alone.
  EXPECT_EQ(inner->IsPartOfGesamtsummeKosten(nullptr, 0, 0, 1, 1, 1, 0), 0);
  EXPECT_EQ(inner->HasPartOfGesamtsummeMengen(nullptr, 0, 0, 1, 1, 1, 0), 0);
  Lv()->SetFilterState(0);
}

TEST_F(GroupTest, SummationCategoriesOfChildGroups) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  ZRLVGroup* withTables = Tree().AddGroup(g);
  ZRLVGroup* alt = Tree().AddGroup(g);
  ASSERT_EQ(alt->SetFlag(40, 'A'), 1);
  // Asking for a table is enough to give the child group that category; the returned tables are
  // not needed here.
  for (int category : {2, 8, 0x1000}) Calc(withTables)->Table(ZRLVCalcItem::KOSTEN, category, 0);
  long mask = 0;
  // The bits are collected in mask, which therefore starts at 0. From the first child come 2 and
  // 0x1000, and the alternative child adds 0x80 without having any table, which makes 0x1082.
  g->GetSummationCategories(Lv()->GetLVCalculations(), 0, mask, 2);
  EXPECT_EQ(mask, 2L | 0x1000L | 0x80L);  // never 8 through a group; 0x80 for the alternative
}

TEST_F(GroupTest, VariantDifferenceAndMoreLessAmount) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  struct Case {
    ZRNumber total, variant, expected;
  };
  // The difference is variant minus total: 5 - 3 = 2. An empty total counts as 0 and leaves the
  // whole 5. Equal amounts give empty and not 0, and without a variant there is no difference
  // either.
  const Case cases[] = {{kEmpty, N(5), N(5)}, {N(5), N(5), kEmpty}, {N(3), N(5), N(2)}, {N(3), kEmpty, kEmpty}};
  for (const Case& c : cases) {
    // Category 1 holds the total and 0x200 the variant. Both are set in each case, also to empty,
    // so nothing is left over from the case before.
    Calc(g)->SetGesamtPreis(1, 0, c.total);
    Calc(g)->SetGesamtPreis(0x200, 0, c.variant);
    const ZRExtendedNumber d = g->GetDiffGesamtPreisVariantPosLV();
    EXPECT_EQ(ZRNumber(d), c.expected);
    if (!d.IsEmpty()) {
      EXPECT_EQ(d.GetStatus(), 8);
    }
  }

  class Amount : public ZRLVGroup {
   public:
    ZRNumber amount;
    // The answer does not depend on the quantity type, so the sum in the parent shows only which
    // children were taken and when.
    ZRNumber GetMehrMinder(MengenTyp) override { return amount; }
  };
  auto* a = Tree().Add(g, new Amount);
  a->amount = N(4);
  auto* alt = Tree().Add(g, new Amount);
  alt->amount = N(100);
  ASSERT_EQ(alt->SetFlag(40, 'A'), 1);
  // The parent sums up its children and keeps the result for GetMehrMinder. The 4 of the normal
  // child counts, the 100 of the alternative one does not, so 4 is expected and not 104.
  g->CalcMehrMinder(nullptr, 0);
  EXPECT_EQ(g->GetMehrMinder(0), N(4));
  // With 9 in the child, a new sum for type 0 would show as 9. The 4 that is still read proves
  // that the call for type 1 left it alone.
  a->amount = N(9);
  g->CalcMehrMinder(nullptr, 1);  // other quantity types leave the amount
  EXPECT_EQ(g->GetMehrMinder(0), N(4));
}

// CalcFaktor multiplies the level factors from the group it is called on down to the item passed
// in, both ends included. Its second argument is the quantity type; the last one chooses the
// currency, 1 for KAW and 0 for the contract currency.
TEST_F(GroupTest, FactorMultipliesTheLevelFactorsBelowTheRoot) {
  ZRLVGroup* g1 = Tree().AddGroup(Tree().Root());
  ZRLVGroup* g2 = Tree().AddGroup(g1);
  ZRLVPosition* p = Tree().AddPosition(g2);
  EXPECT_EQ(g1->CalcFaktor(g2, 0, 1), N(1));  // no factor anywhere
  Tree().Root()->SetFaktor(N(7));  // the root is never asked
  g1->SetFaktor(N(2));
  // With the group itself as the lower end, just its own factor 2 is left.
  EXPECT_EQ(g1->CalcFaktor(g1, 0, 1), N(2));
  g2->SetFaktor(N(3));
  p->SetFaktor(N(5));  // a position's level adds none: its factor is in its price
  EXPECT_EQ(Calc(g2)->GetLevelFaktor(1, 0), N(3));
  EXPECT_EQ(p->GetCalculation(-1)->GetLevelFaktor(1, 0), N(1));
  EXPECT_EQ(g1->CalcFaktor(g2, 0, 1), N(6));
  // The position is the lower end, but its 5 stays out: 2 x 3 = 6 and not 30.
  EXPECT_EQ(g1->CalcFaktor(p, 0, 0), N(6));
  // A discount under flag 47 gives the level its factor from the price sums
  // of each currency: 1 - 100/1000 in KAW, 1 - 100/500 in contract currency.
  ASSERT_EQ(g2->SetFlag(47, '1'), 1);
  // The discount is entered as a negative amount. It replaces the factor 3 set on this level
  // before: the product below is 2 x 0.9 = 1.8, where the 3 would have made it 5.4.
  g2->SetDiscountAmt(ZRFormulaCurrencyNumber(N(-100), ""));
  Calc(g2)->SetEinheitsPreis(1, 0, ZRExtendedNumber(N(1000)));
  Calc(g2)->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(N(500), ""));
  EXPECT_TRUE(Calc(g2)->GetLevelFaktor(1, 0).IsNearlyEqual(N(0.9), 2));
  EXPECT_TRUE(Calc(g2)->GetLevelFaktorVTW(1, 0).IsNearlyEqual(N(0.8), 2));
  EXPECT_TRUE(g1->CalcFaktor(p, 0, 1).IsNearlyEqual(N(1.8), 2));
  // The same path in contract currency takes the other level factor: 2 x 0.8 = 1.6.
  EXPECT_TRUE(g1->CalcFaktor(p, 0, 0).IsNearlyEqual(N(1.6), 2));
  // Without a price sum the discount gives no factor: the level counts 1.
  EXPECT_TRUE(Calc(g2)->GetLevelFaktor(1, 1).IsEmpty());
  // The unit prices were set for quantity type 0 only. For type 1 the level of g2 adds nothing,
  // not even its old factor 3, so the 2 of g1 remains.
  EXPECT_EQ(g1->CalcFaktor(p, 1, 1), N(2));
}

// A group that is in no LV has no calculation object, so the getters must answer null or empty by
// themselves. Modifying is allowed in this state, and the kind starts as 'N'.
TEST_F(GroupTest, GettersWithoutLvAnswerEmpty) {
  ZRLVGroup g;
  EXPECT_EQ(g.GetCalculation(-1), nullptr);
  EXPECT_TRUE(g.GetGesamtPreis(1, 0).IsEmpty());
  EXPECT_EQ(g.GetKosten(1, 0), nullptr);
  EXPECT_EQ(g.GetKASStunden(1, 0), nullptr);
  EXPECT_TRUE(g.IsModifyAllowedGroupOrPosition());
  EXPECT_EQ(g.GetFlag(40), 'N');
}

// ---------------------------------------------------------------------------
// root and mega root

class CountingLv : public TestLvPlain {
 public:
  int cacheCalls = 0;
  // The call is counted and then passed on, so the LV still does its normal work.
  void SetLVCacheForLeistItems(ZRLV* lv) override {
    ++cacheCalls;
    ZRLV::SetLVCacheForLeistItems(lv);
  }
};

TEST_F(GroupTest, RootHasNoFactorAndItsShortTextIsTheLvName) {
  ZRLVRoot* root = Tree().Root();
  root->SetFaktor(N(5));
  EXPECT_EQ(ZRNumber(root->GetFaktor()), N(1));
  // The qualified call goes past the root's own GetFaktor and shows that the 5 was stored, though
  // the root answers 1.
  EXPECT_EQ(ZRNumber(root->ZRLVGroup::GetFaktor()), N(5));
  // Calculating the totals puts the stored factor itself back to 1, so the group's getter agrees
  // with the root's from here on.
  root->CalcGesamtPreise(nullptr, 0, nullptr);
  EXPECT_EQ(ZRNumber(root->ZRLVGroup::GetFaktor()), N(1));
  Lv()->SetName("Rohbau");
  EXPECT_EQ(root->GetKurzText(), "Rohbau");
  EXPECT_EQ(root->GetPositionsArt1(), "");
  EXPECT_FALSE(root->IsAlternativ());

  ZRLVGroup* first = Tree().AddGroup(root);
  auto* front = new ZRLVPosition;
  // The root has no siblings, so the new item becomes its first child and moves the existing group
  // from index 0 to 1.
  EXPECT_EQ(root->InsertSiblingAfter(front), 1);
  EXPECT_EQ(root->GetChildAt(0), front);
  EXPECT_EQ(root->GetChildAt(1), first);
}

// The counter must rise on the first SetLv only. Setting the same LV again or taking it away with
// null leaves it at 1.
TEST(RootTest, SetLvRefreshesTheItemCachesOnlyForANewLv) {
  CountingLv lv;
  ZRLVRoot root;
  root.SetLv(&lv);
  EXPECT_EQ(lv.cacheCalls, 1);
  root.SetLv(&lv);
  EXPECT_EQ(lv.cacheCalls, 1);
  root.SetLv(nullptr);
  EXPECT_EQ(lv.cacheCalls, 1);
  EXPECT_EQ(root.GetLv(), nullptr);
}

// The factor is total divided by EKT sum: 10 / 4 = 2.5. It stays empty when the EKT sum is 0 or
// the total is empty, for quantity type 5, and for cost type 3 in an order LV.
TEST(RootTest, CostPlusFactorOfTotalAndEktSum) {
  struct Case {
    LvKind kind;
    unsigned char costType;
    unsigned char qt;
    ZRNumber gp, ekt, expected;
  };
  const Case cases[] = {
      {LvKind::Plain, 0, 0, N(10), N(4), N(2.5)},  {LvKind::Plain, 0, 1, N(10), N(0), kEmpty},
      {LvKind::Plain, 0, 0, kEmpty, N(4), kEmpty}, {LvKind::Plain, 0, 5, N(10), N(4), kEmpty},
      {LvKind::Auftrag, 3, 0, N(10), N(4), kEmpty}, {LvKind::Auftrag, 0, 0, N(10), N(4), N(2.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.costType) << " qt " << int(c.qt));
    LvProject project;
    ZRLV* lv = project.AddSpyLV(c.kind);
    lv->SetKostenTyp(c.costType);
    ItemTree tree(lv);
    auto* calc = dynamic_cast<ZRLVCalcGroup*>(tree.Root()->GetCalculation(-1));
    calc->SetGesamtPreis(1, c.qt, c.gp);
    calc->SetEKTSum(1, c.qt, c.ekt);
    // The factor is calculated and kept per quantity type, so this has to run before
    // GetFaktorKostenPlusZ is asked for the same type.
    tree.Root()->CalcFaktorKostenPlusZ(c.qt);
    EXPECT_EQ(tree.Root()->GetFaktorKostenPlusZ(c.qt), c.expected);
  }
}

TEST(MegaRootTest, OnlyTheMegaRootSaysSoAndACopyStartsEmpty) {
  ZRLVMegaRoot mega;
  ZRLVRoot root;
  ZRLVGroup group;
  EXPECT_EQ(mega.IsLVItemMegaRoot(), 1);
  EXPECT_EQ(root.IsLVItemMegaRoot(), 0);
  EXPECT_EQ(group.IsLVItemMegaRoot(), 0);
  EXPECT_EQ(mega.AddMegaChildNode(&root), 1);
  mega.SetKurzText("Alle");
  mega.SetTotalSUM(ZRCurrencyNumber(N(5), "EUR"));
  // By now the source has a child, a short text and a total, so what is empty in the copy is empty
  // because copying leaves it out.
  ZRLVMegaRoot copy(mega);
  EXPECT_EQ(copy.GetNumChilds(), 0);
  EXPECT_EQ(copy.GetKurzText(), "");
  EXPECT_TRUE(copy.GetTotalSUM().IsEmpty());
  EXPECT_TRUE(copy.GetKostenPerCategory(1, 1, 0).IsEmpty());
  EXPECT_TRUE(mega.GetKostenPerCurrencyAndPerCategory("EUR", 1, 1, 0).IsEmpty());
  // Both are locals and root, declared later, is destroyed first. The mega root therefore has to
  // give up its child before the test ends.
  mega.RemoveAllChildren(0);  // the root belongs to its own tree
}

// ---------------------------------------------------------------------------
// the group's columns

TEST(GroupTableTest, TheFiveColumnsComeBackOverANewConnection) {
  OptionScope options;
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  Spy(lv)->realLoad = true;
  auto* root = new ZRLVRoot;
  // This test puts its items together by hand: the groups get their parent reference, and each
  // item goes into the aggregate of the LV. Save is then called for the LV alone and has to reach
  // the groups through it.
  lv->GetLeistItemAggr().Add(root);
  auto* g = new ZRLVGroup;
  g->SetParentRef(root);
  lv->GetLeistItemAggr().Add(g);
  g->SetZuordnungsZahlWithIndex(N(4.1));
  ZRFormulaNumber factor(N(1.5));
  // The text is set beside the value 1.5, so that the check after loading can tell a saved formula
  // from a saved number.
  factor.SetFormulaText("3/2");
  g->SetFaktor(factor);
  g->SetKeyVTW("CHF");
  g->SetDiscountAmt(ZRFormulaCurrencyNumber(N(12.5), "EUR"));
  g->SetTotalSUM(ZRFormulaCurrencyNumber(N(1000), "EUR"));
  // The second group has none of the columns set. It shows that missing values come back empty and
  // that the factor then reads as 1.
  auto* empty = new ZRLVGroup;
  empty->SetParentRef(root);
  lv->GetLeistItemAggr().Add(empty);
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);

  // A second connection to the same file has to build the objects from what was saved, and cannot
  // hand back the ones held in memory by the first.
  auto second = ZRDatabase::Open(ZRString(project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVGroup*>(second->LoadObject(g->GetObjId()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetStoredZuordnungsZahl(), N(4.1));
  EXPECT_EQ(back->GetFaktor(), factor);
  EXPECT_EQ(back->GetFaktor().GetFormulaText(), "3/2");
  EXPECT_EQ(back->GetKeyVTW(), "CHF");
  EXPECT_EQ(back->GetDiscountAmtFormula(), ZRFormulaCurrencyNumber(N(12.5), "EUR"));
  EXPECT_EQ(back->GetTotalSUMFormula(), ZRFormulaCurrencyNumber(N(1000), "EUR"));
  auto* backEmpty = dynamic_cast<ZRLVGroup*>(second->LoadObject(empty->GetObjId()));
  ASSERT_NE(backEmpty, nullptr);
  EXPECT_TRUE(backEmpty->GetStoredZuordnungsZahl().IsEmpty());
  EXPECT_EQ(ZRNumber(backEmpty->GetFaktor()), N(1));
  EXPECT_TRUE(backEmpty->GetTotalSUM().IsEmpty());
}

}  // namespace

}  // namespace positions_group_test
