// Texts of service items: compressed storage of long texts, the complement
// tags, the text actions, texts borrowed from a previous value, the STLB
// layout, plain forms of GXML and RTF texts and the lock of info texts.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/ItemFixture.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRTextConverter.h"
#include "support/ZRCompressedText.h"

namespace items_itemtexts_test {

namespace {

using korvel::test::ItemFixture;
using korvel::test::ItemTree;
using korvel::test::LvKind;
using korvel::test::LvProject;
using korvel::test::OptionScope;

// One received action. Equality goes field by field, so a whole expected sequence can be checked
// with a single EXPECT_EQ on two vectors. Source and data are compared by address: they must be
// the very LV and item objects of the test, not equal copies.
struct Fired {
  const void* source;
  unsigned id;
  long parameter;
  const void* data;
  bool operator==(const Fired& o) const {
    return source == o.source && id == o.id && parameter == o.parameter && data == o.data;
  }
};

// Records the text actions fired while it lives. A test creates it after its setup edits, so that
// those edits are not in the list. The registered handlers hold the this pointer, which is why
// copying is deleted and the destructor has to unregister.
class TextActions {
 public:
  TextActions() {
    // One handler serves the three ids and writes to one list, so the order in which different ids
    // fire can be checked too.
    for (unsigned id : {5271u, 5047u, 22713u})
      theActionPool.AddAction(new ZRAction<TextActions>(this, &TextActions::On), nullptr, id);
  }
  // The pool is global and outlives the test; handlers left in it would call into a destroyed
  // recorder.
  ~TextActions() { theActionPool.RemoveAllActionsOf(this); }
  TextActions(const TextActions&) = delete;
  TextActions& operator=(const TextActions&) = delete;
  void On(void* source, unsigned id, long parameter, void* data) { fired.push_back({source, id, parameter, data}); }
  // Swapping leaves the member empty, so each expectation sees just the actions fired since the
  // previous Take.
  std::vector<Fired> Take() {
    std::vector<Fired> out;
    out.swap(fired);
    return out;
  }
  std::vector<Fired> fired;
};

// A position whose LV lock the test switches.
class LockablePosition : public ZRLVPosition {
 public:
  bool locked = false;
  // The flag can only add a refusal. While it is false the rules of the base class still decide.
  bool IsModifyAllowedGroupOrPosition() override { return !locked && ZRLVPosition::IsModifyAllowedGroupOrPosition(); }
};

// A position that marks every long text with the owner complement when it
// begins with "TEA:".
class ComplementPosition : public ZRLVPosition {
 public:
  // Answers a remembered flag and does not look at the text. The flag changes only when one of the
  // two DetermineLangTextTEAExisting overloads runs, so the setter has to call one of them before
  // it can report a change.
  bool IsLangTextTEAExisting() override { return tea; }
  // Reads the stored text through the uncompressed getter, so the prefix is also found when the
  // text is stored compressed. Find must return 0: "x TEA:" does not count.
  void DetermineLangTextTEAExisting() override {
    ZRString text;
    tea = GetLangTextUncompressed(text).Find("TEA:") == 0;
  }
  bool tea = false;

 private:
  // Judges a text handed in instead of the stored one. Being private here does not keep the base
  // class from reaching it through the virtual call.
  void DetermineLangTextTEAExisting(const ZRString& text) override { tea = text.Find("TEA:") == 0; }
};

class ItemTextsTest : public ItemFixture {};

TEST_F(ItemTextsTest, LongTextsAbove512CharactersAreStoredCompressed) {
  auto* pos = Tree().AddPosition(Tree().Root(), "0010");
  const ZRString text600(600, 'x');
  pos->SetLangTextAsCompressed(text600);
  ZRString out;
  // The marker is 15 characters long, braces included. The compressed getter shows the stored
  // form, the uncompressed one below must give back all 600 characters.
  EXPECT_EQ(pos->GetLangTextCompressed(out).Left(15), "{ZRSCOMPRESSED}");
  EXPECT_EQ(pos->GetLangTextUncompressed(out), text600);
  EXPECT_TRUE(pos->IsLangTextExisting());

  auto* other = Tree().AddPosition(Tree().Root(), "0020");
  // The boundary itself: exactly 512 characters stay plain, so both getters return the same text.
  // Compression starts at 513.
  const ZRString text512(512, 'y');
  other->SetLangTextAsCompressed(text512);
  EXPECT_EQ(other->GetLangTextCompressed(out), text512);
  EXPECT_EQ(other->GetLangTextUncompressed(out), text512);

  // An uncompressed store keeps even a long text plain; a compressed argument is expanded.
  auto* third = Tree().AddPosition(Tree().Root(), "0030");
  // The setter gets the compressed form and expands it, and the compressed getter has to produce
  // that form again. The equality therefore also needs the same 600 characters to compress to the
  // same result each time.
  ZRString compressed;
  CompressLongTextTo(text600, compressed, 1);
  third->SetLangTextAsUncompressed(compressed);
  EXPECT_EQ(third->GetLangTextUncompressed(out), text600);
  EXPECT_EQ(third->GetLangTextCompressed(out), compressed);
}

// The text begins with the marker but its body cannot be expanded. Both setters must hand it back
// unchanged, since dropping it or returning a partial result would lose the user's data.
TEST_F(ItemTextsTest, ADamagedCompressedTextIsKeptAsItIs) {
  auto* pos = Tree().AddPosition(Tree().Root(), "0010");
  ZRString damaged = "{ZRSCOMPRESSED}{01}{00600}{xxxxxxxxxxxxxxx}";
  damaged += ZRString(40, '\x7f');
  pos->SetLangTextAsCompressed(damaged);
  ZRString out;
  EXPECT_EQ(pos->GetLangTextUncompressed(out), damaged);
  // The added "z" makes this a new value, so the check would fail if this setter silently did
  // nothing.
  pos->SetLangTextAsUncompressed(damaged + "z");
  EXPECT_EQ(pos->GetLangTextUncompressed(out), damaged + "z");
}

struct TagCase {
  const char* given;
  const char* stored;
};

class ComplementTagTest : public ItemTextsTest, public ::testing::WithParamInterface<TagCase> {};

// Runs each case through both setters, on separate positions so that the second cannot profit from
// what the first stored.
TEST_P(ComplementTagTest, LeadingTagsAreNeverStored) {
  auto* pos = Tree().AddPosition(Tree().Root(), "0010");
  pos->SetLangTextAsCompressed(GetParam().given);
  ZRString out;
  EXPECT_EQ(pos->GetLangTextUncompressed(out), GetParam().stored);
  auto* other = Tree().AddPosition(Tree().Root(), "0020");
  other->SetLangTextAsUncompressed(GetParam().given);
  EXPECT_EQ(other->GetLangTextUncompressed(out), GetParam().stored);
}

// One call makes a single pass: at most one ComplTSA tag is removed, then at most one ComplTSB
// tag. With B before A, the A step finds nothing, the B step removes its tag, and the A tag stays
// at the front. With A twice, the second one stays because the next step looks for B. A text that
// is only a tag becomes empty.
TEST(ComplementTags, OnlyLeadingTagsGoInTheOrderOwnerThenBidder) {
  EXPECT_EQ(ZRLVLeistungsItem::RemoveLeadingComplementTags("<ComplTSB>Yes</ComplTSB><ComplTSA>Yes</ComplTSA>Wort"),
            "<ComplTSA>Yes</ComplTSA>Wort");
  EXPECT_EQ(ZRLVLeistungsItem::RemoveLeadingComplementTags("<ComplTSA>Yes</ComplTSA><ComplTSA>Yes</ComplTSA>W"),
            "<ComplTSA>Yes</ComplTSA>W");
  EXPECT_EQ(ZRLVLeistungsItem::RemoveLeadingComplementTags("<ComplTSA>Yes</ComplTSA>"), "");
}

// The last case has the tag behind a "W". It is then ordinary text and must survive both storing
// and reading.
INSTANTIATE_TEST_SUITE_P(
    Tags, ComplementTagTest,
    ::testing::Values(TagCase{"<ComplTSA>Yes</ComplTSA><ComplTSB>Yes</ComplTSB>Wort", "Wort"},
                      TagCase{"<ComplTSA>Yes</ComplTSA>Wort", "Wort"},
                      TagCase{"<ComplTSB>Yes</ComplTSB>Wort", "Wort"},
                      // B before A: stored with the A tag, which the getter then finds leading.
                      TagCase{"<ComplTSB>Yes</ComplTSB><ComplTSA>Yes</ComplTSA>Wort", "Wort"},
                      TagCase{"W<ComplTSA>Yes</ComplTSA>", "W<ComplTSA>Yes</ComplTSA>"}));

// Pins ids, order and parameters. 5271 reports presence, with parameter 0 when a long text appears
// and 1 when it goes; 5047 follows for the value and 22713 for the changed text. Listeners may
// depend on this order, so a change to it shows up here.
TEST_F(ItemTextsTest, LongTextSettersFireTheTextActions) {
  auto* pos = Tree().AddPosition(Tree().Root(), "0010");
  ZRLV* lv = Lv();
  TextActions rec;
  pos->SetLangTextAsCompressed("Text");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 0, pos}, {lv, 5047, 0, pos}, {lv, 22713, 0, pos}}));
  EXPECT_TRUE(pos->IsModified());
  // Setting the same text again is not an edit: nothing fires.
  pos->SetLangTextAsCompressed("Text");
  EXPECT_TRUE(rec.Take().empty());
  // One text replaces another, so presence stays as it was and 5271 is missing.
  pos->SetLangTextAsCompressed("Anderer Text");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5047, 0, pos}, {lv, 22713, 0, pos}}));
  pos->SetLangTextAsCompressed("");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 1, pos}, {lv, 5047, 0, pos}, {lv, 22713, 0, pos}}));
  // The uncompressed setter: presence and value, never the text-changed action.
  pos->SetLangTextAsUncompressed("Neu");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 0, pos}, {lv, 5047, 0, pos}}));
  pos->SetLangTextAsUncompressed("");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 1, pos}, {lv, 5047, 0, pos}}));
  // Info texts: presence only.
  pos->SetInfoTextAsCompressed("Info");
  // For info texts 5271 carries parameter 2 when the text appears and 3 when it goes, so one id
  // can tell the two kinds of text apart.
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 2, pos}}));
  pos->SetInfoTextAsUncompressed("");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 3, pos}}));
}

// The complement is reported under 5271 as well, with parameter 4 when it appears and 6 when it
// goes. If the long text itself appears or goes in the same edit, its own 5271 comes first, and
// the value and text actions come last.
TEST_F(ItemTextsTest, OwnerComplementComingAndGoingIsReported) {
  auto* pos = Tree().Add(Tree().Root(), new ComplementPosition);
  ZRLV* lv = Lv();
  TextActions rec;
  pos->SetLangTextAsCompressed("TEA: Text");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 0, pos}, {lv, 5271, 4, pos}, {lv, 5047, 0, pos},
                                            {lv, 22713, 0, pos}}));
  // A text is still there, only its "TEA:" prefix is gone, so parameter 6 fires without parameter
  // 1.
  pos->SetLangTextAsCompressed("ohne");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 6, pos}, {lv, 5047, 0, pos}, {lv, 22713, 0, pos}}));
  pos->SetLangTextAsCompressed("TEA: wieder");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 4, pos}, {lv, 5047, 0, pos}, {lv, 22713, 0, pos}}));
  pos->SetLangTextAsCompressed("");
  EXPECT_EQ(rec.Take(), (std::vector<Fired>{{lv, 5271, 1, pos}, {lv, 5271, 6, pos}, {lv, 5047, 0, pos},
                                            {lv, 22713, 0, pos}}));
}

TEST_F(ItemTextsTest, RefusedEditsChangeNothingAndFireNothing) {
  auto* pos = Tree().Add(Tree().Root(), new LockablePosition);
  pos->SetKurzText("alt");
  pos->SetLangTextAsCompressed("alt");
  // The setup edits have marked the position as modified. Without this reset the check at the end
  // could not tell them from a refused edit that still set the flag.
  pos->SetModified(0);
  // Locked only now, because the initial texts could not be set otherwise.
  pos->locked = true;
  TextActions rec;
  pos->SetKurzText("neu");
  pos->SetLangTextAsCompressed("neu");
  pos->SetLangTextAsUncompressed("neu");
  EXPECT_EQ(pos->GetKurzText(), "alt");
  ZRString out;
  EXPECT_EQ(pos->GetLangTextUncompressed(out), "alt");
  EXPECT_TRUE(rec.fired.empty());
  EXPECT_FALSE(pos->IsModified());
  // Info and filter info texts are not bound to the LV's lock.
  pos->SetInfoTextAsCompressed("Info");
  pos->SetFiltInfoText("Filter");
  EXPECT_EQ(pos->GetInfoTextCompressed(out), "Info");
  EXPECT_EQ(pos->GetFiltInfoText(), "Filter");
}

// The item has no texts of its own, so each getter has to go on to the previous value, while the
// Is...Referenced methods report that the answer is borrowed. A text of its own ends the borrowing
// for that text alone.
TEST_F(ItemTextsTest, EmptyTextsReadThroughToThePreviousValue) {
  auto* previous = Tree().AddPosition(Tree().Root(), "0090");
  previous->SetKurzText("Kurz VW");
  previous->SetLangTextAsCompressed(ZRString(600, 'v'));
  previous->SetInfoTextAsCompressed("Info VW");
  previous->SetFiltInfoText("Filter VW");
  previous->SetBemerkung("Bem VW");
  auto* item = Tree().Add(Tree().Root(), new LockablePosition);
  item->SetVorwertPtr(previous, 1);
  ASSERT_EQ(item->IsVorwertReferenced(), 1);

  ZRString out;
  EXPECT_EQ(item->GetKurzText(), "Kurz VW");
  EXPECT_EQ(item->GetLangTextUncompressed(out), ZRString(600, 'v'));
  // A borrowed long text keeps its compressed form when read through the compressed getter; it is
  // not expanded on the way.
  EXPECT_EQ(item->GetLangTextCompressed(out), previous->GetLangTextCompressed());
  EXPECT_EQ(item->GetInfoTextCompressed(out), "Info VW");
  EXPECT_EQ(item->GetFiltInfoText(), "Filter VW");
  EXPECT_EQ(item->GetBemerkung(), "Bem VW");
  EXPECT_EQ(item->IsKurzTextReferenced(), 1);
  EXPECT_EQ(item->IsLangTextReferenced(), 1);
  EXPECT_EQ(item->IsInfoTextReferenced(), 1);
  EXPECT_EQ(item->IsBemerkungReferenced(), 1);
  // The own text, once there, is answered.
  item->SetLangTextAsCompressed("eigen");
  EXPECT_EQ(item->GetLangTextUncompressed(out), "eigen");
  EXPECT_EQ(item->IsLangTextReferenced(), 0);
  // Reading changed nothing of the previous value.
  EXPECT_EQ(previous->GetKurzText(), "Kurz VW");
  // The SF remark, DIN and STLB texts are never borrowed.
  previous->SetSfBemerkung("SF VW");
  // The previous value does have an SF remark here, so the empty answer shows that it was not
  // looked up there.
  EXPECT_EQ(item->GetSfBemerkung(), "");

  // With the LV's lock on: the own (empty) short text, still counted as referenced.
  item->locked = true;
  // The lock stops the getter from reading through, but not the query below: a caller cannot
  // conclude from IsKurzTextReferenced that GetKurzText returns the borrowed text.
  EXPECT_EQ(item->GetKurzText(), "");
  EXPECT_EQ(item->IsKurzTextReferenced(), 1);
}

// a refers to b and b back to a, both without texts. A getter that simply followed the references
// would recurse until the stack is used up; it has to stop and answer with an empty text.
TEST_F(ItemTextsTest, AChainOfPreviousValuesThatClosesOnItselfEnds) {
  auto* a = Tree().AddPosition(Tree().Root(), "0010");
  auto* b = Tree().AddPosition(Tree().Root(), "0020");
  a->SetVorwertPtr(b, 1);
  b->SetVorwertPtr(a, 1);
  ZRString out;
  EXPECT_EQ(a->GetKurzText(), "");
  EXPECT_EQ(a->GetLangTextUncompressed(out), "");
  EXPECT_EQ(b->GetBemerkung(), "");
  // The protection against the loop must not cut off the normal lookup: a still finds the text of
  // b one step away.
  b->SetKurzText("B");
  EXPECT_EQ(a->GetKurzText(), "B");
}

TEST_F(ItemTextsTest, RemovingTheReferenceKeepsTheBorrowedTextsAsOwn) {
  auto* previous = Tree().AddPosition(Tree().Root(), "0090");
  previous->SetKurzText("Kurz VW");
  previous->SetLangTextAsCompressed(ZRString(700, 'w'));
  previous->SetBemerkung("Bem VW");
  auto* item = Tree().AddPosition(Tree().Root(), "0010");
  item->SetVorwertPtr(previous, 1);
  item->SetInfoTextAsCompressed("eigene Info");
  // Has to come before the reference is cleared, because the texts are copied from the previous
  // value it points to. The item's own info text is not overwritten.
  item->HandleTextReferences(nullptr, true);
  item->SetVorwertPtr(nullptr, 1);
  ZRString out;
  EXPECT_EQ(item->GetKurzText(), "Kurz VW");
  EXPECT_EQ(item->GetLangTextUncompressed(out), ZRString(700, 'w'));
  EXPECT_EQ(item->GetBemerkung(), "Bem VW");
  EXPECT_EQ(item->GetInfoTextCompressed(out), "eigene Info");
}

// HandleTextReferences with a new previous value, by option 9109.
struct TakeOverCase {
  const char* name;
  LvKind kind;
  const char* option;  // null: not set
  // Passed on as the second argument of HandleTextReferences; false leaves the long text out when
  // empty texts are filled.
  bool withLongText;
  // Expected own texts after: short text, remark, long text, filter info text.
  const char* kurz;
  const char* bemerkung;
  const char* lang;
  const char* filter;
};

class TextTakeOverTest : public ::testing::TestWithParam<TakeOverCase> {};

// The texts start in two states: short text and filter info text are filled on both sides, remark
// and long text only on the position. So one call shows both what happens to own texts and what
// happens to empty ones.
TEST_P(TextTakeOverTest, FollowsTheOptionAndTheKindOfLV) {
  const TakeOverCase c = GetParam();
  // Declared before the project, so it is destroyed after it and the option stays in force for the
  // project's whole life.
  OptionScope options;
  if (c.option) options.Set(9109, c.option);
  LvProject project;
  ZRLV* lv = project.AddSpyLV(c.kind);
  ItemTree tree(lv);
  auto* position = tree.AddPosition(tree.Root(), "0090");
  position->SetKurzText("Kurz P");
  position->SetBemerkung("Bem P");
  position->SetLangTextAsCompressed("Lang P");
  position->SetFiltInfoText("Filter P");
  auto* item = tree.AddPosition(tree.Root(), "0010");
  item->SetKurzText("Kurz eigen");
  item->SetBemerkung("");
  item->SetLangTextAsCompressed("");
  item->SetFiltInfoText("Filter eigen");
  item->HandleTextReferences(position, c.withLongText);
  ZRString out;
  EXPECT_EQ(item->GetKurzText(), c.kurz);
  EXPECT_EQ(item->GetBemerkung(), c.bemerkung);
  EXPECT_EQ(item->GetLangTextUncompressed(out), c.lang);
  EXPECT_EQ(item->GetFiltInfoText(), c.filter);
}

// In the seven-character options the first digit is the copy flag and the last one the mode:
// "1000002" is copy 1, mode 2. Released texts read as empty because the test never calls
// SetVorwertPtr, so there is nothing to read through to. "Kurz eigen" is released although the
// position has the different "Kurz P": having a text counts, not having the same one.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextTakeOverTest,
    ::testing::Values(
        // Mode 1 (an option shorter than seven characters): empty texts are filled.
        TakeOverCase{"FillEmpty", LvKind::Plain, nullptr, true, "Kurz eigen", "Bem P", "Lang P", "Filter eigen"},
        TakeOverCase{"FillEmptyNoLongText", LvKind::Plain, "1", false, "Kurz eigen", "Bem P", "", "Filter eigen"},
        // Mode 2, copy 0: own texts the position also has are released.
        TakeOverCase{"Release", LvKind::Plain, "0000002", false, "", "", "", ""},
        // Mode 2, copy 1: everything is copied.
        TakeOverCase{"CopyAll", LvKind::Plain, "1000002", true, "Kurz P", "Bem P", "Lang P", "Filter P"},
        // Another mode: nothing.
        TakeOverCase{"Nothing", LvKind::Plain, "1000003", true, "Kurz eigen", "", "", "Filter eigen"},
        // SF LVs always release duplicates.
        TakeOverCase{"SFLV", LvKind::SFLV, "1000002", true, "", "", "", ""}),
    [](const ::testing::TestParamInfo<TakeOverCase>& info) { return std::string(info.param.name); });

TEST_F(ItemTextsTest, SfRemarkSetToEmptyWithoutOneChangesNothing) {
  auto* pos = Tree().AddPosition(Tree().Root(), "0010");
  // Both flags are cleared first, the item's and the LV's, so that a wrongly reported change would
  // be seen in either.
  pos->SetModified(0);
  ClearLvModified();
  pos->SetSfBemerkung("");
  EXPECT_FALSE(pos->IsModified());
  EXPECT_FALSE(Lv()->IsModified());
  pos->SetSfBemerkung("SF");
  EXPECT_TRUE(pos->IsModified());
  EXPECT_EQ(pos->GetSfBemerkung(), "SF");
}

struct StlbCase {
  const char* stored;
  const char* shown;
};

class StlbTextTest : public ::testing::TestWithParam<StlbCase> {};

// Uses a position outside any tree or LV: the layout depends on the stored text alone.
TEST_P(StlbTextTest, IsLaidOutForDisplay) {
  ZRLVPosition pos;
  pos.SetTextForStLB(GetParam().stored);
  EXPECT_EQ(pos.GetSTLBText(), GetParam().shown);
}

// The digit before the tab selects the layout. Layout 1 cuts groups of 2, 3, 3, 2, 2, 2 and 2
// characters and puts a slash behind the first group of three once it is complete: "AAB" gives "AA
// B", "AABBB" gives "AA BBB/". Layout 2 cuts 3, 3, 4 and 4. Short input ends in a partial group,
// surplus such as "HHHH" is dropped, and without a tab the result is empty.
INSTANTIATE_TEST_SUITE_P(Layouts, StlbTextTest,
                         ::testing::Values(StlbCase{"1\tAABBBCCCDDEEFFGG", "AA BBB/CCC DD EE FF GG"},
                                           StlbCase{"2\tAA-BBBCCCCDDDD", "AA- BBB CCCC DDDD"},
                                           StlbCase{"1\tAAB", "AA B"},
                                           StlbCase{"1\tAABBB", "AA BBB/"},
                                           StlbCase{"1\tAA", "AA"},
                                           StlbCase{"1\tAABBBCCCDDEEFFGGHHHH", "AA BBB/CCC DD EE FF GG"},
                                           StlbCase{"2\tAA-BB", "AA- BB"},
                                           StlbCase{"2\tAA-BBBCCCCD", "AA- BBB CCCC D"},
                                           StlbCase{"1", ""},
                                           StlbCase{"", ""},
                                           StlbCase{"1\t", ""}));

// One short text with its two plain forms. They may differ: the full form joins the paragraphs,
// the first-row form stops after the first and adds "..." when more follows.
struct PlainCase {
  const char* name;
  const char* kurztext;
  const char* ansi;
  const char* firstRow;
};

class ShortTextPlainTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(ShortTextPlainTest, PlainFormsOfGxmlAndRtf) {
  const PlainCase c = GetParam();
  ZRLVPosition pos;
  pos.SetKurzText(c.kurztext);
  EXPECT_EQ(pos.GetKurzTextANSI(), c.ansi);
  EXPECT_EQ(pos.GetKurzTextANSIFirstRow(), c.firstRow);
}

// The UTF-8 bytes C3 9F must come out as the single ANSI byte DF. The literals are split before
// "e" because it is a hex digit and would otherwise become part of the escape. In the RTF case the
// font table leaves no trace in the text and \par turns into a line break of CR and LF.
INSTANTIATE_TEST_SUITE_P(
    Forms, ShortTextPlainTest,
    ::testing::Values(
        PlainCase{"Plain", "Aushub", "Aushub", "Aushub"},
        PlainCase{"Gxml", "<OutlineText><p><span>Aushub &amp; Abfuhr</span></p></OutlineText>", "Aushub & Abfuhr",
                  "Aushub &amp; Abfuhr"},
        PlainCase{"GxmlTwoSpans", "<OutlineText><p><span>Zeile 1</span></p><p><span>Zeile 2</span></p></OutlineText>",
                  "Zeile 1 Zeile 2", "Zeile 1..."},
        PlainCase{"GxmlStyled", "<OutlineText><p><span style=\"x\">Boden &#x27;A&#x27;</span></p></OutlineText>",
                  "Boden 'A'", "Boden 'A'"},
        PlainCase{"GxmlUtf8", "<OutlineText><p><span>Stra\xC3\x9F" "e</span></p></OutlineText>", "Stra\xDF" "e",
                  "Stra\xDF" "e"},
        PlainCase{"GxmlUnclosed", "<OutlineText><span>offen", "offen", "<OutlineText><span>offen"},
        PlainCase{"Rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Mauer\\par werk}", "Mauer\r\nwerk",
                  "Mauer\r\nwerk"}),
    [](const ::testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

TEST(TextConverterTest, RtfOfPlainTextReadsBackAsTheText) {
  ZRGXMLConverter& conv = *theGXMLConverter.GetConverter();
  // Holds what RTF itself uses, braces and the backslash, plus a line break and a byte above 127.
  // Without proper escaping in PlainToRtf the text would not survive the way back.
  const ZRString plain = "Mauer {Wand} \\ 100%\r\nzweite Zeile \xE4";
  const ZRString rtf = ZRGXMLConverter::PlainToRtf(plain);
  EXPECT_EQ(rtf.Left(6), "{\\rtf1");
  EXPECT_EQ(conv.ConvertRtf2Ascii(rtf.c_str(), false), plain);
  // Null pointers are valid input to both converters and give an empty text.
  EXPECT_EQ(conv.ConvertRtf2Ascii(nullptr, false), "");
  EXPECT_EQ(conv.ConvertGxml2Ascii(nullptr), "");
  // Unbalanced and truncated input gives what can be read.
  EXPECT_EQ(conv.ConvertRtf2Ascii("{\\rtf1 abc\\", false), "abc");
  // The three surplus closing braces come before any group is open; they must neither end the
  // reading nor drive the group depth below zero.
  EXPECT_EQ(conv.ConvertRtf2Ascii("}}}{\\rtf1 x}", false), "x");
}

TEST_F(ItemTextsTest, LongTextAnsiFormsConvertGxmlDetailTexts) {
  auto* pos = Tree().AddPosition(Tree().Root(), "0010");
  // The LV keeps the long texts of positions as GXML (bit 2), so the text is stored as given.
  Lv()->SetTextFormat(2);
  pos->SetLangTextAsCompressed("<DetailTxt><Text><p><span>Beton C25/30</span></p></Text></DetailTxt>");
  // Set back before reading, so the getters have to recognise the GXML from the text itself and
  // not from the LV's format.
  Lv()->SetTextFormat(0);
  ZRString out;
  EXPECT_EQ(pos->GetLangTextUncompressedANSI(out), "Beton C25/30");
  EXPECT_EQ(pos->GetLangTextCompressedANSI(out), "Beton C25/30");
  EXPECT_EQ(pos->GetLangTextUncompressedANSI_RTF(out).Left(6), "{\\rtf1");
  auto* plain = Tree().AddPosition(Tree().Root(), "0020");
  plain->SetLangTextAsCompressed("einfach");
  EXPECT_EQ(plain->GetLangTextUncompressedANSI(out), "einfach");
  // A text that is not GXML is returned as it stands, even by the RTF form. Callers cannot rely on
  // an "{\rtf1" header.
  EXPECT_EQ(plain->GetLangTextCompressedANSI_RTF(out), "einfach");
}

// Info and filter info texts pass the object lock and permission of the LV.
TEST(InfoTextLockTest, AnotherSessionsLockOnTheLVRefusesInfoTexts) {
  LvProject project;
  ZRLV* lv = project.AddLV(LvKind::Plain);
  // The LV must be in the database before the second session opens it, as that session loads it by
  // its object id.
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
  ItemTree tree(lv);
  auto* pos = tree.AddPosition(tree.Root(), "0010");
  auto other = ZRDatabase::Open(project.GetPath().string());
  // The other session's own object for the same LV. Locking this one, not lv, is what makes the
  // lock a foreign one for pos.
  ZRPersistent* theirs = other->LoadObject(lv->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  pos->SetInfoTextAsCompressed("Info");
  pos->SetInfoTextAsUncompressed("Info");
  pos->SetFiltInfoText("Filter");
  ZRString out;
  EXPECT_EQ(pos->GetInfoTextCompressed(out), "");
  EXPECT_EQ(pos->GetFiltInfoText(), "");
  theirs->Unlock();
  // The same call succeeds once the lock is gone, which shows that the lock caused the refusal and
  // not something else about the position.
  pos->SetFiltInfoText("Filter");
  EXPECT_EQ(pos->GetFiltInfoText(), "Filter");
}

}  // namespace

}  // namespace items_itemtexts_test
