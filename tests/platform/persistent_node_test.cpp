// Persistent tree nodes: order of children, holds, clearing, the pre-order
// walk and the aggregate tree.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/ZRPersistentNode.h"

namespace platform_persistent_node_test {

namespace {

int g_destroyed = 0;

class TestNode : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(TestNode)
 public:
  explicit TestNode(int id = 0) : id(id) {}
  ~TestNode() override { ++g_destroyed; }
  int id;
};
ZR_IMPLEMENT_DYNCREATE(TestNode, ZRPersistentNode, 62211)

class TestRoot : public TestNode {
 public:
  using TestNode::TestNode;
  int IsRootItem() const override { return 1; }
};

class TestTree : public ZRDBAggrTree {
 public:
  ZRPersistentNode* CreateRootNode() override { return new TestRoot(100); }
};

std::vector<int> Ids(ZRPersistentNode* node) {
  std::vector<int> ids;
  for (long i = 0; i < node->GetNumChilds(); ++i) ids.push_back(static_cast<TestNode*>(node->GetChildAt(i))->id);
  return ids;
}

// A node made by the test and held by it once.
TestNode* Held(int id) {
  auto* n = new TestNode(id);
  n->IncrRefCounter();
  return n;
}

}  // namespace

TEST(PersistentNode, ChildrenGoWhereTheyAreAskedAndParentsHoldThem) {
  TestNode* root = Held(0);
  auto* a = new TestNode(1);
  auto* b = new TestNode(2);
  auto* c = new TestNode(3);
  auto* d = new TestNode(4);
  EXPECT_EQ(root->AddChildNode(a), 1);
  EXPECT_EQ(root->AddHeadChildNode(b), 1);
  EXPECT_EQ(root->InsertChildNodeAt(1, c), 1);
  EXPECT_EQ(root->InsertChildNodeAt(99, d), 1);  // past the end: appended
  EXPECT_EQ(Ids(root), (std::vector<int>{2, 3, 1, 4}));
  EXPECT_EQ(a->GetRefCounter(), 1);
  EXPECT_EQ(a->GetParent(), root);
  EXPECT_EQ(a->GetIndex(), 2);
  EXPECT_EQ(root->GetChildAt(4), nullptr);
  EXPECT_EQ(root->GetChildAt(-1), nullptr);

  // No loops, no null: refused and nothing moves.
  EXPECT_EQ(a->AddChildNode(root), 0);
  EXPECT_EQ(a->AddChildNode(a), 0);
  EXPECT_EQ(root->AddChildNode(nullptr), 0);
  // A node moving to another parent leaves the old one, held once.
  EXPECT_EQ(b->AddChildNode(a), 1);
  EXPECT_EQ(Ids(root), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Ids(b), (std::vector<int>{1}));
  EXPECT_EQ(a->GetRefCounter(), 1);

  root->SetChildNumForAllChilds();
  EXPECT_EQ(b->GetChildNum(), 0);
  EXPECT_EQ(c->GetChildNum(), 1);
  EXPECT_EQ(d->GetChildNum(), 2);
  EXPECT_EQ(root->IsRootItem(), 0);

  g_destroyed = 0;
  root->Delete();
  EXPECT_EQ(g_destroyed, 5);  // the root let go of its subtree
}

TEST(PersistentNode, ClearReleasesTheSubtreeOrOnlyUnlinksIt) {
  TestNode* root = Held(0);
  auto* a = new TestNode(1);
  root->AddChildNode(a);
  auto* a1 = new TestNode(11);
  a->AddChildNode(a1);
  auto* a2 = Held(12);  // held elsewhere too: survives the clear
  a->AddChildNode(a2);
  auto* two = new TestNode(2);
  root->AddChildNode(two);

  g_destroyed = 0;
  a->Clear(1);  // a leaves the root and goes with its children
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(Ids(root), (std::vector<int>{2}));
  EXPECT_EQ(a2->GetParent(), nullptr);
  EXPECT_EQ(a2->GetRefCounter(), 1);

  // Without release the nodes are only unlinked: the holds of the tree
  // pass to the caller, who lets them go.
  auto* b = Held(3);
  root->AddChildNode(b);
  g_destroyed = 0;
  root->Clear(0);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(root->HasChilds(), 0);
  EXPECT_EQ(b->HasParent(), 0);
  EXPECT_EQ(b->GetRefCounter(), 2);
  b->Delete();
  two->Delete();
  EXPECT_EQ(g_destroyed, 1);

  // A copy stands outside any tree.
  root->AddChildNode(b);
  TestNode copy(*b);
  EXPECT_EQ(copy.HasParent(), 0);
  EXPECT_EQ(copy.GetRefCounter(), 0);
  root->Clear(1);
  b->Delete();
  a2->Delete();
  root->Delete();
}

TEST(PersistentNode, TheGeneralNodeInterfaceKeepsTheParentsHold) {
  g_destroyed = 0;
  TestNode* root = Held(0);
  ZRNode* asNode = root;
  auto* a = new TestNode(1);
  auto* b = new TestNode(2);
  EXPECT_EQ(asNode->AddChild(a), 1);
  EXPECT_EQ(asNode->AddFirstChild(b), 1);
  EXPECT_EQ(asNode->InsertChildAfter(0, new TestNode(3)), 1);
  EXPECT_EQ(Ids(root), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(a->GetRefCounter(), 1);
  EXPECT_EQ(a->ZRNode::GetParent(), root);
  // A node of another kind cannot hang below a persistent node.
  ZRNode plain;
  EXPECT_EQ(asNode->AddChild(&plain), 0);
  // Removed without the delete flag: out, without holder, not destroyed.
  EXPECT_EQ(asNode->RemoveChildAt(2, 0), 1);
  EXPECT_EQ(a->GetRefCounter(), 0);
  EXPECT_EQ(a->HasParent(), 0);
  EXPECT_EQ(g_destroyed, 0);
  // Moved under another parent: one hold, the old parent lets go of it.
  EXPECT_EQ(b->AddChildNode(a), 1);
  EXPECT_EQ(asNode->InsertChildAt(0, a), 1);
  EXPECT_EQ(a->GetRefCounter(), 1);
  EXPECT_EQ(b->HasChilds(), 0);
  // With the flag the hold goes, and the child with it.
  EXPECT_EQ(asNode->RemoveChildAt(0, 1), 1);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(asNode->RemoveChildAt(7, 1), 0);
  asNode->ClearChildren();
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(root->GetNumChilds(), 0);
  root->Delete();
}

TEST(PersistentNode, LoadedChildrenStandInChildNumberOrder) {
  TestNode* root = Held(0);
  // Child numbers 2, 0, 1, 1 arriving in this order: each goes before the
  // first sibling whose number is not smaller (an equal one included).
  const long numbers[] = {2, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    auto* n = new TestNode(10 + i);
    n->SetChildNum(numbers[i]);
    root->InsertLoadedChild(n);
  }
  EXPECT_EQ(Ids(root), (std::vector<int>{11, 13, 12, 10}));
  root->Delete();
}

// Numbering before a save changes only children out of order: taking one
// out leaves its siblings' stored numbers (and rows) alone; a child put
// before a sibling gets the next number; no room after the top of the
// range numbers the children afresh.
TEST(PersistentNode, NumberingChangesOnlyChildrenOutOfOrder) {
  struct Case {
    const char* name;
    std::vector<long> stored;
    std::vector<long> numbered;
    std::vector<bool> marked;
  };
  const long top = std::numeric_limits<long>::max();
  const Case cases[] = {
      {"one taken out of 0, 1, 2", {1, 2}, {1, 2}, {false, false}},
      {"gaps kept", {0, 5, 9}, {0, 5, 9}, {false, false, false}},
      {"new children", {0, 0, 0}, {0, 1, 2}, {false, true, true}},
      {"one put first", {4, 0, 1}, {4, 5, 6}, {false, true, true}},
      {"a negative number", {-3, 7}, {0, 7}, {true, false}},
      {"the top of the range", {top, 0}, {0, 1}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestNode* root = Held(0);
    std::vector<TestNode*> children;
    for (long number : c.stored) {
      auto* n = new TestNode(1);
      root->AddChildNode(n);
      n->SetChildNum(number);
      n->SetModified(0);
      children.push_back(n);
    }
    root->SetChildNumForAllChilds();
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(children[i]->GetChildNum(), c.numbered[i]) << i;
      EXPECT_EQ(children[i]->IsModified(), c.marked[i]) << i;
    }
    root->Delete();
  }
}

TEST(PersistentNode, PreOrderWalkStandsOnItsStartAndVisitsTheSubtree) {
  TestNode* root = Held(0);
  auto* a = new TestNode(1);
  auto* b = new TestNode(2);
  root->AddChildNode(a);
  root->AddChildNode(b);
  a->AddChildNode(new TestNode(11));
  a->AddChildNode(new TestNode(12));
  b->AddChildNode(new TestNode(21));

  std::vector<int> seen;
  ZRPersTreePreOrderIterator it(root);
  EXPECT_EQ(it.CurrentNode(), root);
  for (; !it.IsDone(); it.Next()) seen.push_back(static_cast<TestNode*>(it.CurrentNode())->id);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 11, 12, 2, 21}));
  it.Reset();
  EXPECT_EQ(it.CurrentNode(), root);

  // A walk from an inner node keeps to its subtree; a leaf is its own walk.
  seen.clear();
  for (ZRPersTreePreOrderIterator sub(a); !sub.IsDone(); sub.Next())
    seen.push_back(static_cast<TestNode*>(sub.CurrentNode())->id);
  EXPECT_EQ(seen, (std::vector<int>{1, 11, 12}));
  // Backwards: the same walk in reverse, ending before the start; forwards
  // again from any place reached backwards.
  seen.clear();
  for (ZRPersistentNode* n = it.Last(); n; n = it.Previous()) seen.push_back(static_cast<TestNode*>(n)->id);
  EXPECT_EQ(seen, (std::vector<int>{21, 2, 12, 11, 1, 0}));
  EXPECT_EQ(it.IsDone(), 1);
  it.Last();
  it.Previous();
  it.Previous();
  EXPECT_EQ(static_cast<TestNode*>(it.CurrentNode())->id, 12);
  EXPECT_EQ(static_cast<TestNode*>(it.Next())->id, 2);
  EXPECT_EQ(static_cast<TestNode*>(it.Next())->id, 21);
  EXPECT_EQ(it.Next(), nullptr);
  ZRPersTreePreOrderIterator leaf(b->GetChildAt(0));
  EXPECT_EQ(leaf.Last(), b->GetChildAt(0));
  leaf.Next();
  EXPECT_EQ(leaf.IsDone(), 1);
  ZRPersTreePreOrderIterator none(nullptr);
  EXPECT_EQ(none.IsDone(), 1);
  root->Delete();
}

TEST(PersistentNode, AggregateTreeCountsItsRootAndDeletesSubtrees) {
  g_destroyed = 0;
  {
    TestTree tree;
    EXPECT_EQ(tree.HasRoot(), 0);
    ZRPersistentNode* root = tree.GetOrCreateRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->IsRootItem(), 1);
    EXPECT_EQ(root->GetTree(), &tree);
    EXPECT_EQ(tree.GetOrCreateRoot(), root);
    EXPECT_EQ(tree.GetNumElements(), 1);

    auto* a = new TestNode(1);
    auto* a1 = new TestNode(11);
    EXPECT_EQ(tree.AddChildNode(root, a), 1);
    EXPECT_EQ(tree.AddChildNode(a, a1), 1);
    TestNode* loose = Held(9);
    EXPECT_EQ(tree.AddChildNode(nullptr, loose), 0);
    loose->Delete();
    EXPECT_EQ(tree.GetNumElements(), 3);
    EXPECT_EQ(a1->GetTree(), &tree);

    EXPECT_EQ(tree.DeleteItemWithChildren(a), 2);
    EXPECT_EQ(tree.GetNumElements(), 1);
    EXPECT_EQ(root->HasChilds(), 0);
  }
  // The refused node, then with the tree the deleted subtree (waiting in
  // the set's trash) and the root.
  EXPECT_EQ(g_destroyed, 4);
}

}  // namespace platform_persistent_node_test
