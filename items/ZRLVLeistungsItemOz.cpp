// The service item's own OZ: cutting it into its level part, index and parent
// part by the LV's OZ structure, putting its separators in line with a
// structure, converting it, and comparing items by OZ and other attributes.
// Nothing here raises: a structure that refuses an OZ gives an empty part,
// false, -2 or an unchanged OZ.

#include <vector>

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRStructureOz.h"
#include "platform/ZRTextConverter.h"
#include "positions/ZRLVInternPosition.h"

namespace {

// Null when the item has no LV, the LV no Grunddaten or those no structure; callers must test the
// result before using it.
ZRStructure* StructureOf(const ZRLVLeistungsItem& item) {
  ZRLV* lv = item.GetLv();
  if (!lv) return nullptr;
  ZRLVGrunddaten* data = lv->GetLVGrunddaten();
  return data ? data->GetOZStruktPtr() : nullptr;
}

// Splits an OZ of `item`; on a misfit once more after putting the structure's
// separators into a copy. False when the second split fails too.
bool SplitOz(ZRLVLeistungsItem& item, const ZRString& oz, const ZRStructure& structure,
             std::vector<ZRString>& parts) {
  // The level comes from the item's own type, not from the text, so both attempts below cut at the
  // same depth.
  const int level = item.GetStructureLevel(structure);
  try {
    SeparateLevelsRaw(structure, oz, parts, level);
    return true;
  } catch (const std::exception&) {
  }
  try {
    ZRString copy = oz;
    item.TryToSubstituteSeparatorsUsingIDStructure(copy, structure);
    // The first attempt may have added parts before it threw; without clearing, they would stand
    // in front of the new ones.
    parts.clear();
    SeparateLevelsRaw(structure, copy, parts, level);
    return true;
  } catch (const std::exception&) {
    parts.clear();
    return false;
  }
}

}  // namespace

int ZRLVLeistungsItem::GetStructureLevel(const ZRStructure& structure) const {
  // Type levels count from 1 and the structure's from 0, so a type level of 1 asks for index 0.
  return structure.GetLevel(GetLevelType(), GetTypeLevel() - 1);
}

// Gives the item's own part with its index still attached, and in indexSeparator the character
// that sets the index off. An empty OZ returns before the separator is reset, so callers start it
// at 0. The stored OZ is never changed: when it does not fit the structure, a copy with
// substituted separators is split instead. A second misfit ends in the outer catch and gives an
// empty part.
ZRString ZRLVLeistungsItem::GetTeilOzWithIndex(char& indexSeparator) {
  if (m_OZ.IsEmpty()) return {};
  indexSeparator = 0;
  try {
    ZRStructure* structure = StructureOf(*this);
    if (!structure) return {};
    const int level = GetStructureLevel(*structure);
    std::vector<ZRString> parts;
    try {
      SeparateLevelsRawFilled(*structure, m_OZ, parts, level);
    } catch (const std::exception&) {
      ZRString copy = m_OZ;
      TryToSubstituteSeparatorsUsingIDStructure(copy, *structure);
      parts.clear();
      SeparateLevelsRawFilled(*structure, copy, parts, level);
    }
    // Set only after a successful split, so a failed one leaves 0 and callers look for no index.
    indexSeparator = structure->GetIdxSepChar(level);
    if (level >= 0 && static_cast<int>(parts.size()) > level) return parts[static_cast<std::size_t>(level)];
  } catch (const std::exception&) {
  }
  return {};
}

// The own part up to the first index separator, so "0030.1" with '.' gives "0030"; a part without
// that separator comes back whole.
ZRString ZRLVLeistungsItem::GetTeilOz() {
  char sep = 0;
  ZRString part = GetTeilOzWithIndex(sep);
  if (sep != 0) {
    const int p = part.Find(sep);
    if (p >= 0) return part.Left(p);
  }
  return part;
}

ZRString ZRLVLeistungsItem::GetTeilOzIndex() {
  char sep = 0;
  const ZRString part = GetTeilOzWithIndex(sep);
  if (sep == 0) return {};
  const int p = part.Find(sep);
  // Text after the first separator, "1" for "0030.1"; empty when the part holds no index.
  return p < 0 ? ZRString() : part.Mid(p + 1);
}

ZRString ZRLVLeistungsItem::GetOrdnungsZahlWithoutIndex() {
  if (m_OZ.IsEmpty()) return {};
  char sep = 0;
  const ZRString part = GetTeilOzWithIndex(sep);
  if (sep != 0) {
    const int p = part.Find(sep);
    // The part is the tail of the OZ, so its start plus p is where the index separator stands. For
    // "01.02.0030.1" with part "0030.1" this is 12 - 6 + 4 = 10, which keeps "01.02.0030".
    const int keep = m_OZ.GetLength() - part.GetLength() + p;
    if (p >= 0 && keep >= 0 && keep <= m_OZ.GetLength()) return m_OZ.Left(keep);
  }
  return m_OZ;
}

// Takes what stands before the own part and drops up to two separators from its end. With
// "01.02.0030" and part "0030", n is 6 and "01.02." becomes "01.02".
ZRString ZRLVLeistungsItem::GetParentPartOfOZ() {
  char sep = 0;
  const int n = m_OZ.GetLength() - GetTeilOzWithIndex(sep).GetLength();
  if (n <= 0) return {};
  ZRString parent = m_OZ.Left(n);
  if (ZRStructure::IsValidSepChar(parent.back())) {
    parent.pop_back();
    if (n >= 2 && !parent.empty() && ZRStructure::IsValidSepChar(parent.back())) parent.pop_back();
  }
  return parent;
}

ZRString ZRLVLeistungsItem::GetOZOfParent() {
  auto* parent = dynamic_cast<ZRLVLeistungsItem*>(GetParentItem());
  return parent ? parent->GetOrdnungsZahl() : ZRString();
}

// Also true when both sides are empty, as for an item with neither a parent part nor a service
// item above it.
bool ZRLVLeistungsItem::IsParentPartOfOZEqualToParentOZ() { return GetParentPartOfOZ() == GetOZOfParent(); }

// Overwrites the separators in place, left to right, with those of the structure; the length stays
// the same. On false, oz may already be partly rewritten, so callers in this file pass a copy.
// Text positions, items at depth 0 and an OZ without separators answer true with nothing changed.
bool ZRLVLeistungsItem::TryToSubstituteSeparatorsUsingIDStructure(ZRString& oz, const ZRStructure& structure) {
  if (IsLVItemTextPosition()) return true;
  // Where any level is filled with blanks, a blank may be padding inside a part and must not be
  // taken for a separator.
  bool blankFill = false;
  for (int l = 0; l < structure.GetNumLevel(); ++l)
    if (structure.GetFillChar(l) == ' ') blankFill = true;

  std::vector<std::size_t> positions;
  const int depth = GetLevel();
  if (depth > 0 && !oz.empty()) {
    for (std::size_t i = 0; i < oz.size(); ++i) {
      const char c = oz[i];
      if (ZRStructure::IsValidSepChar(c) && !(blankFill && c == ' ')) positions.push_back(i);
    }
  }
  const std::size_t count = positions.size();
  std::size_t written = 0;
  if (count > 0) {
    int p = -1, l = -1, g = 0;
    bool indexMark = false;
    if (IsLVItemPosItem()) {
      const ZRLVItem* position = this;
      // An intern position is measured by the position it belongs to; without one its levels
      // cannot be worked out.
      if (IsLVItemInternPosition()) position = static_cast<const ZRLVInternPosition*>(this)->GetPosition();
      if (!position) return false;
      p = position->GetLevel() - 1;
      l = structure.GetLevel(LEVTYPE_POSITION, 0);
      // The number of structure levels left unused between the position's place in the tree and
      // the structure's position level. With a position at level 3, p is 2; if l is 4, g is 2.
      g = l - p;
      // An item at depth 3 needs two separators between its parts, so a third one must set off the
      // index.
      indexMark = static_cast<std::size_t>(depth) == count;
    }
    int s = 0;
    for (std::size_t j = 0; j < count; ++j) {
      ++s;
      // Jumps over the unused levels: with p = 2 and g = 2 the first separator is taken from level
      // 1 and the second from level 4.
      if (g > 0 && s == p) s += g;
      // A level the structure does not have (no separator) ends the substitution:
      // no character is ever replaced by a terminating zero.
      const char pre = structure.GetPreChar(s);
      if (pre == 0) return false;
      oz[positions[j]] = pre;
      ++written;
      if (indexMark && s == l) {
        // The index separator follows that of the position and belongs to no level of its own, so
        // j moves on while s stays.
        ++j;
        const char idx = structure.GetIdxSepChar(s);
        if (j >= count || idx == 0) return false;
        oz[positions[j]] = idx;
        ++written;
        indexMark = false;
      }
    }
  }
  return written == count;
}

ZRLVLeistungsItem* ZRLVLeistungsItem::AdaptOZbyIDStructure(ZRStructure* structure, bool recursive, bool filteredOnly) {
  ZRLV* lv = GetLv();
  // Leaves out the whole subtree, since the return comes before the recursion.
  if (filteredOnly && lv && lv->IsFiltered() && !IsInFilter()) return this;
  if (!structure) return this;
  try {
    ZRString copy = m_OZ;
    // The result is not checked: a partly substituted copy still goes to ConvertOZ, which decides
    // whether it fits.
    TryToSubstituteSeparatorsUsingIDStructure(copy, *structure);
    const ConvertOzOptions options{5};
    ConvertOZ(*structure, copy, structure, GetStructureLevel(*structure), &options, 1);
    // Reached only when the conversion did not throw, so a failure leaves the old OZ complete.
    SetOrdnungsZahl(copy);
  } catch (const std::exception&) {
    // the OZ stays as it was
  }
  // Runs even when this item's own conversion failed; each child is converted on its own.
  if (recursive) {
    for (int i = 0; i < GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVLeistungsItem*>(GetChildItemAt(i));
      if (child && !child->IsLVItemTextPosition()) child->AdaptOZbyIDStructure(structure, recursive, filteredOnly);
    }
  }
  return this;
}

// Puts the parent's OZ in front of the item's own part. Null means the item was skipped, by the
// filter or because neither the parent's OZ nor its own parent part has any text; its children are
// then not visited.
ZRLVLeistungsItem* ZRLVLeistungsItem::AdaptParentPartOfOZ(ZRLVLeistungsItem* parent, bool recursive,
                                                          bool filteredOnly) {
  ZRLV* lv = GetLv();
  if (filteredOnly && lv && lv->IsFiltered() && !IsInFilter()) return nullptr;
  // Items at level 1 or without a given parent keep their OZ, but their children are still
  // adapted.
  if (GetLevel() > 1 && parent) {
    const ZRString parentOz = parent->GetOrdnungsZahl();
    if (parentOz.IsEmpty()) {
      if (GetParentPartOfOZ().IsEmpty()) return nullptr;
    } else {
      ZRString oz = parentOz;
      char sep = 0;
      // Must be read before SetOrdnungsZahl replaces the OZ it is cut from.
      const ZRString own = GetTeilOzWithIndex(sep);
      if (!own.IsEmpty()) {
        ZRStructure* structure = StructureOf(*this);
        const ZRString pre =
            structure ? GetPreLevelChar(*structure, GetLevelType(), GetLevel(), GetTypeLevel() - 1) : ZRString();
        // Parent "02.05", separator "." and own part "0030" give "02.05.0030".
        oz += pre;
        oz += own;
      }
      SetOrdnungsZahl(oz);
    }
  }
  if (recursive) {
    for (int i = 0; i < GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVLeistungsItem*>(GetChildItemAt(i));
      // Comes after the item's own OZ is set, because each child builds on the new value.
      if (child && !child->IsLVItemTextPosition()) child->AdaptParentPartOfOZ(this, recursive, filteredOnly);
    }
  }
  return this;
}

// Tells whether conversion would leave the OZ as it is. Separators are not substituted beforehand,
// unlike in AdaptOZbyIDStructure, and a refused conversion counts as unequal.
bool ZRLVLeistungsItem::IsOZEqualToConvertedOZ(ZRStructure* structure, ConvertOzOptions* options) {
  if (!structure) return false;
  try {
    ZRString copy = m_OZ;
    ConvertOZ(*structure, copy, structure, GetStructureLevel(*structure), options, 1);
    return copy == m_OZ;
  } catch (const std::exception&) {
    return false;
  }
}

// Orders part by part: -1, 0 or 1, and -2 when either OZ cannot be split. A null other sorts
// before this item. If all common parts match, the OZ with fewer parts comes first, so "01", "02"
// stands before "01", "02", "0010".
long ZRLVLeistungsItem::CompareOZBySeparateLevelsRaw(const ZRStructure& structure, ZRLVLeistungsItem* other) {
  if (other == this) return 0;
  if (!other) return 1;
  if (m_OZ == other->m_OZ) return 0;
  std::vector<ZRString> own, others;
  if (!SplitOz(*this, m_OZ, structure, own) || !SplitOz(*other, other->m_OZ, structure, others)) return -2;
  const std::size_t common = own.size() < others.size() ? own.size() : others.size();
  for (std::size_t i = 0; i < common; ++i) {
    const int c = own[i].compare(others[i]);
    // Reduced to the sign so that no comparison result can be mistaken for the -2 of a failed
    // split.
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (own.size() == others.size()) return 0;
  return own.size() > others.size() ? 1 : -1;
}

// ---------------------------------------------------------------------------
// attribute comparisons

int ZRLVLeistungsItem::CompareOZ(ZRLVLeistungsItem* other) {
  // Answers 1 for equal and 0 for different or null; it gives no order.
  return other && GetOrdnungsZahl() == other->GetOrdnungsZahl() ? 1 : 0;
}

// Equal texts answer -1, different ones 1 (the callers count on it).
int ZRLVLeistungsItem::CompareKurztext(ZRLVLeistungsItem* other) {
  if (!other) return 1;
  return GetKurzTextANSI() == other->GetKurzTextANSI() ? -1 : 1;
}

namespace {
// The form an LV keeps its long texts in (GXML when the text-format option says so).
bool KeepsGxmlLongTexts(ZRLV* lv) { return lv && (lv->GetTextFormat() & 1) != 0; }
}  // namespace

// Answers like CompareKurztext, -1 for equal and 1 for different or null, the reverse of the 1 and
// 0 used by the other attribute comparisons.
int ZRLVLeistungsItem::CompareLangtext(ZRLVLeistungsItem* other) {
  if (!other) return 1;
  ZRString own, others;
  // Compressed texts can be compared directly only when both LVs keep the same form; otherwise
  // both are brought to plain text first.
  if (KeepsGxmlLongTexts(GetLv()) == KeepsGxmlLongTexts(other->GetLv())) {
    GetLangTextCompressed(own);
    other->GetLangTextCompressed(others);
  } else {
    GetLangTextUncompressedANSI(own);
    other->GetLangTextUncompressedANSI(others);
    ZRGXMLConverter* converter = theGXMLConverter.GetConverter();
    if (converter && !own.IsEmpty() && !others.IsEmpty()) {
      own = converter->ConvertRtf2Ascii(own.c_str(), true);
      others = converter->ConvertRtf2Ascii(others.c_str(), true);
    }
  }
  return own == others ? -1 : 1;
}

int ZRLVLeistungsItem::CompareEinheit(ZRLVLeistungsItem* other) {
  return other && GetEinheit() == other->GetEinheit() ? 1 : 0;
}

// Each side names its own quantity type, so different kinds of quantity can be set against each
// other.
int ZRLVLeistungsItem::CompareMenge(ZRLVLeistungsItem* other, MengenTyp own, MengenTyp others) {
  if (!other) return 0;
  const ZRNumber a = GetMenge(own);
  const ZRNumber b = other->GetMenge(others);
  return a.IsNearlyEqual(b, 0) ? 1 : 0;
}

int ZRLVLeistungsItem::CompareFreeString(ZRLVLeistungsItem* other) {
  return other && GetFreeString() == other->GetFreeString() ? 1 : 0;
}

int ZRLVLeistungsItem::CompareFreeNumber(ZRLVLeistungsItem* other) {
  if (!other) return 0;
  const ZRNumber a = GetFreeNumber();
  const ZRNumber b = other->GetFreeNumber();
  return a.IsNearlyEqual(b, 0) ? 1 : 0;
}

int ZRLVLeistungsItem::CompareFreeNumberTRW(ZRLVLeistungsItem* other) {
  if (!other) return 0;
  const ZRFormulaCurrencyNumber a = GetFreeNumberTRW();
  const ZRFormulaCurrencyNumber b = other->GetFreeNumberTRW();
  // Amounts are not converted, so the same value in two currencies counts as different.
  if (a.GetCurrency() != b.GetCurrency()) return 0;
  return a.GetValue().IsNearlyEqual(b.GetValue(), 0) ? 1 : 0;
}
