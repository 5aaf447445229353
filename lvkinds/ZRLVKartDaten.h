#pragma once
// ZRLVKartDaten: the award data of an LV for one cost type, one row of
// LVANVER: the award factor (with its formula), the cost unit back and the
// GSK percentage. Offer and order LVs keep these rows in their aggregate and
// reach them through their dictionary by cost type (ZRLV::GetKartenWerteDict).
// Every setter compares first and marks the row modified only on a change.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistent.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"

class ZRKostenart;

class ZRLVKartDaten : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVKartDaten)
 public:
  ZRLVKartDaten();
  explicit ZRLVKartDaten(ZRKostenart* kostenart);
  // A new row with the source's cost type, award factor and cost unit back;
  // the GSK percentage stays empty and the owner is not taken.
  ZRLVKartDaten(const ZRLVKartDaten& other);
  // Every value and the cost type (the row stays the target's own).
  ZRLVKartDaten& operator=(const ZRLVKartDaten& other);
  ~ZRLVKartDaten() override = default;
  ZRModelObject* Dup() const override { return new ZRLVKartDaten(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // Null when the association is empty.
  ZRKostenart* GetKostenart() const;
  virtual void SetKostenart(ZRKostenart* kostenart);
  // The award factor of the cost type (empty when none was given).
  virtual ZRFormulaNumber GetFaktor() const { return m_vergabeFaktor; }
  virtual void SetFaktor(const ZRFormulaNumber& factor);
  void SetFaktor(const ZRNumber& factor) { SetFaktor(ZRFormulaNumber(factor)); }
  ZRFormulaNumber GetKostenEinheitZurueck() const { return m_kostenEinheitZurueck; }
  void SetKostenEinheitZurueck(const ZRFormulaNumber& value);
  ZRNumber GetGskProzent() const { return m_gskProzent; }
  void SetGskProzent(const ZRNumber& value);

 private:
  ZRFormulaNumber m_vergabeFaktor;
  ZRFormulaNumber m_kostenEinheitZurueck;
  ZRNumber m_gskProzent;
  mutable ZRDbAssoc<ZRKostenart> m_kostenartPtr;
  ZRPObjId m_foreignKey{};
};
