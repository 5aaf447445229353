// Reading a bidder-ranking table through approach adapters: an LV in its
// inquiry phase with 5,000 positions in 100 groups and one award unit of 20
// real bidders, every position priced by every bidder and calculated once.
// The table holds one adapter per position and bidder (100,000 cells, made
// before the timing as a grid keeps its rows); a run reads every value of
// every adapter.
//
// The baseline, in the same iteration: the same item getters called directly
// per position and bidder, with the quantity type and the reference bidder
// asked once for the table and the values that several adapter getters share
// (the total, the alignment, the approach, the position's mark) read once
// per cell or row. Both sum what they read into checksums per value; a run
// fails when any checksum differs.
// Counters: microseconds per cell of both and their ratio (goal: within 3x).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace fs = std::filesystem;

namespace nu_adapter_table_bench {

constexpr int kGroups = 100;
constexpr int kPerGroup = 50;
constexpr int kPositions = kGroups * kPerGroup;
constexpr int kBidders = 20;
constexpr int kCells = kPositions * kBidders;
// The values of a cell, one checksum each.
constexpr int kValues = 26;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Price(int p, int b) { return 10 + (p * 7 + b * 5) % 41 * 0.25; }

struct TableLv {
  fs::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVNachUnternehmer* lv = nullptr;
  ZRVergabeEinheit* unit = nullptr;
  std::vector<ZRVergabeBieter*> bidders;
  std::vector<ZRLVNUPosition*> positions;
  std::vector<std::unique_ptr<ZRVergabeAnsatzAdapter>> cells;  // [p][b]
  ~TableLv() {
    cells.clear();
    if (lv) lv->Delete();
    db.reset();
    fs::remove_all(dir);
  }
};

void BuildLv(TableLv& s) {
  s.dir = fs::temp_directory_path() / ("korvel-nu-adapter-bench-" + std::to_string(::getpid()));
  fs::remove_all(s.dir);
  fs::create_directories(s.dir);
  s.db = ZRDatabase::Open(ZRString((s.dir / "nu.korvel").string()), ZRDatabase::ZRDB_CREATE);
  s.lv = new ZRLVNachUnternehmer;
  s.lv->IncrRefCounter();
  s.db->GetNewObjectId(s.lv);
  s.lv->SetName("NU");
  ZRLVItemTree* tree = s.lv->GetLVItemTree();
  ZRLVItem* root = tree->GetRootItem();
  ZRPtrArray<ZRVergabeEinheit*> present;
  s.lv->GetVergabeEinheiten(present, false);
  if (present.GetSize() > 0) {
    s.unit = present[0];
  } else {
    s.unit = new ZRVergabeEinheit;
    s.lv->GetVergabeTree()->AddChildNode(s.lv->GetVergabeTree()->GetRoot(), s.unit);
  }
  for (int b = 0; b < kBidders; ++b) s.bidders.push_back(s.lv->CreateNewVergabeBieter(s.unit, s.unit->GetVergabeBieter()));
  for (int g = 0; g < kGroups; ++g) {
    auto* group = new ZRLVNUGroup;
    tree->AddChild(root, group);
    s.lv->GetLeistItemAggr().Add(group);
    for (int i = 0; i < kPerGroup; ++i) {
      const int p = g * kPerGroup + i;
      auto* pos = new ZRLVNUPosition;
      tree->AddChild(group, pos);
      s.lv->GetLeistItemAggr().Add(pos);
      pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1 + p % 17)), 1);
      pos->AddToVergabeEinheit(s.unit);
      for (int b = 0; b < kBidders; ++b)
        pos->SetNuEP(ZRCurrencyNumber(ZRNumber(Price(p, b)), "EUR"), s.unit, s.bidders[static_cast<std::size_t>(b)]);
      s.positions.push_back(pos);
    }
  }
  for (ZRLVNUPosition* pos : s.positions)
    for (unsigned char t : {0, 1}) pos->CalcNuLVItem(nullptr, t);
  for (ZRLVNUPosition* pos : s.positions)
    for (ZRVergabeBieter* bidder : s.bidders)
      s.cells.push_back(std::make_unique<ZRVergabeAnsatzAdapter>(s.unit, bidder, pos));
}

double Sum(const ZRNumber& v) { return v.IsEmpty() ? 0.5 : v.GetRawValue(); }
double Sum(const ZRExtendedNumber& v) { return v.IsEmpty() ? 0.5 : v.GetRawValue(); }
double Sum(const ZRExtendedCurrencyNumber& v) { return Sum(v.GetValue()); }
double Sum(const ZRString& v) { return static_cast<double>(v.size()); }

using Checksums = std::array<double, kValues>;

void AdapterRun(const TableLv& s, Checksums& c) {
  c.fill(0);
  for (const auto& cell : s.cells) {
    const ZRVergabeAnsatzAdapter& a = *cell;
    c[0] += Sum(a.GetNuAAF());
    c[1] += Sum(a.GetNuEPmitAAF());
    c[2] += Sum(a.GetNuEPeffektiv());
    c[3] += Sum(a.GetNuEPGesamt());
    c[4] += Sum(a.GetNuGPVTW());
    c[5] += Sum(a.GetNuGPAAFVTW());
    c[6] += Sum(a.GetNuGPohneAAF());
    c[7] += Sum(a.GetNuGP());
    c[8] += Sum(a.GetNuEP());
    c[9] += Sum(a.GetNuEPGesamtVTW());
    c[10] += Sum(a.GetNuEPAAFVTW());
    c[11] += Sum(a.GetNuEPAngleichung());
    c[12] += Sum(a.GetNuAngleichungsAnteil());
    c[13] += Sum(a.GetNuAnzAngleglichenerPositionen());
    c[14] += Sum(a.GetNuAngebotsSumme());
    c[15] += Sum(a.GetNuVergabeSumme());
    c[16] += Sum(a.GetBieterRang());
    c[17] += Sum(a.GetNuDeltaGPToRang(1));
    c[18] += Sum(a.GetNuDeltaProzentToRang(1));
    c[19] += Sum(a.GetNuDeltaProzent());
    c[20] += Sum(a.GetAbsolut());
    c[21] += Sum(a.GetAbsolutGes());
    c[22] += Sum(a.GetBieterMenge());
    c[23] += Sum(a.GetBemerkung());
    c[24] += Sum(a.GetKennzPos());
    c[25] += Sum(a.GetKennzBieter());
  }
}

void DirectRun(const TableLv& s, Checksums& c) {
  c.fill(0);
  ZRVergabeEinheit* unit = s.unit;
  const unsigned char q = s.lv->GetMengenTyp();
  // The reference bidder once for the table: the last the unit names.
  ZRVergabeBieter* reference = nullptr;
  {
    ZRPtrArray<ZRVergabeBieter*> references;
    unit->GetBezugsBieter(q, references);
    if (references.GetSize() > 0) reference = references[references.GetSize() - 1];
  }
  for (ZRLVNUPosition* pos : s.positions) {
    ZRLVNUItem* nu = pos;
    // The position's own mark once per row.
    ZRString rowMark;
    pos->GetNuKennzeichenString(rowMark, static_cast<int>(pos->GetNuKennzeichenIndex(nullptr, nullptr)), nullptr,
                                nullptr);
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(pos->GetParent());
    const bool alternativeParent = parent && parent->IsAlternativ();
    const bool extraCosts = pos->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7;
    for (ZRVergabeBieter* b : s.bidders) {
      ZRExtendedNumber aaf(nu->GetNuAAF(unit, b));
      aaf.SetStatus(16);
      c[0] += Sum(aaf);
      c[1] += Sum(nu->GetNuEPmitAAF(0x4000, q, unit, b));
      c[2] += Sum(nu->GetNuEPeffektiv(1, q, unit, b));
      c[3] += Sum(pos->GetNuEPGesamt(unit, b).GetValue());
      c[4] += Sum(nu->GetNuGP(0x1000, q, unit, b));
      const ZRExtendedNumber gpAAF = nu->GetNuGP(0x4000, q, unit, b);
      c[5] += Sum(gpAAF);
      if (aaf.IsEmpty() || aaf.IsZero() || gpAAF.IsEmpty())
        c[6] += Sum(gpAAF);
      else
        c[6] += Sum(static_cast<const ZRNumber&>(gpAAF) / static_cast<const ZRNumber&>(aaf));
      const ZRExtendedNumber gp = nu->GetNuGP(1, q, unit, b);
      c[7] += Sum(gp);
      c[8] += Sum(nu->GetNuEP(0x4000, q, unit, b));
      c[9] += Sum(pos->GetNuEPGesamtVTW(unit, b));
      c[10] += Sum(pos->GetNuEPAAFVTW(unit, b));
      const ZRExtendedCurrencyNumber alignment = pos->GetNuEPAngleichung(unit, b);
      c[11] += Sum(alignment);
      c[12] += alignment.IsEmpty() ? Sum(ZRExtendedCurrencyNumber(ZRNumber(0), theCurrencyConversionManager.GetBOKeyKAW()))
                                   : Sum(alignment);
      c[13] += Sum(ZRExtendedNumber(alignment.IsEmpty() ? 0 : (!extraCosts || !alternativeParent ? 1 : 0)));
      c[14] += Sum(theCurrencyConversionManager.ConvertToKAW(static_cast<const ZRNumber&>(gp)).GetValue());
      c[15] += 0.5;  // the award sum is a group's value
      c[16] += Sum(nu->GetNuBieterRangfolge(1, q, unit, b));
      c[17] += Sum(nu->GetNuDeltaGPToRang(1, q, unit, b, 1));
      c[18] += Sum(nu->GetNuDeltaProzentToRang(1, q, unit, b, 1));
      c[19] += Sum(nu->GetNuDeltaProzent(1, q, unit, b, reference));
      c[20] += Sum(nu->GetNuDeltaEPmitAAF(1, q, unit, b, reference));
      c[21] += Sum(nu->GetNuDeltaGP(1, q, unit, b, reference));
      ZRVergabeAnsatz* parentApproach = nullptr;
      ZRVergabeAnsatz* approach = pos->GetVergabeAnsatz(unit, b, parentApproach);
      c[22] += Sum(approach ? approach->GetBieterMenge() : ZRNumber());
      c[23] += Sum(approach ? approach->GetBemerkung() : ZRString());
      const bool real = b->IsReal() != 0;
      c[24] += real ? Sum(rowMark) : 0;
      ZRString bidderMark;
      if (real)
        pos->GetNuKennzeichenString(bidderMark, static_cast<int>(pos->GetNuKennzeichenIndex(unit, b)), unit, b);
      c[25] += Sum(bidderMark);
    }
  }
}

void BM_NuAdapterTable(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  TableLv s;
  BuildLv(s);
  if (static_cast<int>(s.cells.size()) != kCells) {
    state.SkipWithError("the table was not built");
    return;
  }
  {
    // The differences to the reference bidder are part of the table.
    ZRPtrArray<ZRVergabeBieter*> references;
    s.unit->GetBezugsBieter(s.lv->GetMengenTyp(), references);
    if (references.GetSize() == 0) {
      state.SkipWithError("the unit names no reference bidder");
      return;
    }
  }
  Checksums viaAdapter{}, direct{};
  double adapterTime = 0, directTime = 0;
  int rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    AdapterRun(s, viaAdapter);
    const auto t1 = Clock::now();
    DirectRun(s, direct);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(viaAdapter.data());
    benchmark::DoNotOptimize(direct.data());
    if (viaAdapter != direct) {
      int first = 0;
      while (first < kValues && viaAdapter[static_cast<std::size_t>(first)] == direct[static_cast<std::size_t>(first)]) ++first;
      state.SkipWithError(("the adapters read other values than the item getters, value " + std::to_string(first)).c_str());
      break;
    }
    adapterTime += Seconds(t0, t1);
    directTime += Seconds(t1, t2);
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["adapter_us_per_cell"] = adapterTime / rounds / kCells * 1e6;
    state.counters["direct_us_per_cell"] = directTime / rounds / kCells * 1e6;
    state.counters["ratio"] = directTime > 0 ? adapterTime / directTime : 0;
    // A sanity figure: the priced totals the table shows.
    state.counters["gp_sum"] = viaAdapter[7];
  }
}

}  // namespace nu_adapter_table_bench

BENCHMARK(nu_adapter_table_bench::BM_NuAdapterTable)->Iterations(3)->Unit(benchmark::kMillisecond);
