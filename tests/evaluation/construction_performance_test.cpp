// The construction-performance evaluation: which cost types get rows, where
// the subtotals close, what the rows and the six summary rows answer, and
// when the configuration blocks the summary values.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExKAS.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVRoot.h"

namespace evaluation_construction_performance_test {

using namespace korvel::test;

namespace {

// A root whose sums per cost type and totals the test sets, by (category, quantity type).
class KasRoot : public ZRLVRoot {
 public:
  // Both maps are read through operator[], so asking for a pair the test never set inserts an
  // empty table and hands out its address, never null. That address stays valid until ClearValues
  // empties the maps.
  std::map<std::pair<int, int>, ZRLVKostenTable> kosten, mengen;
  std::map<std::pair<int, int>, ZRNumber> gp, ekt;
  ZRLVKostenTable* GetKosten(int c, MengenTyp qt) override { return &kosten[{c, qt}]; }
  ZRLVKostenTable* GetKASMengen(int c, MengenTyp qt) override { return &mengen[{c, qt}]; }
  // An unset pair yields a default-constructed ZRNumber rather than a failure, so a test names
  // just the figures it cares about.
  ZRExtendedNumber GetGesamtPreis(int c, MengenTyp qt) override { return ZRExtendedNumber(gp[{c, qt}]); }
  ZRExtendedNumber GetEKTSum(int c, MengenTyp qt) override { return ZRExtendedNumber(ekt[{c, qt}]); }
};

// An order LV that can be made read-only.
class KasOrder : public ZRLVAuftrag {
 public:
  bool readOnly = false;
  // Permission 1 makes a row's SetProzent refuse the new value without an event; 2 lets it
  // through.
  int GetPermission() const override { return readOnly ? 1 : 2; }
};

// Counts the events of one id.
struct EventCounter {
  int count = 0;
  void On(void*, unsigned, long, void*) { ++count; }
};

// Joins an order LV, a cost structure and an item tree to the stub root. A test creates cost
// types, fills the root by Costs, Quantity or Prices, calls Build and then TakeSummaries. Rows are
// read afterwards through Row or the summary getters of m_ex.
class ConstructionPerformance : public ::testing::Test {
 protected:
  ConstructionPerformance() {
    // The first test expects a subtotal row to answer the part before the tab, "Summe", as its
    // GetKAS.
    korvel::host::SetResourceString(4801, "Summe\tSum");
    m_lv = static_cast<KasOrder*>(m_project.Adopt(new KasOrder));
    m_structure = new ZRKostenstruktur;
    m_project.AdoptBO(m_structure);
    m_lv->GetLVGrunddaten()->SetKostenstruktur(m_structure);
    m_tree = new ZRLVItemTree(m_lv);
    m_root.SetLv(m_lv);
    m_tree->SetRoot(&m_root);
    m_lv->SetLVItemTree(m_tree);
    // Quantity type 1 is also the default of Costs and Quantity, so their values land where the
    // rows read their VA figures.
    m_lv->SetMengenTyp(1);
  }
  ~ConstructionPerformance() override {
    // The LV lives in m_project, which is destroyed after this body has run. Detaching the tree
    // first keeps the LV from holding a pointer to a deleted tree.
    m_lv->SetLVItemTree(nullptr);
    delete m_tree;
    // The configuration is global and one test sets a switch in it; without clearing, that switch
    // would reach the tests that follow.
    theConfiguration.Clear();
  }
  // A null parent makes a main type. Without a unit the type's row reports an empty quantity even
  // if the root has one, so tests that need quantities or cost rates pass true.
  ZRKostenart* Type(const char* key, ZRKostenart* parent = nullptr, bool unit = false) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetKurzBez(std::string("Kurz ") + key);
    if (unit) {
      // The cost type's link holds the unit and releases it.
      auto* u = new ZRUnit;
      u->SetUnit("m3");
      k->SetEinh(u);
    }
    m_structure->AddKostenart(k, parent);
    return k;
  }
  static ZRLVKostenartKey Key(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }
  // Writes under category 1. Quantity type 1 feeds the VA columns and 5 the performed (LE)
  // columns.
  void Costs(ZRKostenart* k, double v, int qt = 1) { m_root.kosten[{1, qt}].SetAt(Key(k), ZRExtendedNumber(v)); }
  void Quantity(ZRKostenart* k, double v, int qt = 1) { m_root.mengen[{1, qt}].SetAt(Key(k), ZRExtendedNumber(v)); }
  // Leaves gp and ekt alone, so price figures set by Prices survive a change of the row values.
  void ClearValues() {
    m_root.kosten.clear();
    m_root.mengen.clear();
  }
  std::vector<std::string> Build() {
    // Replaces the evaluation of an earlier Build, so Row answers from the new array from here on.
    m_ex = std::make_unique<ZRLVExKAS>(&m_root);
    m_ex->CreateAuswertungsItemArray();
    std::vector<std::string> out;
    for (ZRModelObject* o : *m_ex->GetAuswertungsItemArray()) {
      auto* row = static_cast<ZRBauLeistungItem*>(o);
      // Type 2 marks a subtotal. It carries the cost type it closes, so the subtotal of B reads
      // "sum B" while the row of B itself reads "B".
      out.push_back((row->GetTyp() == 2 ? "sum " : "") + std::string(row->GetKostenart()->GetKas()));
    }
    return out;
  }
  ZRBauLeistungItem* Row(int i) { return static_cast<ZRBauLeistungItem*>(m_ex->GetAuswertungsItemArray()->GetAt(i)); }
  // The summary rows belong to the caller.
  void TakeSummaries() {
    // Call this once per Build and after it: two unique_ptrs on the same row would delete it
    // twice, and skipping it would leak the rows. The raw pointers stay usable because m_summaries
    // keeps the rows until the fixture ends.
    for (ZRBauLeistungItem* r : {m_ex->GetHerstellkosten(), m_ex->GetGeschaeftskosten(), m_ex->GetSelbstkosten(),
                                 m_ex->GetErSoll(), m_ex->GetAuftragswert(), m_ex->GetSonstRechnung()})
      m_summaries.emplace_back(r);
  }
  // The price figures: Y = (1000 - 100) * 2 + 100 = 1900, EKT 1200, PG 10 %.
  void Prices() {
    m_root.gp[{1, 1}] = ZRNumber(1000);
    m_root.gp[{0x100, 1}] = ZRNumber(100);
    m_root.ekt[{1, 1}] = ZRNumber(1200);
    // Quantity type 5 holds the performed side: 600 is the base of the performed order value, and
    // 30 comes back unchanged as the performed value of GetSonstRechnung.
    m_root.ekt[{1, 5}] = ZRNumber(600);
    m_root.gp[{0x100, 5}] = ZRNumber(30);
    m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber(2));
    m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber(10));
  }

  OptionScope m_options;
  LvProject m_project;
  KasOrder* m_lv = nullptr;
  KasRoot m_root;
  ZRLVItemTree* m_tree = nullptr;
  ZRKostenstruktur* m_structure = nullptr;
  std::unique_ptr<ZRLVExKAS> m_ex;
  // Declared last and therefore destroyed first, while the evaluation, the root and the LV still
  // exist.
  std::vector<std::unique_ptr<ZRBauLeistungItem>> m_summaries;
};

// The sentinel makes an unexpectedly empty number fail a comparison instead of passing as 0.
double Val(const ZRNumber& n) { return n.IsEmpty() ? -99999 : n.ToDouble(); }

}  // namespace

TEST_F(ConstructionPerformance, RowsFollowTheStructureAndSubtotalsCloseInnermostFirst) {
  // A > B > C, D, M > S: the values of each case are set below.
  ZRKostenart* a = Type("A");
  ZRKostenart* b = Type("B", a);
  ZRKostenart* c = Type("C", b);
  ZRKostenart* d = Type("D");
  ZRKostenart* m = Type("M");
  ZRKostenart* s = Type("S", m);
  // A sub type added later goes after its parent's whole subtree.
  Type("E", a);
  std::vector<std::string> order;
  for (ZRKostenart* k : m_structure->GetKostenarten()) order.push_back(std::string(k->GetKas()));
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "E", "D", "M", "S"}));
  // Levels count from 1: A is 1, B is 2, C is 3.
  EXPECT_EQ(m_structure->GetLevelOf(c), 3);
  struct Case {
    const char* name;
    std::vector<std::pair<ZRKostenart*, int>> values;  // 0 costs 10, 1 quantity only, 2 costs 0, 3 LE costs only
    std::vector<std::string> rows;
    bool flagA, flagM;
  };
  // E never gets a value and so never a row. An ancestor gets one even without values of its own:
  // costs on C alone bring A and B. When the next main type or the end is reached, open subtrees
  // close from the inside out, "sum B" before "sum A". D has no sub types and gets no subtotal.
  const std::vector<Case> cases = {
      {"three levels then a main type", {{a, 0}, {b, 0}, {c, 0}, {d, 0}}, {"A", "B", "C", "sum B", "sum A", "D"}, true,
       false},
      {"the last subtrees close at the end", {{c, 0}, {s, 0}}, {"A", "B", "C", "sum B", "sum A", "M", "S", "sum M"},
       true, true},
      {"a quantity alone makes a row", {{d, 1}}, {"D"}, false, false},
      {"performed costs alone make a row but no subtotal", {{s, 3}}, {"M", "S"}, false, false},
      {"sub types with quantities or costs of 0 keep the flag off", {{c, 1}, {s, 2}},
       {"A", "B", "C", "sum B", "sum A", "M", "S", "sum M"}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearValues();
    for (auto [type, kind] : k.values) {
      if (kind == 0) Costs(type, 10);
      if (kind == 1) Quantity(type, 4);
      if (kind == 2) Costs(type, 0);
      if (kind == 3) Costs(type, 7, 5);
    }
    EXPECT_EQ(Build(), k.rows);
    TakeSummaries();
    for (int i = 0; i < m_ex->GetAuswertungsItemArray()->GetSize(); ++i) {
      // The subtotal of A also answers A from GetKostenart, so rows must be filtered by type
      // before the flag is compared.
      if (Row(i)->GetTyp() != 0) continue;
      if (Row(i)->GetKostenart() == a) {
        EXPECT_EQ(Row(i)->GetHasKASChildKosten(), k.flagA);
      }
      if (Row(i)->GetKostenart() == m) {
        EXPECT_EQ(Row(i)->GetHasKASChildKosten(), k.flagM);
      }
    }
  }
  // The subtotal adds the cost type's subtree.
  ClearValues();
  Costs(a, 1);
  Costs(b, 2);
  Costs(c, 4);
  Quantity(c, 3);
  Build();
  TakeSummaries();
  EXPECT_EQ(Row(3)->GetKAS(), ZRString("Summe"));
  // The rows are A, B, C, sum B, sum A. Index 3 adds B and C, 2 + 4 = 6; index 4 adds A as well, 1
  // + 6 = 7.
  EXPECT_EQ(Val(Row(3)->GetVaKosten()), 6);
  EXPECT_EQ(Val(Row(4)->GetVaKosten()), 7);
  EXPECT_TRUE(Row(2)->GetVaMenge().IsEmpty()) << "no unit, no quantity";
}

TEST_F(ConstructionPerformance, WithoutCostStructureThereAreNoRowsAndNoSummaryRows) {
  Costs(Type("A"), 5);
  // The cost on A is still in the root, so the absent structure alone accounts for the empty
  // result and the null summary rows.
  m_lv->GetLVGrunddaten()->SetKostenstruktur(nullptr);
  EXPECT_TRUE(Build().empty());
  EXPECT_EQ(m_ex->GetHerstellkosten(), nullptr);
  EXPECT_EQ(m_ex->GetAuftragswert(), nullptr);
}

TEST_F(ConstructionPerformance, SummaryRowsDeriveFromThePriceBasis) {
  Prices();
  Build();
  TakeSummaries();
  // Production costs are the EKT, 1200. Overhead is 10 % of Y, 190, which makes prime costs 1390,
  // and the result is what remains of Y: 1900 - 1390 = 510.
  EXPECT_NEAR(Val(m_ex->GetHerstellkosten()->GetVaKosten()), 1200, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetGeschaeftskosten()->GetVaKosten()), 190, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetSelbstkosten()->GetVaKosten()), 1390, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetErSoll()->GetVaKosten()), 510, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetAuftragswert()->GetVaKosten()), 1900, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetSonstRechnung()->GetVaKosten()), 100, 1e-9);
  const double e = 100.0 * 510 / 1900;
  EXPECT_NEAR(Val(m_ex->GetErSoll()->GetErsollProzent()), e, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetErSoll()->GetProzent()), e, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetGeschaeftskosten()->GetProzent()), 10, 1e-9);
  // Performed: order value = EKT(5) * 100 / (100 - P - E); the others are P %, E % of it.
  const double order = 600 * 100 / (100 - 10 - e);
  // Here e is about 26.84, so the order value is 60000 / 63.16 = 950. Overhead is then 95, the
  // result 255, prime costs 600 + 95 = 695, and 1900 - 950 = 950 is still open.
  EXPECT_NEAR(Val(m_ex->GetAuftragswert()->GetLeKosten()), order, 1e-6);
  EXPECT_NEAR(Val(m_ex->GetGeschaeftskosten()->GetLeKosten()), order * 0.1, 1e-6);
  EXPECT_NEAR(Val(m_ex->GetErSoll()->GetLeKosten()), order * e / 100, 1e-6);
  EXPECT_NEAR(Val(m_ex->GetSelbstkosten()->GetLeKosten()), 600 + order * 0.1, 1e-6);
  EXPECT_NEAR(Val(m_ex->GetSonstRechnung()->GetLeKosten()), 30, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetAuftragswert()->GetRestauftrag()), 1900 - order, 1e-6);

  // An empty percentage: prime costs are the production costs.
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber());
  // No new Build is needed: the summary rows work out their values when asked, so changed base
  // data shows at once.
  EXPECT_NEAR(Val(m_ex->GetSelbstkosten()->GetVaKosten()), 1200, 1e-9);
  // P = 0 and EKT = 0 give E = 100: P + E = 100 empties the performed values.
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber(0));
  // With no costs the result is the whole of Y, 1900 of 1900, which leaves 100 - P - E = 0 as
  // divisor for the order value.
  m_root.ekt[{1, 1}] = ZRNumber(0);
  EXPECT_NEAR(Val(m_ex->GetErSoll()->GetErsollProzent()), 100, 1e-9);
  EXPECT_TRUE(m_ex->GetGeschaeftskosten()->GetLeKosten().IsEmpty());
  EXPECT_TRUE(m_ex->GetAuftragswert()->GetLeKosten().IsEmpty());
  EXPECT_TRUE(m_ex->GetErSoll()->GetLeKosten().IsEmpty());
  // Y = 0: no percentage.
  m_root.gp.clear();
  EXPECT_TRUE(m_ex->GetErSoll()->GetErsollProzent().IsEmpty());
  // A filtered LV or quantity type 0: no performed summary values.
  m_lv->SetMengenTyp(0);
  EXPECT_TRUE(m_ex->GetSonstRechnung()->GetLeKosten().IsEmpty());
  EXPECT_FALSE(m_ex->GetHerstellkosten()->GetLeKosten().IsEmpty());
}

TEST_F(ConstructionPerformance, CalculationModeOneBlocksTheSummaryValuesUnlessSwitched) {
  Prices();
  Build();
  TakeSummaries();
  m_lv->SetCalculationMode(1);
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber(10));
  // The same row object is asked under each setting below, which shows that blocking is decided at
  // each call and not at Build.
  ZRBauLeistungItem* gk = m_ex->GetGeschaeftskosten();
  EXPECT_TRUE(gk->GetVaKosten().IsEmpty());
  EXPECT_TRUE(gk->GetProzent().IsEmpty());
  EXPECT_FALSE(m_ex->GetHerstellkosten()->GetVaKosten().IsEmpty()) << "production costs are never blocked";
  EXPECT_TRUE(gk->GetLeKosten().IsEmpty());

  // This option releases the VA value and the percentage; the performed value and the remaining
  // order stay empty.
  m_options.Set(9166, "1");
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber(10));  // the percentage of mode 1
  EXPECT_NEAR(Val(gk->GetVaKosten()), 190, 1e-9);
  EXPECT_NEAR(Val(gk->GetProzent()), 10, 1e-9);
  EXPECT_TRUE(gk->GetLeKosten().IsEmpty());
  EXPECT_TRUE(gk->GetRestauftrag().IsEmpty());

  // The option goes back to 0 so that the configuration switch alone must release both the VA and
  // the performed value.
  m_options.Set(9166, "0");
  theConfiguration.Set("WithLeistungVergabe", true);
  EXPECT_FALSE(gk->GetLeKosten().IsEmpty());
  EXPECT_FALSE(gk->GetVaKosten().IsEmpty());
}

TEST_F(ConstructionPerformance, CostTypeRowsInheritPercentagesAndStoreThemWhenAllowed) {
  ZRKostenart* a = Type("A", nullptr, true);
  ZRKostenart* b = Type("B", a, true);
  Costs(a, 50);
  Costs(b, 30);
  Quantity(b, 0);
  Quantity(a, 5);
  EXPECT_EQ(Build(), (std::vector<std::string>{"A", "B", "sum A"}));
  TakeSummaries();
  ZRBauLeistungItem* rowA = Row(0);
  ZRBauLeistungItem* rowB = Row(1);
  // The rate is costs by quantity, 50 / 5 = 10. For B it would be 30 / 0, which answers empty.
  EXPECT_NEAR(Val(rowA->GetKostenAnsatz()), 10, 1e-9);
  EXPECT_TRUE(rowB->GetKostenAnsatz().IsEmpty()) << "VA quantity 0";
  EXPECT_EQ(rowA->GetEinheit(), ZRString("m3"));

  EventCounter events;
  theActionPool.AddAction(new ZRAction<EventCounter>(&events, &EventCounter::On), m_lv, 1083);
  rowA->SetProzent(ZRNumber(12));
  EXPECT_EQ(events.count, 1);
  EXPECT_TRUE(rowB->GetProzent().IsEmpty()) << "option 9166 at 0";
  m_options.Set(9166, "1");
  EXPECT_NEAR(Val(rowB->GetProzent()), 12, 1e-9) << "inherited from the main type";
  EXPECT_TRUE(Row(2)->GetProzent().IsEmpty()) << "subtotals have none";
  // A percentage of its own takes precedence over the 12 inherited from A.
  rowB->SetProzent(ZRNumber(8));
  EXPECT_NEAR(Val(rowB->GetProzent()), 8, 1e-9);

  m_lv->readOnly = true;
  rowB->SetProzent(ZRNumber(9));
  EXPECT_NEAR(Val(rowB->GetProzent()), 8, 1e-9);
  EXPECT_EQ(events.count, 2) << "a refused change fires nothing";
  // The counter is a local object and the pool is global, so its action must go before the counter
  // does.
  theActionPool.RemoveAllActionsOf(&events);
}

TEST_F(ConstructionPerformance, CostKindFiveAsksModeOneAndRestoresTheDefaultMode) {
  ZRKostenart* a = Type("A");
  m_lv->SetKostenTyp(5);
  m_lv->SetCalculationModeDefault();
  // The entry itself makes the row, even with a value of 0.
  Costs(a, 0, 5);
  EXPECT_EQ(Build(), std::vector<std::string>{"A"});
  TakeSummaries();
  // Build must leave the LV in its default mode, since the mode is state of the LV that other
  // readers share.
  EXPECT_EQ(m_lv->GetCalculationMode(), 0);
}

}  // namespace evaluation_construction_performance_test
