// The previous-value evaluation: what the items of an LV draw from the
// positions of its previous-value LV (quantity in the previous-value
// position's terms, costs weighted by the factor-free quantity, hours per
// main hour cost type), the rows per position and per unit, and the sums of
// marked groups placed where the group closes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "common/ItemFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExVw.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/ZRMasterData.h"

namespace evaluation_previous_values_test {

using namespace korvel::test;

namespace {

// Part of the cost total unless the code holds an 'X'; records every code asked.
class CostTotalCalc : public ZRLVCalculations {
 public:
  // Codes are kept in the order they were asked, so back() is the one belonging to the last
  // reference evaluated.
  std::vector<std::string> codes;
  // Only the code decides here; the item and the flag are ignored. A code with an 'X' anywhere
  // answers 0x2 instead of 0x1, and the evaluation then drops that reference.
  long GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem*, unsigned char) override {
    codes.push_back(code);
    return code.find('X') == std::string::npos ? 0x1 : 0x2;
  }
};

// A position referencing a previous-value position with the values the test sets.
class RefPos : public ZRLVPosition {
 public:
  // Stays null for an item that refers to nothing; such an item must produce no row.
  ZRLVLeistungsItem* vorwert = nullptr;
  ZRNumber menge, factor, hoursPerUnit;
  // 'M' multiplies the item's quantity by the factor, 'L' divides by it: 10 with 'M' 2 gives 20, 4
  // with 'L' 4 gives 1.
  char factorType = 'M';
  bool zulage = false;
  int inFilter = 1;
  ZRString code = "NNNNNNNNNNN";
  ZRLVKostenTable costs{8}, kas{8};
  ZRLVLeistungsItem* GetVorwert() const override { return vorwert; }
  ZRFormulaNumber GetMenge(unsigned char) override { return ZRFormulaNumber(menge); }
  ZRNumber GetVorwertFaktorLeistung() override { return factor; }
  char GetVorwertFaktorLeistungTyp() override { return factorType; }
  int IsZulage() override { return zulage ? 1 : 0; }
  int IsInFilter() const override { return inFilter; }
  ZRString GetPosArtsAsString() override { return code; }
  // The same table is returned for every category and quantity type, and the position keeps
  // ownership of it.
  ZRLVKostenTable* GetKosten(int, MengenTyp) override { return &costs; }
  ZRLVKostenTable* GetKASMengen(int, MengenTyp) override { return &kas; }
  ZRNumber GetStundenProEinheit(ZRKostenart*, ZRGLDItem*) override { return hoursPerUnit; }
};

// An LV with its own tree over a root the test fills.
struct TreeOf {
  // The tree stores the address of the root member, so a TreeOf must stay where it was built. The
  // tests therefore hold it through unique_ptr.
  explicit TreeOf(ZRLV* lv) : lv(lv), tree(new ZRLVItemTree(lv)) {
    root.SetLv(lv);
    tree->SetRoot(&root);
    lv->SetLVItemTree(tree);
  }
  // The LV lets go of the tree before it is deleted. The root is a member and is destroyed only
  // after this body.
  ~TreeOf() {
    lv->SetLVItemTree(nullptr);
    delete tree;
  }
  ZRLV* lv;
  ZRLVRoot root;
  ZRLVItemTree* tree;
};

class PreviousValuesTest : public ItemFixture {
 protected:
  // The evaluation needs all of this wired up: the calculations that classify codes, a tree for
  // each of the two LVs, and the second LV registered as previous-value LV of the first.
  PreviousValuesTest() {
    m_lohn = Held(new ZRKostenart);
    m_lohn->SetKey("LOHN");
    m_lohn->SetArt(ZRKostenart::KIND_STUNDEN);
    m_mat = Held(new ZRKostenart);
    m_mat->SetKey("MAT");
    m_lvr = m_project.Adopt(new ZRLV);
    m_vwLv = m_project.AddAnyLV(LvKind::Vorwert, "VW");
    m_lvr->SetLVCalculations(&m_calc);
    m_ref = std::make_unique<TreeOf>(m_lvr);
    m_vw = std::make_unique<TreeOf>(m_vwLv);
    EXPECT_TRUE(m_lvr->GetLVGrunddaten()->AddVorwert(m_vwLv));
  }
  // The trees go first because the positions' tables use the cost types as keys. The calculations
  // are detached because m_calc is a member here and is destroyed before the base fixture, while
  // the LV would still point to it.
  ~PreviousValuesTest() override {
    m_ref.reset();
    m_vw.reset();
    m_lvr->SetLVCalculations(nullptr);
    for (ZRKostenart* k : m_held) k->Delete();
  }
  // Takes a reference and remembers the cost type, so that the destructor can dispose of it after
  // the trees are gone.
  ZRKostenart* Held(ZRKostenart* k) {
    k->IncrRefCounter();
    m_held.push_back(k);
    return k;
  }
  // Flag 42 is the mark that makes the evaluation add sum rows for a group. It is read back at
  // once, so a refused flag fails here and not later as a puzzling row list.
  ZRLVGroup* Group(ZRLVItem* parent, const char* oz, bool marked) {
    auto* g = new ZRLVGroup;
    g->SetOrdnungsZahl(oz);
    parent->AddChild(g);
    if (marked) {
      EXPECT_TRUE(g->SetFlag(42, '1'));
      EXPECT_EQ(g->GetFlag(42), 1);
    }
    return g;
  }
  ZRLVPosition* VwPos(ZRLVItem* parent, const char* oz) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    parent->AddChild(p);
    return p;
  }
  // Stores the material costs per unit and 0.5 labour hours per unit. The 1 in the hours table is
  // not the figure that ends up in the results: a surcharge item with quantity 7 contributes 3.5
  // hours, not 7.
  RefPos* Ref(ZRLVItem* parent, ZRLVLeistungsItem* vorwert, double menge, double mat) {
    auto* p = new RefPos;
    parent->AddChild(p);
    p->vorwert = vorwert;
    p->menge = ZRNumber(menge);
    p->costs.SetAt(ZRLVKostenartKey(m_mat, nullptr, ZRString()), ZRExtendedNumber(mat));
    p->kas.SetAt(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(1));
    p->hoursPerUnit = ZRNumber(0.5);
    return p;
  }
  // The rows as "OZ:type".
  static std::vector<std::string> Rows(ZRLVExVw& ex) {
    // The expected lists use type 0 for a position's totals, 1 for its values per unit, 2 for a
    // marked group's sum and 3 for the sum line that follows it. A row without an item prints "-".
    std::vector<std::string> out;
    for (ZRModelObject* o : *ex.GetAuswertungsItemArray()) {
      auto* row = static_cast<ZRvorwertItem*>(o);
      out.push_back(std::string(row->GetItemPtr() ? row->GetItemPtr()->GetOrdnungsZahl() : ZRString("-")) + ":" +
                    std::to_string(row->GetTyp()));
    }
    return out;
  }
  // A missing table and a missing key both come back as an empty number, which Text keeps apart
  // from 0.
  ZRNumber Value(ZRvorwertItem* row, ZRKostenart* k, bool hours) {
    ZRLVKostenTable* t = hours ? row->GetQuantities() : row->GetCosts();
    const ZRExtendedNumber* v = t ? t->FindValue(ZRLVKostenartKey(k, nullptr, ZRString())) : nullptr;
    return v ? ZRNumber(*v) : ZRNumber();
  }

  CostTotalCalc m_calc;
  ZRLV* m_lvr = nullptr;
  ZRLV* m_vwLv = nullptr;
  std::unique_ptr<TreeOf> m_ref, m_vw;
  ZRKostenart* m_lohn = nullptr;
  ZRKostenart* m_mat = nullptr;
  std::vector<ZRKostenart*> m_held;
};

// Comparing text with six decimals hides tiny floating-point differences, so 50.0 / 30 matches as
// "1.666667", while an empty number never equals "0.000000".
std::string Text(const ZRNumber& n) { return n.IsEmpty() ? "<empty>" : std::to_string(n.ToDouble()); }

}  // namespace

TEST_F(PreviousValuesTest, QuantitiesCostsAndHoursPerReferencedPosition) {
  ZRLVGroup* g1 = Group(&m_vw->root, "1", true);
  ZRLVPosition* vp1 = VwPos(g1, "1.1");
  ZRLVPosition* vp2 = VwPos(g1, "1.2");
  ZRLVGroup* g2 = Group(&m_vw->root, "2", false);
  ZRLVPosition* vp3 = VwPos(g2, "2.1");
  VwPos(g2, "2.2");  // referenced by nobody: no rows

  // 10 and 5 with factor "M" 2 give 30; costs weighted by 10 and 5.
  RefPos* x1 = Ref(&m_ref->root, vp1, 10, 3);
  x1->factor = ZRNumber(2);
  RefPos* x2 = Ref(&m_ref->root, vp1, 5, 4);
  x2->factor = ZRNumber(2);
  // A surcharge item adds no quantity but its costs.
  RefPos* surcharge = Ref(&m_ref->root, vp2, 7, 2);
  surcharge->zulage = true;
  // Inside an alternative group nothing is drawn.
  ZRLVGroup* alt = Group(&m_ref->root, "A", false);
  ASSERT_TRUE(alt->SetFlag(40, 'A'));
  // Quantity and costs of 100 would swamp the 1 and 4 expected for this position if the reference
  // were drawn after all.
  Ref(alt, vp3, 100, 100);
  // Not part of the cost total: skipped.
  Ref(&m_ref->root, vp3, 100, 100)->code = "NNNNNNNNNNX";
  // A short code (ten characters, as order and previous-value LVs build them) counts.
  RefPos* shortCode = Ref(&m_ref->root, vp3, 4, 1);
  shortCode->code = "NNNNNNNNNN";
  shortCode->factorType = 'L';
  shortCode->factor = ZRNumber(4);  // 4 / 4 = 1; costs weighted by 1 * 4
  // A 'B' at the twelfth place reads as 'N'.
  Ref(&m_ref->root, vp3, 0, 0)->code = "NNNNNNNNNNNB";

  ZRLVExVw ex(&m_ref->root);
  ex.CreateAuswertungsItemArray();
  // This works because the reference with the 'B' is the last one added and so the last one asked
  // about.
  EXPECT_EQ(m_calc.codes.back(), "NNNNNNNNNNNN");
  // Rows follow the order of the previous-value tree, not that of the references. Group 1 closes
  // when group 2 is reached, so its two sum rows stand before the rows of 2.1.
  EXPECT_EQ(Rows(ex), (std::vector<std::string>{"1.1:0", "1.1:1", "1.2:0", "1.2:1", "1:2", "2:3", "2.1:0", "2.1:1"}));
  auto row = [&](int i) { return static_cast<ZRvorwertItem*>(ex.GetAuswertungsItemArray()->GetAt(i)); };

  struct Case {
    const char* name;
    ZRNumber value, expected;
  };
  // The group sums build on the position rows: costs 50 + 14 = 64, hours 15 + 3.5 = 18.5. The
  // per-unit row divides by the quantity with the factor in it: 50 / 30 for costs and 15 / 30 for
  // hours.
  const Case cases[] = {
      {"vp1 quantity", row(0)->GetMenge(), ZRNumber(30)},
      {"vp1 costs 3 x 10 + 4 x 5", Value(row(0), m_mat, false), ZRNumber(50)},
      {"vp1 hours 0.5 x 20 + 0.5 x 10", Value(row(0), m_lohn, true), ZRNumber(15)},
      {"vp1 costs per unit", Value(row(1), m_mat, false), ZRNumber(50.0 / 30)},
      {"vp1 hours per unit", Value(row(1), m_lohn, true), ZRNumber(0.5)},
      {"surcharge: quantity 0", row(2)->GetMenge(), ZRNumber(0)},
      {"surcharge: its costs count", Value(row(2), m_mat, false), ZRNumber(14)},
      {"quantity 0: the per-unit row has no costs", Value(row(3), m_mat, false), ZRNumber()},
      {"marked group: quantity", row(4)->GetMenge(), ZRNumber(30)},
      {"marked group: costs", Value(row(4), m_mat, false), ZRNumber(64)},
      {"marked group: hours, the surcharge's 0.5 x 7 among them", Value(row(4), m_lohn, true), ZRNumber(18.5)},
      {"sum line: costs", Value(row(5), m_mat, false), ZRNumber(64)},
      {"short code: quantity 4 / 4 plus 0", row(6)->GetMenge(), ZRNumber(1)},
      {"short code: costs 1 x 4", Value(row(6), m_mat, false), ZRNumber(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(c.value), Text(c.expected));
  }
  // Value cannot tell a missing table from a missing key, so this checks that the row has no cost
  // table at all.
  EXPECT_EQ(row(3)->GetCosts(), nullptr);
  // The sum line names the group that closed the marked one.
  EXPECT_EQ(row(5)->GetItemPtr(), g2);
  (void)vp2;
}

TEST_F(PreviousValuesTest, MarkedGroupsCloseAtTheNextGroupOfTheirLevelOrAtTheEnd) {
  struct Case {
    const char* name;
    bool outerMarked, innerMarked;
    std::vector<std::string> expected;
  };
  // No later group follows, so marked groups stay open until the walk ends. Each type 3 row then
  // names 1.2.1, the last item reached, and an unmarked group adds no sum rows.
  const Case cases[] = {
      {"both marked: inner closes at the end before outer", true, true,
       {"1.1:0", "1.1:1", "1.2.1:0", "1.2.1:1", "1.2:2", "1.2.1:3", "1:2", "1.2.1:3"}},
      {"only the outer", true, false, {"1.1:0", "1.1:1", "1.2.1:0", "1.2.1:1", "1:2", "1.2.1:3"}},
      {"none", false, false, {"1.1:0", "1.1:1", "1.2.1:0", "1.2.1:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both old trees must be gone before new ones are built. Assigning directly would run the old
    // destructor after the new constructor, and it would set the LV's tree back to null.
    m_vw.reset();
    m_ref.reset();
    m_vw = std::make_unique<TreeOf>(m_vwLv);
    m_ref = std::make_unique<TreeOf>(m_lvr);
    ZRLVGroup* outer = Group(&m_vw->root, "1", c.outerMarked);
    ZRLVPosition* a = VwPos(outer, "1.1");
    ZRLVGroup* inner = Group(outer, "1.2", c.innerMarked);
    ZRLVPosition* b = VwPos(inner, "1.2.1");
    Ref(&m_ref->root, a, 1, 1);
    Ref(&m_ref->root, b, 2, 1);
    ZRLVExVw ex(&m_ref->root);
    ex.CreateAuswertungsItemArray();
    EXPECT_EQ(Rows(ex), c.expected);
  }
}

TEST_F(PreviousValuesTest, AFilteredLvWalksThePreviousValueTreeCopies) {
  ZRLVPosition* vp = VwPos(Group(&m_vw->root, "1", true), "1.1");
  RefPos* x = Ref(&m_ref->root, vp, 10, 3);
  Ref(&m_ref->root, vp, 5, 3)->inFilter = 0;  // outside the filter: nothing drawn
  m_lvr->SetFilterState(1);
  m_lvr->GenerateVorwertTreeCopys();
  ASSERT_EQ(m_lvr->GetVorwertTreeCopies().GetSize(), 1);
  // The map leads from an original item to its copy; the result is a pointer to the stored entry,
  // null if there is none.
  ZRLVItem** copy = m_lvr->GetVorwertReplaceMap().FindValue(vp);
  ASSERT_NE(copy, nullptr);
  // In the filtered LV the items refer to the copies.
  x->vorwert = dynamic_cast<ZRLVLeistungsItem*>(*copy);
  {
    // The inner scope ends the evaluation before the reference is switched back and the filter is
    // lifted.
    ZRLVExVw ex(&m_ref->root);
    ex.CreateAuswertungsItemArray();
    EXPECT_EQ(Rows(ex), (std::vector<std::string>{"1.1:0", "1.1:1", "1:2", "1.1:3"}));
    auto* row = static_cast<ZRvorwertItem*>(ex.GetAuswertungsItemArray()->GetAt(0));
    EXPECT_EQ(row->GetItemPtr(), *copy);
    // The quantity is 10, not 15, because the second reference lies outside the filter.
    EXPECT_EQ(Text(row->GetMenge()), Text(ZRNumber(10)));
  }
  // The position must point to the original again before the filter is undone, or it would still
  // refer to a copy.
  x->vorwert = vp;
  m_lvr->RestoreVorwertReferences();
  m_lvr->SetFilterState(0);
}

TEST_F(PreviousValuesTest, AnLvWithoutReferencesOrPreviousValueTreesHasNoRows) {
  VwPos(Group(&m_vw->root, "1", true), "1.1");
  // The previous-value LV has a marked group and a position, yet without a reference not even the
  // group's sum rows appear.
  Ref(&m_ref->root, nullptr, 3, 3);
  ZRLVExVw ex(&m_ref->root);
  ex.CreateAuswertungsItemArray();
  EXPECT_EQ(ex.GetAuswertungsItemArray()->GetSize(), 0);
  // A null start item is allowed and leaves the array present but empty.
  ZRLVExVw none(nullptr);
  none.CreateAuswertungsItemArray();
  EXPECT_EQ(none.GetAuswertungsItemArray()->GetSize(), 0);
}

}  // namespace evaluation_previous_values_test
