#pragma once
// ZRArray<T>: a sequential collection that owns its elements, each allocated on
// its own, through a block of element pointers, so that an element keeps its
// address while the array grows. It tells the iterators registered with it
// (ZRArrayIterator<T>) of every change. Errors carry the array's name ("ZRArray"
// unless the creator gives another) as class text.
//
// Places of the pointer block: 0 .. upper index hold the elements; other places
// are null or hold a default element created ahead for the next insertion.
// Every non-null place owns a distinct element.

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/ZRCollectionRules.h"
#include "support/ZRDependentIterators.h"
#include "support/ZRException.h"
#include "support/ZRIterator.h"
#include "support/ZRString.h"

template <class T>
class ZRArray {
 public:
  // n default elements; n < 0 raises 2005.
  explicit ZRArray(int n = 0, const ZRString& name = "ZRArray");
  // The copy takes the source's elements and name and starts with no iterators.
  ZRArray(const ZRArray& other);
  // Builds the new contents first, then releases the old; tells the iterators
  // Overwritten. The name stays.
  ZRArray& operator=(const ZRArray& other);
  // Tells the iterators Destroyed (they forget the array), then deletes every element.
  virtual ~ZRArray();

  // Grows to n elements (default elements in the new places); nothing when n
  // is not above the upper index. Bit 15 of the setting keeps the own growth.
  void SetSize(int n, short growthSetting = -1);
  // Makes room for n more elements and creates them ahead (upper index stays);
  // n < 0 may shrink a sparse block.
  void ResizeBy(int n);

  T GetAt(int index) const;                      // 2006
  T& SetAt(int index, const T& value);           // 2007
  T& SetAtGrow(int index, const T& value);       // 2008, 2007
  int Add(const T& value);                       // answers the new upper index
  void AddTail(const T& value) { Add(value); }
  void AddHead(const T& value);
  void InsertAt(int index, const T& value);      // 2009
  void InsertAfter(int index, const T& value);   // 2009
  void RemoveAt(int index);                      // 2010
  void RemoveBefore(int index) { RemoveAt(index - 1); }
  void RemoveAfter(int index) { RemoveAt(index + 1); }
  // Removes and deletes every element; without keep a large block is replaced
  // by one of ComputeCapacity(10) places. Answers the former size.
  int RemoveAll(int keep = 0);
  T RemoveHead();                                // 2016
  T RemoveTail();                                // 2015
  T GetHead() const;                             // 2016
  T GetTail() const;                             // 2015
  T& SetHead(const T& value);                    // 2007 when empty
  T& SetTail(const T& value);                    // 2007 when empty
  T& ElementAt(int index);                       // 2094
  const T& ElementAt(int index) const;           // 2094
  T& operator[](int index) { return ElementAt(index); }
  const T& operator[](int index) const { return ElementAt(index); }
  // Appends copies of the other's elements (no notification); appending to
  // itself doubles the contents.
  ZRArray& Append(const ZRArray& other);
  bool operator==(const ZRArray& other) const;
  bool operator!=(const ZRArray& other) const { return !(*this == other); }

  void SetName(const ZRString& name) { m_name = name; }
  ZRString GetName() const { return m_name; }
  bool IsValidIndex(int index) const {
    return m_upper >= 0 && static_cast<unsigned>(index) <= static_cast<unsigned>(m_upper);
  }
  int GetSize() const { return m_upper + 1; }
  int GetLowerBound() const { return 0; }
  int GetUpperBound() const { return m_upper; }
  bool IsEmpty() const { return m_upper < 0; }
  short GetGrowth() const { return m_growth; }
  int GetCapacity() const { return m_capacity; }
  int GetShrinkLimit() const { return m_shrinkLimit; }

  void AddDependentIterator(ZRIterator* iterator) { m_iterators.Register(iterator); }
  void RemoveDependentIterator(ZRIterator* iterator) { m_iterators.Unregister(iterator); }
  ZRDependentIterators& GetDependentIterators() { return m_iterators; }
  int GetDependentIteratorCount() const { return m_iterators.GetCount(); }

 private:
  [[noreturn]] void RangeError(int index, unsigned resourceId) const {
    RaiseRangeError(0, m_upper, index, m_name, resourceId);
  }
  T** AllocateBlock(int places, const char* method) const;
  // Copies of elements 0 .. upper of the source into a new block of the
  // source's capacity; on failure everything made so far is released.
  T** CopyBlock(const ZRArray& source, const char* blockMethod, const char* elementMethod) const;
  // Creates default elements in the null places from .. to - 1; elements
  // created before a failure stay as spare elements (still owned).
  void CreateNewElements(int from, int to, const char* method);
  // The pointer-block growth step.
  void GrowBlock(int n, short growth);
  static void DeleteElements(T** block, int places);

  T** m_data = nullptr;
  int m_capacity = 0;
  int m_upper = -1;
  short m_growth = ZRDefaultGrowth;
  int m_shrinkLimit = 0;
  ZRDependentIterators m_iterators;
  ZRString m_name;
};

// Walks a ZRArray and is told of its changes: it registers in its constructor
// and unregisters in its destructor. When the array is destroyed first the
// iterator keeps state 8 and forgets the array.
template <class T>
class ZRArrayIterator : public ZRIterator {
 public:
  explicit ZRArrayIterator(ZRArray<T>* array);
  explicit ZRArrayIterator(ZRArray<T>& array) : ZRArrayIterator(&array) {}
  ~ZRArrayIterator() override;

  // Position 0, then Revalidate.
  void First() {
    m_position = 0;
    Revalidate();
  }
  bool IsDone() const { return !(m_array && m_array->IsValidIndex(m_position)); }
  // The element at the position. An invalid state (but 5) raises with the state
  // as reason; a position past the end sets state 1 and raises reason 1.
  T& Current();
  // Advances unless the current element was removed (state 2); a state of 2 or
  // below is revalidated. Answers whether the new position is a valid index.
  int Next();

  void OnRemovedAt(int index) override;
  void OnInsertedAt(int index) override;
  void OnAllRemoved() override;
  void OnDestroyed() override;

  ZRArray<T>* GetArray() const { return m_array; }

 private:
  ZRArray<T>* m_array;
};

// ---------------------------------------------------------------------------

template <class T>
T** ZRArray<T>::AllocateBlock(int places, const char* method) const {
  if (places < 1) places = 1;
  void* block = std::calloc(static_cast<std::size_t>(places), sizeof(T*));
  if (!block) ThrowMemAllocException(ZRByteCount(places, sizeof(T*)), m_name, method);
  return static_cast<T**>(block);
}

template <class T>
void ZRArray<T>::DeleteElements(T** block, int places) {
  if (!block) return;
  for (int i = 0; i < places; ++i) {
    delete block[i];
    block[i] = nullptr;
  }
}

template <class T>
ZRArray<T>::ZRArray(int n, const ZRString& name) : m_name(name) {
  if (n < 0) RaiseRangeError(0, 2147483647, n, m_name, ZRRES_COLL_NEGATIVE_SIZE);
  int capacity = ZRComputeCapacity(n, m_growth);
  T** block = AllocateBlock(capacity, "Konstruktor Pointer-Array");
  for (int i = 0; i < n; ++i) {
    try {
      block[i] = new T();
    } catch (...) {
      DeleteElements(block, i);
      std::free(block);
      try {
        throw;
      } catch (const std::bad_alloc&) {
        ThrowMemAllocException(ZRByteCount(i, sizeof(T)), m_name, "Konstruktor");
      }
    }
  }
  m_data = block;
  m_capacity = capacity;
  m_upper = n - 1;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

template <class T>
T** ZRArray<T>::CopyBlock(const ZRArray& source, const char* blockMethod, const char* elementMethod) const {
  T** block = AllocateBlock(source.m_capacity, blockMethod);
  for (int i = 0; i <= source.m_upper; ++i) {
    try {
      block[i] = new T(*source.m_data[i]);
    } catch (...) {
      DeleteElements(block, i);
      std::free(block);
      try {
        throw;
      } catch (const std::bad_alloc&) {
        ThrowMemAllocException(ZRByteCount(i, sizeof(T)), m_name, elementMethod);
      }
    }
  }
  return block;
}

template <class T>
ZRArray<T>::ZRArray(const ZRArray& other)
    : m_capacity(other.m_capacity < 1 ? 1 : other.m_capacity),
      m_upper(other.m_upper),
      m_growth(other.m_growth),
      m_name(other.m_name) {
  m_data = CopyBlock(other, "Kopierkonstruktor Pointerarray", "Kopierkonstruktor");
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

template <class T>
ZRArray<T>& ZRArray<T>::operator=(const ZRArray& other) {
  if (this == &other) return *this;
  T** block = CopyBlock(other, "Zuweisungsoperator", "Zuweisungsoperator Elementekopie");
  DeleteElements(m_data, m_capacity);
  std::free(m_data);
  m_data = block;
  m_capacity = other.m_capacity < 1 ? 1 : other.m_capacity;
  m_upper = other.m_upper;
  m_growth = other.m_growth;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  m_iterators.Overwritten();
  return *this;
}

template <class T>
ZRArray<T>::~ZRArray() {
  m_iterators.Destroyed();
  DeleteElements(m_data, m_capacity);
  std::free(m_data);
}

template <class T>
void ZRArray<T>::GrowBlock(int n, short growth) {
  long long required = static_cast<long long>(GetSize()) + n;
  if (required > INT_MAX) ThrowMemAllocException(INT_MAX, m_name, "ResizeBy Pointerarray");
  int capacity = ZRComputeCapacity(static_cast<int>(required), growth);
  if (n != 0 && m_capacity >= capacity) return;
  if (capacity < m_capacity) {
    // Spare elements in the places that go away are released first.
    for (int i = capacity; i < m_capacity; ++i) {
      delete m_data[i];
      m_data[i] = nullptr;
    }
  }
  void* block = std::realloc(m_data, static_cast<std::size_t>(capacity) * sizeof(T*));
  if (!block) ThrowMemAllocException(ZRByteCount(capacity, sizeof(T*)), m_name, "ResizeBy Pointerarray");
  m_data = static_cast<T**>(block);
  if (capacity > m_capacity) {
    std::memset(m_data + m_capacity, 0, static_cast<std::size_t>(capacity - m_capacity) * sizeof(T*));
  }
  m_capacity = capacity;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  m_iterators.Reorganised();
}

template <class T>
void ZRArray<T>::CreateNewElements(int from, int to, const char* method) {
  for (int i = from; i < to; ++i) {
    if (m_data[i]) continue;
    try {
      m_data[i] = new T();
    } catch (const std::bad_alloc&) {
      ThrowMemAllocException(ZRByteCount(i, sizeof(T)), m_name, method);
    }
  }
}

template <class T>
void ZRArray<T>::ResizeBy(int n) {
  if (static_cast<long long>(m_capacity) - GetSize() < n) GrowBlock(n, m_growth);
  if (n > 0) {
    CreateNewElements(m_upper + 1, m_upper + 1 + n, "CreateNewElements");
  } else if (n < 0 && GetSize() <= m_shrinkLimit) {
    GrowBlock(0, m_growth);
  }
}

template <class T>
void ZRArray<T>::SetSize(int n, short growthSetting) {
  if (n <= m_upper) return;
  short growth = ZRGrowthFromSetting(growthSetting, m_growth);
  int size = GetSize();
  GrowBlock(n - size, growth);
  for (int i = size; i < n; ++i) {
    if (m_data[i]) *m_data[i] = T();
  }
  CreateNewElements(size, n, "CreateNewElements");
  m_growth = growth;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  m_upper = n - 1;
}

template <class T>
T ZRArray<T>::GetAt(int index) const {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_GET);
  return *m_data[index];
}

template <class T>
T& ZRArray<T>::SetAt(int index, const T& value) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_SET);
  *m_data[index] = value;
  return *m_data[index];
}

template <class T>
T& ZRArray<T>::SetAtGrow(int index, const T& value) {
  if (index < 0) RangeError(index, ZRRES_COLL_GROW_NEGATIVE);
  if (index > m_upper) {
    ResizeBy(index - m_upper);
    m_upper = index;
  }
  return SetAt(index, value);
}

template <class T>
int ZRArray<T>::Add(const T& value) {
  ResizeBy(1);
  // Assigned before it counts: a failing assignment leaves a spare element.
  *m_data[m_upper + 1] = value;
  ++m_upper;
  m_iterators.InsertedAt(m_upper);
  return m_upper;
}

template <class T>
void ZRArray<T>::AddHead(const T& value) {
  if (IsEmpty()) {
    Add(value);
  } else {
    InsertAt(0, value);
  }
}

template <class T>
void ZRArray<T>::InsertAt(int index, const T& value) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_INSERT);
  ResizeBy(1);
  T* spare = m_data[m_upper + 1];
  std::memmove(m_data + index + 1, m_data + index, static_cast<std::size_t>(m_upper + 1 - index) * sizeof(T*));
  m_data[index] = spare;
  ++m_upper;
  *spare = value;
  m_iterators.InsertedAt(index);
}

template <class T>
void ZRArray<T>::InsertAfter(int index, const T& value) {
  if (index == m_upper) {
    AddTail(value);
  } else {
    InsertAt(index + 1, value);
  }
}

template <class T>
void ZRArray<T>::RemoveAt(int index) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_REMOVE);
  delete m_data[index];
  std::memmove(m_data + index, m_data + index + 1, static_cast<std::size_t>(m_upper - index) * sizeof(T*));
  m_data[m_upper] = nullptr;
  m_iterators.RemovedAt(index);
  --m_upper;
  ResizeBy(-1);
}

template <class T>
int ZRArray<T>::RemoveAll(int keep) {
  if (IsEmpty()) return 0;
  int former = GetSize();
  int capacity = ZRComputeCapacity(10, m_growth);
  if (capacity < m_capacity && keep == 0) {
    T** block = AllocateBlock(capacity, "RemoveAll Pointerarray Freibereich");
    DeleteElements(m_data, m_capacity);
    std::free(m_data);
    m_data = block;
    m_capacity = capacity;
  } else {
    DeleteElements(m_data, m_capacity);
  }
  m_upper = -1;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  m_iterators.AllRemoved();
  return former;
}

template <class T>
T ZRArray<T>::GetHead() const {
  if (IsEmpty()) RangeError(0, ZRRES_COLL_HEAD_EMPTY);
  return *m_data[0];
}

template <class T>
T ZRArray<T>::GetTail() const {
  if (IsEmpty()) RangeError(-1, ZRRES_COLL_TAIL_EMPTY);
  return *m_data[m_upper];
}

template <class T>
T ZRArray<T>::RemoveHead() {
  T head = GetHead();
  RemoveAt(0);
  return head;
}

template <class T>
T ZRArray<T>::RemoveTail() {
  T tail = GetTail();
  RemoveAt(m_upper);
  return tail;
}

template <class T>
T& ZRArray<T>::SetHead(const T& value) {
  if (IsEmpty()) RangeError(0, ZRRES_COLL_SET);
  *m_data[0] = value;
  return *m_data[0];
}

template <class T>
T& ZRArray<T>::SetTail(const T& value) {
  if (IsEmpty()) RangeError(-1, ZRRES_COLL_SET);
  *m_data[m_upper] = value;
  return *m_data[m_upper];
}

template <class T>
T& ZRArray<T>::ElementAt(int index) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_ELEMENT);
  return *m_data[index];
}

template <class T>
const T& ZRArray<T>::ElementAt(int index) const {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_ELEMENT);
  return *m_data[index];
}

template <class T>
ZRArray<T>& ZRArray<T>::Append(const ZRArray& other) {
  // The count is taken first and the other's elements are read through its
  // current block after the room is made, so appending to itself never reads
  // a reallocated block; each element counts once it is assigned.
  int count = other.GetSize();
  if (count == 0) return *this;
  ResizeBy(count);
  for (int i = 0; i < count; ++i) {
    *m_data[m_upper + 1] = *other.m_data[i];
    ++m_upper;
  }
  return *this;
}

template <class T>
bool ZRArray<T>::operator==(const ZRArray& other) const {
  if (m_upper != other.m_upper) return false;
  for (int i = 0; i <= m_upper; ++i) {
    if (!(*m_data[i] == *other.m_data[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

template <class T>
ZRArrayIterator<T>::ZRArrayIterator(ZRArray<T>* array) : ZRIterator(), m_array(array) {
  Reset();
  m_position = 0;
  Revalidate();
  if (m_array) {
    m_array->AddDependentIterator(this);
  } else {
    m_state = ZRIT_DESTROYED;
  }
  SetName("ZRArrayIterator");
}

template <class T>
ZRArrayIterator<T>::~ZRArrayIterator() {
  if (m_array) m_array->RemoveDependentIterator(this);
}

template <class T>
T& ZRArrayIterator<T>::Current() {
  int upper = m_array ? m_array->GetUpperBound() : -1;
  if (m_state != ZRIT_VALID) TestStateForCurrent(upper);
  if (IsDone()) {
    m_state = ZRIT_PAST_END;
    RaiseError(0, upper, ZRIT_PAST_END, "Current");
  }
  return m_array->ElementAt(m_position);
}

template <class T>
int ZRArrayIterator<T>::Next() {
  if (m_state != ZRIT_CURRENT_REMOVED) ++m_position;
  if (m_state <= ZRIT_CURRENT_REMOVED) Revalidate();
  return !IsDone();
}

template <class T>
void ZRArrayIterator<T>::OnRemovedAt(int index) {
  if (index == m_position && m_state <= ZRIT_CURRENT_REMOVED) {
    m_state = ZRIT_CURRENT_REMOVED;
  } else if (index < m_position) {
    --m_position;
  }
}

template <class T>
void ZRArrayIterator<T>::OnInsertedAt(int index) {
  if (m_position >= index) ++m_position;
}

template <class T>
void ZRArrayIterator<T>::OnAllRemoved() {
  m_position = 0;
  if (m_state != ZRIT_DESTROYED) m_state = ZRIT_ALL_REMOVED;
}

template <class T>
void ZRArrayIterator<T>::OnDestroyed() {
  ZRIterator::OnDestroyed();
  m_array = nullptr;
}
