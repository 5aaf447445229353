// The award volume of a unit, the completeness of its bidders' offers, the
// withdrawal of the award and what the unit does for the transfer into the
// order LV: the creditor key, the source order LVs, the cost type and the one
// cost-estimate line of the award, and the RE/LE quantity mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "award/ZRBieterAdresse.h"
#include "award/ZRNuUnvollstAngebotOption.h"
#include "award/ZRVergabeAnsatz.h"
#include "common/NuGroupFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRLockAsk.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLvNuGeneralie.h"
#include "subcontract/ZRLVNuPosItemExt.h"

namespace award_vergabe_volumen_test {

using namespace korvel::test;

double Raw(const ZRNumber& v) { return v.GetRawValue(); }

// Records what the action pool carries for one id.
class ActionRecorder {
 public:
  ActionRecorder(unsigned id, std::function<void(void*, long, void*)> seen) : m_seen(std::move(seen)) {
    theActionPool.AddAction(new ZRAction<ActionRecorder>(this, &ActionRecorder::On), nullptr, id);
  }
  ~ActionRecorder() { theActionPool.RemoveAllActionsOf(this); }
  ActionRecorder(const ActionRecorder&) = delete;
  ActionRecorder& operator=(const ActionRecorder&) = delete;

 private:
  void On(void* source, unsigned /*id*/, long parameter, void* data) { m_seen(source, parameter, data); }
  std::function<void(void*, long, void*)> m_seen;
};

// Calculation currency EUR; contract currency USD, two of which make one EUR.
class CurrencyScope {
 public:
  CurrencyScope() {
    m_kaw = theCurrencyConversionManager.GetBOKeyKAW();
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
    theCurrencyConversionManager.SetBOKeyVTW("USD");
  }
  ~CurrencyScope() {
    theCurrencyConversionManager.Reset();
    if (!m_kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(m_kaw);
  }
  CurrencyScope(const CurrencyScope&) = delete;
  CurrencyScope& operator=(const CurrencyScope&) = delete;

 private:
  ZRString m_kaw;
};

// A unit awarded to B2 whose award bidder's offer sums to 10,000 EUR at the
// root, with conditions of 1.5 % (150) and extra costs of 200.
class VergabeVolumen : public ::testing::Test {
 protected:
  VergabeVolumen() {
    m_unit = m_t.a.unit;
    m_award = m_t.a.award;
    m_award->SetVergabe(1);
    m_calcs.mask = 0x1 | 0x800 | 0x1000 | 0x4000 | 0x8000;
    m_priced = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g1, m_unit);
    for (int index : {0x1, 0x800, 0x1000, 0x4000, 0x8000}) m_priced->Set(index, m_unit, m_award, 10000);
    m_extra = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g2, m_unit);
    m_extra->ownMark = 7;
    m_extra->Set(1, m_unit, m_award, 200);
    m_calcs.masks[m_extra] = 0;  // extra costs stay out of the totals
  }
  void Award() {
    // The phase switches before the award.
    m_t.a.bidders[1]->SetVergabeDone(0);
    ASSERT_EQ(m_t.nu.lv->SetAuftragsPhase(1), 1);
    ASSERT_TRUE(m_t.nu.lv->IsAuftragsPhase());
    m_t.a.bidders[1]->SetVergabeDone(1);
    const unsigned char qt = m_t.nu.lv->GetMengenTyp();
    CalcNuTree(m_t.nu, &m_calcs, qt);
    std::unique_ptr<ZRLvNuGeneralie> skonto = std::make_unique<ZRLvNuGeneralie>();
    skonto->SetBez("Skonto");
    skonto->SetProzent(ZRNumber(0.015));
    ZRPtrArray<ZRLvNuGeneralie*> conditions;
    conditions.Add(skonto.get());
    ASSERT_TRUE(m_award->SetGeneralien(conditions));
    ASSERT_TRUE(m_award->CalcGeneralien(qt));
    ZRPtrArray<ZRLVNUPosition*> positions;
    positions.Add(m_extra);
    ASSERT_TRUE(m_award->CalcZusatzkosten(nullptr, positions));
    m_unit->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(500), "EUR"));
  }
  unsigned char Qt() const { return m_t.nu.lv->GetMengenTyp(); }

  CurrencyScope m_currencies;
  NuAward m_t;
  MaskCalcs m_calcs;
  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_award = nullptr;
  TabledNuPos* m_priced = nullptr;
  TabledNuPos* m_extra = nullptr;
};

TEST_F(VergabeVolumen, OfferLessConditionsAndSupplementsPlusExtraCosts) {
  Award();
  ASSERT_DOUBLE_EQ(Raw(m_award->GetGeneralienSum(1)), 150);
  ASSERT_DOUBLE_EQ(Raw(m_award->GetZusatzkosten()), 200);
  struct Case {
    bool supplements, vtw, effGeneralien, effZusatz;
    double value;
    const char* code;
  };
  // Contract currency: 20,000 USD less 300 USD conditions (apportioned or
  // not), less 1,000 USD supplements; extra costs never.
  const Case cases[] = {
      {false, false, false, false, 9550, "EUR"},   {true, false, false, false, 10050, "EUR"},
      {true, false, true, false, 10200, "EUR"},    {true, false, false, true, 9850, "EUR"},
      {true, false, true, true, 10000, "EUR"},     {true, true, false, false, 19700, "USD"},
      {true, true, true, true, 19700, "USD"},      {false, true, false, false, 18700, "USD"},
  };
  // The supplement sum counts by its own code: 500 EUR and 1,000 USD are one amount.
  for (const char* code : {"EUR", "USD"}) {
    const bool usd = ZRString(code) == "USD";
    m_unit->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(usd ? 1000 : 500), code));
    for (const Case& c : cases) {
      m_unit->SetEffPreisGeneralienUmlage(c.effGeneralien ? 1 : 0);
      m_unit->SetEffPreisZusatzkostenUmlage(c.effZusatz ? 1 : 0);
      const ZRCurrencyNumber v = m_unit->GetVergabeVolumen(c.supplements, Qt(), c.vtw);
      EXPECT_DOUBLE_EQ(Raw(v.GetValue()), c.value)
          << code << c.supplements << c.vtw << c.effGeneralien << c.effZusatz;
      EXPECT_EQ(v.GetCurrency(), c.code);
    }
  }
  // The LV's own quantity type through 255 (contract currency: the root total).
  EXPECT_DOUBLE_EQ(Raw(m_unit->GetVergabeVolumen(true, 255, true).GetValue()), 19700);
  // Rounded to cents in the contract currency.
  m_unit->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(0.004), "EUR"));
  EXPECT_DOUBLE_EQ(Raw(m_unit->GetVergabeVolumen(false, Qt(), true).GetValue()), 19700 - 0.01);
}

// A position priced for quantity type 0 alone.
class Qt0NuPos : public TabledNuPos {
 public:
  ZRNuBieterTable* GetNuGP(int index, QT qt) override { return qt == 0 ? TabledNuPos::GetNuGP(index, qt) : nullptr; }
  using TabledNuPos::GetNuGP;
};

// Asked for quantity type 0 (offer 20,000 there), the conditions are those of
// that offer (300); afterwards the LV's own (150) are back. The award bidder
// carries the award flag itself (as a transfer of a bidder's prices leaves
// it) or not (awarded through one of its bidders only).
class VergabeVolumenQt : public VergabeVolumen {
 protected:
  void Check(bool awardFlagged) {
    auto* more = AddNuChild<Qt0NuPos>(m_t.nu, m_t.nu.g1, m_unit);
    for (int index : {0x1, 0x800, 0x1000, 0x4000, 0x8000}) more->Set(index, m_unit, m_award, 10000);
    Award();
    // A full run: quantity type 0 first, then the LV's own.
    CalcNuTree(m_t.nu, &m_calcs, 0);
    CalcNuTree(m_t.nu, &m_calcs, Qt());
    if (awardFlagged) {
      m_award->SetReal(1);
      ASSERT_EQ(m_award->SetVergabeDone(1), 1);
    }
    ASSERT_EQ(Qt(), 1);
    ASSERT_DOUBLE_EQ(Raw(m_award->GetGeneralienSum(1)), 150);

    // 20,000 - 300 + 200 extra costs - 500 supplements.
    EXPECT_DOUBLE_EQ(Raw(m_unit->GetVergabeVolumen(false, 0, false).GetValue()), 19400);
    EXPECT_DOUBLE_EQ(Raw(m_award->GetGeneralienSum(1)), 150);
    // Contract currency: 40,000 USD less 600 USD conditions.
    EXPECT_DOUBLE_EQ(Raw(m_unit->GetVergabeVolumen(true, 0, true).GetValue()), 39400);
    EXPECT_DOUBLE_EQ(Raw(m_award->GetGeneralienSum(1)), 150);
    // The LV's own quantity type is untouched by the detour.
    EXPECT_DOUBLE_EQ(Raw(m_unit->GetVergabeVolumen(false, Qt(), false).GetValue()), 9550);
  }
};

TEST_F(VergabeVolumenQt, AnotherQuantityTypeTakesItsOwnConditions) { Check(false); }

TEST_F(VergabeVolumenQt, AnotherQuantityTypeWithTheAwardBidderAwarded) { Check(true); }

TEST_F(VergabeVolumen, EmptyWithoutAnAwardInTheOrderPhase) {
  // Inquiry phase: awarded, priced, still nothing.
  m_t.a.bidders[1]->SetVergabeDone(1);
  CalcNuTree(m_t.nu, &m_calcs, Qt());
  ZRCurrencyNumber v = m_unit->GetVergabeVolumen(true, Qt(), false);
  EXPECT_TRUE(v.GetValue().IsEmpty());
  EXPECT_TRUE(v.HasNoCurrency());
  Award();
  EXPECT_FALSE(m_unit->GetVergabeVolumen(true, Qt(), false).GetValue().IsEmpty());
  // Withdrawn: empty again, value and code.
  ASSERT_EQ(m_unit->DeleteVergaben(), 1);
  v = m_unit->GetVergabeVolumen(true, Qt(), false);
  EXPECT_TRUE(v.GetValue().IsEmpty());
  EXPECT_TRUE(v.HasNoCurrency());
}

TEST_F(VergabeVolumen, WithdrawalClearsTheAwardAndAnswersWhetherThereWasOne) {
  EXPECT_EQ(m_unit->DeleteVergaben(), 0);
  ZRVergabeBieter* b2 = m_t.a.bidders[1];
  b2->SetVergabeDone(1);
  m_unit->SetVergabeBearbeiter("Meier");
  m_unit->SetZielKAS("4711");
  m_unit->SetRueckInKasVonLVs(1);

  EXPECT_EQ(m_unit->DeleteVergaben(), 1);
  EXPECT_FALSE(m_unit->IsVergabeDone(nullptr));
  EXPECT_FALSE(m_unit->IsTeilVergabe(nullptr));
  EXPECT_EQ(b2->IsVergabeDone(), 0);
  EXPECT_EQ(m_unit->GetVergabeBearbeiter(), "");
  EXPECT_EQ(m_unit->GetZielKAS(), "");
  EXPECT_EQ(m_unit->GetFlag() & ZRVergabeEinheit::FLAG_RUECK_KAS, 0);
  EXPECT_EQ(m_unit->DeleteVergaben(), 0);
}

// Another session holds the subcontractor LV: the award stays as it is.
TEST(VergabeRuecknahme, RefusedWhileAnotherSessionHoldsTheLv) {
  NuAward t;
  ZRVergabeBieter* b = t.a.bidders[0];
  b->SetVergabeDone(1);
  t.a.unit->SetZielKAS("4711");
  ZRDatabase* db = t.project.GetDatabase();
  ASSERT_EQ(db->Save(t.nu.lv), 1);
  std::unique_ptr<ZRDatabase> other = ZRDatabase::Open(t.project.GetPath().string());
  ZRPersistent* held = other->LoadObject(t.nu.lv->GetObjId());
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
  if (t.nu.lv->IsModifyAllowed(1)) GTEST_SKIP() << "locks of other sessions are not seen here";

  EXPECT_EQ(t.a.unit->DeleteVergaben(), 0);
  EXPECT_TRUE(t.a.unit->IsVergabeDone(nullptr));
  EXPECT_EQ(b->IsVergabeDone(), 1);
  EXPECT_EQ(t.a.unit->GetZielKAS(), "4711");
  held->Unlock();
  EXPECT_EQ(t.a.unit->DeleteVergaben(), 1);
  EXPECT_EQ(b->IsVergabeDone(), 0);
}

// Marks and prices of one bidder on the unit's positions.
TEST(VergabeAngebot, CompleteAndCompletelyPricedOffers) {
  NuAward t;
  ZRVergabeEinheit* unit = t.a.unit;
  ZRVergabeBieter* b = t.a.bidders[0];
  EXPECT_TRUE(unit->IsBieterAngebotVollstaendig(b));  // no positions
  EXPECT_TRUE(unit->IsBieterAngebotVollstaendigVerpreist(b));
  auto* lump = AddNuChild<TabledNuPos>(t.nu, t.nu.g1, unit);
  lump->ep[b] = 500;
  struct Case {
    long bidderMark, ownMark;
    bool alternative, priced, lumpSummed;
    bool complete, completelyPriced;
  };
  const Case cases[] = {
      {6, 0, false, true, false, false, true},   // incomplete offer
      {6, 0, true, true, false, true, true},     // an alternative does not count
      {0, 0, false, false, false, true, false},  // unpriced
      {3, 0, false, false, false, true, true},   // removed
      {0, 4, false, false, false, true, true},   // lump sum of the position
      {4, 4, false, false, false, true, false},  // ... unless the bidder's is one too
      {0, 0, false, false, true, true, true},    // apportioned to a lump-sum position
      {0, 0, true, false, false, true, false},   // alternatives must be priced too
  };
  for (const Case& c : cases) {
    auto* p = AddNuChild<TabledNuPos>(t.nu, t.nu.g1, unit);
    p->marks[b] = c.bidderMark;
    p->ownMark = c.ownMark;
    p->alternative = c.alternative;
    if (c.priced) p->ep[b] = 10;
    if (c.lumpSummed) {
      ASSERT_EQ(p->SetPauschalPos(lump, unit, b), 1);
    }
    EXPECT_EQ(unit->IsBieterAngebotVollstaendig(b), c.complete) << &c - cases;
    EXPECT_EQ(unit->IsBieterAngebotVollstaendigVerpreist(b), c.completelyPriced) << &c - cases;
    p->RemoveFromVergabeEinheit(unit);
  }
}

// ---- the unit's part of the transfer -----------------------------------------------------------

// A project with an order LV (cost structure with 4711 "Rohbau") and a
// subcontractor LV whose unit is awarded to B1 with the creditor " 12345 ".
class VergabeTransfer : public ::testing::Test {
 protected:
  VergabeTransfer() {
    m_unit = m_t.a.unit;
    m_b1 = m_t.a.bidders[0];
    m_order = dynamic_cast<ZRLVAuftrag*>(m_t.project.AddAnyLV(LvKind::Auftrag, "AU"));
    m_costs = new ZRKostenstruktur;
    m_costs->SetName("KS");
    m_t.project.AdoptBO(m_costs);
    m_order->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    m_rohbau = CostType("4711", "Rohbau");
    m_address = new ZRBieterAdresse;
    m_address->SetName("Bau GmbH");
    m_address->SetKrediNr(" 12345 ");
    m_t.nu.lv->GetBieterAdressenAggr().Add(m_address);
    m_b1->SetBieterAdr(m_address);
    m_b1->SetVergabeDone(1);
    m_t.a.award->SetBieterName("Bau GmbH");
  }
  ZRKostenart* CostType(const char* kas, const char* kurz, ZRKostenart* parent = nullptr) {
    auto* k = new ZRKostenart;
    k->SetKey(kas);
    k->SetKurzBez(kurz);
    m_costs->AddKostenart(k, parent);
    m_t.project.GetDatabase()->Save(k);
    return k;
  }
  // A position of the order LV and a subcontractor position linked to it.
  std::pair<ZRLVPosition*, ZRLVNUPosition*> Linked(ZRLV* order) {
    auto* source = new ZRLVPosition;
    order->GetLVItemTree()->AddChild(order->GetLVItemTree()->GetRootItem(), source);
    ZRLVNUPosition* p = AddNuPosition(m_t.nu, m_unit, ZRNumber(1));
    auto* link = new ZRLVNuPosItemZuordnung;
    p->CreateNuPosExt()->AddZuordnung(link);
    link->SetNuLv(m_t.nu.lv);
    link->SetSourceLv(order);
    link->SetSourceItem(source);
    return {source, p};
  }

  CurrencyScope m_currencies;
  NuAward m_t;
  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_b1 = nullptr;
  ZRLVAuftrag* m_order = nullptr;
  ZRKostenstruktur* m_costs = nullptr;
  ZRKostenart* m_rohbau = nullptr;
  ZRBieterAdresse* m_address = nullptr;
};

TEST_F(VergabeTransfer, CreditorNumberIsAppendedOnce) {
  struct Case {
    const char* key;
    const char* creditor;  // null: no address
    bool answer;
    const char* after;
  };
  const Case cases[] = {
      {"4711", " 12345 ", true, "4711.12345"},  {"4711.12345", "12345", true, "4711.12345"},
      {"12345", "12345", true, "12345.12345"},  {"4711", "   ", false, "4711"},
      {"4711", nullptr, false, "4711"},
  };
  for (const Case& c : cases) {
    if (c.creditor) {
      m_address->SetKrediNr(c.creditor);
      m_b1->SetBieterAdr(m_address);
    } else {
      m_b1->SetBieterAdr(static_cast<ZRBieterAdresse*>(nullptr));
    }
    ZRString key = c.key;
    EXPECT_EQ(m_unit->AddKreditorenNummerToKAS(key), c.answer) << c.key;
    EXPECT_EQ(key, c.after);
  }
  // Without an awarded bidder.
  m_b1->SetBieterAdr(m_address);
  m_b1->SetVergabeDone(0);
  ZRString key = "4711";
  EXPECT_FALSE(m_unit->AddKreditorenNummerToKAS(key));
  EXPECT_EQ(key, "4711");
}

TEST_F(VergabeTransfer, SourceOrderLvsAreListedOnceAndRebuiltEveryTime) {
  ZRPtrArray<ZRLV*> lvs;
  EXPECT_EQ(m_unit->GetSourceAuftragLVs(lvs), 0);
  Linked(m_order);
  Linked(m_order);
  auto* second = dynamic_cast<ZRLVAuftrag*>(m_t.project.AddAnyLV(LvKind::Auftrag, "AU2"));
  ZRLV* offer = m_t.project.AddAnyLV(LvKind::Angebot, "AN");
  Linked(offer);
  EXPECT_EQ(m_unit->GetSourceAuftragLVs(lvs), 1);
  ASSERT_EQ(lvs.GetSize(), 1);
  EXPECT_EQ(lvs[0], m_order);
  auto [item, p] = Linked(second);
  ZRPtrArray<ZRLV*> both;
  EXPECT_EQ(m_unit->GetSourceAuftragLVs(both), 2);
  ASSERT_EQ(both.GetSize(), 2);
  EXPECT_GT(reinterpret_cast<uintptr_t>(both[0]), reinterpret_cast<uintptr_t>(both[1]));
  p->RemoveFromVergabeEinheit(m_unit);
  ZRPtrArray<ZRLV*> again;
  EXPECT_EQ(m_unit->GetSourceAuftragLVs(again), 1);
  (void)item;
}

TEST_F(VergabeTransfer, CostTypeOfTheAwardIsFoundOrMadeUnderItsParent) {
  unsigned status = 99;
  EXPECT_EQ(m_unit->CreateKAS(nullptr, status), nullptr);
  EXPECT_EQ(status, 18567u);
  EXPECT_EQ(m_unit->CreateKAS(m_costs, status), nullptr);
  EXPECT_EQ(status, 18569u);
  m_unit->SetZielKAS("4711.2.3");
  m_address->SetKrediNr("");
  EXPECT_EQ(m_unit->CreateKAS(m_costs, status), nullptr);
  EXPECT_EQ(status, 18568u);
  m_address->SetKrediNr("12345");

  std::vector<void*> fired;
  ActionRecorder rec(ACTION_STAMMDATEN_CHANGED, [&](void* source, long parameter, void* data) {
    EXPECT_EQ(parameter, 2494);
    EXPECT_EQ(data, source);
    fired.push_back(source);
  });
  ZRKostenart* made = m_unit->CreateKAS(m_costs, status);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(made->GetKas(), "4711.2.3.12345");
  EXPECT_EQ(made->GetParentKostenart(), m_rohbau);
  EXPECT_EQ(made->GetKurzBez(), "Rohbau, Bau GmbH");
  EXPECT_EQ(made->IsEigenleistung(), 0);
  EXPECT_EQ(m_costs->GetKostenart("4711.2.3.12345"), made);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0], m_costs);
  // Found again, nothing made.
  EXPECT_EQ(m_unit->CreateKAS(m_costs, status), made);
  EXPECT_EQ(fired.size(), 1u);

  // Stored: a new connection finds it in the structure.
  ASSERT_EQ(m_t.project.GetDatabase()->Save(m_costs), 1);
  {
    std::unique_ptr<ZRDatabase> db = ZRDatabase::Open(m_t.project.GetPath().string());
    auto* costs = dynamic_cast<ZRKostenstruktur*>(db->LoadObject(m_costs->GetObjId()));
    ASSERT_NE(costs, nullptr);
    ZRKostenart* back = costs->GetKostenart("4711.2.3.12345");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetKurzBez(), "Rohbau, Bau GmbH");
    ASSERT_NE(back->GetParentKostenart(), nullptr);
    EXPECT_EQ(back->GetParentKostenart()->GetKas(), "4711");
  }

  // A parent "?" gives the name alone; none at all takes the fallback, else 18681.
  m_unit->SetZielKAS("9000");
  EXPECT_EQ(m_unit->CreateKAS(m_costs, status), nullptr);
  EXPECT_EQ(status, 18681u);
  ZRKostenart* unknown = CostType("0", "?");
  m_costs->SetFallbackKostenart(unknown);
  ZRKostenart* underFallback = m_unit->CreateKAS(m_costs, status);
  ASSERT_NE(underFallback, nullptr);
  EXPECT_EQ(underFallback->GetParentKostenart(), unknown);
  EXPECT_EQ(underFallback->GetKurzBez(), "Bau GmbH");
}

TEST_F(VergabeTransfer, CostTypeIsNotMadeWhenTheStructuresLockIsRefused) {
  m_unit->SetZielKAS("4711");
  ZRLockAsk::SetScript([](int, ZRPersistent*) { return 0; });
  struct Restore {
    ~Restore() { ZRLockAsk::SetScript(nullptr); }
  } restore;
  // Another session holds the structure.
  ASSERT_EQ(m_t.project.GetDatabase()->Save(m_costs), 1);
  std::unique_ptr<ZRDatabase> other = ZRDatabase::Open(m_t.project.GetPath().string());
  ZRPersistent* held = other->LoadObject(m_costs->GetObjId());
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
  if (m_costs->IsModifyAllowed(1)) GTEST_SKIP() << "locks of other sessions are not seen here";
  const int before = m_costs->GetNumKostenarten();
  unsigned status = 0;
  EXPECT_EQ(m_unit->CreateKAS(m_costs, status), nullptr);
  EXPECT_EQ(status, 18591u);
  EXPECT_EQ(m_costs->GetNumKostenarten(), before);
  held->Unlock();
}

TEST_F(VergabeTransfer, OneLineCarriesTheAward) {
  m_unit->SetZielKAS("4711");
  unsigned status = 0;
  ZRKostenart* kas = m_unit->CreateKAS(m_costs, status);
  ASSERT_NE(kas, nullptr);
  auto [item, p] = Linked(m_order);
  (void)p;
  // Without tree: root and line.
  ZRLVKostenAnsatzItem* line = m_unit->CreateKostenAnsatz(item, kas, true);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(item->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(line->GetKostenArt(), kas);
  EXPECT_EQ(item->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
  // Three lines: the first stays, takes the cost type, the others go.
  ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
  for (int i = 0; i < 2; ++i) {
    auto* more = new ZRLVKostenAnsatzItem;
    more->SetKostenArt(m_rohbau, 0);
    root->AddChild(more);
  }
  line->SetKostenArt(m_rohbau, 0);
  ASSERT_EQ(root->GetNumChilds(), 3);
  EXPECT_EQ(m_unit->CreateKostenAnsatz(item, kas, true), line);
  EXPECT_EQ(root->GetNumChilds(), 1);
  EXPECT_EQ(line->GetKostenArt(), kas);
  // Without reuse a new line; without target key none.
  ZRLVKostenAnsatzItem* second = m_unit->CreateKostenAnsatz(item, kas, false);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, line);
  EXPECT_EQ(root->GetNumChilds(), 2);
  m_unit->SetZielKAS("");
  EXPECT_EQ(m_unit->CreateKostenAnsatz(item, kas, false), nullptr);
}

// A unit that counts the questions for its volume.
class CountingUnit : public ZRVergabeEinheit {
 public:
  int asked = 0;
  ZRCurrencyNumber GetVergabeVolumen(bool, unsigned char, bool) override {
    ++asked;
    return ZRCurrencyNumber(ZRNumber(1), "EUR");
  }
};

TEST(VergabeVolumenForUpdate, NoPositionsNoQuestion) {
  CountingUnit unit;
  ZRPtrArray<ZRLVNUPosition*> none;
  ZRSmallHash<ZRLVPosItem*, ZRCurrencyNumber> table(8);
  EXPECT_TRUE(unit.GetVergabeVolumenForLVUpdate(none, table).IsEmpty());
  EXPECT_EQ(unit.asked, 0);
  EXPECT_EQ(table.GetSize(), 0);
}

TEST_F(VergabeTransfer, ReLeModeReachesTheSingleOrderLv) {
  auto [item, p] = Linked(m_order);
  (void)p;
  item->SetNuLeKoeffizient(ZRNumber(7));
  EXPECT_EQ(m_unit->SetNuReLeMengen(1), 1);
  EXPECT_TRUE(m_unit->IsNuReLeMengen());
  EXPECT_DOUBLE_EQ(Raw(item->GetNuLeKoeffizient()), 0);
  EXPECT_EQ(m_order->GetNuAeRef(), m_unit);
  // Unchanged: nothing happens.
  item->SetNuLeKoeffizient(ZRNumber(7));
  EXPECT_EQ(m_unit->SetNuReLeMengen(1), 1);
  EXPECT_DOUBLE_EQ(Raw(item->GetNuLeKoeffizient()), 7);
  EXPECT_EQ(m_unit->SetNuReLeMengen(0), 1);
  EXPECT_TRUE(item->GetNuLeKoeffizient().IsEmpty());
  EXPECT_EQ(m_order->GetNuAeRef(), nullptr);
  // Two source order LVs: 0, the bit changed all the same.
  Linked(m_t.project.AddAnyLV(LvKind::Auftrag, "AU2"));
  EXPECT_EQ(m_unit->SetNuReLeMengen(1), 0);
  EXPECT_TRUE(m_unit->IsNuReLeMengen());
}


TEST(NuUnvollstAngebotOption, DefaultsToNoneAndTakesOnlyItsValues) {
  OptionScope scope;
  ZRNuUnvollstAngebotOption option;
  EXPECT_EQ(option.GetId(), 14292u);
  EXPECT_EQ(option.Get(), NuEPAngleichungKeine);
  EXPECT_FALSE(option.Load());  // nothing stored
  theOptMgrPtr->SetDefault(14292, "4");
  ASSERT_TRUE(option.Load());
  EXPECT_EQ(option.Get(), NuEPAngleichungMittelwert);
  for (const char* bad : {"9", "-1", "", "3x"}) {
    theOptMgrPtr->SetDefault(14292, bad);
    EXPECT_FALSE(option.Load()) << bad;
    EXPECT_EQ(option.Get(), NuEPAngleichungMittelwert);
  }
  // Stored in the project and read back by another object.
  LvProject project;
  ZRDatabase* before = theOptMgrPtr->GetDatabase();
  theOptMgrPtr->SetDatabase(project.GetDatabase());
  theOptMgrPtr->RemoveDefault(14292);
  option.Set(NuEPAngleichungGdV);
  option.Save();
  ZRNuUnvollstAngebotOption read;
  EXPECT_TRUE(read.Load());
  EXPECT_EQ(read.Get(), NuEPAngleichungGdV);
  theOptMgrPtr->SetDatabase(before);
}

}  // namespace award_vergabe_volumen_test
