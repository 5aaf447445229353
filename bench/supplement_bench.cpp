// The supplement calculation of an order LV of 20,000 priced positions in
// 400 groups, 2,000 of them assigned to 40 supplements and 5 claim types,
// next to a baseline in the same run: the same single-position
// recalculations (five per supplement position: quantity types 1, 4, 1, 5
// and the LV's own) and one full recalculation, which is the least any
// supplement calculation that reads fresh position values must do. Every
// run checks each supplement's total price per claim type against the sum
// of quantity times unit price of its positions, counted while the tree
// was built.
//
// Also the total row of the supplement grid (field 13963) over 1,000
// supplements, next to the plain loop over the list that adds the open
// supplements' sums in the contract currency; both check the total.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragInterface.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr int kNtGroups = 400;
constexpr int kNtPerGroup = 50;
constexpr int kNtSupplements = 40;
constexpr int kNtClaims = 5;
constexpr int kNtEvery = 10;  // every tenth position belongs to a supplement

using NtClock = std::chrono::steady_clock;
double NtSeconds(NtClock::time_point a, NtClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct NtProject {
  std::filesystem::path path;
  std::unique_ptr<ZRDatabase> db;
  NtProject() {
    path = std::filesystem::temp_directory_path() / ("korvel_supplement_bench_" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    db = ZRDatabase::Open(path.string(), ZRDatabase::ZRDB_CREATE);
  }
  ~NtProject() {
    db.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path.string() + "-wal", ec);
    std::filesystem::remove(path.string() + "-shm", ec);
  }
};

ZRLVAuftrag* NewOrder(ZRDatabase& db) {
  auto* lv = new ZRLVAuftrag;
  lv->IncrRefCounter();
  db.GetNewObjectId(lv);
  lv->InitBO();
  return lv;
}

void BM_CalcNachtrag(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  NtProject project;
  ZRLVAuftrag* lv = NewOrder(*project.db);
  std::vector<ZRAnspruchsart*> claims;
  for (int c = 0; c < kNtClaims; ++c) {
    claims.push_back(new ZRAnspruchsart);
    claims.back()->SetKey("C" + std::to_string(c));
    claims.back()->IncrRefCounter();
  }
  std::vector<ZRLVNachtragItem*> supplements;
  for (int s = 0; s < kNtSupplements; ++s) {
    ZRLVNachtragItem* n = lv->CreateNachtrag();
    n->SetLfdNr(std::to_string(s));
    n->SetStatus(16);
    lv->AddNachtrag(n, -1);
    supplements.push_back(n);
  }
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = ZRLVItem::FromNode(tree->GetRoot());
  std::vector<ZRLVPosition*> assigned;
  // Per supplement: the claim types in use and the expected total price of each.
  std::vector<std::map<ZRAnspruchsart*, double>> expected(kNtSupplements);
  for (int g = 0; g < kNtGroups; ++g) {
    auto* group = new ZRLVGroup;
    tree->AddChild(root, group);
    for (int p = 0; p < kNtPerGroup; ++p) {
      auto* pos = new ZRLVPosition;
      tree->AddChild(group, pos);
      const int k = g * kNtPerGroup + p;
      const double price = 1 + k % 7;
      pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(price), ZRString("EUR")), ZRString());
      pos->SetMenge(1, ZRNumber(1 + p), 0);
      if (k % kNtEvery == 0) {
        const int s = (k / kNtEvery) % kNtSupplements;
        ZRAnspruchsart* c = claims[(k / kNtEvery / kNtSupplements) % kNtClaims];
        pos->SetNachtragItem(supplements[s]);
        pos->SetAnspruchsArt(c);
        expected[s][c] += price * (1 + p);
        assigned.push_back(pos);
      }
    }
  }
  lv->MustRecalc(lv, 5129, nullptr);

  double layer = 0, baseline = 0;
  for (auto _ : state) {
    const auto t0 = NtClock::now();
    lv->CalcNachtrag(0, true);
    const auto t1 = NtClock::now();
    {
      int lvType = static_cast<int>(lv->GetLvType());
      int phase = 8;
      ZRLVCalculations* calcs = lv->GetLVCalculations();
      bool progress = false;
      const unsigned char k0 = lv->GetKostenTyp();
      for (ZRLVPosition* pos : assigned)
        for (unsigned char qt : {1, 4, 1, 5, 1})
          lv->CalculateTreePart(pos, lvType, phase, calcs, progress, nullptr, qt, k0, lv);
      lv->MustRecalc(lv, 0, nullptr);
    }
    const auto t2 = NtClock::now();
    layer += NtSeconds(t0, t1);
    baseline += NtSeconds(t1, t2);
    bool right = true;
    for (int s = 0; s < kNtSupplements && right; ++s) {
      ZRLVSummenMap* sums = supplements[s]->GetSummenGPMap();
      right = sums->GetCount() == static_cast<int>(expected[s].size());
      for (const auto& [claim, total] : expected[s]) {
        const ZRCurrencyNumber* got = sums->FindValue(claim);
        if (!got || std::fabs(got->GetValue().GetRawValue() - total) > 1e-6) right = false;
      }
    }
    if (!right) {
      state.SkipWithError("a supplement's total price per claim type is wrong");
      break;
    }
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["layer_s"] = layer / n;
  state.counters["baseline_s"] = baseline / n;
  state.counters["ratio"] = baseline > 0 ? layer / baseline : 0;
  for (ZRLVPosition* pos : assigned) {
    pos->SetNachtragItem(nullptr);
    pos->SetAnspruchsArt(nullptr);
  }
  lv->Delete();
  for (ZRAnspruchsart* c : claims) c->Delete();
}
BENCHMARK(BM_CalcNachtrag)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SupplementGridTotal(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  NtProject project;
  ZRLVAuftrag* lv = NewOrder(*project.db);
  double expected = 0;
  for (int s = 0; s < 1000; ++s) {
    ZRLVNachtragItem* n = lv->CreateNachtrag();
    n->SetLfdNr(std::to_string(s));
    n->SetStatus(s % 4 == 0 ? 0x10000 : 16);
    n->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(s), "EUR"));
    if (s % 4 != 0) expected += s;
    lv->AddNachtrag(n, -1);
  }
  ZRLVNachtragInterface* grid = lv->GetLVNachtragInterface();
  const ZRRowId total(nullptr, std::uintptr_t{ZRLVNachtragInterface::TOTAL_ROW});
  const bool throughGrid = state.range(0) == 1;
  for (auto _ : state) {
    ZRCurrencyNumber sum;
    if (throughGrid) {
      grid->GetFieldValue(total, 13963, sum);
    } else {
      // What a caller without the grid writes: the open supplements' sums
      // added in the contract currency.
      for (long i = 0; i < lv->GetAnzNachtrag(); ++i) {
        ZRLVNachtragItem* n = lv->GetNachtrag(i);
        if (n->IsOpen()) sum = theCurrencyConversionManager.AddInVTW(sum, n->GetNachtragsSumme(), 1);
      }
    }
    if (sum.GetValue().GetRawValue() != expected) {
      state.SkipWithError("the total is wrong");
      break;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel(throughGrid ? "grid" : "baseline");
  lv->Delete();
}
BENCHMARK(BM_SupplementGridTotal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
