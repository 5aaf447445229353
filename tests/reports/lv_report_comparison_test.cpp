// The rows of an LV comparison and the LV report's fields of the comparison
// bands: the quantity texts of a row, the column bits and names of the
// header, the report name and type kept in the settings, and the row fields
// of the compared, new and deleted rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "common/ScratchDir.h"
#include "evaluation/ZRLVVerglItem.h"
#include "fields/ZRLVInterface.h"
#include "platform/Host.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVRoot.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRRegistry.h"

namespace reports_lv_report_comparison_test {

using namespace korvel::test;

namespace {

class LvComparisonRows : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
    for (unsigned id = 22312; id <= 22318; ++id) korvel::host::SetResourceString(id, "T" + std::to_string(id) + " ");
    ZRRegistry::SetSettingsFile(ZRString(m_dir.Path() + "/settings.reg"));
  }
  void TearDown() override {
    ZRRegistry::SetSettingsFile(ZRString());
    korvel::host::SetMessageBoxHook(m_previousBox);
    korvel::host::ClearResourceStrings();
  }
  // The field in the band at the row index (headers at any index).
  std::string Field(ZRLV* lv, unsigned band, int row, unsigned id) {
    ZRLVInterface fields(lv);
    ZRLVReportInterface source(&fields);
    source.InitializeForReport();
    source.GotoChild(band, nullptr);
    source.Reset();
    for (int i = 0; i < row; ++i) source.Next();
    source.GotoChild(id, nullptr);
    ZRString oz;
    const std::string text(source.GetValue(oz, ZRString("#0,00")));
    source.GotoParent(band);
    return text;
  }

  korvel::host::MessageBoxHook m_previousBox;
  ScratchDir m_dir;
  OptionScope m_options;
  LvProject m_project;
};

}  // namespace

TEST_F(LvComparisonRows, QuantityTextsByQuantityType) {
  ZRLV* order = m_project.AddAnyLV(LvKind::Auftrag, "AU");
  ZRLVRoot root;
  root.SetLv(order);
  ZRLVLeistungsItem* item = &root;
  ZRLVVerglItem row;
  // A new row has no quantity type: every quantity text is empty.
  EXPECT_EQ(row.GetMngTyp(), 255);
  EXPECT_EQ(row.GetMngTypVergl(), 255);
  EXPECT_EQ(row.GetPEOrg(), ' ');
  row.SetMenge(ZRNumber(1.5));
  EXPECT_EQ(std::string(row.GetTxtMenge()), "");
  EXPECT_EQ(std::string(row.GetTxtMngTyp()), "");
  EXPECT_EQ(std::string(row.GetMengenText()), "");
  struct Case {
    unsigned char type;
    bool withItem;
    const char* label;
  };
  const Case cases[] = {
      {0, true, "T22312 "}, {0, false, ""},         {1, true, "T22315 "},  // an order LV's VA quantity
      {1, false, ""},       {2, true, ""},          {3, true, ""},         {4, true, "T22317 "},
      {5, true, "T22316 "}, {6, false, "T22318 "},
  };
  for (const Case& c : cases) {
    row.SetMngTyp(c.type);
    row.SetItemPtr(c.withItem ? item : nullptr);
    EXPECT_EQ(std::string(row.GetTxtMngTyp()), c.label) << int(c.type);
    EXPECT_EQ(std::string(row.GetTxtMenge()), "1,500") << int(c.type);
    EXPECT_EQ(std::string(row.GetMengenText()), std::string(c.label) + "1,500") << int(c.type);
  }
  // No valid quantity: the label alone.
  row.SetMenge(ZRNumber());
  EXPECT_EQ(std::string(row.GetMengenText()), "T22318 ");
  // The unit is read, never owned.
  ZRUnit unit;
  unit.SetUnit("m2");
  row.SetEinheit(&unit);
  EXPECT_EQ(std::string(row.GetEinheit()), "m2");
}

TEST_F(LvComparisonRows, ReportFieldsOfTheComparisonBands) {
  ZRLV* lv = m_project.AddAnyLV(LvKind::Plain, "Basis");
  ZRLV* compared = m_project.AddAnyLV(LvKind::Angebot, "Vergleich");
  ZRLVVerglItem a, b, other, added;
  a.SetOZ("01.10");
  a.SetKT("Mauerwerk");
  a.SetLVTyp("B");
  a.m_further[0] = 1;
  other.m_further[2] = 0;
  a.SetVerglItemPtr(&other);
  a.SetEpVTW(ZRCurrencyNumber(ZRNumber(12.5), "EUR"));
  a.SetP1("P1");
  a.SetP2("P2");
  a.SetLT("Lang");
  a.SetPE("St");
  a.SetEktKAW(ZRCurrencyNumber(ZRNumber(4), "EUR"));
  a.SetGktKAW(ZRCurrencyNumber(ZRNumber(5), "EUR"));
  a.SetFreeString("frei");
  a.SetFreeNumberTRW(ZRCurrencyNumber(ZRNumber(6), "CHF"));
  a.SetMngTyp(6);
  a.SetMenge(ZRNumber(1.5));
  ZRUnit unit;
  unit.SetUnit("m2");
  a.SetEinheit(&unit);
  b.SetLVTyp("B");
  b.m_further[0] = 1;  // no counterpart
  added.SetOZ("09");
  added.SetFreeNumber(ZRNumber(3));
  ZRPtrArray<ZRLVVerglItem*> rows, news, deleted;
  rows.Add(&a);
  rows.Add(&b);
  rows.Add(nullptr);
  news.Add(&added);
  lv->SetVerglItems(rows, news, deleted, 4 | 1024, "Vergleich", "LV-Menge", "VA-Menge", compared);
  struct Case {
    unsigned band;
    int row;
    unsigned id;
    const char* expected;
  };
  const Case cases[] = {
      // Column bits: 22296, 22297 and 22339 all ask bit 4.
      {22280, 0, 22296, "1"},
      {22280, 0, 22297, "1"},
      {22280, 0, 22339, "1"},
      {22280, 0, 22300, "0"},
      {22280, 0, 24003, "1"},
      {22280, 0, 24004, "0"},
      {22592, 0, 22304, "Vergleich"},
      {22593, 0, 22305, "LV-Menge"},
      {22280, 0, 22306, "VA-Menge"},
      {22280, 0, 22281, "01.10"},
      {22280, 0, 22282, "Mauerwerk"},
      {22280, 0, 23976, "12,50"},
      {22280, 0, 23977, ""},
      {22280, 0, 22289, "P1"},
      {22280, 0, 22290, "P2"},
      {22280, 0, 22292, "m2"},
      {22280, 0, 22293, "Lang"},
      {22280, 0, 22294, "B"},
      {22280, 0, 22302, "T22318 "},
      {22280, 0, 22303, "1,500"},
      {22280, 0, 22338, "St"},
      {22280, 0, 23978, "4,00"},
      {22280, 0, 23979, "5,00"},
      {22280, 0, 24005, "frei"},
      {22280, 0, 24007, "6,00"},
      {22280, 1, 22289, ""},
      // A "B" row whose counterpart's third value is 0; one without counterpart answers "1".
      {22280, 0, 22595, "0"},
      {22280, 1, 22595, "1"},
      // A null row and a row past the end fall through to the LV-level fields.
      {22280, 2, 22281, ""},
      {22592, 0, 22281, "09"},
      {22592, 0, 24006, "3,00"},
      {22592, 1, 22281, ""},
      {22593, 0, 22281, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(lv, c.band, c.row, c.id), c.expected) << c.band << "/" << c.id;
  // The category of the compared LV, empty without one.
  ASSERT_NE(compared->GetCategory(), nullptr);
  EXPECT_EQ(Field(lv, 22592, 0, 24014), std::string(compared->GetCategory()->GetName()));
  EXPECT_FALSE(Field(lv, 22592, 0, 24014).empty());
  other.m_further[2] = 7;
  EXPECT_EQ(Field(lv, 22280, 0, 22595), "1");
  a.SetLVTyp("N");
  other.m_further[2] = 0;
  EXPECT_EQ(Field(lv, 22280, 0, 22595), "1");
  const ZRPtrArray<ZRLVVerglItem*> none;
  lv->SetVerglItems(none, none, none, 0, "", "", "", nullptr);
  EXPECT_EQ(Field(lv, 22280, 0, 24014), "");
}

TEST_F(LvComparisonRows, ReportNameAndTypeAreReadFromTheSettingsAndNothingIsCreated) {
  ZRLV* lv = m_project.AddAnyLV(LvKind::Plain, "Basis");
  const std::string file = m_dir.Path() + "/settings.reg";
  EXPECT_EQ(Field(lv, 22280, 0, 22321), "");
  EXPECT_EQ(Field(lv, 22280, 0, 22322), "");
  EXPECT_FALSE(std::filesystem::exists(file));
  ZRRegistry key(ZRRegistry::kVendorUser, ZRString("LV-Vergleich"));
  ASSERT_TRUE(key.SetValue("Berichtsname", ZRString("Preisspiegel <b>")));
  EXPECT_EQ(Field(lv, 22280, 0, 22321), "Preisspiegel <b>");
  EXPECT_EQ(Field(lv, 22280, 0, 22322), "");
}

}  // namespace reports_lv_report_comparison_test
