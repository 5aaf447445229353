#pragma once
// ZRLvNuEpAnteil: the price that one bidder asks for one unit-price share
// definition in one position; a child of the award approach of that
// position, award unit and bidder (rows of NUEPANT keyed on the approach),
// referring to its definition.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRCurrencyNumber.h"

class ZRBO;
class ZRVergabeAnsatz;

class ZRLvNuEpAnteil : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLvNuEpAnteil)
 public:
  // Empty value and currency, no definition.
  ZRLvNuEpAnteil();
  // Value and definition (the same one); the copy is a new record.
  ZRLvNuEpAnteil(const ZRLvNuEpAnteil& other);
  ZRLvNuEpAnteil& operator=(const ZRLvNuEpAnteil& other);
  ~ZRLvNuEpAnteil() override;
  ZRModelObject* Dup() const override { return new ZRLvNuEpAnteil(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // The definition priced, loaded on first access; null when none.
  virtual ZRLvNuEpAnteilDefinition* GetEpDef() { return m_EPDefPtr.Get(); }
  // Marks the share modified when the definition changes.
  virtual void SetEpDef(ZRLvNuEpAnteilDefinition* def);
  virtual ZRCurrencyNumber GetAnteil() { return m_value; }
  // Marks the share modified when value or currency change.
  virtual void SetAnteil(const ZRCurrencyNumber& value);
  // The business object of the definition; null without one.
  virtual ZRBO* GetBo();

 protected:
  ZRDbAssoc<ZRVergabeAnsatz, 1> m_foreignKey;

 private:
  ZRCurrencyNumber m_value;
  ZRDbAssoc<ZRLvNuEpAnteilDefinition> m_EPDefPtr;
};
