// Steps that must grow with the work, each timed at 5,000 and at 20,000
// positions in one run; the counters give the thread CPU time per position at each size
// and the growth from the small to the large size (linear: about 4; goal:
// within 6).
//
// BM_GldConnectGrowth: an LV whose positions stand in groups of 50 and a
// breakdown structure (GLD) of 20 top groups with 19 subgroups each, whose
// reverse dictionary nobody built (as after creating it or reading it from
// the file). Timed: every position connected to a subgroup, then every
// fourth one to a second subgroup, then each position asked whether it is
// connected, to which first group in the tree and to how many; the same
// questions are asked once more after the tree changed elsewhere (reported
// on their own). A wrong answer, or another number of leaves than
// connections made, fails the run.
//
// BM_GldConnectWhileGroupsComeGrowth: the same LV and GLD; every position
// connected to a subgroup, and after every 50 connects the GLD changes
// elsewhere: an empty group added (in turn under the root and under a
// subgroup), every other time the group added before removed again, and
// every fourth time a group moved under another top group. Each position's
// first group and the number of leaves are checked.
//
// BM_GldConnectIntoOneGroupGrowth: every position connected to one group
// that has two subgroups (so each new leaf goes before its first subgroup),
// then every position asked for its group. The leaves must stand in the
// order of the connects, before the two subgroups.
//
// Both report the quickest of three runs per size, their growth (goal: at
// most 4.5) and the growth of a baseline that makes the same connects in
// plain containers (what the machine itself adds at the larger size).
//
// BM_NuPosCounterGrowth: the five position counters of a bidder of a
// subcontractor LV (one award unit, two bidders, every position priced by
// both, every tenth position withdrawn by the first bidder), counted over all
// positions of the unit. It fails when the counters of all and of withdrawn
// positions differ from the positions set up.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace fs = std::filesystem;

namespace {

// The thread's CPU time: the machine may be shared, and the growth is what
// counts here.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};
double Seconds(double a, double b) { return b - a; }

constexpr int kSizes[] = {5000, 20000};
constexpr int kPerGroup = 50;

// ---- GLD connections ------------------------------------------------------------------------------

struct GldLv {
  ZRLV* lv = nullptr;
  ZRGLD* gld = nullptr;
  std::vector<ZRGLDGroupItem*> subs;
  std::vector<ZRLVPosition*> positions;

  explicit GldLv(int count) {
    lv = new ZRLV;
    lv->IncrRefCounter();
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    ZRLVGroup* group = nullptr;
    for (int i = 0; i < count; ++i) {
      if (i % kPerGroup == 0) {
        group = new ZRLVGroup;
        group->SetOrdnungsZahl(std::to_string(i / kPerGroup + 1));
        tree->AddChild(root, group);
      }
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(std::to_string(i / kPerGroup + 1) + "." + std::to_string(i % kPerGroup + 1));
      pos->SetVAMenge(ZRFormulaNumber(ZRNumber(10 + i % 7)), 1);
      tree->AddChild(group, pos);
      positions.push_back(pos);
    }
    gld = new ZRGLD;
    gld->SetName("Abschnitte");
    lv->GetGLDAggr().Add(gld);
    gld->SetLV(lv);
    for (int t = 0; t < 20; ++t) {
      ZRGLDGroupItem* top = gld->AddGroup(nullptr, "T" + std::to_string(t));
      for (int s = 0; s < 19; ++s) subs.push_back(gld->AddGroup(top, "T" + std::to_string(t) + "." + std::to_string(s)));
    }
    gld->GetTree()->UpdateKeyDictionary();
  }
  ~GldLv() { lv->Delete(); }
  ZRGLDGroupItem* First(std::size_t i) const { return subs[i % subs.size()]; }
  ZRGLDGroupItem* Second(std::size_t i) const { return subs[(i + 19) % subs.size()]; }
  // The group a position names first: the first of its groups in the tree
  // (the subgroups stand in the tree in the order of subs).
  ZRGLDGroupItem* Earliest(std::size_t i) const {
    if (i % 4 != 0) return First(i);
    return (i + 19) % subs.size() < i % subs.size() ? Second(i) : First(i);
  }
};

// Every position asked once; false when one answers wrongly.
bool AskAll(GldLv& s) {
  ZRGLDTree* tree = s.gld->GetTree();
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    ZRLVItem* pos = s.positions[i];
    if (!tree->IsLVGLDConnect(pos) || tree->CheckCurrentLVGLDConnect(pos, nullptr) != s.Earliest(i) ||
        tree->GetGLDItemNrForLVItem(pos) != (i % 4 == 0 ? 2 : 1))
      return false;
  }
  return true;
}

// The seconds of connecting and asking; negative when a result is wrong.
double GldConnectRun(int count, double& askAgain) {
  GldLv s(count);
  ZRGLDTree* tree = s.gld->GetTree();
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < s.positions.size(); ++i) tree->ConnectLVItemWithGSGroup(s.positions[i], s.First(i));
  for (std::size_t i = 0; i < s.positions.size(); i += 4) tree->ConnectLVItemWithGSGroup(s.positions[i], s.Second(i));
  const bool answered = AskAll(s);
  const auto t1 = Clock::now();
  // A change elsewhere in the tree: the next questions see the tree as it is.
  s.gld->AddGroup(nullptr, "X");
  const auto t2 = Clock::now();
  const bool again = AskAll(s);
  const auto t3 = Clock::now();
  askAgain = Seconds(t2, t3);
  int leaves = 0;
  for (ZRHierBOItem* node : tree->PreOrder())
    if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node); leaf && leaf->GetBOItem()) ++leaves;
  if (!answered || !again || leaves != count + (count + 3) / 4) return -1;
  return Seconds(t0, t1);
}

// Connects with changes elsewhere in the GLD between them (see the head of
// the file); the seconds, negative when a result is wrong.
double GldConnectWhileGroupsComeRun(int count) {
  GldLv s(count);
  ZRGLDTree* tree = s.gld->GetTree();
  ZRGLDItem* root = s.gld->GetRoot();
  ZRGLDGroupItem* last = nullptr;
  int changes = 0;
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    tree->ConnectLVItemWithGSGroup(s.positions[i], s.First(i));
    if (i % 50 != 49) continue;
    ++changes;
    if (last && changes % 2 == 0) {
      s.gld->DeleteItemWithChildren(last);
      last = nullptr;
    }
    ZRGLDGroupItem* parent = changes % 2 ? nullptr : s.First(i);
    ZRGLDGroupItem* added = s.gld->AddGroup(parent, "X" + std::to_string(changes));
    if (!last) last = added;
    // A subgroup moved under the next top group, at its end.
    if (changes % 4 == 0) {
      auto* top = dynamic_cast<ZRGLDGroupItem*>(root->ZRNode::GetChildAt((changes / 4) % 20));
      if (top) top->AddChildNode(s.subs[static_cast<std::size_t>(changes) % s.subs.size()]);
    }
  }
  bool right = true;
  for (std::size_t i = 0; i < s.positions.size() && right; ++i)
    right = tree->CheckCurrentLVGLDConnect(s.positions[i], nullptr) == s.First(i) &&
            tree->GetGLDItemNrForLVItem(s.positions[i]) == 1;
  const auto t1 = Clock::now();
  int leaves = 0;
  for (ZRHierBOItem* node : tree->PreOrder())
    if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node); leaf && leaf->GetBOItem()) ++leaves;
  if (!right || leaves != count) return -1;
  return Seconds(t0, t1);
}

// Every position into one group with two subgroups; the seconds, negative
// when a result is wrong.
double GldConnectIntoOneGroupRun(int count) {
  GldLv s(count);
  ZRGLDTree* tree = s.gld->GetTree();
  ZRGLDGroupItem* target = s.gld->AddGroup(nullptr, "ALL");
  ZRGLDGroupItem* sub1 = s.gld->AddGroup(target, "ALL.1");
  ZRGLDGroupItem* sub2 = s.gld->AddGroup(target, "ALL.2");
  const auto t0 = Clock::now();
  for (ZRLVPosition* pos : s.positions) tree->ConnectLVItemWithGSGroup(pos, target);
  bool right = true;
  for (std::size_t i = 0; i < s.positions.size() && right; ++i)
    right = tree->CheckCurrentLVGLDConnect(s.positions[i], nullptr) == target;
  const auto t1 = Clock::now();
  if (!right || target->GetNumChilds() != count + 2) return -1;
  for (int i = 0; i < count; ++i) {
    auto* leaf = dynamic_cast<ZRGLDPosItem*>(target->ZRNode::GetChildAt(i));
    if (!leaf || leaf->GetBOItem() != s.positions[static_cast<std::size_t>(i)]) return -1;
  }
  if (target->ZRNode::GetChildAt(count) != sub1 || target->ZRNode::GetChildAt(count + 1) != sub2) return -1;
  return Seconds(t0, t1);
}

// The same connects as a careful program without the library would make
// them, on the same positions: a node of a breakdown leaf's size per
// connect, put into its group's children before the group's subgroups (the
// place kept per group) and into a hash map from position to its leaves;
// then every position asked for its first group. Its growth shows what the
// machine adds to a linear step at the larger size (caches, allocator).
double GldBaselineRun(int count, bool oneGroup) {
  GldLv s(count);
  struct Leaf {
    ZRLVItem* position;
    void* group;
    char rest[sizeof(ZRGLDPosItem) - 2 * sizeof(void*)];
  };
  struct Group {
    std::vector<void*> children;
    std::size_t firstSubgroup = 0;
  };
  std::vector<Group> groups(s.subs.size() + 1);
  for (Group& g : groups) {
    g.children = {&g, &g};  // two subgroups
  }
  std::unordered_map<ZRLVItem*, std::vector<Leaf*>> leaves;
  std::vector<std::unique_ptr<Leaf>> owned;
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    Group& g = oneGroup ? groups.back() : groups[i % s.subs.size()];
    auto leaf = std::make_unique<Leaf>();
    leaf->position = s.positions[i];
    leaf->group = &g;
    g.children.insert(g.children.begin() + static_cast<std::ptrdiff_t>(g.firstSubgroup++), leaf.get());
    leaves[s.positions[i]].push_back(leaf.get());
    owned.push_back(std::move(leaf));
  }
  bool right = true;
  for (std::size_t i = 0; i < s.positions.size() && right; ++i) {
    auto it = leaves.find(s.positions[i]);
    right = it != leaves.end() && it->second.front()->group == (oneGroup ? &groups.back() : &groups[i % s.subs.size()]);
  }
  const auto t1 = Clock::now();
  return right ? Seconds(t0, t1) : -1;
}

// Runs one of the connect orders and its baseline three times at both sizes
// and reports the quickest run of each size, the growth between them (the
// machine may be shared: the quickest run is the one least disturbed) and
// the growth of the baseline.
template <class Run>
void GldGrowth(benchmark::State& state, Run run, bool oneGroup) {
  double best[2] = {-1, -1}, base[2] = {-1, -1};
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round)
      for (int k = 0; k < 2; ++k) {
        const double t = run(kSizes[k]);
        const double b = GldBaselineRun(kSizes[k], oneGroup);
        if (t < 0 || b < 0) {
          state.SkipWithError("a position answered another connection than it was given");
          return;
        }
        if (best[k] < 0 || t < best[k]) best[k] = t;
        if (base[k] < 0 || b < base[k]) base[k] = b;
      }
  }
  state.counters["ms_5k"] = best[0] * 1e3;
  state.counters["ms_20k"] = best[1] * 1e3;
  state.counters["growth"] = best[0] > 0 ? best[1] / best[0] : 0;
  state.counters["baseline_ms_20k"] = base[1] * 1e3;
  state.counters["baseline_growth"] = base[0] > 0 ? base[1] / base[0] : 0;
}

void BM_GldConnectWhileGroupsComeGrowth(benchmark::State& state) {
  GldGrowth(state, GldConnectWhileGroupsComeRun, false);
}
void BM_GldConnectIntoOneGroupGrowth(benchmark::State& state) { GldGrowth(state, GldConnectIntoOneGroupRun, true); }

void BM_GldConnectGrowth(benchmark::State& state) {
  double perPos[2] = {}, askPerPos[2] = {};
  int rounds = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      double ask = 0;
      const double t = GldConnectRun(kSizes[k], ask);
      if (t < 0) {
        state.SkipWithError("a position answered another connection than it was given");
        return;
      }
      perPos[k] += t / kSizes[k];
      askPerPos[k] += ask / kSizes[k];
    }
    ++rounds;
  }
  state.counters["us_per_pos_5k"] = perPos[0] / rounds * 1e6;
  state.counters["us_per_pos_20k"] = perPos[1] / rounds * 1e6;
  state.counters["growth"] = perPos[0] > 0 ? perPos[1] * kSizes[1] / (perPos[0] * kSizes[0]) : 0;
  state.counters["ask_again_us_per_pos_5k"] = askPerPos[0] / rounds * 1e6;
  state.counters["ask_again_us_per_pos_20k"] = askPerPos[1] / rounds * 1e6;
}

// ---- position counters ------------------------------------------------------------------------------

struct NuLv {
  fs::path dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVNachUnternehmer* lv = nullptr;
  ZRVergabeEinheit* unit = nullptr;
  std::vector<ZRVergabeBieter*> bidders;
  std::vector<ZRLVNUPosition*> positions;

  explicit NuLv(int count) {
    dir = fs::temp_directory_path() / ("korvel-growth-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    db = ZRDatabase::Open(ZRString((dir / "nu.korvel").string()), ZRDatabase::ZRDB_CREATE);
    lv = new ZRLVNachUnternehmer;
    lv->IncrRefCounter();
    db->GetNewObjectId(lv);
    lv->SetName("NU");
    ZRLVItemTree* tree = lv->GetLVItemTree();
    ZRLVItem* root = tree->GetRootItem();
    ZRPtrArray<ZRVergabeEinheit*> present;
    lv->GetVergabeEinheiten(present, false);
    if (present.GetSize() > 0) {
      unit = present[0];
    } else {
      unit = new ZRVergabeEinheit;
      lv->GetVergabeTree()->AddChildNode(lv->GetVergabeTree()->GetRoot(), unit);
    }
    for (int b = 0; b < 2; ++b) bidders.push_back(lv->CreateNewVergabeBieter(unit, unit->GetVergabeBieter()));
    ZRLVNUGroup* group = nullptr;
    for (int p = 0; p < count; ++p) {
      if (p % kPerGroup == 0) {
        group = new ZRLVNUGroup;
        tree->AddChild(root, group);
        lv->GetLeistItemAggr().Add(group);
      }
      auto* pos = new ZRLVNUPosition;
      tree->AddChild(group, pos);
      lv->GetLeistItemAggr().Add(pos);
      pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1 + p % 13)), 1);
      pos->AddToVergabeEinheit(unit);
      for (std::size_t b = 0; b < bidders.size(); ++b)
        pos->SetNuEP(ZRCurrencyNumber(ZRNumber(10 + (p * 7 + static_cast<int>(b)) % 41), "EUR"), unit, bidders[b]);
      if (p % 10 == 0) pos->SetNuKennzeichen(3, unit, bidders[0]);
      positions.push_back(pos);
    }
  }
  ~NuLv() {
    if (lv) lv->Delete();
    db.reset();
    fs::remove_all(dir);
  }
};

// The seconds of one full count; negative when a counter is wrong.
double NuCounterRun(int count) {
  NuLv s(count);
  ZRPtrArray<ZRLVNUPosition*> all;
  for (ZRLVNUPosition* p : s.positions) all.Add(p);
  ZRVergabeBieter* bidder = s.bidders[0];
  const auto t0 = Clock::now();
  bidder->CalcPosCounter(nullptr, all);
  const auto t1 = Clock::now();
  if (bidder->GetPosCounter(15593) != count || bidder->GetPosCounter(22041) != (count + 9) / 10) return -1;
  return Seconds(t0, t1);
}

void BM_NuPosCounterGrowth(benchmark::State& state) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  double perPos[2] = {};
  int rounds = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const double t = NuCounterRun(kSizes[k]);
      if (t < 0) {
        state.SkipWithError("a position counter differs from the positions set up");
        return;
      }
      perPos[k] += t / kSizes[k];
    }
    ++rounds;
  }
  state.counters["us_per_pos_5k"] = perPos[0] / rounds * 1e6;
  state.counters["us_per_pos_20k"] = perPos[1] / rounds * 1e6;
  state.counters["growth"] = perPos[0] > 0 ? perPos[1] * kSizes[1] / (perPos[0] * kSizes[0]) : 0;
}

}  // namespace

BENCHMARK(BM_GldConnectGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GldConnectWhileGroupsComeGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GldConnectIntoOneGroupGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NuPosCounterGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
