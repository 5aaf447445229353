/*
 * Keeps a position's rarely used state in optional parts that are made when a value needs them.
 * Flag reads of a variant go to its base position, while flag writes go through SetFlag, which
 * also adjusts percentage and price. The flags and the revenue link feed the position-kind code;
 * it is cached, so a change to either has to empty the cache. With the calculation, the filter,
 * the supplement and the parents, that code decides whether the position counts in a total.
 * Setters compare before they write, so that equal values do not mark the position modified.
 */
#include "positions/ZRLVPosition.h"

#include "positions/ZRLVTextFormat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistRowExchange.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRFlagNames.h"
#include "positions/ZRLVTextFormat.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "support/ZRCompressedText.h"
#include "support/ZRStringUtil.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVPosition, ZRLVPosItem, 4670)

using namespace korvel::lvleist;

namespace {
// Counts the real builds of the position-kind code, not the answers from the cache.
long long g_posArtsBuilds = 0;
}  // namespace

ZRLVPosition::ZRLVPosition()
    : ZRLVFlagsById(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes) {
  Initialize();
}

ZRLVPosition::ZRLVPosition(ZRLVLeistungsItem& source)
    : ZRLVFlagsById(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes,
                    source) {
  Initialize();
  // Only a source that is itself a position has the fields Copy reads; for another kind the base
  // constructor has taken over what there is.
  if (auto* p = dynamic_cast<ZRLVPosition*>(&source); p && p != this) Copy(*p);
}

ZRLVPosition::ZRLVPosition(const ZRLVPosition& other) : ZRLVFlagsById(other) {
  Initialize();
  // Copy takes a non-const source because it calls getters that are not const and may resolve a
  // link on the way; hence the cast.
  Copy(const_cast<ZRLVPosition&>(other));
}

ZRLVPosition::ZRLVPosition(ZRLVGroup& group)
    : ZRLVFlagsById(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes) {
  Initialize();
  SetKurzText(group.GetKurzText());
}

ZRLVPosition::ZRLVPosition(ZRLVInternPosition& intern)
    : ZRLVFlagsById(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes,
                    intern) {
  Initialize();
  SetKurzText(intern.GetKurzText());
  // An internal position keeps its reference mark in flag 30, a position in flag 19, so the value
  // changes its number here.
  SetFlag(19, intern.GetFlag(30));
}

// Takes the optional values one by one. Supplement, claim, the links to other positions and the
// held working data are not assigned here.
ZRLVPosition& ZRLVPosition::operator=(const ZRLVPosition& other) {
  if (this == &other) return *this;
  ZRLVPosItem::operator=(other);
  m_rare.AssignFrom(&Rare::zuordnungsZahl, other.m_rare);
  m_rare.AssignFrom(&Rare::faktor, other.m_rare);
  m_rare.AssignFrom(&Rare::einheitsPreisFixed, other.m_rare);
  m_heinze = other.m_heinze;
  m_rare.AssignFrom(&Rare::lmIntposLevel, other.m_rare);
  return *this;
}

ZRLVPosition::~ZRLVPosition() = default;

// Frees the hour table and the record list. `tempRefPos` only points to a position that lives
// elsewhere and is not deleted.
ZRLVPosition::Held::~Held() {
  delete istStunden;
  delete basisDatenIpd;
}

ZRLVPosition::Held& ZRLVPosition::EditHeld() {
  if (!m_held) m_held = std::make_unique<Held>();
  return *m_held;
}

// Called after a member has been cleared, so that a position without working data does not keep an
// empty part. A new member of Held has to be added to this test, or it is lost when the others are
// empty.
void ZRLVPosition::DropHeldIfEmpty() {
  if (m_held && !m_held->istStunden && !m_held->tempRefPos && !m_held->basisDatenIpd) m_held.reset();
}

void ZRLVPosition::Initialize() {
  // Without the part the factor reads 1 already.
  if (m_rare.Exists()) m_rare.Edit().faktor = ZRFormulaNumber(1);
  // In a previous-value LV a position starts with quantity 1, so its totals stand for one unit.
  if (ZRLV* lv = GetLv(0); lv && lv->IsVorwertLV()) LVMengeRef() = ZRFormulaNumber(1);
  // The actual hours per cost type: made by the first SetIstStunden. The
  // record list is let go, not deleted.
  if (m_held) {
    m_held->basisDatenIpd = nullptr;
    m_held.reset();
  }
  PosArtsCache().Empty();
  if (m_rare.Exists()) m_rare.Edit().lmIntposLevel = 0;
}

void ZRLVPosition::ReInitialize() {
  ZRLVPosItem::ReInitialize();
  if (ZRLV* lv = GetLv(0); lv && lv->IsVorwertLV()) LVMengeRef() = ZRFormulaNumber(1);
  // The actual hours per cost type: made by the first SetIstStunden.
  m_held.reset();
}

// ---- table LVLEIST -------------------------------------------------------------------------------

void ZRLVPosition::DoDataExchange(ZRDataExchange& dx) {
  ZRLVPosItem::DoDataExchange(dx);
  const unsigned short classId = ZRLVLeistungsItem::ClassId();
  RowExchange row(dx, classId);
  // Through a scratch part when the position has none; a load keeps it only
  // when a column held a value a new position does not hold.
  Rare scratchRare;
  // `rare` is either the position's own part or the scratch one. The lines below work on it
  // without knowing which, so it must not be used after KeepIfUsed.
  Rare& rare = m_rare.PartOr(scratchRare);
  row.Plain("ZUORDZAHL", "m_zuordnungsZahl", rare.zuordnungsZahl);
  row.Encoded("AUFABFAK", "m_faktor", rare.faktor);
  row.Encoded("EPFEST", "m_einheitsPreisFixed", rare.einheitsPreisFixed);
  // Through a scratch part when the position has none; a load keeps it only
  // when a column held a price.
  m_heinze.Exchange([&row](HeinzeEPs& heinze) {
    row.Encoded("HEINZEMINEP", "m_heinzeMinEP", heinze.min);
    row.Encoded("HEINZEMITTELEP", "m_heinzeMittelEP", heinze.mittel);
    row.Encoded("HEINZEMAXEP", "m_heinzeMaxEP", heinze.max);
  });
  row.Plain("LEISTMELD", "m_lmIntposLevel", rare.lmIntposLevel);
  // The links through a scratch part when the position has none; it is kept
  // only when a row named a link (or a save registered one).
  std::optional<Links> scratchLinks;
  // Built with `this` as owner, like the links made by EditLinks, because the scratch links may
  // become the position's own at the end.
  if (!m_links) scratchLinks.emplace(this);
  Links& links = m_links ? *m_links : *scratchLinks;
  links.erloes.HandleKeytabThis(dx, kTable, "ERLOESREF", "ZRLVPosition", "m_erloesPosPtr", nullptr, this, classId);
  links.variantBasis.HandleKeytabThis(dx, kTable, "VARIANTPOSREF", "ZRLVPosition", "m_variantBasisPosPtr", nullptr,
                                      this, classId);
  // A reference to an object that has no id yet gets one, so that it
  // survives the first save of both.
  row.Ref("ANSPRUCH", "m_anspruchsArt", rare.anspruchsArt ? korvel::lvleist::IdOf(rare.anspruchsArt, dx) : rare.anspruchsArtId,
          rare.anspruchsArtId);
  row.Ref("NACHTRAG", "m_nachtragItem", rare.nachtragItem ? korvel::lvleist::IdOf(rare.nachtragItem, dx) : rare.nachtragItemId,
          rare.nachtragItemId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // Loading reads the ids; the objects are resolved when first asked for.
    if (rare.anspruchsArt && rare.anspruchsArt->GetObjId() != rare.anspruchsArtId) rare.anspruchsArt = nullptr;
    if (rare.nachtragItem && rare.nachtragItem->GetObjId() != rare.nachtragItemId) rare.nachtragItem = nullptr;
  }
  // Comes after both references have been exchanged, since a supplement or claim id alone is
  // reason enough to keep the part.
  m_rare.KeepIfUsed(scratchRare);
  links.bezug.HandleKeytabThis(dx, kTable, "BEZUGREF", "ZRLVPosition", "m_bezugPosPtr", nullptr, this, classId);
  // Only after the last of the three links has been exchanged can it be told whether a part is
  // needed.
  if (scratchLinks && !scratchLinks->IsNew()) m_links = std::make_unique<Links>(*scratchLinks);
  // The loaded row may hold other flags and another revenue link than those the cached code was
  // built from.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) PosArtsCache().Empty();
}

// ---- flags ---------------------------------------------------------------------------------------

ZRLVPosition* ZRLVPosition::VariantBase() const {
  if (OwnFlagChar(22) != 'V') return nullptr;
  if (!m_links) return nullptr;
  auto& link = m_links->variantBasis;
  if (!link.GetDescription() && korvel::pid::IsNull(link.GetObjId())) return nullptr;
  ZRLVPosition* base = link.Get();
  return base != this ? base : nullptr;
}

int ZRLVPosition::GetFlag(int id) const {
  // A variant shows its base's flags. The base's own characters are read, so
  // two positions naming each other as base cannot recurse.
  const ZRLVPosition* owner = this;
  // Flag 22 is the variant mark itself and is read from the position's own flags. For the others a
  // variant answers from its base: with flag 0 'A' in the base and 'N' in the variant, the variant
  // shows 'A'.
  if (id != 22) {
    // A plain position reads its variant mark in place (a run asks its flags
    // many times); a derived kind asks its flag array.
    bool variant;
    // Comparing the addresses of the type objects is a quick test for exactly this class. Should
    // it fail for a plain position, the other branch finds the same mark by the longer way.
    if (&typeid(*this) == &typeid(ZRLVPosition)) {
      const int index = FlagIndexOf(22, kFirstFlagId);
      const char* flags = ZRLVLeistungsItem::GetFlagArray();
      variant = index >= 0 && flags && flags[index] == 'V';
    } else {
      variant = OwnFlagChar(22) == 'V';
    }
    if (variant)
      if (ZRLVPosition* base = VariantBase()) owner = base;
  }
  // The qualified call goes past the override, so the base's own variant mark is not followed any
  // further.
  return owner->ZRLVLeistungsItem::GetFlag(owner->FlagIndexOf(id, kFirstFlagId));
}

char ZRLVPosition::FlagChar(int id) const {
  // A plain position that is no variant answers its own flag, read as
  // GetFlag reads it; a variant and a derived kind ask GetFlag.
  int v;
  if (&typeid(*this) == &typeid(ZRLVPosition)) {
    const int variantIndex = FlagIndexOf(22, kFirstFlagId);
    const char* flags = ZRLVLeistungsItem::GetFlagArray();
    if (id == 22 || variantIndex < 0 || !flags || flags[variantIndex] != 'V')
      v = ZRLVLeistungsItem::GetFlag(FlagIndexOf(id, kFirstFlagId));
    else
      v = ZRLVPosition::GetFlag(id);
  } else {
    v = GetFlag(id);
  }
  // Flags whose characters are '0' and '1' come back as the numbers 0 and 1, the reverse of what
  // SetFlag does. 0xFF becomes the null character, which equals no flag character.
  if (v == 0) return '0';
  if (v == 1) return '1';
  if (v == 0xFF) return '\0';
  return static_cast<char>(v);
}

char ZRLVPosition::MarkFlagChar(int index) const { return FlagChar(index); }

ZRString ZRLVPosition::GetFlagExtern(int id) const {
  if (id < 0 || id > 26) return {};
  // Asks the base through the qualified function, so that the lookup ends there and does not go on
  // to a base of the base.
  if (id != 22)
    if (ZRLVPosition* base = VariantBase()) return base->ZRLVFlagsById::GetFlagExtern(id);
  return ZRLVFlagsById::GetFlagExtern(id);
}

// The object lock refuses every flag. Where the position itself may not be changed, flags 0, 1 and
// 3 to 8 are closed too, while the rest, such as flag 2 or the complement flags 24 and 25, can
// still be set.
int ZRLVPosition::IsSetFlagAllowed(int id) {
  if (id < 0 || id > 26 || !PassesObjectLock()) return 0;
  if (IsModifyAllowedGroupOrPosition()) return 1;
  switch (id) {
    case 0: case 1: case 3: case 4: case 5: case 6: case 7: case 8:
      return 0;
    default:
      return 1;
  }
}

// Writes one flag together with what depends on it and returns 0 when refused. The order counts
// around flag 6: percentage and fixed price have setters that look at IsZuschlag, so each has to
// be called on the right side of the change.
int ZRLVPosition::SetFlag(int id, int value) {
  if (!IsSetFlagAllowed(id)) return 0;
  const char c = value == 0 ? '0' : value == 1 ? '1' : static_cast<char>(value);
  bool leaving = false, entering = false;
  if (id == 6 && OwnFlagChar(6) != c) {
    // Flag 6 makes a surcharge position with 'Z' or 'A'. A change between these two is neither
    // leaving nor entering, so percentage and price stay.
    const bool was = IsZuschlag() != 0;
    const bool becomes = c == 'Z' || c == 'A';
    leaving = was && !becomes;
    entering = !was && becomes;
  }
  PosArtsCache().Empty();
  // The character is checked before any side effect: a refused write changes nothing else.
  const char* def = GetFlagDefinition(id);
  // The allowed characters begin at the third place of the definition. The null character needs
  // its own test because strchr would find it at the end of the string.
  if (!def || c == '\0' || !std::strchr(def + 2, c)) return 0;
  // Has to run while the position is still a surcharge one; afterwards SetZuschlagsProzentsatz
  // would return without clearing.
  if (leaving) SetZuschlagsProzentsatz(ZRNumber());
  const int result = ZRLVFlagsById::SetFlag(id, value);
  if (!result) return 0;
  // An alternative position needs an index other than 0. With number 12 and no index it becomes
  // 12.1; an index already there is kept.
  if (id == 0 && c == 'A' && GetZuordnungsIndex() == 0) SetZuordnungsZahlIndex(1);
  // The other way round: SetEinheitsPreisFixed returns for a surcharge position, so the amount can
  // be cleared only after the flag has changed. The empty text makes it count as an edit.
  if (leaving) SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(), ZRString());
  // The quantity field now holds the percentage, so the former quantity must not be read as one.
  if (entering) SetZuschlagsProzentsatz(ZRNumber());
  return result;
}

// The mark alone is not enough: a variant whose base cannot be reached answers 0, and so does a
// base without its variant.
int ZRLVPosition::IsVariantpos() { return OwnFlagChar(22) == 'V' && GetBasispos() != nullptr; }
int ZRLVPosition::HasVariantpos() { return OwnFlagChar(22) == 'B' && GetVariantpos() != nullptr; }

// True when the position or something above it is an alternative. The first parent decides: a
// position repeats this test on itself, another service item answers from its own state and its
// parents, and any other kind ends the search with false.
bool ZRLVPosition::IsParentAlternativ() {
  if (FlagChar(0) == 'A') return true;
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (auto* pos = dynamic_cast<ZRLVPosition*>(p)) return pos->IsParentAlternativ();
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(p);
    if (!service) return false;
    return service->HasAlternativParent() != 0 || service->IsAlternativ();
  }
  return false;
}

// The flag counts only while the database checks persistent references. Without a database, taken
// from the LV if need be, or with checking off, the previous value counts as referenced.
int ZRLVPosition::IsVorwertReferenced() {
  ZRDatabase* db = GetDatabase();
  if (!db)
    if (ZRLV* lv = GetLv(0)) db = lv->GetDatabase();
  if (!db || !db->IsCheckingPersistentReferences()) return 1;
  return FlagChar(19) != 'X' ? 1 : 0;
}

// ---- kind setters ------------------------------------------------------------------------------

void ZRLVPosition::SetPositionsArt1(const ZRString& text) { SetFlag(0, text.IsEmpty() ? 0 : text[0]); }

void ZRLVPosition::SetPositionsArt2(const ZRString& text) {
  if (!text.IsEmpty()) SetFlag(1, text[0]);
}

// Only the last character counts, so a prefix does no harm: "NU" ends in 'U' and is stored as 'R',
// while a final 'V' is stored as 'N'. Empty text leaves the flag alone.
void ZRLVPosition::SetPositionsArt3(const ZRString& text) {
  if (text.IsEmpty()) return;
  char c = text[text.GetLength() - 1];
  if (c == 'V') c = 'N';
  else if (c == 'U') c = 'R';
  SetFlag(2, c);
}

void ZRLVPosition::SetWdhPositionsArt(const ZRString& text) {
  if (text.IsEmpty()) return;
  const char c = text[text.GetLength() - 1];
  // The code 'K' is shown to the outside but stored as a blank; SetZuschlagPositionsArt does the
  // same for flag 6.
  SetFlag(5, c == 'K' ? ' ' : c);
}

void ZRLVPosition::SetZuschlagPositionsArt(const ZRString& text) {
  if (text.IsEmpty()) return;
  const char c = text[text.GetLength() - 1];
  SetFlag(6, c == 'K' ? ' ' : c);
}

void ZRLVPosition::SetLEMengeKostenFlag(const ZRString& text) {
  if (!text.IsEmpty()) SetFlag(21, text[0]);
}

// The outer codes are shifted against the stored ones: "K" becomes a blank, "KU" becomes 'K' and
// "NK" becomes 'S'. Other text changes nothing.
void ZRLVPosition::SetMFZwischensumme(const ZRString& text) {
  if (text == "K") SetFlag(11, ' ');
  else if (text == "KU") SetFlag(11, 'K');
  else if (text == "NK") SetFlag(11, 'S');
}

// ---- lists of kind values --------------------------------------------------------------------------

namespace {
// Removes the entries whose internal code is `code` from both parallel lists.
void RemoveCode(ZRSColl<ZRString>& list, ZRSColl<ZRString>& codes, const char* code) {
  // Runs from the back because entries are removed on the way. Both lists must have the same
  // order, since an entry is found by its code and removed by its index.
  for (int i = codes.GetSize() - 1; i >= 0; --i) {
    if (codes.GetAt(i) != code) continue;
    codes.RemoveAt(i);
    if (i < list.GetSize()) list.RemoveAt(i);
  }
}
}  // namespace

// Offers only the first kinds that go with the position's other flags. The descriptions are
// fetched twice, once in the wanted form and once as internal codes in form 1, so that the removal
// does not depend on the form.
void ZRLVPosition::GetPositionsArt1Strings(ZRSColl<ZRString>& list, int form) {
  GetAllFlagDescriptions(0, list, form);
  ZRSColl<ZRString> codes;
  GetAllFlagDescriptions(0, codes, 1);
  ZRLV* lv = GetLv(0);
  const char kind2 = FlagChar(1);
  // These rules mirror those in GetPositionsArt2Strings: 'E' here excludes "S", and 'S' there
  // excludes "E". A change on one side needs its counterpart on the other.
  if (kind2 == 'E') RemoveCode(list, codes, "S");
  if (kind2 == 'M') {
    RemoveCode(list, codes, "A");
    RemoveCode(list, codes, "S");
  }
  if (IsZuschlagsfrei() && !(lv && lv->IsAuftragsLV())) RemoveCode(list, codes, "S");
  if (IsZuschlag()) {
    RemoveCode(list, codes, "G");
    RemoveCode(list, codes, "A");
    RemoveCode(list, codes, "S");
  }
  if (IsZuBezuschlagen()) RemoveCode(list, codes, "A");
}

void ZRLVPosition::GetPositionsArt2Strings(ZRSColl<ZRString>& list, int form) {
  GetAllFlagDescriptions(1, list, form);
  ZRSColl<ZRString> codes;
  GetAllFlagDescriptions(1, codes, 1);
  ZRLV* lv = GetLv(0);
  const char kind1 = FlagChar(0);
  if (kind1 == 'A') RemoveCode(list, codes, "M");
  if (kind1 == 'S') {
    RemoveCode(list, codes, "E");
    RemoveCode(list, codes, "M");
  }
  if (IsZuschlagsfrei() && !(lv && lv->IsAuftragsLV())) RemoveCode(list, codes, "M");
  // A surcharge position, or one that surcharges apply to, keeps neither "E" nor "M" on offer.
  if (IsZuschlag() || IsZuBezuschlagen()) {
    RemoveCode(list, codes, "E");
    RemoveCode(list, codes, "M");
  }
}

// ---- mark string ------------------------------------------------------------------------------------

ZRString ZRLVPosition::GetKennzeichenString() {
  ZRString mark = ZRLVPosItem::GetKennzeichenString();
  ZRString option;
  if (ZRLV* lv = GetLv(0); lv && theOptMgrPtr) theOptMgrPtr->GetOption(3024, option, lv->GetCategory());
  if (mark.Find("P:V") >= 0 && mark.Find("P:NU") >= 0) {
    // The order matters: the old "P:NU" goes first, then "P:V" takes its name. The other way
    // round, the removal would take the new one away as well.
    mark.Replace("P:NU", "");
    mark.Replace("P:V", "P:NU");
  }
  if (option.GetLength() == 4) {
    int digit[4];
    for (int i = 0; i < 4; ++i) digit[i] = option[i] - '0';
    ZRSColl<ZRString> parts;
    ZRString::Split(mark, parts, "-", 1);
    // A rule whose part the mark does not have is skipped: marks never raise.
    auto rule = [&](int partIndex, int d, int none, const char* const* codes, int numCodes) {
      if (d == none || partIndex >= parts.GetSize()) return;
      if (d >= 0 && d < numCodes && parts.GetAt(partIndex) == codes[d]) parts.SetAt(partIndex, "-");
    };
    static const char* const kKind3[] = {"P:V", "P:E", "P:G"};
    static const char* const kRepeat[] = {"W:K", "W:B", "W:W", "W:A"};
    static const char* const kSurcharge[] = {"Z:K", "Z:E", "Z:Z"};
    ZRLV* lv = GetLv(0);
    if (lv && lv->IsAuftragsLV()) rule(2, digit[0], 4, kKind3, 3);
    rule(3, digit[1], 4, kRepeat, 4);
    rule(4, digit[2], 3, kSurcharge, 3);
    mark = ZRString::Join(parts, "-");
    // The digit 3 lies outside kKind3, so the rule above ignores it; "P:NU" is handled here on the
    // joined text, for every kind of LV.
    if (digit[0] == 3 && mark.Find("P:NU") >= 0) mark.Replace("P:NU", "-");
  }
  // The first four characters are not part of the answer, and a mark no longer than that gives an
  // empty string.
  return mark.GetLength() > 4 ? mark.Mid(4) : ZRString();
}

ZRString ZRLVPosition::GetKennzeichenKurz() {
  ZRString text;
  text.LoadOrDefault(23656, "");
  return text;
}

// ---- the position-kind code ------------------------------------------------------------------------

long long ZRLVPosition::GetPosArtsBuildCount() { return g_posArtsBuilds; }

// Fills a fixed pattern by place: 0 to 2 hold the three kinds, 4, 5, 7 and 9 hold yes or no marks,
// and the rest are separators. An unmarked position with kinds N, N and R gives "NNR_NN_N_N".
ZRString ZRLVPosition::BuildPosArtsString() {
  ++g_posArtsBuilds;
  char code[13] = "NNR_NN_N_N";
  code[0] = FlagChar(0);
  code[1] = FlagChar(1);
  const bool revenue = GetErloesPos() != nullptr;
  // With a revenue position the third place keeps the 'R' of the pattern, whatever flag 2 says.
  if (!revenue) code[2] = FlagChar(2);
  if (GetFlag(10) == 1) code[4] = 'J';
  if (FlagChar(3) != ' ') code[5] = 'J';
  const char nu = FlagChar(18);
  if (nu == 'R' || nu == 'B') {
    code[7] = 'X';
    if (code[2] != 'R') code[2] = 'N';
  }
  if (FlagChar(20) == 'X') code[9] = 'X';
  if (ZRLV* lv = GetLv(0); lv && (lv->IsAngebotLV() || lv->IsGemeinkostenLV() || lv->IsNachUnternehmerLV())) {
    // Offer, overhead and subcontractor LVs get a further place for the variant mark, so the code
    // grows from 10 to 12 characters, as in "NNR_NN_N_N_B". It is read with OwnFlagChar, while the
    // other places follow the base of a variant.
    code[10] = '_';
    code[11] = 'N';
    const char v = OwnFlagChar(22);
    if (v == 'B' || v == 'V') code[11] = v;
    code[12] = '\0';
  }
  return ZRString(code);
}

ZRString ZRLVPosition::GetPosArtsAsString() {
  PosArtsText& cache = PosArtsCache();
  // A run asks it per position and quantity type: a plain position reads its
  // variant mark in place.
  char variant;
  if (&typeid(*this) == &typeid(ZRLVPosition)) {
    const int index = FlagIndexOf(22, kFirstFlagId);
    const char* flags = ZRLVLeistungsItem::GetFlagArray();
    variant = index < 0 || !flags ? '\0' : flags[index];
  } else {
    variant = OwnFlagChar(22);
  }
  // A variant takes its flags from its base, and a change there does not empty this cache. Codes
  // of 'V' and 'B' positions are therefore built anew on each call.
  if (!cache.IsEmpty() && variant != 'V' && variant != 'B') return cache.Get();
  ZRString code = BuildPosArtsString();
  cache.Set(code);
  return code;
}

// Common test behind the three sums: `which` is 0 for costs, 1 for prices and another value for
// quantities. Each step can only exclude the position; what passes them all counts if its parents
// count too.
int ZRLVPosition::IsPartOfGesamtsumme(int which, ZRLVCalculations* calc, int withPosition, MengenTyp qt, int mask,
                                      int levelOnly, int respectFilter, int ignoreSupplements) {
  ZRString code = GetPosArtsAsString();
  // Only prices tell a base position from a normal one. For costs and quantities "NNR_NN_N_N_B" is
  // looked up as "NNR_NN_N_N_N".
  if (which != 1 && code.GetLength() == 12 && code[11] == 'B') code = code.Left(11) + "N";
  if (calc) {
    ZRLVLeistungsItem* item = withPosition ? this : nullptr;
    const int relation = which == 0   ? calc->GetSummationRelationKosten(code, item, qt)
                         : which == 1 ? calc->GetSummationRelationPreise(code, item, qt)
                                      : calc->GetSummationRelationMengen(code, item, qt);
    // The relation is a set of bits, and one bit in common with `mask` is enough. Without a
    // calculation this test is left out.
    if ((relation & mask) == 0) return 0;
  }
  if (respectFilter && !IsInFilterForCalculation()) {
    ZRLV* lv = GetLv(0);
    if (lv && lv->IsFiltered()) return 0;
  }
  if (!ignoreSupplements && withPosition) {
    ZRLVLeistungsItem* check = this;
    // Costs and quantities of a position split in a breakdown structure are
    // judged by the item of its first part; that walk comes with the GLD.
    ZRLVNachtragItem* supplement = check->GetNachtragItem();
    // A supplement that is not settled keeps the position out of quantities, out of costs in
    // calculation mode 0, and out of prices except for quantity types 4 and 5.
    if (supplement && supplement->GetStatus() != ZRLVNachtragItem::STATUS_SETTLED) {
      ZRLV* lv = GetLv(0);
      if (which == 0 && lv && lv->GetCalculationMode() == 0) return 0;
      if (which == 1 && qt != 4 && qt != 5) return 0;
      if (which == 2) return 0;
    }
  }
  // Passes 0 for `levelOnly`, so the question goes on upwards and one excluded ancestor takes the
  // position out of the sum.
  if (!levelOnly && HasParent()) {
    if (ZRLVItem* parent = GetParentItem()) {
      switch (which) {
        case 0: return parent->IsPartOfGesamtsummeKosten(calc, withPosition, qt, mask, 0, respectFilter, ignoreSupplements);
        case 1: return parent->IsPartOfGesamtsummePreise(calc, withPosition, qt, mask, 0, respectFilter, ignoreSupplements);
        default: return parent->IsPartOfGesamtsummeMengen(calc, withPosition, qt, mask, 0, respectFilter, ignoreSupplements);
      }
    }
  }
  return 1;
}

int ZRLVPosition::IsPartOfGesamtsummeKosten(ZRLVCalculations* c, int w, MengenTyp qt, int m, int l, int r, int i) {
  return IsPartOfGesamtsumme(0, c, w, qt, m, l, r, i);
}
int ZRLVPosition::IsPartOfGesamtsummePreise(ZRLVCalculations* c, int w, MengenTyp qt, int m, int l, int r, int i) {
  return IsPartOfGesamtsumme(1, c, w, qt, m, l, r, i);
}
int ZRLVPosition::IsPartOfGesamtsummeMengen(ZRLVCalculations* c, int w, MengenTyp qt, int m, int l, int r, int i) {
  return IsPartOfGesamtsumme(2, c, w, qt, m, l, r, i);
}
int ZRLVPosition::HasPartOfGesamtsummeKosten(ZRLVCalculations* c, int w, MengenTyp qt, int m, int l, int r, int i) {
  // Stricter than the IsPart question: the position must also have a cost sum for this quantity
  // type. An empty sum does not count, one of zero does.
  return IsPartOfGesamtsummeKosten(c, w, qt, m, l, r, i) && !GetEKTSum(1, qt).IsEmpty();
}
int ZRLVPosition::HasPartOfGesamtsummePreise(ZRLVCalculations* c, int w, MengenTyp qt, int m, int l, int r, int i) {
  return IsPartOfGesamtsummePreise(c, w, qt, m, l, r, i) && !GetGesamtPreis(1, qt).IsEmpty();
}
int ZRLVPosition::HasPartOfGesamtsummeMengen(ZRLVCalculations* c, int w, MengenTyp qt, int m, int l, int r, int i) {
  return IsPartOfGesamtsummeMengen(c, w, qt, m, l, r, i);
}

// ---- calc item -------------------------------------------------------------------------------------------

ZRLVCalcItem* ZRLVPosition::GetPositionCalculation(int mode) { return GetCalculation(mode); }

// ---- links and plain members -------------------------------------------------------------------------------

bool ZRLVPosition::Links::IsNew() const {
  for (const ZRDbAssocBase* link : {static_cast<const ZRDbAssocBase*>(&erloes), static_cast<const ZRDbAssocBase*>(&bezug),
                                     static_cast<const ZRDbAssocBase*>(&variantBasis)})
    if (link->GetDescription() || !korvel::pid::IsNull(link->GetObjId()) || link->IsModified()) return false;
  return true;
}

// Making the part is left to writers; the getters test `m_links` first, so that asking for a link
// never creates one.
ZRLVPosition::Links& ZRLVPosition::EditLinks() {
  if (!m_links) m_links = std::make_unique<Links>(this);
  return *m_links;
}

ZRLVPosition* ZRLVPosition::GetErloesPos() {
  if (!m_links) return nullptr;
  auto& link = m_links->erloes;
  if (!link.GetDescription() && korvel::pid::IsNull(link.GetObjId())) return nullptr;
  return link.Get();
}

void ZRLVPosition::SetErloesPos(ZRLVPosition* position) {
  if (position == GetErloesPos()) return;
  // Unsetting a link never set changes nothing and makes no part.
  if (position || m_links) EditLinks().erloes = position;
  // Whether a revenue position exists decides the third place of the position-kind code.
  PosArtsCache().Empty();
  ZRLVItemTree::NoteLinksChanged();
  SetModified(1);
}

ZRLVLeistungsItem* ZRLVPosition::GetBezugPos() {
  if (!m_links) return nullptr;
  auto& link = m_links->bezug;
  if (!link.GetDescription() && korvel::pid::IsNull(link.GetObjId())) return nullptr;
  return link.Get();
}

void ZRLVPosition::SetBezugPos(ZRLVLeistungsItem* item) {
  if (item == GetBezugPos()) return;
  if (item || m_links) EditLinks().bezug = item;
  SetModified(1);
}

ZRLVLeistungsItem* ZRLVPosition::GetBasispos() { return OwnFlagChar(22) == 'V' ? VariantBase() : nullptr; }

// Uses the same link as VariantBase. Flag 22 tells its direction: with 'B' it leads from the base
// to the variant, with 'V' from the variant to its base.
ZRLVLeistungsItem* ZRLVPosition::GetVariantpos() {
  if (OwnFlagChar(22) != 'B' || !m_links) return nullptr;
  auto& link = m_links->variantBasis;
  if (!link.GetDescription() && korvel::pid::IsNull(link.GetObjId())) return nullptr;
  return link.Get();
}

void ZRLVPosition::SetVariantpos(ZRLVLeistungsItem* item, int) {
  auto* pos = dynamic_cast<ZRLVPosition*>(item);
  if (pos == this) return;
  const bool had = m_links && (m_links->variantBasis.GetDescription() || !korvel::pid::IsNull(m_links->variantBasis.GetObjId()));
  // The mark is compared as well as the target, because the same link under 'V' would mean the
  // opposite relation.
  if (had && m_links->variantBasis.Get() == pos && OwnFlagChar(22) == 'B') return;
  if (pos || m_links) EditLinks().variantBasis = pos;
  // The flag is set below through the base class, past this class's SetFlag, so the cache has to
  // be emptied here.
  PosArtsCache().Empty();
  ZRLVFlagsById::SetFlag(22, pos ? 'B' : ' ');
  SetModified(1);
}

void ZRLVPosition::SetBasispos(ZRLVLeistungsItem* item, int) {
  auto* pos = dynamic_cast<ZRLVPosition*>(item);
  if (pos == this) return;
  const bool had = m_links && (m_links->variantBasis.GetDescription() || !korvel::pid::IsNull(m_links->variantBasis.GetObjId()));
  if (had && m_links->variantBasis.Get() == pos && OwnFlagChar(22) == 'V') return;
  if (pos || m_links) EditLinks().variantBasis = pos;
  PosArtsCache().Empty();
  ZRLVFlagsById::SetFlag(22, 'V');
  SetModified(1);
}

void ZRLVPosition::SetNachtragItem(ZRLVNachtragItem* item) {
  if (item == GetNachtragItem()) return;
  // SetSummeNt(1) has to see the old supplement and SetSummeNt(0) the new one, so the assignment
  // must stay between the two calls. SetAnspruchsArt follows the same pattern.
  SetSummeNt(1);
  Rare& rare = m_rare.Edit();
  rare.nachtragItem = item;
  // Object and id are changed together; a load compares them and drops an object that does not fit
  // its id.
  rare.nachtragItemId = item ? item->GetObjId() : korvel::pid::Null();
  SetSummeNt(0);
  SetModified(1);
}

void ZRLVPosition::SetAnspruchsArt(ZRAnspruchsart* claim) {
  if (claim == GetAnspruchsArt()) return;
  SetSummeNt(1);
  Rare& rare = m_rare.Edit();
  rare.anspruchsArt = claim;
  rare.anspruchsArtId = claim ? claim->GetObjId() : korvel::pid::Null();
  SetSummeNt(0);
  SetModified(1);
}

namespace {
// The object of a stored reference in the position's database, null when it
// cannot be loaded (the id stays as it was read). A fault of the file itself
// (SQLite's error, not a damaged row) during a save fails the save: taken
// as "no such row", the save would go on with what the reference names
// missing, and a retry could not write what it left out.
ZRPersistent* LoadPositionRef(ZRLVPosition& position, const ZRPObjId& id) {
  ZRDatabase* db = position.GetDbIdx() >= 0 ? position.GetDatabase() : nullptr;
  if (!db) return nullptr;
  // An object already in memory is taken first, so that a reference does not bring in a second one
  // for the same id.
  if (ZRPersistent* p = db->LookUp(id)) return p;
  try {
    return db->LoadObject(id);
  } catch (const ZRDbException& e) {
    if (e.GetCode() != 0 && db->IsSaving()) throw;
    return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}
}  // namespace

// Only a success is remembered. If the object cannot be loaded or is of another type, the id stays
// and a later call tries again.
ZRLVNachtragItem* ZRLVPosition::ResolveNachtragItem() {
  auto* n = dynamic_cast<ZRLVNachtragItem*>(LoadPositionRef(*this, m_rare->nachtragItemId));
  if (n) m_rare.Edit().nachtragItem = n;
  return n;
}

ZRAnspruchsart* ZRLVPosition::ResolveAnspruchsArt() {
  auto* c = dynamic_cast<ZRAnspruchsart*>(LoadPositionRef(*this, m_rare->anspruchsArtId));
  if (c) m_rare.Edit().anspruchsArt = c;
  return c;
}

// Answers from the position set by SetTempRefPos; without one the value is empty, not zero.
ZRNumber ZRLVPosition::GetParamValue(const ZRString& name) {
  ZRLVPosItem* priced = GetTempRefPos();
  return priced ? priced->GetWertForParameter(name) : ZRNumber();
}

void ZRLVPosition::SetTempRefPos(ZRLVLeistungsItem* item) {
  ZRLVPosItem* priced = dynamic_cast<ZRLVPosItem*>(item);
  // Clearing what was never set must not create the held part.
  if (!priced && !m_held) return;
  EditHeld().tempRefPos = priced;
  DropHeldIfEmpty();
}

void ZRLVPosition::SetLMILevel(int level) {
  if (level == m_rare->lmIntposLevel) return;
  m_rare.Edit().lmIntposLevel = level;
  SetModified(1);
}

ZRNumber ZRLVPosition::GetIstStunden(ZRKostenart* kostenart) {
  if (!m_held || !m_held->istStunden) return {};
  const ZRNumber* v = m_held->istStunden->FindValue(kostenart);
  return v ? *v : ZRNumber();
}

// The hours are working data and not among the columns exchanged above, so the position is not
// marked modified.
void ZRLVPosition::SetIstStunden(ZRKostenart* kostenart, ZRNumber hours) {
  Held& held = EditHeld();
  if (!held.istStunden) held.istStunden = new ZRSmallHash<ZRKostenart*, ZRNumber>(8);
  held.istStunden->SetAt(kostenart, hours);
}

namespace {
// Exact comparison, used to decide whether a setter has anything to do. Two empty numbers are the
// same, but empty and 0 differ, so setting 0 over an empty value counts as a change.
bool SameNumberPosition(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a.GetRawValue() == b.GetRawValue();
}
}  // namespace

void ZRLVPosition::SetFaktor(const ZRFormulaNumber& factor) {
  // Checked ahead of the comparison and the lock, so that an unusable factor is dealt with before
  // anything is stored.
  korvel::RequireCalculable(factor, "position factor", "ZRLVPosition", "SetFaktor");
  if (!(factor != m_rare->faktor) || !PassesObjectLock()) return;
  m_rare.Edit().faktor = factor;
  SetModified(1);
}

void ZRLVPosition::SetZuordnungsZahlWithIndex(const ZRNumber& number) {
  if (SameNumberPosition(number, m_rare->zuordnungsZahl) || !PassesObjectLock()) return;
  m_rare.Edit().zuordnungsZahl = number;
  SetModified(1);
}

int ZRLVPosition::GetZuordnungsZahl() {
  const ZRNumber& number = m_rare->zuordnungsZahl;
  return number.IsEmpty() ? 0 : static_cast<int>(number.Long());
}

int ZRLVPosition::GetZuordnungsIndex() {
  const ZRNumber& number = m_rare->zuordnungsZahl;
  if (number.IsEmpty()) return 0;
  // The first decimal, read from the rounded tenths (12.3 is index 3).
  const long long tenths = static_cast<long long>(std::llround(number.GetRawValue() * 10.0));
  // The sign is dropped, so -12.3 has index 3 as well.
  return static_cast<int>(std::llabs(tenths) % 10);
}

void ZRLVPosition::SetZuordnungsZahlIndex(int index) {
  if (index == GetZuordnungsIndex()) return;
  const int number = GetZuordnungsZahl();
  // Number and index share one value: number 12 with index 4 is stored as 12.4. The index has to
  // be 0 to 9, as 10 would raise the number by one.
  SetZuordnungsZahlWithIndex(ZRNumber(number + index / 10.0));
}

namespace {
// The formula text counts too: a price of the same value and currency but with another formula is
// a change.
bool SameFixedPrice(const ZRFormulaCurrencyNumber& a, const ZRFormulaCurrencyNumber& b) {
  return SameNumberPosition(a.GetValue(), b.GetValue()) && a.GetCurrency() == b.GetCurrency() &&
         a.GetFormulaText() == b.GetFormulaText();
}
}  // namespace

void ZRLVPosition::SetEinheitsPreisFixed(const ZRFormulaCurrencyNumber& price, const ZRString& text) {
  korvel::RequireCalculable(price.GetValue(), "fixed unit price", "ZRLVPosition", "SetEinheitsPreisFixed");
  // A surcharge position keeps its base amount there, an overhead position of
  // an order LV is priced by the order.
  if (IsZuschlag()) return;
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV() && IsGemeinkosten()) return;
  if (!PassesObjectLock() || SameFixedPrice(price, m_rare->einheitsPreisFixed)) return;
  m_rare.Edit().einheitsPreisFixed = price;
  // A computed value (a non-empty text) is no edit.
  if (text.IsEmpty()) SetModified(1);
}

void ZRLVPosition::SetEinheitsPreisFixed(const ZRFormulaCurrencyNumber& price, unsigned char qt,
                                         const ZRString& text) {
  korvel::RequireCalculable(price.GetValue(), "fixed unit price", "ZRLVPosition", "SetEinheitsPreisFixed");
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV() && IsZuschlag()) {
    // In an order LV the price of a surcharge position is set per quantity type instead of as a
    // fixed price. Other surcharge positions go on and store their amount here, which the overload
    // without `qt` refuses.
    SetEinheitsPreis(1, qt, ZRExtendedNumber(price.GetValue()));
    return;
  }
  if (!PassesObjectLock() || SameFixedPrice(price, m_rare->einheitsPreisFixed)) return;
  m_rare.Edit().einheitsPreisFixed = price;
  if (text.IsEmpty()) SetModified(1);
}


bool ZRLVPosition::Rare::IsNew() const {
  static const ZRFormulaNumber kNewFaktor = Rare().faktor;
  const double a = faktor.GetRawValue(), b = kNewFaktor.GetRawValue();
  // Compares the bits, so the factor is new only if it is exactly the default and carries no
  // formula. A field added to Rare has to be tested here too, or a loaded part holding only that
  // field may be dropped.
  return std::memcmp(&a, &b, sizeof a) == 0 && faktor.GetFormulaObject() == nullptr &&
         korvel::sparse::IsNew(zuordnungsZahl) && korvel::sparse::IsNew(einheitsPreisFixed) && !anspruchsArt && !nachtragItem &&
         korvel::pid::IsNull(anspruchsArtId) && korvel::pid::IsNull(nachtragItemId) && lmIntposLevel == 0;
}

bool ZRLVPosition::HeinzeEPs::IsNew() const { return korvel::sparse::AllNew(min, mittel, max); }

void ZRLVPosition::SetHeinzeMinEP(const ZRNumber& v) {
  if (!SameNumberPosition(v, Heinze().min.GetValue())) {
    HeinzeEPs& heinze = m_heinze.Edit();
    // Only the amount is replaced; the currency already held stays.
    heinze.min = ZRCurrencyNumber(v, heinze.min.GetCurrency());
    SetModified(1);
  }
}
void ZRLVPosition::SetHeinzeMittelEP(const ZRNumber& v) {
  if (!SameNumberPosition(v, Heinze().mittel.GetValue())) {
    HeinzeEPs& heinze = m_heinze.Edit();
    heinze.mittel = ZRCurrencyNumber(v, heinze.mittel.GetCurrency());
    SetModified(1);
  }
}
void ZRLVPosition::SetHeinzeMaxEP(const ZRNumber& v) {
  if (!SameNumberPosition(v, Heinze().max.GetValue())) {
    HeinzeEPs& heinze = m_heinze.Edit();
    heinze.max = ZRCurrencyNumber(v, heinze.max.GetCurrency());
    SetModified(1);
  }
}
void ZRLVPosition::SetHeinzeEP(const ZRCurrencyNumber& minEP, const ZRCurrencyNumber& meanEP,
                               const ZRCurrencyNumber& maxEP) {
  const HeinzeEPs& now = Heinze();
  // Has to be compared before Edit, which may make the part that `now` should then refer to; `now`
  // is not read afterwards.
  if (minEP != now.min || meanEP != now.mittel || maxEP != now.max) SetModified(1);
  HeinzeEPs& heinze = m_heinze.Edit();
  heinze.min = minEP;
  heinze.mittel = meanEP;
  heinze.max = maxEP;
}

// A surcharge position keeps its percentage as a fraction in the LV quantity: 0.05 is answered as
// 5. Another position gets an empty number, because its quantity is a real one.
ZRNumber ZRLVPosition::GetZuschlagsProzentsatz() {
  if (!IsZuschlag()) return {};
  const ZRNumber q = LVMengeRef();
  return q.IsEmpty() ? ZRNumber() : q * ZRNumber(100);
}

void ZRLVPosition::SetZuschlagsProzentsatz(const ZRNumber& percent) {
  korvel::RequireCalculable(percent, "surcharge", "ZRLVPosition", "SetZuschlagsProzentsatz");
  if (!IsZuschlag() || !PassesObjectLock()) return;
  const ZRNumber value = percent.IsEmpty() ? ZRNumber() : percent / ZRNumber(100);
  // An equal value that still comes from a formula is written all the same, so that the plain
  // percentage replaces the formula.
  if (SameNumberPosition(value, LVMengeRef()) && !LVMengeRef().HasFormula()) return;
  LVMengeRef() = ZRFormulaNumber(value);
  VAMengeRef() = ZRFormulaNumber();
  SetModified(1);
}

// ---- base data -------------------------------------------------------------------------------------------

ZRPtrArray<ZRLVBasisdatenIpd*>* ZRLVPosition::GetBasisDatenIpd() {
  Held& held = EditHeld();
  if (!held.basisDatenIpd) held.basisDatenIpd = new ZRPtrArray<ZRLVBasisdatenIpd*>();
  return held.basisDatenIpd;
}

void ZRLVPosition::AddToBasisDatenIpd(ZRLVBasisdatenIpd* record) {
  ZRLV* lv = GetLv(0);
  if (!lv || !record) return;
  // The LV's aggregate keeps the record (kinds without one keep nothing).
  lv->AddToBasisDatenIpd(record);
  record->SetPosRef(this);
  GetBasisDatenIpd()->Add(record);
}

void ZRLVPosition::RemoveFromBasisDatenIpd(ZRLVBasisdatenIpd* record) {
  ZRLV* lv = GetLv(0);
  if (!lv || !record) return;
  // After this call the record is only compared by address and not used any more, so it does not
  // matter whether the LV still keeps it.
  lv->RemoveFromBasisDatenIpd(record);
  ZRPtrArray<ZRLVBasisdatenIpd*>* records = m_held ? m_held->basisDatenIpd : nullptr;
  if (!records) return;
  for (int i = records->GetSize() - 1; i >= 0; --i)
    if (records->GetAt(i) == record) records->RemoveAt(i);
}

void ZRLVPosition::ResetBasisdaten() {
  if (!m_held) return;
  delete m_held->basisDatenIpd;
  m_held->basisDatenIpd = nullptr;
  DropHeldIfEmpty();
}

// Returns the first record whose number matches exactly. An empty number matches a record whose
// own number is empty.
ZRLVBasisdatenIpd* ZRLVPosition::GetBasisdatenReferenz(const ZRNumber& number) {
  ZRPtrArray<ZRLVBasisdatenIpd*>* records = m_held ? m_held->basisDatenIpd : nullptr;
  if (!records) return nullptr;
  for (int i = 0; i < records->GetSize(); ++i) {
    ZRLVBasisdatenIpd* r = records->GetAt(i);
    if (r && SameNumberPosition(r->GetOz(), number)) return r;
  }
  return nullptr;
}

ZRNumber ZRLVPosition::GetBasisdatenMenge(const ZRNumber& number) {
  ZRLVBasisdatenIpd* r = GetBasisdatenReferenz(number);
  return r ? ZRNumber(r->GetMenge()) : ZRNumber();
}

// ---- further answers ---------------------------------------------------------------------------------------

ZRNumber ZRLVPosition::GetDiffBezugsmenge() {
  const ZRNumber r = GetBezugsmenge();
  if (r.IsEmpty() || r.IsZero()) return {};
  ZRNumber s;
  if (HasChilds()) {
    for (int i = 0; i < GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVLeistungsItem*>(GetChildItemAt(i));
      if (child && child->IsLVItemInternPosition()) s += child->GetGesamtMenge(0);
    }
  } else if (GetVorwert() && IsVorwertReferenced()) {
    s = GetAbsVorwertMengen();
  }
  if (s.IsEmpty()) return {};
  return r - s;
}

ZRString ZRLVPosition::GetShortCutofItemType() {
  if (!HasParent()) return {};
  ZRString all;
  all.LoadOrDefault(13493, "G@P@I@T@?");
  ZRSColl<ZRString> parts;
  ZRString::Split(all, parts, "@", 1);
  // The second entry stands for a position; with the default text that is "P", which is also the
  // answer when the loaded text has fewer than two entries.
  return parts.GetSize() > 1 ? parts.GetAt(1) : ZRString("P");
}

// ---- copying -----------------------------------------------------------------------------------------------

void ZRLVPosition::Copy(ZRLVPosition& source) {
  if (&source == this) return;
  SetFaktor(source.GetFaktor());
  SetZuordnungsZahlWithIndex(source.m_rare->zuordnungsZahl);
  SetErloesPos(source.GetErloesPos());
  SetBezugPos(source.GetBezugPos());
  // Comes before flag 6 is copied, since the setter refuses a surcharge position.
  SetEinheitsPreisFixed(source.m_rare->einheitsPreisFixed, ZRString());
  m_heinze = source.m_heinze;
  if (source.IsZuschlag()) {
    // The flag has to come first: SetZuschlagsProzentsatz does nothing until the position is a
    // surcharge one.
    SetFlag(6, source.GetFlag(6));
    SetZuschlagsProzentsatz(source.GetZuschlagsProzentsatz());
  } else {
    SetLVMenge(source.GetLVMenge(), 0);
  }
}

void ZRLVPosition::Copy(ZRLVInternPosition& source) {
  SetFaktor(source.GetFaktor());
  SetZuordnungsZahlWithIndex(source.GetZuordnungsZahlWithIndex(0));
  ZRLVPosItem::Copy(static_cast<ZRLVPosItem&>(source));
  ZRLVLeistungsItem::Copy(static_cast<ZRLVLeistungsItem&>(source));
  ZRLVItem::Copy(static_cast<ZRLVItem&>(source));
}

// ---- comparisons ---------------------------------------------------------------------------------------

namespace {
// Tolerant comparison for computed amounts: 10 and 10.00000001 are equal, 10 and 10.000001 are
// not. An empty amount equals only another empty one.
bool SameAmountPosition(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return std::fabs(a.GetRawValue() - b.GetRawValue()) < 1e-7;
}
}  // namespace

int ZRLVPosition::CompareEPinVTW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) {
  if (!item) return 0;
  const ZRCurrencyNumber a = GetEinheitsPreisInclAAFVTW(1, qt1), b = item->GetEinheitsPreisInclAAFVTW(1, qt2);
  // Amounts in different currencies are unequal; nothing is converted. Each side is read with its
  // own quantity type.
  return a.GetCurrency() == b.GetCurrency() && SameAmountPosition(a.GetValue(), b.GetValue()) ? 1 : 0;
}

int ZRLVPosition::CompareGPinVTW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) {
  if (!item) return 0;
  const ZRCurrencyNumber a = GetGesamtPreisVTW(1, qt1), b = item->GetGesamtPreisVTW(1, qt2);
  return a.GetCurrency() == b.GetCurrency() && SameAmountPosition(a.GetValue(), b.GetValue()) ? 1 : 0;
}

int ZRLVPosition::CompareEKTinKAW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) {
  if (!item) return 0;
  return SameAmountPosition(GetEKTSum(1, qt1), item->GetEKTSum(1, qt2)) ? 1 : 0;
}

int ZRLVPosition::CompareGKTinKAW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) {
  if (!item) return 0;
  return SameAmountPosition(GetGKTSum(1, qt1), item->GetGKTSum(1, qt2)) ? 1 : 0;
}

// Searches the cost estimate below its root until a line refers to a subcontractor position. Nodes
// that are no estimate lines are passed over together with what lies under them, and a position
// with children answers 0.
int ZRLVPosition::IsNuPosRef() {
  if (HasChilds()) return 0;
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  if (!root) return 0;
  bool found = false;
  auto walk = [&](auto&& self, ZRNode* node) -> void {
    for (int i = 0; !found && i < node->ZRNode::GetNumChilds(); ++i) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node->ZRNode::GetChildAt(i));
      if (!line) continue;
      if (line->GetNuPosRef()) found = true;
      else self(self, line);
    }
  };
  walk(walk, root);
  return found ? 1 : 0;
}

// ---- own work ----------------------------------------------------------------------------------------

int ZRLVPosition::HasEigenleistungN() {
  ZRLVKostenTable* costs = GetKosten(1, 0);
  if (!costs) return 0;
  ZRString no;
  no.LoadOrDefault(3033, "");
  // Without this test an empty text would match cost types that have no own-work entry.
  if (no.IsEmpty()) return 0;
  for (int i = 0; i < costs->GetCount(); ++i) {
    const ZRLVKostenartKey& key = costs->GetPairs().ElementAt(i).key;
    // A key without a cost type of its own is judged by its parent.
    ZRKostenart* k = key.GetKostenart() ? key.GetKostenart() : key.GetParent();
    if (k && k->GetEigenleistungString() == no) return 1;
  }
  return 0;
}

// ---- long-text complements ---------------------------------------------------------------------------

void ZRLVPosition::DetermineComplement(int flag, const ZRString& text, bool owner, bool stored) {
  ZRString plain = text;
  if (plain.IsCompressed() && !plain.IsEmpty()) {
    bool expanded = false;
    try {
      expanded = ExpandLongTextOf(plain);
    } catch (...) {
      expanded = false;
    }
    // A text that cannot be expanded holds no complement.
    if (!expanded) plain.Empty();
  }
  const bool found = owner ? HasOwnerTextComplement(plain) : HasBidderTextComplement(plain);
  // Found out from the stored text: a reading, no change of the position.
  if (stored) SetDeterminedFlagById(flag, found ? 'J' : 'N');
  else SetFlag(flag, found ? 'J' : 'N');
}

void ZRLVPosition::DetermineLangTextTEAExisting() {
  // 'U' stands for not yet determined. The search leaves 'J' or 'N' behind, so that a long text is
  // not expanded again on the next call.
  if (FlagChar(24) != 'U') return;
  ZRString message;
  message.LoadOrDefault(22283, "");
  if (theAppPtr) theAppPtr->SetStatusText(message);
  DetermineComplement(24, GetLangTextCompressed(), true, true);
}

void ZRLVPosition::DetermineLangTextTEBExisting() {
  if (FlagChar(25) != 'U') return;
  ZRString message;
  message.LoadOrDefault(22283, "");
  if (theAppPtr) theAppPtr->SetStatusText(message);
  DetermineComplement(25, GetLangTextCompressed(), false, true);
}

// Judges a text handed in, whatever the flag says now, and writes through SetFlag, so that the
// lock applies and the result counts as a change.
void ZRLVPosition::DetermineLangTextTEAExisting(const ZRString& text) { DetermineComplement(24, text, true, false); }
void ZRLVPosition::DetermineLangTextTEBExisting(const ZRString& text) { DetermineComplement(25, text, false, false); }

ZRString ZRLVPosition::ConvertKurzText(const ZRString& text, ZRLV* lv) {
  // Without an LV given, the position's own one supplies the context for the conversion.
  return korvel::textformat::ConvertKurzText(text, lv ? lv : GetLv(0), false);
}

ZRString ZRLVPosition::ConvertLangText(const ZRString& text, ZRLV* lv) {
  return korvel::textformat::ConvertLangText(text, lv ? lv : GetLv(0), false);
}
