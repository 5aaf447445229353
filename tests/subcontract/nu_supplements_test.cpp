// The supplements of the subcontractor LV: the list (running numbers,
// adding, removing, per unit), the supplement calculation with its sums per
// claim type, status and unit, the claim types in use, the commissioned sum
// of every unit, the completeness check, and the agreement of a move between
// supplements with a later recalculation in a foreign contract currency.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNuNachtragInterface.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "reports/ZRLvRptNuNTInterface.h"
#include "subcontract/ZRLVNUPosition.h"
#include "support/ZRException.h"
#include "support/ZRTreeIterator.h"

namespace subcontract_nu_supplements_test {

using namespace korvel::test;

// The phase switch of the subcontractor LV (bit 0 of its flags).
struct NuSupplementPhase : ZRLVNachUnternehmer {
  using ZRLVNachUnternehmer::SetNuFlagBits;
};

// Calculation currency EUR; the contract currency EUR or USD (1 USD = 0.5 EUR).
class SupplementCurrencies {
 public:
  explicit SupplementCurrencies(bool foreignContract) {
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
    theCurrencyConversionManager.SetBOKeyVTW(foreignContract ? "USD" : "EUR");
  }
  ~SupplementCurrencies() { theCurrencyConversionManager.Reset(); }
  SupplementCurrencies(const SupplementCurrencies&) = delete;
  SupplementCurrencies& operator=(const SupplementCurrencies&) = delete;
};

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }

::testing::AssertionResult Is(const ZRNumber& actual, double expected) {
  if (actual.IsEmpty()) return ::testing::AssertionFailure() << "no value, expected " << expected;
  if (std::abs(actual.GetRawValue() - expected) > 1e-9)
    return ::testing::AssertionFailure() << actual.GetRawValue() << ", expected " << expected;
  return ::testing::AssertionSuccess();
}

// An amount of a map in the calculation currency (empty when there is no entry).
ZRNumber InKaw(ZRLVSummenMap* map, ZRAnspruchsart* claim) {
  const ZRCurrencyNumber* entry = map->FindValue(claim);
  return entry ? theCurrencyConversionManager.ConvertToKAW(*entry).GetValue() : ZRNumber();
}

// A subcontractor LV in the order phase: unit AE1 (active, awarded to its
// first bidder) and AE2 (not awarded); claim types A, B and C in the
// project's master data.
class NuSupplements : public ::testing::Test {
 protected:
  explicit NuSupplements(bool foreignContract = false) : m_currencies(foreignContract) {
    m_unit = m_award.a.unit;
    m_unit->SetActive(1);
    m_second = AddRealAward(Nu(), "AE2", 1);
    ZRVergabeBieter* b = m_award.a.bidders[0];
    b->SetVergabeDone(1);
    m_awardBidder = m_unit->GetVergabeBieter();
    m_awardBidder->SetReal(1);
    m_awardBidder->SetActive(1);
    m_awardBidder->SetVergabeDone(1);
    (Lv()->*(&NuSupplementPhase::SetNuFlagBits))(1, true);
    Lv()->SetMengenTyp(1);
    m_a = Claim("A");
    m_b = Claim("B");
    m_c = Claim("C");
  }
  ~NuSupplements() override {
    for (ZRAnspruchsart* c : m_claims) c->Delete();
  }
  NuLv& Nu() { return m_award.nu; }
  ZRLVNachUnternehmer* Lv() { return m_award.nu.lv; }
  ZRAnspruchsart* Claim(const char* key) {
    auto* c = new ZRAnspruchsart;
    c->SetKey(key);
    m_award.project.GetDatabase()->GetNewObjectId(c);
    c->IncrRefCounter();
    m_award.project.GetDatabase()->Save(c);
    m_claims.push_back(c);
    return c;
  }
  ZRNuNachtragItem* Add(const char* lfdNr, long status, ZRVergabeEinheit* unit) {
    ZRNuNachtragItem* n = Lv()->CreateNachtrag();
    n->SetLfdNr(lfdNr);
    n->SetStatus(status);
    n->SetAePtr(unit);
    Lv()->AddNachtrag(n, -1);
    return n;
  }
  // A position of the unit with VA quantity and the award bidder's price,
  // assigned to the supplement with the claim type.
  // With treeOnly the position is held by the tree alone (its deletion frees it).
  ZRLVNUPosition* Pos(double quantity, double price, ZRNuNachtragItem* s, ZRAnspruchsart* claim,
                      ZRVergabeEinheit* unit = nullptr, bool treeOnly = false) {
    if (!unit) unit = m_unit;
    ZRLVNUPosition* p = nullptr;
    if (treeOnly) {
      p = new ZRLVNUPosition;
      Lv()->GetLVItemTree()->AddChild(Nu().g2, p);
      p->AddToVergabeEinheit(unit);
      p->SetLVMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
    } else {
      p = AddNuPosition(Nu(), unit, ZRNumber(quantity));
    }
    p->SetVAMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
    p->SetNuEP(Eur(price), unit, unit->GetVergabeBieter());
    p->SetNachtragItem(s);
    p->SetAnspruchsArt(claim);
    return p;
  }
  void Recalc() { Lv()->MustRecalc(Lv(), 0, nullptr); }

  SupplementCurrencies m_currencies;
  NuAward m_award;
  RealAward m_second;
  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_awardBidder = nullptr;
  ZRAnspruchsart* m_a = nullptr;
  ZRAnspruchsart* m_b = nullptr;
  ZRAnspruchsart* m_c = nullptr;
  std::vector<ZRAnspruchsart*> m_claims;
};

class NuSupplementsForeign : public NuSupplements {
 protected:
  NuSupplementsForeign() : NuSupplements(true) {}
};

// ---- the list -------------------------------------------------------------------------------------

TEST_F(NuSupplements, ListRunningNumbersAndRangeErrors) {
  struct Case {
    std::vector<const char*> existing;
    const char* expected;
  };
  const Case cases[] = {{{}, "1"}, {{"1", "2"}, "3"}, {{"1", "3"}, ""}};
  for (const Case& c : cases) {
    NuAward award;
    ZRLVNachUnternehmer* lv = award.nu.lv;
    for (const char* nr : c.existing) {
      ZRNuNachtragItem* n = lv->CreateNachtrag();
      n->SetLfdNr(nr);
      lv->AddNachtrag(n, -1);
    }
    ZRNuNachtragItem* fresh = lv->CreateNachtrag();
    EXPECT_EQ(fresh->GetLfdNr(), c.expected);
    fresh->Delete();
  }

  ZRNuNachtragItem* s1 = Add("1", 16, m_unit);
  ZRNuNachtragItem* s2 = Add("2", 16, m_second.unit);
  Lv()->SetModified(0);
  ZRNuNachtragItem* s0 = Lv()->CreateNachtrag();
  Lv()->AddNachtrag(s0, 0);
  EXPECT_NE(Lv()->IsModified(), 0);
  ASSERT_EQ(Lv()->GetAnzNachtrag(), 3);
  EXPECT_EQ(Lv()->GetNachtrag(0), s0);
  EXPECT_EQ(Lv()->GetNachtrag(2), s2);
  EXPECT_EQ(Lv()->GetNachtragAggr().GetCount(), 3);
  EXPECT_THROW(Lv()->GetNachtrag(3), ZRRangeException);
  EXPECT_THROW(Lv()->GetAnspruchsartAt(0), ZRRangeException);

  EXPECT_EQ(Lv()->GetAnzNachtragForAE(m_unit), 1);
  EXPECT_EQ(Lv()->GetAnzNachtragForAE(nullptr), 0);
  EXPECT_EQ(Lv()->GetNachtragForAE(0, m_second.unit), s2);
  EXPECT_EQ(Lv()->GetNachtragForAE(1, m_second.unit), nullptr);
  EXPECT_EQ(Lv()->GetNachtragForActivAE(0), s1);
  EXPECT_TRUE(Lv()->IsNachtragInActiveAE(s1));
  EXPECT_FALSE(Lv()->IsNachtragInActiveAE(s2));
}

TEST_F(NuSupplements, AddingASupplementTwiceIsRefused) {
  ZRNuNachtragItem* s1 = Add("1", 16, m_unit);
  ZRNuNachtragItem* gone = Add("2", 16, m_unit);
  ASSERT_EQ(m_award.project.GetDatabase()->Save(Lv()), 1);
  Lv()->RemoveNachtrag(gone);  // removed, its row waits for the save
  ASSERT_EQ(Lv()->GetAnzNachtrag(), 1);
  Lv()->SetModified(0);
  const int holds = s1->GetRefCounter();
  EXPECT_EQ(Lv()->AddNachtrag(s1, -1), 0);
  EXPECT_EQ(Lv()->AddNachtrag(s1, 0), 0);
  EXPECT_EQ(Lv()->AddNachtrag(gone, -1), 0);
  EXPECT_EQ(Lv()->GetAnzNachtrag(), 1);
  EXPECT_EQ(Lv()->GetNachtragAggr().GetCount(), 1);
  EXPECT_EQ(s1->GetRefCounter(), holds);
  EXPECT_EQ(Lv()->IsModified(), 0);

  // The save after it succeeds; a new connection finds the one supplement.
  s1->SetBezeichnung("changed");
  ASSERT_EQ(m_award.project.GetDatabase()->Save(Lv()), 1);
  auto db = ZRDatabase::Open(ZRString(m_award.project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(Lv()->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetAnzNachtrag(), 1);
  EXPECT_EQ(back->GetNachtrag(0)->GetLfdNr(), "1");
  EXPECT_EQ(back->GetNachtrag(0)->GetBezeichnung(), "changed");
}

// A supplement tied to a supplement of the order LV asks the order LV for
// its supplements while the subcontractor LV's own are still being read:
// after a reopen every supplement is listed, in its order, with its tie,
// and the report's header sums all four.
TEST_F(NuSupplements, ASupplementTiedToTheOrderLvKeepsEverySupplementListedAfterAReopen) {
  auto* order = dynamic_cast<ZRLVAuftrag*>(m_award.project.AddAnyLV(LvKind::Auftrag, "AU"));
  ASSERT_NE(order, nullptr);
  for (const char* lfdNr : {"A1", "A2"}) {
    ZRLVNachtragItem* n = order->CreateNachtrag();
    n->SetLfdNr(lfdNr);
    order->AddNachtrag(n, -1);
  }
  ASSERT_EQ(m_award.project.GetDatabase()->Save(order), 1);
  ASSERT_EQ(Lv()->AddReference(order), 1);
  struct Row {
    const char* lfdNr;
    double sum;
    int tie;  // index of the order LV's supplement, 0 for none
  };
  const Row rows[] = {{"N1", 1200, 0}, {"N2", 30, 1}, {"N3", 850, 0}, {"N4", 20, 0}};
  for (const Row& r : rows) {
    ZRNuNachtragItem* n = Add(r.lfdNr, 16, m_unit);
    n->SetNachtragsSumme(Eur(r.sum));
    n->SetAufLvRefNachtragIndex(r.tie);
  }
  ASSERT_EQ(m_award.project.GetDatabase()->Save(Lv()), 1);

  auto db = ZRDatabase::Open(ZRString(m_award.project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(Lv()->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetAnzNachtrag(), 4);
  for (int i = 0; i < 4; ++i) {
    auto* n = dynamic_cast<ZRNuNachtragItem*>(back->GetNachtrag(i));
    ASSERT_NE(n, nullptr) << i;
    EXPECT_EQ(n->GetLfdNr(), rows[i].lfdNr);
    EXPECT_EQ(n->GetAufLvRefNachtragIndex(), rows[i].tie) << rows[i].lfdNr;
    EXPECT_TRUE(Is(n->GetNachtragsSumme().GetValue(), rows[i].sum)) << rows[i].lfdNr;
  }
  EXPECT_EQ(back->IsModified(), 0);
  // The report's header: the sum of the active unit's supplements.
  if (!back->IsLoadedVergabeTrees()) back->LoadVergabeTrees();
  ZRLvRptNuNTInterface source(nullptr, back);
  source.InitializeForReport();
  source.GotoChild(19844, nullptr);
  ZRString text;
  EXPECT_EQ(std::string(source.GetValue(text, "")), "2.100 EUR");
}

TEST_F(NuSupplements, TheGridInterfaceIsMadeOnceAndSetsTheConditionFilterStates) {
  ZRNuNachtragItem* s1 = Add("1", 16, m_unit);
  ZRNuNachtragItem* s2 = Add("2", 0x10000, m_second.unit);
  s1->SetConditionFilterState(7);
  s2->SetConditionFilterState(7);
  // Without the interface nothing is judged.
  EXPECT_EQ(Lv()->ActualizeNachtragConditionFilterState(nullptr), 0);
  EXPECT_EQ(s1->GetConditionFilterState(), 7);

  ZRLVNuNachtragInterface* grid = Lv()->GetLVNachtragInterface();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Lv()->GetLVNachtragInterface(), grid);
  EXPECT_EQ(grid->GetNuLV(), Lv());
  EXPECT_EQ(grid->GetNuLvDoc(), nullptr);
  EXPECT_EQ(Lv()->ActualizeNachtragConditionFilterState(nullptr), 0);
  for (ZRNuNachtragItem* n : {s1, s2}) {
    EXPECT_EQ(n->GetConditionFilterState(), grid->IsInFilter(n) ? 1 : 0) << n->GetLfdNr();
  }
}

TEST_F(NuSupplements, RemoveNachtragTakesItsPositionsAlong) {
  ZRNuNachtragItem* s1 = Add("1", 0x10000, m_unit);
  ZRNuNachtragItem* s2 = Add("2", 0x10000, m_unit);
  Pos(2, 10, s1, m_a, nullptr, true);
  Pos(3, 10, s1, m_a, nullptr, true);
  ZRLVNUPosition* kept = Pos(4, 10, s2, m_a);
  Recalc();
  ASSERT_TRUE(Is(Lv()->GetSumAnspruchsartAt(m_a).GetValue(), 50 + 40));

  Lv()->RemoveNachtrag(s1);
  ASSERT_EQ(Lv()->GetAnzNachtrag(), 1);
  EXPECT_EQ(Lv()->GetNachtrag(0), s2);
  EXPECT_EQ(Lv()->GetNachtragAggr().GetCount(), 1);
  int positions = 0;
  for (ZRTreePreOrderIterator it(Lv()->GetLVItemTree()->GetRoot()); !it.IsDone(); it.Next())
    if (auto* p = dynamic_cast<ZRLVNUPosition*>(ZRLVItem::FromNode(it.Current()))) {
      ++positions;
      EXPECT_EQ(p, kept);
    }
  EXPECT_EQ(positions, 1);
  EXPECT_TRUE(Is(Lv()->GetSumAnspruchsartAt(m_a).GetValue(), 40));
}

// ---- the supplement calculation --------------------------------------------------------------------

TEST_F(NuSupplements, SumsPerClaimTypeStatusAndUnit) {
  ZRNuNachtragItem* ordered = Add("2", 0x10000, m_unit);
  ZRNuNachtragItem* rejected = Add("1", 0x100000, m_unit);
  ZRNuNachtragItem* open = Add("3", 16, m_unit);
  ZRNuNachtragItem* elsewhere = Add("4", 16, m_second.unit);
  Pos(3, 50, ordered, m_a);
  Pos(2, 10, ordered, m_b);
  Pos(1, 100, rejected, m_a);
  Pos(1, 7, open, m_a);
  Pos(1, 5, elsewhere, m_c, m_second.unit);
  // A position whose total the award bidder hides adds to no sum.
  ZRLVNUPosition* hidden = Pos(1, 1000, ordered, m_a);
  ASSERT_EQ(hidden->SetNuKennzeichen(3, m_unit, m_awardBidder), 1);
  const unsigned char qt = Lv()->GetMengenTyp();
  const unsigned char kind = Lv()->GetKostenTyp();
  Recalc();

  // Sorted by running number; the settings are back.
  EXPECT_EQ(Lv()->GetNachtrag(0), rejected);
  EXPECT_EQ(Lv()->GetMengenTyp(), qt);
  EXPECT_EQ(Lv()->GetKostenTyp(), kind);
  EXPECT_TRUE(Is(InKaw(ordered->GetSummenGPMap(), m_a), 150));
  EXPECT_TRUE(Is(InKaw(ordered->GetSummenGPMap(), m_b), 20));
  EXPECT_NE(ordered->GetSummenReEpMap()->FindValue(m_a), nullptr);
  EXPECT_NE(ordered->GetSummenGdVMap()->FindValue(m_a), nullptr);
  EXPECT_NE(ordered->GetSummenLEGdVMap()->FindValue(m_a), nullptr);
  EXPECT_TRUE(Is(InKaw(rejected->GetSummenGPMap(), m_a), 100));

  // The rejected supplement shows in its status only.
  EXPECT_TRUE(Is(Lv()->GetSumAnspruchsartAt(m_a).GetValue(), 150 + 7));
  EXPECT_TRUE(Is(Lv()->GetSumAnspruchsartAktivAEAt(m_a).GetValue(), 150 + 7));
  EXPECT_TRUE(Lv()->GetSumAnspruchsartAktivAEAt(m_c).GetValue().IsEmpty());
  ZRArray<ZRNachtragStatiSummen>& records = Lv()->GetGesAnArtStatiSumArr();
  ASSERT_EQ(records.GetSize(), 8);
  EXPECT_EQ(records.GetAt(3).m_status, 0x100000);
  EXPECT_TRUE(Is(InKaw(&records.ElementAt(3).m_summen, m_a), 100));
  EXPECT_TRUE(Is(InKaw(&records.ElementAt(7).m_summen, m_a), 150));
  EXPECT_TRUE(Is(InKaw(&records.ElementAt(0).m_summen, m_a), 7));

  // Claim types in use: only those of awarded units, in key order.
  ASSERT_EQ(Lv()->GetAnzUsedAnspruchsarten(), 2);
  EXPECT_EQ(Lv()->GetAnspruchsartAt(0), m_a);
  EXPECT_EQ(Lv()->GetAnspruchsartAt(1), m_b);
  ZRAnspruchsart* unused = Claim("D");
  EXPECT_TRUE(Lv()->GetSumAnspruchsartAt(unused).GetValue().IsEmpty());

  // The commissioned sum of each unit: AE1 the ordered supplement's, AE2
  // (only an open supplement) none.
  EXPECT_TRUE(Is(m_unit->GetNachtragsSumme().GetValue(), 170));
  EXPECT_TRUE(m_second.unit->GetNachtragsSumme().GetValue().IsEmpty());
  ordered->SetStatus(16);
  Recalc();
  EXPECT_TRUE(m_unit->GetNachtragsSumme().GetValue().IsEmpty());
}

TEST_F(NuSupplements, OnlyTheFirst99ClaimTypesCanBeListedAsUsed) {
  // With A, B and C, claim types Y000 to Y096 make 100: Y095 is the 99th.
  std::vector<ZRAnspruchsart*> more;
  for (int i = 0; i < 97; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "Y%03d", i);
    more.push_back(Claim(key));
  }
  ZRNuNachtragItem* s = Add("1", 0x10000, m_unit);
  Pos(1, 10, s, m_a);
  Pos(1, 20, s, more[95]);
  Pos(1, 30, s, more[96]);
  Recalc();
  ASSERT_EQ(Lv()->GetAnzUsedAnspruchsarten(), 2);
  EXPECT_EQ(Lv()->GetAnspruchsartAt(0), m_a);
  EXPECT_EQ(Lv()->GetAnspruchsartAt(1), more[95]);
  // The 100th is not listed, yet its sum is kept.
  EXPECT_TRUE(Is(Lv()->GetSumAnspruchsartAt(more[96]).GetValue(), 30));
}

TEST_F(NuSupplements, InquiryPhaseOnlyEmptiesTheSupplementSums) {
  ZRNuNachtragItem* s = Add("1", 0x10000, m_unit);
  Pos(3, 50, s, m_a);
  Recalc();
  ASSERT_TRUE(Is(InKaw(s->GetSummenGPMap(), m_a), 150));
  (Lv()->*(&NuSupplementPhase::SetNuFlagBits))(1, false);
  Lv()->CalcNachtrag();
  EXPECT_EQ(s->GetSummenGPMap()->GetCount(), 0);
  // The LV's sums keep what the last order-phase calculation left.
  EXPECT_TRUE(Is(Lv()->GetSumAnspruchsartAt(m_a).GetValue(), 150));
}

TEST_F(NuSupplements, PositionOfASupplementWithoutUnitDoesNotStopThePass) {
  ZRNuNachtragItem* orphan = Add("1", 0x10000, nullptr);
  ZRNuNachtragItem* s = Add("2", 0x10000, m_unit);
  Pos(1, 80, orphan, m_a);
  Pos(3, 50, s, m_a);
  Recalc();
  EXPECT_EQ(orphan->GetSummenGPMap()->GetCount(), 0);
  EXPECT_TRUE(Is(InKaw(s->GetSummenGPMap(), m_a), 150));
  EXPECT_TRUE(Is(Lv()->GetSumAnspruchsartAt(m_a).GetValue(), 150));
}

TEST_F(NuSupplementsForeign, MovedTotalsAgreeWithARecalculation) {
  ZRNuNachtragItem* s1 = Add("1", 0x10000, m_unit);
  ZRNuNachtragItem* s2 = Add("2", 16, m_unit);
  ZRLVNUPosition* moved = Pos(3, 50, s1, m_a);
  Pos(2, 10, s2, m_a);
  Recalc();
  ASSERT_TRUE(Is(InKaw(s1->GetSummenGPMap(), m_a), 150));
  ASSERT_TRUE(Is(InKaw(s2->GetSummenGPMap(), m_a), 20));

  // The move books the amount in the contract currency; every reader
  // converts by the code the amount carries.
  moved->SetNachtragItem(s2);
  const ZRNumber movedS1 = InKaw(s1->GetSummenGPMap(), m_a);
  const ZRNumber movedS2 = InKaw(s2->GetSummenGPMap(), m_a);
  // The supplement grid's claim-type column shows the moved total in the
  // calculation currency, as the recalculation will.
  ASSERT_EQ(Lv()->GetAnspruchsartAt(0), m_a);
  ZRLVNuNachtragInterface grid(Lv(), nullptr);
  ZRNumber cell;
  EXPECT_EQ(grid.GetFieldValue(ZRRowId(s2), 75300, cell) & 8, 8);
  EXPECT_TRUE(Is(cell, 170));
  Lv()->CalcNachtrag();
  EXPECT_EQ(s1->GetSummenGPMap()->FindValue(m_a), nullptr);
  EXPECT_TRUE(movedS1.IsEmpty());
  EXPECT_TRUE(Is(movedS2, 170));
  EXPECT_TRUE(Is(InKaw(s2->GetSummenGPMap(), m_a), 170));
}

// A position whose total cannot be read once armed.
class FailingNuPos : public ZRLVNUPosition {
 public:
  using ZRLVNUPosition::GetNuGP;
  bool fail = false;
  ZRExtendedNumber GetNuGP(int index, unsigned char qt, ZRVergabeEinheit* unit, ZRVergabeBieter* bidder) override {
    if (fail) throw ZRException("FailingNuPos", "GetNuGP");
    return ZRLVNUPosition::GetNuGP(index, qt, unit, bidder);
  }
};

TEST_F(NuSupplements, SettingsComeBackWhenTheSupplementCalculationFails) {
  ZRNuNachtragItem* s = Add("1", 0x10000, m_unit);
  auto* p = new FailingNuPos;
  Lv()->GetLVItemTree()->AddChild(Nu().g2, p);
  p->AddToVergabeEinheit(m_unit);
  p->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 1);
  p->SetVAMenge(ZRFormulaNumber(ZRNumber(3)), 1);
  p->SetNuEP(Eur(50), m_unit, m_awardBidder);
  p->SetNachtragItem(s);
  p->SetAnspruchsArt(m_a);
  Recalc();
  ASSERT_TRUE(Is(InKaw(s->GetSummenGPMap(), m_a), 150));
  const unsigned char qt = Lv()->GetMengenTyp();
  const unsigned char kind = Lv()->GetKostenTyp();
  ASSERT_NE(qt, 0);  // the calculation switches to quantity type 0 on the way

  p->fail = true;
  EXPECT_THROW(Lv()->CalcNachtrag(), ZRException);
  p->fail = false;
  EXPECT_EQ(Lv()->GetMengenTyp(), qt);
  EXPECT_EQ(Lv()->GetKostenTyp(), kind);
}

// ---- completeness of the amounts ------------------------------------------------------------------

TEST_F(NuSupplements, CheckNachtraegeNamesTheFirstIncompleteSupplement) {
  EXPECT_EQ(Lv()->CheckNachtraege(), 1);
  ZRNuNachtragItem* open = Add("1", 256, m_unit);  // below 4096: not checked
  ZRNuNachtragItem* first = Add("2", 4096, m_unit);
  ZRNuNachtragItem* second = Add("3", 0x10000, m_unit);
  for (ZRNuNachtragItem* n : {first, second}) {
    n->SetWorstCase(Eur(1));
    n->SetBestCase(Eur(1));
  }
  first->SetRealCase(ZRCurrencyNumber(ZRNumber(5), ""));
  (void)open;
  ScriptedAnswers answers(1);
  EXPECT_EQ(Lv()->CheckNachtraege(), 0);
  EXPECT_EQ(answers.ids, std::vector<unsigned>{14525});
  first->SetRealCase(Eur(5));
  second->SetRealCase(Eur(5));
  answers.ids.clear();
  EXPECT_EQ(Lv()->CheckNachtraege(), 1);
  EXPECT_TRUE(answers.ids.empty());
}

TEST_F(NuSupplements, ActualisationRecalculatesTheSupplementsAndTells) {
  ZRNuNachtragItem* s = Add("1", 0x10000, m_unit);
  ZRLVNUPosition* p = Pos(3, 50, s, m_a);
  Recalc();
  s->GetSummenGPMap()->RemoveAll();
  ActionLog log({5191});
  Lv()->MustActualizeKostenAndMengen(Lv(), 5674, p);
  EXPECT_TRUE(Is(InKaw(s->GetSummenGPMap(), m_a), 150));
  ASSERT_FALSE(log.Of(5191).empty());
  EXPECT_EQ(log.Of(5191).back(), (FiredAction{Lv(), 5191, 5191, p}));
}

}  // namespace subcontract_nu_supplements_test
