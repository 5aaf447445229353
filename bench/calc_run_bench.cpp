// The LV calculation run on an offer LV of 20,000 positions in 400 groups
// with 10 cost-estimate lines each (200,000 lines, 6 cost types, EUR and
// CHF), each next to a baseline in the same run:
//
// - full: a full recalculation (every mode and quantity type of the offer
//   kind: line values, costs per cost-type key of positions, groups and
//   root). Baseline: a plain loop over flat arrays doing the same arithmetic
//   (quantity x rate x factor per line, summed per cost type, times the
//   position's quantity into its group and the root), once per quantity type.
// - update: the actualisation of one position after a change of its
//   quantity (the position, its group, the root). Baseline: the same sums
//   for the changed position and its ancestors on the flat arrays.
//
// Counters: the ratio layer / baseline, and the heap the LV with its
// calculated values holds per position.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 400;
constexpr int kPositionsPerGroup = 50;
constexpr int kLines = 10;
constexpr int kCostTypes = 6;
constexpr double kChf = 1.25;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

class BenchOfferLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
  void CreateLVCalculations() override { SetLVCalculations(&m_calc); }

 private:
  ZRAngebotLVCalculations m_calc;
};

struct Flat {
  std::vector<double> qty;     // per position
  std::vector<double> value;   // per line: q x rate(KAW) x factor
  std::vector<int> type;       // per line
  std::vector<double> posSum;  // per position x cost type
  std::vector<double> groupSum;
  std::vector<double> rootSum;
};

struct Bench {
  BenchOfferLv* lv = nullptr;
  std::vector<ZRLVPosition*> positions;
  Flat flat;
  double bytesPerPosition = 0;
};

Bench& TheBench() {
  static Bench* bench = [] {
    korvel::host::SetResourceString(18110, "Berechnung");
    korvel::host::SetResourceString(13972, "Faktor");
    korvel::host::SetResourceString(13973, "Leistung");
    korvel::host::SetResourceString(13974, "Kostenart");
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChf));
    const size_t before = mallinfo2().uordblks;
    auto* b = new Bench;
    b->lv = new BenchOfferLv;
    std::vector<ZRKostenart*> types;
    for (int k = 0; k < kCostTypes; ++k) {
      auto* t = new ZRKostenart;
      t->SetKey(ZRString("K") + ZRString(std::to_string(k)));
      types.push_back(t);
    }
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
        const double q = 1 + (p % 7);
        pos->SetMenge(0, ZRNumber(q), 0);
        pos->SetMenge(1, ZRNumber(q), 0);
        pos->SetMenge(6, ZRNumber(q), 0);
        b->flat.qty.push_back(q);
        auto* kas = new ZRLVKostenAnsatzRoot;
        pos->SetKostenAnsatzTree(kas);
        kas->SetPosition(pos);
        for (int l = 0; l < kLines; ++l) {
          auto* line = new ZRLVKostenAnsatzItem;
          const int k = l % kCostTypes;
          line->SetKostenArt(types[k], 0);
          kas->AddChild(line);
          const double lq = 1 + l;
          const double rate = 10 + k;
          const bool chf = l % 5 == 4;
          line->SetMenge(ZRNumber(lq), 0);
          line->SetAnsatz(ZRCurrencyNumber(ZRNumber(rate), chf ? "CHF" : "EUR"), 0);
          line->SetFaktorType('F');
          line->SetFaktor(ZRFormulaNumber(ZRNumber(1)));
          b->flat.value.push_back(lq * rate * (chf ? kChf : 1.0));
          b->flat.type.push_back(k);
        }
        b->positions.push_back(pos);
      }
    }
    b->flat.posSum.assign(b->positions.size() * kCostTypes, 0);
    b->flat.groupSum.assign(kGroups * kCostTypes, 0);
    b->flat.rootSum.assign(kCostTypes, 0);
    b->lv->MustRecalc(b->lv, 5129, nullptr);
    b->bytesPerPosition = double(mallinfo2().uordblks - before) / double(b->positions.size());
    return b;
  }();
  return *bench;
}

// The flat full run of one quantity type.
void FlatFull(Flat& f) {
  std::fill(f.posSum.begin(), f.posSum.end(), 0);
  std::fill(f.groupSum.begin(), f.groupSum.end(), 0);
  std::fill(f.rootSum.begin(), f.rootSum.end(), 0);
  const size_t n = f.qty.size();
  for (size_t p = 0; p < n; ++p) {
    double* ps = &f.posSum[p * kCostTypes];
    for (int l = 0; l < kLines; ++l) ps[f.type[p * kLines + l]] += f.value[p * kLines + l] * 1.0;
    double* gs = &f.groupSum[(p / kPositionsPerGroup) * kCostTypes];
    for (int k = 0; k < kCostTypes; ++k) gs[k] += ps[k] * f.qty[p];
  }
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < kCostTypes; ++k) f.rootSum[k] += f.groupSum[g * kCostTypes + k];
}

// The flat update of one position and its ancestors.
void FlatUpdate(Flat& f, size_t p, double q) {
  double* ps = &f.posSum[p * kCostTypes];
  double* gs = &f.groupSum[(p / kPositionsPerGroup) * kCostTypes];
  for (int k = 0; k < kCostTypes; ++k) {
    gs[k] -= ps[k] * f.qty[p];
    f.rootSum[k] -= ps[k] * f.qty[p];
    ps[k] = 0;
  }
  f.qty[p] = q;
  for (int l = 0; l < kLines; ++l) ps[f.type[p * kLines + l]] += f.value[p * kLines + l] * 1.0;
  for (int k = 0; k < kCostTypes; ++k) {
    gs[k] += ps[k] * q;
    f.rootSum[k] += ps[k] * q;
  }
}

void BM_CalcRunFull(benchmark::State& state) {
  Bench& b = TheBench();
  double layer = 0, flat = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    b.lv->MustRecalc(b.lv, 5129, nullptr);
    const auto t1 = Clock::now();
    for (int qt = 0; qt < 3; ++qt) FlatFull(b.flat);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(b.flat.rootSum.data());
    layer += Seconds(t0, t1);
    flat += Seconds(t1, t2);
  }
  state.counters["layer_s"] = layer / double(state.iterations());
  state.counters["baseline_s"] = flat / double(state.iterations());
  state.counters["ratio"] = flat > 0 ? layer / flat : 0;
  state.counters["heap_bytes_per_position"] = b.bytesPerPosition;
}
BENCHMARK(BM_CalcRunFull)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CalcRunUpdateOnePosition(benchmark::State& state) {
  Bench& b = TheBench();
  double layer = 0, flat = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t p = (i++ * 7919) % b.positions.size();
    const double q = 2 + double(i % 5);
    const auto t0 = Clock::now();
    b.positions[p]->SetMenge(0, ZRNumber(q), 0);
    b.lv->MustActualizeKostenAndMengen(b.lv, 5674, b.positions[p]);
    const auto t1 = Clock::now();
    FlatUpdate(b.flat, p, q);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(b.flat.rootSum.data());
    layer += Seconds(t0, t1);
    flat += Seconds(t1, t2);
  }
  state.counters["layer_ms"] = 1000 * layer / double(state.iterations());
  state.counters["baseline_ms"] = 1000 * flat / double(state.iterations());
  state.counters["ratio"] = flat > 0 ? layer / flat : 0;
}
BENCHMARK(BM_CalcRunUpdateOnePosition)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
