// The items' step of the recalculation walk (quantity types by LV kind, the
// calculation steps, the previous-value position) and the problem report.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/ZRLVCalcDiagnostics.h"
#include "common/ItemFixture.h"
#include "common/LvFixture.h"
#include "lvkinds/ZRLVVorwert.h"
#include "items/ZRLVProblemReport.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "platform/Host.h"
#include "support/ZRRegistry.h"
#include "common/ScopedSwitch.h"

namespace items_actualize_test {

using namespace korvel::test;

namespace {

// Runs the recalculation walk over small item trees and checks what it asks for, in which order
// and with which side effects. The group tests swap the calculation steps for a spy that logs
// them, then compare the log by quantity type and mode. The previous-value tests follow the
// quantity lent to a linked position and given back afterwards. The report tests put a problem and
// a trace into the shared calculation diagnostics, walk once, and then look at the file, the
// message boxes and the viewer calls. Those diagnostics, the host hooks, the settings file and the
// environment are process-wide, so their fixture sets and restores them around each test.
struct Call {
  char op;  // K costs, E unit prices, G totals, C clearing, N subcontracting
  int mode;
  unsigned char qt;
  int first;
  // Lets a test compare a whole log at once, so an extra, missing or reordered step fails.
  bool operator==(const Call&) const = default;
};

// A group that records the steps the walk asks of it.
class SpyGroup : public ZRLVGroup {
 public:
  std::vector<Call> calls;
  // Read when a step is logged, so each entry shows the mode the LV had at that moment; -1 stands
  // for a group without LV.
  int Mode() { return GetLv(0) ? GetLv(0)->GetCalculationMode() : -1; }
  // The overrides only log and never call the base class, so no prices come out of these walks.
  // Only this step stores "first"; the others put 0 there.
  void CalcKosten(ZRLVCalculations*, MengenTyp t, int, int first, ZRGLDItem*) override {
    calls.push_back({'K', Mode(), t, first});
  }
  void CalcEinheitsPreise(ZRLVCalculations*, MengenTyp t, ZRGLDItem*) override { calls.push_back({'E', Mode(), t, 0}); }
  void CalcGesamtPreise(ZRLVCalculations*, MengenTyp t, ZRGLDItem*) override { calls.push_back({'G', Mode(), t, 0}); }
  void ClearAllCalculations() override { calls.push_back({'C', Mode(), 0, 0}); }
  void CalcNuLVItem(ZRLVCalculations*, QT t) override { calls.push_back({'N', Mode(), t, 0}); }
  // Keeps the call order and the repeats, since a type computed once per mode must show up once
  // per mode.
  std::vector<unsigned char> Types(char op) const {
    std::vector<unsigned char> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c.qt);
    return out;
  }
};

// A subcontractor LV that reports the order phase, for which the walk takes more quantity types
// than for the plain subcontractor LV.
class PhaseLv : public ZRLVNachUnternehmer {
 public:
  int IsAuftragsPhase() override { return 1; }
};

class TwoModeLv : public TestLvPlain {
 public:
  // The list ends at -1 and the caller gets a pointer, hence the static array. The modes 0 and 2
  // leave a gap, so a walk that passed the index instead of the mode would log 1.
  const int* GetGlobalCalculationModes() override {
    static const int kModes[] = {0, 2, -1};
    return kModes;
  }
};

TEST(ActualizeTest, QuantityTypesByLvKind) {
  // The LV's flag counts on an installation with the time line.
  ScopedSwitch timeLine("WithZeitschiene", true);
  // One walk: itl and qt go in, op picks the logged step, and types is the exact sequence expected
  // for it.
  struct Case {
    const char* name;
    LvKind kind;
    bool itl;
    unsigned char qt;
    char op;
    std::vector<unsigned char> types;
  };
  // The sequences are compared in order, so 5, 4, 3 is part of the expectation. The time line case
  // has twelve entries because the order LV runs two modes, each with 0, 1, 5, 4, 3 and then 9.
  const std::vector<Case> cases = {
      {"offer", LvKind::Angebot, false, 255, 'K', {0, 1, 6}},
      {"previous value", LvKind::Vorwert, false, 255, 'K', {0}},
      {"overhead", LvKind::Gemeinkosten, false, 255, 'K', {0, 1}},
      {"plain", LvKind::Plain, false, 255, 'K', {0, 1, 5, 4, 3}},
      {"time line", LvKind::Auftrag, true, 255, 'K', {0, 1, 5, 4, 3, 9, 0, 1, 5, 4, 3, 9}},
      {"no time line in a plain LV", LvKind::Plain, true, 255, 'K', {0, 1, 5, 4, 3}},
      // The order LV computes its two modes (0 and 1): type 5 in each.
      {"order, type 5", LvKind::Auftrag, false, 5, 'K', {5, 5}},
      {"subcontractor", LvKind::NachUnternehmer, false, 255, 'N', {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new project for each case, so no flag or calculated state carries over from the case
    // before.
    LvProject project;
    ZRLV* lv = project.AddAnyLV(c.kind);
    lv->SetCalculateValuesForITL(c.itl ? 1 : 0);
    lv->SetEvalQty(1);
    ItemTree tree(lv);
    auto* g = tree.Add(tree.Root(), new SpyGroup);
    // The group needs a child: without one the walk would only clear it and log no calculation
    // step.
    tree.AddPosition(g);
    g->ActualizeKostenAndMengen(nullptr, nullptr, lv->GetLvType(), 0, c.qt, lv);
    EXPECT_EQ(g->Types(c.op), c.types);
    // first: the first type, and 9 of the time line.
    for (const Call& call : g->calls) {
      if (call.op == 'K') {
        // The conditional binds weaker than ||, so this reads "(front or 9) ? 1 : 0". In the time
        // line case the types 0 and 9 carry 1 in both modes and 1, 5, 4, 3 carry 0; in the type 5
        // case both calls carry 1.
        EXPECT_EQ(call.first, call.qt == c.types.front() || call.qt == 9 ? 1 : 0);
      }
    }
    // A previous-value LV gets costs only, with neither unit prices nor totals.
    if (c.kind == LvKind::Vorwert) {
      EXPECT_TRUE(g->Types('E').empty());
      EXPECT_TRUE(g->Types('G').empty());
    }
  }
  LvProject project;
  auto* lv = project.Adopt(new PhaseLv);
  ItemTree tree(lv);
  auto* g = tree.Add(tree.Root(), new SpyGroup);
  tree.AddPosition(g);
  g->ActualizeKostenAndMengen(nullptr, nullptr, 4, 0, 255, lv);
  // In the order phase the types 4, 2 and 5 follow the 0 and 1 of the table's subcontractor case.
  EXPECT_EQ(g->Types('N'), (std::vector<unsigned char>{0, 1, 4, 2, 5}));
}

TEST(ActualizeTest, EveryModeAndAChildlessGroupOnlyClears) {
  LvProject project;
  auto* lv = project.Adopt(new TwoModeLv);
  ItemTree tree(lv);
  auto* g = tree.Add(tree.Root(), new SpyGroup);
  tree.AddPosition(g);
  g->ActualizeKostenAndMengen(nullptr, nullptr, 2, 0, 255, lv);
  // The types 0 and 1 once for mode 0 and once more for mode 2.
  EXPECT_EQ(g->Types('K'), (std::vector<unsigned char>{0, 1, 0, 1}));
  // The first and the last entry show that the modes run in list order and that the LV is switched
  // before the steps are called.
  EXPECT_EQ(g->calls.front().mode, 0);
  EXPECT_EQ(g->calls.back().mode, 2);

  auto* empty = tree.Add(tree.Root(), new SpyGroup);
  empty->ActualizeKostenAndMengen(nullptr, nullptr, 3, 0, 255, lv);
  // Compares the full log: one clearing per mode and nothing else, so no calculation step reached
  // the childless group.
  EXPECT_EQ(empty->calls, (std::vector<Call>{{'C', 0, 0, 0}, {'C', 2, 0, 0}}));
}

// The offer specials switch is read again after every change of the
// configuration: a group of an offer LV takes its children's "prices
// computed" state only while it is on.
TEST(ActualizeTest, OfferSpecialsFollowTheSwitchFromRunToRun) {
  LvProject project;
  auto* lv = project.AddSpyLV(LvKind::Plain);
  ItemTree tree(lv);
  auto* g = tree.Add(tree.Root(), new SpyGroup);
  auto* p = tree.AddPosition(g);
  // Only the child is marked as computed. The group's own mark is taken away before each run, so a
  // true found afterwards must come from the child.
  p->SetEVCalculated(true, 0);
  p->SetEVCalculated(true, 1);
  // Alternating makes a value remembered from an earlier run fail: a switch read once as off would
  // already miss the second round.
  for (bool on : {false, true, false, true}) {
    SCOPED_TRACE(on);
    g->SetEVCalculated(false, 0);
    ScopedSwitch quellmar("WithQuellmarSpecials", on);
    g->ActualizeKostenAndMengen(nullptr, nullptr, 0, 0, 255, lv);
    EXPECT_EQ(g->IsEVCalculated(0), on);
  }
  {
    // The second switch brings the same behaviour; the scope of the first one has closed by now.
    ScopedSwitch brisholm("WithBrisholmSpecials", true);
    g->SetEVCalculated(false, 0);
    g->ActualizeKostenAndMengen(nullptr, nullptr, 0, 0, 255, lv);
    EXPECT_TRUE(g->IsEVCalculated(0));
  }
}

// ---------------------------------------------------------------------------
// the previous-value position

class CountingLv : public LvSpyOf<ZRLVVorwert> {
 public:
  int treeParts = 0;
  // Counts instead of calculating, so treeParts tells whether the walk asked the previous value's
  // LV to compute.
  void CalculateTreePart(ZRLVItem*, ZRLV*) override { ++treeParts; }
};

// A position keeping its LV quantity and recording what it was given.
class QtyPosition : public ZRLVPosition {
 public:
  ZRFormulaNumber lv;
  // Every quantity set, in order, including the one that is put back at the end. Entry i of refs
  // belongs to entry i here.
  std::vector<ZRNumber> given;
  std::vector<ZRLVPosItem*> refs;  // the temporary reference at each quantity given
  bool throwOnVa = false;
  ZRFormulaNumber GetLVMenge() override { return lv; }
  void SetLVMenge(const ZRFormulaNumber& v, int) override {
    lv = v;
    given.push_back(v);
    refs.push_back(GetTempRefPos());
  }
  // Type 1 comes second in the walk, so the exception strikes after type 0 has already replaced
  // the previous value's quantity.
  void CalcKosten(ZRLVCalculations*, MengenTyp t, int, int, ZRGLDItem*) override {
    if (throwOnVa && t == 1) throw std::runtime_error("calculation failed");
  }
};

// Two LVs with a tree each: m_item lies in the LV being walked and points to m_previous in the
// previous-value LV. Their quantities 4 and 7 differ, so a recorded number tells whose it is.
class VorwertWalk : public ::testing::Test {
 protected:
  VorwertWalk() : m_vwlv(m_project.Adopt(new CountingLv)), m_lv(m_project.AddSpyLV(LvKind::Plain)) {
    m_previous = m_vwTree.Add(m_vwTree.AddGroup(m_vwTree.Root()), new QtyPosition);
    m_previous->lv = ZRFormulaNumber(ZRNumber(7));
    m_item = m_tree.Add(m_tree.AddGroup(m_tree.Root()), new QtyPosition);
    m_item->lv = ZRFormulaNumber(ZRNumber(4));
    m_item->SetVorwertPtr(m_previous, 1);
  }
  // The declaration order matters: the trees are built from the LV pointers, which come from the
  // project, and they are destroyed before it.
  LvProject m_project;
  CountingLv* m_vwlv;
  ZRLV* m_lv;
  ItemTree m_vwTree{m_vwlv};
  ItemTree m_tree{m_lv};
  QtyPosition* m_previous = nullptr;
  QtyPosition* m_item = nullptr;
};

TEST_F(VorwertWalk, AlreadyCalculatedPreviousValueIsNotRecalculated) {
  ASSERT_EQ(m_item->GetVorwert(), m_previous);
  // Marks the previous value as done in the walked LV, which is what keeps treeParts at 0.
  m_lv->SetComponentCalculated(m_previous, 1);
  // A state other than 0, so the check at the end can tell a restored filter state from a cleared
  // one.
  m_vwlv->SetFilterState(1);
  m_item->ActualizeKostenAndMengen(nullptr, nullptr, 3, 0, 255, m_lv);
  EXPECT_EQ(m_vwlv->treeParts, 0);
  // Each type gives the item's quantity (LV 4, the others empty), then the
  // previous value's own quantity and its LV's filter state come back, as
  // they were before the walk (another referrer prepared it).
  const std::vector<ZRNumber> expected = {ZRNumber(4), ZRNumber(), ZRNumber(), ZRNumber(), ZRNumber(), ZRNumber(7)};
  EXPECT_EQ(m_previous->given, expected);
  // The item is the previous value's reference while it is priced for it, and no longer after.
  const std::vector<ZRLVPosItem*> refs = {m_item, m_item, m_item, m_item, m_item, nullptr};
  // Five types are priced with the item as reference. The sixth entry is the quantity put back,
  // and by then the reference is already gone.
  EXPECT_EQ(m_previous->refs, refs);
  EXPECT_EQ(ZRNumber(m_previous->lv), ZRNumber(7));
  EXPECT_EQ(m_vwlv->IsFiltered(), 1);
}

TEST_F(VorwertWalk, PreviousValueGetsItsOwnBackAlsoWhenTheWalkFails) {
  m_vwlv->SetFilterState(1);
  // Nothing is marked as calculated this time, so the LV of the previous value has to compute its
  // part once.
  m_item->ActualizeKostenAndMengen(nullptr, nullptr, 3, 0, 255, m_lv);
  EXPECT_EQ(m_vwlv->treeParts, 1);  // before the loop; after it the LV holds it as calculated
  EXPECT_EQ(ZRNumber(m_previous->lv), ZRNumber(7));
  EXPECT_EQ(m_vwlv->IsFiltered(), 1);

  // Drops the mark left by the first walk, so the failing walk starts from the same state.
  m_lv->RemoveAllCalculatedComponents();
  m_item->throwOnVa = true;
  // When this throws, the previous value holds a borrowed quantity. Finding 7 and the filter state
  // afterwards shows that they are put back on the exception path too.
  EXPECT_THROW(m_item->ActualizeKostenAndMengen(nullptr, nullptr, 3, 0, 255, m_lv), std::runtime_error);
  EXPECT_EQ(ZRNumber(m_previous->lv), ZRNumber(7));
  EXPECT_EQ(m_vwlv->IsFiltered(), 1);
}

// ---------------------------------------------------------------------------
// the problem report

class ProblemReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unset variable is kept as nullopt, so that TearDown removes it again instead of leaving
    // it set but empty.
    for (const char* name : {"ORVEXLOG", "TMPDIR", "XDG_RUNTIME_DIR"}) {
      const char* v = std::getenv(name);
      m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    // mkdtemp writes the final name into the pattern, so it must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/korvel-report-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_logDir = m_root + "/log";
    ASSERT_EQ(mkdir(m_logDir.c_str(), 0700), 0);
    setenv("ORVEXLOG", m_logDir.c_str(), 1);
    setenv("TMPDIR", m_root.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    ZRRegistry::SetSettingsFile(ZRString(m_root + "/settings.reg"));
    // Answers each box with OK and keeps its text, so the walk never waits for a user.
    m_previousBox = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      m_boxes.push_back(r.text);
      return korvel::host::IDOK;
    });
    m_previousViewer = korvel::host::SetFileViewerHook([this](const std::string& p) { m_shown.push_back(p); });
    korvel::calcdiag::Reset();
    m_lv = m_project.AddSpyLV(LvKind::Plain, "Rohbau");
    m_tree = std::make_unique<ItemTree>(m_lv);
    // Gives the root a child, so the walk does more than clear it.
    m_tree->AddPosition(m_tree->Root());
  }
  void TearDown() override {
    korvel::calcdiag::Reset();
    // The hooks hold this fixture's address and must be replaced before it is destroyed.
    korvel::host::SetMessageBoxHook(m_previousBox);
    korvel::host::SetFileViewerHook(m_previousViewer);
    ZRRegistry::SetSettingsFile(ZRString());
    for (auto& [name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::filesystem::remove_all(m_root);
  }
  // Asks for quantity type 0 only, unlike the 255 of the tests above.
  void Walk() { m_tree->Root()->ActualizeKostenAndMengen(nullptr, nullptr, 3, 0, 0, m_lv); }
  std::string ReportPath() const { return m_logDir + "/ORVEX_LVProblem5.TXT"; }
  std::string Report() const {
    // Binary, so the \r\n line ends are compared as written. A file that is not there gives an
    // empty string.
    std::ifstream in(ReportPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
  std::string m_root, m_logDir;
  std::vector<std::string> m_boxes, m_shown;
  korvel::host::MessageBoxHook m_previousBox;
  korvel::host::FileViewerHook m_previousViewer;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  // Created in SetUp, as its LV does not exist before. Declared after the project, so it is
  // destroyed first.
  std::unique_ptr<ItemTree> m_tree;
};

TEST_F(ProblemReportTest, ReportHoldsTheBlocksInOrderAndResetsTheState) {
  korvel::calcdiag::NoteProblem("Inkonsistenz in den Rechenwerten", "LV-Menge", 0);
  korvel::calcdiag::AppendTrace("\r\nZeile 1 der Rechenwerte");
  Walk();
  const std::string report = Report();
  const std::vector<std::string> parts = {"\r\nZEPH 133390 -- TRACE ANFANG\r\n",
                                          "Inkonsistenz in den Rechenwerten\r\n",
                                          "Korvel.dll:  [",
                                          "Moneta.dll: [",
                                          ReportPath() + " gespeichert.\r\n",
                                          "Bitte die Datei umgehend sichern",
                                          "\r\nProjekt: ",
                                          "\r\nKalkulationswährung KAW:  [???]",
                                          "\r\nLV-Name: Rohbau",
                                          "\r\nLV-Typ: EKT-LV",
                                          "\r\nMengentyp: LV-Menge",
                                          "\r\nHier beginnt die Darstellung der LV-Rechenwerte",
                                          "\r\nTRWs in ZRLVKostenartKey: ",
                                          "\r\nZeile 1 der Rechenwerte",
                                          "\r\nZEPH 133390 -- TRACE ENDE\r\n"};
  // Each search starts behind the previous hit, which enforces the order while allowing other text
  // in between.
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = report.find(part, at);
    ASSERT_NE(found, std::string::npos) << part;
    at = found + part.size();
  }
  // The last part must end the file: nothing may follow the closing trace line.
  EXPECT_EQ(at, report.size());
  struct stat st {};
  ASSERT_EQ(stat(ReportPath().c_str(), &st), 0);
  // The mask removes the file type bits; only the owner may read and write the report.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_NE(m_boxes[1].find("ZEPH 133390 -- Bitte die Datei " + ReportPath() + " umgehend"), std::string::npos);
  EXPECT_EQ(m_shown, std::vector<std::string>{ReportPath()});
  EXPECT_FALSE(korvel::calcdiag::Get().problem);
  EXPECT_TRUE(korvel::calcdiag::Get().trace.IsEmpty());

  // A second walk without a new problem writes nothing.
  std::filesystem::remove(ReportPath());
  // The file was removed first, so finding it again would mean that this walk wrote it. The
  // problem was reset by the walk before.
  Walk();
  EXPECT_FALSE(std::filesystem::exists(ReportPath()));
  EXPECT_EQ(m_boxes.size(), 2u);
}

TEST_F(ProblemReportTest, OverflowLeavesOutTheRequests) {
  // The last argument is 1 here and 0 in the other report tests. With it a single box appears,
  // without the two requests, yet the report file is still written.
  korvel::calcdiag::NoteProblem("Zahlenbereich überschritten", "VA-Menge", 1);
  Walk();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].find("Bitte die Datei umgehend"), std::string::npos);
  EXPECT_EQ(m_boxes[0].find("Bitte ggf. Daten speichern"), std::string::npos);
  EXPECT_NE(Report().find("Zahlenbereich überschritten"), std::string::npos);
}

TEST_F(ProblemReportTest, AReportThatCannotBeWrittenOnlyTellsSo) {
  // A directory in the report's place: the file cannot take its name.
  std::filesystem::create_directory(ReportPath());
  korvel::calcdiag::NoteProblem("Inkonsistenz", "LV-Menge", 0);
  korvel::calcdiag::AppendTrace("Zeile");
  Walk();
  ASSERT_EQ(m_boxes.size(), 2u);
  // The failure box gives the bare file name, not the full path as the success box does.
  EXPECT_EQ(m_boxes[1], "ZEPH 133390 -- Fehler beim Erzeugen der Datei ORVEX_LVProblem5.TXT !\r\n\r\n");
  EXPECT_TRUE(m_shown.empty());
  EXPECT_TRUE(std::filesystem::is_directory(ReportPath()));
  // Counts the directory's entries: only the blocking directory is left, so the failed attempt
  // leaves no partial file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_logDir), std::filesystem::directory_iterator()), 1);
  // The state is reset after a failed write as well, so the next walk does not report the same
  // problem again.
  EXPECT_FALSE(korvel::calcdiag::Get().problem);
  EXPECT_TRUE(korvel::calcdiag::Get().trace.IsEmpty());
}

}  // namespace

}  // namespace items_actualize_test
