// The breakdown structure (GLD) of the host's sample read from a file whose
// GLD rows are damaged: a cell that holds no value of its kind reads as
// empty, a row whose reference does not resolve stays out of the tree; each
// is told once (table, column, row), the GLD still opens with every other
// node, and no save, unchanged or one that rewrites every node, changes a row.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "breakdown/ZRGLDLEMeldungsItem.h"
#include "common/DamagedRows.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVSample.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRMessages.h"
#include "support/ZRException.h"

namespace breakdown_gld_damaged_rows_test {

using namespace korvel::test;

namespace {

const char* const kTables[] = {"GLDSYS", "GLDSYSIT"};

using AllRows = std::map<std::string, std::map<std::string, std::string>>;
AllRows Everything(const std::string& path) {
  AllRows all;
  for (const char* t : kTables) all[t] = TableRows(path, t);
  return all;
}

const std::string kNowhere = "x'00000000000000BADBAD'";

// Nodes of the GLD's tree below the root, and the leaves among them that
// stand for a position.
struct Shape {
  int nodes = 0;
  int leaves = 0;
};

Shape ShapeOf(ZRGLD* gld) {
  Shape shape;
  ZRGLDItem* root = gld ? gld->GetRoot() : nullptr;
  if (!root) return shape;
  std::vector<ZRNode*> work{root};
  while (!work.empty()) {
    ZRNode* node = work.back();
    work.pop_back();
    if (node != root) ++shape.nodes;
    if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node); leaf && leaf->GetLVPosItem()) ++shape.leaves;
    for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(node->GetChildAt(i));
  }
  return shape;
}

class GldDamagedRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ZRLV* lv = m_project.AddAnyLV(LvKind::Angebot, "LV");
    korvel::SaveSampleLV(*m_project.GetDatabase(), *lv, 0);
    m_lvId = lv->GetObjId();
    m_path = m_project.GetPath().string();
    RunSqlOn(m_path, "PRAGMA wal_checkpoint(TRUNCATE)");
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(std::string(m.text));
      return 1;
    });
    m_sound = LoadAndSave(m_path, Save::None);
    ASSERT_TRUE(m_messages.empty()) << m_messages[0];
    ASSERT_GT(m_sound.leaves, 2);
  }
  void TearDown() override { SetMessageSink(m_previousSink); }

  enum class Save { None, Rename, Rewrite };

  // Opens the file over a new connection, loads the LV, activates its GLD
  // (which reads its tree and links the leaves to their positions) and
  // saves: the LV renamed, or every node of the GLD marked changed as well.
  // Answers the GLD's shape before the save.
  Shape LoadAndSave(const std::string& path, Save save) {
    auto db = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lvId));
    EXPECT_NE(lv, nullptr);
    if (!lv) return {};
    lv->IncrRefCounter();
    EXPECT_NE(lv->GetLVItemTree(), nullptr);
    ZRPtrArray<ZRGLD*> glds;
    lv->GetGLDSYSArray(glds);
    ZRGLD* gld = glds.GetSize() > 0 ? glds.GetAt(0) : nullptr;
    Shape shape;
    if (gld) {
      lv->SetActiveGLD(gld, 1);
      shape = ShapeOf(gld);
    }
    if (save != Save::None) {
      lv->SetName(lv->GetName() + " neu");
      if (save == Save::Rewrite && gld) {
        std::vector<ZRNode*> work{gld->GetRoot()};
        while (!work.empty()) {
          ZRNode* node = work.back();
          work.pop_back();
          if (auto* item = dynamic_cast<ZRGLDItem*>(node)) item->SetModified(1);
          for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(node->GetChildAt(i));
        }
        gld->SetModified(1);
      }
      EXPECT_EQ(db->Save(lv), 1);
      if (gld && save == Save::Rewrite) {
        EXPECT_EQ(db->Save(gld), 1);
      }
    }
    lv->Delete();
    return shape;
  }

  std::string DamagedCopy(const std::string& sql) { return DamagedCopyOf(m_path, m_copies, sql); }

  LvProject m_project;
  ZRPObjId m_lvId{};
  std::string m_path;
  int m_copies = 0;
  Shape m_sound;
  std::vector<std::string> m_messages;
  ZRMessageSink m_previousSink;
};

struct DamageCase {
  std::string name;
  std::string sql;
  std::string told;  // "TABLE.COLUMN" the first message names
};

const std::string kOneLeaf = "(SELECT OBJID FROM GLDSYSIT WHERE ITEMREF IS NOT NULL ORDER BY OBJID LIMIT 1)";
const std::string kOneGroup = "(SELECT OBJID FROM GLDSYSIT WHERE OZ = 'B1')";

// Every number, integer and date column of the GLD tables holding a text,
// an infinite number, bytes or an object id, in one row and in every row:
// the GLD opens with all its nodes, the cell is told, no save changes a row
// (not even one that rewrites every node).
TEST_F(GldDamagedRows, DamagedCellsReadAsEmptyAndAreTold) {
  struct Column {
    const char* table;
    const char* column;
    std::string oneRow;
    // Every kind of damage, and in every row, for one column of each type;
    // a text in one row for the others.
    bool allKinds;
  };
  const std::string theGld = "(SELECT OBJID FROM GLDSYS)";
  const Column columns[] = {
      {"GLDSYSIT", "ANTEILPROZ", kOneLeaf, true},   {"GLDSYSIT", "UEINHEIT", kOneLeaf, false},
      {"GLDSYSIT", "GLDFLAG", kOneLeaf, true},      {"GLDSYSIT", "ITEMREF", kOneLeaf, true},
      {"GLDSYSIT", "LENEUPROZ", kOneGroup, false},  {"GLDSYSIT", "LEALTPROZ", kOneGroup, false},
      {"GLDSYSIT", "DAUER1", kOneGroup, false},     {"GLDSYSIT", "WBSSTUFE", kOneGroup, false},
      {"GLDSYSIT", "STARTFRUEH", kOneGroup, true},  {"GLDSYSIT", "ENDEFRUEH", kOneGroup, false},
      {"GLDSYSIT", "STARTSPAET", kOneGroup, false}, {"GLDSYSIT", "ENDESPAET", kOneGroup, false},
      {"GLDSYSIT", "STARTIST", kOneGroup, false},   {"GLDSYSIT", "ENDEIST", kOneGroup, false},
      {"GLDSYSIT", "EINHREF", kOneGroup, false},    {"GLDSYSIT", "PARENTREF", kOneGroup, true},
      {"GLDSYS", "TERMIN", theGld, false},          {"GLDSYS", "TPTYP", theGld, false},
      {"GLDSYS", "TPSTART", theGld, false},         {"GLDSYS", "TPENDE", theGld, false},
      {"GLDSYS", "BO_CREATED", theGld, true},
  };
  std::vector<DamageCase> cases;
  for (const Column& c : columns)
    for (const std::string& value : {std::string("'abc'"), std::string("9e999"), std::string("x'0102'"), kNowhere}) {
      const bool isId = std::string(c.column).find("REF") != std::string::npos;
      // An id is a sound value of an id column.
      if ((isId && value == kNowhere) || (!c.allKinds && value != "'abc'")) continue;
      const std::string told = std::string(c.table) + "." + c.column;
      const std::string set = std::string("UPDATE ") + c.table + " SET " + c.column + " = " + value;
      cases.push_back({told + " = " + value + " in one row", set + " WHERE OBJID = " + c.oneRow, told});
      if (c.allKinds && value == "'abc'") cases.push_back({told + " = " + value + " in every row", set, told});
    }
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DamagedCopy(c.sql);
    const AllRows damaged = Everything(path);
    ASSERT_NE(damaged, Everything(m_path)) << "the damage changed nothing";
    // Also a save that writes the damaged row again keeps the cell as it is stored.
    for (Save save : {Save::Rename, Save::Rewrite}) {
      m_messages.clear();
      const Shape shape = LoadAndSave(path, save);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(NamesTableColumn(m_messages[0], c.told)) << m_messages[0];
      // A parent that is no id leaves the node out of the tree; every other
      // damaged cell keeps every node and every leaf.
      if (c.told != "GLDSYSIT.PARENTREF") {
        EXPECT_EQ(shape.nodes, m_sound.nodes);
        if (c.told != "GLDSYSIT.ITEMREF") {
          EXPECT_EQ(shape.leaves, m_sound.leaves);
        }
      }
      for (const char* t : kTables) EXPECT_EQ(TableRows(path, t), damaged.at(t)) << t;
    }
  }
}

// A node whose parent, position or GLD is missing, or whose parent is the
// node itself, stays a row of the file: told once, the rest of the GLD as it
// was, and no save (not even one that rewrites every node) changes a row.
TEST_F(GldDamagedRows, RowsWhoseReferencesDoNotResolveAreKeptAndTold) {
  const DamageCase cases[] = {
      {"group below no parent", "UPDATE GLDSYSIT SET PARENTREF = " + kNowhere + " WHERE OBJID = " + kOneGroup,
       "GLDSYSIT.PARENTREF"},
      {"group below itself", "UPDATE GLDSYSIT SET PARENTREF = OBJID WHERE OBJID = " + kOneGroup, "GLDSYSIT.PARENTREF"},
      {"every node below no parent",
       "UPDATE GLDSYSIT SET PARENTREF = " + kNowhere + " WHERE PARENTREF IS NOT NULL", "GLDSYSIT.PARENTREF"},
      {"leaf of no position", "UPDATE GLDSYSIT SET ITEMREF = " + kNowhere + " WHERE OBJID = " + kOneLeaf,
       "GLDSYSIT.ITEMREF"},
      {"every leaf of no position", "UPDATE GLDSYSIT SET ITEMREF = " + kNowhere + " WHERE ITEMREF IS NOT NULL",
       "GLDSYSIT.ITEMREF"},
      {"node of no GLD", "UPDATE GLDSYSIT SET BOREF = " + kNowhere + " WHERE OBJID = " + kOneLeaf,
       "GLDSYSIT.BOREF"},
      {"GLD of no LV", "UPDATE GLDSYS SET BOREF = " + kNowhere, "GLDSYS.BOREF"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = DamagedCopy(c.sql);
    const AllRows damaged = Everything(path);
    ASSERT_NE(damaged, Everything(m_path)) << "the damage changed nothing";
    for (Save save : {Save::Rename, Save::Rewrite}) {
      m_messages.clear();
      const Shape shape = LoadAndSave(path, save);
      ASSERT_FALSE(m_messages.empty());
      EXPECT_TRUE(NamesTableColumn(m_messages[0], c.told)) << m_messages[0];
      if (c.told == "GLDSYSIT.ITEMREF") {
        EXPECT_EQ(shape.nodes, m_sound.nodes);
      }
      if (c.name == "leaf of no position") {
        EXPECT_EQ(shape.leaves, m_sound.leaves - 1);
      }
      for (const char* t : kTables) EXPECT_EQ(TableRows(path, t), damaged.at(t)) << t;
    }
  }
}

// A share too large for the quantities it splits: the performance report
// refuses the figures with a message naming the leaf's row, the table and
// the column, and shows the share as the user reads it (no infinity).
TEST_F(GldDamagedRows, AnOverflowingShareNamesItsRowAndValue) {
  const std::string path = DamagedCopy("UPDATE GLDSYSIT SET ANTEILPROZ = 1.7e308 WHERE ITEMREF IS NOT NULL");
  auto db = ZRDatabase::Open(ZRString(path));
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lvId));
  ASSERT_NE(lv, nullptr);
  lv->IncrRefCounter();
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  ZRPtrArray<ZRGLD*> glds;
  lv->GetGLDSYSArray(glds);
  ASSERT_GT(glds.GetSize(), 0);
  ZRGLD* gld = glds.GetAt(0);
  lv->SetActiveGLD(gld, 1);
  std::vector<std::string> leafRows;
  std::vector<ZRGLDGroupItem*> groups;
  std::vector<ZRNode*> work{gld->GetRoot()};
  while (!work.empty()) {
    ZRNode* node = work.back();
    work.pop_back();
    if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node); leaf && leaf->GetLVPosItem())
      leafRows.push_back(korvel::pid::Hex(leaf->GetObjId()));
    if (auto* group = dynamic_cast<ZRGLDGroupItem*>(node)) groups.push_back(group);
    for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(node->GetChildAt(i));
  }
  std::vector<std::string> told;
  for (ZRGLDGroupItem* group : groups) {
    for (int ask = 0; ask < 2; ++ask) {
      try {
        if (ask == 0) ZRGLDLEMeldungsItem(group, lv).GetMaxLEMengeAbs();
        else ZRGLDLEMeldungsItem::GetLEMengeProz(group);
      } catch (const ZRArithOverflowException& e) {
        told.push_back(std::string(e.ErrorString()));
      }
    }
  }
  ASSERT_FALSE(told.empty()) << "no share overflowed";
  for (const std::string& text : told) {
    EXPECT_TRUE(NamesTableColumn(text, "GLDSYSIT.ANTEILPROZ")) << text;
    bool namesLeaf = false;
    for (const std::string& row : leafRows) namesLeaf = namesLeaf || text.find(row) != std::string::npos;
    EXPECT_TRUE(namesLeaf) << text;
    EXPECT_NE(text.find("share 1.7E308 % of "), std::string::npos) << text;
    EXPECT_EQ(text.find("INF"), std::string::npos) << text;
  }
  lv->Delete();
}

// A leaf of no position is looked up in the position table when the GLD
// opens; a fault of that look-up (or of any statement of the open) fails
// the open instead of reading as "the row is there", so the leaf is never
// left untold.
TEST_F(GldDamagedRows, AReadFaultWhileLookingForALeafsPositionFailsTheOpen) {
  const std::string path =
      DamagedCopy("UPDATE GLDSYSIT SET ITEMREF = " + kNowhere + " WHERE OBJID = " + kOneLeaf);
  // Past the open's last statement every run gets through; a run before it
  // that gets through must have told the leaf all the same.
  int failures = 0;
  int throughInARow = 0;
  for (int n = 1; throughInARow < 20 && n < 3000; ++n) {
    SCOPED_TRACE("failing statement " + std::to_string(n));
    m_messages.clear();
    auto db = ZRDatabase::Open(ZRString(path));
    db->SetFailAtStatement(n);
    bool failed = false;
    ZRLV* lv = nullptr;
    try {
      lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lvId));
      if (lv) {
        lv->IncrRefCounter();
        lv->GetLVItemTree();
        ZRPtrArray<ZRGLD*> glds;
        lv->GetGLDSYSArray(glds);
        if (glds.GetSize() > 0) lv->SetActiveGLD(glds.GetAt(0), 1);
      }
    } catch (const ZRDbException& e) {
      failed = true;
      ++failures;
      EXPECT_FALSE(std::string(e.ErrorString()).empty());
    }
    throughInARow = failed ? 0 : throughInARow + 1;
    db->SetFailAtStatement(0);
    if (!failed) {
      ASSERT_NE(lv, nullptr);
      int toldLeaf = 0;
      for (const std::string& m : m_messages) toldLeaf += NamesTableColumn(m, "GLDSYSIT.ITEMREF") ? 1 : 0;
      EXPECT_EQ(toldLeaf, 1) << "the fault at statement " << n << " was read as an answer";
    }
    if (lv) lv->Delete();
  }
  EXPECT_EQ(throughInARow, 20) << "the open never got through";
  EXPECT_GT(failures, 5);
}

}  // namespace
}  // namespace breakdown_gld_damaged_rows_test
