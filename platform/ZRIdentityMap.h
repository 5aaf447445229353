#pragma once
// The identity map of a database: object id -> the one in-memory object.
// Open addressing with linear probing in one flat array (no allocation per
// entry), since projects hold hundreds of thousands of objects. Internal to
// the platform layer.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "platform/ZRObjIdUtil.h"

class ZRPersistent;

namespace korvel::platform {

class IdentityMap {
 public:
  ZRPersistent* Find(const pid::Key& key) const {
    if (!m_slots.empty()) {
      for (std::size_t i = Start(key);; i = (i + 1) & m_mask) {
        const Slot& s = m_slots[i];
        if (s.State() == kEmpty) break;
        if (s.State() == kUsed && s.Is(key)) return s.Object();
      }
    }
    if (m_wide.empty()) return nullptr;
    auto it = m_wide.find(key);
    return it == m_wide.end() ? nullptr : it->second;
  }

  void Set(const pid::Key& key, ZRPersistent* object) {
    if (!Slot::Fits(object)) {
      EraseSlot(key, nullptr, true);
      m_wide[key] = object;
      return;
    }
    if (!m_wide.empty()) m_wide.erase(key);
    if ((m_used + m_tombs + 1) * 4 >= m_slots.size() * 3) Grow();
    std::size_t tomb = SIZE_MAX;
    for (std::size_t i = Start(key);; i = (i + 1) & m_mask) {
      Slot& s = m_slots[i];
      if (s.State() == kUsed && s.Is(key)) {
        s.Fill(key, object);
        return;
      }
      if (s.State() == kTomb && tomb == SIZE_MAX) tomb = i;
      if (s.State() == kEmpty) {
        Slot& target = tomb != SIZE_MAX ? m_slots[tomb] : s;
        if (tomb != SIZE_MAX) --m_tombs;
        target.Fill(key, object);
        ++m_used;
        return;
      }
    }
  }

  // Asks for the cache line where the search for `key` starts, ahead of a
  // Set or Find of it: ids are handed out one after the other, so the next
  // id's slot can be fetched while the current object is written (an entry
  // otherwise waits for its slot's line from memory).
  void Prefetch(const pid::Key& key) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[Start(key)], 1, 2);
  }

  // Removes the entry when it maps to `object`.
  void Erase(const pid::Key& key, const ZRPersistent* object) {
    if (EraseSlot(key, object, false)) return;
    if (m_wide.empty()) return;
    auto it = m_wide.find(key);
    if (it != m_wide.end() && it->second == object) m_wide.erase(it);
  }

  template <class F>
  void ForEach(F f) const {
    for (const Slot& s : m_slots)
      if (s.State() == kUsed) f(s.GetKey(), s.Object());
    for (const auto& [key, object] : m_wide) f(key, object);
  }

  // Room for `more` further entries without growing on the way: the table
  // takes at once the capacity it would have grown to entry by entry.
  void ReserveMore(std::size_t more) {
    if (more == 0) return;
    const std::size_t entries = m_used + more;
    std::size_t capacity = m_slots.empty() ? 64 : m_slots.size();
    while (entries * 4 >= capacity * 3) capacity *= 2;
    if (capacity != m_slots.size()) Rehash(capacity);
  }

  std::size_t Size() const { return m_used + m_wide.size(); }
  // Slots of the table (entries that fit, free and freed ones).
  std::size_t Capacity() const { return m_slots.size(); }
  void Clear() {
    m_slots.Release();
    m_mask = 0;
    m_used = m_tombs = 0;
    m_wide.clear();
  }

 private:
  enum : std::uint64_t { kEmpty = 0, kUsed = 1, kTomb = 2 };
  // A slot takes 16 bytes: the high part of the key, then one word with the
  // low part of the key in its top 16 bits, the object's address below and
  // the slot's state in the two lowest bits (an object lies at an address
  // that is a multiple of 8). An address that does not fit (above 2^48, or
  // not aligned) goes into a side map, which stays empty on the platforms
  // we build for; the map never reads through the addresses it keeps.
  struct Slot {
    std::uint64_t high = 0;
    std::uint64_t word = 0;

    static constexpr std::uint64_t kStateMask = 3;
    static constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << 48) - 1;
    static bool Fits(const ZRPersistent* object) {
      const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
      return (bits & ~kAddressMask) == 0 && (bits & kStateMask) == 0;
    }
    std::uint64_t State() const { return word & kStateMask; }
    bool Is(const pid::Key& k) const { return high == k.high && static_cast<std::uint16_t>(word >> 48) == k.low; }
    ZRPersistent* Object() const {
      return reinterpret_cast<ZRPersistent*>(static_cast<std::uintptr_t>(word & kAddressMask & ~kStateMask));
    }
    void Fill(const pid::Key& k, ZRPersistent* object) {
      high = k.high;
      word = (static_cast<std::uint64_t>(k.low) << 48) |
             static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) | kUsed;
    }
    void MarkTomb() { word = (word & ~kAddressMask) | kTomb; }
    pid::Key GetKey() const {
      pid::Key k{};
      k.high = high;
      k.low = static_cast<std::uint16_t>(word >> 48);
      return k;
    }
  };
  static_assert(sizeof(Slot) == 16, "a slot is 16 bytes");
  static_assert(sizeof(std::uintptr_t) == 8, "the slots pack 64-bit addresses");

  std::size_t Start(const pid::Key& key) const { return pid::Hash{}(key) & m_mask; }

  // Marks the slot of `key` free when it maps to `object` (or to anything
  // with `any`); answers whether the key was found among the slots.
  bool EraseSlot(const pid::Key& key, const ZRPersistent* object, bool any) {
    if (m_slots.empty()) return false;
    for (std::size_t i = Start(key);; i = (i + 1) & m_mask) {
      Slot& s = m_slots[i];
      if (s.State() == kEmpty) return false;
      if (s.State() == kUsed && s.Is(key)) {
        if (any || s.Object() == object) {
          s.MarkTomb();
          --m_used;
          ++m_tombs;
        }
        return true;
      }
    }
  }

  void Grow() {
    std::size_t capacity = m_slots.empty() ? 64 : m_slots.size();
    while ((m_used + 1) * 2 >= capacity) capacity *= 2;
    Rehash(capacity);
  }

  void Rehash(std::size_t capacity) {
    SlotBlock old;
    old.Swap(m_slots);
    m_slots.Make(capacity);
    m_mask = capacity - 1;
    m_used = m_tombs = 0;
    for (const Slot& s : old)
      if (s.State() == kUsed) Set(s.GetKey(), s.Object());
  }

  struct KeyHash {
    std::size_t operator()(const pid::Key& k) const noexcept { return pid::Hash{}(k); }
  };

  // The slots in one block that starts all empty (a slot of zero bytes is
  // empty). A large block takes fresh pages from the system, which come
  // zeroed, so nothing is written before the entries go in; and it asks for
  // huge pages where the system grants them on request: a save registers
  // hundreds of thousands of new objects at random places of a table of
  // several megabytes, and on small pages each of those would cost a page
  // fault per 4 KB and a TLB miss per entry besides the cache miss.
  class SlotBlock {
   public:
    SlotBlock() = default;
    SlotBlock(const SlotBlock&) = delete;
    SlotBlock& operator=(const SlotBlock&) = delete;
    ~SlotBlock() { Release(); }

    // `count` empty slots (the block must be empty).
    void Make(std::size_t count);
    void Release();
    void Swap(SlotBlock& o) {
      std::swap(m_data, o.m_data);
      std::swap(m_size, o.m_size);
      std::swap(m_mapped, o.m_mapped);
    }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    Slot& operator[](std::size_t i) { return m_data[i]; }
    const Slot& operator[](std::size_t i) const { return m_data[i]; }
    const Slot* begin() const { return m_data; }
    const Slot* end() const { return m_data + m_size; }

   private:
    Slot* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;  // bytes mapped from the system (0: from the heap)
  };

  SlotBlock m_slots;
  std::size_t m_mask = 0;
  std::size_t m_used = 0;
  std::size_t m_tombs = 0;
  std::unordered_map<pid::Key, ZRPersistent*, KeyHash> m_wide;
};

}  // namespace korvel::platform
