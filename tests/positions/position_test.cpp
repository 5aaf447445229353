// The position: flags and their side effects, the kinds they read, variants,
// the position-kind code, the mark string, membership in the sums, the calc
// item and copying.

#include <gtest/gtest.h>

#include <memory>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/ItemFixture.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZROptionManager.h"

namespace positions_position_test {

using namespace korvel::test;

namespace {

// A position whose group-and-position lock the test switches.
class LockablePosition : public ZRLVPosition {
 public:
  bool locked = false;
  // The switch can only take permission away: while locked is false, the answer is still the one
  // the base class gives.
  bool IsModifyAllowedGroupOrPosition() override { return !locked && ZRLVPosition::IsModifyAllowedGroupOrPosition(); }
};

// Members are destroyed in reverse order, so the tree goes before the project that handed out
// m_lv, which is a plain pointer without ownership.
class PositionTest : public ::testing::Test {
 protected:
  // Repeated calls with the same kind add positions to one shared LV, all under the root and all
  // numbered "01", so a test can link them. A call with another kind destroys the tree that made
  // the earlier positions; do not use those pointers afterwards.
  ZRLVPosition* Make(LvKind kind = LvKind::Plain) {
    // The null check matters for the first call: m_kind starts as Plain, so Make() without it
    // would skip the setup and use an empty m_tree.
    if (!m_lv || m_kind != kind) {
      m_tree.reset();
      m_lv = m_project.AddSpyLV(kind);
      m_kind = kind;
      m_tree = std::make_unique<ItemTree>(m_lv);
    }
    return m_tree->AddPosition(m_tree->Root(), "01");
  }

  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  LvKind m_kind = LvKind::Plain;
  std::unique_ptr<ItemTree> m_tree;
};

TEST_F(PositionTest, KindCodeByLvKindFlagsAndLinks) {
  EXPECT_EQ(Make(LvKind::Auftrag)->GetPosArtsAsString(), "NNN_NN_N_N");
  EXPECT_EQ(Make(LvKind::Plain)->GetPosArtsAsString(), "NNN_NN_N_N");

  ZRLVPosition* revenue = Make();
  ASSERT_EQ(revenue->SetFlag(2, 'E'), 1);
  ZRLVPosition* p = Make();
  p->SetErloesPos(revenue);
  // Flag 18 shows in two places of the code: 'R' takes over the third character, and the eighth
  // turns from 'N' to 'X'.
  ASSERT_EQ(p->SetFlag(18, 'R'), 1);
  EXPECT_EQ(p->GetPosArtsAsString(), "NNR_NN_X_N");  // the revenue reference keeps 'R'
  p->SetErloesPos(nullptr);
  ASSERT_EQ(p->SetFlag(18, 'B'), 1);
  // While flag 18 is 'B' the 'G' stays hidden and the third character reads 'N'. It appears
  // further down, once flag 18 is back to 'N'.
  ASSERT_EQ(p->SetFlag(2, 'G'), 1);
  EXPECT_EQ(p->GetPosArtsAsString(), "NNN_NN_X_N");
  ASSERT_EQ(p->SetFlag(18, 'N'), 1);
  ASSERT_EQ(p->SetFlag(10, '1'), 1);
  ASSERT_EQ(p->SetFlag(3, 'R'), 1);
  ASSERT_EQ(p->SetFlag(20, 'X'), 1);
  ASSERT_EQ(p->SetFlag(0, 'A'), 1);
  // Flag 0 gives the leading 'A', flag 2 the 'G', flags 3 and 10 the pair "JJ" and flag 20 the
  // final 'X'.
  EXPECT_EQ(p->GetPosArtsAsString(), "ANG_JJ_N_X");

  // An Angebot code has one more section at its end, which tells base ('B') from variant ('V') and
  // is 'N' for a position that is neither.
  EXPECT_EQ(Make(LvKind::Angebot)->GetPosArtsAsString(), "NNN_NN_N_N_N");
  ZRLVPosition* base = Make(LvKind::Angebot);
  ZRLVPosition* variant = Make(LvKind::Angebot);
  ASSERT_EQ(base->SetFlag(22, 'B'), 1);
  ASSERT_EQ(variant->SetFlag(22, 'V'), 1);
  base->SetVariantpos(variant, 0);
  variant->SetBasispos(base, 0);
  EXPECT_EQ(base->GetPosArtsAsString(), "NNN_NN_N_N_B");
  EXPECT_EQ(variant->GetPosArtsAsString(), "NNN_NN_N_N_V");
}

TEST_F(PositionTest, AVariantShowsTheFlagsOfItsBaseButFlag22) {
  ZRLVPosition* base = Make(LvKind::Angebot);
  ZRLVPosition* variant = Make(LvKind::Angebot);
  ASSERT_EQ(base->SetFlag(22, 'B'), 1);
  ASSERT_EQ(variant->SetFlag(22, 'V'), 1);
  base->SetVariantpos(variant, 0);
  variant->SetBasispos(base, 0);
  // From here on only the base is written; what the variant reports must come through its link.
  ASSERT_EQ(base->SetFlag(2, 'E'), 1);
  ASSERT_EQ(base->SetFlag(9, 'Z'), 1);
  EXPECT_TRUE(variant->IsErloes());
  EXPECT_TRUE(variant->IsZulage());
  EXPECT_TRUE(variant->IsVariantpos());
  EXPECT_TRUE(base->HasVariantpos());
  // The 'E' comes from flag 2 of the base, the final 'V' from the variant's own flag 22. The 'Z'
  // in flag 9 leaves no trace in the code.
  EXPECT_EQ(variant->GetPosArtsAsString(), "NNE_NN_N_N_V");
  EXPECT_EQ(variant->GetFlagExtern(2), base->GetFlagExtern(2));
  // The code of a variant follows its base at once (no stale cache).
  ASSERT_EQ(base->SetFlag(2, 'G'), 1);
  EXPECT_EQ(variant->GetPosArtsAsString(), "NNG_NN_N_N_V");
  ZRString baseMark = base->GetKennzeichenString();
  // The two marks may differ only in the part for flag 22, so that part is swapped before
  // comparing. The count of 1 makes sure the base mark really held it.
  ASSERT_EQ(baseMark.Replace("V:B", "V:V"), 1);
  EXPECT_EQ(variant->GetKennzeichenString(), baseMark);
  EXPECT_EQ(variant->GetFlag(22), 'V');
}

TEST_F(PositionTest, TheCodeIsBuiltOncePerChange) {
  ZRLVPosition* p = Make();
  // The counter is static and shared by all positions, so only the difference from this starting
  // value means anything.
  const long long before = ZRLVPosition::GetPosArtsBuildCount();
  for (int i = 0; i < 5; ++i) p->GetPosArtsAsString();
  EXPECT_EQ(ZRLVPosition::GetPosArtsBuildCount() - before, 1);
  p->SetFlag(12, '1');
  p->GetPosArtsAsString();
  EXPECT_EQ(ZRLVPosition::GetPosArtsBuildCount() - before, 2);
}

// Each row moves flag 6 from one character to another on a fresh position and states which of the
// two stored values survive. For example, 'A' to 'E' empties both, while 'Z' to 'A' keeps both.
TEST_F(PositionTest, SurchargeKindChangesEmptyPercentageAndFixedPrice) {
  struct Case {
    char from, to;
    bool percentageStays, fixedStays;
  };
  const Case cases[] = {{' ', 'Z', false, true}, {'A', 'E', false, false}, {'Z', 'A', true, true}};
  for (const Case& c : cases) {
    ZRLVPosition* p = Make();
    ASSERT_EQ(p->SetFlag(6, c.from), 1);
    if (p->IsZuschlag()) p->SetZuschlagsProzentsatz(ZRNumber(5));
    else p->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
    // The three-argument setter also takes the base amount of a surcharge position.
    p->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(7), "EUR"), 0, ZRString());
    ASSERT_EQ(p->SetFlag(6, c.to), 1);
    // The qualified call reads the quantity stored in the base class, bypassing any override. A
    // surcharge percentage shows up there too, so one check serves both branches above.
    EXPECT_EQ(!p->ZRLVPosItem::GetLVMenge().IsEmpty(), c.percentageStays) << c.from << c.to;
    EXPECT_EQ(!p->GetEinheitsPreisFixed().GetValue().IsEmpty(), c.fixedStays) << c.from << c.to;
  }
  // A character the flag does not allow changes nothing, not even the percentage.
  ZRLVPosition* p = Make();
  ASSERT_EQ(p->SetFlag(6, 'Z'), 1);
  p->SetZuschlagsProzentsatz(ZRNumber(5));
  EXPECT_EQ(p->SetFlag(6, 'Q'), 0);
  EXPECT_EQ(p->GetZuschlagsProzentsatz(), ZRNumber(5));
}

TEST_F(PositionTest, AlternativeGetsAssignmentIndexOneOnlyWhenItHasNone) {
  ZRLVPosition* p = Make();
  // This sets the number 12 but no index, so the change to 'A' has to supply index 1 and leave the
  // 12 alone.
  p->SetZuordnungsZahlWithIndex(ZRNumber(12));
  ASSERT_EQ(p->SetFlag(0, 'A'), 1);
  EXPECT_EQ(p->GetZuordnungsIndex(), 1);
  EXPECT_EQ(p->GetZuordnungsZahl(), 12);
  ASSERT_EQ(p->SetFlag(0, 'N'), 1);
  // With index 2 already present, the second change to 'A' must not reset it to 1.
  p->SetZuordnungsZahlIndex(2);
  ASSERT_EQ(p->SetFlag(0, 'A'), 1);
  EXPECT_EQ(p->GetZuordnungsIndex(), 2);
}

TEST_F(PositionTest, FlagTextsTestsAndMultiEditSetters) {
  ZRLVPosition* p = Make();
  EXPECT_EQ(p->GetFlagExtern(27), "");
  EXPECT_EQ(p->GetFlagExtern(10), "F");
  // The flag reads inverted: '1' means not reportable, while '0' and 'X' both mean reportable.
  for (auto [c, reportable] : {std::pair{'0', true}, std::pair{'X', true}, std::pair{'1', false}}) {
    ASSERT_EQ(p->SetFlag(17, c), 1);
    EXPECT_EQ(p->IsMeldepflichtig() != 0, reportable) << c;
  }
  ASSERT_EQ(p->SetFlag(11, 'S'), 1);
  // An unknown text leaves the 'S' in place, a lone "K" clears the flag to a blank, and "KU"
  // stores 'K'.
  p->SetMFZwischensumme("X");
  EXPECT_EQ(p->GetFlag(11), 'S');
  p->SetMFZwischensumme("K");
  EXPECT_EQ(p->GetFlag(11), ' ');
  p->SetMFZwischensumme("KU");
  EXPECT_EQ(p->GetFlag(11), 'K');
  p->SetPositionsArt3("U");
  EXPECT_EQ(p->GetFlag(2), 'N');  // 'U' writes 'R', which flag 2 does not allow
  // With a prefix, the character after the colon is the one that counts, here 'E'.
  p->SetPositionsArt3("P:E");
  EXPECT_TRUE(p->IsErloes());
  p->SetWdhPositionsArt("W:K");
  EXPECT_EQ(p->GetFlag(5), ' ');
}

TEST_F(PositionTest, KindSettersTakeAnEmptyTextAsNoChange) {
  ZRLVPosition* p = Make();
  // All three flags start from a set value, so that a setter resetting its flag on empty text
  // would be noticed.
  ASSERT_EQ(p->SetFlag(2, 'E'), 1);
  ASSERT_EQ(p->SetFlag(5, 'B'), 1);
  ASSERT_EQ(p->SetFlag(6, 'E'), 1);
  EXPECT_NO_THROW(p->SetPositionsArt3(""));
  EXPECT_NO_THROW(p->SetWdhPositionsArt(""));
  EXPECT_NO_THROW(p->SetZuschlagPositionsArt(""));
  EXPECT_EQ(p->GetFlag(2), 'E');
  EXPECT_EQ(p->GetFlag(5), 'B');
  EXPECT_EQ(p->GetFlag(6), 'E');
}

TEST_F(PositionTest, MarkStringRulesSkipPartsTheMarkLacks) {
  ZRLVPosition* p = Make(LvKind::Auftrag);
  for (const char* option : {"0000", "3333", "1104"}) {
    m_options.Set(3024, option);
    EXPECT_NO_THROW(p->GetKennzeichenString()) << option;
  }
  // With every part present the rules blank the parts they address.
  ASSERT_EQ(p->SetFlag(5, 'W'), 1);
  ASSERT_EQ(p->SetFlag(6, 'E'), 1);
  m_options.Set(3024, "4444");
  // The mark depends on option 3024 at the moment of the call, so this text must be fetched before
  // the option changes.
  const ZRString plain = p->GetKennzeichenString();
  m_options.Set(3024, "4214");
  const ZRString ruled = p->GetKennzeichenString();
  EXPECT_NE(plain.Find("W:W"), -1);
  EXPECT_EQ(ruled.Find("W:W"), -1);
  EXPECT_EQ(ruled.Find("Z:E"), -1);
}

TEST_F(PositionTest, LockedPositionTakesOnlyTheFreeFlags) {
  // Called only for its side effect of creating the LV and the tree; the position it returns is
  // not needed.
  Make();
  auto* locked = m_tree->Add(m_tree->Root(), new LockablePosition);
  locked->locked = true;
  // Flags 0 and 6 refuse the write with 0 under the lock, while flags 2 and 26 still accept it.
  EXPECT_EQ(locked->SetFlag(0, 'A'), 0);
  EXPECT_EQ(locked->SetFlag(6, 'Z'), 0);
  EXPECT_EQ(locked->SetFlag(2, 'E'), 1);
  EXPECT_EQ(locked->SetFlag(26, '1'), 1);
}

// A strategy whose relation for one code leaves out category 1.
TEST_F(PositionTest, SumMembershipFollowsRelationFilterSupplementAndParents) {
  ZRLVCalculations calc;
  Make(LvKind::Auftrag);
  ZRLVGroup* group = m_tree->AddGroup(m_tree->Root(), "01");
  ZRLVPosition* p = m_tree->AddPosition(group, "01.01");
  // The code is the key into the relation tables. Keep this string alive, because the SUMKAT
  // entries below point into its buffer.
  const ZRString code = p->GetPosArtsAsString();
  // Prices and quantities are opened wide at the start, so the later checks on them turn only on
  // filter and supplement.
  calc.SetRelationTablePreise(SUMKAT{code.c_str(), 0x7FFFFFFF}, true);
  calc.SetRelationTableMengen(SUMKAT{code.c_str(), 0x7FFFFFFF}, true);
  // A code the strategy does not hold counts in no category.
  EXPECT_FALSE(p->IsPartOfGesamtsummeKosten(&calc, 1, 0, 1, 0, 0, 0));
  calc.SetRelationTableKosten(SUMKAT{code.c_str(), 1}, true);
  EXPECT_TRUE(p->IsPartOfGesamtsummeKosten(&calc, 1, 0, 1, 0, 0, 0));
  // Now the strategy does hold the code, but for category 2 only. That is a different case from
  // the unknown code tested first.
  calc.SetRelationTableKosten(SUMKAT{code.c_str(), 1}, false);
  calc.SetRelationTableKosten(SUMKAT{code.c_str(), 2}, true);
  EXPECT_FALSE(p->IsPartOfGesamtsummeKosten(&calc, 1, 0, 1, 0, 0, 0));
  EXPECT_TRUE(p->IsPartOfGesamtsummeKosten(&calc, 1, 0, 2, 0, 0, 0));
  // A base position counts like a normal one for costs, not for prices.
  // Filter: a position outside the calculation filter leaves the sums.
  m_lv->SetFilterState(1);
  // The state is saved and put back below, so the filter cannot influence the supplement checks
  // that follow.
  const int state = p->GetConditionFilterState();
  p->SetConditionFilterState(0);
  // The two calls differ only in the sixth argument: 1 applies the filter, 0 ignores it.
  EXPECT_FALSE(p->IsPartOfGesamtsummeMengen(&calc, 1, 0, 1, 1, 1, 0));
  EXPECT_TRUE(p->IsPartOfGesamtsummeMengen(&calc, 1, 0, 1, 1, 0, 0));
  p->SetConditionFilterState(state);
  m_lv->SetFilterState(0);
  // A supplement that is not settled: out for quantities, for costs in mode 0,
  // for prices unless the quantity type is 4 or 5.
  ZRLVNachtragItem pending;
  pending.SetStatus(16);
  p->SetNachtragItem(&pending);
  EXPECT_FALSE(p->IsPartOfGesamtsummeMengen(&calc, 1, 0, 1, 1, 0, 0));
  // This asks for category 2 because category 1 was removed above and would give false whatever
  // the supplement says.
  EXPECT_FALSE(p->IsPartOfGesamtsummeKosten(&calc, 1, 0, 2, 1, 0, 0));
  EXPECT_FALSE(p->IsPartOfGesamtsummePreise(&calc, 1, 1, 1, 1, 0, 0));
  EXPECT_TRUE(p->IsPartOfGesamtsummePreise(&calc, 1, 4, 1, 1, 0, 0));
  EXPECT_TRUE(p->IsPartOfGesamtsummeMengen(&calc, 1, 0, 1, 1, 0, 1));  // supplements ignored
  pending.SetStatus(ZRLVNachtragItem::STATUS_SETTLED);
  EXPECT_TRUE(p->IsPartOfGesamtsummeMengen(&calc, 1, 0, 1, 1, 0, 0));
  // The supplement is a local object and the position outlives it, so the link must be cut before
  // the test returns.
  p->SetNachtragItem(nullptr);
}

TEST_F(PositionTest, CalcItemsAreMadeOnFirstUsePerMode) {
  ZRLVPosition* p = Make();
  ZRLVCalcItem* current = p->GetPositionCalculation(-1);
  ASSERT_NE(current, nullptr);
  EXPECT_NE(dynamic_cast<ZRLVCalcPosition*>(current), nullptr);
  // On this position, mode 0 and mode -1 lead to the same item; -1 is the lowest mode accepted,
  // and -2 throws.
  EXPECT_EQ(p->GetCalculation(0), current);
  EXPECT_NE(p->GetCalculation(3), nullptr);
  EXPECT_THROW(p->GetCalculation(-2), ZRRangeException);
  ZRLVInternPosition* intern = m_tree->AddInternPosition(p, "01.1");
  EXPECT_NE(dynamic_cast<ZRLVCalcInternPosition*>(intern->GetCalculation(-1)), nullptr);
  // A position outside any LV has no calc item, so its sums must come back empty and its cost
  // pointer null instead of failing.
  ZRLVPosition alone;
  EXPECT_EQ(alone.GetCalculation(-1), nullptr);
  EXPECT_TRUE(alone.GetEKTSum(1, 0).IsEmpty());
  EXPECT_EQ(alone.GetKosten(1, 0), nullptr);
  EXPECT_TRUE(alone.GetGesamtPreisVTW(1, 0).GetCurrency().IsEmpty());
  EXPECT_TRUE(alone.GetEKTDiffVAMSum(1, 0).IsEmpty());
}

TEST_F(PositionTest, CopiedSurchargePositionTakesKindAndPercentage) {
  ZRLVPosition* source = Make();
  // The flag has to come before the percentage, since changing from blank to 'Z' empties the
  // stored value.
  ASSERT_EQ(source->SetFlag(6, 'Z'), 1);
  source->SetZuschlagsProzentsatz(ZRNumber(12));
  ZRLVPosition copy(*source);
  EXPECT_TRUE(copy.IsZuschlag());
  EXPECT_DOUBLE_EQ(copy.GetZuschlagsProzentsatz().GetRawValue(), 12.0);
  ZRLVPosition* plain = Make();
  plain->SetLVMenge(ZRFormulaNumber(ZRNumber(4)), 0);
  plain->SetFaktor(ZRNumber(1.5));
  ZRLVPosition copy2(*plain);
  // The quantity was set as a formula number; converting both sides to ZRNumber compares just the
  // value.
  EXPECT_EQ(ZRNumber(copy2.GetLVMenge()), ZRNumber(4));
  EXPECT_EQ(ZRNumber(copy2.GetFaktor()), ZRNumber(1.5));
}

}  // namespace

}  // namespace positions_position_test
