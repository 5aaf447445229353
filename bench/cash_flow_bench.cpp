// The cash flow per cost category over a long range: the nested time axis of
// the LV (years down to days) is built and report 23641 is walked completely
// (every row, every day bucket, the value over the whole range), against the
// same values summed from one flat array of day values with prefix sums.
//
// The LV's root holds the values over time as a calculation leaves them for
// 5,000 positions on 200 tasks: per day a value for each of 8 cost-type
// categories and for the direct costs in 2 currencies. The walk reads the
// root only, so the positions themselves are not built. Run with 3 years
// (1,096 day buckets) and 6 years: a range read never walks all the days, so
// doubling the buckets should about double the time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRExEvalKostenKat.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVRoot.h"
#include "reports/ZRLVCashFlowRPTInt.h"

namespace {

constexpr int kCategories = 8;

class CashFlowBenchLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
  void CreateLVCalculations() override { SetLVCalculations(&m_calc); }

 private:
  ZRAngebotLVCalculations m_calc;
};

double DayValue(int category, long day) { return 1 + category + static_cast<double>((day * 7 + category) % 13); }

struct CashFlowBench {
  std::string dir;
  std::unique_ptr<ZRDatabase> db;
  CashFlowBenchLv* lv = nullptr;
  ZRLVRoot* root = nullptr;
  long first = 0, last = 0;
  // Per category the prefix sums of the day values from `first` on.
  std::vector<std::vector<double>> prefix;

  explicit CashFlowBench(int years) {
    char pattern[] = "/tmp/korvel-cashflow-bench-XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "";
    db = ZRDatabase::Open(dir + "/bench.korvel", ZRDatabase::ZRDB_CREATE);
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
    theConfiguration.Set("WithZeitschiene", true);
    theConfiguration.Set("WithZeitschiene_2", true);  // groups keep their values per category
    lv = new CashFlowBenchLv;
    db->GetNewObjectId(lv);
    db->GetProject()->AddBO(lv);
    auto* schedule = new ZRTimeSchedule;
    db->GetNewObjectId(schedule);
    db->GetProject()->AddBO(schedule);
    const ZRDate start(2026, 1, 1), end(2026 + years - 1, 12, 31);
    schedule->CreateRootItem("S")->SetDates(start, end);
    lv->GetLVGrunddaten()->SetTimeSchedule(schedule);
    lv->SetLVStartDate(start);
    lv->SetLVEndDate(end);
    lv->SetEvaluationUnit(ZRLVExEvalExtraction::UNIT_DAY);
    lv->SetEvalCritCTKCat(1);
    lv->SetCalculateValuesForITL(true);
    auto* tree = new ZRLVItemTree(lv);
    root = new ZRLVRoot;
    root->SetLv(lv);
    tree->SetRoot(root);
    lv->SetLVItemTree(tree);
    ZRLVCalcItem* calc = root->GetCalculation(-1);
    first = start.GetDayNumber();
    last = end.GetDayNumber();
    prefix.assign(kCategories, std::vector<double>(static_cast<size_t>(last - first + 2), 0.0));
    const unsigned char qt = lv->GetMengenTypForITL();
    for (int k = 1; k <= kCategories; ++k)
      for (long day = first; day <= last; ++day) {
        const double v = DayValue(k, day);
        calc->AddDistributedKostenPerCategory(1, qt, static_cast<short>(k), day, ZRNumber(v));
        std::vector<double>& p = prefix[static_cast<size_t>(k - 1)];
        p[static_cast<size_t>(day - first + 1)] = p[static_cast<size_t>(day - first)] + v;
      }
    for (const char* currency : {"EUR", "CHF"}) {
      ZRLVIntervalTable& t =
          calc->KeyedIntervalTable(ZRLVCalcItem::KY_KOSTEN_PER_CURRENCY, 1, qt, ZRLVKostenartKey(nullptr, nullptr, currency));
      for (long day = first; day <= last; ++day) t.SetAt(day, ZRNumber(1));
    }
  }
  ~CashFlowBench() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The value of a category over days a..b from the prefix sums.
  double Baseline(int category, long a, long b) const {
    const std::vector<double>& p = prefix[static_cast<size_t>(category - 1)];
    return p[static_cast<size_t>(b - first + 1)] - p[static_cast<size_t>(a - first)];
  }
};

CashFlowBench& BenchFor(int years) {
  static std::unique_ptr<CashFlowBench> three, six;
  std::unique_ptr<CashFlowBench>& b = years == 3 ? three : six;
  if (!b) b = std::make_unique<CashFlowBench>(years);
  return *b;
}

// Walks the report: per row its fields, per row every bucket of 23661.
double WalkCashFlow(ZRLVCashFlowRPTInt& source, long& buckets) {
  ZRString text;
  double sum = 0;
  source.InitializeForReport();
  source.GotoChild(23641, nullptr);
  for (source.Reset(); !source.IsDone(); source.Next()) {
    for (unsigned field : {23642u, 23643u, 23644u, 23645u}) {
      source.GotoChild(field, nullptr);
      benchmark::DoNotOptimize(source.GetValue(text, ZRString()));
    }
    source.GotoChild(23661, nullptr);
    for (source.Reset(); !source.IsDone(); source.Next()) {
      source.GotoChild(23662, nullptr);
      benchmark::DoNotOptimize(source.GetValue(text, ZRString()));
      source.GotoChild(23663, nullptr);
      const ZRString value = source.GetValue(text, ZRString());
      sum += value.IsEmpty() ? 0 : 1;
      ++buckets;
      source.GotoParent(23661);
    }
    source.GotoParent(23641);
  }
  return sum;
}

void BM_CashFlowWalk(benchmark::State& state) {
  CashFlowBench& b = BenchFor(static_cast<int>(state.range(0)));
  long buckets = 0;
  for (auto _ : state) {
    ZRLVExEvalExtraction nested(b.lv);
    nested.SetEvalUnit(ZRLVExEvalExtraction::UNIT_YEAR);
    nested.CreateValuePerTimeUnitItemArray();
    benchmark::DoNotOptimize(nested.GetCount());
    ZRLVCashFlowRPTInt source(b.lv);
    buckets = 0;
    benchmark::DoNotOptimize(WalkCashFlow(source, buckets));
  }
  // The check: every category's value per day and over the whole range as the prefix sums give it.
  ZRLVCashFlowRPTInt source(b.lv);
  source.InitializeForReport();
  ZRExEvalKostenKat* rows = source.GetEvaluation();
  if (!rows || rows->GetCount() < kCategories) {
    state.SkipWithError("the categories are missing");
    return;
  }
  ZRLVExEvalExtraction axis(b.lv);
  axis.CreateValuePerTimeUnitItemArrayForOnlyEvalUnit();
  for (int r = 0; r < kCategories; ++r) {
    ZRKostenKatAuswItem* row = rows->GetRow(r);
    for (int i = 0; i < axis.GetCount(); ++i) {
      ZRValuePerTimeUnitItem* bucket = axis.GetBucket(i);
      const bool total = bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL;
      const long day = bucket->GetItemDate().GetDayNumber();
      const double expected = total ? b.Baseline(row->GetKeyIndex(), b.first, b.last) : b.Baseline(row->GetKeyIndex(), day, day);
      const double got = source.GetWert(row, bucket).GetValue().GetRawValue();
      if (std::fabs(got - expected) > 1e-6 * std::fabs(expected)) {
        state.SkipWithError("a category value differs from the prefix sums");
        return;
      }
    }
  }
  state.counters["buckets"] = static_cast<double>(axis.GetCount() - 1);
  state.counters["bucket_reads"] = static_cast<double>(buckets);
}

// The baseline: the same texts of the category rows (a label and a value per
// day bucket, the value over the whole range) from the prefix sums.
void BM_CashFlowPrefixSums(benchmark::State& state) {
  CashFlowBench& b = BenchFor(static_cast<int>(state.range(0)));
  const ZRDate start = b.lv->GetLVStartDate();
  for (auto _ : state) {
    long texts = 0;
    for (int k = 1; k <= kCategories; ++k) {
      for (long day = b.first; day <= b.last; ++day) {
        const ZRDate date = start + static_cast<int>(day - b.first);
        char label[16];
        std::snprintf(label, sizeof label, "%02d.%02d.%d", date.GetDay(), date.GetMonth(), date.GetYear());
        benchmark::DoNotOptimize(label);
        texts += ZRNumber(b.Baseline(k, day, day)).GetTextWithFormat(ZRString()).GetLength();
      }
      texts += ZRNumber(b.Baseline(k, b.first, b.last)).GetTextWithFormat(ZRString()).GetLength();
    }
    benchmark::DoNotOptimize(texts);
  }
}

}  // namespace

BENCHMARK(BM_CashFlowWalk)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashFlowPrefixSums)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
