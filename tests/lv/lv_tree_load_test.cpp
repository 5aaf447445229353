// Saving an LV with its items and building the item tree from the rows.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "lvkinds/ZRLVVorwert.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "calc/ZRLVCalculations.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "common/ScopedSwitch.h"

namespace lv_tree_load_test {

using namespace korvel::test;

namespace {

// Most tests here lay out items as bare rows with Stored, save them and read them back with
// Reopen, then compare the tree built from the rows. The LV under test is thus usually a second
// object from a second connection, and what it shows must have come through the database and not
// from m_lv in memory.
class LvTreeLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    // Has to be set before the tree is first asked for. Reopen sets it again on the loaded LV,
    // which is a separate object.
    m_lv->realLoad = true;
  }
  // A stored item of the LV, outside any tree.
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    // The item goes straight into the LV's aggregate, with a parent reference and a child number
    // but no place in a tree. Nothing is checked on the way, so tests can store equal numbers,
    // orphans and loops that editing through the tree would not produce.
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    // A null parent leaves the reference unset, which is how both roots and orphans are made.
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // The LV as a second connection loads it, building its tree from the rows.
  LvKindDouble* Reopen() {
    // Saving comes first, because the second connection can only see what has reached the
    // database.
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    // The cast gives null if the object is missing or of another class, so callers check the
    // result before they use it.
    auto* lv = dynamic_cast<LvKindDouble*>(m_second->LoadObject(m_lv->GetObjId()));
    if (lv) lv->realLoad = true;
    return lv;
  }
  static std::vector<ZRString> ChildOzs(ZRNode* node) {
    // Lists the children in tree order by their numbers. The cast is not checked, so every child
    // of the node must be a ZRLVLeistungsItem.
    std::vector<ZRString> out;
    for (int i = 0; i < node->GetNumChilds(); ++i)
      out.push_back(dynamic_cast<ZRLVLeistungsItem*>(node->GetChildAt(i))->GetOrdnungsZahl());
    return out;
  }

  // Members are destroyed from last to first: the second connection closes before the project
  // goes, and the options are put back after both.
  OptionScope m_options;
  LvProject m_project;
  std::unique_ptr<ZRDatabase> m_second;
  LvKindDouble* m_lv = nullptr;
};

// The rows are created with the numbers 2, 0, 1. The expected order a, b, c can therefore come
// only from the stored child number and not from the order of creation.
TEST_F(LvTreeLoad, ChildrenComeBackInTheOrderOfTheirStoredNumbers) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  auto* group = Stored<ZRLVGroup>("01", root, 0);
  Stored<ZRLVPosition>("01.c", group, 2);
  Stored<ZRLVPosition>("01.a", group, 0);
  Stored<ZRLVPosition>("01.b", group, 1);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVItemTree* tree = back->GetLVItemTree();
  ASSERT_NE(tree, nullptr);
  ZRNode* loadedRoot = tree->GetRoot();
  ASSERT_NE(loadedRoot, nullptr);
  // The loaded root must refer to the LV it was loaded for, not to m_lv, which wrote the rows.
  EXPECT_EQ(dynamic_cast<ZRLVRoot*>(loadedRoot)->GetLv(), back);
  ASSERT_EQ(loadedRoot->GetNumChilds(), 1);
  EXPECT_EQ(ChildOzs(loadedRoot->GetChildAt(0)), (std::vector<ZRString>{"01.a", "01.b", "01.c"}));
  EXPECT_EQ(tree->GetNumGroups(), 1);
  EXPECT_EQ(tree->GetNumPositions(), 3);
  // The load behind GetLVItemTree asks for the calculation, and does so once.
  EXPECT_EQ(back->mustRecalcIds, std::vector<unsigned>{5701u});
  // A second load changes nothing.
  EXPECT_EQ(back->ZRLV::LoadLVTree(true), 0);
  EXPECT_EQ(back->GetLVItemTree(), tree);
}

// "zero" is created last but has number 0 and comes first. "first" and "second" share number 1, so
// only their creation order can decide between them.
TEST_F(LvTreeLoad, EqualNumbersKeepTheirCreationOrder) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("first", root, 1);
  Stored<ZRLVGroup>("second", root, 1);
  Stored<ZRLVGroup>("zero", root, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()), (std::vector<ZRString>{"zero", "first", "second"}));
}

TEST_F(LvTreeLoad, WithoutRootANewRootHeadsTheTreeAndOrphansStayOut) {
  auto* group = Stored<ZRLVGroup>("01", nullptr, 0);  // no parent and no root kind
  // This position does have a parent, but the chain ends at the orphaned group and never reaches a
  // root, so it stays out as well.
  Stored<ZRLVPosition>("01.1", group, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVItemTree* tree = back->GetLVItemTree();
  ASSERT_NE(dynamic_cast<ZRLVRoot*>(tree->GetRoot()), nullptr);
  EXPECT_EQ(tree->GetRoot()->GetNumChilds(), 0);
  // The count of 0 covers both the group and its position, and shows that the newly made root is
  // not counted itself.
  EXPECT_EQ(tree->GetNumAllItems(), 0);
}

TEST_F(LvTreeLoad, LoadWithoutCalculationAndLoadingAnewAfterClearAggre) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("01", root, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  // Answer 1 means that this call did the loading. With false as the argument no recalculation may
  // be requested, which the empty list confirms.
  EXPECT_EQ(back->ZRLV::LoadLVTree(false), 1);
  EXPECT_TRUE(back->mustRecalcIds.empty());
  back->ClearAggre();
  EXPECT_EQ(back->IsItemTreeLoaded(), 0);
  // Asking for the tree after ClearAggre builds it again from the rows, so the group must be back
  // although the first tree is gone.
  ZRLVItemTree* again = back->GetLVItemTree();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ChildOzs(again->GetRoot()), (std::vector<ZRString>{"01"}));
}

// Saves an LV with two groups, takes one out of the tree and saves again. The removal is told only
// to the nodes, so it is the second save that has to leave the item out of what a later load
// finds.
TEST_F(LvTreeLoad, ItemsThatLeftTheTreeAreGoneAfterReload) {
  m_lv->GetLVItemTree();  // a new root
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* keep = new ZRLVGroup;
  keep->SetOrdnungsZahl("keep");
  auto* gone = new ZRLVGroup;
  gone->SetOrdnungsZahl("gone");
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), gone);
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), keep);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);  // both stored
  // The extra reference keeps the group alive while the test takes it out and saves. The Delete
  // call after Reopen gives it back.
  gone->IncrRefCounter();
  // "gone" was added first and so has index 0. The link is cut in both directions, here from the
  // parent and in the next line from the child, with the ZRNode methods called directly so that
  // overrides play no part.
  tree->GetRoot()->ZRNode::RemoveChildAt(0, 0);
  gone->ZRNode::SetParent(nullptr);
  LvKindDouble* back = Reopen();
  gone->Delete();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()), (std::vector<ZRString>{"keep"}));
  std::vector<ZRLVLeistungsItem*> members;
  back->GetLeistItemAggr().GetAll(members);
  EXPECT_EQ(members.size(), 2u);  // root and the kept group
}

}  // namespace

namespace {

// A position that carries a cost tree must not get in the way of saving or loading. The cost tree
// is built before the position has been saved, so its links have to be completed on the way to the
// database.
TEST_F(LvTreeLoad, PositionsWithCostTreesSaveAndLoad) {
  m_lv->GetLVItemTree();
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("0010");
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), pos);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  kasRoot->AddChild(new ZRLVKostenAnsatzItem);
  pos->SetKostenAnsatzTree(kasRoot);
  // Called by hand so that its effect can be seen apart from the save: afterwards the cost root
  // must know its position, and the position must have an object id. Reopen then saves in the
  // usual way.
  m_lv->BeforeSave();
  EXPECT_EQ(kasRoot->GetPosition(), pos);
  EXPECT_FALSE(korvel::pid::IsNull(pos->GetObjId()));
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()), (std::vector<ZRString>{"0010"}));
}

}  // namespace

namespace {

// A loaded item finds its parent by the stored id. A row naming an object
// that is no item, or no object at all, gives no parent, as before; a move
// after the load is what the next save stores, and the others keep theirs.
TEST_F(LvTreeLoad, ParentsComeFromTheStoredIdsAndAMoveIsStored) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  auto* g1 = Stored<ZRLVGroup>("g1", root, 0);
  Stored<ZRLVGroup>("g2", root, 1);
  Stored<ZRLVGroup>("in1", g1, 0);
  Stored<ZRLVGroup>("moved", g1, 1);
  Stored<ZRLVGroup>("odd", root, 2);
  Stored<ZRLVGroup>("lost", root, 3);
  // The rows must exist before the SQL below can change them.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  {
    // The two parent references are changed directly in the table, because the object interface
    // would not store such values. "odd" gets the id of the LV itself, which exists but is no
    // item, and "lost" gets an id that belongs to no object.
    sqlite3* h = m_project.GetDatabase()->GetHandle();
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "UPDATE LVLEIST SET PARLSTREF = ?1 WHERE OZ = ?2", -1, &s, nullptr), SQLITE_OK);
    // Ten bytes long, to match the length given when the blob is bound.
    const unsigned char none[10] = {0, 0, 0, 0, 0x7f, 0, 0, 0, 0, 1};
    const std::pair<const void*, const char*> rows[] = {{&m_lv->GetObjId(), "odd"}, {none, "lost"}};
    for (const auto& [id, oz] : rows) {
      sqlite3_bind_blob(s, 1, id, 10, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, oz, -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
      // The statement is used for both rows. Reset makes it ready to run again, and the next round
      // binds both parameters anew.
      sqlite3_reset(s);
    }
    // Finalized before other connections open the file, so the statement does not stay open on
    // this one.
    sqlite3_finalize(s);
  }
  // Like Reopen but without the save, which could write the parents held in memory over the
  // changed rows. The caller passes in the pointer that owns the connection and so decides how
  // long the loaded LV lives.
  auto open = [&](std::unique_ptr<ZRDatabase>& db) {
    db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    if (lv) lv->realLoad = true;
    return lv;
  };
  // Loads the tree and returns two maps keyed by number: the items, and the number of each item's
  // parent. The numbers must be unique, since a later item with the same number would replace the
  // earlier one.
  auto parents = [](LvKindDouble* lv) {
    lv->GetLVItemTree();
    std::vector<ZRLVLeistungsItem*> items;
    lv->GetLeistItemAggr().GetAll(items);
    std::map<std::string, ZRLVLeistungsItem*> byOz;
    for (ZRLVLeistungsItem* item : items) byOz[item->GetOrdnungsZahl().c_str()] = item;
    std::map<std::string, std::string> parentOz;
    for (auto& [oz, item] : byOz) {
      auto* parent = dynamic_cast<ZRLVLeistungsItem*>(item->GetParentRef());
      // A root is shown as "root" whatever its own number is, and "-" stands for no parent.
      parentOz[oz] = parent ? (parent->IsLVItemRoot() ? "root" : parent->GetOrdnungsZahl().c_str()) : "-";
    }
    return std::make_pair(byOz, parentOz);
  };
  std::unique_ptr<ZRDatabase> second;
  LvKindDouble* back = open(second);
  ASSERT_NE(back, nullptr);
  auto [items, before] = parents(back);
  const std::map<std::string, std::string> stored = {{"", "-"},      {"g1", "root"},    {"g2", "root"},  {"in1", "g1"},
                                                     {"moved", "g1"}, {"odd", "-"}, {"lost", "-"}};
  // Items that were not loaded are skipped, so this test does not settle whether "odd" and "lost"
  // remain members of the LV, only that they have no parent if they do.
  for (const auto& [oz, parent] : stored)
    if (before.count(oz)) {
      EXPECT_EQ(before[oz], parent) << oz;
    }
  // Because the loop skips absent items, this line makes sure that the three the rest of the test
  // needs were really loaded.
  EXPECT_EQ(before.count("in1") + before.count("moved") + before.count("g1"), 3u);
  {
    ZRLVItem* moved = items["moved"];
    ZRNode* from = items["g1"];
    // RemoveChildAt works by index, so the position of the child has to be looked up first.
    for (int i = 0; i < from->GetNumChilds(); ++i)
      if (from->GetChildAt(i) == static_cast<ZRNode*>(moved)) from->RemoveChildAt(i, 0);
    // The old parent link is cleared before the item is added under "g2", so it joins its new
    // parent as an unattached item.
    moved->ZRNode::SetParent(nullptr);
    back->GetLVItemTree()->AddChild(items["g2"], moved);
  }
  ASSERT_EQ(second->Save(back), 1);
  // A third connection reads the result, so the new parent must come from the database and not
  // from the objects of the second one.
  std::unique_ptr<ZRDatabase> third;
  LvKindDouble* again = open(third);
  ASSERT_NE(again, nullptr);
  auto after = parents(again).second;
  EXPECT_EQ(after["moved"], "g2");
  // "in1" was a sibling of the moved group and must still be under "g1": storing the move may not
  // disturb the references of the others.
  EXPECT_EQ(after["in1"], "g1");
  EXPECT_EQ(after["g1"], "root");
}

// "a" and "b" name each other as parent, and "self" names itself. None of them leads up to the
// root, so the build has to come to an end without placing them, and only "ok" is counted.
TEST_F(LvTreeLoad, StoredParentLoopStaysOutsideTheTree) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("ok", root, 0);
  // Created without a parent because "b" does not exist yet. The loop is closed two lines further
  // down.
  auto* a = Stored<ZRLVGroup>("a", nullptr, 0);
  auto* b = Stored<ZRLVGroup>("b", a, 0);
  a->SetParentRef(b);
  auto* self = Stored<ZRLVGroup>("self", nullptr, 0);
  self->SetParentRef(self);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVItemTree* tree = back->GetLVItemTree();
  EXPECT_EQ(ChildOzs(tree->GetRoot()), (std::vector<ZRString>{"ok"}));
  EXPECT_EQ(tree->GetNumGroups(), 1);
}

}  // namespace

namespace {

TEST_F(LvTreeLoad, ItemDeletedThroughTheTreeIsGoneAfterSaveAndReload) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  auto* group = Stored<ZRLVGroup>("01", root, 0);
  Stored<ZRLVPosition>("01.1", group, 0);
  Stored<ZRLVPosition>("01.2", group, 1);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVItemTree* tree = back->GetLVItemTree();
  ZRNode* loadedGroup = tree->GetRoot()->GetChildAt(0);
  ASSERT_EQ(ChildOzs(loadedGroup), (std::vector<ZRString>{"01.1", "01.2"}));
  // Index 0 is "01.1", as the check before it has made sure.
  tree->DeleteItemWithChildren(ZRLVItem::FromNode(loadedGroup->GetChildAt(0)), true);
  // A new position joins, and the group is deleted with it after a save.
  auto* added = new ZRLVPosition;
  added->SetOrdnungsZahl("01.3");
  tree->AddChild(ZRLVItem::FromNode(loadedGroup), added);
  // One save has to store both changes, the deletion and the new position.
  ASSERT_EQ(m_second->Save(back), 1);
  // Emptying the same LV and loading it again shows that the deleted position does not come back
  // from the rows and that the added one does.
  back->ClearAggre();
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()->GetChildAt(0)), (std::vector<ZRString>{"01.2", "01.3"}));

  // The same check over a new connection, where nothing can be left in memory from the LV that
  // made the changes.
  auto third = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* again = dynamic_cast<LvKindDouble*>(third->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(again, nullptr);
  again->realLoad = true;
  ZRLVItemTree* tree3 = again->GetLVItemTree();
  EXPECT_EQ(ChildOzs(tree3->GetRoot()->GetChildAt(0)), (std::vector<ZRString>{"01.2", "01.3"}));
  std::vector<ZRLVLeistungsItem*> members;
  again->GetLeistItemAggr().GetAll(members);
  // The four members are the root, the group, "01.2" and "01.3". If the deleted position were
  // still stored, there would be five.
  EXPECT_EQ(members.size(), 4u);
  // The group goes with its children.
  tree3->DeleteItemWithChildren(ZRLVItem::FromNode(tree3->GetRoot()->GetChildAt(0)), true);
  ASSERT_EQ(third->Save(again), 1);
  members.clear();
  again->GetLeistItemAggr().GetAll(members);
  // Only the root remains, so the deletion of the group also took its two positions out of the
  // aggregate.
  EXPECT_EQ(members.size(), 1u);
}

}  // namespace

namespace {

// The child number decides first and the stamp only among equal numbers. "early" is created after
// "late" but stamped 9:30 against 12:00, so it comes before it. "late" and "tie" have the same
// stamp and keep their order. "zero" and "new" stand at the ends because of their numbers 0 and 2.
TEST_F(LvTreeLoad, EqualNumbersGoByTheirStampsTheEarlierFirst) {
  const ZRTimestamp noon(ZRDate(2026, 12, 14), ZRTime(12, 0, 0, 0));
  const ZRTimestamp morning(ZRDate(2026, 12, 14), ZRTime(9, 30, 0, 0));
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("late", root, 1)->SetTimestamp(noon);
  Stored<ZRLVGroup>("early", root, 1)->SetTimestamp(morning);
  Stored<ZRLVGroup>("tie", root, 1)->SetTimestamp(noon);  // equal stamps: load order
  Stored<ZRLVGroup>("zero", root, 0)->SetTimestamp(noon);
  auto* unstamped = Stored<ZRLVGroup>("new", root, 2);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRNode* loadedRoot = back->GetLVItemTree()->GetRoot();
  EXPECT_EQ(ChildOzs(loadedRoot), (std::vector<ZRString>{"zero", "early", "late", "tie", "new"}));
  // Index 1 is "early". The stamp set before the save must come back unchanged.
  EXPECT_EQ(ZRLVItem::FromNode(loadedRoot->GetChildAt(1))->GetTimestamp().GetDbValue(), morning.GetDbValue());
  // An item saved without a stamp got one at its first save, and keeps it.
  EXPECT_TRUE(unstamped->GetTimestamp().IsValid());
  EXPECT_EQ(ZRLVItem::FromNode(loadedRoot->GetChildAt(4))->GetTimestamp().GetDbValue(),
            unstamped->GetTimestamp().GetDbValue());
  // A copy is a new item: it is stamped at its own first save.
  std::unique_ptr<ZRModelObject> copy(unstamped->Dup());
  EXPECT_FALSE(dynamic_cast<ZRLVItem*>(copy.get())->GetTimestamp().IsValid());
}

// Records the seams of the tree build and of saving, in the order reached.
class SeamLv : public TestLvPlain {
 public:
  // Values over time are computed in offer, order and overhead-cost LVs only.
  int IsGemeinkostenLV() override { return 1; }
  // One list for the hooks of both building and saving. Tests compare it as a whole, so a missing,
  // additional or misplaced call shows up.
  std::vector<std::string> calls;
  void SetFormelParameterToPositions() override { calls.push_back("formel"); }
  void LoadVergabeTrees() override { calls.push_back("vergabe"); }
  void SetBasisDatenIpdToPositions() override { calls.push_back("basisdaten"); }
  int SetComponentContainerForSubtree(ZRLVItem* item) override {
    // Tells the root from any other item, since the tests expect the container to be set for the
    // root and not for single items.
    calls.push_back(item && item->IsLVItemRoot() ? "container root" : "container other");
    return 0;
  }
  void ActualizeDistributions(long, long, long, bool, long) override { calls.push_back("distributions"); }
  void SetCurItem(ZRLVLeistungsItem* item) override {
    calls.push_back(item ? "cur" : "cur null");
    // Unlike most of the hooks here, which only record, this one also runs the real code, so the
    // current item really changes.
    ZRLV::SetCurItem(item);
  }
  void MustRecalc(void*, unsigned id, void*) override { calls.push_back("recalc " + std::to_string(id)); }
  void VorwerteErsetzen(ZRLVItem* start, VorwertMap& map, int a, int b, int c) override {
    // Compares addresses and not contents: the map passed in is one of the LV's two own maps or
    // neither, and that tells the copying pass from the replacing one.
    const char* which = &map == &m_vorwertCopyMap ? "copy" : &map == &m_vorwertReplaceMap ? "replace" : "other";
    // The suffix appears if one of the three numbers is not 0. The tests expect entries without
    // it, so they also check that 0 is passed for all three.
    calls.push_back(std::string("vorwerte ") + which + (start && start->IsLVItemRoot() ? " root" : " ?") +
                    (a || b || c ? " switched" : ""));
  }
  void AccumulateBIMObjectsOfChildren(int filteredOnly) override {
    calls.push_back("bim " + std::to_string(filteredOnly));
  }
};

TEST_F(LvTreeLoad, TheBuildFillsItsSeamsInOrder) {
  // The LV's flag counts on an installation with the time line.
  ScopedSwitch timeLine("WithZeitschiene", true);
  using Calls = std::vector<std::string>;
  // These four steps are expected in every case, in this order. The cases differ only in what
  // follows them.
  const Calls seams = {"formel", "vergabe", "basisdaten", "container root"};
  struct Case {
    // "distributions" needs the flag, a schedule and the calculation together, so it appears only
    // in the second row. The third row lacks the schedule, and the fourth is loaded without
    // calculation.
    bool itl, schedule, noPrepare, calculate;
    Calls tail;
  } cases[] = {
      {false, false, false, true, {"cur null", "recalc 5701"}},
      {true, true, false, true, {"cur null", "distributions", "recalc 5701"}},
      {true, false, false, true, {"cur null", "recalc 5701"}},  // no schedule: no distributions
      {true, true, false, false, {"cur null"}},
      {true, true, true, true, {}},  // 0x10: neither current item nor calculation
  };
  auto* schedule = new ZRTimeSchedule;
  m_project.AdoptBO(schedule);
  for (const Case& c : cases) {
    // Each case needs an LV of its own, because a tree that is already loaded is not built again
    // and would record nothing.
    auto* lv = m_project.Adopt(new SeamLv);
    lv->realLoad = true;
    lv->SetCalculateValuesForITL(c.itl ? 1 : 0);
    if (c.schedule) {
      ASSERT_EQ(lv->GetLVGrunddaten()->SetTimeSchedule(schedule), 1);
    }
    lv->SetStateBits(ZRPersistent::ZRP_NOPREPARE, c.noPrepare);
    ASSERT_EQ(lv->LoadLVTree(c.calculate), 1);
    Calls expected = seams;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    // The four flags are printed with a failure as a row of zeros and ones, which identifies the
    // case.
    EXPECT_EQ(lv->calls, expected) << c.itl << c.schedule << c.noPrepare << c.calculate;
    ASSERT_FALSE(lv->sivArgs.empty());
    EXPECT_EQ(lv->sivArgs.back(), 0);
  }
}

TEST_F(LvTreeLoad, WhatTheItemsReferToIsLoadedFirst) {
  auto* costs = new ZRKostenstruktur;
  auto* hours = new ZRStundenstruktur;
  auto* recipes = new ZRRezeptverzeichnis;
  auto* schedule = new ZRTimeSchedule;
  for (ZRBO* bo : std::initializer_list<ZRBO*>{costs, hours, recipes, schedule}) m_project.AdoptBO(bo);
  // The phase takes its dates from its children: the earliest start, February 15 from T2, and the
  // latest end, March 12 from T1. Neither child has both, so copying the dates of a single one
  // would fail the checks below.
  ZRTimeScheduleItem* phase = schedule->CreateRootItem("P")->AddChild("P1");
  phase->AddChild("T1")->SetDates(ZRDate(2027, 3, 1), ZRDate(2027, 3, 12));
  phase->AddChild("T2")->SetDates(ZRDate(2027, 2, 15), ZRDate(2027, 3, 5));
  phase->AddChild("T3");  // undated: counts not

  // Two previous-value LVs that name each other (damaged data): each loads
  // the other once, and nothing recurses.
  ZRLV* lv = m_project.AddSpyLV(LvKind::Vorwert, "A");
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "B");
  Spy(lv)->realLoad = Spy(vw)->realLoad = true;
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  ASSERT_EQ(gd->SetKostenstruktur(costs), 1);
  ASSERT_EQ(gd->SetStundenstruktur(hours), 1);
  ASSERT_EQ(gd->SetRezept(recipes), 1);
  ASSERT_EQ(gd->SetTimeSchedule(schedule), 1);
  ASSERT_EQ(gd->AddVorwert(vw), 1);
  ASSERT_EQ(vw->GetLVGrunddaten()->AddVorwert(lv), 1);

  // Counts how often the wait cursor is switched on and off during the load. The two must be equal
  // at the end, or the cursor would stay on.
  int cursorOn = 0, cursorOff = 0;
  auto previousHook = korvel::host::SetWaitCursorHook([&](bool on) { ++(on ? cursorOn : cursorOff); });
  // A value set beforehand shows that the load puts back the context it found instead of clearing
  // it.
  theDatabaseGlobals.SetProgressContext("outer");
  ASSERT_EQ(lv->LoadLVTree(true), 1);
  // The hook refers to counters on this test's stack, so the previous one is put back as soon as
  // the load is done.
  korvel::host::SetWaitCursorHook(previousHook);

  EXPECT_TRUE(costs->IsTreeLoaded());
  EXPECT_TRUE(hours->IsTreeLoaded());
  EXPECT_TRUE(recipes->IsLoaded());
  EXPECT_EQ(phase->GetStartDate(), ZRDate(2027, 2, 15));
  EXPECT_EQ(phase->GetEndDate(), ZRDate(2027, 3, 12));
  EXPECT_EQ(schedule->GetRootItem()->GetEndDate(), ZRDate(2027, 3, 12));
  EXPECT_EQ(vw->IsItemTreeLoaded(), 1);
  // Exactly one entry for each of the two LVs: the one named by the other is calculated too, and
  // the circle does not lead to a second round.
  EXPECT_EQ(Spy(vw)->mustRecalcIds, std::vector<unsigned>{5701u});
  EXPECT_EQ(Spy(lv)->mustRecalcIds, std::vector<unsigned>{5701u});
  EXPECT_NE(lv->GetLVItemTree()->GetRoot(), nullptr);
  EXPECT_EQ(theDatabaseGlobals.GetProgressContext(), "outer");
  EXPECT_GE(cursorOn, 1);
  EXPECT_EQ(cursorOn, cursorOff);
  // A second request loads nothing again.
  EXPECT_EQ(lv->LoadLVTree(true), 0);
  // The cost structure was not loaded again by the second request either.
  EXPECT_EQ(costs->GetTreeLoadCount(), 1);
  // The context is global, so it is reset for the tests that follow.
  theDatabaseGlobals.SetProgressContext("");
}

TEST_F(LvTreeLoad, ReferencedMasterDataSurviveAReopen) {
  auto* costs = new ZRKostenstruktur;
  costs->SetName("KS 2026");
  // The cost structure refers to another LV in turn, so the test follows a reference over two
  // steps: from the LV to the structure, and from there to the master list.
  LvKindDouble* masterList = m_project.AddLV(LvKind::Plain, "Stamm-LV");
  costs->SetMLVerz(masterList);
  auto* schedule = new ZRTimeSchedule;
  schedule->SetName("Bauzeitenplan");
  for (ZRBO* bo : std::initializer_list<ZRBO*>{costs, schedule}) m_project.AdoptBO(bo);
  ZRDatabase* db = m_project.GetDatabase();
  // The referenced objects are saved one by one so that their rows exist when the second
  // connection follows the references. The master list goes before the cost structure that names
  // it.
  ASSERT_EQ(db->Save(masterList), 1);
  ASSERT_EQ(db->Save(costs), 1);
  ASSERT_EQ(db->Save(schedule), 1);
  ASSERT_EQ(m_lv->GetLVGrunddaten()->SetKostenstruktur(costs), 1);
  ASSERT_EQ(m_lv->GetLVGrunddaten()->SetTimeSchedule(schedule), 1);
  Stored<ZRLVRoot>("", nullptr, 0);

  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  auto* costsBack = dynamic_cast<ZRKostenstruktur*>(back->GetLVGrunddaten()->GetKostenstrukturPtr());
  ASSERT_NE(costsBack, nullptr);
  // A different object with the same name shows that the structure was read over the second
  // connection and not handed over from memory.
  EXPECT_NE(costsBack, costs);
  EXPECT_EQ(costsBack->GetName(), "KS 2026");
  // Reading an object in must not mark it as changed.
  EXPECT_FALSE(costsBack->IsModified());
  ASSERT_NE(costsBack->GetMLVerz(), nullptr);
  EXPECT_EQ(costsBack->GetMLVerz()->GetName(), "Stamm-LV");
  auto* scheduleBack = dynamic_cast<ZRTimeSchedule*>(back->GetLVGrunddaten()->GetTimeSchedulePtr());
  ASSERT_NE(scheduleBack, nullptr);
  EXPECT_EQ(scheduleBack->GetName(), "Bauzeitenplan");
  // Following the reference brings in the object but not yet its tree. That is loaded only when
  // the tree of the LV is asked for in the next line.
  EXPECT_FALSE(costsBack->IsTreeLoaded());
  back->GetLVItemTree();
  EXPECT_TRUE(costsBack->IsTreeLoaded());
}

// A strategy that keeps calculation items (none of the test items has one).
class KeepingCalculations : public ZRLVCalculations {
 public:
  int KeepsCalcItems() const override { return 1; }
};

// Runs the same setup twice, and only the strategy of the previous-value LV differs. Without kept
// calculation items the reference stays and the position is unmodified. With them the reference is
// dropped, and the position is marked as modified.
TEST_F(LvTreeLoad, APreviousValueItsLVDidNotCalculateIsDroppedOnlyWhereCalculationItemsAreKept) {
  static KeepingCalculations keeping;  // outlives the LVs of the project
  for (bool keeps : {false, true}) {
    ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
    Spy(vw)->realLoad = true;
    if (keeps) vw->SetLVCalculations(&keeping);
    ZRLVItemTree* vwTree = vw->GetLVItemTree();
    auto* vwPos = new ZRLVPosition;
    vwPos->SetOrdnungsZahl("0010");
    ASSERT_EQ(vwTree->AddChild(ZRLVItem::FromNode(vwTree->GetRoot()), vwPos), 1);

    LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "LV");
    lv->realLoad = true;
    auto* root = new ZRLVRoot;
    root->SetChildNum(0);
    // Root and position go into the aggregate without a save, so the later call to GetLVItemTree
    // builds the tree from these very objects and the test can go on using pos.
    lv->GetLeistItemAggr().Add(root);
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl("0010");
    pos->SetParentRef(root);
    lv->GetLeistItemAggr().Add(pos);
    pos->SetVorwertPtr(vwPos, 1);
    // The flag is cleared after the setup, so that a modification seen at the end can only come
    // from the load.
    pos->SetModified(0);
    ASSERT_EQ(pos->GetVorwert(), vwPos);

    lv->GetLVItemTree();
    EXPECT_EQ(pos->GetVorwert(), keeps ? nullptr : vwPos) << keeps;
    EXPECT_EQ(pos->IsModified(), keeps) << keeps;
    if (keeps) vw->SetLVCalculations(nullptr);
  }
}

// A filtered LV needs two passes around the gathering of the BIM objects: the copying pass before
// it and the replacing one after it. Without a filter only the gathering is expected, with 0 as
// its argument.
TEST_F(LvTreeLoad, SavingReplacesPreviousValuesOfAFilteredLVAndGathersBIMObjects) {
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  for (bool filtered : {false, true}) {
    auto* lv = m_project.Adopt(new SeamLv);
    lv->realLoad = true;
    ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(vw), 1);
    // The tree is loaded before the filter is set, so that building it does not happen during the
    // save being observed.
    lv->GetLVItemTree();
    lv->SetFilterState(filtered ? 1 : 0);
    // Drops what the build has recorded, so the list then holds only the calls made by the save.
    lv->calls.clear();
    ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
    const std::vector<std::string> expected =
        filtered ? std::vector<std::string>{"vorwerte copy root", "bim 1", "vorwerte replace root"}
                 : std::vector<std::string>{"bim 0"};
    EXPECT_EQ(lv->calls, expected) << filtered;
  }
}

}  // namespace

namespace {

TEST_F(LvTreeLoad, DelOzItemMapDeletesTheArraysNotTheItems) {
  m_lv->GetLVItemTree();
  auto* pos = new ZRLVPosition;
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  ASSERT_EQ(tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos), 1);
  for (const char* oz : {"0010", "0020"}) {
    auto* array = new ZRPtrArray<ZRLVLeistungsItem*>;
    // Both arrays point to the same position. Deleting the items along with the arrays would
    // delete it twice and leave the tree with a dangling child.
    array->Add(pos);
    m_lv->GetOzItemMap().Add(oz, array);
    m_lv->GetOzIndexMap().Add(oz, -1);
  }
  m_lv->DelOzItemMap();  // the arrays go (the sanitizer build sees a leak otherwise)
  EXPECT_EQ(m_lv->GetOzItemMap().GetCount(), 0);
  EXPECT_EQ(m_lv->GetOzIndexMap().GetCount(), 0);
  // The tree still holds the position after both maps were emptied.
  EXPECT_EQ(tree->GetRoot()->GetChildAt(0), pos);
  // The destructor empties what is left the same way.
  m_lv->GetOzItemMap().Add("0030", new ZRPtrArray<ZRLVLeistungsItem*>);
}

}  // namespace

namespace {

// A second process saves a subcontractor LV over and over, each time with a
// new name and new texts of its positions; every load of the LV with its
// tree taken meanwhile over a new connection shows the name and the texts
// of one and the same save.
TEST_F(LvTreeLoad, ALoadReadsOneStateWhileAnotherProcessSaves) {
  constexpr int kSaves = 60;
  constexpr int kPositions = 40;
  // Name and texts start with the same value "S0", so a read before the writer's first save is
  // already consistent by the rule checked below.
  ZRLV* lv = m_project.AddAnyLV(LvKind::NachUnternehmer, "S0");
  ZRLVItemTree* tree = lv->GetLVItemTree();
  for (int i = 0; i < kPositions; ++i) {
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(ZRString(std::to_string(i + 1)));
    tree->AddChild(tree->GetRootItem(), pos);
    pos->SetKurzText("S0");
  }
  // The LV must be stored before the fork, since the writer and the reader both load it by its id.
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  const ZRPObjId id = lv->GetObjId();
  const ZRString path(m_project.GetPath().string());

  // The writer is a process of its own and opens its own connection, because an SQLite connection
  // must not be carried across a fork. It takes over only the id and the path.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child uses no test assertions, as their results would be lost with it. It reports by exit
  // code, 2 for an exception and 3 for a failed save, and leaves through _exit so that the fixture
  // is not torn down a second time in the copy.
  if (writer == 0) {
    int code = 0;
    try {
      auto db = ZRDatabase::Open(path);
      auto* mine = dynamic_cast<ZRLV*>(db->LoadObject(id));
      std::vector<ZRLVPosition*> positions;
      ZRNode* root = mine->GetLVItemTree()->GetRoot();
      for (int i = 0; i < root->GetNumChilds(); ++i)
        if (auto* p = dynamic_cast<ZRLVPosition*>(root->GetChildAt(i))) positions.push_back(p);
      // Name and texts change together in each round, so a reader that finds two different values
      // has seen parts of two saves. The loop ends at the first save that fails.
      for (int k = 1; k <= kSaves && code == 0; ++k) {
        mine->SetName(ZRString("S" + std::to_string(k)));
        for (ZRLVPosition* p : positions) p->SetKurzText(ZRString("S" + std::to_string(k)));
        if (db->Save(mine) != 1) code = 3;
      }
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }

  int reads = 0, torn = 0;
  std::string firstTorn;
  for (;;) {
    int status = 0;
    // Asked before the read and without waiting. If the writer has already ended here, the load
    // that follows comes after its last save and must show the final state. Asking after the read
    // would not guarantee that.
    const bool done = ::waitpid(writer, &status, WNOHANG) == writer;
    // A new connection in each round, so nothing loaded earlier can hide what is in the database
    // now.
    auto db = ZRDatabase::Open(path);
    auto* back = dynamic_cast<ZRLV*>(db->LoadObject(id));
    ASSERT_NE(back, nullptr);
    ZRLVItemTree* loaded = back->GetLVItemTree();
    ASSERT_NE(loaded, nullptr);
    const std::string name = back->GetName();
    std::string texts;
    int whole = 1;
    ZRNode* root = loaded->GetRoot();
    ASSERT_EQ(root->GetNumChilds(), kPositions);
    for (int i = 0; i < root->GetNumChilds(); ++i) {
      auto* p = dynamic_cast<ZRLVPosition*>(root->GetChildAt(i));
      ASSERT_NE(p, nullptr);
      const std::string q = p->GetKurzText();
      if (q != name) whole = 0;
      // Collects the first texts for the message only. It stops once about 40 characters are
      // reached, while the comparison goes on for all positions.
      if (texts.size() < 40) texts += q + " ";
    }
    ++reads;
    // The counter moves only for a mixed read, and the old value 0 marks the first one, whose
    // texts are kept for the message.
    if (!whole && torn++ == 0) firstTorn = name + ": " + texts;
    if (done) {
      // A writer killed by a signal has no exit code to check, so a normal end is tested first.
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
      // The last read has to show "S60", the name given by the final save.
      EXPECT_EQ(name, "S" + std::to_string(kSaves));
      EXPECT_TRUE(whole) << name << ": " << texts;
      break;
    }
  }
  // Guards against a run in which the writer was done almost at once and hardly any load could
  // have met a save.
  EXPECT_GT(reads, 2);
  EXPECT_EQ(torn, 0) << torn << " of " << reads << " reads torn, the first: " << firstTorn;
}

// A save refused for a lock names the LV and who holds the lock.
TEST_F(LvTreeLoad, ALockRefusalNamesTheLvAndTheHolder) {
  ZRLV* lv = m_project.AddAnyLV(LvKind::NachUnternehmer, "Rohbau NU");
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  const ZRString path(m_project.GetPath().string());
  // Holder and competitor are two connections within this one process. The lock must therefore
  // keep connections apart, not just processes, and the process named in the refusal is the test
  // itself.
  auto holder = ZRDatabase::Open(path);
  auto other = ZRDatabase::Open(path);
  auto* held = dynamic_cast<ZRLV*>(holder->LoadObject(lv->GetObjId()));
  auto* mine = dynamic_cast<ZRLV*>(other->LoadObject(lv->GetObjId()));
  ASSERT_NE(held, nullptr);
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(held->Lock(), 1);
  // The new name exists only in memory. The refusal must still name the LV as it is stored,
  // 'Rohbau NU', which is what the check on the message tells apart.
  mine->SetName("Ausbau NU");
  const std::string process = "locked by process " + std::to_string(::getpid());
  try {
    other->Save(mine);
    ADD_FAILURE() << "a locked LV was saved";
  } catch (const ZRDbLockException& e) {
    EXPECT_NE(e.GetMessage().find("'Rohbau NU'"), std::string::npos) << e.GetMessage();
    EXPECT_NE(e.GetMessage().find(process), std::string::npos) << e.GetMessage();
  }
  ZRString reason;
  // Lock refuses with 0 and fills in the reason, where Save throws. Both must name the LV and the
  // holder.
  EXPECT_EQ(mine->Lock(&reason), 0);
  EXPECT_NE(reason.find("'Rohbau NU'"), std::string::npos) << reason;
  EXPECT_NE(reason.find(process), std::string::npos) << reason;
}

TEST_F(LvTreeLoad, EmptyingTheTreeFreesNewItemsOnceAndLetsHeldOnesGo) {
  // A tree whose root the LV does not hold in its aggregate (the double's
  // root): new items under it go, the root stays the double's.
  LvKindDouble* plain = m_project.AddLV(LvKind::Plain, "P");
  ZRLVItemTree* own = plain->GetLVItemTree();
  auto* newGroup = new ZRLVGroup;
  ASSERT_EQ(own->AddChild(ZRLVItem::FromNode(own->GetRoot()), newGroup), 1);
  // The position hangs under a group that is itself new, so the emptying has to free a whole
  // branch and reach each item once.
  ASSERT_EQ(own->AddChild(newGroup, new ZRLVPosition), 1);
  plain->ClearAggre();
  EXPECT_EQ(plain->IsItemTreeLoaded(), 0);

  // A stored group moved under a new one that was never saved: the new group
  // goes, the stored one comes back where its row has it.
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("stored", root, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVItemTree* tree = back->GetLVItemTree();
  ZRNode* loadedRoot = tree->GetRoot();
  auto* fresh = new ZRLVGroup;
  fresh->SetOrdnungsZahl("fresh");
  ASSERT_EQ(tree->AddChild(ZRLVItem::FromNode(loadedRoot), fresh), 1);
  // "fresh" was added behind it, so the stored group is still at index 0. The pointer is taken
  // before the removal, which would otherwise leave nothing to find it by.
  ZRNode* stored = loadedRoot->GetChildAt(0);
  // The move uses the plain node methods, so the stored group is now held by a parent that has no
  // row and is about to be freed. Freeing that parent must not free the stored group a second
  // time.
  loadedRoot->ZRNode::RemoveChildAt(0, 0);
  fresh->ZRNode::AddChild(stored);
  back->GetOzItemMap().Add("fresh", new ZRPtrArray<ZRLVLeistungsItem*>);
  back->ClearAggre();
  EXPECT_EQ(back->GetOzItemMap().GetCount(), 0);  // it pointed into the old tree
  // Neither the new group nor the move was saved, so the reload shows the state of the rows.
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()), (std::vector<ZRString>{"stored"}));
}

// Records the order in which a load reaches what the items refer to.
std::vector<std::string> g_loadOrder;

class LoggingCostStructure : public ZRKostenstruktur {
 public:
  ZRHierBOItem* GetRoot() override {
    // Notes when the load reaches the cost structure and then lets the real method run. The
    // expected list holds the entry once, so a second access would be noticed as well.
    g_loadOrder.push_back("cost structure");
    return ZRKostenstruktur::GetRoot();
  }
};

class LoggingVorwertLv : public LvSpyOf<ZRLVVorwert> {
 public:
  // Stands for the point at which the items are in their places, since the build calls this hook
  // at the start of its steps. The entry carries the LV's name to keep the two apart.
  void SetFormelParameterToPositions() override { g_loadOrder.push_back(std::string(GetName()) + " items placed"); }
  void MustRecalc(void*, unsigned, void*) override { g_loadOrder.push_back(std::string(GetName()) + " recalc"); }
};

TEST_F(LvTreeLoad, ReferencedStructuresAndPreviousValueLVsComeBeforeTheItems) {
  // The log is global and would otherwise still hold the entries of an earlier run.
  g_loadOrder.clear();
  auto* costs = new LoggingCostStructure;
  m_project.AdoptBO(costs);
  auto* a = m_project.Adopt(new LoggingVorwertLv);
  auto* b = m_project.Adopt(new LoggingVorwertLv);
  a->SetName("A");
  b->SetName("B");
  a->realLoad = b->realLoad = true;
  ASSERT_EQ(a->GetLVGrunddaten()->SetKostenstruktur(costs), 1);
  ASSERT_EQ(a->GetLVGrunddaten()->AddVorwert(b), 1);
  ASSERT_EQ(b->GetLVGrunddaten()->AddVorwert(a), 1);  // damaged: they name each other
  ASSERT_EQ(a->LoadLVTree(true), 1);
  // "B" is complete, including its recalculation, before the items of "A" are placed, so "A" can
  // rely on calculated previous values. "B" names "A" in return, but "A" is already being loaded
  // and does not appear a second time.
  EXPECT_EQ(g_loadOrder,
            (std::vector<std::string>{"cost structure", "B items placed", "B recalc", "A items placed", "A recalc"}));
}

}  // namespace

}  // namespace lv_tree_load_test
