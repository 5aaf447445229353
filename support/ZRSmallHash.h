#pragma once
// ZRSmallHash: a small map kept as an array of key/value pairs in ascending key
// order, searched by bisection with a remembered last hit in front, so that
// repeated access to the same key costs one comparison. Meant for the small
// per-cost-type and per-item tables of the model; insertion shifts the pairs
// behind the insertion point. A small hash informs no iterator.
//
// The number operations (AddValue, AddAll, AddScaled, SumValues, SumRange,
// MultiplyValues) follow the empty-value rules of the value type: an empty
// number adds nothing, a sum starts from the empty number.
//
// A small hash takes 16 bytes: the pairs, their count and the last hit. The
// capacity lives in front of the pairs in the one block, and a table that
// never held a pair has no block. Calc items keep a table per (sum category,
// quantity type) and kind, most of them empty, and a loaded LV has one calc
// item per position.

#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "support/ZRAssoc.h"
#include "support/ZRCollectionRules.h"
#include "support/ZRException.h"

namespace zr_keyed {

template <class V>
bool IsEmptyValue(const V& v) {
  if constexpr (requires { v.IsEmpty(); }) {
    return v.IsEmpty();
  } else if constexpr (std::is_floating_point_v<V>) {
    return v != v;
  } else {
    return false;
  }
}

template <class V>
bool IsZeroValue(const V& v) {
  if constexpr (requires { v.IsZero(); }) {
    return v.IsZero();
  } else {
    return v == V(0);
  }
}

}  // namespace zr_keyed

// The pairs of a small hash as read from outside: by index in ascending key
// order; an index outside raises the collection's range error (2094).
template <class Pair>
class ZRSmallHashPairs {
 public:
  ZRSmallHashPairs(const Pair* data, int size) : m_data(data), m_size(size) {}
  int GetSize() const { return m_size; }
  int GetUpperBound() const { return m_size - 1; }
  bool IsEmpty() const { return m_size == 0; }
  bool IsValidIndex(int index) const { return static_cast<unsigned>(index) < static_cast<unsigned>(m_size); }
  const Pair& ElementAt(int index) const {
    if (!IsValidIndex(index)) RaiseRangeError(0, m_size - 1, index, "ZRSColl", ZRRES_COLL_ELEMENT);
    return m_data[index];
  }
  const Pair* GetData() const { return m_data; }
  const Pair* begin() const { return m_data; }
  const Pair* end() const { return m_data + m_size; }

 private:
  const Pair* m_data;
  int m_size;
};

template <class K, class V>
class ZRSmallHash {
 public:
  using Pair = ZRAssoc<K, V>;

  // The size hint only has to be non-negative (resource text 2122 otherwise).
  explicit ZRSmallHash(int sizeHint = 8) {
    if (sizeHint < 0) RaiseRangeError(0, INT_MAX, sizeHint, "ZRSmallHash", 2122);
  }
  // A copy has no last hit; its block holds just the pairs.
  ZRSmallHash(const ZRSmallHash& other) { CopyPairs(other); }
  ZRSmallHash& operator=(const ZRSmallHash& other) {
    if (this != &other) {
      ZRSmallHash copy(other);
      std::swap(m_data, copy.m_data);
      std::swap(m_size, copy.m_size);
      m_lastHit = -1;
    }
    return *this;
  }
  ~ZRSmallHash() { Free(m_data, m_size); }

  int GetCount() const { return m_size; }
  int GetSize() const { return m_size; }
  int GetUpperBound() const { return m_size - 1; }
  bool IsEmpty() const { return m_size == 0; }

  // Index of the key, else the index at which it would be inserted.
  int FindInsertPos(const K& key) const { return Search(key, 0, m_size - 1).first; }
  int FindIndex(const K& key) const { return FindInsertPos(key); }

  // 1 when present (the pair becomes the last hit), else 0 and no last hit.
  int Find(const K& key) const {
    // The last hit is always a valid index: every operation that moves or
    // removes pairs resets it or points it at the pair it touched.
    if (m_lastHit >= 0 && ZRKeyEqual(m_data[m_lastHit].key, key)) return 1;
    m_lastHit = -1;
    const auto [pos, hit] = Search(key, 0, m_size - 1);
    if (hit) m_lastHit = pos;
    return hit ? 1 : 0;
  }
  // The search from the lower index to the end. A hit sets the last hit and
  // leaves lower at the pair; a miss clears the last hit and leaves lower at
  // the insertion position. A lower index beyond the end raises 2094.
  int Find(const K& key, int& lower) const {
    if (lower < 0 || lower > m_size) RaiseRangeError(0, m_size - 1, lower, "ZRSColl", 2094);
    m_lastHit = -1;
    const auto [pos, hit] = Search(key, lower, m_size - 1);
    lower = pos;
    if (hit) m_lastHit = pos;
    return hit ? 1 : 0;
  }
  int Contains(const K& key) const { return Find(key); }

  // Inserts the pair or replaces the value of its key: 1 inserted, 0 replaced.
  // Either way the touched pair becomes the last hit.
  int SetAt(const Pair& pair) {
    if (m_lastHit >= 0 && ZRKeyEqual(m_data[m_lastHit].key, pair.key)) {
      m_data[m_lastHit].value = pair.value;
      return 0;
    }
    const int p = FindInsertPos(pair.key);
    if (p >= m_size) {
      m_lastHit = Place(m_size, pair);
      return 1;
    }
    Pair& there = m_data[p];
    if (!ZRKeyEqual(there.key, pair.key)) {
      m_lastHit = Place(p, pair);
      return 1;
    }
    there.value = pair.value;
    m_lastHit = p;
    return 0;
  }
  int SetAt(const K& key, const V& value) { return SetAt(Pair(key, value)); }

  // The value of a key; a missing key raises "GetAt: InvalidKey".
  V& GetAt(const K& key) {
    if (!Find(key)) ThrowInvalidKey();
    return m_data[m_lastHit].value;
  }
  const V& GetAt(const K& key) const {
    if (!Find(key)) ThrowInvalidKey();
    return m_data[m_lastHit].value;
  }
  V Lookup(const K& key) const { return GetAt(key); }
  V GetValueOrEmpty(const K& key) const { return GetAt(key); }
  // The value of a key, or null when absent (no exception).
  V* FindValue(const K& key) {
    return Find(key) ? &m_data[m_lastHit].value : nullptr;
  }
  const V* FindValue(const K& key) const {
    return Find(key) ? &m_data[m_lastHit].value : nullptr;
  }

  // The value of the last hit; raises "GetAt: InvalidKey" when there is none.
  V& GetLastHitValue() {
    if (m_lastHit < 0) ThrowInvalidKey();
    return m_data[m_lastHit].value;
  }
  int GetLastHitIndex() const { return m_lastHit; }
  const Pair* GetLastHit() const { return m_lastHit >= 0 ? &m_data[m_lastHit] : nullptr; }

  // Removes the pair of a key; 0 when absent. The last hit is reset.
  int RemoveKey(const K& key) {
    const auto [pos, hit] = Search(key, 0, m_size - 1);
    m_lastHit = -1;
    if (!hit) return 0;
    Erase(pos);
    return 1;
  }
  // A large block goes with the pairs; a small one stays for the next ones.
  void RemoveAll() {
    m_lastHit = -1;
    if (m_size == 0) return;
    if (Capacity() > kKeptCapacity) {
      Free(m_data, m_size);
      m_data = nullptr;
    } else {
      std::destroy_n(m_data, m_size);
    }
    m_size = 0;
  }
  // Empties the table and keeps its block, large or small, for the pairs to
  // come: for a table that is refilled with about as many pairs run by run.
  void RemoveAllKeepBlock() {
    m_lastHit = -1;
    std::destroy_n(m_data, m_size);
    m_size = 0;
  }
  // Removes, from the last pair to the first, every pair whose value satisfies
  // the predicate; answers the number removed.
  template <class Pred>
  int RemoveIf(Pred pred) {
    int removed = 0;
    for (int i = m_size - 1; i >= 0; --i) {
      if (pred(m_data[i].value)) {
        Erase(i);
        ++removed;
      }
    }
    if (removed > 0) m_lastHit = -1;
    return removed;
  }

  // Inserts the pair at the index (appends beyond the end); it becomes the
  // last hit. The caller keeps the key order (see FindInsertPos).
  void InsertAt(int index, const Pair& pair) {
    if (index < 0) RaiseRangeError(0, m_size - 1, index, "ZRSColl", ZRRES_COLL_INSERT);
    m_lastHit = Place(index >= m_size ? m_size : index, pair);
  }
  // Appends at the end; the caller keeps the key order.
  void AppendPair(const Pair& pair) { Place(m_size, pair); }

  // Access by index (0 .. count - 1, ascending key order); any other index
  // raises "GetAt: InvalidKey".
  V& GetValueAt(int index) { return PairAt(index).value; }
  const V& GetValueAt(int index) const { return PairAt(index).value; }
  Pair GetPairAt(int index) const { return PairAt(index); }
  const K& GetKeyAt(int index) const { return PairAt(index).key; }
  void SetValueAt(int index, const V& value) { PairAt(index).value = value; }

  void SetAllValues(const V& value) {
    for (Pair& p : Pairs()) p.value = value;
  }
  void MultiplyValues(const V& factor) {
    for (Pair& p : Pairs()) p.value *= factor;
  }

  // Adds a number to the value of a key (inserted when missing); an empty
  // number changes nothing.
  void AddValue(const K& key, const V& number) {
    if (zr_keyed::IsEmptyValue(number)) return;
    if (Find(key)) {
      m_data[m_lastHit].value += number;
      return;
    }
    InsertAt(FindInsertPos(key), Pair(key, number));
  }

  // Adds the other's values key by key; an empty table becomes a copy.
  void AddAll(const ZRSmallHash& other) {
    if (&other == this) {
      for (Pair& p : Pairs()) p.value += V(p.value);
      return;
    }
    if (IsEmpty()) {
      *this = other;
      return;
    }
    // Tables summed into each other mostly hold the same keys.
    Merge(
        other, [](V& mine, const V& theirs) { mine += theirs; },
        [this](const Pair& theirs, int& lower) {
          if (Find(theirs.key, lower)) {
            m_data[lower].value += theirs.value;
          } else {
            InsertAt(lower, theirs);
          }
        });
  }

  // Adds every value of the other times the factor (empty when either is
  // empty), keys absent here inserted even with an empty value; an empty
  // table becomes a scaled copy; an empty factor changes nothing.
  void AddAllScaled(const ZRSmallHash& other, const V& factor) {
    if (zr_keyed::IsEmptyValue(factor)) return;
    if (&other == this) {
      for (Pair& p : Pairs()) {
        V scaled(p.value);
        scaled *= factor;
        p.value += scaled;
      }
      return;
    }
    if (IsEmpty()) {
      *this = other;
      for (Pair& p : Pairs()) p.value *= factor;
      return;
    }
    // On a run of keys both hold in the same places a pair costs the key
    // comparison, the product (in the arithmetic type the value's *= works
    // in, so no copy of the value with its extras) and the addition; a value
    // that adds a product in one step (AddProduct) does both at once, with
    // the factor taken once in that type.
    using Arith = std::remove_cvref_t<decltype(std::declval<V&>() *= factor)>;
    const Arith f(factor);
    auto onRun = [&factor, f](V& mine, const V& theirs) {
      if constexpr (requires { mine.AddProduct(theirs, f); }) {
        (void)factor;  // only the other branch scales by the factor as given
        mine.AddProduct(theirs, f);
      } else {
        Arith scaled(theirs);
        scaled *= factor;
        mine += scaled;
      }
    };
    // Four pairs of a run at a time, for a value whose AddProduct is the
    // plain m + a * f of its raw doubles whenever that is finite: one check
    // of the four sums serves them all (a sum that is not finite makes the
    // total not finite either), and any other case takes the rule pair by
    // pair on the values as they were.
    auto onRun4 = [&onRun, f](Pair* mine, const Pair* theirs) {
      if constexpr (requires {
                      mine->value.AddProduct(theirs->value, f);
                      Arith::FromRaw(f.GetRawValue());
                    }) {
        const double x = f.GetRawValue();
        const double r0 = mine[0].value.GetRawValue() + theirs[0].value.GetRawValue() * x;
        const double r1 = mine[1].value.GetRawValue() + theirs[1].value.GetRawValue() * x;
        const double r2 = mine[2].value.GetRawValue() + theirs[2].value.GetRawValue() * x;
        const double r3 = mine[3].value.GetRawValue() + theirs[3].value.GetRawValue() * x;
        if (std::isfinite((r0 + r1) + (r2 + r3))) [[likely]] {
          static_cast<Arith&>(mine[0].value) = Arith::FromRaw(r0);
          static_cast<Arith&>(mine[1].value) = Arith::FromRaw(r1);
          static_cast<Arith&>(mine[2].value) = Arith::FromRaw(r2);
          static_cast<Arith&>(mine[3].value) = Arith::FromRaw(r3);
          return;
        }
        PairsByRule<Arith>(mine, theirs, x, onRun);
        return;
      }
      for (int k = 0; k < 4; ++k) onRun(mine[k].value, theirs[k].value);
    };
    Merge(
        other, onRun,
        [this, &factor](const Pair& theirs, int& lower) {
          // Off the run: looked up, or inserted with the value's extras.
          V scaled(theirs.value);
          scaled *= factor;
          if (Find(theirs.key, lower)) {
            m_data[lower].value += scaled;
          } else {
            InsertAt(lower, Pair(theirs.key, scaled));
          }
        },
        onRun4);
  }

  // Adds every source value times f1 / f2 to the target; nothing when f2 is
  // empty or zero.
  static void AddScaled(ZRSmallHash& target, const ZRSmallHash& source, const V& f1, const V& f2) {
    if (zr_keyed::IsEmptyValue(f2) || zr_keyed::IsZeroValue(f2)) return;
    const V factor = f1 / f2;
    if (&target == &source) {
      const ZRSmallHash copy(source);
      for (const Pair& p : copy.Pairs()) target.AddValue(p.key, p.value * factor);
      return;
    }
    for (const Pair& p : source.Pairs()) target.AddValue(p.key, p.value * factor);
  }

  // The sum of all values, starting from the empty number.
  V SumValues() const {
    V sum{};
    for (const Pair& p : Pairs()) sum += p.value;
    return sum;
  }
  // The sum of the values whose keys lie between low and high inclusive; the
  // empty number when high < low or no key lies in the range.
  V SumRange(const K& low, const K& high) const {
    V sum{};
    if (ZRKeyLess(high, low)) return sum;
    for (int i = FindInsertPos(low); i < m_size; ++i) {
      const Pair& p = m_data[i];
      if (ZRKeyLess(high, p.key)) break;
      sum += p.value;
    }
    return sum;
  }

  [[noreturn]] static void ThrowInvalidKey() { ThrowRangeException(0, -1, 0, "ZRSmallHash", "GetAt: InvalidKey"); }

  bool operator==(const ZRSmallHash& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i) {
      if (!(m_data[i] == other.m_data[i])) return false;
    }
    return true;
  }
  bool operator!=(const ZRSmallHash& other) const { return !(*this == other); }

  ZRSmallHashPairs<Pair> GetPairs() const { return {m_data, m_size}; }

 private:
  // Above this capacity RemoveAll gives the block back (as the collections
  // do above the room of ten elements).
  static inline const int kKeptCapacity = ZRComputeCapacity(10, ZRDefaultGrowth);
  // Where the pairs start in the block (a function: the key type may still
  // be incomplete where the table is declared).
  static constexpr std::size_t Offset() {
    static_assert(alignof(Pair) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return (sizeof(int) + alignof(Pair) - 1) / alignof(Pair) * alignof(Pair);
  }

  struct Range {
    Pair* first;
    Pair* last;
    Pair* begin() const { return first; }
    Pair* end() const { return last; }
  };
  Range Pairs() const { return {m_data, m_data + m_size}; }
  bool IsValidIndex(int index) const { return static_cast<unsigned>(index) < static_cast<unsigned>(m_size); }
  Pair& PairAt(int index) {
    if (!IsValidIndex(index)) ThrowInvalidKey();
    return m_data[index];
  }
  const Pair& PairAt(int index) const {
    if (!IsValidIndex(index)) ThrowInvalidKey();
    return m_data[index];
  }

  // The block: its capacity, then the pairs (m_data points at the first).
  static int& CapacityOf(Pair* data) { return *reinterpret_cast<int*>(reinterpret_cast<char*>(data) - Offset()); }
  int Capacity() const { return m_data ? CapacityOf(m_data) : 0; }
  static Pair* Allocate(int capacity) {
    char* raw = static_cast<char*>(::operator new(Offset() + static_cast<std::size_t>(capacity) * sizeof(Pair)));
    Pair* data = reinterpret_cast<Pair*>(raw + Offset());
    CapacityOf(data) = capacity;
    return data;
  }
  static void Free(Pair* data, int size) noexcept {
    if (!data) return;
    std::destroy_n(data, size);
    ::operator delete(reinterpret_cast<char*>(data) - Offset());
  }
  void CopyPairs(const ZRSmallHash& other) {
    if (other.m_size == 0) return;
    Pair* data = Allocate(other.m_size);
    int made = 0;
    try {
      for (; made < other.m_size; ++made) ::new (static_cast<void*>(data + made)) Pair(other.m_data[made]);
    } catch (...) {
      Free(data, made);
      throw;
    }
    m_data = data;
    m_size = other.m_size;
  }
  // Puts a copy of the pair at index (0 .. count), moving the pairs from
  // there one place up; the block grows by the collections' rule. The pair
  // may be one of this table's own. Answers the index.
  int Place(int index, const Pair& pair) {
    if (m_size < Capacity()) {
      if (index == m_size) {
        ::new (static_cast<void*>(m_data + m_size)) Pair(pair);
      } else {
        Pair made(pair);
        ::new (static_cast<void*>(m_data + m_size)) Pair(std::move(m_data[m_size - 1]));
        for (int i = m_size - 1; i > index; --i) m_data[i] = std::move(m_data[i - 1]);
        m_data[index] = std::move(made);
      }
      ++m_size;
      return index;
    }
    Regrow(ZRComputeCapacity(m_size + 1, ZRDefaultGrowth), index, &pair);
    return index;
  }
  void Erase(int index) {
    for (int i = index; i + 1 < m_size; ++i) m_data[i] = std::move(m_data[i + 1]);
    std::destroy_at(m_data + m_size - 1);
    --m_size;
    // A sparse block shrinks, as the collections' do.
    const int capacity = Capacity();
    if (m_size <= ZRComputeShrinkLimit(capacity, ZRDefaultGrowth)) {
      const int smaller = ZRComputeCapacity(m_size, ZRDefaultGrowth);
      if (smaller < capacity) Regrow(smaller, m_size, nullptr);
    }
  }
  // Moves the pairs into a new block of the capacity, leaving a gap at
  // index filled with a copy of the pair (none without a pair). A copy that
  // throws leaves the table as it was.
  void Regrow(int capacity, int index, const Pair* pair) {
    Pair* data = Allocate(capacity);
    const int gap = pair ? 1 : 0;
    int made = 0;
    bool placed = false;
    try {
      if (pair) ::new (static_cast<void*>(data + index)) Pair(*pair);
      placed = pair != nullptr;
      for (; made < m_size; ++made) {
        ::new (static_cast<void*>(data + (made < index ? made : made + gap))) Pair(std::move_if_noexcept(m_data[made]));
      }
    } catch (...) {
      for (int i = 0; i < made; ++i) std::destroy_at(data + (i < index ? i : i + gap));
      if (placed) std::destroy_at(data + index);
      ::operator delete(reinterpret_cast<char*>(data) - Offset());
      throw;
    }
    Free(m_data, m_size);
    m_data = data;
    m_size += gap;
  }

  // The merge of AddAll and AddAllScaled. A run of keys both tables hold in
  // the same places moves both cursors together up to the one bound of the
  // shorter rest, so a pair costs the key comparison and `onRun`. A key off
  // the run goes to `offRun` with the index after the pair touched last, the
  // place its search starts from (it leaves there the pair it touched, which
  // may have moved the block). The last hit is the pair touched last.
  // A key type whose order word alone tells keys apart, as long as it says
  // so (OrderWordsDistinguish), has the pairs of a run compared by that word.
  // onRun4 (when given) does what onRun does for the four pairs from the two
  // places it is handed, in the first run.
  template <class OnRun, class OffRun, class OnRun4 = std::nullptr_t>
  void Merge(const ZRSmallHash& other, OnRun onRun, OffRun offRun, OnRun4 onRun4 = nullptr) {
    if constexpr (requires(const K& a) {
                    K::OrderWordsDistinguish();
                    a.SameOrderWord(a);
                  }) {
      if (K::OrderWordsDistinguish()) {
        MergeRuns(other, onRun, offRun, [](const K& a, const K& b) { return a.SameOrderWord(b); }, onRun4);
        return;
      }
    }
    MergeRuns(other, onRun, offRun, [](const K& a, const K& b) { return ZRKeyEqual(a, b); }, onRun4);
  }
  template <class OnRun, class OffRun, class Same, class OnRun4>
  void MergeRuns(const ZRSmallHash& other, OnRun onRun, OffRun offRun, Same same, OnRun4 onRun4) {
    // The first run, from the first pairs: tables summed into each other
    // mostly hold the same keys in the same places, and then it is the
    // whole merge.
    const Pair* const theirs = other.m_data;
    const int count = other.m_size;
    Pair* mine = m_data;
    const Pair* from = theirs;
    const Pair* const stop = theirs + (m_size < count ? m_size : count);
    if constexpr (!std::is_null_pointer_v<OnRun4>) {
      for (int fours = (m_size < count ? m_size : count) / 4;
           fours > 0 && same(mine[0].key, from[0].key) && same(mine[1].key, from[1].key) &&
           same(mine[2].key, from[2].key) && same(mine[3].key, from[3].key);
           --fours) {
        onRun4(mine, from);
        mine += 4;
        from += 4;
      }
    }
    while (from != stop && same(mine->key, from->key)) {
      onRun(mine->value, from->value);
      ++mine;
      ++from;
    }
    const int i = static_cast<int>(from - theirs);
    if (i == count) {
      m_lastHit = i - 1;
      return;
    }
    MergeRest(other, i, onRun, offRun, same);
  }
  // The merge from the first pair of the other (index i, also the index
  // here) that is off the first run.
  template <class OnRun, class OffRun, class Same>
  [[gnu::noinline]] void MergeRest(const ZRSmallHash& other, int i, OnRun onRun, OffRun offRun, Same same) {
    int lower = i;
    const Pair* theirs = other.m_data;
    const int count = other.m_size;
    for (;;) {
      offRun(theirs[i], lower);
      ++i;
      ++lower;
      if (i == count) break;
      Pair* mine = m_data + lower;
      const Pair* const start = theirs + i;
      const Pair* from = start;
      const Pair* const stop = start + (m_size - lower < count - i ? m_size - lower : count - i);
      while (from != stop && same(mine->key, from->key)) {
        onRun(mine->value, from->value);
        ++mine;
        ++from;
      }
      const int k = static_cast<int>(from - start);
      i += k;
      lower += k;
      if (i == count) break;
    }
    m_lastHit = lower - 1;
  }

  // The four pairs of AddAllScaled's run whose sums are not all finite,
  // pair by pair on the values as they were: a finite sum is what
  // AddProduct stores, and an empty value here with a finite product becomes
  // that product, as the empty number plus the scaled copy does (a group's
  // tables start a run with their keys and empty values, so its first
  // child's pairs all come here); anything else takes the rule. Out of line,
  // so that the run's loop keeps its registers.
  template <class Arith, class OnRun>
  [[gnu::noinline]] static void PairsByRule(Pair* mine, const Pair* theirs, double x, OnRun& onRun) {
    for (int k = 0; k < 4; ++k) {
      Arith& m = static_cast<Arith&>(mine[k].value);
      const double p = theirs[k].value.GetRawValue() * x;
      const double r = m.GetRawValue() + p;
      if (std::isfinite(r)) {
        m = Arith::FromRaw(r);
      } else if (m.IsEmpty() && std::isfinite(p)) {
        m = Arith::FromRaw(p);
      } else {
        onRun(mine[k].value, theirs[k].value);
      }
    }
  }

  // Bisection over lo .. hi: (index, true) on a hit, else (insertion index, false).
  std::pair<int, bool> Search(const K& key, int lo, int hi) const {
    const Pair* data = m_data;
    while (hi >= lo) {
      // lo and hi are indexes (0 <= lo <= hi): the halved unsigned sum is
      // the same midpoint without the signed division's fix-up.
      const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
      const int c = ZRKeyCompare(key, data[mid].key);
      if (c < 0) {
        hi = mid - 1;
      } else if (c == 0) {
        return {mid, true};
      } else {
        lo = mid + 1;
      }
    }
    return {lo, false};
  }

  Pair* m_data = nullptr;
  int m_size = 0;
  mutable int m_lastHit = -1;
};

// Walks a small hash by index in ascending key order.
template <class K, class V>
class ZRSmallHashIterator {
 public:
  explicit ZRSmallHashIterator(const ZRSmallHash<K, V>& hash) : m_hash(&hash) {}
  void First() { m_index = 0; }
  int Next() { return ++m_index < m_hash->GetCount(); }
  int IsDone() const { return m_index < 0 || m_index >= m_hash->GetCount(); }
  const ZRAssoc<K, V>& Current() const { return m_hash->GetPairs().ElementAt(m_index); }
  const K& CurrentKey() const { return Current().key; }
  const V& CurrentValue() const { return Current().value; }
  int GetIndex() const { return m_index; }

 private:
  const ZRSmallHash<K, V>* m_hash;
  int m_index = 0;
};
