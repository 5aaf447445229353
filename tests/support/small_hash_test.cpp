// The storage of a small hash: sixteen bytes and no block while empty, pairs
// taken in from the table itself, copies that throw.

#include "support/ZRSmallHash.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/ZRNumber.h"

namespace {

// A value whose copy throws on request and that counts the live ones.
struct Fragile {
  static inline int live = 0;
  static inline int copiesLeft = -1;  // a copy throws when this reaches 0
  int n = 0;
  Fragile() { ++live; }
  Fragile(int v) : n(v) { ++live; }  // NOLINT: converts as the numbers do
  Fragile(const Fragile& other) : n(other.n) {
    if (copiesLeft == 0) throw std::runtime_error("copy");
    if (copiesLeft > 0) --copiesLeft;
    ++live;
  }
  Fragile& operator=(const Fragile&) = default;
  ~Fragile() { --live; }
  bool operator==(const Fragile& other) const { return n == other.n; }
};

template <class V>
std::vector<int> Keys(const ZRSmallHash<int, V>& h) {
  std::vector<int> keys;
  for (int i = 0; i < h.GetCount(); ++i) keys.push_back(h.GetKeyAt(i));
  return keys;
}

}  // namespace

TEST(SmallHashStorage, TakesSixteenBytesAndTakesInItsOwnPairs) {
  EXPECT_EQ(sizeof(ZRSmallHash<int, ZRNumber>), 16u);
  ZRSmallHash<int, ZRNumber> h(8);
  EXPECT_EQ(h.GetPairs().GetData(), nullptr);  // no block until the first pair
  // A pair of its own put in front, with and without room in the block
  // (capacities 2, 4, 8, 16): the copy is taken before the pairs move.
  for (int n = 1; n <= 10; ++n) {
    if (h.IsEmpty()) {
      h.SetAt(0, ZRNumber(0.5));
    } else {
      h.InsertAt(0, h.GetPairs().ElementAt(0));
    }
    ASSERT_EQ(h.GetCount(), n);
    for (const auto& p : h.GetPairs()) {
      EXPECT_EQ(p.key, 0);
      EXPECT_EQ(p.value.GetRawValue(), 0.5);
    }
  }
  // The range error of an index outside is the collection's.
  try {
    (void)h.GetPairs().ElementAt(10);
    FAIL();
  } catch (const ZRRangeException& e) {
    EXPECT_EQ("ZRSColl", e.GetClassText());
    EXPECT_EQ(10, e.GetIndex());
  }
}

// A copy that throws while the table grows, while it is copied or assigned,
// leaves the table as it was and nothing made behind.
TEST(SmallHashStorage, ACopyThatThrowsLeavesTheTableAsItWas) {
  Fragile::live = 0;
  {
    ZRSmallHash<int, Fragile> h(4);
    for (int k : {10, 20, 30, 40, 50, 60}) h.SetAt(k, Fragile(k));  // a full block of 6 places
    const int live = Fragile::live;
    struct Case {
      int copiesBeforeThrow;
      int key;
    } cases[] = {{0, 25}, {1, 25}, {3, 5}, {7, 65}};  // copies: the pair, its place, the six moved
    for (const Case& c : cases) {
      Fragile::copiesLeft = c.copiesBeforeThrow;
      EXPECT_THROW(h.SetAt(c.key, Fragile(c.key)), std::runtime_error) << c.key;
      Fragile::copiesLeft = -1;
      EXPECT_EQ(Keys(h), (std::vector<int>{10, 20, 30, 40, 50, 60}));
      EXPECT_EQ(Fragile::live, live);
    }
    ZRSmallHash<int, Fragile> other(0);
    other.SetAt(1, Fragile(1));
    Fragile::copiesLeft = 2;
    EXPECT_THROW(other = h, std::runtime_error);
    Fragile::copiesLeft = -1;
    EXPECT_EQ(Keys(other), (std::vector<int>{1}));
    EXPECT_EQ(Keys(h), (std::vector<int>{10, 20, 30, 40, 50, 60}));
  }
  EXPECT_EQ(Fragile::live, 0);
}
