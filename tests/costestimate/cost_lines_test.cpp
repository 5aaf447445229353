// Cost-estimate lines as rows of LVANSATZ: saved with their LV, hung back
// under their parent lines and positions on load, duplicate roots merged, and
// the lines a save keeps or drops.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace costestimate_cost_lines_test {

using namespace korvel::test;

namespace {

long long CountRows(ZRDatabase* db, const char* table) {
  sqlite3_stmt* s = nullptr;
  const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
  if (sqlite3_prepare_v2(db->GetHandle(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return -1;
  const long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

ZRTimestamp Stamp(int minute) { return ZRTimestamp(ZRDate(2024, 5, 2), ZRTime(10, minute, 0, 0)); }

std::vector<ZRString> ChildKas(ZRNode* node) {
  std::vector<ZRString> out;
  if (!node) return out;
  for (int i = 0; i < node->GetNumChilds(); ++i)
    out.push_back(dynamic_cast<ZRLVKostenAnsatzItem*>(node->GetChildAt(i))->GetKAS());
  return out;
}

// An LV of one kind with stored items and lines, saved and reopened over a
// second connection, which builds its trees from the rows.
class CostLines : public ::testing::Test {
 protected:
  void TearDown() override {
    for (ZRKostenart* k : m_costTypes) k->Delete();
    for (ZRRezept* r : m_recipes) r->Delete();
  }
  ZRRezept* Recipe() {
    auto* r = new ZRRezept("R1", "1.1");
    r->IncrRefCounter();
    m_recipes.push_back(r);
    return r;
  }
  void MakeSpyLV(LvKind kind) {
    m_lv = m_project.AddSpyLV(kind, "LV");
    Spy(m_lv)->realLoad = true;
    m_root = Item<ZRLVRoot>("", nullptr, 0);
  }
  ZRKostenart* CostType(const char* key) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->IncrRefCounter();
    m_project.GetDatabase()->Save(k);
    m_costTypes.push_back(k);
    return k;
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
  // A stored line: under `parent` (a line) or, for a root, on `item`.
  template <class T = ZRLVKostenAnsatzItem>
  T* Line(ZRLVItem* parent, ZRLVLeistungsItem* item, const char* costType, long childNum = 0, int minute = 0) {
    auto* line = new T;
    if (parent) line->SetParentRef(parent);
    if (item) line->SetLvPosRef(item);
    if (costType) line->SetKostenArt(CostType(costType), 0);
    line->SetChildNum(childNum);
    line->SetTimestamp(Stamp(minute));
    m_lv->GetKostItemAggr().Add(line);
    return line;
  }
  // Offer and order LVs come back as the real kinds, which load for real.
  ZRLV* Reopen() {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<ZRLV*>(m_second->LoadObject(m_lv->GetObjId()));
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    return lv;
  }
  // The loaded position of the OZ, searched below the loaded root.
  static ZRLVLeistungsItem* Find(ZRLV* lv, const char* oz) {
    ZRNode* root = lv->GetLVItemTree()->GetRoot();
    std::vector<ZRNode*> stack{root};
    while (!stack.empty()) {
      ZRNode* n = stack.back();
      stack.pop_back();
      auto* item = dynamic_cast<ZRLVLeistungsItem*>(n);
      if (item && item->GetOrdnungsZahl() == oz) return item;
      for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
    }
    return nullptr;
  }

  std::vector<ZRKostenart*> m_costTypes;
  std::vector<ZRRezept*> m_recipes;
  OptionScope m_options;
  LvProject m_project;
  std::unique_ptr<ZRDatabase> m_second;
  ZRLV* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
};

TEST_F(CostLines, LinesComeBackUnderTheirPositionInTheirStoredOrder) {
  MakeSpyLV(LvKind::Plain);
  auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
  auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
  auto* lohn = Line(kasRoot, pos, "LOHN", 1);
  Line(kasRoot, pos, "MAT", 0);
  Line(lohn, pos, "POLIER", 0);
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(CountRows(m_second.get(), "LVANSATZ"), 4);
  ZRLVLeistungsItem* loaded = Find(back, "0010");
  ASSERT_NE(loaded, nullptr);
  ZRLVKostenAnsatzItem* tree = loaded->GetRealKostenAnsatzTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->IsLVItemKostenAnsatzRoot(), 1);
  EXPECT_EQ(tree->GetPosition(), loaded);
  EXPECT_EQ(ChildKas(tree), (std::vector<ZRString>{"MAT", "LOHN"}));
  EXPECT_EQ(ChildKas(tree->GetChildAt(1)), (std::vector<ZRString>{"POLIER"}));
  EXPECT_EQ(back->IsModified(), false);
}

// A line under a main line hangs in every LV but an order LV, which keeps
// only the lines right under the root.
TEST_F(CostLines, LineUnderAMainLineHangsOutsideOrderLVsOnly) {
  const struct {
    LvKind kind;
    std::vector<ZRString> underMain;
  } cases[] = {
      {LvKind::Auftrag, {}},
      {LvKind::Angebot, {"POLIER"}},
      {LvKind::Plain, {"POLIER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    MakeSpyLV(c.kind);
    auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
    auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
    auto* lohn = Line(kasRoot, pos, "LOHN");
    Line(lohn, pos, "POLIER");
    ZRLV* back = Reopen();
    ASSERT_NE(back, nullptr);
    ZRLVLeistungsItem* loaded = Find(back, "0010");
    ASSERT_NE(loaded, nullptr);
    ZRLVKostenAnsatzItem* tree = loaded->GetRealKostenAnsatzTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(ChildKas(tree), (std::vector<ZRString>{"LOHN"}));
    EXPECT_EQ(ChildKas(tree->GetChildAt(0)), c.underMain);
    m_second.reset();
  }
}

// Two root lines of one position become one: lines of equal cost type merge
// into the later one (the present root's on equal stamps), which takes the
// children of both; the others move under the present root.
TEST_F(CostLines, SecondRootOfAPositionMergesIntoTheFirst) {
  const struct {
    const char* name;
    int presentMinute;
    int duplicateMinute;
    ZRString survivorChildren[2];
    int survivorMinute;
  } cases[] = {
      {"duplicate later", 1, 2, {"L2", "L1"}, 2},
      {"equal stamps", 1, 1, {"L1", "L2"}, 1},
      {"duplicate earlier", 2, 1, {"L1", "L2"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSpyLV(LvKind::Plain);
    auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
    auto* present = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
    auto* x = Line(present, pos, "LOHN", 0, c.presentMinute);
    Line(x, pos, "L1");
    Line(present, pos, "MAT", 1);
    auto* duplicate = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
    auto* y = Line(duplicate, pos, "LOHN", 0, c.duplicateMinute);
    Line(y, pos, "L2");
    Line(duplicate, pos, "GER", 1);
    ZRLV* back = Reopen();
    ASSERT_NE(back, nullptr);
    ZRLVLeistungsItem* loaded = Find(back, "0010");
    ASSERT_NE(loaded, nullptr);
    ZRLVKostenAnsatzItem* tree = loaded->GetRealKostenAnsatzTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(korvel::pid::Equal(tree->GetObjId(), present->GetObjId()));
    ASSERT_EQ(ChildKas(tree), (std::vector<ZRString>{"LOHN", "MAT", "GER"}));
    auto* survivor = dynamic_cast<ZRLVKostenAnsatzItem*>(tree->GetChildAt(0));
    EXPECT_EQ(survivor->GetTimestamp().GetDbValue(), Stamp(c.survivorMinute).GetDbValue());
    EXPECT_EQ(ChildKas(survivor), (std::vector<ZRString>{c.survivorChildren[0], c.survivorChildren[1]}));
    EXPECT_EQ(survivor->GetChildAt(0)->GetParent(), survivor);
    EXPECT_FALSE(back->IsModified());
    m_second.reset();
  }
}

struct MessageRecorder {
  std::vector<ZRKorvelException> seen;
  void On(void*, unsigned, long, void* data) { seen.push_back(*static_cast<ZRKorvelException*>(data)); }
  ~MessageRecorder() { theActionPool.RemoveAllActionsOf(this); }
};

TEST_F(CostLines, EstimateOnAnItemThatIsNoPositionIsReportedAndLeftOut) {
  MakeSpyLV(LvKind::Plain);
  auto* group = Item<ZRLVGroup>("01", m_root, 0);
  auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, group, nullptr);
  Line(kasRoot, group, "LOHN");
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  MessageRecorder rec;
  theActionPool.AddAction(new ZRAction<MessageRecorder>(&rec, &MessageRecorder::On), back,
                          ACTION_SHOW_MODEL_MESSAGE);
  ZRLVLeistungsItem* loaded = Find(back, "01");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetRealKostenAnsatzTree(), nullptr);
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].GetErrorId(), 8182u);
  EXPECT_EQ(rec.seen[0].GetSeverity(), 2);
  EXPECT_EQ(rec.seen[0].GetRange(), 2);
  EXPECT_EQ(rec.seen[0].GetUserAnswer(), 6);
}

TEST_F(CostLines, LinesWithoutParentAndItemAreRemovedAtTheNextSave) {
  MakeSpyLV(LvKind::Plain);
  auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
  auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
  Line(kasRoot, pos, "LOHN");
  Line(nullptr, nullptr, "STRAY");
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(CountRows(m_second.get(), "LVANSATZ"), 3);
  ASSERT_NE(back->GetLVItemTree(), nullptr);
  std::vector<ZRLVKostenAnsatzItem*> lines;
  back->GetKostItemAggr().GetAll(lines);
  int deleted = 0;
  for (ZRLVKostenAnsatzItem* line : lines) deleted += line->IsDeleted() ? 1 : 0;
  EXPECT_EQ(deleted, 1);
  back->SetStateBits(ZRPersistent::ZRP_MODIFIED, true);
  ASSERT_EQ(m_second->Save(back), 1);
  EXPECT_EQ(CountRows(m_second.get(), "LVANSATZ"), 2);
  ZRLVLeistungsItem* loaded = Find(back, "0010");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ChildKas(loaded->GetRealKostenAnsatzTree()), (std::vector<ZRString>{"LOHN"}));
}

// Before a save: a line whose cost type is gone but whose key is still set is
// dropped unless a recipe refers to it; a line with neither stays.
TEST_F(CostLines, SaveKeepsOrDropsLinesByKeyAndRecipe) {
  const struct {
    const char* name;
    bool costType;
    const char* key;
    int recipe;
    bool kept;
  } cases[] = {
      {"cost type", true, "", 0, true},
      {"key without cost type", false, "LOHN", 0, false},
      {"key without cost type, in a recipe", false, "LOHN", 1, true},
      {"no key, no cost type", false, "", 0, true},
  };
  MakeSpyLV(LvKind::Plain);
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  ASSERT_NE(tree, nullptr);
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("0010");
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), pos);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  pos->SetKostenAnsatzTree(kasRoot);
  kasRoot->SetPosition(pos);
  std::vector<ZRLVKostenAnsatzItem*> made;
  for (const auto& c : cases) {
    auto* line = new ZRLVKostenAnsatzItem;
    if (c.costType) line->SetKostenArt(CostType("MAT"), 0);
    line->SetKostenartKey(c.key);
    if (c.recipe) line->SetRezept(Recipe());
    kasRoot->AddChild(line);
    made.push_back(line);
  }
  m_lv->BeforeSave();
  std::vector<ZRLVKostenAnsatzItem*> members;
  m_lv->GetKostItemAggr().GetAll(members);
  EXPECT_EQ(std::count(members.begin(), members.end(), kasRoot), 1);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(std::count(members.begin(), members.end(), made[i]), cases[i].kept ? 1 : 0) << cases[i].name;
}

// Emptying the loaded state keeps the estimate with its position: the next
// build hangs the same lines under the same root, once.
TEST_F(CostLines, ClearedLVHangsItsLinesAgainUnderTheSameRoot) {
  MakeSpyLV(LvKind::Plain);
  auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
  auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
  Line(kasRoot, pos, "LOHN", 0);
  Line(kasRoot, pos, "MAT", 1);
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVKostenAnsatzItem* first = Find(back, "0010")->GetRealKostenAnsatzTree();
  ASSERT_NE(first, nullptr);
  for (int round = 0; round < 2; ++round) {
    back->ClearAggre();
    ZRLVLeistungsItem* loaded = Find(back, "0010");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRealKostenAnsatzTree(), first);
    EXPECT_EQ(ChildKas(first), (std::vector<ZRString>{"LOHN", "MAT"}));
  }
  back->SetStateBits(ZRPersistent::ZRP_MODIFIED, true);
  ASSERT_EQ(m_second->Save(back), 1);
  EXPECT_EQ(CountRows(m_second.get(), "LVANSATZ"), 3);
}

}  // namespace

namespace {

// A position deleted through the tree takes its lines along: the next save
// removes their rows, and neither the save nor the LV's end touches a freed line.
TEST_F(CostLines, DeletedPositionTakesItsLinesAlongAtTheNextSave) {
  for (bool saveAfterwards : {true, false}) {
    SCOPED_TRACE(saveAfterwards ? "saved afterwards" : "LV closed without saving");
    MakeSpyLV(LvKind::Plain);
    auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
    Item<ZRLVPosition>("0020", m_root, 1);
    auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
    auto* lohn = Line(kasRoot, pos, "LOHN", 0);
    Line(lohn, pos, "POLIER", 0);
    ZRLV* back = Reopen();
    ASSERT_NE(back, nullptr);
    ZRLVLeistungsItem* loaded = Find(back, "0010");
    ASSERT_NE(loaded, nullptr);
    ZRLVKostenAnsatzItem* tree = loaded->GetRealKostenAnsatzTree();
    ASSERT_NE(tree, nullptr);
    // A new line, never saved, goes along too.
    auto* fresh = new ZRLVKostenAnsatzItem;
    fresh->SetLvPosRef(loaded);
    tree->AddChild(fresh);

    back->GetLVItemTree()->DeleteItemWithChildren(loaded, false);
    if (saveAfterwards) {
      EXPECT_EQ(m_second->Save(back), 1);
      EXPECT_EQ(CountRows(m_second.get(), "LVANSATZ"), 0);
      EXPECT_EQ(Find(back, "0010"), nullptr);
      EXPECT_NE(Find(back, "0020"), nullptr);
    }
    m_second.reset();
  }
}

// A position that gives up its estimate (a previous value taken over, say)
// keeps living; the dropped lines' rows go at the next save.
TEST_F(CostLines, DroppedEstimateOfALivingPositionIsRemovedAtTheNextSave) {
  MakeSpyLV(LvKind::Plain);
  auto* pos = Item<ZRLVPosition>("0010", m_root, 0);
  auto* kasRoot = Line<ZRLVKostenAnsatzRoot>(nullptr, pos, nullptr);
  Line(kasRoot, pos, "LOHN", 0);
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* loaded = Find(back, "0010");
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetRealKostenAnsatzTree(), nullptr);

  loaded->SetKostenAnsatzTree(nullptr);
  EXPECT_EQ(m_second->Save(back), 1);
  EXPECT_EQ(CountRows(m_second.get(), "LVANSATZ"), 0);
  EXPECT_EQ(Find(back, "0010"), loaded);
  m_second.reset();
}

}  // namespace

}  // namespace costestimate_cost_lines_test
