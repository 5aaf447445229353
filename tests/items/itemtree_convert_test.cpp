// Kind conversions and level changes of the item tree: where the new item
// stands, what moves with it, what is fired, and that refused edits change
// and fire nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/StructuralFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVException.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRStructure.h"

namespace items_itemtree_convert_test {

using namespace korvel::test;

namespace {

// Of these ids 4929 announces a removal and 4932 an insertion. Tests of refused edits listen to
// all four, so an empty log shows that none of these notices went out.
const std::vector<unsigned> kTreeIds{4929, 4931, 4932, 5674};

// Whether every removal notice of the log came before its first insertion notice.
bool RemovalsBeforeInsertion(const ActionLog& log) {
  bool inserted = false;
  for (const FiredAction& f : log.fired) {
    if (f.id == 4932) inserted = true;
    if (f.id == 4929 && inserted) return false;
  }
  // A log without any insertion answers false, so an edit that announced nothing cannot pass the
  // check by accident.
  return inserted;
}

// Records, at each removal notice, the children of one item.
struct ChildrenAtRemoval {
  // On() reads through this pointer without a check, so it has to be set before the action is
  // registered and the first notice arrives.
  const ZRNode* watched = nullptr;
  std::vector<std::vector<const ZRNode*>> seen;
  void On(void*, unsigned, long, void*) {
    std::vector<const ZRNode*> kids;
    // The children are copied at the moment of the notice, because the edit goes on changing the
    // list after the listener returns.
    for (int i = 0; i < watched->GetNumChilds(); ++i) kids.push_back(watched->GetChildAt(i));
    seen.push_back(kids);
  }
};

// Adds a check of the item counts to the shared fixture. Conversions adjust the counts themselves,
// and a forgotten adjustment would not show in the shape of the tree.
class ConvertTest : public StructuralFixture {
 protected:
  // Counts of the tree as the edit left them, against a fresh count.
  void ExpectCountsAsCounted() {
    // The counts have to be read before CountItems overwrites them, otherwise the fresh count
    // would be compared with itself.
    const long p = LvTree().GetNumPositions(), i = LvTree().GetNumInternPositions(), g = LvTree().GetNumGroups();
    LvTree().CountItems();
    EXPECT_EQ(LvTree().GetNumPositions(), p);
    EXPECT_EQ(LvTree().GetNumInternPositions(), i);
    EXPECT_EQ(LvTree().GetNumGroups(), g);
  }
};

// A surcharge position of kind Z.
class SurchargeZ : public ZRLVPosition {
 public:
  // Only the answer to this query sets the class apart from a plain position. It is used as the
  // neighbour below which a position may not become internal.
  int IsZuschlagTypeZ() override { return 1; }
};

// ---- level change ------------------------------------------------------------------------------------

TEST_F(ConvertTest, ChangeLevelRefusesWhatMayNotMoveAndChangesNothing) {
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVPosition* p = Tree().AddPosition(g1, "01.0010");
  ZRLVTextPosition* t = Tree().AddTextPosition(g1);
  ZRLVGroup* g2 = Tree().AddGroup(Root(), "02");
  LvTree().CountItems();
  // The log is created after the tree is built, so the notices from adding items do not count
  // against the refused edits.
  ActionLog log(kTreeIds);

  // Positions and text positions are refused outright; level changes in these tests succeed for
  // groups and internal positions only.
  EXPECT_EQ(LvTree().ChangeLevel(p, 1, 0), 0);
  EXPECT_EQ(LvTree().ChangeLevel(t, 1, 0), 0);
  // Asking for the level an item already has answers 1 like a success, but nothing is moved or
  // announced, as the empty log below confirms.
  EXPECT_EQ(LvTree().ChangeLevel(g1, 1, 0), 1);  // its own level
  EXPECT_EQ(LvTree().ChangeLevel(g2, 0, 0), 0);  // level 0 is the root's
  EXPECT_EQ(LvTree().ChangeLevel(g2, 3, 0), 0);  // two levels down
  EXPECT_EQ(LvTree().ChangeLevel(g1, 2, 0), 0);  // the first child has no previous sibling
  EXPECT_EQ(LvTree().ChangeLevel(g2, 2, 0), 0);  // g1 holds a position
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{g1, g2}));
  EXPECT_TRUE(log.fired.empty());
}

TEST_F(ConvertTest, AGroupSinksUnderItsPreviousGroupAsLastChild) {
  ZRLVGroup* g1 = Tree().AddGroup(Root(), "01");
  ZRLVGroup* g11 = Tree().AddGroup(g1, "01.01");
  ZRLVGroup* g2 = Tree().AddGroup(Root(), "02");
  Tree().AddPosition(g2, "02.0010");
  LvTree().CountItems();

  {
    ActionLog log(kTreeIds);
    // The last argument 1 asks whether the move would be possible. The answer is the same as for
    // the real move, while tree and log stay untouched.
    EXPECT_EQ(LvTree().ChangeLevel(g2, 2, 1), 1);  // check only
    EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{g1, g2}));
    EXPECT_TRUE(log.fired.empty());
  }
  // Building the tree may already have marked the LV as modified, so the flag is cleared to show
  // that the move itself sets it.
  ClearLvModified();
  ActionLog log(kTreeIds);
  EXPECT_EQ(LvTree().ChangeLevel(g2, 2, 0), 1);
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{g1}));
  EXPECT_EQ(Kids(g1), (std::vector<ZRNode*>{g11, g2}));
  EXPECT_EQ(g2->GetParentRef(), g1);
  ZRLVItem* moved = g2;
  // A moved item is announced as removed, then inserted, then with 4931. The third value is 7618
  // or 7617 instead of the notice's own id, which is how a listener can tell a move from a plain
  // removal or insertion. The position below g2 gets no notice of its own.
  EXPECT_EQ(log.fired, (std::vector<FiredAction>{{Lv(), 4929, 7618, moved}, {Lv(), 4932, 7617, moved},
                                                 {Lv(), 4931, 4931, moved}}));
  EXPECT_TRUE(Lv()->IsModified());
  ExpectCountsAsCounted();
}

TEST_F(ConvertTest, AGroupRisesToLevelOneAndTakesWhatFollowedItInsideItsAncestor) {
  ZRLVGroup* a = Tree().AddGroup(Root(), "01");
  ZRLVGroup* b = Tree().AddGroup(a, "01.01");
  ZRLVGroup* c = Tree().AddGroup(b, "01.01.01");
  ZRLVGroup* d = Tree().AddGroup(b, "01.01.02");
  ZRLVGroup* e = Tree().AddGroup(a, "01.02");
  ZRLVGroup* after = Tree().AddGroup(Root(), "02");
  LvTree().CountItems();
  ActionLog log(kTreeIds);

  // The group rises from level 3 to level 1. Read from top to bottom the tree keeps the order a,
  // b, c, d, e, after. That is why d and e, which followed c inside a, have to become its
  // children, while after, outside a, stays at the top.
  EXPECT_EQ(LvTree().ChangeLevel(c, 1, 0), 1);
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{a, c, after}));
  EXPECT_EQ(Kids(c), (std::vector<ZRNode*>{d, e}));
  EXPECT_EQ(Kids(b), std::vector<ZRNode*>{});
  EXPECT_EQ(c->GetParentRef(), Root());
  EXPECT_EQ(d->GetParentRef(), c);
  // The followers are taken out first and the rising group last, so c can receive them once it
  // stands in its new place.
  ZRLVItem* items[] = {d, e, c};
  auto removed = log.Of(4929);
  ASSERT_EQ(removed.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(removed[i], (FiredAction{Lv(), 4929, 7618, items[i]}));
  ExpectCountsAsCounted();
}

TEST_F(ConvertTest, AnInternalPositionSinksWithItsHostsCostTreeAndLeQuantity) {
  ZRLVPosition* p = Tree().AddPosition(Root(), "0010");
  ZRLVInternPosition* g = Tree().AddInternPosition(p);
  ZRLVInternPosition* i = Tree().AddInternPosition(p);
  // The cost tree is handed to g and not deleted by the test. After the move it must hang on
  // exactly one item, so both the new and the former holder are checked below.
  auto* kas = new ZRLVKostenAnsatzRoot;
  g->SetKostenAnsatzTree(kas);
  g->SetLeMengeNeu(ZRNumber(4.0), 1, 0);
  g->SetLeMengeAlt(ZRNumber(3.0));
  // The item is to become an internal position below an internal position, on level 3, and the
  // structure needs enough internal levels for that.
  for (int k = 0; k < 2; ++k) Lv()->GetOZStruktPtr()->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  LvTree().CountItems();

  EXPECT_EQ(LvTree().ChangeLevel(i, 3, 0), 1);
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{i}));
  EXPECT_EQ(i->GetRealKostenAnsatzTree(), kas);
  EXPECT_EQ(g->GetRealKostenAnsatzTree(), nullptr);
  // The cost tree now describes i, whose own LV quantity is set to 1 by the move.
  EXPECT_EQ(ZRNumber(i->GetLVMenge()), ZRNumber(1.0));
  // Both LE quantities move: the new one as it stood before G's were emptied.
  EXPECT_EQ(ZRNumber(i->GetLeMengeNeu()), ZRNumber(4.0));
  EXPECT_EQ(i->GetLeMengeAlt(), ZRNumber(3.0));
  EXPECT_TRUE(ZRNumber(g->GetLeMengeNeu()).IsEmpty());
  EXPECT_TRUE(g->GetLeMengeAlt().IsEmpty());
}

TEST_F(ConvertTest, TheQuestionAboutAPreviousValueComesLastAndDropsNothingUntilTheMoveGoesAhead) {
  ZRLVPosition* p = Tree().AddPosition(Root(), "0010");
  ZRLVPosition* previous = Tree().AddPosition(Root(), "0020");
  ZRLVInternPosition* g = Tree().AddInternPosition(p);
  ZRLVInternPosition* i = Tree().AddInternPosition(p);
  // This reference is what the move would have to drop, and therefore what the user is asked
  // about.
  g->SetVorwertPtr(previous, 1);
  for (int k = 0; k < 2; ++k) Lv()->GetOZStruktPtr()->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  LvTree().CountItems();

  {
    ScriptedAnswers yes(1);
    EXPECT_EQ(LvTree().ChangeLevel(i, 3, 1), 1);  // check mode asks and drops nothing
    // The question already comes in check mode, so a yes there is no licence to drop the
    // reference; it has to survive until the real move.
    EXPECT_EQ(yes.ids, (std::vector<unsigned>{7814}));
    EXPECT_EQ(g->GetVorwert(), previous);
  }
  {
    // Too deep a subtree for the structure refuses before any question.
    Tree().AddInternPosition(Tree().AddInternPosition(i));
    // With i moved to level 3, the two internal positions below it would reach levels 4 and 5. The
    // two internal levels added above sufficed for i alone, but not for that depth.
    LvTree().CountItems();
    ScriptedAnswers yes(1);
    EXPECT_EQ(LvTree().ChangeLevel(i, 3, 0), 0);
    // Only the message about the structure appears. If 7814 came as well, the user would have
    // answered a question about a move that cannot happen.
    EXPECT_EQ(yes.ids, (std::vector<unsigned>{7585}));
    EXPECT_EQ(g->GetVorwert(), previous);
  }
}

// ---- position and group ------------------------------------------------------------------------------

TEST_F(ConvertTest, PositionToGroupAtItsParentsLevelFollowsTheParentAndTakesTheFollowingSiblings) {
  ZRLVGroup* top = Tree().AddGroup(Root(), "01");
  ZRLVGroup* parent = Tree().AddGroup(top, "01.01");
  ZRLVPosition* before = Tree().AddPosition(parent, "01.01.0010");
  ZRLVPosition* position = Tree().AddPosition(parent, "01.01.0020");
  ZRLVPosition* f1 = Tree().AddPosition(parent, "01.01.0030");
  ZRLVTextPosition* f2 = Tree().AddTextPosition(parent);
  ZRLVGroup* next = Tree().AddGroup(top, "01.02");
  position->SetKurzText("Erdarbeiten");
  LvTree().CountItems();

  // In check mode the new group is returned without being put into the tree, so the caller owns it
  // and has to delete it.
  std::unique_ptr<ZRLVGroup> prepared(LvTree().PositionToGroup(position, 2, 1));
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->GetKurzText(), "Erdarbeiten");
  EXPECT_EQ(prepared->ZRNode::GetParent(), nullptr);

  ActionLog log(kTreeIds);
  // A listener of the removals does not find the new group in the tree yet.
  ChildrenAtRemoval atRemoval;
  atRemoval.watched = top;
  theActionPool.AddAction(new ZRAction<ChildrenAtRemoval>(&atRemoval, &ChildrenAtRemoval::On), nullptr, 4929);
  // The action pool outlives the test and would keep a pointer to a local listener. The guard
  // takes the listener out even when an assertion ends the test early, and being declared after
  // atRemoval it is destroyed first.
  struct Off {
    ChildrenAtRemoval* s;
    ~Off() { theActionPool.RemoveAllActionsOf(s); }
  } off{&atRemoval};
  ZRLVGroup* group = LvTree().PositionToGroup(position, 2, 0);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(RemovalsBeforeInsertion(log));
  // With no recorded notice the loop below would run zero times and pass without having checked
  // anything.
  ASSERT_FALSE(atRemoval.seen.empty());
  for (const auto& kids : atRemoval.seen)
    EXPECT_EQ(std::count(kids.begin(), kids.end(), static_cast<const ZRNode*>(group)), 0);
  // A group on level 2 is a sibling of the position's former parent and stands directly behind it,
  // ahead of the next group.
  EXPECT_EQ(Kids(top), (std::vector<ZRNode*>{parent, group, next}));
  EXPECT_EQ(Kids(parent), (std::vector<ZRNode*>{before}));
  // The siblings behind the position follow it into the new group, text positions included, while
  // the one in front stays with the old parent. The reading order of the whole tree is unchanged
  // by that.
  EXPECT_EQ(Kids(group), (std::vector<ZRNode*>{f1, f2}));
  EXPECT_EQ(group->GetKurzText(), "Erdarbeiten");
  EXPECT_EQ(f1->GetParentRef(), group);
  // The followers leave the old parent before the position does, so the first removal names f1.
  EXPECT_EQ(log.Of(4929).front(), (FiredAction{Lv(), 4929, 4929, static_cast<ZRLVItem*>(f1)}));
  ExpectCountsAsCounted();
}

TEST_F(ConvertTest, PositionToGroupRefusesPositionsThatCannotBecomeGroups) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* withTree = Tree().AddPosition(g, "01.0010");
  withTree->SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
  ZRLVPosition* previous = Tree().AddPosition(g, "01.0020");
  ZRLVPosition* referencing = Tree().AddPosition(g, "01.0030");
  referencing->SetVorwertPtr(previous, 1);
  ZRLVPosition* host = Tree().AddPosition(g, "01.0040");
  Tree().AddInternPosition(host);
  // This position was never added to the tree, so it has no parent from which a place for the
  // group could be found.
  ZRLVPosition loose;
  LvTree().CountItems();
  ActionLog log(kTreeIds);

  // The first three are refused for what they carry: a cost tree, a reference to a previous value
  // and an internal position.
  EXPECT_EQ(LvTree().PositionToGroup(withTree, 1, 0), nullptr);
  EXPECT_EQ(LvTree().PositionToGroup(referencing, 1, 0), nullptr);
  EXPECT_EQ(LvTree().PositionToGroup(host, 1, 0), nullptr);
  EXPECT_EQ(LvTree().PositionToGroup(&loose, 1, 0), nullptr);
  // From here on the item itself is fit to become a group, and only the requested level is wrong.
  // The same position is used three times to keep the two kinds of reasons apart.
  EXPECT_EQ(LvTree().PositionToGroup(previous, 0, 0), nullptr);
  EXPECT_EQ(LvTree().PositionToGroup(previous, 3, 0), nullptr);  // below its parent's level + 1
  EXPECT_EQ(LvTree().PositionToGroup(previous, 2, 0), nullptr);  // a position stands before it
  EXPECT_EQ(g->ZRNode::GetNumChilds(), 4);
  EXPECT_TRUE(log.fired.empty());
}

TEST_F(ConvertTest, GroupToPositionOfTheOnlyGroupChildAppendsItAndItsChildrenToTheParent) {
  ZRLVGroup* parent = Tree().AddGroup(Root(), "01");
  ZRLVGroup* only = Tree().AddGroup(parent, "01.01");
  ZRLVPosition* a = Tree().AddPosition(only, "01.01.0010");
  ZRLVPosition* b = Tree().AddPosition(only, "01.01.0020");
  only->SetKurzText("Mauerwerk");
  LvTree().CountItems();
  ActionLog log(kTreeIds);

  ZRLVPosition* position = LvTree().GroupToPosition(only, 0);
  ASSERT_NE(position, nullptr);
  // The group's children move up beside the new position and keep their order behind it, so no
  // child is left below a position.
  EXPECT_EQ(Kids(parent), (std::vector<ZRNode*>{position, a, b}));
  EXPECT_EQ(position->GetKurzText(), "Mauerwerk");
  EXPECT_EQ(a->GetParentRef(), parent);
  // All three are announced as inserted with 7617, the new position first and then the children in
  // tree order.
  ZRLVItem* in[] = {position, a, b};
  auto inserted = log.Of(4932);
  ASSERT_EQ(inserted.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inserted[i], (FiredAction{Lv(), 4932, 7617, in[i]}));
  ExpectCountsAsCounted();
  // The conversion takes one group away and adds one position, so the counts go from 2 groups and
  // 2 positions to 1 and 3.
  EXPECT_EQ(LvTree().GetNumGroups(), 1);
  EXPECT_EQ(LvTree().GetNumPositions(), 3);
}

TEST_F(ConvertTest, GroupToPositionRefusesTheFirstTopGroupAndGroupsWithGroups) {
  ZRLVGroup* first = Tree().AddGroup(Root(), "01");
  ZRLVGroup* second = Tree().AddGroup(Root(), "02");
  Tree().AddGroup(second, "02.01");
  LvTree().CountItems();
  // The first group is empty, so its place as the first one at the top is the reason for the
  // refusal. The second has a group in front of it and is refused for the group it contains.
  EXPECT_EQ(LvTree().GroupToPosition(first, 0), nullptr);
  EXPECT_EQ(LvTree().GroupToPosition(second, 0), nullptr);
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{first, second}));
}

// ---- text positions ----------------------------------------------------------------------------------

TEST_F(ConvertTest, TextItemToGroupTakesTheTextPositionsPlace) {
  ZRLVGroup* a = Tree().AddGroup(Root(), "01");
  ZRLVTextPosition* text = Tree().AddTextPosition(Root());
  ZRLVGroup* b = Tree().AddGroup(Root(), "02");
  text->SetKurzText("Vorbemerkung");
  LvTree().CountItems();

  ZRLVGroup* group = LvTree().TextItemToGroup(text);
  ASSERT_NE(group, nullptr);
  // The new group stands at the index the text position had, between its two neighbours, and adds
  // one to the number of groups.
  EXPECT_EQ(Kids(Root()), (std::vector<ZRNode*>{a, group, b}));
  EXPECT_EQ(group->GetKurzText(), "Vorbemerkung");
  EXPECT_EQ(LvTree().GetNumGroups(), 3);
}

TEST_F(ConvertTest, ItemToTextPosOfAFirstChildWithAGldItemIsRefused) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* first = Tree().AddPosition(g, "01.0010");
  ZRLVPosition* second = Tree().AddPosition(g, "01.0020");
  // The item is a local of the test and its address is stored in first, so it is detached again
  // below before first is converted.
  ZRGLDPosItem gldItem;
  gldItem.SetActive(true);
  first->SetGLDItem(&gldItem);
  LvTree().CountItems();
  ActionLog log(kTreeIds);

  EXPECT_EQ(LvTree().ItemToTextPos(first), nullptr);
  EXPECT_TRUE(log.fired.empty());
  first->SetGLDItem(nullptr);

  ZRLVTextPosition* text = LvTree().ItemToTextPos(second);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{first, text}));
  // After the exchange the parent is announced with 5674 as the last item, because the list of its
  // children has changed.
  EXPECT_EQ(log.Of(5674).back(), (FiredAction{Lv(), 5674, 5674, static_cast<ZRLVItem*>(g)}));

  // A first child without GLD item becomes the first child, announced by the tree.
  log.fired.clear();
  ZRLVTextPosition* head = LvTree().ItemToTextPos(first);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{head, text}));
  // The log was cleared before this conversion, so the first insertion notice is the one for head.
  // It comes from the tree and not from the LV, which is why the sources are compared.
  EXPECT_EQ(log.Of(4932).front().source, static_cast<ZRPersistent*>(&LvTree()));
}

// ---- internal positions ------------------------------------------------------------------------------

TEST_F(ConvertTest, InternPositionToPositionFollowsTheHostAndTakesTheInternalPositionsAfterIt) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* host = Tree().AddPosition(g, "01.0010");
  ZRLVInternPosition* i1 = Tree().AddInternPosition(host);
  ZRLVInternPosition* i2 = Tree().AddInternPosition(host);
  ZRLVInternPosition* i3 = Tree().AddInternPosition(host);
  ZRLVInternPosition* i21 = Tree().AddInternPosition(i2);
  ZRLVPosition* next = Tree().AddPosition(g, "01.0020");
  i2->SetLVMenge(ZRFormulaNumber(7.5), 1);
  LvTree().CountItems();

  ActionLog log(kTreeIds);
  ZRLVPosition* position = LvTree().InternPositionToPosition(i2, 0);
  // The internal position i2 rises one level and stands right behind its former host. What
  // followed it there, i3, is added behind its own child i21, while i1 in front of it stays with
  // the host.
  ASSERT_NE(position, nullptr);
  EXPECT_TRUE(RemovalsBeforeInsertion(log));
  EXPECT_EQ(log.Of(4932).back(), (FiredAction{static_cast<ZRPersistent*>(&LvTree()), 4932, 4932, static_cast<ZRLVItem*>(position)}));
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{host, position, next}));
  EXPECT_EQ(Kids(host), (std::vector<ZRNode*>{i1}));
  EXPECT_EQ(Kids(position), (std::vector<ZRNode*>{i21, i3}));
  // The quantity goes along unchanged in this direction. A position turned into an internal one
  // gets the quantity 1 instead.
  EXPECT_EQ(ZRNumber(position->GetLVMenge()), ZRNumber(7.5));
  ExpectCountsAsCounted();

  // An internal position without a host has no place to rise to. This raises an exception instead
  // of answering null, and it does so in check mode too.
  ZRLVInternPosition loose;
  try {
    LvTree().InternPositionToPosition(&loose, 1);
    ADD_FAILURE() << "no exception";
  } catch (const ZRLVException& e) {
    EXPECT_EQ(e.GetText(), "fehlgeschlagen");
    EXPECT_EQ(e.GetMethodText(), "InternPositionToPosition");
  }
}

TEST_F(ConvertTest, InternPositionToGroupWithoutAncestorAtTheLevelRaises) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* host = Tree().AddPosition(g, "01.0010");
  ZRLVInternPosition* intern = Tree().AddInternPosition(host);
  LvTree().CountItems();
  try {
    // The item's ancestors stand on levels 1 and 2, so no ancestor exists on level 5 behind which
    // a group could be placed.
    LvTree().InternPositionToGroup(intern, 5, 0);
    ADD_FAILURE() << "no exception";
  } catch (const ZRLVException& e) {
    EXPECT_EQ(e.GetText(), "Fehler beim Einfügen einer Neuen Gruppe");
    EXPECT_EQ(e.GetClassText(), "ZRLVItemTree");
    EXPECT_EQ(e.GetMethodText(), "InternPositionToGroup");
  }
  // The exception must leave the tree as it was, with the internal position still below its host.
  EXPECT_EQ(Kids(host), (std::vector<ZRNode*>{intern}));
}

TEST_F(ConvertTest, PositionToInternPositionRefusesWrongNeighbours) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* first = Tree().AddPosition(g, "01.0010");
  ZRLVTextPosition* text = Tree().AddTextPosition(g);
  ZRLVPosition* afterText = Tree().AddPosition(g, "01.0020");
  auto* z = Tree().Add(g, new SurchargeZ);
  ZRLVPosition* afterZ = Tree().AddPosition(g, "01.0030");
  (void)text;
  (void)z;
  LvTree().CountItems();
  ActionLog log(kTreeIds);
  // To become internal, a position needs a position directly in front of it as host. The first one
  // has nothing before it, the second follows a text position, and the third follows a surcharge
  // position of kind Z.
  EXPECT_EQ(LvTree().PositionToInternPosition(first, 0), nullptr);
  EXPECT_EQ(LvTree().PositionToInternPosition(afterText, 0), nullptr);
  EXPECT_EQ(LvTree().PositionToInternPosition(afterZ, 0), nullptr);
  EXPECT_EQ(g->ZRNode::GetNumChilds(), 5);
  EXPECT_TRUE(log.fired.empty());
}

TEST_F(ConvertTest, PositionToInternPositionTakesTheHostsCostTreeAndKeepsThePositionsInternals) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* host = Tree().AddPosition(g, "01.0010");
  ZRLVPosition* position = Tree().AddPosition(g, "01.0020");
  ZRLVInternPosition* child = Tree().AddInternPosition(position);
  auto* kas = new ZRLVKostenAnsatzRoot;
  host->SetKostenAnsatzTree(kas);
  position->SetKurzText("Beton");
  position->SetLVMenge(ZRFormulaNumber(12.0), 1);
  // Without this additional level the internal position below the converted one would cause the
  // refusal with message 7585, as the next test shows.
  Lv()->GetOZStruktPtr()->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  LvTree().CountItems();

  // Check mode answers the prepared internal position, outside the tree.
  std::unique_ptr<ZRLVInternPosition> prepared(LvTree().PositionToInternPosition(position, 1));
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->ZRNode::GetParent(), nullptr);
  EXPECT_EQ(prepared->GetKurzText(), "Beton");
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{host, position}));

  ActionLog log(kTreeIds);
  ZRLVInternPosition* intern = LvTree().PositionToInternPosition(position, 0);
  ASSERT_NE(intern, nullptr);
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{host}));
  // The child was on level 3 and stays there: its parent becomes an internal position on the same
  // level, so the child ends up as its next sibling and not below it.
  EXPECT_EQ(Kids(host), (std::vector<ZRNode*>{intern, child}));
  EXPECT_EQ(intern->GetKurzText(), "Beton");
  // The host now has an internal position that carries the costs, so the cost tree moves down and
  // the host is left without one.
  EXPECT_EQ(intern->GetRealKostenAnsatzTree(), kas);
  EXPECT_EQ(host->GetRealKostenAnsatzTree(), nullptr);
  // The 12 of the former position is not taken over, because the quantity is set to 1 along with
  // the host's cost tree. The short text is kept.
  EXPECT_EQ(ZRNumber(intern->GetLVMenge()), ZRNumber(1.0));
  ZRLVItem* h = host;
  // The host does not move, yet it is the last item announced as removed and as inserted, so
  // listeners can rebuild it with its new children.
  EXPECT_EQ(log.fired.back(), (FiredAction{Lv(), 4932, 4932, h}));
  EXPECT_EQ(log.Of(4929).back(), (FiredAction{Lv(), 4929, 4929, h}));
  ExpectCountsAsCounted();
}

TEST_F(ConvertTest, PositionToInternPositionAsksWhenBothCarryCostTreesAndChecksTheStructure) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* host = Tree().AddPosition(g, "01.0010");
  ZRLVPosition* position = Tree().AddPosition(g, "01.0020");
  host->SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
  position->SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
  LvTree().CountItems();
  {
    // Only one cost tree can remain, so the user is asked. The answer 7 declines, and the
    // conversion is given up.
    ScriptedAnswers no(7);
    EXPECT_EQ(LvTree().PositionToInternPosition(position, 0), nullptr);
    EXPECT_EQ(no.ids, (std::vector<unsigned>{7804}));
  }
  // An internal position below the position needs an internal level the structure lacks.
  position->SetKostenAnsatzTree(nullptr);
  Tree().AddInternPosition(position);
  LvTree().CountItems();
  ScriptedAnswers yes(1);
  // The position has no cost tree any more, so question 7804 does not come up and the structure
  // alone decides.
  EXPECT_EQ(LvTree().PositionToInternPosition(position, 0), nullptr);
  EXPECT_EQ(yes.ids, (std::vector<unsigned>{7585}));
  EXPECT_EQ(Kids(g), (std::vector<ZRNode*>{host, position}));
}

// A GLD tree that answers the GLD position items of an LV item and records new ones.
class RecordingGLDTree : public ZRGLDTree {
 public:
  ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem* item) override {
    // An item without leaves answers null and gets no entry in the map. The returned pointer stays
    // valid while leaves of other items are recorded, because a std::map does not move its
    // elements.
    auto it = leaves.find(item);
    return it == leaves.end() ? nullptr : &it->second;
  }
  // The first leaf recorded for an item creates its array, so a converted position's new leaf can
  // be found by a later lookup.
  void ActualizeRSLVItemGldPosItemArray(ZRLVItem* item, ZRGLDItem* gldItem) override { leaves[item].Add(gldItem); }
  std::map<ZRLVItem*, ZRPtrArray<ZRGLDItem*>> leaves;
};

class TestGLD : public ZRGLD {
 public:
  // The tree is a member of this object, so the conversion and the test work on the same recorded
  // leaves.
  ZRGLDTree* GetTree() override { return &tree; }
  RecordingGLDTree tree;
};

TEST_F(ConvertTest, TheNewInternalPositionsBreakdownLeavesShareOneHolderLeafPerGroup) {
  ZRLVGroup* g = Tree().AddGroup(Root(), "01");
  ZRLVPosition* host = Tree().AddPosition(g, "01.0010");
  ZRLVPosition* p1 = Tree().AddPosition(g, "01.0020");
  ZRLVPosition* p2 = Tree().AddPosition(g, "01.0030");
  LvTree().CountItems();
  auto* gld = new TestGLD;
  Lv()->GetGLDAggr().Add(gld);
  ZRGLDGroupItem group;
  ZRGLDGroupItem subGroup;
  auto* hostLeaf = new ZRGLDPosItem;
  hostLeaf->SetBOItem(host);
  hostLeaf->SetAnteil(ZRNumber(40.0));
  hostLeaf->SetUmrechnungEinheit(ZRNumber(2.0));
  group.ZRNode::AddChild(hostLeaf);
  group.ZRNode::AddChild(&subGroup);
  // This entry lets the conversion find the host's leaf and through it the group in which the new
  // leaves belong.
  gld->tree.leaves[host].Add(hostLeaf);

  ASSERT_NE(Lv()->PositionToInternPosition(p1), nullptr);
  // p2 now follows host directly.
  ZRLVInternPosition* second = Lv()->PositionToInternPosition(p2);
  ASSERT_NE(second, nullptr);

  ZRGLDPosItem* holder = group.HasChildPosition();
  ASSERT_NE(holder, nullptr);
  // The holder is placed directly behind the host's leaf and before the subgroup, so leaves stay
  // in front of groups.
  EXPECT_EQ(Kids(&group), (std::vector<ZRNode*>{hostLeaf, holder, &subGroup}));
  // Two positions were converted but there is only one holder. The second conversion found the one
  // made by the first and added its companion there.
  ASSERT_EQ(holder->ZRNode::GetNumChilds(), 2);
  auto* companion = dynamic_cast<ZRGLDPosItem*>(holder->ZRNode::GetChildAt(1));
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->GetBOItem(), second);
  // Share and conversion factor are copied from the host's leaf, here 40 and 2.
  EXPECT_EQ(companion->GetAnteil(), ZRNumber(40.0));
  EXPECT_EQ(companion->GetUmrechnungEinheit(), ZRNumber(2.0));
  // The setting that protects breakdown leaves from deletion has to be back at 0 after the
  // conversions, or it would affect later edits.
  EXPECT_EQ(Lv()->GetDoNotDeleteGLDPosItems(), 0);
  // The children are detached without being deleted, since subGroup is a local object and the two
  // leaves are deleted by hand below. The group must no longer refer to them when it is destroyed.
  group.ZRNode::RemoveAllChildren(0);
  delete hostLeaf;
  delete holder;  // with its companions
}

}  // namespace

}  // namespace items_itemtree_convert_test
