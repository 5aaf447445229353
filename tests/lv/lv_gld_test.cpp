// The LV's active breakdown structure and its previous-value LVs.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/LvFixture.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lv_gld_test {

using namespace korvel::test;

namespace {

// Collects the ids of four actions fired for one source, in firing order. It registers itself in
// the constructor, so an instance counts only what fires after it is created; tests place it after
// any activation they don't want counted.
struct Fired {
  std::vector<unsigned> ids;
  void On(void*, unsigned id, long, void*) { ids.push_back(id); }
  explicit Fired(const void* source) {
    for (unsigned id : {ACTION_GLD_SWITCHING, ACTION_GLD_ACTIVATED, ACTION_GLD_DEACTIVATED, ACTION_LV_REFRESH})
      theActionPool.AddAction(new ZRAction<Fired>(this, &Fired::On), source, id);
  }
  // The pool is global and its actions point at this object, so they must be gone before it dies;
  // otherwise a later event would call into a destroyed listener.
  ~Fired() { theActionPool.RemoveAllActionsOf(this); }
  int Count(unsigned id) const {
    int n = 0;
    for (unsigned i : ids) n += i == id ? 1 : 0;
    return n;
  }
};

// Gives the LV one GLD, m_copy, in its aggregate, with a project GLD outside the LV as its source.
// Tests can thus activate by either pointer and expect m_copy to become the active one.
class LvGLD : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_projectGLD = std::make_unique<ZRGLD>();
    m_copy = new ZRGLD;
    // This link is what lets SetActiveGLD, when handed the project GLD, arrive at the copy.
    m_copy->SetSourceBO(m_projectGLD.get());
    m_lv->GetGLDAggr().Add(m_copy);
  }
  OptionScope m_options;
  LvProject m_project;
  LvKindDouble* m_lv = nullptr;
  std::unique_ptr<ZRGLD> m_projectGLD;
  ZRGLD* m_copy = nullptr;
};

TEST_F(LvGLD, ActivatingAProjectGLDActivatesItsCopyAmongTheGLDSystems) {
  Fired fired(m_lv);
  m_lv->SetActiveGLD(m_projectGLD.get(), 1);
  EXPECT_EQ(m_lv->GetActiveGLD(), m_copy);
  EXPECT_EQ(m_copy->IsActive(), 1);
  EXPECT_EQ(m_copy->GetLV(), m_lv);
  // Only the LV's own copy is switched; the project GLD it was called with stays inactive.
  EXPECT_EQ(m_projectGLD->IsActive(), 0);
  EXPECT_EQ(m_lv->recalcGesamtPreiseCalls, 1);
  EXPECT_EQ(fired.Count(ACTION_GLD_SWITCHING), 1);
  EXPECT_EQ(fired.Count(ACTION_GLD_ACTIVATED), 1);
  EXPECT_EQ(fired.Count(ACTION_LV_REFRESH), 0);  // the switch keeps the LV from refreshing
  // Modification is barred while a GLD is active; it is allowed again once the GLD is off.
  EXPECT_EQ(m_lv->IsModifyAllowed(1), 0);

  // Switching off again.
  m_lv->SetActiveGLD(nullptr, 0);
  EXPECT_EQ(m_lv->GetActiveGLD(), nullptr);
  EXPECT_EQ(m_copy->IsActive(), 0);
  EXPECT_EQ(fired.Count(ACTION_GLD_DEACTIVATED), 1);
  // The counts run over both calls. None had fired after the activation, so this one refresh comes
  // from switching off.
  EXPECT_EQ(fired.Count(ACTION_LV_REFRESH), 1);
  EXPECT_EQ(m_lv->mustRecalcIds.back(), 5701u);
}

// The stranger is neither in the LV's aggregate nor the source of a member, so nothing matches it.
// The active GLD survives, yet SWITCHING and ACTIVATED fire and one recalculation is requested
// with id 0.
TEST_F(LvGLD, UnknownGLDLeavesTheActiveOneButStillAnnounces) {
  m_lv->SetActiveGLD(m_copy, 1);
  ASSERT_EQ(m_lv->GetActiveGLD(), m_copy);
  ZRGLD stranger;
  Fired fired(m_lv);
  // Drops the requests left by the first activation, so that the comparison below sees only those
  // of the failed switch.
  m_lv->mustRecalcIds.clear();
  m_lv->SetActiveGLD(&stranger, 1);
  EXPECT_EQ(m_lv->GetActiveGLD(), m_copy);
  EXPECT_EQ(stranger.IsActive(), 0);
  EXPECT_EQ(fired.Count(ACTION_GLD_SWITCHING), 1);
  EXPECT_EQ(fired.Count(ACTION_GLD_ACTIVATED), 1);
  EXPECT_EQ(m_lv->mustRecalcIds, std::vector<unsigned>{0u});
  m_lv->SetActiveGLD(nullptr, 1);
}

TEST_F(LvGLD, SwitchingOffWithNoneActiveOnlyAnnouncesAndRecalculatesWhenAllowed) {
  for (int allowed : {1, 0}) {
    m_lv->SetCalculationAllowed(allowed);
    m_lv->mustRecalcIds.clear();
    // Created anew in each pass, so the counts start at zero and the listener of the previous pass
    // is already unregistered.
    Fired fired(m_lv);
    m_lv->SetActiveGLD(nullptr, 0);
    EXPECT_EQ(fired.Count(ACTION_GLD_SWITCHING), 1);
    EXPECT_EQ(fired.Count(ACTION_GLD_DEACTIVATED), 0);
    EXPECT_EQ(fired.Count(ACTION_LV_REFRESH), 0);
    // The announcement comes in both passes, but the recalculation request depends on the
    // permission: one entry when allowed is 1, none when it is 0.
    EXPECT_EQ(m_lv->mustRecalcIds.size(), allowed ? 1u : 0u);
  }
}

TEST_F(LvGLD, GLDThatSwitchedItselfOffIsNoLongerActive) {
  m_lv->SetActiveGLD(m_copy, 1);
  // Goes to the GLD directly and not through SetActiveGLD, so the LV has to notice the GLD's own
  // state when asked for the active one.
  m_copy->SetActive(0);
  EXPECT_EQ(m_lv->GetActiveGLD(), nullptr);
  EXPECT_EQ(m_lv->IsGLDActive(), 0);
  EXPECT_EQ(m_lv->IsModifyAllowed(1), 1);
}

TEST_F(LvGLD, ClearAggreDeactivatesTheActiveGLD) {
  m_lv->SetActiveGLD(m_copy, 1);
  Fired fired(m_lv);
  m_lv->ClearAggre();
  EXPECT_EQ(m_copy->IsActive(), 0);
  EXPECT_EQ(m_lv->GetActiveGLD(), nullptr);
  EXPECT_EQ(fired.Count(ACTION_GLD_DEACTIVATED), 1);
}

class LvVorwerte : public ::testing::Test {
 protected:
  // Creates the LV in the project only; it becomes a previous-value LV of another one through
  // AddVorwert.
  ZRLV* Vorwert(const char* name) { return m_project.AddSpyLV(LvKind::Vorwert, name); }
  OptionScope m_options;
  LvProject m_project;
};

TEST_F(LvVorwerte, RecursiveListAndNameOrder) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "LV");
  ZRLV* a = Vorwert("A");
  ZRLV* b = Vorwert("B");
  ZRLV* c = Vorwert("C");
  // C hangs below A and not below the LV itself, so it can only be reached through A.
  ASSERT_EQ(a->GetLVGrunddaten()->AddVorwert(c), 1);
  ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(a), 1);
  ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(b), 1);
  ZRPtrArray<ZRLV*> list;
  lv->GetVorwertArray(lv, list, 1);
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.GetAt(0), a);
  // Depth first: C follows its parent A and precedes B, which was added to the LV directly. The
  // list ordered by name below gives A, B, C instead.
  EXPECT_EQ(list.GetAt(1), c);
  EXPECT_EQ(list.GetAt(2), b);
  ZRPtrArray<ZRLV*> sorted;
  sorted.Add(lv);  // emptied first
  lv->GetVorwertArrayAlphaNumOrder(lv, sorted);
  ASSERT_EQ(sorted.GetSize(), 3);
  EXPECT_EQ(sorted.GetAt(0), a);
  EXPECT_EQ(sorted.GetAt(1), b);
  EXPECT_EQ(sorted.GetAt(2), c);
}

TEST_F(LvVorwerte, ItemByOzFindsPositionsOnlyAndOnlyInOwnPreviousValueLVs) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "LV");
  ZRLV* vw = Vorwert("VW");
  ZRLV* stranger = Vorwert("X");
  ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(vw), 1);

  // A tree of new items: the LV frees them with its tree.
  auto* root = new ZRLVRoot;
  root->SetLv(vw);
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("01");
  auto* pos = new ZRLVPosition;
  // The same OZ as the group above it, so a look-up of "01" that also considered groups could
  // return the wrong item.
  pos->SetOrdnungsZahl("01");
  root->AddChild(group);
  group->AddChild(pos);
  auto* tree = new ZRLVItemTree(vw);
  tree->SetRoot(root);
  Spy(vw)->makeTree = false;
  vw->SetLVItemTree(tree);

  EXPECT_EQ(lv->GetVorwertItemPtr("01"), pos);
  // The OZ must match as text: "1" does not find "01".
  EXPECT_EQ(lv->GetVorwertItemPtr("1"), nullptr);
  EXPECT_EQ(lv->GetVorwertItemPtr(""), nullptr);
  EXPECT_EQ(lv->GetVorwertItemPtr(vw, "01"), pos);
  EXPECT_EQ(lv->GetVorwertItemPtr(stranger, "01"), nullptr);  // no previous-value LV of this LV
  vw->ClearAggre();  // the tree goes, and the new items with it
}

}  // namespace

}  // namespace lv_gld_test
