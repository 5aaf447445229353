// The connection lookups of a breakdown tree whose reverse dictionary was
// never built: they answer what a walk of the tree finds, also after the tree
// or a leaf changed by other roads than the connect operations, and a
// position's groups come in tree order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace breakdown_gld_connection_lookup_test {

using namespace korvel::test;

namespace {

class GldLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "Rohbau");
    m_lv->realLoad = true;
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
    m_group = Stored<ZRLVGroup>("01", m_root, 0);
    m_p1 = Stored<ZRLVPosition>("01.1", m_group, 0);
    m_p2 = Stored<ZRLVPosition>("01.2", m_group, 1);
    m_p3 = Stored<ZRLVPosition>("01.3", m_group, 2);
    ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
    m_gld = new ZRGLD;
    m_gld->SetName("Bauabschnitte");
    m_lv->GetGLDAggr().Add(m_gld);
    m_gld->SetLV(m_lv);
    m_a = m_gld->AddGroup(nullptr, "A");
    m_b = m_gld->AddGroup(nullptr, "B");
    m_b1 = m_gld->AddGroup(m_b, "B1");
  }
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  ZRGLDTree& Tree() { return *m_gld->GetTree(); }
  // The position's leaf in the group (null when none).
  static ZRGLDPosItem* LeafIn(ZRGLDGroupItem* group, ZRLVItem* position) {
    for (int i = 0; i < group->GetNumChilds(); ++i)
      if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(group->ZRNode::GetChildAt(i)); leaf && leaf->GetBOItem() == position)
        return leaf;
    return nullptr;
  }

  OptionScope m_options;
  LvProject m_project;
  LvKindDouble* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition *m_p1 = nullptr, *m_p2 = nullptr, *m_p3 = nullptr;
  ZRGLD* m_gld = nullptr;
  ZRGLDGroupItem *m_a = nullptr, *m_b = nullptr, *m_b1 = nullptr;
};

// Connected to a later group first and to an earlier one then, a position
// names the earlier one first: the groups come in tree order.
TEST_F(GldLookup, APositionsGroupsComeInTreeOrder) {
  ASSERT_FALSE(Tree().IsGldPosDictInitialized());
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b1);
  Tree().ConnectLVItemWithGSGroup(m_p2, m_a);
  EXPECT_EQ(Tree().CheckCurrentLVGLDConnect(m_p1, nullptr), m_b1);
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b);
  EXPECT_EQ(Tree().GetGLDItemNrForLVItem(m_p1), 3);
  EXPECT_EQ(Tree().CheckCurrentLVGLDConnect(m_p1, nullptr), m_a);
  ZRPtrArray<ZRGLDGroupItem*> groups;
  Tree().GetGroupItemArrayForLVItem(m_p1, groups);
  ASSERT_EQ(groups.GetSize(), 3);
  EXPECT_EQ(groups.GetAt(0), m_a);
  EXPECT_EQ(groups.GetAt(1), m_b);
  EXPECT_EQ(groups.GetAt(2), m_b1);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p3), 0);
  EXPECT_FALSE(Tree().IsGldPosDictInitialized());
}

// A leaf moved, pointed at another position, switched off or deleted by
// other roads than the connect operations: the next questions see it.
TEST_F(GldLookup, AnswersFollowChangesMadeElsewhere) {
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  Tree().ConnectLVItemWithGSGroup(m_p2, m_b1);
  ASSERT_EQ(Tree().CheckCurrentLVGLDConnect(m_p1, nullptr), m_a);
  ASSERT_EQ(Tree().IsLVGLDConnect(m_p3), 0);

  // Moved by the tree's own links.
  ZRGLDPosItem* leaf1 = LeafIn(m_a, m_p1);
  ASSERT_NE(leaf1, nullptr);
  ASSERT_EQ(m_b->AddHeadChildNode(leaf1), 1);
  EXPECT_EQ(Tree().CheckCurrentLVGLDConnect(m_p1, nullptr), m_b);

  // Pointed at another position.
  ZRGLDPosItem* leaf2 = LeafIn(m_b1, m_p2);
  ASSERT_NE(leaf2, nullptr);
  leaf2->SetBOItem(m_p3);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p2), 0);
  EXPECT_EQ(Tree().CheckCurrentLVGLDConnect(m_p3, nullptr), m_b1);

  // Switched off, then on again.
  leaf2->SetActive(false);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p3), 0);
  leaf2->SetActive(true);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p3), 1);

  // Deleted through the tree.
  Tree().DeleteItem(leaf1, nullptr);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p1), 0);
  // A whole group with its leaves.
  m_gld->DeleteItemWithChildren(m_b);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p3), 0);
  EXPECT_FALSE(Tree().IsGldPosDictInitialized());
}

// What a fresh walk of the tree finds for the position: the nodes below the
// root that are no group and stand for it, in pre-order.
std::vector<ZRGLDItem*> WalkLeaves(ZRGLDItem* root, ZRLVItem* position) {
  std::vector<ZRGLDItem*> found;
  std::vector<ZRNode*> stack;
  for (int i = root->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(root->ZRNode::GetChildAt(i));
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    auto* item = dynamic_cast<ZRGLDItem*>(node);
    if (item && !item->IsGLDGroupItem() && item->IsLVItemReferenced() && item->GetBOItem() == position)
      found.push_back(item);
    for (int i = node->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
  }
  return found;
}

// Every node of the tree below the root, groups and leaves apart.
void Nodes(ZRGLDItem* root, std::vector<ZRGLDGroupItem*>& groups, std::vector<ZRGLDPosItem*>& leaves) {
  groups.clear();
  leaves.clear();
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* group = dynamic_cast<ZRGLDGroupItem*>(node)) groups.push_back(group);
    if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node)) leaves.push_back(leaf);
    for (int i = node->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
  }
}

// The first child of the node for which `is` holds, -1 when none.
template <class Is>
int FirstChild(ZRNode* node, Is is) {
  for (int i = 0; i < node->ZRNode::GetNumChilds(); ++i)
    if (is(node->ZRNode::GetChildAt(i))) return i;
  return -1;
}

// Groups added, deleted and moved, leaves moved, pointed elsewhere, switched
// off and on and disconnected between connects by object and by key: after
// every step each position's leaves are those a fresh walk finds, in its
// order, each node's first child group and holder leaf are those a search
// finds, and a connect puts its leaf right before the group's first child
// group.
TEST_F(GldLookup, AnswersStayThoseOfAFreshWalkWhileTheTreeChangesBetweenConnects) {
  std::vector<ZRLVPosition*> positions{m_p1, m_p2, m_p3};
  for (int i = 4; i <= 8; ++i)
    positions.push_back(Stored<ZRLVPosition>(("01." + std::to_string(i)).c_str(), m_group, i - 1));
  ZRGLDItem* root = m_gld->GetRoot();
  ASSERT_NE(root, nullptr);
  std::uint32_t seed = 12345;
  auto next = [&seed](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return n ? static_cast<std::size_t>((seed >> 8) % n) : 0;
  };
  std::vector<ZRGLDGroupItem*> groups;
  std::vector<ZRGLDPosItem*> leaves;
  int added = 0;
  for (int step = 0; step < 400; ++step) {
    Nodes(root, groups, leaves);
    ZRLVPosition* position = positions[next(positions.size())];
    ZRGLDGroupItem* group = groups[next(groups.size())];
    ZRGLDPosItem* leaf = leaves.empty() ? nullptr : leaves[next(leaves.size())];
    const std::size_t what = next(12);
    SCOPED_TRACE("step " + std::to_string(step) + ", change " + std::to_string(what));
    if (what <= 2) {
      const int before = group->GetNumChilds();
      Tree().ConnectLVItemWithGSGroup(position, group);
      if (group->GetNumChilds() > before) {
        // The new leaf stands right before the first child group, or last.
        const int firstGroup = FirstChild(group, [](ZRNode* n) { return dynamic_cast<ZRGLDGroupItem*>(n) != nullptr; });
        const int at = firstGroup < 0 ? group->GetNumChilds() - 1 : firstGroup - 1;
        auto* made = dynamic_cast<ZRGLDPosItem*>(group->ZRNode::GetChildAt(at));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetBOItem(), position);
      }
    } else if (what == 3) {
      Tree().ConnectGLDLVPos(position, group->GetKey());
    } else if (what == 4) {
      m_gld->AddGroup(next(3) == 0 ? nullptr : group, "N" + std::to_string(++added));
    } else if (what == 5 && groups.size() > 4 && next(3) == 0) {
      m_gld->DeleteItemWithChildren(group);
    } else if (what == 6) {
      // A group moved under another one (a move under its own subtree is refused).
      ZRGLDGroupItem* target = groups[next(groups.size())];
      if (next(2) == 0) {
        target->AddChildNode(group);
      } else {
        target->AddHeadChildNode(group);
      }
    } else if (what == 7 && leaf) {
      group->InsertChildNodeAt(static_cast<long>(next(static_cast<std::size_t>(group->GetNumChilds()) + 1)), leaf);
    } else if (what == 8 && leaf) {
      leaf->SetBOItem(position);
    } else if (what == 9 && leaf) {
      leaf->SetActive(!leaf->IsActive());
    } else if (what == 10) {
      Tree().DisconnectLVItemFromGSGroup(position);
    } else if (what == 11 && leaf && next(2) == 0) {
      Tree().DeleteItem(leaf, nullptr);
    }
    for (ZRLVPosition* p : positions) {
      const std::vector<ZRGLDItem*> walk = WalkLeaves(root, p);
      ZRPtrArray<ZRGLDItem*>* answer = Tree().GetGroupItemArrayForLVItem(p);
      std::vector<ZRGLDItem*> got;
      if (answer)
        for (int i = 0; i < answer->GetSize(); ++i) got.push_back(answer->GetAt(i));
      ASSERT_EQ(got, walk) << "position " << p->GetOrdnungsZahl();
      ASSERT_EQ(Tree().IsLVGLDConnect(p), walk.empty() ? 0 : 1);
    }
    Nodes(root, groups, leaves);
    for (ZRGLDGroupItem* g : groups) {
      ASSERT_EQ(g->FirstChildGroupIndex(),
                FirstChild(g, [](ZRNode* n) { return dynamic_cast<ZRGLDGroupItem*>(n) != nullptr; }));
      ASSERT_EQ(g->FirstHolderIndex(), FirstChild(g, [](ZRNode* n) {
                  auto* l = dynamic_cast<ZRGLDPosItem*>(n);
                  return l && l->IsHolder();
                }));
    }
  }
  EXPECT_FALSE(Tree().IsGldPosDictInitialized());
}

}  // namespace

}  // namespace breakdown_gld_connection_lookup_test
