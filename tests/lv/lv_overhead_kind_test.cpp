// The overhead-cost LV kind, the grid column tables and the level short cuts.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "common/LvFixture.h"
#include "lv/ZRLVGemeinkosten.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRModelObject.h"

namespace korvel::test::lv_overhead_kind_test {
namespace {

// Installation switches and menu templates are process-wide: each test starts
// and ends without them.
class GridScope {
 public:
  // The destructor runs even when an ASSERT leaves the test body early, so a switch set halfway
  // through does not reach the next test.
  GridScope() { Reset(); }
  ~GridScope() { Reset(); }
  static void Reset() {
    theConfiguration.Clear();
    theDocFactory.ClearMenuCmdTemplates();
  }
};

// Keeps the table order and any repeated id, so the size of the result is also the number of
// columns.
std::vector<int> FieldIds(const ZRArray<ZRTableColumnDescription>& columns) {
  std::vector<int> ids;
  for (int i = 0; i < columns.GetSize(); ++i) ids.push_back(columns.GetAt(i).fieldId);
  return ids;
}

bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The kind is looked up by its name in the class manager, so the test depends on the class having
// registered itself before main; its base is compared as text.
TEST(OverheadKind, RegistrationCategoryAndKind) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLVGemeinkosten");
  ASSERT_NE(rc, nullptr);
  EXPECT_STREQ(rc->m_baseClassName, "ZRLV");
  EXPECT_EQ(ZRLVGemeinkosten::ClassId(), theClassManager.GetClassId("ZRLVGemeinkosten"));
  ZRBOCategory& category = ZRLVGemeinkosten::Category();
  EXPECT_EQ(category.GetNameId(), 4685u);
  EXPECT_EQ(category.GetShortNameId(), 4689u);
  // The expected value is the largest unsigned number, because the id comes back unsigned and a
  // plain -1 would mix signed and unsigned in the comparison.
  EXPECT_EQ(category.GetIconId(), static_cast<unsigned>(-1));
  EXPECT_EQ(category.GetSortKey(), 0u);
  EXPECT_EQ(category.GetFlags(), 4122u);
  EXPECT_EQ(category.GetCommandIds(), (std::vector<unsigned>{4492, 4686, 4413}));
  EXPECT_TRUE(category.GetOptionIds().empty());

  ZRLVGemeinkosten lv;
  // Compares addresses: the object has to hand out the one shared category itself, and an equal
  // copy would not do.
  EXPECT_EQ(lv.GetCategory(), &category);
  EXPECT_EQ(lv.GetLvType(), 2);
  EXPECT_EQ(lv.IsAngebotLV(), 0);
  EXPECT_EQ(lv.IsVorwertLV(), 0);
  EXPECT_EQ(lv.IsNachUnternehmerLV(), 0);
  EXPECT_EQ(lv.GetMengenTyp(), 0);
  EXPECT_EQ(lv.GetKostenTyp(), 3);
  // The short type is a resource text, so it has to be set before the call. The base class answers
  // with an empty text even while this resource exists.
  korvel::host::SetResourceString(18099, "GK-LV");
  EXPECT_EQ(lv.GetShortType(), "GK-LV");
  EXPECT_EQ(ZRLV().GetShortType(), "");
  // Dup hands its result over as a ZRModelObject. The cast proves that the copy has the derived
  // type and was not cut down to ZRLV, and the unique_ptr frees it.
  std::unique_ptr<ZRModelObject> copy(lv.Dup());
  EXPECT_NE(dynamic_cast<ZRLVGemeinkosten*>(copy.get()), nullptr);
}

TEST(OverheadKind, FlagStates) {
  ZRLVGemeinkosten lv;
  // Pairs of flag id and expected state. The ids 0 and -1 are in the list to cover the lower edge:
  // 0 has state 2, -1 has state 0.
  const std::pair<int, int> cases[] = {{2, 0}, {3, 2}, {11, 0}, {17, 0}, {22, 0}, {27, 0}, {39, 0},
                                       {49, 0}, {56, 2}, {57, 0}, {-1, 0}, {0, 2}};
  for (const auto& [id, state] : cases) {
    EXPECT_EQ(lv.GetFlagState(id), state) << id;
    // The right side is a bool, so the answer must be exactly 0 or 1: for id 3 the state is 2, yet
    // the validity must be 1.
    EXPECT_EQ(lv.IsValidFlagState(id), state != 0) << id;
  }
}

// The manager's option 21955 arrives in the LV under another number, 21954, while 15494 keeps its
// number in the option map. The second case uses zeros to show that a 0 is not stored.
TEST(OverheadKind, NewLvTakesItsOptionsFromTheOptionManager) {
  struct Case {
    const char* format;
    const char* kasnf;
  } cases[] = {{"3", "12"}, {"0", "0"}};
  for (const Case& c : cases) {
    // The options must stand before AddAnyLV, because the LV takes them over while it is made. A
    // new scope and project for each case keep the values of the first case out of the second.
    OptionScope options;
    options.Set(21955, c.format);
    options.Set(15494, c.kasnf);
    LvProject project;
    ZRLV* lv = project.AddAnyLV(LvKind::Gemeinkosten, "GK", true);
    EXPECT_EQ(lv->GetOption(21954), std::atol(c.format));
    EXPECT_EQ(lv->GetKASNFOption(), std::atol(c.kasnf));
    // A value 0 leaves no entry.
    EXPECT_EQ(lv->GetOptionMap().Find(21954) != 0, std::atol(c.format) != 0);
    EXPECT_EQ(lv->GetOptionMap().Find(15494) != 0, std::atol(c.kasnf) != 0);
  }
}

TEST(OverheadKind, CalculationObjectIsKeptAndTheOptionsAreReadAgain) {
  LvProject project;
  ZRLV* lv = project.AddAnyLV(LvKind::Gemeinkosten);
  // The pointer is kept for two uses: to show that a second creation returns the same object, and
  // to read the tables of that object afterwards.
  auto* calc = dynamic_cast<ZRGemeinkostenLVCalculations*>(lv->GetLVCalculations());
  ASSERT_NE(calc, nullptr);
  // Type 4 marks the hourly-wage code in both tables.
  lv->SetKASNFOption(4);
  // Setting the option alone is not what the test relies on; this call reads it again and marks
  // the tables. Replacing the object here would leave calc dangling for its holders.
  lv->CreateLVCalculations();
  EXPECT_EQ(lv->GetLVCalculations(), calc);
  const long* cost = calc->GetRelationTableKosten().FindValue("SNN_NN_N_N_N");
  ASSERT_NE(cost, nullptr);
  // Masks out the one bit, since the value of a code can carry other bits as well.
  EXPECT_EQ(*cost & 0x400, 0x400);
}

// ---- the award-factor sum bit --------------------------------------------------------------------

long Mask(const ZRLVRelationTable& table, const char* code) {
  // A code that is absent from the table counts as 0, so for the checks it looks the same as a
  // code without the bit.
  const long* v = table.FindValue(code);
  return v ? *v : 0;
}

// All cases run on the same tables with nothing reset in between, so switching a type on must also
// take the bit from the codes of the type before. After 12, for example, type 3 has to leave
// SNN_NN_N_N_N unmarked.
TEST(KasNfSum, TypesMarkTheirCodesInTheirTables) {
  LvProject project;
  ZRLV* lv = project.AddAnyLV(LvKind::Gemeinkosten);
  ZRLVCalculations* calc = lv->GetLVCalculations();
  ASSERT_NE(calc, nullptr);
  struct Case {
    int type;
    std::vector<const char*> marked;
    // Tells whether the marked codes carry the bit in the quantity table too. For type 12 it is
    // false: its three codes are marked in the cost table alone. For 0 and 32 it has no effect, as
    // nothing is marked.
    bool quantities;
  } cases[] = {
      {12, {"SNN_NN_N_N_N", "NEN_NN_N_N_N", "GEN_NN_N_N_N"}, false},
      {3, {"ANN_NN_N_N_N", "NNN_JN_N_N_N", "GNN_JN_N_N_N", "ANN_JN_N_N_N"}, true},
      {17, {"ANN_NN_N_N_N", "NMN_NN_N_N_N", "GMN_NN_N_N_N"}, true},
      {0, {}, true},
      {32, {}, true},
  };
  // Every code is checked for every type, so a bit set on a code outside the expected list fails
  // as well as a missing one.
  const char* all[] = {"ANN_NN_N_N_N", "SNN_NN_N_N_N", "NMN_NN_N_N_N", "GMN_NN_N_N_N", "NEN_NN_N_N_N",
                       "GEN_NN_N_N_N", "AEN_NN_N_N_N", "NNN_JN_N_N_N", "GNN_JN_N_N_N", "ANN_JN_N_N_N",
                       "NMN_JN_N_N_N", "GMN_JN_N_N_N", "NEN_JN_N_N_N", "GEN_JN_N_N_N", "AEN_JN_N_N_N"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    lv->SetLVCalculationsRelationTableKASNF_SUM(true, c.type);
    for (const char* code : all) {
      // Wrapping one side in a ZRString compares the texts; two const char pointers would compare
      // addresses.
      const bool marked = std::any_of(c.marked.begin(), c.marked.end(),
                                      [code](const char* m) { return ZRString(m) == code; });
      EXPECT_EQ((Mask(calc->GetRelationTableKosten(), code) & 0x400) != 0, marked) << code;
      EXPECT_EQ((Mask(calc->GetRelationTableMengen(), code) & 0x400) != 0, marked && c.quantities) << code;
    }
  }
  // Off only clears the bit; the other bits of a code stay.
  lv->SetLVCalculationsRelationTableKASNF_SUM(true, 31);
  const long before = Mask(calc->GetRelationTableKosten(), "NNN_JN_N_N_N");
  lv->SetLVCalculationsRelationTableKASNF_SUM(false, 31);
  EXPECT_EQ(Mask(calc->GetRelationTableKosten(), "NNN_JN_N_N_N"), before & ~0x400L);
  EXPECT_EQ(Mask(calc->GetRelationTableMengen(), "ANN_NN_N_N_N") & 0x400, 0);
}

// ---- grid tables ------------------------------------------------------------------------------------

TEST(GridTables, OverheadGridsDropWhatTheInstallationDoesNotOffer) {
  // Clears the switches before the first call, since the counts below hold for an installation
  // that offers none of the optional columns.
  GridScope scope;
  ZRLVGemeinkosten lv;
  ZRArray<ZRTableColumnDescription> items, lines;
  lv.InitItemTabDef(items);
  lv.InitKasTabDef(lines);
  EXPECT_EQ(lv.GetItemTabKeyFieldId(), 2830);
  std::vector<int> itemIds = FieldIds(items);
  EXPECT_EQ(itemIds.size(), 31u);
  for (int id : {19637, 21294, 19638, 19639}) EXPECT_FALSE(Has(itemIds, id)) << id;
  EXPECT_EQ(FieldIds(lines).size(), 16u);
  EXPECT_FALSE(Has(FieldIds(lines), 13468));

  // With the switch and the menu template both set, the dropped columns return: 31 + 4 = 35 for
  // the items and 16 + 1 = 17 for the lines.
  theConfiguration.Set("WithMaterialSpecials", true);
  theDocFactory.SetMenuCmdTemplate(34107, true);
  items.RemoveAll();
  lines.RemoveAll();
  lv.InitItemTabDef(items);
  lv.InitKasTabDef(lines);
  EXPECT_EQ(items.GetSize(), 35);
  EXPECT_EQ(lines.GetSize(), 17);
  // The plain LV has no columns.
  ZRLV plain;
  // The array still holds the 35 columns of the overhead LV at this point, so the plain LV has to
  // empty it; adding nothing would leave 35.
  plain.InitItemTabDef(items);
  EXPECT_EQ(items.GetSize(), 0);
}

TEST(GridTables, OzColumnsShareOnePlaceAndNumberColumnsAreRightAligned) {
  GridScope scope;
  ZRLVGemeinkosten lv;
  ZRArray<ZRTableColumnDescription> items;
  lv.InitItemTabDef(items);
  // The columns are addressed by index from here on, so the field id is asserted first: if the
  // table order changes, the test stops here and does not report misleading differences.
  const ZRTableColumnDescription& oz = items.GetAt(3);
  ASSERT_EQ(oz.fieldId, 2826);
  // The place is read from the first OZ column and not fixed, so columns put in front of it do not
  // disturb the comparison.
  const int place = oz.position;
  const int parts[][2] = {{2826, 0}, {21619, 1}, {21620, 2}};
  for (int i = 0; i < 3; ++i) {
    const ZRTableColumnDescription& d = items.GetAt(3 + i);
    EXPECT_EQ(d.fieldId, parts[i][0]);
    EXPECT_EQ(d.subPosition, parts[i][1]);
    EXPECT_EQ(d.position, place);
    // An empty text that is set differs from no text at all, hence the two checks.
    EXPECT_TRUE(d.hasText);
    EXPECT_EQ(d.text, "");
  }
  EXPECT_EQ(items.GetAt(6).fieldId, 2827);
  // The three OZ columns together use up one place: columns 3, 4 and 5 share it with sub-positions
  // 0, 1 and 2, and column 6 takes the next.
  EXPECT_EQ(items.GetAt(6).position, place + 1);
  EXPECT_EQ(items.GetAt(6).alignment, 2);
  EXPECT_EQ(items.GetAt(6).flags, 2048);
  // The choice column carries the database and its value; row 8 its own text id.
  EXPECT_EQ(items.GetAt(7).fieldId, 2829);
  EXPECT_EQ(items.GetAt(7).selValue, 7);
  EXPECT_EQ(items.GetAt(8).textId, 7529);
}

TEST(GridTables, DecimalsMarkersTakeTheLvsDecimals) {
  GridScope scope;
  OptionScope options;
  // The third number is the one NK_VARKOSTEN takes: 3 here, and 1 with "2 2 1" further down.
  options.Set(16776, "4 4 3");
  ZRLV lv;
  // Three rows hold a marker in the decimals field and the fourth a plain 8, which must come
  // through unchanged whatever the option says.
  const LvTableDef rows[] = {
      {1, 1, 0, 3, NK_VARMENGE, 2, 60, 0, 0, 0, 0, 8, 0},
      {2, 2, 0, 3, NK_VARKASMENGE, 2, 60, 0, 0, 0, 0, 8, 0},
      {3, 3, 0, 11, NK_VARKOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
      {4, 4, 0, 3, 8, 2, 60, 0, 0, 0, 0, 8, 0},
  };
  ZRArray<ZRTableColumnDescription> out;
  lv.InitTableDefinition(rows, 4, out);
  ASSERT_EQ(out.GetSize(), 4);
  EXPECT_EQ(out.GetAt(0).decimals, 4);
  EXPECT_EQ(out.GetAt(1).decimals, 4);
  EXPECT_EQ(out.GetAt(2).decimals, 3);
  EXPECT_EQ(out.GetAt(3).decimals, 8);
  // The rows are shared: another decimals option gives other numbers.
  options.Set(16776, "2 2 1");
  out.RemoveAll();
  lv.InitTableDefinition(rows, 4, out);
  EXPECT_EQ(out.GetAt(2).decimals, 1);
  // The marker is replaced in the output column and stays in the row itself. Written back, it
  // would freeze the decimals of the first LV for all later ones.
  EXPECT_EQ(rows[2].decimals, NK_VARKOSTEN);
}

TEST(LevelShortCuts, DefaultsAndPartsOfTheResourceText) {
  struct Case {
    const char* resource;  // null: none
    // In the third case the empty second part stays empty and does not become P, the fifth part E
    // replaces the question mark, and the sixth part F is ignored.
    const char* expected[5];
  } cases[] = {
      {nullptr, {"G", "P", "I", "T", "?"}},
      {"Gr@Po", {"Gr", "Po", "I", "T", "?"}},
      {"A@@C@D@E@F", {"A", "", "C", "D", "E"}},
  };
  for (const Case& c : cases) {
    // Without this the first case could see a text left by another test, and it is the one that
    // needs no text at all.
    korvel::host::ClearResourceStrings();
    if (c.resource) korvel::host::SetResourceString(13493, c.resource);
    const char* letters[] = {"G", "P", "I", "T", "X"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ZRLV::GetLevelShortCut(letters[i]), c.expected[i]) << letters[i];
  }
  korvel::host::ClearResourceStrings();
}

}  // namespace
}  // namespace korvel::test::lv_overhead_kind_test
