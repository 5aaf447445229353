// The calc item of a position: unit price from the strategy's EKT sum with
// allocation, its price in the contract currency, total prices with their
// roundings (variants, GLD factor, GLD group node), the total-price shares,
// the Urs total and the unit-price share of one cost type.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcDiagnostics.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVRefillInOrder.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"
#include "support/ZRSameText.h"

namespace {

int Decimals(const ZRNumber& n, int fallback) {
  return n.IsEmpty() ? fallback : static_cast<int>(std::lround(n.GetRawValue()));
}

// a * b (operator*, i.e. ZRNumber::MultiplyInto) made in place: the total
// step makes several products per position and quantity type.
[[gnu::always_inline]] inline ZRNumber PosTimes(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return ZRNumber::s_empty;
  return ZRNumber::FromRaw(a.GetRawValue() * b.GetRawValue());
}

ZRNumber Rounded(ZRNumber n, int decimals) {
  if (!n.IsEmpty()) n.Round(decimals);
  return n;
}

// ZRRefillInOrder for share tables. While every cost type has a number of
// its own, equal order words are equal keys: a target holding the source's
// keys in their order (mostly the table of the run before) is told so by
// that cheaper test and takes the made values in place. Any other target,
// or a made value that is empty, takes the general road, which makes every
// value afresh.
template <class Make>
void RefillShares(ZRLVKostenTable& target, const ZRLVKostenTable& source, Make make) {
  const int n = source.GetCount();
  if (&target != &source && target.GetCount() == n && ZRLVKostenartKey::OrderWordsDistinguish()) {
    const ZRLVKostenTable::Pair* p = source.GetPairs().GetData();
    const ZRLVKostenTable::Pair* q = target.GetPairs().GetData();
    int i = 0;
    while (i < n && q[i].key.SameOrderWord(p[i].key)) ++i;
    if (i == n) {
      bool empty = false;
      for (i = 0; i < n; ++i) {
        ZRExtendedNumber& value = target.GetValueAt(i);
        make(value, p[i].value);
        empty |= value.IsEmpty();
      }
      if (!empty) return;
    }
  }
  ZRRefillInOrder(target, source, make);
}

// Replaces a share map by a copy of the source, each value times the factor
// (when one is given), without empty entries.
void ReplaceShares(ZRLVKostenTable& target, const ZRLVKostenTable* source, const ZRNumber* factor) {
  if (source && source != &target) {
    // The source's pairs in their order, each times the factor.
    const ZRExtendedNumber f = factor ? ZRExtendedNumber(*factor) : ZRExtendedNumber();
    RefillShares(target, *source, [factor, &f](ZRExtendedNumber& value, const ZRExtendedNumber& v) {
      value = v;
      if (factor) value *= f;
    });
    return;
  }
  if (source) {
    if (factor) target.MultiplyValues(ZRExtendedNumber(*factor));
  } else {
    target.SetAllValues(ZRExtendedNumber());
  }
  target.RemoveIf([](const ZRExtendedNumber& v) { return v.IsEmpty(); });
}

// The entry of (1, qt) in a calc item's values per slot, else end(): a
// forward scan, as a position holds a few slots of category 1 first.
template <class Map>
[[gnu::always_inline]] inline auto SlotOf(Map& values, unsigned char qt) {
  const std::pair<int, unsigned char> slot{1, qt};
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it->first == slot) return it;
    if (ZRLVSlotLess(slot, it->first)) break;
  }
  return values.end();
}

// The entry of (1, qt) in values, looked for first at index at: a
// position's calc item holds the same quantity types of category 1 in its
// unit and total price maps, so the index found in one mostly fits the
// others. Any other index takes the scan.
template <class Map>
[[gnu::always_inline]] inline auto SlotNear(Map& values, unsigned char qt, std::size_t at) {
  const std::pair<int, unsigned char> slot{1, qt};
  if (at < values.size() && values.begin()[at].first == slot) return values.begin() + at;
  return SlotOf(values, qt);
}

// The table of (1, qt) among a calc item's tables of one kind, else null.
[[gnu::always_inline]] inline ZRLVKostenTable* TableOf(ZRLVSlotTables<ZRLVKostenTable>& tables, unsigned char qt) {
  const std::pair<int, unsigned char> slot{1, qt};
  for (auto it = tables.begin(); it != tables.end(); ++it) {
    if (it.slot() == slot) return &it->second;
    if (ZRLVSlotLess(slot, it.slot())) break;
  }
  return nullptr;
}

// The table of (1, qt) looked for first at index at (see SlotNear: the
// tables of a kind mostly hold the slots of the price maps).
[[gnu::always_inline]] inline ZRLVKostenTable* TableNear(ZRLVSlotTables<ZRLVKostenTable>& tables, unsigned char qt,
                                                         std::size_t at) {
  if (at < tables.size()) {
    auto it = tables.begin();
    for (std::size_t i = 0; i < at; ++i) ++it;
    if (it.slot() == std::pair<int, unsigned char>{1, qt}) return &it->second;
  }
  return TableOf(tables, qt);
}

// Stores a value of qt; an empty one removes its entry. An entry held
// already takes the value in place. Not forced inline, as StoreTotals:
// inlined into each step, their ways of making and removing entries made
// the steps' code larger and the run slower, though it ran fewer
// instructions.
template <class Values, class Value>
void StoreValue(Values& values, unsigned char qt, const Value& v, std::size_t at = SIZE_MAX) {
  auto held = SlotNear(values, qt, at);
  if (v.IsEmpty()) {
    if (held != values.end()) values.erase({1, qt});
  } else if (held != values.end()) {
    held->second = v;
  } else {
    values[{1, qt}] = v;
  }
}

// Stores the total price and the contract-currency total of qt; an empty
// one removes its entry. An entry held already takes the values in place.
// at: where the slot of qt is likely held (see SlotNear).
template <class Values, class CurrencyValues>
void StoreTotals(Values& gps, CurrencyValues& gpsVTW, unsigned char qt, const ZRNumber& gp, const ZRNumber& gpv,
                 const ZRString& key, std::size_t at = SIZE_MAX) {
  StoreValue(gps, qt, gp, at);
  auto heldVTW = SlotNear(gpsVTW, qt, at);
  if (gpv.IsEmpty()) {
    if (heldVTW != gpsVTW.end()) gpsVTW.erase({1, qt});
  } else {
    // Made in the stored total, without a currency number in between.
    auto& stored = heldVTW != gpsVTW.end() ? heldVTW->second : gpsVTW[{1, qt}];
    stored.SetNumber(gpv);
    if (!korvel::SameText(stored.GetCurrency(), key)) stored.SetCurrency(key);
  }
}

// Stores a contract-currency value of qt in its entry; absent removes it.
// at: where the slot of qt is likely held (see SlotNear).
[[gnu::always_inline]] inline void StoreCurrencyValue(ZRLVSlotMap<ZRCurrencyNumber>& values, unsigned char qt,
                                                      const ZRNumber* v, const ZRString& currency,
                                                      std::size_t at = SIZE_MAX) {
  auto held = SlotNear(values, qt, at);
  if (!v) {
    if (held != values.end()) values.erase({1, qt});
    return;
  }
  ZRCurrencyNumber& stored = held != values.end() ? held->second : values[{1, qt}];
  stored.SetNumber(*v);
  if (stored.GetCurrency() != currency) stored.SetCurrency(currency);
}

// Whether the position stores no fixed unit price: the empty number without
// a currency, which GetEinheitsPreisFixed() answers as it is. Nearly every
// position has none, and the steps below read it in place then.
[[gnu::always_inline]] inline bool NoFixedHeld(const ZRLVPosition& pos) {
  const ZRCurrencyNumber& held = pos.GetEinheitsPreisFixedHeld();
  return std::bit_cast<std::uint64_t>(held.GetValue().GetRawValue()) == ZRNumber::kEmptyBits &&
         held.GetCurrency().IsEmpty();
}

// A plain position's fixed unit price of any quantity type in an LV that is
// no order LV: its one fixed price, as the formula copy of it answers it
// (an invalid value reads as empty), without copying the formula.
ZRCurrencyNumber FixedOutsideOrders(ZRLVPosition& pos) {
  const ZRCurrencyNumber fixed = NoFixedHeld(pos) ? ZRCurrencyNumber() : pos.GetEinheitsPreisFixed();
  ZRNumber value;
  value.SetEmpty();
  if (fixed.GetValue().IsValid()) value = fixed.GetValue();
  return ZRCurrencyNumber(value, fixed.GetCurrency());
}

// The contract-currency key an open run keeps for a plain position, read in
// place (KeyVTW answers a copy of it); null when there is none.
const ZRString* RunKeyOf(ZRLVItem* item, ZRLVCalculations::RunScope** open = nullptr) {
  if (!item || &typeid(*item) != &typeid(ZRLVPosition)) return nullptr;
  auto* pos = static_cast<ZRLVPosition*>(item);
  ZRLVCalculations::RunScope* run = ZRLVCalculations::RunScope::Of(pos->GetLv(0));
  if (open) *open = run;
  return run ? &run->KeyVTW(pos) : nullptr;
}

using RunScope = ZRLVCalculations::RunScope;

// A table's pairs as its block holds them.
const void* BytesOf(const ZRLVKostenTable& t) { return t.GetPairs().GetData(); }
std::size_t SizeOf(const ZRLVKostenTable& t) {
  return sizeof(ZRLVKostenTable::Pair) * static_cast<std::size_t>(t.GetCount());
}
[[gnu::always_inline]] inline bool SameTable(const std::vector<unsigned char>& kept, const ZRLVKostenTable& t) {
  return kept.size() == SizeOf(t) && (kept.empty() || std::memcmp(kept.data(), BytesOf(t), kept.size()) == 0);
}
// Whether n pairs hold the same keys with the same values (bit for bit,
// with their status) in the same order. While every cost type has a number
// of its own, equal order words are equal keys.
template <bool byOrderWord>
bool SamePairs(const ZRLVKostenTable::Pair* p, const ZRLVKostenTable::Pair* q, int n) {
  for (int i = 0; i < n; ++i) {
    if (!(byOrderWord ? p[i].key.SameOrderWord(q[i].key) : p[i].key.Equals(q[i].key)) ||
        std::bit_cast<std::uint64_t>(p[i].value.GetRawValue()) !=
            std::bit_cast<std::uint64_t>(q[i].value.GetRawValue()) ||
        p[i].value.ZRExtendedNumber::GetRawStatus() != q[i].value.ZRExtendedNumber::GetRawStatus())
      return false;
  }
  return true;
}
// Whether two share tables hold the same pairs. Equal pairs may differ in
// the unused bytes of their values, which a byte compare counts as a change.
bool SameShares(const ZRLVKostenTable& a, const ZRLVKostenTable& b) {
  const int n = a.GetCount();
  if (b.GetCount() != n) return false;
  const ZRLVKostenTable::Pair* p = a.GetPairs().GetData();
  const ZRLVKostenTable::Pair* q = b.GetPairs().GetData();
  return ZRLVKostenartKey::OrderWordsDistinguish() ? SamePairs<true>(p, q, n) : SamePairs<false>(p, q, n);
}
// Keeps a table's pair block as bytes, in the kept block when it has the size.
void KeepBytes(std::vector<unsigned char>& kept, const ZRLVKostenTable& t) {
  const std::size_t n = SizeOf(t);
  if (kept.size() != n) kept.resize(n);
  if (n != 0) std::memcpy(kept.data(), BytesOf(t), n);
}
bool HoldsEmpty(const ZRLVKostenTable& t) {
  for (const auto& pair : t.GetPairs())
    if (pair.value.IsEmpty()) return true;
  return false;
}

std::uint64_t BitsCalcPosition(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }

// Whether the position's fixed price is the one kept, bit for bit.
bool SameFixed(const RunScope::KeptUnitPrice& kept, ZRLVPosition& pos) {
  if (NoFixedHeld(pos)) return kept.fixedBits == ZRNumber::kEmptyBits && kept.fixedCurrency.IsEmpty();
  const ZRCurrencyNumber fixed = pos.GetEinheitsPreisFixed();
  return kept.fixedBits == BitsCalcPosition(fixed.GetValue()) && kept.fixedCurrency == fixed.GetCurrency();
}

// What the position's GetFaktor() answers, read in place: the stored factor
// as its formula copy takes it (an invalid value reads as empty), 1 for an
// empty one.
ZRNumber FactorOf(const ZRLVPosition& pos) {
  const ZRNumber& held = pos.GetFaktorHeld();
  if (held.IsEmpty()) return ZRNumber(1);
  // IsValid and SetEmpty in place: a finite value, else the empty number.
  return std::isfinite(held.GetRawValue()) ? held : ZRNumber::s_empty;
}

// The factor of any position, in place for a plain one.
ZRNumber ItemFactorOf(ZRLVPosition& pos) {
  return &typeid(pos) == &typeid(ZRLVPosition) ? FactorOf(pos) : ZRNumber(pos.GetFaktor());
}

// Whether self is the position's calc item of the LV's mode, as
// pos.GetCalculation(-1) answers it (lv is the position's LV): the one made
// is read in place; without one the getter makes it.
[[gnu::always_inline]] inline bool IsOwnCalcOfMode(ZRLVPosition& pos, ZRLV& lv, const ZRLVCalcItem* self) {
  const int mode = lv.GetCalculationMode();
  if (ZRLVCalcValuesOfLVItem* values = pos.GetCalcValues(); values && mode >= 0)
    if (ZRLVCalcItem* calc = values->GetAt(mode)) return calc == self;
  return pos.GetCalculation(-1) == self;
}

// What a plain position's total price reads that may differ between its
// quantity types, as bits. at: where the slot of qt is likely held (see
// SlotNear); on return where the unit price's slot is, else the map's size.
// aaf: the item's factor as GetCalcFaktorVTW answers it.
RunScope::KeptTotalPrice::Reads TotalReads(unsigned char qt, const ZRLVSlotMap<ZRExtendedNumber>& eps,
                                           const ZRLVSlotMap<ZRCurrencyNumber>& epsVTW, const ZRNumber& aaf,
                                           const ZRNumber& quantity, const ZRString** currency, std::size_t& at) {
  RunScope::KeptTotalPrice::Reads r;
  auto ep = SlotNear(eps, qt, at);
  r.hasEp = ep != eps.end();
  at = static_cast<std::size_t>(ep - eps.begin());
  if (r.hasEp) {
    r.ep = BitsCalcPosition(ep->second);
    r.epStatus = ep->second.GetRawStatus();
  }
  auto amount = SlotNear(epsVTW, qt, at);
  r.hasAmount = amount != epsVTW.end();
  *currency = nullptr;
  if (r.hasAmount) {
    r.amount = BitsCalcPosition(amount->second.GetValue());
    *currency = &amount->second.GetCurrency();
  }
  r.aaf = BitsCalcPosition(aaf);
  r.quantity = BitsCalcPosition(quantity);
  return r;
}

// Whether what a plain position's total price reads for qt is what kept
// holds (TotalReads, compared as it reads, with the unit price's currency
// text; aaf: the item's factor). On return at is where the unit
// price's slot is, else the map's size.
[[gnu::always_inline]] inline bool SameTotalReads(const RunScope::KeptTotalPrice::Reads& kept,
                                                  const ZRString& keptCurrency, const ZRNumber& aaf,
                                                  unsigned char qt, const ZRLVSlotMap<ZRExtendedNumber>& eps,
                                                  const ZRLVSlotMap<ZRCurrencyNumber>& epsVTW,
                                                  const ZRNumber& quantity, std::size_t& at) {
  auto ep = SlotOf(eps, qt);
  at = static_cast<std::size_t>(ep - eps.begin());
  if (BitsCalcPosition(quantity) != kept.quantity || (ep != eps.end()) != kept.hasEp) return false;
  if (kept.hasEp && (BitsCalcPosition(ep->second) != kept.ep || ep->second.GetRawStatus() != kept.epStatus)) return false;
  auto amount = SlotNear(epsVTW, qt, at);
  if ((amount != epsVTW.end()) != kept.hasAmount) return false;
  if (kept.hasAmount &&
      (BitsCalcPosition(amount->second.GetValue()) != kept.amount || !korvel::SameText(amount->second.GetCurrency(), keptCurrency)))
    return false;
  return BitsCalcPosition(aaf) == kept.aaf;
}

ZRNumber ShareOfCalcPosition(ZRLVKostenTable* shares, const ZRString& currency) {
  if (!shares) return {};
  const ZRExtendedNumber* v = shares->FindValue(ZRLVKostenartKey(nullptr, nullptr, currency));
  return v ? ZRNumber(*v) : ZRNumber();
}

}  // namespace

ZRLVPosition* ZRLVCalcPosition::GetPosition() const {
  return korvel::ExactOrCast<ZRLVPosition, ZRLVPosition>(m_item);
}

void ZRLVCalcPosition::CalcEinheitsPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld) {
  ZRLVPosition* pos = GetPosition();
  if (!calc || !pos) return;
  // A later quantity type whose unit price reads what the earlier one's read
  // stores what that stored: the sum, the shares the sum handed, the price
  // in the contract currency made from them. Within the run, mode and
  // strategy, with no estimate valued meanwhile, the position's calc item
  // reads the same cost tables of its estimate unchanged; the fixed price
  // is compared bit for bit.
  ZRLV* lv = gld || !RunScope::s_takeEarlierTypes ? nullptr : pos->GetLv(0);
  RunScope* run = lv ? RunScope::Of(lv) : nullptr;
  RunScope::KeptUnitPrice* kept = run ? &run->UnitPriceKept() : nullptr;
  const unsigned long stamp = kept ? korvel::currency::ChangeStamp() : 0;
  const unsigned long walks = RunScope::EstimateWalks();
  // The diagnostic state is one for the process: its place is asked once
  // (the state itself is read each time, a sum may raise it).
  static const korvel::calcdiag::State& diagnostics = korvel::calcdiag::Get();
  if (kept && kept->OfEarlierType(this, calc, lv->GetCalculationMode(), qt, walks) && kept->stamp == stamp &&
      !diagnostics.problem && IsOwnCalcOfMode(*pos, *lv, this) && SameFixed(*kept, *pos)) {
    // The shares are those the sum handed to the earlier type, as the
    // record holds them (it is kept only of shares without an empty value).
    // A table holding an empty value is made afresh: the sum leaves a table
    // that holds its shares byte for byte as it is, empty values too, where
    // a refill drops them. A target holding the record's pairs holds none,
    // and a refill would leave it as it is: it stays (mostly the table of
    // the run before).
    // The slot of qt is looked for once: the maps and tables of the unit
    // price mostly hold it at the same index (none yet in a first run).
    const auto ep = SlotOf(m_ep, qt);
    const std::size_t at = ep != m_ep.end() ? static_cast<std::size_t>(ep - m_ep.begin()) : SIZE_MAX;
    ZRLVKostenTable* target = TableNear(m_tables[EP_ANTEIL], qt, at);
    const bool targetSame = target && SameShares(*target, kept->shares);
    if (targetSame || !target || !HoldsEmpty(*target)) {
      if (ep == m_ep.end()) {
        if (!kept->sum.IsEmpty()) m_ep[{1, qt}] = kept->sum;
      } else if (kept->sum.IsEmpty()) {
        m_ep.erase({1, qt});
      } else {
        ep->second = kept->sum;
      }
      if (!targetSame)
        ZRRefillInOrder(target ? *target : Table(EP_ANTEIL, 1, qt), kept->shares,
                        [](ZRExtendedNumber& value, const ZRExtendedNumber& v) { value = v; });
      StoreCurrencyValue(m_epVTW, qt, kept->hasAmount ? &kept->amount : nullptr, kept->currency, at);
      return;
    }
  }
  if (kept) {
    kept->valid = false;
    run->ForgetSumTables();
  }
  ZRExtendedNumber ep;
  {
    // The EKT sum cross-checks its allocation only while this is set; an
    // exception must not leave it set for later sums.
    ZRLVCalculations::m_calcEinheitsPreisActive = true;
    korvel::ScopeExit off([] { ZRLVCalculations::m_calcEinheitsPreisActive = false; });
    ep = calc->CalcEKTSum(pos, 1, qt, 1, nullptr);
  }
  // Kept for a plain position whose estimate's cost tables its sum read
  // (with costs per currency, so that the sum handed shares of its own):
  // the sum read the tables CostTables answers for this calc item, and
  // notes it. The record takes the stamps of before the sum, which are
  // checked again below.
  if (kept) {
    if (run->SumReadOwnTables(this, qt) && EarlierTypeLV(calc, gld)) {
      kept->Keep(this, calc, lv->GetCalculationMode(), qt, walks);
      kept->stamp = stamp;
      if (NoFixedHeld(*pos)) {
        kept->fixedBits = ZRNumber::kEmptyBits;
        if (!kept->fixedCurrency.IsEmpty()) kept->fixedCurrency = ZRString();
      } else {
        const ZRCurrencyNumber fixed = pos->GetEinheitsPreisFixed();
        kept->fixedBits = BitsCalcPosition(fixed.GetValue());
        kept->fixedCurrency = fixed.GetCurrency();
      }
    } else {
      kept = nullptr;
    }
  }
  StoreValue(m_ep, qt, ep);
  CalcEinheitsPreiseVTW(calc, qt, gld);
  // Kept unless the sum noted a problem (its message comes with every sum),
  // handed no shares, or an estimate was valued or a currency changed
  // meanwhile.
  const ZRLVKostenTable* shares = kept ? TableOf(m_tables[EP_ANTEIL], qt) : nullptr;
  if (!shares || diagnostics.problem || walks != RunScope::EstimateWalks() ||
      stamp != korvel::currency::ChangeStamp() || HoldsEmpty(*shares))
    return;
  kept->sum = ep;
  auto it = SlotOf(m_epVTW, qt);
  kept->hasAmount = it != m_epVTW.end();
  if (kept->hasAmount) {
    kept->amount = it->second.GetValue();
    // Mostly the text of the position before: copied only when it differs.
    if (!korvel::SameText(kept->currency, it->second.GetCurrency())) kept->currency = it->second.GetCurrency();
  }
  RefillShares(kept->shares, *shares, [](ZRExtendedNumber& value, const ZRExtendedNumber& v) { value = v; });
  kept->valid = true;
}

void ZRLVCalcPosition::CalcEinheitsPreiseVTW(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  ZRLVPosition* pos = GetPosition();
  if (!pos) return;
  // GetLV(), asked of the position at hand (the item itself).
  ZRLV* lv = pos->GetLv(0);
  const bool outsideOrders = lv && !lv->IsAuftragsLV();
  const bool plain = outsideOrders && &typeid(*pos) == &typeid(ZRLVPosition);
  // A plain position without a fixed price (nearly every one) has nothing
  // of its own to copy.
  const bool noFixed = plain && NoFixedHeld(*pos);
  ZRCurrencyNumber p;
  if (!noFixed) p = plain ? FixedOutsideOrders(*pos) : ZRCurrencyNumber(pos->GetEinheitsPreisFixed(qt));
  // Without a fixed price the unit price in KAW, read in its number with the
  // KAW key in place (ConvertToKAW of a number only names the key); this
  // class's own is read from its slot as GetEinheitsPreis answers it.
  const ZRNumber* amount = &p.GetValue();
  const ZRString* from = &p.GetCurrency();
  ZRNumber kaw;
  if (p.GetValue().IsEmpty() && outsideOrders) {
    if (&typeid(*this) == &typeid(ZRLVCalcPosition)) {
      auto ep = SlotOf(m_ep, qt);
      if (ep != m_ep.end()) kaw = ep->second;
    } else {
      kaw = ZRNumber(GetEinheitsPreis(1, qt));
    }
    amount = &kaw;
    from = &theCurrencyConversionManager.GetBOKeyKAW();
  }
  ZRString own;
  // RunKeyOf(m_item, &run), with the position's LV at hand.
  ZRLVCalculations::RunScope* run = nullptr;
  const ZRString* kept = nullptr;
  if (&typeid(*pos) == &typeid(ZRLVPosition)) {
    run = ZRLVCalculations::RunScope::Of(lv);
    if (run) kept = &run->KeyVTW(pos);
  }
  const ZRString& key = kept ? *kept : (own = KeyVTW());
  // ConvertToCurrency into the key, made in the stored price: the amount
  // itself in a currency of the same code, else its value converted by the
  // two rates into KAW; an empty one removes the entry. An open run keeps
  // the rates of the key it answered and of KAW (each position asks them
  // for every quantity type).
  ZRNumber converted;
  const bool sameCode = !amount->IsEmpty() && *from == key;
  if (!amount->IsEmpty() && !sameCode) {
    const bool kawFrom = from == &theCurrencyConversionManager.GetBOKeyKAW();
    const double rateFrom = kept && kawFrom ? run->RateOfKeptText(*from)
                                            : theCurrencyConversionManager.GetRateToKAW(*from);
    const double rateTo = kept ? run->RateOfKeptText(key) : theCurrencyConversionManager.GetRateToKAW(key);
    converted = ZRCurrencyConversionManager::ValueToCurrency(*amount, rateFrom, rateTo);
  }
  const ZRNumber& value = sameCode ? *amount : converted;
  StoreCurrencyValue(m_epVTW, qt, value.IsEmpty() ? nullptr : &value, sameCode ? *from : key);
}

void ZRLVCalcPosition::CalcGesamtPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld) {
  if (gld && !gld->IsLVItemReferenced()) {
    GroupTotals(calc, qt, gld);
    return;
  }
  ZRLVPosition* pos = GetPosition();
  if (!pos) return;
  // GetLV(), asked of the position at hand (the item itself).
  ZRLV* lv = pos->GetLv(0);
  // The diagnostic state is one for the process: its place is asked once
  // (the state itself is read each time, a sum may raise it).
  static const korvel::calcdiag::State& diagnostics = korvel::calcdiag::Get();
  // A later quantity type of a plain position that reads what an earlier
  // type of the run read stores what that stored (RunScope::KeptTotalPrice).
  RunScope::KeptTotalPrice* keep = nullptr;
  unsigned long stamp = 0;
  // CalcUrsGesamtPreise of a plain position's calc item of this class, its
  // Urs unit price read in place: most positions hold none, and only lose
  // their entry of qt.
  auto ursTotals = [&]() __attribute__((always_inline)) {
    if (!pos->ZRLVPosItem::GetUrsEp().IsEmpty()) return CalcUrsGesamtPreise(calc, qt, gld);
    if (m_rare) m_rare->ursGp.erase({1, qt});
  };
  // The item's factor, asked once for the unit price with award factor, the
  // contract-currency factor (GetCalcFaktorVTW of a priced item is its
  // GetFaktor) and the shares below (a plain position's read in place).
  ZRNumber itemFactor;
  bool itemFactorAsked = false;
  auto factorOfItem = [&]() -> const ZRNumber& {
    if (!itemFactorAsked) {
      itemFactor = ItemFactorOf(*pos);
      itemFactorAsked = true;
    }
    return itemFactor;
  };
  auto ownAAF = [&]() __attribute__((always_inline)) { return factorOfItem(); };
  // Where the slot of qt lies in the item's price maps, once found (see
  // SlotNear).
  std::size_t at = SIZE_MAX;
  if (!gld && qt != 5 && lv && RunScope::s_takeEarlierTypes && &typeid(*pos) == &typeid(ZRLVPosition) &&
      &typeid(*this) == &typeid(ZRLVCalcPosition)) {
    if (RunScope* open = RunScope::Of(lv)) {
      keep = &open->TotalPriceKept();
      stamp = korvel::currency::ChangeStamp();
      if (keep->OfEarlierType(this, calc, lv->GetCalculationMode(), qt, 0) && keep->stamp == stamp &&
          !diagnostics.problem && !lv->HaveToCalculateValuesForITL() &&
          IsOwnCalcOfMode(*pos, *lv, this) &&
          SameTotalReads(keep->reads, keep->amountCurrency, ownAAF(), qt, m_ep, m_epVTW,
                         pos->GetMengeCalculation(qt), at)) {
        const ZRLVKostenTable* s = TableOf(m_tables[EP_ANTEIL], 0);
        if (s == keep->shareSource && (!s || SameTable(keep->sourceBytes, *s))) {
          StoreTotals(m_gp, m_gpVTW, qt, keep->gp, keep->gpv, *keep->key, at);
          if (s) {
            // The shares the earlier type made from the same table and
            // factor, unless the table holds them already.
            ZRLVKostenTable* held = TableNear(m_tables[GP_ANTEIL], qt, at);
            ZRLVKostenTable& target = held ? *held : Table(GP_ANTEIL, 1, qt);
            if (!SameTable(keep->shares, target)) ReplaceShares(target, s, &keep->factor);
          }
          ursTotals();
          return;
        }
      }
      keep->valid = false;
    }
  }
  // Whether the LV is an order LV, asked once for the roads below.
  const bool orderLV = lv && lv->IsAuftragsLV();
  // GetEinheitsPreisInclAAF(1, qt), read here in place for a plain position
  // whose calc item is exactly this class outside order LVs: the fixed unit
  // price in KAW, else the unit price, times the item's factor unless 1.
  auto inclAAF = [&]() {
    if (!lv || orderLV || &typeid(*this) != &typeid(ZRLVCalcPosition) ||
        &typeid(*pos) != &typeid(ZRLVPosition))
      return GetEinheitsPreisInclAAF(1, qt);
    const ZRNumber& own = factorOfItem();
    const ZRNumber f = own.IsEmpty() ? ZRNumber(1) : own;
    // An empty fixed price converts to the empty number.
    ZRNumber e = pos->GetEinheitsPreisFixedHeld().IsEmpty() ? ZRNumber() : pos->GetEinheitsPreisFixedKAW().GetValue();
    if (e.IsEmpty()) {
      // GetEinheitsPreis(1, qt), which this class answers from its map.
      auto held = SlotOf(m_ep, qt);
      at = static_cast<std::size_t>(held - m_ep.begin());
      e = held != m_ep.end() ? held->second : ZRExtendedNumber();
    }
    // f is never empty here: equal to 1 is its value being 1, told in place.
    if (f.GetRawValue() != 1.0) e = PosTimes(e, f);
    return e;
  };
  ZRNumber v = inclAAF();
  // The item's contract-currency key and its unit-price decimals, each asked
  // once for both steps below.
  ZRString own;
  // RunKeyOf(m_item, &run), with the position's LV at hand.
  ZRLVCalculations::RunScope* run = nullptr;
  const ZRString* kept = nullptr;
  if (&typeid(*pos) == &typeid(ZRLVPosition)) {
    run = ZRLVCalculations::RunScope::Of(lv);
    if (run) kept = &run->KeyVTW(pos);
  }
  const ZRString& key = kept ? *kept : (own = KeyVTW());
  // An open run keeps the decimals of the key it answered.
  ZRLVCalculations::RunScope::KeyDecimals* runDecimals = kept ? &run->DecimalsOfKey(*kept) : nullptr;
  ZRNumber keyDecimals;
  bool keyDecimalsAsked = false;
  auto unitDecimals = [&](const ZRString& code) {
    if (&code != &key) return theCurrencyConversionManager.GetBORNDPreis(code);
    if (!keyDecimalsAsked) {
      keyDecimals = runDecimals ? runDecimals->unit : theCurrencyConversionManager.GetBORNDPreis(key);
      keyDecimalsAsked = true;
    }
    return keyDecimals;
  };
  // What the position's GetEinheitsPreisInclAAFVTW(1, qt) answers when this
  // is its calc item of the mode, read here in place: the contract-currency
  // unit price (in the item's key when it names no currency) times the
  // item's factor (empty counts as 1), rounded to the unit-price decimals of
  // its currency. The factor read stays for the keeping below.
  ZRNumber aaf;
  auto ownInclAAFVTW = [&]() {
    aaf = ownAAF();
    const ZRNumber factor = aaf.IsEmpty() ? ZRNumber(1) : aaf;
    auto it = SlotNear(m_epVTW, qt, at);
    at = static_cast<std::size_t>(it - m_epVTW.begin());
    const ZRCurrencyNumber* stored = it != m_epVTW.end() && !it->second.GetValue().IsEmpty() ? &it->second : nullptr;
    ZRNumber value = PosTimes(stored ? stored->GetValue() : ZRNumber(), factor);
    if (value.IsEmpty()) return value;
    const ZRString& code = stored->GetCurrency().IsEmpty() ? key : stored->GetCurrency();
    const ZRNumber decimals = unitDecimals(code);
    // IsValid in place: a finite value.
    value.Round(std::isfinite(decimals.GetRawValue()) ? static_cast<int>(decimals.GetRawValue()) : 0);
    return value;
  };
  const bool plain = &typeid(*pos) == &typeid(ZRLVPosition) && &typeid(*this) == &typeid(ZRLVCalcPosition);
  const bool ownW = lv && plain && IsOwnCalcOfMode(*pos, *lv, this);
  ZRNumber w = ownW ? ownInclAAFVTW() : pos->GetEinheitsPreisInclAAFVTW(1, qt).GetValue();
  ZRLVKostenTable* s = TableOf(m_tables[EP_ANTEIL], 0);
  if (!lv) return;
  const bool variants = pos->HasVariantpos() && lv->IsCalcWithVariantPos() == 1;
  if (variants && (qt == 0 || qt == 1)) {
    if (auto* variant = korvel::FastCast<ZRLVPosItem*>(pos->GetVariantpos())) {
      v = variant->GetEinheitsPreisInclAAF(1, qt);
      w = variant->GetEinheitsPreisInclAAFVTW(1, qt).GetValue();
      s = variant->GetEinheitsPreisAnteil(1, 0);
    }
  }
  int r, n;
  if (runDecimals && runDecimals->digitsKnown) {
    r = runDecimals->unitDigits;
    n = runDecimals->totalDigits;
  } else {
    r = Decimals(unitDecimals(key), 2);
    n = Decimals(runDecimals ? runDecimals->total : theCurrencyConversionManager.GetBONKPreis(key), 2);
    if (runDecimals) {
      runDecimals->unitDigits = r;
      runDecimals->totalDigits = n;
      runDecimals->digitsKnown = true;
    }
  }
  w = Rounded(w, r);

  ZRNumber quantity;
  if (qt == 5 && pos->IsMeldepflichtig() && pos->HasChilds()) {
    const ZRNumber e5 = GetEKTSum(1, 5);
    const ZRNumber e1 = GetEKTSum(1, 1);
    if (!e1.IsEmpty() && !e1.IsZero()) quantity = pos->GetMengeCalculation(1) * e5 / e1;
  } else {
    quantity = pos->GetMengeCalculation(qt);
  }
  if (orderLV && qt == 5 && !quantity.IsEmpty() && lv->GetCalculationMode() == 0) {
    const ZRNumber k = pos->GetNuLeKoeffizient();
    if (!k.IsEmpty()) quantity = quantity * k;
  }
  ZRNumber gp = PosTimes(v, quantity);
  const ZRNumber cv = Rounded(quantity, pos->IsZuschlag() ? 4 : lv->GetDecimalsMenge());
  ZRNumber gpv = PosTimes(w, cv);

  ZRNumber f;
  if (gld) {
    if (auto* parent = korvel::FastCast<ZRLVLeistungsItem*>(pos->GetParentItem())) {
      f = pos->CalcFaktor(parent, qt, 1);
      if (!f.IsEmpty()) {
        gp = gp * f;
        gpv = gpv * f;
      }
    }
  }
  const ZRNumber gpvRounded = Rounded(gpv, n);
  StoreTotals(m_gp, m_gpVTW, qt, gp, gpvRounded, key, at);
  // Spread over the intervals (nothing unless the LV computes values over
  // time, which the LV at hand tells without asking the item again; asked
  // once for the keeping below too).
  const bool itl = lv->HaveToCalculateValuesForITL();
  if (itl) CalcDistributedGesamtPreise(calc, qt, quantity);

  ZRLVKostenTable* made = nullptr;
  if (s) {
    ZRNumber factor = quantity;
    if (!f.IsEmpty()) factor = PosTimes(factor, f);
    const ZRNumber& own = factorOfItem();
    if (!own.IsEmpty()) factor = PosTimes(factor, own);
    // The source is a unit-price share table (this item's of quantity type
    // 0 or the variant's), never the total-price table written, and tables
    // keep their addresses while others are made.
    ZRLVKostenTable* held = TableNear(m_tables[GP_ANTEIL], qt, at);
    made = held ? held : &Table(GP_ANTEIL, 1, qt);
    ReplaceShares(*made, s, &factor);
    if (keep) keep->factor = factor;
  }
  if (plain) ursTotals();
  else CalcUrsGesamtPreise(calc, qt, gld);
  // Kept for a later type when every value came from this item's own tables
  // (no variant, no order LV, no values over time), with no problem noted
  // and no currency changed meanwhile.
  if (!keep || !kept || !ownW || variants || orderLV || itl || diagnostics.problem ||
      stamp != korvel::currency::ChangeStamp())
    return;
  const ZRString* currency = nullptr;
  keep->reads = TotalReads(qt, m_ep, m_epVTW, aaf, quantity, &currency, at);
  // Mostly the text the position before kept: compared in place, copied
  // only when it differs.
  if (!currency) keep->amountCurrency.clear();
  else if (!korvel::SameText(keep->amountCurrency, *currency)) keep->amountCurrency = *currency;
  keep->shareSource = s;
  if (s) {
    KeepBytes(keep->sourceBytes, *s);
    // The table the shares were made in above (tables keep their addresses).
    KeepBytes(keep->shares, *made);
  } else {
    keep->sourceBytes.clear();
    keep->shares.clear();
  }
  keep->gp = gp;
  keep->gpv = gpvRounded;
  keep->key = kept;
  keep->Keep(this, calc, lv->GetCalculationMode(), qt, 0);
  keep->stamp = stamp;
  keep->valid = true;
}

void ZRLVCalcPosition::GroupTotals(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld) {
  ZRString own;
  const ZRString* kept = RunKeyOf(m_item);
  const ZRString& key = kept ? *kept : (own = KeyVTW());
  const int r = Decimals(theCurrencyConversionManager.GetBORNDPreis(key), 2);
  const int n = Decimals(theCurrencyConversionManager.GetBONKPreis(key), 2);
  ZRNumber gp, gpv;
  for (int i = 0; i < gld->GetNumChilds(); ++i) {
    ZRGLDItem* node = ZRGLDItem::FromNode(gld->GetChildAt(i));
    auto* item = node ? korvel::FastCast<ZRLVPosItem*>(node->GetBOItem()) : nullptr;
    if (!item) continue;
    const ZRNumber q = item->GetMenge(qt);
    const ZRNumber e = item->GetEinheitsPreisInclAAF(1, qt);
    const ZRNumber ev = Rounded(item->GetEinheitsPreisInclAAFVTW(1, qt).GetValue(), r);
    if (!item->IsPartOfGesamtsummePreise(calc, 1, qt, 1, 0, 1, 0)) continue;
    const ZRNumber share = node->GetAnteil();
    // A child without a share counts whole.
    const ZRNumber weighted = share.IsEmpty() ? q : q * share / ZRNumber(100);
    if (!q.IsEmpty() && !e.IsEmpty()) gp = gp + e * weighted;
    if (!q.IsEmpty() && !ev.IsEmpty()) gpv = gpv + ev * weighted;
  }
  StoreTotals(m_gp, m_gpVTW, qt, gp, Rounded(gpv, n), key);
}

void ZRLVCalcPosition::CalcUrsGesamtPreise(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  ZRLVPosition* pos = GetPosition();
  if (!pos) return;
  const ZRNumber ep = pos->GetUrsEp();
  // Most positions have no Urs unit price: their quantity is not asked.
  const ZRNumber q = ep.IsEmpty() ? ZRNumber() : pos->GetMengeCalculation(qt);
  const ZRNumber gp = ep.IsEmpty() || q.IsEmpty() ? ZRNumber() : ep * q;
  if (gp.IsEmpty()) {
    if (m_rare) m_rare->ursGp.erase({1, qt});
  } else {
    RareValues().ursGp[{1, qt}] = gp;
  }
}

void ZRLVCalcPosition::CalcGesamtPreiseOnlyAAF(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  ZRLVPosition* pos = GetPosition();
  if (!pos) return;
  auto* parent = korvel::FastCast<ZRLVLeistungsItem*>(pos->GetParentItem());
  const ZRNumber f = pos->CalcFaktor(parent, qt, 1);
  const ZRNumber fv = pos->CalcFaktor(parent, qt, 0);
  auto gp = m_gp.find({1, qt});
  if (gp != m_gp.end() && !f.IsEmpty()) gp->second = ZRExtendedNumber(ZRNumber(gp->second) * f);
  auto gpv = m_gpVTW.find({1, qt});
  if (gpv != m_gpVTW.end() && !fv.IsEmpty()) gpv->second.SetNumber(gpv->second.GetValue() * fv);
}

ZRNumber ZRLVCalcPosition::GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart*, int, unsigned char qt) {
  return ShareOfCalcPosition(ZRLVCalcItem::GetEinheitsPreisAnteil(1, qt), currency);
}

ZRNumber ZRLVCalcPosition::GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart*, int, unsigned char qt) {
  return ShareOfCalcPosition(ZRLVCalcItem::GetGesamtPreisAnteil(1, qt), currency);
}

void ZRLVCalcPosition::SetEinheitsPreisAnteil(const ZRLVKostenTable* shares, int, unsigned char qt) {
  ZRLVKostenTable& target = Table(EP_ANTEIL, 1, qt);
  if (shares == &target) return;
  ReplaceShares(target, shares, nullptr);
}

void ZRLVCalcPosition::SetGesamtPreisAnteil(const ZRLVKostenTable* shares, int, unsigned char qt) {
  ZRLVKostenTable& target = Table(GP_ANTEIL, 1, qt);
  if (shares == &target) return;
  ReplaceShares(target, shares, nullptr);
}

ZRNumber ZRLVCalcPosition::GetEinheitspreisanteilProKostenart(ZRKostenart* kostenart, int category,
                                                              unsigned char qt) {
  ZRLV* lv = GetLV();
  ZRLVPosition* pos = GetPosition();
  if (!lv || !pos || !lv->IsAngebotLV()) return {};
  if (!pos->IsZuschlag()) {
    ZRNumber costs = pos->GetKosten(kostenart, category, qt);
    if (costs.IsEmpty()) costs = ZRNumber(0);
    long source = 0;
    ZRNumber u = lv->GetUmlage(pos, source, kostenart, ZRString(), 1);
    if (u.IsEmpty()) u = ZRNumber(0);
    return costs * (ZRNumber(1) + u * ZRNumber(0.01));
  }
  ZRPtrArray<ZRLVLeistungsItem*> list;
  pos->GetZuBezuschlagende(list, true);
  ZRLVCalculations* strategy = lv->GetLVCalculations();
  ZRNumber share(0);
  for (int i = 0; i < list.GetSize(); ++i) {
    auto* other = korvel::FastCast<ZRLVPosition*>(list.GetAt(i));
    if (!other || other == pos) continue;
    if (lv->IsFiltered() && !other->IsInFilter() && !other->IsInFilterForCalculation()) continue;
    if (!other->IsPartOfGesamtsummePreise(strategy, 0, qt, 1, 1, 1, 0)) continue;
    auto* calc = korvel::FastCast<ZRLVCalcPosition*>(other->GetCalculation(-1));
    if (!calc) continue;
    ZRNumber m = calc->GetEinheitspreisanteilProKostenart(kostenart, 1, qt);
    if (m.IsEmpty() || m.IsZero()) continue;
    const ZRCurrencyNumber fixed = other->GetEinheitsPreisFixed();
    if (!fixed.GetValue().IsEmpty() && !other->IsZuschlag()) {
      ZRString key;
      other->GetKeyVTW(key);
      ZRNumber factor = other->GetFaktor();
      if (factor.IsEmpty()) factor = ZRNumber(1);
      const ZRNumber wanted =
          theCurrencyConversionManager.ConvertToCurrency(ZRCurrencyNumber(fixed.GetValue() * factor, fixed.GetCurrency()), key)
              .GetValue();
      const ZRNumber calculated =
          theCurrencyConversionManager
              .ConvertToCurrency(theCurrencyConversionManager.ConvertToKAW(ZRNumber(other->GetEinheitsPreis(1, qt))), key)
              .GetValue();
      // A calculated price of zero gives the ratio 0.
      const ZRNumber ratio =
          calculated.IsEmpty() || calculated.IsZero() || wanted.IsEmpty() ? ZRNumber(0) : wanted / calculated;
      m = m * ratio;
    }
    const ZRNumber q = other->GetMengeCalculation(qt);
    if (!q.IsEmpty()) share = share + q * m;
  }
  return share;
}
