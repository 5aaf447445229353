// The lineage record of an order-LV item (LVSPUR).

#include "order/ZRLVSpur.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"

// Links an item of an order LV, a position or a cost line, to the items on its woher and wohin
// sides. The links are stored as object ids; the item pointers are caches, filled by the setters
// or by the first question to a getter. A table shared by all records lists which records cache
// which item, so that ItemGone can clear every cache of an item that goes. Each change of a cached
// pointer must therefore be followed by Rewatch, which brings the table in line. Setters mark the
// record as modified only when something changes.
ZR_IMPLEMENT_DYNCREATE(ZRLVSpur, ZRPrjItem, 16211)

namespace {
constexpr const char* kSpurTable = "LVSPUR";

bool SpurIdEmpty(const ZRPObjId& id) { return korvel::pid::IsNull(id); }

// The items cached by lineage records, each with the records that cache it.
// Made once and never freed: items may go after static objects at the end
// of the program.
std::unordered_map<const ZRLVItem*, std::vector<ZRLVSpur*>>& SpurWatchers() {
  static auto* watchers = new std::unordered_map<const ZRLVItem*, std::vector<ZRLVSpur*>>;
  return *watchers;
}

// The item serves only as an address to look up and is not dereferenced. An unlisted item is
// ignored, and an entry without records is removed, so the table holds no keys for items nobody
// caches.
void SpurUnlist(const ZRLVItem* item, ZRLVSpur* spur) {
  auto& watchers = SpurWatchers();
  auto it = watchers.find(item);
  if (it == watchers.end()) return;
  auto& records = it->second;
  records.erase(std::remove(records.begin(), records.end(), spur), records.end());
  if (records.empty()) watchers.erase(it);
}
}  // namespace

// Both references to the record's own item are bound to this record as their owner.
ZRLVSpur::ZRLVSpur() : m_leistPtr(this), m_kostPtr(this) {}

// Without this the table would keep a pointer to the destroyed record, and a later ItemGone would
// write into freed memory.
ZRLVSpur::~ZRLVSpur() { Unwatch(); }

// Compares the four caches with the state last listed and changes the table only where they
// differ. If an item moves from slot 0 to slot 2, the first pass takes it off the list and the
// third puts it back, so the end state is right. The order of the slots must match m_watched.
void ZRLVSpur::Rewatch() {
  ZRLVItem* const now[4] = {m_woherLeist, m_woherKost, m_wohinLeist, m_wohinKost};
  for (int i = 0; i < 4; ++i) {
    if (now[i] == m_watched[i]) continue;
    ZRLVItem* old = m_watched[i];
    // Set before the search below; otherwise this slot would still hold the old item, be found,
    // and the item would never be unlisted.
    m_watched[i] = now[i];
    // An item still cached in another slot stays listed.
    if (old && std::find(std::begin(m_watched), std::end(m_watched), old) == std::end(m_watched))
      SpurUnlist(old, this);
    if (now[i]) {
      auto& records = SpurWatchers()[now[i]];
      // A record is listed once for an item, even when two slots hold it, so a single removal is
      // enough.
      if (std::find(records.begin(), records.end(), this) == records.end()) records.push_back(this);
    }
  }
}

// Works from m_watched, not from the caches, because that is what the table was built from. When
// two slots hold the same item, the second removal finds nothing and does no harm.
void ZRLVSpur::Unwatch() {
  for (ZRLVItem*& item : m_watched) {
    if (item) SpurUnlist(item, this);
    item = nullptr;
  }
}

// Must be called for an item before its address can be used again. The pointer is only compared,
// never followed, so this also works during the item's destruction.
void ZRLVSpur::ItemGone(const ZRLVItem* item) {
  auto& watchers = SpurWatchers();
  if (!item || watchers.empty()) return;
  auto it = watchers.find(item);
  if (it == watchers.end()) return;
  // The list is moved out and its entry erased before the loop, so the loop does not depend on the
  // table.
  const std::vector<ZRLVSpur*> records = std::move(it->second);
  watchers.erase(it);
  for (ZRLVSpur* spur : records) {
    // The stored ids stay: the next question finds the item read anew, or
    // none when its row went with it.
    if (spur->m_woherLeist == item) spur->m_woherLeist = nullptr;
    if (spur->m_woherKost == item) spur->m_woherKost = nullptr;
    if (spur->m_wohinLeist == item) spur->m_wohinLeist = nullptr;
    if (spur->m_wohinKost == item) spur->m_wohinKost = nullptr;
    // The listed state is cleared along with the caches. Otherwise a new item at the same address
    // would look already listed to Rewatch, and its own end would go unnoticed.
    for (ZRLVItem*& watched : spur->m_watched)
      if (watched == item) watched = nullptr;
  }
}

// The base part is made anew and not copied from the other record. The rest goes through the
// assignment, which also lists the copy for the items it caches.
ZRLVSpur::ZRLVSpur(const ZRLVSpur& other) : ZRPrjItem(), m_leistPtr(this), m_kostPtr(this) { *this = other; }

// Copies the fields of this class only; the ZRPrjItem part stays as it is. A new field must be
// added here by hand. The caches are copied too, so Rewatch has to follow them.
ZRLVSpur& ZRLVSpur::operator=(const ZRLVSpur& other) {
  if (this == &other) return *this;
  m_leistPtr = other.m_leistPtr;
  m_kostPtr = other.m_kostPtr;
  m_foreignKey = other.m_foreignKey;
  m_woherLeistObjId = other.m_woherLeistObjId;
  m_woherLeistClsId = other.m_woherLeistClsId;
  m_woherKostObjId = other.m_woherKostObjId;
  m_wohinLeistObjId = other.m_wohinLeistObjId;
  m_wohinLeistClsId = other.m_wohinLeistClsId;
  m_wohinKostObjId = other.m_wohinKostObjId;
  m_weakWohin = other.m_weakWohin;
  m_statusFlag = other.m_statusFlag;
  m_woherLeist = other.m_woherLeist;
  m_woherKost = other.m_woherKost;
  m_wohinLeist = other.m_wohinLeist;
  m_wohinKost = other.m_wohinKost;
  Rewatch();
  return *this;
}

// One routine serves every exchange command. Only ids, class ids, flags and references go through
// it, never the cached pointers.
void ZRLVSpur::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kSpurTable, "LVREF", "m_foreignKey", m_foreignKey, cls);
  m_leistPtr.HandleKeytabThis(dx, kSpurTable, "LEISTREF", "ZRLVLeistungsItem", "m_leistPtr", nullptr, this, cls);
  m_kostPtr.HandleKeytabThis(dx, kSpurTable, "KOSTREF", "ZRLVKostenAnsatzItem", "m_kostPtr", nullptr, this, cls);
  dx.Exchange(kSpurTable, "WOHERLEISTID", "m_woherLeistObjId", m_woherLeistObjId, cls);
  dx.Exchange(kSpurTable, "WOHERLEISTCLSID", "m_woherLeistClsId", m_woherLeistClsId, cls);
  dx.Exchange(kSpurTable, "WOHERKOSTID", "m_woherKostObjId", m_woherKostObjId, cls);
  dx.Exchange(kSpurTable, "WOHINLEISTID", "m_wohinLeistObjId", m_wohinLeistObjId, cls);
  dx.Exchange(kSpurTable, "WOHINLEISTCLSID", "m_wohinLeistClsId", m_wohinLeistClsId, cls);
  dx.Exchange(kSpurTable, "WOHINKOSTID", "m_wohinKostObjId", m_wohinKostObjId, cls);
  dx.Exchange(kSpurTable, "WEAKWOHIN", "m_weakWohin", m_weakWohin, cls);
  dx.Exchange(kSpurTable, "SPURSTATUS", "m_statusFlag", m_statusFlag, cls);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // A row read anew may name other items: they are found by the ids read.
    m_woherLeist = nullptr;
    m_woherKost = nullptr;
    m_wohinLeist = nullptr;
    m_wohinKost = nullptr;
    // Takes the record off the lists of the items it cached before the load.
    Rewatch();
  }
}

// ---- the record's own item ------------------------------------------------------------------------------

ZRLVLeistungsItem* ZRLVSpur::GetCurrentLeistItem() { return m_leistPtr.Get(); }

ZRLVKostenAnsatzItem* ZRLVSpur::GetCurrentKostItem() { return m_kostPtr.Get(); }

// The position wins when both references are set.
ZRLVItem* ZRLVSpur::GetCurrentItem() {
  if (ZRLVLeistungsItem* item = GetCurrentLeistItem()) return item;
  return GetCurrentKostItem();
}

// Sets just one of the two references and leaves the other untouched. Null, or an item that is
// neither a cost line nor a position, clears the position reference.
void ZRLVSpur::SetCurrentItem(ZRLVItem* item) {
  if (item && item->IsLVItemKostenAnsatz())
    SetCurrentKostItem(static_cast<ZRLVKostenAnsatzItem*>(item));
  else
    SetCurrentLeistItem(dynamic_cast<ZRLVLeistungsItem*>(item));
}

void ZRLVSpur::SetCurrentLeistItem(ZRLVLeistungsItem* item) {
  // An unchanged reference returns early, so the record is not marked as modified without need.
  if (item == m_leistPtr.Get()) return;
  m_leistPtr = item;
  SetModified(1);
}

void ZRLVSpur::SetCurrentKostItem(ZRLVKostenAnsatzItem* line) {
  if (line == m_kostPtr.Get()) return;
  m_kostPtr = line;
  SetModified(1);
}

// ---- the linked items ------------------------------------------------------------------------------------

bool ZRLVSpur::HasWoher() const { return !SpurIdEmpty(m_woherLeistObjId) || !SpurIdEmpty(m_woherKostObjId); }

// Unlike HasWoher this also looks at the caches: an item whose id was still null when it was set
// counts as a link too.
bool ZRLVSpur::HasWohin() const {
  return !SpurIdEmpty(m_wohinLeistObjId) || !SpurIdEmpty(m_wohinKostObjId) || m_wohinLeist || m_wohinKost;
}

// A linked item is found through the open project its id names; one that
// cannot be read answers null on both sides, so one stale link never stops
// the loading of a tree.
// An item deleted in its LV (kept there until the LV is saved) answers as gone.
ZRLVLeistungsItem* ZRLVSpur::FindLeistItem(ZRLVLeistungsItem*& cache, const ZRPObjId& id) {
  // The cache is kept for a deleted item and only the answer is null, so the link works again if
  // the deletion is undone before saving.
  if (cache) return cache->IsDeleted() ? nullptr : cache;
  if (SpurIdEmpty(id)) return nullptr;
  ZRLVItem* own = GetCurrentItem();
  // The lookup needs an own item that belongs to a database. Without one nothing is cached, and
  // the next call tries again.
  if (!own || !own->GetDatabase()) return nullptr;
  // The cache parameter refers to the member itself, so the result is stored in the record. A
  // failed lookup leaves it null and is repeated at the next question.
  cache = dynamic_cast<ZRLVLeistungsItem*>(theDatabaseManager.FindObject(id, ZRLVLeistungsItem::GetThisClass()));
  Rewatch();
  return cache;
}

ZRLVKostenAnsatzItem* ZRLVSpur::FindKostItem(ZRLVKostenAnsatzItem*& cache, const ZRPObjId& id) {
  if (cache) {
    // Checked before the position, since a line can be deleted on its own.
    if (cache->IsDeleted()) return nullptr;
    // The line of a position deleted in its LV goes with it.
    ZRLVLeistungsItem* position = cache->GetPosition();
    return position && position->IsDeleted() ? nullptr : cache;
  }
  if (SpurIdEmpty(id)) return nullptr;
  ZRLVItem* own = GetCurrentItem();
  if (!own || !own->GetDatabase()) return nullptr;
  cache =
      dynamic_cast<ZRLVKostenAnsatzItem*>(theDatabaseManager.FindObject(id, ZRLVKostenAnsatzItem::GetThisClass()));
  Rewatch();
  return cache;
}

ZRLVLeistungsItem* ZRLVSpur::GetWoherLeistItem() { return FindLeistItem(m_woherLeist, m_woherLeistObjId); }
ZRLVKostenAnsatzItem* ZRLVSpur::GetWoherKostItem() { return FindKostItem(m_woherKost, m_woherKostObjId); }
ZRLVLeistungsItem* ZRLVSpur::GetWohinLeistItem() { return FindLeistItem(m_wohinLeist, m_wohinLeistObjId); }
ZRLVKostenAnsatzItem* ZRLVSpur::GetWohinKostItem() { return FindKostItem(m_wohinKost, m_wohinKostObjId); }

// Pointer, id and class id change together, because after a load only the stored values lead back
// to the item. Null resets both stored values.
void ZRLVSpur::SetWoherLeistItem(ZRLVLeistungsItem* item) {
  if (item == m_woherLeist) return;
  m_woherLeist = item;
  m_woherLeistObjId = item ? item->GetObjId() : ZRPObjId{};
  m_woherLeistClsId = item ? item->GetClassId() : 0;
  Rewatch();
  SetModified(1);
}

// For a cost line only the id is stored; there is no class id to keep in step.
void ZRLVSpur::SetWoherKostItem(ZRLVKostenAnsatzItem* line) {
  if (line == m_woherKost) return;
  m_woherKost = line;
  m_woherKostObjId = line ? line->GetObjId() : ZRPObjId{};
  Rewatch();
  SetModified(1);
}

void ZRLVSpur::SetWohinLeistItem(ZRLVLeistungsItem* item) {
  if (item == m_wohinLeist) return;
  m_wohinLeist = item;
  m_wohinLeistObjId = item ? item->GetObjId() : ZRPObjId{};
  m_wohinLeistClsId = item ? item->GetClassId() : 0;
  Rewatch();
  SetModified(1);
}

// The id is taken at this moment. An id the line receives later does not reach the record by
// itself.
void ZRLVSpur::SetWohinKostItem(ZRLVKostenAnsatzItem* line) {
  if (line == m_wohinKost) return;
  m_wohinKost = line;
  m_wohinKostObjId = line ? line->GetObjId() : ZRPObjId{};
  Rewatch();
  SetModified(1);
}

// The cost line is asked before the position, as in LinkedItem. The result is 0 when the item, its
// LV or the project is missing.
unsigned long ZRLVSpur::GetWohinProjektId() {
  ZRLVItem* item = GetWohinKostItem();
  if (!item) item = GetWohinLeistItem();
  ZRLV* lv = item ? item->GetLv(0) : nullptr;
  ZRProjekt* project = lv ? lv->GetProject() : nullptr;
  return project ? project->GetProjektId() : 0;
}

// ---- flags -------------------------------------------------------------------------------------------------

void ZRLVSpur::SetWeakWohin(bool on) {
  // The stored number is compared as on or off: any value other than 0 counts as on, so switching
  // on a record that holds 3 changes nothing.
  if ((m_weakWohin != 0) == on) return;
  m_weakWohin = on ? 1 : 0;
  SetModified(1);
}

// Replaces the whole mask. To change a single flag, combine it with the current value first, as
// SetWohinSCC does.
void ZRLVSpur::SetFlags(long flags) {
  if (flags == m_statusFlag) return;
  m_statusFlag = flags;
  SetModified(1);
}

// Touches bit 0x1 only: 0x6 becomes 0x7 when switched on, and 0x7 becomes 0x6 when switched off.
void ZRLVSpur::SetWohinSCC(bool on) { SetFlags(on ? (m_statusFlag | 0x1L) : (m_statusFlag & ~0x1L)); }

// ---- the linked side's project -----------------------------------------------------------------------------

ZRLVItem* ZRLVSpur::LinkedItem(bool wohin) {
  // A link may name both a cost line and a position; the line, being the more exact target, is
  // taken first.
  if (wohin) {
    if (ZRLVItem* line = GetWohinKostItem()) return line;
    return GetWohinLeistItem();
  }
  if (ZRLVItem* line = GetWoherKostItem()) return line;
  return GetWoherLeistItem();
}

// The shared path of the four project getters below, which differ only in the member function they
// pass. The project of the item's LV is asked first. If there is none, or its text is empty, the
// project number inside the item's id leads to a second one.
ZRString ZRLVSpur::ProjectText(bool wohin, ZRString (ZRProjekt::*text)() const) {
  ZRLVItem* item = LinkedItem(wohin);
  if (!item) return {};
  ZRLV* lv = item->GetLv(0);
  ZRProjekt* project = lv ? lv->GetProject() : nullptr;
  ZRString value = project ? (project->*text)() : ZRString();
  if (!value.IsEmpty()) return value;
  // The project the item's id was made in.
  ZRDatabase* db = theDatabaseManager.FindProjectDatabase(korvel::pid::ProjectNo(item->GetObjId()));
  // That project's database may not be found; the text is then empty.
  ZRProjekt* named = db ? db->GetProject() : nullptr;
  return named ? (named->*text)() : ZRString();
}

ZRString ZRLVSpur::GetProjektAkqNr(bool wohin) { return ProjectText(wohin, &ZRProjekt::GetAkquisitionNr); }
ZRString ZRLVSpur::GetProjektAngNr(bool wohin) { return ProjectText(wohin, &ZRProjekt::GetAngebotNr); }
ZRString ZRLVSpur::GetProjektAufNr(bool wohin) { return ProjectText(wohin, &ZRProjekt::GetAuftragNr); }
ZRString ZRLVSpur::GetProjektBez(bool wohin) { return ProjectText(wohin, &ZRProjekt::GetBezeichnung); }

// The name comes from the linked item's LV alone, without the second attempt through the id that
// ProjectText makes.
ZRString ZRLVSpur::GetBOName(bool wohin) {
  ZRLVItem* item = LinkedItem(wohin);
  ZRLV* lv = item ? item->GetLv(0) : nullptr;
  return lv ? lv->GetName() : ZRString();
}

// Asks the position reference only, so a record that belongs to a cost line alone answers null.
ZRBO* ZRLVSpur::GetBo() {
  ZRLVLeistungsItem* item = GetCurrentLeistItem();
  return item ? item->GetBo() : nullptr;
}
