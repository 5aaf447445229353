// The position item's quantities and their rules by LV kind, the LV/VA
// factor, the previous-value factor, KalkMengen and Copy.

#include <gtest/gtest.h>

#include <memory>

#include "common/ItemFixture.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRActionPool.h"

namespace positions_position_item_test {

using namespace korvel::test;

namespace {

// A position below the root of an LV of the kind.
class PosItemQuantities : public ::testing::Test {
 protected:
  // Each call adds a new LV to the project and replaces the tree, so a position from an earlier
  // call must not be used any more.
  ZRLVPosition* MakePosition(LvKind kind) {
    m_lv = m_project.AddSpyLV(kind);
    m_tree = std::make_unique<ItemTree>(m_lv);
    return m_tree->AddPosition(m_tree->Root(), "01");
  }
  static ZRFormulaNumber N(double v) { return ZRFormulaNumber(ZRNumber(v)); }

  LvProject m_project;
  ZRLV* m_lv = nullptr;
  // Declared last, the tree is destroyed before the project whose LV it was built on.
  std::unique_ptr<ItemTree> m_tree;
};

TEST_F(PosItemQuantities, FirstLvQuantityAlsoSetsTheVaQuantityExceptWhereItAlwaysFollows) {
  struct Case {
    LvKind kind;
    bool vaFollowsLater;
  };
  // The first quantity, 10, reaches the VA quantity in all three kinds. The later 12 does so only
  // in the SFLV; in the others VA stays at 10.
  for (const Case& c : {Case{LvKind::Plain, false}, Case{LvKind::Angebot, false}, Case{LvKind::SFLV, true}}) {
    ZRLVPosition* p = MakePosition(c.kind);
    p->SetLVMenge(N(10), 0);
    EXPECT_EQ(ZRNumber(p->GetVAMenge()), ZRNumber(10));
    EXPECT_TRUE(p->IsModified());
    p->SetLVMenge(N(12), 0);
    EXPECT_EQ(ZRNumber(p->GetLVMenge()), ZRNumber(12));
    EXPECT_EQ(ZRNumber(p->GetVAMenge()), ZRNumber(c.vaFollowsLater ? 12 : 10));
  }
  // In a previous-value LV the VA quantity follows, but reads as empty.
  ZRLVPosition* vw = MakePosition(LvKind::Vorwert);
  vw->SetLVMenge(N(3), 0);
  EXPECT_TRUE(vw->GetVAMenge().IsEmpty());
}

TEST_F(PosItemQuantities, FirstVaQuantitySetsTheLvQuantityOnlyInOrderAndPlainLVs) {
  for (LvKind kind : {LvKind::Auftrag, LvKind::Plain, LvKind::Angebot}) {
    ZRLVPosition* p = MakePosition(kind);
    p->SetVAMenge(N(4), 0);
    EXPECT_EQ(ZRNumber(p->GetVAMenge()), ZRNumber(4));
    // One comparison covers both outcomes: the LV quantity must be empty for the offer and must be
    // filled for the other two kinds.
    EXPECT_EQ(p->GetLVMenge().IsEmpty(), kind == LvKind::Angebot);
  }
}

TEST_F(PosItemQuantities, SurchargePositionsRefuseTheirQuantities) {
  ZRLVPosition* p = MakePosition(LvKind::Plain);
  // The flag is set while the quantities are still empty, so the test shows that the setters
  // refuse and not that the flag clears something.
  ASSERT_EQ(p->SetFlag(6, 'Z'), 1);
  p->SetLVMenge(N(5), 0);
  p->SetVAMenge(N(5), 0);
  p->SetDEMenge(ZRNumber(5), 0);
  EXPECT_TRUE(p->GetVAMenge().IsEmpty());
  EXPECT_TRUE(p->GetDEMenge().IsEmpty());
  EXPECT_TRUE(p->GetLVMenge().IsEmpty());
}

TEST_F(PosItemQuantities, EmptyLvQuantityReadsTheReferencedBaseDataRecord) {
  ZRLVPosition* p = MakePosition(LvKind::Plain);
  ZRLVBasisdatenIpd record, other;
  record.SetOz(ZRNumber(7));
  record.SetMenge(N(42));
  other.SetOz(ZRNumber(8));
  other.SetMenge(N(1));
  // The record with number 8 goes in first, so a lookup that simply took the first record would
  // give 1 and not 42.
  p->AddToBasisDatenIpd(&other);
  p->AddToBasisDatenIpd(&record);
  EXPECT_EQ(record.GetPosRef(), p);
  p->SetBasisdatenMengenReferenz(ZRNumber(7));
  EXPECT_EQ(ZRNumber(p->GetLVMenge()), ZRNumber(42));
  // An own quantity goes before the referenced one: from here on 3 is read although the reference
  // to record 7 is still set.
  p->SetLVMenge(N(3), 0);
  EXPECT_EQ(ZRNumber(p->GetLVMenge()), ZRNumber(3));
  // The records are locals, while the position lives on in the fixture's tree, so it has to drop
  // them before they are destroyed.
  p->ResetBasisdaten();
}

TEST_F(PosItemQuantities, LvVaFactor) {
  struct Case {
    ZRNumber lv, va, expected;
  };
  // The factor is LV divided by VA: 10 / 4 = 2.5. A VA quantity that is empty or 0 gives 1 instead
  // of a division, and an empty LV quantity gives an empty factor.
  const Case cases[] = {{ZRNumber(10), ZRNumber(4), ZRNumber(2.5)},
                        {ZRNumber(10), ZRNumber(), ZRNumber(1)},
                        {ZRNumber(10), ZRNumber(0), ZRNumber(1)},
                        {ZRNumber(), ZRNumber(4), ZRNumber()}};
  for (const Case& c : cases) {
    ZRLVPosition* p = MakePosition(LvKind::Angebot);
    p->SetVAMenge(ZRFormulaNumber(c.va), 0);
    p->SetLVMenge(ZRFormulaNumber(c.lv), 0);
    // VA is set a second time because the first LV quantity also fills an empty VA. Without this
    // the case with 10 and empty would end up as 10 and 10. The offer is used because there a VA
    // quantity does not fill the LV quantity, which the last case needs empty.
    p->SetVAMenge(ZRFormulaNumber(c.va), 0);
    const ZRNumber f = p->GetLVVAFaktor();
    EXPECT_EQ(f.IsEmpty(), c.expected.IsEmpty());
    if (!c.expected.IsEmpty()) {
      EXPECT_DOUBLE_EQ(f.GetRawValue(), c.expected.GetRawValue());
    }
  }
}

TEST_F(PosItemQuantities, PreviousValueFactorScalesTheQuantity) {
  struct Case {
    ZRNumber factor;
    char kind;
    bool withPrevious;
    ZRNumber expected;
  };
  // Kind 'D' divides, 10 / 2 = 5, and 'M' multiplies, 10 x 2 = 20. Dividing by a factor of 0 gives
  // 0. An empty factor or a missing previous position leaves the 10 alone.
  const Case cases[] = {{ZRNumber(2), 'D', true, ZRNumber(5)},   {ZRNumber(2), 'M', true, ZRNumber(20)},
                        {ZRNumber(0), 'D', true, ZRNumber(0)},   {ZRNumber(), 'D', true, ZRNumber(10)},
                        {ZRNumber(2), 'D', false, ZRNumber(10)}};
  for (const Case& c : cases) {
    ZRLVPosition* p = MakePosition(LvKind::Plain);
    ZRLVPosition* previous = m_tree->AddPosition(m_tree->Root(), "99");
    if (c.withPrevious) p->SetVorwertPtr(previous, 0);
    p->SetVorwertFaktorLeistungTyp(c.kind);
    p->SetVorwertFaktorLeistung(c.factor);
    ZRNumber q(10);
    // The quantity is changed in place, so q has to be set again for each case.
    p->CalcMengeWithVorwertFaktorLeistung(q);
    EXPECT_EQ(q, c.expected) << c.kind;
  }
}

struct Recorder {
  int fired = 0;
  void On(void*, unsigned, void*) { ++fired; }
  // The pool holds a pointer to this object, so the action has to be taken out before the object
  // goes, however the test ends.
  ~Recorder() { theActionPool.RemoveAllActionsOf(this); }
};

TEST_F(PosItemQuantities, KalkMengenChangesMarksAndFiresOnlyOnANewValue) {
  ZRLVPosition* p = MakePosition(LvKind::Plain);
  p->SetLVMenge(N(10), 0);
  // Setting the quantity has marked the position as modified. The mark is cleared so that the
  // checks below see only what KalkMengen does.
  p->SetModified(0);
  Recorder rec;
  theActionPool.AddAction(new ZRAction<Recorder>(&rec, &Recorder::On), m_lv, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
  // The value is the one already there, so neither the mark nor the action may follow. The 11
  // below is new and causes both, the action exactly once.
  p->KalkMengen(ZRNumber(10), 1, ZRLV::GetCodeForMengenFeld(0));
  EXPECT_FALSE(p->IsModified());
  EXPECT_EQ(rec.fired, 0);
  p->KalkMengen(ZRNumber(11), 1, ZRLV::GetCodeForMengenFeld(0));
  EXPECT_TRUE(p->IsModified());
  EXPECT_EQ(rec.fired, 1);
  EXPECT_EQ(ZRNumber(p->GetLVMenge()), ZRNumber(11));
  EXPECT_TRUE(p->CanMakeMengenAnsatzItems(ZRLV::GetCodeForMengenFeld(1)));
  EXPECT_FALSE(p->CanMakeMengenAnsatzItems(ZRLV::GetCodeForMengenFeld(6)));
}

TEST_F(PosItemQuantities, CopyTakesQuantitiesAndKeepsTheOwnKeyForAnEmptyOne) {
  ZRLVPosition* source = MakePosition(LvKind::Plain);
  source->SetLVMenge(N(8), 0);
  // The first LV quantity has already put 8 here. A different value makes sure the two quantities
  // are copied each from its own source.
  source->SetVAMenge(N(6), 0);
  source->SetGKTMenge(ZRNumber(3));
  source->SetUrsKatalogStr("K1");
  source->SetDEMenge(ZRNumber(9), 0);
  ZRLVPosition* target = m_tree->AddPosition(m_tree->Root(), "02");
  target->SetKeyVTW("USD");
  // The cast picks the Copy that takes a position item.
  target->Copy(static_cast<ZRLVPosItem&>(*source));
  // The key of the source is still empty and must not wipe out the target's own. Once the source
  // has CHF, the second Copy takes it over.
  EXPECT_EQ(target->GetKeyVTW(), "USD");
  EXPECT_EQ(ZRNumber(target->GetLVMenge()), ZRNumber(8));
  EXPECT_EQ(ZRNumber(target->GetVAMenge()), ZRNumber(6));
  EXPECT_EQ(target->GetGKTMenge(), ZRNumber(3));
  EXPECT_EQ(target->GetUrsKatalogStr(), "K1");
  // The source has a DE quantity of 9, but Copy does not take it along.
  EXPECT_TRUE(target->GetDEMenge().IsEmpty());
  source->SetKeyVTW("CHF");
  target->Copy(static_cast<ZRLVPosItem&>(*source));
  EXPECT_EQ(target->GetKeyVTW(), "CHF");
}

TEST_F(PosItemQuantities, UrsFieldsBelongToTheLeaves) {
  ZRLVPosition* p = MakePosition(LvKind::Plain);
  // With a child below it the position is no longer a leaf, so the number and manufacturer set
  // next read as empty. The price set after them is still kept.
  m_tree->AddInternPosition(p, "01.1");
  p->SetUrsNummer(ZRNumber(5));
  p->SetUrsHersteller("H");
  EXPECT_TRUE(p->GetUrsNummer().IsEmpty());
  EXPECT_TRUE(p->GetUrsHersteller().IsEmpty());
  p->SetUrsEp(ZRNumber(2));
  EXPECT_EQ(p->GetUrsEp(), ZRNumber(2));
}

}  // namespace

}  // namespace positions_position_item_test
