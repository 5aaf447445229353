// Values of an order LV taken from outside or derived from its own: award and
// limit values from an award business object, initial limit and sales values,
// the group-factor correction after a bill import, the transfer of award
// results from subcontractor LVs, over and under quantities, business-cost
// percentages, and the walks over hour types, recipes and the OZ set.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "award/ZRAuftragsLvUpdateHelper.h"
#include "award/ZRVergabeEinheit.h"
#include "calc/ZRLVCalcGroup.h"
#include "common/CostFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRTreeIterator.h"

namespace order_values_test {

using namespace korvel::test;

namespace {

// Unwraps a number for the floating-point checks. An empty number comes out as NaN, as the check
// on POLIER's stored percentage shows, so emptiness is tested with IsEmpty or isnan and not by
// comparing with a value.
double Raw(const ZRNumber& n) { return n.GetRawValue(); }
// Drops the currency, so compare amounts whose currency is known. 24 CHF and 30 EUR are the same
// amount in these tests but give different raw values.
double Raw(const ZRCurrencyNumber& n) { return n.GetValue().GetRawValue(); }

// An award business object answering the requests with fixed amounts.
class TestAward : public ZRBO {
 public:
  // The ids in the order they were asked for. An empty list proves that the order LV gave up
  // before it asked the award at all.
  std::vector<long> ids;
  std::vector<std::pair<ZRKostenart*, ZRCurrencyNumber>> amounts;
  // Copies the prepared amounts into the request that the caller passes in as untyped data. The
  // cast is unchecked, so this object may only be handed to calls that send a
  // ZRAuftragVergabeAnfrage. The id is recorded but does not influence the answer, so award and
  // limit requests get the same amounts.
  int GetValue(long id, void* data) override {
    ids.push_back(id);
    auto* request = static_cast<ZRAuftragVergabeAnfrage*>(data);
    for (auto& [k, v] : amounts) request->values.SetAt(k, v);
    return 1;
  }
};

// Records what the action pool carries for one id.
class ActionRecorder {
 public:
  // Registers this object with the global action pool under one id. The callback usually captures
  // locals of the test by reference, so those have to be declared before the recorder, which is
  // then destroyed first.
  ActionRecorder(unsigned id, std::function<void(void*, long, void*)> seen) : m_seen(std::move(seen)) {
    theActionPool.AddAction(new ZRAction<ActionRecorder>(this, &ActionRecorder::On), nullptr, id);
  }
  // The pool was given the address of this object. Without the removal, an action fired by a later
  // test would call into a destroyed recorder.
  ~ActionRecorder() { theActionPool.RemoveAllActionsOf(this); }
  // A copy would share the callback without being registered, and the registered action would
  // still point at the original, so copying is ruled out.
  ActionRecorder(const ActionRecorder&) = delete;
  ActionRecorder& operator=(const ActionRecorder&) = delete;

 private:
  void On(void* source, unsigned /*id*/, long parameter, void* data) { m_seen(source, parameter, data); }
  std::function<void(void*, long, void*)> m_seen;
};

// Gives position 01.20 a quantity of 2 and two NU lines worth 10 x 5 = 50 and 4 x 5 = 20 EUR. One
// unit therefore costs 70 EUR of NU and the whole position 140 EUR, the base from which the
// factors in the tests below are worked out.
class OrderValues : public CostFixture {
 protected:
  OrderValues() : CostFixture(LvKind::Auftrag) {
    m_order = dynamic_cast<ZRLVAuftrag*>(m_lv);
    auto* q = dynamic_cast<ZRLVPosItem*>(m_pos2);
    // The LV quantity and the VA quantity are set to the same 2, so the expected totals do not
    // depend on which of the two a calculation picks.
    q->SetLVMenge(ZRNumber(2), 1);
    q->SetVAMenge(ZRFormulaNumber(ZRNumber(2)), 1);
    m_nuLine = LineOn(m_pos2, m_nu, 10);
    m_nuLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
    m_nuLine2 = Line(m_pos2->GetRealKostenAnsatzTree(), m_nu);
    m_nuLine2->SetMenge(ZRNumber(4), 0);
    m_nuLine2->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  }
  // Loads the LV through a new connection, so that what comes back was read from the stored
  // project and not taken from the objects in memory. The LV must have been saved before. The
  // result belongs to m_second: it is null if loading fails, and a further call replaces the
  // database it came from.
  ZRLVAuftrag* Reopen() {
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* back = dynamic_cast<ZRLVAuftrag*>(m_second->LoadObject(m_lv->GetObjId()));
    if (back) back->GetLVItemTree();
    return back;
  }
  // Walks the tree in pre-order and returns the first item with this OZ, or null. Nodes that are
  // no ZRLVLeistungsItem fail the cast and are passed over.
  static ZRLVLeistungsItem* FindOz(ZRLV* lv, const char* oz) {
    for (ZRTreePreOrderIterator it(lv->GetLVItemTree()->GetRoot()); !it.IsDone(); it.Next()) {
      auto* s = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(it.Current()));
      if (s && s->GetOrdnungsZahl() == oz) return s;
    }
    return nullptr;
  }

  ZRLVAuftrag* m_order = nullptr;
  ZRLVKostenAnsatzItem* m_nuLine = nullptr;
  ZRLVKostenAnsatzItem* m_nuLine2 = nullptr;
  // Keeps the second connection open for as long as the test uses the objects returned by Reopen.
  std::unique_ptr<ZRDatabase> m_second;
};


// Locks the LV in a second session, so that this one may not change it.
class ForeignLock {
 public:
  // Saves first, because the second session can only load and lock what is stored. Changes made in
  // memory before the lock are thus written too, and a test has to look at the in-memory objects
  // to see whether a call was refused.
  ForeignLock(LvProject& project, ZRLV* lv) {
    project.GetDatabase()->Save(lv);
    m_db = ZRDatabase::Open(ZRString(project.GetPath().string()));
    m_lv = m_db->LoadObject(lv->GetObjId());
    if (m_lv) m_lv->Lock(nullptr, nullptr, 0, 0);
  }
  // The body runs before the members are destroyed, so the lock is released while the connection
  // that loaded the LV is still open.
  ~ForeignLock() {
    if (m_lv) m_lv->Unlock();
  }

 private:
  std::unique_ptr<ZRDatabase> m_db;
  // Points to the object loaded through m_db and is not deleted here. It stays null if loading
  // failed, in which case nothing is locked.
  ZRPersistent* m_lv = nullptr;
};

TEST_F(OrderValues, AwardFactorsComeFromTheAmountsAndReachTheLines) {
  // LV costs of NU, the limit taking the place of the value where there is
  // one: (10 x 5 + 30) x quantity 2 = 160; an award of 64 CHF (80 EUR) gives 0.5.
  m_nuLine2->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(24), "CHF"), 0, true);  // 30 EUR
  m_lohnLine->SetMenge(ZRNumber(1), 0);
  m_lohnLine->SetVergabe(ZRCurrencyNumber(ZRNumber(99), "EUR"));
  // Filter and cost quantity type get recognisable values before the call, so that the checks
  // further down can tell whether SetVergabe put them back after its calculation.
  m_lv->SetFilterState(1);
  m_lv->SetFilterWithChildren(1);
  m_lv->SetKostenTyp(3);
  TestAward award;
  award.amounts = {{m_nu, ZRCurrencyNumber(ZRNumber(64), "CHF")}, {m_lohn, ZRCurrencyNumber(ZRNumber(10), "EUR")}};
  // Emptied right before the call, so that the entries found afterwards stem from SetVergabe and
  // not from the preparation above.
  m_spy->mustRecalcIds.clear();
  m_order->SetVergabe(&award, 1);

  EXPECT_EQ(award.ids, std::vector<long>{8119});
  EXPECT_DOUBLE_EQ(Raw(m_order->GetKSIVVergabeFaktor(m_nu)), 0.5);
  EXPECT_TRUE(m_order->GetKSIVVergabeFaktor(m_lohn).IsEmpty());  // LOHN costs nothing in the LV
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetVergabe())), 25);   // value 50 x 0.5
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine2->GetVergabe())), 15);  // limit 30 x 0.5
  // 01.10 takes its costs from its internal position: its own line has no
  // value and keeps its award value.
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_lohnLine->GetVergabe())), 99);
  // The user's filter and cost quantity type are back, and the LV recalculated.
  EXPECT_EQ(m_lv->IsFiltered(), 1);
  EXPECT_EQ(m_lv->GetFilterWithChildren(), 1);
  EXPECT_EQ(m_lv->GetKostenTyp(), 3);
  EXPECT_FALSE(m_order->IsDoNotUseLVVAFaktor());
  ASSERT_FALSE(m_spy->mustRecalcIds.empty());

  // Stored with the LV: factor and award values come back over a new connection.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* pos = FindOz(back, "01.20");
  ASSERT_NE(pos, nullptr);
  std::vector<ZRLVKostenAnsatzItem*> lines = Lines(pos);
  // Index 0 is a further element of the estimate that precedes the two NU lines, so the lines with
  // 25 and 15 are found at 1 and 2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(Raw(back->GetKSIVVergabeFaktor(lines[1]->GetKostenArt())), 0.5);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(lines[1]->GetVergabe())), 25);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(lines[2]->GetVergabe())), 15);
}

TEST_F(OrderValues, LimitFactorsSpareLinesOfUnsettledSupplements) {
  TestAward award;
  // The NU lines cost 70 per unit and 140 for quantity 2, so an amount of 280 gives the factor 2
  // and the limits 50 x 2 = 100 and 20 x 2 = 40.
  award.amounts = {{m_nu, ZRCurrencyNumber(ZRNumber(280), "EUR")}};
  ZRLVNachtragItem open;
  // Any status but 0x10000 would do here; 16 is 0x10 and differs from it in the bit that is set.
  open.SetStatus(16);
  m_lohnLine->SetMenge(ZRNumber(1), 0);
  auto* lohnOnPos2 = Line(m_pos2->GetRealKostenAnsatzTree(), m_lohn);
  lohnOnPos2->SetMenge(ZRNumber(1), 0);
  m_order->SetGrenzwertVergabe(&award);
  EXPECT_EQ(award.ids, std::vector<long>{8125});
  EXPECT_DOUBLE_EQ(Raw(m_order->GetKSIVGrenzwertFaktor(m_nu)), 2);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe())), 100);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine2->GetGrenzwertDerVergabe())), 40);
  EXPECT_TRUE(ZRCurrencyNumber(lohnOnPos2->GetGrenzwertDerVergabe()).IsEmpty());  // no amount for LOHN

  // A position with a supplement in another status than 0x10000 keeps its lines.
  m_pos2->SetNachtragItem(&open);
  award.amounts = {{m_nu, ZRCurrencyNumber(ZRNumber(140), "EUR")}};
  m_order->SetGrenzwertVergabe(&award);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe())), 100);
  open.SetStatus(0x10000);
  // The factor is taken from the line values and not from the limits set before: 140 / 140 = 1
  // gives 50. Had the earlier limits of 100 and 40 been the base, the factor would be 140 / 280 =
  // 0.5 and the limit 25.
  m_order->SetGrenzwertVergabe(&award);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe())), 50);
  // The supplement is a local of this test, while the position lives on in the fixture. It has to
  // be detached before the test ends, or the position would keep a pointer to a destroyed object.
  m_pos2->SetNachtragItem(nullptr);

  // An amount whose cost type costs nothing: empty factor, the value as limit.
  award.amounts = {{m_nu, ZRCurrencyNumber(ZRNumber(140), "EUR")}};
  // With both quantities at zero the cost base is 0 and no factor can be formed. The limit then
  // falls back to the line value, 0 x 5 = 0, and replaces the 50 from the step before.
  m_nuLine->SetMenge(ZRNumber(0), 0);
  m_nuLine2->SetMenge(ZRNumber(0), 0);
  m_order->SetGrenzwertVergabe(&award);
  EXPECT_TRUE(m_order->GetKSIVGrenzwertFaktor(m_nu).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe())), 0);
}

TEST_F(OrderValues, WithoutTreeOrPermissionTheFilterIsBackAndNothingChanges) {
  m_lv->SetFilterState(1);
  m_lv->SetFilterWithChildren(1);
  TestAward award;
  award.amounts = {{m_nu, ZRCurrencyNumber(ZRNumber(70), "EUR")}};
  {
    // Held just for this block. The calls inside must be refused as a whole, which is why neither
    // the award is asked nor a factor or line value written.
    ForeignLock lock(m_project, m_lv);
    m_order->SetVergabe(&award, 1);
    m_order->SetVKWerte(m_root);
    m_order->SetGrenzwerte(m_root);
  }
  EXPECT_TRUE(award.ids.empty());
  EXPECT_TRUE(m_order->GetKSIVVergabeFaktor(m_nu).IsEmpty());
  EXPECT_TRUE(ZRCurrencyNumber(m_nuLine->GetVergabe()).IsEmpty());
  EXPECT_TRUE(m_nuLine->GetVkWertKAW().IsEmpty());
  EXPECT_TRUE(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe()).IsEmpty());

  // An LV of its own without an item tree. Here the award is asked once, in contrast to the locked
  // LV, and the filter and cost quantity type must still be restored although there is nothing to
  // distribute the amounts to.
  ZRLVAuftrag bare;
  bare.SetFilterState(1);
  bare.SetFilterWithChildren(1);
  bare.SetKostenTyp(3);
  bare.SetVergabe(&award, 1);
  EXPECT_EQ(award.ids.size(), 1u);
  EXPECT_EQ(bare.IsFiltered(), 1);
  EXPECT_EQ(bare.GetFilterWithChildren(), 1);
  EXPECT_EQ(bare.GetKostenTyp(), 3);
}

TEST_F(OrderValues, LimitValuesAreSetOnceSalesValuesAlways) {
  // Brings the line values up to date, 10 x 5 = 50 and 4 x 5 = 20, before they are taken over as
  // limits. The second line already has the limit 7, which must not be replaced by 20.
  m_lv->CalcKosten(1, 5, nullptr);
  m_nuLine2->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(7), "EUR"), 0, true);
  m_order->SetGrenzwerte(m_root);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe())), 50);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine2->GetGrenzwertDerVergabe())), 7);
  m_nuLine->SetMenge(ZRNumber(20), 0);
  // The value is now 20 x 5 = 100. Recalculating before the second call makes sure that a limit of
  // 50 was really kept and is not just the result of an outdated value.
  m_lv->CalcKosten(1, 5, nullptr);
  m_order->SetGrenzwerte(m_root);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(m_nuLine->GetGrenzwertDerVergabe())), 50);  // kept

  m_order->SetVKWerte(m_root);
  EXPECT_DOUBLE_EQ(Raw(m_nuLine->GetVkWertKAW()), 100);
  m_nuLine->SetMenge(ZRNumber(2), 0);
  m_lv->CalcKosten(1, 5, nullptr);
  // Started at the position this time and not at the root, so the call also has to work on a part
  // of the tree. The new value is 2 x 5 = 10.
  m_order->SetVKWerte(m_pos2);
  EXPECT_DOUBLE_EQ(Raw(m_nuLine->GetVkWertKAW()), 10);  // overwritten

  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  std::vector<ZRLVKostenAnsatzItem*> lines = Lines(FindOz(back, "01.20"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(Raw(ZRCurrencyNumber(lines[1]->GetGrenzwertDerVergabe())), 50);
  EXPECT_DOUBLE_EQ(Raw(lines[1]->GetVkWertKAW()), 10);
}

TEST_F(OrderValues, GroupFactorsAreDividedByTheirAncestors) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  // 01 (2) > 01.A (1.5, lowest), 01.B (1.0, lowest); 02 (0) > 02.A (3); 03 (4, lowest, top level).
  auto group = [&](ZRLVItem* parent, const char* oz, const ZRNumber& f) {
    auto* g = new ZRLVGroup;
    g->SetOrdnungsZahl(oz);
    g->SetFaktor(f);
    tree->AddChild(parent, g);
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(ZRString(oz) + ".1");
    tree->AddChild(g, p);
    return g;
  };
  m_group->SetFaktor(ZRNumber(2));
  // The fixture's positions hang directly below 01 and are removed so that 01 contains groups
  // alone. m_pos, m_pos2 and the lines below them must not be used in this test from here on.
  tree->DeleteItemWithChildren(m_pos2, false);
  tree->DeleteItemWithChildren(m_pos, false);
  ZRLVGroup* a = group(m_group, "01.A", ZRNumber(1.5));
  ZRLVGroup* b = group(m_group, "01.B", ZRNumber(1.0));
  auto* zero = new ZRLVGroup;
  zero->SetOrdnungsZahl("02");
  zero->SetFaktor(ZRNumber(0));
  tree->AddChild(m_root, zero);
  ZRLVGroup* c = group(zero, "02.A", ZRNumber(3));
  ZRLVGroup* top = group(m_root, "03", ZRNumber(4));
  int messages = 0;
  ActionRecorder rec(ACTION_SHOW_MODEL_MESSAGE, [&](void* source, long, void* data) {
    auto* e = static_cast<ZRKorvelException*>(data);
    EXPECT_EQ(source, m_lv);
    EXPECT_EQ(e->GetErrorId(), 7637u);
    EXPECT_EQ(e->GetSeverity(), 5);
    EXPECT_EQ(e->GetRange(), 4);
    ++messages;
  });
  // The factor of a lowest group is divided by the product of its ancestors' factors: 01.A becomes
  // 1.5 / 2 = 0.75. 01.B would become 0.5 but is left out because its factor is 1.0, and 02.A
  // would need a division by 0.
  m_order->SetAAFAfterBLKImport();
  EXPECT_DOUBLE_EQ(Raw(a->GetFaktor()), 0.75);
  EXPECT_DOUBLE_EQ(Raw(b->GetFaktor()), 1.0);  // 1.0 stays
  EXPECT_DOUBLE_EQ(Raw(m_group->GetFaktor()), 2);  // not a lowest group
  EXPECT_DOUBLE_EQ(Raw(c->GetFaktor()), 3);        // ancestors multiply to 0
  EXPECT_DOUBLE_EQ(Raw(top->GetFaktor()), 4);      // no ancestor: divided by 1
  EXPECT_EQ(messages, 2);
}

// An award unit that is awarded, keeps RE/LE quantities and comes from one order LV.
class TestUnit : public ZRVergabeEinheit {
 public:
  // The LV this unit claims to come from. Changing it is how the test turns the unit into one of
  // another LV.
  ZRLV* source = nullptr;
  std::vector<ZRLVLeistungsItem*> positions;
  // An item the update's check reports (the check then fails).
  ZRLVItem* reported = nullptr;
  // Counts the calls of DoUpdate, so a transfer stopped by the check or by another source LV
  // leaves it unchanged.
  int updates = 0;
  bool IsVergabeDone(ZRVergabeBieter**) override { return true; }
  bool IsNuReLeMengen() override { return true; }
  // A unit whose results are not written back into the source estimates.
  bool IsRueckInKasVonLVs() override { return false; }
  int GetSourceAuftragLVs(ZRPtrArray<ZRLV*>& lvs) override {
    lvs.Add(source);
    return 1;
  }
  int GetPositionArray(ZRPtrArray<ZRLVLeistungsItem*>& out) override {
    for (auto* p : positions) out.Add(p);
    return static_cast<int>(positions.size());
  }
  class Helper : public ZRAuftragsLvUpdateHelper {
   public:
    explicit Helper(TestUnit* unit) : ZRAuftragsLvUpdateHelper(unit), m_unit(unit) {}
    bool Prepare() override { return true; }
    // Takes the check of the base class and adds the reported item as failed, so the real
    // evaluation of the check decides whether the update goes ahead.
    ZRAufLVUpdateCheckHelper* GetCheckHelper() override {
      ZRAufLVUpdateCheckHelper* check = ZRAuftragsLvUpdateHelper::GetCheckHelper();
      if (m_unit->reported) check->AddTestItem(m_unit->reported, false);
      return check;
    }
    // Stands in for the real update: it checks the arguments passed by the transfer and counts the
    // call, but changes no LV. Quantities that differ after a transfer were therefore changed
    // outside the update.
    bool DoUpdate(int withQuantities, int flags) override {
      EXPECT_EQ(withQuantities, 1);
      EXPECT_EQ(flags, 0);
      ++m_unit->updates;
      return true;
    }
    // Not owned. The helper writes its count into the unit and must not outlive it.
    TestUnit* m_unit;
  };
  std::unique_ptr<ZRAuftragsLvUpdateHelper> CreateAuftragsLvUpdateHelper() override {
    return std::make_unique<Helper>(this);
  }
};

TEST_F(OrderValues, AwardResultsComeFromSubcontractorLvsOfThisLvAlone) {
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_lv), 1);
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(m_project.AddAnyLV(LvKind::NachUnternehmer, "NU"));
  ASSERT_NE(nu, nullptr);
  // Links the subcontractor LV to this order. Both LVs are saved with the link in place before the
  // transfer, which is itself given neither an LV nor a unit.
  ASSERT_EQ(nu->AddReference(m_lv), 1);
  ASSERT_EQ(db->Save(nu), 1);
  auto* unit = new TestUnit;
  unit->source = m_lv;
  ZRVergabeEinheitTree* units = nu->GetVergabeTree();
  auto* unitRoot = new ZRVergabeEinheitRoot;
  units->SetRoot(unitRoot);
  units->AddChildNode(unitRoot, unit);
  auto* nuPos = new ZRLVPosition;
  // New and old LE quantity start apart, 7 and 3, so that it shows whether a transfer has copied
  // the new one over the old one.
  nuPos->SetLeMengeNeu(ZRFormulaNumber(ZRNumber(7)), 0, 0);
  nuPos->SetLeMengeAlt(ZRNumber(3));
  unit->positions = {nuPos};
  std::vector<void*> refreshed;
  ActionRecorder rec(ACTION_LV_REFRESH, [&](void* source, long, void*) { refreshed.push_back(source); });

  m_order->TransferNuData(0);
  EXPECT_EQ(unit->updates, 1);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(nuPos->GetLeMengeAlt())), 3);  // old LE quantities stay
  ASSERT_EQ(refreshed.size(), 1u);
  // With parameter 1 the new LE quantity 7 replaces the old 3, in addition to the update that
  // parameter 0 already causes.
  m_order->TransferNuData(1);
  EXPECT_EQ(unit->updates, 2);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(nuPos->GetLeMengeAlt())), 7);
  EXPECT_EQ(refreshed.size(), 2u);

  // A failing check, or another source LV: no update, still 5707.
  auto* text = new ZRLVTextPosition;
  unit->reported = text;
  m_order->TransferNuData(1);
  EXPECT_EQ(unit->updates, 2);
  unit->reported = nullptr;
  text->Delete();
  // The unit now names the subcontractor LV as its source, so this order has no award results to
  // take from it. The refresh is fired all the same, which makes four for the four transfers.
  unit->source = nu;
  m_order->TransferNuData(1);
  EXPECT_EQ(unit->updates, 2);
  EXPECT_EQ(refreshed.size(), 4u);
  // The position was handed to the unit through a plain list and never added to a tree, so the
  // test has to delete it itself.
  nuPos->Delete();
}


// A position whose unit price incl. award factor the test sets.
class PricedPosition : public ZRLVPosition {
 public:
  // Returned whatever level and quantity type are asked for, which keeps the price E in the
  // formulas independent of estimates and factors.
  ZRNumber e;
  ZRNumber GetEinheitsPreisInclAAF(int, MengenTyp) override { return e; }
};

class OverUnder : public OrderValues {
 protected:
  // Adds a position below 01 with LV quantity l, RE quantity r, unit price e and offer EKT sum a.
  // The tree holds the position from then on, and later calls of ErmittelnMehrMinderMengen process
  // it too until it is removed.
  PricedPosition* Priced(const char* oz, double l, double r, double e, double a) {
    auto* p = new PricedPosition;
    p->SetOrdnungsZahl(oz);
    m_lv->GetLVItemTree()->AddChild(m_group, p);
    p->SetLVMenge(ZRNumber(l), 1);
    p->SetReMengeNeu(ZRNumber(r), 0, 0);
    p->e = ZRNumber(e);
    p->SetAngebotsEktSumme(ZRNumber(a));
    return p;
  }
  // The three shares in percent, not as fractions: 5, 3 and 10 add up to S = 0.18 in the formulas.
  // An empty number means that the share is not given.
  void Percentages(const ZRNumber& erg, const ZRNumber& wgn, const ZRNumber& gk) {
    m_order->SetErgProzMehrMinder(erg);
    m_order->SetWgnProzMehrMinder(wgn);
    m_order->SetGKProzMehrMinder(gk);
  }
  OptionScope m_options;
};

TEST_F(OverUnder, OptionBitsChooseThePercentagesAndFormulas) {
  // Percentages 5 + 3 + 10: S = 0.18. LV quantity 100, unit price 10, offer EKT 8.
  struct Case {
    long option;
    double re;
    double diff;
    double price;  // NaN: empty
  };
  // Marks cases without a price. NaN is not equal to itself, so the loop asks for it with isnan.
  const double none = std::nan("");
  const Case cases[] = {
      {0, 130, -30, none},    // no over-quantity bit: quantity difference only
      {0, 80, 20, none},      // no under-quantity bit either
      {0x40, 130, -30, 0.2},  // O = 18: 0.82 x 10 - 8
      {0x1, 130, -30, 0.5},   // O = 13: (0.18 - 0.13) x 10
      {0x10, 130, -30, 1.0},  // O = 8: (0.18 - 0.08) x 10
      {0x2 | 0x8, 80, 20, 0.8},   // U = 8: 0.08 x 10
      {0x20, 80, 20, 1.0},        // U = 10
      {0x80, 80, 20, 0.2},        // U empty: 10 x (1 - 0.18) - 8
      {0x80 | 0x20, 80, 20, 1.2}, // 10 x (1 - 0.08) - 8
  };
  Percentages(ZRNumber(5), ZRNumber(3), ZRNumber(10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    m_order->SetMehrMinderOption(c.option);
    PricedPosition* p = Priced("01.50", 100, c.re, 10, 8);
    // The quantity difference is LV minus RE, so an over-quantity is negative: 100 - 130 = -30. It
    // is set whatever the option bits are, while the price difference needs a bit that fits the
    // direction.
    m_order->ErmittelnMehrMinderMengen();
    EXPECT_NEAR(Raw(p->GetDiffLVMengeREMenge()), c.diff, 1e-9);
    if (std::isnan(c.price))
      EXPECT_TRUE(p->GetDiffEPEKT().IsEmpty());
    else
      EXPECT_NEAR(Raw(p->GetDiffEPEKT()), c.price, 1e-9);
    // Removed after each case, so that the next run does not go over positions of earlier cases
    // with the same OZ.
    m_lv->GetLVItemTree()->DeleteItemWithChildren(p, false);
  }
  // An over-quantity price is capped at E - A.
  m_order->SetMehrMinderOption(0x1);
  // Bit 0x1 alone would give (0.18 - 0.13) x 10 = 0.5, but E - A is just 10 - 9.8 = 0.2, and the
  // smaller amount wins.
  PricedPosition* capped = Priced("01.60", 100, 130, 10, 9.8);
  m_order->ErmittelnMehrMinderMengen();
  EXPECT_NEAR(Raw(capped->GetDiffEPEKT()), 0.2, 1e-9);
}

TEST_F(OverUnder, ToleranceEmptyValuesAndZeroPrices) {
  // Field 0 of option 22184 is the admissible deviation in percent: 10 % of 100 is 10.
  m_options.Set(22184, "10\t5\t3\t2");
  EXPECT_DOUBLE_EQ(Raw(m_order->GetRELEZulaessigeMengenabweichung()), 0.1);
  m_order->SetMehrMinderOption(0x40);
  Percentages(ZRNumber(50), ZRNumber(), ZRNumber());  // O' = 0.5
  PricedPosition* over = Priced("01.51", 100, 130, 10, 4);    // D = -30 + 10
  PricedPosition* edge = Priced("01.52", 100, 110, 10, 4);    // |D| = T
  PricedPosition* under = Priced("01.53", 100, 95, 10, 4);    // inside
  PricedPosition* zero = Priced("01.54", 100, 130, 10, 5);    // 0.5 x 10 - 5 = 0: empty
  PricedPosition* noRe = Priced("01.55", 100, 0, 10, 4);
  // Priced can only set a number, and 0 is a quantity like any other. The empty value is needed to
  // show that a position without RE quantity gets no difference, where 0 would count as 100 less.
  noRe->SetReMengeNeu(ZRFormulaNumber(), 0, 0);
  PricedPosition* noOffer = Priced("01.56", 100, 130, 10, 4);
  noOffer->SetAngebotsEktSumme(ZRNumber());
  // Old results are planted so that a value that was cleared can be told from one that was never
  // written.
  for (PricedPosition* p : {edge, under, noRe, noOffer}) {
    p->SetDiffLVMengeREMenge(ZRNumber(1));
    p->SetDiffEPEKT(ZRNumber(7));
  }
  int refreshes = 0;
  ActionRecorder rec(ACTION_LV_REFRESH, [&](void* source, long, void*) { refreshes += source == m_lv ? 1 : 0; });
  m_spy->mustRecalcIds.clear();
  m_order->ErmittelnMehrMinderMengen();

  // Only the part beyond the tolerance of 10 counts: 100 - 130 + 10 = -20. The price is (1 - 0.5)
  // x 10 - 4 = 1.
  EXPECT_NEAR(Raw(over->GetDiffLVMengeREMenge()), -20, 1e-9);
  EXPECT_NEAR(Raw(over->GetDiffEPEKT()), 1, 1e-9);
  for (PricedPosition* p : {edge, under, noRe}) {
    EXPECT_TRUE(p->GetDiffLVMengeREMenge().IsEmpty());
    EXPECT_TRUE(p->GetDiffEPEKT().IsEmpty());
  }
  EXPECT_NEAR(Raw(zero->GetDiffLVMengeREMenge()), -20, 1e-9);
  EXPECT_TRUE(zero->GetDiffEPEKT().IsEmpty());
  // Without an offer EKT sum the price difference stays as it was.
  EXPECT_NEAR(Raw(noOffer->GetDiffLVMengeREMenge()), -20, 1e-9);
  EXPECT_DOUBLE_EQ(Raw(noOffer->GetDiffEPEKT()), 7);
  // One refresh for the whole run, not one per position.
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(m_spy->mustRecalcIds.empty());

  // With 0x40 and no percentages at all: O' = 1, P = E - A.
  Percentages(ZRNumber(), ZRNumber(), ZRNumber());
  m_order->ErmittelnMehrMinderMengen();
  // Without percentages nothing is deducted from the price, so it rises from 1 to 10 - 4 = 6.
  EXPECT_NEAR(Raw(over->GetDiffEPEKT()), 6, 1e-9);
  // Option 22184 empty: the whole over-quantity counts.
  m_options.Set(22184, "");
  EXPECT_TRUE(m_order->GetRELEZulaessigeMengenabweichung().IsEmpty());
  m_order->ErmittelnMehrMinderMengen();
  EXPECT_NEAR(Raw(over->GetDiffLVMengeREMenge()), -30, 1e-9);
  // Exactly on the tolerance before and therefore empty; without a tolerance the full 100 - 110 =
  // -10 appears.
  EXPECT_NEAR(Raw(edge->GetDiffLVMengeREMenge()), -10, 1e-9);
}

TEST_F(OverUnder, DifferencesAreStoredWithThePositions) {
  m_pos2->SetReMengeNeu(ZRNumber(5), 0, 0);  // LV quantity 2
  m_order->ErmittelnMehrMinderMengen();
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetDiffLVMengeREMenge()), -3);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* pos = FindOz(back, "01.20");
  ASSERT_NE(pos, nullptr);
  EXPECT_DOUBLE_EQ(Raw(pos->GetDiffLVMengeREMenge()), -3);

  // Refused while another session holds the LV: nothing changes.
  m_pos2->SetReMengeNeu(ZRNumber(9), 0, 0);
  {
    ForeignLock lock(m_project, m_lv);
    m_order->ErmittelnMehrMinderMengen();
  }
  // The RE quantity of 9 would have given 2 - 9 = -7. The old -3 shows that the call was refused
  // before it wrote anything.
  EXPECT_DOUBLE_EQ(Raw(m_pos2->GetDiffLVMengeREMenge()), -3);
}


class Gsk : public OrderValues {
 protected:
  // Counts the stored records, including those whose percentage is empty.
  int RecordCount() { return m_order->GetKartenWerteDict()->GetCount(); }
  bool HasRecord(ZRKostenart* k) { return m_order->GetKartenWerteDict()->FindValue(k) != nullptr; }
  OptionScope m_options;
};

TEST_F(Gsk, PercentagesCompleteTheSubtreeAndAddOnlyWhereNone) {
  m_lv->SetModified(0);
  // An empty percentage creates a record for LOHN but does not complete the cost types below it,
  // so POLIER has none yet.
  m_order->SetGskProzent(m_lohn, ZRNumber());  // empty: that record only
  EXPECT_EQ(RecordCount(), 1);
  EXPECT_TRUE(HasRecord(m_lohn));
  EXPECT_TRUE(m_lv->IsModified());

  m_order->SetGskProzent(m_lohn, ZRNumber(10));
  EXPECT_EQ(RecordCount(), 2);
  EXPECT_TRUE(HasRecord(m_polier));
  // The record created for the sub type carries no percentage of its own. ActualizeGSK later lets
  // POLIER use the 10 of LOHN.
  EXPECT_TRUE(m_order->GetGskProzent(m_polier).IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(m_order->GetGskProzent(m_lohn)), 10);

  // The same value again marks nothing; a lost sub record comes back.
  m_lv->SetModified(0);
  m_order->SetGskProzent(m_lohn, ZRNumber(10));
  EXPECT_FALSE(m_lv->IsModified());
  m_order->RemoveKartDaten(*m_order->GetKartenWerteDict()->FindValue(m_polier));
  // Setting an unchanged value is not skipped altogether: the subtree is still completed, which
  // brings the removed POLIER record back.
  m_order->SetGskProzent(m_lohn, ZRNumber(10));
  EXPECT_TRUE(HasRecord(m_polier));

  m_order->SetGskProzKASWPtr(m_lohn, ZRNumber(5));
  EXPECT_DOUBLE_EQ(Raw(m_order->GetGskProzent(m_lohn)), 10);  // kept
  m_order->SetGskProzKASWPtr(m_mat, ZRNumber(5));
  EXPECT_DOUBLE_EQ(Raw(m_order->GetGskProzent(m_mat)), 5);
  EXPECT_TRUE(m_order->GetGskProzent(m_nu).IsEmpty());

  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVKartenWerteDict* dict = back->GetKartenWerteDict();
  // LOHN, POLIER and MAT. Asking for the percentage of NU above has not left a record behind.
  ASSERT_EQ(dict->GetCount(), 3);
  std::map<std::string, double> stored;
  for (int i = 0; i < dict->GetCount(); ++i)
    stored[std::string(dict->GetKeyAt(i)->GetKas())] = dict->GetValueAt(i)->GetGskProzent().GetRawValue();
  EXPECT_DOUBLE_EQ(stored["LOHN"], 10);
  // A missing record would show up here too, since the map would then insert 0, which is not NaN.
  EXPECT_TRUE(std::isnan(stored["POLIER"]));
  EXPECT_DOUBLE_EQ(stored["MAT"], 5);
}

TEST_F(Gsk, OverallPercentageWeighsTheCostsAgainstTheTotal) {
  m_order->SetGskProzent(m_lohn, ZRNumber(10));  // POLIER inherits it
  m_order->SetGskProzent(m_mat, ZRNumber(20));
  m_order->SetGskProzent(m_nu, ZRNumber(30));     // no costs
  // Costs and total are entered under the quantity type the LV currently uses. They are put in by
  // hand in place of a calculation, so the expected percentage depends on these numbers alone.
  const unsigned char qt = m_lv->GetMengenTyp();
  ZRLVCalcGroup* calc = m_root->GetCalcGroup();
  ZRLVKostenTable* costs = calc->GetCreateKosten(1, qt);
  costs->SetAt(ZRLVKostenartKey(m_lohn, nullptr, ""), ZRExtendedNumber(ZRNumber(100)));
  costs->SetAt(ZRLVKostenartKey(m_polier, nullptr, ""), ZRExtendedNumber(ZRNumber(50)));
  costs->SetAt(ZRLVKostenartKey(m_mat, nullptr, ""), ZRExtendedNumber(ZRNumber(200)));
  calc->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(1000)));
  m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber(1.1));
  std::vector<long> fired;
  ActionRecorder rec(ACTION_PROZ_GESCHK_CHANGED, [&](void* source, long parameter, void*) {
    EXPECT_EQ(source, m_lv);
    fired.push_back(parameter);
  });

  // S = 10 + 5 + 40 = 55 of G = 1000 x 1.1: 5 %.
  m_order->ActualizeGSK();
  EXPECT_NEAR(Raw(m_lv->GetLVGrunddaten()->GetProzGeschk()), 5, 1e-9);
  EXPECT_EQ(fired, std::vector<long>{5908});
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(Raw(back->GetLVGrunddaten()->GetProzGeschk()), 5, 1e-9);

  // Rounded to 8 decimals: 100 x 10 / 3000.
  costs->RemoveAll();
  costs->SetAt(ZRLVKostenartKey(m_lohn, nullptr, ""), ZRExtendedNumber(ZRNumber(100)));
  // An empty factor counts as 1, so the total stays 3000 and the percentage is 10 / 3000 x 100,
  // cut to 0.33333333 by the rounding.
  m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber());
  calc->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(3000)));
  m_order->ActualizeGSK();
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetLVGrunddaten()->GetProzGeschk()), 0.33333333);

  // A zero total: empty, and still 5908.
  calc->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(0)));
  m_order->ActualizeGSK();
  EXPECT_TRUE(m_lv->GetLVGrunddaten()->GetProzGeschk().IsEmpty());
  EXPECT_EQ(fired.size(), 3u);

  // Option 9166 = 0: nothing at all.
  calc->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(1000)));
  // The total was set back to 1000 first, so a calculation would now yield 1 %. The value staying
  // empty and the count staying at 3 show that the option stops both the calculation and the
  // action.
  m_options.Set(9166, "0");
  m_order->ActualizeGSK();
  EXPECT_TRUE(m_lv->GetLVGrunddaten()->GetProzGeschk().IsEmpty());
  EXPECT_EQ(fired.size(), 3u);
}


class Walks : public OrderValues {
 protected:
  Walks() {
    m_b = new ZRStundenart;
    m_b->SetKey("B");
    m_hours->AddStundenart(m_b);
    // Saved at once, so the new hour type is already stored when lines of other LVs refer to it.
    m_project.GetDatabase()->Save(m_b);
  }
  struct L {
    ZRKostenart* k;
    ZRStundenart* h;
  };
  // A new order LV with one position per list of lines.
  ZRLVAuftrag* Lv(const std::vector<std::vector<L>>& positions) {
    auto* lv = dynamic_cast<ZRLVAuftrag*>(m_project.AddAnyLV(LvKind::Auftrag, "W"));
    ZRLVItemTree* tree = lv->GetLVItemTree();
    int n = 0;
    for (const auto& lines : positions) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(ZRString(std::to_string(++n)));
      tree->AddChild(tree->GetRootItem(), pos);
      if (lines.empty()) continue;
      auto* root = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(root);
      root->SetPosition(pos);
      for (const L& l : lines) {
        ZRLVKostenAnsatzItem* line = Line(root, l.k);
        line->SetBAS(l.h);
      }
    }
    return lv;
  }
  ZRStundenart* m_b = nullptr;
};

TEST_F(Walks, HourTypeAndRecipeCountsAddUp) {
  ZRLVAuftrag* lv = Lv({{{m_lohn, m_stunde}, {m_mat, m_stunde}, {m_nu, m_stunde}, {m_polier, m_b}, {m_mat, nullptr}}});
  ZRLV::UsedMap counts;
  ZRLVItem* root = ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot());
  // Counts lines per hour type regardless of their cost type: LOHN, MAT and NU share one hour type
  // and give 3. The line without an hour type adds no entry.
  lv->GetUsedBAS(root, counts);
  ASSERT_EQ(counts.GetCount(), 2);
  EXPECT_EQ(*counts.FindValue(m_stunde), 3);
  EXPECT_EQ(*counts.FindValue(m_b), 1);
  // The same map is passed again to show that counts are added to what it holds: 3 + 3 = 6 and 1 +
  // 1 = 2. A caller who wants fresh counts has to pass an empty map.
  lv->GetUsedBAS(root, counts);
  EXPECT_EQ(*counts.FindValue(m_stunde), 6);
  EXPECT_EQ(*counts.FindValue(m_b), 2);

  ZRLV::UsedMap recipes;
  m_order->GetUsedREZ(m_root, recipes);
  ASSERT_EQ(recipes.GetCount(), 1);
  EXPECT_EQ(*recipes.FindValue(m_rezept), 1);
}

TEST_F(Walks, CostAndHourTypesMustCorrespondOneToOne) {
  struct Case {
    const char* what;
    std::vector<std::vector<L>> positions;
    int expected;
  };
  const Case cases[] = {
      {"a type with and without hour type", {{{m_lohn, m_stunde}}, {{m_lohn, nullptr}}}, 0},
      {"two types on one hour type", {{{m_lohn, m_stunde}, {m_mat, m_stunde}}}, 0},
      {"one type with two hour types", {{{m_lohn, m_stunde}}, {{m_lohn, m_b}}}, 0},
      {"pairs kept throughout", {{{m_lohn, m_stunde}, {m_mat, m_b}}, {{m_lohn, m_stunde}}, {}}, 1},
      {"no hour types", {{{m_lohn, nullptr}, {m_mat, nullptr}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZRLVAuftrag* lv = Lv(c.positions);
    ZRSmallHash<ZRKostenart*, ZRStundenart*> map;
    // An entry that matches none of the cases. It must be gone afterwards even when the LV turns
    // out to be inconsistent.
    map.SetAt(m_nu, m_b);  // emptied first
    EXPECT_EQ(lv->IsKasBasConsistent(&map), c.expected);
    EXPECT_EQ(lv->IsKasBasConsistent(nullptr), c.expected);
    EXPECT_EQ(map.FindValue(m_nu), nullptr);
    // Picks out the case without hour types by its first line. A case that expects 1 must
    // therefore have at least one line in its first position, as front() on an empty list is
    // undefined.
    if (c.expected == 1 && c.positions.front().front().h == nullptr) {
      ASSERT_EQ(map.GetCount(), 2);
      // A cost type without hour type is entered with a null value, which differs from a cost type
      // that is absent from the map.
      EXPECT_EQ(*map.FindValue(m_lohn), nullptr);
      EXPECT_EQ(*map.FindValue(m_mat), nullptr);
    }
  }
}

TEST_F(Walks, OzSetHoldsPositionsWithAnElementWithoutHourType) {
  // 1: every line has an hour type, the root none; 2: no estimate.
  ZRLVAuftrag* lv = Lv({{{m_lohn, m_stunde}}, {}});
  EXPECT_EQ(lv->IsKasBasConsistent(nullptr), 1);  // the root takes no part there
  lv->CreateOzHash();
  // Position 1 gets into the set through its estimate root, which has no hour type although the
  // line below it has one. Position 2 has no element that could qualify it.
  EXPECT_TRUE(lv->IsValidOz("1"));
  EXPECT_FALSE(lv->IsValidOz("2"));
  // The set is never emptied.
  lv->GetLVItemTree()->DeleteItemWithChildren(
      dynamic_cast<ZRLVItem*>(ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()->GetChildAt(0))), false);
  lv->CreateOzHash();
  // The position no longer exists, yet its OZ is still found, because a second CreateOzHash adds
  // to the set and does not rebuild it.
  EXPECT_TRUE(lv->IsValidOz("1"));
}

}  // namespace

}  // namespace order_values_test
