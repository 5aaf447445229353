#pragma once
// ZRPtrArray<T>: the typed face of ZRVoidPtrArray for a pointer type T (such
// as ZRPtrArray<ZRNode*>). It adds no field: it casts and forwards. The array
// never owns the objects pointed to. ZRPtrArrayIterator<T> walks one; the
// pointer array keeps no iterator list, so its iterators get no notifications.
// ShellSort, HeapSort and MergeSort order a pointer array with a comparison of
// two element places.

#include <type_traits>
#include <utility>

#include "support/ZRException.h"
#include "support/ZRIterator.h"
#include "support/ZRVoidPtrArray.h"

template <class T>
class ZRPtrArray : public ZRVoidPtrArray {
  static_assert(std::is_pointer_v<T>, "ZRPtrArray holds pointers");

 public:
  explicit ZRPtrArray(int n = 0) : ZRVoidPtrArray(n) {}
  ZRPtrArray(const ZRPtrArray& other) = default;
  ZRPtrArray& operator=(const ZRPtrArray& other) = default;

  // Typed accessors that test the index themselves use the class text "ZRPtrArray".
  T GetAt(int index) const {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, "ZRPtrArray", ZRRES_COLL_GET);
    return FromVoid(m_data[index]);
  }
  // A reference to the place (2094).
  T& ElementAt(int index) {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, "ZRPtrArray", ZRRES_COLL_ELEMENT);
    return reinterpret_cast<T&>(m_data[index]);
  }
  T const& ElementAt(int index) const {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, "ZRPtrArray", ZRRES_COLL_ELEMENT);
    return reinterpret_cast<T const&>(m_data[index]);
  }
  T& operator[](int index) { return ElementAt(index); }
  T operator[](int index) const { return ElementAt(index); }

  void SetAt(int index, T pointer) { ZRVoidPtrArray::SetAt(index, ToVoid(pointer)); }
  void SetAtGrow(int index, T pointer) { ZRVoidPtrArray::SetAtGrow(index, ToVoid(pointer)); }
  int Add(T pointer) { return ZRVoidPtrArray::Add(ToVoid(pointer)); }
  void AddHead(T pointer) { ZRVoidPtrArray::AddHead(ToVoid(pointer)); }
  ZRPtrArray& Append(const ZRPtrArray& other) {
    ZRVoidPtrArray::Append(other);
    return *this;
  }
  void InsertAt(int index, T pointer) { ZRVoidPtrArray::InsertAt(index, ToVoid(pointer)); }
  void InsertAfter(int index, T pointer) { ZRVoidPtrArray::InsertAfter(index, ToVoid(pointer)); }
  T GetHead() const { return FromVoid(ZRVoidPtrArray::GetHead()); }
  T RemoveHead() { return FromVoid(ZRVoidPtrArray::RemoveHead()); }
  int Find(T pointer, int start = 0) const { return ZRVoidPtrArray::Find(ToVoid(pointer), start); }

  T* GetData() { return reinterpret_cast<T*>(m_data); }
  T* begin() { return GetData(); }
  T* end() { return GetData() + GetSize(); }
  const T* begin() const { return reinterpret_cast<const T*>(m_data); }
  const T* end() const { return begin() + GetSize(); }

  static void* ToVoid(T pointer) { return const_cast<void*>(static_cast<const void*>(pointer)); }
  static T FromVoid(void* pointer) { return static_cast<T>(pointer); }
};

// Walks a pointer array. Not registered anywhere: when the array changes by
// another route the iterator keeps its position, so test IsDone before Current.
class ZRPtrArrayIteratorBase : public ZRIterator {
 public:
  explicit ZRPtrArrayIteratorBase(ZRVoidPtrArray* array);
  ~ZRPtrArrayIteratorBase() override = default;

  // Position 0, then Revalidate.
  void First();
  // Advances unless the current element was removed (state 2); a state of 2 or
  // below is revalidated. Answers whether the new position is a valid index.
  int Next();
  int IsDone() const;
  // The address of the place at the position; past the end the state becomes
  // 1 and null is answered (the place does not exist).
  void** CurrentPlace();

  void OnRemovedAt(int index) override;
  void OnInsertedAt(int index) override;
  void OnAllRemoved() override;

  ZRVoidPtrArray* GetArray() const { return m_array; }

 protected:
  ZRVoidPtrArray* m_array;
};

template <class T>
class ZRPtrArrayIterator : public ZRPtrArrayIteratorBase {
 public:
  explicit ZRPtrArrayIterator(ZRPtrArray<T>* array) : ZRPtrArrayIteratorBase(array) {}
  explicit ZRPtrArrayIterator(ZRPtrArray<T>& array) : ZRPtrArrayIteratorBase(&array) {}
  // The place at the position; null past the end (state 1).
  T* Current() { return reinterpret_cast<T*>(CurrentPlace()); }
  // The pointer at the position; null past the end (state 1).
  T CurrentPointer() {
    T* place = Current();
    return place ? *place : nullptr;
  }
};

// ---------------------------------------------------------------------------
// Sorting. The comparison takes two element places (T*) and answers 0 or 1.

// Shell sort: the comparison answers 1 when the pair must be exchanged.
template <class T, class Compare>
void ShellSort(ZRPtrArray<T>& array, Compare compare) {
  const int n = array.GetSize();
  T* a = array.GetData();
  for (int gap = n / 2; gap > 0; gap /= 2) {
    int last = n - gap - 1;
    while (last >= 0) {
      int highest = -1;
      for (int i = 0; i <= last; ++i) {
        if (compare(&a[i], &a[i + gap])) {
          std::swap(a[i], a[i + gap]);
          highest = i;
        }
      }
      if (highest <= 0) break;
      last = highest - gap;
    }
  }
}

// Heap sort, ascending; the comparison answers 1 when the first is greater.
template <class T, class Compare>
void HeapSort(ZRPtrArray<T>& array, Compare isGreater) {
  const int n = array.GetSize();
  if (n < 2) return;
  T* a = array.GetData();
  // The children of place k are 2k and 2k + 1; the root 0 has the single child 1.
  for (int k = 1; k < n; ++k) {
    int c = k;
    while (c > 0 && isGreater(&a[c], &a[c / 2])) {
      std::swap(a[c], a[c / 2]);
      c /= 2;
    }
  }
  for (int i = n - 1; i >= 1; --i) {
    std::swap(a[0], a[i]);
    // Sink the new root within places 0 .. i - 1, toward the greater child.
    int k = 0;
    for (;;) {
      int first = k == 0 ? 1 : 2 * k;
      if (first > i - 1) break;
      int child = first;
      if (k != 0 && first + 1 <= i - 1 && isGreater(&a[first + 1], &a[first])) child = first + 1;
      if (!isGreater(&a[child], &a[k])) break;
      std::swap(a[k], a[child]);
      k = child;
    }
  }
}

namespace zr_detail {
template <class T, class Compare>
void MergeSortRange(T* a, T* tmp, int low, int high, Compare& isGreater) {
  if (low >= high) return;
  int mid = (low + high) / 2;
  MergeSortRange(a, tmp, low, mid, isGreater);
  MergeSortRange(a, tmp, mid + 1, high, isGreater);
  // Left half ascending, right half reversed behind it: the smallest remaining
  // element of each half lies at an end of the temporary range.
  for (int i = low; i <= mid; ++i) tmp[i] = a[i];
  for (int j = mid + 1; j <= high; ++j) tmp[high + mid + 1 - j] = a[j];
  int i = low;
  int j = high;
  for (int k = low; k <= high; ++k) {
    if (isGreater(&tmp[j], &tmp[i])) {
      a[k] = tmp[i++];
    } else {
      a[k] = tmp[j--];
    }
  }
}
}  // namespace zr_detail

// Merge sort, ascending, through a temporary pointer array of the same size;
// the comparison answers 1 when the first is greater.
template <class T, class Compare>
void MergeSort(ZRPtrArray<T>& array, Compare isGreater) {
  const int n = array.GetSize();
  if (n < 2) return;
  ZRPtrArray<T> temp(n);
  zr_detail::MergeSortRange(array.GetData(), temp.GetData(), 0, n - 1, isGreater);
}
