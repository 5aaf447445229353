// The indexes of an LV's project file: which rows they hold, that the load of
// an LV's items and lines reads them in order without sorting, and how a file
// written with the former index set is brought to the present one.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRSchema.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace lv_file_indexes_test {

using namespace korvel::test;

namespace {

std::vector<std::vector<std::string>> Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* t = sqlite3_column_text(s, c);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// The schema of the file and its format record, as one text.
std::string Schema(const std::string& path) {
  std::string out;
  for (auto& row : Query(path, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
    out += row[0] + "|" + row[1] + "|" + row[2] + "\n";
  for (auto& row : Query(path, "SELECT VALUE FROM ZR_PROJECT WHERE KEY = 'FORMAT'")) out += "FORMAT=" + row[0];
  return out;
}

// The index statements of the model's tables (name -> statement).
std::vector<std::pair<std::string, std::string>> ModelIndexes(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& row : Query(path,
                         "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                         "AND tbl_name NOT LIKE 'ZR\\_%' ESCAPE '\\' ORDER BY name"))
    out.emplace_back(row[0], row[1]);
  return out;
}

// Turns the file into one written before the present index set: every index
// of the model's tables on its single column, and the format record "1".
void MakeFormerFile(const std::string& path) {
  std::vector<std::string> statements;
  for (auto& [name, sql] : ModelIndexes(path)) {
    auto cols = Query(path, "SELECT name FROM pragma_index_info('" + name + "') ORDER BY seqno");
    auto table = Query(path, "SELECT tbl_name FROM sqlite_master WHERE name = '" + name + "'");
    ASSERT_FALSE(cols.empty());
    statements.push_back("DROP INDEX " + name);
    statements.push_back("CREATE INDEX " + name + " ON " + table[0][0] + " (" + cols[0][0] + ")");
  }
  // That set also indexed every reference column.
  for (const char* ref : {"LVLEIST (PARLSTREF)", "LVANSATZ (PARLSTREF)", "LVANSATZ (ITEMREF)", "LVANSATZ (KASREF)"}) {
    std::string on(ref);
    const std::string table = on.substr(0, on.find(' '));
    const std::string column = on.substr(on.find('(') + 1, on.find(')') - on.find('(') - 1);
    statements.push_back("CREATE INDEX IX_" + table + "_" + column + " ON " + on);
  }
  statements.push_back("UPDATE ZR_PROJECT SET VALUE = '1' WHERE KEY = 'FORMAT'");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  for (auto& sql : statements) EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

class LvFileIndexes : public ::testing::Test {
 protected:
  // An LV of two groups with two positions each, every position with an
  // estimate of a root line and two cost lines; saved.
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
    ZRDatabase* db = m_project.GetDatabase();
    for (const char* key : {"LOHN", "MAT"}) {
      auto* k = new ZRKostenart;
      k->SetKey(key);
      k->IncrRefCounter();
      db->Save(k);
      m_costTypes.push_back(k);
    }
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    for (int g = 1; g <= 2; ++g) {
      auto* group = new ZRLVGroup;
      group->SetOrdnungsZahl(std::to_string(g).c_str());
      tree->AddChild(root, group);
      m_lv->GetLeistItemAggr().Add(group);
      for (int p = 1; p <= 2; ++p) {
        auto* pos = new ZRLVPosition;
        pos->SetOrdnungsZahl((std::to_string(g) + "." + std::to_string(p)).c_str());
        tree->AddChild(group, pos);
        m_lv->GetLeistItemAggr().Add(pos);
        auto* kasRoot = new ZRLVKostenAnsatzRoot;
        pos->SetKostenAnsatzTree(kasRoot);
        kasRoot->SetPosition(pos);
        for (ZRKostenart* k : m_costTypes) {
          auto* line = new ZRLVKostenAnsatzItem;
          line->SetKostenArt(k, 0);
          kasRoot->AddChild(line);
        }
      }
    }
    ASSERT_EQ(db->Save(m_lv), 1);
  }
  void TearDown() override {
    m_second.reset();
    for (ZRKostenart* k : m_costTypes) k->Delete();
  }
  std::string Path() const { return m_project.GetPath().string(); }

  // The OZs of the tree in pre-order and the number of cost lines, as a new
  // connection loads them.
  std::string LoadOver(ZRDatabase& db) {
    auto* lv = dynamic_cast<LvKindDouble*>(db.LoadObject(m_lv->GetObjId()));
    if (!lv) return "no LV";
    lv->realLoad = true;
    std::string out;
    std::vector<ZRNode*> stack{lv->GetLVItemTree()->GetRoot()};
    while (!stack.empty()) {
      ZRNode* n = stack.back();
      stack.pop_back();
      if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(n)) {
        out += std::string(item->GetOrdnungsZahl().c_str()) + ";";
        if (ZRLVKostenAnsatzItem* kas = item->GetRealKostenAnsatzTree())
          out += "lines=" + std::to_string(kas->GetNumChilds()) + ";";
      }
      for (int i = n->GetNumChilds() - 1; i >= 0; --i) stack.push_back(n->GetChildAt(i));
    }
    return out;
  }

  OptionScope m_options;
  LvProject m_project;
  LvKindDouble* m_lv = nullptr;
  std::vector<ZRKostenart*> m_costTypes;
  std::unique_ptr<ZRDatabase> m_second;
};

TEST_F(LvFileIndexes, ObjectIdIndexesHoldOnlyTheirNonNullRows) {
  const auto indexes = ModelIndexes(Path());
  ASSERT_FALSE(indexes.empty());
  for (auto& [name, sql] : indexes) {
    auto cols = Query(Path(), "SELECT name FROM pragma_index_info('" + name + "') ORDER BY seqno");
    ASSERT_FALSE(cols.empty()) << name;
    EXPECT_NE(sql.find("WHERE " + cols[0][0] + " IS NOT NULL"), std::string::npos) << sql;
  }
  // An index of a column that no row fills holds no entry.
  for (auto& [name, sql] : indexes) {
    auto cols = Query(Path(), "SELECT name FROM pragma_index_info('" + name + "') ORDER BY seqno");
    auto table = Query(Path(), "SELECT tbl_name FROM sqlite_master WHERE name = '" + name + "'")[0][0];
    auto filled = Query(Path(), "SELECT COUNT(*) FROM " + table + " WHERE " + cols[0][0] + " IS NOT NULL")[0][0];
    auto entries = Query(Path(), "SELECT COUNT(*) FROM " + table + " INDEXED BY " + name + " WHERE " + cols[0][0] +
                                     " IS NOT NULL")[0][0];
    EXPECT_EQ(entries, filled) << name;
  }
}

TEST_F(LvFileIndexes, ChildLoadReadsItsOwnerRowsInOrderWithoutSorting) {
  // The load of the LV's items and of its cost lines: the query that the
  // database runs, planned over the file.
  for (const char* cls : {"ZRLVLeistungsItem", "ZRLVKostenAnsatzItem"}) {
    ZRString table, column;
    ASSERT_TRUE(ZRDatabase::GetColumnOfMember(theClassManager.GetRuntimeClass(cls), "m_foreignKey", table, column));
    std::vector<std::string> columns;
    for (auto& row : Query(Path(), "SELECT name FROM pragma_table_info('" + std::string(table.c_str()) + "')"))
      columns.push_back(row[0]);
    const std::string sql = korvel::platform::ChildLoadSql(table.c_str(), columns, column.c_str());
    std::string plan;
    for (auto& row : Query(Path(), "EXPLAIN QUERY PLAN " + sql)) plan += row.back() + "\n";
    EXPECT_NE(plan.find("USING INDEX IX_" + std::string(table.c_str()) + "_" + column.c_str() + " ("), std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

TEST_F(LvFileIndexes, FormerFileLoadsUnchangedAndIsUpgradedAtTheFirstSave) {
  const std::string expected = LoadOver(*ZRDatabase::Open(ZRString(Path())));
  ASSERT_NE(expected.find("2.2;lines=2;"), std::string::npos) << expected;
  MakeFormerFile(Path());
  const std::string former = Schema(Path());
  ASSERT_NE(former.find("FORMAT=1"), std::string::npos);

  // Opening and loading write nothing.
  {
    auto db = ZRDatabase::Open(ZRString(Path()));
    EXPECT_EQ(LoadOver(*db), expected);
  }
  EXPECT_EQ(Schema(Path()), former);

  // The first save brings the indexes and the format record up to date.
  {
    auto db = ZRDatabase::Open(ZRString(Path()));
    auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->SetModified(1);
    ASSERT_EQ(db->Save(lv), 1);
  }
  const std::string upgraded = Schema(Path());
  EXPECT_NE(upgraded.find("FORMAT=2"), std::string::npos);
  for (auto& [name, sql] : ModelIndexes(Path())) EXPECT_NE(sql.find(" IS NOT NULL"), std::string::npos) << sql;
  // Only the owner columns of the items and the lines keep one, and the
  // previous-value reference of the items, which reference counts search by.
  EXPECT_EQ(ModelIndexes(Path()).size(), 3u);
  const auto indexes = ModelIndexes(Path());
  EXPECT_EQ(std::count_if(indexes.begin(), indexes.end(), [](auto& ix) { return ix.first == "IX_LVLEIST_VWLSTREF"; }),
            1);
  EXPECT_EQ(LoadOver(*ZRDatabase::Open(ZRString(Path()))), expected);
}

TEST_F(LvFileIndexes, FailedUpgradeLeavesTheFormerFileAsItWas) {
  MakeFormerFile(Path());
  const std::string former = Schema(Path());
  {
    auto db = ZRDatabase::Open(ZRString(Path()));
    auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->SetModified(1);
    for (int at : {1, 2, 4}) {
      db->SetFailAtStatement(at);
      EXPECT_THROW(db->Save(lv), ZRDbException) << at;
      db->SetFailAtStatement(0);
      EXPECT_EQ(Schema(Path()), former) << at;
    }
    // Once the fault is gone the same connection upgrades and saves.
    ASSERT_EQ(db->Save(lv), 1);
  }
  EXPECT_NE(Schema(Path()).find("FORMAT=2"), std::string::npos);
}

TEST_F(LvFileIndexes, OnlyOwnerColumnsCarryAnIndexAndFormerReferenceIndexesGo) {
  // The owner columns of the items and lines are indexed; references that
  // most rows fill (parent, item, cost type) are not.
  std::vector<std::string> names;
  for (auto& [name, sql] : ModelIndexes(Path())) names.push_back(name);
  for (const char* cls : {"ZRLVLeistungsItem", "ZRLVKostenAnsatzItem"}) {
    ZRString table, column;
    ASSERT_TRUE(ZRDatabase::GetColumnOfMember(theClassManager.GetRuntimeClass(cls), "m_foreignKey", table, column));
    const std::string owner = "IX_" + std::string(table.c_str()) + "_" + column.c_str();
    EXPECT_NE(std::find(names.begin(), names.end(), owner), names.end()) << owner;
  }
  for (const char* name : {"IX_LVLEIST_PARLSTREF", "IX_LVANSATZ_PARLSTREF", "IX_LVANSATZ_ITEMREF", "IX_LVANSATZ_KASREF"})
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;

  // A file written while every reference column had its index loses those
  // indexes with its next save; what it holds stays as it was.
  const std::string expected = LoadOver(*ZRDatabase::Open(ZRString(Path())));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    for (const char* sql : {"CREATE INDEX IX_LVANSATZ_KASREF ON LVANSATZ (KASREF, OBJID) WHERE KASREF IS NOT NULL",
                            "CREATE INDEX IX_LVLEIST_PARLSTREF ON LVLEIST (PARLSTREF, OBJID) WHERE PARLSTREF IS NOT "
                            "NULL"})
      EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  EXPECT_EQ(ModelIndexes(Path()).size(), names.size() + 2);
  {
    // A save that writes a row of each table (a position and one of its lines).
    auto db = ZRDatabase::Open(ZRString(Path()));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->realLoad = true;
    ZRLVLeistungsItem* pos = nullptr;
    std::vector<ZRNode*> stack{lv->GetLVItemTree()->GetRoot()};
    while (!stack.empty() && !pos) {
      ZRNode* n = stack.back();
      stack.pop_back();
      auto* item = dynamic_cast<ZRLVLeistungsItem*>(n);
      if (item && item->GetRealKostenAnsatzTree()) pos = item;
      for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
    }
    ASSERT_NE(pos, nullptr);
    auto* line = dynamic_cast<ZRLVItem*>(pos->GetRealKostenAnsatzTree()->GetChildAt(0));
    ASSERT_NE(line, nullptr);
    pos->SetModified(1);
    line->SetModified(1);
    ASSERT_EQ(db->Save(lv), 1);
  }
  EXPECT_EQ(ModelIndexes(Path()).size(), names.size());
  EXPECT_EQ(LoadOver(*ZRDatabase::Open(ZRString(Path()))), expected);
}

TEST_F(LvFileIndexes, ReferenceCountsNeedNoIndexOfTheReferenceColumn) {
  // Each of the four positions has a line of each cost type, stored under
  // the LV: the count finds them by reading the rows.
  ZRDatabase* db = m_project.GetDatabase();
  EXPECT_EQ(db->RefExist(m_lv, m_costTypes[0]), 4);
  EXPECT_EQ(db->RefExist(m_costTypes[1], m_lv), 4);
  EXPECT_EQ(db->RefExist(m_costTypes[0], m_costTypes[1]), 0);
}

TEST_F(LvFileIndexes, UnknownFormatRecordIsRefused) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "UPDATE ZR_PROJECT SET VALUE = '3' WHERE KEY = 'FORMAT'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_THROW(ZRDatabase::Open(ZRString(Path())), ZRDbException);
}

}  // namespace

}  // namespace lv_file_indexes_test
