// The catalogue take-over over an offer LV of 20,000 positions: every
// position matches one catalogue position by number and TOV, each catalogue
// position has 10 lines over 200 cost types, and 2,000 units exist in the
// master data (each position's unit is found among them). A run replaces every
// position's estimate. Beside it the baseline a careful programmer would
// write: the same estimates made directly, with the cost types and units
// looked up in hash maps prepared once, the old tree deleted and the 10 lines
// generated with GenerateKostenansatz per position. Both check their counts.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVURSDatenuebernahme.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr int kPositions = 20000;
constexpr int kLines = 10;
constexpr int kCostTypes = 200;
constexpr int kUnits = 2000;

// A position with the URS reference the run matches on.
class UrsBenchPosition : public ZRLVPosition {
 public:
  explicit UrsBenchPosition(int nr) : m_nr(nr) {}
  ZRNumber GetUrsNummer() override { return m_nr; }
  ZRNumber GetUrsTOV() override { return 1; }
  void SetUrsNummer(const ZRNumber& v) override { m_nr = v; }

 private:
  ZRNumber m_nr;
};

std::string CostKey(int i) { return "K" + std::to_string(i); }
std::string UnitText(int i) { return "E" + std::to_string(i); }

struct UrsBenchWorld {
  std::filesystem::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVAngebot* lv = nullptr;
  ZRKostenstruktur* ks = nullptr;
  ZRStammdatenBO* units = nullptr;
  std::vector<ZRLVPosition*> positions;
  std::vector<std::unique_ptr<URSPosition>> catalogue;
  ZRPtrArray<URSPosition*> array;
  ZRLVURSDatenuebernahme::KostenartenHash hash;

  UrsBenchWorld() {
    dir = std::filesystem::temp_directory_path() / ("korvel-urs-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db = ZRDatabase::Open((dir / "p.kvp").string(), ZRDatabase::ZRDB_CREATE);
    units = new ZRStammdatenBO(ZRUnit::GetThisClass());
    db->GetNewObjectId(units);
    db->GetProject()->AddBO(units);
    for (int i = 0; i < kUnits; ++i) units->AddStammdatum(new ZRUnit(UnitText(i), UnitText(i), -1), 0);
    ks = new ZRKostenstruktur;
    db->GetNewObjectId(ks);
    db->GetProject()->AddBO(ks);
    for (int i = 0; i < kCostTypes; ++i) {
      auto* k = new ZRKostenart;
      k->SetKey(CostKey(i));
      ks->AddKostenart(k, nullptr);
    }
    lv = new ZRLVAngebot;
    db->GetNewObjectId(lv);
    db->GetProject()->AddBO(lv);
    lv->GetLVGrunddaten()->SetKostenstruktur(ks);
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* group = new ZRLVGroup;
    tree->AddChild(tree->GetRootItem(), group);
    for (int i = 1; i <= kPositions; ++i) {
      auto* p = new UrsBenchPosition(i);
      tree->AddChild(group, p);
      positions.push_back(p);
      auto c = std::make_unique<URSPosition>();
      c->SetKatType(1);
      c->SetPositionsnummer(i);
      c->SetTOVNummer(1);
      c->SetUnit(UnitText(i % kUnits));
      for (int l = 0; l < kLines; ++l) {
        auto* line = new URSKostenansatz();
        line->SetBedarfsnummer(CostKey((i * 7 + l * 13) % kCostTypes));
        line->SetKasMenge(ZRNumber(l + 1));
        line->SetKostEinh(ZRNumber(10 + l));
        c->GetKostenansaetze()->Add(line);
      }
      array.Add(c.get());
      catalogue.push_back(std::move(c));
    }
  }
  ~UrsBenchWorld() {
    db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

UrsBenchWorld& SharedUrsWorld() {
  // Made on first use, so it goes (with its temporary project) before the
  // process-wide managers it uses.
  static UrsBenchWorld world;
  return world;
}

void UrsExpect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "URS take-over bench: %s\n", what);
    std::abort();
  }
}

void BM_UrsTakeOverAllPositions(benchmark::State& state) {
  UrsBenchWorld& w = SharedUrsWorld();
  for (auto _ : state) {
    ZRLVURSDatenuebernahme run;
    run.SetKatalogWaehrung("EUR");
    URSRetStruct ret;
    run.UebernehmeURSKalkulationen(w.lv, &w.array, w.hash, &ret);
    UrsExpect(ret.status == 0 && ret.anzBearbeitet == kPositions, "every position handled");
    UrsExpect(ret.anzKostenansaetze == kPositions * kLines, "every line made");
    UrsExpect(ret.anzFehler == 0 && ret.anzEinheiten == 0, "nothing failed, no unit created");
  }
  state.counters["s_per_position"] = benchmark::Counter(static_cast<double>(state.iterations() * kPositions),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UrsTakeOverAllPositions)->Unit(benchmark::kMillisecond);

// The baseline: cost types and units in hash maps made once per run, the old
// tree deleted, the same GenerateKostenansatz, SetMenge and SetAnsatz calls.
void BM_BaselineDirectGenerate(benchmark::State& state) {
  UrsBenchWorld& w = SharedUrsWorld();
  for (auto _ : state) {
    std::unordered_map<std::string, ZRKostenart*> costTypes;
    for (ZRKostenart* k : w.ks->GetKostenarten()) costTypes.emplace(std::string(k->GetKas()), k);
    std::unordered_map<std::string, ZRUnit*> unitByText;
    std::vector<ZRStammdatum*> records;
    w.units->GetStammdaten(records);
    for (ZRStammdatum* r : records) unitByText.emplace(std::string(static_cast<ZRUnit*>(r)->GetUnit()), static_cast<ZRUnit*>(r));
    long lines = 0;
    for (int i = 0; i < kPositions; ++i) {
      ZRLVPosition* pos = w.positions[static_cast<std::size_t>(i)];
      URSPosition* c = w.catalogue[static_cast<std::size_t>(i)].get();
      if (ZRLVKostenAnsatzItem* old = pos->GetRealKostenAnsatzTree()) pos->DeleteKostenansatzTree(old);
      pos->SetEinheit(unitByText.at(std::string(c->GetUnit())));
      ZRPtrArray<URSKostenansatz*>* cl = c->GetKostenansaetze();
      for (int l = 0; l < cl->GetSize(); ++l) {
        URSKostenansatz* line = cl->GetAt(l);
        ZRKostenart* k = costTypes.at(std::string(line->GetBedarfsnummer()));
        ZRLVKostenAnsatzItem* made = pos->GenerateKostenansatz(k, k);
        made->SetMenge(line->GetKasMenge(), 1);
        made->SetAnsatz(ZRCurrencyNumber(line->GetKostEinh(), "EUR"), 0);
        ++lines;
      }
    }
    UrsExpect(lines == static_cast<long>(kPositions) * kLines, "baseline lines");
  }
  state.counters["s_per_position"] = benchmark::Counter(static_cast<double>(state.iterations() * kPositions),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineDirectGenerate)->Unit(benchmark::kMillisecond);

}  // namespace
