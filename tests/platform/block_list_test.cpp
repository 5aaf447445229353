// The block list against a vector: appends across block boundaries, reading
// by index and in order, clearing and appending again.

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <vector>

#include "platform/ZRBlockList.h"

namespace platform_block_list_test {

namespace {

using korvel::platform::BlockList;

template <std::size_t kBlock>
void ExpectSame(const BlockList<int, kBlock>& list, const std::vector<int>& want) {
  ASSERT_EQ(list.size(), want.size());
  EXPECT_EQ(list.empty(), want.empty());
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(list[i], want[i]) << "index " << i;
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), want);
  std::size_t seen = 0;
  for (int v : list) ASSERT_EQ(v, want[seen++]);
  EXPECT_EQ(seen, want.size());
}

template <std::size_t kBlock>
void RunCases() {
  // Counts around the block boundaries, then a second round after clear.
  const std::size_t counts[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock, 3 * kBlock + 5};
  for (std::size_t count : counts) {
    BlockList<int, kBlock> list;
    std::vector<int> want;
    for (std::size_t i = 0; i < count; ++i) {
      const int v = static_cast<int>(i * 7919 % 1000003) - 500;
      list.push_back(v);
      want.push_back(v);
    }
    ExpectSame(list, want);
    list.clear();
    want.clear();
    ExpectSame(list, want);
    for (std::size_t i = 0; i < count / 2 + 1; ++i) {
      list.push_back(static_cast<int>(i));
      want.push_back(static_cast<int>(i));
    }
    ExpectSame(list, want);
  }
}

TEST(BlockListTest, AnswersAsAVector) {
  RunCases<1>();
  RunCases<4>();
  RunCases<4096>();
}

// What a save does with its lists: a set made from one, pointers read back.
TEST(BlockListTest, FillsAStandardContainerFromItsRange) {
  BlockList<const int*, 2> list;
  const int values[5] = {4, 1, 4, 2, 9};
  for (const int& v : values) list.push_back(&v);
  list.push_back(&values[0]);
  const std::set<const int*> distinct(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), 5u);
  EXPECT_EQ(*list.begin().operator->(), &values[0]);
  EXPECT_EQ(list[5], &values[0]);
}

}  // namespace

}  // namespace platform_block_list_test
