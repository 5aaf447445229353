#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ZRFastCast.h"

namespace support_fast_cast_test {

namespace {

// A hierarchy with the shapes that make a cast's answer depend on more than
// the dynamic type: a base twice (two subobjects), a virtual base, a side
// branch for cross casts, and classes that are not the target at all.
struct Root {
  virtual ~Root() = default;
  int r = 0;
};
struct Left : Root {
  int l = 1;
};
struct Right : Root {
  int rr = 2;
};
struct Side {
  virtual ~Side() = default;
  int s = 3;
};
struct Twice : Left, Right {  // two Root subobjects
  int t = 4;
};
struct Shared : virtual Root {
  int sh = 5;
};
struct Diamond : Shared, Side {
  int d = 6;
};
struct Leaf : Twice, Side {
  int f = 7;
};
struct Other : Root {
  int o = 8;
};

// Many more dynamic types than the cache has slots, so that slots are taken
// over by other tables and must answer right after that too.
template <int N>
struct Many : Left {
  int m = N;
};

// A base that casts itself while it is constructed: the object's table is
// then the base's, and so is the answer.
struct Watching;
Watching* seenWhileBuilt = nullptr;
struct Watching : Root {
  Watching();
};
struct Watched : Watching {
  int w = 9;
};
// Remembers itself when the cast rightly finds no Watched yet.
Watching::Watching() { seenWhileBuilt = korvel::FastCast<Watched*>(static_cast<Root*>(this)) ? nullptr : this; }

template <class To, class From>
void ExpectSame(From* p, const char* what) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(korvel::FastCast<To*>(p), dynamic_cast<To*>(p)) << what << " round " << round;
    const From* c = p;
    EXPECT_EQ(korvel::FastCast<const To*>(c), dynamic_cast<const To*>(c)) << what << " const, round " << round;
  }
}

template <class From>
void ExpectAllTargets(From* p, const char* what) {
  ExpectSame<Root>(p, what);
  ExpectSame<Left>(p, what);
  ExpectSame<Right>(p, what);
  ExpectSame<Side>(p, what);
  ExpectSame<Twice>(p, what);
  ExpectSame<Shared>(p, what);
  ExpectSame<Diamond>(p, what);
  ExpectSame<Leaf>(p, what);
  ExpectSame<Other>(p, what);
}

TEST(FastCast, AnswersAsDynamicCastForEveryShapeAndSubobject) {
  Twice twice;
  Leaf leaf;
  Diamond diamond;
  Other other;
  Left left;
  // The two Root subobjects of one object: the same dynamic type, different answers.
  ExpectAllTargets(static_cast<Root*>(static_cast<Left*>(&twice)), "twice via left root");
  ExpectAllTargets(static_cast<Root*>(static_cast<Right*>(&twice)), "twice via right root");
  ExpectAllTargets(static_cast<Root*>(static_cast<Left*>(&leaf)), "leaf via left root");
  ExpectAllTargets(static_cast<Root*>(static_cast<Right*>(&leaf)), "leaf via right root");
  ExpectAllTargets(static_cast<Side*>(&leaf), "leaf via side");
  ExpectAllTargets(static_cast<Root*>(&diamond), "diamond via virtual root");
  ExpectAllTargets(static_cast<Side*>(&diamond), "diamond via side");
  ExpectAllTargets(static_cast<Root*>(&other), "other");
  ExpectAllTargets(static_cast<Root*>(&left), "plain left");
  // Again after the others took slots.
  ExpectAllTargets(static_cast<Root*>(static_cast<Right*>(&twice)), "twice via right root, again");
  ExpectAllTargets(static_cast<Side*>(&diamond), "diamond via side, again");

  Root* none = nullptr;
  EXPECT_EQ(korvel::FastCast<Left*>(none), nullptr);
}

TEST(FastCast, ManyTypesSharingTheCacheKeepTheirAnswers) {
  std::vector<std::unique_ptr<Root>> objects;
  objects.emplace_back(new Many<0>);
  objects.emplace_back(new Many<1>);
  objects.emplace_back(new Many<2>);
  objects.emplace_back(new Many<3>);
  objects.emplace_back(new Many<4>);
  objects.emplace_back(new Many<5>);
  objects.emplace_back(new Many<6>);
  objects.emplace_back(new Many<7>);
  objects.emplace_back(new Many<8>);
  objects.emplace_back(new Many<9>);
  objects.emplace_back(new Many<10>);
  objects.emplace_back(new Many<11>);
  objects.emplace_back(new Many<12>);
  objects.emplace_back(new Many<13>);
  objects.emplace_back(new Many<14>);
  objects.emplace_back(new Many<15>);
  objects.emplace_back(new Many<16>);
  objects.emplace_back(new Many<17>);
  objects.emplace_back(new Other);
  objects.emplace_back(new Right);
  for (int round = 0; round < 3; ++round) {
    for (auto& o : objects) {
      EXPECT_EQ(korvel::FastCast<Left*>(o.get()), dynamic_cast<Left*>(o.get()));
      EXPECT_EQ(korvel::FastCast<Many<7>*>(o.get()), dynamic_cast<Many<7>*>(o.get()));
      EXPECT_EQ(korvel::FastCast<Other*>(o.get()), dynamic_cast<Other*>(o.get()));
    }
  }
}

TEST(FastCast, AnObjectUnderConstructionAnswersAsItsBase) {
  // Asked for the first time while the base is built, then for the whole object.
  seenWhileBuilt = nullptr;
  Watched watched;
  EXPECT_EQ(seenWhileBuilt, &watched);
  EXPECT_EQ(korvel::FastCast<Watched*>(static_cast<Root*>(&watched)), &watched);
  // And a second object: the base's answer was remembered for the base's table only.
  seenWhileBuilt = nullptr;
  Watched again;
  EXPECT_EQ(seenWhileBuilt, &again);
  EXPECT_EQ(korvel::FastCast<Watched*>(static_cast<Root*>(&again)), &again);
}

}  // namespace

}  // namespace support_fast_cast_test
