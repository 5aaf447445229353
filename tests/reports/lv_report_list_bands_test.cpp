// The LV report's list bands over other lists than the item rows: the over-
// and under-quantity options of an order LV (22356), the formula parameters
// (22198, 22228) past their lists, and the lengths of a schedule task that
// the activity band prints.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "common/TimeLineFixture.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRCurrencyNumber.h"
#include "fields/ZRLVInterface.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRDate.h"

namespace reports_lv_report_list_bands_test {

using namespace korvel::test;

namespace {

// Reads single fields of a list band through a real report source. Read does the work: it opens
// the band, moves to the first row, asks for one field and hands back its text, so a test is
// little more than a table of ids and expected texts.
class LvReportListBands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook answers every message box with 1, so no read waits for a user; the previous hook is
    // kept for TearDown.
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
  }
  // The source goes before the field interface because it was built on a raw pointer to it.
  void TearDown() override {
    m_source.reset();
    m_fields.reset();
    korvel::host::SetMessageBoxHook(m_previousBox);
  }
  std::string Read(ZRLV* lv, unsigned band, unsigned id, const char* picture = "") {
    // The source is kept while the LV stays the same. On a change it is dropped first, since
    // replacing m_fields destroys the interface it points to. m_fields is set whenever m_source
    // is, so GetBO is not reached through null.
    if (!m_source || m_fields->GetBO() != lv) {
      m_source.reset();
      m_fields = std::make_unique<ZRLVInterface>(lv);
      m_source = std::make_unique<ZRLVReportInterface>(m_fields.get());
    }
    m_source->InitializeForReport();
    // A band that does not open gives a marker text, which keeps it apart from a field that is
    // merely empty.
    if (!m_source->GotoChild(band, nullptr)) return "<refused>";
    m_source->Reset();
    m_source->GotoChild(id, nullptr);
    ZRString oz;
    const std::string text(m_source->GetValue(oz, ZRString(picture)));
    m_source->GotoParent(band);
    return text;
  }

  korvel::host::MessageBoxHook m_previousBox;
  OptionScope m_options;
  LvProject m_project;
  std::unique_ptr<ZRLVInterface> m_fields;
  std::unique_ptr<ZRLVReportInterface> m_source;
};

// Each case is read in both LVs, so every Read switches the LV and builds a new source. In the
// offer LV the flags read "0", while the percentages are empty.
TEST_F(LvReportListBands, OptionsOfAnOrderLvByBitAndPercentage) {
  auto* order = dynamic_cast<ZRLVAuftrag*>(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  ASSERT_NE(order, nullptr);
  // The bits set are 1, 4, 32 and 128. The eight flag ids in the order listed below match the bits
  // 1, 2, 4, 8, 16, 32, 64, 128, which gives 1, 0, 1, 0, 0, 1, 0, 1.
  order->SetMehrMinderOption(1 | 4 | 32 | 128);
  order->SetErgProzMehrMinder(ZRNumber(5));
  order->SetGKProzMehrMinder(ZRNumber(2.5));
  ZRLV* offer = m_project.AddSpyLV(LvKind::Angebot, "Angebot");
  struct Case {
    unsigned id;
    const char* inOrder;
    const char* inOffer;
  };
  const std::vector<Case> cases = {
      {22358, "1", "0"}, {22359, "0", "0"}, {22361, "1", "0"}, {22362, "0", "0"}, {22364, "0", "0"},
      {22365, "1", "0"}, {22366, "0", "0"}, {22367, "1", "0"}, {22357, "5", ""},  {22360, "", ""},
      {22363, "2,5", ""}, {2826, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Read(order, 22356, c.id), c.inOrder);
    EXPECT_EQ(Read(offer, 22356, c.id), c.inOffer);
  }
}

TEST_F(LvReportListBands, ParameterFieldsPastTheListsAreEmpty) {
  ZRLV* lv = m_project.AddLV(LvKind::Plain, "LV");
  // The expected text is "" and not "<refused>": the band opens even without parameters, and only
  // its fields are empty.
  for (unsigned id : {22199u, 22200u, 22201u}) EXPECT_EQ(Read(lv, 22198, id), "") << id;
  // Without a row after the position row the next-parameter band does not open.
  EXPECT_EQ(Read(lv, 22228, 22202), "<refused>");
}

TEST_F(LvReportListBands, TaskLengthsInCalendarDaysWorkingDaysAndHours) {
  ZRTimeSchedule schedule;
  ZRTimeScheduleItem* task = schedule.CreateRootItem("T");
  // Without dates the lengths are 0; the count that includes both end days starts only once dates
  // are set.
  EXPECT_EQ(task->GetLengthCD(), 0);
  EXPECT_EQ(task->GetLengthWD(), 0);
  // Friday 1 to Tuesday 12 January 2010: 12 calendar days, 8 working days.
  task->SetDates(ZRDate(2010, 1, 1), ZRDate(2010, 1, 12));
  EXPECT_EQ(task->GetLengthCD(), 12);
  // Friday 1, the five days from 4 to 8, and Monday 11 and Tuesday 12 make 1 + 5 + 2 = 8. New
  // Year's Day counts as a working day here.
  EXPECT_EQ(task->GetLengthWD(), 8);
  // 8 working days of 8 hours each.
  EXPECT_DOUBLE_EQ(task->GetLengthWH().ToDouble(), 64.0);
}

// The time buckets of an order LV's time line and its schedule activities,
// walked as the engine walks them.
class LvReportTimeLineBands : public ::testing::Test {
 protected:
  LvReportTimeLineBands() {
    theConfiguration.Set("WithZeitschiene", true);
    korvel::host::SetResourceString(15510, "Gesamt");
    // EXPECT is used because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(m_f.SetRange(ZRDate(2024, 1, 1), ZRDate(2024, 1, 3), ZRLVExEvalExtraction::UNIT_DAY));
    ZRLVItemTree* tree = m_f.Lv().GetLVItemTree();
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl("01");
    tree->AddChild(&m_f.Root(), group);
    m_pos = new ZRLVPosition;
    m_pos->SetOrdnungsZahl("01.10");
    tree->AddChild(group, m_pos);
    m_task = m_f.Schedule().GetRootItem()->AddChild("A");
    m_task->SetBez("Mauern");
    m_task->SetDates(ZRDate(2024, 1, 2), ZRDate(2024, 1, 3));
    // This link brings the task into the report's activities; the destructor takes it back while
    // m_f still holds both objects.
    m_pos->SetTsItemPtr(m_task);
    // The root's values lie on 2 January only.
    const long jan2 = ZRDate(2024, 1, 2).GetDayNumber();
    TimeLineRoot& r = m_f.Root();
    // The four series get different values, so a field that reads the wrong one shows up in the
    // expected texts.
    r.gkt.Set(jan2, 7);
    r.gp.Set(jan2, 9);
    r.gpVtw.Set(jan2, 11);
    r.perCurrency["CHF"].Set(jan2, 5);
    m_f.Lv().SetEvalBoQCurrency("CHF");
  }
  // The source and its interface go first, then the link to the task, and last the global switch
  // and resource strings, which would otherwise carry over into later tests.
  ~LvReportTimeLineBands() override {
    m_source.reset();
    m_fields.reset();
    m_pos->SetTsItemPtr(nullptr);
    theConfiguration.Set("WithZeitschiene", false);
    korvel::host::ClearResourceStrings();
  }
  // Built on first use and initialized only then, so the open band and current row last from one
  // call to the next. Callers must therefore go back to the enclosing band themselves.
  ZRLVReportInterface& Source() {
    if (!m_source) {
      m_fields = std::make_unique<ZRLVInterface>(&m_f.Lv());
      m_source = std::make_unique<ZRLVReportInterface>(m_fields.get());
      m_source->InitializeForReport();
    }
    return *m_source;
  }
  // Returns to `list` after the read, which lets the loop in Column step on from the same row.
  std::string Field(unsigned list, unsigned id, const char* picture = "0") {
    ZRLVReportInterface& s = Source();
    s.GotoChild(id, nullptr);
    ZRString text;
    const std::string value(s.GetValue(text, ZRString(picture)));
    s.GotoParent(list);
    return value;
  }
  // One field over the rows of a list opened inside `enclosing`.
  std::vector<std::string> Column(unsigned enclosing, unsigned list, unsigned id, const char* picture = "0") {
    ZRLVReportInterface& s = Source();
    std::vector<std::string> out;
    if (!s.GotoChild(list, nullptr)) return {"<refused>"};
    // The limit of 20 rows ends the loop even if IsDone never turns true.
    for (s.Reset(); !s.IsDone() && out.size() < 20; s.Next()) out.push_back(Field(list, id, picture));
    s.GotoParent(enclosing);
    return out;
  }
  // Formats with the same picture "0" that Field and Column use by default, so the expected texts
  // don't spell out how a currency amount is laid out.
  static std::string Money(double value, const ZRString& code) {
    return std::string(ZRCurrencyNumber(ZRNumber(value), code).FormatPicture(ZRString("0")));
  }

  // Declared before m_f, so the currencies exist before the fixture is built and outlast it.
  ScopedCurrencies m_currencies{"CHF"};
  TimeLineFixture m_f{TimeLineKind::Auftrag};
  ZRLVPosition* m_pos = nullptr;
  ZRTimeScheduleItem* m_task = nullptr;
  std::unique_ptr<ZRLVInterface> m_fields;
  std::unique_ptr<ZRLVReportInterface> m_source;
};

TEST_F(LvReportTimeLineBands, BucketValuesOfTheTimeLineRootUnderTheLvTotal) {
  using Column_ = std::vector<std::string>;
  const ZRString vtw = theCurrencyConversionManager.GetBOKeyVTW();
  ZRLVReportInterface& s = Source();
  ASSERT_TRUE(s.GotoChild(7431, nullptr));
  s.Reset();
  // Three day buckets and the total bucket (read over the whole period).
  const Column_ labels = Column(7431, 23661, 23662, "");
  // 1 to 3 January gives three day rows plus the total. ASSERT stops here on another size, as
  // labels[3] would then read past the end.
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[3], "Gesamt");
  struct Case {
    unsigned id;
    Column_ expected;
  };
  const std::vector<Case> cases = {
      {23663, {"", Money(7, ""), "", Money(7, "")}},
      // An empty value is empty although the contract currency's code is set.
      {23664, {"", Money(11, vtw), "", Money(11, vtw)}},
      {23665, {"", Money(9, ""), "", Money(9, "")}},
      {23666, {"", Money(5, "CHF"), "", Money(5, "CHF")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Only the second row, 2 January, and the total have a value; with a single day filled, the
    // total equals that day.
    EXPECT_EQ(Column(7431, 23661, c.id), c.expected);
  }
  s.GotoParent(0);
  // Under a row the row's own item is read: the group distributes nothing.
  ASSERT_TRUE(s.GotoChild(4669, nullptr));
  s.Reset();
  ASSERT_EQ(s.IsDone(), 0);
  // All four rows still come for the group, each with an empty value.
  EXPECT_EQ(Column(4669, 23661, 23663), (Column_{"", "", "", ""}));
}

TEST_F(LvReportTimeLineBands, ActivityFieldsAsATable) {
  ZRLVReportInterface& s = Source();
  // One activity for the one linked task; the schedule's root item is not counted.
  ASSERT_EQ(s.GetActivities().GetSize(), 1);
  ASSERT_TRUE(s.GotoChild(23775, nullptr));
  s.Reset();
  ASSERT_EQ(s.IsDone(), 0);
  struct Case {
    unsigned id;
    const char* picture;
    const char* expected;
  };
  // 2 and 3 January 2024 are a Tuesday and a Wednesday: 2 calendar days, 2 working days and 16
  // hours.
  const std::vector<Case> cases = {
      {23776, "", "A"},   {23777, "", "Mauern"},  {23778, "", "2"},
      {23779, "", "2"},   {23780, "0", "16"},     {23785, "TT.MM.JJJJ", "02.01.2024"},
      {23786, "TT.MM.JJJJ", "03.01.2024"},
      {23831, "", "1"},  // no valid new cut-off date
      {4711, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Field(23775, c.id, c.picture), c.expected);
  }
  // With a cut-off date the root is asked whether the task can be completed.
  m_f.Lv().GetLVGrunddaten()->SetStichtagNeu(ZRDate(2024, 1, 2));
  // The answer is still "1" with the date set, so it takes the switched flag below to show that
  // the root is asked.
  EXPECT_EQ(Field(23775, 23831, ""), "1");
  m_f.Root().completionPossible = false;
  EXPECT_EQ(Field(23775, 23831, ""), "0");
  s.GotoParent(0);
}

TEST_F(LvReportTimeLineBands, MainCostTypeBandGivesTheShortName) {
  auto* structure = new ZRKostenstruktur;
  m_f.Project().AdoptBO(structure);
  for (const char* key : {"L", "M"}) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetKurzBez(std::string("Kurz ") + key);
    // A null parent makes each one a main cost type, the level this band lists.
    structure->AddKostenart(k, nullptr);
  }
  m_f.Lv().GetLVGrunddaten()->SetKostenstruktur(structure);
  // Column creates the source here, after the cost structure has been set; the enclosing band 0 is
  // the top level.
  EXPECT_EQ(Column(0, 2224, 2225, ""), (std::vector<std::string>{"Kurz L", "Kurz M"}));
}

}  // namespace
}  // namespace reports_lv_report_list_bands_test
