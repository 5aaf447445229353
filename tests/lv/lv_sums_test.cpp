// The sums of a whole LV (its root's calc group of the current mode), the sums
// along the hour structure, the quantity-field codes, and the LV-wide lists:
// cost-estimate lines, the GLD rest and the formula parameters.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "common/CostFixture.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRInterface.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVParameter.h"

namespace lv_sums_test {

using namespace korvel::test;

namespace {

// Turns a sum into a double for EXPECT_DOUBLE_EQ. A double cannot express "empty", so the tests
// ask IsEmpty separately where an empty sum must be told from 0.
double Raw(const ZRNumber& n) { return n.ToDouble(); }

class LvSums : public CostFixture {
 protected:
  // Values written into the tables of this group are what the LV's sum getters read, so the tests
  // can set sums directly, without running a calculation.
  ZRLVCalcGroup* RootCalc() { return m_root->GetCalcGroup(); }
  // Builds a key whose second part is null. Without a currency it is the key under which
  // GetEKTsumme finds its value; with one it suits the tables kept per currency.
  static ZRLVKostenartKey Main(ZRKostenart* k, const ZRString& currency = ZRString()) {
    return ZRLVKostenartKey(k, nullptr, currency);
  }
  // Creates an hour type and hangs it into m_hours below parent, or under the root if parent is
  // null. The optional node receives the tree node, which a caller needs to add sub types below
  // the new type.
  ZRStundenart* Hour(const char* key, int kind, ZRHierBOItem* parent, ZRHierBOItem** node = nullptr) {
    auto* h = new ZRStundenart;
    h->SetKey(key);
    h->SetStundenArt(kind);
    ZRHierBOItem* n = m_hours->AddStundenart(h, parent);
    if (node) *node = n;
    return h;
  }
};

// Each table gets its own number, so a getter that reads the wrong category or the wrong kind of
// table gives a visibly different sum.
TEST_F(LvSums, RootSumsAndEktSumsReadTheRootOfTheCurrentMode) {
  ZRLVCalcGroup* cg = RootCalc();
  ASSERT_NE(cg, nullptr);
  struct Cat {
    int cat;
    double value;
  };
  // The category picks the getter that must find the value: 1 gives 100 in GetEKTsumme, 0x10 gives
  // 20 for Stundenlohn, 0x20 gives 30 for Zuschlagsfrei and 2 gives 40 for Bedarfspositionen.
  for (Cat c : {Cat{1, 100}, Cat{0x10, 20}, Cat{0x20, 30}, Cat{2, 40}})
    cg->GetCreateKosten(c.cat, 0)->SetAt(Main(m_lohn), ZRExtendedNumber(c.value));
  // Same category and key as the 100 above, but in the quantity table: GetEKTsummeStunden must
  // answer 7, not 100.
  cg->GetCreateKASMengen(1, 0)->SetAt(Main(m_lohn), ZRExtendedNumber(7));
  cg->GetCreateKostenProCurrency(1, 0)->SetAt(Main(nullptr, "CHF"), ZRExtendedNumber(3));

  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsumme(m_lohn)), 100);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsummeStundenlohn(m_lohn)), 20);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsummeZuschlagsfrei(m_lohn)), 30);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsummeBedarfspositionen(m_lohn)), 40);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsummeStunden(m_lohn)), 7);
  EXPECT_TRUE(m_lv->GetEKTsumme(m_mat).IsEmpty());                      // key missing
  EXPECT_TRUE(m_lv->GetKASMenge(Main(m_lohn), 0x80, 0).IsEmpty());     // table missing
  // Pointer comparison: the LV hands out the root's own tables, not copies, so a change through
  // either way is seen by both.
  EXPECT_EQ(m_lv->GetKosten(1, 0), cg->GetKosten(1, 0));
  EXPECT_EQ(m_lv->GetKostenProCurrency(1, 0), cg->GetKostenProCurrency(1, 0));
  EXPECT_EQ(m_lv->GetKASMengen(1, 0), cg->GetKASMengen(1, 0));
  // Reading creates nothing: no table was made for the second argument 1, so the answer is null
  // and not an empty table.
  EXPECT_EQ(m_lv->GetKosten(1, 1), nullptr);

  // The plain LV keeps no expected award gain.
  EXPECT_TRUE(m_lv->GetEKTsummeVorraussichtlicherVergabegewinn(m_lohn).IsEmpty());
  EXPECT_EQ(m_lv->GetEKTsummeVorraussichtlicherVergabegewinn(), nullptr);
  // One entry is put in beforehand, so that size 0 afterwards proves the call empties the array
  // instead of leaving it alone.
  ZRArray<ZRNumber> gains;
  gains.Add(ZRNumber(1));
  m_lv->GetEKTsummeVorraussichtlicherVergabegewinn(gains);
  EXPECT_EQ(gains.GetSize(), 0);

  // Another calculation mode reads another calc item of the root.
  m_lv->SetCalculationMode(1);
  EXPECT_EQ(m_lv->GetKosten(1, 0), nullptr);
  EXPECT_TRUE(m_lv->GetEKTsumme(m_lohn).IsEmpty());
  m_lv->SetCalculationMode(0);
  // Switching the mode only changes which calc item is read; the 100 of mode 0 is still there
  // after going to 1 and back.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsumme(m_lohn)), 100);
}

TEST_F(LvSums, KasQuantitiesPerItemAreAnsweredByTheRoot) {
  // Taken by reference: the entries written below go into the table the LV reads, as the address
  // comparison further down confirms.
  ZRLVKostenLeistungsItemTable& perItem = RootCalc()->KASMengenForAllLeistungsItemTable(1, 0);
  perItem.SetAt(ZRLVKostenartLeistungsItemKey(Main(m_lohn), m_pos), ZRExtendedNumber(4));
  // An entry with an empty value: the key exists, but there is no quantity behind it.
  perItem.SetAt(ZRLVKostenartLeistungsItemKey(Main(m_lohn), m_pos2), ZRExtendedNumber());
  EXPECT_EQ(m_lv->HasPartOfKASMengen(m_lohn, m_pos, 1, 0), 1);
  EXPECT_EQ(m_lv->HasPartOfKASMengen(m_lohn, m_pos2, 1, 0), 0);  // empty value
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetPartOfKASMengen(m_lohn, m_pos, 1, 0)), 4);
  ZRPtrArray<ZRLVLeistungsItem*> items;
  EXPECT_TRUE(m_lv->GetAllLeistungsItemForKASMenge(m_lohn, items, 1, 0));
  // The item list goes by keys, not by values. m_pos2 is listed although HasPartOfKASMengen
  // answers 0 for it.
  EXPECT_EQ(items.GetSize(), 2);
  EXPECT_EQ(m_lv->GetKASMengenForAllLeistungsItem(1, 0), &perItem);

  // Sorted by the cost structure (LOHN before MAT), then by tree order.
  m_lv->SetNumOfItemsUsingPreOrder();
  // Two MAT entries join the two LOHN entries. m_ipos lies below m_pos, so in pre-order it comes
  // after it.
  perItem.SetAt(ZRLVKostenartLeistungsItemKey(Main(m_mat), m_pos), ZRExtendedNumber(1));
  perItem.SetAt(ZRLVKostenartLeistungsItemKey(Main(m_mat), m_ipos), ZRExtendedNumber(1));
  ZRPtrArray<ZRLVKostenartLeistungsItemKey*> sorted;
  m_lv->GetSortedArrayOfAllKASQuantitiesForAllLeistungsItem(sorted, 1, 0);
  // All four keys are sorted in, also the one with the empty value. The ASSERT stops the test
  // before the loop could read past the end of a shorter array.
  ASSERT_EQ(sorted.GetSize(), 4);
  const std::vector<std::pair<ZRKostenart*, ZRLVLeistungsItem*>> expected = {
      {m_lohn, m_pos}, {m_lohn, m_pos2}, {m_mat, m_pos}, {m_mat, m_ipos}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sorted.GetAt(i)->GetKostenartKey().GetParent(), expected[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(sorted.GetAt(i)->GetLeistungsItem(), expected[static_cast<std::size_t>(i)].second);
  }
}

TEST_F(LvSums, KasKeysAreOrderedByCostStructureThenByTreeOrder) {
  // The comparison of two items rests on their pre-order numbers, so these must be assigned before
  // any key is compared.
  m_lv->SetNumOfItemsUsingPreOrder();
  using Key = ZRLVKostenartLeistungsItemKey;
  // The cost type decides first: MAT comes after LOHN even though m_pos stands before m_pos2 in
  // the tree. Only with equal cost types does the tree order count.
  EXPECT_TRUE(ZRLV::IsKASKeyAfter(Key(Main(m_mat), m_pos), Key(Main(m_lohn), m_pos2)));   // MAT after LOHN
  EXPECT_FALSE(ZRLV::IsKASKeyAfter(Key(Main(m_lohn), m_pos2), Key(Main(m_mat), m_pos)));
  EXPECT_TRUE(ZRLV::IsKASKeyAfter(Key(Main(m_lohn), m_pos2), Key(Main(m_lohn), m_pos)));  // 01.20 after 01.10
  // A key is not after itself. A sort built on this comparison needs that strictness, or it could
  // swap equal entries without end.
  EXPECT_FALSE(ZRLV::IsKASKeyAfter(Key(Main(m_lohn), m_pos), Key(Main(m_lohn), m_pos)));  // equal
  EXPECT_FALSE(ZRLV::IsKASKeyAfter(Key(Main(m_mat), nullptr), Key(Main(m_lohn), nullptr)));  // no LV: equal
}

TEST(LvSumsCodes, QuantityFieldCodesMapBackAndTheDefaultFollowsTheKind) {
  // Indexed by quantity type. The codes do not simply count up: type 2 is 2392, type 3 is 2394 and
  // type 6 is 2391, so code = 2389 + type would be wrong from type 2 on.
  const unsigned codes[] = {2389, 2390, 2392, 2394, 2393, 2395, 2391};
  for (unsigned char q = 0; q <= 6; ++q) {
    EXPECT_EQ(ZRLV::GetCodeForMengenFeld(q), codes[q]);
    EXPECT_EQ(ZRLV::GetMengenTypForFeldCode(ZRLV::GetCodeForMengenFeld(q)), q);
  }
  // Type 7 is past the last known one and gets 2526. That code does not map back to 7 but to 0xFF,
  // the same answer as for a code that belongs to no quantity type, such as 1234.
  EXPECT_EQ(ZRLV::GetCodeForMengenFeld(7), 2526u);
  EXPECT_EQ(ZRLV::GetMengenTypForFeldCode(2526), 0xFF);
  EXPECT_EQ(ZRLV::GetMengenTypForFeldCode(1234), 0xFF);

  struct Case {
    LvKind kind;
    unsigned field;
  };
  // Three kinds share the default 2390, Gemeinkosten has 2389 and Vorwert has none, shown as 0.
  // The default for KAS quantities does not depend on the kind.
  for (Case c : {Case{LvKind::Plain, 2390}, Case{LvKind::Angebot, 2390}, Case{LvKind::Auftrag, 2390},
                 Case{LvKind::Gemeinkosten, 2389}, Case{LvKind::Vorwert, 0}}) {
    std::unique_ptr<ZRLV> lv = LvProject::MakeAnyLV(c.kind);
    // The kind is printed as a number on failure, because the loop alone would not show which case
    // broke.
    EXPECT_EQ(lv->GetDefaultMengenFeld(), c.field) << static_cast<int>(c.kind);
    EXPECT_EQ(lv->GetDefaultKASMengenFeld(), 2526u);
  }
}

TEST(LvSumsCodes, QuantityRulesAndPreviousValueDisplayComeFromTheOptions) {
  LvProject project;
  OptionScope options;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  EXPECT_EQ(lv->GetMengeLeNachRe(), 0);
  // Each option feeds one getter: 7289 GetMengeLeNachRe, 2869 GetMengeLeNachVa and 4194
  // ShowVorwerte. The value 2 must come through as 2, so the quantity rule is more than a yes/no
  // flag.
  options.Set(7289, "1");
  options.Set(2869, "2");
  options.Set(4194, "1");
  // This getter already answered 0 above and now gives 1 without UpdateOptions, so it reads the
  // option anew, unlike ShowVorwerte below.
  EXPECT_EQ(lv->GetMengeLeNachRe(), 1);
  EXPECT_EQ(lv->GetMengeLeNachVa(), 2);
  EXPECT_EQ(lv->ShowVorwerte(), 1);
  options.Set(4194, "0");
  EXPECT_EQ(lv->ShowVorwerte(), 1);  // cached
  // Makes the LV read the option again; until then a changed option has no effect on ShowVorwerte.
  lv->UpdateOptions();
  EXPECT_EQ(lv->ShowVorwerte(), 0);
}

TEST_F(LvSums, BasSumsFollowTheHourStructure) {
  // Without hour structure: no sums.
  EXPECT_TRUE(m_lv->GetBASMengenSumme(ZRLV::STUNDENSUM_NONE, 0).IsEmpty());
  EXPECT_EQ(m_lv->GetBASMengenSummen(1, 0), nullptr);
  EXPECT_EQ(m_lv->GetBASStundenSummen(1, 0), nullptr);

  // Under the root: N (normal, from the fixture), A (normal) with A1 (normal)
  // and A2 (bonus), B (informational), C (total hours only).
  ZRHierBOItem* aNode = nullptr;
  // The node of A is kept, because A1 and A2 have to be added below it.
  ZRStundenart* a = Hour("A", ZRStundenart::HOURS_NORMAL, nullptr, &aNode);
  ZRStundenart* a1 = Hour("A1", ZRStundenart::HOURS_NORMAL, aNode);
  ZRStundenart* a2 = Hour("A2", ZRStundenart::HOURS_ZULAGE, aNode);
  ZRStundenart* b = Hour("B", ZRStundenart::HOURS_NACHRICHTLICH, nullptr);
  ZRStundenart* c = Hour("C", ZRStundenart::HOURS_NUR_GESAMTSTUNDEN, nullptr);
  // From here on the LV knows its hour structure; before this call the sums above were empty or
  // null.
  ASSERT_EQ(m_lv->GetLVGrunddaten()->SetStundenstruktur(m_hours), 1);
  ZRLVCalcGroup* cg = RootCalc();
  struct Value {
    ZRStundenart* h;
    double v;
  };
  // A gets no value of its own. Both tables hold the same numbers, so every difference between
  // quantities and hours below comes from which hour types are admitted, not from the data.
  for (Value v : {Value{m_stunde, 1}, Value{a1, 3}, Value{a2, 4}, Value{b, 5}, Value{c, 6}}) {
    cg->GetCreateBASMengen(1, 0)->SetAt(v.h, ZRExtendedNumber(v.v));
    cg->GetCreateBASStunden(1, 0)->SetAt(v.h, ZRExtendedNumber(v.v));
  }

  // A's own value is empty: with children its admitted children count.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetBASMenge(a, 1, 0, 1)), 3);   // the bonus type is no normal one
  // A1 with 3 and A2 with 4 make 7, whereas the quantity above leaves the bonus type A2 out and
  // stays at 3.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetBASStunden(a, 1, 0, 1)), 7);  // hours admit bonus types
  // With 0 as last argument the children are not asked, and A's own missing value shows as empty.
  EXPECT_TRUE(m_lv->GetBASMenge(a, 1, 0, 0).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetBASMenge(b, 1, 0, 1)), 5);   // no children: its own value
  // With children, empty values count as 0: a category without values gives 0.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetBASMenge(a, 0x80, 0, 1)), 0);

  EXPECT_EQ(m_lv->StundenRelationIsAllowed(a2, ZRLV::STUNDENKAT_NORMAL), 0);
  EXPECT_EQ(m_lv->StundenRelationIsAllowed(a2, ZRLV::STUNDENKAT_ZULAGE), 1);
  EXPECT_EQ(m_lv->StundenRelationIsAllowed(c, ZRLV::STUNDENKAT_GESAMTSTUNDEN), 1);
  // The cast selects the overload for categories. The value 4 admits not even the normal hour
  // type.
  EXPECT_EQ(m_lv->StundenRelationIsAllowed(m_stunde, static_cast<ZRLV::StundenKatTyp>(4)), 0);
  EXPECT_EQ(m_lv->StundenRelationIsAllowed(b, ZRLV::STUNDENSUM_NACHRICHTLICH), 1);
  // Here the cast selects the overload for sum types; for 5 the answer is 0 as well.
  EXPECT_EQ(m_lv->StundenRelationIsAllowed(b, static_cast<ZRLV::StundenSumTyp>(5)), 0);

  // Sums over the structure, each hour type by itself.
  struct Sum {
    ZRLV::StundenSumTyp typ;
    double mengen, stunden;
  };
  // For STUNDENSUM_NONE the quantities are N 1 + A1 3 = 4, while the hours also take A2 4 and C 6
  // and reach 14. B with 5 is informational and stays out of both. A's 3 or 7 from its children is
  // not added on top, or A1 and A2 would count twice.
  for (Sum s : {Sum{ZRLV::STUNDENSUM_NONE, 1 + 3, 1 + 3 + 4 + 6}, Sum{ZRLV::STUNDENSUM_NACHRICHTLICH, 5, 5},
                Sum{ZRLV::STUNDENSUM_ZULAGE, 4, 4}, Sum{ZRLV::STUNDENSUM_NUR_GESAMTSTUNDEN, 6, 6},
                Sum{ZRLV::STUNDENSUM_NUR_GESAMTMENGE, 0, 0}}) {
    // Names the sum type in a failure message, since all rounds share the two checks below.
    SCOPED_TRACE(static_cast<int>(s.typ));
    EXPECT_DOUBLE_EQ(Raw(m_lv->GetBASMengenSumme(s.typ, 0)), s.mengen);
    EXPECT_DOUBLE_EQ(Raw(m_lv->GetBASStundenSumme(s.typ, 0)), s.stunden);
  }

  // The table is built for the caller, who owns it, unlike GetKASMengen, which hands out the
  // root's own table.
  std::unique_ptr<ZRLVStundenartTable> all = m_lv->GetBASMengenSummen(1, 0);
  ASSERT_NE(all, nullptr);
  // One entry per hour type of the structure: N, A, A1, A2, B and C. A is in it although it has no
  // value of its own; its entry holds the 3 summed from its children.
  EXPECT_EQ(all->GetCount(), 6);
  EXPECT_DOUBLE_EQ(Raw(*all->FindValue(a)), 3);
  EXPECT_DOUBLE_EQ(Raw(*all->FindValue(b)), 5);
  std::unique_ptr<ZRLVStundenartTable> hours = m_lv->GetBASStundenSummen(1, 0);
  ASSERT_NE(hours, nullptr);
  EXPECT_DOUBLE_EQ(Raw(*hours->FindValue(a)), 7);
}

TEST_F(LvSums, ContractCurrenciesAreTheDistinctCurrencyTextsOfTheTotalCosts) {
  EXPECT_EQ(m_lv->GetNumberOfTRW(), 0);  // no table
  ZRLVKostenTable* t = RootCalc()->GetCreateKostenProCurrency(1, 0);
  // CHF appears with two cost types but is one currency, so these two entries together add 1 to
  // the count.
  t->SetAt(Main(m_lohn, "CHF"), ZRExtendedNumber(1));
  t->SetAt(Main(m_mat, "CHF"), ZRExtendedNumber(2));
  // A key without a currency text adds nothing to the number of contract currencies.
  t->SetAt(Main(m_mat), ZRExtendedNumber(3));
  // A currency text that starts with the byte 0xFF is not counted either. The literal is split
  // because a hex escape takes in every hex digit that follows, and the A of ALL is one.
  t->SetAt(Main(m_nu, ZRString("\xFF" "ALL")), ZRExtendedNumber(4));
  EXPECT_EQ(m_lv->GetNumberOfTRW(), 1);
  t->SetAt(Main(m_nu, "EUR"), ZRExtendedNumber(5));
  EXPECT_EQ(m_lv->GetNumberOfTRW(), 2);
}

TEST_F(LvSums, CostEstimateArrayTakesTheLinesOfChildlessPositions) {
  // m_pos has a child (the internal position): its lines do not count.
  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_mat, 2);
  ZRPtrArray<ZRLVKostenAnsatzItem*> all, filtered;
  m_lv->GetKostenAnsatzArray(all, 0);
  // The flag 1 asks for the filter to be respected; it has an effect only once the LV itself is
  // marked as filtered.
  m_lv->GetKostenAnsatzArray(filtered, 1);  // the LV is not filtered: the same lines
  ASSERT_EQ(all.GetSize(), 1);
  EXPECT_EQ(all.GetAt(0), line);
  EXPECT_EQ(filtered.GetSize(), 1);

  // A filtered LV whose filter leaves the position out.
  m_lv->SetFilterState(1);
  m_pos2->SetConditionFilterState(0);
  ZRPtrArray<ZRLVKostenAnsatzItem*> none, unfiltered;
  m_lv->GetKostenAnsatzArray(none, 1);
  m_lv->GetKostenAnsatzArray(unfiltered, 0);
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_EQ(unfiltered.GetSize(), 1);
  m_lv->SetFilterState(0);
}

TEST_F(LvSums, GldRestListsUncoveredItemsAndCoveredOnesLoseTheirValues) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  // A second branch, group 02 with position 02.10, that no GLD node covers and that must therefore
  // turn up in the rest.
  auto* g2 = new ZRLVGroup;
  g2->SetOrdnungsZahl("02");
  tree->AddChild(m_root, g2);
  auto* p3 = new ZRLVPosition;
  p3->SetOrdnungsZahl("02.10");
  tree->AddChild(g2, p3);
  ZRLVCalcGroup* groupCalc = m_group->GetCalcGroup();
  ASSERT_NE(groupCalc, nullptr);
  // A value in the covered group, there only to show that CalculateGLDRest takes it away.
  groupCalc->GetCreateKosten(1, 0)->SetAt(Main(m_lohn), ZRExtendedNumber(9));
  // A node of a GLD tree (its parent stands for no LV item, so the group keeps
  // its place in the LV).
  ZRGLDItem parentNode, node;
  node.SetActive(true);
  parentNode.AddChild(&node);
  m_group->SetGLDItem(&node);
  // Detaches the group and the parent node from the two GLD items on the stack. As a destructor it
  // also runs when an ASSERT leaves the test early, and since it is declared after the items it
  // runs before they are destroyed.
  struct Unset {
    ZRLVGroup* group;
    ZRGLDItem* parent;
    ~Unset() {
      group->SetGLDItem(nullptr);
      parent->RemoveChildAt(0, 0);
    }
  } unset{m_group, &parentNode};

  m_lv->CalculateGLDRest();
  const ZRPtrArray<ZRLVLeistungsItem*>& rest = m_lv->GetGLDRestArray();
  // In tree order the rest is the root, group 02 and its position. m_group is missing because of
  // its GLD node, and the items below it are missing with it.
  ASSERT_EQ(rest.GetSize(), 3);
  EXPECT_EQ(rest.GetAt(0), m_root);
  EXPECT_EQ(rest.GetAt(1), g2);
  EXPECT_EQ(rest.GetAt(2), p3);
  ZRLVKostenTable* costs = groupCalc->GetKosten(1, 0);
  // Both outcomes are accepted, a removed table and an emptied one; only a remaining value would
  // be wrong.
  EXPECT_TRUE(costs == nullptr || costs->GetCount() == 0);

  m_lv->CalculateGLDRest();  // anew: the list is emptied first
  EXPECT_EQ(m_lv->GetGLDRestArray().GetSize(), 3);
}

TEST_F(LvSums, KeyListsAndTrivialMembers) {
  EXPECT_EQ(m_lv->GetNumKostenartenKeys(), 0);
  ZRLVKostenAnsatzItem* line = Line(m_kasRoot, nullptr);
  // The key lists only collect: adding raises the count to 1, and the reset brings it back to 0.
  m_lv->AddStundenartenKey(line);
  EXPECT_EQ(m_lv->GetNumStundenartenKeys(), 1);
  m_lv->ResetStundenartenKeys();
  EXPECT_EQ(m_lv->GetNumStundenartenKeys(), 0);

  ZRPtrArray<const ZRRuntimeClass*> classes;
  m_lv->NeedStammdatenTypes(classes);
  ASSERT_EQ(classes.GetSize(), 2);
  EXPECT_EQ(classes.GetAt(0), ZRUnit::GetThisClass());
  EXPECT_EQ(classes.GetAt(1), ZRStructure::GetThisClass());
  EXPECT_EQ(m_lv->GetWaehrung(), m_lv->GetLVGrunddaten()->GetWaehrungsPtr());
  // These calls have fixed answers for the plain LV: the item passed in, the second item passed
  // in, and -1.
  EXPECT_EQ(m_lv->GetItemContainingCalcValuesByRowId(ZRRowId(), m_pos), m_pos);
  EXPECT_EQ(m_lv->WriteBackItem(m_pos, m_pos2, nullptr), m_pos2);
  EXPECT_EQ(m_lv->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(m_pos, true), -1);
}

class LvFormelParameter : public CostFixture {
 protected:
  // Puts the parameter straight into the aggregate and not through AddToFormelParameter, which
  // refuses while the LV may not be changed. Flag 1 makes it a parameter that GetParameterWert
  // finds instead of GetParameter.
  ZRLVParameter* Param(const char* mark, ZRLVItem* pos, bool wert = false) {
    auto* p = new ZRLVParameter;
    p->SetKennzeichen(mark);
    if (pos) p->SetPosRef(pos);
    if (wert) p->SetFlag(1);
    m_lv->GetFormelParameterAggr().Add(p);
    return p;
  }
  // Counts by walking the set itself. GetFormelParameterArray is no substitute, as it leaves out
  // parameters with state bit 0x10.
  int Count() {
    int n = 0;
    for (ZRDbAssocSetIterator<ZRLVParameter> it(m_lv->GetFormelParameterAggr()); !it.IsDone(); it.Next()) ++n;
    return n;
  }
};

TEST_F(LvFormelParameter, ParametersGoToTheirPositionsAndTheRestLeaveTheSetMarkingTheLvOnce) {
  ZRLVParameter* a = Param("A", m_pos2);
  ZRLVParameter* w = Param("W", m_pos2, true);
  // This one has a position and still leaves the set, as does B, which has none. Of four
  // parameters A and W remain.
  Param("?", m_pos2);
  Param("B", nullptr);
  // The qualified name calls the base version directly and passes by any override. Together with
  // the cleared record below, only the marking done by the tested call is seen.
  m_lv->ZRBO::SetModified(0);
  Spy(m_lv)->sivArgs.clear();

  m_lv->SetFormelParameterToPositions();
  EXPECT_EQ(m_pos2->GetParameter("A"), a);
  EXPECT_EQ(m_pos2->GetParameterWert("W"), w);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(m_lv->IsModified());
  // Two parameters leave the set, but the LV is marked as modified a single time: the record holds
  // one entry, the argument 1.
  EXPECT_EQ(Spy(m_lv)->sivArgs, std::vector<int>{1});

  std::unique_ptr<ZRPtrArray<ZRLVParameter*>> array = m_lv->GetFormelParameterArray();
  EXPECT_EQ(array->GetSize(), 2);
  // State bit 0x10 hides a parameter from the array, which is built anew with each call: two
  // entries before, one after.
  a->SetStateBits(0x10, true);
  EXPECT_EQ(m_lv->GetFormelParameterArray()->GetSize(), 1);
  a->SetStateBits(0x10, false);
}

TEST_F(LvFormelParameter, AnLvThatMayNotBeChangedKeepsItsParameterSet) {
  Param("A", m_pos2);
  ZRLVParameter* orphan = Param("B", nullptr);
  auto* gld = new ZRGLD;
  m_lv->SetActiveGLDPtr(gld);  // an active GLD refuses changes
  m_lv->ZRBO::SetModified(0);

  m_lv->SetFormelParameterToPositions();
  EXPECT_NE(m_pos2->GetParameter("A"), nullptr);  // filing still happens
  // Both stay, also B without a position, which the unlocked LV in the test above would have
  // dropped.
  EXPECT_EQ(Count(), 2);
  m_lv->RemoveFromFormelParameter(orphan, 1);
  EXPECT_EQ(Count(), 2);
  // The LV refuses this parameter, so it remains with the test, which takes a reference here and
  // gives it up with Delete at the end.
  auto* extra = new ZRLVParameter;
  extra->IncrRefCounter();
  m_lv->AddToFormelParameter(extra, 1);
  EXPECT_EQ(Count(), 2);
  // Refused calls must not mark the LV as modified, or an unchanged LV would look as if it had to
  // be saved.
  EXPECT_FALSE(m_lv->IsModified());

  // The LV has to let go of the GLD before it is deleted, otherwise it would keep a pointer to a
  // dead object.
  m_lv->SetActiveGLDPtr(nullptr);
  extra->Delete();
  gld->Delete();
}

}  // namespace

}  // namespace lv_sums_test
