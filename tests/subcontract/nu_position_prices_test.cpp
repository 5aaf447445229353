// Unit prices of the bidders of a subcontractor position: the EP or the sum
// of the unit-price shares, shares with factor in the contract currency,
// dropping the shares, the alignment and the total unit price, the factors
// of the groups above, the difference to the reference bidder and outliers,
// bidder quantities, and the name of the returned award bidder.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLvNuEpAnteil.h"

namespace subcontract_nu_position_prices_test {

using namespace korvel::test;

// A subcontractor position whose effective unit prices (and prices with
// factor) are what the test sets, as the position calculation would leave
// them, and whose award state the test chooses.
class PricedNuPos : public ZRLVNUPosition {
 public:
  std::map<ZRVergabeBieter*, double> effective, withFactor;
  int awardState = 2;
  ZRExtendedNumber GetNuEPeffektiv(int, QT, AE, B b) override {
    auto it = effective.find(b);
    return it == effective.end() ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(it->second));
  }
  ZRExtendedNumber GetNuEPmitAAF(AE, B b) override {
    auto it = withFactor.find(b);
    return it == withFactor.end() ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(it->second));
  }
  using ZRLVNUPosition::GetNuEPmitAAF;
  int GetNUVergabeStatus(ZRPtrArray<ZRVergabeEinheit*>&, ZRArray<int>&) override { return awardState; }
};

// The phase switch of the subcontractor LV (bit 0 of its flags).
struct NuPhase : ZRLVNachUnternehmer {
  using ZRLVNachUnternehmer::SetNuFlagBits;
};

// Calculation currency EUR; the contract currency is USD, two of which make
// one EUR, unless a test contracts in EUR.
class Currencies {
 public:
  explicit Currencies(bool foreignContract) {
    m_kaw = theCurrencyConversionManager.GetBOKeyKAW();
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
    theCurrencyConversionManager.SetBOKeyVTW(foreignContract ? "USD" : "EUR");
  }
  ~Currencies() {
    theCurrencyConversionManager.Reset();
    if (!m_kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(m_kaw);
  }
  Currencies(const Currencies&) = delete;
  Currencies& operator=(const Currencies&) = delete;

 private:
  ZRString m_kaw;
};

// A subcontractor LV with one active stub unit of three real bidders and two
// share definitions; one position below G2 belongs to the unit.
class NuPrices : public ::testing::Test {
 protected:
  NuPrices() : m_nu(MakeNuLv(m_project, 1, 3)) {
    m_unit = m_nu.units[0];
    m_b1 = m_nu.bidders[0][0];
    m_b2 = m_nu.bidders[0][1];
    m_b3 = m_nu.bidders[0][2];
    m_unit->defs = {&m_wage, &m_material};
    m_pos = Add();
  }
  PricedNuPos* Add() {
    auto* pos = new PricedNuPos;
    m_nu.lv->GetLVItemTree()->AddChild(m_nu.g2, pos);
    m_nu.lv->GetLeistItemAggr().Add(pos);
    EXPECT_EQ(pos->AddToVergabeEinheit(m_unit), 1);
    return pos;
  }
  ZRVergabeAnsatz* Approach(ZRLVNUPosition* pos, ZRVergabeBieter* b) {
    ZRVergabeAnsatz* approach = nullptr;
    EXPECT_EQ(pos->CreateVergabeAnsatz(m_unit, b, approach), 1);
    return approach;
  }
  static ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }
  static double Raw(const ZRCurrencyNumber& v) { return v.GetValue().GetRawValue(); }

  Currencies m_currencies{false};
  LvProject m_project;
  NuLv m_nu;
  StubEpAnteilDef m_wage{"Lohn"}, m_material{"Material"};
  StubEinheit* m_unit = nullptr;
  StubBieter *m_b1 = nullptr, *m_b2 = nullptr, *m_b3 = nullptr;
  PricedNuPos* m_pos = nullptr;
};

TEST_F(NuPrices, UnitPriceIsTheEpElseTheSumOfTheShares) {
  EXPECT_TRUE(m_pos->GetNuEPorNuEPAnteilSum(m_unit, m_b1, nullptr).IsEmpty());
  m_pos->SetNuEPAnteil(Eur(3), m_unit, m_b1, &m_wage);
  m_pos->SetNuEPAnteil(Eur(4), m_unit, m_b1, &m_material);
  const ZRExtendedCurrencyNumber sum = m_pos->GetNuEPorNuEPAnteilSum(m_unit, m_b1, nullptr);
  EXPECT_DOUBLE_EQ(Raw(sum), 7);
  EXPECT_EQ(sum.GetCurrency(), "EUR");
  ZRVergabeAnsatz* approach = Approach(m_pos, m_b1);
  approach->SetBieterPreis(Eur(10), nullptr);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPorNuEPAnteilSum(m_unit, m_b1, nullptr)), 10);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPAnteil(m_unit, m_b1, &m_material)), 4);
  // Computed bidders have no shares; the own-costing bidder reads the stored price.
  EXPECT_TRUE(m_pos->GetNuEPAnteil(m_unit, m_unit->bidderRoot, &m_wage).IsEmpty());
  StubBieter own;
  own.type = ZRVergabeBieter::TYPE_EIGENKALK;
  m_pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(8), "EUR"));
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPorNuEPAnteilSum(m_unit, &own, nullptr)), 8);
  m_pos->SetNuEPAnteil(Eur(5), m_unit, &own, &m_wage);
  EXPECT_TRUE(m_pos->GetNuEPAnteil(m_unit, &own, &m_wage).IsEmpty());

  // A new EP drops the shares when they add up to a value.
  m_pos->SetNuEPandDeleteEpAnteile(Eur(12), m_unit, m_b1);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEP(m_unit, m_b1, nullptr)), 12);
  EXPECT_TRUE(m_pos->GetNuEPAnteil(m_unit, m_b1, &m_wage).IsEmpty());
  EXPECT_TRUE(m_pos->GetNuEPAnteil(m_unit, m_b1, &m_material).IsEmpty());
  // Shares that add up to nothing stay as they are.
  m_pos->SetNuEPAnteil(ZRCurrencyNumber(), m_unit, m_b2, &m_wage);
  ZRVergabeAnsatz* second = Approach(m_pos, m_b2);
  ZRPtrArray<ZRLvNuEpAnteil*> before, after;
  second->GetLvNuEpAnteilArray(before);
  ASSERT_EQ(before.GetSize(), 1);
  m_pos->SetNuEPandDeleteEpAnteile(Eur(9), m_unit, m_b2);
  second->GetLvNuEpAnteilArray(after);
  EXPECT_EQ(after.GetSize(), 1);
  EXPECT_EQ(after.GetAt(0), before.GetAt(0));
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEP(m_unit, m_b2, nullptr)), 9);
}

TEST_F(NuPrices, SharesWithFactorInTheContractCurrency) {
  m_pos->SetNuEPAnteil(Eur(10), m_unit, m_b1, &m_wage);
  m_pos->SetNuEPAnteil(Eur(2.005), m_unit, m_b1, &m_material);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPAnteilAAFVTW(m_unit, m_b1, &m_wage)), 10);
  m_pos->SetNuAAF(ZRFormulaNumber(ZRNumber(1.5)), m_unit, m_b1);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPAnteilAAFVTW(m_unit, m_b1, &m_wage)), 15);
  // Each share is rounded before it is added: 15 + 3.01.
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEpAnteilAAFSumVTW(Approach(m_pos, m_b1))), 18.01);
  {
    Currencies usd(true);
    const ZRExtendedCurrencyNumber inUsd = m_pos->GetNuEPAnteilAAFVTW(m_unit, m_b1, &m_wage);
    EXPECT_DOUBLE_EQ(Raw(inUsd), 30);
    EXPECT_EQ(inUsd.GetCurrency(), "USD");
  }
  // A factor is only a real bidder's.
  m_pos->SetNuAAF(ZRFormulaNumber(ZRNumber(3)), m_unit, m_unit->bidderRoot);
  EXPECT_EQ(ZRNumber(m_pos->GetNuAAF(m_unit, m_unit->bidderRoot)), ZRNumber(1));
}

TEST_F(NuPrices, AlignmentAndTotalUnitPrice) {
  Approach(m_pos, m_b2)->SetBieterPreis(Eur(12), nullptr);
  ZRVergabeAnsatz* approach = Approach(m_pos, m_b1);
  m_pos->SetNuEPAngleichungRef(m_b2, m_unit, m_b1);
  EXPECT_EQ(m_pos->GetNuEPAngleichungRef(m_unit, m_b1), m_b2);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPAngleichung(m_unit, m_b1)), 12);
  m_pos->effective[m_b1] = 5;
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPGesamt(m_unit, m_b1)), 17);
  m_pos->SetModified(0);
  m_pos->SetNuEPAngleichung(Eur(-2), m_unit, m_b1);
  EXPECT_TRUE(m_pos->IsModified());
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetNuEPGesamt(m_unit, m_b1)), 3);
  m_pos->SetModified(0);
  m_pos->SetNuEPAngleichung(Eur(-2), m_unit, m_b1);
  EXPECT_FALSE(m_pos->IsModified());
  // Outside the LV's active filter: no alignment.
  m_nu.lv->SetFilterState(1);
  ASSERT_TRUE(m_pos->IsInFilter());
  EXPECT_FALSE(m_pos->GetNuEPAngleichung(m_unit, m_b1).IsEmpty());
  const int condition = m_pos->GetConditionFilterState();
  m_pos->SetConditionFilterState(0);
  EXPECT_TRUE(m_pos->GetNuEPAngleichung(m_unit, m_b1).IsEmpty());
  m_pos->SetConditionFilterState(condition);
  m_nu.lv->SetFilterState(0);
  // A lump-sum approach takes no reference price.
  m_pos->SetNuEPAngleichung(ZRCurrencyNumber(), m_unit, m_b1);
  ASSERT_EQ(approach->SetNuKennzeichen(4), 1);
  EXPECT_TRUE(m_pos->GetNuEPAngleichung(m_unit, m_b1).IsEmpty());
  // A lump-sum position with an alignment reference has no total unit price.
  ASSERT_EQ(m_pos->CreateNuPosExt()->SetNuKennzeichen(4), 1);
  EXPECT_TRUE(m_pos->GetNuEPGesamt(m_unit, m_b1).IsEmpty());
  EXPECT_TRUE(m_pos->GetNuEPGesamtOhneParentAAFs(m_unit, m_b1).IsEmpty());

  // Without bidder: the reference of the first real bidder whose price is in a lump sum.
  PricedNuPos* other = Add();
  EXPECT_EQ(other->GetNuEPAngleichungRef(m_unit, nullptr), nullptr);
  ASSERT_EQ(other->SetPauschalPos(m_pos, m_unit, m_b3), 1);
  other->SetNuEPAngleichungRef(m_b1, m_unit, m_b3);
  EXPECT_EQ(other->GetNuEPAngleichungRef(m_unit, nullptr), m_b1);

  // Totals in the contract currency, rounded.
  PricedNuPos* third = Add();
  third->effective[m_b1] = 10.004;
  third->withFactor[m_b1] = 4.126;
  Currencies usd(true);
  EXPECT_DOUBLE_EQ(Raw(third->GetNuEPGesamtVTW(m_unit, m_b1)), 20.01);
  EXPECT_DOUBLE_EQ(Raw(third->GetNuEPAAFVTW(m_unit, m_b1)), 8.25);
  EXPECT_NEAR(third->GetNuEPGesamtOhneParentAAFs(m_unit, m_b1).GetRawValue(), 10.004, 1e-12);
}

TEST_F(NuPrices, FactorsOfTheGroupsAbove) {
  EXPECT_EQ(ZRNumber(m_pos->GetAllParentAAFs(m_unit, m_b1)), ZRNumber(1));
  EXPECT_TRUE(m_pos->GetNuParentGesamtAAF(m_unit, m_b1).IsEmpty());
  m_nu.root->SetNuAAF(ZRFormulaNumber(ZRNumber(2)), m_unit, m_b1);
  m_nu.g1->SetNuAAF(ZRFormulaNumber(ZRNumber(3)), m_unit, m_b1);
  EXPECT_EQ(ZRNumber(m_pos->GetAllParentAAFs(m_unit, m_b1)), ZRNumber(6));
  EXPECT_EQ(ZRNumber(m_pos->GetAllParentGroupAAFs(m_unit, m_b1)), ZRNumber(3));
}

TEST_F(NuPrices, DifferenceToTheReferenceBidderAndOutliers) {
  m_unit->namesReference = true;
  m_unit->reference = {m_b1};
  m_pos->effective = {{m_b1, 100}, {m_b2, 110}, {m_b3, 88}};
  EXPECT_EQ(ZRNumber(m_pos->GetNuDeltaEP(m_unit, m_b1)), ZRNumber(0));
  EXPECT_NEAR(m_pos->GetNuDeltaEP(m_unit, m_b2).GetRawValue(), 10, 1e-9);
  EXPECT_NEAR(m_pos->GetNuDeltaEP(m_unit, m_b3).GetRawValue(), -12, 1e-9);
  EXPECT_TRUE(m_pos->IsAusreisserPosition(m_unit, m_b3));
  EXPECT_TRUE(m_pos->IsAusreisserPosition(m_unit, m_b2));
  m_pos->effective[m_b2] = 109;
  EXPECT_FALSE(m_pos->IsAusreisserPosition(m_unit, m_b2));
  // A reference price of 0 gives a very large percentage.
  m_pos->effective[m_b1] = 0;
  EXPECT_NEAR(m_pos->GetNuDeltaEP(m_unit, m_b2).GetRawValue(), 1.09e12, 1e3);
  // No value without price or without reference bidder.
  m_pos->effective.erase(m_b2);
  EXPECT_TRUE(m_pos->GetNuDeltaEP(m_unit, m_b2).IsEmpty());
  EXPECT_FALSE(m_pos->IsAusreisserPosition(m_unit, m_b2));
  m_unit->namesReference = false;
  EXPECT_TRUE(m_pos->GetNuDeltaEP(m_unit, m_b3).IsEmpty());
  EXPECT_TRUE(m_pos->GetNuDeltaGP(m_unit, m_b3).IsEmpty());
  EXPECT_TRUE(m_pos->GetNuDeltaProzent(m_unit, m_b3).IsEmpty());
}

TEST_F(NuPrices, BidderQuantitiesOnlyOnAPositionOfMarkOne) {
  m_pos->SetNuBieterMenge(ZRNumber(5), m_unit, m_b1);
  EXPECT_TRUE(m_pos->GetNuBieterMenge(m_unit, m_b1).IsEmpty());
  ASSERT_EQ(m_pos->SetNuKennzeichen(1, nullptr, nullptr), 1);
  m_pos->SetNuBieterMenge(ZRNumber(5), m_unit, m_unit->bidderRoot);
  EXPECT_TRUE(m_pos->GetNuBieterMenge(m_unit, m_unit->bidderRoot).IsEmpty());
  m_pos->SetNuBieterMenge(ZRNumber(5), m_unit, m_b1);
  m_pos->SetNuBieterMenge(ZRNumber(6), m_unit, m_b2);
  EXPECT_EQ(ZRNumber(m_pos->GetNuBieterMenge(m_unit, m_b1)), ZRNumber(5));
  // The check of a bidder asks for the quantity.
  const bool quantity[5] = {false, false, false, false, true};
  bool out[5] = {};
  ASSERT_TRUE(m_pos->CheckPos(5, quantity, out, 1, 0, m_unit, m_b1));
  EXPECT_FALSE(out[4]);
  m_pos->DeleteNuBieterMengen(m_unit);
  EXPECT_TRUE(m_pos->GetNuBieterMenge(m_unit, m_b1).IsEmpty());
  EXPECT_TRUE(m_pos->GetNuBieterMenge(m_unit, m_b2).IsEmpty());
  ASSERT_TRUE(m_pos->CheckPos(5, quantity, out, 1, 0, m_unit, m_b1));
  EXPECT_TRUE(out[4]);
}

TEST_F(NuPrices, NameOfTheReturnedAwardBidder) {
  korvel::host::SetResourceString(15151, "Anfrage");
  korvel::host::SetResourceString(12471, "Auftrag");
  auto* award = new ZRVergabeBieterRoot;
  award->IncrRefCounter();
  award->SetBieterName("Vergabe");
  ASSERT_TRUE(m_pos->SetRueckBieter(award));
  const ZRString name = award->GetFullBez(true, false);
  // The award state decides: not awarded, the name alone.
  EXPECT_EQ(m_pos->GetRueckBieterName(), name);
  m_pos->awardState = 0;
  EXPECT_EQ(m_pos->GetRueckBieterName(), name + " Anfrage");
  (m_nu.lv->*&NuPhase::SetNuFlagBits)(1, true);
  EXPECT_EQ(m_pos->GetRueckBieterName(), name + " Auftrag");
  (m_nu.lv->*&NuPhase::SetNuFlagBits)(1, false);
  m_pos->SetRueckBieter(nullptr);
  award->Delete();
  korvel::host::SetResourceString(15151, "");
  korvel::host::SetResourceString(12471, "");
}

}  // namespace subcontract_nu_position_prices_test
