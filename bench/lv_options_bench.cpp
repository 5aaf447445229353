// Reading and writing an LV's option text, as every load and every save of an
// LV does: a text of Range(0) entries.

#include <benchmark/benchmark.h>

#include <string>

#include "lv/ZRLV.h"

namespace {

ZRString OptionText(int entries) {
  std::string text;
  for (int i = 0; i < entries; ++i) {
    text += std::to_string(15000 + i * 397);
    text += ',';
    text += std::to_string(i % 7 - 3);
    text += '@';
  }
  return ZRString(text);
}

void BM_LvDeSerializeOption(benchmark::State& state) {
  ZRLV lv;
  const ZRString text = OptionText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lv.DeSerializeOption(text);
    benchmark::DoNotOptimize(lv.GetOptionMap().GetSize());
  }
}
BENCHMARK(BM_LvDeSerializeOption)->Arg(4)->Arg(32)->Iterations(2000);

void BM_LvSerializeOption(benchmark::State& state) {
  ZRLV lv;
  lv.DeSerializeOption(OptionText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    ZRString text = lv.SerializeOption();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_LvSerializeOption)->Arg(4)->Arg(32)->Iterations(2000);

}  // namespace
