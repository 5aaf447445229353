// Sorting 200,000 cost-type keys over 6 cost types and 2 currencies against
// the same keys as plain (pointer, pointer, int) triples compared field by
// field, in the same run. A key compares by identity and by the order index
// of its interned currency, never by reading a text; the ratio of the two
// times is reported as "ratio" (key time / triple time) on the key run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <tuple>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "platform/ZRMasterData.h"

namespace {

constexpr int kCount = 200000;

struct Triple {
  ZRKostenart* parent;
  ZRKostenart* kostenart;
  int currency;
};

bool TripleLess(const Triple& a, const Triple& b) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a.parent), pb = reinterpret_cast<std::uintptr_t>(b.parent);
  if (pa != pb) return pa < pb;
  const auto ka = reinterpret_cast<std::uintptr_t>(a.kostenart), kb = reinterpret_cast<std::uintptr_t>(b.kostenart);
  if (ka != kb) return ka < kb;
  return a.currency < b.currency;
}

struct Data {
  ZRKostenart types[6];
  std::vector<ZRLVKostenartKey> keys;
  std::vector<Triple> triples;
  Data() {
    const char* currencies[2] = {"EUR", "CHF"};
    unsigned x = 4711;
    keys.reserve(kCount);
    triples.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      x = x * 1103515245u + 12345u;
      ZRKostenart* parent = &types[(x >> 8) % 3];
      ZRKostenart* sub = ((x >> 12) & 1) ? &types[3 + (x >> 14) % 3] : nullptr;
      const int c = static_cast<int>((x >> 20) & 1);
      keys.emplace_back(parent, sub, currencies[c]);
      triples.push_back({parent, sub, c});
    }
  }
};

Data& TheData() {
  static Data data;
  return data;
}

template <class T, class Less>
double SortSeconds(const std::vector<T>& source, Less less) {
  std::vector<T> v = source;
  const auto t0 = std::chrono::steady_clock::now();
  std::sort(v.begin(), v.end(), less);
  benchmark::DoNotOptimize(v.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SortCostTypeKeys(benchmark::State& state) {
  Data& d = TheData();
  double keySeconds = 0, tripleSeconds = 0;
  for (auto _ : state) {
    keySeconds += SortSeconds(d.keys, [](const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return a < b; });
    state.PauseTiming();
    tripleSeconds += SortSeconds(d.triples, TripleLess);
    state.ResumeTiming();
  }
  state.counters["ratio"] = tripleSeconds > 0 ? keySeconds / tripleSeconds : 0;
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortCostTypeKeys)->Unit(benchmark::kMillisecond);

void BM_SortPlainTriples(benchmark::State& state) {
  Data& d = TheData();
  for (auto _ : state) benchmark::DoNotOptimize(SortSeconds(d.triples, TripleLess));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortPlainTriples)->Unit(benchmark::kMillisecond);

}  // namespace
