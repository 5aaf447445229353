// OZ checks, sorting and renumbering over an LV of 20,000 positions in 400
// groups (20 groups of 20 subgroups of 50 positions, standard structure),
// next to std::sort of the same OZ texts. Building the tree is not timed;
// the sort is timed on an order shuffled anew (untimed) before each run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 20;
constexpr int kSubgroups = 20;
constexpr int kPositions = 50;

std::string Oz(int g, int s, int p) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", g + 1, s + 1, (p + 1) * 10);
  return text;
}

struct OzLV {
  std::unique_ptr<ZRLV> lv;
  std::unique_ptr<ZRLVRoot> root;
  std::unique_ptr<ZRLVItemTree> tree;
  std::vector<ZRLVGroup*> groups;  // every group, top groups first
  std::vector<std::string> texts;
  std::mt19937 random{42};

  OzLV() {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    lv = std::make_unique<ZRLV>();
    root = std::make_unique<ZRLVRoot>();
    root->SetLv(lv.get());
    tree = std::make_unique<ZRLVItemTree>(lv.get());
    tree->SetRoot(root.get());
    lv->SetLVItemTree(tree.get());
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new ZRLVGroup;
      char oz[8];
      std::snprintf(oz, sizeof oz, "%02d", g + 1);
      group->SetOrdnungsZahl(oz);
      root->AddChild(group);
      groups.push_back(group);
      for (int s = 0; s < kSubgroups; ++s) {
        auto* sub = new ZRLVGroup;
        sub->SetOrdnungsZahl(Oz(g, s, 0).substr(0, 5));
        group->AddChild(sub);
        groups.push_back(sub);
        for (int p = 0; p < kPositions; ++p) {
          auto* pos = new ZRLVPosition;
          pos->SetOrdnungsZahl(Oz(g, s, p));
          texts.push_back(Oz(g, s, p));
          sub->AddChild(pos);
        }
      }
    }
    tree->CountItems();
  }
  ~OzLV() { lv->SetLVItemTree(nullptr); }

  // Shuffles the children of the root and of every group.
  void Shuffle() {
    auto shuffle = [this](ZRNode* node) {
      ZRPtrArray<ZRNode*>* kids = node->ZRNode::GetChildArray();
      if (kids) std::shuffle(kids->begin(), kids->end(), random);
    };
    shuffle(root.get());
    for (ZRLVGroup* g : groups) shuffle(g);
  }
};

// Made once and kept to the end of the process.
OzLV& Shared() {
  static OzLV* lv = new OzLV;
  return *lv;
}

void BM_IsUniqueOzLV(benchmark::State& state) {
  OzLV& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.lv->IsUniqueOzLV());
}
BENCHMARK(BM_IsUniqueOzLV)->Unit(benchmark::kMillisecond);

void BM_SortByOZShuffled(benchmark::State& state) {
  OzLV& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.Shuffle();
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.lv->SortByOZ(nullptr, 0));
  }
}
BENCHMARK(BM_SortByOZShuffled)->Unit(benchmark::kMillisecond);

void BM_RenumOZWholeLV(benchmark::State& state) {
  OzLV& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.lv->RenumOZ(nullptr));
}
BENCHMARK(BM_RenumOZWholeLV)->Unit(benchmark::kMillisecond);

void BM_StdSortOfTheOzTexts(benchmark::State& state) {
  OzLV& b = Shared();
  std::vector<std::string> texts = b.texts;
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(texts.begin(), texts.end(), b.random);
    state.ResumeTiming();
    std::sort(texts.begin(), texts.end());
    benchmark::DoNotOptimize(texts.data());
  }
}
BENCHMARK(BM_StdSortOfTheOzTexts)->Unit(benchmark::kMillisecond);

}  // namespace
