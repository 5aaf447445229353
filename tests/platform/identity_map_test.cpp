// The identity map against a plain hash map under random changes, with
// addresses that fit its packed slots and addresses that do not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ZRIdentityMap.h"

namespace platform_identity_map_test {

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
    if (c.erased == 0) {
      EXPECT_EQ(room, grown.Capacity()) << c.before << " + " << c.more;
    }
    else EXPECT_LE(room, grown.Capacity()) << c.before << " + " << c.more;
    EXPECT_EQ(reserved.Size(), reference.size());
    for (const auto& [k, v] : reference) ASSERT_EQ(reserved.Find(k), v);
    EXPECT_EQ(reserved.Find(keyOf(c.before + c.more + 1)), nullptr);
  }
  IdentityMap empty;
  empty.ReserveMore(0);
  EXPECT_EQ(empty.Capacity(), 0u);
}

// Room the system cannot give (far more than an address space holds) fails
// with bad_alloc and leaves every entry where it was, in the table and in the
// side map.
TEST(IdentityMapTest, RoomThatCannotBeHadLosesNoEntry) {
  IdentityMap map;
  std::unordered_map<Key, ZRPersistent*, KeyHash> reference;
  for (std::uint64_t i = 0; i < 300; ++i) {
    Key k{};
    k.high = 0x9E3779B97F4A7C15ULL * (i + 1);  // no dense runs: every entry stays in the table
    k.low = static_cast<std::uint16_t>(i * 40503u);
    ZRPersistent* object = i % 50 == 3 ? Address(0x1001) : Address((i + 1) << 4);
    map.Set(k, object);
    reference[k] = object;
  }
  const std::size_t capacity = map.Capacity();
  EXPECT_THROW(map.ReserveMore(std::size_t{1} << 50), std::bad_alloc);
  EXPECT_EQ(map.Capacity(), capacity);
  EXPECT_EQ(map.Size(), reference.size());
  for (const auto& [k, v] : reference) ASSERT_EQ(map.Find(k), v);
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

// Ids as the database hands them out (a session number and a counter) in the
// patterns projects show and in odd ones, each against a plain hash map:
// dense runs take about their addresses' bytes, other ids no more than the
// table would, and every pattern answers alike after sets, erases (of the
// object named only) and sets again.
TEST(IdentityMapTest, IdPatternsAnswerAsAPlainMapInFewBytes) {
  using Ids = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
  auto run = [](std::uint64_t session, std::uint32_t from, std::uint32_t count, std::uint32_t step, Ids& ids) {
    for (std::uint32_t i = 0; i < count; ++i) ids.emplace_back(session, from + i * step);
  };
  struct Case {
    const char* name;
    std::function<Ids(std::mt19937_64&)> ids;
    bool shuffled;
    double erased;          // share erased after the first sets
    double bytesPerEntry;   // the most the map may hold per entry after the first sets
  };
  const Case cases[] = {
      {"one dense run", [&](std::mt19937_64&) { Ids v; run(0x0102030405ULL, 1, 100000, 1, v); return v; }, false, 0, 9},
      {"one dense run shuffled", [&](std::mt19937_64&) { Ids v; run(77, 1, 100000, 1, v); return v; }, true, 0, 9},
      {"kinds in turn", [&](std::mt19937_64&) {
         Ids v;  // positions first, then their two lines each
         run(5, 1, 30000, 3, v);
         run(5, 2, 30000, 3, v);
         run(5, 3, 30000, 3, v);
         return v;
       }, false, 0, 9},
      {"several sessions", [&](std::mt19937_64&) {
         Ids v;
         for (std::uint64_t s = 1; s <= 20; ++s) run(s * 1000003, 1, 3000 + static_cast<std::uint32_t>(s) * 50, 1, v);
         return v;
       }, true, 0, 10},
      {"many sessions of a few ids", [&](std::mt19937_64&) {
         Ids v;
         for (std::uint64_t s = 1; s <= 10000; ++s) run(s, 1, 3, 1, v);
         return v;
       }, true, 0, 48},
      {"sparse counters", [&](std::mt19937_64& rng) {
         Ids v;
         for (int i = 0; i < 30000; ++i) v.emplace_back(rng() % 4, static_cast<std::uint32_t>(rng()));
         return v;
       }, false, 0, 48},
      {"a page apart", [&](std::mt19937_64&) { Ids v; run(9, 0, 20000, 512, v); return v; }, false, 0, 48},
      {"huge counters", [&](std::mt19937_64&) {
         Ids v;
         run(0xFFFFFFFFFFFFULL, 0xFFFFFFFFu - 49999, 50000, 1, v);
         run(0xFFFFFFFFFFFEULL, 0, 3000, 1, v);
         run(0, 0x7FFFFF00u, 3000, 1, v);
         return v;
       }, true, 0, 10},
      {"runs far apart in one session", [&](std::mt19937_64&) {
         Ids v;
         for (std::uint32_t r = 0; r < 30; ++r) run(3, r * 50000000u + 1, 1000, 1, v);
         return v;
       }, false, 0, 48},
      {"reuse after erase", [&](std::mt19937_64&) { Ids v; run(11, 1, 60000, 1, v); return v; }, false, 0.9, 9},
      {"erase across", [&](std::mt19937_64& rng) {
         Ids v;
         run(12, 1, 40000, 1, v);
         for (int i = 0; i < 5000; ++i) v.emplace_back(12, static_cast<std::uint32_t>(rng() % 200000));
         return v;
       }, true, 0.5, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 rng(0x5EED + std::strlen(c.name));
    Ids ids = c.ids(rng);
    if (c.shuffled) std::shuffle(ids.begin(), ids.end(), rng);
    std::vector<Key> keys;
    for (const auto& [session, counter] : ids) keys.push_back(korvel::pid::ToKey(korvel::pid::Make(session, counter)));
    IdentityMap map;
    std::unordered_map<Key, ZRPersistent*, KeyHash> reference;
    auto set = [&](const Key& k, ZRPersistent* object) {
      map.Prefetch(k);
      map.Set(k, object);
      reference[k] = object;
    };
    auto check = [&](const char* when) {
      ASSERT_EQ(map.Size(), reference.size()) << when;
      for (const Key& k : keys) {
        auto it = reference.find(k);
        ASSERT_EQ(map.Find(k), it != reference.end() ? it->second : nullptr) << when;
      }
      // Every entry once: the sorted entries met equal the sorted reference.
      using Entry = std::tuple<std::uint64_t, std::uint16_t, ZRPersistent*>;
      std::vector<Entry> met, want;
      map.ForEach([&](const Key& k, ZRPersistent* object) { met.emplace_back(k.high, k.low, object); });
      for (const auto& [k, v] : reference) want.emplace_back(k.high, k.low, v);
      std::sort(met.begin(), met.end());
      std::sort(want.begin(), want.end());
      ASSERT_TRUE(met == want) << when;
    };
    for (const Key& k : keys) set(k, rng() % 500 ? Address((rng() & 0xFFFFFFFFFULL) << 4) : RandomAddress(rng));
    EXPECT_LE(static_cast<double>(map.HeldBytes()), c.bytesPerEntry * static_cast<double>(map.Size()) + 4096.0);
    check("after the first sets");
    // Erase a share (now and then naming another object, which keeps the entry).
    for (const Key& k : keys) {
      if (std::uniform_real_distribution<double>(0, 1)(rng) >= c.erased) continue;
      auto it = reference.find(k);
      if (it == reference.end()) continue;
      ZRPersistent* named = rng() % 8 ? it->second : Address(0x7770);
      map.Erase(k, named);
      if (named == it->second) reference.erase(it);
    }
    check("after the erases");
    // Set again: some of the ids, each twice, the second time to another object.
    for (std::size_t i = 0; i < keys.size(); i += 3) set(keys[i], Address((i + 1) << 4));
    for (std::size_t i = 0; i < keys.size(); i += 3) set(keys[i], RandomAddress(rng));
    check("after setting again");
    map.Clear();
    reference.clear();
    check("after clearing");
    EXPECT_EQ(map.HeldBytes(), 0u);
  }
}

}  // namespace

}  // namespace platform_identity_map_test
