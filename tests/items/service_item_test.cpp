// The service item: construction, copying, its LV, keys and time schedule,
// construction kinds, flags, mark strings, status lists and PUNR marks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/ItemFixture.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRFlagNames.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "order/ZRLVNachtragItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"

namespace items_service_item_test {

// A suite name of the file's own: other item test files use the shared fixture too.
using ServiceItemFixture = korvel::test::ItemFixture;
using korvel::test::ItemFixture;
using korvel::test::ItemTree;

namespace {

// Stand-ins for outside objects the item only points to (never dereferenced).
template <class T>
T* Fake(std::uintptr_t n) {
  // Multiplying by 16 gives each small number its own aligned address that is not null, for
  // example 1 becomes 0x10 and 2 becomes 0x20. The same number gives the same pointer again, so a
  // test can compare what an item returns with a second call. Zero would give a null pointer.
  return reinterpret_cast<T*>(n * 16);
}

TEST(ServiceItemTest, ConstructorSetsClerkAndToday) {
  korvel::test::SetItemResourceStrings();
  // The constructor reads the clerk from the application object, so the name has to be set before
  // the item is built.
  theAppPtr->SetUserName("Bauer");
  ZRLVPosition pos;
  EXPECT_EQ(pos.GetBearbeiter(), "Bauer");
  EXPECT_TRUE(pos.GetAenderungsDatum() == ZRDate(ZRDate::SPECIAL_TODAY));
  EXPECT_DOUBLE_EQ(pos.GetATF().GetRawValue(), 1);
  EXPECT_EQ(pos.GetTsItemPtr(), nullptr);
  // The application object is global; the name is taken back so that it does not reach items built
  // later.
  theAppPtr->SetUserName("");
  // The default constructor makes an item without flags.
  ZRLVLeistungsItem plain;
  EXPECT_EQ(plain.GetFlagArray(), nullptr);
  EXPECT_EQ(plain.GetNumFlags(), 0);
}

TEST(ServiceItemTest, ObjectInfoEndsWithOzAndShortText) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  const ZRString info = pos.GetObjectInfo();
  // Right(7) below needs at least seven characters, and "}OZ= - " is exactly seven long, so a
  // shorter text stops the test here.
  ASSERT_GE(info.GetLength(), 7);
  EXPECT_EQ(info.Right(7), "}OZ= - ");
  // The text starts with the class name and the separator follows directly, so the separator's
  // index equals the length of the name, 12.
  EXPECT_EQ(info.Find(",\t{"), static_cast<int>(std::strlen("ZRLVPosition")));
  pos.SetOrdnungsZahl("01.0010");
  pos.SetKurzText("Aushub");
  // Only the part after the closing brace depends on number and short text; the part before it
  // must be the same for the same object after both were changed.
  EXPECT_EQ(info.Left(info.Find("}")), pos.GetObjectInfo().Left(info.Find("}")));  // same identity
  // The expected ending has 20 characters: 4 for "}OZ=", 7 for the number, 3 for the separator and
  // 6 for the short text.
  EXPECT_EQ(pos.GetObjectInfo().Right(20), "}OZ=01.0010 - Aushub");
}

TEST(ServiceItemTest, CopyTakesTheSourceDataButNotFlagsOrStatus) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition source;
  source.SetOrdnungsZahl("1.2");
  source.SetKurzText("kurz");
  source.SetLangTextAsCompressed("lang");
  source.SetBemerkung("Bem");
  source.SetLieferantenNr("L1");
  source.SetMatNr("M1");
  // Flag, status and time schedule are set on the source only to show below that the copy leaves
  // them behind.
  source.SetFlag(3, 'R');
  source.AddStatus(5);
  source.AddBauart(Fake<ZRPMSItem>(1));
  source.SetTsItemPtr(Fake<ZRTimeScheduleItem>(2));
  ZRLVPosition target;
  // The service item's part of the copy (a position's own Copy takes its own members).
  target.ZRLVLeistungsItem::Copy(source);
  EXPECT_EQ(target.GetOrdnungsZahl(), "1.2");
  EXPECT_EQ(target.GetKurzText(), "kurz");
  EXPECT_EQ(target.GetLangTextCompressed(), "lang");
  EXPECT_EQ(target.GetBemerkung(), "Bem");
  EXPECT_EQ(target.GetLieferantenNr(), "L1");
  EXPECT_EQ(target.GetMatNr(), "");          // material fields stay
  EXPECT_EQ(target.GetFlag(3), ' ');         // flags stay
  EXPECT_EQ(target.GetStatusList().GetSize(), 0);
  EXPECT_EQ(target.GetTsItemPtr(), nullptr);
  // The copy remembers the source's change date as its source date.
  EXPECT_TRUE(target.GetSourceDate() == source.GetAenderungsDatum());
  EXPECT_EQ(target.GetNumBauarten(), 1);
  // Copy does not clear the target's list first: the one construction kind is appended a second
  // time, which makes two. Whoever copies repeatedly into the same item collects duplicates.
  target.ZRLVLeistungsItem::Copy(source);  // construction kinds are appended again
  EXPECT_EQ(target.GetNumBauarten(), 2);
}

// Group flags have ids from 40, and the id minus 40 is the index in the nine-character array: 40
// is the first character, 48 the last. A position numbers its flags from 0, so its array cannot be
// taken over by a group.
TEST(ServiceItemTest, ConvertingCopyTakesFlagsOnlyFromTheSameKind) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  pos.SetFlag(0, 'A');
  pos.SetKurzText("Position");
  ZRLVGroup fromPos(pos);
  // The 'A' of the position is not carried over; the group starts with its own defaults, while the
  // short text does come across.
  EXPECT_STREQ(fromPos.GetFlagArray(), "N00 UU000");
  EXPECT_EQ(fromPos.GetKurzText(), "Position");
  ZRLVGroup group;
  group.SetFlag(40, 'A');
  group.SetFlag(48, 1);
  // The cast to the base class selects the converting constructor. Passing the group itself would
  // select the plain copy constructor, which is tried further down.
  ZRLVGroup fromGroup(static_cast<ZRLVLeistungsItem&>(group));
  // Flag 40 shows as 'A' at index 0 and flag 48 as '1' at index 8.
  EXPECT_STREQ(fromGroup.GetFlagArray(), "A00 UU001");
  // The plain copy has a flag array of its own.
  ZRLVGroup copy(group);
  copy.SetFlag(40, 'G');
  // If both groups shared one array, the 'G' written through the copy would show up here.
  EXPECT_EQ(group.GetFlag(40), 'A');
}

TEST_F(ServiceItemFixture, GetLvCachesOnlyUnderAnLvRoot) {
  auto item = std::make_unique<ZRLVPosition>();
  // Without a tree there is no LV, and this null answer must not be cached, or the same call would
  // still fail after the item has been added below.
  EXPECT_EQ(item->GetLv(1), nullptr);
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  g->AddChild(item.get());
  // The tree holds the item from here on, so the smart pointer gives it up to avoid a second
  // delete.
  ZRLVPosition* pos = item.release();
  EXPECT_EQ(pos->GetLv(1), Lv());
  EXPECT_EQ(pos->GetLvType(), 3);
  // Cached: still the LV after the item has left the tree.
  g->RemoveChildAt(0, 0);
  // Once removed from the group the item has no owner, so the test takes it back and deletes it at
  // the end.
  std::unique_ptr<ZRLVPosition> owned(pos);
  // With the parent cleared there is no way up to the root, so the next answer can come only from
  // the cache.
  pos->ZRNode::SetParent(nullptr);
  EXPECT_EQ(pos->GetLv(0), Lv());
  // ReInitialize drops the cached LV, and without a parent it cannot be found again.
  pos->ReInitialize();
  EXPECT_EQ(pos->GetLv(0), nullptr);
  // A group finds its LV too; the root answers its own.
  EXPECT_EQ(g->GetLv(0), Lv());
  EXPECT_EQ(Tree().Root()->GetLv(0), Lv());
}

// The lookup goes from the item through its ancestors to the global default, and the nearest key
// wins. The return value is 1 only if the key is the item's own; an inherited key and the default
// both give 0.
TEST(ServiceItemKeyTest, KeyComesFromTheItemItsAncestorsOrTheDefault) {
  korvel::test::SetItemResourceStrings();
  korvel::currency::SetBOKeyVTW("EUR");
  ItemTree tree;
  ZRLVGroup* g1 = tree.AddGroup(tree.Root());
  ZRLVGroup* g2 = tree.AddGroup(g1);
  ZRLVPosition* pos = tree.AddPosition(g2);
  ZRLVInternPosition* ipos = tree.AddInternPosition(pos);
  ZRString key;
  EXPECT_EQ(pos->GetKeyVTW(key), 0);
  EXPECT_EQ(key, "EUR");
  // Keys are set from the outermost group inwards, so each step must hide the one before: the
  // default EUR, then CHF, USD and at last the position's own GBP.
  g1->SetKeyVTW("CHF");
  EXPECT_EQ(pos->GetKeyVTW(key), 0);
  EXPECT_EQ(key, "CHF");
  g2->SetKeyVTW("USD");
  EXPECT_EQ(pos->GetKeyVTW(key), 0);
  EXPECT_EQ(key, "USD");
  pos->SetKeyVTW("GBP");
  EXPECT_EQ(pos->GetKeyVTW(key), 1);
  EXPECT_EQ(key, "GBP");
  // The earlier content shows that the call writes to the caller's string even when it returns 0.
  // An internal position does not take over the key of the position above it.
  key = "x";
  EXPECT_EQ(ipos->GetKeyVTW(key), 0);
  EXPECT_EQ(key, "");
  // The default key is global state and is set back for the tests that follow.
  korvel::currency::SetBOKeyVTW("");
}

TEST(ServiceItemTest, TimeScheduleFallsBackToTheNearestAncestor) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVGroup* g1 = tree.AddGroup(tree.Root());
  ZRLVGroup* g2 = tree.AddGroup(g1);
  ZRLVPosition* pos = tree.AddPosition(g2);
  ZRLVTextPosition* text = tree.AddTextPosition(g2);
  g1->SetTsItemPtr(Fake<ZRTimeScheduleItem>(1));
  EXPECT_EQ(pos->GetTsItemPtr(), Fake<ZRTimeScheduleItem>(1));
  g2->SetTsItemPtr(Fake<ZRTimeScheduleItem>(2));
  EXPECT_EQ(pos->GetTsItemPtr(), Fake<ZRTimeScheduleItem>(2));
  // A text position does not keep a time schedule of its own: the setter has no effect, and the
  // getter goes on answering with the entry of the group above it.
  text->SetTsItemPtr(Fake<ZRTimeScheduleItem>(3));
  EXPECT_FALSE(text->HasTsItemPtr());
  EXPECT_EQ(text->GetTsItemPtr(), Fake<ZRTimeScheduleItem>(2));
  tree.Root()->SetOwnOrChildWithOwnTSItemPtr();
  EXPECT_TRUE(tree.Root()->GetOwnOrChildWithOwnTSItemPtr());
  // The mark was set on the root alone; it is not passed down to the items below.
  EXPECT_FALSE(pos->GetOwnOrChildWithOwnTSItemPtr());
}

TEST(ServiceItemTest, ConstructionKindsAreEditedOnlyAtValidIndexes) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  pos.AddBauart(Fake<ZRPMSItem>(1));
  // Cleared after the add, so that the check below shows what SetBauart itself does: it replaces
  // the entry without marking the item as modified.
  pos.ZRBOItem::SetModified(0);
  // The list has one entry, so index 1 is refused; SetBauart never lengthens the list.
  EXPECT_EQ(pos.SetBauart(1, Fake<ZRPMSItem>(2)), 0);
  EXPECT_EQ(pos.GetNumBauarten(), 1);
  EXPECT_EQ(pos.SetBauart(0, Fake<ZRPMSItem>(2)), 1);
  EXPECT_FALSE(pos.IsModified());
  EXPECT_EQ(pos.GetBauart(0), Fake<ZRPMSItem>(2));
  EXPECT_EQ(pos.GetBauart(1), nullptr);
  EXPECT_EQ(pos.InsertBauart(9, Fake<ZRPMSItem>(3)), 1);  // past the end: appended
  EXPECT_EQ(pos.GetBauart(1), Fake<ZRPMSItem>(3));
  // RemoveBauart takes a pointer or an index. The list is now 2, 3: pointer 7 is not in it,
  // pointer 2 is removed, and index 5 is out of range, which leaves one entry.
  EXPECT_EQ(pos.RemoveBauart(Fake<ZRPMSItem>(7)), 0);
  EXPECT_EQ(pos.RemoveBauart(Fake<ZRPMSItem>(2)), 1);
  EXPECT_EQ(pos.RemoveBauart(5), 0);
  EXPECT_EQ(pos.GetNumBauarten(), 1);
  // Read through a previous value the item takes its values from.
  ZRLVPosition vorwert;
  vorwert.AddBauart(Fake<ZRPMSItem>(8));
  // From here the getter reads the list of the previous value. The item's own entry at index 0 is
  // 3, yet the answer is 8.
  pos.SetVorwertPtr(&vorwert, 0);
  EXPECT_EQ(pos.GetBauart(0), Fake<ZRPMSItem>(8));
}

// ---------------------------------------------------------------------------
// flags

TEST_F(ServiceItemFixture, SetFlagAcceptsOnlyAllowedCharactersAndMarksOnChange) {
  ZRLVPosition* pos = Tree().AddPosition(Tree().Root());
  // Adding to the tree may leave marks behind, so item and LV both start clean before the flag is
  // set.
  pos->ZRBOItem::SetModified(0);
  ClearLvModified();
  EXPECT_EQ(pos->SetFlag(3, 'X'), 0);
  EXPECT_EQ(pos->GetFlag(3), ' ');
  EXPECT_FALSE(pos->IsModified());
  EXPECT_EQ(pos->SetFlag(3, 'R'), 1);
  EXPECT_TRUE(pos->IsModified());
  EXPECT_TRUE(Lv()->IsModified());
  pos->ZRBOItem::SetModified(0);
  // The return value says that the character is accepted, not that something changed: setting the
  // same 'R' again gives 1 but leaves the item unmodified.
  EXPECT_EQ(pos->SetFlag(3, 'R'), 1);
  EXPECT_FALSE(pos->IsModified());
  // 0 and 1 stand for '0' and '1'.
  EXPECT_EQ(pos->SetFlag(10, 1), 1);
  // The array holds the character '1', while GetFlag turns it back into the number 1 and
  // GetFlagExtern into "T".
  EXPECT_EQ(pos->GetFlagArray()[10], '1');
  EXPECT_EQ(pos->GetFlag(10), 1);
  EXPECT_EQ(pos->GetFlagExtern(10), "T");
  EXPECT_EQ(pos->SetFlag(10, 0), 1);
  EXPECT_EQ(pos->GetFlag(10), 0);
  EXPECT_EQ(pos->GetFlagExtern(10), "F");
  EXPECT_EQ(pos->SetFlag(10, 'X'), 0);
  EXPECT_EQ(pos->SetFlag(0, 0), 0);  // '0' is no kind 1
}

// One refused id for one item; the kind only labels the failure message, and the item belongs to
// the test.
struct BadFlag {
  const char* kind;
  ZRLVLeistungsItem* item;
  int id;
};

TEST(ServiceItemFlagTest, IdsOutsideTheKindAreRefusedWithoutChange) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  ZRLVInternPosition ipos;
  ZRLVGroup group;
  ZRLVTextPosition text;
  // Most ids lie at the edges of a kind's range. Together with the accepted ids at the end of the
  // test they show that internal positions take 38 but not 39, groups 48 but not 49, and text
  // positions 50 but not 49.
  const BadFlag cases[] = {{"position", &pos, 27},    {"position", &pos, -1},   {"intern", &ipos, 27},
                           {"intern", &ipos, 39},     {"group", &group, 10},    {"group", &group, 49},
                           {"text", &text, 57},       {"text", &text, 49}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.id);
    // A string copy is needed here, because GetFlagArray points into the item's own array and
    // would show a change on both sides of the comparison.
    const ZRString before = c.item->GetFlagArray();
    // 0xFF is the answer for an id the item does not have, so callers must check for it before
    // using the value as a character.
    EXPECT_EQ(c.item->GetFlag(c.id), 0xFF);
    EXPECT_EQ(c.item->SetFlag(c.id, 'N'), 0);
    EXPECT_EQ(c.item->GetFlagExtern(c.id), "");
    EXPECT_EQ(c.item->IsSetFlagAllowed(c.id), 0);
    EXPECT_EQ(ZRString(c.item->GetFlagArray()), before);
  }
  EXPECT_EQ(ipos.SetFlag(38, 'R'), 1);
  // On an internal position, flag 38 with 'R' is what IsEntfaellt reports.
  EXPECT_EQ(ipos.IsEntfaellt(), 1);
  EXPECT_EQ(text.GetFlag(50), 'H');
  EXPECT_EQ(group.IsSetFlagAllowed(48), 1);
}

TEST(ServiceItemFlagTest, SetFlagArrayNeedsTheExactLength) {
  korvel::test::SetItemResourceStrings();
  ZRLVGroup group;
  // Eight characters where a group needs nine: the call is refused and the old array stays whole.
  EXPECT_FALSE(group.SetFlagArray("A00 UU00"));
  EXPECT_STREQ(group.GetFlagArray(), "N00 UU000");
  // The explicit length 9 keeps the characters after the NUL in the string, so the length alone
  // would fit and the refusal must come from the NUL.
  EXPECT_FALSE(group.SetFlagArray(ZRString("A00\0UU000", 9)));  // a NUL would cut the array
  EXPECT_TRUE(group.SetFlagArray("A11XUU000"));                  // no validation
  EXPECT_STREQ(group.GetFlagArray(), "A11XUU000");
  // Unlike SetFlag, setting the whole array does not mark the item as modified.
  EXPECT_FALSE(group.IsModified());
  group.InitializeFlagArray();
  EXPECT_STREQ(group.GetFlagArray(), "N00 UU000");
}

// Flag names of the locale: every name empty except those a test sets.
class MarkStringTest : public ItemFixture {
 protected:
  // Blanks the names of 4 kinds with 27 flags and 6 entries each, so a mark string contains just
  // the names a test sets itself.
  void SetUp() override {
    for (int kind = 0; kind < 4; ++kind)
      for (int f = 0; f < 27; ++f)
        for (int e = 0; e < 6; ++e) theFlagNames.SetName(static_cast<ZRFlagNames::Kind>(kind), f, e, "");
  }
  // The name table is global, so the names of the locale have to come back after each test.
  void TearDown() override { theFlagNames.Reset(); }
};

// A position whose bidder complement of the long text exists.
class TBidderPosition : public ZRLVPosition {
 public:
  int determined = 0;
  // Counts the calls instead of examining the text, so a test can see whether the mark string
  // asked for it.
  void DetermineLangTextTEBExisting() override { ++determined; }
  bool IsLangTextTEBExisting() override { return true; }
};

TEST_F(MarkStringTest, FlagNamesLongTextComplementAndInfoTextJoin) {
  auto* pos = Tree().Add(Tree().Root(), new TBidderPosition);
  theFlagNames.SetName(ZRFlagNames::POSITION, 0, 0, "A");  // flag 0, 'N'
  theFlagNames.SetName(ZRFlagNames::POSITION, 1, 0, "B");  // flag 1, 'N'
  // The qualified call runs the service item's own version, even if a derived class overrides it.
  // Names that are not empty are joined with a hyphen in flag order.
  EXPECT_EQ(pos->ZRLVLeistungsItem::GetKennzeichenString(), "A-B");
  pos->SetLangTextAsCompressed("Langtext");
  pos->SetInfoTextAsCompressed("Info");
  pos->determined = 0;  // the long-text setter examines the complements itself
  // The parts come in a fixed order: flag names "A-B", then "LT:B" for the long text with its
  // bidder complement, then "IT" for the info text.
  EXPECT_EQ(pos->ZRLVLeistungsItem::GetKennzeichenString(), "A-B-LT:B-IT");
  EXPECT_EQ(pos->determined, 1);  // asked only with a long text
  // Without LV: empty.
  TBidderPosition alone;
  alone.SetLangTextAsCompressed("Langtext");
  EXPECT_EQ(alone.ZRLVLeistungsItem::GetKennzeichenString(), "");
}

TEST_F(MarkStringTest, NotReferencedMarkNeedsAPreviousValue) {
  ZRLVPosition* pos = Tree().AddPosition(Tree().Root());
  ZRLVPosition* other = Tree().AddPosition(Tree().Root());
  theFlagNames.SetName(ZRFlagNames::POSITION, 19, 1, "NR");  // flag 19, 'X'
  theFlagNames.SetName(ZRFlagNames::POSITION, 23, 0, "M");   // factor kind: never a mark
  pos->SetFlag(19, 'X');
  // The flag is set and has a name, yet it gives no mark as long as the item has no previous
  // value.
  EXPECT_EQ(pos->ZRLVLeistungsItem::GetKennzeichenString(), "");
  pos->SetVorwertPtr(other, 0);
  EXPECT_EQ(pos->ZRLVLeistungsItem::GetKennzeichenString(), "NR");
  pos->SetInfoTextAsCompressed("i");
  EXPECT_EQ(pos->ZRLVLeistungsItem::GetKennzeichenString(), "NR-IT");
}

// ---------------------------------------------------------------------------
// status lists

TEST(ServiceItemStatusTest, LeavesAnswerTheirEntriesGroupsTheirLeaves) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVGroup* g = tree.AddGroup(tree.Root());
  ZRLVPosition* p1 = tree.AddPosition(g);
  ZRLVPosition* p2 = tree.AddPosition(g);
  p1->AddStatus(0);
  p1->AddStatus(1);
  // Two entries exist, so index 2 is out of range: reading gives -1 and setting gives 0 without
  // adding an entry.
  EXPECT_EQ(p1->GetStatus(2), -1);
  EXPECT_EQ(p1->SetStatus(2, 1), 0);
  p1->AddStatus(1);
  for (int v : {0, 0, 1}) p2->AddStatus(v);
  // The leaves now hold 0, 1, 1 and 0, 0, 1. At index 2 both have 1 and at index 0 both have 0,
  // and the group gives that common value.
  EXPECT_EQ(g->GetStatus(2), 1);
  EXPECT_EQ(g->GetStatus(0), 0);
  EXPECT_EQ(tree.Root()->GetNumStati(), 3);
  EXPECT_EQ(g->SetStatus(0, 1), 1);  // passed to every leaf
  EXPECT_EQ(g->GetStatus(0), 1);
  // A first child that is no item: no count.
  ZRLVGroup* empty = tree.AddGroup(tree.Root());
  empty->AddFirstChild(new ZRNode);
  // The child is a plain node without a status list, so the count is reported as -1.
  EXPECT_EQ(empty->GetNumStati(), -1);
}

TEST(ServiceItemStatusTest, InsertAndRemoveOnTheRootReachEveryLeaf) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVGroup* g = tree.AddGroup(tree.Root());
  ZRLVPosition* p1 = tree.AddPosition(g);
  // One leaf lies in a group and one directly under the root, so the calls have to reach different
  // depths.
  ZRLVPosition* p2 = tree.AddPosition(tree.Root());
  tree.Root()->AddStatus(0);
  tree.Root()->AddStatus(1);
  EXPECT_EQ(tree.Root()->GetStatusList().GetSize(), 0);  // an item with children keeps none
  // Each leaf goes from 0, 1 to 0, 7, 1, and removing index 0 afterwards leaves 7, 1.
  EXPECT_EQ(tree.Root()->InsertStatus(1, 7), 1);
  for (ZRLVPosition* p : {p1, p2}) {
    ASSERT_EQ(p->GetStatusList().GetSize(), 3);
    EXPECT_EQ(p->GetStatusList()[1], 7);
    EXPECT_EQ(p->GetStatusList()[2], 1);
  }
  EXPECT_EQ(tree.Root()->RemoveStatus(0), 1);
  for (ZRLVPosition* p : {p1, p2}) {
    ASSERT_EQ(p->GetStatusList().GetSize(), 2);
    EXPECT_EQ(p->GetStatusList()[0], 7);
  }
  // Leaves apply the index rule: past the end insert appends, remove refuses.
  EXPECT_EQ(p2->InsertStatus(10, 4), 1);
  EXPECT_EQ(p2->GetStatusList()[2], 4);
  // The list is 7, 1, 4 by now, so index 3 is just past the end.
  EXPECT_EQ(p2->RemoveStatus(3), 0);
  EXPECT_EQ(p2->GetStatusList().GetSize(), 3);
}

TEST(ServiceItemStatusTest, TheLvsStatusCallsReachEveryLeafOfItsTree) {
  korvel::test::SetItemResourceStrings();
  ZRLV lv;
  ItemTree tree(&lv);
  ZRLVGroup* g = tree.AddGroup(tree.Root());
  ZRLVPosition* p1 = tree.AddPosition(g);
  ZRLVPosition* p2 = tree.AddPosition(tree.Root());
  auto* itemTree = new ZRLVItemTree(&lv);
  // The LV reaches the items through its item tree, so that tree must have the same root before
  // the status calls below can find the leaves.
  itemTree->SetRoot(tree.Root());
  lv.SetLVItemTree(itemTree);
  lv.AddStatus(0);
  lv.AddStatus(0);
  tree.Root()->SetStatus(1, 2);
  // The entries of each leaf go from 0, 0 to 0, 2, then to 0, 0, 2 when a 0 is inserted at index
  // 1, and to 0, 2 when the first is removed.
  lv.InsertStatus(1);
  lv.RemoveStatus(0);
  for (ZRLVPosition* p : {p1, p2}) {
    ASSERT_EQ(p->GetStatusList().GetSize(), 2);
    EXPECT_EQ(p->GetStatusList()[0], 0);  // the inserted entry
    EXPECT_EQ(p->GetStatusList()[1], 2);
  }
  // Detached before the delete, so the LV does not keep a pointer to a tree that is gone.
  lv.SetLVItemTree(nullptr);
  delete itemTree;  // leaves the items to their owner
}

TEST_F(ServiceItemFixture, PunrMarksChangeTheItemOnlyOnChange) {
  ZRLVPosition* pos = Tree().AddPosition(Tree().Root());
  pos->ZRBOItem::SetModified(0);
  pos->SetPUNRKASMengeModified(true);
  EXPECT_TRUE(pos->IsModified());
  pos->ZRBOItem::SetModified(0);
  pos->SetPUNRKASMengeModified(true);
  EXPECT_FALSE(pos->IsModified());
  EXPECT_TRUE(pos->GetPUNRKASMengeModified());
  // Each quantity has a mark of its own; setting one leaves the other alone.
  EXPECT_FALSE(pos->GetPUNRPosMengeModified());
  // A difference is reported while a mark is set and not yet checked. Checking ends the report,
  // though the mark itself is not reset here.
  EXPECT_TRUE(pos->IsPUNRDiff());
  pos->SetPUNRModificationChecked(false);
  EXPECT_TRUE(pos->IsPUNRDiff());
  pos->SetPUNRModificationChecked(true);
  EXPECT_FALSE(pos->IsPUNRDiff());
  // The modified state was cleared before and the repeated mark did not set it, so it comes from
  // the change of the checked state.
  EXPECT_TRUE(pos->IsModified());
  pos->SetModifiedPUNR(true);
  EXPECT_TRUE(pos->IsModifiedPUNR());
}

TEST_F(ServiceItemFixture, UnitIsSetThroughTheGateAndGroupsInAGldTakeTheGldsUnit) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  ZRLVPosition* pos = Tree().AddPosition(g);
  auto* m2 = new ZRUnit;  // master data are held by reference count
  // This is the test's own reference; it keeps the unit alive while items take and release theirs,
  // and is given back by Delete at the end.
  m2->IncrRefCounter();
  pos->ZRBOItem::SetModified(0);
  pos->SetEinheit(m2);
  EXPECT_EQ(pos->GetEinheit(), m2);
  EXPECT_TRUE(pos->IsModified());
  pos->ZRBOItem::SetModified(0);
  pos->SetEinheit(m2);
  EXPECT_FALSE(pos->IsModified());
  // A copy refers to the same unit, holding it itself.
  {
    // The copy is destroyed at the end of the block and releases its reference; the position's
    // unit must survive that.
    ZRLVPosition copy(*pos);
    EXPECT_EQ(copy.GetEinheit(), m2);
  }
  EXPECT_EQ(pos->GetEinheit(), m2);
  ZRUnit m3;
  m3.IncrRefCounter();  // the group holds its unit as well
  ZRGLDGroupItem gld;
  gld.SetEinh(&m3);
  gld.SetActive(true);
  // The group answers with the unit of its GLD item only while that item is active; once it is
  // inactive the group has no unit.
  g->SetGLDItem(&gld);
  EXPECT_EQ(g->GetEinheit(), &m3);
  gld.SetActive(false);
  EXPECT_EQ(g->GetEinheit(), nullptr);
  // The position lets go of the unit first, so the test's reference is the last one to be
  // released.
  pos->SetEinheit(nullptr);
  m2->Delete();
}

TEST_F(ServiceItemFixture, EditGateEndsInTheLvsAnswer) {
  ZRLVPosition* pos = Tree().AddPosition(Tree().Root());
  EXPECT_TRUE(pos->IsModifyAllowedGroupOrPosition());
  EXPECT_EQ(pos->IsSetFlagAllowed(3), 1);
  ZRLVPosition alone;
  // An item without an LV has nobody to refuse the change, so editing is allowed.
  EXPECT_TRUE(alone.IsModifyAllowedGroupOrPosition());
}


// A position that counts in the price sums and may carry a supplement.
class TPricedPosition : public ZRLVPosition {
 public:
  int inSums = 1;
  ZRLVNachtragItem* supplement = nullptr;
  // Answers with the field and ignores the arguments, so a test decides directly whether the
  // position counts in the sums.
  int IsPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override { return inSums; }
  ZRLVNachtragItem* GetNachtragItem() override { return supplement; }
};

TEST_F(ServiceItemFixture, PrintRulesBracketTotalsOutsideTheSumsAndPendingSupplements) {
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  auto* pos = Tree().Add(g, new TPricedPosition);
  EXPECT_FALSE(pos->MustHideGP(4));
  EXPECT_FALSE(pos->MustBracketGP(0, 1));
  pos->inSums = 0;
  EXPECT_TRUE(pos->MustHideGP(4));
  // A position outside the price totals hides its total for every quantity type.
  EXPECT_TRUE(pos->MustHideGP(0));
  EXPECT_TRUE(pos->MustBracketGP(0, 1));
  EXPECT_TRUE(pos->MustBracketMehrMinder(0, 1));
  pos->inSums = 1;
  // The group's flag brackets the total price of the position below it but not its increase or
  // decrease, unlike a position outside the sums, where both are in brackets.
  g->SetFlag(48, 1);  // the group's total sum: every descendant's price in brackets
  EXPECT_TRUE(pos->MustBracketGP(0, 1));
  EXPECT_FALSE(pos->MustBracketMehrMinder(0, 1));
  // Cleared again, so that the brackets checked next can come only from the supplement.
  g->SetFlag(48, 0);
  ZRLVNachtragItem supplement;
  pos->supplement = &supplement;
  EXPECT_TRUE(pos->MustBracketGP(0, 1));
  // A pending supplement brackets the total for quantity type 0 but not for 4.
  EXPECT_FALSE(pos->MustBracketGP(4, 1));
  EXPECT_TRUE(pos->MustBracketStd(1));
  // Settling the supplement ends the brackets, although the position still carries it.
  supplement.SetStatus(ZRLVNachtragItem::STATUS_SETTLED);
  EXPECT_FALSE(pos->MustBracketGP(0, 1));
  EXPECT_FALSE(pos->MustBracketGKT(0, 1));
}

TEST(ServiceItemTest, ReInitializeKeepsFiltersAndChildNumberButClearsVolatileState) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  pos.SetTreeFilterState(2);
  pos.SetWeitergabeStatus(1);
  pos.SetChildNum(5);
  pos.SetFlag(3, 'R');
  pos.SetModifiedPUNR(true);
  auto* holder = new ZRLVCalcValuesOfLVItem;
  auto* calc = new ZRLVCalcItem(&pos);
  // A value is stored first, so that it can be seen to disappear.
  calc->SetEKTSum(1, 0, ZRExtendedNumber(3));
  holder->SetAt(0, calc);
  pos.SetCalcValues(holder);
  pos.ReInitialize();
  EXPECT_EQ(pos.GetTreeFilterState(), 2);
  EXPECT_EQ(pos.GetChildNum(), 5);
  EXPECT_EQ(pos.GetWeitergabeStatus(), 0);
  EXPECT_EQ(pos.GetFlag(3), ' ');
  EXPECT_FALSE(pos.IsModifiedPUNR());
  EXPECT_EQ(pos.GetCalcValues(), holder);  // kept, emptied
  // The calculation item is emptied in place, not replaced: the pointer taken before ReInitialize
  // is still read here.
  EXPECT_TRUE(calc->GetEKTSum(1, 0).IsEmpty());
}

}  // namespace

namespace {

// Taking the supplier fields of another item: by default only into empty
// fields and without its synchronisation state; forced, everything.
TEST(ServiceItemTest, CopyDatanormFillsEmptyFieldsAndTakesTheSyncStateOnlyWhenForced) {
  ItemTree tree;
  ZRLVPosition* source = tree.AddPosition(tree.Root());
  ZRLVPosition* target = tree.AddPosition(tree.Root());
  source->SetLieferantenNr("S-1");
  source->SetLieferantenName("Baustoff GmbH");
  source->SetEANNr("4001234567890");
  source->SetAbgleich(true);
  source->SetAktDatum(ZRDate(2026, 3, 1));
  target->SetLieferantenNr("T-9");
  // The setters above may have marked the target, so it is cleared to show that CopyDatanorm does
  // not mark it.
  target->SetModified(0);

  // By default an occupied field wins: the number stays T-9, while the empty name and EAN are
  // filled from the source.
  target->CopyDatanorm(*source);
  EXPECT_EQ(target->GetLieferantenNr(), "T-9");
  EXPECT_EQ(target->GetLieferantenName(), "Baustoff GmbH");
  EXPECT_EQ(target->GetEANNr(), "4001234567890");
  EXPECT_FALSE(target->GetAbgleich());
  EXPECT_FALSE(target->GetAktDatum().IsValid());
  EXPECT_FALSE(target->IsModified());

  // With false as second argument the rule about empty fields is dropped: T-9 is overwritten by
  // S-1, and the synchronisation mark and its date come along.
  target->CopyDatanorm(*source, false);
  EXPECT_EQ(target->GetLieferantenNr(), "S-1");
  EXPECT_TRUE(target->GetAbgleich());
  EXPECT_EQ(target->GetAktDatum(), ZRDate(2026, 3, 1));
  EXPECT_FALSE(target->IsModified());
}

}  // namespace

}  // namespace items_service_item_test
