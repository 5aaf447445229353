// The bidder arrays of an award unit as the position calculation asks them
// per position: the real bidders (kind 3), the award bidder (kind 8) and the
// own-costing and award-limit bidders (kind 4) of a unit of 20 real bidders,
// next to copying a vector of 20 pointers in the same run. Reports ns per
// call and the ratio (goal: within 5x); fails when an array holds other
// bidders than the unit has.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"

namespace {

constexpr int kBidders = 20;
constexpr int kCalls = 200000;

struct BieterSetup {
  ZRVergabeEinheit* unit = new ZRVergabeEinheit;
  ZRVergabeBieterRoot* award = new ZRVergabeBieterRoot;
  std::vector<ZRVergabeBieter*> bidders;
  BieterSetup() {
    unit->IncrRefCounter();
    award->IncrRefCounter();
    award->SetVergabeEinheit(unit);
    unit->SetVergabeBieter(award);
    for (int b = 0; b < kBidders; ++b) {
      auto* bidder = new ZRVergabeBieter;
      bidder->SetNummer(b + 1);
      award->AddChildNode(bidder);
      bidders.push_back(bidder);
    }
    bidders[3]->SetVergabeDone(1);
    award->SetVergabeDone(1);  // the award bidder carries the award
  }
  ~BieterSetup() {
    award->Delete();
    unit->Delete();
  }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_BieterArraysVsVectorCopy(benchmark::State& state) {
  BieterSetup s;
  ZRPtrArray<ZRVergabeBieter*> out(kBidders);
  std::vector<ZRVergabeBieter*> copy;
  copy.reserve(kBidders);
  double arrays = 0, baseline = 0;
  int n = 0;
  for (auto _ : state) {
    long sum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
      for (int kind : {NuBieterReal, NuBieterCalcVergabe, NuBieterKalkuliert}) {
        out.RemoveAll(1);
        sum += s.unit->GetBieter(out, kind, 1, NuSortNone, nullptr);
      }
    }
    auto t1 = std::chrono::steady_clock::now();
    long baseSum = 0;
    for (int i = 0; i < kCalls; ++i) {
      for (int k = 0; k < 3; ++k) {
        copy.assign(s.bidders.begin(), s.bidders.end());
        benchmark::DoNotOptimize(copy.data());
        baseSum += static_cast<long>(copy.size());
      }
    }
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(baseSum);
    // 20 real bidders, the award bidder and own costing (the award limit only
    // counts in the order phase of an LV).
    if (sum != static_cast<long>(kCalls) * (kBidders + 1 + 1)) {
      state.SkipWithError("an array held other bidders than the unit has");
      return;
    }
    out.RemoveAll(1);
    s.unit->GetBieter(out, NuBieterReal, 1, NuSortNone, nullptr);
    for (int b = 0; b < kBidders; ++b)
      if (out.GetAt(b) != s.bidders[static_cast<std::size_t>(b)]) {
        state.SkipWithError("the real bidders came in another order");
        return;
      }
    arrays += Seconds(t1 - t0);
    baseline += Seconds(t2 - t1);
    ++n;
  }
  const double calls = 3.0 * kCalls;
  state.counters["arrays_ns"] = arrays / n / calls * 1e9;
  state.counters["baseline_ns"] = baseline / n / calls * 1e9;
  state.counters["ratio"] = baseline > 0 ? arrays / baseline : 0;
}
BENCHMARK(BM_BieterArraysVsVectorCopy)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
