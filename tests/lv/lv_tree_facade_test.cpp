// The LV's facade over its item tree and its item factories.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/ItemFixture.h"
#include "common/LvFixture.h"
#include "common/StructuralFixture.h"
#include "items/ZRLVException.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"

namespace korvel::test::lv_tree_facade_test {
namespace {

// ---- without a loaded tree ------------------------------------------------------------------

TEST(LvTreeFacade, EditsWithoutLoadedTreeRaiseUnderTheirOwnNameAndLoadNothing) {
  // The four items live on the stack and are never put into a tree. Each edit is expected to throw
  // before it could link or take over one of them.
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  ZRLVPosition position;
  ZRLVGroup group;
  ZRLVInternPosition intern;
  ZRLVTextPosition text;
  // Each row pairs an edit with the method name the exception must carry, so an edit that passes
  // its work on to another one still has to report its own name.
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"InsertSiblingBefore", [&] { lv->InsertSiblingBefore(&position, &text); }},
      {"InsertSiblingAfter", [&] { lv->InsertSiblingAfter(&position, &text); }},
      {"AddChild", [&] { lv->AddChild(&group, &text); }},
      {"InsertChildAt", [&] { lv->InsertChildAt(0, &group, &text); }},
      {"PositionToGroup", [&] { lv->PositionToGroup(&position, 1); }},
      {"GroupToPosition", [&] { lv->GroupToPosition(&group); }},
      {"InternPositionToPosition", [&] { lv->InternPositionToPosition(&intern); }},
      {"PositionToInternPosition", [&] { lv->PositionToInternPosition(&position); }},
      {"InternPositionToGroup", [&] { lv->InternPositionToGroup(&intern, 1); }},
      {"ItemToTextPos", [&] { lv->ItemToTextPos(&position); }},
      {"TextItemToPosition", [&] { lv->TextItemToPosition(&text); }},
      {"TextItemToGroup", [&] { lv->TextItemToGroup(&text); }},
      {"TextItemToInternPosition", [&] { lv->TextItemToInternPosition(&text); }},
  };
  for (const auto& [name, edit] : edits) {
    // The same assertions run for every row, so the trace adds the name of the edit to a failure
    // message.
    SCOPED_TRACE(name);
    try {
      edit();
      ADD_FAILURE() << "no exception";
    } catch (const ZRLVException& e) {
      EXPECT_EQ(e.GetMethodText(), name);
      EXPECT_EQ(e.GetText(), "fehlender LV Tree");
    }
    // Checked inside the loop on purpose: if one edit loaded the tree as a side effect, the rows
    // after it would no longer test the case without a tree.
    EXPECT_EQ(lv->IsItemTreeLoaded(), 0);
    EXPECT_EQ(Spy(lv)->loadTreeCalls, 0);
  }
  // ChangeLevel is not in the table because it answers 0 here instead of throwing. It must not
  // load the tree either.
  EXPECT_EQ(lv->ChangeLevel(&position, 1), 0);
  EXPECT_EQ(lv->IsItemTreeLoaded(), 0);
  // The deletion loads the tree and answers 1.
  EXPECT_EQ(lv->DeleteItemWithChildren(nullptr), 1);
  EXPECT_EQ(lv->IsItemTreeLoaded(), 1);
}

// ---- with a tree -------------------------------------------------------------------------------

// An LV that records the GLD switch and can refuse changes.
class RecordingLv : public ZRLV {
 public:
  // The values passed to the switch in call order, so a test can see that it was turned on and off
  // again, which the final state alone would not show.
  std::vector<int> switches;
  int allowModify = 1;
  void SetDoNotDeleteGLDPosItems(unsigned char on) override {
    // The call is recorded and still passed on, so GetDoNotDeleteGLDPosItems keeps answering from
    // the real state.
    switches.push_back(on);
    ZRLV::SetDoNotDeleteGLDPosItems(on);
  }
  // With allowModify at 0, changes of any kind are refused. Otherwise the answer of ZRLV stands,
  // so the real rules stay in force.
  int IsModifyAllowed(int kind) override { return allowModify ? ZRLV::IsModifyAllowed(kind) : 0; }
};

// Gives each test an LV with a ready tree: root, group "01" and position "01.0010". The item
// helper supplies the root, the tree is given that root, and the LV is then given the tree, so
// nothing is loaded from a database. m_lv must stay the first member, because the two others are
// built with its address and have to be destroyed before it.
class LvFacadeTest : public ::testing::Test {
 protected:
  LvFacadeTest() : m_items(&m_lv), m_tree(&m_lv) {
    m_tree.SetRoot(m_items.Root());
    m_lv.SetLVItemTree(&m_tree);
    m_group = m_items.AddGroup(m_items.Root(), "01");
    m_position = m_items.AddPosition(m_group, "01.0010");
  }
  // The tree is a member of the fixture and is destroyed before m_lv. Without this line the LV
  // would still point to it when its own destructor runs.
  ~LvFacadeTest() override { m_lv.SetLVItemTree(nullptr); }

  RecordingLv m_lv;
  ItemTree m_items;
  ZRLVItemTree m_tree;
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition* m_position = nullptr;
};

// The first half shows that the facade hands on the tree's answer 1. The second half turns changes
// off and runs insertions, conversions, a level change and a deletion, which must answer 0 or null
// and leave the structure alone.
TEST_F(LvFacadeTest, InsertionsPassTheTreesAnswerAndARefusedLvChangesNothing) {
  auto* added = new ZRLVPosition;
  EXPECT_EQ(m_lv.AddChild(m_group, added), 1);
  EXPECT_EQ(added->GetParentItem(), m_group);
  auto* before = new ZRLVPosition;
  EXPECT_EQ(m_lv.InsertSiblingBefore(m_position, before), 1);
  // m_position was the first child of the group, so the item inserted before it takes index 0.
  EXPECT_EQ(m_group->IndexOfChild(before), 0);

  m_lv.allowModify = 0;
  // This item can live on the stack because a refused insertion must not link it. Its parent is
  // checked to be still null after three attempts.
  ZRLVPosition refused;
  EXPECT_EQ(m_lv.AddChild(m_group, &refused), 0);
  EXPECT_EQ(m_lv.InsertSiblingAfter(m_position, &refused), 0);
  EXPECT_EQ(m_lv.InsertChildAt(0, m_group, &refused), 0);
  EXPECT_EQ(refused.GetParentItem(), nullptr);
  EXPECT_EQ(m_lv.PositionToGroup(m_position, 1), nullptr);
  EXPECT_EQ(m_lv.PositionToInternPosition(m_position), nullptr);
  EXPECT_EQ(m_lv.ChangeLevel(m_position, -1), 0);
  EXPECT_EQ(m_lv.DeleteItemWithChildren(m_position), 0);
  EXPECT_EQ(m_position->GetParentItem(), m_group);
  // The three children are m_position, added and before. The refused calls neither added nor
  // removed one.
  EXPECT_EQ(m_group->GetNumChilds(), 3);
}

// The recorded values {1, 0} show that the switch is on during the conversion and off afterwards.
// Leaving it on would also affect later deletions on the same LV.
TEST_F(LvFacadeTest, PositionToInternPositionKeepsGldItemsForTheConversionOnly) {
  ZRLVPosition* second = m_items.AddPosition(m_group, "01.0020");
  ZRLVInternPosition* intern = m_lv.PositionToInternPosition(second);
  ASSERT_NE(intern, nullptr);
  EXPECT_EQ(m_lv.switches, (std::vector<int>{1, 0}));
  EXPECT_EQ(m_lv.GetDoNotDeleteGLDPosItems(), 0);
}

// ---- factories -------------------------------------------------------------------------------------

struct ReportingCase {
  const char* option;
  char flag;  // 0: the constructor's default
  int lmiLevel;
};

TEST(LvItemFactories, NewPositionOfAnOrderLvFollowsOption21320) {
  const ZRLVPosition plain;
  // Read from a plain position instead of being written down here, so the rows that expect the
  // default follow the constructor if it changes.
  const char defaultFlag = plain.GetFlagChar(17);
  // The rows "25" and "2" belong together: both give flag 'X', but only the first one has a second
  // digit, and that gives level 5 instead of 0. The row "3" leaves the flag as the constructor set
  // it.
  const ReportingCase cases[] = {{"25", 'X', 5}, {"0", '1', 0}, {"1", '0', 0}, {"", '1', 0}, {"3", 0, 0},
                                 {"2", 'X', 0}};
  for (const ReportingCase& c : cases) {
    SCOPED_TRACE(c.option);
    OptionScope options;
    // The option is set before the LV is created, and the scope object is new in each round, so no
    // row starts with the value of the one before.
    options.Set(21320, c.option);
    LvProject project;
    ZRLV* order = project.AddSpyLV(LvKind::Auftrag);
    std::unique_ptr<ZRLVPosition> position(order->CreatePosition());
    EXPECT_EQ(position->GetFlagChar(17), c.flag ? c.flag : defaultFlag);
    EXPECT_EQ(position->GetLMILevel(), c.lmiLevel);
    // Other kinds read no option.
    std::unique_ptr<ZRLVPosition> offer(project.AddSpyLV(LvKind::Angebot)->CreatePosition());
    EXPECT_EQ(offer->GetFlagChar(17), defaultFlag);
  }
}

// A template of the wrong kind is answered with null and not with an exception, so callers of
// these factories have to check the result.
TEST(LvItemFactories, TemplatesOfAnotherKindGiveNull) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  ZRLVGroup group;
  ZRLVTextPosition text;
  ZRLVInternPosition intern;
  ZRLVPosition position;
  EXPECT_EQ(lv->CreatePosition(&group), nullptr);
  EXPECT_EQ(lv->CreatePosition(&text), nullptr);
  EXPECT_EQ(lv->CreateInternPosition(&group), nullptr);
  EXPECT_EQ(lv->CreateInternPosition(&text), nullptr);
  EXPECT_EQ(lv->CreateGroup(&position), nullptr);
  EXPECT_EQ(lv->CreateTextPosition(&position), nullptr);
  // A position is built from an internal position and the other way round.
  std::unique_ptr<ZRLVPosition> fromIntern(lv->CreatePosition(&intern));
  EXPECT_NE(fromIntern, nullptr);
  std::unique_ptr<ZRLVInternPosition> fromPosition(lv->CreateInternPosition(&position));
  EXPECT_NE(fromPosition, nullptr);
}

TEST(LvItemFactories, GroupTemplateTextsAreConvertedOnlyForAnotherTextFormat) {
  LvProject project;
  ZRLV* source = project.AddSpyLV(LvKind::Plain, "source");
  ZRLV* target = project.AddSpyLV(LvKind::Plain, "target");
  // Only the target's format is changed. The source keeps the format the group's text was written
  // in, which makes it the case without conversion.
  target->SetTextFormat(1);
  ItemTree items(source);
  ZRLVGroup* group = items.AddGroup(items.Root(), "01");
  group->SetKurzText("Erdarbeiten & Co");
  // The text is read back from the group and not compared with the literal, so the test does not
  // depend on what SetKurzText may do to it.
  const ZRString original = group->GetKurzText();

  std::unique_ptr<ZRLVGroup> same(source->CreateGroup(group));
  EXPECT_EQ(same->GetKurzText(), original);
  std::unique_ptr<ZRLVGroup> other(target->CreateGroup(group));
  // Only the difference is checked. The exact form of the converted text is left open here.
  EXPECT_NE(other->GetKurzText(), original);
}

}  // namespace
}  // namespace korvel::test::lv_tree_facade_test
