// The link of a subcontractor position to a source item (LVNUITEMREF).

#include "subcontract/ZRLVNuPosItemZuordnung.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemExt.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNuPosItemZuordnung, ZRPrjItem, 3687)

namespace {
constexpr const char* kLinkTable = "LVNUITEMREF";

// The source objects held by links, each with the links that hold it. Made
// once and never freed: items may go after static objects at the end of the
// program.
std::unordered_map<const ZRLVItem*, std::vector<ZRLVNuPosItemZuordnung*>>& NuLinkWatchers() {
  static auto* watchers = new std::unordered_map<const ZRLVItem*, std::vector<ZRLVNuPosItemZuordnung*>>;
  return *watchers;
}

// The object a reference holds now, without loading it.
template <class Assoc>
ZRLVItem* NuLinkHeld(Assoc& assoc) {
  ZRDbAssocBaseDesc* d = assoc.GetDescription();
  return d ? static_cast<ZRLVItem*>(korvel::FastCast<ZRLVItem*>(d->GetObject())) : nullptr;
}

// Equal shares: empty only equals empty.
bool NuLinkSameShare(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a == b;
}
}  // namespace

ZRLVNuPosItemZuordnung::ZRLVNuPosItemZuordnung()
    : m_nuLVPtr(this),
      m_nuLVPosItemPtr(this),
      m_quellLVPtr(this),
      m_quellLVItemDbAssoc(this),
      m_quellLvKoAnsDbAssoc(this),
      m_quellKostenartPtr(this),
      m_quellVorwertPtr(this) {
  Initialize();
}

ZRLVNuPosItemZuordnung::ZRLVNuPosItemZuordnung(ZRLVLeistungsItem* nuPosItem, ZRLV* nuLv)
    : ZRLVNuPosItemZuordnung() {
  m_nuPosItem = nuPosItem;
  if (nuLv) m_nuLVPtr = nuLv;
}

ZRLVNuPosItemZuordnung::ZRLVNuPosItemZuordnung(const ZRLVNuPosItemZuordnung& /*other*/)
    : ZRLVNuPosItemZuordnung() {}

ZRLVNuPosItemZuordnung& ZRLVNuPosItemZuordnung::operator=(const ZRLVNuPosItemZuordnung& other) {
  if (this == &other) return *this;
  ZRLVLeistungsItem* former =
      m_lost[kService] ? nullptr : korvel::FastCast<ZRLVLeistungsItem*>(NuLinkHeld(m_quellLVItemDbAssoc));
  ZRPersistent::operator=(other);
  m_nuLVPtr = other.m_nuLVPtr;
  m_nuLVPosItemPtr = other.m_nuLVPosItemPtr;
  m_quellLVPtr = other.m_quellLVPtr;
  m_quellLVItemDbAssoc = other.m_quellLVItemDbAssoc;
  m_quellLvKoAnsDbAssoc = other.m_quellLvKoAnsDbAssoc;
  m_quellKostenartPtr = other.m_quellKostenartPtr;
  m_quellVorwertPtr = other.m_quellVorwertPtr;
  m_nuAnteil = other.m_nuAnteil;
  m_nuPosItem = other.m_nuPosItem;
  for (int i = 0; i < kSlots; ++i) m_lost[i] = other.m_lost[i];
  Rewatch();
  Retell(former);
  return *this;
}

ZRLVNuPosItemZuordnung::~ZRLVNuPosItemZuordnung() {
  // The service item held (alive: one that goes lets go of the link first)
  // no longer lists the link.
  if (ZRLVItem* held = m_lost[kService] ? nullptr : NuLinkHeld(m_quellLVItemDbAssoc))
    if (auto* service = korvel::FastCast<ZRLVLeistungsItem*>(held)) service->RemoveZuordnung(this);
  Unwatch();
}

void ZRLVNuPosItemZuordnung::Rewatch() {
  ZRLVItem* now[kSlots] = {NuLinkHeld(m_quellLVItemDbAssoc), NuLinkHeld(m_quellLvKoAnsDbAssoc),
                           NuLinkHeld(m_quellVorwertPtr)};
  auto& watchers = NuLinkWatchers();
  for (int i = 0; i < kSlots; ++i) {
    if (now[i] == m_watched[i]) continue;
    if (ZRLVItem* old = m_watched[i]) {
      // Still held in another slot: its entry stays.
      bool other = false;
      for (int j = 0; j < kSlots; ++j) other = other || (j != i && m_watched[j] == old);
      if (!other) {
        auto it = watchers.find(old);
        if (it != watchers.end()) {
          auto& links = it->second;
          links.erase(std::remove(links.begin(), links.end(), this), links.end());
          if (links.empty()) watchers.erase(it);
        }
      }
    }
    m_watched[i] = now[i];
    if (now[i]) {
      auto& links = watchers[now[i]];
      if (std::find(links.begin(), links.end(), this) == links.end()) links.push_back(this);
    }
  }
}

void ZRLVNuPosItemZuordnung::Unwatch() {
  auto& watchers = NuLinkWatchers();
  for (int i = 0; i < kSlots; ++i) {
    ZRLVItem* old = m_watched[i];
    m_watched[i] = nullptr;
    if (!old) continue;
    auto it = watchers.find(old);
    if (it == watchers.end()) continue;
    auto& links = it->second;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (links.empty()) watchers.erase(it);
  }
}

void ZRLVNuPosItemZuordnung::SourceGone(const ZRLVItem* item) {
  auto& watchers = NuLinkWatchers();
  if (!item || watchers.empty()) return;
  auto it = watchers.find(item);
  if (it == watchers.end()) return;
  std::vector<ZRLVNuPosItemZuordnung*> links = std::move(it->second);
  watchers.erase(it);
  // A stored item that goes without being deleted keeps its row: its LV
  // lets go of its items (closed, or read again by a reload).
  const bool rowStays = item->IsStored() && !item->IsDeleted();
  for (ZRLVNuPosItemZuordnung* link : links) {
    ZRDbAssocBase* refs[kSlots] = {&link->m_quellLVItemDbAssoc, &link->m_quellLvKoAnsDbAssoc,
                                   &link->m_quellVorwertPtr};
    for (int i = 0; i < kSlots; ++i) {
      if (link->m_watched[i] != item) continue;
      // The key stays (a save writes it). A gone row is never read again; a
      // row that stays resolves by the key on the next use, to the item
      // read anew.
      ZRDbAssocBaseDesc* d = refs[i]->GetDescription();
      if (d && d->GetObject() == static_cast<const ZRPersistent*>(item)) d->SetObject(nullptr);
      link->m_watched[i] = nullptr;
      link->m_lost[i] = !rowStays;
    }
  }
}

bool ZRLVNuPosItemZuordnung::Holds(const ZRLVItem* source, const ZRLVNuPosItemZuordnung* link) {
  const auto& watchers = NuLinkWatchers();
  auto it = watchers.find(source);
  return it != watchers.end() && std::find(it->second.begin(), it->second.end(), link) != it->second.end();
}

ZRLVLeistungsItem* ZRLVNuPosItemZuordnung::HeldService() {
  if (m_lost[kService]) return nullptr;
  const bool loading = !NuLinkHeld(m_quellLVItemDbAssoc);
  ZRLVLeistungsItem* service = m_quellLVItemDbAssoc.Get();
  if (loading && service) {
    Rewatch();
    // A link read from its row is known to the source position it names,
    // as the one made in this run is; one taken off its extension is not.
    if (!IsDeleted() && (service->IsLVItemPosition() || service->IsLVItemInternPosition()))
      service->AddZuordnung(this);
  }
  // One deleted from its LV (held there until the LV is saved) is gone too.
  return service && !service->IsDeleted() ? service : nullptr;
}

ZRLVKostenAnsatzItem* ZRLVNuPosItemZuordnung::HeldLine() {
  if (m_lost[kLine]) return nullptr;
  const bool loading = !NuLinkHeld(m_quellLvKoAnsDbAssoc);
  ZRLVKostenAnsatzItem* line = m_quellLvKoAnsDbAssoc.Get();
  if (loading && line) Rewatch();
  if (!line || line->IsDeleted()) return nullptr;
  // The line of a position deleted from its LV goes with it.
  ZRLVLeistungsItem* position = line->GetPosition();
  return position && position->IsDeleted() ? nullptr : line;
}

ZRLVItem* ZRLVNuPosItemZuordnung::HeldVorwert() {
  if (m_lost[kVorwert]) return nullptr;
  const bool loading = !NuLinkHeld(m_quellVorwertPtr);
  ZRLVItem* item = m_quellVorwertPtr.Get();
  if (loading && item) Rewatch();
  return item && !item->IsDeleted() ? item : nullptr;
}

void ZRLVNuPosItemZuordnung::DoDataExchange(ZRDataExchange& dx) {
  // A row read anew over a link in memory may name another service item:
  // the one held until now lets go of the link.
  ZRLVLeistungsItem* former = dx.GetCommand() == ZRDataExchange::DX_LOAD && !m_lost[kService]
                                  ? korvel::FastCast<ZRLVLeistungsItem*>(NuLinkHeld(m_quellLVItemDbAssoc))
                                  : nullptr;
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short cid = ZRLVNuPosItemZuordnung::ClassId();
  m_nuLVPtr.HandleKeytabThis(dx, kLinkTable, "LVNUREF", "ZRLV", "m_nuLVPtr", nullptr, this, cid);
  m_nuLVPosItemPtr.HandleKeytabThis(dx, kLinkTable, "LVNUPOSREF", "ZRLVNuPosItemExt", "m_nuLVPosItemPtr", nullptr,
                                    this, cid);
  m_quellLVPtr.HandleKeytabThis(dx, kLinkTable, "LVQREF", "ZRLV", "m_quellLVPtr", nullptr, this, cid);
  m_quellLVItemDbAssoc.HandleKeytabThis(dx, kLinkTable, "LVQPOSREF", "ZRLVPosItem", "m_quellLVItemDbAssoc", nullptr,
                                        this, cid);
  m_quellLvKoAnsDbAssoc.HandleKeytabThis(dx, kLinkTable, "LVQANSREF", "ZRLVKostenAnsatzItem",
                                         "m_quellLvKoAnsDbAssoc", nullptr, this, cid);
  m_quellKostenartPtr.HandleKeytabThis(dx, kLinkTable, "LVQKASREF", "ZRKostenart", "m_quellKostenartPtr", nullptr,
                                       this, cid);
  m_quellVorwertPtr.HandleKeytabThis(dx, kLinkTable, "LVNUVWREF", "ZRLVItem", "m_quellVorwertPtr", nullptr, this,
                                     cid);
  // A damaged share reads as empty and is told: the LV still opens.
  korvel::codec::ExchangeKept(dx, kLinkTable, "NUANTEIL", "m_nuAnteil", m_nuAnteil, m_nuAnteilKept, cid);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // A row read anew: its keys are resolved again on first use.
    for (bool& lost : m_lost) lost = false;
    Rewatch();
    if (former && former != NuLinkHeld(m_quellLVItemDbAssoc)) former->RemoveZuordnung(this);
  }
}

void ZRLVNuPosItemZuordnung::AfterLoad() {
  ZRPrjItem::AfterLoad();
  TellHeldSource();
}

void ZRLVNuPosItemZuordnung::TellHeldSource() {
  if (m_lost[kService] || IsDeleted() || NuLinkHeld(m_quellLVItemDbAssoc)) return;
  const ZRPObjId& key = m_quellLVItemDbAssoc.GetObjId();
  if (!korvel::pid::IsValid(key)) return;
  ZRDatabase* db = theDatabaseManager.SafeGetDatabase(GetDbIdx());
  if (!db || !db->LookUp(key)) return;
  HeldService();  // resolves the key to the item in memory, which learns of the link
}

void ZRLVNuPosItemZuordnung::Retell(ZRLVLeistungsItem* former) {
  ZRLVLeistungsItem* now =
      m_lost[kService] ? nullptr : korvel::FastCast<ZRLVLeistungsItem*>(NuLinkHeld(m_quellLVItemDbAssoc));
  if (former == now) return;
  if (former) former->RemoveZuordnung(this);
  if (now && !now->IsDeleted() && !IsDeleted() && (now->IsLVItemPosition() || now->IsLVItemInternPosition()))
    now->AddZuordnung(this);
}

void ZRLVNuPosItemZuordnung::LeaveSource() {
  if (m_lost[kService]) return;
  if (auto* service = korvel::FastCast<ZRLVLeistungsItem*>(NuLinkHeld(m_quellLVItemDbAssoc)))
    service->RemoveZuordnung(this);
}

bool ZRLVNuPosItemZuordnung::FindNuPosition(ZRString* oz) {
  // The stored key first: a reference whose row does not load forgets its key.
  const ZRPObjId extId = m_nuLVPosItemPtr.GetObjId();
  if (ZRLVLeistungsItem* position = GetNuPosItem()) {
    if (oz) *oz = position->GetOrdnungsZahl();
    return true;
  }
  if (!IsStored()) return false;
  // A subcontractor LV whose items are in memory answered above (a position
  // deleted there, or an extension given up, has none); a closed one by its
  // stored rows.
  auto* nuLv = dynamic_cast<ZRLVNachUnternehmer*>(GetNuLv());
  return nuLv && nuLv->FindStoredPosition(extId, oz);
}

void ZRLVNuPosItemZuordnung::GatherStored(ZRLV* sourceLv) {
  if (!sourceLv || !sourceLv->IsStored() || !sourceLv->IsLVItemTree()) return;
  ZRLVItemTree* tree = sourceLv->GetLVItemTree();
  if (!tree || tree->AreNuLinksGathered()) return;
  ZRDatabase* db = theDatabaseManager.SafeGetDatabase(sourceLv->GetDbIdx());
  // Marked first: the rows' loads may ask again.
  tree->SetNuLinksGathered(true);
  if (!db || !db->HasTable(kLinkTable)) return;
  std::vector<ZRPersistent*> rows;
  try {
    rows = db->LoadChildren("ZRLVNuPosItemZuordnung", "m_quellLVPtr", sourceLv->GetObjId());
  } catch (...) {
    // A read that fails fails the question that asked, which asks again
    // the next time: no answer is given from half the links.
    tree->SetNuLinksGathered(false);
    throw;
  }
  // A row whose subcontractor LV is gone belongs to no position anyone can
  // open: it is told and left out of its source item's links (it would
  // only ever read as a link without position), and kept as stored.
  std::vector<std::pair<ZRPObjId, ZRPObjId>> gone;
  for (ZRPersistent* row : rows) {
    auto* link = dynamic_cast<ZRLVNuPosItemZuordnung*>(row);
    if (!link || link->IsDeleted()) continue;
    // Whether the LV's row is there (the LV itself is not loaded for this).
    const ZRPObjId nuLv = link->m_nuLVPtr.GetObjId();
    const bool lvThere = korvel::pid::IsValid(nuLv) &&
                         (db->LookUp(nuLv) || (db->HasTable("LVBO") && db->RefExist("LVBO", "OBJID", nuLv) > 0));
    if (!link->IsStored() || lvThere) {
      link->TellHeldSource();
      continue;
    }
    // Its load may have told the source item already.
    link->LeaveSource();
    gone.emplace_back(link->GetObjId(), nuLv);
  }
  constexpr std::size_t kNamed = 20;
  for (std::size_t i = 0; i < gone.size() && i < kNamed; ++i) {
    ZRUserMessage message;
    message.severity = 1;
    message.sender = kLinkTable;
    message.text = "Row " + ZRString(korvel::pid::Hex(gone[i].first)) + " of table LVNUITEMREF (a link to LV " +
                   sourceLv->GetName() + "): column LVNUREF names " +
                   (korvel::pid::IsValid(gone[i].second) ? ZRString(korvel::pid::Hex(gone[i].second))
                                                         : ZRString("no row")) +
                   ", which is no subcontractor LV of the project; the link is left out of its source item's "
                   "links, and the row is kept as it is stored.";
    DeliverUserMessage(message);
  }
  if (gone.size() > kNamed) {
    ZRUserMessage message;
    message.severity = 1;
    message.sender = kLinkTable;
    message.text = ZRString(std::to_string(gone.size() - kNamed)) + " further rows of table LVNUITEMREF (links to LV " +
                   sourceLv->GetName() +
                   ") name in column LVNUREF no subcontractor LV of the project; they are left out of their source "
                   "items' links and kept as stored.";
    DeliverUserMessage(message);
  }
}

void ZRLVNuPosItemZuordnung::Initialize() { m_nuAnteil = ZRNumber(100); }

void ZRLVNuPosItemZuordnung::ReInitialize() {
  ZRPrjItem::ReInitialize();
  Initialize();
  for (bool& lost : m_lost) lost = false;
  Rewatch();
}

ZRBO* ZRLVNuPosItemZuordnung::GetBo() { return GetNuLv(); }

void ZRLVNuPosItemZuordnung::SetModified(int modified) {
  ZRPrjItem::SetModified(modified);
  // A link is written with its extension: a change of it must reach the record.
  if (modified & 1)
    if (ZRLVNuPosItemExt* ext = GetNuPosItemExt()) ext->SetModified(1);
}

void ZRLVNuPosItemZuordnung::Changed() { SetModified(1); }

// ---- the references ------------------------------------------------------------------------------

void ZRLVNuPosItemZuordnung::SetNuLv(ZRLV* lv) {
  if (lv == GetNuLv()) return;
  m_nuLVPtr = lv;
  Changed();
}

ZRLV* ZRLVNuPosItemZuordnung::GetNuLv() { return m_nuLVPtr.Get(); }

void ZRLVNuPosItemZuordnung::SetNuPosItemExt(ZRLVNuPosItemExt* ext) {
  ZRLVNuPosItemExt* old = GetNuPosItemExt();
  if (ext == old) return;
  m_nuLVPosItemPtr = ext;
  SetModified(1);
  // Both the record it leaves and the one it joins are written.
  if (old) old->SetModified(1);
  if (ext) ext->SetModified(1);
}

ZRLVNuPosItemExt* ZRLVNuPosItemZuordnung::GetNuPosItemExt() { return m_nuLVPosItemPtr.Get(); }

ZRLVLeistungsItem* ZRLVNuPosItemZuordnung::GetNuPosItem() {
  if (ZRLVNuPosItemExt* ext = GetNuPosItemExt()) return ext->GetPosItemPtr();
  return m_nuPosItem;
}

void ZRLVNuPosItemZuordnung::SetSourceLv(ZRLV* lv) {
  if (lv == GetSourceLv()) return;
  m_quellLVPtr = lv;
  Changed();
}

ZRLV* ZRLVNuPosItemZuordnung::GetSourceLv() { return m_quellLVPtr.Get(); }

void ZRLVNuPosItemZuordnung::SetSourceItem(ZRLVItem* item) {
  if (!item) return;
  // The service item held now, taken after the comparison (which may
  // resolve it); a reference never resolved is listed by no item.
  const auto held = [this] {
    return m_lost[kService] ? nullptr : korvel::FastCast<ZRLVLeistungsItem*>(NuLinkHeld(m_quellLVItemDbAssoc));
  };
  ZRLVLeistungsItem* former = nullptr;
  if (item->IsLVItemKostenAnsatz()) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(item);
    if (!line || line == HeldLine()) return;
    former = held();
    m_quellLvKoAnsDbAssoc = line;
    m_quellLVItemDbAssoc = static_cast<ZRLVLeistungsItem*>(nullptr);
  } else {
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    if (!service || service == HeldService()) return;
    former = held();
    m_quellLVItemDbAssoc = service;
    m_quellLvKoAnsDbAssoc = static_cast<ZRLVKostenAnsatzItem*>(nullptr);
  }
  m_lost[kService] = m_lost[kLine] = false;
  // The service item the link no longer names lets go of it, the one it
  // names now lists it.
  Rewatch();
  Retell(former);
  Changed();
}

ZRLVItem* ZRLVNuPosItemZuordnung::GetSourceItem() {
  if (ZRLVLeistungsItem* service = HeldService()) return service;
  return HeldLine();
}

void ZRLVNuPosItemZuordnung::SetSourceKostenart(ZRKostenart* kostenart) {
  if (kostenart == GetSourceKostenart()) return;
  m_quellKostenartPtr = kostenart;
  Changed();
}

ZRKostenart* ZRLVNuPosItemZuordnung::GetSourceKostenart() { return m_quellKostenartPtr.Get(); }

void ZRLVNuPosItemZuordnung::SetSourceVorwert(ZRLVItem* item) {
  if (item == GetSourceVorwert() && (item || !m_lost[kVorwert])) return;
  m_quellVorwertPtr = item;
  m_lost[kVorwert] = false;
  Rewatch();
  Changed();
}

ZRLVItem* ZRLVNuPosItemZuordnung::GetSourceVorwert() { return HeldVorwert(); }

ZRLVLeistungsItem* ZRLVNuPosItemZuordnung::GetQuellLVItem() { return HeldService(); }

void ZRLVNuPosItemZuordnung::SetQuellLVItem(ZRLVLeistungsItem* item) {
  if (item) {
    SetSourceItem(item);
  } else if (ZRLVLeistungsItem* former = HeldService()) {
    m_quellLVItemDbAssoc = static_cast<ZRLVLeistungsItem*>(nullptr);
    former->RemoveZuordnung(this);
    Rewatch();
    Changed();
  }
}

// ---- share and kind --------------------------------------------------------------------------------

ZRNumber ZRLVNuPosItemZuordnung::GetAnteil() const {
  if (!m_nuAnteil.IsEmpty() && m_nuAnteil.IsZero()) return ZRNumber(100);
  return m_nuAnteil;
}

void ZRLVNuPosItemZuordnung::SetAnteil(const ZRNumber& share) {
  if (NuLinkSameShare(share, m_nuAnteil)) return;
  m_nuAnteil = share;
  Changed();
}

ZRString ZRLVNuPosItemZuordnung::GetSourceItemArtStr() {
  unsigned id = 0;
  if (GetSourceVorwert()) {
    id = 16451;
  } else if (ZRLVItem* item = GetSourceItem()) {
    if (item->IsLVItemPosition()) id = 4670;
    else if (item->IsLVItemInternPosition()) id = 4671;
    else if (item->IsLVItemKostenAnsatz()) id = 16572;
  } else if (GetSourceKostenart()) {
    id = 18874;
  }
  ZRString text;
  if (id) text.LoadOrDefault(id, "");
  return text;
}

// ---- exchanging the source ---------------------------------------------------------------------------

bool ZRLVNuPosItemZuordnung::SwapSourceReference(ZRLV* lv, ZRLVLeistungsItem* item) {
  ZRLV* nuLv = GetNuLv();
  if (!nuLv) return false;
  if (!nuLv->IsLVItemTree()) nuLv->LoadLVTree(true);
  auto* position = dynamic_cast<ZRLVNUPosition*>(GetNuPosItem());
  if (!position) return false;
  ZRLVNuPosItemExt* ext = position->GetNuPosExt();
  if (ext) ext->GetZuordnungAggr().GetCount();  // its links are loaded now
  if (!nuLv->IsModifyAllowed(1)) {
    nuLv->Lock(nullptr, nullptr, 1, 1);
    if (!nuLv->IsModifyAllowed(1)) return false;
  }
  // The source items keep the links that point to them: the old one lets go.
  ZRLVLeistungsItem* former = GetQuellLVItem();
  SetSourceLv(lv);
  SetSourceItem(item);
  if (former && former != item) former->RemoveZuordnung(this);
  if (item) item->AddZuordnung(this);
  position->SetModified(1);
  if (ext) ext->SetModified(1);
  theActionPool.ExecuteActionsFor(nuLv, ACTION_LV_VALUES_CHANGED, 0, nullptr);
  return true;
}

bool ZRLVNuPosItemZuordnung::IsDangling() {
  // Each reference: whether it names a row, then whether it yields an object
  // (a source object that went away while held yields none).
  // The key is read first: a row that does not load loses it.
  bool any = false;
  bool gone = false;
  const auto check = [&](const ZRDbAssocBase& assoc, const auto& resolve) {
    const bool keyed = korvel::pid::IsValid(assoc.GetObjId());
    const bool found = resolve() != nullptr;
    any = any || found;
    gone = gone || (keyed && !found);
  };
  check(m_quellLVItemDbAssoc, [&] { return static_cast<void*>(HeldService()); });
  check(m_quellLvKoAnsDbAssoc, [&] { return static_cast<void*>(HeldLine()); });
  check(m_quellKostenartPtr, [&] { return static_cast<void*>(m_quellKostenartPtr.Get()); });
  check(m_quellVorwertPtr, [&] { return static_cast<void*>(HeldVorwert()); });
  return gone || !any;
}
