// Position prices and rules: the fixed unit price and its deviation, the
// assignment number with index, variant quantities, reporting duties, the
// STLB text, and the rescaling of cost lines to a fixed unit price.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "calc/ZRLVCalcItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "common/ItemFixture.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace positions_position_prices_test {

using namespace korvel::test;

namespace {

// Adds two shorthands to the item fixture: positions directly below the root, and amounts in the
// calculation currency, whose key is asked from the conversion manager on each call instead of
// being written into the tests.
class PositionPrices : public ItemFixture {
 protected:
  ZRLVPosition* Pos(const char* oz) { return Tree().AddPosition(Tree().Root(), oz); }
  static ZRCurrencyNumber Kaw(double v) {
    return ZRCurrencyNumber(ZRNumber(v), theCurrencyConversionManager.GetBOKeyKAW());
  }
};

// The kind goes into flag 0 before the number is set. As a negative expectation stands for empty,
// a row cannot expect a negative number.
struct AssignmentCase {
  const char* name;
  char kind;
  double number;
  double expected;  // -1: empty
};
void PrintTo(const AssignmentCase& c, std::ostream* os) { *os << c.name; }

class AssignmentNumber : public PositionPrices, public ::testing::WithParamInterface<AssignmentCase> {};

TEST_P(AssignmentNumber, ReportsByKind) {
  ZRLVPosition* p = Pos("01");
  ASSERT_EQ(p->SetFlag(0, GetParam().kind), 1);
  p->SetZuordnungsZahlWithIndex(ZRNumber(GetParam().number));
  const ZRNumber n = p->GetZuordnungsZahlWithIndex();
  if (GetParam().expected < 0) {
    EXPECT_TRUE(n.IsEmpty());
  } else {
    // Compared with a tolerance because tenths such as 12.1 have no exact binary form.
    EXPECT_NEAR(n.GetRawValue(), GetParam().expected, 1e-9);
  }
}

// 12 carries no index, so an alternative reports it as 12.1, while 12.3 already has index 3 and
// stays. A basic position drops the index and gives 12; a normal one reports nothing, whatever was
// set.
INSTANTIATE_TEST_SUITE_P(Kinds, AssignmentNumber,
                         ::testing::Values(AssignmentCase{"alternative_index_0", 'A', 12, 12.1},
                                           AssignmentCase{"alternative_index_3", 'A', 12.3, 12.3},
                                           AssignmentCase{"basic", 'G', 12.3, 12},
                                           AssignmentCase{"normal", 'N', 12.3, -1}),
                         [](const ::testing::TestParamInfo<AssignmentCase>& info) {
                           // GoogleTest builds the test name from this, so the row names must be
                           // unique and consist of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_F(PositionPrices, AssignmentNumberAndIndexSplit) {
  ZRLVPosition* p = Pos("01");
  // The first decimal is the index: 12.7 splits into number 12 and index 7.
  p->SetZuordnungsZahlWithIndex(ZRNumber(12.7));
  EXPECT_EQ(p->GetZuordnungsZahl(), 12);
  EXPECT_EQ(p->GetZuordnungsIndex(), 7);
  // An alternative with an index reports the number as it stands.
  ASSERT_EQ(p->SetFlag(0, 'A'), 1);
  EXPECT_EQ(p->GetZuordnungsIndex(), 7);
  p->SetZuordnungsZahlIndex(3);
  // The qualified call picks the overload of ZRLVPosition itself, without virtual dispatch.
  // Replacing index 7 by 3 leaves the number part alone: 12 + 3/10 = 12.3.
  EXPECT_NEAR(p->ZRLVPosition::GetZuordnungsZahlWithIndex(0).GetRawValue(), 12.3, 1e-9);
  p->SetModified(0);
  // Setting the index it already has must not mark the position as changed.
  p->SetZuordnungsZahlIndex(3);
  EXPECT_FALSE(p->IsModified());
}

TEST_F(PositionPrices, AVariantShowsItsBaseQuantitiesAndTakesNone) {
  ZRLVPosition* base = Pos("01");
  ZRLVPosition* variant = Pos("02");
  base->SetLVMenge(ZRNumber(10), 0);
  base->SetVAMenge(ZRNumber(8), 0);
  base->SetDEMenge(ZRNumber(6), 0);
  // The link is made from both ends, and the two setters put the marks into flag 22; the test sets
  // no flag itself.
  base->SetVariantpos(variant, 0);
  variant->SetBasispos(base, 0);
  EXPECT_EQ(base->GetFlag(22), 'B');
  EXPECT_EQ(variant->GetFlag(22), 'V');
  EXPECT_TRUE(variant->IsVariantpos());
  variant->SetLVMenge(ZRNumber(3), 0);
  variant->SetDEMenge(ZRNumber(3), 0);
  // The variant answers 10, 8 and 6 from its base; the 3 written to it just before must not
  // appear.
  EXPECT_DOUBLE_EQ(ZRNumber(variant->GetLVMenge()).GetRawValue(), 10);
  EXPECT_DOUBLE_EQ(ZRNumber(variant->GetVAMenge()).GetRawValue(), 8);
  EXPECT_DOUBLE_EQ(variant->GetDEMenge().GetRawValue(), 6);
  // Reads the variant's own stored quantity past the redirection to the base. Empty proves that
  // the 3 was refused and not merely hidden.
  EXPECT_TRUE(ZRNumber(variant->ZRLVPosItem::GetLVMenge()).IsEmpty());
  // Unlinking the base's variant clears its mark.
  base->SetVariantpos(nullptr, 0);
  EXPECT_EQ(base->GetFlag(22), ' ');
}

TEST_F(PositionPrices, FixedUnitPriceSettersFollowTheirKindRules) {
  ZRLVPosition* p = Pos("01");
  // Clears the mark left by building the position, so that IsModified below speaks for the price
  // setter alone.
  p->SetModified(0);
  // A computed value (a text) is stored without marking the position.
  p->SetEinheitsPreisFixed(Kaw(5), ZRString(" "));
  EXPECT_DOUBLE_EQ(p->GetEinheitsPreisFixed().GetValue().GetRawValue(), 5);
  EXPECT_FALSE(p->IsModified());
  p->SetEinheitsPreisFixed(Kaw(6), ZRString());
  EXPECT_TRUE(p->IsModified());
  // A surcharge position refuses the two-argument setters.
  ZRLVPosition* z = Pos("02");
  ASSERT_EQ(z->SetFlag(6, 'Z'), 1);
  // The 9 is refused here but accepted by the three-argument setter two lines on, so the refusal
  // depends on the overload, not on the amount or the position.
  z->SetEinheitsPreisFixed(Kaw(9), ZRString());
  EXPECT_TRUE(z->GetEinheitsPreisFixed().IsEmpty());
  z->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(Kaw(9)), 0, ZRString(" "));
  EXPECT_DOUBLE_EQ(z->GetEinheitsPreisFixed().GetValue().GetRawValue(), 9);
}

TEST_F(PositionPrices, AnOverheadPositionOfAnOrderLvTakesOnlyTheThreeArgumentSetter) {
  ZRLV* order = m_project.AddSpyLV(LvKind::Auftrag);
  // The fixture's own tree belongs to another LV; the rule tested depends on the LV being an
  // order, so this one gets its own tree.
  ItemTree tree(order);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  ASSERT_EQ(p->SetFlag(2, 'G'), 1);
  p->SetEinheitsPreisFixed(Kaw(5), ZRString());
  EXPECT_TRUE(p->GetEinheitsPreisFixed().IsEmpty());
  p->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(Kaw(5)), 0, ZRString());
  EXPECT_DOUBLE_EQ(p->GetEinheitsPreisFixed().GetValue().GetRawValue(), 5);
  // A surcharge position of an order LV keeps its base amount as its calc item's unit price.
  ZRLVPosition* z = tree.AddPosition(tree.Root(), "02");
  ASSERT_EQ(z->SetFlag(6, 'Z'), 1);
  // The amount is stored under index 4. It can be read back as the calc item's unit price and as
  // the fixed price of index 4, while the fixed price without an index stays empty.
  z->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(Kaw(12)), 4, ZRString(" "));
  EXPECT_DOUBLE_EQ(ZRNumber(z->GetEinheitsPreis(1, 4)).GetRawValue(), 12);
  EXPECT_DOUBLE_EQ(z->GetEinheitsPreisFixed(4).GetValue().GetRawValue(), 12);
  EXPECT_TRUE(z->GetEinheitsPreisFixed().IsEmpty());
}

TEST_F(PositionPrices, DeviationOfTheFixedPriceAndClaims) {
  ZRLVPosition* p = Pos("01");
  p->SetLVMenge(ZRNumber(3), 0);
  p->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(100)));
  // The calc item has a unit price of 100, but without a fixed price there is nothing to deviate
  // from, so the answer is empty and not -300.
  EXPECT_TRUE(p->GetAbweichungEPFest(1, 0).IsEmpty());
  p->SetEinheitsPreisFixed(Kaw(110), ZRString());
  // (110 - 100) x 3 = 30: the difference per unit times the LV quantity.
  EXPECT_DOUBLE_EQ(p->GetAbweichungEPFest(1, 0).GetRawValue(), 30);

  p->SetDiffLVMengeREMenge(ZRNumber(2));
  p->SetDiffEPEKT(ZRNumber(-1));
  EXPECT_TRUE(p->GetMehrMinder(0).IsEmpty());
  // 2 x -1 = -2: a negative result is reported as a claim, and GetMehrMinder stays empty for it.
  EXPECT_DOUBLE_EQ(p->GetForderung(0).GetRawValue(), -2);
  p->SetDiffEPEKT(ZRNumber(1.256));
  // The price difference is rounded before it is multiplied: 1.256 becomes 1.26, and 2 x 1.26 =
  // 2.52. Rounding the product 2.512 instead would give 2.51.
  EXPECT_DOUBLE_EQ(p->GetMehrMinder(0).GetRawValue(), 2.52);
}

// A kind that answers only through the general paths: a plain position reads
// some flags, quantities and prices in place, and must answer as it does.
class GeneralPosition : public ZRLVPosition {};

// One row feeds both parameterized tests below. The total uses -1 for "none" because a total of 0
// is a case of its own.
struct ReadCase {
  const char* name;
  LvKind lv;
  char surchargeKind;  // flag 6; 0 leaves it as made
  bool variant;        // a variant of a base that is a surcharge position
  double factor;       // 0: none
  double total;        // total price of quantity type 0; -1: none
  double fixed;        // fixed unit price; 0: none
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Comparing bit patterns is stricter than comparing doubles: 0 and -0 differ here, and empty,
// which has a pattern of its own in kEmptyBits, matches only itself.
std::uint64_t Bits(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }

class PlainReads : public PositionPrices, public ::testing::WithParamInterface<ReadCase> {
 protected:
  // Applies the row in a fixed order: kind and variant link come first, because the later setters
  // obey them. For a variant the quantity 3 set afterwards is refused, and the base's 10 shows. A
  // failed ASSERT leaves this helper, not the calling test.
  void SetUpPosition(ItemTree& tree, ZRLVPosition* p) {
    const ReadCase& c = GetParam();
    if (c.surchargeKind) {
      ASSERT_EQ(p->SetFlag(6, c.surchargeKind), 1);
    }
    if (c.variant) {
      // Each call makes a base of its own, so the plain and the general position never share one.
      ZRLVPosition* base = tree.AddPosition(tree.Root(), "09");
      ASSERT_EQ(base->SetFlag(6, 'Z'), 1);
      base->SetLVMenge(ZRNumber(10), 0);
      base->SetVariantpos(p, 0);
      p->SetBasispos(base, 0);
    }
    p->SetLVMenge(ZRNumber(3), 0);
    if (p->IsZuschlag()) p->SetZuschlagsProzentsatz(ZRNumber(8));
    p->SetVAMenge(ZRNumber(4), 0);
    p->SetDEMenge(ZRNumber(5), 0);
    if (c.factor != 0) p->SetFaktor(ZRNumber(c.factor));
    if (c.total >= 0) p->GetCalculation(-1)->SetGesamtPreis(1, 0, ZRExtendedNumber(ZRNumber(c.total)));
    p->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(20)));
    // Uses the three-argument setter because surcharge positions refuse the two-argument one, and
    // some rows give them a fixed price.
    if (c.fixed != 0) p->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(Kaw(c.fixed)), 0, ZRString(" "));
  }
};

TEST_P(PlainReads, AnswerAsTheGeneralPaths) {
  ItemTree tree(m_project.AddSpyLV(GetParam().lv));
  ZRLVPosition* plain = tree.AddPosition(tree.Root(), "01");
  // Same setup, but a different dynamic type, which is what keeps the shortcuts of a plain
  // position from applying.
  ZRLVPosition* general = tree.Add(tree.Root(), new GeneralPosition());
  SetUpPosition(tree, plain);
  SetUpPosition(tree, general);
  for (int id = 0; id <= 26; ++id) {
    EXPECT_EQ(plain->FlagChar(id), general->FlagChar(id)) << "flag " << id;
  }
  for (unsigned char qt : {0, 1, 6}) {
    EXPECT_EQ(Bits(plain->GetMengeCalculation(qt)), Bits(general->GetMengeCalculation(qt))) << int(qt);
  }
  const ZRCurrencyNumber fixed = plain->GetEinheitsPreisFixed();
  EXPECT_EQ(Bits(fixed.GetValue()), Bits(general->GetEinheitsPreisFixed().GetValue()));
  // The bit comparison covers the amount only, so the currency needs its own check.
  EXPECT_EQ(fixed.GetCurrency(), general->GetEinheitsPreisFixed().GetCurrency());
  EXPECT_EQ(Bits(plain->GetAbweichungEPFest(1, 0)), Bits(general->GetAbweichungEPFest(1, 0)));
  EXPECT_EQ(Bits(plain->GetAbweichungAAF(1, 0)), Bits(general->GetAbweichungAAF(1, 0)));
}

// The award-factor deviation: the total less the total without the factor.
TEST_P(PlainReads, AwardFactorDeviation) {
  const ReadCase& c = GetParam();
  ItemTree tree(m_project.AddSpyLV(c.lv));
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  SetUpPosition(tree, p);
  const ZRNumber d = p->GetAbweichungAAF(1, 0);
  const double f = c.factor == 0 ? 1 : c.factor;
  // No total, a total of 0 or a factor of 1 leaves no deviation, and the answer must then be the
  // empty pattern exactly, not a 0.
  if (c.total <= 0 || f == 1) {
    EXPECT_EQ(Bits(d), ZRNumber::kEmptyBits);
  } else {
    // With total 100 and factor 2 this is 100 - 50 = 50; with factor 3 it is 100 - 33.33, about
    // 66.67.
    EXPECT_DOUBLE_EQ(d.GetRawValue(), c.total - c.total / f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainReads,
    ::testing::Values(ReadCase{"offer_plain", LvKind::Angebot, 0, false, 0, 100, 0},
                      ReadCase{"offer_factor_one", LvKind::Angebot, 0, false, 1, 100, 0},
                      ReadCase{"offer_factor_two", LvKind::Angebot, 0, false, 2, 100, 12},
                      ReadCase{"offer_zero_total", LvKind::Angebot, 0, false, 1, 0, 0},
                      ReadCase{"offer_no_total", LvKind::Angebot, 0, false, 0, -1, 0},
                      ReadCase{"offer_surcharge_z", LvKind::Angebot, 'Z', false, 0, 100, 7},
                      ReadCase{"offer_surcharge_a", LvKind::Angebot, 'A', false, 0, 100, 0},
                      ReadCase{"offer_marked_e", LvKind::Angebot, 'E', false, 0, 100, 7},
                      ReadCase{"offer_variant", LvKind::Angebot, 0, true, 0, 100, 0},
                      ReadCase{"order_surcharge_fixed", LvKind::Auftrag, 'Z', false, 0, 100, 7},
                      ReadCase{"order_fixed", LvKind::Auftrag, 0, false, 3, 100, 7},
                      ReadCase{"vorwert_plain", LvKind::Vorwert, 0, false, 0, 100, 0}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(PositionPrices, StlbTextKeepsDigitsByKind) {
  ZRLVPosition* p = Pos("01");
  p->SetSTLBText("12-34/5");
  // The slash leads to kind 1, where only the digits remain. With a dot instead, the next text
  // gets kind 2 and keeps its hyphen: "12-345". Kind and text are separated by a tab.
  EXPECT_EQ(p->GetTextForStLB(), "1\t12345");
  p->SetSTLBText("12-34.5");
  EXPECT_EQ(p->GetTextForStLB(), "2\t12-345");
  p->SetSTLBText("");
  EXPECT_EQ(p->GetTextForStLB(), "");
  p->SetSTLBTextMF("1234567890123456789/");
  // Nineteen digits go in and sixteen come out; the rest is cut off.
  EXPECT_EQ(p->GetTextForStLB(), "1\t1234567890123456");
}

TEST_F(PositionPrices, ReportingDuties) {
  ZRLVPosition* p = Pos("01");
  Tree().AddInternPosition(p, "01.1");
  ASSERT_EQ(p->SetFlag(17, '1'), 1);
  // Starts as true so that the first call has to write false into it; the second call then has to
  // turn it back to true.
  bool childrenNotifiable = true;
  EXPECT_TRUE(p->IsNotifiableForLE(childrenNotifiable));
  EXPECT_FALSE(childrenNotifiable);
  // With '0' in flag 17 the duty moves from the position to its children, so both answers swap.
  ASSERT_EQ(p->SetFlag(17, '0'), 1);
  EXPECT_FALSE(p->IsNotifiableForLE(childrenNotifiable));
  EXPECT_TRUE(childrenNotifiable);
  ZRLVPosition* z = Pos("02");
  ASSERT_EQ(z->SetFlag(6, 'A'), 1);
  // A surcharge position of kind 'A' has no duty of its own in any of the three queries, with flag
  // 17 left as created.
  EXPECT_FALSE(z->IsNotifiableForLE(childrenNotifiable));
  EXPECT_FALSE(z->IsLEmeldepflichtig(0, 0));
  EXPECT_FALSE(z->IsREmeldepflichtig(0, 0));
}

// An LV whose recalculation prices a position item from its leaf lines
// (quantity times rate in the calculation currency), standing in for the
// price calculation.
class PricingLv : public TestLvPlain {
 public:
  using ZRLV::ActualizeKostenAndMengen;
  // Counts the call before looking at the item, so recalculations includes calls that price
  // nothing. Items that are no position item or have no cost lines keep their unit price.
  void ActualizeKostenAndMengen(ZRLVItem* item, unsigned char) override {
    ++recalculations;
    auto* p = dynamic_cast<ZRLVPosItem*>(item);
    if (!p || !p->GetRealKostenAnsatzTree()) return;
    // Starting at 0 means that a tree without usable lines is priced 0, not empty.
    ZRNumber sum(0);
    ZRLVKostenAnsatzItem* root = p->GetRealKostenAnsatzTree();
    for (int i = 0; i < root->GetNumChilds(); ++i) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildItemAt(i));
      const ZRNumber q = line->GetMenge(), r = line->GetAnsatzKAW().GetValue();
      // A line with an empty quantity or rate is passed over, so it cannot spoil the sum.
      if (!q.IsEmpty() && !r.IsEmpty()) sum = sum + q * r;
    }
    p->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(sum));
  }
  int recalculations = 0;
};

// Builds a position in an LV that reprices from its cost lines, plus three cost types: hours,
// money, and money with the fixed value 3. Tests add lines, read the price through Ep(), set a
// fixed price and let ModifyKostenundMengen() adjust the lines towards it.
class UnitPriceFixing : public ItemFixture {
 protected:
  UnitPriceFixing() {
    m_pricing = m_project.Adopt(new PricingLv);
    m_pricingTree = std::make_unique<ItemTree>(m_pricing);
    m_hour = Held(new ZRKostenart);
    m_money = Held(new ZRKostenart);
    m_fixed = Held(new ZRKostenart);
    m_hour->SetArt(ZRKostenart::KIND_STUNDEN);
    m_money->SetArt(ZRKostenart::KIND_GELD);
    m_fixed->SetArt(ZRKostenart::KIND_GELD);
    m_fixed->SetWertFix(Kaw(3));
    m_pos = m_pricingTree->AddPosition(m_pricingTree->Root(), "01");
  }
  ~UnitPriceFixing() override {
    // The tree goes first, since its lines still refer to the cost types deleted next.
    m_pricingTree.reset();
    for (ZRKostenart* k : {m_hour, m_money, m_fixed}) k->Delete();
  }
  static ZRCurrencyNumber Kaw(double v) {
    return ZRCurrencyNumber(ZRNumber(v), theCurrencyConversionManager.GetBOKeyKAW());
  }
  static ZRKostenart* Held(ZRKostenart* k) {
    k->IncrRefCounter();
    return k;
  }
  // The first call creates the root of the cost lines and hands it to the position; later calls
  // add to the same root.
  ZRLVKostenAnsatzItem* Line(ZRKostenart* k, double quantity, double rate) {
    ZRLVKostenAnsatzItem* root = m_pos->GetRealKostenAnsatzTree();
    if (!root) {
      root = new ZRLVKostenAnsatzRoot;
      m_pos->SetKostenAnsatzTree(root);
    }
    auto* line = new ZRLVKostenAnsatzItem;
    root->AddChild(line);
    line->SetKostenArt(k, 1);
    line->SetMenge(ZRNumber(quantity), 1);
    line->SetAnsatz(Kaw(rate), 0);
    return line;
  }
  // Reprices before reading, so the answer fits the lines as they are now. This raises the
  // recalculation counter too, which is why tests that check it reset it after calling Ep(). -1
  // stands for an empty price.
  double Ep() {
    m_pricing->ActualizeKostenAndMengen(m_pos, 0);
    const ZRNumber ep = m_pos->GetEinheitsPreis(1, 0);
    return ep.IsEmpty() ? -1 : ep.GetRawValue();
  }
  // Held by the fixture, let go after the tree.
  ZRKostenart* m_hour = nullptr;
  ZRKostenart* m_money = nullptr;
  ZRKostenart* m_fixed = nullptr;
  PricingLv* m_pricing = nullptr;
  std::unique_ptr<ItemTree> m_pricingTree;
  ZRLVPosition* m_pos = nullptr;
};

TEST_F(UnitPriceFixing, AnHourLineIsScaledToTheFixedPriceInOnePass) {
  ZRLVKostenAnsatzItem* hours = Line(m_hour, 2, 50);
  ASSERT_DOUBLE_EQ(Ep(), 100);
  m_pos->SetEinheitsPreisFixed(Kaw(110), ZRString());
  m_pricing->recalculations = 0;
  EXPECT_TRUE(m_pos->ModifyKostenundMengen());
  // The factor is 110 / 100 = 1.1. An hour line takes it in its quantity, 2 x 1.1 = 2.2, and keeps
  // its rate of 50.
  EXPECT_NEAR(ZRNumber(hours->GetMenge()).GetRawValue(), 2.2, 1e-9);
  // One pass: the item, then the position.
  EXPECT_EQ(m_pricing->recalculations, 2);
  EXPECT_NEAR(Ep(), 110, 1e-9);
}

TEST_F(UnitPriceFixing, FixedValueLinesStayWhileThePassesConverge) {
  ZRLVKostenAnsatzItem* hours = Line(m_hour, 2, 50);
  ZRLVKostenAnsatzItem* money = Line(m_money, 1, 10);
  ZRLVKostenAnsatzItem* fixed = Line(m_fixed, 1, 3);
  // 2 x 50 + 1 x 10 + 1 x 3 = 113, of which the last 3 cannot be scaled.
  ASSERT_DOUBLE_EQ(Ep(), 113);
  m_pos->SetEinheitsPreisFixed(Kaw(124), ZRString());
  EXPECT_TRUE(m_pos->ModifyKostenundMengen());
  // Scaling once by 124 / 113 would bring the 110 to about 120.71 and the total to 123.71, since
  // the 3 does not grow; further passes have to close the gap.
  EXPECT_NEAR(Ep(), 124, 1e-6);
  // The scaled lines carry the whole difference: 121 instead of 110.
  EXPECT_NEAR(ZRNumber(hours->GetMenge()).GetRawValue(), 2.2, 1e-6);
  // A money line takes the factor in its rate, 10 x 1.1 = 11, unlike the hour line with its
  // quantity.
  EXPECT_NEAR(money->GetAnsatzKAW().GetValue().GetRawValue(), 11, 1e-6);
  EXPECT_DOUBLE_EQ(fixed->GetAnsatzKAW().GetValue().GetRawValue(), 3);
}

TEST_F(UnitPriceFixing, MetAlreadyTouchesNothing) {
  ZRLVKostenAnsatzItem* hours = Line(m_hour, 2, 50);
  ASSERT_DOUBLE_EQ(Ep(), 100);
  // 5e-7 away from the current price counts as met: the answer is true, but no line is written and
  // nothing is repriced.
  m_pos->SetEinheitsPreisFixed(Kaw(100.0000005), ZRString());
  hours->SetModified(0);
  m_pricing->recalculations = 0;
  EXPECT_TRUE(m_pos->ModifyKostenundMengen());
  EXPECT_FALSE(hours->IsModified());
  EXPECT_EQ(m_pricing->recalculations, 0);
  // Without fixed price there is nothing to meet.
  m_pos->SetEinheitsPreisFixed(ZRCurrencyNumber(), ZRString());
  EXPECT_FALSE(m_pos->ModifyKostenundMengen());
}

TEST_F(UnitPriceFixing, LinesBelowTheTolerancesStayAndTheAnswerIsFalse) {
  ZRLVKostenAnsatzItem* hours = Line(m_hour, 0.0005, 100);
  ZRLVKostenAnsatzItem* money = Line(m_money, 1, 0.005);
  // 0.0005 x 100 + 1 x 0.005 = 0.055. The target 0.0825 asks for a factor of 1.5, yet changes of
  // 0.00025 in the quantity and 0.0025 in the rate are too small to be made.
  ASSERT_NEAR(Ep(), 0.055, 1e-12);
  m_pos->SetEinheitsPreisFixed(Kaw(0.0825), ZRString());
  EXPECT_FALSE(m_pos->ModifyKostenundMengen());
  EXPECT_NEAR(ZRNumber(hours->GetMenge()).GetRawValue(), 0.0005, 1e-12);
  EXPECT_NEAR(money->GetAnsatzKAW().GetValue().GetRawValue(), 0.005, 1e-12);
}

TEST_F(UnitPriceFixing, TheFirstPassUndoesTheCurrentSurcharge) {
  // Current surcharge 25 %, org surcharge 0: the quantity goes back by 1/1.25 and then scales.
  m_hour->SetZuschlag(ZRFormulaNumber(ZRNumber(25)));
  ZRLVKostenAnsatzItem* hours = Line(m_hour, 2, 50);
  ASSERT_DOUBLE_EQ(Ep(), 100);
  m_pos->SetEinheitsPreisFixed(Kaw(80), ZRString());
  // 2 x (1 / 1.25) x 0.8 = 1.28 gives 64; the later passes only scale.
  m_pos->ModifyKostenundMengen();
  // The first pass ends at quantity 1.28 and price 64. The next factor is 80 / 64 = 1.25, and 1.28
  // x 1.25 = 1.6 gives 1.6 x 50 = 80.
  EXPECT_NEAR(ZRNumber(hours->GetMenge()).GetRawValue(), 1.6, 1e-9);
  EXPECT_NEAR(Ep(), 80, 1e-6);
}

TEST_F(UnitPriceFixing, AZeroUnitPriceCannotBeScaled) {
  Line(m_hour, 0, 50);
  ASSERT_DOUBLE_EQ(Ep(), 0);
  m_pos->SetEinheitsPreisFixed(Kaw(10), ZRString());
  // No factor turns 0 into 10, and 10 / 0 is no usable factor, so the answer is false.
  EXPECT_FALSE(m_pos->ModifyKostenundMengen());
}

}  // namespace

}  // namespace positions_position_prices_test
