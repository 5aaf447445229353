// The LV's multi-edit set: the items a multi-edit changed, for the
// application to learn which ones to refresh.

#include "lv/ZRLV.h"
#include "support/ZRHash.h"

namespace {
int HashItemPointer(ZRLVItem* const& item) { return GetHashValueOfAddress(item); }
}  // namespace

void ZRLV::AddToItemsMehrfachverarbeitung(ZRLVItem* item) {
  if (!item) return;
  GetItemsMehrfachverarbeitung()->Add(item);
}

ZRBag<ZRLVItem*>* ZRLV::GetItemsMehrfachverarbeitung() {
  if (!m_itemsMehrfachverarbeitung)
    m_itemsMehrfachverarbeitung = std::make_unique<ZRBag<ZRLVItem*>>(&HashItemPointer, 4, "ZRBag");
  return m_itemsMehrfachverarbeitung.get();
}

void ZRLV::InitItemsMehrfachverarbeitung() { m_itemsMehrfachverarbeitung.reset(); }
