#pragma once
// ZRTreeIterator: walks the subtree below a start node. The path from the start
// node to the current node is kept as two stacks (double-ended queues): the
// nodes, whose front is the current node, and for each of them the index of
// the child through which the walk goes on from it. Steps cost the depth of
// the tree at worst; nothing recurses, so trees of any depth can be walked.
//
// ZRTreePreOrderIterator: the pre-order walk, each node before its children and
// children in index order. It starts on the start node and never leaves its
// subtree:
//
//   for (ZRTreePreOrderIterator it(node); !it.IsDone(); it.Next()) use(it.Current());
//
// visits the node and its descendants; calling Next once before such a loop
// visits the descendants only. The tree does not tell its iterators of
// changes: an iterator is valid as long as the nodes on its path live.

#include <functional>

#include "support/ZRIterator.h"
#include "support/ZRLBADQueue.h"
#include "support/ZRNode.h"

class ZRTreeIterator : public ZRIterator {
 public:
  explicit ZRTreeIterator(ZRNode* start);
  ~ZRTreeIterator() override;

  virtual void First();
  virtual void Restart() = 0;
  virtual void Last() = 0;
  // One step forward; answers IsDone after the step.
  virtual int Next() = 0;
  // One step back; answers whether a current node remains.
  virtual int Previous() = 0;
  virtual int IsDone() const = 0;
  // The current node (the node stack's front); a finished walk raises the
  // queue error 2113. A walk over a null start node answers null.
  virtual ZRNode* Current() const;
  // First, then calls the function with each node until it answers non-zero
  // (answers 1) or the walk ends (answers 0).
  virtual int ForEach(const std::function<int(ZRNode*)>& function);
  // As ForEach, but begins with Next: the start node is left out.
  virtual int ForEachAfter(const std::function<int(ZRNode*)>& function);
  // Enters the current node's child at the index front (negative counting as
  // 0) when there is one, with index 0; answers 1, else 0.
  virtual int Descend();
  // Enters the child at the index front when the current node has children and
  // the index is not negative, with its last child's index; answers 1, else 0.
  virtual int DescendLast();
  // Pops the current node and every ancestor that has no child after its index.
  virtual void Ascend();

  ZRNode* GetStartNode() const { return m_start; }
  // Number of nodes on the path (0 when the walk is done).
  int GetDepth() const { return m_nodes.GetCount(); }

 protected:
  // Child count of a node on the path; a null node counts as a leaf.
  static int ChildCount(const ZRNode* node) { return node ? node->GetNumChilds() : 0; }
  void ClearStacks();
  void Push(ZRNode* node, long index);
  void Pop();

  ZRLBADQueue<ZRNode*> m_nodes;
  ZRLBADQueue<long> m_indexes;
  ZRNode* m_start;
};

class ZRTreePreOrderIterator : public ZRTreeIterator {
 public:
  // Stands on the start node (an item passes its node part).
  explicit ZRTreePreOrderIterator(ZRNode* start);
  ~ZRTreePreOrderIterator() override;

  // Back to the start node.
  void First() override;
  void Restart() override;
  // To the last node of the walk: the deepest last descendant of the start node.
  void Last() override;
  int Next() override;
  int Previous() override;
  int IsDone() const override;
};
