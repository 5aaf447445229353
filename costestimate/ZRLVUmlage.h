#pragma once
// Values an LV keeps per cost type outside the cost estimates of its items:
// the surcharge (allocation) of a cost type as a plain value (ZRLVUmlage,
// handed in when the LV takes over a final sheet), its stored form (one row
// of LVZUSCHL per cost type and currency, owned by the offer LV) and the
// award calculation and limit factors of a cost type (one row of LVKSIVVER,
// owned by every LV). The setters of the stored rows compare first and mark
// the row modified only on a change; the cost type and currency setters mark
// nothing (the LV decides when its rows are new).

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistent.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRBO;
class ZRLVLeistungsItem;

// The request record of the offer's surcharge of an item and cost type
// (value 8104 of the offer business object): the offer fills the result.
struct ZRLVUmlageRequest {
  ZRLVLeistungsItem* item = nullptr;
  ZRKostenart* kostenart = nullptr;
  int need = 0;
  ZRNumber result;
};

class ZRLVUmlage {
 public:
  ZRLVUmlage() = default;
  ZRLVUmlage(ZRKostenart* k, const ZRNumber& zuschlag, const ZRNumber& zuschlagBedarf)
      : m_kostenart(k), m_zuschlag(zuschlag), m_zuschlagBedarf(zuschlagBedarf) {}
  ZRLVUmlage(ZRKostenart* k, const ZRString& currency, const ZRNumber& zuschlag, const ZRNumber& zuschlagBedarf)
      : m_kostenart(k), m_currency(currency), m_zuschlag(zuschlag), m_zuschlagBedarf(zuschlagBedarf) {}

  ZRKostenart* GetKostenartPtr() const { return m_kostenart; }
  void SetKostenartPtr(ZRKostenart* k) { m_kostenart = k; }
  ZRString GetCurrencyString() const { return m_currency; }
  void SetCurrencyString(ZRString currency) { m_currency = currency; }
  ZRNumber GetZuschlag() const { return m_zuschlag; }
  void SetZuschlag(ZRNumber v) { m_zuschlag = v; }
  ZRNumber GetZuschlagBedarfsposition() const { return m_zuschlagBedarf; }
  void SetZuschlagBedarfsposition(ZRNumber v) { m_zuschlagBedarf = v; }

 private:
  ZRKostenart* m_kostenart = nullptr;
  ZRString m_currency;
  ZRNumber m_zuschlag;
  ZRNumber m_zuschlagBedarf;
};

class ZRLVUmlagePersistent : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVUmlagePersistent)

 public:
  ZRLVUmlagePersistent();
  ZRLVUmlagePersistent(const ZRLVUmlagePersistent& other);
  ZRLVUmlagePersistent& operator=(const ZRLVUmlagePersistent&) = delete;
  ZRModelObject* Dup() const override { return new ZRLVUmlagePersistent(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  virtual ZRBO* GetBo() { return nullptr; }

  virtual ZRKostenart* GetKostenart();
  virtual void SetKostenart(ZRKostenart* k);
  ZRString GetCurrStr() const { return m_currencyString; }
  void SetCurrStr(const ZRString& currency) { m_currencyString = currency; }
  ZRNumber GetWertNPos() const { return m_zuschlagPosition; }
  ZRNumber GetWertBPos() const { return m_zuschlagBedarfsposition; }
  // Non-zero when the value changed (the row is then marked modified).
  int SetWertNPos(const ZRNumber& v);
  int SetWertBPos(const ZRNumber& v);

 private:
  ZRPObjId m_foreignKey{};
  ZRDbAssoc<ZRKostenart> m_kostenartPtr;
  ZRString m_currencyString;
  ZRNumber m_zuschlagPosition;
  ZRNumber m_zuschlagBedarfsposition;
};

class ZRLVKSIVVergabeBerechnungsFaktor : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVKSIVVergabeBerechnungsFaktor)

 public:
  ZRLVKSIVVergabeBerechnungsFaktor();
  // A new row with the other's cost type and factors.
  ZRLVKSIVVergabeBerechnungsFaktor(const ZRLVKSIVVergabeBerechnungsFaktor& other);
  ZRLVKSIVVergabeBerechnungsFaktor& operator=(const ZRLVKSIVVergabeBerechnungsFaktor&) = delete;
  ZRModelObject* Dup() const override { return new ZRLVKSIVVergabeBerechnungsFaktor(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  virtual void SetKostenart(ZRKostenart* k);
  virtual ZRKostenart* GetKostenart() const;
  // Non-zero when the value changed (the row is then marked modified).
  virtual int SetVergabeFaktor(const ZRNumber& f);
  virtual ZRNumber GetVergabeFaktor() const { return m_vergabeFaktor; }
  virtual ZRNumber GetGrenzwertFaktor() const { return m_grenzwertFaktor; }
  virtual int SetGrenzwertFaktor(const ZRNumber& g);

 private:
  mutable ZRDbAssoc<ZRKostenart> m_kostenartPtr;
  ZRPObjId m_foreignKey{};
  ZRNumber m_vergabeFaktor;
  ZRNumber m_grenzwertFaktor;
};
