// Look-up in a small hash of 32 cost-type keys against std::map with the same
// keys and access pattern. The small hash searches one contiguous block with a
// last-hit shortcut in front; the map chases tree nodes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"

namespace {

// Both the container size and the modulus of the access order, so each drawn index names a stored
// key.
constexpr int kKeys = 32;

std::vector<ZRString> CostTypeKeys() {
  std::vector<ZRString> keys;
  for (int i = 0; i < kKeys; ++i) {
    char text[16];
    // 101 is prime and i stays below it, so the 32 keys are distinct, and they come out unsorted:
    // i = 1, 2, 3 give KA037, KA074, KA010.
    std::snprintf(text, sizeof text, "KA%03d", (i * 37) % 101);
    keys.emplace_back(text);
  }
  return keys;
}

// A fixed, scattered access order, with runs of the same key as in summing
// loops over cost-estimate lines.
std::vector<int> AccessOrder() {
  std::vector<int> order;
  unsigned x = 12345;
  for (int i = 0; i < 1024; ++i) {
    // Unsigned overflow wraps, so the sequence is the same on each run. The index is taken from
    // bit 16 upwards because the low bits of such a generator repeat after short periods.
    x = x * 1103515245u + 12345u;
    const int k = static_cast<int>((x >> 16) % kKeys);
    order.push_back(k);
    // Every fourth draw is stored twice, which makes 1024 + 256 = 1280 look-ups per pass.
    if (i % 4 == 0) order.push_back(k);
  }
  return order;
}

void BM_KeyedSmallHashLookup(benchmark::State& state) {
  const auto keys = CostTypeKeys();
  const auto order = AccessOrder();
  ZRSmallHash<ZRString, ZRNumber> hash(kKeys);
  for (int i = 0; i < kKeys; ++i) hash.SetAt(keys[i], ZRNumber(i));
  for (auto _ : state) {
    double sum = 0;
    for (int k : order) sum += hash.GetAt(keys[k]).ToDouble();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(order.size()));
}
BENCHMARK(BM_KeyedSmallHashLookup)->Iterations(2000);

void BM_KeyedStdMapLookup(benchmark::State& state) {
  const auto keys = CostTypeKeys();
  const auto order = AccessOrder();
  std::map<std::string, double> map;
  for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
  for (auto _ : state) {
    double sum = 0;
    // The iterator needs no check against end(): k is below kKeys and all those keys were
    // inserted.
    for (int k : order) sum += map.find(keys[k])->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(order.size()));
}
BENCHMARK(BM_KeyedStdMapLookup)->Iterations(2000);

void BM_KeyedSmallHashLookupIntKeys(benchmark::State& state) {
  const auto order = AccessOrder();
  ZRSmallHash<unsigned, ZRNumber> hash(kKeys);
  // The factor spreads the keys out (0, 7919, 15838 up to 245489); the look-up must multiply by
  // the same one to hit.
  for (unsigned i = 0; i < kKeys; ++i) hash.SetAt(i * 7919u, ZRNumber(static_cast<int>(i)));
  for (auto _ : state) {
    double sum = 0;
    for (int k : order) sum += hash.GetAt(static_cast<unsigned>(k) * 7919u).ToDouble();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(order.size()));
}
BENCHMARK(BM_KeyedSmallHashLookupIntKeys)->Iterations(2000);

void BM_KeyedStdMapLookupIntKeys(benchmark::State& state) {
  const auto order = AccessOrder();
  std::map<unsigned, double> map;
  for (unsigned i = 0; i < kKeys; ++i) map[i * 7919u] = i;
  for (auto _ : state) {
    double sum = 0;
    for (int k : order) sum += map.find(static_cast<unsigned>(k) * 7919u)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(order.size()));
}
BENCHMARK(BM_KeyedStdMapLookupIntKeys)->Iterations(2000);

}  // namespace
