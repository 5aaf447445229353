#include "platform/ZRCurrencyConversionManager.h"

#include "platform/ZRMessages.h"

#include "platform/ZRCurrencyKAW.h"
#include "support/ZRNumberGuard.h"

#include <atomic>
#include <cstring>
#include <iterator>

ZRCurrencyConversionManager theCurrencyConversionManager;

namespace {

// Stamps are unique in the process, so that a remembered answer of one
// manager never serves another one (nor a later one at the same address).
std::atomic<unsigned long> s_nextStamp{1};

// The decimals of the code a thread rounded in last. Trivial, so that the
// thread-local needs no initialisation on access; a code longer than the
// buffer is not remembered.
struct RememberedDecimals {
  const ZRCurrencyConversionManager* manager;
  unsigned long stamp;
  std::size_t length;
  char code[15];
  int unitDecimals;
  int totalDecimals;
};
[[gnu::tls_model("initial-exec")]] thread_local RememberedDecimals t_decimals;

// The rates of the codes a thread asked last (a calculation converts from a
// few currencies over and over); the same rules as for the decimals.
struct RememberedRate {
  const ZRCurrencyConversionManager* manager;
  unsigned long stamp;
  std::size_t length;
  char code[15];
  double rate;
};
constexpr std::size_t kRememberedRates = 4;
[[gnu::tls_model("initial-exec")]] thread_local RememberedRate t_rates[kRememberedRates];
[[gnu::tls_model("initial-exec")]] thread_local std::size_t t_nextRate;

}  // namespace

unsigned long korvel::currency::ChangeStamp() { return s_nextStamp.load(std::memory_order_relaxed); }

void ZRCurrencyConversionManager::Changed() { m_stamp = s_nextStamp.fetch_add(1, std::memory_order_relaxed); }

void ZRCurrencyConversionManager::SetBOKeyKAW(const ZRString& key) {
  m_keyKAW = key;
  if (!key.IsEmpty()) m_currencies[key].rate = ZRNumber(1.0);
  Changed();
}

bool ZRCurrencyConversionManager::SetCurrency(const ZRString& code, const ZRNumber& rateToKAW) {
  // An infinite rate would turn every amount of the currency into an
  // overflow: it is refused like an infinite quantity, not answered quietly.
  korvel::RequireCalculable(rateToKAW, "currency rate", "ZRCurrencyConversionManager", "SetCurrency");
  if (code.IsEmpty() || !rateToKAW.IsValid() || rateToKAW.GetRawValue() <= 0.0) return false;
  if (code == m_keyKAW && !(rateToKAW == ZRNumber(1.0))) return false;
  m_currencies[code].rate = rateToKAW;
  Changed();
  return true;
}

void ZRCurrencyConversionManager::SetDecimals(const ZRString& code, int unitPriceDecimals, int totalPriceDecimals) {
  auto it = m_currencies.find(code);
  if (it == m_currencies.end()) return;
  it->second.unitDecimals = unitPriceDecimals;
  it->second.totalDecimals = totalPriceDecimals;
  Changed();
}

void ZRCurrencyConversionManager::ClearRates() {
  for (auto it = m_currencies.begin(); it != m_currencies.end();)
    it = it->first == m_keyKAW ? std::next(it) : m_currencies.erase(it);
  Changed();
}

void ZRCurrencyConversionManager::Reset() {
  m_keyKAW.Empty();
  m_keyVTW.Empty();
  m_currencies.clear();
  m_activeCurrency = nullptr;
  m_checkContext = 1;
  Changed();
}

void ZRCurrencyConversionManager::SetCheckContext(int kind, ZRWaehrung* currency) {
  m_checkContext = kind;
  if (kind == 0) {
    m_activeCurrency = currency;
    ++m_opened;
    // A new run tells again of the codes without a rate: the rates
    // remembered from the last run are asked afresh.
    if (!m_missingTold.empty()) {
      m_missingTold.clear();
      Changed();
    }
  } else {
    ++m_closed;
  }
}

void ZRCurrencyConversionManager::ActualizeKAWDictionary(ZRLV*, ZRWaehrung*, int) {}

const ZRCurrencyConversionManager::Currency* ZRCurrencyConversionManager::Find(const ZRString& code) const {
  auto it = m_currencies.find(code);
  return it == m_currencies.end() ? nullptr : &it->second;
}

double ZRCurrencyConversionManager::RateOf(const ZRString& code) const {
  const std::size_t length = code.size();
  const char* text = code.data();
  for (const RememberedRate& r : t_rates) {
    if (r.manager != this || r.stamp != m_stamp || r.length != length) continue;
    // Codes are a few characters: compared in place, without a call.
    std::size_t i = 0;
    while (i < length && r.code[i] == text[i]) ++i;
    if (i == length) return r.rate;
  }
  const Currency* c = Find(code);
  const double rate = c ? c->rate.GetRawValue() : 1.0;
  // (A currency-type text, led by 0xFF, is no currency.)
  if (!c && length > 0 && static_cast<unsigned char>(text[0]) != 0xFF && m_checkContext == 0 &&
      !m_keyKAW.IsEmpty() && m_missingTold.insert(code).second) {
    ZRUserMessage message;
    message.severity = 1;
    message.text = "The currency " + code + " has no rate into " + m_keyKAW +
                   "; its amounts are calculated at 1:1 until a rate is set.";
    DeliverUserMessage(message);
  }
  // A code without a rate met outside a run is not remembered: the next run
  // asks it afresh and tells of it (a run forgets what it told, and so what
  // it remembered, when the next one starts).
  if (length <= sizeof(RememberedRate::code) && (c || m_checkContext == 0)) {
    RememberedRate& r = t_rates[t_nextRate];
    t_nextRate = (t_nextRate + 1) % kRememberedRates;
    r.manager = this;
    r.stamp = m_stamp;
    r.length = length;
    std::memcpy(r.code, text, length);
    r.rate = rate;
  }
  return rate;
}

int ZRCurrencyConversionManager::IsValidBOCurrency(const ZRString& code, ZRWaehrung*) const {
  return Find(code) != nullptr ? 1 : 0;
}

int ZRCurrencyConversionManager::IsForeign(const ZRString& code, ZRWaehrung*) const {
  return Find(code) != nullptr && code != m_keyKAW ? 1 : 0;
}

std::vector<ZRString> ZRCurrencyConversionManager::GetSortedBOKeys(ZRWaehrung*) const {
  std::vector<ZRString> codes;
  codes.reserve(m_currencies.size());
  // The map keeps its codes in order.
  for (const auto& entry : m_currencies) codes.push_back(entry.first);
  return codes;
}

ZRString ZRCurrencyConversionManager::GetLoFrCurrencyTyp(const ZRString& code, int, ZRWaehrung*) const {
  return ZRString(1, '\xFF') + code;
}

ZRNumber ZRCurrencyConversionManager::ValueToKAW(const ZRNumber& value, double rate) {
  if (value.IsEmpty()) return ZRNumber();
  if (rate == 1.0) return value;
  return ZRNumber(value.GetRawValue() * rate);
}

ZRNumber ZRCurrencyConversionManager::ValueToCurrency(const ZRNumber& value, double rateFrom, double rateTo) {
  if (value.IsEmpty()) return ZRNumber();
  const double inKAW = value.GetRawValue() * rateFrom;
  return ZRNumber(inKAW / rateTo);
}

ZRCurrencyNumber ZRCurrencyConversionManager::ConvertToKAW(const ZRCurrencyNumber& amount, ZRWaehrung*) const {
  if (amount.IsEmpty()) return ZRCurrencyNumber(ZRNumber(), m_keyKAW);
  return ZRCurrencyNumber(ValueToKAW(amount.GetValue(), RateOf(amount.GetCurrency())), m_keyKAW);
}

ZRCurrencyNumber ZRCurrencyConversionManager::ConvertToKAW(const ZRNumber& amount, ZRWaehrung*) const {
  return ZRCurrencyNumber(amount, m_keyKAW);
}

ZRCurrencyNumber ZRCurrencyConversionManager::ConvertToCurrency(const ZRCurrencyNumber& amount,
                                                                const ZRString& target, ZRWaehrung*) const {
  if (amount.IsEmpty()) return ZRCurrencyNumber(ZRNumber(), target);
  if (amount.GetCurrency() == target) return amount;
  return ZRCurrencyNumber(ValueToCurrency(amount.GetValue(), RateOf(amount.GetCurrency()), RateOf(target)), target);
}

ZRCurrencyNumber ZRCurrencyConversionManager::ConvertToCurrency(const ZRNumber& amount, const ZRString& target,
                                                                ZRWaehrung* w) const {
  return ConvertToCurrency(ZRCurrencyNumber(amount, m_keyKAW), target, w);
}

ZRCurrencyNumber ZRCurrencyConversionManager::ConvertToVTW(const ZRCurrencyNumber& amount, ZRWaehrung* w) const {
  return ConvertToCurrency(amount, GetBOKeyVTW(), w);
}

ZRNumber ZRCurrencyConversionManager::GetBOUmrechnungsfaktor(const ZRString& from, const ZRString& to,
                                                             ZRWaehrung*) const {
  const Currency* f = Find(from.IsEmpty() ? m_keyKAW : from);
  const Currency* t = Find(to.IsEmpty() ? m_keyKAW : to);
  if (!f || !t) return {};
  return ZRNumber(f->rate.GetRawValue() / t->rate.GetRawValue());
}

ZRNumber ZRCurrencyConversionManager::GetUmrechnungsfaktor(const ZRString& from, const ZRString& to,
                                                           ZRWaehrung* w) const {
  if (from.IsEmpty() || to.IsEmpty()) return {};
  return GetBOUmrechnungsfaktor(from, to, w);
}

ZRNumber ZRCurrencyConversionManager::GetBOUmrechnungsfaktorKAW(const ZRString& code, ZRWaehrung* w) const {
  return GetBOUmrechnungsfaktor(code, m_keyKAW, w);
}

ZRCurrencyNumber ZRCurrencyConversionManager::Add(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b, int,
                                                  ZRWaehrung* w) const {
  if (b.IsEmpty()) return a;
  if (a.IsEmpty()) {
    // The result keeps a's currency when a names one.
    const ZRString& code = a.GetCurrency().IsEmpty() ? b.GetCurrency() : a.GetCurrency();
    return ConvertToCurrency(b, code, w);
  }
  const ZRCurrencyNumber bInA = ConvertToCurrency(b, a.GetCurrency(), w);
  ZRNumber sum = a.GetValue();
  sum += bInA.GetValue();
  return ZRCurrencyNumber(sum, a.GetCurrency());
}

ZRCurrencyNumber ZRCurrencyConversionManager::AddInKAW(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b, int,
                                                       ZRWaehrung* w) const {
  const ZRCurrencyNumber ka = ConvertToKAW(a, w), kb = ConvertToKAW(b, w);
  return ZRCurrencyNumber(SumIgnoringEmpty(ka.GetValue(), kb.GetValue()), m_keyKAW);
}

ZRCurrencyNumber ZRCurrencyConversionManager::AddInVTW(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b, int,
                                                       ZRWaehrung* w) const {
  const ZRCurrencyNumber va = ConvertToVTW(a, w), vb = ConvertToVTW(b, w);
  return ZRCurrencyNumber(SumIgnoringEmpty(va.GetValue(), vb.GetValue()), GetBOKeyVTW());
}

ZRNumber ZRCurrencyConversionManager::GetBORNDPreis(const ZRString& code, ZRWaehrung*) const {
  return ZRNumber(Decimals(code, false));
}

ZRNumber ZRCurrencyConversionManager::GetBONKPreis(const ZRString& code, ZRWaehrung*) const {
  return ZRNumber(Decimals(code, true));
}

namespace {

ZRCurrencyNumber RoundedCurrencyConversionManager(const ZRCurrencyNumber& amount, const ZRNumber& decimals) {
  ZRCurrencyNumber r = amount;
  if (!r.IsEmpty()) r.Round(decimals.IsValid() ? static_cast<int>(decimals.GetRawValue()) : 0);
  return r;
}

}  // namespace

int ZRCurrencyConversionManager::Decimals(const ZRString& code, bool total) const {
  RememberedDecimals& r = t_decimals;
  if (r.manager == this && r.stamp == m_stamp && r.length == code.size()) {
    // Codes are a few characters: compared in place, without a call.
    const char* text = code.data();
    std::size_t i = 0;
    while (i < r.length && r.code[i] == text[i]) ++i;
    if (i == r.length) return total ? r.totalDecimals : r.unitDecimals;
  }
  const Currency* c = Find(code);
  const int unit = c ? c->unitDecimals : 2;
  const int totals = c ? c->totalDecimals : 2;
  if (code.size() <= sizeof(r.code)) {
    r.manager = this;
    r.stamp = m_stamp;
    r.length = code.size();
    std::memcpy(r.code, code.data(), code.size());
    r.unitDecimals = unit;
    r.totalDecimals = totals;
  }
  return total ? totals : unit;
}

ZRCurrencyNumber ZRCurrencyConversionManager::RoundPreis(const ZRCurrencyNumber& total, ZRWaehrung* w) const {
  return RoundedCurrencyConversionManager(total, GetBONKPreis(total.GetCurrency(), w));
}

ZRCurrencyNumber ZRCurrencyConversionManager::RoundEPPreis(const ZRCurrencyNumber& unitPrice, ZRWaehrung* w) const {
  return RoundedCurrencyConversionManager(unitPrice, GetBORNDPreis(unitPrice.GetCurrency(), w));
}
