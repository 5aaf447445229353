// The conditions of a bidder: value as plain factor times base, copies,
// equality and storage beside the bidder.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "common/NuFixture.h"
#include "subcontract/ZRLvNuGeneralie.h"

namespace subcontract_nu_generalie_test {

using namespace korvel::test;

// The factor is plain, so 3 means three times the base and not three percent: 0.05 x 1000 gives 50
// and 3 x -200 gives -600. An empty percentage or an empty base must give an empty value, never 0,
// which is why emptiness is checked apart from the number.
TEST(NuGeneralie, ValueIsThePercentageAsPlainFactorTimesTheBase) {
  struct Case {
    ZRNumber prozent;
    ZRExtendedNumber base;
    bool empty;
    double value;
  };
  const Case cases[] = {{ZRNumber(0.05), ZRExtendedNumber(ZRNumber(1000)), false, 50.0},
                        {ZRNumber(3), ZRExtendedNumber(ZRNumber(-200)), false, -600.0},
                        {ZRNumber(), ZRExtendedNumber(ZRNumber(1000)), true, 0},
                        {ZRNumber(0.05), ZRExtendedNumber(), true, 0}};
  for (const Case& c : cases) {
    ZRLvNuGeneralie g;
    g.SetProzent(c.prozent);
    // Clearing the mark after the setter lets the last check show that CalcValue alone does not
    // mark the condition as modified.
    g.SetModified(0);
    g.CalcValue(c.base);
    EXPECT_EQ(g.GetValue().IsEmpty(), c.empty);
    if (!c.empty) {
      EXPECT_DOUBLE_EQ(g.GetValue().ToDouble(), c.value);
    }
    EXPECT_FALSE(g.IsModified());
  }
}

// Sets assignment against Dup: assignment leaves the target's value, parent and modified mark as
// they were, while Dup carries the parent and the calculated value along.
TEST(NuGeneralie, AssignmentTakesDesignationAndPercentageOnly) {
  ZRVergabeBieter bidder;
  ZRLvNuGeneralie source;
  source.SetBez("Skonto");
  source.SetProzent(ZRNumber(0.02));
  source.SetParentBieter(&bidder);
  // Gives the source a value of 0.02 x 100 = 2, so that the empty value after assignment and the
  // 2.0 in the duplicate tell the two ways of copying apart.
  source.CalcValue(ZRExtendedNumber(ZRNumber(100)));

  ZRLvNuGeneralie assigned;
  assigned.SetModified(0);
  assigned = source;
  EXPECT_EQ(assigned.GetBez(), "Skonto");
  EXPECT_EQ(assigned.GetProzent(), ZRNumber(0.02));
  EXPECT_TRUE(assigned.GetValue().IsEmpty());
  EXPECT_EQ(assigned.GetParentBieter(), nullptr);
  EXPECT_FALSE(assigned.IsModified());
  // The source has a value and a parent here and the target has neither, so equality must ignore
  // both.
  EXPECT_TRUE(assigned == source);

  std::unique_ptr<ZRModelObject> dup(source.Dup());
  auto* copy = dynamic_cast<ZRLvNuGeneralie*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParentBieter(), &bidder);
  EXPECT_DOUBLE_EQ(copy->GetValue().ToDouble(), 2.0);

  // Equality is exact in the designation and the percentage; an unchanged value sets no mark.
  assigned.SetModified(0);
  assigned.SetBez("Skonto");
  assigned.SetProzent(ZRNumber(0.02));
  EXPECT_FALSE(assigned.IsModified());
  assigned.SetBez("skonto");
  EXPECT_TRUE(assigned.IsModified());
  EXPECT_FALSE(assigned == source);
  // Putting the designation back leaves the percentage, 0.03 against 0.02, as the only difference
  // for the next comparison.
  assigned.SetBez("Skonto");
  assigned.SetProzent(ZRNumber(0.03));
  EXPECT_FALSE(assigned == source);
}

TEST(NuGeneralie, ConditionsComeBackWithTheirBidder) {
  NuAward t;
  ZRVergabeBieter* b = t.a.bidders[0];
  auto* g = new ZRLvNuGeneralie;
  g->SetBez("Nachlass");
  g->SetProzent(ZRNumber(0.04));
  // The condition is handed over to the bidder's aggregate; the test does not delete it
  // afterwards.
  b->GetGeneralienAggr().Add(g);
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu.lv));
  const ZRPObjId bidderId = b->GetObjId(), conditionId = g->GetObjId();

  // A second database object on the same path makes the checks read what was stored rather than
  // the objects still in memory.
  auto db = ZRDatabase::Open(t.project.GetPath().string());
  ASSERT_NE(db->LoadObject(t.nu.lv->GetObjId()), nullptr);
  auto* backBidder = dynamic_cast<ZRVergabeBieter*>(db->LoadObject(bidderId));
  auto* back = dynamic_cast<ZRLvNuGeneralie*>(db->LoadObject(conditionId));
  ASSERT_NE(backBidder, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBez(), "Nachlass");
  EXPECT_EQ(back->GetProzent(), ZRNumber(0.04));
  // CalcValue never ran on this condition, so the check shows that loading does not calculate a
  // value by itself.
  EXPECT_TRUE(back->GetValue().IsEmpty());
  EXPECT_EQ(backBidder->GetGeneralienAggr().GetCount(), 1);
}

namespace {
// Conditions proposed for a bidder: (designation, percentage) pairs.
struct Conditions {
  std::vector<std::unique_ptr<ZRLvNuGeneralie>> owned;
  // Borrowed pointers into the owned conditions, valid only while this object lives. A temporary
  // passed straight into a call lasts until that full expression ends, which is long enough for
  // the call.
  ZRPtrArray<ZRLvNuGeneralie*> list;
  Conditions(std::initializer_list<std::pair<const char*, double>> given) {
    for (const auto& [bez, prozent] : given) {
      owned.push_back(std::make_unique<ZRLvNuGeneralie>());
      owned.back()->SetBez(bez);
      owned.back()->SetProzent(ZRNumber(prozent));
      // The pointer stays valid when the vector grows, because only the unique_ptr moves and not
      // the condition it holds.
      list.Add(owned.back().get());
    }
  }
};

// Returns the bidder's own object, or null when no designation matches exactly; tests use the
// pointer to tell a kept condition from a replaced one.
ZRLvNuGeneralie* ByBez(ZRVergabeBieter& bidder, const ZRString& bez) {
  ZRPtrArray<ZRLvNuGeneralie*> all;
  bidder.GetGeneralien(all);
  for (int i = 0; i < all.GetSize(); ++i)
    if (all[i]->GetBez() == bez) return all[i];
  return nullptr;
}
}  // namespace

TEST(NuGeneralie, BidderMatchesConditionsByTheirExactDesignation) {
  NuAward t;
  ZRVergabeBieter& b = *t.a.bidders[0];
  Conditions given{{"Skonto", 0.02}, {"Nachlass", 0.03}};
  EXPECT_TRUE(b.SetGeneralien(given.list));
  EXPECT_EQ(b.GetAnzahlGeneralien(), 2);
  ZRLvNuGeneralie* skonto = ByBez(b, "Skonto");
  ZRLvNuGeneralie* nachlass = ByBez(b, "Nachlass");
  ASSERT_NE(skonto, nullptr);
  ASSERT_NE(nachlass, nullptr);
  EXPECT_NE(skonto, given.list[0]);  // the bidder keeps its own
  EXPECT_EQ(skonto->GetParentBieter(), &b);
  EXPECT_EQ(skonto->GetBo(), t.nu.lv);
  // Without a parent bidder there is no way to an LV, so the answer is null.
  EXPECT_EQ(ZRLvNuGeneralie().GetBo(), nullptr);
  EXPECT_TRUE(b.IsModified());

  // Another letter case is another condition; the old one goes.
  EXPECT_TRUE(b.SetGeneralien(Conditions{{"skonto", 0.05}, {"Nachlass", 0.04}}.list));
  EXPECT_EQ(b.GetAnzahlGeneralien(), 2);
  // The same pointer as before shows that a matching condition is updated in place, from 0.03 to
  // 0.04, and not replaced.
  EXPECT_EQ(ByBez(b, "Nachlass"), nachlass);
  EXPECT_EQ(nachlass->GetProzent(), ZRNumber(0.04));
  EXPECT_EQ(ByBez(b, "Skonto"), nullptr);
  // The old pointer is still read here, so a dropped condition has to be marked deleted and not
  // freed at once.
  EXPECT_TRUE(skonto->IsDeleted());
  ASSERT_NE(ByBez(b, "skonto"), nullptr);
  EXPECT_EQ(ByBez(b, "skonto")->GetProzent(), ZRNumber(0.05));
}

TEST(NuGeneralie, CopiesOfABidderOwnTheirConditionsAndStoreThem) {
  NuAward t;
  ZRVergabeBieter& b = *t.a.bidders[1];
  b.SetGeneralien(Conditions{{"Skonto", 0.02}, {"Nachlass", 0.03}}.list);

  ZRVergabeBieter copy(b);
  EXPECT_EQ(copy.GetAnzahlGeneralien(), 2);
  ZRLvNuGeneralie* own = ByBez(copy, "Skonto");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, ByBez(b, "Skonto"));
  // The copied condition must point to the new bidder; a parent left at the source would tie it to
  // the wrong one.
  EXPECT_EQ(own->GetParentBieter(), &copy);
  EXPECT_EQ(own->GetProzent(), ZRNumber(0.02));
  ZRVergabeBieter without;
  // With false as second argument the conditions are left out of the copy.
  without.Copy(b, false);
  EXPECT_EQ(without.GetAnzahlGeneralien(), 0);

  // The award bidder becomes a copy of the awarded one, conditions included.
  t.a.award->Copy(b, true);
  EXPECT_EQ(t.a.award->GetAnzahlGeneralien(), 2);
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu.lv));
  auto db = ZRDatabase::Open(t.project.GetPath().string());
  ASSERT_NE(db->LoadObject(t.nu.lv->GetObjId()), nullptr);
  auto* award = dynamic_cast<ZRVergabeBieterRoot*>(db->LoadObject(t.a.award->GetObjId()));
  ASSERT_NE(award, nullptr);
  ZRLvNuGeneralie* back = ByBez(*award, "Nachlass");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetProzent(), ZRNumber(0.03));
  EXPECT_EQ(award->GetAnzahlGeneralien(), 2);
}

}  // namespace subcontract_nu_generalie_test
