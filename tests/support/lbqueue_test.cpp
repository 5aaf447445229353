// The list-based array, its iterator and the double-ended queue over it.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "support/CollectionTestEnv.h"
#include "support/ZRLBADQueue.h"
#include "support/ZRLBArray.h"

namespace support_lbqueue_test {

namespace {

// Gives each message id a predictable text, "R" followed by the id, so a test can tell from the
// fault which message was used. SetUp runs before the first test, and gtest owns and deletes the
// registered object, so g_queueEnv must not be deleted here.
class QueueTextsEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    // A test that expects another R text needs its id added to this list first.
    for (unsigned id : {2112u, 2113u, 2114u, 2115u, 2126u, 2127u, 2128u, 2132u, 2134u, 2135u, 2136u}) {
      korvel::host::SetResourceString(id, "R" + std::to_string(id));
    }
  }
};
::testing::Environment* const g_queueEnv = ::testing::AddGlobalTestEnvironment(new QueueTextsEnv);

// A small deterministic generator, so failures repeat.
struct Lcg {
  // The seed is the whole state, so the same seed gives the same sequence on each run.
  std::uint32_t state;
  int Below(int n) {
    state = state * 1664525u + 1013904223u;
    // The low bits of a generator that wraps modulo 2^32 repeat after short cycles, so the lowest
    // eight are dropped. What remains fits in 24 bits and the cast stays non-negative. n must be
    // positive; n = 8 gives 0 to 7.
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

// Copies the elements out through GetAt in ascending order, so a whole array can be compared with
// a vector in one expectation.
template <class T>
std::vector<T> Contents(const ZRLBArray<T>& array) {
  std::vector<T> out;
  for (int i = 0; i < array.GetSize(); ++i) out.push_back(array.GetAt(i));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Queue

TEST(LBADQueue, EmptyQueueFaultsCarryTheirNumbersAndTheQueueName) {
  ZRLBADQueue<int> queue("Q");
  // The lower bound is not a field because each case expects 0.
  struct Case {
    const char* what;
    std::function<void()> op;
    std::string method;
    int upper;
    int index;
  };
  // The takes and peeks report upper 0 on an empty queue, while the index-based calls report the
  // last valid index, count - 1 = -1. SetBack also aims at index count - 1, which is why its index
  // is -1 where SetFront has 0.
  const std::vector<Case> cases = {
      {"PopFront", [&] { queue.PopFront(); }, "R2112", 0, 0},
      {"PeekFront", [&] { queue.PeekFront(); }, "R2113", 0, 0},
      {"PopBack", [&] { queue.PopBack(); }, "R2114", 0, 0},
      {"PeekBack", [&] { queue.PeekBack(); }, "R2115", 0, 0},
      {"SetFront", [&] { queue.SetFront(1); }, "R2128", -1, 0},
      {"SetBack", [&] { queue.SetBack(1); }, "R2128", -1, -1},
      {"GetAt", [&] { queue.GetAt(0); }, "R2136", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RangeFault fault = CatchRange(c.op);
    EXPECT_EQ("Q", fault.className);
    EXPECT_EQ(c.method, fault.method);
    EXPECT_EQ(0, fault.lower);
    EXPECT_EQ(c.upper, fault.upper);
    EXPECT_EQ(c.index, fault.index);
  }
  EXPECT_EQ(0, queue.GetCount()) << "a refused take leaves the count alone";
  EXPECT_EQ(1, queue.IsEmpty());

  queue.PushBack(4);
  // With one element the valid range is 0 to 0, so index 1 is refused and the fault reports upper
  // 0.
  RangeFault beyond = CatchRange([&] { queue.GetAt(1); });
  EXPECT_EQ("R2136", beyond.method);
  EXPECT_EQ(0, beyond.upper);
  EXPECT_EQ(1, beyond.index);
  EXPECT_EQ("ZRLBADQueue", ZRLBADQueue<long>().GetName());
}

// Applies the same random operations to the queue and to a std::deque and compares what they
// return.
TEST(LBADQueue, BehavesAsADoubleEndedQueue) {
  ZRLBADQueue<int> queue("Q");
  std::deque<int> reference;
  Lcg rng{12345};
  for (int step = 0; step < 4000; ++step) {
    // While the reference is empty only the two pushes can be drawn, because front, back and the
    // pops of an empty std::deque are undefined. Otherwise op runs from 0 to 7, with 7 going to
    // the default case.
    const int op = rng.Below(reference.empty() ? 2 : 8);
    const int value = rng.Below(1000);
    switch (op) {
      case 0: queue.PushFront(value); reference.push_front(value); break;
      case 1: queue.PushBack(value); reference.push_back(value); break;
      case 2: EXPECT_EQ(reference.front(), queue.PopFront()); reference.pop_front(); break;
      case 3: EXPECT_EQ(reference.back(), queue.PopBack()); reference.pop_back(); break;
      case 4: queue.SetFront(value); reference.front() = value; break;
      case 5: queue.SetBack(value); reference.back() = value; break;
      case 6: {
        const int index = rng.Below(static_cast<int>(reference.size()));
        EXPECT_EQ(reference[index], queue.GetAt(index));
        break;
      }
      default:
        EXPECT_EQ(reference.front(), queue.PeekFront());
        EXPECT_EQ(reference.back(), queue.PeekBack());
    }
    // Stops at the first difference in count, since the remaining steps would only compare
    // containers that have already drifted apart.
    ASSERT_EQ(static_cast<int>(reference.size()), queue.GetCount()) << "step " << step;
  }
  queue.Clear();
  EXPECT_EQ(0, queue.GetCount());
  EXPECT_EQ(1, queue.IsEmpty());
  // A cleared queue must be usable again; its single element is both front and back.
  queue.PushFront(9);
  EXPECT_EQ(9, queue.PeekBack());
}

TEST(LBADQueue, EqualityAndCopiesCompareValuesAndOwnTheirArrays) {
  ZRLBADQueue<long> a;
  ZRLBADQueue<long> b;
  EXPECT_EQ(1, a == b);
  a.PushBack(1);
  a.PushBack(2);
  // b is filled from the front, 2 and then 1, and ends as 1, 2 like a. Equality therefore depends
  // on the order of the values and not on which end they entered.
  b.PushFront(2);
  EXPECT_EQ(1, a != b);
  b.PushFront(1);
  EXPECT_EQ(1, a == b);
  EXPECT_EQ(0, a != b);
  b.SetBack(3);
  EXPECT_EQ(0, a == b);

  ZRLBADQueue<long> copy(a);
  copy.PopFront();
  EXPECT_EQ(2, a.GetCount());
  EXPECT_EQ(1, copy.GetCount());
  // copy now holds 1, 3. Clearing b afterwards must not reach it, which shows that assignment
  // duplicates the elements.
  copy = b;
  EXPECT_EQ(1, copy == b);
  b.Clear();
  EXPECT_EQ(2, copy.GetCount());
  EXPECT_EQ(3, copy.PeekBack());
}

// ---------------------------------------------------------------------------
// List-based array

TEST(LBArray, ConstructionFaultsAndEmptyAccess) {
  RangeFault negative = CatchRange([] { ZRLBArray<int> array(-3, "Arr"); });
  EXPECT_EQ("R2126", negative.method);
  EXPECT_EQ("Arr", negative.className);
  EXPECT_EQ(0, negative.lower);
  EXPECT_EQ(INT_MAX, negative.upper);
  EXPECT_EQ(-3, negative.index);

  ZRLBArray<int> sized(3, "Arr");
  EXPECT_EQ(3, sized.GetSize());
  // Elements of an array constructed with a size start at 0.
  EXPECT_EQ(0, sized.GetAt(2));

  ZRLBArray<int> empty(0, "Arr");
  EXPECT_EQ(-1, empty.GetUpperBound());
  EXPECT_EQ("R2134", CatchRange([&] { empty.GetHead(); }).method);
  EXPECT_EQ("R2135", CatchRange([&] { empty.GetTail(); }).method);
  EXPECT_EQ("R2127", CatchRange([&] { empty.GetAt(0); }).method);
  EXPECT_EQ("R2128", CatchRange([&] { empty.SetAt(0, 1); }).method);
  RangeFault remove = CatchRange([&] { sized.RemoveAt(3); });
  EXPECT_EQ("R2132", remove.method);
  EXPECT_EQ(2, remove.upper);
  EXPECT_EQ(3, remove.index);
  // RemoveAll answers 0 when there was nothing to remove and 1 when there was.
  EXPECT_EQ(0, empty.RemoveAll());
  EXPECT_EQ(1, sized.RemoveAll());
  EXPECT_EQ(0, sized.GetSize());
}

// Random access after every kind of change exercises the remembered position
// from both ends and both directions.
TEST(LBArray, RandomAccessMatchesAVectorThroughAllChanges) {
  ZRLBArray<std::string> array(0, "Arr");
  std::vector<std::string> reference;
  Lcg rng{777};
  for (int step = 0; step < 6000; ++step) {
    const int size = static_cast<int>(reference.size());
    const int op = rng.Below(size == 0 ? 2 : 6);
    // The step number makes each stored value unique, so an element in the wrong place cannot
    // match by accident.
    const std::string value = std::to_string(step);
    if (op == 0) {
      array.AddHead(value);
      reference.insert(reference.begin(), value);
    } else if (op == 1) {
      array.AddTail(value);
      reference.push_back(value);
    } else if (op == 2) {
      const int index = rng.Below(size);
      array.RemoveAt(index);
      reference.erase(reference.begin() + index);
    } else if (op == 3) {
      const int index = rng.Below(size);
      array.SetAt(index, value);
      reference[index] = value;
    } else {
      // A short run of reads near a random place, then far jumps.
      int index = rng.Below(size);
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(reference[index], array.GetAt(index)) << "step " << step << " index " << index;
        // Moves by -1, 0 or +1 with wrap-around. Adding size - 1 keeps the sum non-negative: with
        // size 5, index 0 and a draw of 0 the next index is 4, a jump from head to tail.
        index = (index + rng.Below(3) + size - 1) % size;
      }
      ASSERT_EQ(reference.front(), array.GetHead());
      ASSERT_EQ(reference.back(), array.GetTail());
    }
    // size was taken before the change; the conditions count as 0 or 1, so an add expects size + 1
    // and a removal size - 1.
    ASSERT_EQ(size + (op == 0 || op == 1) - (op == 2), array.GetSize());
  }
  EXPECT_EQ(reference, Contents(array));

  ZRLBArray<std::string> copy(array);
  EXPECT_TRUE(copy == array);
  copy.SetAt(0, "changed");
  EXPECT_TRUE(copy != array);
  EXPECT_EQ(reference, Contents(array));
}

TEST(LBArray, IteratorFollowsRemovalsAndInsertions) {
  ZRLBArray<int> array(0, "Arr");
  for (int v : {10, 20, 30, 40, 50}) array.AddTail(v);
  ZRLBArrayIterator<int> it(array);
  EXPECT_EQ(1, it.GetRegistrationNumber());
  EXPECT_EQ("ZRLBArrayIterator", std::string(it.GetName()));
  EXPECT_EQ(10, it.Current());
  it.Next();
  it.Next();
  ASSERT_EQ(30, it.Current());

  // Removing the current element: the walk goes on with the one after it.
  array.RemoveAt(2);
  // The array is now 10, 20, 40, 50. Next must land on 40 and not skip ahead to 50.
  EXPECT_EQ(1, it.Next());
  EXPECT_EQ(40, it.Current());

  // Removing before the position and inserting at the head keep the element.
  array.RemoveAt(0);
  EXPECT_EQ(40, it.Current());
  array.AddHead(5);
  EXPECT_EQ(40, it.Current());
  // The array is 5, 20, 40, 50, so the position has followed 40 from index 1 to index 2.
  EXPECT_EQ(2, it.GetPosition());
  array.AddTail(60);
  EXPECT_EQ(1, it.Next());
  EXPECT_EQ(50, it.Current());
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(40, it.Current());

  // Removing the element just before the current one, then stepping back.
  array.RemoveAt(1);  // 20
  EXPECT_EQ(40, it.Current());
  EXPECT_EQ(1, it.Previous());
  EXPECT_EQ(5, it.Current());
  // Stepping back from the head returns 0 and ends the walk.
  EXPECT_EQ(0, it.Previous());
  EXPECT_EQ(1, it.IsDone());

  it.First();
  std::vector<int> seen;
  for (; !it.IsDone(); it.Next()) seen.push_back(it.Current());
  EXPECT_EQ((std::vector<int>{5, 40, 50, 60}), seen);
  int index = -1;
  // The finished walk stands one past the last of four elements, so the fault reports index 4.
  EXPECT_EQ(1, CatchIteratorReason([&] { it.Current(); }, &index));
  EXPECT_EQ(4, index);

  // Removing every element while walking.
  it.First();
  while (!it.IsDone()) {
    // Next has to follow each removal to reach the successor. If it stepped one element too far,
    // some would survive and the final size would not be 0.
    array.RemoveAt(it.GetPosition());
    it.Next();
  }
  EXPECT_EQ(0, array.GetSize());
}

TEST(LBArray, IteratorLearnsOfClearingOverwritingAndDestruction) {
  // Held by pointer so that the array can be destroyed while both iterators are still alive.
  auto array = std::make_unique<ZRLBArray<int>>(0, "Arr");
  for (int v : {1, 2, 3}) array->AddTail(v);
  ZRLBArrayIterator<int> first(array.get());
  ZRLBArrayIterator<int> second(array.get());
  EXPECT_EQ(2, second.GetRegistrationNumber());
  second.Next();
  EXPECT_EQ(2, second.Current());

  array->RemoveAll();
  EXPECT_EQ(ZRIT_ALL_REMOVED, first.GetState());
  // The reason carried by the fault is the iterator's state.
  EXPECT_EQ(ZRIT_ALL_REMOVED, CatchIteratorReason([&] { second.Current(); }));
  array->AddTail(7);
  // First restarts the walk on the new contents, here the single 7.
  second.First();
  EXPECT_EQ(7, second.Current());

  ZRLBArray<int> other(0, "Other");
  other.AddTail(8);
  other.AddTail(9);
  *array = other;
  EXPECT_EQ(ZRIT_OVERWRITTEN, second.GetState());
  // Next must not clear the overwritten state, or the walk would go on over elements it never
  // started from.
  second.Next();
  EXPECT_EQ(ZRIT_OVERWRITTEN, CatchIteratorReason([&] { second.Current(); }))
      << "an overwritten walk stays invalid until First";
  second.First();
  EXPECT_EQ(8, second.Current());

  array.reset();
  EXPECT_EQ(ZRIT_DESTROYED, first.GetState());
  // The destroyed array clears the iterator's pointer to it, so IsDone can still be asked and
  // answers 1.
  EXPECT_EQ(nullptr, first.GetArray());
  EXPECT_EQ(1, first.IsDone());
  EXPECT_EQ(ZRIT_DESTROYED, CatchIteratorReason([&] { second.Current(); }));
  // Both iterators now go out of scope after their array: nothing to unregister from.
}

}  // namespace support_lbqueue_test
