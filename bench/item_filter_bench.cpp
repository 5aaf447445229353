// The item filter over an offer LV of 20,000 positions in 400 groups with 10
// cost-estimate lines each (200,000 lines), and over half of it: one item
// condition (LV quantity at least 3) and one line condition (rate above 12),
// every item asked through FindItemInFilterKern, then the condition state
// spread over the tree. Counter: microseconds per item; the two sizes show
// that the time grows linearly with the LV.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kPositionsPerGroup = 50;
constexpr int kLines = 10;
constexpr int kCostTypes = 6;

class FilterOfferLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
};

struct FilterBench {
  FilterOfferLv* lv = nullptr;
  ZRLVItem* root = nullptr;
  std::vector<ZRLVItem*> items;  // groups and positions in tree order
  std::vector<std::unique_ptr<ZRKostenart>> types;
};

FilterBench& BenchOf(int groups) {
  static std::map<int, FilterBench*> made;
  FilterBench*& b = made[groups];
  if (b) return *b;
  b = new FilterBench;
  b->lv = new FilterOfferLv;
  for (int k = 0; k < kCostTypes; ++k) {
    b->types.push_back(std::make_unique<ZRKostenart>());
    b->types.back()->SetKey(ZRString("K") + ZRString(std::to_string(k)));
  }
  auto* tree = new ZRLVItemTree(b->lv);
  auto* root = new ZRLVRoot;
  root->SetLv(b->lv);
  tree->SetRoot(root);
  b->lv->SetLVItemTree(tree);
  b->root = root;
  for (int g = 0; g < groups; ++g) {
    auto* group = new ZRLVGroup;
    tree->AddChild(root, group);
    b->items.push_back(group);
    for (int p = 0; p < kPositionsPerGroup; ++p) {
      auto* pos = new ZRLVPosition;
      tree->AddChild(group, pos);
      pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1 + (p % 7))), 0);
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      for (int l = 0; l < kLines; ++l) {
        auto* line = new ZRLVKostenAnsatzItem;
        const int k = (l + p) % kCostTypes;
        line->SetKostenArt(b->types[k].get(), 0);
        kas->AddChild(line);
        line->SetMenge(ZRNumber(1 + l), 0);
        line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10 + k), "EUR"), 0);
      }
      b->items.push_back(pos);
    }
  }
  ZRLVInterface* fields = b->lv->GetLVInterface();
  fields->BuildFilterList();
  ZRDataFilter& filter = b->lv->GetZRDataFilter();
  ZRDataFilter::Condition quantity;
  quantity.attributeId = 2827;
  quantity.comparison = ZRDataFilter::kGreaterEqual;
  quantity.operand = "3";
  ZRDataFilter::Condition rate;
  rate.attributeId = 4732;
  rate.comparison = ZRDataFilter::kGreater;
  rate.operand = "12";
  filter.AddCondition(quantity);
  filter.AddCondition(rate);
  b->lv->SetFilterState(1);
  return *b;
}

// The items the filter must admit, read directly: positions whose LV
// quantity is at least 3 and that hold a line with a rate above 12.
int ExpectedAdmitted(const FilterBench& b) {
  int n = 0;
  for (ZRLVItem* item : b.items) {
    auto* pos = dynamic_cast<ZRLVPosition*>(item);
    if (!pos || ZRNumber(pos->GetLVMenge()).GetRawValue() < 3) continue;
    ZRLVKostenAnsatzItem* tree = pos->GetRealKostenAnsatzTree();
    bool rate = false;
    for (int i = 0; tree && i < tree->GetNumChilds() && !rate; ++i)
      if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(tree->GetChildAt(i)))
        rate = ZRCurrencyNumber(line->GetAnsatz()).GetValue().GetRawValue() > 12;
    if (rate) ++n;
  }
  return n;
}

void BM_ItemFilter(benchmark::State& state) {
  FilterBench& b = BenchOf(static_cast<int>(state.range(0)));
  ZRLVInterface* fields = b.lv->GetLVInterface();
  int admitted = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    admitted = 0;
    for (ZRLVItem* item : b.items) {
      int found = 0;
      item->SetTreeFilterState(3);
      fields->FindItemInFilterKern(item, nullptr, nullptr, found);
      admitted += found;
    }
    b.lv->ActualizeItemConditionFilterState(b.root, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(admitted);
  }
  const int expected = ExpectedAdmitted(b);
  if (admitted != expected)
    state.SkipWithError(("admitted " + std::to_string(admitted) + " for " + std::to_string(expected)).c_str());
  state.counters["items"] = double(b.items.size());
  state.counters["admitted"] = admitted;
  state.counters["us_per_item"] = seconds * 1e6 / (double(b.items.size()) * double(state.iterations()));
}
BENCHMARK(BM_ItemFilter)->Arg(200)->Arg(400)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
