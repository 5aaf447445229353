// A subcontractor LV read from a file whose award rows are damaged: a row
// whose reference does not resolve, or a cell that holds no value of its
// kind, is told once (table, column, row) and the LV still opens; no save,
// unchanged or one that only renames the LV, deletes or changes a row.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "award/ZRVergabeKAS.h"
#include "common/DamagedRows.h"
#include "common/LvFixture.h"
#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLvNuGeneralie.h"

namespace subcontract_nu_award_damaged_rows_test {

using namespace korvel::test;

namespace {

const char* const kTables[] = {"VERGANSATZ", "VERGBIETER", "VERGEINHEIT", "VERGKAS", "NUGENERALIEN"};

std::map<std::string, std::string> Rows(const std::string& path, const char* table) { return TableRows(path, table); }

using AllRows = std::map<std::string, std::map<std::string, std::string>>;
AllRows Everything(const std::string& path) {
  AllRows all;
  for (const char* t : kTables) all[t] = Rows(path, t);
  return all;
}

void RunSql(const std::string& path, const std::string& sql) { RunSqlOn(path, sql); }

// An id no row has.
const std::string kNowhere = "x'00000000000000BADBAD'";

// A project file saved by a test and damaged copies of it; the messages of
// the library are collected once the test listens.
class NuDamagedFile : public ::testing::Test {
 protected:
  void TearDown() override {
    if (m_listening) SetMessageSink(m_previousSink);
  }
  void Listen() {
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(std::string(m.text));
      return 1;
    });
    m_listening = true;
  }
  std::string DamagedCopy(const std::string& sql) { return DamagedCopyOf(m_path, m_copies, sql); }

  LvProject m_project;
  ZRPObjId m_lvId{};
  std::string m_path;
  int m_copies = 0;
  std::vector<std::string> m_messages;
  ZRMessageSink m_previousSink;
  bool m_listening = false;
};

// A real subcontractor LV: two award units (the default one and AE2) with
// bidders, cost-type links on the first, two conditions per bidder of the
// first and three items priced by every bidder of both units.
class NuDamagedRows : public NuDamagedFile {
 protected:
  void SetUp() override {
    m_lv = dynamic_cast<ZRLVNachUnternehmer*>(m_project.AddAnyLV(LvKind::NachUnternehmer, "NU"));
    ASSERT_NE(m_lv, nullptr);
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    auto* group = new ZRLVNUGroup;
    tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), group);
    m_lv->GetLeistItemAggr().Add(group);
    ZRVergabeEinheitTree* units = m_lv->GetVergabeTree();
    ZRPersistentNode* unitRoot = units->GetRoot();
    ASSERT_EQ(unitRoot->GetNumChilds(), 1);
    auto* first = dynamic_cast<ZRVergabeEinheit*>(unitRoot->GetChildAt(0));
    auto* second = new ZRVergabeEinheit;
    units->AddChildNode(unitRoot, second);
    second->SetKurzBez("AE2", 0);
    std::vector<std::pair<ZRVergabeEinheit*, std::vector<ZRVergabeBieter*>>> awards;
    for (auto [unit, count] : {std::pair{first, 3}, std::pair{second, 2}}) {
      auto* award = new ZRVergabeBieterRoot;
      award->SetVergabeEinheit(unit);
      unit->SetVergabeBieter(award);
      m_lv->GetVergabeBieterAggr().Add(award);
      std::vector<ZRVergabeBieter*> bidders;
      for (int b = 0; b < count; ++b) {
        auto* bidder = new ZRVergabeBieter;
        bidder->SetBieterName(ZRString("B") + ZRString(std::to_string(b + 1)));
        bidder->SetNummer(b + 1);
        award->AddChildNode(bidder);
        m_lv->GetVergabeBieterAggr().Add(bidder);
        bidders.push_back(bidder);
        if (unit != first) continue;
        for (int c = 0; c < 2; ++c) {
          auto* condition = new ZRLvNuGeneralie;
          condition->SetBez(ZRString("K") + ZRString(std::to_string(c)));
          condition->SetProzent(ZRNumber(c == 0 ? 2 : 3));
          bidder->GetGeneralienAggr().Add(condition);
        }
      }
      awards.emplace_back(unit, bidders);
    }
    auto* kasRoot = new ZRVergabeKASRoot;
    first->SetVergabeKAS(kasRoot);
    m_lv->GetVergabeKASAggr().Add(kasRoot);
    kasRoot->AddChildNode(new ZRVergabeKAS);
    for (int i = 0; i < 3; ++i) {
      auto* item = new ZRLVNUGroup;
      tree->AddChild(group, item);
      m_lv->GetLeistItemAggr().Add(item);
      for (auto& [unit, bidders] : awards)
        for (std::size_t j = 0; j < bidders.size(); ++j) {
          ZRVergabeAnsatz* approach = nullptr;
          ASSERT_EQ(item->CreateVergabeAnsatz(unit, bidders[j], approach), 1);
          approach->SetBieterPreis(ZRCurrencyNumber(ZRNumber(10.0 * i + static_cast<double>(j)), "EUR"));
          approach->SetBieterMenge(ZRNumber(1 + i));
        }
    }
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_lvId = m_lv->GetObjId();
    m_path = m_project.GetPath().string();
    // The first load completes what a new LV leaves open (its bidders'
    // addresses): the file then stands as every later save leaves it.
    LoadAndSave(m_path, false);
    RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
    Listen();
  }

  // Opens the file over a new connection, loads the LV and its award trees,
  // then saves it renamed (or unchanged); with `rewrite` every row it loaded
  // of the award, supplement and item tables is written again as well. The
  // messages of the load are kept.
  void LoadAndSave(const std::string& path, bool rename, bool rewrite = false) {
    auto db = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_lvId));
    ASSERT_NE(lv, nullptr);
    lv->IncrRefCounter();
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    ASSERT_EQ(lv->IsLoadedVergabeTrees(), 1);
    if (rename) lv->SetName(lv->GetName() + " neu");
    if (rewrite) {
      int marked = 0;
      for (const char* t : {"VERGANSATZ", "VERGBIETER", "VERGEINHEIT", "VERGKAS", "NUGENERALIEN", "LVNACHTRAG",
                            "LVLEIST"})
        marked += MarkLoadedRowsChanged(*db, path, t);
      EXPECT_GT(marked, 20);
    }
    EXPECT_EQ(db->Save(lv), 1);
    lv->Delete();
  }

  // The LV over a new connection (held by the caller), its item tree
  // loaded; its stored bidders in `bidders`.
  ZRLVNachUnternehmer* OpenLv(std::unique_ptr<ZRDatabase>& db, const std::string& path,
                              std::vector<ZRVergabeBieter*>& bidders) {
    db = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_lvId));
    if (!lv) return nullptr;
    lv->IncrRefCounter();
    if (!lv->GetLVItemTree()) return lv;
    lv->GetVergabeBieterAggr().GetAll(bidders);
    return lv;
  }

  ZRLVNachUnternehmer* m_lv = nullptr;
};

struct DamageCase {
  std::string name;
  std::string sql;
  std::string told;  // the table and the column the message names, as "TABLE.COLUMN"
};

bool Names(const std::string& message, const std::string& told) { return NamesTableColumn(message, told); }

// Every reference column of the award tables, damaged in one row and in
// every row: the rows stay as they were through a rename and an unchanged
// save, and the load tells of them.
TEST_F(NuDamagedRows, RowsWhoseReferencesDoNotResolveAreKeptAndTold) {
  const std::string oneApproach =
      "(SELECT OBJID FROM VERGANSATZ WHERE VERGBIETERREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string oneRootApproach = "(SELECT OBJID FROM VERGANSATZ WHERE LVITEMREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string oneBidder =
      "(SELECT OBJID FROM VERGBIETER WHERE PARENTREF IS NOT NULL AND OBJID IN (SELECT BIETERREF FROM NUGENERALIEN) "
      "ORDER BY OBJID LIMIT 1)";
  const std::string oneBidderRoot = "(SELECT OBJID FROM VERGBIETER WHERE VERGEINHREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string oneUnit = "(SELECT OBJID FROM VERGEINHEIT WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const DamageCase cases[] = {
      {"approach root naming no item", "UPDATE VERGANSATZ SET LVITEMREF = " + kNowhere + " WHERE OBJID = " + oneRootApproach,
       "VERGANSATZ.LVITEMREF"},
      {"every approach root naming no item", "UPDATE VERGANSATZ SET LVITEMREF = " + kNowhere + " WHERE LVITEMREF IS NOT NULL",
       "VERGANSATZ.LVITEMREF"},
      {"approach below no parent", "UPDATE VERGANSATZ SET PARENTREF = " + kNowhere + " WHERE OBJID = " + oneApproach,
       "VERGANSATZ.PARENTREF"},
      {"approach below itself", "UPDATE VERGANSATZ SET PARENTREF = OBJID WHERE OBJID = " + oneApproach,
       "VERGANSATZ.PARENTREF"},
      {"every approach below no parent", "UPDATE VERGANSATZ SET PARENTREF = " + kNowhere + " WHERE PARENTREF IS NOT NULL",
       "VERGANSATZ.PARENTREF"},
      {"bidder below no parent", "UPDATE VERGBIETER SET PARENTREF = " + kNowhere + " WHERE OBJID = " + oneBidder,
       "VERGBIETER.PARENTREF"},
      {"every bidder below no parent", "UPDATE VERGBIETER SET PARENTREF = " + kNowhere + " WHERE PARENTREF IS NOT NULL",
       "VERGBIETER.PARENTREF"},
      {"bidder root of no unit", "UPDATE VERGBIETER SET VERGEINHREF = " + kNowhere + " WHERE OBJID = " + oneBidderRoot,
       "VERGBIETER.VERGEINHREF"},
      {"every bidder root of no unit", "UPDATE VERGBIETER SET VERGEINHREF = " + kNowhere + " WHERE VERGEINHREF IS NOT NULL",
       "VERGBIETER.VERGEINHREF"},
      {"unit below no parent", "UPDATE VERGEINHEIT SET PARENTREF = " + kNowhere + " WHERE OBJID = " + oneUnit,
       "VERGEINHEIT.PARENTREF"},
      {"every unit below no parent", "UPDATE VERGEINHEIT SET PARENTREF = " + kNowhere + " WHERE PARENTREF IS NOT NULL",
       "VERGEINHEIT.PARENTREF"},
      {"cost-type link below no parent",
       "UPDATE VERGKAS SET PARENTREF = " + kNowhere + " WHERE PARENTREF IS NOT NULL", "VERGKAS.PARENTREF"},
      // A root names no parent: one that does heads no tree of its item.
      {"approach root below another root",
       "UPDATE VERGANSATZ SET PARENTREF = (SELECT OBJID FROM VERGANSATZ WHERE LVITEMREF IS NOT NULL ORDER BY OBJID "
       "DESC LIMIT 1) WHERE OBJID = " + oneRootApproach,
       "VERGANSATZ.PARENTREF"},
      {"approach root below itself", "UPDATE VERGANSATZ SET PARENTREF = OBJID WHERE OBJID = " + oneRootApproach,
       "VERGANSATZ.PARENTREF"},
      {"approach root below its own approach",
       "UPDATE VERGANSATZ SET PARENTREF = (SELECT OBJID FROM VERGANSATZ WHERE PARENTREF = " + oneRootApproach +
           " ORDER BY OBJID LIMIT 1) WHERE OBJID = " + oneRootApproach,
       "VERGANSATZ.PARENTREF"},
      {"every approach root below an approach",
       "UPDATE VERGANSATZ SET PARENTREF = (SELECT OBJID FROM VERGANSATZ WHERE LVITEMREF IS NULL ORDER BY OBJID LIMIT "
       "1) WHERE LVITEMREF IS NOT NULL",
       "VERGANSATZ.PARENTREF"},
      {"bidder root below a bidder",
       "UPDATE VERGBIETER SET PARENTREF = (SELECT OBJID FROM VERGBIETER WHERE PARENTREF IS NOT NULL ORDER BY OBJID "
       "DESC LIMIT 1) WHERE OBJID = " + oneBidderRoot,
       "VERGBIETER.PARENTREF"},
      {"condition of no bidder",
       "UPDATE NUGENERALIEN SET BIETERREF = " + kNowhere +
           " WHERE OBJID = (SELECT OBJID FROM NUGENERALIEN ORDER BY OBJID LIMIT 1)",
       "NUGENERALIEN.BIETERREF"},
      {"every condition of no bidder", "UPDATE NUGENERALIEN SET BIETERREF = " + kNowhere, "NUGENERALIEN.BIETERREF"},
      {"condition whose bidder is no id",
       "UPDATE NUGENERALIEN SET BIETERREF = 'Huber' WHERE OBJID = (SELECT OBJID FROM NUGENERALIEN ORDER BY OBJID "
       "LIMIT 1)",
       "NUGENERALIEN.BIETERREF"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DamagedCopy(c.sql);
    const AllRows damaged = Everything(path);
    ASSERT_NE(damaged, Everything(m_path)) << "the damage changed nothing";
    for (bool rename : {true, false}) {
      m_messages.clear();
      LoadAndSave(path, rename);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(Names(m_messages[0], c.told)) << m_messages[0];
      for (const char* t : kTables) EXPECT_EQ(Rows(path, t), damaged.at(t)) << t;
    }
  }
}

// A cell that holds no value of its column's kind reads as empty (no
// reference) with a message naming table, column and row; the LV opens and
// no save changes a row.
TEST_F(NuDamagedRows, DamagedCellsReadAsEmptyAndAreTold) {
  const std::string oneApproach = "(SELECT OBJID FROM VERGANSATZ WHERE VERGBIETERREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string oneBidder = "(SELECT OBJID FROM VERGBIETER WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string oneUnit = "(SELECT OBJID FROM VERGEINHEIT WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  auto set = [](const char* table, const char* column, const std::string& value, const std::string& row) {
    return std::string("UPDATE ") + table + " SET " + column + " = " + value + " WHERE OBJID = " + row;
  };
  const DamageCase cases[] = {
      {"text quantity", set("VERGANSATZ", "MENGE", "'abc'", oneApproach), "VERGANSATZ.MENGE"},
      {"empty text quantity", set("VERGANSATZ", "MENGE", "''", oneApproach), "VERGANSATZ.MENGE"},
      {"blob quantity", set("VERGANSATZ", "MENGE", "x'01'", oneApproach), "VERGANSATZ.MENGE"},
      {"text mark", set("VERGANSATZ", "NUKENNZ", "'vier'", oneApproach), "VERGANSATZ.NUKENNZ"},
      {"text unit reference", set("VERGANSATZ", "VERGEINHREF", "'AE'", oneApproach), "VERGANSATZ.VERGEINHREF"},
      {"negative bidder reference", set("VERGANSATZ", "VERGBIETERREF", "-1", oneApproach), "VERGANSATZ.VERGBIETERREF"},
      {"float parent", set("VERGANSATZ", "PARENTREF", "1.5", oneApproach), "VERGANSATZ.PARENTREF"},
      {"text bidder factor", set("VERGBIETER", "AAF", "'x'", oneBidder), "VERGBIETER.AAF"},
      {"float bidder flag", set("VERGBIETER", "FLAG", "1.5", oneBidder), "VERGBIETER.FLAG"},
      {"text bidder number", set("VERGBIETER", "BIETERNR", "'abc'", oneBidder), "VERGBIETER.BIETERNR"},
      {"text address reference", set("VERGBIETER", "ADRESSREF", "'abc'", oneBidder), "VERGBIETER.ADRESSREF"},
      {"text unit flag", set("VERGEINHEIT", "FLAG", "'abc'", oneUnit), "VERGEINHEIT.FLAG"},
      {"text discount", set("VERGEINHEIT", "SKONTO", "'abc'", oneUnit), "VERGEINHEIT.SKONTO"},
      {"blob retention", set("VERGEINHEIT", "EINBEHALT", "x'0102'", oneUnit), "VERGEINHEIT.EINBEHALT"},
      {"text unit parent", set("VERGEINHEIT", "PARENTREF", "'abc'", oneUnit), "VERGEINHEIT.PARENTREF"},
      {"text condition percentage",
       "UPDATE NUGENERALIEN SET PROZENT = 'abc' WHERE OBJID = (SELECT OBJID FROM NUGENERALIEN ORDER BY OBJID LIMIT 1)",
       "NUGENERALIEN.PROZENT"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DamagedCopy(c.sql);
    const AllRows damaged = Everything(path);
    ASSERT_NE(damaged, Everything(m_path)) << "the damage changed nothing";
    // Renamed, unchanged, and with every row written again.
    for (int round = 0; round < 3; ++round) {
      m_messages.clear();
      LoadAndSave(path, round == 0, round == 2);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(Names(m_messages[0], c.told)) << m_messages[0];
      for (const char* t : kTables) EXPECT_EQ(Rows(path, t), damaged.at(t)) << t;
    }
  }
}

// Every column of every award table but the references that place a row
// (kept aside as the cases above show), damaged in one row: the LV loads,
// a cell of another kind than its column's is told once, and the stored
// cell stays as it is through a rename, an unchanged save and a save that
// writes every row again.
TEST_F(NuDamagedRows, EveryColumnDamagedInOneRowIsWrittenBackAsStored) {
  const std::string rowOf[] = {
      "(SELECT OBJID FROM VERGANSATZ WHERE VERGBIETERREF IS NOT NULL ORDER BY OBJID LIMIT 1)",
      "(SELECT OBJID FROM VERGBIETER WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)",
      "(SELECT OBJID FROM VERGEINHEIT WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)",
      "(SELECT OBJID FROM VERGKAS WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)",
      "(SELECT OBJID FROM NUGENERALIEN ORDER BY OBJID LIMIT 1)"};
  int columns = 0;
  for (std::size_t t = 0; t < std::size(kTables); ++t) {
    const std::string table = kTables[t];
    const std::string rowHex = CellOf(m_path, table, "OBJID", rowOf[t]);
    ASSERT_EQ(rowHex.rfind("blob:", 0), 0u) << table;
    const std::string row = "x'" + rowHex.substr(5) + "'";
    for (const auto& [column, type] : ColumnsOf(m_path, table)) {
      const std::string told = table + "." + column;
      const bool isRef = column.size() > 3 && column.compare(column.size() - 3, 3, "REF") == 0;
      if (column == "OBJID" || column == "CLASSNO" || column == "ZRVERSION" || column == "CHILDNUM" || isRef)
        continue;
      SCOPED_TRACE(told);
      ++columns;
      const std::string path = DamagedCopy("UPDATE " + table + " SET " + column + " = 'bad!' WHERE OBJID = " + row);
      const std::string stored = CellOf(path, table, column, row);
      ASSERT_EQ(stored, "text:62616421");
      const AllRows damaged = Everything(path);
      for (int round = 0; round < 3; ++round) {
        m_messages.clear();
        LoadAndSave(path, round == 0, round == 2);
        int toldCount = 0;
        for (const std::string& m : m_messages) toldCount += Names(m, told) ? 1 : 0;
        EXPECT_LE(toldCount, 1);
        if (type != "TEXT") {
          EXPECT_EQ(toldCount, 1) << (m_messages.empty() ? "" : m_messages[0]);
        }
        EXPECT_EQ(CellOf(path, table, column, row), stored) << "round " << round;
        for (const char* other : kTables) EXPECT_EQ(Rows(path, other), damaged.at(other)) << other << " round " << round;
      }
    }
  }
  EXPECT_GT(columns, 30);
}

// A read that fails at any statement of the LV's load fails the load: no
// address, company or other row is made on a guess, and the file stays as
// it was. A load that gets through reads what a clean load reads.
TEST_F(NuDamagedRows, AReadFaultFailsTheLoadAndRepairsNothing) {
  const AllRows clean = Everything(m_path);
  const auto addresses = Rows(m_path, "FIRMA");
  bool failed = true;
  int n = 1;
  for (; failed && n < 2000; ++n) {
    SCOPED_TRACE("failing statement " + std::to_string(n));
    auto db = ZRDatabase::Open(ZRString(m_path));
    db->SetFailAtStatement(n);
    failed = false;
    ZRLVNachUnternehmer* lv = nullptr;
    try {
      lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_lvId));
      if (lv) {
        lv->IncrRefCounter();
        lv->GetLVItemTree();
        lv->IsLoadedVergabeTrees();
      }
    } catch (const ZRDbException&) {
      failed = true;
    }
    db->SetFailAtStatement(0);
    if (!failed) {
      ASSERT_NE(lv, nullptr);
      EXPECT_EQ(db->Save(lv), 1);
    }
    if (lv) lv->Delete();
    EXPECT_EQ(Everything(m_path), clean);
    EXPECT_EQ(Rows(m_path, "FIRMA"), addresses);
  }
  EXPECT_FALSE(failed) << "the load never got through";
  EXPECT_GT(n, 5);
}

// A damaged condition percentage leaves that condition out; the bidder's
// other condition still counts.
TEST_F(NuDamagedRows, ADamagedConditionPercentageLeavesOnlyThatConditionOut) {
  const std::string path = DamagedCopy(
      "UPDATE NUGENERALIEN SET PROZENT = 'abc' WHERE BEZ = 'K0' AND BIETERREF = (SELECT BIETERREF FROM NUGENERALIEN "
      "ORDER BY OBJID LIMIT 1)");
  std::unique_ptr<ZRDatabase> db;
  std::vector<ZRVergabeBieter*> bidders;
  ZRLVNachUnternehmer* lv = OpenLv(db, path, bidders);
  ASSERT_NE(lv, nullptr);
  ASSERT_TRUE(lv->IsLVItemTree());
  int withOne = 0, withBoth = 0;
  for (ZRVergabeBieter* b : bidders) {
    if (b->GetAnzahlGeneralien() != 2) continue;
    const double sum = ZRNumber(b->GetGeneralienSum(ZRNumber(100))).GetRawValue();
    if (sum == 300) ++withOne;
    if (sum == 500) ++withBoth;
  }
  EXPECT_EQ(withOne, 1);
  EXPECT_EQ(withBoth, 2);
  lv->Delete();
}

// A flag cell out of the range of its column changes no other row on save.
TEST_F(NuDamagedRows, AnOutOfRangeUnitFlagChangesNoOtherRow) {
  const std::string oneUnit = "(SELECT OBJID FROM VERGEINHEIT WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  for (const char* value : {"-5", "-1", "4294967296", "-4294967297"}) {
    SCOPED_TRACE(value);
    const std::string path = DamagedCopy(std::string("UPDATE VERGEINHEIT SET FLAG = ") + value + " WHERE OBJID = " + oneUnit);
    const AllRows damaged = Everything(path);
    for (bool rename : {true, false}) {
      m_messages.clear();
      LoadAndSave(path, rename);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(Names(m_messages[0], "VERGEINHEIT.FLAG")) << m_messages[0];
      for (const char* t : kTables) EXPECT_EQ(Rows(path, t), damaged.at(t)) << t;
    }
  }
}


// A bidder's damaged flag word is written back as it was stored while no
// setter gives the word a value, also when another column of the bidder
// changes; a flag set by the user is written from then on.
TEST_F(NuDamagedRows, ADamagedBidderFlagIsWrittenBackUntilItIsSet) {
  const std::string oneBidder = "(SELECT OBJID FROM VERGBIETER WHERE PARENTREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const auto intact = Rows(m_path, "VERGBIETER");
  auto flagOf = [](const std::string& row) {
    const std::size_t at = row.find("FLAG=");
    return row.substr(at, row.find(';', at) - at);
  };
  for (const char* value : {"'abc'", "1.5", "x'0102'"}) {
    SCOPED_TRACE(value);
    const std::string path = DamagedCopy(std::string("UPDATE VERGBIETER SET FLAG = ") + value + " WHERE OBJID = " + oneBidder);
    std::string damagedId, damagedFlag;
    for (const auto& [id, row] : Rows(path, "VERGBIETER"))
      if (intact.at(id) != row) damagedId = id, damagedFlag = flagOf(row);
    ASSERT_FALSE(damagedId.empty());
    for (const char* name : {"Changed", "Set"}) {
      {
        std::unique_ptr<ZRDatabase> db;
        std::vector<ZRVergabeBieter*> bidders;
        ZRLVNachUnternehmer* lv = OpenLv(db, path, bidders);
        ASSERT_NE(lv, nullptr);
        ASSERT_TRUE(lv->IsLVItemTree());
        ZRVergabeBieter* bidder = nullptr;
        for (ZRVergabeBieter* b : bidders)
          if (b->GetParent() && b->GetBieterState() == 0) bidder = b;
        ASSERT_NE(bidder, nullptr);
        bidder->SetBieterName(name);
        if (std::string(name) == "Set") bidder->SetActive(1);
        EXPECT_EQ(db->Save(lv), 1);
        lv->Delete();
      }
      const std::string row = Rows(path, "VERGBIETER").at(damagedId);
      ASSERT_NE(row.find(std::string("BIETERNAME=3:") + name + ";"), std::string::npos) << row;
      if (std::string(name) == "Changed") EXPECT_EQ(flagOf(row), damagedFlag);
      else EXPECT_EQ(flagOf(row), "FLAG=1:" + std::to_string(ZRVergabeBieter::FLAG_ACTIVE));
    }
  }
}

// ---- the link tables ----------------------------------------------------------------------

const char* const kLinkTables[] = {"LVNUITEMREF", "NUPOSEXT", "VERGANSATZ", "VERGBIETER"};

// A real subcontractor LV linked to a real offer LV: the position 1.1 with a
// link to 01, the position 1.2 with links to 01 and 02 and a mark of its
// own, and a bidder of the default award unit pricing 1.1.
class NuDamagedLinks : public NuDamagedFile {
 protected:
  void SetUp() override {
    korvel::host::SetResourceString(2417, "NU-LV");
    m_previousHook = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      m_messages.push_back(std::string(r.text));
      return korvel::host::IDOK;
    });
    m_source = m_project.AddAnyLV(LvKind::Angebot, "Q");
    auto* sourceRoot = dynamic_cast<ZRLVItem*>(m_source->GetLVItemTree()->GetRoot());
    ZRLVPosition* q1 = Add<ZRLVPosition>(m_source, sourceRoot, "01");
    ZRLVPosition* q2 = Add<ZRLVPosition>(m_source, sourceRoot, "02");
    m_lv = dynamic_cast<ZRLVNachUnternehmer*>(m_project.AddAnyLV(LvKind::NachUnternehmer, "NU"));
    ASSERT_NE(m_lv, nullptr);
    auto* group = Add<ZRLVNUGroup>(m_lv, dynamic_cast<ZRLVItem*>(m_lv->GetLVItemTree()->GetRoot()), "1");
    auto* n1 = Add<ZRLVNUPosition>(m_lv, group, "1.1");
    auto* n2 = Add<ZRLVNUPosition>(m_lv, group, "1.2");
    ASSERT_EQ(n1->CreateZuordnung(nullptr, m_source, m_lv, q1, 0, 0, 0, 0), 1);
    ASSERT_EQ(n2->CreateZuordnung(nullptr, m_source, m_lv, q1, 0, 0, 0, 0), 1);
    ASSERT_EQ(n2->CreateZuordnung(nullptr, m_source, m_lv, q2, 0, 0, 0, 0), 1);
    ASSERT_EQ(n2->SetNuKennzeichen(2, nullptr, nullptr), 1);
    ZRPersistentNode* unitRoot = m_lv->GetVergabeTree()->GetRoot();
    ASSERT_EQ(unitRoot->GetNumChilds(), 1);
    auto* unit = dynamic_cast<ZRVergabeEinheit*>(unitRoot->GetChildAt(0));
    auto* award = new ZRVergabeBieterRoot;
    award->SetVergabeEinheit(unit);
    unit->SetVergabeBieter(award);
    m_lv->GetVergabeBieterAggr().Add(award);
    auto* bidder = new ZRVergabeBieter;
    bidder->SetBieterName("B1");
    bidder->SetNummer(1);
    award->AddChildNode(bidder);
    m_lv->GetVergabeBieterAggr().Add(bidder);
    n1->SetNuEP(ZRCurrencyNumber(ZRNumber(12), "EUR"), unit, bidder);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_source), 1);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_lvId = m_lv->GetObjId();
    m_path = m_project.GetPath().string();
    Open(m_path)->Save();
    RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(Rows(m_path, "LVNUITEMREF").size(), 3u);
    ASSERT_EQ(Rows(m_path, "NUPOSEXT").size(), 2u);
    Listen();
  }
  void TearDown() override {
    NuDamagedFile::TearDown();
    korvel::host::SetMessageBoxHook(m_previousHook);
  }

  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent, const char* oz) {
    return AddLvItem<T>(lv, parent, oz);
  }

  // The subcontractor LV over a new connection, its item tree and award trees loaded.
  struct Opened {
    std::unique_ptr<ZRDatabase> db;
    ZRLVNachUnternehmer* lv = nullptr;
    ~Opened() {
      if (lv) lv->Delete();
    }
    int Save() { return db->Save(lv); }
    ZRLVNUPosition* Position(const char* oz) {
      for (ZRLVItem* item : korvel::rawtree::Items(lv->GetLVItemTree()->GetRootItem()))
        if (auto* p = dynamic_cast<ZRLVNUPosition*>(item); p && p->GetOrdnungsZahl() == oz) return p;
      return nullptr;
    }
    int Links(const char* oz) {
      ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
      ZRLVNUPosition* p = Position(oz);
      return p ? p->GetAllNuRefs(links, nullptr, nullptr, 0) : -1;
    }
  };
  std::unique_ptr<Opened> Open(const std::string& path) {
    auto o = std::make_unique<Opened>();
    o->db = ZRDatabase::Open(ZRString(path));
    o->lv = dynamic_cast<ZRLVNachUnternehmer*>(o->db->LoadObject(m_lvId));
    EXPECT_NE(o->lv, nullptr);
    if (!o->lv) return o;
    o->lv->IncrRefCounter();
    EXPECT_NE(o->lv->GetLVItemTree(), nullptr);
    EXPECT_EQ(o->lv->IsLoadedVergabeTrees(), 1);
    return o;
  }
  AllRows LinkRows(const std::string& path) {
    AllRows all;
    for (const char* t : kLinkTables) all[t] = Rows(path, t);
    return all;
  }
  // The column NUPOSREF of every item row, by row.
  std::map<std::string, std::string> ExtensionRefs(const std::string& path) {
    std::map<std::string, std::string> out;
    for (const auto& [id, row] : Rows(path, "LVLEIST")) {
      const std::size_t at = row.find("NUPOSREF=");
      out[id] = at == std::string::npos ? "" : row.substr(at, row.find(';', at) - at);
    }
    return out;
  }
  bool Told(const std::string& told, const std::string& also = "") const {
    for (const std::string& m : m_messages)
      if (Names(m, told) && m.find(also) != std::string::npos) return true;
    return false;
  }

  ZRLV* m_source = nullptr;
  ZRLVNachUnternehmer* m_lv = nullptr;
  korvel::host::MessageBoxHook m_previousHook;
};

// Every value column of the link tables and the LV's flag word, damaged in
// one row and in every row: the LV opens, the cell is told (table, column),
// the intact links stay, and no save changes a row.
TEST_F(NuDamagedLinks, DamagedCellsReadAsEmptyAndAreTold) {
  const std::string oneLink = "(SELECT OBJID FROM LVNUITEMREF ORDER BY OBJID LIMIT 1)";
  const std::string oneExt = "(SELECT OBJID FROM NUPOSEXT ORDER BY OBJID LIMIT 1)";
  struct Case {
    const char* name;
    std::string sql;
    const char* told;
  };
  const Case cases[] = {
      {"text share", "UPDATE LVNUITEMREF SET NUANTEIL = 'x' WHERE OBJID = " + oneLink, "LVNUITEMREF.NUANTEIL"},
      {"every share a blob", "UPDATE LVNUITEMREF SET NUANTEIL = x'01'", "LVNUITEMREF.NUANTEIL"},
      {"text source reference", "UPDATE LVNUITEMREF SET LVQPOSREF = 'abc' WHERE OBJID = " + oneLink,
       "LVNUITEMREF.LVQPOSREF"},
      {"text mark", "UPDATE NUPOSEXT SET NUKENNZ = 'x' WHERE OBJID = " + oneExt, "NUPOSEXT.NUKENNZ"},
      {"every mark a float", "UPDATE NUPOSEXT SET NUKENNZ = 2.5", "NUPOSEXT.NUKENNZ"},
      {"text flags", "UPDATE NUPOSEXT SET NUFLAG = 'abc' WHERE OBJID = " + oneExt, "NUPOSEXT.NUFLAG"},
      {"text returned kind", "UPDATE NUPOSEXT SET RUECKBIETREFENUM = 'abc'", "NUPOSEXT.RUECKBIETREFENUM"},
      {"text LV flags", "UPDATE LVBO SET NUFLAG = 'abc' WHERE NUFLAG IS NOT NULL", "LVBO.NUFLAG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DamagedCopy(c.sql);
    const AllRows damaged = LinkRows(path);
    const auto lvRows = Rows(path, "LVBO");
    ASSERT_TRUE(damaged != LinkRows(m_path) || lvRows != Rows(m_path, "LVBO")) << "the damage changed nothing";
    for (bool rename : {false, true}) {
      m_messages.clear();
      {
        auto o = Open(path);
        ASSERT_NE(o->lv, nullptr);
        EXPECT_EQ(o->Links("1.1"), 1);
        EXPECT_EQ(o->Links("1.2"), 2);
        if (rename) o->lv->SetName(o->lv->GetName() + " neu");
        EXPECT_EQ(o->Save(), 1);
      }
      EXPECT_TRUE(Told(c.told)) << (m_messages.empty() ? "" : m_messages[0]);
      EXPECT_EQ(LinkRows(path), damaged);
      if (!rename) { EXPECT_EQ(Rows(path, "LVBO"), lvRows); }
      // A renamed LV keeps its damaged flag word as it was stored.
      for (const auto& [id, row] : lvRows)
        if (row.find("NUFLAG=3:abc;") != std::string::npos) {
          EXPECT_NE(Rows(path, "LVBO").at(id).find("NUFLAG=3:abc;"), std::string::npos);
        }
    }
  }
}

// Two positions whose column NUPOSREF names one extension row (a damaged
// file): the open tells it once, the extension and its links stay with the
// position that took them first, and neither an edit of the other's mark nor
// the other's deletion changes a row of the extension or its links. A
// NUPOSREF holding no id keeps the cell and refuses an edit of the mark.
TEST_F(NuDamagedLinks, TwoPositionsNamingOneExtensionAreToldAndKeptApart) {
  const std::string path = DamagedCopy(
      "UPDATE LVLEIST SET NUPOSREF = (SELECT NUPOSREF FROM LVLEIST WHERE OZ = '1.2') WHERE OZ = '1.1'");
  const AllRows damaged = LinkRows(path);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    m_messages.clear();
    auto o = Open(path);
    ASSERT_NE(o->lv, nullptr);
    int shared = 0;
    for (const std::string& m : m_messages) shared += m.find("names as well") != std::string::npos ? 1 : 0;
    EXPECT_EQ(shared, 1);
    // The one that took the extension shows its two links, the other none.
    const int first = o->Links("1.1"), second = o->Links("1.2");
    EXPECT_EQ(first + second, 2);
    EXPECT_EQ(first * second, 0);
    ZRLVNUPosition* other = o->Position(first == 0 ? "1.1" : "1.2");
    ASSERT_NE(other, nullptr);
    if (round == 1) {
      EXPECT_EQ(other->SetNuKennzeichen(3, nullptr, nullptr), 0);
    }
    if (round == 2) o->lv->GetLVItemTree()->DeleteItem(other);
    EXPECT_EQ(o->Save(), 1);
    EXPECT_EQ(LinkRows(path).at("NUPOSEXT"), damaged.at("NUPOSEXT"));
    EXPECT_EQ(LinkRows(path).at("LVNUITEMREF"), damaged.at("LVNUITEMREF"));
    if (round == 2) break;
  }
  // A NUPOSREF that holds no id.
  const std::string text = DamagedCopy("UPDATE LVLEIST SET NUPOSREF = 'x' WHERE OZ = '1.2'");
  const AllRows before = LinkRows(text);
  const std::string row = "(SELECT OBJID FROM LVLEIST WHERE OZ = '1.2')";
  const std::string stored = CellOf(text, "LVLEIST", "NUPOSREF", row);
  {
    m_messages.clear();
    auto o = Open(text);
    ASSERT_NE(o->lv, nullptr);
    EXPECT_TRUE(Told("LVLEIST.NUPOSREF"));
    ZRLVNUPosition* p = o->Position("1.2");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->SetNuKennzeichen(3, nullptr, nullptr), 0);
    p->SetKurzText("edited");
    EXPECT_EQ(o->Save(), 1);
  }
  EXPECT_EQ(CellOf(text, "LVLEIST", "NUPOSREF", row), stored);
  EXPECT_EQ(LinkRows(text), before);
}

// A reference of the link tables that names no row, in one row and in every
// row: the row is kept and told with its id, no save changes it, and an edit
// of the position makes no second extension beside the one its row names.
TEST_F(NuDamagedLinks, RowsWhoseReferencesDoNotResolveAreKeptAndTold) {
  const std::string onePosition =
      "(SELECT OBJID FROM LVLEIST WHERE NUPOSREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string oneLink = "(SELECT OBJID FROM LVNUITEMREF ORDER BY OBJID LIMIT 1)";
  struct Case {
    const char* name;
    std::string sql;
    const char* told;
    int links;  // the links the two positions still show
  };
  const Case cases[] = {
      {"position naming no extension", "UPDATE LVLEIST SET NUPOSREF = " + kNowhere + " WHERE OBJID = " + onePosition,
       "LVLEIST.NUPOSREF", -1},
      {"every position naming no extension", "UPDATE LVLEIST SET NUPOSREF = " + kNowhere + " WHERE NUPOSREF IS NOT NULL",
       "LVLEIST.NUPOSREF", 0},
      {"extension row gone", "DELETE FROM NUPOSEXT WHERE OBJID = (SELECT NUPOSREF FROM LVLEIST WHERE OBJID = " +
                                 onePosition + ")",
       "LVLEIST.NUPOSREF", -1},
      {"link below no extension", "UPDATE LVNUITEMREF SET LVNUPOSREF = " + kNowhere + " WHERE OBJID = " + oneLink,
       "LVNUITEMREF.LVNUPOSREF", 2},
      {"every link below no extension", "UPDATE LVNUITEMREF SET LVNUPOSREF = " + kNowhere, "LVNUITEMREF.LVNUPOSREF", 0},
      {"link below a damaged reference", "UPDATE LVNUITEMREF SET LVNUPOSREF = 'abc' WHERE OBJID = " + oneLink,
       "LVNUITEMREF.LVNUPOSREF", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DamagedCopy(c.sql);
    const AllRows damaged = LinkRows(path);
    const auto refs = ExtensionRefs(path);
    for (bool rename : {true, false}) {
      m_messages.clear();
      {
        auto o = Open(path);
        ASSERT_NE(o->lv, nullptr);
        if (c.links >= 0) { EXPECT_EQ(o->Links("1.1") + o->Links("1.2"), c.links); }
        if (rename) o->lv->SetName(o->lv->GetName() + " neu");
        EXPECT_EQ(o->Save(), 1);
      }
      int told = 0;
      for (const std::string& m : m_messages) told += Names(m, c.told) ? 1 : 0;
      EXPECT_GE(told, 1);
      if (c.sql.find(kNowhere) != std::string::npos) {
        EXPECT_TRUE(Told(c.told, "00000000000000BADBAD")) << (m_messages.empty() ? "" : m_messages[0]);
      }
      EXPECT_EQ(LinkRows(path), damaged);
      EXPECT_EQ(ExtensionRefs(path), refs);
    }
    // An edit of every position: a new link and a new mark. A position whose
    // extension cannot be read refuses, and no extension row is added.
    m_messages.clear();
    {
      auto o = Open(path);
      ASSERT_NE(o->lv, nullptr);
      auto* source = dynamic_cast<ZRLV*>(o->db->LoadObject(m_source->GetObjId()));
      ASSERT_NE(source, nullptr);
      ZRLVItem* target = nullptr;
      for (ZRLVItem* item : korvel::rawtree::Items(source->GetLVItemTree()->GetRootItem()))
        if (auto* p = dynamic_cast<ZRLVPosition*>(item); p && p->GetOrdnungsZahl() == "02") target = p;
      ASSERT_NE(target, nullptr);
      for (const char* oz : {"1.1", "1.2"}) {
        ZRLVNUPosition* position = o->Position(oz);
        ASSERT_NE(position, nullptr);
        position->CreateZuordnung(nullptr, source, o->lv, target, 0, 0, 0, 0);
        position->SetNuKennzeichen(1, nullptr, nullptr);
      }
      EXPECT_EQ(o->Save(), 1);
    }
    std::set<std::string> before, after;
    for (const auto& [id, row] : damaged.at("NUPOSEXT")) before.insert(id);
    for (const auto& [id, row] : Rows(path, "NUPOSEXT")) after.insert(id);
    // Positions with a readable extension took the edit into it; the others refused it.
    for (const std::string& id : after) EXPECT_EQ(before.count(id), 1u) << "a second extension row " << id;
    for (const auto& [id, row] : damaged.at("LVNUITEMREF")) {
      const auto now = Rows(path, "LVNUITEMREF");
      ASSERT_EQ(now.count(id), 1u);
      if (row.find("BADBAD") != std::string::npos || row.find("abc") != std::string::npos) { EXPECT_EQ(now.at(id), row); }
    }
    for (const auto& [id, ref] : refs)
      if (ref.find("BADBAD") != std::string::npos) { EXPECT_EQ(ExtensionRefs(path).at(id), ref); }
  }
}

// A price for a bidder the load kept aside is refused with a message, and
// nothing is stored.
TEST_F(NuDamagedLinks, APriceForABidderKeptAsideIsRefused) {
  const std::string path = DamagedCopy(
      "UPDATE VERGBIETER SET PARENTREF = " + kNowhere + " WHERE BIETERNAME = 'B1'");
  const AllRows damaged = LinkRows(path);
  {
    auto o = Open(path);
    ASSERT_NE(o->lv, nullptr);
    std::vector<ZRVergabeBieter*> bidders;
    o->lv->GetVergabeBieterAggr().GetAll(bidders);
    ZRVergabeBieter* kept = nullptr;
    for (ZRVergabeBieter* b : bidders)
      if (b->GetBieterName() == "B1") kept = b;
    ASSERT_NE(kept, nullptr);
    ZRPtrArray<ZRVergabeEinheit*> units;
    ASSERT_EQ(o->lv->GetVergabeEinheiten(units, true), 1);
    m_messages.clear();
    ZRLVNUPosition* position = o->Position("1.2");
    position->SetNuEP(ZRCurrencyNumber(ZRNumber(20), "EUR"), units[0], kept);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("1.2"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[0].find("B1"), std::string::npos) << m_messages[0];
    EXPECT_TRUE(position->GetNuEP(units[0], kept, nullptr).IsEmpty());
    EXPECT_EQ(o->Save(), 1);
  }
  EXPECT_EQ(LinkRows(path), damaged);
}


// Deleting the LV deletes its links also where their extension is missing
// (they still name the LV in LVNUREF), and nothing of the source LV.
TEST_F(NuDamagedLinks, DeletingTheLvTakesItsUnreachedLinks) {
  const std::string oneLink = "(SELECT OBJID FROM LVNUITEMREF ORDER BY OBJID LIMIT 1)";
  for (const std::string& sql : {"UPDATE LVNUITEMREF SET LVNUPOSREF = " + kNowhere + " WHERE OBJID = " + oneLink,
                                 "UPDATE LVNUITEMREF SET LVNUPOSREF = " + kNowhere,
                                 "UPDATE LVLEIST SET NUPOSREF = " + kNowhere + " WHERE NUPOSREF IS NOT NULL"}) {
    SCOPED_TRACE(sql);
    const std::string path = DamagedCopy(sql);
    const std::size_t sourceItems = Rows(path, "LVLEIST").size();
    {
      auto o = Open(path);
      ASSERT_NE(o->lv, nullptr);
      o->lv->SetDeleted(1);
      EXPECT_EQ(o->Save(), 1);
    }
    EXPECT_TRUE(Rows(path, "LVNUITEMREF").empty());
    EXPECT_TRUE(Rows(path, "VERGBIETER").empty());
    // The source LV's two positions and root stay.
    EXPECT_EQ(Rows(path, "LVLEIST").size(), sourceItems - 4);
  }
}

// The same LV with a supplement per award unit, the second linked to the
// first, and a position of the first supplement with a claim type.
class NuDamagedSupplements : public NuDamagedRows {
 protected:
  void SetUp() override {
    NuDamagedRows::SetUp();
    {
      auto db = ZRDatabase::Open(ZRString(m_path));
      auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_lvId));
      ASSERT_NE(lv, nullptr);
      lv->IncrRefCounter();
      ZRLVItemTree* tree = lv->GetLVItemTree();
      ASSERT_NE(tree, nullptr);
      ASSERT_EQ(lv->IsLoadedVergabeTrees(), 1);
      ZRPersistentNode* unitRoot = lv->GetVergabeTree()->GetRoot();
      ASSERT_EQ(unitRoot->GetNumChilds(), 2);
      auto* claim = new ZRAnspruchsart;
      claim->SetKey("A");
      db->GetNewObjectId(claim);
      claim->IncrRefCounter();
      ASSERT_EQ(db->Save(claim), 1);
      std::vector<ZRNuNachtragItem*> supplements;
      for (int i = 0; i < 2; ++i) {
        ZRNuNachtragItem* n = lv->CreateNachtrag();
        n->SetLfdNr(ZRString("N") + ZRString(std::to_string(i + 1)));
        n->SetAePtr(dynamic_cast<ZRVergabeEinheit*>(unitRoot->GetChildAt(i)));
        ASSERT_EQ(lv->AddNachtrag(n, -1), 1);
        supplements.push_back(n);
      }
      supplements[1]->SetNuNachtragPtr(supplements[0]);
      auto* group = dynamic_cast<ZRLVItem*>(tree->GetRoot())->GetChildAt(0);
      auto* position = new ZRLVNUPosition;
      tree->AddChild(dynamic_cast<ZRLVItem*>(group), position);
      lv->GetLeistItemAggr().Add(position);
      position->SetNachtragItem(supplements[0]);
      position->SetAnspruchsArt(claim);
      ASSERT_EQ(db->Save(lv), 1);
      lv->Delete();
      claim->Delete();
    }
    RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
    m_messages.clear();
    LoadAndSave(m_path, false);
    ASSERT_TRUE(m_messages.empty()) << m_messages[0];
  }

  // Runs each case on a damaged copy: the load tells, and neither save
  // changes a row of the award, supplement or item tables.
  // With `rewrite` a last save writes every row it loaded again.
  void Check(const std::vector<DamageCase>& cases, std::vector<bool> renames = {true, false}, bool rewrite = false) {
    if (rewrite) renames.push_back(false);
    const char* tables[] = {"VERGANSATZ", "VERGBIETER", "VERGEINHEIT", "VERGKAS", "NUGENERALIEN", "LVNACHTRAG",
                            "LVLEIST"};
    for (const DamageCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = DamagedCopy(c.sql);
      std::map<std::string, std::map<std::string, std::string>> damaged;
      for (const char* t : tables) damaged[t] = Rows(path, t);
      for (std::size_t round = 0; round < renames.size(); ++round) {
        m_messages.clear();
        LoadAndSave(path, renames[round], rewrite && round + 1 == renames.size());
        ASSERT_FALSE(m_messages.empty());
        EXPECT_TRUE(Names(m_messages[0], c.told)) << m_messages[0];
        for (const char* t : tables) EXPECT_EQ(Rows(path, t), damaged.at(t)) << t;
      }
    }
  }
};

const std::string kFirstSupplement = "(SELECT OBJID FROM LVNACHTRAG WHERE LFDNR = 'N1')";
const std::string kSecondSupplement = "(SELECT OBJID FROM LVNACHTRAG WHERE LFDNR = 'N2')";
const std::string kThePosition = "(SELECT OBJID FROM LVLEIST WHERE NACHTRAG IS NOT NULL)";

TEST_F(NuDamagedSupplements, RowsWhoseReferencesDoNotResolveAreKeptAndTold) {
  Check({
      {"supplement of no unit", "UPDATE LVNACHTRAG SET AEREF = " + kNowhere + " WHERE OBJID = " + kFirstSupplement,
       "LVNACHTRAG.AEREF"},
      {"every supplement of no unit", "UPDATE LVNACHTRAG SET AEREF = " + kNowhere, "LVNACHTRAG.AEREF"},
      {"supplement linked to no supplement",
       "UPDATE LVNACHTRAG SET NACHTRAGREF = " + kNowhere + " WHERE OBJID = " + kSecondSupplement,
       "LVNACHTRAG.NACHTRAGREF"},
      {"position of no supplement", "UPDATE LVLEIST SET NACHTRAG = " + kNowhere + " WHERE OBJID = " + kThePosition,
       "LVLEIST.NACHTRAG"},
      {"position of no claim type", "UPDATE LVLEIST SET ANSPRUCH = " + kNowhere + " WHERE OBJID = " + kThePosition,
       "LVLEIST.ANSPRUCH"},
  });
}

TEST_F(NuDamagedSupplements, DamagedCellsReadAsEmptyAndAreTold) {
  std::vector<DamageCase> cases;
  for (const char* column : {"AUFINDEX", "ANSPRAG", "KENNZ", "STATUS", "BEGINN", "ENDE", "DATUMSTATUS",
                             "NTSTATUS2_DATUM", "NTSTATUS2_BEAUFDAT", "AEREF", "NACHTRAGREF"}) {
    const std::string told = std::string("LVNACHTRAG.") + column;
    const std::string set = std::string("UPDATE LVNACHTRAG SET ") + column + " = ";
    cases.push_back({told + " = 'abc'", set + "'abc' WHERE OBJID = " + kSecondSupplement, told});
    // Every kind of damage, and in every row, for one column of each type.
    if (told != "LVNACHTRAG.AUFINDEX" && told != "LVNACHTRAG.BEGINN" && told != "LVNACHTRAG.AEREF") continue;
    for (const char* value : {"9e999", "x'0102'"})
      cases.push_back({told + " = " + value, set + value + " WHERE OBJID = " + kSecondSupplement, told});
    cases.push_back({told + " in every row", set + "'abc'", told});
  }
  Check(cases, {true}, true);
}

}  // namespace
}  // namespace subcontract_nu_award_damaged_rows_test
