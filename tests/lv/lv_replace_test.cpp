// Replacing master-data references throughout a subtree: cost and hour types,
// recipes, schedule tasks, previous values and the award data per cost type.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/CostFixture.h"
#include "lvkinds/ZRLVAngebot.h"
#include "common/ItemFixture.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace korvel::test::lv_replace_test {
namespace {

// Tests the exchange of references on the lines of m_pos. As the expectations show, its root holds
// four lines: LOHN with POLIER below it, MAT, a recipe line without cost type, and NU. In
// pre-order this reads "-", LOHN, POLIER, MAT, "-", NU.
class Replace : public CostFixture {
 protected:
  // The cost types of the lines of the item's tree, in pre-order (root first, "-" for none).
  static std::vector<std::string> Kas(ZRLVLeistungsItem* item) {
    std::vector<std::string> out;
    for (ZRLVKostenAnsatzItem* l : Lines(item)) out.push_back(l->GetKostenArt() ? l->GetKostenArt()->GetKas() : "-");
    return out;
  }
  // The identity map of every cost type of the fixture but `left`.
  ZRLV::KostenartMap MapWithout(ZRKostenart* left) {
    // A type missing from the map counts as having no counterpart and costs its lines, so types
    // that should survive have to be mapped to themselves.
    ZRLV::KostenartMap map;
    for (ZRKostenart* k : {m_lohn, m_polier, m_mat, m_nu})
      if (k != left) map.SetAt(k, k);
    return map;
  }
};

TEST_F(Replace, CostTypeWithoutCounterpartRemovesItsLinesButNotRootsOrRecipeLines) {
  // The internal position holds only a MAT line: it loses its whole tree.
  LineOn(m_ipos, m_mat, 3);
  // The recipe line now carries MAT as well as a recipe. It would have to go for its cost type and
  // is kept for its recipe, which is the conflict being tested.
  m_rezeptLine->SetKostenArt(m_mat, 0);
  m_rezeptLine->SetRezept(m_rezept);
  ASSERT_EQ(m_rezeptLine->GetKostenArt(), m_mat);

  struct Case {
    const char* name;
    bool mapToNull;
  };
  // A key that is absent and a key mapped to null must have the same effect.
  for (Case c : {Case{"missing", false}, Case{"null", true}}) {
    SCOPED_TRACE(c.name);
    ZRLV::KostenartMap map = MapWithout(m_mat);
    if (c.mapToNull) map.SetAt(m_mat, nullptr);
    m_lv->KostenStundenartenErsetzen(m_root, &map, 0, 0, 0);
    // Root, LOHN, POLIER, the recipe line (of MAT, kept for its recipe), NU.
    EXPECT_EQ(Kas(m_pos), (std::vector<std::string>{"-", "LOHN", "POLIER", "MAT", "NU"}));
    // Once its only cost line is gone, the internal position gives up the whole tree and is not
    // left with a bare root.
    EXPECT_EQ(m_ipos->GetRealKostenAnsatzTree(), nullptr);
    LineOn(m_ipos, m_mat, 3);  // for the next case
  }
}

TEST_F(Replace, CostTypesAreReplacedThroughTheMapAndANullMapEmptiesTheTree) {
  ZRKostenart* bau = CostType("BAU");
  // With null nothing is left out, so this is the full identity map; the next line then redirects
  // MAT alone.
  ZRLV::KostenartMap map = MapWithout(nullptr);
  map.SetAt(m_mat, bau);
  m_lv->KostenStundenartenErsetzen(m_root, &map, 0, 0, 1);
  EXPECT_EQ(Kas(m_pos), (std::vector<std::string>{"-", "LOHN", "POLIER", "BAU", "-", "NU"}));

  // No map at all: every line without recipe goes; the recipe line stays.
  m_lv->KostenStundenartenErsetzen(m_root, nullptr, 0, 0, 0);
  // What remains is the root and the recipe line, neither of which has a cost type.
  EXPECT_EQ(Kas(m_pos), (std::vector<std::string>{"-", "-"}));
  EXPECT_EQ(m_rezeptLine->GetRezept(), m_rezept);
}

TEST_F(Replace, HourTypesAreClearedWithoutCounterpartAndNeverRemoveLines) {
  auto* other = new ZRStundenart;
  other->SetKey("S");
  m_hours->AddStundenart(other);
  m_lohnLine->SetBAS(m_stunde);
  m_matLine->SetBAS(other);
  ZRLV::KostenartMap map;
  // The map type is shared: with the third argument of the call set to 1, its keys and values are
  // hour types.
  map.SetAt(other, m_stunde);
  const std::size_t lines = Lines(m_pos).size();
  // Each line is looked up once, by the type it had before. m_lohnLine has m_stunde, which is no
  // key, and is cleared. m_matLine goes from other to m_stunde and keeps it, although m_stunde
  // itself has no entry.
  m_lv->KostenStundenartenErsetzen(m_root, &map, 1, 0, 0);
  EXPECT_EQ(Lines(m_pos).size(), lines);
  EXPECT_EQ(m_lohnLine->GetBAS(), nullptr);
  EXPECT_EQ(m_matLine->GetBAS(), m_stunde);
  // POLIER is not in the map either, yet it stays, because this mode doesn't touch cost types.
  EXPECT_EQ(m_polierLine->GetKostenArt(), m_polier);
}

TEST_F(Replace, RecipeWithoutCounterpartIsExpandedInPlaceInItsOrder) {
  // The components are added as NU, MAT, LOHN, an order unlike that of the existing lines, so
  // sorted or reversed output would be noticed. The rates 7, 8 and 9 identify each of them.
  auto* recipe = m_recipes->AddRezept("R3", "9.03");
  recipe->AddRezeptKostenart(m_nu, ZRNumber(1), ZRNumber(7));
  recipe->AddRezeptKostenart(m_mat, ZRNumber(2), ZRNumber(8));
  recipe->AddRezeptKostenart(m_lohn, ZRNumber(3), ZRNumber(9));
  m_rezeptLine->SetRezept(recipe);
  m_rezeptLine->SetMenge(ZRNumber(4), 0);

  // The 1 as last argument asks for expansion when a recipe has no counterpart; with 0 the line is
  // removed, as the next test shows.
  m_lv->RezepteErsetzen(m_root, nullptr, 1);

  // LOHN (POLIER), MAT, then the three new lines where the recipe line stood, then NU.
  ASSERT_EQ(m_kasRoot->GetNumChilds(), 6);
  // Only direct children of the root are listed, so POLIER does not appear. Four lines less the
  // recipe line plus three new ones make six.
  const char* expected[] = {"LOHN", "MAT", "NU", "MAT", "LOHN", "NU"};
  const double rates[] = {7, 8, 9};
  for (int i = 0; i < 6; ++i) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(m_kasRoot->GetChildAt(i));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->GetKostenArt(), nullptr);
    EXPECT_EQ(line->GetKostenArt()->GetKas(), expected[i]) << i;
    // Indexes 2 to 4 are the new lines, so rates[i - 2] pairs index 2 with 7, 3 with 8 and 4 with
    // 9. Each takes the quantity 4 from the recipe line, not the 1, 2 or 3 given with the
    // component.
    if (i >= 2 && i <= 4) {
      EXPECT_EQ(line->GetRezept(), nullptr);
      EXPECT_DOUBLE_EQ(ZRNumber(line->GetMenge()).GetRawValue(), 4) << i;
      EXPECT_TRUE(ZRCurrencyNumber(line->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(rates[i - 2]), "EUR")) << i;
    }
  }
  // The last line is still the same object; it has only moved from index 3 to 5.
  EXPECT_EQ(m_kasRoot->GetChildAt(5), m_chfLine);
}

TEST_F(Replace, RecipesAreReplacedThroughTheMapOrTheLineGoes) {
  auto* recipe = m_recipes->AddRezept("R2", "9.02");
  ZRLV::RezeptMap map;
  map.SetAt(m_rezept, recipe);
  // Expansion is allowed here too, but a counterpart in the map takes precedence and the line
  // keeps its place with the new recipe.
  m_lv->RezepteErsetzen(m_root, &map, 1);
  EXPECT_EQ(m_rezeptLine->GetRezept(), recipe);

  const std::size_t lines = Lines(m_pos).size();
  m_lv->RezepteErsetzen(m_root, nullptr, 0);
  EXPECT_EQ(Lines(m_pos).size(), lines - 1);
  // Of the four lines below the root only the recipe line has gone.
  EXPECT_EQ(m_kasRoot->GetNumChilds(), 3);
}

class ReplaceTasks : public Replace {
 protected:
  // Makes a schedule with one task per key below a root. Keys may repeat; the tasks are remembered
  // in the order of the keys, so a test addresses them by position.
  ZRTimeSchedule* Schedule(std::initializer_list<const char*> keys) {
    auto* s = new ZRTimeSchedule;
    m_project.AdoptBO(s);
    ZRTimeScheduleItem* root = s->CreateRootItem("ROOT");
    for (const char* k : keys) m_tasks[s].push_back(root->AddChild(k));
    return s;
  }
  std::map<ZRTimeSchedule*, std::vector<ZRTimeScheduleItem*>> m_tasks;
};

TEST_F(ReplaceTasks, ExchangeFindsTasksByKeyTheLaterOfTwoWins) {
  ZRTimeSchedule* oldSchedule = Schedule({"A", "B"});
  ZRTimeSchedule* newSchedule = Schedule({"A", "C", "A"});
  m_pos->SetTsItemPtr(m_tasks[oldSchedule][0]);
  m_pos2->SetTsItemPtr(m_tasks[oldSchedule][1]);
  m_group->SetTsItemPtr(m_tasks[oldSchedule][0]);

  m_lv->VorgaengeAustauschen(newSchedule);
  // Key "A" occurs in the new schedule at positions 0 and 2, and the later one is taken. "B"
  // doesn't occur there, so m_pos2 loses its reference.
  EXPECT_EQ(m_pos->GetTsItemPtr(), m_tasks[newSchedule][2]);
  EXPECT_EQ(m_group->GetTsItemPtr(), m_tasks[newSchedule][2]);
  EXPECT_FALSE(m_pos2->HasTsItemPtr());
}

// Unlike with cost types, null and missing differ here: t[0] becomes t[3], t[1] is mapped to null
// and stays, and t[2] has no entry and is removed.
TEST_F(ReplaceTasks, MapReplacesKeepsOnNullAndRemovesUnmappedTasks) {
  ZRTimeSchedule* s = Schedule({"A", "B", "C", "D"});
  auto& t = m_tasks[s];
  m_pos->SetTsItemPtr(t[0]);
  m_pos2->SetTsItemPtr(t[1]);
  m_group->SetTsItemPtr(t[2]);
  ZRLV::TaskMap map;
  map.SetAt(t[0], t[3]);
  map.SetAt(t[1], nullptr);
  m_lv->VorgaengeErsetzen(m_root, &map);
  EXPECT_EQ(m_pos->GetTsItemPtr(), t[3]);
  EXPECT_EQ(m_pos2->GetTsItemPtr(), t[1]);
  EXPECT_FALSE(m_group->HasTsItemPtr());
}

TEST_F(Replace, PreviousValuesAreRedirectedOnlyWithTheSwitch) {
  ZRLV* vorwert = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  ItemTree vwTree(vorwert);
  ZRLVPosition* oldPrev = vwTree.AddPosition(vwTree.Root(), "1");
  ZRLVPosition* newPrev = vwTree.AddPosition(vwTree.Root(), "2");
  m_pos2->SetVorwertPtr(oldPrev, 1);
  m_pos->SetVorwertPtr(oldPrev, 1);  // has a child: never redirected
  ZRLV::VorwertMap map;
  map.SetAt(oldPrev, newPrev);

  // With the fourth argument 0 even a mapped previous value is left alone; the same map takes
  // effect in the next call, where it is 1.
  m_lv->VorwerteErsetzen(m_root, &map, 0, 0, 0);
  EXPECT_EQ(m_pos2->GetVorwert(), oldPrev);
  m_lv->VorwerteErsetzen(m_root, &map, 0, 1, 1);
  EXPECT_EQ(m_pos2->GetVorwert(), newPrev);
  EXPECT_EQ(m_pos->GetVorwert(), oldPrev);

  // Materialised with redirect: a previous value without counterpart gives
  // way to its copy (none can be made here) and the reference goes.
  m_lv->VorwerteErsetzen(m_root, nullptr, 1, 1, 0);
  EXPECT_EQ(m_pos2->GetVorwert(), nullptr);
  EXPECT_EQ(m_pos->GetVorwert(), oldPrev);  // has a child
}

// A previous value with internal positions, materialised at two positions
// that refer to it: each gets its own copies, numbered below it after the
// move, with an internal level appended to the structure; no OZ twice.
TEST_F(Replace, MaterialisedInternalPositionsAreNumberedBelowTheirNewParent) {
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  Spy(vw)->realLoad = true;
  // The previous-value LV gets the cost structure m_costs of the fixture.
  vw->GetLVGrunddaten()->SetKostenstruktur(m_costs);
  ZRLVItemTree* vwTree = vw->GetLVItemTree();
  auto* source = new ZRLVPosition;
  source->SetOrdnungsZahl("7");
  vwTree->AddChild(ZRLVItem::FromNode(vwTree->GetRoot()), source);
  for (const char* oz : {"7.1", "7.2"}) {
    auto* inner = new ZRLVInternPosition;
    inner->SetOrdnungsZahl(oz);
    vwTree->AddChild(source, inner);
  }
  // Registers the LV as a source of previous values before any position refers to an item in it.
  ASSERT_EQ(m_lv->GetLVGrunddaten()->AddVorwert(vw), 1);
  auto* third = new ZRLVPosition;
  third->SetOrdnungsZahl("01.40");
  m_lv->GetLVItemTree()->AddChild(m_group, third);
  // Two positions share one source, so copies that were shared or numbered the same would show up
  // below.
  for (ZRLVPosition* p : {m_pos2, third}) {
    p->SetVorwertPtr(source, 1);
    ASSERT_EQ(p->GetVorwert(), source);
  }

  m_lv->VorwerteErsetzen(m_root, nullptr, 1, 0, 0);

  ZRStructure* structure = m_lv->GetOZStruktPtr();
  ASSERT_NE(structure, nullptr);
  // Numbers below a position need a level of their own, which the call has to add to the structure
  // of the target LV.
  EXPECT_GE(structure->GetNumLevel(ZRStructure::LEVEL_INTERN), 1);
  std::set<std::string> seen;
  // Walks the whole tree with an explicit stack. Children are pushed from last to first, so the
  // first child is visited first. insert reports false in second when a number was already seen.
  std::vector<ZRNode*> stack{m_lv->GetLVItemTree()->GetRoot()};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node); item && item->IsLVItemPosItem()) {
      EXPECT_TRUE(seen.insert(std::string(item->GetOrdnungsZahl())).second) << "twice: " << item->GetOrdnungsZahl();
    }
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
  for (ZRLVPosition* parent : {m_pos2, third}) {
    const std::string parentOz(parent->GetOrdnungsZahl());
    SCOPED_TRACE(parentOz);
    // Each position holds its own two copies, one for "7.1" and one for "7.2".
    ASSERT_EQ(parent->ZRNode::GetNumChilds(), 2);
    for (int i = 0; i < 2; ++i) {
      auto* inner = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(parent->ZRNode::GetChildAt(i)));
      ASSERT_NE(inner, nullptr);
      const std::string oz(inner->GetOrdnungsZahl());
      // rfind with start 0 can match only at the beginning, so this tests for a prefix. Together
      // with the length check it means that a child of "01.40" starts with "01.40" and goes on
      // after it.
      EXPECT_EQ(oz.rfind(parentOz, 0), 0u) << oz;
      EXPECT_GT(oz.size(), parentOz.size()) << oz;
    }
  }
}

// An offer LV's award data per cost type.
class KartLv : public LvSpyOf<ZRLVAngebot> {
 public:
  // The dictionary lives in the test class, so a test can fill it and look into it directly.
  ZRLVKartenWerteDict dict;
  ZRLVKartenWerteDict* GetKartenWerteDict() override { return &dict; }
};

TEST_F(Replace, AwardDataAreReKeyedPerCostType) {
  auto* lv = m_project.Adopt(new KartLv);
  ZRLVKartDaten mat(m_mat), nu(m_nu);
  lv->dict.SetAt(m_mat, &mat);
  lv->dict.SetAt(m_nu, &nu);
  ZRKostenart* bau = CostType("BAU");
  ZRLV::KostenartMap map;
  map.SetAt(m_mat, bau);
  map.SetAt(m_lohn, m_polier);  // no record of LOHN: nothing
  // The record of MAT moves to the key BAU, and its own cost type has to follow, or key and record
  // would disagree. NU has no entry in the map and keeps its record: a missing entry removes
  // nothing here, unlike with cost lines.
  lv->ReplaceKostenartenWerte(&map);
  ASSERT_EQ(lv->dict.GetCount(), 2);
  EXPECT_FALSE(lv->dict.Find(m_mat));
  ASSERT_TRUE(lv->dict.Find(bau));
  EXPECT_EQ(lv->dict.GetAt(bau), &mat);
  EXPECT_EQ(mat.GetKostenart(), bau);
  EXPECT_EQ(lv->dict.GetAt(m_nu), &nu);
  // No map means no change, whereas a null map empties the cost tree in
  // KostenStundenartenErsetzen.
  lv->ReplaceKostenartenWerte(nullptr);
  EXPECT_EQ(lv->dict.GetCount(), 2);
}

TEST_F(Replace, NothingChangesWhileTheLvMayNotBeChanged) {
  ZRGLD gld;
  m_lv->SetActiveGLDPtr(&gld);
  const std::vector<std::string> before = Kas(m_pos);
  // Without the active breakdown, these two calls would remove every line below the root, as the
  // tests above show, so an unchanged tree proves that they were refused.
  m_lv->KostenStundenartenErsetzen(m_root, nullptr, 0, 0, 0);
  m_lv->RezepteErsetzen(m_root, nullptr, 0);
  EXPECT_EQ(Kas(m_pos), before);
  EXPECT_EQ(m_rezeptLine->GetRezept(), m_rezept);
  // gld is a local object and ends with this test, while m_lv lives on in the fixture, so the
  // pointer has to be taken back first.
  m_lv->SetActiveGLDPtr(nullptr);
}

}  // namespace
}  // namespace korvel::test::lv_replace_test
