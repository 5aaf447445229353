#pragma once
// ZRLVKartDaten: the award data of an offer LV for one cost type. The offer
// LV keeps them in a dictionary by cost type (ZRLV::GetKartenWerteDict); this
// is the part of the record the LV relies on when it re-keys them after a
// change of master data. The offer LV fills in its values.

#include "support/ZRFormulaNumber.h"

class ZRKostenart;

class ZRLVKartDaten {
 public:
  ZRLVKartDaten() = default;
  explicit ZRLVKartDaten(ZRKostenart* kostenart) : m_kostenart(kostenart) {}
  ZRLVKartDaten(const ZRLVKartDaten&) = default;
  ZRLVKartDaten& operator=(const ZRLVKartDaten&) = default;
  virtual ~ZRLVKartDaten() = default;

  ZRKostenart* GetKostenart() const { return m_kostenart; }
  virtual void SetKostenart(ZRKostenart* kostenart) { m_kostenart = kostenart; }
  // The award factor of the cost type (empty when none was given).
  virtual ZRFormulaNumber GetFaktor() const { return m_faktor; }
  virtual void SetFaktor(const ZRFormulaNumber& factor) { m_faktor = factor; }

 private:
  ZRKostenart* m_kostenart = nullptr;
  ZRFormulaNumber m_faktor;
};
