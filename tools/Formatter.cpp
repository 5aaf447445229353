/*
 * Turns numbers into display text and hands out the digit pictures by which report fields format
 * themselves. Both ways draw on the same decimals: fixed constants for quantities, hours,
 * percentages and factors, and the currency conversion manager for money. Nothing is cached here,
 * so each call asks the manager afresh and follows its current data. An empty number never reaches
 * the rounding or output steps; it becomes an empty text, or a dash in Money.
 */
#include "tools/Formatter.h"

#include <algorithm>
#include <cmath>

#include "platform/CurrencyDecimals.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace korvel::format {

namespace {

// The value rounded to at most `decimals` places, shown without trailing zeros.
std::string UpTo(const ZRNumber& value, int decimals) {
  if (value.IsEmpty()) return std::string();
  const double scale = std::pow(10.0, decimals);
  const double raw = value.GetRawValue();
  // Below 1e15 the scaled value is under 2^53, so a double still holds its whole units exactly;
  // larger or non-finite values skip the rounding and go straight to Output.
  if (!std::isfinite(raw) || std::fabs(raw) * scale >= 1e15) return std::string(value.Output(decimals));
  // With three decimals 1.05049 becomes 1050.49, rounds to 1050 and returns as 1.05. Halves round
  // away from zero.
  return std::string(ZRNumber(std::round(raw * scale) / scale).Output(-1));
}

// The decimal comma appears only when decimals follow: 2 with '0' gives "#.##0,00", 0 gives
// "#.##0".
std::string DigitsPicture(int decimals, char place) {
  std::string picture = "#.##0";
  if (decimals > 0) picture += ',' + std::string(static_cast<std::size_t>(decimals), place);
  return picture;
}

}  // namespace

std::string CurrencyCode(const ZRString& code) {
  if (!code.IsEmpty()) return std::string(code);
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  return kaw.IsEmpty() ? std::string("KAW") : std::string(kaw);
}

int MoneyDecimals(const std::string& code, bool total) {
  const ZRNumber places = total ? theCurrencyConversionManager.GetBONKPreis(ZRString(code))
                                : theCurrencyConversionManager.GetBORNDPreis(ZRString(code));
  // A currency without an entry gets two decimals; an entry outside 0 to 6 is pulled to the nearer
  // bound, so 9 counts as 6.
  return places.IsEmpty() ? 2 : std::clamp(places.Int(), 0, 6);
}

std::string MoneyValue(const ZRNumber& amount, const std::string& code, bool total) {
  if (amount.IsEmpty()) return std::string();
  return std::string(amount.Output(MoneyDecimals(code, total)));
}

std::string Money(const ZRNumber& amount, const std::string& code, bool total) {
  // Tested here as well as in MoneyValue, whose empty text would otherwise leave a bare currency
  // code.
  if (amount.IsEmpty()) return "-";
  return MoneyValue(amount, code, total) + ' ' + code;
}

std::string Quantity(const ZRNumber& quantity) { return UpTo(quantity, kQuantityDecimals); }
std::string Factor(const ZRNumber& factor) { return UpTo(factor, kFactorDecimals); }
std::string Percent(const ZRNumber& percent) {
  return percent.IsEmpty() ? std::string() : std::string(percent.Output(kPercentDecimals));
}

std::string Picture(FieldKind kind) {
  const std::string kaw = CurrencyCode(ZRString());
  switch (kind) {
    case FieldKind::Money: return DigitsPicture(MoneyDecimals(kaw, true), '0');
    case FieldKind::UnitPrice: return DigitsPicture(MoneyDecimals(kaw, false), '0');
    case FieldKind::CurrencyTotal: return "#.##0,@ $";
    case FieldKind::CurrencyUnitPrice: return "#.##0,* $";
    case FieldKind::Quantity: return DigitsPicture(kQuantityDecimals, '0');
    case FieldKind::Hours: return DigitsPicture(kHoursDecimals, '0');
    case FieldKind::Percent: return DigitsPicture(kPercentDecimals, '0');
    case FieldKind::Factor: return DigitsPicture(kFactorDecimals, '0');
    case FieldKind::Count: return "#.##0";
  }
  // Reached only by a value outside the enumerators, since every kind returns above. A new kind
  // needs a case here and in Decimals.
  return std::string();
}

int Decimals(FieldKind kind) {
  switch (kind) {
    case FieldKind::Money:
    case FieldKind::CurrencyTotal: return MoneyDecimals(CurrencyCode(ZRString()), true);
    case FieldKind::UnitPrice:
    case FieldKind::CurrencyUnitPrice: return MoneyDecimals(CurrencyCode(ZRString()), false);
    case FieldKind::Quantity: return kQuantityDecimals;
    case FieldKind::Hours: return kHoursDecimals;
    case FieldKind::Percent: return kPercentDecimals;
    case FieldKind::Factor: return kFactorDecimals;
    case FieldKind::Count: return 0;
  }
  return 0;
}

std::string RawPicture() { return "0,000000"; }

// Returns false for blank, unreadable or non-finite input. Blank and unreadable texts leave value
// untouched, but a non-finite number has already been stored, so look at the result before using
// value.
bool ReadRaw(const std::string& text, double& value) {
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  ZRNumber number;
  number.FromText(ZRString(text));
  if (number.IsEmpty()) return false;
  value = number.GetRawValue();
  return std::isfinite(value);
}

// Decimals sets the divisor and Picture the shown places, so the two must agree for a kind. With
// two money decimals, 12345 units become 123.45 and print as "123,45".
std::string FromUnits(long long units, FieldKind kind) {
  const double scale = std::pow(10.0, Decimals(kind));
  return std::string(ZRNumber(static_cast<double>(units) / scale).GetTextWithFormat(ZRString(Picture(kind))));
}

void InstallCurrencyDecimals() {
  korvel::host::SetCurrencyDecimalsProvider([](const std::string& code, int flag) {
    // An empty code is replaced by the calculation currency before the lookup. The lambda captures
    // nothing, so it holds no reference that could expire.
    return MoneyDecimals(CurrencyCode(ZRString(code)), flag == korvel::host::kCurrencyDecimalsAt);
  });
}

std::map<unsigned, std::string> Pictures(const std::map<unsigned, FieldKind>& kinds) {
  std::map<unsigned, std::string> pictures;
  for (const auto& [id, kind] : kinds) pictures[id] = Picture(kind);
  return pictures;
}

}  // namespace korvel::format
