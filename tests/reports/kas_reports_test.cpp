// The report sources over the evaluations per cost type: construction
// performance (7347), award factors (8221) and the award-factor time line
// (23088). Fields are read through the report protocol as the engine reads
// them; the root answers the values over time from a log, so a test sees
// which cost type, own-only switch and days a bucket asks for.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRBauLeistungItem.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVRoot.h"
#include "reports/ZRLVKASZeitschieneInterface.h"
#include "reports/ZRLVKasAuswInterface.h"
#include "reports/ZRLVKasNFInterface.h"
#include "tools/ReportEngine.h"

namespace reports_kas_reports_test {

using namespace korvel::test;

namespace {

// A root whose sums per cost type the test sets and whose values over time
// answer fixed numbers and log each question ("what type own|all days").
class KasReportRoot : public ZRLVRoot {
 public:
  // Tables by calculation kind and quantity type. Costs and Quantity of the fixture fill them for
  // kind 1.
  std::map<std::pair<int, int>, ZRLVKostenTable> kosten, mengen;
  // One entry for each logged question, in the order asked. Tests compare the whole log, so an
  // extra or a missing question fails too.
  std::vector<std::string> asked;
  using ZRLVRoot::GetPartOfKASMengen;
  // The map creates an empty table on first access, so a combination the test never filled answers
  // with an empty table and not with null.
  ZRLVKostenTable* GetKosten(int c, MengenTyp qt) override { return &kosten[{c, qt}]; }
  ZRLVKostenTable* GetKASMengen(int c, MengenTyp qt) override { return &mengen[{c, qt}]; }
  // Fixed at 500, which the production costs field is expected to show.
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ZRExtendedNumber(ZRNumber(500)); }

  // Range and single-day overloads answer different numbers: 11 and 1 for costs, 22 and 2 for
  // quantities, 33 and 3 for personal requirement. The text of a field therefore shows both the
  // kind of value and the overload behind it.
  ZRExtendedNumber GetPartOfKosten(ZRKostenart* k, bool own, int, MengenTyp, long f, long l) override {
    return Log("kosten", k, own, f, l, 11);
  }
  ZRExtendedNumber GetPartOfKosten(ZRKostenart* k, bool own, int, MengenTyp, long d) override {
    return Log("kosten", k, own, d, d, 1);
  }
  ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, bool own, int, MengenTyp, long f, long l) override {
    return Log("menge", k, own, f, l, 22);
  }
  ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, bool own, int, MengenTyp, long d) override {
    return Log("menge", k, own, d, d, 2);
  }
  ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool own, int, MengenTyp, long f,
                                                           long l) override {
    return Log("personal", k, own, f, l, 33);
  }
  ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool own, int, MengenTyp, long d) override {
    return Log("personal", k, own, d, d, 3);
  }
  // The row's type goes into the log, or -1 for a null row. This tells a question about a summary
  // row from the one without a row below, which answers 55 and not 44.
  ZRExtendedNumber GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int, MengenTyp, long f, long l) override {
    asked.push_back("gkt row " + std::to_string(row ? row->GetTyp() : -1) + " " + Days(f, l));
    return ZRExtendedNumber(ZRNumber(44));
  }
  // Passes the day as both ends of a range, which Days then prints as a single day.
  ZRExtendedNumber GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int c, MengenTyp qt, long d) override {
    return GetGKTSumsPerEvalIval(row, c, qt, d, d);
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(int, MengenTyp, long f, long l) override {
    asked.push_back("gkt " + Days(f, l));
    return ZRExtendedNumber(ZRNumber(55));
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(int c, MengenTyp qt, long d) override {
    return GetGKTSumsPerEvalIval(c, qt, d, d);
  }
  ZRExtendedNumber GetTotalOfPersonalRequirement(int, MengenTyp, long f, long l) override {
    asked.push_back("all personal " + Days(f, l));
    return ZRExtendedNumber(ZRNumber(66));
  }
  ZRExtendedNumber GetTotalOfPersonalRequirement(int c, MengenTyp qt, long d) override {
    return GetTotalOfPersonalRequirement(c, qt, d, d);
  }
  ZRNumber GetKASMenge(ZRKostenart* k, int, MengenTyp qt) override {
    asked.push_back("kasmenge " + std::string(k->GetKas()) + " qt " + std::to_string(qt));
    return ZRNumber(9);
  }

  // Days relative to the first day of the LV's range.
  long first = 0;

 private:
  // Prints 2 March as "d1" and the whole range of 1 to 3 March as "d0-d2".
  std::string Days(long f, long l) const {
    return f == l ? "d" + std::to_string(f - first) : "d" + std::to_string(f - first) + "-d" + std::to_string(l - first);
  }
  // Builds entries such as "kosten C own d1", with "-" in place of a missing cost type.
  ZRExtendedNumber Log(const char* what, ZRKostenart* k, bool own, long f, long l, double value) {
    asked.push_back(std::string(what) + " " + (k ? std::string(k->GetKas()) : "-") + (own ? " own " : " all ") +
                    Days(f, l));
    return ZRExtendedNumber(ZRNumber(value));
  }
};

// The LV kinds of the tests with the deepest level in use set by the test.
template <class Base>
class KasLv : public Base {
 public:
  // Matches the three levels A, B and C that ThreeLevels creates.
  long maxLevel = 3;
  long projektTyp = 7;
  bool failRecalc = false;
  int recalcs = 0;
  int modeDuringRecalc = 0;
  long GetMaxLevelofUsedKASinKSTR(bool) override { return maxLevel; }
  long GetProjektTyp() override { return projektTyp; }
  // Counts the call and records the mode active at that moment, then raises if told to. The mode
  // is stored before the throw, so it is known in either case.
  void MustRecalc(void*, unsigned, void*) override {
    ++recalcs;
    // Base is a template parameter, so this-> is needed for the compiler to look up the inherited
    // method.
    modeDuringRecalc = this->GetSpecialCalculationMode();
    if (failRecalc) throw std::runtime_error("recalculation failed");
  }
};
using KasOrderLv = KasLv<ZRLVAuftrag>;
using KasOfferLv = KasLv<ZRLVAngebot>;

// What the protocol answers for a field: at the top (band 0), of a single
// object, or of a row of a list; with `inner` of a bucket of that row's
// bucket list (or time line).
struct Place {
  // Band 0 reads a field at the top. The row counts only for the list 7348, and the bucket only
  // when inner is set.
  unsigned band = 0;
  int row = 0;
  unsigned inner = 0;
  int bucket = 0;
};

// Walks to a field and climbs back along the same path, so the source stands at the root again for
// the next read. For {7348, 2, 23661, 1} it enters 7348, steps to the third row, enters 23661,
// steps to the second bucket, reads the field and returns through 23661 and 7348.
std::string Read(ZRInterface& source, unsigned root, const Place& at, unsigned field, const char* picture = "") {
  ZRString text;
  if (at.band == 0) {
    source.GotoChild(field, nullptr);
    const std::string value = source.GetValue(text, picture).c_str();
    source.GotoParent(root);
    return value;
  }
  source.GotoChild(at.band, nullptr);
  // Only this band is stepped through with Reset and Next; the other bands are single objects.
  const bool list = at.band == 7348;
  if (list) {
    source.Reset();
    for (int i = 0; i < at.row; ++i) source.Next();
  } else {
    // A single object is read itself before its fields; the text is not needed.
    source.GetValue(text, picture);
  }
  // GotoParent takes the id of the level to return to, which is the bucket list if one was entered
  // and otherwise the band.
  unsigned back = at.band;
  if (at.inner) {
    source.GotoChild(at.inner, nullptr);
    source.Reset();
    for (int i = 0; i < at.bucket; ++i) source.Next();
    back = at.inner;
  }
  source.GotoChild(field, nullptr);
  // Copied before the source moves on, so later calls cannot change the result.
  const std::string value = source.GetValue(text, picture).c_str();
  source.GotoParent(back);
  if (at.inner) source.GotoParent(at.band);
  source.GotoParent(root);
  return value;
}

struct FieldCase {
  const char* what;
  Place at;
  unsigned field;
  std::string expected;
};

// Joins one root with set sums, one cost structure and one schedule to whatever LV a test
// attaches. A test attaches the LV, fills the sums, builds a report source over it and reads
// fields; for values over time it then compares the root's log.
class KasReports : public ::testing::Test {
 protected:
  KasReports() {
    // Texts that the expected values are made of, such as "Ebene" in "Ebene1\t2\t3\t". Where a tab
    // separates two languages, the tests expect the first part.
    for (auto [id, text] : std::vector<std::pair<unsigned, const char*>>{{4801, "Summe\tSum"},
                                                                         {4921, "Gesamt\tTotal"},
                                                                         {22352, "Ebene"},
                                                                         {15510, "Gesamt"},
                                                                         {4026, "LV-Menge"},
                                                                         {4034, "VA-Menge"},
                                                                         {23529, "Kostenarten"}})
      korvel::host::SetResourceString(id, text);
    m_schedule = new ZRTimeSchedule;
    m_project.AdoptBO(m_schedule);
    m_structure = new ZRKostenstruktur;
    m_project.AdoptBO(m_structure);
  }
  ~KasReports() override {
    // The root is a member and not a heap object, so the LVs let go of their trees and the trees
    // of the root before the trees are deleted. Skipping a step would leave pointers to a root
    // that is destroyed before the project.
    for (ZRLV* lv : m_lvs) lv->SetLVItemTree(nullptr);
    for (ZRLVItemTree* tree : m_trees) {
      tree->SetRoot(nullptr);
      delete tree;
    }
    // The configuration is global, so a switch set by one test would otherwise carry over to the
    // next.
    theConfiguration.Clear();
  }
  // The LV over the test's root, cost structure and range 1 to 3 March 2026 in days.
  template <class T>
  T* Attach(T* lv) {
    m_project.AdoptBO(lv);
    lv->GetLVGrunddaten()->SetKostenstruktur(m_structure);
    auto* tree = new ZRLVItemTree(lv);
    // There is only one root. A second Attach points it at the newer LV, while the tree of the
    // older LV still holds it.
    m_root.SetLv(lv);
    tree->SetRoot(&m_root);
    lv->SetLVItemTree(tree);
    // The same quantity type that Costs and Quantity fill by default.
    lv->SetMengenTyp(1);
    m_lvs.push_back(lv);
    m_trees.push_back(tree);
    const ZRDate start(2026, 3, 1), end(2026, 3, 3);
    // A second Attach in the same test reuses the root item of the shared schedule.
    ZRTimeScheduleItem* top = m_schedule->GetRootItem() ? m_schedule->GetRootItem() : m_schedule->CreateRootItem("T");
    top->SetDates(start, end);
    lv->GetLVGrunddaten()->SetTimeSchedule(m_schedule);
    lv->SetLVStartDate(start);
    lv->SetLVEndDate(end);
    // With unit 0 the three days give one bucket each, and the total makes the fourth.
    lv->SetEvaluationUnit(0);
    // Makes 1 March "d0" in the log.
    m_root.first = start.GetDayNumber();
    return lv;
  }
  // Without a parent the cost type stands at the top level. Without a unit it has no KAS quantity,
  // which the tests check with D.
  ZRKostenart* Type(const char* key, ZRKostenart* parent = nullptr, const char* unit = nullptr) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetKurzBez(std::string("Kurz ") + key);
    if (unit) {
      auto* u = new ZRUnit;
      u->SetUnit(unit);
      k->SetEinh(u);
    }
    m_structure->AddKostenart(k, parent);
    return k;
  }
  static ZRLVKostenartKey Key(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }
  void Costs(ZRKostenart* k, double v, int qt = 1) { m_root.kosten[{1, qt}].SetAt(Key(k), ZRExtendedNumber(v)); }
  void Quantity(ZRKostenart* k, double v, int qt = 1) { m_root.mengen[{1, qt}].SetAt(Key(k), ZRExtendedNumber(v)); }
  // A > B > C (units m3) and D (no unit): C carries costs and quantities, B a quantity, D costs.
  void ThreeLevels() {
    m_a = Type("A", nullptr, "m3");
    m_b = Type("B", m_a, "m3");
    m_c = Type("C", m_b, "m3");
    m_d = Type("D");
    Costs(m_c, 100);
    // Quantity type 5 holds different figures from type 1 on purpose: 60 and 5 against 100 and 4.
    // A field that reads the wrong type shows the wrong number.
    Costs(m_c, 60, 5);
    Quantity(m_c, 4);
    Quantity(m_c, 5, 5);
    // B's own quantity makes its subtotal differ from C: 2 + 4 = 6, which is also the subtotal of
    // A.
    Quantity(m_b, 2);
    Costs(m_d, 50);
  }
  // Initializes the source once and reads all cases from it in order, so the root's log follows
  // the order of the table.
  void Check(ZRInterface& source, unsigned root, const std::vector<FieldCase>& cases) {
    source.InitializeForReport();
    for (const FieldCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " field " + std::to_string(c.field));
      EXPECT_EQ(Read(source, root, c.at, c.field), c.expected);
    }
  }

  OptionScope m_options;
  LvProject m_project;
  // Declared after m_project and therefore destroyed before it, although the project's LVs refer
  // to it.
  KasReportRoot m_root;
  ZRKostenstruktur* m_structure = nullptr;
  ZRTimeSchedule* m_schedule = nullptr;
  std::vector<ZRLV*> m_lvs;
  std::vector<ZRLVItemTree*> m_trees;
  ZRKostenart *m_a = nullptr, *m_b = nullptr, *m_c = nullptr, *m_d = nullptr;
};

// Formats expected numbers with ZRNumber itself, so the tables do not fix a decimal separator or a
// number of digits.
std::string N(double v) { return ZRNumber(v).GetTextWithFormat("").c_str(); }

}  // namespace

// Rows A, B, C, subtotal B, subtotal A, D; four buckets (three days and the total).
TEST_F(KasReports, ConstructionPerformanceFieldsByBand) {
  KasOrderLv* lv = Attach(new KasOrderLv);
  lv->SetName("Rohbau");
  ThreeLevels();
  ZRLVKasAuswInterface source(lv);
  // Indexes follow the row order above; each subtotal comes after the rows it sums, so B's stands
  // before A's.
  const Place a{7348, 0}, b{7348, 1}, c{7348, 2}, sumB{7348, 3}, sumA{7348, 4}, d{7348, 5};
  // Derived figures come from ThreeLevels: the cost per unit of C is 100 / 4 = 25, and the
  // subtotal of A takes its 100 from C alone, since neither A nor B has costs of its own.
  Check(source, 7347,
        {
            {"header", {}, 5335, "Rohbau"},
            {"header: the order LV's project type", {}, 21575, "7"},
            {"header: quantity type 1", {}, 9817, "0"},
            {"header: an order LV calculates cost kind 5", {}, 8000, "1"},
            {"print-level choice", {}, 22351, "Ebene1\t2\t3\t"},
            {"deepest level", {}, 23793, "3"},
            {"row code", a, 4730, "A"},
            {"subtotal code", sumB, 4730, "Summe"},
            {"level", c, 7281, "3"},
            {"level 1 only", a, 7438, "1"},
            {"level 1 only", b, 7438, "0"},
            {"main cost type", a, 7381, "1"},
            {"sub cost type", b, 7381, "0"},
            {"child costs flag", a, 21574, "1"},
            {"no child costs below C", c, 21574, "0"},
            {"unit", c, 4784, "m3"},
            {"VA quantity", c, 2828, N(4)},
            {"LV quantity", c, 2827, N(5)},
            {"subtotal VA quantity: B 2 + C 4, one unit", sumA, 2828, N(6)},
            {"VA costs", c, 4799, N(100)},
            {"LE costs", c, 4798, N(60)},
            {"subtotal VA costs", sumA, 4799, N(100)},
            {"cost per unit", c, 4732, N(25)},
            {"KAS quantity of type 9 with a unit", c, 23685, N(9)},
            {"no KAS quantity without unit", d, 23685, ""},
            {"no print level hides level 3", c, 23788, "0"},
            {"bucket count", d, 23900, "4"},
            {"production costs", {4140}, 4799, N(500)},
            {"bucket label", {7348, 2, 23661, 0}, 23662, "01.03.2026"},
            {"total bucket label", {7348, 2, 23661, 3}, 23662, "Gesamt"},
            {"costs of a day", {7348, 2, 23661, 1}, 23663, N(1)},
            {"costs of the total bucket", {7348, 2, 23661, 3}, 23663, N(11)},
            {"quantity of a day", {7348, 2, 23661, 1}, 23664, N(2)},
            {"personal requirement of a day", {7348, 2, 23661, 1}, 23665, N(3)},
            {"business costs per day: GKT sums of the row", {7350, 0, 23661, 0}, 23663, N(44)},
            {"no quantity for a summary row", {7350, 0, 23661, 0}, 23664, ""},
            {"personal requirement of production costs", {4140, 0, 23661, 3}, 23665, N(66)},
            {"no personal requirement of business costs", {7350, 0, 23661, 3}, 23665, ""},
            {"unknown field", c, 1, ""},
        });
  // Only some cases reach the root's log. Labels and bucket counts ask nothing, and neither do the
  // fields expected to be empty, such as the KAS quantity of D or the quantity of a summary row.
  // The total bucket asks for the whole range d0-d2 in one question and does not add up the days.
  EXPECT_EQ(m_root.asked, (std::vector<std::string>{
                              "kasmenge C qt 9", "kosten C own d1", "kosten C own d0-d2", "menge C own d1",
                              "personal C own d1", "gkt row 5 d0", "all personal d0-d2"}));
}

TEST_F(KasReports, ConstructionPerformancePrintLevelAndSubtotalBuckets) {
  KasOrderLv* lv = Attach(new KasOrderLv);
  ThreeLevels();
  korvel::report::EngineOptions options;
  // Chooses level 2 through the report parameter; the run has to pass it on to the LV.
  options.parameterValues[22351] = 2;
  ZRLVKasAuswInterface source(lv);
  const korvel::report::ReportRun run = korvel::report::RunReport(source, options);
  EXPECT_EQ(lv->GetPrintKASEbene(), 2);
  const korvel::report::ReportList* rows = nullptr;
  for (const auto& list : run.top.lists)
    if (list.id == 7348) rows = &list;
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->rows.size(), 6u);
  std::vector<std::string> visible;
  for (const auto& row : rows->rows)
    for (const auto& [field, text] : row.fields)
      if (field == 23788) visible.push_back(text);
  // Only C at level 3 is hidden. The subtotals of B and A and the top-level D stay visible.
  EXPECT_EQ(visible, (std::vector<std::string>{"1", "1", "0", "1", "1", "1"}));
  // The subtotal rows read their buckets with the cost types below them, the others their own.
  m_root.asked.clear();
  EXPECT_EQ(Read(source, 7347, {7348, 3, 23661, 1}, 23663), N(1));
  EXPECT_EQ(Read(source, 7347, {7348, 1, 23661, 1}, 23663), N(1));
  // Both reads return the same number, so only the log shows the difference between "all" for the
  // subtotal and "own" for the heading.
  EXPECT_EQ(m_root.asked, (std::vector<std::string>{"kosten B all d1", "kosten B own d1"}));
}

TEST_F(KasReports, ConstructionPerformanceWithoutStructureOrLv) {
  KasOrderLv* lv = Attach(new KasOrderLv);
  lv->GetLVGrunddaten()->SetKostenstruktur(nullptr);
  ZRLVKasAuswInterface source(lv);
  source.InitializeForReport();
  source.GotoChild(7348, nullptr);
  source.Reset();
  // Without a cost structure the row list is at its end right after Reset.
  EXPECT_EQ(source.IsDone(), 1);
  for (unsigned object : {4140u, 7350u, 4142u, 4143u, 4797u, 7344u})
    EXPECT_EQ(Read(source, 7347, {object}, 4799), "") << object;

  ZRLVKasAuswInterface none(nullptr);
  none.InitializeForReport();
  EXPECT_EQ(Read(none, 7347, {}, 5335), "");
  EXPECT_EQ(Read(none, 7347, {}, 21575), "");
  EXPECT_EQ(Read(none, 7347, {4140, 0, 23661, 0}, 23663), "");
}

// 21575 asks an order LV for its project type and any other LV its project.
TEST_F(KasReports, ProjectTypeOfOrderAndOtherLvs) {
  m_project.GetDatabase()->SetTypeFlag(3);
  KasOrderLv* order = Attach(new KasOrderLv);
  KasOfferLv* offer = Attach(new KasOfferLv);
  ZRLVKasAuswInterface ofOrder(order), ofOffer(offer);
  // Both LV doubles would answer 7 for their own project type. The 3 expected from the offer LV
  // can therefore come only from the project's type flag.
  EXPECT_EQ(Read(ofOrder, 7347, {}, 21575), "7");
  EXPECT_EQ(Read(ofOffer, 7347, {}, 21575), "3");
}

// The position list: nothing without the installation switch; with it the
// LV is recalculated once in special mode 2, which is switched off again
// also when the recalculation raises; a subtotal row has no positions.
TEST_F(KasReports, PositionListRecalculatesOnceInSpecialModeTwo) {
  KasOrderLv* lv = Attach(new KasOrderLv);
  ThreeLevels();
  ZRLVKasAuswInterface source(lv);
  source.InitializeForReport();
  // Goes to a row, enters its position list and reports whether that list is at its end. It climbs
  // back only as far as the row list, which is where the next call starts from.
  auto enter = [&](int row) {
    source.GotoChild(7348, nullptr);
    source.Reset();
    for (int i = 0; i < row; ++i) source.Next();
    source.GotoChild(21928, nullptr);
    source.Reset();
    const int done = source.IsDone();
    source.GotoParent(7348);
    return done;
  };
  // Without the switch the list is empty, and the costly recalculation must not run.
  EXPECT_EQ(enter(2), 1);
  EXPECT_EQ(lv->recalcs, 0);

  theConfiguration.Set("WithQuellmarSpecials", true);
  EXPECT_EQ(enter(2), 1);  // the stand-in root lists no positions
  EXPECT_EQ(enter(3), 1);
  // Two rows were entered but only one recalculation ran, so the result has to be kept between
  // rows.
  EXPECT_EQ(lv->recalcs, 1);
  // Tests the bit and not the whole value, so other modes may be active as well.
  EXPECT_EQ(lv->modeDuringRecalc & 2, 2);
  EXPECT_FALSE(lv->IsSpecialCalculationMode(2));
  EXPECT_EQ(source.GetPositionCount(), 0);

  lv->failRecalc = true;
  // A fresh initialization makes the source recalculate again; otherwise the one from above would
  // still count and nothing would raise.
  source.InitializeForReport();
  EXPECT_THROW(enter(0), std::runtime_error);
  EXPECT_FALSE(lv->IsSpecialCalculationMode(2)) << "a raising recalculation leaves special mode 2 on";
}

TEST_F(KasReports, AwardFactorFieldsByBand) {
  KasOfferLv* lv = Attach(new KasOfferLv);
  lv->SetName("Angebot");
  ThreeLevels();
  lv->SetEvalCTKVal(1);
  ZRLVKasNFInterface source(lv);
  // Rows A (heading), B (heading), C, subtotal B, subtotal A, D.
  const Place a{7348, 0}, c{7348, 2}, sumB{7348, 3}, sumA{7348, 4}, d{7348, 5}, sum{4801};
  // The LV sum of 150 is 100 of C plus 50 of D. The subtotals of B and A repeat the 100 of C and
  // must not be added again.
  Check(source, 8221,
        {
            {"header: offer LV", {}, 23375, "1"},
            {"header: title", {}, 23794, "Kostenarten - VA-Menge"},
            {"header: name", {}, 5335, "Angebot"},
            {"print-level choice", {}, 22351, "Ebene1\t2\t3\t"},
            {"no print level chosen", {}, 22378, "-1"},
            {"code", a, 7792, "A"},
            {"level", c, 19929, N(3)},
            {"short designation", c, 4904, "Kurz C"},
            {"quantity", c, 4729, N(4)},
            {"unit", c, 4784, "m3"},
            {"costs", c, 4798, N(100)},
            {"costs with the special case", c, 15428, N(100)},
            {"child costs flag of a heading", a, 21574, "1"},
            {"level-1 subtotal", sumA, 2793, N(1)},
            {"level-2 subtotal", sumB, 2793, N(0)},
            {"print level hides level 3", c, 23788, "0"},
            {"costs of D", d, 4798, N(50)},
            {"bucket count", d, 23900, "4"},
            {"LV sum costs", sum, 4798, N(150)},
            {"LV sum has no DE costs", sum, 20870, ""},
            {"LV sum per day: GKT sums", {4801, 0, 23661, 1}, 23663, N(55)},
            {"LV sum: no quantity", {4801, 0, 23661, 1}, 23664, ""},
            {"LV sum: personal requirement of the total", {4801, 0, 23661, 3}, 23665, N(66)},
            {"heading: own values of a day", {7348, 0, 23661, 2}, 23663, N(1)},
            {"subtotal: the whole subtree", {7348, 3, 23661, 3}, 23664, N(22)},
        });
  // The heading A asks for its own values, the subtotal of B for all values below it, and the LV
  // sum uses the questions without a cost type.
  EXPECT_EQ(m_root.asked, (std::vector<std::string>{"gkt d1", "all personal d0-d2", "kosten A own d2",
                                                    "menge B all d0-d2"}));
}

// The LV kind: an SF LV is an offer LV first; a subcontractor LV answers 5.
TEST_F(KasReports, AwardFactorKindsAndHandedOverParts) {
  ZRLV* nu = Attach(m_project.AddSpyLV(LvKind::NachUnternehmer));
  ZRLV* sf = Attach(m_project.AddSpyLV(LvKind::SFLV));
  ZRLVKasNFInterface ofNu(nu), ofSf(sf);
  ofNu.InitializeForReport();
  ofSf.InitializeForReport();
  EXPECT_EQ(Read(ofNu, 8221, {}, 23375), "5");
  EXPECT_EQ(Read(ofSf, 8221, {}, 23375), "1");

  // Parts held by the caller: the source prints them and deletes only the time axis.
  KasOfferLv* lv = Attach(new KasOfferLv);
  lv->SetName("Angebot");
  ThreeLevels();
  ZRLVExNF extraction(dynamic_cast<ZRLVLeistungsItem*>(&m_root));
  extraction.CreateAuswertungsItemArray();
  auto* axis = new ZRLVExEvalExtraction(lv);
  axis->CreateValuePerTimeUnitItemArrayForOnlyEvalUnit();
  for (const char* name : {"", "Teil"}) {
    // A new axis for each pass, because the source of the pass before has deleted the one it was
    // given. The test must not delete it as well.
    SCOPED_TRACE(name);
    auto* handed = new ZRLVExEvalExtraction(lv);
    handed->CreateValuePerTimeUnitItemArrayForOnlyEvalUnit();
    ZRLVKasNFInterface part(name, lv, &extraction, extraction.GetAuswertungsItemArray(), handed, nullptr, &m_root, 1);
    part.InitializeForReport();
    // An empty name falls back to the name of the LV.
    EXPECT_EQ(Read(part, 8221, {}, 5335), *name ? "Teil" : "Angebot");
    // A source over handed-over parts leaves these header fields empty, including the LV kind,
    // which the sources built from an LV alone answer above.
    for (unsigned field : {23375u, 23376u, 23667u, 23672u}) EXPECT_EQ(Read(part, 8221, {}, field), "") << field;
    EXPECT_EQ(Read(part, 8221, {7348, 2}, 4798), N(100));
    EXPECT_EQ(Read(part, 8221, {7348, 2}, 23900), "4");
  }
  delete axis;
  // All six rows are still there after both sources are gone: A, B, C, the subtotals of B and A,
  // and D. The array stays with the extraction that created it.
  EXPECT_EQ(extraction.GetAuswertungsItemArray()->GetSize(), 6);
}

TEST_F(KasReports, AwardFactorTimeLineFieldsByBand) {
  KasOfferLv* lv = Attach(new KasOfferLv);
  ThreeLevels();
  ZRLVKASZeitschieneInterface source(lv);
  const Place c{7348, 2};
  // Buckets are read through 23088 here instead of 23661, under the same report root 8221.
  Check(source, 8221,
        {
            {"header: LV kind code", {}, 23375, "0"},
            {"header: evaluation unit", {}, 23382, "0"},
            {"header: start", {}, 23381, "01.03.2026"},
            {"header: end", {}, 23383, "03.03.2026"},
            {"descending print-level choice", {}, 22601, "Ebene3\t2\t1\t"},
            {"tree level", c, 7697, N(3)},
            {"code", c, 7792, "C"},
            {"costs", c, 4798, N(100)},
            {"LV sum costs", {4801}, 4798, N(150)},
            {"day bucket kind", {7348, 2, 23088, 0}, 23365, "5"},
            {"day bucket label", {7348, 2, 23088, 0}, 23051, "01.03.2026"},
            {"day costs", {7348, 2, 23088, 0}, 23052, N(1)},
            {"day quantity", {7348, 2, 23088, 1}, 2829, N(2)},
            {"day quantity again", {7348, 2, 23088, 1}, 23089, N(2)},
            {"day personal requirement", {7348, 2, 23088, 1}, 23090, N(3)},
            {"total bucket", {7348, 2, 23088, 3}, 23051, "Gesamt"},
            {"total costs", {7348, 2, 23088, 3}, 23052, N(11)},
            {"subtotal: not own-only", {7348, 3, 23088, 0}, 23052, N(1)},
            {"LV sum time line: GKT sums", {4801, 0, 23088, 2}, 23052, N(55)},
            {"past the buckets", {7348, 2, 23088, 4}, 23052, ""},
        });
  // The quantity of C appears twice because the fields 2829 and 23089 each ask the root again. The
  // read past the last bucket leaves no entry.
  EXPECT_EQ(m_root.asked, (std::vector<std::string>{"kosten C own d0", "menge C own d1", "menge C own d1",
                                                    "personal C own d1", "kosten C own d0-d2", "kosten B all d0",
                                                    "gkt d2"}));
}

TEST_F(KasReports, AwardFactorTimeLineNavigation) {
  KasOfferLv* lv = Attach(new KasOfferLv);
  ThreeLevels();
  ZRLVKASZeitschieneInterface source(lv);
  source.InitializeForReport();
  // The first choice is the deepest level.
  source.GotoChild(22601, nullptr);
  // The value is a place in the descending list 3, 2, 1 and not a level, so 1 selects level 3.
  source.SetValue(1);
  source.GotoParent(8221);
  EXPECT_EQ(lv->GetPrintKASEbene(), 3);
  // After a time line the row list is current again.
  source.GotoChild(7348, nullptr);
  source.Reset();
  source.Next();
  source.GotoChild(23088, nullptr);
  source.Reset();
  EXPECT_EQ(source.IsDone(), 0);
  source.GotoParent(7348);
  // Must move the rows again and not the buckets: from B, where the time line was entered, to C.
  source.Next();
  ZRString text;
  source.GotoChild(7792, nullptr);
  EXPECT_EQ(std::string(source.GetValue(text, "").c_str()), "C");
  source.GotoParent(7348);
  // A time line past the rows raises the array's range error.
  for (int i = 0; i < 10; ++i) source.Next();
  // Ten steps run past the six rows. Stepping too far only ends the list; it is entering a time
  // line there that raises.
  EXPECT_EQ(source.IsDone(), 1);
  EXPECT_ANY_THROW(source.GotoChild(23088, nullptr));

  // Without rows the sum object's time line is the LV sum row's and never raises.
  m_root.kosten.clear();
  m_root.mengen.clear();
  ZRLVKASZeitschieneInterface empty(lv);
  empty.InitializeForReport();
  // The cost types are still in the structure, but without costs or quantities they give no rows.
  EXPECT_EQ(empty.GetRowCount(), 0);
  EXPECT_EQ(Read(empty, 8221, {4801, 0, 23088, 0}, 23051), "01.03.2026");
  // A complete engine run has to get through the empty row list without raising and still produce
  // output.
  const korvel::report::ReportRun run = korvel::report::RunReport(empty);
  EXPECT_FALSE(korvel::report::Transcript(run).empty());
}

}  // namespace reports_kas_reports_test
