#pragma once
// ZRLvNuEpAnteil: the price that one bidder asks for one unit-price share
// definition in one position; a child of the award approach of that
// position, award unit and bidder. What the approach reads and writes of it:
// its definition and its value. The share records of the subcontractor LV
// give it its row.

#include "platform/ZRPersistent.h"
#include "support/ZRCurrencyNumber.h"

class ZRLvNuEpAnteilDefinition;

class ZRLvNuEpAnteil : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLvNuEpAnteil)
 public:
  ZRLvNuEpAnteil() = default;
  ZRLvNuEpAnteil(const ZRLvNuEpAnteil&) = default;
  ZRLvNuEpAnteil& operator=(const ZRLvNuEpAnteil&) = default;
  ~ZRLvNuEpAnteil() override = default;

  virtual ZRLvNuEpAnteilDefinition* GetEpDef() { return m_epDef; }
  // Marks the share modified when the definition changes.
  virtual void SetEpDef(ZRLvNuEpAnteilDefinition* def) {
    if (def == m_epDef) return;
    m_epDef = def;
    SetModified(1);
  }
  virtual ZRCurrencyNumber GetAnteil() { return m_anteil; }
  // Marks the share modified when value or currency change.
  virtual void SetAnteil(const ZRCurrencyNumber& value) {
    if (!(value != m_anteil)) return;
    m_anteil = value;
    SetModified(1);
  }

 private:
  ZRLvNuEpAnteilDefinition* m_epDef = nullptr;
  ZRCurrencyNumber m_anteil;
};
