// The calculation of a subcontractor position: totals of the bidders per
// calculation index, the computed ideal, average and maximum bidders, ranks
// and bidders without price, the effective price with apportioned extras,
// own-costing, GdV and award totals, the setters, the invoicing values of an
// awarded bidder, the supplement sums, the lump-sum factor, the award state,
// and the LV's recalculation that runs it per quantity type.

#include <gtest/gtest.h>

#include <memory>

#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNUPosition.h"

namespace subcontract_nu_position_calc_test {

using namespace korvel::test;

// The phase switch of the subcontractor LV (bit 0 of its flags).
struct NuCalcPhase : ZRLVNachUnternehmer {
  using ZRLVNachUnternehmer::SetNuFlagBits;
};

// Calculation currency EUR; the contract currency USD (two USD make one EUR)
// or EUR.
class CalcCurrencies {
 public:
  explicit CalcCurrencies(bool foreignContract) {
    m_kaw = theCurrencyConversionManager.GetBOKeyKAW();
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
    theCurrencyConversionManager.SetBOKeyVTW(foreignContract ? "USD" : "EUR");
  }
  ~CalcCurrencies() {
    theCurrencyConversionManager.Reset();
    if (!m_kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(m_kaw);
  }
  CalcCurrencies(const CalcCurrencies&) = delete;
  CalcCurrencies& operator=(const CalcCurrencies&) = delete;

 private:
  ZRString m_kaw;
};

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }

// Empty, or the value.
::testing::AssertionResult Is(const ZRNumber& actual, double expected) {
  if (actual.IsEmpty()) return ::testing::AssertionFailure() << "no value, expected " << expected;
  if (std::abs(actual.GetRawValue() - expected) > 1e-9)
    return ::testing::AssertionFailure() << actual.GetRawValue() << ", expected " << expected;
  return ::testing::AssertionSuccess();
}

// A subcontractor LV in the inquiry phase with one real unit AE1 of three
// real bidders B1 to B3 (and its computed bidders).
class NuCalc : public ::testing::Test {
 protected:
  NuCalc() {
    m_unit = m_award.a.unit;
    m_b = m_award.a.bidders;
  }
  NuLv& Nu() { return m_award.nu; }
  ZRLVNUPosition* Position(const ZRNumber& quantity) { return AddNuPosition(Nu(), m_unit, quantity); }
  ZRVergabeBieter* Computed(int mask) {
    ZRVergabeBieter* b = nullptr;
    m_unit->GetBieter(b, mask);
    return b;
  }
  ZRVergabeBieter* Ideal() { return Computed(ZRVergabeBieter::TYPE_IDEAL); }
  ZRVergabeBieter* Average() { return Computed(ZRVergabeBieter::TYPE_MITTEL); }
  ZRVergabeBieter* Maximum() { return Computed(ZRVergabeBieter::TYPE_MAXIMA); }
  // The unit awarded to the bidder: the award bidder becomes its real copy.
  ZRVergabeBieter* AwardTo(ZRVergabeBieter* b) {
    b->SetVergabeDone(1);
    ZRVergabeBieter* award = m_unit->GetVergabeBieter();
    award->SetReal(1);
    award->SetActive(1);
    award->SetVergabeDone(1);
    return award;
  }

  CalcCurrencies m_currencies{false};
  NuAward m_award;
  ZRVergabeEinheit* m_unit = nullptr;
  std::vector<ZRVergabeBieter*> m_b;
};

TEST_F(NuCalc, EqualTotalsShareARankAndBiddersWithoutPriceAreListed) {
  auto* b4 = new ZRVergabeBieter;
  b4->SetBieterName("B4");
  m_award.a.award->AddChildNode(b4);
  Nu().lv->GetVergabeBieterAggr().Add(b4);
  ZRLVNUPosition* pos = Position(ZRNumber(10));
  pos->SetNuEP(Eur(10), m_unit, m_b[1]);
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  pos->SetNuEP(Eur(12), m_unit, m_b[2]);
  pos->CalcNuLVItem(nullptr, 0);

  const double ranks[] = {1, 1, 3};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[i]), ranks[i])) << i;
  EXPECT_TRUE(pos->GetNuBieterRangfolge(1, 0, m_unit, b4).IsEmpty());
  ZRLVNUPosition::NaNBieterTable** withoutPrice = pos->GetAeNaNBieterSHPtr()->FindValue(m_unit);
  ASSERT_NE(withoutPrice, nullptr);
  ASSERT_EQ((*withoutPrice)->GetSize(), 1);
  EXPECT_EQ((*withoutPrice)->GetKeyAt(0), b4);

  // Every ranked bidder by rank (ties by name), or those of one rank by name.
  ZRPtrArray<ZRVergabeBieter*> all, first, second;
  EXPECT_EQ(pos->GetNuBieterWithRang(1, 0, m_unit, all, 0), 3u);
  ASSERT_EQ(all.GetSize(), 3);
  EXPECT_EQ(all.GetAt(0), m_b[0]);
  EXPECT_EQ(all.GetAt(1), m_b[1]);
  EXPECT_EQ(all.GetAt(2), m_b[2]);
  EXPECT_TRUE(Is(m_b[2]->GetTempRang(), 3));
  EXPECT_EQ(pos->GetNuBieterWithRang(1, 0, m_unit, first, 1), 2u);
  EXPECT_EQ(first.GetAt(0), m_b[0]);
  EXPECT_EQ(pos->GetNuBieterWithRang(1, 0, m_unit, second, 2), 0u);

  // A bidder whose missing price is expected (mark "entf.") is not listed.
  ASSERT_EQ(pos->SetNuKennzeichen(3, m_unit, b4), 1);
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_EQ(pos->GetAeNaNBieterSHPtr()->FindValue(m_unit), nullptr);
}

TEST_F(NuCalc, ComputedBiddersFollowTheQuantity) {
  // Bidders with quantities of their own keep totals 100 and 140 whatever the position's quantity.
  struct Case {
    ZRNumber quantity;
    double ep[3];  // ideal, average, maximum; < 0: no unit price
    double gp[3];
  };
  const Case cases[] = {
      {ZRNumber(10), {10, 12, 14}, {100, 120, 140}},
      {ZRNumber(0), {100, 120, 140}, {0, 0, 0}},
      {ZRNumber(), {-1, -1, -1}, {100, 120, 140}},
  };
  for (const Case& c : cases) {
    ZRLVNUPosition* pos = Position(c.quantity);
    ASSERT_EQ(pos->SetNuKennzeichen(1, nullptr, nullptr), 1);  // free quantities
    pos->SetNuEP(Eur(10), m_unit, m_b[0]);
    pos->SetNuEP(Eur(14), m_unit, m_b[1]);
    pos->SetNuBieterMenge(ZRNumber(10), m_unit, m_b[0]);
    pos->SetNuBieterMenge(ZRNumber(10), m_unit, m_b[1]);
    pos->CalcNuLVItem(nullptr, 0);
    ZRVergabeBieter* computed[] = {Ideal(), Average(), Maximum()};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(computed[i], nullptr);
      const ZRNumber ep = pos->GetNuEP(m_unit, computed[i], nullptr).GetValue();
      if (c.ep[i] < 0) EXPECT_TRUE(ep.IsEmpty()) << i;
      else EXPECT_TRUE(Is(ep, c.ep[i])) << i << " quantity " << c.quantity.GetRawValue();
      EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, computed[i]), c.gp[i])) << i;
    }
  }
}

TEST_F(NuCalc, BidderAlignedToAComputedBidderTakesItsNewPrice) {
  ZRLVNUPosition* pos = Position(ZRNumber(1));
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  pos->SetNuEP(Eur(14), m_unit, m_b[1]);
  pos->SetNuEPAngleichungRef(Ideal(), m_unit, m_b[1]);
  pos->CalcNuLVItem(nullptr, 0);
  // B2's total came first without the ideal price (14); after the ideal bidder got 10 it is 24.
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, Ideal(), nullptr).GetValue(), 10));
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[1]), 24));
}

TEST_F(NuCalc, MarkedBiddersAreRankedTheAwardBidderNotAndBothAreLeftOutOfTheStatistics) {
  ZRLVNUPosition* pos = Position(ZRNumber(1));
  ZRVergabeBieter* award = AwardTo(m_b[0]);
  pos->SetNuEP(Eur(10), m_unit, award);
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  pos->SetNuEP(Eur(12), m_unit, m_b[1]);
  pos->SetNuEP(Eur(20), m_unit, m_b[2]);
  ASSERT_EQ(pos->SetNuKennzeichen(2, m_unit, m_b[2]), 1);  // "S.V."
  pos->CalcNuLVItem(nullptr, 0);

  // The award bidder repeats the awarded bidder's prices: it has no rank and
  // pushes nobody down.
  EXPECT_TRUE(pos->GetNuBieterRangfolge(1, 0, m_unit, award).IsEmpty());
  EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[0]), 1));
  EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[1]), 2));
  EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[2]), 3));
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, Ideal(), nullptr).GetValue(), 10));
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, Average(), nullptr).GetValue(), 11));
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, Maximum(), nullptr).GetValue(), 12));
}

// Ranks of the real bidders at 200, 200 and 230 on a position, its groups and
// the root, and the unit's cheapest bidders; the award bidder, real after the
// transfer of a bidder's prices, has none of them.
TEST_F(NuCalc, AfterTheAwardOnlyTheRealBiddersAreRankedAlsoAfterAReopen) {
  for (const bool orderPhase : {false, true}) {
    SCOPED_TRACE(orderPhase ? "order phase" : "inquiry phase");
    NuAward t;
    ZRLVNachUnternehmer* lv = t.nu.lv;
    if (orderPhase) {
      ASSERT_EQ(lv->SetAuftragsPhase(1), 1);
    }
    const double prices[2][3] = {{120, 120, 130}, {80, 80, 100}};
    std::vector<ZRLVNUPosition*> positions;
    for (const auto& row : prices) {
      ZRLVNUPosition* p = AddNuPosition(t.nu, t.a.unit, ZRNumber(1));
      p->SetVAMenge(ZRFormulaNumber(ZRNumber(1)), 1);
      for (int b = 0; b < 3; ++b) p->SetNuEP(Eur(row[b]), t.a.unit, t.a.bidders[static_cast<size_t>(b)]);
      positions.push_back(p);
    }
    ASSERT_EQ(lv->TransferBieterPreiseToVergabe(t.a.unit, t.a.bidders[1], false, 0), 1);
    ASSERT_EQ(t.a.award->IsReal(), 1);
    lv->MustRecalc(lv, 0, nullptr);

    // Items by their place: the first position, G2, G1, the root.
    auto check = [](ZRLVNachUnternehmer* l, ZRVergabeEinheit* unit, ZRLVItem* pos) {
      const unsigned char qt = l->GetMengenTyp();
      ZRVergabeBieter* award = unit->GetVergabeBieter();
      std::vector<ZRVergabeBieter*> real;
      for (int i = 0; i < award->GetNumChilds(); ++i)
        real.push_back(dynamic_cast<ZRVergabeBieter*>(award->GetChildAt(i)));
      ASSERT_EQ(real.size(), 3u);
      ZRLVItem* g2 = pos->GetParentItem();
      ZRLVItem* g1 = g2->GetParentItem();
      ZRLVItem* root = g1->GetParentItem();
      const double expected[3] = {1, 1, 3};
      for (ZRLVItem* item : {pos, g2, g1, root}) {
        SCOPED_TRACE(item == pos ? "position" : item == root ? "root" : "group");
        for (size_t b = 0; b < 3; ++b)
          EXPECT_TRUE(Is(item->GetNuBieterRangfolge(1, qt, unit, real[b]), expected[b])) << real[b]->GetBieterName();
        EXPECT_TRUE(item->GetNuBieterRangfolge(1, qt, unit, award).IsEmpty());
      }
      ZRPtrArray<ZRVergabeBieter*> cheapest;
      ASSERT_EQ(unit->GetGuenstigteRealeBieter(qt, cheapest), 1);
      ASSERT_EQ(cheapest.GetSize(), 2);
      EXPECT_EQ(cheapest[0], real[0]);
      EXPECT_EQ(cheapest[1], real[1]);
    };
    check(lv, t.a.unit, positions[0]);

    ASSERT_EQ(t.project.GetDatabase()->Save(lv), 1);
    auto db = ZRDatabase::Open(ZRString(t.project.GetPath().string()));
    auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lv->GetObjId()));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetLVItemTree(), nullptr);
    EXPECT_EQ(back->IsAuftragsPhase(), orderPhase ? 1 : 0);
    ZRPtrArray<ZRVergabeEinheit*> units;
    back->GetVergabeEinheiten(units, true);
    ASSERT_EQ(units.GetSize(), 1);
    ASSERT_EQ(units[0]->GetVergabeBieter()->IsReal(), 1);
    auto* pos = dynamic_cast<ZRLVNUPosition*>(db->LoadObject(positions[0]->GetObjId()));
    ASSERT_NE(pos, nullptr);
    back->MustRecalc(back, 0, nullptr);
    check(back, units[0], pos);
  }
}

TEST_F(NuCalc, AdditionalCostPositionMovesItsPricesIntoTheAlignment) {
  ZRLVNUPosition* pos = Position(ZRNumber(2));
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  pos->SetNuEPAngleichung(Eur(2), m_unit, m_b[0]);
  pos->SetNuEP(Eur(7), m_unit, m_b[1]);
  ASSERT_EQ(pos->SetNuKennzeichen(7, nullptr, nullptr), 1);
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(pos->GetNuEP(m_unit, m_b[0], nullptr).GetValue().IsEmpty());
  EXPECT_TRUE(Is(pos->GetNuEPAngleichung(m_unit, m_b[0]).GetValue(), 12));
  EXPECT_TRUE(Is(pos->GetNuEPAngleichung(m_unit, m_b[1]).GetValue(), 7));
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 24));
  for (ZRVergabeBieter* computed : {Ideal(), Average(), Maximum()})
    EXPECT_TRUE(pos->GetNuEP(m_unit, computed, nullptr).GetValue().IsEmpty());
}

TEST_F(NuCalc, TotalsPerIndexRoundOnlyInTheContractCurrencyOfPlainUnits) {
  CalcCurrencies usd(true);
  ZRLVNUPosition* pos = Position(ZRNumber(2.5));
  pos->SetNuEP(Eur(10.013), m_unit, m_b[0]);  // 20.026 USD, 20.03 rounded, 10.015 EUR
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 25.0325));
  EXPECT_TRUE(Is(pos->GetNuGP(0x800, 0, m_unit, m_b[0]), 25.0325));
  for (int index : {0x1000, 0x2000, 0x4000, 0x8000}) EXPECT_TRUE(Is(pos->GetNuGP(index, 0, m_unit, m_b[0]), 25.04));
  EXPECT_EQ(pos->GetNuGP(0x2000, 0), pos->GetNuGP(0x1000, 0));
  EXPECT_EQ(pos->GetNuGP(0x8000), pos->GetNuGP(0x4000));
  EXPECT_NE(pos->GetNuGP(1), pos->GetNuGP(0x1000));

  // A unit that apportions extra costs keeps the contract-currency totals unrounded.
  m_unit->SetEffPreisZusatzkostenUmlage(1);
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetNuGP(0x1000, 0, m_unit, m_b[0]), 25.0375));
  m_unit->SetEffPreisZusatzkostenUmlage(0);

  // Lump-summed: no totals; apportioned as well: all but those with factor.
  ZRLVNUPosition* lumpSum = Position(ZRNumber(1));
  ASSERT_EQ(pos->SetPauschalPos(lumpSum, m_unit, m_b[0]), 1);
  pos->CalcNuLVItem(nullptr, 0);
  for (int index : {1, 0x1000, 0x4000}) EXPECT_TRUE(pos->GetNuGP(index, 0, m_unit, m_b[0]).IsEmpty()) << index;
  pos->SetNuEPAngleichungRef(m_b[1], m_unit, m_b[0]);
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 25.0325));
  EXPECT_TRUE(Is(pos->GetNuGP(0x1000, 0, m_unit, m_b[0]), 25.04));
  EXPECT_TRUE(pos->GetNuGP(0x4000, 0, m_unit, m_b[0]).IsEmpty());
}

TEST_F(NuCalc, ReLePositionsAndOtherQuantityTypesGetNoRanksOrStatistics) {
  ZRLVNUPosition* pos = Position(ZRNumber(3.333));
  pos->SetVAMenge(ZRFormulaNumber(ZRNumber(2)), 1);
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(2.5), "EUR"));
  pos->SetNuGdV(Eur(2.5), 0);
  pos->SetNuVergabe(Eur(2.5));

  // A quantity type other than the LV's: bidder values, no ranks, no computed bidders.
  pos->CalcNuLVItem(nullptr, 1);
  EXPECT_TRUE(Is(pos->GetNuGP(1, 1, m_unit, m_b[0]), 20));
  EXPECT_TRUE(pos->GetNuBieterRangfolge(1, 1, m_unit, m_b[0]).IsEmpty());
  EXPECT_TRUE(pos->GetNuEP(m_unit, Ideal(), nullptr).GetValue().IsEmpty());
  EXPECT_TRUE(Is(pos->GetGesamtNuEigenKalkulation(1, 1), 5));

  // Types 0 and 1 keep own costing and GdV unrounded, the award total rounded.
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetGesamtNuEigenKalkulation(1, 0), 8.3325));
  EXPECT_TRUE(Is(pos->GetGesamtNuGdV(1, 0), 8.3325));
  EXPECT_TRUE(Is(pos->GetGesamtNuVergabe(1, 0), 8.33));
  EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[0]), 1));
  pos->SetReMengeNeu(ZRNumber(1.111));
  pos->CalcNuLVItem(nullptr, 4);
  EXPECT_TRUE(pos->GetGesamtNuGdV(1, 4).IsEmpty());
  pos->CalcGesamtNuGdV(nullptr, 4);
  EXPECT_TRUE(Is(pos->GetGesamtNuGdV(1, 4), 2.78));
  pos->CalcGesamtNuGdV(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetGesamtNuGdV(1, 0), 8.33));

  // A hidden total (an alternative that is not the active one) leaves the three totals empty.
  pos->SetPositionsArt1("A");
  ASSERT_TRUE(pos->MustHideGP(MengenTyp(0)));
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(pos->GetGesamtNuEigenKalkulation(1, 0).IsEmpty());
  EXPECT_TRUE(pos->GetGesamtNuVergabe(1, 0).IsEmpty());
  pos->SetPositionsArt1("N");

  // An RE/LE position: prices and totals, no ranks, no computed bidders.
  pos->ClearAllCalculations();
  pos->SetReLePos(true);
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 33.33));
  EXPECT_TRUE(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[0]).IsEmpty());
  EXPECT_TRUE(pos->GetNuEP(m_unit, Ideal(), nullptr).GetValue().IsEmpty());
}

TEST_F(NuCalc, PassesEmptyTheirValuesAndClearingKeepsTheTables) {
  ZRLVNUPosition* pos = Position(ZRNumber(2));
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  pos->SetNuEP(Eur(11), m_unit, m_b[1]);
  pos->CalcNuLVItem(nullptr, 0);
  pos->CalcNuLVItem(nullptr, 1);
  ZRNuBieterTable* qt0 = pos->GetNuGP(1, 0);
  ASSERT_NE(qt0, nullptr);
  const int keys = qt0->GetSize();
  EXPECT_TRUE(Is(pos->GetNuEPmitAAF(1, 0, m_unit, m_b[0]), 10));

  // A bidder that lost its price keeps its key with an empty value.
  pos->SetNuEP(ZRCurrencyNumber(), m_unit, m_b[1]);
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_EQ(pos->GetNuGP(1, 0), qt0);
  EXPECT_EQ(qt0->GetSize(), keys);
  EXPECT_TRUE(pos->GetNuGP(1, 0, m_unit, m_b[1]).IsEmpty());
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 20));

  pos->ClearAllCalculations();
  EXPECT_EQ(pos->GetNuGP(1, 0), qt0);
  EXPECT_EQ(qt0->GetSize(), 0);
  EXPECT_NE(pos->GetNuGP(1, 1), nullptr);
  EXPECT_TRUE(pos->GetNuGP(1, 1, m_unit, m_b[0]).IsEmpty());
  EXPECT_TRUE(pos->GetNuEPmitAAF(1, 0, m_unit, m_b[0]).IsEmpty());
  EXPECT_TRUE(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[0]).IsEmpty());
  EXPECT_TRUE(pos->GetNuEP(m_unit, Ideal(), nullptr).GetValue().IsEmpty());
  EXPECT_TRUE(pos->GetGesamtNuGdV(1, 0).IsEmpty());
  EXPECT_TRUE(pos->GetAeNaNBieterSHPtr()->IsEmpty());
}

TEST_F(NuCalc, SettersOfComputedPricesAndFactors) {
  ZRLVNUPosition* pos = Position(ZRNumber(1));
  // With a unit price the factor follows; without one the price follows the factor.
  pos->SetNuEP(Eur(100), m_unit, m_b[0]);
  pos->SetNuEPmitAAF(ZRNumber(120), m_unit, m_b[0]);
  EXPECT_TRUE(Is(ZRNumber(pos->GetNuAAF(m_unit, m_b[0])), 1.2));
  pos->SetNuAAF(ZRFormulaNumber(ZRNumber(1.5)), m_unit, m_b[1]);
  pos->SetNuEPmitAAF(ZRNumber(120), m_unit, m_b[1]);
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, m_b[1], nullptr).GetValue(), 80));
  pos->SetNuAAF(ZRFormulaNumber(ZRNumber(0)), m_unit, m_b[2]);  // neither price nor usable factor
  pos->SetNuEPmitAAF(ZRNumber(120), m_unit, m_b[2]);
  EXPECT_TRUE(pos->GetNuEP(m_unit, m_b[2], nullptr).GetValue().IsEmpty());
  EXPECT_TRUE(Is(ZRNumber(pos->GetNuAAF(m_unit, m_b[2])), 0));
  pos->SetNuEPmitAAF(ZRNumber(), m_unit, m_b[0]);
  EXPECT_TRUE(Is(ZRNumber(pos->GetNuAAF(m_unit, m_b[0])), 1.2));

  // A computed bidder's price loses its code; the other kinds read their own.
  pos->SetNuEP(ZRCurrencyNumber(ZRNumber(7), "USD"), m_unit, Ideal());
  const ZRExtendedCurrencyNumber ideal = pos->GetNuEP(m_unit, Ideal(), nullptr);
  EXPECT_TRUE(Is(ideal.GetValue(), 7));
  EXPECT_EQ(ideal.GetCurrency(), "EUR");
  pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(3), "EUR"));
  pos->SetNuGdV(Eur(4), 0);
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, m_unit->GetEigenKalkulationBieter(), nullptr).GetValue(), 3));
  EXPECT_TRUE(Is(pos->GetNuEP(m_unit, m_unit->GetGdVBieter(), nullptr).GetValue(), 4));
  ZRVergabeBieter* award = m_unit->GetVergabeBieter();
  award->SetVergabe(1);
  EXPECT_TRUE(pos->GetNuEP(m_unit, award, nullptr).GetValue().IsEmpty());
  EXPECT_TRUE(Is(pos->GetNuEPmitAAF(m_unit, m_unit->GetGdVBieter()), 4));
}

// An LV root whose total with factor is what the test sets (the root's own
// calculation sums its children).
class RootWithTotal : public ZRLVRoot {
 public:
  double total = 0;
  using ZRLVItem::GetNuGP;
  ZRExtendedNumber GetNuGP(int index, QT, AE, B) override {
    return index == 0x4000 ? ZRExtendedNumber(ZRNumber(total)) : ZRExtendedNumber();
  }
};

TEST_F(NuCalc, EffectivePriceTakesItsShareOfApportionedExtras) {
  auto* bidder = new StubBieter;
  bidder->bez = "X";
  bidder->zusatzkosten = ZRExtendedNumber(ZRNumber(100));
  bidder->generalien = ZRExtendedNumber(ZRNumber(40));
  m_award.a.award->AddChildNode(bidder);
  Nu().lv->GetVergabeBieterAggr().Add(bidder);

  // A tree of its own whose root answers the LV's total 1000.
  auto root = std::make_unique<RootWithTotal>();
  root->total = 1000;
  auto* alternative = new ZRLVNUGroup;
  alternative->SetPositionsArt1("A");
  auto* pos = new ZRLVNUPosition;
  auto* underAlternative = new ZRLVNUPosition;
  root->AddChild(pos);
  root->AddChild(alternative);
  alternative->AddChild(underAlternative);
  root->SetLv(Nu().lv);
  for (ZRLVNUPosition* p : {pos, underAlternative}) {
    ASSERT_EQ(p->AddToVergabeEinheit(m_unit), 1);
    p->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 1);
    p->SetNuEP(Eur(5), m_unit, bidder);
  }
  struct Case {
    bool extraCosts, conditions;
    double plain, alternative;
  };
  const Case cases[] = {{false, false, 5, 5}, {true, false, 5.5, 5}, {true, true, 5.3, 5}, {false, true, 4.8, 5}};
  for (const Case& c : cases) {
    m_unit->SetEffPreisZusatzkostenUmlage(c.extraCosts ? 1 : 0);
    m_unit->SetEffPreisGeneralienUmlage(c.conditions ? 1 : 0);
    for (ZRLVNUPosition* p : {pos, underAlternative}) p->CalcNuLVItem(nullptr, 0);
    EXPECT_TRUE(Is(pos->GetNuEPeffektiv(1, 0, m_unit, bidder), c.plain)) << c.extraCosts << c.conditions;
    EXPECT_EQ(pos->GetNuEPeffektiv(1, 0, m_unit, bidder).GetStatus(), 8);
    EXPECT_TRUE(Is(underAlternative->GetNuEPeffektiv(1, 0, m_unit, bidder), c.alternative));
  }
  // Without the LV's total the share is taken by the quantity alone.
  root->total = 0;
  pos->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(Is(pos->GetNuEPeffektiv(1, 0, m_unit, bidder), 5 - 50.0 * 40 / 10));
}

TEST_F(NuCalc, InvoicingValuesOfTheAwardedBidder) {
  for (bool foreign : {false, true}) {
    CalcCurrencies currencies(foreign);
    const double rate = foreign ? 2 : 1;
    ZRLVNUPosition* pos = Position(ZRNumber(10));
    pos->SetVAMenge(ZRFormulaNumber(ZRNumber(10)), 1);
    pos->SetReMengeNeu(ZRNumber(4));
    pos->SetReMengeAlt(ZRNumber(2));
    pos->SetLeMengeNeu(ZRNumber(1), 1, 0);
    pos->SetNuEP(Eur(12.345), m_unit, m_b[0]);
    pos->SetNuEP(Eur(12.345), m_unit, m_b[1]);
    m_b[0]->SetVergabeDone(1);
    m_b[1]->SetTeilVergabeDone(1);
    pos->CalcNuLVItem(nullptr, 0);
    const double price = foreign ? 24.69 : 12.35;
    EXPECT_TRUE(Is(pos->GetNuVorAbrechnung(1, 0, m_unit, m_b[0]), price * 10)) << rate;
    EXPECT_TRUE(Is(pos->GetNuRechnungsWert(1, 0, m_unit, m_b[0]), price * 4));
    EXPECT_TRUE(Is(pos->GetNuRechnungsWertAlt(1, 0, m_unit, m_b[0]), price * 2));
    EXPECT_TRUE(Is(pos->GetAbgrenzungNU(1, 0, m_unit, m_b[0]), price));
    EXPECT_EQ(pos->GetNuVorAbrechnung(1, 0, m_unit, m_b[0]).GetStatus(), 8);
    EXPECT_TRUE(Is(pos->GetNuVorAbrechnung(1, 0, m_unit, m_b[1]), price * 10));
    EXPECT_TRUE(pos->GetNuVorAbrechnung(1, 0, m_unit, m_b[2]).IsEmpty());
    // No longer awarded: the stale entry is not answered, the next pass drops it.
    m_b[1]->SetTeilVergabeDone(0);
    EXPECT_TRUE(pos->GetNuVorAbrechnung(1, 0, m_unit, m_b[1]).IsEmpty());
    EXPECT_EQ(pos->GetNuVorAbrechnung(1, 0)->GetSize(), 2);
    pos->CalcNuLVItem(nullptr, 0);
    EXPECT_EQ(pos->GetNuVorAbrechnung(1, 0)->GetSize(), 1);
    m_b[0]->SetVergabeDone(0);
  }
}

TEST_F(NuCalc, SupplementSumsFollowThePosition) {
  ZRVergabeBieter* award = AwardTo(m_b[0]);
  m_unit->SetActive(1);
  ASSERT_EQ(Nu().lv->GetActiveVergabeEinheit(), m_unit);
  ZRLVNUPosition* pos = Position(ZRNumber(10));
  pos->SetNuEP(Eur(50), m_unit, award);
  pos->CalcNuLVItem(nullptr, 0);
  ASSERT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, award), 500));

  auto* s1 = new ZRNuNachtragItem(Nu().lv);
  auto* s2 = new ZRNuNachtragItem(Nu().lv);
  Nu().lv->GetNachtragAggr().Add(s1);
  Nu().lv->GetNachtragAggr().Add(s2);
  auto* claim = new ZRAnspruchsart;
  claim->IncrRefCounter();
  auto maps = [](ZRLVNachtragItem* s) {
    return std::vector<ZRLVSummenMap*>{s->GetSummenGPMap(), s->GetSummenGdVMap(), s->GetSummenLEGdVMap(),
                                       s->GetSummenReEpMap()};
  };
  for (ZRLVSummenMap* map : maps(s1)) map->SetAt(claim, Eur(300));

  // Without claim type nothing moves; then the position's 500 joins S1.
  pos->SetNachtragItem(s1);
  for (ZRLVSummenMap* map : maps(s1)) EXPECT_TRUE(Is(map->FindValue(claim)->GetValue(), 300));
  pos->SetAnspruchsArt(claim);
  for (ZRLVSummenMap* map : maps(s1)) EXPECT_TRUE(Is(map->FindValue(claim)->GetValue(), 800));
  pos->SetNachtragItem(s2);
  for (ZRLVSummenMap* map : maps(s1)) EXPECT_TRUE(Is(map->FindValue(claim)->GetValue(), 300));
  for (ZRLVSummenMap* map : maps(s2)) EXPECT_TRUE(Is(map->FindValue(claim)->GetValue(), 500));
  // Moving away from exactly its own amount removes the entry.
  pos->SetNachtragItem(s1);
  for (ZRLVSummenMap* map : maps(s2)) EXPECT_EQ(map->FindValue(claim), nullptr);
  for (ZRLVSummenMap* map : maps(s1)) EXPECT_TRUE(Is(map->FindValue(claim)->GetValue(), 800));
  // Without an awarded award bidder nothing moves.
  award->SetVergabeDone(0);
  pos->SetNachtragItem(s2);
  for (ZRLVSummenMap* map : maps(s1)) EXPECT_TRUE(Is(map->FindValue(claim)->GetValue(), 800));
  EXPECT_EQ(s2->GetSummenGPMap()->FindValue(claim), nullptr);
  pos->SetAnspruchsArt(nullptr);
  claim->Delete();
}

TEST_F(NuCalc, LumpSumFactorRelatesTheLumpSumToItsPositions) {
  ZRLVNUPosition* lumpSum = Position(ZRNumber(1));
  ZRLVNUPosition* p1 = Position(ZRNumber(1));
  ZRLVNUPosition* p2 = Position(ZRNumber(1));
  const double prices[] = {80, 10, 20};
  const double va[] = {1, 2, 1};
  ZRLVNUPosition* all[] = {lumpSum, p1, p2};
  for (int i = 0; i < 3; ++i) {
    all[i]->SetVAMenge(ZRFormulaNumber(ZRNumber(va[i])), 1);
    all[i]->SetNuEP(Eur(prices[i]), m_unit, m_b[0]);
  }
  ASSERT_EQ(p1->SetPauschalPos(lumpSum, m_unit, m_b[0]), 1);
  ASSERT_EQ(p2->SetPauschalPos(lumpSum, m_unit, m_b[0]), 1);
  for (ZRLVNUPosition* p : all) p->CalcNuLVItem(nullptr, 0);
  ZRLVNUPosition* found = nullptr;
  ZRNumber factor;
  EXPECT_TRUE(p1->CalcEPfactorPauschaliertePos(m_unit, m_b[0], found, factor));
  EXPECT_EQ(found, lumpSum);
  EXPECT_TRUE(Is(factor, 2));
  EXPECT_TRUE(lumpSum->CalcEPfactorPauschaliertePos(m_unit, m_b[0], found, factor));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(Is(factor, 1));
  // A position without price leaves the factor 1.
  p2->SetNuEP(ZRCurrencyNumber(), m_unit, m_b[0]);
  p2->CalcNuLVItem(nullptr, 0);
  EXPECT_TRUE(p1->CalcEPfactorPauschaliertePos(m_unit, m_b[0], found, factor));
  EXPECT_TRUE(Is(factor, 1));
}

TEST_F(NuCalc, AwardStateListsAwardedUnitsFirst) {
  RealAward b = AddRealAward(Nu(), "AE2", 1);
  RealAward c = AddRealAward(Nu(), "AE3", 1);
  ZRLVNUPosition* pos = Position(ZRNumber(1));
  ZRPtrArray<ZRVergabeEinheit*> units;
  ZRArray<int> partial;
  for (ZRVergabeEinheit* u : {b.unit, c.unit}) ASSERT_EQ(pos->AddToVergabeEinheit(u), 1);
  EXPECT_EQ(pos->GetNUVergabeStatus(units, partial), 2);
  EXPECT_EQ(units.GetSize(), 0);
  m_b[0]->SetVergabeDone(1);
  b.bidders[0]->SetTeilVergabeDone(1);
  c.bidders[0]->SetVergabeDone(1);
  EXPECT_EQ(pos->GetNUVergabeStatus(units, partial), 0);
  ASSERT_EQ(units.GetSize(), 3);
  EXPECT_EQ(units.GetAt(0), c.unit);
  EXPECT_EQ(units.GetAt(1), m_unit);
  EXPECT_EQ(units.GetAt(2), b.unit);
  ASSERT_EQ(partial.GetSize(), 3);
  EXPECT_EQ(partial.GetAt(0), 0);
  EXPECT_EQ(partial.GetAt(1), 0);
  EXPECT_EQ(partial.GetAt(2), 1);
}

TEST_F(NuCalc, RecalculatingTheLvRunsEveryQuantityTypeOfThePhase) {
  ZRLVNUPosition* pos = Position(ZRNumber(2));
  pos->SetVAMenge(ZRFormulaNumber(ZRNumber(3)), 1);
  pos->SetReMengeNeu(ZRNumber(4));
  pos->SetReMengeAlt(ZRNumber(5));
  pos->SetNuEP(Eur(10), m_unit, m_b[0]);
  ZRLVNachUnternehmer* lv = Nu().lv;
  lv->MustRecalc(lv, 0, nullptr);
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 20));
  EXPECT_TRUE(Is(pos->GetNuGP(1, 1, m_unit, m_b[0]), 30));
  EXPECT_EQ(pos->GetNuGP(1, 4), nullptr);
  EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 0, m_unit, m_b[0]), 1));

  // The order phase shows the VA quantities; its first calculation prices
  // every quantity type with that type's own effective price, the types
  // before the LV's own included.
  (lv->*(&NuCalcPhase::SetNuFlagBits))(1, true);
  lv->SetMengenTyp(1);
  ASSERT_EQ(lv->IsAuftragsPhase(), 1);
  pos->ClearAllCalculations();
  lv->MustRecalc(lv, 0, nullptr);
  EXPECT_TRUE(Is(pos->GetNuGP(1, 0, m_unit, m_b[0]), 20));
  EXPECT_TRUE(Is(pos->GetNuGP(0x1000, 0, m_unit, m_b[0]), 20));
  EXPECT_TRUE(Is(pos->GetNuGP(1, 1, m_unit, m_b[0]), 30));
  EXPECT_TRUE(Is(pos->GetNuGP(1, 4, m_unit, m_b[0]), 40));
  EXPECT_TRUE(Is(pos->GetNuGP(1, 2, m_unit, m_b[0]), 50));
  EXPECT_TRUE(Is(pos->GetNuBieterRangfolge(1, 1, m_unit, m_b[0]), 1));
}

}  // namespace subcontract_nu_position_calc_test
