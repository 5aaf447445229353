/*
 * Holds the core of the service item: construction, copying, look-ups up and down the item tree,
 * setters, flags, the status list and the tests for bracketing sums. Data that few items need sits
 * in parts made on demand, so reads go through a shared empty part and writes through an Edit
 * call. Links to other items are pointers paired with a watch registration and a stored key, and
 * the Hold functions change pointer and registration together. The flag array may also stand in
 * for the stored KENNZ text, so code that changes the array calls KeepFlagsText first. Most
 * setters compare first and call SetModified on a real change, while the copy operations largely
 * assign members directly.
 */
#include "items/ZRLVLeistungsItem.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "breakdown/ZRGLDItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemLinks.h"
#include "lv/ZRLV.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDataExchange.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVLeistungsItem, ZRLVItem, 4668)

namespace {
// The supplement status under which supplement items count in every sum.
constexpr int kNachtragSettled = 0x10000;

// Gives an empty name when there is no application object, so items can also be built outside a
// running application.
ZRString CurrentUserName() { return theAppPtr ? theAppPtr->GetUserName() : ZRString(); }
}  // namespace

// ---------------------------------------------------------------------------
// construction

ZRLVLeistungsItem::ZRLVLeistungsItem() { InitMembers(); }

// The flag kind has to be set in the initializer list, because AllocateFlags takes the count and
// the definitions from it. A new item is stamped with the current user and today's date; the
// constructors that take a source carry over the source's stamp instead.
ZRLVLeistungsItem::ZRLVLeistungsItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                                     ZRFlagNameTable namesIntern)
    : m_flagKind(FlagKindOf(count, definitions, namesExtern, namesIntern)) {
  AllocateFlags();
  InitMembers();
  m_bearbeiter = CurrentUserName();
  m_aenderung = ZRDate(ZRDate::SPECIAL_TODAY);
}

// Builds an item of a possibly different flag kind from a source. The flags are filled with this
// kind's defaults first and overwritten only when the source's flag string has exactly `count`
// characters. With count 50 and a source string of 48 characters, for example, the 50 defaults
// stay.
ZRLVLeistungsItem::ZRLVLeistungsItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                                     ZRFlagNameTable namesIntern, ZRLVLeistungsItem& source)
    : ZRLVItem(source),
      m_flagKind(FlagKindOf(count, definitions, namesExtern, namesIntern)) {
  // Must run before Copy: it sets m_ATF to 1 and m_abgleich to 0, and Copy then replaces both with
  // the source's values. The other way round the copied values would be lost.
  InitMembers();
  Copy(source);
  AllocateFlags();
  // A source of another kind keeps this kind's defaults.
  if (source.m_flagArray && static_cast<int>(std::strlen(source.m_flagArray)) == count)
    std::memcpy(m_flagArray, source.m_flagArray, static_cast<size_t>(count));
}

// The rare references and the lists are left out of the initializer list on purpose. Links to
// other items need a watch registration for this object, and the lists contain trees that must not
// be shared, so the two Copy...From helpers in the body take them over.
ZRLVLeistungsItem::ZRLVLeistungsItem(const ZRLVLeistungsItem& other)
    : ZRLVItem(other),
      m_orderQuantities(other.m_orderQuantities),
      m_rare(other.m_rare),
      m_OZ(other.m_OZ),
      m_ATF(other.m_ATF),
      m_kurzText(other.m_kurzText),
      m_langText(other.m_langText),
      m_infoText(other.m_infoText),
      m_filtInfoText(other.m_filtInfoText),
      m_sfBemerkung(other.m_sfBemerkung),
      m_flagKind(other.m_flagKind),
      m_flagsDataExchange(other.m_flagsDataExchange),
      m_supply(other.m_supply ? std::make_unique<SupplyTexts>(*other.m_supply) : nullptr),
      m_internNummer(other.m_internNummer),
      m_bemerkung(other.m_bemerkung),
      m_statusStr(other.m_statusStr),
      m_bearbeiter(other.m_bearbeiter),
      m_freeString(other.m_freeString),
      m_evNotCalculatedHigh(other.m_evNotCalculatedHigh),
      m_evNotCalculatedLow(other.m_evNotCalculatedLow),
      m_aenderung(other.m_aenderung),
      m_sourceDate(other.m_sourceDate),
      m_aktDatum(other.m_aktDatum),
      m_diffPUNR(other.m_diffPUNR),
      m_abgleich(other.m_abgleich),
      m_numOfItemUsingPreOrder(other.m_numOfItemUsingPreOrder),
      m_modifiedPUNR(other.m_modifiedPUNR) {
  // Registers this object with the items it links to. A plain copy of the pointers would leave
  // them dangling once a target goes, because the target would not know this holder.
  CopyRareRefsFrom(other);
  CopyListsFrom(other);
  // References are taken by object, never by shared description.
  m_einheitPtr.SetOwner(this);
  m_einheitPtr = const_cast<ZRLVLeistungsItem&>(other).m_einheitPtr.Get();
  AssignSourceEinheit(const_cast<ZRLVLeistungsItem&>(other).GetSourceEinheit());
  // An own flag array; cost-estimate trees belong to exactly one item.
  if (other.m_flagArray) {
    // Both items share the same flag kind here, so the new array has room for all of the other's
    // flags. AllocateFlags zeroes one byte more than the count, and the copy below leaves that
    // terminator in place.
    AllocateFlags();
    std::memcpy(m_flagArray, other.m_flagArray, static_cast<size_t>(other.FlagCount()));
  }
  // The same flags, so the same KENNZ text.
  m_flagsTextIsFlags = other.m_flagsTextIsFlags && m_flagArray;
}

// Takes over the data of another item, but not its flag kind, its cost-estimate trees or its
// cached LV. No step in this body calls SetModified, so a caller that wants the change saved has
// to see to that.
ZRLVLeistungsItem& ZRLVLeistungsItem::operator=(const ZRLVLeistungsItem& other) {
  if (this == &other) return *this;
  ZRLVItem::operator=(other);
  m_orderQuantities = other.m_orderQuantities;
  m_OZ = other.m_OZ;
  m_rare = other.m_rare;
  m_ATF = other.m_ATF;
  m_kurzText = other.m_kurzText;
  m_langText = other.m_langText;
  m_infoText = other.m_infoText;
  m_filtInfoText = other.m_filtInfoText;
  m_sfBemerkung = other.m_sfBemerkung;
  // The flag characters, when both hold flags of the same kind and count;
  // otherwise the item keeps its own kind's flags.
  const bool sameFlags = other.m_flagArray && m_flagArray && other.FlagCount() == FlagCount();
  if (sameFlags) std::memcpy(m_flagArray, other.m_flagArray, static_cast<size_t>(FlagCount()));
  // The KENNZ text of other (the item's own former text is replaced, so the
  // array may change above without keeping it).
  if (sameFlags && other.m_flagsTextIsFlags) {
    // While m_flagsTextIsFlags is set, the flag array itself is the KENNZ text, so no second copy
    // of the characters is kept.
    m_flagsDataExchange.Empty();
    m_flagsTextIsFlags = true;
  } else {
    // Asks the getter and not the member, because the other item's member is empty while its text
    // is represented by its flags. This item's array may differ from that text, so it is stored as
    // a text of its own.
    m_flagsDataExchange = other.GetFlagsDataExchange();
    m_flagsTextIsFlags = false;
  }
  m_einheitPtr = const_cast<ZRLVLeistungsItem&>(other).m_einheitPtr.Get();
  m_supply = other.m_supply ? std::make_unique<SupplyTexts>(*other.m_supply) : nullptr;
  m_internNummer = other.m_internNummer;
  m_bemerkung = other.m_bemerkung;
  CopyRareRefsFrom(other);
  CopyListsFrom(other);
  m_statusStr = other.m_statusStr;
  m_bearbeiter = other.m_bearbeiter;
  m_aenderung = other.m_aenderung;
  m_sourceDate = other.m_sourceDate;
  AssignSourceEinheit(const_cast<ZRLVLeistungsItem&>(other).GetSourceEinheit());
  m_modifiedPUNR = other.m_modifiedPUNR;
  m_diffPUNR = other.m_diffPUNR;
  m_abgleich = other.m_abgleich;
  m_aktDatum = other.m_aktDatum;
  m_evNotCalculatedLow = other.m_evNotCalculatedLow;
  m_evNotCalculatedHigh = other.m_evNotCalculatedHigh;
  m_numOfItemUsingPreOrder = other.m_numOfItemUsingPreOrder;
  m_freeString = other.m_freeString;
  // The target keeps its own cost-estimate trees.
  return *this;
}

// Tears down in order: first the links that point here, then the links held to others, last the
// owned memory. Holders are told while the object is still whole, since the callback
// LinkTargetGone reads the target's object id.
ZRLVLeistungsItem::~ZRLVLeistungsItem() {
  // Links that hold the item let go of it before its parts go.
  ZRLVNuPosItemZuordnung::SourceGone(this);
  korvel::itemlinks::TargetGone(this);
  // The items of other LVs held no longer know this one.
  if (m_rareRefs.Exists()) {
    korvel::itemlinks::Unwatch(m_rareRefs->vorwert, this);
    korvel::itemlinks::Unwatch(m_rareRefs->orgLeist, this);
  }
  delete m_realKostenAnsatzTree;
  delete m_virtualKostenAnsatzTree;
  // Trees replaced through SetKostenAnsatzTree are parked in this list and freed here. A tree
  // handed out by ReleaseKostenAnsatzTree is in neither place and belongs to the caller.
  for (ZRLVKostenAnsatzItem* tree : m_lists->droppedTrees) delete tree;
  delete[] m_flagArray;
}

// Tells whether the part holds anything worth allocating; CopyRareRefsFrom uses it to avoid making
// an empty part. The gone and told marks are not looked at, as they only qualify a link. A
// reference member added to the part has to be tested here too, or a copy could drop it.
bool ZRLVLeistungsItem::RareRefs::IsNew() const {
  return !vorwert && !orgLeist && !vwLvMapObj && !tsItem && korvel::sparse::AllNew(vwFaktLeist, vwFaktLeistTyp, vwOz, vwOriginLV) &&
         korvel::pid::IsNull(vorwertRefId) && korvel::pid::IsNull(orgLeistRefId) && korvel::pid::IsNull(vwLvMapRefId) &&
         korvel::pid::IsNull(tsItemRefId);
}

// Copies the references in three steps: prepare a copy of the other's part without its links, let
// go of the links held here, then hold the new targets one by one. The link keys and the gone and
// told marks stay those of this item, because they describe its own stored row; the Hold calls
// reset the marks when a target is set.
void ZRLVLeistungsItem::CopyRareRefsFrom(const ZRLVLeistungsItem& other) {
  RareRefs refs = other.m_rareRefs.Get();
  const RareRefs& own = m_rareRefs.Get();
  // The items the other one links to, also those it knows by key only (an
  // LV read again): the copy holds them; a gone one is none.
  ZRLVLeistungsItem* vorwert = other.GetVorwert();
  ZRLVLeistungsItem* orgLeist = other.GetOrgLeistItem();
  // The pointers have to be null in the prepared copy. HoldVorwert and HoldOrgLeist return early
  // when the pointer already equals the target, so a copied pointer would stay without a watch
  // registration.
  refs.vorwert = refs.orgLeist = nullptr;
  refs.vorwertRefId = own.vorwertRefId;
  refs.orgLeistRefId = own.orgLeistRefId;
  refs.vwLvMapRefId = own.vwLvMapRefId;
  refs.vorwertGone = own.vorwertGone;
  refs.orgLeistGone = own.orgLeistGone;
  refs.vorwertTold = own.vorwertTold;
  // What this one held is let go of before the members are taken.
  HoldVorwert(nullptr);
  // Replacing the part first would lose the old pointers, and with them the means to unregister
  // this item from its former targets.
  HoldOrgLeist(nullptr);
  if (m_rareRefs.Exists() || !refs.IsNew() || vorwert || orgLeist) m_rareRefs.Edit() = std::move(refs);
  // An item is not made its own previous value, for instance when a copy is assigned back onto the
  // item it refers to. SetVorwertPtr keeps the same rule.
  if (vorwert != this) HoldVorwert(vorwert);
  if (orgLeist != this) HoldOrgLeist(orgLeist);
}

// Changes the pointer and the watch registration together; code that writes the pointer directly
// has to do the registration itself. The stored key vorwertRefId is left alone, and nothing is
// marked as modified. Setting null when nothing is held returns at once, without making the rare
// part.
void ZRLVLeistungsItem::HoldVorwert(ZRLVLeistungsItem* target) {
  ZRLVLeistungsItem* held = m_rareRefs->vorwert;
  if (held == target) return;
  korvel::itemlinks::Unwatch(held, this);
  RareRefs& refs = m_rareRefs.Edit();
  refs.vorwert = target;
  if (target) {
    // Both marks speak of an earlier target that went away, so they end as soon as a new one is
    // held.
    refs.vorwertGone = refs.vorwertTold = false;
    korvel::itemlinks::Watch(target, this, &ZRLVLeistungsItem::LinkTargetGone);
  }
}

// Works like HoldVorwert for the original item; this link has no told mark to reset.
void ZRLVLeistungsItem::HoldOrgLeist(ZRLVLeistungsItem* target) {
  ZRLVLeistungsItem* held = m_rareRefs->orgLeist;
  if (held == target) return;
  korvel::itemlinks::Unwatch(held, this);
  RareRefs& refs = m_rareRefs.Edit();
  refs.orgLeist = target;
  if (target) {
    refs.orgLeistGone = false;
    korvel::itemlinks::Watch(target, this, &ZRLVLeistungsItem::LinkTargetGone);
  }
}

// Callback given to Watch, run when an item linked to from `holder` goes away. The pointer is
// replaced by the item's key. With rowStays true the gone mark stays false, so the item may be
// looked up again by that key; with false the mark is set and the key is only kept for saving.
void ZRLVLeistungsItem::LinkTargetGone(void* holder, const ZRPersistent* target, bool rowStays) {
  auto* self = static_cast<ZRLVLeistungsItem*>(holder);
  if (!self->m_rareRefs.Exists()) return;
  RareRefs& refs = self->m_rareRefs.Edit();
  // The key of the item stays: a save writes it as it was. An item never
  // stored leaves no key; a deleted one leaves a key that is not looked up.
  const ZRPObjId& key = target->GetObjId();
  if (refs.vorwert == target) {
    refs.vorwert = nullptr;
    // An invalid key belongs to an item that was not stored; it does not overwrite the key this
    // item already has.
    if (korvel::pid::IsValid(key)) refs.vorwertRefId = key;
    refs.vorwertGone = !rowStays;
    self->VorwertGone();
  }
  // Tested separately and not as an alternative, because one item can be both the previous value
  // and the original item.
  if (refs.orgLeist == target) {
    refs.orgLeist = nullptr;
    if (korvel::pid::IsValid(key)) refs.orgLeistRefId = key;
    refs.orgLeistGone = !rowStays;
  }
}

// Copies the construction kinds with their ids, which are parallel lists, and the status values.
// The dropped trees are left out: the destructor deletes them, so sharing them would free the same
// tree twice.
void ZRLVLeistungsItem::CopyListsFrom(const ZRLVLeistungsItem& other) {
  const Lists& from = other.m_lists.Get();
  // Nothing to take and nothing to clear: no part is made.
  if (!m_lists.Exists() && from.bauartArr.GetSize() == 0 && from.statusList.GetSize() == 0) return;
  Lists& to = m_lists.Edit();
  to.bauartArr = from.bauartArr;
  to.bauartIds = from.bauartIds;
  to.statusList = from.statusList;
}

ZRModelObject* ZRLVLeistungsItem::Dup() const { return new ZRLVLeistungsItem(*this); }

// Returns one shared record for each combination of count and tables, so that an item carries a
// single pointer in place of four values. Tables are compared by address, not by content: equal
// tables at two addresses give two kinds.
const ZRLVLeistungsItem::FlagKind* ZRLVLeistungsItem::FlagKindOf(int count, ZRFlagDefinitionTable definitions,
                                                                  ZRFlagNameTable namesExtern,
                                                                  ZRFlagNameTable namesIntern) {
  // A handful of kinds: a search through them is cheaper than a map. The
  // records never move, as items point to them.
  // They are never freed: an item may still be destroyed while the process ends.
  static std::mutex mutex;
  static auto* const kinds = new std::deque<FlagKind>;
  // Held across both the search and the insertion. Otherwise two threads could each miss the same
  // kind and add it twice.
  const std::lock_guard<std::mutex> lock(mutex);
  for (const FlagKind& kind : *kinds)
    if (kind.count == count && kind.definitions == definitions && kind.namesExtern == namesExtern &&
        kind.namesIntern == namesIntern)
      return &kind;
  return &kinds->emplace_back(FlagKind{count, definitions, namesExtern, namesIntern});
}

// Makes a fresh array filled with the kind's defaults. Without definitions, or with a negative
// count, the array stays null and the flag functions treat the item as having no flags.
// KeepFlagsText comes before the delete, because the KENNZ text may exist only in the old array.
void ZRLVLeistungsItem::AllocateFlags() {
  KeepFlagsText();
  delete[] m_flagArray;
  m_flagArray = nullptr;
  if (!FlagDefinitions() || m_flagKind->count < 0) return;
  const int count = m_flagKind->count;
  // One byte more than the count, for the terminator: a kind with 3 flags gets 4 bytes. The array
  // is read with strlen elsewhere, so it must end in NUL.
  m_flagArray = new char[static_cast<size_t>(count) + 1];
  std::memset(m_flagArray, 0, static_cast<size_t>(count) + 1);
  InitializeFlagArray();
}

// Puts the members into their starting state: the factor m_ATF is 1, counters and marks are 0.
// Constructors call this function directly, and code that takes over data from a source must do so
// afterwards.
void ZRLVLeistungsItem::InitMembers() {
  m_einheitPtr.SetOwner(this);
  if (m_sourceEinheit) m_sourceEinheit->SetOwner(this);
  // What Initialize sets, without the virtual call of a kind under construction.
  m_abgleich = 0;
  m_realKostenAnsatzTree = nullptr;
  m_virtualKostenAnsatzTree = nullptr;
  m_ATF = ZRNumber(1);
  m_modifiedPUNR = false;
  m_diffPUNR = 0;
  m_rare.Assign(&RareValues::importAAF, ZRNumber());
  m_numOfItemUsingPreOrder = 0;
}

void ZRLVLeistungsItem::Initialize() {
  ZRLVItem::Initialize();
  InitMembers();
}

// Resets less than InitMembers does: the flags return to their defaults and the cached LV is
// dropped, while this body leaves m_ATF and m_diffPUNR as they are.
void ZRLVLeistungsItem::ReInitialize() {
  ZRLVItem::ReInitialize();
  InitializeFlagArray();
  m_realKostenAnsatzTree = nullptr;
  m_virtualKostenAnsatzTree = nullptr;
  m_abgleich = 0;
  m_modifiedPUNR = false;
  m_numOfItemUsingPreOrder = 0;
  // The item may come under another LV after this, so the next GetLv has to walk the tree again.
  m_lvCache = nullptr;
}

// ---------------------------------------------------------------------------
// Copy: the source's data, through the setters

void ZRLVLeistungsItem::Copy(ZRLVLeistungsItem& source) {
  SetVorwertPtr(source.GetVorwert(), 1);
  SetOrdnungsZahl(source.GetOrdnungsZahl());
  SetKurzText(source.GetKurzText());
  SetLangTextAsCompressed(source.GetLangTextCompressed());
  SetInfoTextAsCompressed(source.GetInfoTextCompressed());
  SetFiltInfoText(source.GetFiltInfoText());
  m_ATF = source.GetATF();
  SetTextForStLB(source.GetTextForStLB());
  const Lists& sourceLists = source.m_lists.Get();
  for (int i = 0; i < sourceLists.bauartArr.GetSize(); ++i) {
    // Appends to whatever is already there and does not clear the list first. The id is taken
    // along with the pointer; AddBauart would store a null id in its place.
    Lists& lists = m_lists.Edit();
    lists.bauartArr.Add(sourceLists.bauartArr.GetAt(i));
    lists.bauartIds.push_back(sourceLists.bauartIds[static_cast<std::size_t>(i)]);
  }
  SetBemerkung(source.GetBemerkung());
  m_aenderung = source.m_aenderung;
  m_bearbeiter = source.m_bearbeiter;
  if (ZRLV* lv = source.GetLv(0)) {
    // The project of the source LV names where the item came from.
    ZRProjekt* project = lv->GetProject();
    if (project && project->GetDatabase()) EditSupply().m_sourcePrjBez = project->GetDatabase()->GetDatabaseName();
  }
  // The copy remembers when its source was last changed. Later edits move m_aenderung of the copy,
  // while this date stays.
  m_sourceDate = source.m_aenderung;
  m_rare.AssignFrom(&RareValues::sourceMenge, source.m_rare);
  AssignSourceEinheit(source.GetSourceEinheit());
  if (m_supply || source.m_supply) EditSupply().m_sourceRegion = source.GetSupply().m_sourceRegion;
  m_rare.AssignFrom(&RareValues::ektSummeAngebot, source.m_rare);
  // The link to the time schedule is not taken over. Pointer and id are cleared together, since a
  // remaining id would still count as a reference.
  if (m_rareRefs.Exists()) {
    m_rareRefs.Edit().tsItem = nullptr;
    m_rareRefs.Edit().tsItemRefId = korvel::pid::Null();
  }
  CopyDatanorm(source, false);
  m_freeString = source.m_freeString;
  m_rare.AssignFrom(&RareValues::freeNumber, source.m_rare);
  m_rare.AssignFrom(&RareValues::freeNumberTRW, source.m_rare);
}

// With onlyEmpty, fields that already hold text are kept: a target with a supplier number but no
// EAN gets just the EAN. Without it every field is replaced, also by an empty text, and the
// comparison state and its date follow.
void ZRLVLeistungsItem::CopyDatanorm(ZRLVLeistungsItem& source, bool onlyEmpty) {
  // Members are assigned directly: nothing is marked, nothing fired.
  auto take = [&](ZRString SupplyTexts::*member, const ZRString& value) {
    if (onlyEmpty && !(GetSupply().*member).IsEmpty()) return;
    // An empty value is not worth making the supply part for. When the part exists, the empty
    // value is written, so that an old text is cleared.
    if (m_supply || !value.IsEmpty()) EditSupply().*member = value;
  };
  take(&SupplyTexts::m_lieferantenNr, source.GetLieferantenNr());
  take(&SupplyTexts::m_lieferantenName, source.GetLieferantenName());
  take(&SupplyTexts::m_lieferantenArtNr, source.GetLieferantenArtNr());
  take(&SupplyTexts::m_dinText, source.GetDINText());
  take(&SupplyTexts::m_sapWG, source.GetSapWG());
  take(&SupplyTexts::m_sapMatNr, source.GetSapMatNr());
  take(&SupplyTexts::m_bukrWerkLgort, source.GetBukrWerkLgort());
  take(&SupplyTexts::m_eanNr, source.GetEANNr());
  // Filling only the empty fields is no take-over of the source's state.
  if (!onlyEmpty) {
    m_abgleich = source.m_abgleich;
    m_aktDatum = source.GetAktDatum();
  }
}

// ---------------------------------------------------------------------------
// queries

ZRLV* ZRLVLeistungsItem::GetLv(int cache) const {
  if (m_lvCache) return m_lvCache;
  const bool group = IsLVItemGroup() != 0;
  if (group) {
    // A group's LV is that of its item root, as it is for every group above
    // it: the walk up stops at the first group that knows its LV, and a walk
    // that keeps its answer leaves it with every group it passed (a chain
    // of nested groups is walked once, not once per level).
    std::vector<const ZRLVLeistungsItem*> passed;
    // With groups G1 > G2 > G3 below the root, a caching call on G3 passes G2 and G1 and stores
    // the LV in all three. A later call on a new group below G2 stops at G2.
    const ZRLVItem* item = this;
    ZRLV* lv = nullptr;
    bool known = false;
    while (item->HasParent()) {
      const ZRLVItem* parent = FromNode(item->GetParent());
      if (!parent) break;  // a GLD parent without loaded item: the root is here
      item = parent;
      if (parent->IsLVItemGroup())
        if (auto* above = korvel::FastCast<const ZRLVLeistungsItem*>(parent)) {
          if (above->m_lvCache) {
            lv = above->m_lvCache;
            known = true;
            break;
          }
          if (cache) passed.push_back(above);
        }
    }
    if (!known) {
      // The topmost item reached is not an LV root, so the group hangs in a detached tree. Nothing
      // is cached on the way out.
      if (!item->IsLVItemRoot()) return nullptr;
      // When the walk did not move, calling GetLv on the item would be this same call again, so
      // the answer is null.
      lv = item == this ? nullptr : item->GetLv(0);
    }
    if (lv && cache) {
      m_lvCache = lv;
      for (const ZRLVLeistungsItem* g : passed) g->m_lvCache = lv;
    }
    return lv;
  }
  ZRLVItem* root = IsVirtualGLDContainerItem() ? GetRoot() : GetOrigLVRoot();
  if (!root || !root->IsLVItemRoot()) return nullptr;
  // The LV root answers its LV itself (it has no parent above it).
  ZRLV* lv = root == this ? nullptr : root->GetLv(0);
  if (lv && cache) m_lvCache = lv;
  return lv;
}

// Asks the original LV root directly and neither reads nor fills the cached LV. The answer is 0
// when there is no root or no LV.
long ZRLVLeistungsItem::GetLvType() const {
  ZRLVItem* root = GetOrigLVRoot();
  if (!root || !root->IsLVItemRoot()) return 0;
  ZRLV* lv = root->GetLv(0);
  return lv ? lv->GetLvType() : 0;
}

// An item without children, text positions aside, is decided by its own cost-estimate tree;
// otherwise a single child that refuses is enough to refuse the whole. Null children are passed
// over.
int ZRLVLeistungsItem::IsDeletable() {
  if (!HasChildsIgnoringTextpos()) {
    return (!m_realKostenAnsatzTree || m_realKostenAnsatzTree->IsDeletable()) ? 1 : 0;
  }
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (child && !child->IsDeletable()) return 0;
  }
  return 1;
}

ZRString ZRLVLeistungsItem::GetObjectInfo() const {
  ZRString text;
  text.Format("%s,\t{%08lx}OZ=", GetClassName(),
              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFFFFu));
  return text + GetOrdnungsZahl() + " - " + GetKurzText();
}

// An item that belongs to no LV yet may be changed freely; this lets constructors and Copy use the
// setters.
bool ZRLVLeistungsItem::IsModifyAllowedGroupOrPosition() {
  ZRLV* lv = GetLv(0);
  return !lv || lv->IsModifyAllowed(0) != 0;
}

// Fills `key` and tells by the result where it came from: 1 means the item has a key of its own, 0
// that it was inherited or is the default. If the item has none and its parent answers "K1", `key`
// becomes "K1" and the result is 0. For an internal position the key is left empty.
int ZRLVLeistungsItem::GetKeyVTW(ZRString& key) {
  if (IsLVItemInternPosition()) {
    key.Empty();
    return 0;
  }
  key = GetKeyVTW();
  if (!key.IsEmpty()) return 1;
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    key = p->GetKeyVTW();
    if (!key.IsEmpty()) return 0;
    if (!p->HasParent()) break;
  }
  key = korvel::currency::GetBOKeyVTW();
  return 0;
}

ZRUnit* ZRLVLeistungsItem::GetEinheit() {
  // A group in the active breakdown structure has the unit of its GLD group.
  if (IsLVItemGroup()) {
    if (auto* g = dynamic_cast<ZRGLDGroupItem*>(GetGLDItem())) return g->GetEinh();
  }
  return m_einheitPtr.Get();
}

void ZRLVLeistungsItem::SetEinheit(ZRUnit* unit) {
  // Compares with the item's own reference and not with GetEinheit, which for a group may answer
  // the unit of its GLD group.
  if (unit == m_einheitPtr.Get() || !IsModifyAllowedGroupOrPosition()) return;
  m_einheitPtr = unit;
  SetModified(1);
}

void ZRLVLeistungsItem::KeepUnresolvedEinheit() {
  // Taken by value before Get() is called below, since the value is needed after a look-up that
  // fails.
  const ZRPObjId id = m_einheitPtr.GetObjId();
  // The failed look-up forgets the id (it is not asked for again); the row keeps it.
  if (!korvel::pid::IsValid(id) || m_einheitPtr.Get()) return;
  ZRDataExchange::KeepStoredCell(this, "LVLEIST", "EINHREF", ZRDataExchange::BlobCell(&id, 10),
                                 ZRDataExchange::ReadAsNull());
}

// Answers the item's own schedule item, or else that of the nearest parent that has one.
ZRTimeScheduleItem* ZRLVLeistungsItem::GetTsItemPtr() {
  if (HasTsItemPtr()) return m_rareRefs->tsItem;
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (p->HasTsItemPtr()) return p->GetTsItemPtr();
    if (!p->HasParent()) break;
  }
  return nullptr;
}

void ZRLVLeistungsItem::SetTsItemPtr(ZRTimeScheduleItem* item) {
  const RareRefs& refs = m_rareRefs.Get();
  // Null is still a change while an id is left. If an id was read and its item not loaded, pointer
  // and argument are both null, yet the call goes on, clears the id and marks the item. Text
  // positions take no schedule item.
  if (IsLVItemTextPosition() || (item == refs.tsItem && (item || korvel::pid::IsNull(refs.tsItemRefId)))) return;
  RareRefs& edit = m_rareRefs.Edit();
  edit.tsItem = item;
  edit.tsItemRefId = korvel::pid::Null();
  SetModified(1);
}

ZRNumber ZRLVLeistungsItem::GetAngebotsEktSumme() { return m_rare->ektSummeAngebot.GetValue(); }

ZRNumber ZRLVLeistungsItem::GetAngebotsEktSummeKAW() {
  const ZRCurrencyNumber& sum = m_rare->ektSummeAngebot;
  return korvel::currency::ConvertToKAW(sum.GetValue(), sum.GetCurrency());
}

// The amount is taken to be in the KAW currency and is stored with that key.
// GetAngebotsEktSummeKAW converts from whatever currency is stored with the sum.
void ZRLVLeistungsItem::SetAngebotsEktSumme(const ZRNumber& sum) {
  m_rare.Assign(&RareValues::ektSummeAngebot, ZRCurrencyNumber(sum, theCurrencyConversionManager.GetBOKeyKAW()));
  SetModified(1);
}

// Only the leaves are asked; an item with children answers true as soon as one service item below
// it does.
bool ZRLVLeistungsItem::HasKASNuPosRef() {
  const int n = GetNumChilds();
  if (n == 0) return IsNuPosRef() != 0;
  for (int i = 0; i < n; ++i) {
    auto* child = dynamic_cast<ZRLVLeistungsItem*>(GetChildItemAt(i));
    if (child && child->HasKASNuPosRef()) return true;
  }
  return false;
}

// Takes ownership of `root`. The replaced tree is parked until the destructor runs. Passing the
// current tree has to return early: it would otherwise be both parked and current, and be deleted
// twice.
void ZRLVLeistungsItem::SetKostenAnsatzTree(ZRLVKostenAnsatzItem* root) {
  if (root == m_realKostenAnsatzTree) return;
  // The old tree's lines may be rows that the LV's line aggregate still holds;
  // freeing them now would leave it pointing at freed lines.
  if (m_realKostenAnsatzTree) m_lists.Edit().droppedTrees.push_back(m_realKostenAnsatzTree);
  m_realKostenAnsatzTree = root;
}

// Hands the tree and the duty to delete it to the caller. The item forgets it, so neither the
// destructor nor a later SetKostenAnsatzTree touches it.
ZRLVKostenAnsatzItem* ZRLVLeistungsItem::ReleaseKostenAnsatzTree() {
  return std::exchange(m_realKostenAnsatzTree, nullptr);
}

ZRLVLeistungsItem* ZRLVLeistungsItem::GetNextViewItem() { return dynamic_cast<ZRLVLeistungsItem*>(FromNode(GetNext())); }

// ---------------------------------------------------------------------------
// plain setters

void ZRLVLeistungsItem::SetOrdnungsZahl(const ZRString& oz) {
  if (oz == m_OZ || !IsModifyAllowedGroupOrPosition()) return;
  m_OZ = oz;
  SetModified(1);
}
// The text setters live with the other text operations (ZRLVLeistungsItemTexts.cpp).
void ZRLVLeistungsItem::SetTextForStLB(const ZRString& text) { SetSupplyText(&SupplyTexts::m_stLB, text); }

// Every text of the part has to be in this list. A text member added to SupplyTexts but not here
// would let a part that holds only that text pass as empty.
bool ZRLVLeistungsItem::SupplyTexts::IsEmpty() const {
  for (const ZRString* text : {&m_stLB, &m_matNr, &m_warenGrp, &m_matBezeichnung, &m_matNralt, &m_sourcePrjBez,
                               &m_sourceRegion, &m_lieferantenNr, &m_lieferantenName, &m_lieferantenArtNr,
                               &m_dinText, &m_sapWG, &m_sapMatNr, &m_bukrWerkLgort, &m_eanNr})
    if (!text->empty()) return false;
  return true;
}

// Without a part of its own the item answers one empty object shared by all items. A reference
// taken from here does not follow a later EditSupply, which makes a new part.
const ZRLVLeistungsItem::SupplyTexts& ZRLVLeistungsItem::GetSupply() const {
  static const SupplyTexts kNone;
  return m_supply ? *m_supply : kNone;
}

ZRLVLeistungsItem::SupplyTexts& ZRLVLeistungsItem::EditSupply() {
  if (!m_supply) m_supply = std::make_unique<SupplyTexts>();
  return *m_supply;
}
void ZRLVLeistungsItem::SetBemerkung(const ZRString& text) { SetA(m_bemerkung, text); }

// Sets or clears the previous value; a nonzero `flag` marks the item as modified. The item itself
// and anything that is not a position are ignored without a message.
void ZRLVLeistungsItem::SetVorwertPtr(ZRLVLeistungsItem* vorwert, int flag) {
  if (vorwert == this) return;  // an item is never its own previous value
  if (vorwert && !vorwert->IsLVItemPosition()) return;  // only positions are previous values
  // A reference set or dropped replaces one read by id and not loaded yet.
  if (!m_rareRefs->vorwert && korvel::pid::IsValid(m_rareRefs->vorwertRefId)) {
    RareRefs& refs = m_rareRefs.Edit();
    refs.vorwertRefId = korvel::pid::Null();
    refs.vorwertGone = refs.vorwertTold = false;
    if (!vorwert && flag) SetModified(1);
  }
  if (m_rareRefs->vorwert == vorwert) return;
  HoldVorwert(vorwert);
  if (flag) SetModified(1);
}

void ZRLVLeistungsItem::SetSourceEinheit(ZRUnit* unit) {
  if (unit == GetSourceEinheit()) return;
  AssignSourceEinheit(unit);
  SetModified(1);
}

// Assigns without marking the item, for the copy operations; SetSourceEinheit adds the mark. The
// association is made with the first real unit, so null on an item without one allocates nothing.
void ZRLVLeistungsItem::AssignSourceEinheit(ZRUnit* unit) {
  if (!m_sourceEinheit) {
    if (!unit) return;
    m_sourceEinheit = std::make_unique<ZRDbAssoc<ZRUnit>>(this);
  }
  *m_sourceEinheit = unit;
}

void ZRLVLeistungsItem::SetSourceDate(const ZRDate& v) {
  if (!(v == m_sourceDate.Get())) {
    m_sourceDate = v;
    SetModified(1);
  }
}

void ZRLVLeistungsItem::SetAenderungsDatum(const ZRDate& v) {
  if (!(v == m_aenderung.Get())) {
    m_aenderung = v;
    SetModified(1);
  }
}

void ZRLVLeistungsItem::SetAktDatum(const ZRDate& v) {
  if (!(v == m_aktDatum.Get())) {
    m_aktDatum = v;
    SetModified(1);
  }
}

void ZRLVLeistungsItem::SetAbgleich(bool on) {
  const int v = on ? 1 : 0;
  if (v != m_abgleich) {
    m_abgleich = v;
    SetModified(1);
  }
}

void ZRLVLeistungsItem::SetFreeNumber(const ZRFormulaNumber& v) {
  korvel::RequireCalculable(v, "free number", "ZRLVLeistungsItem", "SetFreeNumber");
  if (v != m_rare->freeNumber) {
    m_rare.Edit().freeNumber = v;
    SetModified(1);
  }
}

void ZRLVLeistungsItem::SetFreeNumberTRW(const ZRFormulaCurrencyNumber& v) {
  if (v != m_rare->freeNumberTRW) {
    m_rare.Edit().freeNumberTRW = v;
    SetModified(1);
  }
}

// ---------------------------------------------------------------------------
// construction-kind references

ZRLVLeistungsItem* ZRLVLeistungsItem::BauartSource() {
  ZRLVLeistungsItem* item = this;
  // Follow previous values while the current item takes its values from one;
  // the step limit guards against a cycle of references.
  for (int steps = 0; steps < 1000 && item->GetVorwert() && item->IsVorwertReferenced(); ++steps)
    item = item->GetVorwert();
  return item;
}

// Pointers and ids are parallel lists and have to change together. A kind given as a pointer
// starts with a null id. The changing functions work on this item's own list, while GetNumBauarten
// and GetBauart read the list of BauartSource, so an added kind may not show up there.
void ZRLVLeistungsItem::AddBauart(ZRPMSItem* item) {
  Lists& lists = m_lists.Edit();
  lists.bauartArr.Add(item);
  lists.bauartIds.push_back(korvel::pid::Null());
  SetModified(1);
}

// An index outside the list appends: with 2 entries, index 1 inserts before the second one, and
// index 2 or -1 adds a third.
int ZRLVLeistungsItem::InsertBauart(int index, ZRPMSItem* item) {
  Lists& lists = m_lists.Edit();
  if (index >= 0 && index < lists.bauartArr.GetSize()) {
    lists.bauartArr.InsertAt(index, item);
    lists.bauartIds.insert(lists.bauartIds.begin() + index, korvel::pid::Null());
  } else {
    lists.bauartArr.Add(item);
    lists.bauartIds.push_back(korvel::pid::Null());
  }
  SetModified(1);
  return 1;
}

int ZRLVLeistungsItem::SetBauart(int index, ZRPMSItem* item) {
  if (index < 0 || index >= m_lists->bauartArr.GetSize()) return 0;
  Lists& lists = m_lists.Edit();
  lists.bauartArr.SetAt(index, item);
  // The old id named the replaced item and must not survive beside the new pointer.
  lists.bauartIds[static_cast<std::size_t>(index)] = korvel::pid::Null();
  return 1;
}

int ZRLVLeistungsItem::RemoveBauart(int index) {
  if (index < 0 || index >= m_lists->bauartArr.GetSize()) return 0;
  Lists& lists = m_lists.Edit();
  lists.bauartArr.RemoveAt(index);
  lists.bauartIds.erase(lists.bauartIds.begin() + index);
  SetModified(1);
  return 1;
}

// Removes the first match; if the same kind is listed twice, the second entry stays.
int ZRLVLeistungsItem::RemoveBauart(ZRPMSItem* item) {
  const ZRPtrArray<ZRPMSItem*>& kinds = m_lists->bauartArr;
  for (int i = 0; i < kinds.GetSize(); ++i) {
    if (kinds.GetAt(i) == item) return RemoveBauart(i);
  }
  return 0;
}

int ZRLVLeistungsItem::GetNumBauarten() { return BauartSource()->m_lists->bauartArr.GetSize(); }

ZRPMSItem* ZRLVLeistungsItem::GetBauart(int index) {
  const ZRPtrArray<ZRPMSItem*>& kinds = BauartSource()->m_lists->bauartArr;
  if (index < 0 || index >= kinds.GetSize()) return nullptr;
  return kinds.GetAt(index);
}

// ---------------------------------------------------------------------------
// flags

bool ZRLVLeistungsItem::IsFlagsText(const ZRString& text) const {
  return m_flagArray && text.size() == static_cast<std::size_t>(FlagCount()) &&
         std::memcmp(text.data(), m_flagArray, text.size()) == 0;
}

// Drops the stored text when it equals the flags character for character, which saves one string
// per item. From then on the array is the only copy of the text, so KeepFlagsText must be called
// before the array changes.
void ZRLVLeistungsItem::ShareFlagsTextWithFlags() {
  if (m_flagsTextIsFlags || !m_flagArray) return;
  if (!IsFlagsText(m_flagsDataExchange.Get())) return;
  m_flagsDataExchange.Empty();
  m_flagsTextIsFlags = true;
}

// The gate for the flag functions that take an index: a non-null answer means that the array
// exists and that the index lies within the count. They read or write m_flagArray[index] on the
// strength of it.
const char* ZRLVLeistungsItem::GetFlagDefinition(int index) const {
  if (!m_flagArray || !m_flagKind->definitions || index < 0 || index >= m_flagKind->count) return nullptr;
  return m_flagKind->definitions[index];
}

void ZRLVLeistungsItem::InitializeFlagArray() {
  if (!m_flagArray) return;
  KeepFlagsText();
  int i = 0;
  if (ZRFlagDefinitionTable definitions = m_flagKind->definitions) {
    const int count = m_flagKind->count;
    // Character 1 of a definition is the default value and the characters from 2 on are the named
    // values; character 0 is not read here. In "X0AB" the default is '0', and 'A' and 'B' are the
    // named values. Definitions need at least two characters.
    for (; i < count && definitions[i]; ++i) m_flagArray[i] = definitions[i][1];
  }
  // The filled part ends at the count or at the first missing definition. If the third of 5 is
  // null, the flag string is two characters long.
  m_flagArray[i] = '\0';
}

// Replaces all flags at once, and only by a text of exactly the current length; otherwise the
// array stays as it is. The item is not marked as modified.
bool ZRLVLeistungsItem::SetFlagArray(const ZRString& text) {
  if (!m_flagArray || text.GetLength() != static_cast<int>(std::strlen(m_flagArray))) return false;
  // Characters are never NUL inside the array: a NUL would cut it short.
  if (text.find('\0') != std::string::npos) return false;
  KeepFlagsText();
  std::memcpy(m_flagArray, text.data(), text.size());
  return true;
}

int ZRLVLeistungsItem::SetFlag(int index, int value) {
  const char* def = GetFlagDefinition(index);
  if (!def) return 0;
  // 0 and 1 stand for the characters '0' and '1', other values for the character with that code:
  // 65 sets 'A'.
  const char c = value == 0 ? '0' : value == 1 ? '1' : static_cast<char>(value);
  // strchr also finds the terminating NUL, so a NUL has to be refused beforehand. The value 256,
  // for example, becomes NUL through the cast to an eight-bit char.
  if (c == '\0' || !std::strchr(def + 1, c)) return 0;
  if (m_flagArray[index] != c) {
    KeepFlagsText();
    m_flagArray[index] = c;
    SetModified(1);
  }
  return 1;
}

// Like SetFlag for a character, but without marking the item: a flag the program works out itself
// is no edit by the user.
void ZRLVLeistungsItem::SetDeterminedFlag(int index, char c) {
  const char* def = GetFlagDefinition(index);
  if (!def || !m_flagArray || c == '\0' || !std::strchr(def + 1, c) || m_flagArray[index] == c) return;
  KeepFlagsText();
  m_flagArray[index] = c;
}

// The reverse of SetFlag; 0xFF means that there is no such flag. The cast to unsigned char keeps
// characters above 127 from turning into negative numbers.
int ZRLVLeistungsItem::GetFlag(int index) const {
  if (!GetFlagDefinition(index)) return 0xFF;
  const char c = m_flagArray[index];
  if (c == '0') return 0;
  if (c == '1') return 1;
  return static_cast<unsigned char>(c);
}

ZRString ZRLVLeistungsItem::GetFlagName(int index, char c, bool internal) const {
  const char* def = GetFlagDefinition(index);
  if (!def || c == '\0') return {};
  // Searches from character 2 on, so the default at position 1 has a name only if it is listed
  // again among the named values.
  const char* pos = std::strchr(def + 2, c);
  if (!pos) return {};
  const int k = static_cast<int>(pos - (def + 2));
  ZRFlagNameTable table = internal ? m_flagKind->namesIntern : m_flagKind->namesExtern;
  if (!table || !table[index]) return {};
  const char* const* names = table[index];
  // Entries are aligned with the allowed characters; the closing entry answers
  // for a character without an entry of its own.
  int j = 0;
  while (j < k && names[j] && names[j + 1]) ++j;
  return names[j] ? ZRString(names[j]) : ZRString();
}

// '0' and '1' become "F" and "T" before the name table is asked, so names given for them there are
// not used here.
ZRString ZRLVLeistungsItem::GetFlagExtern(int index) const {
  if (!GetFlagDefinition(index)) return {};
  const char c = m_flagArray[index];
  if (c == '0') return "F";
  if (c == '1') return "T";
  return GetFlagName(index, c, false);
}

// Writes entry i for the i-th named value, with an empty text where no name is found, so that
// positions keep matching the definition. The list is not cleared first.
void ZRLVLeistungsItem::GetAllFlagDescriptions(int index, ZRSColl<ZRString>& list, int internal) const {
  const char* def = GetFlagDefinition(index);
  if (!def) return;
  const int n = static_cast<int>(std::strlen(def + 2));
  for (int i = 0; i < n; ++i) list.SetAtGrow(i, GetFlagName(index, def[2 + i], internal != 0));
}

// ---------------------------------------------------------------------------
// mark string

ZRString ZRLVLeistungsItem::GetKennzeichenString() {
  ZRLV* lv = GetLv(0);
  if (!lv) return {};
  ZRString out;
  auto append = [&](const ZRString& part) {
    if (!out.IsEmpty()) out += "-";
    out += part;
  };
  for (int i = 0; i < FlagCount(); ++i) {
    if (!IsValidFlagState(i, lv)) continue;
    // The previous-value factor kinds (ids 23 and 32) are no marks.
    if (i == 23 || (IsLVItemInternPosition() && i == 4)) continue;
    const ZRString name = GetFlagName(i, MarkFlagChar(i), false);
    if (name.IsEmpty()) continue;
    if (name == "NR" && !GetVorwert()) continue;
    append(name);
  }
  if (IsLangTextExisting()) {
    // The two Determine calls bring the TEA and TEB state up to date before it is queried.
    DetermineLangTextTEAExisting();
    DetermineLangTextTEBExisting();
    const bool a = IsLangTextTEAExisting(), b = IsLangTextTEBExisting();
    append(a && b ? "LT:A-LT:B" : a ? "LT:A" : b ? "LT:B" : "LT");
  }
  if (IsInfoTextExisting()) append("IT");
  return out;
}

// ---------------------------------------------------------------------------
// alternatives and reporting

int ZRLVLeistungsItem::HasAlternativParent() {
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    auto* s = dynamic_cast<ZRLVLeistungsItem*>(p);
    if (s && s->GetPositionsArt1() == "A") return 1;
    if (!p->HasParent()) break;
  }
  return 0;
}

// Climbs from an internal position inside an order LV and answers 1 when an internal position
// above it has to be reported. The first ordinary position ends the search with 0, as it closes
// the nest of internal positions.
int ZRLVLeistungsItem::IsIPosMeldungOberhalb() {
  ZRLV* lv = GetLv(0);
  if (!lv || !lv->IsAuftragsLV() || !IsLVItemInternPosition() || IsLVItemTextPosition()) return 0;
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (p->IsLVItemInternPosition()) {
      auto* s = dynamic_cast<ZRLVLeistungsItem*>(p);
      if (s && s->IsLEmeldepflichtig(0, 1)) return 1;
    } else if (p->IsLVItemPosition()) {
      return 0;
    }
    if (!p->HasParent()) break;
  }
  return 0;
}

// True for an item with a supplement whose status is not yet the settled one; an item without a
// supplement is not pending.
bool ZRLVLeistungsItem::IsPendingSupplement() {
  ZRLVNachtragItem* n = GetNachtragItem();
  return n && n->GetStatus() != kNachtragSettled;
}

bool ZRLVLeistungsItem::MustHideGP(MengenTyp qt) {
  if (qt != 4) return false;
  ZRLV* lv = GetLv(0);
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  return !IsPartOfGesamtsummePreise(calc, 1, 4, 1, 1, 1, 0);
}

// The price is bracketed when it does not count in the total, when a group above has flag 48 set,
// or when a supplement is pending. Internal positions skip the first two tests, and quantity type
// 4 skips the last.
bool ZRLVLeistungsItem::MustBracketGP(MengenTyp qt, int b) {
  ZRLV* lv = GetLv(0);
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  if (!IsLVItemInternPosition()) {
    if (!IsPartOfGesamtsummePreise(calc, 1, qt, 1, b, 0, 0)) return true;
    for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
      auto* s = dynamic_cast<ZRLVLeistungsItem*>(p);
      if (s && p->IsLVItemGroup() && s->GetFlag(48) == 1) return true;
      if (!p->HasParent()) break;
    }
  }
  return qt != 4 && IsPendingSupplement();
}

bool ZRLVLeistungsItem::MustBracketMehrMinder(MengenTyp qt, int b) {
  ZRLV* lv = GetLv(0);
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  if (!IsLVItemInternPosition() && !IsPartOfGesamtsummePreise(calc, 1, qt, 1, b, 0, 0)) return true;
  return qt != 4 && IsPendingSupplement();
}

bool ZRLVLeistungsItem::MustBracketGKT(MengenTyp qt, int b) {
  ZRLV* lv = GetLv(0);
  if (lv && lv->IsVorwertLV()) return false;
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  // The item whose supplement decides at the end. For an internal position under an active GLD it
  // becomes the nearest position above.
  ZRLVLeistungsItem* supplementItem = this;
  if (!IsLVItemInternPosition()) {
    if (!IsPartOfGesamtsummeKosten(calc, 1, qt, 1, b, 0, 0)) return true;
  } else {
    if (IsEntfaellt()) return true;
    if (lv && lv->GetActiveGLDPtr()) {
      if (!IsPartOfGesamtsummeKosten(calc, 1, qt, 1, 0, 0, 0)) return true;
      for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
        if (p->IsLVItemPosition()) {
          supplementItem = static_cast<ZRLVLeistungsItem*>(p);
          break;
        }
        if (!p->HasParent()) break;
      }
    }
  }
  // A pending supplement brackets the costs only in calculation mode 0, and not at all without an
  // LV.
  return supplementItem->IsPendingSupplement() && lv && lv->GetCalculationMode() == 0;
}

bool ZRLVLeistungsItem::MustBracketStd(int b) {
  ZRLV* lv = GetLv(0);
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  if (!IsLVItemInternPosition() || (lv && lv->GetActiveGLDPtr())) {
    const MengenTyp qt = lv ? lv->GetMengenTyp() : 0;
    if (!IsPartOfGesamtsummeKosten(calc, 1, qt, 1, b, 0, 0)) return true;
  }
  return IsPendingSupplement();
}

// ---------------------------------------------------------------------------
// status list

namespace {
ZRLVLeistungsItem* ServiceChild(ZRLVItem* item, int i) { return dynamic_cast<ZRLVLeistungsItem*>(item->GetChildItemAt(i)); }
}  // namespace

// Follows the first child down to a leaf and answers the length of its list, which speaks for the
// whole subtree as long as its leaves have lists of equal length. -1 means that the walk did not
// end at a service item.
int ZRLVLeistungsItem::GetNumStati() {
  ZRLVItem* item = this;
  while (item->HasChilds()) {
    ZRLVItem* first = FromNode(item->GetFirstChild());
    if (!first) return -1;
    item = first;
  }
  auto* leaf = dynamic_cast<ZRLVLeistungsItem*>(item);
  return leaf ? leaf->m_lists->statusList.GetSize() : -1;
}

// A leaf answers its stored value, or -1 for an invalid index. An item with children combines
// them: 0 as soon as one service child answers 0, otherwise 1. Children with 1 and 5 therefore
// give 1, children with 1 and 0 give 0.
int ZRLVLeistungsItem::GetStatus(int index) {
  const int n = GetNumChilds();
  if (n == 0) {
    const ZRSColl<int>& list = m_lists->statusList;
    return list.IsValidIndex(index) ? list.GetAt(index) : -1;
  }
  for (int i = 0; i < n; ++i) {
    ZRLVLeistungsItem* child = ServiceChild(this, i);
    if (child && child->GetStatus(index) == 0) return 0;
  }
  return 1;
}

// Values are stored in leaves only, so an item with children passes the call down and answers 1
// whatever the leaves did.
int ZRLVLeistungsItem::SetStatus(int index, int value) {
  const int n = GetNumChilds();
  if (n == 0) {
    if (!m_lists->statusList.IsValidIndex(index)) return 0;
    m_lists.Edit().statusList.SetAt(index, value);
    SetModified(1);
    return 1;
  }
  for (int i = 0; i < n; ++i)
    if (ZRLVLeistungsItem* child = ServiceChild(this, i)) child->SetStatus(index, value);
  return 1;
}

void ZRLVLeistungsItem::AddStatus(int value) {
  const int n = GetNumChilds();
  if (n == 0) {
    m_lists.Edit().statusList.Add(value);
    SetModified(1);
    return;
  }
  for (int i = 0; i < n; ++i)
    if (ZRLVLeistungsItem* child = ServiceChild(this, i)) child->AddStatus(value);
}

// On a leaf, an index outside the list appends, as in InsertBauart.
int ZRLVLeistungsItem::InsertStatus(int index, int value) {
  const int n = GetNumChilds();
  if (n == 0) {
    ZRSColl<int>& list = m_lists.Edit().statusList;
    if (index < 0 || index >= list.GetSize())
      list.Add(value);
    else
      list.InsertAt(index, value);
    SetModified(1);
    return 1;
  }
  // Every leaf applies the index to its own list (an item with children keeps none).
  for (int i = 0; i < n; ++i)
    if (ZRLVLeistungsItem* child = ServiceChild(this, i)) child->InsertStatus(index, value);
  return 1;
}

int ZRLVLeistungsItem::RemoveStatus(int index) {
  const int n = GetNumChilds();
  if (n == 0) {
    if (index < 0 || index >= m_lists->statusList.GetSize()) return 0;
    m_lists.Edit().statusList.RemoveAt(index);
    SetModified(1);
    return 1;
  }
  for (int i = 0; i < n; ++i)
    if (ZRLVLeistungsItem* child = ServiceChild(this, i)) child->RemoveStatus(index);
  SetModified(1);
  return 1;
}

void ZRLVLeistungsItem::InitializeStatus() {
  // The status values of a new item are set when the item tree pads the lists
  // on loading; here the subtree is only visited.
  if (!GetLv(0)) return;
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i)
    if (ZRLVLeistungsItem* child = ServiceChild(this, i)) child->InitializeStatus();
}

// ---------------------------------------------------------------------------
// PUNR marks

void ZRLVLeistungsItem::SetPUNRBit(int bit, bool on) {
  const int before = m_diffPUNR;
  m_diffPUNR = on ? (m_diffPUNR | bit) : (m_diffPUNR & ~bit);
  if (m_diffPUNR != before) SetModified(1);
}

// Confirming clears all marks at once; false does nothing and does not bring marks back.
void ZRLVLeistungsItem::SetPUNRModificationChecked(bool checked) {
  if (!checked || m_diffPUNR == 0) return;
  m_diffPUNR = 0;
  SetModified(1);
}
