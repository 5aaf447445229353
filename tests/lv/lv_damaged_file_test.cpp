// Damaged project files: an LV loaded from a file whose rows the tree cannot
// place, saved without an edit, keeps every such row as it was read; the
// user hears about them once. Concurrent saves of one LV never overwrite
// each other silently.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/DamagedRows.h"
#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lv_damaged_file_test {

using namespace korvel::test;

namespace {

// Every row of a table by id, as text of all its columns but the change stamp
// and the child number (a save renumbers the siblings of a placed row that a
// damaged row no longer stands between).
std::map<std::string, std::string> Rows(const std::string& path, const char* table) {
  std::map<std::string, std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string id, row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const std::string name = sqlite3_column_name(s, c);
        if (name == "ZRVERSION" || name == "CHILDNUM") continue;
        const unsigned char* t = sqlite3_column_text(s, c);
        const std::string value = t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, c)) : "<null>";
        if (name == "OBJID") {
          const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
          for (int i = 0; i < sqlite3_column_bytes(s, c); ++i) {
            static const char* digits = "0123456789ABCDEF";
            id += digits[b[i] >> 4];
            id += digits[b[i] & 15];
          }
        }
        row += name + "=" + value + ";";
      }
      out[id] = row;
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

void RunSql(const std::string& path, const std::string& sql) { RunSqlOn(path, sql); }

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A valid project: root, a group with two positions, the first with an
// estimate of a root line, a main line (its cost type has no parent type) with
// a sub line and a blank line under it.
class DamagedLV : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
    m_root = Item<ZRLVRoot>("", nullptr, 0);
    m_group = Item<ZRLVGroup>("01", m_root, 0);
    m_pos1 = Item<ZRLVPosition>("01.1", m_group, 0);
    m_pos2 = Item<ZRLVPosition>("01.2", m_group, 1);
    m_kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, m_pos1, nullptr, 0);
    m_main = Line(m_kasRoot, m_pos1, "LOHN", 0);
    m_sub = Line(m_main, m_pos1, "POLIER", 0);
    m_blank = Line(m_main, m_pos1, nullptr, 1);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_path = m_project.GetPath().string();
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(m.text);
      return 1;
    });
  }
  void TearDown() override {
    SetMessageSink(m_previousSink);
    for (ZRKostenart* k : m_costTypes) k->Delete();
  }
  template <class T>
  T* Item(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  template <class T = ZRLVKostenAnsatzItem>
  T* Line(ZRLVItem* parent, ZRLVLeistungsItem* item, const char* costType, long childNum = 0) {
    auto* line = new T;
    if (parent) line->SetParentRef(parent);
    if (item) line->SetLvPosRef(item);
    if (costType) {
      auto* k = new ZRKostenart;
      k->SetKey(costType);
      k->IncrRefCounter();
      m_project.GetDatabase()->Save(k);
      m_costTypes.push_back(k);
      line->SetKostenArt(k, 0);
    }
    line->SetChildNum(childNum);
    m_lv->GetKostItemAggr().Add(line);
    return line;
  }
  // The placeholders of a damage text replaced by the rows' ids.
  std::string Ids(std::string sql) const {
    const std::pair<const char*, const ZRPersistent*> names[] = {
        {"{ROOT}", m_root},    {"{GROUP}", m_group}, {"{POS1}", m_pos1}, {"{POS2}", m_pos2},
        {"{KASROOT}", m_kasRoot}, {"{MAIN}", m_main},  {"{SUB}", m_sub},   {"{BLANK}", m_blank}};
    for (auto& [name, object] : names) Replace(sql, name, "x'" + korvel::pid::Hex(object->GetObjId()) + "'");
    Replace(sql, "{MISSING}", "x'00000000000000FFFFFF'");
    return sql;
  }
  // The LV as another process loads it, builds its tree and saves it unchanged.
  void LoadAndSaveUnchanged(const std::string& path) {
    auto db = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->realLoad = true;
    lv->IncrRefCounter();
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    EXPECT_EQ(db->Save(lv), 1);
    lv->Delete();
  }

  std::vector<ZRKostenart*> m_costTypes;
  OptionScope m_options;
  LvProject m_project;
  std::string m_path;
  LvKindDouble* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition* m_pos1 = nullptr;
  ZRLVPosition* m_pos2 = nullptr;
  ZRLVKostenAnsatzRoot* m_kasRoot = nullptr;
  ZRLVKostenAnsatzItem* m_main = nullptr;
  ZRLVKostenAnsatzItem* m_sub = nullptr;
  ZRLVKostenAnsatzItem* m_blank = nullptr;
  ZRMessageSink m_previousSink;
  std::vector<ZRString> m_messages;
};

struct DamageCase {
  const char* name;
  const char* sql;
  // Rows the unchanged save may delete (the rule for lines that name neither
  // parent nor position); every other row stays exactly as it was.
  std::vector<const char*> gone;
  int unplaced;  // rows the load reports
};

TEST_F(DamagedLV, AnUnchangedSaveLosesNoRowTheLoadCouldNotPlace) {
  const DamageCase cases[] = {
      {"item whose parent is missing", "UPDATE LVLEIST SET PARLSTREF = {MISSING} WHERE OBJID = {GROUP}", {}, 7},
      {"loop of parents", "UPDATE LVLEIST SET PARLSTREF = {POS1} WHERE OBJID = {GROUP}", {}, 7},
      {"item that is its own parent", "UPDATE LVLEIST SET PARLSTREF = {GROUP} WHERE OBJID = {GROUP}", {}, 7},
      {"missing root row", "DELETE FROM LVLEIST WHERE OBJID = {ROOT}", {}, 7},
      {"line whose parent line is missing", "UPDATE LVANSATZ SET PARLSTREF = {MISSING} WHERE OBJID = {MAIN}", {},
       3},
      {"root line whose position row is missing", "UPDATE LVANSATZ SET ITEMREF = {MISSING} WHERE OBJID = {KASROOT}",
       {}, 4},
      {"root line without position, its lines under it",
       "UPDATE LVANSATZ SET ITEMREF = NULL WHERE OBJID = {KASROOT}",
       {"{KASROOT}"},
       3},
      {"line on a level the tree does not allow",
       "UPDATE LVANSATZ SET PARLSTREF = {SUB} WHERE OBJID = {BLANK}", {}, 1},
  };
  // Each case damages its own copy of the valid file.
  const std::string pristine = m_path + ".pristine";
  RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::filesystem::copy_file(m_path, pristine);
  int n = 0;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = m_path + ".case" + std::to_string(++n);
    std::filesystem::copy_file(pristine, file);
    RunSql(file, Ids(c.sql));
    const auto itemsBefore = Rows(file, "LVLEIST");
    const auto linesBefore = Rows(file, "LVANSATZ");
    m_messages.clear();
    LoadAndSaveUnchanged(file);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(std::string(m_messages[0]).find(std::to_string(c.unplaced) + " stored row"), std::string::npos)
        << m_messages[0];
    std::set<std::string> gone;
    for (const char* g : c.gone) {
      std::string hex = Ids(g);
      gone.insert(hex.substr(2, hex.size() - 3));
    }
    for (auto* before : {&itemsBefore, &linesBefore}) {
      const auto after = Rows(file, before == &itemsBefore ? "LVLEIST" : "LVANSATZ");
      for (const auto& [id, row] : *before) {
        if (gone.count(id)) {
          EXPECT_EQ(after.count(id), 0u) << id;
          continue;
        }
        ASSERT_EQ(after.count(id), 1u) << "row " << id << " was lost";
        EXPECT_EQ(after.at(id), row) << "row " << id << " was rewritten";
      }
    }
    // A second load and save of the damaged file is as calm.
    LoadAndSaveUnchanged(file);
    EXPECT_EQ(Rows(file, "LVANSATZ").size() + gone.size(), linesBefore.size());
  }
}

// A copy of the valid file with the damage done; the rows as they stand then.
struct DamagedCopy {
  std::string path;
  std::map<std::string, std::string> items, lines;
};

// A number cell that holds no number reads as empty, never as 0, and the
// user is told which row holds it; a root line that names a position
// carrying an estimate already is merged into it and told; a root line
// stored under another root line and a cost type naming itself as its main
// type are taken as they stand. None makes an unchanged save change or
// delete a row (nor leaks what it read).
TEST_F(DamagedLV, DamagedCellsAndReferencesAreToldAndEveryRowStays) {
  // A second estimate, on the second position: a root with a line of a
  // namesake cost type and one of another.
  auto* root2 = Line<ZRLVKostenAnsatzRoot>(nullptr, m_pos2, nullptr, 0);
  Line(root2, m_pos2, "LOHN", 0);
  Line(root2, m_pos2, "GERAET", 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string root2Id = korvel::pid::Hex(root2->GetObjId());
  const struct {
    const char* name;
    std::string sql;
    const char* told;
  } cases[] = {
      {"quantity cell that is no number", Ids("UPDATE LVANSATZ SET MENGE = 'abc' WHERE OBJID = {SUB}"),
       "column MENGE holds \"abc\""},
      {"root line naming a position with an estimate",
       "UPDATE LVANSATZ SET ITEMREF = " + Ids("{POS1}") + " WHERE OBJID = x'" + root2Id + "'", "merged"},
      {"every root line on one position",
       "UPDATE LVANSATZ SET ITEMREF = " + Ids("{POS1}") + " WHERE ITEMREF IS NOT NULL", "merged"},
      {"root line stored under another root line",
       "UPDATE LVANSATZ SET PARLSTREF = " + Ids("{KASROOT}") + " WHERE OBJID = x'" + root2Id + "'",
       "could not be placed"},
      {"cost type that is its own main type",
       Ids("UPDATE ZRKOSTENART SET PARENTREF = OBJID WHERE OBJID = (SELECT KASREF FROM LVANSATZ WHERE OBJID = "
           "{MAIN})"),
       nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DamagedCopy copy{m_path + ".cell" + std::to_string(++n), {}, {}};
    std::filesystem::copy_file(m_path, copy.path);
    RunSql(copy.path, c.sql);
    copy.items = Rows(copy.path, "LVLEIST");
    copy.lines = Rows(copy.path, "LVANSATZ");
    for (int round = 0; round < 2; ++round) {
      m_messages.clear();
      LoadAndSaveUnchanged(copy.path);
      ASSERT_EQ(m_messages.size(), c.told ? 1u : 0u);
      if (c.told) {
        EXPECT_NE(std::string(m_messages[0]).find(c.told), std::string::npos) << m_messages[0];
      }
      EXPECT_EQ(Rows(copy.path, "LVLEIST"), copy.items);
      EXPECT_EQ(Rows(copy.path, "LVANSATZ"), copy.lines);
    }
  }
  // The damaged quantity reads as empty: the line has no value, not 0.
  {
    auto db = ZRDatabase::Open(ZRString(m_path + ".cell1"));
    m_messages.clear();
    auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(db->LoadObject(m_sub->GetObjId()));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->GetMenge().IsEmpty());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(std::string(m_messages[0]).find(korvel::pid::Hex(m_sub->GetObjId())), std::string::npos);
  }
  // The merged estimate holds the lines of both, namesakes as one line.
  {
    auto db = ZRDatabase::Open(ZRString(m_path + ".cell2"));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->realLoad = true;
    lv->IncrRefCounter();
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    auto* pos1 = dynamic_cast<ZRLVLeistungsItem*>(db->LoadObject(m_pos1->GetObjId()));
    auto* pos2 = dynamic_cast<ZRLVLeistungsItem*>(db->LoadObject(m_pos2->GetObjId()));
    ASSERT_TRUE(pos1 && pos2 && pos1->GetRealKostenAnsatzTree());
    EXPECT_EQ(pos1->GetRealKostenAnsatzTree()->GetNumChilds(), 2);  // LOHN, GERAET
    EXPECT_EQ(pos2->GetRealKostenAnsatzTree(), nullptr);
    lv->Delete();
  }
}

// A cost type that lines use cannot be deleted: the save is refused, names
// a line that uses it and changes nothing; the lines keep their cost type
// after a reopen. A cost type no row uses goes.
TEST_F(DamagedLV, ACostTypeThatLinesUseCannotBeDeleted) {
  ZRKostenart* used = m_costTypes[0];  // LOHN, the main line's
  auto* unused = new ZRKostenart;
  unused->SetKey("FREI");
  unused->IncrRefCounter();
  m_costTypes.push_back(unused);
  ASSERT_EQ(m_project.GetDatabase()->Save(unused), 1);
  used->SetDeleted(1);
  try {
    m_project.GetDatabase()->Save(used);
    ADD_FAILURE() << "the used cost type was deleted";
  } catch (const ZRDbException& e) {
    EXPECT_NE(std::string(e.GetMessage()).find(korvel::pid::Hex(m_main->GetObjId())), std::string::npos)
        << e.GetMessage();
  }
  used->SetDeleted(0);
  unused->SetDeleted(1);
  EXPECT_EQ(m_project.GetDatabase()->Save(unused), 1);
  EXPECT_EQ(m_project.GetDatabase()->RefExist("ZRKOSTENART", "OBJID", unused->GetObjId()), 0);
  auto db = ZRDatabase::Open(ZRString(m_path));
  auto* main = dynamic_cast<ZRLVKostenAnsatzItem*>(db->LoadObject(m_main->GetObjId()));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->GetKostenArt(), nullptr);
  EXPECT_EQ(std::string(main->GetKostenArt()->GetKas()), "LOHN");
}

// A line whose cost type does not resolve (its row deleted, the reference
// pointing at no row or at a row of another kind) is told once per load,
// naming the table, the column and the row with the id it names; the line
// keeps that id, so unchanged saves write every row back as it was.
TEST_F(DamagedLV, ALineWhoseCostTypeIsMissingIsToldAndKept) {
  const struct {
    const char* name;
    const char* sql;
  } cases[] = {
      {"cost type row deleted",
       "DELETE FROM ZRKOSTENART WHERE OBJID = (SELECT KASREF FROM LVANSATZ WHERE OBJID = {SUB})"},
      {"reference to a missing row", "UPDATE LVANSATZ SET KASREF = {MISSING} WHERE OBJID = {SUB}"},
      {"reference to a row of another kind", "UPDATE LVANSATZ SET KASREF = {POS2} WHERE OBJID = {SUB}"},
  };
  RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string sub = korvel::pid::Hex(m_sub->GetObjId());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DamagedCopy copy{m_path + ".costtype" + std::to_string(++n), {}, {}};
    std::filesystem::copy_file(m_path, copy.path);
    RunSql(copy.path, Ids(c.sql));
    copy.items = Rows(copy.path, "LVLEIST");
    copy.lines = Rows(copy.path, "LVANSATZ");
    for (int round = 0; round < 2; ++round) {
      m_messages.clear();
      LoadAndSaveUnchanged(copy.path);
      ASSERT_EQ(m_messages.size(), 1u);
      const std::string told = m_messages[0];
      EXPECT_NE(told.find("1 cost-estimate line(s) of table LVANSATZ name in column KASREF"), std::string::npos)
          << told;
      EXPECT_NE(told.find("row " + sub + " (cost type "), std::string::npos) << told;
      EXPECT_EQ(Rows(copy.path, "LVLEIST"), copy.items);
      EXPECT_EQ(Rows(copy.path, "LVANSATZ"), copy.lines);
    }
    // The line stands in its estimate, without cost type.
    auto db = ZRDatabase::Open(ZRString(copy.path));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->realLoad = true;
    lv->IncrRefCounter();
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(db->LoadObject(m_sub->GetObjId()));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetKostenArt(), nullptr);
    EXPECT_NE(line->GetParentRef(), nullptr);
    EXPECT_FALSE(korvel::pid::IsNull(line->GetKostenArtId()));
    lv->Delete();
  }
}

// Every column of every row kind of the LV (the LV's own row, a position, a
// cost-estimate line, a cost type), damaged one at a time: the LV loads and
// calculates, a cell of another kind than its column's is told once, naming
// table, column and row, and reads as empty; the stored cell stays as it is
// through an edit of its row, a rewrite of the row nobody asked for (a
// position inserted before it renumbers it), a full rewrite and a failed
// and retried save. Only the columns that place a row in the tree are left
// out (a row they cannot place is kept aside, as the cases above show).
TEST_F(DamagedLV, EveryDamagedCellReadsAsEmptyAndIsWrittenBackAsItWasStored) {
  auto* unit = new ZRUnit;
  unit->SetUnit("m3");
  ASSERT_EQ(m_project.GetDatabase()->Save(unit), 1);
  m_pos1->SetEinheit(unit);
  m_pos1->SetLVMenge(ZRFormulaNumber(ZRNumber(12.5)), 1);
  m_pos1->SetVAMenge(ZRFormulaNumber(ZRNumber(10)), 1);
  m_sub->SetFaktor(ZRFormulaNumber(ZRNumber(2)));
  m_sub->SetMenge(ZRNumber(3), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
  const struct {
    const char* table;
    const ZRPersistent* row;
  } rows[] = {{"LVBO", m_lv}, {"LVLEIST", m_pos1}, {"LVANSATZ", m_sub}, {"ZRKOSTENART", m_costTypes[1]}};
  // The columns that place a row, and those of the change stamp and the
  // order of siblings; columns every save of a changed row writes from the
  // state of the program (editor, date and time of the change, the LV's
  // creation stamp kept with its creation date) and texts that hold flags
  // or options in a layout of their own; and the number structure, which an
  // LV without one takes from the project.
  const std::set<std::string> placing = {
      "OBJID",         "CLASSNO",        "ZRVERSION",      "CHILDNUM",       "TSTAMP",
      "BEARBEITER",    "BEARBDAT1",      "STATUS",         "KENNZ",          "LVLEIST.PARLSTREF",
      "LVLEIST.BOREF", "LVANSATZ.PARLSTREF", "LVANSATZ.ITEMREF", "LVANSATZ.LVREF", "LVBO.BO_OPTION",
      "LVBO.IMPORTBEZ", "LVBO.SPOSOPTION", "LVBO.TP_OPTION", "LVBO.BO_CREATED", "LVBO.STRUKTREF"};
  int copies = 0, columns = 0;
  for (const auto& r : rows) {
    const std::string rowHex = korvel::pid::Hex(r.row->GetObjId());
    const std::string row = "x'" + rowHex + "'";
    // Every column of the row damaged at once (a table, not a file per column);
    // the position's short text stays, for the edit of another column.
    std::vector<std::pair<std::string, std::string>> damagedColumns;
    std::string sql;
    for (const auto& [column, type] : ColumnsOf(m_path, r.table)) {
      const std::string named = std::string(r.table) + "." + column;
      if (placing.count(column) || placing.count(named) || named == "LVLEIST.KURZTEXT") continue;
      damagedColumns.emplace_back(column, type);
      sql += std::string(sql.empty() ? "" : ", ") + column + " = 'bad!'";
    }
    columns += static_cast<int>(damagedColumns.size());
    const std::string file =
        DamagedCopyOf(m_path, copies, "UPDATE " + std::string(r.table) + " SET " + sql + " WHERE OBJID = " + row);
    // Three sessions over new connections, each saving what it did.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(r.table) + ", round " + std::to_string(round));
      m_messages.clear();
      auto db = ZRDatabase::Open(ZRString(file));
      auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
      ASSERT_NE(lv, nullptr);
      lv->realLoad = true;
      lv->IncrRefCounter();
      ZRLVItemTree* tree = nullptr;
      ASSERT_NO_THROW(tree = lv->GetLVItemTree());
      ASSERT_NE(tree, nullptr);
      auto* pos1 = dynamic_cast<ZRLVPosition*>(db->LoadObject(m_pos1->GetObjId()));
      auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(db->LoadObject(m_sub->GetObjId()));
      ASSERT_TRUE(pos1 && sub);
      auto* costType = dynamic_cast<ZRPersistent*>(db->LoadObject(m_costTypes[1]->GetObjId()));
      ASSERT_NE(costType, nullptr);
      // A column of numbers, dates or ids tells its damaged cell once; a text column holds a text.
      for (const auto& [column, type] : damagedColumns) {
        const std::string named = std::string(r.table) + "." + column;
        int told = 0;
        for (const ZRString& m : m_messages)
          if (NamesTableColumn(std::string(m), named)) {
            ++told;
            EXPECT_NE(std::string(m).find(rowHex), std::string::npos) << m;
          }
        if (type != "TEXT") {
          EXPECT_EQ(told, 1) << named;
        }
        EXPECT_LE(told, 1) << named;
      }
      ZRPersistent* damaged = r.row == m_lv     ? static_cast<ZRPersistent*>(lv)
                              : r.row == m_pos1 ? static_cast<ZRPersistent*>(pos1)
                              : r.row == m_sub  ? static_cast<ZRPersistent*>(sub)
                                                : costType;
      if (round == 0) {
        // An edit of the row's other columns.
        damaged->SetModified(1);
        pos1->SetKurzText("edited");
      } else if (round == 1) {
        // A position inserted before the damaged one renumbers it.
        auto* before = new ZRLVPosition;
        before->SetOrdnungsZahl("01.0");
        ASSERT_EQ(tree->InsertChildAt(0, dynamic_cast<ZRLVItem*>(pos1->GetParentRef()), before), 1);
        lv->GetLeistItemAggr().Add(before);
      } else {
        // Every row written again, through a save that fails first.
        for (const char* t : {"LVBO", "LVLEIST", "LVANSATZ", "ZRKOSTENART"}) MarkLoadedRowsChanged(*db, file, t);
        db->SetFailAtStatement(3);
        EXPECT_THROW(db->Save(lv), ZRDbException);
        db->SetFailAtStatement(0);
      }
      EXPECT_EQ(db->Save(lv), 1);
      if (damaged == costType || round == 2) {
        EXPECT_EQ(db->Save(costType), 1);
      }
      lv->Delete();
      for (const auto& [column, type] : damagedColumns)
        EXPECT_EQ(CellOf(file, r.table, column, row), "text:62616421") << r.table << "." << column;
    }
  }
  EXPECT_GT(columns, 100);
}

// A position whose unit reference names no row is told at the open (table,
// column, row, the id) and has no unit; its row keeps the id through an edit
// and a rewrite, until the user sets a unit.
TEST_F(DamagedLV, APositionWhoseUnitIsMissingIsToldAndKeepsTheStoredId) {
  const std::string file = m_path + ".unit";
  RunSql(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::filesystem::copy_file(m_path, file);
  RunSql(file, Ids("UPDATE LVLEIST SET EINHREF = {MISSING} WHERE OBJID = {POS1}"));
  const std::string row = Ids("{POS1}");
  const std::string stored = CellOf(file, "LVLEIST", "EINHREF", row);
  ASSERT_EQ(stored, "blob:00000000000000FFFFFF");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    m_messages.clear();
    auto db = ZRDatabase::Open(ZRString(file));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->realLoad = true;
    lv->IncrRefCounter();
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    auto* pos1 = dynamic_cast<ZRLVPosition*>(db->LoadObject(m_pos1->GetObjId()));
    ASSERT_NE(pos1, nullptr);
    EXPECT_EQ(pos1->GetEinheit(), nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(NamesTableColumn(std::string(m_messages[0]), "LVLEIST.EINHREF")) << m_messages[0];
    EXPECT_NE(std::string(m_messages[0]).find("00000000000000FFFFFF"), std::string::npos) << m_messages[0];
    EXPECT_NE(std::string(m_messages[0]).find(korvel::pid::Hex(m_pos1->GetObjId())), std::string::npos);
    ZRUnit* unit = nullptr;
    if (round == 0) pos1->SetKurzText("edited");
    if (round == 1) MarkLoadedRowsChanged(*db, file, "LVLEIST");
    if (round == 2) {
      unit = new ZRUnit;
      unit->SetUnit("t");
      ASSERT_EQ(db->Save(unit), 1);
      pos1->SetEinheit(unit);
    }
    EXPECT_EQ(db->Save(lv), 1);
    if (unit) {
      EXPECT_EQ(CellOf(file, "LVLEIST", "EINHREF", row), "blob:" + korvel::pid::Hex(unit->GetObjId()));
    } else {
      EXPECT_EQ(CellOf(file, "LVLEIST", "EINHREF", row), stored);
    }
    lv->Delete();
  }
}

// What the save writes, the load reads back: a line without cost type and
// without a key stays in its estimate through a save and a reload.
TEST_F(DamagedLV, ABlankLineComesBackUnderItsParent) {
  auto db = ZRDatabase::Open(ZRString(m_path));
  auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  lv->realLoad = true;
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  EXPECT_TRUE(m_messages.empty());
  auto* pos = dynamic_cast<ZRLVLeistungsItem*>(lv->GetLVItemTree()->GetRoot()->GetChildAt(0)->GetChildAt(0));
  ASSERT_NE(pos, nullptr);
  ZRLVKostenAnsatzItem* tree = pos->GetRealKostenAnsatzTree();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->GetNumChilds(), 1);
  ZRNode* main = tree->GetChildAt(0);
  ASSERT_EQ(main->GetNumChilds(), 2);
  EXPECT_EQ(ZRLVItem::FromNode(main->GetChildAt(1))->GetObjId(), m_blank->GetObjId());
}

// Two processes load one LV; the second saves a change first. The first
// one's save is refused, names the object and keeps its edits; the file
// keeps the second one's change.
TEST_F(DamagedLV, ASaveOverAChangeSavedElsewhereIsRefused) {
  auto a = ZRDatabase::Open(ZRString(m_path));
  auto b = ZRDatabase::Open(ZRString(m_path));
  auto* lvA = dynamic_cast<ZRLV*>(a->LoadObject(m_lv->GetObjId()));
  auto* lvB = dynamic_cast<ZRLV*>(b->LoadObject(m_lv->GetObjId()));
  ASSERT_TRUE(lvA && lvB);
  lvB->SetName("from B");
  ASSERT_EQ(b->Save(lvB), 1);
  lvA->SetName("from A");
  try {
    a->Save(lvA);
    FAIL() << "the save went through";
  } catch (const ZRDbConflictException& e) {
    EXPECT_NE(std::string(e.GetMessage()).find(korvel::pid::Hex(m_lv->GetObjId())), std::string::npos)
        << e.GetMessage();
  }
  EXPECT_TRUE(lvA->IsModified());
  EXPECT_EQ(std::string(lvA->GetName()), "from A");
  auto c = ZRDatabase::Open(ZRString(m_path));
  EXPECT_EQ(std::string(dynamic_cast<ZRLV*>(c->LoadObject(m_lv->GetObjId()))->GetName()), "from B");
  // B saves again from what it wrote: no conflict with itself.
  lvB->SetName("from B again");
  EXPECT_EQ(b->Save(lvB), 1);
}

// A file written before rows carried their stamp: it loads, and the first
// save gives every row of the tables it writes the stamp 0 and goes on.
TEST_F(DamagedLV, AFileWithoutChangeStampsGetsThemAtItsFirstSave) {
  m_project.GetDatabase()->Save(m_lv);
  for (const char* table : {"LVBO", "LVLEIST", "LVANSATZ"})
    RunSql(m_path, std::string("ALTER TABLE ") + table + " DROP COLUMN ZRVERSION");
  auto db = ZRDatabase::Open(ZRString(m_path));
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  lv->SetName("renamed");
  ASSERT_EQ(db->Save(lv), 1);
  EXPECT_NE(Rows(m_path, "LVBO").begin()->second.find("renamed"), std::string::npos);
  sqlite3* raw = nullptr;
  sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT ZRVERSION FROM LVBO", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(s, 0), 1);  // 0 as the file had it, raised by the save
  sqlite3_finalize(s);
  sqlite3_close(raw);
  lv->SetName("again");
  EXPECT_EQ(db->Save(lv), 1);
}

}  // namespace

}  // namespace lv_damaged_file_test
