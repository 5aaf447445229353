// What a service item's row brings back when its LV is reopened over a new
// connection: construction-kind and schedule-task references (dropped on load
// once their object is gone) and a status per expansion stage of the LV.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace items_item_references_test {

using namespace korvel::test;

namespace {

class ItemReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
    m_schedule = new ZRTimeSchedule;
    m_schedule->SetName("Bauzeitenplan");
    m_project.AdoptBO(m_schedule);
    ASSERT_EQ(m_lv->GetLVGrunddaten()->SetTimeSchedule(m_schedule), 1);
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
  }
  void TearDown() override {
    for (ZRPMSItem* kind : m_kinds) kind->Delete();
  }
  // A stored item of the LV under the parent.
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // A stored construction kind, held by the test.
  ZRPMSItem* Kind(const char* key) {
    auto* kind = new ZRPMSItem;
    kind->SetKey(key);
    kind->IncrRefCounter();
    m_kinds.push_back(kind);
    EXPECT_EQ(m_project.GetDatabase()->Save(kind), 1);
    return kind;
  }
  // Saves the LV and loads it over a second connection.
  LvKindDouble* Reopen() {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<LvKindDouble*>(m_second->LoadObject(m_lv->GetObjId()));
    if (lv) lv->realLoad = true;
    return lv;
  }
  // The loaded item with the OZ (depth-first from the root).
  static ZRLVLeistungsItem* Find(LvKindDouble* lv, const char* oz) {
    std::vector<ZRNode*> pending{lv->GetLVItemTree()->GetRoot()};
    while (!pending.empty()) {
      ZRNode* node = pending.back();
      pending.pop_back();
      auto* item = dynamic_cast<ZRLVLeistungsItem*>(node);
      if (item && item->GetOrdnungsZahl() == oz) return item;
      for (int i = 0; i < node->GetNumChilds(); ++i) pending.push_back(node->GetChildAt(i));
    }
    return nullptr;
  }
  static std::vector<ZRString> KindKeys(ZRLVLeistungsItem* item) {
    std::vector<ZRString> keys;
    for (int i = 0; i < item->GetNumBauarten(); ++i)
      keys.push_back(item->GetBauart(i) ? item->GetBauart(i)->GetKey() : ZRString("<none>"));
    return keys;
  }

  OptionScope m_options;
  LvProject m_project;
  std::unique_ptr<ZRDatabase> m_second;
  LvKindDouble* m_lv = nullptr;
  ZRTimeSchedule* m_schedule = nullptr;
  ZRLVRoot* m_root = nullptr;
  std::vector<ZRPMSItem*> m_kinds;
};

TEST_F(ItemReferences, ConstructionKindsAndTasksComeBackAfterAReopen) {
  ZRPMSItem* a = Kind("A");
  ZRPMSItem* b = Kind("B");
  ZRTimeScheduleItem* phase = m_schedule->CreateRootItem("P")->AddChild("P1");
  ZRTimeScheduleItem* task = phase->AddChild("T1");
  task->SetDates(ZRDate(2027, 3, 1), ZRDate(2027, 3, 12));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_schedule), 1);

  auto* group = Stored<ZRLVGroup>("01", m_root, 0);
  auto* pos = Stored<ZRLVPosition>("01.1", group, 0);
  Stored<ZRLVPosition>("01.2", group, 1);
  pos->AddBauart(b);
  pos->AddBauart(a);
  pos->AddBauart(b);  // the same kind twice is two references
  pos->SetTsItemPtr(task);
  group->SetTsItemPtr(phase);
  group->AddBauart(a);

  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* posBack = Find(back, "01.1");
  ZRLVLeistungsItem* groupBack = Find(back, "01");
  ZRLVLeistungsItem* plainBack = Find(back, "01.2");
  ASSERT_TRUE(posBack && groupBack && plainBack);
  EXPECT_EQ(KindKeys(posBack), (std::vector<ZRString>{"B", "A", "B"}));
  EXPECT_EQ(posBack->GetBauart(0), posBack->GetBauart(2));  // one object per id
  EXPECT_NE(posBack->GetBauart(0), b);                      // of the second connection
  EXPECT_EQ(KindKeys(groupBack), (std::vector<ZRString>{"A"}));
  EXPECT_EQ(plainBack->GetNumBauarten(), 0);

  ZRTimeScheduleItem* taskBack = posBack->GetTsItemPtr();
  ASSERT_NE(taskBack, nullptr);
  EXPECT_NE(taskBack, task);
  EXPECT_EQ(taskBack->GetKey(), "T1");
  EXPECT_EQ(taskBack->GetStartDate(), ZRDate(2027, 3, 1));
  EXPECT_EQ(taskBack->GetEndDate(), ZRDate(2027, 3, 12));
  ASSERT_NE(taskBack->GetParent(), nullptr);
  EXPECT_EQ(taskBack->GetParent()->GetKey(), "P1");
  EXPECT_EQ(groupBack->GetTsItemPtr(), taskBack->GetParent());
  EXPECT_EQ(plainBack->GetTsItemPtr(), taskBack->GetParent());  // the nearest ancestor's
  EXPECT_FALSE(plainBack->HasTsItemPtr());
  // The task is the one of the LV's schedule, not a copy of its own.
  auto* scheduleBack = dynamic_cast<ZRTimeSchedule*>(back->GetLVGrunddaten()->GetTimeSchedulePtr());
  ASSERT_NE(scheduleBack, nullptr);
  EXPECT_EQ(taskBack->GetTimeSchedule(), scheduleBack);
  EXPECT_TRUE(scheduleBack->HasItem(taskBack));
  // Loading is no change.
  EXPECT_FALSE(posBack->IsModified());
  EXPECT_FALSE(taskBack->IsModified());
}

TEST_F(ItemReferences, ReferencesWhoseObjectsAreGoneAreDroppedOnLoad) {
  ZRPMSItem* a = Kind("A");
  ZRPMSItem* b = Kind("B");
  ZRPMSItem* c = Kind("C");
  ZRTimeScheduleItem* root = m_schedule->CreateRootItem("P");
  ZRTimeScheduleItem* kept = root->AddChild("T1");
  ZRTimeScheduleItem* gone = root->AddChild("T2");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_schedule), 1);
  auto* first = Stored<ZRLVPosition>("1", m_root, 0);
  auto* second = Stored<ZRLVPosition>("2", m_root, 1);
  for (ZRPMSItem* kind : {b, a, b, c, b}) first->AddBauart(kind);
  first->SetTsItemPtr(gone);
  second->SetTsItemPtr(kept);
  second->AddBauart(c);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  // The kind B and the task T2 leave the project after the LV was saved.
  b->SetDeleted(1);
  ASSERT_EQ(m_project.GetDatabase()->Save(b), 1);
  gone->SetDeleted(1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_schedule), 1);

  LvKindDouble* back = nullptr;
  ASSERT_NO_THROW(back = Reopen());
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* firstBack = Find(back, "1");
  ZRLVLeistungsItem* secondBack = Find(back, "2");
  ASSERT_TRUE(firstBack && secondBack);
  EXPECT_EQ(KindKeys(firstBack), (std::vector<ZRString>{"A", "C"}));
  EXPECT_FALSE(firstBack->HasTsItemPtr());
  EXPECT_EQ(firstBack->GetTsItemPtr(), nullptr);
  EXPECT_EQ(KindKeys(secondBack), (std::vector<ZRString>{"C"}));
  ASSERT_NE(secondBack->GetTsItemPtr(), nullptr);
  EXPECT_EQ(secondBack->GetTsItemPtr()->GetKey(), "T1");

  // The next save of the item writes what is left.
  firstBack->SetBemerkung("geprueft");
  ASSERT_EQ(m_second->Save(back), 1);
  auto third = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* again = dynamic_cast<LvKindDouble*>(third->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(again, nullptr);
  again->realLoad = true;
  ZRLVLeistungsItem* firstAgain = Find(again, "1");
  ASSERT_NE(firstAgain, nullptr);
  EXPECT_EQ(KindKeys(firstAgain), (std::vector<ZRString>{"A", "C"}));
  EXPECT_FALSE(firstAgain->HasTsItemPtr());
}

TEST_F(ItemReferences, StatusListIsPaddedToTheStagesOfItsLVOnLoad) {
  auto* item = Stored<ZRLVPosition>("1", m_root, 0);
  item->AddStatus(1);
  item->AddStatus(2);
  // Three stages, added while the LV has no tree (the item's list stays short,
  // as in a row written before the stages came).
  m_lv->realLoad = false;
  m_lv->makeTree = false;
  std::vector<ZRAusbaustufe*> stages;
  for (const char* name : {"Rohbau", "Ausbau", "Technik"}) {
    auto* stage = new ZRAusbaustufe;
    stage->SetBezeichnung(name);
    stage->IncrRefCounter();
    ASSERT_EQ(m_project.GetDatabase()->Save(stage), 1);
    ASSERT_EQ(m_lv->GetLVGrunddaten()->AddAusbaustufe(stage), 1);
    stages.push_back(stage);
  }
  ASSERT_EQ(item->GetStatusList().GetSize(), 2);

  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetLVGrunddaten()->GetNumAusbaustufen(), 3);
  ZRLVLeistungsItem* itemBack = Find(back, "1");
  ASSERT_NE(itemBack, nullptr);
  const ZRSColl<int>& status = itemBack->GetStatusList();
  ASSERT_EQ(status.GetSize(), 3);
  EXPECT_EQ(status.GetAt(0), 1);
  EXPECT_EQ(status.GetAt(1), 2);
  EXPECT_EQ(status.GetAt(2), 0);
  EXPECT_FALSE(itemBack->IsModified());
  for (ZRAusbaustufe* stage : stages) stage->Delete();
}

}  // namespace

}  // namespace items_item_references_test
