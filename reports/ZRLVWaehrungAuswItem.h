#pragma once
// ZRLVWaehrungAuswItem: a row of the currency evaluation of an item: for one
// currency (type 0), a special currency of the foreign group (2) or of the
// second group (3), or a sum over the ordinary currencies (1), the foreign
// group (4) or the second group (5), the item's costs, costs per cost type and
// unit price in the row's currency (TRW), the calculation currency (KAW) and
// the contract currency (VTW). A row keeps no values: every getter asks the
// item anew. The previous-value evaluation derives its rows from it.

#include "platform/ZRModelObject.h"
#include "support/ZRArray.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLVLeistungsItem;

class ZRLVWaehrungAuswItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRLVWaehrungAuswItem)
 public:
  // Type 1, no item, no currency, no cost types.
  ZRLVWaehrungAuswItem();
  // The cost types are the caller's (kept by address, not owned); the
  // currency list starts empty.
  ZRLVWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                       ZRPtrArray<ZRKostenart*>& kostenarten);
  ZRLVWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                       ZRPtrArray<ZRKostenart*>* kostenarten);
  ZRLVWaehrungAuswItem(const ZRLVWaehrungAuswItem&) = delete;
  ZRLVWaehrungAuswItem& operator=(const ZRLVWaehrungAuswItem&) = delete;
  ~ZRLVWaehrungAuswItem() override = default;

  int GetType() const { return m_type; }
  ZRLVLeistungsItem* GetItem() const { return m_item; }
  const ZRString& GetWaehrungStr() const { return m_currency; }
  ZRPtrArray<ZRKostenart*>* GetKostenarten() const { return m_kostenarten; }
  // Replaces the currency list of a summary row.
  virtual void SetCurrencyStrArr(const ZRArray<ZRString>& currencies) { m_currencies = currencies; }
  const ZRArray<ZRString>& GetCurrencyStrArr() const { return m_currencies; }

  // Whether a currency text is special (first byte 0xFF), and of the foreign
  // group (second character "F").
  static bool IsSpecialCurrency(const ZRString& text);
  static bool IsForeignGroup(const ZRString& text);

  // The row's title by its type (the currency, or the group's text).
  virtual ZRString GetTitle() const;
  // Share of the cost type at the index of the cost-type list, and the totals.
  virtual ZRNumber GetWaehrungAnteilTRW(int index) const;
  virtual ZRNumber GetWaehrungAnteilKAW(int index) const;
  virtual ZRNumber GetSummeTRW() const;
  virtual ZRNumber GetSummeKAW() const;
  // The unit price of the row.
  virtual ZRNumber GetEpGpTRW() const;
  virtual ZRNumber GetEpGpKAW() const;
  virtual ZRNumber GetEpGpVTW() const;

 protected:
  // The cost type at the index of the list; null outside it (or without list).
  ZRKostenart* KostenartAt(int index) const;

 private:
  unsigned char QuantityType() const;
  // The item's costs in the currency for the cost type (null: the currency's total).
  ZRNumber Costs(const ZRString& currency, ZRKostenart* kostenart) const;
  ZRNumber Share(const ZRString& currency) const;
  ZRNumber Factor() const;
  // The sum over the currency list, empty operands counting as absent.
  ZRNumber SumOverList(ZRKostenart* kostenart, bool shares) const;

  int m_type = 1;
  ZRLVLeistungsItem* m_item = nullptr;
  ZRString m_currency;
  ZRPtrArray<ZRKostenart*>* m_kostenarten = nullptr;
  ZRArray<ZRString> m_currencies;
};
