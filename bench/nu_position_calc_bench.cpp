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
//
// BM_NuTreeCalc calculates the whole tree as the actualisation does, children
// before their parents, each item for the five quantity types: the positions,
// then their group (the sums per category of the price mask, the effective
// sums, the factor pass and the ranks of the real bidders), then the LV root
// (the same over the groups, ranked by the bidders' own totals, and each
// unit told its cheapest bidders). Its baseline is the flat loop above
// extended by the sums up the tree: per group and per root, for every
// category of the position's price mask, the totals and the effective prices
// times quantity summed per unit and bidder, the ranks per unit, and the
// cheapest bidders per unit. Goal: within 12x. It fails when a group's or
// the root's total, a rank or a unit's cheapest bidders differ.
//
// BM_NuPosCounterOne updates one bidder's five position counters for single
// positions whose mark changed (a unit of 5,000 positions), reported as
// microseconds per call next to a full run over the unit's positions; it
// fails when the counters so updated differ from a full run's.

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
#include "calc/ZRLVCalculations.h"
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
  std::vector<ZRLVNUGroup*> groups;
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
    s.groups.push_back(group);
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

// ---- the whole tree ----------------------------------------------------------------------------

// The categories of the sum-category list, in its order.
std::vector<long> Categories() {
  std::vector<long> out;
  for (int i = 0; SumKatBitList[i] != 0; ++i) out.push_back(SumKatBitList[i]);
  return out;
}

// The baseline's sums up the tree, per category of the list (kCats at most).
constexpr int kCats = 16;
struct FlatTree {
  std::vector<long> cats;
  std::vector<long> mask;        // [p][t]: the position's price mask
  std::vector<double> groupSum;  // [g][t][c][u][b]
  std::vector<double> groupEff;  // [g][t][c][u][b]
  std::vector<int> groupRank;    // [g][t][u][b]
  std::vector<double> rootSum;   // [t][c][u][b]
  std::vector<double> rootEff;   // [t][c][u][b]
  std::vector<int> rootRank;     // [t][u][b]
  std::vector<unsigned char> cheapest;  // [t][u][b]: 1 for the cheapest bidders
};

constexpr std::size_t kUB = static_cast<std::size_t>(kUnits) * kBidders;

FlatTree MakeFlatTree(NuCalcBenchLv& s, ZRLVCalculations& calcs) {
  FlatTree f;
  f.cats = Categories();
  f.mask.resize(static_cast<std::size_t>(kPositions) * kTypeCount);
  for (int p = 0; p < kPositions; ++p) {
    ZRLVNUPosition* pos = s.positions[static_cast<std::size_t>(p)];
    for (int t = 0; t < kTypeCount; ++t)
      f.mask[static_cast<std::size_t>(p) * kTypeCount + t] =
          calcs.GetSummationRelationPreise(pos->GetPosArtsAsString(), pos, kTypes[t]);
  }
  f.groupSum.assign(static_cast<std::size_t>(kGroups) * kTypeCount * kCats * kUB, 0);
  f.groupEff.assign(f.groupSum.size(), 0);
  f.groupRank.assign(static_cast<std::size_t>(kGroups) * kTypeCount * kUB, 0);
  f.rootSum.assign(static_cast<std::size_t>(kTypeCount) * kCats * kUB, 0);
  f.rootEff.assign(f.rootSum.size(), 0);
  f.rootRank.assign(static_cast<std::size_t>(kTypeCount) * kUB, 0);
  f.cheapest.assign(f.rootRank.size(), 0);
  return f;
}

// Ranks of the bidders of every unit: 1 + the number of strictly lower values.
void FlatRanks(const double* value, int* rank) {
  double sorted[kBidders];
  for (int u = 0; u < kUnits; ++u) {
    const double* v = value + static_cast<std::size_t>(u) * kBidders;
    std::copy(v, v + kBidders, sorted);
    std::sort(sorted, sorted + kBidders);
    for (int b = 0; b < kBidders; ++b)
      rank[u * kBidders + b] = 1 + static_cast<int>(std::lower_bound(sorted, sorted + kBidders, v[b]) - sorted);
  }
}

// The sums of the groups and the root from the positions' totals of FlatRun.
void FlatTreeRun(const Flat& f, FlatTree& tr) {
  const int nc = static_cast<int>(tr.cats.size());
  for (int t = 0; t < kTypeCount; ++t) {
    double* rootSum = &tr.rootSum[static_cast<std::size_t>(t) * kCats * kUB];
    double* rootEff = &tr.rootEff[static_cast<std::size_t>(t) * kCats * kUB];
    std::fill(rootSum, rootSum + kCats * kUB, 0.0);
    std::fill(rootEff, rootEff + kCats * kUB, 0.0);
    for (int g = 0; g < kGroups; ++g) {
      double* sum = &tr.groupSum[(static_cast<std::size_t>(g) * kTypeCount + t) * kCats * kUB];
      double* eff = &tr.groupEff[(static_cast<std::size_t>(g) * kTypeCount + t) * kCats * kUB];
      std::fill(sum, sum + kCats * kUB, 0.0);
      std::fill(eff, eff + kCats * kUB, 0.0);
      for (int p = g * kPerGroup; p < (g + 1) * kPerGroup; ++p) {
        const double q = f.quantity[static_cast<std::size_t>(p) * kTypeCount + t];
        if (q < 0) continue;
        const long mask = tr.mask[static_cast<std::size_t>(p) * kTypeCount + t];
        const double* total = &f.total[(static_cast<std::size_t>(p) * kTypeCount + t) * kUB];
        const double* price = &f.price[static_cast<std::size_t>(p) * kUB];
        for (int c = 0; c < nc; ++c) {
          if (!(mask & tr.cats[static_cast<std::size_t>(c)])) continue;
          double* s = sum + static_cast<std::size_t>(c) * kUB;
          double* e = eff + static_cast<std::size_t>(c) * kUB;
          for (std::size_t k = 0; k < kUB; ++k) {
            s[k] += total[k];
            e[k] += price[k] * q;
          }
        }
      }
      FlatRanks(sum, &tr.groupRank[(static_cast<std::size_t>(g) * kTypeCount + t) * kUB]);  // category 1 first
      for (std::size_t k = 0; k < kCats * kUB; ++k) {
        rootSum[k] += sum[k];
        rootEff[k] += eff[k];
      }
    }
    int* rank = &tr.rootRank[static_cast<std::size_t>(t) * kUB];
    FlatRanks(rootSum, rank);
    for (std::size_t k = 0; k < kUB; ++k) tr.cheapest[static_cast<std::size_t>(t) * kUB + k] = rank[k] == 1 ? 1 : 0;
  }
}

// Children before their parents, each item for the five quantity types.
void ModelTreeRun(NuCalcBenchLv& s, ZRLVCalculations* calcs) {
  for (int g = 0; g < kGroups; ++g) {
    for (int i = g * kPerGroup; i < (g + 1) * kPerGroup; ++i)
      for (unsigned char t : kTypes) s.positions[static_cast<std::size_t>(i)]->CalcNuLVItem(calcs, t);
    for (unsigned char t : kTypes) s.groups[static_cast<std::size_t>(g)]->CalcNuLVItem(calcs, t);
  }
  ZRLVItem* root = s.lv->GetLVItemTree()->GetRootItem();
  for (unsigned char t : kTypes) root->CalcNuLVItem(calcs, t);
}

// The totals and ranks of a sample of groups and of the root, and the
// units' cheapest bidders, against the baseline's.
bool AgreeTree(NuCalcBenchLv& s, const Flat& f, const FlatTree& tr) {
  ZRLVItem* root = s.lv->GetLVItemTree()->GetRootItem();
  for (int g = 0; g <= kGroups; g += 7) {
    const bool isRoot = g == kGroups;
    ZRLVItem* item = isRoot ? root : s.groups[static_cast<std::size_t>(g)];
    for (int t = 0; t < kTypeCount; ++t) {
      const double* sum = isRoot ? &tr.rootSum[static_cast<std::size_t>(t) * kCats * kUB]
                                 : &tr.groupSum[(static_cast<std::size_t>(g) * kTypeCount + t) * kCats * kUB];
      const int* rank = isRoot ? &tr.rootRank[static_cast<std::size_t>(t) * kUB]
                               : &tr.groupRank[(static_cast<std::size_t>(g) * kTypeCount + t) * kUB];
      bool anyQuantity = false;
      for (int p = isRoot ? 0 : g * kPerGroup; p < (isRoot ? kPositions : (g + 1) * kPerGroup); ++p)
        anyQuantity = anyQuantity || f.quantity[static_cast<std::size_t>(p) * kTypeCount + t] >= 0;
      if (!anyQuantity) continue;
      for (int u = 0; u < kUnits; ++u) {
        ZRVergabeEinheit* unit = s.units[static_cast<std::size_t>(u)];
        for (int b = 0; b < kBidders; ++b) {
          ZRVergabeBieter* bidder = s.bidders[static_cast<std::size_t>(u)][static_cast<std::size_t>(b)];
          const std::size_t k = static_cast<std::size_t>(u) * kBidders + b;
          const ZRExtendedNumber gp = item->GetNuGP(1, kTypes[t], unit, bidder);
          if (gp.IsEmpty() || !Near(gp.GetRawValue(), sum[k])) return false;
          const ZRExtendedNumber r = item->GetNuBieterRangfolge(1, kTypes[t], unit, bidder);
          if (r.IsEmpty() || static_cast<int>(r.GetRawValue()) != rank[k]) return false;
        }
        if (!isRoot) continue;
        ZRPtrArray<ZRVergabeBieter*> cheapest;
        unit->GetGuenstigteRealeBieter(kTypes[t], cheapest);
        int expected = 0;
        for (int b = 0; b < kBidders; ++b) {
          if (!tr.cheapest[static_cast<std::size_t>(t) * kUB + static_cast<std::size_t>(u) * kBidders + b]) continue;
          ++expected;
          if (cheapest.Find(s.bidders[static_cast<std::size_t>(u)][static_cast<std::size_t>(b)]) < 0) return false;
        }
        if (expected == 0 || cheapest.GetSize() != expected) return false;
      }
    }
  }
  return true;
}

void BM_NuTreeCalc(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  NuCalcBenchLv s;
  BuildLv(s);
  if (s.lv->IsAuftragsPhase() != 1 || s.lv->GetMengenTyp() != 1) {
    state.SkipWithError("the LV did not reach its order phase");
    return;
  }
  ZRLVCalculations* calcs = &SharedNULVCalculations();
  Flat flat = MakeFlat(s);
  FlatTree tree = MakeFlatTree(s, *calcs);
  int categories = 0;
  for (long c : tree.cats) categories += (tree.mask[1] & c) ? 1 : 0;
  if (categories == 0) {
    state.SkipWithError("the positions' price mask is empty: the groups would sum nothing");
    return;
  }
  const auto f0 = Clock::now();
  ModelTreeRun(s, calcs);
  const double first = Seconds(f0, Clock::now());
  double model = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ModelTreeRun(s, calcs);
    const auto t1 = Clock::now();
    FlatRun(flat);
    FlatTreeRun(flat, tree);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(tree.rootSum.data());
    if (!Agree(s, flat) || !AgreeTree(s, flat, tree)) {
      state.SkipWithError("the tree calculation differs from the baseline");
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
    state.counters["categories"] = categories;
  }
}

// ---- position counters of one bidder ------------------------------------------------------------

void BM_NuPosCounterOne(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  NuCalcBenchLv s;
  BuildLv(s);
  ModelRun(s);
  ZRVergabeEinheit* unit = s.units[0];
  ZRVergabeBieter* bidder = s.bidders[0][3];
  ZRPtrArray<ZRLVNUPosition*> all;
  for (ZRLVNUPosition* p : s.positions) all.Add(p);
  auto counts = [bidder] {
    std::vector<int> out;
    for (long id : {15593L, 15594L, 17777L, 22040L, 22041L}) out.push_back(bidder->GetPosCounter(id));
    return out;
  };
  const auto f0 = Clock::now();
  bidder->CalcPosCounter(nullptr, all);
  const double full = Seconds(f0, Clock::now());
  const std::vector<int> before = counts();
  constexpr int kChanged = 500;
  double single = 0;
  long calls = 0;
  int mark = 3;
  for (auto _ : state) {
    // Withdraw (3) a spread of positions, then give them back (0), each
    // change followed by the update of that position alone.
    for (int pass = 0; pass < 2; ++pass, mark = mark == 3 ? 0 : 3) {
      for (int i = 0; i < kChanged; ++i) {
        ZRLVNUPosition* p = s.positions[static_cast<std::size_t>(i) * (kPositions / kChanged)];
        p->SetNuKennzeichen(mark, unit, bidder);
        const auto t0 = Clock::now();
        bidder->CalcPosCounter(p, all);
        single += Seconds(t0, Clock::now());
        ++calls;
      }
      const std::vector<int> updated = counts();
      bidder->CalcPosCounter(nullptr, all);
      if (counts() != updated || (mark == 0 && updated != before) || (mark == 3 && updated[4] != before[4] + kChanged)) {
        state.SkipWithError("the counters updated per position differ from a full run's");
        return;
      }
    }
  }
  if (calls > 0) {
    state.counters["one_position_us"] = single / static_cast<double>(calls) * 1e6;
    state.counters["full_run_us"] = full * 1e6;
  }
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
BENCHMARK(BM_NuTreeCalc)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NuPosCounterOne)->Iterations(2)->Unit(benchmark::kMillisecond);
