#include "platform/ZRIdentityMap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace korvel::platform {

namespace {

// A huge page of x86-64 and of most 64-bit systems; a block from this size
// up is mapped on its own, aligned to it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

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
