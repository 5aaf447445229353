// Cost of a typical quantity formula with two variables, next to the same
// arithmetic written by hand in C++.
//
//   BM_FormulaHandWritten       2*L + B*0.5 on doubles behind a resolver call
//   BM_FormulaRunParsed         interpreter over a formula parsed once
//   BM_FormulaEvaluate          ZRFormula::Evaluate (parses at every call)
//   BM_FormulaParseAndEvaluate  a new ZRFormula from the text, then Evaluate
//
// Every formula benchmark also reports "handwritten_ns" (the hand-written
// expression timed in the same run) and "x_handwritten" (the ratio).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "support/ZRFormula.h"

namespace {

const char* const kText = "2*&L&+&B&*0,5 #Rand#";
constexpr int kIterations = 1000000;

struct Dimensions {
  double length = 12.5;
  double width = 3.25;
};

bool Resolve(ZRFormulaSymbol& symbol, void* context, ZRString&) {
  const auto* dims = static_cast<const Dimensions*>(context);
  const ZRString& name = symbol.GetName();
  if (name == "&L&") {
    symbol.SetValue(ZRNumber(dims->length));
    return true;
  }
  if (name == "&B&") {
    symbol.SetValue(ZRNumber(dims->width));
    return true;
  }
  return false;
}

// The same arithmetic by hand, with the variables fetched by name as the
// model would.
__attribute__((noinline)) double HandWritten(Dimensions* dims) {
  ZRFormulaSymbol l(ZRString("&L&"));
  ZRFormulaSymbol b(ZRString("&B&"));
  ZRString message;
  Resolve(l, dims, message);
  Resolve(b, dims, message);
  return 2 * l.Value().ToDouble() + b.Value().ToDouble() * 0.5;
}

double HandWrittenNanoseconds() {
  Dimensions dims;
  constexpr int kRounds = 200000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    benchmark::DoNotOptimize(&dims);
    benchmark::DoNotOptimize(HandWritten(&dims));
  }
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count() / kRounds;
}

void ReportAgainstHandWritten(benchmark::State& state, double handWrittenNs) {
  state.counters["handwritten_ns"] = handWrittenNs;
  // Seconds per iteration, as a rate inverted; divided by the baseline below.
  state.counters["x_handwritten"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * handWrittenNs * 1e-9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FormulaHandWritten(benchmark::State& state) {
  Dimensions dims;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&dims);
    benchmark::DoNotOptimize(HandWritten(&dims));
  }
}
BENCHMARK(BM_FormulaHandWritten)->Iterations(kIterations);

void BM_FormulaRunParsed(benchmark::State& state) {
  const double baseline = HandWrittenNanoseconds();
  Dimensions dims;
  ZRFormula formula(kText);
  formula.Parse();
  ZRFormulaInterpreter interpreter;
  std::vector<ZRNumber> values;
  std::vector<int> lines;
  for (auto _ : state) {
    values.clear();
    lines.clear();
    benchmark::DoNotOptimize(interpreter.Run(formula, values, lines, &Resolve, &dims));
    benchmark::DoNotOptimize(values.data());
  }
  ReportAgainstHandWritten(state, baseline);
}
BENCHMARK(BM_FormulaRunParsed)->Iterations(kIterations);

void BM_FormulaEvaluate(benchmark::State& state) {
  const double baseline = HandWrittenNanoseconds();
  Dimensions dims;
  ZRFormula formula(kText);
  ZRNumber value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formula.Evaluate(value, &Resolve, &dims));
    benchmark::DoNotOptimize(value);
  }
  if (value != ZRNumber(2 * 12.5 + 3.25 * 0.5)) state.SkipWithError("wrong value");
  ReportAgainstHandWritten(state, baseline);
}
BENCHMARK(BM_FormulaEvaluate)->Iterations(kIterations);

void BM_FormulaParseAndEvaluate(benchmark::State& state) {
  const double baseline = HandWrittenNanoseconds();
  Dimensions dims;
  const ZRString text(kText);
  ZRNumber value;
  for (auto _ : state) {
    ZRFormula formula(text);
    benchmark::DoNotOptimize(formula.Evaluate(value, &Resolve, &dims));
    benchmark::DoNotOptimize(value);
  }
  ReportAgainstHandWritten(state, baseline);
}
BENCHMARK(BM_FormulaParseAndEvaluate)->Iterations(kIterations);

}  // namespace
