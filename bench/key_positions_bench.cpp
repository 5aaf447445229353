// The key positions of an LV of 20,000 priced positions (200 groups of 100),
// next to a baseline over flat arrays of the positions' totals and their
// groups' factors: each candidate's value computed (its total times the
// factors of its ancestors, as the library reads them), std::sort of the
// values and the walk of the running sum. BM_KeyPositionsLoad times both in
// each iteration and reports their ratio; both check that they find the
// same number of key positions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "evaluation/ZRLVSchwerpunktPosArray.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 200;
constexpr int kPerGroup = 100;

struct KeyPosBench {
  ZRLV lv;
  ZRLVItemTree* tree = nullptr;
  std::vector<double> values;
  double total = 0;
  long expected = 0;
  // The flat inputs of the baseline: per position its total and group, per
  // group its factor (NaN: none).
  std::vector<double> prices;
  std::vector<int> groupOf;
  std::vector<double> groupFactor;
};

// The number of key positions for an 80 % limit, from the values sorted descending.
long ExpectedCount(std::vector<double> values, double total) {
  std::sort(values.begin(), values.end(), std::greater<double>());
  const double limit = total * 80.0 / 100.0;
  double sum = 0;
  long n = 0;
  for (double v : values) {
    sum += v;
    ++n;
    if (sum > limit) break;
  }
  return n;
}

// The baseline: each candidate's value, then the count as above.
long BaselineCount(const KeyPosBench& b, std::vector<double>& values) {
  values.resize(b.prices.size());
  for (std::size_t i = 0; i < b.prices.size(); ++i) {
    const double f = b.groupFactor[static_cast<std::size_t>(b.groupOf[i])];
    values[i] = std::isnan(f) ? b.prices[i] : b.prices[i] * f;
  }
  std::sort(values.begin(), values.end(), std::greater<double>());
  const double limit = b.total * 80.0 / 100.0;
  double sum = 0;
  long n = 0;
  for (double v : values) {
    sum += v;
    ++n;
    if (sum > limit) break;
  }
  return n;
}

KeyPosBench& Bench() {
  static KeyPosBench* b = [] {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    auto* t = new KeyPosBench;
    t->tree = new ZRLVItemTree(&t->lv);
    auto* root = new ZRLVRoot;
    root->SetLv(&t->lv);
    t->tree->SetRoot(root);
    t->lv.SetLVItemTree(t->tree);
    const unsigned char qt = t->lv.GetMengenTyp();
    unsigned x = 4711;
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new ZRLVGroup;
      t->tree->AddChild(root, group);
      const ZRNumber factor = group->GetFaktor();
      t->groupFactor.push_back(factor.IsEmpty() ? std::nan("") : factor.GetRawValue());
      for (int p = 0; p < kPerGroup; ++p) {
        auto* pos = new ZRLVPosition;
        t->tree->AddChild(group, pos);
        x = x * 1103515245u + 12345u;
        const double v = 1 + static_cast<double>((x >> 8) % 100000) / 100.0;
        pos->GetCalculation(-1)->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(v)));
        t->values.push_back(v);
        t->prices.push_back(v);
        t->groupOf.push_back(g);
        t->total += v;
      }
    }
    root->GetCalculation(-1)->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(t->total)));
    t->expected = ExpectedCount(t->values, t->total);
    return t;
  }();
  return *b;
}

void BM_KeyPositionsLoad(benchmark::State& state) {
  KeyPosBench& b = Bench();
  ZRLVSchwerpunktPosArray keys;
  std::vector<double> values;
  double model = 0, plain = 0;
  long n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    keys.LoadPositions(&b.lv);
    benchmark::DoNotOptimize(keys.GetNumElements());
    const auto t1 = std::chrono::steady_clock::now();
    n = BaselineCount(b, values);
    benchmark::DoNotOptimize(n);
    const auto t2 = std::chrono::steady_clock::now();
    model += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  if (keys.GetNumElements() != b.expected || n != b.expected) state.SkipWithError("wrong number of key positions");
  state.counters["keys"] = static_cast<double>(keys.GetNumElements());
  state.counters["ratio"] = plain > 0 ? model / plain : 0;
}
BENCHMARK(BM_KeyPositionsLoad)->Unit(benchmark::kMillisecond);

void BM_KeyPositionsBaselineSort(benchmark::State& state) {
  KeyPosBench& b = Bench();
  long n = 0;
  std::vector<double> values;
  for (auto _ : state) {
    n = BaselineCount(b, values);
    benchmark::DoNotOptimize(n);
  }
  if (n != b.expected) state.SkipWithError("wrong number of key positions");
}
BENCHMARK(BM_KeyPositionsBaselineSort)->Unit(benchmark::kMillisecond);

}  // namespace
