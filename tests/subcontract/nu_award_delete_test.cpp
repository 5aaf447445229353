// Deleting award data of a subcontractor LV: an award unit, a bidder or an
// approach takes what belongs to it along (or keeps it and says so once),
// also rows the load kept aside; what the deletion answered is what the file
// holds after the save, reopened over a new connection; no other row changes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "award/ZRVergabeKAS.h"
#include "common/DamagedRows.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLvNuGeneralie.h"

namespace subcontract_nu_award_delete_test {

using namespace korvel::test;

namespace {

const char* const kTables[] = {"VERGANSATZ", "VERGBIETER", "VERGEINHEIT", "VERGKAS", "NUGENERALIEN", "LVNACHTRAG"};
using AllRows = std::map<std::string, std::map<std::string, std::string>>;

AllRows Everything(const std::string& path) {
  AllRows all;
  for (const char* t : kTables) all[t] = TableRows(path, t);
  return all;
}

// The ids of the rows of a table that the SQL condition selects.
std::vector<std::string> Ids(const std::string& path, const char* table, const std::string& where) {
  // The ids as TableRows names them: a copy damaged by nothing tells them.
  const auto all = TableRows(path, table);
  std::vector<std::string> out;
  int copies = 0;
  const std::string marked =
      DamagedCopyOf(path, copies, std::string("DELETE FROM ") + table + " WHERE NOT coalesce((" + where + "), 0)");
  for (const auto& [id, row] : TableRows(marked, table)) out.push_back(id);
  std::filesystem::remove(marked);
  return out;
}

// The rows of `before` but those with the given ids.
std::map<std::string, std::string> Without(std::map<std::string, std::string> rows,
                                           const std::vector<std::string>& ids) {
  for (const std::string& id : ids) rows.erase(id);
  return rows;
}

// The two tables of rows are alike; otherwise the rows that differ.
::testing::AssertionResult Same(const std::map<std::string, std::string>& actual,
                                const std::map<std::string, std::string>& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  for (const auto& [id, row] : actual) {
    auto it = expected.find(id);
    if (it == expected.end()) failure << "\nnot expected: " << row;
    else if (it->second != row) failure << "\nis:       " << row << "\nexpected: " << it->second;
  }
  for (const auto& [id, row] : expected)
    if (!actual.count(id)) failure << "\nmissing: " << row;
  return failure;
}

// A real subcontractor LV: the default award unit with three bidders (two
// conditions each) and a cost-type link, AE2 with two bidders, three groups
// priced by every bidder of both units and a supplement per unit.
class NuAwardDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = dynamic_cast<ZRLVNachUnternehmer*>(m_project.AddAnyLV(LvKind::NachUnternehmer, "NU"));
    ASSERT_NE(m_lv, nullptr);
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    ZRVergabeEinheitTree* units = m_lv->GetVergabeTree();
    ZRPersistentNode* unitRoot = units->GetRoot();
    ASSERT_EQ(unitRoot->GetNumChilds(), 1);
    auto* first = dynamic_cast<ZRVergabeEinheit*>(unitRoot->GetChildAt(0));
    auto* second = new ZRVergabeEinheit;
    units->AddChildNode(unitRoot, second);
    second->SetKurzBez("AE2", 0);
    std::vector<std::pair<ZRVergabeEinheit*, std::vector<ZRVergabeBieter*>>> awards;
    for (auto [unit, count] : {std::pair{first, 3}, std::pair{second, 2}}) {
      std::vector<ZRVergabeBieter*> bidders;
      for (int b = 0; b < count; ++b) {
        ZRVergabeBieter* bidder = m_lv->CreateNewVergabeBieter(unit, unit->GetVergabeBieter());
        ASSERT_NE(bidder, nullptr);
        bidder->SetBieterName(ZRString(unit == first ? "A" : "B") + ZRString(std::to_string(b + 1)));
        bidder->SetNummer(b + 1);
        bidders.push_back(bidder);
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
    auto* top = new ZRLVNUGroup;
    tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), top);
    m_lv->GetLeistItemAggr().Add(top);
    for (int i = 0; i < 3; ++i) {
      auto* item = new ZRLVNUGroup;
      tree->AddChild(top, item);
      m_lv->GetLeistItemAggr().Add(item);
      for (auto& [unit, bidders] : awards)
        for (std::size_t j = 0; j < bidders.size(); ++j) {
          ZRVergabeAnsatz* approach = nullptr;
          ASSERT_EQ(item->CreateVergabeAnsatz(unit, bidders[j], approach), 1);
          approach->SetBieterPreis(ZRCurrencyNumber(ZRNumber(10.0 * i + static_cast<double>(j)), "EUR"));
        }
    }
    for (int i = 0; i < 2; ++i) {
      ZRNuNachtragItem* n = m_lv->CreateNachtrag();
      n->SetLfdNr(ZRString("N") + ZRString(std::to_string(i + 1)));
      n->SetAePtr(i == 0 ? first : second);
      ASSERT_EQ(m_lv->AddNachtrag(n, -1), 1);
    }
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_lvId = m_lv->GetObjId();
    m_path = m_project.GetPath().string();
    // The first load completes what a new LV leaves open (the bidders'
    // addresses): the file then stands as every later save leaves it.
    { Open(m_path)->Save(); }
    RunSqlOn(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(std::string(m.text));
      return 1;
    });
  }
  void TearDown() override { SetMessageSink(m_previousSink); }

  struct Opened {
    std::unique_ptr<ZRDatabase> db;
    ZRLVNachUnternehmer* lv = nullptr;
    ~Opened() {
      if (lv) lv->Delete();
    }
    int Save() { return db->Save(lv); }
    ZRVergabeEinheit* Unit(const char* shortName) {
      ZRPtrArray<ZRVergabeEinheit*> units;
      lv->GetVergabeEinheiten(units, false);
      for (int i = 0; i < units.GetSize(); ++i)
        if (units[i]->GetKurzBez() == shortName) return units[i];
      return nullptr;
    }
    // The bidders of the LV's bidder list by name (placed or kept aside).
    ZRVergabeBieter* Bidder(const char* name) {
      std::vector<ZRVergabeBieter*> all;
      lv->GetVergabeBieterAggr().GetAll(all);
      for (ZRVergabeBieter* b : all)
        if (b->GetBieterName() == name) return b;
      return nullptr;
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
  // Opens the file once more: what the open tells.
  std::vector<std::string> TellsAtOpen(const std::string& path) {
    m_messages.clear();
    { Open(path); }
    return m_messages;
  }
  std::string Copy(const std::string& sql) { return DamagedCopyOf(m_path, m_copies, sql); }

  LvProject m_project;
  ZRLVNachUnternehmer* m_lv = nullptr;
  ZRPObjId m_lvId{};
  std::string m_path;
  int m_copies = 0;
  std::vector<std::string> m_messages;
  ZRMessageSink m_previousSink;
};

const std::string kBidderA1 = "(SELECT OBJID FROM VERGBIETER WHERE BIETERNAME = 'A1')";
const std::string kBidderA2 = "(SELECT OBJID FROM VERGBIETER WHERE BIETERNAME = 'A2')";
// AE2 is the second unit below the root.
const std::string kUnitAE2 = "(SELECT OBJID FROM VERGEINHEIT WHERE PARENTREF IS NOT NULL ORDER BY CHILDNUM DESC LIMIT 1)";
const std::string kNowhere = "x'00000000000000BADBAD'";

}  // namespace

// The unit goes with its bidders, their conditions, its approaches (those the
// load kept aside included); its supplement stays, without a unit, and no
// later open complains of it. No other row changes.
TEST_F(NuAwardDelete, AUnitGoesWithWhatBelongsToIt) {
  const struct {
    const char* name;
    std::string sql;
  } cases[] = {
      {"intact file", "SELECT 1"},
      {"an approach of the unit kept aside",
       "UPDATE VERGANSATZ SET PARENTREF = " + kNowhere + " WHERE OBJID = (SELECT OBJID FROM VERGANSATZ WHERE "
       "VERGEINHREF = " + kUnitAE2 + " AND VERGBIETERREF IS NOT NULL ORDER BY OBJID LIMIT 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Copy(c.sql);
    const AllRows before = Everything(path);
    const auto unitRows = Ids(path, "VERGEINHEIT", "OBJID = " + kUnitAE2);
    const auto bidderRows = Ids(path, "VERGBIETER", "VERGEINHREF = " + kUnitAE2 + " OR PARENTREF IN (SELECT OBJID "
                                                    "FROM VERGBIETER WHERE VERGEINHREF = " + kUnitAE2 + ")");
    const auto conditionRows = Ids(path, "NUGENERALIEN", "BIETERREF IN (SELECT OBJID FROM VERGBIETER WHERE "
                                                         "PARENTREF IN (SELECT OBJID FROM VERGBIETER WHERE "
                                                         "VERGEINHREF = " + kUnitAE2 + "))");
    const auto approachRows = Ids(path, "VERGANSATZ", "VERGEINHREF = " + kUnitAE2);
    const auto supplementRows = Ids(path, "LVNACHTRAG", "AEREF = " + kUnitAE2);
    ASSERT_EQ(unitRows.size(), 1u);
    ASSERT_EQ(bidderRows.size(), 3u);
    ASSERT_EQ(conditionRows.size(), 4u);
    ASSERT_EQ(approachRows.size(), 9u);
    ASSERT_EQ(supplementRows.size(), 1u);
    {
      auto o = Open(path);
      ZRVergabeEinheit* unit = o->Unit("AE2");
      ASSERT_NE(unit, nullptr);
      m_messages.clear();
      o->lv->RemoveVergabeAnsatz(unit, nullptr);
      ASSERT_GT(o->lv->GetVergabeTree()->DeleteItemWithChildren(unit), 0);
      EXPECT_EQ(o->Save(), 1);
      // The supplement that stays is told once.
      ASSERT_EQ(m_messages.size(), 1u);
      EXPECT_NE(m_messages[0].find("LVNACHTRAG"), std::string::npos) << m_messages[0];
    }
    const AllRows after = Everything(path);
    EXPECT_TRUE(Same(after.at("VERGEINHEIT"), Without(before.at("VERGEINHEIT"), unitRows)));
    EXPECT_TRUE(Same(after.at("VERGBIETER"), Without(before.at("VERGBIETER"), bidderRows)));
    EXPECT_TRUE(Same(after.at("NUGENERALIEN"), Without(before.at("NUGENERALIEN"), conditionRows)));
    EXPECT_TRUE(Same(after.at("VERGANSATZ"), Without(before.at("VERGANSATZ"), approachRows)));
    EXPECT_TRUE(Same(after.at("VERGKAS"), before.at("VERGKAS")));
    // The supplement stays, without a unit.
    ASSERT_EQ(after.at("LVNACHTRAG").size(), 2u);
    const std::string kept = after.at("LVNACHTRAG").at(supplementRows[0]);
    EXPECT_NE(kept.find("AEREF=<null>;"), std::string::npos) << kept;
    EXPECT_EQ(Without(after.at("LVNACHTRAG"), supplementRows), Without(before.at("LVNACHTRAG"), supplementRows));
    // Nothing to complain of, at this open or any later one.
    for (int i = 0; i < 2; ++i) {
      const auto told = TellsAtOpen(path);
      EXPECT_TRUE(told.empty()) << told[0];
    }
  }
}

// A bidder goes with its conditions and approaches, also those the load kept
// aside, whichever way it is deleted; the other bidders' rows stay as stored,
// damaged factor cells included.
TEST_F(NuAwardDelete, ABidderGoesWithWhatBelongsToIt) {
  enum Road { kTree, kList, kListWithApproaches };
  const struct {
    const char* name;
    std::string sql;
    Road road;
  } cases[] = {
      {"through the tree", "SELECT 1", kTree},
      {"through the list after its approaches", "SELECT 1", kList},
      {"through the list, approaches naming it", "SELECT 1", kListWithApproaches},
      {"through the tree, an approach kept aside",
       "UPDATE VERGANSATZ SET PARENTREF = " + kNowhere + " WHERE OBJID = (SELECT OBJID FROM VERGANSATZ WHERE "
       "VERGBIETERREF = " + kBidderA1 + " ORDER BY OBJID LIMIT 1)",
       kTree},
      {"kept aside, through the list",
       "UPDATE VERGBIETER SET PARENTREF = " + kNowhere + " WHERE OBJID = " + kBidderA1, kListWithApproaches},
      {"kept aside with an approach kept aside, through the list",
       "UPDATE VERGBIETER SET PARENTREF = " + kNowhere + " WHERE OBJID = " + kBidderA1 +
           "; UPDATE VERGANSATZ SET PARENTREF = " + kNowhere + " WHERE OBJID = (SELECT OBJID FROM VERGANSATZ "
           "WHERE VERGBIETERREF = " + kBidderA1 + " ORDER BY OBJID LIMIT 1)",
       kListWithApproaches},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The other bidders' and approaches' factor cells are damaged.
    const std::string path =
        Copy(c.sql + "; UPDATE VERGBIETER SET AAF = 'x?y' WHERE OBJID = " + kBidderA2 +
             "; UPDATE VERGANSATZ SET AAF = 'x?y' WHERE VERGBIETERREF IN (SELECT OBJID FROM VERGBIETER WHERE "
             "BIETERNAME IN ('A2', 'A3', 'B1'))");
    const AllRows before = Everything(path);
    const auto bidderRows = Ids(path, "VERGBIETER", "OBJID = " + kBidderA1);
    const auto conditionRows = Ids(path, "NUGENERALIEN", "BIETERREF = " + kBidderA1);
    const auto approachRows = Ids(path, "VERGANSATZ", "VERGBIETERREF = " + kBidderA1);
    ASSERT_EQ(conditionRows.size(), 2u);
    ASSERT_EQ(approachRows.size(), 3u);
    {
      auto o = Open(path);
      ZRVergabeBieter* bidder = o->Bidder("A1");
      ASSERT_NE(bidder, nullptr);
      ZRVergabeEinheit* unit = nullptr;
      ZRPtrArray<ZRVergabeEinheit*> units;
      o->lv->GetVergabeEinheiten(units, false);
      for (int i = 0; i < units.GetSize(); ++i)
        if (units[i]->GetKurzBez() != "AE2") unit = units[i];
      ASSERT_NE(unit, nullptr);
      switch (c.road) {
        case kTree:
          o->lv->RemoveVergabeAnsatz(unit, bidder);
          bidder->Clear(1);
          break;
        case kList:
          o->lv->RemoveVergabeAnsatz(unit, bidder);
          EXPECT_EQ(o->lv->DeleteVergabeBieterFromAggreSet(bidder), 1);
          break;
        case kListWithApproaches:
          EXPECT_EQ(o->lv->DeleteVergabeBieterFromAggreSet(bidder), 1);
          break;
      }
      EXPECT_EQ(o->Save(), 1);
    }
    const AllRows after = Everything(path);
    EXPECT_TRUE(Same(after.at("VERGBIETER"), Without(before.at("VERGBIETER"), bidderRows)));
    EXPECT_TRUE(Same(after.at("NUGENERALIEN"), Without(before.at("NUGENERALIEN"), conditionRows)));
    EXPECT_TRUE(Same(after.at("VERGANSATZ"), Without(before.at("VERGANSATZ"), approachRows)));
    for (const char* t : {"VERGEINHEIT", "VERGKAS", "LVNACHTRAG"}) EXPECT_TRUE(Same(after.at(t), before.at(t))) << t;
    // Gone for good: the next open and save bring nothing back.
    {
      auto o = Open(path);
      EXPECT_EQ(o->Bidder("A1"), nullptr);
      EXPECT_EQ(o->Save(), 1);
    }
    const AllRows again = Everything(path);
    for (const char* t : kTables) EXPECT_TRUE(Same(again.at(t), after.at(t))) << t;
  }
}

// A bidder whose flag word is damaged: a change of its remark, mark and
// dates is saved, the damaged word written back as stored; deactivating it
// (it reads as inactive) leaves the word as stored too.
TEST_F(NuAwardDelete, EditsOfABidderWithADamagedFlagAreSavedWithTheFlagAsStored) {
  for (const char* value : {"'abc'", "1.5", "x'0102'"}) {
    SCOPED_TRACE(value);
    const std::string path = Copy(std::string("UPDATE VERGBIETER SET FLAG = ") + value + " WHERE OBJID = " + kBidderA1);
    const auto before = TableRows(path, "VERGBIETER");
    const auto ids = Ids(path, "VERGBIETER", "OBJID = " + kBidderA1);
    ASSERT_EQ(ids.size(), 1u);
    const std::string stored = before.at(ids[0]);
    auto flagOf = [](const std::string& row) {
      const std::size_t at = row.find("FLAG=");
      return row.substr(at, row.find(';', at) - at);
    };
    {
      auto o = Open(path);
      ZRVergabeBieter* bidder = o->Bidder("A1");
      ASSERT_NE(bidder, nullptr);
      bidder->SetBemerkung("Rückfrage");
      bidder->SetKennzeichen("K");
      bidder->SetAusgangAm(ZRDate(2026, 3, 4));
      bidder->SetActive(0);
      EXPECT_EQ(o->Save(), 1);
    }
    const std::string row = TableRows(path, "VERGBIETER").at(ids[0]);
    EXPECT_EQ(flagOf(row), flagOf(stored));
    EXPECT_NE(row.find("BEMERKUNG=3:Rückfrage;"), std::string::npos) << row;
    EXPECT_NE(row.find("KENNZEICHEN=3:K;"), std::string::npos) << row;
    EXPECT_NE(row, stored);
    auto o = Open(path);
    ZRVergabeBieter* bidder = o->Bidder("A1");
    ASSERT_NE(bidder, nullptr);
    EXPECT_EQ(bidder->GetBemerkung(), "Rückfrage");
    EXPECT_EQ(bidder->GetAusgangAm(), ZRDate(2026, 3, 4));
  }
}

// A bidder whose address reference names no row is told at the open, keeps
// the reference as stored and gets no address made on a guess, also when
// another bidder's price is saved.
TEST_F(NuAwardDelete, ABidderWhoseAddressNamesNoRowGetsNoStubAddress) {
  for (const char* column : {"BIETERREF", "ADRESSREF"}) {
    SCOPED_TRACE(column);
    const std::string path = Copy(std::string("UPDATE VERGBIETER SET BIETERREF = NULL, ") + column + " = " + kNowhere +
                                  " WHERE OBJID = " + kBidderA1);
    const AllRows before = Everything(path);
    const auto addresses = TableRows(path, "FIRMA").size();
    for (int round = 0; round < 2; ++round) {
      m_messages.clear();
      auto o = Open(path);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(NamesTableColumn(m_messages[0], std::string("VERGBIETER.") + column)) << m_messages[0];
      ZRVergabeBieter* other = o->Bidder("A2");
      ASSERT_NE(other, nullptr);
      other->SetBemerkung("neu" + ZRString(std::to_string(round)));
      EXPECT_EQ(o->Save(), 1);
    }
    const AllRows after = Everything(path);
    const auto ids = Ids(path, "VERGBIETER", "OBJID = " + kBidderA1);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(after.at("VERGBIETER").at(ids[0]), before.at("VERGBIETER").at(ids[0]));
    EXPECT_EQ(TableRows(path, "FIRMA").size(), addresses);
  }
}

// An approach whose unit or bidder reference names no row is kept aside as
// stored and told; the LV opens, a price entered for another pair is saved,
// and no other row changes.
TEST_F(NuAwardDelete, AnApproachWhoseUnitOrBidderNamesNoRowIsKeptAsideAndTold) {
  const std::string oneBidderApproach =
      "(SELECT OBJID FROM VERGANSATZ WHERE VERGBIETERREF = " + kBidderA2 + " ORDER BY OBJID LIMIT 1)";
  const std::string oneUnitNode = "(SELECT OBJID FROM VERGANSATZ WHERE VERGBIETERREF IS NULL AND LVITEMREF IS NULL "
                                  "AND VERGEINHREF = " + kUnitAE2 + " ORDER BY OBJID LIMIT 1)";
  const struct {
    const char* name;
    std::string sql;
    const char* told;
  } cases[] = {
      {"a bidder's approach of no unit", "UPDATE VERGANSATZ SET VERGEINHREF = " + kNowhere + " WHERE OBJID = " +
       oneBidderApproach, "VERGANSATZ.VERGEINHREF"},
      {"an approach of no bidder", "UPDATE VERGANSATZ SET VERGBIETERREF = " + kNowhere + " WHERE OBJID = " +
       oneBidderApproach, "VERGANSATZ.VERGBIETERREF"},
      {"a unit's approach of no unit", "UPDATE VERGANSATZ SET VERGEINHREF = " + kNowhere + " WHERE OBJID = " +
       oneUnitNode, "VERGANSATZ.VERGEINHREF"},
      {"every approach of no unit", "UPDATE VERGANSATZ SET VERGEINHREF = " + kNowhere + " WHERE LVITEMREF IS NULL",
       "VERGANSATZ.VERGEINHREF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Copy(c.sql);
    const AllRows damaged = Everything(path);
    m_messages.clear();
    {
      auto o = Open(path);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(NamesTableColumn(m_messages[0], c.told)) << m_messages[0];
      o->lv->SetName(o->lv->GetName() + " neu");
      EXPECT_EQ(o->Save(), 1);
    }
    const AllRows after = Everything(path);
    for (const char* t : kTables) EXPECT_TRUE(Same(after.at(t), damaged.at(t))) << t;
    // A price entered for a pair whose rows are intact is saved.
    ZRPObjId itemId{};
    {
      auto o = Open(path);
      ZRVergabeBieter* bidder = o->Bidder("A3");
      ASSERT_NE(bidder, nullptr);
      ZRPtrArray<ZRVergabeEinheit*> units;
      o->lv->GetVergabeEinheiten(units, false);
      ZRVergabeEinheit* unit = nullptr;
      for (int i = 0; i < units.GetSize(); ++i)
        if (units[i]->GetKurzBez() != "AE2") unit = units[i];
      ASSERT_NE(unit, nullptr);
      auto* top = o->lv->GetLVItemTree()->GetRootItem()->GetChildItemAt(0);
      auto* item = dynamic_cast<ZRLVNUGroup*>(top ? top->GetChildItemAt(0) : nullptr);
      ASSERT_NE(item, nullptr);
      itemId = item->GetObjId();
      ZRVergabeAnsatz* approach = nullptr;
      ASSERT_EQ(item->CreateVergabeAnsatz(unit, bidder, approach), 1);
      approach->SetBieterPreis(ZRCurrencyNumber(ZRNumber(77), "EUR"));
      EXPECT_EQ(o->Save(), 1);
    }
    auto o = Open(path);
    auto* item = dynamic_cast<ZRLVNUGroup*>(o->db->LoadObject(itemId));
    ASSERT_NE(item, nullptr);
    ZRVergabeBieter* bidder = o->Bidder("A3");
    ZRPtrArray<ZRVergabeEinheit*> units;
    o->lv->GetVergabeEinheiten(units, false);
    bool found = false;
    for (int i = 0; i < units.GetSize(); ++i) {
      ZRVergabeAnsatz* parent = nullptr;
      if (ZRVergabeAnsatz* a = item->GetVergabeAnsatz(units[i], bidder, parent))
        found = found || a->GetBieterPreis(nullptr).GetValue() == ZRNumber(77);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace subcontract_nu_award_delete_test

namespace subcontract_nu_award_delete_test {
namespace {

// The first column of the first row the query answers ("" when none).
std::string FirstValue(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    if (const unsigned char* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

}  // namespace

// An approach or a bidder whose LV reference names no LV is never read with
// the LV: the open tells it once (table, column, row), and a save of the LV
// leaves it and every other award row as stored, reopened over a new
// connection.
TEST_F(NuAwardDelete, AnApproachOrBidderWhoseLvReferenceNamesNoLvIsTold) {
  const std::string bidderApproach =
      "(SELECT OBJID FROM VERGANSATZ WHERE VERGBIETERREF = " + kBidderA2 + " ORDER BY OBJID LIMIT 1)";
  const std::string approachRoot = "(SELECT OBJID FROM VERGANSATZ WHERE LVITEMREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
  const std::string bidderRoot = "(SELECT OBJID FROM VERGBIETER WHERE VERGEINHREF = " + kUnitAE2 + ")";
  const struct {
    const char* name;
    const char* table;
    std::string row;
    const char* value;
  } cases[] = {
      {"a bidder's approach naming an LV that is gone", "VERGANSATZ", bidderApproach, "x'00000000000000BADBAD'"},
      {"an item's approach with a damaged cell", "VERGANSATZ", approachRoot, "'x'"},
      {"a bidder without LV", "VERGBIETER", kBidderA1, "NULL"},
      {"a unit's bidder list naming an LV that is gone", "VERGBIETER", bidderRoot, "x'00000000000000BADBAD'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hex = FirstValue(m_path, "SELECT hex(" + c.row + ")");
    ASSERT_EQ(hex.size(), 20u);
    const std::string path =
        Copy(std::string("UPDATE ") + c.table + " SET BOREF = " + c.value + " WHERE OBJID = " + c.row);
    const AllRows damaged = Everything(path);
    auto toldOnce = [&](const std::vector<std::string>& told) {
      int count = 0;
      for (const std::string& m : told)
        if (m.find("column BOREF ") != std::string::npos) {
          ++count;
          EXPECT_TRUE(NamesTableColumn(m, std::string(c.table) + ".BOREF")) << m;
          EXPECT_NE(m.find("Row " + hex + " "), std::string::npos) << m;
        }
      EXPECT_EQ(count, 1);
    };
    m_messages.clear();
    {
      auto o = Open(path);
      toldOnce(m_messages);
      o->lv->SetName(o->lv->GetName() + " neu");
      EXPECT_EQ(o->Save(), 1);
    }
    const AllRows after = Everything(path);
    for (const char* t : kTables) EXPECT_TRUE(Same(after.at(t), damaged.at(t))) << t;
    toldOnce(TellsAtOpen(path));
  }
}

}  // namespace subcontract_nu_award_delete_test
