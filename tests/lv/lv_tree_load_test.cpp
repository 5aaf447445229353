// Saving an LV with its items and building the item tree from the rows.

#include <gtest/gtest.h>

#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

using namespace korvel::test;

namespace {

class LvTreeLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
  }
  // A stored item of the LV, outside any tree.
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // The LV as a second connection loads it, building its tree from the rows.
  LvKindDouble* Reopen() {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<LvKindDouble*>(m_second->LoadObject(m_lv->GetObjId()));
    if (lv) lv->realLoad = true;
    return lv;
  }
  static std::vector<ZRString> ChildOzs(ZRNode* node) {
    std::vector<ZRString> out;
    for (int i = 0; i < node->GetNumChilds(); ++i)
      out.push_back(dynamic_cast<ZRLVLeistungsItem*>(node->GetChildAt(i))->GetOrdnungsZahl());
    return out;
  }

  OptionScope m_options;
  LvProject m_project;
  std::unique_ptr<ZRDatabase> m_second;
  LvKindDouble* m_lv = nullptr;
};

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
  EXPECT_EQ(dynamic_cast<ZRLVRoot*>(loadedRoot)->GetLv(), back);
  ASSERT_EQ(loadedRoot->GetNumChilds(), 1);
  EXPECT_EQ(ChildOzs(loadedRoot->GetChildAt(0)), (std::vector<ZRString>{"01.a", "01.b", "01.c"}));
  EXPECT_EQ(tree->GetNumGroups(), 1);
  EXPECT_EQ(tree->GetNumPositions(), 3);
  EXPECT_EQ(back->mustRecalcIds, std::vector<unsigned>{5701u});
  // A second load changes nothing.
  EXPECT_EQ(back->ZRLV::LoadLVTree(true), 0);
  EXPECT_EQ(back->GetLVItemTree(), tree);
}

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
  Stored<ZRLVPosition>("01.1", group, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVItemTree* tree = back->GetLVItemTree();
  ASSERT_NE(dynamic_cast<ZRLVRoot*>(tree->GetRoot()), nullptr);
  EXPECT_EQ(tree->GetRoot()->GetNumChilds(), 0);
  EXPECT_EQ(tree->GetNumAllItems(), 0);
}

TEST_F(LvTreeLoad, LoadWithoutCalculationAndLoadingAnewAfterClearAggre) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("01", root, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ZRLV::LoadLVTree(false), 1);
  EXPECT_TRUE(back->mustRecalcIds.empty());
  back->ClearAggre();
  EXPECT_EQ(back->IsItemTreeLoaded(), 0);
  ZRLVItemTree* again = back->GetLVItemTree();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ChildOzs(again->GetRoot()), (std::vector<ZRString>{"01"}));
}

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
  gone->IncrRefCounter();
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

TEST_F(LvTreeLoad, PositionsWithCostTreesSaveAndLoad) {
  m_lv->GetLVItemTree();
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("0010");
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), pos);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  kasRoot->AddChild(new ZRLVKostenAnsatzItem);
  pos->SetKostenAnsatzTree(kasRoot);
  m_lv->BeforeSave();
  EXPECT_EQ(kasRoot->GetPosition(), pos);
  EXPECT_FALSE(korvel::pid::IsNull(pos->GetObjId()));
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()), (std::vector<ZRString>{"0010"}));
}

}  // namespace

namespace {

TEST_F(LvTreeLoad, StoredParentLoopStaysOutsideTheTree) {
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  Stored<ZRLVGroup>("ok", root, 0);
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
  tree->DeleteItemWithChildren(ZRLVItem::FromNode(loadedGroup->GetChildAt(0)), true);
  // A new position joins, and the group is deleted with it after a save.
  auto* added = new ZRLVPosition;
  added->SetOrdnungsZahl("01.3");
  tree->AddChild(ZRLVItem::FromNode(loadedGroup), added);
  ASSERT_EQ(m_second->Save(back), 1);
  back->ClearAggre();
  EXPECT_EQ(ChildOzs(back->GetLVItemTree()->GetRoot()->GetChildAt(0)), (std::vector<ZRString>{"01.2", "01.3"}));

  auto third = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* again = dynamic_cast<LvKindDouble*>(third->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(again, nullptr);
  again->realLoad = true;
  ZRLVItemTree* tree3 = again->GetLVItemTree();
  EXPECT_EQ(ChildOzs(tree3->GetRoot()->GetChildAt(0)), (std::vector<ZRString>{"01.2", "01.3"}));
  std::vector<ZRLVLeistungsItem*> members;
  again->GetLeistItemAggr().GetAll(members);
  EXPECT_EQ(members.size(), 4u);
  // The group goes with its children.
  tree3->DeleteItemWithChildren(ZRLVItem::FromNode(tree3->GetRoot()->GetChildAt(0)), true);
  ASSERT_EQ(third->Save(again), 1);
  members.clear();
  again->GetLeistItemAggr().GetAll(members);
  EXPECT_EQ(members.size(), 1u);
}

}  // namespace
