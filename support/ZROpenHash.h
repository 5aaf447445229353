#pragma once
// ZROpenHash: an open-addressing hash table of heap-allocated key/value pairs
// with linear probing (step 1). A slot is empty (null), deleted (a marker) or
// points to an entry that the table owns. Deleted slots are passed over by
// searches and reused by insertions; they disappear when the table is rebuilt.
// The table informs the iterators registered with it of every change.
//
// ZROpenHashIterator walks the live slots of one table in slot order.

#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "support/ZRAssoc.h"
#include "support/ZRCollectionRules.h"
#include "support/ZRException.h"
#include "support/ZRHash.h"
#include "support/ZRDependentIterators.h"
#include "support/ZRIterator.h"
#include "support/ZRString.h"

// Resource text of a negative table size.
inline constexpr unsigned kZRHashNegativeSizeText = 2122;

template <class K, class V>
class ZROpenHash {
 public:
  using Pair = ZRAssoc<K, V>;
  using HashFunction = int (*)(const K&);

  explicit ZROpenHash(HashFunction hash, int size = 4, const ZRString& name = "ZROpenHash")
      : m_name(name), m_hash(hash) {
    if (size < 0) RaiseRangeError(0, INT_MAX, size, m_name, kZRHashNegativeSizeText);
    m_slots = AllocateSlots(size, "Konstruktor Pointer-OpenHash");
    m_size = size;
  }

  ZROpenHash(const ZROpenHash& other) : m_name(other.m_name), m_hash(other.m_hash) {
    m_slots = CopySlots(other, "Kopierkonstruktor PointerArray", "Kopierkonstruktor");
    m_size = other.m_size;
    m_count = other.m_count;
  }

  ZROpenHash& operator=(const ZROpenHash& other) {
    if (this == &other) return *this;
    Pair** slots = CopySlots(other, "ZuweisungsOperator PointerArray", "Zuweisungsoperator Elementekopie");
    FreeSlots(m_slots, m_size);
    m_slots = slots;
    m_size = other.m_size;
    m_count = other.m_count;
    m_hash = other.m_hash;
    m_lastFound = nullptr;
    m_iterators.Overwritten();
    return *this;
  }

  ~ZROpenHash() {
    m_iterators.Destroyed();
    FreeSlots(m_slots, m_size);
  }

  // 1 when the key is stored; the entry becomes the last-found entry.
  int Find(const K& key) const {
    m_lastFound = nullptr;
    if (m_size <= 0) return 0;
    const int start = ZRHashSlot(m_hash(key), m_size);
    int i = start;
    do {
      Pair* slot = m_slots[i];
      if (slot == nullptr) return 0;
      if (slot != Deleted() && ZRKeyEqual(slot->key, key)) {
        m_lastFound = slot;
        return 1;
      }
      i = Wrap(i + 1);
    } while (i != start);
    return 0;
  }
  int Contains(const K& key) const { return Find(key); }

  // The stored entry of a key; a missing key raises "GetAt: InvalidKey".
  Pair& GetAssoc(const K& key) const {
    if (Pair* p = Lookup(key)) return *p;
    ThrowInvalidKey();
  }
  V& GetAt(const K& key) const { return GetAssoc(key).value; }
  const K& GetKey(const K& key) const { return GetAssoc(key).key; }

  // The entry of a key, or null (no exception).
  Pair* Lookup(const K& key) const {
    if (m_lastFound != nullptr && ZRKeyEqual(m_lastFound->key, key)) return m_lastFound;
    return Find(key) ? m_lastFound : nullptr;
  }

  // Stores the pair: 1 when added, 0 when the key was present (the stored
  // pair is then assigned from the given one).
  int Add(const Pair& pair) {
    if (Pair* p = Lookup(pair.key)) {
      *p = pair;
      return 0;
    }
    Insert(NewEntry(pair));
    return 1;
  }
  int Add(const K& key, const V& value) { return Add(Pair(key, value)); }

  // The value of a key; a default-valued entry is added when the key is absent.
  V& ValueRef(const K& key) {
    if (Pair* p = Lookup(key)) return p->value;
    return Insert(NewEntry(Pair(key)))->value;
  }
  V& operator[](const K& key) { return ValueRef(key); }

  int RemoveKey(const K& key) {
    const int i = SlotOfKey(key);
    if (i < 0) return 0;
    m_lastFound = nullptr;
    delete m_slots[i];
    m_slots[i] = Deleted();
    m_iterators.RemovedAt(i);
    --m_count;
    return 1;
  }

  // Empties the table and starts again with 4 slots.
  void RemoveAll() {
    Pair** fresh = AllocateSlots(4, "Konstruktor Pointer-OpenHash");
    FreeSlots(m_slots, m_size);
    m_lastFound = nullptr;
    m_slots = fresh;
    m_size = 4;
    m_count = 0;
    m_iterators.AllRemoved();
  }

  void RegisterIterator(ZRIterator* it) { m_iterators.Register(it); }
  void UnregisterIterator(ZRIterator* it) { m_iterators.Unregister(it); }

  int GetCount() const { return m_count; }
  int GetSize() const { return m_size; }
  bool IsEmpty() const { return m_count == 0; }
  // The live entry at a slot; null for an empty or deleted slot or an index
  // outside the table.
  Pair* GetSlotAt(int index) const {
    if (index < 0 || index >= m_size) return nullptr;
    Pair* p = m_slots[index];
    return p == Deleted() ? nullptr : p;
  }
  bool IsDeletedSlot(int index) const {
    return index >= 0 && index < m_size && m_slots[index] == Deleted();
  }
  const ZRString& GetName() const { return m_name; }
  void SetName(const ZRString& name) { m_name = name; }
  HashFunction GetHashFunction() const { return m_hash; }

  [[noreturn]] void ThrowInvalidKey() const { ThrowRangeException(0, -1, 0, m_name, "GetAt: InvalidKey"); }

  // Equal: the same number of entries and every key stored in the other
  // table with an equal value.
  bool operator==(const ZROpenHash& other) const {
    if (m_count != other.m_count) return false;
    for (int i = 0; i < m_size; ++i) {
      const Pair* p = GetSlotAt(i);
      if (p == nullptr) continue;
      const Pair* q = other.Lookup(p->key);
      if (q == nullptr || !(q->value == p->value)) return false;
    }
    return true;
  }
  bool operator!=(const ZROpenHash& other) const { return !(*this == other); }

 private:
  static Pair* Deleted() { return reinterpret_cast<Pair*>(~std::uintptr_t(0)); }
  int Wrap(int i) const { return i >= m_size ? 0 : i; }

  Pair** AllocateSlots(int size, const char* method) const {
    Pair** slots = new (std::nothrow) Pair*[size > 0 ? size : 1]();
    if (slots == nullptr) ThrowMemAllocException(ZRByteCount(size, sizeof(Pair*)), m_name, method);
    return slots;
  }

  static void FreeSlots(Pair** slots, int size) {
    if (slots == nullptr) return;
    for (int i = 0; i < size; ++i) {
      if (slots[i] != nullptr && slots[i] != Deleted()) delete slots[i];
    }
    delete[] slots;
  }

  // A slot table of the other's size holding copies of its entries; a failed
  // copy frees what was made and raises.
  Pair** CopySlots(const ZROpenHash& other, const char* tableMethod, const char* entryMethod) const {
    Pair** slots = AllocateSlots(other.m_size, tableMethod);
    int i = 0;
    try {
      for (; i < other.m_size; ++i) {
        Pair* p = other.m_slots[i];
        slots[i] = (p == nullptr || p == Deleted()) ? p : new Pair(*p);
      }
    } catch (const std::bad_alloc&) {
      FreeSlots(slots, i);
      ThrowMemAllocException(ZRByteCount(i, sizeof(Pair)), m_name, entryMethod);
    } catch (...) {
      FreeSlots(slots, i);
      throw;
    }
    return slots;
  }

  // A heap copy of the pair; exhausted memory raises ZRMemAllocException.
  Pair* NewEntry(const Pair& pair) const {
    try {
      return new Pair(pair);
    } catch (const std::bad_alloc&) {
      ThrowMemAllocException(static_cast<int>(sizeof(Pair)), m_name, "Add");
    }
  }

  // The slot for a new key: the first one from the start slot that is empty,
  // deleted or holds an equal key; -1 when there is none.
  int FreeSlotFor(const K& key) const {
    if (m_size <= 0) return -1;
    const int start = ZRHashSlot(m_hash(key), m_size);
    int i = start;
    do {
      Pair* slot = m_slots[i];
      if (slot == nullptr || slot == Deleted() || ZRKeyEqual(slot->key, key)) return i;
      i = Wrap(i + 1);
    } while (i != start);
    return -1;
  }

  // The slot holding the key, passing over deleted slots; -1 when absent.
  int SlotOfKey(const K& key) const {
    if (m_size <= 0) return -1;
    const int start = ZRHashSlot(m_hash(key), m_size);
    int i = start;
    do {
      Pair* slot = m_slots[i];
      if (slot == nullptr) return -1;
      if (slot != Deleted() && ZRKeyEqual(slot->key, key)) return i;
      i = Wrap(i + 1);
    } while (i != start);
    return -1;
  }

  // Stores a new entry (the key is known to be absent) and grows the table
  // when it is about nine tenths full.
  Pair* Insert(Pair* entry) {
    int slot = FreeSlotFor(entry->key);
    if (slot < 0) {  // a table without slots (constructed with size 0)
      try {
        Grow();
      } catch (...) {
        delete entry;
        throw;
      }
      slot = FreeSlotFor(entry->key);
    }
    m_slots[slot] = entry;
    ++m_count;
    m_iterators.InsertedAt(slot);
    if (10 * static_cast<long long>(m_count) + 10 >= 9 * static_cast<long long>(m_size) - 18) Grow();
    return entry;
  }

  // Rebuilds the table with twice the slots. The entries move over as they are
  // (no copies), so pointers to stored pairs stay valid. A failure leaves the
  // old table in place.
  void Grow() {
    if (m_size > INT_MAX / 2) ThrowMemAllocException(INT_MAX, m_name, "Grow");
    const int newSize = m_size > 0 ? 2 * m_size : 4;
    Pair** fresh = new (std::nothrow) Pair*[newSize]();
    if (fresh == nullptr) ThrowMemAllocException(ZRByteCount(newSize, sizeof(Pair*)), m_name, "Grow");
    for (int i = 0; i < m_size; ++i) {
      Pair* p = m_slots[i];
      if (p == nullptr || p == Deleted()) continue;
      int j = ZRHashSlot(m_hash(p->key), newSize);
      while (fresh[j] != nullptr) j = (j + 1 == newSize) ? 0 : j + 1;
      fresh[j] = p;
    }
    delete[] m_slots;
    m_slots = fresh;
    m_size = newSize;
    m_lastFound = nullptr;
    m_iterators.Reorganised();
  }

  Pair** m_slots = nullptr;
  int m_size = 0;
  int m_count = 0;
  mutable Pair* m_lastFound = nullptr;
  ZRDependentIterators m_iterators;
  ZRString m_name;
  HashFunction m_hash;
};

// Walks the live slots of a table. Constructed before the first slot and then
// advanced to the first live entry; done before slot 0 or beyond the last slot.
template <class K, class V>
class ZROpenHashIterator : public ZRIterator {
 public:
  using Pair = ZRAssoc<K, V>;

  explicit ZROpenHashIterator(const ZROpenHash<K, V>& table)
      : m_table(const_cast<ZROpenHash<K, V>*>(&table)) {
    Reset();
    m_table->RegisterIterator(this);
    SetName("ZROpenHashIterator");
    m_position = -1;
    Advance();
  }
  ZROpenHashIterator(const ZROpenHashIterator&) = delete;
  ZROpenHashIterator& operator=(const ZROpenHashIterator&) = delete;
  ~ZROpenHashIterator() {
    if (m_table != nullptr) m_table->UnregisterIterator(this);
  }

  // Back to the first live entry; the iterator is valid again.
  void First() {
    Revalidate();
    m_position = -1;
    Advance();
  }
  void Last() {
    Revalidate();
    m_position = m_table != nullptr ? m_table->GetSize() : 0;
    Retreat();
  }
  // 1 while positioned on an entry afterwards. A removed current entry
  // (state 2) is forgiven by the step; other invalid states stay.
  int Next() {
    if (m_state == 2) Revalidate();
    return Advance();
  }
  int Previous() {
    if (m_state == 2) Revalidate();
    return Retreat();
  }
  int IsDone() const { return m_table == nullptr || m_position < 0 || m_position >= m_table->GetSize(); }
  int GetSlotPosition() const { return m_position; }

  // The entry at the position. Raises the iterator error for the states 1, 2
  // and 5 to 8, and state 1 when the position holds no live entry.
  Pair& Current() {
    const int state = m_state;
    const int upper = m_table != nullptr ? m_table->GetSize() - 1 : -1;
    if (state == 1 || state == 2 || state >= 5) RaiseError(0, upper, state, "Current");
    Pair* p = m_table->GetSlotAt(m_position);
    if (p == nullptr) {
      m_state = 1;
      RaiseError(0, upper, 1, "Current");
    }
    return *p;
  }
  const K& CurrentKey() { return Current().key; }
  V& CurrentValue() { return Current().value; }
  // The entry or null, without raising (for the walking operations).
  Pair* CurrentOrNull() const {
    const int state = m_state;
    if (m_table == nullptr || state == 1 || state == 2 || state >= 5) return nullptr;
    return m_table->GetSlotAt(m_position);
  }
  ZROpenHash<K, V>* GetTable() const { return m_table; }

  void OnRemovedAt(int index) override {
    if (index == m_position && m_state <= 2) m_state = 2;
  }
  void OnInsertedAt(int) override {}
  void OnAllRemoved() override {
    if (m_state != 8) m_state = 6;
  }
  void OnReorganised() override {
    if (m_state != 8) m_state = 5;
  }
  void OnDestroyed() override {
    ZRIterator::OnDestroyed();
    m_table = nullptr;  // the table is gone: never touch it again
  }

 private:
  int Advance() {
    if (m_table == nullptr) return 0;
    const int size = m_table->GetSize();
    if (m_position < -1) m_position = -1;
    while (m_position < size) {
      ++m_position;
      if (m_position < size && m_table->GetSlotAt(m_position) != nullptr) return 1;
    }
    return 0;
  }
  int Retreat() {
    if (m_table == nullptr) return 0;
    const int size = m_table->GetSize();
    if (m_position > size) m_position = size;
    while (m_position >= 0) {
      --m_position;
      if (m_position >= 0 && m_table->GetSlotAt(m_position) != nullptr) return 1;
    }
    return 0;
  }

  ZROpenHash<K, V>* m_table;
};

// Common part of the container iterators (dictionary, set, bag): a ZRIterator
// holding a heap-allocated ZROpenHashIterator over the container's table and
// forwarding the walk to it. Without an inner iterator every query answers 0
// or nothing.
template <class K, class V>
class ZRKeyedIterator : public ZRIterator {
 public:
  using Pair = ZRAssoc<K, V>;

  ZRKeyedIterator(const ZRKeyedIterator&) = delete;
  ZRKeyedIterator& operator=(const ZRKeyedIterator&) = delete;
  ~ZRKeyedIterator() override { delete m_inner; }

  // Back to the first element.
  void Reset() override {
    ZRIterator::Reset();
    if (m_inner != nullptr) m_inner->First();
  }
  void First() { Reset(); }
  void Last() {
    if (m_inner != nullptr) m_inner->Last();
  }
  int Next() { return m_inner != nullptr ? m_inner->Next() : 0; }
  int Previous() { return m_inner != nullptr ? m_inner->Previous() : 0; }
  int IsDone() const { return m_inner == nullptr || m_inner->IsDone(); }
  // The current element; raises the iterator error when the iterator is not
  // on a live element or became invalid (see ZROpenHashIterator::Current).
  const K& CurrentKey() const { return Inner().Current().key; }
  Pair& CurrentPair() const { return Inner().Current(); }
  V& CurrentValue() const { return Inner().Current().value; }
  int GetState() const { return m_inner != nullptr ? m_inner->GetState() : ZRIterator::GetState(); }
  ZROpenHashIterator<K, V>* GetInner() const { return m_inner; }

 protected:
  ZRKeyedIterator(const ZROpenHash<K, V>& table, const char* name) {
    ZRIterator::Reset();
    m_inner = new ZROpenHashIterator<K, V>(table);
    SetName(name);
  }
  ZROpenHashIterator<K, V>& Inner() const {
    if (m_inner == nullptr) RaiseError(0, -1, ZRIT_PAST_END, "Current");
    return *m_inner;
  }
  // The current pair, or null when the walk is over or invalid.
  Pair* CurrentOrNull() const { return m_inner != nullptr ? m_inner->CurrentOrNull() : nullptr; }

  // Walks from the current position (inclusive when `fromHere`) to the first
  // pair for which the predicate holds; 1 and positioned there, else 0.
  template <class Pred>
  int SeekFrom(bool fromStart, Pred pred) {
    if (m_inner == nullptr) return 0;
    if (fromStart) {
      m_inner->First();
    } else if (!m_inner->Next()) {
      return 0;
    }
    for (; !m_inner->IsDone(); m_inner->Next()) {
      Pair* p = CurrentOrNull();
      if (p != nullptr && pred(*p)) return 1;
    }
    return 0;
  }

  ZROpenHashIterator<K, V>* m_inner = nullptr;
};
