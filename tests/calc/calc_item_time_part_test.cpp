// The values over time of a calc item live in a part made on the first write:
// reading never makes it, copies get their own deep copy of it, and clearing
// takes it away without touching a copy.

#include <gtest/gtest.h>

#include "calc/ZRLVCalcItem.h"

namespace calc_item_time_part_test {

namespace {

class Probe : public ZRLVCalcItem {
 public:
  using ZRLVCalcItem::ZRLVCalcItem;
  bool HasTimePart() const { return m_dist != nullptr; }
};

ZRLVKostenartKey CurrencyKey(const char* currency) { return ZRLVKostenartKey(nullptr, nullptr, ZRString(currency)); }

double At(const ZRLVIntervalTable* t, long interval) {
  if (!t) return -1;
  const ZRNumber* v = t->FindValue(interval);
  return v ? v->GetRawValue() : -1;
}

const ZRLVIntervalTable* Inner(const ZRLVKostenIntervalTable* t, const ZRLVKostenartKey& key) {
  if (!t) return nullptr;
  ZRLVIntervalTable* const* v = t->FindValue(key);
  return v ? *v : nullptr;
}

const ZRLVIntervalTable* PerCurrency(ZRLVCalcItem& c, const char* currency, short category) {
  ZRLVCurrencyCategoryTable* t = c.GetDistributedKostenForAllCurrenciesPerCategory(1, 1);
  if (!t) return nullptr;
  ZRLVCategoryIntervalTable* const* perCategory = t->FindValue(ZRString(currency));
  if (!perCategory || !*perCategory) return nullptr;
  ZRLVIntervalTable* const* v = (*perCategory)->FindValue(category);
  return v ? *v : nullptr;
}

void Fill(ZRLVCalcItem& c) {
  c.IntervalTable(ZRLVCalcItem::IV_GP, 1, 1).SetAt(3, ZRNumber(30));
  c.KeyedIntervalTable(ZRLVCalcItem::KY_KOSTEN, 1, 1, CurrencyKey("EUR")).SetAt(4, ZRNumber(40));
  c.CategoryIntervalTable(1, 1, 2).SetAt(5, ZRNumber(50));
  c.CurrencyCategoryIntervalTable(1, 1, ZRString("CHF"), 2).SetAt(6, ZRNumber(60));
  c.TSIntervalTable(ZRLVCalcItem::TS_KOSTEN, 1, 1, nullptr).SetAt(7, ZRNumber(70));
  c.Totals(ZRLVCalcItem::TT_GP, 1, 1).SetAt(nullptr, ZRNumber(80));
}

// Every value Fill wrote, read back through the public getters.
void ExpectFilled(ZRLVCalcItem& c) {
  EXPECT_EQ(At(c.GetDistributedGesamtPreisPerEvalIval(1, 1), 3), 30);
  EXPECT_EQ(At(Inner(c.GetDistributedKosten(1, 1), CurrencyKey("EUR")), 4), 40);
  ZRLVCategoryIntervalTable* perCategory = c.GetDistributedKostenPerCategory(1, 1);
  ASSERT_NE(perCategory, nullptr);
  ZRLVIntervalTable* const* cat = perCategory->FindValue(short(2));
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(At(*cat, 5), 50);
  EXPECT_EQ(At(PerCurrency(c, "CHF", 2), 6), 60);
  ZRLVTSItemIntervalTable* ts = c.GetAllTSItemsDistributedForKosten(1, 1);
  ASSERT_NE(ts, nullptr);
  ZRLVIntervalTable* const* task = ts->FindValue(nullptr);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(At(*task, 7), 70);
  ZRLVTSItemTotals* totals = c.GetAllTSItemsForGesamtPreis(1, 1);
  ASSERT_NE(totals, nullptr);
  ASSERT_NE(totals->FindValue(nullptr), nullptr);
  EXPECT_EQ(totals->FindValue(nullptr)->GetRawValue(), 80);
}

}  // namespace

TEST(CalcItemTimePart, ReadingAnItemWithoutValuesOverTimeMakesNothing) {
  Probe c;
  EXPECT_EQ(c.GetDistributedKostenPerEvalIval(1, 1), nullptr);
  EXPECT_EQ(c.GetDistributedGesamtPreisVTWPerEvalIval(1, 1), nullptr);
  EXPECT_EQ(c.GetDistributedKosten(1, 1), nullptr);
  EXPECT_EQ(c.GetDistributedKASMengen(1, 1), nullptr);
  EXPECT_EQ(c.GetDistributedKostenPerCategory(1, 1), nullptr);
  EXPECT_EQ(c.GetDistributedKostenForAllCurrenciesPerCategory(1, 1), nullptr);
  EXPECT_EQ(c.GetAllTSItemsDistributedForKosten(1, 1), nullptr);
  EXPECT_EQ(c.GetAllTSItemsForGesamtPreisVTW(1, 1), nullptr);
  EXPECT_TRUE(c.GetKostenPerTSItem(1, 1, nullptr).IsEmpty());
  EXPECT_TRUE(c.GetPartOfKostenPerTSItem(1, 1, nullptr, 0, 10).IsEmpty());
  EXPECT_EQ(c.DistributedMemoryITL2(true), 0);
  c.FreeDistributedITL2();
  EXPECT_FALSE(c.HasTimePart());
  // A copy of an item without the part has none either.
  Probe copy(c);
  EXPECT_FALSE(copy.HasTimePart());
}

TEST(CalcItemTimePart, CopiesOwnTheirValuesOverTime) {
  Probe original;
  Fill(original);
  EXPECT_TRUE(original.HasTimePart());

  Probe copy(original);
  ExpectFilled(copy);
  // The nested tables are the copy's own, never the original's.
  EXPECT_NE(Inner(copy.GetDistributedKosten(1, 1), CurrencyKey("EUR")),
            Inner(original.GetDistributedKosten(1, 1), CurrencyKey("EUR")));
  EXPECT_NE(PerCurrency(copy, "CHF", 2), PerCurrency(original, "CHF", 2));

  // Changing and then clearing the original leaves the copy as it was.
  original.KeyedIntervalTable(ZRLVCalcItem::KY_KOSTEN, 1, 1, CurrencyKey("EUR")).SetAt(4, ZRNumber(99));
  original.CurrencyCategoryIntervalTable(1, 1, ZRString("CHF"), 2).SetAt(6, ZRNumber(99));
  original.ClearAllCalculations();
  EXPECT_FALSE(original.HasTimePart());
  EXPECT_EQ(original.GetDistributedKosten(1, 1), nullptr);
  EXPECT_EQ(original.GetAllTSItemsForGesamtPreis(1, 1), nullptr);
  ExpectFilled(copy);

  // Copying an item without values over time over one with them empties them.
  Probe target;
  Fill(target);
  target.Copy(original);
  EXPECT_FALSE(target.HasTimePart());
  EXPECT_EQ(target.GetDistributedGesamtPreisPerEvalIval(1, 1), nullptr);

  // Freeing the caches keeps the totals per task.
  copy.FreeDistributedITL2();
  EXPECT_EQ(copy.GetDistributedKosten(1, 1), nullptr);
  EXPECT_EQ(copy.GetDistributedKostenForAllCurrenciesPerCategory(1, 1), nullptr);
  EXPECT_NE(copy.GetAllTSItemsForGesamtPreis(1, 1), nullptr);
}

}  // namespace calc_item_time_part_test
