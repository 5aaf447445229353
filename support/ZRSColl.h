#pragma once
// ZRSColl<T>: a sequential collection that keeps its elements by value in one
// block. Every place of the block holds a T (default-initialised); places above
// the upper index hold spare elements, which are assigned before they count
// again. Growth, shrink and range-error rules are those of ZRCollectionRules.h;
// errors carry the class text "ZRSColl". T must be default-constructible.
// An empty collection keeps its capacity but makes its block on the first
// element that needs it: most collections of the model stay empty.

#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "support/ZRCollectionRules.h"
#include "support/ZRException.h"

template <class T>
class ZRSColl {
 public:
  // A collection of n default elements; n < 0 raises 2005.
  explicit ZRSColl(int n = 0);
  ZRSColl(const ZRSColl& other);
  ZRSColl& operator=(const ZRSColl& other);
  // A moved-from collection is empty and holds no block; it stays usable.
  ZRSColl(ZRSColl&& other) noexcept;
  ZRSColl& operator=(ZRSColl&& other) noexcept;
  virtual ~ZRSColl() { delete[] m_data; }

  int GetSize() const { return m_upper + 1; }
  int GetUpperBound() const { return m_upper; }
  int GetLowerBound() const { return 0; }
  bool IsEmpty() const { return m_upper < 0; }
  int GetCapacity() const { return m_capacity; }
  short GetGrowth() const { return m_growth; }
  int GetShrinkLimit() const { return m_shrinkLimit; }
  bool IsValidIndex(int index) const {
    return static_cast<unsigned>(index) <= static_cast<unsigned>(m_upper) && m_upper >= 0;
  }

  // The element itself (2094).
  T& ElementAt(int index) {
    if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_ELEMENT);
    return m_data[index];
  }
  const T& ElementAt(int index) const {
    if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_ELEMENT);
    return m_data[index];
  }
  T& operator[](int index) { return ElementAt(index); }
  const T& operator[](int index) const { return ElementAt(index); }

  // A copy of the element (2006).
  T GetAt(int index) const {
    if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_GET);
    return m_data[index];
  }
  // Assigns the element at a valid index (2007).
  T& SetAt(int index, const T& value) {
    if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_SET);
    m_data[index] = value;
    return m_data[index];
  }
  // Grows up to the index (negative: 2008), then assigns.
  T& SetAtGrow(int index, const T& value);

  // Appends; answers the new upper index.
  int Add(const T& value);
  int Add(T&& value);
  // Inserts before the element at an existing index (2009).
  void InsertAt(int index, const T& value);
  // Removes the element at a valid index (2010); a sparse block shrinks.
  void RemoveAt(int index);
  // Removes every element; without keep a large block is replaced by one of
  // ComputeCapacity(10) places. Answers the former size.
  int RemoveAll(int keep = 0);
  // Grows to n elements (new places hold default elements); a smaller n drops
  // the count. The growth setting keeps the own percentage when bit 15 is set.
  void SetSize(int n, short growthSetting = -1);
  // Makes room for n more elements (n < 0 may shrink a sparse block).
  void Reserve(int n);
  // The growth step: reallocates to ComputeCapacity(size + n, growth) when the
  // capacity does not reach it, and always when n is 0 (shrinking).
  void ResizeBy(int n, short growth);
  // Appends copies of all the other's elements; appending to itself doubles the
  // contents.
  ZRSColl& Append(const ZRSColl& other);

  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }
  T* begin() { return m_data; }
  T* end() { return m_data + GetSize(); }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + GetSize(); }

 private:
  [[noreturn]] void RangeError(int index, unsigned resourceId) const {
    RaiseRangeError(0, m_upper, index, "ZRSColl", resourceId);
  }
  // A block of count default-initialised places (spare places of a trivial
  // type are never read before they are assigned); allocation failures raise
  // ZRMemAllocException with the method text.
  static T* AllocateBlock(int count, const char* method);
  // The block of an empty collection that has none yet, at its capacity.
  void EnsureBlock(const char* method) {
    if (!m_data && m_capacity > 0) m_data = AllocateBlock(m_capacity, method);
  }
  bool IsInBlock(const T* p) const {
    std::less<const T*> less;
    return m_data && !less(p, m_data) && less(p, m_data + m_capacity);
  }
  // Moves (or copies, when a move may throw) elements 0 .. upper into dest,
  // placing those at or above gapIndex one place higher.
  void TransferTo(T* dest, int gapIndex);
  template <class U>
  int AddValue(U&& value);
  template <class U>
  void InsertValue(int index, U&& value);

  // Null only while the collection is empty (the block comes with the first write).
  T* m_data = nullptr;
  int m_capacity = 0;
  int m_upper = -1;
  short m_growth = ZRDefaultGrowth;
  int m_shrinkLimit = 0;
};

// ---------------------------------------------------------------------------

template <class T>
T* ZRSColl<T>::AllocateBlock(int count, const char* method) {
  if (count <= 0) count = 1;
  try {
    return new T[static_cast<std::size_t>(count)];
  } catch (const std::bad_alloc&) {
    ThrowMemAllocException(ZRByteCount(count, sizeof(T)), "ZRSColl", method);
  }
}

template <class T>
ZRSColl<T>::ZRSColl(int n) {
  if (n < 0) RaiseRangeError(0, 2147483647, n, "ZRSColl", ZRRES_COLL_NEGATIVE_SIZE);
  int capacity = ZRComputeCapacity(n, ZRDefaultGrowth);
  if (n > 0) {
    m_data = AllocateBlock(capacity, "Konstruktor");
    if constexpr (std::is_trivially_default_constructible_v<T>) {
      for (int i = 0; i < n; ++i) m_data[i] = T();
    }
  }
  m_capacity = capacity;
  m_upper = n - 1;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

template <class T>
ZRSColl<T>::ZRSColl(const ZRSColl& other)
    : m_capacity(other.m_capacity), m_upper(other.m_upper), m_growth(other.m_growth) {
  if (m_capacity > 0 && other.m_data) {
    m_data = AllocateBlock(m_capacity, "Kopierkonstruktor");
    try {
      for (int i = 0; i <= m_upper; ++i) m_data[i] = other.m_data[i];
    } catch (...) {
      delete[] m_data;
      throw;
    }
  }
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

template <class T>
ZRSColl<T>& ZRSColl<T>::operator=(const ZRSColl& other) {
  if (this == &other) return *this;
  T* block = nullptr;
  if (other.m_capacity > 0 && other.m_data) {
    block = AllocateBlock(other.m_capacity, "Zuweisungsoperator");
    try {
      for (int i = 0; i <= other.m_upper; ++i) block[i] = other.m_data[i];
    } catch (...) {
      delete[] block;
      throw;
    }
  }
  delete[] m_data;
  m_data = block;
  m_capacity = other.m_capacity;
  m_upper = other.m_upper;
  m_growth = other.m_growth;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  return *this;
}

template <class T>
ZRSColl<T>::ZRSColl(ZRSColl&& other) noexcept
    : m_data(other.m_data),
      m_capacity(other.m_capacity),
      m_upper(other.m_upper),
      m_growth(other.m_growth),
      m_shrinkLimit(other.m_shrinkLimit) {
  other.m_data = nullptr;
  other.m_capacity = 0;
  other.m_upper = -1;
  other.m_shrinkLimit = 0;
}

template <class T>
ZRSColl<T>& ZRSColl<T>::operator=(ZRSColl&& other) noexcept {
  if (this == &other) return *this;
  delete[] m_data;
  m_data = other.m_data;
  m_capacity = other.m_capacity;
  m_upper = other.m_upper;
  m_growth = other.m_growth;
  m_shrinkLimit = other.m_shrinkLimit;
  other.m_data = nullptr;
  other.m_capacity = 0;
  other.m_upper = -1;
  other.m_shrinkLimit = 0;
  return *this;
}

template <class T>
void ZRSColl<T>::TransferTo(T* dest, int gapIndex) {
  for (int i = 0; i <= m_upper; ++i) {
    int to = i < gapIndex ? i : i + 1;
    if constexpr (std::is_nothrow_move_assignable_v<T>) {
      dest[to] = std::move(m_data[i]);
    } else {
      dest[to] = m_data[i];
    }
  }
}

template <class T>
void ZRSColl<T>::ResizeBy(int n, short growth) {
  std::int64_t required = static_cast<std::int64_t>(GetSize()) + n;
  int capacity = ZRComputeCapacity(required > INT_MAX ? INT_MAX : static_cast<int>(required), growth);
  if (n != 0 && m_capacity >= capacity) {
    EnsureBlock("ResizeBy");
    return;
  }
  if (required > capacity) {
    // More than INT_MAX places cannot be held.
    ThrowMemAllocException(INT_MAX, "ZRSColl", "ResizeBy");
  }
  T* block = AllocateBlock(capacity, "ResizeBy");
  try {
    TransferTo(block, INT_MAX);
  } catch (...) {
    delete[] block;
    throw;
  }
  delete[] m_data;
  m_data = block;
  m_capacity = capacity;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

template <class T>
void ZRSColl<T>::Reserve(int n) {
  if (static_cast<std::int64_t>(m_capacity) - GetSize() < n) {
    ResizeBy(n, m_growth);
  } else if (n > 0) {
    EnsureBlock("Reserve");
  } else if (n < 0 && GetSize() <= m_shrinkLimit) {
    ResizeBy(0, m_growth);
  }
}

template <class T>
template <class U>
int ZRSColl<T>::AddValue(U&& value) {
  if (m_upper + 1 >= m_capacity && IsInBlock(&value)) {
    // The value lives in the block that is about to be replaced.
    T copy(value);
    return AddValue(std::move(copy));
  }
  Reserve(1);
  m_data[m_upper + 1] = std::forward<U>(value);
  return ++m_upper;
}

template <class T>
int ZRSColl<T>::Add(const T& value) {
  return AddValue(value);
}

template <class T>
int ZRSColl<T>::Add(T&& value) {
  return AddValue(std::move(value));
}

template <class T>
template <class U>
void ZRSColl<T>::InsertValue(int index, U&& value) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_INSERT);
  if (IsInBlock(&value)) {
    // Shifting or reallocating would change the value under our feet.
    T copy(value);
    InsertValue(index, std::move(copy));
    return;
  }
  if (m_capacity - GetSize() < 1) {
    // One copy: the new block receives the elements around the gap.
    int capacity = ZRComputeCapacity(GetSize() + 1, m_growth);
    T* block = AllocateBlock(capacity, "ResizeBy");
    try {
      TransferTo(block, index);
      block[index] = std::forward<U>(value);
    } catch (...) {
      delete[] block;
      throw;
    }
    delete[] m_data;
    m_data = block;
    m_capacity = capacity;
    m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  } else {
    for (int i = m_upper; i >= index; --i) m_data[i + 1] = std::move(m_data[i]);
    m_data[index] = std::forward<U>(value);
  }
  ++m_upper;
}

template <class T>
void ZRSColl<T>::InsertAt(int index, const T& value) {
  InsertValue(index, value);
}

template <class T>
void ZRSColl<T>::RemoveAt(int index) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_REMOVE);
  for (int i = index; i < m_upper; ++i) m_data[i] = std::move(m_data[i + 1]);
  // The vacated place holds a default spare element, not a stale copy.
  m_data[m_upper] = T();
  --m_upper;
  Reserve(-1);
}

template <class T>
int ZRSColl<T>::RemoveAll(int keep) {
  if (IsEmpty()) return 0;
  int former = GetSize();
  int capacity = ZRComputeCapacity(10, m_growth);
  if (capacity < m_capacity && keep == 0) {
    T* block = AllocateBlock(capacity, "RemoveAll Pointerarray Freibereich");
    delete[] m_data;
    m_data = block;
    m_capacity = capacity;
  } else {
    for (int i = 0; i <= m_upper; ++i) m_data[i] = T();
  }
  m_upper = -1;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  return former;
}

template <class T>
void ZRSColl<T>::SetSize(int n, short growthSetting) {
  if (n < 0) RaiseRangeError(0, 2147483647, n, "ZRSColl", ZRRES_COLL_NEGATIVE_SIZE);
  short growth = ZRGrowthFromSetting(growthSetting, m_growth);
  if (n > m_upper) {
    int size = GetSize();
    ResizeBy(n - size, growth);
    for (int i = size; i < n; ++i) m_data[i] = T();
  }
  m_growth = growth;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  m_upper = n - 1;
}

template <class T>
T& ZRSColl<T>::SetAtGrow(int index, const T& value) {
  if (index < 0) RangeError(index, ZRRES_COLL_GROW_NEGATIVE);
  if (index > m_upper) {
    if (IsInBlock(&value)) {
      T copy(value);
      return SetAtGrow(index, copy);
    }
    Reserve(index - m_upper);
    for (int i = m_upper + 1; i < index; ++i) m_data[i] = T();
    m_upper = index;
  }
  return SetAt(index, value);
}

template <class T>
ZRSColl<T>& ZRSColl<T>::Append(const ZRSColl& other) {
  // The other's size is taken first and its elements are read through its
  // current block after the room is made: appending to itself reads the
  // reallocated block, never the freed one.
  int count = other.GetSize();
  if (count == 0) return *this;
  Reserve(count);
  for (int i = 0; i < count; ++i) m_data[m_upper + 1 + i] = other.m_data[i];
  m_upper += count;
  return *this;
}
