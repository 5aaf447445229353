// Text positions: level types, flags under locks, sub-descriptions, the mark
// string under option 3024, text formats, link state and the execution number.

#include <gtest/gtest.h>

#include <memory>

#include "common/ItemFixture.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRStructure.h"
#include "support/ZRCompressedText.h"

namespace positions_text_position_test {

using namespace korvel::test;

namespace {

// An LV whose groups and positions may not be changed (the object lock still passes).
class LockedLv : public TestLvPlain {
 public:
  int IsModifyAllowed(int) override { return 0; }
};

class TextPositionTest : public ItemFixture {};

TEST_F(TextPositionTest, LevelTypeFromNeighboursParentOrStructure) {
  ZRStructure* structure = Lv()->GetLVGrunddaten()->GetOZStruktPtr();
  ASSERT_NE(structure, nullptr);
  ZRLVRoot* root = Tree().Root();
  // Directly below the root without non-text neighbour: the structure's first level type.
  ZRLVTextPosition* alone = Tree().AddTextPosition(root);
  EXPECT_EQ(alone->GetLevelType(), structure->GetLevelType(0));
  // With a group beside it: the group's type.
  Tree().AddGroup(root);
  EXPECT_EQ(alone->GetLevelType(), LEVTYPE_GROUP);
  // Below a position without non-text siblings: internal position level.
  ZRLVGroup* g = Tree().AddGroup(root);
  ZRLVPosition* p = Tree().AddPosition(g);
  EXPECT_EQ(Tree().AddTextPosition(p)->GetLevelType(), LEVTYPE_INTERN);
  // Below a group: position level exactly where the structure puts positions.
  const int positionLevel = structure->GetLevel(1, 0);
  ASSERT_GE(positionLevel, 1);
  auto textBelowGroups = [&](int depth) {
    ZRLVItem* parent = root;
    for (int i = 0; i < depth; ++i) parent = Tree().AddGroup(parent);
    return Tree().AddTextPosition(parent);
  };
  EXPECT_EQ(textBelowGroups(positionLevel)->GetLevelType(), LEVTYPE_POSITION);
  EXPECT_EQ(textBelowGroups(positionLevel + 1)->GetLevelType(), LEVTYPE_GROUP);
  // Without LV: other.
  ZRLVTextPosition loose;
  EXPECT_EQ(loose.GetLevelType(), LEVTYPE_OTHER);
}

TEST(TextPositionLockTest, FlagsUnderALockedLv) {
  LvProject project;
  auto* lv = project.Adopt(new LockedLv);
  ItemTree tree(lv);
  ZRLVGroup* g = tree.AddGroup(tree.Root());
  ZRLVTextPosition* belowGroup = tree.AddTextPosition(g);
  EXPECT_EQ(belowGroup->SetFlag(54, 'J'), 1);
  EXPECT_EQ(belowGroup->SetFlag(55, 'N'), 1);
  EXPECT_EQ(belowGroup->SetFlag(51, 1), 0);
  EXPECT_EQ(belowGroup->SetNormalText(), 0);
  // Below a position the sub-description mark is taken past the group lock.
  ZRLVPosition* p = tree.AddPosition(g);
  ZRLVTextPosition* belowPosition = tree.AddTextPosition(p);
  belowPosition->SetPositionsArt2("U");
  EXPECT_EQ(belowPosition->GetPositionsArt2(), "U");
  EXPECT_EQ(belowPosition->IsLVItemUnterbeschreibung(), 1);
}

TEST(TextPositionSubDescriptionTest, UOnlyBelowAPositionInAnOfferLv) {
  LvProject project;
  ItemTree tree(project.AddSpyLV(LvKind::Angebot));
  ZRLVGroup* g = tree.AddGroup(tree.Root());
  ZRLVTextPosition* t = tree.AddTextPosition(g);
  t->SetPositionsArt2("U");
  EXPECT_EQ(t->GetPositionsArt2(), " ");
  ZRLVTextPosition* sub = tree.AddTextPosition(tree.AddPosition(g));
  sub->SetPositionsArt2("U");
  EXPECT_EQ(sub->GetPositionsArt2(), "U");
  sub->SetPositionsArt2("");
  EXPECT_EQ(sub->GetPositionsArt2(), " ");
  // In a subcontractor LV also below a group.
  LvProject nuProject;
  ItemTree nuTree(nuProject.AddAnyLV(LvKind::NachUnternehmer));
  ZRLVTextPosition* nu = nuTree.AddTextPosition(nuTree.AddGroup(nuTree.Root()));
  nu->SetPositionsArt2("U");
  EXPECT_EQ(nu->GetPositionsArt2(), "U");
}

TEST_F(TextPositionTest, TextKindFromTheLastCharacterAndNeverFromNothing) {
  ZRLVTextPosition* t = Tree().AddTextPosition(Tree().Root());
  ClearLvModified();
  t->SetTextPositionsArt("");
  EXPECT_TRUE(t->IsHinweisText());
  EXPECT_FALSE(Lv()->IsModified());
  t->SetTextPositionsArt("T:N");
  EXPECT_TRUE(t->IsNormalText());
  t->SetTextPositionsArt("x");  // not a kind: refused by the flag
  EXPECT_TRUE(t->IsNormalText());
}

TEST(TextKindOptionTest, MarkStringLeavesOutTheKindNamedByTheOption) {
  struct Case {
    const char* marks;
    const char* option;
    const char* expected;
  };
  const Case cases[] = {
      {"T:H-X", "0001", "--X"},  {"T:H-X", "0003", "T:H-X"}, {"T:H-X", "001", "T:H-X"},
      {"T:H-X", "00011", "T:H-X"}, {"T:N-X", "0001", "T:N-X"}, {"T:N-X", "000a", "--X"},
      {"T:AT", "0004", "-"},      {"T:H-X", "0009", "T:H-X"}, {"", "0001", ""},
      {"---", "0001", "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.marks << " / " << c.option);
    EXPECT_EQ(ApplyTextKindOption3024(c.marks, c.option), c.expected);
  }
}

TEST_F(TextPositionTest, MarkStringReadsOption3024) {
  OptionScope options;
  ZRLVTextPosition* t = Tree().AddTextPosition(Tree().Root());
  EXPECT_EQ(t->GetKennzeichenString(), "T:H");
  options.Set(3024, "0001");
  EXPECT_EQ(t->GetKennzeichenString(), "-");
  options.Set(3024, "0003");
  EXPECT_EQ(t->GetKennzeichenString(), "T:H");
}

TEST_F(TextPositionTest, LongTextInTheLvFormatStaysAsGiven) {
  ZRLVTextPosition* t = Tree().AddTextPosition(Tree().Root());
  ZRString compressed;
  const ZRString plain(std::string(600, 'a') + "\r\nZeile");
  CompressLongTextTo(plain, compressed, 1);
  ASSERT_TRUE(compressed.IsCompressed());
  EXPECT_EQ(t->ConvertLangText(compressed), compressed);
  EXPECT_EQ(t->ConvertLangText(""), "");
  Lv()->SetTextFormat(2);  // long texts of groups, positions and text positions as GXML
  const ZRString xml = t->ConvertLangText(compressed);
  EXPECT_NE(xml.Find("<DetailTxt>"), -1);
  EXPECT_NE(xml.Find("Zeile"), -1);
  EXPECT_EQ(t->ConvertLangText(xml), xml);
  EXPECT_EQ(t->ConvertKurzText("kurz"), "kurz");
}

TEST(TextPositionTableTest, ExecutionNumberIsStoredTheLinkStateIsNot) {
  OptionScope options;
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  auto* root = new ZRLVRoot;
  lv->GetLeistItemAggr().Add(root);
  auto* t = new ZRLVTextPosition;
  t->SetParentRef(root);
  lv->GetLeistItemAggr().Add(t);
  t->SetAusfNr(ZRNumber(17));
  t->LinkToNext();
  ZRLVTextPosition copy(*t);
  EXPECT_TRUE(copy.IsLinkedToNext());
  EXPECT_EQ(copy.GetAusfNrNumber(), ZRNumber(17));
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);

  auto second = ZRDatabase::Open(ZRString(project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVTextPosition*>(second->LoadObject(t->GetObjId()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetAusfNrNumber(), ZRNumber(17));
  EXPECT_EQ(back->GetAusfNr(), 17);
  EXPECT_TRUE(back->IsNotLinked());
}

}  // namespace

}  // namespace positions_text_position_test
