// Clipboard text of items: the lines written for a subtree, the clipboard
// steps and their failures, cutting, and pasting, which inserts every line or
// nothing at all.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/StructuralFixture.h"
#include "platform/Host.h"
#include "platform/Locale.h"
#include "support/ZRFormula.h"

namespace items_itemtree_clipboard_test {

using namespace korvel::test;
namespace host = korvel::host;

namespace {

// The clipboard hook and the clipboard text live outside the fixture object, so they are cleared
// before and after each test. A failure scripted by one test would otherwise make the clipboard
// steps of the next one fail too.
class ClipboardTest : public StructuralFixture {
 protected:
  ClipboardTest() : m_locale('.', ',', 3) {
    host::ResetClipboardHook();
    host::ClearClipboard();
  }
  ~ClipboardTest() override {
    host::ResetClipboardHook();
    host::ClearClipboard();
  }
  // Every expected quantity text depends on this locale: 12.5 is written as 12,500 and 1 as 1,000,
  // and pasting reads 12,500 back as 12.5. It is set before the constructor body runs and dropped
  // after the destructor body.
  ZRLocaleScope m_locale;
};

// A position with a given LV quantity and no VA quantity.
class QuantityPosition : public ZRLVPosition {
 public:
  explicit QuantityPosition(ZRFormulaNumber lv) : m_lv(lv) {}
  // Any type but 0 answers an empty number, so the fourth field of the written line stays empty
  // while the third carries m_lv.
  ZRFormulaNumber GetMenge(unsigned char type) override { return type == 0 ? m_lv : ZRFormulaNumber(); }

 private:
  ZRFormulaNumber m_lv;
};

// A group without quantities (outside a breakdown structure a group answers 1 for each).
class NoQuantityGroup : public ZRLVGroup {
 public:
  ZRFormulaNumber GetMenge(unsigned char) override { return {}; }
};

// A formula without value.
ZRFormulaNumber FormulaOnly() {
  ZRFormulaNumber q;
  q.SetFormulaText("a*b");
  return q;
}

// The fields are kind, short text, LV quantity, VA quantity and level, and a bar closes the line.
// The second line's level is one higher than the first's, which is what puts the position below
// the group on pasting.
const std::string kEarthworks = "G1;Earthworks ;;;1|\r\nP;Topsoil ;12,500;;2|\r\n";

TEST_F(ClipboardTest, ASubtreeCopiesAsOneLinePerItemInPreOrder) {
  auto* g = Tree().Add(Root(), new NoQuantityGroup);
  g->SetKurzText("Earthworks");
  auto* p = Tree().Add(g, new QuantityPosition(ZRFormulaNumber(12.5)));
  p->SetKurzText("Topsoil");
  ZRLVTextPosition* t = Tree().AddTextPosition(g);
  t->SetKurzText("Hinweis");
  auto* f = Tree().Add(g, new QuantityPosition(FormulaOnly()));
  f->SetKurzText("Formel");
  ZRLVInternPosition* i = Tree().AddInternPosition(p);
  i->SetKurzText("Teil");
  LvTree().CountItems();

  EXPECT_EQ(LvTree().SerializeItem(nullptr), "");
  EXPECT_EQ(LvTree().SerializeItem(t), "P;Hinweis ;;;2|\r\n");
  // A quantity that has a formula text but no value is written as &&&, which keeps it apart from
  // the empty field of an item without quantity.
  EXPECT_EQ(LvTree().SerializeItem(f), "P;Formel ;&&&;;2|\r\n");
  EXPECT_EQ(LvTree().SerializeItem(i), "I1;Teil ;;;3|\r\n");
  // The internal position was added last but is written right after its parent, ahead of the text
  // position, because a subtree is walked parent first and then child by child.
  EXPECT_EQ(LvTree().SerializeAllItems(g),
            "G1;Earthworks ;;;1|\r\nP;Topsoil ;12,500;;2|\r\nI1;Teil ;;;3|\r\nP;Hinweis ;;;2|\r\nP;Formel ;&&&;;2|\r\n");

  // A plain group answers its quantities as 1.
  ZRLVGroup* plain = Tree().AddGroup(Root(), "02");
  plain->SetKurzText("Mauerwerk");
  EXPECT_EQ(LvTree().SerializeItem(plain), "G1;Mauerwerk ;1,000;1,000;1|\r\n");

  // Separators in a short text are escaped.
  p->SetKurzText("a;b|c\\d");
  // Each of the three special characters gets one backslash in front, so a;b|c\d is written as
  // a\;b\|c\\d. The internal position below p is left out, since SerializeItem writes one item
  // only.
  EXPECT_EQ(LvTree().SerializeItem(p), "P;a\\;b\\|c\\\\d ;12,500;;2|\r\n");
}

TEST_F(ClipboardTest, EachClipboardStepDecidesAndAFailureLeavesNothingAllocated) {
  ZRString text("P;x ;;;1|\r\n");
  EXPECT_EQ(LvTree().CopyStringToClipboard(text), 1);
  EXPECT_EQ(host::GetClipboardText(), text);
  EXPECT_EQ(host::ClipboardPutCount(), 1);

  // The steps are listed in the order they run, and each pass lets exactly one of them fail.
  for (host::ClipboardStep step : {host::ClipboardStep::Open, host::ClipboardStep::Empty,
                                   host::ClipboardStep::Allocate, host::ClipboardStep::Put}) {
    SCOPED_TRACE(static_cast<int>(step));
    // The successful copy above left the put count at 1 while every pass expects 0, and the
    // failure scripted by the previous pass has to be gone before the next one is set.
    host::ResetClipboardHook();
    host::SetClipboardText("before");
    host::SetClipboardFailure(step, true);
    ScriptedAnswers answers(1);
    EXPECT_EQ(LvTree().CopyStringToClipboard(text), 0);
    EXPECT_FALSE(host::IsClipboardOpen());
    // Whichever step fails, the clipboard is closed again and no memory block is left over, even
    // when the block was allocated and the hand-over was then refused.
    EXPECT_EQ(host::ClipboardBlocksOutstanding(), 0);
    EXPECT_EQ(host::ClipboardPutCount(), 0);
    // Only a refused hand-over is told to the user.
    EXPECT_EQ(answers.ids, step == host::ClipboardStep::Put ? std::vector<unsigned>{7525} : std::vector<unsigned>{});
  }
}

TEST_F(ClipboardTest, CutDeletesOnlyWhenTheClipboardTookTheText) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* p = Tree().AddPosition(g, "01.0010");
  p->SetKurzText("Topsoil");
  LvTree().CountItems();

  EXPECT_EQ(LvTree().EditCut(nullptr), 0);
  host::SetClipboardFailure(host::ClipboardStep::Put, true);
  {
    ScriptedAnswers answers(1);
    EXPECT_EQ(LvTree().EditCut(p), 0);
  }
  // The text never reached the clipboard, so deleting p here would have lost it. The position must
  // still be the only child of its group.
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{p}));

  // Lifting the failure makes the same cut succeed, so the refusal above came from the clipboard
  // alone and not from the item.
  host::ResetClipboardHook();
  ActionLog log({4929});
  EXPECT_EQ(LvTree().EditCut(p), 1);
  EXPECT_EQ(Kids(g), std::vector<ZRNode*>{});
  EXPECT_EQ(host::GetClipboardText(), "P;Topsoil ;;;2|\r\n");
  EXPECT_EQ(log.fired.size(), 1u);
  // CountItems is not called again after the cut, so the cut itself has to bring the count from 1
  // down to 0.
  EXPECT_EQ(LvTree().GetNumPositions(), 0);
}

TEST_F(ClipboardTest, PastedGroupLinesGoBeforeTheTargetWithThePositionNested) {
  ZRLVGroup* target = Tree().AddGroup(Root(), "02");
  LvTree().CountItems();
  host::SetClipboardText(kEarthworks);
  ActionLog log({4932, 5674});

  // The first line's level has to match the target's, here 1 for both. The pasted group then takes
  // the target's place and pushes it to index 1.
  EXPECT_EQ(LvTree().EditPaste(target), 1);
  ASSERT_EQ(Root()->ZRNode::GetNumChilds(), 2);
  auto* group = dynamic_cast<ZRLVGroup*>(Root()->ZRNode::GetChildAt(0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Root()->ZRNode::GetChildAt(1), target);
  // The writer puts a blank after the short text and the reader keeps it, so a pasted text ends
  // with that blank.
  EXPECT_EQ(group->GetKurzText(), "Earthworks ");
  ASSERT_EQ(group->ZRNode::GetNumChilds(), 1);
  auto* position = dynamic_cast<ZRLVPosition*>(group->ZRNode::GetChildAt(0));
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->GetKurzText(), "Topsoil ");
  EXPECT_EQ(ZRNumber(position->GetMenge(0)), ZRNumber(12.5));
  EXPECT_TRUE(ZRNumber(position->GetMenge(1)).IsEmpty());
  // The log holds items as ZRLVItem pointers, so both are converted to that type before their
  // addresses are compared.
  ZRLVItem* g = group;
  ZRLVItem* p = position;
  // Each pasted item gets its own 5674 notice, the group before the position nested in it.
  EXPECT_EQ(log.Of(5674), (std::vector<FiredAction>{{Lv(), 5674, 5674, g}, {Lv(), 5674, 5674, p}}));
  EXPECT_EQ(LvTree().GetNumGroups(), 2);
  EXPECT_EQ(LvTree().GetNumPositions(), 1);
}

TEST_F(ClipboardTest, AGroupAfterPositionsClimbsBackToItsLevel) {
  ZRLVGroup* top = Tree().AddGroup(Root(), "01");
  ZRLVGroup* target = Tree().AddGroup(top, "01.01");
  LvTree().CountItems();
  // The levels run 2, 3, 3, 2. The last line has to climb from the positions back to level 2, so B
  // becomes a sibling of A and not its child.
  host::SetClipboardText("G2;A ;;;2|\r\nP;a1 ;;;3|\r\nP;a2 ;;;3|\r\nG2;B ;;;2|\r\n");

  EXPECT_EQ(LvTree().EditPaste(target), 1);
  ASSERT_EQ(top->ZRNode::GetNumChilds(), 3);
  auto* a = dynamic_cast<ZRLVLeistungsItem*>(top->ZRNode::GetChildAt(0));
  auto* b = dynamic_cast<ZRLVLeistungsItem*>(top->ZRNode::GetChildAt(1));
  EXPECT_EQ(a->GetKurzText(), "A ");
  EXPECT_EQ(b->GetKurzText(), "B ");
  // Later lines on the target's level also go before the target, but after what was already
  // pasted, which gives A, B, target.
  EXPECT_EQ(top->ZRNode::GetChildAt(2), target);
  EXPECT_EQ(a->ZRNode::GetNumChilds(), 2);
  EXPECT_EQ(b->ZRNode::GetNumChilds(), 0);
}

TEST_F(ClipboardTest, BadTextPastesNothing) {
  ZRLVGroup* top = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(top, "01.01");
  ZRLVGroup* g3 = Tree().AddGroup(g2, "01.01.01");
  LvTree().CountItems();
  struct Case {
    const char* what;
    std::string text;
    ZRLVLeistungsItem* target;
  };
  // Several cases start with a valid line and break only in a later one, so code that inserted
  // line by line would leave the first group behind. In the climbing case, level -5 after a
  // position on level 2 would lead above the root. The last case has a level far beyond the range
  // of a 32-bit int.
  const Case cases[] = {
      {"level 2 lines onto a level 3 group", "G2;A ;;;2|\r\n", g3},
      {"four fields", "G3;A ;;;3|\r\nP;b ;;2|\r\n", g3},
      {"six fields", "G3;A ;;;3|\r\nP;b ;;;;4|\r\n", g3},
      {"unknown kind", "G3;A ;;;3|\r\nX;b ;;;4|\r\n", g3},
      {"target without parent", "G0;A ;;;0|\r\n", Root()},
      {"climb above the top", "G1;A ;;;1|\r\nP;b ;;;2|\r\nG9;c ;;;-5|\r\n", top},
      {"quantity too long", "G1;A ;" + std::string(400, '9') + ";;1|\r\n", top},
      {"level beyond a whole number", "G1;A ;;;1|\r\nP;b ;;;18888888888888888|\r\n", top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::SetClipboardText(c.text);
    ScriptedAnswers answers(1);
    ActionLog log({4932, 5674});
    EXPECT_EQ(LvTree().EditPaste(c.target), 0);
    // The user is told once per paste, whichever line was bad.
    EXPECT_EQ(answers.ids, (std::vector<unsigned>{7526}));
    // No insertion notice was fired, so the text is refused before the first item enters the tree,
    // not inserted and taken back.
    EXPECT_TRUE(log.fired.empty());
    EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{top}));
    EXPECT_EQ(Kids(top), (std::vector<ZRNode*>{g2}));
    EXPECT_EQ(Kids(g2), (std::vector<ZRNode*>{g3}));
    EXPECT_EQ(LvTree().GetNumGroups(), 3);
  }
}

TEST_F(ClipboardTest, TextWithoutLinesPastesNothingAndAnswersOne) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  LvTree().CountItems();
  // A line counts only when a bar closes it. The last text has all five fields but no bar, so it
  // yields no line, and that is not treated as bad text.
  for (const char* text : {"", "no bar at all", "G1;A ;;;1"}) {
    host::SetClipboardText(text);
    EXPECT_EQ(LvTree().EditPaste(g), 1);
  }
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{g}));
  // Nothing on the clipboard, or a clipboard that cannot be opened: 0.
  host::ClearClipboard();
  EXPECT_EQ(LvTree().EditPaste(g), 0);
  host::SetClipboardText("G1;A ;;;1|\r\n");
  host::SetClipboardFailure(host::ClipboardStep::Open, true);
  EXPECT_EQ(LvTree().EditPaste(g), 0);
  EXPECT_EQ(LvTree().EditPaste(nullptr), 0);
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{g}));
}

TEST_F(ClipboardTest, ShortTextsWithSeparatorsPasteBackAndOldTextsReadAsBefore) {
  ZRLVPosition* source = Tree().AddPosition(Root(), "0010");
  source->SetKurzText("a;b|c\\d");
  source->SetLVMenge(ZRFormulaNumber(3.25), 1);
  LvTree().CountItems();
  LvTree().EditCopy(source);

  // The source is also the target, so the copy lands directly before it, at index 0.
  ASSERT_EQ(LvTree().EditPaste(source), 1);
  auto* copy = dynamic_cast<ZRLVPosition*>(Root()->ZRNode::GetChildAt(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetKurzText(), "a;b|c\\d ");
  EXPECT_EQ(ZRNumber(copy->GetMenge(0)), ZRNumber(3.25));

  // A "\" before any other character stays; the text ends at its first NUL.
  host::SetClipboardText(std::string("P;C:\\temp ;;;1|\r\n\0P;hidden ;;;1|\r\n", 34));
  // The length of 34 is needed because the string has a NUL in the middle: 17 characters, the NUL,
  // then 16 more. Built from the bare literal, it would end at the NUL and the hidden line would
  // never be put to the test.
  ASSERT_EQ(LvTree().EditPaste(source), 1);
  auto* old = dynamic_cast<ZRLVPosition*>(Root()->ZRNode::GetChildAt(1));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetKurzText(), "C:\\temp ");
  // The order is now copy, old text, source. A fourth child would mean that the line behind the
  // NUL had been read.
  EXPECT_EQ(Root()->ZRNode::GetNumChilds(), 3);
}

}  // namespace

}  // namespace items_itemtree_clipboard_test
