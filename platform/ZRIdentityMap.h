#pragma once
// The identity map of a database: object id -> the one in-memory object.
// Open addressing with linear probing in one flat array (no allocation per
// entry), since projects hold hundreds of thousands of objects. Internal to
// the platform layer.

#include <cstdint>
#include <vector>

#include "platform/ZRObjIdUtil.h"

class ZRPersistent;

namespace korvel::platform {

class IdentityMap {
 public:
  ZRPersistent* Find(const pid::Key& key) const {
    if (m_slots.empty()) return nullptr;
    for (std::size_t i = Start(key);; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (s.state == kEmpty) return nullptr;
      if (s.state == kUsed && s.Is(key)) return s.object;
    }
  }

  void Set(const pid::Key& key, ZRPersistent* object) {
    if ((m_used + m_tombs + 1) * 4 >= m_slots.size() * 3) Grow();
    std::size_t tomb = SIZE_MAX;
    for (std::size_t i = Start(key);; i = (i + 1) & m_mask) {
      Slot& s = m_slots[i];
      if (s.state == kUsed && s.Is(key)) {
        s.object = object;
        return;
      }
      if (s.state == kTomb && tomb == SIZE_MAX) tomb = i;
      if (s.state == kEmpty) {
        Slot& target = tomb != SIZE_MAX ? m_slots[tomb] : s;
        if (tomb != SIZE_MAX) --m_tombs;
        target = Slot{key.high, key.low, kUsed, object};
        ++m_used;
        return;
      }
    }
  }

  // Removes the entry when it maps to `object`.
  void Erase(const pid::Key& key, const ZRPersistent* object) {
    if (m_slots.empty()) return;
    for (std::size_t i = Start(key);; i = (i + 1) & m_mask) {
      Slot& s = m_slots[i];
      if (s.state == kEmpty) return;
      if (s.state == kUsed && s.Is(key)) {
        if (s.object == object) {
          s.state = kTomb;
          s.object = nullptr;
          --m_used;
          ++m_tombs;
        }
        return;
      }
    }
  }

  template <class F>
  void ForEach(F f) const {
    for (const Slot& s : m_slots)
      if (s.state == kUsed) f(s.GetKey(), s.object);
  }

  std::size_t Size() const { return m_used; }
  void Clear() {
    m_slots.clear();
    m_mask = 0;
    m_used = m_tombs = 0;
  }

 private:
  enum : std::uint8_t { kEmpty = 0, kUsed = 1, kTomb = 2 };
  // The low part of the key and the state share the eight bytes after its
  // high part: a slot takes 24 bytes, not 32.
  struct Slot {
    std::uint64_t high = 0;
    std::uint16_t low = 0;
    std::uint8_t state = kEmpty;
    ZRPersistent* object = nullptr;
    bool Is(const pid::Key& k) const { return high == k.high && low == k.low; }
    pid::Key GetKey() const {
      pid::Key k{};
      k.high = high;
      k.low = low;
      return k;
    }
  };
  static_assert(sizeof(Slot) == 24, "a slot is 24 bytes");

  std::size_t Start(const pid::Key& key) const { return pid::Hash{}(key) & m_mask; }

  void Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    std::size_t capacity = old.empty() ? 64 : old.size();
    while ((m_used + 1) * 2 >= capacity) capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_mask = capacity - 1;
    m_used = m_tombs = 0;
    for (const Slot& s : old)
      if (s.state == kUsed) Set(s.GetKey(), s.object);
  }

  std::vector<Slot> m_slots;
  std::size_t m_mask = 0;
  std::size_t m_used = 0;
  std::size_t m_tombs = 0;
};

}  // namespace korvel::platform
