/*
 * Keeps one bidder's price for a unit-price share definition and exchanges it with a NUEPANT row.
 * The row refers to its award approach and to the definition, and the business object is reached
 * through that definition. The setters mark the record modified only on a real change.
 */
#include "subcontract/ZRLvNuEpAnteil.h"

#include "award/ZRVergabeAnsatz.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRNumberCodec.h"

ZR_IMPLEMENT_DYNCREATE(ZRLvNuEpAnteil, ZRPrjItem, 15413)

ZRLvNuEpAnteil::ZRLvNuEpAnteil() {
  m_foreignKey.SetOwner(this);
  m_EPDefPtr.SetOwner(this);
}

ZRLvNuEpAnteil::ZRLvNuEpAnteil(const ZRLvNuEpAnteil& other) : ZRPrjItem(other), m_value(other.m_value) {
  // The key to the award approach gets its owner but not the source's reference, so the copy is
  // not tied to that approach here.
  m_foreignKey.SetOwner(this);
  m_EPDefPtr.SetOwner(this);
  // Get is not const because it may load the definition on first access, hence the cast.
  m_EPDefPtr = const_cast<ZRLvNuEpAnteil&>(other).m_EPDefPtr.Get();
}

ZRLvNuEpAnteil::~ZRLvNuEpAnteil() = default;

ZRLvNuEpAnteil& ZRLvNuEpAnteil::operator=(const ZRLvNuEpAnteil& other) {
  if (this == &other) return *this;
  ZRPersistent::operator=(other);
  m_value = other.m_value;
  m_EPDefPtr = const_cast<ZRLvNuEpAnteil&>(other).m_EPDefPtr.Get();
  return *this;
}

void ZRLvNuEpAnteil::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short cid = ZRLvNuEpAnteil::ClassId();
  korvel::codec::ExchangeEncoded(dx, "NUEPANT", "EPANTEIL", "m_value", m_value, cid);
  m_foreignKey.HandleKeytabThis(dx, "NUEPANT", "VAREF", "ZRVergabeAnsatz", "m_foreignKey", nullptr, this, cid);
  m_EPDefPtr.HandleKeytabThis(dx, "NUEPANT", "EPDEFREF", "ZRLvNuEpAnteilDefinition", "m_EPDefPtr", nullptr, this, cid);
}

void ZRLvNuEpAnteil::SetEpDef(ZRLvNuEpAnteilDefinition* def) {
  if (def == m_EPDefPtr.Get()) return;
  m_EPDefPtr = def;
  SetModified(1);
}

void ZRLvNuEpAnteil::SetAnteil(const ZRCurrencyNumber& value) {
  if (!(value != m_value)) return;
  m_value = value;
  SetModified(1);
}

// Without a definition there is no path to a business object, so the answer is null.
ZRBO* ZRLvNuEpAnteil::GetBo() {
  ZRLvNuEpAnteilDefinition* def = m_EPDefPtr.Get();
  return def ? def->GetBo() : nullptr;
}
