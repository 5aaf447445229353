// The order-value evaluation: which items get rows and in which order, what
// each row answers for its item, and the rules of the whole-LV row (factor,
// other invoices of an order LV, minimum invoice value).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ItemFixture.h"
#include "evaluation/ZRLVExAuf.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace evaluation_order_value_test {

using namespace korvel::test;

namespace {

// A position whose totals and factor the test sets (quantity type 4 has its own).
class PricedPos : public ZRLVPosition {
 public:
  // Numbers a test leaves unset stay empty, so a test that sets gpRE alone has no plain total.
  // Quantity type 4 reads the members ending in RE; every other type shares the plain ones.
  ZRNumber gp, gpRE, factor;
  ZRCurrencyNumber vtw, vtwRE;
  bool hide = false, hideRE = false, nu = false;
  // Lets a test make an item that is internal by its level type although its class is an ordinary
  // position.
  int levelType = LEVTYPE_POSITION;
  ZRExtendedNumber GetGesamtPreis(int, MengenTyp qt) override { return qt == 4 ? gpRE : gp; }
  ZRCurrencyNumber GetGesamtPreisVTW(int, MengenTyp qt) override { return qt == 4 ? vtwRE : vtw; }
  bool MustHideGP(MengenTyp qt) override { return qt == 4 ? hideRE : hide; }
  ZRFormulaNumber GetFaktor() const override { return ZRFormulaNumber(factor); }
  int IsNU() override { return nu ? 1 : 0; }
  int GetLevelType() const override { return levelType; }
};

// The answer counts only while the LV's filter is switched on. With the filter off such an item
// gets a row like the others.
class OutOfFilter : public ZRLVPosition {
 public:
  int IsInFilter() const override { return 0; }
};

// A root whose totals the test sets.
class PricedRoot : public ZRLVRoot {
 public:
  ZRNumber gp;
  ZRCurrencyNumber vtw;
  // The quantity type makes no difference here, so whichever type a row asks for, it gets the same
  // total.
  ZRExtendedNumber GetGesamtPreis(int, MengenTyp) override { return gp; }
  ZRCurrencyNumber GetGesamtPreisVTW(int, MengenTyp) override { return vtw; }
};

// An order LV whose other invoices the test sets.
class OtherInvoicesLv : public ZRLV {
 public:
  bool order = true;
  ZRNumber other;
  int IsAuftragsLV() override { return order ? 1 : 0; }
  // Category 256 alone has an amount. A row that asked for another category would get an empty
  // number, and the expected 600 of the factor test would not come out.
  ZRNumber GetGesamtpreisSonstigeRechnungen(int category, unsigned char) override {
    return category == 256 ? other : ZRNumber();
  }
};

// Prints six decimals, so 1e-7 and 0 both read "0.000000". Around the threshold the comparison
// therefore tells shown from empty, not one tiny amount from another.
std::string Text(const ZRNumber& n) { return n.IsEmpty() ? "<empty>" : std::to_string(n.ToDouble()); }

class OrderValueTest : public ItemFixture {};

}  // namespace

// Three items must be missing from the rows for different reasons: the internal position below p
// by its class, nu because it is subcontracted, and internalLevel by its level type. What remains
// is g, g2, p, t and, without a filter, the item outside it.
TEST_F(OrderValueTest, RowsListGroupsPositionsAndTextsButNoInternalSubcontractedOrFilteredItems) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g, "01.01");
  ZRLVPosition* p = Tree().AddPosition(g2, "01.01.10");
  Tree().AddInternPosition(p, "01.01.10.1");
  auto* nu = Tree().Add(g2, new PricedPos);
  nu->nu = true;
  auto* internalLevel = Tree().Add(g2, new PricedPos);
  internalLevel->levelType = LEVTYPE_INTERN;
  ZRLVTextPosition* t = Tree().AddTextPosition(g);
  Tree().Add(g, new OutOfFilter);

  ZRLVExAuf ex(Tree().Root());
  ex.CreateAuswertungsItemArray();
  // The unfiltered LV lists the item outside the filter too.
  EXPECT_EQ(ex.GetAuswertungsItemArray()->GetSize(), 5);
  // The filter matters during the build, so it can be switched off again before the rows are read.
  // If the second build did not clear the array, it would hold 5 + 4 = 9 rows instead of 4.
  Lv()->SetFilterState(1);
  ex.CreateAuswertungsItemArray();  // a second build starts over
  Lv()->SetFilterState(0);
  std::vector<ZRLVLeistungsItem*> items;
  std::vector<std::string> marks;
  for (ZRModelObject* o : *ex.GetAuswertungsItemArray()) {
    auto* row = static_cast<ZRAufWertAuswItem*>(o);
    items.push_back(row->GetItem());
    marks.push_back(row->GetKennz());
  }
  // Pre-order: t comes last because it is a child of g added after g2, so the whole subtree of g2
  // precedes it.
  EXPECT_EQ(items, (std::vector<ZRLVLeistungsItem*>{g, g2, p, t}));
  EXPECT_EQ(marks, (std::vector<std::string>{"G" + std::to_string(g->GetLevel()),
                                             "G" + std::to_string(g2->GetLevel()), "P", "T"}));
  // The expected marks are built from GetLevel, so this separate check makes sure that a nested
  // group really gets a different mark from its parent.
  EXPECT_NE(marks[0], marks[1]);
  EXPECT_TRUE(static_cast<ZRAufWertAuswItem*>(ex.GetAuswertungsItemArray()->GetAt(0))->IsGroup());

  // A start item without children gives no rows; the LV row comes on request.
  ZRLVExAuf leaf(t);
  leaf.CreateAuswertungsItemArray();
  EXPECT_EQ(leaf.GetAuswertungsItemArray()->GetSize(), 0);
  // The caller owns this row, which is not part of the array. Its item is the root, recognisable
  // by having no parent, and the root counts neither as a group nor as any marked kind.
  std::unique_ptr<ZRAufWertAuswItem> lvRow(ex.GetLVSumItem());
  ASSERT_NE(lvRow->GetItem(), nullptr);
  EXPECT_FALSE(lvRow->GetItem()->HasParent());
  EXPECT_EQ(lvRow->GetKennz(), "");
  EXPECT_FALSE(lvRow->IsGroup());
}

TEST_F(OrderValueTest, TotalsAreDividedByTheRowsFactorAndEmptyBelowTheThreshold) {
  struct Case {
    const char* name;
    ZRNumber gp, factor;
    bool hide;
    ZRNumber expected;
  };
  // The plain rule is 110 / 1.1 = 100. A factor of 0 or an empty one cannot divide, so the total
  // stays 50. The threshold applies to the absolute value, which is why -0.5e-7 turns empty as
  // well.
  const Case cases[] = {
      {"divided by the factor", ZRNumber(110), ZRNumber(1.1), false, ZRNumber(100)},
      {"factor 0 leaves the total", ZRNumber(50), ZRNumber(0), false, ZRNumber(50)},
      {"empty factor leaves the total", ZRNumber(50), ZRNumber(), false, ZRNumber(50)},
      {"hidden total", ZRNumber(50), ZRNumber(1), true, ZRNumber()},
      {"below 1e-7 is empty", ZRNumber(0.99e-7), ZRNumber(1), false, ZRNumber()},
      {"1e-7 is shown", ZRNumber(1e-7), ZRNumber(1), false, ZRNumber(1e-7)},
      {"negative below 1e-7 is empty", ZRNumber(-0.5e-7), ZRNumber(1), false, ZRNumber()},
      {"empty total", ZRNumber(), ZRNumber(2), false, ZRNumber()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case adds another position to the same root. The row is made for its position
    // directly, so those of earlier cases do not affect it.
    auto* p = Tree().Add(Tree().Root(), new PricedPos);
    p->gp = c.gp;
    p->factor = c.factor;
    p->hide = c.hide;
    // The same amount as the plain total, so one expected value serves both getters.
    p->vtw = ZRCurrencyNumber(c.gp, "EUR");
    ZRAufWertAuswItem row(p);
    EXPECT_EQ(Text(row.GetGesamtPreis()), Text(c.expected));
    // The VTW total follows the same rule but knows no hiding.
    if (!c.hide) {
      // The hidden case is left out because the VTW total would still show its 50 there.
      EXPECT_EQ(Text(row.GetGesamtPreisinVTW().GetValue()), Text(c.expected));
    }
    // The amount of an item is its total unchanged.
    EXPECT_EQ(Text(row.GetBetrag()), Text(c.hide ? ZRNumber() : c.gp));
  }
}

TEST_F(OrderValueTest, RowGettersOfPositionsAndTheRoot) {
  korvel::host::SetResourceString(4921, "Gesamt\tLV-Summe");
  auto* p = Tree().Add(Tree().Root(), new PricedPos);
  p->SetOrdnungsZahl("01.10");
  // Only the totals of quantity type 4 are set. With the factor 2 the getters that divide must
  // give 30 / 2 = 15.
  p->gpRE = ZRNumber(30);
  p->vtwRE = ZRCurrencyNumber(ZRNumber(30), "EUR");
  p->factor = ZRNumber(2);
  p->hideRE = false;
  ZRAufWertAuswItem row(p);
  ZRAufWertAuswItem root(Tree().Root());
  // Set after both rows exist, so the root's row has to read the LV's factor when asked. The
  // position's row keeps to the factor of its own item.
  Lv()->GetLVGrunddaten()->SetFaktor(ZRNumber(1.5));

  EXPECT_EQ(row.GetOrdnungszahl(), "01.10");
  EXPECT_EQ(root.GetOrdnungszahl(), "Gesamt");
  EXPECT_EQ(Text(row.GetFaktor()), Text(ZRNumber(2)));
  EXPECT_EQ(Text(root.GetFaktor()), Text(ZRNumber(1.5)));
  EXPECT_EQ(Text(row.GetGesamtPreisRE()), Text(ZRNumber(15)));
  EXPECT_EQ(Text(row.GetGesamtPreisREinVTW().GetValue()), Text(ZRNumber(15)));
  EXPECT_EQ(Text(row.GetGesamtPreisAAF()), Text(ZRNumber(30)));  // not divided
  // Hiding is also asked for on each call, so the existing row changes its answers. Unlike the
  // plain VTW total, the RE total in VTW does respect it.
  p->hideRE = true;
  EXPECT_TRUE(row.GetGesamtPreisAAF().IsEmpty());
  EXPECT_TRUE(row.GetGesamtPreisREinVTW().GetValue().IsEmpty());
  // The root has no quantity, unit, texts or position kinds.
  EXPECT_TRUE(root.GetMenge().IsEmpty());
  EXPECT_TRUE(root.GetReMenge().IsEmpty());
  EXPECT_EQ(root.GetEinheit(), "");
  EXPECT_EQ(root.GetKurzText(), "");
  EXPECT_EQ(root.GetPositionArt1(), "");
  // No item contributes: the minimum invoice value is empty; other rows have none.
  EXPECT_TRUE(root.GetMindestrechnungswert().IsEmpty());
  EXPECT_TRUE(row.GetMindestrechnungswert().IsEmpty());
  // Only positions have a VA/LV ratio of quantities; none without quantities.
  EXPECT_TRUE(row.GetVerhVALV().IsEmpty());
}

// A position whose prices and quantities the test sets.
class QuotedPos : public ZRLVPosition {
 public:
  ZRNumber lv, va, le, eplnclAAF, mehrMinder;
  ZRCurrencyNumber fixed, fixedRE, epVTW, epAAFVTW;
  bool surcharge = false;
  // Type 1 gives the VA quantity and any other type the LV quantity; the ratio of the two is what
  // GetVerhVALV is checked for.
  ZRFormulaNumber GetMenge(unsigned char type) override { return ZRFormulaNumber(type == 1 ? va : lv); }
  ZRFormulaNumber GetLeMengeNeu() override { return ZRFormulaNumber(le); }
  ZRNumber GetEinheitsPreisInclAAF(int, MengenTyp) override { return eplnclAAF; }
  ZRCurrencyNumber GetEinheitsPreisFixed() override { return fixed; }
  // This overload with an argument returns a different price from the one without. The surcharge
  // basis is expected from here, the unit price from the other.
  ZRFormulaCurrencyNumber GetEinheitsPreisFixed(unsigned char) override { return ZRFormulaCurrencyNumber(fixedRE); }
  ZRCurrencyNumber GetEinheitsPreisVTW(int, MengenTyp) override { return epVTW; }
  ZRCurrencyNumber GetEinheitsPreisInclAAFVTW(int, MengenTyp) override { return epAAFVTW; }
  ZRNumber GetMehrMinder(MengenTyp) override { return mehrMinder; }
  int IsZuschlag() override { return surcharge ? 1 : 0; }
};

TEST_F(OrderValueTest, PositionGettersAndTheMinimumInvoiceValue) {
  auto* p = Tree().Add(Tree().Root(), new QuotedPos);
  p->lv = ZRNumber(8);
  p->va = ZRNumber(10);
  p->le = ZRNumber(4);
  p->eplnclAAF = ZRNumber(2.5);
  // All the prices differ, 11 to 14 and 2.5, so a getter that reads the wrong one fails. The
  // currencies differ too: EUR for the fixed prices, CHF for those in VTW.
  p->fixed = ZRCurrencyNumber(ZRNumber(12), "EUR");
  p->fixedRE = ZRCurrencyNumber(ZRNumber(11), "EUR");
  p->epVTW = ZRCurrencyNumber(ZRNumber(13), "CHF");
  p->epAAFVTW = ZRCurrencyNumber(ZRNumber(14), "CHF");
  p->mehrMinder = ZRNumber(-3);
  p->SetConfirmMengeNeu(ZRNumber(5));
  // Its price of 100 would dominate the minimum invoice value if a missing quantity were taken as
  // anything but nothing.
  auto* q = Tree().Add(Tree().Root(), new QuotedPos);  // no LE quantity: adds nothing
  q->eplnclAAF = ZRNumber(100);
  auto* r = Tree().Add(Tree().Root(), new QuotedPos);
  r->le = ZRNumber(2);
  r->eplnclAAF = ZRNumber(1.5);
  r->surcharge = true;
  // Same price as in p, so the surcharge flag alone decides that r has a basis of 11 and p none.
  r->fixedRE = ZRCurrencyNumber(ZRNumber(11), "EUR");
  ZRAufWertAuswItem row(p), surcharge(r), root(Tree().Root());
  ZRLVGroup* g = Tree().AddGroup(Tree().Root(), "02");
  ZRAufWertAuswItem group(g);

  struct Case {
    const char* name;
    ZRNumber value, expected;
  };
  // The confirmed quantity 5 is multiplied by the VTW price including AAF, 5 x 14 = 70, and not by
  // the fixed unit price. The quantity ratio is 10 / 8 = 1.25.
  const Case cases[] = {
      {"unit price: the fixed unit price", row.GetEinheitsPreis().GetValue(), ZRNumber(12)},
      {"unit price of a group: none", group.GetEinheitsPreis().GetValue(), ZRNumber()},
      {"unit price in VTW", row.GetEinheitsPreisinVTW().GetValue(), ZRNumber(13)},
      {"unit price incl. AAF in VTW", row.GetEinheitsPreisInclAAFinVTW().GetValue(), ZRNumber(14)},
      {"confirmed quantity times that price", row.GetGPConfirmMenge().GetValue(), ZRNumber(70)},
      {"VA / LV quantity", row.GetVerhVALV(), ZRNumber(1.25)},
      {"over and under quantity", row.GetMehrMinder(), ZRNumber(-3)},
      {"surcharge basis of a surcharge position", surcharge.GetZuschlagsBasisRE().GetValue(), ZRNumber(11)},
      {"no surcharge basis otherwise", row.GetZuschlagsBasisRE().GetValue(), ZRNumber()},
      {"minimum invoice value: 4 x 2.5 + 2 x 1.5", root.GetMindestrechnungswert(), ZRNumber(13)},
      {"no VA/LV ratio for a group", group.GetVerhVALV(), ZRNumber()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(c.value), Text(c.expected));
  }
  // The product takes over the currency of the VTW price.
  EXPECT_EQ(row.GetGPConfirmMenge().GetCurrency(), "CHF");
  // A VA quantity of 0 gives no ratio.
  p->va = ZRNumber(0);
  // Empty is expected here, not a ratio of 0.
  EXPECT_TRUE(row.GetVerhVALV().IsEmpty());
}

TEST_F(OrderValueTest, TheWholeLvRowAppliesTheFactorButNeverToOtherInvoices) {
  struct Case {
    const char* name;
    bool order;
    double factor, total, other;
    ZRNumber amountVTW, amount, total2;
  };
  // For an order LV the amount in VTW leaves the other invoices out of the factor: (550 - 50) x
  // 1.1 + 50 = 600. GetBetrag multiplies the whole total, 550 x 1.1 = 605, and a plain LV does so
  // in VTW as well. With factor 1 all three agree.
  const Case cases[] = {
      {"order LV, factor 1.1", true, 1.1, 550, 50, ZRNumber(600), ZRNumber(605), ZRNumber(550)},
      {"order LV, factor 1", true, 1, 550, 50, ZRNumber(550), ZRNumber(550), ZRNumber(550)},
      {"plain LV, factor 1.1", false, 1.1, 550, 50, ZRNumber(605), ZRNumber(605), ZRNumber(550)},
      {"total 0 is empty", true, 1.1, 0, 50, ZRNumber(), ZRNumber(), ZRNumber()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherInvoicesLv lv;
    lv.order = c.order;
    lv.other = ZRNumber(c.other);
    lv.GetLVGrunddaten()->SetFaktor(ZRNumber(c.factor));
    // Declared after the LV it points to, so it is destroyed before it.
    PricedRoot root;
    root.SetLv(&lv);
    root.gp = ZRNumber(c.total);
    root.vtw = ZRCurrencyNumber(ZRNumber(c.total), theCurrencyConversionManager.GetBOKeyKAW());
    ZRAufWertAuswItem row(&root);
    // The products with 1.1 are not exact in floating point, hence the tolerance. It compares
    // values only, so emptiness gets a check of its own.
    EXPECT_NEAR(row.GetBetraginVTW().GetValue().ToDouble(), c.amountVTW.ToDouble(), 1e-9);
    EXPECT_EQ(row.GetBetraginVTW().GetValue().IsEmpty(), c.amountVTW.IsEmpty());
    EXPECT_NEAR(row.GetBetrag().ToDouble(), c.amount.ToDouble(), 1e-9);
    // The root's total is never divided by the factor.
    EXPECT_EQ(Text(row.GetGesamtPreis()), Text(c.total2));
  }
}

TEST_F(OrderValueTest, GroupsBracketByTheirFlags) {
  struct Case {
    char flag48, flag47;
    bool aaf, discount;
  };
  // AAF is bracketed as soon as one of the two flags is '1'. The discount amount is bracketed
  // unless flag 48 is '0' and flag 47 is '1'.
  const Case cases[] = {{'1', '0', true, true}, {'1', '1', true, true}, {'0', '1', true, false},
                        {'0', '0', false, true}};
  ZRLVGroup* g = Tree().AddGroup(Tree().Root(), "01");
  ZRLVPosition* p = Tree().AddPosition(g, "01.10");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.flag48) + c.flag47);
    // Asserted, because the group is shared by all cases and a flag that was not accepted would
    // leave the value of the previous case in place.
    ASSERT_TRUE(g->SetFlag(48, c.flag48));
    ASSERT_TRUE(g->SetFlag(47, c.flag47));
    ZRAufWertAuswItem row(g);
    EXPECT_EQ(row.MustBracketAAF(), c.aaf);
    EXPECT_EQ(row.MustBracketDiscountAmt(), c.discount);
  }
  // The parent group still has both flags at '0' from the last case and would bracket the discount
  // amount. The position must not take that over.
  ZRAufWertAuswItem pos(p);
  EXPECT_FALSE(pos.MustBracketAAF());
  EXPECT_FALSE(pos.MustBracketDiscountAmt());
}

TEST(ResourceTabField, KeepsOneFieldOfTheText) {
  struct Case {
    const char* text;
    unsigned id;
    int field;
    const char* expected;
  };
  korvel::host::SetResourceString(64001, "Summe\tStunden\tTotal");
  korvel::host::SetResourceString(64002, "Summe");
  korvel::host::SetResourceString(64003, "Summe\t");
  // Fields count from 0. A text without a tab has nothing to split and comes back whole even for
  // field 1, whereas "Summe" with a trailing tab does have a field 1, which is empty and must not
  // fall back to the default. The default is for an id without a text and for id 0.
  const Case cases[] = {
      {"first field", 64001, 0, "Summe"},  {"middle field", 64001, 1, "Stunden"},
      {"last field", 64001, 2, "Total"},   {"fewer fields keep the text whole", 64002, 1, "Summe"},
      {"trailing tab, empty last", 64003, 1, ""}, {"missing text, default", 64999, 0, "dflt"},
      {"id 0, default", 0, 0, "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new string for each case, so no result can be left over from the one before.
    ZRString s;
    s.LoadTabField(c.id, "dflt", c.field);
    EXPECT_EQ(s, c.expected);
  }
}

}  // namespace evaluation_order_value_test
