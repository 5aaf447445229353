// Deleting items that were put both into an LV's tree and into its item
// aggregate (as the samples and many callers do), before and after the LV
// was saved: the save neither crashes nor writes what was deleted, and what
// stays comes back column by column over a new connection.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"

namespace lv_item_delete_test {

using namespace korvel::test;

namespace {

// The item classes of an LV kind.
struct KindCase {
  const char* name;
  LvKind kind;
  std::function<ZRLVLeistungsItem*()> newGroup;
  std::function<ZRLVLeistungsItem*()> newPosition;
};

std::vector<KindCase> Kinds() {
  return {
      {"offer", LvKind::Angebot, [] { return new ZRLVGroup; }, [] { return new ZRLVPosition; }},
      {"subcontractor", LvKind::NachUnternehmer, [] { return new ZRLVNUGroup; },
       [] { return new ZRLVNUPosition; }},
  };
}

class LvItemDeleteAggr : public ::testing::Test {
 protected:
  // An item of the kind added under `parent` through the LV and put into the
  // item aggregate.
  static ZRLVLeistungsItem* Add(const KindCase& k, ZRLV* lv, ZRLVItem* parent, bool group, const char* oz) {
    ZRLVLeistungsItem* item = group ? k.newGroup() : k.newPosition();
    item->SetOrdnungsZahl(oz);
    item->SetKurzText(ZRString("Text ") + oz);
    EXPECT_EQ(lv->AddChild(parent, item), 1) << oz;
    lv->GetLeistItemAggr().Add(item);
    return item;
  }
  static ZRLVItem* Root(ZRLV* lv) { return ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()); }
  static std::size_t MemberCount(ZRLV* lv) {
    std::vector<ZRLVLeistungsItem*> members;
    lv->GetLeistItemAggr().GetAll(members);
    return members.size();
  }

  // The OZs of the stored item rows, sorted (the root has none).
  static std::vector<std::string> StoredOzs(const LvProject& project) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(project.GetPath().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT COALESCE(OZ, '') FROM LVLEIST ORDER BY 1", -1, &s, nullptr), SQLITE_OK);
    while (s && sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
  }

  // The tree as "OZ[children] OZ...".
  static std::string Shape(ZRNode* node) {
    std::string out;
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      auto* item = dynamic_cast<ZRLVLeistungsItem*>(node->GetChildAt(i));
      if (!out.empty()) out += " ";
      out += std::string(item->GetOrdnungsZahl());
      if (item->GetNumChilds() > 0) out += "[" + Shape(item) + "]";
    }
    return out;
  }

  // Reopens the LV over a new connection: the tree has `shape`, the
  // aggregate the root and the kept items, and every column of each kept
  // item reads back as the first connection holds it.
  static void ExpectReopened(const LvProject& project, ZRLV* lv, const std::vector<ZRLVLeistungsItem*>& kept,
                             const std::string& shape) {
    auto second = ZRDatabase::Open(ZRString(project.GetPath().string()));
    auto* back = dynamic_cast<ZRLV*>(second->LoadObject(lv->GetObjId()));
    ASSERT_NE(back, nullptr);
    ZRLVItemTree* tree = back->GetLVItemTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Shape(tree->GetRoot()), shape);
    std::vector<ZRLVLeistungsItem*> members;
    back->GetLeistItemAggr().GetAll(members);
    EXPECT_EQ(members.size(), kept.size() + 1);
    std::map<std::string, ZRLVLeistungsItem*> byOz;
    for (ZRLVLeistungsItem* m : members) byOz[std::string(m->GetOrdnungsZahl())] = m;
    for (ZRLVLeistungsItem* item : kept) {
      ZRLVLeistungsItem* other = byOz[std::string(item->GetOrdnungsZahl())];
      ASSERT_NE(other, nullptr) << item->GetOrdnungsZahl();
      EXPECT_EQ(other->GetObjId(), item->GetObjId());
      const auto columns = CaptureColumns(item);
      const auto read = CaptureColumns(other);
      for (const auto& [column, value] : columns) {
        auto it = read.find(column);
        ASSERT_NE(it, read.end()) << column;
        EXPECT_EQ(it->second, value) << item->GetOrdnungsZahl() << " " << column << ": " << value.Describe()
                                     << " read back as " << it->second.Describe();
      }
    }
  }

  OptionScope m_options;
};

TEST_F(LvItemDeleteAggr, ItemsDeletedBeforeTheFirstSaveWriteNoRow) {
  for (const KindCase& k : Kinds()) {
    SCOPED_TRACE(k.name);
    LvProject project;
    ZRLV* lv = project.AddAnyLV(k.kind, k.name);
    ZRLVItem* root = Root(lv);
    ZRLVLeistungsItem* g1 = Add(k, lv, root, true, "01");
    ZRLVLeistungsItem* p1 = Add(k, lv, g1, false, "01.0010");
    ZRLVLeistungsItem* p2 = Add(k, lv, g1, false, "01.0020");
    ZRLVLeistungsItem* g2 = Add(k, lv, root, true, "02");
    Add(k, lv, g2, false, "02.0010");
    Add(k, lv, g2, false, "02.0020");
    // A single position, and a group with its positions.
    ASSERT_EQ(lv->DeleteItemWithChildren(p2), 1);
    ASSERT_EQ(lv->DeleteItemWithChildren(g2), 1);
    EXPECT_EQ(MemberCount(lv), 3u);  // the root, 01, 01.0010
    ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
    EXPECT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01", "01.0010"}));
    EXPECT_EQ(Shape(lv->GetLVItemTree()->GetRoot()), "01[01.0010]");
    ExpectReopened(project, lv, {g1, p1}, "01[01.0010]");
    // A second save changes nothing.
    p1->SetKurzText("Neu");
    ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
    EXPECT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01", "01.0010"}));
    ExpectReopened(project, lv, {g1, p1}, "01[01.0010]");
  }
}

TEST_F(LvItemDeleteAggr, SavedItemsAreDeletedInTheFileNewOnesWriteNoRow) {
  for (const KindCase& k : Kinds()) {
    SCOPED_TRACE(k.name);
    LvProject project;
    ZRLV* lv = project.AddAnyLV(k.kind, k.name);
    ZRLVItem* root = Root(lv);
    ZRLVLeistungsItem* g1 = Add(k, lv, root, true, "01");
    ZRLVLeistungsItem* p1 = Add(k, lv, g1, false, "01.0010");
    ZRLVLeistungsItem* p2 = Add(k, lv, g1, false, "01.0020");
    ZRLVLeistungsItem* g2 = Add(k, lv, root, true, "02");
    Add(k, lv, g2, false, "02.0010");
    ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
    ASSERT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01", "01.0010", "01.0020", "02", "02.0010"}));

    // New since the save: one deleted alone, one with the saved group it
    // stands in, and a group with a position that stays.
    ZRLVLeistungsItem* p3 = Add(k, lv, g1, false, "01.0030");
    Add(k, lv, g2, false, "02.0020");
    ZRLVLeistungsItem* g3 = Add(k, lv, root, true, "03");
    ZRLVLeistungsItem* r1 = Add(k, lv, g3, false, "03.0010");
    ASSERT_EQ(lv->DeleteItemWithChildren(p3), 1);
    ASSERT_EQ(lv->DeleteItemWithChildren(p2), 1);
    ASSERT_EQ(lv->DeleteItemWithChildren(g2), 1);
    ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
    EXPECT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01", "01.0010", "03", "03.0010"}));
    EXPECT_EQ(MemberCount(lv), 5u);
    ExpectReopened(project, lv, {g1, p1, g3, r1}, "01[01.0010] 03[03.0010]");
  }
}

// Positions with an estimate tree: the lines of a position deleted before
// its first save write no row, those of a saved one are deleted with it.
TEST_F(LvItemDeleteAggr, EstimateLinesGoWithTheirPosition) {
  const KindCase k = Kinds()[0];
  LvProject project;
  ZRLV* lv = project.AddAnyLV(k.kind, k.name);
  ZRLVLeistungsItem* g1 = Add(k, lv, Root(lv), true, "01");
  auto withLines = [&](const char* oz) {
    ZRLVLeistungsItem* pos = Add(k, lv, g1, false, oz);
    auto* root = new ZRLVKostenAnsatzRoot;
    pos->SetKostenAnsatzTree(root);
    root->SetPosition(pos);
    for (double quantity : {2.0, 3.0}) {
      auto* line = new ZRLVKostenAnsatzItem;
      root->AddChild(line);
      line->SetMenge(ZRNumber(quantity), 0);
    }
    return pos;
  };
  auto lineRows = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(project.GetPath().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM LVANSATZ", -1, &s, nullptr), SQLITE_OK);
    const int count = s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
  };
  ZRLVLeistungsItem* p1 = withLines("01.0010");
  ZRLVLeistungsItem* p2 = withLines("01.0020");
  ASSERT_EQ(lv->DeleteItemWithChildren(withLines("01.0030")), 1);
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
  EXPECT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01", "01.0010", "01.0020"}));
  EXPECT_EQ(lineRows(), 6);  // a root and two lines each
  ASSERT_EQ(lv->DeleteItemWithChildren(p2), 1);
  ASSERT_EQ(lv->DeleteItemWithChildren(withLines("01.0040")), 1);
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
  EXPECT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01", "01.0010"}));
  EXPECT_EQ(lineRows(), 3);
  ExpectReopened(project, lv, {g1, p1}, "01[01.0010]");
}

// The look-up by OZ and the list of items outside every breakdown reference
// point at items of the tree: a deleted item leaves them.
TEST_F(LvItemDeleteAggr, TheListsOverTheTreeForgetADeletedItem) {
  for (const KindCase& k : Kinds()) {
    SCOPED_TRACE(k.name);
    LvProject project;
    ZRLV* lv = project.AddAnyLV(k.kind, k.name);
    ZRLVLeistungsItem* g1 = Add(k, lv, Root(lv), true, "01");
    ZRLVLeistungsItem* p1 = Add(k, lv, g1, false, "01.0010");
    ZRString oz = "01.0010";
    ZRString note;
    ASSERT_EQ(lv->GetLvLeistungsItem(oz, 1, nullptr, note), p1);
    lv->CalculateGLDRest();
    ASSERT_EQ(lv->GetGLDRestArray().Find(p1), 2);  // after the root and the group
    ASSERT_EQ(lv->DeleteItemWithChildren(p1), 1);
    EXPECT_EQ(lv->GetLvLeistungsItem(oz, 0, nullptr, note), nullptr);
    EXPECT_EQ(lv->GetGLDRestArray().GetSize(), 2);
    ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
    EXPECT_EQ(StoredOzs(project), (std::vector<std::string>{"", "01"}));
  }
}

}  // namespace

}  // namespace lv_item_delete_test
