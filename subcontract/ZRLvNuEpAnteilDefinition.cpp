/*
 * Holds the key and designation of a unit-price share and exchanges them with a NUEPANTDEF row
 * keyed on the award unit. The unit is also kept as a plain pointer, through which GetBo finds the
 * LV.
 */
#include "subcontract/ZRLvNuEpAnteilDefinition.h"

#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"

ZR_IMPLEMENT_DYNCREATE(ZRLvNuEpAnteilDefinition, ZRPrjItem, 15440)

ZRLvNuEpAnteilDefinition::ZRLvNuEpAnteilDefinition(ZRVergabeEinheit* unit) : m_aeRef(unit) {
  m_foreignKey.SetOwner(this);
}

// The project-item part of a copy is a new record of its own.
ZRLvNuEpAnteilDefinition::ZRLvNuEpAnteilDefinition(const ZRLvNuEpAnteilDefinition& other)
    : ZRPrjItem(), m_key(other.m_key), m_bez(other.m_bez), m_aeRef(other.m_aeRef) {
  m_foreignKey.SetOwner(this);
}

ZRLvNuEpAnteilDefinition::~ZRLvNuEpAnteilDefinition() = default;

ZRLvNuEpAnteilDefinition& ZRLvNuEpAnteilDefinition::operator=(const ZRLvNuEpAnteilDefinition& other) {
  if (this == &other) return *this;
  SetKey(other.m_key);
  SetBez(other.m_bez);
  return *this;
}

// The award unit is not compared, so definitions of two units with the same key and designation
// are equal.
bool ZRLvNuEpAnteilDefinition::operator==(const ZRLvNuEpAnteilDefinition& other) const {
  return m_key == other.m_key && m_bez == other.m_bez;
}

// The plain unit pointer is not exchanged. An object created without a unit answers null from
// GetBo until SetAeRef is called, even if its row names one.
void ZRLvNuEpAnteilDefinition::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short cid = ZRLvNuEpAnteilDefinition::ClassId();
  m_foreignKey.HandleKeytabThis(dx, "NUEPANTDEF", "VEREF", "ZRVergabeEinheit", "m_foreignKey", nullptr, this, cid);
  dx.Exchange("NUEPANTDEF", "EPKEY", "m_key", m_key, cid);
  dx.Exchange("NUEPANTDEF", "EPBEZ", "m_bez", m_bez, cid);
}

void ZRLvNuEpAnteilDefinition::SetKey(const ZRString& key) {
  if (key == m_key) return;
  m_key = key;
  SetModified(1);
}

void ZRLvNuEpAnteilDefinition::SetBez(const ZRString& bez) {
  if (bez == m_bez) return;
  m_bez = bez;
  SetModified(1);
}

ZRBO* ZRLvNuEpAnteilDefinition::GetBo() { return m_aeRef ? m_aeRef->GetLV() : nullptr; }
