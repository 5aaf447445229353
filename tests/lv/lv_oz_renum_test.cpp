// OZ renumbering, extension of the structure and sorting by OZ.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/ScratchDir.h"
#include "common/StructuralFixture.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZROZDI.h"
#include "platform/ZRStructure.h"

namespace lv_oz_renum_test {

using namespace korvel::test;

namespace {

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
  EXPECT_EQ(p1->GetOrdnungsZahl(), "0001");
  EXPECT_EQ(text->GetOrdnungsZahl(), "T1");
  EXPECT_EQ(variant->GetOrdnungsZahl(), "0001");
  EXPECT_EQ(p2->GetOrdnungsZahl(), "0011");
  EXPECT_EQ(Lv()->RenumOZ(text), 0);
}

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
  ASSERT_EQ(Structure()->SetIdxSepChar(2, ' '), 1);
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.01");
  ZRLVPosition* a = Tree().AddPosition(g1, "01.01.0050 a");
  ZRLVPosition* b = Tree().AddPosition(g1, "01.01.0050 b");
  ZRLVPosition* c = Tree().AddPosition(g1, "01.01.0070");
  LvTree().CountItems();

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
  Structure()->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.01");
  ZRLVPosition* p = Tree().AddPosition(g1, "01.01.0010");
  ZRLVInternPosition* i1 = Tree().AddInternPosition(p, "");
  ZRLVTextPosition* sub = Tree().AddTextPosition(p);
  ASSERT_EQ(sub->SetFlag(53, 'U'), 1);
  ZRLVTextPosition* plain = Tree().AddTextPosition(p);
  plain->SetOrdnungsZahl("frei");
  ZRLVInternPosition* i2 = Tree().AddInternPosition(p, "");
  LvTree().CountItems();

  EXPECT_EQ(Lv()->RenumOZItemWithChildren(p, 0), 1);
  EXPECT_EQ(i1->GetOrdnungsZahl(), "01.01.0010.01");
  EXPECT_EQ(sub->GetOrdnungsZahl(), "01.01.0010.02");
  EXPECT_EQ(plain->GetOrdnungsZahl(), "frei");
  EXPECT_EQ(i2->GetOrdnungsZahl(), "01.01.0010.03");
}

TEST_F(RenumTest, WithoutANumericLevelNothingIsRenumbered) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "x");
  LvTree().CountItems();
  UseStructure("");
  EXPECT_EQ(Lv()->RenumOZ(nullptr), 0);
  EXPECT_EQ(Lv()->RenumOZ(g), 0);
  EXPECT_EQ(g->GetOrdnungsZahl(), "x");
}

TEST_F(RenumTest, ExtendOzForNewItemsAddsTheMissingGroupLevelsAndTellsOnce) {
  ZRStructure* s = UseStructure("112233PPPP");
  ZRLVItem* parent = Root();
  ZRLVGroup* top = nullptr;
  for (int depth = 1; depth <= 5; ++depth) {
    ZRLVGroup* g = Tree().AddGroup(parent, "");
    if (!top) top = g;
    parent = g;
  }
  LvTree().CountItems();
  ActionLog log({7623});
  Lv()->ExtendOzForNewItems(top, 0, 0);
  EXPECT_EQ(s->GetNumLevel(ZRStructure::LEVEL_GROUP), 5);
  EXPECT_EQ(s->GetLevelType(5), ZRStructure::LEVEL_POSITION);
  EXPECT_EQ(log.fired, (std::vector<FiredAction>{{Lv(), 7623, 7623, nullptr}}));
}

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

  EXPECT_EQ(Lv()->SortByOZ(nullptr, 1), 1);
  EXPECT_EQ(Kids(g11), (std::vector<ZRNode*>{stays}));
  EXPECT_EQ(Kids(g21), (std::vector<ZRNode*>{stray}));
  EXPECT_EQ(stray->GetParentRef(), g21);
}

TEST_F(RenumTest, ANumberThatOutgrowsItsLevelEndsTheRenumberingOfItsSiblings) {
  ZRStructure* s = UseStructure("1P");
  ZRLVGroup* g = Tree().AddGroup(Root(), "1");
  std::vector<ZRLVPosition*> positions;
  for (int i = 0; i < 11; ++i) positions.push_back(Tree().AddPosition(g, "x"));
  LvTree().CountItems();
  EXPECT_EQ(Lv()->RenumOZ(g, s, &LvTree(), 0, 1), 1);
  EXPECT_EQ(positions[0]->GetOrdnungsZahl(), "1.1");
  EXPECT_EQ(positions[8]->GetOrdnungsZahl(), "1.9");
  EXPECT_EQ(positions[9]->GetOrdnungsZahl(), "x");  // "10" does not fit one digit
  EXPECT_EQ(positions[10]->GetOrdnungsZahl(), "x");
  EXPECT_EQ(Lv()->RenumOZ(positions[9], s, &LvTree(), 1, 1), 0);
}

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
  korvel::test::ScratchDir trace(true);
  ZRStructure* source = Structure();
  ZRStructure target(*source, 0);
  ASSERT_EQ(target.SetPreChar(1, '-'), 1);
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVGroup* bad = Tree().AddGroup(g, "01.02.03.04.05");
  ZRLVGroup* g1 = Tree().AddGroup(g, "01.03");
  ZRLVPosition* p = Tree().AddPosition(g1, "01.03.0010");
  Lv()->ConvertOZStruct(source, &target);
  EXPECT_EQ(g->GetOrdnungsZahl(), "01");
  EXPECT_EQ(bad->GetOrdnungsZahl(), "01.02.03.04.05");
  EXPECT_EQ(g1->GetOrdnungsZahl(), "01-03");
  EXPECT_EQ(p->GetOrdnungsZahl(), "01-03.0010");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(trace.Path()) / "ORVEXERR.TRC"));
  Lv()->ConvertOZStruct(nullptr, &target);  // nothing without both structures
}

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
  data.switches = ZROZDI::RUN_OZ_CALLBACK | ZROZDI::FILL_UNIQUE | ZROZDI::COUNT_ITEMS;
  data.ozCallback = &CountingCallback;
  EXPECT_EQ(Lv()->ProceedOZData(data), 1);
  EXPECT_EQ(data.itemCount, 3);
  EXPECT_EQ(data.hasItems, 1);
  EXPECT_EQ(data.uniqueAnswer, 1);
  EXPECT_EQ(data.work, (std::vector<long long>{2, 4}));
  EXPECT_EQ(data.progressCounter, 2);
  EXPECT_EQ(data.structure, Lv()->GetOZStruktPtr());
}

}  // namespace

}  // namespace lv_oz_renum_test
