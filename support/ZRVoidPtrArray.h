#pragma once
// ZRVoidPtrArray: the library's list of untyped object pointers. It never owns
// the objects it points to. The block comes from the C heap and is zero-filled
// where newly allocated; an empty array of size 0 holds no block. ZRPtrArray<T>
// (ZRPtrArray.h) is its typed face.

#include "support/ZRCollectionRules.h"
#include "support/ZRString.h"

class ZRVoidPtrArray {
 public:
  // n null pointers; n < 0 raises 2005 (class text "ZRPtrArray").
  explicit ZRVoidPtrArray(int n = 0);
  ZRVoidPtrArray(const ZRVoidPtrArray& other);
  ZRVoidPtrArray& operator=(const ZRVoidPtrArray& other);
  // Frees the block; the objects pointed to stay.
  ~ZRVoidPtrArray();

  int GetSize() const { return m_upper + 1; }
  int GetUpperBound() const { return m_upper; }
  bool IsEmpty() const { return m_upper < 0; }
  bool IsValidIndex(int index) const {
    return m_upper >= 0 && static_cast<unsigned>(index) <= static_cast<unsigned>(m_upper);
  }
  short GetGrowth() const { return m_growth; }
  int GetCapacity() const { return m_capacity; }
  int GetShrinkLimit() const { return m_shrinkLimit; }

  void* GetAt(int index) const;                 // 2006
  void SetAt(int index, void* pointer);         // 2007
  void SetAtGrow(int index, void* pointer);     // 2008, 2007
  int Add(void* pointer);                       // answers the new upper index
  void AddHead(void* pointer);
  // Appends the other's pointers; appending to itself doubles the contents.
  ZRVoidPtrArray& Append(const ZRVoidPtrArray& other);
  void InsertAt(int index, void* pointer);      // 2009
  void InsertAfter(int index, void* pointer);   // 2009
  void RemoveAt(int index);                     // 2010
  void* GetHead() const;                        // 2016
  void* RemoveHead();                           // 2016
  // Empties the array; without keep a large block is replaced by one of
  // ComputeCapacity(10) places; a kept block is cleared. Answers the former
  // size (0 when it was empty).
  int RemoveAll(int keep = 0);
  // Grows to n places holding null; nothing when n is not above the upper index.
  void SetSize(int n, short growthSetting = -1);
  // Makes room for n more pointers; n < 0 may shrink a sparse block.
  void ResizeBy(int n);
  // Reallocates to ComputeCapacity(size + n, growth) when the capacity does not
  // reach it, and always when n is 0. A failed reallocation keeps the old block.
  void Grow(int n, short growth);

  // Index of the first place holding the pointer, -1 when absent.
  int Find(const void* pointer, int start = 0) const;

  void** GetData() { return m_data; }
  void* const* GetData() const { return m_data; }

 protected:
  [[noreturn]] void RangeError(int index, unsigned resourceId) const;

  void** m_data = nullptr;
  int m_capacity = 0;
  int m_upper = -1;
  short m_growth = ZRDefaultGrowth;
  int m_shrinkLimit = 0;
};
