// A bidder's computed values: its total from the LV root with conditions and
// extra costs, the conditions' values and sums, the extra costs, the sums of
// its activated alternatives and the five position counters.

#include <gtest/gtest.h>

#include <memory>

#include "common/NuGroupFixture.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLvNuGeneralie.h"

namespace award_bieter_preise_test {

using namespace korvel::test;

double Raw(const ZRNumber& v) { return v.GetRawValue(); }

// Calculation currency EUR; contract currency USD, two of which make one EUR.
class BieterPreise : public ::testing::Test {
 protected:
  BieterPreise() {
    m_kaw = theCurrencyConversionManager.GetBOKeyKAW();
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
    theCurrencyConversionManager.SetBOKeyVTW("USD");
    m_unit = m_t.a.unit;
    m_b1 = m_t.a.bidders[0];
    m_t.a.award->SetVergabe(1);  // the root of the bidders is the award bidder
    // One priced position below G1 gives the root its values for b1 and the award bidder.
    m_priced = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g1, m_unit);
    for (int index : {1, 0x1000, 0x4000}) {
      m_priced->Set(index, m_unit, m_b1, 1000);
      m_priced->Set(index, m_unit, m_t.a.award, 900);
    }
  }
  ~BieterPreise() override {
    theCurrencyConversionManager.Reset();
    if (!m_kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(m_kaw);
  }
  void Conditions(ZRVergabeBieter* b, std::initializer_list<std::pair<const char*, double>> list) {
    std::vector<std::unique_ptr<ZRLvNuGeneralie>> made;
    ZRPtrArray<ZRLvNuGeneralie*> given;
    for (const auto& [bez, pct] : list) {
      made.push_back(std::make_unique<ZRLvNuGeneralie>());
      made.back()->SetBez(bez);
      made.back()->SetProzent(ZRNumber(pct));
      given.Add(made.back().get());
    }
    ASSERT_TRUE(b->SetGeneralien(given));
  }
  // The award bidder takes part once the unit is awarded (here to b2).
  void Calc() {
    m_t.a.bidders[1]->SetVergabeDone(1);
    CalcNuTree(m_t.nu, &m_calcs);
  }

  ZRString m_kaw;
  NuAward m_t;
  MaskCalcs m_calcs;
  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_b1 = nullptr;
  TabledNuPos* m_priced = nullptr;
};

TEST_F(BieterPreise, TotalLessConditionsPlusExtraCosts) {
  Conditions(m_b1, {{"Skonto", 0.05}, {"Nachlass", 0.1}});
  Calc();
  ASSERT_TRUE(m_b1->CalcGeneralien(255));
  ZRPtrArray<ZRLvNuGeneralie*> conditions;
  ASSERT_EQ(m_b1->GetGeneralien(conditions), 2);
  EXPECT_DOUBLE_EQ(Raw(conditions[0]->GetValue()) + Raw(conditions[1]->GetValue()), 150);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGeneralienSum(1)), 150);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGeneralienSum(0x4000)), 300);  // in USD
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGeneralienSum(ZRNumber(2000))), 300);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(1, 255)), 850);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(0x4000, 0)), 2000 - 300);
  const ZRExtendedCurrencyNumber umlage = m_b1->GetUmlageGP(0);
  EXPECT_DOUBLE_EQ(Raw(umlage.GetValue()), 1000);
  EXPECT_EQ(umlage.GetCurrency(), "EUR");

  // Extra costs: the unit's mark-7 positions, none under an alternative group.
  TabledNuPos* extra = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g2, m_unit);
  extra->ownMark = 7;
  auto* alt = AddNuChild<AltNuGroup>(m_t.nu, m_t.nu.g1);
  TabledNuPos* extraInAlt = AddNuChild<TabledNuPos>(m_t.nu, alt, m_unit);
  extraInAlt->ownMark = 7;
  for (TabledNuPos* p : {extra, extraInAlt}) {
    p->Set(1, m_unit, m_b1, 40);
    p->Set(0x1000, m_unit, m_b1, 40.004);
    p->Set(0x4000, m_unit, m_b1, 40.004);
  }
  ZRPtrArray<ZRLVNUPosition*> positions;
  for (ZRLVNUPosition* p : {static_cast<ZRLVNUPosition*>(m_priced), static_cast<ZRLVNUPosition*>(extra),
                            static_cast<ZRLVNUPosition*>(extraInAlt)})
    positions.Add(p);
  EXPECT_FALSE(m_b1->CalcZusatzkosten(extra, positions));
  EXPECT_TRUE(m_b1->GetZusatzkosten().IsEmpty());
  EXPECT_TRUE(m_b1->CalcZusatzkosten(nullptr, positions));
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetZusatzkosten()), 40);
  EXPECT_EQ(m_b1->GetZusatzkosten(1).GetCurrency(), "EUR");
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetZusatzkosten(0x4000).GetValue()), 80);
  EXPECT_EQ(m_b1->GetZusatzkosten(0x4000).GetCurrency(), "USD");
  // Added in the currency of the value asked; never to 0x4000.
  Calc();
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(1, 0)), 1000 - 150 + 40);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(0x1000, 0)), 2000 - 300 + 80);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(0x4000, 0)), 2000 - 300);

  // Apportioned conditions and extra costs stay out, except the conditions of 0x4000.
  m_unit->SetEffPreisGeneralienUmlage(1);
  m_unit->SetEffPreisZusatzkostenUmlage(1);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(1, 0)), 1000);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetGP(0x4000, 0)), 2000 - 300);

  // A bidder that is not real answers the root value alone, converted for 0x4000.
  Conditions(m_t.a.award, {{"Skonto", 0.5}});
  m_t.a.award->CalcGeneralien(0);
  EXPECT_DOUBLE_EQ(Raw(m_t.a.award->GetGP(1, 0)), 900);
  EXPECT_DOUBLE_EQ(Raw(m_t.a.award->GetGP(0x4000, 0)), 1800);
}

TEST_F(BieterPreise, ConditionsMatchTheirDesignationExactly) {
  Conditions(m_b1, {{"Skonto", 0.05}});
  Conditions(m_b1, {{"skonto", 0.02}});
  ZRPtrArray<ZRLvNuGeneralie*> conditions;
  ASSERT_EQ(m_b1->GetGeneralien(conditions), 1);
  EXPECT_EQ(conditions[0]->GetBez(), "skonto");
  EXPECT_DOUBLE_EQ(Raw(conditions[0]->GetProzent()), 0.02);
}

TEST_F(BieterPreise, ComputedBiddersOfTheUnitStayEmpty) {
  ZRVergabeBieter* ideal = m_unit->GetIdealBieter();
  ASSERT_NE(ideal, nullptr);
  Calc();
  EXPECT_TRUE(ideal->GetGP(1, 0).IsEmpty());
  EXPECT_FALSE(ideal->CalcGeneralien(0));
  ZRPtrArray<ZRLVNUPosition*> positions;
  positions.Add(m_priced);
  ideal->CalcPosCounter(nullptr, positions);
  EXPECT_EQ(ideal->GetPosCounterStr(), "0-0-0-0-0");
  // A bidder outside any unit has no extra costs to compute from.
  ZRVergabeBieter loose;
  EXPECT_FALSE(loose.CalcGeneralien(255));
}

TEST_F(BieterPreise, AlternativeSums) {
  TabledNuPos* alt = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g2, m_unit);
  alt->alternative = true;
  alt->marks[m_b1] = 5;
  alt->Set(1, m_unit, m_b1, 30);
  alt->Set(0x4000, m_unit, m_b1, 30);
  TabledNuPos* inactive = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g2, m_unit);
  inactive->alternative = true;
  inactive->Set(1, m_unit, m_b1, 1000);
  m_t.nu.g1->SetNuAAF(ZRFormulaNumber(ZRNumber(2)), m_unit, m_b1);
  Calc();
  ZRPtrArray<ZRLVNUPosition*> positions;
  positions.Add(alt);
  positions.Add(inactive);
  positions.Add(m_priced);
  m_b1->CalcAlternativSumme(nullptr, 0, positions);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetAlternativSumme()), 30);
  EXPECT_DOUBLE_EQ(Raw(m_b1->GetAlternativSummeVTW()), 60);
  // The award bidder asks the positions' own marks: none is 5.
  m_t.a.award->CalcAlternativSumme(nullptr, 0, positions);
  EXPECT_TRUE(m_t.a.award->GetAlternativSumme().IsEmpty());
  alt->ownMark = 5;
  alt->Set(1, m_unit, m_t.a.award, 7);
  m_t.a.award->CalcAlternativSumme(alt, 0, positions);
  EXPECT_DOUBLE_EQ(Raw(m_t.a.award->GetAlternativSumme()), 7);
}

TEST_F(BieterPreise, PositionCounters) {
  EXPECT_EQ(m_b1->GetPosCounterStr(), "0-0-0-0-0");
  EXPECT_EQ(m_b1->GetPosCounter(12345), 0);
  struct Row {
    const char* oz;
    long own, mark;
    bool ep;
    bool lumpSummed;
  };
  // Expected per row: counted in 0 all, 1 normal, 2 priced, 3 complete, 4 withdrawn.
  const Row rows[] = {
      {"01", 0, 6, false, false},  // same OZ as the next, mark 6: only the later one counts in 1
      {"01", 1, 6, false, false},  // 0, 1
      {"02", 0, 0, true, false},   // 0, 1, 2
      {"03", 0, 1, false, true},   // 0, 1, 2 (lump-summed with a total)
      {"04", 0, 3, true, false},   // 0, 1, 4
      {"05", 4, 4, true, false},   // 0, 2, 3
  };
  ZRPtrArray<ZRLVNUPosition*> positions;
  std::vector<TabledNuPos*> made;
  for (const Row& r : rows) {
    TabledNuPos* p = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g2, m_unit);
    p->SetOrdnungsZahl(r.oz);
    p->ownMark = r.own;
    p->marks[m_b1] = r.mark;
    if (r.ep) p->ep[m_b1] = 10;
    if (r.lumpSummed) {
      p->lumpSummed.push_back(m_b1);
      p->epGesamt[m_b1] = 10;
    }
    positions.Add(p);
    made.push_back(p);
  }
  TabledNuPos* reLe = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g2, m_unit);
  reLe->SetReLePos(true);
  reLe->ep[m_b1] = 10;
  positions.Add(reLe);
  positions.Add(nullptr);

  m_b1->CalcPosCounter(nullptr, positions);
  EXPECT_EQ(m_b1->GetPosCounterStr(), "6-4-3-1-1");
  EXPECT_EQ(m_b1->GetPosCounter(15594), 4);
  EXPECT_EQ(m_b1->GetPosCounter(22041), 1);

  // One position's mark changes: the update gives the counts of a full run.
  made[4]->marks[m_b1] = 0;
  m_b1->CalcPosCounter(made[4], positions);
  const ZRString updated = m_b1->GetPosCounterStr();
  EXPECT_EQ(updated, "6-4-4-1-0");
  m_b1->CalcPosCounter(nullptr, positions);
  EXPECT_EQ(m_b1->GetPosCounterStr(), updated);
}

}  // namespace award_bieter_preise_test
