// The recalculation of the subcontractor LV and its award units: the
// lump-sum alignment of a unit, the recalculation of the bidders' per-unit
// values, the removal of alignments, the LV's alignment sums, its reaction to
// a full recalculation (passes, progress, 5191), the award limit taken from
// order-LV sources and the cost types of the award units.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "award/ZRVergabeKAS.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLvNuGeneralie.h"
#include "support/ZRException.h"
#include "support/ZRStringUtil.h"

namespace subcontract_nu_recalc_test {

using namespace korvel::test;

constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// Calculation currency EUR for every test of this file.
class EurOnly {
 public:
  EurOnly() {
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetBOKeyVTW("EUR");
  }
  ~EurOnly() { theCurrencyConversionManager.Reset(); }
  EurOnly(const EurOnly&) = delete;
  EurOnly& operator=(const EurOnly&) = delete;
};

ZRCurrencyNumber Eur(double v) {
  return std::isnan(v) ? ZRCurrencyNumber() : ZRCurrencyNumber(ZRNumber(v), "EUR");
}

::testing::AssertionResult Is(const ZRNumber& actual, double expected) {
  if (std::isnan(expected))
    return actual.IsEmpty() ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << actual.GetRawValue() << ", expected no value";
  if (actual.IsEmpty()) return ::testing::AssertionFailure() << "no value, expected " << expected;
  if (std::abs(actual.GetRawValue() - expected) > 1e-9)
    return ::testing::AssertionFailure() << actual.GetRawValue() << ", expected " << expected;
  return ::testing::AssertionSuccess();
}

// A subcontractor LV in the inquiry phase with one real unit AE1 and its
// three real bidders: B (m_b[0]) offers lump sums, R (m_b[1]) is the
// reference.
class NuRecalc : public ::testing::Test {
 protected:
  NuRecalc() {
    m_unit = m_award.a.unit;
    m_b = m_award.a.bidders;
  }
  NuLv& Nu() { return m_award.nu; }
  ZRLVNUPosition* Position(double quantity) {
    return AddNuPosition(Nu(), m_unit, std::isnan(quantity) ? ZRNumber() : ZRNumber(quantity));
  }
  // The alignment the approach of the bidder stores for the position.
  ZRNumber Align(ZRLVNUPosition* p, ZRVergabeBieter* b) {
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* approach = p->GetVergabeAnsatz(m_unit, b, parent);
    return approach ? approach->GetNuEPAngleichung().GetValue() : ZRNumber(-999);
  }
  // L becomes the lump-sum position of the bidder for the positions (with
  // the reference bidder when given).
  void LumpSum(ZRLVNUPosition* L, ZRVergabeBieter* b, std::vector<ZRLVNUPosition*> positions,
               ZRVergabeBieter* reference) {
    ASSERT_EQ(L->SetNuKennzeichen(4, m_unit, b), 1);
    ASSERT_TRUE(L->IsPauschalPos(m_unit, b));
    if (reference) L->SetNuEPAngleichungRef(reference, m_unit, b);
    for (ZRLVNUPosition* p : positions) ASSERT_EQ(p->SetPauschalPos(L, m_unit, b), 1);
  }
  void CalcAll() {
    std::vector<ZRLVNUPosition*> all;
    ZRPtrArray<ZRLVLeistungsItem*> items;
    m_unit->GetPositionArray(items);
    for (int i = 0; i < items.GetSize(); ++i)
      if (auto* p = dynamic_cast<ZRLVNUPosition*>(items.GetAt(i))) p->CalcNuLVItem(nullptr, 0);
  }

  EurOnly m_currencies;
  NuAward m_award;
  ZRVergabeEinheit* m_unit = nullptr;
  std::vector<ZRVergabeBieter*> m_b;
};

// ---- lump-sum alignment ------------------------------------------------------------------------

struct AlignCase {
  const char* name;
  double lumpPrice;     // B's price of the lump-sum position (quantity 1)
  double quantity[2];   // of p1, p2
  double reference[2];  // R's prices
  double own[2];        // B's prices
  bool alternative[2];
  double expected[2];   // B's alignments
};

TEST_F(NuRecalc, LumpSumIsSpreadInProportionToTheReferencePrices) {
  const AlignCase cases[] = {
      // T = 1000, D = 10 x 20 + 5 x 60 = 500: 20 x 2 and 60 x 2.
      {"derived example", 1000, {10, 5}, {20, 60}, {kEmpty, kEmpty}, {false, false}, {40, 120}},
      {"own prices are what the share lacks", 1000, {10, 5}, {20, 60}, {10, 100}, {false, false}, {30, 20}},
      // D = 0: the reference price as it is, less the own price.
      {"no reference prices", 1000, {10, 5}, {kEmpty, kEmpty}, {5, kEmpty}, {false, false}, {-5, 0}},
      {"zero quantity takes no share", 1000, {0, 5}, {20, 60}, {kEmpty, kEmpty}, {false, false}, {0, 200}},
      {"no lump sum price", kEmpty, {10, 5}, {20, 60}, {kEmpty, kEmpty}, {false, false}, {kEmpty, kEmpty}},
      {"alternatives take no share", 1000, {10, 5}, {20, 60}, {kEmpty, kEmpty}, {true, false}, {kEmpty, 200}},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    NuAward award;
    ZRVergabeEinheit* unit = award.a.unit;
    ZRVergabeBieter* B = award.a.bidders[0];
    ZRVergabeBieter* R = award.a.bidders[1];
    ZRLVNUPosition* L = AddNuPosition(award.nu, unit, ZRNumber(1));
    ZRLVNUPosition* p[2];
    for (int i = 0; i < 2; ++i) {
      p[i] = AddNuPosition(award.nu, unit, std::isnan(c.quantity[i]) ? ZRNumber() : ZRNumber(c.quantity[i]));
      p[i]->SetNuEP(Eur(c.reference[i]), unit, R);
      p[i]->SetNuEP(Eur(c.own[i]), unit, B);
      if (c.alternative[i]) p[i]->SetPositionsArt1("A");
    }
    L->SetNuEP(Eur(c.lumpPrice), unit, B);
    ASSERT_EQ(L->SetNuKennzeichen(4, unit, B), 1);
    L->SetNuEPAngleichungRef(R, unit, B);
    for (ZRLVNUPosition* x : p) ASSERT_EQ(x->SetPauschalPos(L, unit, B), 1);
    for (ZRLVNUPosition* x : {L, p[0], p[1]}) x->CalcNuLVItem(nullptr, 0);

    EXPECT_TRUE(unit->RecalcPauschAngl(B, nullptr, nullptr, false));
    for (int i = 0; i < 2; ++i) {
      ZRVergabeAnsatz* parent = nullptr;
      ZRVergabeAnsatz* a = p[i]->GetVergabeAnsatz(unit, B, parent);
      ASSERT_NE(a, nullptr);
      EXPECT_TRUE(Is(a->GetNuEPAngleichung().GetValue(), c.expected[i])) << "p" << i + 1;
      if (!std::isnan(c.expected[i])) {
        EXPECT_EQ(a->GetNuEPAngleichung().GetCurrency(), "EUR");
      }
    }
    // The reference bidder's own approaches are never aligned.
    ZRVergabeAnsatz* parent = nullptr;
    EXPECT_TRUE(p[0]->GetVergabeAnsatz(unit, R, parent)->GetNuEPAngleichung().GetValue().IsEmpty());
  }
}

TEST_F(NuRecalc, LumpSumsWithoutReferenceOrContributorsAreUndone) {
  ZRVergabeBieter* B = m_b[0];
  ZRVergabeBieter* R = m_b[1];
  // Without reference and without positions: the mark goes.
  ZRLVNUPosition* lone = Position(1);
  LumpSum(lone, B, {}, nullptr);
  // Without reference but with positions: they lose reference and alignment.
  ZRLVNUPosition* L = Position(1);
  ZRLVNUPosition* p = Position(2);
  LumpSum(L, B, {p}, nullptr);
  p->SetNuEPAngleichungRef(R, m_unit, B);
  p->SetNuEPAngleichung(Eur(7), m_unit, B);
  // All contributors alternative: mark and reference of the lump sum go,
  // the alternative keeps its alignment.
  ZRLVNUPosition* L2 = Position(1);
  ZRLVNUPosition* alt = Position(2);
  alt->SetPositionsArt1("A");
  LumpSum(L2, B, {alt}, R);
  alt->SetNuEPAngleichung(Eur(9), m_unit, B);
  CalcAll();

  EXPECT_TRUE(m_unit->RecalcPauschAngl(B, nullptr, nullptr, false));
  EXPECT_FALSE(lone->IsPauschalPos(m_unit, B));
  EXPECT_TRUE(L->IsPauschalPos(m_unit, B));
  EXPECT_EQ(p->GetNuEPAngleichungRef(m_unit, B), nullptr);
  EXPECT_TRUE(Is(Align(p, B), kEmpty));
  EXPECT_FALSE(L2->IsPauschalPos(m_unit, B));
  EXPECT_EQ(L2->GetNuEPAngleichungRef(m_unit, B), nullptr);
  EXPECT_TRUE(Is(Align(alt, B), 9));
}

TEST_F(NuRecalc, ResetFirstEmptiesTheAlternativesAndBiddersStaySeparate) {
  ZRVergabeBieter* B = m_b[0];
  ZRVergabeBieter* B2 = m_b[2];
  ZRVergabeBieter* R = m_b[1];
  ZRLVNUPosition* L = Position(1);
  ZRLVNUPosition* p = Position(10);
  ZRLVNUPosition* alt = Position(10);
  alt->SetPositionsArt1("A");
  for (ZRLVNUPosition* x : {p, alt}) x->SetNuEP(Eur(20), m_unit, R);
  L->SetNuEP(Eur(500), m_unit, B);
  LumpSum(L, B, {p, alt}, R);
  alt->SetNuEPAngleichung(Eur(9), m_unit, B);
  // B2 prices the same positions on its own.
  p->SetNuEP(Eur(30), m_unit, B2);
  p->SetNuEPAngleichung(Eur(4), m_unit, B2);
  CalcAll();

  EXPECT_TRUE(m_unit->RecalcPauschAngl(nullptr, nullptr, nullptr, true));
  EXPECT_TRUE(Is(Align(p, B), 50));
  EXPECT_TRUE(Is(Align(alt, B), kEmpty));
  EXPECT_TRUE(Is(Align(p, B2), 4));
  // With a given lump-sum position or apportioned position only its lump sum is treated.
  p->SetNuEPAngleichung(Eur(1), m_unit, B);
  EXPECT_TRUE(m_unit->RecalcPauschAngl(B, L, nullptr, false));
  EXPECT_TRUE(Is(Align(p, B), 50));
  p->SetNuEPAngleichung(Eur(1), m_unit, B);
  EXPECT_TRUE(m_unit->RecalcPauschAngl(B, nullptr, p, false));
  EXPECT_TRUE(Is(Align(p, B), 50));
}

TEST_F(NuRecalc, LumpSumAlignmentRefusals) {
  ZRVergabeBieter* B = m_b[0];
  // No positions in the unit.
  EXPECT_FALSE(m_unit->RecalcPauschAngl(nullptr, nullptr, nullptr, false));
  // A position without lump sum for the bidder.
  ZRLVNUPosition* p = Position(1);
  EXPECT_FALSE(m_unit->RecalcPauschAngl(B, nullptr, p, false));
  EXPECT_TRUE(m_unit->RecalcPauschAngl(B, nullptr, nullptr, false));
}

// ---- per-unit recalculation and removal of alignments ---------------------------------------------

TEST_F(NuRecalc, RecalcAsksForAnotherPassOnlyForTheWholeUnitWithApportionedExtras) {
  ZRLVNUPosition* p = Position(1);
  EXPECT_FALSE(m_unit->Recalc(nullptr, nullptr));
  for (int flag = 0; flag < 2; ++flag) {
    SCOPED_TRACE(flag);
    m_unit->SetEffPreisZusatzkostenUmlage(flag == 0);
    m_unit->SetEffPreisGeneralienUmlage(flag == 1);
    EXPECT_TRUE(m_unit->Recalc(nullptr, nullptr));
    EXPECT_TRUE(m_unit->Recalc(m_b[0], nullptr));
    EXPECT_FALSE(m_unit->Recalc(nullptr, p));
    EXPECT_FALSE(m_unit->Recalc(m_b[0], p));
  }
}

TEST_F(NuRecalc, DeleteEpAngleichungenEmptiesEveryBiddersAlignment) {
  EXPECT_FALSE(m_unit->DeleteEpAngleichungen());
  ZRLVNUPosition* p = Position(1);
  ZRLVNUPosition* q = Position(1);
  p->SetNuEPAngleichung(Eur(3), m_unit, m_b[0]);
  q->SetNuEPAngleichung(Eur(4), m_unit, m_b[2]);
  {
    // While another connection holds the LV, its alignments stay.
    ZRLV* lv = Nu().lv;
    ASSERT_EQ(m_award.project.GetDatabase()->Save(lv), 1);
    auto other = ZRDatabase::Open(ZRString(m_award.project.GetPath().string()));
    ASSERT_NE(other->LockObject(lv, nullptr), 0);
    ASSERT_EQ(lv->IsModifyAllowed(1), 0);
    EXPECT_FALSE(m_unit->DeleteEpAngleichungen());
    EXPECT_TRUE(Is(Align(p, m_b[0]), 3));
    EXPECT_TRUE(Is(Align(q, m_b[2]), 4));
  }
  EXPECT_TRUE(m_unit->DeleteEpAngleichungen());
  EXPECT_TRUE(Is(Align(p, m_b[0]), kEmpty));
  EXPECT_TRUE(Is(Align(q, m_b[2]), kEmpty));
  // No approach is made for a bidder that had none.
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(p->GetVergabeAnsatz(m_unit, m_b[1], parent), nullptr);
}

// ---- the LV's alignment sums ------------------------------------------------------------------------

TEST_F(NuRecalc, AlignmentSumsPerBidder) {
  ZRLVNachUnternehmer* lv = Nu().lv;
  ZRVergabeBieter* B = m_b[0];
  ZRVergabeBieter* B2 = m_b[1];
  ZRLVNUPosition* p = Position(10);
  ZRLVNUPosition* q = Position(4);
  ZRLVNUPosition* excluded = Position(100);
  p->SetNuEPAngleichung(Eur(2), m_unit, B);
  q->SetNuEPAngleichung(Eur(0.5), m_unit, B);
  excluded->SetNuEPAngleichung(Eur(1), m_unit, B);
  ASSERT_EQ(excluded->SetNuKennzeichen(7, nullptr, nullptr), 1);
  // B2 calculates with own quantities: 3 for p, none for q.
  B2->SetCalkBieterMengen(1);
  ASSERT_EQ(p->SetNuKennzeichen(1, nullptr, nullptr), 1);
  p->SetNuBieterMenge(ZRNumber(3), m_unit, B2);
  p->SetNuEPAngleichung(Eur(1), m_unit, B2);
  q->SetNuEPAngleichung(Eur(1), m_unit, B2);
  m_unit->GetEPAngleichungsSummeProBieter()[m_b[2]] = ZRExtendedNumber(77);

  lv->CalcEpAngleichung();
  auto& sums = m_unit->GetEPAngleichungsSummeProBieter();
  EXPECT_TRUE(Is(sums[B], 22));
  EXPECT_TRUE(Is(sums[B2], 3 + 4));
  EXPECT_EQ(sums.count(m_b[2]), 0u);
}

// ---- the LV's recalculation ----------------------------------------------------------------------------

TEST_F(NuRecalc, MustRecalcRunsTheUnitsUnderProgressAndTellsOnce) {
  ZRLVNachUnternehmer* lv = Nu().lv;
  RealAward second = AddRealAward(Nu(), "AE2", 1);
  ZRLVNUPosition* p = Position(2);
  p->SetNuEP(Eur(10), m_unit, m_b[0]);
  ActionLog log({5191});
  theAppPtr->ResetProgressState();
  static std::vector<int> ranges;
  ranges.clear();
  const ZROrvexApp::ProgressHook old = theAppPtr->SetProgressHook([](char op, const ZRString& text, int, int b) {
    if (op == 'T' && text == LoadResourceString(20045)) ranges.push_back(-1);
    if (op == 'R' && !ranges.empty() && ranges.back() == -1) ranges.back() = b;
  });

  // Another source, or calculation not allowed: nothing.
  lv->MustRecalc(nullptr, 0, nullptr);
  lv->SetCalculationAllowed(0);
  lv->MustRecalc(lv, 0, nullptr);
  lv->SetCalculationAllowed(1);
  EXPECT_TRUE(log.fired.empty());
  EXPECT_TRUE(Is(p->GetNuGP(1, 0, m_unit, m_b[0]), kEmpty));
  EXPECT_EQ(theAppPtr->GetProgressState().finishCount, 0);

  // 5701: the values, no message.
  lv->MustRecalc(lv, 5701, nullptr);
  EXPECT_TRUE(Is(p->GetNuGP(1, 0, m_unit, m_b[0]), 20));
  EXPECT_TRUE(log.fired.empty());
  // One progress run over the two units.
  EXPECT_EQ(ranges, std::vector<int>{2});
  theAppPtr->SetProgressHook(old);

  // Another id: 5191 for the LV with parameter 5191 (the base pass with
  // the id tells too when a unit asks for it).
  log.fired.clear();
  lv->MustRecalc(lv, 0, nullptr);
  ASSERT_EQ(log.fired.size(), 1u);
  EXPECT_EQ(log.fired.back(), (FiredAction{lv, 5191, 5191, nullptr}));
  (void)second;
}

TEST_F(NuRecalc, MustRecalcAlignsLumpSumsAndSumsTheAlignment) {
  ZRLVNachUnternehmer* lv = Nu().lv;
  ZRVergabeBieter* B = m_b[0];
  ZRVergabeBieter* R = m_b[1];
  ZRLVNUPosition* L = Position(1);
  ZRLVNUPosition* p = Position(10);
  ZRLVNUPosition* q = Position(5);
  p->SetNuEP(Eur(20), m_unit, R);
  q->SetNuEP(Eur(60), m_unit, R);
  L->SetNuEP(Eur(1000), m_unit, B);
  LumpSum(L, B, {p, q}, R);
  ActionLog log({5191});
  lv->MustRecalc(lv, 0, nullptr);
  EXPECT_TRUE(Is(Align(p, B), 40));
  EXPECT_TRUE(Is(Align(q, B), 120));
  // Lump-summed positions add nothing to the alignment sums.
  EXPECT_EQ(m_unit->GetEPAngleichungsSummeProBieter().count(B), 0u);
  // The changed lump sum took another pass: that pass's own message is the
  // only one, the LV adds none.
  EXPECT_EQ(log.Of(5191).size(), 1u);
}

TEST_F(NuRecalc, DeletingALumpSumOfOneBidderUndoesItsAlignmentsForGood) {
  ZRLVNachUnternehmer* lv = Nu().lv;
  ZRVergabeBieter* B = m_b[0];
  ZRVergabeBieter* R = m_b[1];
  ZRLVNUPosition* L = Position(1);
  ZRLVNUPosition* p = Position(10);
  ZRLVNUPosition* q = Position(5);
  p->SetNuEP(Eur(20), m_unit, R);
  q->SetNuEP(Eur(60), m_unit, R);
  L->SetNuEP(Eur(1000), m_unit, B);
  LumpSum(L, B, {p, q}, R);
  // The lump sum of B alone: the position's own mark is not 4.
  ASSERT_FALSE(L->IsPauschalPos(m_unit, nullptr));
  lv->MustRecalc(lv, 0, nullptr);
  ASSERT_TRUE(Is(Align(p, B), 40));
  ASSERT_TRUE(Is(Align(q, B), 120));
  ASSERT_EQ(m_award.project.GetDatabase()->Save(lv), 1);

  // One recalculation for the deletion.
  static int runs;
  runs = 0;
  theAppPtr->ResetProgressState();
  const ZROrvexApp::ProgressHook old = theAppPtr->SetProgressHook([](char op, const ZRString& text, int, int) {
    if (op == 'T' && text == LoadResourceString(20045)) ++runs;
  });
  ASSERT_EQ(lv->DeleteItemWithChildren(L), 1);
  theAppPtr->SetProgressHook(old);
  EXPECT_EQ(runs, 1);
  for (ZRLVNUPosition* x : {p, q}) {
    EXPECT_EQ(x->GetPauschalPos(m_unit, B), nullptr);
    EXPECT_EQ(x->GetNuEPAngleichungRef(m_unit, B), nullptr);
    EXPECT_TRUE(Is(Align(x, B), kEmpty));
    EXPECT_EQ(x->IsPauschaliert(m_unit, nullptr), nullptr);
  }

  // Saved, reopened over a new connection and recalculated: still empty.
  const ZRPObjId pId = p->GetObjId(), qId = q->GetObjId();
  ASSERT_EQ(m_award.project.GetDatabase()->Save(lv), 1);
  auto db = ZRDatabase::Open(ZRString(m_award.project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetLVItemTree(), nullptr);
  ZRPtrArray<ZRVergabeEinheit*> units;
  back->GetVergabeEinheiten(units, true);
  ASSERT_EQ(units.GetSize(), 1);
  ZRVergabeEinheit* unit = units[0];
  ZRVergabeBieter* B2 = dynamic_cast<ZRVergabeBieter*>(unit->GetVergabeBieter()->GetChildAt(0));
  ASSERT_NE(B2, nullptr);
  ASSERT_EQ(B2->GetBieterName(), B->GetBieterName());
  back->MustRecalc(back, 0, nullptr);
  for (const ZRPObjId& id : {pId, qId}) {
    auto* x = dynamic_cast<ZRLVNUPosition*>(db->LoadObject(id));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetPauschalPos(unit, B2), nullptr);
    EXPECT_EQ(x->GetNuEPAngleichungRef(unit, B2), nullptr);
    EXPECT_TRUE(x->GetNuEPAngleichung(unit, B2).GetValue().IsEmpty());
    EXPECT_EQ(x->IsPauschaliert(unit, nullptr), nullptr);
  }
}

// Two units that apportion extra costs, each with an extra-cost position,
// two positions that the first bidder lumps into a lump-sum position aligned
// to the second bidder.
struct PassScene {
  NuAward award;
  RealAward second = AddRealAward(award.nu, "AE2", 3);
  std::vector<ZRVergabeEinheit*> units{award.a.unit, second.unit};
  std::vector<std::vector<ZRVergabeBieter*>> bidders{award.a.bidders, second.bidders};
  std::vector<ZRLVNUPosition*> positions;

  PassScene() {
    for (int u = 0; u < 2; ++u) {
      ZRVergabeEinheit* unit = units[static_cast<size_t>(u)];
      const auto& b = bidders[static_cast<size_t>(u)];
      unit->SetEffPreisZusatzkostenUmlage(1);
      ZRLVNUPosition* extra = AddNuPosition(award.nu, unit, ZRNumber(1));
      extra->SetNuKennzeichen(7, nullptr, nullptr);
      ZRLVNUPosition* L = AddNuPosition(award.nu, unit, ZRNumber(1));
      ZRLVNUPosition* p = AddNuPosition(award.nu, unit, ZRNumber(10 + u));
      ZRLVNUPosition* q = AddNuPosition(award.nu, unit, ZRNumber(5));
      for (int i = 0; i < 3; ++i) {
        extra->SetNuEP(Eur(100 + 10 * i + u), unit, b[static_cast<size_t>(i)]);
        L->SetNuEP(Eur(900 + 50 * i), unit, b[static_cast<size_t>(i)]);
        p->SetNuEP(Eur(20 + i), unit, b[static_cast<size_t>(i)]);
        q->SetNuEP(Eur(60 - i), unit, b[static_cast<size_t>(i)]);
      }
      L->SetNuKennzeichen(4, unit, b[0]);
      L->SetNuEPAngleichungRef(b[1], unit, b[0]);
      p->SetPauschalPos(L, unit, b[0]);
      q->SetPauschalPos(L, unit, b[0]);
      for (ZRLVNUPosition* x : {extra, L, p, q}) positions.push_back(x);
    }
  }
  // Effective prices, totals and alignments of every position and bidder,
  // and the bidders' extra costs (NaN for no value).
  std::vector<double> Values() {
    std::vector<double> out;
    auto put = [&](const ZRNumber& n) { out.push_back(n.IsEmpty() ? kEmpty : n.GetRawValue()); };
    ZRLVNachUnternehmer* lv = award.nu.lv;
    for (int u = 0; u < 2; ++u)
      for (ZRVergabeBieter* b : bidders[static_cast<size_t>(u)]) {
        ZRVergabeEinheit* unit = units[static_cast<size_t>(u)];
        put(b->GetZusatzkosten());
        for (ZRLVNUPosition* p : positions) {
          put(p->GetNuEPeffektiv(1, lv->GetMengenTyp(), unit, b));
          put(p->GetNuGP(1, lv->GetMengenTyp(), unit, b));
          put(ZRNumber(p->GetNuEPAngleichung(unit, b).GetValue()));
        }
      }
    return out;
  }
};

bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) != std::isnan(b[i])) return false;
    if (!std::isnan(a[i]) && std::abs(a[i] - b[i]) > 1e-9) return false;
  }
  return true;
}

TEST(NuRecalcPasses, OneFurtherPassGivesTheValuesOfOnePassPerUnit) {
  EurOnly currencies;
  PassScene collapsed, sequential;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ZRLVNachUnternehmer* a = collapsed.award.nu.lv;
    a->MustRecalc(a, 0, nullptr);

    // The sequence a unit at a time: its bidders, a pass when it asks for
    // one, its lump sums.
    ZRLVNachUnternehmer* b = sequential.award.nu.lv;
    b->ZRLV::MustRecalc(b, 5701, nullptr);
    b->CalcEpAngleichung();
    ZRPtrArray<ZRVergabeEinheit*> units;
    b->GetVergabeEinheiten(units, true);
    bool aligned = false;
    for (int i = 0; i < units.GetSize(); ++i) {
      if (units[i]->Recalc(nullptr, nullptr)) b->ZRLV::MustRecalc(b, 0, nullptr);
      if (units[i]->RecalcPauschAngl(nullptr, nullptr, nullptr, false)) aligned = true;
    }
    if (aligned) {
      b->ZRLV::MustRecalc(b, 0, nullptr);
      b->CalcEpAngleichung();
    }

    const std::vector<double> x = collapsed.Values(), y = sequential.Values();
    EXPECT_TRUE(SameValues(x, y));
    // The scene has extra costs and alignments worth comparing.
    EXPECT_TRUE(Is(collapsed.bidders[0][0]->GetZusatzkosten(), 100));
    EXPECT_FALSE(collapsed.positions[2]->GetNuEPAngleichung(collapsed.units[0], collapsed.bidders[0][0])
                     .GetValue()
                     .IsEmpty());
  }
}

// ---- the root's ranking after one recalculation ---------------------------------------------------------

// One position, B1 at 105 with a discount of 10 % (its total 94.50), B2 at
// 100, B3 without a price; the unit refers to its cheapest bidder. Saved and
// reopened over a new connection, the LV is recalculated once.
struct RankScene {
  EurOnly currencies;
  NuAward award;
  ZRPObjId positionId;

  explicit RankScene(bool orderPhase) {
    ZRLVNachUnternehmer* lv = award.nu.lv;
    ZRVergabeEinheit* unit = award.a.unit;
    ZRLVNUPosition* p = AddNuPosition(award.nu, unit, ZRNumber(1));
    p->SetVAMenge(ZRFormulaNumber(ZRNumber(1)), 1);
    p->SetLeMengeNeu(ZRNumber(2), 1, 0);
    p->SetNuEP(Eur(105), unit, award.a.bidders[0]);
    p->SetNuEP(Eur(100), unit, award.a.bidders[1]);
    auto* discount = new ZRLvNuGeneralie;
    discount->SetBez("Nachlass");
    discount->SetProzent(ZRNumber(0.1));
    award.a.bidders[0]->GetGeneralienAggr().Add(discount);
    unit->SetGuenstigsterBezug(1);
    if (orderPhase) {
      EXPECT_EQ(lv->SetAuftragsPhase(1), 1);
      award.a.bidders[0]->SetVergabeDone(1);
    }
    EXPECT_EQ(award.project.GetDatabase()->Save(lv), 1);
    positionId = p->GetObjId();
  }
};

TEST(NuRecalcRanks, OneRecalculationRanksTheRootByTheTotalsItShows) {
  for (bool orderPhase : {false, true}) {
    SCOPED_TRACE(orderPhase ? "order phase" : "inquiry");
    RankScene scene(orderPhase);
    auto db = ZRDatabase::Open(ZRString(scene.award.project.GetPath().string()));
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(scene.award.nu.lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    ASSERT_FALSE(lv->IsItemTreeLoaded());

    // The tree's load runs the one recalculation.
    ASSERT_NE(lv->GetLVItemTree(), nullptr);

    ZRPtrArray<ZRVergabeEinheit*> units;
    lv->GetVergabeEinheiten(units, true);
    ASSERT_EQ(units.GetSize(), 1);
    ZRVergabeEinheit* unit = units[0];
    std::vector<ZRVergabeBieter*> b;
    for (long i = 0; i < unit->GetVergabeBieter()->GetNumChilds(); ++i)
      b.push_back(dynamic_cast<ZRVergabeBieter*>(unit->GetVergabeBieter()->GetChildAt(static_cast<int>(i))));
    ASSERT_EQ(b.size(), 3u);
    ASSERT_EQ(b[0]->GetBieterName(), scene.award.a.bidders[0]->GetBieterName());

    const unsigned char qt = lv->GetMengenTyp();
    EXPECT_EQ(qt, orderPhase ? 1 : 0);
    auto* root = dynamic_cast<ZRLVNUGroup*>(lv->GetLVItemTree()->GetRootItem());
    ASSERT_NE(root, nullptr);
    // The totals shown: 105 - 10 % and 100.
    EXPECT_TRUE(Is(b[0]->GetGP(1, qt), 94.5));
    EXPECT_TRUE(Is(b[1]->GetGP(1, qt), 100));
    // Ranked by them; the bidder without a price has no rank.
    EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, qt, unit, b[0]), 1));
    EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, qt, unit, b[1]), 2));
    EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, qt, unit, b[2]), kEmpty));
    ZRPtrArray<ZRVergabeBieter*> cheapest;
    ASSERT_EQ(unit->GetGuenstigteRealeBieter(qt, cheapest), 1);
    ASSERT_EQ(cheapest.GetSize(), 1);
    EXPECT_EQ(cheapest[0], b[0]);
    // The differences to the reference, the cheapest bidder B1: 0 % and
    // (100 - 105) / 105.
    auto* p = dynamic_cast<ZRLVNUPosition*>(db->LoadObject(scene.positionId));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Is(p->GetNuDeltaEP(unit, b[0]), 0));
    EXPECT_TRUE(Is(p->GetNuDeltaEP(unit, b[1]), 100.0 * (100 - 105) / 105));
    if (orderPhase) {
      // The accrual values: B1's total unit price times the new LE quantity
      // 2, under every quantity type, the LV quantity's included.
      for (unsigned char t : {0, 1, 4, 2, 5}) EXPECT_TRUE(Is(p->GetAbgrenzungNU(1, t, unit, b[0]), 210)) << int(t);
      EXPECT_TRUE(Is(p->GetAbgrenzungNU(1, 0, unit, b[1]), kEmpty));
      ZRNuBieterTable* sums = root->GetAbgrenzungNU(1, 0);
      const ZRExtendedNumber* sum = sums ? sums->FindValue(ZRVergabeAnsatzKey(unit, b[0])) : nullptr;
      ASSERT_NE(sum, nullptr);
      EXPECT_TRUE(Is(*sum, 210));
    }
    // B1's discount goes: one recalculation puts B2 first, at 100 against 105.
    ZRLvNuGeneralie* discount = nullptr;
    std::vector<ZRLvNuGeneralie*> conditions;
    b[0]->GetGeneralienAggr().GetAll(conditions);
    ASSERT_EQ(conditions.size(), 1u);
    discount = conditions[0];
    discount->SetProzent(ZRNumber(0));
    lv->MustRecalc(lv, 0, nullptr);
    EXPECT_TRUE(Is(b[0]->GetGP(1, qt), 105));
    EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, qt, unit, b[0]), 2));
    EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, qt, unit, b[1]), 1));
    cheapest.RemoveAll();
    ASSERT_EQ(unit->GetGuenstigteRealeBieter(qt, cheapest), 1);
    ASSERT_EQ(cheapest.GetSize(), 1);
    EXPECT_EQ(cheapest[0], b[1]);
    EXPECT_TRUE(Is(p->GetNuDeltaEP(unit, b[0]), 5));
    EXPECT_TRUE(Is(p->GetNuDeltaEP(unit, b[1]), 0));
    // Its price changes: the accrual of every quantity type follows at once.
    if (orderPhase) {
      p->SetNuEP(Eur(110), unit, b[0]);
      lv->MustRecalc(lv, 0, nullptr);
      for (unsigned char t : {0, 1, 4, 2, 5}) EXPECT_TRUE(Is(p->GetAbgrenzungNU(1, t, unit, b[0]), 220)) << int(t);
    }
  }
}

// Ties share a rank and are all cheapest; prices that go leave no rank and
// no cheapest bidder behind; units without bidders or positions and an LV
// without units are recalculated without a fault.
TEST(NuRecalcRanks, TiesAndMissingPricesLeaveNothingStale) {
  EurOnly currencies;
  NuAward award;
  ZRLVNachUnternehmer* lv = award.nu.lv;
  ZRVergabeEinheit* unit = award.a.unit;
  const auto& b = award.a.bidders;
  RealAward noBidders = AddRealAward(award.nu, "AE2", 0);
  RealAward noPositions = AddRealAward(award.nu, "AE3", 2);
  ZRLVNUPosition* p = AddNuPosition(award.nu, unit, ZRNumber(1));
  AddNuPosition(award.nu, noBidders.unit, ZRNumber(1));
  const double prices[] = {100, 100, 120};
  for (int i = 0; i < 3; ++i) p->SetNuEP(Eur(prices[i]), unit, b[static_cast<size_t>(i)]);
  auto* root = dynamic_cast<ZRLVNUGroup*>(lv->GetLVItemTree()->GetRootItem());
  ASSERT_NE(root, nullptr);
  auto cheapestOf = [](ZRVergabeEinheit* u) {
    ZRPtrArray<ZRVergabeBieter*> out;
    u->GetGuenstigteRealeBieter(0, out);
    std::vector<ZRVergabeBieter*> v;
    for (int i = 0; i < out.GetSize(); ++i) v.push_back(out[i]);
    return v;
  };

  EXPECT_NO_THROW(lv->MustRecalc(lv, 0, nullptr));
  EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, 0, unit, b[0]), 1));
  EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, 0, unit, b[1]), 1));
  EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, 0, unit, b[2]), 3));
  EXPECT_EQ(cheapestOf(unit), (std::vector<ZRVergabeBieter*>{b[0], b[1]}));
  EXPECT_TRUE(cheapestOf(noBidders.unit).empty());
  EXPECT_TRUE(cheapestOf(noPositions.unit).empty());

  // The cheapest bidders' prices go: the third is the only one left.
  p->SetNuEP(ZRCurrencyNumber(), unit, b[0]);
  p->SetNuEP(ZRCurrencyNumber(), unit, b[1]);
  EXPECT_NO_THROW(lv->MustRecalc(lv, 0, nullptr));
  EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, 0, unit, b[2]), 1));
  EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, 0, unit, b[0]), kEmpty));
  EXPECT_EQ(cheapestOf(unit), (std::vector<ZRVergabeBieter*>{b[2]}));
  // No price at all: no rank and no cheapest bidder.
  p->SetNuEP(ZRCurrencyNumber(), unit, b[2]);
  EXPECT_NO_THROW(lv->MustRecalc(lv, 0, nullptr));
  for (ZRVergabeBieter* x : b) EXPECT_TRUE(Is(root->GetNuBieterRangfolge(1, 0, unit, x), kEmpty));
  EXPECT_TRUE(cheapestOf(unit).empty());
  EXPECT_TRUE(Is(p->GetNuDeltaEP(unit, b[0]), kEmpty));

  // An LV without any unit.
  LvProject bare;
  NuLv empty = MakeNuLv(bare, 0, 0);
  EXPECT_NO_THROW(empty.lv->MustRecalc(empty.lv, 0, nullptr));
}

// An infinite bidder price is refused where it is entered, as an infinite
// quantity is; the price stays.
TEST_F(NuRecalc, AnInfiniteBidderPriceIsRefused) {
  ZRLVNUPosition* p = Position(1);
  p->SetNuEP(Eur(10), m_unit, m_b[0]);
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {inf, -inf}) {
    EXPECT_THROW(p->SetNuEP(ZRCurrencyNumber(ZRNumber(v), "EUR"), m_unit, m_b[0]), ZRArithOverflowException);
    EXPECT_THROW(p->SetNuEPandDeleteEpAnteile(ZRCurrencyNumber(ZRNumber(v), "EUR"), m_unit, m_b[0]),
                 ZRArithOverflowException);
    EXPECT_TRUE(Is(p->GetNuEP(m_unit, m_b[0], nullptr).GetValue(), 10));
  }
}

// ---- award limit from order-LV sources and cost types of the units -----------------------------------

TEST_F(NuRecalc, AwardLimitOnlyFromOrderLvs) {
  ZRLVNachUnternehmer* lv = Nu().lv;
  ZRLVNUPosition* source = Position(3);
  ZRNumber gdv(11), cost(12);
  // The subcontractor LV itself is no order LV: both stay.
  lv->KalkNuGdvAndEigenkalkForPos(source, lv, gdv, cost, nullptr);
  EXPECT_TRUE(Is(gdv, 11));
  EXPECT_TRUE(Is(cost, 12));
  lv->KalkNuGdvAndEigenkalkForPos(nullptr, lv, gdv, cost, nullptr);
  EXPECT_TRUE(Is(gdv, 11));
}

TEST_F(NuRecalc, AwardLimitAndOwnCostingOfAnOrderLvPosition) {
  // A foreign limit converts at 1 USD = 0.5 EUR.
  theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
  ZRLVNachUnternehmer* lv = Nu().lv;
  ZRLV* order = m_award.project.AddAnyLV(LvKind::Auftrag, "AU");
  auto* root = dynamic_cast<ZRLVItem*>(order->GetLVItemTree()->GetRoot());
  ASSERT_NE(root, nullptr);
  auto* source = new ZRLVPosition;
  order->GetLVItemTree()->AddChild(root, source);
  order->GetLeistItemAggr().Add(source);
  source->SetVAMenge(ZRFormulaNumber(ZRNumber(2)), 1);
  auto* lines = new ZRLVKostenAnsatzRoot;
  const double values[] = {100, 50, 30};
  const double limits[] = {80, kEmpty, 10};
  for (int i = 0; i < 3; ++i) {
    auto* line = new ZRLVKostenAnsatzItem;
    lines->AddChild(line);
    line->SetWert(ZRExtendedNumber(values[i]));
    if (!std::isnan(limits[i]))
      line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(limits[i]), i == 0 ? "USD" : "EUR"), 0, true);
  }
  source->SetKostenAnsatzTree(lines);

  ZRNumber gdv, cost;
  lv->KalkNuGdvAndEigenkalkForPos(source, order, gdv, cost, nullptr);
  EXPECT_TRUE(Is(cost, 180));
  EXPECT_TRUE(Is(gdv, 40 + 10));
  // The limit follows the share of the target position's VA quantity.
  ZRLVNUPosition* target = Position(1);
  target->SetVAMenge(ZRFormulaNumber(ZRNumber(8)), 1);
  const ZRNumber abs = source->GetAbsVAMenge(0);
  ASSERT_FALSE(abs.IsEmpty());
  lv->KalkNuGdvAndEigenkalkForPos(source, order, gdv, cost, target);
  EXPECT_TRUE(Is(gdv, 50 * abs.GetRawValue() / 8));
  EXPECT_TRUE(Is(cost, 180));
}

TEST_F(NuRecalc, UsedCostTypesCountOnePerLinkOfEveryUnit) {
  ZRLVNachUnternehmer* lv = Nu().lv;
  RealAward second = AddRealAward(Nu(), "AE2", 1);
  std::vector<ZRPersistent*> held;
  auto costType = [&](const char* key) {
    auto* k = new ZRKostenart;
    k->IncrRefCounter();
    k->SetKey(key);
    held.push_back(k);
    return k;
  };
  ZRKostenart* shared = costType("300");
  ZRKostenart* own = costType("400");
  auto link = [&](ZRVergabeEinheit* unit, std::vector<ZRKostenart*> types) {
    auto* root = new ZRVergabeKASRoot;
    lv->GetVergabeKASAggr().Add(root);
    root->SetVergabeEinheit(unit);
    unit->SetVergabeKAS(root);
    for (ZRKostenart* k : types) {
      auto* e = new ZRVergabeKAS;
      e->SetKostenArt(k);
      root->AddChild(e);
      lv->GetVergabeKASAggr().Add(e);
    }
  };
  link(m_unit, {shared, own, nullptr});
  link(second.unit, {shared});
  ZRLV::UsedMap used;
  lv->GetUsedKAS(nullptr, used);
  ASSERT_EQ(used.GetCount(), 2);
  EXPECT_EQ(*used.FindValue(shared), 2);
  EXPECT_EQ(*used.FindValue(own), 1);
  for (ZRPersistent* p : held) p->Delete();
}

}  // namespace subcontract_nu_recalc_test
