#pragma once
// The identity map of a database: object id -> the one in-memory object.
// Projects hold hundreds of thousands of objects, so the map holds them in
// two ways, none with an allocation per entry:
//
// - Pages: an id is a session number and a counter handed out one after the
//   other, so the ids of a project are long runs of counters under a few
//   session numbers. Such a run goes into pages of object addresses indexed
//   by the counter (8 bytes an entry and a presence bit), found through a
//   small table of sessions and a directory of pages per session.
// - A hash table, open addressing with linear probing in one flat array
//   (16 bytes a slot), for the ids that do not form such runs.
//
// A page is made only where ids lie densely (see MakePageFor), so that odd
// ids cost no more than the table; once a page is made, every id of its
// range lives in it and none in the table. Internal to the platform layer.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ZRObjIdUtil.h"

class ZRPersistent;

namespace korvel::platform {

class IdentityMap {
 public:
  IdentityMap() = default;
  IdentityMap(const IdentityMap&) = delete;
  IdentityMap& operator=(const IdentityMap&) = delete;
  ~IdentityMap() { ReleasePages(); }

  ZRPersistent* Find(const pid::Key& key) const {
    if (const Page* page = PageOf(key)) return page->slots[Counter(key) & kPageMask];
    return FindInTable(key);
  }

  void Set(const pid::Key& key, ZRPersistent* object) {
    Page* page = PageOf(key);
    if (!page) page = MakePageFor(key);
    if (page) {
      Put(*page, Counter(key) & kPageMask, object);
      return;
    }
    SetInTable(key, object);
  }

  // Asks for the cache line of `key`'s entry (or where its search in the
  // table starts), ahead of a Set or Find of it: ids are handed out one after
  // the other, so the next id's entry can be fetched while the current object
  // is written.
  void Prefetch(const pid::Key& key) const {
    if (const Page* page = PageOf(key)) __builtin_prefetch(&page->slots[Counter(key) & kPageMask], 1, 2);
    else if (!m_slots.empty()) __builtin_prefetch(&m_slots[Start(key)], 1, 2);
  }

  // Removes the entry when it maps to `object`.
  void Erase(const pid::Key& key, const ZRPersistent* object) {
    if (Page* page = PageOf(key)) {
      const std::uint32_t i = Counter(key) & kPageMask;
      if (page->Has(i) && page->slots[i] == object) {
        // An emptied page stays until Clear: the ids of its range come back
        // when their objects are loaded again.
        page->present[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        page->slots[i] = nullptr;
        --page->count;
        --m_inPages;
      }
      return;
    }
    if (EraseSlot(key, object, false)) return;
    if (m_wide.empty()) return;
    auto it = m_wide.find(key);
    if (it != m_wide.end() && it->second == object) m_wide.erase(it);
  }

  // Every entry once, in no particular order.
  template <class F>
  void ForEach(F f) const {
    for (const Session& s : m_sessions) {
      if (s.tag == kNoTag) continue;
      for (std::size_t r = 0; r < s.dir.size(); ++r) {
        const Page* page = s.dir[r];
        if (!page) continue;
        const std::uint32_t base = (s.first + static_cast<std::uint32_t>(r)) << kPageBits;
        for (std::uint32_t w = 0; w < kPageWords; ++w)
          for (std::uint64_t bits = page->present[w]; bits; bits &= bits - 1) {
            const std::uint32_t i = w * 64 + static_cast<std::uint32_t>(__builtin_ctzll(bits));
            f(KeyOf(s.tag, base | i), page->slots[i]);
          }
      }
    }
    for (const Slot& s : m_slots)
      if (s.State() == kUsed) f(s.GetKey(), s.Object());
    for (const auto& [key, object] : m_wide) f(key, object);
  }

  // Room for `more` further entries of the table without growing on the way:
  // it takes at once the capacity it would have grown to entry by entry.
  void ReserveMore(std::size_t more) {
    if (more == 0) return;
    const std::size_t entries = m_used + more;
    std::size_t capacity = m_slots.empty() ? 64 : m_slots.size();
    while (entries * 4 >= capacity * 3) capacity *= 2;
    if (capacity != m_slots.size()) Rehash(capacity);
  }

  std::size_t Size() const { return m_inPages + m_used + m_wide.size(); }
  // Slots of the table (entries that fit, free and freed ones).
  std::size_t Capacity() const { return m_slots.size(); }
  // Bytes the map holds for its entries (pages, their directories, the
  // sessions and the table; the side map counted by its entries).
  std::size_t HeldBytes() const;
  void Clear();

 private:
  // --- pages ---------------------------------------------------------------
  static constexpr std::uint32_t kPageBits = 9;
  static constexpr std::uint32_t kPageEntries = std::uint32_t{1} << kPageBits;
  static constexpr std::uint32_t kPageMask = kPageEntries - 1;
  static constexpr std::uint32_t kPageWords = kPageEntries / 64;
  static constexpr std::uint64_t kNoTag = ~std::uint64_t{0};  // a session number has 48 bits

  // The entries of 2^kPageBits counters of one session. An entry may map to
  // any address, null included, hence the presence bits.
  struct Page {
    ZRPersistent* slots[kPageEntries];
    std::uint64_t present[kPageWords];
    std::uint32_t count;
    bool Has(std::uint32_t i) const { return (present[i / 64] >> (i % 64)) & 1; }
  };

  struct Session {
    std::uint64_t tag = kNoTag;
    std::uint32_t first = 0;  // page number (counter >> kPageBits) of dir[0]
    std::uint32_t pages = 0;  // pages in dir
    std::vector<Page*> dir;
  };

  // The six bytes of the session number as they lie in the key, and the
  // counter as a number (its four bytes are stored big-endian).
  static std::uint64_t Tag(const pid::Key& k) { return k.high & 0xFFFFFFFFFFFFULL; }
  static std::uint32_t Counter(const pid::Key& k) {
    return __builtin_bswap32(static_cast<std::uint32_t>(k.high >> 48) | static_cast<std::uint32_t>(k.low) << 16);
  }
  static pid::Key KeyOf(std::uint64_t tag, std::uint32_t counter) {
    const std::uint32_t x = __builtin_bswap32(counter);
    pid::Key k{};
    k.high = tag | static_cast<std::uint64_t>(x & 0xFFFF) << 48;
    k.low = static_cast<std::uint16_t>(x >> 16);
    return k;
  }

  std::size_t SessionStart(std::uint64_t tag) const {
    return static_cast<std::size_t>((tag * 0x9E3779B97F4A7C15ULL) >> 40) & m_sessionMask;
  }
  const Session* FindSession(std::uint64_t tag) const {
    for (std::size_t i = SessionStart(tag);; i = (i + 1) & m_sessionMask) {
      const Session& s = m_sessions[i];
      if (s.tag == tag) return &s;
      if (s.tag == kNoTag) return nullptr;
    }
  }
  Session* FindSession(std::uint64_t tag) {
    return const_cast<Session*>(static_cast<const IdentityMap*>(this)->FindSession(tag));
  }

  const Page* PageOf(const pid::Key& key) const {
    if (m_sessionCount == 0) return nullptr;
    const Session* s = FindSession(Tag(key));
    if (!s) return nullptr;
    const std::uint32_t r = (Counter(key) >> kPageBits) - s->first;
    return r < s->dir.size() ? s->dir[r] : nullptr;
  }
  Page* PageOf(const pid::Key& key) {
    return const_cast<Page*>(static_cast<const IdentityMap*>(this)->PageOf(key));
  }

  void Put(Page& page, std::uint32_t i, ZRPersistent* object) {
    std::uint64_t& word = page.present[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (!(word & bit)) {
      word |= bit;
      ++page.count;
      ++m_inPages;
    }
    page.slots[i] = object;
  }

  // The page a new entry of the table's ids goes to, made now when its ids
  // lie densely; null when the entry goes to the table.
  Page* MakePageFor(const pid::Key& key);
  Page* MakePage(std::uint64_t tag, std::uint32_t number);
  void TakeOverFromTable(std::uint64_t tag, std::uint32_t number, Page& page);
  bool MovePagesOutOfTable();
  void ReleasePages();

  std::vector<Session> m_sessions;  // open addressing on the tag
  std::size_t m_sessionMask = 0;
  std::size_t m_sessionCount = 0;
  std::size_t m_pageCount = 0;
  std::size_t m_inPages = 0;
  // The run of ascending ids of one session last put into the table.
  std::uint64_t m_runTag = kNoTag;
  std::uint32_t m_runLast = 0;
  std::uint32_t m_runLength = 0;

  // --- the table -----------------------------------------------------------
  ZRPersistent* FindInTable(const pid::Key& key) const {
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

  void SetInTable(const pid::Key& key, ZRPersistent* object) {
    if (!Slot::Fits(object)) {
      EraseSlot(key, nullptr, true);
      m_wide[key] = object;
      return;
    }
    if (!m_wide.empty()) m_wide.erase(key);
    if ((m_used + m_tombs + 1) * 4 >= m_slots.size() * 3 && Grow()) {
      // The key's own run may have moved into a page.
      if (Page* page = PageOf(key)) {
        Put(*page, Counter(key) & kPageMask, object);
        return;
      }
    }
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

  // Before the table grows, dense runs of its ids move into pages; the
  // table grows only when what stays needs the room, and is made as small as
  // what stays needs when runs moved out. Answers whether pages were made.
  bool Grow() {
    const bool moved = MovePagesOutOfTable();
    std::size_t capacity = m_slots.empty() || moved ? 64 : m_slots.size();
    while ((m_used + 1) * 2 >= capacity) capacity *= 2;
    Rehash(capacity);
    return moved;
  }

  void Rehash(std::size_t capacity) {
    // The new block first: when it cannot be had, the table stays as it was.
    SlotBlock fresh;
    fresh.Make(capacity);
    SlotBlock old;
    old.Swap(m_slots);
    m_slots.Swap(fresh);
    m_mask = capacity - 1;
    m_used = m_tombs = 0;
    for (const Slot& s : old)
      if (s.State() == kUsed) SetInTable(s.GetKey(), s.Object());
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
