// Pre-order walks over an item-tree-sized node tree: the tree iterator against
// a plain recursive walk as baseline, and the GetNext chain.

#include <benchmark/benchmark.h>

#include <memory>

#include "support/ZRNode.h"
#include "support/ZRTreeIterator.h"

namespace {

// Groups of groups of positions, roughly the shape of a large LV.
std::unique_ptr<ZRNode> MakeTree(int groups, int subgroups, int positions) {
  auto root = std::make_unique<ZRNode>();
  // With 20 groups of 10 subgroups, 10 positions each give 1 + 20 + 200 + 2000 = 2221 nodes, and
  // 50 positions give 10221.
  for (int g = 0; g < groups; ++g) {
    auto* group = new ZRNode;
    root->AddChild(group);
    for (int s = 0; s < subgroups; ++s) {
      auto* sub = new ZRNode;
      group->AddChild(sub);
      for (int p = 0; p < positions; ++p) sub->AddChild(new ZRNode);
    }
  }
  return root;
}

// Counts the node itself plus its subtrees, so a leaf yields 1; the node must not be null, as it
// is dereferenced at once.
int CountRecursive(const ZRNode* node) {
  int n = 1;
  for (int i = 0; i < node->GetNumChilds(); ++i) n += CountRecursive(node->GetChildAt(i));
  return n;
}

void BM_TreePreOrderIterator(benchmark::State& state) {
  auto root = MakeTree(20, 10, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int n = 0;
    for (ZRTreePreOrderIterator it(root.get()); !it.IsDone(); it.Next()) {
      // Keeps the visited node observable, so the compiler cannot drop the read of it from the
      // timed walk.
      benchmark::DoNotOptimize(it.Current());
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  // Runs after the timed loop, so this extra walk costs no measured time; it turns the result into
  // nodes per second.
  state.SetItemsProcessed(state.iterations() * CountRecursive(root.get()));
}
BENCHMARK(BM_TreePreOrderIterator)->Arg(10)->Arg(50)->Iterations(50);

void BM_TreeRecursiveBaseline(benchmark::State& state) {
  auto root = MakeTree(20, 10, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CountRecursive(root.get()));
  state.SetItemsProcessed(state.iterations() * CountRecursive(root.get()));
}
BENCHMARK(BM_TreeRecursiveBaseline)->Arg(10)->Arg(50)->Iterations(50);

void BM_TreeGetNextChain(benchmark::State& state) {
  auto root = MakeTree(20, 10, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int n = 0;
    // The walk ends at the first null from GetNext; the rate below assumes the chain reaches the
    // whole tree, since n is not compared with the recursive count.
    for (const ZRNode* node = root.get(); node; node = node->GetNext()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * CountRecursive(root.get()));
}
BENCHMARK(BM_TreeGetNextChain)->Arg(10)->Arg(50)->Iterations(20);

}  // namespace
