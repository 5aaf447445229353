// The LV calculation run on an offer LV of 20,000 positions in 400 groups
// with 10 cost-estimate lines each (200,000 lines, 6 main cost types with
// allocations of 5 to 15 %, EUR and CHF), each next to a baseline in the same
// run:
//
// - full: a full recalculation (every mode and quantity type of the offer
//   kind: line values, costs per cost-type key, EKT sums with allocation,
//   unit and total prices of positions in KAW and contract currency, group
//   and LV price sums and totals per sum category). Baseline: what a careful
//   C programmer writes for the same result, on contiguous arrays: the line
//   values, costs per cost type and EP of each position once (the quantity
//   types share them, as the layer's memo shares them: quantity x rate x
//   factor per line summed per cost type, the allocation per main type and
//   per currency for the shares), then per quantity type GP = EP x quantity,
//   the contract-currency GP of the rounded EP and quantity rounded to two
//   decimals, costs times quantity into the group and the root, and the
//   totals added into flat per-category group sums (each set bit of the
//   position's price mask once, the category indices of all positions in one
//   array), then group totals into the root.
// - update: the actualisation of one position after a change of its
//   quantity (the position, its group, the root). Baseline: the same sums
//   for the changed position and its ancestors on the flat arrays (the
//   position's line values once, the sums per quantity type).
// - full with values over time: the same LV calculated with values over
//   evaluation intervals (the LV's flag and the time-line switch on, each
//   position on one of 20 schedule tasks with 12 intervals).
//
// Every run checks what it computed against the baseline: the number of
// positions with a total, the number of lines, each position's totals, the
// LV total per category (and over the intervals), and the LV's costs per
// cost type; a lost row or a wrong total ends the benchmark with an error.
//
// KORVEL_CALC_BENCH_DUMP=PATH writes the calculation dump of the LV (every
// computed value by the bits of its number) after the full runs to
// PATH.full (PATH.full-over-time), after the updates to PATH.update and
// after a full run that follows them to PATH.update-recalc, so that a change
// meant to keep every result is proved on this LV too, and the updates
// against a full run.
//
// Counters (thread CPU time): the ratio layer / baseline, the heap the LV with its calculated
// values holds per position, and the growth of the process's peak resident
// memory while the LV was built and first calculated, per position.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVCalcDump.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "support/ZRNumber.h"

namespace {

// The shape: 400 groups of 50 positions below the root unless the
// environment gives another (KORVEL_CALC_BENCH_GROUPS,
// KORVEL_CALC_BENCH_PER_GROUP, KORVEL_CALC_BENCH_TOP), so that
// the cost of a run and of an update can be read at several sizes.
int ShapeFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int v = text ? std::atoi(text) : 0;
  return v > 0 ? v : fallback;
}
const int kGroups = ShapeFromEnvironment("KORVEL_CALC_BENCH_GROUPS", 400);
const int kPositionsPerGroup = ShapeFromEnvironment("KORVEL_CALC_BENCH_PER_GROUP", 50);
const int kPositions = kGroups * kPositionsPerGroup;
// KORVEL_CALC_BENCH_TOP puts the groups into that many top groups below the
// root (an LV grown in depth); the flat side still adds the groups straight
// into the root, so it does less than the layer then.
const int kTopGroups = ShapeFromEnvironment("KORVEL_CALC_BENCH_TOP", 0);
constexpr int kLines = 10;
constexpr int kCostTypes = 6;
constexpr int kCategories = 15;
constexpr int kTasks = 20;
constexpr int kIntervals = 12;
constexpr double kChf = 1.25;
// The quantity types of an offer LV's run.
constexpr unsigned char kQuantityTypes[] = {0, 1, 6};

// The CPU time of this thread: the machine is shared, and what others run
// must not count against either side.
struct Clock {
  using time_point = double;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  }
};
double Seconds(Clock::time_point a, Clock::time_point b) { return b - a; }

// The application's commercial rounding, as the prices use it.
double Round(double v, int decimals) { return RoundToDecimals(v, decimals); }

long PeakRssBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss * 1024L;
}

class BenchOfferLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
  void CreateLVCalculations() override { SetLVCalculations(&m_calc); }

 private:
  ZRAngebotLVCalculations m_calc;
};

// The same sums on flat arrays.
struct Flat {
  double allocFactor[kCostTypes];  // 1 + allocation / 100 per main type
  int quantityDecimals = 3;        // of the LV
  std::vector<double> qty;         // per position
  // The category indices of each position's price mask, all positions in
  // one array: position p's are cats[catStart[p]] .. cats[catStart[p + 1] - 1].
  std::vector<int> cats;
  std::vector<size_t> catStart{0};
  double rateToKAW[2] = {1, kChf};  // per currency: EUR, CHF
  std::vector<double> lineQty;     // per line
  std::vector<double> rate;        // per line, in the line's currency
  std::vector<double> factor;      // per line
  std::vector<int> type;           // per line
  std::vector<int> chf;            // per line: 1 for a CHF line
  std::vector<double> posSum;      // per position x cost type
  std::vector<double> share;       // per position x currency: EP share
  std::vector<double> ep;          // per position
  std::vector<double> gp, gpv;     // per position
  std::vector<double> groupSum;    // per group x cost type: costs x quantity
  std::vector<double> groupPrice, groupPriceV;  // per group x category: price sums
  std::vector<double> groupTotal, groupTotalV;  // per group x category: totals
  std::vector<double> rootSum;                  // per cost type
  std::vector<double> rootTotal, rootTotalV;    // per category
};

struct Bench {
  BenchOfferLv* lv = nullptr;
  std::vector<ZRKostenart*> types;
  ZRLVRoot* root = nullptr;
  std::vector<ZRLVPosition*> positions;
  std::vector<std::unique_ptr<ZRTimeScheduleItem>> tasks;
  Flat flat;
  bool itl = false;
  long lines = 0;
  int spreadPositions = 0;  // positions whose total is spread over time
  double bytesPerPosition = 0;
  double peakBytesPerPosition = 0;
};

// The time-line switch for the runs of an LV with values over time, put back
// on every path.
class TimeLineSwitch {
 public:
  explicit TimeLineSwitch(bool on) : m_was(theConfiguration.WithZeitschiene()) {
    theConfiguration.Set("WithZeitschiene", on);
  }
  ~TimeLineSwitch() { theConfiguration.Set("WithZeitschiene", m_was); }
  TimeLineSwitch(const TimeLineSwitch&) = delete;
  TimeLineSwitch& operator=(const TimeLineSwitch&) = delete;

 private:
  bool m_was;
};

void SetUpProcess() {
  static const bool done = [] {
    korvel::host::SetResourceString(18110, "Berechnung");
    korvel::host::SetResourceString(13972, "Faktor");
    korvel::host::SetResourceString(13973, "Leistung");
    korvel::host::SetResourceString(13974, "Kostenart");
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChf));
    theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
    return true;
  }();
  (void)done;
}

Bench* MakeBench(bool itl) {
  SetUpProcess();
  TimeLineSwitch timeLine(itl);
  const long peakBefore = PeakRssBytes();
  const size_t before = mallinfo2().uordblks;
  auto* b = new Bench;
  b->itl = itl;
  b->lv = new BenchOfferLv;
  b->lv->SetCalculateValuesForITL(itl ? 1 : 0);
  std::vector<ZRKostenart*> types;
  for (int k = 0; k < kCostTypes; ++k) {
    auto* t = new ZRKostenart;
    t->SetKey(ZRString("K") + ZRString(std::to_string(k)));
    const double allocation = 5 + 2 * k;
    t->SetZuschlag(ZRFormulaNumber(ZRNumber(allocation)));
    b->flat.allocFactor[k] = 1 + allocation / 100;
    types.push_back(t);
    b->types.push_back(t);
  }
  if (itl) {
    for (int t = 0; t < kTasks; ++t) {
      auto task = std::make_unique<ZRTimeScheduleItem>();
      for (int i = 1; i <= kIntervals; ++i) task->GetDistributionWD()->SetWeight(t + i, ZRNumber(1 + i % 3));
      b->tasks.push_back(std::move(task));
    }
  }
  auto* tree = new ZRLVItemTree(b->lv);
  b->root = new ZRLVRoot;
  b->root->SetLv(b->lv);
  tree->SetRoot(b->root);
  b->lv->SetLVItemTree(tree);
  ZRLVCalculations* calcs = b->lv->GetLVCalculations();
  std::vector<ZRLVGroup*> tops;
  for (int t = 0; t < kTopGroups; ++t) {
    tops.push_back(new ZRLVGroup);
    tree->AddChild(b->root, tops.back());
  }
  for (int g = 0; g < kGroups; ++g) {
    auto* group = new ZRLVGroup;
    if (tops.empty()) tree->AddChild(b->root, group);
    else tree->AddChild(tops[static_cast<size_t>(g) * tops.size() / static_cast<size_t>(kGroups)], group);
    for (int p = 0; p < kPositionsPerGroup; ++p) {
      auto* pos = new ZRLVPosition;
      tree->AddChild(group, pos);
      const double q = 1 + (p % 7) + 0.125 * (p % 3);
      for (unsigned char qt : kQuantityTypes) pos->SetMenge(qt, ZRNumber(q), 0);
      if (itl) pos->SetTsItemPtr(b->tasks[static_cast<size_t>(p % kTasks)].get());
      b->flat.qty.push_back(q);
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      for (int l = 0; l < kLines; ++l) {
        auto* line = new ZRLVKostenAnsatzItem;
        const int k = l % kCostTypes;
        line->SetKostenArt(types[static_cast<size_t>(k)], 0);
        kas->AddChild(line);
        const double lq = 1 + l;
        const double rate = 10 + k + 0.37 * (p % 5);
        const bool chf = l % 5 == 4;
        line->SetMenge(ZRNumber(lq), 0);
        line->SetAnsatz(ZRCurrencyNumber(ZRNumber(rate), chf ? "CHF" : "EUR"), 0);
        line->SetFaktorType('F');
        line->SetFaktor(ZRFormulaNumber(ZRNumber(1)));
        b->flat.lineQty.push_back(lq);
        b->flat.rate.push_back(rate);
        b->flat.factor.push_back(1);
        b->flat.type.push_back(k);
        b->flat.chf.push_back(chf ? 1 : 0);
        ++b->lines;
      }
      // The categories the position's total goes into, as the strategy gives them.
      const long mask = calcs->GetSummationRelationPreise(pos->GetPosArtsAsString(), pos, 0);
      for (int c = 0; c < kCategories; ++c)
        if (mask & SumKatBitList[c]) b->flat.cats.push_back(c);
      b->flat.catStart.push_back(b->flat.cats.size());
      b->positions.push_back(pos);
    }
  }
  Flat& f = b->flat;
  f.quantityDecimals = b->lv->GetDecimalsMenge();
  f.posSum.assign(b->positions.size() * kCostTypes, 0);
  f.share.assign(b->positions.size() * 2, 0);
  f.ep.assign(b->positions.size(), 0);
  f.gp.assign(b->positions.size(), 0);
  f.gpv.assign(b->positions.size(), 0);
  f.groupSum.assign(kGroups * kCostTypes, 0);
  f.groupPrice.assign(kGroups * kCategories, 0);
  f.groupPriceV.assign(kGroups * kCategories, 0);
  f.groupTotal.assign(kGroups * kCategories, 0);
  f.groupTotalV.assign(kGroups * kCategories, 0);
  f.rootSum.assign(kCostTypes, 0);
  f.rootTotal.assign(kCategories, 0);
  f.rootTotalV.assign(kCategories, 0);
  b->lv->MustRecalc(b->lv, 5129, nullptr);
  b->bytesPerPosition = double(mallinfo2().uordblks - before) / double(b->positions.size());
  b->peakBytesPerPosition = double(PeakRssBytes() - peakBefore) / double(b->positions.size());
  return b;
}

Bench& TheBench() {
  static Bench* bench = MakeBench(false);
  return *bench;
}

Bench& TheBenchWithValuesOverTime() {
  static Bench* bench = MakeBench(true);
  return *bench;
}

// One position's line values: its costs per cost type, its EP shares per
// currency and its EP (the same for every quantity type).
void FlatPositionCosts(Flat& f, size_t p) {
  double* ps = &f.posSum[p * kCostTypes];
  double* sh = &f.share[p * 2];
  for (int k = 0; k < kCostTypes; ++k) ps[k] = 0;
  sh[0] = sh[1] = 0;
  for (int l = 0; l < kLines; ++l) {
    const size_t i = p * kLines + static_cast<size_t>(l);
    // Quantity x rate converted into KAW x factor, as a line is valued.
    const double value = f.lineQty[i] * (f.rate[i] * f.rateToKAW[f.chf[i]]) * f.factor[i];
    ps[f.type[i]] += value;
    sh[f.chf[i]] += value * f.allocFactor[f.type[i]];
  }
  double ep = 0;
  for (int k = 0; k < kCostTypes; ++k) ep += ps[k] * f.allocFactor[k];
  f.ep[p] = ep;
}

// One position's totals of a quantity type: GP and the contract-currency GP.
void FlatPositionTotals(Flat& f, size_t p) {
  const double q = f.qty[p];
  f.gp[p] = f.ep[p] * q;
  f.gpv[p] = Round(Round(f.ep[p], 2) * Round(q, f.quantityDecimals), 2);
}

// A group's totals from its price sums (factor 1), added into the root's.
void FlatGroupTotals(Flat& f, size_t g) {
  for (int c = 0; c < kCategories; ++c) {
    const size_t i = g * kCategories + static_cast<size_t>(c);
    f.groupTotal[i] = f.groupPrice[i] * 1.0;
    f.groupTotalV[i] = Round(f.groupPriceV[i] * 1.0, 2);
    f.rootTotal[static_cast<size_t>(c)] += f.groupTotal[i];
    f.rootTotalV[static_cast<size_t>(c)] += f.groupTotalV[i];
  }
}

// Takes a group's former totals out of the root's.
void FlatUngroupTotals(Flat& f, size_t g) {
  for (int c = 0; c < kCategories; ++c) {
    const size_t i = g * kCategories + static_cast<size_t>(c);
    f.rootTotal[static_cast<size_t>(c)] -= f.groupTotal[i];
    f.rootTotalV[static_cast<size_t>(c)] -= f.groupTotalV[i];
  }
}

// The flat full run: every position's line values once, then the totals and
// sums of each quantity type.
void FlatFull(Flat& f) {
  const size_t n = f.qty.size();
  for (size_t p = 0; p < n; ++p) FlatPositionCosts(f, p);
  for (size_t qt = 0; qt < std::size(kQuantityTypes); ++qt) {
    std::fill(f.groupSum.begin(), f.groupSum.end(), 0);
    std::fill(f.groupPrice.begin(), f.groupPrice.end(), 0);
    std::fill(f.groupPriceV.begin(), f.groupPriceV.end(), 0);
    std::fill(f.rootSum.begin(), f.rootSum.end(), 0);
    std::fill(f.rootTotal.begin(), f.rootTotal.end(), 0);
    std::fill(f.rootTotalV.begin(), f.rootTotalV.end(), 0);
    const int* cats = f.cats.data();
    const size_t* catStart = f.catStart.data();
    for (size_t p = 0; p < n; ++p) {
      FlatPositionTotals(f, p);
      const size_t g = p / size_t(kPositionsPerGroup);
      double* gs = &f.groupSum[g * kCostTypes];
      const double* ps = &f.posSum[p * kCostTypes];
      for (int k = 0; k < kCostTypes; ++k) gs[k] += ps[k] * f.qty[p];
      double* price = &f.groupPrice[g * kCategories];
      double* priceV = &f.groupPriceV[g * kCategories];
      for (size_t i = catStart[p]; i < catStart[p + 1]; ++i) {
        price[cats[i]] += f.gp[p];
        priceV[cats[i]] += Round(f.gpv[p], 2);
      }
    }
    for (size_t g = 0; g < size_t(kGroups); ++g) {
      for (int k = 0; k < kCostTypes; ++k) f.rootSum[static_cast<size_t>(k)] += f.groupSum[g * kCostTypes + k];
      FlatGroupTotals(f, g);
    }
  }
}

// The flat update of one position and its ancestors: the position's line
// values once, then the sums of each quantity type.
void FlatUpdate(Flat& f, size_t p, double q) {
  const size_t g = p / size_t(kPositionsPerGroup);
  double* ps = &f.posSum[p * kCostTypes];
  double* gs = &f.groupSum[g * kCostTypes];
  const int* cats = f.cats.data();
  const size_t from = f.catStart[p], to = f.catStart[p + 1];
  double* price = &f.groupPrice[g * kCategories];
  double* priceV = &f.groupPriceV[g * kCategories];
  // The sums held the position's former values: each type's pass takes out
  // what the sums hold of the position and adds its new values.
  double heldQty = f.qty[p];
  double heldSum[kCostTypes];
  for (int k = 0; k < kCostTypes; ++k) heldSum[k] = ps[k];
  double heldGp = f.gp[p], heldGpv = f.gpv[p];
  f.qty[p] = q;
  FlatPositionCosts(f, p);
  for (size_t qt = 0; qt < std::size(kQuantityTypes); ++qt) {
    for (int k = 0; k < kCostTypes; ++k) {
      gs[k] -= heldSum[k] * heldQty;
      f.rootSum[static_cast<size_t>(k)] -= heldSum[k] * heldQty;
    }
    for (size_t i = from; i < to; ++i) {
      price[cats[i]] -= heldGp;
      priceV[cats[i]] -= heldGpv;
    }
    FlatUngroupTotals(f, g);
    FlatPositionTotals(f, p);
    for (int k = 0; k < kCostTypes; ++k) {
      gs[k] += ps[k] * q;
      f.rootSum[static_cast<size_t>(k)] += ps[k] * q;
      heldSum[k] = ps[k];
    }
    for (size_t i = from; i < to; ++i) {
      price[cats[i]] += f.gp[p];
      priceV[cats[i]] += f.gpv[p];
    }
    FlatGroupTotals(f, g);
    heldQty = q;
    heldGp = f.gp[p];
    heldGpv = f.gpv[p];
  }
}

// What the layer computed, checked against the flat sums: every position
// priced, every line in place, the LV total of every category in KAW and in
// the contract currency. Empty when all holds, else what is wrong.
std::string Check(Bench& b) {
  int priced = 0;
  for (ZRLVPosition* p : b.positions)
    if (!p->GetGesamtPreis(1, 0).IsEmpty()) ++priced;
  if (priced != kPositions) return "positions with a total: " + std::to_string(priced);
  long lines = 0;
  for (ZRLVPosition* p : b.positions)
    if (ZRLVKostenAnsatzItem* t = p->GetRealKostenAnsatzTree()) lines += t->GetNumChilds();
  if (lines != b.lines || lines != long(kPositions) * kLines) return "lines: " + std::to_string(lines);
  for (size_t p = 0; p < b.positions.size(); ++p) {
    const ZRExtendedNumber gp = b.positions[p]->GetGesamtPreis(1, 0);
    const ZRNumber gpv = b.positions[p]->GetGesamtPreisVTW(1, 0).GetValue();
    if (std::fabs(gp.GetRawValue() - b.flat.gp[p]) > 1e-9 * std::max(1.0, std::fabs(b.flat.gp[p])) ||
        gpv.IsEmpty() || std::fabs(gpv.GetRawValue() - b.flat.gpv[p]) > 1e-9 * std::max(1.0, std::fabs(b.flat.gpv[p])))
      return "position " + std::to_string(p) + ": total " + std::to_string(gp.GetRawValue()) + " for " +
             std::to_string(b.flat.gp[p]) + ", in contract currency " + std::to_string(gpv.GetRawValue()) + " for " +
             std::to_string(b.flat.gpv[p]);
  }
  // With values over time a position's total spread over the intervals of
  // its task adds up to its total, as does the LV's (where they are spread).
  if (b.itl) {
    b.spreadPositions = 0;
    for (size_t p = 0; p < b.positions.size(); ++p) {
      const ZRLVIntervalTable* spread = b.positions[p]->GetDistributedGesamtPreisPerEvalIval(1, 0);
      if (!spread) continue;
      double sum = 0;
      for (int i = 0; i < spread->GetCount(); ++i) sum += spread->GetValueAt(i).GetRawValue();
      if (spread->GetCount() != kIntervals || std::fabs(sum - b.flat.gp[p]) > 1e-6 * b.flat.gp[p])
        return "position " + std::to_string(p) + ": total over time " + std::to_string(sum);
      ++b.spreadPositions;
    }
    const ZRLVIntervalTable* lvSpread = b.root->GetDistributedGesamtPreisPerEvalIval(1, 0);
    if (b.spreadPositions == kPositions) {
      if (!lvSpread) return "no LV total over time";
      double sum = 0;
      for (int i = 0; i < lvSpread->GetCount(); ++i) sum += lvSpread->GetValueAt(i).GetRawValue();
      if (std::fabs(sum - b.flat.rootTotal[0]) > 1e-6 * b.flat.rootTotal[0])
        return "LV total over time: " + std::to_string(sum);
    }
  }
  for (int c = 0; c < kCategories; ++c) {
    const int cat = static_cast<int>(SumKatBitList[c]);
    const double want = b.flat.rootTotal[static_cast<size_t>(c)];
    const ZRExtendedNumber got = b.root->GetGesamtPreis(cat, 0);
    const double have = got.IsEmpty() ? 0 : got.GetRawValue();
    if (std::fabs(have - want) > 1e-9 * std::max(1.0, std::fabs(want)))
      return "LV total of category " + std::to_string(cat) + ": " + std::to_string(have) + " for " +
             std::to_string(want);
    const double wantV = b.flat.rootTotalV[static_cast<size_t>(c)];
    const ZRCurrencyNumber gotV = b.root->GetGesamtPreisVTW(cat, 0);
    const double haveV = gotV.GetValue().IsEmpty() ? 0 : gotV.GetValue().GetRawValue();
    if (std::fabs(haveV - wantV) > 0.005 + 1e-9 * std::fabs(wantV))
      return "LV total in contract currency of category " + std::to_string(cat) + ": " + std::to_string(haveV) +
             " for " + std::to_string(wantV);
  }
  // The LV's costs per main cost type: every position's costs times its quantity.
  ZRLVKostenTable* costs = b.root->GetKosten(1, 0);
  if (!costs) return "no LV costs";
  for (int k = 0; k < kCostTypes; ++k) {
    const ZRExtendedNumber* got = costs->FindValue(ZRLVKostenartKey(b.types[static_cast<size_t>(k)], nullptr, ZRString()));
    const double want = b.flat.rootSum[static_cast<size_t>(k)];
    if (!got || got->IsEmpty() || std::fabs(got->GetRawValue() - want) > 1e-9 * std::max(1.0, std::fabs(want)))
      return "LV costs of cost type " + std::to_string(k) + ": " + std::to_string(got && !got->IsEmpty() ? got->GetRawValue() : 0) +
             " for " + std::to_string(want);
  }
  if (b.flat.rootTotal[0] <= 0) return "no LV total";
  return {};
}

// The calculation dump of the LV into the file the environment names, with
// the suffix; nothing without KORVEL_CALC_BENCH_DUMP.
void WriteDump(Bench& b, const char* suffix) {
  const char* path = std::getenv("KORVEL_CALC_BENCH_DUMP");
  if (!path || !*path) return;
  std::string dump;
  korvel::AppendCalcDump(*b.lv, dump);
  std::ofstream(std::string(path) + suffix, std::ios::binary) << dump;
}

void RunFull(benchmark::State& state, Bench& b) {
  TimeLineSwitch timeLine(b.itl);
  double layer = 0, flat = 0;
  long heapGrowth = 0;
  for (auto _ : state) {
    const size_t heapBefore = mallinfo2().uordblks;
    const auto t0 = Clock::now();
    b.lv->MustRecalc(b.lv, 5129, nullptr);
    const auto t1 = Clock::now();
    heapGrowth = std::max(heapGrowth, long(mallinfo2().uordblks) - long(heapBefore));
    FlatFull(b.flat);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(b.flat.rootTotal.data());
    layer += Seconds(t0, t1);
    flat += Seconds(t1, t2);
    state.PauseTiming();
    const std::string wrong = Check(b);
    state.ResumeTiming();
    if (!wrong.empty()) {
      state.SkipWithError(wrong.c_str());
      break;
    }
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["layer_s"] = layer / n;
  state.counters["baseline_s"] = flat / n;
  state.counters["ratio"] = flat > 0 ? layer / flat : 0;
  state.counters["heap_bytes_per_position"] = b.bytesPerPosition;
  state.counters["peak_rss_bytes_per_position"] = b.peakBytesPerPosition;
  // What a repeated run leaves on the heap (0 when it reuses every map).
  state.counters["heap_growth_per_run_bytes"] = double(heapGrowth);
  if (b.itl) state.counters["positions_with_total_over_time"] = b.spreadPositions;
  WriteDump(b, b.itl ? ".full-over-time" : ".full");
}

void BM_CalcRunFull(benchmark::State& state) { RunFull(state, TheBench()); }
BENCHMARK(BM_CalcRunFull)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CalcRunFullWithValuesOverTime(benchmark::State& state) { RunFull(state, TheBenchWithValuesOverTime()); }
BENCHMARK(BM_CalcRunFullWithValuesOverTime)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CalcRunUpdateOnePosition(benchmark::State& state) {
  Bench& b = TheBench();
  // The flat sums start from the layer's state.
  FlatFull(b.flat);
  double layer = 0, flat = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t p = (i++ * 7919) % b.positions.size();
    const double q = 2 + double(i % 5) + 0.25;
    const auto t0 = Clock::now();
    for (unsigned char qt : kQuantityTypes) b.positions[p]->SetMenge(qt, ZRNumber(q), 0);
    b.lv->MustActualizeKostenAndMengen(b.lv, 5674, b.positions[p]);
    const auto t1 = Clock::now();
    FlatUpdate(b.flat, p, q);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(b.flat.rootTotal.data());
    layer += Seconds(t0, t1);
    flat += Seconds(t1, t2);
  }
  const std::string wrong = Check(b);
  if (!wrong.empty()) state.SkipWithError(wrong.c_str());
  if (std::getenv("KORVEL_CALC_BENCH_DUMP")) {
    // The updates must leave what a full run computes from the same input.
    WriteDump(b, ".update");
    b.lv->MustRecalc(b.lv, 5129, nullptr);
    WriteDump(b, ".update-recalc");
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["layer_ms"] = 1000 * layer / n;
  state.counters["baseline_ms"] = 1000 * flat / n;
  state.counters["ratio"] = flat > 0 ? layer / flat : 0;
}
BENCHMARK(BM_CalcRunUpdateOnePosition)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
