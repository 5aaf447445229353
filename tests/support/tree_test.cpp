// Nodes, trees and the pre-order tree iterator.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "support/CollectionTestEnv.h"
#include "support/ZRException.h"
#include "support/ZRNode.h"
#include "support/ZRTree.h"
#include "support/ZRTreeIterator.h"

namespace support_tree_test {

namespace {

// Gives each message id the text "R" plus its number, so that faults can be recognised by id
// whatever the real wording is. It is registered while static objects are set up, which places it
// before the first test runs.
class TreeTextsEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    for (unsigned id : {2112u, 2113u, 2114u, 2115u, 2251u, 2252u}) {
      korvel::host::SetResourceString(id, "R" + std::to_string(id));
    }
  }
};
::testing::Environment* const g_treeEnv = ::testing::AddGlobalTestEnvironment(new TreeTextsEnv);

// A named node that counts the living nodes, so that tests see what was deleted.
class Named : public ZRNode {
 public:
  explicit Named(std::string name) : m_name(std::move(name)) { ++s_alive; }
  // A copy has to be counted too, since its destructor counts down like that of other nodes;
  // without this the total would drop below zero.
  Named(const Named& other) : ZRNode(other), m_name(other.m_name) { ++s_alive; }
  // Assignment creates and destroys no node, so the count stays.
  Named& operator=(const Named& other) = default;
  ~Named() override { --s_alive; }
  const std::string& Name() const { return m_name; }
  // Shared by all tests in this process. A test that relies on it sets it to 0 first, before it
  // creates a node.
  static int s_alive;

 private:
  std::string m_name;
};
int Named::s_alive = 0;

// Also accepts null and nodes of other classes, so a wrong result shows up as "null" or "?" in a
// list of names instead of ending the test.
std::string NameOf(const ZRNode* node) {
  if (!node) return "null";
  const auto* named = dynamic_cast<const Named*>(node);
  return named ? named->Name() : "?";
}

// The parent owns the new node once it is added; the returned pointer is just for looking at it
// later.
Named* Add(ZRNode* parent, const std::string& name) {
  auto* node = new Named(name);
  EXPECT_EQ(1, parent->AddChild(node));
  return node;
}

// Names of a walk: Current, then Next until done.
std::vector<std::string> WalkForward(ZRTreeIterator& it) {
  // Starts where the iterator stands, not at its start node, and leaves it finished. Callers use
  // this to check walks that have already moved on.
  std::vector<std::string> names;
  for (; !it.IsDone(); it.Next()) names.push_back(NameOf(it.Current()));
  return names;
}

using Names = std::vector<std::string>;

// The reason -1 remains when no exception was caught, so it cannot be mistaken for a raised
// reason.
struct NodeFault {
  int reason = -1;
  std::string className;
  std::string method;
};

// Copies the texts out of the exception, because it is gone when the handler ends. A call that
// raises nothing is a failure by itself; an exception of another class is not caught here.
NodeFault CatchNode(const std::function<void()>& f) {
  NodeFault fault;
  try {
    f();
    ADD_FAILURE() << "no ZRNodeException raised";
  } catch (const ZRNodeException& e) {
    fault.reason = e.GetReason();
    fault.className = e.GetClassText();
    fault.method = e.GetMethodText();
  }
  return fault;
}

// S{A{a1},B}
class SmallTree : public ::testing::Test {
 protected:
  // The count is reset before the first node is made. S owns the others through its child arrays,
  // so handing S alone to root is enough to delete them all.
  void SetUp() override {
    Named::s_alive = 0;
    S = new Named("S");
    A = Add(S, "A");
    a1 = Add(A, "a1");
    B = Add(S, "B");
    root.reset(S);
  }
  // Expects no living node after the tree is gone. A test that detaches a node therefore has to
  // delete it itself; nodes that are locals of the test body are destroyed before this runs.
  void TearDown() override {
    root.reset();
    EXPECT_EQ(0, Named::s_alive) << "nodes leaked or deleted twice";
  }

  // The sole owner; the four raw pointers below just look into the tree and dangle once their node
  // is deleted.
  std::unique_ptr<ZRNode> root;
  Named* S = nullptr;
  Named* A = nullptr;
  Named* a1 = nullptr;
  Named* B = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Pre-order walk

TEST_F(SmallTree, PreOrderVisitsEachNodeBeforeItsChildren) {
  // The iterator stands on its start node from the beginning, so no First is needed before the
  // first Current.
  ZRTreePreOrderIterator it(S);
  EXPECT_EQ(0, it.IsDone());
  EXPECT_EQ(S, it.Current());
  EXPECT_EQ((Names{"S", "A", "a1", "B"}), WalkForward(it));
  // Next answers whether the walk is over, 1 for done and 0 while there is a node.
  EXPECT_EQ(1, it.Next()) << "Next on a finished walk stays done";

  // First and Restart return to the start node.
  it.First();
  EXPECT_EQ(S, it.Current());
  EXPECT_EQ(0, it.Next());
  EXPECT_EQ(A, it.Current());
  it.Restart();
  EXPECT_EQ((Names{"S", "A", "a1", "B"}), WalkForward(it));
}

TEST_F(SmallTree, LastThenPreviousWalksBackToTheStart) {
  ZRTreePreOrderIterator it(S);
  // Last goes to the final node in pre-order, which is B here because B has no children.
  it.Last();
  EXPECT_EQ(B, it.Current());
  // Previous answers the other way round from Next: 1 means that it found a node, 0 that it left
  // the tree. This is why it can drive the loop directly.
  Names back{NameOf(it.Current())};
  while (it.Previous()) back.push_back(NameOf(it.Current()));
  EXPECT_EQ((Names{"B", "a1", "A", "S"}), back);
  // Stepping back from S ends the walk just as stepping past the last node does.
  EXPECT_EQ(1, it.IsDone());
  EXPECT_EQ(0, it.Previous());
}

TEST_F(SmallTree, ForwardAndBackwardStepsMix) {
  ZRTreePreOrderIterator it(S);
  it.Next();
  it.Next();  // a1
  ASSERT_EQ(a1, it.Current());
  // Each change of direction has to undo exactly one step: back from a1 climbs to its parent A,
  // and back from B goes down to a1, the last node below B's previous sibling.
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(A, it.Current());
  EXPECT_EQ(0, it.Next());
  EXPECT_EQ(a1, it.Current());
  EXPECT_EQ(0, it.Next());
  EXPECT_EQ(B, it.Current());
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(a1, it.Current());
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(S, it.Current());
  EXPECT_EQ(0, it.Next());
  EXPECT_EQ(A, it.Current()) << "after stepping back to S the walk enters its first child again";

  // From Last forward: the walk is over.
  it.Last();
  EXPECT_EQ(1, it.Next());
  EXPECT_EQ(1, it.IsDone());
}

TEST_F(SmallTree, FinishedWalkRaisesTheQueueErrorOnCurrent) {
  ZRTreePreOrderIterator it(B);
  EXPECT_EQ(B, it.Current());
  EXPECT_EQ(1, it.Next()) << "a leaf start node is the whole walk";
  EXPECT_EQ(1, it.IsDone());
  // A finished walk has no current node, and reading it raises a range fault from the iterator's
  // queue, not a null answer. The method text is that of message 2113, and the limits and index
  // are all 0.
  RangeFault fault = CatchRange([&] { it.Current(); });
  EXPECT_EQ("ZRLBADQueue", fault.className);
  EXPECT_EQ("R2113", fault.method);
  EXPECT_EQ(0, fault.lower);
  EXPECT_EQ(0, fault.upper);
  EXPECT_EQ(0, fault.index);
}

TEST_F(SmallTree, WalkOnAnInnerNodeStaysInItsSubtree) {
  // B follows a1 in the whole tree, but it lies outside A, so the walk must not climb above its
  // start node to reach it.
  ZRTreePreOrderIterator it(A);
  EXPECT_EQ((Names{"A", "a1"}), WalkForward(it));
  it.Last();
  EXPECT_EQ(a1, it.Current());
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(A, it.Current());
  EXPECT_EQ(0, it.Previous()) << "stepping back from the start node ends the walk";

  // The descendants-only idiom: one Next before the loop.
  ZRTreePreOrderIterator below(S);
  below.Next();
  EXPECT_EQ((Names{"A", "a1", "B"}), WalkForward(below));
}

TEST_F(SmallTree, ForEachIncludesAndForEachAfterLeavesOutTheStartNode) {
  ZRTreePreOrderIterator it(S);
  Names seen;
  // Answering 0 keeps the walk going.
  auto collect = [&](ZRNode* n) {
    seen.push_back(NameOf(n));
    return 0;
  };
  EXPECT_EQ(0, it.ForEach(collect));
  EXPECT_EQ((Names{"S", "A", "a1", "B"}), seen);

  seen.clear();
  // ForEachAfter is given an iterator on its start node; it leaves S out and begins with A.
  it.First();
  EXPECT_EQ(0, it.ForEachAfter(collect));
  EXPECT_EQ((Names{"A", "a1", "B"}), seen);

  // A non-zero answer stops the walk on that node.
  seen.clear();
  // No First is called after the finished walk above, yet S is seen again, so ForEach goes back to
  // the start node itself. The callback's non-zero answer is passed on as the result.
  EXPECT_EQ(1, it.ForEach([&](ZRNode* n) {
    seen.push_back(NameOf(n));
    return n == a1 ? 1 : 0;
  }));
  EXPECT_EQ((Names{"S", "A", "a1"}), seen);
  // The iterator stays on the node that stopped the walk, so the caller can pick it up from there.
  EXPECT_EQ(a1, it.Current());
}

TEST(TreeIterator, NullStartNodeAnswersNullThenEnds) {
  // A null start node counts as a walk with one position. Current answers null there without
  // raising, one Next ends the walk and Last returns to it.
  ZRTreePreOrderIterator it(nullptr);
  EXPECT_EQ(0, it.IsDone());
  EXPECT_EQ(nullptr, it.Current());
  EXPECT_EQ(1, it.Next());
  it.Last();
  EXPECT_EQ(nullptr, it.Current());
  EXPECT_EQ(0, it.Previous());
}

// A tree of varied shape: each walk is checked against a recursive reference.
namespace {

// Fills the levels from a list of child counts and numbers the nodes in the order they are made.
// The counter is shared by all levels through the reference, so names stay unique and the choice
// of leaves depends on how many nodes exist so far.
void Build(ZRNode* parent, int depth, int& counter, const std::vector<int>& fanout) {
  if (depth >= static_cast<int>(fanout.size())) return;
  // Vary the shape: some nodes of a level stay leaves.
  const int children = (counter % 3 == 2) ? 0 : fanout[depth];
  for (int i = 0; i < children; ++i) {
    Named* child = Add(parent, "n" + std::to_string(counter++));
    Build(child, depth + 1, counter, fanout);
  }
}

// Works from child counts and indexes alone, so it shares no walking code with the iterator it is
// compared to. A leaf reports 0 children, which keeps GetChildAt from being called on a node
// without a child array.
void Reference(const ZRNode* node, Names& out) {
  out.push_back(NameOf(node));
  for (int i = 0; i < node->GetNumChilds(); ++i) Reference(node->GetChildAt(i), out);
}

}  // namespace

TEST(TreeIterator, WalksMatchTheRecursivePreOrderOnVariedShapes) {
  // {} is a root alone. In {6, 0, 2} the 0 leaves no node on the second level, so the 2 is never
  // used and the tree is a root with six leaves.
  const std::vector<std::vector<int>> shapes = {{}, {1}, {5}, {1, 1, 1, 1}, {3, 2, 4}, {2, 3, 1, 3}, {6, 0, 2}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(::testing::PrintToString(shape));
    Named::s_alive = 0;
    {
      // The inner block ends the root's life before the count of living nodes is checked.
      auto root = std::make_unique<Named>("root");
      int counter = 0;
      Build(root.get(), 0, counter, shape);

      // Every start node of the tree: forward, backward, and the node's own links.
      Names all;
      Reference(root.get(), all);
      // One iterator supplies the start nodes while a second one walks below each of them, so the
      // two must not share any position.
      for (ZRTreePreOrderIterator starts(root.get()); !starts.IsDone(); starts.Next()) {
        ZRNode* start = starts.Current();
        Names expected;
        Reference(start, expected);

        ZRTreePreOrderIterator it(start);
        EXPECT_EQ(expected, WalkForward(it));

        // The same iterator is used again after its walk has finished; Last has to work from that
        // state.
        it.Last();
        Names backward{NameOf(it.Current())};
        while (it.Previous()) backward.push_back(NameOf(it.Current()));
        EXPECT_EQ(Names(expected.rbegin(), expected.rend()), backward);
      }

      // GetNext and GetPrevious walk the whole tree in the same order.
      Names viaNext;
      const ZRNode* last = nullptr;
      // The node's own links have no start node as a limit, so they are followed from the root
      // until null. The last node is kept as the start for the way back.
      for (const ZRNode* n = root.get(); n; n = n->GetNext()) {
        viaNext.push_back(NameOf(n));
        last = n;
      }
      EXPECT_EQ(all, viaNext);
      Names viaPrevious;
      for (const ZRNode* n = last; n; n = n->GetPrevious()) viaPrevious.push_back(NameOf(n));
      EXPECT_EQ(Names(all.rbegin(), all.rend()), viaPrevious);
    }
    EXPECT_EQ(0, Named::s_alive);
  }
}

TEST(TreeIterator, DeepChainIsWalkedMeasuredAndDeletedWithoutRecursion) {
  // Deep enough that a walk, a measurement or a deletion with one call per level would be likely
  // to exhaust the stack.
  constexpr int kDepth = 200000;
  Named::s_alive = 0;
  auto* root = new Named("r");
  ZRNode* tip = root;
  for (int i = 0; i < kDepth; ++i) tip = Add(tip, "c");
  // A side branch near the bottom, so the walk has to climb back up.
  ZRNode* deep = tip->GetParent()->GetParent();
  Add(deep, "side");

  int visited = 0;
  ZRTreePreOrderIterator it(root);
  for (; !it.IsDone(); it.Next()) ++visited;
  // The chain of 200,000 nodes plus the root and the side leaf.
  EXPECT_EQ(kDepth + 2, visited);

  it.Last();
  EXPECT_EQ("side", NameOf(it.Current()));
  // GetDepth counts nodes and GetLevel counts steps. The side leaf is at level 199,999, so its
  // path holds 200,000 nodes, the same number as the level of the tip.
  EXPECT_EQ(kDepth, it.GetDepth()) << "the path from the root down to the side leaf";
  EXPECT_EQ(kDepth, tip->GetLevel());
  EXPECT_EQ(kDepth, root->GetMaxLevel(0));
  EXPECT_TRUE(tip->IsDescendantOf(root));

  delete root;
  EXPECT_EQ(0, Named::s_alive);
}

// ---------------------------------------------------------------------------
// Node operations and faults

TEST(Node, OperationsThatNeedChildrenRaiseCheckChildsWithoutAChildArray) {
  // Both nodes are locals. This works because each operation below is refused: an accepted
  // insertion would let the leaf delete a node that was not made with new.
  Named leaf("x");
  Named other("o");
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"GetChildAt", [&] { leaf.GetChildAt(0); }},
      {"GetFirstChild", [&] { leaf.GetFirstChild(); }},
      {"GetLastChild", [&] { leaf.GetLastChild(); }},
      {"InsertChildAt", [&] { leaf.InsertChildAt(0, &other); }},
      {"InsertChildAfter", [&] { leaf.InsertChildAfter(0, &other); }},
      {"SetChildAt", [&] { leaf.SetChildAt(0, &other); }},
      {"RemoveFirstChild", [&] { leaf.RemoveFirstChild(0); }},
      {"RemoveLastChild", [&] { leaf.RemoveLastChild(1); }},
      {"RemoveChildAt", [&] { leaf.RemoveChildAt(0, 1); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    NodeFault fault = CatchNode(op);
    EXPECT_EQ(2, fault.reason);
    EXPECT_EQ("ZRNode", fault.className);
    EXPECT_EQ("CheckChilds", fault.method);
  }
  EXPECT_EQ(nullptr, other.GetParent()) << "a refused insertion leaves the node alone";
  // Unlike the operations above, questions about children do not raise without an array: they
  // answer 0, or -1 for an index.
  EXPECT_EQ(0, leaf.GetNumChilds());
  EXPECT_EQ(-1, leaf.IndexOfChild(&other));
  EXPECT_EQ(0, leaf.HasChilds());
  EXPECT_EQ(1, leaf.RemoveAllChildren(1)) << "RemoveAllChildren without children answers 1";
}

TEST(Node, NodeFaultsAreTracedBeforeTheyAreRaised) {
  const char* dir = std::getenv("ORVEXLOG");
  // Fatal on purpose, since a string cannot be built from a null directory below.
  ASSERT_NE(nullptr, dir);
  Named leaf("x");
  // A tree without a root has no current node, which is what its fault needs.
  ZRTree tree;
  CatchNode([&] { leaf.GetFirstChild(); });
  CatchNode([&] { tree.GoToFirstChild(); });
  std::ifstream file(std::string(dir) + "/ORVEXERR.TRC");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("Klasse: ZRNode, Methode: CheckChilds   R2252"));
  EXPECT_NE(std::string::npos, text.str().find("Klasse: ZRTree, Methode: CheckCurrentNode   R2252"));
}

TEST(Node, EmptiedChildArrayRaisesIndexErrors) {
  Named::s_alive = 0;
  {
    Named parent("p");
    Add(&parent, "a");
    Add(&parent, "b");
    EXPECT_EQ(1, parent.RemoveChildAt(1, 1));
    EXPECT_EQ(1, parent.RemoveChildAt(0, 1));
    EXPECT_EQ(1, Named::s_alive);
    // An emptied array is a different state from a missing one: faults now come from the array
    // class as range errors and no longer as CheckChilds.
    ASSERT_NE(nullptr, parent.GetChildArray()) << "removing one by one keeps the array";

    RangeFault get = CatchRange([&] { parent.GetChildAt(0); });
    EXPECT_EQ("R2006", get.method);
    EXPECT_EQ("ZRPtrArray", get.className);
    // The upper index of an empty array is -1, which is also the index that GetLastChild asks for
    // below.
    EXPECT_EQ(-1, get.upper);
    RangeFault last = CatchRange([&] { parent.GetLastChild(); });
    EXPECT_EQ("R2006", last.method);
    EXPECT_EQ(-1, last.index);
    // Without deleting, the fault is that of the removal itself. With deleting it is R2006, the
    // same as for GetChildAt, so the child is read before it is removed.
    EXPECT_EQ("R2010", CatchRange([&] { parent.RemoveChildAt(0, 0); }).method);
    EXPECT_EQ("R2006", CatchRange([&] { parent.RemoveChildAt(0, 1); }).method);
    EXPECT_EQ(0, parent.GetNumChilds());
    EXPECT_EQ(0, parent.HasChilds());
    EXPECT_EQ(-1, parent.IndexOfChild(&parent));
  }
  EXPECT_EQ(0, Named::s_alive);
}

TEST_F(SmallTree, RemovingWithoutDeletingLeavesTheChildAliveAndPointingHome) {
  // The second argument tells whether the removed child is deleted; 0 hands A and its subtree to
  // the caller.
  EXPECT_EQ(1, S->RemoveChildAt(0, 0));
  EXPECT_EQ(4, Named::s_alive);
  // The parent pointer is not cleared, so it does not prove that a node is still held; an index of
  // -1 tells that it is not.
  EXPECT_EQ(S, A->GetParent());
  EXPECT_EQ(-1, A->GetIndex());
  EXPECT_EQ(nullptr, A->GetNextSibling()) << "a node its parent no longer holds has no siblings";
  EXPECT_EQ(nullptr, A->GetPreviousSibling());
  EXPECT_EQ(1, S->GetNumChilds());
  EXPECT_EQ(B, S->GetFirstChild());
  // Takes a1 along, from four living nodes to two. Without it the check at the end of the test
  // would find a leak.
  delete A;  // the detached subtree is the caller's now
  EXPECT_EQ(2, Named::s_alive);
}

TEST_F(SmallTree, DeletingRemovalsDeleteTheWholeSubtree) {
  EXPECT_EQ(1, S->RemoveFirstChild(1));
  EXPECT_EQ(2, Named::s_alive) << "A and a1 are gone";
  EXPECT_EQ(B, S->GetChildAt(0));
  EXPECT_EQ(1, S->RemoveLastChild(1));
  EXPECT_EQ(1, Named::s_alive);
  EXPECT_EQ(0, S->GetNumChilds());
}

TEST_F(SmallTree, RemoveAllChildrenDeletesOrDetachesAndDropsTheArray) {
  Named* keep = Add(B, "b1");
  // Detaches b1 and drops the array, but b1 still names B as its parent and now belongs to the
  // caller. The five living nodes are the four of the fixture and b1.
  EXPECT_EQ(1, B->RemoveAllChildren(0));
  EXPECT_EQ(nullptr, B->GetChildArray());
  EXPECT_EQ(B, keep->GetParent());
  EXPECT_EQ(5, Named::s_alive);
  delete keep;

  EXPECT_EQ(1, S->RemoveAllChildren(1));
  EXPECT_EQ(nullptr, S->GetChildArray());
  EXPECT_EQ(1, Named::s_alive);
  // With the array gone the node is back in the state of a leaf, so the node's own fault is raised
  // and not the array's.
  EXPECT_EQ("CheckChilds", CatchNode([&] { S->GetFirstChild(); }).method);
}

TEST_F(SmallTree, ClearChildrenDeletesThemAndKeepsAnEmptyArray) {
  S->ClearChildren();
  EXPECT_EQ(1, Named::s_alive);
  // Here clearing differs from RemoveAllChildren: the nodes go, but the array stays and can be
  // filled again.
  ASSERT_NE(nullptr, S->GetChildArray());
  EXPECT_EQ(0, S->GetNumChilds());
  EXPECT_EQ(1, Add(S, "again")->GetLevel());
}

TEST_F(SmallTree, InsertAndSetChildPlaceNodesAndSetTheirParent) {
  auto* x = new Named("x");
  // S holds A, B. Inserting x at 1 gives A, x, B; y after index 2 makes it A, x, B, y; z in front
  // gives z, A, x, B, y.
  EXPECT_EQ(1, S->InsertChildAt(1, x));
  EXPECT_EQ(S, x->GetParent());
  EXPECT_EQ(1, x->GetIndex());
  auto* y = new Named("y");
  EXPECT_EQ(1, S->InsertChildAfter(2, y));  // after the upper index: appended
  EXPECT_EQ(3, y->GetIndex());
  auto* z = new Named("z");
  EXPECT_EQ(1, S->AddFirstChild(z));
  EXPECT_EQ(0, z->GetIndex());
  ZRTreePreOrderIterator it(S);
  EXPECT_EQ((Names{"S", "z", "A", "a1", "x", "B", "y"}), WalkForward(it));

  Named refused("refused");
  // With five children the upper index is 4. InsertChildAt refuses 5, so it cannot append;
  // InsertChildAfter with the upper index can.
  RangeFault insert = CatchRange([&] { S->InsertChildAt(5, &refused); });
  EXPECT_EQ("R2009", insert.method);
  EXPECT_EQ("ZRVoidPtrArray", insert.className);
  EXPECT_EQ(nullptr, refused.GetParent()) << "a refused insertion leaves the node alone";

  // SetChildAt: the former child is neither deleted nor detached.
  auto* w = new Named("w");
  // The refused call leaves w without a parent, so the same node can be placed at index 0
  // afterwards.
  RangeFault set = CatchRange([&] { S->SetChildAt(5, w); });
  EXPECT_EQ("R2007", set.method);
  EXPECT_EQ("ZRPtrArray", set.className);
  EXPECT_EQ(5, set.index);
  EXPECT_EQ(4, set.upper);
  EXPECT_EQ(nullptr, w->GetParent());
  EXPECT_EQ(1, S->SetChildAt(0, w));
  EXPECT_EQ(S, w->GetParent());
  EXPECT_EQ(S, z->GetParent());
  EXPECT_EQ(-1, z->GetIndex());
  // The replaced z is held by no array any more, although it still points to S, so the test has to
  // delete it.
  delete z;

  // Null nodes are refused everywhere.
  EXPECT_EQ(0, S->AddChild(nullptr));
  EXPECT_EQ(0, S->AddFirstChild(nullptr));
  EXPECT_EQ(0, S->InsertChildAt(0, nullptr));
  EXPECT_EQ(0, S->SetChildAt(0, nullptr));
  EXPECT_EQ(5, S->GetNumChilds());
}

TEST_F(SmallTree, SiblingsNeighboursAndLevels) {
  EXPECT_EQ(B, A->GetNextSibling());
  EXPECT_EQ(nullptr, B->GetNextSibling());
  EXPECT_EQ(A, B->GetPreviousSibling());
  EXPECT_EQ(nullptr, A->GetPreviousSibling());
  EXPECT_EQ(nullptr, S->GetNextSibling());
  EXPECT_EQ(nullptr, S->GetPrevious()) << "a root has no predecessor";
  EXPECT_EQ(nullptr, B->GetNext()) << "the last node of the tree has no successor";
  // The neighbours run in pre-order through the whole tree: after a1 the step climbs to A and on
  // to its sibling B, and back from B it goes down again to a1.
  EXPECT_EQ(B, a1->GetNext());
  EXPECT_EQ(a1, B->GetPrevious());
  EXPECT_EQ(-1, S->GetIndex());
  EXPECT_EQ(1, B->GetIndex());
  EXPECT_EQ(2, a1->GetLevel());
  EXPECT_EQ(0, S->GetLevel());
  EXPECT_EQ(2, S->GetMaxLevel(0));
  // The argument is the level given to the node itself. A counts as 6 here, so its child a1 lies
  // at 7.
  EXPECT_EQ(7, A->GetMaxLevel(6));
  EXPECT_EQ(1, S->IsRoot());
  EXPECT_EQ(0, S->HasParent());
  EXPECT_EQ(1, a1->HasParent());
  EXPECT_EQ(A, S->GetFirstChild());
  EXPECT_EQ(B, S->GetLastChild());

  Named lonely("l");
  EXPECT_EQ(nullptr, lonely.GetNext());
  EXPECT_EQ(nullptr, lonely.GetPrevious());
}

TEST_F(SmallTree, IsDescendantOfCountsStepsAndHonoursTheLimit) {
  struct Case {
    const ZRNode* node;
    const ZRNode* ancestor;
    int limit;
    bool expected;
    int steps;
  };
  // On success the steps are the distance to the ancestor. On failure they still run up to the
  // root, so a1 reports 2 even when the limit is 1; a null ancestor gives 0.
  const std::vector<Case> cases = {
      {a1, A, 1, true, 1},    // the parent within a limit of 1
      {a1, S, 1, false, 2},   // the grandparent lies beyond it: steps to the root
      {a1, S, 2, true, 2},
      {a1, S, 0, true, 2},    // 0: no limit
      {a1, B, 0, false, 2},
      {a1, a1, 0, false, 2},  // not its own descendant
      {S, S, 0, false, 0},    // a root is nobody's descendant
      {a1, nullptr, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.node) + " below " + NameOf(c.ancestor) + " limit " + std::to_string(c.limit));
    // A value that no case expects, so a call that leaves the steps unwritten is noticed.
    int steps = -99;
    EXPECT_EQ(c.expected, c.node->IsDescendantOf(c.ancestor, &steps, c.limit));
    EXPECT_EQ(c.steps, steps);
  }
  EXPECT_TRUE(a1->IsDescendantOf(S));
}

TEST_F(SmallTree, FindCommonAncestorOfNodesAndLists) {
  Named* a2 = Add(A, "a2");
  Named* b1 = Add(B, "b1");
  EXPECT_EQ(A, a1->FindCommonAncestor(a2));
  EXPECT_EQ(S, a1->FindCommonAncestor(b1));
  EXPECT_EQ(A, a1->FindCommonAncestor(a1)) << "a node with itself: its parent";
  // Although A is an ancestor of a1, it is not one of itself, so the answer moves up to S.
  EXPECT_EQ(S, a1->FindCommonAncestor(A)) << "the result is a proper ancestor of both";
  EXPECT_EQ(nullptr, a1->FindCommonAncestor(S)) << "a root has none";
  EXPECT_EQ(nullptr, S->FindCommonAncestor(a1));
  EXPECT_EQ(nullptr, a1->FindCommonAncestor(nullptr));

  // In the list form the object is no member of the search but the top it must stay within. Each
  // node has to lie below it, or the answer is null; an empty list gives null as well.
  ZRPtrArray<ZRNode*> list;
  EXPECT_EQ(nullptr, S->FindCommonAncestor(list));
  list.Add(a1);
  EXPECT_EQ(A, S->FindCommonAncestor(list));
  EXPECT_EQ(nullptr, B->FindCommonAncestor(list)) << "the node does not lie below B";
  list.Add(a2);
  EXPECT_EQ(A, S->FindCommonAncestor(list));
  // With A itself in the list, A no longer counts as a common ancestor and the result rises to S.
  list.Add(A);
  EXPECT_EQ(S, S->FindCommonAncestor(list));
  EXPECT_EQ(nullptr, A->FindCommonAncestor(list)) << "A does not lie below itself";

  ZRPtrArray<ZRNode*> wide;
  wide.Add(a1);
  wide.Add(a2);
  wide.Add(b1);
  EXPECT_EQ(S, S->FindCommonAncestor(wide));
}

TEST_F(SmallTree, SetChildArrayAndSetParentLinkNodesToTheNode) {
  auto* array = new ZRPtrArray<ZRNode*>(0);
  auto* c1 = new Named("c1");
  auto* c2 = new Named("c2");
  array->Add(c1);
  array->Add(c2);
  // The answer is the number of children taken over. B keeps this very array, not a copy, and sets
  // itself as the parent of the nodes in it.
  EXPECT_EQ(2, B->SetChildArray(array));
  EXPECT_EQ(array, B->GetChildArray());
  EXPECT_EQ(B, c1->GetParent());
  EXPECT_EQ(1, c2->GetIndex());
  ZRTreePreOrderIterator it(S);
  EXPECT_EQ((Names{"S", "A", "a1", "B", "c1", "c2"}), WalkForward(it));

  // A new array replaces the former one, whose nodes are the caller's.
  auto* other = new ZRPtrArray<ZRNode*>(0);
  EXPECT_EQ(0, B->SetChildArray(other));
  EXPECT_EQ(0, B->GetNumChilds());
  // Replacing the array does not delete the nodes of the former one, so c1 and c2 have to go here.
  delete c1;
  delete c2;

  // SetParent makes the node the parent of its own children again.
  Named loose("loose");
  // Changes just the upward pointer: A is not added to the children of loose and stays in the
  // array of S, so loose does not delete A.
  A->SetParent(&loose);
  EXPECT_EQ(&loose, A->GetParent());
  EXPECT_EQ(A, a1->GetParent());
  // Has to happen before loose is destroyed at the end of the test, or A would point to a dead
  // parent.
  A->SetParent(S);
}

TEST_F(SmallTree, ACopiedNodeStartsWithoutParentAndChildren) {
  // The name is copied, but the links are not. If two nodes held the same children, both would
  // delete them.
  Named copy(*A);
  EXPECT_EQ("A", copy.Name());
  EXPECT_EQ(nullptr, copy.GetParent());
  EXPECT_EQ(nullptr, copy.GetChildArray());
  // Assignment leaves the target's own links alone too, so the copy does not become a second owner
  // of A and B.
  copy = *S;
  EXPECT_EQ(nullptr, copy.GetParent());
  EXPECT_EQ(1, A->GetNumChilds()) << "the original keeps its children";

  ZRPtrNode p(&copy);
  ZRPtrNode q(p);
  EXPECT_EQ(&copy, q.GetObject());
  EXPECT_EQ(nullptr, q.GetParent());
}

TEST(Node, PtrNodesCarryAnObjectTheyDoNotOwn) {
  // A local that was not made with new, so a node that tried to delete its object would break the
  // test.
  int payload = 7;
  auto* root = new ZRPtrNode(&payload);
  auto* child = new ZRPtrNode;
  EXPECT_EQ(nullptr, child->GetObject());
  child->SetObject(&payload);
  root->AddChild(child);
  EXPECT_EQ(root, child->GetParent());
  EXPECT_EQ(&payload, static_cast<ZRPtrNode*>(root->GetFirstChild())->GetObject());
  delete root;
  EXPECT_EQ(7, payload);
}

// A node whose destructor looks at its siblings, as items do when they go: no
// place of the parent's array may point to a node already deleted.
namespace {
class SiblingChecker : public Named {
 public:
  using Named::Named;
  // Runs while the base parts of the node are still intact, so the parent can be asked for. The
  // parent's array has to be in order at this moment, which is what the test relies on.
  ~SiblingChecker() override {
    ZRNode* parent = GetParent();
    if (!parent || !parent->GetChildArray()) return;
    for (ZRNode* sibling : *parent->GetChildArray()) {
      // The result is not used; the read itself is the check. On a deleted sibling it is undefined
      // behaviour, which a memory checker can report.
      if (sibling && sibling != this) (void)sibling->GetNumChilds();
    }
  }
};
}  // namespace

TEST(Node, ChildDestructorsNeverSeeDeletedSiblings) {
  Named::s_alive = 0;
  auto* root = new Named("root");
  for (int i = 0; i < 5; ++i) root->AddChild(new SiblingChecker("s" + std::to_string(i)));
  // Three ways of deleting are tried: one child out of the middle, then the four left by
  // ClearChildren, then three new ones through the destructor of their parent.
  root->RemoveChildAt(2, 1);
  root->ClearChildren();
  for (int i = 0; i < 3; ++i) root->AddChild(new SiblingChecker("t" + std::to_string(i)));
  delete root;
  EXPECT_EQ(0, Named::s_alive);
}

// ---------------------------------------------------------------------------
// Tree

TEST(Tree, ForwardsToTheCurrentNodeAndOwnsItsRoot) {
  Named::s_alive = 0;
  {
    ZRTree tree;
    EXPECT_EQ(nullptr, tree.GetRoot());
    // A local node, which the tree must not take over. It counts among the living nodes until the
    // block ends.
    Named refused("x");
    NodeFault none = CatchNode([&] { tree.AddChild(&refused); });
    EXPECT_EQ(2, none.reason);
    EXPECT_EQ("ZRTree", none.className);
    EXPECT_EQ("CheckCurrentNode", none.method);

    auto* root = new Named("root");
    tree.SetRoot(root);
    EXPECT_EQ(root, tree.GetCurrent());
    // SetRoot also makes the root current, so these calls act on it. The children become a; a, c;
    // a, b, c; first, a, b, c; and finally zero, first, a, b, c.
    EXPECT_EQ(1, tree.AddChild(new Named("a")));
    EXPECT_EQ(1, tree.AddLastChild(new Named("c")));
    EXPECT_EQ(1, tree.InsertChildAfter(0, new Named("b")));
    EXPECT_EQ(1, tree.AddFirstChild(new Named("first")));
    EXPECT_EQ(1, tree.InsertChildAt(0, new Named("zero")));
    tree.GoToLastChild();
    EXPECT_EQ("c", NameOf(tree.GetCurrent()));
    EXPECT_EQ(1, tree.AddChild(new Named("c1")));
    tree.GoToFirstChild();
    EXPECT_EQ("c1", NameOf(tree.GetCurrent()));
    tree.GoToRoot();
    // Index 3 counts from 0 over zero, first, a, b.
    tree.GoToChild(3);
    EXPECT_EQ("b", NameOf(tree.GetCurrent()));
    tree.GoToParent();
    EXPECT_EQ(root, tree.GetCurrent());

    ZRTreePreOrderIterator it(root);
    EXPECT_EQ((Names{"root", "zero", "first", "a", "b", "c", "c1"}), WalkForward(it));

    EXPECT_EQ(1, tree.RemoveFirstChild(1));
    EXPECT_EQ(1, tree.RemoveLastChild(1));
    EXPECT_EQ(1, tree.RemoveChildAt(1, 1));
    EXPECT_EQ(2, root->GetNumChilds());
    // Removing zero, c with its c1, and a leaves root, first and b; the fourth living node is the
    // refused local.
    EXPECT_EQ(4, Named::s_alive);

    // Above the root there is no current node.
    tree.GoToParent();
    EXPECT_EQ(nullptr, tree.GetCurrent());
    EXPECT_EQ("CheckCurrentNode", CatchNode([&] { tree.RemoveAllChildren(1); }).method);
    EXPECT_EQ("CheckCurrentNode", CatchNode([&] { tree.GoToParent(); }).method);
    EXPECT_EQ("CheckCurrentNode", CatchNode([&] { tree.GoToFirstChild(); }).method);

    // Deletes the nodes below the root, keeps the root and makes it current again, so it also
    // leads out of the state without a current node.
    tree.Clear();
    EXPECT_EQ(root, tree.GetCurrent());
    EXPECT_EQ(0, root->GetNumChilds());
    EXPECT_EQ(2, Named::s_alive);
    EXPECT_EQ(1, tree.RemoveAllChildren(1));
  }
  EXPECT_EQ(0, Named::s_alive) << "the tree deletes its root";
  // (the refused node went with its scope)
}

TEST(Tree, SetRootHandsTheFormerRootBack) {
  Named::s_alive = 0;
  auto* first = new Named("first");
  {
    ZRTree tree;
    tree.Clear();  // no root: nothing to clear
    EXPECT_EQ(nullptr, tree.GetCurrent());
    tree.SetRoot(first);
    // The former root is not deleted: from here on the tree owns the second node alone and the
    // first belongs to the caller.
    tree.SetRoot(new Named("second"));
    EXPECT_EQ(2, Named::s_alive);
  }
  // The tree has deleted the second root with itself, so the one left is the first, which the test
  // has to delete.
  EXPECT_EQ(1, Named::s_alive);
  delete first;
}

}  // namespace support_tree_test
