// The LV's working settings and derived values.

#include <gtest/gtest.h>

#include <vector>

#include "award/ZRVergabeEinheit.h"
#include "breakdown/ZRGLD.h"
#include "common/LvFixture.h"
#include "common/StructuralFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"

namespace korvel::test::lv_settings_test {
namespace {

// The same setter is tried in three states: without a tree, with a tree, and with a tree and an
// active GLD. Each state adds a side effect to the one before, so the order of the blocks matters.
TEST(LvSettings, CostTypeTakesOnlyAChangeTo3Or5AndFollowsWithModeAndEvents) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  ActionLog log({ACTION_LV_VALUES_CHANGED, ACTION_GLD_ACTIVATED});
  lv->SetKostenTyp(3);  // no tree: the type alone
  EXPECT_EQ(lv->GetKostenTyp(), 3);
  EXPECT_TRUE(log.fired.empty());

  // Once the tree exists, an accepted change also resets the calculation mode and fires an action;
  // the earlier change to 3 left the log empty.
  lv->GetLVItemTree();
  lv->SetKostenTyp(4);
  EXPECT_EQ(lv->GetKostenTyp(), 3);
  // Mode 1 is set first so that the 0 read after the change to 5 can only come from that change.
  lv->SetCalculationMode(1);
  lv->SetKostenTyp(5);
  EXPECT_EQ(lv->GetKostenTyp(), 5);
  EXPECT_EQ(lv->GetCalculationMode(), 0);
  EXPECT_EQ(log.Of(ACTION_LV_VALUES_CHANGED), (std::vector<FiredAction>{{lv, 5191, 5191, nullptr}}));
  EXPECT_TRUE(log.Of(ACTION_GLD_ACTIVATED).empty());
  // Setting the type it already has fires nothing: the log still holds the single entry from the
  // step 3 to 5.
  lv->SetKostenTyp(5);
  EXPECT_EQ(log.fired.size(), 1u);

  // With a GLD active, the change from 5 to 3 ends in mode 1 instead of 0 and fires the GLD action
  // besides the values-changed one.
  auto* gld = new ZRGLD;
  lv->GetGLDAggr().Add(gld);
  lv->SetActiveGLD(gld, 1);
  // Emptied after the activation, so the counts below cover the type change alone.
  log.fired.clear();
  lv->SetKostenTyp(3);
  EXPECT_EQ(lv->GetCalculationMode(), 1);
  EXPECT_EQ(log.Of(ACTION_LV_VALUES_CHANGED).size(), 1u);
  EXPECT_EQ(log.Of(ACTION_GLD_ACTIVATED), (std::vector<FiredAction>{{lv, 6915, 0, nullptr}}));
  lv->SetActiveGLD(nullptr, 1);
}

TEST(LvSettings, DatesStayWithinTheScheduleAndTheDurationCountsThirtyDayMonths) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  // Without a schedule nothing is taken.
  lv->SetLVStartDate(ZRDate(2025, 1, 1));
  EXPECT_FALSE(lv->GetLVStartDate().IsValid());
  lv->SetLVDuration(ZRNumber(2));
  EXPECT_FALSE(lv->GetLVEndDate().IsValid());

  auto* schedule = new ZRTimeSchedule;
  project.AdoptBO(schedule);
  // The dates tried below sit on the edges of this window: 28 February is one day too early, 1
  // March is just accepted, and 1 January 2026 is one day too late.
  schedule->CreateRootItem("P")->SetDates(ZRDate(2025, 3, 1), ZRDate(2025, 12, 31));
  lv->GetLVGrunddaten()->SetTimeSchedule(schedule);
  // Cleared here so that the refused date can be seen to leave the LV unmodified, whatever the
  // setup marked.
  lv->SetModified(0);
  lv->SetLVStartDate(ZRDate(2025, 2, 28));
  EXPECT_FALSE(lv->GetLVStartDate().IsValid());
  EXPECT_FALSE(lv->IsModified());
  lv->SetLVStartDate(ZRDate(2025, 3, 1));
  EXPECT_EQ(lv->GetLVStartDate(), ZRDate(2025, 3, 1));
  EXPECT_TRUE(lv->IsModified());
  lv->SetLVEndDate(ZRDate(2026, 1, 1));  // after the schedule's end
  EXPECT_FALSE(lv->GetLVEndDate().IsValid());
  // The start is set but the end was refused, and with one end open there is no duration.
  EXPECT_TRUE(lv->GetLVDuration().IsEmpty());

  // The window is widened first, because 1 January would be refused under a start in March.
  schedule->GetRootItem()->SetDates(ZRDate(2025, 1, 1), ZRDate(2025, 12, 31));
  lv->SetLVStartDate(ZRDate(2025, 1, 1));
  lv->SetLVDuration(ZRNumber(2));
  // Two months count as 60 days, and 1 January plus 60 days is 2 March. Reading the duration back
  // counts both end days, so 61 / 30 comes out rather than the 2 that was set.
  EXPECT_EQ(lv->GetLVEndDate(), ZRDate(2025, 3, 2));
  EXPECT_DOUBLE_EQ(lv->GetLVDuration().ToDouble(), 61.0 / 30.0);
}

class ShareDef : public ZRLvNuEpAnteilDefinition {
 public:
  explicit ShareDef(const char* name) { SetBez(name); }
};

// An award unit whose share definitions the test fills in directly. The array receives pointers
// into defs, so they hold only until defs is assigned again or grows.
class ShareUnit : public ZRVergabeEinheit {
 public:
  std::vector<ShareDef> defs;
  int GetEpAnteilDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& out) override {
    // The loop variable must be a reference: the address of a copy would dangle after each pass.
    for (ShareDef& d : defs) out.Add(&d);
    return static_cast<int>(defs.size());
  }
};

TEST(LvSettings, UnitPriceSharesComeFromTheAwardUnitOrTheBasicData) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  EXPECT_FALSE(lv->HasEPAnteile(nullptr));
  EXPECT_EQ(lv->GetNumOfEPAnteile(nullptr), 0);
  ZRLVGrunddaten* data = lv->GetLVGrunddaten();
  // Fields 1227, 1228 and 1230 answer to shares 1, 2 and 4, and 1229 stays unset. The count is
  // therefore 2 and not 3, while share 4 can still be read by its number.
  data->SetImportExportField(1227, "Lohn");
  data->SetImportExportField(1228, "Stoffe");
  data->SetImportExportField(1230, "Sonstiges");
  EXPECT_EQ(lv->GetNumOfEPAnteile(nullptr), 2);
  EXPECT_TRUE(lv->HasEPAnteile(nullptr));
  EXPECT_EQ(lv->GetBezeichnungEPAnteil(2, nullptr), "Stoffe");
  EXPECT_EQ(lv->GetBezeichnungEPAnteil(4, nullptr), "Sonstiges");
  EXPECT_EQ(lv->GetBezeichnungEPAnteil(7, nullptr), "");
  EXPECT_EQ(lv->GetBezeichnungEPAnteil(0, nullptr), "");

  ShareUnit unit;
  // The basic data still hold names here, so the false shows that a given unit is asked alone,
  // without falling back on them.
  EXPECT_FALSE(lv->HasEPAnteile(&unit));
  unit.defs = {ShareDef("A"), ShareDef("B"), ShareDef("C")};
  EXPECT_TRUE(lv->HasEPAnteile(&unit));
  EXPECT_EQ(lv->GetNumOfEPAnteile(&unit), 3);
  // Share numbers start at 1: of three definitions number 3 is the last, and number 4 gives an
  // empty text.
  EXPECT_EQ(lv->GetBezeichnungEPAnteil(3, &unit), "C");
  EXPECT_EQ(lv->GetBezeichnungEPAnteil(4, &unit), "");
}

TEST(LvSettings, IconIdFollowsTheKindInItsOrder) {
  const std::pair<LvKind, unsigned> cases[] = {
      {LvKind::SFLV, 8772u},      {LvKind::SFLVComp, 8773u}, {LvKind::Angebot, 3202u}, {LvKind::Auftrag, 4120u},
      {LvKind::Gemeinkosten, 4122u}, {LvKind::Vorwert, 3203u},  {LvKind::Plain, 0u},
  };
  for (const auto& [kind, id] : cases) EXPECT_EQ(LvProject::MakeAnyLV(kind)->GetIconId(), id);
}

TEST(LvSettings, QuantityEntryRulesReadTheOptionsAndAbsentOnesAreZero) {
  OptionScope options;
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  EXPECT_EQ(lv->GetMengeErfArt(), 0);
  EXPECT_EQ(lv->GetConfirmMengeKleinerRE(), 0);
  EXPECT_TRUE(lv->GetMengeZulUeber().IsEmpty());
  // Each option gets a different value, so a getter that reads its neighbour's option fails. The
  // -2 also shows that the sign survives.
  options.Set(7285, "-2");
  options.Set(7286, "1");
  options.Set(7287, "2");
  options.Set(16580, "3");
  options.Set(16581, "4");
  options.Set(7288, "12.5");
  EXPECT_EQ(lv->GetMengeErfArt(), -2);
  EXPECT_EQ(lv->GetMengeGroesserAlt(), 1);
  EXPECT_EQ(lv->GetMengeKleinerVA(), 2);
  EXPECT_EQ(lv->GetConfirmMengeKleinerVA(), 3);
  EXPECT_EQ(lv->GetConfirmMengeKleinerRE(), 4);
  EXPECT_EQ(lv->GetMengeZulUeber(), ZRNumber(12.5));
}

TEST(LvSettings, TextFormatBitsAndSmallForwarders) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  // Row i holds the answers expected for formats[i]. Each format after the first sets a single
  // bit, so exactly one of the four getters may answer 1.
  const int bits[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const long formats[] = {0, 1, 2, 4, 8};
  for (int i = 0; i < 5; ++i) {
    lv->SetTextFormat(formats[i]);
    EXPECT_EQ(lv->GetTextFormat(), formats[i]);
    EXPECT_EQ(lv->IsKurztextGPT_XHTML(), bits[i][0]);
    EXPECT_EQ(lv->IsLangtextGPT_XHTML(), bits[i][1]);
    EXPECT_EQ(lv->IsKurztextI_XHTML(), bits[i][2]);
    EXPECT_EQ(lv->IsLangtextI_XHTML(), bits[i][3]);
  }
  // The whole mask must be present: 0x7 contains both bits of 0x5, while 0x3 lacks the 0x4.
  EXPECT_TRUE(IsBitMaskSet(0x7, 0x5));
  EXPECT_FALSE(IsBitMaskSet(0x3, 0x5));
  EXPECT_TRUE(IsZRNumberEmpty(ZRNumber()));
  EXPECT_EQ(lv->SetGAEBGrunddaten(nullptr), 0);
  ZRSColl<ZRString*>* none = nullptr;
  EXPECT_EQ(lv->GetGAEBGrunddaten(none, "x"), -1);
  // An order LV whose evaluation works on quantities uses type 9.
  ZRLV* order = project.AddSpyLV(LvKind::Auftrag);
  order->SetMengenTyp(1);
  EXPECT_EQ(order->GetMengenTypForITL(), 1);
  order->SetEvalQty(1);
  EXPECT_EQ(order->GetMengenTypForITL(), 9);
  // The same switch on a plain LV leaves its type 2 alone, so type 9 needs both the order kind and
  // the switch.
  lv->SetEvalQty(1);
  lv->SetMengenTyp(2);
  EXPECT_EQ(lv->GetMengenTypForITL(), 2);
  // The calculation-LV switches mark the LV only on a change.
  lv->SetModified(0);
  lv->SetVertragsKalkulationsLV(0);
  EXPECT_FALSE(lv->IsModified());
  lv->SetArbeitsKalkulationsLV(1);
  EXPECT_TRUE(lv->IsModified());
}

TEST(LvSettings, GldSystemsAreSortedByNameCaseSensitiveAndStable) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  const char* names[] = {"b", "A", "a", "b", "B"};
  std::vector<ZRGLD*> glds;
  for (const char* name : names) {
    auto* gld = new ZRGLD;
    gld->SetName(name);
    lv->GetGLDAggr().Add(gld);
    glds.push_back(gld);
  }
  ZRPtrArray<ZRGLD*> sorted;
  lv->GetGLDSYSArray(sorted);
  ASSERT_EQ(sorted.GetSize(), 5);
  // Capitals sort before small letters, giving A, B, a, b, b. The two equal names keep the order
  // in which they were added, index 0 before index 3.
  const std::vector<ZRGLD*> expected = {glds[1], glds[4], glds[2], glds[0], glds[3]};
  // Pointers are compared because the names could not tell the two "b" systems apart.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sorted.GetAt(i), expected[static_cast<std::size_t>(i)]) << i;
}

TEST(LvSettings, DerivedValuesOfAnLvWithoutCostsAreEmptyOrZero) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  EXPECT_TRUE(lv->GetFaktorKostenPlusZ(0).IsEmpty());  // no tree loaded
  EXPECT_TRUE(lv->GetKosten(ZRLVKostenartKey(), 0, 0).IsEmpty());
  EXPECT_EQ(lv->GetMaxLevelofUsedKASinKSTR(true), 0);
  // The two sums are only held against each other; the test does not fix their value.
  EXPECT_EQ(lv->GetAnSummeOhneBedarfPos(), lv->GetAnSummeMitBedarfPos());
  EXPECT_EQ(lv->GetKartPtr(0), nullptr);
  EXPECT_EQ(lv->GetHKartPtr(0), nullptr);
  EXPECT_EQ(lv->GetAnzKart(), 0);
  EXPECT_EQ(lv->GetFilterName(), "");
}

TEST(LvSettings, MultipleProcessingBagIsMadeOnFirstUseAndForgotten) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  int a = 0;
  lv->AddToItemsMehrfachverarbeitung(&a);
  // The same pointer is added twice on purpose: the bag keeps duplicates, so the count is 2.
  lv->AddToItemsMehrfachverarbeitung(&a);
  ASSERT_NE(lv->GetItemsMehrfachverarbeitung(), nullptr);
  EXPECT_EQ(lv->GetItemsMehrfachverarbeitung()->GetTotalCount(), 2);
  lv->InitItemsMehrfachverarbeitung();
  EXPECT_EQ(lv->GetItemsMehrfachverarbeitung()->GetTotalCount(), 0);
}

class ExecutionTexts : public StructuralFixture {};

TEST_F(ExecutionTexts, OnlyExecutionDescriptionsAreCollectedAndTheArrayIsEmptiedFirst) {
  ZRLVGroup* group = Tree().AddGroup(Root(), "01");
  ZRLVTextPosition* plain = Tree().AddTextPosition(group);
  ZRLVTextPosition* description = Tree().AddTextPosition(group);
  description->SetFlag(50, 'A');
  ZRPtrArray<ZRLVTextPosition*> found;
  // The array starts with an entry that must not survive. If it were not emptied, or if the text
  // position without the flag were collected, the size would exceed 1.
  found.Add(plain);
  Lv()->GetAllAusfBeschr(&found);
  ASSERT_EQ(found.GetSize(), 1);
  EXPECT_EQ(found.GetAt(0), description);
}

}  // namespace
}  // namespace korvel::test::lv_settings_test
