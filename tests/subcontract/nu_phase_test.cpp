// The subcontractor LV in its phases: a bidder's prices made the award
// prices of a unit, the check for free quantities, and the withdrawal of a
// position's performance coefficient from the order LVs it is linked to.

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "items/ZRLVItemTree.h"

namespace subcontract_nu_phase_test {

using namespace korvel::test;

namespace {

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }

// Units A and B of two real bidders each; positions below g1.
struct Phase {
  // The members initialise in the order they are declared: the LV is made in the project, and both
  // units are then added to that LV. Reordering them would hand unbuilt objects to the helpers.
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "A", 2);
  RealAward b = AddRealAward(nu, "B", 2);
  // Each new position is registered twice, as a child of g1 in the item tree and in the LV's item
  // aggregate. The test keeps only a raw pointer and never deletes it.
  NuTestPosition* Position() {
    auto* p = new NuTestPosition;
    nu.lv->GetLVItemTree()->AddChild(nu.g1, p);
    nu.lv->GetLeistItemAggr().Add(p);
    return p;
  }
  // The position's approach of the bidder, made when missing, with the price.
  static ZRVergabeAnsatz* Price(NuTestPosition* p, const RealAward& award, int bidder, double price) {
    // Stays null when no approach comes back; then no price is set and the caller gets null. The
    // bidder index counts from 0, so 1 means the bidder named "B2".
    ZRVergabeAnsatz* approach = nullptr;
    p->CreateVergabeAnsatz(award.unit, award.bidders[static_cast<std::size_t>(bidder)], approach);
    if (approach) approach->SetBieterPreis(Eur(price));
    return approach;
  }
  ZRVergabeAnsatz* AwardApproach(NuTestPosition* p, const RealAward& award) {
    // The lookup demands this out parameter, but its result is dropped. The tests read a null
    // return as "nothing was transferred for this position".
    ZRVergabeAnsatz* parent = nullptr;
    return p->GetVergabeAnsatz(award.unit, award.award, parent);
  }
};

}  // namespace

TEST(NuPhase, ARealBiddersPricesBecomeTheAwardPricesExceptOfPositionsAwardedElsewhere) {
  Phase t;
  NuTestPosition* own = t.Position();
  NuTestPosition* shared = t.Position();
  Phase::Price(own, t.a, 1, 12.5);
  Phase::Price(shared, t.a, 1, 7);
  Phase::Price(shared, t.b, 0, 8);
  // With this award in unit B, the position shared, priced by bidders of both units, counts as
  // awarded elsewhere. The position own has a price in A only and stays eligible.
  t.b.bidders[0]->SetVergabeDone(1);
  ZRVergabeBieter* chosen = t.a.bidders[1];
  // Switched off beforehand, so that the active state checked after the transfer can only come
  // from the transfer.
  chosen->SetActive(0);
  chosen->SetBemerkung("günstig");

  EXPECT_EQ(t.nu.lv->TransferBieterPreiseToVergabe(t.a.unit, chosen, true, 0), 1);
  ZRVergabeAnsatz* award = t.AwardApproach(own, t.a);
  ASSERT_NE(award, nullptr);
  EXPECT_EQ(award->GetBieterPreis().GetValue().ToDouble(), 12.5);
  // The skipped position gets no award approach at all, not one with an empty price.
  EXPECT_EQ(t.AwardApproach(shared, t.a), nullptr);
  EXPECT_EQ(chosen->IsActive(), 1);
  EXPECT_EQ(chosen->IsVergabeDone(), 1);
  EXPECT_TRUE(chosen->GetPricesFixed());
  EXPECT_EQ(t.a.award->IsReal(), 1);
  EXPECT_EQ(t.a.award->GetBieterName(), "B2");
  EXPECT_EQ(t.a.award->GetBemerkung(), "günstig");
  EXPECT_TRUE(t.a.award->GetPricesFixed());

  // Nothing to transfer, no unit, or no award bidder: 0.
  Phase empty;
  // Unit A has its bidders here but the LV has no positions. The bidder must not be left marked as
  // awarded when the result is 0.
  EXPECT_EQ(empty.nu.lv->TransferBieterPreiseToVergabe(empty.a.unit, empty.a.bidders[0], false, 0), 0);
  EXPECT_EQ(empty.a.bidders[0]->IsVergabeDone(), 0);
  EXPECT_EQ(t.nu.lv->TransferBieterPreiseToVergabe(nullptr, chosen, false, 0), 0);
  // A unit built on its own has no award bidder to receive the prices.
  ZRVergabeEinheit bare;
  EXPECT_EQ(t.nu.lv->TransferBieterPreiseToVergabe(&bare, chosen, false, 0), 0);
}

TEST(NuPhase, TheAlignFlagEmptiesAlignmentsAndMarksAlignedPositionsIncomplete) {
  struct Case {
    const char* name;
    bool reference;
    long mark;
    bool lumpSum;
    bool marked;  // the reference goes and the mark 6 is set
  };
  // A reference on the position leads to mark 6 only if nothing else speaks against it: mark 4 or
  // a lump sum position each suppress it, and without a reference there is nothing to mark.
  for (const Case& c : {Case{"aligned", true, 0, false, true}, Case{"lump sum mark", true, 4, false, false},
                        Case{"apportioned", true, 0, true, false}, Case{"no reference", false, 0, false, false}}) {
    SCOPED_TRACE(c.name);
    Phase t;
    NuTestPosition* p = t.Position();
    ZRVergabeAnsatz* source = Phase::Price(p, t.a, 0, 10);
    ASSERT_NE(source, nullptr);
    // The approach carries a reference and the amount 1.5 in all four cases; what varies is the
    // position's own answer through alignRef, mark and lumpSum.
    source->SetNuEPAngleichungRef(t.a.bidders[1]);
    source->SetNuEPAngleichung(Eur(1.5));
    p->alignRef = c.reference ? t.a.bidders[1] : nullptr;
    p->mark = c.mark;
    p->lumpSum = c.lumpSum ? p : nullptr;
    ASSERT_EQ(t.nu.lv->TransferBieterPreiseToVergabe(t.a.unit, t.a.bidders[0], false, 1), 1);
    ZRVergabeAnsatz* award = t.AwardApproach(p, t.a);
    ASSERT_NE(award, nullptr);
    EXPECT_TRUE(award->GetNuEPAngleichung().GetValue().IsEmpty());
    // The amount is emptied in every case, but the reference goes only together with the mark.
    // Even "no reference" expects one here, because the source approach still had it.
    EXPECT_EQ(award->GetNuEPAngleichungRef() == nullptr, c.marked);
    // Mark 6 is set for the bidder whose prices were taken, not for the award bidder.
    const std::vector<std::tuple<int, ZRVergabeEinheit*, ZRVergabeBieter*>> expected{{6, t.a.unit, t.a.bidders[0]}};
    EXPECT_EQ(p->marksSet, c.marked ? expected : decltype(expected){});
    // The bidder's own approach keeps its alignment.
    EXPECT_EQ(source->GetNuEPAngleichung().GetValue().ToDouble(), 1.5);
  }
}

TEST(NuPhase, ComputedBiddersGiveThePositionsUnitPricesOtherKindsNothing) {
  Phase t;
  NuTestPosition* p = t.Position();
  Phase::Price(p, t.a, 0, 10);
  // Differs from the bidder's 10, so the 9.75 found later shows that the position's unit price was
  // used and not an average over the approaches.
  p->nuEP = ZRExtendedCurrencyNumber(Eur(9.75));
  ZRVergabeEinheit* unit = t.a.unit;
  // This must come before the average bidder's transfer, which creates the award approach that is
  // expected to be missing here.
  EXPECT_EQ(t.nu.lv->TransferBieterPreiseToVergabe(unit, unit->GetEigenKalkulationBieter(), false, 0), 0);
  EXPECT_EQ(t.AwardApproach(p, t.a), nullptr);
  EXPECT_EQ(t.nu.lv->TransferBieterPreiseToVergabe(unit, unit->GetMittelwertBieter(), false, 0), 1);
  ZRVergabeAnsatz* award = t.AwardApproach(p, t.a);
  ASSERT_NE(award, nullptr);
  EXPECT_EQ(award->GetBieterPreis().GetValue().ToDouble(), 9.75);
  EXPECT_EQ(unit->GetMittelwertBieter()->IsVergabeDone(), 1);
}

TEST(NuPhase, FreeQuantitiesAreAPositionMarkOfTheUnit) {
  Phase t;
  EXPECT_EQ(t.nu.lv->CheckFreieMengen(nullptr), 0);
  NuTestPosition* p = t.Position();
  // The price ties the position to unit A alone, which is why B answers 0 below while a null unit,
  // meaning no restriction, answers 1.
  Phase::Price(p, t.a, 0, 1);
  p->mark = 1;
  EXPECT_EQ(t.nu.lv->CheckFreieMengen(t.a.unit), 1);
  EXPECT_EQ(t.nu.lv->CheckFreieMengen(nullptr), 1);
  EXPECT_EQ(t.nu.lv->CheckFreieMengen(t.b.unit), 0);
  p->mark = 2;
  EXPECT_EQ(t.nu.lv->CheckFreieMengen(t.a.unit), 0);
}

TEST(NuPhase, APositionsPerformanceCoefficientIsWithdrawnFromItsOrderLvs) {
  Phase t;
  NuTestPosition* p = t.Position();
  ZRLV* order = t.project.AddAnyLV(LvKind::Auftrag, "AU");
  ZRLV* offer = t.project.AddAnyLV(LvKind::Angebot, "AN");
  // Every source position starts with coefficient 0.5, new quantity 4 and old quantity 3, so any
  // value still there afterwards shows that the reset passed it by.
  auto addPosition = [](ZRLV* lv) {
    auto* pos = new ZRLVPosItem;
    ZRLVItemTree* tree = lv->GetLVItemTree();
    tree->AddChild(tree->GetRootItem(), pos);
    lv->GetLeistItemAggr().Add(pos);
    pos->SetNuLeKoeffizient(ZRNumber(0.5));
    pos->SetLeMengeNeu(ZRNumber(4), 1, 0);
    pos->SetLeMengeAlt(ZRNumber(3));
    return pos;
  };
  ZRLVPosItem* linked = addPosition(order);
  ZRLVPosItem* ofOffer = addPosition(offer);
  ZRLVPosItem* without = addPosition(order);
  // Linked to an order LV but with no coefficient to withdraw: its old quantity 3 has to survive.
  without->SetNuLeKoeffizient(ZRNumber());
  // This vector owns the links while p->links only borrows raw pointers, so it has to stay alive
  // until the resets have run.
  std::vector<std::unique_ptr<ZRLVNuPosItemZuordnung>> links;
  for (ZRLVPosItem* source : {linked, ofOffer, without}) {
    links.push_back(std::make_unique<ZRLVNuPosItemZuordnung>(p, t.nu.lv));
    links.back()->SetQuellLVItem(source);
    p->links.push_back(links.back().get());
  }
  ActionLog log({ACTION_LV_REFRESH});
  // A null position is accepted and fires nothing: the log below holds a single refresh for both
  // calls.
  t.nu.lv->ResetNuLeKoeffizient(nullptr);
  t.nu.lv->ResetNuLeKoeffizient(p);
  EXPECT_TRUE(linked->GetNuLeKoeffizient().IsEmpty());
  EXPECT_FALSE(linked->GetLeMengeNeu().IsValid());
  EXPECT_FALSE(linked->GetLeMengeAlt().IsValid());
  EXPECT_EQ(ofOffer->GetNuLeKoeffizient().ToDouble(), 0.5);
  EXPECT_EQ(without->GetLeMengeAlt().ToDouble(), 3.0);
  EXPECT_EQ(log.fired, (std::vector<FiredAction>{{order, ACTION_LV_REFRESH, ACTION_LV_REFRESH, nullptr}}));
}

TEST(NuPhase, AnOrderLvThatMayNotBeChangedKeepsItsCoefficientAndIsNamedOnce) {
  Phase t;
  NuTestPosition* p = t.Position();
  ZRLV* order = t.project.AddAnyLV(LvKind::Auftrag, "AU");
  std::vector<ZRLVPosItem*> sources;
  std::vector<std::unique_ptr<ZRLVNuPosItemZuordnung>> links;
  // Two positions of the same order LV are needed to show that the LV is reported once and not
  // once per position.
  for (int i = 0; i < 2; ++i) {
    auto* pos = new ZRLVPosItem;
    ZRLVItemTree* tree = order->GetLVItemTree();
    tree->AddChild(tree->GetRootItem(), pos);
    order->GetLeistItemAggr().Add(pos);
    pos->SetNuLeKoeffizient(ZRNumber(0.25));
    sources.push_back(pos);
    links.push_back(std::make_unique<ZRLVNuPosItemZuordnung>(p, t.nu.lv));
    links.back()->SetQuellLVItem(pos);
    p->links.push_back(links.back().get());
  }
  // The order LV has to be stored first, since the second database handle loads it by its object
  // id.
  ASSERT_TRUE(t.project.GetDatabase()->Save(order));
  auto other = ZRDatabase::Open(t.project.GetPath().string());
  ZRPersistent* foreign = other->LoadObject(order->GetObjId());
  ASSERT_NE(foreign, nullptr);
  // The lock is held through the other handle, which makes the order LV unchangeable for the reset
  // below.
  ASSERT_EQ(foreign->Lock(), 1);
  ScriptedAnswers answers(6);
  ActionLog log({ACTION_LV_REFRESH});
  t.nu.lv->ResetNuLeKoeffizient(p);
  for (ZRLVPosItem* pos : sources) EXPECT_EQ(pos->GetNuLeKoeffizient().ToDouble(), 0.25);
  EXPECT_EQ(answers.ids, std::vector<unsigned>{7643});
  EXPECT_TRUE(log.fired.empty());
}

}  // namespace subcontract_nu_phase_test
