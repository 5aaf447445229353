#pragma once
// ZRCompactVector<T>: a vector in the room of one pointer. Its size and
// capacity live in front of the elements, in the one block it allocates, and
// a vector that never held an element has no block. Meant for the many small
// tables of calc items: most stay empty or hold a few entries, and a loaded LV
// has one calc item per position, so the two words a std::vector spends on
// size and capacity add up. Grows as std::vector does (doubling from one);
// clear() keeps the block for the next calculation.
//
// Iterators are pointers; an insertion or erasure moves the elements behind
// it (a growth moves all), so a pointer into it holds only until the next one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class ZRCompactVector {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = std::size_t;

  ZRCompactVector() = default;
  ZRCompactVector(const ZRCompactVector& other) {
    if (other.empty()) return;
    Block* block = Allocate(other.size());
    Guard guard{block};
    for (const T& e : other) {
      ::new (static_cast<void*>(Data(block) + block->size)) T(e);
      ++block->size;
    }
    m_block = guard.Release();
  }
  ZRCompactVector(ZRCompactVector&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
  ZRCompactVector& operator=(const ZRCompactVector& other) {
    if (this != &other) {
      ZRCompactVector copy(other);
      swap(copy);
    }
    return *this;
  }
  ZRCompactVector& operator=(ZRCompactVector&& other) noexcept {
    if (this != &other) {
      Free(m_block);
      m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
  }
  ~ZRCompactVector() { Free(m_block); }

  void swap(ZRCompactVector& other) noexcept { std::swap(m_block, other.m_block); }

  iterator begin() { return m_block ? Data(m_block) : nullptr; }
  iterator end() { return m_block ? Data(m_block) + m_block->size : nullptr; }
  const_iterator begin() const { return m_block ? Data(m_block) : nullptr; }
  const_iterator end() const { return m_block ? Data(m_block) + m_block->size : nullptr; }
  size_type size() const { return m_block ? m_block->size : 0; }
  size_type capacity() const { return m_block ? m_block->capacity : 0; }
  bool empty() const { return size() == 0; }
  T& operator[](size_type i) { return Data(m_block)[i]; }
  const T& operator[](size_type i) const { return Data(m_block)[i]; }

  // Destroys the elements; the block stays for the next ones.
  void clear() noexcept {
    if (!m_block) return;
    std::destroy_n(Data(m_block), m_block->size);
    m_block->size = 0;
  }
  void reserve(size_type n) {
    if (n > capacity()) Regrow(n);
  }

  // Constructs an element before pos; answers where it now is.
  template <class... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    const size_type at = static_cast<size_type>(pos - begin());
    const size_type n = size();
    if (n == capacity()) {
      // The new element is made first, in the new block: args may refer to
      // an element of this vector.
      Block* block = Allocate(n == 0 ? 1 : 2 * n);
      T* data = Data(block);
      try {
        ::new (static_cast<void*>(data + at)) T(std::forward<Args>(args)...);
      } catch (...) {
        ::operator delete(block);
        throw;
      }
      try {
        // An empty vector has no block to move from.
        if (n != 0) TransferTo(data, at);
      } catch (...) {
        std::destroy_at(data + at);
        ::operator delete(block);
        throw;
      }
      Free(m_block);
      block->size = static_cast<std::uint32_t>(n + 1);
      m_block = block;
      return data + at;
    }
    T* data = Data(m_block);
    if (at == n) {
      ::new (static_cast<void*>(data + n)) T(std::forward<Args>(args)...);
    } else {
      T made(std::forward<Args>(args)...);
      ::new (static_cast<void*>(data + n)) T(std::move(data[n - 1]));
      for (size_type i = n - 1; i > at; --i) data[i] = std::move(data[i - 1]);
      data[at] = std::move(made);
    }
    ++m_block->size;
    return data + at;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return *emplace(end(), std::forward<Args>(args)...);
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  // Removes the element at pos; answers the position of the one that followed.
  iterator erase(const_iterator pos) {
    T* data = Data(m_block);
    const size_type at = static_cast<size_type>(pos - data);
    const size_type n = m_block->size;
    for (size_type i = at; i + 1 < n; ++i) data[i] = std::move(data[i + 1]);
    std::destroy_at(data + n - 1);
    --m_block->size;
    return data + at;
  }

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static constexpr std::size_t kOffset = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
  static T* Data(Block* block) { return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + kOffset); }
  static const T* Data(const Block* block) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(block) + kOffset);
  }
  static Block* Allocate(size_type capacity) {
    auto* block = static_cast<Block*>(::operator new(kOffset + capacity * sizeof(T)));
    block->size = 0;
    block->capacity = static_cast<std::uint32_t>(capacity);
    return block;
  }
  static void Free(Block* block) noexcept {
    if (!block) return;
    std::destroy_n(Data(block), block->size);
    ::operator delete(block);
  }
  // Frees a block under construction unless released.
  struct Guard {
    Block* block;
    Block* Release() { return std::exchange(block, nullptr); }
    ~Guard() { Free(block); }
  };
  void Regrow(size_type capacity) {
    Block* block = Allocate(capacity);
    try {
      TransferTo(Data(block), size());
    } catch (...) {
      ::operator delete(block);
      throw;
    }
    block->size = static_cast<std::uint32_t>(size());
    Free(m_block);
    m_block = block;
  }
  // Moves (or copies, when a move may throw) the elements into dest, those
  // at or above gap one place higher. When a copy throws, the ones made are
  // destroyed again and this vector is as it was.
  void TransferTo(T* dest, size_type gap) {
    const size_type n = size();
    size_type done = 0;
    auto place = [gap](size_type i) { return i < gap ? i : i + 1; };
    try {
      for (; done < n; ++done) ::new (static_cast<void*>(dest + place(done))) T(std::move_if_noexcept(Data(m_block)[done]));
    } catch (...) {
      for (size_type i = 0; i < done; ++i) std::destroy_at(dest + place(i));
      throw;
    }
  }

  Block* m_block = nullptr;
};
