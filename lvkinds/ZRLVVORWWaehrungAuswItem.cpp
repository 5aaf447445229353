// The currency row of a previous value.

#include "lvkinds/ZRLVVORWWaehrungAuswItem.h"

#include "costestimate/ZRLVKostenartKey.h"
#include "platform/ZRCurrencyConversionManager.h"

// Reads one currency's share of the costs from a table that belongs to the evaluation row, so that
// table has to outlive this object. ValueIn is the single lookup; the share and total methods add
// the checks on row type and currency and, for KAW, the conversion. A row with an empty currency
// has no TRW answer and sums over its currency list instead.
ZRLVVORWWaehrungAuswItem::ZRLVVORWWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                                                   ZRPtrArray<ZRKostenart*>& kostenarten,
                                                   const ZRLVKostenTable* costsProCurrency)
    : ZRLVWaehrungAuswItem(type, item, currency, kostenarten), m_costsProCurrency(costsProCurrency) {
  SetCurrencyStrArr(ZRArray<ZRString>());
}

// A null kostenart addresses the currency's total, which is how the two sum methods reuse this
// lookup.
ZRNumber ZRLVVORWWaehrungAuswItem::ValueIn(ZRKostenart* kostenart, const ZRString& currency) const {
  if (!m_costsProCurrency) return ZRNumber();
  const ZRExtendedNumber* v = m_costsProCurrency->FindValue(ZRLVKostenartKey(kostenart, nullptr, currency));
  return v ? ZRNumber(*v) : ZRNumber();
}

ZRNumber ZRLVVORWWaehrungAuswItem::SumOverCurrenciesInKAW(ZRKostenart* kostenart) const {
  ZRNumber sum;
  const ZRArray<ZRString>& currencies = GetCurrencyStrArr();
  for (int i = 0; i < currencies.GetSize(); ++i) {
    const ZRString currency = currencies.GetAt(i);
    // A currency without an entry is neither converted nor added. With two currencies listed and
    // one entry present, one conversion is made; with no entry the sum stays as it was built.
    if (!m_costsProCurrency || !m_costsProCurrency->FindValue(ZRLVKostenartKey(kostenart, nullptr, currency)))
      continue;
    sum += theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(ValueIn(kostenart, currency), currency))
               .GetValue();
  }
  return sum;
}

ZRNumber ZRLVVORWWaehrungAuswItem::GetWaehrungAnteilTRW(int index) const {
  if (GetType() != 0) return ZRNumber();
  ZRKostenart* kostenart = KostenartAt(index);
  if (GetWaehrungStr().empty() || !kostenart) return ZRNumber();
  return ValueIn(kostenart, GetWaehrungStr());
}

ZRNumber ZRLVVORWWaehrungAuswItem::GetSummeTRW() const {
  if (GetType() != 0 || GetWaehrungStr().empty()) return ZRNumber();
  return ValueIn(nullptr, GetWaehrungStr());
}

ZRNumber ZRLVVORWWaehrungAuswItem::GetWaehrungAnteilKAW(int index) const {
  if (!m_costsProCurrency) return ZRNumber();
  ZRKostenart* kostenart = KostenartAt(index);
  if (!kostenart) return ZRNumber();
  // The empty currency is handled before GetWaehrungAnteilTRW is asked, since that answers empty
  // without a currency.
  if (GetWaehrungStr().empty()) return SumOverCurrenciesInKAW(kostenart);
  const ZRNumber share = GetWaehrungAnteilTRW(index);
  return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(share, GetWaehrungStr())).GetValue();
}

ZRNumber ZRLVVORWWaehrungAuswItem::GetSummeKAW() const {
  if (!m_costsProCurrency) return ZRNumber();
  if (GetWaehrungStr().empty()) return SumOverCurrenciesInKAW(nullptr);
  const ZRNumber total = GetSummeTRW();
  return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(total, GetWaehrungStr())).GetValue();
}
