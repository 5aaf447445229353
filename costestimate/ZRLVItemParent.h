#pragma once
// The parent of an LV item as HasParent() and GetParentItem() answer it,
// asked together. Without a breakdown node both follow from the one parent
// pointer, so the walks up a cost estimate (a line's key, its position) ask
// it once per step instead of through two virtual calls that each ask for
// the breakdown node again.

#include "items/ZRLVItem.h"

namespace korvel {

// Whether the item has a parent (its HasParent()); `parent` is set to its
// GetParentItem() when it has one, else to null.
inline bool ParentItemOf(const ZRLVItem* item, ZRLVItem*& parent) {
  if (item->GetGLDItem()) {
    const bool has = item->HasParent() != 0;
    parent = has ? item->GetParentItem() : nullptr;
    return has;
  }
  ZRNode* node = item->ZRNode::GetParent();
  parent = ZRLVItem::FromNode(node);
  return node != nullptr;
}

}  // namespace korvel
