#pragma once
// Views of an item's cost-estimate lines that report bands walk: copies the
// caller owns, so that reading them never moves or marks a stored line.

#include "items/ZRLVItem.h"

class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;

namespace korvel::costviews {

// The lines of the item's tree (its own, else the one computed from its
// costs) in the order GetSortedAuftragsKostenAnsatzTree gives them, all
// directly under a new root linked to the item: copies, the item's tree left
// as it is. A tree with one line under its root is copied as it stands. Null
// without tree. The caller deletes the copy with the item's DeleteKostenansatzTree.
ZRLVKostenAnsatzItem* SortedOrderCopy(ZRLVLeistungsItem& item, int index, MengenTyp qt);

}  // namespace korvel::costviews
