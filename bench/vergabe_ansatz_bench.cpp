// Finding the award approach of an item for an award unit and bidder: a
// subcontractor LV of 10,000 subcontractor items, 3 award units of 20 real
// bidders each, every (item, unit, bidder) key looked up ten times through
// the item's mix-in (after one walk of the tree per key, every look-up is a
// search by halving in the item's cache with its last hit in front), next
// to a binary search over one sorted vector of the same keys per item in the
// same run. Reports ns per look-up and the ratio (goal: within 3x); fails
// when a look-up answers another approach than the one created, or when the
// cached look-ups take memory.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace {

constexpr int kItems = 10000;
constexpr int kUnits = 3;
constexpr int kBidders = 20;
constexpr int kRounds = 10;

class BenchBidder : public ZRVergabeBieter {
 public:
  int GetType() override { return TYPE_REAL; }
  int IsReal() override { return 1; }
};

class BenchUnit : public ZRVergabeEinheit {
 public:
  std::vector<ZRVergabeBieter*> bidders;
  int HasRealBieter(ZRVergabeBieter* b) override {
    return std::find(bidders.begin(), bidders.end(), b) != bidders.end() ? 1 : 0;
  }
};

struct Setup {
  std::unique_ptr<ZRLVNachUnternehmer> lv = std::make_unique<ZRLVNachUnternehmer>();
  std::vector<BenchUnit*> units;
  std::vector<ZRLVNUGroup*> items;
  // Per item, its keys in ascending order with the approach each names.
  struct Entry {
    ZRVergabeAnsatzKey key;
    ZRVergabeAnsatz* approach;
  };
  std::vector<std::vector<Entry>> sorted;
  // The look-up order per item: unit by unit, bidder by bidder.
  std::vector<std::pair<ZRVergabeEinheit*, ZRVergabeBieter*>> order;
  std::vector<std::unique_ptr<BenchBidder>> bidderStore;
  std::vector<std::unique_ptr<BenchUnit>> unitStore;

  Setup() {
    auto* tree = new ZRLVItemTree(lv.get());
    auto* root = new ZRLVRoot;
    root->SetLv(lv.get());
    tree->SetRoot(root);
    lv->SetLVItemTree(tree);
    auto* unitRoot = new ZRVergabeEinheitRoot;
    lv->GetVergabeTree()->SetRoot(unitRoot);
    for (int u = 0; u < kUnits; ++u) {
      unitStore.push_back(std::make_unique<BenchUnit>());
      BenchUnit* unit = unitStore.back().get();
      unit->IncrRefCounter();  // kept by the store
      lv->GetVergabeTree()->AddChildNode(unitRoot, unit);
      for (int b = 0; b < kBidders; ++b) {
        bidderStore.push_back(std::make_unique<BenchBidder>());
        bidderStore.back()->IncrRefCounter();
        unit->bidders.push_back(bidderStore.back().get());
        order.emplace_back(unit, bidderStore.back().get());
      }
      units.push_back(unit);
    }
    sorted.resize(kItems);
    for (int i = 0; i < kItems; ++i) {
      auto* item = new ZRLVNUGroup;
      tree->AddChild(root, item);
      items.push_back(item);
      for (auto [unit, bidder] : order) {
        ZRVergabeAnsatz* approach = nullptr;
        item->CreateVergabeAnsatz(unit, bidder, approach);
        sorted[static_cast<std::size_t>(i)].push_back({ZRVergabeAnsatzKey(unit, bidder), approach});
      }
      auto& entries = sorted[static_cast<std::size_t>(i)];
      std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
      // The first look-ups walk the tree: start from empty caches.
      item->RemoveAllVergabeAnsatzSH();
    }
  }
  ~Setup() {
    lv.reset();  // the items and their approach trees go first
    for (auto& u : unitStore) u->Clear(0);
    for (auto& u : unitStore) u.release()->Delete();
    for (auto& b : bidderStore) b.release()->Delete();
  }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_VergabeAnsatzLookupVsSortedVector(benchmark::State& state) {
  Setup s;
  const long lookups = static_cast<long>(kItems) * kUnits * kBidders * kRounds;
  double mixin = 0, baseline = 0;
  long long heapGrowth = 0;
  int n = 0;
  for (auto _ : state) {
    for (ZRLVNUGroup* item : s.items) item->RemoveAllVergabeAnsatzSH();
    // The first walk per key fills the caches; it is not timed.
    std::size_t wrong = 0;
    for (int i = 0; i < kItems; ++i) {
      ZRVergabeAnsatz* parent = nullptr;
      for (auto [unit, bidder] : s.order)
        if (!s.items[static_cast<std::size_t>(i)]->GetVergabeAnsatz(unit, bidder, parent)) ++wrong;
    }
    const std::size_t heapBefore = mallinfo2().uordblks;
    auto t0 = std::chrono::steady_clock::now();
    std::size_t hits = 0;
    for (int r = 0; r < kRounds; ++r)
      for (int i = 0; i < kItems; ++i) {
        ZRLVNUGroup* item = s.items[static_cast<std::size_t>(i)];
        ZRVergabeAnsatz* parent = nullptr;
        for (auto [unit, bidder] : s.order) hits += item->GetVergabeAnsatz(unit, bidder, parent) != nullptr;
      }
    auto t1 = std::chrono::steady_clock::now();
    heapGrowth += static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heapBefore);
    std::size_t baseHits = 0;
    for (int r = 0; r < kRounds; ++r)
      for (int i = 0; i < kItems; ++i) {
        const auto& entries = s.sorted[static_cast<std::size_t>(i)];
        for (auto [unit, bidder] : s.order) {
          const ZRVergabeAnsatzKey key(unit, bidder);
          auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const Setup::Entry& e, const ZRVergabeAnsatzKey& k) { return e.key < k; });
          baseHits += it != entries.end() && it->key == key && it->approach;
        }
      }
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(baseHits);
    if (wrong != 0 || hits != static_cast<std::size_t>(lookups) || baseHits != static_cast<std::size_t>(lookups)) {
      state.SkipWithError("a look-up missed its approach");
      return;
    }
    // Every look-up answers the approach that was created for its key.
    for (int i = 0; i < kItems; i += 97) {
      ZRVergabeAnsatz* parent = nullptr;
      for (const auto& e : s.sorted[static_cast<std::size_t>(i)])
        if (s.items[static_cast<std::size_t>(i)]->GetVergabeAnsatz(e.key.GetVergabeEinheit(),
                                                                   e.key.GetVergabeBieter(), parent) != e.approach) {
          state.SkipWithError("a look-up answered another approach");
          return;
        }
    }
    mixin += Seconds(t1 - t0);
    baseline += Seconds(t2 - t1);
    ++n;
  }
  if (heapGrowth != 0) state.SkipWithError("cached look-ups took memory");
  state.counters["mixin_ns"] = mixin / n / static_cast<double>(lookups) * 1e9;
  state.counters["baseline_ns"] = baseline / n / static_cast<double>(lookups) * 1e9;
  state.counters["ratio"] = baseline > 0 ? mixin / baseline : 0;
  state.counters["heap_growth"] = static_cast<double>(heapGrowth);
}
BENCHMARK(BM_VergabeAnsatzLookupVsSortedVector)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
