// The LV report data source: its rows (pre-order, filter, along an active
// GLD), the report parameters, the bands and cursors, the order LV's total
// band and the lifecycle of its child iterators.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/LvFixture.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRHNNLGSItem.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRProjektDB.h"
#include "reports/ZRLVReportAdresse.h"
#include "platform/ZRRefObjectDescription.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterDataBO.h"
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
  // The hook holds this object's address, so the previous hook has to go back in before the object
  // dies. The destructor does that, and a copy of the object would put the hook back too early.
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
  // Each text becomes a parameter of its own holding one value. The array carries bare pointers
  // into m_owned, so it can be used only as long as this object lives.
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

// Fixture for the report source over a small LV. A test builds its tree, sets filter, GLD or cost
// kind, and only then calls Source(), Rows() or Run(), which create the source on first use and
// keep it until m_fields is reset.
class LvReport : public ::testing::Test {
 protected:
  void SetUp() override { Use(m_project.AddLV(LvKind::Plain, "Rohbau")); }
  // Points the fixture at another LV and gives it a root. Call it before StandardTree() and
  // Source(): items already stored stay in the earlier LV, and an m_fields that already exists
  // keeps reading that one.
  void Use(ZRLV* lv) {
    m_lv = lv;
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
  }
  // Parent and child number define the item's place in the tree. Child numbers in these tests
  // start at 0 among siblings, and the root is stored with a null parent.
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
    // With groups alone below the root, the root is no row, and the rows number 0 "01", 1 "01.10",
    // 2 "01.10.1", 3 the text, 4 "01.20", 5 "02", 6 "02.10". The tests on row cursors count on
    // these numbers.
    m_g1 = Stored<ZRLVGroup>("01", m_root, 0);
    m_p1 = Stored<ZRLVPosition>("01.10", m_g1, 0);
    m_i1 = Stored<ZRLVInternPosition>("01.10.1", m_p1, 0);
    m_t1 = Stored<ZRLVTextPosition>("", m_i1, 0);
    m_p2 = Stored<ZRLVPosition>("01.20", m_g1, 1);
    m_g2 = Stored<ZRLVGroup>("02", m_root, 1);
    m_p3 = Stored<ZRLVPosition>("02.10", m_g2, 0);
  }
  // The item tree is fetched before the interface is made. The returned source belongs to
  // m_fields, so a reference taken earlier is dead after m_fields.reset(), and the next call makes
  // a new source that sees changed filters, GLDs or switches.
  ZRLVReportInterface& Source() {
    if (!m_fields) {
      EXPECT_NE(m_lv->GetLVItemTree(), nullptr);
      m_fields = std::make_unique<ZRLVInterface>(m_lv);
    }
    return *m_fields->GetReportInterface();
  }
  static std::string Oz(ZRLVItem* item) {
    if (!item) return "?";
    // Root and text positions are answered before the cast, because its result is used unchecked.
    // An item of any further kind has to be a ZRLVLeistungsItem.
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
    // Only the root is held here; the nested items hang below it through AddChild and have to live
    // until the run is over.
    std::unique_ptr<Item> owned(root);
    // Called for its effect: it creates m_fields, which the next line dereferences.
    Source();
    // A transcript line holds the path of bands, the row's number within its list from 0, the
    // field and its text, parted by tabs. The second position under the first group reads
    // "4657/4669/4670", 1, 2826, "01.20".
    return korvel::report::Transcript(korvel::report::RunReport(*m_fields, options, root));
  }

  // Declared first and so destroyed last: message boxes raised while the project is torn down
  // still meet the quiet hook.
  QuietBoxes m_boxes;
  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup *m_g1 = nullptr, *m_g2 = nullptr;
  ZRLVPosition *m_p1 = nullptr, *m_p2 = nullptr, *m_p3 = nullptr;
  ZRLVInternPosition* m_i1 = nullptr;
  ZRLVTextPosition* m_t1 = nullptr;
  // Declared last and so destroyed first, while the project and its LV still exist. That order
  // matters because a source that ends after an aborted run writes the cost kind back to the LV.
  std::unique_ptr<ZRLVInterface> m_fields;
};

// ---- rows -------------------------------------------------------------------------------------------

TEST_F(LvReport, RowsFollowThePreOrderAndTheRootOnlyWhenItHoldsPositionsOrOnlyTexts) {
  StandardTree();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"01", "01.10", "01.10.1", "text", "01.20", "02", "02.10"}));
  EXPECT_EQ(Source().GetRootRow(), nullptr);
  // There is one parameter list per row, so the count follows the seven rows.
  EXPECT_EQ(Source().GetRowParameterListCount(), 7);
}

TEST_F(LvReport, ThePositionDirectlyBelowTheRootMakesTheRootRowZero) {
  StandardTree();
  // One position directly below the root is enough to bring the root in. The seven rows of the
  // standard tree, "03" and the root make the nine expected below.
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
  // Group 02 is put outside the filter while its child 02.10 stays in. The child is still listed,
  // so a row depends on the item's own state and not on its parent's.
  for (ZRLVItem* out : std::vector<ZRLVItem*>{m_p1, m_i1, m_t1, m_g2}) out->SetConditionFilterState(0);
  for (ZRLVItem* in : std::vector<ZRLVItem*>{m_g1, m_p2, m_p3}) {
    in->SetConditionFilterState(1);
    in->SetTreeFilterState(2);
  }
  // The states on the items count only once the LV's own filter is on. It is set before the first
  // Rows() call, which creates the source.
  m_lv->SetFilterState(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"01", "01.20", "02.10"}));
  EXPECT_EQ(Source().GetRowParameterListCount(), 3);
}

// ---- report parameters ----------------------------------------------------------------------------

TEST(LvReportParameters, QuantityTypeSumCategoryAndTotalSwitchDecodeWithDefaults) {
  // The first text decides the quantity type and the total switch, the second the sum category.
  // "2828" with "5448" gives type 1 and category 4; "6745" is the total switch and leaves the
  // quantity type at its default.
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
    // The default passed in is 9, which none of the known texts decodes to (they give 0 to 6), so
    // a 9 in the table proves that the default was taken.
    EXPECT_EQ(ZRLVReportInterface::DecodeMengenTyp(&p.array, 9), c.quantityType) << c.texts.size();
    EXPECT_EQ(ZRLVReportInterface::DecodeSummenTyp(&p.array), c.sumCategory);
    EXPECT_EQ(ZRLVReportInterface::DecodeLVTotal(&p.array), c.total);
  }
  // A null array counts as having no parameters: the caller's default comes back for the quantity
  // type, 1 for the category and false for the total.
  EXPECT_EQ(ZRLVReportInterface::DecodeMengenTyp(nullptr, 4), 4);
  EXPECT_EQ(ZRLVReportInterface::DecodeSummenTyp(nullptr), 1);
  EXPECT_FALSE(ZRLVReportInterface::DecodeLVTotal(nullptr));
}

TEST_F(LvReport, ABandKeepsACopyOfItsParametersForItsFields) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  {
    // The array dies at the closing brace, so the values read after it can come only from the
    // band's own copy: "2828" as quantity type 1 and "5448" as category 4.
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
  // Row numbers start again at 0 under each parent row. Band 4671 is flat: the internal position
  // and the text below it are rows 0 and 1 side by side, and the text's line ends empty because it
  // has no OZ.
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
  // Makes the root row 0. "03" itself is not visited in band 4669, although it also lies directly
  // below the root, because past row 0 the band stops only at groups.
  Stored<ZRLVPosition>("03", m_root, 2);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  std::vector<std::string> visited;
  std::vector<int> levels;
  while (!source.IsDone()) {
    visited.push_back(Oz(source.GetCurrentItem()));
    // The root stands one above the first group level, hence -1, and 01 and 02 are level 0. The
    // same -1 is the answer outside the band, so it does not prove by itself that the cursor is on
    // the root.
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
  // The row after 01 is the group 01.01, so there is no position to open the band on. A refused
  // GotoChild returns 0 and leaves the current element where it was, so the caller must not call
  // GotoParent for it.
  EXPECT_EQ(source.GotoChild(4670, nullptr), 0);
  EXPECT_EQ(source.GetCurrentElement(), 4669u);
  // 4671 only under 4670.
  EXPECT_EQ(source.GotoChild(4671, nullptr), 0);
}

TEST_F(LvReport, SetValueTakesOnlyPrintLevelsTheOzStructureHas) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  EXPECT_EQ(source.GetPrintLevel(), 0);
  // The structure has two group levels, 1 and 2, and the position part P, which makes three
  // levels. Level 2 is taken as it is; 4 lies past the end and is stored as -1, not cut down to 3.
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
  // These are opened one after the other without a Reset and without any row being current. A
  // caller that asks IsDone first gets 1 and never enters the loop.
  for (unsigned id : {7431u, 22356u, 2826u}) {
    ASSERT_EQ(source.GotoChild(id, nullptr), 1);
    EXPECT_EQ(source.IsDone(), 1) << id;
  }
  // Child bands of a row answer 0 without a row; 18603 opens over nothing.
  source.InitializeForReport();
  EXPECT_EQ(source.GotoChild(22228, nullptr), 1);
  ZRString oz;
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  // The list is run to its end on purpose, which leaves the row cursor behind the last row. A
  // field read there gives the empty text, and the row's child bands refuse to open.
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
  // Opening the band already sets the position row, without a Reset: row 1, the row after group
  // 01.
  ASSERT_EQ(source.GotoChild(4670, nullptr), 1);
  EXPECT_EQ(source.GetPositionRow(), 1);
  ASSERT_EQ(source.GotoChild(4671, nullptr), 1);
  // The step moves within band 4671 to the text, row 3, and the position row becomes 2, the
  // internal position before it. Band 22228 then reads the row after the position row, 2 + 1 = 3.
  source.Next();
  EXPECT_EQ(source.GetPositionRow(), 2);
  EXPECT_EQ(source.GetCurrentRow(), 3);
  ASSERT_EQ(source.GotoChild(22228, nullptr), 1);
  EXPECT_EQ(source.GetNextParameterRow(), 3);
  EXPECT_EQ(source.IsDone(), 1);  // no parameters on the text row
}

// The parameter fields read the position row's values (22199-22201) and the
// next row's (22202-22204); past a list they are empty.
TEST_F(LvReport, ParameterFieldsOfThePositionRowAndTheNextRow) {
  StandardTree();
  // Hands a new parameter to the item. The flag has to be 1, since the tests' lists are meant to
  // hold values and not definitions.
  auto parameter = [](ZRLVPosItem* item, const char* mark, const char* text, double value) {
    auto* p = new ZRLVParameter;
    p->SetKennzeichen(mark);
    p->SetBezeichnung(text);
    p->SetWert(ZRNumber(value));
    p->SetFlag(1);  // a value, not a definition
    item->AddToParameter(p);
  };
  parameter(m_p1, "B", "Breite", 2.5);
  parameter(m_i1, "H", "Hoehe", 4);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  // Opens a field under the band, reads it and returns to the band. The cursor of the band's list
  // stays put, so several fields can be read from the same entry. The picture "0,0" turns 4 into
  // "4,0".
  auto field = [&](unsigned band, unsigned id) {
    source.GotoChild(id, nullptr);
    ZRString oz;
    const std::string text(source.GetValue(oz, ZRString("0,0")));
    source.GotoParent(band);
    return text;
  };
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  // The position row is now 1, so band 22198 lists the parameter of 01.10 and band 22228 that of
  // row 2, 01.10.1. One parameter on each, with different marks, shows which row was read.
  ASSERT_EQ(source.GotoChild(4670, nullptr), 1);
  ASSERT_EQ(source.GetPositionRow(), 1);
  ASSERT_EQ(source.GotoChild(22198, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.IsDone(), 0);
  EXPECT_EQ(field(22198, 22199), "B");
  EXPECT_EQ(field(22198, 22200), "Breite");
  EXPECT_EQ(field(22198, 22201), "2,5");
  source.Next();
  EXPECT_EQ(source.IsDone(), 1);
  EXPECT_EQ(field(22198, 22199), "");  // past the list
  // Back to the position band before the sibling band is opened, so that 22228 is opened under
  // 4670 and not under 22198.
  source.GotoParent(4670);
  ASSERT_EQ(source.GotoChild(22228, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.IsDone(), 0);
  EXPECT_EQ(field(22228, 22202), "H");
  EXPECT_EQ(field(22228, 22203), "Hoehe");
  EXPECT_EQ(field(22228, 22204), "4,0");
}

TEST_F(LvReport, ResetOfTheSubgroupBandSkipsNothingButNextSkipsChildrenOutsideTheFilter) {
  StandardTree();
  // The children of 01 are now 01.10, 01.20 and 01.01 at indexes 0, 1 and 2. The first two are put
  // outside the filter; 01.01 keeps the state it was created with and still counts as inside.
  Stored<ZRLVGroup>("01.01", m_g1, 2);
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  for (ZRLVItem* out : std::vector<ZRLVItem*>{m_p1, m_p2}) out->SetConditionFilterState(0);
  m_lv->SetFilterState(1);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GetCurrentItem(), m_g1);
  ASSERT_EQ(source.GotoChild(5751, nullptr), 1);
  // A caller of this band has to check the first child against the filter itself: the cursor
  // starts at 0 whatever that child's state. Next does check, and goes from 0 over 1 to 2.
  source.Reset();
  EXPECT_EQ(source.GetSubgroupCursor(), 0);  // 01.10 is outside the filter, yet not skipped
  EXPECT_EQ(source.IsDone(), 0);
  source.Next();
  EXPECT_EQ(source.GetSubgroupCursor(), 2);  // 01.20 skipped
  source.Next();
  EXPECT_EQ(source.IsDone(), 1);
}

TEST_F(LvReport, OpeningTheGldSystemBandTwiceForOneRowMovesToTheNextSystem) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GotoChild(4670, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GotoChild(9023, nullptr), 1);
  ZRGLDSysIterator* systems = source.GetGLDSysIterator();
  ASSERT_NE(systems, nullptr);
  EXPECT_EQ(source.GetCurrentList(), 4670u);  // the list stays
  // Moves the iterator itself, not the report's list, which is still 4670. Reopening the band for
  // the same row must return this same object with its cursors kept, or each opening would start
  // at the first system again.
  systems->Next();
  source.GotoParent(4670);
  ASSERT_EQ(source.GotoChild(9023, nullptr), 1);
  EXPECT_EQ(source.GetGLDSysIterator(), systems);
  EXPECT_EQ(systems->GetSystemCursor(), 1);
  EXPECT_EQ(systems->GetGroupCursor(), 1);
  // Another row: a new iterator.
  source.GotoParent(4670);
  // Works on the position rows because opening 9023 did not change the current list. The row is
  // now 01.20, so the system cursor is back at 0.
  source.Next();
  ASSERT_EQ(source.GotoChild(9023, nullptr), 1);
  EXPECT_EQ(source.GetGLDSysIterator()->GetSystemCursor(), 0);
}

// ---- the order LV's total band ---------------------------------------------------------------------

TEST_F(LvReport, TheTotalBandSwitchesTheCostKindOnlyForItsRunAndPutsItBackOnce) {
  m_project.GetDatabase();
  Use(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  m_lv->SetKostenTyp(5);
  // The flag is cleared after the setup, so the check at the end shows that switching the kind and
  // putting it back leave the LV unmodified. The qualified call goes to the ZRBO version and
  // bypasses any override.
  m_lv->ZRBO::SetModified(0);
  ZRLVReportInterface& source = Source();
  source.InitializeForReport();
  Params total({"6745"});
  // The parameter "6745" is what makes this band a total band. Opening it sets the cost kind from
  // 5 to 3 and remembers that it did.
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
  // Destroys the source in the middle of a run, without AfterGenerateReport. The reference named
  // source is dead from here on, so the checks below ask the LV alone.
  m_fields.reset();
  EXPECT_EQ(m_lv->GetKostenTyp(), 5);
  EXPECT_FALSE(m_lv->IsModified());
}

// ---- the whole band script through the engine ----------------------------------------------------

// Every band of the LV report under the rows, the LV total and the lists of
// the LV; each band's field is 1 unless it has one of its own.
std::unique_ptr<Item> BandScript() {
  auto root = std::make_unique<Item>(4657, 0, Item::eRoot);
  // Builds one list item with its value fields first and its inner bands after them. The pointers
  // are bare; they are held once the outermost list has been added to the root.
  auto list = [](unsigned id, unsigned parent, std::vector<unsigned> fields, std::vector<Item*> inner = {}) {
    auto* item = new Item(id, parent, Item::eList);
    for (unsigned f : fields) item->AddChild(new Item(f, id, Item::eValue));
    for (Item* i : inner) item->AddChild(i);
    return item;
  };
  // Built ahead of the row band that takes it in. Band 4727 occurs twice, directly under 4670 and
  // again inside 10886, so it is opened from two different parents.
  Item* under = list(4670, 4669, {2826},
                     {list(4727, 4670, {2856}), list(5317, 4670, {1}), list(5539, 4670, {1}), list(15512, 4670, {1}),
                      list(18596, 4670, {1}, {list(18603, 18596, {1})}), list(10901, 4670, {10902}),
                      list(10897, 4670, {10898}), list(10886, 4670, {1}, {list(4727, 10886, {2856})}),
                      list(9023, 4670, {1}, {list(9083, 9023, {1})}), list(22198, 4670, {1}),
                      list(22228, 4670, {1}), list(23661, 4670, {1}), list(4671, 4670, {2826})});
  root->AddChild(list(4669, 0, {2826}, {list(5751, 4669, {2826}), under}));
  root->AddChild(list(7431, 0, {5381}, {list(5317, 7431, {1})}));
  for (unsigned id : {2224u, 22280u, 22592u, 22593u, 22356u, 23775u}) root->AddChild(list(id, 0, {id == 2224 ? 2225u : 1u}));
  return root;
}

// Searches depth first, since a row is itself a record with lists of its own. It stops at the
// first list that ran into the row limit.
bool AnyCapped(const korvel::report::ReportRecord& record) {
  for (const auto& list : record.lists) {
    if (list.capped) return true;
    for (const auto& row : list.rows)
      if (AnyCapped(row)) return true;
  }
  return false;
}

TEST_F(LvReport, TheWholeBandScriptRunsOverFilteredGldAndOrderLVs) {
  korvel::report::EngineOptions options;
  // Far more rows than these small trees can give. A band whose IsDone never turns 1 is cut off
  // here and then reported by AnyCapped, instead of hanging the test.
  options.maxRowsPerList = 1000;
  options.parameters[7431] = {{"6745"}, {"5446"}};
  const auto script = BandScript();
  // Takes up whatever m_fields stands for at the time: after a reset, Source() builds a new source
  // under the current filter or GLD. The script is only lent to each run and serves all three.
  auto run = [&](const char* what) {
    Source();
    const korvel::report::ReportRun result = korvel::report::RunReport(*m_fields, options, script.get());
    EXPECT_FALSE(AnyCapped(result.top)) << what;
    return korvel::report::Transcript(result);
  };
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  const std::string plain = run("plain");
  EXPECT_NE(plain.find("4657/4669/4670/4671\t0\t2826\t01.10.1\n"), std::string::npos) << plain;
  // Filtered: the items outside the filter are gone.
  m_fields.reset();
  for (ZRLVItem* out : std::vector<ZRLVItem*>{m_p1, m_i1, m_t1}) out->SetConditionFilterState(0);
  for (ZRLVItem* in : std::vector<ZRLVItem*>{m_g1, m_p2, m_g2, m_p3}) {
    in->SetConditionFilterState(1);
    in->SetTreeFilterState(2);
  }
  m_lv->SetFilterState(1);
  const std::string filtered = run("filtered");
  EXPECT_EQ(filtered.find("01.10"), std::string::npos) << filtered;
  EXPECT_NE(filtered.find("\t01.20\n"), std::string::npos) << filtered;
  // Only the LV's switch is turned off; the states stay on the items, so 01.10 is still marked as
  // outside when it is connected to the GLD below.
  m_lv->SetFilterState(0);
  // Along an active GLD.
  m_fields.reset();
  auto* gld = new ZRGLD;
  m_lv->GetGLDAggr().Add(gld);
  gld->SetLV(m_lv);
  ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
  gld->GetTree()->ConnectLVItemWithGSGroup(m_p1, a);
  m_lv->SetActiveGLD(gld, 1);
  const std::string alongGld = run("gld");
  EXPECT_NE(alongGld.find("4657/4669\t0\t2826\tA\n"), std::string::npos) << alongGld;
  // The source goes first, because its rows hold pointers to nodes of this GLD; the GLD is
  // deactivated after that.
  m_fields.reset();
  m_lv->SetActiveGLD(nullptr, 1);
}

TEST_F(LvReport, TheWholeBandScriptRunsOverAnOrderLV) {
  Use(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  m_lv->SetKostenTyp(5);
  korvel::report::EngineOptions options;
  options.maxRowsPerList = 1000;
  options.parameters[7431] = {{"6745"}, {"5446"}};
  const auto script = BandScript();
  Source();
  const korvel::report::ReportRun result = korvel::report::RunReport(*m_fields, options, script.get());
  EXPECT_FALSE(AnyCapped(result.top));
  // m_fields still exists here, so the kind was put back by the end of the run itself and not by
  // the destruction of the source.
  EXPECT_EQ(m_lv->GetKostenTyp(), 5);
  EXPECT_NE(korvel::report::Transcript(result).find("\t02.10\n"), std::string::npos);
}

// ---- master-data child bands ---------------------------------------------------------------------

TEST_F(LvReport, ConstructionsAndExpansionStagesOfARow) {
  StandardTree();
  ZRPMSItem wall, roof;
  wall.SetKey("W1");
  wall.SetBezeichnung("Wand");
  roof.SetKey("D1");
  roof.SetBezeichnung("Dach");
  // The item is given the addresses of two local objects. They have to be removed again at the end
  // of the test, because the item lives on in the fixture after wall and roof are gone.
  m_p1->AddBauart(&wall);
  m_p1->AddBauart(&roof);
  ZRLVReportInterface& source = Source();
  // Tells a refused band, "<refused>", from one that opens over nothing, an empty vector. Each
  // field ends in "|", so an empty last field shows as in "W1|Wand||". It returns to 4670 and so
  // fits only bands opened under that one.
  auto rows = [&](unsigned band, std::vector<unsigned> ids) {
    std::vector<std::string> out;
    if (!source.GotoChild(band, nullptr)) return std::vector<std::string>{"<refused>"};
    for (source.Reset(); !source.IsDone(); source.Next()) {
      std::string line;
      for (unsigned id : ids) {
        source.GotoChild(id, nullptr);
        ZRString oz;
        line += std::string(source.GetValue(oz, ZRString())) + "|";
        source.GotoParent(band);
      }
      out.push_back(line);
    }
    source.GotoParent(4670);
    return out;
  };
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GotoChild(4670, nullptr), 1);
  source.Reset();
  EXPECT_EQ(rows(10901, {10902, 10903, 10900}), (std::vector<std::string>{"W1|Wand||", "D1|Dach||"}));
  // No expansion stages: the band is empty.
  EXPECT_EQ(rows(10897, {10898}), std::vector<std::string>{});
  source.Next();  // 01.20: no constructions
  EXPECT_EQ(rows(10901, {10902}), std::vector<std::string>{});
  m_p1->RemoveBauart(&wall);
  m_p1->RemoveBauart(&roof);
}

TEST_F(LvReport, ExpansionStagesGiveTheItemsStatusAsOneOrZero) {
  StandardTree();
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  auto* first = new ZRAusbaustufe;
  first->SetBezeichnung("Rohbau");
  auto* second = new ZRAusbaustufe;
  second->SetBezeichnung("Ausbau");
  m_lv->GetLVGrunddaten()->AddAusbaustufe(first);
  m_lv->GetLVGrunddaten()->AddAusbaustufe(second);
  // Marks the second stage, counted from 0, so the first one reports 0 and the second 1.
  m_p1->SetStatus(1, 1);
  // The iterator is used by itself, without a report source. Field 4711 has no value here and
  // gives the empty text, which is the second "|" at the end of each line.
  ZRSFAttributIterator stages(nullptr, m_p1);
  std::vector<std::string> seen;
  for (stages.Reset(); !stages.IsDone(); stages.Next()) {
    std::string line;
    for (unsigned id : {10899u, 10900u, 4711u}) {
      stages.GotoChild(id, nullptr);
      line += std::string(stages.GetValue(ZRString())) + "|";
    }
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Rohbau|0||", "Ausbau|1||"}));
}

// ---- lookups ---------------------------------------------------------------------------------------

TEST_F(LvReport, TheProjectDatabaseNamesTheFirmsOfBuilderOwnerAndClient) {
  StandardTree();
  ZRLVReportInterface& source = Source();
  // No project database: no category, nothing.
  EXPECT_EQ(source.GetProjektDBBO(), nullptr);
  EXPECT_EQ(source.GetBauherrFirma(), nullptr);
  EXPECT_EQ(source.GetAuftraggeberFirma(), nullptr);

  ZRDatabase* db = m_project.GetDatabase();
  auto* firm = new ZRFirmenAdresse;
  // The test keeps a reference of its own, since the firm is not adopted by the project as the
  // database object below is; the Delete at the end of the test belongs to it.
  firm->IncrRefCounter();
  firm->SetKurzBez("BH");
  firm->SetName("Bauherr GmbH");
  // The firm is stored before the object that refers to it, so that the reference can be followed
  // when that object is loaded again.
  ASSERT_EQ(db->Save(firm), 1);
  auto* database = new ZRProjektDBBO;
  database->SetName("Projektdatenbank");
  m_project.AdoptBO(database);
  ASSERT_EQ(database->SetBauherrFirma(firm), 1);
  ASSERT_EQ(db->Save(database), 1);
  // The same source that found nothing before now finds the object, so an unsuccessful lookup is
  // not remembered.
  EXPECT_EQ(source.GetProjektDBBO(), database);
  EXPECT_EQ(source.GetBauherrFirma(), firm);
  EXPECT_EQ(source.GetAuftraggeberFirma(), nullptr);

  // Over a new connection the firm comes back.
  auto reopened = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  // The second connection yields objects of its own, so the firm is compared by its name and not
  // by its pointer as above.
  auto* back = dynamic_cast<ZRProjektDBBO*>(reopened->LoadObject(database->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetBauherr(), nullptr);
  auto* backFirm = dynamic_cast<ZRFirmenAdresse*>(back->GetBauherr()->GetFirma());
  ASSERT_NE(backFirm, nullptr);
  EXPECT_EQ(std::string(backFirm->GetName()), "Bauherr GmbH");
  EXPECT_EQ(back->GetAuftraggeber(), nullptr);
  firm->Delete();
}

TEST_F(LvReport, TheAddressViewReadsCompanyAddressesAndAddressItemsAlike) {
  ZRFirmenAdresse company;
  company.SetName("Bau AG");
  company.SetOrt("Ulm");
  company.SetPlzStr("89073");
  company.SetPlzPf("89001");
  ZRHNNLGSItem item;
  item.SetFirma("Planung KG");
  item.SetOrt("Bonn");
  item.SetStrasse("Hauptstr. 1");
  item.SetPLZStrasse("53111");
  item.SetPLZPostfach("53001");
  item.SetPostfach("1234");
  item.SetZusatz(1, "z1");
  item.SetZusatz(2, "z2");
  item.SetZusatz(3, "z3");
  // An object that is neither a company address nor an address item. The view gives ten empty
  // texts for it, just as it does for null.
  ZRUnit other;
  // The order of this list is the order of the expected texts: name, town, street, the two
  // postcodes, post box, builder number and the three additions. The builder number stays empty
  // for both kinds of address.
  auto fields = [](const ZRLVReportAdresse& a) {
    return std::vector<std::string>{a.GetName(),       a.GetOrt(),     a.GetStrasse(),     a.GetPlzStrasse(),
                                    a.GetPlzPostfach(), a.GetPostfach(), a.GetBauherrenNr(), a.GetZusatz1(),
                                    a.GetZusatz2(),     a.GetZusatz3()};
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(fields(ZRLVReportAdresse(&company)), (Texts{"Bau AG", "Ulm", "", "89073", "89001", "", "", "", "", ""}));
  EXPECT_EQ(fields(ZRLVReportAdresse(&item)),
            (Texts{"Planung KG", "Bonn", "Hauptstr. 1", "53111", "53001", "1234", "", "z1", "z2", "z3"}));
  EXPECT_EQ(fields(ZRLVReportAdresse(&other)), Texts(10, ""));
  EXPECT_EQ(fields(ZRLVReportAdresse(nullptr)), Texts(10, ""));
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
  // Only 01.20 and 02.10 are connected. 01.10 belongs to no group of this GLD and therefore gets
  // no row, although it stands in the LV.
  gld->GetTree()->ConnectLVItemWithGSGroup(m_p2, a);
  gld->GetTree()->ConnectLVItemWithGSGroup(m_p3, a);
  gld->SetShowAll(0);
  m_lv->SetActiveGLD(gld, 1);
  ASSERT_EQ(m_lv->GetActiveGLD(), gld);
  const std::vector<std::string> rows = Rows();
  // Rows and nodes are parallel arrays: an index must mean the same line in both, whether it
  // stands for a group or a position.
  ASSERT_EQ(Source().GetGLDNodes().GetSize(), Source().GetRows().GetSize());
  std::vector<std::string> keys;
  for (ZRGLDItem* node : Source().GetGLDNodes())
    keys.push_back(node->IsGLDGroupItem() ? std::string(node->GetKeyValue()) : std::string("leaf"));
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "leaf", "leaf"}));
  // The comparison starts at the second row, since the first belongs to group A and is checked by
  // its node's key instead.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), (std::vector<std::string>{"01.20", "02.10"}));
  // Field 2826 of the group row is the GLD key.
  korvel::report::EngineOptions options;
  const std::string run = Run(options);
  EXPECT_NE(run.find("4657/4669\t0\t2826\tA\n"), std::string::npos) << run;
  EXPECT_NE(run.find("4657/4669/4670\t1\t2826\t02.10\n"), std::string::npos) << run;
  // Showing all keeps the empty group.
  m_fields.reset();
  // Set while no source exists, so the next Rows() call builds its list anew. Group A, its two
  // positions and the empty group B make four.
  gld->SetShowAll(1);
  EXPECT_EQ(Rows().size(), 4u);
  m_lv->SetActiveGLD(nullptr, 1);
}


// An order LV lists the schedule tasks its items report on, once each, and
// only while the installation works with a time line or performance per task.
TEST_F(LvReport, AnOrderLvListsTheTasksOfItsItemsOnlyWithTheTimeLineSwitches) {
  // The configuration is global, so the switches have to be off again even when the test is left
  // early. The destructor sets both to false, not to what they were before.
  struct Switches {
    ~Switches() {
      theConfiguration.Set("WithZeitschiene", false);
      theConfiguration.Set("WithLeMeldgVorgang", false);
    }
  } restore;
  m_project.GetDatabase();
  Use(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  StandardTree();
  ZRTimeSchedule schedule;
  ZRTimeScheduleItem* top = schedule.CreateRootItem("TOP");
  ZRTimeScheduleItem* s = top->AddChild("S");
  ZRTimeScheduleItem* t = top->AddChild("T");
  top->AddChild("U");  // no item reports on it
  m_p1->SetTsItemPtr(s);
  m_p2->SetTsItemPtr(s);
  m_p3->SetTsItemPtr(t);
  // Starts from a new source each time, so the list is built under the current switches. A set is
  // compared because the order does not matter; the size check catches a task listed twice, as S
  // could be through 01.10 and 01.20.
  auto tasks = [&]() {
    m_fields.reset();
    std::set<ZRTimeScheduleItem*> out;
    const ZRPtrArray<ZRTimeScheduleItem*>& list = Source().GetActivities();
    for (int i = 0; i < list.GetSize(); ++i) out.insert(list.GetAt(i));
    EXPECT_EQ(out.size(), static_cast<std::size_t>(list.GetSize()));  // each task once
    return out;
  };
  EXPECT_TRUE(tasks().empty());
  // One switch is on at a time, which shows that either is enough without the other.
  for (const char* which : {"WithZeitschiene", "WithLeMeldgVorgang"}) {
    SCOPED_TRACE(which);
    theConfiguration.Set(which, true);
    EXPECT_EQ(tasks(), (std::set<ZRTimeScheduleItem*>{s, t}));
    theConfiguration.Set(which, false);
  }
}

TEST_F(LvReport, AnLvOfAnotherKindListsNoTasks) {
  struct Switch {
    // With the switch on and a task on 01.10, the kind of the LV is the one thing left that can
    // keep the list empty.
    Switch() { theConfiguration.Set("WithZeitschiene", true); }
    ~Switch() { theConfiguration.Set("WithZeitschiene", false); }
  } on;
  StandardTree();
  ZRTimeSchedule schedule;
  m_p1->SetTsItemPtr(schedule.CreateRootItem("TOP")->AddChild("S"));
  EXPECT_EQ(Source().GetActivities().GetSize(), 0);
}

}  // namespace

}  // namespace reports_lv_report_test
