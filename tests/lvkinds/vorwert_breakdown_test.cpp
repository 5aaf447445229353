// The previous-value breakdown: the used part of a previous-value LV with the
// quantities, prices and costs that an offer LV's positions gather onto it,
// through chains of previous values, and the write-back of items into a
// previous-value LV.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVVWGliederung.h"
#include "lvkinds/ZRLVVorwert.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRStructure.h"

namespace lvkinds_vorwert_breakdown_test {

namespace {

using namespace korvel::test;

ZRNumber N(double v) { return ZRNumber(v); }

// The offer LV of the cost fixture refers to the previous-value LVs A (group
// 1 with positions 1.1 and 1.2, group 2 with position 2.1) and B (position
// 9.1, which A's 1.2 refers to).
class VorwertBreakdown : public CostFixture {
 protected:
  VorwertBreakdown() : CostFixture(LvKind::Angebot) {
    korvel::host::SetResourceString(19537, "Faktor VW");
    m_a = VorwertLv("A");
    m_b = VorwertLv("B");
    ZRLVItem* g1 = Group(m_a, Root(m_a), "1");
    m_a11 = Position(m_a, g1, "1.1");
    m_a12 = Position(m_a, g1, "1.2");
    ZRLVItem* g2 = Group(m_a, Root(m_a), "2");
    m_a21 = Position(m_a, g2, "2.1");
    m_b91 = Position(m_b, Root(m_b), "9.1");
    m_lv->GetLVGrunddaten()->AddVorwert(m_a);
    m_lv->GetLVGrunddaten()->AddVorwert(m_b);
  }
  ZRLV* VorwertLv(const char* name) {
    ZRLV* lv = m_project.AddSpyLV(LvKind::Vorwert, name);
    Spy(lv)->realLoad = true;
    lv->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    return lv;
  }
  static ZRLVItem* Root(ZRLV* lv) { return ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()); }
  static ZRLVItem* Group(ZRLV* lv, ZRLVItem* parent, const char* oz) {
    auto* g = new ZRLVGroup;
    g->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(parent, g);
    return g;
  }
  static ZRLVPosition* Position(ZRLV* lv, ZRLVItem* parent, const char* oz, double quantity = 1) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(parent, p);
    p->SetLVMenge(N(quantity), 0);
    return p;
  }
  // A position of the offer LV referring to `to` with the quantity.
  ZRLVPosition* Referrer(const char* oz, ZRLVPosition* to, double quantity, double factor = 1) {
    ZRLVPosition* p = Position(m_lv, m_group, oz, quantity);
    Refer(p, to, factor);
    return p;
  }
  static void Refer(ZRLVPosition* from, ZRLVPosition* to, double factor) {
    from->SetVorwertPtr(to, 1);
    if (factor != 1) {
      from->SetVorwertFaktorLeistung(N(factor));
      from->SetVorwertFaktorLeistungTyp(ZRString("M"));
    }
  }
  // The copy of a previous-value item in the breakdown, null when pruned.
  static ZRLVLeistungsItem* CopyOf(ZRLVVWGliederung& b, ZRLVItem* item) {
    ZRLVItem** copy = b.GetItemDictPtr()->FindValue(item);
    return copy ? dynamic_cast<ZRLVLeistungsItem*>(*copy) : nullptr;
  }
  // The OZs of the breakdown's tree below its root, in pre-order.
  static std::vector<std::string> Ozs(ZRLVItem* item) {
    std::vector<std::string> out;
    for (int i = 0; item && i < item->ZRNode::GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVLeistungsItem*>(item->ZRNode::GetChildAt(i));
      out.push_back(child->GetOrdnungsZahl());
      for (const std::string& below : Ozs(child)) out.push_back(below);
    }
    return out;
  }
  static double Quantity(ZRLVLeistungsItem* item) { return ZRNumber(item->GetLVMenge()).GetRawValue(); }

  ZRLV* m_a = nullptr;
  ZRLV* m_b = nullptr;
  ZRLVPosition *m_a11 = nullptr, *m_a12 = nullptr, *m_a21 = nullptr, *m_b91 = nullptr;
};

TEST_F(VorwertBreakdown, AnUnreferencedLvLeavesTheRootAlone) {
  ZRLVVWGliederung b(m_lv);
  b.CreateAuswertungsTree(m_a, nullptr);
  ASSERT_NE(b.GetRoot(), nullptr);
  EXPECT_TRUE(b.GetRoot()->IsLVItemRoot());
  EXPECT_EQ(b.GetRoot()->ZRNode::GetNumChilds(), 0);
}

TEST_F(VorwertBreakdown, ReferencesAddUpAndUnusedItemsArePruned) {
  Referrer("01.30", m_a11, 10);
  Referrer("01.40", m_a11, 5);
  Referrer("01.50", m_a21, 0);
  m_lv->SetModified(0);
  ZRLVVWGliederung b(m_lv);
  b.CreateAuswertungsTree(m_a, nullptr);
  // Group 1 keeps its used position only; 2.1, referenced with 0, stays.
  EXPECT_EQ(Ozs(b.GetRoot()), (std::vector<std::string>{"1", "1.1", "2", "2.1"}));
  EXPECT_DOUBLE_EQ(Quantity(CopyOf(b, m_a11)), 15);
  EXPECT_DOUBLE_EQ(Quantity(CopyOf(b, m_a21)), 0);
  EXPECT_EQ(CopyOf(b, m_a12), nullptr);
  EXPECT_FALSE(m_lv->IsModified());
  // The source LV is untouched.
  EXPECT_DOUBLE_EQ(Quantity(m_a11), 1);
  EXPECT_EQ(Ozs(Root(m_a)), (std::vector<std::string>{"1", "1.1", "1.2", "2", "2.1"}));
}

TEST_F(VorwertBreakdown, FixedPricesAreGatheredOnlyWhenTheCopyParametersAllow) {
  ZRLVPosition* r = Referrer("01.30", m_a11, 3);
  r->SetEinheitsPreisFixed(ZRCurrencyNumber(N(12), "EUR"), ZRString());
  ASSERT_DOUBLE_EQ(r->GetEinheitsPreisFixedKAW().GetValue().GetRawValue(), 12);
  {
    ZRLVVWGliederung b(m_lv);
    b.CreateAuswertungsTree(m_a, nullptr);
    auto* copy = dynamic_cast<ZRLVPosition*>(CopyOf(b, m_a11));
    ASSERT_NE(copy, nullptr);
    // 3 times 12 gathered, then made a unit price again over the quantity 3.
    EXPECT_DOUBLE_EQ(copy->GetEinheitsPreisFixedKAW().GetValue().GetRawValue(), 12);
  }
  {
    // Gathered onto a copy directly: the total before the division.
    ZRLVVWGliederung b(m_lv);
    b.CreateAuswertungsTree(m_a, nullptr);
    auto* copy = dynamic_cast<ZRLVPosition*>(CopyOf(b, m_a11));
    copy->SetEinheitsPreisFixed(ZRCurrencyNumber(), ZRString());
    b.SetMengen(r, 0, nullptr, m_lv, nullptr, ZRNumber(), ZRNumber(), nullptr, 1);
    EXPECT_DOUBLE_EQ(copy->GetEinheitsPreisFixedKAW().GetValue().GetRawValue(), 36);
  }
  ZRLVCopyParam param(m_a, m_lv);
  param.m_einheitsPreiseFixieren = 0;
  ZRLVVWGliederung b(m_lv);
  b.CreateAuswertungsTree(m_a, &param);
  auto* copy = dynamic_cast<ZRLVPosition*>(CopyOf(b, m_a11));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->GetEinheitsPreisFixedKAW().IsEmpty());
}

TEST_F(VorwertBreakdown, AChainAppliesBothFactorsAndAStoredLoopEnds) {
  ZRLVPosition* r = Referrer("01.30", m_a12, 10, 2);
  Refer(m_a12, m_b91, 3);
  ZRLVVWGliederung b(m_lv);
  b.CreateAuswertungsTree(m_b, nullptr);
  ZRLVLeistungsItem* copy = CopyOf(b, m_b91);
  EXPECT_DOUBLE_EQ(Quantity(copy), 60);
  // B's 9.1 refers back to A's 1.2 (damaged data): gathering again ends at
  // the item met twice and adds the chain once more.
  Refer(m_b91, m_a12, 1);
  b.SetMengen(r, 0, nullptr, m_lv, nullptr, ZRNumber(), ZRNumber(), nullptr, 1);
  b.SetKosten(r, 0, nullptr, m_lv, nullptr, ZRNumber(), ZRNumber(1));
  EXPECT_DOUBLE_EQ(Quantity(copy), 120);
  m_b91->SetVorwertPtr(nullptr, 1);
}

TEST_F(VorwertBreakdown, AStoredLoopOfReferencesIsCutInTheCalculationAndTold) {
  // 01.30 uses A's 1.2, which uses B's 9.1, which uses 1.2 again (damaged data).
  Referrer("01.30", m_a12, 10);
  Refer(m_a12, m_b91, 1);
  Refer(m_b91, m_a12, 1);
  std::vector<ZRString> told;
  ZRMessageSink before = SetMessageSink([&](const ZRUserMessage& m) {
    told.push_back(m.text);
    return 0;
  });
  korvel::ScopeExit sinkBack([&] { SetMessageSink(before); });
  Spy(m_lv)->realCalc = true;
  m_lv->MustRecalc(m_lv, 5701, nullptr);
  // The calculation ends; the item that closed the loop is named once.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("\"9.1\""), std::string::npos);
  // Nothing stored is lost: the references and the quantities stay.
  EXPECT_EQ(m_a12->GetVorwert(), m_b91);
  EXPECT_EQ(m_b91->GetVorwert(), m_a12);
  EXPECT_DOUBLE_EQ(Quantity(m_a12), 1);
  EXPECT_DOUBLE_EQ(Quantity(m_b91), 1);
  // The looped project can be broken down: B's 9.1 gathers the chain once.
  ZRLVVWGliederung b(m_lv);
  b.CreateAuswertungsTree(m_b, nullptr);
  ZRLVLeistungsItem* copy = CopyOf(b, m_b91);
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(Quantity(copy), 10);
}

TEST_F(VorwertBreakdown, UnreferencedAndSurchargePositions) {
  // 01.30 is marked as not taking its previous value: it still adds its
  // quantity (no factor, no chain) in an offer LV.
  m_project.GetDatabase()->SetCheckingPersistentReferences(true);
  ZRLVPosition* unreferenced = Referrer("01.30", m_a12, 4, 2);
  ASSERT_EQ(unreferenced->SetFlag(19, 'X'), 1);
  ASSERT_EQ(unreferenced->IsVorwertReferenced(), 0);
  Refer(m_a12, m_b91, 3);
  // A surcharge position turns the empty quantity of 2.1 into 0.
  ZRLVPosition* surcharge = Referrer("01.40", m_a21, 7);
  ASSERT_EQ(surcharge->SetFlag(9, 'Z'), 1);
  {
    ZRLVVWGliederung b(m_lv);
    b.CreateAuswertungsTree(m_a, nullptr);
    EXPECT_DOUBLE_EQ(Quantity(CopyOf(b, m_a12)), 4);
    ASSERT_NE(CopyOf(b, m_a21), nullptr);
    EXPECT_DOUBLE_EQ(Quantity(CopyOf(b, m_a21)), 0);
    ZRLVVWGliederung chained(m_lv);
    chained.CreateAuswertungsTree(m_b, nullptr);
    EXPECT_EQ(CopyOf(chained, m_b91), nullptr);
  }
  // An SF LV as breakdown LV takes nothing from a position that is not referenced.
  ZRLV* sf = m_project.AddSpyLV(LvKind::SFLV, "SF");
  Spy(sf)->realLoad = true;
  ZRLVPosition* sfPos = Position(sf, Root(sf), "1", 4);
  Refer(sfPos, m_a12, 1);
  ASSERT_EQ(sfPos->SetFlag(19, 'X'), 1);
  ZRLVVWGliederung b(sf);
  b.CreateAuswertungsTree(m_a, nullptr);
  EXPECT_EQ(CopyOf(b, m_a12), nullptr);
}

TEST_F(VorwertBreakdown, CostsArriveTimesTheReferencingQuantity) {
  LineOn(m_a11, m_mat, 2);  // 2 x 35 EUR per unit
  ZRLVPosition* r = Referrer("01.30", m_a11, 10);
  Spy(m_lv)->realCalc = true;
  m_lv->MustRecalc(m_lv, 5701, nullptr);
  ZRLVKostenTable* own = r->GetKosten(1, 0);
  ASSERT_NE(own, nullptr);
  ZRLVVWGliederung b(m_lv);
  b.CreateAuswertungsTree(m_a, nullptr);
  ZRLVLeistungsItem* copy = CopyOf(b, m_a11);
  ASSERT_NE(copy, nullptr);
  ZRLVKostenTable** costs = b.GetKostenDictPtr()->FindValue(copy);
  ASSERT_NE(costs, nullptr);
  ASSERT_EQ((*costs)->GetCount(), own->GetCount());
  for (const auto& pair : own->GetPairs())
    EXPECT_DOUBLE_EQ(ZRNumber((*costs)->GetAt(pair.key)).GetRawValue(), 10 * ZRNumber(pair.value).GetRawValue());
  // A taken hash is the taker's; the breakdown no longer lists it.
  std::unique_ptr<ZRLVKostenTable> taken = b.TakeKosten(copy);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(b.GetKostenDictPtr()->FindValue(copy), nullptr);
  EXPECT_EQ(b.TakeKosten(copy), nullptr);
}

// ---- write-back ------------------------------------------------------------------------------

struct ActionLog {
  std::vector<std::pair<unsigned, void*>> fired;
  void On(void* /*source*/, unsigned id, long /*parameter*/, void* data) { fired.emplace_back(id, data); }
  void Watch(const void* source) {
    for (unsigned id : {4932u, 7619u, 7440u, 5674u})
      theActionPool.AddAction(new ZRAction<ActionLog>(this, &ActionLog::On), source, id);
  }
  ~ActionLog() { theActionPool.RemoveAllActionsOf(this); }
  int Count(unsigned id) const {
    int n = 0;
    for (const auto& f : fired) n += f.first == id ? 1 : 0;
    return n;
  }
};

class VorwertWriteBack : public VorwertBreakdown {
 protected:
  ZRLVVorwert* A() { return dynamic_cast<ZRLVVorwert*>(m_a); }
};

TEST_F(VorwertWriteBack, InsertModeAppendsUnderTheDeepestLastGroup) {
  ActionLog log;
  log.Watch(m_a);
  for (ZRWriteBackOption* option : {static_cast<ZRWriteBackOption*>(nullptr), new ZRWriteBackOption(0x40, 0, 0)}) {
    std::unique_ptr<ZRWriteBackOption> owned(option);
    log.fired.clear();
    auto* copy = dynamic_cast<ZRLVLeistungsItem*>(A()->WriteBackItem(m_pos2, nullptr, option));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLv(0), m_a);
    EXPECT_EQ(ZRLVItem::FromNode(copy->ZRNode::GetParent()), ZRLVItem::FromNode(m_a21->ZRNode::GetParent()));
    EXPECT_EQ(copy->GetOrdnungsZahl(), "01.20");
    EXPECT_EQ(log.Count(7440), 1);
    EXPECT_EQ(log.Count(5674), 1);
    EXPECT_EQ(log.Count(4932), 0);
  }
}

TEST_F(VorwertWriteBack, ReplaceModeTakesChildrenEstimateAndTextsAndKeepsTheOz) {
  auto* old = Position(m_a, m_a11, "1.1.9");
  (void)old;
  m_pos->SetKurzText("Kurz");
  ActionLog log;
  log.Watch(m_a);
  ZRWriteBackOption option(0x40, 0, 0);
  ZRPersistent* result = A()->WriteBackItem(m_pos, m_a11, &option);
  EXPECT_EQ(result, m_a11);
  EXPECT_EQ(m_a11->GetOrdnungsZahl(), "1.1");
  EXPECT_EQ(m_a11->GetKurzText(), "Kurz");
  // The source's internal position hangs under the target as a copy.
  ASSERT_EQ(m_a11->ZRNode::GetNumChilds(), 1);
  auto* child = dynamic_cast<ZRLVLeistungsItem*>(m_a11->ZRNode::GetChildAt(0));
  EXPECT_NE(child, m_ipos);
  EXPECT_EQ(child->GetOrdnungsZahl(), m_ipos->GetOrdnungsZahl());
  // A position priced from its internal positions brings no estimate of its own.
  EXPECT_EQ(m_a11->GetRealKostenAnsatzTree(), nullptr);
  // Each new child is announced, 4932 then 7619; the write-back itself asks
  // for no recalculation (the deletion of the former child gives its own notice).
  std::vector<std::pair<unsigned, void*>> announced;
  for (const auto& f : log.fired)
    if (f.first == 4932 || f.first == 7619) announced.push_back(f);
  EXPECT_EQ(announced, (std::vector<std::pair<unsigned, void*>>{{4932, child}, {7619, child}}));
  EXPECT_EQ(log.Count(7440), 0);

  // A leaf source: its estimate is copied, the former children are gone.
  LineOn(m_pos2, m_mat, 3);
  log.fired.clear();
  EXPECT_EQ(A()->WriteBackItem(m_pos2, m_a11, &option), m_a11);
  EXPECT_EQ(m_a11->ZRNode::GetNumChilds(), 0);
  ASSERT_NE(m_a11->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_NE(m_a11->GetRealKostenAnsatzTree(), m_pos2->GetRealKostenAnsatzTree());
  EXPECT_EQ(m_a11->GetRealKostenAnsatzTree()->ZRNode::GetNumChilds(), 1);
  EXPECT_EQ(log.Count(4932) + log.Count(7440), 0);
  EXPECT_EQ(m_a11->GetOrdnungsZahl(), "1.1");
}

TEST_F(VorwertWriteBack, StepIndexGivesAFreeOzOrNothing) {
  auto* structure = new ZRStructure(ZRString("1PPP"));
  m_a->GetLVGrunddaten()->SetOZStrukt(structure);
  auto* taken = Position(m_a, Root(m_a), "1.010");
  taken->SetOrdnungsZahl("1.010");
  auto* source = Position(m_lv, m_group, "1.010");
  // A level without index gets the option's; the stepped OZ is free.
  ZRWriteBackOption option(0x80, 1, '-');
  auto* copy = dynamic_cast<ZRLVLeistungsItem*>(A()->WriteBackItem(source, nullptr, &option));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(structure->GetIdxLength(1), 1);
  EXPECT_EQ(structure->GetIdxSepChar(1), '-');
  EXPECT_EQ(copy->GetOrdnungsZahl(), "1.010-1");
  // A level that has both keeps them; the next free index is taken.
  ZRWriteBackOption other(0x80, 3, '/');
  auto* second = dynamic_cast<ZRLVLeistungsItem*>(A()->WriteBackItem(source, nullptr, &other));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(structure->GetIdxLength(1), 1);
  EXPECT_EQ(second->GetOrdnungsZahl(), "1.010-2");
  // Every index taken: nothing is inserted, the user is told.
  for (int i = 3; i <= 9; ++i) Position(m_a, Root(m_a), ("1.010-" + std::to_string(i)).c_str());
  std::vector<ZRString> told;
  ZRMessageSink before = SetMessageSink([&](const ZRUserMessage& m) {
    told.push_back(m.text);
    return 0;
  });
  const int childs = Root(m_a)->ZRNode::GetNumChilds();
  EXPECT_EQ(A()->WriteBackItem(source, nullptr, &other), nullptr);
  SetMessageSink(before);
  EXPECT_EQ(Root(m_a)->ZRNode::GetNumChilds(), childs);
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(VorwertWriteBack, InternalLevelsOfTheSourceAreAddedAndARefusedLvIsLeftAlone) {
  auto* structure = new ZRStructure(ZRString("1PPPX"));
  m_a->GetLVGrunddaten()->SetOZStrukt(structure);
  ZRLVInternPosition* deep = m_ipos;
  for (int i = 0; i < 2; ++i) {
    auto* next = new ZRLVInternPosition;
    next->SetOrdnungsZahl(deep->GetOrdnungsZahl() + ".1");
    m_lv->GetLVItemTree()->AddChild(deep, next);
    deep = next;
  }
  ASSERT_NE(A()->WriteBackItem(m_pos, nullptr, nullptr), nullptr);
  EXPECT_EQ(structure->GetNumLevel(ZRStructure::LEVEL_INTERN), 3);

  // Locked by another session: null and no change.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_a), 1);
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* theirs = other->LoadObject(m_a->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  const int childs = m_a21->ZRNode::GetParent()->ZRNode::GetNumChilds();
  EXPECT_EQ(A()->WriteBackItem(m_pos2, nullptr, nullptr), nullptr);
  EXPECT_EQ(m_a21->ZRNode::GetParent()->ZRNode::GetNumChilds(), childs);
}

}  // namespace

}  // namespace lvkinds_vorwert_breakdown_test
