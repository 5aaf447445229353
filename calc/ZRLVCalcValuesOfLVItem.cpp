#include "calc/ZRLVCalcValuesOfLVItem.h"

#include <algorithm>

#include "calc/ZRLVCalcItem.h"

ZRLVCalcValuesOfLVItem::~ZRLVCalcValuesOfLVItem() { DeleteCalcItems(); }

bool ZRLVCalcValuesOfLVItem::Release() {
  if (--m_refCount > 0) return false;
  DeleteCalcItems();
  return true;
}

void ZRLVCalcValuesOfLVItem::DeleteCalcItems() {
  // In mode order, as the items were always deleted.
  delete m_mode0;
  for (int mode = 1; mode < m_size; ++mode) delete m_above0[mode - 1];
  // The places go with the items.
  delete[] m_above0;
  m_above0 = nullptr;
  m_mode0 = nullptr;
  m_size = 0;
}

void ZRLVCalcValuesOfLVItem::ClearAllCalculations() {
  for (int mode = 0; mode < m_size; ++mode)
    if (ZRLVCalcItem* c = GetAt(mode)) c->ClearAllCalculations();
}

void ZRLVCalcValuesOfLVItem::SetAt(int mode, ZRLVCalcItem* calcItem) {
  if (mode < 0) return;
  if (mode >= m_size) {
    if (mode > 0) {
      // The places above 0 grow to the mode exactly: modes are few, and a
      // higher one is seldom set.
      auto* places = new ZRLVCalcItem*[mode]();
      if (m_size > 1) std::copy(m_above0, m_above0 + (m_size - 1), places);
      delete[] m_above0;
      m_above0 = places;
    }
    m_size = mode + 1;
  }
  ZRLVCalcItem*& place = mode == 0 ? m_mode0 : m_above0[mode - 1];
  if (place != calcItem) delete place;
  place = calcItem;
}
