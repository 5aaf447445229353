// The subcontracting interface every item carries and the mix-in of the
// subcontractor items: neutral answers, derived values, finding and
// creating approaches through the tree and its cache.

#include <gtest/gtest.h>

#include "common/ItemFixture.h"
#include "common/NuFixture.h"
#include "support/ZRException.h"

namespace subcontract_nu_item_test {

using namespace korvel::test;

namespace {

// An item whose totals per bidder the test sets (GP and EP with AAF).
class GpItem : public ZRLVPosition {
 public:
  std::map<ZRVergabeBieter*, double> gp;
  std::map<ZRVergabeBieter*, double> ep;
  ZRExtendedNumber GetNuGP(int, QT, AE, B b) override {
    auto it = gp.find(b);
    return it == gp.end() ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(it->second));
  }
  ZRExtendedNumber GetNuEPmitAAF(int, QT, AE, B b) override {
    auto it = ep.find(b);
    return it == ep.end() ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(it->second));
  }
  using ZRLVPosition::GetNuEPmitAAF;
  using ZRLVPosition::GetNuGP;
};

// A subcontractor group that records what its award-unit dictionary receives.
class SpyGroup : public ZRLVNUGroup {
 public:
  int dictCalls = 0;
  void AddToVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>& units) override {
    ++dictCalls;
    EXPECT_EQ(units.GetSize(), 1);
  }
};

}  // namespace

TEST(NuItemInterface, AnItemOfAnOfferLvAnswersNeutrally) {
  LvProject project;
  ItemTree tree(project.AddSpyLV(LvKind::Angebot));
  ZRLVPosition* pos = tree.AddPosition(tree.Root());
  StubEinheit unit;
  unit.IncrRefCounter();
  StubBieter bidder;
  bidder.IncrRefCounter();
  ZRLVNUItem* nu = pos;
  auto expectNoValue = [](const ZRExtendedNumber& v) {
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetRawStatus(), 16);
  };
  auto expectNoCurrency = [](const ZRExtendedCurrencyNumber& v) {
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetRawStatus(), 16);
    EXPECT_TRUE(v.GetCurrency().empty());
  };
  expectNoValue(nu->GetNuDeltaEP(&unit, &bidder));
  expectNoValue(nu->GetGesamtNuEigenKalkulation(1, 0));
  expectNoValue(nu->GetNuGP(1, 0, &unit, &bidder));
  expectNoValue(nu->GetNuDeltaGP(1, 0, &unit, &bidder));
  expectNoValue(nu->GetNuDeltaProzent(1, 0, &unit, &bidder));
  expectNoValue(nu->GetNuDeltaEPmitAAF(1, 0, &unit, &bidder));
  expectNoValue(nu->GetNuBieterRangfolge(1, 0, &unit, &bidder));
  expectNoValue(nu->GetNuParentGesamtAAF(&unit, &bidder));
  expectNoCurrency(nu->GetNuEP(1, 0, &unit, &bidder));
  expectNoCurrency(nu->GetNuGdV());
  expectNoCurrency(nu->GetNuVergabe(1, 0));
  expectNoCurrency(nu->GetNuEigenKalkulation());
  EXPECT_EQ(nu->GetNuDeltaEP(), nullptr);
  EXPECT_EQ(nu->GetNuGP(), nullptr);
  EXPECT_EQ(nu->GetNuGP(1, 0), nullptr);
  EXPECT_EQ(nu->GetNuEPmitAAF(1, 0), nullptr);
  EXPECT_EQ(nu->IsLVNUItemPosition(), 0);
  EXPECT_FALSE(nu->IsLVNUItemGroup());
  EXPECT_FALSE(nu->IsReLePos());
  EXPECT_EQ(nu->HasNUVergabeEinheit(&unit), 0);
  ZRPtrArray<ZRVergabeEinheit*> units;
  EXPECT_EQ(nu->GetNUVergabeEinheitenProItem(units), 0);
  EXPECT_EQ(units.GetSize(), 0);
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(nu->GetVergabeAnsatz(&unit, &bidder, parent), nullptr);
  ZRVergabeAnsatz* out = nullptr;
  EXPECT_EQ(nu->CreateVergabeAnsatz(&unit, &bidder, out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(nu->GetNuBemerkung(&unit, &bidder).empty());
  // Without approach the factor is 1 without formula; setting one changes nothing.
  ZRFormulaNumber aaf = nu->GetNuAAF(&unit, &bidder);
  EXPECT_EQ(aaf.ToDouble(), 1.0);
  EXPECT_FALSE(aaf.HasFormula());
  nu->SetNuAAF(ZRFormulaNumber(ZRNumber(2)), &unit, &bidder);
  EXPECT_EQ(nu->GetNuAAF(&unit, &bidder).ToDouble(), 1.0);
  // The by-value accessors answer value and code, without status or formula.
  EXPECT_TRUE(nu->GetMFNuGdV().IsEmpty());
  EXPECT_TRUE(nu->GetMFNuEigenkalkulation().GetCurrency().empty());
}

TEST(NuItemInterface, DeltasBetweenBiddersAndAgainstTheReferenceBidder) {
  StubEinheit unit;
  unit.IncrRefCounter();
  StubBieter b1, b2, ref, own, gdv;
  own.type = ZRVergabeBieter::TYPE_EIGENKALK;
  gdv.type = ZRVergabeBieter::TYPE_GDV;
  GpItem item;
  item.gp = {{&b1, 150}, {&b2, 100}, {&ref, 0}};
  item.ep = {{&b1, 12}, {&b2, 10}, {&own, 9}, {&gdv, 8}};

  struct Case {
    const char* name;
    ZRVergabeBieter* b;
    ZRVergabeBieter* b2;
    bool hasValue;
    double value;
  };
  for (const Case& c : {Case{"plus half", &b1, &b2, true, 50}, Case{"equal totals", &b2, &b2, true, 0},
                        Case{"base zero", &b1, &ref, false, 0}, Case{"base empty", &b1, &own, false, 0},
                        Case{"own empty", &own, &b1, false, 0}}) {
    SCOPED_TRACE(c.name);
    ZRExtendedNumber p = item.GetNuDeltaProzent(1, 0, &unit, c.b, c.b2);
    EXPECT_EQ(!p.IsEmpty(), c.hasValue);
    if (c.hasValue) {
      EXPECT_DOUBLE_EQ(p.ToDouble(), c.value);
    }
  }
  EXPECT_DOUBLE_EQ(item.GetNuDeltaGP(1, 0, &unit, &b1, &b2).ToDouble(), 50);
  EXPECT_DOUBLE_EQ(item.GetNuDeltaEPmitAAF(1, 0, &unit, &b1, &b2).ToDouble(), 2);
  EXPECT_TRUE(item.GetNuDeltaEPmitAAF(1, 0, &unit, &b1, &ref).IsEmpty());

  // Against the reference bidder: none named, none given.
  EXPECT_TRUE(item.GetNuDeltaGP(1, 0, &unit, &b1).IsEmpty());
  unit.namesReference = true;
  unit.reference = {&b2};
  EXPECT_DOUBLE_EQ(item.GetNuDeltaGP(1, 0, &unit, &b1).ToDouble(), 50);
  EXPECT_DOUBLE_EQ(item.GetNuDeltaProzent(1, 0, &unit, &b1).ToDouble(), 50);
  EXPECT_DOUBLE_EQ(item.GetNuDeltaEPmitAAF(1, 0, &unit, &b1).ToDouble(), 2);
  // A null, own-costing or GdV bidder has no delta with AAF.
  EXPECT_TRUE(item.GetNuDeltaEPmitAAF(1, 0, &unit, nullptr).IsEmpty());
  EXPECT_TRUE(item.GetNuDeltaEPmitAAF(1, 0, &unit, &own).IsEmpty());
  EXPECT_TRUE(item.GetNuDeltaEPmitAAF(1, 0, &unit, &gdv).IsEmpty());
  EXPECT_TRUE(item.GetNuDeltaGP(1, 0, &unit, nullptr).IsEmpty());
  EXPECT_TRUE(item.GetNuDeltaProzent(1, 0, &unit, nullptr).IsEmpty());

  // The unit says it names a reference bidder but lists none: the list's range error.
  unit.reference.clear();
  EXPECT_THROW(item.GetNuDeltaGP(1, 0, &unit, &b1), ZRRangeException);
  EXPECT_TRUE(item.GetNuDeltaGP(1, 0, &unit, nullptr).IsEmpty());
}

TEST(NuItemInterface, OnTheLvRootARealBiddersOwnTotalCounts) {
  NuLv nu;
  LvProject project;
  nu = MakeNuLv(project, 1, 2);
  StubBieter* b1 = nu.bidders[0][0];
  StubBieter* b2 = nu.bidders[0][1];
  b1->gp = ZRExtendedNumber(ZRNumber(120));
  b2->gp = ZRExtendedNumber(ZRNumber(100));
  EXPECT_DOUBLE_EQ(nu.root->GetNuDeltaGP(1, 0, nu.units[0], b1, b2).ToDouble(), 20);
  EXPECT_DOUBLE_EQ(nu.root->GetNuDeltaProzent(1, 0, nu.units[0], b1, b2).ToDouble(), 20);
  // Below the root the item's own values count (a group has none).
  EXPECT_TRUE(nu.g1->GetNuDeltaGP(1, 0, nu.units[0], b1, b2).IsEmpty());
}

TEST(NuItemMixIn, ApproachesAreCreatedOnlyForRealBiddersOfTheLvsUnits) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 2, 2);
  StubEinheit* ae = nu.units[0];
  StubBieter* b = nu.bidders[0][0];
  StubBieter* otherUnitsBidder = nu.bidders[1][0];
  StubBieter notReal;
  notReal.IncrRefCounter();
  notReal.type = ZRVergabeBieter::TYPE_IDEAL;
  StubEinheit foreignUnit;
  foreignUnit.IncrRefCounter();
  foreignUnit.realBidders = {b};
  ZRVergabeAnsatz* out = nullptr;

  struct Refusal {
    const char* name;
    ZRVergabeEinheit* unit;
    ZRVergabeBieter* bidder;
  };
  for (const Refusal& r : {Refusal{"no unit", nullptr, b}, Refusal{"no bidder", ae, nullptr},
                           Refusal{"not real", ae, &notReal}, Refusal{"not the LV's unit", &foreignUnit, b},
                           Refusal{"not the unit's bidder", ae, otherUnitsBidder}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(nu.g2->CreateVergabeAnsatz(r.unit, r.bidder, out), 0);
    EXPECT_EQ(nu.g2->GetVergabeAnsatz(), nullptr);
  }
  // An item outside a subcontractor LV makes none.
  ZRLVNUGroup loose;
  EXPECT_EQ(loose.CreateVergabeAnsatz(ae, b, out), 0);

  // Root, award-unit node (last child) and bidder approach.
  ASSERT_EQ(nu.g2->CreateVergabeAnsatz(ae, b, out), 1);
  ZRVergabeAnsatzRoot* root = nu.g2->NuGetVergabeAnsatz();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetLvLeistungsItemRef(), nu.g2);
  ASSERT_EQ(root->GetNumChilds(), 1);
  auto* unitNode = static_cast<ZRVergabeAnsatz*>(root->GetChildAt(0));
  EXPECT_EQ(unitNode->GetVergabeEinheit(), ae);
  EXPECT_EQ(unitNode->GetVergabeBieter(), nullptr);
  EXPECT_EQ(unitNode->GetChildAt(0), out);
  EXPECT_EQ(out->GetVergabeEinheit(), ae);
  EXPECT_EQ(out->GetVergabeBieter(), b);
  EXPECT_EQ(out->GetLvLeistungsItemRef(), nu.g2);
  EXPECT_EQ(out->GetLV(), nu.lv);
  EXPECT_EQ(out->GetNuKennzeichen(), 6);
  EXPECT_TRUE(nu.lv->IsModified());

  // The award bidder of the unit is accepted as well; the same unit node takes it.
  ZRVergabeAnsatz* awardApproach = nullptr;
  StubBieter* award = static_cast<StubBieter*>(ae->bidderRoot);
  award->type = ZRVergabeBieter::TYPE_REAL;  // the rule asks for real bidders first
  EXPECT_EQ(nu.g2->CreateVergabeAnsatz(ae, award, awardApproach), 1);
  EXPECT_EQ(unitNode->GetNumChilds(), 2);

  // A second call answers the same approach.
  ZRVergabeAnsatz* again = nullptr;
  EXPECT_EQ(nu.g2->CreateVergabeAnsatz(ae, b, again), 1);
  EXPECT_EQ(again, out);
  // The second unit gets a node of its own, last.
  ZRVergabeAnsatz* second = nullptr;
  EXPECT_EQ(nu.g2->CreateVergabeAnsatz(nu.units[1], otherUnitsBidder, second), 1);
  EXPECT_EQ(root->GetNumChilds(), 2);
  EXPECT_EQ(static_cast<ZRVergabeAnsatz*>(root->GetChildAt(1))->GetVergabeEinheit(), nu.units[1]);

  // Remarks go to the approach of a real bidder only.
  nu.g2->SetNuBemerkung("geprüft", ae, b);
  EXPECT_EQ(nu.g2->GetNuBemerkung(ae, b), "geprüft");
  nu.g2->SetNuBemerkung("x", ae, &notReal);
  EXPECT_TRUE(nu.g2->GetNuBemerkung(ae, &notReal).empty());
  // The factor goes through the approach.
  nu.g2->SetNuAAF(ZRFormulaNumber(ZRNumber(1.2)), ae, b);
  EXPECT_DOUBLE_EQ(nu.g2->GetNuAAF(ae, b).ToDouble(), 1.2);
}

TEST(NuItemMixIn, TheParentGroupHearsOfANewUnitNodeOnly) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 2, 2);
  auto* spy = new SpyGroup;
  nu.lv->GetLVItemTree()->AddChild(nu.g1, spy);
  nu.lv->GetLeistItemAggr().Add(spy);
  auto* child = new ZRLVNUGroup;
  nu.lv->GetLVItemTree()->AddChild(spy, child);
  nu.lv->GetLeistItemAggr().Add(child);

  ZRVergabeAnsatz* out = nullptr;
  ASSERT_EQ(child->CreateVergabeAnsatz(nu.units[0], nu.bidders[0][0], out), 1);
  EXPECT_EQ(spy->dictCalls, 1);
  ASSERT_EQ(child->CreateVergabeAnsatz(nu.units[0], nu.bidders[0][1], out), 1);
  EXPECT_EQ(spy->dictCalls, 1);  // the unit node was there already
  ASSERT_EQ(child->CreateVergabeAnsatz(nu.units[1], nu.bidders[1][0], out), 1);
  EXPECT_EQ(spy->dictCalls, 2);
}

TEST(NuItemMixIn, FindingWalksForTheUnitNodeAndCachesBidderApproaches) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 2, 2);
  StubEinheit* ae = nu.units[0];
  StubBieter* b = nu.bidders[0][0];
  ZRVergabeAnsatz* out = nullptr;
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, b, parent), nullptr);  // no root yet
  ASSERT_EQ(nu.g2->CreateVergabeAnsatz(ae, b, out), 1);
  ASSERT_EQ(nu.g2->CreateVergabeAnsatz(nu.units[1], nu.bidders[1][1], out), 1);
  nu.g2->RemoveAllVergabeAnsatzSH();
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 0);

  // The unit node is found by walking and never cached.
  ZRVergabeAnsatz* unitNode = nu.g2->GetVergabeAnsatz(ae, nullptr, parent);
  ASSERT_NE(unitNode, nullptr);
  EXPECT_EQ(parent, unitNode);
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 0);
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, nullptr, parent), unitNode);

  // A bidder approach is cached on its first find; parent is its unit node.
  ZRVergabeAnsatz* found = nu.g2->GetVergabeAnsatz(ae, b, parent);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(parent, unitNode);
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 1);
  parent = nullptr;
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, b, parent), found);
  EXPECT_EQ(parent, unitNode);
  // A bidder without approach, a non-real bidder, a null unit: nothing.
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, nu.bidders[0][1], parent), nullptr);
  EXPECT_EQ(parent, unitNode);
  StubBieter notReal;
  notReal.IncrRefCounter();
  notReal.type = ZRVergabeBieter::TYPE_MITTEL;
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, &notReal, parent), nullptr);
  EXPECT_EQ(parent, nullptr);
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(nullptr, b, parent), nullptr);

  // Dropping a unit's keys leaves the other unit's.
  nu.g2->GetVergabeAnsatz(nu.units[1], nu.bidders[1][1], parent);
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 2);
  nu.g2->RemoveFromVergabeAnsatzSHAt(ae);
  ASSERT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 1);
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetKeyAt(0).GetVergabeEinheit(), nu.units[1]);
  nu.g2->RemoveFromVergabeAnsatzSH(ZRVergabeAnsatzKey(nu.units[1], nu.bidders[1][1]));
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 0);
  // The tree still holds every approach.
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, b, parent), found);
}

TEST(NuItemMixIn, ParentFactorsMultiplyWhatTheAncestorsHold) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 1);
  StubEinheit* ae = nu.units[0];
  StubBieter* b = nu.bidders[0][0];
  // No factor anywhere: no value, not 1; the LV root itself: no value.
  EXPECT_TRUE(nu.g2->GetNuParentGesamtAAF(ae, b).IsEmpty());
  EXPECT_TRUE(nu.root->GetNuParentGesamtAAF(ae, b).IsEmpty());

  nu.root->SetNuAAF(ZRFormulaNumber(ZRNumber(2)), ae, b);
  ZRExtendedNumber f1 = nu.g1->GetNuParentGesamtAAF(ae, b);
  EXPECT_DOUBLE_EQ(f1.ToDouble(), 2);
  EXPECT_EQ(f1.GetStatus(), 16);
  EXPECT_DOUBLE_EQ(nu.g2->GetNuParentGesamtAAF(ae, b).ToDouble(), 2);
  nu.g1->SetNuAAF(ZRFormulaNumber(ZRNumber(1.5)), ae, b);
  EXPECT_DOUBLE_EQ(nu.g2->GetNuParentGesamtAAF(ae, b).ToDouble(), 3);
  EXPECT_DOUBLE_EQ(nu.g1->GetNuParentGesamtAAF(ae, b).ToDouble(), 2);
}

TEST(NuItemMixIn, CopiesStartWithoutApproachesAndReInitializeEmptiesOnlyTheOwnTree) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 2);
  StubEinheit* ae = nu.units[0];
  ZRVergabeAnsatz* out = nullptr;
  ASSERT_EQ(nu.g2->CreateVergabeAnsatz(ae, nu.bidders[0][0], out), 1);

  ZRLVNUGroup copy(*nu.g2);
  EXPECT_EQ(copy.GetVergabeAnsatz(), nullptr);
  EXPECT_EQ(copy.GetVergabeAnsatzCache().GetCount(), 0);
  std::unique_ptr<ZRLVNUGroup> dup(static_cast<ZRLVNUGroup*>(nu.g2->Dup()));
  EXPECT_EQ(dup->GetVergabeAnsatz(), nullptr);
  ZRLVNUGroup assigned;
  assigned = *nu.g2;
  EXPECT_EQ(assigned.GetVergabeAnsatz(), nullptr);
  // Re-initialising the copies leaves the original's approaches alone.
  copy.ReInitialize();
  assigned.ReInitialize();
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(ae, nu.bidders[0][0], parent), out);
  EXPECT_EQ(out->GetBieterFaktor().ToDouble(), 1.0);

  nu.g2->ReInitialize();
  EXPECT_EQ(nu.g2->GetVergabeAnsatz(), nullptr);
  EXPECT_EQ(nu.g2->GetVergabeAnsatzCache().GetCount(), 0);
}

}  // namespace subcontract_nu_item_test
