#include "support/ZRPointerSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace support_pointer_set_test {

namespace {

struct Base {
  virtual ~Base() = default;
  int b = 0;
};
struct Other {
  virtual ~Other() = default;
  int o = 0;
};
// Base is not at the start of Derived: a pointer to it differs from the
// object's address.
struct Derived : Other, Base {};

std::vector<int*> Members(const ZRPointerSet<int*>& set) {
  std::vector<int*> out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Random inserts and removals answer as a node-based set does, in every
// state the table goes through (growing, runs wrapping around the end,
// removals in the middle of a run).
TEST(PointerSet, AgreesWithStdSetUnderRandomChanges) {
  std::vector<int> pool(3000);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  ZRPointerSet<int*> set;
  std::set<int*> model;
  for (int step = 0; step < 40000; ++step) {
    int* p = &pool[pick(rng)];
    switch (step % 5) {
      case 0: case 1: case 2:
        ASSERT_EQ(set.insert(p).second, model.insert(p).second);
        break;
      case 3:
        ASSERT_EQ(set.erase(p), model.erase(p));
        break;
      default:
        ASSERT_EQ(set.count(p), model.count(p));
        break;
    }
    ASSERT_EQ(set.size(), model.size());
  }
  EXPECT_EQ(Members(set), std::vector<int*>(model.begin(), model.end()));
  for (int& x : pool) EXPECT_EQ(set.count(&x), model.count(&x));
  // Emptied member by member, every other member is still found.
  std::vector<int*> all(model.begin(), model.end());
  std::shuffle(all.begin(), all.end(), rng);
  for (std::size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(set.erase(all[i]), 1u);
    if (i % 97 == 0) {
      for (std::size_t j = i + 1; j < all.size(); ++j) ASSERT_EQ(set.count(all[j]), 1u);
    }
  }
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.begin(), set.end());
}

TEST(PointerSet, NullRangeSwapClearAndEraseIf) {
  int a = 0, b = 0, c = 0;
  std::vector<int*> v{&a, &b, &a, nullptr};
  ZRPointerSet<int*> set(v.begin(), v.end());
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(set.count(nullptr), 1u);
  EXPECT_FALSE(set.insert(nullptr).second);
  EXPECT_EQ(Members(set), (std::vector<int*>{std::min(&a, &b), std::max(&a, &b)}));  // walks skip null

  ZRPointerSet<int*> other;
  other.insert(&c);
  set.swap(other);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(other.size(), 3u);
  EXPECT_EQ(other.EraseIf([&](int* p) { return p == &a || p == nullptr; }), 2u);
  EXPECT_EQ(Members(other), std::vector<int*>{&b});
  other.clear();
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(other.count(&b), 0u);
  EXPECT_TRUE(other.insert(&b).second);  // usable again after clear
}

// A derived object is found under its base pointer, as a set of base
// pointers finds it.
TEST(PointerSet, ConvertsDerivedPointersToTheBase) {
  Derived d;
  ZRPointerSet<const Base*> set;
  EXPECT_TRUE(set.insert(&d).second);
  EXPECT_EQ(set.count(static_cast<const Base*>(&d)), 1u);
  EXPECT_EQ(set.count(&d), 1u);
  EXPECT_EQ(set.erase(&d), 1u);
  EXPECT_TRUE(set.empty());
}

}  // namespace support_pointer_set_test
