// The report data source over the previous values of an LV, initialised
// for a report run over an offer LV of 20,000 positions (400 groups of 50),
// each referring to a position of the previous-value LV B (5,000 positions,
// so every one is used four times), whose positions refer to those of the
// previous-value LV C (5,000 positions with two cost-estimate lines each):
// the source builds one breakdown per previous-value LV (copy of its tree,
// calculation, accumulation of the chain) and one row per used position.
//
// Baseline, in the same run: what any evaluation over those previous-value
// LVs must do at least, copying the trees of B and C into the offer LV (the
// LV's own tree copy) and calculating each copy twice.
//
// Every run checks the result: 10,000 rows (B's positions, then C's), each
// with the quantity 4 and the direct costs of four uses of C's position; a
// lost row or a wrong value ends the benchmark with an error.
//
// Counters (thread CPU time): the seconds of each side, their ratio, and
// the growth of the process's peak resident memory during the report's
// initialisation, per row.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVVorwert.h"
#include "lvkinds/ZRLVVorwertInterface.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOfferPositions = 20000;
constexpr int kVorwertPositions = 5000;
constexpr int kPerGroup = 50;
constexpr double kUses = double(kOfferPositions) / kVorwertPositions;
// Two lines per position of C: 2 units of material at 35 and 1 unit of labour at 40.
constexpr double kCostPerUnit = 2 * 35 + 1 * 40;

// The CPU time of this thread: the machine is shared.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

long PeakRssBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss * 1024L;
}

struct VorwertBenchProject {
  std::unique_ptr<ZRDatabase> db;
  ZRKostenstruktur* costs = nullptr;
  ZRKostenart* material = nullptr;
  ZRKostenart* labour = nullptr;
  ZRLV* offer = nullptr;
  ZRLV* b = nullptr;
  ZRLV* c = nullptr;

  void Adopt(ZRBO* bo) {
    db->GetNewObjectId(bo);
    db->GetProject()->AddBO(bo);
  }
  ZRKostenart* CostType(const char* key, double rate) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetKurzBez(key);
    k->SetArt(ZRKostenart::KIND_FAKTOR);
    k->SetKosten(ZRCurrencyNumber(ZRNumber(rate), "EUR"));
    k->SetKFL(ZRNumber(1));
    costs->AddKostenart(k);
    db->Save(k);
    return k;
  }
  ZRLV* Lv(ZRLV* lv, const char* name) {
    Adopt(lv);
    lv->SetName(name);
    lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    return lv;
  }
  // The positions of the LV in groups of 50, each with quantity 1.
  static std::vector<ZRLVPosition*> Positions(ZRLV* lv, int count) {
    std::vector<ZRLVPosition*> out;
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = ZRLVItem::FromNode(tree->GetRoot());
    ZRLVGroup* group = nullptr;
    for (int p = 0; p < count; ++p) {
      if (p % kPerGroup == 0) {
        group = new ZRLVGroup;
        group->SetOrdnungsZahl(std::to_string(p / kPerGroup + 1));
        tree->AddChild(root, group);
      }
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(std::to_string(p / kPerGroup + 1) + "." + std::to_string(p % kPerGroup + 1));
      tree->AddChild(group, pos);
      pos->SetLVMenge(ZRNumber(1), 0);
      out.push_back(pos);
    }
    return out;
  }
  void Line(ZRLVKostenAnsatzRoot* root, ZRKostenart* k, double quantity) {
    auto* line = new ZRLVKostenAnsatzItem;
    line->SetKostenArt(k, 0);
    line->SetMenge(ZRNumber(quantity), 0);
    root->AddChild(line);
  }

  explicit VorwertBenchProject(const std::string& path) {
    db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    costs = new ZRKostenstruktur;
    costs->SetName("KS");
    Adopt(costs);
    material = CostType("MAT", 35);
    labour = CostType("LOHN", 40);
    offer = Lv(new ZRLVAngebot, "Angebot");
    b = Lv(new ZRLVVorwert, "B");
    c = Lv(new ZRLVVorwert, "C");
    const std::vector<ZRLVPosition*> cs = Positions(c, kVorwertPositions);
    for (ZRLVPosition* pos : cs) {
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      Line(kas, material, 2);
      Line(kas, labour, 1);
    }
    const std::vector<ZRLVPosition*> bs = Positions(b, kVorwertPositions);
    for (int i = 0; i < kVorwertPositions; ++i) bs[i]->SetVorwertPtr(cs[i], 1);
    const std::vector<ZRLVPosition*> offers = Positions(offer, kOfferPositions);
    for (int i = 0; i < kOfferPositions; ++i) offers[i]->SetVorwertPtr(bs[i % kVorwertPositions], 1);
    offer->GetLVGrunddaten()->AddVorwert(b);
    b->GetLVGrunddaten()->AddVorwert(c);
    offer->MustRecalc(offer, 5701, nullptr);
  }
  ~VorwertBenchProject() {
    // The project (and with it every LV it keeps) goes with the database.
    db.reset();
  }
};

// The rows as the report lists them: B's used positions, then C's, each
// with four uses and (C's, and B's through C) the costs of four units.
bool RowsAreRight(ZRLVVorwertInterface& source) {
  if (source.GetRowCount() != 2 * kVorwertPositions) return false;
  for (int i = 0; i < source.GetRowCount(); ++i) {
    ZRvorwertItem* row = source.GetRow(i);
    if (!row || row->GetLVName() != (i < kVorwertPositions ? "B" : "C")) return false;
    if (!(row->GetMenge() == ZRNumber(kUses))) return false;
    const double ekt = row->GetEkt().GetRawValue();
    if (ekt < kUses * kCostPerUnit - 1e-6 || ekt > kUses * kCostPerUnit + 1e-6) return false;
  }
  return true;
}

void BM_VorwertReportInitialize(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("korvel-vorwert-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  double report = 0, baseline = 0, peakPerRow = 0;
  for (auto _ : state) {
    fs::remove(dir / "project.kvp");
    VorwertBenchProject project((dir / "project.kvp").string());

    // Baseline: the trees of B and C copied into the offer LV, each copy calculated twice.
    double t0 = ThreadSeconds();
    long copied = 0;
    for (ZRLV* vorwert : {project.b, project.c}) {
      ZRLVItem* copy = nullptr;
      ZRLV::VorwertMap map(8);
      project.offer->CopyItemTree(ZRLVItem::FromNode(vorwert->GetLVItemTree()->GetRoot()), copy, false, nullptr,
                                  &map, 0);
      if (!copy) continue;
      // Under a root of the offer LV, as an evaluation tree stands.
      auto* root = new ZRLVRoot;
      while (copy->ZRNode::GetNumChilds() > 0) {
        ZRNode* child = copy->ZRNode::GetChildAt(0);
        copy->ZRNode::RemoveChildAt(0, 0);
        root->ZRNode::AddLastChild(child);
      }
      copy->Delete();
      root->SetLv(project.offer);
      for (int run = 0; run < 2; ++run) {
        project.offer->RemoveAllCalculatedComponents(false);
        project.offer->CalculateTreePart(root, project.offer);
      }
      project.offer->RemoveAllCalculatedComponents(false);
      copied += map.GetCount();
      root->Delete();
    }
    baseline = ThreadSeconds() - t0;

    const long peakBefore = PeakRssBytes();
    ZRLVVorwertInterface source(project.offer);
    t0 = ThreadSeconds();
    source.InitializeForReport();
    report = ThreadSeconds() - t0;
    peakPerRow = source.GetRowCount() > 0 ? double(PeakRssBytes() - peakBefore) / source.GetRowCount() : 0;
    if (copied < 2L * kVorwertPositions) state.SkipWithError("the baseline copied too few items");
    if (!RowsAreRight(source)) state.SkipWithError("rows lost or wrong");
  }
  fs::remove_all(dir);
  state.counters["report_s"] = report;
  state.counters["baseline_s"] = baseline;
  state.counters["report_per_baseline"] = baseline > 0 ? report / baseline : 0;
  state.counters["peak_bytes_per_row"] = peakPerRow;
}
BENCHMARK(BM_VorwertReportInitialize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
