// The external business-object assignment of an item: the current
// previous-value LV of another project database, chosen through the host's
// selection, which is reached only for registered project databases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "items/ZRLVExBoZuordnung.h"
#include "platform/Host.h"
#include "platform/ZRSelectExternBoDlg.h"

namespace evaluation_external_assignment_test {

using namespace korvel::test;

namespace {

// The host's selection as a test sees it: the calls, and what it answers.
class RecordingHost : public ZRSelectExternBoDlg::Host {
 public:
  std::vector<std::string> calls;
  ZRBO* offer = nullptr;
  ZRBO* choose = nullptr;
  ZRBO* LoadBO(ZRDatabase& db, ZRString& dbName, ZRString& projName, ZRString& boName, const ZRString& title,
               ZRProjekt*) override {
    calls.push_back("load " + dbName + "/" + projName + "/" + boName + " '" + title + "'" +
                    (&db == expectedDb ? "" : " (other db)"));
    return offer;
  }
  void GetSelExternBo(ZRDatabase&, ZRString&, ZRString&, ZRString& boName, ZRBO*& selected, ZRBO*&) override {
    calls.push_back("select");
    boName = nameLeft;
    selected = choose;
  }
  ZRDatabase* expectedDb = nullptr;
  ZRString nameLeft = "chosen";
};

class ExternalAssignmentTest : public ::testing::Test {
 protected:
  ExternalAssignmentTest() {
    korvel::host::SetResourceString(4686, "Vorwert-LV");
    m_host.expectedDb = m_project.GetDatabase();
    m_previous = ZRSelectExternBoDlg::SetHost(&m_host);
    ZRSelectExternBoDlg::RegisterProjectDatabase("P1.db", m_project.GetDatabase());
    m_lv = m_project.AddAnyLV(LvKind::Vorwert, "VW 1");
  }
  ~ExternalAssignmentTest() override {
    ZRSelectExternBoDlg::RegisterProjectDatabase("P1.db", nullptr);
    ZRSelectExternBoDlg::SetHost(m_previous);
  }
  LvProject m_project;
  RecordingHost m_host;
  ZRSelectExternBoDlg::Host* m_previous = nullptr;
  ZRLV* m_lv = nullptr;
};

}  // namespace

TEST_F(ExternalAssignmentTest, TheChosenLvBecomesCurrentAndAnEmptyNameResetsIt) {
  m_host.offer = m_lv;
  m_host.choose = m_lv;
  ZRLVExBoZuordnung record("P1.db", "P1", "VW 1", m_project.GetProject());
  EXPECT_EQ(record.GetAktVWLV(nullptr), m_lv);
  EXPECT_EQ(record.GetCurrentVWLV(), m_lv);
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"load P1.db/P1/VW 1 'Vorwert-LV'", "select"}));
  // The names keep what the selection left in them.
  EXPECT_EQ(record.GetExtBOName(), "chosen");

  // A copy carries the current LV and the project.
  ZRLVExBoZuordnung copy(record);
  EXPECT_EQ(copy.GetCurrentVWLV(), m_lv);
  EXPECT_EQ(copy.GetExtProj(), m_project.GetProject());
  ZRLVExBoZuordnung assigned("", "", "", nullptr);
  assigned = record;
  EXPECT_EQ(assigned.GetCurrentVWLV(), m_lv);
  EXPECT_EQ(assigned.GetExtDBName(), "P1.db");

  struct Case {
    const char* db;
    const char* project;
    const char* bo;
  };
  for (const Case& c : {Case{"", "P1", "VW 1"}, Case{"P1.db", "", "VW 1"}, Case{"P1.db", "P1", ""}}) {
    SCOPED_TRACE(std::string(c.db) + "/" + c.project + "/" + c.bo);
    ZRLVExBoZuordnung changed(c.db, c.project, c.bo, m_project.GetProject());
    m_host.calls.clear();
    EXPECT_EQ(changed.GetAktVWLV(nullptr), nullptr);
    EXPECT_EQ(changed.GetCurrentVWLV(), nullptr);
    EXPECT_TRUE(m_host.calls.empty());
  }
  // A selection that leaves an empty name: the next run shows no dialog and
  // resets the current LV.
  m_host.nameLeft = "";
  EXPECT_EQ(record.GetAktVWLV(nullptr), m_lv);
  m_host.calls.clear();
  EXPECT_EQ(record.GetAktVWLV(nullptr), nullptr);
  EXPECT_EQ(record.GetCurrentVWLV(), nullptr);
  EXPECT_TRUE(m_host.calls.empty());
  // The current LV is reset by a run that chooses nothing.
  record = ZRLVExBoZuordnung("P1.db", "P1", "VW 1", nullptr);
  m_host.choose = m_lv;
  m_host.nameLeft = "VW 1";
  EXPECT_EQ(record.GetAktVWLV(nullptr), m_lv);
  m_host.choose = nullptr;
  EXPECT_EQ(record.GetAktVWLV(nullptr), nullptr);
  EXPECT_EQ(record.GetCurrentVWLV(), nullptr);
}

TEST_F(ExternalAssignmentTest, OnlyRegisteredDatabasesAndTheirObjectsAreReached) {
  m_host.offer = m_lv;
  m_host.choose = m_lv;
  // A name that is no registered project database (a path among them) reaches no host.
  for (const char* name : {"P2.db", "../P1.db", "/tmp/P1.db"}) {
    SCOPED_TRACE(name);
    m_host.calls.clear();
    ZRLVExBoZuordnung record(name, "P1", "VW 1", nullptr);
    EXPECT_EQ(record.GetAktVWLV(nullptr), nullptr);
    EXPECT_TRUE(m_host.calls.empty());
  }
  // Nothing to offer: no selection.
  m_host.calls.clear();
  m_host.offer = nullptr;
  ZRLVExBoZuordnung record("P1.db", "P1", "VW 1", nullptr);
  EXPECT_EQ(record.GetAktVWLV(nullptr), nullptr);
  EXPECT_EQ(m_host.calls.size(), 1u);
  // A choice from another database is not taken.
  LvProject other;
  m_host.offer = m_lv;
  m_host.choose = other.AddAnyLV(LvKind::Vorwert, "fremd");
  EXPECT_EQ(record.GetAktVWLV(nullptr), nullptr);
  // Without a host nothing can be offered.
  ZRSelectExternBoDlg::SetHost(nullptr);
  m_host.calls.clear();
  EXPECT_EQ(record.GetAktVWLV(nullptr), nullptr);
  EXPECT_TRUE(m_host.calls.empty());
  ZRSelectExternBoDlg::SetHost(&m_host);
}

}  // namespace evaluation_external_assignment_test
