// The update of a subcontractor LV from its source: 2,000 subcontractor
// positions (40 groups of 50), each linked to one of the 2,000 positions of
// an offer LV. The offer's positions draw on the 500 positions of a
// previous-value LV (each used four times) whose cost estimates hold five
// lines of five cost types, so the previous-value evaluation of the offer
// does real work.
//
// Measured in the same iteration: `Update` of the subcontractor LV (own
// costing and quantities of every position) and one previous-value
// evaluation of the offer LV on its own. The update evaluates each source LV
// once per run (for the quantity types 0 and 1), never per position, so its
// time stays within a small multiple of one evaluation (goal: within 3x).
//
// Every iteration checks the result: both counters grow by 2,000, every
// subcontractor position holds its source's quantities, and the evaluation
// lists a row pair per position of the previous-value LV.
//
// Counters (thread CPU time): milliseconds of each side and their ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "evaluation/ZRLVExVw.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVVorwert.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNuUpdPositions = 2000;
constexpr int kNuUpdPerGroup = 50;
constexpr int kNuUpdVorwert = 500;
constexpr int kNuUpdCostTypes = 5;

double NuUpdThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct NuUpdProject {
  fs::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRKostenstruktur* costs = nullptr;
  std::vector<ZRKostenart*> types;
  ZRLV* offer = nullptr;
  ZRLV* vorwert = nullptr;
  ZRLVNachUnternehmer* nu = nullptr;
  std::vector<ZRLVPosition*> sources;
  std::vector<ZRLVNUPosition*> positions;

  void Adopt(ZRBO* bo) {
    db->GetNewObjectId(bo);
    db->GetProject()->AddBO(bo);
  }
  ZRLV* Lv(ZRLV* lv, const char* name) {
    Adopt(lv);
    lv->SetName(name);
    lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    return lv;
  }
  static std::vector<ZRLVPosition*> Positions(ZRLV* lv, int count) {
    std::vector<ZRLVPosition*> out;
    ZRLVItemTree* tree = lv->GetLVItemTree();
    ZRLVItem* root = tree->GetRootItem();
    ZRLVGroup* group = nullptr;
    for (int p = 0; p < count; ++p) {
      if (p % kNuUpdPerGroup == 0) {
        group = new ZRLVGroup;
        group->SetOrdnungsZahl(std::to_string(p / kNuUpdPerGroup + 1));
        tree->AddChild(root, group);
      }
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(std::to_string(p / kNuUpdPerGroup + 1) + "." + std::to_string(p % kNuUpdPerGroup + 1));
      tree->AddChild(group, pos);
      pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1 + p % 13)), 0);
      pos->SetVAMenge(ZRFormulaNumber(ZRNumber(2 + p % 11)), 0);
      out.push_back(pos);
    }
    return out;
  }

  NuUpdProject() {
    dir = fs::temp_directory_path() / ("korvel-nu-update-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    db = ZRDatabase::Open(ZRString((dir / "project.kvp").string()), ZRDatabase::ZRDB_CREATE);
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    costs = new ZRKostenstruktur;
    costs->SetName("KS");
    Adopt(costs);
    for (int i = 0; i < kNuUpdCostTypes; ++i) {
      auto* k = new ZRKostenart;
      k->SetKey("K" + std::to_string(i));
      k->SetArt(ZRKostenart::KIND_FAKTOR);
      k->SetKosten(ZRCurrencyNumber(ZRNumber(10 + i), "EUR"));
      k->SetKFL(ZRNumber(1));
      costs->AddKostenart(k);
      db->Save(k);
      types.push_back(k);
    }
    offer = Lv(new ZRLVAngebot, "Angebot");
    vorwert = Lv(new ZRLVVorwert, "VW");
    const std::vector<ZRLVPosition*> vw = Positions(vorwert, kNuUpdVorwert);
    for (ZRLVPosition* pos : vw) {
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      for (ZRKostenart* k : types) {
        auto* line = new ZRLVKostenAnsatzItem;
        line->SetKostenArt(k, 0);
        line->SetMenge(ZRNumber(1), 0);
        kas->AddChild(line);
      }
    }
    sources = Positions(offer, kNuUpdPositions);
    for (std::size_t i = 0; i < sources.size(); ++i) sources[i]->SetVorwertPtr(vw[i % vw.size()], 1);
    offer->GetLVGrunddaten()->AddVorwert(vorwert);
    offer->MustRecalc(offer, 5701, nullptr);

    nu = new ZRLVNachUnternehmer;
    Adopt(nu);
    nu->SetName("NU");
    ZRLVItemTree* tree = nu->GetLVItemTree();
    ZRLVItem* root = tree->GetRootItem();
    ZRLVNUGroup* group = nullptr;
    for (int p = 0; p < kNuUpdPositions; ++p) {
      if (p % kNuUpdPerGroup == 0) {
        group = new ZRLVNUGroup;
        tree->AddChild(root, group);
        nu->GetLeistItemAggr().Add(group);
      }
      auto* pos = new ZRLVNUPosition;
      tree->AddChild(group, pos);
      nu->GetLeistItemAggr().Add(pos);
      pos->CreateZuordnung(nullptr, offer, nu, sources[static_cast<std::size_t>(p)], 0, 0, 0, 0);
      positions.push_back(pos);
    }
  }
  ~NuUpdProject() {
    db.reset();
    fs::remove_all(dir);
  }
};

// Every subcontractor position holds its source's quantities.
bool NuUpdQuantitiesTaken(const NuUpdProject& project) {
  for (std::size_t i = 0; i < project.positions.size(); ++i) {
    const ZRLVPosition* source = project.sources[i];
    ZRLVNUPosition* pos = project.positions[i];
    if (!(ZRNumber(pos->GetLVMenge()) == ZRNumber(source->GetLVMenge()))) return false;
  }
  return true;
}

void BM_NuUpdate(benchmark::State& state) {
  NuUpdProject project;
  ZRLVItem* offerRoot = project.offer->GetLVItemTree()->GetRootItem();
  double update = 0, evaluation = 0;
  int rounds = 0;
  for (auto _ : state) {
    // Quantities that the update must replace.
    for (ZRLVNUPosition* pos : project.positions) pos->SetLVMenge(ZRFormulaNumber(ZRNumber(0.5)), 0);
    int cost = 0, qty = 0;
    double t0 = NuUpdThreadSeconds();
    const int answer = project.nu->Update(cost, qty);
    double t1 = NuUpdThreadSeconds();
    ZRLVExVw ex(offerRoot);
    ex.CreateAuswertungsItemArray();
    double t2 = NuUpdThreadSeconds();
    const ZRPtrArray<ZRModelObject*>* rows = ex.GetAuswertungsItemArray();
    if (answer != 1 || cost != kNuUpdPositions || qty != kNuUpdPositions || !NuUpdQuantitiesTaken(project)) {
      state.SkipWithError("the update did not take over every position's own costing and quantities");
      return;
    }
    if (!rows || rows->GetSize() != 2 * kNuUpdVorwert) {
      state.SkipWithError("the previous-value evaluation did not list a row pair per previous-value position");
      return;
    }
    update += t1 - t0;
    evaluation += t2 - t1;
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["update_ms"] = update / rounds * 1e3;
    state.counters["evaluation_ms"] = evaluation / rounds * 1e3;
    state.counters["ratio"] = evaluation > 0 ? update / evaluation : 0;
  }
}

}  // namespace

BENCHMARK(BM_NuUpdate)->Iterations(5)->Unit(benchmark::kMillisecond);
