#pragma once
// The result-group evaluation: the result of every group of an LV and of
// fixed result groups (the whole LV, NE, contingency positions without and
// with total price, hourly-wage work, surcharge-free positions), each read
// from one sum category of the calculation: cost total, price, costs and
// hours per main cost type, deviations of factor and fixed unit price, and
// the comparison with variants in place of their base positions. A second
// row class gives the result of one position, per unit or in total.
//
// The extraction's rows belong to its user: its destructor deletes none.

#include "evaluation/ZRLVExtraction.h"
#include "items/ZRLVItem.h"
#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;
class ZRLVLeistungsItem;

class ZRErgebnisGruppenLvItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRErgebnisGruppenLvItem)

 public:
  enum RowType : int {
    GROUP = 0,            // one group (category 0x1)
    WHOLE_LV = 1,         // the whole LV (0x1)
    NE = 2,               // no values
    CONTINGENCY_NO_GP = 3,// contingency positions without total price (0x4)
    CONTINGENCY_GP = 4,   // contingency positions with total price (0x2)
    HOURLY_WAGE = 5,      // hourly-wage work (0x10)
    SURCHARGE_FREE = 6    // surcharge-free positions (0x20)
  };

  ZRErgebnisGruppenLvItem(int type = GROUP, ZRLVLeistungsItem* item = nullptr) : m_type(type), m_item(item) {}

  int GetType() const { return m_type; }
  ZRLVLeistungsItem* GetItem() const { return m_item; }
  // The sum category the row reads (0 for NE).
  int GetCategory() const;

  virtual ZRString GetOrdnungszahl() const;
  virtual ZRString GetPositionsart1() const;
  virtual ZRString GetKurztext() const;
  virtual ZRNumber GetKosten(ZRKostenart* kostenart) const;
  virtual ZRNumber GetStunden(ZRKostenart* kostenart) const;
  virtual ZRNumber GetGesamt() const;
  virtual ZRNumber GetPreis() const;
  virtual ZRCurrencyNumber GetPreisVTW() const;
  virtual ZRNumber GetAbweichungAAF(MengenTyp qt) const;
  virtual ZRNumber GetAbweichungEPFest(MengenTyp qt) const;
  virtual ZRExtendedNumber GetGesamtPreisVariantPos(int n, MengenTyp qt) const;
  virtual ZRExtendedNumber GetDiffGesamtPreisVariantPosLV() const;
  virtual ZRExtendedNumber GetDiffGesamtPreisVariantPosLVProzent() const;
  virtual ZRExtendedNumber GetDiffGesamtPreisVariantPosVV() const;
  virtual ZRExtendedNumber GetDiffGesamtPreisVariantPosVVProzent() const;
  virtual ZRExtendedNumber GetGesamtPreisVariantPosVV() const;
  virtual ZRExtendedNumber GetGesamtPreisVV() const;
  ZRNumber GetKostenKostenart(ZRKostenart* kostenart, int category) const;
  ZRNumber GetStundenKostenart(ZRKostenart* kostenart, int category) const;

 private:
  MengenTyp Qt() const;
  bool HasComparison() const { return m_item && (m_type == GROUP || m_type == WHOLE_LV); }
  ZRExtendedNumber Diff(MengenTyp qt, bool emptyWhenVariantZero) const;
  ZRExtendedNumber DiffPercent(MengenTyp qt) const;

  int m_type;
  ZRLVLeistungsItem* m_item;
};

class ZRErgebnisPositionItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRErgebnisPositionItem)

 public:
  // Values for the whole quantity with a non-zero total flag, per unit without.
  explicit ZRErgebnisPositionItem(ZRLVLeistungsItem* item = nullptr, int totalFlag = 0);

  virtual ZRString GetTitle() const;
  virtual ZRNumber GetKosten(int fieldId) const;
  virtual ZRNumber GetKostenProEinheit(int) const;
  virtual ZRCurrencyNumber GetFestpreis(int) const;
  virtual ZRNumber GetPreis(int) const;
  virtual ZRNumber GetAAF(int) const;
  virtual ZRNumber GetPreisInclAAF(int) const;
  virtual ZRCurrencyNumber GetGesamtPreisVTW(int) const;
  virtual void SetCurItem(ZRLVLeistungsItem* item) { m_item = item; }
  virtual ZRCurrencyNumber GetDiscountAmt() const;
  virtual bool MustBracketAAF() const;
  virtual bool MustBracketDiscountAmt() const;
  // The costs (47000-48999) or hours (53000-54999; isHours becomes 1) of the
  // main cost type the field id names.
  ZRNumber GetKostenKostenart(int fieldId, int& isHours) const;

 private:
  MengenTyp Qt() const;
  ZRNumber Quantity() const;
  // The value times the quantity with the total flag.
  ZRNumber Total(const ZRNumber& value) const;

  int m_total;
  ZRLVLeistungsItem* m_item;
  ZRLV* m_lv;
};

class ZRLVExErgL : public ZRLVExtraction {
 public:
  explicit ZRLVExErgL(ZRLVLeistungsItem* start);

  // Appends a row per group below the LV's root item (within the filter).
  void CreateAuswertungsItemArray() override;

  // New fixed rows over the LV's root item; the caller owns them.
  ZRErgebnisGruppenLvItem* GetGesamtLV() const { return Fixed(ZRErgebnisGruppenLvItem::WHOLE_LV); }
  ZRErgebnisGruppenLvItem* GetNE() const { return Fixed(ZRErgebnisGruppenLvItem::NE); }
  ZRErgebnisGruppenLvItem* GetBedarfOhneGP() const { return Fixed(ZRErgebnisGruppenLvItem::CONTINGENCY_NO_GP); }
  ZRErgebnisGruppenLvItem* GetBedarfMitGP() const { return Fixed(ZRErgebnisGruppenLvItem::CONTINGENCY_GP); }
  ZRErgebnisGruppenLvItem* GetStundenLohnArbeit() const { return Fixed(ZRErgebnisGruppenLvItem::HOURLY_WAGE); }
  ZRErgebnisGruppenLvItem* GetZuschlagFrei() const { return Fixed(ZRErgebnisGruppenLvItem::SURCHARGE_FREE); }

 private:
  ZRLVLeistungsItem* RootItem() const;
  ZRErgebnisGruppenLvItem* Fixed(int type) const;
};
