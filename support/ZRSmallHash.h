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

#include <climits>
#include <type_traits>
#include <utility>

#include "support/ZRAssoc.h"
#include "support/ZRException.h"
#include "support/ZRSColl.h"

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

template <class K, class V>
class ZRSmallHash {
 public:
  using Pair = ZRAssoc<K, V>;

  // The size hint only has to be non-negative (resource text 2122 otherwise).
  explicit ZRSmallHash(int sizeHint = 8) : m_pairs(0) {
    if (sizeHint < 0) RaiseRangeError(0, INT_MAX, sizeHint, "ZRSmallHash", 2122);
  }
  // A copy has no last hit.
  ZRSmallHash(const ZRSmallHash& other) : m_pairs(other.m_pairs) {}
  ZRSmallHash& operator=(const ZRSmallHash& other) {
    if (this != &other) {
      m_pairs = other.m_pairs;
      m_lastHit = -1;
    }
    return *this;
  }
  ~ZRSmallHash() = default;

  int GetCount() const { return m_pairs.GetSize(); }
  int GetSize() const { return m_pairs.GetSize(); }
  int GetUpperBound() const { return m_pairs.GetUpperBound(); }
  bool IsEmpty() const { return m_pairs.IsEmpty(); }

  // Index of the key, else the index at which it would be inserted.
  int FindInsertPos(const K& key) const { return Search(key, 0, m_pairs.GetUpperBound()).first; }
  int FindIndex(const K& key) const { return FindInsertPos(key); }

  // 1 when present (the pair becomes the last hit), else 0 and no last hit.
  int Find(const K& key) const {
    // The last hit is always a valid index: every operation that moves or
    // removes pairs resets it or points it at the pair it touched.
    if (m_lastHit >= 0 && ZRKeyEqual(m_pairs.GetData()[m_lastHit].key, key)) return 1;
    m_lastHit = -1;
    const auto [pos, hit] = Search(key, 0, m_pairs.GetUpperBound());
    if (hit) m_lastHit = pos;
    return hit ? 1 : 0;
  }
  // The search from the lower index to the end. A hit sets the last hit and
  // leaves lower at the pair; a miss clears the last hit and leaves lower at
  // the insertion position. A lower index beyond the end raises 2094.
  int Find(const K& key, int& lower) const {
    if (lower < 0 || lower > m_pairs.GetSize())
      RaiseRangeError(0, m_pairs.GetUpperBound(), lower, "ZRSColl", 2094);
    m_lastHit = -1;
    const auto [pos, hit] = Search(key, lower, m_pairs.GetUpperBound());
    lower = pos;
    if (hit) m_lastHit = pos;
    return hit ? 1 : 0;
  }
  int Contains(const K& key) const { return Find(key); }

  // Inserts the pair or replaces the value of its key: 1 inserted, 0 replaced.
  // Either way the touched pair becomes the last hit.
  int SetAt(const Pair& pair) {
    if (m_lastHit >= 0 && ZRKeyEqual(m_pairs.ElementAt(m_lastHit).key, pair.key)) {
      m_pairs.ElementAt(m_lastHit).value = pair.value;
      return 0;
    }
    const int p = FindInsertPos(pair.key);
    if (p >= m_pairs.GetSize()) {
      m_lastHit = m_pairs.Add(pair);
      return 1;
    }
    Pair& there = m_pairs.ElementAt(p);
    if (!ZRKeyEqual(there.key, pair.key)) {
      m_pairs.InsertAt(p, pair);
      m_lastHit = p;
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
    return m_pairs.GetData()[m_lastHit].value;
  }
  const V& GetAt(const K& key) const {
    if (!Find(key)) ThrowInvalidKey();
    return m_pairs.GetData()[m_lastHit].value;
  }
  V Lookup(const K& key) const { return GetAt(key); }
  V GetValueOrEmpty(const K& key) const { return GetAt(key); }
  // The value of a key, or null when absent (no exception).
  V* FindValue(const K& key) {
    return Find(key) ? &m_pairs.ElementAt(m_lastHit).value : nullptr;
  }
  const V* FindValue(const K& key) const {
    return Find(key) ? &m_pairs.ElementAt(m_lastHit).value : nullptr;
  }

  // The value of the last hit; raises "GetAt: InvalidKey" when there is none.
  V& GetLastHitValue() {
    if (m_lastHit < 0) ThrowInvalidKey();
    return m_pairs.ElementAt(m_lastHit).value;
  }
  int GetLastHitIndex() const { return m_lastHit; }
  const Pair* GetLastHit() const { return m_lastHit >= 0 ? &m_pairs.ElementAt(m_lastHit) : nullptr; }

  // Removes the pair of a key; 0 when absent. The last hit is reset.
  int RemoveKey(const K& key) {
    const auto [pos, hit] = Search(key, 0, m_pairs.GetUpperBound());
    m_lastHit = -1;
    if (!hit) return 0;
    m_pairs.RemoveAt(pos);
    return 1;
  }
  void RemoveAll() {
    m_pairs.RemoveAll();
    m_lastHit = -1;
  }
  // Removes, from the last pair to the first, every pair whose value satisfies
  // the predicate; answers the number removed.
  template <class Pred>
  int RemoveIf(Pred pred) {
    int removed = 0;
    for (int i = m_pairs.GetUpperBound(); i >= 0; --i) {
      if (pred(m_pairs.ElementAt(i).value)) {
        m_pairs.RemoveAt(i);
        ++removed;
      }
    }
    if (removed > 0) m_lastHit = -1;
    return removed;
  }

  // Inserts the pair at the index (appends beyond the end); it becomes the
  // last hit. The caller keeps the key order (see FindInsertPos).
  void InsertAt(int index, const Pair& pair) {
    if (index >= m_pairs.GetSize()) {
      m_lastHit = m_pairs.Add(pair);
    } else {
      m_pairs.InsertAt(index, pair);
      m_lastHit = index;
    }
  }
  // Appends at the end; the caller keeps the key order.
  void AppendPair(const Pair& pair) { m_pairs.Add(pair); }

  // Access by index (0 .. count - 1, ascending key order); any other index
  // raises "GetAt: InvalidKey".
  V& GetValueAt(int index) { return PairAt(index).value; }
  const V& GetValueAt(int index) const { return PairAt(index).value; }
  Pair GetPairAt(int index) const { return PairAt(index); }
  const K& GetKeyAt(int index) const { return PairAt(index).key; }
  void SetValueAt(int index, const V& value) { PairAt(index).value = value; }

  void SetAllValues(const V& value) {
    for (Pair& p : m_pairs) p.value = value;
  }
  void MultiplyValues(const V& factor) {
    for (Pair& p : m_pairs) p.value *= factor;
  }

  // Adds a number to the value of a key (inserted when missing); an empty
  // number changes nothing.
  void AddValue(const K& key, const V& number) {
    if (zr_keyed::IsEmptyValue(number)) return;
    if (Find(key)) {
      m_pairs.ElementAt(m_lastHit).value += number;
      return;
    }
    InsertAt(FindInsertPos(key), Pair(key, number));
  }

  // Adds the other's values key by key; an empty table becomes a copy.
  void AddAll(const ZRSmallHash& other) {
    if (&other == this) {
      for (Pair& p : m_pairs) p.value += V(p.value);
      return;
    }
    if (IsEmpty()) {
      *this = other;
      return;
    }
    // Tables summed into each other mostly hold the same keys: the pair at
    // lower is tried before the bisection. The other's next key lies behind
    // the one just touched.
    int lower = 0;
    int i = 0;
    const Pair* theirs = other.m_pairs.GetData();
    const int count = other.m_pairs.GetSize();
    while (i < count) {
      // A run of keys both hold in the same places adds through local
      // copies of the block and its size.
      Pair* mine = m_pairs.GetData();
      const int size = m_pairs.GetSize();
      while (i < count && lower < size && ZRKeyEqual(mine[lower].key, theirs[i].key)) {
        mine[lower].value += theirs[i].value;
        ++i;
        ++lower;
      }
      if (i == count) break;
      // Off the run: looked up, or inserted (which may move the block).
      if (Find(theirs[i].key, lower)) {
        m_pairs.ElementAt(lower).value += theirs[i].value;
      } else {
        InsertAt(lower, theirs[i]);
      }
      ++i;
      ++lower;
    }
    m_lastHit = lower - 1;
  }

  // Adds every value of the other times the factor (empty when either is
  // empty), keys absent here inserted even with an empty value; an empty
  // table becomes a scaled copy; an empty factor changes nothing.
  void AddAllScaled(const ZRSmallHash& other, const V& factor) {
    if (zr_keyed::IsEmptyValue(factor)) return;
    if (&other == this) {
      for (Pair& p : m_pairs) {
        V scaled(p.value);
        scaled *= factor;
        p.value += scaled;
      }
      return;
    }
    if (IsEmpty()) {
      *this = other;
      for (Pair& p : m_pairs) p.value *= factor;
      return;
    }
    int lower = 0;
    for (const Pair& p : other.m_pairs) {
      V scaled(p.value);
      scaled *= factor;
      if (lower < m_pairs.GetSize() && ZRKeyEqual(m_pairs.GetData()[lower].key, p.key)) {
        m_pairs.GetData()[lower].value += scaled;
      } else if (Find(p.key, lower)) {
        m_pairs.ElementAt(lower).value += scaled;
      } else {
        InsertAt(lower, Pair(p.key, scaled));
      }
      ++lower;
    }
    m_lastHit = lower - 1;
  }

  // Adds every source value times f1 / f2 to the target; nothing when f2 is
  // empty or zero.
  static void AddScaled(ZRSmallHash& target, const ZRSmallHash& source, const V& f1, const V& f2) {
    if (zr_keyed::IsEmptyValue(f2) || zr_keyed::IsZeroValue(f2)) return;
    const V factor = f1 / f2;
    if (&target == &source) {
      const ZRSmallHash copy(source);
      for (const Pair& p : copy.m_pairs) target.AddValue(p.key, p.value * factor);
      return;
    }
    for (const Pair& p : source.m_pairs) target.AddValue(p.key, p.value * factor);
  }

  // The sum of all values, starting from the empty number.
  V SumValues() const {
    V sum{};
    for (const Pair& p : m_pairs) sum += p.value;
    return sum;
  }
  // The sum of the values whose keys lie between low and high inclusive; the
  // empty number when high < low or no key lies in the range.
  V SumRange(const K& low, const K& high) const {
    V sum{};
    if (ZRKeyLess(high, low)) return sum;
    for (int i = FindInsertPos(low); i < m_pairs.GetSize(); ++i) {
      const Pair& p = m_pairs.ElementAt(i);
      if (ZRKeyLess(high, p.key)) break;
      sum += p.value;
    }
    return sum;
  }

  [[noreturn]] static void ThrowInvalidKey() { ThrowRangeException(0, -1, 0, "ZRSmallHash", "GetAt: InvalidKey"); }

  bool operator==(const ZRSmallHash& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i) {
      if (!(m_pairs.ElementAt(i) == other.m_pairs.ElementAt(i))) return false;
    }
    return true;
  }
  bool operator!=(const ZRSmallHash& other) const { return !(*this == other); }

  const ZRSColl<Pair>& GetPairs() const { return m_pairs; }

 private:
  Pair& PairAt(int index) {
    if (!m_pairs.IsValidIndex(index)) ThrowInvalidKey();
    return m_pairs.ElementAt(index);
  }
  const Pair& PairAt(int index) const {
    if (!m_pairs.IsValidIndex(index)) ThrowInvalidKey();
    return m_pairs.ElementAt(index);
  }

  // Bisection over lo .. hi: (index, true) on a hit, else (insertion index, false).
  std::pair<int, bool> Search(const K& key, int lo, int hi) const {
    const Pair* data = m_pairs.GetData();
    while (hi >= lo) {
      const int mid = lo + (hi - lo) / 2;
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

  ZRSColl<Pair> m_pairs;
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
