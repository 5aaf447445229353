// Lineage of order-LV items across projects: the record and its stored
// columns, the order LV's index of records, the validation of stored records
// against the linked project, the lineage questions, and the hand-over states.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/ItemFixture.h"
#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVSpur.h"
#include "order/ZRLVWeitergabeItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

using korvel::test::CostFixture;
using korvel::test::LvKind;
using korvel::test::LvProject;
using korvel::test::ReloadById;
using korvel::test::RoundTrip;
using korvel::test::RoundTripOptions;

// Records the messages shown while it lives.
class MessageLog {
 public:
  MessageLog() {
    m_previous = SetMessageSink([this](const ZRUserMessage& m) {
      shown.push_back(m);
      return 1;
    });
  }
  ~MessageLog() { SetMessageSink(m_previous); }
  std::vector<ZRUserMessage> shown;

 private:
  ZRMessageSink m_previous;
};

// The order LV of the cost fixture in a project of type 1 (number 1), and
// a second project (type 2, number 2) with an order LV holding group "02"
// with two positions.
class Lineage : public CostFixture {
 protected:
  Lineage() : CostFixture(LvKind::Auftrag) {
    m_project.GetDatabase()->SetTypeFlag(1);
    m_project.GetDatabase()->SetProjectNo(1);
    m_other.GetDatabase()->SetTypeFlag(2);
    m_other.GetDatabase()->SetProjectNo(2);
    m_otherLv = dynamic_cast<ZRLVAuftrag*>(m_other.AddAnyLV(LvKind::Auftrag, "B"));
    ZRLVItemTree* tree = m_otherLv->GetLVItemTree();
    m_otherGroup = new ZRLVGroup;
    m_otherGroup->SetOrdnungsZahl("02");
    tree->AddChild(tree->GetRootItem(), m_otherGroup);
    for (ZRLVPosition** p : {&m_target, &m_target2}) {
      *p = new ZRLVPosition;
      tree->AddChild(m_otherGroup, *p);
    }
    m_target->SetOrdnungsZahl("02.10");
    m_target2->SetOrdnungsZahl("02.20");
    EXPECT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);
  }
  ZRLVAuftrag* Order() { return dynamic_cast<ZRLVAuftrag*>(m_lv); }
  // A where-to record of the item towards the foreign item, kept by the LV.
  ZRLVSpur* LinkTo(ZRLVItem* item, ZRLVLeistungsItem* target, bool weak = false) {
    ZRLVSpur* spur = Order()->GenerateWohinSpurItem(item, target, nullptr);
    spur->SetWeakWohin(weak);
    return spur;
  }
  ZRLVAuftrag* Reopen() {
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<ZRLVAuftrag*>(m_second->LoadObject(m_lv->GetObjId()));
    return lv;
  }

  LvProject m_other;
  ZRLVAuftrag* m_otherLv = nullptr;
  ZRLVGroup* m_otherGroup = nullptr;
  ZRLVPosition* m_target = nullptr;
  ZRLVPosition* m_target2 = nullptr;
  std::unique_ptr<ZRDatabase> m_second;
};

TEST_F(Lineage, RecordColumnsComeBackOverANewConnection) {
  ZRLVSpur* spur = Order()->GenerateWoherSpurItem(m_pos, m_target, nullptr);
  spur->SetWohinKostItem(nullptr);
  ASSERT_TRUE(Order()->AddSpurItem(spur));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  RoundTripOptions options;
  options.keep = {"LVREF"};
  EXPECT_EQ(RoundTrip(spur, m_lv, ReloadById(), options), "");

  // The item references and the foreign ids as the application leaves them.
  auto* line = new ZRLVSpur;
  line->SetCurrentItem(m_lohnLine);
  line->SetWohinLeistItem(m_target);
  line->SetWeakWohin(true);
  line->SetFlags(6);
  ASSERT_TRUE(Order()->AddSpurItem(line));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRPtrArray<ZRLVSpur*> records;
  ASSERT_EQ(back->GetAllSpurItems(records), 2u);
  int matched = 0;
  for (int i = 0; i < records.GetSize(); ++i) {
    ZRLVSpur* r = records.GetAt(i);
    if (r->GetCurrentKostItem()) {
      EXPECT_EQ(r->GetCurrentKostItem()->GetObjId(), m_lohnLine->GetObjId());
      EXPECT_EQ(r->GetCurrentLeistItem(), nullptr);
      EXPECT_EQ(r->GetWohinLeistObjId(), m_target->GetObjId());
      EXPECT_EQ(r->GetWohinLeistClsId(), m_target->GetClassId());
      EXPECT_TRUE(r->GetWeakWohin());
      EXPECT_EQ(r->GetFlags(), 6);
      ++matched;
    } else {
      ASSERT_NE(r->GetCurrentLeistItem(), nullptr);
      EXPECT_EQ(r->GetCurrentLeistItem()->GetObjId(), m_pos->GetObjId());
      EXPECT_EQ(r->GetWoherLeistObjId(), m_target->GetObjId());
      // Found again through the open project the id names.
      ASSERT_NE(r->GetWoherLeistItem(), nullptr);
      EXPECT_EQ(r->GetWoherLeistItem(), m_target);
      ++matched;
    }
  }
  EXPECT_EQ(matched, 2);
}

TEST_F(Lineage, RecordSidesFlagsAndLinkedProject) {
  // Only a where-to cost line id.
  ZRLVSpur line;
  auto* foreignLine = new ZRLVKostenAnsatzItem;
  m_other.GetDatabase()->GetNewObjectId(foreignLine);
  line.SetWohinKostItem(foreignLine);
  EXPECT_TRUE(line.HasWohin());
  EXPECT_FALSE(line.HasWoher());
  EXPECT_EQ(korvel::pid::ProjectNo(line.GetWohinKostObjId()), 2u);
  line.SetWohinKostItem(nullptr);
  EXPECT_FALSE(line.HasWohin());
  foreignLine->Delete();

  // A where-to item set before its first save copies an empty id.
  ZRLVSpur early;
  ZRLVPosition unsaved;
  early.SetWohinLeistItem(&unsaved);
  EXPECT_TRUE(korvel::pid::IsNull(early.GetWohinLeistObjId()));
  EXPECT_TRUE(early.HasWohin());

  ZRLVSpur flags;
  flags.SetFlags(6);
  flags.SetModified(0);
  flags.SetWohinSCC(true);
  EXPECT_EQ(flags.GetFlags(), 7);
  EXPECT_TRUE(flags.IsModified());
  flags.SetModified(0);
  flags.SetWohinSCC(true);
  EXPECT_EQ(flags.GetFlags(), 7);
  EXPECT_FALSE(flags.IsModified());

  // Project texts: the linked item's LV's project, else the project its id names.
  m_other.GetProject()->SetAuftragNr("AU-2");
  m_other.GetProject()->SetBezeichnung("Bruecke");
  ZRLVSpur linked;
  linked.SetWohinLeistItem(m_target);
  EXPECT_EQ(linked.GetProjektAufNr(true), "AU-2");
  EXPECT_EQ(linked.GetProjektBez(true), "Bruecke");
  EXPECT_EQ(linked.GetBOName(true), "B");
  EXPECT_EQ(linked.GetProjektAufNr(false), "");
  EXPECT_EQ(linked.GetBOName(false), "");
  ZRLVPosition loose;  // in no LV: its project comes from its id
  m_other.GetDatabase()->GetNewObjectId(&loose);
  ZRLVSpur byId;
  byId.SetWoherLeistItem(&loose);
  EXPECT_EQ(byId.GetProjektAufNr(false), "AU-2");
  EXPECT_EQ(byId.GetBOName(false), "");
  EXPECT_EQ(linked.GetWohinProjektId(), 2u);
}

TEST_F(Lineage, AddSpurItemKeepsOneRecordPerSideAndItem) {
  ZRLVAuftrag* lv = Order();
  ZRLVSpur* first = LinkTo(m_pos, m_target);
  ASSERT_TRUE(lv->AddSpurItem(first));
  EXPECT_TRUE(lv->IsModified());
  EXPECT_FALSE(lv->AddSpurItem(LinkTo(m_pos, m_target2)));  // deleted
  EXPECT_FALSE(lv->AddSpurItem(LinkTo(m_pos, m_target2, true)));
  EXPECT_EQ(lv->GetWohinSpurPtr(m_pos), first);
  EXPECT_EQ(lv->GetWeakWohin(m_pos), nullptr);
  ZRLVSpur* weak = LinkTo(m_pos2, m_target2, true);
  ASSERT_TRUE(lv->AddSpurItem(weak));
  EXPECT_EQ(lv->GetWeakWohin(m_pos2), m_pos2);
  EXPECT_EQ(lv->GetWohinSpurPtr(m_pos2), nullptr);
  EXPECT_FALSE(lv->AddSpurItem(new ZRLVSpur));  // no item
  EXPECT_TRUE(lv->HasWohinSpur());
  EXPECT_FALSE(lv->HasWoherSpur());
  EXPECT_EQ(lv->GetWohinProjektObjId(m_pos), 2);
  EXPECT_EQ(lv->GetWoherProjektObjId(m_pos), 0);
  EXPECT_TRUE(lv->HasWohinTo(2));
  EXPECT_FALSE(lv->HasWohinTo(3));
  EXPECT_EQ(lv->GetSpurAggr().GetCount(), 2);

  // Stored duplicates: the second non-weak record stays unindexed, a weak one
  // beside a non-weak one is indexed too.
  ZRLVSpur* second = LinkTo(m_pos, m_target2);
  lv->AddToSpurAggr(second);
  ZRLVSpur* weakToo = LinkTo(m_pos, m_target2, true);
  lv->AddToSpurAggr(weakToo);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  lv->InitSpurDicts();
  EXPECT_EQ(lv->GetSpurAggr().GetCount(), 4);
  EXPECT_EQ(lv->GetWohinSpurPtr(m_pos), first);
  EXPECT_EQ(lv->GetWeakWohin(m_pos), m_pos);
  ZRPtrArray<ZRBO*> parents;
  parents.Add(m_lv);
  EXPECT_FALSE(lv->GetParentLVs(parents));
  EXPECT_EQ(parents.GetSize(), 0);
}

// Records whose linked items are gone from an open project are discarded and
// counted; records without own item go uncounted; a linked project that is
// not open cannot be checked and keeps its records.
TEST_F(Lineage, StaleRecordsAreDiscardedAndCountedOnLoad) {
  ZRLVAuftrag* lv = Order();
  ASSERT_TRUE(lv->AddSpurItem(LinkTo(m_pos, m_target)));
  ASSERT_TRUE(lv->AddSpurItem(LinkTo(m_pos2, m_target2)));
  ZRLVSpur* orphan = LinkTo(m_group, m_target2);
  lv->AddToSpurAggr(orphan);
  auto closed = std::make_unique<LvProject>();
  closed->GetDatabase()->SetProjectNo(3);
  auto* far = new ZRLVPosition;
  closed->GetDatabase()->GetNewObjectId(far);
  ASSERT_TRUE(lv->AddSpurItem(Order()->GenerateWoherSpurItem(m_group, far, nullptr)));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  // The orphan's item goes without the record noticing.
  m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  {
    ZRSqlStmt stmt(m_second.get());
    stmt.SetSqlStmtText("UPDATE LVSPUR SET LEISTREF = NULL WHERE OBJID = ?1");
    stmt.BindParam(1, orphan->GetObjId());
    stmt.Execute();
  }
  m_otherLv->GetLVItemTree()->DeleteItemWithChildren(m_target, false);
  ASSERT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);
  // The third project closes: its record cannot be checked.
  const unsigned long farProject = korvel::pid::ProjectNo(far->GetObjId());
  far->Delete();
  closed.reset();

  MessageLog log;
  auto* back = dynamic_cast<ZRLVAuftrag*>(m_second->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->LoadLVTree(false), 1);
  std::vector<ZRUserMessage> stale;
  for (const ZRUserMessage& m : log.shown)
    if (m.messageId == 23805) stale.push_back(m);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].severity, 3);
  EXPECT_EQ(stale[0].range, 4u);
  EXPECT_EQ(stale[0].inserts, std::vector<ZRString>{"1"});
  EXPECT_EQ(back->GetSpurAggr().GetCount(), 2);
  EXPECT_TRUE(back->IsModified());
  EXPECT_EQ(farProject, 3u);
  EXPECT_TRUE(back->HasWoherSpur());
}

TEST_F(Lineage, LineageQuestionsOfTheTree) {
  ZRLVAuftrag* lv = Order();
  // The only link below the group is a cost line of its position.
  ASSERT_TRUE(lv->AddSpurItem(LinkTo(m_matLine, m_target)));
  for (int side : {0, 2}) EXPECT_TRUE(lv->HasSpurVermerk(m_group, side)) << side;
  EXPECT_FALSE(lv->HasSpurVermerk(m_group, 1));
  EXPECT_FALSE(lv->HasSpurVermerk(m_pos2, 0));
  m_project.GetDatabase()->SetTypeFlag(0);
  EXPECT_FALSE(lv->HasSpurVermerk(m_group, 2));
  // Outside the lineage projects every line counts.
  lv->ResetProjektFlags();
  unsigned long from = 0;
  EXPECT_TRUE(lv->CheckKasItemForPU(m_kasRoot, m_matLine, 0, 0, from, 1));
  m_project.GetDatabase()->SetTypeFlag(1);
  lv->ResetProjektFlags();
  // A line handed on counts only when calculated for its target project.
  EXPECT_FALSE(lv->CheckKasItemForPU(m_kasRoot, m_matLine, 0, 0, from, 1));
  EXPECT_TRUE(lv->CheckKasItemForPU(m_kasRoot, m_lohnLine, 0, 0, from, 0));
  lv->SetCalculationForSIV(true);
  EXPECT_TRUE(lv->CheckKasItemForPU(m_kasRoot, m_matLine, 0, 2, from, 1));
  EXPECT_FALSE(lv->CheckKasItemForPU(m_kasRoot, m_matLine, 0, 3, from, 1));
  lv->SetCalculationForSIV(false);

  // A line that came from the line its position came from may not go.
  auto* source = new ZRLVKostenAnsatzItem;
  m_other.GetDatabase()->GetNewObjectId(source);
  ASSERT_TRUE(lv->AddSpurItem(lv->GenerateWoherSpurItem(m_pos, m_target2, source)));
  ASSERT_TRUE(lv->AddSpurItem(lv->GenerateWoherSpurItem(m_lohnLine, nullptr, source)));
  korvel::host::SetResourceString(16458, "Herkunft");
  ZRString reason;
  EXPECT_FALSE(lv->CanDeleteKASItem(m_lohnLine, reason));
  EXPECT_EQ(reason, "Herkunft");
  ZRString untouched;
  EXPECT_TRUE(lv->CanDeleteKASItem(m_matLine, untouched));
  EXPECT_EQ(untouched, "");
  EXPECT_EQ(lv->GetWoherProjektObjId(m_lohnLine), 2);
  // A where-from line with ATF 1 needs a where-from successor.
  EXPECT_FALSE(lv->CheckKasItemForPU(m_kasRoot, m_lohnLine, 0, 0, from, 0));
  EXPECT_EQ(from, 2u);
  EXPECT_FALSE(lv->CheckKasItemForPU(m_kasRoot, m_lohnLine, 3, 0, from, 0));
  source->Delete();
}

// The hand-over states of a group with two positions, by which positions
// were handed on; and of a position whose estimate has lines handed on.
TEST_F(Lineage, HandOverStatesFollowTheWhereToRecords) {
  // The labels of the states 0, 1 and 2: "offen", "weitergegeben", "zurueck".
  korvel::test::SetItemResourceStrings();
  ZRLVAuftrag* lv = Order();
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("05");
  tree->AddChild(m_root, group);
  auto* p1 = new ZRLVPosition;
  auto* p2 = new ZRLVPosition;
  tree->AddChild(group, p1);
  tree->AddChild(group, p2);
  struct Case {
    bool first, second;
    int s1, s2, group;
  };
  for (const Case& c : {Case{true, true, 2, 2, 2}, Case{false, true, 0, 2, 1}, Case{true, false, 2, 0, 1}}) {
    SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
    lv->GetSpurAggr().ReplaceAll({});
    if (c.first) lv->AddToSpurAggr(LinkTo(p1, m_target));
    if (c.second) lv->AddToSpurAggr(LinkTo(p2, m_target2));
    lv->InitSpurDicts();
    EXPECT_EQ(p1->GetWeitergabeStatus(), c.s1);
    EXPECT_EQ(p2->GetWeitergabeStatus(), c.s2);
    EXPECT_EQ(group->GetWeitergabeStatus(), c.group);
  }
  // Three main lines, two handed on: the lines 2, the position 1.
  lv->GetSpurAggr().ReplaceAll({});
  lv->AddToSpurAggr(LinkTo(m_lohnLine, m_target));
  lv->AddToSpurAggr(LinkTo(m_matLine, m_target2));
  lv->InitSpurDicts();
  EXPECT_EQ(m_lohnLine->GetWeitergabeStatus(), 2);
  EXPECT_EQ(m_matLine->GetWeitergabeStatus(), 2);
  EXPECT_EQ(m_rezeptLine->GetWeitergabeStatus(), 0);
  EXPECT_EQ(m_pos->GetWeitergabeStatus(), 1);
  EXPECT_EQ(m_group->GetWeitergabeStatus(), 1);
  // In a project of type 1 an item that came from nowhere is new.
  EXPECT_EQ(m_pos->GetWeitergabeStatusString(), "weitergegeben!");
  EXPECT_EQ(p1->GetWeitergabeStatusString(), "offen!");
  // A where-from record takes the flag back.
  ZRLVSpur* from = lv->GenerateWoherSpurItem(p1, m_target, nullptr);
  EXPECT_FALSE(p1->GetNewInUP());
  ASSERT_TRUE(lv->AddSpurItem(from));
  lv->InitSpurDicts();
  EXPECT_EQ(p1->GetWeitergabeStatusString(), "offen");
}

TEST(HandOverItem, FieldsByIdAndClear) {
  ZRLVWeitergabeItem item;
  item.SetTyp("AU");
  item.SetBoNamen("LV 1");
  item.SetKAS("K1");
  EXPECT_EQ(item.GetValue(16583), "AU");
  EXPECT_EQ(item.GetValue(16590), "LV 1");
  EXPECT_EQ(item.GetValue(16593), "K1");
  EXPECT_EQ(item.GetValue(16594), "");
  EXPECT_EQ(item.GetValue(16582), "");
  item.Clear();
  EXPECT_EQ(item.GetValue(16583), "AU");
  EXPECT_EQ(item.GetValue(16590), "");
  EXPECT_EQ(item.GetValue(16593), "");
}

TEST_F(Lineage, ResettingThePerformanceCoefficientEmptiesOnlyPositionsWithOne) {
  m_pos->SetNuLeKoeffizient(ZRNumber(0.5));
  m_pos->SetLeMengeNeu(ZRNumber(4), 1, 0);
  m_pos->SetLeMengeAlt(ZRNumber(3));
  m_pos2->SetLeMengeNeu(ZRNumber(7), 1, 0);
  m_pos2->SetLeMengeAlt(ZRNumber(6));
  Order()->ResetNuLeKoeffizient();
  EXPECT_TRUE(m_pos->GetNuLeKoeffizient().IsEmpty());
  EXPECT_TRUE(m_pos->GetLeMengeNeu().IsEmpty());
  EXPECT_TRUE(m_pos->GetLeMengeAlt().IsEmpty());
  EXPECT_DOUBLE_EQ(m_pos2->GetLeMengeNeu().GetRawValue(), 7);
  EXPECT_DOUBLE_EQ(m_pos2->GetLeMengeAlt().GetRawValue(), 6);
}

}  // namespace
