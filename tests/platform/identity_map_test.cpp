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

}  // namespace
