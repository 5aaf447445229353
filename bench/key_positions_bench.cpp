// The key positions of an LV of 20,000 priced positions (200 groups of 100),
// next to the same-run baseline: std::sort of the positions' values computed
// beforehand, and the walk of the running sum. Both check that they find the
// same number of key positions.

#include <benchmark/benchmark.h>

#include <algorithm>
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
      for (int p = 0; p < kPerGroup; ++p) {
        auto* pos = new ZRLVPosition;
        t->tree->AddChild(group, pos);
        x = x * 1103515245u + 12345u;
        const double v = 1 + static_cast<double>((x >> 8) % 100000) / 100.0;
        pos->GetCalculation(-1)->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(v)));
        t->values.push_back(v);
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
  for (auto _ : state) {
    keys.LoadPositions(&b.lv);
    benchmark::DoNotOptimize(keys.GetNumElements());
  }
  if (keys.GetNumElements() != b.expected) state.SkipWithError("wrong number of key positions");
  state.counters["keys"] = static_cast<double>(keys.GetNumElements());
}
BENCHMARK(BM_KeyPositionsLoad)->Unit(benchmark::kMillisecond);

void BM_KeyPositionsBaselineSort(benchmark::State& state) {
  KeyPosBench& b = Bench();
  long n = 0;
  for (auto _ : state) {
    n = ExpectedCount(b.values, b.total);
    benchmark::DoNotOptimize(n);
  }
  if (n != b.expected) state.SkipWithError("wrong number of key positions");
}
BENCHMARK(BM_KeyPositionsBaselineSort)->Unit(benchmark::kMillisecond);

}  // namespace
