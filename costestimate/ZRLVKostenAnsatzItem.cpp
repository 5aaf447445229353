// The cost-estimate line: where it hangs, and its row of LVANSATZ.

#include "costestimate/ZRLVKostenAnsatzItem.h"

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRObjIdUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVKostenAnsatzItem, ZRLVItem, 4727)
ZR_IMPLEMENT_DYNCREATE(ZRLVKostenAnsatzRoot, ZRLVKostenAnsatzItem, 5340)

namespace {

constexpr const char* kTable = "LVANSATZ";
// Columns are declared, and registered ids looked up, under the line's class
// whatever the kind of the row (roots share the table).
constexpr const char* kClassName = "ZRLVKostenAnsatzItem";

bool RegisteredId(ZRDataExchange& dx, const char* member, ZRPObjId& id) {
  if (ZRPersistent::HasForeignKeyValues() && ZRPersistent::FindForeignKeyValue(member, kClassName, id) &&
      korvel::pid::IsValid(id))
    return true;
  return dx.GetRegisteredId(member, id) && korvel::pid::IsValid(id);
}

// The id of a persistent object, made on store when it has none yet, so that a
// reference to a new object survives its first save.
ZRPObjId IdOf(ZRPersistent* object, ZRDataExchange& dx) {
  if (!object) return korvel::pid::Null();
  if (korvel::pid::IsNull(object->GetObjId()) && dx.GetCommand() == ZRDataExchange::DX_STORE)
    if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(object);
  return object->GetObjId();
}

// One object-id column: declared, read into `id`, or written from `id`.
void IdColumn(ZRDataExchange& dx, const char* column, const char* member, ZRPObjId& id) {
  const unsigned short classId = ZRLVKostenAnsatzItem::ClassId();
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(kTable, column, member, ZRColType::ObjId, classId);
      break;
    case ZRDataExchange::DX_LOAD:
      dx.MapFk(member, kTable, column);
      id = korvel::pid::Null();
      dx.GetData(kTable, column, id);
      break;
    case ZRDataExchange::DX_STORE: {
      ZRPObjId registered;
      if (RegisteredId(dx, member, registered)) id = registered;
      dx.SetData(kTable, column, id);
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (dx.GetMemberName() == member) dx.SetTabCol(kTable, column, member, ZRColType::ObjId, classId);
      break;
    default:
      break;
  }
}

template <class T>
T* Resolve(ZRDatabase* db, const ZRPObjId& id) {
  if (!db || !korvel::pid::IsValid(id)) return nullptr;
  try {
    return dynamic_cast<T*>(db->LoadObject(id, T::GetThisClass()));
  } catch (const ZRException&) {
    return nullptr;  // a reference that cannot be loaded counts as none
  }
}

}  // namespace

ZRLV* ZRLVKostenAnsatzItem::GetLv(int cache) const {
  if (ZRLVLeistungsItem* item = GetPosition()) return item->GetLv(cache);
  // A line under a root: the root knows the item.
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(p)) {
      if (ZRLVLeistungsItem* item = line->GetPosition()) return item->GetLv(cache);
    }
    if (!p->HasParent()) break;
  }
  if (ZRLVLeistungsItem* item = GetLvPosRef()) return item->GetLv(cache);
  return nullptr;
}

ZRKostenart* ZRLVKostenAnsatzItem::GetKostenArt() const {
  if (!m_kostenart && korvel::pid::IsValid(m_kostenartId)) {
    auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
    self->m_kostenart = Resolve<ZRKostenart>(GetDatabase(), m_kostenartId);
  }
  return m_kostenart;
}

void ZRLVKostenAnsatzItem::SetKostenArt(ZRKostenart* k, int) {
  if (k == m_kostenart && (k || korvel::pid::IsNull(m_kostenartId))) return;
  m_kostenart = k;
  m_kostenartId = k ? k->GetObjId() : korvel::pid::Null();
  SetModified(1);
}

int ZRLVKostenAnsatzItem::IsHauptkostenart() const {
  if (m_hauptkostenart >= 0) return m_hauptkostenart;
  // The stored parent, else the node's; asking sets nothing.
  auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
  ZRLVItem* parent = self->ParentRefAssoc().Get();
  if (!parent) parent = FromNode(self->ZRNode::GetParent());
  return parent && parent->IsLVItemKostenAnsatzRoot() ? 1 : 0;
}

ZRString ZRLVKostenAnsatzItem::GetKostenartKey() const {
  if (!m_kostenartKey.IsEmpty()) return m_kostenartKey;
  if (ZRKostenart* k = GetKostenArt()) return k->GetKey();
  return {};
}

ZRString ZRLVKostenAnsatzItem::GetKAS() const {
  if (ZRKostenart* k = GetKostenArt()) return k->GetKey();
  return m_kostenartKey;
}

ZRLVLeistungsItem* ZRLVKostenAnsatzItem::GetLvPosRef() const {
  if (!m_lvPosRef && korvel::pid::IsValid(m_lvPosRefId)) {
    auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
    self->m_lvPosRef = Resolve<ZRLVLeistungsItem>(GetDatabase(), m_lvPosRefId);
  }
  return m_lvPosRef;
}

void ZRLVKostenAnsatzItem::SetLvPosRef(ZRLVLeistungsItem* item) {
  if (item == m_lvPosRef && (item || korvel::pid::IsNull(m_lvPosRefId))) return;
  m_lvPosRef = item;
  m_lvPosRefId = item ? item->GetObjId() : korvel::pid::Null();
  SetModified(1);
}

void ZRLVKostenAnsatzItem::DoDataExchange(ZRDataExchange& dx) {
  ZRLVItem::DoDataExchange(dx);
  const int cmd = dx.GetCommand();

  // PARLSTREF: the parent line (kept by the item base).
  {
    ZRDbAssoc<ZRLVItem, 1>& parent = ParentRefAssoc();
    ZRLVItem* current = parent.GetDescription() ? parent.Get() : nullptr;
    ZRPObjId id = current ? IdOf(current, dx) : parent.GetObjId();
    IdColumn(dx, "PARLSTREF", "m_parentRefPtr", id);
    if (cmd == ZRDataExchange::DX_LOAD) {
      if (!korvel::pid::Equal(id, parent.GetObjId())) parent = static_cast<ZRLVItem*>(nullptr);
      parent.SetObjId(id);
      parent.SetDbIdx(GetDbIdx());
    }
  }
  // LVREF: the owning LV; the id a saving LV registered, else the one kept.
  if (cmd == ZRDataExchange::DX_STORE && !korvel::pid::IsValid(m_foreignKey))
    if (ZRLV* lv = GetLv(0)) m_foreignKey = IdOf(lv, dx);
  IdColumn(dx, "LVREF", "m_foreignKey", m_foreignKey);
  // ITEMREF: the service item.
  {
    ZRLVLeistungsItem* item = m_lvPosRef ? m_lvPosRef : m_position;
    if (cmd == ZRDataExchange::DX_STORE && item) m_lvPosRefId = IdOf(item, dx);
    IdColumn(dx, "ITEMREF", "m_lvPosRefPtr", m_lvPosRefId);
    if (cmd == ZRDataExchange::DX_LOAD) m_lvPosRef = nullptr;
  }
  // KASREF: the cost type.
  if (cmd == ZRDataExchange::DX_STORE && m_kostenart) m_kostenartId = IdOf(m_kostenart, dx);
  IdColumn(dx, "KASREF", "m_KASPtr", m_kostenartId);
  if (cmd == ZRDataExchange::DX_LOAD) m_kostenart = nullptr;
  // REZREF: the recipe, kept as its id until recipes are held here.
  IdColumn(dx, "REZREF", "m_rezeptPtr", m_rezeptId);
}
