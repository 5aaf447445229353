// A breakdown structure (GLD) over an LV of 20,000 positions and over one of
// 40,000: 400 groups (20 top groups of 19 subgroups each), every position
// connected to a subgroup and every second one to a subgroup of another top
// group as well (1.5 leaves per position). Timed per size:
//
// (a) building the reverse dictionary (LV item -> its leaves) from the tree,
//     next to a std::unordered_map of the same pairs, in tree order, built in
//     the same run (goal: within 5x);
// (b) the performance percentage of a top group (every group at 50 %: the
//     quantities of all its positions handed to the caller);
// (c) the GLD evaluation of the active GLD (its rows built and freed).
//
// Counters: milliseconds per step and size, ratio (a) / baseline, and the
// growth of each step from 20,000 to 40,000 positions (goal: at most 2.2).
// A leaf missing from the dictionary, a quantity that is not half of its
// position's per leaf (b), or rows of another number than the groups give (c) fail
// the run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDLEMeldungsItem.h"
#include "evaluation/ZRLVGLDAuswExclusion.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr int kTop = 20;
constexpr int kSub = 19;

using Clock = std::chrono::steady_clock;
double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct GldSetup {
  ZRLV* lv = nullptr;
  ZRGLD* gld = nullptr;
  std::vector<ZRGLDGroupItem*> tops;
  std::vector<ZRGLDGroupItem*> subs;
  std::vector<ZRLVPosition*> positions;
  // Every (position, leaf) pair in tree order.
  std::vector<std::pair<ZRLVItem*, ZRGLDItem*>> pairs;
  int groupsWithLeaves = 0;

  explicit GldSetup(int count) {
    lv = new ZRLV;
    lv->IncrRefCounter();
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    auto* lvGroup = new ZRLVGroup;
    lvGroup->SetOrdnungsZahl("01");
    tree->AddChild(root, lvGroup);
    for (int i = 0; i < count; ++i) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl("01." + std::to_string(i + 1));
      pos->SetVAMenge(ZRFormulaNumber(ZRNumber(10 + i % 7)), 1);
      pos->SetPositionsArt1("N");
      pos->SetPositionsArt2("N");
      tree->AddChild(lvGroup, pos);
      positions.push_back(pos);
    }
    gld = new ZRGLD;
    gld->SetName("Abschnitte");
    lv->GetGLDAggr().Add(gld);
    gld->SetLV(lv);
    for (int t = 0; t < kTop; ++t) {
      ZRGLDGroupItem* top = gld->AddGroup(nullptr, "T" + std::to_string(t));
      tops.push_back(top);
      for (int s = 0; s < kSub; ++s) {
        subs.push_back(gld->AddGroup(top, "T" + std::to_string(t) + "." + std::to_string(s)));
        subs.back()->SetLeNeuProz(ZRNumber(50));
      }
    }
    ZRGLDTree* gldTree = gld->GetTree();
    gldTree->UpdateKeyDictionary();
    gldTree->InitializeRSLVItemGldPosItemArray(gld->GetRoot());
    const int nSubs = static_cast<int>(subs.size());
    for (int i = 0; i < count; ++i) {
      gldTree->ConnectLVItemWithGSGroup(positions[static_cast<std::size_t>(i)], subs[static_cast<std::size_t>(i % nSubs)]);
      if (i % 2 == 0)
        gldTree->ConnectLVItemWithGSGroup(positions[static_cast<std::size_t>(i)],
                                          subs[static_cast<std::size_t>((i + kSub) % nSubs)]);
    }
    for (ZRHierBOItem* node : gldTree->PreOrder()) {
      auto* leaf = dynamic_cast<ZRGLDPosItem*>(node);
      if (leaf && leaf->GetBOItem()) pairs.emplace_back(leaf->GetBOItem(), leaf);
    }
    // Every group is listed, also without a calculated share.
    gld->SetAuswertungParm(ZRString("\x01\x01\x01\x01\x01\x01\x05", 7));
    lv->SetActiveGLD(gld, 1);
  }
  ~GldSetup() {
    lv->SetActiveGLD(nullptr, 1);
    lv->Delete();
  }
};

struct Times {
  double dict = 0, baseline = 0, percentage = 0, evaluation = 0;
};

// One run of the three steps; false (with the error set) when a result is wrong.
bool RunSteps(GldSetup& s, Times& t, benchmark::State& state) {
  ZRGLDTree* tree = s.gld->GetTree();
  auto t0 = Clock::now();
  tree->RefreshRSLVItemGldPosItemArray();
  tree->InitializeRSLVItemGldPosItemArray(s.gld->GetRoot());
  auto t1 = Clock::now();
  std::unordered_map<ZRLVItem*, std::vector<ZRGLDItem*>> baseline;
  for (const auto& [item, leaf] : s.pairs) baseline[item].push_back(leaf);
  auto t2 = Clock::now();
  benchmark::DoNotOptimize(baseline);
  for (std::size_t i = 0; i < s.positions.size(); i += 101) {
    ZRPtrArray<ZRGLDItem*>* leaves = tree->GetGroupItemArrayForLVItem(s.positions[i]);
    if (!leaves || leaves->GetSize() != (i % 2 == 0 ? 2 : 1) ||
        static_cast<std::size_t>(leaves->GetSize()) != baseline[s.positions[i]].size()) {
      state.SkipWithError("a leaf is missing from the reverse dictionary");
      return false;
    }
  }

  ZRGLDLEMeldungsItem report(s.tops[0], s.lv);
  ZRGLDLEMeldungsItem::QuantityHash quantities;
  auto t3 = Clock::now();
  const int answer = report.SetLEMengeProz(ZRNumber(50), &quantities);
  auto t4 = Clock::now();
  if (answer != 0 || quantities.GetCount() == 0) {
    state.SkipWithError("the performance percentage was refused");
    return false;
  }
  for (std::size_t i = 0; i < s.positions.size(); i += 97) {
    const ZRNumber* q = quantities.FindValue(static_cast<ZRLVLeistungsItem*>(s.positions[i]));
    if (!q) continue;
    // Every group at 50 %: half of the VA quantity per leaf of the position.
    const double va = ZRNumber(s.positions[i]->GetVAMenge()).ToDouble();
    const double leaves = i % 2 == 0 ? 2 : 1;
    if (std::abs(q->ToDouble() - leaves * 0.5 * va) > 1e-9) {
      state.SkipWithError("a performance quantity is not half of its position's per leaf");
      return false;
    }
  }

  auto t5 = Clock::now();
  std::size_t rows = 0;
  {
    ZRLVGLDAuswExclusion evaluation(s.lv, s.gld);
    evaluation.CreateAuswertungsItemArray();
    ZRPtrArray<ZRModelObject*>* built = evaluation.GetAuswertungsItemArray();
    rows = static_cast<std::size_t>(built->GetSize());
    for (ZRModelObject* row : *built) delete row;
  }
  auto t6 = Clock::now();
  // Every group its row, every top group its sum row, five closing rows.
  if (rows != s.tops.size() + s.subs.size() + s.tops.size() + 5) {
    state.SkipWithError("the evaluation built another number of rows than the groups give");
    return false;
  }
  t.dict += Millis(t0, t1);
  t.baseline += Millis(t1, t2);
  t.percentage += Millis(t3, t4);
  t.evaluation += Millis(t5, t6);
  return true;
}

void BM_GldDictionaryPerformanceAndEvaluation(benchmark::State& state) {
  GldSetup small(20000);
  GldSetup large(40000);
  Times ts, tl;
  int n = 0;
  for (auto _ : state) {
    if (!RunSteps(small, ts, state) || !RunSteps(large, tl, state)) return;
    ++n;
  }
  if (n == 0) return;
  state.counters["dict_ms"] = ts.dict / n;
  state.counters["baseline_ms"] = ts.baseline / n;
  state.counters["dict_ratio"] = ts.baseline > 0 ? ts.dict / ts.baseline : 0;
  state.counters["percentage_ms"] = ts.percentage / n;
  state.counters["evaluation_ms"] = ts.evaluation / n;
  state.counters["dict_growth"] = ts.dict > 0 ? tl.dict / ts.dict : 0;
  state.counters["percentage_growth"] = ts.percentage > 0 ? tl.percentage / ts.percentage : 0;
  state.counters["evaluation_growth"] = ts.evaluation > 0 ? tl.evaluation / ts.evaluation : 0;
}
BENCHMARK(BM_GldDictionaryPerformanceAndEvaluation)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
