/*
 * Keeps the start item, its LV and the row array shared by the evaluations; ItemsBelow gives
 * subclasses the items to make rows from.
 */
#include "evaluation/ZRLVExtraction.h"

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "support/ZRTreeIterator.h"

ZRLVExtraction::ZRLVExtraction() : m_rows(new ZRPtrArray<ZRModelObject*>) {}

ZRLVExtraction::ZRLVExtraction(ZRLVLeistungsItem* start)
    : m_start(start), m_lv(start ? start->GetLv(0) : nullptr), m_rows(new ZRPtrArray<ZRModelObject*>) {}

ZRLVExtraction::~ZRLVExtraction() { delete m_rows; }

void ZRLVExtraction::SetStartItem(ZRLVLeistungsItem* start) {
  m_start = start;
  m_lv = start ? start->GetLv(0) : nullptr;
}

std::vector<ZRLVLeistungsItem*> ZRLVExtraction::ItemsBelow(ZRLVItem* node) const {
  std::vector<ZRLVLeistungsItem*> items;
  if (!node) return items;
  const bool filtered = m_lv && m_lv->IsFiltered();
  ZRTreePreOrderIterator it(node);
  // The start node itself is never a row.
  it.Next();
  for (; !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current() ? it.Current()->AsLVItem() : nullptr);
    // An item outside the filter is skipped alone: the walk still goes on to its children, which
    // may be in the filter themselves.
    if (!item || (filtered && !item->IsInFilter())) continue;
    items.push_back(item);
  }
  return items;
}
