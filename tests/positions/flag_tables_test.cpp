// The flag tables of the item kinds: defaults, allowed characters, internal
// codes and the global ids each kind answers.

#include <gtest/gtest.h>

#include <cstring>

#include "common/ItemFixture.h"
#include "platform/ZRFlagNames.h"

namespace positions_flag_tables_test {

namespace {

// One row per item kind. The ids run on from firstId without a gap, and defaults has one character
// per flag, where a blank is a default like any other.
struct KindDefaults {
  const char* kind;
  ZRFlagDefinitionTable definitions;
  int count;
  int firstId;
  const char* defaults;
};

TEST(FlagTablesTest, DefinitionsCarryIdsInOrderAndDefaultsAmongTheAllowed) {
  // The id ranges are 0 to 26, 28 to 38, 40 to 48 and 50 to 56, so one id stays free between two
  // kinds.
  const KindDefaults kinds[] = {
      {"position", ZRLVPosFlagDefinitions, 27, 0, "NNN N     0 00 000N    MUU0"},
      {"internal position", ZRLVIntPosFlagDefinitions, 11, 28, "N   M  UU0 "},
      {"group", ZRLVGroupFlagDefinitions, 9, 40, "N00 UU000"},
      {"text position", ZRLVTxtPosFlagDefinitions, 7, 50, "H0  UU0"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    int n = 0;
    // A null pointer closes each table.
    while (k.definitions[n]) {
      const char* def = k.definitions[n];
      // An entry holds its id in the first byte, its default in the second and the allowed
      // characters from the third on. Id 0 makes the first byte a terminator, so an entry cannot
      // be read as a string from its start.
      EXPECT_EQ(static_cast<unsigned char>(def[0]), k.firstId + n);
      EXPECT_NE(std::strchr(def + 2, def[1]), nullptr) << "default of flag " << n;
      ++n;
    }
    EXPECT_EQ(n, k.count);
    EXPECT_EQ(static_cast<int>(std::strlen(k.defaults)), k.count);
  }
}

TEST(FlagTablesTest, NewItemsHoldTheDefaultsOfTheirKind) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  ZRLVInternPosition ipos;
  ZRLVGroup group;
  ZRLVTextPosition text;
  EXPECT_STREQ(pos.GetFlagArray(), "NNN N     0 00 000N    MUU0");
  EXPECT_STREQ(ipos.GetFlagArray(), "N   M  UU0 ");
  EXPECT_STREQ(group.GetFlagArray(), "N00 UU000");
  EXPECT_STREQ(text.GetFlagArray(), "H0  UU0");
  EXPECT_EQ(pos.GetNumFlags(), 27);
}

TEST(FlagTablesTest, InternalCodesAlignWithTheAllowedCharacters) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  ZRSColl<ZRString> codes;
  pos.GetAllFlagDescriptions(14, codes, 1);
  ASSERT_EQ(codes.GetSize(), 3);
  EXPECT_EQ(codes[0], "");
  EXPECT_EQ(codes[1], "");
  EXPECT_EQ(codes[2], "0");  // 'G' reads the closing entry
  // The collection is filled anew and not appended to, so index 0 belongs to flag 2 now.
  pos.GetAllFlagDescriptions(2, codes, 1);
  EXPECT_EQ(codes[0], "P:V");
  EXPECT_EQ(codes[2], "P:G");
  EXPECT_EQ(pos.GetFlagName(17, 'X', true), "M:IL");
  EXPECT_EQ(pos.GetFlagName(17, 'Q', true), "");  // not allowed
  ZRLVTextPosition text;
  EXPECT_EQ(text.GetFlagName(0, 'T', true), "T:AT");
}

TEST(FlagTablesTest, ExternalNamesComeFromTheLocale) {
  korvel::test::SetItemResourceStrings();
  ZRLVGroup group;
  // SetFlag and GetFlagExtern take the global id, 40 for the first group flag, while SetName and
  // GetAllFlagDescriptions count from 0 within the kind.
  group.SetFlag(40, 'G');
  EXPECT_EQ(group.GetFlagExtern(40), "G");
  ASSERT_TRUE(theFlagNames.SetName(ZRFlagNames::GROUP, 0, 1, "Grundgruppe"));
  EXPECT_EQ(group.GetFlagExtern(40), "Grundgruppe");
  // A group has nine flags, 0 to 8, so index 9 is refused.
  EXPECT_FALSE(theFlagNames.SetName(ZRFlagNames::GROUP, 9, 0, "x"));
  // The names are global and would carry over into later tests without the reset.
  theFlagNames.Reset();
  EXPECT_EQ(group.GetFlagExtern(40), "G");
  ZRSColl<ZRString> names;
  group.GetAllFlagDescriptions(0, names, 0);
  EXPECT_EQ(names.GetSize(), 3);
}

TEST(FlagTablesTest, KindsReadTheirKindsFromTheirFlags) {
  korvel::test::SetItemResourceStrings();
  // Text positions take level types only in an LV with an OZ structure.
  korvel::test::LvProject project;
  korvel::test::ItemTree tree(project.AddLV(korvel::test::LvKind::Plain));
  ZRLVGroup* alt = tree.AddGroup(tree.Root());
  ZRLVPosition* pos = tree.AddPosition(alt);
  EXPECT_FALSE(pos->IsAlternativ());
  EXPECT_EQ(pos->HasAlternativParent(), 0);
  alt->SetFlag(40, 'A');
  EXPECT_TRUE(alt->IsAlternativ());
  // The position's own flag is untouched; the answer comes from the group above it.
  EXPECT_EQ(pos->HasAlternativParent(), 1);
  pos->SetFlag(0, 'A');
  EXPECT_TRUE(pos->IsAlternativ());
  EXPECT_EQ(pos->GetPositionsArt2(), "N");
  EXPECT_EQ(pos->GetLevelType(), LEVTYPE_POSITION);
  ZRLVTextPosition* text = tree.AddTextPosition(alt);
  EXPECT_EQ(text->GetLevelType(), LEVTYPE_POSITION);  // its nearest non-text sibling
  // At the root the only non-text sibling is the group, hence the other level type.
  EXPECT_EQ(tree.AddTextPosition(tree.Root())->GetLevelType(), LEVTYPE_GROUP);
}

}  // namespace

}  // namespace positions_flag_tables_test
