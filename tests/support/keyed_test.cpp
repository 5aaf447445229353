// Keyed collections: hash functions, small hash, open hash, dictionary, set,
// bag with its relations, and the iterators over them.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "support/ZRBag.h"
#include "support/ZRDictionary.h"
#include "support/ZRException.h"
#include "support/ZRHash.h"
#include "support/ZRNumber.h"
#include "support/ZROpenHash.h"
#include "support/ZRSet.h"
#include "support/ZRSmallHash.h"

namespace support_keyed_test {

namespace {

// Resource texts that the range errors name, and a silent message box.
class KeyedTest : public ::testing::Test {
 protected:
  // Text 2122 is what the negative-size tests compare with GetMethodText(), so their expected
  // wording is defined here and must change together with it.
  void SetUp() override {
    korvel::host::SetResourceString(2122, "negative size");
    korvel::host::SetResourceString(2094, "element reference");
    // The hook answers 1 to each request, so a raised error can't stop the run at a dialog. The
    // hook it replaces is kept for TearDown.
    previous_ = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
  }
  void TearDown() override {
    korvel::host::SetMessageBoxHook(previous_);
    korvel::host::ClearResourceStrings();
  }
  // Filled by SetUp and put back by TearDown, so the silent hook doesn't outlast the test.
  korvel::host::MessageBoxHook previous_;
};

// Runs f and hands back a copy of the range exception it raises, so that a test can check its
// texts and bounds. If none arrives, the failure is recorded without ending the test, and a
// default exception is returned, so the caller's own checks go on and probably fail as well.
template <class F>
ZRRangeException CatchRange(F f) {
  // Handlers are tried in order. The iterator handler comes first, so such an exception is
  // reported as a failure even where the range handler would also match it. Exceptions of other
  // types leave the function.
  try {
    f();
  } catch (const ZRIteratorException&) {
    ADD_FAILURE() << "iterator exception where a range exception was expected";
  } catch (const ZRRangeException& e) {
    return e;
  }
  ADD_FAILURE() << "no ZRRangeException raised";
  return ZRRangeException();
}

// Gives the reason code of the iterator exception raised by f, or -1 if f returns normally. The
// tests expect codes from 1 to 8, so -1 can't be mistaken for one of them.
template <class F>
int IteratorReason(F f) {
  try {
    f();
  } catch (const ZRIteratorException& e) {
    return e.GetReason();
  }
  return -1;
}

// Makes a pointer out of a plain number. Such pointers serve only as keys to hash and compare and
// must not be dereferenced.
void* Address(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// Sends all keys to the same starting slot, which forces collisions and makes the probe path
// predictable.
int ConstantHash(const int&) { return 3; }

// Adds up the counts directly from the table slots, skipping those that hold no entry. It doesn't
// use GetTotalCount, so comparing the two shows whether the bag's total still matches its
// contents.
template <class T>
long SumOfCounts(const ZRBag<T>& bag) {
  long sum = 0;
  for (int i = 0; i < bag.GetTable().GetSize(); ++i) {
    if (const auto* p = bag.GetSlotAt(i)) sum += p->value;
  }
  return sum;
}

// A repeated text raises the count of its element: {"a", "a", "b"} gives a bag with a twice and b
// once.
ZRBag<ZRString> MakeBag(std::initializer_list<const char*> elements) {
  ZRBag<ZRString> bag(HashString, 4, "ZRBag");
  for (const char* e : elements) bag.Add(e);
  return bag;
}

// Lists each distinct element once, whatever its count. The iterator follows the slots, whose
// order depends on the hash and the table size, so the result is sorted before tests compare it.
std::vector<ZRString> SortedElements(const ZRBag<ZRString>& bag) {
  std::vector<ZRString> out;
  for (ZRBagIterator<ZRString> it(bag); !it.IsDone(); it.Next()) out.push_back(it.Current());
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------- hashing

TEST(KeyedHash, StringHashFoldsFromTheLastCharacter) {
  // The empty text has nothing to fold and keeps the start value 0.
  EXPECT_EQ(0, HashString(""));
  EXPECT_EQ(6075, HashString("ab"));  // 61 * 'b' + 'a'
  EXPECT_EQ(98 * 61 + 97, HashString("ab"));
  // The order of characters matters: "ba" gives 61 * 97 + 98 = 6015, against 6075 for "ab".
  EXPECT_NE(HashString("ab"), HashString("ba"));
  // Characters above 127 count as negative bytes; the mask keeps the hash in 26 bits.
  const int h = HashString("\xff\xfe\x80 long text with umlauts \xe4\xf6\xfc");
  EXPECT_GE(h, 0);
  EXPECT_LE(h, 0x3FFFFFF);
  // As a negative byte, 0xff counts as -1, and -1 masked to 26 bits is 0x3FFFFFF. Taken as an
  // unsigned character it would give 255 instead.
  EXPECT_EQ((0 * 61 - 1) & 0x3FFFFFF, HashString("\xff"));
}

TEST(KeyedHash, IntegerAndByteHashes) {
  // The hash of an int is its magnitude, so 5 and -5 collide and only the key comparison tells
  // them apart in a table.
  EXPECT_EQ(5, HashInt(5));
  EXPECT_EQ(5, HashInt(-5));
  EXPECT_EQ(0, HashInt(0));
  EXPECT_EQ(7, HashInt(7u));
  EXPECT_EQ(200, HashByte(static_cast<unsigned char>(200)));
  EXPECT_EQ(12345, GetHashValue(12345u));
}

// No hash may give a slot outside the table: -2^31 has no positive magnitude and
// addresses of 2^31 and above are negative as signed words.
TEST(KeyedHash, SlotsStayInsideTheTableForExtremeKeys) {
  // The last entry lies 15 below the highest address of the platform, so it has its top bit set
  // whether pointers have 32 or 64 bits.
  const int extremes[] = {HashInt(INT_MIN), HashInt(static_cast<unsigned>(INT_MIN)),
                          GetHashValue(0x80000000u), GetHashValue(0xFFFFFFFFu),
                          GetHashValue(Address(0x80000000u)), GetHashValue(Address(0xFFFFFFF0u)),
                          GetHashValue(Address(~std::uintptr_t(0) - 15))};
  for (int hash : extremes) {
    // Size 1 leaves slot 0 as the only valid answer, and INT_MAX is the largest size an int can
    // hold. A negative hash reduced with a plain remainder would give a negative slot.
    for (int size : {1, 3, 4, 8, 16, 1000, INT_MAX}) {
      const int slot = ZRHashSlot(hash, size);
      EXPECT_GE(slot, 0) << hash << " in " << size;
      EXPECT_LT(slot, size) << hash << " in " << size;
    }
  }
}

TEST_F(KeyedTest, ExtremeKeysAreStoredAndFound) {
  // Four slots at the start, so the extreme keys have to share a very small table.
  ZROpenHash<int, int> ints(HashInt, 4);
  ints.Add(INT_MIN, 1);
  ints.Add(INT_MAX, 2);
  ints.Add(-1, 3);
  EXPECT_EQ(1, ints.GetAt(INT_MIN));
  EXPECT_EQ(2, ints.GetAt(INT_MAX));
  // Removal must reach the same slot that Add chose for INT_MIN, otherwise the key would still be
  // found afterwards.
  EXPECT_EQ(1, ints.RemoveKey(INT_MIN));
  EXPECT_EQ(0, ints.Find(INT_MIN));

  ZRBag<void*> pointers(GetHashValue, 4, "ZRBag");
  // Each of the three addresses goes in twice, which gives 3 distinct elements and a total of 6.
  // The second Add must find the entry made by the first one.
  for (std::uintptr_t a : {std::uintptr_t(0x80000000u), std::uintptr_t(0xFFFFFFF0u), std::uintptr_t(0x7FFFFFF0u)}) {
    pointers.Add(Address(a));
    pointers.Add(Address(a));
  }
  EXPECT_EQ(3, pointers.GetDistinctCount());
  EXPECT_EQ(2, pointers.GetCount(Address(0x80000000u)));
  EXPECT_EQ(6, pointers.GetTotalCount());
}

// ---------------------------------------------------------------- small hash

TEST_F(KeyedTest, SmallHashKeepsKeysSortedAndRemembersTheLastHit) {
  // The keys arrive as 5, 1, 3 and must be readable by index as 1, 3, 5. Key 3 is inserted last
  // and lands between the others, so the last hit is index 1.
  ZRSmallHash<int, double> h(8);
  EXPECT_EQ(1, h.SetAt(5, 50.0));
  EXPECT_EQ(1, h.SetAt(1, 10.0));
  EXPECT_EQ(1, h.SetAt(3, 30.0));
  ASSERT_EQ(3, h.GetCount());
  EXPECT_EQ(1, h.GetKeyAt(0));
  EXPECT_EQ(3, h.GetKeyAt(1));
  EXPECT_EQ(5, h.GetKeyAt(2));

  // The touched pair is the last hit.
  EXPECT_EQ(1, h.GetLastHitIndex());
  EXPECT_EQ(30.0, h.GetLastHitValue());

  // A successful Find moves the last hit, after which the value can be read without naming the key
  // again.
  EXPECT_EQ(1, h.Find(5));
  EXPECT_EQ(2, h.GetLastHitIndex());
  EXPECT_EQ(50.0, h.GetLastHitValue());

  // Replacing through the last hit and through the search both answer 0.
  EXPECT_EQ(0, h.SetAt(5, 55.0));
  // Key 5 is still the last hit from the Find above, so the previous call can replace it directly.
  // Key 1 isn't, so this call has to search, and it leaves index 0 as the last hit.
  EXPECT_EQ(0, h.SetAt(1, 11.0));
  EXPECT_EQ(3, h.GetCount());
  EXPECT_EQ(55.0, h.GetAt(5));
  EXPECT_EQ(11.0, h.GetAt(1));
  EXPECT_EQ(0, h.GetLastHitIndex());

  // Insertion in front moves the pairs; the last hit follows the new pair.
  EXPECT_EQ(1, h.SetAt(0, 1.0));
  // Key 0 goes in front of 1, 3 and 5, which all move up by one. A last hit left at its old index
  // would now name a different pair.
  EXPECT_EQ(0, h.GetLastHitIndex());
  EXPECT_EQ(55.0, h.GetAt(5));
  // Key 5 was at index 2 before the insertion and is now at 3.
  EXPECT_EQ(3, h.GetLastHitIndex());
}

TEST_F(KeyedTest, SmallHashInsertPositions) {
  // Without pairs, position 0 is the only place a key can go.
  ZRSmallHash<int, int> empty(0);
  EXPECT_EQ(0, empty.FindInsertPos(42));

  // The insertion position is the number of stored keys smaller than the one sought. For 25 these
  // are 10 and 20, so it is 2. For the stored key 30 it is also 2, which is the index of 30
  // itself.
  ZRSmallHash<int, int> h(8);
  for (int k : {10, 20, 30, 40}) h.SetAt(k, k);
  struct Case { int key; int pos; } cases[] = {
      {5, 0}, {10, 0}, {15, 1}, {20, 1}, {25, 2}, {30, 2}, {35, 3}, {40, 3}, {45, 4}, {INT_MIN, 0}, {INT_MAX, 4}};
  // FindIndex answers the insertion position for absent keys too: 15 gives 1, where 20 is stored.
  // The index alone therefore doesn't say whether the key exists, and it can equal the count, as
  // 45 gives 4.
  for (const Case& c : cases) {
    EXPECT_EQ(c.pos, h.FindInsertPos(c.key)) << c.key;
    EXPECT_EQ(c.pos, h.FindIndex(c.key)) << c.key;
  }

  // The search from a lower index leaves the index at the insertion position.
  int lower = 1;
  EXPECT_EQ(0, h.Find(25, lower));
  EXPECT_EQ(2, lower);
  // A miss clears the last hit, although the lower index still tells where the key would go.
  EXPECT_EQ(-1, h.GetLastHitIndex());
  // The index is both input and output: the search starts at 2 and leaves 3, where 40 was found.
  lower = 2;
  EXPECT_EQ(1, h.Find(40, lower));
  EXPECT_EQ(3, lower);
  EXPECT_EQ(3, h.GetLastHitIndex());
  lower = 2;
  EXPECT_EQ(0, h.Find(10, lower));  // below the lower index: not seen
  EXPECT_EQ(2, lower);
  // A lower index equal to the count is still allowed. The range left to search is empty, so the
  // answer is 0 and the index stays at the end, where 99 would be appended.
  lower = 4;
  EXPECT_EQ(0, h.Find(99, lower));
  EXPECT_EQ(4, lower);
  // One past the count is out of range and raises. The exception carries ZRSColl as its class
  // text, not ZRSmallHash, and reports the index that was passed in.
  lower = 5;
  ZRRangeException e = CatchRange([&] { h.Find(99, lower); });
  EXPECT_EQ("ZRSColl", e.GetClassText());
  EXPECT_EQ(5, e.GetIndex());
}

TEST_F(KeyedTest, SmallHashMissingKeyRaisesAndFindAnswersZero) {
  ZRSmallHash<ZRString, int> h(4);
  h.SetAt("Lohn", 1);
  h.SetAt("Material", 2);
  // Sets a last hit first, so that the -1 expected below shows that missed lookups drop it.
  ASSERT_EQ(1, h.Find("Lohn"));

  // A missing key is reported with the bounds 0 to -1, an empty range, since no index would have
  // been valid for it.
  ZRRangeException e = CatchRange([&] { h.GetAt("Geraet"); });
  EXPECT_EQ("ZRSmallHash", e.GetClassText());
  EXPECT_EQ("GetAt: InvalidKey", e.GetMethodText());
  EXPECT_EQ(0, e.GetLower());
  EXPECT_EQ(-1, e.GetUpper());

  EXPECT_EQ(0, h.Find("Geraet"));
  EXPECT_EQ(-1, h.GetLastHitIndex());
  // Reading the last hit while there is none raises the same error as a missing key, so callers
  // have to check the result of Find first.
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { h.GetLastHitValue(); }).GetMethodText());
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { h.Lookup("lohn"); }).GetMethodText());  // case-sensitive
  // With two pairs stored, 2 is the first index past the end. The index methods below raise the
  // same text for negative and too large values, and SetValueAt adds no pair.
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { h.GetValueAt(2); }).GetMethodText());
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { h.GetPairAt(-1); }).GetMethodText());
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { h.SetValueAt(7, 0); }).GetMethodText());
  // FindValue answers null for an absent key, so a caller can probe without handling an exception.
  EXPECT_EQ(nullptr, h.FindValue("Geraet"));
  EXPECT_EQ(2, h.GetCount());  // nothing changed
}

// The constructor refuses -1 and reports it as the index, with INT_MAX as the upper bound. Size 0
// is valid and gives an empty table.
TEST_F(KeyedTest, SmallHashNegativeSizeIsRejected) {
  ZRRangeException e = CatchRange([] { ZRSmallHash<int, int> h(-1); });
  EXPECT_EQ("ZRSmallHash", e.GetClassText());
  EXPECT_EQ("negative size", e.GetMethodText());
  EXPECT_EQ(INT_MAX, e.GetUpper());
  EXPECT_EQ(-1, e.GetIndex());
  ZRSmallHash<int, int> zero(0);
  EXPECT_EQ(0, zero.GetCount());
}

TEST_F(KeyedTest, SmallHashRemovalAndCopies) {
  ZRSmallHash<int, int> h(8);
  for (int k = 1; k <= 6; ++k) h.SetAt(k, k * 10);
  // Key 4 is at index 3 here. Removing key 2 shifts it to index 2, so the last hit has to be
  // dropped or it would point at key 5.
  ASSERT_EQ(1, h.Find(4));
  EXPECT_EQ(1, h.RemoveKey(2));
  EXPECT_EQ(-1, h.GetLastHitIndex());
  EXPECT_EQ(0, h.RemoveKey(2));
  EXPECT_EQ(40, h.GetAt(4));  // found again after the pairs moved

  // The predicate sees values, not keys: 30 and 60 belong to keys 3 and 6, which leaves 1, 4 and
  // 5. The answer is the number of pairs removed.
  EXPECT_EQ(2, h.RemoveIf([](int v) { return v == 30 || v == 60; }));
  ASSERT_EQ(3, h.GetCount());
  EXPECT_EQ(1, h.GetKeyAt(0));
  EXPECT_EQ(4, h.GetKeyAt(1));
  EXPECT_EQ(5, h.GetKeyAt(2));

  // The copy starts without a last hit and owns its pairs, so changing key 4 in it leaves 40 in
  // the source.
  ZRSmallHash<int, int> copy(h);
  EXPECT_EQ(-1, copy.GetLastHitIndex());
  copy.SetAt(4, 99);
  EXPECT_EQ(40, h.GetAt(4));
  EXPECT_TRUE(copy != h);
  copy = h;
  EXPECT_TRUE(copy == h);
  // A second name for the same table, which makes the next assignment a self-assignment. Clearing
  // the target before reading the source would lose the pairs here.
  const auto& self = copy;
  copy = self;  // self-assignment keeps the pairs
  EXPECT_EQ(3, copy.GetCount());

  // InsertAt takes a position from the caller. Keys 0 and 9 are chosen to fit their places, so the
  // keys stay ascending as 0, 1, 4, 5, 9.
  h.InsertAt(0, ZRAssoc<int, int>(0, 0));
  h.InsertAt(99, ZRAssoc<int, int>(9, 90));  // beyond the end appends
  EXPECT_EQ(5, h.GetCount());
  // Index 99 was cut down to the end of the table, and the new pair at index 4 became the last
  // hit.
  EXPECT_EQ(4, h.GetLastHitIndex());
  h.AppendPair(ZRAssoc<int, int>(10, 100));
  EXPECT_EQ(10, h.GetKeyAt(5));
  // Both calls go over the values of the whole table and leave the keys alone: 7 * 3 = 21 at index
  // 5.
  h.SetAllValues(7);
  h.MultiplyValues(3);
  EXPECT_EQ(21, h.GetValueAt(5));
  h.RemoveAll();
  EXPECT_EQ(0, h.GetCount());
  EXPECT_EQ(0, h.Find(0));
}

TEST_F(KeyedTest, SmallHashIteratesInKeyOrder) {
  ZRSmallHash<unsigned, int> h(4);
  // As signed numbers, 0x80000000 and 0xFFFFFFFF would be negative and come before 0. The expected
  // order holds only if the keys are compared as unsigned.
  for (unsigned k : {0xFFFFFFFFu, 7u, 0x80000000u, 0u}) h.SetAt(k, 1);
  std::vector<unsigned> keys;
  for (ZRSmallHashIterator<unsigned, int> it(h); !it.IsDone(); it.Next()) keys.push_back(it.CurrentKey());
  EXPECT_EQ((std::vector<unsigned>{0u, 7u, 0x80000000u, 0xFFFFFFFFu}), keys);

  // Texts compare case-sensitively: capitals sort first.
  ZRSmallHash<ZRString, int> texts(4);
  for (const char* k : {"b", "B", "a", "ab"}) texts.SetAt(k, 0);
  std::vector<ZRString> order;
  for (ZRSmallHashIterator<ZRString, int> it(texts); !it.IsDone(); it.Next()) order.push_back(it.CurrentKey());
  // A text that is the beginning of another comes before it, so "a" precedes "ab".
  EXPECT_EQ((std::vector<ZRString>{"B", "a", "ab", "b"}), order);
}

// The number operations with empty values: empty adds nothing, sums start empty.
TEST_F(KeyedTest, SmallHashNumberOperationsFollowTheEmptyRules) {
  // A default ZRNumber is empty, which is a state of its own and not the number zero.
  const ZRNumber empty;
  ZRSmallHash<int, ZRNumber> h(8);
  // AddValue inserts the key if it is missing and adds to the stored value otherwise: 5 + 1.5 =
  // 6.5.
  h.AddValue(2, ZRNumber(5));
  h.AddValue(2, ZRNumber(1.5));
  h.AddValue(3, empty);  // nothing inserted
  EXPECT_EQ(1, h.GetCount());
  EXPECT_EQ(ZRNumber(6.5), h.GetAt(2));
  // Only key 2 is stored, so the range 3 to 9 has nothing to add and the sum stays empty instead
  // of becoming 0. Reversed bounds, as in 5 to 1, act like an empty range.
  EXPECT_TRUE(h.SumRange(3, 9).IsEmpty());
  EXPECT_TRUE(h.SumRange(5, 1).IsEmpty());
  const ZRSmallHash<int, ZRNumber> none(0);
  EXPECT_TRUE(none.SumValues().IsEmpty());

  // Unlike AddValue, SetAt does store an empty value, so key 1 now exists. It contributes nothing
  // to the sums: 6.5 + 10 + 100 = 116.5.
  h.SetAt(1, empty);
  h.SetAt(4, ZRNumber(10));
  h.SetAt(7, ZRNumber(100));
  EXPECT_EQ(ZRNumber(116.5), h.SumValues());
  // Both bounds belong to the range: keys 1, 2 and 4 give empty + 6.5 + 10. The bounds needn't be
  // stored keys, as the next sum from 3 to 7 shows with 10 + 100.
  EXPECT_EQ(ZRNumber(16.5), h.SumRange(1, 4));
  EXPECT_EQ(ZRNumber(110), h.SumRange(3, 7));

  // Its keys fall before, onto, between and after those of h (1, 2, 4, 7), so the merge meets each
  // kind of position. Only key 4 is in both, which gives 4 + 4 - 1 = 7 pairs.
  ZRSmallHash<int, ZRNumber> other(8);
  other.SetAt(0, ZRNumber(1));
  other.SetAt(4, ZRNumber(1));
  other.SetAt(5, ZRNumber(1));
  other.SetAt(9, ZRNumber(1));
  h.AddAll(other);
  ASSERT_EQ(7, h.GetCount());
  const int keys[] = {0, 1, 2, 4, 5, 7, 9};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(keys[i], h.GetKeyAt(i));
  EXPECT_EQ(ZRNumber(11), h.GetAt(4));

  ZRSmallHash<int, ZRNumber> target(0);
  target.AddAll(other);  // an empty table becomes a copy
  EXPECT_TRUE(target == other);

  // The third argument multiplies and the fourth divides. A divisor of zero or an empty one leaves
  // the target as it was.
  ZRSmallHash<int, ZRNumber>::AddScaled(target, other, ZRNumber(3), ZRNumber(0));
  ZRSmallHash<int, ZRNumber>::AddScaled(target, other, ZRNumber(3), empty);
  EXPECT_TRUE(target == other);
  // Each value of other is 1, so 1 * 3 / 2 = 1.5 is added to the 1 already in target, which gives
  // 2.5.
  ZRSmallHash<int, ZRNumber>::AddScaled(target, other, ZRNumber(3), ZRNumber(2));
  EXPECT_EQ(ZRNumber(2.5), target.GetAt(9));
  // Target and source are the same table here, so each value must be read before it is
  // overwritten: 2.5 + 2.5 = 5.
  ZRSmallHash<int, ZRNumber>::AddScaled(target, target, ZRNumber(1), ZRNumber(1));
  EXPECT_EQ(ZRNumber(5), target.GetAt(9));

  target.MultiplyValues(ZRNumber(2));
  EXPECT_EQ(ZRNumber(10), target.GetAt(0));
}

// Merging tables with equal, missing and interleaved keys gives the same sums
// as adding key by key into a map.
TEST_F(KeyedTest, SmallHashMergesAgreeWithKeyByKeySums) {
  // A fixed seed repeats the same 200 rounds in each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    ZRSmallHash<int, ZRNumber> target(0), other(0);
    std::map<int, double> expected, expectedScaled;
    // Each key enters each table about half the time, so a round mixes shared keys, keys on one
    // side only and gaps. Now and then a table stays empty.
    for (int k = 0; k < 12; ++k) {
      if (rng() % 2) {
        target.SetAt(k, ZRNumber(k + 1));
        expected[k] += k + 1;
      }
      if (rng() % 2) other.SetAt(k, ZRNumber(10 * (k + 1)));
    }
    // This copy has to be taken before AddAll changes target, because both merges start from the
    // same contents.
    ZRSmallHash<int, ZRNumber> scaled(target);
    expectedScaled = expected;
    // Must be read before the merge, after which target may no longer be empty.
    const bool copied = target.IsEmpty();  // an empty table becomes a copy, without last hit
    for (int i = 0; i < other.GetCount(); ++i) {
      const int k = other.GetKeyAt(i);
      // For a key not yet in the map, operator[] starts at 0, which matches a merge that inserts
      // the missing pair.
      expected[k] += 10.0 * (k + 1);
      // Key 3 holds 40 in other, so the scaled sum gains 20. The results are all whole numbers,
      // which lets the check below compare them exactly.
      expectedScaled[k] += 0.5 * 10.0 * (k + 1);
    }
    target.AddAll(other);
    scaled.AddAllScaled(other, ZRNumber(0.5));
    for (const auto* pair : {&target, &scaled}) {
      // Picks the expected map by comparing addresses: target was merged unscaled, scaled with the
      // factor 0.5.
      const auto& want = pair == &target ? expected : expectedScaled;
      ASSERT_EQ(static_cast<int>(want.size()), pair->GetCount());
      int i = 0;
      // The map walks its keys in ascending order, so i must run through the table in step with
      // it.
      for (const auto& [k, v] : want) {
        EXPECT_EQ(k, pair->GetKeyAt(i));
        EXPECT_EQ(ZRNumber(v), pair->GetValueAt(i));
        ++i;
      }
    }
    if (!other.IsEmpty() && !copied) {  // the last key merged is the last hit
      EXPECT_EQ(other.GetKeyAt(other.GetCount() - 1), target.GetLastHit()->key);
      EXPECT_EQ(other.GetKeyAt(other.GetCount() - 1), scaled.GetLastHit()->key);
    }
  }
}

// ---------------------------------------------------------------- open hash

TEST_F(KeyedTest, OpenHashGrowsAtTheFirstFifthAndTwelfthEntry) {
  // Keys are added one at a time and the size is noted after each, so sizes[n - 1] is the size
  // once n entries are in. Each growth doubles the table: 8 with the first entry, 16 with the
  // fifth, 32 with the twelfth.
  ZROpenHash<int, int> t(HashInt, 4);
  EXPECT_EQ(4, t.GetSize());
  std::vector<int> sizes;
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(1, t.Add(k, k));
    sizes.push_back(t.GetSize());
  }
  EXPECT_EQ(8, sizes[0]);
  EXPECT_EQ(8, sizes[3]);
  EXPECT_EQ(16, sizes[4]);
  EXPECT_EQ(16, sizes[10]);
  EXPECT_EQ(32, sizes[11]);
  EXPECT_EQ(12, t.GetCount());
  // Growth gives the entries new slots, so all the keys have to be looked up again afterwards.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(k, t.GetAt(k));
  EXPECT_EQ(0, t.Add(5, 50));  // replace
  EXPECT_EQ(50, t.GetAt(5));
  EXPECT_EQ(12, t.GetCount());
}

TEST_F(KeyedTest, OpenHashDeletedSlotsKeepProbingAndAreReused) {
  ZROpenHash<int, int> t(ConstantHash, 16);  // every key starts at slot 3
  // All three keys start at slot 3, so they queue up: key 2 ends in slot 4 and key 3 lies further
  // along the same path.
  t.Add(1, 10);
  t.Add(2, 20);
  t.Add(3, 30);
  // Makes sure of the layout on which the rest of this test relies.
  ASSERT_EQ(4, t.GetSlotAt(4)->key == 2 ? 4 : -1);
  // Removal leaves a deleted mark, not an empty slot. An empty slot ends a search, and key 3 could
  // then no longer be reached.
  EXPECT_EQ(1, t.RemoveKey(2));
  EXPECT_TRUE(t.IsDeletedSlot(4));
  EXPECT_EQ(nullptr, t.GetSlotAt(4));
  EXPECT_EQ(1, t.Find(3));  // behind the deleted slot
  EXPECT_EQ(30, t.GetAt(3));
  EXPECT_EQ(0, t.RemoveKey(2));
  EXPECT_EQ(1, t.Add(4, 40));
  ASSERT_NE(nullptr, t.GetSlotAt(4));
  EXPECT_EQ(4, t.GetSlotAt(4)->key);  // took the deleted slot
  EXPECT_EQ(3, t.GetCount());
}

TEST_F(KeyedTest, OpenHashAbsentKeyInATableWithoutEmptySlots) {
  // Four keys are added and removed, leaving four deleted marks, and four more keys fill the other
  // slots. No slot is left that was never used, so a search that stops only at an empty slot would
  // run forever. It has to end after one round.
  ZROpenHash<int, int> t(HashInt, 8);
  for (int k = 0; k < 4; ++k) t.Add(k, k);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(1, t.RemoveKey(k));
  for (int k = 4; k < 8; ++k) t.Add(k, k);
  // If the table had grown, the deleted marks would be gone and the case under test with them.
  ASSERT_EQ(8, t.GetSize());
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(t.IsDeletedSlot(i) || t.GetSlotAt(i) != nullptr);
  EXPECT_EQ(0, t.RemoveKey(8));
  EXPECT_EQ(0, t.Find(16));
  EXPECT_EQ(1, t.Find(7));
  EXPECT_EQ(1, t.Add(8, 8));  // reuses a deleted slot
  EXPECT_EQ(8, t.GetAt(8));
}

TEST_F(KeyedTest, OpenHashErrors) {
  // The name given to the constructor becomes the class text of the errors, which tells the user
  // which table lacked the key.
  ZROpenHash<ZRString, int> t(HashString, 4, "Kostenarten");
  t.Add("a", 1);
  ZRRangeException e = CatchRange([&] { t.GetAt("b"); });
  EXPECT_EQ("Kostenarten", e.GetClassText());
  EXPECT_EQ("GetAt: InvalidKey", e.GetMethodText());
  EXPECT_EQ(0, e.GetLower());
  EXPECT_EQ(-1, e.GetUpper());
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { t.GetAssoc("b"); }).GetMethodText());
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { t.GetKey("b"); }).GetMethodText());
  // The failed lookups must not leave an entry for "b" behind.
  EXPECT_EQ(1, t.GetCount());

  ZRRangeException n = CatchRange([] { ZROpenHash<int, int> bad(HashInt, -3); });
  EXPECT_EQ("negative size", n.GetMethodText());
  EXPECT_EQ(-3, n.GetIndex());
}

TEST_F(KeyedTest, OpenHashOfSizeZeroStillStores) {
  // A table without slots answers 0 to Find and RemoveKey, and the first Add has to create slots
  // before it can store anything.
  ZROpenHash<int, int> t(HashInt, 0);
  EXPECT_EQ(0, t.Find(1));
  EXPECT_EQ(0, t.RemoveKey(1));
  EXPECT_EQ(1, t.Add(1, 10));
  EXPECT_EQ(10, t.GetAt(1));
  // ValueRef inserts a missing key and returns a reference to its value, so an assignment through
  // it both creates and fills the entry.
  t.ValueRef(2) = 20;
  EXPECT_EQ(20, t.GetAt(2));
}

TEST_F(KeyedTest, OpenHashCopiesAreDeepAndRemoveAllStartsSmall) {
  ZROpenHash<ZRString, ZRString> t(HashString, 4, "T");
  for (int i = 0; i < 20; ++i) t.Add(ZRString(std::to_string(i)), ZRString("v" + std::to_string(i)));
  // Leaves a deleted slot behind, so the copy below has one to reproduce. Of the 20 entries 19
  // remain.
  t.RemoveKey("3");
  ZROpenHash<ZRString, ZRString> copy(t);
  EXPECT_EQ(t.GetSize(), copy.GetSize());
  EXPECT_EQ(19, copy.GetCount());
  EXPECT_EQ("T", copy.GetName());
  for (int i = 0; i < t.GetSize(); ++i) {
    // The copy keeps the slot layout, deleted marks included. Without these marks, a search in the
    // copy could stop too early.
    EXPECT_EQ(t.IsDeletedSlot(i), copy.IsDeletedSlot(i));
    if (t.GetSlotAt(i) != nullptr) {
      EXPECT_NE(t.GetSlotAt(i), copy.GetSlotAt(i));  // own entries
    }
  }
  // GetAt returns a reference that can be written through, so a shared entry would show up as a
  // change in t.
  copy.GetAt("4") = "changed";
  EXPECT_EQ("v4", t.GetAt("4"));
  EXPECT_TRUE(copy != t);

  ZROpenHash<ZRString, ZRString> other(HashString, 4, "Other");
  // Assignment takes the contents but keeps the target's own name, whereas the copy constructor
  // takes the name too. Equality ignores the name: other equals t while they are called "Other"
  // and "T".
  other = t;
  EXPECT_TRUE(other == t);
  EXPECT_EQ("Other", other.GetName());

  // Stored pairs keep their addresses while the table grows.
  ZRAssoc<ZRString, ZRString>* stored = &t.GetAssoc("0");
  // A hundred more entries force the table to grow several times. Only the slots may move, so a
  // reference from GetAssoc stays valid across Add.
  for (int i = 100; i < 200; ++i) t.Add(ZRString(std::to_string(i)), "x");
  EXPECT_EQ(stored, &t.GetAssoc("0"));

  // Clearing also gives up the grown slots: the size is back at 4, the value this table was
  // created with. It can be filled again at once.
  t.RemoveAll();
  EXPECT_EQ(0, t.GetCount());
  EXPECT_EQ(4, t.GetSize());
  EXPECT_EQ(0, t.Find("0"));
  t.ValueRef("new") = "value";
  EXPECT_EQ("value", t.GetAt("new"));
}

// ---------------------------------------------------------------- iterators

TEST_F(KeyedTest, OpenHashIteratorWalksLiveSlotsBothWays) {
  // With 32 slots each of these keys has a slot equal to its own value, so slot order is ascending
  // key order, not the order of insertion.
  ZROpenHash<int, int> t(HashInt, 32);
  for (int k : {3, 17, 9, 30}) t.Add(k, k * 2);
  std::vector<int> forward;
  ZROpenHashIterator<int, int> it(t);
  EXPECT_EQ("ZROpenHashIterator", it.GetName());
  for (; !it.IsDone(); it.Next()) forward.push_back(it.CurrentKey());
  EXPECT_EQ((std::vector<int>{3, 9, 17, 30}), forward);  // slot order
  // At the end Next answers 0 and stays there, while Current raises with reason 1.
  EXPECT_EQ(0, it.Next());
  EXPECT_EQ(1, IteratorReason([&] { it.Current(); }));

  std::vector<int> backward;
  // Last puts a finished iterator back on the last live slot, so the same object can be used for a
  // second walk.
  for (it.Last(); !it.IsDone(); it.Previous()) backward.push_back(it.CurrentKey());
  EXPECT_EQ((std::vector<int>{30, 17, 9, 3}), backward);

  ZROpenHash<int, int> empty(HashInt, 4);
  // An iterator over a table without entries is done from the start, so a loop over it never reads
  // Current.
  ZROpenHashIterator<int, int> none(empty);
  EXPECT_TRUE(none.IsDone());
}

TEST_F(KeyedTest, IteratorContinuesAfterItsElementIsRemoved) {
  ZROpenHash<int, int> t(HashInt, 32);
  for (int k : {1, 2, 3, 4}) t.Add(k, k);
  // The table keeps its iterators informed: removing an entry changes the state of an iterator
  // standing on it.
  ZROpenHashIterator<int, int> it(t);
  it.Next();
  ASSERT_EQ(2, it.CurrentKey());
  t.RemoveKey(2);
  // State 2 means the current element is gone. Current raises that same number as its reason, but
  // the position is kept.
  EXPECT_EQ(2, it.GetState());
  EXPECT_EQ(2, IteratorReason([&] { it.Current(); }));
  // Next goes on from the vacated slot to key 3 and clears the state, so elements can be removed
  // during a walk without starting over.
  EXPECT_EQ(1, it.Next());
  EXPECT_EQ(0, it.GetState());
  EXPECT_EQ(3, it.CurrentKey());
  t.RemoveKey(1);  // another slot: no effect
  EXPECT_EQ(3, it.CurrentKey());
}

TEST_F(KeyedTest, IteratorStatesAfterGrowthClearingAssignmentAndDestruction) {
  struct Case { const char* what; int reason; };
  // One reason code for each way a table can lose the iterator's position, so a caller can tell
  // what happened.
  const Case cases[] = {{"grow", 5}, {"clear", 6}, {"assign", 7}, {"destroy", 8}};
  for (const Case& c : cases) {
    // The table lives on the heap so that the last case can destroy it while the iterator still
    // exists. HashInt is overloaded and make_unique can't choose a version by itself, hence the
    // cast.
    auto t = std::make_unique<ZROpenHash<int, int>>(static_cast<int (*)(const int&)>(HashInt), 8);
    t->Add(1, 1);
    auto it = std::make_unique<ZROpenHashIterator<int, int>>(*t);
    ASSERT_EQ(1, it->CurrentKey());
    const std::string what = c.what;
    if (what == "grow") {
      // With 19 entries the 8 slots can't be enough. Growth moves entries to other slots, so the
      // old position would mean nothing.
      for (int k = 2; k < 20; ++k) t->Add(k, k);
    } else if (what == "clear") {
      t->RemoveAll();
    } else if (what == "assign") {
      ZROpenHash<int, int> other(HashInt, 4);
      *t = other;
    } else {
      t.reset();
    }
    EXPECT_EQ(c.reason, it->GetState()) << what;
    EXPECT_EQ(c.reason, IteratorReason([&] { it->Current(); })) << what;
    // Unlike the state after a removed element, these states aren't cleared by Next. The iterator
    // has no slot from which it could go on.
    it->Next();
    EXPECT_EQ(c.reason, it->GetState()) << what << ": stays invalid until First";
    // First needs a living table, so the destroyed case skips it. After clearing and assignment
    // the table has no entries, and the state is still 0.
    if (t) {
      it->First();
      EXPECT_EQ(0, it->GetState()) << what;
    }
    // The iterator's destructor must not try to sign off from a table that is already destroyed.
    it.reset();  // after its table is gone too
  }
}

// ---------------------------------------------------------------- dictionary

TEST_F(KeyedTest, DictionaryStoresLooksUpAndCompares) {
  ZRDictionary<ZRString, int> d(HashString, 4, "ZRDictionary");
  // Add and AddPair answer 1 for a new key. SetAt below answers 0 because it only replaces the
  // value of "Lohn".
  EXPECT_EQ(1, d.Add("Lohn", 1));
  EXPECT_EQ(1, d.AddPair(ZRAssoc<ZRString, int>("Material", 2)));
  EXPECT_EQ(0, d.SetAt("Lohn", 10));
  EXPECT_EQ(2, d.GetCount());
  EXPECT_EQ(10, d.GetAt("Lohn"));
  // Only the key of the given pair is used: the 0 in it is ignored and the stored 2 comes back.
  EXPECT_EQ(2, d.GetValue(ZRAssoc<ZRString, int>("Material", 0)));
  EXPECT_EQ(1, d.ContainsKey("Material"));
  EXPECT_EQ(0, d.Contains("Geraet"));
  ZRRangeException e = CatchRange([&] { d.GetAt("Geraet"); });
  EXPECT_EQ("ZRDictionary", e.GetClassText());
  EXPECT_EQ("GetAt: InvalidKey", e.GetMethodText());
  // Lookup answers null for a missing key where GetAt raises.
  EXPECT_EQ(nullptr, d.Lookup("Geraet"));
  // operator[] creates the missing entry with the value 0 and then adds 3. Reading through it
  // would therefore also add a key.
  d["Geraet"] += 3;
  EXPECT_EQ(3, d.GetAt("Geraet"));

  ZRDictionary<ZRString, int> copy(d);
  EXPECT_TRUE(copy == d);
  copy.GetAt("Lohn") = 11;
  EXPECT_TRUE(copy != d);
  EXPECT_EQ(10, d.GetAt("Lohn"));
  copy = d;
  EXPECT_TRUE(copy == d);
  // Removal answers 1 if the key was there and 0 if not, so the second attempt isn't an error.
  EXPECT_EQ(1, copy.RemoveKey("Lohn"));
  EXPECT_EQ(0, copy.Remove("Lohn"));
  EXPECT_TRUE(copy != d);
  copy.RemoveAll();
  EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(KeyedTest, DictionaryIteratorOperations) {
  ZRDictionary<int, int> d(HashInt, 4, "ZRDictionary");
  // The values repeat as 1, 2, 0, so three keys have the value 0, four have 1 and three have 2.
  for (int k = 1; k <= 10; ++k) d.Add(k, k % 3);
  ZRDictionaryIterator<int, int> it(d);
  EXPECT_EQ("ZRDictionaryIterator", it.GetName());

  // A successful search leaves the iterator on the match, and FindNextValue continues behind it.
  // The counter below therefore starts at 1 for this first match.
  ASSERT_EQ(1, it.FindFirstValue(0));
  const int first = it.CurrentKey();
  EXPECT_EQ(0, first % 3);
  int found = 1;
  while (it.FindNextValue(0)) ++found;
  EXPECT_EQ(3, found);  // 3, 6, 9
  // The predicate type is named to say whether the function receives a value or a pair. No value
  // is above 2, so the search answers 0.
  EXPECT_EQ(0, it.FindFirst(ZRDictionaryIterator<int, int>::ValuePredicate([](const int& v) { return v > 2; })));

  ZRDictionary<int, int> ones = it.Select(ZRDictionaryIterator<int, int>::ValuePredicate([](const int& v) { return v == 1; }));
  EXPECT_EQ(4, ones.GetCount());  // 1, 4, 7, 10
  EXPECT_EQ("ZRDictionary", ones.GetName());
  // Rejecting the even keys keeps 1, 3, 5, 7 and 9 in a new dictionary.
  ZRDictionary<int, int> notEven = it.RejectKeys([](const int& k) { return k % 2 == 0; });
  EXPECT_EQ(5, notEven.GetCount());
  // Collect builds a dictionary with the same keys and new values: key 5 holds 5 % 3 = 2 and
  // becomes 4.
  ZRDictionary<int, int> doubled = it.Collect(ZRDictionaryIterator<int, int>::ValueFunction([](const int& v) { return v * 2; }));
  EXPECT_EQ(4, doubled.GetAt(5));
  EXPECT_EQ(2, d.GetAt(5));  // the walked dictionary is untouched

  // Apply, in contrast to Collect, writes the results back into the walked dictionary: key 7 now
  // holds 700.
  it.Apply(ZRDictionaryIterator<int, int>::PairFunction([](const ZRAssoc<int, int>& p, int*) { return p.key * 100; }));
  EXPECT_EQ(700, d.GetAt(7));
  // The answer is the number of pairs removed, here keys 6 to 10.
  EXPECT_EQ(5, it.RemoveIf(ZRDictionaryIterator<int, int>::PairPredicate(
                   [](const ZRAssoc<int, int>& p, int*) { return p.key > 5; })));
  EXPECT_EQ(5, d.GetCount());
  int walked = 0;
  // The walk starts again with First, since the operations above have moved the iterator.
  for (it.First(); !it.IsDone(); it.Next()) ++walked;
  EXPECT_EQ(5, walked);
}

TEST_F(KeyedTest, ContainerIteratorOutlivingItsContainer) {
  auto d = std::make_unique<ZRDictionary<int, int>>(static_cast<int (*)(const int&)>(HashInt), 4);
  d->Add(1, 1);
  ZRDictionaryIterator<int, int> it(*d);
  ASSERT_EQ(1, it.CurrentKey());
  // The iterator is a local object and outlives the dictionary. IsDone turns true, so a loop
  // simply ends, while reading the value raises with reason 8.
  d.reset();
  EXPECT_TRUE(it.IsDone());
  EXPECT_EQ(8, it.GetState());
  EXPECT_EQ(8, IteratorReason([&] { it.CurrentValue(); }));
  EXPECT_EQ(0, it.Next());
}  // the iterator goes after its dictionary without touching it

// ---------------------------------------------------------------- set

TEST_F(KeyedTest, SetOperations) {
  ZRSet<ZRString> a(HashString, 4, "ZRSet");
  EXPECT_EQ(1, a.Add("x"));
  EXPECT_EQ(0, a.Add("x"));
  a.Add("y");
  a.Add("z");
  ZRSet<ZRString> b(HashString, 4, "ZRSet");
  b.Add("y");
  b.Add("w");

  // The operations change the set they are called on, so each one works on its own copy of a = {x,
  // y, z}, with b = {y, w}.
  ZRSet<ZRString> u(a);
  u.Union(b);
  EXPECT_EQ(4, u.GetCount());
  ZRSet<ZRString> i(a);
  i.Intersection(b);
  EXPECT_EQ(1, i.GetCount());
  EXPECT_EQ(1, i.Contains("y"));
  ZRSet<ZRString> d(a);
  d.Difference(b);
  EXPECT_EQ(2, d.GetCount());
  EXPECT_EQ(0, d.Contains("y"));

  ZRSet<ZRString> self(a);
  // With itself as the argument, each operation leaves the set unchanged. This includes
  // Difference, which doesn't empty the set as the mathematical rule would.
  self.Union(self);
  self.Intersection(self);
  self.Difference(self);
  EXPECT_TRUE(self == a);
  EXPECT_EQ(1, a.Remove("x"));
  EXPECT_EQ(0, a.Remove("x"));
  EXPECT_TRUE(self != a);

  ZRSetIterator<ZRString> it(self);
  // The iterator removes z from self, leaving x and y. Select and Reject then split these two into
  // new sets and leave self alone.
  EXPECT_EQ(1, it.RemoveIf([](const ZRString& s) { return s == "z"; }));
  ZRSet<ZRString> kept = it.Select([](const ZRString& s) { return s == "x"; });
  EXPECT_EQ(1, kept.GetCount());
  EXPECT_EQ(1, it.Reject([](const ZRString& s) { return s == "x"; }).GetCount());
  self.RemoveAll();
  EXPECT_TRUE(self.IsEmpty());
}

// ---------------------------------------------------------------- bag

TEST_F(KeyedTest, BagCountsOccurrences) {
  ZRBag<ZRString> bag(HashString, 4, "ZRBag");
  // The answer is the reverse of that of ZRSet: 0 when the element is new, 1 when it was already
  // there.
  EXPECT_EQ(0, bag.Add("x"));
  EXPECT_EQ(1, bag.Add("x"));
  // Remove takes away one occurrence, so x is still in the bag with a count of 1.
  EXPECT_EQ(1, bag.Remove("x"));
  EXPECT_EQ(1, bag.GetCount("x"));
  EXPECT_EQ(1, bag.GetTotalCount());
  EXPECT_EQ(0, bag.GetCount("absent"));
  EXPECT_EQ(0, bag.Remove("absent"));
  EXPECT_EQ(0, bag.RemoveAllOccurrences("absent"));

  bag.Add("y");
  bag.Add("y");
  bag.Add("y");
  EXPECT_EQ(4, bag.GetTotalCount());
  EXPECT_EQ(2, bag.GetDistinctCount());
  // All three occurrences of y go at once, taking the total from 4 to 1. The answer is still 1: it
  // says that the element was found, not how many were removed.
  EXPECT_EQ(1, bag.RemoveAllOccurrences("y"));
  EXPECT_EQ(1, bag.GetTotalCount());
  // When the last occurrence goes, the element itself goes too, so Contains answers 0 and GetAssoc
  // raises.
  EXPECT_EQ(1, bag.Remove("x"));
  EXPECT_EQ(0, bag.Contains("x"));
  EXPECT_EQ(0, bag.GetTotalCount());
  EXPECT_EQ("GetAt: InvalidKey", CatchRange([&] { bag.GetAssoc("x"); }).GetMethodText());
  bag.Add("z");
  bag.RemoveAll();
  EXPECT_EQ(0, bag.GetTotalCount());
  EXPECT_TRUE(bag.IsEmpty());
}

// The total stays the sum of the counts through every operation; a union takes
// the larger count of an element present in both bags.
TEST_F(KeyedTest, BagTotalsStayTheSumOfCounts) {
  // The operations work in place, so the lambda builds a fresh bag for each of them.
  auto a = [] { return MakeBag({"a", "a", "a", "b", "c", "c"}); };   // a3 b1 c2
  const ZRBag<ZRString> b = MakeBag({"a", "b", "b", "b", "d"});       // a1 b3 d1

  // Larger counts win: a max(3, 1), b max(1, 3), then c 2 and d 1 from one side only, 9 in total.
  ZRBag<ZRString> u = a();
  u.Union(b);
  EXPECT_EQ(3, u.GetCount("a"));
  EXPECT_EQ(3, u.GetCount("b"));
  EXPECT_EQ(2, u.GetCount("c"));
  EXPECT_EQ(1, u.GetCount("d"));
  EXPECT_EQ(9, u.GetTotalCount());

  // Smaller counts win: a and b keep 1 each, and c goes because it is missing in the other bag.
  ZRBag<ZRString> i = a();
  i.Intersection(b);
  EXPECT_EQ(1, i.GetCount("a"));
  EXPECT_EQ(1, i.GetCount("b"));
  EXPECT_EQ(0, i.GetCount("c"));
  EXPECT_EQ(2, i.GetTotalCount());

  // Counts are subtracted: a 3 - 1 = 2, while b with 1 - 3 is dropped instead of going negative. c
  // stays at 2, so the total is 4.
  ZRBag<ZRString> d = a();
  d.Difference(b);
  EXPECT_EQ(2, d.GetCount("a"));
  EXPECT_EQ(0, d.GetCount("b"));
  EXPECT_EQ(2, d.GetCount("c"));
  EXPECT_EQ(4, d.GetTotalCount());

  // PutPair sets the count and doesn't add to it: a goes from 3 to 10. With b 1 and e 2 the total
  // is 13.
  ZRBag<ZRString> p = a();
  p.PutPair("a", 10);
  p.PutPair("e", 2);
  p.PutPair("c", 0);  // a stored element always counts at least 1
  EXPECT_EQ(10, p.GetCount("a"));
  EXPECT_EQ(0, p.Contains("c"));
  EXPECT_EQ(13, p.GetTotalCount());

  for (const ZRBag<ZRString>* bag : {&u, &i, &d, &p}) EXPECT_EQ(SumOfCounts(*bag), bag->GetTotalCount());

  // As with sets, an operation of the bag with itself changes nothing, Difference included.
  ZRBag<ZRString> self = a();
  self.Union(self);
  self.Intersection(self);
  self.Difference(self);
  EXPECT_TRUE(self == a());
  EXPECT_EQ(6, self.GetTotalCount());
}

// The relations look only at which elements occur, not how often: aab and abb give the same row as
// a bag compared with itself.
TEST_F(KeyedTest, BagRelationsTable) {
  const ZRBag<ZRString> ab = MakeBag({"a", "b"});
  const ZRBag<ZRString> abc = MakeBag({"a", "b", "c"});
  const ZRBag<ZRString> bc = MakeBag({"b", "c"});
  const ZRBag<ZRString> de = MakeBag({"d", "e"});
  const ZRBag<ZRString> aab = MakeBag({"a", "a", "b"});
  const ZRBag<ZRString> abb = MakeBag({"a", "b", "b"});
  const ZRBag<ZRString> empty = MakeBag({});

  struct Case { const ZRBag<ZRString>* a; const ZRBag<ZRString>* b; bool holds[10]; const char* name; };
  // Each column is the numeric value of a relation. Column 0 holds if all elements of the first
  // bag are in the second, and column 1 also needs the second to have more. Column 8 holds only
  // where 6 and 7 both do, that is, where each bag has an element the other lacks. With an empty
  // bag on either side no relation holds, not even column 0.
  const Case cases[] = {
      //                      0      1      2      3      4      5      6      7      8      9
      {&ab, &abc, {true, true, false, false, false, true, false, true, false, true}, "ab-abc"},
      {&abc, &ab, {false, false, false, true, true, true, true, false, false, true}, "abc-ab"},
      {&ab, &bc, {false, false, false, false, false, true, true, true, true, true}, "ab-bc"},
      {&ab, &de, {false, false, false, false, false, false, true, true, true, true}, "ab-de"},
      {&aab, &abb, {true, false, true, true, false, true, false, false, false, true}, "aab-abb"},
      {&ab, &ab, {true, false, true, true, false, true, false, false, false, true}, "same bag"},
      {&empty, &ab, {false, false, false, false, false, false, false, false, false, false}, "empty"},
      {&ab, &empty, {false, false, false, false, false, false, false, false, false, false}, "to empty"},
  };
  for (const Case& c : cases) {
    for (int code = 0; code < 10; ++code) {
      EXPECT_EQ(c.holds[code], c.a->HasRelationship(c.b, static_cast<ZRBag_Relationship>(code), 0))
          << c.name << " code " << code;
    }
    // A code past the last relation answers false instead of raising, and so does a null bag
    // below.
    EXPECT_FALSE(c.a->HasRelationship(c.b, static_cast<ZRBag_Relationship>(10), 0)) << c.name;
  }
  EXPECT_FALSE(ab.HasRelationship(nullptr, ZRBag_Union, 0));
}

TEST_F(KeyedTest, BagRelationOperationBuildsNewBags) {
  const ZRBag<ZRString> ab = MakeBag({"a", "b"});
  const ZRBag<ZRString> bc = MakeBag({"b", "c"});
  const ZRBag<ZRString> abc = MakeBag({"a", "b", "c"});

  // Relation returns a new bag that the caller owns, so the pointer goes straight into a
  // unique_ptr.
  std::unique_ptr<ZRBag<ZRString>> sym(ab.Relation(&bc, ZRBag_SymmetricDifference, 0));
  ASSERT_NE(nullptr, sym);
  EXPECT_EQ((std::vector<ZRString>{"a", "c"}), SortedElements(*sym));
  EXPECT_EQ(2, sym->GetTotalCount());
  EXPECT_EQ("ZRBag", sym->GetName());

  // In the rows marked null no bag is returned, because the relation doesn't hold, the code is
  // unknown or there is no second bag.
  struct Case { const ZRBag<ZRString>* a; const ZRBag<ZRString>* b; ZRBag_Relationship code; std::vector<ZRString> result; bool null; };
  // The four subset and superset rows all yield the elements common to both bags, here a and b.
  // The difference of a bag with itself gives null, not an empty bag, so callers must check before
  // using the result.
  const Case cases[] = {
      {&ab, &bc, ZRBag_Overlap, {"b"}, false},
      {&ab, &bc, ZRBag_Difference, {"a"}, false},
      {&ab, &bc, ZRBag_ReverseDifference, {"c"}, false},
      {&ab, &bc, ZRBag_Union, {"a", "b", "c"}, false},
      {&ab, &abc, ZRBag_Subset, {"a", "b"}, false},
      {&ab, &abc, ZRBag_ProperSubset, {"a", "b"}, false},
      {&abc, &ab, ZRBag_Superset, {"a", "b"}, false},
      {&abc, &ab, ZRBag_ProperSuperset, {"a", "b"}, false},
      {&ab, &bc, ZRBag_Subset, {}, true},
      {&ab, &ab, ZRBag_Difference, {}, true},
      {&ab, &bc, static_cast<ZRBag_Relationship>(10), {}, true},
      {&ab, nullptr, ZRBag_Union, {}, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ZRBag<ZRString>> r(c.a->Relation(c.b, c.code, 0));
    if (c.null) {
      EXPECT_EQ(nullptr, r) << c.code;
      continue;
    }
    ASSERT_NE(nullptr, r) << c.code;
    EXPECT_EQ(c.result, SortedElements(*r)) << c.code;
    // The new bag must have a correct total of its own, matching the counts it holds.
    EXPECT_EQ(SumOfCounts(*r), r->GetTotalCount()) << c.code;
  }
  EXPECT_EQ(2, ab.GetTotalCount());  // the operands are untouched
  EXPECT_EQ(2, bc.GetTotalCount());
}

TEST_F(KeyedTest, BagIteratorOperations) {
  ZRBag<int> bag(HashInt, 4, "ZRBag");
  for (int v : {1, 1, 2, 3, 3, 3, 4}) bag.Add(v);
  ZRBagIterator<int> it(bag);
  EXPECT_EQ("ZRBagIterator", it.GetName());
  long total = 0;
  // Each distinct element is visited once, so its counts have to be added: 2 + 1 + 3 + 1 = 7.
  for (; !it.IsDone(); it.Next()) total += it.CurrentCount();
  EXPECT_EQ(7, total);

  // The predicate reads the count through its pointer. Elements 1 and 3 pass with their counts 2
  // and 3, which makes a total of 5.
  ZRBag<int> many = it.Select(ZRBagIterator<int>::PairPredicate([](const ZRAssoc<int, long>&, long* count) { return *count > 1; }));
  EXPECT_EQ(2, many.GetDistinctCount());
  EXPECT_EQ(5, many.GetTotalCount());  // counts are kept
  ZRBag<int> odd = it.Reject([](const int& v) { return v % 2 == 0; });
  EXPECT_EQ(5, odd.GetTotalCount());

  // The function's result becomes the new count, and 0 removes the element while the walk goes on.
  // This leaves 1 with 4, 3 with 6 and 4 with 2, a total of 12.
  it.Apply(ZRBagIterator<int>::PairFunction([](const ZRAssoc<int, long>& p, long* count) {
    return p.key == 2 ? 0 : *count * 2;  // 2 goes, the others double
  }));
  EXPECT_EQ(0, bag.Contains(2));
  EXPECT_EQ(12, bag.GetTotalCount());
  EXPECT_EQ(SumOfCounts(bag), bag.GetTotalCount());
  it.Apply(ZRBagIterator<int>::PairFunction([](const ZRAssoc<int, long>&, long* count) { return *count / 2; }));
  EXPECT_EQ(6, bag.GetTotalCount());
  bag.Add(2);

  ASSERT_EQ(1, it.FindFirst([](const int& v) { return v == 3; }));
  EXPECT_EQ(3, it.Current());
  // For a bag the answer counts occurrences, not elements: three of 3 and one of 4. What remains
  // is 1 twice and 2 once.
  EXPECT_EQ(4, it.RemoveIf([](const int& v) { return v >= 3; }));  // occurrences
  EXPECT_EQ(3, bag.GetTotalCount());
  EXPECT_EQ(2, bag.GetDistinctCount());
}

// ---------------------------------------------------------------- model checks

// Random operation sequences against std::map: contents, order and counts agree
// after every step (deleted slots, growth and shifting pairs included).
TEST_F(KeyedTest, SmallHashAndOpenHashAgreeWithAMapModel) {
  std::mt19937 rng(4711);
  ZRSmallHash<int, int> small(0);
  ZROpenHash<int, int> open(HashInt, 4);
  std::map<int, int> model;
  for (int step = 0; step < 4000; ++step) {
    // The keys run from -32 to 31. The remainder is cast before the subtraction, since an unsigned
    // result would wrap around below 32. HashInt gives k and -k the same hash, so the open hash
    // has to deal with many collisions.
    const int key = static_cast<int>(rng() % 64) - 32;
    const int value = static_cast<int>(rng() % 1000);
    // Half of the steps write, a quarter remove and a quarter only look up.
    switch (rng() % 4) {
      case 0:
      case 1: {
        // Must be worked out before the model is updated, or the key would always seem to be
        // present.
        const int added = model.count(key) ? 0 : 1;
        EXPECT_EQ(added, small.SetAt(key, value));
        EXPECT_EQ(added, open.Add(key, value));
        model[key] = value;
        break;
      }
      case 2: {
        // Erasing by key from a map answers 0 or 1, the same answer both tables give.
        const int present = static_cast<int>(model.erase(key));
        EXPECT_EQ(present, small.RemoveKey(key));
        EXPECT_EQ(present, open.RemoveKey(key));
        break;
      }
      default:
        EXPECT_EQ(model.count(key) ? 1 : 0, small.Find(key));
        EXPECT_EQ(model.count(key) ? 1 : 0, open.Find(key));
        break;
    }
    // A wrong count ends the test at once, before later steps pile up failures that only follow
    // from it.
    ASSERT_EQ(static_cast<int>(model.size()), small.GetCount());
    ASSERT_EQ(static_cast<int>(model.size()), open.GetCount());
  }
  // The small hash is read by index in step with the ascending map, which also checks its order.
  // The open hash has no key order and is asked by key.
  int i = 0;
  for (const auto& [k, v] : model) {
    EXPECT_EQ(k, small.GetKeyAt(i));
    EXPECT_EQ(v, small.GetValueAt(i++));
    EXPECT_EQ(v, open.GetAt(k));
  }
}

TEST_F(KeyedTest, BagAgreesWithACountingModel) {
  std::mt19937 rng(815);
  ZRBag<int> bag(HashInt, 4, "ZRBag");
  ZRBag<int> other(HashInt, 4, "ZRBag");
  std::map<int, long> model;
  std::map<int, long> otherModel;
  for (int step = 0; step < 3000; ++step) {
    // With only 24 different keys, counts rise above 1 and both bags share many elements.
    const int key = static_cast<int>(rng() % 24);
    switch (rng() % 8) {
      case 0:
      case 1:
        bag.Add(key);
        ++model[key];
        break;
      case 2:
        other.Add(key);
        ++otherModel[key];
        break;
      case 3:
        // The model drops a key whose count reaches 0, as the bag does. The check in front keeps
        // operator[] from creating an absent key with a count of -1.
        if (model.count(key) && --model[key] == 0) model.erase(key);
        bag.Remove(key);
        break;
      case 4: {
        // The count is 0 to 3, so about a quarter of these calls remove the element.
        const long count = static_cast<long>(rng() % 4);
        bag.PutPair(key, count);
        if (count > 0) model[key] = count; else model.erase(key);
        break;
      }
      case 5:
        bag.Union(other);
        // A key missing in the model starts at 0, so the larger count is that of the other bag.
        // Counts there are at least 1, so no zero entry is left behind.
        for (const auto& [k, c] : otherModel) model[k] = std::max(model[k], c);
        break;
      case 6:
        if (rng() % 2) {
          bag.Intersection(other);
          // Erasing invalidates the iterator on that entry, so the loop goes on with the one erase
          // returns and advances by itself only when the entry stays.
          for (auto it = model.begin(); it != model.end();) {
            auto o = otherModel.find(it->first);
            if (o == otherModel.end()) { it = model.erase(it); continue; }
            it->second = std::min(it->second, o->second);
            ++it;
          }
        } else {
          bag.Difference(other);
          for (const auto& [k, c] : otherModel) {
            auto m = model.find(k);
            if (m == model.end()) continue;
            // Equal counts also remove the key, since the remainder would be 0.
            if (c < m->second) m->second -= c; else model.erase(m);
          }
        }
        break;
      default:
        bag.RemoveAllOccurrences(key);
        model.erase(key);
        break;
    }
    // The model's total is added up anew after each step, so an error in the bag's total shows at
    // the step that caused it.
    long total = 0;
    for (const auto& [k, c] : model) total += c;
    ASSERT_EQ(total, bag.GetTotalCount()) << "step " << step;
    ASSERT_EQ(static_cast<int>(model.size()), bag.GetDistinctCount()) << "step " << step;
  }
  // Totals could agree while single counts are wrong, so the counts are compared element by
  // element at the end.
  for (const auto& [k, c] : model) EXPECT_EQ(c, bag.GetCount(k));
}

}  // namespace

}  // namespace support_keyed_test
