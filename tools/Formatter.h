#pragma once
// The one formatter of the korvel host: every number the host prints, on its
// price lines and in its reports, is written by what it is. Money shows its
// currency's decimals (a unit price the currency's unit-price decimals, a
// total its total decimals), a quantity kQuantityDecimals decimals (on a
// price line without trailing zeros), hours kHoursDecimals, a percentage kPercentDecimals decimals and a factor
// at most kFactorDecimals. Texts are made from numbers, never from text.
//
// The reports' data sources format their values themselves, through the
// picture the engine hands them: the host names each field's kind and the
// formatter gives the picture of that kind.

#include <map>
#include <string>

#include "support/ZRNumber.h"
#include "support/ZRString.h"

namespace korvel::format {

constexpr int kQuantityDecimals = 3;
constexpr int kHoursDecimals = 2;
constexpr int kPercentDecimals = 2;
constexpr int kFactorDecimals = 3;

// The code of an amount: its own, else the calculation currency's (an
// amount without code is in the calculation currency, KAW).
std::string CurrencyCode(const ZRString& code);
// The decimals of the currency: of its totals, or of its unit prices.
int MoneyDecimals(const std::string& code, bool total);

// "1.234,56 EUR"; "-" for no value.
std::string Money(const ZRNumber& amount, const std::string& code, bool total);
// Money without the code (a table column that names its currency elsewhere).
std::string MoneyValue(const ZRNumber& amount, const std::string& code, bool total);
// "85,5"; empty for no value.
std::string Quantity(const ZRNumber& quantity);
// "1,05"; empty for no value.
std::string Factor(const ZRNumber& factor);
// "8,64"; empty for no value.
std::string Percent(const ZRNumber& percent);

// What a report field holds, for its picture.
enum class FieldKind {
  Money,      // an amount in the calculation currency (total decimals)
  UnitPrice,  // an amount per unit in the calculation currency (unit-price decimals)
  // An amount with its currency (a contract-currency total or unit price):
  // its currency's decimals, then its code.
  CurrencyTotal,
  CurrencyUnitPrice,
  Quantity,
  Hours,  // hours, kHoursDecimals
  Percent,
  Factor,
  Count,  // a whole number
};

// Lets the currency elements of a picture ("@" totals, "*" unit prices)
// answer the decimals of the installation's currencies.
void InstallCurrencyDecimals();

// The picture of a field of that kind ("#.##0,00" for money in EUR).
std::string Picture(FieldKind kind);

// The decimals a figure of that kind shows (money: the calculation currency's).
int Decimals(FieldKind kind);
// The picture that reads a number unrounded (six decimals, no grouping), for
// figures the host rounds itself.
std::string RawPicture();
// The text of a number read through RawPicture; none for an empty text.
bool ReadRaw(const std::string& text, double& value);
// `units` of the kind's last decimal (cents for money) written as a figure of that kind.
std::string FromUnits(long long units, FieldKind kind);

// The pictures of the fields: field id to kind.
std::map<unsigned, std::string> Pictures(const std::map<unsigned, FieldKind>& kinds);

}  // namespace korvel::format
