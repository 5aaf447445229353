// The recalculation walk of the items over an order LV of 20,000 positions
// with two internal positions each (100 groups of 200 positions), neutral
// calc items, every calculation mode and quantity type. per_item gives the
// time per item walked. The sample LV of the host at that size is created,
// saved and reopened in the second benchmark.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "lv/ZRLV.h"
#include "lv/ZRLVSample.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 100;
constexpr int kPositionsPerGroup = 200;

// An order LV computing two calculation modes.
class BenchOrderLv : public ZRLV {
 public:
  int IsAuftragsLV() override { return 1; }
  const int* GetGlobalCalculationModes() override {
    static const int kModes[] = {0, 1, -1};
    return kModes;
  }
};

struct WalkTree {
  std::unique_ptr<BenchOrderLv> lv;
  std::unique_ptr<ZRLVRoot> root;
  std::size_t items = 0;
};

WalkTree& Tree() {
  static WalkTree* tree = [] {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    auto* t = new WalkTree;
    t->lv = std::make_unique<BenchOrderLv>();
    t->root = std::make_unique<ZRLVRoot>();
    t->root->SetLv(t->lv.get());
    t->items = 1;
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new ZRLVGroup;
      t->root->AddChild(group);
      ++t->items;
      for (int p = 0; p < kPositionsPerGroup; ++p) {
        auto* position = new ZRLVPosition;
        group->AddChild(position);
        position->AddChild(new ZRLVInternPosition);
        position->AddChild(new ZRLVInternPosition);
        t->items += 3;
      }
    }
    return t;
  }();
  return *tree;
}

void BM_ActualizeKostenAndMengenOrderLv(benchmark::State& state) {
  WalkTree& t = Tree();
  for (auto _ : state) t.lv->CalculateTreePart(t.root.get(), t.lv.get());
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(t.items),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  state.counters["items"] = static_cast<double>(t.items);
}
BENCHMARK(BM_ActualizeKostenAndMengenOrderLv)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SampleLvCreateSaveReopen(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvel-bench-sample-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  int run = 0;
  for (auto _ : state) {
    const std::filesystem::path file = dir / ("sample" + std::to_string(run++) + ".kvl");
    const std::string printed = korvel::WriteSampleProject(ZRString(file.string()), kGroups * kPositionsPerGroup);
    benchmark::DoNotOptimize(printed.size());
  }
  std::filesystem::remove_all(dir);
  state.counters["positions"] = kGroups * kPositionsPerGroup;
}
BENCHMARK(BM_SampleLvCreateSaveReopen)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
