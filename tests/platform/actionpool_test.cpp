// The action pool: handler-slot rules, sources, removal during delivery and
// nested firing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ZRActionPool.h"

namespace platform_actionpool_test {

namespace {

// Each handler logs its own tag, so a test can tell which one ran, and stores only the arguments
// it receives. The last* fields therefore keep older values after a handler that takes fewer
// arguments.
struct Observer {
  std::vector<std::string> log;
  void* lastSource = nullptr;
  unsigned lastId = 0;
  long lastParam = 0;
  void* lastData = nullptr;
  void SourceIdData(void* s, unsigned id, void* data) { log.push_back("sid"); lastSource = s; lastId = id; lastData = data; }
  void NoArgs() { log.push_back("none"); }
  void View(void* s, unsigned id, void* zero) { log.push_back("view"); lastSource = s; lastId = id; lastData = zero; }
  void Full(void* s, unsigned id, long p, void* data) {
    log.push_back("full"); lastSource = s; lastId = id; lastParam = p; lastData = data;
  }
};

class ActionPoolTest : public ::testing::Test {
 protected:
  // theActionPool outlives the fixture and its actions point at a and b, so they have to be gone
  // before these members are destroyed.
  void TearDown() override {
    theActionPool.RemoveAllActionsOf(&a);
    theActionPool.RemoveAllActionsOf(&b);
    EXPECT_EQ(theActionPool.GetNumActions(&a), 0);
  }
  Observer a, b;
  // Only the addresses of these integers matter, as sources and data pointers; their values are
  // not read.
  int src1 = 0, src2 = 0, payload = 0, defaults = 0;
};

}  // namespace

TEST_F(ActionPoolTest, OnlyTheFirstSetHandlerRunsInSlotOrder) {
  struct Case {
    ZRAction<Observer>* action;
    const char* expected;
  } cases[] = {
      {new ZRAction<Observer>(&a, &Observer::SourceIdData, &Observer::NoArgs, &Observer::View, &Observer::Full), "sid"},
      {new ZRAction<Observer>(&a, nullptr, &Observer::NoArgs, &Observer::View, &Observer::Full), "none"},
      {new ZRAction<Observer>(&a, nullptr, nullptr, &Observer::View, &Observer::Full), "view"},
      {new ZRAction<Observer>(&a, nullptr, nullptr, nullptr, &Observer::Full), "full"},
  };
  unsigned id = 7000;
  // Actions of earlier cases stay in the pool, so each case registers under its own id, 7000 to
  // 7003. With one shared id, the log would hold more than one entry from the second case on.
  for (auto& c : cases) {
    a.log.clear();
    theActionPool.AddAction(c.action, nullptr, id);
    theActionPool.ExecuteActionsFor(&src1, id, 0, &payload);
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_EQ(a.log[0], c.expected);
    ++id;
  }
  // The view handler gets a null data pointer; the full handler gets everything as fired.
  a.log.clear();
  // Id 7002 belongs to the third case, whose first set handler is View. The loop ended with Full
  // storing &payload in lastData, so the null seen below was really written by this call.
  theActionPool.ExecuteActionsFor(&src1, 7002, 5, &payload);
  EXPECT_EQ(a.lastData, nullptr);
  theActionPool.ExecuteActionsFor(&src1, 7003, 5, &payload);
  EXPECT_EQ(a.lastParam, 5);
  EXPECT_EQ(a.lastId, 7003u);
  EXPECT_EQ(a.lastData, &payload);
}

TEST_F(ActionPoolTest, SourceIdDataHandlerGetsParameterForIdAndDefaultData) {
  theActionPool.AddAction(new ZRAction<Observer>(&a, &Observer::SourceIdData, nullptr, nullptr, nullptr, &defaults),
                          nullptr, 5129);
  // With parameter 0 the handler sees the fired id 5129, and the null data is replaced by the
  // action's own default. The second firing passes 6394 and &payload, and both take precedence.
  theActionPool.ExecuteActionsFor(&src1, 5129, 0, nullptr);
  EXPECT_EQ(a.lastId, 5129u);
  EXPECT_EQ(a.lastData, &defaults);
  EXPECT_EQ(a.lastSource, &src1);
  theActionPool.ExecuteActionsFor(&src1, 5129, 6394, &payload);
  EXPECT_EQ(a.lastId, 6394u);
  EXPECT_EQ(a.lastData, &payload);
}

TEST_F(ActionPoolTest, SourceRestrictedActionsAnswerOnlyTheirSource) {
  theActionPool.AddAction(new ZRAction<Observer>(&a, &Observer::NoArgs), &src1, 2494);
  // A null source matches whatever source fires. Firing src2 thus reaches b alone, and firing src1
  // reaches both, which leaves a with one entry and b with two.
  theActionPool.AddAction(new ZRAction<Observer>(&b, &Observer::NoArgs), nullptr, 2494);
  theActionPool.ExecuteActionsFor(&src2, 2494);
  EXPECT_TRUE(a.log.empty());
  EXPECT_EQ(b.log.size(), 1u);
  theActionPool.ExecuteActionsFor(&src1, 2494);
  EXPECT_EQ(a.log.size(), 1u);
  EXPECT_EQ(b.log.size(), 2u);
  theActionPool.ExecuteActionsFor(&src1, 2495);  // another id: nobody
  EXPECT_EQ(b.log.size(), 2u);
}

TEST_F(ActionPoolTest, RemovalByTargetAndId) {
  theActionPool.AddAction(new ZRAction<Observer>(&a, &Observer::NoArgs), nullptr, 1);
  theActionPool.AddAction(new ZRAction<Observer>(&a, &Observer::NoArgs), nullptr, 2);
  theActionPool.AddAction(new ZRAction<Observer>(&b, &Observer::NoArgs), nullptr, 1);
  // Removal with an id touches only this target's actions under that id. Firing 1 then reaches b
  // alone, and firing 2 still reaches a.
  theActionPool.RemoveAllActionsOf(&a, 1);
  theActionPool.ExecuteActionsFor(nullptr, 1);
  theActionPool.ExecuteActionsFor(nullptr, 2);
  EXPECT_EQ(a.log.size(), 1u);
  EXPECT_EQ(b.log.size(), 1u);
  theActionPool.RemoveAllActionsOf(&a);
  EXPECT_EQ(theActionPool.GetNumActions(&a), 0);
  EXPECT_EQ(theActionPool.GetNumActions(&b), 1);
}

namespace {
// Observers that change the pool from their handlers.
struct Meddler {
  Observer* victim = nullptr;
  Meddler* self = nullptr;
  int calls = 0;
  int nested = 0;
  void RemoveVictim() {
    ++calls;
    theActionPool.RemoveAllActionsOf(victim);
  }
  void RemoveSelf() {
    ++calls;
    theActionPool.RemoveAllActionsOf(this);
  }
  void FireNested() {
    ++calls;
    // calls is raised before the test, so the recursion ends by itself: calls 1 and 2 fire again,
    // call 3 does not.
    if (calls < 3) theActionPool.ExecuteActionsFor(nullptr, 9001);
  }
  void Nested() { ++nested; }
  void AddDuringDelivery() {
    ++calls;
    // The new action uses the very id being delivered, so a pool that picked up additions at once
    // would run Nested within the same firing.
    theActionPool.AddAction(new ZRAction<Meddler>(this, &Meddler::Nested), nullptr, 9100);
  }
};
}  // namespace

TEST_F(ActionPoolTest, HandlerRemovingALaterActionSkipsIt) {
  Meddler m;
  m.victim = &a;
  // The remover is registered ahead of its victim, so the victim's action is still pending when it
  // is removed.
  theActionPool.AddAction(new ZRAction<Meddler>(&m, &Meddler::RemoveVictim), nullptr, 9000);
  theActionPool.AddAction(new ZRAction<Observer>(&a, &Observer::NoArgs), nullptr, 9000);
  theActionPool.ExecuteActionsFor(nullptr, 9000);
  EXPECT_EQ(m.calls, 1);
  EXPECT_TRUE(a.log.empty());
  // TearDown covers only a and b. The local m must be taken out here, or the pool would keep an
  // action pointing at a dead object.
  theActionPool.RemoveAllActionsOf(&m);
}

TEST_F(ActionPoolTest, HandlerRemovingItselfAndNestedFiring) {
  Meddler m;
  theActionPool.AddAction(new ZRAction<Meddler>(&m, &Meddler::RemoveSelf), nullptr, 9000);
  theActionPool.AddAction(new ZRAction<Observer>(&a, &Observer::NoArgs), nullptr, 9000);
  theActionPool.ExecuteActionsFor(nullptr, 9000);
  theActionPool.ExecuteActionsFor(nullptr, 9000);
  EXPECT_EQ(m.calls, 1);
  EXPECT_EQ(a.log.size(), 2u);

  Meddler n;
  theActionPool.AddAction(new ZRAction<Meddler>(&n, &Meddler::FireNested), nullptr, 9001);
  theActionPool.AddAction(new ZRAction<Observer>(&b, &Observer::NoArgs), nullptr, 9001);
  // Each nested firing runs through to b before the outer delivery goes on to its own call of b,
  // so three deliveries give b three entries.
  theActionPool.ExecuteActionsFor(nullptr, 9001);
  EXPECT_EQ(n.calls, 3);       // fired, then twice nested
  EXPECT_EQ(b.log.size(), 3u);  // once per delivery
  theActionPool.RemoveAllActionsOf(&n);
}

TEST_F(ActionPoolTest, ActionsAddedDuringDeliveryWaitForTheNextFiring) {
  Meddler m;
  theActionPool.AddAction(new ZRAction<Meddler>(&m, &Meddler::AddDuringDelivery), nullptr, 9100);
  theActionPool.ExecuteActionsFor(nullptr, 9100);
  EXPECT_EQ(m.nested, 0);
  // This firing runs the Nested action added by the first one and adds another, which waits in
  // turn. nested is therefore 1, not 2.
  theActionPool.ExecuteActionsFor(nullptr, 9100);
  EXPECT_EQ(m.nested, 1);
  theActionPool.RemoveAllActionsOf(&m);
  EXPECT_EQ(theActionPool.GetNumActions(&m), 0);
}

}  // namespace platform_actionpool_test
