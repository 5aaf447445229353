// The LV report data source: its rows (pre-order, filter, along an active
// GLD), the report parameters, the bands and cursors, the order LV's total
// band and the lifecycle of its child iterators.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/LvFixture.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRRefObjectDescription.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "tools/ReportEngine.h"

namespace reports_lv_report_test {

using namespace korvel::test;
using Item = ZRRefObjectDescriptionItem;

namespace {

// Silences the message boxes of missing resource texts and counts them.
class QuietBoxes {
 public:
  QuietBoxes() {
    m_previous = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest&) {
      ++boxes;
      return korvel::host::IDOK;
    });
  }
  ~QuietBoxes() { korvel::host::SetMessageBoxHook(m_previous); }
  int boxes = 0;

 private:
  korvel::host::MessageBoxHook m_previous;
};

// A parameter array of value texts, owned.
class Params {
 public:
  explicit Params(std::vector<std::string> texts) {
    for (const std::string& t : texts) {
      m_owned.push_back(std::make_unique<ZRParameterWithRTTI>(std::vector<ZRString>{ZRString(t)}));
      array.Add(m_owned.back().get());
    }
  }
  ZRPtrArray<ZRParameterWithRTTI*> array;

 private:
  std::vector<std::unique_ptr<ZRParameterWithRTTI>> m_owned;
};

class LvReport : public ::testing::Test {
 protected:
  void SetUp() override { Use(m_project.AddLV(LvKind::Plain, "Rohbau")); }
  void Use(ZRLV* lv) {
    m_lv = lv;
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
  }
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // The tree: 01 > 01.10 (> 01.10.1 internal > text), 01.20; 02 > 02.10.
  void StandardTree() {
    m_g1 = Stored<ZRLVGroup>("01", m_root, 0);
    m_p1 = Stored<ZRLVPosition>("01.10", m_g1, 0);
    m_i1 = Stored<ZRLVInternPosition>("01.10.1", m_p1, 0);
    m_t1 = Stored<ZRLVTextPosition>("", m_i1, 0);
    m_p2 = Stored<ZRLVPosition>("01.20", m_g1, 1);
    m_g2 = Stored<ZRLVGroup>("02", m_root, 1);
    m_p3 = Stored<ZRLVPosition>("02.10", m_g2, 0);
  }
  ZRLVReportInterface& Source() {
    if (!m_fields) {
      EXPECT_NE(m_lv->GetLVItemTree(), nullptr);
      m_fields = std::make_unique<ZRLVInterface>(m_lv);
    }
    return *m_fields->GetReportInterface();
  }
  static std::string Oz(ZRLVItem* item) {
    if (!item) return "?";
    if (item->IsLVItemRoot()) return "root";
    if (item->IsLVItemTextPosition()) return "text";
    return std::string(dynamic_cast<ZRLVLeistungsItem*>(item)->GetOrdnungsZahl());
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (ZRLVItem* item : Source().GetRows()) out.push_back(Oz(item));
    return out;
  }
  // The layout 4669 > 4670 > 4671, each with the OZ; the transcript of a run.
  std::string Run(const korvel::report::EngineOptions& options = {}) {
    auto* root = new Item(4657, 0, Item::eRoot);
    auto* rows = new Item(4669, 0, Item::eList);
    rows->AddChild(new Item(2826, 4669, Item::eValue));
    auto* under = new Item(4670, 4669, Item::eList);
    under->AddChild(new Item(2826, 4670, Item::eValue));
    auto* sub = new Item(4671, 4670, Item::eList);
    sub->AddChild(new Item(2826, 4671, Item::eValue));
    under->AddChild(sub);
    rows->AddChild(under);
    root->AddChild(rows);
    std::unique_ptr<Item> owned(root);
    Source();
    return korvel::report::Transcript(korvel::report::RunReport(*m_fields, options, root));
  }

  QuietBoxes m_boxes;
  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup *m_g1 = nullptr, *m_g2 = nullptr;
  ZRLVPosition *m_p1 = nullptr, *m_p2 = nullptr, *m_p3 = nullptr;
  ZRLVInternPosition* m_i1 = nullptr;
  ZRLVTextPosition* m_t1 = nullptr;
  std::unique_ptr<ZRLVInterface> m_fields;
};

// ---- rows -------------------------------------------------------------------------------------------

TEST_F(LvReport, RowsFollowThePreOrderAndTheRootOnlyWhenItHoldsPositionsOrOnlyTexts) {
  StandardTree();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"01", "01.10", "01.10.1", "text", "01.20", "02", "02.10"}));
  EXPECT_EQ(Source().GetRootRow(), nullptr);
  EXPECT_EQ(Source().GetRowParameterListCount(), 7);
}

TEST_F(LvReport, ThePositionDirectlyBelowTheRootMakesTheRootRowZero) {
  StandardTree();
  Stored<ZRLVPosition>("03", m_root, 2);
  EXPECT_EQ(Rows().front(), "root");
  EXPECT_EQ(Source().GetRootRow(), m_root);
  EXPECT_EQ(Source().GetRows().GetSize(), 9);
}

TEST_F(LvReport, OnlyTextPositionsBelowTheRootMakeItARow) {
  Stored<ZRLVTextPosition>("", m_root, 0);
  Stored<ZRLVTextPosition>("", m_root, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"root", "text", "text"}));
}

TEST_F(LvReport, AFilteredLVListsOnlyTheItemsInTheFilter) {
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  for (ZRLVItem* out : std::vector<ZRLVItem*>{m_p1, m_i1, m_t1, m_g2}) out->SetConditionFilterState(0);
  for (ZRLVItem* in : std::vector<ZRLVItem*>{m_g1, m_p2, m_p3}) {
    in->SetConditionFilterState(1);
    in->SetTreeFilterState(2);
  }
  m_lv->SetFilterState(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"01", "01.20", "02.10"}));
  EXPECT_EQ(Source().GetRowParameterListCount(), 3);
}

// ---- report parameters ----------------------------------------------------------------------------

TEST(LvReportParameters, QuantityTypeSumCategoryAndTotalSwitchDecodeWithDefaults) {
  struct Case {
    std::vector<std::string> texts;
    int quantityType;
    int sumCategory;
    bool total;
  };
  const Case cases[] = {
      {{"2827", "5447"}, 0, 2, false}, {{"2828", "5448"}, 1, 4, false}, {{"5167", "5449"}, 2, 16, false},
      {{"4454", "5450"}, 3, 32, false}, {{"3643", "5451"}, 4, 64, false}, {{"3642", "5452"}, 5, 128, false},
      {{"7147", "20819"}, 6, 4096, false}, {{"1", "21634"}, 9, 16384, false}, {{"6745", "5446"}, 9, 1, true},
      {{"abc", ""}, 9, 1, false},
      // Fewer than two parameters take the defaults instead of failing.
      {{"2828"}, 1, 1, false}, {{}, 9, 1, false},
  };
  for (const Case& c : cases) {
    Params p(c.texts);
    EXPECT_EQ(ZRLVReportInterface::DecodeMengenTyp(&p.array, 9), c.quantityType) << c.texts.size();
    EXPECT_EQ(ZRLVReportInterface::DecodeSummenTyp(&p.array), c.sumCategory);
    EXPECT_EQ(ZRLVReportInterface::DecodeLVTotal(&p.array), c.total);
  }
  EXPECT_EQ(ZRLVReportInterface::DecodeMengenTyp(nullptr, 4), 4);
  EXPECT_EQ(ZRLVReportInterface::DecodeSummenTyp(nullptr), 1);
  EXPECT_FALSE(ZRLVReportInterface::DecodeLVTotal(nullptr));
}

TEST_F(LvReport, ABandKeepsACopyOfItsParametersForItsFields) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  {
    Params p({"2828", "5448"});
    ASSERT_EQ(source.GotoChild(4669, &p.array), 1);
  }  // the engine's array is gone
  EXPECT_EQ(source.GetParamMengenTyp(), 1);
  EXPECT_EQ(source.GetParamSummenTyp(), 4);
  // A field without parameters keeps the band's.
  ASSERT_EQ(source.GotoChild(2826, nullptr), 1);
  EXPECT_EQ(source.GetParamMengenTyp(), 1);
}

// ---- bands and cursors -------------------------------------------------------------------------------

TEST_F(LvReport, TheEngineWalksGroupsPositionsAndTheirSubRows) {
  StandardTree();
  EXPECT_EQ(Run(),
            "4657/4669\t0\t2826\t01\n"
            "4657/4669/4670\t0\t2826\t01.10\n"
            "4657/4669/4670/4671\t0\t2826\t01.10.1\n"
            "4657/4669/4670/4671\t1\t2826\t\n"
            "4657/4669/4670\t1\t2826\t01.20\n"
            "4657/4669\t1\t2826\t02\n"
            "4657/4669/4670\t0\t2826\t02.10\n");
}

TEST_F(LvReport, RowZeroIsVisitedWhateverItsKindThenOnlyGroups) {
  StandardTree();
  Stored<ZRLVPosition>("03", m_root, 2);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  std::vector<std::string> visited;
  std::vector<int> levels;
  while (!source.IsDone()) {
    visited.push_back(Oz(source.GetCurrentItem()));
    levels.push_back(source.GetLevel());
    source.Next();
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"root", "01", "02"}));
  EXPECT_EQ(levels, (std::vector<int>{-1, 0, 0}));
  // Outside band 4669 there is no level.
  ASSERT_EQ(source.GotoChild(22198, nullptr), 1);
  EXPECT_EQ(source.GetLevel(), -1);
}

TEST_F(LvReport, AGroupFollowedByAGroupOpensNoPositionBand) {
  m_g1 = Stored<ZRLVGroup>("01", m_root, 0);
  Stored<ZRLVGroup>("01.01", m_g1, 0);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  EXPECT_EQ(source.GotoChild(4670, nullptr), 0);
  EXPECT_EQ(source.GetCurrentElement(), 4669u);
  // 4671 only under 4670.
  EXPECT_EQ(source.GotoChild(4671, nullptr), 0);
}

TEST_F(LvReport, SetValueTakesOnlyPrintLevelsTheOzStructureHas) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  EXPECT_EQ(source.GetPrintLevel(), 0);
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("1122PPPP")));
  source.SetValue(2);
  EXPECT_EQ(source.GetPrintLevel(), 2);
  source.SetValue(4);
  EXPECT_EQ(source.GetPrintLevel(), -1);
}

TEST_F(LvReport, ListsThatAreNotOpenAreDoneAndStaleCursorsGiveEmptyTexts) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  for (unsigned id : {7431u, 22356u, 2826u}) {
    ASSERT_EQ(source.GotoChild(id, nullptr), 1);
    EXPECT_EQ(source.IsDone(), 1) << id;
  }
  // Child bands of a row answer 0 without a row; 18603 opens over nothing.
  source.InitializeForReport();
  EXPECT_EQ(source.GotoChild(22228, nullptr), 1);
  ZRString oz;
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  while (!source.IsDone()) source.Next();
  ASSERT_EQ(source.GotoChild(2826, nullptr), 1);
  EXPECT_EQ(std::string(source.GetValue(oz, ZRString())), "");
  source.GotoParent(4669);
  for (unsigned band : {15512u, 18596u, 10901u, 10897u, 10886u, 4727u, 5317u, 5539u})
    EXPECT_EQ(source.GotoChild(band, nullptr), 0) << band;
  EXPECT_EQ(source.GotoChild(18603, nullptr), 1);
  EXPECT_EQ(source.IsDone(), 1);
}

TEST_F(LvReport, ParameterBandsListThePositionRowAndTheRowAfterIt) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GotoChild(4670, nullptr), 1);
  EXPECT_EQ(source.GetPositionRow(), 1);
  ASSERT_EQ(source.GotoChild(4671, nullptr), 1);
  source.Next();
  EXPECT_EQ(source.GetPositionRow(), 2);
  EXPECT_EQ(source.GetCurrentRow(), 3);
  ASSERT_EQ(source.GotoChild(22228, nullptr), 1);
  EXPECT_EQ(source.GetNextParameterRow(), 3);
  EXPECT_EQ(source.IsDone(), 1);  // no parameters on the text row
}

// ---- the order LV's total band ---------------------------------------------------------------------

TEST_F(LvReport, TheTotalBandSwitchesTheCostKindOnlyForItsRunAndPutsItBackOnce) {
  m_project.GetDatabase();
  Use(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  m_lv->SetKostenTyp(5);
  m_lv->ZRBO::SetModified(0);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  Params total({"6745"});
  ASSERT_EQ(source.GotoChild(7431, &total.array), 1);
  EXPECT_EQ(m_lv->GetKostenTyp(), 3);
  EXPECT_TRUE(source.GetCostTypeSwitched());
  source.AfterGenerateReport();
  EXPECT_EQ(m_lv->GetKostenTyp(), 5);
  EXPECT_FALSE(source.GetCostTypeSwitched());
  // A later run that does not switch leaves a kind the user set alone.
  m_lv->SetKostenTyp(3);
  source.InitializeForReport();
  source.AfterGenerateReport();
  EXPECT_EQ(m_lv->GetKostenTyp(), 3);
  m_lv->SetKostenTyp(5);
  // An aborted run: the source's end puts the kind back.
  ASSERT_EQ(source.GotoChild(7431, &total.array), 1);
  EXPECT_EQ(m_lv->GetKostenTyp(), 3);
  m_fields.reset();
  EXPECT_EQ(m_lv->GetKostenTyp(), 5);
  EXPECT_FALSE(m_lv->IsModified());
}

// ---- along an active GLD ----------------------------------------------------------------------------

TEST_F(LvReport, AnActiveGldGivesItsGroupsAndLeavesOutEmptyGroupsUnlessShowingAll) {
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  auto* gld = new ZRGLD;
  gld->SetName("Bauabschnitte");
  m_lv->GetGLDAggr().Add(gld);
  gld->SetLV(m_lv);
  ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
  gld->AddGroup(nullptr, "B");  // no position: not visible
  gld->GetTree()->ConnectLVItemWithGSGroup(m_p2, a);
  gld->GetTree()->ConnectLVItemWithGSGroup(m_p3, a);
  gld->SetShowAll(0);
  m_lv->SetActiveGLD(gld, 1);
  ASSERT_EQ(m_lv->GetActiveGLD(), gld);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(Source().GetGLDNodes().GetSize(), Source().GetRows().GetSize());
  std::vector<std::string> keys;
  for (ZRGLDItem* node : Source().GetGLDNodes())
    keys.push_back(node->IsGLDGroupItem() ? std::string(node->GetKeyValue()) : std::string("leaf"));
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "leaf", "leaf"}));
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), (std::vector<std::string>{"01.20", "02.10"}));
  // Field 2826 of the group row is the GLD key.
  korvel::report::EngineOptions options;
  const std::string run = Run(options);
  EXPECT_NE(run.find("4657/4669\t0\t2826\tA\n"), std::string::npos) << run;
  EXPECT_NE(run.find("4657/4669/4670\t1\t2826\t02.10\n"), std::string::npos) << run;
  // Showing all keeps the empty group.
  m_fields.reset();
  gld->SetShowAll(1);
  EXPECT_EQ(Rows().size(), 4u);
  m_lv->SetActiveGLD(nullptr, 1);
}

}  // namespace

}  // namespace reports_lv_report_test
