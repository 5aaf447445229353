/*
 * Brings texts into the format an LV asks for and examines long texts for complements. Both
 * converters detect the present format by its XML tags, compare it with the LV's switch and call
 * the shared converter only when the two differ.
 */
#include "positions/ZRLVTextFormat.h"

#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRTextConverter.h"
#include "support/ZRCompressedText.h"
#include "support/ZRStringUtil.h"

namespace korvel::textformat {

namespace {
// The converter's wide result may be null; that gives an empty string.
ZRString Utf8(const std::unique_ptr<wchar_t[]>& wide) {
  auto utf8 = WideToUtf8(wide.get());
  return utf8 ? ZRString(utf8.get()) : ZRString();
}
}  // namespace

ZRString ConvertKurzText(const ZRString& text, ZRLV* lv, bool internPosition) {
  if (text.IsEmpty() || !lv) return text;
  const bool isXml = HasXmlTextTags(text);
  const bool want = (internPosition ? lv->IsKurztextI_XHTML() : lv->IsKurztextGPT_XHTML()) != 0;
  // A tagged text with the switch off goes on to be converted to plain text; with the switch on it
  // returns here.
  if (isXml == want) return text;
  ZRGXMLConverter* converter = theGXMLConverter.GetConverter();
  if (isXml) return converter->ConvertGxml2Ascii(ToWideString(text.c_str(), kCodePageUtf8).get());
  return Utf8(converter->ConvertKurzText2Gxml(text, false, false));
}

ZRString ConvertLangText(const ZRString& text, ZRLV* lv, bool internPosition) {
  if (text.IsEmpty()) return text;
  ZRString work = text;
  // The expanded copy serves only for detection and conversion; the returns without conversion
  // hand back the text as given.
  if (work.IsCompressed() && !ExpandLongTextOf(work)) work = text;  // a failed expansion is ignored
  if (!lv) return text;
  const bool isXml = HasXmlTextTags(work);
  const bool want = (internPosition ? lv->IsLangtextI_XHTML() : lv->IsLangtextGPT_XHTML()) != 0;
  if (isXml == want) return text;
  ZRGXMLConverter* converter = theGXMLConverter.GetConverter();
  // Long texts leave GXML as RTF, whereas short texts become plain ASCII.
  if (isXml) return converter->ConvertGxml2Rtf(ToWideString(work.c_str(), kCodePageUtf8).get(), ZRString(), 0, true);
  return Utf8(converter->ConvertLangText2Gxml(work, false, false));
}

char ComplementState(const ZRString& longText, bool owner) {
  ZRString work = longText;
  if (!work.IsEmpty() && work.IsCompressed() && !ExpandLongTextOf(work)) work.Empty();
  const bool found = owner ? HasOwnerTextComplement(work) : HasBidderTextComplement(work);
  return found ? 'J' : 'N';
}

void ShowComplementProgress() {
  std::string progress;
  // Without the resource or the application object nothing is shown.
  if (korvel::host::FindResourceString(22283, progress) && theAppPtr) theAppPtr->SetStatusText(progress);
}

}  // namespace korvel::textformat
