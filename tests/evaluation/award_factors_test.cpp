// The award-factor evaluation: which cost types get rows and subtotals, the
// costs before and after the award factor, the default factors of the cost
// structure, and the factors written back when the LV is saved.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVRoot.h"

namespace evaluation_award_factors_test {

using namespace korvel::test;

namespace {

// Answers the cost and quantity tables from two maps keyed by category and quantity type, so a
// case sets exactly the values the evaluation will see.
class NfRoot : public ZRLVRoot {
 public:
  std::map<std::pair<int, int>, ZRLVKostenTable> kosten, mengen;
  // operator[] creates an empty table for a missing key, so the result is never null. Map nodes do
  // not move, so the pointer holds until the map is cleared.
  ZRLVKostenTable* GetKosten(int c, MengenTyp qt) override { return &kosten[{c, qt}]; }
  ZRLVKostenTable* GetKASMengen(int c, MengenTyp qt) override { return &mengen[{c, qt}]; }
};

// Counts events by id.
struct Events {
  std::map<unsigned, int> count;
  std::vector<unsigned> messages;
  // The data pointer is read as an exception only for the message id; for any other id the event
  // is just counted.
  void On(void*, unsigned id, long, void* data) {
    ++count[id];
    if (id == ACTION_SHOW_MODEL_MESSAGE && data) messages.push_back(static_cast<ZRKorvelException*>(data)->GetErrorId());
  }
};

class AwardFactors : public ::testing::Test {
 protected:
  AwardFactors() {
    // The text has two parts separated by a tab, and the rows show the first one, "Summe".
    korvel::host::SetResourceString(4801, "Summe\tSum");
    korvel::host::SetResourceString(4921, "Gesamt\tTotal");
    m_lv = m_project.Adopt(new ZRLVAngebot);
    m_structure = new ZRKostenstruktur;
    m_project.AdoptBO(m_structure);
    m_lv->GetLVGrunddaten()->SetKostenstruktur(m_structure);
    m_tree = new ZRLVItemTree(m_lv);
    m_root.SetLv(m_lv);
    m_tree->SetRoot(&m_root);
    m_lv->SetLVItemTree(m_tree);
    // Type 1 is also the default of Costs and Quantity below, so values set without a type land in
    // the tables the evaluation reads.
    m_lv->SetMengenTyp(1);
    for (unsigned id : {ACTION_SHOW_MODEL_MESSAGE, ACTION_MUST_RECALC})
      theActionPool.AddAction(new ZRAction<Events>(&m_events, &Events::On), nullptr, id);
  }
  ~AwardFactors() override {
    // The order matters: first the handlers that point at m_events go, then the extraction while
    // its LV still exists, then the LV drops the tree before the tree is deleted.
    theActionPool.RemoveAllActionsOf(&m_events);
    m_ex.reset();
    m_lv->SetLVItemTree(nullptr);
    delete m_tree;
  }
  // A type without a unit shows no quantity and no cost per unit in its row, so pass a unit where
  // a case checks those.
  ZRKostenart* Type(const char* key, ZRKostenart* parent = nullptr, const char* unit = nullptr) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    if (unit) {
      // The cost type's link holds the unit and releases it.
      auto* u = new ZRUnit;
      u->SetUnit(unit);
      k->SetEinh(u);
    }
    m_structure->AddKostenart(k, parent);
    return k;
  }
  static ZRLVKostenartKey Key(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }
  void Costs(ZRKostenart* k, double v, int qt = 1, int cat = 1) {
    m_root.kosten[{cat, qt}].SetAt(Key(k), ZRExtendedNumber(v));
  }
  void Quantity(ZRKostenart* k, double v, int qt = 1) { m_root.mengen[{1, qt}].SetAt(Key(k), ZRExtendedNumber(v)); }
  // Replaces the extraction and lists its rows as "key:type", where 2 is a heading with a
  // subtotal, 0 a plain cost type and 1 the subtotal. Row pointers from before this call must not
  // be used afterwards.
  std::vector<std::string> Build(ZRNFFaktorTable* table = nullptr) {
    m_ex = std::make_unique<ZRLVExNF>(&m_root, table);
    m_ex->CreateAuswertungsItemArray();
    std::vector<std::string> out;
    for (ZRModelObject* o : *m_ex->GetAuswertungsItemArray()) {
      auto* r = static_cast<ZRKasVFAuswItem*>(o);
      out.push_back(std::string(r->GetKostenart()->GetKas()) + ":" + std::to_string(r->GetType()));
    }
    return out;
  }
  ZRKasVFAuswItem* Row(int i) { return static_cast<ZRKasVFAuswItem*>(m_ex->GetAuswertungsItemArray()->GetAt(i)); }

  LvProject m_project;
  ZRLVAngebot* m_lv = nullptr;
  NfRoot m_root;
  ZRLVItemTree* m_tree = nullptr;
  ZRKostenstruktur* m_structure = nullptr;
  std::unique_ptr<ZRLVExNF> m_ex;
  Events m_events;
};

// An empty number becomes -99999, so a comparison with an expected value fails instead of taking
// empty for 0.
double Val(const ZRNumber& n) { return n.IsEmpty() ? -99999 : n.ToDouble(); }

}  // namespace

TEST_F(AwardFactors, RowsHeadingsAndSubtotalsFollowTheTables) {
  ZRKostenart* m = Type("M");
  ZRKostenart* s = Type("S", m, "h");
  ZRKostenart* d = Type("D");
  {
    SCOPED_TRACE("a sub type with a VA quantity: heading, row, subtotal");
    Quantity(s, 5);
    Costs(s, 100);
    EXPECT_EQ(Build(), (std::vector<std::string>{"M:2", "S:0", "M:1"}));
    // The costs of S appear again in the subtotal of M, yet the sum is 100 and not 200: subtotals
    // are not added to it.
    EXPECT_NEAR(Val(m_ex->GetSummeKosten()), 100, 1e-9);
    EXPECT_NEAR(Val(Row(2)->GetKosten()), 100, 1e-9);
    EXPECT_EQ(Row(2)->GetKas(), ZRString("Summe"));
    EXPECT_TRUE(Row(2)->GetMenge().IsEmpty()) << "the heading has no unit";
    EXPECT_EQ(Row(2)->GetEinheit(), ZRString());
    EXPECT_NEAR(Val(Row(1)->GetMenge()), 5, 1e-9);
    EXPECT_TRUE(Row(0)->GetHasKASChildKosten());
    EXPECT_EQ(m_ex->GetLVSumItem()->GetKas(), ZRString("Gesamt"));
    EXPECT_NEAR(Val(m_ex->GetLVSumItem()->GetKosten()), 100, 1e-9);
  }
  // The cost types are shared by all blocks of this case, so the tables are emptied to keep the
  // 100 and the 5 out of the next ones.
  m_root.kosten.clear();
  m_root.mengen.clear();
  {
    SCOPED_TRACE("child types without values: type 0, no subtotal");
    Costs(m, 40);
    EXPECT_EQ(Build(), (std::vector<std::string>{"M:0"}));
  }
  {
    SCOPED_TRACE("values only in the DE tables: no row");
    // The LV is on type 1, so D with values only under type 6 gets no row. The M:0 expected below
    // comes from the 40 of the block above.
    Costs(d, 9, 6);
    Quantity(d, 2, 6);
    EXPECT_EQ(Build(), (std::vector<std::string>{"M:0"}));
    EXPECT_TRUE(Row(0)->GetDeKosten().IsEmpty()) << "no unit";
  }
  {
    SCOPED_TRACE("quantity type 6: an empty costs table");
    // D still has costs of 9 under type 6 from the block above and gets no row even now. M keeps
    // its row, but its costs read empty.
    m_lv->SetMengenTyp(6);
    Quantity(m, 3, 1);
    EXPECT_EQ(Build(), (std::vector<std::string>{"M:0"}));
    EXPECT_TRUE(Row(0)->GetKosten().IsEmpty());
    // Set back, because the fixture and the helpers work with type 1.
    m_lv->SetMengenTyp(1);
  }
  {
    SCOPED_TRACE("no cost structure: no rows, a new LV sum row");
    m_lv->GetLVGrunddaten()->SetKostenstruktur(nullptr);
    EXPECT_TRUE(Build().empty());
    ASSERT_NE(m_ex->GetLVSumItem(), nullptr);
    EXPECT_EQ(m_ex->GetLVSumItem()->GetType(), ZRKasVFAuswItem::LVSUMME);
  }
}

// A row reads the stamp of its cost type's last stored change; a subtotal
// and the LV sum row have none.
TEST_F(AwardFactors, RowsReadTheStampOfTheirCostType) {
  ZRKostenart* m = Type("M");
  ZRKostenart* s = Type("S", m, "h");
  Quantity(s, 5);
  Costs(s, 100);
  ASSERT_EQ(Build(), (std::vector<std::string>{"M:2", "S:0", "M:1"}));
  EXPECT_EQ(Row(1)->GetKostenartTStamp(), ZRString()) << "never saved";
  ASSERT_EQ(m_project.GetDatabase()->Save(m), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(s), 1);
  // Without a valid stamp the comparison below could pass by matching two empty texts.
  ASSERT_TRUE(s->GetTStamp().IsValid());
  // The rows were built before the types were saved and are not built again, so a row asks its
  // cost type at the time of the call.
  EXPECT_EQ(Row(1)->GetKostenartTStamp(), s->GetTStamp().Format());
  EXPECT_EQ(Row(0)->GetKostenartTStamp(), m->GetTStamp().Format());
  EXPECT_EQ(Row(2)->GetKostenartTStamp(), ZRString()) << "a subtotal";
  EXPECT_EQ(m_ex->GetLVSumItem()->GetKostenartTStamp(), ZRString());
}

TEST_F(AwardFactors, SubtotalQuantitiesAddOnlyOneUnit) {
  ZRKostenart* h = Type("H", nullptr, "m");
  ZRKostenart* h1 = Type("H1", h, "m");
  ZRKostenart* h2 = Type("H2", h, "m");
  ZRKostenart* g = Type("G", nullptr, "m");
  ZRKostenart* g1 = Type("G1", g, "m");
  ZRKostenart* g2 = Type("G2", g, "t");
  // H adds 1 + 2 + 4 = 7, all in m. Under G the children have 2 m and 4 t, which cannot be added,
  // so that subtotal shows neither a quantity nor a unit.
  for (auto [k, q] : {std::pair{h, 1.0}, {h1, 2.0}, {h2, 4.0}, {g1, 2.0}, {g2, 4.0}}) Quantity(k, q);
  ASSERT_EQ(Build(), (std::vector<std::string>{"H:2", "H1:0", "H2:0", "H:1", "G:2", "G1:0", "G2:0", "G:1"}));
  EXPECT_NEAR(Val(Row(3)->GetMenge()), 7, 1e-9) << "the heading's quantity counts";
  EXPECT_EQ(Row(3)->GetEinheit(), ZRString("m"));
  EXPECT_TRUE(Row(7)->GetMenge().IsEmpty()) << "mixed units";
  EXPECT_EQ(Row(7)->GetEinheit(), ZRString());
}

TEST_F(AwardFactors, CostsBeforeAndAfterTheFactorAndThePerUnitValues) {
  ZRKostenart* a = Type("A", nullptr, "m");
  ZRKostenart* b = Type("B");
  Costs(a, 100);
  Quantity(a, 0);
  Costs(b, 100);
  // The table value 100 is the cost after the factor, so the cost before it is 100 / 2 = 50 and
  // the gain is 50 - 100 = -50.
  m_lv->SetVergabeFaktor(a, ZRFormulaNumber(ZRNumber(2)));
  ASSERT_EQ(Build(), (std::vector<std::string>{"A:0", "B:0"}));
  ZRKasVFAuswItem* ra = Row(0);
  ZRKasVFAuswItem* rb = Row(1);
  EXPECT_NEAR(Val(ra->GetIntKosten()), 50, 1e-9);
  EXPECT_NEAR(Val(ra->GetIntKostenVF()), 100, 1e-9);
  EXPECT_NEAR(Val(ra->GetKostenVF()), 100, 1e-9);
  EXPECT_NEAR(Val(ra->GetVergabeGewinn()), -50, 1e-9);
  EXPECT_NEAR(Val(rb->GetIntKosten()), 100, 1e-9) << "no factor";
  EXPECT_TRUE(rb->GetVergabeGewinn().IsEmpty()) << "a gain of 0 is empty";
  EXPECT_NEAR(Val(ra->GetKostenEinheitOEK()), 50, 1e-9) << "quantity 0: the costs";
  // Without unit: no quantity, unit or cost per unit; the OEK forms answer.
  EXPECT_TRUE(rb->GetMenge().IsEmpty());
  EXPECT_TRUE(rb->GetKostenEinheit().IsEmpty());
  EXPECT_EQ(rb->GetEinheit(), ZRString());
  EXPECT_NEAR(Val(rb->GetKostenEinheitOEK()), 100, 1e-9);
  // A gives 50 and B, without a factor, 100. After the factor both count 100, which makes the 200
  // below.
  EXPECT_NEAR(Val(m_ex->GetSummeKosten()), 150, 1e-9);
  EXPECT_NEAR(Val(m_ex->GetSummeVFKosten()), 200, 1e-9);
  // A row of two numbers answers its own costs after factor and no factor.
  ZRKasVFAuswItem local(a, ZRNumber(10), ZRNumber(12), ZRKasVFAuswItem::KOSTENART);
  EXPECT_NEAR(Val(local.GetKostenVF()), 12, 1e-9);
  EXPECT_TRUE(local.GetResVergabeFaktor().IsEmpty());
}

TEST_F(AwardFactors, DefaultFactorsAreTakenOnlyWhereFactorsAreEdited) {
  ZRKostenart* a = Type("A");
  ZRKostenart* b = Type("B");
  ZRKostenart* c = Type("C");
  Costs(a, 10);
  Costs(b, 10);
  Costs(c, 10);
  // B and C get default factors in the cost structure and A gets none, so A shows what happens
  // without a default.
  b->SetNF(ZRFormulaNumber(ZRNumber(0.9)));
  c->SetNF(ZRFormulaNumber(ZRNumber(0.8)));
  {
    SCOPED_TRACE("a report: the default is read, nothing is marked");
    Build();
    // With neither a factor in the LV nor a default, the row answers 1.
    EXPECT_NEAR(Val(Row(0)->GetVergabeFaktor()), 1, 1e-9);
    EXPECT_NEAR(Val(Row(1)->GetVergabeFaktor()), 0.9, 1e-9);
    EXPECT_EQ(m_lv->IsNFModified(), 0);
    EXPECT_EQ(m_events.messages, std::vector<unsigned>{20273});
  }
  // The list keeps the message of the first block, which would hide whether the second block
  // announces its defaults once.
  m_events.messages.clear();
  {
    SCOPED_TRACE("an editing grid: the default goes into the table, announced once");
    ZRNFFaktorTable table;
    Build(&table);
    EXPECT_NEAR(Val(Row(1)->GetVergabeFaktor()), 0.9, 1e-9);
    EXPECT_NEAR(Val(Row(2)->GetVergabeFaktor()), 0.8, 1e-9);
    // Only B and C are entered; A has no default, so it gets no entry until a factor is set by
    // hand.
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(m_lv->IsNFModified(), 1);
    EXPECT_EQ(m_events.messages, std::vector<unsigned>{20273});
    // Setting the factor the LV already has changes nothing.
    Row(0)->SetVergabeFaktor(m_lv->GetVergabeFaktor(a));
    // The LV has no factor for A, so an empty value is set over an empty one and the table stays
    // without an entry.
    EXPECT_EQ(table.FindValue(a), nullptr);
    Row(0)->SetVergabeFaktor(ZRNumber(1.5));
    ASSERT_NE(table.FindValue(a), nullptr);
    EXPECT_NEAR(Val(*table.FindValue(a)), 1.5, 1e-9);
    // The extraction was given the address of the table, so it has to go before the table leaves
    // this scope.
    m_ex.reset();
  }
  // The flag counts: 1 after one call, 0 after two.
  ZRLVExNF ex(&m_root);
  ex.SetFlagNFausKS();
  EXPECT_EQ(ex.GetFlagNFausKS(), 1);
  ex.SetFlagNFausKS();
  EXPECT_EQ(ex.GetFlagNFausKS(), 0);
}

TEST_F(AwardFactors, SavedFactorsReachTheLvOnceForTheOwnLvOnly) {
  ZRKostenart* a = Type("A");
  Costs(a, 10);
  ZRNFFaktorTable table;
  Build(&table);
  Row(0)->SetVergabeFaktor(ZRNumber(1.25));
  ZRLVAngebot* other = m_project.Adopt(new ZRLVAngebot);
  // The other LV is marked as modified, so its event would trigger a write if the handler did not
  // compare the sender with its own LV.
  other->SetNFModified(1);
  theActionPool.ExecuteActionsFor(other, ACTION_NF_MODIFIED, 0, nullptr);
  theActionPool.ExecuteActionsFor(m_lv, ACTION_NF_MODIFIED, 0, nullptr);
  // Two events have passed: one from the wrong LV, one from the right LV without the mark. Neither
  // may carry the 1.25 over.
  EXPECT_TRUE(m_lv->GetVergabeFaktor(a).IsEmpty()) << "factors not marked modified";
  m_lv->SetNFModified(1);
  theActionPool.ExecuteActionsFor(m_lv, ACTION_NF_MODIFIED, 0, nullptr);
  EXPECT_NEAR(Val(m_lv->GetVergabeFaktor(a)), 1.25, 1e-9);
  EXPECT_EQ(m_events.count[ACTION_MUST_RECALC], 1);
  // Writing back clears the mark, so another event for the same LV finds nothing to save.
  EXPECT_EQ(m_lv->IsNFModified(), 0);
  // The handler goes with the extraction.
  m_ex.reset();
  // Marked again, so that only the removed handler can explain why the count of recalculations
  // stays at 1.
  m_lv->SetNFModified(1);
  theActionPool.ExecuteActionsFor(m_lv, ACTION_NF_MODIFIED, 0, nullptr);
  EXPECT_EQ(m_events.count[ACTION_MUST_RECALC], 1);
}

}  // namespace evaluation_award_factors_test
