// Lineage, change journal and period data of order LVs, each next to a
// baseline in the same run:
//
// - lineage load: an order LV of 20,000 positions in 200 groups, each
//   position with a where-to record into one of two other projects (10,000
//   linked positions each). Every iteration opens the three projects over new
//   connections (nothing in memory), loads the LV's tree without lineage
//   (the baseline: what any load of the LV does) and then builds the lineage
//   dictionaries with their validation against the linked projects
//   (InitSpurDicts). Goal: the lineage within the time of the tree load, so
//   the load with lineage within 2x of the load without. The check: every
//   position answers its where-to record and nothing was discarded.
// - journal: the LV's save preparation in a project of type 3 with every
//   position changed writes one journal entry per linked position into the
//   linked projects (WriteChangesToKDAB over the tree). Baseline: the same
//   entries (flag text and value of each linked position) written straight
//   through the journal in one walk (one transaction per linked project, as
//   the save holds them), plus the document's own save
//   preparation that the layer also runs. The check: each side adds one
//   entry per linked item.
// - period data: the snapshot of one share record (GetPeriodenWechselData
//   of an LV without related projects) of an order LV of 2,000 positions with
//   5 estimate lines each, next to one CalcKosten of the same LV. The
//   counters tell how many calculations the snapshot runs (CalcKosten of one
//   quantity type, and full recalculations of the LV, with the time of one
//   full recalculation beside); the check compares the share's VA costs of cost quantity type 5
//   with those of a separate calculation.
//
// Times are the CPU time of this thread (the machine is shared).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRLVPeriodenWechselInfo.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVSpur.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRKDAB.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "support/ZRTreeIterator.h"

namespace {

constexpr int kSpGroups = 200;
constexpr int kSpPerGroup = 100;
constexpr int kSpPositions = kSpGroups * kSpPerGroup;

double SpCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::filesystem::path SpPath(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("korvel_lineage_bench_" + std::to_string(::getpid()) + "_" + name + ".db");
}

void SpRemove(const std::filesystem::path& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ec);
}

ZRLVAuftrag* SpNewOrder(ZRDatabase& db) {
  auto* lv = new ZRLVAuftrag;
  db.GetNewObjectId(lv);
  lv->InitBO();
  db.GetProject()->AddBO(lv);
  return lv;
}

// The positions of the LV in tree order.
std::vector<ZRLVPosition*> SpPositions(ZRLV& lv) {
  std::vector<ZRLVPosition*> out;
  for (ZRTreePreOrderIterator it(lv.GetLVItemTree()->GetRoot()); !it.IsDone(); it.Next())
    if (auto* p = dynamic_cast<ZRLVPosition*>(ZRLVItem::FromNode(it.Current()))) out.push_back(p);
  return out;
}

std::vector<ZRLVPosition*> SpFill(ZRLVAuftrag& lv, int groups, int perGroup) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRLVItem* root = ZRLVItem::FromNode(tree->GetRoot());
  std::vector<ZRLVPosition*> out;
  for (int g = 0; g < groups; ++g) {
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl(std::to_string(g + 1));
    tree->AddChild(root, group);
    for (int p = 0; p < perGroup; ++p) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(std::to_string(g + 1) + "." + std::to_string(p + 1));
      pos->SetMenge(0, ZRNumber(1 + p % 7), 0);
      tree->AddChild(group, pos);
      out.push_back(pos);
    }
  }
  return out;
}

// Three project files: A (number 1, type 3) holds the order LV whose
// positions are linked, B and C (numbers 2 and 3, type 2) the linked ones.
struct SpProjects {
  std::filesystem::path paths[3] = {SpPath("a"), SpPath("b"), SpPath("c")};
  std::unique_ptr<ZRDatabase> db[3];
  ZRPObjId lvId{};
  SpProjects() {
    for (int i = 0; i < 3; ++i) {
      SpRemove(paths[i]);
      db[i] = ZRDatabase::Open(paths[i].string(), ZRDatabase::ZRDB_CREATE);
      db[i]->SetProjectNo(static_cast<unsigned>(i + 1));
      db[i]->SetTypeFlag(i == 0 ? 3 : 2);
    }
    ZRLVAuftrag* source = SpNewOrder(*db[0]);
    std::vector<ZRLVPosition*> own = SpFill(*source, kSpGroups, kSpPerGroup);
    std::vector<ZRLVPosition*> linked[2];
    for (int i = 0; i < 2; ++i) {
      ZRLVAuftrag* target = SpNewOrder(*db[i + 1]);
      linked[i] = SpFill(*target, kSpGroups / 2, kSpPerGroup);
      db[i + 1]->Save(target);
    }
    for (int k = 0; k < kSpPositions; ++k)
      source->AddSpurItem(source->GenerateWohinSpurItem(own[k], linked[k % 2][k / 2], nullptr));
    db[0]->Save(source);
    lvId = source->GetObjId();
  }
  void Close() {
    for (auto& d : db) d.reset();
  }
  void Open() {
    for (int i = 0; i < 3; ++i) db[i] = ZRDatabase::Open(paths[i].string());
  }
  ~SpProjects() {
    Close();
    for (auto& p : paths) SpRemove(p);
  }
};

void SpSetUp() {
  static const bool done = [] {
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    return true;
  }();
  (void)done;
}

void BM_LineageLoad(benchmark::State& state) {
  SpSetUp();
  SpProjects projects;
  projects.Close();
  double tree = 0, lineage = 0;
  for (auto _ : state) {
    projects.Open();
    auto* lv = dynamic_cast<ZRLVAuftrag*>(projects.db[0]->LoadObject(projects.lvId));
    if (!lv) {
      state.SkipWithError("the LV does not load");
      break;
    }
    const double t0 = SpCpu();
    lv->ZRLV::LoadLVTree(false);
    const double t1 = SpCpu();
    lv->InitSpurDicts();
    const double t2 = SpCpu();
    tree += t1 - t0;
    lineage += t2 - t1;
    int linked = 0;
    for (ZRLVPosition* p : SpPositions(*lv))
      if (lv->GetWohinSpurPtr(p)) ++linked;
    ZRPtrArray<ZRLVSpur*> records;
    if (linked != kSpPositions || lv->GetAllSpurItems(records) != static_cast<unsigned>(kSpPositions) ||
        lv->IsModified()) {
      state.SkipWithError("a lineage record was lost or discarded");
      break;
    }
    projects.Close();
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["tree_s"] = tree / n;
  state.counters["lineage_s"] = lineage / n;
  state.counters["load_with_over_without"] = tree > 0 ? (tree + lineage) / tree : 0;
}
BENCHMARK(BM_LineageLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_JournalWrite(benchmark::State& state) {
  SpSetUp();
  SpProjects projects;
  projects.Close();
  projects.Open();
  auto* lv = dynamic_cast<ZRLVAuftrag*>(projects.db[0]->LoadObject(projects.lvId));
  if (!lv || !lv->LoadLVTree(false)) {
    state.SkipWithError("the LV does not load");
    return;
  }
  const std::vector<ZRLVPosition*> positions = SpPositions(*lv);
  const ZRPObjId probe[2] = {lv->GetWohinSpurPtr(positions[0])->GetWohinLeistObjId(),
                             lv->GetWohinSpurPtr(positions[1])->GetWohinLeistObjId()};
  auto entries = [&] {
    size_t count = 0;
    for (int i = 0; i < 2; ++i) count += ZRKDAB(nullptr, projects.db[i + 1].get()).GetStates(probe[i]).size();
    return count;
  };
  auto touch = [&] {
    for (ZRLVPosition* p : positions) p->SetModified(1);
  };
  double layer = 0, baseline = 0;
  size_t expected = entries();  // those of the first save
  for (auto _ : state) {
    touch();
    const double t0 = SpCpu();
    lv->BeforeSave();
    const double t1 = SpCpu();
    touch();
    const double t2 = SpCpu();
    {
      ZRKDAB journal(lv);
      journal.BeginBatch();
      for (ZRLVPosition* p : positions) {
        ZRLVSpur* spur = lv->GetWohinSpurPtr(p);
        if (!spur) continue;
        ZRKDABEntry entry;
        entry.itemId = p->GetObjId();
        entry.itemClass = p->GetClassId();
        entry.linkedId = spur->GetWohinLeistObjId();
        lv->EvalAttribsForPUNRItem(p, entry.flags, entry.value);
        journal.Write(entry);
      }
      journal.Close();
    }
    lv->ZRLV::BeforeSave();
    const double t3 = SpCpu();
    layer += t1 - t0;
    baseline += t3 - t2;
    expected += 4;  // two probes, one entry from each side
    if (entries() != expected) {
      state.SkipWithError("a journal entry is missing");
      break;
    }
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["layer_s"] = layer / n;
  state.counters["baseline_s"] = baseline / n;
  state.counters["ratio"] = baseline > 0 ? layer / baseline : 0;
}
BENCHMARK(BM_JournalWrite)->Iterations(2)->Unit(benchmark::kMillisecond);

// Counts the calculations the order LV runs.
class SpCountingOrder : public ZRLVAuftrag {
 public:
  long calcs = 0;    // CalcKosten: one quantity type
  long recalcs = 0;  // MustRecalc: the whole LV
  void CalcKosten(unsigned char qt, int kind, ZRLVCalculationInfo* info) override {
    ++calcs;
    ZRLVAuftrag::CalcKosten(qt, kind, info);
  }
  void MustRecalc(void* source, unsigned id, void* data) override {
    if (source == this) ++recalcs;
    ZRLVAuftrag::MustRecalc(source, id, data);
  }
};

void BM_PeriodData(benchmark::State& state) {
  SpSetUp();
  const std::filesystem::path path = SpPath("period");
  SpRemove(path);
  {
    auto db = ZRDatabase::Open(path.string(), ZRDatabase::ZRDB_CREATE);
    auto* lv = new SpCountingOrder;
    db->GetNewObjectId(lv);
    lv->InitBO();
    db->GetProject()->AddBO(lv);
    auto* costs = new ZRKostenstruktur;
    costs->SetName("KS");
    db->GetNewObjectId(costs);
    db->GetProject()->AddBO(costs);
    std::vector<ZRKostenart*> types;
    for (int k = 0; k < 4; ++k) {
      auto* t = new ZRKostenart;
      t->SetKey(ZRString("K") + ZRString(std::to_string(k)));
      costs->AddKostenart(t, nullptr);
      db->Save(t);
      types.push_back(t);
    }
    db->Save(costs);
    lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    for (ZRLVPosition* pos : SpFill(*lv, 40, 50)) {
      pos->SetMenge(1, ZRNumber(3), 0);
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      for (int l = 0; l < 5; ++l) {
        auto* line = new ZRLVKostenAnsatzItem;
        line->SetKostenArt(types[static_cast<size_t>(l % 4)], 0);
        kas->AddChild(line);
        line->SetMenge(ZRNumber(1 + l), 0);
        line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10 + l), "EUR"), 0);
      }
    }
    lv->SetKostenTyp(5);
    lv->MustRecalc(lv, 5129, nullptr);

    double layer = 0, baseline = 0, full = 0;
    long calculations = 0, recalculations = 0;
    for (auto _ : state) {
      lv->calcs = 0;
      lv->recalcs = 0;
      const double t0 = SpCpu();
      ZRLVPeriodenWechselInfo info;
      lv->GetPeriodenWechselData(&info, 0);
      const double t1 = SpCpu();
      calculations = lv->calcs;
      recalculations = lv->recalcs;
      const double t2 = SpCpu();
      lv->CalcKosten(1, 5, nullptr);
      const double t3 = SpCpu();
      lv->MustRecalc(lv, 5701, nullptr);
      const double t4 = SpCpu();
      layer += t1 - t0;
      baseline += t3 - t2;
      full += t4 - t3;
      // The share's VA costs (cost quantity type 5) are the LV's after the same calculation.
      const ZRLVAnteilPeriodenWechselInfo* share =
          info.Shares() && info.Shares()->GetSize() == 1 ? info.Shares()->GetValueAt(0) : nullptr;
      const ZRLVKostenTable* got = share ? const_cast<ZRLVAnteilPeriodenWechselInfo*>(share)->CostSlot(7) : nullptr;
      const ZRLVKostenTable* want = lv->GetKosten(1, 1);
      bool right = got && want && got->GetSize() == want->GetSize() && want->GetSize() > 0;
      for (int i = 0; right && i < want->GetSize(); ++i) {
        const ZRExtendedNumber* v = got->FindValue(want->GetKeyAt(i));
        right = v && std::fabs(ZRNumber(*v).GetRawValue() - ZRNumber(want->GetValueAt(i)).GetRawValue()) < 1e-6;
      }
      if (!right) {
        state.SkipWithError("the share's costs differ from the calculation's");
        break;
      }
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["layer_s"] = layer / n;
    state.counters["calckosten_s"] = baseline / n;
    state.counters["ratio"] = baseline > 0 ? layer / baseline : 0;
    state.counters["full_recalc_s"] = full / n;
    state.counters["calckosten_runs"] = double(calculations);
    state.counters["full_recalcs"] = double(recalculations);
  }
  SpRemove(path);
}
BENCHMARK(BM_PeriodData)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
