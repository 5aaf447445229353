#pragma once
// An append-only list kept in blocks of a fixed number of entries. A save
// notes every object it writes, visits or deletes in a few such lists, one
// entry per object of a project of hundreds of thousands: a vector would move
// all its entries into fresh memory at each doubling (touching twice the pages
// and copying every entry again), while a block, once filled, stays where it
// is. Entries are read back in the order they were appended. Internal to the
// platform layer.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace korvel::platform {

template <class T, std::size_t kBlock = 4096>
class BlockList {
  static_assert(kBlock > 0 && (kBlock & (kBlock - 1)) == 0, "a block holds a power of two entries");

 public:
  void push_back(const T& v) {
    if (m_size == m_blocks.size() * kBlock) m_blocks.emplace_back(new T[kBlock]);
    m_blocks[m_size / kBlock][m_size % kBlock] = v;
    ++m_size;
  }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const T& operator[](std::size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }
  // Empty again, its blocks given back.
  void clear() {
    m_blocks.clear();
    m_size = 0;
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const BlockList* list, std::size_t at) : m_list(list), m_at(at) {}
    reference operator*() const { return (*m_list)[m_at]; }
    pointer operator->() const { return &(*m_list)[m_at]; }
    const_iterator& operator++() {
      ++m_at;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++m_at;
      return before;
    }
    bool operator==(const const_iterator& o) const { return m_at == o.m_at; }

   private:
    const BlockList* m_list = nullptr;
    std::size_t m_at = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_size}; }

 private:
  std::vector<std::unique_ptr<T[]>> m_blocks;
  std::size_t m_size = 0;
};

}  // namespace korvel::platform
