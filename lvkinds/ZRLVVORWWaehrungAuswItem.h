#pragma once
// ZRLVVORWWaehrungAuswItem: the currency row of a previous value: for one
// evaluation row of a previous-value LV, the share of the costs per main cost
// type and in total that is held in one currency, in that currency (TRW) and
// converted into the calculation currency (KAW). A summary row (empty
// currency) answers in KAW the converted sum over its currency list.
//
// The costs per currency are the evaluation row's (ZRvorwertItem::
// GetCostsProCurrency), not owned: main-type entries under the main cost type
// as parent and no sub type, the currency's total under neither.

#include "items/ZRLVItem.h"
#include "reports/ZRLVWaehrungAuswItem.h"

class ZRLVVORWWaehrungAuswItem : public ZRLVWaehrungAuswItem {
 public:
  ZRLVVORWWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                           ZRPtrArray<ZRKostenart*>& kostenarten, const ZRLVKostenTable* costsProCurrency);

  // The row's currency (empty for a summary row).
  ZRString GetTitle() const override { return GetWaehrungStr(); }
  ZRNumber GetWaehrungAnteilTRW(int index) const override;
  ZRNumber GetWaehrungAnteilKAW(int index) const override;
  ZRNumber GetSummeTRW() const override;
  ZRNumber GetSummeKAW() const override;

 private:
  // The value under the key (main cost type or none) in the currency; empty when absent.
  ZRNumber ValueIn(ZRKostenart* kostenart, const ZRString& currency) const;
  // A summary row's sum over its currency list, each value converted into KAW.
  ZRNumber SumOverCurrenciesInKAW(ZRKostenart* kostenart) const;

  const ZRLVKostenTable* m_costsProCurrency;
};
