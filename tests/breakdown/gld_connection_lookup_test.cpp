// The connection lookups of a breakdown tree whose reverse dictionary was
// never built: they answer what a walk of the tree finds, also after the tree
// or a leaf changed by other roads than the connect operations, and a
// position's groups come in tree order.

#include <gtest/gtest.h>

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

}  // namespace

}  // namespace breakdown_gld_connection_lookup_test
