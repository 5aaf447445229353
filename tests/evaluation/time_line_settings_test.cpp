// The LV's evaluation settings and time-line switches, the single-distribution
// flags of its items, and the pending cost-type and hour-type keys.

#include <gtest/gtest.h>

#include <memory>

#include "common/CostFixture.h"
#include "common/ItemFixture.h"
#include "common/ScopedSwitch.h"
#include "common/TimeLineFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterDataBO.h"

namespace evaluation_time_line_settings_test {

using namespace korvel::test;

TEST(TimeLineSettings, InitializeResetsAndCopiesCarryTheSettings) {
  TimeLineLv lv;
  lv.SetEvalCritCTKCat(1);
  lv.SetEvalCTKCatVal(1);
  lv.SetEvalQty(3);
  lv.SetEvalBoQCurrency("EUR");
  lv.SetEvalCTKCatCurrency("CHF");
  ZRPtrArray<ZRLV*> components;
  // The list needs just one entry, so that the size of 0 after Initialize proves something; the LV
  // itself serves as that entry.
  components.Add(&lv);
  lv.SetEvalComponents(components);
  lv.SetDistributionComplete(false);

  TimeLineLv copy;
  // The qualified call runs the assignment of the base class, so the values checked below are
  // those that ZRLV itself carries over.
  copy.ZRLV::operator=(lv);
  EXPECT_EQ(copy.GetEvalCritCTKCat(), 1);
  EXPECT_EQ(copy.GetEvalCTKCatVal(), 1);
  EXPECT_EQ(copy.GetEvalQty(), 3);
  EXPECT_EQ(copy.GetEvalCTKCatCurrency(), "CHF");

  lv.Initialize();
  for (int v : {lv.GetEvalCritBoQ(), lv.GetEvalCritCTK(), lv.GetEvalCritCTKCat(), lv.GetEvalCritProcess(),
                lv.GetEvalCritComponent(), lv.GetEvalQty(), lv.GetEvalBoQVal(), lv.GetEvalCTKVal(),
                lv.GetEvalCTKCatVal(), lv.GetEvalProcessVal(), lv.GetEvalComponentVal()})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(lv.GetEvalComponents().GetSize(), 0);
  EXPECT_TRUE(lv.GetEvalBoQCurrency().IsEmpty());
  EXPECT_TRUE(lv.GetEvalCTKCatCurrency().IsEmpty());
  // The installation switch has to be on here: without it the LV answers false in any case, and
  // the last check would pass even if Initialize reset nothing.
  ScopedSwitch timeLine("WithZeitschiene", true);
  lv.SetCalculateValuesForITL(true);
  lv.Initialize();
  EXPECT_FALSE(lv.HaveToCalculateValuesForITL());
}

TEST(TimeLineSettings, SwitchesFollowTheInstallationAndTheLvKind) {
  struct Case {
    TimeLineKind kind;
    bool timeLine;
    bool calculates;    // SetCalculateValuesForITL(true) keeps the switch
    bool complete;      // after SetDistributionComplete(false)
  };
  // The two expectations go together: an LV that may not calculate time-line values also ignores
  // the request to mark its distribution incomplete. For a Vorwert or NachUnternehmer LV the kind
  // decides this, in the last case the installation switch that is off.
  const Case cases[] = {
      {TimeLineKind::Angebot, true, true, false},      {TimeLineKind::Auftrag, true, true, false},
      {TimeLineKind::Gemeinkosten, true, true, false}, {TimeLineKind::Vorwert, true, false, true},
      {TimeLineKind::NachUnternehmer, true, false, true}, {TimeLineKind::Auftrag, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ScopedSwitch timeLine("WithZeitschiene", c.timeLine);
    TimeLineLv lv;
    lv.kind = c.kind;
    lv.SetCalculateValuesForITL(true);
    EXPECT_EQ(lv.HaveToCalculateValuesForITL(), c.calculates);
    lv.SetDistributionComplete(false);
    // Without a time schedule the distribution counts as complete anyway.
    EXPECT_TRUE(lv.IsDistributionComplete());
    EXPECT_TRUE(lv.IsEvaluationUpToDate());
    ZRTimeSchedule schedule;
    schedule.CreateRootItem("S");
    // The checks inside run only for an LV whose basic data accept the schedule.
    if (lv.GetLVGrunddaten()->SetTimeSchedule(&schedule)) {
      EXPECT_EQ(lv.IsDistributionComplete(), c.complete);
      lv.SetEvaluationUpToDate(true);
      // With the switch on, a kind that does not calculate stays out of date even after being set
      // to true: for Vorwert both halves are false. With the switch off, the Auftrag LV counts as
      // up to date through the second half.
      EXPECT_EQ(lv.IsEvaluationUpToDate(), c.calculates || !c.timeLine);
      // The schedule is declared after the LV and destroyed before it, so it is detached first;
      // otherwise the basic data would keep a pointer to a destroyed object.
      lv.GetLVGrunddaten()->SetTimeSchedule(nullptr);
    }
  }
  // Only the LE reporting switch: the LV's own switch counts.
  ScopedSwitch timeLine("WithZeitschiene", true);
  TimeLineLv lv;
  // The setting is stored while the time line is on and survives its being switched off. The
  // getter looks at the switches on each call, so the answer goes from false to true as soon as
  // the reporting switch comes on, without the setter being called again.
  lv.SetCalculateValuesForITL(true);
  ScopedSwitch off("WithZeitschiene", false);
  EXPECT_FALSE(lv.HaveToCalculateValuesForITL());
  ScopedSwitch reporting("WithLeMeldgVorgang", true);
  EXPECT_TRUE(lv.HaveToCalculateValuesForITL());
}

TEST(TimeLineSettings, PassThroughsToTheRoot) {
  TimeLineLv bare;
  EXPECT_EQ(bare.GetRootForITL(), nullptr);
  // The -1 says that there is no root to ask; an LV with a root answers 0 below after the
  // calculation.
  EXPECT_EQ(bare.GetAllocatedMemoryITL2(), -1);
  // Both calls have to return quietly when the LV has no root.
  bare.CalcAllocatedMemoryITL2();
  bare.FreeAllocatedMemoryITL2();
  EXPECT_TRUE(bare.HasSingleDistribution());

  TimeLineFixture f;
  EXPECT_EQ(f.Lv().GetRootForITL(), &f.Root());
  f.Lv().CalcAllocatedMemoryITL2();
  EXPECT_EQ(f.Lv().GetAllocatedMemoryITL2(), 0);
  EXPECT_TRUE(f.Lv().HasSingleDistribution());
}

TEST(TimeLineSettings, SingleDistributionFlagsOfGroups) {
  TimeLineFixture f;
  ZRTimeSchedule schedule;
  ZRTimeScheduleItem* top = schedule.CreateRootItem("S");
  ZRTimeScheduleItem* s = top->AddChild("1");
  ZRTimeScheduleItem* t = top->AddChild("2");
  auto* same = new ZRLVGroup;
  auto* mixed = new ZRLVGroup;
  f.Root().AddChild(same);
  f.Root().AddChild(mixed);
  // Both positions of this group point to the same task, those of the next group to two different
  // ones.
  for (ZRTimeScheduleItem* task : {s, s}) {
    auto* p = new ZRLVPosition;
    same->AddChild(p);
    p->SetTsItemPtr(task);
  }
  for (ZRTimeScheduleItem* task : {s, t}) {
    auto* p = new ZRLVPosition;
    mixed->AddChild(p);
    p->SetTsItemPtr(task);
  }
  same->SetSingleDistributionFlag(false);  // a former flag stays when the children agree
  f.Lv().EvaluateSingleDistributionFlagsForItems(&f.Root(), 0);
  EXPECT_FALSE(same->GetSingleDistributionFlag());
  EXPECT_FALSE(mixed->GetSingleDistributionFlag());
  // The evaluation only ever clears a flag. Starting from true, the group with s and t loses it
  // and the group with s twice keeps it; starting from false, as above, agreement does not bring
  // it back. A caller that wants a fresh result must set the flags to true first.
  same->SetSingleDistributionFlag(true);
  mixed->SetSingleDistributionFlag(true);
  f.Lv().EvaluateSingleDistributionFlagsForItems(&f.Root(), 0);
  EXPECT_TRUE(same->GetSingleDistributionFlag());
  EXPECT_FALSE(mixed->GetSingleDistributionFlag());
  // A null item is accepted.
  f.Lv().EvaluateSingleDistributionFlagsForItems(nullptr, 0);
}

// ---- pending keys -------------------------------------------------------------------------------

class PendingKeys : public ::testing::Test {
 protected:
  // The fixture owns the lines and hands out plain pointers. These stay valid when the vector
  // grows, because only the unique_ptrs move and not the lines themselves.
  ZRLVKostenAnsatzItem* Line(const char* costKey, const char* hourKey = "") {
    auto line = std::make_unique<ZRLVKostenAnsatzItem>();
    line->SetKostenartKey(costKey);
    line->SetBASKey(hourKey);
    m_lines.push_back(std::move(line));
    return m_lines.back().get();
  }
  TimeLineLv m_lv;
  std::vector<std::unique_ptr<ZRLVKostenAnsatzItem>> m_lines;
};

// A line goes in front of the entries with its own key, and a new key goes to the end: k1 gives
// [k1], k2 gives [k2, k1], and l gives [k2, k1, l]. The index after the last entry answers null.
TEST_F(PendingKeys, EqualKeysStandTogetherNewestFirst) {
  ZRLVKostenAnsatzItem* k1 = Line("K", "H");
  ZRLVKostenAnsatzItem* k2 = Line("K", "H");
  ZRLVKostenAnsatzItem* l = Line("L", "G");
  for (ZRLVKostenAnsatzItem* line : {k1, k2, l}) {
    m_lv.AddKostenartenKey(line);
    m_lv.AddStundenartenKey(line);
  }
  EXPECT_TRUE(m_lv.IsModified());
  EXPECT_EQ(m_lv.GetKostenartenKeyAt(0), k2);
  EXPECT_EQ(m_lv.GetKostenartenKeyAt(1), k1);
  EXPECT_EQ(m_lv.GetKostenartenKeyAt(2), l);
  EXPECT_EQ(m_lv.GetKostenartenKeyAt(3), nullptr);
  EXPECT_EQ(m_lv.GetStundenartenKeyAt(0), k2);
  EXPECT_EQ(m_lv.IsInKostenartenKeys("L"), 2);
  EXPECT_EQ(m_lv.IsInKostenartenKeys("M"), -1);
  // The search by line tells apart entries that share a key: k1 is found at 1, behind k2.
  EXPECT_EQ(m_lv.IsInKostenartenKeys(k1), 1);
  EXPECT_EQ(m_lv.IsInStundenartenKeys("G"), 2);

  // The text belongs to the single line and not to its key, so k2 stays empty although it has the
  // key "K" as well. For a line that is not listed, reading gives an empty text, and writing is
  // dropped without adding the line.
  m_lv.SetKostenartenBezAt(k1, "neu");
  EXPECT_EQ(m_lv.GetKostenartenBezAt(k1), "neu");
  EXPECT_EQ(m_lv.GetKostenartenBezAt(k2), "");
  ZRLVKostenAnsatzItem* other = Line("X");
  EXPECT_EQ(m_lv.GetKostenartenBezAt(other), "");
  m_lv.SetKostenartenBezAt(other, "ignored");
  EXPECT_EQ(m_lv.IsInKostenartenKeys(other), -1);

  // Removal by key takes every entry with that key, here k2 and k1, so one of three remains;
  // removal by line takes l alone.
  m_lv.RemoveKostenartenKeys("K");
  EXPECT_EQ(m_lv.GetNumPendingKostenartenKeys(), 1);
  m_lv.RemoveKostenartenKey(l);
  EXPECT_EQ(m_lv.GetNumPendingKostenartenKeys(), 0);

  // A line listed twice leaves the hour-type list once per removal.
  m_lv.AddStundenartenKey(l);
  // The list is now [k2, k1, l, l]. One removal leaves three entries with l still at 2, and
  // removing "H" then takes k2 and k1, so a single l is left.
  m_lv.RemoveStundenartenKey(l);
  EXPECT_EQ(m_lv.IsInStundenartenKeys(l), 2);
  EXPECT_EQ(m_lv.GetNumPendingStundenartenKeys(), 3);
  m_lv.RemoveStundenartenKeys("H");
  EXPECT_EQ(m_lv.GetNumPendingStundenartenKeys(), 1);
  // The list was emptied above, so a line is added again to give the reset something to clear.
  m_lv.AddKostenartenKey(k1);
  m_lv.ResetKostenartenKeys();
  EXPECT_EQ(m_lv.GetNumPendingKostenartenKeys(), 0);
}

// An order LV takes main cost types as well: the line gets the type, its key is emptied.
class PendingKeysInAnOrder : public CostFixture {
 protected:
  PendingKeysInAnOrder() : CostFixture(LvKind::Auftrag) {}
};

TEST_F(PendingKeysInAnOrder, MainCostTypesAreApplied) {
  ZRLVKostenAnsatzItem* line = Line(m_kasRoot, nullptr);
  line->SetKostenartKey("LOHN");
  m_lv->AddKostenartenKey(line);
  // Applying looks up the key "LOHN" and gives the line the cost type itself. The key is emptied
  // and the entry leaves the pending list, so a second run would not find it again.
  m_lv->ApplyKostenartenKeys();
  EXPECT_EQ(line->GetKostenArt(), m_lohn);
  EXPECT_EQ(line->GetKostenartKey(), "");
  EXPECT_EQ(m_lv->GetNumPendingKostenartenKeys(), 0);
}

TEST(PendingKeysInTheTree, AGroupKeepsItsGldConnections) {
  TimeLineFixture f;
  auto* group = new ZRLVGroup;
  f.Root().AddChild(group);
  // Neither the group nor a null item may change the tree: the root still has its one child
  // afterwards.
  f.Lv().DeleteLVItemGLDConnection(group);
  f.Lv().DeleteLVItemGLDConnection(nullptr);
  EXPECT_EQ(f.Root().GetNumChilds(), 1);
}

}  // namespace evaluation_time_line_settings_test
