#include "calc/ZRLVCalcValuesOfLVItem.h"

#include "calc/ZRLVCalcItem.h"

ZRLVCalcValuesOfLVItem::~ZRLVCalcValuesOfLVItem() { DeleteCalcItems(); }

bool ZRLVCalcValuesOfLVItem::Release() {
  if (--m_refCount > 0) return false;
  DeleteCalcItems();
  return true;
}

void ZRLVCalcValuesOfLVItem::DeleteCalcItems() {
  if (!m_calcItems) return;
  for (int i = 0; i < m_calcItems->GetSize(); ++i) delete m_calcItems->GetAt(i);
  delete m_calcItems;
  m_calcItems = nullptr;
  m_mode0 = nullptr;
}

void ZRLVCalcValuesOfLVItem::ClearAllCalculations() {
  if (!m_calcItems) return;
  for (int i = 0; i < m_calcItems->GetSize(); ++i)
    if (ZRLVCalcItem* c = m_calcItems->GetAt(i)) c->ClearAllCalculations();
}

ZRLVCalcItem* ZRLVCalcValuesOfLVItem::GetAtInArray(int mode) const {
  if (!m_calcItems || mode < 0 || mode >= m_calcItems->GetSize()) return nullptr;
  return m_calcItems->GetAt(mode);
}

void ZRLVCalcValuesOfLVItem::SetAt(int mode, ZRLVCalcItem* calcItem) {
  if (mode < 0) return;
  if (!m_calcItems) m_calcItems = new ZRPtrArray<ZRLVCalcItem*>();
  while (m_calcItems->GetSize() <= mode) m_calcItems->Add(nullptr);
  ZRLVCalcItem* old = m_calcItems->GetAt(mode);
  if (old != calcItem) delete old;
  m_calcItems->SetAt(mode, calcItem);
  if (mode == 0) m_mode0 = calcItem;
}
