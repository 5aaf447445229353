// Copies of previous values (chains with factors, circular chains), the
// temporary copies of the previous-value trees, the OZ adaptation for
// inserted items, and copies along breakdown structures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRStructure.h"

namespace korvel::test::lv_copy_vorwert_test {
namespace {

// Receives the item that a copy call writes through its reference argument and deletes it when the
// scope ends, also when a failed ASSERT leaves the test early. An item still null is skipped, so a
// call that makes nothing needs no special handling.
struct CopyHolder {
  ZRLVItem* item = nullptr;
  ~CopyHolder() {
    if (item) item->Delete();
  }
};

// Counts how often a watched source raises notification 7623; the arguments of the call are
// ignored.
struct OzRecorder {
  int hits = 0;
  void On(void*, unsigned, long, void*) { ++hits; }
  void Watch(const void* source) {
    theActionPool.AddAction(new ZRAction<OzRecorder>(this, &OzRecorder::On), source, 7623);
  }
  // The pool holds actions that point at this recorder, so they must go before it does, or a later
  // notification would call into a dead object.
  ~OzRecorder() { theActionPool.RemoveAllActionsOf(this); }
};

// A target LV with position S0, previous-value LVs V1 (position P1) and V2
// (position P2 with a MAT line of quantity 4).
class VorwertCopy : public CostFixture {
 protected:
  // Only P2 gets a cost line. An estimate found in a copy of S0 or P1 can therefore only have come
  // along the reference chain from P2.
  VorwertCopy() {
    korvel::host::SetResourceString(19537, "Faktor VW");
    m_t = m_project.AddLV(LvKind::Plain, "T");
    m_v1 = m_project.AddSpyLV(LvKind::Vorwert, "V1");
    m_v2 = m_project.AddSpyLV(LvKind::Vorwert, "V2");
    for (ZRLV* lv : {m_t, m_v1, m_v2}) Spy(lv)->realLoad = true;
    m_s0 = Add(m_t, "1.1");
    m_p1 = Add(m_v1, "7.1");
    m_p2 = Add(m_v2, "8.1");
    LineOn(m_p2, m_mat, 4);
  }
  // Hangs a new position directly below the root of the LV's tree. The returned pointer is for
  // access only; the fixture does not delete it.
  ZRLVPosition* Add(ZRLV* lv, const char* oz) {
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(oz);
    tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
    return pos;
  }
  // Sets up one link of a chain. A factor of 1 writes no factor fields at all, so it also would
  // not reset a factor set by an earlier call for the same position.
  static void Refer(ZRLVPosition* from, ZRLVPosition* to, double factor) {
    from->SetVorwertPtr(to, 1);
    if (factor != 1) {
      from->SetVorwertFaktorLeistung(ZRNumber(factor));
      from->SetVorwertFaktorLeistungTyp(ZRString("M"));
    }
  }
  ZRLV *m_t = nullptr, *m_v1 = nullptr, *m_v2 = nullptr;
  ZRLVPosition *m_s0 = nullptr, *m_p1 = nullptr, *m_p2 = nullptr;
};

TEST_F(VorwertCopy, AFactorOfOneMakesNoFactorItem) {
  Refer(m_s0, m_p2, 1);
  ASSERT_TRUE(m_s0->IsVorwertReferenced());
  ZRLV::VorwertMap map(8);
  CopyHolder c;
  // The copy starts at S0 and follows its reference to P2. The map is filled on the way, with the
  // copy as key and the position it was taken from as value.
  m_t->CopyVorwertItemTree(m_s0, c.item, nullptr, ZRNumber(1), 0, nullptr, 0, &map, -1);
  auto* copy = dynamic_cast<ZRLVPosition*>(c.item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNumChilds(), 0);
  ASSERT_NE(copy->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_NE(copy->GetRealKostenAnsatzTree(), m_p2->GetRealKostenAnsatzTree());
  // Origin LV and OZ name the position the estimate came from, P2 in V2, not the referring S0.
  EXPECT_EQ(copy->GetOriginLV(), "V2");
  EXPECT_EQ(copy->GetVorwertOz(), "8.1");
  EXPECT_EQ(copy->GetFlag(19), 'X');
  ASSERT_TRUE(map.Find(copy));
  EXPECT_EQ(map.GetAt(copy), m_p2);
}

// With a factor the estimate sits one level lower: the copied position has one internal position
// as child, with the factor 2 as its quantity, and the cost lines hang there. The position itself
// then has neither an estimate nor a reference, so the costs are present once.
TEST_F(VorwertCopy, AFactorOfTwoMakesOneFactorItemCarryingTheEstimate) {
  Refer(m_s0, m_p2, 2);
  CopyHolder c;
  m_t->CopyVorwertItemTree(m_s0, c.item, nullptr, ZRNumber(1), 0, nullptr, 0, nullptr, -1);
  auto* copy = dynamic_cast<ZRLVPosition*>(c.item);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetNumChilds(), 1);
  auto* factor = dynamic_cast<ZRLVInternPosition*>(copy->GetChildAt(0));
  ASSERT_NE(factor, nullptr);
  EXPECT_EQ(factor->GetKurzText(), "Faktor VW");
  EXPECT_TRUE(ZRNumber(factor->GetLVMenge()) == ZRNumber(2));
  EXPECT_NE(factor->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(copy->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(copy->GetVorwert(), nullptr);
}

// S0 refers to P1 with 2 and P1 to P2 with 3. The factors are multiplied into one factor item of
// quantity 2 * 3 = 6 instead of nesting one item per link, and P2's single MAT line hangs below
// it. The copy keeps the OZ of S0, where the chain starts.
TEST_F(VorwertCopy, AChainOfFactorsMakesOneCopyWithTheProductFromTheChainsStart) {
  Refer(m_s0, m_p1, 2);
  Refer(m_p1, m_p2, 3);
  CopyHolder c;
  m_t->CopyVorwertItemTree(m_s0, c.item, nullptr, ZRNumber(1), 0, nullptr, 0, nullptr, -1);
  auto* copy = dynamic_cast<ZRLVPosition*>(c.item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOrdnungsZahl(), m_s0->GetOrdnungsZahl());
  ASSERT_EQ(copy->GetNumChilds(), 1);
  auto* factor = dynamic_cast<ZRLVInternPosition*>(copy->GetChildAt(0));
  ASSERT_NE(factor, nullptr);
  EXPECT_TRUE(ZRNumber(factor->GetLVMenge()) == ZRNumber(6));
  ASSERT_NE(factor->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(factor->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
}

TEST_F(VorwertCopy, AChainIntoAnLvNotToFollowOrALoopKeepsAPlainReference) {
  Refer(m_p1, m_p2, 1);
  ZRPtrArray<ZRLV*> skip;
  // LVs in this list are not followed: the chain from P1 stops in front of V2.
  skip.Add(m_v2);
  CopyHolder c;
  m_t->CopyVorwertItemTree(m_p1, c.item, nullptr, ZRNumber(1), 0, &skip, 0, nullptr, -1);
  ASSERT_NE(c.item, nullptr);
  // The copy of P1 refers to P2 instead of taking its estimate.
  auto* copy = dynamic_cast<ZRLVLeistungsItem*>(c.item);
  EXPECT_EQ(copy->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(copy->GetVorwert(), m_p2);
  // A reference that stays in the copy must also be known to the base data of the LV that receives
  // it.
  EXPECT_TRUE(m_t->GetLVGrunddaten()->IsVorwertLVReferenced(m_v2));

  // A stored loop between two previous-value LVs ends.
  Refer(m_p2, m_p1, 1);
  CopyHolder loop;
  // P1 still refers to P2 from above, so the chain now runs P1, P2, P1 and so on. The check is
  // that the call returns and still delivers an item.
  m_t->CopyVorwertItemTree(m_p1, loop.item, nullptr, ZRNumber(1), 1, nullptr, 0, nullptr, -1);
  EXPECT_NE(loop.item, nullptr);
}

// Only V2 is entered in the base data of T, so one tree is made although V1 exists too. Generation
// comes first, since the calculation works on the copied trees and the restore removes them.
TEST_F(VorwertCopy, TreeCopiesAreMadeCalculatedWithFilterStateRestoredAndDeleted) {
  ASSERT_EQ(m_t->GetLVGrunddaten()->AddVorwert(m_v2), 1);
  m_v2->SetFilterState(0);
  m_t->GenerateVorwertTreeCopys();
  ASSERT_EQ(m_t->GetVorwertTreeCopies().GetSize(), 1);
  ZRNode* root = m_t->GetVorwertTreeCopies().GetAt(0)->GetRoot();
  ASSERT_NE(root, nullptr);
  // The copied root still reports V2 as its LV, although the tree is held by T.
  EXPECT_EQ(ZRLVItem::FromNode(root)->GetLv(0), m_v2);
  ASSERT_EQ(root->GetNumChilds(), 1);
  ZRLVItem* copied = ZRLVItem::FromNode(root->GetChildAt(0));
  EXPECT_NE(copied, m_p2);
  ASSERT_TRUE(m_t->GetVorwertCopyMap().Find(copied));
  // The two maps run in opposite directions: the copy map leads from copy to original, the replace
  // map from original to copy.
  EXPECT_EQ(m_t->GetVorwertCopyMap().GetAt(copied), m_p2);
  EXPECT_EQ(m_t->GetVorwertReplaceMap().GetAt(m_p2), copied);
  EXPECT_EQ(m_v2->IsVorwertCopyReady(), 1);

  // Run once with the filter off and once with it on, because a calculation that left a fixed
  // state behind would pass one of the two checks.
  m_t->CalculateVorwertTreeCopys();
  EXPECT_EQ(m_v2->IsFiltered(), 0);
  m_v2->SetFilterState(1);
  m_t->CalculateVorwertTreeCopys();
  EXPECT_EQ(m_v2->IsFiltered(), 1);
  m_v2->SetFilterState(0);

  m_t->RestoreVorwertReferences();
  EXPECT_EQ(m_t->GetVorwertTreeCopies().GetSize(), 0);
  // A second generation replaces the first (the sanitizer sees leaks).
  m_t->GenerateVorwertTreeCopys();
  m_t->GenerateVorwertTreeCopys();
  EXPECT_EQ(m_t->GetVorwertTreeCopies().GetSize(), 1);
}

TEST_F(VorwertCopy, OzAdaptationMergesLevelsWhenTheStructureIsTooShallow) {
  m_t->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("11PPPP"), 0));
  m_v2->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("11PPPPX"), 0));
  // Two internal positions are nested below P2, which gives the adaptation a depth to make room
  // for in the structure of T.
  auto* ipos = new ZRLVInternPosition;
  m_v2->GetLVItemTree()->AddChild(m_p2, ipos);
  auto* deeper = new ZRLVInternPosition;
  m_v2->GetLVItemTree()->AddChild(ipos, deeper);
  OzRecorder oz;
  // Watching has to begin before the first adaptation, or its notification would be missed.
  oz.Watch(m_t);
  m_t->LvOzVwAdapt(m_p2, m_s0);
  EXPECT_GT(m_t->GetLVGrunddaten()->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_INTERN), 0);
  EXPECT_EQ(oz.hits, 1);
  // Deep enough now: nothing more.
  m_t->LvOzVwAdapt(m_p2, m_s0);
  EXPECT_EQ(oz.hits, 1);
}

// ---- breakdown structures ---------------------------------------------------------------------

// A GLD with a tree of its own.
class TestGLD : public ZRGLD {
 public:
  ZRGLDTree tree;
  // Hands out the member tree, so code that asks the breakdown for its tree finds the groups and
  // leaves the test has built.
  ZRGLDTree* GetTree() override { return &tree; }
  // Without a parent the group becomes the root of the tree, so the first call for a breakdown
  // passes null and later ones pass a group.
  ZRGLDGroupItem* Group(ZRGLDItem* parent, const char* key) {
    auto* g = new ZRGLDGroupItem;
    g->SetKeyValue(key);
    if (parent)
      parent->AddChildNode(g);
    else
      tree.SetRootItem(g);
    return g;
  }
  ZRGLDPosItem* Leaf(ZRGLDItem* parent, ZRLVItem* item, double share) {
    auto* l = new ZRGLDPosItem;
    l->SetBOItem(item);
    l->SetAnteil(ZRNumber(share));
    // The same conversion value for each leaf, checked again on the copied leaf.
    l->SetUmrechnungEinheit(ZRNumber(2));
    parent->AddChildNode(l);
    return l;
  }
};

// Source and target LV each get a breakdown of the same name, G. The tests fill them with groups
// themselves.
class GldCopy : public CostFixture {
 protected:
  GldCopy() {
    m_target = m_project.AddLV(LvKind::Plain, "Ziel");
    m_target->realLoad = true;
    m_target->GetLVItemTree();
    m_source = new TestGLD;
    m_source->SetName("G");
    m_lv->GetGLDAggr().Add(m_source);
    m_copy = new TestGLD;
    m_copy->SetName("G");
    m_target->GetGLDAggr().Add(m_copy);
  }
  TestGLD* m_source = nullptr;
  TestGLD* m_copy = nullptr;
  LvKindDouble* m_target = nullptr;
};

// The same position lies in A with share 40 and in B with share 60, so one copied item needs two
// leaves, each with the share of its own source leaf.
TEST_F(GldCopy, APositionInTwoGroupsGetsTwoLeavesUnderTheGroupsOfTheSameKeys) {
  ZRGLDGroupItem* root = m_source->Group(nullptr, "R");
  ZRGLDGroupItem* a = m_source->Group(root, "A");
  ZRGLDGroupItem* b = m_source->Group(root, "B");
  m_source->Leaf(a, m_pos2, 40);
  m_source->Leaf(b, m_pos2, 60);
  ZRGLDGroupItem* rootB = m_copy->Group(nullptr, "R");
  ZRGLDGroupItem* aB = m_copy->Group(rootB, "A");
  ZRGLDGroupItem* sub = m_copy->Group(aB, "A1");
  ZRGLDGroupItem* bB = m_copy->Group(rootB, "B");

  // The new leaves point at the copied item, and this holder deletes it at the end of the test,
  // before the fixture goes. That is why the leaves are taken out last, counting down so that a
  // removal does not shift the indexes still to be visited.
  CopyHolder c;
  m_target->CopyItemTree(m_pos2, c.item, false, nullptr, nullptr, 0);
  ASSERT_NE(c.item, nullptr);
  // Under A before its subgroup, under B at the end; shares of the source leaves.
  auto* leafA = dynamic_cast<ZRGLDPosItem*>(aB->GetChildAt(0));
  ASSERT_NE(leafA, nullptr);
  EXPECT_EQ(leafA->GetBOItem(), c.item);
  EXPECT_TRUE(leafA->GetAnteil() == ZRNumber(40));
  EXPECT_TRUE(leafA->GetUmrechnungEinheit() == ZRNumber(2));
  EXPECT_EQ(aB->GetChildAt(1), sub);
  ASSERT_EQ(bB->GetNumChilds(), 1);
  auto* leafB = dynamic_cast<ZRGLDPosItem*>(bB->GetChildAt(0));
  EXPECT_TRUE(leafB->GetAnteil() == ZRNumber(60));
  // Without breakdown nothing is connected.
  CopyHolder plain;
  m_target->CopyItemTree(m_pos2, plain.item, false, nullptr, nullptr, 1);
  // The count stays at the one leaf of the first copy.
  EXPECT_EQ(bB->GetNumChilds(), 1);
  // Remove the leaves of the copies before they go.
  for (ZRGLDGroupItem* g : {aB, bB})
    for (int i = g->GetNumChilds() - 1; i >= 0; --i)
      if (!dynamic_cast<ZRGLDGroupItem*>(g->GetChildAt(i))) g->RemoveChildAt(i, 1);
}

// The root R holds two leaves and the subgroup S. In the copy the positions move into an
// additional group at index 0, and S follows at index 1, so R itself has only groups as children.
TEST_F(GldCopy, AGroupHoldingPositionsAndSubgroupsGetsAnExtraGroupForThePositions) {
  ZRGLDGroupItem* root = m_source->Group(nullptr, "R");
  root->SetBOItem(m_group);
  ZRGLDGroupItem* sub = m_source->Group(root, "S");
  sub->SetBOItem(m_group);
  m_source->Leaf(root, m_pos2, 100);
  m_source->Leaf(root, m_ipos, 100);
  m_ipos->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(5), "EUR"), ZRString());

  CopyHolder c;
  m_target->CopyItemTreeUsingGld(m_group, c.item, &m_source->tree, root, nullptr);
  ASSERT_NE(c.item, nullptr);
  // The OZ comes from the key of the breakdown group, not from the LV group it refers to: both R
  // and S refer to the same one, yet their copies are numbered R and S.
  EXPECT_EQ(dynamic_cast<ZRLVLeistungsItem*>(c.item)->GetOrdnungsZahl(), "R");
  ASSERT_EQ(c.item->GetNumChilds(), 2);
  auto* extra = dynamic_cast<ZRLVGroup*>(c.item->GetChildAt(0));
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->GetNumChilds(), 2);
  // The internal position became a position.
  EXPECT_NE(dynamic_cast<ZRLVPosition*>(extra->GetChildAt(1)), nullptr);
  auto* subCopy = dynamic_cast<ZRLVGroup*>(c.item->GetChildAt(1));
  ASSERT_NE(subCopy, nullptr);
  EXPECT_EQ(subCopy->GetOrdnungsZahl(), "S");
  // Without tree nothing happens.
  CopyHolder none;
  m_target->CopyItemTreeUsingGld(m_group, none.item, nullptr, root, nullptr);
  EXPECT_EQ(none.item, nullptr);
}

}  // namespace
}  // namespace korvel::test::lv_copy_vorwert_test
