#include "platform/ZRCurrencyKAW.h"

#include <map>
#include <string>

#include "platform/ZRCurrencyConversionManager.h"

namespace korvel::currency {
namespace {
std::map<std::string, double>& Rates() {
  static std::map<std::string, double> rates;
  return rates;
}
ZRString& KeyVTW() {
  static ZRString key;
  return key;
}
}  // namespace

ZRNumber ConvertToKAW(const ZRNumber& value, const ZRString& key) {
  if (value.IsEmpty() || key.IsEmpty() || key == theCurrencyConversionManager.GetBOKeyKAW()) return value;
  auto it = Rates().find(key);
  if (it == Rates().end()) return value;
  ZRNumber result = value;
  result *= ZRNumber(it->second);
  return result;
}

void SetRateToKAW(const ZRString& key, double unitsOfKaw) {
  if (unitsOfKaw > 0) Rates()[key] = unitsOfKaw;
}

void ClearRatesToKAW() { Rates().clear(); }

ZRString GetBOKeyVTW() { return KeyVTW(); }
void SetBOKeyVTW(const ZRString& key) { KeyVTW() = key; }

}  // namespace korvel::currency
