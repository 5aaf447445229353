// What every report source over an LV shares: its business object is the
// LV, its own description is made once and kept, and a description the
// caller sets takes its place (the caller keeps it).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/LvFixture.h"
#include "lv/ZRLV.h"
#include "platform/ZRRefObjectDescription.h"
#include "reports/ZRLVBasAuswInterface.h"
#include "reports/ZRLVCashFlowRPTInt.h"
#include "reports/ZRLVCashFlowVorgaengeRPTInt.h"
#include "reports/ZRLVCalcModesInterface.h"
#include "reports/ZRLVErgGrpLvInterface.h"
#include "reports/ZRLVGLDAuswRptIntface.h"
#include "reports/ZRLVKASZeitschieneInterface.h"
#include "reports/ZRLVKasAuswInterface.h"
#include "reports/ZRLVKasNFInterface.h"
#include "reports/ZRLVNuRptInterface.h"
#include "reports/ZRLvRptNuNTInterface.h"
#include "reports/ZRSFStruktKEInterface.h"
#include "reports/ZRValuePerTimeUnitRPTIFA.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace reports_report_source_test {

namespace {

using korvel::test::LvKind;
using korvel::test::LvProject;

TEST(ReportSource, EverySourceSharesTheLvAndTheDescription) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Auftrag, "Rohbau");
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(project.AddSpyLV(LvKind::NachUnternehmer, "NU"));
  ASSERT_NE(nu, nullptr);
  const struct {
    const char* name;
    std::function<std::unique_ptr<ZRLVReportSource>()> make;
    ZRLV* lv;
  } sources[] = {
      {"hour types", [&] { return std::make_unique<ZRLVBasAuswInterface>(lv); }, lv},
      {"calculation modes", [&] { return std::make_unique<ZRLVCalcModesInterface>(lv); }, lv},
      {"result groups", [&] { return std::make_unique<ZRLVErgGrpLvInterface>(lv); }, lv},
      {"GLD evaluation", [&] { return std::make_unique<ZRLVGLDAuswRptIntface>(lv); }, lv},
      {"award factors over time", [&] { return std::make_unique<ZRLVKASZeitschieneInterface>(lv); }, lv},
      {"construction performance", [&] { return std::make_unique<ZRLVKasAuswInterface>(lv); }, lv},
      {"award factors", [&] { return std::make_unique<ZRLVKasNFInterface>(lv); }, lv},
      {"bidder ranking", [&] { return std::make_unique<ZRLVNuRptInterface>(nu); }, nu},
      {"subcontractor supplements", [&] { return std::make_unique<ZRLvRptNuNTInterface>(nullptr, nu); }, nu},
      {"SF structure", [&] { return std::make_unique<ZRSFStruktKEInterface>(lv); }, lv},
      {"values per time unit", [&] { return std::make_unique<ZRValuePerTimeUnitRPTIFA>(lv); }, lv},
      {"cash flow", [&] { return std::make_unique<ZRLVCashFlowRPTInt>(lv); }, lv},
      {"cash flow per activity", [&] { return std::make_unique<ZRLVCashFlowVorgaengeRPTInt>(lv); }, lv},
  };
  for (const auto& s : sources) {
    SCOPED_TRACE(s.name);
    std::unique_ptr<ZRLVReportSource> source = s.make();
    EXPECT_EQ(source->GetBO(), s.lv);
    EXPECT_EQ(source->GetLV(), s.lv);
    // Its own description: made once, with a tree, kept for the source's life.
    ZRRefObjectDescription* own = source->GetRefObjectDescription();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->GetObjectDescriptionTree(), nullptr);
    EXPECT_EQ(source->GetRefObjectDescription(), own);
    // The caller's description takes its place while it is set.
    ZRRefObjectDescription given;
    source->SetRefObjectDescription(&given);
    EXPECT_EQ(source->GetRefObjectDescription(), &given);
    source->SetRefObjectDescription(nullptr);
    EXPECT_EQ(source->GetRefObjectDescription(), own);
  }
}

// A time-phased source takes over the description the caller hands it: it
// is used from then on and deleted with the source (or with the next one).
TEST(ReportSource, ATimePhasedSourceOwnsTheDescriptionHandedToIt) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Auftrag, "Rohbau");
  ZRLVCashFlowRPTInt source(lv);
  ZRRefObjectDescription* own = source.GetRefObjectDescription();
  ASSERT_NE(own, nullptr);
  auto* first = new ZRLVCashFlowRefObjDescr(lv);
  source.SetRefObjectDescription(first);
  EXPECT_EQ(source.GetRefObjectDescription(), first);
  source.SetRefObjectDescription(first);  // the same again: kept
  EXPECT_EQ(source.GetRefObjectDescription(), first);
  auto* second = new ZRLVCashFlowRefObjDescr(lv);
  source.SetRefObjectDescription(second);  // the first one goes
  EXPECT_EQ(source.GetRefObjectDescription(), second);
  source.SetRefObjectDescription(nullptr);  // its own is made again
  EXPECT_NE(source.GetRefObjectDescription(), nullptr);
}

}  // namespace

}  // namespace reports_report_source_test
