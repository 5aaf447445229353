// The cash-flow reports: per cost category (rows of the cost-category
// evaluation over the flat buckets) and per schedule activity (the tasks
// that carry distributed values, and the object of all tasks together).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TimeLineFixture.h"
#include "evaluation/ZRExEvalKostenKat.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "platform/Host.h"
#include "platform/ZRMasterData.h"
#include "reports/ZRLVCashFlowRPTInt.h"
#include "reports/ZRLVCashFlowVorgaengeRPTInt.h"

namespace evaluation_cash_flow_report_test {

using namespace korvel::test;
using Rows = std::vector<std::vector<std::string>>;

long Day(int y, int m, int d) { return ZRDate(y, m, d).GetDayNumber(); }

// The LV runs from 20 March to 10 May 2026 in months. Category 1 carries 1, 2 and 4 in the three
// months, and CHF alone has 5 in April, so a value in a row tells which series it was read from.
class CashFlow : public ::testing::Test {
 protected:
  CashFlow() {
    korvel::host::SetResourceString(15510, "Total");
    korvel::host::SetResourceString(2019, "Mar");
    korvel::host::SetResourceString(2020, "Apr");
    korvel::host::SetResourceString(2021, "May");
    // Each title text is "T" plus its id, so a composed title such as "T23525 - T4026" shows which
    // texts were joined and in what order.
    for (unsigned id : {23525u, 23526u, 23527u, 23528u, 23677u, 23678u, 23679u, 23681u, 4026u, 23832u})
      korvel::host::SetResourceString(id, "T" + std::to_string(id));
    korvel::host::SetResourceString(4801, "All activities\tmore");
    // The rows expect "10" and "Wages" for category 1, so the name is shown without the leading
    // "10 - ".
    ZRKostenart::SetCTypeTexts(0, "10", "10 - Wages");
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(m_f.SetRange(ZRDate(2026, 3, 20), ZRDate(2026, 5, 10), ZRLVExEvalExtraction::UNIT_MONTH));
    TimeLineRoot& r = m_f.Root();
    // The key decides whether the category gets a row; the null interval is enough, since the
    // values come from the series below.
    m_categories.SetAt(1, nullptr);
    r.costsPerCategoryKey = &m_categories;
    r.perCategory[1].Set(Day(2026, 3, 25), 1);
    r.perCategory[1].Set(Day(2026, 4, 2), 2);
    r.perCategory[1].Set(Day(2026, 5, 9), 4);
    r.perCurrencyAndCategory[{"CHF", 1}].Set(Day(2026, 4, 2), 5);
    r.gkt.Set(Day(2026, 4, 3), 10);
    r.kostenPerCategory = ZRNumber(7);
    r.ektSum = ZRNumber(70);
  }
  ~CashFlow() override {
    // The cost type texts are static and would carry over into later cases.
    ZRKostenart::ClearCTypeTexts();
    // m_categories is declared after m_f and so destroyed before it; the root must not keep its
    // address.
    m_f.Root().costsPerCategoryKey = nullptr;
  }

  // Declared first, so it is in place before the LV fixture is built and is released after it.
  ScopedCurrencies m_currencies{"CHF"};
  TimeLineFixture m_f;
  ZRLVCategoryIntervalTable m_categories{8};
};

// The rows with their values, and per row its buckets as "label=value".
Rows CategoryRows(ZRLVCashFlowRPTInt& source) {
  source.InitializeForReport();
  // Reads the row list with four fields. For each row the callback walks the bucket list inside it
  // and appends its entries, so the buckets start at index 4.
  return ReportRows(source, 23641, {23642, 23643, 23644, 23645}, [&](std::vector<std::string>& row) {
    for (const auto& bucket : ReportRows(source, 23661, {23662, 23663})) row.push_back(bucket[0] + "=" + bucket[1]);
    // The inner list leaves the source below the row; without this step the outer list could not
    // move on to its next row.
    source.GotoParent(23641);
  });
}

TEST_F(CashFlow, CategoryRowsOverMonths) {
  m_f.Lv().SetEvalCritCTKCat(1);
  ZRLVCashFlowRPTInt source(&m_f.Lv());
  const Rows rows = CategoryRows(source);
  ASSERT_EQ(rows.size(), 4u);  // the category, GKT, GP and GP VTW (no currency distributed)
  const std::string n1 = ReportNumber(1), n2 = ReportNumber(2), n4 = ReportNumber(4);
  // The costs 7 are set directly on the root, while the second 7 is the sum of the buckets, 1 + 2
  // + 4. The check without the criterion below tells them apart, as only the second becomes empty.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"10", "Wages", ReportNumber(7), ReportNumber(7), "Mar 2026=" + n1,
                                               "Apr 2026=" + n2, "May 2026=" + n4}));
  // The GKT row reads the GKT sums per bucket and the EKT sum over the whole LV.
  EXPECT_EQ(rows[1][2], ReportNumber(70));
  // Index 5 is April: four fields, then March at 4.
  EXPECT_EQ(rows[1][5], "Apr 2026=" + ReportNumber(10));
  EXPECT_EQ(source.GetBucketCount(), 4);  // three months and the total bucket

  // Without the criterion the values per bucket are empty; the costs stay.
  m_f.Lv().SetEvalCritCTKCat(0);
  ZRLVCashFlowRPTInt off(&m_f.Lv());
  const Rows quiet = CategoryRows(off);
  EXPECT_EQ(quiet[0], (std::vector<std::string>{"10", "Wages", ReportNumber(7), "", "Mar 2026=", "Apr 2026=",
                                                "May 2026="}));
}

TEST_F(CashFlow, OneCurrencyCarriesItsKey) {
  m_f.Lv().SetEvalCritCTKCat(1);
  m_f.Lv().SetEvalCTKCatVal(1);
  m_f.Lv().SetEvalCTKCatCurrency("CHF");
  ZRLVCashFlowRPTInt source(&m_f.Lv());
  const Rows rows = CategoryRows(source);
  // With one currency chosen only two rows remain, the category and a row whose title ends in the
  // currency key.
  ASSERT_EQ(rows.size(), 2u);
  // 5 is the value stored for CHF and category 1; the category over all currencies has 2 in April.
  EXPECT_EQ(rows[0][5], "Apr 2026=" + ReportNumber(5));
  ZRKostenKatAuswItem* category = source.GetEvaluation()->GetRow(0);
  EXPECT_EQ(source.GetCosts(category).GetCurrency(), "CHF");
  EXPECT_EQ(rows[1][1], "T23681CHF");
  // The source is not initialized again, so the setting is read from the LV on each call. The kind
  // 5 matches no value, and both answers are empty.
  m_f.Lv().SetEvalCTKCatVal(5);
  EXPECT_TRUE(source.GetCosts(category).IsEmpty());
  EXPECT_TRUE(source.GetWert(category, nullptr).IsEmpty());
}

TEST_F(CashFlow, CategoryHeaderFields) {
  m_f.Lv().SetName("Hall");
  m_f.Lv().SetEvalBoQCurrency("EUR");
  m_f.Lv().SetEvalCTKCatCurrency("CHF");
  m_f.Lv().SetEvalProcessVal(2);
  ZRLVCashFlowRPTInt source(&m_f.Lv());
  source.InitializeForReport();
  struct Case {
    unsigned field;
    std::string value;
  };
  const Case cases[] = {
      {23375, "1"},          {23667, ReportNumber(0)}, {23670, ReportNumber(2)}, {23671, "CHF"}, {23672, "EUR"},
      {23686, ""},           {23795, "T23525 - T4026"}, {5335, "Hall"},          {9817, "1"},     {8997, "EUR"},
      {7437, ""},            {23642, ""},
  };
  // The third argument 0 asks at header level, where 23642, a field of the category rows, answers
  // the empty text.
  for (const Case& c : cases) EXPECT_EQ(ReportField(source, c.field, 0), c.value) << c.field;
  m_f.Lv().SetEvalCTKCatVal(1);
  // The same source now answers a longer title, with the currency in brackets, because the kind of
  // value was changed on the LV.
  EXPECT_EQ(ReportField(source, 23795, 0), "T23528 [ CHF ] - T23525 - T4026");
  // 23686 is declared for an order LV only.
  const ZRRefObjectDescriptionItem* root = source.GetRefObjectDescription()->GetObjectDescriptionTree();
  for (int i = 0; i < root->GetItemCount(); ++i) EXPECT_NE(root->GetItemAt(i)->GetId(), 23686u);
  m_f.Lv().kind = TimeLineKind::None;
  EXPECT_EQ(ReportField(source, 23375, 0), "");  // no kind: the (empty) category name
  // A source without an LV has to survive the whole run and answer empty texts and no rows.
  ZRLVCashFlowRPTInt none;
  none.InitializeForReport();
  EXPECT_EQ(ReportField(none, 8997, 0), "");
  EXPECT_TRUE(CategoryRows(none).empty());
}

TEST_F(CashFlow, WithoutDistributedCategoriesThereAreNoRows) {
  // The GKT values stay set on the root, yet no row appears at all: the rows for GKT and GP depend
  // on a distributed category too.
  m_categories.RemoveAll();
  ZRLVCashFlowRPTInt source(&m_f.Lv());
  EXPECT_TRUE(CategoryRows(source).empty());
}

// ---- per activity -------------------------------------------------------------------------------

class ActivityCashFlow : public CashFlow {
 protected:
  ActivityCashFlow() {
    ZRTimeScheduleItem* top = m_f.Schedule().GetRootItem();
    m_a = top->AddChild("A");
    m_a->SetBez("Walls");
    m_a->SetDates(ZRDate(2026, 3, 20), ZRDate(2026, 4, 10));
    m_b = top->AddChild("B");
    m_b->SetBez("Roof");
    // B goes in before A, so rows in the order A, B can only come from the schedule.
    m_tasks.SetAt(m_b, nullptr);
    m_tasks.SetAt(m_a, nullptr);
    TimeLineRoot& r = m_f.Root();
    r.tasksForKosten = &m_tasks;
    // The series differ by task and month: A has costs of 3 in March, B has 4 in May, and the
    // values in the next two lines fall on 1 April.
    r.costsPerTask[m_a].Set(Day(2026, 3, 25), 3);
    r.costsPerTask[m_b].Set(Day(2026, 5, 2), 4);
    r.gpPerTask[m_a].Set(Day(2026, 4, 1), 30);
    r.gpVtwPerTask[m_b].Set(Day(2026, 4, 1), 50);
  }
  // Runs before m_tasks is destroyed and before the base class tears down m_f, so the root never
  // keeps a pointer to a destroyed table.
  ~ActivityCashFlow() override { m_f.Root().tasksForKosten = nullptr; }

  Rows Activities(ZRLVCashFlowVorgaengeRPTInt& source, std::vector<unsigned> fields) {
    // Same walk as in CategoryRows, but the number of fields varies, so the first bucket stands at
    // the index equal to that number.
    return ReportRows(source, 23790, std::move(fields), [&](std::vector<std::string>& row) {
      for (const auto& bucket : ReportRows(source, 23661, {23662, 23663})) row.push_back(bucket[0] + "=" + bucket[1]);
      source.GotoParent(23790);
    });
  }
  // The object 4801: its fields and its buckets.
  std::vector<std::string> Sum(ZRLVCashFlowVorgaengeRPTInt& source) {
    source.GotoChild(4801, nullptr);
    std::vector<std::string> row;
    for (unsigned field : {23024u, 23791u, 23792u, 23645u}) row.push_back(ReportField(source, field, 4801));
    for (const auto& bucket : ReportRows(source, 23661, {23662, 23663})) row.push_back(bucket[0] + "=" + bucket[1]);
    // Leads back to the header, so the source can be asked for other fields or lists afterwards.
    source.GotoParent(4801);
    return row;
  }

  ZRTimeScheduleItem* m_a = nullptr;
  ZRTimeScheduleItem* m_b = nullptr;
  ZRLVTSItemIntervalTable m_tasks{8};
};

TEST_F(ActivityCashFlow, ActivitiesInScheduleOrderWithTheirBuckets) {
  ZRLVCashFlowVorgaengeRPTInt source(&m_f.Lv());
  source.InitializeForReport();
  const Rows rows = Activities(source, {23023, 23024, 23025, 23762, 23791, 23645});
  const std::string e;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"A", "Walls", "20.03.2026", ReportNumber(1), ReportNumber(3),
                                               ReportNumber(3), "Mar 2026=" + ReportNumber(3), "Apr 2026=",
                                               "May 2026="}));
  EXPECT_EQ(rows[1][0], "B");
  // Index 8 is May: six fields, then March at 6 and April at 7.
  EXPECT_EQ(rows[1][8], "May 2026=" + ReportNumber(4));
  // The same buckets inside 4801 give the sum over all activities.
  EXPECT_EQ(Sum(source), (std::vector<std::string>{"All activities", ReportNumber(7), ReportNumber(30),
                                                   ReportNumber(7), "Mar 2026=" + ReportNumber(3), "Apr 2026=",
                                                   "May 2026=" + ReportNumber(4)}));
}

TEST_F(ActivityCashFlow, ValueKinds) {
  struct Case {
    int kind;
    const char* title;
    // B has costs only in May and no entry in gpPerTask, so just kind 1, which reaches
    // gpVtwPerTask, finds the 50.
    std::string april;  // activity B in April
    const char* currency;
  };
  const Case cases[] = {
      {0, "T23525 - T4026", "", ""},
      {1, "T23526 - T4026", ReportNumber(50), "USD"},
      {2, "T23527 - T4026", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    m_f.Lv().SetEvalProcessVal(c.kind);
    ZRLVCashFlowVorgaengeRPTInt source(&m_f.Lv());
    source.InitializeForReport();
    EXPECT_EQ(ReportField(source, 23796, 0), c.title);
    const Rows rows = Activities(source, {23023});
    // Only one field is read here, so index 1 is March and index 2 April.
    EXPECT_EQ(rows[1][2], "Apr 2026=" + c.april);
    // A bucket made by hand, with the first and last day of April set, so that GetWert can be
    // asked directly for the currency, which the report text does not show.
    ZRValuePerTimeUnitItem april(ZRDate(2026, 4, 1), ZRValuePerTimeUnitItem::MONTH, 0);
    april.SetStartDate(ZRDate(2026, 4, 1));
    april.SetEndDate(ZRDate(2026, 4, 30));
    EXPECT_EQ(source.GetWert(m_b, &april).GetCurrency(), c.currency);
  }
}

TEST_F(ActivityCashFlow, ActivityHeaderFields) {
  m_f.Lv().SetName("Hall");
  m_f.Lv().SetEvalBoQCurrency("EUR");
  m_f.Lv().SetEvalCTKCatCurrency("CHF");
  m_f.Lv().SetEvalCTKVal(3);
  m_f.Lv().SetEvalQty(1);
  // 23686 is answered only for an order LV; with this kind it gives the quantity setting 1.
  m_f.Lv().kind = TimeLineKind::Auftrag;
  ZRLVCashFlowVorgaengeRPTInt source(&m_f.Lv());
  source.InitializeForReport();
  struct Case {
    unsigned field;
    std::string value;
  };
  const Case cases[] = {
      {23375, "2"},          {23376, ""},           {23667, ReportNumber(0)}, {23668, ReportNumber(3)},
      {23669, ReportNumber(0)}, {23670, ReportNumber(0)}, {23671, "CHF"},        {23672, "EUR"},
      {23686, ReportNumber(1)}, {5335, "Hall"},      {8997, "EUR"},           {9817, "0"},  // quantity type 9
      {7707, ReportNumber(0)}, {4506, ""},          {7437, ""},              {23023, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportField(source, c.field, 0), c.value) << c.field;
  // The order LV declares 23686; a kind of none of the seven answers the empty text for 23375.
  const ZRRefObjectDescriptionItem* root = source.GetRefObjectDescription()->GetObjectDescriptionTree();
  bool declared = false;
  for (int i = 0; i < root->GetItemCount(); ++i) declared = declared || root->GetItemAt(i)->GetId() == 23686u;
  EXPECT_TRUE(declared);
  m_f.Lv().kind = TimeLineKind::None;
  EXPECT_EQ(ReportField(source, 23375, 0), "");
}

TEST_F(ActivityCashFlow, OrderFieldsAndTheFinalSheetSource) {
  m_f.Lv().kind = TimeLineKind::Auftrag;
  m_f.Root().completionPossible = false;
  ZRLVCashFlowVorgaengeRPTInt order(&m_f.Lv());
  order.InitializeForReport();
  // Without a valid key date the completion is not asked.
  EXPECT_EQ(Activities(order, {23831})[0][0], "");
  // The date is now valid and completionPossible is false, so the field changes from empty to the
  // text 23832.
  m_f.Lv().GetLVGrunddaten()->SetStichtagNeu(ZRDate(2026, 4, 1));
  EXPECT_EQ(Activities(order, {23831})[0][0], "T23832");
  // The key date stays set, so the empty answer comes from the kind alone: the field belongs to
  // order LVs.
  m_f.Lv().kind = TimeLineKind::Angebot;
  EXPECT_EQ(Activities(order, {23831})[0][0], "");

  // Made from a final sheet over prepared arrays: no header field, the buckets answer.
  ZRLVExEvalExtraction axis(&m_f.Lv());
  axis.CreateValuePerTimeUnitItemArrayForOnlyEvalUnit();
  ZRPtrArray<ZRModelObject*> rows;
  // B has distributed costs as well, but the sheet lists just the rows it is given, hence one row
  // below.
  rows.Add(m_a);
  // The LV is null and the two arrays are passed by address; both are declared earlier and so
  // outlive the sheet.
  ZRLVCashFlowVorgaengeRPTInt sheet(nullptr, &m_f.Root(), 0, &rows, &axis.GetItemArray());
  sheet.InitializeForReport();
  for (unsigned field : {9817u, 8997u, 5335u, 23375u}) EXPECT_EQ(ReportField(sheet, field, 0), "") << field;
  const Rows sheetRows = Activities(sheet, {23023});
  ASSERT_EQ(sheetRows.size(), 1u);
  EXPECT_EQ(sheetRows[0][1], "Mar 2026=" + ReportNumber(3));
  // Two entries remain in the description, as the header fields that need an LV are not declared
  // here.
  EXPECT_EQ(sheet.GetRefObjectDescription()->GetObjectDescriptionTree()->GetItemCount(), 2);

  // No LV: only the key of the calculation currency.
  ZRLVCashFlowVorgaengeRPTInt none;
  none.InitializeForReport();
  EXPECT_EQ(ReportField(none, 8997, 0), "EUR");
  EXPECT_EQ(ReportField(none, 5335, 0), "");
  // The title comes from the resource text and not from the LV, so it is there even without one.
  EXPECT_EQ(Sum(none)[0], "All activities");
}

}  // namespace evaluation_cash_flow_report_test
