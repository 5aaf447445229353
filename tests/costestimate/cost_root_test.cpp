// The cost-estimate root: its calc items per mode, the values it answers,
// the sum of limit values, the merge of another root's lines, and the
// calculation of the cost estimate over its tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "calc/ZRLVCalcKostenAnsatz.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "items/ZRLVException.h"
#include "order/ZRLVAuftrag.h"
#include "common/RoundTrip.h"
#include "platform/ZRDatabase.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRModelObject.h"
#include "common/ScopedSwitch.h"

namespace costestimate_cost_root_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// A missing table and a missing key both come back as a default ZRNumber. Since that is empty and
// an entered 0 is not, a test that must tell the two apart asks IsEmpty before it compares raw
// values, as the recipe test does for cost type B.
ZRNumber ValueOf(ZRLVKostenTable* t, const ZRLVKostenartKey& key) {
  const ZRExtendedNumber* v = t ? t->FindValue(key) : nullptr;
  return v ? ZRNumber(*v) : ZRNumber();
}

// Cost roots are tried out on the fixture's second position, so the first position's estimate
// stays as a merge target and for comparison. The LV kind is a constructor argument because
// CostRootOverTime runs the same helpers on an offer LV. The calculation strategy m_calcs is the
// offer one for either kind.
class CostRoot : public CostFixture {
 protected:
  explicit CostRoot(LvKind kind = LvKind::Plain) : CostFixture(kind) {}
  // A fresh root on the second position.
  ZRLVKostenAnsatzRoot* NewRoot() {
    auto* root = new ZRLVKostenAnsatzRoot;
    // The link is set in both directions: the position must know its tree, and the root must know
    // its position, because a root without one has no LV and calculates nothing. A further call
    // puts a new root on the same position, so the loops below fetch their root and lines anew in
    // each pass.
    m_pos2->SetKostenAnsatzTree(root);
    root->SetPosition(m_pos2);
    return root;
  }
  // A leaf with quantity, factor type and factor.
  ZRLVKostenAnsatzItem* Leaf(ZRLVKostenAnsatzItem* parent, ZRKostenart* k, double q, unsigned char type,
                             const ZRNumber& faktor) {
    // With type 'F' and an empty factor the quantity goes in unweighted: 2 at a rate of 10 gives
    // costs of 20. Tests that are not about factors pass ZRNumber() for that reason.
    ZRLVKostenAnsatzItem* line = Line(parent, k);
    line->SetMenge(ZRNumber(q), 0);
    line->SetFaktorType(type);
    line->SetFaktor(faktor);
    return line;
  }
  // This only marks the line. The marks take effect once the LV itself is filtered by
  // SetFilterState(1), so a test sets both and puts the LV's state back to 0 when it is done.
  static void InFilter(ZRLVItem* item, bool in) {
    item->SetTreeFilterState(2);
    item->SetConditionFilterState(in ? 1 : 0);
  }
  ZRAngebotLVCalculations m_calcs;
};

}  // namespace

// ---- the root and its calc items ----------------------------------------------------------------

TEST_F(CostRoot, RegisteredUnderTheLineWithItsNumber) {
  EXPECT_EQ(theClassManager.GetNumber("ZRLVKostenAnsatzRoot"), 5340);
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLVKostenAnsatzRoot"), "ZRLVKostenAnsatzItem");
  EXPECT_EQ(theClassManager.GetNumber("ZRLVKostenAnsatzItem"), 4727);
  EXPECT_EQ(m_kasRoot->IsLVItemKostenAnsatzRoot(), 1);
  EXPECT_EQ(m_lohnLine->IsLVItemKostenAnsatzRoot(), 0);
}

TEST_F(CostRoot, CalcItemsAreMadeOncePerModeAndValuesAreTheCurrentModes) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVCalcItem* two = root->GetCalculation(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(root->GetCalculation(2), two);
  ASSERT_NE(root->GetCalcArraySmartPtr(), nullptr);
  // The array is indexed by calculation mode and grows just far enough: asking for mode 2 makes it
  // three long, with places 0 and 1 still null. Code that walks the array has to expect null
  // places.
  EXPECT_EQ(root->GetCalcArraySmartPtr()->GetCalcArray()->GetSize(), 3);
  EXPECT_EQ(root->GetCalcArraySmartPtr()->GetAt(0), nullptr);

  Leaf(root, m_nu, 2, 'F', ZRNumber())->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  root->CalcKosten(&m_calcs, 0, 3);
  ZRLVKostenTable* costs = root->GetKosten(0, 1);
  ASSERT_NE(costs, nullptr);
  // Other arguments lead to the same table, because the mode is taken from the LV and not from
  // these two numbers. The 20 is quantity 2 times rate 10, entered for mode 0.
  EXPECT_EQ(root->GetKosten(1, 5), costs);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(costs, ZRLVKostenartKey(m_nu, nullptr, ""))), 20);
  // Another mode has its own calc item and, before it is calculated, no values.
  m_lv->SetCalculationMode(2);
  // The calc item of mode 2 has existed since the start of the test, yet it answers null. Asking
  // for a calc item does not make its tables; a calculation in that mode does.
  EXPECT_EQ(root->GetKosten(0, 1), nullptr);
  m_lv->SetCalculationMode(0);
}

TEST_F(CostRoot, WithoutPositionNothingIsCalculated) {
  // This root is given no position, so GetLv has nothing to answer from. The runs below must turn
  // back before they make a calc item, which is why even the holder is still null afterwards and
  // not merely empty.
  ZRLVKostenAnsatzRoot root;
  EXPECT_EQ(root.GetLv(), nullptr);
  EXPECT_EQ(root.GetCalculation(-1), nullptr);
  Leaf(&root, m_nu, 2, 'F', ZRNumber());
  root.CalcKosten(&m_calcs, 0, 3);
  root.CalcKASMengen(&m_calcs, 0);
  EXPECT_EQ(root.GetCalcArraySmartPtr(), nullptr);
  EXPECT_EQ(root.GetKosten(0, 0), nullptr);
  EXPECT_EQ(root.GetBASMengen(0, 0), nullptr);
}

TEST_F(CostRoot, GoingRootUnhooksItselfOnlyWhileItIsThePositionsTree) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  delete root;
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree(), nullptr);

  ZRLVKostenAnsatzRoot* kept = NewRoot();
  // This second root names the same position, but the position's tree is still `kept`. The
  // destructor therefore has to compare before it clears the position's pointer; clearing it
  // regardless would cut a living estimate off from its position.
  auto* other = new ZRLVKostenAnsatzRoot;
  other->SetPosition(m_pos2);
  delete other;
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree(), kept);
}

TEST_F(CostRoot, HolderIsRetainedAndCopiesKeepEmptyModesEmpty) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  Leaf(root, m_nu, 3, 'F', ZRNumber())->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  // Calculating in mode 2 gives a holder with a filled place behind two empty ones, which is the
  // layout the copy has to reproduce without making calc items for modes 0 and 1.
  m_lv->SetCalculationMode(2);
  root->CalcKosten(&m_calcs, 0, 3);

  ZRLVKostenAnsatzRoot copy;
  copy.SetPosition(m_pos2);
  // The result does not say whether values arrived. Copying from itself gives 0, while copying
  // from a plain line gives 1 and still leaves the copy without a holder. Only a source root with
  // calculated values fills it.
  EXPECT_EQ(copy.CopyCalcValues(copy), 0);
  EXPECT_EQ(copy.CopyCalcValues(*m_lohnLine), 1);
  EXPECT_EQ(copy.GetCalcArraySmartPtr(), nullptr);
  EXPECT_EQ(copy.CopyCalcValues(*root), 1);
  ZRLVCalcValuesOfLVItem* holder = copy.GetCalcArraySmartPtr();
  ASSERT_NE(holder, nullptr);
  // Modes 0 and 1 were never calculated: their places stay empty.
  EXPECT_EQ(holder->GetAt(0), nullptr);
  EXPECT_EQ(holder->GetAt(1), nullptr);
  ASSERT_NE(holder->GetAt(2), nullptr);
  // The copied calc item is an object of its own, so a later run on the source root does not
  // change the copy. The 30 below is quantity 3 times rate 10.
  EXPECT_NE(holder->GetAt(2), root->GetCalculation(2));
  EXPECT_DOUBLE_EQ(Raw(ValueOf(copy.GetKosten(0, 0), ZRLVKostenartKey(m_nu, nullptr, ""))), 30);

  // Sharing a holder retains it; setting it again changes nothing.
  ZRLVKostenAnsatzRoot sharer;
  sharer.SetCalcArraySmartPtr(holder);
  sharer.SetCalcArraySmartPtr(holder);
  // One reference belongs to `copy` and one to `sharer`, although the sharer was given the holder
  // twice. If the repeated call counted again, the single release below would leave 2 and the
  // holder would outlive both roots.
  EXPECT_EQ(holder->GetRefCount(), 2);
  sharer.SetCalcArraySmartPtr(nullptr);
  EXPECT_EQ(holder->GetRefCount(), 1);
  m_lv->SetCalculationMode(0);
}

// ---- limit values --------------------------------------------------------------------------------

TEST_F(CostRoot, LimitSumTakesLimitsOrValuesInKAW) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  // Without lines the sum is empty, not 0, so a caller can tell that there is no limit from a
  // limit of nothing.
  EXPECT_TRUE(root->GetSummeGrenzwert(false).IsEmpty());
  ZRLVKostenAnsatzItem* a = Line(root, m_lohn);
  a->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(500), "CHF"), 1, false);
  ZRLVKostenAnsatzItem* b = Line(root, m_mat);
  b->SetWert(ZRExtendedNumber(ZRNumber(100)));
  Line(root, m_nu);  // neither limit nor value
  // Each line gives its limit if it has one and otherwise its value: 500 CHF converted at kChfRate
  // from the first, 100 from the second. The third has neither and adds nothing.
  EXPECT_DOUBLE_EQ(Raw(root->GetSummeGrenzwert(false)), 500 * kChfRate + 100);

  InFilter(a, false);
  InFilter(b, true);
  EXPECT_DOUBLE_EQ(Raw(root->GetSummeGrenzwert(true)), 500 * kChfRate + 100);  // the LV is not filtered
  m_lv->SetFilterState(1);
  // The filter counts only when the argument asks for it and the LV is filtered. Then line a drops
  // out and 100 remains. The two neighbouring checks hold one of these conditions back each and
  // get the full sum.
  EXPECT_DOUBLE_EQ(Raw(root->GetSummeGrenzwert(true)), 100);
  EXPECT_DOUBLE_EQ(Raw(root->GetSummeGrenzwert(false)), 500 * kChfRate + 100);
  m_lv->SetFilterState(0);
}

// ---- merge ---------------------------------------------------------------------------------------

TEST_F(CostRoot, MergeRefusesMismatchedTreesAndChangesNothing) {
  // A main line whose value is not its own share.
  ZRLVKostenAnsatzRoot other;
  // The main line carries 120 while its sub line accounts for only 20, so the value cannot be
  // passed on as that of its sub lines. Merge answers such a tree with 9849 instead of 0, and the
  // child count shows that no line was appended before the check.
  ZRLVKostenAnsatzItem* main = Line(&other, m_lohn);
  main->SetWert(ZRExtendedNumber(ZRNumber(120)));
  Line(main, m_polier)->SetWert(ZRExtendedNumber(ZRNumber(20)));
  const int before = m_kasRoot->GetNumChilds();
  EXPECT_EQ(m_kasRoot->Merge(&other), 9849);
  EXPECT_EQ(m_kasRoot->GetNumChilds(), before);

  // A main line without sub lines onto a line of its cost type that has some.
  ZRLVKostenAnsatzRoot flat;
  ZRLVKostenAnsatzItem* lohn = Line(&flat, m_lohn);
  lohn->SetWert(ZRExtendedNumber(ZRNumber(50)));
  // The actual cost of 7 serves as a probe. After the refusal with 9848 it must not have reached
  // the LOHN line of this tree, which shows that the checks are finished before the first value is
  // added.
  lohn->SetIstKosten(ZRNumber(7));
  EXPECT_EQ(m_kasRoot->Merge(&flat), 9848);
  EXPECT_EQ(m_kasRoot->GetNumChilds(), before);
  EXPECT_EQ(m_lohnLine->GetNumChilds(), 1);
  EXPECT_TRUE(m_lohnLine->GetIstKosten().IsEmpty());
  EXPECT_EQ(flat.GetNumChilds(), 1);

  // The same line with value 0 takes no part in the checks and is added in.
  lohn->SetWert(ZRExtendedNumber(ZRNumber(0)));
  // With value 0 the same line passes although its counterpart still has a sub line. The 7 is now
  // added to the existing LOHN line and no line is appended, so the child count stays as it was.
  EXPECT_EQ(m_kasRoot->Merge(&flat), 0);
  EXPECT_DOUBLE_EQ(Raw(m_lohnLine->GetIstKosten()), 7);
  EXPECT_EQ(m_kasRoot->GetNumChilds(), before);
  EXPECT_EQ(m_kasRoot->Merge(nullptr), 0);
}

TEST_F(CostRoot, MergeAppendsUnknownCostTypesAndFillsTheLastLineOfAType) {
  ZRKostenart* ger = CostType("GER");
  ZRKostenart* gerSub = CostType("GERS", 0, ger);
  // Both cost types are stored before the LV is saved. The reloaded main line is asked for its
  // cost type further down, and that can only be found again over the new connection if its row
  // exists.
  m_project.GetDatabase()->Save(ger);
  m_project.GetDatabase()->Save(gerSub);
  ZRLVKostenAnsatzRoot other;
  ZRLVKostenAnsatzItem* main = Line(&other, ger);
  ZRLVKostenAnsatzItem* sub = Line(main, gerSub);
  sub->SetMenge(ZRNumber(4), 0);
  ZRLVKostenAnsatzItem* mat = Line(&other, m_mat);
  mat->SetIstKosten(ZRNumber(3));
  mat->SetWert(ZRExtendedNumber(ZRNumber(10)));

  // This tree: MAT as a sub line of LOHN first, the main MAT line later.
  ZRLVKostenAnsatzItem* early = Line(m_lohnLine, m_mat);
  const int before = m_kasRoot->GetNumChilds();
  ASSERT_EQ(m_kasRoot->Merge(&other), 0);
  // Only GER is new to this tree, so exactly one line is added, at index `before`. The MAT line of
  // the other tree goes into an existing line instead.
  ASSERT_EQ(m_kasRoot->GetNumChilds(), before + 1);
  auto* appended = dynamic_cast<ZRLVKostenAnsatzItem*>(m_kasRoot->GetChildAt(before));
  ASSERT_NE(appended, nullptr);
  // The appended lines are copies, sub lines included. `other` lives on the stack and goes at the
  // end of the test, so lines shared with it would leave this tree with dangling pointers.
  EXPECT_NE(appended, main);
  EXPECT_EQ(appended->GetKostenArt(), ger);
  ASSERT_EQ(appended->GetNumChilds(), 1);
  auto* copiedSub = dynamic_cast<ZRLVKostenAnsatzItem*>(appended->GetChildAt(0));
  ASSERT_NE(copiedSub, nullptr);
  EXPECT_NE(copiedSub, sub);
  EXPECT_DOUBLE_EQ(Raw(copiedSub->GetMenge()), 4);
  EXPECT_EQ(main->GetNumChilds(), 1);  // the other tree keeps its lines
  // The appended lines are saved with the LV and come back with the tree.
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_lv), 1);
  const ZRPObjId lvId = m_lv->GetObjId();
  const ZRPObjId subId = copiedSub->GetObjId();
  // A second connection has none of the objects made above, so the sub line and its parent can
  // only come from the stored rows. This shows that the copies joined the LV and were not merely
  // hung into the tree in memory.
  auto reopened = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* back = ReloadThroughLv(lvId)(*reopened, subId);
  auto* backSub = dynamic_cast<ZRLVKostenAnsatzItem*>(back);
  ASSERT_NE(backSub, nullptr);
  EXPECT_DOUBLE_EQ(Raw(backSub->GetMenge()), 4);
  auto* backMain = dynamic_cast<ZRLVKostenAnsatzItem*>(backSub->GetParentItem());
  ASSERT_NE(backMain, nullptr);
  EXPECT_EQ(backMain->GetKostenArt() ? backMain->GetKostenArt()->GetKas() : ZRString(), "GER");
  // Of the two MAT lines the one later in pre-order received.
  EXPECT_DOUBLE_EQ(Raw(m_matLine->GetIstKosten()), 3);
  EXPECT_TRUE(early->GetIstKosten().IsEmpty());
}

// ---- KAS quantities and hours ----------------------------------------------------------------------

TEST_F(CostRoot, KasQuantityOfALeafWeighsQuantityByFactorAndAtf) {
  struct Case {
    unsigned char type;
    double faktor;
    double expected;  // 0: nothing entered
  };
  // Quantity 10, factor 4 and ATF 2 give 5 with type 'L' but 20 with type 'F'. With 'L' and factor
  // 0 nothing may be entered at all, so that case expects an empty table and not an entry of 0.
  for (const Case c : {Case{'L', 4, 5}, Case{'F', 4, 20}, Case{'L', 0, 0}}) {
    ZRLVKostenAnsatzRoot* root = NewRoot();
    ZRLVKostenAnsatzItem* line = Leaf(root, m_nu, 10, c.type, ZRNumber(c.faktor));
    line->SetATF(ZRNumber(2));
    root->CalcKASMengen(&m_calcs, 0);
    ZRLVKostenTable* kas = root->GetKASMengen(0, 0);
    ASSERT_NE(kas, nullptr);
    if (c.expected == 0) {
      EXPECT_EQ(kas->GetCount(), 0) << c.type;
    } else {
      EXPECT_DOUBLE_EQ(Raw(ValueOf(kas, ZRLVKostenartKey(line, ""))), c.expected) << c.type;
    }
  }
}

TEST_F(CostRoot, HourLineCountsOnlyHourChildrenButEveryChildIsEntered) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVKostenAnsatzItem* lohn = Line(root, m_lohn);
  Leaf(lohn, m_polier, 2, 'F', ZRNumber());
  Leaf(lohn, m_mat, 3, 'F', ZRNumber());
  root->CalcKASMengen(&m_calcs, 0);
  ZRLVKostenTable* kas = root->GetKASMengen(0, 0);
  // LOHN counts hours, so of its children only POLIER with 2 goes into the main entry; adding MAT
  // as well would give 5. Both children still get an entry under their own key, and the quantity
  // of the main line itself agrees with the 2.
  EXPECT_DOUBLE_EQ(Raw(ValueOf(kas, ZRLVKostenartKey(m_lohn, nullptr, ""))), 2);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(kas, ZRLVKostenartKey(m_lohn, m_polier, ""))), 2);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(kas, ZRLVKostenartKey(m_lohn, m_mat, ""))), 3);
  EXPECT_DOUBLE_EQ(Raw(lohn->GetMenge()), 2);

  // Hours: only hour cost types are entered.
  root->CalcKASStunden(&m_calcs, 0);
  ZRLVKostenTable* hours = root->GetKASStunden(0, 0);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(hours, ZRLVKostenartKey(m_lohn, m_polier, ""))), 2);
  // The entry is missing, not 0. MAT appears among the quantities with 3 but is no hour cost type,
  // so the hour table must not know its key.
  EXPECT_TRUE(ValueOf(hours, ZRLVKostenartKey(m_lohn, m_mat, "")).IsEmpty());
}

TEST_F(CostRoot, RecipeLineEntersItsCostTypesUnderTheirMainKeys) {
  ZRKostenart* a = CostType("A");
  ZRKostenart* b = CostType("B");
  ZRRezept* r = m_recipes->AddRezept("R2", "9.02");
  // The last argument is the quantity that gets entered: 2 times the line quantity 3 gives 6 under
  // A. B is added without it and still gets an entry, with the value 0, so the recipe's cost types
  // can be seen in the table. The line's own key NU gets none.
  r->AddRezeptKostenart(a, ZRNumber(1), ZRNumber(10), "", ZRNumber(2));
  r->AddRezeptKostenart(b, ZRNumber(1), ZRNumber(5));
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVKostenAnsatzItem* line = Line(root, m_nu);
  line->SetRezept(r);
  line->SetMenge(ZRNumber(3), 0);
  root->CalcKASMengen(&m_calcs, 0);
  ZRLVKostenTable* kas = root->GetKASMengen(0, 0);
  ASSERT_NE(kas, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(kas, ZRLVKostenartKey(a, nullptr, ""))), 6);
  const ZRNumber zero = ValueOf(kas, ZRLVKostenartKey(b, nullptr, ""));
  ASSERT_FALSE(zero.IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(zero), 0);
  EXPECT_TRUE(ValueOf(kas, ZRLVKostenartKey(line, "")).IsEmpty());
}

TEST_F(CostRoot, RecipeExpansionTakesAwardAndLimitFactorsWithoutMarkingAnything) {
  ZRKostenart* a = CostType("A", ZRKostenart::KIND_FAKTOR);
  ZRRezept* r = m_recipes->AddRezept("R3", "9.03");
  r->AddRezeptKostenart(a, ZRNumber(1), ZRNumber(100));
  r->AddRezeptKostenart(m_nu, ZRNumber(1));  // no cost: left out
  m_lv->SetKSIVGrenzwertFaktor(a, ZRNumber(0.8));
  m_lv->SetKSIVVergabeFaktor(a, ZRNumber(1.25));
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVKostenAnsatzItem* line = Line(root, m_nu);
  line->SetRezept(r);
  line->SetMenge(ZRNumber(1), 0);
  // The setters above may mark the line and the LV as modified. Both marks are cleared here, after
  // the last setter, so that the checks further down see only what the expansion and the
  // calculation do.
  line->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);

  // With -1 the root gives the calc item of the LV's current mode, the same one that
  // root->CalcKosten fills later.
  auto* calc = dynamic_cast<ZRLVCalcKostenAnsatzRoot*>(root->GetCalculation(-1));
  ASSERT_NE(calc, nullptr);
  std::unique_ptr<ZRLVCalcKostenAnsatzRoot::LineArray> lines =
      calc->GetCalculatedRezeptKostenAnsatzArray(line, m_lv, &m_calcs, 0);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->size(), 1u);
  // This pointer is borrowed from `lines` and is valid only as long as that array lives. There is
  // one line and not two because the recipe's NU entry has no cost.
  ZRLVKostenAnsatzItem* expanded = lines->front().get();
  EXPECT_EQ(expanded->GetKostenArt(), a);
  // The limit is the cost 100 times 0.8, which is 80. The award of 100 below fits 80 times 1.25;
  // taking 1.25 from the cost would give 125. So the award factor works on the limit, not on the
  // cost.
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(expanded->GetGrenzwertDerVergabe()).GetValue()), 80);
  EXPECT_EQ(ZRCurrencyNumber(expanded->GetGrenzwertDerVergabe()).GetCurrency(), "EUR");
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(expanded->GetVergabe()).GetValue()), 100);

  root->CalcKosten(&m_calcs, 0, 3);
  // The calculation writes award, limit and value onto the real line, not just onto the expanded
  // one. These are derived values, so neither the line nor the LV may count as modified; otherwise
  // merely calculating would leave the LV with changes to save.
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(line->GetVergabe()).GetValue()), 100);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(line->GetGrenzwertDerVergabe()).GetValue()), 80);
  EXPECT_DOUBLE_EQ(Raw(line->GetWert()), 100);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(root->GetKosten(0, 0), ZRLVKostenartKey(a, nullptr, ""))), 100);
  EXPECT_FALSE(line->IsModified());
  EXPECT_FALSE(m_lv->IsModified());

  // A recipe without a costed cost type gives no lines.
  ZRRezept* none = m_recipes->AddRezept("R4", "9.04");
  none->AddRezeptKostenart(a, ZRNumber(1));
  line->SetRezept(none);
  // With no costed cost type the answer is null and not an empty array, so a caller has to test
  // the pointer before it asks for the size.
  EXPECT_EQ(calc->GetCalculatedRezeptKostenAnsatzArray(line, m_lv, &m_calcs, 0), nullptr);
}

TEST_F(CostRoot, FilteredLinesAddNothingButBasTestsLeavesOnly) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  InFilter(root, true);
  ZRLVKostenAnsatzItem* lohn = Line(root, m_lohn);
  ZRLVKostenAnsatzItem* polier = Leaf(lohn, m_polier, 2, 'F', ZRNumber());
  polier->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  polier->SetBAS(m_stunde);
  polier->SetBedarfProEinheit(ZRNumber(3));
  // The main line is filtered out while its leaf is in. Costs, quantities and hours stop at the
  // main line and never reach the leaf. The BAS quantities look at the leaf's own state and still
  // enter its 3.
  InFilter(lohn, false);
  InFilter(polier, true);
  m_lv->SetFilterState(1);
  root->CalcKosten(&m_calcs, 0, 3);
  root->CalcKASMengen(&m_calcs, 0);
  root->CalcKASStunden(&m_calcs, 0);
  root->CalcBASMengen(&m_calcs, 0);
  // The tables exist after a filtered run and are merely empty, which is why they can be asked for
  // their count without a null check.
  EXPECT_EQ(root->GetKosten(0, 0)->GetCount(), 0);
  EXPECT_EQ(root->GetKASMengen(0, 0)->GetCount(), 0);
  EXPECT_EQ(root->GetKASStunden(0, 0)->GetCount(), 0);
  const ZRExtendedNumber* bas = root->GetBASMengen(0, 0)->FindValue(m_stunde);
  ASSERT_NE(bas, nullptr);
  EXPECT_DOUBLE_EQ(Raw(*bas), 3);
  m_lv->SetFilterState(0);
  root->CalcKosten(&m_calcs, 0, 3);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(root->GetKosten(0, 0), ZRLVKostenartKey(m_lohn, m_polier, ""))), 20);
}

TEST_F(CostRoot, QuantityTypeNineLeavesThePlainMapsAlone) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVKostenAnsatzItem* line = Leaf(root, m_nu, 4, 'F', ZRNumber());
  line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  root->CalcKASMengen(&m_calcs, 0);
  root->CalcKosten(&m_calcs, 0, 3);
  line->SetMenge(ZRNumber(7), 0);
  // The quantity is now 7, so a run that wrote to the plain maps would leave 7 and 70 there. They
  // must still hold 4 and 40 from the first run with quantity type 0.
  root->CalcKASMengen(&m_calcs, 9);
  root->CalcKosten(&m_calcs, 9, 3);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(root->GetKASMengen(0, 0), ZRLVKostenartKey(line, ""))), 4);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(root->GetKosten(0, 0), ZRLVKostenartKey(line, ""))), 40);
}

TEST_F(CostRoot, RunLeavesNoEmptyEntriesAndReusesItsMaps) {
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVKostenAnsatzItem* a = Leaf(root, m_nu, 2, 'F', ZRNumber());
  a->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "CHF"), 0);
  ZRLVKostenAnsatzItem* b = Leaf(root, m_mat, 1, 'F', ZRNumber());
  auto run = [&] {
    root->CalcKosten(&m_calcs, 0, 3);
    root->CalcKASMengen(&m_calcs, 0);
    root->CalcKASStunden(&m_calcs, 0);
  };
  run();
  ZRLVKostenTable* costs = root->GetKosten(0, 0);
  ZRLVKostenTable* perCurrency = root->GetKostenProCurrency(0, 0);
  ASSERT_NE(costs, nullptr);
  ASSERT_NE(perCurrency, nullptr);
  // The cost table holds amounts converted into the LV's currency, the table per currency the
  // amounts as entered: 20 CHF appear as 20 * kChfRate here and as plain 20 under the key "CHF".
  EXPECT_DOUBLE_EQ(Raw(ValueOf(costs, ZRLVKostenartKey(a, ""))), 20 * kChfRate);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(perCurrency, ZRLVKostenartKey(nullptr, nullptr, "CHF"))), 20);
  // b goes: its entries must not stay behind as empty values.
  b->SetMenge(ZRNumber(), 0);
  run();
  // The tables are refilled in place, so a pointer taken before a run is still good after it. That
  // makes leftovers possible: the key of b was in the table and has to be taken out, not just
  // emptied.
  EXPECT_EQ(root->GetKosten(0, 0), costs);
  EXPECT_EQ(root->GetKostenProCurrency(0, 0), perCurrency);
  for (ZRLVKostenTable* t : {costs, perCurrency, root->GetKASMengen(0, 0), root->GetKASStunden(0, 0)})
    for (int i = 0; i < t->GetCount(); ++i) EXPECT_FALSE(t->GetValueAt(i).IsEmpty());
  EXPECT_TRUE(ValueOf(costs, ZRLVKostenartKey(b, "")).IsEmpty());
}

TEST_F(CostRoot, AnOpenRunEntersTheSameCostsPerCurrency) {
  m_matLine->SetMenge(ZRNumber(2), 0);
  m_chfLine->SetMenge(ZRNumber(3), 0);
  ZRLVKostenAnsatzRoot* other = NewRoot();
  Leaf(other, m_nu, 2, 'F', ZRNumber())->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "CHF"), 0);
  Leaf(other, m_mat, 1, 'F', ZRNumber());
  // Every entry of both roots, as keys and bits, valued outside a run and
  // in one (which asks each currency's type text once).
  auto entries = [&] {
    // The tree number is part of the key because both roots can hold the same cost type and
    // currency; without it one root's entry would replace the other's. Values are kept as bits so
    // that even a rounding difference between the two ways of valuing shows up.
    std::map<std::tuple<const void*, const void*, int, int>, std::uint64_t> all;
    int tree = 0;
    for (ZRLVKostenAnsatzRoot* root : {m_kasRoot, other}) {
      root->CalcKosten(&m_calcs, 0, 3);
      ZRLVKostenTable* t = root->GetKostenProCurrency(0, 0);
      for (int i = 0; t && i < t->GetCount(); ++i) {
        const ZRLVKostenartKey& k = t->GetKeyAt(i);
        all[{k.GetParent(), k.GetKostenart(), k.GetCurrencyIndex(), tree}] =
            std::bit_cast<std::uint64_t>(t->GetValueAt(i).GetRawValue());
      }
      ++tree;
    }
    return all;
  };
  const auto alone = entries();
  ASSERT_GT(alone.size(), 4u);
  // Besides the entry in CHF itself the table has one under the currency type text, and that one
  // holds the converted amount. This is the text a run asks for only once per currency.
  EXPECT_DOUBLE_EQ(Raw(ValueOf(other->GetKostenProCurrency(0, 0),
                               ZRLVKostenartKey(nullptr, nullptr,
                                                theCurrencyConversionManager.GetLoFrCurrencyTyp("CHF", 1, nullptr)))),
                   20 * kChfRate);
  // The run stays open until the end of the test. The first pass inside it fills what the run
  // remembers and the second reads it back; both must give the entries found without a run.
  ZRLVCalculations::RunScope run(m_lv);
  EXPECT_EQ(entries(), alone);
  EXPECT_EQ(entries(), alone);
}

TEST_F(CostRoot, PositionTakesItsCostsFromItsRoot) {
  MoveInternPositionOut();
  m_matLine->SetMenge(ZRNumber(2), 0);
  m_pos->CalcKosten(&m_calcs, 0, 3, 1, nullptr);
  ZRLVKostenTable* own = m_pos->GetCalculation(-1)->GetKosten(1, 0);
  // The position's own table must show the 70 that its root's table shows. The root is not
  // calculated separately here, so the position's run has to go through it.
  ASSERT_NE(own, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(own, ZRLVKostenartKey(m_mat, nullptr, ""))), 70);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(m_kasRoot->GetKosten(0, 0), ZRLVKostenartKey(m_mat, nullptr, ""))), 70);
}

// ---- order LV ------------------------------------------------------------------------------------

namespace {

class OrderRoot : public CostFixture {
 protected:
  OrderRoot() : CostFixture(LvKind::Auftrag) {}
};

}  // namespace

// Every line an order LV's estimate holds stands directly under its root, so
// only such lines come back from the file: a line below a line is refused
// on every way in, and what the estimate holds comes back after a reopen.
TEST_F(OrderRoot, ALineBelowALineIsRefusedAndEveryAcceptedLineComesBack) {
  // Writes the estimate as one text per line, with two blanks for each line above it: the root is
  // "root", LOHN under it "  LOHN", and a line below LOHN would get four blanks. Comparing two
  // such lists checks lines, order and depth together.
  auto keys = [](ZRLVLeistungsItem* item) {
    std::vector<std::string> out;
    for (ZRLVKostenAnsatzItem* line : Lines(item)) {
      std::string key = line->IsLVItemKostenAnsatzRoot() ? "root" : std::string(line->GetKAS());
      for (ZRLVItem* up = line->GetParentItem(); up; up = up->GetParentItem()) key = "  " + key;
      out.push_back(key);
    }
    return out;
  };
  const std::vector<std::string> before = keys(m_pos);
  // The fixture's order estimate is flat.
  for (ZRLVKostenAnsatzItem* line : Lines(m_pos))
    if (!line->IsLVItemKostenAnsatzRoot()) {
      EXPECT_EQ(line->GetParentItem(), m_kasRoot) << line->GetKAS();
    }
  struct Way {
    const char* name;
    std::function<void(ZRNode*, ZRNode*)> put;
  };
  // Each of these calls puts a child into a node by its own route, and each goes through a ZRNode
  // pointer. A refusal that covered only AddChild, or only calls on the line type, would leave the
  // others open.
  const Way ways[] = {
      {"AddChild", [](ZRNode* at, ZRNode* n) { at->AddChild(n); }},
      {"AddFirstChild", [](ZRNode* at, ZRNode* n) { at->AddFirstChild(n); }},
      {"AddLastChild", [](ZRNode* at, ZRNode* n) { at->AddLastChild(n); }},
      {"AppendChild", [](ZRNode* at, ZRNode* n) { at->AppendChild(n); }},
      {"InsertChildAt", [](ZRNode* at, ZRNode* n) { at->InsertChildAt(0, n); }},
      {"InsertChildAfter", [](ZRNode* at, ZRNode* n) { at->InsertChildAfter(0, n); }},
      {"SetChildAt", [](ZRNode* at, ZRNode* n) { at->SetChildAt(0, n); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    auto* sub = new ZRLVKostenAnsatzItem;
    sub->SetKostenArt(m_polier, 0);
    try {
      way.put(m_lohnLine, sub);
      ADD_FAILURE() << "accepted";
    } catch (const ZRLVException& e) {
      // The text has to name the position's number and the cost type of the line that was to
      // become a parent, so that a user can find the place in the LV.
      const std::string text = e.GetText().c_str();
      EXPECT_NE(text.find("01.10"), std::string::npos) << text;
      EXPECT_NE(text.find("LOHN"), std::string::npos) << text;
    }
    // A refused line was not taken over: it has no parent, and the caller still has to delete it.
    // The estimate must be unchanged as well, including when the call was to replace a child.
    EXPECT_EQ(sub->GetParent(), nullptr);
    EXPECT_EQ(keys(m_pos), before);
    sub->Delete();
  }
  // Nor through a merge of a tree whose line has lines below it.
  ZRKostenart* ger = CostType("GER");
  ZRKostenart* gerSub = CostType("GERS", 0, ger);
  m_project.GetDatabase()->Save(ger);
  m_project.GetDatabase()->Save(gerSub);
  {
    ZRLVKostenAnsatzRoot other;
    ZRLVKostenAnsatzItem* main = Line(&other, ger);
    Line(main, gerSub)->SetMenge(ZRNumber(4), 0);
    try {
      m_kasRoot->Merge(&other);
      ADD_FAILURE() << "merged";
    } catch (const ZRLVException& e) {
      const std::string text = e.GetText().c_str();
      EXPECT_NE(text.find("GER"), std::string::npos) << text;
      EXPECT_NE(text.find("01.10"), std::string::npos) << text;
    }
    // Here the refusal comes out of Merge as an exception, not as a return value. The GER line
    // must not be left behind without its sub line, so the tree has to be the one from before the
    // call.
    EXPECT_EQ(keys(m_pos), before);
  }

  // Under the root it is taken, and everything comes back over a new connection.
  {
    ZRLVKostenAnsatzRoot flat;
    Line(&flat, ger)->SetMenge(ZRNumber(3), 0);
    ASSERT_EQ(m_kasRoot->Merge(&flat), 0);
  }
  Line(m_kasRoot, m_polier)->SetMenge(ZRNumber(2), 0);
  const std::vector<std::string> accepted = keys(m_pos);
  // Two lines were accepted: GER through the merge, since it now has nothing below it, and POLIER
  // set directly under the root. After the save the list read over the new connection must be
  // equal, depth included.
  ASSERT_EQ(accepted.size(), before.size() + 2);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  auto reopened = ZRDatabase::Open(m_project.GetPath().string());
  auto* back = dynamic_cast<ZRLVLeistungsItem*>(ReloadThroughLv(m_lv->GetObjId())(*reopened, m_pos->GetObjId()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(keys(back), accepted);
}

// A line below a line stays where an LV of another kind keeps it.
TEST_F(CostRoot, APlainLvTakesALineBelowALine) {
  auto* sub = new ZRLVKostenAnsatzItem;
  sub->SetKostenArt(m_polier, 0);
  EXPECT_EQ(m_lohnLine->AddChild(sub), 1);
  EXPECT_EQ(sub->GetParentItem(), m_lohnLine);
}

TEST_F(OrderRoot, UnsettledSupplementWithoutAwardHasNoKasQuantityInModeOne) {
  // The supplement lives on the stack while the position belongs to the fixture and outlives it.
  // It is therefore unhooked again at the end of the test.
  ZRLVNachtragItem supplement;
  supplement.SetStatus(16);
  m_pos2->SetNachtragItem(&supplement);
  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_nu, 4);
  line->SetFaktorType('F');
  auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(m_pos2->GetRealKostenAnsatzTree());
  ZRAuftragsLVCalculations calcs;
  m_lv->SetCalculationMode(1);
  root->CalcKASMengen(&calcs, 0);
  // The line has quantity 4, yet mode 1 leaves it out as long as it has no award value. The same
  // line with an award of 5 EUR is entered with its full 4 below; the award decides whether it
  // counts, not how much.
  EXPECT_EQ(root->GetKASMengen(0, 0)->GetCount(), 0);
  // With an award value the line counts; settled supplements always count.
  line->SetVergabe(ZRCurrencyNumber(ZRNumber(5), "EUR"));
  root->CalcKASMengen(&calcs, 0);
  EXPECT_DOUBLE_EQ(Raw(ValueOf(root->GetKASMengen(0, 0), ZRLVKostenartKey(line, ""))), 4);
  m_lv->SetCalculationMode(0);
  m_pos2->SetNachtragItem(nullptr);
}

// ---- values over time ------------------------------------------------------------------------------

// Values over time are computed in offer, order and overhead-cost LVs only.
class CostRootOverTime : public CostRoot {
 protected:
  CostRootOverTime() : CostRoot(LvKind::Angebot) {}
};

TEST_F(CostRootOverTime, PersonnelRequirementComesFromEachLinesOwnSpreadQuantity) {
  ZRKostenart* wh = CostType("WH", ZRKostenart::KIND_STUNDEN | ZRKostenart::KIND_WH);
  wh->SetEinh(m_m2);
  wh->SetCurCTypeIndex(1);
  ZRTimeScheduleItem task;
  // Both distributions give intervals 1 and 2 the same weight, so every quantity is halved: 4
  // becomes 2 and 2, 6 becomes 3 and 3.
  for (long iv : {1L, 2L}) {
    task.GetDistributionWHWD()->SetWeight(iv, ZRNumber(1));
    task.GetDistributionWHperShiftWD()->SetWeight(iv, ZRNumber(1));
  }
  m_pos2->SetTsItemPtr(&task);
  ScopedSwitch timeLine("WithZeitschiene", true);
  m_lv->SetCalculateValuesForITL(1);
  ZRLVKostenAnsatzRoot* root = NewRoot();
  Leaf(root, wh, 4, 'F', ZRNumber());
  Leaf(root, wh, 6, 'F', ZRNumber());
  root->CalcKASMengen(&m_calcs, 0);
  auto* calc = dynamic_cast<ZRLVCalcKostenAnsatzRoot*>(root->GetCalculation(-1));
  ASSERT_NE(calc, nullptr);
  const ZRLVKostenartKey key(wh, nullptr, "");
  for (int round = 0; round < 2; ++round) {
    ZRLVKostenIntervalTable* spread = calc->GetDistributedKASMengen(1, 0);
    ZRLVKostenIntervalTable* personal = calc->GetDistributedKASMengenOfPersonalRequirement(1, 0);
    ASSERT_NE(spread, nullptr);
    ASSERT_NE(personal, nullptr);
    ZRLVIntervalTable** s = spread->FindValue(key);
    ZRLVIntervalTable** p = personal->FindValue(key);
    // FindValue gives the address of the stored table pointer, or null for an unknown key. Both
    // are checked before they are followed twice below.
    ASSERT_TRUE(s && p);
    for (long iv : {1L, 2L}) {
      EXPECT_DOUBLE_EQ(Raw((*s)->GetAt(iv)), 5) << iv;
      // The lines share one key, so their shares add up to 2 + 3 = 5 per interval. If the second
      // line's requirement were taken from the summed quantity and not from its own share, the
      // check below would see 2 + 5 = 7.
      EXPECT_DOUBLE_EQ(Raw((*p)->GetAt(iv)), 5) << iv;  // 2 + 3, not 2 + 5
    }
    // A second run starts from empty values: nothing doubles.
    root->CalcKASMengen(&m_calcs, 0);
  }
  calc->CalcAllocatedMemoryITL2();
  // The size is worked out by the call above and only read here. It comes to 2 * (16 + 24) = 80
  // after three runs, so repeated runs do not make the tables grow.
  EXPECT_EQ(calc->GetAllocatedMemoryITL2(), 2 * (16 + 2 * 12));
  m_lv->SetCalculateValuesForITL(0);
  m_pos2->SetTsItemPtr(nullptr);
}

// ---- order LVs laid out in projects --------------------------------------------------------------------

namespace {

// An order LV in a project structure: which lines come from or go to which
// project, and the lineage records, as the test sets them.
class ProjectOrderLv : public LvSpyOf<ZRLVAuftrag> {
 public:
  // By default this is a project of type 1 without parent or target project, calculated for SIV. A
  // line that is not in the maps comes from project 0, goes to project 0 and has no track; the
  // lookups ask count first, so asking does not add entries.
  long projektTyp = 1, parentProject = 0, targetProject = 0, sivParam = 0;
  int forSIV = 1;
  std::map<ZRLVItem*, long> from, to;
  std::map<ZRLVItem*, ZRLVSpur*> fromTrack, toTrack;
  long GetProjektTyp() override { return projektTyp; }
  long GetCurPrjIdForParentProj() override { return parentProject; }
  long GetCurWohinSCCPrjIdForCalculation() override { return targetProject; }
  long GetWoherProjektObjId(ZRLVItem* item) override { return from.count(item) ? from[item] : 0; }
  long GetWohinProjektObjId(ZRLVItem* item) override { return to.count(item) ? to[item] : 0; }
  ZRLVSpur* GetWoherSpurPtr(ZRLVItem* item) override { return fromTrack.count(item) ? fromTrack[item] : nullptr; }
  ZRLVSpur* GetWohinSpurPtr(ZRLVItem* item) override { return toTrack.count(item) ? toTrack[item] : nullptr; }
  int IsCalculationForSIV() override { return forSIV; }
  long GetSIVCalcParam() override { return sivParam; }
};

}  // namespace

TEST(CostRootProjects, CheckForPUFollowsProjectsAndTracks) {
  // The steps below build on each other: each changes one or two settings and keeps the rest, so
  // moving or removing one changes what the later ones check. Line a stands before its sibling b,
  // which matters for the tracks.
  ProjectOrderLv lv;
  ZRLVKostenAnsatzRoot root;
  auto* main = new ZRLVKostenAnsatzItem;
  root.AddChild(main);
  auto* a = new ZRLVKostenAnsatzItem;
  auto* b = new ZRLVKostenAnsatzItem;
  main->AddChild(a);
  main->AddChild(b);
  ZRLVSpur track;
  using C = ZRLVCalcKostenAnsatzRoot;

  ZRLVKostenAnsatzItem loose;
  EXPECT_FALSE(C::CheckForPU(&lv, &loose, 0));  // no parent line
  EXPECT_TRUE(C::CheckForPU(&lv, a, 0));        // nothing restricts it
  lv.projektTyp = 0;
  lv.parentProject = 5;
  EXPECT_TRUE(C::CheckForPU(&lv, a, 0));  // no project structure
  lv.projektTyp = 1;
  EXPECT_FALSE(C::CheckForPU(&lv, a, 0));  // from no project, parent project 5
  lv.from[a] = 5;
  EXPECT_TRUE(C::CheckForPU(&lv, a, 0));
  lv.targetProject = 7;
  // Both directions have to fit. Line a comes from parent project 5 but goes to project 0 while
  // the target is 7, so it is left out until its own target is set to 7.
  EXPECT_FALSE(C::CheckForPU(&lv, a, 0));
  lv.to[a] = 7;
  EXPECT_TRUE(C::CheckForPU(&lv, a, 0));
  // Not calculated for SIV: every line counts.
  lv.forSIV = 0;
  lv.from.clear();
  EXPECT_TRUE(C::CheckForPU(&lv, a, 0));
  // A line that came from elsewhere ahead of one that did not counts.
  lv.forSIV = 1;
  // The origins were cleared, so a no longer matches parent project 5. It counts all the same
  // because it has an origin track and b after it has none. Giving a an ATF that b lacks ends this
  // exception.
  lv.fromTrack[a] = &track;
  EXPECT_TRUE(C::CheckForPU(&lv, a, 0));
  a->SetATF(ZRNumber(2));
  EXPECT_FALSE(C::CheckForPU(&lv, a, 0));
  // A line with a target track and no target project counts only in a project of type 2.
  lv.targetProject = 0;
  lv.parentProject = 0;
  lv.toTrack[b] = &track;
  EXPECT_FALSE(C::CheckForPU(&lv, b, 0));
  // projektTyp is still 1 here; what lets the line count is GetSIVCalcParam answering 1.
  lv.sivParam = 1;
  EXPECT_TRUE(C::CheckForPU(&lv, b, 0));
}

TEST_F(CostRootOverTime, QuantityTypeNineSpreadsIntoItsOwnDistributedMaps) {
  ZRKostenart* wh = CostType("WH9", ZRKostenart::KIND_STUNDEN | ZRKostenart::KIND_WH);
  wh->SetEinh(m_m2);
  ZRTimeScheduleItem task;
  task.GetDistributionWHWD()->SetWeight(1, ZRNumber(1));
  task.GetDistributionWHWD()->SetWeight(2, ZRNumber(1));
  task.GetDistributionWD()->SetWeight(3, ZRNumber(1));  // what quantity type 9 reads here
  m_pos2->SetTsItemPtr(&task);
  ScopedSwitch timeLine("WithZeitschiene", true);
  m_lv->SetCalculateValuesForITL(1);
  ZRLVKostenAnsatzRoot* root = NewRoot();
  ZRLVKostenAnsatzItem* line = Leaf(root, wh, 4, 'F', ZRNumber());
  root->CalcKASMengen(&m_calcs, 0);
  line->SetMenge(ZRNumber(6), 0);
  root->CalcKASMengen(&m_calcs, 9);
  auto* calc = dynamic_cast<ZRLVCalcKostenAnsatzRoot*>(root->GetCalculation(-1));
  ASSERT_NE(calc, nullptr);
  const ZRLVKostenartKey key(line, "");
  // The second run saw quantity 6, but the plain map still holds the 4 of the first. The
  // distributed maps are kept apart in the same way: 4 is spread as 2 and 2 over intervals 1 and
  // 2, while type 9 has its 6 in interval 3 alone.
  EXPECT_DOUBLE_EQ(Raw(ValueOf(root->GetKASMengen(0, 0), key)), 4);
  ZRLVIntervalTable** other = calc->GetDistributedKASMengen(1, 0)->FindValue(key);
  ZRLVIntervalTable** nine = calc->GetDistributedKASMengen(1, 9)->FindValue(key);
  ASSERT_TRUE(other && nine);
  EXPECT_DOUBLE_EQ(Raw((*other)->GetAt(1)), 2);
  EXPECT_DOUBLE_EQ(Raw((*other)->GetAt(2)), 2);
  EXPECT_EQ((*nine)->GetCount(), 1);
  EXPECT_DOUBLE_EQ(Raw((*nine)->GetAt(3)), 6);
  m_lv->SetCalculateValuesForITL(0);
  m_pos2->SetTsItemPtr(nullptr);
}

// ---- repeated walks ------------------------------------------------------------------------------

namespace {

// Keys, values and statuses of a table, bit for bit.
std::vector<std::tuple<const void*, const void*, int, std::uint64_t, int>> Entries(const ZRLVKostenTable* t) {
  std::vector<std::tuple<const void*, const void*, int, std::uint64_t, int>> all;
  for (int i = 0; t && i < t->GetCount(); ++i) {
    const ZRLVKostenartKey& k = t->GetKeyAt(i);
    const ZRExtendedNumber& v = t->GetValueAt(i);
    all.emplace_back(k.GetParent(), k.GetKostenart(), k.GetCurrencyIndex(),
                     std::bit_cast<std::uint64_t>(v.GetRawValue()), int(v.GetRawStatus()));
  }
  return all;
}

}  // namespace

// A strategy of the offer kind that a caller derives: the walk values and
// enters its lines by the virtual steps, each line's key made by the line.
class DerivedOfferCalculations : public ZRAngebotLVCalculations {};

// A root walked again and again keeps where its additions found their keys
// and makes its lines' keys from the lines above them; whatever changes
// between the walks (lines added, removed, moved under a main line, other
// currencies, cost types and quantities), its maps hold what a new calc item
// of the same tree enters in one walk by the virtual steps. The wide case
// holds more keys than a kept place can name.
TEST_F(CostRoot, RepeatedWalksEnterWhatAFreshWalkEnters) {
  struct Case {
    int extraTypes;
    int leaves;
    int edits;
    unsigned seed;
    int minPairs;
  };
  // The small case repeats few cost types often, so lines share keys. The wide one spreads 110
  // leaves over 114 cost types, so almost every line brings keys of its own. minPairs is the size
  // the table per currency must reach at least once.
  const Case cases[] = {{0, 6, 80, 7u, 8}, {110, 110, 40, 11u, 300}};
  const char* currencies[] = {"EUR", "CHF", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    std::vector<ZRKostenart*> types = {m_lohn, m_polier, m_mat, m_nu};
    for (int i = 0; i < c.extraTypes; ++i) types.push_back(CostType(("W" + std::to_string(i)).c_str()));
    ZRLVKostenAnsatzRoot* root = NewRoot();
    std::vector<ZRLVKostenAnsatzItem*> leaves;
    // The fixed seed makes the edits repeatable, so the edit number in a failure message leads
    // back to the same tree.
    std::mt19937 random(c.seed);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto rate = [&](ZRLVKostenAnsatzItem* line) {
      line->SetAnsatz(ZRCurrencyNumber(ZRNumber(5 + 0.25 * double(pick(40))), currencies[pick(3)]), 0);
    };
    // `leaves` lists the lines an edit may pick. Each new line gets a quantity from 1 to 4.5 and a
    // rate from 5 to 14.75 in one of the currencies, where the empty text is one of the choices.
    auto add = [&](ZRLVKostenAnsatzItem* parent, ZRKostenart* k, bool first = false) {
      auto* line = new ZRLVKostenAnsatzItem;
      line->SetKostenArt(k, 0);
      if (first) parent->AddFirstChild(line);
      else parent->AddChild(line);
      line->SetMenge(ZRNumber(1 + 0.5 * double(pick(8))), 0);
      line->SetFaktorType('F');
      rate(line);
      leaves.push_back(line);
    };
    for (int i = 0; i < c.leaves; ++i) add(root, types[static_cast<std::size_t>(i) % types.size()]);
    int most = 0;
    for (int edit = 0; edit <= c.edits; ++edit) {
      root->CalcKosten(&m_calcs, 0, 3);
      // This calc item is new in each pass and has nothing kept from earlier walks, whereas the
      // root's own one has seen all edits so far. Both walk the same tree, so any difference comes
      // from something the root's item kept too long.
      ZRLVCalcKostenAnsatzRoot fresh(root);
      DerivedOfferCalculations virtualSteps;
      fresh.CalcKosten(m_lv, nullptr, &virtualSteps, 0, 3);
      ASSERT_EQ(Entries(root->GetKosten(0, 0)), Entries(fresh.GetKosten(0, 0))) << "edit " << edit;
      ASSERT_EQ(Entries(root->GetKostenProCurrency(0, 0)), Entries(fresh.GetKostenProCurrency(0, 0)))
          << "edit " << edit;
      most = std::max(most, root->GetKostenProCurrency(0, 0)->GetCount());
      // Removals can use up all leaves, and pick(0) would divide by zero. A line is therefore
      // added before one is chosen.
      if (leaves.empty()) add(root, types[pick(types.size())]);
      ZRLVKostenAnsatzItem* line = leaves[pick(leaves.size())];
      switch (pick(6)) {
        case 0:  // a new line first under the root
          add(root, types[pick(types.size())], true);
          break;
        case 1:  // a sub line: a leaf under the root becomes a main line
          // Only lines right under the root are turned into main lines, so the tree stays two
          // levels deep. The line leaves the list because it is no longer a leaf, and its two sub
          // lines take its place. For a sub line this edit does nothing.
          if (line->ZRNode::GetParent() == root) {
            leaves.erase(std::find(leaves.begin(), leaves.end(), line));
            add(line, types[pick(types.size())]);
            add(line, types[pick(types.size())]);
          }
          break;
        case 2: {  // a line goes
          ZRNode* parent = line->ZRNode::GetParent();
          // The line is struck from the list before it is taken out of the tree, so no later edit
          // can pick it. If it was the last sub line, its main line stays in the tree without
          // children.
          leaves.erase(std::find(leaves.begin(), leaves.end(), line));
          parent->RemoveChildAt(parent->IndexOfChild(line), 1);
          break;
        }
        case 3:
          rate(line);
          break;
        case 4:
          // One time in four the quantity is emptied, otherwise it becomes 0.5 to 4.5. An emptied
          // line must lose its entries, and a later edit may give it a quantity again, so kept
          // places have to survive keys that go and come back.
          line->SetMenge(pick(4) == 0 ? ZRNumber() : ZRNumber(0.5 * double(1 + pick(9))), 0);
          break;
        default:
          line->SetKostenArt(types[pick(types.size())], 0);
          break;
      }
    }
    // Guards the test itself: if the edits never produced a table this large, the wide case would
    // pass without having gone beyond what a kept place can name.
    EXPECT_GE(most, c.minPairs);
  }
}

}  // namespace costestimate_cost_root_test
