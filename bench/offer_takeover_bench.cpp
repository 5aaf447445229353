// The take-over of cost estimates between two offer LVs of 20,000 positions
// each with the shortened-key comparison (switch 1): keys of 8 to 16
// characters, half of them found only by a shortened key. The source
// positions carry no estimate, so a run is the pairing itself: candidates,
// the source keys by key, and the search of every candidate text. Beside it
// the baseline a careful programmer would write: the source keys in a
// std::map searched with lower_bound per candidate text, the same shortening
// steps. Both runs check that they found every pair with the same counts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lvkinds/ZRLVAngebot.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

constexpr int kPositions = 20000;

// A key of 8 to 16 characters, unique per position and free of prefixes of
// other keys' shortened forms: a 6-digit number, a separator and letters.
std::string Key(int i) {
  char head[16];
  std::snprintf(head, sizeof head, "%06d", i);
  std::string key = std::string(head) + "-";
  const int extra = 1 + i % 9;  // 8 to 16 characters
  for (int c = 0; c < extra; ++c) key.push_back(static_cast<char>('A' + (i + c) % 26));
  return key;
}

struct OfferLv {
  std::unique_ptr<ZRLVAngebot> lv = std::make_unique<ZRLVAngebot>();
  std::unique_ptr<ZRLVRoot> root = std::make_unique<ZRLVRoot>();
  std::unique_ptr<ZRLVItemTree> tree;
  explicit OfferLv(const std::vector<std::string>& keys) {
    root->SetLv(lv.get());
    tree = std::make_unique<ZRLVItemTree>(lv.get());
    tree->SetRoot(root.get());
    lv->SetLVItemTree(tree.get());
    for (const std::string& key : keys) {
      auto* pos = new ZRLVPosition;
      pos->SetTextForStLB(ZRString(key.c_str()));
      root->AddChild(pos);
    }
    tree->CountItems();
  }
  ~OfferLv() { lv->SetLVItemTree(nullptr); }
};

struct Pair {
  std::vector<std::string> targetKeys, sourceKeys;
  std::unique_ptr<OfferLv> target, source;
  Pair() {
    for (int i = 0; i < kPositions; ++i) {
      const std::string key = Key(i);
      targetKeys.push_back(key);
      // Every second source key is the target key without its last two characters.
      sourceKeys.push_back(i % 2 == 0 ? key : key.substr(0, key.size() - 2));
    }
    target = std::make_unique<OfferLv>(targetKeys);
    source = std::make_unique<OfferLv>(sourceKeys);
  }
};

Pair& Shared() {
  static Pair* pair = new Pair;
  return *pair;
}

void Expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "offer take-over bench: %s\n", what);
    std::abort();
  }
}

void BM_KostenansatzUebernehmenShortenedKeys(benchmark::State& state) {
  Pair& p = Shared();
  for (auto _ : state) {
    ZRLVKostAnsatzUebernehmenOption option(p.target->lv.get());
    option.SetQuellLV(p.source->lv.get());
    option.SetVergleichSTLNr(1);
    ZRLVKostAnsatzUebernehmenResult result;
    p.target->lv->KostenansatzUebernehmen(option, result);
    Expect(result.NumExaktTreffer() == kPositions / 2, "exact pairs");
    Expect(result.NumReduzTreffer() == kPositions / 2, "shortened pairs");
    Expect(result.NumPosKAnsKopiert() == 0, "nothing to copy");
  }
  state.counters["s_per_position"] = benchmark::Counter(static_cast<double>(state.iterations() * kPositions),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KostenansatzUebernehmenShortenedKeys)->Unit(benchmark::kMillisecond);

// The baseline: the same walk over both trees for the keys, a std::map of
// the source keys and a lower_bound per candidate text.
void BM_BaselineMapLowerBound(benchmark::State& state) {
  Pair& p = Shared();
  for (auto _ : state) {
    std::map<std::string, ZRLVPosition*> sourceKeys;
    for (ZRNode* n = p.source->root->GetFirstChild(); n; n = n->GetNextSibling()) {
      auto* pos = static_cast<ZRLVPosition*>(ZRLVItem::FromNode(n));
      const ZRString key = pos->GetTextForStLB();
      sourceKeys.emplace(std::string(key.c_str(), static_cast<std::size_t>(key.GetLength())), pos);
    }
    int exact = 0, shortened = 0;
    for (ZRNode* n = p.target->root->GetFirstChild(); n; n = n->GetNextSibling()) {
      auto* pos = static_cast<ZRLVPosition*>(ZRLVItem::FromNode(n));
      const ZRString text = pos->GetTextForStLB();
      const std::string key(text.c_str(), static_cast<std::size_t>(text.GetLength()));
      const int minimum = 3, maximum = 18;
      const int steps = std::min<int>(maximum, static_cast<int>(key.size())) - minimum;
      for (int i = 0; i <= steps; ++i) {
        const std::string candidate = key.substr(0, key.size() - static_cast<std::size_t>(i));
        auto it = sourceKeys.lower_bound(candidate);
        if (it == sourceKeys.end() || it->first.compare(0, candidate.size(), candidate) != 0) continue;
        ++((i > 0 || it->first.size() > candidate.size()) ? shortened : exact);
        break;
      }
    }
    Expect(exact == kPositions / 2 && shortened == kPositions / 2, "baseline pairs");
  }
  state.counters["s_per_position"] = benchmark::Counter(static_cast<double>(state.iterations() * kPositions),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineMapLowerBound)->Unit(benchmark::kMillisecond);

}  // namespace
