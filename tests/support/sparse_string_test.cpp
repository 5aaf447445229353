// A sparse text reads like a text, holds nothing while empty (an empty text
// written into it lets its storage go) and copies its text.

#include "support/ZRSparseString.h"

#include <gtest/gtest.h>

#include <utility>

namespace support_sparse_string_test {

TEST(ZRSparseString, ReadsWritesComparesAndCopiesLikeAText) {
  ZRSparseString s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Get(), ZRString());
  EXPECT_EQ(s.GetLength(), 0);
  const ZRString* emptyText = &s.Get();

  s = ZRString("Bemerkung");
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_EQ(s.GetLength(), 9);
  EXPECT_EQ(s[0], 'B');
  EXPECT_TRUE(s == ZRString("Bemerkung"));
  EXPECT_TRUE(ZRString("Bemerkung") == s);
  EXPECT_TRUE(s != ZRString("x"));

  ZRSparseString copy(s);
  ZRSparseString assigned;
  assigned = s;
  s = ZRString("anders");
  EXPECT_EQ(copy.Get(), "Bemerkung");  // copies keep their own text
  EXPECT_EQ(assigned.Get(), "Bemerkung");
  EXPECT_TRUE(copy == assigned);

  // An empty text leaves nothing behind, from a copy or a move alike.
  ZRString empty;
  s = empty;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(&s.Get(), emptyText);
  copy = ZRString();
  EXPECT_TRUE(copy.IsEmpty());
  assigned.Empty();
  EXPECT_TRUE(assigned.IsEmpty());
  EXPECT_TRUE(assigned == copy);

  ZRString text("verschoben");
  ZRSparseString moved;
  moved = std::move(text);
  ZRSparseString target(std::move(moved));
  EXPECT_EQ(target.Get(), "verschoben");
  const ZRString& read = target;
  EXPECT_EQ(read, "verschoben");
  const ZRSparseString& alias = target;
  target = alias;  // assigning itself keeps the text
  EXPECT_EQ(target.Get(), "verschoben");
}

}  // namespace support_sparse_string_test
