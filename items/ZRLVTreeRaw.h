#pragma once
// The raw node links of the item tree. Structural edits follow the node links
// themselves, never the breakdown-aware navigation of the items.

#include <vector>

#include "items/ZRLVItem.h"
#include "support/ZRNode.h"

namespace korvel::rawtree {

inline ZRNode* Parent(const ZRNode* node) { return node->ZRNode::GetParent(); }
inline int NumChilds(const ZRNode* node) { return node->ZRNode::GetNumChilds(); }
inline ZRNode* ChildAt(const ZRNode* node, int i) { return node->ZRNode::GetChildAt(i); }
inline ZRLVItem* ItemChildAt(const ZRNode* node, int i) { return ZRLVItem::FromNode(ChildAt(node, i)); }

inline int Level(const ZRNode* node) {
  int level = 0;
  for (const ZRNode* p = Parent(node); p; p = Parent(p)) ++level;
  return level;
}

// True when node lies strictly below ancestor.
inline bool IsBelow(const ZRNode* node, const ZRNode* ancestor) {
  for (const ZRNode* p = Parent(node); p; p = Parent(p))
    if (p == ancestor) return true;
  return false;
}

// The index of the node among its parent's children (-1 without parent).
inline int IndexOf(const ZRNode* node) {
  const ZRNode* parent = Parent(node);
  return parent ? parent->ZRNode::IndexOfChild(node) : -1;
}

// Pre-order predecessor: the last node of the previous sibling's subtree, or the parent.
inline ZRNode* Previous(const ZRNode* node) {
  ZRNode* parent = Parent(node);
  if (!parent) return nullptr;
  const int index = parent->ZRNode::IndexOfChild(node);
  if (index <= 0) return parent;
  ZRNode* p = ChildAt(parent, index - 1);
  while (NumChilds(p) > 0) p = ChildAt(p, NumChilds(p) - 1);
  return p;
}

// Pre-order over the subtree of start (start first); f must not change the tree.
template <class F>
void Walk(ZRNode* start, F&& f) {
  if (!start) return;
  std::vector<ZRNode*> stack{start};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    f(node);
    for (int i = NumChilds(node) - 1; i >= 0; --i) stack.push_back(ChildAt(node, i));
  }
}

template <class F>
void WalkItems(ZRNode* start, F&& f) {
  Walk(start, [&](ZRNode* node) {
    if (ZRLVItem* item = ZRLVItem::FromNode(node)) f(item);
  });
}

// The items of the subtree of start (start first), in pre-order, for walks
// that change the tree while they go.
inline std::vector<ZRLVItem*> Items(ZRNode* start) {
  std::vector<ZRLVItem*> out;
  WalkItems(start, [&](ZRLVItem* item) { out.push_back(item); });
  return out;
}

}  // namespace korvel::rawtree
