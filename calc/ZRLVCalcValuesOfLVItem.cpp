#include "calc/ZRLVCalcValuesOfLVItem.h"

#include "calc/ZRLVCalcItem.h"

ZRLVCalcValuesOfLVItem::~ZRLVCalcValuesOfLVItem() { DeleteCalcItems(); }

bool ZRLVCalcValuesOfLVItem::Release() {
  if (--m_refCount > 0) return false;
  DeleteCalcItems();
  return true;
}

void ZRLVCalcValuesOfLVItem::DeleteCalcItems() {
  if (!m_made) return;
  for (int i = 0; i < m_calcItems.GetSize(); ++i) delete m_calcItems.GetAt(i);
  // The array's block goes with the items.
  m_calcItems = ZRPtrArray<ZRLVCalcItem*>();
  m_made = false;
  m_mode0 = nullptr;
}

void ZRLVCalcValuesOfLVItem::ClearAllCalculations() {
  if (!m_made) return;
  for (int i = 0; i < m_calcItems.GetSize(); ++i)
    if (ZRLVCalcItem* c = m_calcItems.GetAt(i)) c->ClearAllCalculations();
}

ZRLVCalcItem* ZRLVCalcValuesOfLVItem::GetAtInArray(int mode) const {
  if (!m_made || mode < 0 || mode >= m_calcItems.GetSize()) return nullptr;
  return m_calcItems.GetAt(mode);
}

void ZRLVCalcValuesOfLVItem::SetAt(int mode, ZRLVCalcItem* calcItem) {
  if (mode < 0) return;
  m_made = true;
  while (m_calcItems.GetSize() <= mode) m_calcItems.Add(nullptr);
  ZRLVCalcItem* old = m_calcItems.GetAt(mode);
  if (old != calcItem) delete old;
  m_calcItems.SetAt(mode, calcItem);
  if (mode == 0) m_mode0 = calcItem;
}
