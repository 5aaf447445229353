// Look-ups of service items by OZ over an LV of 20,000 positions in 420
// groups: GetLvLeistungsItem for every OZ (one dictionary build included in
// each run) next to GetItemPtr (a walk of the tree) for 200 of them, and the
// conversion of the texts of every item to another text format. Counters
// give the time per look-up and per item (seconds, with SI prefix).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kGroups = 20;
constexpr int kSubgroups = 20;
constexpr int kPositions = 50;

// The fixed widths matter: Oz(0, 1, 4) gives "01.02.0050", so the constructor can cut a group's
// key as the first 2 characters ("01") and a subgroup's as the first 5 ("01.02").
std::string Oz(int g, int s, int p) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", g + 1, s + 1, (p + 1) * 10);
  return text;
}

// Owns the LV, its root and its tree through smart pointers, while groups and positions are raw
// nodes handed to their parents. Members are destroyed in reverse order, so the tree goes before
// the root and the LV.
struct LookupLV {
  std::unique_ptr<ZRLV> lv;
  std::unique_ptr<ZRLVRoot> root;
  std::unique_ptr<ZRLVItemTree> tree;
  std::vector<ZRString> texts;

  LookupLV() {
    korvel::host::SetResourceString(16827, "offen");
    korvel::host::SetResourceString(16828, "weitergegeben");
    korvel::host::SetResourceString(16829, "zurueck");
    korvel::host::SetResourceString(21974, "Texte werden umgewandelt");
    lv = std::make_unique<ZRLV>();
    root = std::make_unique<ZRLVRoot>();
    root->SetLv(lv.get());
    tree = std::make_unique<ZRLVItemTree>(lv.get());
    tree->SetRoot(root.get());
    lv->SetLVItemTree(tree.get());
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new ZRLVGroup;
      group->SetOrdnungsZahl(Oz(g, 0, 0).substr(0, 2));
      group->SetKurzText("Gruppe");
      root->AddChild(group);
      for (int s = 0; s < kSubgroups; ++s) {
        auto* sub = new ZRLVGroup;
        sub->SetOrdnungsZahl(Oz(g, s, 0).substr(0, 5));
        sub->SetKurzText("Untergruppe");
        group->AddChild(sub);
        for (int p = 0; p < kPositions; ++p) {
          auto* pos = new ZRLVPosition;
          pos->SetOrdnungsZahl(Oz(g, s, p));
          pos->SetKurzText("Mauerwerk aus Kalksandstein");
          pos->SetLangTextAsUncompressed("Mauerwerk der Wand, d = 24 cm, aus Kalksandstein KS 20-2,0.");
          // Kept in tree order, 50 per subgroup, so an index here tells which subgroup a position
          // lies in.
          texts.push_back(Oz(g, s, p));
          sub->AddChild(pos);
        }
      }
    }
    // The nodes were attached through their parents rather than through the tree, so the count is
    // taken once all of them hang in place.
    tree->CountItems();
  }
  // Detaches the tree first, because its unique_ptr frees it while the LV still exists and would
  // otherwise keep a dangling pointer.
  ~LookupLV() { lv->SetLVItemTree(nullptr); }
};

// Built on the first call, which each benchmark makes ahead of its timed loop. It is never
// deleted, and changes one benchmark makes to the LV stay visible to the next.
LookupLV& Shared() {
  static LookupLV* lv = new LookupLV;
  return *lv;
}

void BM_GetLvLeistungsItemAllOzs(benchmark::State& state) {
  LookupLV& b = Shared();
  ZRString note;
  for (auto _ : state) {
    // Dropping the map in every iteration makes the first look-up after it pay for the rebuild.
    b.lv->DelOzItemMap();
    for (const ZRString& text : b.texts) {
      // The call gets its own copy, so the shared texts stay unchanged for later iterations; the
      // copying is part of the measured time.
      ZRString oz = text;
      benchmark::DoNotOptimize(b.lv->GetLvLeistungsItem(oz, 1, nullptr, note));
    }
  }
  // A rate inverted is time per look-up: 20,000 look-ups in 0.02 s are 1,000,000 per second, shown
  // as 1 microsecond.
  state.counters["s_per_lookup"] =
      benchmark::Counter(static_cast<double>(state.iterations() * b.texts.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetLvLeistungsItemAllOzs)->Unit(benchmark::kMillisecond);

void BM_GetItemPtr200Ozs(benchmark::State& state) {
  LookupLV& b = Shared();
  // 20,000 / 200 = 100, so indices 0, 100, ... 19,900 give exactly the 200 look-ups the counter
  // assumes. With fewer than 200 texts the step would be 0 and the loop would not end.
  const std::size_t step = b.texts.size() / 200;
  for (auto _ : state) {
    for (std::size_t i = 0; i < b.texts.size(); i += step) benchmark::DoNotOptimize(b.lv->GetItemPtr(b.texts[i]));
  }
  state.counters["s_per_lookup"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 200), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetItemPtr200Ozs)->Unit(benchmark::kMillisecond);

void BM_ConvertTextOfLeistungsItems(benchmark::State& state) {
  LookupLV& b = Shared();
  long format = 0;
  // 20 + 400 + 20,000 = 20,420 items, groups included.
  const double items = static_cast<double>(kGroups + kGroups * kSubgroups + kGroups * kSubgroups * kPositions);
  for (auto _ : state) {
    format = format == 0 ? 3 : 0;  // both texts to GXML and back
    benchmark::DoNotOptimize(b.lv->ConvertTextOfLeistungsItems(format));
  }
  state.counters["s_per_item"] =
      benchmark::Counter(state.iterations() * items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertTextOfLeistungsItems)->Unit(benchmark::kMillisecond);

}  // namespace
