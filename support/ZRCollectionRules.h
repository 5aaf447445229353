#pragma once
// Capacity, growth and shrink rules shared by every sequential collection of
// the library (pointer arrays, ZRSColl, ZRArray), and the resource numbers of
// their range errors.

#include <climits>
#include <cstddef>
#include <cstdint>

// Resource numbers of the method texts of collection range errors.
enum : unsigned {
  ZRRES_COLL_NEGATIVE_SIZE = 2005,
  ZRRES_COLL_GET = 2006,
  ZRRES_COLL_SET = 2007,
  ZRRES_COLL_GROW_NEGATIVE = 2008,
  ZRRES_COLL_INSERT = 2009,
  ZRRES_COLL_REMOVE = 2010,
  ZRRES_COLL_TAIL_EMPTY = 2015,
  ZRRES_COLL_HEAD_EMPTY = 2016,
  ZRRES_COLL_ELEMENT = 2094
};

// Growth percentage of a new collection.
inline constexpr short ZRDefaultGrowth = 30;

// Places needed for `required` elements at the growth percentage: doubling up to
// 7 elements, required + max(required * growth / 100, 1) from 8 on, 1 for none.
// Computed in 64 bits and capped at INT_MAX, so huge requests fail on allocation
// instead of wrapping into a small block.
inline int ZRComputeCapacity(int required, int growth) {
  if (required <= 0) return 1;
  std::int64_t r = required;
  std::int64_t cap;
  if (r <= 7) {
    cap = 2 * r;
  } else {
    std::int64_t step = r * growth / 100;
    if (step < 1) step = 1;
    cap = r + step;
  }
  return cap > INT_MAX ? INT_MAX : static_cast<int>(cap);
}

// Size at or below which a removal gives storage back:
// floor(capacity * 50 / (growth + 50)), growth below 2 counting as 1.
inline int ZRComputeShrinkLimit(int capacity, int growth) {
  if (growth < 2) growth = 1;
  return static_cast<int>(static_cast<std::int64_t>(capacity) * 50 / (growth + 50));
}

// The growth percentage that a SetSize growth setting selects: the collection's
// own when bit 15 of the 16-bit setting is set, else the setting capped at 100.
inline short ZRGrowthFromSetting(short setting, short own) {
  if (static_cast<unsigned short>(setting) & 0x8000u) return own;
  return setting >= 100 ? static_cast<short>(100) : setting;
}

// Byte count for error reports, capped at INT_MAX.
inline int ZRByteCount(std::int64_t count, std::size_t elementSize) {
  if (count < 0) count = 0;
  std::int64_t bytes = count * static_cast<std::int64_t>(elementSize);
  if (count != 0 && bytes / count != static_cast<std::int64_t>(elementSize)) return INT_MAX;
  return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}
