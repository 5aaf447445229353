#pragma once
// ZRvorwertItem: one row of the evaluations of previous values, made for one
// service item of a previous-value LV (never stored). It carries the item's
// quantity, its costs, hours and cost-estimate quantities per cost-type key,
// its costs per currency and the values distributed over evaluation
// intervals, and answers them column by column to the report data sources.
//
// The row owns the hashes handed to SetCosts, SetQuantities, SetKASMengen,
// SetCostsProCurrency and its own copies of the distributed quantities, EKT
// sums and costs per currency; the distributed costs and the working-day and
// working-hour shares stay their giver's.
//
// Row types: 0 an item with its own values, 1 values divided by the quantity,
// 2 a group row, 3 a total over several items (its quantity their sum).

#include <vector>

#include "items/ZRLVItem.h"
#include "platform/ZRModelObject.h"
#include "platform/ZRObjIdUtil.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLVLeistungsItem;

// A value per cost type (main or sub type).
using ZRvorwertKostenartDict = ZRSmallHash<ZRKostenart*, ZRNumber>;

class ZRvorwertItem : public ZRModelObject {
 public:
  enum eItemTyp : int { ITEM = 0, DIVIDED = 1, GROUP = 2, TOTAL = 3 };

  ZRvorwertItem();
  ZRvorwertItem(const ZRvorwertItem&) = delete;
  ZRvorwertItem& operator=(const ZRvorwertItem&) = delete;
  virtual ~ZRvorwertItem();

  // ---- plain members ------------------------------------------------------------------------
  // The row's item belongs to a previous-value LV: when it goes, the row
  // keeps its key and finds the item read anew by it (an LV read again or
  // closed and opened anew); a deleted item leaves the row without item.
  void SetItemPtr(ZRLVLeistungsItem* item);
  ZRLVLeistungsItem* GetItemPtr() const { return Item(); }
  void SetMenge(const ZRNumber& quantity) { m_menge = quantity; }
  void SetLvVaMenge(const ZRNumber& quantity) { m_lvVaMenge = quantity; }
  void SetTyp(int type) { m_typ = type; }
  int GetTyp() const { return m_typ; }
  void SetLVName(const ZRString& name) { m_lvName = name; }
  ZRString GetLVName() const { return m_lvName; }

  // ---- costs, hours, quantities per cost-type key (taken over) --------------------------------
  // Takes the hash over and rebuilds the costs per cost type: each main type
  // less its sub types, each sub type; values near zero are left out.
  void SetCosts(ZRLVKostenTable* costs);
  ZRLVKostenTable* GetCosts() const { return m_costs; }
  void SetQuantities(ZRLVKostenTable* hours);
  ZRLVKostenTable* GetQuantities() const { return m_hours; }
  // Takes the hash over and rebuilds the cost-estimate quantities per cost type.
  void SetKASMengen(ZRLVKostenTable* quantities);
  ZRvorwertKostenartDict GetKASMengenDict() const { return m_kasMengenProKostenart; }
  // The costs per cost type as SetCosts left them.
  const ZRvorwertKostenartDict& GetKostenProKostenart() const { return m_kostenProKostenart; }
  void SetCostsProCurrency(ZRLVKostenTable* costs);
  ZRLVKostenTable* GetCostsProCurrency() const { return m_costsProCurrency; }

  // ---- by row type --------------------------------------------------------------------------
  ZRNumber GetMenge() const;
  ZRNumber GetLvVaMenge() const;
  ZRString GetOrdnungsZahl() const;
  ZRString GetEinheit() const;
  ZRString GetBezeichnung() const;
  ZRNumber GetKosten(ZRKostenart* kostenart) const;
  ZRNumber GetMenge(ZRKostenart* kostenart) const;
  ZRNumber GetStunden(ZRKostenart* kostenart) const;
  ZRNumber GetStundenProEinheit(ZRKostenart* kostenart) const;
  // The sum of the main-type entries of every currency (divided by the
  // quantity on a total row).
  ZRNumber GetEkt() const;

  // ---- the item's own fields (empty without item) -------------------------------------------
  ZRDate GetAktDatum() const;
  ZRString GetLifNr() const;
  ZRString GetLifName() const;
  ZRString GetLifArtNr() const;
  ZRString GetEAN() const;
  ZRString GetDNTexte() const;
  ZRString GetSapWgr() const;
  ZRString GetSapMatNr() const;
  ZRString GetBukrsWerk() const;
  int GetAbgleich() const;

  // ---- values per evaluation interval -------------------------------------------------------
  virtual ZRExtendedNumber GetQuantityPerEvalIval(long first, long last) const;
  virtual ZRExtendedNumber GetQuantityPerEvalIval(long interval) const;
  virtual ZRExtendedNumber GetEKTSumsPerEvalIval(long first, long last) const;
  virtual ZRExtendedNumber GetEKTSumsPerEvalIval(long interval) const;
  virtual ZRExtendedNumber GetEKTSumsPartOfWDPerEvalIval(long first, long last) const;
  virtual ZRExtendedNumber GetEKTSumsPartOfWDPerEvalIval(long interval) const;
  virtual ZRExtendedNumber GetEKTSumsPartOfWHWDPerEvalIval(long first, long last) const;
  virtual ZRExtendedNumber GetEKTSumsPartOfWHWDPerEvalIval(long interval) const;
  // Adds the argument's values into the row's own copy (the argument stays the caller's).
  virtual void SetDistributedQuantity(const ZRLVIntervalTable* quantities);
  virtual void SetDistributedCosts(ZRLVKostenIntervalTable* costs) { m_distributedCosts = costs; }
  virtual void SetDistributedEKTSums(const ZRLVIntervalTable* sums);
  virtual void SetDistributedEKTSumsPartOfWD(ZRLVIntervalTable* part) { m_ektPartOfWD = part; }
  virtual void SetDistributedEKTSumsPartOfWHWD(ZRLVIntervalTable* part) { m_ektPartOfWHWD = part; }
  // Adds the argument's values into the row's own copy, currency by currency.
  virtual void SetDistributedCostsPerCurrency(const ZRLVKostenIntervalTable* costs);
  ZRLVKostenIntervalTable* GetDistributedCosts() const { return m_distributedCosts; }

  // The direct costs in a currency in one interval or a range of them (the
  // currency's code set when the currency has an entry).
  ZRCurrencyNumber GetEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long interval) const;
  ZRCurrencyNumber GetEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long first, long last) const;
  // The same converted into the calculation currency.
  ZRCurrencyNumber GetEKTSumsPerCurrencyInKAWPerEvalIval(const ZRString& currency, long interval) const;
  ZRCurrencyNumber GetEKTSumsPerCurrencyInKAWPerEvalIval(const ZRString& currency, long first, long last) const;
  bool HasEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long interval) const;
  bool HasEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long first, long last) const;
  // The currencies of the direct costs per currency and interval, in key order.
  std::vector<ZRString> GetCurrenciesOfEKTSums() const;

 private:
  // The value of a cost type's main-type key in a cost hash (divided by the
  // quantity on a total row); empty for an unknown row type.
  ZRNumber LookUpMainType(const ZRLVKostenTable* hash, ZRKostenart* kostenart) const;
  const ZRLVIntervalTable* CurrencyIntervals(const ZRString& currency) const;
  // The item held, else the one the key names.
  ZRLVLeistungsItem* Item() const;
  static void ItemGone(void* row, const ZRPersistent* item, bool rowStays);

  mutable ZRLVLeistungsItem* m_item = nullptr;
  // The item's key and database once the item went while its row stays.
  ZRPObjId m_itemKey = korvel::pid::Null();
  int m_itemDbIdx = -1;
  ZRLVKostenTable* m_costs = nullptr;
  ZRLVKostenTable* m_hours = nullptr;
  ZRNumber m_menge;
  ZRNumber m_lvVaMenge;
  int m_typ = ITEM;
  ZRString m_lvName;
  ZRLVKostenTable* m_kasMengen = nullptr;
  ZRLVKostenTable* m_costsProCurrency = nullptr;
  ZRvorwertKostenartDict m_kostenProKostenart{8};
  ZRvorwertKostenartDict m_kasMengenProKostenart{8};
  ZRLVIntervalTable* m_quantityPerInterval = nullptr;
  ZRLVKostenIntervalTable* m_distributedCosts = nullptr;  // not owned
  ZRLVIntervalTable* m_ektSumsPerInterval = nullptr;
  ZRLVIntervalTable* m_ektPartOfWD = nullptr;    // not owned
  ZRLVIntervalTable* m_ektPartOfWHWD = nullptr;  // not owned
  ZRLVKostenIntervalTable* m_costsPerCurrencyPerInterval = nullptr;
};
