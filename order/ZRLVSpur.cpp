// The lineage record of an order-LV item (LVSPUR).

#include "order/ZRLVSpur.h"

#include "platform/ZRDataExchange.h"

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVSpur, ZRPrjItem, 16211)

namespace {
constexpr const char* kTable = "LVSPUR";
}  // namespace

ZRLVSpur::ZRLVSpur() : m_leistPtr(this), m_kostPtr(this) {}

ZRLVSpur::ZRLVSpur(ZRLVItem* woher) : ZRLVSpur() { m_woher = woher; }

ZRLVSpur::ZRLVSpur(const ZRLVSpur& other)
    : ZRPrjItem(),
      m_leistPtr(this),
      m_kostPtr(this),
      m_woherLeistObjId(other.m_woherLeistObjId),
      m_woherLeistClsId(other.m_woherLeistClsId),
      m_woherKostObjId(other.m_woherKostObjId),
      m_wohinLeistObjId(other.m_wohinLeistObjId),
      m_wohinLeistClsId(other.m_wohinLeistClsId),
      m_wohinKostObjId(other.m_wohinKostObjId),
      m_weakWohin(other.m_weakWohin),
      m_statusFlag(other.m_statusFlag),
      m_woher(other.m_woher) {}

void ZRLVSpur::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kTable, "LVREF", "m_foreignKey", m_foreignKey, cls);
  m_leistPtr.HandleKeytabThis(dx, kTable, "LEISTREF", "ZRLVLeistungsItem", "m_leistPtr", nullptr, this, cls);
  m_kostPtr.HandleKeytabThis(dx, kTable, "KOSTREF", "ZRLVKostenAnsatzItem", "m_kostPtr", nullptr, this, cls);
  dx.Exchange(kTable, "WOHERLEISTID", "m_woherLeistObjId", m_woherLeistObjId, cls);
  dx.Exchange(kTable, "WOHERLEISTCLSID", "m_woherLeistClsId", m_woherLeistClsId, cls);
  dx.Exchange(kTable, "WOHERKOSTID", "m_woherKostObjId", m_woherKostObjId, cls);
  dx.Exchange(kTable, "WOHINLEISTID", "m_wohinLeistObjId", m_wohinLeistObjId, cls);
  dx.Exchange(kTable, "WOHINLEISTCLSID", "m_wohinLeistClsId", m_wohinLeistClsId, cls);
  dx.Exchange(kTable, "WOHINKOSTID", "m_wohinKostObjId", m_wohinKostObjId, cls);
  dx.Exchange(kTable, "WEAKWOHIN", "m_weakWohin", m_weakWohin, cls);
  dx.Exchange(kTable, "SPURSTATUS", "m_statusFlag", m_statusFlag, cls);
}

void ZRLVSpur::SetFlags(long flags) {
  if (flags == m_statusFlag) return;
  m_statusFlag = flags;
  SetModified(1);
}

void ZRLVSpur::SetWeakWohin(bool on) {
  if ((m_weakWohin != 0) == on) return;
  m_weakWohin = on ? 1 : 0;
  SetModified(1);
}

void ZRLVSpur::SetWoherLeistItem(ZRLVItem* item) {
  if (item == m_woher) return;
  m_woher = item;
  m_woherLeistObjId = item ? item->GetObjId() : ZRPObjId{};
  m_woherLeistClsId = item ? item->GetClassId() : 0;
  SetModified(1);
}

ZRLVLeistungsItem* ZRLVSpur::GetCurrentLeistItem() { return m_leistPtr.Get(); }

ZRLVKostenAnsatzItem* ZRLVSpur::GetCurrentKostItem() { return m_kostPtr.Get(); }

void ZRLVSpur::SetCurrentLeistItem(ZRLVLeistungsItem* item) {
  if (item == m_leistPtr.Get()) return;
  m_leistPtr = item;
  SetModified(1);
}

void ZRLVSpur::SetCurrentKostItem(ZRLVKostenAnsatzItem* line) {
  if (line == m_kostPtr.Get()) return;
  m_kostPtr = line;
  SetModified(1);
}
