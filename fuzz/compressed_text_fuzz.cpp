// Feeds arbitrary texts to the compressed-long-text reader: a damaged or
// hostile text must neither crash nor allocate without bound, must stay as it
// is when it cannot be expanded, and every text must survive compress/expand.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ZRCompressedText.h"
#include "support/ZRString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    SetExpandLimit(std::size_t(8) << 20);
    return true;
  }();
  (void)limited;
  const std::string input(reinterpret_cast<const char*>(data), size);

  // As a stored text: expand it, with and without the magic in front.
  for (int variant = 0; variant < 2; ++variant) {
    ZRString stored = variant == 0 ? ZRString(input) : ZRString("{ZRSCOMPRESSED}{01}{00000}{123456789012345}" + input);
    ZRString before = stored;
    if (!ExpandLongText(stored) && stored != before) std::abort();
    ZRString target;
    ExpandLongTextTo(before, target);
  }

  // As a plain text: the round trip must be exact.
  ZRString plain(input);
  if (!IsCompressedText(plain)) {
    ZRString compressed;
    CompressLongTextTo(plain, compressed, 1);
    ZRString back;
    ExpandLongTextTo(compressed, back);
    if (back != plain) std::abort();
  }
  return 0;
}
