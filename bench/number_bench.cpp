// Rounding and number text against their plain-double baselines. Compare the
// pairs of one run: BM_RoundNumber / BM_RoundBaseline should stay under 2,
// BM_NumberOutput / BM_SnprintfBaseline under 1.5.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Locale.h"
#include "support/ZRNumber.h"

namespace {

// Prices and quantities of varied size and sign, with fractions.
std::vector<double> VariedValues(std::size_t count) {
  std::vector<double> values(count);
  // A fixed seed makes every run produce the same sequence, so both benchmarks of a pair, and
  // separate runs, work on identical input. The multiply-and-add step relies on unsigned 64-bit
  // overflow wrapping around.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the top 53 bits, which a double holds exactly; dividing by 2^53 then stays
    // below 1.
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    // The scale repeats every 7 values and the sign every 5, so each scale occurs with both signs:
    // i = 0 gives a negative value scaled by 0.1, i = 7 a positive one.
    const double scale = std::pow(10.0, static_cast<int>(i % 7) - 1);            // 0.1 .. 100000
    values[i] = (i % 5 == 0 ? -1.0 : 1.0) * unit * scale;
  }
  return values;
}

const std::vector<double>& RoundValues() {
  // Built on the first call, which the benchmarks make before their timed loop.
  static const std::vector<double> values = VariedValues(1000000);
  return values;
}

const std::vector<double>& TextValues() {
  // The generator restarts from its seed, so these equal the first 20,000 of RoundValues().
  static const std::vector<double> values = VariedValues(20000);
  return values;
}

void BM_RoundBaseline(benchmark::State& state) {
  const auto& values = RoundValues();
  for (auto _ : state) {
    double sum = 0;
    for (double x : values) {
      // Halves go up for negative values too: -2.5 hundredths becomes -2, not -3.
      double r = std::floor(x * 100 + 0.5) / 100;
      // Forces each rounded value to exist; otherwise the compiler could fold the work into the
      // sum.
      benchmark::DoNotOptimize(r);
      sum += r;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_RoundBaseline)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_RoundNumber(benchmark::State& state) {
  const auto& values = RoundValues();
  for (auto _ : state) {
    double sum = 0;
    for (double x : values) {
      // A new number per value, because Round() changes the object it is called on; its
      // construction is part of the measured cost.
      ZRNumber n(x);
      n.Round(2);
      benchmark::DoNotOptimize(n);
      sum += n.GetRawValue();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_RoundNumber)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SnprintfBaseline(benchmark::State& state) {
  const auto& values = TextValues();
  char buffer[64];
  for (auto _ : state) {
    for (double x : values) {
      int n = std::snprintf(buffer, sizeof buffer, "%.2f", x);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_SnprintfBaseline)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_NumberOutput(benchmark::State& state) {
  const auto& values = TextValues();
  // Stays in force for the whole loop, and its set-up is not timed.
  ZRLocaleScope german('.', ',', 3);
  for (auto _ : state) {
    for (double x : values) {
      // Each pass creates and destroys a ZRString, whereas the snprintf baseline reuses one stack
      // buffer.
      ZRString text = ZRNumber(x).Output(2, ZRNumber::TextNumber, ZRNumber::AlignLeft, -1);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_NumberOutput)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_NumberFromText(benchmark::State& state) {
  const auto& values = TextValues();
  ZRLocaleScope german('.', ',', 3);
  std::vector<ZRString> texts;
  texts.reserve(values.size());
  // Formatted ahead of the loop and under the same locale scope, so only the parsing is timed and
  // it meets the separators the text was written with.
  for (double x : values) texts.push_back(ZRNumber(x).Output(2));
  for (auto _ : state) {
    for (const auto& t : texts) {
      ZRNumber n;
      n.FromText(t);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_NumberFromText)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DbValueRoundTrip(benchmark::State& state) {
  const auto& values = TextValues();
  for (auto _ : state) {
    for (double x : values) {
      ZRNumber n;
      // Converts to the database form and back in memory; no database is involved.
      n.SetDbValue(ZRNumber(x).GetDbValue());
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_DbValueRoundTrip)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
