// Reads of the per-bidder columns of the subcontractor LV's field interface:
// 20,000 subcontractor positions in 400 groups, an active award unit with 10
// real bidders, and the twelve number columns of every bidder (unit price,
// factor, price with factor, in the contract currency, totals, effective and
// total unit price, alignment, differences and quantity) of every position
// through GetFieldValue, next to the same item getters called directly in
// the same run.
//
// Counters: ns per read through the interface and directly, their ratio (goal
// within 3x), and the heap bytes a read leaves allocated (goal 0).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

namespace {

// These sizes set the work of one iteration: 400 groups of 50 positions, 10 bidders and 12 columns
// make 2,400,000 reads on either road, and both result vectors hold that many doubles.
constexpr int kNuGroups = 400;
constexpr int kNuPositionsPerGroup = 50;
constexpr int kNuBidders = 10;
// Each number is the field id of bidder 0 in one column; the bidder's number is added to it, so
// 77300 + 4 asks for column 77300 of bidder 4. The nearest bases lie 100 apart, so with 100
// bidders or more the ids would run into the next column. A new base also needs its own case in
// NuDirect, or it is read there as the quantity.
constexpr unsigned kNuBlocks[] = {77000, 77100, 77200, 78600, 78700, 78500, 77800, 77900, 77300, 77400, 77500, 76900};

using NuClock = std::chrono::steady_clock;
double NuSeconds(NuClock::time_point a, NuClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

class BenchBidder : public ZRVergabeBieter {
 public:
  explicit BenchBidder(int i) : index(i) {}
  int index;
  int IsReal() override { return 1; }
  int GetType() override { return TYPE_REAL; }
};

class BenchUnit : public ZRVergabeEinheit {
 public:
  std::vector<ZRVergabeBieter*> bidders;
  // The unit names itself as the active one, so no selection has to be stored for the benchmark.
  ZRVergabeEinheit* GetVergabeEinheitActive() override { return this; }
  using ZRVergabeEinheit::GetBieter;
  ZRVergabeBieter* GetBieter(int n) override {
    // The bidders live in the plain vector, not in a bidder tree. A number out of range gives
    // null, which the value getters of BenchNuPos can't take.
    return n >= 0 && n < static_cast<int>(bidders.size()) ? bidders[static_cast<size_t>(n)] : nullptr;
  }
};

// A subcontractor position whose values per bidder are stored in arrays.
class BenchNuPos : public ZRLVPosition, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;
  double base = 0;
  // The cast is unchecked: every bidder handed to the getters must be a BenchBidder and not null.
  static int Of(B b) { return static_cast<BenchBidder*>(b)->index; }
  // Values are computed on each call as base + 10 * bidder + column. With base 1, bidder 3 and
  // column 7 this gives 1 + 30 + 7 = 38. Column numbers stay below 10, so within one position no
  // two pairs of bidder and column share a value, and a mixed-up column or bidder shows in the
  // comparison.
  ZRExtendedCurrencyNumber Amount(B b, int column) const {
    ZRExtendedCurrencyNumber v(ZRNumber(base + 10 * Of(b) + column), "EUR");
    v.SetStatus(ZRStatusOwn);
    return v;
  }
  int IsLVNUItemPosition() override { return 1; }
  ZRExtendedCurrencyNumber GetNuEP(int, QT, AE, B b) override { return Amount(b, 0); }
  ZRFormulaNumber GetNuAAF(AE, B b) override { return ZRFormulaNumber(Value(b, 1)); }
  ZRExtendedNumber GetNuEPmitAAF(int, QT, AE, B b) override { return Value(b, 2); }
  // Index 1 gives the plain total; any other index, such as the 16384 NuDirect passes for column
  // 78700, gives a different value, so a wrong index is noticed.
  ZRExtendedNumber GetNuGP(int index, QT, AE, B b) override { return Value(b, index == 1 ? 3 : 4); }
  ZRExtendedNumber GetNuEPeffektiv(int, QT, AE, B b) override { return Value(b, 5); }
  ZRExtendedCurrencyNumber GetNuEPAngleichung(AE, B b) override { return Amount(b, 6); }
  ZRExtendedCurrencyNumber GetNuEPGesamt(AE, B b) override { return Amount(b, 7); }
  ZRExtendedNumber GetNuDeltaProzent(int, QT, AE, B b, B) override { return Value(b, 8); }
  ZRExtendedNumber GetNuDeltaGP(int, QT, AE, B b, B) override { return Value(b, 9); }
  ZRExtendedNumber GetNuBieterMenge(AE, B b) override { return Value(b, 1.5); }
  ZRVergabeAnsatz* GetVergabeAnsatz(AE, B, ZRVergabeAnsatz*&) override { return nullptr; }

 private:
  // The column is a double here because the quantity uses 1.5, which keeps it apart from the
  // whole-numbered columns.
  ZRExtendedNumber Value(B b, double column) const {
    ZRExtendedNumber v(ZRNumber(base + 10 * Of(b) + column));
    v.SetStatus(ZRStatusOwn);
    return v;
  }
};

struct NuBench {
  ZRLVNachUnternehmer* lv = nullptr;
  BenchUnit* unit = nullptr;
  std::vector<BenchNuPos*> positions;
};

// Built once on the first call and then shared by all iterations; it is never freed. The benchmark
// calls it before its loop, so building stays out of the measured times.
NuBench& TheNuBench() {
  static NuBench* bench = [] {
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    auto* b = new NuBench;
    b->lv = new ZRLVNachUnternehmer;
    auto* tree = new ZRLVItemTree(b->lv);
    auto* root = new ZRLVRoot;
    root->SetLv(b->lv);
    tree->SetRoot(root);
    b->lv->SetLVItemTree(tree);
    auto* unitRoot = new ZRVergabeEinheitRoot;
    b->lv->GetVergabeTree()->SetRoot(unitRoot);
    b->unit = new BenchUnit;
    b->lv->GetVergabeTree()->AddChildNode(unitRoot, b->unit);
    for (int i = 0; i < kNuBidders; ++i) b->unit->bidders.push_back(new BenchBidder(i));
    for (int g = 0; g < kNuGroups; ++g) {
      auto* group = new ZRLVNUGroup;
      tree->AddChild(root, group);
      for (int p = 0; p < kNuPositionsPerGroup; ++p) {
        auto* pos = new BenchNuPos;
        // Starting at 1 keeps every base above zero, which lets the check treat a zero as a failed
        // read. Group 2, position 14 gets 1 + 1000 * 1 + 2 = 1003; positions 13 apart in a group
        // share a base.
        pos->base = 1 + 1000.0 * (p % 13) + g;
        tree->AddChild(group, pos);
        b->positions.push_back(pos);
      }
    }
    // Comes last, once the item tree, the award unit and its bidders are in place.
    b->lv->CreateInterfaceObjects();
    return b;
  }();
  return *bench;
}

// The direct read of a column, as a careful caller would write it.
double NuDirect(BenchNuPos* pos, ZRVergabeEinheit* unit, ZRVergabeBieter* b, unsigned block, unsigned char qt) {
  switch (block) {
    case 77000: return pos->GetNuEP(1, qt, unit, b).GetValue().ToDouble();
    case 77100: return pos->GetNuAAF(unit, b).ToDouble();
    case 77200: return pos->GetNuEPmitAAF(1, qt, unit, b).ToDouble();
    // Converted and rounded to two places, because the results are later compared for exact
    // equality with those of the interface.
    case 78600: {
      ZRCurrencyNumber v = theCurrencyConversionManager.ConvertToVTW(
          ZRCurrencyNumber(pos->GetNuEPmitAAF(1, qt, unit, b), "EUR"));
      v.Round(2);
      return v.GetValue().ToDouble();
    }
    case 78700: {
      ZRCurrencyNumber v = theCurrencyConversionManager.ConvertToVTW(
          ZRCurrencyNumber(pos->GetNuGP(16384, qt, unit, b), "EUR"));
      v.Round(2);
      return v.GetValue().ToDouble();
    }
    case 78500: return pos->GetNuEPeffektiv(1, qt, unit, b).ToDouble();
    case 77800: return pos->GetNuEPAngleichung(unit, b).GetValue().ToDouble();
    case 77900: return pos->GetNuEPGesamt(unit, b).GetValue().ToDouble();
    case 77300: return pos->GetNuGP(1, qt, unit, b).ToDouble();
    // The last argument, a second bidder, is null; BenchNuPos ignores it in both difference
    // getters.
    case 77400: return pos->GetNuDeltaProzent(1, qt, unit, b, nullptr).ToDouble();
    case 77500: return pos->GetNuDeltaGP(1, qt, unit, b, nullptr).ToDouble();
    default: return pos->GetNuBieterMenge(unit, b).ToDouble();
  }
}

void BM_NuBidderColumnReads(benchmark::State& state) {
  NuBench& b = TheNuBench();
  ZRLVInterface* fields = b.lv->GetLVInterface();
  const unsigned char qt = b.lv->GetMengenTyp();
  double viaInterface = 0, direct = 0, reads = 0;
  long long leftAllocated = 0;
  const std::size_t perRun = b.positions.size() * kNuBidders * std::size(kNuBlocks);
  // Allocated before the loop, so these buffers don't count as heap left behind by the reads.
  std::vector<double> fromInterface(perRun), fromDirect(perRun);
  for (auto _ : state) {
    const std::size_t heapBefore = mallinfo2().uordblks;
    const auto t0 = NuClock::now();
    double* out = fromInterface.data();
    for (BenchNuPos* pos : b.positions) {
      const ZRRowId row(pos);
      for (int n = 0; n < kNuBidders; ++n)
        for (unsigned block : kNuBlocks) {
          ZRNumber value;
          fields->GetFieldValue(row, block + static_cast<unsigned>(n), value);
          *out++ = value.ToDouble();
        }
    }
    const auto t1 = NuClock::now();
    // Only memory still held after the loop counts; temporaries freed on the way cancel out. The
    // operands are made signed first because the heap may also shrink, and an unsigned difference
    // would wrap.
    leftAllocated += static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heapBefore);
    out = fromDirect.data();
    ZRVergabeEinheit* unit = b.lv->GetActiveVergabeEinheit();
    // The nesting must match the interface loop (position, bidder, column), since the check
    // compares both vectors index by index.
    for (BenchNuPos* pos : b.positions)
      for (int n = 0; n < kNuBidders; ++n) {
        ZRVergabeBieter* bidder = unit->GetBieter(n);
        for (unsigned block : kNuBlocks) *out++ = NuDirect(pos, unit, bidder, block, qt);
      }
    const auto t2 = NuClock::now();
    benchmark::DoNotOptimize(fromInterface.data());
    benchmark::DoNotOptimize(fromDirect.data());
    viaInterface += NuSeconds(t0, t1);
    direct += NuSeconds(t1, t2);
    reads += double(perRun);
    state.PauseTiming();
    for (std::size_t i = 0; i < perRun; ++i) {
      // Exact comparison is intended, as both roads should deliver the same double. The zero test
      // catches the case where both agree only because nothing was read: the smallest stored value
      // is 1.
      if (fromInterface[i] != fromDirect[i] || fromDirect[i] == 0) {
        state.SkipWithError("a read through the interface differs from the direct read");
        break;
      }
    }
    state.ResumeTiming();
  }
  state.counters["interface_ns_per_read"] = 1e9 * viaInterface / reads;
  state.counters["direct_ns_per_read"] = 1e9 * direct / reads;
  state.counters["ratio"] = direct > 0 ? viaInterface / direct : 0;
  state.counters["heap_bytes_left_per_read"] = double(leftAllocated) / reads;
}
BENCHMARK(BM_NuBidderColumnReads)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
