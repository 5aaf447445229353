/*
 * Walks a tree without recursion, keeping the path from the start node to the current one on two
 * parallel stacks. The front of m_nodes is the current node, and the front of m_indexes is the
 * child position reached under it. Both stacks must grow and shrink together; an empty node stack
 * ends the walk. ZRTreePreOrderIterator visits parents before their children, forwards or
 * backwards, by combining the descend and ascend steps.
 */
#include "support/ZRTreeIterator.h"

ZRTreeIterator::ZRTreeIterator(ZRNode* start)
    : m_nodes("ZRLBADQueue"), m_indexes("ZRLBADQueue"), m_start(start) {}

ZRTreeIterator::~ZRTreeIterator() = default;

void ZRTreeIterator::First() {}

ZRNode* ZRTreeIterator::Current() const { return m_nodes.PeekFront(); }

int ZRTreeIterator::ForEach(const std::function<int(ZRNode*)>& function) {
  for (First(); !IsDone(); Next()) {
    if (function(Current())) return 1;
  }
  return 0;
}

int ZRTreeIterator::ForEachAfter(const std::function<int(ZRNode*)>& function) {
  // Stepping first leaves the current node out.
  for (Next(); !IsDone(); Next()) {
    if (function(Current())) return 1;
  }
  return 0;
}

int ZRTreeIterator::Descend() {
  if (m_nodes.IsEmpty()) return 0;
  ZRNode* node = m_nodes.PeekFront();
  long index = m_indexes.PeekFront();
  // Previous can leave -1 on a node, meaning before its first child; going forward that counts as
  // 0.
  if (index < 0) index = 0;
  if (ChildCount(node) <= index) return 0;
  Push(node->GetChildAt(static_cast<int>(index)), 0);
  return 1;
}

int ZRTreeIterator::DescendLast() {
  if (m_nodes.IsEmpty()) return 0;
  ZRNode* node = m_nodes.PeekFront();
  const long index = m_indexes.PeekFront();
  const int count = ChildCount(node);
  if (count == 0 || index < 0 || index >= count) return 0;
  ZRNode* child = node->GetChildAt(static_cast<int>(index));
  Push(child, ChildCount(child) - 1);
  return 1;
}

void ZRTreeIterator::Ascend() {
  while (!m_nodes.IsEmpty()) {
    long index = m_indexes.PeekFront();
    if (index < 0) index = 0;
    if (index + 1 < ChildCount(m_nodes.PeekFront())) return;
    Pop();
  }
}

void ZRTreeIterator::ClearStacks() {
  m_nodes.Clear();
  m_indexes.Clear();
}

void ZRTreeIterator::Push(ZRNode* node, long index) {
  m_nodes.PushFront(node);
  m_indexes.PushFront(index);
}

void ZRTreeIterator::Pop() {
  m_nodes.PopFront();
  m_indexes.PopFront();
}

// ---------------------------------------------------------------------------

ZRTreePreOrderIterator::ZRTreePreOrderIterator(ZRNode* start) : ZRTreeIterator(start) {
  Reset();
  First();
  SetName("ZRTreePreOrderIterator");
}

ZRTreePreOrderIterator::~ZRTreePreOrderIterator() = default;

void ZRTreePreOrderIterator::First() {
  ClearStacks();
  Push(m_start, 0);
  Revalidate();
}

void ZRTreePreOrderIterator::Restart() { First(); }

void ZRTreePreOrderIterator::Last() {
  ClearStacks();
  Push(m_start, ChildCount(m_start) - 1);
  while (DescendLast()) {
  }
  // The loop ends on a leaf, which was pushed with index 0 - 1 = -1; adding one gives the 0 that a
  // forward walk would have there.
  m_indexes.SetFront(m_indexes.PeekFront() + 1);
}

// Answers 1 at the end, else 0. With leaves A and B under the start node, a step from A pops A,
// raises the start node's index from 0 to 1 and descends into B.
int ZRTreePreOrderIterator::Next() {
  if (IsDone()) return 1;
  if (Descend()) return 0;
  // Up to the nearest node on the path with a child after its index, then into
  // that child. The loop only repeats when a child vanished from the tree
  // while the walk stood below its parent.
  for (;;) {
    Ascend();
    if (IsDone()) return 1;
    long index = m_indexes.PeekFront();
    if (index < 0) index = 0;
    m_indexes.SetFront(index + 1);
    if (Descend()) return 0;
  }
}

int ZRTreePreOrderIterator::Previous() {
  if (IsDone()) return 0;
  Pop();
  if (IsDone()) return 0;
  long index = m_indexes.PeekFront();
  if (index < 0) index = 0;
  // The parent is now in front. Coming from child 1, its index becomes 0 and the loop runs down to
  // the last node under child 0; coming from child 0 it becomes -1, the loop stops at once and the
  // parent itself is current.
  m_indexes.SetFront(index - 1);
  while (DescendLast()) {
  }
  return 1;
}

int ZRTreePreOrderIterator::IsDone() const { return m_nodes.IsEmpty(); }
