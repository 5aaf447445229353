/*
 * Looks a currency up in the installed provider or, when none is set, in a short table of
 * exceptions to the usual 2 places. The provider lives in a function-local static, built on first
 * use, so static initialisers elsewhere can already install one.
 */
#include "platform/CurrencyDecimals.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace korvel::host {

namespace {

struct CurrencyEntry {
  const char* code;
  int decimals;
};

// Currencies whose minor unit is not the usual 2 places.
constexpr CurrencyEntry kCurrencies[] = {
    {"BHD", 3}, {"BIF", 0}, {"CLF", 4}, {"CLP", 0}, {"DJF", 0}, {"GNF", 0}, {"IQD", 3},
    {"ISK", 0}, {"JOD", 3}, {"JPY", 0}, {"KMF", 0}, {"KRW", 0}, {"KWD", 3}, {"LYD", 3},
    {"OMR", 3}, {"PYG", 0}, {"RWF", 0}, {"TND", 3}, {"UGX", 0}, {"UYI", 0}, {"UYW", 4},
    {"VND", 0}, {"VUV", 0}, {"XAF", 0}, {"XOF", 0}, {"XPF", 0},
};

constexpr int kUsualDecimals = 2;

CurrencyDecimalsProvider& Installed() {
  static CurrencyDecimalsProvider provider;
  return provider;
}

}  // namespace

int DefaultCurrencyDecimals(const std::string& code, [[maybe_unused]] int flag) {
  std::size_t b = 0;
  std::size_t e = code.size();
  while (b < e && std::isspace(static_cast<unsigned char>(code[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(code[e - 1]))) --e;
  // Exactly three characters must remain after trimming, which also keeps the copy below within
  // both buffers. " jpy " becomes "JPY" and gives 0; "EUR" has no entry and gives 2.
  if (e - b != 3) return kUsualDecimals;
  char upper[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[b + i])));
  }
  for (const CurrencyEntry& entry : kCurrencies) {
    if (std::strcmp(entry.code, upper) == 0) return entry.decimals;
  }
  return kUsualDecimals;
}

CurrencyDecimalsProvider SetCurrencyDecimalsProvider(CurrencyDecimalsProvider provider) {
  // Taken out before the slot is overwritten, so the caller can put it back later.
  CurrencyDecimalsProvider previous = std::move(Installed());
  Installed() = std::move(provider);
  return previous;
}

int GetCurrencyDecimals(const std::string& code, int flag) {
  const CurrencyDecimalsProvider& provider = Installed();
  return provider ? provider(code, flag) : DefaultCurrencyDecimals(code, flag);
}

}  // namespace korvel::host
