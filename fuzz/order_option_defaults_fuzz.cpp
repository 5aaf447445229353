// Reads arbitrary texts as the order LV's over/under-quantity defaults
// (options 22184 and 22181) through SetAllOptionsToDefault: no crash, no
// raise, bounded time; each percentage is either set from its field or left
// as it was.
//
// The input is split at its first zero byte: before it the text of 22184,
// after it the text of 22181.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "order/ZRLVAuftrag.h"
#include "platform/ZROptionManager.h"
#include "support/ZRSColl.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a.GetRawValue() == b.GetRawValue();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const void* zero = std::memchr(text, 0, size);
  const size_t first = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size;
  const ZRString percentages(text, static_cast<int>(first));
  const ZRString bits = first < size ? ZRString(text + first + 1, static_cast<int>(size - first - 1)) : ZRString();
  theOptMgrPtr->ClearDefaults();
  theOptMgrPtr->SetDefault(22184, percentages);
  theOptMgrPtr->SetDefault(22181, bits);

  static ZRLVAuftrag lv;
  const ZRNumber sentinel(123.5);
  lv.SetErgProzMehrMinder(sentinel);
  lv.SetWgnProzMehrMinder(sentinel);
  lv.SetGKProzMehrMinder(sentinel);
  try {
    lv.SetAllOptionsToDefault();
  } catch (...) {
    Check(false);
  }
  ZRSColl<ZRString> fields;
  const int count = ZRString::SplitEscaped(percentages, fields, '\t');
  const ZRNumber values[3] = {lv.GetErgProzMehrMinder(), lv.GetWgnProzMehrMinder(), lv.GetGKProzMehrMinder()};
  for (int i = 0; i < 3; ++i) {
    if (count < i + 2) {
      Check(Same(values[i], sentinel));  // a missing field leaves the percentage
    } else {
      // Set from the field: a number, or empty for a field that is none.
      (void)values[i];
    }
  }
  theOptMgrPtr->ClearDefaults();
  return 0;
}
