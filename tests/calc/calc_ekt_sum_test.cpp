// The EKT sum of a service item: plain over the main cost types, and with
// the LV's allocation per main cost type and currency, the unit-price shares
// it hands over, and the cross-check with its warning and trace.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "calc/ZRLVCalcDiagnostics.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMessages.h"
#include "platform/Host.h"

namespace calc_ekt_sum_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

ZRNumber ValueOf(ZRLVKostenTable* t, const ZRLVKostenartKey& key) {
  const ZRExtendedNumber* v = t ? t->FindValue(key) : nullptr;
  return v ? ZRNumber(*v) : ZRNumber();
}

ZRLVKostenartKey Total(const char* c) { return ZRLVKostenartKey(nullptr, nullptr, ZRString(c)); }

ZRString TypeText(const char* c) { return theCurrencyConversionManager.GetLoFrCurrencyTyp(ZRString(c), 1, nullptr); }

class EKTSum : public CostFixture {
 protected:
  EKTSum() {
    korvel::calcdiag::Reset();
    korvel::host::SetResourceString(2390, "VA-Menge");
    m_previous = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(std::string(m.text));
      return 1;
    });
  }
  ~EKTSum() override {
    SetMessageSink(m_previous);
    korvel::calcdiag::Reset();
    ZRLVCalculations::m_calcEinheitsPreisActive = false;
  }
  ZRLVKostenTable& Costs(ZRLVPosition* p = nullptr) {
    return (p ? p : m_pos)->GetCalculation(-1)->Table(ZRLVCalcItem::KOSTEN, 1, 1);
  }
  ZRLVKostenTable& PerCurrency(ZRLVPosition* p = nullptr) {
    return (p ? p : m_pos)->GetCalculation(-1)->Table(ZRLVCalcItem::KOSTEN_PRO_CURRENCY, 1, 1);
  }
  // A line's entries of v in currency c under main cost type k, as the
  // strategy files them (own currency and its currency-type text in KAW).
  void Enter(ZRKostenart* k, const char* c, double v, ZRLVPosition* p = nullptr) {
    const double kaw = Raw(theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(ZRNumber(v), ZRString(c))).GetValue());
    Costs(p).AddValue(ZRLVKostenartKey(k, nullptr, ZRString()), ZRExtendedNumber(kaw));
    for (const ZRString& cur : {ZRString(c), TypeText(c)}) {
      const double amount = cur == ZRString(c) ? v : kaw;
      PerCurrency(p).AddValue(ZRLVKostenartKey(nullptr, nullptr, cur), ZRExtendedNumber(amount));
      PerCurrency(p).AddValue(ZRLVKostenartKey(nullptr, k, cur), ZRExtendedNumber(amount));
      PerCurrency(p).AddValue(ZRLVKostenartKey(k, nullptr, cur), ZRExtendedNumber(amount));
    }
  }
  ZRExtendedNumber WithAllocation() { return m_calcs.CalcEKTSum(m_pos, 1, 1, 1, nullptr); }
  ZRLVKostenTable* Shares() { return m_pos->GetEinheitsPreisAnteil(1, 1); }

  ZRAngebotLVCalculations m_calcs;
  std::vector<std::string> m_messages;
  ZRMessageSink m_previous;
};

}  // namespace

TEST_F(EKTSum, WithoutAllocationSumsOnlyMainTypeKeysOfTheirOwnType) {
  Costs().SetAt(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(100));
  Costs().SetAt(ZRLVKostenartKey(m_lohn, m_lohn, ZRString()), ZRExtendedNumber(5));
  Costs().SetAt(ZRLVKostenartKey(m_lohn, m_polier, ZRString()), ZRExtendedNumber(30));  // sub type: not summed
  Costs().SetAt(ZRLVKostenartKey(m_polier, nullptr, ZRString()), ZRExtendedNumber(7));  // no main type
  Costs().SetAt(ZRLVKostenartKey(nullptr, m_mat, ZRString()), ZRExtendedNumber(9));     // no parent
  const ZRExtendedNumber sum = m_calcs.CalcEKTSum(m_pos, 1, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(sum), 105);
  EXPECT_EQ(sum.GetStatus(), ZRStatusDefault);
  // The run stores it per quantity type.
  m_pos->CalcEKTSums(&m_calcs, 1);
  EXPECT_DOUBLE_EQ(Raw(m_pos->GetEKTSum(1, 1)), 105);
  // No costs of the quantity type, no item: empty.
  EXPECT_TRUE(m_calcs.CalcEKTSum(m_pos, 1, 4, 0, nullptr).IsEmpty());
  EXPECT_TRUE(m_calcs.CalcEKTSum(nullptr, 1, 1, 0, nullptr).IsEmpty());
}

TEST_F(EKTSum, OneCurrencyRaisesTheMainTypeByItsAllocation) {
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 100);
  const ZRExtendedNumber sum = WithAllocation();
  EXPECT_NEAR(Raw(sum), 110, 1e-9);
  EXPECT_NEAR(Raw(ValueOf(Shares(), Total("EUR"))), 110, 1e-9);
  EXPECT_NEAR(Raw(ValueOf(Shares(), ZRLVKostenartKey(nullptr, nullptr, TypeText("EUR")))), 110, 1e-9);
  EXPECT_EQ(Shares()->GetCount(), 2);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(EKTSum, TwoCurrenciesWeighTheAllocationByTheirShareOfTheType) {
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 100);
  Enter(m_lohn, "CHF", 100);  // 125 EUR
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  const ZRExtendedNumber sum = WithAllocation();
  // (100 + 125) raised by 10 % in KAW: the allocations per currency add up.
  EXPECT_NEAR(Raw(sum), 247.5, 1e-9);
  EXPECT_NEAR(Raw(ValueOf(Shares(), Total("EUR"))), 110, 1e-9);
  EXPECT_NEAR(Raw(ValueOf(Shares(), Total("CHF"))), 110, 1e-9);
  EXPECT_NEAR(Raw(ValueOf(Shares(), ZRLVKostenartKey(nullptr, nullptr, TypeText("CHF")))), 137.5, 1e-9);
  EXPECT_TRUE(m_messages.empty());  // the cross-check agrees
  EXPECT_FALSE(korvel::calcdiag::Get().problem);
}

TEST_F(EKTSum, FixedPriceMakesTheSharesButNotTheSum) {
  m_lohn->SetZuschlag(ZRNumber(10));
  m_pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(50), ZRString("CHF")), ZRString());
  Enter(m_lohn, "EUR", 100);
  EXPECT_NEAR(Raw(WithAllocation()), 110, 1e-9);
  ASSERT_EQ(Shares()->GetCount(), 2);
  EXPECT_NEAR(Raw(ValueOf(Shares(), Total("CHF"))), 50, 1e-9);
  EXPECT_NEAR(Raw(ValueOf(Shares(), ZRLVKostenartKey(nullptr, nullptr, TypeText("CHF")))), 62.5, 1e-9);
  // Without costs per currency: empty, the fixed share is still handed over.
  PerCurrency().RemoveAll();
  EXPECT_TRUE(WithAllocation().IsEmpty());
  ASSERT_EQ(Shares()->GetCount(), 1);
  EXPECT_NEAR(Raw(ValueOf(Shares(), Total("CHF"))), 50, 1e-9);
}

TEST_F(EKTSum, CrossCheckWarnsOncePerTracePeriodAndTraces) {
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 100);
  struct Case {
    double extra;
    bool warns;
  };
  // Only while the unit-price calculation is active.
  PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(0.0011));
  WithAllocation();
  EXPECT_TRUE(m_messages.empty());
  PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(-0.0011));

  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  for (const Case& c : {Case{0.001, false}, Case{0.0011, true}}) {
    korvel::calcdiag::Reset();
    m_messages.clear();
    PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(c.extra));
    WithAllocation();
    PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(-c.extra));
    EXPECT_EQ(m_messages.size(), c.warns ? 1u : 0u) << c.extra;
    EXPECT_EQ(korvel::calcdiag::Get().problem, c.warns) << c.extra;
  }
  const korvel::calcdiag::State& s = korvel::calcdiag::Get();
  EXPECT_NE(std::string(s.headline).find("Fehler bei Einheitspreisermittelung"), std::string::npos);
  EXPECT_NE(std::string(s.headline).find("Erste Abweichung bei Position: 01.10"), std::string::npos);
  EXPECT_EQ(s.overflow, 0);
  EXPECT_EQ(s.mengenTypText, ZRString("VA-Menge"));
  // The trace lines in their order.
  const std::string trace(s.trace);
  std::size_t at = 0;
  for (const char* part : {"Position:01.10", "foundTRW-Bag:", "EP (aus TRW/UML)", "kostenProCurrencyPtr:",
                           "koeffizientenMatrix:", "\r\nEKTSum:", "epAnteileTRW:"}) {
    const std::size_t found = trace.find(part, at);
    ASSERT_NE(found, std::string::npos) << part;
    at = found;
  }
  // While the trace is on, a further difference warns no more, and the
  // call traces its additions.
  PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(1));
  WithAllocation();
  EXPECT_EQ(m_messages.size(), 1u);
  const std::string more(korvel::calcdiag::Get().trace);
  const std::size_t totals = more.find("---EKTSum(100)+", trace.size());
  ASSERT_NE(totals, std::string::npos);
  EXPECT_NE(more.find("---EKTSum(Zus)+", totals), std::string::npos);
}

TEST_F(EKTSum, LargeNumbersAreNamedInTheWarning) {
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 2e13);
  PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(1));
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  WithAllocation();
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].find("große Zahlen"), std::string::npos);
  EXPECT_EQ(korvel::calcdiag::Get().overflow, 1);
}

TEST_F(EKTSum, AThrowingSinkNeverStopsTheCalculation) {
  SetMessageSink([](const ZRUserMessage&) -> int { throw std::runtime_error("host gone"); });
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 100);
  PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(1));
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  EXPECT_NEAR(Raw(WithAllocation()), 111, 1e-9);
  EXPECT_TRUE(korvel::calcdiag::Get().problem);
}

TEST_F(EKTSum, AnOpenRunKeepsTheAllocationsUntilItEnds) {
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 100);
  // The second position has the same costs and takes no surcharge.
  ZRLVCalcItem* second = m_pos2->GetCalculation(-1);
  second->Table(ZRLVCalcItem::KOSTEN, 1, 1) = Costs();
  second->Table(ZRLVCalcItem::KOSTEN_PRO_CURRENCY, 1, 1) = PerCurrency();
  ASSERT_EQ(m_pos2->SetFlag(10, 1), 1);
  auto sumOf = [this](ZRLVLeistungsItem* item) { return Raw(m_calcs.CalcEKTSum(item, 1, 1, 1, nullptr)); };
  {
    ZRLVCalculations::RunScope run(m_lv);
    EXPECT_NEAR(sumOf(m_pos2), 100, 1e-9);
    EXPECT_NEAR(sumOf(m_pos), 110, 1e-9);
    EXPECT_NEAR(sumOf(m_pos2), 100, 1e-9);
  }
  // A changed allocation counts in the next run.
  m_lohn->SetZuschlag(ZRNumber(20));
  {
    ZRLVCalculations::RunScope run(m_lv);
    EXPECT_NEAR(Raw(WithAllocation()), 120, 1e-9);
  }
  EXPECT_NEAR(Raw(WithAllocation()), 120, 1e-9);
}

TEST_F(EKTSum, AnOpenRunAnswersASumAskedAgainOnlyWhileItsInputsStayTheSame) {
  m_lohn->SetZuschlag(ZRNumber(10));
  Enter(m_lohn, "EUR", 100);
  Enter(m_lohn, "CHF", 40);
  ZRLV* other = m_project.AddSpyLV(LvKind::Angebot, "OTHER");
  auto sharesNow = [this] {
    std::vector<std::pair<int, double>> v;
    for (int i = 0; i < Shares()->GetCount(); ++i)
      v.emplace_back(Shares()->GetKeyAt(i).GetCurrencyIndex(), Raw(Shares()->GetValueAt(i)));
    return v;
  };
  // Each change inside the run must count as it does outside one (a nested
  // run of another LV leaves this LV without one), also for the plain sum
  // asked before and after the sum with allocation. Each question is asked
  // three times: over the shares of the change before, with the shares
  // emptied so that they must be handed over again, and over the shares
  // just handed over. The changes stay below the cross-check's tolerance.
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"costs per currency", [this] { PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(1e-5)); }},
      {"costs", [this] { Costs().AddValue(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(1e-6)); }},
      {"fixed price",
       [this] { m_pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(70), ZRString("CHF")), ZRString()); }},
      {"rate", [] { theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate + 1e-7)); }},
  };
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  {
    ZRLVCalculations::RunScope run(m_lv);
    double before = 0;
    std::vector<std::pair<int, double>> sharesBefore;
    for (const Change& c : changes) {
      SCOPED_TRACE(c.what);
      c.apply();
      double alone = 0;
      double plainAlone = 0;
      std::vector<std::pair<int, double>> sharesAlone;
      {
        ZRLVCalculations::RunScope elsewhere(other);
        alone = Raw(WithAllocation());
        sharesAlone = sharesNow();
        plainAlone = Raw(m_calcs.CalcEKTSum(m_pos, 1, 1, 0, nullptr));
      }
      // Every change but the first shows in the sum or the shares.
      if (&c != &changes.front()) {
        EXPECT_TRUE(alone != before || sharesAlone != sharesBefore);
      }
      before = alone;
      sharesBefore = sharesAlone;
      for (int ask = 0; ask < 3; ++ask) {
        EXPECT_EQ(Raw(m_calcs.CalcEKTSum(m_pos, 1, 1, 0, nullptr)), plainAlone) << ask;
        if (ask == 1) m_pos->GetCalculation(-1)->Table(ZRLVCalcItem::EP_ANTEIL, 1, 1).RemoveAll();
        EXPECT_EQ(Raw(WithAllocation()), alone) << ask;
        EXPECT_EQ(sharesNow(), sharesAlone) << ask;
        EXPECT_EQ(Raw(m_calcs.CalcEKTSum(m_pos, 1, 1, 0, nullptr)), plainAlone) << ask;
      }
    }
  }
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate));
  EXPECT_TRUE(m_messages.empty());

  // A sum whose cross-check finds a difference warns and traces each time.
  PerCurrency().AddValue(Total("EUR"), ZRExtendedNumber(1));
  ZRLVCalculations::RunScope run(m_lv);
  WithAllocation();
  ASSERT_EQ(m_messages.size(), 1u);
  const std::size_t traced = std::string(korvel::calcdiag::Get().trace).size();
  WithAllocation();
  EXPECT_GT(std::string(korvel::calcdiag::Get().trace).size(), traced);
}

TEST_F(EKTSum, ManyCurrenciesAndMainTypesKeepEveryFactorAndShare) {
  // More currencies (6) and factors (3 main types x 6) than a sum holds in
  // place: every one still counts, in a run and outside one.
  struct Rate {
    const char* currency;
    double rate;
  };
  const std::vector<Rate> rates = {{"EUR", 1},       {"CHF", kChfRate},    {"USD", 0.875},
                                   {"GBP", 1.125},   {"SEK", 0.09375},     {"NOK", 0.0859375}};
  for (const Rate& r : rates)
    if (r.rate != 1 && r.rate != kChfRate) theCurrencyConversionManager.SetCurrency(r.currency, ZRNumber(r.rate));
  struct Type {
    ZRKostenart* k;
    double allocation;
  };
  const std::vector<Type> types = {{m_lohn, 10}, {m_mat, 20}, {m_nu, 5}};
  double expected = 0;
  for (const Type& t : types) {
    t.k->SetZuschlag(ZRNumber(t.allocation));
    double inKAW = 0;
    for (std::size_t c = 0; c < rates.size(); ++c) {
      const double v = 10.0 * static_cast<double>(c + 1) + t.allocation;
      Enter(t.k, rates[c].currency, v);
      inKAW += v * rates[c].rate;
    }
    expected += inKAW * (1 + t.allocation / 100);
  }
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  auto check = [&](const char* where) {
    SCOPED_TRACE(where);
    m_pos->GetCalculation(-1)->Table(ZRLVCalcItem::EP_ANTEIL, 1, 1).RemoveAll();
    EXPECT_NEAR(Raw(WithAllocation()), expected, 1e-9 * expected);
    // A share per currency and each in KAW; those in KAW add up to the sum.
    ASSERT_EQ(Shares()->GetCount(), static_cast<int>(2 * rates.size()));
    double inKAW = 0;
    for (const Rate& r : rates) {
      const double own = Raw(ValueOf(Shares(), Total(r.currency)));
      const double kaw = Raw(ValueOf(Shares(), ZRLVKostenartKey(nullptr, nullptr, TypeText(r.currency))));
      EXPECT_NEAR(kaw, own * r.rate, 1e-9 * kaw) << r.currency;
      inKAW += kaw;
    }
    EXPECT_NEAR(inKAW, expected, 1e-9 * expected);
  };
  check("alone");
  {
    ZRLVCalculations::RunScope run(m_lv);
    check("in a run");
    check("answered again in the run");
  }
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(EKTSum, ARunAnswersMainTypesAndAllocationsAsTheLvDoesAndAsksAgainInTheNextRun) {
  m_lohn->SetZuschlag(ZRNumber(10));
  m_mat->SetZuschlag(ZRNumber(20));
  Enter(m_lohn, "EUR", 100);
  Enter(m_mat, "CHF", 40);
  struct Answer {
    double plain;
    double withAllocation;
    std::vector<std::pair<int, double>> shares;
    bool operator==(const Answer&) const = default;
  };
  auto ask = [this] {
    Answer a;
    a.plain = Raw(m_calcs.CalcEKTSum(m_pos, 1, 1, 0, nullptr));
    m_pos->GetCalculation(-1)->Table(ZRLVCalcItem::EP_ANTEIL, 1, 1).RemoveAll();
    a.withAllocation = Raw(WithAllocation());
    for (int i = 0; i < Shares()->GetCount(); ++i)
      a.shares.emplace_back(Shares()->GetKeyAt(i).GetCurrencyIndex(), Raw(Shares()->GetValueAt(i)));
    return a;
  };
  // Each change between two runs counts in the second as it does outside
  // a run; the last step adds more main types (and some sub types) than a
  // run keeps by address, so that they take each other's places.
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"a main type becomes a sub type", [this] { m_mat->SetParentKostenart(m_lohn); }},
      {"and a main type again", [this] { m_mat->SetParentKostenart(nullptr); }},
      {"allocation", [this] { m_lohn->SetZuschlag(ZRNumber(12.5)); }},
      {"rate", [] { theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate + 0.0625)); }},
      {"many main types",
       [this] {
         for (int i = 0; i < 150; ++i) {
           ZRKostenart* k = CostType(("T" + std::to_string(i)).c_str(), 0, i % 5 == 4 ? m_lohn : nullptr);
           k->SetZuschlag(ZRNumber(0.5 + 0.25 * (i % 7)));
           Enter(k, i % 3 == 0 ? "CHF" : "EUR", 1 + 0.125 * i);
         }
       }},
  };
  Answer before{};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    {
      ZRLVCalculations::RunScope run(m_lv);
      ask();
    }
    c.apply();
    const Answer alone = ask();
    if (&c != &changes.front()) {
      EXPECT_FALSE(alone == before);
    }
    before = alone;
    ZRLVCalculations::RunScope run(m_lv);
    for (int again = 0; again < 2; ++again) EXPECT_TRUE(ask() == alone) << again;
  }
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate));
}

TEST_F(EKTSum, ARunWalksEveryLayoutOfKeysAsASumOutsideARunDoes) {
  // The sums of a run walk the keys of their maps by a plan made once per
  // layout: each case must answer in the run what it answers outside one,
  // bit for bit, whether its layout is new, the one before with other
  // values, or one met earlier; some cases differ from the costs in KAW on
  // purpose, so their cross-check warns and traces, each time alike.
  theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.875));
  m_lohn->SetZuschlag(ZRNumber(10));
  m_mat->SetZuschlag(ZRNumber(20));
  ZRLV* other = m_project.AddSpyLV(LvKind::Angebot, "OTHER");
  const ZRFormulaCurrencyNumber noFixed;
  auto fill = [&](std::initializer_list<std::tuple<ZRKostenart*, const char*, double>> entries) {
    Costs().RemoveAll();
    PerCurrency().RemoveAll();
    m_pos->SetEinheitsPreisFixed(noFixed, ZRString());
    for (const auto& [k, c, v] : entries) Enter(k, c, v);
  };
  struct Case {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Case> cases = {
      {"one currency", [&] { fill({{m_lohn, "EUR", 100}}); }},
      {"two currencies", [&] { fill({{m_lohn, "EUR", 100}, {m_lohn, "CHF", 40}, {m_mat, "EUR", 20}}); }},
      {"the same keys, other values", [&] { fill({{m_lohn, "EUR", 3}, {m_lohn, "CHF", 7.5}, {m_mat, "EUR", 0.25}}); }},
      {"a type without costs in KAW",
       [&] { Costs().SetAt(ZRLVKostenartKey(m_lohn, nullptr, ZRString()), ZRExtendedNumber(0)); }},
      {"a type whose costs in KAW are gone", [&] { Costs().RemoveKey(ZRLVKostenartKey(m_lohn, nullptr, ZRString())); }},
      {"an empty total", [&] {
         fill({{m_lohn, "EUR", 3}, {m_lohn, "CHF", 7.5}, {m_mat, "EUR", 0.25}});
         PerCurrency().SetAt(Total("CHF"), ZRExtendedNumber());
       }},
      {"a fixed price", [&] {
         fill({{m_lohn, "EUR", 3}, {m_lohn, "CHF", 7.5}, {m_mat, "EUR", 0.25}});
         m_pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(70), ZRString("CHF")), ZRString());
       }},
      {"a type without allocation", [&] { fill({{m_nu, "EUR", 10}, {m_nu, "CHF", 20}, {m_lohn, "USD", 5}}); }},
      {"sub types under their main types", [&] {
         fill({{m_lohn, "EUR", 100}, {m_mat, "CHF", 40}, {m_mat, "EUR", 8}});
         Costs().AddValue(ZRLVKostenartKey(m_lohn, m_polier, ZRString()), ZRExtendedNumber(30));
         PerCurrency().AddValue(ZRLVKostenartKey(m_lohn, m_polier, ZRString("EUR")), ZRExtendedNumber(30));
         PerCurrency().AddValue(ZRLVKostenartKey(m_mat, m_polier, ZRString("CHF")), ZRExtendedNumber(4));
       }},
      {"three currencies", [&] {
         fill({{m_lohn, "EUR", 1}, {m_lohn, "CHF", 2}, {m_lohn, "USD", 3}, {m_mat, "USD", 4}, {m_nu, "CHF", 5}});
       }},
      {"back to two currencies", [&] { fill({{m_lohn, "EUR", 9}, {m_lohn, "CHF", 4}, {m_mat, "EUR", 2}}); }},
      {"another currency in the same places", [&] { fill({{m_lohn, "EUR", 9}, {m_lohn, "USD", 4}, {m_mat, "EUR", 2}}); }},
      {"two currencies met before", [&] { fill({{m_lohn, "EUR", 6}, {m_lohn, "CHF", 5}, {m_mat, "EUR", 1}}); }},
      // The run's shares hold as many pairs as this layout makes, under the
      // keys of the layout before.
      {"the other currency again", [&] { fill({{m_lohn, "EUR", 7}, {m_lohn, "USD", 3}, {m_mat, "EUR", 4}}); }},
      {"two currencies of a type without allocation", [&] { fill({{m_nu, "EUR", 10}, {m_nu, "CHF", 20}}); }},
      {"and one of them without a total", [&] {
         fill({{m_nu, "EUR", 12}, {m_nu, "CHF", 4}});
         PerCurrency().SetAt(Total("CHF"), ZRExtendedNumber());
       }},
      {"more layouts than a run keeps", [&] {
         for (const char* c : {"CHF", "USD"}) {
           for (ZRKostenart* k : {m_lohn, m_mat, m_nu}) {
             fill({{k, c, 2}, {m_lohn, "EUR", 1}});
             m_calcs.CalcEKTSum(m_pos, 1, 1, 1, nullptr);
           }
         }
         fill({{m_lohn, "EUR", 1.5}});
       }},
  };
  struct Answer {
    std::uint64_t sum = 0;
    std::uint64_t plain = 0;
    std::vector<std::tuple<int, std::uint64_t, int>> shares;
    std::vector<std::string> messages;
    std::string trace;
    bool operator==(const Answer&) const = default;
  };
  auto bits = [](const ZRNumber& n) { return std::bit_cast<std::uint64_t>(Raw(n)); };
  // The plain sum is asked after the sum with allocation, which may answer it.
  auto ask = [&] {
    korvel::calcdiag::Reset();
    m_messages.clear();
    Answer a;
    a.sum = bits(WithAllocation());
    a.plain = bits(m_calcs.CalcEKTSum(m_pos, 1, 1, 0, nullptr));
    for (int i = 0; i < Shares()->GetCount(); ++i)
      a.shares.emplace_back(Shares()->GetKeyAt(i).GetCurrencyIndex(), bits(Shares()->GetValueAt(i)),
                            Shares()->GetValueAt(i).GetRawStatus());
    a.messages = m_messages;
    a.trace = std::string(korvel::calcdiag::Get().trace);
    korvel::calcdiag::Reset();
    return a;
  };
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  int warned = 0;
  ZRLVCalculations::RunScope run(m_lv);
  Answer before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.apply();
    Answer alone;
    {
      ZRLVCalculations::RunScope elsewhere(other);
      alone = ask();
    }
    EXPECT_FALSE(alone == before);
    before = alone;
    m_pos->GetCalculation(-1)->Table(ZRLVCalcItem::EP_ANTEIL, 1, 1).RemoveAll();
    EXPECT_TRUE(ask() == alone);
    if (!alone.messages.empty()) ++warned;
  }
  // Some cases warn, most do not.
  EXPECT_GT(warned, 0);
  EXPECT_LT(warned, static_cast<int>(cases.size()) / 2);
}

TEST_F(EKTSum, ARunAnswersEveryItemAsOutsideARunInWhateverTurnItemsAsk) {
  // The run keeps what its last sum read and answered; an item asked again
  // may take it, also after other items were asked or its inputs changed
  // in between. Each ask must answer, bit for bit, what the item answers
  // outside a run. The changes stay below the cross-check's tolerance.
  m_lohn->SetZuschlag(ZRNumber(10));
  m_mat->SetZuschlag(ZRNumber(20));
  ZRLV* other = m_project.AddSpyLV(LvKind::Angebot, "OTHER");
  Enter(m_lohn, "EUR", 100);
  Enter(m_lohn, "CHF", 40);
  Enter(m_mat, "EUR", 20);
  Enter(m_lohn, "EUR", 3, m_pos2);
  Enter(m_lohn, "CHF", 7.5, m_pos2);
  Enter(m_mat, "CHF", 0.25, m_pos2);
  const ZRLVKostenartKey lohn(m_lohn, nullptr, ZRString());
  struct Ask {
    const char* what;
    ZRLVPosition* pos;
    std::function<void()> change;
  };
  const std::vector<Ask> asks = {
      {"the first item", m_pos, [] {}},
      {"the second item", m_pos2, [] {}},
      {"the first item with other costs", m_pos, [&] { Costs().AddValue(lohn, ZRExtendedNumber(1e-6)); }},
      {"the first item again", m_pos, [] {}},
      {"the first item a third time", m_pos, [] {}},
      {"the second item", m_pos2, [] {}},
      {"the second item again", m_pos2, [] {}},
      {"the second item with other costs per currency", m_pos2,
       [&] { PerCurrency(m_pos2).AddValue(Total("CHF"), ZRExtendedNumber(1e-5)); }},
      {"the second item again", m_pos2, [] {}},
      {"the first item with its costs as before", m_pos, [&] { Costs().AddValue(lohn, ZRExtendedNumber(-1e-6)); }},
      {"the first item again", m_pos, [] {}},
      {"the second item with a fixed price", m_pos2,
       [&] { m_pos2->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(70), ZRString("CHF")), ZRString()); }},
      {"the second item again", m_pos2, [] {}},
      {"the first item after the second", m_pos, [] {}},
      {"the first item with other costs once more", m_pos, [&] { Costs().AddValue(lohn, ZRExtendedNumber(1e-6)); }},
      {"the first item at another rate", m_pos,
       [] { theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate + 1e-7)); }},
      {"the first item at the rate as before", m_pos,
       [] { theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate)); }},
  };
  struct Answer {
    std::uint64_t sum = 0;
    std::uint64_t plain = 0;
    std::vector<std::tuple<int, std::uint64_t, int>> shares;
    bool operator==(const Answer&) const = default;
  };
  auto bits = [](const ZRNumber& n) { return std::bit_cast<std::uint64_t>(Raw(n)); };
  auto ask = [&](ZRLVPosition* p) {
    Answer a;
    a.sum = bits(m_calcs.CalcEKTSum(p, 1, 1, 1, nullptr));
    a.plain = bits(m_calcs.CalcEKTSum(p, 1, 1, 0, nullptr));
    const ZRLVKostenTable* shares = p->GetEinheitsPreisAnteil(1, 1);
    for (int i = 0; shares && i < shares->GetCount(); ++i)
      a.shares.emplace_back(shares->GetKeyAt(i).GetCurrencyIndex(), bits(shares->GetValueAt(i)),
                            shares->GetValueAt(i).GetRawStatus());
    return a;
  };
  ZRLVCalculations::m_calcEinheitsPreisActive = true;
  ZRLVCalculations::RunScope run(m_lv);
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.what);
    a.change();
    Answer alone;
    {
      ZRLVCalculations::RunScope elsewhere(other);
      alone = ask(a.pos);
    }
    EXPECT_FALSE(alone.shares.empty());
    EXPECT_TRUE(ask(a.pos) == alone);
  }
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(EKTSum, APositionsPlainSumAfterItsUnitPriceIsTheSumOfItsCostsAsOutsideARun) {
  // A position priced by its own estimate takes the plain sum its unit
  // price's sum made on its way; whatever happens between the two, the
  // plain sum it keeps is the one a sum outside a run makes, bit for bit.
  MoveInternPositionOut();
  m_lohn->SetZuschlag(ZRNumber(10));
  m_mat->SetZuschlag(ZRNumber(20));
  m_polierLine->SetMenge(ZRNumber(1), 0);
  m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
  LineOn(m_pos2, m_nu, 1)->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), "CHF"), 0);
  ZRLV* other = m_project.AddSpyLV(LvKind::Angebot, "OTHER");
  auto* calc = static_cast<ZRLVCalcPosItem*>(m_pos->GetCalculation(-1));
  auto value = [&](ZRLVPosition* p, unsigned char qt) {
    static_cast<ZRLVCalcPosItem*>(p->GetCalculation(-1))->CalcKosten(&m_calcs, qt, 3, 1, nullptr);
  };
  struct Case {
    const char* what;
    unsigned char qt;
    std::function<void()> between;
  };
  const std::vector<Case> cases = {
      {"nothing", 0, [] {}},
      {"its estimate valued with other rates", 0,
       [&] {
         m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(55), "EUR"), 0);
         value(m_pos, 0);
       }},
      {"another position's unit price", 1,
       [&] {
         value(m_pos2, 1);
         m_calcs.CalcEKTSum(m_pos2, 1, 1, 1, nullptr);
       }},
      {"another quantity type's unit price", 6, [&] { m_calcs.CalcEKTSum(m_pos, 1, 0, 1, nullptr); }},
      {"its estimate valued with more lines", 6,
       [&] {
         Line(m_kasRoot, m_mat)->SetAnsatz(ZRCurrencyNumber(ZRNumber(3), "EUR"), 0);
         value(m_pos, 6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t alone = 0;
    {
      ZRLVCalculations::RunScope run(m_lv);
      value(m_pos, c.qt);
      {
        ZRLVCalculations::m_calcEinheitsPreisActive = true;
        m_calcs.CalcEKTSum(m_pos, 1, c.qt, 1, nullptr);
        ZRLVCalculations::m_calcEinheitsPreisActive = false;
      }
      c.between();
      calc->CalcEKTSums(&m_calcs, c.qt);
      {
        ZRLVCalculations::RunScope elsewhere(other);
        alone = std::bit_cast<std::uint64_t>(Raw(m_calcs.CalcEKTSum(m_pos, 1, c.qt, 0, nullptr)));
      }
    }
    EXPECT_NE(alone, std::bit_cast<std::uint64_t>(Raw(ZRNumber())));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(calc->GetEKTSum(1, c.qt))), alone);
  }
  EXPECT_TRUE(m_messages.empty());
}

}  // namespace calc_ekt_sum_test
