// The previous-value evaluation over an offer LV of 20,000 positions (400
// groups of 50), each referring to a position of the previous-value LV B
// (5,000 positions, each used four times) whose cost estimate holds ten
// lines of ten cost types: the evaluation collects what the offer draws from
// each of B's positions and lists a row per used position and per unit.
// Arg 2 doubles both LVs.
//
// Baseline, in the same run: the same sums (quantity and costs per cost-type
// key of every used position) collected by a careful programmer through
// std::unordered_map from the same items.
//
// Every run checks the result: a row pair per position of B, quantity 4 and
// the costs of four units; the baseline's sums must match.
//
// Counters (thread CPU time): the seconds of each side and their ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExVw.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVVorwert.h"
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

// The remainder of the running number decides where a new group starts, so 20,000 positions give
// 400 groups and 5,000 give 100.
constexpr int kPerGroupVwEval = 50;
constexpr int kCostTypesVwEval = 10;

// Counts the processor time of the calling thread alone, so time spent waiting while other
// processes run does not enter the ratio.
double ThreadSecondsVwEval() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The plain pointers are not deleted here. The LVs and the cost structure are handed to the
// project of the database in Adopt, so the pointers must not be used once db is gone.
struct VwEvalProject {
  std::unique_ptr<ZRDatabase> db;
  ZRKostenstruktur* costs = nullptr;
  std::vector<ZRKostenart*> types;
  ZRLV* offer = nullptr;
  ZRLV* b = nullptr;
  double costPerUnit = 0;

  void Adopt(ZRBO* bo) {
    db->GetNewObjectId(bo);
    db->GetProject()->AddBO(bo);
  }
  // Returns the LV it was given, so creation and setup fit in one expression. The cost structure
  // must exist by then, which is why the constructor builds it before the first call.
  ZRLV* Lv(ZRLV* lv, const char* name) {
    Adopt(lv);
    lv->SetName(name);
    lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    return lv;
  }
  // Numbers run from 1 in both parts: position 0 becomes "1.1" in group "1", position 49 becomes
  // "1.50", and position 50 opens group "2" as "2.1".
  static std::vector<ZRLVPosition*> Positions(ZRLV* lv, int count) {
    std::vector<ZRLVPosition*> out;
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = ZRLVItem::FromNode(tree->GetRoot());
    ZRLVGroup* group = nullptr;
    for (int p = 0; p < count; ++p) {
      // The first pass has remainder 0 and opens a group, so group is never null where a position
      // is added below it.
      if (p % kPerGroupVwEval == 0) {
        group = new ZRLVGroup;
        group->SetOrdnungsZahl(std::to_string(p / kPerGroupVwEval + 1));
        tree->AddChild(root, group);
      }
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(std::to_string(p / kPerGroupVwEval + 1) + "." + std::to_string(p % kPerGroupVwEval + 1));
      tree->AddChild(group, pos);
      pos->SetLVMenge(ZRNumber(1), 0);
      out.push_back(pos);
    }
    return out;
  }

  VwEvalProject(const std::string& path, int scale) {
    db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    costs = new ZRKostenstruktur;
    costs->SetName("KS");
    Adopt(costs);
    for (int i = 0; i < kCostTypesVwEval; ++i) {
      auto* k = new ZRKostenart;
      k->SetKey("K" + std::to_string(i));
      k->SetArt(ZRKostenart::KIND_FAKTOR);
      k->SetKosten(ZRCurrencyNumber(ZRNumber(10 + i), "EUR"));
      k->SetKFL(ZRNumber(1));
      costs->AddKostenart(k);
      db->Save(k);
      types.push_back(k);
      // Adds up the expected costs of one unit while the types are made: the rates 10 to 19 give
      // 145, which the check of the rows uses later.
      costPerUnit += 10 + i;
    }
    offer = Lv(new ZRLVAngebot, "Angebot");
    b = Lv(new ZRLVVorwert, "B");
    const std::vector<ZRLVPosition*> bs = Positions(b, 5000 * scale);
    for (ZRLVPosition* pos : bs) {
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      for (ZRKostenart* k : types) {
        auto* line = new ZRLVKostenAnsatzItem;
        line->SetKostenArt(k, 0);
        // Quantity 1 of a rate with factor 1 makes each line cost just its rate.
        line->SetMenge(ZRNumber(1), 0);
        kas->AddChild(line);
      }
    }
    const std::vector<ZRLVPosition*> offers = Positions(offer, 20000 * scale);
    // The remainder spreads the offer evenly over B: at scale 1 the offer positions 0, 5000, 10000
    // and 15000 all refer to the first position of B. Both counts grow with the scale, so four
    // uses hold for either size.
    for (std::size_t i = 0; i < offers.size(); ++i) offers[i]->SetVorwertPtr(bs[i % bs.size()], 1);
    offer->GetLVGrunddaten()->AddVorwert(b);
    // Comes last, when the links and the previous-value LV are in place, so that the request
    // covers them.
    offer->MustRecalc(offer, 5701, nullptr);
  }
  ~VwEvalProject() { db.reset(); }
};

// The baseline's sums: per used position its quantity and its costs per key.
struct KeyHashVwEval {
  // Mixes the same three parts that KeyEqVwEval compares. The two must stay in step, since keys
  // that compare equal have to give the same hash.
  std::size_t operator()(const ZRLVKostenartKey& k) const {
    return std::hash<const void*>()(k.GetParent()) * 31 + std::hash<const void*>()(k.GetKostenart()) * 7 +
           std::hash<std::string>()(k.GetCurrencyStr());
  }
};
struct KeyEqVwEval {
  bool operator()(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) const {
    return a.GetParent() == b.GetParent() && a.GetKostenart() == b.GetKostenart() &&
           a.GetCurrencyStr() == b.GetCurrencyStr();
  }
};
// Both sums start empty, so the first use of a position can add to them without a check.
struct SumsVwEval {
  double quantity = 0;
  std::unordered_map<ZRLVKostenartKey, double, KeyHashVwEval, KeyEqVwEval> costs;
};

// Walks the offer with a stack of its own and adds each position's quantity, and its costs times
// that quantity, to the entry of the previous value it refers to.
std::unordered_map<const ZRLVLeistungsItem*, SumsVwEval> BaselineVwEval(ZRLV* offer) {
  std::unordered_map<const ZRLVLeistungsItem*, SumsVwEval> out;
  const MengenTyp qt = offer->GetMengenTyp();
  std::vector<ZRNode*> stack{offer->GetLVItemTree()->GetRoot()};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
    // The cast gives null for groups and for nodes without an LV item, so those are passed over
    // after their children have been put on the stack.
    auto* x = dynamic_cast<ZRLVLeistungsItem*>(node->AsLVItem());
    ZRLVLeistungsItem* vp = x && x->IsLVItemPosition() ? x->GetVorwert() : nullptr;
    if (!vp) continue;
    SumsVwEval& sums = out[vp];
    // An empty quantity counts as 0; the position then still gets an entry but adds nothing to it.
    const double q = ZRNumber(x->GetMenge(qt)).EmptyToZero().ToDouble();
    sums.quantity += q;
    if (ZRLVKostenTable* costs = x->GetKosten(1, qt))
      for (const auto& pair : costs->GetPairs())
        if (!pair.value.IsEmpty()) sums.costs[pair.key] += pair.value.ToDouble() * q;
  }
  return out;
}

// Rows come in pairs, and the first row of each pair is compared. At scale 1 that means 10,000
// rows for 5,000 used positions, each with quantity 4 and costs of 4 times 145, which is 580.
bool RowsAreRightVwEval(ZRLVExVw& ex, const std::unordered_map<const ZRLVLeistungsItem*, SumsVwEval>& baseline,
                        int scale, double costPerUnit) {
  const ZRPtrArray<ZRModelObject*>& rows = *ex.GetAuswertungsItemArray();
  if (rows.GetSize() != 2 * 5000 * scale || baseline.size() != std::size_t(5000 * scale)) return false;
  for (int i = 0; i < rows.GetSize(); i += 2) {
    auto* row = static_cast<ZRvorwertItem*>(rows.GetAt(i));
    auto found = baseline.find(row->GetItemPtr());
    // The exact comparison with 4 holds because the quantity is a sum of four ones, which a double
    // represents without rounding.
    if (found == baseline.end() || !(row->GetMenge() == ZRNumber(4)) || found->second.quantity != 4) return false;
    double sum = 0, base = 0;
    for (const auto& pair : row->GetCosts()->GetPairs()) sum += pair.value.ToDouble();
    for (const auto& [key, value] : found->second.costs) base += value;
    // The first test sets the evaluation against the baseline, the second against the figure known
    // from the setup, so an error shared by both sides is noticed too.
    if (std::fabs(sum - base) > 1e-6 || std::fabs(sum - 4 * costPerUnit) > 1e-6 * costPerUnit) return false;
  }
  return true;
}

void BM_VorwertEvaluation(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  // The process id in the name keeps runs at the same time from sharing a project file.
  const fs::path dir = fs::temp_directory_path() / ("korvel-vweval-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  double evaluation = 0, baseline = 0;
  for (auto _ : state) {
    // Each size starts from a fresh database, not from the file the run before it left behind.
    fs::remove(dir / "project.kvp");
    VwEvalProject project((dir / "project.kvp").string(), scale);
    ZRLVItemTree* tree = project.offer->GetLVItemTree();
    double t0 = ThreadSecondsVwEval();
    const auto sums = BaselineVwEval(project.offer);
    baseline = ThreadSecondsVwEval() - t0;
    // Built before the clock is read, so only the collecting of the rows is timed.
    ZRLVExVw ex(tree->GetRootItem());
    t0 = ThreadSecondsVwEval();
    ex.CreateAuswertungsItemArray();
    evaluation = ThreadSecondsVwEval() - t0;
    // The check runs after both times are taken and does not count in either.
    if (!RowsAreRightVwEval(ex, sums, scale, project.costPerUnit)) state.SkipWithError("rows lost or wrong");
  }
  fs::remove_all(dir);
  state.counters["evaluation_s"] = evaluation;
  state.counters["baseline_s"] = baseline;
  state.counters["evaluation_per_baseline"] = baseline > 0 ? evaluation / baseline : 0;
}
// Argument 1 measures 20,000 offer positions over 5,000 of B, argument 2 measures 40,000 over
// 10,000. One iteration suffices, as the times are assigned and not summed.
BENCHMARK(BM_VorwertEvaluation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
