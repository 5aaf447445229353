#pragma once
// ZRPointerSet: a set of pointers in one flat array, open addressing with
// linear probing. Sets of items and lines of a whole LV (tens of thousands)
// are built and asked on every save; a node-based set allocates per member
// and chases a pointer per look-up. Removal shifts the following members of
// the probe run back (no tombstones), so a set that is filled and emptied
// again stays as fast as a fresh one.
//
// The members are compared by address only (never followed). Walking the set
// visits every member once in no particular order; the set must not change
// during a walk (EraseIf removes while it walks).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class ZRPointerSet {
  static_assert(std::is_pointer_v<T>, "ZRPointerSet holds pointers");

 public:
  ZRPointerSet() = default;
  template <class It>
  ZRPointerSet(It first, It last) {
    Reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) insert(*first);
  }

  // True when the pointer was new.
  struct InsertResult {
    bool second;
  };
  InsertResult insert(T p) {
    if (!p) {
      const bool added = !m_hasNull;
      m_hasNull = true;
      return {added};
    }
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow(m_used + 1);
    for (std::size_t i = Start(p);; i = (i + 1) & m_mask) {
      T& s = m_slots[i];
      if (s == p) return {false};
      if (!s) {
        s = p;
        ++m_used;
        return {true};
      }
    }
  }

  std::size_t count(T p) const {
    if (!p) return m_hasNull ? 1 : 0;
    if (m_used == 0) return 0;
    for (std::size_t i = Start(p);; i = (i + 1) & m_mask) {
      const T s = m_slots[i];
      if (s == p) return 1;
      if (!s) return 0;
    }
  }
  bool contains(T p) const { return count(p) != 0; }

  // 1 when the pointer was there.
  std::size_t erase(T p) {
    if (!p) {
      const bool had = m_hasNull;
      m_hasNull = false;
      return had ? 1 : 0;
    }
    if (m_used == 0) return 0;
    for (std::size_t i = Start(p);; i = (i + 1) & m_mask) {
      if (m_slots[i] == p) {
        RemoveAt(i);
        return 1;
      }
      if (!m_slots[i]) return 0;
    }
  }

  // Removes the members for which pred answers true; answers how many.
  template <class Pred>
  std::size_t EraseIf(Pred pred) {
    std::vector<T> gone;
    ForEach([&](T p) {
      if (pred(p)) gone.push_back(p);
    });
    for (T p : gone) erase(p);
    return gone.size();
  }

  template <class F>
  void ForEach(F f) const {
    if (m_hasNull) f(T{});
    for (T s : m_slots)
      if (s) f(s);
  }

  std::size_t size() const { return m_used + (m_hasNull ? 1 : 0); }
  bool empty() const { return size() == 0; }
  void clear() {
    m_slots.clear();
    m_mask = 0;
    m_used = 0;
    m_hasNull = false;
  }
  void swap(ZRPointerSet& other) noexcept {
    m_slots.swap(other.m_slots);
    std::swap(m_mask, other.m_mask);
    std::swap(m_used, other.m_used);
    std::swap(m_hasNull, other.m_hasNull);
  }
  // Room for n members without growing.
  void Reserve(std::size_t n) {
    if (n * 4 > m_slots.size() * 3) Grow(n);
  }

  // A walk over the members (the null pointer is not visited by it).
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;
    const_iterator(const T* at, const T* end) : m_at(at), m_end(end) { Skip(); }
    T operator*() const { return *m_at; }
    const_iterator& operator++() {
      ++m_at;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
    bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

   private:
    void Skip() {
      while (m_at != m_end && !*m_at) ++m_at;
    }
    const T* m_at;
    const T* m_end;
  };
  const_iterator begin() const {
    const T* b = m_slots.data();
    return const_iterator(b, b + m_slots.size());
  }
  const_iterator end() const {
    const T* e = m_slots.data() + m_slots.size();
    return const_iterator(e, e);
  }

 private:
  std::size_t Start(T p) const {
    // Heap addresses differ in their middle bits: multiplied, their top bits
    // spread over the table.
    const std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 32) & m_mask;
  }

  void Grow(std::size_t members) {
    std::size_t capacity = m_slots.empty() ? 16 : m_slots.size();
    while (members * 4 > capacity * 3) capacity *= 2;
    if (capacity == m_slots.size()) return;
    std::vector<T> old(capacity, T{});
    old.swap(m_slots);
    m_mask = capacity - 1;
    for (T s : old)
      if (s)
        for (std::size_t i = Start(s);; i = (i + 1) & m_mask)
          if (!m_slots[i]) {
            m_slots[i] = s;
            break;
          }
  }

  // Empties slot i and moves back the members after it whose home lies at
  // or before the hole, so that every probe run stays unbroken.
  void RemoveAt(std::size_t hole) {
    --m_used;
    for (std::size_t j = (hole + 1) & m_mask;; j = (j + 1) & m_mask) {
      const T s = m_slots[j];
      if (!s) break;
      const std::size_t home = Start(s);
      // The member may move when the hole lies cyclically in [home, j).
      const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
      if (movable) {
        m_slots[hole] = s;
        hole = j;
      }
    }
    m_slots[hole] = T{};
  }

  std::vector<T> m_slots;
  std::size_t m_mask = 0;
  std::size_t m_used = 0;
  bool m_hasNull = false;
};
