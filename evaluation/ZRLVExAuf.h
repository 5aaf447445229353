#pragma once
// The order-value evaluation: one row per group, position and text position
// below a start item (internal, subcontracted and internal-level items and
// items outside the LV's filter get none), plus a row for the whole LV made
// on request. A row keeps only its item and reads every value from it when
// asked; it adds the factor correction, the whole-LV rules and the
// suppression of totals that are practically zero.

#include "evaluation/ZRLVExtraction.h"
#include "items/ZRLVItem.h"
#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVLeistungsItem;

class ZRAufWertAuswItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRAufWertAuswItem)

 public:
  // Over the item (the LV's root item for the whole-LV row; may be null).
  explicit ZRAufWertAuswItem(ZRLVLeistungsItem* item = nullptr) : m_item(item) {}

  ZRLVLeistungsItem* GetItem() const { return m_item; }

  virtual bool IsGroup() const;
  virtual ZRString GetKennz() const;
  virtual ZRString GetPositionArt1() const;
  virtual ZRString GetPositionsArt2() const;
  virtual ZRString GetOrdnungszahl() const;
  virtual ZRNumber GetMenge() const;
  virtual ZRNumber GetReMenge() const;
  virtual ZRString GetEinheit() const;
  virtual ZRString GetKurzText() const;
  virtual ZRCurrencyNumber GetEinheitsPreis() const;
  virtual ZRNumber GetGesamtPreis() const;
  virtual ZRNumber GetGesamtPreisRE() const;
  virtual ZRNumber GetFaktor() const;
  virtual ZRNumber GetBetrag() const;
  virtual ZRNumber GetGesamtPreisAAF() const;
  virtual ZRCurrencyNumber GetGPConfirmMenge() const;
  virtual ZRNumber GetVerhVALV() const;
  virtual ZRString GetErloesPosOrdnungsZahl() const;
  virtual ZRString GetZuschlagsPosOrdnungsZahl() const;
  virtual ZRCurrencyNumber GetEinheitsPreisinVTW() const;
  virtual ZRCurrencyNumber GetEinheitsPreisInclAAFinVTW() const;
  virtual ZRCurrencyNumber GetGesamtPreisinVTW() const;
  virtual ZRCurrencyNumber GetGesamtPreisREinVTW() const;
  virtual ZRCurrencyNumber GetBetraginVTW() const;
  virtual ZRCurrencyNumber GetGesamtPreisAAFinVTW() const;
  virtual ZRNumber GetMehrMinder() const;
  virtual ZRNumber GetMindestrechnungswert() const;
  virtual ZRNumber GetZuschlagsProzentsatz() const;
  virtual ZRCurrencyNumber GetZuschlagsBasisRE() const;
  virtual bool MustBracketGP(MengenTyp qt, int b) const;
  virtual bool MustBracketMehrMinder(MengenTyp qt, int b) const;
  virtual ZRCurrencyNumber GetDiscountAmt() const;
  virtual bool MustBracketAAF() const;
  virtual bool MustBracketDiscountAmt() const;
  bool GetAbgleich() const;
  ZRString GetDNTexte() const;
  ZRString GetSapWgr() const;
  ZRString GetSapMatNr() const;
  ZRString GetBukrsWerk() const;

  // The bracket rules of a group by its flags 48 (bracket GP) and 47, shared
  // with the result rows of a position: false for anything but a group.
  static bool BracketAAFOf(ZRLVLeistungsItem* item);
  static bool BracketDiscountAmtOf(ZRLVLeistungsItem* item);

 private:
  bool IsRoot() const;
  MengenTyp Qt() const;
  // The total divided by the row's factor (not on the root) and emptied
  // when practically zero.
  ZRNumber PerFactor(ZRNumber value, bool divide) const;
  ZRCurrencyNumber PerFactor(ZRCurrencyNumber value, bool divide) const;

  ZRLVLeistungsItem* m_item;
};

class ZRLVExAuf : public ZRLVExtraction {
 public:
  explicit ZRLVExAuf(ZRLVLeistungsItem* start);
  // Deletes every row the array holds.
  ~ZRLVExAuf() override;

  // Builds the rows anew; rows of an earlier build are deleted.
  void CreateAuswertungsItemArray() override;
  // A new row over the LV's root item (over none without root); the caller owns it.
  ZRAufWertAuswItem* GetLVSumItem() const;

 private:
  void DeleteRows();
};
