// Reads of the LV field interface on an offer LV of the recalculation
// benchmark's shape (20,000 positions in 400 groups, 10 cost-estimate lines
// each, 6 main cost types in a cost structure), calculated once: the unit
// price 4779, the total price 4780 and the cost per main cost type 47000 + i
// of every position through GetFieldValue, next to the same calc getters
// called directly in the same run.
//
// Counters: ns per read through the interface and directly, their ratio (goal
// within 3x), and the heap bytes a read leaves allocated (goal 0).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 400;
constexpr int kPositionsPerGroup = 50;
constexpr int kLines = 10;
constexpr int kCostTypes = 6;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

class FieldBenchLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
  void CreateLVCalculations() override { SetLVCalculations(&m_calc); }

 private:
  ZRAngebotLVCalculations m_calc;
};

struct FieldBench {
  FieldBenchLv* lv = nullptr;
  std::vector<ZRLVPosition*> positions;
  std::vector<ZRKostenart*> types;
};

FieldBench& TheFieldBench() {
  static FieldBench* bench = [] {
    korvel::host::SetResourceString(18110, "Berechnung");
    korvel::host::SetResourceString(13972, "Faktor");
    korvel::host::SetResourceString(13973, "Leistung");
    korvel::host::SetResourceString(13974, "Kostenart");
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    auto* b = new FieldBench;
    b->lv = new FieldBenchLv;
    auto* costs = new ZRKostenstruktur;
    costs->IncrRefCounter();
    for (int k = 0; k < kCostTypes; ++k) {
      auto* t = new ZRKostenart;
      t->SetKey(ZRString("K") + ZRString(std::to_string(k)));
      costs->AddKostenart(t);
      b->types.push_back(t);
    }
    b->lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    auto* tree = new ZRLVItemTree(b->lv);
    auto* root = new ZRLVRoot;
    root->SetLv(b->lv);
    tree->SetRoot(root);
    b->lv->SetLVItemTree(tree);
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new ZRLVGroup;
      tree->AddChild(root, group);
      for (int p = 0; p < kPositionsPerGroup; ++p) {
        auto* pos = new ZRLVPosition;
        tree->AddChild(group, pos);
        pos->SetMenge(0, ZRNumber(1 + (p % 7)), 0);
        auto* kas = new ZRLVKostenAnsatzRoot;
        pos->SetKostenAnsatzTree(kas);
        kas->SetPosition(pos);
        for (int l = 0; l < kLines; ++l) {
          auto* line = new ZRLVKostenAnsatzItem;
          line->SetKostenArt(b->types[l % kCostTypes], 0);
          kas->AddChild(line);
          line->SetMenge(ZRNumber(1 + l), 0);
          line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10 + l % kCostTypes), "EUR"), 0);
        }
        b->positions.push_back(pos);
      }
    }
    b->lv->MustRecalc(b->lv, 5129, nullptr);
    return b;
  }();
  return *bench;
}

// The direct read of the cost of a main cost type, as the column reads it.
ZRNumber DirectCost(ZRLVPosition* pos, ZRKostenart* main, unsigned char qt) {
  ZRLVKostenTable* table = pos->GetKosten(1, qt);
  if (!table) return ZRNumber();
  const ZRString none;
  if (ZRExtendedNumber* v = table->FindValue(ZRLVKostenartKey(main, nullptr, none))) return *v;
  if (ZRExtendedNumber* v = table->FindValue(ZRLVKostenartKey(main, main, none))) return *v;
  return ZRNumber();
}

void BM_FieldInterfaceReads(benchmark::State& state) {
  FieldBench& b = TheFieldBench();
  ZRLVInterface* fields = b.lv->GetLVInterface();
  const unsigned char qt = b.lv->GetMengenTyp();
  double viaInterface = 0, direct = 0, reads = 0;
  long long leftAllocated = 0;
  // Every value read, by both roads, into arrays made before the runs: a
  // read through the interface must answer what the direct read answers.
  const std::size_t perRun = b.positions.size() * (2 + kCostTypes);
  std::vector<double> fromInterface(perRun), fromDirect(perRun);
  for (auto _ : state) {
    const std::size_t heapBefore = mallinfo2().uordblks;
    const auto t0 = Clock::now();
    double* out = fromInterface.data();
    for (ZRLVPosition* pos : b.positions) {
      const ZRRowId row(pos);
      ZRNumber value;
      fields->GetFieldValue(row, 4779, value);
      *out++ = value.ToDouble();
      fields->GetFieldValue(row, 4780, value);
      *out++ = value.ToDouble();
      for (int i = 0; i < kCostTypes; ++i) {
        fields->GetFieldValue(row, 47000 + i, value);
        *out++ = value.ToDouble();
      }
    }
    const auto t1 = Clock::now();
    leftAllocated += static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heapBefore);
    out = fromDirect.data();
    for (ZRLVPosition* pos : b.positions) {
      *out++ = pos->GetEinheitsPreis(1, qt).ToDouble();
      *out++ = pos->GetGesamtPreis(1, qt).ToDouble();
      for (int i = 0; i < kCostTypes; ++i) *out++ = DirectCost(pos, b.lv->GetHKartPtr(i), qt).ToDouble();
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(fromInterface.data());
    benchmark::DoNotOptimize(fromDirect.data());
    viaInterface += Seconds(t0, t1);
    direct += Seconds(t1, t2);
    reads += double(perRun);
    state.PauseTiming();
    std::size_t priced = 0;
    for (std::size_t i = 0; i < perRun; ++i) {
      if (fromInterface[i] != fromDirect[i]) {
        state.SkipWithError("a read through the interface differs from the direct read");
        break;
      }
      priced += fromDirect[i] != 0 ? 1 : 0;
    }
    if (priced == 0) state.SkipWithError("nothing was priced");
    state.ResumeTiming();
  }
  state.counters["interface_ns_per_read"] = 1e9 * viaInterface / reads;
  state.counters["direct_ns_per_read"] = 1e9 * direct / reads;
  state.counters["ratio"] = direct > 0 ? viaInterface / direct : 0;
  state.counters["heap_bytes_left_per_read"] = double(leftAllocated) / reads;
}
BENCHMARK(BM_FieldInterfaceReads)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
