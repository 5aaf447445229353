// BM_VorwertLinkReleaseGrowth: one previous value shared by many positions
// (1,000 and 16,000), each position letting go of it in turn (the last one
// linked first). Counters: the thread CPU time per position at each size
// (the quickest of five runs), its growth from the small to the large size
// (goal: at most 1.5) and the growth of a baseline that keeps the same
// holders in a plain hash multiset. A position still registered as holder,
// or still answering the previous value, fails the run.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <unordered_set>
#include <vector>

#include "items/ZRLVItemLinks.h"
#include "positions/ZRLVPosition.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kSizes[] = {1000, 16000};

// The seconds the positions take to let go of their shared previous value;
// -1 when one is left holding it.
double ReleaseRun(int count) {
  auto* target = new ZRLVPosition;
  std::vector<ZRLVPosition*> referrers;
  referrers.reserve(count);
  for (int i = 0; i < count; ++i) {
    auto* p = new ZRLVPosition;
    p->SetVorwertPtr(target, 0);
    referrers.push_back(p);
  }
  bool right = true;
  for (ZRLVPosition* p : referrers) right = right && p->GetVorwert() == target;
  const double t0 = ThreadSeconds();
  for (auto it = referrers.rbegin(); it != referrers.rend(); ++it) (*it)->SetVorwertPtr(nullptr, 0);
  const double t1 = ThreadSeconds();
  for (ZRLVPosition* p : referrers) {
    right = right && !p->GetVorwert() && !korvel::itemlinks::IsWatching(target, p);
    p->Delete();
  }
  target->Delete();
  return right ? t1 - t0 : -1;
}

// The same holders put into and taken out of a hash multiset.
double BaselineRun(int count) {
  std::unordered_multiset<const void*> holders;
  std::vector<std::unique_ptr<int>> referrers;
  for (int i = 0; i < count; ++i) {
    referrers.push_back(std::make_unique<int>(i));
    holders.insert(referrers.back().get());
  }
  const double t0 = ThreadSeconds();
  for (auto it = referrers.rbegin(); it != referrers.rend(); ++it) holders.erase(holders.find(it->get()));
  const double t1 = ThreadSeconds();
  return holders.empty() ? t1 - t0 : -1;
}

void BM_VorwertLinkReleaseGrowth(benchmark::State& state) {
  double best[2] = {-1, -1}, base[2] = {-1, -1};
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round)
      for (int k = 0; k < 2; ++k) {
        const double t = ReleaseRun(kSizes[k]) / kSizes[k];
        const double b = BaselineRun(kSizes[k]) / kSizes[k];
        if (t < 0 || b < 0) {
          state.SkipWithError("a position still holds the previous value it let go of");
          return;
        }
        if (best[k] < 0 || t < best[k]) best[k] = t;
        if (base[k] < 0 || b < base[k]) base[k] = b;
      }
  }
  state.counters["us_per_pos_1k"] = best[0] * 1e6;
  state.counters["us_per_pos_16k"] = best[1] * 1e6;
  state.counters["growth"] = best[0] > 0 ? best[1] / best[0] : 0;
  state.counters["baseline_us_per_pos_16k"] = base[1] * 1e6;
  state.counters["baseline_growth"] = base[0] > 0 ? base[1] / base[0] : 0;
}

}  // namespace

BENCHMARK(BM_VorwertLinkReleaseGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
