// The extension record of a subcontractor position (NUPOSEXT).

#include "subcontract/ZRLVNuPosItemExt.h"

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRObjIdUtil.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNuPosItemExt, ZRPrjItem, 3676)

namespace {
constexpr const char* kExtTable = "NUPOSEXT";
}  // namespace

ZRLVNuPosItemExt::ZRLVNuPosItemExt() : m_nuLVPosItemZuordnungAggr(this), m_nuRueckBieter(this) { Initialize(); }

// Delegating first gives the new record its own link aggregate and bidder reference. Copy then
// brings over the mark and flags only: the position, the links and the returned data stay behind.
ZRLVNuPosItemExt::ZRLVNuPosItemExt(const ZRLVNuPosItemExt& other) : ZRLVNuPosItemExt() {
  Copy(const_cast<ZRLVNuPosItemExt&>(other));
}

// Takes more than Copy does: the position pointer and the returned bidder, info and cost come
// along as well.
ZRLVNuPosItemExt& ZRLVNuPosItemExt::operator=(const ZRLVNuPosItemExt& other) {
  if (this == &other) return *this;
  ZRPersistent::operator=(other);
  // The links stay the target's own: two records never own one link.
  m_posItem = other.m_posItem;
  m_nuKennzeichen = other.m_nuKennzeichen;
  m_nuFlags = other.m_nuFlags;
  m_rueckBieterArt = other.m_rueckBieterArt;
  m_nuRueckBieter = other.m_nuRueckBieter;
  m_nuRueckInfo = other.m_nuRueckInfo;
  m_rueckKostEinheit = other.m_rueckKostEinheit;
  return *this;
}

ZRLVNuPosItemExt::~ZRLVNuPosItemExt() = default;

void ZRLVNuPosItemExt::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short cid = ZRLVNuPosItemExt::ClassId();
  m_nuLVPosItemZuordnungAggr.HandleKeytabFor(dx, "ZRLVNuPosItemZuordnung", "m_nuLVPosItemPtr", nullptr, this,
                                             "m_nuLVPosItemZuordnungAggr");
  // The first column carries no value: written empty, never read.
  ZRString dummy;
  dx.Exchange(kExtTable, "DUMMY", "dummy", dummy, cid);
  // A damaged cell reads as empty and is told; the row and the links below it still load.
  korvel::codec::ExchangeKept(dx, kExtTable, "NUKENNZ", "m_nuKennzeichen", m_nuKennzeichen, m_nuKennzeichenKept, cid);
  korvel::codec::ExchangeKept(dx, kExtTable, "NUFLAG", "m_nuFlags", m_nuFlags, m_nuFlagsKept, cid);
  dx.Exchange(kExtTable, "RUECKINFO", "m_nuRueckInfo", m_nuRueckInfo, cid);
  m_nuRueckBieter.HandleKeytabThis(dx, kExtTable, "RUECKBIETREF", "ZRVergabeBieter", "m_nuRueckBieter", nullptr, this,
                                   cid);
  // For a bidder that is not real the reference above is empty, and this kind alone tells which
  // one it was.
  korvel::codec::ExchangeKept(dx, kExtTable, "RUECKBIETREFENUM", "m_rueckBieterArt", m_rueckBieterArt,
                              m_rueckBieterArtKept, cid);
  korvel::codec::ExchangeEncoded(dx, kExtTable, "RUECKKOSTEINH", "m_rueckKostEinheit", m_rueckKostEinheit, cid);
}

// Loads the extension an item refers to and lets the first item that gets it claim it. If item A
// has claimed a row and item B names the same one, B gets null, a message and unresolved set to
// true. The caller has to keep that flag with the item: once set, later calls return null at once,
// without another load or message.
ZRLVNuPosItemExt* ZRLVNuPosItemExt::Resolve(ZRDbAggr<ZRLVNuPosItemExt>& ref, ZRPersistent& item, bool& unresolved) {
  if (unresolved) return nullptr;
  // Read before Get, because a failed load clears the id and it is needed to restore the
  // reference.
  const ZRPObjId stored = ref.GetObjId();
  // A row that another item of the file names already (a damaged file) stays
  // that item's: this item takes no hold of it, so neither its edits nor its
  // deletion change the other's extension and links.
  const bool held = ref.GetDescription() && ref.GetDescription()->GetObject();
  // An item whose reference already holds its object has passed this check before. Without a valid
  // id or a database there is nothing to compare.
  if (!held && korvel::pid::IsValid(stored) && item.GetDbIdx() >= 0) {
    if (ZRDatabase* db = item.GetDatabase()) {
      auto* other = dynamic_cast<ZRLVNuPosItemExt*>(db->LookUp(stored));
      // A record that is unclaimed, or claimed by this same item, passes and is loaded normally
      // below.
      if (other && korvel::pid::IsValid(other->m_claimedBy) && !korvel::pid::Equal(other->m_claimedBy, item.GetObjId())) {
        unresolved = true;
        ZRUserMessage message;
        message.severity = 1;
        message.sender = "LVLEIST";
        message.text = "Row " + ZRString(korvel::pid::Hex(item.GetObjId())) +
                       " of table LVLEIST: column NUPOSREF names " + ZRString(korvel::pid::Hex(stored)) +
                       ", the row of table NUPOSEXT that row " + ZRString(korvel::pid::Hex(other->m_claimedBy)) +
                       " names as well; it stays with that row, the reference is kept as stored, and the "
                       "subcontracting links and marks of the item cannot be changed.";
        DeliverUserMessage(message);
        return nullptr;
      }
    }
  }
  ZRLVNuPosItemExt* ext = ref.Get();
  // The claim is written once and not replaced, so the order in which items resolve decides who
  // keeps a shared row.
  if (ext && korvel::pid::IsNull(ext->m_claimedBy)) ext->m_claimedBy = item.GetObjId();
  // No object and no valid id is no error: the item simply has no extension, and unresolved stays
  // false.
  if (ext || !korvel::pid::IsValid(stored)) return ext;
  // The failed load forgot the id: it is put back, and not asked for again.
  ref.SetObjId(stored);
  // Set before the message goes out, so a further call during delivery returns at once instead of
  // reporting again.
  unresolved = true;
  ZRUserMessage message;
  message.severity = 1;
  message.sender = "LVLEIST";
  message.text = "Row " + ZRString(korvel::pid::Hex(item.GetObjId())) +
                 " of table LVLEIST: column NUPOSREF names " + ZRString(korvel::pid::Hex(stored)) +
                 ", which no readable row of table NUPOSEXT holds; the reference is kept as stored, and the "
                 "subcontracting links and marks of the item cannot be changed.";
  DeliverUserMessage(message);
  return nullptr;
}

// Only reports; the caller does the refusing. Meant for a change attempted on an item whose
// reference Resolve could not follow.
void ZRLVNuPosItemExt::TellRefused(ZRPersistent& item) {
  ZRUserMessage message;
  message.severity = 1;
  message.sender = "LVLEIST";
  message.text = "Row " + ZRString(korvel::pid::Hex(item.GetObjId())) +
                 " of table LVLEIST: the subcontracting links and marks of the item are not changed, because the "
                 "row of table NUPOSEXT that its column NUPOSREF names cannot be read.";
  DeliverUserMessage(message);
}

// Resets just the position, mark and flags; the links and the returned data are not touched here.
void ZRLVNuPosItemExt::Initialize() {
  m_posItem = nullptr;
  m_nuKennzeichen = 0;
  m_nuFlags = 0;
}

void ZRLVNuPosItemExt::ReInitialize() {
  ZRPrjItem::ReInitialize();
  Initialize();
}

void ZRLVNuPosItemExt::SetModified(int modified) {
  ZRPrjItem::SetModified(modified);
  // Only bit 1 travels on to the position: values 1 and 3 mark it as changed, while 0 and 2 leave
  // its state alone, so resetting this record does not reset the position.
  if ((modified & 1) && m_posItem) m_posItem->SetModified(1);
}

ZRBO* ZRLVNuPosItemExt::GetBo() { return m_posItem ? m_posItem->GetBo() : nullptr; }

// Sets the mark directly, without SetNuKennzeichen, so flag 8 of the position stays as it was. The
// links are not copied.
void ZRLVNuPosItemExt::Copy(ZRLVNuPosItemExt& other) {
  m_nuKennzeichen = other.m_nuKennzeichen;
  m_nuFlags = other.m_nuFlags;
  SetModified(1);
}

// ---- links ------------------------------------------------------------------------------------------------

void ZRLVNuPosItemExt::GetZuordnungsArray(ZRPtrArray<ZRLVNuPosItemZuordnung*>& links, ZRLVItem*, ZRLV*) {
  m_nuLVPosItemZuordnungAggr.GetAll(links);
}

void ZRLVNuPosItemExt::AddZuordnung(ZRLVNuPosItemZuordnung* link) {
  if (!link) return;
  m_nuLVPosItemZuordnungAggr.Add(link);
  // The link names the record it belongs to, as a reload would give it.
  link->SetNuPosItemExt(this);
  SetModified(1);
}

// A null link means all links.
void ZRLVNuPosItemExt::RemoveZuordnung(ZRLVNuPosItemZuordnung* link) {
  // A link taken off stops counting at once: its source item lets go of it
  // (the link itself stays, deleted, until the save removes its row).
  if (link) {
    m_nuLVPosItemZuordnungAggr.Remove(link);
    link->LeaveSource();
  } else {
    std::vector<ZRLVNuPosItemZuordnung*> all;
    // The links are gathered in a separate list first, because Remove changes the aggregate that
    // would otherwise be walked.
    m_nuLVPosItemZuordnungAggr.GetAll(all);
    for (ZRLVNuPosItemZuordnung* each : all) {
      m_nuLVPosItemZuordnungAggr.Remove(each);
      each->LeaveSource();
    }
  }
  SetModified(1);
  if (m_posItem) m_posItem->SetModified(1);
}

int ZRLVNuPosItemExt::GetNumZuordnungen() { return m_nuLVPosItemZuordnungAggr.GetCount(); }

// The index follows the order of GetZuordnungsArray, which is read anew on each call, so it holds
// only until a link is added or removed. Outside the range the text is empty.
ZRString ZRLVNuPosItemExt::GetSourceItemArtStrAt(int index) {
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  GetZuordnungsArray(links, nullptr, nullptr);
  if (index < 0 || index >= links.GetSize()) return {};
  ZRLVNuPosItemZuordnung* link = links.GetAt(index);
  return link ? link->GetSourceItemArtStr() : ZRString();
}

// ---- mark and flags ---------------------------------------------------------------------------------

bool ZRLVNuPosItemExt::IsValidNuKennzeichen(int code) {
  switch (code) {
    case 0: case 1: case 2: case 4: case 5: case 7: case 8:
      return true;
    default:
      return false;
  }
}

// Returns 0 only for an invalid mark, with nothing changed. Setting the present mark again
// succeeds without marking the record as modified.
int ZRLVNuPosItemExt::SetNuKennzeichen(int code) {
  if (!IsValidNuKennzeichen(code)) return 0;
  if (code == m_nuKennzeichen) return 1;
  // Mark 1 lets the bidders give their own quantities: flag 8 shows it.
  if (m_posItem) {
    // Needs the old mark, so it must run before the assignment below. Going from 1 to 4 blanks the
    // flag, from 0 to 1 sets it, and from 2 to 5 leaves it alone. The qualified call runs
    // ZRLVPosition's own SetFlag and not an override.
    if (m_nuKennzeichen == 1) m_posItem->ZRLVPosition::SetFlag(8, ' ');
    if (code == 1) m_posItem->ZRLVPosition::SetFlag(8, 'X');
  }
  m_nuKennzeichen = code;
  SetModified(1);
  return 1;
}

int ZRLVNuPosItemExt::SetNuFlags(int flags) {
  if (flags != m_nuFlags) {
    m_nuFlags = flags;
    SetModified(1);
  }
  return 1;
}

// ---- returned data ------------------------------------------------------------------------------------

ZRVergabeBieter* ZRLVNuPosItemExt::GetRueckBieter() { return m_nuRueckBieter.Get(); }

// A real bidder is kept as a reference with kind RB_BIETER; any other is kept by kind alone, since
// the reference is cleared. The result tells whether something was stored, and for a bidder that
// is not real it is true even when the same one is set again.
bool ZRLVNuPosItemExt::SetRueckBieter(ZRVergabeBieter* bidder) {
  if (bidder && !bidder->IsReal()) {
    // The cast picks assignment from a bidder pointer, which a bare nullptr would leave open.
    m_nuRueckBieter = static_cast<ZRVergabeBieter*>(nullptr);
    if (bidder->IsIdeal()) m_rueckBieterArt = ZRNumber(RB_IDEAL);
    else if (bidder->IsMittelwert()) m_rueckBieterArt = ZRNumber(RB_MITTEL);
    else if (bidder->IsMaxima()) m_rueckBieterArt = ZRNumber(RB_MAX);
    else if (bidder->IsEigenKalkulation()) m_rueckBieterArt = ZRNumber(RB_EIGENKALK);
    else if (bidder->IsGdV()) m_rueckBieterArt = ZRNumber(RB_GDV);
    SetModified(1);
    return true;
  }
  if (bidder == GetRueckBieter()) return false;
  m_nuRueckBieter = bidder;
  // Replacing a real bidder by null empties the kind together with the reference.
  m_rueckBieterArt = bidder ? ZRNumber(RB_BIETER) : ZRNumber();
  SetModified(1);
  return true;
}

// A real bidder gives its full name. Without one, the stored kind selects a text: RB_IDEAL loads
// 8344, while an empty kind, or RB_BIETER whose reference yields no object, gives an empty string.
ZRString ZRLVNuPosItemExt::GetRueckBieterName() {
  if (ZRVergabeBieter* bidder = GetRueckBieter()) {
    ZRString text;
    if (bidder->IsRootItem() && m_posItem) {
      ZRPtrArray<ZRVergabeEinheit*> units;
      ZRArray<int> partial;
      // Only a root bidder whose position has award status 0 gets an addition after the name. Its
      // wording depends on the phase, and a position without an LV takes the same text as one
      // outside the order phase.
      if (m_posItem->GetNUVergabeStatus(units, partial) == 0) {
        ZRLV* lv = m_posItem->GetLv(0);
        text.LoadOrDefault(lv && lv->IsAuftragsPhase() ? 12471 : 15151, "");
      }
    }
    const ZRString name = bidder->GetFullBez(true, false);
    return text.IsEmpty() ? name : name + " " + text;
  }
  unsigned id = 0;
  if (!m_rueckBieterArt.IsEmpty()) {
    switch (static_cast<int>(m_rueckBieterArt.ToDouble())) {
      case RB_IDEAL: id = 8344; break;
      case RB_MITTEL: id = 8345; break;
      case RB_MAX: id = 8346; break;
      case RB_EIGENKALK: id = 8347; break;
      case RB_GDV: id = 8348; break;
      default: break;
    }
  }
  ZRString text;
  if (id) text.LoadOrDefault(id, "");
  return text;
}

// The result tells whether the text differed; an equal text does not mark the record as modified.
bool ZRLVNuPosItemExt::SetRueckInfo(const ZRString& text) {
  if (text == m_nuRueckInfo) return false;
  m_nuRueckInfo = text;
  SetModified(1);
  return true;
}

bool ZRLVNuPosItemExt::SetRueckKostEinheit(const ZRCurrencyNumber& value) {
  const ZRNumber& stored = m_rueckKostEinheit.GetValue();
  const ZRNumber& given = value.GetValue();
  // Empty values are compared by emptiness and not by amount. Empty against empty is the same,
  // empty against 0 is a change, and 12.5 against 12.5 is decided by the number comparison.
  const bool sameValue = stored.IsEmpty() || given.IsEmpty() ? stored.IsEmpty() == given.IsEmpty() : stored == given;
  // The same amount in another currency still counts as a change and is stored.
  if (sameValue && value.GetCurrency() == m_rueckKostEinheit.GetCurrency()) return false;
  m_rueckKostEinheit = value;
  SetModified(1);
  return true;
}
