#include "costestimate/ZRLVKostenAnsatzItem.h"

ZRLV* ZRLVKostenAnsatzItem::GetLv(int cache) const {
  if (ZRLVLeistungsItem* item = GetPosition()) return item->GetLv(cache);
  // A line under a root: the root knows the item.
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(p)) {
      if (ZRLVLeistungsItem* item = line->GetPosition()) return item->GetLv(cache);
    }
    if (!p->HasParent()) break;
  }
  return nullptr;
}
