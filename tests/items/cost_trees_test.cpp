// The cost-estimate trees of a service item: trees computed from costs per
// cost-type key, which tree an item stands for, the sorted views, generated
// lines, line edits through the item and deleted lines (saved through the LV
// and read back over a new connection).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "items/ZRLVExBoZuordnung.h"
#include "common/CostFixture.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"

namespace items_cost_trees_test {

using namespace korvel::test;

namespace {

ZRLVKostenAnsatzItem* Child(ZRNode* node, int index) {
  return dynamic_cast<ZRLVKostenAnsatzItem*>(node->ZRNode::GetChildAt(index));
}

std::vector<ZRString> Kas(ZRNode* node) {
  std::vector<ZRString> out;
  for (int i = 0; node && i < node->ZRNode::GetNumChilds(); ++i) out.push_back(Child(node, i)->GetKAS());
  return out;
}

class CostTrees : public CostFixture {
 protected:
  explicit CostTrees(LvKind kind = LvKind::Plain) : CostFixture(kind) {}

  void Put(ZRLVKostenTable& table, ZRKostenart* main, ZRKostenart* sub, const char* currency, double value) {
    table.SetAt(ZRLVKostenartKey(main, sub, currency), ZRExtendedNumber(ZRNumber(value)));
  }
  // The position's own cost table of the calculation (category 1, quantity type 0).
  ZRLVKostenTable& Costs(ZRLVPosItem* item) {
    return item->GetCalculation(-1)->Table(ZRLVCalcItem::KOSTEN, 1, 0);
  }
  // A tree computed without keeping it, deleted again when the test ends.
  ZRLVKostenAnsatzItem* Computed(ZRLVKostenTable* costs, ZRLVKostenTable* quantities) {
    ZRLVKostenAnsatzItem* root = m_pos2->CreateKostenAnsatzTreeFromCosts(costs, quantities, nullptr, false, nullptr);
    if (root) m_owned.push_back(root);
    return root;
  }
  ~CostTrees() override {
    for (ZRLVKostenAnsatzItem* root : m_owned) m_pos2->DeleteKostenansatzTree(root);
  }

  std::unique_ptr<ZRDatabase> Reopen(ZRLV*& lv) {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lv->GetObjId()));
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    return db;
  }
  static ZRLVPosition* FindPos(ZRLV* lv, const char* oz) {
    std::vector<ZRNode*> stack{lv->GetLVItemTree()->GetRoot()};
    while (!stack.empty()) {
      ZRNode* n = stack.back();
      stack.pop_back();
      auto* pos = dynamic_cast<ZRLVPosition*>(n);
      if (pos && pos->GetOrdnungsZahl() == oz) return pos;
      for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
    }
    return nullptr;
  }

  std::vector<ZRLVKostenAnsatzItem*> m_owned;
  OptionScope m_options;
};

class OfferCostTrees : public CostTrees {
 protected:
  OfferCostTrees() : CostTrees(LvKind::Angebot) {}
};

TEST_F(CostTrees, CostsGiveMainAndSubLinesOnePerCurrency) {
  ZRKostenart* geraet = CostType("GERAET", ZRKostenart::KIND_STUNDEN, m_lohn);
  ZRLVKostenTable costs;
  // Sub entries of LOHN without its own entry; MAT in two currencies.
  Put(costs, m_lohn, m_polier, "EUR", 10);
  Put(costs, m_lohn, geraet, "EUR", 5);
  Put(costs, m_mat, nullptr, "EUR", 100);
  Put(costs, m_mat, nullptr, "CHF", 40);
  for (bool modified : {false, true}) {
    m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, modified);
    ZRLVKostenAnsatzItem* root = Computed(&costs, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(m_lv->IsModified(), modified);
    EXPECT_EQ(root->GetPosition(), m_pos2);
    // The kept tree is untouched by a computation that keeps nothing.
    EXPECT_EQ(m_pos2->GetVirtualKostenAnsatzTree(), nullptr);

    std::multiset<double> matValues;
    int lohnLines = 0;
    for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* line = Child(root, i);
      EXPECT_FALSE(line->IsModified());
      if (line->GetKostenArt() == m_mat) {
        matValues.insert(line->GetWert().ToDouble());
        EXPECT_EQ(line->ZRNode::GetNumChilds(), 0);
        // No quantities: the standard rate of the cost type.
        EXPECT_EQ(ZRCurrencyNumber(line->GetAnsatz()).GetValue(), ZRNumber(35));
        continue;
      }
      ASSERT_EQ(line->GetKostenArt(), m_lohn);
      ++lohnLines;
      // The first sub entry makes the main line and carries its value; the next goes under it.
      ASSERT_EQ(line->ZRNode::GetNumChilds(), 1);
      ZRLVKostenAnsatzItem* sub = Child(line, 0);
      const bool polierUnder = sub->GetKostenArt() == m_polier;
      EXPECT_TRUE(polierUnder || sub->GetKostenArt() == geraet);
      EXPECT_EQ(sub->GetWert(), ZRNumber(polierUnder ? 10 : 5));
      EXPECT_EQ(line->GetWert(), ZRNumber(polierUnder ? 5 : 10));
    }
    EXPECT_EQ(lohnLines, 1);
    EXPECT_EQ(matValues, (std::multiset<double>{40, 100}));
  }
  ZRLVKostenTable empty;
  EXPECT_EQ(Computed(&empty, nullptr), nullptr);
  EXPECT_EQ(Computed(nullptr, nullptr), nullptr);
}

TEST_F(CostTrees, RatesComeFromQuantitiesElseTheStandardCostElseTheValue) {
  ZRKostenart* free = CostType("FREI");
  free->SetKosten(ZRCurrencyNumber(ZRNumber(0), "EUR"));
  ZRLVKostenTable costs, quantities;
  Put(costs, m_mat, nullptr, "CHF", 100);  // 125 EUR
  Put(costs, free, nullptr, "CHF", 40);    // 50 EUR
  Put(quantities, m_mat, nullptr, "", 10);
  ZRLVKostenAnsatzItem* root = Computed(&costs, &quantities);
  ASSERT_NE(root, nullptr);
  for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) {
    ZRLVKostenAnsatzItem* line = Child(root, i);
    const ZRCurrencyNumber rate(line->GetAnsatz());
    if (line->GetKostenArt() == m_mat) {
      EXPECT_EQ(rate.GetValue(), ZRNumber(12.5));
      EXPECT_EQ(ZRNumber(line->GetMenge()), ZRNumber(10));
      EXPECT_EQ(line->GetWert(), ZRNumber(100));
    } else {
      EXPECT_EQ(rate.GetValue(), ZRNumber(50));
      EXPECT_EQ(rate.GetCurrency(), "EUR");
      EXPECT_TRUE(ZRNumber(line->GetMenge()).IsEmpty());
    }
  }
}

TEST_F(OfferCostTrees, AwardFactorDividesTheRateNotTheValue) {
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(1.25));
  ZRLVKostenTable costs, quantities;
  Put(costs, m_mat, nullptr, "EUR", 125);
  Put(quantities, m_mat, nullptr, "", 10);
  ZRLVKostenAnsatzItem* root = Computed(&costs, &quantities);
  ASSERT_NE(root, nullptr);
  ZRLVKostenAnsatzItem* line = Child(root, 0);
  EXPECT_EQ(ZRCurrencyNumber(line->GetAnsatz()).GetValue(), ZRNumber(10));
  EXPECT_EQ(line->GetWert(), ZRNumber(125));
}

TEST_F(CostTrees, AKeptTreeHasOneOwnerUntilTheNextKeptComputation) {
  ZRLVKostenTable costs;
  Put(costs, m_mat, nullptr, "EUR", 100);
  ZRLVKostenAnsatzItem* first = m_pos2->CreateKostenAnsatzTreeFromCosts(&costs, nullptr, nullptr, true, nullptr);
  EXPECT_EQ(m_pos2->GetVirtualKostenAnsatzTree(), first);
  // A computation for the caller leaves the kept tree with the item.
  ZRLVKostenAnsatzItem* loose = Computed(&costs, nullptr);
  EXPECT_EQ(m_pos2->GetVirtualKostenAnsatzTree(), first);
  EXPECT_NE(loose, first);
  // The next kept computation replaces (and deletes) it; nothing to keep drops it.
  ZRLVKostenAnsatzItem* second = m_pos2->CreateKostenAnsatzTreeFromCosts(&costs, nullptr, nullptr, true, nullptr);
  EXPECT_EQ(m_pos2->GetVirtualKostenAnsatzTree(), second);
  ZRLVKostenTable empty;
  EXPECT_EQ(m_pos2->CreateKostenAnsatzTreeFromCosts(&empty, nullptr, nullptr, true, nullptr), nullptr);
  EXPECT_EQ(m_pos2->GetVirtualKostenAnsatzTree(), nullptr);
}

TEST_F(CostTrees, QuantitiesWithoutCostsGetLinesOfTheirOwn) {
  ZRLVKostenTable costs, quantities;
  Put(costs, m_mat, nullptr, "EUR", 100);
  Put(quantities, m_mat, nullptr, "EUR", 3);  // same key as a cost: no line of its own
  Put(quantities, m_lohn, m_polier, "", 7);
  Put(quantities, m_nu, nullptr, "", ZRNumber().ToDouble());  // empty: skipped
  ZRLVKostenAnsatzItem* root =
      m_pos2->CreateKostenMengenAnsatzTreeFromCosts(&costs, &quantities, nullptr, true, nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(m_pos2->GetVirtualKostenAnsatzTree(), root);
  const std::vector<ZRString> kas = Kas(root);
  std::multiset<ZRString> mains(kas.begin(), kas.end());
  EXPECT_EQ(mains, (std::multiset<ZRString>{"LOHN", "MAT"}));
  for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) {
    ZRLVKostenAnsatzItem* line = Child(root, i);
    if (line->GetKostenArt() != m_lohn) continue;
    ASSERT_EQ(Kas(line), (std::vector<ZRString>{"POLIER"}));
    EXPECT_EQ(ZRNumber(Child(line, 0)->GetMenge()), ZRNumber(7));
  }
}

TEST_F(CostTrees, TheTreeAnItemStandsFor) {
  // No children, no previous value: the stored tree.
  EXPECT_EQ(m_pos2->GetKostenAnsatzTree(1, 0, true), nullptr);
  ZRLVKostenAnsatzItem* own = m_pos2->KASItemSetMenge(nullptr, ZRNumber(2));
  EXPECT_EQ(m_pos2->GetKostenAnsatzTree(1, 0, true), m_pos2->GetRealKostenAnsatzTree());
  ASSERT_NE(own, nullptr);
  // With an internal position below, the position stands for its computed costs.
  Put(Costs(m_pos), m_lohn, nullptr, "EUR", 80);
  ZRLVKostenAnsatzItem* computed = m_pos->GetKostenAnsatzTree(1, 0, true);
  ASSERT_NE(computed, nullptr);
  EXPECT_NE(computed, m_pos->GetRealKostenAnsatzTree());
  EXPECT_EQ(m_pos->GetVirtualKostenAnsatzTree(), computed);
  EXPECT_EQ(Kas(computed), (std::vector<ZRString>{"LOHN"}));
  // A referenced previous value: computed from the item's own costs.
  m_pos2->SetVorwertPtr(m_pos, 1);
  Put(Costs(m_pos2), m_mat, nullptr, "EUR", 30);
  ZRLVKostenAnsatzItem* vorwert = m_pos2->GetKostenAnsatzTree(1, 0, true);
  ASSERT_NE(vorwert, nullptr);
  EXPECT_NE(vorwert, m_pos2->GetRealKostenAnsatzTree());
  EXPECT_EQ(Kas(vorwert), (std::vector<ZRString>{"MAT"}));
}

TEST_F(CostTrees, SortedCopyFollowsTheCostStructure) {
  EXPECT_EQ(m_pos2->GetSortedKostenAnsatzTree(1, 0), nullptr);  // no tree
  ZRKostenart* aaa = CostType("AAA");  // last in the structure, first by KAS
  ZRLVPosition* pos = m_pos2;
  for (ZRKostenart* k : {m_mat, aaa, m_lohn, m_polier}) ASSERT_NE(pos->GenerateKostenansatz(nullptr, k), nullptr);
  struct Case {
    const char* option;
    std::vector<ZRString> order;
  };
  // Mode 0: by KAS; mode 1: by the structure's order. Sub types on the first
  // level are left out.
  for (const Case& c : {Case{"", {"AAA", "LOHN", "MAT"}}, Case{"01", {"LOHN", "MAT", "AAA"}}}) {
    m_options.Set(21261, ZRString(c.option));
    ZRLVKostenAnsatzItem* copy = pos->GetSortedKostenAnsatzTree(1, 0);
    ASSERT_NE(copy, nullptr) << c.option;
    EXPECT_EQ(Kas(copy), c.order) << c.option;
    EXPECT_NE(Child(copy, 0), Child(pos->GetRealKostenAnsatzTree(), 0));
    EXPECT_EQ(copy->GetPosition(), pos);
    pos->DeleteKostenansatzTree(copy);
  }
  EXPECT_EQ(Kas(pos->GetRealKostenAnsatzTree()), (std::vector<ZRString>{"MAT", "AAA", "LOHN", "POLIER"}));
  // Without a cost structure there is no sorted copy (and nothing is left behind).
  m_lv->GetLVGrunddaten()->SetKostenstruktur(nullptr);
  EXPECT_EQ(pos->GetSortedKostenAnsatzTree(1, 0), nullptr);
}

TEST_F(OfferCostTrees, SortedCopyKeepsSubLinesOfTheStructureUnderTheirMain) {
  ZRLVKostenAnsatzItem* polier = m_pos2->GenerateKostenansatz(m_lohn, m_polier);
  m_pos2->GenerateKostenansatz(m_mat, m_mat);
  ASSERT_NE(polier, nullptr);
  ZRLVKostenAnsatzItem* copy = m_pos2->GetSortedKostenAnsatzTree(1, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(Kas(copy), (std::vector<ZRString>{"LOHN", "MAT"}));
  EXPECT_EQ(Kas(Child(copy, 0)), (std::vector<ZRString>{"POLIER"}));
  m_pos2->DeleteKostenansatzTree(copy);
}

TEST_F(OfferCostTrees, OrderViewPutsEveryLineUnderTheRootRecipesLast) {
  // Two levels in the offer LV; the recipe line before the others.
  ZRLVKostenAnsatzItem* recipe = m_pos2->KASItemSetKAS(nullptr, "R");
  recipe->SetRezept(m_rezept);
  m_pos2->GenerateKostenansatz(m_mat, m_mat);
  m_pos2->GenerateKostenansatz(m_lohn, m_polier);
  ZRLVKostenAnsatzItem* tree = m_pos2->GetSortedAuftragsKostenAnsatzTree(1, 0);
  ASSERT_EQ(tree, m_pos2->GetRealKostenAnsatzTree());
  EXPECT_EQ(Kas(tree), (std::vector<ZRString>{"LOHN", "MAT", "POLIER", "9.01"}));
  for (int i = 0; i < tree->ZRNode::GetNumChilds(); ++i) EXPECT_EQ(Child(tree, i)->ZRNode::GetNumChilds(), 0);
  // Mode 2 keeps the order the lines had.
  m_options.Set(21261, ZRString("X2"));
  ZRLVKostenAnsatzItem* first = Child(tree, 0);
  tree->ZRNode::RemoveChildAt(0, 0);
  tree->ZRNode::AddChild(first);
  EXPECT_EQ(Kas(m_pos2->GetSortedAuftragsKostenAnsatzTree(1, 0)), (std::vector<ZRString>{"MAT", "POLIER", "LOHN", "9.01"}));
}

TEST_F(CostTrees, GenerateInAFlatLv) {
  // Kind 3: the root answers main equal to sub, and lines stay on one level.
  ZRLVKostenAnsatzItem* root = m_pos2->GenerateKostenansatz(m_lohn, m_lohn);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, m_pos2->GetRealKostenAnsatzTree());
  EXPECT_TRUE(root->IsLVItemKostenAnsatzRoot());
  EXPECT_EQ(root->GetPosition(), m_pos2);
  ZRLVKostenAnsatzItem* polier = m_pos2->GenerateKostenansatz(m_lohn, m_polier);
  EXPECT_EQ(polier->ZRNode::GetParent(), root);
  ZRLVKostenAnsatzItem* main = nullptr;
  ZRLVKostenAnsatzItem* sub = nullptr;
  m_pos2->GenerateKostenansatz(main, sub, "POLIER", 1, 0);
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main, polier);  // no search by KAS in a flat LV
  EXPECT_EQ(sub->ZRNode::GetParent(), root);
  EXPECT_EQ(root->ZRNode::IndexOfChild(sub), root->ZRNode::IndexOfChild(main) + 1);
}

TEST_F(OfferCostTrees, GenerateFindsOrMakesTheMainLine) {
  ZRLVKostenAnsatzItem* polier = m_pos2->GenerateKostenansatz(m_lohn, m_polier);
  ZRLVKostenAnsatzItem* lohn = dynamic_cast<ZRLVKostenAnsatzItem*>(polier->ZRNode::GetParent());
  ASSERT_NE(lohn, nullptr);
  EXPECT_EQ(lohn->GetKostenArt(), m_lohn);
  EXPECT_EQ(m_pos2->GenerateKostenansatz(m_lohn, m_lohn), lohn);
  EXPECT_EQ(m_pos2->GetKostenansatzForKAS(m_polier), polier);
  EXPECT_TRUE(m_pos2->HasKostenansatz(m_lohn));
  EXPECT_FALSE(m_pos2->HasKostenansatz(m_mat));
  // By KAS text: the sub line goes first under the main line found.
  ZRLVKostenAnsatzItem* main = nullptr;
  ZRLVKostenAnsatzItem* sub = nullptr;
  m_pos2->GenerateKostenansatz(main, sub, "LOHN", 1, 0);
  EXPECT_EQ(main, lohn);
  EXPECT_EQ(Child(lohn, 0), sub);
  ZRLVKostenAnsatzItem* onlyMain = nullptr;
  ZRLVKostenAnsatzItem* none = nullptr;
  m_pos2->GenerateKostenansatz(onlyMain, none, "NEU", 0, 1);
  EXPECT_NE(onlyMain, nullptr);
  EXPECT_EQ(none, nullptr);
}

TEST_F(CostTrees, LineEditsThroughTheItem) {
  // A new line under a root made on demand.
  ZRLVKostenAnsatzItem* line = m_pos2->KASItemSetKostenArt(nullptr, m_mat);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->ZRNode::GetParent(), m_pos2->GetRealKostenAnsatzTree());
  EXPECT_EQ(m_pos2->KASItemSetMenge(line, ZRNumber(4)), line);
  EXPECT_EQ(m_pos2->KASItemGetKostenArt(line), m_mat);
  EXPECT_EQ(ZRNumber(line->GetMenge()), ZRNumber(4));
  EXPECT_EQ(m_pos2->KASItemCanEdit(line), 1);
  // Null lines answer empty values.
  EXPECT_TRUE(m_pos2->KASItemGetWert(nullptr).IsEmpty());
  EXPECT_TRUE(m_pos2->KASItemGetKAS(nullptr).IsEmpty());
  EXPECT_EQ(m_pos2->KASItemGetRezept(nullptr), nullptr);

  // A referenced previous value: lines without cost type are refused.
  m_pos2->SetVorwertPtr(m_pos, 1);
  ZRLVKostenAnsatzItem* bare = new ZRLVKostenAnsatzItem;
  m_pos2->GetRealKostenAnsatzTree()->ZRNode::AddChild(bare);
  const int before = m_pos2->GetRealKostenAnsatzTree()->ZRNode::GetNumChilds();
  EXPECT_EQ(m_pos2->KASItemSetMenge(bare, ZRNumber(9)), nullptr);
  EXPECT_TRUE(ZRNumber(bare->GetMenge()).IsEmpty());
  EXPECT_EQ(m_pos2->KASItemSetMenge(nullptr, ZRNumber(9)), nullptr);
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree()->ZRNode::GetNumChilds(), before);
  EXPECT_EQ(m_pos2->KASItemCanEdit(bare), 0);
  // A line with a cost type still takes the quantity; other values stay.
  EXPECT_EQ(m_pos2->KASItemSetMenge(line, ZRNumber(6)), line);
  EXPECT_EQ(ZRNumber(line->GetMenge()), ZRNumber(6));
  m_pos2->KASItemSetFaktor(line, ZRNumber(3));
  EXPECT_NE(ZRNumber(line->GetFaktor()), ZRNumber(3));
  // Award values go on any line.
  m_pos2->KASItemSetVergabe(line, ZRCurrencyNumber(ZRNumber(70), "EUR"));
  EXPECT_EQ(m_pos2->KASItemGetVergabe(line).GetValue(), ZRNumber(70));

  // An item with children keeps its lines.
  EXPECT_EQ(m_pos->KASItemCanEdit(m_matLine), 0);
  EXPECT_EQ(m_pos->KASItemSetMenge(m_matLine, ZRNumber(8)), m_matLine);
  EXPECT_TRUE(ZRNumber(m_matLine->GetMenge()).IsEmpty());
}

TEST_F(CostTrees, DeletedLinesLeaveTheTreeAndTheFile) {
  // Saved once: the lines are rows and carry the tree's hold.
  ZRLV* back = nullptr;
  ZRLVKostenAnsatzItem* own = m_pos2->KASItemSetMenge(nullptr, ZRNumber(2));
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  // The sub line goes with its main line, which it leaves without children.
  m_pos->DeleteKostenansatzItemWithParents(m_polierLine);
  EXPECT_EQ(Kas(m_kasRoot), (std::vector<ZRString>{"MAT", "9.01", "NU"}));
  // The only line of 01.20 takes its root along; the item has no tree then.
  m_pos2->DeleteKostenansatzItemWithParents(own);
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree(), nullptr);
  // A line never saved goes at once.
  ZRLVKostenAnsatzItem* fresh = m_pos->KASItemSetKostenArt(nullptr, m_nu);
  ASSERT_NE(fresh, nullptr);
  m_pos->DeleteKostenansatzTree(fresh);

  auto db = Reopen(back);
  ASSERT_NE(back, nullptr);
  ZRLVPosition* pos = FindPos(back, "01.10");
  ZRLVPosition* pos2 = FindPos(back, "01.20");
  ASSERT_NE(pos, nullptr);
  ASSERT_NE(pos2, nullptr);
  EXPECT_EQ(Kas(pos->GetRealKostenAnsatzTree()), (std::vector<ZRString>{"MAT", "9.01", "NU"}));
  EXPECT_EQ(pos2->GetRealKostenAnsatzTree(), nullptr);

  // Deleting on the reopened LV, saved through it, read again.
  ZRLVKostenAnsatzItem* mat = Child(pos->GetRealKostenAnsatzTree(), 0);
  pos->DeleteKostenansatzItemWithParents(mat);
  ASSERT_EQ(db->Save(back), 1);
  auto db3 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* third = dynamic_cast<ZRLV*>(db3->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(third, nullptr);
  Spy(third)->realLoad = true;
  ZRLVPosition* pos3 = FindPos(third, "01.10");
  ASSERT_NE(pos3, nullptr);
  EXPECT_EQ(Kas(pos3->GetRealKostenAnsatzTree()), (std::vector<ZRString>{"9.01", "NU"}));
}

// A cost or hour type is replaced on the main and sub lines of a position's
// own tree; deeper lines, other types and items without own lines stay.
TEST_F(CostTrees, ElementsAreReplacedOnTheFirstTwoLevelsOnly) {
  ZRKostenart* other = CostType("OTHER");
  ZRLVKostenAnsatzItem* deep = Line(m_polierLine, m_lohn);
  m_pos->ElementeErsetzen(m_lohn, other, 1);
  EXPECT_EQ(m_lohnLine->GetKostenArt(), other);
  EXPECT_EQ(deep->GetKostenArt(), m_lohn);
  EXPECT_EQ(m_matLine->GetKostenArt(), m_mat);
  m_pos->ElementeErsetzen(m_polier, m_mat, 1);
  EXPECT_EQ(m_polierLine->GetKostenArt(), m_mat);

  // Hour types: only lines carrying the old one.
  ZRStundenart second;
  m_lohnLine->SetBAS(m_stunde);
  m_pos->ElementeErsetzen(m_stunde, &second, 0);
  EXPECT_EQ(m_lohnLine->GetBAS(), &second);
  EXPECT_EQ(m_matLine->GetBAS(), nullptr);
  m_lohnLine->SetBAS(nullptr);

  // A group takes no replacement, nor does a position without own tree.
  m_group->ElementeErsetzen(m_mat, other, 1);
  m_pos2->ElementeErsetzen(m_mat, other, 1);
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree(), nullptr);
}

// The record of an external business object: three texts, from an LV its
// database, the project named by the file and the LV's name; a new record
// replaces the old one, and a copy of the item starts without.
TEST_F(CostTrees, ExternalRecordNamesDatabaseProjectAndLv) {
  EXPECT_EQ(m_pos->GetExBoZuordnung(), nullptr);
  m_pos->CreateExBoZuordnung(ZRString("db"), ZRString("proj"), ZRString("bo"));
  ZRLVExBoZuordnung* first = m_pos->GetExBoZuordnung();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetExtBOName(), ZRString("bo"));
  EXPECT_EQ(first->GetExtProj(), nullptr);

  m_lv->SetName(ZRString("Rohbau"));
  m_pos->CreateExBoZuordnung(m_lv);
  ZRLVExBoZuordnung* record = m_pos->GetExBoZuordnung();
  ASSERT_NE(record, nullptr);
  const std::filesystem::path file(std::string(record->GetExtDBName()));
  EXPECT_EQ(file, m_project.GetPath());
  EXPECT_EQ(record->GetExtProjName(), ZRString(m_project.GetPath().stem().string()));
  EXPECT_EQ(record->GetExtBOName(), ZRString("Rohbau"));

  m_pos->CreateExBoZuordnung(static_cast<ZRLV*>(nullptr));
  ASSERT_NE(m_pos->GetExBoZuordnung(), nullptr);
  EXPECT_TRUE(m_pos->GetExBoZuordnung()->GetExtDBName().IsEmpty());
  EXPECT_TRUE(m_pos->GetExBoZuordnung()->GetExtBOName().IsEmpty());

  std::unique_ptr<ZRLVPosition> copy(dynamic_cast<ZRLVPosition*>(m_pos->Dup()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetExBoZuordnung(), nullptr);
}

}  // namespace

}  // namespace items_cost_trees_test
