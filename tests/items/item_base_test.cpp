// The item base: registration, the filter word, copies, navigation through an
// active breakdown structure, sibling insertion, formula symbols and the cost
// look-ups.

#include <gtest/gtest.h>

#include <memory>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "common/ItemFixture.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNUGroup.h"
#include "support/ZRException.h"
#include "platform/Host.h"

namespace items_item_base_test {

using korvel::test::ItemFixture;
using korvel::test::ItemTree;

namespace {

// A row pairs a class name with the base and number it must be registered under. classId is a
// pointer to the class's static ClassId, so one loop can compare it with the id the class manager
// gives for the same name.
struct Registration {
  const char* name;
  const char* base;
  unsigned short number;
  unsigned short (*classId)();
};

TEST(ItemRegistrationTest, EveryKindIsRegisteredUnderItsBaseWithItsNumber) {
  // Has to come before the first label is asked for: the pass-on labels are loaded once from these
  // texts, and a text set later does not reach the items.
  korvel::test::SetItemResourceStrings();
  const Registration table[] = {
      {"ZRLVItem", "ZRPersistent", 4667, &ZRLVItem::ClassId},
      {"ZRLVLeistungsItem", "ZRLVItem", 4668, &ZRLVLeistungsItem::ClassId},
      {"ZRLVGroup", "ZRLVLeistungsItem", 4669, &ZRLVGroup::ClassId},
      {"ZRLVPosition", "ZRLVPosItem", 4670, &ZRLVPosition::ClassId},
      {"ZRLVInternPosition", "ZRLVPosItem", 4671, &ZRLVInternPosition::ClassId},
      {"ZRLVPosItem", "ZRLVLeistungsItem", 6017, &ZRLVPosItem::ClassId},
      {"ZRLVTextPosition", "ZRLVLeistungsItem", 6492, &ZRLVTextPosition::ClassId},
      {"ZRLVRoot", "ZRLVNUGroup", 5295, &ZRLVRoot::ClassId},
      {"ZRLVNUGroup", "ZRLVGroup", 12758, &ZRLVNUGroup::ClassId},
  };
  for (const auto& r : table) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(theClassManager.GetNumber(r.name), r.number);
    EXPECT_STREQ(theClassManager.GetBaseClassName(r.name), r.base);
    // Zero is ruled out first, because two failed look-ups that both gave 0 would pass the
    // comparison on the next line.
    EXPECT_NE(r.classId(), 0);
    EXPECT_EQ(r.classId(), theClassManager.GetClassId(r.name));
  }
  // Creation by class gives an item of that class.
  std::unique_ptr<ZRModelObject> pos(theClassManager.CreateObject("ZRLVPosition"));
  // ASSERT rather than EXPECT, as the next line dereferences the pointer.
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->GetClassId(), ZRLVPosition::ClassId());
  // By the table above the way leads over four steps: ZRLVRoot, ZRLVNUGroup, ZRLVGroup,
  // ZRLVLeistungsItem, ZRLVItem. IsKindOf has to follow the whole chain and not just the direct
  // base.
  EXPECT_TRUE(theClassManager.IsKindOf("ZRLVRoot", "ZRLVItem"));
}

TEST(ItemBaseTest, NewItemStartsInEveryFilterWithoutLvOrCalcValues) {
  korvel::test::SetItemResourceStrings();
  ZRLVItem item;
  EXPECT_EQ(item.IsInFilter(), 1);
  EXPECT_EQ(item.IsInFilterKern(), 1);
  EXPECT_EQ(item.IsInFilterForCalculation(), 1);
  EXPECT_EQ(item.GetTreeFilterState(), 3);
  EXPECT_EQ(item.GetConditionFilterState(), 1);
  EXPECT_EQ(item.GetWeitergabeStatus(), 0);
  EXPECT_EQ(item.GetChildNum(), 0);
  // -1 stands for "no figure". It is kept apart from 0, which is a figure an item can really
  // carry.
  EXPECT_EQ(item.GetAllocatedMemoryITL2(), -1);
  EXPECT_EQ(item.GetLv(0), nullptr);
  EXPECT_EQ(item.GetCalcArray(), nullptr);
  EXPECT_EQ(item.GetLevelType(), LEVTYPE_OTHER);
}

// The first three fields are the states set on the item, the last three the answers expected from
// the three filter tests.
struct FilterCase {
  int tree;
  int condition;
  int kernel;
  int inFilter;
  int inKern;
  int forCalc;
};

TEST(ItemBaseTest, FilterTestsReadTreeConditionAndKernelStates) {
  korvel::test::SetItemResourceStrings();
  // The rows fit these rules: in the filter means tree 2 or 3 with condition 1; in the kernel
  // filter means tree 3 with the kernel state set, whatever the condition; for the calculation
  // means tree 2 or 3 with condition 1 or 2. So {3, 0, 1} is in the kernel filter although the two
  // other tests refuse it.
  const FilterCase cases[] = {
      {3, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 0, 1}, {2, 2, 1, 0, 0, 1}, {3, 2, 0, 0, 0, 1},
      {1, 1, 1, 0, 0, 0}, {3, 0, 1, 0, 1, 0}, {3, 1, 0, 1, 0, 1}, {-8, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tree " << c.tree << " condition " << c.condition << " kernel " << c.kernel);
    // A fresh item for each row, so no state is carried over from the row before.
    ZRLVItem item;
    item.SetTreeFilterState(c.tree);
    item.SetConditionFilterState(c.condition);
    item.SetInKernFilter(c.kernel);
    EXPECT_EQ(item.IsInFilter(), c.inFilter);
    EXPECT_EQ(item.IsInFilterKern(), c.inKern);
    EXPECT_EQ(item.IsInFilterForCalculation(), c.forCalc);
  }
}

TEST(ItemBaseTest, FilterFieldsArePackedAndSignExtended) {
  korvel::test::SetItemResourceStrings();
  ZRLVItem item;
  // The tree state has four bits with a sign: 8 is binary 1000, whose top bit counts as the sign,
  // so it reads back as -8. Values from -8 to 7 survive unchanged.
  item.SetTreeFilterState(8);
  EXPECT_EQ(item.GetTreeFilterState(), -8);
  item.SetConditionFilterState(-1);
  EXPECT_EQ(item.GetConditionFilterState(), -1);
  EXPECT_EQ(item.GetTreeFilterState(), -8);  // neighbouring fields untouched
  item.SetWeitergabeStatus(13);              // low three bits
  // 13 is binary 1101 and its low three bits are 101, so 5 comes back. This field is read without
  // a sign; with one it would answer -3.
  EXPECT_EQ(item.GetWeitergabeStatus(), 5);
  // The kernel state of a new item reads -1 here, not 1. Test it against 0, since a comparison
  // with 1 would fail for a state that is set.
  EXPECT_EQ(item.GetInKernFilter(), -1);
  item.SetInKernFilter(0);
  EXPECT_EQ(item.GetInKernFilter(), 0);
  // The -1 and the 13 written above have more bits than their fields hold. Without masking in the
  // setters, the surplus would show up here.
  EXPECT_EQ(item.GetFilterWord() >> 12, 0u);  // nothing written above the four fields
}

TEST(ItemBaseTest, PassOnLabelsFollowStatusAndNewInUP) {
  korvel::test::SetItemResourceStrings();
  ZRLVItem item;
  EXPECT_EQ(item.GetWeitergabeStatusString(), "offen");
  item.SetWeitergabeStatus(1);
  item.SetNewInUP(true);
  // The exclamation mark goes with the new-in-UP flag, which was set together with status 1.
  EXPECT_EQ(item.GetWeitergabeStatusString(), "weitergegeben!");
  item.SetWeitergabeStatus(2);
  item.SetNewInUP(false);
  EXPECT_EQ(item.GetWeitergabeStatusString(), "zurueck");
  // 3 to 7 are the remaining values of the three-bit field. They have no label, and the flag does
  // not add an exclamation mark to the empty text.
  for (int s = 3; s <= 7; ++s) {
    item.SetWeitergabeStatus(s);
    item.SetNewInUP(true);
    EXPECT_EQ(item.GetWeitergabeStatusString(), "") << s;
  }
  // Loaded once: a changed resource text does not reach items any more.
  korvel::host::SetResourceString(16827, "anders");
  ZRLVItem other;
  EXPECT_EQ(other.GetWeitergabeStatusString(), "offen");
  // The host's texts outlive this test, so the shared set is applied again for the tests that
  // follow.
  korvel::test::SetItemResourceStrings();
}

// ---------------------------------------------------------------------------
// copies

TEST(ItemCopyTest, CopyKeepsFilterStatesButStartsWithoutLinksAndValues) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVGroup* group = tree.AddGroup(tree.Root());
  ZRLVPosition* pos = tree.AddPosition(group);
  ZRGLDPosItem gld;
  pos->SetTreeFilterState(2);
  pos->SetConditionFilterState(2);
  pos->SetAktMengenfeld(2390);
  pos->SetWeitergabeStatus(2);
  pos->SetChildNum(7);
  pos->SetParentRef(group);
  pos->SetGLDItem(&gld);
  pos->SetCalcValues(new ZRLVCalcValuesOfLVItem);
  // Kernel bit, KAS filter status and new-in-UP flag are no part of a copy.
  pos->SetInKernFilter(0);
  pos->SetKASfilterStatus(5);
  pos->SetNewInUP(true);

  // Dup and the copy constructor are run against the same source and must give the same result.
  for (int viaDup = 0; viaDup < 2; ++viaDup) {
    // The copy has no parent that would delete it, so the unique_ptr does so at the end of each
    // turn.
    std::unique_ptr<ZRLVPosition> copy(viaDup ? static_cast<ZRLVPosition*>(pos->Dup()) : new ZRLVPosition(*pos));
    SCOPED_TRACE(viaDup ? "Dup" : "copy constructor");
    EXPECT_EQ(copy->GetTreeFilterState(), 2);
    EXPECT_EQ(copy->GetConditionFilterState(), 2);
    EXPECT_EQ(copy->GetAktMengenfeld(), 2390u);
    // The source has status 2, so the copy goes back to the starting status instead of taking it
    // over, unlike the two filter states and the quantity field above.
    EXPECT_EQ(copy->GetWeitergabeStatus(), 0);
    EXPECT_NE(copy->GetInKernFilter(), 0);
    EXPECT_EQ(copy->GetKASfilterStatus(), 0);
    EXPECT_FALSE(copy->GetNewInUP());
    EXPECT_EQ(copy->GetChildNum(), 0);
    // The qualified call reads the raw node parent. The item's own GetParent may answer through a
    // GLD item instead.
    EXPECT_EQ(copy->ZRNode::GetParent(), nullptr);
    EXPECT_EQ(copy->GetParentRef(), nullptr);
    EXPECT_EQ(copy->GetCalcValues(), nullptr);
    // An inactive GLD item is answered as null anyway. It has to be active here for the null to
    // show that the copy holds no link.
    gld.SetActive(true);
    EXPECT_EQ(copy->GetGLDItem(), nullptr);
    gld.SetActive(false);
  }
}

TEST(ItemCopyTest, AssignmentKeepsTheTargetsLinksAndCalcHolder) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVPosition* a = tree.AddPosition(tree.Root());
  ZRLVPosition* b = tree.AddPosition(tree.Root());
  auto* holder = new ZRLVCalcValuesOfLVItem;
  // b takes over the one reference a new holder starts with. The assignment below must neither
  // release it nor swap the holder.
  b->SetCalcValues(holder);
  a->SetChildNum(4);
  a->SetConditionFilterState(2);
  *b = *a;
  EXPECT_EQ(b->ZRNode::GetParent(), tree.Root());
  EXPECT_EQ(tree.Root()->IndexOfChild(b), 1);
  EXPECT_EQ(b->GetCalcValues(), holder);
  EXPECT_EQ(b->GetConditionFilterState(), 2);
  // Assignment takes the child number over from the source, whereas a copy starts at 0.
  EXPECT_EQ(b->GetChildNum(), 4);
}

// The GLD item and the memory figure that few items have: an assignment
// takes the source's figure and keeps its own GLD item, a copy starts with
// neither, and a re-initialised item has neither again.
TEST(ItemCopyTest, GldItemAndMemoryFigureFollowTheCopyRules) {
  korvel::test::SetItemResourceStrings();
  ZRGLDPosItem gldA, gldB;
  // Both must be active, or GetGLDItem would answer null whatever the items hold.
  gldA.SetActive(true);
  gldB.SetActive(true);
  ZRLVItem a, b;
  a.SetGLDItem(&gldA);
  a.SetAllocatedMemoryITL2(0);
  b.SetGLDItem(&gldB);
  EXPECT_EQ(a.GetGLDItem(), &gldA);
  EXPECT_EQ(a.GetAllocatedMemoryITL2(), 0);
  EXPECT_EQ(b.GetAllocatedMemoryITL2(), -1);
  b = a;
  EXPECT_EQ(b.GetGLDItem(), &gldB);
  EXPECT_EQ(b.GetAllocatedMemoryITL2(), 0);
  // Changing the source after the assignment must not reach b, so the figure is held per item. The
  // value needs more than 32 bits, and the LL suffix keeps the shift from overflowing an int.
  a.SetAllocatedMemoryITL2(1LL << 40);
  EXPECT_EQ(b.GetAllocatedMemoryITL2(), 0);
  ZRLVItem copy(a);
  // a now carries both a GLD item and a figure, so the null and the -1 below come from the copy
  // rules and not from an empty source.
  EXPECT_EQ(copy.GetGLDItem(), nullptr);
  EXPECT_EQ(copy.GetAllocatedMemoryITL2(), -1);
  a.ReInitialize();
  EXPECT_EQ(a.GetGLDItem(), nullptr);
  EXPECT_EQ(a.GetAllocatedMemoryITL2(), -1);
  // Setting null and -1 brings an item back to the state of one that never had either.
  b.SetGLDItem(nullptr);
  b.SetAllocatedMemoryITL2(-1);
  EXPECT_EQ(b.GetGLDItem(), nullptr);
  EXPECT_EQ(b.GetAllocatedMemoryITL2(), -1);
  gldA.SetActive(false);
  gldB.SetActive(false);
}

// An item answers its GLD item only while that item is active; one without
// a GLD item answers none. The qualified call (as the cost walk makes it)
// answers the same as the virtual one.
TEST(ItemCopyTest, GldItemIsAnsweredOnlyWhileActive) {
  korvel::test::SetItemResourceStrings();
  ZRGLDPosItem gld;
  // attach tells whether the item gets the GLD item, active the state of that GLD item, and
  // answered whether the item must then return it.
  struct Case {
    bool attach;
    bool active;
    bool answered;
  };
  for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "attach=" << c.attach << " active=" << c.active);
    ZRLVItem item;
    if (c.attach) item.SetGLDItem(&gld);
    gld.SetActive(c.active);
    // Through a const reference the look-up must work without changing the item.
    const ZRLVItem& asked = item;
    EXPECT_EQ(asked.GetGLDItem(), c.answered ? &gld : nullptr);
    EXPECT_EQ(asked.ZRLVItem::GetGLDItem(), asked.GetGLDItem());
    EXPECT_EQ(asked.IsGLDReferenced(), c.answered ? 1 : 0);
  }
  gld.SetActive(false);
}

TEST(ItemCopyTest, CopyLetsGoOfTheCalcHolderDeletingItOnTheLastReference) {
  korvel::test::SetItemResourceStrings();
  ZRLVItem source, target, other;
  source.SetTreeFilterState(2);
  // The references run 1 for the new holder, 2 after AddRef, 1 after target.Copy and 0 after
  // other.Copy. SetCalcValues adds none, so whoever shares a holder must call AddRef first.
  auto* shared = new ZRLVCalcValuesOfLVItem;  // one reference: target's
  shared->SetAt(0, new ZRLVCalcItem(&target));
  shared->AddRef();                           // a second one: other's
  target.SetCalcValues(shared);
  other.SetCalcValues(shared);
  // Copy drops the target's holder, while the assignment operator keeps it. The source has none,
  // so the target ends up without calc values.
  target.Copy(source);
  EXPECT_EQ(target.GetCalcValues(), nullptr);
  EXPECT_EQ(target.GetTreeFilterState(), 2);
  ASSERT_EQ(other.GetCalcValues(), shared);
  EXPECT_EQ(shared->GetRefCount(), 1);
  other.Copy(source);  // the last reference: deleted (the sanitizer build sees a leak otherwise)
  EXPECT_EQ(other.GetCalcValues(), nullptr);
}

// ---------------------------------------------------------------------------
// child number, modified marks, persistence

TEST_F(ItemFixture, ChildNumberMarksOnlyWhenItChanges) {
  ZRLVPosition* pos = Tree().AddPosition(Tree().Root());
  pos->SetChildNum(3);
  // Building the tree and the first SetChildNum may have left marks on the item and the LV. Both
  // are cleared so that the checks see just the next call.
  pos->ZRBOItem::SetModified(0);
  ClearLvModified();
  pos->SetChildNum(3);
  EXPECT_FALSE(pos->IsModified());
  EXPECT_FALSE(Lv()->IsModified());
  // 70000 wraps to 4464. That differs from the stored 3, so this call counts as a change and marks
  // the item and, through it, the LV.
  pos->SetChildNum(70000);  // kept in 16 bits
  EXPECT_EQ(pos->GetChildNum(), 70000 - 65536);
  EXPECT_TRUE(pos->IsModified());
  EXPECT_TRUE(Lv()->IsModified());
  // Clearing the item's mark leaves the LV's.
  pos->SetModified(0);
  EXPECT_FALSE(pos->IsModified());
  EXPECT_TRUE(Lv()->IsModified());
}

// An item with a table of its own, to store the child number through the platform.
class TStoredItem : public ZRLVItem {
  ZR_DECLARE_DYNCREATE(TStoredItem)
 public:
  ZRString m_text;
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRLVItem::DoDataExchange(dx);
    dx.Exchange("TITEM", "TXT", "m_text", m_text, m_classId);
  }
};
// Registers the class under ZRLVItem with dynamic creation, which loading needs to make an object
// of this class from a stored row.
ZR_IMPLEMENT_DYNCREATE(TStoredItem, ZRLVItem, 61501)

TEST_F(ItemFixture, ChildNumberSavedAndLoadedComesBackEqual) {
  ZRPObjId id;
  {
    auto* item = new TStoredItem;
    item->IncrRefCounter();
    item->m_text = "x";
    // The largest value 16 bits can hold. It would come back as -1 if the column were read with a
    // sign.
    item->SetChildNum(65535);
    ASSERT_EQ(m_project.GetDatabase()->Save(item), 1);
    id = item->GetObjId();
    item->Delete();
  }
  // A second database object on the same path, so the item is read from the file and not answered
  // from the objects of the first.
  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* loaded = dynamic_cast<TStoredItem*>(db->LoadObject(id));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetChildNum(), 65535);
  // The derived column came back too, so both parts of the exchange ran.
  EXPECT_EQ(loaded->m_text, "x");
}

// ---------------------------------------------------------------------------
// navigation

TEST(ItemNavigationTest, ChildAccessErrorsComeFromTheNode) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVPosition* leaf = tree.AddPosition(tree.Root());
  // Written as try and catch because the reason and the method text are checked, which
  // EXPECT_THROW alone cannot do.
  try {
    leaf->GetChildAt(0);
    FAIL() << "no error";
  } catch (const ZRNodeException& e) {
    EXPECT_EQ(e.GetReason(), 2);
    EXPECT_EQ(e.GetMethodText(), "CheckChilds");
  }
  // The root has one child, so index 5 is out of range. That is another exception type than for a
  // node without children.
  EXPECT_THROW(tree.Root()->GetChildAt(5), ZRRangeException);
  EXPECT_EQ(tree.Root()->GetFirstChild(), leaf);
  EXPECT_EQ(tree.Root()->GetLastChild(), leaf);
}

TEST(ItemNavigationTest, TypeLevelCountsUpToTheFirstParentOfAnotherType) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVGroup* g1 = tree.AddGroup(tree.Root());
  ZRLVGroup* g2 = tree.AddGroup(g1);
  ZRLVGroup* g3 = tree.AddGroup(g2);
  ZRLVPosition* p = tree.AddPosition(g1);
  ZRLVInternPosition* i1 = tree.AddInternPosition(p);
  ZRLVInternPosition* i2 = tree.AddInternPosition(i1);
  // A climb counts the item itself and each parent of the same type, and stops at the first other
  // one. g3 counts g3, g2 and g1 and stops at the root, giving 3; i2 counts i2 and i1 and stops at
  // p, giving 2. The root answers 0.
  EXPECT_EQ(tree.Root()->GetTypeLevel(), 0);
  EXPECT_EQ(p->GetTypeLevel(), 1);
  EXPECT_EQ(g3->GetTypeLevel(), 3);
  EXPECT_EQ(i2->GetTypeLevel(), 2);
  EXPECT_EQ(g3->GetLevel(), 3);
  EXPECT_EQ(g3->GetRoot(), tree.Root());
  EXPECT_EQ(i2->GetOrigLVRoot(), tree.Root());
}

TEST(ItemNavigationTest, SiblingsAndChildCountsSkipTextPositions) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  ZRLVPosition* p1 = tree.AddPosition(tree.Root());
  tree.AddTextPosition(tree.Root());
  tree.AddTextPosition(tree.Root());
  ZRLVPosition* p2 = tree.AddPosition(tree.Root());
  // Two text positions lie in between, so skipping a single one would not be enough.
  EXPECT_EQ(p1->GetNextSiblingIgnoringTextpos(), p2);
  EXPECT_EQ(p2->GetPreviousSiblingIgnoringTextpos(), p1);
  EXPECT_EQ(p2->GetNextSiblingIgnoringTextpos(), nullptr);
  EXPECT_EQ(tree.Root()->GetNumChildsIgnoringTextpos(), 2);
  EXPECT_EQ(tree.Root()->GetNumChilds(), 4);
}

// A GLD laid over the tree: group gRoot with the position items of p1 and p2;
// gRoot stands for LV group g.
class GldNavigationTest : public ::testing::Test {
 protected:
  // Builds two parallel trees: root, g and p1/p2 on the LV side, gTop, gRoot and gp1/gp2 on the
  // GLD side. gRoot gets no LV item here; the tests that need one set it themselves.
  void SetUp() override {
    g = tree.AddGroup(tree.Root());
    p1 = tree.AddPosition(g);
    p2 = tree.AddPosition(g);
    gRoot = new ZRGLDGroupItem;
    gTop.AddChild(gRoot);
    gp1 = new ZRGLDPosItem;
    gp2 = new ZRGLDPosItem;
    gRoot->AddChild(gp1);
    gRoot->AddChild(gp2);
    // The link runs both ways. SetBOItem lets a GLD node name its LV item, SetGLDItem lets the LV
    // item find its node. Navigation goes from p1 to gp1, moves in the GLD and comes back through
    // the node reached.
    gp1->SetBOItem(p1);
    gp2->SetBOItem(p2);
    // The casts give the elements of the braced list one common type, without which the loop would
    // not compile.
    for (ZRGLDItem* x : {static_cast<ZRGLDItem*>(&gTop), static_cast<ZRGLDItem*>(gRoot),
                         static_cast<ZRGLDItem*>(gp1), static_cast<ZRGLDItem*>(gp2)})
      x->SetActive(true);
    p1->SetGLDItem(gp1);
    p2->SetGLDItem(gp2);
  }
  ItemTree tree;
  ZRLVGroup* g = nullptr;
  ZRLVPosition* p1 = nullptr;
  ZRLVPosition* p2 = nullptr;
  ZRGLDGroupItem gTop;
  ZRGLDGroupItem* gRoot = nullptr;
  ZRGLDPosItem* gp1 = nullptr;
  ZRGLDPosItem* gp2 = nullptr;
};

TEST_F(GldNavigationTest, ActiveGldAnswersTheNodeInterface) {
  // The GLD parent stands for no LV item: the item's own parent.
  EXPECT_EQ(p1->GetParent(), g);
  EXPECT_EQ(p2->GetIndex(), 1);
  EXPECT_EQ(p1->GetNext(), p2);
  EXPECT_EQ(p2->GetPrevious(), p1);
  EXPECT_EQ(p1->GetPrevious(), nullptr);  // gRoot stands for no LV item
  // Differs from GetNext above: with the GLD active the answer is null, although gp2 follows gp1
  // under gRoot. With gp1 inactive, the same call below gives p2.
  EXPECT_EQ(p1->GetNextSibling(), nullptr);
  // gTop is level 0, gRoot 1 and gp1 2. The item's own tree happens to give the same depth, so the
  // level alone does not tell which tree answered.
  EXPECT_EQ(p1->GetLevel(), 2);
  EXPECT_EQ(p1->GetNumChilds(), 0);
  EXPECT_EQ(p1->IsVirtualGLDContainerItem(), 0);
  // The GLD parent stands for an LV item: that item.
  gRoot->SetBOItem(tree.Root());
  // The LV root was chosen because it is not p1's own parent, so this answer can come only through
  // gRoot.
  EXPECT_EQ(p1->GetParent(), tree.Root());
  // gp1 is the first child, so the step back leads to its parent node and from there to that
  // node's LV item.
  EXPECT_EQ(p1->GetPrevious(), tree.Root());
  // Not active: the item's own tree.
  gp1->SetActive(false);
  EXPECT_EQ(p1->GetGLDItem(), nullptr);
  EXPECT_EQ(p1->GetNextSibling(), p2);
  EXPECT_EQ(p1->GetLevel(), 2);
}

TEST_F(GldNavigationTest, VirtualContainerTakesItsChildrenFromTheGld) {
  // g and gRoot must point at each other for g to count as a virtual container.
  g->SetGLDItem(gRoot);
  gRoot->SetBOItem(g);
  EXPECT_EQ(g->IsVirtualGLDContainerItem(), 1);
  EXPECT_EQ(g->GetChildAt(1), p2);
  EXPECT_EQ(g->GetFirstChild(), p1);
  EXPECT_EQ(g->GetLastChild(), p2);
  // g has p1 and p2 as children in its own tree as well, so the answers so far could come from
  // either side. With gp2 cut off from its item, the own tree would still give p2, and the null
  // shows that the GLD answers.
  gp2->SetBOItem(nullptr);
  gp2->SetLVItemReferenced(false);
  EXPECT_EQ(g->GetLastChild(), nullptr);
}

TEST_F(GldNavigationTest, ParentWithoutLoadedItemStopsTheClimbs) {
  // A plain node that stands for an LV item that is not loaded (a breakdown
  // group answers that from the LV group it is paired with).
  ZRGLDItem unloaded;
  unloaded.SetActive(true);
  // The node claims an LV item, yet SetBOItem was never called, so there is none to return.
  unloaded.SetLVItemReferenced(true);
  gTop.AddChild(&unloaded);
  unloaded.AddChild(gp1);
  // Undoes the rearrangement on leaving the test, also after an exception. back is declared after
  // unloaded and so destroyed before it; otherwise gTop would keep a pointer to a dead stack
  // object. The 0 takes the node out without deleting it.
  struct Back {
    ZRGLDItem* top;
    ZRGLDItem* root;
    ZRGLDItem* unloaded;
    ZRGLDItem* leaf;
    ~Back() {
      root->AddChild(leaf);
      top->RemoveChildAt(top->IndexOfChild(unloaded), 0);
    }
  } back{&gTop, gRoot, &unloaded, gp1};
  // HasParent and GetParent disagree here: the GLD node has a parent, but that parent has no item
  // to give. Code that climbs has to test the pointer from GetParent and not rely on HasParent.
  EXPECT_TRUE(p1->HasParent());
  EXPECT_EQ(p1->GetParent(), nullptr);
  // The climb ends at the first null parent, so the item counts as its own root and its type level
  // is 0.
  EXPECT_EQ(p1->GetRoot(), p1);
  EXPECT_EQ(p1->GetTypeLevel(), 0);
  EXPECT_EQ(p1->GetLevel(), 2);  // the GLD node's own level
  // The raw node parents still lead to the LV root.
  EXPECT_EQ(p1->GetOrigLVRoot(), tree.Root());
}

TEST_F(ItemFixture, InsertSiblingInsertsNextToTheItemAndMarksTheLv) {
  ZRLVPosition* p1 = Tree().AddPosition(Tree().Root());
  ZRLVPosition* p2 = Tree().AddPosition(Tree().Root());
  ClearLvModified();
  auto* before = new ZRLVPosition;
  EXPECT_EQ(p2->InsertSiblingBefore(before), 1);
  // The order is now p1, before, p2.
  EXPECT_EQ(Tree().Root()->IndexOfChild(before), 1);
  EXPECT_EQ(before->ZRNode::GetParent(), Tree().Root());
  EXPECT_TRUE(Lv()->IsModified());
  auto* after = new ZRLVPosition;
  EXPECT_EQ(p1->InsertSiblingAfter(after), 1);
  // Inserting after p1 pushes the earlier item on: p1, after, before, p2.
  EXPECT_EQ(Tree().Root()->IndexOfChild(after), 1);
  EXPECT_EQ(Tree().Root()->GetNumChilds(), 4);
}

TEST_F(ItemFixture, InsertSiblingRefusesWithoutParentOrWhenNotAmongTheChildren) {
  // A refused insertion leaves the item with the caller, so a unique_ptr keeps it through all the
  // attempts.
  auto orphan = std::make_unique<ZRLVPosition>();
  // An item without parent (the LV root places after-siblings as its first child).
  ZRLVGroup parentless;
  EXPECT_EQ(parentless.InsertSiblingAfter(orphan.get()), 0);
  EXPECT_EQ(Tree().Root()->InsertSiblingBefore(orphan.get()), 0);
  // An item whose parent pointer is set but that the parent does not hold.
  ZRLVGroup* g = Tree().AddGroup(Tree().Root());
  ZRLVPosition* p = Tree().AddPosition(g);
  // The parent is still found through the pointer, but the search for the item among g's children
  // fails. That second check is what makes the insertion refuse.
  g->RemoveChildAt(0, 0);  // detached from the array, parent pointer kept
  // g no longer holds the item, so the test has to delete it.
  std::unique_ptr<ZRLVPosition> detached(p);
  ClearLvModified();
  EXPECT_EQ(detached->InsertSiblingAfter(orphan.get()), 0);
  EXPECT_EQ(g->GetNumChilds(), 0);
  EXPECT_FALSE(Lv()->IsModified());
  // Clears the stale pointer before the item is deleted, so it does not go with a parent that does
  // not hold it.
  detached->ZRNode::SetParent(nullptr);
}

// A mega root: a group that answers the mega-root test.
class TMegaRoot : public ZRLVGroup {
 public:
  int IsLVItemMegaRoot() const override { return 1; }
};

TEST(ItemMegaRootTest, OnlyLvRootsHangUnderAMegaRootKeepingTheirParent) {
  korvel::test::SetItemResourceStrings();
  ItemTree a, b;
  TMegaRoot mega;
  ZRLVGroup notRoot;
  // Both sides are checked: here the child is no LV root, two lines below the receiver is no mega
  // root.
  EXPECT_EQ(mega.AddMegaChildNode(&notRoot), 0);
  EXPECT_EQ(mega.GetNumChilds(), 0);
  EXPECT_EQ(notRoot.AddMegaChildNode(a.Root()), 0);  // not a mega root
  EXPECT_EQ(mega.AddMegaChildNode(a.Root()), 1);
  EXPECT_EQ(mega.AddMegaChildNode(b.Root()), 1);
  EXPECT_EQ(mega.GetNumChilds(), 2);
  EXPECT_EQ(a.Root()->ZRNode::GetParent(), nullptr);
  // The roots belong to their trees; the mega root lets go of them.
  mega.RemoveAllChildren(0);
}

// ---------------------------------------------------------------------------
// formula symbols

class TParamItem : public ZRLVItem {
 public:
  // The starting text tells "never asked" apart from "asked with an empty name", which the single
  // ampersand below leads to.
  ZRString asked = "(none)";
  ZRNumber GetParamValue(const ZRString& name) override {
    asked = name;
    return ZRNumber(2.5);
  }
};

class TBasePosition : public ZRLVPosition {
 public:
  // Multiplying by 10 shows which number arrived: reference 4 gives 40, reference 5 gives 50.
  ZRNumber GetBasisdatenMenge(const ZRNumber& n) override { return ZRNumber(n.GetRawValue() * 10); }
};

class TCostLine : public ZRLVKostenAnsatzItem {
 public:
  // The currency is counted by hand, and the record for number 7 refers to it.
  TCostLine() {
    usd->IncrRefCounter();
    usd->SetKey("USD");
    record.SetOz(ZRNumber(7));
    record.SetMenge(ZRNumber(3));
    record.SetWaehrung(usd);
  }
  ~TCostLine() override {
    // The record is a member and is destroyed after this body, so it has to let go of the currency
    // before Delete.
    record.SetWaehrung(nullptr);
    usd->Delete();
  }
  ZRCurrency* usd = new ZRCurrency;
  ZRLVBasisdatenIpd record;
  ZRNumber GetBasisdatenMenge(const ZRNumber&) override { return ZRNumber(3); }
  ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& n) override {
    // Just number 7 has a record; other numbers answer null.
    return n.GetRawValue() == 7 ? &record : nullptr;
  }
};

ZRFormulaSymbol Symbol(int type, const char* name) {
  ZRFormulaSymbol s{ZRString(name)};
  s.SetType(type);
  return s;
}

TEST(ItemFormulaSymbolTest, ParametersResolveWithoutTheirAmpersands) {
  korvel::test::SetItemResourceStrings();
  TParamItem item;
  ZRString message;
  ZRFormulaSymbol s = Symbol(ZRFormulaSymbol::TypeVariable, "&L&");
  EXPECT_TRUE(ZRLVItem::EvalFormulaSymbol(s, &item, message));
  EXPECT_EQ(item.asked, "L");
  EXPECT_TRUE(s.HasValue());
  EXPECT_DOUBLE_EQ(s.Value().GetRawValue(), 2.5);
  // Stripping the ampersand leaves an empty name, and the item is still asked. A symbol that is
  // empty from the start is refused instead.
  ZRFormulaSymbol amp = Symbol(ZRFormulaSymbol::TypeVariable, "&");
  EXPECT_TRUE(ZRLVItem::EvalFormulaSymbol(amp, &item, message));
  EXPECT_EQ(item.asked, "");
  ZRFormulaSymbol empty = Symbol(ZRFormulaSymbol::TypeVariable, "");
  EXPECT_FALSE(ZRLVItem::EvalFormulaSymbol(empty, &item, message));
  EXPECT_TRUE(message.IsEmpty());
}

TEST(ItemFormulaSymbolTest, BaseDataResolveInLinesPositionsAndInternalPositionsOnly) {
  korvel::test::SetItemResourceStrings();
  ItemTree tree;
  auto* pos = tree.Add(tree.Root(), new TBasePosition);
  ZRLVInternPosition* ipos = tree.AddInternPosition(pos);
  ZRLVGroup* group = tree.AddGroup(tree.Root());
  TCostLine line;

  ZRString message;
  ZRFormulaSymbol s = Symbol(ZRFormulaSymbol::TypeReference, "7");
  EXPECT_TRUE(ZRLVItem::EvalFormulaSymbol(s, &line, message));
  EXPECT_DOUBLE_EQ(s.Value().GetRawValue(), 3);
  // The value is taken all the same; the message is an extra notice caused by the record's
  // currency. Without the currency, the second run below leaves the text empty.
  EXPECT_EQ(message, "Basisdaten mit Waehrung");

  line.record.SetWaehrung(nullptr);
  // Emptied so that the text of the first run cannot be mistaken for one of the second.
  message.Empty();
  ZRFormulaSymbol s2 = Symbol(ZRFormulaSymbol::TypeReference, "7");
  EXPECT_TRUE(ZRLVItem::EvalFormulaSymbol(s2, &line, message));
  EXPECT_TRUE(message.IsEmpty());

  ZRFormulaSymbol s3 = Symbol(ZRFormulaSymbol::TypeReference, "4");
  EXPECT_TRUE(ZRLVItem::EvalFormulaSymbol(s3, pos, message));
  EXPECT_DOUBLE_EQ(s3.Value().GetRawValue(), 40);
  ZRFormulaSymbol s4 = Symbol(ZRFormulaSymbol::TypeReference, "5");
  // The internal position has no base data of its own here and gets them from the position above
  // it: 5 times 10 is 50. The orphan below has no such position and is refused.
  EXPECT_TRUE(ZRLVItem::EvalFormulaSymbol(s4, ipos, message));
  EXPECT_DOUBLE_EQ(s4.Value().GetRawValue(), 50);

  ZRFormulaSymbol s5 = Symbol(ZRFormulaSymbol::TypeReference, "5");
  EXPECT_FALSE(ZRLVItem::EvalFormulaSymbol(s5, group, message));
  auto orphan = std::make_unique<ZRLVInternPosition>();  // no position above it
  EXPECT_FALSE(ZRLVItem::EvalFormulaSymbol(s5, orphan.get(), message));
  // The name would do for a parameter, so it is the symbol type that leads to the refusal.
  for (int type : {0, 1, 4}) {
    ZRFormulaSymbol other = Symbol(type, "&L&");
    EXPECT_FALSE(ZRLVItem::EvalFormulaSymbol(other, pos, message)) << type;
  }
  // A base-data name that is no number never raises.
  ZRFormulaSymbol bad = Symbol(ZRFormulaSymbol::TypeReference, "x?");
  // Only the absence of an exception is checked, not the result.
  EXPECT_NO_THROW(ZRLVItem::EvalFormulaSymbol(bad, pos, message));
}

// ---------------------------------------------------------------------------
// cost look-ups

class TCostItem : public ZRLVItem {
 public:
  using ZRLVItem::GetKosten;
  ZRLVCalcItem calc;
  // Counts the cost-table requests, so a test can show that a look-up gave up before asking for a
  // table.
  int tableAsks = 0;
  // An override with this name hides the other GetKosten forms of the base class. The using
  // declaration above brings them back, and the tests call them on this class.
  ZRLVKostenTable* GetKosten(int category, MengenTyp qt) override {
    ++tableAsks;
    return calc.GetKosten(category, qt);
  }
  ZRLVKostenTable* GetKostenProCurrency(int category, MengenTyp qt) override {
    ++tableAsks;
    return calc.GetKostenProCurrency(category, qt);
  }
  ZRLVKostenTable* GetKASMengen(int category, MengenTyp qt) override { return calc.GetKASMengen(category, qt); }
  ZRLVStundenartTable* GetBASMengen(int category, MengenTyp qt) override { return calc.GetBASMengen(category, qt); }
};

TEST(ItemCostTest, CostTypeIsTriedAsMainThenAsMainAndSub) {
  korvel::test::SetItemResourceStrings();
  ZRKostenart lohn, stoffe;
  TCostItem item;
  auto& table = item.calc.Table(ZRLVCalcItem::KOSTEN, 1, 0);
  table.SetAt(ZRLVKostenartKey(&lohn, &lohn, ""), ZRExtendedNumber(12.5));
  table.SetAt(ZRLVKostenartKey(&stoffe, nullptr, ""), ZRExtendedNumber(4));
  table.SetAt(ZRLVKostenartKey(&stoffe, &stoffe, ""), ZRExtendedNumber(99));
  // The key with main type and no sub type is tried first and misses for lohn, then main equal to
  // sub gives 12.5. stoffe has both entries: the first key already gives 4, and the 99 is not
  // reached.
  EXPECT_DOUBLE_EQ(item.GetKosten(&lohn, 1, 0).GetRawValue(), 12.5);
  EXPECT_DOUBLE_EQ(item.GetKosten(&stoffe, 1, 0).GetRawValue(), 4);
  EXPECT_DOUBLE_EQ(item.GetEKTsumme(&stoffe).GetRawValue(), 4);
  EXPECT_TRUE(item.GetKosten(&lohn, 2, 0).IsEmpty());  // no table for the category
  item.tableAsks = 0;
  // The cast picks the cost-type form of GetKosten; a bare nullptr would not say which overload is
  // meant.
  EXPECT_TRUE(item.GetKosten(static_cast<ZRKostenart*>(nullptr), 1, 0).IsEmpty());
  EXPECT_EQ(item.tableAsks, 0);
  // KAS quantities use the same two keys.
  item.calc.Table(ZRLVCalcItem::KAS_MENGEN, 1, 0).SetAt(ZRLVKostenartKey(&lohn, &lohn, ""), ZRExtendedNumber(8));
  EXPECT_DOUBLE_EQ(item.GetKASMenge(&lohn, 1, 0).GetRawValue(), 8);
  // The 8 entered as a quantity must not turn up as hours.
  EXPECT_TRUE(item.GetKASStunde(&lohn, 1, 0).IsEmpty());
}

TEST(ItemCostTest, CurrencyFormsLookUpByCurrencyAndSubTypeFlag) {
  korvel::test::SetItemResourceStrings();
  ZRKostenart lohn;
  TCostItem item;
  auto& table = item.calc.Table(ZRLVCalcItem::KOSTEN_PRO_CURRENCY, 1, 0);
  // Three entries in one currency differ only in where the cost type stands. Flag 1 looks for it
  // as sub type and finds 10, flag 0 as main type and finds 20, and the form without cost type
  // finds 30.
  table.SetAt(ZRLVKostenartKey(nullptr, &lohn, "USD"), ZRExtendedNumber(10));
  table.SetAt(ZRLVKostenartKey(&lohn, nullptr, "USD"), ZRExtendedNumber(20));
  table.SetAt(ZRLVKostenartKey(nullptr, nullptr, "USD"), ZRExtendedNumber(30));
  EXPECT_DOUBLE_EQ(item.GetKosten("USD", &lohn, 1, 1, 0).GetRawValue(), 10);
  EXPECT_DOUBLE_EQ(item.GetKosten("USD", &lohn, 0, 1, 0).GetRawValue(), 20);
  EXPECT_DOUBLE_EQ(item.GetKosten(ZRString("USD"), 1, 0).GetRawValue(), 30);
  EXPECT_TRUE(item.GetKosten("CHF", &lohn, 1, 1, 0).IsEmpty());
  // The count is reset so that it shows an empty currency being turned away before a table is
  // requested.
  item.tableAsks = 0;
  EXPECT_TRUE(item.GetKosten("", &lohn, 1, 1, 0).IsEmpty());
  EXPECT_TRUE(item.GetKosten(ZRString(), 1, 0).IsEmpty());
  EXPECT_EQ(item.tableAsks, 0);
  // Converted into the calculation currency.
  korvel::currency::SetRateToKAW("USD", 0.5);
  // The 10 found for the sub type times the rate 0.5 gives 5.
  EXPECT_DOUBLE_EQ(item.GetKostenInKAW("USD", &lohn, 1, 1, 0).GetRawValue(), 5);
  // Rates are kept outside the item, so they are cleared to leave nothing behind for later tests.
  korvel::currency::ClearRatesToKAW();
}

TEST(ItemCostTest, HourTypesLookUpTheirOwnTable) {
  korvel::test::SetItemResourceStrings();
  ZRStundenart std1;
  TCostItem item;
  // Asked before a table exists, the look-up answers empty instead of failing.
  EXPECT_TRUE(item.GetBASMenge(&std1, 1, 0).IsEmpty());
  item.calc.BasMengenTable(1, 0).SetAt(&std1, ZRExtendedNumber(6));
  EXPECT_DOUBLE_EQ(item.GetBASMenge(&std1, 1, 0).GetRawValue(), 6);
  EXPECT_TRUE(item.GetBASMenge(nullptr, 1, 0).IsEmpty());
  // Hours do not fall back on the quantity of 6 stored for the same hour type.
  EXPECT_TRUE(item.GetBASStunden(&std1, 1, 0).IsEmpty());
}

}  // namespace

}  // namespace items_item_base_test
