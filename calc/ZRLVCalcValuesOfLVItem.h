#pragma once
// ZRLVCalcValuesOfLVItem: the reference-counted holder of an item's calc
// items, one per calculation mode. A new holder carries one reference, its
// creator's. Release drops one; at zero it deletes the calc items and answers
// true, and the caller then deletes the holder.

class ZRLVCalcItem;

//
// Every item a run reaches gets one, so it is kept small: no virtual table
// (nothing derives from it), the count of mode places beside the reference
// count, and the calc item of mode 0 (the mode every run calculates, and as a
// rule the only one) in place. Only the modes above 0 take a block of their
// own, made when one of them is first set; the holder is 24 bytes, and an
// item calculated in mode 0 alone costs the one chunk of it.
class ZRLVCalcValuesOfLVItem final {
 public:
  ZRLVCalcValuesOfLVItem() = default;
  ZRLVCalcValuesOfLVItem(const ZRLVCalcValuesOfLVItem&) = delete;
  ZRLVCalcValuesOfLVItem& operator=(const ZRLVCalcValuesOfLVItem&) = delete;
  ~ZRLVCalcValuesOfLVItem();

  void AddRef() { ++m_refCount; }
  // Count - 1; at 0 deletes the calc items and their places and answers true.
  bool Release();
  int GetRefCount() const { return m_refCount; }
  // Empties the values of every calc item held.
  void ClearAllCalculations();

  // The places of the modes, read through GetSize and GetAt: null before the
  // first calc item was set (even a null one) and after the items went.
  const ZRLVCalcValuesOfLVItem* GetCalcArray() const { return m_size > 0 ? this : nullptr; }
  // The number of mode places: one past the highest mode ever set, 0 when none.
  int GetSize() const { return m_size; }
  // The calc item of a mode, null when none.
  ZRLVCalcItem* GetAt(int mode) const { return mode == 0 ? m_mode0 : GetAtAbove0(mode); }
  // Keeps the calc item under the mode (the holder owns it; a former one is
  // deleted). A negative mode is no place: nothing happens.
  void SetAt(int mode, ZRLVCalcItem* calcItem);

 private:
  void DeleteCalcItems();
  ZRLVCalcItem* GetAtAbove0(int mode) const {
    return mode > 0 && mode < m_size ? m_above0[mode - 1] : nullptr;
  }
  int m_refCount = 1;
  // One past the highest mode set; 0 while no place is made.
  int m_size = 0;
  ZRLVCalcItem* m_mode0 = nullptr;
  // The places of modes 1 .. m_size - 1, null while m_size < 2.
  ZRLVCalcItem** m_above0 = nullptr;
};
