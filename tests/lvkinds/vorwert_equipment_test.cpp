// The equipment evaluation of previous values and its report data source:
// equipment records of positions with a previous-value total, currency totals
// of groups and of the LV, the rows' fields as the report engine reads them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "evaluation/ZRLVExGeraete.h"
#include "lvkinds/ZRLVVWGeraeteAuswInterface.h"
#include "lvkinds/ZRLVVWGeraeteAuswItem.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "tools/ReportEngine.h"

namespace lvkinds_vorwert_equipment_test {

using namespace korvel::test;

namespace {

class VorwertEquipment : public CostFixture {
 protected:
  VorwertEquipment() {
    korvel::host::SetResourceString(16538, "Summe LV");
    m_eur = new ZRCurrency;
    m_eur->IncrRefCounter();
    m_eur->SetKey("EUR");
    m_project.GetDatabase()->Save(m_eur);
    // 01.10: a "U2" record of 12 CHF x 2 listed after an "N" record of 5 EUR x 4.
    m_pos->SetKurzText("Bagger");
    m_pos->SetEinheit(m_m2);
    m_pos->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(10)));
    Equip(m_records[0], "U2", m_chf, 2);
    Equip(m_records[1], "N", m_eur, 4);
    // 01.20: one "N" record of 100 CHF x 3.
    m_pos2->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(1)));
    Equip(Record(m_pos2, 1, ZRNumber(100)), "N", m_chf, 3);
    // A record of another mark and a position without total give nothing.
    Record(m_pos2, 2, ZRNumber(7))->SetKennzeichen("X");
    auto* noTotal = new ZRLVPosition;
    noTotal->SetOrdnungsZahl("02.10");
    m_lv->GetLVItemTree()->AddChild(m_root, noTotal);
    Equip(Record(noTotal, 1, ZRNumber(9)), "N", m_chf, 1);
  }
  ~VorwertEquipment() override { m_eur->Delete(); }
  static void Equip(ZRLVBasisdatenIpd* record, const char* mark, ZRCurrency* currency, double pieces) {
    record->SetKennzeichen(mark);
    record->SetWaehrung(currency);
    record->SetAnzahlGeraete(ZRNumber(pieces));
  }
  static ZRNumber Kaw(double value, const char* currency) {
    return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(ZRNumber(value), currency)).GetValue();
  }
  // The text of a field of the current row.
  static std::string Field(ZRLVVWGeraeteAuswInterface& source, unsigned id) {
    ZRString name;
    if (!source.GotoChild(id, nullptr)) return "<no row>";
    return source.GetValue(name, "");
  }
  ZRCurrency* m_eur = nullptr;
};

TEST_F(VorwertEquipment, RecordRowsPrecedeTheTotalsOfTheirGroupAndTheLv) {
  ZRLVExGeraete extraction(m_root);
  extraction.CreateAuswertungsItemArray();
  ZRPtrArray<ZRModelObject*>& rows = *extraction.GetAuswertungsItemArray();
  struct Expected {
    const ZRLVLeistungsItem* item;
    int type;
    const char* mark;
    double total;
    const char* currency;
  };
  const Expected expected[] = {
      {m_pos, 0, "N", 20, "EUR"},    {m_pos, 1, "U2", 24, "CHF"},  {m_pos2, 0, "N", 300, "CHF"},
      {m_group, 2, "", 324, "CHF"},  {m_group, 3, "", 20, "EUR"},  {m_root, 4, "", 324, "CHF"},
      {m_root, 5, "", 20, "EUR"},
  };
  ASSERT_EQ(rows.GetSize(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < rows.GetSize(); ++i) {
    SCOPED_TRACE(i);
    auto* row = dynamic_cast<ZRLVVWGeraeteAuswItem*>(rows.GetAt(i));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetItem(), expected[i].item);
    EXPECT_EQ(row->GetType(), expected[i].type);
    EXPECT_EQ(row->GetKennzeichenBD(), expected[i].mark);
    EXPECT_EQ(row->GetGesamtwert().GetValue(), ZRNumber(expected[i].total));
    EXPECT_EQ(row->GetGesamtwert().GetCurrency(), expected[i].currency);
  }
  // The first total row of a group carries the total of all its currencies in KAW.
  auto* groupTotal = dynamic_cast<ZRLVVWGeraeteAuswItem*>(rows.GetAt(3));
  EXPECT_EQ(groupTotal->GetGesamtwertKAW().GetValue(), Kaw(324, "CHF") + ZRNumber(20));
  auto* further = dynamic_cast<ZRLVVWGeraeteAuswItem*>(rows.GetAt(4));
  EXPECT_TRUE(further->GetGesamtwertKAW().IsEmpty());
  further->SetGesamtwertKAW(ZRCurrencyNumber(ZRNumber(5), "EUR"));
  EXPECT_TRUE(further->GetGesamtwertKAW().IsEmpty());
}

TEST_F(VorwertEquipment, RecordsOfOneMarkAreAllListedAndGroupsWithoutValuesHaveNoTotals) {
  // A second "N" record of 01.20 after its first; a group without equipment.
  Equip(Record(m_pos2, 3, ZRNumber(10)), "N", m_eur, 1);
  auto* empty = new ZRLVGroup;
  empty->SetOrdnungsZahl("03");
  m_lv->GetLVItemTree()->AddChild(m_root, empty);
  auto* plain = new ZRLVPosition;
  plain->SetOrdnungsZahl("03.10");
  m_lv->GetLVItemTree()->AddChild(empty, plain);
  ZRLVExGeraete extraction(m_root);
  extraction.CreateAuswertungsItemArray();
  std::vector<std::string> rows;
  ZRNumber chf, eur;
  for (ZRModelObject* o : *extraction.GetAuswertungsItemArray()) {
    auto* row = dynamic_cast<ZRLVVWGeraeteAuswItem*>(o);
    ASSERT_NE(row, nullptr);
    rows.push_back(std::string(row->GetItem()->GetOrdnungsZahl()) + ":" + std::to_string(row->GetType()) + ":" +
                   std::string(row->GetGesamtwert().GetCurrency()));
    if (row->GetType() <= 1) (row->GetGesamtwert().GetCurrency() == "CHF" ? chf : eur) += row->GetGesamtwert().GetValue();
  }
  // Both records of the mark are listed, the earlier first, so the rows add up to the totals.
  EXPECT_EQ(rows, (std::vector<std::string>{"01.10:0:EUR", "01.10:1:CHF", "01.20:0:CHF", "01.20:1:EUR", "01:2:CHF",
                                            "01:3:EUR", ":4:CHF", ":5:EUR"}));
  EXPECT_EQ(chf, ZRNumber(324));
  EXPECT_EQ(eur, ZRNumber(30));
  auto* groupEur = dynamic_cast<ZRLVVWGeraeteAuswItem*>(extraction.GetAuswertungsItemArray()->GetAt(5));
  EXPECT_EQ(groupEur->GetGesamtwert().GetValue(), ZRNumber(30));
}

TEST_F(VorwertEquipment, TheReportShowsRecordAndTotalRowsByElementId) {
  ZRLVVWGeraeteAuswInterface source(m_lv);
  EXPECT_EQ(source.GetInterfaceId(), 16556u);
  ZRLVVWGeraeteAuswRefObjDescr description;
  source.SetRefObjectDescription(&description);
  EXPECT_EQ(source.GetRefObjectDescription(), &description);
  EXPECT_EQ(source.GetBO(), m_lv);
  // The LV is saved, so that the report can show it reads without changing anything.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  std::vector<bool> recordsModified;
  for (ZRLVBasisdatenIpd* record : m_records) recordsModified.push_back(record->IsModified());

  source.InitializeForReport();
  source.InitializeForReport();  // again: the same rows, not twice as many
  source.GotoParent(7348);
  source.Reset();
  std::vector<std::vector<std::string>> seen;
  const unsigned ids[] = {16530, 16531, 16532, 16533, 16534, 16535, 16536, 16537, 21056, 21057, 16564, 16565, 16566};
  for (; !source.IsDone(); source.Next()) {
    std::vector<std::string> fields;
    for (unsigned id : ids) fields.push_back(Field(source, id));
    seen.push_back(fields);
  }
  ASSERT_EQ(seen.size(), 7u);
  const std::string chf300 = ZRCurrencyNumber(ZRNumber(300), "CHF").FormatPicture("");
  const std::string chf100 = ZRCurrencyNumber(ZRNumber(100), "CHF").FormatPicture("");
  const std::string kaw300 = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(ZRNumber(300), "CHF")).FormatPicture("");
  // A first record row: OZ, designation, total quantity and unit of the position.
  EXPECT_EQ(seen[0][0], "01.10");
  EXPECT_EQ(seen[0][1], "Bagger");
  EXPECT_EQ(seen[0][2], ZRNumber(10).GetTextWithFormat(""));
  EXPECT_EQ(seen[0][3], "m2");
  // A further record row: only the record's mark, number and values.
  EXPECT_EQ(seen[1][0], "");
  EXPECT_EQ(seen[1][1], "");
  EXPECT_EQ(seen[1][2], "");
  EXPECT_EQ(seen[1][4], "U2");
  EXPECT_EQ(seen[1][6], ZRNumber(2).GetTextWithFormat(""));
  // 100 CHF times 3 pieces, and its conversion.
  EXPECT_EQ(seen[2][5], chf100);
  EXPECT_EQ(seen[2][7], chf300);
  EXPECT_EQ(seen[2][9], kaw300);
  // The group's totals, then the LV's: the first with resource 16538 as OZ.
  EXPECT_EQ((std::vector<std::string>{seen[3][10], seen[3][11], seen[3][12]}), (std::vector<std::string>{"1", "0", "0"}));
  EXPECT_EQ((std::vector<std::string>{seen[4][10], seen[4][12]}), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(seen[5][0], "Summe LV");
  EXPECT_EQ(seen[5][1], "");
  EXPECT_EQ((std::vector<std::string>{seen[5][11], seen[5][12]}), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(seen[6][0], "");
  EXPECT_EQ((std::vector<std::string>{seen[6][11], seen[6][12]}), (std::vector<std::string>{"1", "1"}));

  // After the last row there is no row to select.
  EXPECT_TRUE(source.IsDone());
  EXPECT_EQ(source.GotoChild(16530, nullptr), 0);
  // Reading changed nothing stored.
  EXPECT_FALSE(m_lv->IsModified());
  for (std::size_t i = 0; i < m_records.size(); ++i) EXPECT_EQ(m_records[i]->IsModified(), recordsModified[i]);
}

TEST_F(VorwertEquipment, TheReportEngineListsEveryRowWithItsFields) {
  ZRLVVWGeraeteAuswInterface source(m_lv);
  ZRLVVWGeraeteAuswRefObjDescr description;
  source.SetRefObjectDescription(&description);
  const korvel::report::ReportRun run = korvel::report::RunReport(source);
  ASSERT_EQ(run.top.lists.size(), 1u);
  const korvel::report::ReportList& rows = run.top.lists[0];
  EXPECT_EQ(rows.id, 7348u);
  ASSERT_EQ(rows.rows.size(), 7u);
  for (const korvel::report::ReportRecord& row : rows.rows) EXPECT_EQ(row.fields.size(), 13u);
  EXPECT_EQ(rows.rows[5].fields[0], (std::pair<unsigned, std::string>{16530, "Summe LV"}));
}

TEST_F(VorwertEquipment, TheDescriptionListsTheRowsAndTheirFields) {
  ZRLVVWGeraeteAuswRefObjDescr description;
  EXPECT_EQ(description.GetRefObjectId(), 16556u);
  ZRRefObjectDescriptionItem* root = description.GetObjectDescriptionTree();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetId(), 16556u);
  EXPECT_EQ(root->GetKind(), ZRRefObjectDescriptionItem::eRoot);
  ASSERT_EQ(root->GetItemCount(), 1);
  ZRRefObjectDescriptionItem* list = root->GetItemAt(0);
  EXPECT_EQ(list->GetId(), 7348u);
  EXPECT_EQ(list->GetKind(), ZRRefObjectDescriptionItem::eList);
  std::vector<unsigned> fields;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    EXPECT_EQ(list->GetItemAt(i)->GetKind(), ZRRefObjectDescriptionItem::eValue);
    EXPECT_EQ(list->GetItemAt(i)->GetParentId(), 7348u);
    fields.push_back(list->GetItemAt(i)->GetId());
  }
  EXPECT_EQ(fields, (std::vector<unsigned>{16530, 16531, 16533, 16534, 16532, 16536, 16535, 21056, 16537, 21057,
                                           16564, 16565, 16566}));
}

}  // namespace

}  // namespace lvkinds_vorwert_equipment_test
