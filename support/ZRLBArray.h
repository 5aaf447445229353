#pragma once
// ZRLBArray<T>: an array kept in a doubly linked list. It owns its elements,
// tells its registered iterators of every insertion and removal, and remembers
// the last position it reached so that access at the front and sequential
// access cost one step. ZRLBArrayIterator<T> walks one.
//
// Its one user is the double-ended queue ZRLBADQueue (ZRLBADQueue.h), which the
// tree iterators use as their path stacks.

#include <climits>
#include <cstddef>
#include <iterator>
#include <list>
#include <new>
#include <type_traits>

#include "support/ZRCollectionRules.h"
#include "support/ZRDependentIterators.h"
#include "support/ZRException.h"
#include "support/ZRIterator.h"
#include "support/ZRString.h"

// Resource numbers of the method texts of list-based array and queue errors.
enum : unsigned {
  ZRRES_QUEUE_POPFRONT_EMPTY = 2112,
  ZRRES_QUEUE_PEEKFRONT_EMPTY = 2113,
  ZRRES_QUEUE_POPBACK_EMPTY = 2114,
  ZRRES_QUEUE_PEEKBACK_EMPTY = 2115,
  ZRRES_LBA_NEGATIVE_SIZE = 2126,
  ZRRES_LBA_GET = 2127,
  ZRRES_LBA_SET = 2128,
  ZRRES_LBA_REMOVE = 2132,
  ZRRES_LBA_HEAD_EMPTY = 2134,
  ZRRES_LBA_TAIL_EMPTY = 2135,
  ZRRES_QUEUE_GETAT = 2136
};

template <class T>
class ZRLBArrayIterator;

template <class T>
class ZRLBArray {
  using List = std::list<T>;
  using Place = typename List::iterator;

 public:
  // n elements (value-initialised); n < 0 raises 2126 with the bounds 0 and
  // INT_MAX and the array's name as class text.
  explicit ZRLBArray(int n = 0, const ZRString& name = "ZRLBArray") : m_name(name) {
    if (n < 0) RaiseRangeError(0, INT_MAX, n, m_name, ZRRES_LBA_NEGATIVE_SIZE);
    try {
      for (int i = 0; i < n; ++i) m_list.emplace_back();
    } catch (const std::bad_alloc&) {
      const int made = static_cast<int>(m_list.size());
      m_list.clear();
      ThrowMemAllocException(ZRByteCount(made, sizeof(T*)), m_name, "Konstruktor");
    }
    m_upper = n - 1;
  }

  // A copy holds copies of the elements and starts without iterators.
  ZRLBArray(const ZRLBArray& other)
      : m_list(other.m_list), m_upper(other.m_upper), m_name(other.m_name) {}

  // Assignment copies the elements; the iterators of this array learn that it
  // was overwritten.
  ZRLBArray& operator=(const ZRLBArray& other) {
    if (this != &other) {
      List copy(other.m_list);
      m_list.swap(copy);
      m_upper = other.m_upper;
      Forget();
      m_iterators.Overwritten();
    }
    return *this;
  }

  virtual ~ZRLBArray() { m_iterators.Destroyed(); }

  int GetSize() const { return m_upper + 1; }
  int GetUpperBound() const { return m_upper; }
  bool IsEmpty() const { return m_upper < 0; }
  bool IsValidIndex(int index) const {
    return m_upper >= 0 && static_cast<unsigned>(index) <= static_cast<unsigned>(m_upper);
  }
  const ZRString& GetName() const { return m_name; }
  void SetName(const ZRString& name) { m_name = name; }

  void AddHead(const T& value) {
    Forget();
    Allocate(m_list.begin(), value, "AddHead");
    ++m_upper;
    if (m_iterators.GetCount() > 0) m_iterators.InsertedAt(0);
  }

  void AddTail(const T& value) {
    Allocate(m_list.end(), value, "AddTail");
    ++m_upper;
    if (m_iterators.GetCount() > 0) m_iterators.InsertedAt(m_upper);
  }

  // The element at the index (2127).
  T& GetAt(int index) {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, m_name, ZRRES_LBA_GET);
    return *Locate(index);
  }
  const T& GetAt(int index) const {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, m_name, ZRRES_LBA_GET);
    return *Locate(index);
  }

  // Assigns the element at the index (2128).
  void SetAt(int index, const T& value) {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, m_name, ZRRES_LBA_SET);
    *Locate(index) = value;
  }

  // First and last element (2134, 2135 when empty).
  T& GetHead() {
    if (IsEmpty()) RaiseRangeError(0, m_upper, 0, m_name, ZRRES_LBA_HEAD_EMPTY);
    return m_list.front();
  }
  const T& GetHead() const {
    if (IsEmpty()) RaiseRangeError(0, m_upper, 0, m_name, ZRRES_LBA_HEAD_EMPTY);
    return m_list.front();
  }
  T& GetTail() {
    if (IsEmpty()) RaiseRangeError(0, m_upper, m_upper, m_name, ZRRES_LBA_TAIL_EMPTY);
    return m_list.back();
  }
  const T& GetTail() const {
    if (IsEmpty()) RaiseRangeError(0, m_upper, m_upper, m_name, ZRRES_LBA_TAIL_EMPTY);
    return m_list.back();
  }

  // Removes the element at the index (2132). The iterators hear of it while the
  // element still stands in the list.
  void RemoveAt(int index) {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_upper, index, m_name, ZRRES_LBA_REMOVE);
    Place place = Locate(index);
    if (index > 0) {
      m_remembered = std::prev(place);
      m_rememberedIndex = index - 1;
    } else if (m_upper > 0) {
      // The next entry moves down to index 0.
      m_remembered = std::next(place);
      m_rememberedIndex = 0;
    } else {
      Forget();
    }
    if (m_iterators.GetCount() > 0) m_iterators.RemovedAt(index);
    Release(place);
    --m_upper;
  }

  // Empties the array; answers 0 when it was empty already, else 1.
  int RemoveAll() {
    if (IsEmpty()) return 0;
    m_list.clear();
    Forget();
    m_upper = -1;
    m_iterators.AllRemoved();
    return 1;
  }

  // Equal sizes and pairwise equal elements in order.
  bool operator==(const ZRLBArray& other) const {
    if (m_upper != other.m_upper) return false;
    auto a = m_list.begin();
    auto b = other.m_list.begin();
    for (; a != m_list.end(); ++a, ++b) {
      if (!(*a == *b)) return false;
    }
    return true;
  }
  bool operator!=(const ZRLBArray& other) const { return !(*this == other); }

  ZRDependentIterators& GetDependentIterators() { return m_iterators; }

 private:
  friend class ZRLBArrayIterator<T>;

  void Forget() const {
    m_hasRemembered = false;
    m_rememberedIndex = -1;
  }

  // Places a new entry before the given one, reusing a spare entry when there
  // is one: stack-like use (the tree iterators' paths) then allocates nothing.
  // Only elements without a destructor of their own are kept spare, so that a
  // removed element is always destroyed at once.
  static constexpr bool kRecycles = std::is_trivially_destructible_v<T> && std::is_copy_assignable_v<T>;

  void Allocate(Place before, const T& value, const char* method) {
    if (kRecycles && !m_spare.empty()) {
      m_spare.front() = value;
      m_list.splice(before, m_spare, m_spare.begin());
      return;
    }
    try {
      m_list.insert(before, value);
    } catch (const std::bad_alloc&) {
      ThrowMemAllocException(ZRByteCount(1, sizeof(T*)), m_name, method);
    }
  }

  // Unlinks an entry; a few are kept for reuse, the rest are freed.
  void Release(Place place) {
    if (kRecycles && m_spare.size() < kMaxSpare) {
      m_spare.splice(m_spare.begin(), m_list, place);
    } else {
      m_list.erase(place);
    }
  }

  // The list entry at a valid index, reached from the remembered position where
  // that is the shorter way; the entry found is remembered (also by reads of a
  // const array: the remembered position is a cache, not a value).
  Place Locate(int index) const {
    Place place;
    if (!m_hasRemembered) {
      place = std::next(m_list.begin(), index);
    } else if (index == m_rememberedIndex) {
      place = m_remembered;
    } else if (index == m_rememberedIndex + 1) {
      place = std::next(m_remembered);
    } else if (index == m_rememberedIndex - 1) {
      place = std::prev(m_remembered);
    } else if (index > m_rememberedIndex) {
      if (index - m_rememberedIndex >= m_upper - index) {
        place = std::prev(m_list.end(), m_upper - index + 1);
      } else {
        place = std::next(m_remembered, index - m_rememberedIndex);
      }
    } else {
      if (m_rememberedIndex - index >= index) {
        place = std::next(m_list.begin(), index);
      } else {
        place = std::prev(m_remembered, m_rememberedIndex - index);
      }
    }
    m_remembered = place;
    m_rememberedIndex = index;
    m_hasRemembered = true;
    return place;
  }

  static constexpr std::size_t kMaxSpare = 32;

  mutable List m_list;  // mutable only so that const reads can move the cache
  List m_spare;         // unlinked entries kept for reuse; they hold no element of the array
  int m_upper = -1;
  mutable int m_rememberedIndex = -1;
  mutable Place m_remembered{};
  mutable bool m_hasRemembered = false;
  ZRDependentIterators m_iterators;
  ZRString m_name;
};

// Walks a list-based array. It registers with the array, follows its insertions
// and removals, and forgets the array when the array is destroyed.
template <class T>
class ZRLBArrayIterator : public ZRIterator {
  using Place = typename ZRLBArray<T>::Place;

 public:
  explicit ZRLBArrayIterator(ZRLBArray<T>* array) : m_array(array) {
    Reset();
    if (m_array) m_array->m_iterators.Register(this);
    SetName("ZRLBArrayIterator");
  }
  explicit ZRLBArrayIterator(ZRLBArray<T>& array) : ZRLBArrayIterator(&array) {}
  ~ZRLBArrayIterator() override {
    if (m_array) m_array->m_iterators.Unregister(this);
  }

  ZRLBArray<T>* GetArray() const { return m_array; }

  // Position 0, then Revalidate.
  void First() {
    m_position = 0;
    m_hasPlace = false;
    Revalidate();
  }

  // Advances unless the current element was removed (state 2); state 2 is
  // revalidated. Answers whether the new position is a valid index.
  int Next() {
    if (m_state != ZRIT_CURRENT_REMOVED) {
      ++m_position;
      if (m_hasPlace) ++m_place;
    } else {
      Revalidate();
    }
    if (!IsValidPosition()) m_hasPlace = false;
    return IsValidPosition() ? 1 : 0;
  }

  // Steps back by one; state 2 is revalidated. Answers whether the new position
  // is a valid index.
  int Previous() {
    StepBack();
    if (m_state == ZRIT_CURRENT_REMOVED) Revalidate();
    return IsValidPosition() ? 1 : 0;
  }

  int IsDone() const { return IsValidPosition() ? 0 : 1; }

  // The element at the position, after the state test (states 1 to 8 other
  // than 5 raise). Past the end the state becomes 1 and the error is raised.
  T& Current() {
    TestStateForCurrent(UpperBound());
    if (!IsValidPosition()) {
      m_state = ZRIT_PAST_END;
      RaiseError(0, UpperBound(), ZRIT_PAST_END, "Current");
    }
    if (!m_hasPlace) {
      m_place = std::next(m_array->m_list.begin(), m_position);
      m_hasPlace = true;
    }
    return *m_place;
  }

  void OnRemovedAt(int index) override {
    if (index == m_position && m_state <= ZRIT_CURRENT_REMOVED) m_state = ZRIT_CURRENT_REMOVED;
    if (index < m_position) {
      // The same element moves down one place; the remembered entry stays its own.
      --m_position;
      if (m_state == ZRIT_CURRENT_REMOVED) Revalidate();
    } else if (index == m_position) {
      // The current entry is about to be unlinked: step to the one before it.
      StepBack();
      if (m_state == ZRIT_CURRENT_REMOVED) Revalidate();
    }
  }

  void OnInsertedAt(int index) override {
    if (index > m_position) return;
    if (m_state != ZRIT_CURRENT_REMOVED) {
      // The same element moves up one place.
      ++m_position;
    } else {
      Revalidate();
      m_hasPlace = false;
    }
  }

  void OnAllRemoved() override {
    if (m_state != ZRIT_DESTROYED) m_state = ZRIT_ALL_REMOVED;
    m_position = 0;
    m_hasPlace = false;
  }

  void OnOverwritten() override {
    ZRIterator::OnOverwritten();
    m_hasPlace = false;  // the entries of the old contents are gone
  }

  void OnDestroyed() override {
    ZRIterator::OnDestroyed();
    m_array = nullptr;
    m_hasPlace = false;
  }

 private:
  int UpperBound() const { return m_array ? m_array->GetUpperBound() : -1; }
  bool IsValidPosition() const { return m_array && m_array->IsValidIndex(m_position); }

  void StepBack() {
    --m_position;
    if (m_hasPlace && m_array && m_place != m_array->m_list.begin()) {
      --m_place;
    } else {
      m_hasPlace = false;
    }
  }

  ZRLBArray<T>* m_array;
  Place m_place{};
  bool m_hasPlace = false;  // m_place is the list entry at m_position
};
