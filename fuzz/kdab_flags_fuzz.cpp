// Journal flag texts and values of arbitrary entries through the flag reader
// and the application to a position: no crash, no sanitizer report, bounded
// time, only ids 0 to 56 read, and no flag changed that the text does not name.
//
// The first eight input bytes (when there are so many) are the entry's value
// as a double, the rest is the flag text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "positions/ZRLVPosition.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const bool kQuiet = [] {
  korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZRNumber value;
  if (size >= 8) {
    double d = 0;
    std::memcpy(&d, data, 8);
    value = ZRNumber(d);
    data += 8;
    size -= 8;
  }
  const ZRString text(std::string(reinterpret_cast<const char*>(data), size));
  const auto pairs = ZRLVAuftrag::ReadKDABFlagText(text);
  std::set<int> named;
  for (const auto& [id, c] : pairs) {
    Check(id >= 0 && id <= 56);
    named.insert(id);
  }
  Check(pairs.size() <= size / 3 + 1);

  static ZRLVAuftrag* order = new ZRLVAuftrag;
  ZRLVPosition position;
  const std::string before = position.GetFlagArray() ? position.GetFlagArray() : "";
  order->ActualizeImplizitChanges(&position, text, value);
  const std::string after = position.GetFlagArray() ? position.GetFlagArray() : "";
  Check(before.size() == after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) Check(named.count(static_cast<int>(i)) != 0);
  return 0;
}
