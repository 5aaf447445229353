// A report prints every value through a picture: building the interpreter and
// filling it once per value is the common case.

#include <benchmark/benchmark.h>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormatInterpreter.h"

namespace {

void BM_PicturePrice(benchmark::State& state) {
  double value = 1234567.891;
  for (auto _ : state) {
    ZRFormatInterpreter interpreter("#.##0,00 $");
    benchmark::DoNotOptimize(interpreter.Format(ZRCurrencyNumber(ZRNumber(value), "EUR")));
    value += 0.01;
  }
}
BENCHMARK(BM_PicturePrice)->Iterations(100000);

void BM_PictureExponent(benchmark::State& state) {
  double value = 0.015;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZRNumber(value).GetTextWithFormat("0,00E-00"));
    value *= 1.5;
    if (value > 1e200) value = 0.015;
  }
}
BENCHMARK(BM_PictureExponent)->Iterations(100000);

}  // namespace
