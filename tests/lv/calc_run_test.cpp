// The LV's calculation run over a real offer LV: values of lines and items
// after the run, the actions it fires, the switch, the progress, filters,
// the bookkeeping of components and the condition-filter state.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <cstdint>
#include <cstdio>
#include <string>
#include <stdexcept>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVRunPass.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVCalcDump.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "lv/ZRLVSample.h"
#include "tools/TenderPrices.h"
#include "positions/ZRLVGroup.h"

namespace korvel::test::lv_calc_run_test {
namespace {

// Records the firings of one id for one source.
struct Fired {
  std::vector<void*> data;
  void On(void*, unsigned, long, void* d) { data.push_back(d); }
  Fired(const void* source, unsigned id) {
    theActionPool.AddAction(new ZRAction<Fired>(this, &Fired::On), source, id);
  }
  ~Fired() { theActionPool.RemoveAllActionsOf(this); }
  int Count() const { return static_cast<int>(data.size()); }
};

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

class CalcRun : public CostFixture {
 protected:
  CalcRun() : CostFixture(LvKind::Angebot) {
    Spy(m_lv)->realCalc = true;
    theAppPtr->ResetProgressState();
    korvel::host::SetResourceString(18110, "Berechnung");
    korvel::host::SetResourceString(2827, "LV-Menge");
    m_pos->SetMenge(0, ZRNumber(2), 0);
    m_pos2->SetMenge(0, ZRNumber(3), 0);
    // LOHN 4 h at 40 (with POLIER 1 h at 50 below it); MAT none; the CHF line 1 x 10 CHF.
    m_polierLine->SetMenge(ZRNumber(1), 0);
    m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
    m_chfLine->SetMenge(ZRNumber(1), 0);
    ZRLVKostenAnsatzItem* nu = LineOn(m_pos2, m_nu, 1);
    nu->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), "EUR"), 0);
  }
  ~CalcRun() override { theAppPtr->ResetProgressState(); }
  ZRNumber Cost(ZRLVLeistungsItem* item, ZRKostenart* main, unsigned char qt = 0) {
    ZRLVKostenTable* t = item->GetKosten(1, qt);
    const ZRExtendedNumber* v = t ? t->FindValue(ZRLVKostenartKey(main, nullptr, "")) : nullptr;
    return v ? ZRNumber(*v) : ZRNumber();
  }
};

TEST_F(CalcRun, RecalculationFillsLinesAndAccumulatesUpTheTree) {
  MoveInternPositionOut();  // m_pos priced from its own estimate
  Fired recalculated(m_lv, 5191);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  EXPECT_EQ(recalculated.Count(), 1);
  EXPECT_EQ(m_lv->IsCalculationAllowed(), 1);
  EXPECT_EQ(m_lv->GetCalculationMode(), 0);
  EXPECT_EQ(theCurrencyConversionManager.GetCheckContext(), 1);
  // Lines: POLIER 1 x 50; the CHF line 1 x 10 CHF in KAW.
  EXPECT_DOUBLE_EQ(Raw(m_polierLine->GetWert()), 50);
  EXPECT_DOUBLE_EQ(Raw(m_chfLine->GetWert()), 10 * kChfRate);
  // Items: per unit on the positions, times their quantities above.
  EXPECT_DOUBLE_EQ(Raw(Cost(m_pos, m_lohn)), 50);
  EXPECT_DOUBLE_EQ(Raw(Cost(m_pos2, m_nu)), 7);
  EXPECT_DOUBLE_EQ(Raw(Cost(m_group, m_lohn)), 100);
  EXPECT_DOUBLE_EQ(Raw(Cost(m_group, m_nu)), 2 * 10 * kChfRate + 3 * 7);
  EXPECT_DOUBLE_EQ(Raw(Cost(m_root, m_nu)), 2 * 10 * kChfRate + 3 * 7);
  // Every quantity type of the offer kind.
  EXPECT_DOUBLE_EQ(Raw(Cost(m_pos2, m_nu, 6)), 7);
  // A second run gives the same values (no double counting).
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  EXPECT_DOUBLE_EQ(Raw(Cost(m_root, m_lohn)), 100);
  // Progress: the only child (the group) reports in the root's place.
  EXPECT_EQ(theAppPtr->GetProgressState().text, ZRString("Berechnung: LV"));
  EXPECT_GE(theAppPtr->GetProgressState().finishCount, 2);
}

TEST_F(CalcRun, TheCalculationDumpShowsEveryValueByItsBitsAndChangesNothing) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  std::string first, second;
  korvel::AppendCalcDump(*m_lv, first);
  korvel::AppendCalcDump(*m_lv, second);
  EXPECT_EQ(first, second);
  // The position's total, with the bits of its number.
  const double gp = ZRNumber(m_pos2->GetGesamtPreis(1, 0)).GetRawValue();
  char bits[32];
  std::snprintf(bits, sizeof bits, "GP=%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(gp)));
  EXPECT_NE(first.find(bits), std::string::npos);
  EXPECT_EQ(m_lv->GetCalculationMode(), 0);
  // A different result gives a different dump; a recalculation of the same
  // LV the same one.
  m_pos2->SetMenge(0, ZRNumber(4), 0);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  std::string changed;
  korvel::AppendCalcDump(*m_lv, changed);
  EXPECT_NE(changed, first);
  m_pos2->SetMenge(0, ZRNumber(3), 0);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  std::string again;
  korvel::AppendCalcDump(*m_lv, again);
  EXPECT_EQ(again, first);
}

TEST_F(CalcRun, SwitchUpdateFlagAndIdsDecideWhatIsWalkedAndFired) {
  Fired recalculated(m_lv, 5191);
  m_lv->SetCalculationAllowed(0);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  EXPECT_EQ(recalculated.Count(), 1);
  EXPECT_EQ(m_pos->GetKosten(1, 0), nullptr);  // nothing walked
  EXPECT_EQ(m_lv->IsCalculationAllowed(), 0);
  m_lv->SetCalculationAllowed(1);
  m_lv->MustRecalc(m_lv, 5701, nullptr);
  EXPECT_EQ(recalculated.Count(), 1);
  m_lv->MustRecalc(nullptr, 5129, nullptr);  // another source: nothing
  EXPECT_EQ(recalculated.Count(), 1);

  std::vector<Fired*> update;
  for (unsigned id : {5707u, 4934u, 18314u, 20088u}) update.push_back(new Fired(m_lv, id));
  m_lv->UpdateLV();
  EXPECT_EQ(update[0]->Count(), 1);
  EXPECT_EQ(update[1]->Count(), 1);
  EXPECT_EQ(update[2]->Count(), 1);
  EXPECT_EQ(update[3]->Count(), 0);  // subcontractor LVs only
  EXPECT_EQ(recalculated.Count(), 1);
  for (Fired* f : update) delete f;
}

TEST_F(CalcRun, CalcKostenWithoutCostStructureComputesNothing) {
  m_lv->GetLVGrunddaten()->SetKostenstruktur(nullptr);
  m_lv->SetCalculationAllowed(1);
  m_lv->CalcKosten(0, 7, nullptr);
  EXPECT_EQ(m_pos->GetKosten(1, 0), nullptr);
  EXPECT_EQ(m_lv->IsCalculationAllowed(), 1);
  // MustRecalc still walks (with flag 1).
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  EXPECT_NE(m_pos->GetKosten(1, 0), nullptr);
}

TEST_F(CalcRun, CalcKostenShowsTheQuantityTypeInTheProgressText) {
  m_lv->CalcKosten(0, 7, nullptr);
  EXPECT_EQ(theAppPtr->GetProgressState().text, ZRString("Berechnung: LV (LV-, 7)"));
  m_lv->CalcKosten(7, 3, nullptr);
  EXPECT_EQ(theAppPtr->GetProgressState().text, ZRString("Berechnung: LV (?, 3)"));
  EXPECT_DOUBLE_EQ(Raw(Cost(m_pos2, m_nu)), 7);
}

TEST_F(CalcRun, ItemsOutsideTheFiltersEndEmpty) {
  MoveInternPositionOut();  // m_pos priced from its own estimate
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ASSERT_FALSE(Cost(m_pos2, m_nu).IsEmpty());
  m_lv->SetFilterState(1);
  for (ZRLVItem* i : std::vector<ZRLVItem*>{m_root, m_group, m_pos, m_ipos}) i->SetConditionFilterState(1);
  m_pos2->SetConditionFilterState(0);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  m_lv->SetFilterState(0);
  EXPECT_TRUE(Cost(m_pos2, m_nu).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(Cost(m_group, m_lohn)), 100);
}

TEST_F(CalcRun, AnActualisationRecomputesTheItemAndItsAncestors) {
  MoveInternPositionOut();  // m_pos priced from its own estimate
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  Fired recalculated(m_lv, 5191);
  m_pos2->SetMenge(0, ZRNumber(5), 0);
  m_lv->MustActualizeKostenAndMengen(m_lv, 6005, m_pos2);
  EXPECT_EQ(recalculated.Count(), 0);  // 6005 only recomputes
  EXPECT_DOUBLE_EQ(Raw(Cost(m_group, m_nu)), 2 * 10 * kChfRate + 5 * 7);
  m_pos2->SetMenge(0, ZRNumber(1), 0);
  m_lv->MustActualizeKostenAndMengen(m_lv, 5674, m_pos2);
  ASSERT_EQ(recalculated.Count(), 1);
  EXPECT_EQ(recalculated.data[0], m_pos2);
  EXPECT_DOUBLE_EQ(Raw(Cost(m_root, m_nu)), 2 * 10 * kChfRate + 7);
  // Null data does no item work; a switch that is off does nothing.
  m_lv->MustActualizeKostenAndMengen(m_lv, 5674, nullptr);
  m_lv->SetCalculationAllowed(0);
  m_lv->MustActualizeKostenAndMengen(m_lv, 5674, m_pos2);
  EXPECT_EQ(recalculated.Count(), 2);
  m_lv->SetCalculationAllowed(1);
}

// The first line where two calculation dumps differ, for the message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return "update: " + a.substr(from, a.find('\n', from) - from) + "\nfull:   " + b.substr(from, b.find('\n', from) - from);
}

TEST_F(CalcRun, UpdatesAfterRandomEditsLeaveWhatAFullRunComputes) {
  MoveInternPositionOut();
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  // Groups on two levels beside the fixture's: one with a contract key of
  // its own, one with a factor, one in CHF holding two sub groups (one
  // taking its key, one in EUR).
  std::vector<ZRLVPosition*> positions{m_pos, m_pos2};
  std::vector<ZRLVKostenAnsatzItem*> lines{m_lohnLine, m_polierLine, m_matLine, m_chfLine};
  auto group = [&](ZRLVItem* parent, const std::string& oz) {
    auto* g = new ZRLVGroup;
    g->SetOrdnungsZahl(oz.c_str());
    tree->AddChild(parent, g);
    return g;
  };
  std::vector<ZRLVGroup*> leaves{group(m_root, "02"), group(m_root, "03"), group(m_root, "04")};
  ZRLVGroup* upper = group(m_root, "05");
  leaves.push_back(group(upper, "05.01"));
  leaves.push_back(group(upper, "05.02"));
  leaves[1]->SetKeyVTW("CHF");
  upper->SetKeyVTW("CHF");
  leaves[4]->SetKeyVTW("EUR");
  leaves[2]->SetFaktor(ZRNumber(1.1));
  std::mt19937 random(84);
  auto number = [&](int from, int to) { return ZRNumber(std::uniform_int_distribution<int>(from * 8, to * 8)(random) / 8.0); };
  for (ZRLVGroup* g : leaves) {
    for (int i = 1; i <= 4; ++i) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(g->GetOrdnungsZahl() + ZRString(".") + ZRString(std::to_string(i)));
      tree->AddChild(g, pos);
      for (unsigned char qt : {0, 1, 6}) pos->SetMenge(qt, number(1, 20), 0);
      ZRLVKostenAnsatzItem* first = LineOn(pos, m_lohn, 2);
      ZRLVKostenAnsatzItem* root = pos->GetRealKostenAnsatzTree();
      ZRLVKostenAnsatzItem* mat = Line(root, m_mat);
      mat->SetMenge(number(1, 5), 0);
      ZRLVKostenAnsatzItem* nu = Line(root, m_nu);
      nu->SetMenge(number(1, 3), 0);
      nu->SetAnsatz(ZRCurrencyNumber(number(5, 30), i % 2 ? "CHF" : "EUR"), 0);
      positions.push_back(pos);
      for (ZRLVKostenAnsatzItem* line : {first, mat, nu}) lines.push_back(line);
    }
  }
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // Rounds of edits, each position actualised after its edit; then what
  // the updates left must be what a full run computes, bit for bit.
  for (int round = 0; round < 8; ++round) {
    for (int edit = 0; edit < 4; ++edit) {
      ZRLVLeistungsItem* pos = positions[pick(positions.size())];
      switch (pick(3)) {
        case 0:
          for (unsigned char qt : {0, 1, 6}) pos->SetMenge(qt, number(0, 40), 0);
          break;
        case 1:
        case 2: {
          ZRLVKostenAnsatzItem* line = lines[pick(lines.size())];
          if (pick(2)) line->SetMenge(number(0, 9), 0);
          else line->SetAnsatz(ZRCurrencyNumber(number(1, 60), pick(2) ? "CHF" : "EUR"), 0);
          pos = line->GetPosition();
          break;
        }
      }
      ASSERT_NE(pos, nullptr);
      m_lv->MustActualizeKostenAndMengen(m_lv, 5674, pos);
    }
    std::string updated, full;
    korvel::AppendCalcDump(*m_lv, updated);
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    korvel::AppendCalcDump(*m_lv, full);
    ASSERT_EQ(updated.size(), full.size()) << "round " << round << "\n" << FirstDifference(updated, full);
    ASSERT_TRUE(updated == full) << "round " << round << "\n" << FirstDifference(updated, full);
  }
}

TEST_F(CalcRun, AnExceptionInTheWalkRestoresSwitchModeAndCurrencyContext) {
  class Throwing : public ZRLVPosition {
   public:
    void CalcKosten(ZRLVCalculations*, MengenTyp, int, int, ZRGLDItem*) override { throw std::runtime_error("boom"); }
  };
  m_lv->GetLVItemTree()->AddChild(m_group, new Throwing);
  m_lv->SetCalculationMode(2);
  EXPECT_ANY_THROW(m_lv->CalcKosten(0, 7, nullptr));
  EXPECT_EQ(m_lv->IsCalculationAllowed(), 1);
  EXPECT_EQ(m_lv->GetCalculationMode(), 0);
  EXPECT_EQ(theCurrencyConversionManager.GetCheckContext(), 1);
}

TEST_F(CalcRun, ComponentsAreMarkedCountedAndEmptied) {
  theAppPtr->SetProfileInt("Globals", "LVCalc0030Off", 1);
  m_lv->SetComponentCalculated(m_pos2, 1);
  EXPECT_EQ(m_lv->IsComponentCalculated(m_pos2), 0);
  theAppPtr->SetProfileInt("Globals", "LVCalc0030Off", 0);
  m_lv->SetComponentCalculated(m_pos2, 1);
  m_lv->SetComponentCalculated(m_pos2, 1);
  m_lv->SetComponentCalculated(m_pos2, 0);
  EXPECT_EQ(m_lv->IsComponentCalculated(m_pos2), 1);
  m_lv->SetComponentCalculated(m_pos2, 0);
  EXPECT_EQ(m_lv->IsComponentCalculated(m_pos2), 0);
  // A component with an internal position with quantity reference goes to the AQ bag only.
  class QuantityReference : public ZRLVInternPosition {
   public:
    int IsMengenbezug() override { return 1; }
  };
  m_lv->GetLVItemTree()->AddChild(m_pos, new QuantityReference);
  m_lv->SetComponentCalculated(m_pos, 1);
  EXPECT_EQ(m_lv->HasComponentFlagAQon(m_pos), 1);
  EXPECT_EQ(m_lv->IsComponentCalculated(m_pos), 0);
  m_lv->SetComponentCalculated(m_pos, 1);
  EXPECT_EQ(m_lv->IsComponentCalculated(m_pos), 0);
  // An offer LV whose NF factors are all 1: nothing again, both bags empty.
  m_lv->SetComponentCalculated(m_pos2, 1);
  m_lv->RemoveAllCalculatedComponents(true);
  EXPECT_EQ(m_lv->IsComponentCalculated(m_pos2), 0);
  EXPECT_EQ(m_lv->HasComponentFlagAQon(m_pos), 0);
  theAppPtr->ClearProfile();
}

TEST_F(CalcRun, ConditionFilterStateSpreadsOverTheTree) {
  auto* deep = new ZRLVGroup;
  m_lv->GetLVItemTree()->AddChild(m_group, deep);
  auto* leaf = new ZRLVPosition;
  m_lv->GetLVItemTree()->AddChild(deep, leaf);
  for (ZRLVItem* i : std::vector<ZRLVItem*>{m_root, m_group, deep, leaf, m_pos, m_pos2, m_ipos}) {
    i->SetConditionFilterState(0);
    i->SetTreeFilterState(3);
  }
  leaf->SetConditionFilterState(1);
  leaf->SetInKernFilter(1);
  EXPECT_EQ(m_lv->ActualizeItemConditionFilterState(m_root, 0), 1);
  EXPECT_EQ(deep->GetConditionFilterState(), 1);
  EXPECT_EQ(m_group->GetConditionFilterState(), 1);
  EXPECT_EQ(m_root->GetConditionFilterState(), 1);
  EXPECT_EQ(m_pos2->GetConditionFilterState(), 0);
  // Below a matching group: 2, or 1 with filter-with-children.
  m_group->SetInKernFilter(1);
  EXPECT_EQ(m_lv->ActualizeItemConditionFilterState(m_root, 0), 1);
  EXPECT_EQ(m_pos2->GetConditionFilterState(), 2);
  EXPECT_EQ(m_ipos->GetConditionFilterState(), 2);
  m_lv->SetFilterWithChildren(1);
  m_lv->ActualizeItemConditionFilterState(m_root, 0);
  EXPECT_EQ(m_pos2->GetConditionFilterState(), 1);
  m_lv->SetFilterWithChildren(0);
  // State 1 outside the kernel is no match.
  for (ZRLVItem* i : std::vector<ZRLVItem*>{m_root, m_group, deep, leaf, m_pos, m_pos2, m_ipos}) {
    i->SetConditionFilterState(0);
    i->SetInKernFilter(0);
  }
  m_pos2->SetConditionFilterState(1);
  EXPECT_EQ(m_lv->ActualizeItemConditionFilterState(m_root, 0), 0);
  EXPECT_EQ(m_group->GetConditionFilterState(), 0);
}

// A full run keeps a position's cost source for its pass only: an item that
// changed its source between two runs is calculated by the second run as
// an actualisation outside any run calculates it.
enum class Change { None, InternalPositionMovesOut, BecomesSurcharge, GainsInternalPosition };
struct SourceChange {
  const char* name;
  bool ownEstimateFirst;  // m_pos priced from its estimate in the first run
  Change change;
};

class CalcRunSourceChange : public CalcRun, public ::testing::WithParamInterface<SourceChange> {
 protected:
  void Apply(Change change) {
    switch (change) {
      case Change::None: break;
      case Change::InternalPositionMovesOut: MoveInternPositionOut(); break;
      case Change::BecomesSurcharge: ASSERT_EQ(m_pos->SetFlag(6, 'Z'), 1); break;
      case Change::GainsInternalPosition: m_lv->GetLVItemTree()->AddChild(m_pos, new ZRLVInternPosition); break;
    }
  }
  // Bits of what a run leaves on m_pos and its group.
  std::vector<std::uint64_t> Values() {
    std::vector<std::uint64_t> v;
    for (ZRLVLeistungsItem* item : std::vector<ZRLVLeistungsItem*>{m_pos, m_group})
      for (unsigned char qt : {0, 1, 6}) {
        for (ZRKostenart* k : {m_lohn, m_mat, m_nu}) v.push_back(std::bit_cast<std::uint64_t>(Raw(Cost(item, k, qt))));
        v.push_back(std::bit_cast<std::uint64_t>(item->GetGesamtPreis(1, qt).GetRawValue()));
        v.push_back(std::bit_cast<std::uint64_t>(item->GetEinheitsPreis(1, qt).GetRawValue()));
      }
    return v;
  }
};

TEST_P(CalcRunSourceChange, TheSecondRunAsksTheChangedSourceAgain) {
  if (GetParam().ownEstimateFirst) MoveInternPositionOut();
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  Apply(GetParam().change);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  const std::vector<std::uint64_t> ran = Values();
  m_lv->ActualizeKostenAndMengen(m_pos, 0);
  EXPECT_EQ(ran, Values());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcRunSourceChange,
    ::testing::Values(SourceChange{"unchanged", true, Change::None},
                      SourceChange{"internal_position_moves_out", false, Change::InternalPositionMovesOut},
                      SourceChange{"becomes_surcharge", true, Change::BecomesSurcharge},
                      SourceChange{"gains_internal_position", true, Change::GainsInternalPosition}),
    [](const ::testing::TestParamInfo<SourceChange>& info) { return std::string(info.param.name); });

// Within a pass the estimate tables of a position are found again from what
// the pass kept, with the same answer each time they are asked.
TEST_F(CalcRun, APassFindsTheEstimateTablesAgainAsAtFirst) {
  MoveInternPositionOut();  // m_pos priced from its own estimate
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVCalculations::RunScope run(m_lv);
  korvel::runpass::Open pass(&run);
  struct Found {
    ZRLVKostenTable* costs = nullptr;
    ZRLVKostenTable* perCurrency = nullptr;
    bool everyType = false;
  };
  std::vector<Found> found(3);
  for (Found& f : found) ZRLVCalcPosItem::CostTables(m_pos->GetCalculation(-1), 1, 1, f.costs, f.perCurrency, &f.everyType);
  for (const Found& f : found) {
    EXPECT_EQ(f.costs, m_pos->GetKosten(1, 0));
    EXPECT_EQ(f.perCurrency, m_pos->GetKostenProCurrency(1, 0));
    EXPECT_TRUE(f.everyType);
  }
  EXPECT_NE(found[0].costs, nullptr);
}

// A pass has a number while it is open; a nested pass has its own, and the
// outer one continues under a new one.
TEST(RunPass, NumbersNameOnePassOnly) {
  EXPECT_EQ(korvel::runpass::Current(), 0u);
  EXPECT_EQ(korvel::runpass::Scope(), nullptr);
  int outerScope = 0, innerScope = 0;
  std::uint64_t outer = 0, inner = 0, resumed = 0;
  {
    korvel::runpass::Open a(&outerScope);
    outer = korvel::runpass::Current();
    {
      korvel::runpass::Open b(&innerScope);
      inner = korvel::runpass::Current();
      EXPECT_EQ(korvel::runpass::Scope(), &innerScope);
    }
    resumed = korvel::runpass::Current();
    EXPECT_EQ(korvel::runpass::Scope(), &outerScope);
  }
  EXPECT_NE(outer, 0u);
  EXPECT_NE(inner, 0u);
  EXPECT_NE(resumed, 0u);
  EXPECT_NE(inner, outer);
  EXPECT_NE(resumed, outer);
  EXPECT_NE(resumed, inner);
  EXPECT_EQ(korvel::runpass::Current(), 0u);
  EXPECT_EQ(korvel::runpass::Scope(), nullptr);
}


// ---- hostile values and deep trees -----------------------------------------------------------------

// The fixture's offer LV saved, read back over a new connection with its
// tree (the load calculates), and what the user was told meanwhile.
class CalcRunReopened : public CalcRun {
 protected:
  CalcRunReopened() {
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(m);
      return 1;
    });
  }
  ~CalcRunReopened() override {
    if (m_back) m_back->Delete();
    SetMessageSink(m_previousSink);
  }
  ZRLV* Reopen() {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    if (m_back) m_back->Delete();
    m_back = nullptr;
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    // An offer LV comes back as the real kind, which loads and calculates for real.
    auto* lv = dynamic_cast<ZRLV*>(m_second->LoadObject(m_lv->GetObjId()));
    if (!lv) return nullptr;
    lv->IncrRefCounter();
    if (auto* spy = dynamic_cast<LvKindDouble*>(lv)) {
      spy->realLoad = true;
      spy->realCalc = true;
    }
    m_back = lv;
    return lv;
  }
  static ZRLVLeistungsItem* Root(ZRLV* lv) {
    return dynamic_cast<ZRLVLeistungsItem*>(lv->GetLVItemTree()->GetRoot());
  }
  // Every position item and group of the tree, without recursion.
  static std::vector<ZRLVLeistungsItem*> Items(ZRLV* lv) {
    std::vector<ZRLVLeistungsItem*> out;
    std::vector<ZRNode*> stack{lv->GetLVItemTree()->GetRoot()};
    while (!stack.empty()) {
      ZRNode* n = stack.back();
      stack.pop_back();
      if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(n)) out.push_back(item);
      for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
    }
    return out;
  }
  std::unique_ptr<ZRDatabase> m_second;
  ZRLV* m_back = nullptr;
  std::vector<ZRUserMessage> m_messages;
  ZRMessageSink m_previousSink;
};

// A chain of nested groups as deep as a file may hold loads, calculates,
// saves and prints: no walk of the run follows the chain on the program's
// stack.
// Under AddressSanitizer (frames several times larger, a recursion would
// overflow far earlier) a shorter chain proves the same in a CI-sized time.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_DEEP_CHAIN 30000
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_DEEP_CHAIN 30000
#endif
#endif
#ifndef KORVEL_DEEP_CHAIN
#define KORVEL_DEEP_CHAIN 100000
#endif
TEST_F(CalcRunReopened, ADeepChainOfGroupsLoadsCalculatesSavesAndPrints) {
  constexpr int kDepth = KORVEL_DEEP_CHAIN;
  MoveInternPositionOut();
  ZRLVItem* parent = m_group;
  for (int i = 0; i < kDepth; ++i) {
    auto* g = new ZRLVGroup;
    parent->ZRNode::AddChild(g);
    parent = g;
  }
  auto* deep = new ZRLVPosition;
  deep->SetOrdnungsZahl("deep");
  parent->ZRNode::AddChild(deep);
  deep->SetMenge(0, ZRNumber(2), 0);
  LineOn(deep, m_nu, 1)->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  const double total = Raw(Cost(m_root, m_nu));
  EXPECT_DOUBLE_EQ(total, 2 * 10 * kChfRate + 3 * 7 + 2 * 5);

  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* root = Root(back);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(m_messages.empty());
  // (The reopened LV has cost types of its own connection: its total is compared.)
  EXPECT_DOUBLE_EQ(Raw(root->GetGesamtPreis(1, 0)), Raw(m_root->GetGesamtPreis(1, 0)));
  EXPECT_FALSE(root->GetGesamtPreis(1, 0).IsEmpty());
  EXPECT_EQ(m_second->Save(back), 1);
  const std::string prices = korvel::FormatLVPrices(*back);
  EXPECT_NE(prices.find("deep"), std::string::npos);
  EXPECT_EQ(static_cast<long>(std::count(prices.begin(), prices.end(), '\n')), kDepth + 7);
}

// A value the calculation cannot handle never keeps an LV from opening: the
// load delivers the LV, the user hears which item failed and why, and no
// item keeps a value of the failed run or of an earlier one.
TEST_F(CalcRunReopened, AnOverflowingValueNeverKeepsTheLVFromOpening) {
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"line rate 1e308", [this] { m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(1e308), "EUR"), 0); }},
      {"quantity 1e308", [this] { m_pos2->SetMenge(0, ZRNumber(1e308), 0); }},
      {"quantity -1e308", [this] { m_pos2->SetMenge(0, ZRNumber(-1e308), 0); }},
      {"group factor 1e308",
       [this] {
         m_pos2->SetMenge(0, ZRNumber(1e10), 0);
         m_group->SetFaktor(ZRNumber(1e308));
       }},
      {"1e154 as every quantity",
       [this] {
         for (ZRLVKostenAnsatzItem* line : Lines(m_pos)) line->SetMenge(ZRNumber(1e154), 0);
         m_pos->SetMenge(0, ZRNumber(1e154), 0);
         m_pos2->SetMenge(0, ZRNumber(1e154), 0);
       }},
  };
  MoveInternPositionOut();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    m_messages.clear();
    ZRLV* back = nullptr;
    ASSERT_NO_THROW(back = Reopen());
    ASSERT_NE(back, nullptr);
    ZRLVLeistungsItem* root = nullptr;
    ASSERT_NO_THROW(root = Root(back));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].severity, 2);
    EXPECT_NE(std::string(m_messages[0].text).find("stopped at item 01"), std::string::npos) << m_messages[0].text;
    EXPECT_NE(std::string(m_messages[0].text).find("overflow"), std::string::npos) << m_messages[0].text;
    for (ZRLVLeistungsItem* item : Items(back))
      for (unsigned char qt : {0, 1}) {
        SCOPED_TRACE(std::string(item->GetOrdnungsZahl()));
        EXPECT_TRUE(item->GetGesamtPreis(1, qt).IsEmpty());
        EXPECT_TRUE(item->GetEinheitsPreis(1, qt).IsEmpty());
      }
    // The LV is usable: saved unchanged, and calculated again once the value is mended.
    EXPECT_EQ(m_second->Save(back), 1);
    m_messages.clear();
    back->MustRecalc(back, 5129, nullptr);
    EXPECT_EQ(m_messages.size(), 1u);
    // That save wrote the LV's own row only: the first connection goes on
    // from its stamp.
    m_lv->SetRowVersion(back->GetRowVersion());
  }
  // Mended, the fixture's LV calculates again.
  m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
  for (ZRLVKostenAnsatzItem* line : Lines(m_pos)) line->SetMenge(ZRNumber(1), 0);
  m_pos->SetMenge(0, ZRNumber(2), 0);
  m_pos2->SetMenge(0, ZRNumber(3), 0);
  m_group->SetFaktor(ZRNumber(1));
  m_messages.clear();
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  ASSERT_NE(Root(back), nullptr);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_FALSE(Root(back)->GetGesamtPreis(1, 0).IsEmpty());
}

// A rate without currency code is in the calculation currency: it counts
// as a rate in EUR would. A code without a rate is told once per run.
TEST_F(CalcRunReopened, ARateWithoutCodeIsInTheCalculationCurrencyAndAMissingRateIsTold) {
  MoveInternPositionOut();
  auto prices = [this] {
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    return std::vector<double>{Raw(Cost(m_pos, m_nu)), Raw(m_pos->GetEinheitsPreis(1, 0)),
                               Raw(m_root->GetGesamtPreis(1, 0))};
  };
  m_chfLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  const std::vector<double> inEUR = prices();
  EXPECT_DOUBLE_EQ(inEUR[0], 10);
  m_chfLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), ""), 0);
  m_messages.clear();
  EXPECT_EQ(prices(), inEUR);
  EXPECT_TRUE(m_messages.empty());

  m_chfLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "USD"), 0);
  m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "USD"), 0);
  for (int run = 1; run <= 2; ++run) {
    m_messages.clear();
    prices();
    const auto told = std::count_if(m_messages.begin(), m_messages.end(), [](const ZRUserMessage& m) {
      return std::string(m.text).find("USD has no rate") != std::string::npos;
    });
    EXPECT_EQ(told, 1) << "run " << run;
  }
}

// A recalculation of an LV whose tree is not loaded yet loads (and so
// calculates) the tree inside its own run: that inner run leaves the currency
// context open, so a code without a rate is still told once, and the context
// is closed when the outer run ends.
TEST_F(CalcRunReopened, AMissingRateIsToldWhenTheRecalculationLoadsTheTree) {
  MoveInternPositionOut();
  m_chfLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "USD"), 0);
  ZRLV* back = Reopen();
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(back->IsItemTreeLoaded());
  m_messages.clear();
  back->MustRecalc(back, 5129, nullptr);
  ASSERT_TRUE(back->IsItemTreeLoaded());
  const auto told = std::count_if(m_messages.begin(), m_messages.end(), [](const ZRUserMessage& m) {
    return std::string(m.text).find("USD has no rate into EUR") != std::string::npos;
  });
  EXPECT_EQ(told, 1);
  EXPECT_EQ(theCurrencyConversionManager.GetCheckContext(), 1);
  EXPECT_FALSE(Root(back)->GetGesamtPreis(1, 0).IsEmpty());
}

// A value no calculation can take is refused where it is entered, and the
// setter changes nothing: also a setter of a number with a formula, which
// holds an infinite value given to it as empty (the LV total stays).
TEST_F(CalcRun, SettersRefuseValuesThatCannotBeCalculated) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::function<void(double)> set;
    std::function<double()> get;
  } setters[] = {
      {"quantity", [this](double v) { m_pos2->SetDEMenge(ZRNumber(v), 1); }, nullptr},
      {"surcharge", [this](double v) { m_lohn->SetOrgZuschlag(ZRNumber(v)); }, nullptr},
      {"fixed value", [this](double v) { m_lohn->SetWertFix(ZRCurrencyNumber(ZRNumber(v), "EUR")); }, nullptr},
      {"quantity", [this](double v) { m_pos2->SetMenge(0, ZRNumber(v), 0); },
       [this] { return ZRNumber(m_pos2->GetMenge(0)).GetRawValue(); }},
      {"quantity", [this](double v) { m_pos2->SetLVMenge(ZRFormulaNumber(ZRNumber(v)), 0); },
       [this] { return ZRNumber(m_pos2->GetMenge(0)).GetRawValue(); }},
      {"quantity", [this](double v) { m_group->SetLVMenge(ZRNumber(v), 0); },
       [this] { return ZRNumber(m_group->GetMenge(0)).GetRawValue(); }},
      {"group factor", [this](double v) { m_group->SetFaktor(ZRNumber(v)); },
       [this] { return ZRNumber(m_group->GetFaktor()).GetRawValue(); }},
      {"line quantity", [this](double v) { m_polierLine->SetMenge(ZRNumber(v), 0); },
       [this] { return ZRNumber(m_polierLine->GetMenge()).GetRawValue(); }},
      {"line factor", [this](double v) { m_polierLine->SetFaktor(ZRNumber(v)); },
       [this] { return ZRNumber(m_polierLine->GetFaktor()).GetRawValue(); }},
      {"line award factor", [this](double v) { m_polierLine->SetVergabeFaktor(ZRNumber(v)); },
       [this] { return ZRNumber(m_polierLine->GetNachlassFaktor()).GetRawValue(); }},
      {"free number", [this](double v) { m_pos2->SetFreeNumber(ZRNumber(v)); },
       [this] { return ZRNumber(m_pos2->GetFreeNumber()).GetRawValue(); }},
      // Rates, fixed prices and currency rates, given as plain amounts (the
      // setters take numbers with a formula).
      {"cost type rate", [this](double v) { m_lohn->SetKosten(ZRCurrencyNumber(ZRNumber(v), "EUR")); },
       [this] { return m_lohn->GetKosten().GetValue().GetRawValue(); }},
      {"line rate", [this](double v) { m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(v), "EUR"), 0); },
       [this] { return m_polierLine->GetAnsatz().GetValue().GetRawValue(); }},
      {"line rate", [this](double v) { m_chfLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(v), "CHF"), 1); },
       [this] { return m_chfLine->GetAnsatz().GetValue().GetRawValue(); }},
      {"fixed unit price", [this](double v) { m_pos2->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(v), "EUR"), ""); },
       [this] { return m_pos2->GetEinheitsPreisFixedHeld().GetValue().GetRawValue(); }},
      {"fixed unit price",
       [this](double v) { m_pos2->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(v), "EUR"), 0, ""); },
       [this] { return m_pos2->GetEinheitsPreisFixedHeld().GetValue().GetRawValue(); }},
      {"currency rate", [](double v) { theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(v)); },
       [] { return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(ZRNumber(1), "CHF")).GetValue().GetRawValue(); }},
  };
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  const double totalBefore = ZRNumber(m_root->GetGesamtPreis(1, 0)).GetRawValue();
  for (const auto& s : setters) {
    SCOPED_TRACE(s.name);
    const double before = s.get ? s.get() : 0;
    for (double v : {inf, -inf}) {
      try {
        s.set(v);
        ADD_FAILURE() << "taken: " << v;
      } catch (const ZRArithOverflowException& e) {
        EXPECT_NE(std::string(e.ErrorString()).find(s.name), std::string::npos) << e.ErrorString();
      }
      if (s.get) {
        const double after = s.get();
        EXPECT_TRUE(after == before || (std::isnan(after) && std::isnan(before))) << after << " " << before;
      }
    }
  }
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  EXPECT_EQ(ZRNumber(m_root->GetGesamtPreis(1, 0)).GetRawValue(), totalBefore);
  // An empty rate (a NaN is empty) is no currency rate: refused as before.
  EXPECT_FALSE(theCurrencyConversionManager.SetCurrency("USD", ZRNumber(std::numeric_limits<double>::quiet_NaN())));
  for (const auto& s : setters) EXPECT_NO_THROW(s.set(1e308)) << s.name;
}

}  // namespace
}  // namespace korvel::test::lv_calc_run_test