// What the items of a source LV answer about the subcontractor positions
// that take them over while those subcontractor LVs are closed, in a later
// run, in every order of opening; links taken off their extension; and the
// check of link rows that no item of their subcontractor LV reaches.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/DamagedRows.h"
#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_closed_links_test {

using namespace korvel::test;

// What the source items answer: the refusal of a link (with the messages
// it gave) for A.1 and A.2.1, field 22442 of A.1.1 and A.2, and the links
// each holds.
struct Answers {
  int a1Allowed = -1, a21Allowed = -1;
  std::vector<unsigned> a1Messages, a21Messages;
  std::string a11Text, a2Text;
  int a11Links = -1, a2Links = -1;
  bool operator==(const Answers&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answers& a) {
  os << "{A.1 " << a.a1Allowed << " [";
  for (unsigned m : a.a1Messages) os << m << " ";
  os << "], A.2.1 " << a.a21Allowed << " [";
  for (unsigned m : a.a21Messages) os << m << " ";
  return os << "], A.1.1 '" << a.a11Text << "' " << a.a11Links << ", A.2 '" << a.a2Text << "' " << a.a2Links << "}";
}

// The ids of the items, the same in every run.
struct Ids {
  ZRPObjId a1, a11, a2, a21;
};

// A source offer LV "Q": A.1 with the internal position A.1.1, A.2 with the
// internal position A.2.1. Subcontractor LV "NU": N1 takes over A.1.1, N2
// takes over A.2; subcontractor LV "NU2": M1 takes over A.2.
class NuClosedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    m_source = m_project.AddAnyLV(LvKind::Angebot, "Q");
    auto* root = dynamic_cast<ZRLVItem*>(m_source->GetLVItemTree()->GetRoot());
    m_a1 = AddLvItem<ZRLVPosition>(m_source, root, "A.1");
    m_a11 = AddLvItem<ZRLVInternPosition>(m_source, m_a1, "A.1.1");
    m_a2 = AddLvItem<ZRLVPosition>(m_source, root, "A.2");
    m_a21 = AddLvItem<ZRLVInternPosition>(m_source, m_a2, "A.2.1");
    m_n1 = AddLvItem<ZRLVNUPosition>(m_nu.lv, m_nu.g2, "N1");
    m_n2 = AddLvItem<ZRLVNUPosition>(m_nu.lv, m_nu.g2, "N2");
    m_m1 = AddLvItem<ZRLVNUPosition>(m_nu2.lv, m_nu2.g2, "M1");
    m_oldSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(m.messageId);
      m_texts.push_back(std::string(m.text.c_str()));
      return 1;
    });
  }
  void TearDown() override { SetMessageSink(m_oldSink); }

  void Link(ZRLVNUPosition* pos, ZRLVNachUnternehmer* nu, ZRLVItem* item) {
    ASSERT_EQ(pos->CreateZuordnung(nullptr, m_source, nu, item, 0, 0, 0, 0), 1);
  }
  void LinkAll() {
    ASSERT_NO_FATAL_FAILURE(Link(m_n1, m_nu.lv, m_a11));
    ASSERT_NO_FATAL_FAILURE(Link(m_n2, m_nu.lv, m_a2));
    ASSERT_NO_FATAL_FAILURE(Link(m_m1, m_nu2.lv, m_a2));
  }
  void SaveAll() {
    ZRDatabase* db = m_project.GetDatabase();
    ASSERT_EQ(db->Save(m_source), 1);
    ASSERT_EQ(db->Save(m_nu.lv), 1);
    ASSERT_EQ(db->Save(m_nu2.lv), 1);
    m_ids = {m_a1->GetObjId(), m_a11->GetObjId(), m_a2->GetObjId(), m_a21->GetObjId()};
  }
  std::string Path() const { return m_project.GetPath().string(); }

  Answers AnswersIn(ZRDatabase& db) {
    auto find = [&](const ZRPObjId& id) { return dynamic_cast<ZRLVPosItem*>(db.LookUp(id)); };
    return AnswersOf(find(m_ids.a1), find(m_ids.a11), find(m_ids.a2), find(m_ids.a21));
  }
  Answers AnswersOf(ZRLVPosItem* a1, ZRLVPosItem* a11, ZRLVPosItem* a2, ZRLVPosItem* a21) {
    Answers a;
    if (!a1 || !a11 || !a2 || !a21) return a;
    m_messages.clear();
    a.a1Allowed = a1->IsAllowedToReferenceNuPosition();
    a.a1Messages = m_messages;
    m_messages.clear();
    a.a21Allowed = a21->IsAllowedToReferenceNuPosition();
    a.a21Messages = m_messages;
    a.a11Text = a11->GetNUPosZuordnung();
    a.a2Text = a2->GetNUPosZuordnung();
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    a.a11Links = a11->GetAllNuRefs(refs, nullptr, nullptr, 0);
    refs.RemoveAll();
    a.a2Links = a2->GetAllNuRefs(refs, nullptr, nullptr, 0);
    return a;
  }

  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 0, 0, "NU");
  NuLv m_nu2 = MakeNuLv(m_project, 0, 0, "NU2");
  ZRLV* m_source = nullptr;
  ZRLVPosItem *m_a1 = nullptr, *m_a11 = nullptr, *m_a2 = nullptr, *m_a21 = nullptr;
  ZRLVNUPosition *m_n1 = nullptr, *m_n2 = nullptr, *m_m1 = nullptr;
  Ids m_ids;
  ZRMessageSink m_oldSink;
  std::vector<unsigned> m_messages;
  std::vector<std::string> m_texts;
};

// The LVs opened in a later run, in the order given; "Q" is the source LV,
// a subcontractor LV is opened with its items.
struct Order {
  const char* name;
  std::vector<std::string> lvs;
};

TEST_F(NuClosedLinks, SourceItemsAnswerTheSameWithTheirSubcontractorLvsClosedInEveryOrder) {
  ASSERT_NO_FATAL_FAILURE(LinkAll());
  const Answers made = AnswersOf(m_a1, m_a11, m_a2, m_a21);
  EXPECT_EQ(made.a1Allowed, 0);
  EXPECT_EQ(made.a1Messages, (std::vector<unsigned>{22396}));
  EXPECT_EQ(made.a21Allowed, 0);
  EXPECT_EQ(made.a21Messages, (std::vector<unsigned>{22396}));
  EXPECT_EQ(made.a11Text, "+ NU::N1; ");
  EXPECT_EQ(made.a2Text, "+ NU::N2; + NU2::M1; ");
  EXPECT_EQ(made.a11Links, 1);
  EXPECT_EQ(made.a2Links, 2);
  ASSERT_NO_FATAL_FAILURE(SaveAll());
  const auto linkRows = TableRows(Path(), "LVNUITEMREF");
  ASSERT_EQ(linkRows.size(), 3u);

  const std::map<std::string, ZRPObjId> ids = {
      {"Q", m_source->GetObjId()}, {"NU", m_nu.lv->GetObjId()}, {"NU2", m_nu2.lv->GetObjId()}};
  const std::vector<Order> orders = {
      {"source alone", {"Q"}},
      {"source, then NU2 (NU closed)", {"Q", "NU2"}},
      {"NU2 (NU closed), then source", {"NU2", "Q"}},
      {"NU, then source (NU2 closed)", {"NU", "Q"}},
      {"source, then NU (NU2 closed)", {"Q", "NU"}},
      {"NU, NU2, then source", {"NU", "NU2", "Q"}},
      {"source, NU2, then NU", {"Q", "NU2", "NU"}},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    for (bool askBetween : {false, true}) {
      SCOPED_TRACE(askBetween ? "asked after each open" : "asked at the end");
      auto db = ZRDatabase::Open(ZRString(Path()));
      for (const std::string& name : order.lvs) {
        auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(ids.at(name)));
        ASSERT_NE(lv, nullptr) << name;
        lv->GetLVItemTree();
        if (askBetween && db->LookUp(m_ids.a1)) {
          EXPECT_EQ(AnswersIn(*db), made) << "after " << name;
        }
      }
      EXPECT_EQ(AnswersIn(*db), made);
      // The subcontractor LVs that stayed closed have no items in memory.
      for (const char* name : {"NU", "NU2"}) {
        auto* lv = dynamic_cast<ZRLV*>(db->LookUp(ids.at(name)));
        const bool opened = std::find(order.lvs.begin(), order.lvs.end(), name) != order.lvs.end();
        EXPECT_EQ(lv && lv->IsItemTreeLoaded(), opened) << name;
      }
    }
  }
  // Asking changed nothing stored.
  EXPECT_EQ(TableRows(Path(), "LVNUITEMREF"), linkRows);
}

namespace {

// The query plan of the statement over the file, one line per step.
std::string PlanOf(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
  std::string plan;
  while (s && sqlite3_step(s) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
  sqlite3_finalize(s);
  sqlite3_close(db);
  return plan;
}

}  // namespace

// The statements of the links read each row they need once: the check of
// the link rows reads the LV's items through their owner index into one
// list; the stored positions of a closed subcontractor LV are read in one
// pass over its items, each extension by its key.
TEST_F(NuClosedLinks, LinkStatementsReadEachRowOnce) {
  ASSERT_NO_FATAL_FAILURE(LinkAll());
  ASSERT_NO_FATAL_FAILURE(SaveAll());
  const std::string check = PlanOf(Path(), ZRLVNachUnternehmer::kUnreachedLinksSql);
  EXPECT_EQ(check.find("CORRELATED"), std::string::npos) << check;
  EXPECT_NE(check.find("LIST SUBQUERY"), std::string::npos) << check;
  EXPECT_NE(check.find("SEARCH p USING INDEX IX_LVLEIST_LVREF (LVREF=?)"), std::string::npos) << check;
  EXPECT_NE(check.find("SEARCH e USING "), std::string::npos) << check;
  const std::string stored = PlanOf(Path(), ZRLVNachUnternehmer::kStoredPositionsSql);
  EXPECT_NE(stored.find("SEARCH p USING INDEX IX_LVLEIST_LVREF (LVREF=?)"), std::string::npos) << stored;
  EXPECT_NE(stored.find("SEARCH e USING "), std::string::npos) << stored;
  EXPECT_EQ(stored.find("SCAN"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("TEMP B-TREE"), std::string::npos) << stored;
  // Answering reads the stored positions of each closed subcontractor LV
  // once, however many links ask.
  auto db = ZRDatabase::Open(ZRString(Path()));
  auto* source = dynamic_cast<ZRLV*>(db->LoadObject(m_source->GetObjId()));
  ASSERT_NE(source, nullptr);
  source->GetLVItemTree();
  const Answers first = AnswersIn(*db);
  db->SetFailAtStatement(1);
  EXPECT_EQ(AnswersIn(*db), first);
  db->SetFailAtStatement(0);
}

// A link row whose subcontractor LV is gone (its LVNUREF names no LV) is
// told once per opening and left out of its source item's links, which no
// longer show it as a link without LV; the row is kept as stored.
TEST_F(NuClosedLinks, ALinkRowOfASubcontractorLvThatIsGoneIsToldAndLeftOut) {
  ASSERT_NO_FATAL_FAILURE(LinkAll());
  ASSERT_NO_FATAL_FAILURE(SaveAll());
  const std::string m1Link = "(SELECT l.OBJID FROM LVNUITEMREF l JOIN LVLEIST p ON p.NUPOSREF = l.LVNUPOSREF "
                             "WHERE p.OZ = 'M1')";
  RunSqlOn(Path(), "UPDATE LVNUITEMREF SET LVNUREF = x'00000000000000BADBAD' WHERE OBJID = " + m1Link);
  const auto rows = TableRows(Path(), "LVNUITEMREF");
  for (bool alsoNu : {false, true}) {
    SCOPED_TRACE(alsoNu ? "NU open too" : "source alone");
    auto db = ZRDatabase::Open(ZRString(Path()));
    auto* source = dynamic_cast<ZRLV*>(db->LoadObject(m_source->GetObjId()));
    ASSERT_NE(source, nullptr);
    source->GetLVItemTree();
    if (alsoNu) {
      auto* nu = dynamic_cast<ZRLV*>(db->LoadObject(m_nu.lv->GetObjId()));
      ASSERT_NE(nu, nullptr);
      nu->GetLVItemTree();
    }
    m_texts.clear();
    const Answers a = AnswersIn(*db);
    EXPECT_EQ(a.a2Text, "+ NU::N2; ");
    EXPECT_EQ(a.a2Links, 1);
    EXPECT_EQ(a.a11Text, "+ NU::N1; ");
    EXPECT_EQ(a.a21Allowed, 0);
    int told = 0;
    for (const std::string& t : m_texts)
      told += t.find("of table LVNUITEMREF (a link to LV Q): column LVNUREF names 00000000000000BADBAD") !=
              std::string::npos;
    EXPECT_EQ(told, 1);
    source->SetModified(1);
    ASSERT_EQ(db->Save(source), 1);
  }
  EXPECT_EQ(TableRows(Path(), "LVNUITEMREF"), rows);
}

// A link taken off its extension (one link, or all with null) stops
// counting at once for its source item and for its subcontractor LV's map,
// in the run that made it and in a later one; the save removes its row.
struct RemoveCase {
  const char* name;
  bool reopened;
  bool all;  // RemoveZuordnung(null) on N2's extension, else the link of N1
};

class NuClosedLinksRemove : public NuClosedLinks, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(NuClosedLinksRemove, ALinkTakenOffItsExtensionStopsCountingAtOnceOnBothSides) {
  const RemoveCase c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LinkAll());
  ASSERT_NO_FATAL_FAILURE(SaveAll());
  const auto before = TableRows(Path(), "LVNUITEMREF");
  std::unique_ptr<ZRDatabase> own;
  ZRDatabase* db = m_project.GetDatabase();
  ZRLVNachUnternehmer* nu = m_nu.lv;
  if (c.reopened) {
    own = ZRDatabase::Open(ZRString(Path()));
    db = own.get();
    auto* source = dynamic_cast<ZRLV*>(db->LoadObject(m_source->GetObjId()));
    ASSERT_NE(source, nullptr);
    source->GetLVItemTree();
    nu = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_nu.lv->GetObjId()));
    ASSERT_NE(nu, nullptr);
    nu->GetLVItemTree();
  }
  nu->CreateRefMap();
  auto* position = dynamic_cast<ZRLVNUPosition*>(db->LookUp((c.all ? m_n2 : m_n1)->GetObjId()));
  ASSERT_NE(position, nullptr);
  ZRLVNuPosItemExt* ext = position->GetNuPosExt();
  ASSERT_NE(ext, nullptr);
  std::vector<ZRLVNuPosItemZuordnung*> links;
  ext->GetZuordnungAggr().GetAll(links);
  ASSERT_EQ(links.size(), 1u);
  const ZRPObjId removed = links[0]->GetObjId();
  ext->RemoveZuordnung(c.all ? nullptr : links[0]);

  Answers expected;
  expected.a1Allowed = c.all ? 0 : 1;
  expected.a1Messages = c.all ? std::vector<unsigned>{22396} : std::vector<unsigned>{};
  expected.a21Allowed = 0;  // M1 still takes over A.2
  expected.a21Messages = {22396};
  expected.a11Text = c.all ? "+ NU::N1; " : "";
  expected.a2Text = c.all ? "+ NU2::M1; " : "+ NU::N2; + NU2::M1; ";
  expected.a11Links = c.all ? 1 : 0;
  expected.a2Links = c.all ? 1 : 2;
  EXPECT_EQ(AnswersIn(*db), expected);
  auto* taken = dynamic_cast<ZRLVItem*>(db->LookUp(c.all ? m_ids.a2 : m_ids.a11));
  ZRPtrArray<ZRLVNuPosItemZuordnung*> mapped;
  EXPECT_EQ(nu->GetAllNuRefs(taken, mapped, nullptr, nullptr), 0);

  ASSERT_EQ(db->Save(nu), 1);
  EXPECT_EQ(AnswersIn(*db), expected);
  own.reset();
  // Every row but the removed link's is stored as it was.
  std::string removedKey = "x";
  for (unsigned char b : std::string(reinterpret_cast<const char*>(&removed), 10))
    removedKey += std::to_string(b) + ".";
  ASSERT_EQ(before.count(removedKey), 1u);
  auto expectedRows = before;
  expectedRows.erase(removedKey);
  EXPECT_EQ(TableRows(Path(), "LVNUITEMREF"), expectedRows);
  auto again = ZRDatabase::Open(ZRString(Path()));
  for (const ZRPObjId& id : {m_source->GetObjId(), m_nu.lv->GetObjId()}) {
    auto* lv = dynamic_cast<ZRLV*>(again->LoadObject(id));
    ASSERT_NE(lv, nullptr);
    lv->GetLVItemTree();
  }
  EXPECT_EQ(AnswersIn(*again), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, NuClosedLinksRemove,
                         ::testing::Values(RemoveCase{"OneLink", false, false}, RemoveCase{"AllLinks", false, true},
                                           RemoveCase{"OneLinkReopened", true, false},
                                           RemoveCase{"AllLinksReopened", true, true}),
                         [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

// The check of the link rows that name the LV but hang below none of its
// items reads each row once and, when its statement fails or is stopped,
// fails the load with a message instead of telling nothing.
TEST_F(NuClosedLinks, AStoppedCheckOfTheLinkRowsFailsTheLoadWithAMessage) {
  ASSERT_NO_FATAL_FAILURE(LinkAll());
  ASSERT_NO_FATAL_FAILURE(SaveAll());
  constexpr int kRows = 20000;
  // Link rows of NU below no extension, as a damaged file may hold them.
  const std::string nu = "(SELECT LVNUREF FROM LVNUITEMREF WHERE LVQPOSREF = (SELECT OBJID FROM LVLEIST WHERE OZ = "
                         "'A.1.1'))";
  RunSqlOn(Path(), "INSERT INTO LVNUITEMREF (OBJID, CLASSNO, LVNUREF) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) + ") SELECT randomblob(10), "
                   "(SELECT CLASSNO FROM LVNUITEMREF LIMIT 1), " + nu + " FROM n");
  ASSERT_EQ(TableRows(Path(), "LVNUITEMREF").size(), 3u + kRows);
  {
    auto db = ZRDatabase::Open(ZRString(Path()));
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_nu.lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    // Far more than the load of the LV's own rows takes, far less than a
    // read of every link row.
    db->SetStatementStepLimit(50000);
    m_texts.clear();
    try {
      lv->GetLVItemTree();
      ADD_FAILURE() << "the load went on without its check";
    } catch (const ZRDbException& e) {
      const std::string text = e.GetMessage().c_str();
      EXPECT_NE(text.find("LV NU "), std::string::npos) << text;
      EXPECT_NE(text.find("LVNUITEMREF"), std::string::npos) << text;
      EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    }
  }
  // Without the limit the same rows are told, once each (the first 20 by
  // their ids, the rest counted).
  auto db = ZRDatabase::Open(ZRString(Path()));
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  m_texts.clear();
  lv->GetLVItemTree();
  int named = 0, counted = 0;
  for (const std::string& t : m_texts) {
    named += t.find("column LVNUPOSREF names no row, which is no extension") != std::string::npos ? 1 : 0;
    counted += t.find(std::to_string(kRows - 20) + " further rows of table LVNUITEMREF in LV NU") != std::string::npos;
  }
  EXPECT_EQ(named, 20);
  EXPECT_EQ(counted, 1);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  auto* n1 = dynamic_cast<ZRLVNUPosition*>(db->LookUp(m_n1->GetObjId()));
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(n1->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
}

}  // namespace subcontract_nu_closed_links_test
