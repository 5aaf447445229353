#pragma once
// ZRLVWaehrungAuswItem: a row of the currency evaluation of an LV: for an
// item and a currency (empty for a summary row over a list of currencies) the
// shares per main cost type and the totals, in the currency (TRW) and in the
// calculation currency (KAW). The evaluations derive their rows from it; the
// base itself answers no values.

#include "support/ZRArray.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLVLeistungsItem;

class ZRLVWaehrungAuswItem {
 public:
  // The cost types are the caller's (kept by address, not owned); the
  // currency list starts empty.
  ZRLVWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                       ZRPtrArray<ZRKostenart*>& kostenarten);
  ZRLVWaehrungAuswItem(const ZRLVWaehrungAuswItem&) = delete;
  ZRLVWaehrungAuswItem& operator=(const ZRLVWaehrungAuswItem&) = delete;
  virtual ~ZRLVWaehrungAuswItem() = default;

  int GetType() const { return m_type; }
  ZRLVLeistungsItem* GetItem() const { return m_item; }
  const ZRString& GetWaehrungStr() const { return m_currency; }
  ZRPtrArray<ZRKostenart*>* GetKostenarten() const { return m_kostenarten; }
  // Replaces the currency list of a summary row.
  void SetCurrencyStrArr(const ZRArray<ZRString>& currencies) { m_currencies = currencies; }
  const ZRArray<ZRString>& GetCurrencyStrArr() const { return m_currencies; }

  // The row's title: its currency (empty for a summary row).
  virtual ZRString GetTitle() const { return m_currency; }
  // Unit and total prices of the row (the LV evaluations fill them; none here).
  virtual ZRNumber GetEpGpTRW(int /*index*/) const { return ZRNumber(); }
  virtual ZRNumber GetEpGpKAW(int /*index*/) const { return ZRNumber(); }
  virtual ZRNumber GetEpGpVTW(int /*index*/) const { return ZRNumber(); }
  // Share of the cost type at the index of the cost-type list, and the totals.
  virtual ZRNumber GetWaehrungAnteilTRW(int /*index*/) const { return ZRNumber(); }
  virtual ZRNumber GetWaehrungAnteilKAW(int /*index*/) const { return ZRNumber(); }
  virtual ZRNumber GetSummeTRW() const { return ZRNumber(); }
  virtual ZRNumber GetSummeKAW() const { return ZRNumber(); }

 protected:
  // The cost type at the index of the list; null outside it (or without list).
  ZRKostenart* KostenartAt(int index) const;

 private:
  int m_type;
  ZRLVLeistungsItem* m_item;
  ZRString m_currency;
  ZRPtrArray<ZRKostenart*>* m_kostenarten;
  ZRArray<ZRString> m_currencies;
};
