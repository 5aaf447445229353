// Copying an LV of N positions with 10 cost lines each into a new LV of the
// same project (CopyLv), without and with saving the copy, next to saving the
// source as it stands, in the same run. Two sizes (10,000 and 20,000
// positions) show that the time grows linearly. Counters: seconds of each
// step, the ratio copy / save of the source, and the peak resident memory of
// the process in MB after the step (a copy lost on the way fails the run).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPositionsPerGroup = 50;
constexpr int kLinesPerPosition = 10;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

ZRLV* MakeSource(ZRDatabase& db, int positions, std::vector<ZRKostenart*>& costTypes) {
  for (int l = 0; l < kLinesPerPosition; ++l) {
    auto* k = new ZRKostenart;
    k->SetKey("K" + std::to_string(l));
    k->IncrRefCounter();
    db.Save(k);
    costTypes.push_back(k);
  }
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  db.GetNewObjectId(lv);
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = ZRLVItem::FromNode(tree->GetRoot());
  ZRLVGroup* group = nullptr;
  for (int p = 0; p < positions; ++p) {
    if (p % kPositionsPerGroup == 0) {
      group = new ZRLVGroup;
      group->SetOrdnungsZahl(std::to_string(p / kPositionsPerGroup));
      tree->AddChild(root, group);
    }
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(std::to_string(p / kPositionsPerGroup) + "." + std::to_string(p % kPositionsPerGroup));
    pos->SetKurzText("Kurztext");
    tree->AddChild(group, pos);
    auto* kasRoot = new ZRLVKostenAnsatzRoot;
    pos->SetKostenAnsatzTree(kasRoot);
    kasRoot->SetPosition(pos);
    for (ZRKostenart* k : costTypes) {
      auto* line = new ZRLVKostenAnsatzItem;
      line->SetKostenArt(k, 0);
      line->SetMenge(ZRNumber(2), 0);
      kasRoot->AddChild(line);
    }
  }
  return lv;
}

// The cost lines below the positions of the LV's tree.
long CountLines(ZRLV* lv) {
  long lines = 0;
  std::vector<ZRNode*> stack{lv->GetLVItemTree()->GetRoot()};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* pos = dynamic_cast<ZRLVPosition*>(node))
      if (ZRLVKostenAnsatzItem* tree = pos->GetRealKostenAnsatzTree()) lines += tree->GetNumChilds();
    for (int i = 0; i < node->GetNumChilds(); ++i)
      if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node->GetChildAt(i))) stack.push_back(item);
  }
  return lines;
}

ZRLV* NewTarget(ZRDatabase& db) {
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  db.GetNewObjectId(lv);
  lv->GetLVItemTree();
  return lv;
}

void BM_CopyLv(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("korvel-copy-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  double saveSource = 0, copyOnly = 0, copyAndSave = 0, peakCopy = 0, peakCopySave = 0;
  for (auto _ : state) {
    const std::string path = (dir / "copy.kvl").string();
    fs::remove(path);
    auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
    std::vector<ZRKostenart*> costTypes;
    ZRLV* source = MakeSource(*db, positions, costTypes);
    auto t0 = Clock::now();
    db->Save(source);
    saveSource = Seconds(t0, Clock::now());

    ZRLV* first = NewTarget(*db);
    t0 = Clock::now();
    first->CopyLv(source, nullptr, nullptr, 0, 0);
    copyOnly = Seconds(t0, Clock::now());
    peakCopy = PeakMb();
    ZRLV* second = NewTarget(*db);
    t0 = Clock::now();
    second->CopyLv(source, nullptr, nullptr, 1, 0);
    copyAndSave = Seconds(t0, Clock::now());
    peakCopySave = PeakMb();
    const long expected = positions + (positions + kPositionsPerGroup - 1) / kPositionsPerGroup;
    if (first->GetLVItemTree()->GetNumAllItems() != expected || second->GetLVItemTree()->GetNumAllItems() != expected)
      state.SkipWithError("items lost in the copy");
    // Every line of every position came along, in both copies.
    for (ZRLV* copy : {first, second})
      if (CountLines(copy) != long(positions) * kLinesPerPosition) state.SkipWithError("cost lines lost in the copy");
    for (ZRLV* lv : {first, second, source}) lv->Delete();
    for (ZRKostenart* k : costTypes) k->Delete();
    db.reset();
  }
  fs::remove_all(dir);
  state.counters["save_source_s"] = saveSource;
  state.counters["copy_s"] = copyOnly;
  state.counters["copy_save_s"] = copyAndSave;
  state.counters["copy_per_save"] = saveSource > 0 ? copyAndSave / saveSource : 0;
  state.counters["peak_mb_copy"] = peakCopy;
  state.counters["peak_mb_copy_save"] = peakCopySave;
}
BENCHMARK(BM_CopyLv)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
