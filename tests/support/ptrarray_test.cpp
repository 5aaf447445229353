// Pointer arrays, the iterator state model, dependent iterators and the
// sorting functions of pointer arrays.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "support/CollectionTestEnv.h"
#include "support/ZRCollectionRules.h"
#include "support/ZRDependentIterators.h"
#include "support/ZRIterator.h"
#include "support/ZRPtrArray.h"
#include "support/ZRVoidPtrArray.h"

namespace support_ptrarray_test {

namespace {

// Only the addresses of these objects matter, their values are never read. P(i) needs i from 0 to
// 63, and two different ids give two different pointers.
int g_objects[64];
int* P(int i) { return &g_objects[i]; }

std::vector<int*> Contents(const ZRPtrArray<int*>& a) {
  return std::vector<int*>(a.begin(), a.end());
}

// Elements are added one at a time, so the capacity is the one that growth by Add leaves: two ids
// end in a full block of 2 places, which the self-append test depends on.
ZRPtrArray<int*> Make(std::initializer_list<int> ids) {
  ZRPtrArray<int*> a;
  for (int i : ids) a.Add(P(i));
  return a;
}

}  // namespace

TEST(ZRCollectionRulesTest, CapacityAndShrinkLimit) {
  struct Case { int required; int capacity; };
  // At 30 % growth the small sizes 1, 5 and 7 double, while from 8 on the percentage counts and
  // the fraction is dropped: 8 * 1.3 = 10.4 gives 10, 11 * 1.3 = 14.3 gives 14. Zero and negative
  // requests still give one place.
  for (Case c : {Case{-3, 1}, Case{0, 1}, Case{1, 2}, Case{5, 10}, Case{7, 14}, Case{8, 10},
                 Case{10, 13}, Case{11, 14}, Case{20, 26}, Case{100, 130}}) {
    EXPECT_EQ(ZRComputeCapacity(c.required, 30), c.capacity) << "required " << c.required;
  }
  // A growth below 1 % still adds one place.
  EXPECT_EQ(ZRComputeCapacity(50, 1), 51);
  EXPECT_EQ(ZRComputeCapacity(50, 0), 51);
  // The limit is a truncated share of the capacity, 50/80 at 30 % growth: 13 * 50 / 80 = 8.125
  // gives 8. A block of 13 made for 10 elements thus outlasts the first removal, since 9 is above
  // 8.
  EXPECT_EQ(ZRComputeShrinkLimit(13, 30), 8);
  EXPECT_EQ(ZRComputeShrinkLimit(40, 30), 25);
  EXPECT_EQ(ZRComputeShrinkLimit(51, 0), 50);  // growth below 2 counts as 1
  // Huge requests never wrap into a small block.
  EXPECT_EQ(ZRComputeCapacity(INT_MAX, 30), INT_MAX);
  // 100000000 * 30 is 3000000000, more than a 32-bit int holds, although the final capacity fits.
  // The percentage must therefore be applied in a wider type.
  EXPECT_EQ(ZRComputeCapacity(100000000, 30), 130000000);
  EXPECT_EQ(ZRComputeShrinkLimit(INT_MAX, 30), static_cast<int>(static_cast<long long>(INT_MAX) * 50 / 80));
  // Growth settings: bit 15 keeps the own percentage, others are capped at 100.
  EXPECT_EQ(ZRGrowthFromSetting(-1, 30), 30);
  // -1 has bit 15 set, hence the 30 above. 50 has it clear and is taken as it is.
  EXPECT_EQ(ZRGrowthFromSetting(50, 30), 50);
  EXPECT_EQ(ZRGrowthFromSetting(250, 30), 100);
}

TEST(ZRVoidPtrArrayTest, ConstructionAndFirstAdd) {
  ZRVoidPtrArray empty;
  // An array without elements has no block at all. The first Add obtains one, and a request for 1
  // place gives 2.
  EXPECT_EQ(empty.GetCapacity(), 0);
  EXPECT_EQ(empty.GetData(), nullptr);
  EXPECT_EQ(empty.GetUpperBound(), -1);
  EXPECT_EQ(empty.GetGrowth(), 30);
  EXPECT_EQ(empty.Add(P(1)), 0);
  EXPECT_EQ(empty.GetCapacity(), 2);

  ZRVoidPtrArray three(3);
  // The size constructor takes its capacity by the growth rule, 3 doubling to 6, and its elements
  // start as null.
  EXPECT_EQ(three.GetSize(), 3);
  EXPECT_EQ(three.GetCapacity(), 6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three.GetAt(i), nullptr);

  // A negative size is refused during construction. The fault then carries INT_MAX as upper bound
  // instead of a size minus 1, and names ZRPtrArray although the object is a ZRVoidPtrArray.
  RangeFault f = CatchRange([] { ZRVoidPtrArray bad(-2); });
  EXPECT_EQ(f.lower, 0);
  EXPECT_EQ(f.upper, 2147483647);
  EXPECT_EQ(f.index, -2);
  EXPECT_EQ(f.className, "ZRPtrArray");
  EXPECT_EQ(f.method, "R2005");
}

TEST(ZRVoidPtrArrayTest, RangeErrorsLeaveTheArrayUnchanged) {
  struct Case {
    const char* what;
    std::function<void(ZRPtrArray<int*>&)> op;
    int upper, index;
    const char* className;
    const char* method;
  };
  // The class name shows which layer made the check: GetAt, ElementAt and operator[] are checked
  // in the typed class, the changing calls in ZRVoidPtrArray. The reported index is the place that
  // would be touched, so InsertAfter(5) reports 6. InsertAt does not append: an index equal to the
  // size is already out of range.
  std::vector<Case> cases = {
      {"GetAt past end", [](ZRPtrArray<int*>& a) { a.ZRVoidPtrArray::GetAt(3); }, 2, 3, "ZRVoidPtrArray", "R2006"},
      {"typed GetAt", [](ZRPtrArray<int*>& a) { a.GetAt(-1); }, 2, -1, "ZRPtrArray", "R2006"},
      {"typed ElementAt", [](ZRPtrArray<int*>& a) { a.ElementAt(7); }, 2, 7, "ZRPtrArray", "R2094"},
      {"operator[]", [](ZRPtrArray<int*>& a) { a[3] = nullptr; }, 2, 3, "ZRPtrArray", "R2094"},
      {"SetAt", [](ZRPtrArray<int*>& a) { a.SetAt(-1, P(9)); }, 2, -1, "ZRVoidPtrArray", "R2007"},
      {"SetAtGrow negative", [](ZRPtrArray<int*>& a) { a.SetAtGrow(-4, P(9)); }, 2, -4, "ZRVoidPtrArray", "R2008"},
      {"InsertAt at size", [](ZRPtrArray<int*>& a) { a.InsertAt(3, P(9)); }, 2, 3, "ZRVoidPtrArray", "R2009"},
      {"InsertAfter past end", [](ZRPtrArray<int*>& a) { a.InsertAfter(5, P(9)); }, 2, 6, "ZRVoidPtrArray", "R2009"},
      {"RemoveAt", [](ZRPtrArray<int*>& a) { a.RemoveAt(3); }, 2, 3, "ZRVoidPtrArray", "R2010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own array, so a case that did change it could not disturb the next one.
    ZRPtrArray<int*> a = Make({1, 2, 3});
    int capacity = a.GetCapacity();
    RangeFault f = CatchRange([&] { c.op(a); });
    EXPECT_EQ(f.lower, 0);
    EXPECT_EQ(f.upper, c.upper);
    EXPECT_EQ(f.index, c.index);
    EXPECT_EQ(f.className, c.className);
    EXPECT_EQ(f.method, c.method);
    EXPECT_EQ(Contents(a), (std::vector<int*>{P(1), P(2), P(3)}));
    // Comparing the contents alone would miss a call that enlarges the block first and checks the
    // index afterwards.
    EXPECT_EQ(a.GetCapacity(), capacity);
  }
  ZRPtrArray<int*> empty;
  // RemoveHead reports its own number, not the R2010 of RemoveAt. The upper bound of an empty
  // array is 0 - 1 = -1, so index 0 is out of range too.
  RangeFault f = CatchRange([&] { empty.RemoveHead(); });
  EXPECT_EQ(f.index, 0);
  EXPECT_EQ(f.upper, -1);
  EXPECT_EQ(f.method, "R2016");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZRVoidPtrArrayTest, InsertRemoveAndShrink) {
  ZRPtrArray<int*> a;
  // Step by step the ids read 2; 1 2; 1 2 4; 1 2 3 4; 1 9 2 3 4. InsertAfter accepts the upper
  // index and appends there, while InsertAt needs an existing place.
  a.AddHead(P(2));             // empty: appends
  a.AddHead(P(1));             // else inserts at 0
  a.InsertAfter(1, P(4));      // at the upper index: appends
  a.InsertAt(2, P(3));
  a.InsertAfter(-1 + 1, P(9)); // after index 0
  EXPECT_EQ(Contents(a), (std::vector<int*>{P(1), P(9), P(2), P(3), P(4)}));
  a.RemoveAt(1);
  EXPECT_EQ(a.RemoveHead(), P(1));
  EXPECT_EQ(Contents(a), (std::vector<int*>{P(2), P(3), P(4)}));
  EXPECT_EQ(a.Find(P(4)), 2);
  EXPECT_EQ(a.Find(P(9)), -1);

  // Removal gives storage back once the size falls to the shrink limit.
  ZRPtrArray<int*> big;
  for (int i = 0; i < 7; ++i) big.Add(P(i));
  // 7 elements double to 14 places, and 14 * 50 / 80 = 8.75 gives the limit 8. Size 7 is already
  // under it, but only a removal looks at the limit, so adding does not shrink the block.
  ASSERT_EQ(big.GetCapacity(), 14);
  ASSERT_EQ(big.GetShrinkLimit(), 8);
  big.RemoveAt(0);  // size 6 <= 8: reallocated to ComputeCapacity(6)
  EXPECT_EQ(big.GetCapacity(), 12);
  EXPECT_EQ(Contents(big), (std::vector<int*>{P(1), P(2), P(3), P(4), P(5), P(6)}));
  // The freed place reads null when the array grows into it again.
  big.SetSize(12);
  // Size 12 just fills the 12 places, so no new block has to be obtained and the nulls must be
  // written into the existing one.
  for (int i = 6; i < 12; ++i) EXPECT_EQ(big.GetAt(i), nullptr);
}

TEST(ZRVoidPtrArrayTest, RemoveAllAndSetSize) {
  ZRPtrArray<int*> a;
  a.SetSize(31);
  // 31 * 1.3 = 40.3 gives 40. RemoveAll returns the number of elements it removed; with 1 it keeps
  // the block, with 0 it may replace it by a smaller one.
  EXPECT_EQ(a.GetCapacity(), 40);
  EXPECT_EQ(a.RemoveAll(1), 31);
  EXPECT_EQ(a.GetCapacity(), 40);
  EXPECT_EQ(a.RemoveAll(0), 0);  // already empty: unchanged
  EXPECT_EQ(a.GetCapacity(), 40);
  a.SetAtGrow(30, P(1));
  EXPECT_EQ(a.GetSize(), 31);
  EXPECT_EQ(a.RemoveAll(0), 31);
  // 13 is the capacity that the growth rule gives for 10 places at 30 %. The smaller block of 10
  // below stays as it is.
  EXPECT_EQ(a.GetCapacity(), 13);
  EXPECT_TRUE(a.IsEmpty());

  ZRPtrArray<int*> small(5);
  EXPECT_EQ(small.GetCapacity(), 10);
  small.RemoveAll();
  EXPECT_EQ(small.GetCapacity(), 10);

  // Pointers kept by RemoveAll(1) do not reappear through SetSize.
  ZRPtrArray<int*> kept = Make({1, 2, 3});
  kept.RemoveAll(1);
  kept.SetSize(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.GetAt(i), nullptr);
  ZRPtrArray<int*> kept2 = Make({1, 2, 3});
  kept2.RemoveAll(1);
  // Writing at index 2 of an emptied array raises the size from 0 to 3. Places 0 and 1 are skipped
  // over and must read null, not the P(1) and P(2) that the kept block held.
  kept2.SetAtGrow(2, P(8));
  EXPECT_EQ(Contents(kept2), (std::vector<int*>{nullptr, nullptr, P(8)}));

  ZRPtrArray<int*> g;
  // The second argument sets the growth percentage, capped at 100. Without it the last setting
  // stays in force.
  g.SetSize(4, 50);
  EXPECT_EQ(g.GetGrowth(), 50);
  g.SetSize(5, 250);
  EXPECT_EQ(g.GetGrowth(), 100);
  g.SetSize(6);
  EXPECT_EQ(g.GetGrowth(), 100);
  g.SetSize(2);  // not above the upper index: nothing
  EXPECT_EQ(g.GetSize(), 6);
}

TEST(ZRVoidPtrArrayTest, CopiesAreIndependent) {
  ZRPtrArray<int*> a = Make({1, 2, 3});
  ZRPtrArray<int*> b(a);
  // Two arrays sharing one block would show each other's writes, which the SetAt on the copy would
  // reveal.
  EXPECT_NE(b.GetData(), a.GetData());
  EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
  b.SetAt(0, P(7));
  EXPECT_EQ(a.GetAt(0), P(1));
  ZRPtrArray<int*> c;
  c = b;
  const ZRPtrArray<int*>& self = c;  // self-assignment through an alias
  // An assignment that dropped the target's block before reading the source would lose the
  // elements here, because both are the same array.
  c = self;
  EXPECT_EQ(Contents(c), (std::vector<int*>{P(7), P(2), P(3)}));
  ZRPtrArray<int*> empty;
  c = empty;
  EXPECT_TRUE(c.IsEmpty());
  // Taking over an empty array must leave the target able to grow again.
  c.Add(P(5));
  EXPECT_EQ(c.GetAt(0), P(5));
}

TEST(ZRVoidPtrArrayTest, AppendToItselfReadsTheCurrentBlock) {
  ZRPtrArray<int*> a = Make({1, 2});
  ASSERT_EQ(a.GetCapacity(), 2);  // full: the append must reallocate
  // Source and target are one array, and going from 2 to 4 elements replaces its block. Elements
  // read through a pointer taken before that would come from the old block, and a count read after
  // the size grew would be too large.
  a.Append(a);
  EXPECT_EQ(Contents(a), (std::vector<int*>{P(1), P(2), P(1), P(2)}));
  ZRPtrArray<int*> b = Make({3});
  a.Append(b);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a.GetAt(4), P(3));
}

// ---------------------------------------------------------------------------

class ProbeIterator : public ZRIterator {
 public:
  ProbeIterator() : ZRIterator("Probe") { Reset(); }
  // The four overrides only record the notice and do not call the base class, so they change
  // neither state nor position. The other notices keep the base behaviour.
  void OnRemovedAt(int index) override { removed.push_back(index); }
  void OnInsertedAt(int index) override { inserted.push_back(index); }
  void OnAllRemoved() override { ++allRemoved; }
  void OnReorganised() override { ++reorganised; }
  std::vector<int> removed, inserted;
  int allRemoved = 0, reorganised = 0;
};

TEST(ZRIteratorTest, StateTransitions) {
  ProbeIterator it;
  // The state moves 0, 3, 4, 7 as stronger notices arrive, and a weaker one does not lower it.
  // Revalidate returns 7 to 0, whereas ClearDeleted does so only for states below 3, such as 2.
  EXPECT_EQ(it.GetState(), 0);
  EXPECT_EQ(it.GetRegistrationNumber(), 1);
  EXPECT_EQ(it.OnOrderChanged(), 3);
  EXPECT_EQ(it.GetState(), 3);
  EXPECT_EQ(it.OnOrderDestroyed(), 4);
  EXPECT_EQ(it.GetState(), 4);
  it.OnOrderChanged();  // only raises
  EXPECT_EQ(it.GetState(), 4);
  it.ClearDeleted();  // 3 and above stay
  EXPECT_EQ(it.GetState(), 4);
  it.OnOverwritten();
  EXPECT_EQ(it.GetState(), 7);
  it.Revalidate();
  EXPECT_EQ(it.GetState(), 0);
  it.SetState(2);
  it.ClearDeleted();
  EXPECT_EQ(it.GetState(), 0);

  it.OnDestroyed();
  // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
  // its own type and the braced list has no common element type.
  for (auto op : {+[](ZRIterator& i) { i.OnOverwritten(); }, +[](ZRIterator& i) { i.Revalidate(); },
                  +[](ZRIterator& i) { i.ClearDeleted(); }, +[](ZRIterator& i) { i.OnOrderChanged(); },
                  +[](ZRIterator& i) { i.OnOrderDestroyed(); }}) {
    op(it);
    EXPECT_EQ(it.GetState(), 8) << "state 8 is final";
  }
  // Reset is the way out of state 8, and it keeps the name.
  it.Reset();
  EXPECT_EQ(it.GetState(), 0);
  EXPECT_EQ(it.GetName(), "Probe");
}

TEST(ZRIteratorTest, RaiseErrorCarriesNamePositionAndReason) {
  ProbeIterator it;
  it.SetPosition(3);
  try {
    // Position 3 lies within 0 to 9 and the call still throws. The exception carries the bounds
    // and the reason exactly as passed, with the position as its index.
    it.CheckCurrent(0, 9, 6);
    FAIL();
  } catch (const ZRIteratorException& e) {
    EXPECT_EQ(e.GetReason(), 6);
    EXPECT_EQ(e.GetIndex(), 3);
    EXPECT_EQ(e.GetLower(), 0);
    EXPECT_EQ(e.GetUpper(), 9);
    EXPECT_EQ(e.GetClassText(), "Probe");
    EXPECT_EQ(e.GetMethodText(), "Current");
  }
}

TEST(ZRDependentIteratorsTest, RegistrationNumbersReuseTheSmallestFree) {
  ZRDependentIterators deps;
  ProbeIterator a, b, c, d, e;
  deps.Register(&a);
  deps.Register(&b);
  deps.Register(&c);
  EXPECT_EQ(a.GetRegistrationNumber(), 1);
  EXPECT_EQ(b.GetRegistrationNumber(), 2);
  EXPECT_EQ(c.GetRegistrationNumber(), 3);
  // This frees number 1 while 2 and 3 stay taken, so the next iterator gets 1 and the one after it
  // 4.
  deps.Unregister(&a);
  deps.Register(&d);
  EXPECT_EQ(d.GetRegistrationNumber(), 1);
  deps.Register(&e);
  EXPECT_EQ(e.GetRegistrationNumber(), 4);
  EXPECT_EQ(deps.GetCount(), 4);
  deps.Register(&e);  // twice: still one entry
  EXPECT_EQ(deps.GetCount(), 4);

  // Reset of a registered iterator keeps its number, so unregistering it never
  // removes another iterator's entry.
  c.Reset();
  EXPECT_EQ(c.GetRegistrationNumber(), 3);
  deps.Unregister(&c);
  EXPECT_FALSE(deps.Contains(&c));
  EXPECT_TRUE(deps.Contains(&d));
  deps.Unregister(&c);  // not registered: nothing
  EXPECT_EQ(deps.GetCount(), 3);

  deps.InsertedAt(5);
  deps.RemovedAt(2);
  deps.AllRemoved();
  deps.Reorganised();
  // Comparing whole vectors also shows that e, registered twice, was told once. The two
  // unregistered iterators, a and c, must have heard nothing.
  for (ProbeIterator* it : {&b, &d, &e}) {
    EXPECT_EQ(it->inserted, std::vector<int>{5});
    EXPECT_EQ(it->removed, std::vector<int>{2});
    EXPECT_EQ(it->allRemoved, 1);
    EXPECT_EQ(it->reorganised, 1);
  }
  EXPECT_TRUE(a.inserted.empty());
  EXPECT_TRUE(c.inserted.empty());

  deps.OrderChanged();
  EXPECT_EQ(b.GetState(), 3);
  deps.Overwritten();
  EXPECT_EQ(b.GetState(), 7);
  // Destroyed first tells the iterators, which puts them in the final state 8, and then drops its
  // entries.
  deps.Destroyed();
  EXPECT_EQ(b.GetState(), 8);
  EXPECT_EQ(deps.GetCount(), 0);
  deps.InsertedAt(0);  // forgotten: nothing reaches them
  EXPECT_EQ(b.inserted.size(), 1u);
}

TEST(ZRDependentIteratorsTest, CopyStartsWithoutIterators) {
  ZRDependentIterators deps;
  ProbeIterator a;
  deps.Register(&a);
  ZRDependentIterators copy(deps);
  // The registered iterators walk the owner of the original list, so neither copying nor assigning
  // takes them along, and the original keeps its own.
  EXPECT_EQ(copy.GetCount(), 0);
  copy = deps;
  EXPECT_EQ(copy.GetCount(), 0);
  EXPECT_EQ(deps.GetCount(), 1);
}

TEST(ZRPtrArrayIteratorTest, WalksAndFollowsNotifications) {
  ZRPtrArray<int*> a = Make({0, 1, 2, 3, 4});
  ZRPtrArrayIterator<int*> it(a);
  EXPECT_EQ(it.GetName(), "ZRPtrArrayIteratorBase");
  std::vector<int*> seen;
  // Current returns the place of the element, hence the dereference; CurrentPointer returns the
  // element itself.
  for (it.First(); !it.IsDone(); it.Next()) seen.push_back(*it.Current());
  EXPECT_EQ(seen, Contents(a));

  it.First();
  it.Next();
  it.Next();  // on element 2
  // An insertion before the position moves it up by one, a removal before it moves it down: 2, 3,
  // 2. The iterator is told by hand, and the array is not changed until RemoveAt.
  it.OnInsertedAt(1);
  EXPECT_EQ(it.GetPosition(), 3);
  it.OnRemovedAt(0);
  EXPECT_EQ(it.GetPosition(), 2);
  a.RemoveAt(2);
  it.OnRemovedAt(2);
  EXPECT_EQ(it.GetState(), 2);
  // After the removal the array holds 0, 1, 3, 4 and place 2 already has P(3). Advancing here
  // would skip it, so Next only clears state 2.
  EXPECT_EQ(it.Next(), 1);  // stays: the element that moved up comes next
  EXPECT_EQ(it.GetPosition(), 2);
  EXPECT_EQ(it.GetState(), 0);
  EXPECT_EQ(it.CurrentPointer(), P(3));

  it.OnOverwritten();
  it.Next();
  // Unlike state 2, state 7 is not cleared by Next. OnAllRemoved does replace it, by 6, and
  // returns the position to 0.
  EXPECT_EQ(it.GetState(), 7);
  it.OnAllRemoved();
  EXPECT_EQ(it.GetPosition(), 0);
  EXPECT_EQ(it.GetState(), 6);
}

TEST(ZRPtrArrayIteratorTest, ArrayEmptiedByAnotherRoute) {
  ZRPtrArray<int*> a = Make({0, 1, 2});
  ZRPtrArrayIterator<int*> it(&a);
  it.Next();
  a.RemoveAll();
  EXPECT_EQ(it.GetPosition(), 1);  // not told
  // The iterator still stands at 1, so the end must be judged by the array's present size, not by
  // one remembered earlier.
  EXPECT_EQ(it.Next(), 0);
  EXPECT_TRUE(it.IsDone());
  EXPECT_EQ(it.Current(), nullptr);  // no place past the end
  EXPECT_EQ(it.GetState(), 1);
}

// ---------------------------------------------------------------------------

namespace {

struct Item {
  int key;
  int tag;
};

// The sorts pass the places of two elements, not the elements. Equal keys give 0 in either order,
// so the sort itself decides which of them comes first.
int IsGreater(Item** a, Item** b) { return (*a)->key > (*b)->key ? 1 : 0; }

std::vector<int> Keys(ZRPtrArray<Item*>& a) {
  std::vector<int> keys;
  for (Item* i : a) keys.push_back(i->key);
  return keys;
}

}  // namespace

TEST(ZRPtrArraySortTest, AllThreeSortAscending) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 5, 8, 17, 64, 257}) {
    std::vector<Item> items(n);
    // The fixed seed repeats the same data on every run. Keys run from 0 to 19, so the longer
    // inputs must contain duplicates.
    for (int i = 0; i < n; ++i) items[i] = {static_cast<int>(rng() % 20), i};
    std::vector<int> expected;
    for (const Item& i : items) expected.push_back(i.key);
    std::sort(expected.begin(), expected.end());
    for (int which = 0; which < 3; ++which) {
      SCOPED_TRACE(testing::Message() << "n " << n << " sort " << which);
      // Only pointers move and the items stay put, so each sort starts from the same unsorted
      // order. Keys are compared, not pointers, because equal keys may end in any order.
      ZRPtrArray<Item*> a;
      for (Item& i : items) a.Add(&i);
      if (which == 0) ShellSort(a, IsGreater);
      if (which == 1) HeapSort(a, IsGreater);
      if (which == 2) MergeSort(a, IsGreater);
      EXPECT_EQ(Keys(a), expected);
    }
  }
}

TEST(ZRPtrArraySortTest, ShellSortOfOneAndTwo) {
  Item x{2, 0}, y{1, 1};
  int calls = 0;
  auto counting = [&calls](Item** a, Item** b) {
    ++calls;
    return IsGreater(a, b);
  };
  ZRPtrArray<Item*> one;
  one.Add(&x);
  ShellSort(one, counting);
  // One element needs no comparison, and two need exactly one.
  EXPECT_EQ(calls, 0);
  ZRPtrArray<Item*> two;
  two.Add(&x);
  two.Add(&y);
  ShellSort(two, counting);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(two.GetAt(0), &y);
}

TEST(ZRPtrArraySortTest, MergeSortPutsTheRightHalfFirstOnTies) {
  Item a{1, 0}, b{1, 1};
  ZRPtrArray<Item*> arr;
  arr.Add(&a);
  arr.Add(&b);
  // This merge sort is not stable: two equal keys come out exchanged. A caller cannot rely on it
  // to keep an earlier order among equals.
  MergeSort(arr, IsGreater);
  EXPECT_EQ(arr.GetAt(0), &b);
  EXPECT_EQ(arr.GetAt(1), &a);
}

}  // namespace support_ptrarray_test
