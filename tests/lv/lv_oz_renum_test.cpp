// OZ renumbering, extension of the structure and sorting by OZ.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/ScratchDir.h"
#include "common/StructuralFixture.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVSample.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVInternPosition.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZROZDI.h"
#include "platform/ZRStructure.h"

namespace lv_oz_renum_test {

using namespace korvel::test;

namespace {

// A position that claims to be a variant of a given base, to reach that branch of the numbering
// without real variant data. The base pointer is not owned and must stay alive as long as the
// numbering may ask for it.
class VariantOf : public ZRLVPosition {
 public:
  explicit VariantOf(ZRLVLeistungsItem* base) : m_base(base) {}
  int IsVariantpos() override { return 1; }
  ZRLVLeistungsItem* GetBasispos() override { return m_base; }

 private:
  ZRLVLeistungsItem* m_base;
};

class RenumTest : public StructuralFixture {
 protected:
  // Asks the LV on each call, because UseStructure gives it another object and a pointer fetched
  // earlier would be the old one.
  ZRStructure* Structure() { return Lv()->GetOZStruktPtr(); }
  // Replaces the LV's structure by one made from a mask.
  ZRStructure* UseStructure(const char* mask) {
    Lv()->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString(mask)));
    return Structure();
  }
};

TEST_F(RenumTest, RenumberingTheWholeLvSkipsTextPositionsAndGivesVariantsTheirBasesNumber) {
  // The standard structure steps positions by 10.
  ZRLVPosition* p1 = Tree().AddPosition(Root(), "x");
  ZRLVTextPosition* text = Tree().AddTextPosition(Root());
  text->SetOrdnungsZahl("T1");
  auto* variant = Tree().Add(Root(), new VariantOf(p1));
  ZRLVPosition* p2 = Tree().AddPosition(Root(), "y");
  LvTree().CountItems();

  EXPECT_EQ(Lv()->RenumOZ(nullptr), 1);
  // Directly below the root the first position gets 0001 and the next one 1 + 10 = 0011. Below a
  // group, as in the next test, the first is 0010.
  EXPECT_EQ(p1->GetOrdnungsZahl(), "0001");
  EXPECT_EQ(text->GetOrdnungsZahl(), "T1");
  EXPECT_EQ(variant->GetOrdnungsZahl(), "0001");
  // The variant in between takes over 0001 and uses up no number; otherwise this would be 0021.
  EXPECT_EQ(p2->GetOrdnungsZahl(), "0011");
  // A text position given as the start is refused with 0.
  EXPECT_EQ(Lv()->RenumOZ(text), 0);
}

// The old numbers 7, 7.3 and 9 play no part: counting starts anew at each level. The position
// counter begins again below the second group, so c is 0010 and not 0030.
TEST_F(RenumTest, GroupsAndTheirPositionsAreNumberedFromTheirPredecessors) {
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "7");
  ZRLVGroup* g11 = Tree().AddGroup(g1, "7.3");
  ZRLVPosition* a = Tree().AddPosition(g11, "");
  ZRLVPosition* b = Tree().AddPosition(g11, "");
  ZRLVGroup* g2 = Tree().AddGroup(Root(), "9");
  ZRLVGroup* g21 = Tree().AddGroup(g2, "");
  ZRLVPosition* c = Tree().AddPosition(g21, "");
  LvTree().CountItems();

  EXPECT_EQ(Lv()->RenumOZ(nullptr), 1);
  EXPECT_EQ(g1->GetOrdnungsZahl(), "01");
  EXPECT_EQ(g11->GetOrdnungsZahl(), "01.01");
  EXPECT_EQ(a->GetOrdnungsZahl(), "01.01.0010");
  EXPECT_EQ(b->GetOrdnungsZahl(), "01.01.0020");
  EXPECT_EQ(g2->GetOrdnungsZahl(), "02");
  EXPECT_EQ(g21->GetOrdnungsZahl(), "02.01");
  EXPECT_EQ(c->GetOrdnungsZahl(), "02.01.0010");
}

TEST_F(RenumTest, KeepIndexRenumberingLetsSiblingsThatSharedANumberShareTheNewOne) {
  // Makes a blank the separator between the number and the index at the position level, so
  // "01.01.0050 a" is read as number 50 with index a. Without it the OZs below would not be split
  // that way.
  ASSERT_EQ(Structure()->SetIdxSepChar(2, ' '), 1);
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.01");
  ZRLVPosition* a = Tree().AddPosition(g1, "01.01.0050 a");
  ZRLVPosition* b = Tree().AddPosition(g1, "01.01.0050 b");
  ZRLVPosition* c = Tree().AddPosition(g1, "01.01.0070");
  LvTree().CountItems();

  // The first two share 0050, so both get 0010 and keep their a and b; 0070 is a new number and
  // gets 0020. The gaps between the old numbers are closed.
  EXPECT_EQ(Lv()->RenumOZKeepIndex(g1, Structure(), &LvTree(), 0, 1, 1, nullptr), 1);
  EXPECT_EQ(a->GetOrdnungsZahl(), "01.01.0010 a");
  EXPECT_EQ(b->GetOrdnungsZahl(), "01.01.0010 b");
  EXPECT_EQ(c->GetOrdnungsZahl(), "01.01.0020");

  // Without keeping indexes every item gets the next number.
  EXPECT_EQ(Lv()->RenumOZ(g1, Structure(), &LvTree(), 0, 1), 1);
  EXPECT_EQ(a->GetOrdnungsZahl(), "01.01.0010");
  EXPECT_EQ(b->GetOrdnungsZahl(), "01.01.0020");
  EXPECT_EQ(c->GetOrdnungsZahl(), "01.01.0030");
}

TEST_F(RenumTest, ASubDescriptionBetweenInternalPositionsIsNumberedInSequence) {
  // Adds an internal level after the position level. The positions below p need it to be numbered
  // at all.
  Structure()->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.01");
  ZRLVPosition* p = Tree().AddPosition(g1, "01.01.0010");
  ZRLVInternPosition* i1 = Tree().AddInternPosition(p, "");
  ZRLVTextPosition* sub = Tree().AddTextPosition(p);
  // This flag makes the text position count among its numbered siblings. The plain one without it
  // keeps its text.
  ASSERT_EQ(sub->SetFlag(53, 'U'), 1);
  ZRLVTextPosition* plain = Tree().AddTextPosition(p);
  plain->SetOrdnungsZahl("frei");
  ZRLVInternPosition* i2 = Tree().AddInternPosition(p, "");
  LvTree().CountItems();

  EXPECT_EQ(Lv()->RenumOZItemWithChildren(p, 0), 1);
  EXPECT_EQ(i1->GetOrdnungsZahl(), "01.01.0010.01");
  EXPECT_EQ(sub->GetOrdnungsZahl(), "01.01.0010.02");
  EXPECT_EQ(plain->GetOrdnungsZahl(), "frei");
  // The plain text position between them uses up no number, so this is .03 and not .04.
  EXPECT_EQ(i2->GetOrdnungsZahl(), "01.01.0010.03");
}

// The answer 0 goes with an untouched tree: the group keeps its x, whether the whole LV or the
// group itself is given.
TEST_F(RenumTest, WithoutANumericLevelNothingIsRenumbered) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "x");
  LvTree().CountItems();
  UseStructure("");
  EXPECT_EQ(Lv()->RenumOZ(nullptr), 0);
  EXPECT_EQ(Lv()->RenumOZ(g), 0);
  EXPECT_EQ(g->GetOrdnungsZahl(), "x");
}

TEST_F(RenumTest, ExtendOzForNewItemsAddsTheMissingGroupLevelsAndTellsOnce) {
  // The mask has three group levels, while the tree below nests five groups, so two levels are
  // missing.
  ZRStructure* s = UseStructure("112233PPPP");
  ZRLVItem* parent = Root();
  ZRLVGroup* top = nullptr;
  for (int depth = 1; depth <= 5; ++depth) {
    ZRLVGroup* g = Tree().AddGroup(parent, "");
    if (!top) top = g;
    parent = g;
  }
  LvTree().CountItems();
  // Starts recording action 7623 after the tree is built and before the call, so the log holds
  // what the extension itself fires.
  ActionLog log({7623});
  Lv()->ExtendOzForNewItems(top, 0, 0);
  EXPECT_EQ(s->GetNumLevel(ZRStructure::LEVEL_GROUP), 5);
  // Levels count from 0: five group levels take 0 to 4 and the position level has moved on to 5.
  // The new levels thus went in before it and not at the end.
  EXPECT_EQ(s->GetLevelType(5), ZRStructure::LEVEL_POSITION);
  // Two levels were added, yet one action is expected, so listeners are told once for the whole
  // extension.
  EXPECT_EQ(log.fired, (std::vector<FiredAction>{{Lv(), 7623, 7623, nullptr}}));
}

// The order before is p30, t1, p10, p20, t2. t1 stands before p10 and travels with it to the
// front; t2 has no item after it and stays at the end.
TEST_F(RenumTest, SortingByOzKeepsEachTextPositionBeforeTheItemItStoodBefore) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.01");
  ZRLVPosition* p30 = Tree().AddPosition(g1, "01.01.0030");
  ZRLVTextPosition* t1 = Tree().AddTextPosition(g1);
  ZRLVPosition* p10 = Tree().AddPosition(g1, "01.01.0010");
  ZRLVPosition* p20 = Tree().AddPosition(g1, "01.01.0020");
  ZRLVTextPosition* t2 = Tree().AddTextPosition(g1);
  LvTree().CountItems();

  EXPECT_EQ(ZRLV::SortAlphaByOZ(g, Structure()), 1);
  EXPECT_EQ(Kids(g1), (std::vector<ZRNode*>{t1, p10, p20, p30, t2}));
  // The entry for the whole LV is called without a change of parents; it has to succeed on a tree
  // that is already in order.
  EXPECT_EQ(Lv()->SortByOZ(nullptr, 0), 1);
}

TEST_F(RenumTest, SortingWithParentChangeMovesAPositionToTheGroupItsNumberNames) {
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g11 = Tree().AddGroup(g1, "01.01");
  ZRLVGroup* g2 = Tree().AddGroup(Root(), "02");
  ZRLVGroup* g21 = Tree().AddGroup(g2, "02.01");
  ZRLVPosition* stray = Tree().AddPosition(g11, "02.01.0010");
  ZRLVPosition* stays = Tree().AddPosition(g11, "01.01.0010");
  LvTree().CountItems();

  // The second argument allows a change of parent. The stray position stands below 01.01 but bears
  // 02.01.0010, so it moves to 02.01.
  EXPECT_EQ(Lv()->SortByOZ(nullptr, 1), 1);
  EXPECT_EQ(Kids(g11), (std::vector<ZRNode*>{stays}));
  EXPECT_EQ(Kids(g21), (std::vector<ZRNode*>{stray}));
  // The child list and the reference back to the parent must agree after the move, so both are
  // checked.
  EXPECT_EQ(stray->GetParentRef(), g21);
}

TEST_F(RenumTest, ANumberThatOutgrowsItsLevelEndsTheRenumberingOfItsSiblings) {
  // One digit for the position level leaves room for 1 to 9, and with this mask positions step by
  // 1.
  ZRStructure* s = UseStructure("1P");
  ZRLVGroup* g = Tree().AddGroup(Root(), "1");
  std::vector<ZRLVPosition*> positions;
  for (int i = 0; i < 11; ++i) positions.push_back(Tree().AddPosition(g, "x"));
  LvTree().CountItems();
  // The answer is still 1 although the last two of the eleven positions got no number; a caller
  // cannot tell from it that the level was full.
  EXPECT_EQ(Lv()->RenumOZ(g, s, &LvTree(), 0, 1), 1);
  EXPECT_EQ(positions[0]->GetOrdnungsZahl(), "1.1");
  EXPECT_EQ(positions[8]->GetOrdnungsZahl(), "1.9");
  EXPECT_EQ(positions[9]->GetOrdnungsZahl(), "x");  // "10" does not fit one digit
  EXPECT_EQ(positions[10]->GetOrdnungsZahl(), "x");
  // Numbering the tenth position from its predecessor 1.9 would need 10 again. Asked for this one
  // item alone, the call answers 0.
  EXPECT_EQ(Lv()->RenumOZ(positions[9], s, &LvTree(), 1, 1), 0);
}

// Only the form changes: each part is filled up to the width of its level, so 1.2.30 becomes
// 01.02.0030. No number is counted anew, and the text position keeps its 7.
TEST_F(RenumTest, UpdateOrdnungszahlenFormatsEveryOzAtItsLevel) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "1");
  ZRLVGroup* g1 = Tree().AddGroup(g, "1.2");
  ZRLVPosition* p = Tree().AddPosition(g1, "1.2.30");
  ZRLVTextPosition* t = Tree().AddTextPosition(g1);
  t->SetOrdnungsZahl("7");
  LvTree().UpdateOrdnungszahlen();
  EXPECT_EQ(g->GetOrdnungsZahl(), "01");
  EXPECT_EQ(g1->GetOrdnungsZahl(), "01.02");
  EXPECT_EQ(p->GetOrdnungsZahl(), "01.02.0030");
  EXPECT_EQ(t->GetOrdnungsZahl(), "7");
}

TEST_F(RenumTest, ConvertOzStructTracesAnOzThatDoesNotFitAndGoesOn) {
  // The trace file is expected in this directory, so the scope has to stand before the conversion.
  korvel::test::ScratchDir trace(true);
  ZRStructure* source = Structure();
  ZRStructure target(*source, 0);
  // Source and target differ in one separator, the one before the second level. So 01.03 becomes
  // 01-03, while the dot before the position part stays.
  ASSERT_EQ(target.SetPreChar(1, '-'), 1);
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* bad = Tree().AddGroup(g, "01.02.03.04.05");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.03");
  ZRLVPosition* p = Tree().AddPosition(g1, "01.03.0010");
  Lv()->ConvertOZStruct(source, &target);
  // A single-level OZ has no separator and comes out as it was.
  EXPECT_EQ(g->GetOrdnungsZahl(), "01");
  // Five parts do not fit the structure, so this OZ is left as it is and traced. Its sibling after
  // it is still converted, which shows that the run goes on.
  EXPECT_EQ(bad->GetOrdnungsZahl(), "01.02.03.04.05");
  EXPECT_EQ(g1->GetOrdnungsZahl(), "01-03");
  EXPECT_EQ(p->GetOrdnungsZahl(), "01-03.0010");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(trace.Path()) / "ORVEXERR.TRC"));
  Lv()->ConvertOZStruct(nullptr, &target);  // nothing without both structures
}

// Records the length of each OZ it is given and answers 0 for "STOP", which ends the calls. The OZ
// that stops the run is recorded too, because the push comes first.
int CountingCallback(ZRStructure*, const ZRString& oz, std::vector<long long>* work, int) {
  work->push_back(static_cast<long long>(oz.size()));
  return oz != "STOP";
}

TEST_F(RenumTest, ProceedOzDataHandsEveryOzToTheCallbackUntilItSaysStop) {
  Tree().AddGroup(Root(), "01");
  ZRLVGroup* g2 = Tree().AddGroup(Root(), "STOP");
  Tree().AddGroup(g2, "02.01");
  LvTree().CountItems();
  ZROZDI data;
  // The switches are combined, so one pass counts the items, runs the callback and answers the
  // question of uniqueness.
  data.switches = ZROZDI::RUN_OZ_CALLBACK | ZROZDI::FILL_UNIQUE | ZROZDI::COUNT_ITEMS;
  data.ozCallback = &CountingCallback;
  EXPECT_EQ(Lv()->ProceedOZData(data), 1);
  // All three groups are counted although the callback ended the run after the second. The counter
  // and the lengths 2 and 4 below show that 02.01 was not handed over.
  EXPECT_EQ(data.itemCount, 3);
  EXPECT_EQ(data.hasItems, 1);
  EXPECT_EQ(data.uniqueAnswer, 1);
  EXPECT_EQ(data.work, (std::vector<long long>{2, 4}));
  EXPECT_EQ(data.progressCounter, 2);
  EXPECT_EQ(data.structure, Lv()->GetOZStruktPtr());
}

// ---- numbering by every road, over the shapes the structure allows ---------------------------------

// The sample's shape: positions directly below a first-level group (01.0010,
// 02.0030) beside positions below a second-level group, internal positions
// (nested once below 01.0020) after them.
struct SampleShape {
  ZRLVGroup* g1;
  ZRLVPosition* p1;
  ZRLVPosition* p2;
  ZRLVInternPosition* i21;
  ZRLVInternPosition* i211;
  ZRLVInternPosition* i22;
  ZRLVGroup* g2;
  ZRLVGroup* g21;
  ZRLVPosition* p3;
  ZRLVInternPosition* i31;
  ZRLVPosition* p4;
  ZRLVPosition* p5;
  // Lists the items in tree order. The expected lists are written in this order, numbering item by
  // item relies on each predecessor coming first, and p5 has to stay last because a test changes
  // the last entry.
  std::vector<ZRLVLeistungsItem*> All() const { return {g1, p1, p2, i21, i211, i22, g2, g21, p3, i31, p4, p5}; }
};

class NumberingRoads : public RenumTest {
 protected:
  // Groups and positions all start with the same given OZ, so a number that was not assigned shows
  // at once. Internal positions start with fixed OZs, since these must survive when the structure
  // has no level for them.
  SampleShape Build(const char* oz) {
    SampleShape s{};
    s.g1 = Tree().AddGroup(Root(), oz);
    s.p1 = Tree().AddPosition(s.g1, oz);
    s.p2 = Tree().AddPosition(s.g1, oz);
    s.i21 = Tree().AddInternPosition(s.p2, "01.0020.1");
    s.i211 = Tree().AddInternPosition(s.i21, "01.0020.1.1");
    s.i22 = Tree().AddInternPosition(s.p2, "01.0020.2");
    s.g2 = Tree().AddGroup(Root(), oz);
    s.g21 = Tree().AddGroup(s.g2, oz);
    s.p3 = Tree().AddPosition(s.g21, oz);
    s.i31 = Tree().AddInternPosition(s.p3, "02.01.0010.1");
    s.p4 = Tree().AddPosition(s.g21, oz);
    // Comes after g21 and its positions, so that the numbering has to look past a subgroup to find
    // the number before it.
    s.p5 = Tree().AddPosition(s.g2, oz);
    LvTree().CountItems();
    return s;
  }
  static std::vector<std::string> Ozs(const SampleShape& s) {
    std::vector<std::string> out;
    for (ZRLVLeistungsItem* item : s.All()) out.emplace_back(item->GetOrdnungsZahl());
    return out;
  }
};

// Each item gets the next number after the item before it at its own level
// within its parent; the levels above are its parent's OZ, so a position
// directly below a first-level group leaves the second group level out
// (02.0030 follows 02.01.0020 at the position level). Internal positions are
// passed over when the structure has no level for them, numbered below their
// parent when it has.
TEST_F(NumberingRoads, EveryRoadNumbersEveryShapeAlikeAndUniquely) {
  struct Case {
    const char* name;
    int internLevels;  // appended to the default structure "1122PPPPI"
    std::vector<std::string> expected;
  };
  // With one internal level the nested position has no level of its own and keeps 01.0020.1.1,
  // while its parent changes to 01.0020.01. With two levels it follows as 01.0020.01.01.
  const std::vector<Case> cases = {
      {"default structure, no internal level", 0,
       {"01", "01.0010", "01.0020", "01.0020.1", "01.0020.1.1", "01.0020.2", "02", "02.01", "02.01.0010",
        "02.01.0010.1", "02.01.0020", "02.0030"}},
      {"one internal level", 1,
       {"01", "01.0010", "01.0020", "01.0020.01", "01.0020.1.1", "01.0020.02", "02", "02.01", "02.01.0010",
        "02.01.0010.01", "02.01.0020", "02.0030"}},
      {"two internal levels", 2,
       {"01", "01.0010", "01.0020", "01.0020.01", "01.0020.01.01", "01.0020.02", "02", "02.01", "02.01.0010",
        "02.01.0010.01", "02.01.0020", "02.0030"}},
  };
  // Three ways to the same numbers: the whole tree at once, one call for each top group, or each
  // item from the one before it.
  enum Road { WholeLv, EachGroup, FromPredecessor };
  for (const Case& c : cases) {
    for (Road road : {WholeLv, EachGroup, FromPredecessor}) {
      SCOPED_TRACE(std::string(c.name) + (road == WholeLv ? ", whole LV" : road == EachGroup ? ", each group" : ", from the predecessor"));
      // All cases and roads share one fixture, so the tree of the last round is emptied first. The
      // calls are qualified to use the node's own child list directly, whatever a derived class
      // may override.
      while (Root()->ZRNode::GetNumChilds() > 0)
        LvTree().DeleteItemWithChildren(ZRLVItem::FromNode(Root()->ZRNode::GetChildAt(0)), false);
      // The default structure "1122PPPPI" (positions step by 10).
      Lv()->GetLVGrunddaten()->SetOZStrukt(ZRStructure::CreateDefault());
      // Fetched after the structure was replaced. Each round begins with the default one, as
      // otherwise the internal levels of earlier rounds would add up.
      ZRStructure* s = Structure();
      for (int i = 0; i < c.internLevels; ++i) s->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
      SampleShape shape = Build("x");
      // The two top groups get real numbers first, so that the road through each group has an OZ
      // to build on. The other roads must arrive at the same 01 and 02.
      shape.g1->SetOrdnungsZahl("01");
      shape.g2->SetOrdnungsZahl("02");
      switch (road) {
        case WholeLv:
          EXPECT_EQ(Lv()->RenumOZ(nullptr), 1);
          break;
        case EachGroup:
          EXPECT_EQ(Lv()->RenumOZ(shape.g1), 1);
          EXPECT_EQ(Lv()->RenumOZ(shape.g2), 1);
          break;
        case FromPredecessor:
          // Item by item, each after the one before it was numbered.
          for (ZRLVLeistungsItem* item : shape.All())
            EXPECT_EQ(Lv()->RenumOZKeepIndex(item, s, &LvTree(), 1, 0, 0, nullptr), 1) << item->GetOrdnungsZahl();
          break;
      }
      const std::vector<std::string>& expected = c.expected;
      EXPECT_EQ(Ozs(shape), expected);
      std::set<std::string> seen(expected.begin(), expected.end());
      // Checks the expected table itself: a number entered twice by mistake would otherwise make a
      // wrong result look right.
      EXPECT_EQ(seen.size(), expected.size());
      EXPECT_EQ(Lv()->IsUniqueOzLV(), 1);

      // A new position at the end of each group, numbered from its
      // predecessor, and the whole LV renumbered afterwards give it the same OZ.
      ZRLVPosition* a = Tree().AddPosition(shape.g1, "");
      ZRLVPosition* b = Tree().AddPosition(shape.g21, "");
      ZRLVPosition* d = Tree().AddPosition(shape.g2, "");
      LvTree().CountItems();
      // The second argument starts the numbering from the predecessor, so the items already
      // numbered stay as they are: a follows 01.0020, b follows 02.01.0020 and d follows 02.0030.
      EXPECT_EQ(Lv()->RenumOZItemWithChildren(a, 1), 1);
      EXPECT_EQ(Lv()->RenumOZItemWithChildren(b, 1), 1);
      EXPECT_EQ(Lv()->RenumOZItemWithChildren(d, 1), 1);
      EXPECT_EQ(a->GetOrdnungsZahl(), "01.0030");
      EXPECT_EQ(b->GetOrdnungsZahl(), "02.01.0030");
      EXPECT_EQ(d->GetOrdnungsZahl(), "02.0040");
      // The whole LV renumbered: 02.0030 now follows 02.01.0030.
      EXPECT_EQ(Lv()->RenumOZ(nullptr), 1);
      std::vector<std::string> after = expected;
      // The last entry is p5. Since b now holds 02.01.0030, the position level goes on from there:
      // p5 moves from 0030 to 0040 and d from 0040 to 0050.
      after.back() = "02.0040";
      EXPECT_EQ(Ozs(shape), after);
      const std::vector<std::string> added = {"01.0030", "02.01.0030", "02.0050"};
      EXPECT_EQ((std::vector<std::string>{a->GetOrdnungsZahl(), b->GetOrdnungsZahl(), d->GetOrdnungsZahl()}), added);
      EXPECT_EQ(Lv()->IsUniqueOzLV(), 1);
      // Each numbered again from its predecessor keeps what the whole LV gave it.
      for (ZRLVLeistungsItem* item : {static_cast<ZRLVLeistungsItem*>(a), static_cast<ZRLVLeistungsItem*>(b),
                                      static_cast<ZRLVLeistungsItem*>(shape.p5), static_cast<ZRLVLeistungsItem*>(d)})
        EXPECT_EQ(Lv()->RenumOZItemWithChildren(item, 1), 1);
      // Numbering single items after the whole run must change nothing, otherwise the two ways
      // would drift apart with each use.
      EXPECT_EQ(Ozs(shape), after);
      EXPECT_EQ((std::vector<std::string>{a->GetOrdnungsZahl(), b->GetOrdnungsZahl(), d->GetOrdnungsZahl()}), added);
    }
  }
}

// An internal position added by hand below a position directly below a
// first-level group is numbered below it, as below any other position.
TEST_F(NumberingRoads, AnInternalPositionAddedByHandIsNumberedBelowEveryShapeOfParent) {
  Lv()->GetLVGrunddaten()->SetOZStrukt(ZRStructure::CreateDefault());
  ZRStructure* s = Structure();
  // One internal level is enough, as the positions added below are not nested.
  s->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  SampleShape shape = Build("");
  ASSERT_EQ(Lv()->RenumOZ(nullptr), 1);
  // Covers a position directly below a top group, one in a subgroup, and one directly below a top
  // group but after a subgroup. None of them has an internal position yet, so counting starts at
  // .01.
  for (ZRLVPosition* parent : {shape.p1, shape.p4, shape.p5}) {
    SCOPED_TRACE(std::string(parent->GetOrdnungsZahl()));
    // The OZs given here do not belong to any of these parents, so the test sees that they are
    // replaced and not merely completed.
    ZRLVInternPosition* first = Tree().AddInternPosition(parent, "7.0010.1");
    ZRLVInternPosition* second = Tree().AddInternPosition(parent, "7.0010.2");
    LvTree().CountItems();
    EXPECT_EQ(Lv()->RenumOZItemWithChildren(parent, 1), 1);
    EXPECT_EQ(first->GetOrdnungsZahl(), parent->GetOrdnungsZahl() + ".01");
    EXPECT_EQ(second->GetOrdnungsZahl(), parent->GetOrdnungsZahl() + ".02");
  }
  EXPECT_EQ(Lv()->IsUniqueOzLV(), 1);
}

// The sample project (the default structure "1122PPPPI", without internal
// level) with 400 more positions below first-level groups, read over a new
// connection, renumbered and saved, read again over another.
class SampleNumbering : public ::testing::Test {
 protected:
  // The LV is saved and only its id is kept; the tests load it again and do not touch the object
  // made here.
  void SetUp() override {
    ZRLV* lv = m_project.AddAnyLV(LvKind::Angebot, "LV");
    korvel::SaveSampleLV(*m_project.GetDatabase(), *lv, 400);
    m_id = lv->GetObjId();
  }
  // Each call opens another connection, so what comes back is read from the database and is not
  // the object still held by an earlier one. The connections stay in m_dbs, which keeps their
  // objects usable until the test ends.
  ZRLV* Open() {
    m_dbs.push_back(ZRDatabase::Open(ZRString(m_project.GetPath().string())));
    auto* lv = dynamic_cast<ZRLV*>(m_dbs.back()->LoadObject(m_id));
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. Callers have to check for null themselves.
    EXPECT_NE(lv, nullptr);
    if (lv) {
      EXPECT_NE(lv->GetLVItemTree(), nullptr);
    }
    return lv;
  }
  // "OZ" of every item below the root in pre-order, internal positions marked.
  static std::vector<std::string> Ozs(ZRLV* lv) {
    std::vector<std::string> out;
    for (ZRLVItem* item : korvel::rawtree::Items(lv->GetLVItemTree()->GetRoot())) {
      auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
      if (!service || service->IsLVItemRoot() || service->IsLVItemTextPosition()) continue;
      out.push_back((service->IsLVItemInternPosition() ? "i " : "") + std::string(service->GetOrdnungsZahl()));
    }
    return out;
  }
  // Gives the first match in tree order, or null. Internal positions are found as well, which the
  // look-up of 01.0020.1 further down needs.
  static ZRLVLeistungsItem* ByOz(ZRLV* lv, const char* oz) {
    for (ZRLVItem* item : korvel::rawtree::Items(lv->GetLVItemTree()->GetRoot()))
      if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(item); s && s->GetOrdnungsZahl() == oz) return s;
    return nullptr;
  }
  // insert reports false for an entry that is already there, so the message names the OZ that
  // occurs twice and not just that one does.
  static void ExpectUnique(const std::vector<std::string>& ozs) {
    std::set<std::string> seen;
    for (const std::string& oz : ozs) EXPECT_TRUE(seen.insert(oz).second) << "twice: " << oz;
  }

  LvProject m_project;
  ZRPObjId m_id;
  // Declared last and so destroyed first: the connections close before the project with the
  // database file goes.
  std::vector<std::unique_ptr<ZRDatabase>> m_dbs;
};

TEST_F(SampleNumbering, RenumberingKeepsTheSamplesNumbersAndANewPositionFollowsItsPredecessor) {
  ZRLV* lv = Open();
  ASSERT_NE(lv, nullptr);
  // Taken as loaded, before any numbering, and used as the measure for the first run.
  const std::vector<std::string> stored = Ozs(lv);
  // Without an internal level the renumbering passes the internal positions over, so their stored
  // OZs count as unchanged below.
  ASSERT_EQ(lv->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_INTERN), 0);
  ExpectUnique(stored);

  // The sample is numbered as the renumbering numbers: nothing changes.
  EXPECT_EQ(lv->RenumOZ(nullptr), 1);
  EXPECT_EQ(Ozs(lv), stored);
  EXPECT_EQ(lv->IsUniqueOzLV(), 1);

  // A position after 02.01.0010 (whose internal positions come before it)
  // takes the next number at its level; renumbering the LV moves the rest on.
  ZRLVLeistungsItem* before = ByOz(lv, "02.01.0010");
  ASSERT_NE(before, nullptr);
  auto* added = new ZRLVPosition;
  ASSERT_EQ(lv->InsertSiblingAfter(before, added), 1);
  // Numbers the new item alone. Until the whole LV is renumbered, the item after it still bears
  // the same 02.01.0020.
  EXPECT_EQ(lv->RenumOZItemWithChildren(added, 1), 1);
  EXPECT_EQ(added->GetOrdnungsZahl(), "02.01.0020");
  // A position at the end of group 01 likewise, by both roads.
  auto* last = new ZRLVPosition;
  ASSERT_EQ(lv->AddChild(ByOz(lv, "01"), last), 1);
  EXPECT_EQ(lv->RenumOZItemWithChildren(last, 1), 1);
  EXPECT_EQ(last->GetOrdnungsZahl(), "01.0030");
  EXPECT_EQ(lv->RenumOZ(nullptr), 1);
  EXPECT_EQ(added->GetOrdnungsZahl(), "02.01.0020");
  EXPECT_EQ(last->GetOrdnungsZahl(), "01.0030");
  // The former 02.01.0020 has moved on to 0030, and with it the position directly below 02 from
  // 0030 to 0040, as the level counts through the subgroup.
  EXPECT_NE(ByOz(lv, "02.01.0030"), nullptr);
  EXPECT_NE(ByOz(lv, "02.0040"), nullptr);
  const std::vector<std::string> renumbered = Ozs(lv);
  ExpectUnique(renumbered);
  EXPECT_EQ(lv->IsUniqueOzLV(), 1);
  // Saved through the connection the LV was loaded with, which is the last one opened.
  ASSERT_EQ(m_dbs.back()->Save(lv), 1);

  ZRLV* back = Open();
  ASSERT_NE(back, nullptr);
  // Read over a new connection, the numbers must be those just saved; the run after it must find
  // nothing to change in them.
  EXPECT_EQ(Ozs(back), renumbered);
  EXPECT_EQ(back->RenumOZ(nullptr), 1);
  EXPECT_EQ(Ozs(back), renumbered);

  // With two internal levels the internal positions, one nested by hand,
  // are numbered below their positions.
  ZRStructure* structure = back->GetOZStruktPtr();
  // One level is for the internal positions and a second for the one nested below them; with a
  // single level the nested one would stay without a number.
  structure->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  structure->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  // Looked up before the renumbering, so still under the old form with one digit. Afterwards the
  // same item is 01.0020.01.
  ZRLVLeistungsItem* outer = ByOz(back, "01.0020.1");
  ASSERT_NE(outer, nullptr);
  auto* nested = new ZRLVInternPosition;
  ASSERT_EQ(back->AddChild(outer, nested), 1);
  EXPECT_EQ(back->RenumOZ(nullptr), 1);
  EXPECT_EQ(outer->GetOrdnungsZahl(), "01.0020.01");
  EXPECT_EQ(nested->GetOrdnungsZahl(), "01.0020.01.01");
  // Samples from different places of the tree. 04.2000 is the 200th number of its group at a step
  // of 10, so the check reaches far into the added positions.
  for (const char* oz : {"01.0020.02", "02.01.0010.01", "02.01.0010.02", "03.0010.01", "04.2000.02"})
    EXPECT_NE(ByOz(back, oz), nullptr) << oz;
  const std::vector<std::string> withInterns = Ozs(back);
  ExpectUnique(withInterns);
  EXPECT_EQ(back->IsUniqueOzLV(), 1);
  ASSERT_EQ(m_dbs.back()->Save(back), 1);
  ZRLV* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Ozs(again), withInterns);
  // The two added levels belong to the LV's stored data and come back with it. Without them the
  // run below would pass the internal positions over.
  EXPECT_EQ(again->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_INTERN), 2);
  EXPECT_EQ(again->RenumOZ(nullptr), 1);
  EXPECT_EQ(Ozs(again), withInterns);
}

}  // namespace

}  // namespace lv_oz_renum_test
