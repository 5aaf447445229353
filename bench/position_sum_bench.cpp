// Membership of positions in the cost sums over a 100,000-position tree six
// levels deep (root, four group levels, positions; the groups decide up to
// the root), next to one look-up of the summation relation per position. The
// kind code is built once per position: code_builds counts the builds since
// the tree was made.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

struct SumBenchTree {
  std::unique_ptr<ZRLV> lv;
  std::unique_ptr<ZRLVRoot> root;
  std::vector<ZRLVPosition*> leaves;
  ZRLVCalculations calc;
};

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

SumBenchTree& Tree() {
  static SumBenchTree* tree = [] {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    auto* t = new SumBenchTree;
    t->lv = std::make_unique<ZRLV>();
    t->root = std::make_unique<ZRLVRoot>();
    t->root->SetLv(t->lv.get());
    t->leaves.reserve(100000);
    AddLevel(t->root.get(), 0, t->leaves);
    t->calc.SetRelationTableKosten(SUMKAT{"NNN_NN_N_N", 1}, true);
    return t;
  }();
  return *tree;
}

void SetPerCall(benchmark::State& state, size_t n) {
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PositionIsPartOfGesamtsummeKosten(benchmark::State& state) {
  SumBenchTree& t = Tree();
  for (auto _ : state) {
    int n = 0;
    for (ZRLVPosition* p : t.leaves) n += p->IsPartOfGesamtsummeKosten(&t.calc, 1, 0, 1, 0, 0, 0);
    benchmark::DoNotOptimize(n);
  }
  SetPerCall(state, t.leaves.size());
  state.counters["code_builds"] = static_cast<double>(ZRLVPosition::GetPosArtsBuildCount());
}
BENCHMARK(BM_PositionIsPartOfGesamtsummeKosten)->Unit(benchmark::kMillisecond);

void BM_SummationRelationLookUp(benchmark::State& state) {
  SumBenchTree& t = Tree();
  const ZRString code("NNN_NN_N_N");
  for (auto _ : state) {
    int n = 0;
    for (ZRLVPosition* p : t.leaves) n += t.calc.GetSummationRelationKosten(code, p, 0) & 1;
    benchmark::DoNotOptimize(n);
  }
  SetPerCall(state, t.leaves.size());
}
BENCHMARK(BM_SummationRelationLookUp)->Unit(benchmark::kMillisecond);

}  // namespace
