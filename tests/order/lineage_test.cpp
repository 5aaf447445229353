// Lineage of order-LV items across projects: the record and its stored
// columns, the order LV's index of records, the validation of stored records
// against the linked project, the lineage questions, the hand-over states,
// the change journal between linked LVs, and the booking of actual values.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/ItemFixture.h"
#include "common/LvFixture.h"
#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "common/TestRefBO.h"
#include "common/ScratchDir.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZROptionManager.h"
#include "support/ZRException.h"
#include "order/ZRLVAuftrag.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "order/ZRLVNachtragItem.h"
#include "lv/ZRLVPeriodenWechselInfo.h"
#include "order/ZRLVSpur.h"
#include "order/ZRLVWeitergabeItem.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRKDAB.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace order_lineage_test {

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
  ZRLVSpur withoutItem;  // refused and left to its holder
  EXPECT_FALSE(lv->AddSpurItem(&withoutItem));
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

// A linked project opened afresh has none of its trees in memory: its items
// load one by one and name their LV by their stored row. A record whose item
// is there stays; one whose item is gone is discarded.
TEST_F(Lineage, RecordsIntoAProjectWhoseTreesAreNotLoaded) {
  korvel::test::ScratchDir scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::filesystem::path copy = std::filesystem::path(scratch.Path()) / "third.db";
  {
    LvProject third;
    third.GetDatabase()->SetProjectNo(3);
    third.GetDatabase()->SetTypeFlag(2);
    auto* lv = dynamic_cast<ZRLVAuftrag*>(third.AddAnyLV(LvKind::Auftrag, "C"));
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* kept = new ZRLVPosition;
    auto* gone = new ZRLVPosition;
    for (ZRLVPosition* p : {kept, gone}) tree->AddChild(tree->GetRootItem(), p);
    ASSERT_EQ(third.GetDatabase()->Save(lv), 1);
    ASSERT_TRUE(Order()->AddSpurItem(LinkTo(m_pos, kept)));
    ASSERT_TRUE(Order()->AddSpurItem(LinkTo(m_pos2, gone)));
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    tree->DeleteItemWithChildren(gone, false);
    ASSERT_EQ(third.GetDatabase()->Save(lv), 1);
    third.GetDatabase()->Exec("PRAGMA wal_checkpoint(TRUNCATE)", "test");
    std::filesystem::copy_file(third.GetPath(), copy);
  }
  auto cold = ZRDatabase::Open(ZRString(copy.string()));
  ASSERT_EQ(cold->GetProjectNo(), 3u);
  MessageLog log;
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->LoadLVTree(false), 1);
  std::vector<ZRString> counted;
  for (const ZRUserMessage& m : log.shown)
    if (m.messageId == 23805) counted = m.inserts;
  EXPECT_EQ(counted, std::vector<ZRString>{"1"});
  EXPECT_EQ(back->GetSpurAggr().GetCount(), 1);
  EXPECT_TRUE(back->HasWohinSpur());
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

// Operations over the item tree, each run first thing on an order LV opened
// over a new connection (its tree not loaded yet): each loads the tree and
// does its work, and what it changed is stored by the next save. One case
// per fixture, so that no two connections write the same project.
class ReopenedTreeOperations : public Lineage, public ::testing::WithParamInterface<int> {
 protected:
  struct Case {
    const char* name;
    std::function<void()> prepare;                       // on the LV as built
    std::function<void(ZRLVAuftrag*, ZRDatabase&)> run;  // on the reopened LV
    std::function<void(ZRLVLeistungsItem*)> check;       // the position, after a save and a reopen
  };
  Case Make(int which) {
    switch (which) {
      case 0:
        return {"performance coefficient",
                [this] {
                  m_pos->SetNuLeKoeffizient(ZRNumber(0.5));
                  m_pos->SetLeMengeNeu(ZRNumber(3), 1, 0);
                  m_pos->SetLeMengeAlt(ZRNumber(2));
                },
                [](ZRLVAuftrag* lv, ZRDatabase&) { lv->ResetNuLeKoeffizient(); },
                [](ZRLVLeistungsItem* p) {
                  auto* pos = dynamic_cast<ZRLVPosItem*>(p);
                  ASSERT_NE(pos, nullptr);
                  EXPECT_TRUE(pos->GetNuLeKoeffizient().IsEmpty());
                  EXPECT_TRUE(pos->GetLeMengeNeu().IsEmpty());
                  EXPECT_TRUE(pos->GetLeMengeAlt().IsEmpty());
                }};
      case 1:
        // A supplement that a position still names is not removed.
        return {"supplement in use",
                [this] {
                  ZRLVNachtragItem* n = Order()->CreateNachtrag();
                  n->SetLfdNr("1");
                  ASSERT_EQ(Order()->AddNachtrag(n, -1), 1);
                  m_pos->SetNachtragItem(n);
                },
                [](ZRLVAuftrag* lv, ZRDatabase&) {
                  ASSERT_EQ(lv->GetAnzNachtrag(), 1);
                  EXPECT_EQ(lv->RemoveNachtrag(lv->GetNachtrag(0)), 0);
                  EXPECT_EQ(lv->GetAnzNachtrag(), 1);
                },
                [](ZRLVLeistungsItem* p) {
                  ASSERT_NE(p->GetNachtragItem(), nullptr);
                  EXPECT_EQ(p->GetNachtragItem()->GetLfdNr(), "1");
                }};
      default:
        return {"dropped designation record",
                [this] {
                  ZRLVPosVWLvBezMapObj* row = Order()->CreateMapObj("VW 1");
                  m_pos->SetVWLvBezObj(row);
                  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
                  m_rowId = row->GetObjId();
                },
                [this](ZRLVAuftrag* lv, ZRDatabase& db) {
                  auto* row = dynamic_cast<ZRLVPosVWLvBezMapObj*>(db.LoadObject(m_rowId));
                  ASSERT_NE(row, nullptr);
                  ASSERT_TRUE(lv->DestroyMapObj(row));
                },
                [](ZRLVLeistungsItem* p) { EXPECT_EQ(p->GetVWLvBezObj(), nullptr); }};
    }
  }
  ZRPObjId m_rowId;
};

TEST_P(ReopenedTreeOperations, LoadTheTreeFirst) {
  const Case c = Make(GetParam());
  SCOPED_TRACE(c.name);
  c.prepare();
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(back->IsItemTreeLoaded());
  c.run(back, *m_second);
  EXPECT_TRUE(back->IsItemTreeLoaded());
  ASSERT_EQ(m_second->Save(back), 1);
  auto third = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* again = dynamic_cast<ZRLVAuftrag*>(third->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetLVItemTree(), nullptr);
  auto* p = dynamic_cast<ZRLVLeistungsItem*>(third->LoadObject(m_pos->GetObjId()));
  ASSERT_NE(p, nullptr);
  c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Operations, ReopenedTreeOperations, ::testing::Values(0, 1, 2));

// ---- the change journal ------------------------------------------------------------------------------

// Records the model messages (action 12386) of one LV.
struct ModelMessages {
  explicit ModelMessages(ZRLV* lv) {
    theActionPool.AddAction(new ZRAction<ModelMessages>(this, &ModelMessages::On), lv, ACTION_SHOW_MODEL_MESSAGE);
  }
  ~ModelMessages() { theActionPool.RemoveAllActionsOf(this); }
  void On(void*, unsigned, long, void* data) { shown.push_back(*static_cast<ZRKorvelException*>(data)); }
  std::vector<unsigned> Ids() const {
    std::vector<unsigned> ids;
    for (const ZRKorvelException& m : shown) ids.push_back(m.GetErrorId());
    return ids;
  }
  std::vector<ZRKorvelException> shown;
};

TEST(JournalFlagText, PairsAreReadByPlaceAndDamageStopsTheReading) {
  using Pairs = std::vector<std::pair<int, char>>;
  struct Case {
    std::string text;
    Pairs pairs;
  };
  const std::vector<Case> cases = {
      {"P|A|\x01|N", {{0, 'A'}, {1, 'N'}}},
      {"(|G", {{40, 'G'}}},
      {"P|A| \x01|N", {{0, 'A'}, {1, 'N'}}},  // a blank between pairs
      {std::string("\x7F|A|P|G"), {{0, 'G'}}},  // an id beyond 56 is dropped
      {" |A|P|G", {{32, 'A'}, {0, 'G'}}},       // flag 32 is the blank
      {"PxA|\x01|N", {}},
      {"P|", {}},
      {"", {}},
      {"P|A|\x01", {{0, 'A'}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ZRLVAuftrag::ReadKDABFlagText(c.text), c.pairs) << c.text;
}

TEST_F(Lineage, JournalValuesAndFlagTexts) {
  ZRLVAuftrag* lv = Order();
  ASSERT_EQ(m_group->SetFlag(40, 'A'), 1);
  ASSERT_EQ(m_pos->SetFlag(0, 'N'), 1);
  ASSERT_EQ(m_pos->SetFlag(1, 'E'), 1);
  m_pos->SetMenge(0, ZRNumber(3), 0);
  ZRString flags;
  ZRNumber value;
  lv->EvalAttribsForPUNRItem(m_pos, flags, value);
  EXPECT_EQ(flags, ZRString("P|A|\x01|N"));
  EXPECT_EQ(value, ZRNumber(m_pos->GetLVMenge()));

  auto* group = new ZRLVGroup;
  m_lv->GetLVItemTree()->AddChild(m_root, group);
  ASSERT_EQ(group->SetFlag(40, 'G'), 1);
  ZRString groupFlags;
  ZRNumber none;
  lv->EvalAttribsForPUNRItem(group, groupFlags, none);
  EXPECT_EQ(groupFlags, "(|G");
  EXPECT_TRUE(none.IsEmpty());

  // A childless position with a real estimate: times its first main line's ATF.
  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_mat, 1);
  line->SetATF(ZRNumber(2));
  m_pos2->SetMenge(0, ZRNumber(4), 0);
  ZRString f2;
  ZRNumber v2;
  lv->EvalAttribsForPUNRItem(m_pos2, f2, v2);
  ASSERT_FALSE(ZRNumber(m_pos2->GetLVMenge()).IsEmpty());
  EXPECT_EQ(v2, ZRNumber(m_pos2->GetLVMenge()) * ZRNumber(2));
  // A cost line carries its position's value and the position's flags.
  ZRString f3;
  ZRNumber v3;
  lv->EvalAttribsForPUNRItem(line, f3, v3);
  EXPECT_EQ(v3, v2);
  EXPECT_EQ(f3.Left(7), ZRString("P|A|\x01|N"));
}

// Both projects' LVs linked item by item: A's position 01.10 went to B's
// 02.10, which came from it.
class Journal : public Lineage {
 protected:
  Journal() {
    ZRDatabase* db = m_project.GetDatabase();
    EXPECT_EQ(db->Save(m_lv), 1);
    EXPECT_TRUE(Order()->AddSpurItem(LinkTo(m_pos, m_target)));
    EXPECT_TRUE(m_otherLv->AddSpurItem(m_otherLv->GenerateWoherSpurItem(m_target, m_pos, nullptr)));
    EXPECT_EQ(db->Save(m_lv), 1);
    EXPECT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);
  }
  std::vector<int> States(const ZRPObjId& id) {
    ZRKDAB journal(nullptr, m_other.GetDatabase());
    return journal.GetStates(id);
  }
};

TEST_F(Journal, AChangeTravelsToTheLinkedItemAndIsAppliedOnce) {
  ASSERT_EQ(m_pos->SetFlag(0, 'G'), 1);
  m_target->SetMenge(0, ZRNumber(7), 0);
  m_pos->SetMenge(0, ZRNumber(7), 0);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(States(m_target->GetObjId()), std::vector<int>{0});
  {
    // The save's entries are committed: another connection sees them.
    auto reader = ZRDatabase::Open(ZRString(m_other.GetPath().string()));
    EXPECT_EQ(ZRKDAB(nullptr, reader.get()).GetStates(m_target->GetObjId()), std::vector<int>{0});
  }

  ModelMessages messages(m_otherLv);
  m_otherLv->SetModified(0);
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(m_target->GetFlag(0), 'G');
  EXPECT_TRUE(m_target->GetPUNROtherModification());
  EXPECT_FALSE(m_target->GetPUNRPosMengeModified());  // the quantity was equal
  EXPECT_EQ(States(m_target->GetObjId()), std::vector<int>{1});
  ASSERT_EQ(messages.Ids(), std::vector<unsigned>{17867});
  EXPECT_EQ(messages.shown[0].GetSeverity(), 3);
  EXPECT_EQ(messages.shown[0].GetRange(), 4);
  EXPECT_FALSE(m_otherLv->IsModified());  // saved
  {
    auto second = ZRDatabase::Open(ZRString(m_other.GetPath().string()));
    auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_otherLv->GetObjId()));
    ASSERT_NE(back, nullptr);
    auto* target = dynamic_cast<ZRLVPosition*>(second->LoadObject(m_target->GetObjId()));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetFlag(0), 'G');
  }

  // Nothing more to read; an entry that changes nothing neither saves nor tells.
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  m_pos->SetModified(1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  m_target->SetPUNRModificationChecked(true);
  m_target->SetModified(0);
  m_otherLv->SetModified(0);
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(States(m_target->GetObjId()), (std::vector<int>{1, 1}));
  EXPECT_FALSE(m_otherLv->IsModified());
  EXPECT_EQ(messages.Ids(), std::vector<unsigned>{17867});
  EXPECT_FALSE(m_target->GetPUNROtherModification());
}

// The save of B reads the journal itself: the changes go with that save.
TEST_F(Journal, TheSaveThatReadsTheJournalStoresWhatItBrought) {
  ASSERT_EQ(m_pos->SetFlag(1, 'M'), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  m_otherLv->SetModified(1);
  ASSERT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);
  EXPECT_EQ(States(m_target->GetObjId()), std::vector<int>{1});
  EXPECT_FALSE(m_otherLv->IsModified());
  auto second = ZRDatabase::Open(ZRString(m_other.GetPath().string()));
  auto* target = dynamic_cast<ZRLVPosition*>(second->LoadObject(m_target->GetObjId()));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetFlag(1), 'M');
}

TEST_F(Journal, EntriesFromOtherSendersOrOfOtherKindsAreDenied) {
  ZRKDAB journal(m_lv);
  ZRKDABEntry stranger;
  stranger.itemId = m_pos2->GetObjId();  // not the item B's record names
  stranger.itemClass = m_pos2->GetClassId();
  stranger.linkedId = m_target->GetObjId();
  stranger.flags = "P|G";
  ASSERT_TRUE(journal.Write(stranger));
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(States(m_target->GetObjId()), std::vector<int>{2});
  EXPECT_EQ(m_target->GetFlag(0), 'N');

  // B's group is said to come from A's position: kinds that do not match.
  ASSERT_TRUE(m_otherLv->AddSpurItem(m_otherLv->GenerateWoherSpurItem(m_otherGroup, m_pos, nullptr)));
  ZRKDABEntry mismatch;
  mismatch.itemId = m_pos->GetObjId();
  mismatch.itemClass = m_pos->GetClassId();
  mismatch.linkedId = m_otherGroup->GetObjId();
  mismatch.flags = "(|A";
  ASSERT_TRUE(journal.Write(mismatch));
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(States(m_otherGroup->GetObjId()), std::vector<int>{2});
  EXPECT_NE(m_otherGroup->GetFlag(40), 'A');
}

// A's cost line on 01.20 went to B's 02.20, whose where-from record names the
// position and the line: the line's new quantity and limit reach 02.20's line
// that came from it, with message 22491 for a line taken over by a
// subcontractor position; an entry from a line the record does not name is
// denied.
TEST_F(Journal, ALinesQuantityAndLimitReachThePositionItWentTo) {
  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, nullptr, 2);
  line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(40), "EUR"), 1, true);
  ZRLVKostenAnsatzItem* other = Line(m_pos2->GetRealKostenAnsatzTree(), nullptr);
  other->SetMenge(ZRNumber(1), 0);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);  // the lines get their ids
  ASSERT_TRUE(Order()->AddSpurItem(LinkTo(line, m_target2)));
  // B: 02.20 with a line of its own from A's line, taken over by a
  // subcontractor position of B's project.
  auto* kas = new ZRLVKostenAnsatzRoot;
  m_target2->SetKostenAnsatzTree(kas);
  kas->SetPosition(m_target2);
  auto* taken = new ZRLVKostenAnsatzItem;
  kas->AddChild(taken);
  taken->SetMenge(ZRNumber(2), 0);
  taken->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(40), "EUR"), 1, true);
  korvel::test::NuLv nu = korvel::test::MakeNuLv(m_other, 0, 0, "NU");
  ZRLVNUPosition* nuPos = korvel::test::AddNuPosition(nu, nullptr, ZRNumber(1));
  nuPos->SetOrdnungsZahl("NU.10");
  taken->SetNuPosRef(nuPos);
  ASSERT_TRUE(m_otherLv->AddSpurItem(m_otherLv->GenerateWoherSpurItem(m_target2, m_pos2, line)));
  ASSERT_TRUE(m_otherLv->AddSpurItem(m_otherLv->GenerateWoherSpurItem(taken, m_pos2, line)));
  ASSERT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);

  // A's line changes and A is saved: the journal carries it.
  line->SetMenge(ZRNumber(5), 0);
  line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(100), "EUR"), 1, true);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(States(m_target2->GetObjId()), std::vector<int>{0});

  const ZRString oldLimit = ZRCurrencyNumber(taken->GetGrenzwertDerVergabe()).GetText(2);
  MessageLog log;
  m_otherLv->SetModified(0);
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(States(m_target2->GetObjId()), std::vector<int>{1});
  EXPECT_DOUBLE_EQ(ZRNumber(taken->GetMenge()).GetRawValue(), 5);
  EXPECT_DOUBLE_EQ(taken->GetGrenzwertDerVergabe().GetValue().GetRawValue(), 100);
  EXPECT_TRUE(m_target2->GetPUNRKASMengeModified());
  EXPECT_TRUE(m_target2->GetPUNRGrenzwertModified());
  const ZRUserMessage* limitMessage = nullptr;
  for (const ZRUserMessage& m : log.shown)
    if (m.messageId == 22491) limitMessage = &m;
  ASSERT_NE(limitMessage, nullptr);
  EXPECT_EQ(limitMessage->severity, 3);
  EXPECT_EQ(limitMessage->range, 4u);
  const std::vector<ZRString> inserts{m_otherLv->GetProject()->GetBezeichnung(), taken->GetKAS(), "02.20", oldLimit,
                                      ZRCurrencyNumber(taken->GetGrenzwertDerVergabe()).GetText(2), "NU.10"};
  EXPECT_EQ(limitMessage->inserts, inserts);

  // B was saved by the read: a new connection finds the line's new values.
  EXPECT_FALSE(m_otherLv->IsModified());
  {
    auto second = ZRDatabase::Open(ZRString(m_other.GetPath().string()));
    auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_otherLv->GetObjId()));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetLVItemTree(), nullptr);
    auto* backLine = dynamic_cast<ZRLVKostenAnsatzItem*>(second->LoadObject(taken->GetObjId()));
    ASSERT_NE(backLine, nullptr);
    EXPECT_DOUBLE_EQ(ZRNumber(backLine->GetMenge()).GetRawValue(), 5);
    EXPECT_DOUBLE_EQ(backLine->GetGrenzwertDerVergabe().GetValue().GetRawValue(), 100);
  }

  // An entry from A's other line, which the record does not name: denied,
  // nothing taken.
  ZRKDAB journal(m_lv);
  ZRKDABEntry stranger;
  stranger.itemId = other->GetObjId();
  stranger.itemClass = other->GetClassId();
  stranger.parentId = m_pos2->GetObjId();
  stranger.parentClass = m_pos2->GetClassId();
  stranger.linkedId = m_target2->GetObjId();
  ASSERT_TRUE(journal.Write(stranger));
  other->SetMenge(ZRNumber(9), 0);
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(States(m_target2->GetObjId()), (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(ZRNumber(taken->GetMenge()).GetRawValue(), 5);
}

TEST_F(Journal, DeletionsTravelBothWays) {
  ModelMessages messages(m_otherLv);
  auto* child = new ZRLVInternPosition;
  m_otherLv->GetLVItemTree()->AddChild(m_target, child);
  // A's position goes: B's position goes with its children, and is named.
  m_lv->GetLVItemTree()->DeleteItemWithChildren(m_pos, false);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  EXPECT_EQ(Order()->GetSpurAggr().GetCount(), 0);
  const ZRPObjId targetId = m_target->GetObjId();
  EXPECT_EQ(m_otherLv->ReadKDAB(), 1);
  EXPECT_EQ(States(targetId), std::vector<int>{1});
  EXPECT_EQ(m_otherGroup->GetNumChilds(), 1);
  ASSERT_EQ(messages.Ids(), (std::vector<unsigned>{17867, 16469}));
  EXPECT_EQ(messages.shown[1].GetParameterArr().GetAt(0), "02.10");
  EXPECT_EQ(m_otherLv->GetKdabNotes(), std::vector<ZRString>{"02.10"});
}

TEST_F(Journal, ADeletedTargetRemovesTheWhereToRecord) {
  // B's position goes: A's where-to record goes when A reads.
  m_otherLv->GetLVItemTree()->DeleteItemWithChildren(m_target, false);
  ASSERT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);
  ZRKDAB own(nullptr, m_project.GetDatabase());
  ASSERT_EQ(own.GetStates(m_pos->GetObjId()), std::vector<int>{0});
  EXPECT_EQ(Order()->ReadKDAB(), 1);
  EXPECT_EQ(own.GetStates(m_pos->GetObjId()), std::vector<int>{1});
  EXPECT_EQ(Order()->GetWohinSpurPtr(m_pos), nullptr);
  EXPECT_EQ(Order()->GetSpurAggr().GetCount(), 0);
}

TEST_F(Journal, DeletingTheLvWritesTowardsBothSides) {
  ASSERT_TRUE(Order()->AddSpurItem(Order()->GenerateWoherSpurItem(m_pos2, m_target2, nullptr)));
  Order()->BeforeDelete();
  ZRKDAB other(nullptr, m_other.GetDatabase());
  std::vector<long> kinds;
  for (auto& e : other.Read()) kinds.push_back(e->GetKind());
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<long>{1, 0x1000000}));
}

// ---- booking of calculated actual values --------------------------------------------------------------

class Booking : public Lineage {
 protected:
  // A line of the cost type under the item's estimate, with an award value.
  ZRLVKostenAnsatzItem* AwardLine(ZRLVLeistungsItem* item, ZRKostenart* k, double award) {
    ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
    ZRLVKostenAnsatzItem* line = root ? Line(root, k) : LineOn(item, k, 1);
    if (award != 0) line->SetVergabe(ZRCurrencyNumber(ZRNumber(award), "EUR"));
    return line;
  }
  // The amount booked into the slot (12 actual, 13 rest, 14 expected rest); -1e9 for none.
  static double At(ZRLVAnteilPeriodenWechselInfo& record, int slot, ZRKostenart* k, long key) {
    ZRLVAnteilPeriodenWechselInfo::NtHash* map = record.NtSlot(slot);
    if (!map || !map->Contains(k) || !map->GetAt(k)->Contains(key)) return -1e9;
    return map->GetAt(k)->GetAt(key).GetValue().GetRawValue();
  }
  ZRLVAnteilPeriodenWechselInfo m_record;
};

TEST_F(Booking, ActualValueRestAndExpectedRestByQuantities) {
  struct Case {
    double va, le, actual, rest;  // rest -1e9: none booked
  };
  for (const Case& c : {Case{5, 5, 50, -1e9}, Case{5, 7, 50, -1e9}, Case{5, 2, 50, 30}, Case{-5, 2, -50, -30},
                        Case{-5, -6, -50, -1e9}}) {
    SCOPED_TRACE(std::to_string(c.va) + " " + std::to_string(c.le));
    ZRLVAnteilPeriodenWechselInfo record;
    m_pos2->SetLeMengeNeu(ZRNumber(c.le), 1, 0);
    ZRLVKostenAnsatzItem* line = AwardLine(m_pos2, m_mat, 10);
    Order()->BucheKalkIst(m_pos2, line, &record, ZRNumber(c.va));
    EXPECT_DOUBLE_EQ(At(record, 12, m_mat, 0), c.actual);
    EXPECT_DOUBLE_EQ(At(record, 13, m_mat, 0), c.rest);
    EXPECT_DOUBLE_EQ(At(record, 14, m_mat, 0), c.rest);  // no expected rest: the award price
    EXPECT_EQ(record.ValueSlot(), 0);
  }
}

TEST_F(Booking, LinesAddUpPerCostTypeAndSupplementKey) {
  ZRLVKostenAnsatzItem* a = AwardLine(m_pos2, m_mat, 10);
  ZRLVKostenAnsatzItem* b = AwardLine(m_pos2, m_mat, 4);
  ZRLVKostenAnsatzItem* c = AwardLine(m_pos2, m_lohn, 3);
  ZRLVKostenAnsatzItem* none = AwardLine(m_pos2, m_nu, 0);  // no award, limit or value
  m_pos2->SetLeMengeNeu(ZRNumber(2), 1, 0);
  for (ZRLVKostenAnsatzItem* line : {a, b, c, none}) Order()->BucheKalkIst(m_pos2, line, &m_record, ZRNumber(2));
  EXPECT_DOUBLE_EQ(At(m_record, 12, m_mat, 0), 28);
  EXPECT_DOUBLE_EQ(At(m_record, 12, m_lohn, 0), 6);
  EXPECT_FALSE(m_record.NtSlot(12)->Contains(m_nu));

  // Under a supplement of status 16 with option 1 the key is 17, apart from 0.
  auto* supplement = Order()->CreateNachtrag();
  supplement->SetStatus(16);
  supplement->SetOption(1, 0);
  m_pos2->SetNachtragItem(supplement);
  Order()->BucheKalkIst(m_pos2, a, &m_record, ZRNumber(2));
  EXPECT_DOUBLE_EQ(At(m_record, 12, m_mat, 17), 20);
  EXPECT_DOUBLE_EQ(At(m_record, 12, m_mat, 0), 28);
  supplement->SetOption(0, 1);
  Order()->BucheKalkIst(m_pos2, a, &m_record, ZRNumber(2));
  EXPECT_DOUBLE_EQ(At(m_record, 12, m_mat, 18), 20);
  // A supplement of status 0 books nothing.
  supplement->SetStatus(0);
  ZRLVAnteilPeriodenWechselInfo empty;
  Order()->BucheKalkIst(m_pos2, a, &empty, ZRNumber(2));
  EXPECT_EQ(empty.NtSlot(12), nullptr);
  m_pos2->SetNachtragItem(nullptr);
  supplement->Delete();
}


// ---- period change ---------------------------------------------------------------------------------

// The objects of another module that the period change locks, found by class name.
KORVEL_TEST_REF_BO(TestStundSIV, "ZRStundSIV", 62471)
KORVEL_TEST_REF_BO(TestKostSIV, "ZRKostSIV", 62472)

// What the period change fires, with what the snapshot held when it fired.
struct PeriodActions {
  PeriodActions() {
    for (unsigned id : {ACTION_MENGEN_NEU_NACH_ALT, ACTION_PERIODENWECHSEL_DONE, ACTION_PERIODEN_UPDATE,
                        ACTION_PERIODENWECHSEL_DATA})
      theActionPool.AddAction(new ZRAction<PeriodActions>(this, &PeriodActions::On), nullptr, id);
  }
  ~PeriodActions() { theActionPool.RemoveAllActionsOf(this); }
  void On(void*, unsigned id, long, void* data) {
    fired.push_back(id);
    if (auto* info = static_cast<ZRLVPeriodenWechselInfo*>(data)) {
      shares = info->Shares() ? info->Shares()->GetSize() : -1;
      from = info->From();
      to = info->To();
      hoursKept = false;
      if (info->Shares() && info->Shares()->GetSize() > 0)
        hoursKept = info->Shares()->GetValueAt(0)->HourSlot(16) != nullptr;
    }
  }
  std::vector<unsigned> fired;
  int shares = -2;
  ZRDate from, to;
  bool hoursKept = false;
};

// The where-from item and line a record found are let go of when they go:
// after their LV is read again the record answers the items read anew by
// its stored ids, after their deletion is saved none (the next check tells
// it once), and while their project is closed none, until it opens again.
TEST_F(Lineage, WhereFromItemsThatGoAreFoundAgainByTheirIds) {
  ZRLVAuftrag* lv = Order();
  ZRLVItemTree* otherTree = m_otherLv->GetLVItemTree();
  auto* kas = new ZRLVKostenAnsatzRoot;
  auto* line = new ZRLVKostenAnsatzItem;
  kas->AddChild(line);
  line->SetMenge(ZRNumber(3), 0);
  m_target2->SetKostenAnsatzTree(kas);
  ASSERT_EQ(m_other.GetDatabase()->Save(m_otherLv), 1);
  ASSERT_NE(otherTree, nullptr);
  const ZRPObjId targetId = m_target->GetObjId();
  const ZRPObjId target2Id = m_target2->GetObjId();
  const ZRPObjId lineId = line->GetObjId();
  ZRLVSpur* byItem = Order()->GenerateWoherSpurItem(m_pos, m_target, nullptr);
  ZRLVSpur* byLine = Order()->GenerateWoherSpurItem(m_pos2, m_target2, line);
  ASSERT_TRUE(lv->AddSpurItem(byItem));
  ASSERT_TRUE(lv->AddSpurItem(byLine));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(byItem->GetWoherLeistItem(), m_target);
  ASSERT_EQ(byLine->GetWoherKostItem(), line);

  // Read again: every item of B is a new object.
  ASSERT_EQ(m_other.GetDatabase()->Reload(m_otherLv), 1);
  ZRLVItemTree* anew = m_otherLv->GetLVItemTree();
  ASSERT_NE(anew, nullptr);
  ZRDatabase* otherDb = m_other.GetDatabase();
  ZRPersistent* target = otherDb->LookUp(targetId);
  ZRPersistent* readLine = otherDb->LookUp(lineId);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(readLine, nullptr);
  EXPECT_EQ(byItem->GetWoherLeistItem(), target);
  EXPECT_EQ(byLine->GetWoherLeistItem(), otherDb->LookUp(target2Id));
  EXPECT_EQ(byLine->GetWoherKostItem(), readLine);
  EXPECT_EQ(byLine->GetBOName(false), "B");
  {
    MessageLog log;
    lv->InitSpurDicts();
    EXPECT_TRUE(log.shown.empty());
  }
  EXPECT_EQ(lv->GetWoherSpurPtr(m_pos), byItem);
  EXPECT_EQ(lv->GetWoherProjektObjId(m_pos2), 2);
  EXPECT_FALSE(lv->HasWohinTo(2));
  lv->MustRecalc(lv, 5129, nullptr);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  // The deletion of the where-from item saved: none, told once by the check.
  auto* gone = dynamic_cast<ZRLVLeistungsItem*>(target);
  ASSERT_NE(gone, nullptr);
  anew->DeleteItemWithChildren(gone, false);
  EXPECT_EQ(byItem->GetWoherLeistItem(), nullptr);  // deleted, not yet saved
  ASSERT_EQ(otherDb->Save(m_otherLv), 1);
  EXPECT_EQ(byItem->GetWoherLeistItem(), nullptr);
  EXPECT_EQ(byLine->GetWoherKostItem(), readLine);
  {
    MessageLog log;
    lv->InitSpurDicts();
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].messageId, 23805);
    EXPECT_EQ(log.shown[0].inserts, std::vector<ZRString>{"1"});
  }
  EXPECT_EQ(lv->GetWoherSpurPtr(m_pos), nullptr);
  lv->MustRecalc(lv, 5129, nullptr);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  // Over a new connection: the record kept is stored with its ids and finds
  // its items in the open project; the discarded one is gone.
  m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  {
    ZRSqlStmt stmt(m_second.get());
    stmt.SetSqlStmtText("SELECT COUNT(*) FROM LVSPUR WHERE WOHERLEISTID = ?1 AND WOHERKOSTID = ?2 AND LEISTREF = ?3");
    stmt.BindParam(1, target2Id);
    stmt.BindParam(2, lineId);
    stmt.BindParam(3, m_pos2->GetObjId());
    long count = -1;
    stmt.Bind(1, &count);
    stmt.Execute();
    stmt.FetchNext();
    EXPECT_EQ(count, 1);
    ZRSqlStmt all(m_second.get());
    all.SetSqlStmtText("SELECT COUNT(*) FROM LVSPUR");
    long rows = -1;
    all.Bind(1, &rows);
    all.Execute();
    all.FetchNext();
    EXPECT_EQ(rows, 1);
  }
  auto* back = dynamic_cast<ZRLVAuftrag*>(m_second->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->LoadLVTree(false), 1);
  ZRPtrArray<ZRLVSpur*> records;
  ASSERT_EQ(back->GetAllSpurItems(records), 1u);
  EXPECT_EQ(records.GetAt(0)->GetWoherKostItem(), readLine);

  // The where-from project closes and opens again.
  auto third = std::make_unique<LvProject>();
  third->GetDatabase()->SetProjectNo(3);
  third->GetDatabase()->SetTypeFlag(2);
  auto* far = dynamic_cast<ZRLVAuftrag*>(third->AddAnyLV(LvKind::Auftrag, "C"));
  ZRLVItemTree* farTree = far->GetLVItemTree();
  auto* farPos = new ZRLVPosition;
  farTree->AddChild(farTree->GetRootItem(), farPos);
  farPos->SetOrdnungsZahl("03.10");
  ASSERT_EQ(third->GetDatabase()->Save(far), 1);
  const ZRPObjId farId = farPos->GetObjId();
  const std::filesystem::path farPath = third->GetPath();
  ZRLVSpur* byFar = Order()->GenerateWoherSpurItem(m_group, farPos, nullptr);
  ASSERT_TRUE(lv->AddSpurItem(byFar));
  ASSERT_EQ(byFar->GetWoherLeistItem(), farPos);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  // Released: the LV's items go, the project stays open.
  ASSERT_EQ(third->GetDatabase()->Reload(far), 1);
  ZRPersistent* farAnew = third->GetDatabase()->LoadObject(farId);
  ASSERT_NE(farAnew, nullptr);
  EXPECT_EQ(byFar->GetWoherLeistItem(), farAnew);
  lv->InitSpurDicts();
  EXPECT_TRUE(lv->HasWoherSpur());
  // Closed: nothing to find, nothing stale.
  third->GetDatabase()->Exec("PRAGMA wal_checkpoint(TRUNCATE)", "test");
  korvel::test::ScratchDir scratch;
  const std::filesystem::path copy = std::filesystem::path(scratch.Path()) / "third.db";
  std::filesystem::copy_file(farPath, copy);
  third.reset();
  EXPECT_EQ(byFar->GetWoherLeistItem(), nullptr);
  {
    MessageLog log;
    lv->InitSpurDicts();
    EXPECT_TRUE(log.shown.empty());
  }
  EXPECT_EQ(lv->GetWoherSpurPtr(m_group), byFar);
  EXPECT_FALSE(lv->HasWohinTo(3));
  lv->MustRecalc(lv, 5129, nullptr);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  // Open again: the item of the stored id.
  auto reopened = ZRDatabase::Open(ZRString(copy.string()));
  ASSERT_EQ(reopened->GetProjectNo(), 3u);
  ZRLVLeistungsItem* found = byFar->GetWoherLeistItem();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, reopened->LookUp(farId));
  EXPECT_EQ(found->GetOrdnungsZahl(), "03.10");
  lv->InitSpurDicts();
  EXPECT_EQ(lv->GetWoherSpurPtr(m_group), byFar);
}

// The order LV of the cost fixture with new quantities on its first
// position, an hour SIV and a cost SIV referring to it.
class PeriodChange : public Lineage {
 protected:
  PeriodChange() {
    m_stund = Siv(new TestStundSIV);
    m_kost = Siv(new TestKostSIV);
    m_pos->SetLeMengeNeu(ZRNumber(7), 1, 0);
    m_pos->SetReMengeNeu(ZRNumber(6));
    m_pos->SetProdLeMengeNeu(ZRFormulaNumber(ZRNumber(5)));
    // A second position of 3 at 10 EUR, with a line of 10 at 5 EUR.
    m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(10), ZRString("EUR")), ZRString());
    m_pos2->SetMenge(1, ZRNumber(3), 0);
    m_pos2->SetMenge(0, ZRNumber(3), 0);
    LineOn(m_pos2, m_nu, 10)->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  }
  ~PeriodChange() override {
    if (theOptMgrPtr) theOptMgrPtr->RemoveDefault(22229, m_lv->GetCategory());
  }
  korvel::test::TestRefBO* Siv(korvel::test::TestRefBO* bo) {
    bo->SetName("SIV");
    m_project.AdoptBO(bo);
    bo->ZRBO::AddReference(m_lv);
    EXPECT_EQ(m_project.GetDatabase()->Save(bo), 1);
    return bo;
  }
  void Dates(const char* from, const char* to) {
    ZRLVGrunddaten* basics = m_lv->GetLVGrunddaten();
    basics->SetStichtagAlt(*from ? ZRDate(from) : ZRDate());
    basics->SetStichtagNeu(*to ? ZRDate(to) : ZRDate());
  }
  bool Moved() { return m_pos->GetLeMengeAlt() == ZRNumber(7); }

  korvel::test::TestRefBO* m_stund = nullptr;
  korvel::test::TestRefBO* m_kost = nullptr;
};

TEST_F(PeriodChange, CutOffDatesAndOptionDecideTheMove) {
  struct Case {
    const char* from;
    const char* to;
    const char* option;  // null: not set
    bool moves;
  } cases[] = {
      {"", "01.03.2026", nullptr, true},          {"01.02.2026", "01.03.2026", nullptr, true},
      {"01.03.2026", "01.03.2026", nullptr, false}, {"01.03.2026", "01.03.2026", "0", true},
      {"01.03.2026", "01.03.2026", "A1", true},     {"01.03.2026", "01.03.2026", "7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + (c.option ? c.option : "-"));
    if (c.option) theOptMgrPtr->SetDefault(22229, c.option, m_lv->GetCategory());
    else theOptMgrPtr->RemoveDefault(22229, m_lv->GetCategory());
    m_pos->SetLeMengeAlt(ZRNumber());
    m_pos->SetReMengeAlt(ZRNumber());
    Dates(c.from, c.to);
    PeriodActions heard;
    Order()->SetSIVInvalid(1);
    Order()->PeriodenWechsel(0);
    EXPECT_EQ(Moved(), c.moves);
    EXPECT_EQ(heard.fired, c.moves ? (std::vector<unsigned>{ACTION_MENGEN_NEU_NACH_ALT, ACTION_PERIODENWECHSEL_DONE})
                                   : std::vector<unsigned>{});
    if (c.moves) {
      EXPECT_EQ(m_pos->GetReMengeAlt(), ZRNumber(6));
      EXPECT_EQ(m_pos->GetProdLeMengeAlt(), ZRNumber(5));
      EXPECT_EQ(heard.shares, 1);
    }
    // Saved in every case, the SIVs let go (and saved), the SIV mark cleared.
    EXPECT_FALSE(m_lv->IsModified());
    EXPECT_FALSE(m_stund->IsLockedByMe());
    EXPECT_FALSE(m_kost->IsLockedByMe());
    EXPECT_EQ(Order()->IsSIVInvalid(), 0);
  }
}

TEST_F(PeriodChange, DataOnlyHandsOutTheSnapshotAndNeitherMovesNorSaves) {
  Dates("01.02.2026", "01.03.2026");
  m_lv->SetModified(1);
  Order()->SetSIVInvalid(1);
  PeriodActions heard;
  Order()->PeriodenWechsel(1);
  EXPECT_EQ(heard.fired, std::vector<unsigned>{ACTION_PERIODENWECHSEL_DATA});
  EXPECT_EQ(heard.shares, 1);
  EXPECT_EQ(heard.from, ZRDate("01.02.2026"));
  EXPECT_EQ(heard.to, ZRDate("01.03.2026"));
  EXPECT_FALSE(Moved());
  EXPECT_TRUE(m_lv->IsModified());
  EXPECT_EQ(Order()->IsSIVInvalid(), 0);
  EXPECT_FALSE(m_stund->IsLockedByMe());
}

TEST_F(PeriodChange, ALockHeldElsewhereOrABadNewDateChangesNothing) {
  Dates("", "01.03.2026");
  // The cost SIV is held by another connection: 7643, and the hour SIV,
  // locked first, is let go again.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ASSERT_EQ(other->LockObject(m_kost, nullptr), 1);
  {
    ModelMessages log(m_lv);
    PeriodActions heard;
    m_lv->SetModified(1);
    Order()->PeriodenWechsel(0);
    EXPECT_EQ(log.Ids(), std::vector<unsigned>{7643});
    EXPECT_TRUE(heard.fired.empty());
    EXPECT_FALSE(Moved());
    EXPECT_TRUE(m_lv->IsModified());
    EXPECT_FALSE(m_stund->IsLockedByMe());
  }
  other->UnlockObject(m_kost);

  // A valid old and an invalid new cut-off date: the date error, before
  // anything is locked, gathered or moved.
  Dates("01.02.2026", "");
  PeriodActions heard;
  EXPECT_THROW(Order()->PeriodenWechsel(0), ZRSetDateException);
  EXPECT_TRUE(heard.fired.empty());
  EXPECT_FALSE(Moved());
  EXPECT_EQ(other->LockObject(m_stund, nullptr), 1);
  EXPECT_EQ(other->LockObject(m_kost, nullptr), 1);
  other->UnlockObject(m_stund);
  other->UnlockObject(m_kost);
  // Only the data: the dates are not compared.
  Order()->PeriodenWechsel(1);
  EXPECT_EQ(heard.fired, std::vector<unsigned>{ACTION_PERIODENWECHSEL_DATA});
}

TEST_F(PeriodChange, QuantitiesMoveOnlyWithATree) {
  PeriodActions heard;
  Order()->PeriodenUpdate();
  EXPECT_TRUE(Moved());
  EXPECT_EQ(heard.fired, (std::vector<unsigned>{ACTION_MENGEN_NEU_NACH_ALT, ACTION_PERIODEN_UPDATE}));

  // The cut-off dates shift, then the quantities move.
  m_pos->SetLeMengeAlt(ZRNumber());
  Dates("01.01.2026", "01.02.2026");
  ZRLVPeriodenWechselInfo info;
  info.To() = ZRDate("01.03.2026");
  Order()->CreateStichtag(&info);
  EXPECT_EQ(m_lv->GetLVGrunddaten()->GetStichtagAlt(), ZRDate("01.02.2026"));
  EXPECT_EQ(m_lv->GetLVGrunddaten()->GetStichtagNeu(), ZRDate("01.03.2026"));
  EXPECT_TRUE(Moved());

  // An LV whose tree cannot be loaded.
  struct TreelessOrder : ZRLVAuftrag {
    int LoadLVTree(bool) override { return 0; }
  } bare;
  PeriodActions none;
  EXPECT_EQ(bare.ReLeMeNeuNachAlt(), 0);
  bare.PeriodenUpdate();
  EXPECT_TRUE(none.fired.empty());
}

TEST_F(PeriodChange, ShareSumsOpenSupplementsAndAppliesTheFactorAroundSurcharges) {
  struct Supplement {
    long status;
    double realCase, sum;
  } supplements[] = {{16, 1, 10},          {256, 2, 20},       {4096, 4, 40},     {0x1000000, 8, 80},
                     {0x200000, 16, 160}, {0x10000, 32, 320}, {0x100000, 64, 640}, {0x400000, 128, 1280},
                     {0, 256, 2560}};
  for (const Supplement& s : supplements) {
    ZRLVNachtragItem* n = Order()->CreateNachtrag();
    n->SetStatus(s.status);
    n->SetRealCase(ZRCurrencyNumber(ZRNumber(s.realCase), "EUR"));
    n->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(s.sum), "EUR"));
    Order()->AddNachtrag(n, -1);
  }
  auto share = [&](const ZRNumber& factor) {
    m_lv->GetLVGrunddaten()->SetFaktor(factor);
    ZRLVPeriodenWechselInfo info;
    Order()->GetPeriodenWechselData(&info, 0);
    EXPECT_EQ(info.Shares()->GetSize(), 1);
    EXPECT_EQ(info.ChildShares()->GetSize(), 0);
    return ZRLVAnteilPeriodenWechselInfo(*info.Shares()->GetAt(m_lv));
  };
  ZRLVAnteilPeriodenWechselInfo plain = share(ZRNumber());
  EXPECT_EQ(plain.NumberSlot(27), ZRNumber(31));      // real cases of 16, 256, 4096, 0x1000000, 0x200000
  EXPECT_EQ(plain.NumberSlot(28), ZRNumber(280));     // sums of 4096, 0x1000000, 0x200000
  EXPECT_EQ(plain.NumberSlot(29), ZRNumber(30));      // sums of 16 and 256
  // The VA and LV costs of cost quantity type 5 are there, the LE costs
  // (no LE quantities) are not; nothing of the slots the change leaves alone.
  for (int slot : {1, 5, 7, 8, 11}) EXPECT_NE(plain.CostSlot(slot), nullptr) << slot;
  for (int slot : {3, 4, 6, 9, 10}) EXPECT_EQ(plain.CostSlot(slot), nullptr) << slot;
  for (int slot = 20; slot <= 23; ++slot) EXPECT_EQ(plain.CollectionSlot(slot), nullptr) << slot;
  // Without a total of the root the factor has nothing to apply to.
  ZRLVAnteilPeriodenWechselInfo twice = share(ZRNumber(2));
  EXPECT_EQ(twice.NumberSlot(26).IsEmpty(), plain.NumberSlot(26).IsEmpty());
}

TEST_F(PeriodChange, RelatedProjectsGiveOneSharePerOrderLvAndTheStateComesBack) {
  // Project 2 (type 2, m_other) has the parents 1 and 3; each names its order LV for it.
  LvProject third;
  third.GetDatabase()->SetTypeFlag(1);
  third.GetDatabase()->SetProjectNo(3);
  auto* thirdLv = dynamic_cast<ZRLVAuftrag*>(third.AddAnyLV(LvKind::Auftrag, "C"));
  ASSERT_EQ(third.GetDatabase()->Save(thirdLv), 1);
  m_other.GetProject()->SetParentProjects({1, 3});
  m_project.GetProject()->SetBoForPUNR(ZRLVAuftrag::GetThisClass(), m_lv);
  third.GetProject()->SetBoForPUNR(ZRLVAuftrag::GetThisClass(), thirdLv);
  m_other.GetProject()->SetProjektUnterNummern(true);

  std::vector<ZRProjekt*> found;
  m_project.GetProject()->GetChildProjects(found);
  EXPECT_EQ(found, std::vector<ZRProjekt*>{m_other.GetProject()});
  found.clear();
  m_other.GetProject()->GetParentProjects(found);
  EXPECT_EQ(found, (std::vector<ZRProjekt*>{m_project.GetProject(), third.GetProject()}));

  // The project ids the calculation sees while the shares are gathered.
  struct Seen {
    ZRLVAuftrag* lv;
    std::vector<long> ids;
    void On(void*, unsigned, long, void*) {
      const long id = lv->GetCurPrjIdForParentProj();
      if (lv->IsCalculationForSIV() && (ids.empty() || ids.back() != id)) ids.push_back(id);
    }
  } seen{m_otherLv, {}};
  theActionPool.AddAction(new ZRAction<Seen>(&seen, &Seen::On), m_otherLv, ACTION_LV_VALUES_CHANGED);

  m_otherLv->SetFilterState(1);
  m_otherLv->SetKostenTyp(5);
  {
    ZRLVPeriodenWechselInfo info;
    m_otherLv->GetPeriodenWechselData(&info, 0);
    ZRLVPeriodenWechselInfo::ShareHash* shares = info.Shares();
    EXPECT_EQ(shares->GetSize(), 3);
    for (ZRLVAuftrag* lv : {Order(), thirdLv, m_otherLv}) EXPECT_TRUE(shares->Contains(lv));
    EXPECT_EQ(info.Reference(), m_other.GetProject());
  }
  theActionPool.RemoveAllActionsOf(&seen);
  EXPECT_EQ(seen.ids, (std::vector<long>{1, 3, 0}));
  EXPECT_EQ(m_otherLv->IsFiltered(), 1);
  EXPECT_EQ(m_otherLv->GetKostenTyp(), 5);
  EXPECT_EQ(m_otherLv->IsCalculationForSIV(), 0);
  EXPECT_EQ(m_otherLv->GetCurPrjIdForParentProj(), 0);
  EXPECT_EQ(m_otherLv->GetCurWohinSCCPrjIdForCalculation(), 0);

  // A parent without an order LV for it gives none; the own project keeps its share.
  third.GetProject()->SetBoForPUNR(ZRLVAuftrag::GetThisClass(), nullptr);
  {
    ZRLVPeriodenWechselInfo info;
    m_otherLv->GetPeriodenWechselData(&info, 0);
    EXPECT_EQ(info.Shares()->GetSize(), 2);
    EXPECT_FALSE(info.Shares()->Contains(thirdLv));
  }
  // From the parent's side: its own share, and the child project's order LV apart.
  m_other.GetProject()->SetBoForPUNR(ZRLVAuftrag::GetThisClass(), m_otherLv);
  {
    ZRLVPeriodenWechselInfo info;
    Order()->GetPeriodenWechselData(&info, 0);
    EXPECT_EQ(info.Shares()->GetSize(), 1);
    EXPECT_TRUE(info.Shares()->Contains(Order()));
    ASSERT_EQ(info.ChildShares()->GetSize(), 1);
    EXPECT_TRUE(info.ChildShares()->Contains(m_otherLv));
    EXPECT_EQ(info.Reference(), nullptr);
  }
  EXPECT_EQ(m_otherLv->IsPUNRSpecial(), 1);
  EXPECT_EQ(thirdLv->IsPUNRSpecial(), 0);
}

TEST_F(PeriodChange, AGatheringThatFailsPutsTheLvBack) {
  // Every statement of the gathering in turn fails; whichever it is, filter,
  // cost quantity type, SIV flag and project ids come back.
  m_project.GetDatabase()->SetTypeFlag(2);
  m_project.GetProject()->SetParentProjects({2});
  m_other.GetProject()->SetBoForPUNR(ZRLVAuftrag::GetThisClass(), m_otherLv);
  bool completed = false;
  for (int n = 1; n <= 60 && !completed; ++n) {
    SCOPED_TRACE(n);
    m_lv->SetFilterState(1);
    m_lv->SetFilterWithChildren(1);
    m_lv->SetKostenTyp(5);
    m_project.GetDatabase()->SetFailAtStatement(n);
    ZRLVPeriodenWechselInfo info;
    try {
      Order()->GetPeriodenWechselData(&info, 0);
      completed = true;
    } catch (const ZRException&) {
    }
    m_project.GetDatabase()->SetFailAtStatement(0);
    EXPECT_EQ(m_lv->IsFiltered(), 1);
    EXPECT_EQ(m_lv->GetFilterWithChildren(), 1);
    EXPECT_EQ(m_lv->GetKostenTyp(), 5);
    EXPECT_EQ(Order()->IsCalculationForSIV(), 0);
    EXPECT_EQ(Order()->GetCurPrjIdForParentProj(), 0);
    EXPECT_EQ(Order()->GetCurWohinSCCPrjIdForCalculation(), 0);
  }
  EXPECT_TRUE(completed);
}

}  // namespace

}  // namespace order_lineage_test
