// The service item's texts: short, long, info and filter info text, remarks,
// the STLB text, and how empty texts read through to a previous value.

#include <algorithm>

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRTextConverter.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRCompressedText.h"
#include "support/ZRStringUtil.h"

namespace {

// The parameter fired with this id tells which text came or went: 0 and 1 for the long text, 2 and
// 3 for the info text, 4 and 6 for the answer of IsLangTextTEAExisting, 5 and 7 for that of
// IsLangTextTEBExisting.
constexpr unsigned kActionTextPresenceChanged = 5271;
constexpr unsigned kActionValueChanged = 5047;
constexpr unsigned kActionTextChanged = 22713;

constexpr const char* kOwnerComplementTag = "<ComplTSA>Yes</ComplTSA>";
constexpr const char* kBidderComplementTag = "<ComplTSB>Yes</ComplTSB>";

// Previous values are followed along a chain; a chain that closes on itself
// (damaged data) ends after this many steps with the item's own text.
constexpr int kMaxReferenceDepth = 64;

// Counts how deep the text getters are nested on this thread. Each getter holds one step on its
// stack, so every way out, an exception included, lowers the count again. The 64th nested step
// still answers Ok; the 65th does not, and that getter then skips the reference and returns the
// item's own text.
class ReferenceStep {
 public:
  // The count rises even when the limit is passed, because the destructor lowers it in either
  // case.
  ReferenceStep() : m_ok(++s_depth <= kMaxReferenceDepth) {}
  ~ReferenceStep() { --s_depth; }
  ReferenceStep(const ReferenceStep&) = delete;
  ReferenceStep& operator=(const ReferenceStep&) = delete;
  bool Ok() const { return m_ok; }

 private:
  // All text getters of a thread share this counter. A getter that calls a second one on the same
  // item, as GetLangTextCompressedANSI does, therefore uses two steps.
  static thread_local int s_depth;
  bool m_ok;
};
thread_local int ReferenceStep::s_depth = 0;

// Expands a compressed text in place; a damaged text stays as far as it was read.
void ExpandSwallowing(ZRString& text) {
  try {
    ExpandLongTextOf(text);
  } catch (...) {
    // the text as it is
  }
}

ZRGXMLConverter* Converter() { return theGXMLConverter.GetConverter(); }

// The GXML text (UTF-8) as a wide text for the converter.
std::unique_ptr<wchar_t[]> Wide(const ZRString& text) { return ToWideString(text.c_str(), kCodePageUtf8); }

// RTF to plain; the owner text complement's lead-in is dropped.
ZRString RtfToPlain(const ZRString& text) {
  // Has to be asked of the RTF source, before the conversion replaces it with plain text.
  const bool complement = HasOwnerTextComplementRtf(text);
  ZRString plain = Converter()->ConvertRtf2Ascii(text.c_str(), false);
  // A plain text of 25 characters loses its first 10, one of 6 loses all 6.
  if (complement) plain.erase(0, std::min<size_t>(10, plain.size()));
  return plain;
}

// An index outside the text and a character that is no digit both give 0, so callers cannot tell a
// missing digit from a stored '0'. In "x2", index 1 gives 2, while index 0 and index 5 give 0.
int DigitOf(const ZRString& text, int index) {
  if (index < 0 || index >= text.GetLength()) return 0;
  const char c = text[static_cast<size_t>(index)];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// helpers

ZRString ZRLVLeistungsItem::RemoveLeadingComplementTags(ZRString text) {
  // Only a tag at the very start is taken off. The owner tag is tested first, so a text that
  // begins with the bidder tag and goes on with the owner tag keeps the owner tag.
  if (text.Find(kOwnerComplementTag) == 0) text.Replace(kOwnerComplementTag, "");
  if (text.Find(kBidderComplementTag) == 0) text.Replace(kBidderComplementTag, "");
  return text;
}

// Decides whether a text reads through to the previous value and returns that item, or null for
// the item's own text. Callers pass whether the field in question is empty, so an own text wins
// over a borrowed one. An item that is its own previous value counts as having none.
ZRLVLeistungsItem* ZRLVLeistungsItem::TextReference(bool ownEmpty) const {
  if (!ownEmpty) return nullptr;
  ZRLVLeistungsItem* vorwert = GetVorwert();
  if (!vorwert || vorwert == this) return nullptr;
  if (!const_cast<ZRLVLeistungsItem*>(this)->IsVorwertReferenced()) return nullptr;
  return vorwert;
}

// Both the item and its LV need permission 2; an item without LV is judged by its own permission
// alone.
bool ZRLVLeistungsItem::PassesObjectLock() const {
  if (GetPermission() != 2) return false;
  ZRLV* lv = GetLv(0);
  return !lv || lv->GetPermission() == 2;
}

void ZRLVLeistungsItem::FireTextAction(unsigned id, long parameter) {
  theActionPool.ExecuteActionsFor(GetLv(0), id, parameter, this);
}

// ---------------------------------------------------------------------------
// short text

ZRString ZRLVLeistungsItem::ConvertKurzText(const ZRString& text, ZRLV*) { return text; }
// Like ConvertKurzText this hands the text back unchanged and ignores the LV, which is why the
// setters can pass nullptr.
ZRString ZRLVLeistungsItem::ConvertLangText(const ZRString& text, ZRLV*) { return text; }

void ZRLVLeistungsItem::SetKurzText(const ZRString& text) {
  // Variant positions stay editable even where the group and position lock refuses.
  if (!IsModifyAllowedGroupOrPosition() && !IsVariantpos()) return;
  SetA(m_kurzText, ConvertKurzText(text, nullptr));
}

// An empty short text is read from the previous value only while this item may be modified;
// otherwise the empty text itself is returned. IsKurzTextReferenced leaves that permission out and
// can answer 1 in the same state.
ZRString ZRLVLeistungsItem::GetKurzText() const {
  ReferenceStep step;
  if (step.Ok()) {
    ZRLVLeistungsItem* ref = TextReference(m_kurzText.IsEmpty());
    // The previous value runs the same getter, so a chain is followed to the first item with a
    // text: if A and B are empty and C holds "Wall", A returns "Wall".
    if (ref && const_cast<ZRLVLeistungsItem*>(this)->IsModifyAllowedGroupOrPosition()) return ref->GetKurzText();
  }
  return m_kurzText;
}

int ZRLVLeistungsItem::IsKurzTextReferenced() { return TextReference(m_kurzText.IsEmpty()) ? 1 : 0; }

// Plain form of the short text. XML tags are looked for first, then RTF; a text with neither is
// returned as it stands.
ZRString ZRLVLeistungsItem::GetKurzTextANSI() {
  ZRString text = GetKurzText();
  if (HasXmlTextTags(text)) {
    // The local keeps the wide buffer alive while the converter reads it through the raw pointer.
    auto wide = Wide(text);
    return Converter()->ConvertGxmlKT2Ascii(wide.get());
  }
  if (IsRtfText(text)) return RtfToPlain(text);
  return text;
}

// Only a text with XML tags is converted; RTF and plain text pass through unchanged.
ZRString ZRLVLeistungsItem::GetKurzTextANSI_RTF() {
  ZRString text = GetKurzText();
  if (HasXmlTextTags(text)) {
    auto wide = Wide(text);
    return Converter()->ConvertGxml2Rtf(wide.get(), ZRString(), 0, true);
  }
  return text;
}

// For an XML text, returns the content of the first span and adds "..." when a further one
// follows. If a tag it needs is missing, the whole decoded text is returned. RTF and plain texts
// are not cut to a row.
ZRString ZRLVLeistungsItem::GetKurzTextANSIFirstRow() {
  ZRString text = GetKurzText();
  if (HasXmlTextTags(text)) {
    ZRString decoded = Utf8ToAnsi(text);
    decoded.ReplaceAll("&#x27;", "'");
    decoded.ReplaceAll("&#x22;", "\"");
    const int b = decoded.Find("<span>");
    if (b >= 0) {
      // In "<span>Wall</span><span>Door</span>" b is 0 and c is 10. The content starts at b + 6,
      // behind the opening tag, and is 10 - 0 - 6 = 4 characters long; the second span makes the
      // result "Wall...".
      const int c = decoded.Find("</span>", b + 1);
      if (c < 0) return decoded;
      ZRString row = decoded.Mid(b + 6, std::max(0, c - b - 6));
      if (decoded.Find("<span>", c + 1) >= 0) row += "...";
      return row;
    }
    // Reached only when the text has no bare "<span>" anywhere, so a bare span wins even over a
    // styled one standing before it.
    const int c = decoded.Find("<span style=");
    if (c < 0) return decoded;
    // Finds the end of the opening tag; the content starts two characters later, behind the quote
    // and the bracket. In <span style="x">Wall</span> d is 14 and e is 20, which leaves 20 - 14 -
    // 2 = 4 characters.
    const int d = decoded.Find("\">", c + 1);
    if (d < 0) return decoded;
    const int e = decoded.Find("</span>", d + 1);
    if (e < 0) return decoded;
    ZRString row = decoded.Mid(d + 2, std::max(0, e - d - 2));
    // Searched without the closing bracket, so a following span counts with or without a style.
    if (decoded.Find("<span", e + 1) >= 0) row += "...";
    return row;
  }
  if (IsRtfText(text)) return RtfToPlain(text);
  return text;
}

// ---------------------------------------------------------------------------
// long text

void ZRLVLeistungsItem::SetLangTextAsCompressed(const ZRString& text) {
  // Stores the long text compressed and reports what appeared, went or changed. The lock comes
  // first, so a refused call touches neither the text nor the TEA and TEB answers.
  if (!IsModifyAllowedGroupOrPosition() && !IsVariantpos()) return;
  const bool wasEmpty = m_langText.IsEmpty();
  // The old answers must be read before the calls with the new text: IsLangTextTEAExisting and
  // IsLangTextTEBExisting take no argument and afterwards answer for the new text.
  DetermineLangTextTEAExisting();
  DetermineLangTextTEBExisting();
  const bool oldA = IsLangTextTEAExisting();
  const bool oldB = IsLangTextTEBExisting();
  const ZRString t = RemoveLeadingComplementTags(ConvertLangText(text, nullptr));
  DetermineLangTextTEAExisting(t);
  DetermineLangTextTEBExisting(t);
  const bool newA = IsLangTextTEAExisting();
  const bool newB = IsLangTextTEBExisting();
  ZRString stored;
  CompressLongTextTo(t, stored, 1);
  // The comparison is between stored forms, so the same content held uncompressed until now can
  // still count as a change.
  if (stored == m_langText) return;
  // Stored before the first action fires, so an action that reads the item finds the new text.
  m_langText = stored;
  // A text that appears sends 0 and then 4 or 5 for what it brings; one that goes sends 1 and then
  // 6 or 7 for what it had. If a text replaces another, only the differences are sent: from TEA
  // alone to TEB alone gives 5, then 6.
  if (!t.IsEmpty() && wasEmpty) {
    FireTextAction(kActionTextPresenceChanged, 0);
    if (newA) FireTextAction(kActionTextPresenceChanged, 4);
    if (newB) FireTextAction(kActionTextPresenceChanged, 5);
  } else if (t.IsEmpty() && !wasEmpty) {
    FireTextAction(kActionTextPresenceChanged, 1);
    if (oldA) FireTextAction(kActionTextPresenceChanged, 6);
    if (oldB) FireTextAction(kActionTextPresenceChanged, 7);
  } else if (!t.IsEmpty()) {
    if (!oldA && newA) FireTextAction(kActionTextPresenceChanged, 4);
    if (!oldB && newB) FireTextAction(kActionTextPresenceChanged, 5);
    if (oldA && !newA) FireTextAction(kActionTextPresenceChanged, 6);
    if (oldB && !newB) FireTextAction(kActionTextPresenceChanged, 7);
  }
  SetModified(1);
  FireTextAction(kActionValueChanged, 0);
  FireTextAction(kActionTextChanged, 0);
}

void ZRLVLeistungsItem::SetLangTextAsUncompressed(const ZRString& text) {
  // Stores the long text expanded. Of the presence parameters it sends only 0 or 1, and it ends
  // with kActionValueChanged.
  if (!IsModifyAllowedGroupOrPosition() && !IsVariantpos()) return;
  const bool wasEmpty = m_langText.IsEmpty();
  // The argument may arrive compressed; it is expanded on a copy, because a leading complement tag
  // can only be found in readable text.
  ZRString expanded = text;
  ExpandSwallowing(expanded);
  const ZRString t = RemoveLeadingComplementTags(ConvertLangText(expanded, nullptr));
  DetermineLangTextTEAExisting(t);
  DetermineLangTextTEBExisting(t);
  if (t == m_langText) return;
  m_langText = t;
  if (!text.IsEmpty() && wasEmpty) FireTextAction(kActionTextPresenceChanged, 0);
  else if (text.IsEmpty() && !wasEmpty) FireTextAction(kActionTextPresenceChanged, 1);
  SetModified(1);
  FireTextAction(kActionValueChanged, 0);
}

// Returns the long text compressed. As in GetKurzText, an empty text reads through only while the
// item may be modified; the other long text getters follow the reference without that test.
ZRString& ZRLVLeistungsItem::GetLangTextCompressed(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    ZRLVLeistungsItem* ref = TextReference(m_langText.IsEmpty());
    if (ref && IsModifyAllowedGroupOrPosition()) return ref->GetLangTextCompressed(out);
  }
  out = m_langText;
  // The field can hold either form, depending on which setter wrote it. It is expanded on the copy
  // in out, freed of leading tags and then compressed again, so the stored text stays as it is.
  ExpandSwallowing(out);
  out = RemoveLeadingComplementTags(out);
  out.CompressLongText(1);
  return out;
}

// Follows the previous value whatever the lock says, so it can return a borrowed text where
// GetLangTextCompressed returns an empty one.
ZRString& ZRLVLeistungsItem::GetLangTextUncompressed(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_langText.IsEmpty())) return ref->GetLangTextUncompressed(out);
  }
  out = m_langText;
  ExpandSwallowing(out);
  out = RemoveLeadingComplementTags(out);
  return out;
}

ZRString ZRLVLeistungsItem::GetLangTextCompressed() const {
  ZRString out;
  return const_cast<ZRLVLeistungsItem*>(this)->GetLangTextCompressed(out);
}

ZRString ZRLVLeistungsItem::GetLangTextUncompressed() const {
  ZRString out;
  return const_cast<ZRLVLeistungsItem*>(this)->GetLangTextUncompressed(out);
}

ZRString& ZRLVLeistungsItem::GetLangTextCompressedANSI(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    // The previous value does the whole conversion itself; nothing is converted a second time on
    // the way back.
    if (ZRLVLeistungsItem* ref = TextReference(m_langText.IsEmpty())) return ref->GetLangTextCompressedANSI(out);
  }
  // The expanded text is fetched first because the tag tests need readable text.
  GetLangTextUncompressed(out);
  if (!out.IsEmpty() && !IsRtfText(out) && HasDetailTextTag(out)) {
    auto wide = Wide(out);
    out = Converter()->ConvertGxml2Ascii(wide.get());
    return out;
  }
  // Nothing to convert: the expanded text in out is replaced by the compressed one. A converted
  // text, in contrast, was returned above without compression.
  return GetLangTextCompressed(out);
}

ZRString& ZRLVLeistungsItem::GetLangTextUncompressedANSI(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_langText.IsEmpty())) return ref->GetLangTextUncompressedANSI(out);
  }
  GetLangTextUncompressed(out);
  // RTF is excluded and stays RTF here, unlike in GetKurzTextANSI, which turns it into plain text.
  if (!out.IsEmpty() && !IsRtfText(out) && HasDetailTextTag(out)) {
    auto wide = Wide(out);
    out = Converter()->ConvertGxml2Ascii(wide.get());
  }
  return out;
}

// Works like GetLangTextCompressedANSI, but GXML becomes RTF; that result is also returned
// uncompressed.
ZRString& ZRLVLeistungsItem::GetLangTextCompressedANSI_RTF(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_langText.IsEmpty())) return ref->GetLangTextCompressedANSI_RTF(out);
  }
  GetLangTextUncompressed(out);
  if (!out.IsEmpty() && !IsRtfText(out) && HasDetailTextTag(out)) {
    auto wide = Wide(out);
    out = Converter()->ConvertGxml2Rtf(wide.get(), ZRString(), 0, true);
    return out;
  }
  return GetLangTextCompressed(out);
}

ZRString& ZRLVLeistungsItem::GetLangTextUncompressedANSI_RTF(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_langText.IsEmpty()))
      return ref->GetLangTextUncompressedANSI_RTF(out);
  }
  GetLangTextUncompressed(out);
  // The only long text getter here that also converts a text carrying just the tag
  // HasDetailAddTextTag looks for.
  if (!out.IsEmpty() && !IsRtfText(out) && (HasDetailTextTag(out) || HasDetailAddTextTag(out))) {
    auto wide = Wide(out);
    out = Converter()->ConvertGxml2Rtf(wide.get(), ZRString(), 0, true);
  }
  return out;
}

int ZRLVLeistungsItem::IsLangTextReferenced() { return TextReference(m_langText.IsEmpty()) ? 1 : 0; }

// ---------------------------------------------------------------------------
// info text and filter info text: exempt from the LV's group and position
// lock, but like every stored value bound to the object lock and permission.

void ZRLVLeistungsItem::SetInfoTextAsCompressed(const ZRString& text) {
  // Variant positions get no exception here; the permissions of item and LV alone decide.
  if (!PassesObjectLock()) return;
  const bool wasEmpty = m_infoText.IsEmpty();
  ZRString stored;
  CompressLongTextTo(text, stored, 1);
  if (stored == m_infoText) return;
  m_infoText = stored;
  // Only a change between empty and filled is reported; replacing one info text by another just
  // marks the item as modified.
  if (!text.IsEmpty() && wasEmpty) FireTextAction(kActionTextPresenceChanged, 2);
  else if (text.IsEmpty() && !wasEmpty) FireTextAction(kActionTextPresenceChanged, 3);
  SetModified(1);
}

void ZRLVLeistungsItem::SetInfoTextAsUncompressed(const ZRString& text) {
  if (!PassesObjectLock()) return;
  const bool wasEmpty = m_infoText.IsEmpty();
  ZRString stored = text;
  // Expanded before the comparison, so passing the stored text again in compressed form changes
  // nothing.
  ExpandSwallowing(stored);
  if (stored == m_infoText) return;
  m_infoText = stored;
  if (!text.IsEmpty() && wasEmpty) FireTextAction(kActionTextPresenceChanged, 2);
  else if (text.IsEmpty() && !wasEmpty) FireTextAction(kActionTextPresenceChanged, 3);
  SetModified(1);
}

ZRString& ZRLVLeistungsItem::GetInfoTextCompressed(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    // Info text, filter info text and remarks follow the reference without asking for the modify
    // permission.
    if (ZRLVLeistungsItem* ref = TextReference(m_infoText.IsEmpty())) return ref->GetInfoTextCompressed(out);
  }
  out = m_infoText;
  return out;
}

ZRString& ZRLVLeistungsItem::GetInfoTextUncompressed(ZRString& out) {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_infoText.IsEmpty())) return ref->GetInfoTextUncompressed(out);
  }
  out = m_infoText;
  ExpandSwallowing(out);
  return out;
}

ZRString ZRLVLeistungsItem::GetInfoTextCompressed() const {
  ZRString out;
  return const_cast<ZRLVLeistungsItem*>(this)->GetInfoTextCompressed(out);
}

ZRString ZRLVLeistungsItem::GetInfoTextUncompressed() const {
  ZRString out;
  return const_cast<ZRLVLeistungsItem*>(this)->GetInfoTextUncompressed(out);
}

int ZRLVLeistungsItem::IsInfoTextReferenced() { return TextReference(m_infoText.IsEmpty()) ? 1 : 0; }

void ZRLVLeistungsItem::SetFiltInfoText(const ZRString& text) {
  if (!PassesObjectLock()) return;
  SetA(m_filtInfoText, text);
}

ZRString ZRLVLeistungsItem::GetFiltInfoText() const {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_filtInfoText.IsEmpty())) return ref->GetFiltInfoText();
  }
  return m_filtInfoText;
}

// ---------------------------------------------------------------------------
// remarks

ZRString ZRLVLeistungsItem::GetBemerkung() const {
  ReferenceStep step;
  if (step.Ok()) {
    if (ZRLVLeistungsItem* ref = TextReference(m_bemerkung.IsEmpty())) return ref->GetBemerkung();
  }
  return m_bemerkung;
}

int ZRLVLeistungsItem::IsBemerkungReferenced() { return TextReference(m_bemerkung.IsEmpty()) ? 1 : 0; }

void ZRLVLeistungsItem::SetSfBemerkung(ZRString text) {
  // The same text, or an empty one where there is none, changes nothing.
  if (text == m_sfBemerkung) return;
  m_sfBemerkung = std::move(text);
  SetModified(1);
}

// ---------------------------------------------------------------------------
// STLB text

ZRString ZRLVLeistungsItem::LayoutSTLBText(const ZRString& k) {
  // Splits the key into groups by fixed positions, in one of two layouts chosen by its first
  // character. The second character is not used in either. A key of fewer than two characters
  // gives an empty text.
  ZRString r;
  const size_t n = k.size();
  if (n < 2) return r;
  auto piece = [&](size_t from, size_t length) {
    // The guard keeps substr from throwing when the key ends before this group; a group that is
    // only partly there is taken as far as it goes.
    if (n > from) r += k.substr(from, length);
  };
  auto gap = [&](size_t at, char c) {
    // A separator is set only if everything before it is complete. The key "10123" gives "12 3":
    // the second group is one character long instead of three, so r never reaches size 6 and no
    // further separator follows.
    if (r.size() == at) r.push_back(c);
  };
  if (k[0] == '1') {
    // "101234567890123456" becomes "12 345/678 90 12 34 56". The sizes passed to gap include the
    // separators already set, hence 2, 6, 10, 13, 16 and 19.
    piece(2, 2);
    gap(2, ' ');
    piece(4, 3);
    gap(6, '/');
    piece(7, 3);
    gap(10, ' ');
    piece(10, 2);
    gap(13, ' ');
    piece(12, 2);
    gap(16, ' ');
    piece(14, 2);
    gap(19, ' ');
    piece(16, 2);
  } else {
    // "0012345678901234" becomes "123 456 7890 1234". A key that ends exactly with a group gets a
    // blank after it, which the loop below takes off.
    piece(2, 3);
    gap(3, ' ');
    piece(5, 3);
    gap(7, ' ');
    piece(8, 4);
    gap(12, ' ');
    if (n >= 13) r += k.substr(12, 4);
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

ZRString ZRLVLeistungsItem::GetSTLBText() { return LayoutSTLBText(GetSupply().m_stLB); }

// ---------------------------------------------------------------------------
// texts of a previous value

void ZRLVLeistungsItem::HandleTextReferences(ZRLVPosition* position, bool withLongText) {
  // SetVorwert calls this before it changes the reference, so GetVorwert still returns the old
  // previous value.
  if (!position) {
    // The reference goes: what was borrowed becomes the item's own.
    ZRLVLeistungsItem* p = GetVorwert();
    if (!p) return;
    // The getters of the previous value follow its own references, so a text borrowed over several
    // steps arrives here too.
    if (IsKurzTextReferenced()) SetKurzText(p->GetKurzText());
    if (IsBemerkungReferenced()) SetBemerkung(p->GetBemerkung());
    ZRString text;
    if (IsLangTextReferenced()) {
      p->GetLangTextCompressed(text);
      if (!text.IsEmpty()) SetLangTextAsCompressed(text);
    }
    if (IsInfoTextReferenced()) {
      p->GetInfoTextCompressed(text);
      if (!text.IsEmpty()) SetInfoTextAsCompressed(text);
    }
    return;
  }
  ZRLV* lv = GetLv(0);
  ZRString own, theirs;
  // Own texts that the new previous value holds as well are released.
  auto releaseDuplicates = [&] {
    // It is enough that both sides are filled; the contents are not compared. An own "A" is also
    // released when the new previous value holds "B".
    if (!GetKurzText().IsEmpty() && !position->GetKurzText().IsEmpty()) SetKurzText(ZRString());
    if (!GetBemerkung().IsEmpty() && !position->GetBemerkung().IsEmpty()) SetBemerkung(ZRString());
    if (!GetLangTextCompressed(own).IsEmpty() && !position->GetLangTextCompressed(theirs).IsEmpty())
      SetLangTextAsCompressed(ZRString());
    if (!GetInfoTextCompressed(own).IsEmpty() && !position->GetInfoTextCompressed(theirs).IsEmpty())
      SetInfoTextAsCompressed(ZRString());
    if (!GetFiltInfoText().IsEmpty() && !position->GetFiltInfoText().IsEmpty()) SetFiltInfoText(ZRString());
  };
  // In these cases the option is not consulted, and the long text is released even if withLongText
  // is false.
  if (!lv || lv->IsSFLV() || lv->IsSFCompLV()) {
    releaseDuplicates();
    return;
  }
  ZRString option;
  if (theOptMgrPtr) theOptMgrPtr->GetOption(9109, option, lv->GetCategory());
  // The first digit decides between releasing and copying, the seventh is the mode. "1000002"
  // gives copy 1 and mode 2, so the texts are overwritten; "0000002" gives copy 0 and mode 2, so
  // duplicates are released.
  int copy = DigitOf(option, 0);
  // A position with parameters is never copied from in mode 2. SetVorwert leaves its own mode at 0
  // for such a position, so both take the same way.
  if (position->HasParameter()) copy = 0;
  // Without an option manager the option stays empty and mode 1 applies. A mode other than 1 and 2
  // leaves the texts untouched.
  const int mode = option.GetLength() < 7 ? 1 : DigitOf(option, 6);
  if (mode == 1) {
    if (GetKurzText().IsEmpty() && !position->GetKurzText().IsEmpty()) SetKurzText(position->GetKurzText());
    if (GetBemerkung().IsEmpty() && !position->GetBemerkung().IsEmpty()) SetBemerkung(position->GetBemerkung());
    // The last test of the condition has already filled theirs with the text to be stored, so the
    // order of the tests matters.
    if (withLongText && GetLangTextCompressed(own).IsEmpty() && !position->GetLangTextCompressed(theirs).IsEmpty())
      SetLangTextAsCompressed(theirs);
    if (GetInfoTextCompressed(own).IsEmpty() && !position->GetInfoTextCompressed(theirs).IsEmpty())
      SetInfoTextAsCompressed(theirs);
    if (GetFiltInfoText().IsEmpty() && !position->GetFiltInfoText().IsEmpty())
      SetFiltInfoText(position->GetFiltInfoText());
  } else if (mode == 2 && copy == 0) {
    releaseDuplicates();
  } else if (mode == 2) {
    // There is no test for empty here: an empty text of the position clears the item's own.
    SetKurzText(position->GetKurzText());
    SetBemerkung(position->GetBemerkung());
    if (withLongText) SetLangTextAsCompressed(position->GetLangTextCompressed(theirs));
    SetInfoTextAsCompressed(position->GetInfoTextCompressed(theirs));
    SetFiltInfoText(position->GetFiltInfoText());
  }
}
