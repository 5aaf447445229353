// The values an item reads from the calc item of the current mode: look-ups
// and range sums over intervals, cost types, currencies and time-schedule
// items, GKT sums, the construction-performance rows, distributions and the
// completion checks of time-schedule items.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "calc/ZRLVCalcItem.h"
#include "common/ItemFixture.h"
#include "evaluation/ZRBauLeistungItem.h"
#include "platform/ZRMasterDataBO.h"

namespace items_item_values_test {

using namespace korvel::test;

namespace {

// Writes numbers straight into the tables of a position's calc item and reads them back through
// the position's getters, so no calculation has to run. The fixture puts one position under the
// root, and Calc() gives the calc item that both sides share. Tests that need other answers from a
// position or an LV derive a small class and build their own item. Time-schedule items live on the
// stack and serve as table keys by their address.
class ItemValues : public ItemFixture {
 protected:
  ItemValues() { m_pos = Tree().AddPosition(Tree().Root(), "01"); }
  // The result is dereferenced unchecked, so this works only for a position that has a calc item,
  // unlike the free-standing one in the first test.
  ZRLVCalcItem& Calc() { return *m_pos->GetCalculation(-1); }
  static void Fill(ZRLVIntervalTable& t, std::initializer_list<std::pair<long, double>> values) {
    for (auto [k, v] : values) t.SetAt(k, ZRNumber(v));
  }

  ZRLVPosition* m_pos = nullptr;
  ZRKostenart m_kostenart;
};

// A position outside any tree has no calc item: getters of tables answer null and getters of
// numbers an empty number. The currency stays empty too, even where EUR was asked for.
TEST_F(ItemValues, WithoutCalcItemEverythingIsEmptyOrNull) {
  ZRLVPosition alone;
  EXPECT_EQ(alone.GetDistributedKostenPerEvalIval(1, 0), nullptr);
  EXPECT_EQ(alone.GetDistributedKASMengen(1, 0), nullptr);
  EXPECT_EQ(alone.GetAllTSItemsForKosten(1, 0), nullptr);
  EXPECT_EQ(alone.GetCreateDistributedKostenPerTSItem(1, 0, nullptr), nullptr);
  EXPECT_TRUE(alone.GetKostenPerTSItem(1, 0, nullptr).IsEmpty());
  const ZRExtendedNumber e = alone.GetEKTSumsPerEvalIval(1, 0, 3);
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(e.GetStatus(), ZRStatusEmpty);
  EXPECT_TRUE(alone.GetEKTSumsPerCurrencyPerEvalIval(1, 0, "EUR", 1, 5).GetCurrency().IsEmpty());
  EXPECT_TRUE(alone.GetGesamtPreisVTWForAllTSItems(1, 0).GetValue().IsEmpty());
}

TEST_F(ItemValues, RangesSumTheirIntervalsAndAreEmptyWithoutEntries) {
  // Interval 5 is left out on purpose: 3..6 sums 1.5 + 2 + 4 = 7.5 across the gap, while 5..5
  // alone finds no entry and is empty.
  Fill(Calc().IntervalTable(ZRLVCalcItem::IV_KOSTEN, 1, 0), {{3, 1.5}, {4, 2.0}, {6, 4.0}});
  struct Case {
    long first, last;
    ZRNumber expected;
  };
  // A reversed range such as 4..3 is empty; its bounds are not swapped.
  for (const Case& c : {Case{3, 4, ZRNumber(3.5)}, Case{3, 6, ZRNumber(7.5)}, Case{4, 3, ZRNumber()},
                        Case{7, 9, ZRNumber()}, Case{5, 5, ZRNumber()}}) {
    const ZRNumber v = m_pos->GetEKTSumsPerEvalIval(1, 0, c.first, c.last);
    EXPECT_EQ(v, c.expected) << c.first << ".." << c.last;
  }
  EXPECT_EQ(m_pos->GetEKTSumsPerEvalIval(1, 0, 6), ZRNumber(4));
  // A position answers the same for every sum category.
  EXPECT_EQ(m_pos->GetEKTSumsPerEvalIval(256, 0, 6), ZRNumber(4));
}

TEST_F(ItemValues, PersonalRequirementByCostTypeSumsOnlyOneInterval) {
  const ZRLVKostenartKey subKey(nullptr, &m_kostenart, ZRString());
  Fill(Calc().KeyedIntervalTable(ZRLVCalcItem::KY_KAS_PERSONAL_ACCUMULATED, 1, 0, subKey),
       {{3, 1}, {4, 2}, {5, 4}});
  Fill(Calc().KeyedIntervalTable(ZRLVCalcItem::KY_KAS_PERSONAL, 1, 0, subKey), {{3, 1}, {4, 2}, {5, 4}});
  // The overload taking the cost type answers for a single interval only: 3..5 is empty, 4..4
  // gives 2. The overload taking a key does sum the range, 1 + 2 + 4 = 7.
  EXPECT_TRUE(m_pos->GetPartOfKASMengenOfPersonalRequirement(&m_kostenart, true, 1, 0, 3, 5).IsEmpty());
  EXPECT_EQ(m_pos->GetPartOfKASMengenOfPersonalRequirement(&m_kostenart, true, 1, 0, 4, 4), ZRNumber(2));
  EXPECT_EQ(m_pos->GetPartOfKASMengenOfPersonalRequirement(subKey, 1, 0, 3, 5), ZRNumber(7));
  // The total counts the sub-type entries.
  EXPECT_EQ(m_pos->GetTotalOfPersonalRequirement(1, 0, 3, 5), ZRNumber(7));
  EXPECT_TRUE(m_pos->GetTotalOfPersonalRequirement(1, 0, 5, 3).IsEmpty());
}

TEST_F(ItemValues, GktSumIsTheUnitCostSumTimesTheGktQuantity) {
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(2.5)), 0);
  Fill(Calc().IntervalTable(ZRLVCalcItem::IV_KOSTEN, 1, 0), {{2, 10}});
  const ZRExtendedNumber sum = m_pos->GetEKTSumsPerEvalIval(1, 0, 2);
  const ZRExtendedNumber gkt = m_pos->GetGKTSumsPerEvalIval(1, 0, 2);
  // 10 per unit times the quantity 2.5. The status is taken over from the unit sum, as the next
  // check shows.
  EXPECT_EQ(gkt, ZRNumber(25));
  EXPECT_EQ(gkt.GetStatus(), sum.GetStatus());
  // Amounts per currency have a table of their own, keyed by the currency with both cost types
  // null. Its 4 gives 4 * 2.5 = 10, independent of the 10 entered above.
  Fill(Calc().KeyedIntervalTable(ZRLVCalcItem::KY_KOSTEN_PER_CURRENCY, 1, 0, ZRLVKostenartKey(nullptr, nullptr, "USD")),
       {{2, 4}});
  const ZRCurrencyNumber perCurrency = m_pos->GetGKTSumsPerCurrencyPerEvalIval(1, 0, "USD", 2);
  EXPECT_EQ(perCurrency.GetValue(), ZRNumber(10));
  EXPECT_EQ(perCurrency.GetCurrency(), "USD");
  // The range 1..3 covers the only entry, at interval 2; for CHF there is no table entry at all.
  EXPECT_TRUE(m_pos->HasEKTSumsPerCurrencyPerEvalIval(1, 0, "USD", 1, 3));
  EXPECT_FALSE(m_pos->HasEKTSumsPerCurrencyPerEvalIval(1, 0, "CHF", 1, 3));
}

TEST_F(ItemValues, GktQuantityOfTheRemainingTypeForAPositionWithChildren) {
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  m_pos->SetVAMenge(ZRFormulaNumber(ZRNumber(4)), 0);
  Tree().AddInternPosition(m_pos, "01.1");
  // The child makes the position not notifiable, which is the case under test, so the test stops
  // here if that does not hold.
  ASSERT_FALSE(m_pos->IsNotifiableForLE());
  // The two quantities differ so that the result shows which one was read: type 9 takes the VA
  // quantity, type 0 the LV quantity.
  EXPECT_EQ(m_pos->GetMengeForGKT(9), ZRNumber(4));
  EXPECT_EQ(m_pos->GetMengeForGKT(0), ZRNumber(10));
}

// A position whose total prices per interval the test gives by sum category.
class RowPosition : public ZRLVPosition {
 public:
  ZRLVIntervalTable total, h;
  // Null for other categories means there is no table, which the sums must turn into an empty
  // number.
  ZRLVIntervalTable* GetDistributedGesamtPreisPerEvalIval(int c, MengenTyp) override {
    return c == 1 ? &total : c == 256 ? &h : nullptr;
  }
};

TEST_F(ItemValues, ConstructionPerformanceRows) {
  auto* p = Tree().Add(Tree().Root(), new RowPosition);
  p->total.SetAt(1, ZRNumber(100));
  p->h.SetAt(1, ZRNumber(40));
  ZRBauLeistungItem row8(8), row9(9), row3(3);
  // Category 2 has no table here, so even a valid row gives an empty sum.
  EXPECT_TRUE(p->GetGKTSumsPerEvalIval(&row8, 2, 0, 1).IsEmpty());
  EXPECT_TRUE(p->GetGKTSumsPerEvalIval(nullptr, 1, 0, 1).IsEmpty());
  EXPECT_EQ(p->GetGKTSumsPerEvalIval(&row8, 1, 0, 1), ZRNumber(100));  // the LV factor is empty: 1
  // Row 9 is asked for category 1 but answers 40, which only the table of category 256 holds.
  EXPECT_EQ(p->GetGKTSumsPerEvalIval(&row9, 1, 0, 1), ZRNumber(40));
  EXPECT_TRUE(p->GetGKTSumsPerEvalIval(&row3, 1, 0, 1).IsEmpty());
}

// An LV that records the distribution kinds it is asked for and keeps none.
class DistributionLv : public TestLvPlain {
 public:
  std::vector<long> asked;
  // Returning null makes the position fall back to the distributions of the time-schedule item
  // itself.
  ZRDistribution* GetDistribution(long kind, ZRTimeScheduleItem*) override {
    asked.push_back(kind);
    return nullptr;
  }
};

TEST_F(ItemValues, DistributionOfTheRemainingTypeFallsBackToWorkingDays) {
  auto* lv = m_project.Adopt(new DistributionLv);
  ItemTree tree(lv);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  // Without a time-schedule item the LV is not even asked, so this call leaves no entry in the
  // list checked below.
  EXPECT_EQ(p->GetDistribution(2, 9), nullptr);  // no time-schedule item
  ZRTimeScheduleItem ts(nullptr, "T1");
  p->SetTsItemPtr(&ts);
  EXPECT_EQ(p->GetDistribution(2, 9), ts.GetDistributionWD());
  EXPECT_EQ(p->GetDistribution(2, 0), ts.GetDistributionWHWD());
  EXPECT_EQ(p->GetDistribution(3, 0), ts.GetDistributionWHperShiftWD());
  // Kind 2 with type 9 is looked up as 5, while with type 0 the kinds 2 and 3 are passed on
  // unchanged.
  EXPECT_EQ(lv->asked, (std::vector<long>{5, 2, 3}));
  // ts was declared after the tree and is destroyed before it, so the position must let go of it
  // first.
  p->SetTsItemPtr(nullptr);
}

TEST_F(ItemValues, CompletionOfTimeScheduleItems) {
  ZRTimeScheduleItem late(nullptr, "late"), open(nullptr, "open"), unknown(nullptr, "unknown");
  late.SetDates(ZRDate(2024, 1, 1), ZRDate(2024, 3, 1));
  open.SetDates(ZRDate(2024, 1, 1), ZRDate(2024, 3, 1));
  unknown.SetDates(ZRDate(2024, 1, 1), ZRDate(2024, 3, 1));
  ZRLVTSItemTotals& base = Calc().Totals(ZRLVCalcItem::TT_KOSTEN_LE, 1, 1);
  ZRLVTSItemTotals& done = Calc().Totals(ZRLVCalcItem::TT_KOSTEN_LE, 1, 5);
  base.SetAt(&late, ZRNumber(200));
  base.SetAt(&open, ZRNumber(200));
  // A base of 0 gives no percentage, so this item counts neither as complete nor as incomplete.
  base.SetAt(&unknown, ZRNumber(0));
  // The shortfall is 1e-8 / 200 * 100 = 5e-9 percentage points, well inside the tolerance.
  done.SetAt(&late, ZRNumber(200 - 1e-8));  // 100 % within 1e-7
  done.SetAt(&open, ZRNumber(198));          // 99 %
  const ZRDate date(2024, 4, 1);
  // With an empty date there is no limit, so even the item at 99 % passes.
  EXPECT_TRUE(m_pos->IsTSItemCompletionPossible(&open, 1, 5, ZRDate()));
  EXPECT_TRUE(m_pos->IsTSItemCompletionPossible(&late, 1, 5, date));
  // Both conditions fail: 99 % is not complete, and the end on 1 March lies before 1 April.
  EXPECT_FALSE(m_pos->IsTSItemCompletionPossible(&open, 1, 5, date));
  EXPECT_TRUE(m_pos->IsTSItemCompletionPossible(&open, 1, 5, ZRDate(2024, 2, 1)));  // ends on or after the date
  ZRLVTSItemTotals result;
  EXPECT_EQ(m_pos->GetAllTSItemsCompletionNotPossible(1, 5, date, result), 1);  // the empty percentage is left out
  EXPECT_EQ(result.GetKeyAt(0), &open);
  EXPECT_EQ(m_pos->GetAllTSItemsCompletionNotPossible(1, 5, ZRDate(), result), 0);
}

TEST_F(ItemValues, SumsOverAllTimeScheduleItems) {
  ZRTimeScheduleItem a(nullptr, "a"), b(nullptr, "b");
  Fill(Calc().TSIntervalTable(ZRLVCalcItem::TS_GP_VTW, 1, 0, &a), {{1, 1}, {2, 2}});
  Fill(Calc().TSIntervalTable(ZRLVCalcItem::TS_GP_VTW, 1, 0, &b), {{2, 5}});
  m_pos->SetKeyVTW("USD");
  const ZRCurrencyNumber v = m_pos->GetGesamtPreisVTWForAllTSItemsPerEvalIval(1, 0, 1, 2);
  // Item a gives 1 + 2 and item b gives 5 within 1..2, together 8. The currency comes from the key
  // set on the position.
  EXPECT_EQ(v.GetValue(), ZRNumber(8));
  EXPECT_EQ(v.GetCurrency(), "USD");
  EXPECT_EQ(m_pos->GetGesamtPreisVTWPerTSItemPerEvalIval(1, 0, &b, 2).GetValue(), ZRNumber(5));
  Calc().Totals(ZRLVCalcItem::TT_GP, 1, 0).SetAt(&a, ZRNumber(3));
  // An empty total is skipped and does not make the whole sum empty, which stays at 3.
  Calc().Totals(ZRLVCalcItem::TT_GP, 1, 0).SetAt(&b, ZRNumber());
  EXPECT_EQ(m_pos->GetGesamtPreisForAllTSItems(1, 0), ZRNumber(3));
  EXPECT_EQ(m_pos->GetGesamtPreisPerTSItem(1, 0, &a), ZRNumber(3));
}

}  // namespace

}  // namespace items_item_values_test
