// The calculation of subcontractor positions: an LV in its order phase with
// 5,000 positions in 100 groups, 3 award units of 20 real bidders each, every
// position priced by every bidder; each position runs its calculation for
// the five quantity types of the phase (0, 1, 4, 2, 5).
//
// The baseline, in the same iteration: flat arrays of the same prices and
// quantities and a plain loop that does the same arithmetic per position,
// quantity type and unit: unit price times quantity per bidder, the minimum,
// maximum and average (divided by the quantity) and the ranks.
// The positions are calculated once before the timing (that first run makes
// their tables, reported as first_us_per_pos); the timed runs find their
// tables in place and only overwrite values.
// Counters: microseconds per position of both and their ratio (goal: within
// 10x). A run fails when a total, a computed price or a rank of the positions
// differs from the baseline's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 50;
constexpr int kPositions = kGroups * kPerGroup;
constexpr int kUnits = 3;
constexpr int kBidders = 20;
constexpr unsigned char kTypes[] = {0, 1, 4, 2, 5};
constexpr int kTypeCount = 5;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Price(int p, int u, int b) { return 10 + (p * 7 + u * 13 + b * 5) % 41 * 0.25; }
// The quantity of a quantity type as stored (type 5 through the new LE quantity).
double Quantity(int p, int type) { return 1 + (p % 17) + type * 0.5; }

struct NuCalcBenchLv {
  fs::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVNachUnternehmer* lv = nullptr;
  std::vector<ZRVergabeEinheit*> units;
  std::vector<std::vector<ZRVergabeBieter*>> bidders;
  std::vector<ZRLVNUPosition*> positions;
  ~NuCalcBenchLv() {
    if (lv) lv->Delete();
    db.reset();
    fs::remove_all(dir);
  }
};

void BuildLv(NuCalcBenchLv& s) {
  s.dir = fs::temp_directory_path() / ("korvel-nu-calc-bench-" + std::to_string(::getpid()));
  fs::remove_all(s.dir);
  fs::create_directories(s.dir);
  s.db = ZRDatabase::Open(ZRString((s.dir / "nu.korvel").string()), ZRDatabase::ZRDB_CREATE);
  s.lv = new ZRLVNachUnternehmer;
  s.lv->IncrRefCounter();
  s.db->GetNewObjectId(s.lv);
  s.lv->SetName("NU");
  ZRLVItemTree* tree = s.lv->GetLVItemTree();
  ZRLVItem* root = tree->GetRootItem();
  ZRVergabeEinheitTree* unitTree = s.lv->GetVergabeTree();
  ZRPtrArray<ZRVergabeEinheit*> present;
  s.lv->GetVergabeEinheiten(present, false);
  for (int i = 0; i < present.GetSize(); ++i) s.units.push_back(present[i]);
  while (static_cast<int>(s.units.size()) < kUnits) {
    auto* unit = new ZRVergabeEinheit;
    unitTree->AddChildNode(unitTree->GetRoot(), unit);
    s.units.push_back(unit);
  }
  s.units.resize(kUnits);
  s.bidders.resize(kUnits);
  for (int u = 0; u < kUnits; ++u)
    for (int b = 0; b < kBidders; ++b)
      s.bidders[static_cast<std::size_t>(u)].push_back(s.lv->CreateNewVergabeBieter(s.units[static_cast<std::size_t>(u)], s.units[static_cast<std::size_t>(u)]->GetVergabeBieter()));
  for (int g = 0; g < kGroups; ++g) {
    auto* group = new ZRLVNUGroup;
    tree->AddChild(root, group);
    s.lv->GetLeistItemAggr().Add(group);
    for (int i = 0; i < kPerGroup; ++i) {
      const int p = g * kPerGroup + i;
      auto* pos = new ZRLVNUPosition;
      tree->AddChild(group, pos);
      s.lv->GetLeistItemAggr().Add(pos);
      pos->SetLVMenge(ZRFormulaNumber(ZRNumber(Quantity(p, 0))), 1);
      pos->SetVAMenge(ZRFormulaNumber(ZRNumber(Quantity(p, 1))), 1);
      pos->SetReMengeNeu(ZRNumber(Quantity(p, 4)));
      pos->SetReMengeAlt(ZRNumber(Quantity(p, 2)));
      pos->SetLeMengeNeu(ZRNumber(Quantity(p, 5)), 1, 0);
      for (int u = 0; u < kUnits; ++u) {
        ZRVergabeEinheit* unit = s.units[static_cast<std::size_t>(u)];
        pos->AddToVergabeEinheit(unit);
        for (int b = 0; b < kBidders; ++b)
          pos->SetNuEP(ZRCurrencyNumber(ZRNumber(Price(p, u, b)), "EUR"), unit, s.bidders[static_cast<std::size_t>(u)][static_cast<std::size_t>(b)]);
      }
      s.positions.push_back(pos);
    }
  }
  s.lv->SetAuftragsPhase(1);
}

// The flat arrays: per position, unit and bidder the unit price; per
// position and type the quantity (negative: none).
struct Flat {
  std::vector<double> price;     // [p][u][b]
  std::vector<double> quantity;  // [p][t]
  // Results: per position, type and unit the totals and ranks of the
  // bidders, and the ideal, average and maximum unit prices.
  std::vector<double> total;     // [p][t][u][b]
  std::vector<int> rank;         // [p][t][u][b]
  std::vector<double> computed;  // [p][t][u][3]
};

Flat MakeFlat(NuCalcBenchLv& s) {
  Flat f;
  f.price.resize(static_cast<std::size_t>(kPositions) * kUnits * kBidders);
  f.quantity.resize(static_cast<std::size_t>(kPositions) * kTypeCount);
  for (int p = 0; p < kPositions; ++p) {
    for (int u = 0; u < kUnits; ++u)
      for (int b = 0; b < kBidders; ++b) f.price[(static_cast<std::size_t>(p) * kUnits + u) * kBidders + b] = Price(p, u, b);
    // The quantities as the positions answer them (none: -1).
    for (int t = 0; t < kTypeCount; ++t) {
      const ZRNumber q = s.positions[static_cast<std::size_t>(p)]->GetMenge(kTypes[t]);
      f.quantity[static_cast<std::size_t>(p) * kTypeCount + t] = q.IsEmpty() ? -1 : q.GetRawValue();
    }
  }
  f.total.assign(static_cast<std::size_t>(kPositions) * kTypeCount * kUnits * kBidders, 0);
  f.rank.assign(f.total.size(), 0);
  f.computed.assign(static_cast<std::size_t>(kPositions) * kTypeCount * kUnits * 3, 0);
  return f;
}

void FlatRun(Flat& f) {
  double sorted[kBidders];
  for (int p = 0; p < kPositions; ++p)
    for (int t = 0; t < kTypeCount; ++t) {
      const double q = f.quantity[static_cast<std::size_t>(p) * kTypeCount + t];
      if (q < 0) continue;
      for (int u = 0; u < kUnits; ++u) {
        const double* price = &f.price[(static_cast<std::size_t>(p) * kUnits + u) * kBidders];
        const std::size_t at = ((static_cast<std::size_t>(p) * kTypeCount + t) * kUnits + u) * kBidders;
        double* total = &f.total[at];
        double min = 0, max = 0, sum = 0;
        for (int b = 0; b < kBidders; ++b) {
          const double gp = price[b] * q;
          total[b] = gp;
          min = b == 0 ? gp : std::min(min, gp);
          max = b == 0 ? gp : std::max(max, gp);
          sum += gp;
          sorted[b] = gp;
        }
        std::sort(sorted, sorted + kBidders);
        for (int b = 0; b < kBidders; ++b)
          f.rank[at + b] = 1 + static_cast<int>(std::lower_bound(sorted, sorted + kBidders, total[b]) - sorted);
        double* computed = &f.computed[((static_cast<std::size_t>(p) * kTypeCount + t) * kUnits + u) * 3];
        const double divisor = q != 0 ? q : 1;
        computed[0] = min / divisor;
        computed[1] = sum / kBidders / divisor;
        computed[2] = max / divisor;
      }
    }
}

void ModelRun(NuCalcBenchLv& s) {
  for (ZRLVNUPosition* pos : s.positions)
    for (unsigned char t : kTypes) pos->CalcNuLVItem(nullptr, t);
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// The model's totals of every quantity type and its ranks and computed
// prices of the LV's quantity type (1) against the baseline's, on a sample.
bool Agree(NuCalcBenchLv& s, const Flat& f) {
  const int typeOfLv = 1;  // the order phase shows the VA quantities
  for (int p = 0; p < kPositions; p += 97) {
    ZRLVNUPosition* pos = s.positions[static_cast<std::size_t>(p)];
    for (int t = 0; t < kTypeCount; ++t) {
      if (f.quantity[static_cast<std::size_t>(p) * kTypeCount + t] < 0) continue;
      for (int u = 0; u < kUnits; ++u) {
        ZRVergabeEinheit* unit = s.units[static_cast<std::size_t>(u)];
        const std::size_t at = ((static_cast<std::size_t>(p) * kTypeCount + t) * kUnits + u) * kBidders;
        for (int b = 0; b < kBidders; ++b) {
          ZRVergabeBieter* bidder = s.bidders[static_cast<std::size_t>(u)][static_cast<std::size_t>(b)];
          const ZRExtendedNumber gp = pos->GetNuGP(1, kTypes[t], unit, bidder);
          if (gp.IsEmpty() || !Near(gp.GetRawValue(), f.total[at + b])) return false;
          if (t == typeOfLv) {
            const ZRExtendedNumber rank = pos->GetNuBieterRangfolge(1, kTypes[t], unit, bidder);
            if (rank.IsEmpty() || static_cast<int>(rank.GetRawValue()) != f.rank[at + b]) return false;
          }
        }
        if (t != typeOfLv) continue;
        const double* computed = &f.computed[((static_cast<std::size_t>(p) * kTypeCount + t) * kUnits + u) * 3];
        const int masks[] = {ZRVergabeBieter::TYPE_IDEAL, ZRVergabeBieter::TYPE_MITTEL, ZRVergabeBieter::TYPE_MAXIMA};
        for (int c = 0; c < 3; ++c) {
          ZRVergabeBieter* bidder = nullptr;
          if (!unit->GetBieter(bidder, masks[c]) || !bidder) return false;
          const ZRExtendedCurrencyNumber ep = pos->GetNuEP(unit, bidder, nullptr);
          if (ep.GetValue().IsEmpty() || !Near(ep.GetValue().GetRawValue(), computed[c])) return false;
        }
      }
    }
  }
  return true;
}

void BM_NuPositionCalc(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  NuCalcBenchLv s;
  BuildLv(s);
  if (s.lv->IsAuftragsPhase() != 1 || s.lv->GetMengenTyp() != 1) {
    state.SkipWithError("the LV did not reach its order phase");
    return;
  }
  Flat flat = MakeFlat(s);
  // The first calculation makes the positions' tables; it is reported on its own.
  const auto f0 = Clock::now();
  ModelRun(s);
  const double first = Seconds(f0, Clock::now());
  double model = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ModelRun(s);
    const auto t1 = Clock::now();
    FlatRun(flat);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(flat.total.data());
    if (!Agree(s, flat)) {
      state.SkipWithError("the position calculation differs from the baseline");
      break;
    }
    model += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["model_us_per_pos"] = model / rounds / kPositions * 1e6;
    state.counters["plain_us_per_pos"] = plain / rounds / kPositions * 1e6;
    state.counters["ratio"] = plain > 0 ? model / plain : 0;
    state.counters["first_us_per_pos"] = first / kPositions * 1e6;
  }
}

}  // namespace

BENCHMARK(BM_NuPositionCalc)->Iterations(3)->Unit(benchmark::kMillisecond);
