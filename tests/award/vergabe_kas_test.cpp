// The cost-type and trade links of an award unit: which kind a subtree
// holds, the texts of an entry, copies, modified marks, the unit's questions,
// and the class numbers of the award classes.

#include <gtest/gtest.h>

#include "award/ZRBieterAdresse.h"
#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "award/ZRVergabeKAS.h"
#include "common/NuFixture.h"

namespace award_vergabe_kas_test {

using namespace korvel::test;

namespace {

// A subtree of links for the unit of an LV, with the cost types and trades it links.
struct KasTree {
  NuAward t;
  // Holds each cost type and trade made by CostType and Trade, so the destructor can delete them;
  // links in the subtree don't have to keep them alive.
  std::vector<ZRPersistent*> held;
  ZRVergabeKASRoot* root = new ZRVergabeKASRoot;

  // Links root and unit in both directions: the root answers which unit it belongs to, and the
  // unit reaches the subtree for its own questions.
  KasTree() {
    t.nu.lv->GetVergabeKASAggr().Add(root);
    root->SetVergabeEinheit(t.a.unit);
    t.a.unit->SetVergabeKAS(root);
  }
  // Runs before the members are destroyed, so the LV, the root and the entries still exist while
  // the linked objects are deleted.
  ~KasTree() {
    for (ZRPersistent* p : held) p->Delete();
  }
  // Each text is derived from the key, "300" giving "300 kurz" and "300 lang", so an expected
  // value shows which field it was read from.
  ZRKostenart* CostType(const char* kas) {
    auto* k = new ZRKostenart;
    k->IncrRefCounter();
    held.push_back(k);
    k->SetKey(kas);
    k->SetKurzBez(ZRString(kas) + " kurz");
    k->SetBezeichnung(ZRString(kas) + " lang");
    return k;
  }
  ZRGewerk* Trade(const char* key, const char* nr, const char* text) {
    auto* g = new ZRGewerk;
    g->IncrRefCounter();
    held.push_back(g);
    g->SetKey(key);
    g->SetNrText(nr);
    g->SetBezeichnung(text);
    return g;
  }
  // Either link may be null, and both may be set at once. Without a parent the entry goes directly
  // below the root.
  ZRVergabeKAS* Entry(ZRKostenart* k, ZRGewerk* g, ZRVergabeKAS* parent = nullptr) {
    auto* e = new ZRVergabeKAS;
    e->SetKostenArt(k);
    e->SetGewerk(g);
    (parent ? parent : root)->AddChild(e);
    // An entry belongs to the tree through its parent and also to the LV's aggregate, as the root
    // does.
    t.nu.lv->GetVergabeKASAggr().Add(e);
    return e;
  }
};

}  // namespace

TEST(VergabeKAS, TheFirstEntryDecidesTheKindOfTheSubtree) {
  struct Case {
    const char* first;  // "kas", "gew" or nothing
    const char* second;
    int kas, gewerk;
  };
  // In the second row the trade comes first, so the subtree counts as a trade subtree although its
  // second entry links cost type "300". Without entries both answers are 0.
  const Case cases[] = {
      {nullptr, nullptr, 0, 0}, {"gew", "kas", 0, 1}, {"kas", "gew", 1, 0}, {"kas", nullptr, 1, 0}};
  for (const Case& c : cases) {
    KasTree f;
    ZRKostenart* k = f.CostType("300");
    ZRGewerk* g = f.Trade("G1", "012", "Mauerarbeiten");
    std::vector<ZRVergabeKAS*> entries;
    // A null kind adds no entry, which leaves the root childless in the first row.
    for (const char* kind : {c.first, c.second})
      if (kind) entries.push_back(f.Entry(ZRString(kind) == "kas" ? k : nullptr, ZRString(kind) == "gew" ? g : nullptr));
    EXPECT_EQ(f.root->IsKasType(), c.kas) << (c.first ? c.first : "-");
    EXPECT_EQ(f.root->IsGewerkType(), c.gewerk) << (c.first ? c.first : "-");
    EXPECT_EQ(f.t.a.unit->IsKasDefined(), c.kas);
    EXPECT_EQ(f.t.a.unit->IsGewerkDefined(), c.gewerk);
    // Entries answer for the whole subtree, not for their own link: the cost-type entry of the
    // second row reports IsKasType 0.
    for (ZRVergabeKAS* e : entries) {
      EXPECT_EQ(e->IsKasType(), c.kas);
      EXPECT_EQ(e->IsGewerkType(), c.gewerk);
      EXPECT_EQ(e->GetVergabeEinheit(), f.t.a.unit);
      EXPECT_EQ(e->GetLV(), f.t.a.unit->GetLV());
      EXPECT_EQ(e->GetRoot(), f.root);
    }
  }
  // An entry whose top node is no root answers 0 and has no unit.
  KasTree f;
  // Declared after the fixture and so destroyed before it, while cost type "400" still exists.
  ZRVergabeKAS loose;
  ZRVergabeKAS* below = new ZRVergabeKAS;
  below->SetKostenArt(f.CostType("400"));
  loose.AddChild(below);
  EXPECT_EQ(below->IsKasType(), 0);
  EXPECT_EQ(loose.IsKasType(), 0);
  EXPECT_EQ(below->GetVergabeEinheit(), nullptr);
  EXPECT_EQ(below->GetLV(), nullptr);
}

TEST(VergabeKAS, TextsComeFromTheCostTypeBeforeTheTrade) {
  KasTree f;
  ZRKostenart* k = f.CostType("300");
  ZRGewerk* g = f.Trade("G1", "012", "Mauerarbeiten");
  ZRVergabeKAS* both = f.Entry(k, g);
  ZRVergabeKAS* trade = f.Entry(nullptr, g);
  ZRVergabeKAS* none = f.Entry(nullptr, nullptr);
  struct Case {
    ZRVergabeKAS* entry;
    const char *kas, *nr, *kurz, *bez, *text;
  };
  // The number comes from the trade even where a cost type supplies the other texts. The default
  // string puts the cost-type key before the long text, but for a trade alone it takes the number
  // "012", not the key "G1".
  for (const Case& c : {Case{both, "300", "012", "300 kurz", "300 lang", "300 300 lang"},
                        Case{trade, "G1", "012", "Mauerarbeiten", "Mauerarbeiten", "012 Mauerarbeiten"},
                        Case{none, "", "", "", "", ""}}) {
    EXPECT_EQ(c.entry->GetKAS(), c.kas);
    EXPECT_EQ(c.entry->GetNr(), c.nr);
    EXPECT_EQ(c.entry->GetKurzBezeichnung(), c.kurz);
    EXPECT_EQ(c.entry->GetBezeichnung(), c.bez);
    EXPECT_EQ(c.entry->GetDefaultString(), c.text);
  }
  // The unit looks for an exact cost-type text below the root.
  EXPECT_EQ(f.t.a.unit->IncludesKAS("300"), 1);
  // The trade-only entry matches by its trade key, because GetKAS falls back to it.
  EXPECT_EQ(f.t.a.unit->IncludesKAS("G1"), 1);
  // Neither a prefix nor a trailing blank matches.
  EXPECT_EQ(f.t.a.unit->IncludesKAS("30"), 0);
  EXPECT_EQ(f.t.a.unit->IncludesKAS("300 "), 0);
  EXPECT_EQ(f.t.a.unit->IncludesKAS(""), 1);  // the entry without links
}

TEST(VergabeKAS, CopiesStartWithoutLinksAndAssignmentKeepsThem) {
  KasTree f;
  ZRKostenart* k = f.CostType("300");
  ZRVergabeKAS* e = f.Entry(k, nullptr);
  std::unique_ptr<ZRModelObject> dup(e->Dup());
  auto* copy = dynamic_cast<ZRVergabeKAS*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetKostenart(), nullptr);
  ZRVergabeKAS assigned;
  assigned = *e;
  EXPECT_EQ(assigned.GetKostenart(), k);
  std::unique_ptr<ZRModelObject> rootDup(f.root->Dup());
  EXPECT_EQ(dynamic_cast<ZRVergabeKASRoot*>(rootDup.get())->GetVergabeEinheit(), nullptr);

  // The same cost type again leaves the mark; another sets it, and only on the entry.
  e->SetModified(0);
  // Building the fixture may have set marks, so both are cleared before the setter's effect is
  // checked.
  f.t.a.unit->SetModified(0);
  e->SetKostenArt(k);
  EXPECT_FALSE(e->IsModified());
  e->SetKostenArt(f.CostType("400"));
  EXPECT_TRUE(e->IsModified());
  EXPECT_FALSE(f.t.a.unit->IsModified());
  // Drops the link while the fixture still holds the cost type.
  assigned.SetKostenArt(nullptr);
}

TEST(AwardClasses, RegisteredUnderTheirBaseWithTheirNumbers) {
  struct Case {
    const char *name, *base;
    unsigned short number;
  };
  const Case cases[] = {
      {"ZRBieterAdresse", "ZRFirmenAdresse", 12403},   {"ZRVergabeAnsatz", "ZRPersistentNode", 2835},
      {"ZRVergabeAnsatzRoot", "ZRVergabeAnsatz", 2838}, {"ZRVergabeBieter", "ZRPersistentNode", 2845},
      {"ZRVergabeBieterRoot", "ZRVergabeBieter", 2846}, {"ZRVergabeEinheit", "ZRPersistentNode", 2565},
      {"ZRVergabeEinheitRoot", "ZRVergabeEinheit", 2767}, {"ZRVergabeKAS", "ZRPersistentNode", 2806},
      {"ZRVergabeKASRoot", "ZRVergabeKAS", 2809},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theClassManager.GetNumber(c.name), c.number) << c.name;
    // A missing base is compared as "" and fails, since each row names one.
    const char* base = theClassManager.GetBaseClassName(c.name);
    EXPECT_STREQ(base ? base : "", c.base) << c.name;
  }
}

}  // namespace award_vergabe_kas_test
