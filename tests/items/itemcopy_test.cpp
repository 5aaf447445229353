// Copies of the item kinds: Dup makes a new item of the same class that stands
// in no tree, starts a new persistent identity and shares nothing its source
// deletes (children, cost-estimate tree, calc values). Both may then be
// destroyed independently.

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "common/ItemFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVPosItem.h"
#include "subcontract/ZRLVNUGroup.h"

namespace items_itemcopy_test {

namespace {

// The item tree is never copied: its items belong to the LV's aggregates.
static_assert(!std::is_copy_constructible_v<ZRLVItemTree>);

template <class T>
class ItemDupTest : public ::testing::Test {};

using Kinds = ::testing::Types<ZRLVLeistungsItem, ZRLVPosItem, ZRLVPosition, ZRLVInternPosition, ZRLVGroup,
                               ZRLVTextPosition, ZRLVNUGroup, ZRLVRoot>;
TYPED_TEST_SUITE(ItemDupTest, Kinds);

TYPED_TEST(ItemDupTest, DupIsANewItemOfTheClassWithoutLinksOrOwnedObjects) {
  korvel::test::SetItemResourceStrings();
  korvel::test::ItemTree tree;
  auto* source = new TypeParam;
  tree.Root()->AddChild(source);
  source->AddChild(new ZRLVInternPosition);
  source->SetOrdnungsZahl("01.0010");
  source->SetChildNum(5);
  source->SetParentRef(tree.Root());
  source->SetWeitergabeStatus(3);
  source->SetCalcValues(new ZRLVCalcValuesOfLVItem);
  source->SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
  source->IncrRefCounter();

  std::unique_ptr<ZRLVItem> copy(dynamic_cast<ZRLVItem*>(source->Dup()));
  ASSERT_NE(copy, nullptr);
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(copy.get());
  ASSERT_NE(service, nullptr);

  EXPECT_NE(copy.get(), source);
  EXPECT_TRUE(IsSameRuntimeClass(copy->GetRuntimeClass(), source->GetRuntimeClass()));
  const ZRLVItem& copied = *copy;
  EXPECT_EQ(typeid(copied), typeid(*source));
  EXPECT_EQ(copy->GetClassId(), source->GetClassId());
  EXPECT_EQ(service->GetOrdnungsZahl(), "01.0010");
  EXPECT_EQ(copy->ZRNode::GetParent(), nullptr);
  EXPECT_EQ(copy->ZRNode::GetNumChilds(), 0);
  EXPECT_EQ(copy->GetChildNum(), 0);
  EXPECT_EQ(copy->GetParentRef(), nullptr);
  EXPECT_EQ(copy->GetWeitergabeStatus(), 0);
  EXPECT_EQ(copy->GetCalcValues(), nullptr);
  EXPECT_EQ(service->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(copy->GetRefCounter(), 0);
  EXPECT_FALSE(copy->IsStored());

  // The source keeps everything it owns.
  EXPECT_EQ(source->ZRNode::GetNumChilds(), 1);
  EXPECT_NE(source->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_NE(source->GetCalcValues(), nullptr);
  // Both go their own ways: the copy now, the source with its tree.
  copy.reset();
  source->DecrRefCounter();
}

// The item base and the cost-estimate lines copy their item part the same
// way: a new item of the very class, in no tree, without parent reference,
// child number, pass-on status or calc values.
template <class T>
class ItemBaseDupTest : public ::testing::Test {};

using BaseKinds = ::testing::Types<ZRLVItem, ZRLVKostenAnsatzItem, ZRLVKostenAnsatzRoot>;
TYPED_TEST_SUITE(ItemBaseDupTest, BaseKinds);

TYPED_TEST(ItemBaseDupTest, DupStartsANewItemOfTheSameClass) {
  korvel::test::SetItemResourceStrings();
  korvel::test::ItemTree tree;
  auto* source = new TypeParam;
  tree.Root()->AddChild(source);
  source->AddChild(new TypeParam);
  source->SetChildNum(3);
  source->SetParentRef(tree.Root());
  source->SetWeitergabeStatus(2);
  source->SetCalcValues(new ZRLVCalcValuesOfLVItem);

  std::unique_ptr<ZRLVItem> copy(dynamic_cast<ZRLVItem*>(source->Dup()));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), source);
  const ZRLVItem& copied = *copy;
  EXPECT_EQ(typeid(copied), typeid(*source));
  EXPECT_EQ(copy->ZRNode::GetParent(), nullptr);
  EXPECT_EQ(copy->ZRNode::GetNumChilds(), 0);
  EXPECT_EQ(copy->GetChildNum(), 0);
  EXPECT_EQ(copy->GetParentRef(), nullptr);
  EXPECT_EQ(copy->GetWeitergabeStatus(), 0);
  EXPECT_EQ(copy->GetCalcValues(), nullptr);
  EXPECT_FALSE(copy->IsStored());
  EXPECT_EQ(source->ZRNode::GetNumChilds(), 1);
  EXPECT_NE(source->GetCalcValues(), nullptr);
}

// A copy taken into the tree is counted like any new item, and deleting it
// leaves its source alone.
class ItemDupInTreeTest : public korvel::test::ItemFixture {};

TEST_F(ItemDupInTreeTest, DuplicatedSubtreeRootEntersTheTreeAlone) {
  ZRLVItemTree itemTree(Lv());
  itemTree.SetRoot(Tree().Root());
  ZRLVGroup* group = Tree().AddGroup(Tree().Root(), "01");
  Tree().AddPosition(group, "01.0010");
  itemTree.CountItems();

  auto* copy = static_cast<ZRLVGroup*>(group->Dup());
  ASSERT_EQ(itemTree.AddChild(Tree().Root(), copy), 1);
  EXPECT_EQ(itemTree.GetNumGroups(), 2);
  EXPECT_EQ(itemTree.GetNumPositions(), 1);
  itemTree.DeleteItemWithChildren(copy, true);
  EXPECT_EQ(itemTree.GetNumGroups(), 1);
  EXPECT_EQ(group->ZRNode::GetNumChilds(), 1);
}

}  // namespace

}  // namespace items_itemcopy_test
