// Moves in a breakdown structure (GLD) reach the file: a node moved by any
// of the tree's operations (the node's, the tree's and the root's
// AddChildNode, sorting by OZ, a move followed by a deletion) comes back
// where it stood in memory when its LV is saved and read again over a new
// connection; so does every connection of the LV's positions.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVSample.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace breakdown_gld_moves_test {

using namespace korvel::test;

namespace {

ZRGLD* FirstGld(ZRLV* lv) {
  ZRPtrArray<ZRGLD*> glds;
  lv->GetGLDSYSArray(glds);
  return glds.GetSize() > 0 ? glds.GetAt(0) : nullptr;
}

std::string OzOf(ZRLVItem* item) {
  auto* leist = dynamic_cast<ZRLVLeistungsItem*>(item);
  return leist ? std::string(leist->GetOrdnungsZahl()) : std::string("?");
}

// The tree below the root in pre-order, one line per node: "G key" for a
// group, "H" for a holder leaf, "L oz share" for a leaf of an LV item.
std::vector<std::string> Shape(ZRGLD* gld) {
  std::vector<std::string> out;
  ZRGLDItem* root = gld ? gld->GetRoot() : nullptr;
  if (!root) return out;
  std::vector<std::pair<ZRGLDItem*, int>> work;
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) work.push_back({ZRGLDItem::FromNode(root->ZRNode::GetChildAt(i)), 1});
  while (!work.empty()) {
    auto [node, depth] = work.back();
    work.pop_back();
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node)) {
      line += "G " + std::string(g->GetKey());
    } else if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node)) {
      line += leaf->IsHolder() ? std::string("H")
                               : "L " + OzOf(leaf->GetBOItem()) + " " + std::string(leaf->GetAnteil().Output());
    } else {
      line += "?";
    }
    out.push_back(line);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      work.push_back({ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)), depth + 1});
  }
  return out;
}

// Every position and internal position of the LV in tree order.
std::vector<ZRLVItem*> PositionsOf(ZRLV* lv) {
  std::vector<ZRLVItem*> out;
  std::vector<ZRNode*> work{lv->GetLVItemTree()->GetRoot()};
  while (!work.empty()) {
    ZRNode* node = work.back();
    work.pop_back();
    if (ZRLVItem* item = ZRLVItem::FromNode(node); item && (item->IsLVItemPosition() || item->IsLVItemInternPosition()))
      out.push_back(item);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) work.push_back(node->GetChildAt(i));
  }
  return out;
}

// Each position's OZ with the keys of the groups it is connected to.
std::map<std::string, std::vector<std::string>> Connections(ZRLV* lv, ZRGLD* gld) {
  std::map<std::string, std::vector<std::string>> out;
  for (ZRLVItem* item : PositionsOf(lv)) {
    ZRPtrArray<ZRGLDGroupItem*> groups;
    gld->GetTree()->GetGroupItemArrayForLVItem(item, groups);
    auto& keys = out[OzOf(item)];
    for (int i = 0; i < groups.GetSize(); ++i) keys.push_back(std::string(groups.GetAt(i)->GetKey()));
  }
  return out;
}

ZRGLDItem* GroupByKey(ZRGLD* gld, const char* key) {
  for (ZRHierBOItem* node : gld->GetTree()->PreOrder())
    if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node); g && g->GetKey() == key) return g;
  return nullptr;
}

// The leaf of the LV item with the OZ (the first in pre-order).
ZRGLDPosItem* LeafOf(ZRGLD* gld, const char* oz) {
  for (ZRHierBOItem* node : gld->GetTree()->PreOrder())
    if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node); leaf && !leaf->IsHolder() && OzOf(leaf->GetBOItem()) == oz)
      return leaf;
  return nullptr;
}

ZRLVItem* ItemOf(ZRLV* lv, const char* oz) {
  for (ZRLVItem* item : PositionsOf(lv))
    if (OzOf(item) == oz) return item;
  return nullptr;
}

// What the user is told while the test runs (an unresolved row, say).
class MessageLog {
 public:
  MessageLog() {
    m_previous = SetMessageSink([this](const ZRUserMessage& m) {
      texts.push_back(std::string(m.text));
      return 1;
    });
  }
  ~MessageLog() { SetMessageSink(m_previous); }
  std::vector<std::string> texts;

 private:
  ZRMessageSink m_previous;
};

// The sample saved into an offer LV of a project file; each Open reads it
// back over a new connection.
class GldMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCostResourceStrings();
    m_lv = m_project.AddAnyLV(LvKind::Angebot, "LV");
    korvel::SaveSampleLV(*m_project.GetDatabase(), *m_lv, 0);
    m_id = m_lv->GetObjId();
  }
  void TearDown() override {
    theCurrencyConversionManager.Reset();
    korvel::host::ClearResourceStrings();
  }
  ZRLV* Open() {
    m_dbs.push_back(ZRDatabase::Open(ZRString(m_project.GetPath().string())));
    auto* lv = dynamic_cast<ZRLV*>(m_dbs.back()->LoadObject(m_id));
    EXPECT_NE(lv, nullptr);
    return lv;
  }
  // Saves the LV through its own connection, reads it over a new one and
  // compares the GLD and every connection with the ones in memory; answers
  // the LV read anew.
  ZRLV* SaveAndCompare(ZRLV* lv, const std::string& what) {
    SCOPED_TRACE(what);
    ZRGLD* gld = FirstGld(lv);
    const auto shape = Shape(gld);
    const auto connections = Connections(lv, gld);
    EXPECT_EQ(lv->GetDatabase()->Save(lv), 1);
    // The save leaves nothing marked, and reading marks nothing.
    EXPECT_FALSE(gld->IsModified());
    MessageLog log;
    ZRLV* back = Open();
    ZRGLD* backGld = FirstGld(back);
    EXPECT_NE(backGld, nullptr);
    if (!backGld) return back;
    EXPECT_EQ(Shape(backGld), shape);
    EXPECT_EQ(Connections(back, backGld), connections);
    EXPECT_EQ(log.texts, std::vector<std::string>{});
    EXPECT_FALSE(backGld->IsModified());
    return back;
  }

  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRPObjId m_id;
  std::vector<std::unique_ptr<ZRDatabase>> m_dbs;
};

}  // namespace

// The moves of the sample's GLD "Bauabschnitte" (A(01.0010 01.0020)
// B(B1(02.01.0010 02.01.0020))) that went lost at the save, each on a fresh
// reading of the sample.
TEST_F(GldMoves, EachMoveComesBackWhereItStood) {
  struct Case {
    const char* name;
    void (*move)(ZRLV*, ZRGLD*);
  };
  const Case cases[] = {
      {"the node's AddChildNode moves a leaf up",
       [](ZRLV*, ZRGLD* gld) { GroupByKey(gld, "B")->AddChildNode(LeafOf(gld, "02.01.0010")); }},
      {"the tree's AddChildNode moves a leaf up",
       [](ZRLV*, ZRGLD* gld) { gld->GetTree()->AddChildNode(GroupByKey(gld, "B"), LeafOf(gld, "02.01.0010")); }},
      {"the root's AddChildNode puts A behind B",
       [](ZRLV*, ZRGLD* gld) { gld->GetRoot()->AddChildNode(GroupByKey(gld, "A")); }},
      {"a leaf moved to the first place of another group",
       [](ZRLV*, ZRGLD* gld) { GroupByKey(gld, "A")->AddHeadChildNode(LeafOf(gld, "02.01.0020")); }},
      {"a leaf moved, then its former group deleted",
       [](ZRLV*, ZRGLD* gld) {
         GroupByKey(gld, "B")->AddChildNode(LeafOf(gld, "02.01.0010"));
         gld->DeleteItemWithChildren(GroupByKey(gld, "B1"));
       }},
      {"internal positions connected, then the group sorted by OZ",
       [](ZRLV* lv, ZRGLD* gld) {
         ZRGLDTree* tree = gld->GetTree();
         auto* a = dynamic_cast<ZRGLDGroupItem*>(GroupByKey(gld, "A"));
         ZRLVItem* position = ItemOf(lv, "01.0020");
         ASSERT_NE(position, nullptr);
         ASSERT_GT(position->GetNumChilds(), 1);
         for (int i = 0; i < position->GetNumChilds(); ++i)
           tree->ConnectLVInternItemWithGSGroup(ZRLVItem::FromNode(position->GetChildAt(i)), a);
         tree->SortByOZ(a);
       }},
      {"internal positions connected and saved, then the group sorted by OZ twice",
       [](ZRLV* lv, ZRGLD* gld) {
         ZRGLDTree* tree = gld->GetTree();
         auto* a = dynamic_cast<ZRGLDGroupItem*>(GroupByKey(gld, "A"));
         ZRLVItem* position = ItemOf(lv, "01.0020");
         ASSERT_NE(position, nullptr);
         for (int i = position->GetNumChilds() - 1; i >= 0; --i)
           tree->ConnectLVInternItemWithGSGroup(ZRLVItem::FromNode(position->GetChildAt(i)), a);
         ASSERT_EQ(lv->GetDatabase()->Save(lv), 1);
         tree->SortByOZ(a);
         ASSERT_EQ(lv->GetDatabase()->Save(lv), 1);
         tree->SortByOZ(gld->GetRoot());
       }},
  };
  for (const Case& c : cases) {
    ZRLV* lv = Open();
    ZRGLD* gld = FirstGld(lv);
    ASSERT_NE(gld, nullptr);
    c.move(lv, gld);
    EXPECT_TRUE(gld->IsModified()) << c.name;
    SaveAndCompare(lv, c.name);
  }
}

// A long random sequence of tree operations (connections, moves of leaves
// and groups by every road, sorting, deletions, copies of subtrees), with a
// save and a reading over a new connection after each phase; the next phase
// works on what was read.
TEST_F(GldMoves, RandomOperationsSurviveEverySave) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state](std::size_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::size_t>(state % n);
  };
  int newKeys = 0;
  ZRLV* lv = Open();
  for (int phase = 0; phase < 20; ++phase) {
    ZRGLD* gld = FirstGld(lv);
    ASSERT_NE(gld, nullptr);
    ZRGLDTree* tree = gld->GetTree();
    std::string trace;
    for (int step = 0; step < 15; ++step) {
      std::vector<ZRGLDGroupItem*> groups;
      std::vector<ZRGLDPosItem*> leaves;
      for (ZRHierBOItem* node : tree->PreOrder()) {
        if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node)) groups.push_back(g);
        if (auto* l = dynamic_cast<ZRGLDPosItem*>(node); l && !l->IsHolder()) leaves.push_back(l);
      }
      const std::vector<ZRLVItem*> items = PositionsOf(lv);
      ZRGLDItem* root = gld->GetRoot();
      auto anyGroup = [&]() -> ZRGLDGroupItem* { return groups.empty() ? nullptr : groups[next(groups.size())]; };
      // A new parent for the group: the root or a group outside its subtree.
      auto parentFor = [&](ZRGLDItem* moved) -> ZRGLDItem* {
        std::vector<ZRGLDItem*> candidates{root};
        for (ZRGLDGroupItem* g : groups) {
          bool below = false;
          for (ZRNode* p = g; p; p = p->GetParent()) below = below || p == moved;
          if (!below) candidates.push_back(g);
        }
        return candidates[next(candidates.size())];
      };
      const std::size_t op = next(12);
      trace += std::to_string(op) + " ";
      ZRGLDGroupItem* group = anyGroup();
      switch (op) {
        case 0: {  // a connection (internal positions under the group's holder)
          ZRLVItem* item = items[next(items.size())];
          if (!group) break;
          if (item->IsLVItemInternPosition()) {
            tree->ConnectLVInternItemWithGSGroup(item, group);
          } else {
            tree->ConnectLVItemWithGSGroup(item, group);
          }
          break;
        }
        case 1: {  // a position moved by key
          ZRLVItem* item = items[next(items.size())];
          if (group && item->IsLVItemPosition()) tree->ConnectGLDLVPos(item, group->GetKey());
          break;
        }
        case 2:  // a leaf moved with the node's AddChildNode
          if (group && !leaves.empty()) group->AddChildNode(leaves[next(leaves.size())]);
          break;
        case 3:  // a leaf moved with the tree's AddChildNode
          if (group && !leaves.empty()) tree->AddChildNode(group, leaves[next(leaves.size())]);
          break;
        case 4:  // a group moved by the node, the tree or the root
          if (group) {
            ZRGLDItem* parent = parentFor(group);
            switch (next(3)) {
              case 0: parent->AddChildNode(group); break;
              case 1: tree->AddChildNode(parent, group); break;
              default: root->AddChildNode(group); break;
            }
          }
          break;
        case 5:  // a group put before another node
          if (group && groups.size() > 1) {
            ZRGLDGroupItem* sibling = anyGroup();
            bool below = false;
            for (ZRNode* p = sibling; p; p = p->GetParent()) below = below || p == group;
            if (!below) tree->InsertSiblingBefore(sibling, group);
          }
          break;
        case 6:  // sorted by OZ
          tree->SortByOZ(next(4) == 0 ? root : group);
          break;
        case 7:  // a group deleted with its subtree
          if (group && groups.size() > 3) gld->DeleteItemWithChildren(group);
          break;
        case 8:  // a leaf deleted, or a position disconnected
          if (!leaves.empty()) {
            ZRGLDPosItem* leaf = leaves[next(leaves.size())];
            if (next(2) == 0)
              tree->DeleteItem(leaf, nullptr);
            else
              tree->DisconnectLVItemFromGSGroup(leaf->GetBOItem());
          }
          break;
        case 9: {  // a new group
          ZRGLDItem* parent = next(3) == 0 ? root : static_cast<ZRGLDItem*>(group ? group : root);
          gld->AddGroup(parent, ZRString("N" + std::to_string(++newKeys)));
          break;
        }
        case 10: {  // a subtree copied under another parent, with keys of its own
          if (!group) break;
          ZRGLDItem* copy = nullptr;
          ZRGLD::CopyGLDTree(group, copy, nullptr);
          if (!copy) break;
          std::vector<ZRGLDItem*> work{copy};
          while (!work.empty()) {
            ZRGLDItem* node = work.back();
            work.pop_back();
            if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node)) g->SetKey(ZRString("C" + std::to_string(++newKeys)), 1);
            for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)));
          }
          gld->AddChild(parentFor(nullptr), copy);
          tree->UpdateKeyDictionary();
          break;
        }
        default:  // a move and then the deletion of the leaf's former group
          if (!leaves.empty() && group) {
            ZRGLDPosItem* leaf = leaves[next(leaves.size())];
            auto* former = dynamic_cast<ZRGLDGroupItem*>(leaf->GetGLDParent());
            group->AddChildNode(leaf);
            if (former && former != group && groups.size() > 3) {
              bool above = false;
              for (ZRNode* p = group; p; p = p->GetParent()) above = above || p == former;
              if (!above) gld->DeleteItemWithChildren(former);
            }
          }
          break;
      }
    }
    lv = SaveAndCompare(lv, "phase " + std::to_string(phase) + ": " + trace);
    if (HasFailure()) return;
  }
}

}  // namespace breakdown_gld_moves_test
