#pragma once
// ZRLVCalcValuesOfLVItem: the reference-counted holder of an item's calc
// items, one per calculation mode. A new holder carries one reference, its
// creator's. Release drops one; at zero it deletes the calc items and answers
// true, and the caller then deletes the holder.

#include "support/ZRPtrArray.h"

class ZRLVCalcItem;

class ZRLVCalcValuesOfLVItem {
 public:
  ZRLVCalcValuesOfLVItem() = default;
  ZRLVCalcValuesOfLVItem(const ZRLVCalcValuesOfLVItem&) = delete;
  ZRLVCalcValuesOfLVItem& operator=(const ZRLVCalcValuesOfLVItem&) = delete;
  virtual ~ZRLVCalcValuesOfLVItem();

  void AddRef() { ++m_refCount; }
  // Count - 1; at 0 deletes the calc items and the array and answers true.
  bool Release();
  int GetRefCount() const { return m_refCount; }
  // Empties the values of every calc item held.
  void ClearAllCalculations();

  // The calc items indexed by calculation mode (null before the first one).
  ZRPtrArray<ZRLVCalcItem*>* GetCalcArray() const { return m_calcItems; }
  // The calc item of a mode, null when none.
  ZRLVCalcItem* GetAt(int mode) const { return mode == 0 ? m_mode0 : GetAtInArray(mode); }
  // Keeps the calc item under the mode (the holder owns it; a former one is deleted).
  void SetAt(int mode, ZRLVCalcItem* calcItem);

 private:
  void DeleteCalcItems();
  ZRLVCalcItem* GetAtInArray(int mode) const;
  int m_refCount = 1;
  ZRPtrArray<ZRLVCalcItem*>* m_calcItems = nullptr;
  // The calc item of mode 0 (the mode every run calculates) as the array
  // holds it, kept here as well: every getter of the item asks for it, and
  // read here it is one load from the holder instead of three, each a miss
  // when a run comes to the item.
  ZRLVCalcItem* m_mode0 = nullptr;
};
