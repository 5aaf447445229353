// The transfer of an award into its order LV: a unit of 5,000 subcontractor
// positions, each linked to its own position of the order LV (5,000, each
// with one cost-estimate line holding its award limit).
//
// The update road: Prepare (source order LV, reference map, cost
// structure, volume, award limits, summary) and DoUpdate (cost type, then
// per referenced position the line with quantity 1, award limit, award value
// and rate, and the actions).
// The baseline, in the same iteration, on a second order LV built the same
// way: a loop that already knows each position's line, total and quantity
// and sets the same values on the line, fires the same actions, and makes
// the cost type once.
// Counters: seconds of both roads and their ratio (goal: within 3x). A run
// fails when a line of either road holds a wrong award value.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRAuftragsLvUpdateHelper.h"
#include "award/ZRBieterAdresse.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRProjektDB.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace fs = std::filesystem;

namespace nu_award_transfer_bench {

constexpr int kPositions = 5000;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Subcontracting categories 1 and 0x800 for every position.
class Calcs : public ZRNULVCalculations {
 public:
  long GetSummationRelationPreise(const ZRString&, ZRLVLeistungsItem*, unsigned char) override { return 0x1 | 0x800; }
};

// A subcontractor position whose totals for the award bidder are given, as
// the position calculation would leave them.
class PricedNuPos : public ZRLVNUPosition {
 public:
  ZRNuBieterTable gp;
  double total = 0;
  ZRNuBieterTable* GetNuGP(int index, QT) override { return index == 1 || index == 0x800 ? &gp : nullptr; }
  using ZRLVNUPosition::GetNuGP;
  ZRExtendedNumber GetNuGP(int index, QT qt, AE ae, B b) override {
    ZRNuBieterTable* t = GetNuGP(index, qt);
    const ZRExtendedNumber* v = t ? t->FindValue(ZRVergabeAnsatzKey(ae, b)) : nullptr;
    return v ? *v : ZRExtendedNumber();
  }
  ZRExtendedCurrencyNumber GetNuEPGesamt(AE, B) override { return ZRExtendedCurrencyNumber(ZRNumber(total), "EUR"); }
};

double Total(int i) { return 100 + i % 37; }
double Quantity(int i) { return 1 + i % 5; }

struct World {
  fs::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVAuftrag* order = nullptr;
  ZRLVAuftrag* baselineOrder = nullptr;
  ZRKostenstruktur* costs = nullptr;
  ZRLVNachUnternehmer* nu = nullptr;
  ZRVergabeEinheit* unit = nullptr;
  std::vector<ZRLVPosition*> items, baselineItems;
  Calcs calcs;

  World() {
    static int counter = 0;
    dir = fs::temp_directory_path() / ("korvel-nu-transfer-bench-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    db = ZRDatabase::Open((dir / "p.korvel").string(), ZRDatabase::ZRDB_CREATE);
    costs = new ZRKostenstruktur;
    costs->SetName("KS");
    Adopt(costs);
    auto* rohbau = new ZRKostenart;
    rohbau->SetKey("4711");
    rohbau->SetKurzBez("Rohbau");
    costs->AddKostenart(rohbau);
    db->Save(rohbau);
    order = MakeOrder("AU", items);
    baselineOrder = MakeOrder("AU2", baselineItems);

    nu = new ZRLVNachUnternehmer;
    Adopt(nu);
    nu->SetName("NU");
    nu->SetAuftragsPhase(1);
    ZRLVItemTree* tree = nu->GetLVItemTree();  // loads the LV's trees, the award-unit root with them
    // A unit of its own next to the LV's default unit, with its award bidder.
    unit = new ZRVergabeEinheit;
    ZRVergabeEinheitTree* unitTree = nu->GetVergabeTree();
    unitTree->AddChildNode(unitTree->GetRoot(), unit);
    auto* awardRoot = new ZRVergabeBieterRoot;
    awardRoot->SetVergabeEinheit(unit);
    unit->SetVergabeBieter(awardRoot);
    nu->GetVergabeBieterAggr().Add(awardRoot);
    ZRVergabeBieter* bidder = nu->CreateNewVergabeBieter(unit, unit->GetVergabeBieter());
    auto* address = new ZRBieterAdresse;
    address->SetName("Bau GmbH");
    address->SetKrediNr("12345");
    nu->GetBieterAdressenAggr().Add(address);
    bidder->SetBieterAdr(address);
    bidder->SetVergabeDone(1);
    unit->SetZielKAS("4711");
    ZRVergabeBieter* award = unit->GetVergabeBieter();
    ZRLVItem* root = tree->GetRootItem();
    for (int i = 0; i < kPositions; ++i) {
      auto* p = new PricedNuPos;
      tree->AddChild(root, p);
      nu->GetLeistItemAggr().Add(p);
      p->AddToVergabeEinheit(unit);
      p->total = Total(i);
      p->gp.SetAt(ZRVergabeAnsatzKey(unit, award), ZRExtendedNumber(ZRNumber(Total(i))));
      auto* link = new ZRLVNuPosItemZuordnung;
      p->CreateNuPosExt()->AddZuordnung(link);
      link->SetNuLv(nu);
      link->SetSourceLv(order);
      link->SetSourceItem(items[static_cast<size_t>(i)]);
    }
    root->CalcNuLVItem(&calcs, nu->GetMengenTyp());
  }
  ~World() {
    db.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void Adopt(ZRBO* bo) {
    db->GetNewObjectId(bo);
    db->GetProject()->AddBO(bo);
  }
  ZRLVAuftrag* MakeOrder(const char* name, std::vector<ZRLVPosition*>& out) {
    auto* lv = new ZRLVAuftrag;
    Adopt(lv);
    lv->SetName(name);
    lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    ZRLVItemTree* tree = lv->GetLVItemTree();
    for (int i = 0; i < kPositions; ++i) {
      auto* s = new ZRLVPosition;
      tree->AddChild(tree->GetRootItem(), s);
      s->SetLVMenge(ZRNumber(Quantity(i)), 1);
      s->SetVAMenge(ZRFormulaNumber(ZRNumber(Quantity(i))), 1);
      auto* kasRoot = new ZRLVKostenAnsatzRoot;
      s->SetKostenAnsatzTree(kasRoot);
      kasRoot->SetPosition(s);
      auto* line = new ZRLVKostenAnsatzItem;
      kasRoot->AddChild(line);
      line->SetMenge(ZRNumber(1), 0);
      line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(8), "EUR"), 1, false);
      out.push_back(s);
    }
    return lv;
  }
};

ZRLVKostenAnsatzItem* LineOf(ZRLVPosition* s) {
  ZRLVKostenAnsatzItem* root = s->GetRealKostenAnsatzTree();
  return root && root->GetNumChilds() == 1 ? static_cast<ZRLVKostenAnsatzItem*>(root->GetChildItemAt(0)) : nullptr;
}

bool LinesRight(const std::vector<ZRLVPosition*>& items, ZRKostenart* kostenart) {
  for (int i = 0; i < kPositions; ++i) {
    ZRLVKostenAnsatzItem* line = LineOf(items[static_cast<size_t>(i)]);
    if (!line || line->GetKostenArt() != kostenart) return false;
    const double v = line->GetVergabe().GetValue().GetRawValue();
    if (std::abs(v - Total(i) / Quantity(i)) > 1e-9) return false;
  }
  return true;
}

// The same lines set directly, with the same actions and one new cost type.
ZRKostenart* Baseline(World& w) {
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  auto* k = w.costs->NewKostenart();
  k->SetKas("4711.12345.B");
  k->SetKurzBez("Rohbau, Bau GmbH");
  w.costs->SetKostenart(w.costs->GetKostenart("4711"), k);
  w.db->Save(k);
  w.db->Save(w.costs);
  for (int i = 0; i < kPositions; ++i) {
    ZRLVKostenAnsatzItem* line = LineOf(w.baselineItems[static_cast<size_t>(i)]);
    line->SetKostenArt(k, 1);
    line->SetKostenartKey(ZRString());
    line->SetMenge(ZRNumber(1), 1);
    line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(8), kaw), 1, false);
    line->SetVkWert(ZRCurrencyNumber());
    line->SetBAS(nullptr);
    line->SetBASKey(ZRString());
    const ZRCurrencyNumber v(ZRNumber(Total(i) / Quantity(i)), kaw);
    line->SetVergabe(v);
    if (line->GetAnsatz().IsEmpty()) line->SetAnsatz(v, 0);
    theActionPool.ExecuteActionsFor(w.baselineOrder, 4232, 4232, line);
  }
  theActionPool.ExecuteActionsFor(w.baselineOrder, ACTION_MUST_RECALC, ACTION_MUST_RECALC, w.baselineOrder);
  theActionPool.ExecuteActionsFor(w.baselineOrder, ACTION_LV_VALUES_CHANGED, 0, nullptr);
  return k;
}

void BM_NuAwardTransfer(benchmark::State& state) {
  theCurrencyConversionManager.Reset();
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  double update = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    ZRKostenart* made = nullptr;
    {
      ZRAuftragsLvUpdateHelper helper(w->unit);
      if (!helper.Prepare() || !helper.DoUpdate(0, 0)) {
        const std::string why = "the transfer was refused: " + std::to_string(helper.m_meldungsId);
        state.SkipWithError(why.c_str());
        break;
      }
      made = helper.GetKostenart();
    }
    const auto t1 = Clock::now();
    ZRKostenart* baseline = Baseline(*w);
    const auto t2 = Clock::now();
    if (!LinesRight(w->items, made) || !LinesRight(w->baselineItems, baseline)) {
      state.SkipWithError("a line holds a wrong award value");
      break;
    }
    update += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    ++rounds;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  const double n = rounds > 0 ? rounds : 1;
  state.counters["update_s"] = update / n;
  state.counters["baseline_s"] = plain / n;
  state.counters["ratio"] = plain > 0 ? update / plain : 0;
  theCurrencyConversionManager.Reset();
}

BENCHMARK(BM_NuAwardTransfer)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace nu_award_transfer_bench
