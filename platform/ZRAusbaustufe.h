#pragma once
// An expansion stage of a construction: a master-data record with its
// designation (table AUSBAUSTUFE).

#include "platform/ZRDataExchange.h"
#include "platform/ZRPersistent.h"

class ZRAusbaustufe : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRAusbaustufe)
 public:
  ZRAusbaustufe() = default;
  ZRAusbaustufe(const ZRAusbaustufe&) = default;
  ZRAusbaustufe& operator=(const ZRAusbaustufe&) = default;
  ZRModelObject* Dup() const override { return new ZRAusbaustufe(*this); }

  const ZRString& GetBezeichnung() const { return m_bezeichnung; }
  void SetBezeichnung(const ZRString& text);
  void DoDataExchange(ZRDataExchange& dx) override;

 private:
  ZRString m_bezeichnung;
};
