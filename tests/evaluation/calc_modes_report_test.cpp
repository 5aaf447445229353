// The calculation-modes report: one list entry per calculation mode of the
// LV, the LV switched to each entry's mode while the report reads inside the
// loop, and back in its default mode after the list and at the source's end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "platform/Host.h"
#include "reports/ZRLVCalcModesInterface.h"
#include "tools/ReportEngine.h"

namespace evaluation_calc_modes_report_test {

using namespace korvel::test;

namespace {

// An LV with two modes that records every switch.
class TwoModesLv : public ZRLV {
 public:
  TwoModesLv() {
    m_all.Add(0);
    m_all.Add(1);
  }
  const ZRSColl<unsigned int>* GetAllCalculationModes() override { return &m_all; }
  void SetCalculationMode(int mode) override {
    switches.push_back(mode);
    ZRLV::SetCalculationMode(mode);
  }
  void SetCalculationModeDefault() override {
    switches.push_back(-1);
    ZRLV::SetCalculationMode(0);
  }
  ZRString GetNameOfCalculationMode(unsigned mode) override { return ZRString("Modus " + std::to_string(mode)); }
  std::vector<int> switches;  // -1: back to the default

 private:
  ZRSColl<unsigned int> m_all;
};

// The values of the mode list read by the engine: the current mode and the name per entry.
std::vector<std::string> ReadList(ZRLVCalcModesInterface& source) {
  std::vector<std::string> out;
  source.GotoChild(ZRLVCalcModesInterface::kModeList, nullptr);
  source.Reset();
  while (!source.IsDone()) {
    ZRString text;
    source.GotoChild(ZRLVCalcModesInterface::kModeName, nullptr);
    std::string name = source.GetValue(text, "");
    source.GotoParent(ZRLVCalcModesInterface::kModeList);
    source.GotoChild(ZRLVCalcModesInterface::kCurrentMode, nullptr);
    out.push_back(name + "=" + std::string(source.GetValue(text, "")));
    source.GotoParent(ZRLVCalcModesInterface::kModeList);
    source.Next();
  }
  return out;
}

}  // namespace

TEST(CalcModesReport, PlainAndOrderLvsListTheirModesAndReturnToTheirDefault) {
  korvel::host::SetResourceString(21562, "Standard");
  korvel::host::SetResourceString(21564, "Kalkulation");
  korvel::host::SetResourceString(21565, "Auftrag");
  LvProject project;
  {
    SCOPED_TRACE("plain LV");
    ZRLV* plain = project.AddAnyLV(LvKind::Plain);
    ZRLVCalcModesInterface source(plain);
    source.InitializeForReport();
    EXPECT_EQ(ReadList(source), (std::vector<std::string>{"Standard=1"}));
  }
  {
    SCOPED_TRACE("order LV");
    ZRLV* order = project.AddAnyLV(LvKind::Auftrag);
    order->SetCalculationModeDefault();
    const int defaultMode = order->GetCalculationMode();
    ZRLVCalcModesInterface source(order);
    source.InitializeForReport();
    EXPECT_EQ(ReadList(source), (std::vector<std::string>{"Kalkulation=1", "Auftrag=2"}));
    EXPECT_EQ(order->GetCalculationMode(), defaultMode);
    // Through the engine: the current mode before the list, a name per entry.
    const std::string transcript = korvel::report::Transcript(korvel::report::RunReport(source));
    EXPECT_NE(transcript.find("21555/21556\t1\t21557\tAuftrag\n"), std::string::npos) << transcript;
    EXPECT_EQ(order->GetCalculationMode(), defaultMode);
  }
}

TEST(CalcModesReport, SwitchesOncePerEntryAndNotAgainAfterTheList) {
  TwoModesLv lv;
  {
    ZRLVCalcModesInterface source(&lv);
    source.InitializeForReport();
    source.GotoChild(ZRLVCalcModesInterface::kModeList, nullptr);
    source.Reset();
    source.Reset();  // a repeated Reset on the first entry does not switch again
    EXPECT_EQ(lv.switches, (std::vector<int>{0}));
    EXPECT_EQ(source.IsDone(), 0);
    source.Next();
    EXPECT_EQ(lv.GetCalculationMode(), 1);
    source.Next();
    EXPECT_EQ(source.IsDone(), 1);
    EXPECT_EQ(lv.switches, (std::vector<int>{0, 1, -1}));
    // Finished: later Reset or Next calls switch nothing until the list is entered anew.
    source.Reset();
    source.Next();
    EXPECT_EQ(lv.switches, (std::vector<int>{0, 1, -1}));
    source.GotoChild(ZRLVCalcModesInterface::kModeList, nullptr);
    source.Reset();
    EXPECT_EQ(lv.switches, (std::vector<int>{0, 1, -1, 0}));
    source.Next();
    EXPECT_EQ(lv.switches, (std::vector<int>{0, 1, -1, 0, 1}));
    // An aborted run: the source's end restores the default.
  }
  EXPECT_EQ(lv.switches.back(), -1);
  EXPECT_EQ(lv.GetCalculationMode(), 0);

  // Without LV nothing answers and nothing is listed.
  ZRLVCalcModesInterface none;
  none.GotoChild(ZRLVCalcModesInterface::kCurrentMode, nullptr);
  ZRString text;
  EXPECT_EQ(none.GetValue(text, ""), "");
  none.GotoChild(ZRLVCalcModesInterface::kModeList, nullptr);
  none.Reset();
  EXPECT_EQ(none.IsDone(), 1);
}

TEST(CalcModesReport, DescriptionListsTheCurrentModeAndTheModeList) {
  ZRLVCalcModesRefObjDescr description;
  const ZRRefObjectDescriptionItem* root = description.GetObjectDescriptionTree();
  EXPECT_EQ(description.GetRefObjectId(), 21555u);
  ASSERT_EQ(root->GetItemCount(), 2);
  EXPECT_EQ(root->GetItemAt(0)->GetId(), 21560u);
  EXPECT_EQ(root->GetItemAt(0)->GetKind(), ZRRefObjectDescriptionItem::eValue);
  EXPECT_EQ(root->GetItemAt(1)->GetId(), 21556u);
  EXPECT_EQ(root->GetItemAt(1)->GetKind(), ZRRefObjectDescriptionItem::eList);
  ASSERT_EQ(root->GetItemAt(1)->GetItemCount(), 1);
  EXPECT_EQ(root->GetItemAt(1)->GetItemAt(0)->GetId(), 21557u);
  EXPECT_EQ(root->GetItemAt(1)->GetItemAt(0)->GetParentId(), 21556u);
}

}  // namespace evaluation_calc_modes_report_test
