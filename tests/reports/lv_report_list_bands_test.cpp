// The LV report's list bands over other lists than the item rows: the over-
// and under-quantity options of an order LV (22356), the formula parameters
// (22198, 22228) past their lists, and the lengths of a schedule task that
// the activity band prints.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "fields/ZRLVInterface.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRDate.h"

namespace reports_lv_report_list_bands_test {

using namespace korvel::test;

namespace {

class LvReportListBands : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
  }
  void TearDown() override {
    m_source.reset();
    m_fields.reset();
    korvel::host::SetMessageBoxHook(m_previousBox);
  }
  std::string Read(ZRLV* lv, unsigned band, unsigned id, const char* picture = "") {
    if (!m_source || m_fields->GetBO() != lv) {
      m_source.reset();
      m_fields = std::make_unique<ZRLVInterface>(lv);
      m_source = std::make_unique<ZRLVReportInterface>(m_fields.get());
    }
    m_source->InitializeForReport();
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

TEST_F(LvReportListBands, OptionsOfAnOrderLvByBitAndPercentage) {
  auto* order = dynamic_cast<ZRLVAuftrag*>(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  ASSERT_NE(order, nullptr);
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
  for (unsigned id : {22199u, 22200u, 22201u}) EXPECT_EQ(Read(lv, 22198, id), "") << id;
  // Without a row after the position row the next-parameter band does not open.
  EXPECT_EQ(Read(lv, 22228, 22202), "<refused>");
}

TEST_F(LvReportListBands, TaskLengthsInCalendarDaysWorkingDaysAndHours) {
  ZRTimeSchedule schedule;
  ZRTimeScheduleItem* task = schedule.CreateRootItem("T");
  EXPECT_EQ(task->GetLengthCD(), 0);
  EXPECT_EQ(task->GetLengthWD(), 0);
  // Friday 1 to Tuesday 12 January 2010: 12 calendar days, 8 working days.
  task->SetDates(ZRDate(2010, 1, 1), ZRDate(2010, 1, 12));
  EXPECT_EQ(task->GetLengthCD(), 12);
  EXPECT_EQ(task->GetLengthWD(), 8);
  EXPECT_DOUBLE_EQ(task->GetLengthWH().ToDouble(), 64.0);
}

}  // namespace
}  // namespace reports_lv_report_list_bands_test
