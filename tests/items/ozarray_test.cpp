// OZ arrays and OZ checks: what is loaded, how it sorts, which duplicates,
// misformed OZs and merge overlaps are found, and the LV's uniqueness answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/StructuralFixture.h"
#include "items/ZRLVException.h"
#include "items/ZRLVOZArray.h"
#include "lv/ZRLV.h"

namespace items_ozarray_test {

using namespace korvel::test;

namespace {

// A position that answers variant links and its filter state as the kinds will.
class VariantPosition : public ZRLVPosition {
 public:
  // The yes/no answers are derived from the link pointers, so a test sets only the pointer and the
  // two cannot disagree.
  int IsVariantpos() override { return basis ? 1 : 0; }
  ZRLVLeistungsItem* GetBasispos() override { return basis; }
  int HasVariantpos() override { return variant ? 1 : 0; }
  ZRLVLeistungsItem* GetVariantpos() override { return variant; }
  int IsInFilter() const override { return inFilter ? 1 : 0; }
  ZRLVLeistungsItem* basis = nullptr;
  ZRLVLeistungsItem* variant = nullptr;
  // In the filter by default; this matters only once the LV's filter state is on.
  bool inFilter = true;
};

class OzArrayTest : public StructuralFixture {
 protected:
  // Adds the position first and gives it its OZ afterwards.
  VariantPosition* AddVariantPosition(ZRLVItem* parent, const char* oz) {
    auto* p = Tree().Add(parent, new VariantPosition);
    p->SetOrdnungsZahl(oz);
    return p;
  }
  // Reduces the array to its items in their current order, so that one comparison checks content
  // and order.
  static std::vector<ZRLVLeistungsItem*> Items(ZRLVOZArray& array) {
    std::vector<ZRLVLeistungsItem*> out;
    for (int i = 0; i < array.GetSize(); ++i) out.push_back(array.ElementAt(i).GetLeistungsItem());
    return out;
  }
  static std::vector<ZRLVLeistungsItem*> List(ZRPtrArray<ZRLVLeistungsItem*>* list) {
    return std::vector<ZRLVLeistungsItem*>(list->begin(), list->end());
  }
};

TEST_F(OzArrayTest, ABaseAndItsVariantAreADuplicateListedInLoadOrderAndSortBaseFirst) {
  // The variant is added before its base, so that load order and sort order differ and can be told
  // apart below.
  VariantPosition* variant = AddVariantPosition(Root(), "0010");
  VariantPosition* other = AddVariantPosition(Root(), "0020");
  VariantPosition* base = AddVariantPosition(Root(), "0010");
  variant->basis = base;
  base->variant = variant;

  ZRLVOZArray withoutVariants;
  // The last argument leaves variants out. Without the variant, OZ "0010" occurs once and the
  // array is unique.
  EXPECT_EQ(withoutVariants.LoadItems(Root(), 1, 1, 0, 0, 0), 1);
  EXPECT_EQ(withoutVariants.IsUnique(nullptr), 1);

  ZRLVOZArray array;
  EXPECT_EQ(array.LoadItems(Root(), 1, 1, 0, 0, 1), 1);
  EXPECT_EQ(array.GetLV(), Lv());
  ZRLVOZListOfLists lists;
  EXPECT_EQ(array.IsUnique(&lists), 0);
  // IsUnique has sorted the array: the two items with "0010" come first, the base ahead of its
  // variant, then "0020". The list of duplicates keeps the load order instead.
  EXPECT_EQ(Items(array), (std::vector<ZRLVLeistungsItem*>{base, variant, other}));
  ASSERT_EQ(lists.GetSize(), 1);
  EXPECT_EQ(List(lists[0]), (std::vector<ZRLVLeistungsItem*>{variant, base}));
  // The lists filled by the check are left to the caller, who has to clear them.
  ClearOZListOfLists(lists);
}

TEST_F(OzArrayTest, LoadItemsTakesNeitherTheRootNorTextPositionsAndInAFilteredLvOnlyFilteredItems) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  VariantPosition* in = AddVariantPosition(g, "01.0010");
  VariantPosition* out = AddVariantPosition(g, "01.0020");
  Tree().AddTextPosition(g);
  ZRLVInternPosition* intern = Tree().AddInternPosition(in, "01.0010.01");
  out->inFilter = false;
  EXPECT_EQ(ZRLVOZArray::IsOZItem(Tree().AddTextPosition(Root()), 1, 0, 1), 0);

  ZRLVOZArray array;
  array.LoadItems(Root(), 1, 1, 0, 1, 1);
  // Depth first, a parent before its children. The item marked as outside the filter is still
  // loaded, because the LV's filter is off.
  EXPECT_EQ(Items(array), (std::vector<ZRLVLeistungsItem*>{g, in, intern, out}));
  // The source index is the place in load order, counted from 0.
  EXPECT_EQ(array.ElementAt(3).GetSourceIndex(), 3);

  Lv()->SetFilterState(1);
  // Loading again replaces the old content; otherwise the item outside the filter would still be
  // found from the first run.
  array.LoadItems(Root(), 1, 0, 0, 1, 1);
  const auto filtered = Items(array);
  EXPECT_NE(std::find(filtered.begin(), filtered.end(), in), filtered.end());
  EXPECT_EQ(std::find(filtered.begin(), filtered.end(), out), filtered.end());
  EXPECT_EQ(std::find(filtered.begin(), filtered.end(), intern), filtered.end());  // no internal positions asked
  // Switches the filter off again before the fixture takes the LV down.
  Lv()->SetFilterState(0);
}

TEST_F(OzArrayTest, LoadItemsRaisesForANullNode) {
  Tree().AddGroup(Root(), "01");
  // The null goes straight into the node's child array, at index 1 behind the group.
  Root()->ZRNode::GetChildArray()->Add(nullptr);
  ZRLVOZArray array;
  try {
    array.LoadItems(Root(), 1, 1, 0, 0, 1);
    // Reached only if LoadItems returns normally; without this line a missing exception would go
    // unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const ZRLVException& e) {
    EXPECT_EQ(e.GetText(), "Null pointer from iterator");
    EXPECT_EQ(e.GetClassText(), "ZRLVOZArray");
    EXPECT_EQ(e.GetMethodText(), "LoadItems");
  }
  // Takes the null out again so that later walks over the tree do not meet it.
  Root()->ZRNode::GetChildArray()->RemoveAt(1);
}

TEST_F(OzArrayTest, LevelWiseSortReadsNumbersAndThePlainSortBytes) {
  ZRLVGroup* a = Tree().AddGroup(Root(), "1.10");
  ZRLVGroup* b = Tree().AddGroup(Root(), "1.2");
  // Parts longer than 64 bits still compare by value.
  ZRLVGroup* c = Tree().AddGroup(Root(), "1.100000000000000000000000");
  ZRLVGroup* d = Tree().AddGroup(Root(), "1.99999999999999999999999");
  ZRLVOZArray array;
  array.LoadItems(Root(), 1, 1, 0, 0, 1);
  // Compares level by level as numbers: 2, 10, then the row of nines, then the larger power of
  // ten.
  array.Sort(1);
  EXPECT_EQ(Items(array), (std::vector<ZRLVLeistungsItem*>{b, a, d, c}));
  // Compares characters: "1.10" is a prefix of the long "1.100..." and comes before it, then
  // "1.2", then "1.99...".
  array.Sort(0);
  EXPECT_EQ(Items(array), (std::vector<ZRLVLeistungsItem*>{a, c, b, d}));
  // Answers an index into the current order, here 2 after the plain sort, and -1 if the OZ is
  // missing.
  EXPECT_EQ(array.CheckDupeOnSorted("1.2"), 2);
  EXPECT_EQ(array.CheckDupeOnSorted("1.3"), -1);
  // Answers yes or no and not an index: "1.10" stands at index 0, yet the result is 1.
  EXPECT_EQ(array.CheckDupe("1.10"), 1);
  EXPECT_EQ(array.CheckDupe("1.11"), 0);
}

TEST_F(OzArrayTest, IsCorrectIdsListsRunsOfWrongItems) {
  Tree().AddGroup(Root(), "01");
  ZRLVGroup* empty = Tree().AddGroup(Root(), "");
  ZRLVGroup* tooShort = Tree().AddGroup(Root(), "3");
  ZRLVGroup* four = Tree().AddGroup(Root(), "04");
  ZRLVGroup* sub = Tree().AddGroup(four, "02.01");  // not below its parent's OZ
  Tree().AddGroup(four, "04.02");
  ZRLVGroup* lastEmpty = Tree().AddGroup(Root(), "");
  ZRLVOZArray array;
  array.LoadItems(Root(), 1, 1, 0, 0, 1);
  ZRLVOZListOfLists lists;
  EXPECT_EQ(array.IsCorrectIDs(&lists), 0);
  // Wrong items that follow each other in load order share a list, and a correct item ends the
  // run. So "" and "3" go together, "04" closes that run, "02.01" stands alone up to "04.02", and
  // the empty OZ at the end forms a run that no correct item closes.
  ASSERT_EQ(lists.GetSize(), 3);
  EXPECT_EQ(List(lists[0]), (std::vector<ZRLVLeistungsItem*>{empty, tooShort}));
  EXPECT_EQ(List(lists[1]), (std::vector<ZRLVLeistungsItem*>{sub}));
  EXPECT_EQ(List(lists[2]), (std::vector<ZRLVLeistungsItem*>{lastEmpty}));
  ClearOZListOfLists(lists);
  // The list is optional; without it only the answer is given.
  EXPECT_EQ(array.IsCorrectIDs(nullptr), 0);
}

TEST_F(OzArrayTest, TheComparisonObjectTestsEachTreeAndTheMerge) {
  ZRLVGroup* one = Tree().AddGroup(Root(), "01");
  ZRLVGroup* two = Tree().AddGroup(Root(), "02");
  // The same OZ "01.01" once below each of the two groups is the only overlap.
  ZRLVGroup* a = Tree().AddGroup(one, "01.01");
  ZRLVGroup* b = Tree().AddGroup(two, "01.01");
  Tree().AddGroup(two, "02.05");
  ZRLVLeistungsItemOZCmp cmp(one, two);
  EXPECT_EQ(cmp.CheckMergeDupe("02.05"), 1);  // only the second tree has it
  EXPECT_EQ(cmp.CheckTree1Dupe("02.05"), 0);
  EXPECT_EQ(cmp.CheckMergeDupe("09"), 0);
  EXPECT_EQ(cmp.IsMergeUnique(), 0);
  // -1 is not an expected result, so a value the call did not write would show.
  int t1 = -1, t2 = -1, m = -1;
  cmp.GetReasonNotUnique(t1, t2, m);
  // Each tree is unique by itself; only putting them together produces the duplicate.
  EXPECT_EQ(t1, 1);
  EXPECT_EQ(t2, 1);
  EXPECT_EQ(m, 0);
  ASSERT_EQ(cmp.GetOverlapMerge().GetSize(), 1);
  // The item of the first tree is listed before that of the second.
  EXPECT_EQ(List(cmp.GetOverlapMerge()[0]), (std::vector<ZRLVLeistungsItem*>{a, b}));
}

TEST_F(OzArrayTest, TheLvAnswersItsUniquenessToAction2895) {
  Tree().AddGroup(Root(), "01");
  ZRLVGroup* second = Tree().AddGroup(Root(), "02");
  Lv()->InitBO();  // registers the LV's actions
  int answer = -1;
  // The action writes its result through the last argument. The start value of -1 would remain if
  // no handler ran.
  theActionPool.ExecuteActionsFor(Lv(), ACTION_CHECK_UNIQUE_OZ, 0, &answer);
  EXPECT_EQ(answer, 1);
  // Renaming after the first answer shows that uniqueness is worked out anew for each request.
  second->SetOrdnungsZahl("01");
  theActionPool.ExecuteActionsFor(Lv(), ACTION_CHECK_UNIQUE_OZ, 0, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Lv()->IsUniqueOzLV(), 0);
}

TEST_F(OzArrayTest, IsInAscendingOrderNamesThePairsOutOfOrder) {
  ZRLVGroup* a = Tree().AddGroup(Root(), "01");
  ZRLVGroup* c = Tree().AddGroup(Root(), "03");
  ZRLVGroup* b = Tree().AddGroup(Root(), "02");
  ZRLVOZArray array;
  array.LoadItems(Root(), 1, 1, 0, 0, 1);
  ZRPtrArray<ZRLVLeistungsItem*> wrong;
  EXPECT_EQ(array.IsInAscendingOrder(&wrong), 0);
  // In load order 01, 03, 02 only the step from 03 to 02 goes down, so both its items are named
  // and 01 is not.
  EXPECT_EQ(std::vector<ZRLVLeistungsItem*>(wrong.begin(), wrong.end()), (std::vector<ZRLVLeistungsItem*>{c, b}));
  array.Sort(1);
  // After sorting, the order is right; a null list is allowed when only the answer is needed.
  EXPECT_EQ(array.IsInAscendingOrder(nullptr), 1);
  (void)a;
}

}  // namespace

}  // namespace items_ozarray_test
