// Values over evaluation intervals: the hour and other parts of the costs per
// interval, the accumulation along the cost structure (quantities never cross
// a change of unit), the total prices of positions spread over the intervals,
// the cache cycle and the memory estimate of these caches.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterDataBO.h"
#include "common/ScopedSwitch.h"

namespace calc_values_over_time_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// The value of an interval (NaN when absent).
double At(const ZRLVIntervalTable* t, long interval) {
  // A missing table answers NaN just like a missing interval. NaN equals nothing, so an
  // EXPECT_DOUBLE_EQ on an absent value fails instead of crashing on a null pointer.
  if (!t) return std::nan("");
  const ZRNumber* v = t->FindValue(interval);
  return v ? Raw(*v) : std::nan("");
}

// The outer table holds pointers to interval tables, so FindValue yields a pointer to a pointer. A
// null map and an absent key both give null, which At() takes as it is, so the two can be chained
// without checks.
const ZRLVIntervalTable* Inner(const ZRLVKostenIntervalTable* t, const ZRLVKostenartKey& key) {
  if (!t) return nullptr;
  ZRLVIntervalTable* const* v = t->FindValue(key);
  return v ? *v : nullptr;
}

class ValuesOverTime : public CostFixture {
 protected:
  // Values over time are computed in offer, order and overhead-cost LVs only.
  ValuesOverTime() : CostFixture(LvKind::Angebot) {
    // Without this flag on the LV the calculations return without making any table, as
    // NothingIsComputedWithoutValuesOverTime shows.
    m_lv->SetCalculateValuesForITL(1);
    m_wh = CostType("WH", ZRKostenart::KIND_WH);
    m_calc = m_pos2->GetCalculation(-1);
    // Weights 1, 1, 2 over the intervals 1 to 3.
    m_dist.SetWeight(1, ZRNumber(1));
    m_dist.SetWeight(2, ZRNumber(1));
    m_dist.SetWeight(3, ZRNumber(2));
  }
  // One test sets this switch directly and not through a ScopedSwitch. Resetting it in the
  // destructor also covers a test body left early by a failed ASSERT, so the setting does not leak
  // into the next test.
  ~ValuesOverTime() override { theConfiguration.Set("WithZeitschiene_2", false); }
  // Spreads the value over the distribution into the item's costs at the key.
  void Spread(ZRLVCalcItem* calc, ZRLVCalcItem::KeyedKind kind, const ZRLVKostenartKey& key, double value) {
    // An interval gets value * weight / total. The weights add up to 4, so 100 becomes 25, 25 and
    // 50 in intervals 1, 2 and 3.
    ZRLVIntervalTable::AddScaled(calc->KeyedIntervalTable(kind, 1, 1, key), m_dist.GetWeights(), ZRNumber(value),
                                 m_dist.GetTotal());
  }
  // The currency text stays empty, which marks costs that are not kept per currency. Costs in a
  // currency need the full three-part key.
  static ZRLVKostenartKey Key(ZRKostenart* parent, ZRKostenart* k) { return ZRLVKostenartKey(parent, k, ZRString()); }

  // As a member, the switch is on before the constructor body runs and goes back only after the
  // destructor body, so it covers the whole test.
  ScopedSwitch m_timeLine{"WithZeitschiene", true};
  ZRAngebotLVCalculations m_calcs;
  ZRKostenart* m_wh = nullptr;
  ZRLVCalcItem* m_calc = nullptr;
  ZRDistribution m_dist{1};
};

}  // namespace

// Costs of a WH type must land in the hour part and the others in the other part, with the total
// holding both. The test plants an outdated interval first, to prove that a run replaces the three
// tables and does not add to them.
TEST_F(ValuesOverTime, IntervalSumsSplitHourAndOtherParts) {
  ASSERT_TRUE(m_wh->IsWh());
  Spread(m_calc, ZRLVCalcItem::KY_KOSTEN, Key(m_wh, nullptr), 100);
  Spread(m_calc, ZRLVCalcItem::KY_KOSTEN, Key(m_mat, nullptr), 40);
  const ZRLVIntervalTable* whSpread = Inner(m_calc->GetDistributedKosten(1, 1), Key(m_wh, nullptr));
  EXPECT_DOUBLE_EQ(At(whSpread, 1), 25);  // a quarter, a quarter and a half
  EXPECT_DOUBLE_EQ(At(whSpread, 3), 50);
  // A value of a former run in an interval that gets nothing now.
  m_calc->SetDistributedKostenPerEvalIval(1, 1, 9, ZRNumber(1), ZRNumber(1), ZRNumber());
  // The empty number passed for the other part still makes an entry. The count of 1 confirms that
  // there is something for the next run to clear away.
  EXPECT_EQ(m_calc->GetDistributedKostenPartOfWDPerEvalIval(1, 1)->GetCount(), 1);  // present, empty

  m_calcs.CalcEKTSumsPerEvalIval(m_calc, 1, 1);
  const ZRLVIntervalTable* total = m_calc->GetDistributedKostenPerEvalIval(1, 1);
  const ZRLVIntervalTable* hours = m_calc->GetDistributedKostenPartOfWHWDPerEvalIval(1, 1);
  const ZRLVIntervalTable* other = m_calc->GetDistributedKostenPartOfWDPerEvalIval(1, 1);
  // Interval 1 has weight 1 of 4: 100 / 4 + 40 / 4 = 35. Interval 3 has weight 2 of 4: 50 + 20 =
  // 70.
  EXPECT_DOUBLE_EQ(At(total, 1), 35);
  EXPECT_DOUBLE_EQ(At(total, 3), 70);
  EXPECT_DOUBLE_EQ(At(hours, 2), 25);
  EXPECT_DOUBLE_EQ(At(other, 3), 20);
  for (const ZRLVIntervalTable* t : {total, hours, other}) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCount(), 3);  // interval 9 is gone, no entry stays empty
    for (int i = 0; i < t->GetCount(); ++i) EXPECT_FALSE(t->GetValueAt(i).IsEmpty());
  }
  // A priced item keeps no values per category.
  m_lv->SetEvalCritCTKCat(1);
  m_calcs.CalcEKTSumsPerEvalIval(m_calc, 1, 1);
  EXPECT_EQ(m_calc->GetDistributedKostenPerCategory(1, 1), nullptr);
  m_lv->SetEvalCritCTKCat(0);
}

// The answer is the LV's own flag combined with at least one of the two installation switches. The
// test takes the switches away and gives one back, then clears the LV's flag to show that a switch
// alone is not enough.
TEST_F(ValuesOverTime, TheLvsFlagCountsOnlyOnAnInstallationWithTheTimeLineOrLeReporting) {
  EXPECT_TRUE(m_lv->HaveToCalculateValuesForITL());
  {
    ScopedSwitch off("WithZeitschiene", false);
    EXPECT_FALSE(m_lv->HaveToCalculateValuesForITL());
    Spread(m_calc, ZRLVCalcItem::KY_KOSTEN, Key(m_mat, nullptr), 40);
    m_calcs.CalcEKTSumsPerEvalIval(m_calc, 1, 1);
    // The costs were spread before the run, so the missing table comes from the switch and not
    // from a lack of input.
    EXPECT_EQ(m_calc->GetDistributedKostenPerEvalIval(1, 1), nullptr);
    ScopedSwitch reporting("WithLeMeldgVorgang", true);
    EXPECT_TRUE(m_lv->HaveToCalculateValuesForITL());
    m_lv->SetCalculateValuesForITL(0);
    EXPECT_FALSE(m_lv->HaveToCalculateValuesForITL());
  }
  EXPECT_FALSE(theConfiguration.WithLeMeldgVorgang());  // put back
}

TEST_F(ValuesOverTime, NothingIsComputedWithoutValuesOverTime) {
  m_lv->SetCalculateValuesForITL(0);
  Spread(m_calc, ZRLVCalcItem::KY_KOSTEN, Key(m_mat, nullptr), 40);
  m_calcs.CalcEKTSumsPerEvalIval(m_calc, 1, 1);
  m_calcs.CalcKostenPerEvalIval(m_calc, 1, 1);
  EXPECT_EQ(m_calc->GetDistributedKostenPerEvalIval(1, 1), nullptr);
  EXPECT_EQ(m_calc->GetDistributedKostenAccumulatedByCostStructure(1, 1), nullptr);
  // Null calc items and items without LV are harmless.
  m_calcs.CalcEKTSumsPerEvalIval(nullptr, 1, 1);
  // This item stands alone and belongs to no LV, so the calculations cannot ask for the flag and
  // must leave it without tables.
  ZRLVCalcPosition orphan;
  m_calcs.CalcKostenPerEvalIval(&orphan, 1, 1);
  orphan.CalcDistributedGesamtPreise(&m_calcs, 1, ZRNumber(1));
  EXPECT_EQ(orphan.GetDistributedGesamtPreisPerEvalIval(1, 1), nullptr);
}

TEST_F(ValuesOverTime, GroupsKeepTheCostsPerCategoryUnderTheSecondTimeLine) {
  ZRLVCalcItem* group = m_group->GetCalculation(-1);
  ASSERT_NE(dynamic_cast<ZRLVCalcGroup*>(group), nullptr);
  Spread(group, ZRLVCalcItem::KY_KOSTEN, Key(m_mat, nullptr), 40);
  // 8 CHF over the weights gives 2 in interval 1. The key has no parent and carries the currency,
  // unlike the one for the plain costs above.
  Spread(group, ZRLVCalcItem::KY_KOSTEN_PER_CURRENCY, ZRLVKostenartKey(nullptr, m_mat, "CHF"), 8);
  m_lv->SetEvalCritCTKCat(1);
  m_calcs.CalcEKTSumsPerEvalIval(group, 1, 1);
  EXPECT_EQ(group->GetDistributedKostenPerCategory(1, 1), nullptr);  // switch off
  theConfiguration.Set("WithZeitschiene_2", true);
  // The same run on the same input as before; the second switch is the one thing that changed, so
  // the tables per category depend on it.
  m_calcs.CalcEKTSumsPerEvalIval(group, 1, 1);
  const short category = m_mat->GetCurCTypeIndex();
  ZRLVCategoryIntervalTable* perCategory = group->GetDistributedKostenPerCategory(1, 1);
  ASSERT_NE(perCategory, nullptr);
  EXPECT_DOUBLE_EQ(At(*perCategory->FindValue(category), 3), 20);
  ZRLVCurrencyCategoryTable* perCurrency = group->GetDistributedKostenForAllCurrenciesPerCategory(1, 1);
  ASSERT_NE(perCurrency, nullptr);
  ASSERT_NE(perCurrency->FindValue("CHF"), nullptr);
  // The lookup goes from currency to category to interval, hence the two dereferences before At().
  EXPECT_DOUBLE_EQ(At(*(*perCurrency->FindValue("CHF"))->FindValue(category), 1), 2);
  m_lv->SetEvalCritCTKCat(0);
}

// A key (none, X) collects what was entered for X itself, while (X, none) collects X together with
// its sub types. The cost of a sub type therefore shows up under its own two keys and again in its
// parent's sum.
TEST_F(ValuesOverTime, CostsAccumulateAlongTheCostStructure) {
  EXPECT_EQ(m_calc->GetDistributedKostenAccumulatedByCostStructure(1, 1), nullptr);
  m_calcs.CalcKostenPerEvalIval(m_calc, 1, 1);  // nothing to accumulate: no map is made
  EXPECT_EQ(m_calc->GetDistributedKostenAccumulatedByCostStructure(1, 1), nullptr);
  Spread(m_calc, ZRLVCalcItem::KY_KOSTEN, Key(m_lohn, m_polier), 40);
  Spread(m_calc, ZRLVCalcItem::KY_KOSTEN, Key(m_lohn, nullptr), 80);
  m_calcs.CalcKostenPerEvalIval(m_calc, 1, 1);
  const ZRLVKostenIntervalTable* acc = m_calc->GetDistributedKostenAccumulatedByCostStructure(1, 1);
  ASSERT_NE(acc, nullptr);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(nullptr, m_polier)), 3), 20);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(m_polier, nullptr)), 3), 20);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(nullptr, m_lohn)), 3), 40);
  // In interval 3 the foreman's 40 gives 20 and the wage type's own 80 gives 40, together 60. The
  // line above sees just the 40.
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(m_lohn, nullptr)), 3), 60);  // the sub type's and its own
  // A second run starts from empty values.
  m_calcs.CalcKostenPerEvalIval(m_calc, 1, 1);
  // The pointer from the first run is used again, so the run has to refill the same map. Adding on
  // top of the old values would give 120 here.
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(m_lohn, nullptr)), 3), 60);
}

// Quantities can be summed up the cost structure only while the units agree. The first half
// accumulates a sub type in square metres; the second adds a sibling in hours and expects the sums
// under (X, none) to disappear, while the own quantities under (none, X) remain.
TEST_F(ValuesOverTime, QuantitiesInHoursNeverAddIntoAParentOfAnotherUnit) {
  auto* hour = new ZRUnit;
  hour->IncrRefCounter();
  hour->SetUnit("h");
  ZRKostenart* sameUnit = CostType("MAT2", 0, m_mat);
  sameUnit->SetEinh(m_m2);
  Spread(m_calc, ZRLVCalcItem::KY_KAS_MENGEN, Key(m_mat, sameUnit), 8);
  m_calcs.CalcKostenPerEvalIval(m_calc, 1, 1);
  const ZRLVKostenIntervalTable* acc = m_calc->GetDistributedKASMengenAccumulatedByCostStructure(1, 1);
  ASSERT_NE(acc, nullptr);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(nullptr, sameUnit)), 1), 2);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(sameUnit, nullptr)), 1), 2);
  // A sub type in hours blocks its parent of another unit for every entry.
  ZRKostenart* hours = CostType("MATH", 0, m_mat);
  hours->SetEinh(hour);
  Spread(m_calc, ZRLVCalcItem::KY_KAS_MENGEN, Key(m_mat, hours), 4);
  Spread(m_calc, ZRLVCalcItem::KY_KAS_PERSONAL, Key(m_mat, hours), 4);
  m_calcs.CalcKostenPerEvalIval(m_calc, 1, 1);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(nullptr, hours)), 3), 2);
  EXPECT_EQ(Inner(acc, Key(hours, nullptr)), nullptr);
  EXPECT_EQ(Inner(acc, Key(m_mat, nullptr)), nullptr);
  EXPECT_DOUBLE_EQ(At(Inner(acc, Key(nullptr, sameUnit)), 1), 2);
  // The entry of the former run under (MAT2, none) stays, without values.
  const ZRLVIntervalTable* former = Inner(acc, Key(sameUnit, nullptr));
  // A run empties the interval tables it finds but keeps their keys. A reader of this map must
  // therefore expect entries with a count of 0.
  ASSERT_NE(former, nullptr);
  EXPECT_EQ(former->GetCount(), 0);
  const ZRLVKostenIntervalTable* personal =
      m_calc->GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(1, 1);
  ASSERT_NE(personal, nullptr);
  EXPECT_DOUBLE_EQ(At(Inner(personal, Key(nullptr, hours)), 2), 1);
  EXPECT_EQ(Inner(personal, Key(m_mat, nullptr)), nullptr);
  // Both cost types outlive this test body, so their units are taken off before the test gives up
  // its own unit.
  hours->SetEinh(nullptr);
  sameUnit->SetEinh(nullptr);
  hour->Delete();
}

TEST_F(ValuesOverTime, APositionSpreadsItsTotalPricesOverItsWorkDays) {
  ZRTimeScheduleItem task;
  task.GetDistributionWD()->SetWeight(1, ZRNumber(1));
  task.GetDistributionWD()->SetWeight(2, ZRNumber(3));
  // The task is a local object while the position belongs to the fixture. The pointer has to be
  // cleared at the end of the body, before the task is destroyed.
  m_pos2->SetTsItemPtr(&task);
  m_calc->SetGesamtPreis(1, 1, ZRExtendedNumber(ZRNumber(100)));
  m_calc->SetGesamtPreisVTW(1, 1, ZRCurrencyNumber(ZRNumber(80), "CHF"));
  m_calc->IntervalTable(ZRLVCalcItem::IV_GP, 1, 1).SetAt(7, ZRNumber(5));  // a former run's
  m_calc->CalcDistributedGesamtPreise(&m_calcs, 1, ZRNumber(3));
  const ZRLVIntervalTable* gp = m_calc->GetDistributedGesamtPreisPerEvalIval(1, 1);
  // The task's weights 1 and 3 split 100 into 25 and 75, and 80 into 20 and 60. The 3 passed to
  // the call does not scale a plain position's prices.
  EXPECT_DOUBLE_EQ(At(gp, 1), 25);
  EXPECT_DOUBLE_EQ(At(gp, 2), 75);
  EXPECT_TRUE(std::isnan(At(gp, 7)));
  EXPECT_DOUBLE_EQ(At(m_calc->GetDistributedGesamtPreisVTWPerEvalIval(1, 1), 2), 60);
  m_pos2->SetTsItemPtr(nullptr);
}

TEST_F(ValuesOverTime, ASurchargePositionTakesTheIntervalPricesOfWhatItSurcharges) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* surcharge = new ZRLVPosition;
  surcharge->SetOrdnungsZahl("01.30");
  tree->AddChild(m_group, surcharge);
  ASSERT_EQ(surcharge->SetFlag(6, 'A'), 1);
  surcharge->SetZuschlagsProzentsatz(ZRNumber(10));
  ZRPtrArray<ZRLVLeistungsItem*> list;
  surcharge->GetZuBezuschlagende(list, true);
  // With an empty list the loop below would set no prices and the expected sums would all be 0, so
  // the test insists on at least one position.
  ASSERT_GE(list.GetSize(), 1);
  // Every surcharged position: 10 and 30 in intervals 1 and 2, in EUR.
  for (int i = 0; i < list.GetSize(); ++i) {
    ZRLVCalcItem* c = list.GetAt(i)->GetCalculation(-1);
    c->IntervalTable(ZRLVCalcItem::IV_GP, 1, 1).SetAt(1, ZRNumber(10));
    c->IntervalTable(ZRLVCalcItem::IV_GP, 1, 1).SetAt(2, ZRNumber(30));
    // Interval 1 is left out here on purpose, so that the last check can tell an absent entry from
    // a zero one.
    c->IntervalTable(ZRLVCalcItem::IV_GP_VTW, 1, 1).SetAt(2, ZRNumber(30));
    list.GetAt(i)->SetKeyVTW("EUR");
  }
  surcharge->SetKeyVTW("CHF");
  ZRLVCalcItem* s = surcharge->GetCalculation(-1);
  // The plain LV's own strategy (none) decides which positions count.
  s->CalcDistributedGesamtPreise(m_lv->GetLVCalculations(), 1, ZRNumber(0.1));
  const int n = list.GetSize();
  // Each of the n positions brings 10 in interval 1, and the factor 0.1 turns that into 1 per
  // position; 30 becomes 3 in interval 2.
  EXPECT_NEAR(At(s->GetDistributedGesamtPreisPerEvalIval(1, 1), 1), 1.0 * n, 1e-9);
  EXPECT_NEAR(At(s->GetDistributedGesamtPreisPerEvalIval(1, 1), 2), 3.0 * n, 1e-9);
  // EUR into the surcharge position's CHF.
  EXPECT_NEAR(At(s->GetDistributedGesamtPreisVTWPerEvalIval(1, 1), 2), 3.0 * n / kChfRate, 1e-9);
  EXPECT_TRUE(std::isnan(At(s->GetDistributedGesamtPreisVTWPerEvalIval(1, 1), 1)));  // no empty entry
}

TEST_F(ValuesOverTime, MemoryEstimateCountsTheUnitsOfEachEntry) {
  ZRLVCalcItem* ip = m_ipos->GetCalculation(-1);
  ASSERT_NE(dynamic_cast<ZRLVCalcInternPosition*>(ip), nullptr);
  ip->IntervalTable(ZRLVCalcItem::IV_KOSTEN, 1, 1).SetAt(1, ZRNumber(1));
  ip->IntervalTable(ZRLVCalcItem::IV_KOSTEN, 1, 1).SetAt(2, ZRNumber(1));
  Spread(ip, ZRLVCalcItem::KY_KOSTEN, Key(m_mat, nullptr), 40);
  // These totals per task are neither part of the estimate of 86 nor released with the interval
  // tables, which the checks below rely on.
  ip->GetCreateAllTSItemsForKosten(1, 1)->SetAt(nullptr, ZRNumber(3));
  ip->CalcAllocatedMemoryITL2();
  // (5 + 2 * 12) for the intervals, (5 + 16 + 3 * 12) for the key.
  EXPECT_EQ(ip->GetAllocatedMemoryITL2(), 29 + 57);
  ip->FreeAllocatedMemoryITL2();
  EXPECT_EQ(ip->GetAllocatedMemoryITL2(), 0);
  EXPECT_EQ(ip->GetDistributedKostenPerEvalIval(1, 1), nullptr);
  EXPECT_EQ(ip->GetDistributedKosten(1, 1), nullptr);
  EXPECT_NE(ip->GetAllTSItemsForKosten(1, 1), nullptr);  // the totals per task stay
  // Estimating again after the release shows that the tables themselves are gone and not just the
  // stored figure.
  ip->CalcAllocatedMemoryITL2();
  EXPECT_EQ(ip->GetAllocatedMemoryITL2(), 0);
}

}  // namespace calc_values_over_time_test
