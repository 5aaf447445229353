#pragma once
// ZRLVCalcValuesOfLVItem: the reference-counted holder of an item's calc
// items, one per calculation mode. A new holder carries one reference, its
// creator's. Release drops one; at zero it deletes the calc items and answers
// true, and the caller then deletes the holder.

#include "support/ZRPtrArray.h"

class ZRLVCalcItem;

//
// Every item a run reaches gets one, so it is kept small: no virtual table
// (nothing derives from it) and the array in place, with a mark for whether
// it was made, instead of an array object of its own.
class ZRLVCalcValuesOfLVItem final {
 public:
  ZRLVCalcValuesOfLVItem() = default;
  ZRLVCalcValuesOfLVItem(const ZRLVCalcValuesOfLVItem&) = delete;
  ZRLVCalcValuesOfLVItem& operator=(const ZRLVCalcValuesOfLVItem&) = delete;
  ~ZRLVCalcValuesOfLVItem();

  void AddRef() { ++m_refCount; }
  // Count - 1; at 0 deletes the calc items and the array and answers true.
  bool Release();
  int GetRefCount() const { return m_refCount; }
  // Empties the values of every calc item held.
  void ClearAllCalculations();

  // The calc items indexed by calculation mode (null before the first one).
  ZRPtrArray<ZRLVCalcItem*>* GetCalcArray() const { return m_made ? &m_calcItems : nullptr; }
  // The calc item of a mode, null when none.
  ZRLVCalcItem* GetAt(int mode) const { return mode == 0 ? m_mode0 : GetAtInArray(mode); }
  // Keeps the calc item under the mode (the holder owns it; a former one is deleted).
  void SetAt(int mode, ZRLVCalcItem* calcItem);

 private:
  void DeleteCalcItems();
  ZRLVCalcItem* GetAtInArray(int mode) const;
  int m_refCount = 1;
  // Whether the array was made (it reads null before the first calc item
  // and after the items went).
  bool m_made = false;
  mutable ZRPtrArray<ZRLVCalcItem*> m_calcItems;
  // The calc item of mode 0 (the mode every run calculates) as the array
  // holds it, kept here as well: every getter of the item asks for it, and
  // read here it is one load from the holder instead of three, each a miss
  // when a run comes to the item.
  ZRLVCalcItem* m_mode0 = nullptr;
};
