// OZ parts of a service item (own part, index, parent part), putting the
// separators of an OZ in line with a structure, conversion, and the
// comparisons of items by OZ and other attributes.

#include <gtest/gtest.h>

#include <vector>

#include "common/ItemFixture.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRStructureOz.h"

namespace items_itemoz_test {

using korvel::test::ItemFixture;

namespace {

// Builds small trees of groups and positions under an OZ structure given as a mask and checks how
// their OZs are cut, rewritten and compared. In the mask 1122PPPP the first two levels have two
// characters each and the position has four, as in 01.02.0030. Items find the structure through
// their LV, so a test installs it before it reads any part. Reading leaves the stored OZ alone;
// only the setter and the Adapt methods change it, and these pass over an item that may not be
// modified.
class ItemOzTest : public ItemFixture {
 protected:
  // Installs an OZ structure from a mask; the LV's basic data own it.
  ZRStructure* UseStructure(const char* mask, int indexLevel = -1, char indexSep = 0) {
    auto* s = new ZRStructure(ZRString(mask));
    // The default of -1 leaves the index separator of the mask as it is.
    if (indexLevel >= 0) s->SetIdxSepChar(indexLevel, indexSep);
    Lv()->GetLVGrunddaten()->SetOZStrukt(s);
    // The returned pointer is only borrowed, for handing to methods that take a structure; tests
    // must not delete it.
    return s;
  }
  ZRLVRoot* Root() { return Tree().Root(); }
};

// ---------------------------------------------------------------------------
// own part, index and parent part

TEST_F(ItemOzTest, OwnPartSplitsOffTheIndex) {
  // Levels count from 0, so 1 is the position level behind the single group level, and its index
  // is set off by a dot.
  UseStructure("11PPPPI", 1, '.');
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* p = Tree().AddPosition(g, "01.0010.A");
  // Starts with a character that is no separator, so that a write by the call can be seen.
  char sep = 'x';
  EXPECT_EQ(p->GetTeilOzWithIndex(sep), "0010.A");
  EXPECT_EQ(sep, '.');
  EXPECT_EQ(p->GetTeilOz(), "0010");
  EXPECT_EQ(p->GetTeilOzIndex(), "A");
  // Only the index and its separator go; the parent part 01 stays.
  EXPECT_EQ(p->GetOrdnungsZahlWithoutIndex(), "01.0010");
  EXPECT_EQ(p->GetParentPartOfOZ(), "01");
  EXPECT_EQ(p->GetOZOfParent(), "01");
  EXPECT_TRUE(p->IsParentPartOfOZEqualToParentOZ());
}

TEST_F(ItemOzTest, PartsWithoutIndex) {
  UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "01.02");
  ZRLVPosition* p = Tree().AddPosition(g2, "01.02.0030");
  EXPECT_EQ(p->GetTeilOz(), "0030");
  EXPECT_EQ(p->GetTeilOzIndex(), "");
  EXPECT_EQ(p->GetOrdnungsZahlWithoutIndex(), "01.02.0030");
  EXPECT_EQ(p->GetParentPartOfOZ(), "01.02");
  EXPECT_EQ(g2->GetParentPartOfOZ(), "01");
  // Directly under the root there is no parent part.
  EXPECT_EQ(g1->GetTeilOz(), "01");
  EXPECT_EQ(g1->GetParentPartOfOZ(), "");
  EXPECT_EQ(g1->GetOZOfParent(), "");
  EXPECT_EQ(p->GetOrdnungsZahlRef(), "01.02.0030");
}

TEST_F(ItemOzTest, EmptyOzLeavesTheSeparatorAlone) {
  ZRLVPosition* p = Tree().AddPosition(Root(), "");
  char sep = 'x';
  EXPECT_EQ(p->GetTeilOzWithIndex(sep), "");
  // An empty OZ returns before the separator is written, so the start value survives.
  EXPECT_EQ(sep, 'x');
  EXPECT_EQ(p->GetTeilOz(), "");
  EXPECT_EQ(p->GetOrdnungsZahlWithoutIndex(), "");
  EXPECT_EQ(p->GetParentPartOfOZ(), "");
}

TEST_F(ItemOzTest, WithoutLvThePartIsEmpty) {
  korvel::test::ItemTree alone;
  ZRLVPosition* p = alone.AddPosition(alone.Root(), "0010");
  char sep = 'x';
  EXPECT_EQ(p->GetTeilOzWithIndex(sep), "");
  // Unlike with an empty OZ, the separator is reset here: the OZ has text, but without an LV there
  // is no structure to cut it by.
  EXPECT_EQ(sep, '\0');
}

// An OZ that does not fit the structure gives an empty part and stays as it is.
TEST_F(ItemOzTest, MisfitGivesEmptyPartAndKeepsTheOz) {
  UseStructure("1122PPPP");
  struct Case {
    const char* oz;
  };
  // In turn: more parts than the mask has levels, an empty part in the middle, at the start and at
  // the end, and too many parts with a foreign separator.
  for (const Case& c : std::vector<Case>{{"01.02.03.04"}, {"01..02"}, {".01"}, {"01.02."}, {"01-02-03-04-05"}}) {
    SCOPED_TRACE(c.oz);
    ZRLVGroup* g = Tree().AddGroup(Root(), c.oz);
    EXPECT_EQ(g->GetTeilOz(), "");
    EXPECT_EQ(g->GetTeilOzIndex(), "");
    EXPECT_EQ(g->GetOrdnungsZahl(), c.oz);
  }
}

// Freely typed separators are replaced by the structure's before cutting;
// the stored OZ is not changed by reading.
TEST_F(ItemOzTest, FreelyTypedSeparatorsAreReadThroughTheStructure) {
  UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "01/02");
  // 01/02 is read as 01.02, whose last part is 02.
  EXPECT_EQ(g2->GetTeilOz(), "02");
  EXPECT_EQ(g2->GetOrdnungsZahl(), "01/02");
}

// ---------------------------------------------------------------------------
// separators, conversion, parent part

TEST_F(ItemOzTest, SubstituteSeparators) {
  ZRStructure* s = UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "01/02");
  ZRLVTextPosition* t = Tree().AddTextPosition(g1);

  ZRString oz = "01/02";
  // The text is rewritten in place through the reference; the OZ stored in the item is not
  // involved.
  EXPECT_TRUE(g2->TryToSubstituteSeparatorsUsingIDStructure(oz, *s));
  EXPECT_EQ(oz, "01.02");

  ZRString text = "a/b-c";
  // A text position reports success but leaves the text alone, as its text follows no structure.
  EXPECT_TRUE(t->TryToSubstituteSeparatorsUsingIDStructure(text, *s));
  EXPECT_EQ(text, "a/b-c");

  // More separators than the structure has levels: false, and never a zero
  // character written into the text.
  ZRString deep = "01/02/03/04/05";
  EXPECT_FALSE(g2->TryToSubstituteSeparatorsUsingIDStructure(deep, *s));
  EXPECT_EQ(deep.find('\0'), ZRString::npos);
}

TEST_F(ItemOzTest, AdaptByStructureConvertsAndVisitsChildrenOfAMisfit) {
  ZRStructure* s = UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "ABC");  // too long for its level
  ZRLVGroup* g2 = Tree().AddGroup(g1, "1/2");
  // The group returns itself and keeps its misfit OZ, yet the recursion still reaches the child.
  // There 1/2 gets the structure's separator and each part is filled up to two characters: 01.02.
  EXPECT_EQ(g1->AdaptOZbyIDStructure(s, true, false), g1);
  EXPECT_EQ(g1->GetOrdnungsZahl(), "ABC");
  EXPECT_EQ(g2->GetOrdnungsZahl(), "01.02");
  // Not recursive: the child is left alone.
  g2->SetOrdnungsZahl("3/4");
  g1->AdaptOZbyIDStructure(s, false, false);
  EXPECT_EQ(g2->GetOrdnungsZahl(), "3/4");
  // Without a structure nothing happens.
  EXPECT_EQ(g2->AdaptOZbyIDStructure(nullptr, true, false), g2);
  EXPECT_EQ(g2->GetOrdnungsZahl(), "3/4");
}

TEST_F(ItemOzTest, IsOzEqualToConvertedOz) {
  ZRStructure* s = UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "1.2");
  ConvertOzOptions options;
  EXPECT_TRUE(g1->IsOZEqualToConvertedOZ(s, &options));
  // Converting would turn 1.2 into 01.02, so the stored OZ is not yet in converted form.
  EXPECT_FALSE(g2->IsOZEqualToConvertedOZ(s, &options));
  // Without a structure, or with an OZ that cannot be converted like XYZ below, the answer is
  // false, not an error.
  EXPECT_FALSE(g1->IsOZEqualToConvertedOZ(nullptr, &options));
  g1->SetOrdnungsZahl("XYZ");
  EXPECT_FALSE(g1->IsOZEqualToConvertedOZ(s, &options));
}

TEST_F(ItemOzTest, AdaptParentPart) {
  UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "05");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "01.02");
  ZRLVPosition* p = Tree().AddPosition(g2, "01.02.0030");
  // The group's parent part 01 is replaced by the parent's OZ 05 and its own part 02 stays. The
  // recursion then hands the new 05.02 to the position, which keeps its 0030.
  EXPECT_EQ(g2->AdaptParentPartOfOZ(g1, true, false), g2);
  EXPECT_EQ(g2->GetOrdnungsZahl(), "05.02");
  EXPECT_EQ(p->GetOrdnungsZahl(), "05.02.0030");

  // An empty parent OZ and no parent part of its own: null, nothing visited.
  ZRLVGroup* empty = Tree().AddGroup(Root(), "");
  ZRLVGroup* child = Tree().AddGroup(empty, "");
  ZRLVPosition* grandchild = Tree().AddPosition(child, "9.9");
  // Null tells the caller that there was nothing to adapt, and the recursion stops: the grandchild
  // keeps 9.9 although recursion was asked for.
  EXPECT_EQ(child->AdaptParentPartOfOZ(empty, true, false), nullptr);
  EXPECT_EQ(child->GetOrdnungsZahl(), "");
  EXPECT_EQ(grandchild->GetOrdnungsZahl(), "9.9");
  // An empty parent OZ with a parent part of its own: the OZ stays.
  child->SetOrdnungsZahl("03.04");
  EXPECT_EQ(child->AdaptParentPartOfOZ(empty, false, false), child);
  EXPECT_EQ(child->GetOrdnungsZahl(), "03.04");
}

// ---------------------------------------------------------------------------
// comparisons

TEST_F(ItemOzTest, CompareBySeparateLevels) {
  ZRStructure* s = UseStructure("1122PPPP");
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(g1, "01.02");
  ZRLVPosition* p = Tree().AddPosition(g2, "01.02.0010");
  ZRLVGroup* ten = Tree().AddGroup(g1, "01.10");
  ZRLVGroup* nine = Tree().AddGroup(g1, "01.9");
  ZRLVGroup* bad = Tree().AddGroup(g1, "01.02.03.04.05");
  ZRLVGroup* same = Tree().AddGroup(g1, "01.02");

  struct Case {
    ZRLVLeistungsItem* a;
    ZRLVLeistungsItem* b;
    long expected;
  };
  // An OZ sorts before those that continue it (01.02 before 01.02.0010). Parts are compared as
  // text, so 01.10 comes before 01.9. A missing partner gives 1, and -2 means that one of the two
  // does not fit the structure, whichever side it is on.
  const std::vector<Case> cases = {
      {g2, p, -1}, {p, g2, 1},      {ten, nine, -1}, {nine, ten, 1}, {g2, g2, 0},
      {g2, nullptr, 1}, {g2, same, 0}, {g2, bad, -2},  {bad, g2, -2},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].a->CompareOZBySeparateLevelsRaw(*s, cases[i].b), cases[i].expected);
  }
}

TEST_F(ItemOzTest, AttributeComparisons) {
  ZRLVPosition* a = Tree().AddPosition(Root(), "0010");
  ZRLVPosition* b = Tree().AddPosition(Root(), "0010");
  a->SetKurzText("Mauerwerk");
  b->SetKurzText("Mauerwerk");
  // These results are no common sort order: CompareOZ gives 1 for equal and 0 for different, while
  // CompareKurztext gives -1 for equal and 1 for the differing texts below.
  EXPECT_EQ(a->CompareOZ(b), 1);
  EXPECT_EQ(a->CompareKurztext(b), -1);
  b->SetOrdnungsZahl("0020");
  b->SetKurzText("Beton");
  EXPECT_EQ(a->CompareOZ(b), 0);
  EXPECT_EQ(a->CompareKurztext(b), 1);

  // Two empty strings count as equal.
  EXPECT_EQ(a->CompareFreeString(b), 1);
  b->SetFreeString("x");
  EXPECT_EQ(a->CompareFreeString(b), 0);

  a->SetFreeNumber(ZRFormulaNumber(1.0));
  // A difference of 1e-9 is within the tolerance and counts as equal; 0.1 below does not.
  b->SetFreeNumber(ZRFormulaNumber(1.0 + 1e-9));
  EXPECT_EQ(a->CompareFreeNumber(b), 1);
  b->SetFreeNumber(ZRFormulaNumber(1.1));
  EXPECT_EQ(a->CompareFreeNumber(b), 0);

  a->SetReMengeAlt(ZRNumber(5));
  b->SetLeMengeAlt(ZRNumber(5));
  // The first number picks the quantity of a, the second that of b, so 2 and 3 compare the two
  // fives. With 2 and 2 the quantity of b is empty and differs from 5.
  EXPECT_EQ(a->CompareMenge(b, 2, 3), 1);
  EXPECT_EQ(a->CompareMenge(b, 2, 2), 0);
  EXPECT_EQ(a->CompareMenge(b, 7, 8), 1);  // both empty

  // Attributes that neither item was given compare as equal.
  EXPECT_EQ(a->CompareEinheit(b), 1);
  EXPECT_EQ(a->CompareP1(b), 1);
  EXPECT_EQ(a->CompareEPinVTW(b, 1, 1), 1);
}

TEST_F(ItemOzTest, CompareLongTexts) {
  ZRLVPosition* a = Tree().AddPosition(Root(), "0010");
  ZRLVPosition* b = Tree().AddPosition(Root(), "0020");
  a->SetLangTextAsUncompressed("Mauerwerk aus Kalksandstein");
  b->SetLangTextAsUncompressed("Mauerwerk aus Kalksandstein");
  // Long texts answer like short texts: -1 for equal, 1 for different, and also 1 when there is no
  // other item.
  EXPECT_EQ(a->CompareLangtext(b), -1);
  b->SetLangTextAsUncompressed("Beton");
  EXPECT_EQ(a->CompareLangtext(b), 1);
  EXPECT_EQ(a->CompareLangtext(nullptr), 1);
}

// A locked item keeps its OZ through every way of setting it.
class LockedGroup : public ZRLVGroup {
 public:
  bool locked = false;
  // The lock comes on top of the base rule, so an unlocked group may still be refused by
  // ZRLVGroup.
  bool IsModifyAllowedGroupOrPosition() override { return !locked && ZRLVGroup::IsModifyAllowedGroupOrPosition(); }
};

TEST_F(ItemOzTest, LockedItemKeepsItsOz) {
  ZRStructure* s = UseStructure("1122PPPP");
  auto* g = Tree().Add(Root(), new LockedGroup);
  g->SetOrdnungsZahl("1");
  g->locked = true;
  // The first OZ was set before the lock and may have marked the item as modified. Clearing the
  // flag makes the check below cover only the two refused changes.
  g->SetModified(0);
  g->SetOrdnungsZahl("02");
  g->AdaptOZbyIDStructure(s, true, false);
  EXPECT_EQ(g->GetOrdnungsZahl(), "1");
  EXPECT_FALSE(g->IsModified());
  g->locked = false;
  g->AdaptOZbyIDStructure(s, true, false);
  // The same call now turns 1 into 01, so it was the lock that held the OZ before. The refused 02
  // was dropped, not kept for later.
  EXPECT_EQ(g->GetOrdnungsZahl(), "01");
}

// ---------------------------------------------------------------------------
// the structure's cutting rule

TEST(StructureOzTest, SeparateLevels) {
  ZRStructure s(ZRString("1122PPPPI"));
  s.SetIdxSepChar(2, '.');
  std::vector<ZRString> parts;
  // The last argument is the level of the OZ, counted from 0, so 2 asks for three parts. The index
  // stays attached to its level: 0030.A is one part.
  SeparateLevelsRaw(s, "01.02.0030.A", parts, 2);
  EXPECT_EQ(parts, (std::vector<ZRString>{"01", "02", "0030.A"}));
  SeparateLevelsRaw(s, "", parts, 2);
  // The list still held three parts from the call before, so an empty OZ must clear it.
  EXPECT_TRUE(parts.empty());
  // Cutting is strict: too few parts for the level, a level the mask does not have and too many
  // parts each throw.
  EXPECT_THROW(SeparateLevelsRaw(s, "01.02", parts, 2), ZRStructureOzException);
  EXPECT_THROW(SeparateLevelsRaw(s, "01", parts, 7), ZRStructureOzException);
  EXPECT_THROW(SeparateLevelsRaw(s, "01.02.0030.A.B", parts, 2), ZRStructureOzException);
  // A position is preceded by the separator, while the first group level has nothing before it.
  EXPECT_EQ(GetPreLevelChar(s, ZRStructure::LEVEL_POSITION, 3, 0), ".");
  EXPECT_EQ(GetPreLevelChar(s, ZRStructure::LEVEL_GROUP, 1, 0), "");
}

}  // namespace

}  // namespace items_itemoz_test
