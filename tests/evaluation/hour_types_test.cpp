// The hour-type evaluation and its report data source: which hour types get
// rows, where the sum rows close, what the rows and the five totals answer,
// and how the report prints them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ItemFixture.h"
#include "evaluation/ZRLVExBAS.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVBasAuswInterface.h"
#include "tools/ReportEngine.h"

namespace evaluation_hour_types_test {

using namespace korvel::test;

namespace {

// A root whose hour-type quantities and hours per quantity type the test sets.
class HourRoot : public ZRLVRoot {
 public:
  // Both maps are keyed by quantity type. Looking up a type the test never set inserts an empty
  // table, so the getters below hand out a valid pointer for every type. Clearing a map destroys
  // its tables and ends pointers taken earlier.
  std::map<int, ZRLVStundenartTable> mengen, stunden;
  // The first argument is ignored: the quantity type alone picks the table, here and in
  // GetBASStunden.
  ZRLVStundenartTable* GetBASMengen(int, MengenTyp qt) override { return &mengen[qt]; }
  ZRLVStundenartTable* GetBASStunden(int, MengenTyp qt) override { return &stunden[qt]; }
};

// Fixture that puts a test-controlled root under a real LV with a real hour-type structure. A test
// adds hour types with Hour, gives them numbers with Values, and then either calls Build or lets
// the report data source evaluate the LV. The hour types must exist before Values, since they are
// the keys of the tables.
class HourTypesTest : public ItemFixture {
 protected:
  HourTypesTest() {
    // Texts with a tab hold several fields. The tests expect the first one, so a sum row reads
    // "Summe" and a total "Gesamt".
    korvel::host::SetResourceString(4801, "Summe\tSum");
    korvel::host::SetResourceString(4921, "Gesamt\tTotal");
    korvel::host::SetResourceString(5875, "Nachrichtlich");
    korvel::host::SetResourceString(5876, "Zulagen");
    korvel::host::SetResourceString(5877, "Nur Gesamtstunden");
    korvel::host::SetResourceString(5878, "Nur Gesamtmenge");
    // The structure is handed to the project and the destructor below does not delete it. The LV's
    // basic data must point to it, because without a structure the evaluation yields neither rows
    // nor totals.
    m_structure = new ZRStundenstruktur;
    m_project.AdoptBO(m_structure);
    m_hlv->GetLVGrunddaten()->SetStundenstruktur(m_structure);
    m_tree = new ZRLVItemTree(m_hlv);
    m_root.SetLv(m_hlv);
    // The tree gets the fixture's own root, so an evaluation started from the LV reads the maps of
    // HourRoot just like one started from m_root directly.
    m_tree->SetRoot(&m_root);
    m_hlv->SetLVItemTree(m_tree);
  }
  ~HourTypesTest() override {
    // The LV lets go of the tree before the tree is deleted, so it is not left with a dangling
    // pointer. The root is a member and outlives this body, so it is still there while the tree is
    // destroyed.
    m_hlv->SetLVItemTree(nullptr);
    delete m_tree;
  }
  // A new hour type under the parent (the structure's root when null).
  ZRStundenart* Hour(const char* key, ZRStundenart* parent = nullptr, int kind = ZRStundenart::HOURS_NORMAL) {
    auto* h = new ZRStundenart;
    h->SetKey(key);
    h->SetKurzBez(std::string("Kurz ") + key);
    h->SetStundenArt(kind);
    // A parent has to be added before its children, because its node is looked up here. Siblings
    // show up in the evaluation in the order of these calls.
    m_structure->AddStundenart(h, parent ? m_structure->GetNodeOf(parent) : nullptr);
    return h;
  }
  // VA (1) and LE (5) quantities and hours of an hour type.
  void Values(ZRStundenart* h, double mengeVA, double mengeLE, double stdVA, double stdLE) {
    // A zero is stored as the number 0, not as an empty number. The tests use this to check that a
    // zero is treated like a missing value.
    m_root.mengen[1].SetAt(h, ZRExtendedNumber(mengeVA));
    m_root.mengen[5].SetAt(h, ZRExtendedNumber(mengeLE));
    m_root.stunden[1].SetAt(h, ZRExtendedNumber(stdVA));
    m_root.stunden[5].SetAt(h, ZRExtendedNumber(stdLE));
  }
  // The rows as "key:type" (sum rows "sum KEY:2").
  static std::vector<std::string> Rows(ZRLVExBAS& ex) {
    std::vector<std::string> out;
    for (ZRModelObject* o : *ex.GetAuswertungsItemArray()) {
      auto* row = static_cast<ZRBasAuswItem*>(o);
      // The key comes from the hour type and not from the row's own GetBas, which answers "Summe"
      // for every sum row and could not tell the sum of A2 from the sum of A.
      std::string key = row->GetStundenart() ? std::string(row->GetStundenart()->GetBas()) : "?";
      out.push_back((row->IsSum() ? "sum " : "") + key + ":" + std::to_string(row->GetType()));
    }
    return out;
  }
  // Builds the evaluation and keeps its rows for the test (deleted with the fixture).
  std::vector<std::string> Build() {
    // A further call replaces the evaluation, but the rows of the earlier one stay in m_rows until
    // the fixture goes. Row and m_ex then refer to the latest build. The five totals are not in
    // the array and so are not taken over here.
    m_ex = std::make_unique<ZRLVExBAS>(&m_root);
    m_ex->CreateAuswertungsItemArray();
    for (ZRModelObject* row : *m_ex->GetAuswertungsItemArray()) m_rows.emplace_back(row);
    return Rows(*m_ex);
  }
  // Needs a preceding Build. The index counts sum rows as well: with A, A1 and I, row 2 is the sum
  // of A and row 3 is I.
  ZRBasAuswItem* Row(int i) { return static_cast<ZRBasAuswItem*>(m_ex->GetAuswertungsItemArray()->GetAt(i)); }

  ZRLV* m_hlv = m_project.Adopt(new ZRLV);
  HourRoot m_root;
  ZRLVItemTree* m_tree = nullptr;
  ZRStundenstruktur* m_structure = nullptr;
  std::vector<std::unique_ptr<ZRModelObject>> m_rows;
  // Declared after m_rows and therefore destroyed first, so the rows are still alive while the
  // evaluation that refers to them is destroyed.
  std::unique_ptr<ZRLVExBAS> m_ex;
};

// Keeps empty and zero apart, which a comparison of doubles would not promise: an empty number
// gives "<empty>", a zero "0.000000".
std::string Text(const ZRNumber& n) { return n.IsEmpty() ? "<empty>" : std::to_string(n.ToDouble()); }

}  // namespace

// In the expected rows, type 1 is an hour type with children, 0 a leaf and 2 a sum row. The three
// blocks share one structure and differ in their values alone.
TEST_F(HourTypesTest, SumRowsCloseAfterTheSubtreesThatCarryValues) {
  struct Case {
    const char* name;
    std::vector<std::string> expected;
  };
  // A (A1, A2 (A2a)), B, C (C1), D: the values of each case are set below.
  ZRStundenart* a = Hour("A");
  ZRStundenart* a1 = Hour("A1", a);
  ZRStundenart* a2 = Hour("A2", a);
  ZRStundenart* a2a = Hour("A2a", a2);
  ZRStundenart* b = Hour("B");
  ZRStundenart* c = Hour("C");
  ZRStundenart* c1 = Hour("C1", c);
  Hour("D");  // never any values: no row
  {
    SCOPED_TRACE("all with values; nesting closes innermost first; the last closes at the end");
    for (ZRStundenart* h : {a, a1, a2, a2a, b, c, c1}) Values(h, 1, 1, 2, 2);
    // A2a is the last entry of both A2 and A, so two sum rows follow it, the inner one first. The
    // sum of C has no later row to close it and must come from the end of the build.
    EXPECT_EQ(Build(), (std::vector<std::string>{"A:1", "A1:0", "A2:1", "A2a:0", "sum A2:2", "sum A:2", "B:0", "C:1",
                                                 "C1:0", "sum C:2"}));
  }
  {
    SCOPED_TRACE("a parent whose only values lie in one child; a leaf alone has no sum");
    // The structure stays as it is, so the values of the previous block have to be removed or A1
    // and C would still get rows.
    m_root.mengen.clear();
    m_root.stunden.clear();
    // Hours of 3 on A2a alone are enough to bring in A2 and A with their sums, although neither
    // has values of its own. A1 has none and is left out. B shows that a single quantity suffices
    // too.
    Values(a2a, 0, 0, 3, 0);
    Values(b, 2, 0, 0, 0);
    EXPECT_EQ(Build(), (std::vector<std::string>{"A:1", "A2:1", "A2a:0", "sum A2:2", "sum A:2", "B:0"}));
  }
  {
    SCOPED_TRACE("zero values count as none");
    m_root.mengen.clear();
    m_root.stunden.clear();
    Values(c1, 0, 0, 0, 0);
    EXPECT_EQ(Build(), (std::vector<std::string>{}));
    // The totals exist all the same.
    ASSERT_NE(m_ex->GetSummeLV(), nullptr);
    EXPECT_EQ(m_ex->GetSummeLV()->GetType(), ZRBasAuswItem::TOTAL_LV);
  }
}

TEST_F(HourTypesTest, RowGettersShowZeroAsEmptyAndNameTheTotals) {
  auto* unit = new ZRUnit;
  unit->IncrRefCounter();
  // The unit is given to A1 alone, so the row of A covers the case without a unit.
  unit->SetUnit("h");
  ZRStundenart* a = Hour("A");
  ZRStundenart* a1 = Hour("A1", a);
  ZRStundenart* info = Hour("I", nullptr, ZRStundenart::HOURS_NACHRICHTLICH);
  a1->SetEinh(unit);
  a1->SetKennzeichen("K1");
  // A has values of its own besides its child's. The sum row must therefore add both: VA quantity
  // 4 + 10 = 14, VA hours 8 + 20 = 28.
  Values(a, 4, 0, 8, 2);
  Values(a1, 10, 5, 20, 0);
  Values(info, 0, 0, 7, 0);
  // Asserted, because the row indexes below depend on exactly this list.
  ASSERT_EQ(Build(), (std::vector<std::string>{"A:1", "A1:0", "sum A:2", "I:0"}));
  ZRBasAuswItem* rowA = Row(0);
  ZRBasAuswItem* rowA1 = Row(1);
  ZRBasAuswItem* sumA = Row(2);
  ZRBasAuswItem* rowI = Row(3);

  struct Case {
    const char* name;
    ZRNumber value, expected;
  };
  // For A the remaining hours are 8 - 2 = 6 and the VA hours per unit 8 / 4 = 2. Its LE quantity
  // is 0, so the LE hours per unit are empty instead of a division by zero. The LV total is 28,
  // not 35: the 7 hours of the informational type go to their own total.
  const Case cases[] = {
      {"A VA quantity", rowA->GetMengeVA(), ZRNumber(4)},
      {"A LE quantity 0 is empty", rowA->GetMengeLE(), ZRNumber()},
      {"A VA hours", rowA->GetStundenVA(), ZRNumber(8)},
      {"A remaining hours", rowA->GetReststunden(), ZRNumber(6)},
      {"A remaining quantity (empty LE as 0)", rowA->GetRestMenge(), ZRNumber(4)},
      {"A VA hours per unit", rowA->GetStundenVAProEinheit(), ZRNumber(2)},
      {"A LE hours per unit, quantity 0", rowA->GetStundenLEProEinheit(), ZRNumber()},
      {"A1 LE hours 0 are empty", rowA1->GetStundenLE(), ZRNumber()},
      {"A1 LE hours per unit, hours empty", rowA1->GetStundenLEProEinheit(), ZRNumber()},
      {"sum of A: VA quantity with children", sumA->GetMengeVA(), ZRNumber(14)},
      {"sum of A: VA hours with children", sumA->GetStundenVA(), ZRNumber(28)},
      {"sum of A: LE hours with children", sumA->GetStundenLE(), ZRNumber(2)},
      {"informational VA quantity 0 is empty", rowI->GetMengeVA(), ZRNumber()},
      {"LV total: VA quantity is none", m_ex->GetSummeLV()->GetMengeVA(), ZRNumber()},
      {"LV total: VA hours of the normal types", m_ex->GetSummeLV()->GetStundenVA(), ZRNumber(28)},
      {"informational total: VA hours", m_ex->GetSummeN()->GetStundenVA(), ZRNumber(7)},
      {"allowance total: none is empty", m_ex->GetSummeZ()->GetStundenVA(), ZRNumber()},
      {"levels", rowA1->GetBasLevel(), ZRNumber(2)},
      {"level of a total", m_ex->GetSummeM()->GetBasLevel(), ZRNumber(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(c.value), Text(c.expected));
  }

  struct TextCase {
    const char* name;
    ZRString value;
    const char* expected;
  };
  const TextCase texts[] = {
      {"code of an hour type", rowA1->GetBas(), "A1"},
      {"code of a sum row", sumA->GetBas(), "Summe"},
      {"code of a total", m_ex->GetSummeLV()->GetBas(), "Gesamt"},
      {"designation", rowA1->GetStundenartBez(), "Kurz A1"},
      {"unit", rowA1->GetEinheitBez(), "h"},
      {"no unit", rowA->GetEinheitBez(), ""},
      {"mark", rowA1->GetStundenKennzeichen(), "K1"},
      {"LV total is unnamed", m_ex->GetSummeLV()->GetStundenartBez(), ""},
      {"informational total", m_ex->GetSummeN()->GetStundenartBez(), "Nachrichtlich"},
      {"allowance total", m_ex->GetSummeZ()->GetStundenartBez(), "Zulagen"},
      {"only-total-hours total", m_ex->GetSummeM()->GetStundenartBez(), "Nur Gesamtstunden"},
      {"only-total-quantity total", m_ex->GetSummeS()->GetStundenartBez(), "Nur Gesamtmenge"},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, c.expected);
  }
  // A1 belongs to the fixture's structure and outlives this body, so it must drop the unit before
  // the test releases it.
  a1->SetEinh(nullptr);
  unit->Delete();
}

TEST_F(HourTypesTest, WithoutHourStructureThereAreNoRowsAndNoTotals) {
  m_hlv->GetLVGrunddaten()->SetStundenstruktur(nullptr);
  // A local evaluation will do, since no rows arise that m_rows would have to own.
  ZRLVExBAS ex(&m_root);
  ex.CreateAuswertungsItemArray();
  EXPECT_EQ(ex.GetAuswertungsItemArray()->GetSize(), 0);
  EXPECT_EQ(ex.GetSummeLV(), nullptr);
  EXPECT_EQ(ex.GetSummeN(), nullptr);
  EXPECT_EQ(ex.GetSummeZ(), nullptr);
  EXPECT_EQ(ex.GetSummeM(), nullptr);
  EXPECT_EQ(ex.GetSummeS(), nullptr);

  // The report then has an empty list and empty totals.
  ZRLVBasAuswInterface source(m_hlv);
  source.InitializeForReport();
  source.GotoChild(4801, nullptr);
  source.GotoChild(5211, nullptr);
  ZRString name;
  EXPECT_EQ(source.GetValue(name, ""), "");
  source.GotoChild(ZRLVBasAuswInterface::kRowList, nullptr);
  source.Reset();
  // Being done right after Reset means that the list has no first row to print.
  EXPECT_EQ(source.IsDone(), 1);
}

TEST_F(HourTypesTest, EveryFieldOfTheReportByItsId) {
  m_hlv->SetName("Rohbau");
  m_hlv->GetZRDataFilter().SetFilterText("OZ = 01*");
  auto* unit = new ZRUnit;
  unit->IncrRefCounter();
  unit->SetUnit("h");
  ZRStundenart* a = Hour("A");
  a->SetEinh(unit);
  a->SetKennzeichen("KA");
  // The derived fields follow from these numbers: remaining hours 8 - 3 = 5, VA hours per unit 8 /
  // 4 = 2, LE hours per unit 3 / 2 = 1.5, which the report prints with a decimal comma.
  Values(a, 4, 2, 8, 3);
  ZRLVBasAuswInterface source(m_hlv);
  source.InitializeForReport();
  struct Case {
    unsigned object, field;
    const char* expected;
  };
  const Case cases[] = {
      // The header.
      {0, 5335, "Rohbau"}, {0, 7707, "0"}, {0, 5281, "OZ = 01*"}, {0, 7437, ""}, {0, 4371, ""},
      // The row of A.
      {7348, 4861, "A"}, {7348, 2830, "Kurz A"}, {7348, 2829, "h"}, {7348, 5874, "KA"}, {7348, 7438, "1"},
      {7348, 2828, "4"}, {7348, 3642, "2"}, {7348, 5211, "8"}, {7348, 5212, "3"}, {7348, 5510, "5"},
      {7348, 5872, "2"}, {7348, 5873, "1,5"}, {7348, 9999, ""},
      // The LV total: its hours, no quantities.
      {4801, 5211, "8"}, {4801, 5212, "3"}, {4801, 5510, "5"}, {4801, 2828, ""}, {4801, 4861, "Gesamt"},
      // A total without values prints nothing.
      {5876, 5211, ""}, {5876, 2830, "Zulagen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.object) + "/" + std::to_string(c.field));
    // Each read goes into the object, picks the field and comes back to the header, so the next
    // case starts from the same place. Object 0 stands for the header itself and needs neither
    // step in nor out. The row list also has to be reset to stand on its first row.
    if (c.object) source.GotoChild(c.object, nullptr);
    if (c.object == ZRLVBasAuswInterface::kRowList) source.Reset();
    source.GotoChild(c.field, nullptr);
    ZRString text;
    EXPECT_EQ(source.GetValue(text, ""), c.expected);
    if (c.object) source.GotoParent(c.object);
  }
  a->SetEinh(nullptr);
  unit->Delete();
}

TEST_F(HourTypesTest, TheReportPrintsRowsTotalsAndZerosOfLeafAndSumRows) {
  m_hlv->SetName("Rohbau");
  ZRStundenart* a = Hour("A");
  ZRStundenart* a1 = Hour("A1", a);
  ZRStundenart* info = Hour("I", nullptr, ZRStundenart::HOURS_NACHRICHTLICH);
  Values(a, 0, 0, 8, 0);
  Values(a1, 10, 0, 20, 0);
  Values(info, 0, 0, 7, 0);
  ZRLVBasAuswInterface source(m_hlv);
  // The single objects answer IsDone 1 at once.
  for (unsigned object : {4801u, 5875u, 5876u, 5877u, 5878u}) {
    source.GotoChild(object, nullptr);
    EXPECT_EQ(source.IsDone(), 1) << object;
  }
  const korvel::report::ReportRun run = korvel::report::RunReport(source);
  const std::string transcript = korvel::report::Transcript(run);
  auto has = [&](const std::string& line) {
    // The line break is part of the search, so a value of 7 is not found in a line that ends in
    // 70.
    return transcript.find(line + "\n") != std::string::npos;
  };
  EXPECT_TRUE(has("7346\t-1\t5335\tRohbau")) << transcript;
  // The LV total and the informational total: their hours, nothing for empty values.
  EXPECT_TRUE(has("7346\t-1\t5211\t28")) << transcript;
  EXPECT_TRUE(has("7346\t-1\t5211\t7")) << transcript;
  ASSERT_EQ(run.top.lists.size(), 1u);
  const korvel::report::ReportList& list = run.top.lists[0];
  EXPECT_EQ(list.id, ZRLVBasAuswInterface::kRowList);
  ASSERT_EQ(list.rows.size(), 4u);  // A, A1, sum of A, I
  auto field = [&](std::size_t row, unsigned id) {
    for (const auto& [fid, text] : list.rows[row].fields)
      if (fid == id) return text;
    return std::string("<none>");
  };
  // Level 1 only is "1".
  EXPECT_EQ(field(0, 7438), "1");
  // A1 lies on level 2, so its flag is "0".
  EXPECT_EQ(field(1, 7438), "0");
  // A parent hour type prints nothing for an empty value, a leaf and a sum row print 0.
  EXPECT_EQ(field(0, 2828), "");
  // The LE quantity of the leaf A1 is 0 and gets printed, while the VA quantity 0 of its parent A
  // just above does not.
  EXPECT_EQ(field(1, 3642), "0");
  EXPECT_EQ(field(1, 2828), "10");
  EXPECT_EQ(field(2, 4861), "Summe");
  EXPECT_EQ(field(2, 3642), "0");
  EXPECT_EQ(field(2, 5211), "28");
  EXPECT_EQ(field(3, 2828), "0");

  // The totals read outside the engine: 7438 is "0", an undeclared id empty.
  source.GotoChild(5875, nullptr);
  source.GotoChild(7438, nullptr);
  ZRString name;
  EXPECT_EQ(source.GetValue(name, ""), "0");
  source.GotoChild(10395, nullptr);
  EXPECT_EQ(source.GetValue(name, ""), "");
}

}  // namespace evaluation_hour_types_test
