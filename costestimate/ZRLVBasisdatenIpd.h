#pragma once
// ZRLVBasisdatenIpd: a base-data record of an LV: a numbered quantity (and a
// currency when the record carries money) that cost-estimate lines and
// formulas refer to by its number. The part the item model relies on; the
// cost-estimate subsystem adds its persistence and editing.

#include "platform/ZRPersistent.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVLeistungsItem;

class ZRLVBasisdatenIpd : public ZRPrjItem {
 public:
  ZRLVBasisdatenIpd() = default;
  ZRLVBasisdatenIpd(const ZRNumber& oz, const ZRFormulaNumber& menge, const ZRString& currency = ZRString())
      : m_oz(oz), m_menge(menge), m_waehrung(currency) {}

  // The record's number.
  virtual ZRNumber GetOz() const { return m_oz; }
  void SetOz(const ZRNumber& oz) { m_oz = oz; }
  virtual ZRFormulaNumber GetMenge() const { return m_menge; }
  void SetMenge(const ZRFormulaNumber& menge) { m_menge = menge; }
  // The position the record belongs to (not owned).
  virtual void SetPosRef(ZRLVLeistungsItem* item) { m_posRef = item; }
  ZRLVLeistungsItem* GetPosRef() const { return m_posRef; }
  // The record's currency code, null when the record carries no currency.
  virtual const ZRString* GetWaehrung() const { return m_waehrung.IsEmpty() ? nullptr : &m_waehrung; }
  void SetWaehrung(const ZRString& code) { m_waehrung = code; }

 private:
  ZRNumber m_oz;
  ZRFormulaNumber m_menge;
  ZRString m_waehrung;
  ZRLVLeistungsItem* m_posRef = nullptr;
};
