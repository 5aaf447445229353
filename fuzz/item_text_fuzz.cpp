// Feeds arbitrary texts to the service item's readers of stored texts: the
// KENNZ and STATUS texts of a row (AfterLoad), the STLB layout and the plain
// forms of GXML-like and RTF-like short and long texts. No crash, no
// sanitizer report, bounded time; the flag array keeps its length and the
// STLB layout never grows beyond its pieces.
//
// The first input byte chooses the reader, the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzAfterLoad(const ZRString& text) {
  // KENNZ and STATUS from the two halves of the text.
  const std::size_t half = text.size() / 2;
  ZRLVGroup group;
  const int flags = group.GetNumFlags();
  group.SetDataExchangeTexts(text.substr(0, half), text.substr(half));
  group.AfterLoad();
  Check(group.GetFlagArray() == nullptr || static_cast<int>(std::strlen(group.GetFlagArray())) <= flags);
  Check(group.GetStatusList().GetSize() <= static_cast<int>(text.size()));
  ZRLVPosition position;
  position.SetDataExchangeTexts(text, text);
  position.AfterLoad();
  Check(position.GetStatusList().GetSize() <= static_cast<int>(text.size()));
}

void FuzzStlb(const ZRString& text) {
  const ZRString shown = ZRLVLeistungsItem::LayoutSTLBText(text);
  // At most 16 characters of pieces and 6 separators.
  Check(shown.size() <= 22);
}

void FuzzShortText(const ZRString& text) {
  ZRLVPosition position;
  position.SetKurzText(text);
  (void)position.GetKurzTextANSI();
  (void)position.GetKurzTextANSI_RTF();
  (void)position.GetKurzTextANSIFirstRow();
  // The same text as a GXML and as an RTF text.
  position.SetKurzText("<OutlineText>" + text);
  (void)position.GetKurzTextANSI();
  (void)position.GetKurzTextANSIFirstRow();
  position.SetKurzText("{\\rtf1" + text);
  (void)position.GetKurzTextANSI();
  (void)position.GetKurzTextANSIFirstRow();
}

void FuzzLongText(const ZRString& text) {
  ZRLVPosition position;
  position.SetLangTextAsCompressed("<DetailTxt>" + text);
  ZRString out;
  position.GetLangTextUncompressedANSI(out);
  position.GetLangTextCompressedANSI_RTF(out);
  position.SetLangTextAsUncompressed(text);
  position.GetLangTextCompressed(out);
  position.GetLangTextUncompressedANSI_RTF(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  const ZRString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  switch (data[0] % 4) {
    case 0:
      FuzzAfterLoad(text);
      break;
    case 1:
      FuzzStlb(text);
      break;
    case 2:
      FuzzShortText(text);
      break;
    default:
      FuzzLongText(text);
      break;
  }
  return 0;
}
