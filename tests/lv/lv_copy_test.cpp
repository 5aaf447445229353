// Copies of an LV take its settings, options and basic data, and never share
// what the LV owns and frees: tree, calculation object, wrapper, basic data.

#include <gtest/gtest.h>

#include <memory>

#include "common/ItemFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"

namespace lv_copy_test {

namespace {

class LvCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { korvel::test::SetItemResourceStrings(); }
};

TEST_F(LvCopyTest, CopyTakesSettingsButOwnsNothingOfTheSource) {
  auto source = std::make_unique<ZRLV>();
  source->SetName("Rohbau");
  source->SetOption(19935, 1);
  source->GetLVGrunddaten()->SetAuftraggeber("Stadt");
  ZRLVItemTree* sourceTree = source->GetLVItemTree();
  ASSERT_NE(sourceTree, nullptr);

  std::unique_ptr<ZRLV> copy(static_cast<ZRLV*>(source->Dup()));
  EXPECT_EQ(copy->GetName(), "Rohbau");
  EXPECT_EQ(copy->GetOption(19935), 1);
  ASSERT_NE(copy->GetLVGrunddaten(), source->GetLVGrunddaten());
  EXPECT_EQ(copy->GetLVGrunddaten()->GetAuftraggeber(), "Stadt");
  EXPECT_TRUE(copy->GetObjId() == ZRPObjId());

  // The copy builds its own tree on demand; changing the copy leaves the source alone.
  ZRLVItemTree* copyTree = copy->GetLVItemTree();
  ASSERT_NE(copyTree, nullptr);
  EXPECT_NE(copyTree, sourceTree);
  EXPECT_NE(copyTree->GetRoot(), sourceTree->GetRoot());
  copy->SetOption(19935, 2);
  copy->GetLVGrunddaten()->SetAuftraggeber("Land");
  EXPECT_EQ(source->GetOption(19935), 1);
  EXPECT_EQ(source->GetLVGrunddaten()->GetAuftraggeber(), "Stadt");

  // Both go their own ways (the sanitizer build sees any double free).
  source.reset();
  EXPECT_EQ(copy->GetLVItemTree(), copyTree);
}

TEST_F(LvCopyTest, AssignmentKeepsTheTargetsOwnTree) {
  ZRLV source;
  source.SetName("Quelle");
  source.SetOption(21954, 2);
  source.GetLVItemTree();
  ZRLV target;
  ZRLVItemTree* targetTree = target.GetLVItemTree();

  target = source;
  EXPECT_EQ(target.GetName(), "Quelle");
  EXPECT_EQ(target.GetOption(21954), 2);
  EXPECT_EQ(target.GetLVItemTree(), targetTree);
  EXPECT_NE(target.GetLVGrunddaten(), source.GetLVGrunddaten());
  EXPECT_EQ(target.GetLVGrunddaten()->GetLV(), &target);
}

}  // namespace

}  // namespace lv_copy_test
