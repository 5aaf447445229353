// The EKT sum of a service item: its costs over the main cost types, plain
// for the sums the items keep, and raised by the LV's allocation per main
// cost type and currency for a position's unit price, which also hands the
// position its unit-price shares per currency and cross-checks the result
// against the allocation applied to the costs in the calculation currency.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/ZRLVCalcDiagnostics.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVNumberOperators.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "support/ZRStringUtil.h"

namespace {

constexpr double kCrossCheckTolerance = 0.001;
constexpr double kLargeNumbers = 1e13;

// A currency text that is no currency (a currency-type text) begins with 0xFF.
bool IsNoCurrency(const ZRString& c) {
  return !c.IsEmpty() && static_cast<unsigned char>(c.c_str()[0]) == 0xFF;
}

// Whether a cost type is a main type (ZRKostenart::IsHauptkostenart), kept
// by the type's address for a run: every key of every sum asks it of the
// same few types, and nothing in a run changes a cost type. A direct-mapped
// table: a type asked after another of its slot is asked afresh.
class RunMainTypes {
 public:
  [[gnu::always_inline]] bool IsMain(ZRKostenart* k) {
    Slot& slot = m_slots[SlotOf(k)];
    if (slot.k != k) slot = {k, k->IsHauptkostenart() != 0};
    return slot.main;
  }

 private:
  struct Slot {
    const ZRKostenart* k = nullptr;
    bool main = false;
  };
  static constexpr int kBits = 6;
  static std::size_t SlotOf(const ZRKostenart* k) {
    return static_cast<std::size_t>((reinterpret_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
  }
  std::array<Slot, std::size_t{1} << kBits> m_slots{};
};

// The keys that make up the EKT sum: a main cost type as parent, and as cost
// type none or the parent itself; the main types asked through the open
// run's table when there is one.
[[gnu::always_inline]] inline bool IsMainTypeKey(const ZRLVKostenartKey& key, RunMainTypes* run) {
  ZRKostenart* p = key.GetParent();
  if (!p || !(run ? run->IsMain(p) : p->IsHauptkostenart() != 0)) return false;
  return key.GetKostenart() == nullptr || key.GetKostenart() == p;
}

// The pair at an index below the map's count, read in place: the loops of a
// sum compare the index with the count as it is each time, so the range
// check of GetKeyAt and GetValueAt never fires there.
[[gnu::always_inline]] inline const ZRLVCostMap::Pair& PairAt(const ZRLVCostMap& map, int i) {
  return map.GetPairs().GetData()[i];
}

// Equals of two keys; while every cost type has a number of its own, equal
// order words are equal keys, and one word is compared.
[[gnu::always_inline]] inline bool SameKey(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b, bool byWord) {
  return byWord ? a.SameOrderWord(b) : a.Equals(b);
}

using korvel::numbers::ProductByOperator;
using korvel::numbers::QuotientByOperator;

// The number operators' product and quotient taken inline (a sum takes a
// few dozen of them): two present operands give the plain result, any other
// case (an empty operand, a zero divisor) takes the operator itself.
[[gnu::always_inline]] inline ZRNumber Times(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return ProductByOperator(a.GetRawValue(), b.GetRawValue());
  return ZRNumber::FromRaw(a.GetRawValue() * b.GetRawValue());
}
[[gnu::always_inline]] inline ZRNumber Over(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty() || b.GetRawValue() == 0.0)
    return QuotientByOperator(a.GetRawValue(), b.GetRawValue());
  return ZRNumber::FromRaw(a.GetRawValue() / b.GetRawValue());
}

ZRLVKostenartKey KeyOf(ZRKostenart* parent, int currencyIndex) {
  return ZRLVKostenartKey::WithCurrencyIndex(parent, nullptr, currencyIndex);
}

// What kind of text an interned currency index stands for: 1 a currency, 2
// the empty text, 3 a currency-type text. An index keeps its text for the
// life of the process, so the answer is kept once found.
std::vector<signed char> g_textKinds;
// The kinds of the first indexes in place as well: a sum asks the kind of
// every key's currency, and these are the indexes a process mostly uses.
constexpr int kFewTextKinds = 256;
signed char g_fewTextKinds[kFewTextKinds] = {};

int TextKindOfNew(int index) {
  const ZRString text = ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, index).GetCurrencyStr();
  const signed char kind = text.IsEmpty() ? 2 : IsNoCurrency(text) ? 3 : 1;
  if (index >= 0 && index < ZRLVKostenartKey::GetNumCurrencies()) {
    if (g_textKinds.size() <= static_cast<size_t>(index)) g_textKinds.resize(static_cast<size_t>(index) + 1, 0);
    g_textKinds[static_cast<size_t>(index)] = kind;
    if (index < kFewTextKinds) g_fewTextKinds[index] = kind;
  }
  return kind;
}

[[gnu::always_inline]] inline int TextKindOf(int index) {
  if (static_cast<unsigned>(index) < static_cast<unsigned>(kFewTextKinds)) {
    if (const signed char kind = g_fewTextKinds[index]) return kind;
  } else if (index >= 0 && static_cast<size_t>(index) < g_textKinds.size() &&
             g_textKinds[static_cast<size_t>(index)] != 0) {
    return g_textKinds[static_cast<size_t>(index)];
  }
  return TextKindOfNew(index);
}

// The text of an interned currency index, kept once asked for the same
// reason (each text in a block of its own, so that a reference handed out
// stays valid while later texts are kept).
std::vector<std::unique_ptr<const ZRString>> g_texts;

const ZRString& TextOfNew(int index) {
  // An index the tables do not hold reads as "???" (ZRLVKostenartKey::GetCurrencyStr).
  static const ZRString unknown("???");
  if (index < 0 || index >= ZRLVKostenartKey::GetNumCurrencies()) return unknown;
  if (g_texts.size() <= static_cast<size_t>(index)) g_texts.resize(static_cast<size_t>(index) + 1);
  g_texts[static_cast<size_t>(index)] =
      std::make_unique<const ZRString>(ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, index).GetCurrencyStr());
  return *g_texts[static_cast<size_t>(index)];
}

inline const ZRString& TextOf(int index) {
  if (index >= 0 && static_cast<size_t>(index) < g_texts.size() && g_texts[static_cast<size_t>(index)])
    return *g_texts[static_cast<size_t>(index)];
  return TextOfNew(index);
}

// The rates into KAW of a run by currency index, kept while no currency
// changes (korvel::currency::ChangeStamp): the sums of a run convert from
// the same few currencies, and each sum asked the manager afresh.
class RunRates {
 public:
  // The kept rate of the index, else null; forgets every rate once the
  // currencies have changed.
  const double* Find(int index) {
    const unsigned long now = korvel::currency::ChangeStamp();
    if (now != m_stamp) {
      m_known = 0;
      m_stamp = now;
    }
    return index >= 0 && index < kKept && (m_known >> index & 1u) ? &m_rate[index] : nullptr;
  }
  void Keep(int index, double rate) {
    if (index < 0 || index >= kKept) return;
    m_rate[index] = rate;
    m_known |= std::uint64_t{1} << index;
  }

 private:
  static constexpr int kKept = 64;
  unsigned long m_stamp = 0;
  std::uint64_t m_known = 0;
  double m_rate[kKept];
};

// The currencies one EKT sum converts, by interned index, with their rates
// into KAW asked once per sum (nothing in a sum changes the rates), in an
// open run once per run.
class SumCurrencies {
 public:
  // A present value from one currency into another at their rates.
  static ZRNumber Between(const ZRNumber& v, double rateFrom, double rateTo) {
    return ZRNumber(v.GetRawValue() * rateFrom / rateTo);
  }

 private:
  // A present value in KAW at the rate.
  [[gnu::always_inline]] static ZRNumber ToKAWAt(const ZRNumber& v, double rate) {
    return rate == 1.0 ? v : ZRNumber(v.GetRawValue() * rate);
  }

 public:
  explicit SumCurrencies(const ZRCurrencyConversionManager& ccm, RunRates* run = nullptr)
      : m_ccm(ccm), m_run(run), m_stamp(korvel::currency::ChangeStamp()) {}
  static bool IsNoCurrencyAt(int index) { return TextKindOf(index) == 3; }
  static bool IsEmptyAt(int index) { return TextKindOf(index) == 2; }
  // Every key asks the rate of its currency: a rate of a small index that
  // was asked is read by the index, in place.
  [[gnu::always_inline]] double Rate(int index) {
    if (static_cast<unsigned>(index) < static_cast<unsigned>(kByIndex) && (m_byIndexKnown >> index & 1u))
      return m_byIndex[index];
    return RateAsked(index);
  }
  double RateAsked(int index) {
    const bool small = static_cast<unsigned>(index) < static_cast<unsigned>(kByIndex);
    for (int i = 0; i < m_count; ++i)
      if (m_index[i] == index) return m_rate[i];
    const double* kept = m_run ? m_run->Find(index) : nullptr;
    const double rate = kept ? *kept : m_ccm.GetRateToKAW(TextOf(index));
    if (m_run && !kept) m_run->Keep(index, rate);
    if (m_count < kKept) {
      m_index[m_count] = index;
      m_rate[m_count] = rate;
      ++m_count;
      if (small) {
        m_byIndex[index] = rate;
        m_byIndexKnown |= std::uint64_t{1} << index;
      }
    } else {
      m_overflow = true;
    }
    return rate;
  }
  // A rate asked before under this sum's change stamp, taken as asking it
  // would take it (kept in the same places, in the order told).
  void Know(int index, double rate) {
    for (int i = 0; i < m_count; ++i)
      if (m_index[i] == index) return;
    if (m_count < kKept) {
      m_index[m_count] = index;
      m_rate[m_count] = rate;
      ++m_count;
      if (static_cast<unsigned>(index) < static_cast<unsigned>(kByIndex)) {
        m_byIndex[index] = rate;
        m_byIndexKnown |= std::uint64_t{1} << index;
      }
    } else {
      m_overflow = true;
    }
  }
  // The rates asked so far, by currency index.
  int Count() const { return m_count; }
  int IndexAt(int i) const { return m_index[i]; }
  double RateAt(int i) const { return m_rate[i]; }
  // Whether every rate asked is kept (more than kKept are asked afresh).
  bool KeptAll() const { return !m_overflow; }
  // The change stamp of the currencies when the sum began.
  unsigned long Stamp() const { return m_stamp; }
  // ConvertToKAW of the value in the currency (ValueToKAW's conversion
  // taken inline: a sum converts a few dozen values).
  [[gnu::always_inline]] ZRNumber ToKAW(const ZRNumber& v, int index) {
    if (v.IsEmpty()) return ZRNumber();
    return ToKAWAt(v, Rate(index));
  }
  // ConvertToCurrency of the value from one currency into another (as
  // ValueToCurrency converts a present value).
  [[gnu::always_inline]] ZRNumber ToCurrency(const ZRNumber& v, int from, int to) {
    if (v.IsEmpty()) return ZRNumber();
    if (from == to) return v;
    return Between(v, Rate(from), Rate(to));
  }
  // The two conversions with the rates asked before.
  [[gnu::always_inline]] static ZRNumber ToKAW(const ZRNumber& v, const double* rates, int place) {
    if (v.IsEmpty()) return ZRNumber();
    return ToKAWAt(v, rates[place]);
  }
  [[gnu::always_inline]] static ZRNumber ToCurrency(const ZRNumber& v, int from, int to, const double* rates,
                                                    int fromPlace, int toPlace) {
    if (v.IsEmpty()) return ZRNumber();
    if (from == to) return v;
    return Between(v, rates[fromPlace], rates[toPlace]);
  }

 private:
  static constexpr int kKept = 8;
  const ZRCurrencyConversionManager& m_ccm;
  RunRates* m_run;
  unsigned long m_stamp;
  int m_count = 0;
  bool m_overflow = false;
  // Only the places below m_count are read: a sum asks a few rates, and
  // clearing all of them with every sum cost more than the asks.
  int m_index[kKept];
  double m_rate[kKept];
  // The rates kept above by their index, for indexes below kByIndex: a
  // place is read only when its bit is set.
  static constexpr int kByIndex = 64;
  std::uint64_t m_byIndexKnown = 0;
  double m_byIndex[kByIndex];
};

// The few entries of one sum, in the order added: up to N in place, more on
// the heap (one sum meets a few currencies and a dozen factors, and the first
// sum of every position would otherwise allocate and grow them).
// The places in place are made only when filled (a sum makes a few of the
// N, and making all N with every sum cost more than the sum's search).
template <class T, std::size_t N>
class FewEntries {
 public:
  FewEntries() = default;
  FewEntries(const FewEntries&) = delete;
  FewEntries& operator=(const FewEntries&) = delete;
  ~FewEntries() { std::destroy_n(Few(), m_size < N ? m_size : N); }
  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  void push_back(const T& v) {
    if (m_size < N) {
      ::new (static_cast<void*>(Few() + m_size)) T(v);
      ++m_size;
      return;
    }
    if (m_more.empty()) m_more.assign(Few(), Few() + N);
    m_more.push_back(v);
    m_data = m_more.data();
    ++m_size;
  }

 private:
  T* Few() { return reinterpret_cast<T*>(m_few); }
  const T* Few() const { return reinterpret_cast<const T*>(m_few); }

  alignas(T) unsigned char m_few[N * sizeof(T)];
  std::vector<T> m_more;
  // The entries: in place, or in m_more once more than N.
  T* m_data = Few();
  std::size_t m_size = 0;
};

// The allocation factors of one sum per main cost type and currency index
// (few: kept in place, searched in turn); in key order only for the trace.
// A sum sets a dozen factors, each new: a word with one bit per pair held
// (by a hash of the pair; pairs may share a bit) tells most pairs not held
// without the search, which a pair not held had to take to its end.
class SumFactors {
 public:
  struct Entry {
    ZRKostenart* parent;
    int currency;
    ZRExtendedNumber value;
  };
  void Set(ZRKostenart* parent, int currency, const ZRExtendedNumber& value) {
    if (Entry* e = Find(parent, currency)) {
      e->value = value;
      return;
    }
    m_entries.push_back({parent, currency, value});
    m_held |= BitOf(parent, currency);
  }
  Entry* Find(ZRKostenart* parent, int currency) {
    if (!(m_held & BitOf(parent, currency))) return nullptr;
    for (Entry& e : m_entries)
      if (e.parent == parent && e.currency == currency) return &e;
    return nullptr;
  }
  // Find for a walk that asks for the factors in the order they were set:
  // the entry behind the one it found last is looked at first. A pair is
  // held once, so this is the entry Find answers.
  Entry* FindNext(ZRKostenart* parent, int currency) {
    if (m_next < m_entries.size()) {
      Entry& e = m_entries.begin()[m_next];
      if (e.parent == parent && e.currency == currency) {
        ++m_next;
        return &e;
      }
    }
    Entry* e = Find(parent, currency);
    if (e) m_next = static_cast<std::size_t>(e - m_entries.begin()) + 1;
    return e;
  }
  FewEntries<Entry, 16>& Entries() { return m_entries; }
  std::vector<const Entry*> InKeyOrder() const {
    std::vector<const Entry*> sorted;
    for (const Entry& e : m_entries) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
      return KeyOf(a->parent, a->currency) < KeyOf(b->parent, b->currency);
    });
    return sorted;
  }

 private:
  static std::uint64_t BitOf(const ZRKostenart* parent, int currency) {
    const std::uint64_t h = (reinterpret_cast<std::uint64_t>(parent) ^ static_cast<std::uint64_t>(currency)) *
                            0x9E3779B97F4A7C15ull;
    return std::uint64_t{1} << (h >> 58);
  }

  FewEntries<Entry, 16> m_entries;
  // Where FindNext looks first: behind the entry it found last.
  std::size_t m_next = 0;
  // The bits of the pairs held (see above): a pair whose bit is clear is not held.
  std::uint64_t m_held = 0;
};

// The unit-price shares of one sum per currency index, set and added to in
// turn, then handed over as a map (one entry per currency, so the order of
// the additions per currency is all that counts).
class SumShares {
 public:
  [[gnu::always_inline]] ZRNumber* Find(int currency) {
    for (auto& e : m_entries)
      if (e.first == currency) return &e.second;
    return nullptr;
  }
  [[gnu::always_inline]] void Set(int currency, const ZRNumber& v) {
    if (ZRNumber* had = Find(currency)) *had = v;
    else m_entries.push_back({currency, v});
  }
  void Into(ZRLVCostMap& map) const {
    for (const auto& [currency, v] : m_entries)
      map.SetAt(ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, currency), ZRExtendedNumber(v));
  }

 private:
  FewEntries<std::pair<int, ZRNumber>, 4> m_entries;
};

// Currencies (by index) in the order met, each with how often it was added.
class CurrencyBag {
 public:
  void Add(int c) {
    for (auto& e : m_entries)
      if (e.first == c) {
        ++e.second;
        return;
      }
    m_entries.push_back({c, 1});
  }
  bool Empty() const { return m_entries.empty(); }
  int Distinct() const { return static_cast<int>(m_entries.size()); }
  const FewEntries<std::pair<int, int>, 4>& Entries() const { return m_entries; }

 private:
  FewEntries<std::pair<int, int>, 4> m_entries;
};

// An allocation of the LV (ZRLV::GetUmlage with all = 0) and what a sum makes
// of it: the factor 1 + u / 100 that raises a main type's costs in KAW, and
// the share u x 0.01 that a currency's costs take. Both are made from the
// allocation alone, so a run makes them once with the answer.
struct AllocationAnswer {
  ZRNumber value;
  long kind = 0;
  ZRNumber raise;
  ZRNumber share;
  void Derive() {
    raise = value.IsEmpty() ? value : ZRNumber(1) + value / ZRNumber(100);
    share = value.IsEmpty() ? value : value * ZRNumber(0.01);
  }
};

// The allocations of a run per class, cost type and currency index, each
// asked of the LV once.
class RunAllocations {
 public:
  [[gnu::always_inline]] const AllocationAnswer& Find(ZRLV* lv, ZRLVLeistungsItem* item, int cls, ZRKostenart* k,
                                                      int currencyIndex) {
    Front& slot = m_front[FrontSlotOf(cls, k, currencyIndex)];
    if (slot.answer && slot.k == k && slot.cls == cls && slot.currency == currencyIndex) return *slot.answer;
    return FindNew(slot, lv, item, cls, k, currencyIndex);
  }

 private:
  struct Key {
    int cls;
    ZRKostenart* k;
    int currency;
    bool operator==(const Key& o) const { return cls == o.cls && k == o.k && currency == o.currency; }
  };
  struct Hash {
    size_t operator()(const Key& key) const {
      return std::hash<const void*>()(key.k) ^ (static_cast<size_t>(key.currency) * 0x9E3779B97F4A7C15ull) ^
             static_cast<size_t>(key.cls);
    }
  };
  // A direct-mapped table in front of the answers: each slot the key asked
  // last there and its answer in the map (whose entries keep their
  // addresses). A run asks a few keys over and over.
  struct Front {
    ZRKostenart* k = nullptr;
    int cls = 0;
    int currency = 0;
    const AllocationAnswer* answer = nullptr;
  };
  static constexpr int kFrontBits = 8;
  static std::size_t FrontSlotOf(int cls, const ZRKostenart* k, int currency) {
    const std::uint64_t h = (reinterpret_cast<std::uint64_t>(k) ^ (static_cast<std::uint64_t>(currency) << 32) ^
                             static_cast<std::uint64_t>(cls)) *
                            0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> (64 - kFrontBits));
  }
  const AllocationAnswer& FindNew(Front& slot, ZRLV* lv, ZRLVLeistungsItem* item, int cls, ZRKostenart* k,
                                  int currencyIndex);

  std::unordered_map<Key, AllocationAnswer, Hash> m_answers;
  std::array<Front, std::size_t{1} << kFrontBits> m_front{};
};

const AllocationAnswer& RunAllocations::FindNew(Front& slot, ZRLV* lv, ZRLVLeistungsItem* item, int cls,
                                                ZRKostenart* k, int currencyIndex) {
  const Key key{cls, k, currencyIndex};
  auto it = m_answers.find(key);
  if (it == m_answers.end()) {
    AllocationAnswer a;
    a.value = lv->GetUmlage(item, a.kind, k, TextOf(currencyIndex), 0);
    a.Derive();
    it = m_answers.emplace(key, a).first;
  }
  slot = {k, cls, currencyIndex, &it->second};
  return it->second;
}

// The allocations one EKT sum asks of the LV: through the open run, once per
// class of items, else the LV itself.
class SumAllocations {
 public:
  SumAllocations(ZRLV* lv, ZRLVLeistungsItem* item, ZRLVCalculations::RunScope* run, RunAllocations* answers)
      : m_lv(lv), m_item(item) {
    m_run = lv ? run : nullptr;
    m_answers = m_run ? answers : nullptr;
    m_class = m_run ? lv->GetUmlageClass(item) : -1;
  }
  // The answer holds until the next Get.
  [[gnu::always_inline]] const AllocationAnswer& Get(ZRKostenart* k, int currencyIndex) {
    if (m_class > 0) return m_answers->Find(m_lv, m_item, m_class, k, currencyIndex);
    return Ask(k, currencyIndex);
  }
  // The open run answers every allocation of the item.
  ZRLVCalculations::RunScope* Run() const { return m_class >= 0 ? m_run : nullptr; }
  // The item's class of allocation in the open run (-1 without one).
  int Class() const { return m_class; }

 private:
  // Outside a run, the LV itself.
  const AllocationAnswer& Ask(ZRKostenart* k, int currencyIndex) {
    // The LV answers an item without surcharge with nothing.
    if (!m_lv || m_class == 0) return s_none;
    m_asked.kind = 0;
    m_asked.value = m_lv->GetUmlage(m_item, m_asked.kind, k, TextOf(currencyIndex), 0);
    m_asked.Derive();
    return m_asked;
  }

  static inline const AllocationAnswer s_none{};
  ZRLV* m_lv;
  ZRLVLeistungsItem* m_item;
  ZRLVCalculations::RunScope* m_run = nullptr;
  RunAllocations* m_answers = nullptr;
  int m_class = -1;
  AllocationAnswer m_asked;
};

// How a sum with allocation without a final sheet walks its two maps, made
// from their keys alone: which keys count, the allocation each asks, which
// currencies share, which cost each allocation factor weighs by and which
// factors each key is shared out by. All of these follow from the keys, the
// item's class of allocation and the run's answers (main types, allocations),
// so the positions of a run, whose maps mostly hold the same keys, walk one
// plan instead of searching them again for every position.
class SumPlan {
 public:
  // A main-type cost (step 3) and its allocation.
  struct CostStep {
    int index;
    const AllocationAnswer* u;
  };
  // A total of a currency before the first main-type key (step 8); slot is
  // the currency's place among the currencies, and among the rates.
  struct LeadStep {
    int index;
    int c;
    int slot;
  };
  // The factor of a main type and currency (step 8): the allocation's share,
  // weighed (weigh) by the key's value in KAW over the type's cost at
  // costIndex (-1: the costs hold no such key); rate is the place of c's
  // rate (see RateCurrencies).
  struct FactorStep {
    int index;
    int c;
    const AllocationAnswer* u;
    int costIndex;
    int factor;
    bool weigh;
    int rate;
  };
  // A key's value shared out into the currency at slot by a factor (step 10);
  // rate is the place of c's rate; sameCurrency: c is the slot's currency
  // (the share is taken over unconverted).
  struct ShareStep {
    int index;
    int c;
    int slot;
    int factor;
    int rate;
    bool sameCurrency;
  };
  struct Factor {
    ZRKostenart* parent;
    int currency;
  };

  // Whether the plan was made for these keys and class.
  bool Fits(int cls, const ZRLVCostMap& costs, const ZRLVCostMap& perCur) const {
    return cls == m_class && SameKeys(m_costKeys, costs) && SameKeys(m_perCurKeys, perCur);
  }
  // The plan of the maps' keys: the walk of steps 3, 8 and 10 without their
  // arithmetic.
  void Make(int cls, const ZRLVCostMap& costs, const ZRLVCostMap& perCur, SumAllocations& allocations,
            RunMainTypes* mainTypes, int noText) {
    *this = SumPlan();
    m_class = cls;
    for (int i = 0; i < costs.GetCount(); ++i) m_costKeys.push_back(PairAt(costs, i).key);
    for (int i = 0; i < perCur.GetCount(); ++i) m_perCurKeys.push_back(PairAt(perCur, i).key);
    for (int i = 0; i < costs.GetCount(); ++i) {
      const ZRLVKostenartKey& key = PairAt(costs, i).key;
      if (IsMainTypeKey(key, mainTypes)) m_costSteps.push_back({i, &allocations.Get(key.GetParent(), noText)});
    }
    int first = -1;
    for (int i = 0; i < perCur.GetCount(); ++i) {
      const ZRLVKostenartKey& key = perCur.GetPairs().GetData()[i].key;
      const int c = key.GetCurrencyIndex();
      if (first < 0 && !key.GetParent()) {
        if (key.GetKostenart()) continue;
        if (SumCurrencies::IsEmptyAt(c) || SumCurrencies::IsNoCurrencyAt(c)) continue;
        m_leadSteps.push_back({i, c, SlotOf(c, true)});
        continue;
      }
      if (first < 0) {
        if (key.GetKostenart()) continue;
        first = i;
      }
      if (SumCurrencies::IsNoCurrencyAt(c)) continue;
      ZRKostenart* p = key.GetParent();
      if (!p) continue;
      const AllocationAnswer& u = allocations.Get(p, c);
      int costIndex = -1;
      const bool weigh = u.kind != 2 && m_currencies.size() > 1;
      if (weigh)
        for (int j = 0; j < costs.GetCount(); ++j)
          if (PairAt(costs, j).key == KeyOf(p, noText)) costIndex = j;
      m_factorSteps.push_back({i, c, &u, costIndex, FactorOf(p, c, true), weigh, -1});
    }
    m_rateCurrencies = m_currencies;
    for (FactorStep& step : m_factorSteps) step.rate = RatePlaceOf(step.c);
    for (std::size_t slot = 0; slot < m_currencies.size(); ++slot) m_sortedSlots.push_back(static_cast<int>(slot));
    std::sort(m_sortedSlots.begin(), m_sortedSlots.end(), [this](int a, int b) {
      return KeyOf(nullptr, m_currencies[static_cast<std::size_t>(a)]) <
             KeyOf(nullptr, m_currencies[static_cast<std::size_t>(b)]);
    });
    for (const int slot : m_sortedSlots)
      m_sortedKeys.push_back(KeyOf(nullptr, m_currencies[static_cast<std::size_t>(slot)]));
    if (first < 0) return;
    for (int i = first; i < perCur.GetCount(); ++i) {
      const ZRLVKostenartKey& key = PairAt(perCur, i).key;
      const int c = key.GetCurrencyIndex();
      if (SumCurrencies::IsNoCurrencyAt(c)) continue;
      for (std::size_t slot = 0; slot < m_currencies.size(); ++slot)
        if (const int f = FactorOf(key.GetParent(), m_currencies[slot], false); f >= 0)
          m_shareSteps.push_back({i, c, static_cast<int>(slot), f, RatePlaceOf(c), c == m_currencies[slot]});
    }
  }

  const std::vector<CostStep>& CostSteps() const { return m_costSteps; }
  const std::vector<LeadStep>& LeadSteps() const { return m_leadSteps; }
  const std::vector<FactorStep>& FactorSteps() const { return m_factorSteps; }
  const std::vector<ShareStep>& ShareSteps() const { return m_shareSteps; }
  // The currencies in the order met, and the factors in the order first set.
  const std::vector<int>& Currencies() const { return m_currencies; }
  // The places of the currencies in the order of their keys.
  const std::vector<int>& SortedSlots() const { return m_sortedSlots; }
  // The keys of the currencies in that order.
  const std::vector<ZRLVKostenartKey>& SortedKeys() const { return m_sortedKeys; }
  const std::vector<Factor>& Factors() const { return m_factors; }
  // The currencies whose rates the steps convert with: those of Currencies()
  // in their places, then the others the steps meet.
  const std::vector<int>& RateCurrencies() const { return m_rateCurrencies; }
  // Their rates by place. The first sum of the plan under a change stamp of
  // the currencies asks them (nothing in a sum changes them); the plan's
  // later sums of the run under the same stamp take them as asked and tell
  // their currencies, which then hold what asking would have left.
  const double* Rates(SumCurrencies& cur) {
    const std::size_t n = m_rateCurrencies.size();
    if (m_ratesKnown && m_ratesStamp == cur.Stamp()) {
      for (std::size_t j = 0; j < n; ++j) cur.Know(m_rateCurrencies[j], m_rates[j]);
    } else {
      m_rates.resize(n);
      for (std::size_t j = 0; j < n; ++j) m_rates[j] = cur.Rate(m_rateCurrencies[j]);
      m_ratesStamp = cur.Stamp();
      m_ratesKnown = true;
    }
    return m_rates.data();
  }

  // The keys of the shares in KAW of a sum by the plan without a fixed
  // price (its shares hold one pair per currency, in the order of
  // SortedSlots): asked of the run when a sum first needs them, as that sum
  // would ask them (the run interns a currency-type text when first asked).
  // Whether every one of them sorts behind the key before it, the first
  // behind the last currency: then each present share in KAW is appended.
  const std::vector<ZRLVKostenartKey>& KawKeys(ZRLVCalculations::RunScope& run, const ZRLVCostMap& shares) {
    if (!m_kawKnown) {
      const int n = shares.GetCount();
      for (int i = 0; i < n; ++i) {
        const int c = PairAt(shares, i).key.GetCurrencyIndex();
        m_kawKeys.push_back(ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, run.TypeCurrencyIndex(c, TextOf(c))));
      }
      m_kawAppends = n > 0 && static_cast<std::size_t>(n) == m_currencies.size();
      for (int i = 0; m_kawAppends && i < n; ++i)
        m_kawAppends = (i == 0 ? PairAt(shares, n - 1).key : m_kawKeys[static_cast<std::size_t>(i) - 1]) <
                       m_kawKeys[static_cast<std::size_t>(i)];
      m_kawKnown = true;
    }
    return m_kawKeys;
  }
  bool KawAppends() const { return m_kawAppends; }
  // Whether KawKeys was asked, and the keys it answered.
  bool KawKnown() const { return m_kawKnown; }
  const std::vector<ZRLVKostenartKey>& KnownKawKeys() const { return m_kawKeys; }

 private:
  static bool SameKeys(const std::vector<ZRLVKostenartKey>& keys, const ZRLVCostMap& map) {
    const std::size_t n = static_cast<std::size_t>(map.GetCount());
    if (n != keys.size()) return false;
    const ZRLVCostMap::Pair* pairs = map.GetPairs().GetData();
    const ZRLVKostenartKey* kept = keys.data();
    // While every cost type has a number of its own, equal order words are
    // equal keys. Unrolled: the loop's own steps cost as much as the
    // comparison of a word.
    if (ZRLVKostenartKey::OrderWordsDistinguish()) {
#pragma GCC unroll 4
      for (std::size_t i = 0; i < n; ++i)
        if (!pairs[i].key.SameOrderWord(kept[i])) return false;
      return true;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (!pairs[i].key.Equals(kept[i])) return false;
    return true;
  }
  int SlotOf(int c, bool add) {
    for (std::size_t j = 0; j < m_currencies.size(); ++j)
      if (m_currencies[j] == c) return static_cast<int>(j);
    if (!add) return -1;
    m_currencies.push_back(c);
    return static_cast<int>(m_currencies.size()) - 1;
  }
  int RatePlaceOf(int c) {
    for (std::size_t j = 0; j < m_rateCurrencies.size(); ++j)
      if (m_rateCurrencies[j] == c) return static_cast<int>(j);
    m_rateCurrencies.push_back(c);
    return static_cast<int>(m_rateCurrencies.size()) - 1;
  }
  int FactorOf(ZRKostenart* parent, int c, bool add) {
    for (std::size_t j = 0; j < m_factors.size(); ++j)
      if (m_factors[j].parent == parent && m_factors[j].currency == c) return static_cast<int>(j);
    if (!add) return -1;
    m_factors.push_back({parent, c});
    return static_cast<int>(m_factors.size()) - 1;
  }

  int m_class = -2;
  std::vector<ZRLVKostenartKey> m_costKeys;
  std::vector<ZRLVKostenartKey> m_perCurKeys;
  std::vector<CostStep> m_costSteps;
  std::vector<LeadStep> m_leadSteps;
  std::vector<FactorStep> m_factorSteps;
  std::vector<ShareStep> m_shareSteps;
  std::vector<int> m_currencies;
  std::vector<int> m_sortedSlots;
  std::vector<ZRLVKostenartKey> m_sortedKeys;
  std::vector<int> m_rateCurrencies;
  std::vector<double> m_rates;
  unsigned long m_ratesStamp = 0;
  bool m_ratesKnown = false;
  std::vector<Factor> m_factors;
  bool m_kawKnown = false;
  bool m_kawAppends = false;
  std::vector<ZRLVKostenartKey> m_kawKeys;
};

// The plans of a run: the few layouts of keys (and classes) its sums meet,
// the one found last looked at first.
class RunPlans {
 public:
  SumPlan& For(int cls, const ZRLVCostMap& costs, const ZRLVCostMap& perCur, SumAllocations& allocations,
                     RunMainTypes* mainTypes, int noText) {
    if (m_plans[m_last].Fits(cls, costs, perCur)) return m_plans[m_last];
    for (int i = 0; i < kPlans; ++i)
      if (i != m_last && m_plans[i].Fits(cls, costs, perCur)) return m_plans[m_last = i];
    m_last = m_next;
    m_next = (m_next + 1) % kPlans;
    m_plans[m_last].Make(cls, costs, perCur, allocations, mainTypes, noText);
    return m_plans[m_last];
  }

 private:
  static constexpr int kPlans = 4;
  std::array<SumPlan, kPlans> m_plans;
  int m_last = 0;
  int m_next = 0;
};

// Step 3 of a sum by the plan: the main-type costs summed plain and raised
// by their allocations, added to plainSum and sumKAW. True when a cost with
// a value took its allocation from its cost type (kind 1). Out of line, as
// SharesByPlan: in the sum's large frame the few values of these loops were
// kept in memory, not in registers.
[[gnu::noinline]] bool CostsByPlan(const SumPlan& plan, const ZRLVCostMap& costs, ZRNumber& plainSum,
                                   ZRNumber& sumKAW) {
  const ZRLVCostMap::Pair* pairs = costs.GetPairs().GetData();
  ZRNumber plain = plainSum;
  ZRNumber kaw = sumKAW;
  bool kindFromCostType = false;
  for (const SumPlan::CostStep& step : plan.CostSteps()) {
    const ZRNumber v = pairs[step.index].value;
    if (v.IsEmpty()) continue;
    plain = SumIgnoringEmpty(plain, v);
    if (step.u->kind == 1) kindFromCostType = true;
    kaw = SumIgnoringEmpty(kaw, step.u->value.IsEmpty() ? v : Times(v, step.u->raise));
  }
  plainSum = plain;
  sumKAW = kaw;
  return kindFromCostType;
}

// Steps 8 and 10 of a sum by the plan: without a final sheet the currencies
// are those of the totals, each with a share from its total on (unless the
// price is fixed). Sets every factor of the plan in f (step 8 sets them
// before step 10 reads them) and, unless fixed, the share of every currency
// of the plan in shareOf by its place; answers the sum in KAW. The rates
// are those of the plan's RateCurrencies by their places (SumPlan::Rates).
[[gnu::noinline]] ZRNumber SharesByPlan(const SumPlan& plan, const ZRLVCostMap& costs, const ZRLVCostMap& perCur,
                                        bool hasFixed, ZRNumber* f, ZRNumber* shareOf, const double* rates) {
  const ZRLVCostMap::Pair* costPairs = costs.GetPairs().GetData();
  const ZRLVCostMap::Pair* pairs = perCur.GetPairs().GetData();
  ZRNumber sum2;
  for (const SumPlan::LeadStep& step : plan.LeadSteps()) {
    const ZRNumber v = pairs[step.index].value;
    if (!hasFixed) shareOf[step.slot] = v;
    sum2 = SumIgnoringEmpty(sum2, SumCurrencies::ToKAW(v, rates, step.slot));
  }
  for (const SumPlan::FactorStep& step : plan.FactorSteps()) {
    ZRNumber x = step.u->share;
    if (step.weigh) {
      const ZRNumber conv = SumCurrencies::ToKAW(pairs[step.index].value, rates, step.rate);
      if (step.costIndex >= 0) {
        const ZRNumber w = costPairs[step.costIndex].value;
        if (w.IsEmpty() || w.IsZero()) x = ZRNumber(0);
        else if (!x.IsEmpty() && !conv.IsEmpty()) x = Over(Times(x, conv), w);
      }
    }
    f[step.factor] = x;
  }
  for (const SumPlan::ShareStep& step : plan.ShareSteps()) {
    const ZRNumber v = pairs[step.index].value;
    const ZRNumber factor = f[step.factor];
    const ZRNumber x = (v.IsEmpty() || factor.IsEmpty()) ? ZRNumber() : Times(v, factor);
    sum2 = SumIgnoringEmpty(sum2, SumCurrencies::ToKAW(x, rates, step.rate));
    if (!hasFixed && !x.IsEmpty()) {
      ZRNumber& had = shareOf[step.slot];
      had = SumIgnoringEmpty(step.sameCurrency ? x : SumCurrencies::Between(x, rates[step.rate], rates[step.slot]), had);
    }
  }
  return sum2;
}

// Whether a share table holds the shares as a refill in order would leave
// it: the same keys in the same order, each with the same value bit for bit
// and the same status byte, none empty (a refill drops empty values). The
// bytes a value object leaves unused behind its status byte are no part of
// it and differ between tables that hold the same shares.
bool HoldsShares(const ZRLVCostMap& held, const ZRLVCostMap& shares) {
  const int n = held.GetCount();
  if (n != shares.GetCount()) return false;
  const ZRLVCostMap::Pair* a = held.GetPairs().GetData();
  const ZRLVCostMap::Pair* b = shares.GetPairs().GetData();
  const bool byWord = ZRLVKostenartKey::OrderWordsDistinguish();
  for (int i = 0; i < n; ++i) {
    const ZRExtendedNumber& x = a[i].value;
    const ZRExtendedNumber& y = b[i].value;
    if (!SameKey(a[i].key, b[i].key, byWord) || y.IsEmpty() ||
        std::bit_cast<std::uint64_t>(x.GetRawValue()) != std::bit_cast<std::uint64_t>(y.GetRawValue()) ||
        x.ZRExtendedNumber::GetRawStatus() != y.ZRExtendedNumber::GetRawStatus())
      return false;
  }
  return true;
}

// SetEinheitsPreisAnteil of the item. A plain position (its calc item of
// the mode at hand given) whose share table of (cat, qt) holds the shares
// already (HoldsShares) keeps it as it is: refilling it in order would
// write each pair over with the same key, value and status. A run mostly
// hands every position the shares it holds from the run before.
void HandShares(ZRLVLeistungsItem* item, ZRLVCalcItem* plainCalc, const ZRLVCostMap& shares, int cat,
                unsigned char qt) {
  if (plainCalc)
    if (const ZRLVCostMap* held = plainCalc->ZRLVCalcItem::GetEinheitsPreisAnteil(cat, qt);
        held && HoldsShares(*held, shares))
      return;
  item->SetEinheitsPreisAnteil(shares, cat, qt);
}

// The last EKT sum with allocation of a run: what it read and what it
// answered. The sum is a function of these inputs (the allocations are the
// run's, the final sheet does not change in a run), so a sum of the same
// item asked with equal inputs, bit for bit, answers the same and hands the
// item the same shares. Kept only for sums that neither traced nor found a
// difference in their cross-check, whose messages must come every time.
class EKTMemo {
 public:
  bool Answers(ZRLVLeistungsItem* item, int cat, ZRLVLeistungsItem* source, const ZRLVCostMap& costs,
               const ZRLVCostMap& perCur, const ZRCurrencyNumber& fixed, const ZRCurrencyConversionManager& ccm) {
    if (!m_valid || item != m_item || cat != m_cat || source != m_source) return false;
    m_askedAgain = true;
    if (!m_perCurKept) return false;
    if (Bits(fixed.GetValue()) != Bits(m_fixed.GetValue()) || fixed.GetCurrency() != m_fixed.GetCurrency()) return false;
    if (!Same(m_costs, costs) || !Same(m_perCur, perCur)) return false;
    // No currency changed since the sum was kept: its rates are the same.
    if (korvel::currency::ChangeStamp() == m_rateStamp) return true;
    for (const auto& [index, rate] : m_rates)
      if (Bits(ccm.GetRateToKAW(TextOf(index))) != Bits(rate)) return false;
    return true;
  }
  // The plain sum (flag 0) of the item kept, for its costs of the category
  // as they were, bit for bit: the sum with allocation added up the same
  // main-type values in the same order on its way (null: none kept).
  const ZRNumber* PlainSum(ZRLVLeistungsItem* item, int cat, const ZRLVCostMap& costs) const {
    if (!m_valid || item != m_item || cat != m_cat || !Same(m_costs, costs)) return nullptr;
    return &m_plainSum;
  }
  // The plain sum kept by the sum of the calc item's item of the category
  // and quantity type with the strategy, with the estimates valued so far
  // (null: none kept).
  const ZRNumber* PlainSumOf(const void* calcItem, const void* strategy, int cat, unsigned char qt,
                             unsigned long walks) const {
    if (!m_valid || !calcItem || calcItem != m_calcItem || strategy != m_strategy || cat != m_cat || qt != m_qt ||
        walks != m_walks)
      return nullptr;
    return &m_plainSum;
  }
  // What the sum kept next was asked for beyond its inputs.
  void Asked(const void* calcItem, const void* strategy, unsigned char qt) {
    m_calcItem = calcItem;
    m_strategy = strategy;
    m_qt = qt;
  }
  void Keep(ZRLVLeistungsItem* item, int cat, ZRLVLeistungsItem* source, const ZRLVCostMap& costs,
            const ZRLVCostMap& perCur, const ZRCurrencyNumber& fixed, const SumCurrencies& cur,
            const ZRLVCostMap& shares, const ZRNumber& sum, const ZRNumber& plainSum) {
    m_valid = false;
    if (!cur.KeptAll()) return;
    m_item = item;
    m_cat = cat;
    m_source = source;
    Take(m_costs, costs);
    m_plainSum = plainSum;
    m_walks = ZRLVCalculations::RunScope::EstimateWalks();
    m_valid = true;
    // What only a sum asked again reads (the costs per currency the most
    // bytes of all) only while sums come back to the item kept last: where
    // an item's later quantity types take its unit price without a sum,
    // none does. An item that comes back to a record without them is
    // summed afresh, and the records keep them again.
    m_perCurKept = m_askedAgain;
    m_askedAgain = false;
    if (!m_perCurKept) return;
    m_fixed = fixed;
    Take(m_perCur, perCur);
    m_rates.clear();
    for (int i = 0; i < cur.Count(); ++i) m_rates.emplace_back(cur.IndexAt(i), cur.RateAt(i));
    m_rateStamp = cur.Stamp();
    // The kept shares take the pairs in their order into the block they
    // hold already; over the pairs held when those hold the same keys in
    // the same bytes (the sums of a run mostly share in the same
    // currencies), which leaves the same bytes as appending them afresh.
    const int n = shares.GetCount();
    bool sameKeys = m_shares.GetCount() == n;
    for (int i = 0; sameKeys && i < n; ++i)
      sameKeys = std::memcmp(static_cast<const void*>(&PairAt(m_shares, i).key),
                             static_cast<const void*>(&PairAt(shares, i).key), sizeof(ZRLVKostenartKey)) == 0;
    if (sameKeys) {
      for (int i = 0; i < n; ++i) m_shares.GetValueAt(i) = PairAt(shares, i).value;
    } else {
      m_shares.RemoveAll();
      for (const auto& pair : shares.GetPairs()) m_shares.AppendPair(pair);
    }
    m_sum = sum;
  }
  void Forget() { m_valid = false; }
  const ZRLVCostMap& Shares() const { return m_shares; }
  const ZRNumber& Sum() const { return m_sum; }

 private:
  // The pairs of a map as its block holds them, byte for byte: equal bytes
  // are equal keys and equal values bit for bit. A map whose pairs hold the
  // same keys and values in other bytes (a value's status, the unused bytes
  // of a key) counts as changed, and its sum is made afresh, which answers
  // the same; the next quantity type's map is mostly the very block kept.
  using Entries = std::vector<unsigned char>;
  static std::uint64_t Bits(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }
  static std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
  static std::size_t BytesOf(const ZRLVCostMap& map) {
    return sizeof(ZRLVCostMap::Pair) * static_cast<std::size_t>(map.GetCount());
  }
  static void Take(Entries& kept, const ZRLVCostMap& map) {
    const std::size_t n = BytesOf(map);
    kept.resize(n);
    if (n > 0) std::memcpy(kept.data(), static_cast<const void*>(map.GetPairs().GetData()), n);
  }
  static bool Same(const Entries& kept, const ZRLVCostMap& map) {
    const std::size_t n = BytesOf(map);
    return kept.size() == n && (n == 0 || std::memcmp(kept.data(), static_cast<const void*>(map.GetPairs().GetData()), n) == 0);
  }

  bool m_valid = false;
  // Whether the record holds the costs per currency, and whether a sum of
  // its item came back to it (the first record keeps them).
  bool m_perCurKept = false;
  bool m_askedAgain = true;
  ZRLVLeistungsItem* m_item = nullptr;
  int m_cat = 0;
  // The item's calc item whose tables the sum read (null: not a plain
  // position's), the strategy, the quantity type and the estimates valued
  // when it was kept.
  const void* m_calcItem = nullptr;
  const void* m_strategy = nullptr;
  unsigned char m_qt = 0;
  unsigned long m_walks = 0;
  ZRLVLeistungsItem* m_source = nullptr;
  ZRCurrencyNumber m_fixed;
  Entries m_costs;
  Entries m_perCur;
  std::vector<std::pair<int, double>> m_rates;
  // The change stamp of the currencies when the rates were asked.
  unsigned long m_rateStamp = 0;
  ZRLVCostMap m_shares;
  ZRNumber m_sum;
  ZRNumber m_plainSum;
};

// The map a sum with allocation makes its shares in: the run's, kept from
// sum to sum so that its block stays (emptied, a block of up to ten pairs
// is kept, and a sum's shares are a few pairs per currency), or one of its
// own outside a run or while another sum of the run holds the run's. The
// run's map is emptied when the sum first asks for it; until then it holds
// the shares of the sum that used it last (only sums take it, each through
// this class).
class SharesMap {
 public:
  SharesMap(ZRLVCostMap* kept, bool* busy) {
    if (kept && !*busy) {
      m_map = kept;
      m_busy = busy;
      m_held = true;
      *busy = true;
    }
  }
  SharesMap(const SharesMap&) = delete;
  SharesMap& operator=(const SharesMap&) = delete;
  ~SharesMap() {
    if (m_busy) *m_busy = false;
  }
  // The map, empty when first asked.
  ZRLVCostMap& Map() {
    if (m_held) {
      m_map->RemoveAll();
      m_held = false;
    }
    return *m_map;
  }
  // The run's map with the shares of the sum before, while not asked for
  // yet (null: none).
  ZRLVCostMap* Held() const { return m_held ? m_map : nullptr; }
  // The map with the pairs it holds now (after Held's were written over).
  ZRLVCostMap& Keep() {
    m_held = false;
    return *m_map;
  }

 private:
  ZRLVCostMap m_own;
  ZRLVCostMap* m_map = &m_own;
  bool* m_busy = nullptr;
  bool m_held = false;
};

// The shares of a sum by the plan without a fixed price written over the
// pairs of the run's map (held), when these are the very pairs the sum would
// make afresh: the shares per currency in key order under their currency
// keys, then each in KAW under its key of the plan, appended (every one
// present, AppendSharesInKAW). Each value takes the default status, as a
// value appended. The positions of a run mostly share in the same
// currencies, so the map holds these keys from the sum before; false (the
// map untouched) when it does not, or a share in KAW is empty.
bool SharesInPlace(const SumPlan& plan, ZRLVCostMap* held, const ZRNumber* shareOf, const double* rates) {
  constexpr std::size_t kFew = 8;
  const std::vector<int>& slots = plan.SortedSlots();
  const std::size_t n = slots.size();
  if (!held || !plan.KawKnown() || !plan.KawAppends() || n > kFew || plan.KnownKawKeys().size() != n ||
      static_cast<std::size_t>(held->GetCount()) != 2 * n)
    return false;
  const std::vector<ZRLVKostenartKey>& kawKeys = plan.KnownKawKeys();
  const ZRLVKostenartKey* keys = plan.SortedKeys().data();
  const ZRLVCostMap::Pair* pairs = held->GetPairs().GetData();
  const bool byWord = ZRLVKostenartKey::OrderWordsDistinguish();
  // The shares in KAW as their numbers hold them (only the first n places
  // are written and read).
  double inKAW[kFew];
  for (std::size_t i = 0; i < n; ++i) {
    const int slot = slots[i];
    if (!SameKey(pairs[i].key, keys[i], byWord) || !SameKey(pairs[n + i].key, kawKeys[i], byWord)) return false;
    const ZRNumber k = SumCurrencies::ToKAW(shareOf[slot], rates, slot);
    if (k.IsEmpty()) return false;
    inKAW[i] = k.GetRawValue();
  }
  for (std::size_t i = 0; i < n; ++i) {
    held->GetValueAt(static_cast<int>(i)) = ZRExtendedNumber(shareOf[slots[i]]);
    held->GetValueAt(static_cast<int>(n + i)) = ZRExtendedNumber(ZRNumber::FromRaw(inKAW[i]));
  }
  return true;
}

// The shares in KAW of a sum by the plan without a fixed price, each
// appended behind the shares per currency under its key of the plan, when
// every one is present and sorts behind the key before it: as the general
// step adds them then. False (the map untouched) when not.
bool AppendSharesInKAW(SumPlan& plan, ZRLVCalculations::RunScope& run, ZRLVCostMap& shares, SumCurrencies& cur) {
  constexpr int kFew = 8;
  const int n = shares.GetCount();
  const std::vector<ZRLVKostenartKey>& keys = plan.KawKeys(run, shares);
  if (!plan.KawAppends() || n > kFew || static_cast<std::size_t>(n) != keys.size()) return false;
  ZRNumber inKAW[kFew];
  for (int i = 0; i < n; ++i) {
    inKAW[i] = cur.ToKAW(PairAt(shares, i).value, PairAt(shares, i).key.GetCurrencyIndex());
    if (inKAW[i].IsEmpty()) return false;
  }
  for (int i = 0; i < n; ++i)
    shares.AppendPair(ZRLVCostMap::Pair(keys[static_cast<std::size_t>(i)], ZRExtendedNumber(inKAW[i])));
  return true;
}

// Whether the LV's allocations come from a final sheet: its own, or that of
// the source of an offer copy.
bool HasSheet(ZRLV* lv) {
  if (lv->GetEndblatt()) return true;
  if (!lv->IsAngebotsKopie()) return false;
  ZRLV* src = lv->GetSourceLV();
  return src && src->GetEndblatt();
}

ZRString NumberText(const ZRNumber& n) { return n.Output(-1, ZRNumber::TextNumber, ZRNumber::AlignLeft, -1); }

ZRString KasOf(ZRKostenart* k) { return k ? ZRString(k->GetKas()) : ZRString(); }

double AbsOrZero(const ZRNumber& n) { return n.IsEmpty() ? 0.0 : std::fabs(n.GetRawValue()); }

}  // namespace

// The answers of one run: per class, cost type and currency index.
struct ZRLVCalculations::RunScope::Answers {
  RunAllocations allocations;
  RunMainTypes mainTypes;
  RunPlans plans;
  std::unordered_map<ZRLVLeistungsItem*, ZRString> keysVTW;
  // The item asked last and its key (the steps of one position ask it in
  // turn); the maps' entries keep their addresses.
  ZRLVLeistungsItem* lastKeyItem = nullptr;
  const ZRString* lastKey = nullptr;
  // The key a plain position or group without a key of its own takes over,
  // by its parent: it follows from the parent alone, so the positions of a
  // group share one entry instead of one each.
  std::unordered_map<ZRLVItem*, ZRString> inheritedKeys;
  ZRLVItem* lastParent = nullptr;
  const ZRString* lastInherited = nullptr;

  // ZRLVLeistungsItem::GetKeyVTW of an item of the given parent whose own key
  // is empty: the first key among the parent and its ancestors, else the
  // default key.
  const ZRString& InheritedKey(ZRLVItem* parent) {
    if (lastInherited && lastParent == parent) return *lastInherited;
    auto it = inheritedKeys.find(parent);
    if (it == inheritedKeys.end()) {
      // Every item passed on the way up answers the same key: each is
      // entered, so a chain of nested groups is walked once, not once per
      // level. The walk stops at an item entered already.
      std::vector<ZRLVItem*> passed;
      ZRString key;
      for (ZRLVItem* p = parent; p; p = p->GetParentItem()) {
        if (p != parent) {
          auto above = inheritedKeys.find(p);
          if (above != inheritedKeys.end()) {
            key = above->second;
            break;
          }
        }
        passed.push_back(p);
        key = p->GetKeyVTW();
        if (!key.IsEmpty() || !p->HasParent()) break;
      }
      if (key.IsEmpty()) key = korvel::currency::GetBOKeyVTW();
      for (std::size_t i = 1; i < passed.size(); ++i) inheritedKeys.emplace(passed[i], key);
      it = inheritedKeys.emplace(parent, std::move(key)).first;
    }
    lastParent = parent;
    lastInherited = &it->second;
    return it->second;
  }
  // By currency index: the index of its currency-type text, -1 not asked yet.
  std::vector<int> typeCurrencies;
  EKTMemo lastEKTSum;
  // The factors and currency shares of the sum walking a plan (see SumPlan).
  std::vector<ZRNumber> planFactors;
  std::vector<ZRNumber> planShares;
  // The map the run's sums make their shares in (see SharesMap).
  ZRLVCostMap shares;
  bool sharesBusy = false;
  RunRates rates;
  // The cost sources kept, by the position's address: a run asks those of
  // the position at hand and, for the group's sums, of its siblings.
  struct KeptSource {
    const ZRLVPosition* position = nullptr;
    int source = -1;
  };
  static constexpr int kSourceBits = 8;
  std::array<KeptSource, std::size_t{1} << kSourceBits> sources{};
  // The decimals of the key asked last (an answer of KeyVTW, whose text
  // stays while the run is open) and the change stamp they were asked at.
  const ZRString* decimalsKey = nullptr;
  unsigned long decimalsStamp = 0;
  KeyDecimals decimals;
  // The rates of the texts asked last (RateOfKeptText), by the text's place,
  // with the change stamp they were asked at; taken in turn.
  struct KeptRate {
    const ZRString* text = nullptr;
    unsigned long stamp = 0;
    double rate = 0;
  };
  KeptRate rates2[2];
  int nextRate = 0;
  static std::size_t SlotOf(const ZRLVPosition* p) {
    return static_cast<std::size_t>((reinterpret_cast<std::uint64_t>(p) * 0x9E3779B97F4A7C15ull) >> (64 - kSourceBits));
  }
};

ZRLVCalculations::RunScope::RunScope(ZRLV* lv)
    : m_lv(lv), m_outer(s_innermost), m_answers(std::make_unique<Answers>()) {
  s_innermost = this;
}

ZRLVCalculations::RunScope::~RunScope() { s_innermost = m_outer; }

ZRNumber ZRLVCalculations::RunScope::Umlage(ZRLVLeistungsItem* item, int cls, ZRKostenart* k, int currencyIndex,
                                            long& kind) {
  const AllocationAnswer& a = m_answers->allocations.Find(m_lv, item, cls, k, currencyIndex);
  kind = a.kind;
  return a.value;
}

const ZRString& ZRLVCalculations::RunScope::KeyVTW(ZRLVLeistungsItem* item) {
  Answers& a = *m_answers;
  if (a.lastKey && a.lastKeyItem == item) return *a.lastKey;
  // A plain group or position without a key of its own answers the one it
  // takes over from its parent (neither class changes GetKeyVTW's rule):
  // asked for every position several times per run, so without an entry of
  // its own. Any other item keeps a copy of its own answer.
  // The classes are told by the address of their type's record, as
  // elsewhere in the calculation (an item not told apart this way takes
  // the road of any other item, which answers the same).
  const ZRString* key = nullptr;
  if (item) {
    const std::type_info* type = &typeid(*item);
    if (type == &typeid(ZRLVGroup)) {
      if (static_cast<ZRLVGroup*>(item)->StoredKeyVTW().IsEmpty()) key = &a.InheritedKey(item->GetParentItem());
    } else if (type == &typeid(ZRLVPosition) &&
               static_cast<ZRLVPosition*>(item)->ZRLVPosItem::GetKeyVTW().IsEmpty()) {
      key = &a.InheritedKey(item->GetParentItem());
    }
  }
  if (!key) {
    auto it = a.keysVTW.find(item);
    if (it == a.keysVTW.end()) {
      ZRString own;
      if (item) item->GetKeyVTW(own);
      it = a.keysVTW.emplace(item, std::move(own)).first;
    }
    key = &it->second;
  }
  a.lastKeyItem = item;
  a.lastKey = key;
  return *key;
}

int ZRLVCalculations::RunScope::TypeCurrencyIndex(int currencyIndex, const ZRString& currency) {
  std::vector<int>& known = m_answers->typeCurrencies;
  const auto at = static_cast<size_t>(currencyIndex);
  if (currencyIndex >= 0 && at < known.size() && known[at] >= 0) return known[at];
  const int index =
      ZRLVKostenartKey::InternCurrency(theCurrencyConversionManager.GetLoFrCurrencyTyp(currency, 1, nullptr));
  if (currencyIndex >= 0) {
    if (known.size() <= at) known.resize(at + 1, -1);
    known[at] = index;
  }
  return index;
}

int ZRLVCalculations::RunScope::KeptCostSource(const ZRLVPosition* position) const {
  const Answers::KeptSource& kept = m_answers->sources[Answers::SlotOf(position)];
  return kept.position == position ? kept.source : -1;
}

void ZRLVCalculations::RunScope::KeepCostSource(const ZRLVPosition* position, int source) {
  m_answers->sources[Answers::SlotOf(position)] = {position, source};
}

const ZRNumber* ZRLVCalculations::RunScope::PlainSumOfUnitPriceSum(const ZRLVCalcItem* calcItem,
                                                                   const ZRLVCalculations* strategy,
                                                                   unsigned char qt) const {
  return m_answers->lastEKTSum.PlainSumOf(calcItem, strategy, 1, qt, EstimateWalks());
}

ZRLVCalculations::RunScope::KeyDecimals& ZRLVCalculations::RunScope::DecimalsOfKey(const ZRString& key) {
  Answers& a = *m_answers;
  const unsigned long now = korvel::currency::ChangeStamp();
  if (a.decimalsKey != &key || a.decimalsStamp != now) {
    a.decimals = KeyDecimals();
    a.decimals.unit = theCurrencyConversionManager.GetBORNDPreis(key);
    a.decimals.total = theCurrencyConversionManager.GetBONKPreis(key);
    a.decimalsKey = &key;
    a.decimalsStamp = now;
  }
  return a.decimals;
}

double ZRLVCalculations::RunScope::RateOfKeptText(const ZRString& text) {
  Answers& a = *m_answers;
  const unsigned long now = korvel::currency::ChangeStamp();
  for (const Answers::KeptRate& r : a.rates2)
    if (r.text == &text && r.stamp == now) return r.rate;
  Answers::KeptRate& r = a.rates2[a.nextRate];
  a.nextRate ^= 1;
  r = {&text, now, theCurrencyConversionManager.GetRateToKAW(text)};
  return r.rate;
}

ZRExtendedNumber ZRLVCalculations::CalcEKTSum(ZRLVLeistungsItem* item, int cat, unsigned char qt, int flag,
                                              ZRLVLeistungsItem* source) {
  if (!item || item->IsLVItemTextPosition()) return ZRExtendedNumber();
  // The diagnostic state is one for the process: its place is asked once
  // (the state itself is read afresh each time, a sum may raise it).
  static korvel::calcdiag::State& diagnostics = korvel::calcdiag::Get();
  // A plain position's cost tables are those of its calc item of the mode
  // (ZRLVPosItem's getters ask it each time): asked once for both.
  const bool plain = &typeid(*item) == &typeid(ZRLVPosition);
  ZRLVCalcItem* plainCalc = plain ? item->GetCalculation(-1) : nullptr;
  // A sum with allocation of the position's own values wants both maps of
  // its calc item: they come together.
  const bool bothOfPlain = plain && flag != 0 && (!source || source == item);
  ZRLVCostMap* costs = nullptr;
  ZRLVCostMap* plainPerCur = nullptr;
  if (bothOfPlain) ZRLVCalcPosItem::CostTables(plainCalc, cat, qt, costs, plainPerCur);
  else costs = plain ? (plainCalc ? plainCalc->GetKosten(cat, qt) : nullptr) : item->GetKosten(cat, qt);
  if (!costs) return ZRExtendedNumber();

  ZRLV* lv = item->GetLv(0);
  // The open run of the item's LV, whatever the diagnostic state.
  RunScope* open = lv ? RunScope::Of(lv) : nullptr;
  RunMainTypes* mainTypesOfRun = open ? &open->m_answers->mainTypes : nullptr;
  // The run notes which tables a sum of a plain position's own values of
  // category 1 read, for the unit price that asked it.
  if (open && bothOfPlain && cat == 1) {
    open->m_sumTablesOf = plainCalc;
    open->m_sumTablesQt = qt;
    open->m_sumTablesFull = plainPerCur && plainPerCur->GetCount() > 0;
  }

  if (flag == 0) {
    // The item's sum with allocation asked before in the run (its unit
    // price of this quantity type) read the same costs.
    if (open)
      if (const ZRNumber* kept = open->m_answers->lastEKTSum.PlainSum(item, cat, *costs)) return ZRExtendedNumber(*kept);
    // Asking a main type changes no table: the pairs are read in place.
    ZRNumber sum;
    for (const ZRLVCostMap::Pair& pair : costs->GetPairs())
      if (IsMainTypeKey(pair.key, mainTypesOfRun)) sum = SumIgnoringEmpty(sum, pair.value);
    return ZRExtendedNumber(sum);
  }

  auto& ccm = theCurrencyConversionManager;
  const int noText = ZRLVKostenartKey::EmptyCurrencyIndex();

  // The source of the costs per currency and the fixed price.
  ZRLVLeistungsItem* s = source ? source : item;
  const ZRCurrencyNumber fixed = item->GetEinheitsPreisFixed();
  const bool hasFixed = !fixed.GetValue().IsEmpty();
  ZRLVCostMap* perCur = bothOfPlain ? plainPerCur : s->GetKostenProCurrency(cat, qt);

  // The same position asked again in a run (its next quantity type) with the
  // same inputs answers as before. A sum is kept only when the run answers
  // the item's allocations, and a run changes no item's class of allocation
  // (ZRLV::GetUmlageClass): a kept sum of the item answers without asking it.
  RunScope* run = open && !diagnostics.problem ? open : nullptr;
  EKTMemo* kept = run ? &run->m_answers->lastEKTSum : nullptr;
  if (kept && perCur && perCur->GetCount() > 0 && kept->Answers(item, cat, source, *costs, *perCur, fixed, ccm)) {
    if (s == item) HandShares(item, plainCalc, kept->Shares(), cat, qt);
    return ZRExtendedNumber(kept->Sum());
  }
  SumCurrencies cur(ccm, run ? &run->m_answers->rates : nullptr);
  SumAllocations allocations(lv, item, open, open ? &open->m_answers->allocations : nullptr);
  EKTMemo* memo = allocations.Run() ? kept : nullptr;
  // A sum the run answers (no trace) of an LV without a final sheet walks
  // its maps by the plan of their keys.
  SumPlan* plan = memo && perCur && perCur->GetCount() > 0 && !HasSheet(lv)
                            ? &run->m_answers->plans.For(allocations.Class(), *costs, *perCur, allocations,
                                                         mainTypesOfRun, noText)
                            : nullptr;

  // 3. The comparison value: the costs in KAW raised by the allocation.
  ZRNumber sumKAW;
  // The plain sum of the main-type costs (flag 0), kept with the answer.
  ZRNumber plainSum;
  bool kindFromCostType = false;
  if (plan) {
    kindFromCostType = CostsByPlan(*plan, *costs, plainSum, sumKAW);
  } else {
    for (int i = 0; i < costs->GetCount(); ++i) {
      const ZRLVKostenartKey& key = PairAt(*costs, i).key;
      const ZRNumber v = PairAt(*costs, i).value;
      if (!IsMainTypeKey(key, mainTypesOfRun) || v.IsEmpty()) continue;
      plainSum = SumIgnoringEmpty(plainSum, v);
      const AllocationAnswer& u = allocations.Get(key.GetParent(), noText);
      if (u.kind == 1) kindFromCostType = true;
      sumKAW = SumIgnoringEmpty(sumKAW, u.value.IsEmpty() ? v : Times(v, u.raise));
    }
  }

  // 4./5. Without costs per currency only a fixed price gives a share.
  SharesMap sharesMap(run ? &run->m_answers->shares : nullptr, run ? &run->m_answers->sharesBusy : nullptr);
  if (!perCur || perCur->GetCount() == 0) {
    if (hasFixed) {
      ZRLVCostMap& shares = sharesMap.Map();
      shares.SetAt(ZRLVKostenartKey(nullptr, nullptr, fixed.GetCurrency()), ZRExtendedNumber(fixed.GetValue()));
      item->SetEinheitsPreisAnteil(shares, cat, qt);
    }
    return ZRExtendedNumber();
  }
  if (!lv) return ZRExtendedNumber();

  // The currencies, factors and shares of the sum, and the trace of its steps.
  CurrencyBag currencies;
  SumFactors factors;
  SumShares currencyShares;
  ZRString callTrace;
  ZRNumber sum2;
  // Whether a sum by the plan wrote its shares over the run's map.
  bool sharesInPlace = false;
  // The factors by their place in the plan (a plan's factors are set in
  // step 8 before step 10 reads them).
  std::vector<ZRNumber>* planFactors = plan ? &run->m_answers->planFactors : nullptr;
  if (plan) {
    // 8. and 10. by the plan.
    std::vector<ZRNumber>& f = *planFactors;
    if (f.size() < plan->Factors().size()) f.resize(plan->Factors().size());
    std::vector<ZRNumber>& shareOf = run->m_answers->planShares;
    if (shareOf.size() < plan->Currencies().size()) shareOf.resize(plan->Currencies().size());
    // The rates of the plan's currencies by their places (see SumPlan::Rates).
    const double* rates = plan->Rates(cur);
    sum2 = SharesByPlan(*plan, *costs, *perCur, hasFixed, f.data(), shareOf.data(), rates);
    sharesInPlace = !hasFixed && SharesInPlace(*plan, sharesMap.Held(), shareOf.data(), rates);
  } else {
    // 7. The final sheet: its currencies and allocation factors.
    std::map<ZRKostenart*, int> mainTypes;
    std::map<ZRKostenart*, int> offerTypes;
    bool hasSheet = lv->GetEndblatt() != nullptr;
    ZRLV* sheetLV = lv;
    if (!hasSheet && lv->IsAngebotsKopie())
      if (ZRLV* src = lv->GetSourceLV(); src && src->GetEndblatt()) {
        hasSheet = true;
        sheetLV = src;
      }
    bool sheetWithoutCurrencies = false;
    bool offerCopy = false;
    if (hasSheet) {
      if (ZRLVEndblattUmlageDict* dict = sheetLV->GetEndblattUmlageDict()) {
        for (int i = 0; i < dict->GetCount(); ++i) {
          const ZRLVKostenartKey& e = dict->GetKeyAt(i);
          ZRKostenart* k = e.GetKostenart();
          const int c = e.GetCurrencyIndex();
          if (!k || cur.IsEmptyAt(c)) continue;
          currencies.Add(c);
          const AllocationAnswer& u = allocations.Get(k, c);
          factors.Set(k, c, ZRExtendedNumber(u.share));
          if (u.kind == 3 && (lv->IsAngebotsKopie() || lv->GetAngebot())) {
            offerCopy = true;
            ++offerTypes[k];
          }
        }
      }
      if (currencies.Empty()) {
        hasSheet = false;
        sheetWithoutCurrencies = true;
      }
    }

    // 8. Totals per currency, then the factors per main cost type and currency.
    const bool trace = diagnostics.problem;
    int first = -1;
    for (int i = 0; i < perCur->GetCount(); ++i) {
      const ZRLVKostenartKey& key = PairAt(*perCur, i).key;
      const int c = key.GetCurrencyIndex();
      if (first < 0 && !key.GetParent()) {
        if (key.GetKostenart()) continue;
        if (cur.IsEmptyAt(c) || cur.IsNoCurrencyAt(c)) continue;
        if (!hasSheet) currencies.Add(c);
        const ZRNumber v = PairAt(*perCur, i).value;
        if (!hasFixed) currencyShares.Set(c, v);
        sum2 = SumIgnoringEmpty(sum2, cur.ToKAW(v, c));
        if (trace) {
          ZRString line;
          line.Format("\r\n---EKTSum(100)+ %s", (NumberText(sum2)).c_str());
          callTrace += line;
        }
        continue;
      }
      if (first < 0) {
        if (key.GetKostenart()) continue;  // parent and cost type: not the start
        first = i;
      }
      if (hasSheet) break;
      if (cur.IsNoCurrencyAt(c)) continue;
      ZRKostenart* p = key.GetParent();
      if (!p) continue;
      const AllocationAnswer& u = allocations.Get(p, c);
      ZRNumber x = u.share;
      if (sheetWithoutCurrencies) ++mainTypes[p];
      if (u.kind != 2 && currencies.Distinct() > 1) {
        const ZRNumber conv = cur.ToKAW(PairAt(*perCur, i).value, c);
        if (const ZRExtendedNumber* w = costs->FindValue(KeyOf(p, noText))) {
          if (w->IsEmpty() || w->IsZero()) x = ZRNumber(0);
          else if (!x.IsEmpty() && !conv.IsEmpty()) x = Over(Times(x, conv), ZRNumber(*w));
        }
      }
      factors.Set(p, c, ZRExtendedNumber(x));
    }

    // 9. A cost type counted for several currencies shares its allocation.
    auto divide = [&factors](const std::map<ZRKostenart*, int>& counts) {
      for (SumFactors::Entry& e : factors.Entries()) {
        auto it = counts.find(e.parent);
        if (it == counts.end() || it->second <= 1) continue;
        const ZRExtendedNumber f = e.value;
        if (!f.IsEmpty()) e.value = ZRExtendedNumber(ZRNumber(f) / ZRNumber(it->second));
      }
    };
    if (sheetWithoutCurrencies) divide(mainTypes);
    if (offerCopy) divide(offerTypes);

    // 10. The allocation of every main-type value into every currency with a factor.
    if (first >= 0) {
      // The keys come in the order of their main cost types: the factors of
      // one main type per currency are found once for its run of keys (the
      // factors do not change here).
      constexpr std::size_t kFound = 8;
      const SumFactors::Entry* found[kFound];
      const bool byParent = currencies.Entries().size() <= kFound;
      bool foundAny = false;
      ZRKostenart* foundFor = nullptr;
      for (int i = first; i < perCur->GetCount(); ++i) {
        const ZRLVKostenartKey& key = PairAt(*perCur, i).key;
        const int c = key.GetCurrencyIndex();
        if (cur.IsNoCurrencyAt(c)) continue;
        ZRKostenart* parent = key.GetParent();
        if (byParent && (!foundAny || parent != foundFor)) {
          std::size_t j = 0;
          for (const auto& entry : currencies.Entries()) found[j++] = factors.FindNext(parent, entry.first);
          foundAny = true;
          foundFor = parent;
        }
        const ZRNumber v = PairAt(*perCur, i).value;
        std::size_t j = 0;
        for (const auto& [c2, count] : currencies.Entries()) {
          (void)count;
          const SumFactors::Entry* fe = byParent ? found[j++] : factors.Find(parent, c2);
          if (!fe) continue;
          const ZRExtendedNumber* f = &fe->value;
          const ZRNumber x = (v.IsEmpty() || f->IsEmpty()) ? ZRNumber() : Times(v, ZRNumber(*f));
          sum2 = SumIgnoringEmpty(sum2, cur.ToKAW(x, c));
          if (!hasFixed && !x.IsEmpty()) {
            ZRNumber y = cur.ToCurrency(x, c, c2);
            if (const ZRNumber* had = currencyShares.Find(c2)) y = SumIgnoringEmpty(y, *had);
            currencyShares.Set(c2, y);
          }
          if (trace) {
            ZRString line;
            line.Format("\r\n---EKTSum(Zus)+ %s", (NumberText(sum2)).c_str());
            callTrace += line;
          }
        }
      }
    }
  }

  ZRLVCostMap& shares = sharesInPlace ? sharesMap.Keep() : sharesMap.Map();
  // The shares per currency of a sum by the plan into the empty map, in key
  // order (as Into places them).
  if (plan && !hasFixed && !sharesInPlace) {
    const std::vector<ZRNumber>& shareOf = run->m_answers->planShares;
    for (const int slot : plan->SortedSlots())
      shares.AppendPair(ZRLVCostMap::Pair(
          ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, plan->Currencies()[static_cast<std::size_t>(slot)]),
          ZRExtendedNumber(shareOf[static_cast<std::size_t>(slot)])));
  }

  // 11./12. The fixed price replaces the shares; every share also in KAW.
  // (A sum by the plan has its shares in the map already.)
  if (!plan) currencyShares.Into(shares);
  if (hasFixed) shares.SetAt(ZRLVKostenartKey(nullptr, nullptr, fixed.GetCurrency()), ZRExtendedNumber(fixed.GetValue()));
  if (!sharesInPlace && (!plan || hasFixed || !AppendSharesInKAW(*plan, *run, shares, cur))) {
    const int n = shares.GetCount();
    std::pair<ZRLVKostenartKey, ZRNumber> kawFew[4];
    std::vector<std::pair<ZRLVKostenartKey, ZRNumber>> kawMore;
    for (int i = 0; i < n; ++i) {
      const int c = PairAt(shares, i).key.GetCurrencyIndex();
      const ZRNumber k = cur.ToKAW(PairAt(shares, i).value, c);
      ZRLVKostenartKey key = PairAt(shares, i).key;
      // An open run knows the currency-type text of every currency once asked.
      if (run) key = ZRLVKostenartKey::WithCurrencyIndex(key.GetParent(), key.GetKostenart(), run->TypeCurrencyIndex(c, TextOf(c)));
      else key.SetCurrencyStr(ccm.GetLoFrCurrencyTyp(TextOf(c), 1, nullptr));
      if (i < 4) kawFew[i] = {key, k};
      else kawMore.emplace_back(key, k);
    }
    // A share in KAW is keyed by a currency-type text, which sorts behind
    // every currency: a key behind the last one held is appended, as
    // AddValue inserts it there, without its search.
    auto addKAW = [&shares](const ZRLVKostenartKey& key, const ZRNumber& k) {
      const ZRExtendedNumber number(k);
      const int count = shares.GetCount();
      if (!number.IsEmpty() && count > 0 && PairAt(shares, count - 1).key < key) {
        shares.AppendPair(ZRLVCostMap::Pair(key, number));
        return;
      }
      shares.AddValue(key, number);
    };
    for (int i = 0; i < n && i < 4; ++i) addKAW(kawFew[i].first, kawFew[i].second);
    for (const auto& [key, k] : kawMore) addKAW(key, k);
  }
  if (s == item) HandShares(item, plainCalc, shares, cat, qt);

  // 14. The cross-check against the allocation applied to the KAW costs.
  // A sum whose check was not made, or found a difference, is not answered
  // again: its message comes with every sum.
  bool answerAgain = memo != nullptr && !kindFromCostType;
  if (m_calcEinheitsPreisActive && kindFromCostType) {
    ZRNumber diff = sum2 - sumKAW;
    const double d = AbsOrZero(diff);
    answerAgain = memo != nullptr && !(d - kCrossCheckTolerance > 1e-9);
    // A difference of the tolerance itself is silent, also after rounding.
    if (d - kCrossCheckTolerance > 1e-9 && !diagnostics.problem) {
      const ZRString typeText = LoadResourceString(ZRLV::GetCodeForMengenFeld(qt));
      const int large = (AbsOrZero(sum2) > kLargeNumbers || AbsOrZero(sumKAW) > kLargeNumbers) ? 1 : 0;
      ZRString text = large ? ZRString(
                                  "ZEPH 133390 -- ACHTUNG: mögliche Zahlenbereichsüberschreitung (große Zahlen)"
                                  "\r\nbei Einheitspreisermittelung/Angebotsbezuschlagung")
                            : ZRString("ZEPH 133390 -- ACHTUNG: Fehler bei Einheitspreisermittelung/Angebotsbezuschlagung");
      ZRString part;
      part.Format("\r\nfür Mengentyp %s !", (typeText).c_str());
      text += part;
      part.Format("\r\n\r\nErste Abweichung bei Position: %s",
                  (item->GetOrdnungsZahl()).c_str());
      text += part;
      part.Format("\r\nEP (aus TRW/UML)  <%-15s>\r\nEP2_alt (aus KAW) <%-15s>\r\n",
                  (NumberText(sum2)).c_str(), (NumberText(sumKAW)).c_str());
      text += part;
      // The message goes to the host's sink and never stops the calculation.
      ZRUserMessage message;
      message.severity = 1;
      message.text = text;
      message.buttons = 0;  // OK
      try {
        DeliverUserMessage(message);
      } catch (...) {
      }
      korvel::calcdiag::NoteProblem(text, typeText, large);
    }
  }

  if (memo) {
    if (answerAgain && !diagnostics.problem) {
      memo->Asked(plainCalc, this, qt);
      memo->Keep(item, cat, source, *costs, *perCur, fixed, cur, shares, sum2, plainSum);
    }
    else memo->Forget();
  }

  // 15. The trace of this call.
  if (diagnostics.problem) {
    // A sum by the plan traces the currencies and factors the walk would have met.
    if (plan) {
      for (const SumPlan::LeadStep& step : plan->LeadSteps()) currencies.Add(step.c);
      for (std::size_t j = 0; j < plan->Factors().size(); ++j)
        factors.Set(plan->Factors()[j].parent, plan->Factors()[j].currency,
                    ZRExtendedNumber((*planFactors)[j]));
    }
    ZRString out;
    ZRString line;
    line.Format("\r\n-----------------------------------------------------------\r\nPosition:%s",
                (item->GetOrdnungsZahl()).c_str());
    out += line;
    out += "\r\nfoundTRW-Bag:\r\n";
    int no = 1;
    for (const auto& [c, count] : currencies.Entries()) {
      line.Format("- %d %-10s (%d)\r\n", no++, (TextOf(c)).c_str(), count);
      out += line;
    }
    out += "\r\n";
    line.Format("EP (aus TRW/UML) %-15s EP2_alt(aus KAW) %-15s\r\n", (NumberText(sum2)).c_str(),
                (NumberText(sumKAW)).c_str());
    out += line;
    out += "\r\nkostenProCurrencyPtr:";
    for (int i = 0; i < perCur->GetCount(); ++i) {
      const ZRLVKostenartKey& key = perCur->GetKeyAt(i);
      if (ZRKostenart* p = key.GetParent()) {
        line.Format("\r\nParent %-10s(%p) ", (KasOf(p)).c_str(), static_cast<void*>(p));
        out += line;
      } else {
        out += "\r\nParent                      ";
      }
      if (ZRKostenart* k = key.GetKostenart()) {
        line.Format("Kart %-10s(%p) ", (KasOf(k)).c_str(), static_cast<void*>(k));
        out += line;
      } else {
        out += "Kart                      ";
      }
      line.Format("%-10s Val %-10s", (key.GetCurrencyStr()).c_str(),
                  (NumberText(perCur->GetValueAt(i))).c_str());
      out += line;
    }
    out += "\r\nkoeffizientenMatrix:";
    for (const SumFactors::Entry* e : factors.InKeyOrder()) {
      const ZRLVKostenartKey key = KeyOf(e->parent, e->currency);
      line.Format("\r\nParentKAS=%-10s Currency=%-10s Wert=%-10s / Parent(%p) KArt(%p)",
                  (KasOf(key.GetParent())).c_str(), (key.GetCurrencyStr()).c_str(),
                  (NumberText(e->value)).c_str(), static_cast<void*>(key.GetParent()),
                  static_cast<void*>(key.GetKostenart()));
      out += line;
    }
    out += "\r\nEKTSum:";
    out += callTrace;
    out += "\r\nepAnteileTRW:";
    for (int i = 0; i < shares.GetCount(); ++i) {
      const ZRLVKostenartKey& key = shares.GetKeyAt(i);
      line.Format("\r\nEP-Währungsanteil=%-10s Wert=%-10s / Parent(%p) KArt(%p)",
                  (key.GetCurrencyStr()).c_str(),
                  (NumberText(shares.GetValueAt(i))).c_str(), static_cast<void*>(key.GetParent()),
                  static_cast<void*>(key.GetKostenart()));
      out += line;
    }
    korvel::calcdiag::AppendTrace(out);
  }
  return ZRExtendedNumber(sum2);
}

// ---- the order kind -----------------------------------------------------------------------------

ZRExtendedNumber ZRAuftragsLVCalculations::CalcEKTSum(ZRLVLeistungsItem* item, int cat, unsigned char qt, int,
                                                      ZRLVLeistungsItem*) {
  if (!item) return ZRExtendedNumber();
  ZRLVCostMap* costs = item->GetKosten(cat, qt);
  if (!costs) return ZRExtendedNumber();
  ZRNumber sum;
  for (int i = 0; i < costs->GetCount(); ++i)
    if (costs->GetKeyAt(i).GetParent()) sum = SumIgnoringEmpty(sum, costs->GetValueAt(i));
  // The costs per schedule task at the LE input level: only the item's own task holds the sum.
  ZRLV* lv = item->GetLv(0);
  if ((theConfiguration.WithZeitschiene() || theConfiguration.WithLeMeldgVorgang()) && lv && cat == 1 &&
      lv->GetLVGrunddaten() && lv->GetLVGrunddaten()->GetTimeSchedulePtr() && item->IsNotifiableForLE()) {
    ZRLVCalcItem* calc = item->GetCalculation(-1);
    if (ZRLVTSItemTotals* m = calc ? calc->GetAllTSItemsForKostenBasedOnLEInputLevel(1, qt) : nullptr) {
      m->SetAllValues(ZRNumber());
      if (ZRTimeScheduleItem* ts = item->GetTsItemPtr()) m->SetAt(ts, sum);
    }
  }
  return ZRExtendedNumber(sum);
}

ZRExtendedNumber ZRAuftragsLVCalculations::CalcEinheitsPreis(ZRLVLeistungsItem* item, int cat, unsigned char qt) {
  if (!item) return ZRExtendedNumber();
  ZRGLDItem* gld = item->GetGLDItem();
  if (!gld || gld->IsLVItemReferenced()) return ZRExtendedNumber();
  ZRNumber sum;
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (auto* child = dynamic_cast<ZRLVInternPosition*>(item->GetChildItemAt(i)))
      sum = SumIgnoringEmpty(sum, child->GetEinheitsPreisFixed(cat, qt));
  return ZRExtendedNumber(sum);
}
