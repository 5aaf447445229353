// Sequential collections: ZRSColl, ZRArray with its iterators, ZRAColl.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "support/CollectionTestEnv.h"
#include "support/ZRAColl.h"
#include "support/ZRArray.h"
#include "support/ZRSColl.h"
#include "support/ZRString.h"

namespace support_collections_test {

namespace {

// Counts live objects, so leaks and double destruction show.
struct Counted {
  // Shared by all instances and tests. A test that checks for 0 at its end does so after an inner
  // block has destroyed its collections.
  static int live;
  int value = 0;
  Counted() { ++live; }
  Counted(int v) : value(v) { ++live; }  // NOLINT: implicit on purpose for tables
  Counted(const Counted& o) : value(o.value) { ++live; }
  // Assignment leaves the counter alone, because it creates no object and destroys none.
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
  bool operator==(const Counted& o) const { return value == o.value; }
};
int Counted::live = 0;

// Throws std::bad_alloc from its default constructor once the budget is used up
// (a budget below 0 never runs out).
struct Flaky {
  // Default and copy construction draw on the same budget, one unit for each success. With 3,
  // three elements are made and the fourth attempt throws.
  static int budget;
  static int live;
  int value = 0;
  Flaky() {
    // The check comes before the increment of live: no destructor runs for an object whose
    // constructor threw, so counting it would leave the counter too high.
    if (budget == 0) throw std::bad_alloc();
    if (budget > 0) --budget;
    ++live;
  }
  // Takes nothing from the budget, so the temporary handed to Add or InsertAt can be made even
  // while the budget is set to fail inside the collection.
  Flaky(int v) : value(v) { ++live; }  // NOLINT
  Flaky(const Flaky& o) : value(o.value) {
    if (budget == 0) throw std::bad_alloc();
    if (budget > 0) --budget;
    ++live;
  }
  Flaky& operator=(const Flaky&) = default;
  ~Flaky() { --live; }
};
int Flaky::budget = -1;
int Flaky::live = 0;

struct MemFault {
  int size = -1;
  std::string className;
  std::string method;
};

// Expects the collection to turn the std::bad_alloc of an element into a ZRMemAllocException.
// Another exception passes through and fails the test, and without one the fault keeps its
// defaults, with size -1.
MemFault CatchMem(const std::function<void()>& f) {
  MemFault fault;
  try {
    f();
    ADD_FAILURE() << "no ZRMemAllocException raised";
  } catch (const ZRMemAllocException& e) {
    fault.size = e.GetSize();
    fault.className = e.GetClassText();
    fault.method = e.GetMethodText();
  }
  return fault;
}

// Long enough to live on the heap: a read of a freed or moved-from string shows.
ZRString Long(int i) {
  ZRString s("element number ");
  s += std::to_string(i);
  s += " with heap storage";
  return s;
}

// Goes through the range-checked GetAt up to GetSize, which ZRSColl and ZRArray share, so one
// helper serves both.
template <class C>
std::vector<int> Ints(const C& c) {
  std::vector<int> v;
  for (int i = 0; i < c.GetSize(); ++i) v.push_back(c.GetAt(i));
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZRSColl

// AddressSanitizer refuses a request beyond its limit with a report instead
// of letting it fail: gcc tells it by __SANITIZE_ADDRESS__, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test stands in a nested condition, because a compiler without __has_feature could
// not parse the call even behind a defined() in the same line.
#define KORVEL_UNDER_ASAN 1
#endif
#endif
#ifndef KORVEL_UNDER_ASAN
#define KORVEL_UNDER_ASAN 0
#endif

// A size of 0 still answers capacity 1. A new block is needed only with the 2nd, 5th and 11th
// element, and the capacities then fit the new size plus some slack: 2 + 2 = 4, 5 + 5 = 10, 11 + 3
// = 14.
TEST(ZRSCollTest, GrowthFromAnEmptyCollection) {
  ZRSColl<int> c(0);
  EXPECT_EQ(c.GetCapacity(), 1);
  EXPECT_EQ(c.GetUpperBound(), -1);
  std::vector<int> capacities;
  for (int i = 1; i <= 11; ++i) {
    c.Add(i);
    capacities.push_back(c.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 4, 4, 4, 10, 10, 10, 10, 10, 10, 14}));
  EXPECT_EQ(Ints(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

  // A size given to the constructor makes that many elements at once, and the same slack comes on
  // top: 7 + 7 = 14.
  ZRSColl<int> seven(7);
  EXPECT_EQ(seven.GetCapacity(), 14);
  EXPECT_EQ(seven.GetSize(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(seven.GetAt(i), 0);  // default elements
}

TEST(ZRSCollTest, ShrinksAtTheLimitAndEmpties) {
  ZRSColl<int> c(10);
  for (int i = 0; i < 10; ++i) c[i] = i;
  ASSERT_EQ(c.GetCapacity(), 13);
  ASSERT_EQ(c.GetShrinkLimit(), 8);
  // One removal leaves 9 elements, still above the limit of 8, so the block stays. The second
  // reaches the limit and the capacity falls from 13 to 10. It takes out the 5, which has moved up
  // to index 4.
  c.RemoveAt(0);
  EXPECT_EQ(c.GetCapacity(), 13);
  c.RemoveAt(4);
  EXPECT_EQ(c.GetCapacity(), 10);  // size 8
  EXPECT_EQ(Ints(c), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));

  struct Case { int size; int keep; int capacityAfter; };
  // Without keep, the block of 40 falls to 13, the capacity of a fresh collection of 10, while a
  // block of 10 stays as it is. With keep the 40 remain.
  for (Case k : {Case{31, 0, 13}, Case{31, 1, 40}, Case{5, 0, 10}}) {
    ZRSColl<int> r(k.size);
    EXPECT_EQ(r.RemoveAll(k.keep), k.size);
    EXPECT_EQ(r.GetCapacity(), k.capacityAfter) << k.size << "/" << k.keep;
    EXPECT_TRUE(r.IsEmpty());
    // The emptied collection has to accept elements again, whichever block it was left with.
    r.Add(4);
    EXPECT_EQ(r.GetAt(0), 4);
  }
  ZRSColl<int> empty(0);
  EXPECT_EQ(empty.RemoveAll(), 0);
  EXPECT_EQ(empty.GetCapacity(), 1);
}

// Unlike ZRArray, whose SetSize ignores a size below the current one, ZRSColl cuts off the
// elements at the end.
TEST(ZRSCollTest, SetSizeDropsOrGrowsTheCount) {
  ZRSColl<ZRString> c;
  for (int i = 0; i < 5; ++i) c.Add(Long(i));
  c.SetSize(2);
  EXPECT_EQ(c.GetSize(), 2);
  EXPECT_EQ(c[1], Long(1));
  // The second argument is stored as the growth. Places 2 and 3 held texts before the cut, and
  // those must not come back.
  c.SetSize(4, 50);
  EXPECT_EQ(c.GetGrowth(), 50);
  EXPECT_EQ(c[2], "");  // new places hold default elements
  EXPECT_EQ(c[3], "");
  c.SetSize(0);
  EXPECT_TRUE(c.IsEmpty());
  RangeFault f = CatchRange([&] { c.SetSize(-1); });
  EXPECT_EQ(f.method, "R2005");
  EXPECT_TRUE(c.IsEmpty());
}

TEST(ZRSCollTest, RangeErrorsLeaveTheCollectionUnchanged) {
  struct Case {
    const char* what;
    std::function<void(ZRSColl<int>&)> op;
    int index;
    const char* method;
  };
  // Indexes run from 0 to 2 here. InsertAt needs an existing element to insert before, so the size
  // itself is refused and appending is left to Add. SetAtGrow refuses only negative indexes, since
  // a larger one makes it grow. The method texts are the resource strings set by the test
  // environment.
  std::vector<Case> cases = {
      {"ElementAt", [](ZRSColl<int>& c) { c.ElementAt(3); }, 3, "R2094"},
      {"operator[] negative", [](ZRSColl<int>& c) { c[-1] = 5; }, -1, "R2094"},
      {"GetAt", [](ZRSColl<int>& c) { c.GetAt(4); }, 4, "R2006"},
      {"SetAt", [](ZRSColl<int>& c) { c.SetAt(3, 9); }, 3, "R2007"},
      {"SetAtGrow negative", [](ZRSColl<int>& c) { c.SetAtGrow(-2, 9); }, -2, "R2008"},
      {"InsertAt at size", [](ZRSColl<int>& c) { c.InsertAt(3, 9); }, 3, "R2009"},
      {"RemoveAt", [](ZRSColl<int>& c) { c.RemoveAt(-1); }, -1, "R2010"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh collection for each case, so one operation that did change something cannot disturb
    // the next.
    ZRSColl<int> c;
    for (int i : {7, 8, 9}) c.Add(i);
    int capacity = c.GetCapacity();
    RangeFault f = CatchRange([&] { k.op(c); });
    EXPECT_EQ(f.lower, 0);
    EXPECT_EQ(f.upper, 2);
    EXPECT_EQ(f.index, k.index);
    EXPECT_EQ(f.className, "ZRSColl");
    EXPECT_EQ(f.method, k.method);
    EXPECT_EQ(Ints(c), (std::vector<int>{7, 8, 9}));
    // The capacity is compared as well: the index has to be checked before a block is enlarged or
    // replaced.
    EXPECT_EQ(c.GetCapacity(), capacity);
  }
  RangeFault f = CatchRange([] { ZRSColl<int> bad(-5); });
  // For a size the permitted range runs up to the largest int instead of the last index.
  EXPECT_EQ(f.upper, 2147483647);
  EXPECT_EQ(f.index, -5);
  EXPECT_EQ(f.method, "R2005");
}

TEST(ZRSCollTest, InsertAndRemoveWithTexts) {
  ZRSColl<ZRString> c(0);
  c.Add(Long(1));
  c.InsertAt(0, Long(0));  // full: the one-copy insertion path
  c.Add(Long(3));
  c.InsertAt(2, Long(2));  // room left: shifts in place
  ASSERT_EQ(c.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], Long(i));
  c.RemoveAt(1);
  EXPECT_EQ(c[0], Long(0));
  EXPECT_EQ(c[1], Long(2));
  EXPECT_EQ(c[2], Long(3));
  // Writing at index 5 of three elements raises the size to 6. The places 3 and 4 in between get
  // default elements.
  c.SetAtGrow(5, Long(5));
  EXPECT_EQ(c.GetSize(), 6);
  EXPECT_EQ(c[3], "");
  EXPECT_EQ(c[5], Long(5));
  std::vector<ZRString> seen(c.begin(), c.end());
  EXPECT_EQ(seen.size(), 6u);
}

TEST(ZRSCollTest, ValuesFromTheOwnBlockSurviveReallocation) {
  // Each operation below reallocates while its argument lives in the old block.
  ZRSColl<ZRString> a(0);
  a.Add(Long(0));
  // The argument is a reference into the block that this very call replaces. If the old block were
  // released before the value is copied, the new element would be made from freed memory.
  a.Add(a[0]);  // capacity 1 -> 4
  EXPECT_EQ(a[1], Long(0));

  ZRSColl<ZRString> b(2);
  b[0] = Long(0);
  b[1] = Long(1);
  b.Add(Long(2));
  b.Add(Long(3));  // now full (capacity 4)
  // The value comes from the end of a full block of 4 and goes to its front, so it must outlast
  // both the move and the old block. The result is 3, 0, 1, 2, 3.
  b.InsertAt(0, b[3]);
  EXPECT_EQ(b[0], Long(3));
  EXPECT_EQ(b[4], Long(3));
  // Five elements leave room, so nothing is reallocated, but the shift overwrites the place the
  // argument refers to. The value has to be secured first, which gives 3, 0, 0, 1, 2, 3.
  b.InsertAt(1, b[1]);  // shifting in place: the value must not be the shifted one
  EXPECT_EQ(b[1], Long(0));
  EXPECT_EQ(b[2], Long(0));

  ZRSColl<ZRString> c(0);
  c.Add(Long(7));
  // The jump from one element to 21 replaces the block while the value still lies in the old one.
  c.SetAtGrow(20, c[0]);
  EXPECT_EQ(c[20], Long(7));
  EXPECT_EQ(c[0], Long(7));
}

TEST(ZRSCollTest, AppendToItself) {
  ZRSColl<ZRString> c(0);
  c.Add(Long(0));
  c.Add(Long(1));
  // The number of elements to copy must be fixed before the first is added. A loop against the
  // growing size of the same collection would not end.
  c.Append(c);  // capacity 4 suffices
  c.Append(c);  // 8 elements: reallocates
  ASSERT_EQ(c.GetSize(), 8);
  // Doubling twice from two elements repeats the pair 0, 1 four times, hence the remainder by 2.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], Long(i % 2));
  ZRSColl<ZRString> other;
  other.Append(c);
  EXPECT_EQ(other.GetSize(), 8);
}

TEST(ZRSCollTest, CopiesMovesAndElementLifetimes) {
  {
    ZRSColl<Counted> c(3);
    c[0] = 1;
    c.Add(Counted(4));
    ZRSColl<Counted> copy(c);
    // Changing the copy must not reach the original, so a copy needs elements of its own and not
    // just the block of the other.
    copy[0] = 9;
    EXPECT_EQ(c[0].value, 1);
    EXPECT_EQ(copy.GetCapacity(), c.GetCapacity());
    ZRSColl<Counted> assigned;
    assigned = copy;
    const ZRSColl<Counted>& self = assigned;  // self-assignment through an alias
    assigned = self;
    EXPECT_EQ(assigned[0].value, 9);
    EXPECT_EQ(assigned.GetSize(), 4);
    // The move takes over the four elements and leaves the source as an empty collection that can
    // still be written to.
    ZRSColl<Counted> moved(std::move(assigned));
    EXPECT_EQ(moved.GetSize(), 4);
    EXPECT_TRUE(assigned.IsEmpty());  // NOLINT: moved-from stays usable
    assigned.Add(Counted(5));
    EXPECT_EQ(assigned[0].value, 5);
    // Forty insertions at the front followed by removal down to nothing pass through growing,
    // shifting and shrinking. An element destroyed twice or forgotten on the way would show in the
    // live count.
    for (int i = 0; i < 40; ++i) moved.InsertAt(0, Counted(i));
    while (!moved.IsEmpty()) moved.RemoveAt(0);
    // The target is empty but still usable at this point, and takes over the four elements of
    // copy.
    moved = std::move(copy);
    EXPECT_EQ(moved.GetSize(), 4);
  }
  // The block above has closed, so the collections are gone and a value other than 0 means a leak
  // or a double destruction.
  EXPECT_EQ(Counted::live, 0);
}

TEST(ZRSCollTest, AllocationFailuresKeepTheCollection) {
  // The budget is static and could still carry what another test left, so it is set to unlimited
  // first.
  Flaky::budget = -1;
  {
    ZRSColl<Flaky> c(0);
    c.Add(Flaky(1));
    c.Add(Flaky(2));
    ASSERT_EQ(c.GetCapacity(), 4);
    c.Add(Flaky(3));
    c.Add(Flaky(4));
    // The four places are full and the fifth element needs a block of 10. Three elements of it are
    // made and the fourth throws, so the new block must be undone while the old one is still in
    // use.
    Flaky::budget = 3;  // the next block of 10 cannot be filled
    MemFault f = CatchMem([&] { c.Add(Flaky(5)); });
    EXPECT_EQ(f.className, "ZRSColl");
    EXPECT_EQ(f.method, "ResizeBy");
    // The reported size is that of the whole block asked for, not of the three elements that could
    // be made.
    EXPECT_EQ(f.size, static_cast<int>(10 * sizeof(Flaky)));
    Flaky::budget = -1;
    EXPECT_EQ(c.GetSize(), 4);
    EXPECT_EQ(c.GetCapacity(), 4);
    EXPECT_EQ(c[3].value, 4);
    c.Add(Flaky(5));
    EXPECT_EQ(c[4].value, 5);
  }
  // Also covers the three elements of the abandoned block, which have to be destroyed although the
  // block was never used.
  EXPECT_EQ(Flaky::live, 0);
#if !KORVEL_UNDER_ASAN
  // A block beyond any memory: the collection stays as it was.
  struct Big { char bytes[1 << 20]; };
  ZRSColl<Big> big(1);
  // 1 << 22 elements of 1 MiB each come to 4 TiB for the elements alone. Here the request for
  // memory fails, not the constructor of an element.
  EXPECT_THROW(big.SetSize(1 << 22), ZRMemAllocException);
  EXPECT_EQ(big.GetSize(), 1);
  EXPECT_EQ(big.GetCapacity(), 2);
#endif
}

// ---------------------------------------------------------------------------
// ZRArray

TEST(ZRArrayTest, ConstructionAndRules) {
  ZRArray<int> a(3);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a.GetCapacity(), 6);
  EXPECT_EQ(Ints(a), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(a.GetName(), "ZRArray");

  // The default constructor starts at capacity 1, and the eleven additions end at 14 as with
  // ZRSColl.
  ZRArray<int> empty;
  EXPECT_EQ(empty.GetCapacity(), 1);
  for (int i = 1; i <= 11; ++i) empty.Add(i);
  EXPECT_EQ(empty.GetCapacity(), 14);

  ZRArray<int> s(10);
  ASSERT_EQ(s.GetCapacity(), 13);
  // Two removals bring the size from 10 to 8, where the capacity drops from 13 to 10.
  s.RemoveAt(0);
  s.RemoveAt(0);
  EXPECT_EQ(s.GetCapacity(), 10);

  struct Case { int size; int keep; int capacityAfter; };
  for (Case k : {Case{31, 0, 13}, Case{31, 1, 40}, Case{5, 0, 10}}) {
    ZRArray<ZRString> r(k.size);
    EXPECT_EQ(r.RemoveAll(k.keep), k.size);
    EXPECT_EQ(r.GetCapacity(), k.capacityAfter);
    r.Add("x");
    EXPECT_EQ(r.GetAt(0), "x");
  }

  ZRArray<int> sized(4);
  // ZRArray only grows through SetSize. Code that wants fewer elements has to remove them.
  sized.SetSize(2);  // below the size: nothing
  EXPECT_EQ(sized.GetSize(), 4);
  sized.SetSize(6, 40);
  EXPECT_EQ(sized.GetSize(), 6);
  EXPECT_EQ(sized.GetGrowth(), 40);
}

TEST(ZRArrayTest, RangeErrorsCarryTheName) {
  struct Case {
    const char* what;
    std::function<void(ZRArray<int>&)> op;
    int upper, index;
    const char* method;
  };
  // The relative calls report the index they work out, not the one passed in: InsertAfter(3) gives
  // 4, RemoveBefore(0) gives -1 and RemoveAfter(2) gives 3. They also carry the method text of
  // InsertAt or RemoveAt.
  std::vector<Case> cases = {
      {"GetAt", [](ZRArray<int>& a) { a.GetAt(3); }, 2, 3, "R2006"},
      {"SetAt", [](ZRArray<int>& a) { a.SetAt(-1, 0); }, 2, -1, "R2007"},
      {"SetAtGrow", [](ZRArray<int>& a) { a.SetAtGrow(-1, 0); }, 2, -1, "R2008"},
      {"InsertAt at size", [](ZRArray<int>& a) { a.InsertAt(3, 0); }, 2, 3, "R2009"},
      {"InsertAfter past end", [](ZRArray<int>& a) { a.InsertAfter(3, 0); }, 2, 4, "R2009"},
      {"RemoveAt", [](ZRArray<int>& a) { a.RemoveAt(3); }, 2, 3, "R2010"},
      {"RemoveBefore 0", [](ZRArray<int>& a) { a.RemoveBefore(0); }, 2, -1, "R2010"},
      {"RemoveAfter last", [](ZRArray<int>& a) { a.RemoveAfter(2); }, 2, 3, "R2010"},
      {"ElementAt", [](ZRArray<int>& a) { a[5]; }, 2, 5, "R2094"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The name given to the constructor takes the place of the class name in the errors, so a
    // fault can be traced to one particular array.
    ZRArray<int> a(0, "Liste");
    for (int i : {1, 2, 3}) a.Add(i);
    RangeFault f = CatchRange([&] { k.op(a); });
    EXPECT_EQ(f.upper, k.upper);
    EXPECT_EQ(f.index, k.index);
    EXPECT_EQ(f.className, "Liste");
    EXPECT_EQ(f.method, k.method);
    EXPECT_EQ(Ints(a), (std::vector<int>{1, 2, 3}));
  }

  struct EmptyCase {
    const char* what;
    std::function<void(ZRArray<int>&)> op;
    int index;
    const char* method;
  };
  // With no elements the upper bound is -1. Calls for the head report index 0 and calls for the
  // tail report -1, the upper bound itself. InsertAt(0) is refused as well, so the first element
  // has to come through Add, AddHead or the like.
  std::vector<EmptyCase> emptyCases = {
      {"GetHead", [](ZRArray<int>& a) { a.GetHead(); }, 0, "R2016"},
      {"RemoveHead", [](ZRArray<int>& a) { a.RemoveHead(); }, 0, "R2016"},
      {"GetTail", [](ZRArray<int>& a) { a.GetTail(); }, -1, "R2015"},
      {"RemoveTail", [](ZRArray<int>& a) { a.RemoveTail(); }, -1, "R2015"},
      {"SetHead", [](ZRArray<int>& a) { a.SetHead(1); }, 0, "R2007"},
      {"SetTail", [](ZRArray<int>& a) { a.SetTail(1); }, -1, "R2007"},
      {"InsertAt 0", [](ZRArray<int>& a) { a.InsertAt(0, 1); }, 0, "R2009"},
  };
  for (const EmptyCase& k : emptyCases) {
    SCOPED_TRACE(k.what);
    ZRArray<int> a;
    RangeFault f = CatchRange([&] { k.op(a); });
    EXPECT_EQ(f.upper, -1);
    EXPECT_EQ(f.index, k.index);
    EXPECT_EQ(f.className, "ZRArray");
    EXPECT_EQ(f.method, k.method);
    EXPECT_TRUE(a.IsEmpty());
  }
  // The name has to be in place before the size is checked, because the error thrown out of the
  // constructor already carries it.
  RangeFault f = CatchRange([] { ZRArray<int> bad(-1, "Neg"); });
  EXPECT_EQ(f.className, "Neg");
  EXPECT_EQ(f.upper, 2147483647);
  EXPECT_EQ(f.method, "R2005");
}

TEST(ZRArrayTest, EditingKeepsElementAddresses) {
  ZRArray<ZRString> a;
  a.AddHead(Long(1));  // empty: appends
  a.AddHead(Long(0));
  a.AddTail(Long(3));
  // InsertAfter goes behind the given index: the list 0, 1, 3 becomes 0, 1, 2, 3. With the last
  // index, 3, the new element goes to the end, where InsertAt would refuse the position.
  a.InsertAfter(1, Long(2));
  a.InsertAfter(3, Long(4));  // at the upper index: appends
  ASSERT_EQ(a.GetSize(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], Long(i));
  // Callers may keep a pointer to an element while the array grows or other elements are removed.
  // ZRSColl, which moves elements within its block, does not offer this.
  const ZRString* second = &a[1];
  for (int i = 5; i < 100; ++i) a.Add(Long(i));
  EXPECT_EQ(&a[1], second);  // growth moves pointers, not elements
  EXPECT_EQ(a.RemoveHead(), Long(0));
  EXPECT_EQ(a.RemoveTail(), Long(99));
  // After the head is gone, the element that was second stands at index 0 at its old address.
  EXPECT_EQ(&a[0], second);
  EXPECT_EQ(a.GetHead(), Long(1));
  EXPECT_EQ(a.GetTail(), Long(98));
  a.SetHead("h");
  a.SetTail("t");
  EXPECT_EQ(a[0], "h");
  EXPECT_EQ(a[a.GetUpperBound()], "t");
  // The array has 98 elements here, so index 200 makes it 201 long with default texts in the gap.
  a.SetAtGrow(200, "far");
  EXPECT_EQ(a.GetSize(), 201);
  EXPECT_EQ(a[150], "");
  a.Add(a[1]);  // a value that is an element of the array
  EXPECT_EQ(a[201], a[1]);
}

TEST(ZRArrayTest, CopyAssignCompareAndAppend) {
  {
    ZRArray<Counted> a(0, "Eigen");
    for (int i = 0; i < 5; ++i) a.Add(i);
    ZRArray<Counted> b(a);
    // The copy constructor takes the name over along with the elements. Assignment, checked
    // further down, copies the elements only.
    EXPECT_EQ(b.GetName(), "Eigen");
    EXPECT_TRUE(a == b);
    b[2] = 9;
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a[2].value, 2);
    ZRArray<Counted> c;
    c = b;
    const ZRArray<Counted>& self = c;  // self-assignment through an alias
    c = self;
    EXPECT_EQ(c.GetName(), "ZRArray");  // assignment keeps the own name
    EXPECT_TRUE(c == b);
    // With one element fewer the arrays are unequal, although the remaining elements still match.
    c.RemoveAt(4);
    EXPECT_FALSE(c == b);
    // The count has to be taken before elements are added, as the array is both source and target.
    // Five become ten, with the values repeating from index 5.
    a.Append(a);  // to itself
    ASSERT_EQ(a.GetSize(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i].value, i % 5);
    a.Append(c);
    EXPECT_EQ(a.GetSize(), 14);
    // The capacity is kept but the old values must not be: the three elements of the following
    // SetSize have to be default ones.
    a.RemoveAll(1);
    a.SetSize(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].value, 0);
    // Changes the room and not the size. Elements that the array has made in advance are still its
    // own to destroy, which the live count after the block checks.
    a.ResizeBy(5);  // elements made ahead stay owned
    EXPECT_EQ(a.GetSize(), 3);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(ZRArrayTest, ElementCreationFailures) {
  // Three of the five elements are made and the fourth throws. Unlike ZRSColl, the array reports
  // the size of the elements made so far, 3 * sizeof(Flaky). As the constructor fails, no
  // destructor will run and it has to release them itself.
  Flaky::budget = 3;
  MemFault f = CatchMem([] { ZRArray<Flaky> a(5, "Teile"); });
  EXPECT_EQ(f.className, "Teile");
  EXPECT_EQ(f.method, "Konstruktor");
  EXPECT_EQ(f.size, static_cast<int>(3 * sizeof(Flaky)));
  EXPECT_EQ(Flaky::live, 0);  // the elements already made are released

  Flaky::budget = -1;
  {
    ZRArray<Flaky> a(2);
    a[0].value = 1;
    a[1].value = 2;
    // Enough for the first of two copies, so the reported size is that of one element.
    Flaky::budget = 1;
    f = CatchMem([&] { ZRArray<Flaky> copy(a); });
    EXPECT_EQ(f.method, "Kopierkonstruktor");
    EXPECT_EQ(f.size, static_cast<int>(sizeof(Flaky)));

    Flaky::budget = -1;
    ZRArray<Flaky> target(1);
    target[0].value = 9;
    // The first element is copied and the second fails. The target keeps its 9 only because the
    // copies are finished before its own elements are given up.
    Flaky::budget = 1;
    f = CatchMem([&] { target = a; });
    EXPECT_EQ(f.method, "Zuweisungsoperator Elementekopie");
    EXPECT_EQ(target.GetSize(), 1);  // unchanged
    EXPECT_EQ(target[0].value, 9);

    // Eight more elements are asked for and the budget runs out on the way. The size must not be
    // raised before they exist.
    Flaky::budget = 4;
    f = CatchMem([&] { a.SetSize(10); });
    EXPECT_EQ(f.method, "CreateNewElements");
    Flaky::budget = -1;
    EXPECT_EQ(a.GetSize(), 2);  // still usable
    EXPECT_EQ(a[1].value, 2);
    // After the failed growth the array is put to work again: the order becomes 0, 1, 2, 3, and
    // the same SetSize(10) now succeeds.
    a.Add(Flaky(3));
    a.InsertAt(0, Flaky(0));
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0].value, 0);
    EXPECT_EQ(a[3].value, 3);
    a.SetSize(10);
    EXPECT_EQ(a[9].value, 0);
  }
  EXPECT_EQ(Flaky::live, 0);
}

// ---------------------------------------------------------------------------
// ZRArrayIterator

class ZRArrayIteratorTest : public ::testing::Test {
 protected:
  // Element i holds i * 10, so a value read through an iterator tells its index. One test calls
  // this again by hand to refill the array.
  void SetUp() override {
    for (int i = 0; i < 8; ++i) array.Add(i * 10);
  }
  // An iterator standing on element 3.
  std::unique_ptr<ZRArrayIterator<int>> OnThird() {
    // A new iterator stands on index 0, so three steps lead to index 3 with the value 30.
    auto it = std::make_unique<ZRArrayIterator<int>>(array);
    for (int i = 0; i < 3; ++i) it->Next();
    return it;
  }
  ZRArray<int> array;
};

TEST_F(ZRArrayIteratorTest, WalksAndRegisters) {
  std::vector<int> seen;
  {
    ZRArrayIterator<int> it(array);
    EXPECT_EQ(it.GetName(), "ZRArrayIterator");
    // Construction enters the iterator in the array and destruction takes it out again. The array
    // needs this to correct or invalidate its iterators when it changes.
    EXPECT_EQ(array.GetDependentIteratorCount(), 1);
    for (it.First(); !it.IsDone(); it.Next()) seen.push_back(it.Current());
    int index = 0, upper = 0;
    // Past the end Current throws instead of answering: reason 1, with the index 8 one beyond the
    // upper bound 7. The iterator keeps this state until First puts it back to the start.
    EXPECT_EQ(CatchIteratorReason([&] { it.Current(); }, &index, &upper), 1);
    EXPECT_EQ(index, 8);
    EXPECT_EQ(upper, 7);
    EXPECT_EQ(it.GetState(), 1);
    it.First();
    EXPECT_EQ(it.Current(), 0);
    it.Current() = 5;  // the element itself
    EXPECT_EQ(array[0], 5);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
  EXPECT_EQ(array.GetDependentIteratorCount(), 0);
  ZRArray<int> copy(array);
  // A copied array starts without iterators, since those of the original go on following the
  // original.
  EXPECT_EQ(copy.GetDependentIteratorCount(), 0);
}

TEST_F(ZRArrayIteratorTest, MovesWithInsertionsAndRemovals) {
  struct Case { const char* what; std::function<void(ZRArray<int>&)> op; int position; int state; };
  // The iterator stays with its element. Inserting at or before index 3 moves it to 4, removing
  // before it moves it to 2, and changes behind it leave it alone. Removing index 3 itself keeps
  // the position but sets state 2, since its element is gone.
  std::vector<Case> cases = {
      {"insert at 0", [](ZRArray<int>& a) { a.InsertAt(0, 1); }, 4, 0},
      {"insert at 3", [](ZRArray<int>& a) { a.InsertAt(3, 1); }, 4, 0},
      {"AddHead", [](ZRArray<int>& a) { a.AddHead(1); }, 4, 0},
      {"insert at 4", [](ZRArray<int>& a) { a.InsertAt(4, 1); }, 3, 0},
      {"Add", [](ZRArray<int>& a) { a.Add(1); }, 3, 0},
      {"remove 0", [](ZRArray<int>& a) { a.RemoveAt(0); }, 2, 0},
      {"remove 2", [](ZRArray<int>& a) { a.RemoveAt(2); }, 2, 0},
      {"RemoveHead", [](ZRArray<int>& a) { a.RemoveHead(); }, 2, 0},
      {"remove 3", [](ZRArray<int>& a) { a.RemoveAt(3); }, 3, 2},
      {"remove 4", [](ZRArray<int>& a) { a.RemoveAt(4); }, 3, 0},
      {"SetAtGrow", [](ZRArray<int>& a) { a.SetAtGrow(20, 1); }, 3, 0},
      {"Append", [](ZRArray<int>& a) { a.Append(a); }, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The fixture has already filled the array once, so the first round works on sixteen elements
    // and the later ones on eight. The expected positions around index 3 hold for both.
    SetUp();
    auto it = OnThird();
    k.op(array);
    EXPECT_EQ(it->GetPosition(), k.position);
    EXPECT_EQ(it->GetState(), k.state);
    // The iterator goes before the array is emptied, so the clean-up between the rounds does not
    // have to deal with it.
    it.reset();
    array.RemoveAll();
  }
}

TEST_F(ZRArrayIteratorTest, RemovedCurrentIsNotSkipped) {
  auto it = OnThird();
  array.RemoveAt(3);
  EXPECT_EQ(it->GetState(), 2);
  EXPECT_EQ(CatchIteratorReason([&] { it->Current(); }), 2);
  // The element 40 has moved up to index 3. Next therefore clears the state and keeps the
  // position, as a real step would leave 40 out of the walk.
  EXPECT_EQ(it->Next(), 1);
  EXPECT_EQ(it->GetPosition(), 3);
  EXPECT_EQ(it->GetState(), 0);
  EXPECT_EQ(it->Current(), 40);  // the element that moved up
}

TEST_F(ZRArrayIteratorTest, AssignmentAndRemoveAllInvalidate) {
  auto it = OnThird();
  ZRArray<int> other(2);
  // The assignment replaces all elements, so no position in the old ones has a meaning any more.
  // Reason 7 stands for this, and Next does not clear it as it does after a removal.
  array = other;
  EXPECT_EQ(CatchIteratorReason([&] { it->Current(); }), 7);
  it->Next();
  EXPECT_EQ(it->GetState(), 7);  // stays until First, Reset or Revalidate
  it->First();
  EXPECT_EQ(it->Current(), 0);
  array.Add(5);
  it->Next();
  it->Next();
  // The iterator is on index 2 of three elements. Emptying sets it back to 0 and gives reason 6,
  // so callers can tell it from an assignment.
  array.RemoveAll();
  EXPECT_EQ(it->GetPosition(), 0);
  int index = -1;
  EXPECT_EQ(CatchIteratorReason([&] { it->Current(); }, &index), 6);
  EXPECT_EQ(index, 0);
}

TEST_F(ZRArrayIteratorTest, IteratorOutlivingItsArray) {
  auto doomed = std::make_unique<ZRArray<ZRString>>(3);
  ZRArrayIterator<ZRString> first(*doomed);
  auto second = std::make_unique<ZRArrayIterator<ZRString>>(doomed.get());
  // The dying array has to tell both of its iterators, one made from a reference and one from a
  // pointer. They then drop their link to it, and GetArray answers null.
  doomed.reset();
  EXPECT_EQ(first.GetState(), 8);
  EXPECT_EQ(first.GetArray(), nullptr);
  EXPECT_TRUE(first.IsDone());
  int upper = 0;
  EXPECT_EQ(CatchIteratorReason([&] { first.Current(); }, nullptr, &upper), 8);
  EXPECT_EQ(upper, -1);
  first.Next();
  // First revives an iterator after an assignment but not here, as there is no array left to walk.
  first.First();
  EXPECT_TRUE(first.IsDone());
  EXPECT_EQ(first.GetState(), 8);
  second.reset();  // unregistering touches no freed array (checked under ASan)
}

// ---------------------------------------------------------------------------
// ZRAColl

TEST(ZRACollTest, ForwardsThroughTheInterface) {
  {
    // Everything in this block goes through the ZRColl interface, including the destruction by
    // unique_ptr. The live count after the block shows that the elements go with it.
    std::unique_ptr<ZRColl<Counted>> coll = std::make_unique<ZRAColl<Counted>>(2, "ignored");
    coll->SetAt(1, 7);
    coll->AddTail(8);
    coll->AddHead(6);
    // Index 3 is the last one, so the 9 is appended and the list reads 6, 0, 7, 8, 9.
    coll->InsertAfter(3, 9);
    EXPECT_EQ(coll->GetSize(), 5);
    EXPECT_EQ(coll->GetHead().value, 6);
    EXPECT_EQ(coll->GetTail().value, 9);
    EXPECT_EQ((*coll)[2].value, 7);
    // RemoveBefore(1) takes the 6, and RemoveAfter(2) then takes the 9 at index 3. Left are 0, 7,
    // 8, from which the next two calls take both ends.
    coll->RemoveBefore(1);
    coll->RemoveAfter(2);
    EXPECT_EQ(coll->RemoveHead().value, 0);
    EXPECT_EQ(coll->RemoveTail().value, 8);
    EXPECT_EQ(coll->GetSize(), 1);
    RangeFault f = CatchRange([&] { coll->GetAt(5); });
    // The range error comes from the array inside and carries that array's name.
    EXPECT_EQ(f.className, "ZRArray");
    coll->RemoveAll();
    EXPECT_TRUE(coll->IsEmpty());
  }
  EXPECT_EQ(Counted::live, 0);

  ZRAColl<int> a(0, "Name");
  EXPECT_EQ(a.GetName(), "ZRArray");  // the name argument is not passed on
  a.SetName("Mine");
  a.Add(1);
  a.Add(2);
  // A name set later does reach the array and is carried into the copy, unlike the one passed to
  // the constructor.
  ZRAColl<int> b(a);
  EXPECT_EQ(b.GetName(), "Mine");
  EXPECT_TRUE(a == b);
  b.SetAt(0, 5);
  EXPECT_TRUE(a != b);
  EXPECT_EQ(a.GetAt(0), 1);
  b = a;
  EXPECT_TRUE(a == b);
  a.Append(a);
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a.GetAt(3), 2);
}

// An empty collection holds no block until the first write needs one; every
// way of writing first ends with the elements and capacities of before.
TEST(ZRSCollTest, FirstWritesIntoAnEmptyCollection) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because none of the lambdas in the table captures
    // anything.
    void (*write)(ZRSColl<ZRString>&);
    std::vector<std::string> elements;
    int capacity;
  };
  // The capacities follow the usual slack, as if a block had been there from the start:
  // SetAtGrow(2) makes 3 elements and gives 3 + 3 = 6, SetSize(1) gives 2 and appending two
  // elements gives 4. Reserve(1) adds no slack, and writes that bring no element leave the answer
  // at 1.
  const Case cases[] = {
      {"Add", [](ZRSColl<ZRString>& c) { c.Add(ZRString("a")); }, {"a"}, 1},
      {"SetAtGrow", [](ZRSColl<ZRString>& c) { c.SetAtGrow(2, ZRString("c")); }, {"", "", "c"}, 6},
      {"SetSize", [](ZRSColl<ZRString>& c) { c.SetSize(1); }, {""}, 2},
      {"SetSize0", [](ZRSColl<ZRString>& c) { c.SetSize(0); }, {}, 1},
      {"Append", [](ZRSColl<ZRString>& c) {
         ZRSColl<ZRString> two;
         two.Add(ZRString("x"));
         two.Add(ZRString("y"));
         c.Append(two);
       }, {"x", "y"}, 4},
      {"AppendEmpty", [](ZRSColl<ZRString>& c) { c.Append(ZRSColl<ZRString>()); }, {}, 1},
      {"Reserve", [](ZRSColl<ZRString>& c) { c.Reserve(1); c.Add(ZRString("r")); }, {"r"}, 1},
  };
  for (const Case& k : cases) {
    // The three routes to an empty collection must not differ. The assigned one held an element
    // before, so it also shows that nothing of the old content is left.
    for (int via = 0; via < 3; ++via) {  // fresh, copied from an empty one, assigned an empty one
      ZRSColl<ZRString> empty;
      ZRSColl<ZRString> assigned;
      assigned.Add(ZRString("old"));
      assigned = empty;
      ZRSColl<ZRString> copied(empty);
      ZRSColl<ZRString>& c = via == 0 ? empty : via == 1 ? copied : assigned;
      // The answer is 1 even while no block is held, so callers cannot see the difference. begin
      // and end must be equal in this state too, as loops rely on it.
      EXPECT_EQ(c.GetCapacity(), 1) << k.name << via;
      EXPECT_EQ(c.begin(), c.end()) << k.name << via;
      k.write(c);
      std::vector<std::string> got(c.begin(), c.end());
      EXPECT_EQ(got, k.elements) << k.name << via;
      EXPECT_EQ(c.GetCapacity(), k.capacity) << k.name << via;
      // Copying is checked after the write as well, which for SetSize0 and AppendEmpty means a
      // collection that still has no elements.
      ZRSColl<ZRString> copy(c);
      EXPECT_EQ(std::vector<std::string>(copy.begin(), copy.end()), k.elements) << k.name << via;
    }
  }
}

}  // namespace support_collections_test
