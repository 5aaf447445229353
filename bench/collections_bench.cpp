// Appending one million ints: ZRSColl against std::vector. The ratio benchmark
// times both in the same run and reports ZRSColl time / vector time as the
// counter "ratio".

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "support/ZRArray.h"
#include "support/ZRSColl.h"

namespace {

constexpr int kCount = 1000000;

void AppendSColl() {
  ZRSColl<int> c(0);
  for (int i = 0; i < kCount; ++i) c.Add(i);
  benchmark::DoNotOptimize(c.GetData());
}

void AppendVector() {
  std::vector<int> v;
  for (int i = 0; i < kCount; ++i) v.push_back(i);
  benchmark::DoNotOptimize(v.data());
}

void BM_SCollAppend1M(benchmark::State& state) {
  for (auto _ : state) AppendSColl();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SCollAppend1M)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_VectorAppend1M(benchmark::State& state) {
  for (auto _ : state) AppendVector();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorAppend1M)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SCollVsVectorAppend1M(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration scoll{}, vector{};
  // Warm the allocator for both, then alternate the order so neither always
  // runs on memory the other has just given back.
  AppendSColl();
  AppendVector();
  bool scollFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      bool runSColl = (k == 0) == scollFirst;
      auto t0 = Clock::now();
      if (runSColl) {
        AppendSColl();
      } else {
        AppendVector();
      }
      (runSColl ? scoll : vector) += Clock::now() - t0;
    }
    scollFirst = !scollFirst;
  }
  double v = std::chrono::duration<double>(vector).count();
  state.counters["ratio"] = v > 0 ? std::chrono::duration<double>(scoll).count() / v : 0.0;
}
BENCHMARK(BM_SCollVsVectorAppend1M)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ArrayAppend100K(benchmark::State& state) {
  for (auto _ : state) {
    ZRArray<int> a;
    for (int i = 0; i < 100000; ++i) a.Add(i);
    benchmark::DoNotOptimize(a.GetSize());
  }
}
BENCHMARK(BM_ArrayAppend100K)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
