// A position's later quantity types take the unit price, plain EKT sum and total price
// an earlier type of the same run kept when they read the same: every value
// of every type is what computing each type gives, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace korvel::test::calc_position_types_test {
namespace {

std::uint64_t Bits(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }

// Every value a position's calc item holds for the quantity types of an
// offer LV, as text with raw bits.
std::string ValuesOf(ZRLVPosition* pos) {
  std::string out;
  auto number = [&out](const char* what, const ZRExtendedNumber& v) {
    out += std::string(what) + "=" + std::to_string(Bits(v)) + "/" + std::to_string(v.GetRawStatus()) + " ";
  };
  auto currency = [&out](const char* what, const ZRCurrencyNumber& v) {
    out += std::string(what) + "=" + std::to_string(Bits(v.GetValue())) + ":" + std::string(v.GetCurrency()) + " ";
  };
  auto table = [&out](const char* what, ZRLVKostenTable* t) {
    out += std::string(what) + "[";
    for (int i = 0; t && i < t->GetCount(); ++i) {
      const ZRLVKostenartKey& key = t->GetKeyAt(i);
      out += std::to_string(reinterpret_cast<std::uintptr_t>(key.GetParent())) + "," +
             std::to_string(reinterpret_cast<std::uintptr_t>(key.GetKostenart())) + "," +
             std::string(key.GetCurrencyStr()) + "=" + std::to_string(Bits(t->GetValueAt(i))) + "/" +
             std::to_string(t->GetValueAt(i).GetRawStatus()) + ";";
    }
    out += t ? "] " : "none] ";
  };
  auto* calc = pos->GetCalculation(-1);
  for (unsigned char qt : {0, 1, 6}) {
    out += "qt" + std::to_string(qt) + ": ";
    number("ep", calc->GetEinheitsPreis(1, qt));
    number("ekt", calc->GetEKTSum(1, qt));
    number("gp", calc->GetGesamtPreis(1, qt));
    currency("epVTW", calc->GetEinheitsPreisVTW(1, qt));
    currency("gpVTW", calc->GetGesamtPreisVTW(1, qt));
    table("epShares", calc->GetEinheitsPreisAnteil(1, qt));
    table("gpShares", calc->GetGesamtPreisAnteil(1, qt));
    number("urs", calc->GetUrsGp(1, qt));
  }
  return out;
}

class PositionTypes : public CostFixture {
 protected:
  PositionTypes() : CostFixture(LvKind::Angebot) {
    Spy(m_lv)->realCalc = true;
    theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
    // Both positions priced by their own estimates, one of them in two currencies.
    MoveInternPositionOut();
    m_pos->SetMenge(0, ZRNumber(2), 0);
    m_pos2->SetMenge(0, ZRNumber(3), 0);
    m_polierLine->SetMenge(ZRNumber(1), 0);
    m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
    LineOn(m_pos2, m_nu, 1)->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), "EUR"), 0);
    m_lohn->SetZuschlag(ZRNumber(10));
    m_mat->SetZuschlag(ZRNumber(4));
  }
  ~PositionTypes() override { ZRLVCalculations::RunScope::s_takeEarlierTypes = true; }

  // The values of both positions after a run with later types taking what
  // an earlier one kept, or computing every type.
  std::string Run(bool take) {
    ZRLVCalculations::RunScope::s_takeEarlierTypes = take;
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    ZRLVCalculations::RunScope::s_takeEarlierTypes = true;
    return ValuesOf(m_pos) + "| " + ValuesOf(m_pos2);
  }
};

}  // namespace

TEST_F(PositionTypes, EveryQuantityTypeHoldsWhatComputingItGivesWhateverDiffersBetweenTheTypes) {
  struct Case {
    const char* what;
    std::function<void()> apply;
  };
  // The unit-price shares m_pos holds for a quantity type.
  auto sharesOf = [&](unsigned char qt) { return m_pos->GetCalculation(-1)->GetEinheitsPreisAnteil(1, qt); };
  // The cases apply in turn, each changing one input of the types.
  const std::vector<Case> cases = {
      {"the same quantity for every type", [] {}},
      {"a quantity per type",
       [&] {
         m_pos->SetMenge(1, ZRNumber(4.125), 0);
         m_pos->SetMenge(6, ZRNumber(-0.5), 0);
       }},
      // Type 1 then holds a unit price but no totals: the total-price maps
      // hold fewer slots than the unit-price maps.
      {"no quantity of type 1", [&] { m_pos->SetMenge(1, ZRNumber(), 0); }},
      {"a calculation quantity from a record",
       [&] {
         Record(m_pos2, 3, ZRFormulaNumber(ZRNumber(6.5)));
         m_pos2->SetBasisdatenMengenReferenz(ZRNumber(3));
       }},
      {"a fixed price", [&] { m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(10), ZRString("CHF")), ZRString()); }},
      {"a factor", [&] { m_pos->SetFaktor(ZRNumber(0.5)); }},
      {"a contract currency", [&] { m_pos->SetKeyVTW("CHF"); }},
      {"an estimate changed between runs", [&] { m_chfLine->SetMenge(ZRNumber(3), 0); }},
      {"a variant for types 0 and 1",
       [&] {
         m_pos2->SetVariantpos(m_pos, 0);
         m_lv->SetCalcWithVariantPos(1);
       }},
      {"no fixed price again", [&] { m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(), ZRString()); }},
      {"a fixed price of only a currency",
       [&] { m_pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(), ZRString("CHF")), ZRString()); }},
      {"no factor", [&] { m_pos->SetFaktor(ZRFormulaNumber()); }},
      {"the same quantity again",
       [&] {
         m_pos->SetMenge(1, ZRNumber(2), 0);
         m_pos->SetMenge(6, ZRNumber(2), 0);
       }},
      // The shares later types hold from the run before, changed in place.
      {"other shares held by the later types",
       [&] {
         ZRLVKostenTable* one = sharesOf(1);
         ZRLVKostenTable* six = sharesOf(6);
         ASSERT_TRUE(one && six && one->GetCount() > 0 && six->GetCount() > 0);
         one->GetValueAt(0).SetStatus(7);
         six->GetValueAt(six->GetCount() - 1) = ZRExtendedNumber(1.25);
       }},
      {"a share fewer held by a later type",
       [&] {
         ZRLVKostenTable* one = sharesOf(1);
         ASSERT_TRUE(one && one->GetCount() > 0);
         one->RemoveKey(ZRLVKostenartKey(one->GetKeyAt(one->GetCount() - 1)));
       }},
      {"an empty share held by a later type",
       [&] {
         ZRLVKostenTable* six = sharesOf(6);
         ASSERT_TRUE(six && six->GetCount() > 0);
         six->GetValueAt(0) = ZRExtendedNumber();
       }},
      {"an Urs unit price", [&] { m_pos->SetUrsEp(ZRNumber(2.5)); }},
      {"other decimals of the currency", [&] { theCurrencyConversionManager.SetDecimals("EUR", 3, 1); }},
      {"a surcharge position", [&] { ASSERT_EQ(m_pos2->SetFlag(6, 'A'), 1); }},
      {"values over time", [&] { m_lv->SetCalculateValuesForITL(1); }},
      {"another calculation mode", [&] { m_lv->SetCalculationMode(1); }},
      {"the first calculation mode again", [&] { m_lv->SetCalculationMode(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.apply();
    // Taken first over the tables the case before left.
    const std::string first = Run(true);
    const std::string computed = Run(false);
    EXPECT_EQ(first, computed);
    // Taken twice: from tables filled by computing, then by taking.
    EXPECT_EQ(Run(true), computed);
    EXPECT_EQ(Run(true), computed);
    EXPECT_EQ(Run(false), computed);
  }
}

}  // namespace korvel::test::calc_position_types_test