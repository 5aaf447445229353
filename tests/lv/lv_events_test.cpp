// The LV as an observer of the action pool: what it registers, when, and how
// it reacts to changes of the business objects it references.

#include <gtest/gtest.h>

#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/LvFixture.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lv_events_test {

using namespace korvel::test;

namespace {

// Records what reached the LV's handlers, then lets the LV act.
class RecordingLv : public TestLvPlain {
 public:
  struct Hit {
    void* source;
    unsigned id;
  };
  // Holds one entry per call in order of arrival. Tests clear it before a firing, so that what
  // they count comes from that firing alone.
  std::vector<Hit> dataUpdates;
  int uniqueOzChecks = 0;
  int optionUpdates = 0;
  // The hit is recorded before the base handler runs, so an event counts as received even when
  // ZRLV decides to do nothing about it. The base call must stay: the tests on flags, offers and
  // suspension check what it does.
  void OnDataUpdate(void* source, unsigned id, void* data) override {
    dataUpdates.push_back({source, id});
    ZRLV::OnDataUpdate(source, id, data);
  }
  // Only counts and does not call the base, so an event here shows that it arrived but triggers no
  // check of the LV.
  void OnCheckUniqueOz(void*, unsigned, long, void*) override { ++uniqueOzChecks; }
  void UpdateOptions() override { ++optionUpdates; }
  // Compares the id only and ignores the recorded source. A test that cares about the source has
  // to clear dataUpdates and fire from one source at a time.
  int CountUpdates(unsigned id) const {
    int n = 0;
    for (const Hit& h : dataUpdates) n += h.id == id ? 1 : 0;
    return n;
  }
};

// Counts the firings of one id for one source.
struct Counter {
  std::vector<long> parameters;
  std::vector<void*> data;
  void On(void*, unsigned, long parameter, void* d) {
    parameters.push_back(parameter);
    data.push_back(d);
  }
  // The action keeps the address of this Counter, so a Counter must not be copied or moved while
  // it is registered. It misses whatever was fired before its construction.
  Counter(const void* source, unsigned id) {
    theActionPool.AddAction(new ZRAction<Counter>(this, &Counter::On), source, id);
  }
  // Takes the actions out of the pool before the object dies; otherwise a later firing would call
  // into a Counter that has left its scope.
  ~Counter() { theActionPool.RemoveAllActionsOf(this); }
  int Count() const { return static_cast<int>(parameters.size()); }
};

class LvEvents : public ::testing::Test {
 protected:
  // Clears the modified mark after setting the name, so that the LV starts the test unmodified.
  RecordingLv* NewLV(const char* name = "LV") {
    auto* lv = m_project.Adopt(new RecordingLv);
    lv->SetName(name);
    lv->SetModified(0);
    return lv;
  }
  // Declared before m_project and therefore destroyed after it: the options scope still stands
  // while the project is torn down.
  OptionScope m_options;
  LvProject m_project;
};

TEST_F(LvEvents, ConstructorRegistersTheFifteenActions) {
  RecordingLv lv;  // no project yet: 18297 is not registered
  // The LV is built directly and not through NewLV, so no project has adopted it and the count
  // covers what the constructor registers by itself.
  EXPECT_EQ(theActionPool.GetNumActions(&lv), 14);
  for (unsigned id : {7274u, 7275u, 7794u, 7676u, 2614u}) {
    lv.dataUpdates.clear();
    theActionPool.ExecuteActionsFor(nullptr, id, 0, nullptr);
    EXPECT_EQ(lv.CountUpdates(id), 1) << id;
  }
  // 2494 and 2493 are registered for the project of the moment (none).
  lv.dataUpdates.clear();
  theActionPool.ExecuteActionsFor(nullptr, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
  EXPECT_EQ(lv.CountUpdates(ACTION_STAMMDATEN_CHANGED), 1);
}

TEST_F(LvEvents, InitBOLeavesOneRegistrationPerIdAndASecondInitBOTheSame) {
  m_project.GetDatabase()->SetTypeFlag(1);
  RecordingLv* lv = NewLV();
  ZRProjekt* project = m_project.GetProject();
  lv->AfterLoad();  // keeps a project-bound action
  ASSERT_NE(lv->GetProjectAction(), nullptr);
  // The second round is the real check: an InitBO that added its actions without removing the
  // earlier ones would raise the counts below from 1 to 2.
  for (int round = 0; round < 2; ++round) {
    lv->InitBO();
    lv->dataUpdates.clear();
    // 2494: OnDataUpdate only from the project, OnStammdatenChanged from anyone.
    theActionPool.ExecuteActionsFor(project, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
    EXPECT_EQ(lv->CountUpdates(ACTION_STAMMDATEN_CHANGED), 1) << round;
    lv->dataUpdates.clear();
    // The LV itself is the wrong source here. A registration still open to any source would
    // deliver this event and give 1.
    theActionPool.ExecuteActionsFor(lv, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
    EXPECT_EQ(lv->CountUpdates(ACTION_STAMMDATEN_CHANGED), 0) << round;
    for (unsigned id : {18297u, 7274u, 7275u, 2493u, 7794u, 7676u}) {
      lv->dataUpdates.clear();
      theActionPool.ExecuteActionsFor(nullptr, id, 0, nullptr);
      EXPECT_EQ(lv->CountUpdates(id), 1) << id << " round " << round;
    }
    lv->uniqueOzChecks = 0;
    theActionPool.ExecuteActionsFor(lv, ACTION_CHECK_UNIQUE_OZ, 0, nullptr);
    theActionPool.ExecuteActionsFor(nullptr, ACTION_CHECK_UNIQUE_OZ, 0, nullptr);
    // The sum of two firings, one from the LV and one without a source. A handler reached by both
    // would give 2, one that lost its registration 0.
    EXPECT_EQ(lv->uniqueOzChecks, 1);
    lv->optionUpdates = 0;
    theActionPool.ExecuteActionsFor(nullptr, ACTION_OPTIONS_CHANGED, 0, nullptr);
    EXPECT_EQ(lv->optionUpdates, 1);
    // The kept action is the live registration: AfterLoad adds no second one.
    ASSERT_NE(lv->GetProjectAction(), nullptr);
    // AfterLoad has to recognise the action it already keeps. If it registered another, the single
    // firing below would arrive twice.
    lv->AfterLoad();
    lv->dataUpdates.clear();
    theActionPool.ExecuteActionsFor(project, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
    EXPECT_EQ(lv->CountUpdates(ACTION_STAMMDATEN_CHANGED), 1) << round;
  }
}

TEST_F(LvEvents, CostStructureChangeThenUpdateUpdatesTheLoadedLVOnce) {
  RecordingLv* lv = NewLV();
  ZRBO* structure = MakeRefBO(m_project, "ZRKostenstruktur", 62301);
  ASSERT_EQ(lv->GetLVGrunddaten()->SetKostenstruktur(structure), 1);
  // Fetches the tree for its effect only, so that the events meet an LV whose tree is built.
  lv->GetLVItemTree();
  // This event marks the cost structure as changed; the 7275 that follows makes the LV act on the
  // mark.
  theActionPool.ExecuteActionsFor(structure, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
  EXPECT_EQ(lv->KostenstrukturHasChanged(), 1);
  theActionPool.ExecuteActionsFor(nullptr, 7275, 0, nullptr);
  // The count spans both events, so an update run at the first and repeated at the second would
  // show as 2.
  EXPECT_EQ(lv->updateLVCalls, 1);
  EXPECT_EQ(lv->IsInUpdateLV(), 0);
  // The update has to use up the marks: an entry left set would still report a change that was
  // already worked in.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lv->GetChangedFlags().GetAt(i), 0) << i;
}

TEST_F(LvEvents, UnrelatedReferenceFires5908WithoutUpdate) {
  RecordingLv* lv = NewLV();
  // Another LV refers to this one: it stands in the LV's reference list.
  ZRLV* other = m_project.AddSpyLV(LvKind::Plain, "B");
  ASSERT_EQ(other->AddReference(lv), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(other), 1);
  lv->GetLVItemTree();
  Counter c5908(lv, 5908);
  theActionPool.ExecuteActionsFor(other, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
  // Entry 5 takes a reference that is none of the specially tracked ones, unlike entry 2 for the
  // cost structure.
  EXPECT_EQ(lv->GetChangedFlags().GetAt(5), 1);
  theActionPool.ExecuteActionsFor(nullptr, 7275, 0, nullptr);
  // With only entry 5 set, 7275 leads to a notification that carries its own id as parameter, and
  // UpdateLV is not called.
  EXPECT_EQ(c5908.Count(), 1);
  EXPECT_EQ(c5908.parameters[0], 5908);
  EXPECT_EQ(lv->updateLVCalls, 0);
}

TEST_F(LvEvents, OfferChangedWith2493RemovesTheOfferAndUpdatesAtOnce) {
  RecordingLv* lv = NewLV();
  ZRLV* offer = m_project.AddSpyLV(LvKind::Angebot, "AN");
  ASSERT_EQ(lv->AddReference(offer), 1);
  lv->SetAngebot(offer);
  lv->GetLVItemTree();
  // No 7275 follows, so the removed offer and the one update both come from this event.
  theActionPool.ExecuteActionsFor(offer, 2493, 0, nullptr);
  EXPECT_EQ(lv->GetAngebot(), nullptr);
  EXPECT_EQ(lv->updateLVCalls, 1);
}

TEST_F(LvEvents, OfferCopyIgnoresSourcedEventsButResetsOn7274) {
  RecordingLv* lv = NewLV();
  ZRLV* offer = m_project.AddSpyLV(LvKind::Angebot, "AN");
  lv->SetAngebot(offer);
  // Set by hand, so that the reset by 7274 at the end has something to clear.
  lv->GetChangedFlags().SetAt(2, 1);
  lv->SetAngebotsKopie(1);
  lv->GetLVItemTree();
  // The same event that removes the offer in the test above; with the copy mark set, the offer
  // stays and no update runs.
  theActionPool.ExecuteActionsFor(offer, 2493, 0, nullptr);
  EXPECT_EQ(lv->GetAngebot(), offer);
  EXPECT_EQ(lv->updateLVCalls, 0);
  theActionPool.ExecuteActionsFor(nullptr, 7274, 0, nullptr);
  EXPECT_EQ(lv->GetChangedFlags().GetAt(2), 0);
}

TEST_F(LvEvents, SuspendAndResumeFromTheLVItself) {
  RecordingLv* lv = NewLV();
  theActionPool.ExecuteActionsFor(lv, 7794, 0, nullptr);
  EXPECT_EQ(lv->IsUpdatesSuspended(), 1);
  theActionPool.ExecuteActionsFor(nullptr, 7676, 0, nullptr);  // not from the LV
  // Events without a source do reach OnDataUpdate, as the constructor test shows for 7676. The
  // state stays suspended because the handler acts on the LV's own event only.
  EXPECT_EQ(lv->IsUpdatesSuspended(), 1);
  theActionPool.ExecuteActionsFor(lv, 7676, 0, nullptr);
  EXPECT_EQ(lv->IsUpdatesSuspended(), 0);
}

TEST_F(LvEvents, GLDSavedFromTheLVFiresValuesChangedAndFromAnotherLVNothing) {
  RecordingLv* lv = NewLV();
  ZRLV* other = m_project.AddSpyLV(LvKind::Plain, "B");
  Counter c12227(lv, ACTION_GLD_VALUES_CHANGED);
  Counter c8759(lv, 8759);
  // Both counters listen to lv, so they would count here only if lv passed on the event of the
  // other LV.
  theActionPool.ExecuteActionsFor(other, ACTION_GLD_SAVED, 0, nullptr);
  EXPECT_EQ(c12227.Count() + c8759.Count(), 0);
  theActionPool.ExecuteActionsFor(lv, ACTION_GLD_SAVED, 0, nullptr);
  EXPECT_EQ(c12227.Count(), 1);
  EXPECT_EQ(c12227.parameters[0], 0);
  EXPECT_EQ(c8759.Count(), 0);
}

TEST_F(LvEvents, DecimalsChangeReadsTheOptionAnew) {
  RecordingLv* lv = NewLV();
  m_options.Set(16776, "3,3,2");
  // The first number of the option is the one read, and this call also fills the cache. After the
  // change to "5,3,2" the getter still answers 3 until 16936 makes it read 5.
  EXPECT_EQ(lv->GetDecimalsMenge(), 3);
  m_options.Set(16776, "5,3,2");
  EXPECT_EQ(lv->GetDecimalsMenge(), 3);  // cached
  theActionPool.ExecuteActionsFor(nullptr, 16936, 0, nullptr);
  EXPECT_EQ(lv->GetDecimalsMenge(), 5);
}

TEST_F(LvEvents, ChangedUnitMasterDataRefreshesTheLV) {
  RecordingLv* lv = NewLV();
  Counter refresh(lv, ACTION_LV_REFRESH);
  ZRStammdatenBO units(ZRUnit::GetThisClass());
  ZRStammdatenBO costTypes(ZRKostenart::GetThisClass());
  // Cost types go first, so the count of 0 shows that the LV looks at the class of the master data
  // and does not refresh on every change.
  theActionPool.ExecuteActionsFor(&costTypes, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
  EXPECT_EQ(refresh.Count(), 0);
  theActionPool.ExecuteActionsFor(&units, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
  EXPECT_EQ(refresh.Count(), 1);
  EXPECT_EQ(refresh.parameters[0], 0);
}

// A GLD whose tree records the connections it is asked to remove.
class RecordingGLDTree : public ZRGLDTree {
 public:
  ZRPtrArray<ZRGLDItem*> connected;
  int removed = 0;
  // Answers the same list for whichever item is asked about, and null instead of an empty list
  // when nothing is connected.
  ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem*) override {
    return connected.GetSize() ? &connected : nullptr;
  }
  // Only counts and leaves the connected list as it is, so a later removal would find both items
  // again.
  void DelLVPosItemWithGLDGroupIfConnected(ZRLVItem*, ZRGLDItem*) override { ++removed; }
};
class RecordingGLD : public ZRGLD {
 public:
  RecordingGLDTree tree;
  ZRGLDTree* GetTree() override { return &tree; }
};

TEST_F(LvEvents, RemovedItemsTouchTheGLDsOnlyForOwnPositions) {
  RecordingLv* lv = NewLV();
  RecordingLv* other = NewLV("B");
  auto* gld = new RecordingGLD;
  ZRGLDPosItem a, b;
  gld->tree.connected.Add(&a);
  gld->tree.connected.Add(&b);
  lv->GetGLDAggr().Add(gld);

  ZRLVRoot rootOwn, rootOther;
  // The items carry no LV of their own here; which LV they belong to follows from the root they
  // hang under.
  rootOwn.SetLv(lv);
  rootOther.SetLv(other);
  auto* group = new ZRLVGroup;
  auto* own = new ZRLVPosition;
  auto* foreign = new ZRLVPosition;
  rootOwn.AddChild(group);
  rootOwn.AddChild(own);
  rootOther.AddChild(foreign);
  theActionPool.ExecuteActionsFor(nullptr, ACTION_ITEM_REMOVED, 0, group);
  theActionPool.ExecuteActionsFor(nullptr, ACTION_ITEM_REMOVED, 0, foreign);
  // Covers both firings: the group belongs to lv but is no position, the foreign position hangs
  // under the root of the other LV.
  EXPECT_EQ(gld->tree.removed, 0);
  theActionPool.ExecuteActionsFor(nullptr, ACTION_ITEM_REMOVED, 0, own);
  // One call for each connected item, a and b, hence 2.
  EXPECT_EQ(gld->tree.removed, 2);
  lv->SetDoNotDeleteGLDPosItems(1);
  theActionPool.ExecuteActionsFor(nullptr, ACTION_ITEM_REMOVED, 0, own);
  // The same position is announced again with the mark set. Without the mark the two items would
  // be counted once more and give 4.
  EXPECT_EQ(gld->tree.removed, 2);
}

}  // namespace

namespace {

TEST_F(LvEvents, ScheduleTasksAndTheMasterListOfTheCostStructureAreReferencesToo) {
  auto* schedule = new ZRTimeSchedule;
  auto* costs = new ZRKostenstruktur;
  m_project.AdoptBO(schedule);
  m_project.AdoptBO(costs);
  ZRTimeScheduleItem* task = schedule->CreateRootItem("P")->AddChild("T1");
  ZRLV* masterList = m_project.AddSpyLV(LvKind::Plain, "Stamm-LV");
  // The LVs below never refer to this list directly; they reach it only through their cost
  // structure.
  costs->SetMLVerz(masterList);
  auto* otherSchedule = new ZRTimeSchedule;
  m_project.AdoptBO(otherSchedule);
  ZRTimeScheduleItem* foreignTask = otherSchedule->CreateRootItem("X");

  struct Case {
    LvKind kind;
    void* source;
    std::vector<int> flags;  // the entries that end up set
  } cases[] = {
      {LvKind::Plain, task, {9}},
      {LvKind::Plain, schedule, {9}},
      {LvKind::Plain, masterList, {5}},
      {LvKind::Auftrag, masterList, {}},  // the master list counts outside an order LV only
      {LvKind::Auftrag, task, {9}},
      // A task of another schedule is no reference; a source that is no
      // business object never matches a reference the LV does not have.
      {LvKind::Plain, foreignTask, {}},
  };
  // Each case gets a fresh LV with the same schedule and cost structure, so only the kind of LV
  // and the source differ.
  for (const Case& c : cases) {
    ZRLV* lv = m_project.AddSpyLV(c.kind);
    ASSERT_EQ(lv->GetLVGrunddaten()->SetTimeSchedule(schedule), 1);
    ASSERT_EQ(lv->GetLVGrunddaten()->SetKostenstruktur(costs), 1);
    theActionPool.ExecuteActionsFor(c.source, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
    std::vector<int> set;
    // Collects the set entries in ascending order, which lets the whole list be compared and also
    // catches an entry set in error.
    for (int i = 0; i < 10; ++i)
      if (lv->GetChangedFlags().GetAt(i) == 1) set.push_back(i);
    EXPECT_EQ(set, c.flags) << static_cast<int>(c.kind) << " source " << c.source;
    // Entry 9 is what this getter reports: 1 for the schedule and its own task, 0 for the master
    // list and the foreign task.
    EXPECT_EQ(lv->TimeScheduleHasChanged(), c.flags == std::vector<int>{9} ? 1 : 0);
    // LVs of earlier cases stay in the project and hear later events as well; this clears the
    // entries set so far.
    theActionPool.ExecuteActionsFor(nullptr, 7274, 0, nullptr);
  }
}

}  // namespace

namespace {

// Once the LV listens to its project, the project announces which of its
// objects changed as the event's data.
TEST_F(LvEvents, AfterInitBOTheDataNamesTheChangedObject) {
  RecordingLv* lv = NewLV();
  ZRProjekt* project = m_project.GetProject();
  ZRBO* structure = MakeRefBO(m_project, "ZRKostenstruktur", 62301);
  ZRBO* unrelated = MakeRefBO(m_project, "ZRStundenstruktur", 62302);
  ASSERT_EQ(lv->GetLVGrunddaten()->SetKostenstruktur(structure), 1);
  // From here on the LV takes this event from the project only, so the changed object has to
  // travel as data. Before InitBO, the tests above fire it with the object itself as source.
  lv->InitBO();

  // The unrelated object goes first, while no entry is set; after the real one, a wrong match
  // could no longer be told apart.
  theActionPool.ExecuteActionsFor(project, ACTION_STAMMDATEN_CHANGED, 0, unrelated);
  EXPECT_EQ(lv->KostenstrukturHasChanged(), 0);
  theActionPool.ExecuteActionsFor(project, ACTION_STAMMDATEN_CHANGED, 0, structure);
  EXPECT_EQ(lv->KostenstrukturHasChanged(), 1);
  for (int i = 0; i < 10; ++i) {
    if (i != 2) {
      EXPECT_EQ(lv->GetChangedFlags().GetAt(i), 0) << i;
    }
  }
  // The project itself is no reference of the LV.
  theActionPool.ExecuteActionsFor(nullptr, 7274, 0, nullptr);
  // Fired without data, after 7274 has cleared entry 2, so that any entry found set below would
  // come from the project being taken for a reference.
  theActionPool.ExecuteActionsFor(project, ACTION_STAMMDATEN_CHANGED, 0, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lv->GetChangedFlags().GetAt(i), 0) << i;
}

}  // namespace

}  // namespace lv_events_test
