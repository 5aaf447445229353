// Feeds arbitrary import texts of an LV's basic data to the field reader: a
// damaged or hostile text must neither crash nor run long, and what was read
// must come back unchanged when written and read again.
//
// The first byte chooses the marker texts: long distinct markers (where the
// round trip must hold) or one-character markers (where only robustness is
// checked, as such markers may meet across field borders).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"

namespace {

void UseMarkers(bool longMarkers) {
  korvel::host::SetResourceString(1345, longMarkers ? "<<A>>" : "#");
  korvel::host::SetResourceString(1346, longMarkers ? "<<B>>" : "|");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    for (unsigned id : {1342u, 1343u, 1210u, 1211u, 1212u, 1213u, 1214u, 1215u, 1216u, 1217u, 1218u, 21817u})
      korvel::host::SetResourceString(id, "[" + std::to_string(id) + "]");
    korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const bool longMarkers = (data[0] & 1) == 0;
  UseMarkers(longMarkers);
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

  ZRLVGrunddaten read;
  read.SetImportGrunddaten(ZRString(input));
  read.DeSerializeImportExportFields();
  (void)read.GetImportBezeichnung();
  if (read.GetNumImportExportValues() != ZRLVGrunddaten::kValueFields) std::abort();

  // Write what was read and read it into fresh basic data: the same values.
  read.SerializeImportExportFields();
  ZRLVGrunddaten again;
  again.SetImportGrunddaten(read.GetImportGrunddaten());
  again.DeSerializeImportExportFields();
  if (longMarkers) {
    for (unsigned id : read.GetImportExportFormat())
      if (read.GetImportExportField(id) != again.GetImportExportField(id)) std::abort();
    if (read.GetImportBezeichnung() != again.GetImportBezeichnung()) std::abort();
  }
  return 0;
}
