// The update of a subcontractor LV from its source: 2,000 subcontractor
// positions (40 groups of 50) linked to an offer LV of 2,000 positions. The
// offer's positions draw on the 1,000 positions of a previous-value LV (each
// used twice) whose cost estimates hold five lines of five cost types, so
// the previous-value evaluation of the offer does real work.
//   Arg 0: every subcontractor position is linked to its own offer position.
//   Arg 1: the second half is linked, through the offer LV, to the positions
//          of the previous-value LV instead; their quantities and own costing
//          come from the previous-value evaluation of the offer, which the
//          update runs once (for the quantity types 0 and 1), never per
//          position.
//
// Measured in the same iteration: `Update` of the subcontractor LV (own
// costing and quantities of every position) and one previous-value
// evaluation of the offer LV on its own, its rows freed as the update frees
// those of its runs (goal: the update within 3x of it).
//
// Every iteration checks the result: both counters grow by 2,000 and every
// subcontractor position holds the LV quantity of its source (an offer
// position's own, or what the offer draws from a previous-value position,
// summed independently here); the evaluation lists a row pair per position
// of the previous-value LV.
//
// Counters (thread CPU time): milliseconds of each side and their ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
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
constexpr int kNuUpdVorwert = 1000;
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
  std::vector<ZRLVPosition*> vwPositions;
  std::vector<ZRLVNUPosition*> positions;
  // Per subcontractor position the LV quantity its source must give it.
  std::vector<double> expected;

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

  explicit NuUpdProject(bool vorwertLinks) {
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
    vwPositions = Positions(vorwert, kNuUpdVorwert);
    const std::vector<ZRLVPosition*>& vw = vwPositions;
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
      const auto i = static_cast<std::size_t>(p);
      if (vorwertLinks && p >= kNuUpdPositions / 2) {
        // A previous-value position as reference: the offer draws it twice.
        ZRLVPosition* v = vw[i - kNuUpdPositions / 2];
        pos->CreateZuordnung(nullptr, offer, nu, v, 0, 0, 0, 0);
        double drawn = 0;
        for (std::size_t j = 0; j < sources.size(); ++j)
          if (j % vw.size() == i - kNuUpdPositions / 2) drawn += ZRNumber(sources[j]->GetLVMenge()).ToDouble();
        expected.push_back(drawn);
      } else {
        pos->CreateZuordnung(nullptr, offer, nu, sources[i], 0, 0, 0, 0);
        expected.push_back(ZRNumber(sources[i]->GetLVMenge()).ToDouble());
      }
      positions.push_back(pos);
    }
  }
  ~NuUpdProject() {
    db.reset();
    fs::remove_all(dir);
  }
};

// Every subcontractor position holds the LV quantity of its source.
bool NuUpdQuantitiesTaken(const NuUpdProject& project) {
  for (std::size_t i = 0; i < project.positions.size(); ++i) {
    const double q = ZRNumber(project.positions[i]->GetLVMenge()).ToDouble();
    if (std::fabs(q - project.expected[i]) > 1e-9 * (1 + project.expected[i])) return false;
  }
  return true;
}

void BM_NuUpdate(benchmark::State& state) {
  NuUpdProject project(state.range(0) != 0);
  auto* offerRoot = project.offer->GetLVItemTree()->GetRootItem();
  double update = 0, evaluation = 0;
  int rounds = 0;
  for (auto _ : state) {
    // Quantities that the update must replace.
    for (ZRLVNUPosition* pos : project.positions) pos->SetLVMenge(ZRFormulaNumber(ZRNumber(0.5)), 0);
    int cost = 0, qty = 0;
    double t0 = NuUpdThreadSeconds();
    const int answer = project.nu->Update(cost, qty);
    double t1 = NuUpdThreadSeconds();
    int rows = -1;
    {
      // The evaluation with the freeing of its rows, as the update's own runs.
      ZRLVExVw ex(offerRoot);
      ex.CreateAuswertungsItemArray();
      if (const ZRPtrArray<ZRModelObject*>* all = ex.GetAuswertungsItemArray()) rows = all->GetSize();
    }
    double t2 = NuUpdThreadSeconds();
    if (answer != 1 || cost != kNuUpdPositions || qty != kNuUpdPositions || !NuUpdQuantitiesTaken(project)) {
      state.SkipWithError("the update did not take over every position's own costing and quantities");
      return;
    }
    if (rows != 2 * kNuUpdVorwert) {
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

BENCHMARK(BM_NuUpdate)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
