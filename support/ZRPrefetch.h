#pragma once
// Prefetching for walks over objects scattered on the heap.
//
// A calculation run reads every line of a position's cost estimate, each a
// separate heap object that is mostly no longer in any cache. Read one after
// the other, each object's first touches wait for memory in turn; asked for
// up front, the loads of all of them overlap. A prefetch changes no value and
// reads nothing itself: at worst it loads a cache line that is not read.

#include <cstddef>
#include <cstdint>

namespace korvel {

constexpr std::size_t kCacheLine = 64;

// Asks for the cache lines from `before` bytes ahead of p to `after` bytes
// behind it (an object reached through a base part inside it). Only the
// address is computed: nothing is read through p.
inline void PrefetchAround(const void* p, std::size_t before, std::size_t after) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = at > before ? at - before : 0;
  for (std::uintptr_t x = first; x < at + after; x += kCacheLine) __builtin_prefetch(reinterpret_cast<const void*>(x));
}

}  // namespace korvel
