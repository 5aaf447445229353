// Previous-value references of groups and text positions: setting and dropping
// the reference by option 9109, the OZ and origin texts, the source item and
// the previous-value factor of an order LV.

#include <gtest/gtest.h>

#include "positions/ZRLVPosVWLvBezMapObj.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "common/ItemFixture.h"
#include "lv/ZRLV.h"
#include "platform/ZROptionManager.h"

namespace items_itemvorwert_test {

using korvel::test::ItemFixture;
using korvel::test::ItemTree;
using korvel::test::LvKind;
using korvel::test::OptionScope;

namespace {

// Checks how an item comes by its previous value, loses it and reports it. SetVorwert is the entry
// point for most tests; its effect is read back through the pointer, the OZ text, a mark in one of
// the flags and the modified state. Option 9109 decides whether the pointer is stored, the mark is
// set, or both. Origin text, source item and factor have setters of their own and are tested apart
// from SetVorwert. Items hang below Root() of the fixture's LV, while tests that need another kind
// of LV build their own project and tree.
class VorwertTest : public ItemFixture {
 protected:
  OptionScope m_options;
  ZRLVRoot* Root() { return Tree().Root(); }
};

// ---------------------------------------------------------------------------
// SetVorwert by mode

TEST_F(VorwertTest, ModeDecidesReferenceAndMark) {
  struct Case {
    const char* option;  // nullptr: not set
    bool referenced;
    char mark;
  };
  // "1" stores the reference and marks the item, "2" and "21" only mark it, and the unknown "x"
  // counts like "0" or no option at all: reference stored, mark blank.
  const std::vector<Case> cases = {
      {nullptr, true, ' '}, {"0", true, ' '}, {"1", true, 'X'}, {"2", false, 'X'}, {"21", false, 'X'}, {"x", true, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option ? c.option : "(none)");
    // The null case removes the option's default instead of setting an empty text, which would be
    // a different input.
    if (c.option) m_options.Set(9109, c.option);
    else theOptMgrPtr->RemoveDefault(9109);
    // Fresh items for each case, so that no reference or mark is carried over from the case
    // before.
    ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
    ZRLVTextPosition* t = Tree().AddTextPosition(Root());
    ZRLVGroup* g = Tree().AddGroup(Root(), "01");
    for (ZRLVLeistungsItem* item : std::vector<ZRLVLeistungsItem*>{t, g}) {
      // The same mark lives in flag 52 of a text position and in flag 43 of a group.
      const int flag = item == t ? 52 : 43;
      // Clears what building the tree may have left, so that the later IsModified check shows the
      // effect of SetVorwert alone.
      item->SetModified(0);
      // True is expected for "2" and "21" as well, so the answer must not be read as "a reference
      // is stored".
      EXPECT_TRUE(item->SetVorwert(previous, 1, nullptr, true));
      EXPECT_EQ(item->GetVorwert(), c.referenced ? previous : nullptr);
      EXPECT_EQ(item->GetVorwertOz(), c.referenced ? "0020" : "");
      EXPECT_EQ(item->GetFlag(flag), c.mark);
      EXPECT_TRUE(item->IsModified());
    }
  }
}

TEST_F(VorwertTest, DropReference) {
  ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ASSERT_TRUE(g->SetVorwert(previous, 1, nullptr, true));
  // The origin text is filled by hand so that its removal along with the reference can be seen.
  g->SetOriginLV("Altes LV");
  EXPECT_TRUE(g->SetVorwert(nullptr, 1, nullptr, true));
  EXPECT_EQ(g->GetVorwert(), nullptr);
  EXPECT_EQ(g->GetVorwertOz(), "");
  EXPECT_EQ(g->GetOriginLV(), "");
  // Dropping leaves 'X', whereas storing a reference with the option unset leaves a blank.
  EXPECT_EQ(g->GetFlag(43), 'X');
}

// Dropping the reference keeps a borrowed short text as the item's own.
TEST_F(VorwertTest, DroppingKeepsBorrowedTexts) {
  ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
  previous->SetKurzText("Beton C25/30");
  ZRLVTextPosition* t = Tree().AddTextPosition(Root());
  ASSERT_TRUE(t->SetVorwert(previous, 1, nullptr, true));
  // The text position was given no short text, so this one is read through the reference.
  ASSERT_EQ(t->GetKurzTextANSI(), "Beton C25/30");
  ASSERT_TRUE(t->SetVorwert(nullptr, 1, nullptr, true));
  // With the reference gone the text can only come from the item itself.
  EXPECT_EQ(t->GetKurzText(), "Beton C25/30");
}

// The array of LVs stays the caller's, whatever the answer.
TEST_F(VorwertTest, CallerKeepsTheLvArray) {
  ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
  ZRLVTextPosition* t = Tree().AddTextPosition(Root());
  // The unique_ptr keeps ownership and SetVorwert gets the bare pointer; if the call deleted the
  // array, it would be freed twice.
  auto lvs = std::make_unique<ZRPtrArray<ZRLV*>>();
  lvs->Add(Lv());
  EXPECT_TRUE(t->SetVorwert(previous, 1, lvs.get(), true));
  EXPECT_EQ(lvs->GetSize(), 1);
  // The current position: false, nothing changes.
  t->SetModified(0);
  // A repeated assignment of the same position is no change, hence false and an unmodified item.
  EXPECT_FALSE(t->SetVorwert(previous, 1, lvs.get(), true));
  EXPECT_FALSE(t->IsModified());
  EXPECT_EQ(lvs->GetSize(), 1);
}

TEST_F(VorwertTest, RefusedKindsAndTargets) {
  ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
  ZRLVPosition* p = Tree().AddPosition(Root(), "0010");
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  // Position items take a position by their own assignment.
  EXPECT_TRUE(p->SetVorwert(previous, 1, nullptr, true));
  EXPECT_EQ(p->GetVorwert(), previous);
  EXPECT_TRUE(p->SetVorwert(nullptr, 1, nullptr, true));
  EXPECT_EQ(p->GetVorwert(), nullptr);
  // No reference yet: dropping it answers false.
  EXPECT_FALSE(g->SetVorwert(nullptr, 1, nullptr, true));
  // Only positions are previous values.
  g->SetVorwertPtr(g, 1);
  // A second group as target shows that the refusal is not just about an item referring to itself.
  ZRLVGroup* other = Tree().AddGroup(Root(), "02");
  g->SetVorwertPtr(other, 1);
  EXPECT_EQ(g->GetVorwert(), nullptr);
}

// With "2" a text position or group of the fixture's LV would stay without a reference and be
// marked 'X'. In both SF kinds the reference is stored and the mark stays blank.
TEST(VorwertSFTest, SFLvTakesTheReferenceWhateverTheOption) {
  OptionScope options;
  options.Set(9109, "2");
  korvel::test::LvProject project;
  for (LvKind kind : {LvKind::SFLV, LvKind::SFLVComp}) {
    ZRLV* lv = project.AddSpyLV(kind);
    ItemTree tree(lv);
    ZRLVPosition* previous = tree.AddPosition(tree.Root(), "0020");
    ZRLVGroup* g = tree.AddGroup(tree.Root(), "01");
    EXPECT_TRUE(g->SetVorwert(previous, 1, nullptr, true));
    EXPECT_EQ(g->GetVorwert(), previous);
    EXPECT_EQ(g->GetFlag(43), ' ');
  }
}

// ---------------------------------------------------------------------------
// texts and factors

// A map row whose designation the test decides.
class RowGroup : public ZRLVGroup {
 public:
  // Starts empty, which is the case of a linked row without a designation.
  ZRString designation;

 protected:
  // Ignores the row pointer, so that a pointer to no real object can be linked.
  ZRString GetLvBezOfVWLvBezObj(ZRLVPosVWLvBezMapObj*) override { return designation; }
};

// A non-null address with no object behind it. It may be stored and compared but not dereferenced,
// so use it only with RowGroup.
ZRLVPosVWLvBezMapObj* FakeRow() { return reinterpret_cast<ZRLVPosVWLvBezMapObj*>(std::uintptr_t{0x40}); }

// The designation of the linked row wins when it has text; an empty one gives way to the text
// stored by SetOriginLV.
TEST_F(VorwertTest, OriginLvFallsBackToTheStoredText) {
  auto* g = Tree().Add(Root(), new RowGroup);
  g->SetOriginLV("LV 2019");
  EXPECT_EQ(g->GetVorwertLVBez(), "");  // no row outside an order LV
  EXPECT_EQ(g->GetOriginLV(), "LV 2019");
  g->SetVWLvBezObj(FakeRow());
  EXPECT_EQ(g->GetVWLvBezObj(), FakeRow());
  EXPECT_EQ(g->GetOriginLV(), "LV 2019");  // the row's designation is empty
  g->designation = "Vorwert-LV";
  EXPECT_EQ(g->GetOriginLV(), "Vorwert-LV");
}

TEST_F(VorwertTest, TheDesignationIsTheLinkedRowsLvBez) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  // A real row this time, because a plain ZRLVGroup reads the designation from the object itself.
  ZRLVPosVWLvBezMapObj row;
  row.SetLVBez("Vorwert 2020");
  g->SetVWLvBezObj(&row);
  EXPECT_EQ(g->GetVorwertLVBez(), "Vorwert 2020");
  EXPECT_EQ(g->GetOriginLV(), "Vorwert 2020");
  // The row ends with this function while the group lives on in the fixture's tree, so the link is
  // cut first.
  g->SetVWLvBezObj(nullptr);
}

// In an order LV the group itself keeps factor, factor type and origin, so the designation
// "Angebot" is answered without any row being linked.
TEST(VorwertOrderTest, OrderLvReadsStoredValues) {
  korvel::test::LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Auftrag);
  ItemTree tree(lv);
  ZRLVGroup* g = tree.AddGroup(tree.Root(), "01");
  EXPECT_EQ(g->GetVWFaktLeistTyp(), "");
  g->SetVWFaktLeistTyp("P");
  g->SetVWFaktLeist(ZRNumber(1.5));
  g->SetOriginLVAuftragsLV("Angebot");
  EXPECT_EQ(g->GetVWFaktLeistTyp(), "P");
  EXPECT_EQ(g->GetVWFaktLeist(), ZRNumber(1.5));
  EXPECT_EQ(g->GetVorwertLVBez(), "Angebot");
  EXPECT_EQ(g->GetOriginLV(), "Angebot");
}

// The same setters as in the order LV, but here the type reads back as one blank and the factor as
// empty.
TEST_F(VorwertTest, FactorOutsideAnOrderLv) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  g->SetVWFaktLeistTyp("P");
  g->SetVWFaktLeist(ZRNumber(2));
  EXPECT_EQ(g->GetVWFaktLeistTyp(), " ");
  EXPECT_TRUE(g->GetVWFaktLeist().IsEmpty());
}

TEST_F(VorwertTest, OzTextAndSourceItem) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  g->SetModified(0);
  // Setting an empty text over an empty one must not count as a modification.
  g->SetVorwertOzAuftragsLV("");
  EXPECT_FALSE(g->IsModified());
  // No reference is set here, so the OZ read back is the stored text.
  g->SetVorwertOz("03.0010");
  EXPECT_TRUE(g->IsModified());
  EXPECT_EQ(g->GetVorwertOz(), "03.0010");

  ZRLVPosition* source = Tree().AddPosition(Root(), "0010");
  ZRLVTextPosition* text = Tree().AddTextPosition(Root());
  // A text position is refused as source item and leaves the pointer null; the position after it
  // is taken.
  g->SetOrgLeistItem(text);
  EXPECT_EQ(g->GetOrgLeistItem(), nullptr);
  g->SetOrgLeistItem(source);
  EXPECT_EQ(g->GetOrgLeistItem(), source);
  // A copy refers to the same source and row, owning neither.
  ZRLVGroup copy(*g);
  EXPECT_EQ(copy.GetOrgLeistItem(), source);
  EXPECT_EQ(copy.GetVorwertOz(), "03.0010");
}

}  // namespace

}  // namespace items_itemvorwert_test
