// Multi-edit of service items: the checks, setters and getters through which
// the application applies one field's value to many items. Every setter goes
// through the item's ordinary setter, so the edit gate and the field's rules
// hold; the checks stay advisory answers the setters do not call.

#include <cctype>

#include "items/ZRLVLeistungsItem.h"
#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeEinheit.h"
#include "breakdown/ZRGLD.h"
#include "fields/ZRLVInterface.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "positions/ZRLVPosItem.h"
#include <vector>
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {
// These ids go to theActionPool together with the LV and the changed item. In the setters below
// the call comes after the field has been written, so an action that reads the item back finds the
// new value.
constexpr unsigned kActionItemValueChanged = 5047;
constexpr unsigned kActionMustActualize = 5674;
constexpr unsigned kActionRevenueOzChanged = 8083;
constexpr unsigned kActionSubcontractedOzChanged = 8084;

// The first match wins when the list holds an entry twice. The result -1 lies outside every list,
// so a setter that is handed it as its index changes nothing.
short IndexIn(const ZRSColl<ZRString>& list, const ZRString& text) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list.GetAt(i) == text) return static_cast<short>(i);
  return -1;
}

// The entry at the index, false for an index outside the list or an empty entry.
bool EntryAt(const ZRSColl<ZRString>& list, short index, ZRString& out) {
  if (index < 0 || index >= list.GetSize()) return false;
  // The entry is copied out before the test for emptiness, so after a false result the caller's
  // string may have been overwritten with an empty one. Callers use it only after true.
  out = list.GetAt(index);
  return !out.IsEmpty();
}

// Compares byte by byte under the current C locale. The cast to unsigned char is required because
// std::tolower is undefined for negative values, which a plain char above 127 can produce.
bool EqualNoCase(const ZRString& a, const ZRString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int i = 0; i < a.GetLength(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

// ---- quantities ------------------------------------------------------------------------------------------

int ZRLVLeistungsItem::CheckMFLVMenge(ZRFormulaNumber) { return IsLVItemGroup() ? 0 : 1; }

void ZRLVLeistungsItem::SetMFLVMenge(ZRFormulaNumber value) {
  ZRLV* lv = GetLv();
  // An item without an LV skips both rules and takes the quantity directly. With an LV, a refusal
  // is silent: the method returns before the setter and before the item is added to the
  // multi-edit's items.
  if (lv) {
    ZRProjekt* project = lv->GetProject();
    const bool intern = IsLVItemInternPosition() != 0;
    // Order LVs of special businesses take LV quantities only in some projects.
    const bool orderRule = !lv->IsAuftragsLV() || !lv->IsPUNRSpecial() ||
                           (project && project->GetTypeFlag() == 3) || (intern && GetNewInUP());
    if (!orderRule) return;
    // In such an LV only internal positions get past this point, even when the order rule above
    // has let the item through.
    if (lv->IsVorwertLV() && !intern) return;
  }
  SetLVMenge(value, 0);
  AddToItemsMehrfachverarbeitung();
}

int ZRLVLeistungsItem::CheckMFVAMenge(ZRFormulaNumber) { return IsLVItemGroup() ? 0 : 1; }

void ZRLVLeistungsItem::SetMFVAMenge(ZRFormulaNumber value) {
  SetVAMenge(value, 0);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFVAMenge(ZRNumber value) { SetVAMenge(value, 0); }

int ZRLVLeistungsItem::CheckMFReMenge(ZRFormulaNumber) { return IsLVItemGroup() ? 0 : 1; }

void ZRLVLeistungsItem::SetMFReMenge(ZRFormulaNumber value) {
  SetReMengeNeu(value, 0, 0);
  AddToItemsMehrfachverarbeitung();
}

int ZRLVLeistungsItem::CheckMFLeMenge(ZRFormulaNumber) {
  if (IsLVItemGroup()) return 0;
  ZRLV* lv = GetLv();
  // An item hidden by the LV's active filter is refused, so the user does not change quantities
  // that are out of sight. Without a filter the item's own filter state does not matter.
  if (!lv || (lv->IsFiltered() && !IsInFilter())) return 0;
  ZRProjekt* project = lv->GetProject();
  const int type = project ? project->GetTypeFlag() : 0;
  // Project types 1 to 3 accept a quantity only while the item's status is 0. Any other type, and
  // an LV without a project (type 0 here), accepts it whatever the status.
  if (type == 1 || type == 2 || type == 3) return GetWeitergabeStatus() == 0 ? 1 : 0;
  return 1;
}

void ZRLVLeistungsItem::SetMFLeMenge(ZRFormulaNumber value) {
  SetLeMengeNeu(value, 0, 0);
  if (IsRoot()) return;
  // Once a quantity is set below them, the groups above must not keep one of their own. The walk
  // goes from the parent up to, but not including, the root, and empties each group quantity it
  // finds. Groups that are already empty are skipped without ending the walk, so with quantities
  // on the first and third ancestor both are cleared.
  for (ZRLVItem* a = GetParentItem(); a && !a->IsRoot(); a = a->GetParentItem()) {
    auto* group = dynamic_cast<ZRLVLeistungsItem*>(a);
    if (!group || !group->IsLVItemGroup() || group->GetLeMengeNeu().IsEmpty()) continue;
    // An empty formula number clears the group's quantity. The second argument is 1 here, while
    // the edited item itself is set with 0 above.
    group->SetLeMengeNeu(ZRFormulaNumber(), 1, 0);
    AddToItemsMehrfachverarbeitung();
  }
}

ZRNumber ZRLVLeistungsItem::GetMFDEMenge() { return GetDEMenge(); }

int ZRLVLeistungsItem::CheckMFFaktor(ZRFormulaNumber) { return IsLVItemGroup() ? 0 : 1; }

void ZRLVLeistungsItem::SetMFFaktor(ZRFormulaNumber value) {
  SetFaktor(value);
  AddToItemsMehrfachverarbeitung();
}

// ---- references ----------------------------------------------------------------------------------------------

void ZRLVLeistungsItem::SetMFEinheit(ZRModelObject* unit) { SetEinheit(dynamic_cast<ZRUnit*>(unit)); }
int ZRLVLeistungsItem::CheckMFEinheit() { return IsLVItemGroup() || IsLVItemTextPosition() ? 0 : 1; }
ZRModelObject* ZRLVLeistungsItem::GetMFEinheit() { return GetEinheit(); }

void ZRLVLeistungsItem::SetMFVorwert(ZRModelObject* position) {
  auto* p = dynamic_cast<ZRLVPosition*>(position);
  // A null pointer or an object of another class is ignored, so this setter can replace the
  // reference but cannot remove it.
  if (!p) return;
  SetVorwert(p, 0, nullptr, true);
  AddToItemsMehrfachverarbeitung();
}

int ZRLVLeistungsItem::CheckMFVorwert() { return HasChilds() ? 0 : 1; }
ZRModelObject* ZRLVLeistungsItem::GetMFVorwert() { return GetVorwert(); }

ZRString ZRLVLeistungsItem::GetMFVorwertLv() {
  // The reference is optional, and so is the LV of the item it leads to. Either one missing gives
  // an empty name.
  ZRLVLeistungsItem* v = GetVorwert();
  ZRLV* lv = v ? v->GetLv() : nullptr;
  return lv ? lv->GetName() : ZRString();
}

ZRString ZRLVLeistungsItem::GetMFVorwertOz() {
  ZRLVLeistungsItem* v = GetVorwert();
  return v ? v->GetOrdnungsZahl() : ZRString();
}

// The cast turns an object of another class into null, so the ordinary setter receives either a
// schedule item or null.
void ZRLVLeistungsItem::SetMFProcess(ZRModelObject* task) { SetTsItemPtr(dynamic_cast<ZRTimeScheduleItem*>(task)); }
int ZRLVLeistungsItem::CheckMFProcess() { return IsLVItemTextPosition() || IsZuschlag() ? 0 : 1; }

void ZRLVLeistungsItem::SetMFGliederungsschluessel(ZRModelObject* gldItem) {
  // The item is connected to the group of the key through the GLD field of
  // the group's system in the LV's field interface, which checks the rights.
  auto* group = dynamic_cast<ZRHierBOItem*>(gldItem);
  if (!group) return;
  ZRLV* lv = GetLv();
  ZRLVInterface* fields = lv ? lv->GetLVInterface() : nullptr;
  if (!fields) return;
  const ZRString key = group->GetKeyValue();
  ZRHierBO* system = group->GetBO();
  ZRPtrArray<ZRGLD*> systems;
  lv->GetGLDSYSArray(systems);
  int index = 0;
  // The position in this array decides the field number, so the array has to come from the same LV
  // whose field interface is used below. The cast to the base class makes both sides of the
  // comparison the same pointer type.
  for (int i = 0; i < systems.GetSize(); ++i)
    if (system && static_cast<ZRHierBO*>(systems.GetAt(i)) == system) index = i;
  // Each system has its own field, numbered from 49000 in array order: a key from the third
  // system, index 2, goes to field 49002.
  fields->SetGldFieldValue(this, 49000u + static_cast<unsigned>(index), key);
}

// Positions are accepted with or without children; any other item only as long as it has none.
int ZRLVLeistungsItem::CheckMFGliederungsschluessel() { return IsLVItemPosition() || !HasChilds() ? 1 : 0; }

// ---- OZ ---------------------------------------------------------------------------------------------------------

namespace {
// The item's level in the structure: positions at type 1, level 1; groups
// at type 0 and their depth; internal positions at type 2 and their type level.
int StructureLevelOf(ZRLVLeistungsItem* item, const ZRStructure& s) {
  if (item->IsLVItemPosition()) return s.GetLevel(1, 0);
  // Item levels count from one and structure levels from zero, hence the subtraction: a group at
  // level 2 asks for entry 1 of type 0. Internal positions do the same with their type level.
  if (item->IsLVItemGroup()) return s.GetLevel(0, item->GetLevel() - 1);
  if (item->IsLVItemInternPosition()) return s.GetLevel(2, item->GetTypeLevel() - 1);
  // Items that are none of the three kinds, such as text positions, use the position type of the
  // structure but at their own depth.
  return s.GetLevel(1, item->GetLevel() - 1);
}

// The text formatted for the level; false when it does not fit the structure.
bool FormatsFor(const ZRStructure& s, ZRString& text, int level) {
  // An empty number never fits. This makes it impossible to clear the number through
  // SetMFOrdnungsZahl.
  if (text.IsEmpty()) return false;
  try {
    s.FormatOZ(text, level);
    std::vector<ZRString> parts;
    s.SplitOZ(text, parts);
    // Levels count from zero, so a number at level 2 must split into exactly three parts. A
    // negative level switches this test off, which CheckMFOrdnungsZahl uses.
    if (level >= 0 && static_cast<int>(parts.size()) != level + 1) return false;
    for (const ZRString& p : parts)
      if (p.IsEmpty()) return false;
    return true;
  } catch (...) {
    // An exception from formatting or splitting counts as a number that does not fit, so a
    // mistyped text does not break off a run over many items. The text may already have been
    // changed by then, so callers must not use it after false.
    return false;
  }
}
}  // namespace

void ZRLVLeistungsItem::SetMFOrdnungsZahl(ZRString text) {
  ZRLV* lv = GetLv();
  ZRStructure* s = lv ? lv->GetOZStruktPtr() : nullptr;
  if (!s) return;
  // The call also rewrites the text into the structure's format for this item's level, and that
  // formatted text is what gets stored. A text that does not fit leaves the old number in place
  // and triggers no action.
  if (!FormatsFor(*s, text, StructureLevelOf(this, *s))) return;
  SetOrdnungsZahl(text);
  // The general action runs first and for every kind of item; the revenue and subcontractor
  // actions follow only for items of those kinds. An item that is both gets all three.
  theActionPool.ExecuteActionsFor(lv, kActionItemValueChanged, 0, this);
  if (IsErloes()) theActionPool.ExecuteActionsFor(lv, kActionRevenueOzChanged, 0, this);
  if (IsNU()) theActionPool.ExecuteActionsFor(lv, kActionSubcontractedOzChanged, 0, this);
}

int ZRLVLeistungsItem::CheckMFOrdnungsZahl(ZRString text) {
  ZRLV* lv = GetLv();
  ZRStructure* s = lv ? lv->GetOZStruktPtr() : nullptr;
  if (!s) return 0;
  ZRString copy = text;
  // Level -1 leaves out the count of parts, so the answer does not depend on where this item
  // stands. A three-part number can pass here and still be dropped by SetMFOrdnungsZahl for an
  // item whose level needs two parts.
  return FormatsFor(*s, copy, -1) ? 1 : 0;
}

ZRString ZRLVLeistungsItem::GetMFLangText() {
  ZRString out;
  return GetLangTextCompressedANSI_RTF(out);
}

// ---- flags ----------------------------------------------------------------------------------------------------------

void ZRLVLeistungsItem::SetMFLeitposition(bool on) {
  // Each flag has its own pair of characters, and the off value differs: 'N' here, a blank for
  // several others, and the numbers 1 and 0 for some. Copying a pair from one setter to another
  // would store a value that does not belong to that flag.
  if (IsLVItemPosition()) SetFlag(4, on ? 'L' : 'N');
}
void ZRLVLeistungsItem::SetMFEPAufgliederung(bool on) {
  if (IsLVItemPosition()) SetFlag(7, on ? 'W' : ' ');
}
void ZRLVLeistungsItem::SetMFFreieMenge(bool on) {
  if (IsLVItemPosition()) SetFlag(8, on ? 'X' : ' ');
}
void ZRLVLeistungsItem::SetMFSonstigeRechnungen(bool on) {
  if (IsLVItemPosition()) SetFlag(20, on ? 'X' : ' ');
  AddToItemsMehrfachverarbeitung();
}
void ZRLVLeistungsItem::SetMFPositionEntfaellt(bool on) {
  // Positions and internal positions keep this state in different flags, 3 and 38, with the same
  // characters. Other kinds of item have no flag written.
  if (IsLVItemPosition()) SetFlag(3, on ? 'R' : ' ');
  else if (IsLVItemInternPosition()) SetFlag(38, on ? 'R' : ' ');
  AddToItemsMehrfachverarbeitung();
}
void ZRLVLeistungsItem::SetMFZuschlagsfrei(bool on) {
  if (IsLVItemPosition()) SetFlag(10, on ? 1 : 0);
  AddToItemsMehrfachverarbeitung();
}
int ZRLVLeistungsItem::CheckMFZuschlagsfrei() {
  // Hourly-wage positions are ruled out here, and SetMFPositionsArt1 keeps the rule from the other
  // side by not giving kind "S" to a surcharge-free position. The setter above tests only for a
  // position.
  return IsLVItemPosition() && !IsStundenlohn() && !IsBedarfspositionMitGP() ? 1 : 0;
}
void ZRLVLeistungsItem::SetMFMengenbezug(bool on) {
  if (IsLVItemInternPosition()) SetFlag(28, on ? 'G' : 'N');
  AddToItemsMehrfachverarbeitung();
}
void ZRLVLeistungsItem::SetMFZuBearbeiten(bool on) {
  // The four kinds store the same mark under four different flag numbers. A further kind needs a
  // branch here and an entry in CheckMFZuBearbeiten.
  const int value = on ? 1 : 0;
  if (IsLVItemPosition()) SetFlag(26, value);
  else if (IsLVItemGroup()) SetFlag(46, value);
  else if (IsLVItemTextPosition()) SetFlag(56, value);
  else if (IsLVItemInternPosition()) SetFlag(37, value);
}
int ZRLVLeistungsItem::CheckMFZuBearbeiten() {
  return IsLVItemPosition() || IsLVItemGroup() || IsLVItemTextPosition() || IsLVItemInternPosition() ? 1 : 0;
}
int ZRLVLeistungsItem::CheckMFSeitenwechsel() {
  return IsLVItemPosition() || IsLVItemGroup() || IsLVItemTextPosition() ? 1 : 0;
}

// ---- prices and keys ----------------------------------------------------------------------------------------------

void ZRLVLeistungsItem::SetMFZuschlagsProzentsatz(ZRFormulaNumber value) {
  SetZuschlagsProzentsatz(value);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFEinheitsPreisFixed(ZRFormulaCurrencyNumber value) {
  SetEinheitsPreisFixed(value, ZRString());
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFDiscountAmt(ZRFormulaCurrencyNumber value) {
  SetDiscountAmt(value);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFTotalSUM(ZRFormulaCurrencyNumber value) {
  SetTotalSUM(value);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFKeyVTW(ZRString key) {
  SetKeyVTW(key);
  AddToItemsMehrfachverarbeitung();
}

int ZRLVLeistungsItem::CheckMFKeyVTW(ZRString text) {
  // A text that is not a valid currency passes only when it is empty, which lets the user clear
  // the key.
  if (!theCurrencyConversionManager.IsValidBOCurrency(text, nullptr)) return text.IsEmpty() ? 1 : 0;
  if (!GetKeyVTW().IsEmpty()) return 1;
  ZRLVItem* parent = GetParentItem();
  // An item that has a key may change it at any depth. An item without one may receive a first key
  // only if it is a group directly below the root.
  return IsLVItemGroup() && parent && parent->IsRoot() ? 1 : 0;
}

ZRString ZRLVLeistungsItem::GetMFKeyVTW() {
  ZRString key;
  GetKeyVTW(key);
  return key;
}

// ---- reporting, supplements, claims ---------------------------------------------------------------------------------

void ZRLVLeistungsItem::SetMFMeldepflichtig(short index) {
  auto* position = dynamic_cast<ZRLVPosition*>(this);
  if (!position) return;
  ZRLV* lv = GetLv();
  if (index == 0 || index == 1) {
    // The index is a position in a choice list, not the flag's value: index 0 sets the flag to 1
    // and index 1 sets it to 0.
    SetFlag(17, index == 0 ? 1 : 0);
  } else if (index >= 10 && index <= 18) {
    SetFlag(17, 'X');
    // Indexes 10 to 18 stand for levels 0 to 8. They match GetLeistMeldIndex, which turns the
    // digits 1 to 9 into 10 to 18: a text starting with 3 gives index 12 and is stored as level 2.
    position->SetLMILevel(index - 10);
    CheckAndSetLeMengeNeu(this, true);
    // This branch finishes with the quantity check and does not go on to the action below.
    return;
  }
  if (lv) theActionPool.ExecuteActionsFor(lv, kActionMustActualize, 0, this);
}

void ZRLVLeistungsItem::SetMFNachtragNr(ZRString text) {
  ZRLV* lv = GetLv();
  // Only order LVs take a supplement. Empty text removes the link, while a number that matches no
  // supplement leaves the present link as it is.
  if (!lv || !lv->IsAuftragsLV()) return;
  if (text.IsEmpty()) {
    SetNachtragItem(nullptr);
    return;
  }
  // The first supplement whose running number is the text.
  for (long i = 0; i < lv->GetAnzNachtrag(); ++i) {
    ZRLVNachtragItem* supplement = lv->GetNachtrag(i);
    if (supplement && supplement->GetLfdNr() == text) {
      SetNachtragItem(supplement);
      return;
    }
  }
}

ZRString ZRLVLeistungsItem::GetMFNachtragNr() {
  ZRLVNachtragItem* supplement = IsLVItemPosition() ? GetNachtragItem() : nullptr;
  return supplement ? supplement->GetBezeichnung() : ZRString();
}

void ZRLVLeistungsItem::SetMFAnspruchsart(ZRString text) {
  if (!IsLVItemPosition()) return;
  if (text.IsEmpty()) {
    SetAnspruchsArt(nullptr);
    return;
  }
  // The first claim type of the project's master data whose key is the text.
  ZRLV* lv = GetLv();
  // The LV's database is used when the LV has a valid index, otherwise the item's own. If neither
  // has one, the master data is requested with a null database.
  ZRDatabase* db = lv && lv->GetDbIdx() >= 0 ? lv->GetDatabase() : nullptr;
  if (!db && GetDbIdx() >= 0) db = GetDatabase();
  std::vector<ZRStammdatum*> claims;
  theStammdatenManager.GetStammdaten(ZRAnspruchsart::GetThisClass(), db, claims);
  for (ZRStammdatum* record : claims)
    if (auto* claim = dynamic_cast<ZRAnspruchsart*>(record); claim && claim->GetKey() == text) {
      SetAnspruchsArt(claim);
      return;
    }
}

ZRString ZRLVLeistungsItem::GetMFAnspruchsart() {
  ZRAnspruchsart* claim = IsLVItemPosition() ? GetAnspruchsArt() : nullptr;
  return claim ? claim->GetKey() : ZRString();
}

// ---- kinds ---------------------------------------------------------------------------------------------------------------

void ZRLVLeistungsItem::SetMFPositionsArt1(short index) {
  // An awarded subcontractor item keeps its kind.
  if (IsLVNUItemPosition() || IsLVNUItemGroup()) {
    if (ZRVergabeAnsatz* root = GetVergabeAnsatz()) {
      // One direct child with a full or partial award is enough to block the change for the whole
      // item. Nodes of another class and nodes without a unit are passed over.
      for (long i = 0; i < root->GetNumChilds(); ++i) {
        auto* node = dynamic_cast<ZRVergabeAnsatz*>(root->GetChildAt(i));
        ZRVergabeEinheit* unit = node ? node->GetVergabeEinheit() : nullptr;
        if (unit && (unit->IsVergabeDone(nullptr) || unit->IsTeilVergabe(nullptr))) return;
      }
    }
  }
  ZRSColl<ZRString> list;
  auto* intern = dynamic_cast<ZRLVInternPosition*>(this);
  // Internal positions choose from a list of their own, so the same index can mean a different
  // kind for the two sorts of item. The index must come from the list that belongs to the item.
  if (intern) intern->GetPositionsArtGStrings(list, 1);
  else GetPositionsArt1Strings(list, 1);
  if (index < 0 || index >= list.GetSize()) return;
  const ZRString chosen = list.GetAt(index);
  if (!intern) {
    // A surcharge-free position keeps its kind rather than become an hourly-wage one.
    if (!(IsZuschlagsfrei() && chosen == "S") && !chosen.IsEmpty()) SetPositionsArt1(chosen);
  } else {
    // Internal positions store the kind as one character in flag 28, the flag SetMFMengenbezug
    // also writes. Index 0 is stored as 'N' whatever its text; for a later index the first
    // character counts, so "G" gives 'G', and an empty entry gives '0'.
    SetFlag(28, index == 0 ? 'N' : (chosen.IsEmpty() ? '0' : chosen[0]));
  }
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFPositionsArt2(short index) {
  ZRSColl<ZRString> list;
  GetPositionsArt2Strings(list, 1);
  ZRString text;
  // The index is resolved against a list built afresh for this item, so if the item offers fewer
  // kinds than the index needs, it is left unchanged.
  if (!EntryAt(list, index, text)) return;
  SetPositionsArt2(text);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFPositionsArt3(short index) {
  ZRSColl<ZRString> list;
  GetPositionsArt3Strings(list, 1);
  ZRString text;
  if (!EntryAt(list, index, text)) return;
  SetPositionsArt3(text);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFWdhPositionsArt(short index) {
  ZRSColl<ZRString> list;
  GetWdhPositionsArtStrings(list);
  ZRString text;
  if (EntryAt(list, index, text)) SetWdhPositionsArt(text);
}

void ZRLVLeistungsItem::SetMFZuschlagPositionsArt(short index) {
  ZRSColl<ZRString> list;
  GetZuschlagPositionsArtStrings(list);
  ZRString text;
  if (!EntryAt(list, index, text)) return;
  SetZuschlagPositionsArt(text);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVLeistungsItem::SetMFTextPositionsArt(short index) {
  ZRSColl<ZRString> list;
  GetTextPositionsArtStrings(list);
  ZRString text;
  if (!EntryAt(list, index, text)) return;
  SetTextPositionsArt(text);
  if (ZRLV* lv = GetLv()) theActionPool.ExecuteActionsFor(lv, kActionItemValueChanged, 0, this);
}

// ---- values ------------------------------------------------------------------------------------------------------------------

namespace {
// The value getters below share this, so prices and sums shown side by side rest on the same
// quantity type. An item without an LV uses type 0.
MengenTyp LvQuantityType(ZRLVLeistungsItem* item) {
  ZRLV* lv = item->GetLv();
  return lv ? lv->GetMengenTyp() : 0;
}
}  // namespace

ZRNumber ZRLVLeistungsItem::GetMFEinheitsPreis() { return GetEinheitsPreis(1, LvQuantityType(this)); }
ZRNumber ZRLVLeistungsItem::GetMFGesamtPreis() { return GetGesamtPreis(1, LvQuantityType(this)); }
ZRNumber ZRLVLeistungsItem::GetMFEKTSum() { return GetEKTSum(1, LvQuantityType(this)); }
ZRNumber ZRLVLeistungsItem::GetMFEKTGesamtSum() { return GetEKTGesamtSum(1, LvQuantityType(this)); }
ZRNumber ZRLVLeistungsItem::GetMFEinheitsPreisInclAAF() {
  return GetEinheitsPreisInclAAFVTW(1, LvQuantityType(this)).GetValue();
}
ZRNumber ZRLVLeistungsItem::GetMFAbweichungEPFest() { return GetAbweichungEPFest(1, LvQuantityType(this)); }
ZRNumber ZRLVLeistungsItem::GetMFAbweichungAAF() { return GetAbweichungAAF(1, LvQuantityType(this)); }
ZRCurrencyNumber ZRLVLeistungsItem::GetMFGesamtPreisVTW() { return GetGesamtPreisVTW(1, LvQuantityType(this)); }

// ---- index look-ups --------------------------------------------------------------------------------------------------------

short ZRLVLeistungsItem::GetPosition1Index(ZRString text) {
  ZRSColl<ZRString> list;
  GetPositionsArt1Strings(list, 1);
  return IndexIn(list, text);
}
short ZRLVLeistungsItem::GetPosition2Index(ZRString text) {
  ZRSColl<ZRString> list;
  // The list is built with the same call and argument as in SetMFPositionsArt2, so the index found
  // here names the same entry there. Changing only one of the two would make the setter pick
  // another kind.
  GetPositionsArt2Strings(list, 1);
  return IndexIn(list, text);
}
short ZRLVLeistungsItem::GetPosition3Index(ZRString text) {
  ZRSColl<ZRString> list;
  GetPositionsArt3Strings(list, 1);
  return IndexIn(list, text);
}
short ZRLVLeistungsItem::GetWdhPositionIndex(ZRString text) {
  ZRSColl<ZRString> list;
  GetWdhPositionsArtStrings(list);
  return IndexIn(list, text);
}
short ZRLVLeistungsItem::GetZuschlagPositionIndex(ZRString text) {
  ZRSColl<ZRString> list;
  GetZuschlagPositionsArtStrings(list);
  return IndexIn(list, text);
}
short ZRLVLeistungsItem::GetTextPositionIndex(ZRString text) {
  ZRSColl<ZRString> list;
  GetTextPositionsArtStrings(list);
  return IndexIn(list, text);
}

short ZRLVLeistungsItem::GetLeistMeldIndex(ZRString text) {
  auto resource = [](unsigned id) {
    ZRString t;
    t.LoadOrDefault(id, "");
    return t;
  };
  // Two resource texts stand for index 0 and two others for index 1, and the first match wins. A
  // resource that cannot be loaded comes back empty and is skipped; otherwise an empty input would
  // match it.
  for (unsigned id : {9988u, 3786u}) {
    const ZRString r = resource(id);
    if (!r.IsEmpty() && EqualNoCase(r, text)) return 0;
  }
  for (unsigned id : {9989u, 3787u}) {
    const ZRString r = resource(id);
    if (!r.IsEmpty() && EqualNoCase(r, text)) return 1;
  }
  if (theConfiguration.IsOn("WithLEMengeIPos")) {
    int i = 0;
    while (i < text.GetLength() && text[i] == ' ') ++i;
    int value = 0, digits = 0;
    // At most three digits are read, which keeps the value small however long the text is. Text
    // after the digits is ignored, so " 7 abc" gives 7 and index 16, while "12" and "0" fall
    // outside 1 to 9 and end in -1.
    while (i < text.GetLength() && digits < 3 && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = value * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits > 0 && value >= 1 && value <= 9) return static_cast<short>(9 + value);
  }
  return -1;
}

// ---- prices the multi-edit of cost lines shows ---------------------------------------------------

namespace {
// The item whose prices the multi-edit shows: an internal position's position.
ZRLVLeistungsItem* PricedOwner(ZRLVLeistungsItem* item) {
  // An internal position that has no position, or fails the cast, yields null, and both callers
  // have to handle that.
  if (!item->IsLVItemInternPosition()) return item;
  auto* intern = dynamic_cast<ZRLVInternPosition*>(item);
  return intern ? intern->GetPosition() : nullptr;
}
}  // namespace

ZRFormulaCurrencyNumber ZRLVLeistungsItem::GetMFEinheitsPreisFixed() {
  ZRLVLeistungsItem* owner = PricedOwner(this);
  // Positions return the price as a formula, so what the user typed is kept; other items have only
  // the plain number, which is wrapped. The cast accepts a null owner, and the last line then
  // returns an empty price.
  if (auto* position = dynamic_cast<ZRLVPosition*>(owner)) return position->GetEinheitsPreisFixedFormula();
  return owner ? ZRFormulaCurrencyNumber(owner->GetEinheitsPreisFixed()) : ZRFormulaCurrencyNumber();
}

ZRCurrencyNumber ZRLVLeistungsItem::GetMFEinheitsPreisInclAAFVTW() {
  ZRLV* lv = GetLv(0);
  ZRLVLeistungsItem* owner = PricedOwner(this);
  if (!lv || !owner) return {};
  // The quantity type comes from the LV of the item that was asked, while the price comes from its
  // owner.
  return owner->GetEinheitsPreisInclAAFVTW(1, lv->GetMengenTyp());
}

// ---- quantity-report state -----------------------------------------------------------------------

namespace {

bool LeistItemCanBeHandedOn(const ZRLVItem* item) {
  return item->IsLVItemGroup() || item->IsLVItemPosition() || item->IsLVItemInternPosition();
}

// Deep enough for any real LV; a tree that goes deeper is damaged and the
// walk answers "not handed on" rather than running away.
constexpr int kWohinSCCMaxDepth = 64;

bool LeistItemIsWohinSCC(ZRLV* lv, ZRLVItem* item, int depth) {
  // The depth starts at 0, so items down to depth 64 are looked at. Kinds that cannot be handed on
  // end their branch here.
  if (!item || depth > kWohinSCCMaxDepth || !LeistItemCanBeHandedOn(item)) return false;
  const int children = item->GetNumChilds();
  if (children == 0) {
    // The lines of the item's own cost estimate carry the lineage records;
    // a tree made up from costs has no lines of its own, so only the real
    // one is read and nothing is built for the question.
    auto* leist = dynamic_cast<ZRLVLeistungsItem*>(item);
    ZRLVKostenAnsatzItem* tree = leist ? leist->GetRealKostenAnsatzTree() : nullptr;
    if (!tree) return false;
    for (int i = 0; i < tree->GetNumChilds(); ++i) {
      // For an item without children the answer rests on its cost lines alone: one line whose
      // record carries the mark is enough.
      ZRLVSpur* spur = lv->GetWohinSpurPtr(tree->GetChildItemAt(i));
      if (spur && spur->GetWohinSCC()) return true;
    }
    return false;
  }
  for (int i = 0; i < children; ++i) {
    ZRLVItem* child = item->GetChildItemAt(i);
    if (!child) continue;
    ZRLVSpur* spur = lv->GetWohinSpurPtr(child);
    // The child's own record is read before descending, so a marked child counts even if its kind
    // would be turned away by the recursive call. The first hit ends the whole walk. The starting
    // item's own record is not read here; GetAusgZustMMeld receives a record as a parameter.
    if ((spur && spur->GetWohinSCC()) || LeistItemIsWohinSCC(lv, child, depth + 1)) return true;
  }
  return false;
}

}  // namespace

int ZRLVLeistungsItem::CheckIsWohinSCC() {
  ZRLV* lv = GetLv(0);
  return lv && LeistItemIsWohinSCC(lv, this, 0) ? 1 : 0;
}

short ZRLVLeistungsItem::GetAusgZustMMeld(int mode, ZRLVSpur* spur, int passOn) {
  // Reduces the record to three cases used throughout: 0 for none, 1 for a record without the
  // mark, 2 for one with it.
  const int s = !spur ? 0 : spur->GetWohinSCC() ? 2 : 1;
  const bool position = IsLVItemPosition() != 0;
  const bool intern = IsLVItemInternPosition() != 0;
  auto hasIntern = [&] {
    auto* pos = dynamic_cast<ZRLVPosItem*>(this);
    return pos && pos->HasInternPos();
  };
  // Kept as a lambda because the answer may need a walk through the whole subtree. It runs only in
  // the branches that depend on it, namely those without a record and with passOn 2.
  auto scc = [&] { return CheckIsWohinSCC() != 0; };
  switch (mode) {
    case 3:
      if (s == 0) {
        // Example for mode 3 without a record and passOn 1: a position with internal positions
        // gives 1, one without gives 2, an internal position gives 3 and anything else 1.
        if (passOn == 1) return position ? (hasIntern() ? 1 : 2) : intern ? 3 : 1;
        if (passOn == 2) {
          // With passOn 2 a position that has internal positions gives 1 without the tree being
          // read; only otherwise does the walk decide between 2 and 1.
          if (position) return hasIntern() ? 1 : scc() ? 2 : 1;
          if (intern) return scc() ? 3 : 0;
          return 1;
        }
        return intern ? 3 : 2;
      }
      if (s == 1) return passOn == 2 ? (intern ? 0 : 1) : 1;
      return passOn == 2 ? (intern ? 3 : 2) : 1;
    case 1:
      // In mode 1 a missing record gives 3, except with passOn 2, where the subtree decides
      // between 3 and 0. An existing record gives 0 unless it carries the mark and passOn is 2.
      if (s == 0) return passOn == 2 ? (scc() ? 3 : 0) : 3;
      if (s == 2 && passOn == 2) return 3;
      return 0;
    case 2: return 3;
    default: return 2;
  }
}
