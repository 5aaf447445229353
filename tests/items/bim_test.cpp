// BIM object ids: the text form in the free string under the profile switch,
// the count, the gathering over a group's subtree and the relationship search.

#include <gtest/gtest.h>

#include <vector>

#include "common/ItemFixture.h"
#include "items/ZRLVBIMBag.h"
#include "platform/ZRApp.h"
#include "support/ZRHash.h"

namespace items_bim_test {

using namespace korvel::test;

namespace {

// A position keeping ids as the priced positions do.
class BimPosition : public ZRLVPosition {
 public:
  ZRLVBIMBag bag;
  ZRBag<ZRString>* GetBIMObjects() override { return bag.Get(); }
  // Creates the bag on the first id. Returns 1 for a repeated id too, which the bag counts again.
  int AddBIMObject(const ZRString& id) override {
    bag.GetOrCreate()->Add(id);
    return 1;
  }
  // The bag is tested first, so a position that never had an id returns 0.
  int RemoveBIMObject(const ZRString& id) override { return bag.Get() && bag.Get()->Remove(id) ? 1 : 0; }
  void RemoveAllBIMObjects() override { bag.RemoveAll(); }
};

// The switch lives in the application profile and outlasts a test, so each test starts with it on
// and leaves it at 0.
class BimTest : public ItemFixture {
 protected:
  void SetUp() override { Switch(1); }
  void TearDown() override { theAppPtr->SetProfileInt("Globals", "BIM_Prototyp", 0); }
  static void Switch(int on) { theAppPtr->SetProfileInt("Globals", "BIM_Prototyp", on); }
  // With an empty list nothing is added, so the position has no bag at all; several tests depend
  // on that.
  BimPosition* Position(ZRLVItem* parent, std::initializer_list<const char*> ids) {
    auto* p = Tree().Add(parent, new BimPosition);
    for (const char* id : ids) p->AddBIMObject(id);
    return p;
  }
  // Gives the ids in the bag's own iteration order, and an empty list for a null bag.
  static std::vector<ZRString> Ids(ZRBag<ZRString>* bag) {
    std::vector<ZRString> out;
    if (!bag) return out;
    ZRBagIterator<ZRString> it(*bag);
    for (it.First(); !it.IsDone(); it.Next()) out.push_back(it.Current());
    return out;
  }
};

TEST_F(BimTest, FreeStringHoldsTheIdsOnlyWithTheSwitch) {
  BimPosition* p = Position(Tree().Root(), {"wall-1", "slab-2"});
  // The order is taken from the bag, not from the order of adding, because the text is written in
  // bag order.
  const std::vector<ZRString> order = Ids(p->GetBIMObjects());
  EXPECT_EQ(p->GetBIMObjectsUsingChildren(), p->GetBIMObjects());
  p->SerializeBIMObjects();
  // The separator stands only between the ids, with none after the last.
  EXPECT_EQ(p->GetFreeString(), order[0] + ";" + order[1]);

  // Reading: empty parts are dropped.
  BimPosition* q = Position(Tree().Root(), {"old"});
  // Splits into "a", "", "b" and "", of which two remain. The earlier id "old" is gone, so reading
  // replaces the content here.
  q->DeSerializeBIMObjects("a;;b;", true);
  EXPECT_EQ(q->GetNumElementsOfBIMObjects(), 2);
  EXPECT_EQ(q->HasBIMObject("a"), 1);
  EXPECT_EQ(q->HasBIMObject("old"), 0);

  // Without ids, and for a group without bag, the free string becomes empty
  // (the text was set while the switch was off, so it gave no ids).
  Switch(0);
  BimPosition* none = Position(Tree().Root(), {});
  none->SetFreeString("frei");
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  g->SetFreeString("frei");
  Switch(1);
  none->SerializeBIMObjects();
  g->SerializeBIMObjects();
  EXPECT_EQ(none->GetFreeString(), "");
  EXPECT_EQ(g->GetFreeString(), "");

  // Switched off: neither read nor written.
  Switch(0);
  BimPosition* off = Position(Tree().Root(), {"x"});
  off->SetFreeString("y;z");
  // The text "y;z" would have given two ids; the count of 1 is still the "x" added directly.
  EXPECT_EQ(off->GetNumElementsOfBIMObjects(), 1);
  off->SerializeBIMObjects();
  EXPECT_EQ(off->GetFreeString(), "y;z");
}

TEST_F(BimTest, CountAndTextPositionsWithoutBag) {
  BimPosition* p = Position(Tree().Root(), {});
  // -1 means that there is no bag, while 0 further down means a bag that has been emptied.
  EXPECT_EQ(p->GetNumElementsOfBIMObjects(), -1);
  p->AddBIMObject("a");
  p->AddBIMObject("a");
  // Repeated ids count each time, so this is the number of entries and not of distinct ids.
  EXPECT_EQ(p->GetNumElementsOfBIMObjects(), 2);
  p->RemoveAllBIMObjects();
  EXPECT_EQ(p->GetNumElementsOfBIMObjects(), 0);
  ZRLVTextPosition* t = Tree().AddTextPosition(Tree().Root());
  EXPECT_EQ(t->GetNumElementsOfBIMObjects(), -1);
  // A text position takes no ids: adding returns 0 and leaves nothing to find.
  EXPECT_EQ(t->AddBIMObject("a"), 0);
  EXPECT_EQ(t->HasBIMObject("a"), 0);
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  // A null bag is accepted and does not make the group create one of its own.
  EXPECT_EQ(g->AddBIMObjects(nullptr), 0);
  EXPECT_EQ(g->GetBIMObjects(), nullptr);
}

// The tree: g holds "in" with a and b, and the group inner, which holds "out" with c and an
// unnamed position with a.
TEST_F(BimTest, GroupsGatherTheIdsOfTheirSubtree) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  BimPosition* in = Position(g, {"a", "b"});
  ZRLVGroup* inner = Tree().AddGroup(g);
  BimPosition* out = Position(inner, {"c"});
  Position(inner, {"a"});
  Lv()->SetFilterState(1);
  for (ZRLVItem* item : std::vector<ZRLVItem*>{in, g, inner}) {
    item->SetTreeFilterState(2);
    item->SetConditionFilterState(1);
  }
  // This one condition state keeps "out" outside the filter, while "in" and both groups pass.
  out->SetConditionFilterState(0);
  ASSERT_TRUE(in->IsInFilter());
  ASSERT_FALSE(out->IsInFilter());

  g->AccumulateBIMObjectsOfChildren(0);
  // Argument 0 ignores the filter. The subtree holds four entries, but the second a is not added
  // again, which leaves a, b and c.
  EXPECT_EQ(g->GetNumElementsOfBIMObjects(), 3);
  EXPECT_EQ(g->GetBIMObjects()->GetCount("a"), 1);  // counted as in the first bag that brought it
  // Argument 1 gathers only from items in the filter. The c of the first run disappears, so the
  // group's bag is rebuilt and not extended.
  g->AccumulateBIMObjectsOfChildren(1);
  EXPECT_EQ(g->HasBIMObject("c"), 0);
  EXPECT_EQ(g->HasBIMObject("b"), 1);

  ZRBag<ZRLVLeistungsItem*> result(GetHashValue<ZRLVLeistungsItem>);
  ZRBag<ZRString> wanted(HashString);
  wanted.Add("a");
  // Overlap asks for at least one common id. Two positions hold a: "in" and the unnamed one; "out"
  // has only c.
  Tree().Root()->AccumulateItemsHavingBIMObjectRelationship(&result, ZRBag_Overlap, wanted, 0);
  EXPECT_EQ(result.GetDistinctCount(), 2);
  EXPECT_EQ(result.Contains(in), 1);
  // Without a result bag the call must simply return; there is nothing to compare.
  Tree().Root()->AccumulateItemsHavingBIMObjectRelationship(nullptr, ZRBag_Overlap, wanted, 0);
}

}  // namespace

}  // namespace items_bim_test
