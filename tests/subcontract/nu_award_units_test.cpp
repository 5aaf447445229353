// What the subcontractor LV does with its award units and bidders: the
// ordered lists, the active unit, the new order, new bidders, the approaches
// of a unit (found, removed), the positions shared with awarded units, and
// the award-unit dictionaries of its groups.

#include <gtest/gtest.h>

#include <vector>

#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDocFactory.h"

namespace subcontract_nu_award_units_test {

using namespace korvel::test;

namespace {

using UnitPosition = NuTestPosition;

// A group that records how its award-unit dictionary is filled.
class DictGroup : public ZRLVNUGroup {
 public:
  int resets = 0;
  std::vector<ZRVergabeEinheit*> added;
  // Replaces the filling of the real dictionary without calling the base class, so after an update
  // only the recorded calls can be checked. Clearing here means that whatever is left in added
  // came after the last reset.
  void ResetVergabeEinheitenDict() override {
    ++resets;
    added.clear();
  }
  // Appends in call order and keeps duplicates, so a unit passed twice would show up in the
  // comparison of added.
  void AddToVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>& units) override {
    for (int i = 0; i < units.GetSize(); ++i) added.push_back(units[i]);
  }
};

// Copies the pointers in array order, so that one EXPECT_EQ checks both the members and their
// order.
std::vector<ZRVergabeEinheit*> ToVector(const ZRPtrArray<ZRVergabeEinheit*>& units) {
  return std::vector<ZRVergabeEinheit*>(units.begin(), units.end());
}

// An LV with three real units A, B, C of two bidders each, and position
// items below g1 (in the LV's item aggregate).
struct Units {
  // The order of these members matters: nu is built from project and the awards from nu, and
  // members are initialised in the order they are declared.
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "A", 2);
  RealAward b = AddRealAward(nu, "B", 2);
  RealAward c = AddRealAward(nu, "C", 2);
  // Enters the new item in two places, the tree below g1 and the LV's item aggregate. Both are
  // separate calls, so an item added to one only would be incomplete for the tests below.
  UnitPosition* Position() {
    auto* p = new UnitPosition;
    nu.lv->GetLVItemTree()->AddChild(nu.g1, p);
    nu.lv->GetLeistItemAggr().Add(p);
    return p;
  }
  // Gives the position the approach of the award's bidder.
  static void Price(UnitPosition* p, const RealAward& award, int bidder) {
    // The ASSERT only leaves this helper, not the calling test, which runs on with the failure
    // recorded. The bidder index must be 0 or 1, as each award here has two bidders.
    ZRVergabeAnsatz* approach = nullptr;
    ASSERT_EQ(p->CreateVergabeAnsatz(award.unit, award.bidders[static_cast<std::size_t>(bidder)], approach), 1);
  }
};

}  // namespace

TEST(NuAwardUnits, UnitsAreListedByPositionShortAndLongDesignation) {
  Units t;
  // A and B tie on position and on the short designation "X", so only the long one separates them:
  // "eins" puts B before "zwei" of A.
  t.a.unit->SetKurzBez("X", 0);
  t.b.unit->SetKurzBez("X", 0);
  t.a.unit->SetBez("zwei");
  t.b.unit->SetBez("eins");
  // With "A" this unit would come first if the short designation outranked the position. Position
  // 1 puts it last instead.
  t.c.unit->SetKurzBez("A", 0);
  t.c.unit->SetPosition(1);
  t.c.unit->SetActive(1);
  StubEinheit earlier;
  ZRPtrArray<ZRVergabeEinheit*> units;
  units.Add(&earlier);
  // The result counts the three units added, not the four in the array: the entry that was already
  // there stays in front.
  EXPECT_EQ(t.nu.lv->GetVergabeEinheiten(units, false), 3u);
  EXPECT_EQ(ToVector(units), (std::vector<ZRVergabeEinheit*>{&earlier, t.b.unit, t.a.unit, t.c.unit}));
  units.RemoveAll();
  units.Add(&earlier);
  // With true the active unit goes to the very front, even before the entry that was in the array
  // already.
  EXPECT_EQ(t.nu.lv->GetVergabeEinheiten(units, true), 3u);
  EXPECT_EQ(ToVector(units), (std::vector<ZRVergabeEinheit*>{t.c.unit, &earlier, t.b.unit, t.a.unit}));

  // Only awarded units, the array emptied first.
  t.a.bidders[0]->SetVergabeDone(1);
  // A partial award to any one bidder makes the unit count as awarded, just as the full award of A
  // does. B has neither and drops out.
  t.c.bidders[1]->SetTeilVergabeDone(1);
  EXPECT_EQ(t.nu.lv->GetAllVergebeneAEs(units, true), 2);
  EXPECT_EQ(ToVector(units), (std::vector<ZRVergabeEinheit*>{t.c.unit, t.a.unit}));
  ZRPtrArray<ZRVergabeEinheit*> active;
  EXPECT_EQ(t.nu.lv->GetActiveVergabeEinheiten(active), 1);
  EXPECT_EQ(active[0], t.c.unit);
}

TEST(NuAwardUnits, TheActiveUnitChangesOnlyToAnotherUnitOfTheTree) {
  Units t;
  t.a.unit->SetActive(1);
  ZRVergabeEinheit stranger;
  // Three refusals, each returning 0: a unit outside the tree, the unit that is already active,
  // and null.
  EXPECT_EQ(t.nu.lv->SetActiveVergabeEinheit(&stranger), 0);
  EXPECT_EQ(t.nu.lv->SetActiveVergabeEinheit(t.a.unit), 0);
  EXPECT_EQ(t.nu.lv->SetActiveVergabeEinheit(nullptr), 0);
  // Opened only after the refused calls, so the update count of 1 below belongs to the one
  // accepted change.
  theDocFactory.OpenDoc(t.nu.lv, t.nu.lv);
  EXPECT_EQ(t.nu.lv->SetActiveVergabeEinheit(t.b.unit), 1);  // no field interface: 1
  EXPECT_EQ(t.nu.lv->GetActiveVergabeEinheit(), t.b.unit);
  EXPECT_EQ(t.a.unit->IsActive(), 0);
  ZRDocument* doc = theDocFactory.LookupDoc(t.nu.lv);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetUpdateCount(), 1);
  EXPECT_EQ(doc->GetLastHint(), 0);
  theDocFactory.CloseDoc(t.nu.lv);
  EXPECT_TRUE(t.nu.lv->HasCurAeBieter());

  ZRPtrArray<ZRVergabeBieter*> bidders;
  // The return value is 0 although the array is filled, so it must not be read as a count.
  EXPECT_EQ(t.nu.lv->GetActiveVergabeBieter(t.b.unit, bidders), 0u);
  // Ideal, average, maximum, the reference bidders, then the real bidders.
  ASSERT_GE(bidders.GetSize(), 5);
  EXPECT_EQ(bidders[0], t.b.unit->GetIdealBieter());
  EXPECT_EQ(bidders[2], t.b.unit->GetMaximaBieter());
  // Counted from the end, because the number of reference bidders before the real ones is not
  // fixed here.
  EXPECT_EQ(bidders[bidders.GetSize() - 2], t.b.bidders[0]);
  EXPECT_EQ(bidders[bidders.GetSize() - 1], t.b.bidders[1]);
  ZRVergabeBieter* found = nullptr;
  EXPECT_NE(t.nu.lv->GetBieter(t.b.unit, found, ZRVergabeBieter::TYPE_MAXIMA), 0);
  EXPECT_EQ(found, t.b.unit->GetMaximaBieter());
  ZRPtrArray<ZRVergabeBieter*> real;
  EXPECT_EQ(t.nu.lv->GetVergabeBieter(t.b.unit, real, NuBieterReal, 0, NuSortNone, nullptr), 2u);
}

TEST(NuAwardUnits, ANewOrderRenumbersOnlyTheUnitsOfTheLv) {
  Units t;
  LvProject otherProject;
  NuLv other = MakeNuLv(otherProject, 0, 0);
  RealAward foreign = AddRealAward(other, "F", 0);
  // A value that no index in the three-entry order can produce, so an untouched position can be
  // told from a renumbered one.
  foreign.unit->SetPosition(7);
  ZRPtrArray<ZRVergabeEinheit*> order;
  for (ZRVergabeEinheit* u : {t.c.unit, foreign.unit, t.a.unit}) order.Add(u);
  // Each unit gets its index in the whole list: C 0, F 1, A 2. F belongs to the other LV and is
  // skipped, but its slot still counts, so A gets 2 and not 1.
  t.nu.lv->NewAeOrder(nullptr, ACTION_NEW_AE_ORDER, &order);
  EXPECT_EQ(t.c.unit->GetPosition(), 0);
  EXPECT_EQ(t.a.unit->GetPosition(), 2);
  EXPECT_EQ(foreign.unit->GetPosition(), 7);
  // Sent to every subcontractor LV, each numbers its own.
  theActionPool.ExecuteActionsFor(nullptr, ACTION_NEW_AE_ORDER, 0, &order);
  EXPECT_EQ(foreign.unit->GetPosition(), 1);
  // A null order changes nothing.
  t.nu.lv->NewAeOrder(nullptr, ACTION_NEW_AE_ORDER, nullptr);
  EXPECT_EQ(t.a.unit->GetPosition(), 2);
  ZRPtrArray<ZRVergabeEinheit*> sorted;
  t.nu.lv->GetVergabeEinheiten(sorted, false);
  // B was in no order list, yet it still sorts before C at position 0; A at 2 comes last.
  EXPECT_EQ(ToVector(sorted), (std::vector<ZRVergabeEinheit*>{t.b.unit, t.c.unit, t.a.unit}));
}

TEST(NuAwardUnits, NewBiddersJoinTheTreeAndTheAggregate) {
  Units t;
  // Added without any bidder root, so the first new bidder has to bring the root with it.
  auto* bare = new ZRVergabeEinheit;
  t.nu.lv->GetVergabeTree()->AddChildNode(t.nu.lv->GetVergabeTree()->GetRoot(), bare);
  const int before = t.nu.lv->GetVergabeBieterAggr().GetCount();
  // Reset so that the modified flag checked below can only come from creating the bidder.
  t.nu.lv->SetModified(0);
  ZRVergabeBieter* first = t.nu.lv->CreateNewVergabeBieter(bare, nullptr);
  ASSERT_NE(first, nullptr);
  auto* root = dynamic_cast<ZRVergabeBieterRoot*>(bare->GetVergabeBieter());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetVergabeEinheit(), bare);
  EXPECT_EQ(first->GetParent(), root);
  // Two more entries: the new root and the bidder below it. The second bidder reuses the root and
  // adds just one.
  EXPECT_EQ(t.nu.lv->GetVergabeBieterAggr().GetCount(), before + 2);
  EXPECT_TRUE(t.nu.lv->IsModified());
  ZRVergabeBieter* second = t.nu.lv->CreateNewVergabeBieter(bare, root);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(root->GetChildAt(1), second);
  EXPECT_EQ(t.nu.lv->GetVergabeBieterAggr().GetCount(), before + 3);
  EXPECT_EQ(t.nu.lv->DeleteVergabeBieterFromAggreSet(second), 1);
  // The object must outlive its removal from the aggregate, since its deleted mark is read
  // afterwards.
  EXPECT_TRUE(second->IsDeleted());
  EXPECT_EQ(t.nu.lv->GetVergabeBieterAggr().GetCount(), before + 2);
}

TEST(NuAwardUnits, ApproachesOfAUnitAreFoundAndRemoved) {
  Units t;
  UnitPosition* onlyA = t.Position();
  UnitPosition* both = t.Position();
  for (int i : {0, 1}) Units::Price(onlyA, t.a, i);
  Units::Price(both, t.a, 0);
  Units::Price(both, t.b, 1);
  // A group's approaches do not count as references.
  ZRVergabeAnsatz* groupApproach = nullptr;
  ASSERT_EQ(t.nu.g2->CreateVergabeAnsatz(t.c.unit, t.c.bidders[0], groupApproach), 1);

  // A null bidder asks for any bidder of the unit; a given bidder must itself have an approach, so
  // B's bidder 0 yields 0 although bidder 1 is priced.
  EXPECT_EQ(t.nu.lv->IsReferenced(t.a.unit, nullptr), 1);
  EXPECT_EQ(t.nu.lv->IsReferenced(t.a.unit, t.a.bidders[1]), 1);
  EXPECT_EQ(t.nu.lv->IsReferenced(t.b.unit, t.b.bidders[0]), 0);
  EXPECT_EQ(t.nu.lv->IsReferenced(t.c.unit, nullptr), 0);
  ZRVergabeAnsatz* found = nullptr;
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(t.nu.lv->IsReferenced(t.a.unit, nullptr, found), 1);
  // Without a bidder the search yields the unit's own node, from the first matching position.
  EXPECT_EQ(found, onlyA->GetVergabeAnsatz(t.a.unit, nullptr, parent));
  EXPECT_EQ(t.nu.lv->IsReferenced(t.b.unit, t.b.bidders[1], found), 1);
  EXPECT_EQ(found, both->GetVergabeAnsatz(t.b.unit, t.b.bidders[1], parent));
  EXPECT_EQ(t.nu.lv->IsReferenced(t.c.unit, nullptr, found), 0);

  // One bidder's approaches go, the unit's node stays.
  t.nu.lv->RemoveVergabeAnsatz(t.a.unit, t.a.bidders[0]);
  EXPECT_EQ(onlyA->GetVergabeAnsatz(t.a.unit, t.a.bidders[0], parent), nullptr);
  ASSERT_NE(onlyA->GetVergabeAnsatz(t.a.unit, t.a.bidders[1], parent), nullptr);
  // The cache entry has to go together with the node, or a lookup by this key would still find the
  // removed approach.
  EXPECT_EQ(onlyA->GetVergabeAnsatzCache().FindValue(ZRVergabeAnsatzKey(t.a.unit, t.a.bidders[0])), nullptr);
  EXPECT_EQ(onlyA->calculationsCleared, 1);
  EXPECT_EQ(t.nu.lv->IsReferenced(t.a.unit, t.a.bidders[0]), 0);
  // The whole unit: the item with nothing else loses its root.
  t.nu.lv->RemoveVergabeAnsatz(t.a.unit, nullptr);
  EXPECT_EQ(onlyA->NuGetVergabeAnsatz(), nullptr);
  ASSERT_NE(both->NuGetVergabeAnsatz(), nullptr);
  EXPECT_EQ(both->GetVergabeAnsatz(t.a.unit, nullptr, parent), nullptr);
  EXPECT_NE(both->GetVergabeAnsatz(t.b.unit, t.b.bidders[1], parent), nullptr);
  EXPECT_EQ(t.nu.lv->IsReferenced(t.a.unit, nullptr), 0);

  ZRPtrArray<ZRLVPosItem*> positions;
  positions.Add(onlyA);
  // Appends to the array: the result counts the one position added, while the size includes onlyA.
  EXPECT_EQ(t.nu.lv->InitLVPosArrayProVergabeEinheit(t.b.unit, positions), 1u);
  ASSERT_EQ(positions.GetSize(), 2);
  EXPECT_EQ(positions[1], both);
}

TEST(NuAwardUnits, PositionsSharedWithAwardedUnitsAreListedPerUnit) {
  Units t;
  UnitPosition* p1 = t.Position();
  UnitPosition* p2 = t.Position();
  UnitPosition* p3 = t.Position();
  // p1 is priced for A alone, p2 for A and B, p3 for all three units.
  Units::Price(p1, t.a, 0);
  Units::Price(p2, t.a, 0);
  Units::Price(p2, t.b, 0);
  Units::Price(p3, t.a, 1);
  Units::Price(p3, t.b, 1);
  Units::Price(p3, t.c, 0);
  using Shared = ZRSmallHash<ZRVergabeEinheit*, ZRPtrArray<ZRLVPosItem*>*>;
  Shared result(8);
  // B and C not awarded: nothing shared.
  EXPECT_EQ(t.nu.lv->CheckVergabeProVEandPos(t.a.unit, result), 0);
  t.b.bidders[0]->SetVergabeDone(1);
  t.c.bidders[0]->SetVergabeDone(1);
  ASSERT_EQ(t.nu.lv->CheckVergabeProVEandPos(t.a.unit, result), 1);
  ASSERT_NE(result.FindValue(t.b.unit), nullptr);
  ASSERT_NE(result.FindValue(t.c.unit), nullptr);
  // FindValue returns a pointer to the stored value, which is itself a pointer to the array, hence
  // the double dereference.
  const ZRPtrArray<ZRLVPosItem*>& underB = **result.FindValue(t.b.unit);
  const ZRPtrArray<ZRLVPosItem*>& underC = **result.FindValue(t.c.unit);
  // p3 is priced for B's bidder 1 while the award went to bidder 0, so the award counts for the
  // unit as a whole. p1 is shared with no other unit and is missing.
  EXPECT_EQ(std::vector<ZRLVPosItem*>(underB.begin(), underB.end()), (std::vector<ZRLVPosItem*>{p2, p3}));
  EXPECT_EQ(std::vector<ZRLVPosItem*>(underC.begin(), underC.end()), (std::vector<ZRLVPosItem*>{p3}));
  // Taken back: the lists of the earlier call are emptied and count no more.
  t.b.bidders[0]->SetVergabeDone(0);
  t.c.bidders[0]->SetVergabeDone(0);
  EXPECT_EQ(t.nu.lv->CheckVergabeProVEandPos(t.a.unit, result), 0);
  // From B's side only C counts, once p3 is shared again.
  t.c.bidders[0]->SetVergabeDone(1);
  Shared fromB(8);
  ASSERT_EQ(t.nu.lv->CheckVergabeProVEandPos(t.b.unit, fromB), 1);
  EXPECT_EQ((*fromB.FindValue(t.c.unit))->GetSize(), 1);
}

TEST(NuAwardUnits, GroupDictionariesAreRebuiltFromPositionsBelowThem) {
  Units t;
  auto* group = new DictGroup;
  ZRLVItemTree* tree = t.nu.lv->GetLVItemTree();
  tree->AddChild(t.nu.g1, group);
  t.nu.lv->GetLeistItemAggr().Add(group);
  auto* inGroup = new UnitPosition;
  tree->AddChild(group, inGroup);
  t.nu.lv->GetLeistItemAggr().Add(inGroup);
  Units::Price(inGroup, t.a, 0);
  Units::Price(inGroup, t.c, 1);
  UnitPosition* outside = t.Position();  // below g1, not the recording group
  Units::Price(outside, t.b, 0);
  // Entered before the update, so it survives unless the reset comes before the filling.
  group->added.push_back(t.b.unit);  // stale
  t.nu.lv->UpdateAeDicts();
  EXPECT_EQ(group->resets, 1);
  // B missing proves two things: the stale entry was cleared, and the position outside the group
  // was not collected.
  EXPECT_EQ(group->added, (std::vector<ZRVergabeEinheit*>{t.a.unit, t.c.unit}));
}

}  // namespace subcontract_nu_award_units_test
