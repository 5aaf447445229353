#include "platform/ZRIdentityMap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace korvel::platform {

namespace {

// A huge page of x86-64 and of most 64-bit systems; a block from this size
// up is mapped on its own, aligned to it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Ids handed out one after the other reach the map ascending, with the ids
// of other objects in between when objects of several kinds come in turn: a
// run of this many ids of one session, each at most kRunGap past the one
// before, makes a page.
constexpr std::uint32_t kRunForPage = 128;
constexpr std::uint32_t kRunGap = 4;

}  // namespace

// A page (about 4 KB) is made only where ids lie densely, so that it holds
// them in about the bytes the table would (16 to 43 an entry) or fewer:
// - for an id next to a page that is half full or more (a run goes on),
// - for an id that ends a run of ascending ids (see kRunForPage),
// - for half a page or more of ids of one range that met in the table
//   (when the table would grow, see MovePagesOutOfTable).
// Pages stay until Clear, emptied ones included.
IdentityMap::Page* IdentityMap::MakePageFor(const pid::Key& key) {
  const std::uint64_t tag = Tag(key);
  const std::uint32_t counter = Counter(key);
  const std::uint32_t number = counter >> kPageBits;
  if (tag == m_runTag && counter > m_runLast && counter - m_runLast <= kRunGap) {
    ++m_runLength;
  } else {
    m_runTag = tag;
    m_runLength = 1;
  }
  m_runLast = counter;
  bool make = m_runLength >= kRunForPage;
  if (!make && m_sessionCount) {
    if (const Session* s = FindSession(tag)) {
      auto halfFull = [&](std::uint32_t n) {
        const std::uint32_t at = n - s->first;
        return at < s->dir.size() && s->dir[at] && s->dir[at]->count >= kPageEntries / 2;
      };
      make = halfFull(number - 1) || halfFull(number + 1);
    }
  }
  if (!make) return nullptr;
  Page* page = MakePage(tag, number);
  if (page) TakeOverFromTable(tag, number, *page);
  return page;
}

// A new empty page for the ids `number << kPageBits` on of the session;
// null when the session's directory would get too wide for its pages (runs
// far apart under one session number stay in the table).
IdentityMap::Page* IdentityMap::MakePage(std::uint64_t tag, std::uint32_t number) {
  Session* s = m_sessionCount ? FindSession(tag) : nullptr;
  if (!s) {
    if ((m_sessionCount + 1) * 2 > m_sessions.size()) {
      std::vector<Session> old;
      old.swap(m_sessions);
      m_sessions.resize(old.empty() ? 8 : old.size() * 2);
      m_sessionMask = m_sessions.size() - 1;
      for (Session& o : old) {
        if (o.tag == kNoTag) continue;
        std::size_t i = SessionStart(o.tag);
        while (m_sessions[i].tag != kNoTag) i = (i + 1) & m_sessionMask;
        m_sessions[i] = std::move(o);
      }
    }
    std::size_t i = SessionStart(tag);
    while (m_sessions[i].tag != kNoTag) i = (i + 1) & m_sessionMask;
    s = &m_sessions[i];
    s->tag = tag;
    ++m_sessionCount;
  }
  if (s->dir.empty()) {
    s->first = number;
    s->dir.assign(1, nullptr);
  } else {
    const std::uint64_t end = std::uint64_t{s->first} + s->dir.size();
    const std::uint64_t span = std::max<std::uint64_t>(end, std::uint64_t{number} + 1) - std::min(s->first, number);
    if (span > 4 * (std::uint64_t{s->pages} + 1) + 16) return nullptr;
    if (number < s->first) {
      s->dir.insert(s->dir.begin(), s->first - number, nullptr);
      s->first = number;
    } else if (number >= end) {
      s->dir.resize(number - s->first + 1, nullptr);
    }
  }
  void* p = std::calloc(1, sizeof(Page));
  if (!p) throw std::bad_alloc();
  Page* page = static_cast<Page*>(p);
  s->dir[number - s->first] = page;
  ++s->pages;
  ++m_pageCount;
  return page;
}

// Moves the table's entries of the page's range into the page: over the
// whole table when it is small, else by looking each id of the range up. A
// table left mostly empty so is made as small as what stays needs (ids that
// came shuffled fill the table before their runs move out).
void IdentityMap::TakeOverFromTable(std::uint64_t tag, std::uint32_t number, Page& page) {
  if (m_used > 0) {
    std::size_t moved = 0;
    auto take = [&](Slot& s, std::uint32_t counter) {
      Put(page, counter & kPageMask, s.Object());
      s.MarkTomb();
      --m_used;
      ++m_tombs;
      ++moved;
    };
    if (m_slots.size() <= 16 * kPageEntries) {
      for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (s.State() != kUsed) continue;
        const pid::Key k = s.GetKey();
        if (Tag(k) == tag && Counter(k) >> kPageBits == number) take(s, Counter(k));
      }
    } else {
      const std::uint32_t base = number << kPageBits;
      for (std::uint32_t c = 0; c < kPageEntries; ++c) {
        const pid::Key k = KeyOf(tag, base | c);
        for (std::size_t i = Start(k);; i = (i + 1) & m_mask) {
          Slot& s = m_slots[i];
          if (s.State() == kEmpty) break;
          if (s.State() == kUsed && s.Is(k)) {
            take(s, base | c);
            break;
          }
        }
      }
    }
    if (moved > 0 && m_slots.size() > 64 && m_used * 8 < m_slots.size()) {
      std::size_t capacity = 64;
      while ((m_used + 1) * 2 >= capacity) capacity *= 2;
      Rehash(capacity);
    }
  }
  for (auto it = m_wide.begin(); it != m_wide.end();) {
    if (Tag(it->first) == tag && Counter(it->first) >> kPageBits == number) {
      Put(page, Counter(it->first) & kPageMask, it->second);
      it = m_wide.erase(it);
    } else {
      ++it;
    }
  }
}

// Makes pages for the ranges with half a page or more of entries in the
// table and moves those entries into them; answers whether it made any.
bool IdentityMap::MovePagesOutOfTable() {
  if (m_used < kPageEntries / 2) return false;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> ranges;
  ranges.reserve(m_used);
  for (const Slot& s : m_slots)
    if (s.State() == kUsed) {
      const pid::Key k = s.GetKey();
      ranges.emplace_back(Tag(k), Counter(k) >> kPageBits);
    }
  std::sort(ranges.begin(), ranges.end());
  bool made = false;
  for (std::size_t i = 0, j = 0; i < ranges.size(); i = j) {
    while (j < ranges.size() && ranges[j] == ranges[i]) ++j;
    if (j - i >= kPageEntries / 2 && MakePage(ranges[i].first, ranges[i].second)) made = true;
  }
  if (!made) return false;
  // Ranges that had pages before hold nothing in the table: what finds a page now moves.
  for (std::size_t i = 0; i < m_slots.size(); ++i) {
    Slot& s = m_slots[i];
    if (s.State() != kUsed) continue;
    const pid::Key k = s.GetKey();
    if (Page* page = PageOf(k)) {
      Put(*page, Counter(k) & kPageMask, s.Object());
      s.MarkTomb();
      --m_used;
      ++m_tombs;
    }
  }
  for (auto it = m_wide.begin(); it != m_wide.end();) {
    if (Page* page = PageOf(it->first)) {
      Put(*page, Counter(it->first) & kPageMask, it->second);
      it = m_wide.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

void IdentityMap::ReleasePages() {
  for (Session& s : m_sessions)
    for (Page* page : s.dir) std::free(page);
}

void IdentityMap::Clear() {
  ReleasePages();
  std::vector<Session>().swap(m_sessions);
  m_sessionMask = 0;
  m_sessionCount = 0;
  m_pageCount = 0;
  m_inPages = 0;
  m_runTag = kNoTag;
  m_runLast = 0;
  m_runLength = 0;
  m_slots.Release();
  m_mask = 0;
  m_used = m_tombs = 0;
  m_wide.clear();
}

std::size_t IdentityMap::HeldBytes() const {
  std::size_t bytes = m_pageCount * sizeof(Page) + m_sessions.capacity() * sizeof(Session);
  for (const Session& s : m_sessions) bytes += s.dir.capacity() * sizeof(Page*);
  bytes += m_slots.size() * sizeof(Slot);
  bytes += m_wide.size() * (sizeof(pid::Key) + sizeof(ZRPersistent*) + 2 * sizeof(void*));
  return bytes;
}

void IdentityMap::SlotBlock::Make(std::size_t count) {
  const std::size_t bytes = count * sizeof(Slot);
  if (bytes < kHugePage) {
    // calloc: the heap hands out zeroed memory, from fresh pages when it can.
    void* p = std::calloc(count, sizeof(Slot));
    if (!p) throw std::bad_alloc();
    m_data = static_cast<Slot*>(p);
    m_size = count;
    m_mapped = 0;
    return;
  }
  // Mapped with one huge page of slack, then trimmed to an aligned start and
  // whole huge pages, so that every page of it can be a huge one.
  const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (at + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (start > at) ::munmap(raw, start - at);
  const std::size_t tail = at + length + kHugePage - (start + length);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(start + length), tail);
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the block works the same.
  ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
#endif
  m_data = reinterpret_cast<Slot*>(start);
  m_size = count;
  m_mapped = length;
}

void IdentityMap::SlotBlock::Release() {
  if (m_mapped) ::munmap(m_data, m_mapped);
  else std::free(m_data);
  m_data = nullptr;
  m_size = 0;
  m_mapped = 0;
}

}  // namespace korvel::platform
