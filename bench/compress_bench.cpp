// Compressed long texts against raw zlib on the same text in the same run.
// The counter "ratio" is our time divided by zlib's (compress2 level 9 for
// compression, uncompress for expansion); it should stay under 1.15.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>
#include <zlib.h>

#include "support/ZRCompressedText.h"
#include "support/ZRString.h"

namespace {

using Clock = std::chrono::steady_clock;

// Repeats the sentence block with a running number after each copy, so the copies are not all
// identical, and cuts the result to exactly `length` bytes.
ZRString LongText(size_t length) {
  static const std::string words =
      "Stahlbetonwand C30/37, d = 24 cm, beidseitig glatt geschalt, einschliesslich "
      "Bewehrung BSt 500 S nach statischer Berechnung. Fugenband und Abstandhalter "
      "sind einzurechnen. Position 01.02.0030 ";
  std::string text;
  unsigned n = 0;
  while (text.size() < length) text += words + std::to_string(n++) + "\n";
  // The loop stops only after a whole block, so the text usually overshoots; the cut keeps its
  // size equal to the benchmark argument, which the byte counters rely on.
  text.resize(length);
  return ZRString(text);
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_CompressLongText(benchmark::State& state) {
  const ZRString text = LongText(static_cast<size_t>(state.range(0)));
  // compressBound gives zlib's worst-case output size, so compress2 always has enough room.
  // Allocated once, outside the timed spans.
  std::vector<Bytef> raw(compressBound(static_cast<uLong>(text.size())));
  double ours = 0;
  double zlib = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // Created inside the timed span, so growing the target counts as our time, while zlib writes
    // into a buffer that is reused.
    ZRString target;
    CompressLongTextTo(text, target, 1);
    auto t1 = Clock::now();
    // In and out parameter: the capacity going in, the compressed size coming out, hence set anew
    // on each pass.
    uLongf rawLength = static_cast<uLongf>(raw.size());
    compress2(raw.data(), &rawLength, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(target.data());
    benchmark::DoNotOptimize(raw.data());
    ours += Seconds(t0, t1);
    zlib += Seconds(t1, t2);
    // Only our span becomes the reported time; zlib's enters the ratio alone.
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["ratio"] = zlib > 0 ? ours / zlib : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ExpandLongText(benchmark::State& state) {
  const ZRString text = LongText(static_cast<size_t>(state.range(0)));
  ZRString compressed;
  CompressLongTextTo(text, compressed, 1);
  std::vector<Bytef> raw(compressBound(static_cast<uLong>(text.size())));
  uLongf rawLength = static_cast<uLongf>(raw.size());
  compress2(raw.data(), &rawLength, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 9);
  // uncompress needs room for the whole expanded text, which is exactly text.size() bytes.
  std::vector<Bytef> out(text.size());
  double ours = 0;
  double zlib = 0;
  bool ok = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ZRString target;
    // Collects the result over all passes, so a single failed expansion still fails the run after
    // the loop.
    ok &= ExpandLongTextTo(compressed, target);
    auto t1 = Clock::now();
    uLongf outLength = static_cast<uLongf>(out.size());
    uncompress(out.data(), &outLength, raw.data(), rawLength);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(target.data());
    benchmark::DoNotOptimize(out.data());
    ours += Seconds(t0, t1);
    zlib += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (!ok) state.SkipWithError("expansion failed");
  state.counters["ratio"] = zlib > 0 ? ours / zlib : 0;
  // Counts expanded bytes, not compressed ones, so the throughput is comparable with the
  // compression run.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Sizes are 4,096 and 65,536 bytes. UseManualTime is what makes the SetIterationTime values count.
BENCHMARK(BM_CompressLongText)->Arg(4 << 10)->Arg(64 << 10)->UseManualTime()->Iterations(200);
BENCHMARK(BM_ExpandLongText)->Arg(4 << 10)->Arg(64 << 10)->UseManualTime()->Iterations(500);
