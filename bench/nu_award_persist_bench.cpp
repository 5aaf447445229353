// Loading and saving the award data of a subcontractor LV: 5,000 items, 3
// award units of 20 real bidders each, one approach per item, unit and
// bidder (300,000 bidder approaches, 320,000 approach rows with the roots
// and unit nodes), stored once through the LV.
//
// The tree road: a new connection loads the LV and its item tree, which
// builds every approach, cost-type-link and bidder tree from the rows; one
// price changes; the save binds every approach tree to its item, numbers it
// and sets the aggregate to exactly the nodes of the trees.
// The baseline, in the same iteration: a new connection loads the LV and the
// same approach rows as plain objects of the aggregate, without trees; one
// price changes and the LV is saved (nothing is bound or numbered).
// Counters: seconds of both roads and their ratio (goal: within 3x). A run
// fails when the trees do not hold every approach row, or the rows loaded
// plainly are not all of them.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRTreeIterator.h"

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 5000;
constexpr int kUnits = 3;
constexpr int kBidders = 20;
constexpr long kApproachRows = kItems * (1 + kUnits * (1 + kBidders));

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Stored {
  fs::path dir;
  std::string path;
  ZRPObjId lvId{};
};

Stored MakeProject() {
  Stored s;
  s.dir = fs::temp_directory_path() / ("korvel-nu-award-bench-" + std::to_string(::getpid()));
  fs::remove_all(s.dir);
  fs::create_directories(s.dir);
  s.path = (s.dir / "nu.korvel").string();
  auto db = ZRDatabase::Open(ZRString(s.path), ZRDatabase::ZRDB_CREATE);
  auto* lv = new ZRLVNachUnternehmer;
  lv->IncrRefCounter();
  db->GetNewObjectId(lv);
  lv->SetName("NU");
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ZRLVItem* root = tree->GetRootItem();
  ZRVergabeEinheitTree* unitTree = lv->GetVergabeTree();
  // The default unit of the new LV is the first of the three.
  std::vector<ZRVergabeEinheit*> units;
  ZRPtrArray<ZRVergabeEinheit*> present;
  lv->GetVergabeEinheiten(present, false);
  for (int i = 0; i < present.GetSize(); ++i) units.push_back(present[i]);
  while (static_cast<int>(units.size()) < kUnits) {
    auto* unit = new ZRVergabeEinheit;
    unitTree->AddChildNode(unitTree->GetRoot(), unit);
    units.push_back(unit);
  }
  std::vector<std::vector<ZRVergabeBieter*>> bidders(kUnits);
  for (int u = 0; u < kUnits; ++u)
    for (int b = 0; b < kBidders; ++b)
      bidders[static_cast<std::size_t>(u)].push_back(
          lv->CreateNewVergabeBieter(units[static_cast<std::size_t>(u)], units[static_cast<std::size_t>(u)]->GetVergabeBieter()));
  for (int i = 0; i < kItems; ++i) {
    auto* item = new ZRLVNUGroup;
    tree->AddChild(root, item);
    lv->GetLeistItemAggr().Add(item);
    for (int u = 0; u < kUnits; ++u)
      for (int b = 0; b < kBidders; ++b) {
        ZRVergabeAnsatz* approach = nullptr;
        item->CreateVergabeAnsatz(units[static_cast<std::size_t>(u)],
                                  bidders[static_cast<std::size_t>(u)][static_cast<std::size_t>(b)], approach);
        if (approach) approach->SetBieterPreis(ZRCurrencyNumber(ZRNumber(i % 97 + u * 7 + b * 0.25), "EUR"));
      }
  }
  db->Save(lv);
  s.lvId = lv->GetObjId();
  lv->Delete();
  return s;
}

// The tree road; answers the approaches reached through the items' trees.
long TreeRoad(const Stored& s, double price) {
  auto db = ZRDatabase::Open(ZRString(s.path));
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(s.lvId));
  if (!lv) return -1;
  lv->IncrRefCounter();
  long reached = 0;
  ZRVergabeAnsatz* first = nullptr;
  for (ZRTreePreOrderIterator it(lv->GetLVItemTree()->GetRootItem()); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVNUGroup*>(ZRLVItem::FromNode(it.Current()));
    ZRVergabeAnsatzRoot* root = item ? item->NuGetVergabeAnsatz() : nullptr;
    if (!root) continue;
    for (ZRPersTreePreOrderIterator nodes(root); !nodes.IsDone(); nodes.Next()) {
      ++reached;
      auto* approach = dynamic_cast<ZRVergabeAnsatz*>(nodes.CurrentNode());
      if (!first && approach && approach->GetVergabeBieter()) first = approach;
    }
  }
  if (first) first->SetBieterPreis(ZRCurrencyNumber(ZRNumber(price), "EUR"));
  lv->SetModified(1);
  db->Save(lv);
  lv->Delete();
  return reached;
}

// The baseline; answers the approach rows loaded.
long PlainRoad(const Stored& s, double price) {
  auto db = ZRDatabase::Open(ZRString(s.path));
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(s.lvId));
  if (!lv) return -1;
  lv->IncrRefCounter();
  std::vector<ZRVergabeAnsatz*> rows;
  lv->GetVergabeAnsatzAggr().GetAll(rows);
  for (ZRVergabeAnsatz* row : rows)
    if (!row->IsRootItem()) {
      row->SetBieterPreis(ZRCurrencyNumber(ZRNumber(price), "EUR"));
      break;
    }
  lv->SetModified(1);
  db->Save(lv);
  const long loaded = static_cast<long>(rows.size());
  lv->Delete();
  return loaded;
}

void BM_NuAwardLoadSave(benchmark::State& state) {
  const Stored stored = MakeProject();
  double tree = 0, plain = 0;
  int rounds = 0;
  for (auto _ : state) {
    const double price = 1000 + rounds;
    const auto t0 = Clock::now();
    const long reached = TreeRoad(stored, price);
    const auto t1 = Clock::now();
    const long loaded = PlainRoad(stored, price + 0.5);
    const auto t2 = Clock::now();
    if (reached != kApproachRows || loaded != kApproachRows) {
      state.SkipWithError("the award trees or the rows lost approaches");
      break;
    }
    tree += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    ++rounds;
  }
  if (rounds > 0) {
    state.counters["tree_s"] = tree / rounds;
    state.counters["plain_s"] = plain / rounds;
    state.counters["ratio"] = plain > 0 ? tree / plain : 0;
  }
  fs::remove_all(stored.dir);
}

}  // namespace

BENCHMARK(BM_NuAwardLoadSave)->Iterations(2)->Unit(benchmark::kSecond);
