// The schedule tasks that act for the items of an LV (for costs and for
// prices), when a child's values go into its parent's values per task, and
// what the distributed values use: tasks, currencies, cost categories.

#include <gtest/gtest.h>

#include "common/TimeLineFixture.h"
#include "positions/ZRLVInternPosition.h"
#include "support/ZRHash.h"

namespace evaluation_acting_schedule_items_test {

using namespace korvel::test;

// One root TOP holds the sibling tasks S and T, and each case hangs its own items under the root
// of m_f. In the counts below, -1 means the helper is not built yet, 0 an item outside the tree, 1
// a single acting task, and 2 either no task or several.
class ActingItems : public ::testing::Test {
 protected:
  ActingItems() {
    ZRTimeScheduleItem* top = m_schedule.CreateRootItem("TOP");
    m_s = top->AddChild("S");
    m_t = top->AddChild("T");
  }
  ZRLVPosition* Position(ZRLVItem* parent, ZRTimeScheduleItem* task) {
    auto* p = new ZRLVPosition;
    parent->AddChild(p);
    if (task) p->SetTsItemPtr(task);
    return p;
  }
  ZRLVGroup* Group() {
    auto* g = new ZRLVGroup;
    m_f.Root().AddChild(g);
    return g;
  }
  // The local pointer starts at null, so a caller's pointer is overwritten on each call and cannot
  // keep the task of an earlier query.
  long Costs(ZRLVItem* item, ZRTimeScheduleItem** acting = nullptr) {
    ZRTimeScheduleItem* a = nullptr;
    const long count = m_f.Lv().GetNumOfActingTSItemForEvaluationOfCosts(item, a);
    if (acting) *acting = a;
    return count;
  }
  long Prices(ZRLVItem* item, ZRTimeScheduleItem** acting = nullptr) {
    ZRTimeScheduleItem* a = nullptr;
    const long count = m_f.Lv().GetNumOfActingTSItemForEvaluationOfPrices(item, a);
    if (acting) *acting = a;
    return count;
  }

  // Declared before m_f and so destroyed after it, because the items in the LV tree point at tasks
  // of this schedule.
  ZRTimeSchedule m_schedule;
  ZRTimeScheduleItem* m_s = nullptr;
  ZRTimeScheduleItem* m_t = nullptr;
  TimeLineFixture m_f;
};

TEST_F(ActingItems, GroupsActForTheirChildrenOnlyWhenTheyAgree) {
  ZRLVGroup* mixed = Group();
  ZRLVPosition* onS = Position(mixed, m_s);
  ZRLVPosition* onT = Position(mixed, m_t);
  ZRLVGroup* same = Group();
  ZRLVPosition* alsoS = Position(same, m_s);
  Position(same, m_s);
  ZRLVPosition* none = Position(&m_f.Root(), nullptr);

  EXPECT_EQ(Costs(mixed), -1);  // before the maps are made
  // Preset to m_t, so the null check below proves that the call clears ts even when it answers
  // false.
  ZRTimeScheduleItem* ts = m_t;
  EXPECT_FALSE(m_f.Lv().HasToAccumulateValuesForEvaluationOfCosts(onS, mixed, ts));
  EXPECT_EQ(ts, nullptr);
  m_f.Lv().CreateHelperForEvaluationOfTSItems();

  ZRTimeScheduleItem* acting = nullptr;
  EXPECT_EQ(Costs(mixed), 2);
  EXPECT_EQ(Costs(onS, &acting), 1);
  EXPECT_EQ(acting, m_s);
  EXPECT_EQ(Costs(onT, &acting), 1);
  EXPECT_EQ(acting, m_t);
  EXPECT_EQ(Costs(same, &acting), 1);
  EXPECT_EQ(acting, m_s);
  // A position without a task counts 2 like a mixed group, but 0 is kept for items outside the
  // tree, as with stranger below.
  EXPECT_EQ(Costs(none, &acting), 2);
  EXPECT_EQ(acting, nullptr);
  EXPECT_EQ(Costs(&m_f.Root()), 2);  // the root is never single
  EXPECT_EQ(Prices(mixed), 2);
  ZRLVPosition stranger;
  EXPECT_EQ(Costs(&stranger), 0);

  // onT acts for T alone while its parent is mixed, so its values go into the parent under T. The
  // parent of alsoS acts for S itself, so no split is needed there.
  EXPECT_TRUE(m_f.Lv().HasToAccumulateValuesForEvaluationOfCosts(onT, mixed, ts));
  EXPECT_EQ(ts, m_t);
  EXPECT_FALSE(m_f.Lv().HasToAccumulateValuesForEvaluationOfCosts(alsoS, same, ts));
  EXPECT_TRUE(m_f.Lv().HasToAccumulateValuesForEvaluationOfPrices(onS, mixed, ts));
  EXPECT_FALSE(m_f.Lv().HasToAccumulateValuesForEvaluationOfCosts(onS, nullptr, ts));
  // True although both children are on S and the group counts 1, so this query cannot be replaced
  // by a check for count 2.
  EXPECT_TRUE(m_f.Lv().HasDifferentPartsOfTSItemsForEvaluationOfCosts(same));
  EXPECT_TRUE(m_f.Lv().HasDifferentPartsOfTSItemsForEvaluationOfPrices(same));

  // A new build forgets what the tree no longer holds.
  m_f.Root().RemoveChildAt(m_f.Root().IndexOfChild(same), 1);
  m_f.Lv().CreateHelperForEvaluationOfTSItems();
  EXPECT_EQ(Costs(mixed), 2);
}

// The position is on S and its internal positions are on S and T. For costs the internal ones
// count and give two tasks; for prices the position's own task S decides.
TEST_F(ActingItems, InternalPositionsDecideForCostsButNotForPrices) {
  ZRLVGroup* group = Group();
  ZRLVPosition* position = Position(group, m_s);
  for (ZRTimeScheduleItem* task : {m_s, m_t}) {
    auto* ip = new ZRLVInternPosition;
    position->AddChild(ip);
    ip->SetTsItemPtr(task);
  }
  m_f.Lv().CreateHelperForEvaluationOfTSItems();
  ZRTimeScheduleItem* acting = nullptr;
  EXPECT_EQ(Costs(position), 2);
  EXPECT_EQ(Prices(position, &acting), 1);
  EXPECT_EQ(acting, m_s);
}

TEST_F(ActingItems, ASurchargeActsLikeItsBases) {
  ZRLVGroup* bases = Group();
  Position(bases, m_s);
  Position(bases, m_s);
  ZRLVPosition* surcharge = Position(bases, nullptr);
  // The flag makes the position a surcharge. If it were refused, the counts below would describe a
  // plain position, so the case stops here.
  ASSERT_EQ(surcharge->SetFlag(6, 'A'), 1);
  ZRLVGroup* alone = Group();
  ZRLVPosition* lonely = Position(alone, m_t);  // its own task does not count
  ASSERT_EQ(lonely->SetFlag(6, 'A'), 1);
  m_f.Lv().CreateHelperForEvaluationOfTSItems();
  ZRTimeScheduleItem* acting = nullptr;
  EXPECT_EQ(Costs(surcharge, &acting), 1);
  EXPECT_EQ(acting, m_s);
  // The group stays single, so a surcharge without a task of its own does not make its parent
  // mixed.
  EXPECT_EQ(Costs(bases), 1);
  EXPECT_EQ(Costs(lonely, &acting), 2);
  EXPECT_EQ(acting, nullptr);
}

TEST_F(ActingItems, UsedProcessesAreListedOnceInScheduleOrder) {
  ZRTimeScheduleItem* u = m_s->AddChild("U");  // pre-order: S, U, T
  ZRLVTSItemIntervalTable costs(8), prices(8);
  // T goes in first in both tables, so the expected order S, U, T cannot come from the order of
  // insertion.
  costs.SetAt(m_t, nullptr);
  costs.SetAt(u, nullptr);
  prices.SetAt(m_t, nullptr);
  prices.SetAt(m_s, nullptr);
  m_f.Root().tasksForKosten = &costs;
  m_f.Root().tasksForGp = &prices;

  ZRArray<ZRTimeScheduleItem*> used;
  // With -1 both tables are read: {T, U} and {T, S} give three tasks, because T counts once.
  EXPECT_EQ(m_f.Lv().GetUsedProcesses(used, -1, &m_f.Root(), 1, 9), 3);
  ASSERT_EQ(used.GetSize(), 3);
  EXPECT_EQ(used.GetAt(0), m_s);
  EXPECT_EQ(used.GetAt(1), u);
  EXPECT_EQ(used.GetAt(2), m_t);
  EXPECT_EQ(m_f.Lv().GetUsedProcesses(used, 0, &m_f.Root(), 1, 1), 2);
  // The value 3 selects no table, and the call also empties the array that the previous call
  // filled.
  EXPECT_EQ(m_f.Lv().GetUsedProcesses(used, 3, &m_f.Root(), 1, 1), 0);
  EXPECT_EQ(used.GetSize(), 0);
  EXPECT_EQ(m_f.Lv().GetUsedProcesses(used, -1, nullptr, 1, 1), 0);
}

TEST_F(ActingItems, CurrenciesAndCategoriesOfTheDistributedCosts) {
  ZRLVKostenIntervalTable perCurrency(8);
  perCurrency.SetAt(ZRLVKostenartKey(nullptr, nullptr, "CHF"), nullptr);
  perCurrency.SetAt(ZRLVKostenartKey(nullptr, nullptr, "EUR"), nullptr);
  perCurrency.SetAt(ZRLVKostenartKey(nullptr, nullptr, ""), nullptr);
  // Four keys give a count of 2: the empty currency and the one starting with byte 0xFF are not
  // reported.
  perCurrency.SetAt(ZRLVKostenartKey(nullptr, nullptr, "\xFF" "X"), nullptr);
  m_f.Root().costsPerCurrencyKey = &perCurrency;
  ZRSet<ZRString> currencies(HashString);
  EXPECT_EQ(m_f.Lv().GetUsedTCYBasedOnDistributedCosts(currencies, 1, 1), 2);
  EXPECT_TRUE(currencies.Contains("CHF"));
  ZRLVGroup* group = Group();
  // The group has no table of its own, so the result is 0 and the set loses what the call for the
  // root put in.
  EXPECT_EQ(m_f.Lv().GetUsedTCYBasedOnDistributedCosts(group, currencies, 1, 1), 0);
  EXPECT_EQ(currencies.GetCount(), 0);

  ZRArray<short> categories;
  EXPECT_EQ(m_f.Lv().GetUsedCostCategories(categories, &m_f.Root(), 1, 1), 0);
  ZRLVCategoryIntervalTable perCategory(8);
  perCategory.SetAt(3, nullptr);
  perCategory.SetAt(1, nullptr);
  m_f.Root().costsPerCategoryKey = &perCategory;
  EXPECT_EQ(m_f.Lv().GetUsedCostCategories(categories, &m_f.Root(), 1, 1), 2);
  EXPECT_EQ(categories.GetAt(0), 1);
  EXPECT_EQ(categories.GetAt(1), 3);
  // The tables are locals of this case while m_f lives on until the fixture is destroyed, so the
  // root must let go of them first.
  m_f.Root().costsPerCurrencyKey = nullptr;
  m_f.Root().costsPerCategoryKey = nullptr;
}

TEST_F(ActingItems, ItemReferencesOfATask) {
  ZRLVGroup* group = Group();
  group->SetTsItemPtr(m_s);
  ZRLVPosition* onS = Position(group, m_s);
  Position(group, m_t);
  ZRPtrArray<ZRLVLeistungsItem*> items;
  m_f.Lv().GetItemReferences(m_s, items);
  // The group counts as well as its position, parent first; the position on T is left out.
  ASSERT_EQ(items.GetSize(), 2);
  EXPECT_EQ(items.GetAt(0), group);
  EXPECT_EQ(items.GetAt(1), onS);
  m_f.Lv().GetItemReferences(&m_schedule, items);  // no task: nothing
  m_f.Lv().GetItemReferences(nullptr, items);
  EXPECT_EQ(items.GetSize(), 2);

  // Performance reporting: only in the four kinds.
  m_f.Lv().kind = TimeLineKind::Vorwert;
  ZRSmallHash<ZRTimeScheduleItem*, ZRTimeScheduleItem*> used(8);
  m_f.Lv().GetUsedTSItemsOnlyLE(&m_f.Root(), used);
  m_f.Lv().GetLVItemsForTask(m_s, items);
  EXPECT_EQ(used.GetSize(), 0);
  EXPECT_EQ(items.GetSize(), 2);
}

TEST_F(ActingItems, PerformanceReportingItemsOfATask) {
  ZRLVGroup* group = Group();
  ZRLVPosition* plain = Position(group, m_s);
  ZRLVPosition* alternative = Position(group, m_s);
  alternative->SetPositionsArt1("A");
  ZRLVPosition* withPrice = Position(group, m_s);
  withPrice->SetPositionsArt2("M");
  ZRLVPosition* withoutPrice = Position(group, m_s);
  withoutPrice->SetPositionsArt2("E");
  Position(group, m_t);
  // Each call fills a fresh array, so the sizes of successive calls cannot add up.
  auto itemsOnS = [&]() {
    ZRPtrArray<ZRLVLeistungsItem*> items;
    m_f.Lv().GetLVItemsForTask(m_s, items);
    return items.GetSize();
  };
  EXPECT_EQ(itemsOnS(), 4);  // an offer LV takes every position on the task
  ZRSmallHash<ZRTimeScheduleItem*, ZRPtrArray<ZRLVLeistungsItem*>> used(8);
  m_f.Lv().GetUsedTSItemsWithLVItems(used);
  // The hash is keyed by task, so five positions give two entries, S and T.
  EXPECT_EQ(used.GetSize(), 2);
  // An order LV keeps alternatives and contingency positions out unless its option word lets them in.
  m_f.Lv().kind = TimeLineKind::Auftrag;
  struct Case {
    long option;
    int items;
  };
  // Option 0 leaves only the plain position. The bits 0x2, 0x80 and 0x10 let in one more each, and
  // 0x92 is all three together: 1 + 3 = 4.
  for (const Case& c : {Case{0, 1}, Case{0x2, 2}, Case{0x80, 2}, Case{0x10, 2}, Case{0x92, 4}}) {
    m_f.Lv().auLVOption = c.option;
    EXPECT_EQ(itemsOnS(), c.items) << c.option;
  }
  EXPECT_EQ(plain->GetTsItemPtr(), m_s);
}

}  // namespace evaluation_acting_schedule_items_test
