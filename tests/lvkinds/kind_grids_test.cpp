// The item and cost-estimate grids of the offer, order, previous-value, SF
// and SF component LVs: how many columns each grid offers, the item-table
// field id, sample rows with all their values, the LV's decimals in place of
// the markers and the columns the installation switches take away.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "common/LvFixture.h"
#include "lv/ZRLVDecimalsOption.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRTableColumn.h"

namespace lvkinds_kind_grids_test {

namespace {

using namespace korvel::test;

class KindGrids : public ::testing::Test {
 protected:
  // The configuration and the document factory are global. Clearing them before and after a test
  // keeps switches from leaking in from, or out to, other tests.
  KindGrids() { Reset(); }
  ~KindGrids() override { Reset(); }
  static void Reset() {
    theConfiguration.Clear();
    theDocFactory.ClearMenuCmdTemplates();
  }
  // Every switch that a row asks for is on.
  static void OfferEverything() {
    theConfiguration.Set("WithMaterialSpecials", true);
    theConfiguration.Set("WithQuellmarSpecials", true);
    theDocFactory.SetMenuCmdTemplate(34107, true);
  }
  static std::vector<int> FieldIds(const ZRArray<ZRTableColumnDescription>& columns) {
    std::vector<int> ids;
    for (int i = 0; i < columns.GetSize(); ++i) ids.push_back(columns.GetAt(i).fieldId);
    return ids;
  }
  // Gives a copy of the first column with the field id, or an empty optional when the grid lacks
  // it; callers assert on it before they dereference.
  static std::optional<ZRTableColumnDescription> Column(const ZRArray<ZRTableColumnDescription>& columns,
                                                        int fieldId) {
    for (int i = 0; i < columns.GetSize(); ++i)
      if (columns.GetAt(i).fieldId == fieldId) return columns.GetAt(i);
    return std::nullopt;
  }
  // The thirteen values of a row as the description carries them (the
  // choice value only for choice columns).
  static std::array<int, 13> Row(const ZRTableColumnDescription& d) {
    // The order must match the literal rows in SampleRowsCarryAllTheirValues: index 0 is the field
    // id used for the lookup, index 4 the decimals, index 6 the width.
    return {d.fieldId, d.textId,   d.colAttr2,  d.colType,   d.decimals,  d.alignment, d.width,
            d.flags,   d.colAttr8, d.selValue,  d.colAttr10, d.colAttr11, d.colAttr12};
  }

  LvProject m_project;
};

TEST_F(KindGrids, EachKindOffersAllItsRowsAndSetsItsItemTableFieldId) {
  // keyPlain is the key field with the switches off, keyMaterial the one with them on. They differ
  // for offer and order, 2830 against 11303, and agree for the other three kinds.
  struct Case {
    LvKind kind;
    int itemRows, kasRows, keyPlain, keyMaterial;
  };
  ZRLVDecimalsOption decimals;
  decimals.Read();
  for (const Case& c : {Case{LvKind::Angebot, 72, 18, 2830, 11303}, Case{LvKind::Auftrag, 68, 34, 2830, 11303},
                        Case{LvKind::Vorwert, 44, 16, 17661, 17661}, Case{LvKind::SFLV, 41, 17, 2830, 2830},
                        Case{LvKind::SFLVComp, 27, 16, 2830, 2830}}) {
    ZRLV* lv = m_project.AddAnyLV(c.kind);
    m_project.GetDatabase()->SetTypeFlag(1);
    ZRArray<ZRTableColumnDescription> items, lines;
    // First pass with the switches off; it serves the key field check alone.
    lv->InitItemTabDef(items);
    EXPECT_EQ(lv->GetItemTabKeyFieldId(), c.keyPlain) << lv->GetRuntimeClass()->m_className;
    OfferEverything();
    // Emptied so that the row count below covers the second pass alone.
    items.RemoveAll();
    lv->InitItemTabDef(items);
    lv->InitKasTabDef(lines);
    EXPECT_EQ(items.GetSize(), c.itemRows) << lv->GetRuntimeClass()->m_className;
    EXPECT_EQ(lines.GetSize(), c.kasRows) << lv->GetRuntimeClass()->m_className;
    EXPECT_EQ(lv->GetItemTabKeyFieldId(), c.keyMaterial) << lv->GetRuntimeClass()->m_className;
    // The choice column of units takes the LV's database.
    const auto unit = Column(items, 2829);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->colType, 10);
    EXPECT_EQ(unit->selValue, 7);
    EXPECT_EQ(unit->dbIndex, m_project.GetDatabase()->GetDbIdx());
    // Fixed decimals stay; a quantity marker becomes the LV's decimals.
    const auto ep = Column(lines, 5547);
    ASSERT_TRUE(ep);
    // The unit price column keeps 6 decimals in the two SF kinds and 8 in the other three.
    EXPECT_EQ(ep->decimals, c.kind == LvKind::SFLV || c.kind == LvKind::SFLVComp ? 6 : 8);
    const auto quantity = Column(items, 2827);
    ASSERT_TRUE(quantity);
    // The SF kinds are left out because their quantity column has fixed decimals, 5 in the sample
    // rows below, and no marker to replace.
    if (c.kind != LvKind::SFLV && c.kind != LvKind::SFLVComp) {
      EXPECT_EQ(quantity->decimals, decimals.GetDecimalsMenge());
    }
    // The next kind needs its first pass with the switches off. Without this the order LV would
    // meet the material switch left on by the offer LV and give 11303 where 2830 is expected.
    Reset();
  }
}

TEST_F(KindGrids, SampleRowsCarryAllTheirValues) {
  OfferEverything();
  struct Case {
    // item picks the grid: true for the item table, false for the cost-estimate lines.
    LvKind kind;
    bool item;
    std::array<int, 13> row;
  };
  ZRLVDecimalsOption decimals;
  decimals.Read();
  // Used for field 4859 of the previous-value LV, whose decimals follow the option; the SF
  // component LV has a fixed 2 in the same column.
  const int kosten = decimals.GetDecimalsKosten();
  // The same field can differ by kind: 4855 is 60 wide in the offer and 40 in the order, and has 8
  // decimals in both but 6 in the SF LV.
  const Case cases[] = {
      {LvKind::Angebot, true, {4855, 4855, 0, 3, 8, 2, 60, 2048, 0, 0, 1, 6, 1}},
      {LvKind::Angebot, true, {23896, 23896, 3, 1, 0, 0, -80, 0, 1, 0, 0, 8, 0}},
      {LvKind::Auftrag, true, {4855, 4855, 0, 3, 8, 2, 40, 2048, 0, 0, 1, 6, 1}},
      {LvKind::Auftrag, false, {5547, 5547, 0, 3, 8, 2, 60, 2048, 0, 0, 1, 8, 1}},
      {LvKind::SFLV, true, {2827, 8765, 0, 3, 5, 2, 60, 2048, 0, 0, 0, 8, 0}},
      {LvKind::SFLV, true, {4855, 4855, 0, 3, 6, 2, 60, 2048, 0, 0, 0, 8, 0}},
      {LvKind::SFLVComp, true, {2827, 8765, 0, 3, 5, 2, 100, 2048, 0, 0, 0, 8, 1}},
      {LvKind::Vorwert, false, {4859, 4859, 1, 3, kosten, 2, 60, 0, 0, 0, 0, 8, 0}},
      {LvKind::SFLVComp, false, {4859, 4859, 1, 3, 2, 2, 60, 0, 0, 0, 0, 8, 0}},
  };
  for (const Case& c : cases) {
    ZRLV* lv = m_project.AddAnyLV(c.kind);
    ZRArray<ZRTableColumnDescription> columns;
    if (c.item)
      lv->InitItemTabDef(columns);
    else
      lv->InitKasTabDef(columns);
    // The expected row brings its own search key, its first value.
    const auto d = Column(columns, c.row[0]);
    ASSERT_TRUE(d) << lv->GetRuntimeClass()->m_className << " " << c.row[0];
    EXPECT_EQ(Row(*d), c.row) << lv->GetRuntimeClass()->m_className << " " << c.row[0];
  }
}

TEST_F(KindGrids, WithoutMaterialSpecialsTheOfferGridsLackTheMaterialColumns) {
  ZRLV* offer = m_project.AddAnyLV(LvKind::Angebot);
  ZRArray<ZRTableColumnDescription> items, lines;
  offer->InitItemTabDef(items);
  offer->InitKasTabDef(lines);
  const std::vector<int> itemIds = FieldIds(items), lineIds = FieldIds(lines);
  // Three single ids and the nine from 19265 to 19273 make twelve columns that depend on this one
  // switch.
  std::vector<int> material{11302, 11303, 19541};
  for (int id = 19265; id <= 19273; ++id) material.push_back(id);
  for (int id : material) EXPECT_EQ(std::count(itemIds.begin(), itemIds.end(), id), 0) << id;
  EXPECT_EQ(std::count(lineIds.begin(), lineIds.end(), 13468), 0);
  // The same LV is asked again without being rebuilt, so the switch has to be read when a grid is
  // filled and not when the LV is created.
  theConfiguration.Set("WithMaterialSpecials", true);
  items.RemoveAll();
  lines.RemoveAll();
  offer->InitItemTabDef(items);
  offer->InitKasTabDef(lines);
  const std::vector<int> allIds = FieldIds(items), allLines = FieldIds(lines);
  // A count of exactly 1 also catches a column that is added twice.
  for (int id : material) EXPECT_EQ(std::count(allIds.begin(), allIds.end(), id), 1) << id;
  EXPECT_EQ(std::count(allLines.begin(), allLines.end(), 13468), 1);
}

}  // namespace

}  // namespace lvkinds_kind_grids_test
