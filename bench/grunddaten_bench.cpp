// Writing and reading the import text of an LV's basic data, as every save and
// every load of an LV does: 75 fields between markers and labels.

#include <benchmark/benchmark.h>

#include <string>

#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"

namespace {

// Registers the two marker texts and twelve labels under their resource ids. Both benchmarks call
// it before they create a ZRLVGrunddaten.
void SetImportTexts() {
  korvel::host::SetResourceString(1345, "~#A#~");
  korvel::host::SetResourceString(1346, "~#B#~");
  for (unsigned id : {1342u, 1343u, 1210u, 1211u, 1212u, 1213u, 1214u, 1215u, 1216u, 1217u, 1218u, 21817u})
    korvel::host::SetResourceString(id, "Feld " + std::to_string(id) + ": ");
}

// Takes the ids from the object's own format, so each listed field gets a non-empty text that
// differs by id; id 1262 would get "Wert des Feldes 1262".
void FillFields(ZRLVGrunddaten& gd) {
  gd.SetImportBezeichnung("Import aus GAEB-Datei");
  for (unsigned id : gd.GetImportExportFormat())
    gd.SetImportExportField(id, "Wert des Feldes " + std::to_string(id));
}

void BM_SerializeImportFields(benchmark::State& state) {
  SetImportTexts();
  ZRLVGrunddaten gd;
  FillFields(gd);
  // The fields are filled once before the loop, so only the repeated writing is timed.
  for (auto _ : state) {
    gd.SerializeImportExportFields();
    benchmark::DoNotOptimize(gd.GetImportGrunddaten().size());
  }
}
BENCHMARK(BM_SerializeImportFields)->Iterations(2000);

void BM_DeSerializeImportFields(benchmark::State& state) {
  SetImportTexts();
  ZRLVGrunddaten source;
  FillFields(source);
  // Must run before the text is handed to gd, a second object that never had its fields filled
  // directly.
  source.SerializeImportExportFields();
  ZRLVGrunddaten gd;
  gd.SetImportGrunddaten(source.GetImportGrunddaten());
  for (auto _ : state) {
    gd.DeSerializeImportExportFields();
    benchmark::DoNotOptimize(gd.GetImportExportField(1262).size());
  }
}
BENCHMARK(BM_DeSerializeImportFields)->Iterations(2000);

}  // namespace
