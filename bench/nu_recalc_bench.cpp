// The recalculation of a subcontractor LV and the lump-sum alignment of its
// award units.
//
// BM_NuMustRecalc: an LV of 5,000 positions in 100 groups and four award
// units that all apportion their bidders' extra costs into the effective
// prices (5 bidders each; every position in one unit, priced by its
// bidders; one extra-cost position per unit). Every round runs the LV's
// MustRecalc (the base pass, the units' bidders, the one further pass the
// units ask for, the lump-sum alignment) and, in the same round, one plain
// recalculation of the same LV (the base pass alone). Counters: milliseconds
// of both and their ratio (goal: within 2.5x). A round fails when a bidder's
// extra costs differ from its extra-cost position, or a sampled total is not
// its effective price (above the unit price: it carries extras) times the
// quantity.
//
// BM_NuMustRecalcConditions: the same LV without apportioning, its bidders
// with discounts and changing prices: MustRecalc against one plain
// recalculation; it fails when the root's ranks or the units' cheapest
// bidders do not follow the totals the bidders show.
//
// BM_NuRecalcPauschAngl: one unit of 2,000 positions, 200 lump sums of 9
// positions each for each of 5 bidders, aligned to a sixth bidder. The
// unit's RecalcPauschAngl for all bidders against a plain loop over flat
// arrays that computes the same alignments; a round fails when a sampled
// alignment differs.
//
// BM_NuCalcNachtrag: the LV of BM_NuMustRecalc in its order phase, unit 0
// awarded, 500 of its positions in 50 supplements of 4 claim types. The
// LV's CalcNachtrag (which recalculates only the subtrees of the supplement
// positions, once per sum kind) against a plain loop over flat arrays of the
// supplement positions' unit prices and quantities that computes each
// position's total (unit price times quantity) and its re-measured value
// (unit price times the re-measured quantity) and sums both per supplement
// and claim type; a round fails when a supplement's sum of either differs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLvNuGeneralie.h"

namespace fs = std::filesystem;

namespace nu_recalc_bench {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

struct BenchLv {
  fs::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVNachUnternehmer* lv = nullptr;
  std::vector<ZRVergabeEinheit*> units;
  std::vector<std::vector<ZRVergabeBieter*>> bidders;
  std::vector<ZRLVNUPosition*> positions;
  ~BenchLv() {
    if (lv) lv->Delete();
    db.reset();
    fs::remove_all(dir);
  }
};

void OpenLv(BenchLv& s, const char* name, int unitCount, int bidderCount) {
  s.dir = fs::temp_directory_path() / (std::string("korvel-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(s.dir);
  fs::create_directories(s.dir);
  s.db = ZRDatabase::Open(ZRString((s.dir / "nu.korvel").string()), ZRDatabase::ZRDB_CREATE);
  s.lv = new ZRLVNachUnternehmer;
  s.lv->IncrRefCounter();
  s.db->GetNewObjectId(s.lv);
  s.lv->SetName("NU");
  // Loading the item tree loads the award trees (with the default unit).
  s.lv->GetLVItemTree();
  ZRVergabeEinheitTree* unitTree = s.lv->GetVergabeTree();
  while (static_cast<int>(s.units.size()) < unitCount) {
    auto* unit = new ZRVergabeEinheit;
    unitTree->AddChildNode(unitTree->GetRoot(), unit);
    s.units.push_back(unit);
  }
  s.units.resize(static_cast<size_t>(unitCount));
  s.bidders.resize(static_cast<size_t>(unitCount));
  for (int u = 0; u < unitCount; ++u) {
    ZRVergabeEinheit* unit = s.units[static_cast<size_t>(u)];
    for (int b = 0; b < bidderCount; ++b) {
      ZRVergabeBieter* bidder = s.lv->CreateNewVergabeBieter(unit, unit->GetVergabeBieter());
      bidder->SetReal(1);
      bidder->SetActive(1);
      s.bidders[static_cast<size_t>(u)].push_back(bidder);
    }
  }
}

ZRLVNUPosition* AddPosition(BenchLv& s, ZRLVItem* parent, double quantity) {
  auto* pos = new ZRLVNUPosition;
  s.lv->GetLVItemTree()->AddChild(parent, pos);
  s.lv->GetLeistItemAggr().Add(pos);
  pos->SetLVMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
  s.positions.push_back(pos);
  return pos;
}

// ---- MustRecalc -----------------------------------------------------------------------------------

constexpr int kGroups = 100;
constexpr int kPerGroup = 50;
constexpr int kUnits = 4;
constexpr int kBidders = 5;

double Price(int p, int b) { return 10 + (p * 7 + b * 5) % 41 * 0.25; }
double Quantity(int p) { return 1 + p % 17; }
double Extra(int u, int b) { return 500 + 25 * u + 10 * b; }

void BuildRecalcLv(BenchLv& s, bool apportion = true) {
  OpenLv(s, apportion ? "nu-recalc-bench" : "nu-recalc-conditions-bench", kUnits, kBidders);
  ZRLVItemTree* tree = s.lv->GetLVItemTree();
  ZRLVItem* root = tree->GetRootItem();
  for (int u = 0; u < kUnits; ++u) s.units[static_cast<size_t>(u)]->SetEffPreisZusatzkostenUmlage(apportion ? 1 : 0);
  for (int g = 0; g < kGroups; ++g) {
    auto* group = new ZRLVNUGroup;
    tree->AddChild(root, group);
    s.lv->GetLeistItemAggr().Add(group);
    for (int i = 0; i < kPerGroup; ++i) {
      const int p = g * kPerGroup + i;
      const int u = p % kUnits;
      ZRVergabeEinheit* unit = s.units[static_cast<size_t>(u)];
      ZRLVNUPosition* pos = AddPosition(s, group, Quantity(p));
      pos->AddToVergabeEinheit(unit);
      // The first position of each unit carries its bidders' extra costs.
      const bool extra = p < kUnits;
      if (extra) pos->SetNuKennzeichen(7, nullptr, nullptr);
      for (int b = 0; b < kBidders; ++b)
        pos->SetNuEP(Eur(extra ? Extra(u, b) / Quantity(p) : Price(p, b)), unit,
                     s.bidders[static_cast<size_t>(u)][static_cast<size_t>(b)]);
    }
  }
}

bool RecalcAgrees(BenchLv& s) {
  for (int u = 0; u < kUnits; ++u)
    for (int b = 0; b < kBidders; ++b) {
      const ZRExtendedNumber x = s.bidders[static_cast<size_t>(u)][static_cast<size_t>(b)]->GetZusatzkosten();
      if (x.IsEmpty() || !Near(x.GetRawValue(), Extra(u, b))) return false;
    }
  // Each sampled total is its effective price (the unit price with its
  // share of the extra costs) times the quantity.
  for (int p = kUnits; p < static_cast<int>(s.positions.size()); p += 97) {
    const int u = p % kUnits;
    ZRLVNUPosition* pos = s.positions[static_cast<size_t>(p)];
    for (int b = 0; b < kBidders; ++b) {
      ZRVergabeEinheit* unit = s.units[static_cast<size_t>(u)];
      ZRVergabeBieter* bidder = s.bidders[static_cast<size_t>(u)][static_cast<size_t>(b)];
      const ZRExtendedNumber gp = pos->GetNuGP(1, 0, unit, bidder);
      const ZRExtendedNumber eff = pos->GetNuEPeffektiv(1, 0, unit, bidder);
      if (gp.IsEmpty() || eff.IsEmpty() || !(eff.GetRawValue() > Price(p, b))) return false;
      if (std::fabs(gp.GetRawValue() - eff.GetRawValue() * Quantity(p)) > 0.01) return false;
    }
  }
  return true;
}

// Rounds of the LV's MustRecalc, each checked by `agrees`, against one plain
// recalculation of the same LV in the same round; `prepare` changes the LV
// before a round (untimed). Counters: milliseconds of both and their ratio.
template <class Prepare, class Agrees>
void RecalcAgainstPlain(benchmark::State& state, BenchLv& s, Prepare prepare, Agrees agrees, const char* error) {
  double model = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    prepare(rounds);
    const auto t0 = Clock::now();
    s.lv->MustRecalc(s.lv, 0, nullptr);
    const auto t1 = Clock::now();
    if (!agrees(s)) {
      state.SkipWithError(error);
      break;
    }
    const auto t2 = Clock::now();
    s.lv->ZRLV::MustRecalc(s.lv, 0, nullptr);
    const auto t3 = Clock::now();
    model += Seconds(t0, t1);
    plain += Seconds(t2, t3);
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["model_ms"] = model / rounds * 1e3;
    state.counters["plain_ms"] = plain / rounds * 1e3;
    state.counters["ratio"] = plain > 0 ? model / plain : 0;
  }
}

void BM_NuMustRecalc(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  BenchLv s;
  BuildRecalcLv(s);
  s.lv->MustRecalc(s.lv, 0, nullptr);
  RecalcAgainstPlain(state, s, [](int) {}, RecalcAgrees, "the recalculation gives other values");
}
BENCHMARK(BM_NuMustRecalc)->Unit(benchmark::kMillisecond)->Iterations(5);

// The bidders' discounts of a unit: the dearest bidder gets the largest, so
// that its total with conditions may rank it first.
double Discount(int b) { return 0.02 * b; }

// Every real bidder of every unit is ranked by its total with conditions and
// extra costs at the LV root, and the cheapest by that total is its unit's
// cheapest bidder.
bool RootRanksAgree(BenchLv& s) {
  auto* root = dynamic_cast<ZRLVNUGroup*>(s.lv->GetLVItemTree()->GetRootItem());
  if (!root) return false;
  for (int u = 0; u < kUnits; ++u) {
    ZRVergabeEinheit* unit = s.units[static_cast<size_t>(u)];
    const auto& bidders = s.bidders[static_cast<size_t>(u)];
    std::vector<double> totals;
    for (ZRVergabeBieter* b : bidders) {
      const ZRExtendedNumber gp = b->GetGP(1, 0);
      if (gp.IsEmpty()) return false;
      totals.push_back(gp.GetRawValue());
    }
    for (size_t b = 0; b < bidders.size(); ++b) {
      int rank = 1;
      for (double t : totals) rank += t < totals[b] ? 1 : 0;
      const ZRExtendedNumber r = root->GetNuBieterRangfolge(1, 0, unit, bidders[b]);
      if (r.IsEmpty() || static_cast<int>(r.GetRawValue()) != rank) return false;
    }
    ZRPtrArray<ZRVergabeBieter*> cheapest;
    unit->GetGuenstigteRealeBieter(0, cheapest);
    const size_t best = static_cast<size_t>(std::min_element(totals.begin(), totals.end()) - totals.begin());
    if (cheapest.GetSize() < 1 || cheapest[0] != bidders[best]) return false;
  }
  return true;
}

// BM_NuMustRecalcConditions: the LV of BM_NuMustRecalc whose units do not
// apportion anything, every bidder with a percentage discount. Its prices
// change before every round (one bidder's price of every position is raised
// and lowered in turn), so that the ranks at the root change with the
// totals. The LV's MustRecalc (one pass over the tree, the units' bidders,
// the root ranked by the totals with their conditions) against one plain
// recalculation of the same LV. A round fails when a root rank or a unit's
// cheapest bidder does not follow the totals the bidders show.
void BM_NuMustRecalcConditions(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  BenchLv s;
  BuildRecalcLv(s, false);
  for (int u = 0; u < kUnits; ++u)
    for (int b = 0; b < kBidders; ++b) {
      auto* discount = new ZRLvNuGeneralie;
      discount->SetBez("Nachlass");
      discount->SetProzent(ZRNumber(Discount(b)));
      s.bidders[static_cast<size_t>(u)][static_cast<size_t>(b)]->GetGeneralienAggr().Add(discount);
    }
  s.lv->MustRecalc(s.lv, 0, nullptr);
  // Bidder 0 becomes dear and cheap in turn.
  auto prepare = [&s](int round) {
    const double factor = round % 2 == 0 ? 1.3 : 0.7;
    for (int p = kUnits; p < static_cast<int>(s.positions.size()); ++p) {
      const int u = p % kUnits;
      s.positions[static_cast<size_t>(p)]->SetNuEP(Eur(Price(p, 0) * factor), s.units[static_cast<size_t>(u)],
                                                   s.bidders[static_cast<size_t>(u)][0]);
    }
  };
  RecalcAgainstPlain(state, s, prepare, RootRanksAgree, "the root ranks by other totals than the bidders show");
}
BENCHMARK(BM_NuMustRecalcConditions)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- RecalcPauschAngl --------------------------------------------------------------------------------

constexpr int kLumpSums = 200;
constexpr int kPerLumpSum = 9;
constexpr int kLumpBidders = 5;  // plus the reference bidder

double RefPrice(int p) { return 5 + p % 13; }
double LumpPrice(int l, int b) { return 800 + 3 * l + 40 * b; }

struct LumpFlat {
  std::vector<double> quantity;   // per position of a lump sum [l][i]
  std::vector<double> reference;  // [l][i]
  std::vector<double> lump;       // [l][b]
  std::vector<double> alignment;  // [l][b][i]
};

void BuildLumpLv(BenchLv& s, LumpFlat& f) {
  OpenLv(s, "nu-lump-bench", 1, kLumpBidders + 1);
  ZRVergabeEinheit* unit = s.units[0];
  const auto& bidders = s.bidders[0];
  ZRVergabeBieter* reference = bidders[kLumpBidders];
  ZRLVItemTree* tree = s.lv->GetLVItemTree();
  ZRLVItem* root = tree->GetRootItem();
  f.quantity.resize(static_cast<size_t>(kLumpSums) * kPerLumpSum);
  f.reference.resize(f.quantity.size());
  f.lump.resize(static_cast<size_t>(kLumpSums) * kLumpBidders);
  f.alignment.resize(static_cast<size_t>(kLumpSums) * kLumpBidders * kPerLumpSum);
  for (int l = 0; l < kLumpSums; ++l) {
    auto* group = new ZRLVNUGroup;
    tree->AddChild(root, group);
    s.lv->GetLeistItemAggr().Add(group);
    ZRLVNUPosition* L = AddPosition(s, group, 1);
    L->AddToVergabeEinheit(unit);
    std::vector<ZRLVNUPosition*> mine;
    for (int i = 0; i < kPerLumpSum; ++i) {
      const int p = l * kPerLumpSum + i;
      ZRLVNUPosition* pos = AddPosition(s, group, Quantity(p));
      pos->AddToVergabeEinheit(unit);
      pos->SetNuEP(Eur(RefPrice(p)), unit, reference);
      f.quantity[static_cast<size_t>(p)] = Quantity(p);
      f.reference[static_cast<size_t>(p)] = RefPrice(p);
      mine.push_back(pos);
    }
    for (int b = 0; b < kLumpBidders; ++b) {
      ZRVergabeBieter* B = bidders[static_cast<size_t>(b)];
      L->SetNuEP(Eur(LumpPrice(l, b)), unit, B);
      f.lump[static_cast<size_t>(l) * kLumpBidders + b] = LumpPrice(l, b);
      L->SetNuKennzeichen(4, unit, B);
      L->SetNuEPAngleichungRef(reference, unit, B);
      for (ZRLVNUPosition* pos : mine) pos->SetPauschalPos(L, unit, B);
    }
  }
}

// The alignment of each apportioned position: its share of the lump sum by
// the reference prices (the bidder prices none of them itself).
void LumpFlatRun(LumpFlat& f) {
  for (int l = 0; l < kLumpSums; ++l) {
    const double* q = &f.quantity[static_cast<size_t>(l) * kPerLumpSum];
    const double* r = &f.reference[static_cast<size_t>(l) * kPerLumpSum];
    double d = 0;
    for (int i = 0; i < kPerLumpSum; ++i) d += q[i] * r[i];
    for (int b = 0; b < kLumpBidders; ++b) {
      const double t = f.lump[static_cast<size_t>(l) * kLumpBidders + b];
      double* x = &f.alignment[(static_cast<size_t>(l) * kLumpBidders + b) * kPerLumpSum];
      for (int i = 0; i < kPerLumpSum; ++i) x[i] = d != 0 ? r[i] * t / d : r[i];
    }
  }
}

bool LumpAgrees(BenchLv& s, const LumpFlat& f) {
  ZRVergabeEinheit* unit = s.units[0];
  for (int l = 0; l < kLumpSums; l += 7)
    for (int b = 0; b < kLumpBidders; ++b)
      for (int i = 0; i < kPerLumpSum; i += 4) {
        ZRLVNUPosition* pos = s.positions[static_cast<size_t>(l) * (kPerLumpSum + 1) + 1 + static_cast<size_t>(i)];
        ZRVergabeAnsatz* parent = nullptr;
        ZRVergabeAnsatz* a = pos->GetVergabeAnsatz(unit, s.bidders[0][static_cast<size_t>(b)], parent);
        if (!a) return false;
        const ZRNumber x = a->GetNuEPAngleichung().GetValue();
        const double want = f.alignment[(static_cast<size_t>(l) * kLumpBidders + b) * kPerLumpSum + i];
        if (x.IsEmpty() || !Near(x.GetRawValue(), want)) return false;
      }
  return true;
}

void BM_NuRecalcPauschAngl(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  BenchLv s;
  LumpFlat flat;
  BuildLumpLv(s, flat);
  for (ZRLVNUPosition* pos : s.positions) pos->CalcNuLVItem(nullptr, 0);
  double model = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool done = s.units[0]->RecalcPauschAngl(nullptr, nullptr, nullptr, true);
    const auto t1 = Clock::now();
    LumpFlatRun(flat);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(flat.alignment.data());
    if (!done || !LumpAgrees(s, flat)) {
      state.SkipWithError("the alignment differs from the baseline");
      break;
    }
    model += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["model_ms"] = model / rounds * 1e3;
    state.counters["plain_ms"] = plain / rounds * 1e3;
    state.counters["ratio"] = plain > 0 ? model / plain : 0;
  }
}
BENCHMARK(BM_NuRecalcPauschAngl)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- CalcNachtrag -----------------------------------------------------------------------------------

constexpr int kSupplements = 50;
constexpr int kSupplementPositions = 500;
constexpr int kClaims = 4;

void BM_NuCalcNachtrag(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  BenchLv s;
  BuildRecalcLv(s);
  s.lv->SetAuftragsPhase(1);
  ZRVergabeEinheit* unit = s.units[0];
  ZRVergabeBieter* award = unit->GetVergabeBieter();
  s.bidders[0][0]->SetVergabeDone(1);
  award->SetReal(1);
  award->SetActive(1);
  award->SetVergabeDone(1);
  std::vector<ZRAnspruchsart*> claims;
  for (int c = 0; c < kClaims; ++c) {
    auto* claim = new ZRAnspruchsart;
    claim->IncrRefCounter();
    claim->SetKey(ZRString("C") + ZRString(std::to_string(c)));
    claims.push_back(claim);
  }
  std::vector<ZRNuNachtragItem*> supplements;
  for (int n = 0; n < kSupplements; ++n) {
    ZRNuNachtragItem* supplement = s.lv->CreateNachtrag();
    supplement->SetAePtr(unit);
    supplement->SetStatus(0x10000);
    supplements.push_back(supplement);
    s.lv->AddNachtrag(supplement, -1);
  }
  // Flat arrays: per supplement position its supplement, claim, unit price
  // and quantities (the LV's quantity type and the re-measured one; NaN: none).
  std::vector<int> flatSupplement, flatClaim;
  std::vector<double> flatPrice, flatQuantity, flatReQuantity;
  std::vector<double> flatSums(static_cast<size_t>(kSupplements) * kClaims), flatReSums(flatSums.size());
  std::vector<ZRLVNUPosition*> chosen;
  for (int p = kUnits; static_cast<int>(chosen.size()) < kSupplementPositions; p += kUnits) {
    ZRLVNUPosition* pos = s.positions[static_cast<size_t>(p)];
    const int n = static_cast<int>(chosen.size()) % kSupplements;
    const int c = static_cast<int>(chosen.size()) % kClaims;
    pos->SetNuEP(Eur(Price(p, 0)), unit, award);
    pos->SetNachtragItem(supplements[static_cast<size_t>(n)]);
    pos->SetAnspruchsArt(claims[static_cast<size_t>(c)]);
    flatSupplement.push_back(n);
    flatClaim.push_back(c);
    flatPrice.push_back(Price(p, 0));
    chosen.push_back(pos);
  }
  if (s.lv->IsAuftragsPhase() != 1) {
    state.SkipWithError("the LV did not reach its order phase");
    return;
  }
  s.lv->MustRecalc(s.lv, 0, nullptr);
  const unsigned char qt = s.lv->GetMengenTyp();
  auto quantity = [](const ZRNumber& q) { return q.IsEmpty() ? std::nan("") : q.GetRawValue(); };
  for (ZRLVNUPosition* pos : chosen) {
    flatQuantity.push_back(quantity(ZRNumber(pos->GetMenge(qt))));
    flatReQuantity.push_back(quantity(ZRNumber(pos->GetMenge(4))));
  }
  // The sum of a supplement and claim as the LV holds it (NaN: none).
  auto held = [](const ZRLVSummenMap* map, ZRAnspruchsart* claim) {
    const ZRCurrencyNumber* got = map->FindValue(claim);
    return got && !got->GetValue().IsEmpty() ? got->GetValue().GetRawValue() : std::nan("");
  };
  auto agrees = [](double got, double want, bool any) { return any ? Near(got, want) : std::isnan(got) || got == 0; };

  double model = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    s.lv->CalcNachtrag();
    const auto t1 = Clock::now();
    std::fill(flatSums.begin(), flatSums.end(), 0.0);
    std::fill(flatReSums.begin(), flatReSums.end(), 0.0);
    std::vector<char> counted(flatSums.size(), 0);
    for (size_t i = 0; i < flatPrice.size(); ++i) {
      const size_t at = static_cast<size_t>(flatSupplement[i]) * kClaims + static_cast<size_t>(flatClaim[i]);
      counted[at] = 1;
      if (!std::isnan(flatQuantity[i])) flatSums[at] += flatPrice[i] * flatQuantity[i];
      if (!std::isnan(flatReQuantity[i])) flatReSums[at] += flatPrice[i] * flatReQuantity[i];
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(flatSums.data());
    benchmark::DoNotOptimize(flatReSums.data());
    bool same = true;
    for (int n = 0; n < kSupplements && same; ++n)
      for (int c = 0; c < kClaims && same; ++c) {
        const size_t at = static_cast<size_t>(n) * kClaims + static_cast<size_t>(c);
        ZRNuNachtragItem* supplement = supplements[static_cast<size_t>(n)];
        ZRAnspruchsart* claim = claims[static_cast<size_t>(c)];
        same = agrees(held(supplement->GetSummenGPMap(), claim), flatSums[at], counted[at] && flatSums[at] != 0) &&
               agrees(held(supplement->GetSummenReEpMap(), claim), flatReSums[at], counted[at] && flatReSums[at] != 0);
      }
    if (!same) {
      state.SkipWithError("the supplement totals differ from the baseline");
      break;
    }
    model += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["model_us_per_pos"] = model / rounds / kSupplementPositions * 1e6;
    state.counters["plain_us_per_pos"] = plain / rounds / kSupplementPositions * 1e6;
    state.counters["ratio"] = plain > 0 ? model / plain : 0;
  }
  for (ZRAnspruchsart* claim : claims) claim->Delete();
}
BENCHMARK(BM_NuCalcNachtrag)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace nu_recalc_bench
