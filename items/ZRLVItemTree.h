#pragma once
// ZRLVItemTree: the item tree of an LV. Its root is the LV's root item; the
// items themselves belong to the LV's aggregates, so deleting the tree leaves
// them alone (the LV releases them).

#include "items/ZRLVLeistungsItem.h"
#include "support/ZRTree.h"

class ZRLV;

class ZRLVItemTree : public ZRTree {
 public:
  // An empty tree (no root) bound to the LV; the caller owns it.
  explicit ZRLVItemTree(ZRLV* lv) : m_lv(lv) {}
  // The items are the LV's: the root is handed back before ZRTree deletes it.
  ~ZRLVItemTree() override { m_root = m_current = nullptr; }

  ZRLV* GetLV() const { return m_lv; }
  // The root as a service item, null when the tree has no root or another kind of node.
  ZRLVLeistungsItem* GetRootItem() const { return dynamic_cast<ZRLVLeistungsItem*>(GetRoot()); }

 private:
  ZRLV* m_lv;
};
