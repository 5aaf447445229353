// The report sources over the host's sample project (an offer LV over a
// time schedule, and the order LV generated from it), read as a report engine
// reads them: every band of every source leaves the LV as it was (nothing is
// marked modified, a save afterwards writes nothing), the LV-level fields read
// the same on the first row and on the last, the shares of a position are
// those its calculation holds, and every report's totals are the LV's own.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "calc/ZRLVCalcItem.h"
#include "common/ScopedSwitch.h"
#include "common/ScratchDir.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRLVSample.h"
#include "lvkinds/ZRLVAngebot.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRModelObject.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRRefObjectDescription.h"
#include "positions/ZRLVPosition.h"
#include "reports/ZRLVBasAuswInterface.h"
#include "reports/ZRLVCalcModesInterface.h"
#include "reports/ZRLVCashFlowRPTInt.h"
#include "reports/ZRLVCashFlowVorgaengeRPTInt.h"
#include "reports/ZRLVErgGrpLvInterface.h"
#include "reports/ZRLVGLDAuswRptIntface.h"
#include "reports/ZRLVKASZeitschieneInterface.h"
#include "reports/ZRLVKasAuswInterface.h"
#include "reports/ZRLVKasNFInterface.h"
#include "reports/ZRValuePerTimeUnitRPTIFA.h"
#include "tools/TenderPrices.h"
#include "tools/ReportEngine.h"
#include "tools/TenderPrices.h"

namespace reports_sample_reports_test {

namespace {

using korvel::report::ReportList;
using korvel::report::ReportRecord;
using korvel::report::ReportRun;
using Item = ZRRefObjectDescriptionItem;

ZRLV* NewOffer() { return new ZRLVAngebot; }

// A number as the sources print it without picture ("1.234,5"); NAN for the empty text.
double Num(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == ' ') break;
    if (c == '.') continue;
    digits += c == ',' ? '.' : c;
  }
  if (digits.empty()) return NAN;
  return std::stod(digits);
}

double Raw(const ZRNumber& n) { return n.IsEmpty() ? 0.0 : n.GetRawValue(); }

std::string FieldOf(const ReportRecord& record, unsigned id) {
  for (const auto& [field, text] : record.fields)
    if (field == id) return text;
  return "<none>";
}

const ReportList* ListOf(const ReportRecord& record, unsigned id) {
  for (const ReportList& list : record.lists)
    if (list.id == id) return &list;
  return nullptr;
}

// Every record of the run, the top first, then depth first.
void EachRecord(const ReportRecord& record, const std::function<void(const ReportRecord&, unsigned)>& f,
                unsigned list = 0) {
  f(record, list);
  for (const ReportList& l : record.lists)
    for (const ReportRecord& row : l.rows) EachRecord(row, f, l.id);
}

// The sample project of the host with its offer LV and the order LV made
// from it, prepared as the host prepares them for its reports.
class SampleLvs : public ::testing::Test {
 protected:
  SampleLvs() : m_timeLine("WithZeitschiene", true), m_timeLine2("WithZeitschiene_2", true) {}

  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetBOKeyVTW("EUR");
    theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
    theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
    theCurrencyConversionManager.SetDecimals("CHF", 2, 2);
    // The cost-type categories of the installation, as the host has them.
    const char* categories[] = {"Lohn", "Material", "Geraete", "Nachunternehmer"};
    for (short i = 0; i < 4; ++i)
      ZRKostenart::SetCTypeTexts(i, ZRString(std::to_string(i + 1)),
                                 ZRString(std::to_string(i + 1) + " - " + categories[i]));
    const std::string path = m_scratch.Path() + "/sample.kor";
    ZRPObjId id;
    {
      auto db = ZRDatabase::Open(ZRString(path), ZRDatabase::ZRDB_CREATE);
      id = korvel::SaveSampleLV(*db, 0, NewOffer);
    }
    m_db = ZRDatabase::Open(ZRString(path));
    theOptMgrPtr->SetDatabase(m_db.get());
    m_offer = dynamic_cast<ZRLV*>(m_db->LoadObject(id));
    ASSERT_NE(m_offer, nullptr);
    ASSERT_TRUE(m_offer->IsAngebotLV());
    m_offer->IncrRefCounter();
  }

  void TearDown() override {
    if (m_order) m_order->Delete();
    if (m_offer) m_offer->Delete();
    m_order = nullptr;
    m_offer = nullptr;
    theOptMgrPtr->SetDatabase(nullptr);
    m_db.reset();
    theCurrencyConversionManager.Reset();
    for (short i = 0; i < 4; ++i) ZRKostenart::SetCTypeTexts(i, ZRString(), ZRString());
  }

  // The order LV generated from the offer, as the host makes it.
  ZRLV* Order() {
    if (m_order) return m_order;
    auto* order = new ZRLVAuftrag;
    m_db->GetNewObjectId(order);
    if (ZRProjekt* project = m_offer->GetProject()) project->AddBO(order);
    order->IncrRefCounter();
    m_order = order;
    order->SetName(m_offer->GetName());
    order->GetLVGrunddaten()->SetKostenstruktur(m_offer->GetLVGrunddaten()->GetKostenstrukturPtr());
    order->GetLVGrunddaten()->SetStundenstruktur(m_offer->GetLVGrunddaten()->GetStundenstrukturPtr());
    ZRPtrArray<ZRLV*> sources;
    sources.Add(m_offer);
    ZRGenerateAufLv param;
    param.m_quellLVs = &sources;
    param.m_kostenstrukturUebernehmen = 1;
    param.m_terminplanName = "Terminplan";
    // The offer's GLD goes with it, as the host's sample does.
    ZRPtrArray<ZRGLD*> glds;
    m_offer->GetGLDSYSArray(glds);
    if (glds.GetSize() > 0) param.m_glds = &glds;
    EXPECT_EQ(order->GenerateAuftragsLvFromAngebot(&param, order->GetTextFormat(), nullptr), 1);
    return order;
  }

  // The time line on, the tasks spread evenly over their working days, the
  // first GLD active, the LV calculated: what the host does before a report.

 public:
  static void Prepare(ZRLV& lv) {
    PrepareTimeLine(lv);
    korvel::RecalculateAndFormatPrices(lv);
  }
  // Prepare without the calculation.
  static void PrepareTimeLine(ZRLV& lv) {
    lv.SetCalculateValuesForITL(true);
    lv.SetEvalCritCTKCat(1);
    lv.SetEvalCritProcess(1);
    if (auto* schedule = dynamic_cast<ZRTimeSchedule*>(lv.GetLVGrunddaten()->GetTimeSchedulePtr())) {
      if (!lv.GetLVStartDate().IsValid()) lv.SetLVStartDate(schedule->GetStartDate());
      if (!lv.GetLVEndDate().IsValid()) lv.SetLVEndDate(schedule->GetEndDate());
      std::vector<ZRTimeScheduleItem*> tasks;
      schedule->GetProcessArray(tasks);
      for (ZRTimeScheduleItem* task : tasks) {
        ZRDistribution* days = task->GetDistributionWD();
        if (!days->GetWeights().IsEmpty() || !task->GetStartDate().IsValid() || !task->GetEndDate().IsValid())
          continue;
        for (ZRDate d = task->GetStartDate(); d <= task->GetEndDate(); d = d + 1)
          if (d.GetDayOfWeek() <= 5) days->SetWeight(d.GetDayNumber(), ZRNumber(1));
      }
    }
  }


 public:
  static ZRLVLeistungsItem* Root(ZRLV& lv) { return lv.GetLVItemTree()->GetRootItem(); }

 protected:

  static ZRLVLeistungsItem* ItemOf(ZRLV& lv, const char* oz) {
    ZRLVLeistungsItem* found = nullptr;
    std::vector<ZRNode*> stack{lv.GetLVItemTree()->GetRoot()};
    while (!stack.empty() && !found) {
      ZRNode* n = stack.back();
      stack.pop_back();
      auto* item = dynamic_cast<ZRLVLeistungsItem*>(n);
      if (item && item->GetOrdnungsZahl() == ZRString(oz)) found = item;
      for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
    }
    return found;
  }

  static std::string LineOwner(ZRLVItem* line) {
    auto* l = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
    ZRLVLeistungsItem* owner = l ? l->GetPosition() : nullptr;
    return owner ? std::string(owner->GetOrdnungsZahl()) : std::string("?");
  }

  // The OZ of every item of the LV (cost-estimate lines as "<line>") that is marked modified.
  static std::string ModifiedItems(ZRLV& lv) {
    std::string out;
    std::vector<ZRNode*> stack{lv.GetLVItemTree()->GetRoot()};
    while (!stack.empty()) {
      ZRNode* n = stack.back();
      stack.pop_back();
      for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
      auto* item = dynamic_cast<ZRLVItem*>(n);
      if (!item) continue;
      auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
      // The lines of the item's own cost estimate are walked too.
      if (service)
        if (ZRLVKostenAnsatzItem* tree = service->GetRealKostenAnsatzTree()) stack.push_back(tree);
      if (!item->IsModified()) continue;
      out += (service ? std::string(service->GetOrdnungsZahl()) : "<line of " + LineOwner(item) + ">") + " ";
    }
    return out;
  }

  korvel::test::ScratchDir m_scratch;
  korvel::test::ScopedSwitch m_timeLine, m_timeLine2;
  std::unique_ptr<ZRDatabase> m_db;
  ZRLV* m_offer = nullptr;
  ZRLV* m_order = nullptr;
};

// The LV report with every band of an item row: the LV-level fields on the
// header and on every row, the page-break indicator after a print level,
// the long-text complements, the cost lines, costs and KAS quantities per
// cost type, the currency rows with their cost types, the basis data, the
// GLD systems and their groups, the sub-rows and the LV total.
std::unique_ptr<Item> FullLvLayout() {
  const unsigned lvFields[] = {8229, 21934, 3287};
  const unsigned rowFields[] = {2826, 2830, 2829, 2827, 5380, 5381, 7281, 3380, 23415, 23416, 23417};
  auto list = [](unsigned id, unsigned parent, std::initializer_list<unsigned> fields) {
    auto* l = new Item(id, parent, Item::eList);
    for (unsigned f : fields) l->AddChild(new Item(f, id, Item::eValue));
    return l;
  };
  auto root = std::make_unique<Item>(4657, 0, Item::eRoot);
  root->AddChild(new Item(3019, 4657, Item::eParameter));
  for (unsigned id : {5335u, 23375u, 8997u, 7903u, 7120u}) root->AddChild(new Item(id, 4657, Item::eValue));
  for (unsigned id : lvFields) root->AddChild(new Item(id, 4657, Item::eValue));
  auto* rows = new Item(4669, 0, Item::eList);
  for (unsigned id : rowFields) rows->AddChild(new Item(id, 4669, Item::eValue));
  for (unsigned id : lvFields) rows->AddChild(new Item(id, 4669, Item::eValue));
  auto* under = new Item(4670, 4669, Item::eList);
  for (unsigned id : rowFields) under->AddChild(new Item(id, 4670, Item::eValue));
  under->AddChild(list(4727, 4670, {2856, 2808, 4859}));
  under->AddChild(list(5317, 4670, {2856, 4859, 17707, 17710}));
  under->AddChild(list(5539, 4670, {2856, 4859}));
  auto* currencies = list(18596, 4670, {18607, 18597, 18598, 18599, 18600, 18601, 18602});
  currencies->AddChild(list(18603, 18596, {18604, 18605, 18606}));
  under->AddChild(currencies);
  under->AddChild(list(15512, 4670, {2826}));
  auto* systems = list(9023, 4670, {9150});
  systems->AddChild(list(9083, 9023, {9024, 9764, 9026}));
  under->AddChild(systems);
  auto* sub = new Item(4671, 4670, Item::eList);
  for (unsigned id : rowFields) sub->AddChild(new Item(id, 4671, Item::eValue));
  sub->AddChild(list(4727, 4671, {2856, 2808, 4859}));
  sub->AddChild(list(18596, 4671, {18597, 18600}));
  under->AddChild(sub);
  rows->AddChild(under);
  root->AddChild(rows);
  root->AddChild(list(7431, 0, {5380, 5381}));
  return root;
}

korvel::report::EngineOptions FullLvOptions() {
  korvel::report::EngineOptions options;
  options.parameterValues[3019] = 2;  // the print level
  return options;
}

struct NamedRun {
  std::string name;
  ReportRun run;
};

// Every report source of the host over the LV, each run once.
std::vector<NamedRun> RunEveryReport(ZRLV& lv, const std::function<void(const std::string&)>& after = {}) {
  std::vector<NamedRun> runs;
  auto run = [&](const std::string& name, ZRInterface& source, const Item* layout = nullptr,
                 const korvel::report::EngineOptions& options = {}) {
    runs.push_back({name, korvel::report::RunReport(source, options, layout)});
    if (after) after(name);
  };
  {
    ZRLVInterface source(&lv);
    const std::unique_ptr<Item> layout = FullLvLayout();
    run("lv", source, layout.get(), FullLvOptions());
  }
  {
    ZRLVGLDAuswRptIntface source(&lv);
    run("gld", source);
  }
  {
    ZRLVBasAuswInterface source(&lv);
    run("hours", source);
  }
  {
    ZRLVErgGrpLvInterface source(&lv);
    run("result-groups", source);
  }
  {
    ZRValuePerTimeUnitRPTIFA source(&lv);
    run("values-per-time", source);
  }
  {
    ZRLVCashFlowRPTInt source(&lv);
    run("cashflow", source);
  }
  {
    ZRLVCashFlowVorgaengeRPTInt source(&lv);
    run("cashflow-activities", source);
  }
  {
    ZRLVKasAuswInterface source(&lv);
    run("kas", source);
  }
  {
    ZRLVKasNFInterface source(&lv);
    run("nf", source);
  }
  {
    ZRLVKASZeitschieneInterface source(&lv);
    run("nf-timeline", source);
  }
  return runs;
}

const NamedRun& RunNamed(const std::vector<NamedRun>& runs, const std::string& name) {
  for (const NamedRun& r : runs)
    if (r.name == name) return r;
  throw std::logic_error("no report " + name);
}

// ---- reading changes nothing ---------------------------------------------------------------------

TEST_F(SampleLvs, EveryBandOfEveryReportLeavesTheLvAsItWas) {
  for (ZRLV* lv : {m_offer, Order()}) {
    ASSERT_NE(lv, nullptr);
    SCOPED_TRACE(lv->IsAuftragsLV() ? "order LV" : "offer LV");
    ZRPtrArray<ZRGLD*> glds;
    lv->GetGLDSYSArray(glds);
    if (!lv->GetActiveGLD() && glds.GetSize() > 0) lv->SetActiveGLD(glds.GetAt(0), 1);
    Prepare(*lv);
    // What the preparation changed is stored: from here on the LV is as stored.
    lv->SetActiveGLD(nullptr, 1);
    m_db->Save(lv);
    // What a save of the unchanged LV writes anyway (the session's own rows).
    int c0 = sqlite3_total_changes(m_db->GetHandle());
    m_db->Save(lv);
    const int unchanged = sqlite3_total_changes(m_db->GetHandle()) - c0;
    ASSERT_FALSE(lv->IsModified());
    ASSERT_EQ(ModifiedItems(*lv), "");
    if (glds.GetSize() > 0) lv->SetActiveGLD(glds.GetAt(0), 1);
    RunEveryReport(*lv, [&](const std::string& name) {
      EXPECT_FALSE(lv->IsModified()) << name;
      EXPECT_EQ(ModifiedItems(*lv), "") << name;
    });
    lv->SetActiveGLD(nullptr, 1);
    // A save afterwards has nothing to write: no row changes.
    c0 = sqlite3_total_changes(m_db->GetHandle());
    m_db->Save(lv);
    EXPECT_EQ(sqlite3_total_changes(m_db->GetHandle()) - c0, unchanged);
  }
}

// ---- the LV's OZ structure is there from the first row -------------------------------------------

TEST_F(SampleLvs, LvLevelFieldsReadTheSameOnEveryRow) {
  Prepare(*m_offer);
  m_db->Save(m_offer);
  const std::unique_ptr<Item> layout = FullLvLayout();
  ZRLVInterface source(m_offer);
  const ReportRun run = korvel::report::RunReport(source, FullLvOptions(), layout.get());
  const std::string heading = FieldOf(run.top, 3287), grouped = FieldOf(run.top, 8229);
  EXPECT_EQ(grouped, "1");  // the default structure has group levels
  const ReportList* rows = ListOf(run.top, 4669);
  ASSERT_NE(rows, nullptr);
  ASSERT_GE(rows->rows.size(), 3u);
  int pageBreaks = 0;
  for (const ReportRecord& row : rows->rows) {
    SCOPED_TRACE(FieldOf(row, 2826));
    EXPECT_EQ(FieldOf(row, 3287), heading);
    EXPECT_EQ(FieldOf(row, 8229), grouped);
    if (FieldOf(row, 3380) == "1") ++pageBreaks;
  }
  // The print level 2 exists in the structure: groups after the first start a page.
  EXPECT_GT(pageBreaks, 0);
  EXPECT_FALSE(m_offer->IsModified());
}

// ---- shares of the positions ---------------------------------------------------------------------

TEST_F(SampleLvs, PositionsAnswerTheirSharesPerCurrencyAndPerCostType) {
  Prepare(*m_offer);
  const unsigned char qt = m_offer->GetMengenTyp();
  ZRLVLeistungsItem* wall = ItemOf(*m_offer, "02.01.0010");
  ASSERT_NE(wall, nullptr);
  // The unit price's shares in the currencies of its lines: 28,644 CHF and 32,97 EUR.
  EXPECT_NEAR(Raw(wall->GetEinheitsPreisAnteil(ZRString("CHF"), nullptr, 1, qt)), 28.644, 1e-9);
  EXPECT_NEAR(Raw(wall->GetEinheitsPreisAnteil(ZRString("EUR"), nullptr, 1, qt)), 32.97, 1e-9);
  // Each answer is the entry of the table form.
  ZRLVKostenTable* table = wall->GetEinheitsPreisAnteil(1, qt);
  ASSERT_NE(table, nullptr);
  ZRLVKostenTable* totals = wall->GetGesamtPreisAnteil(1, qt);
  ASSERT_NE(totals, nullptr);
  EXPECT_GT(totals->GetCount(), 0);
  EXPECT_NEAR(Raw(wall->GetGesamtPreisAnteil(ZRString("EUR"), nullptr, 1, qt)), 32.97 * 120, 1e-6);

  // The unit-price share per cost type: 01.0010 Lohn 2,4 x 1,25 = 3, Geraete 1,7 x 1,15 = 1,955.
  ZRLVLeistungsItem* topsoil = ItemOf(*m_offer, "01.0010");
  ASSERT_NE(topsoil, nullptr);
  auto* structure = dynamic_cast<ZRKostenstruktur*>(m_offer->GetLVGrunddaten()->GetKostenstrukturPtr());
  ASSERT_NE(structure, nullptr);
  double sum = 0;
  for (ZRKostenart* k : structure->GetKostenarten()) {
    const double share = Raw(topsoil->GetEinheitspreisanteilProKostenart(k, 1, qt));
    if (k->GetKey() == ZRString("LOHN")) {
      EXPECT_NEAR(share, 3, 1e-9);
    } else if (k->GetKey() == ZRString("GER")) {
      EXPECT_NEAR(share, 1.955, 1e-9);
    }
    sum += share;
  }
  EXPECT_NEAR(sum, 4.955, 1e-9);

  // The LV report shows them: band 18596 on 02.01.0010, field 17707 of band 5317 on 01.0010.
  const std::unique_ptr<Item> layout = FullLvLayout();
  ZRLVInterface source(m_offer);
  const ReportRun run = korvel::report::RunReport(source, FullLvOptions(), layout.get());
  // The rows of the first band of each position that lists them.
  std::vector<std::string> currencyRows, costTypeShares;
  EachRecord(run.top, [&](const ReportRecord& record, unsigned) {
    const std::string oz = FieldOf(record, 2826);
    if (oz == "02.01.0010" && currencyRows.empty())
      if (const ReportList* l = ListOf(record, 18596))
        for (const ReportRecord& r : l->rows) currencyRows.push_back(FieldOf(r, 18597) + "|" + FieldOf(r, 18600));
    if (oz == "01.0010" && costTypeShares.empty())
      if (const ReportList* l = ListOf(record, 5317))
        for (const ReportRecord& r : l->rows) costTypeShares.push_back(FieldOf(r, 2856) + "|" + FieldOf(r, 17707));
  });
  // The two currencies of its lines come first (then the sums and the lines' currency types).
  ASSERT_GE(currencyRows.size(), 2u) << ::testing::PrintToString(currencyRows);
  EXPECT_EQ(currencyRows[0], "CHF|28,644");
  EXPECT_EQ(currencyRows[1], "EUR|32,97");
  std::vector<std::string> expected = {"LOHN|3", "MAT|0", "GER|1,955", "NU|0"};
  EXPECT_EQ(costTypeShares, expected);
}

// ---- values over time of the positions -----------------------------------------------------------

// A position or internal position priced by its own estimate answers the
// estimate's values spread over time.
TEST_F(SampleLvs, APositionPricedByItsEstimateAnswersTheEstimatesSpreadValues) {
  Prepare(*m_offer);
  const unsigned char qt = m_offer->GetMengenTyp();
  for (const char* oz : {"01.0010", "01.0020.1", "02.01.0020"}) {
    SCOPED_TRACE(oz);
    ZRLVLeistungsItem* item = ItemOf(*m_offer, oz);
    ASSERT_NE(item, nullptr);
    ZRLVKostenAnsatzItem* tree = item->GetRealKostenAnsatzTree();
    ASSERT_NE(tree, nullptr);
    ZRLVCalcItem* estimate = tree->GetCalculation(-1);
    ZRLVCalcItem* calc = item->GetCalculation(-1);
    ASSERT_NE(estimate, nullptr);
    ASSERT_NE(calc, nullptr);
    ASSERT_NE(estimate->GetDistributedKosten(1, qt), nullptr);
    EXPECT_EQ(calc->GetDistributedKosten(1, qt), estimate->GetDistributedKosten(1, qt));
    const ZRLVKostenIntervalTable* spread = calc->GetDistributedKosten(1, qt);
    ASSERT_NE(spread, nullptr);
    EXPECT_GT(spread->GetCount(), 0);
    EXPECT_EQ(calc->GetDistributedKASMengen(1, qt), estimate->GetDistributedKASMengen(1, qt));
    EXPECT_EQ(calc->GetDistributedKASMengenOfPersonalRequirement(1, qt),
              estimate->GetDistributedKASMengenOfPersonalRequirement(1, qt));
  }
}

// ---- values over time after any number of calculations -------------------------------------------

// Sums over the LV's whole range of what the root holds spread over time,
// beside the root's own figures; maps are keyed by cost-type key.
struct OverTime {
  double costs = 0, spreadCosts = 0, taskCosts = 0, taskCostTotals = 0, categoryCosts = 0, hourCosts = 0;
  double price = 0, spreadPrice = 0, taskPrices = 0;
  std::map<std::string, double> kas, spreadKas, spreadPersonal, spreadPerCurrency;
};

std::string KeyName(const ZRLVKostenartKey& key) {
  std::string text = key.GetParent() ? std::string(key.GetParent()->GetKey()) : "-";
  text += ':';
  text += key.GetKostenart() ? std::string(key.GetKostenart()->GetKey()) : "-";
  const ZRString currency = key.GetCurrencyStr();
  if (!currency.IsEmpty() && static_cast<unsigned char>(currency.c_str()[0]) != 0xFF) text += ":" + std::string(currency);
  return text;
}

void SumSpread(const ZRLVKostenIntervalTable* table, std::map<std::string, double>& into) {
  if (!table) return;
  for (int i = 0; i < table->GetCount(); ++i)
    if (const ZRLVIntervalTable* inner = table->GetValueAt(i))
      for (int j = 0; j < inner->GetCount(); ++j) into[KeyName(table->GetKeyAt(i))] += Raw(inner->GetValueAt(j));
}

OverTime ReadOverTime(ZRLV& lv) {
  OverTime t;
  const unsigned char qt = lv.GetMengenTypForITL();
  ZRLVLeistungsItem* root = SampleLvs::Root(lv);
  const long first = lv.GetLVStartDate().GetDayNumber(), last = lv.GetLVEndDate().GetDayNumber();
  t.costs = Raw(root->GetGKTSum(1, qt));
  t.spreadCosts = Raw(root->GetGKTSumsPerEvalIval(1, qt, first, last));
  t.hourCosts = Raw(root->GetGKTSumsPartOfWHWDPerEvalIval(1, qt, first, last));
  t.taskCosts = Raw(root->GetPartOfKostenForAllTSItems(1, qt, first, last));
  t.taskCostTotals = Raw(root->GetKostenForAllTSItems(1, qt));
  if (ZRLVCategoryIntervalTable* perCategory = root->GetDistributedKostenPerCategory(1, qt))
    for (int i = 0; i < perCategory->GetCount(); ++i)
      t.categoryCosts += Raw(root->GetPartOfKostenPerCategory(perCategory->GetKeyAt(i), 1, qt, first, last));
  t.price = Raw(root->GetGesamtPreis(1, qt));
  t.spreadPrice = Raw(root->GetGesamtPreisPerEvalIval(1, qt, first, last));
  t.taskPrices = Raw(root->GetGesamtPreisForAllTSItems(1, qt));
  if (ZRLVKostenTable* kas = root->GetKASMengen(1, qt))
    for (int i = 0; i < kas->GetCount(); ++i) t.kas[KeyName(kas->GetKeyAt(i))] += Raw(kas->GetValueAt(i));
  SumSpread(root->GetDistributedKASMengen(1, qt), t.spreadKas);
  SumSpread(root->GetDistributedKASMengenOfPersonalRequirement(1, qt), t.spreadPersonal);
  SumSpread(root->GetDistributedKostenPerCurrency(1, qt), t.spreadPerCurrency);
  return t;
}

void ExpectSameMaps(const std::map<std::string, double>& a, const std::map<std::string, double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [key, value] : a) {
    auto it = b.find(key);
    ASSERT_NE(it, b.end()) << key;
    EXPECT_NEAR(it->second, value, 1e-6) << key;
  }
}

// The values over time equal the LV's own figures, and those of a former
// reading (after the first calculation) when given.
void ExpectOverTime(const OverTime& t, const OverTime* before = nullptr) {
  ASSERT_GT(t.costs, 0);
  EXPECT_NEAR(t.spreadCosts, t.costs, 0.005);
  EXPECT_NEAR(t.taskCosts, t.costs, 0.005);
  EXPECT_NEAR(t.taskCostTotals, t.costs, 0.005);
  EXPECT_NEAR(t.categoryCosts, t.costs, 0.005);
  EXPECT_NEAR(t.spreadPrice, t.price, 0.005);
  if (!before) return;
  EXPECT_NEAR(t.costs, before->costs, 1e-6);
  EXPECT_NEAR(t.price, before->price, 1e-6);
  EXPECT_NEAR(t.hourCosts, before->hourCosts, 1e-6);
  EXPECT_NEAR(t.taskPrices, before->taskPrices, 1e-6);
  ExpectSameMaps(t.spreadKas, before->spreadKas);
  ExpectSameMaps(t.spreadPersonal, before->spreadPersonal);
  ExpectSameMaps(t.spreadPerCurrency, before->spreadPerCurrency);
}

TEST_F(SampleLvs, ValuesOverTimeStayTheLvsFiguresOverRepeatedCalculations) {
  // KAS quantities are spread for cost types with a unit: each gets the
  // unit of the earthworks' position for this test.
  ZRLVLeistungsItem* earthworks = ItemOf(*m_offer, "01.0010");
  ASSERT_NE(earthworks, nullptr);
  ASSERT_NE(earthworks->GetEinheit(), nullptr);
  auto* structure = dynamic_cast<ZRKostenstruktur*>(m_offer->GetLVGrunddaten()->GetKostenstrukturPtr());
  ASSERT_NE(structure, nullptr);
  for (ZRKostenart* k : structure->GetKostenarten()) k->SetEinh(earthworks->GetEinheit());
  Prepare(*m_offer);
  const OverTime once = ReadOverTime(*m_offer);
  EXPECT_NEAR(once.costs, 22107.27, 0.005);
  ExpectOverTime(once);
  // The quantities over time of 01.0020 and 02.01.0010 come from their
  // internal positions.
  ExpectSameMaps(once.spreadKas, once.kas);
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE("calculation " + std::to_string(run));
    Prepare(*m_offer);
    ExpectOverTime(ReadOverTime(*m_offer), &once);
  }
}

TEST_F(SampleLvs, TheOrderLvsValuesOverTimeStayItsFiguresOverRepeatedCalculations) {
  ZRLV* order = Order();
  ASSERT_NE(order, nullptr);
  Prepare(*order);
  const OverTime once = ReadOverTime(*order);
  ExpectOverTime(once);
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE("calculation " + std::to_string(run));
    Prepare(*order);
    ExpectOverTime(ReadOverTime(*order), &once);
  }
}

TEST_F(SampleLvs, ValuesOverTimeFollowAnEditWhenTheTreeWasWalkedBeforeTheFirstCalculation) {
  // A program showing the LV walks its items before it calculates: the
  // walk loads the tree, and the load calculates the LV.
  PrepareTimeLine(*m_offer);
  ZRLVLeistungsItem* earthworks = ItemOf(*m_offer, "01.0010");
  ASSERT_NE(earthworks, nullptr);
  korvel::RecalculateAndFormatPrices(*m_offer);
  const OverTime first = ReadOverTime(*m_offer);
  EXPECT_NEAR(first.costs, 22107.27, 0.005);
  ExpectOverTime(first);
  static_cast<ZRLVPosItem*>(earthworks)->SetLVMenge(ZRNumber(700), 1);
  Prepare(*m_offer);
  const OverTime edited = ReadOverTime(*m_offer);
  EXPECT_NEAR(edited.costs, 23542.27, 0.005);
  ExpectOverTime(edited);
}

// The task of the LV's schedule with the key.
ZRTimeScheduleItem* TaskOf(ZRLV& lv, const char* key) {
  auto* schedule = dynamic_cast<ZRTimeSchedule*>(lv.GetLVGrunddaten()->GetTimeSchedulePtr());
  if (!schedule) return nullptr;
  std::vector<ZRTimeScheduleItem*> tasks;
  schedule->GetProcessArray(tasks);
  for (ZRTimeScheduleItem* task : tasks)
    if (task->GetKey() == ZRString(key)) return task;
  return nullptr;
}

// 01 stands on task 10; group 02.01 with both its positions on task 20, so
// it belongs to one task as a whole; 02.0030 on task 30. Each task's price
// is the sum of its positions' (02's factor 1,05 stays with the group).
TEST_F(SampleLvs, TheRootHoldsThePriceOfEveryTaskAlsoOfAGroupOfOneTask) {
  Prepare(*m_offer);
  const unsigned char qt = m_offer->GetMengenTypForITL();
  ZRLVLeistungsItem* root = Root(*m_offer);
  const std::pair<const char*, double> expected[] = {{"10", 8969.53}, {"20", 13114.00}, {"30", 3458.70}};
  for (const auto& [key, price] : expected) {
    ZRTimeScheduleItem* task = TaskOf(*m_offer, key);
    ASSERT_NE(task, nullptr) << key;
    EXPECT_NEAR(Raw(root->GetGesamtPreisPerTSItem(1, qt, task)), price, 0.005) << key;
    // Spread over the task's working days.
    EXPECT_NEAR(Raw(root->GetGesamtPreisPerTSItemPerEvalIval(1, qt, task, task->GetStartDate().GetDayNumber(),
                                                                task->GetEndDate().GetDayNumber())),
                price, 0.005)
        << key;
  }
  EXPECT_NEAR(Raw(root->GetGesamtPreisForAllTSItems(1, qt)), 25542.23, 0.005);
  // Calculated again: the same.
  Prepare(*m_offer);
  EXPECT_NEAR(Raw(root->GetGesamtPreisForAllTSItems(1, qt)), 25542.23, 0.005);
  // Without its text position group 01 stands on task 10 as a whole too:
  // one group per task, every task keeps its price.
  ZRLVLeistungsItem* earthworks = ItemOf(*m_offer, "01");
  ASSERT_NE(earthworks, nullptr);
  ZRLVItem* text = nullptr;
  for (int i = 0; i < earthworks->GetNumChilds() && !text; ++i)
    if (earthworks->GetChildItemAt(i)->IsLVItemTextPosition()) text = earthworks->GetChildItemAt(i);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(m_offer->DeleteItemWithChildren(text));
  Prepare(*m_offer);
  EXPECT_NEAR(Raw(root->GetGesamtPreisPerTSItem(1, qt, TaskOf(*m_offer, "10"))), 8969.53, 0.005);
  EXPECT_NEAR(Raw(root->GetGesamtPreisForAllTSItems(1, qt)), 25542.23, 0.005);
}

// Rates in CHF: 02.01.0010.1 24,80 per unit of the position, 02.01.0020
// 1,05 x 18,60 (task 20, 20 working days); 02.0030 12,00 (task 30, 14
// working days). The rest of the LV's costs are in EUR.
TEST_F(SampleLvs, CostsPerCurrencyAreSpreadOverTheirTasksWorkingDays) {
  Prepare(*m_offer);
  const unsigned char qt = m_offer->GetMengenTypForITL();
  ZRLVLeistungsItem* root = Root(*m_offer);
  const long first = m_offer->GetLVStartDate().GetDayNumber(), last = m_offer->GetLVEndDate().GetDayNumber();
  auto chf = [&](const ZRDate& day) {
    return Raw(root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, "CHF", day.GetDayNumber()).GetValue());
  };
  EXPECT_NEAR(chf(ZRDate(2026, 3, 16)), 239.73075, 1e-6);  // task 20 alone
  EXPECT_NEAR(chf(ZRDate(2026, 4, 10)), 239.73075, 1e-6);
  EXPECT_NEAR(chf(ZRDate(2026, 4, 13)), 36, 1e-6);  // task 30
  EXPECT_NEAR(chf(ZRDate(2026, 3, 21)), 0, 1e-9);   // a Saturday
  EXPECT_NEAR(Raw(root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, "CHF", first, last).GetValue()), 5298.615, 1e-6);
  EXPECT_NEAR(Raw(root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, "EUR", first, last).GetValue()), 15484, 1e-6);
  ZRSet<ZRString> currencies(HashString);
  EXPECT_EQ(m_offer->GetUsedTCYBasedOnDistributedCosts(currencies, 1, qt), 2);
  // Calculated again: the same.
  Prepare(*m_offer);
  EXPECT_NEAR(Raw(root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, "CHF", first, last).GetValue()), 5298.615, 1e-6);
  // Each position answers its own: 02.01.0020 1,05 x 18,60 x its quantity.
  ZRLVLeistungsItem* wall = ItemOf(*m_offer, "02.01.0020");
  ASSERT_NE(wall, nullptr);
  EXPECT_NE(wall->GetDistributedKostenPerCurrency(1, qt), nullptr);

  // The cash flow by cost category in CHF alone: material on task 20,
  // subcontracting on task 30, each category's buckets adding up to it.
  m_offer->SetEvalCTKCatVal(1);
  m_offer->SetEvalCTKCatCurrency("CHF");
  ZRLVCashFlowRPTInt source(m_offer);
  const ReportRun run = korvel::report::RunReport(source);
  const ReportList* rows = ListOf(run.top, 23641);
  ASSERT_NE(rows, nullptr);
  double categories = 0;
  for (const ReportRecord& r : rows->rows) {
    if (FieldOf(r, 23642).empty()) continue;  // the fixed rows carry no category key
    const double own = Num(FieldOf(r, 23644));
    if (std::isnan(own)) continue;
    categories += own;
    const ReportList* buckets = ListOf(r, 23661);
    ASSERT_NE(buckets, nullptr);
    double spread = 0;
    for (const ReportRecord& b : buckets->rows)
      if (const double v = Num(FieldOf(b, 23663)); !std::isnan(v)) spread += v;
    EXPECT_NEAR(spread, own, 1e-6) << FieldOf(r, 23643);
  }
  EXPECT_NEAR(categories, 5298.615, 1e-6);
}

// A task without dates (20), a position on a task of another schedule
// (02.0030), a range without working days: nothing is spread there, the
// calculation and the reports run, and reading them changes nothing.
TEST_F(SampleLvs, BadScheduleInputSpreadsNothing) {
  ZRTimeScheduleItem* walls = TaskOf(*m_offer, "20");
  ASSERT_NE(walls, nullptr);
  walls->SetDates(ZRDate(), ZRDate());
  auto* other = new ZRTimeSchedule;
  m_db->GetNewObjectId(other);
  m_offer->GetProject()->AddBO(other);
  ZRTimeScheduleItem* elsewhere = other->CreateRootItem("X")->AddChild("X10");
  elsewhere->SetDates(ZRDate(2026, 4, 13), ZRDate(2026, 4, 17));
  for (int day = 13; day <= 17; ++day) elsewhere->GetDistributionWD()->SetWeight(ZRDate(2026, 4, day).GetDayNumber(), ZRNumber(1));
  ZRLVLeistungsItem* beam = ItemOf(*m_offer, "02.0030");
  ASSERT_NE(beam, nullptr);
  beam->SetTsItemPtr(elsewhere);
  Prepare(*m_offer);
  const unsigned char qt = m_offer->GetMengenTypForITL();
  ZRLVLeistungsItem* root = Root(*m_offer);
  const OverTime t = ReadOverTime(*m_offer);
  EXPECT_NEAR(t.costs, 22107.27, 0.005);  // the LV's own costs stay
  // Only the earthworks (task 10) are spread.
  EXPECT_NEAR(t.spreadCosts, 7900.60, 0.005);
  EXPECT_NEAR(Raw(root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, "CHF", 0, 1000000).GetValue()), 0, 1e-9);
  // A weekend has no working day: nothing falls into it.
  EXPECT_TRUE(root->GetGKTSumsPerEvalIval(1, qt, ZRDate(2026, 3, 7).GetDayNumber(), ZRDate(2026, 3, 8).GetDayNumber())
                  .IsEmpty());
  // The reports over a range of a weekend alone read nothing and change nothing.
  m_offer->SetLVStartDate(ZRDate(2026, 3, 7));
  m_offer->SetLVEndDate(ZRDate(2026, 3, 8));
  const std::string before = ModifiedItems(*m_offer);
  ZRValuePerTimeUnitRPTIFA source(m_offer);
  const ReportRun run = korvel::report::RunReport(source);
  const ReportList* buckets = ListOf(run.top, 23088);
  ASSERT_NE(buckets, nullptr);
  for (const ReportRecord& b : buckets->rows) EXPECT_EQ(FieldOf(b, 23052), "") << FieldOf(b, 23051);
  EXPECT_EQ(ModifiedItems(*m_offer), before);
}

// ---- totals ------------------------------------------------------------------------------------------

// The totals of every report over the LV against the LV's own figures; with
// timeLine the reports along the time line too.
void CheckTotals(ZRLV& lv, bool timeLine) {
  const unsigned char qt = lv.GetMengenTyp();
  ZRLVLeistungsItem* root = SampleLvs::Root(lv);
  ASSERT_NE(root, nullptr);
  const double costs = Raw(root->GetEKTSum(1, qt));
  const double price = Raw(root->GetGesamtPreis(1, qt));
  ASSERT_GT(costs, 0);
  ASSERT_GT(price, 0);
  const std::vector<NamedRun> runs = RunEveryReport(lv);

  {
    SCOPED_TRACE("result groups");
    const ReportRecord& top = RunNamed(runs, "result-groups").run.top;
    double groups = 0, perCostType = 0;
    const ReportList* list = ListOf(top, 8228);
    ASSERT_NE(list, nullptr);
    for (const ReportRecord& g : list->rows)
      if (Num(FieldOf(g, 7281)) == 1) groups += Num(FieldOf(g, 5380));
    EXPECT_NEAR(groups, price, 0.01);
    // The whole LV is the object 4801, the first object of the description: its
    // fields and its list of main cost types come first among the top's.
    EXPECT_NEAR(Num(FieldOf(top, 7120)), costs, 0.01);
    EXPECT_NEAR(Num(FieldOf(top, 5380)), price, 0.01);
    const ReportList* costTypes = ListOf(top, 4727);
    ASSERT_NE(costTypes, nullptr);
    for (const ReportRecord& k : costTypes->rows)
      if (const double v = Num(FieldOf(k, 6902)); !std::isnan(v)) perCostType += v;
    EXPECT_NEAR(perCostType, costs, 0.01);
  }
  if (!timeLine) return;
  // Along the time line the LV is read in the quantity type it names for it
  // (an order LV may be evaluated in its order quantities).
  const unsigned char itlQt = lv.GetMengenTypForITL();
  const double itlCosts = Raw(root->GetEKTSum(1, itlQt));
  ASSERT_GT(itlCosts, 0);
  {
    SCOPED_TRACE("cashflow by category");
    const ReportList* rows = ListOf(RunNamed(runs, "cashflow").run.top, 23641);
    ASSERT_NE(rows, nullptr);
    double categories = 0;
    int used = 0;
    for (const ReportRecord& r : rows->rows) {
      if (FieldOf(r, 23642).empty()) continue;  // the fixed rows carry no category key
      ++used;
      categories += Num(FieldOf(r, 23644));
      // The buckets of the row add up to its value over the whole range.
      const ReportList* buckets = ListOf(r, 23661);
      ASSERT_NE(buckets, nullptr);
      double spread = 0;
      for (const ReportRecord& b : buckets->rows)
        if (const double v = Num(FieldOf(b, 23663)); !std::isnan(v)) spread += v;
      EXPECT_NEAR(spread, Num(FieldOf(r, 23644)), 0.01) << FieldOf(r, 23643);
    }
    EXPECT_EQ(used, 4);  // Lohn, Material, Geraete, Nachunternehmer
    EXPECT_NEAR(categories, itlCosts, 0.01);
  }
  {
    SCOPED_TRACE("cashflow by activity");
    const ReportRecord& top = RunNamed(runs, "cashflow-activities").run.top;
    const ReportList* rows = ListOf(top, 23790);
    ASSERT_NE(rows, nullptr);
    std::vector<std::string> keys;
    double activities = 0;
    for (const ReportRecord& r : rows->rows) {
      keys.push_back(FieldOf(r, 23023));
      activities += Num(FieldOf(r, 23791));
      const ReportList* buckets = ListOf(r, 23661);
      ASSERT_NE(buckets, nullptr);
      double spread = 0;
      for (const ReportRecord& b : buckets->rows)
        if (const double v = Num(FieldOf(b, 23663)); !std::isnan(v)) spread += v;
      EXPECT_NEAR(spread, Num(FieldOf(r, 23791)), 0.01) << FieldOf(r, 23024);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_NEAR(activities, itlCosts, 0.01);
  }
  {
    SCOPED_TRACE("values per time");
    const ReportList* buckets = ListOf(RunNamed(runs, "values-per-time").run.top, 23088);
    ASSERT_NE(buckets, nullptr);
    ASSERT_GE(buckets->rows.size(), 2u);
    double days = 0;
    for (std::size_t i = 0; i + 1 < buckets->rows.size(); ++i) {
      const ReportRecord& b = buckets->rows[i];
      if (FieldOf(b, 23365) != "5") continue;
      const double v = Num(FieldOf(b, 23052));
      // A day with a share of the price (a working day) has its share of the costs.
      EXPECT_EQ(std::isnan(v), std::isnan(Num(FieldOf(b, 23091)))) << FieldOf(b, 23051);
      if (!std::isnan(v)) days += v;
    }
    EXPECT_NEAR(days, itlCosts, 0.01);
    EXPECT_NEAR(Num(FieldOf(buckets->rows.back(), 23052)), itlCosts, 0.01);
  }
  {
    SCOPED_TRACE("nf-timeline of the LV sum");
    const ReportList* buckets = ListOf(RunNamed(runs, "nf-timeline").run.top, 23088);
    ASSERT_NE(buckets, nullptr);
    ASSERT_GE(buckets->rows.size(), 2u);
    double days = 0;
    for (std::size_t i = 0; i + 1 < buckets->rows.size(); ++i) {
      const ReportRecord& b = buckets->rows[i];
      if (FieldOf(b, 23365) != "5") continue;
      if (const double v = Num(FieldOf(b, 23052)); !std::isnan(v)) days += v;
    }
    EXPECT_NEAR(days, itlCosts, 0.01);
  }
  {
    SCOPED_TRACE("kas per cost type");
    auto* structure = dynamic_cast<ZRKostenstruktur*>(lv.GetLVGrunddaten()->GetKostenstrukturPtr());
    ASSERT_NE(structure, nullptr);
    const ReportList* rows = ListOf(RunNamed(runs, "kas").run.top, 7348);
    ASSERT_NE(rows, nullptr);
    double mainTypes = 0, spreadTotal = 0;
    int checked = 0;
    for (const ReportRecord& r : rows->rows) {
      if (FieldOf(r, 7381) != "1") continue;  // the main cost types
      ZRKostenart* k = nullptr;
      for (ZRKostenart* candidate : structure->GetKostenarten())
        if (std::string(candidate->GetKey()) == FieldOf(r, 4730)) k = candidate;
      ASSERT_NE(k, nullptr) << FieldOf(r, 4730);
      const double own = Raw(root->GetKosten(k, 1, itlQt));
      const double shown = Num(FieldOf(r, 4799));
      EXPECT_NEAR(std::isnan(shown) ? 0 : shown, own, 0.01) << FieldOf(r, 4730);
      mainTypes += own;
      // The buckets of the row spread the cost type's costs over the time
      // line; the last bucket is the total over the whole range.
      const ReportList* buckets = ListOf(r, 23661);
      ASSERT_NE(buckets, nullptr);
      ASSERT_GE(buckets->rows.size(), 2u);
      double spread = 0;
      for (std::size_t i = 0; i + 1 < buckets->rows.size(); ++i)
        if (const double v = Num(FieldOf(buckets->rows[i], 23663)); !std::isnan(v)) spread += v;
      EXPECT_NEAR(spread, own, 0.01) << FieldOf(r, 4730);
      EXPECT_NEAR(Num(FieldOf(buckets->rows.back(), 23663)), own, 0.01) << FieldOf(r, 4730);
      spreadTotal += spread;
      ++checked;
    }
    EXPECT_EQ(checked, 4);
    EXPECT_NEAR(mainTypes, itlCosts, 0.01);
    EXPECT_NEAR(spreadTotal, itlCosts, 0.01);
  }
}

// The hours report on the LV: each hour type's hours are the LV's own, and
// the report's sum is the sum of the LV's hours over its hour types.
void CheckHoursTotal(ZRLV& lv, const std::vector<std::string>& expected) {
  const unsigned char qt = lv.GetMengenTyp();
  auto* structure = dynamic_cast<ZRStundenstruktur*>(lv.GetLVGrunddaten()->GetStundenstrukturPtr());
  ASSERT_NE(structure, nullptr);
  ZRLVBasAuswInterface source(&lv);
  const ReportRun run = korvel::report::RunReport(source);
  const ReportList* rows = ListOf(run.top, ZRLVBasAuswInterface::kRowList);
  ASSERT_NE(rows, nullptr);
  std::vector<std::string> shown;
  double own = 0;
  for (const ReportRecord& r : rows->rows) {
    const std::string key = FieldOf(r, 4861);
    shown.push_back(key + "|" + FieldOf(r, 5211));
    if (key.empty() || key == "Summe") continue;  // the sum row of an hour type with children
    for (ZRStundenart* h : structure->GetStundenarten()) {
      if (std::string(h->GetKey()) != key || !structure->GetChildStundenarten(h).empty()) continue;
      const double hours = Raw(lv.GetBASStunden(h, 1, qt, 0));
      EXPECT_NEAR(Num(FieldOf(r, 5211)), hours, 0.005) << key;
      own += hours;
    }
  }
  // The LV's sum row (object 4801) holds the report's sum.
  double total = NAN;
  for (std::size_t i = 0; i < run.top.fields.size() && i < run.top.owners.size(); ++i)
    if (run.top.owners[i] == 4801 && run.top.fields[i].first == 5211) total = Num(run.top.fields[i].second);
  shown.push_back("Summe|" + std::to_string(static_cast<long long>(std::llround(total * 100))));
  EXPECT_EQ(shown, expected);
  EXPECT_NEAR(total, own, 0.005);
  EXPECT_NEAR(total, Raw(lv.GetBASStundenSumme(ZRLV::STUNDENSUM_NONE, qt)), 0.005);
}

// The GLD report as the host prints it: the LV's first GLD activated, then
// the LV calculated; its row "Summe LV" holds the LV's costs and price.
void CheckGldTotal(ZRLV& lv) {
  ZRPtrArray<ZRGLD*> glds;
  lv.GetGLDSYSArray(glds);
  ASSERT_GT(glds.GetSize(), 0);
  lv.SetActiveGLD(glds.GetAt(0), 1);
  SampleLvs::Prepare(lv);
  ZRLVGLDAuswRptIntface source(&lv);
  const ReportRun run = korvel::report::RunReport(source);
  lv.SetActiveGLD(nullptr, 1);
  // The LV's own figures, calculated without GLD.
  korvel::RecalculateAndFormatPrices(lv);
  const unsigned char qt = lv.GetMengenTyp();
  const double costs = Raw(SampleLvs::Root(lv)->GetEKTSum(1, qt));
  const double price = Raw(SampleLvs::Root(lv)->GetGesamtPreis(1, qt));
  ASSERT_GT(costs, 0);
  const ReportList* rows = ListOf(run.top, 8716);
  ASSERT_NE(rows, nullptr);
  ASSERT_GE(rows->rows.size(), 5u);
  // The closing rows: rest, Summe LV, and the LV's surcharges.
  const ReportRecord& total = rows->rows[rows->rows.size() - 4];
  EXPECT_NEAR(Num(FieldOf(total, 2670)), costs, 0.01);
  EXPECT_NEAR(Num(FieldOf(total, 2671)), price, 0.01);
}

TEST_F(SampleLvs, EveryReportsTotalsAreTheOffersFigures) {
  Prepare(*m_offer);
  CheckTotals(*m_offer, true);
}

TEST_F(SampleLvs, EveryReportsTotalsAreTheOrdersFigures) {
  ZRLV* order = Order();
  ASSERT_NE(order, nullptr);
  Prepare(*order);
  // The generated order LV's items stand on the copied schedule's tasks.
  CheckTotals(*order, true);
}

TEST_F(SampleLvs, TheHoursReportsSumIsTheOrdersHours) {
  ZRLV* order = Order();
  ASSERT_NE(order, nullptr);
  korvel::RecalculateAndFormatPrices(*order);
  // ERD: 0.05 h x 350 + 0.04 h x 480; MAU: 0.45 h x 126 + 0.5 h x 85.5 + 0.8 h x 42.
  // The sum row of the hour type with children is named by the library's own text.
  CheckHoursTotal(*order, {"ROH|", "ERD|36,7", "MAU|133,05", "Summe|169,75", "Summe|16975"});
}

TEST_F(SampleLvs, TheGldReportsLvSumIsTheOffersFigures) { CheckGldTotal(*m_offer); }

TEST_F(SampleLvs, TheGldReportsLvSumIsTheOrdersFigures) { CheckGldTotal(*Order()); }

}  // namespace

}  // namespace reports_sample_reports_test
