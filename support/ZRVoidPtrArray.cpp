/*
 * Stores untyped pointers in one C-heap block whose used places run from 0 to m_upper, with the
 * spare places behind them held at null. Adding methods ask ResizeBy for room before they raise
 * m_upper, while RemoveAt lowers m_upper first and then lets ResizeBy shrink; ResizeBy leaves the
 * reallocation to Grow. The iterator at the end keeps an index rather than an address, and its
 * On... methods correct that index after changes to the array. The array methods themselves do not
 * call them.
 */
#include "support/ZRVoidPtrArray.h"

#include <cstdlib>
#include <cstring>

#include "support/ZRException.h"
#include "support/ZRPtrArray.h"

namespace {

const char* const kClass = "ZRVoidPtrArray";

// Zero places give null, which is no failure: an array without a block is valid.
void** AllocateZeroed(int places, const char* method) {
  if (places <= 0) return nullptr;
  void* block = std::calloc(static_cast<std::size_t>(places), sizeof(void*));
  if (!block) ThrowMemAllocException(ZRByteCount(places, sizeof(void*)), kClass, method);
  return static_cast<void**>(block);
}

}  // namespace

void ZRVoidPtrArray::RangeError(int index, unsigned resourceId) const {
  RaiseRangeError(0, m_upper, index, kClass, resourceId);
}

ZRVoidPtrArray::ZRVoidPtrArray(int n) {
  if (n < 0) RaiseRangeError(0, 2147483647, n, "ZRPtrArray", ZRRES_COLL_NEGATIVE_SIZE);
  if (n > 0) {
    int capacity = ZRComputeCapacity(n, m_growth);
    m_data = AllocateZeroed(capacity, "Konstruktor");
    m_capacity = capacity;
  }
  // For n = 0 this gives -1, the mark of an empty array.
  m_upper = n - 1;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

ZRVoidPtrArray::ZRVoidPtrArray(const ZRVoidPtrArray& other)
    : m_upper(other.m_upper), m_growth(other.m_growth) {
  if (other.m_capacity > 0) {
    m_data = AllocateZeroed(other.m_capacity, "Kopierkonstruktor");
    m_capacity = other.m_capacity;
    if (GetSize() > 0) std::memcpy(m_data, other.m_data, static_cast<std::size_t>(GetSize()) * sizeof(void*));
  }
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

ZRVoidPtrArray& ZRVoidPtrArray::operator=(const ZRVoidPtrArray& other) {
  if (this == &other) return *this;
  // Allocated before the old block is freed, so a failure leaves this array as it was.
  void** block = AllocateZeroed(other.m_capacity, "Zuweisungsoperator");
  if (other.GetSize() > 0) {
    std::memcpy(block, other.m_data, static_cast<std::size_t>(other.GetSize()) * sizeof(void*));
  }
  std::free(m_data);
  m_data = block;
  m_capacity = block ? other.m_capacity : 0;
  m_upper = other.m_upper;
  m_growth = other.m_growth;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  return *this;
}

ZRVoidPtrArray::~ZRVoidPtrArray() { std::free(m_data); }

void* ZRVoidPtrArray::GetAt(int index) const {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_GET);
  return m_data[index];
}

void ZRVoidPtrArray::SetAt(int index, void* pointer) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_SET);
  m_data[index] = pointer;
}

void ZRVoidPtrArray::SetAtGrow(int index, void* pointer) {
  if (index < 0) RangeError(index, ZRRES_COLL_GROW_NEGATIVE);
  if (index > m_upper) {
    // With m_upper 2 and index 5 this asks for 3 more places; places 3 and 4 then read as null
    // because spare places are kept cleared.
    ResizeBy(index - m_upper);
    m_upper = index;
  }
  SetAt(index, pointer);
}

int ZRVoidPtrArray::Add(void* pointer) {
  ResizeBy(1);
  m_data[++m_upper] = pointer;
  return m_upper;
}

void ZRVoidPtrArray::AddHead(void* pointer) {
  if (IsEmpty()) {
    Add(pointer);
  } else {
    InsertAt(0, pointer);
  }
}

ZRVoidPtrArray& ZRVoidPtrArray::Append(const ZRVoidPtrArray& other) {
  // Size first, pointers read after the room is made: appending to itself reads
  // the reallocated block.
  int count = other.GetSize();
  if (count == 0) return *this;
  ResizeBy(count);
  // m_upper is the base of the target places and must not move during the loop: appending 3
  // pointers to themselves copies 0..2 to 3..5.
  for (int i = 0; i < count; ++i) m_data[m_upper + 1 + i] = other.m_data[i];
  m_upper += count;
  return *this;
}

void ZRVoidPtrArray::InsertAt(int index, void* pointer) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_INSERT);
  ResizeBy(1);
  // With size 4 and index 1, three pointers move from 1..3 to 2..4. The count needs the old size,
  // so m_upper rises only afterwards.
  std::memmove(m_data + index + 1, m_data + index, static_cast<std::size_t>(GetSize() - index) * sizeof(void*));
  ++m_upper;
  m_data[index] = pointer;
}

void ZRVoidPtrArray::InsertAfter(int index, void* pointer) {
  // On an empty array index -1 equals m_upper and appends; on a filled one -1 inserts at the
  // front.
  if (index == m_upper) {
    Add(pointer);
  } else {
    InsertAt(index + 1, pointer);
  }
}

void ZRVoidPtrArray::RemoveAt(int index) {
  if (!IsValidIndex(index)) RangeError(index, ZRRES_COLL_REMOVE);
  // With size 4 and index 1, the pointers at 2..3 move to 1..2 and place 3 is nulled, which keeps
  // the spare places clear.
  std::memmove(m_data + index, m_data + index + 1, static_cast<std::size_t>(m_upper - index) * sizeof(void*));
  m_data[m_upper] = nullptr;
  --m_upper;
  ResizeBy(-1);
}

void* ZRVoidPtrArray::GetHead() const {
  if (IsEmpty()) RangeError(0, ZRRES_COLL_HEAD_EMPTY);
  return m_data[0];
}

void* ZRVoidPtrArray::RemoveHead() {
  // Raises the error for an empty array before RemoveAt could raise its own.
  void* head = GetHead();
  RemoveAt(0);
  return head;
}

int ZRVoidPtrArray::RemoveAll(int keep) {
  if (IsEmpty()) return 0;
  int former = GetSize();
  int capacity = ZRComputeCapacity(10, m_growth);
  if (capacity < m_capacity && keep == 0) {
    void** block = AllocateZeroed(capacity, "RemoveAll Pointerarray Freibereich");
    std::free(m_data);
    m_data = block;
    m_capacity = capacity;
  } else {
    // A kept block is cleared, so that no former pointer shows up again when
    // the array grows into its places.
    std::memset(m_data, 0, static_cast<std::size_t>(former) * sizeof(void*));
  }
  m_upper = -1;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  return former;
}

void ZRVoidPtrArray::SetSize(int n, short growthSetting) {
  if (n <= m_upper) return;
  short growth = ZRGrowthFromSetting(growthSetting, m_growth);
  int size = GetSize();
  // m_growth still holds the old setting here, so a failed reallocation changes nothing; the
  // shrink limit is computed again below with the new one.
  Grow(n - size, growth);
  // New places read as null.
  for (int i = size; i < n; ++i) m_data[i] = nullptr;
  m_growth = growth;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
  m_upper = n - 1;
}

void ZRVoidPtrArray::ResizeBy(int n) {
  if (static_cast<long long>(m_capacity) - GetSize() < n) {
    Grow(n, m_growth);
  } else if (n < 0 && GetSize() <= m_shrinkLimit) {
    // A count of 0 makes Grow reallocate although the capacity suffices, which is how the block
    // gets smaller.
    Grow(0, m_growth);
  }
}

void ZRVoidPtrArray::Grow(int n, short growth) {
  long long required = static_cast<long long>(GetSize()) + n;
  // Checked in the wider type, because the sum may not fit the int it is narrowed to below.
  if (required > INT_MAX) ThrowMemAllocException(INT_MAX, kClass, "ResizeBy Pointerarray");
  int capacity = ZRComputeCapacity(static_cast<int>(required), growth);
  if (n != 0 && m_capacity >= capacity) return;
  std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(void*);
  void* block = std::realloc(m_data, bytes);
  if (!block) ThrowMemAllocException(ZRByteCount(capacity, sizeof(void*)), kClass, "ResizeBy Pointerarray");
  m_data = static_cast<void**>(block);
  int size = GetSize();
  // realloc leaves added places undefined, so everything behind the used ones is cleared.
  if (capacity > size) {
    std::memset(m_data + size, 0, static_cast<std::size_t>(capacity - size) * sizeof(void*));
  }
  m_capacity = capacity;
  m_shrinkLimit = ZRComputeShrinkLimit(m_capacity, m_growth);
}

// Searches used places only; a null pointer can be found, and a start above m_upper gives -1.
int ZRVoidPtrArray::Find(const void* pointer, int start) const {
  if (start < 0) start = 0;
  for (int i = start; i <= m_upper; ++i) {
    if (m_data[i] == pointer) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------

ZRPtrArrayIteratorBase::ZRPtrArrayIteratorBase(ZRVoidPtrArray* array) : ZRIterator(), m_array(array) {
  Reset();
  First();
  SetName("ZRPtrArrayIteratorBase");
}

void ZRPtrArrayIteratorBase::First() {
  m_position = 0;
  Revalidate();
}

int ZRPtrArrayIteratorBase::Next() {
  // After a removal the successor already stands at m_position, so stepping on would skip it.
  if (m_state != ZRIT_CURRENT_REMOVED) ++m_position;
  if (m_state <= ZRIT_CURRENT_REMOVED) Revalidate();
  return !IsDone();
}

int ZRPtrArrayIteratorBase::IsDone() const { return !(m_array && m_array->IsValidIndex(m_position)); }

// The address points into the array's block and goes stale when that is reallocated.
void** ZRPtrArrayIteratorBase::CurrentPlace() {
  if (IsDone()) {
    m_state = ZRIT_PAST_END;
    return nullptr;
  }
  return m_array->GetData() + m_position;
}

void ZRPtrArrayIteratorBase::OnRemovedAt(int index) {
  if (index == m_position && m_state <= ZRIT_CURRENT_REMOVED) {
    m_state = ZRIT_CURRENT_REMOVED;
  } else if (index < m_position) {
    // At position 3, a removal at 1 gives position 2, which holds the same pointer as before.
    --m_position;
  }
}

void ZRPtrArrayIteratorBase::OnInsertedAt(int index) {
  // An insertion at the position itself also pushes the current pointer up by one.
  if (m_position >= index) ++m_position;
}

void ZRPtrArrayIteratorBase::OnAllRemoved() {
  m_position = 0;
  if (m_state != ZRIT_DESTROYED) m_state = ZRIT_ALL_REMOVED;
}
