// The subcontractor group and the LV root: the award-unit dictionary, the
// group calculation (sums per award unit and bidder, factors, rounding,
// filters of the children, ranks, the cheapest bidders told to the unit),
// the RE/LE test of a group, copies and the neutral answers of other LVs.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "common/NuGroupFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "support/ZRException.h"

namespace subcontract_nu_group_test {

using namespace korvel::test;
using AE = ZRVergabeEinheit*;
using B = ZRVergabeBieter*;

double Raw(const ZRNumber& v) { return v.GetRawValue(); }

// A subcontractor LV with one active stub unit of three real bidders (named
// C, A, B), an ideal bidder, and the tree root > G1 > G2.
class NuGroup : public ::testing::Test {
 protected:
  NuGroup() : m_nu(MakeNuLv(m_project, 2, 3)) {
    m_unit = m_nu.units[0];
    m_b1 = m_nu.bidders[0][0];
    m_b2 = m_nu.bidders[0][1];
    m_b3 = m_nu.bidders[0][2];
    m_b1->bez = "C";
    m_b2->bez = "A";
    m_b3->bez = "B";
    m_ideal.type = ZRVergabeBieter::TYPE_IDEAL;
    m_unit->others.push_back(&m_ideal);
    m_kaw = theCurrencyConversionManager.GetBOKeyKAW();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
  }
  ~NuGroup() override {
    if (!m_kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(m_kaw);
  }
  template <class T = TabledNuPos>
  T* Add(ZRLVItem* parent, AE unit = nullptr) {
    auto* pos = new T;
    m_nu.lv->GetLVItemTree()->AddChild(parent, pos);
    m_nu.lv->GetLeistItemAggr().Add(pos);
    if constexpr (std::is_base_of_v<ZRLVNUPosition, T>) pos->AddToVergabeEinheit(unit ? unit : m_unit);
    return pos;
  }
  static void Set(std::map<int, ZRNuBieterTable>& t, int index, AE ae, B b, const ZRExtendedNumber& v) {
    t[index].SetAt(ZRVergabeAnsatzKey(ae, b), v);
  }
  static ZRExtendedNumber N(double v) { return ZRExtendedNumber(ZRNumber(v)); }
  // Children first, as the actualisation runs it.
  void Calc(unsigned char qt = 0) {
    m_nu.g2->CalcNuLVItem(&m_calcs, qt);
    m_nu.g1->CalcNuLVItem(&m_calcs, qt);
    m_nu.root->CalcNuLVItem(&m_calcs, qt);
  }
  double GP(ZRLVItem* item, int index, B b, unsigned char qt = 0) { return Raw(item->GetNuGP(index, qt, m_unit, b)); }
  bool NoGP(ZRLVItem* item, int index, B b, unsigned char qt = 0) {
    return item->GetNuGP(index, qt, m_unit, b).IsEmpty();
  }
  ZRExtendedNumber RankOf(ZRLVItem* item, B b, unsigned char qt = 0) {
    return item->GetNuBieterRangfolge(1, qt, m_unit, b);
  }

  LvProject m_project;
  NuLv m_nu;
  MaskCalcs m_calcs;
  StubEinheit* m_unit = nullptr;
  StubBieter *m_b1 = nullptr, *m_b2 = nullptr, *m_b3 = nullptr;
  StubBieter m_ideal;
  ZRString m_kaw;
};

TEST(NuGroupOtherLv, OfferLvRootAnswersNothing) {
  LvProject project;
  ZRLV* offer = project.AddAnyLV(LvKind::Angebot, "offer");
  ZRLVItem* root = offer->GetLVItemTree()->GetRootItem();
  ASSERT_NE(root, nullptr);
  StubEinheit unit;
  StubBieter bidder;
  EXPECT_TRUE(root->GetNuGP(1, 0, &unit, &bidder).IsEmpty());
  EXPECT_EQ(root->GetNuGP(1), nullptr);
  EXPECT_EQ(root->GetNuGP(1, 0), nullptr);
  auto* group = dynamic_cast<ZRLVNUGroup*>(root);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->HasRang(), 0);
  ZRPtrArray<ZRVergabeEinheit*> units;
  units.Add(&unit);
  EXPECT_EQ(root->GetNUVergabeEinheitenProItem(units), 0);
  EXPECT_EQ(units.GetSize(), 0);
  const ZRFormulaExtendedCurrencyNumber own = root->GetNuEigenKalkulation(1, 0);
  EXPECT_TRUE(own.GetValue().IsEmpty());
  EXPECT_TRUE(own.GetCurrency().IsEmpty());
  EXPECT_TRUE(group->GetNuEPAngleichung(&unit, &bidder, 1).GetValue().IsEmpty());
}

TEST_F(NuGroup, DictionaryCountsEveryRegistrationUpToTheRoot) {
  TabledNuPos* p1 = Add(m_nu.g2);
  TabledNuPos* p2 = Add(m_nu.g2);
  for (ZRLVNUGroup* g : {m_nu.g2, m_nu.g1, static_cast<ZRLVNUGroup*>(m_nu.root)}) {
    const int* count = g->GetVergabeEinheitenDict().FindValue(m_unit);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*count, 2);
  }
  m_nu.g1->ClearAllCalculations();
  EXPECT_EQ(m_nu.g1->HasNUVergabeEinheit(m_unit), 1);
  EXPECT_EQ(p1->RemoveFromVergabeEinheit(m_unit), 1);
  for (ZRLVItem* g : {static_cast<ZRLVItem*>(m_nu.g2), static_cast<ZRLVItem*>(m_nu.g1), static_cast<ZRLVItem*>(m_nu.root)})
    EXPECT_EQ(g->HasNUVergabeEinheit(m_unit), 1);
  EXPECT_EQ(p2->RemoveFromVergabeEinheit(m_unit), 1);
  for (ZRLVItem* g : {static_cast<ZRLVItem*>(m_nu.g2), static_cast<ZRLVItem*>(m_nu.g1), static_cast<ZRLVItem*>(m_nu.root)})
    EXPECT_EQ(g->HasNUVergabeEinheit(m_unit), 0);
}

TEST_F(NuGroup, UnitsOfTheGroupListTheActiveOnesFirst) {
  // A third unit, inactive like the second; the first is the active one.
  auto* third = new StubEinheit;
  m_nu.lv->GetVergabeTree()->AddChildNode(m_nu.lv->GetVergabeTree()->GetRoot(), third);
  AE second = m_nu.units[1];
  TabledNuPos* p = Add(m_nu.g2, second);
  EXPECT_EQ(p->AddToVergabeEinheit(third), 1);
  EXPECT_EQ(p->AddToVergabeEinheit(m_unit), 1);
  ZRPtrArray<ZRVergabeEinheit*> units;
  units.Add(nullptr);  // emptied first
  ASSERT_EQ(m_nu.g1->GetNUVergabeEinheitenProItem(units), 3);
  ASSERT_EQ(units.GetSize(), 3);
  EXPECT_EQ(units[0], m_unit);
  std::vector<AE> inactive{second, third};
  std::sort(inactive.begin(), inactive.end());
  EXPECT_EQ(units[1], inactive[0]);
  EXPECT_EQ(units[2], inactive[1]);
  m_nu.g1->ResetVergabeEinheitenDict();
  EXPECT_EQ(m_nu.g1->GetNUVergabeEinheitenProItem(units), 0);
  EXPECT_EQ(m_nu.g2->HasNUVergabeEinheit(third), 1);
}

TEST_F(NuGroup, FactorsOfGroupAndRootAndRounding) {
  // The position stands directly in G1, the group below the root.
  TabledNuPos* p = Add(m_nu.g1);
  Set(p->gp, 1, m_unit, m_b1, N(100));
  Set(p->gp, 0x4000, m_unit, m_b1, N(50.004));
  Set(p->gp, 1, m_unit, &m_ideal, N(80));
  Set(p->gp, 0x4000, m_unit, &m_ideal, N(40.004));
  m_nu.g1->SetNuAAF(ZRFormulaNumber(ZRNumber(1.1)), m_unit, m_b1);
  m_nu.root->SetNuAAF(ZRFormulaNumber(ZRNumber(1.1)), m_unit, m_b1);
  Calc();
  // A position's total of index 1 already carries the factors of all its
  // groups, the root's included: neither G1 nor the root applies its own
  // again. The price with the position's own factor (0x4000) gets each
  // group's factor once on the way up.
  EXPECT_DOUBLE_EQ(GP(m_nu.g1, 1, m_b1), 100);
  EXPECT_DOUBLE_EQ(GP(m_nu.g1, 0x4000, m_b1), 55);
  EXPECT_DOUBLE_EQ(GP(m_nu.root, 1, m_b1), 100);
  EXPECT_DOUBLE_EQ(GP(m_nu.root, 0x4000, m_b1), 60.5);
  // The sum before the factor, in the calculation currency.
  const ZRExtendedCurrencyNumber ep = m_nu.root->GetNuEP(0x4000, 0, m_unit, m_b1);
  EXPECT_DOUBLE_EQ(Raw(ep.GetValue()), 55);
  EXPECT_EQ(ep.GetCurrency(), "EUR");
  // A computed bidder gets no factor and no rounding, and no rank.
  EXPECT_DOUBLE_EQ(GP(m_nu.root, 1, &m_ideal), 80);
  EXPECT_DOUBLE_EQ(GP(m_nu.root, 0x4000, &m_ideal), 40.004);
  EXPECT_TRUE(RankOf(m_nu.g1, &m_ideal).IsEmpty());
  // Every group answers the root's factor.
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetBieterAAF(m_unit, m_b1)), 1.1);
  // An empty group below has no values at all.
  EXPECT_EQ(m_nu.g2->GetNuGP(1), nullptr);
  EXPECT_TRUE(m_nu.g2->GetNuEigenKalkulation(1, 0).GetValue().IsEmpty());
}

TEST_F(NuGroup, RanksOfGroupsAndOfTheRoot) {
  TabledNuPos* p = Add(m_nu.g2);
  Set(p->gp, 1, m_unit, m_b1, N(1));
  Set(p->gp, 1, m_unit, m_b2, N(1));
  Set(p->gp, 1, m_unit, m_b3, N(3));
  Set(p->gp, 1, m_unit, m_unit->bidderRoot, N(1));
  // The award bidder as a transfer of a bidder's prices leaves it: real, with
  // the awarded bidder's totals. It is no bidder of the unit to be ranked.
  auto* award = static_cast<StubBieter*>(m_unit->bidderRoot);
  award->type = ZRVergabeBieter::TYPE_REAL;
  ASSERT_EQ(award->IsReal(), 1);
  award->gp = N(4);
  // The root ranks the bidders' own totals.
  m_b1->gp = N(5);
  m_b2->gp = N(4);
  m_b3->gp = N(6);
  Calc();
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.g1, m_b1)), 1);
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.g1, m_b2)), 1);
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.g1, m_b3)), 3);
  EXPECT_TRUE(RankOf(m_nu.g1, m_unit->bidderRoot).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.root, m_b2)), 1);
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.root, m_b1)), 2);
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.root, m_b3)), 3);
  EXPECT_TRUE(RankOf(m_nu.root, award).IsEmpty());

  ZRPtrArray<ZRVergabeBieter*> list;
  list.Add(m_b3);  // never emptied here
  EXPECT_EQ(m_nu.g1->GetNuBieterWithRang(1, 0, m_unit, list, 2), 0u);
  EXPECT_EQ(list.GetSize(), 1);
  list.RemoveAll();
  ASSERT_EQ(m_nu.g1->GetNuBieterWithRang(1, 0, m_unit, list, 1), 2u);
  EXPECT_EQ(list[0], m_b2);  // "A" before "C"
  EXPECT_EQ(list[1], m_b1);
  list.RemoveAll();
  ASSERT_EQ(m_nu.g1->GetNuBieterWithRang(1, 0, m_unit, list, 0), 3u);
  EXPECT_EQ(list[2], m_b3);
  EXPECT_TRUE(m_nu.g1->GetNuDeltaGPToRang(1, 0, m_unit, m_b3, 2).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(m_nu.g1->GetNuDeltaGPToRang(1, 0, m_unit, m_b3, 1)), 2);
  // On the root the bidders' own totals stand for their GP.
  EXPECT_DOUBLE_EQ(Raw(m_nu.root->GetNuDeltaGPToRang(1, 0, m_unit, m_b3, 1)), 2);

  // The root told the unit its cheapest bidder.
  ZRPtrArray<ZRVergabeBieter*> cheapest;
  ASSERT_EQ(m_unit->GetGuenstigteRealeBieter(0, cheapest), 1);
  ASSERT_EQ(cheapest.GetSize(), 1);
  EXPECT_EQ(cheapest[0], m_b2);

  m_nu.g1->ClearAllCalculations();
  EXPECT_EQ(m_nu.g1->HasRang(), 1);
  EXPECT_TRUE(RankOf(m_nu.g1, m_b1).IsEmpty());

  // Without any real bidder priced the unit is still told: nobody.
  p->gp[1].RemoveAll();
  Set(p->gp, 1, m_unit, &m_ideal, N(1));
  Calc();
  cheapest.RemoveAll();
  m_unit->GetGuenstigteRealeBieter(0, cheapest);
  EXPECT_EQ(cheapest.GetSize(), 0);
}

TEST_F(NuGroup, BidderWithoutPriceBelowHasNoRankAbove) {
  TabledNuPos* p = Add(m_nu.g2);
  TabledNuPos* q = Add(m_nu.g2);
  Set(p->gp, 1, m_unit, m_b1, N(10));
  Set(p->gp, 1, m_unit, m_b2, N(20));
  Set(q->gp, 1, m_unit, m_b1, N(1));
  m_b1->gp = N(11);
  m_b2->gp = N(20);
  Calc(1);
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.g1, m_b2, 1)), 2);
  // The same run again adds nothing onto the first one.
  Calc(1);
  EXPECT_DOUBLE_EQ(GP(m_nu.g1, 1, m_b1, 1), 11);
  // Now b2 lacks a price in q: no rank in any group, the earlier one goes.
  q->Lacks(m_unit, m_b2);
  Calc(1);
  for (ZRLVItem* g : {static_cast<ZRLVItem*>(m_nu.g2), static_cast<ZRLVItem*>(m_nu.g1), static_cast<ZRLVItem*>(m_nu.root)}) {
    EXPECT_TRUE(RankOf(g, m_b2, 1).IsEmpty());
    EXPECT_DOUBLE_EQ(Raw(RankOf(g, m_b1, 1)), 1);
  }
  // Nor does a bidder whose prices below are gone altogether.
  for (TabledNuPos* x : {p, q}) x->gp[1].RemoveKey(ZRVergabeAnsatzKey(m_unit, m_b1));
  Calc(1);
  for (ZRLVItem* g : {static_cast<ZRLVItem*>(m_nu.g2), static_cast<ZRLVItem*>(m_nu.g1), static_cast<ZRLVItem*>(m_nu.root)})
    EXPECT_TRUE(RankOf(g, m_b1, 1).IsEmpty());
  EXPECT_EQ(m_nu.g1->HasRang(), 1);
}

TEST_F(NuGroup, ChildrenThatAddNothingPerBidder) {
  // One plain priced position, then one child of each kind that adds nothing per bidder.
  TabledNuPos* plain = Add(m_nu.g2);
  Set(plain->gp, 1, m_unit, m_b1, N(10));
  Set(plain->gp, 1, m_unit, m_b2, N(20));
  plain->eigen = N(1.004);

  TabledNuPos* extra = Add(m_nu.g2);  // an extra-cost position (mark 7)
  extra->ownMark = 7;
  Set(extra->gp, 1, m_unit, m_b1, N(100));
  extra->eigen = N(2.003);
  extra->Lacks(m_unit, m_b2);

  ZRLVNachtragItem pending;
  pending.SetStatus(0x8);
  TabledNuPos* open = Add(m_nu.g2);  // a supplement not yet commissioned
  open->supplement = &pending;
  Set(open->gp, 1, m_unit, m_b1, N(1000));
  open->Lacks(m_unit, m_b2);

  auto* alt = new AltNuGroup;
  m_nu.lv->GetLVItemTree()->AddChild(m_nu.g2, alt);
  m_nu.lv->GetLeistItemAggr().Add(alt);
  TabledNuPos* inAlt = Add(alt);
  Set(inAlt->gp, 1, m_unit, m_b1, N(10000));
  inAlt->eigen = N(5);

  alt->CalcNuLVItem(&m_calcs, 0);
  Calc();
  EXPECT_DOUBLE_EQ(GP(m_nu.g2, 1, m_b1), 10);
  // Neither passes on its bidders without price: b2 keeps its rank.
  EXPECT_EQ(m_nu.g2->GetAeNaNBieterSHPtr()->GetCount(), 0);
  EXPECT_DOUBLE_EQ(Raw(RankOf(m_nu.g2, m_b2)), 2);
  // Own costing: every position's total; the alternative group's only into 0x80.
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetNuEigenKalkulation(1, 0).GetValue()), 3.01);
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetNuEigenKalkulation(0x80, 0).GetValue()), 5);
  EXPECT_EQ(m_nu.g2->GetNuEigenKalkulation(1, 0).GetCurrency(), "EUR");
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetGesamtNuEigenKalkulation(0x4000, 0)), 3.01);

  // A group of text positions only has no values per bidder.
  auto* texts = new ZRLVNUGroup;
  m_nu.lv->GetLVItemTree()->AddChild(m_nu.root, texts);
  m_nu.lv->GetLeistItemAggr().Add(texts);
  Add<ZRLVTextPosition>(texts);
  texts->CalcNuLVItem(&m_calcs, 0);
  EXPECT_EQ(texts->GetNuGP(1), nullptr);
  EXPECT_TRUE(texts->GetNuGP(1, 0, m_unit, m_b1).IsEmpty());
}

TEST_F(NuGroup, PairsOfUnitsAndBiddersThatAreGoneAreDropped) {
  AE other = m_nu.units[1];
  TabledNuPos* p = Add(m_nu.g2);
  StubBieter stranger;  // in no unit
  Set(p->gp, 1, m_unit, m_b1, N(10));
  Set(p->gp, 1, m_unit, m_b2, ZRExtendedNumber());  // present without a value
  Set(p->gp, 1, m_unit, &stranger, N(20));
  Set(p->gp, 1, other, m_nu.bidders[1][0], N(30));  // a unit not registered below
  Set(p->eff, 1, m_unit, m_b1, N(5));
  Set(p->eff, 1, m_unit, m_b2, ZRExtendedNumber());
  Calc();
  EXPECT_DOUBLE_EQ(GP(m_nu.g2, 1, m_b1), 10);
  EXPECT_TRUE(NoGP(m_nu.g2, 1, &stranger));
  EXPECT_TRUE(m_nu.g2->GetNuGP(1, 0, other, m_nu.bidders[1][0]).IsEmpty());
  EXPECT_TRUE(m_nu.g2->GetNuEP(1, 0, m_unit, &stranger).GetValue().IsEmpty());
  // No empty value stays in the price tables.
  for (ZRNuBieterTable* t : {m_nu.g2->GetNuGP(1, 0), m_nu.g2->GetNuEPmitAAF(1, 0), m_nu.g2->GetNuEPeffektiv(1, 0)}) {
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < t->GetCount(); ++i) EXPECT_FALSE(t->GetValueAt(i).IsEmpty());
  }
  // A unit marked deleted drops out as well.
  m_unit->SetDeleted(1);
  Calc();
  EXPECT_TRUE(NoGP(m_nu.g2, 1, m_b1));
  m_unit->SetDeleted(0);
}

TEST_F(NuGroup, EffectiveSumsFollowLumpSumsAlternativesAndQuantities) {
  TabledNuPos* base = Add(m_nu.g2);
  TabledNuPos* alt = Add(m_nu.g2);
  alt->alternative = true;
  alt->marks[m_b1] = 5;  // active for b1 only
  base->alternatives.push_back(alt);
  base->menge = 3;
  alt->menge = 2;
  for (TabledNuPos* p : {base, alt}) {
    Set(p->eff, 1, m_unit, m_b1, N(10));
    Set(p->eff, 1, m_unit, m_b2, N(10));
    Set(p->eff, 1, m_unit, &m_ideal, N(4));
  }
  Set(alt->gp, 1, m_unit, m_b1, N(1));  // the active alternative shows its total
  Calc();
  // b1: the active alternative's 10 x 2; b2: the base's 10 x 3.
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetNuEPeffektiv(1, 0, m_unit, m_b1)), 20);
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetNuEPeffektiv(1, 0, m_unit, m_b2)), 30);
  // The alignment of the group: total less effective sum, none when equal.
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetNuEPAngleichung(m_unit, m_b1, 1).GetValue()), 1 - 20);
  Set(alt->gp, 1, m_unit, m_b1, N(20));
  Calc();
  EXPECT_TRUE(m_nu.g2->GetNuEPAngleichung(m_unit, m_b1, 1).GetValue().IsEmpty());
  // A bidder calculating with its own quantities takes them.
  m_b2->SetCalkBieterMengen(1);
  m_ideal.SetCalkBieterMengen(1);
  Calc();
  EXPECT_DOUBLE_EQ(Raw(m_nu.g2->GetNuEPeffektiv(1, 0, m_unit, &m_ideal)), 4 * 3);
}

TEST_F(NuGroup, ReLeGroupForAUnit) {
  EXPECT_TRUE(m_nu.g2->IsReLeGroupForAE(m_unit));
  TabledNuPos* p = Add(m_nu.g2, m_nu.units[1]);  // not in m_unit: passes
  EXPECT_TRUE(m_nu.g1->IsReLeGroupForAE(m_unit));
  p->AddToVergabeEinheit(m_unit);
  EXPECT_FALSE(m_nu.g1->IsReLeGroupForAE(m_unit));
  p->SetReLePos(true);
  EXPECT_TRUE(m_nu.g1->IsReLeGroupForAE(m_unit));
  Add<ZRLVTextPosition>(m_nu.g2);
  EXPECT_FALSE(m_nu.g1->IsReLeGroupForAE(m_unit));
}

TEST_F(NuGroup, AlignedPositionsAreCounted) {
  TabledNuPos* p = Add(m_nu.g2);
  TabledNuPos* q = Add(m_nu.g2);
  auto* alt = new AltNuGroup;
  m_nu.lv->GetLVItemTree()->AddChild(m_nu.g1, alt);
  m_nu.lv->GetLeistItemAggr().Add(alt);
  TabledNuPos* extraInAlt = Add(alt);
  extraInAlt->ownMark = 7;
  for (TabledNuPos* x : {p, q, extraInAlt}) x->alignment[m_b1] = ZRExtendedCurrencyNumber(ZRNumber(1), "EUR");
  EXPECT_EQ(m_nu.g1->GetAnzAngleglichenerPositionen(m_unit, m_b1), 2);
  EXPECT_EQ(m_nu.g1->GetAnzAngleglichenerPositionen(m_unit, m_b2), 0);
}

TEST_F(NuGroup, CopiesStartWithoutValuesOrApproaches) {
  TabledNuPos* p = Add(m_nu.g2);
  Set(p->gp, 1, m_unit, m_b1, N(10));
  m_nu.g2->SetNuAAF(ZRFormulaNumber(ZRNumber(2)), m_unit, m_b1);
  Calc();
  ASSERT_DOUBLE_EQ(GP(m_nu.g2, 1, m_b1), 10);
  std::unique_ptr<ZRModelObject> dup(m_nu.g2->Dup());
  auto* copy = dynamic_cast<ZRLVNUGroup*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNuGP(1), nullptr);
  EXPECT_EQ(copy->GetVergabeAnsatz(), nullptr);
  EXPECT_EQ(copy->HasRang(), 0);
  // Assignment takes the group part only: the target's values go, its approaches stay.
  *m_nu.g1 = *m_nu.g2;
  EXPECT_TRUE(NoGP(m_nu.g1, 1, m_b1));
  EXPECT_NE(m_nu.g1->GetVergabeAnsatz(), m_nu.g2->GetVergabeAnsatz());
  EXPECT_DOUBLE_EQ(GP(m_nu.g2, 1, m_b1), 10);
}

TEST_F(NuGroup, StoringUnderAnIndexNotMadeIsRefused) {
  EXPECT_THROW(m_nu.g1->SetNuEigenKalkulation(1, 0, N(1)), ZRException);
  EXPECT_THROW(m_nu.g1->SetNuGdV(0x4000, 0, N(1)), ZRException);
  EXPECT_TRUE(m_nu.g1->GetNuGdV(1, 0).GetValue().IsEmpty());
  EXPECT_TRUE(m_nu.g1->GetGesamtNuVergabe(1, 0).IsEmpty());
}

}  // namespace subcontract_nu_group_test
