// Position prices and rules: the fixed unit price and its deviation, the
// assignment number with index, variant quantities, reporting duties, the
// STLB text, and the rescaling of cost lines to a fixed unit price.

#include <gtest/gtest.h>

#include <string>

#include "calc/ZRLVCalcItem.h"
#include "common/CostFixture.h"
#include "common/ItemFixture.h"
#include "platform/ZRCurrencyConversionManager.h"

using namespace korvel::test;

namespace {

class PositionPrices : public ItemFixture {
 protected:
  ZRLVPosition* Pos(const char* oz) { return Tree().AddPosition(Tree().Root(), oz); }
  static ZRCurrencyNumber Kaw(double v) {
    return ZRCurrencyNumber(ZRNumber(v), theCurrencyConversionManager.GetBOKeyKAW());
  }
};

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
    EXPECT_NEAR(n.GetRawValue(), GetParam().expected, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AssignmentNumber,
                         ::testing::Values(AssignmentCase{"alternative_index_0", 'A', 12, 12.1},
                                           AssignmentCase{"alternative_index_3", 'A', 12.3, 12.3},
                                           AssignmentCase{"basic", 'G', 12.3, 12},
                                           AssignmentCase{"normal", 'N', 12.3, -1}),
                         [](const ::testing::TestParamInfo<AssignmentCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PositionPrices, AssignmentNumberAndIndexSplit) {
  ZRLVPosition* p = Pos("01");
  p->SetZuordnungsZahlWithIndex(ZRNumber(12.7));
  EXPECT_EQ(p->GetZuordnungsZahl(), 12);
  EXPECT_EQ(p->GetZuordnungsIndex(), 7);
  p->SetZuordnungsZahlIndex(3);
  EXPECT_NEAR(p->ZRLVPosition::GetZuordnungsZahlWithIndex(0).GetRawValue(), 12.3, 1e-9);
  p->SetModified(0);
  p->SetZuordnungsZahlIndex(3);
  EXPECT_FALSE(p->IsModified());
}

TEST_F(PositionPrices, AVariantShowsItsBaseQuantitiesAndTakesNone) {
  ZRLVPosition* base = Pos("01");
  ZRLVPosition* variant = Pos("02");
  base->SetLVMenge(ZRNumber(10), 0);
  base->SetVAMenge(ZRNumber(8), 0);
  base->SetDEMenge(ZRNumber(6), 0);
  base->SetVariantpos(variant, 0);
  variant->SetBasispos(base, 0);
  EXPECT_EQ(base->GetFlag(22), 'B');
  EXPECT_EQ(variant->GetFlag(22), 'V');
  EXPECT_TRUE(variant->IsVariantpos());
  variant->SetLVMenge(ZRNumber(3), 0);
  variant->SetDEMenge(ZRNumber(3), 0);
  EXPECT_DOUBLE_EQ(ZRNumber(variant->GetLVMenge()).GetRawValue(), 10);
  EXPECT_DOUBLE_EQ(ZRNumber(variant->GetVAMenge()).GetRawValue(), 8);
  EXPECT_DOUBLE_EQ(variant->GetDEMenge().GetRawValue(), 6);
  EXPECT_TRUE(ZRNumber(variant->ZRLVPosItem::GetLVMenge()).IsEmpty());
  // Unlinking the base's variant clears its mark.
  base->SetVariantpos(nullptr, 0);
  EXPECT_EQ(base->GetFlag(22), ' ');
}

TEST_F(PositionPrices, FixedUnitPriceSettersFollowTheirKindRules) {
  ZRLVPosition* p = Pos("01");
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
  z->SetEinheitsPreisFixed(Kaw(9), ZRString());
  EXPECT_TRUE(z->GetEinheitsPreisFixed().IsEmpty());
  z->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(Kaw(9)), 0, ZRString(" "));
  EXPECT_DOUBLE_EQ(z->GetEinheitsPreisFixed().GetValue().GetRawValue(), 9);
}

TEST_F(PositionPrices, AnOverheadPositionOfAnOrderLvTakesOnlyTheThreeArgumentSetter) {
  ZRLV* order = m_project.AddLV(LvKind::Auftrag);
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
  z->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(Kaw(12)), 4, ZRString(" "));
  EXPECT_DOUBLE_EQ(ZRNumber(z->GetEinheitsPreis(1, 4)).GetRawValue(), 12);
  EXPECT_DOUBLE_EQ(z->GetEinheitsPreisFixed(4).GetValue().GetRawValue(), 12);
  EXPECT_TRUE(z->GetEinheitsPreisFixed().IsEmpty());
}

TEST_F(PositionPrices, DeviationOfTheFixedPriceAndClaims) {
  ZRLVPosition* p = Pos("01");
  p->SetLVMenge(ZRNumber(3), 0);
  p->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(100)));
  EXPECT_TRUE(p->GetAbweichungEPFest(1, 0).IsEmpty());
  p->SetEinheitsPreisFixed(Kaw(110), ZRString());
  EXPECT_DOUBLE_EQ(p->GetAbweichungEPFest(1, 0).GetRawValue(), 30);

  p->SetDiffLVMengeREMenge(ZRNumber(2));
  p->SetDiffEPEKT(ZRNumber(-1));
  EXPECT_TRUE(p->GetMehrMinder(0).IsEmpty());
  EXPECT_DOUBLE_EQ(p->GetForderung(0).GetRawValue(), -2);
  p->SetDiffEPEKT(ZRNumber(1.256));
  EXPECT_DOUBLE_EQ(p->GetMehrMinder(0).GetRawValue(), 2.52);
}

TEST_F(PositionPrices, StlbTextKeepsDigitsByKind) {
  ZRLVPosition* p = Pos("01");
  p->SetSTLBText("12-34/5");
  EXPECT_EQ(p->GetTextForStLB(), "1\t12345");
  p->SetSTLBText("12-34.5");
  EXPECT_EQ(p->GetTextForStLB(), "2\t12-345");
  p->SetSTLBText("");
  EXPECT_EQ(p->GetTextForStLB(), "");
  p->SetSTLBTextMF("1234567890123456789/");
  EXPECT_EQ(p->GetTextForStLB(), "1\t1234567890123456");
}

TEST_F(PositionPrices, ReportingDuties) {
  ZRLVPosition* p = Pos("01");
  Tree().AddInternPosition(p, "01.1");
  ASSERT_EQ(p->SetFlag(17, '1'), 1);
  bool childrenNotifiable = true;
  EXPECT_TRUE(p->IsNotifiableForLE(childrenNotifiable));
  EXPECT_FALSE(childrenNotifiable);
  ASSERT_EQ(p->SetFlag(17, '0'), 1);
  EXPECT_FALSE(p->IsNotifiableForLE(childrenNotifiable));
  EXPECT_TRUE(childrenNotifiable);
  ZRLVPosition* z = Pos("02");
  ASSERT_EQ(z->SetFlag(6, 'A'), 1);
  EXPECT_FALSE(z->IsNotifiableForLE(childrenNotifiable));
  EXPECT_FALSE(z->IsLEmeldepflichtig(0, 0));
  EXPECT_FALSE(z->IsREmeldepflichtig(0, 0));
}

class UnitPriceFixing : public CostFixture {
 protected:
  // The position's unit price after a recalculation.
  double Ep(ZRLVPosition* p) {
    m_lv->ActualizeKostenAndMengen(p, 0);
    const ZRNumber ep = p->GetEinheitsPreis(1, 0);
    return ep.IsEmpty() ? -1 : ep.GetRawValue();
  }
  ZRCurrencyNumber Kaw(double v) { return ZRCurrencyNumber(ZRNumber(v), theCurrencyConversionManager.GetBOKeyKAW()); }
};

TEST_F(UnitPriceFixing, AnHourLineIsScaledToTheFixedPrice) {
  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_lohn, 2);
  const double ep = Ep(m_pos2);
  ASSERT_GT(ep, 0);
  m_pos2->SetEinheitsPreisFixed(Kaw(ep * 1.1), ZRString());
  EXPECT_TRUE(m_pos2->ModifyKostenundMengen());
  EXPECT_NEAR(ZRNumber(line->GetMenge()).GetRawValue(), 2.2, 1e-9);
  EXPECT_NEAR(Ep(m_pos2), ep * 1.1, 1e-6);
  // Met already: true, nothing touched.
  line->SetModified(0);
  EXPECT_TRUE(m_pos2->ModifyKostenundMengen());
  EXPECT_FALSE(line->IsModified());
}

TEST_F(UnitPriceFixing, NothingToScaleAnswersFalse) {
  // Without fixed price, or with lines below the tolerances.
  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_lohn, 0.0005);
  const double ep = Ep(m_pos2);
  ASSERT_GT(ep, 0);
  EXPECT_FALSE(m_pos2->ModifyKostenundMengen());
  m_pos2->SetEinheitsPreisFixed(Kaw(ep * 1.5), ZRString());
  EXPECT_FALSE(m_pos2->ModifyKostenundMengen());
  EXPECT_NEAR(ZRNumber(line->GetMenge()).GetRawValue(), 0.0005, 1e-12);
}

}  // namespace
