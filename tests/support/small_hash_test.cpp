// The storage of a small hash: sixteen bytes and no block while empty, pairs
// taken in from the table itself, copies that throw; a scaled merge of
// numbers with a status byte.

#include "support/ZRSmallHash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"

namespace support_small_hash_test {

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

// A table emptied for refilling keeps its large block (RemoveAll gives it
// back), destroys its values and forgets its last hit.
TEST(SmallHashStorage, EmptiedForRefillingKeepsItsBlock) {
  ZRSmallHash<int, Fragile> h(8);
  for (int k = 0; k < 40; ++k) h.SetAt(k, Fragile(k));
  ASSERT_NE(h.FindValue(39), nullptr);  // the last hit
  const int liveBefore = Fragile::live;
  const auto* block = h.GetPairs().GetData();
  h.RemoveAllKeepBlock();
  EXPECT_TRUE(h.IsEmpty());
  EXPECT_EQ(Fragile::live, liveBefore - 40);
  EXPECT_EQ(h.FindValue(39), nullptr);
  for (int k = 39; k >= 0; --k) h.SetAt(k, Fragile(2 * k));
  EXPECT_EQ(h.GetPairs().GetData(), block);
  ASSERT_EQ(h.GetCount(), 40);
  EXPECT_EQ(h.GetKeyAt(0), 0);
  EXPECT_EQ(h.GetValueAt(39).n, 78);
  h.RemoveAll();
  EXPECT_EQ(h.GetPairs().GetData(), nullptr);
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

// A scaled merge adds into the pairs it finds (they keep their status) and
// inserts the others as scaled copies of the source's pairs (with the
// source's status, an empty value included); an empty operand follows the
// empty rules, and an overflowing product raises after the pairs before it.
TEST(SmallHashScaledMerge, KeepsEachPairsStatusAndTheEmptyRules) {
  struct Pair {
    int key;
    double value;  // NaN: empty
    std::uint8_t status;
  };
  const double empty = ZRNumber::MakeEmptyDouble();
  auto make = [](std::initializer_list<Pair> pairs) {
    ZRSmallHash<int, ZRExtendedNumber> h(0);
    for (const Pair& p : pairs) {
      ZRExtendedNumber v{ZRNumber::FromRaw(p.value)};
      v.SetStatus(p.status);
      h.SetAt(p.key, v);
    }
    return h;
  };
  ZRSmallHash<int, ZRExtendedNumber> target = make({{1, 10, 2}, {3, empty, 4}, {5, 7, 2}, {8, 1, 2}});
  const ZRSmallHash<int, ZRExtendedNumber> source =
      make({{1, 2, 4}, {2, 3, 2}, {3, 4, 8}, {5, empty, 8}, {6, 1, 8}, {7, empty, 4}, {8, 6, 4}, {9, 2, 2}});
  target.AddAllScaled(source, ZRExtendedNumber(ZRNumber(0.5)));
  const Pair want[] = {{1, 11, 2}, {2, 1.5, 2}, {3, 2, 4}, {5, 7, 2}, {6, 0.5, 8},
                       {7, empty, 4}, {8, 4, 2}, {9, 1, 2}};
  ASSERT_EQ(static_cast<int>(std::size(want)), target.GetCount());
  for (int i = 0; i < target.GetCount(); ++i) {
    const Pair& w = want[i];
    EXPECT_EQ(w.key, target.GetKeyAt(i));
    const ZRExtendedNumber& v = target.GetValueAt(i);
    if (std::isnan(w.value)) EXPECT_TRUE(v.IsEmpty()) << w.key;
    else EXPECT_EQ(w.value, v.GetRawValue()) << w.key;
    EXPECT_EQ(w.status, v.GetRawStatus()) << w.key;
  }
  EXPECT_EQ(9, target.GetLastHit()->key);

  // 1e200 x 1e200 overflows at key 2: key 1 has taken its sum, the rest nothing.
  ZRSmallHash<int, ZRExtendedNumber> big = make({{1, 1, 2}, {2, 1, 2}, {3, 1, 2}});
  EXPECT_THROW(big.AddAllScaled(make({{1, 1, 2}, {2, 1e200, 2}, {3, 1, 2}}), ZRExtendedNumber(ZRNumber(1e200))),
               ZRArithOverflowException);
  EXPECT_EQ(1e200, big.GetValueAt(0).GetRawValue());
  EXPECT_EQ(1.0, big.GetValueAt(1).GetRawValue());
  EXPECT_EQ(1.0, big.GetValueAt(2).GetRawValue());
}

// A run of keys both tables hold in the same places is added four pairs at a
// time: every value must come out bit for bit as its own pair's scaled sum
// (a copy of theirs times the factor, added), keeping its status, also when
// a value is empty or the sums are too large together.
TEST(SmallHashScaledMerge, ARunOfTheSameKeysGivesEachPairsOwnSum) {
  const double e = ZRNumber::MakeEmptyDouble();
  const double big = 1.5e308;
  struct Case {
    std::vector<double> mine, theirs;
    double factor;
  };
  const Case cases[] = {
      {{1, 2.5, 3, 4}, {10, 20, 30.125, 40}, 0.37},
      {{1, 2, 3}, {10, 20, 30}, 3},                  // an odd count
      {{e, 2, 3, e, 5}, {10, 20, 30, 40, 50}, 0.5},  // empty values here
      {{1, 2, 3, 4}, {10, e, 30, 40}, 0.5},          // an empty value there
      {{big, big}, {1, 1}, 1},                       // each sum finite, both together not
      {{-0.0, 0.1}, {0.0, 0.2}, -1},
      {{1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}, 0.1},         // four and three more
      {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, e, 4, 5, 6, 7, 8}, 2},     // an empty value in the third place
      {{1, big, 3, big, 5, 6, 7, 8}, {1, 1, 1, 1, 1, 1, 1, 1}, 1},  // the four together too large
      {{1, 2, 3, 4, 5, e, 7, 8}, {1, 1, 1, 1, 1, 1, 1, 1}, 1},      // an empty value here in the second four
      {{e, e, e, e, e}, {10, -0.0, 0.0, 40, 50}, 0.5},              // every value here empty
      {{e, e, 3, e}, {e, 20, 30, 40}, 2},                           // empty here and there in one four
      {{e, big, 3, 4}, {1, 0.5, e, 1}, -1},                         // empty here among large and empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    ZRSmallHash<int, ZRExtendedNumber> mine(0), theirs(0);
    for (int k = 0; k < static_cast<int>(c.mine.size()); ++k) {
      ZRExtendedNumber v{ZRNumber::FromRaw(c.mine[static_cast<size_t>(k)])};
      v.SetStatus(ZRStatusOwn);
      mine.SetAt(k, v);
      theirs.SetAt(k, ZRExtendedNumber(ZRNumber::FromRaw(c.theirs[static_cast<size_t>(k)])));
    }
    mine.AddAllScaled(theirs, ZRExtendedNumber(ZRNumber(c.factor)));
    ASSERT_EQ(static_cast<int>(c.mine.size()), mine.GetCount());
    for (int k = 0; k < mine.GetCount(); ++k) {
      ZRNumber want = ZRNumber::FromRaw(c.mine[static_cast<size_t>(k)]);
      ZRNumber scaled = ZRNumber::FromRaw(c.theirs[static_cast<size_t>(k)]);
      scaled *= ZRNumber(c.factor);
      want += scaled;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(want.GetRawValue()),
                std::bit_cast<std::uint64_t>(mine.GetValueAt(k).GetRawValue()))
          << k;
      EXPECT_EQ(ZRStatusOwn, mine.GetValueAt(k).GetRawStatus()) << k;
    }
  }
}

}  // namespace support_small_hash_test
