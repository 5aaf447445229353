// The strategies of the LV kinds: which tables they load, the masks of the
// relation arrays, the table operations, copies and the order kind's look-up.

#include <gtest/gtest.h>

#include "calc/ZRLVCalculations.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace calc_strategy_test {

namespace {

// Two different counts are checked: the rows of the source tables, and then the entries each
// strategy holds once constructed. They need not agree, so a change to a source table may call for
// a new number in either half.
TEST(CalcStrategy, EachKindLoadsItsTables) {
  EXPECT_EQ(SumKatRowCount(SumKatKostenAuftrag()), 216);
  EXPECT_EQ(SumKatRowCount(SumKatPreiseAuftrag()), 352);
  EXPECT_EQ(SumKatRowCount(SumKatMengenAuftrag()), 352);
  EXPECT_EQ(SumKatRowCount(SumKatPreiseAngebot()), 48);
  EXPECT_EQ(SumKatRowCount(SumKatPreiseNU()), 68);

  ZRAngebotLVCalculations offer;
  EXPECT_EQ(offer.GetRelationTableKosten().GetCount(), 15);
  EXPECT_EQ(offer.GetRelationTableMengen().GetCount(), 15);
  EXPECT_EQ(offer.GetRelationTablePreise().GetCount(), 48);
  // The order kind's price and quantity arrays hold fewer entries than their source tables have
  // rows: 96 and 215 against 352. The row count therefore can't stand in for the expected entry
  // count here.
  ZRAuftragsLVCalculations order;
  EXPECT_EQ(order.GetRelationTableKosten().GetCount(), 216);
  EXPECT_EQ(order.GetRelationTablePreise().GetCount(), 96);
  EXPECT_EQ(order.GetRelationTablePreiseMengenTyp4().GetCount(), 96);
  EXPECT_EQ(order.GetRelationTableMengen().GetCount(), 215);
  ZRNULVCalculations nu;
  EXPECT_EQ(nu.GetRelationTableKosten().GetCount(), 0);
  EXPECT_EQ(nu.GetRelationTablePreise().GetCount(), 68);
  EXPECT_EQ(nu.GetRelationTableMengen().GetCount(), 0);
  ZRGemeinkostenLVCalculations gk;
  EXPECT_EQ(gk.GetRelationTableKosten().GetCount(), 15);
  EXPECT_EQ(gk.GetRelationTablePreise().GetCount(), 0);
  // A kind with no price entries still answers a look-up, with mask 0, so callers need no check of
  // the kind first.
  EXPECT_EQ(gk.GetSummationRelationPreise("NNN_NN_N_N_N", nullptr, 0), 0);
  ZRVorwertLVCalculations vw;
  EXPECT_EQ(vw.GetSummationRelationKosten("NNN_NN_N_N_N", nullptr, 0), 0);
  EXPECT_EQ(vw.GetSummationRelationPreise("NNN_NN_N_N_N", nullptr, 0), 0);
}

struct MaskCase {
  const char* table;  // "AK" offer cost, "AP" offer price, "NP" subcontractor price, "OK" order cost, "OM" order quantity
  const char* key;
  long mask;
};

// GoogleTest finds this through argument-dependent look-up, so it has to stay in the namespace of
// MaskCase. Without it a failing case would be named by its raw bytes instead of, say, "AK
// GNN_JN_N_N_N".
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.table << ' ' << c.key; }

class CalcStrategyMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CalcStrategyMask, KeyHasItsMask) {
  // Being static, the three strategies are built once and shared by every case of the suite. The
  // body may only look masks up; a change to a table here would carry over into later cases.
  static ZRAngebotLVCalculations offer;
  static ZRNULVCalculations nu;
  static ZRAuftragsLVCalculations order;
  const MaskCase& c = GetParam();
  const ZRString t(c.table);
  const ZRString key(c.key);
  // No case expects -1, so a table code that matches none of the branches fails. Starting from 0
  // would let a mistyped code pass wherever the expected mask is 0.
  long mask = -1;
  if (t == "AK") mask = offer.GetSummationRelationKosten(key, nullptr, 0);
  if (t == "AP") mask = offer.GetSummationRelationPreise(key, nullptr, 0);
  if (t == "NP") mask = nu.GetSummationRelationPreise(key, nullptr, 0);
  if (t == "OK") mask = order.GetSummationRelationKosten(key, nullptr, 0);
  if (t == "OM") mask = order.GetSummationRelationMengen(key, nullptr, 0);
  EXPECT_EQ(mask, c.mask);
}

// An expected 0 doesn't tell an absent key from one without bits, as "unknown" also gives 0. The
// last letter of the offer price keys splits the mask: with N it is 0x201, with B only 0x1
// remains, and with V only 0x200.
INSTANTIATE_TEST_SUITE_P(
    Tables, CalcStrategyMask,
    ::testing::Values(MaskCase{"AK", "GNN_JN_N_N_N", 0x60}, MaskCase{"AK", "SNN_NN_N_N_N", 0x10},
                      MaskCase{"AK", "NNN_NJ_N_N_N", 0}, MaskCase{"AK", "NNN_NN_N_N_B", 0},
                      MaskCase{"AK", "NNN_NN_N_N_V", 0}, MaskCase{"AK", "unknown", 0},
                      MaskCase{"AP", "NNN_NN_N_N_N", 0x201}, MaskCase{"AP", "NNN_NN_N_N_B", 0x1},
                      MaskCase{"AP", "NNN_NN_N_N_V", 0x200}, MaskCase{"AP", "NMN_NN_N_N_N", 0x203},
                      MaskCase{"AP", "GNN_JN_N_N_V", 0x260}, MaskCase{"AP", "SNN_JN_N_N_N", 0x201},
                      MaskCase{"NP", "NNN_NN_N_N_N_N", 0xFA01}, MaskCase{"NP", "GNN_JN_N_N_B_N", 0xF861},
                      MaskCase{"NP", "NNN_NN_N_N_V_N", 0x200}, MaskCase{"NP", "GMN_JN_N_N_B_R", 0xA800},
                      MaskCase{"OK", "NNN_JN_N_X", 0x121}, MaskCase{"OK", "ANN_JN_N_X", 0x80},
                      MaskCase{"OK", "AEN_NN_N_N", 0x400}, MaskCase{"OM", "NMG_NN_X_X", 0x103},
                      MaskCase{"OM", "GMG_NN_X_X", 0x103}, MaskCase{"OM", "AER_NN_N_N", 0},
                      MaskCase{"OM", "NNE_NN_N_N", 0}));

// The steps on each strategy build on one another, so the expected counts and masks depend on
// their order.
TEST(CalcStrategy, SettingAndChangingBits) {
  ZRAngebotLVCalculations offer;
  // Clearing every bit of a key removes it; setting an absent key inserts it.
  offer.SetRelationTableKosten(SUMKAT{"SNN_NN_N_N_N", 0x10}, false);
  // 0x10 was the only bit of this key, so clearing it drops the entry and 15 becomes 14.
  EXPECT_EQ(offer.GetRelationTableKosten().GetCount(), 14);
  EXPECT_EQ(offer.GetSummationRelationKosten("SNN_NN_N_N_N", nullptr, 0), 0);
  offer.SetRelationTableKosten(SUMKAT{"SNN_NN_N_N_N", 0x400}, true);
  EXPECT_EQ(offer.GetSummationRelationKosten("SNN_NN_N_N_N", nullptr, 0), 0x400);
  offer.SetRelationTableKosten(SUMKAT{"XNN_NN_N_N_N", 0}, true);  // a zero row inserts nothing
  // The count is back at 15 because of the SNN key inserted again with 0x400; a stored XNN row
  // would make it 16.
  EXPECT_EQ(offer.GetRelationTableKosten().GetCount(), 15);
  // Change: only keys that share a bit with a.
  offer.ChangeRelationTableKosten(0x40, 0x1, false);
  // The GNN key has 0x40 and so loses 0x1. The NNN key has no bit in common with 0x40 and keeps
  // its 0x1.
  EXPECT_EQ(offer.GetSummationRelationKosten("GNN_NN_N_N_N", nullptr, 0), 0x40);
  EXPECT_EQ(offer.GetSummationRelationKosten("NNN_NN_N_N_N", nullptr, 0), 0x1);

  ZRAuftragsLVCalculations order;
  order.SetRelationTableMengen(0x400, false);  // only the "AE" keys lose their pairs
  // The form without a key works on the whole table and also drops entries left without bits: 23
  // go and 192 stay.
  EXPECT_EQ(order.GetRelationTableMengen().GetCount(), 215 - 23);
  EXPECT_EQ(order.GetSummationRelationMengen("AEN_NN_N_N", nullptr, 0), 0);
  EXPECT_EQ(order.GetSummationRelationMengen("NNN_NN_N_N", nullptr, 0), 0x1);
  // Quantity type 4 changes only the fourth table.
  order.ChangeRelationTablePreise(0x1, 0x8000, true, 4);
  EXPECT_EQ(order.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 4), 0x8001);
  EXPECT_EQ(order.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 0), 0x1);
  order.ChangeRelationTablePreise(0x1, 0x4000, true, 0);
  // The reverse direction: type 0 gains 0x4000 while type 4 stays at 0x8001, so a write reaching
  // the wrong table shows up either way.
  EXPECT_EQ(order.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 0), 0x4001);
  EXPECT_EQ(order.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 4), 0x8001);
}

TEST(CalcStrategy, CopiesOwnTheirTables) {
  ZRAuftragsLVCalculations order;
  // Changed before copying, so that the copy's 0x8001 can only come from this object; a freshly
  // loaded table would give 0x1.
  order.ChangeRelationTablePreise(0x1, 0x8000, true, 4);
  ZRAuftragsLVCalculations copy(order);
  EXPECT_EQ(copy.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 4), 0x8001);
  order.ChangeRelationTablePreise(0x1, 0x4000, true, 4);
  EXPECT_EQ(copy.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 4), 0x8001);
  ZRAuftragsLVCalculations assigned;
  assigned = order;
  // 0x1, 0x8000 and 0x4000 together make 0xC001, which shows that assignment replaced the tables
  // the target had loaded itself.
  EXPECT_EQ(assigned.GetSummationRelationPreise("NNN_NN_N_N", nullptr, 4), 0xC001);

  ZRAngebotLVCalculations offer;
  ZRAngebotLVCalculations offerCopy(offer);
  offer.SetRelationTableKosten(0x1, false);
  EXPECT_EQ(offerCopy.GetSummationRelationKosten("NNN_NN_N_N_N", nullptr, 0), 0x1);
  EXPECT_EQ(offer.GetSummationRelationKosten("NNN_NN_N_N_N", nullptr, 0), 0);
}

// An order position under an alternative group, option 16064 bit 0x2, no LE
// quantity: the cost mask leaves the total.
class AlternativePosition : public ZRLVPosition {
 public:
  // Stays default-constructed, which is the case without a quantity, until the test sets it to 3.
  ZRNumber le;
  int HasAlternativParent() override { return 1; }
  // Only type 5 can be without a quantity; every other type reports 1, so the mask can't change on
  // their account.
  ZRNumber GetMengeCalculation(unsigned char qt) override { return qt == 5 ? le : ZRNumber(1); }
};

TEST(CalcStrategy, OrderAlternativeWithoutLEQuantityLeavesTheTotal) {
  korvel::test::LvProject project;
  auto* lv = project.AddSpyLV(korvel::test::LvKind::Auftrag, "AU");
  korvel::test::Spy(lv)->realLoad = true;
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* pos = new AlternativePosition;
  ASSERT_EQ(tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos), 1);
  auto* calc = dynamic_cast<ZRAuftragsLVCalculations*>(lv->GetLVCalculations());
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->GetSummationRelationKosten("GNN_NN_N_N", pos, 0), 0x41);  // option off
  lv->SetAuLVOption(0x2);
  // The look-up reaches the option through the position's LV. These two checks stop the test early
  // if that link or the option isn't in place, before a mask could mislead.
  ASSERT_EQ(pos->GetLv(0), lv);
  ASSERT_EQ(lv->GetAuLVOption(), 0x2);
  // 0x41 without the total's bit 0x1 is 0x40. The table entry itself stays as it was, since the
  // next look-up, for type 4, still gives 0x41.
  EXPECT_EQ(calc->GetSummationRelationKosten("GNN_NN_N_N", pos, 0), 0x40);
  EXPECT_EQ(calc->GetSummationRelationKosten("GNN_NN_N_N", pos, 4), 0x41);  // other quantity types keep it
  pos->le = ZRNumber(3);
  EXPECT_EQ(calc->GetSummationRelationKosten("GNN_NN_N_N", pos, 0), 0x41);
}

TEST(CalcStrategy, KindsGetTheirStrategies) {
  korvel::test::LvProject project;
  using korvel::test::LvKind;
  EXPECT_NE(dynamic_cast<ZRAngebotLVCalculations*>(project.AddSpyLV(LvKind::Angebot)->GetLVCalculations()), nullptr);
  EXPECT_NE(dynamic_cast<ZRGemeinkostenLVCalculations*>(project.AddAnyLV(LvKind::Gemeinkosten)->GetLVCalculations()),
            nullptr);
  // Two LVs of this kind get the very same object, so a table changed through one of them would
  // change for the other as well.
  auto* nu1 = project.AddAnyLV(LvKind::NachUnternehmer)->GetLVCalculations();
  EXPECT_EQ(nu1, project.AddAnyLV(LvKind::NachUnternehmer)->GetLVCalculations());
  EXPECT_EQ(nu1, &SharedNULVCalculations());
  EXPECT_EQ(project.AddSpyLV(LvKind::Vorwert)->GetLVCalculations(), &SharedVorwertLVCalculations());
  // A plain LV has no strategy at all, so code that takes one from an arbitrary LV must allow for
  // null.
  EXPECT_EQ(project.AddSpyLV(LvKind::Plain)->GetLVCalculations(), nullptr);
  EXPECT_EQ(project.AddSpyLV(LvKind::SFLVComp)->GetLVCalculations(), &SharedVorwertLVCalculations());
}

}  // namespace

}  // namespace calc_strategy_test
