#include "platform/ZRCurrencyKAW.h"

#include "platform/ZRCurrencyConversionManager.h"

// The manager holds every rate; these are its short forms for the items.
namespace korvel::currency {

ZRNumber ConvertToKAW(const ZRNumber& value, const ZRString& key) {
  if (value.IsEmpty()) return value;
  return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(value, key)).GetValue();
}

void SetRateToKAW(const ZRString& key, double unitsOfKaw) {
  theCurrencyConversionManager.SetCurrency(key, ZRNumber(unitsOfKaw));
}

void ClearRatesToKAW() { theCurrencyConversionManager.ClearRates(); }

ZRString GetBOKeyVTW() { return theCurrencyConversionManager.GetBOKeyVTW(); }
void SetBOKeyVTW(const ZRString& key) { theCurrencyConversionManager.SetBOKeyVTW(key); }

}  // namespace korvel::currency
