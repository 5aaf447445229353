// The report data source over the previous values of an LV: the rows of a
// chain of previous-value LVs, the header fields, the lists of a row (main
// cost types, cost types, currencies, time buckets) and what a report run
// leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/ScopedSwitch.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVVorwertInterface.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/Host.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRException.h"
#include "tools/ReportEngine.h"
#include "positions/ZRLVPosition.h"

namespace lvkinds_vorwert_report_test {

using namespace korvel::test;

namespace {

// The item with the id at or below the item (pre-order), null when none.
const ZRRefObjectDescriptionItem* FindElement(const ZRRefObjectDescriptionItem* item, unsigned id) {
  if (!item || item->GetId() == id) return item;
  for (int i = 0; i < item->GetItemCount(); ++i)
    if (const ZRRefObjectDescriptionItem* found = FindElement(item->GetItemAt(i), id)) return found;
  return nullptr;
}

class VorwertReport : public CostFixture {
 protected:
  VorwertReport() : CostFixture(LvKind::Angebot) {
    m_b = m_project.AddSpyLV(LvKind::Vorwert, "B");
    m_c = m_project.AddSpyLV(LvKind::Vorwert, "C");
    for (ZRLV* lv : {m_b, m_c}) Spy(lv)->realLoad = true;
    m_b1 = Add(m_b, "B.1");
    Add(m_b, "B.2");  // used by nobody
    m_c1 = Add(m_c, "C.1");
    LineOn(m_c1, m_mat, 4);
    // 01.20 uses B.1, which uses C.1: a chain A -> B -> C.
    m_pos2->SetLVMenge(ZRNumber(10), 0);
    m_pos2->SetVorwertPtr(m_b1, 1);
    m_b1->SetVorwertPtr(m_c1, 1);
    m_lv->GetLVGrunddaten()->AddVorwert(m_b);
    m_b->GetLVGrunddaten()->AddVorwert(m_c);
    m_c1->SetLieferantenNr("L-1");
    // The offer LV is calculated for real: its positions carry the costs they take over.
    Spy(m_lv)->realCalc = true;
    m_lv->MustRecalc(m_lv, 5701, nullptr);
  }
  ~VorwertReport() override {
    m_pos2->SetVorwertPtr(nullptr, 1);
    m_b1->SetVorwertPtr(nullptr, 1);
  }
  static ZRLVPosition* Add(ZRLV* lv, const char* oz) {
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(oz);
    tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
    return pos;
  }
  static std::string Field(ZRLVVorwertInterface& source, unsigned id) {
    ZRString name;
    EXPECT_EQ(source.GotoChild(id, nullptr), 1);
    return source.GetValue(name, "");
  }
  // The values of the fields for every entry of the list.
  static std::vector<std::vector<std::string>> List(ZRLVVorwertInterface& source, unsigned list,
                                                    std::vector<unsigned> fields) {
    std::vector<std::vector<std::string>> out;
    source.GotoChild(list, nullptr);
    for (source.Reset(); !source.IsDone(); source.Next()) {
      std::vector<std::string> values;
      for (unsigned id : fields) values.push_back(Field(source, id));
      source.GotoParent(list);
      out.push_back(values);
    }
    return out;
  }
  ZRLV* m_b = nullptr;
  ZRLV* m_c = nullptr;
  ZRLVPosition* m_b1 = nullptr;
  ZRLVPosition* m_c1 = nullptr;
};

TEST_F(VorwertReport, AChainGivesTheUsedPositionsOfEachPreviousValueLvOnce) {
  ZRLVVorwertInterface source(m_lv);
  EXPECT_EQ(source.GetInterfaceId(), 7241u);
  source.InitializeForReport();
  source.InitializeForReport();  // again: the same rows, not twice as many
  const auto rows = List(source, 4670, {2826, 12117, 4729});
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"B.1", "B", ZRNumber(10).GetTextWithFormat("")},
                                                        {"C.1", "C", ZRNumber(10).GetTextWithFormat("")}}));
}

TEST_F(VorwertReport, AnLvWithoutPreviousValuesHasNoRowsButItsHeader) {
  ZRLV* plain = m_project.AddSpyLV(LvKind::Plain, "Ohne");
  ZRLVVorwertInterface source(plain);
  source.InitializeForReport();
  source.GotoChild(4670, nullptr);
  source.Reset();
  EXPECT_TRUE(source.IsDone());
  EXPECT_EQ(Field(source, 5335), "Ohne");
  EXPECT_EQ(Field(source, 9817), plain->GetMengenTyp() == 0 ? "1" : "0");
  EXPECT_EQ(Field(source, 8997), "EUR");
  // Any id is accepted; one that no list or field has answers empty.
  EXPECT_EQ(Field(source, 99999), "");
}

TEST_F(VorwertReport, TheListsOfARow) {
  ZRLVVorwertInterface source(m_lv);
  source.InitializeForReport();
  source.GotoChild(4670, nullptr);
  source.Reset();
  source.Next();  // C.1, which carries the estimate
  ASSERT_FALSE(source.IsDone());
  ASSERT_EQ(source.GetCurrentVorwert()->GetOrdnungsZahl(), "C.1");
  // 10 uses of 4 m2 material at 35 each.
  const std::string cost = ZRNumber(1400).GetTextWithFormat("");
  EXPECT_EQ(Field(source, 4859), cost);
  using Rows = std::vector<std::vector<std::string>>;
  // The main cost types of the structure, each with the row's costs.
  EXPECT_EQ(List(source, 7012, {7027, 7024}), (Rows{{"LOHN kurz", ""}, {"MAT kurz", cost}, {"NU kurz", ""}}));
  // The cost types the row has costs of, with their unit.
  EXPECT_EQ(List(source, 4905, {4730, 4045, 5317}), (Rows{{"MAT", "m2", cost}}));
  // One row per currency, then the sums over all, the foreign and the own
  // currencies: no value in the currency itself, the sum in KAW.
  EXPECT_EQ(List(source, 9908, {12158, 13700, 13701}),
            (Rows{{"EUR", cost, cost}, {"", "", cost}, {"", "", ""}, {"", "", cost}}));
  // The material fields answer though the description lacks them.
  ScopedSwitch off("WithMaterialSpecials", false);
  EXPECT_EQ(Field(source, 19265), "L-1");
}

TEST_F(VorwertReport, AStartItemTakesThePlaceOfEachBreakdown) {
  // The walk for B and for C runs over the start item's subtree.
  ZRLVVorwertInterface source(m_lv, m_c1);
  source.InitializeForReport();
  EXPECT_EQ(List(source, 4670, {2826, 12117}), (std::vector<std::vector<std::string>>{{"C.1", "B"}, {"C.1", "C"}}));
  // Outside the rows there is no current previous value.
  EXPECT_THROW(source.GetCurrentVorwert(), ZRException);
}

TEST_F(VorwertReport, TheTimeBucketsOfTheLvWithTheirCurrencies) {
  korvel::host::SetResourceString(15510, "Gesamt");
  // The LV's range lies within its schedule.
  auto* schedule = new ZRTimeSchedule;
  m_project.AdoptBO(schedule);
  schedule->CreateRootItem("P")->SetDates(ZRDate(2026, 1, 1), ZRDate(2026, 12, 31));
  m_lv->GetLVGrunddaten()->SetTimeSchedule(schedule);
  m_lv->SetLVStartDate(ZRDate(2026, 3, 4));
  m_lv->SetLVEndDate(ZRDate(2026, 3, 5));
  m_lv->SetEvaluationUnit(0);
  ZRLVVorwertInterface source(m_lv);
  source.InitializeForReport();
  source.GotoChild(4670, nullptr);
  source.Reset();
  // Two days and the total; nothing was distributed over them, and no
  // currency has values in them.
  std::vector<std::vector<std::string>> buckets;
  source.GotoChild(23088, nullptr);
  for (source.Reset(); !source.IsDone(); source.Next()) {
    buckets.push_back({Field(source, 23051), Field(source, 23365), Field(source, 23089), Field(source, 23052)});
    EXPECT_TRUE(List(source, 23378, {23414}).empty());
    source.GotoParent(23088);
  }
  EXPECT_EQ(buckets, (std::vector<std::vector<std::string>>{
                         {"04.03.2026", "5", "", ""}, {"05.03.2026", "5", "", ""}, {"Gesamt", "5", "", ""}}));
  // The header answers the LV's range and unit.
  EXPECT_EQ(Field(source, 23382), "0");
  EXPECT_EQ(Field(source, 23381), ZRDate(2026, 3, 4).Format(ZRString()));
}

// The list of the id among the record's lists; null when the run did not enter it.
const korvel::report::ReportList* ListOf(const korvel::report::ReportRecord& record, unsigned id) {
  for (const korvel::report::ReportList& list : record.lists)
    if (list.id == id) return &list;
  return nullptr;
}

TEST_F(VorwertReport, TheReportEngineWalksTheNestedLists) {
  ZRLVVorwertRefObjDescr description;
  ZRLVVorwertInterface source(m_lv);
  source.SetRefObjectDescription(&description);
  EXPECT_EQ(source.GetRefObjectDescription(), &description);
  const korvel::report::ReportRun run = korvel::report::RunReport(source);
  const korvel::report::ReportList* rows = ListOf(run.top, 4670);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->rows.size(), 2u);
  EXPECT_FALSE(rows->capped);
  // C.1's currency rows, each with the main cost types of the structure.
  const korvel::report::ReportList* currencies = ListOf(rows->rows[1], 9908);
  ASSERT_NE(currencies, nullptr);
  ASSERT_EQ(currencies->rows.size(), 4u);
  for (const korvel::report::ReportRecord& currency : currencies->rows) {
    const korvel::report::ReportList* types = ListOf(currency, 7012);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->rows.size(), 3u);
  }
  const korvel::report::ReportList* costTypes = ListOf(rows->rows[1], 4905);
  ASSERT_NE(costTypes, nullptr);
  EXPECT_EQ(costTypes->rows.size(), 1u);
}

TEST_F(VorwertReport, AReportRunChangesNothingStored) {
  for (ZRLV* lv : {m_lv, m_b, m_c}) lv->SetModified(0);
  for (ZRLVPosition* pos : {m_b1, m_c1}) pos->SetModified(0);
  ZRLVVorwertInterface source(m_lv);
  source.InitializeForReport();
  List(source, 4670, {2826, 4859, 4729});
  for (ZRLV* lv : {m_lv, m_b, m_c}) EXPECT_FALSE(lv->IsModified());
  for (ZRLVPosition* pos : {m_b1, m_c1}) EXPECT_FALSE(pos->IsModified());
}

TEST_F(VorwertReport, TheDescriptionHoldsTheMaterialFieldsOnlyWithTheSwitch) {
  for (bool on : {false, true}) {
    ScopedSwitch material("WithMaterialSpecials", on);
    ZRLVVorwertRefObjDescr description;
    EXPECT_EQ(description.GetRefObjectId(), 7241u);
    const ZRRefObjectDescriptionItem* root = description.GetObjectDescriptionTree();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetItemCount(), 20);
    const ZRRefObjectDescriptionItem* rows = FindElement(root, 4670);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetKind(), ZRRefObjectDescriptionItem::eList);
    EXPECT_EQ(FindElement(rows, 19265) != nullptr, on);
    for (unsigned list : {7012u, 4905u, 9908u, 23088u, 23378u}) {
      const ZRRefObjectDescriptionItem* sub = FindElement(rows, list);
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub->GetKind(), ZRRefObjectDescriptionItem::eList);
    }
    // The currency rows have their own list of main cost types.
    const ZRRefObjectDescriptionItem* currencyTypes = FindElement(FindElement(rows, 9908), 7012);
    ASSERT_NE(currencyTypes, nullptr);
    EXPECT_EQ(currencyTypes->GetParentId(), 9908u);
    EXPECT_NE(FindElement(currencyTypes, 13759), nullptr);
  }
}

}  // namespace

}  // namespace lvkinds_vorwert_report_test
