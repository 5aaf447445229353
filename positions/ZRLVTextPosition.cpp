/*
 * Implements text positions, items whose level type and edit rights depend on what surrounds them
 * in the tree. Flag access first checks that the id belongs to a text position, and only then asks
 * the lock rules and the flag base. Text conversion and the search for complements are delegated
 * to the text format functions; the search result is kept in flags 54 and 55, where 'U' means not
 * yet examined.
 */
#include "positions/ZRLVTextPosition.h"

#include <exception>
#include <vector>

#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRFlagNames.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRStructure.h"
#include "platform/ZRStructureOz.h"
#include "positions/ZRLVTextFormat.h"
#include "support/ZRCompressedText.h"
#include "support/ZRSColl.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVTextPosition, ZRLVLeistungsItem, 6492)

ZRLVTextPosition::ZRLVTextPosition()
    : ZRLVFlagsById(ZRLVTxtPosFlagCount, ZRLVTxtPosFlagDefinitions, theFlagNames.GetLvTxtPosFlagsExtern(),
                    ZRLVTxtPosFlagCodes) {}

ZRLVTextPosition::ZRLVTextPosition(ZRLVLeistungsItem& source)
    : ZRLVFlagsById(ZRLVTxtPosFlagCount, ZRLVTxtPosFlagDefinitions, theFlagNames.GetLvTxtPosFlagsExtern(),
                    ZRLVTxtPosFlagCodes, source) {
  // The source may be another kind of service item; only a text position also hands over its
  // Vorwert, number and link state.
  if (auto* t = dynamic_cast<ZRLVTextPosition*>(&source)) {
    Copy(*t);
    m_linkState = t->m_linkState;
  }
}

ZRLVTextPosition::ZRLVTextPosition(const ZRLVTextPosition& other) : ZRLVFlagsById(other) {
  Copy(const_cast<ZRLVTextPosition&>(other));
  m_linkState = other.m_linkState;
}

ZRLVTextPosition& ZRLVTextPosition::operator=(const ZRLVTextPosition& other) {
  if (this == &other) return *this;
  ZRLVFlagsById::operator=(other);
  m_linkState = other.m_linkState;
  m_ausfNr = other.m_ausfNr;
  return *this;
}

// The link state is not part of this step, so both copying constructors set it themselves
// afterwards.
void ZRLVTextPosition::Copy(ZRLVTextPosition& source) {
  SetVorwertPtr(source.GetVorwert(), 1);
  SetAusfNr(source.m_ausfNr);
}

void ZRLVTextPosition::DoDataExchange(ZRDataExchange& dx) {
  ZRLVLeistungsItem::DoDataExchange(dx);
  ExchangeLvLeistColumn(dx, "ZUORDZAHL", "m_ausfNr", m_ausfNr);
}

// ---- level type ------------------------------------------------------------

namespace {
ZRStructure* OzStructureOf(const ZRLVLeistungsItem& item) {
  ZRLV* lv = item.GetLv(0);
  return lv ? lv->GetLVGrunddaten()->GetOZStruktPtr() : nullptr;
}

// The level type of the item's nearest non-text sibling, before first, then
// after; false when there is none.
bool NeighbourLevelType(const ZRLVItem* item, int& type) {
  if (ZRLVItem* s = item->GetPreviousSiblingIgnoringTextpos()) {
    type = s->GetLevelType();
    return true;
  }
  if (ZRLVItem* s = item->GetNextSiblingIgnoringTextpos()) {
    type = s->GetLevelType();
    return true;
  }
  return false;
}
}  // namespace

// Looks outwards for an item that settles the type: first the non-text siblings, then each
// ancestor in turn. A text ancestor settles nothing itself, but its siblings may; the first
// non-text ancestor ends the search.
int ZRLVTextPosition::GetLevelType() const {
  ZRStructure* structure = OzStructureOf(*this);
  if (!structure) return LEVTYPE_OTHER;
  int type = LEVTYPE_OTHER;
  if (NeighbourLevelType(this, type)) return type;
  for (ZRLVItem* p = GetParentItem(); p && !p->IsLVItemRoot(); p = p->GetParentItem()) {
    if (!p->IsLVItemTextPosition()) {
      if (p->IsLVItemPosItem()) return LEVTYPE_INTERN;
      // Under a group, the level above this item is compared with the structure's level: if
      // GetLevel() is 3 and the structure answers 2, then 3 - 1 == 2 and the type is a position,
      // otherwise a group.
      return GetLevel() - 1 == structure->GetLevel(1, 0) ? LEVTYPE_POSITION : LEVTYPE_GROUP;
    }
    if (NeighbourLevelType(p, type)) return type;
    if (!p->HasParent()) break;
  }
  // Reached when only text items were met on the way up; the structure's type for level 0 decides.
  return structure->GetLevelType(0);
}

// ---- flags -----------------------------------------------------------------

int ZRLVTextPosition::GetFlag(int id) const {
  // 0xFF marks an id that is no flag of a text position, so it never reaches the flag base.
  if (FlagIndexOf(id, kFirstFlagId) < 0) return 0xFF;
  return ZRLVFlagsById::GetFlag(id);
}

int ZRLVTextPosition::SetFlag(int id, int value) {
  if (FlagIndexOf(id, kFirstFlagId) < 0 || !IsSetFlagAllowed(id)) return 0;
  return ZRLVFlagsById::SetFlag(id, value);
}

int ZRLVTextPosition::IsSetFlagAllowed(int id) {
  if (FlagIndexOf(id, kFirstFlagId) < 0) return 0;  // no flag of a text position
  // The two complement flags record what the text contains, so the group lock does not hold them
  // back.
  if (id == 54 || id == 55) return 1;
  if (IsModifyAllowedGroupOrPosition()) return 1;
  // When modification is refused, only a direct group parent blocks the flag; under any other
  // parent, such as a position, it can still be set.
  ZRLVItem* parent = HasParent() ? GetParentItem() : nullptr;
  return parent && parent->IsLVItemGroup() ? 0 : 1;
}

bool ZRLVTextPosition::IsModifyAllowedGroupOrPosition() {
  if (!HasParent()) return true;
  ZRLVItem* parent = GetParentItem();
  // The base's rule counts only below a group or for a sub-description; other text positions may
  // be modified.
  if ((parent && parent->IsLVItemGroup()) || IsLVItemUnterbeschreibung())
    return ZRLVLeistungsItem::IsModifyAllowedGroupOrPosition();
  return true;
}

ZRString ZRLVTextPosition::GetFlagExtern(int id) const {
  if (FlagIndexOf(id, kFirstFlagId) < 0) return {};
  return ZRLVFlagsById::GetFlagExtern(id);
}

void ZRLVTextPosition::SetTextPositionsArt(const ZRString& text) {
  // An empty text names no kind: nothing changes.
  if (text.IsEmpty()) return;
  // The last character is the kind: "AB" sets 'B'. The cast keeps characters above 127 from
  // becoming negative.
  SetFlag(50, static_cast<unsigned char>(text[static_cast<std::size_t>(text.GetLength() - 1)]));
}

void ZRLVTextPosition::SetPositionsArt2(const ZRString& text) {
  if (text == "U") {
    ZRLV* lv = GetLv(0);
    ZRLVItem* parent = HasParent() ? GetParentItem() : nullptr;
    // "U" is accepted only in a subcontractor LV or below a position item; elsewhere the call
    // changes nothing. Other texts skip this test.
    if (!(lv && lv->IsNachUnternehmerLV()) && !(parent && parent->IsLVItemPosItem())) return;
  }
  // Only the first character counts, and an empty text writes a blank.
  const int c = text.IsEmpty() ? ' ' : static_cast<unsigned char>(text[0]);
  // The sub-description mark is written past the group lock of the flags, but
  // never past the object lock and permission of the item and its LV.
  if (!PassesObjectLock()) return;
  ZRLVLeistungsItem::SetFlag(3, c);
}

void ZRLVTextPosition::GetPositionsArt2Strings(ZRSColl<ZRString>& list, int internal) {
  ZRLVItem* parent = HasParent() ? GetParentItem() : nullptr;
  // Below any other parent the list is left untouched.
  if (parent && parent->IsLVItemPosItem()) GetAllFlagDescriptions(3, list, internal);
}

// ---- values ------------------------------------------------------------------

void ZRLVTextPosition::SetAusfNr(const ZRNumber& v) {
  // An equal number returns early, so the item is not marked as modified for nothing.
  if (v == m_ausfNr) return;
  m_ausfNr = v;
  SetModified(1);
}

ZRString LastOzLevelPart(ZRLVLeistungsItem& item) {
  ZRStructure* structure = OzStructureOf(item);
  if (!structure) return {};
  std::vector<ZRString> parts;
  try {
    // An OZ that does not fit the structure makes the separation throw; the answer is then empty,
    // as it is without a structure.
    SeparateLevelsRawFilled(*structure, item.GetOrdnungsZahl(), parts, -1);
  } catch (const std::exception&) {
    return {};
  }
  return parts.empty() ? ZRString() : parts.back();
}

ZRString ZRLVTextPosition::GetUBNummer() { return LastOzLevelPart(*this); }

ZRString ZRLVTextPosition::GetShortCutofItemType() {
  if (!HasParent()) return {};
  return ZRLV::GetLevelShortCut("T");
}

int ZRLVTextPosition::HasNUVergabeEinheit(ZRVergabeEinheit* unit) {
  ZRLVItem* parent = HasParent() ? GetParentItem() : nullptr;
  // The parent answers for the text position; without a parent the answer is 0.
  return parent ? parent->HasNUVergabeEinheit(unit) : 0;
}

ZRString ApplyTextKindOption3024(const ZRString& marks, const ZRString& option) {
  if (option.GetLength() != 4) return marks;
  const char c = option[3];
  // The fourth character picks the code to hide; anything but a digit counts as 0 and so picks
  // "T:N".
  const int d = c >= '0' && c <= '9' ? c - '0' : 0;
  static const char* const kCodes[] = {"T:N", "T:H", "T:V", "T:A", "T:AT"};
  // For the digits 3 and 5 to 9 the marks stay unchanged; this also keeps the index inside the
  // table.
  if (d == 3 || d > 4) return marks;
  ZRSColl<ZRString> parts;
  ZRString::Split(marks, parts, "-");
  // No part at all: nothing to leave out.
  if (parts.GetSize() == 0) return marks;
  if (parts.GetAt(0) != kCodes[d]) return marks;
  // Only a matching first part is replaced. With option "0001" the code is "T:H", so "T:H-X"
  // splits into "T:H" and "X" and is joined again as "--X".
  parts.SetAt(0, "-");
  return ZRString::Join(parts, "-");
}

ZRString ZRLVTextPosition::GetKennzeichenString() {
  const ZRString marks = ZRLVLeistungsItem::GetKennzeichenString();
  ZRString option;
  ZRLV* lv = GetLv(0);
  // Without an option manager or a value for the option, the base's marks are returned as they
  // are.
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(3024, option, lv ? lv->GetCategory() : nullptr)) return marks;
  return ApplyTextKindOption3024(marks, option);
}

ZRString ZRLVTextPosition::ConvertKurzText(const ZRString& text, ZRLV* lv) {
  // A given LV takes precedence over the item's own, so a text can be converted for another LV.
  return korvel::textformat::ConvertKurzText(text, lv ? lv : GetLv(0), false);
}

ZRString ZRLVTextPosition::ConvertLangText(const ZRString& text, ZRLV* lv) {
  return korvel::textformat::ConvertLangText(text, lv ? lv : GetLv(0), false);
}

void ZRLVTextPosition::DetermineLangTextTEAExisting() {
  // Only the state 'U' triggers the examination; once 'J' or 'N' is stored, later calls return
  // here without expanding the text again.
  if (GetFlagChar(54) != 'U') return;
  korvel::textformat::ShowComplementProgress();
  // Found out from the stored text: a reading, no change of the item.
  SetDeterminedFlagById(54, korvel::textformat::ComplementState(GetLangTextCompressed(), true));
}

void ZRLVTextPosition::DetermineLangTextTEBExisting() {
  if (GetFlagChar(55) != 'U') return;
  korvel::textformat::ShowComplementProgress();
  // Found out from the stored text: a reading, no change of the item.
  SetDeterminedFlagById(55, korvel::textformat::ComplementState(GetLangTextCompressed(), false));
}

void ZRLVTextPosition::DetermineLangTextTEAExisting(const ZRString& text) {
  // Unlike the overload without a text, this examines the given text whatever the flag holds, and
  // writes through the flag base directly, past this class's own SetFlag.
  ZRLVFlagsById::SetFlag(54, korvel::textformat::ComplementState(text, true));
}

void ZRLVTextPosition::DetermineLangTextTEBExisting(const ZRString& text) {
  ZRLVFlagsById::SetFlag(55, korvel::textformat::ComplementState(text, false));
}
