// Grid writes into an award unit with any field id and text (dates in every
// form, empty, long, odd characters), and bidders tested against filters
// with any attributes: no crash, no exception out of the calls, and the
// unit's stored values change only for the ids that may be set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "platform/ZRDataFilter.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr unsigned kIds[] = {1053, 13680, 13681, 13682, 13683, 13684, 13685, 13691, 13699, 0, 9345, 12667, 4711};
constexpr unsigned kAttributes[] = {9345, 12662, 12663, 12664, 12665, 12666, 12667, 12670, 12671, 17848, 1, 777};

bool Settable(unsigned id) { return id != 13680 && id != 0 && id != 9345 && id != 12667 && id != 4711; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ZRVergabeEinheit unit;
  unit.SetKurzBez("AE", 0);
  ZRVergabeBieter bidder;
  bidder.SetBieterName("B");
  std::size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t selector = data[at];
    const std::size_t length = data[at + 1];
    at += 2;
    const std::size_t take = length < size - at ? length : size - at;
    const ZRString text(std::string(reinterpret_cast<const char*>(data + at), take));
    at += take;
    const unsigned id = (selector & 0x80) != 0 ? selector * 131u : kIds[selector % std::size(kIds)];
    const ZRString before13680 = unit.GetFieldValue(13680);
    std::string others[std::size(kIds)];
    for (std::size_t i = 0; i < std::size(kIds); ++i) others[i] = unit.GetFieldValue(kIds[i]);
    int answer = 0;
    try {
      answer = unit.SetFieldValue(id, text);
    } catch (...) {
      Check(false);
    }
    Check(answer == 0 || answer == 1);
    if (!Settable(id)) Check(answer == 0);
    Check(unit.GetFieldValue(13680) == before13680);
    // Only the written field may change.
    for (std::size_t i = 0; i < std::size(kIds); ++i)
      if (kIds[i] != id) Check(unit.GetFieldValue(kIds[i]) == others[i]);

    ZRDataFilter filter;
    filter.AddAttribute(kAttributes[selector % std::size(kAttributes)], 0, 0, 0, 0, text);
    try {
      (void)bidder.IsInFilter(&filter);
    } catch (...) {
      Check(false);
    }
  }
  return 0;
}
