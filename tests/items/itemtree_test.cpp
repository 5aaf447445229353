// The item tree: inserting with its counts and notifications, deleting
// subtrees with the unlinking of variants and keyed cost lines, the current
// item and the order of deletion, the structure and previous-value checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/ItemFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRStructure.h"

namespace items_itemtree_test {

using korvel::test::ItemFixture;
using korvel::test::ItemTree;
using korvel::test::LvKind;

namespace {

// ---- doubles ----------------------------------------------------------------------

// A position that logs its destruction and answers variant links as the
// priced-items kinds will.
class TestPosition : public ZRLVPosition {
 public:
  TestPosition(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~TestPosition() override {
    // The log is borrowed and may be null, in which case the destruction goes unrecorded. When it
    // is set, the vector must outlive the item, because the entry is written from the destructor.
    if (m_log) m_log->push_back(m_name);
  }
  // The role of a position follows from its links alone: a set basis makes it a variant, a set
  // variant makes it a base. Nothing keeps the two sides in step, so a test that builds a pair has
  // to set both pointers itself.
  int IsVariantpos() override { return basis != nullptr ? 1 : 0; }
  ZRLVLeistungsItem* GetBasispos() override { return basis; }
  int HasVariantpos() override { return variant != nullptr ? 1 : 0; }
  ZRLVLeistungsItem* GetVariantpos() override { return variant; }
  // The surcharge positions that depend on this one, as pricing will answer them.
  using ZRLVPosition::GetZuschlagsPos;
  // Appends to the caller's list without clearing it and returns the number of dependants, not the
  // size of the list. The other arguments are ignored, so the answer is the same however the
  // deletion asks.
  int GetZuschlagsPos(ZRPtrArray<ZRLVLeistungsItem*>& list, long, bool, ZRNumber*, int) override {
    for (ZRLVLeistungsItem* s : dependentSurcharges) list.Add(s);
    return static_cast<int>(dependentSurcharges.size());
  }

  // Plain pointers that own nothing. When the linked item is destroyed they keep its address, so a
  // test that goes on using the survivor must set them to null.
  ZRLVLeistungsItem* basis = nullptr;
  ZRLVLeistungsItem* variant = nullptr;
  std::vector<ZRLVLeistungsItem*> dependentSurcharges;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

// Logs its destruction as TestPosition does. Groups and positions write to the same vector, so one
// log shows the order of destruction across both kinds.
class TestGroup : public ZRLVGroup {
 public:
  TestGroup(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~TestGroup() override {
    if (m_log) m_log->push_back(m_name);
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

// One notification as it reached the listener. Source and data are bare addresses, so an expected
// value has to be cast to the same base type the sender used (ZRLVItem* for items) before it
// becomes a void*; with base classes involved, another static type can yield another address.
struct Fired {
  const void* source;
  unsigned id;
  long parameter;
  void* data;
  // Addresses are compared and never followed, which lets a test check notifications about items
  // that no longer exist when the comparison runs.
  bool operator==(const Fired& o) const {
    return source == o.source && id == o.id && parameter == o.parameter && data == o.data;
  }
};

// Lets a failed comparison of two vectors print the four fields of each entry instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Fired& f) {
  return os << "{" << f.source << ", " << f.id << ", " << f.parameter << ", " << f.data << "}";
}

// Records the actions of the tree's ids, from any source.
class Recorder {
 public:
  // Registers one action per id, with a null source so that it hears the LV as well as the item
  // tree. A notification with an id outside this list leaves no trace, so a test for a new id has
  // to add it here first.
  Recorder() {
    for (unsigned id : {4929u, 4930u, 4932u, 5585u, 5674u, 6708u, 4171u})
      theActionPool.AddAction(new ZRAction<Recorder>(this, &Recorder::On), nullptr, id);
  }
  // The registered actions point at this object and the pool outlives it, so they must be
  // withdrawn before it goes. This is also why copying is forbidden: a copy would not be
  // registered itself.
  ~Recorder() { theActionPool.RemoveAllActionsOf(this); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  void On(void* source, unsigned id, long parameter, void* data) { fired.push_back({source, id, parameter, data}); }
  std::vector<Fired> fired;
};

// Answers the model messages (12386) with a scripted answer and keeps their ids.
class MessageAnswerer {
 public:
  explicit MessageAnswerer(int answer) : m_answer(answer) {
    theActionPool.AddAction(new ZRAction<MessageAnswerer>(this, &MessageAnswerer::On), nullptr,
                            ACTION_SHOW_MODEL_MESSAGE);
  }
  ~MessageAnswerer() { theActionPool.RemoveAllActionsOf(this); }
  MessageAnswerer(const MessageAnswerer&) = delete;
  MessageAnswerer& operator=(const MessageAnswerer&) = delete;
  // The sender passes the address of its own message, so SetUserAnswer writes the reply straight
  // into the object the sender reads after the call. Everything a test wants to check later is
  // copied out here, because the message need not live longer than the notification.
  void On(void* source, unsigned, long, void* data) {
    auto* message = static_cast<ZRKorvelException*>(data);
    ids.push_back(message->GetErrorId());
    severities.push_back(message->GetSeverity());
    ranges.push_back(message->GetRange());
    sources.push_back(source);
    message->SetUserAnswer(m_answer);
  }
  std::vector<unsigned> ids;
  std::vector<int> severities;
  std::vector<int> ranges;
  std::vector<const void*> sources;

 private:
  int m_answer;
};

// ---- fixture ----------------------------------------------------------------------------

class ItemTreeTest : public ItemFixture {
 protected:
  // Both trees work on the same root. Items placed through Tree() bypass m_itemTree, so its kept
  // counts do not include them until CountItems() runs; this is why the tests call it after
  // setting up and before checking counts.
  ItemTreeTest() : m_itemTree(Lv()) { m_itemTree.SetRoot(Tree().Root()); }
  // The logging items go while their log lives.
  ~ItemTreeTest() override { Root()->ZRNode::RemoveAllChildren(1); }

  ZRLVRoot* Root() { return Tree().Root(); }
  TestPosition* NewPosition(const std::string& name) { return new TestPosition(&m_log, name); }
  TestGroup* NewGroup(const std::string& name) { return new TestGroup(&m_log, name); }
  // A group with n positions below it, not yet in any tree.
  TestGroup* NewGroupWithPositions(const std::string& name, int n) {
    TestGroup* g = NewGroup(name);
    // The children are named after the group and their index, for example "v.p0" and "v.p1" for a
    // group "v" with two positions.
    for (int i = 0; i < n; ++i) g->AddChild(NewPosition(name + ".p" + std::to_string(i)));
    return g;
  }
  const void* LvSource() const { return Lv(); }

  // A derived member is destroyed before the base fixture. Items still standing at that point
  // would write into a dead vector, so the destructor body has to empty the root first.
  std::vector<std::string> m_log;
  ZRLVItemTree m_itemTree;
};

// ---- insertion ------------------------------------------------------------------------------

TEST_F(ItemTreeTest, AddChildAndInsertChildAtAppendPastTheEndAndCountSilently) {
  ZRLVGroup* parent = Tree().AddGroup(Root(), "01");
  for (int i = 0; i < 3; ++i) Tree().AddPosition(parent);
  ZRLVGroup* two = Tree().AddGroup(Root(), "02");
  Tree().AddPosition(two);
  Tree().AddPosition(two);
  m_itemTree.CountItems();
  ClearLvModified();
  Recorder rec;

  TestPosition* appended = NewPosition("a");
  EXPECT_EQ(m_itemTree.AddChild(parent, appended), 1);
  EXPECT_EQ(appended->ZRNode::GetIndex(), 3);
  EXPECT_EQ(appended->GetParentRef(), parent);

  TestGroup* sub = NewGroupWithPositions("g", 2);
  // Index 7 lies far past the two positions already in the group. It is taken as an append, so the
  // new group lands at index 2 and leaves no gap.
  EXPECT_EQ(m_itemTree.InsertChildAt(7, two, sub), 1);
  EXPECT_EQ(sub->ZRNode::GetIndex(), 2);

  // Five positions from the setup, one appended and two inside the inserted group make 8. With the
  // 3 groups the total is 11, which shows that an inserted subtree is counted with its contents
  // and that GetNumAllItems() includes groups while GetNumItems() does not.
  EXPECT_EQ(m_itemTree.GetNumPositions(), 5 + 1 + 2);
  EXPECT_EQ(m_itemTree.GetNumGroups(), 2 + 1);
  EXPECT_EQ(m_itemTree.GetNumItems(), 8);
  EXPECT_EQ(m_itemTree.GetNumAllItems(), 11);
  EXPECT_TRUE(rec.fired.empty());
  // The tree marks nothing itself; the new items carry their own modified mark
  // (their parent reference changed), so the next save stores them.
  EXPECT_TRUE(appended->IsModified());
  EXPECT_TRUE(sub->IsModified());
  // AddChild answers null arguments with 0, whereas InsertChildAt raises an exception for them.
  EXPECT_EQ(m_itemTree.AddChild(nullptr, nullptr), 0);
}

// Asked for its first child, a position without children raises the node
// fault, whose text (the library's own) says that it has none.
TEST_F(ItemTreeTest, FirstChildOfAnItemWithoutChildrenSaysItHasNone) {
  ZRLVPosition* position = Tree().AddPosition(Root(), "0010");
  ASSERT_EQ(position->GetNumChilds(), 0);
  try {
    position->GetFirstChild();
    FAIL() << "no fault raised";
  } catch (const ZRNodeException& e) {
    EXPECT_EQ(e.GetReason(), 2);
    EXPECT_EQ(std::string(e.ErrorString()), "Der Knoten hat keine untergeordneten Knoten.");
  }
}

TEST_F(ItemTreeTest, InsertChildAtRefusesBadArgumentsAndLeavesTheTreeAsItWas) {
  ZRLVGroup* group = Tree().AddGroup(Root(), "01");
  ZRLVPosition* standing = Tree().AddPosition(group);
  m_itemTree.CountItems();
  // A refused insert leaves the item with the caller, so the test owns it and frees it at the end.
  // Were one of these inserts to succeed, the tree and this pointer would both own the item.
  auto loose = std::unique_ptr<TestPosition>(NewPosition("loose"));
  struct Case {
    const char* what;
    int index;
    ZRLVItem* parent;
    ZRLVItem* item;
  };
  const Case cases[] = {
      {"negative index", -1, group, loose.get()},
      {"null item", 0, group, nullptr},
      {"null parent", 0, nullptr, loose.get()},
      {"item already in the tree", 0, Root(), standing},
      {"parent below the item", 0, standing, group},
      {"item is its own parent", 0, group, group},
  };
  // The cases share one tree, so each depends on the previous ones having changed nothing. After
  // every refusal the root must still hold just the group, the group just its position, and the
  // count must still be 1 + 1 = 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      m_itemTree.InsertChildAt(c.index, c.parent, c.item);
      ADD_FAILURE() << "no exception";
    } catch (const ZRLVException& e) {
      EXPECT_EQ(e.GetClassText(), "ZRLVItemTree");
      EXPECT_EQ(e.GetMethodText(), "InsertChildAt");
      EXPECT_EQ(e.GetText(), "fehlerhafte Parameter");
    }
    EXPECT_EQ(Root()->ZRNode::GetNumChilds(), 1);
    EXPECT_EQ(group->ZRNode::GetNumChilds(), 1);
    EXPECT_EQ(standing->ZRNode::GetParent(), group);
    EXPECT_EQ(m_itemTree.GetNumAllItems(), 2);
  }
}

TEST_F(ItemTreeTest, InsertSiblingBeforeFiresForTheLvCountsAndMarks) {
  ZRLVPosition* reference = Tree().AddPosition(Root(), "0010");
  m_itemTree.CountItems();
  ClearLvModified();
  Recorder rec;

  TestGroup* inserted = NewGroupWithPositions("g", 2);
  ASSERT_EQ(m_itemTree.InsertSiblingBefore(reference, inserted), 1);
  EXPECT_EQ(inserted->ZRNode::GetIndex(), 0);
  // A subtree is announced once, by its top item: the two positions inside the group cause no
  // notifications of their own, although they are counted below (1 + 2 = 3).
  EXPECT_EQ(rec.fired, (std::vector<Fired>{{LvSource(), 4932, 4932, static_cast<ZRLVItem*>(inserted)}}));
  EXPECT_EQ(m_itemTree.GetNumPositions(), 3);
  EXPECT_EQ(m_itemTree.GetNumGroups(), 1);
  EXPECT_TRUE(Lv()->IsModified());
}

TEST_F(ItemTreeTest, InsertSiblingAfterFiresWithTheTreeAsSourceOnlyWhenNotifying) {
  ZRLVPosition* reference = Tree().AddPosition(Root(), "0010");
  m_itemTree.CountItems();
  Recorder rec;

  TestPosition* quiet = NewPosition("quiet");
  // Both inserts go directly behind the reference, so the later one pushes the earlier one back
  // and the order becomes reference, loud, quiet.
  ASSERT_EQ(m_itemTree.InsertSiblingAfter(reference, quiet, false), 1);
  EXPECT_TRUE(rec.fired.empty());
  TestPosition* loud = NewPosition("loud");
  ASSERT_EQ(m_itemTree.InsertSiblingAfter(reference, loud, true), 1);

  EXPECT_EQ(reference->ZRNode::GetNextSibling(), loud);
  EXPECT_EQ(loud->ZRNode::GetNextSibling(), quiet);
  // The tree passes itself as its ZRPersistent base. The expected address is built through the
  // same cast, because the plain address of m_itemTree need not be equal to it.
  const void* treeSource = static_cast<ZRPersistent*>(&m_itemTree);
  EXPECT_EQ(rec.fired, (std::vector<Fired>{{treeSource, 4932, 4932, static_cast<ZRLVItem*>(loud)}}));
  EXPECT_EQ(m_itemTree.GetNumPositions(), 3);
}

// The reference item without parent cannot take a sibling: nothing is fired or counted.
TEST_F(ItemTreeTest, RefusedSiblingInsertFiresAndCountsNothing) {
  m_itemTree.CountItems();
  ClearLvModified();
  Recorder rec;
  // Since the inserts are refused, these groups and their positions never pass to the tree and
  // have to be freed here.
  auto before = std::unique_ptr<TestGroup>(NewGroupWithPositions("b", 2));
  auto after = std::unique_ptr<TestGroup>(NewGroupWithPositions("a", 2));
  EXPECT_EQ(m_itemTree.InsertSiblingBefore(Root(), before.get()), 0);
  EXPECT_EQ(m_itemTree.InsertSiblingAfter(Root(), after.get(), true), 0);
  // A null item is refused with 0 as well; the sibling inserts report bad arguments through the
  // return value and do not throw as InsertChildAt does.
  EXPECT_EQ(m_itemTree.InsertSiblingBefore(Root(), nullptr), 0);
  EXPECT_TRUE(rec.fired.empty());
  EXPECT_EQ(m_itemTree.GetNumAllItems(), 0);
  EXPECT_FALSE(Lv()->IsModified());
  EXPECT_EQ(before->ZRNode::GetParent(), nullptr);
}

TEST_F(ItemTreeTest, SiblingInsertRefusesAnItemStandingElsewhere) {
  ZRLVPosition* reference = Tree().AddPosition(Root(), "0010");
  ZRLVGroup* other = Tree().AddGroup(Root(), "02");
  ZRLVPosition* elsewhere = Tree().AddPosition(other, "0020");
  m_itemTree.CountItems();
  Recorder rec;
  // A sibling insert does not move an item. One that already has a parent is refused and stays
  // where it is, and the caller learns of it from the 0.
  EXPECT_EQ(m_itemTree.InsertSiblingBefore(reference, elsewhere), 0);
  EXPECT_EQ(m_itemTree.InsertSiblingAfter(reference, elsewhere, true), 0);
  EXPECT_EQ(elsewhere->ZRNode::GetParent(), other);
  EXPECT_EQ(Root()->ZRNode::GetNumChilds(), 2);
  EXPECT_TRUE(rec.fired.empty());
}

TEST_F(ItemTreeTest, GetParentAtLevelAnswersAncestorsBelowTheOwnLevelOnly) {
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "01.02");
  ZRLVPosition* p = Tree().AddPosition(g2, "01.02.0010");  // level 3
  struct Case {
    long level;
    ZRLVItem* expected;
  };
  // The root is level 0, so an item at level 3 has ancestors at levels 0 to 2. Its own level,
  // deeper levels and negative ones all answer null.
  const Case cases[] = {{0, Root()}, {1, g1}, {2, g2}, {3, nullptr}, {4, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(m_itemTree.GetParentAtLevel(p, c.level), c.expected);
  }
  EXPECT_EQ(m_itemTree.GetParentAtLevel(nullptr, 0), nullptr);
}

// ---- counting ---------------------------------------------------------------------------------

TEST_F(ItemTreeTest, CountItemsCountsEveryKindButTheRootAndTextPositions) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* p = Tree().AddPosition(g, "01.0010");
  Tree().AddInternPosition(p);
  Tree().AddInternPosition(p);
  Tree().AddTextPosition(g);
  Tree().AddPosition(g, "01.0020");
  // The text position is left out: 2 positions and 2 intern positions give 4 items, and the group
  // makes it 5.
  m_itemTree.CountItems();
  EXPECT_EQ(m_itemTree.GetNumGroups(), 1);
  EXPECT_EQ(m_itemTree.GetNumPositions(), 2);
  EXPECT_EQ(m_itemTree.GetNumInternPositions(), 2);
  EXPECT_EQ(m_itemTree.GetNumItems(), 4);
  EXPECT_EQ(m_itemTree.GetNumAllItems(), 5);

  // A tree that was never given a root can still be counted and answers zero.
  ZRLVItemTree empty(Lv());
  empty.CountItems();
  EXPECT_EQ(empty.GetNumAllItems(), 0);
}

TEST_F(ItemTreeTest, CountItemsInAFilteredLvCountsOnlyItemsInTheFilter) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* in = Tree().AddPosition(g, "01.0010");
  Tree().AddPosition(g, "01.0020")->SetConditionFilterState(0);  // outside the filter
  // The group and the first position get both filter states set, while the second position has its
  // condition state at 0. The counts below then differ by exactly that one position.
  for (ZRLVItem* item : {static_cast<ZRLVItem*>(g), static_cast<ZRLVItem*>(in)}) {
    item->SetTreeFilterState(2);
    item->SetConditionFilterState(1);
  }
  // CountItems() looks at the filter state of the LV when it runs, so it is called again after
  // each change: 1 position with the filter on, 2 with it off.
  Lv()->SetFilterState(1);
  m_itemTree.CountItems();
  EXPECT_EQ(m_itemTree.GetNumGroups(), 1);
  EXPECT_EQ(m_itemTree.GetNumPositions(), 1);
  Lv()->SetFilterState(0);
  m_itemTree.CountItems();
  EXPECT_EQ(m_itemTree.GetNumPositions(), 2);
}

// In a previous-value LV every inserted position starts with the LV quantity 1,
// an inserted group keeps its own quantity.
template <class Base>
class QuantityItem : public Base {
 public:
  // Stands in for the quantity the position items and groups keep.
  ZRFormulaNumber GetLVMenge() override { return quantity; }
  void SetLVMenge(const ZRFormulaNumber& value, int) override { quantity = value; }
  // Starts out empty, so a quantity the tree never touched can be told apart from one it set to 1.
  ZRFormulaNumber quantity;
};

TEST(ItemTreeVorwertTest, InsertedPositionsOfAPreviousValueLvGetQuantityOne) {
  for (LvKind kind : {LvKind::Vorwert, LvKind::Plain}) {
    SCOPED_TRACE(kind == LvKind::Vorwert ? "previous-value LV" : "plain LV");
    // Each kind gets a project of its own, which is why this test does without the fixture and its
    // single LV.
    korvel::test::LvProject project;
    ZRLV* lv = project.AddSpyLV(kind);
    ItemTree items(lv);
    ZRLVItemTree tree(lv);
    tree.SetRoot(items.Root());
    auto* g = new QuantityItem<ZRLVGroup>;
    auto* p1 = new QuantityItem<ZRLVPosition>;
    auto* p2 = new QuantityItem<ZRLVPosition>;
    auto* single = new QuantityItem<ZRLVPosition>;
    // The positions hang below the group before it enters the tree. The quantity of 1 must
    // therefore reach the whole inserted subtree and not just its top item, while the group itself
    // stays empty.
    g->AddChild(p1);
    g->AddChild(p2);
    ASSERT_EQ(tree.AddChild(items.Root(), g), 1);
    // Covers the second way in, the sibling insert, which has to set the quantity just as AddChild
    // does.
    ASSERT_EQ(tree.InsertSiblingAfter(g, single, false), 1);
    const ZRNumber expected = kind == LvKind::Vorwert ? ZRNumber(1.0) : ZRNumber();
    EXPECT_TRUE(static_cast<ZRNumber>(g->quantity).IsEmpty());
    EXPECT_EQ(static_cast<ZRNumber>(p1->quantity), expected);
    EXPECT_EQ(static_cast<ZRNumber>(p2->quantity), expected);
    EXPECT_EQ(static_cast<ZRNumber>(single->quantity), expected);
  }
}

// ---- deletion -------------------------------------------------------------------------------------

TEST_F(ItemTreeTest, DeleteWithNotifyFiresAroundTheDeletionAndUncounts) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  m_itemTree.AddChild(g, NewGroupWithPositions("stays", 2));
  TestGroup* victim = NewGroupWithPositions("v", 2);
  m_itemTree.AddChild(g, victim);
  m_itemTree.CountItems();
  ClearLvModified();
  Recorder rec;

  EXPECT_EQ(m_itemTree.DeleteItemWithChildren(victim, true), 1);
  ZRLVItem* victimItem = victim;
  ZRLVItem* parent = g;
  // Two notifications carry the doomed item and come first, while listeners can still look at it.
  // The two that follow carry the parent, since the item is gone by then. The positions inside the
  // deleted group are not announced separately.
  EXPECT_EQ(rec.fired, (std::vector<Fired>{{LvSource(), 4929, 4929, victimItem},
                                            {LvSource(), 5585, 5585, victimItem},
                                            {LvSource(), 4930, 4930, parent},
                                            {LvSource(), 5674, 5674, parent}}));
  // The outer group and "stays" remain, with the two positions inside "stays"; the victim took one
  // group and two positions out of the counts.
  EXPECT_EQ(m_itemTree.GetNumGroups(), 2);
  EXPECT_EQ(m_itemTree.GetNumPositions(), 2);
  EXPECT_EQ(g->ZRNode::GetNumChilds(), 1);
  EXPECT_TRUE(Lv()->IsModified());
  EXPECT_EQ(m_log.size(), 3u);
}

// The surcharge positions that depend on a deleted position are asked to
// actualise themselves between the parent's change and the parent's own
// actualisation; without notify none of them hears anything.
TEST_F(ItemTreeTest, DeleteWithNotifyActualisesEachDependentSurcharge) {
  for (bool notify : {true, false}) {
    SCOPED_TRACE(notify ? "notify" : "quiet");
    ZRLVGroup* g = Tree().AddGroup(Root(), "01");
    TestPosition* victim = NewPosition("v");
    TestPosition* s1 = NewPosition("s1");
    TestPosition* s2 = NewPosition("s2");
    for (TestPosition* p : {victim, s1, s2}) m_itemTree.AddChild(g, p);
    // The deletion learns of these two through GetZuschlagsPos, so the expected notifications
    // follow the order of this vector.
    victim->dependentSurcharges = {s1, s2};
    Recorder rec;

    ASSERT_EQ(m_itemTree.DeleteItemWithChildren(victim, notify), 1);
    ZRLVItem* v = victim;
    ZRLVItem* parent = g;
    std::vector<Fired> expected = {{LvSource(), 4929, 4929, v}, {LvSource(), 5585, 5585, v}};
    if (notify) {
      // With notify the sequence is the parent's change, then s1, then s2, and the parent's
      // actualisation last. Without it the list ends after the two notifications about the victim.
      expected.push_back({LvSource(), 4930, 4930, parent});
      expected.push_back({LvSource(), 5674, 5674, static_cast<ZRLVItem*>(s1)});
      expected.push_back({LvSource(), 5674, 5674, static_cast<ZRLVItem*>(s2)});
      expected.push_back({LvSource(), 5674, 5674, parent});
    }
    EXPECT_EQ(rec.fired, expected);
    EXPECT_EQ(g->ZRNode::GetNumChilds(), 2);
    // Takes the group with both surcharges away, so that the second pass starts again from an
    // empty root.
    m_itemTree.DeleteItemWithChildren(g, false);
  }
}

TEST_F(ItemTreeTest, DeleteWithoutNotifyFiresOnlyBeforeTheDeletion) {
  TestPosition* p = NewPosition("p");
  m_itemTree.AddChild(Root(), p);
  Recorder rec;
  ZRLVItem* item = p;
  EXPECT_EQ(m_itemTree.DeleteItemWithChildren(p, false), 1);
  // The notify flag governs just the notifications about the parent. The two that announce the
  // item itself are sent in either case, so listeners can always let go of it.
  EXPECT_EQ(rec.fired, (std::vector<Fired>{{LvSource(), 4929, 4929, item}, {LvSource(), 5585, 5585, item}}));
  EXPECT_EQ(m_itemTree.GetNumPositions(), 0);
  EXPECT_EQ(Root()->ZRNode::GetNumChilds(), 0);
}

TEST_F(ItemTreeTest, ChildrenAreDeletedLastToFirstBeforeTheirParent) {
  TestGroup* g = NewGroup("g");
  TestPosition* p1 = NewPosition("p1");
  g->AddChild(p1);
  g->AddChild(NewPosition("p2"));
  g->AddChild(NewPosition("p3"));
  // The intern position has no log, so it is absent from the list below. That it went too shows in
  // the total count, which must come back to 0.
  p1->AddChild(new ZRLVInternPosition);
  m_itemTree.AddChild(Root(), g);
  m_itemTree.DeleteItemWithChildren(g, true);
  EXPECT_EQ(m_log, (std::vector<std::string>{"p3", "p2", "p1", "g"}));
  EXPECT_EQ(m_itemTree.GetNumAllItems(), 0);
}

// The current item is cleared when it is deleted, also as part of a deleted
// subtree and also when it is a text position.
TEST_F(ItemTreeTest, DeletingTheCurrentItemOrAnAncestorClearsTheCurrentItem) {
  // The first three cases delete the current item itself or a group above it and expect it to be
  // cleared. Elsewhere deletes an unrelated position and guards against clearing too much.
  enum Which { Self, Ancestor, TextPosition, Elsewhere };
  for (Which which : {Self, Ancestor, TextPosition, Elsewhere}) {
    SCOPED_TRACE(which);
    ZRLVGroup* g = Tree().AddGroup(Root(), "01");
    ZRLVPosition* p = Tree().AddPosition(g, "01.0010");
    ZRLVTextPosition* t = Tree().AddTextPosition(Root());
    ZRLVPosition* other = Tree().AddPosition(Root(), "0020");
    m_itemTree.CountItems();
    // The text position is current in its own case, the ordinary position in the other three.
    Lv()->SetCurItem(which == TextPosition ? static_cast<ZRLVLeistungsItem*>(t) : p);
    ZRLVItem* doomed = which == Self ? static_cast<ZRLVItem*>(p)
                       : which == Ancestor ? static_cast<ZRLVItem*>(g)
                       : which == TextPosition ? static_cast<ZRLVItem*>(t)
                                                : static_cast<ZRLVItem*>(other);
    m_itemTree.DeleteItemWithChildren(doomed, true);
    if (which == Elsewhere)
      EXPECT_EQ(Lv()->GetCurItem(), p);
    else
      EXPECT_EQ(Lv()->GetCurItem(), nullptr);
    Lv()->SetCurItem(nullptr);
    // Empties the root for the next case. Child 0 is fetched anew on each turn because every
    // deletion moves the remaining children up.
    while (Root()->ZRNode::GetNumChilds() > 0)
      m_itemTree.DeleteItemWithChildren(ZRLVItem::FromNode(Root()->ZRNode::GetChildAt(0)), false);
  }
}

TEST_F(ItemTreeTest, TheRootIsNeverDeletedByTheTree) {
  Tree().AddPosition(Root(), "0010");
  Recorder rec;
  // The refusal has to come before the first notification: listeners must not be told of a
  // deletion that does not take place.
  EXPECT_EQ(m_itemTree.DeleteItemWithChildren(Root(), true), 0);
  EXPECT_EQ(m_itemTree.DeleteItemWithChildren(nullptr, true), 0);
  EXPECT_TRUE(rec.fired.empty());
  EXPECT_EQ(Root()->ZRNode::GetNumChilds(), 1);
}

TEST_F(ItemTreeTest, DeletedItemIsMarkedDeletedBeforeItIsReleased) {
  TestPosition* p = NewPosition("p");
  m_itemTree.AddChild(Root(), p);
  p->IncrRefCounter();  // the hold the tree lets go of
  p->IncrRefCounter();  // held by someone else: survives the release
  m_itemTree.DeleteItemWithChildren(p, true);
  EXPECT_TRUE(p->IsDeleted());
  EXPECT_EQ(p->ZRNode::GetParent(), nullptr);
  // The empty log proves that the destructor has not run, so the item could still be inspected
  // above. The Delete() that follows gives back the last hold, and only then does the name appear.
  EXPECT_TRUE(m_log.empty());
  p->Delete();
  EXPECT_EQ(m_log, (std::vector<std::string>{"p"}));
}

// ---- variants ---------------------------------------------------------------------------------------

TEST_F(ItemTreeTest, DeletingABasePositionDeletesItsVariant) {
  TestPosition* base = NewPosition("base");
  TestPosition* variant = NewPosition("variant");
  // The pair is linked on both sides by hand, since these doubles have no setters that would do
  // it.
  base->variant = variant;
  variant->basis = base;
  m_itemTree.AddChild(Root(), base);
  m_itemTree.AddChild(Root(), variant);
  Recorder rec;

  m_itemTree.DeleteItemWithChildren(base, true);

  ZRLVItem* b = base;
  ZRLVItem* v = variant;
  ZRLVItem* root = Root();
  // The variant's deletion is nested in that of its base, after the two notifications about the
  // base. It opens with 4929 carrying 4629 as its parameter, where the other entries repeat their
  // id, and then runs like any deletion. Both items stood below the root, so the closing pair for
  // the root appears twice.
  EXPECT_EQ(rec.fired, (std::vector<Fired>{{LvSource(), 4929, 4929, b},
                                            {LvSource(), 5585, 5585, b},
                                            {LvSource(), 4929, 4629, v},
                                            {LvSource(), 4929, 4929, v},
                                            {LvSource(), 5585, 5585, v},
                                            {LvSource(), 4930, 4930, root},
                                            {LvSource(), 5674, 5674, root},
                                            {LvSource(), 4930, 4930, root},
                                            {LvSource(), 5674, 5674, root}}));
  // The variant is destroyed first, so the base is still there while its variant goes.
  EXPECT_EQ(m_log, (std::vector<std::string>{"variant", "base"}));
  EXPECT_EQ(m_itemTree.GetNumPositions(), 0);
  EXPECT_EQ(Root()->ZRNode::GetNumChilds(), 0);
}

TEST_F(ItemTreeTest, DeletingAVariantAsksForTheActualisationOfItsBase) {
  TestPosition* base = NewPosition("base");
  TestPosition* variant = NewPosition("variant");
  base->variant = variant;
  variant->basis = base;
  m_itemTree.AddChild(Root(), base);
  m_itemTree.AddChild(Root(), variant);
  Recorder rec;

  m_itemTree.DeleteItemWithChildren(variant, true);
  // Without this the base would go on answering GetVariantpos() with an item that has been
  // destroyed.
  base->variant = nullptr;  // the base's own setter clears this side

  ZRLVItem* v = variant;
  ZRLVItem* b = base;
  ZRLVItem* root = Root();
  // The base survives and is asked to actualise itself before the parent hears of the change. No
  // 4629 appears here, in contrast to a variant deleted on account of its base.
  EXPECT_EQ(rec.fired, (std::vector<Fired>{{LvSource(), 4929, 4929, v},
                                            {LvSource(), 5585, 5585, v},
                                            {LvSource(), 5674, 5674, b},
                                            {LvSource(), 4930, 4930, root},
                                            {LvSource(), 5674, 5674, root}}));
  EXPECT_EQ(m_log, (std::vector<std::string>{"variant"}));
  EXPECT_EQ(m_itemTree.GetNumPositions(), 1);
}

// A variant pair inside a deleted group goes with the group, each item once,
// in either order of the pair.
TEST_F(ItemTreeTest, AVariantPairInsideADeletedGroupIsDeletedOnce) {
  for (bool baseFirst : {true, false}) {
    SCOPED_TRACE(baseFirst);
    // The fixture and its log are shared by both passes, so the names from the first pass must go
    // before the second is counted.
    m_log.clear();
    TestGroup* g = NewGroup("g");
    TestPosition* base = NewPosition("base");
    TestPosition* variant = NewPosition("variant");
    base->variant = variant;
    variant->basis = base;
    g->AddChild(baseFirst ? base : variant);
    g->AddChild(baseFirst ? variant : base);
    m_itemTree.AddChild(Root(), g);
    Recorder rec;

    m_itemTree.DeleteItemWithChildren(g, true);

    // Exactly three entries: the group, the base and the variant. A fourth would mean that the
    // variant was deleted once through its base and once more as a child of the group.
    EXPECT_EQ(m_log.size(), 3u);
    EXPECT_EQ(m_itemTree.GetNumAllItems(), 0);
    // The parameter 4629 marks a variant that goes because its base does. Here both go with the
    // group, so it must not occur in either order.
    for (const Fired& f : rec.fired) EXPECT_NE(f.parameter, 4629);
  }
}

// ---- cost lines -------------------------------------------------------------------------------------

TEST_F(ItemTreeTest, DeletingAPositionAnnouncesEachKeyedCostLine) {
  // These two live on the stack while the cost lines refer to them. That works because the
  // position is deleted, with its lines, before the test returns.
  ZRKostenart kostenart;
  ZRStundenart stundenart;
  TestPosition* p = NewPosition("p");
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  auto* withType = new ZRLVKostenAnsatzItem;
  withType->SetKostenArt(&kostenart, 0);
  auto* plain = new ZRLVKostenAnsatzItem;
  auto* withHours = new ZRLVKostenAnsatzItem;
  withHours->SetBAS(&stundenart);
  kasRoot->AddChild(withType);
  kasRoot->AddChild(plain);
  // The line with the hour type sits one level deeper, below a line without any key, so the search
  // has to descend through lines that are not announced themselves.
  plain->AddChild(withHours);
  p->SetKostenAnsatzTree(kasRoot);
  m_itemTree.AddChild(Root(), p);
  Recorder rec;

  // The announcements of cost lines do not depend on the notify flag, which is off here.
  m_itemTree.DeleteItemWithChildren(p, false);

  std::vector<void*> announced;
  for (const Fired& f : rec.fired)
    if (f.id == 6708) {
      EXPECT_EQ(f.source, LvSource());
      EXPECT_EQ(f.parameter, 6708);
      announced.push_back(f.data);
    }
  EXPECT_EQ(announced, (std::vector<void*>{static_cast<ZRLVItem*>(withType), static_cast<ZRLVItem*>(withHours)}));
  EXPECT_EQ(m_log, (std::vector<std::string>{"p"}));
}

// ---- links of other items ------------------------------------------------------------------
// The positions keep their revenue and next-surcharge links and the cost lines
// their subcontractor references once pricing and subcontracting exist; these
// doubles answer them as those kinds will.

class LinkedPosition : public TestPosition {
 public:
  using TestPosition::TestPosition;
  ZRLVPosition* GetErloesPos() override { return erloes; }
  // The link index of the tree cannot see a pointer change by itself. A setter for a revenue link
  // therefore has to call NoteLinksChanged(), or a later deletion could work from an outdated
  // index and leave a dangling link.
  void SetErloesPos(ZRLVPosition* p) override {
    erloes = p;
    ZRLVItemTree::NoteLinksChanged();
  }
  using TestPosition::GetZuschlagsPos;
  ZRLVPosition* GetZuschlagsPos() override { return zuschlag; }
  // Unlike the revenue setter this one gives no notice.
  void SetZuschlagsPos(ZRLVPosition* p) override { zuschlag = p; }
  // The links are public so that a test can also set them past the setter, without any notice to
  // the tree.
  ZRLVPosition* erloes = nullptr;
  ZRLVPosition* zuschlag = nullptr;
};

class NuLine : public ZRLVKostenAnsatzItem {
 public:
  ZRLVItem* GetNuPosRef() override { return ref; }
  // Has the same duty as the revenue setter: the subcontractor references are part of the link
  // index, so a change must be reported.
  void SetNuPosRef(ZRLVItem* item) override {
    ref = item;
    ZRLVItemTree::NoteLinksChanged();
  }
  ZRLVItem* ref = nullptr;
};

// Reduces the record to the items asked to actualise themselves, in the order of the requests.
std::vector<void*> ActualisedItems(const Recorder& rec) {
  std::vector<void*> items;
  for (const Fired& f : rec.fired)
    if (f.id == 5674) items.push_back(f.data);
  return items;
}

TEST_F(ItemTreeTest, DeletingARevenuePositionClearsTheLinksToItAnywhere) {
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(Root(), "02");
  auto* revenue = Tree().Add(g1, new LinkedPosition(&m_log, "revenue"));
  revenue->SetFlag(2, 'E');
  auto* other = Tree().Add(g2, new LinkedPosition(&m_log, "other"));
  other->SetFlag(2, 'E');
  auto* p1 = Tree().Add(g1, new LinkedPosition(&m_log, "p1"));
  auto* p2 = Tree().Add(g2, new LinkedPosition(&m_log, "p2"));
  auto* p3 = Tree().Add(g2, new LinkedPosition(&m_log, "p3"));
  // The referring positions stand in different groups, one beside the revenue position and one
  // elsewhere, so looking through the siblings alone would miss p2. The third link goes to another
  // revenue position and must survive.
  p1->SetErloesPos(revenue);
  p2->SetErloesPos(revenue);
  p3->SetErloesPos(other);
  m_itemTree.CountItems();
  Recorder rec;

  m_itemTree.DeleteItemWithChildren(revenue, false);

  EXPECT_EQ(p1->erloes, nullptr);
  EXPECT_EQ(p2->erloes, nullptr);
  EXPECT_EQ(p3->erloes, other);
  // Items that lost a link are asked to actualise themselves even though the deletion ran without
  // notify; p3 kept its link and is not asked.
  EXPECT_EQ(ActualisedItems(rec), (std::vector<void*>{static_cast<ZRLVItem*>(p1), static_cast<ZRLVItem*>(p2)}));
}

// The index of links follows deletions of referring items and links set later.
TEST_F(ItemTreeTest, LinkIndexFollowsDeletedReferrersAndNewLinks) {
  auto* r1 = Tree().Add(Root(), new LinkedPosition(&m_log, "r1"));
  auto* r2 = Tree().Add(Root(), new LinkedPosition(&m_log, "r2"));
  auto* r3 = Tree().Add(Root(), new LinkedPosition(&m_log, "r3"));
  for (LinkedPosition* r : {r1, r2, r3}) r->SetFlag(2, 'E');
  auto* gone = Tree().Add(Root(), new LinkedPosition(&m_log, "gone"));
  auto* late = Tree().Add(Root(), new LinkedPosition(&m_log, "late"));
  // This link is in place when the first deletion builds the index. Once the referring item is
  // deleted its entry must go too, or deleting r2 would reach for an item that no longer exists.
  gone->SetErloesPos(r2);
  m_itemTree.CountItems();

  m_itemTree.DeleteItemWithChildren(r1, false);  // builds the index
  m_itemTree.DeleteItemWithChildren(gone, false);
  // Set after the index was built, so the tree can know of it only through the notice given by the
  // setter.
  late->SetErloesPos(r3);
  Recorder rec;
  m_itemTree.DeleteItemWithChildren(r2, false);
  // Nothing that still stands refers to r2, so its deletion must not ask any item to actualise
  // itself.
  EXPECT_TRUE(ActualisedItems(rec).empty());
  m_itemTree.DeleteItemWithChildren(r3, false);
  EXPECT_EQ(late->erloes, nullptr);
  EXPECT_EQ(ActualisedItems(rec), (std::vector<void*>{static_cast<ZRLVItem*>(late)}));

  // An item inserted through the tree brings its links into the index.
  auto* r4 = Tree().Add(Root(), new LinkedPosition(&m_log, "r4"));
  r4->SetFlag(2, 'E');
  m_itemTree.DeleteItemWithChildren(late, false);  // the index is current again
  auto* inserted = new LinkedPosition(&m_log, "inserted");
  inserted->erloes = r4;  // set before it entered the tree, without notice
  // The link was written straight into the field, so here the insert itself has to make the tree
  // aware of it.
  m_itemTree.AddChild(Root(), inserted);
  m_itemTree.DeleteItemWithChildren(r4, false);
  EXPECT_EQ(inserted->erloes, nullptr);
}

TEST_F(ItemTreeTest, DeletingAZSurchargeClearsTheNextSurchargeOfThePositionsBeforeIt) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  auto* p1 = Tree().Add(g, new LinkedPosition(&m_log, "p1"));
  auto* p2 = Tree().Add(g, new LinkedPosition(&m_log, "p2"));
  auto* z = Tree().Add(g, new LinkedPosition(&m_log, "z"));
  auto* after = Tree().Add(g, new LinkedPosition(&m_log, "after"));
  auto* z2 = Tree().Add(g, new LinkedPosition(&m_log, "z2"));
  z->SetFlag(6, 'Z');
  z2->SetFlag(6, 'Z');
  p1->zuschlag = z;
  p2->zuschlag = z;
  // This position stands behind the deleted surcharge and points to the next one, so its link has
  // to stay as it is.
  after->zuschlag = z2;
  m_itemTree.CountItems();
  Recorder rec;

  m_itemTree.DeleteItemWithChildren(z, false);

  EXPECT_EQ(p1->zuschlag, nullptr);
  EXPECT_EQ(p2->zuschlag, nullptr);
  EXPECT_EQ(after->zuschlag, z2);
  EXPECT_EQ(ActualisedItems(rec), (std::vector<void*>{static_cast<ZRLVItem*>(p1), static_cast<ZRLVItem*>(p2)}));
}

TEST_F(ItemTreeTest, DeletingASubcontractorPositionClearsTheCostLinesReferringToIt) {
  auto* nu = Tree().Add(Root(), new LinkedPosition(&m_log, "nu"));
  nu->SetFlag(18, 'R');
  auto* nuRoot = new ZRLVKostenAnsatzRoot;
  auto* nuLine = new ZRLVKostenAnsatzItem;
  // Gives the deleted position a cost line of its own, so that it can be referred to in two ways:
  // directly, or through this line.
  nuLine->SetPositionRef(nu);
  nuRoot->AddChild(nuLine);
  nu->SetKostenAnsatzTree(nuRoot);

  auto* user = Tree().Add(Root(), new LinkedPosition(&m_log, "user"));
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  auto* direct = new NuLine;
  auto* viaLine = new NuLine;
  auto* unrelated = new NuLine;
  kasRoot->AddChild(direct);
  kasRoot->AddChild(viaLine);
  kasRoot->AddChild(unrelated);
  user->SetKostenAnsatzTree(kasRoot);
  // The three lines cover a reference to the position itself, one to its cost line and one to an
  // unrelated position. The first two must be cleared with the deletion, the last must remain.
  direct->SetNuPosRef(nu);
  viaLine->SetNuPosRef(nuLine);
  unrelated->SetNuPosRef(user);
  m_itemTree.CountItems();
  Recorder rec;

  m_itemTree.DeleteItemWithChildren(nu, false);

  EXPECT_EQ(direct->ref, nullptr);
  EXPECT_EQ(viaLine->ref, nullptr);
  EXPECT_EQ(unrelated->ref, user);
  // Two lines of the same position lost their reference, yet the position is asked to actualise
  // itself just once.
  EXPECT_EQ(ActualisedItems(rec), (std::vector<void*>{static_cast<ZRLVItem*>(user)}));
}

// ---- checks --------------------------------------------------------------------------------------------

TEST_F(ItemTreeTest, CheckStructureLimitsGroupDepthByTheOzStructure) {
  Lv()->GetLVGrunddaten()->SetOZStrukt(new ZRStructure("112233PPPP"));
  // Makes sure the mask really yields three group levels, since the sums in the checks below rest
  // on that limit.
  ASSERT_EQ(Lv()->GetLVGrunddaten()->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_GROUP), 3);
  ZRLVGroup* target = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "02");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "02.01");
  Tree().AddGroup(g2, "02.01.01");
  // The answer 1 is given to the message, and the check still returns 0: exceeding the depth is
  // reported, not left to the user to decide.
  MessageAnswerer messages(1);

  EXPECT_EQ(m_itemTree.CheckStructure(g1, target), 0);  // 1 + 2 + 1 = 4 > 3
  EXPECT_EQ(messages.ids, (std::vector<unsigned>{7585}));
  EXPECT_EQ(messages.severities, (std::vector<int>{3}));
  EXPECT_EQ(messages.ranges, (std::vector<int>{2}));

  EXPECT_EQ(m_itemTree.CheckStructure(g1, Root()), 1);  // 0 + 2 + 1 = 3
  // Still the one message from the first call, so a move that just fits the limit is accepted
  // without any question.
  EXPECT_EQ(messages.ids.size(), 1u);
}

TEST_F(ItemTreeTest, MaxLevelsFollowOnlyTheirKind) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* sub = Tree().AddGroup(g, "01.01");
  ZRLVPosition* p = Tree().AddPosition(sub, "01.01.0010");
  ZRLVInternPosition* i1 = Tree().AddInternPosition(p);
  // Nested below the first intern position, which makes the deepest chain 2 long; the one added
  // next hangs directly below the position and does not raise the maximum.
  Tree().AddInternPosition(i1);
  Tree().AddInternPosition(p);

  int groups = 0;
  // The last argument chooses the kind to follow: 1 for groups, 0 for intern positions. The
  // starting group counts as a level (01 and 01.01 give 2), while the starting position below does
  // not count among the intern levels.
  m_itemTree.GetMaxLevel(g, groups, 1);
  EXPECT_EQ(groups, 2);
  int intern = 0;
  m_itemTree.GetMaxLevel(p, intern, 0);
  EXPECT_EQ(intern, 2);
  int leaves = 0;
  m_itemTree.GetMaxInternPosLevel(p, leaves);
  EXPECT_EQ(leaves, 2);
  int never = 5;
  m_itemTree.GetMaxLevel(p, never, 1);  // a position ends a group walk; the maximum is never lowered
  EXPECT_EQ(never, 5);
}

// One combination of LV kind and item kind, with the id of the message the check is expected to
// show for it.
struct VorwertCase {
  LvKind kind;
  bool intern;
  unsigned question;
};

// Named by its fields, never by its bytes: the padding would give the test a
// different name in each run.
void PrintTo(const VorwertCase& c, std::ostream* os) {
  *os << "kind" << static_cast<int>(c.kind) << (c.intern ? "_intern_" : "_") << c.question;
}

class CheckForVorwertTest : public ::testing::TestWithParam<VorwertCase> {};

TEST_P(CheckForVorwertTest, OnlyAnswerOneDropsTheReference) {
  const VorwertCase c = GetParam();
  for (int answer : {1, 0, 2, 6, 7}) {
    SCOPED_TRACE(answer);
    // Everything is built anew for each answer, because the answer 1 strips the item of the very
    // reference the next pass needs.
    korvel::test::LvProject project;
    ZRLV* lv = project.AddSpyLV(c.kind);
    ItemTree items(lv);
    ZRLVItemTree tree(lv);
    tree.SetRoot(items.Root());
    ZRLVPosition* position = items.AddPosition(items.Root(), "0010");
    ZRLVPosition* previous = items.AddPosition(items.Root(), "0020");
    ZRLVLeistungsItem* item = position;
    if (c.intern) item = items.AddInternPosition(position);
    item->SetVorwertPtr(previous, 1);
    item->SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
    // The not-referenced flag stays blank: the previous value is referenced.
    const int flagId = c.intern ? 30 : 19;
    item->SetVorwertOz("0020");
    item->SetOriginLV("Vorgänger-LV");
    MessageAnswerer messages(answer);
    Recorder rec;

    const int result = tree.CheckForVorwert(item);

    EXPECT_EQ(messages.ids, (std::vector<unsigned>{c.question}));
    EXPECT_EQ(messages.severities, (std::vector<int>{3}));
    // Agreement drops the whole reference together: the pointer, the ordinal number, the name of
    // the origin LV and the cost tree. Any other answer must leave all four untouched, so a
    // half-dropped reference is a failure either way.
    if (answer == 1) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(item->GetVorwert(), nullptr);
      EXPECT_EQ(item->GetVorwertOz(), "");
      EXPECT_EQ(item->GetOriginLV(), "");
      EXPECT_EQ(item->GetRealKostenAnsatzTree(), nullptr);
      EXPECT_EQ(item->GetFlag(flagId), ' ');
      // A single notification, sent by the LV with 0 as its parameter, whereas the deletion
      // notifications mostly repeat their id there.
      EXPECT_EQ(rec.fired, (std::vector<Fired>{{lv, 4171, 0, static_cast<ZRLVItem*>(item)}}));
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(item->GetVorwert(), previous);
      EXPECT_EQ(item->GetVorwertOz(), "0020");
      EXPECT_EQ(item->GetOriginLV(), "Vorgänger-LV");
      EXPECT_NE(item->GetRealKostenAnsatzTree(), nullptr);
      EXPECT_EQ(item->GetFlag(flagId), ' ');
      EXPECT_TRUE(rec.fired.empty());
    }
  }
}

// The question depends on both the LV kind and the item kind: in a plain LV, for example, a
// position leads to 7745 and an intern position to 7814.
INSTANTIATE_TEST_SUITE_P(Questions, CheckForVorwertTest,
                         ::testing::Values(VorwertCase{LvKind::Plain, false, 7745}, VorwertCase{LvKind::Plain, true, 7814},
                                           VorwertCase{LvKind::SFLV, false, 10020},
                                           VorwertCase{LvKind::SFLVComp, true, 10021}));

TEST_F(ItemTreeTest, CheckForVorwertGoesOnWithoutAReferenceOrForAGroup) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* p = Tree().AddPosition(Root(), "0010");
  ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
  g->SetVorwertPtr(previous, 1);
  // Answers 0, which would turn the result into 0 if a question were asked. The expected 1
  // together with the empty id list shows that the check passes without asking.
  MessageAnswerer messages(0);
  EXPECT_EQ(m_itemTree.CheckForVorwert(nullptr), 1);
  EXPECT_EQ(m_itemTree.CheckForVorwert(g), 1);
  EXPECT_EQ(m_itemTree.CheckForVorwert(p), 1);
  EXPECT_TRUE(messages.ids.empty());
  // The group had a reference and keeps it; the check lets groups pass without dropping anything.
  EXPECT_EQ(g->GetVorwert(), previous);
}

// ---- counts under a long mixed edit ----------------------------------------------------------

// Inserts of every kind, sibling inserts and deletions of subtrees (with
// variant pairs among them) in a fixed pseudo-random order: after every step
// the kept counts equal a fresh count of the tree.
TEST_F(ItemTreeTest, KeptCountsFollowAMixedEditExactly) {
  // The fixed seed repeats the same edit in each run. The standard prescribes the numbers of
  // mt19937, and the plain modulo below keeps them so, where a library distribution could differ
  // between platforms.
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Walks the tree with a stack of its own and leaves out the root. The list has to be collected
  // again after every change, since a deletion can destroy several of the items it holds.
  auto allItems = [&] {
    std::vector<ZRLVItem*> items;
    std::vector<ZRNode*> stack{Root()};
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      if (node != Root()) items.push_back(ZRLVItem::FromNode(node));
      for (int i = 0; i < node->ZRNode::GetNumChilds(); ++i) stack.push_back(node->ZRNode::GetChildAt(i));
    }
    return items;
  };
  m_itemTree.CountItems();
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    std::vector<ZRLVItem*> items = allItems();
    // Of the six values, 0 and 1 insert a child, 2 a sibling, 3 a variant pair, and 4 and 5
    // delete. An empty tree forces 0, so the null target is never used.
    const int op = items.empty() ? 0 : pick(6);
    ZRLVItem* target = items.empty() ? nullptr : items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
    if (op <= 1) {
      ZRLVItem* parent = items.empty() || op == 0 ? static_cast<ZRLVItem*>(Root()) : target;
      // The three kinds come up about equally often: a third are groups with 0 to 2 positions, and
      // the remaining two thirds are split evenly between intern positions and positions.
      ZRLVItem* fresh = pick(3) == 0 ? static_cast<ZRLVItem*>(NewGroupWithPositions("g", pick(3)))
                        : pick(2) == 0 ? static_cast<ZRLVItem*>(new ZRLVInternPosition)
                                       : static_cast<ZRLVItem*>(NewPosition("p"));
      // An index from 0 to 3 may lie inside or past the existing children, so both insertion and
      // appending occur.
      m_itemTree.InsertChildAt(pick(4), parent, fresh);
    } else if (op == 2) {
      auto* fresh = NewPosition("s");
      // A target of another type becomes a null reference after the cast. Whenever the insert is
      // refused the new position still belongs to the test and is deleted here.
      if (auto* ref = dynamic_cast<ZRLVLeistungsItem*>(target); !m_itemTree.InsertSiblingBefore(ref, fresh)) delete fresh;
    } else if (op == 3) {
      // A variant pair next to the target.
      auto* base = NewPosition("b");
      auto* variant = NewPosition("v");
      base->variant = variant;
      variant->basis = base;
      auto* ref = dynamic_cast<ZRLVLeistungsItem*>(target);
      // If the base cannot be placed, the variant is not tried at all, and both still belong to
      // the test.
      if (!m_itemTree.InsertSiblingAfter(ref, base, true)) {
        delete base;
        delete variant;
      } else {
        // Behind the reference the variant lands in front of its base; behind the base it follows
        // it. Both orders of the pair thus occur in the tree.
        m_itemTree.InsertSiblingAfter(pick(2) ? ref : static_cast<ZRLVLeistungsItem*>(base), variant, false);
      }
    } else {
      // May remove more than the target and its children, because a base takes its variant along
      // wherever that one stands.
      m_itemTree.DeleteItemWithChildren(target, pick(2) == 0);
      // Links to deleted items are cleared as the positions' own setters will.
      const std::vector<ZRLVItem*> now = allItems();
      auto standing = [&](ZRLVLeistungsItem* item) { return std::find(now.begin(), now.end(), item) != now.end(); };
      // Positions that still stand may point to one that just went. Such a link has to be cleared
      // before the next step, or a later deletion would follow it to a destroyed item.
      for (ZRLVItem* item : now) {
        auto* pos = dynamic_cast<TestPosition*>(item);
        if (!pos) continue;
        if (pos->variant && !standing(pos->variant)) pos->variant = nullptr;
        if (pos->basis && !standing(pos->basis)) pos->basis = nullptr;
      }
    }
    // A second tree on the same root counts from nothing and serves as the reference. It goes at
    // the end of each step and leaves the items alone.
    ZRLVItemTree fresh(Lv());
    fresh.SetRoot(Root());
    fresh.CountItems();
    // Stops at the first step where the counts part, and the trace names that step; later
    // differences would merely follow from it.
    ASSERT_EQ(m_itemTree.GetNumPositions(), fresh.GetNumPositions());
    ASSERT_EQ(m_itemTree.GetNumInternPositions(), fresh.GetNumInternPositions());
    ASSERT_EQ(m_itemTree.GetNumGroups(), fresh.GetNumGroups());
  }
}

// ---- life of the tree ------------------------------------------------------------------------------------

TEST_F(ItemTreeTest, AssignedTreeKeepsItsOwnRootAndTheItemsOutliveTheTree) {
  Tree().AddPosition(Root(), "0010");
  m_itemTree.CountItems();
  ZRLVItemTree other(nullptr);
  // The assignment takes over the LV and the counts but not the root, so the copy answers 1
  // position while it has no items to reach.
  other = m_itemTree;
  EXPECT_EQ(other.GetLV(), Lv());
  EXPECT_EQ(other.GetNumPositions(), 1);
  EXPECT_EQ(other.GetRoot(), nullptr);
  Recorder rec;
  {
    ZRLVItemTree shortLived(Lv());
    shortLived.SetRoot(Root());
    shortLived.CountItems();
  }
  // Going away is silent: nothing fired, nothing detached or marked deleted.
  EXPECT_TRUE(rec.fired.empty());
  ASSERT_EQ(Root()->ZRNode::GetNumChilds(), 1);
  EXPECT_FALSE(ZRLVItem::FromNode(Root()->ZRNode::GetChildAt(0))->IsDeleted());
}

}  // namespace

}  // namespace items_itemtree_test
