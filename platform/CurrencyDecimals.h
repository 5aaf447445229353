#pragma once
// Decimal places of a currency, as the currency elements "@" and "*" of a
// number picture print them. The host may install its own provider (for
// instance one that reads the project's currency master data); without one a
// compiled-in table of common currencies answers. This header knows only the
// standard library.

#include <functional>
#include <string>

namespace korvel::host {

// The flag that a picture element passes: 0 for "@", 1 for "*". What the host
// makes of the flag is its own business; the compiled-in table answers both
// the same way.
enum : int { kCurrencyDecimalsAt = 0, kCurrencyDecimalsStar = 1 };

// Answers the number of decimal places for a currency code and a flag.
using CurrencyDecimalsProvider = std::function<int(const std::string& code, int flag)>;

// Installs a provider and returns the previous one; an empty provider restores
// the compiled-in table.
CurrencyDecimalsProvider SetCurrencyDecimalsProvider(CurrencyDecimalsProvider provider);

// The decimal places of the installed provider.
int GetCurrencyDecimals(const std::string& code, int flag);

// The compiled-in table: the minor units of the common currencies (blanks
// around the code and letter case do not matter); 2 for the empty code and for
// any code the table does not know.
int DefaultCurrencyDecimals(const std::string& code, int flag);

// Installs a provider for a scope and restores the previous one when it ends.
class CurrencyDecimalsScope {
 public:
  explicit CurrencyDecimalsScope(CurrencyDecimalsProvider provider)
      : m_saved(SetCurrencyDecimalsProvider(std::move(provider))) {}
  ~CurrencyDecimalsScope() { SetCurrencyDecimalsProvider(std::move(m_saved)); }
  CurrencyDecimalsScope(const CurrencyDecimalsScope&) = delete;
  CurrencyDecimalsScope& operator=(const CurrencyDecimalsScope&) = delete;

 private:
  CurrencyDecimalsProvider m_saved;
};

}  // namespace korvel::host
