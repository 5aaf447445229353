// Item filter tests and the way to the LV over a 100,000-position tree six
// levels deep (root, four group levels, positions), next to a plain member
// read of the same items. The counter per_call gives the time of one call.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

// The leaves are plain pointers into the tree below root and own nothing; root in turn holds a raw
// pointer to lv.
struct ItemBenchTree {
  std::unique_ptr<ZRLV> lv;
  std::unique_ptr<ZRLVRoot> root;
  std::vector<ZRLVPosition*> leaves;
};

// Each call adds ten children: groups at depths 0 to 3, positions at depth 4. Starting at 0 this
// gives 10 + 100 + 1,000 + 10,000 groups and 10^5 = 100,000 leaves.
void AddLevel(ZRLVItem* parent, int depth, std::vector<ZRLVPosition*>& leaves) {
  for (int i = 0; i < 10; ++i) {
    if (depth == 4) {
      auto* p = new ZRLVPosition;
      parent->AddChild(p);
      leaves.push_back(p);
    } else {
      auto* g = new ZRLVGroup;
      parent->AddChild(g);
      AddLevel(g, depth + 1, leaves);
    }
  }
}

// Built on the first call, then shared by all benchmarks here and never deleted. LV cache state
// left by one benchmark is therefore still there for the next.
ItemBenchTree& Tree() {
  static ItemBenchTree* tree = [] {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    auto* t = new ItemBenchTree;
    t->lv = std::make_unique<ZRLV>();
    t->root = std::make_unique<ZRLVRoot>();
    t->root->SetLv(t->lv.get());
    t->leaves.reserve(100000);
    AddLevel(t->root.get(), 0, t->leaves);
    return t;
  }();
  return *tree;
}

// n is the number of calls in one iteration. With 100,000 calls and 2 ms per iteration, the
// inverted rate gives 20 ns.
void SetPerCall(benchmark::State& state, size_t n) {
  // Seconds per call, printed with its time unit (for example "13.2ns").
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Walks the same pointers in the same order as the other loops, so it shows the cost of the
// traversal itself.
void BM_ItemPlainMemberRead(benchmark::State& state) {
  auto& t = Tree();
  for (auto _ : state) {
    unsigned sum = 0;
    for (ZRLVPosition* p : t.leaves) sum += p->GetAktMengenfeld();
    benchmark::DoNotOptimize(sum);
  }
  SetPerCall(state, t.leaves.size());
}
BENCHMARK(BM_ItemPlainMemberRead)->Iterations(20);

void BM_ItemIsInFilter(benchmark::State& state) {
  auto& t = Tree();
  for (auto _ : state) {
    int n = 0;
    for (ZRLVPosition* p : t.leaves) n += p->IsInFilter();
    benchmark::DoNotOptimize(n);
  }
  SetPerCall(state, t.leaves.size());
}
BENCHMARK(BM_ItemIsInFilter)->Iterations(20);

void BM_ItemGetLvUncached(benchmark::State& state) {
  auto& t = Tree();
  // Clears the caches once, outside the timing. Later iterations stay uncached only as long as
  // GetLv(0) does not fill the cache itself.
  for (ZRLVPosition* p : t.leaves) p->SetLVCache(nullptr);
  for (auto _ : state) {
    ZRLV* last = nullptr;
    for (ZRLVPosition* p : t.leaves) last = p->GetLv(0);
    benchmark::DoNotOptimize(last);
  }
  SetPerCall(state, t.leaves.size());
}
BENCHMARK(BM_ItemGetLvUncached)->Iterations(5);

void BM_ItemGetLvCached(benchmark::State& state) {
  auto& t = Tree();
  // Untimed pass with argument 1; the timed calls pass 0 as in the uncached benchmark, so the two
  // loops differ only in the state they start from.
  for (ZRLVPosition* p : t.leaves) p->GetLv(1);
  for (auto _ : state) {
    ZRLV* last = nullptr;
    for (ZRLVPosition* p : t.leaves) last = p->GetLv(0);
    benchmark::DoNotOptimize(last);
  }
  SetPerCall(state, t.leaves.size());
}
BENCHMARK(BM_ItemGetLvCached)->Iterations(20);

}  // namespace
