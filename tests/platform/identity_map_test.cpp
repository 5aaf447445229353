// The identity map against a plain hash map under random changes, with
// addresses that fit its packed slots and addresses that do not.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/ZRIdentityMap.h"

namespace {

using korvel::platform::IdentityMap;
using korvel::pid::Key;

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept { return korvel::pid::Hash{}(k); }
};

// The map never reads through an address, so made-up ones do.
ZRPersistent* Address(std::uint64_t bits) { return reinterpret_cast<ZRPersistent*>(static_cast<std::uintptr_t>(bits)); }

ZRPersistent* RandomAddress(std::mt19937_64& rng) {
  switch (rng() % 6) {
    case 0: return nullptr;
    case 1: return Address((rng() | 1) & 0xFFFFFFFFFFFFULL);                     // not aligned
    case 2: return Address(((rng() % 0xFFFF) + 1) << 48 | ((rng() & 0xFFFFFF) << 4));  // above 2^48
    default: return Address((rng() & 0xFFFFFFFFFFFULL) << 4);                      // an ordinary heap address
  }
}

std::map<std::pair<std::uint64_t, std::uint16_t>, ZRPersistent*> Contents(const IdentityMap& map) {
  std::map<std::pair<std::uint64_t, std::uint16_t>, ZRPersistent*> all;
  map.ForEach([&](const Key& k, ZRPersistent* object) { EXPECT_TRUE(all.emplace(std::make_pair(k.high, k.low), object).second); });
  return all;
}

TEST(IdentityMapTest, AnswersAsAPlainMapUnderRandomChanges) {
  std::mt19937_64 rng(20261215);
  IdentityMap map;
  std::unordered_map<Key, ZRPersistent*, KeyHash> reference;
  // Keys of a few sessions whose counters run on, so that the high parts repeat.
  auto randomKey = [&] {
    Key k{};
    k.high = (rng() % 3) << 40 | (rng() % 8);
    k.low = static_cast<std::uint16_t>(rng() % 3000);
    return k;
  };
  for (int step = 0; step < 60000; ++step) {
    const Key key = randomKey();
    const unsigned op = rng() % 10;
    if (op < 6) {
      ZRPersistent* object = RandomAddress(rng);
      map.Set(key, object);
      reference[key] = object;
    } else if (op < 9) {
      // Erase removes only the entry of the object named.
      auto it = reference.find(key);
      ZRPersistent* object = it != reference.end() && rng() % 2 ? it->second : RandomAddress(rng);
      map.Erase(key, object);
      if (it != reference.end() && it->second == object) reference.erase(it);
    } else if (step % 20000 == 19999) {
      map.Clear();
      reference.clear();
    }
    ASSERT_EQ(map.Find(key), reference.count(key) ? reference[key] : nullptr) << "step " << step;
    ASSERT_EQ(map.Size(), reference.size()) << "step " << step;
    if (step % 5000 == 0) {
      std::map<std::pair<std::uint64_t, std::uint16_t>, ZRPersistent*> want;
      for (const auto& [k, v] : reference) want.emplace(std::make_pair(k.high, k.low), v);
      ASSERT_EQ(Contents(map), want) << "step " << step;
    }
  }
  for (const auto& [k, v] : reference) EXPECT_EQ(map.Find(k), v);
}

// Room made ahead for entries to come: the map takes at once the capacity it
// would have grown to one entry after the other (no more memory), does not
// grow while they come, and answers as before; freed slots, addresses of the
// side map and a table not yet made included.
TEST(IdentityMapTest, RoomMadeAheadIsTheRoomGrowthWouldReach) {
  struct Case {
    int before, erased, more;
  };
  const Case cases[] = {{0, 0, 1}, {0, 0, 47}, {0, 0, 48}, {0, 0, 5000}, {10, 0, 38},
                        {1000, 0, 1}, {1000, 0, 20000}, {3000, 2500, 100}, {3000, 2900, 9000}};
  for (const Case& c : cases) {
    std::mt19937_64 rng(static_cast<unsigned>(c.before * 31 + c.more));
    auto keyOf = [](int i) {
      Key k{};
      k.high = 7;
      k.low = static_cast<std::uint16_t>(i);
      k.high |= static_cast<std::uint64_t>(i >> 16) << 20;
      return k;
    };
    IdentityMap reserved, grown;
    std::unordered_map<Key, ZRPersistent*, KeyHash> reference;
    auto set = [&](int i, ZRPersistent* object) {
      reserved.Set(keyOf(i), object);
      grown.Set(keyOf(i), object);
      reference[keyOf(i)] = object;
    };
    for (int i = 0; i < c.before; ++i) set(i, i % 97 == 5 ? Address(0x1001) : Address((rng() & 0xFFFFFFFFFULL) << 4));
    for (int i = 0; i < c.erased; ++i) {
      reserved.Erase(keyOf(i), reference[keyOf(i)]);
      grown.Erase(keyOf(i), reference[keyOf(i)]);
      reference.erase(keyOf(i));
    }
    reserved.ReserveMore(static_cast<std::size_t>(c.more));
    const std::size_t room = reserved.Capacity();
    for (int i = 0; i < c.more; ++i) {
      set(c.before + i, Address((rng() & 0xFFFFFFFFFULL) << 4));
      ASSERT_EQ(reserved.Capacity(), room) << "grew while filling room made for " << c.more;
    }
    // With freed slots the grown map may have grown once more.
    if (c.erased == 0) EXPECT_EQ(room, grown.Capacity()) << c.before << " + " << c.more;
    else EXPECT_LE(room, grown.Capacity()) << c.before << " + " << c.more;
    EXPECT_EQ(reserved.Size(), reference.size());
    for (const auto& [k, v] : reference) ASSERT_EQ(reserved.Find(k), v);
    EXPECT_EQ(reserved.Find(keyOf(c.before + c.more + 1)), nullptr);
  }
  IdentityMap empty;
  empty.ReserveMore(0);
  EXPECT_EQ(empty.Capacity(), 0u);
}

// Large tables lie in a block of their own, small ones on the heap: a table
// that grows across that line, one made large at once and one cleared and made
// small again keep every entry, read empty where nothing was set (a fresh block
// starts all empty) and free what they leave.
TEST(IdentityMapTest, LargeTablesAnswerAsSmallOnes) {
  struct Case {
    int reserve, fill, erased, refill;  // refill: after Clear, when not 0
  };
  const Case cases[] = {{0, 100000, 0, 0}, {300000, 150000, 0, 0}, {0, 110000, 55000, 0},
                        {0, 100000, 0, 1000}, {200000, 120000, 60000, 130000}};
  for (const Case& c : cases) {
    auto keyOf = [](int i) {
      Key k{};
      k.high = 0x4B4F52ULL << 24 | static_cast<std::uint64_t>(i >> 16);
      k.low = static_cast<std::uint16_t>(i);
      return k;
    };
    auto addressOf = [](int i) { return Address((static_cast<std::uint64_t>(i) + 1) << 4); };
    IdentityMap map;
    map.ReserveMore(static_cast<std::size_t>(c.reserve));
    for (int i = 0; i < c.fill; ++i) map.Set(keyOf(i), addressOf(i));
    for (int i = 0; i < c.erased; ++i) map.Erase(keyOf(2 * i), addressOf(2 * i));
    int from = 0, count = c.fill;
    if (c.refill) {
      map.Clear();
      ASSERT_EQ(map.Capacity(), 0u);
      from = c.fill;
      count = c.refill;
      for (int i = from; i < from + count; ++i) map.Set(keyOf(i), addressOf(i));
    }
    std::size_t expected = 0;
    for (int i = from; i < from + count; ++i) {
      const bool erased = !c.refill && i % 2 == 0 && i / 2 < c.erased;
      ASSERT_EQ(map.Find(keyOf(i)), erased ? nullptr : addressOf(i)) << "entry " << i;
      expected += erased ? 0 : 1;
    }
    for (int i = from + count; i < from + count + 1000; ++i) ASSERT_EQ(map.Find(keyOf(i)), nullptr);
    if (c.refill) {
      ASSERT_EQ(map.Find(keyOf(0)), nullptr);
    }
    EXPECT_EQ(map.Size(), expected);
    std::size_t seen = 0;
    map.ForEach([&](const Key&, ZRPersistent*) { ++seen; });
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
