// Deleting positions one by one from a 20,000-position LV whose positions
// carry revenue and surcharge links, next to one CountItems walk of the same
// tree. Every deleted position is a revenue position or a Z surcharge, so each
// deletion looks for the links other items hold to it; the look-up must not
// walk the whole tree per deletion. Building the tree is not timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 20;
constexpr int kSubgroups = 10;
constexpr int kPositions = 100;  // per subgroup: 20 x 10 x 100 = 20,000
constexpr int kDeleted = 1000;

// A position that keeps its revenue and surcharge links, as priced positions will.
class LinkedPosition : public ZRLVPosition {
 public:
  ZRLVPosition* GetErloesPos() override { return m_erloes; }
  void SetErloesPos(ZRLVPosition* p) override { m_erloes = p; }
  ZRLVPosition* GetZuschlagsPos() override { return m_zuschlag; }
  void SetZuschlagsPos(ZRLVPosition* p) override { m_zuschlag = p; }

 private:
  ZRLVPosition* m_erloes = nullptr;
  ZRLVPosition* m_zuschlag = nullptr;
};

struct BenchLV {
  std::unique_ptr<ZRLV> lv;
  std::unique_ptr<ZRLVRoot> root;
  std::unique_ptr<ZRLVItemTree> tree;
  std::vector<ZRLVPosition*> doomed;

  BenchLV() {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    lv = std::make_unique<ZRLV>();
    root = std::make_unique<ZRLVRoot>();
    root->SetLv(lv.get());
    tree = std::make_unique<ZRLVItemTree>(lv.get());
    tree->SetRoot(root.get());
    // Per subgroup: the first position is the revenue position of the others;
    // every tenth position is a Z surcharge for the marked positions before it.
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new ZRLVGroup;
      root->AddChild(group);
      for (int s = 0; s < kSubgroups; ++s) {
        auto* sub = new ZRLVGroup;
        group->AddChild(sub);
        ZRLVPosition* revenue = nullptr;
        for (int p = 0; p < kPositions; ++p) {
          auto* pos = new LinkedPosition;
          sub->AddChild(pos);
          if (p == 0) {
            pos->SetFlag(2, 'E');
            revenue = pos;
          } else if (p % 10 == 9) {
            pos->SetFlag(6, 'Z');
          } else {
            pos->SetFlag(6, 'E');
            pos->SetErloesPos(revenue);
          }
        }
      }
    }
    ZRLVItemTree::NoteLinksChanged();
    tree->CountItems();
    // Revenue positions first, then Z surcharges, spread over the whole tree.
    std::vector<ZRLVPosition*> revenues, surcharges;
    for (int g = 0; g < root->ZRNode::GetNumChilds(); ++g) {
      ZRNode* group = root->ZRNode::GetChildAt(g);
      for (int s = 0; s < group->GetNumChilds(); ++s) {
        ZRNode* sub = group->ZRNode::GetChildAt(s);
        for (int p = 0; p < sub->ZRNode::GetNumChilds(); ++p) {
          auto* pos = static_cast<ZRLVPosition*>(ZRLVItem::FromNode(sub->ZRNode::GetChildAt(p)));
          if (pos->GetFlag(2) == 'E')
            revenues.push_back(pos);
          else if (pos->GetFlag(6) == 'Z')
            surcharges.push_back(pos);
        }
      }
    }
    doomed = revenues;
    for (size_t i = 0; doomed.size() < static_cast<size_t>(kDeleted) && i < surcharges.size(); ++i)
      doomed.push_back(surcharges[i * (surcharges.size() / (kDeleted - revenues.size()))]);
  }
  ~BenchLV() {
    tree.reset();
    root.reset();
  }
};

void BM_ItemTreeDelete1000Of20000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<BenchLV>();
    state.ResumeTiming();
    for (ZRLVPosition* p : bench->doomed) bench->tree->DeleteItemWithChildren(p, true);
    benchmark::DoNotOptimize(bench->tree->GetNumPositions());
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
  state.counters["per_delete"] = benchmark::Counter(
      static_cast<double>(kDeleted), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ItemTreeDelete1000Of20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemTreeCountItems20000(benchmark::State& state) {
  BenchLV bench;
  for (auto _ : state) {
    bench.tree->CountItems();
    benchmark::DoNotOptimize(bench.tree->GetNumAllItems());
  }
}
BENCHMARK(BM_ItemTreeCountItems20000)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace
