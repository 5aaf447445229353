#pragma once
// Calc items: the computed values of one LV item for one calculation mode.
// Items never store computed values; they forward their price, cost and
// quantity getters to the calc item of the mode asked for. A calc item keeps
// its tables per (sum category, quantity type); a getter answers null when the
// calculation has not filled a table for that pair.
//
// This is the part the item model relies on: the tables and their getters, the
// clearing and copying of values. The calculation engine derives the calc
// items of its item kinds from it and fills the tables.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "support/ZRCompactVector.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRSmallHash.h"

class ZRLVItem;
class ZRLVCalculations;
class ZRStundenart;
class ZRTimeScheduleItem;

using ZRLVKostenTable = ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>;
using ZRLVKostenLeistungsItemTable = ZRSmallHash<ZRLVKostenartLeistungsItemKey, ZRExtendedNumber>;
using ZRLVStundenartTable = ZRSmallHash<ZRStundenart*, ZRExtendedNumber>;
// Values distributed over time: per evaluation interval, and tables of such
// per cost-type key, per cost category, per currency and category, per
// time-schedule item; and totals per time-schedule item.
using ZRLVIntervalTable = ZRSmallHash<long, ZRNumber>;
using ZRLVKostenIntervalTable = ZRSmallHash<ZRLVKostenartKey, ZRLVIntervalTable*>;
using ZRLVCategoryIntervalTable = ZRSmallHash<short, ZRLVIntervalTable*>;
using ZRLVCurrencyCategoryTable = ZRSmallHash<ZRString, ZRLVCategoryIntervalTable*>;
using ZRLVTSItemIntervalTable = ZRSmallHash<ZRTimeScheduleItem*, ZRLVIntervalTable*>;
using ZRLVTSItemTotals = ZRSmallHash<ZRTimeScheduleItem*, ZRNumber>;

// The order of the slots (sum category, quantity type): by category, then by
// quantity type, as the pair's own order, in two plain comparisons.
inline bool ZRLVSlotLess(const std::pair<int, unsigned char>& a, const std::pair<int, unsigned char>& b) {
  return a.first < b.first || (a.first == b.first && a.second < b.second);
}

// The single values of a calc item per (sum category, quantity type), kept as
// a vector sorted by slot: an item holds a few entries at most, where a tree
// map costs a node allocation each. The vector is a compact one (one pointer):
// a calc item has eleven of these, and most stay empty. Iterates in ascending slot order, as
// std::map does; an insertion or erasure moves entries, so a reference into
// it holds only until the next one.
template <class T>
class ZRLVSlotMap {
 public:
  using key_type = std::pair<int, unsigned char>;
  using value_type = std::pair<key_type, T>;
  using iterator = typename ZRCompactVector<value_type>::iterator;
  using const_iterator = typename ZRCompactVector<value_type>::const_iterator;

  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  bool empty() const { return m_entries.empty(); }
  std::size_t size() const { return m_entries.size(); }
  void clear() { m_entries.clear(); }

  iterator find(const key_type& key) {
    auto it = LowerBound(m_entries, key);
    return it != m_entries.end() && it->first == key ? it : m_entries.end();
  }
  const_iterator find(const key_type& key) const {
    auto it = LowerBound(m_entries, key);
    return it != m_entries.end() && it->first == key ? it : m_entries.end();
  }
  template <class... Args>
  std::pair<iterator, bool> try_emplace(const key_type& key, Args&&... args) {
    auto it = LowerBound(m_entries, key);
    if (it != m_entries.end() && it->first == key) return {it, false};
    it = m_entries.emplace(it, std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(std::forward<Args>(args)...));
    return {it, true};
  }
  T& operator[](const key_type& key) { return try_emplace(key).first->second; }
  std::size_t erase(const key_type& key) {
    auto it = find(key);
    if (it == m_entries.end()) return 0;
    m_entries.erase(it);
    return 1;
  }

 private:
  template <class V>
  static auto LowerBound(V& entries, const key_type& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const value_type& e, const key_type& k) { return ZRLVSlotLess(e.first, k); });
  }
  ZRCompactVector<value_type> m_entries;
};

// The tables of a calc item per (sum category, quantity type): a vector
// sorted by slot of pointers to entries of their own, so that a table keeps
// its address while others come and go (callers hold a table across further
// look-ups), without the node and balance overhead of a tree map. Each
// pointer has its slot beside it in the vector, so a search reads the one
// block and only the entry it finds: the entries lie wherever the allocator
// put them, and a probe through the pointer would fetch one per step.
// Iterates in ascending slot order, as std::map does; an iterator also
// answers its slot from the vector (slot()). Copies copy every table. The
// vector is a compact one (one pointer), as for the single values.
template <class T>
class ZRLVSlotTables {
 public:
  using key_type = std::pair<int, unsigned char>;
  using value_type = std::pair<const key_type, T>;

 private:
  struct Held {
    key_type slot;
    std::unique_ptr<value_type> entry;
  };

 public:
  template <class Entry, class Base>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ZRLVSlotTables::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = Entry*;
    using reference = Entry&;
    Iter() = default;
    explicit Iter(Base it) : m_it(it) {}
    reference operator*() const { return *m_it->entry; }
    pointer operator->() const { return m_it->entry.get(); }
    // The slot of the entry, read without going to the entry.
    const key_type& slot() const { return m_it->slot; }
    Iter& operator++() {
      ++m_it;
      return *this;
    }
    Iter operator++(int) {
      Iter before = *this;
      ++m_it;
      return before;
    }
    bool operator==(const Iter& other) const { return m_it == other.m_it; }
    bool operator!=(const Iter& other) const { return m_it != other.m_it; }

   private:
    Base m_it{};
  };
  using Entries = ZRCompactVector<Held>;
  using iterator = Iter<value_type, typename Entries::iterator>;
  using const_iterator = Iter<const value_type, typename Entries::const_iterator>;

  ZRLVSlotTables() = default;
  ZRLVSlotTables(const ZRLVSlotTables& other) { CopyFrom(other); }
  ZRLVSlotTables& operator=(const ZRLVSlotTables& other) {
    if (this != &other) {
      ZRLVSlotTables copies(other);
      m_entries = std::move(copies.m_entries);
    }
    return *this;
  }

  iterator begin() { return iterator(m_entries.begin()); }
  iterator end() { return iterator(m_entries.end()); }
  const_iterator begin() const { return const_iterator(m_entries.begin()); }
  const_iterator end() const { return const_iterator(m_entries.end()); }
  bool empty() const { return m_entries.empty(); }
  std::size_t size() const { return m_entries.size(); }
  void clear() { m_entries.clear(); }

  iterator find(const key_type& key) {
    auto it = LowerBound(m_entries, key);
    return iterator(it != m_entries.end() && it->slot == key ? it : m_entries.end());
  }
  const_iterator find(const key_type& key) const {
    auto it = LowerBound(m_entries, key);
    return const_iterator(it != m_entries.end() && it->slot == key ? it : m_entries.end());
  }
  T& operator[](const key_type& key) {
    auto it = LowerBound(m_entries, key);
    if (it != m_entries.end() && it->slot == key) return it->entry->second;
    auto made = std::make_unique<value_type>(std::piecewise_construct, std::forward_as_tuple(key),
                                             std::forward_as_tuple());
    T& table = made->second;
    m_entries.emplace(it, Held{key, std::move(made)});
    return table;
  }

 private:
  void CopyFrom(const ZRLVSlotTables& other) {
    m_entries.reserve(other.m_entries.size());
    for (const Held& e : other.m_entries) m_entries.push_back(Held{e.slot, std::make_unique<value_type>(*e.entry)});
  }
  template <class V>
  static auto LowerBound(V& entries, const key_type& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Held& e, const key_type& k) { return ZRLVSlotLess(e.slot, k); });
  }
  Entries m_entries;
};

class ZRLVCalcItem {
 public:
  enum TableKind : int { KOSTEN = 0, KOSTEN_PRO_CURRENCY, KAS_MENGEN, KAS_STUNDEN, EP_ANTEIL, GP_ANTEIL, NUM_TABLES };

  explicit ZRLVCalcItem(ZRLVItem* item = nullptr) : m_item(item) {}
  // Values are copied, the item is not: a copy belongs to no item until set.
  ZRLVCalcItem(const ZRLVCalcItem& other);
  ZRLVCalcItem& operator=(const ZRLVCalcItem&) = delete;
  virtual ~ZRLVCalcItem() = default;

  ZRLVItem* GetItem() const { return m_item; }
  void SetItem(ZRLVItem* item) { m_item = item; }
  ZRLVItem* GetLVItem() const { return m_item; }
  void SetLVItem(ZRLVItem* item) { m_item = item; }

  // --- tables made on demand by the kinds that keep them (null here) -------------
  virtual ZRLVKostenTable* GetCreateKosten(int, unsigned char) { return nullptr; }
  virtual ZRLVKostenTable* GetCreateKostenProCurrency(int, unsigned char) { return nullptr; }
  virtual ZRLVKostenTable* GetCreateKASMengen(int, unsigned char) { return nullptr; }
  virtual ZRLVKostenTable* GetCreateKASStunden(int, unsigned char) { return nullptr; }
  virtual ZRLVStundenartTable* GetCreateBASMengen(int, unsigned char) { return nullptr; }
  virtual ZRLVStundenartTable* GetCreateBASStunden(int, unsigned char) { return nullptr; }
  virtual ZRLVKostenIntervalTable* GetCreateDistributedKosten(int, unsigned char) { return nullptr; }
  virtual ZRLVKostenIntervalTable* GetCreateDistributedKostenPerCurrency(int, unsigned char) { return nullptr; }
  // The costs spread over evaluation intervals per cost-type key (null when none).
  virtual ZRLVKostenIntervalTable* GetDistributedKosten(int c, unsigned char qt) { return FindKy(KY_KOSTEN, c, qt); }
  // Adds every inner interval table of the source, times the factor when
  // given, into the keyed tables of the kind (made when missing).
  void AddDistributed(int kind, int c, unsigned char qt, const ZRLVKostenIntervalTable& source,
                      const ZRNumber* factor);
  // The calculation factors (1 unless a kind computes them).
  virtual ZRFormulaNumber GetCalcFaktor(int, unsigned char) { return ZRFormulaNumber(1); }
  virtual ZRFormulaNumber GetCalcFaktorVTW(int, unsigned char) { return ZRFormulaNumber(1); }
  // The part of the costs that falls into one cost-type category: a main cost
  // type of the category with its whole value less its sub types of other
  // categories, one of another category with its sub types of the category.
  virtual ZRNumber GetKostenPerCategory(short category, int cat, unsigned char qt);
  // The costs per currency of the cost types of a category in one currency.
  virtual ZRNumber GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int cat,
                                                      unsigned char qt);
  // The costs of a schedule task summed over the intervals from..to (both
  // included), or of one interval; empty without entries.
  ZRNumber GetPartOfKostenPerTSItem(int cat, unsigned char qt, ZRTimeScheduleItem* ts, long from, long to);
  ZRNumber GetPartOfKostenPerTSItem(int cat, unsigned char qt, ZRTimeScheduleItem* ts, long interval);

  // Takes over the other's values.
  virtual void Copy(const ZRLVCalcItem& other);
  // Empties every value (the tables stay allocated but empty).
  virtual void ClearAllCalculations();

  // --- tables per (sum category, quantity type); null when not computed ---------
  virtual ZRLVKostenTable* GetKosten(int category, unsigned char qt) { return Find(KOSTEN, category, qt); }
  virtual ZRLVKostenTable* GetKostenProCurrency(int category, unsigned char qt) {
    return Find(KOSTEN_PRO_CURRENCY, category, qt);
  }
  virtual ZRLVKostenTable* GetKASMengen(int category, unsigned char qt) { return Find(KAS_MENGEN, category, qt); }
  virtual ZRLVKostenTable* GetKASStunden(int category, unsigned char qt) { return Find(KAS_STUNDEN, category, qt); }
  virtual ZRLVKostenTable* GetEinheitsPreisAnteil(int category, unsigned char qt) { return Find(EP_ANTEIL, category, qt); }
  virtual ZRLVKostenTable* GetGesamtPreisAnteil(int category, unsigned char qt) { return Find(GP_ANTEIL, category, qt); }
  virtual ZRLVStundenartTable* GetBASMengen(int category, unsigned char qt) {
    return m_rare ? FindBas(m_rare->basMengen, category, qt) : nullptr;
  }
  virtual ZRLVStundenartTable* GetBASStunden(int category, unsigned char qt) {
    return m_rare ? FindBas(m_rare->basStunden, category, qt) : nullptr;
  }

  // --- single values --------------------------------------------------------
  virtual ZRExtendedNumber GetEKTSum(int category, unsigned char qt) const { return Value(m_ektSums, category, qt); }
  virtual ZRExtendedNumber GetEinheitsPreis(int category, unsigned char qt) const { return Value(m_ep, category, qt); }
  virtual ZRExtendedNumber GetGesamtPreis(int category, unsigned char qt) const { return Value(m_gp, category, qt); }
  virtual void SetEinheitsPreis(int category, unsigned char qt, const ZRExtendedNumber& v) { m_ep[{category, qt}] = v; }
  void SetGesamtPreis(int category, unsigned char qt, const ZRExtendedNumber& v) { m_gp[{category, qt}] = v; }
  void SetEKTSum(int category, unsigned char qt, const ZRExtendedNumber& v) { m_ektSums[{category, qt}] = v; }

  virtual ZRExtendedNumber GetEKTDiffVAMSum(int category, unsigned char qt) const {
    return Value(RareOr().ektDiffVAM, category, qt);
  }
  virtual ZRExtendedNumber GetGKTDiffSum(int category, unsigned char qt) const {
    return Value(RareOr().gktDiff, category, qt);
  }
  virtual ZRExtendedNumber GetUrsGp(int category, unsigned char qt) const { return Value(RareOr().ursGp, category, qt); }
  void SetEKTDiffVAMSum(int category, unsigned char qt, const ZRExtendedNumber& v) {
    RareValues().ektDiffVAM[{category, qt}] = v;
  }
  void SetGKTDiffSum(int category, unsigned char qt, const ZRExtendedNumber& v) { RareValues().gktDiff[{category, qt}] = v; }
  void SetUrsGp(int category, unsigned char qt, const ZRExtendedNumber& v) { RareValues().ursGp[{category, qt}] = v; }
  // Contract-currency prices (empty currency number when not computed).
  virtual ZRCurrencyNumber GetEinheitsPreisVTW(int category, unsigned char qt) const {
    return CurrencyValue(m_epVTW, category, qt);
  }
  virtual ZRCurrencyNumber GetGesamtPreisVTW(int category, unsigned char qt) const {
    return CurrencyValue(m_gpVTW, category, qt);
  }
  // The stored contract-currency total of (category, qt) in place (null when
  // none is stored; ZRLVCalcItem::GetGesamtPreisVTW answers the empty number
  // then): a group's price steps read it for every child position and type,
  // without a copy of its code.
  const ZRCurrencyNumber* StoredGesamtPreisVTW(int category, unsigned char qt) const {
    auto it = m_gpVTW.find({category, qt});
    return it == m_gpVTW.end() ? nullptr : &it->second;
  }
  virtual void SetEinheitsPreisVTW(int category, unsigned char qt, const ZRCurrencyNumber& v) { m_epVTW[{category, qt}] = v; }
  void SetGesamtPreisVTW(int category, unsigned char qt, const ZRCurrencyNumber& v) { m_gpVTW[{category, qt}] = v; }
  // Plain numbers: the unit price with award factors and the hours per unit
  // of (category, qt). The AAF factor is GetCalcFaktor / GetCalcFaktorVTW.
  virtual ZRNumber GetEinheitsPreisInclAAF(int category, unsigned char qt) const {
    return Value(RareOr().epInclAAF, category, qt);
  }
  virtual ZRNumber GetStundenProEinheit(int category, unsigned char qt) const {
    return Value(RareOr().stunden, category, qt);
  }
  void SetEinheitsPreisInclAAF(int category, unsigned char qt, const ZRNumber& v) {
    RareValues().epInclAAF[{category, qt}] = v;
  }
  void SetStundenProEinheit(int category, unsigned char qt, const ZRNumber& v) { RareValues().stunden[{category, qt}] = v; }

  // --- values distributed over time ----------------------------------------
  // Per-interval tables by value.
  enum IntervalKind : int {
    IV_KOSTEN = 0, IV_KOSTEN_WD, IV_KOSTEN_WHWD, IV_EP, IV_EP_VTW, IV_GP, IV_GP_VTW, NUM_IV
  };
  // Per-interval tables by cost-type key.
  enum KeyedKind : int {
    KY_KOSTEN_ACCUMULATED = 0, KY_KAS_MENGEN, KY_KAS_MENGEN_ACCUMULATED, KY_KAS_PERSONAL,
    KY_KAS_PERSONAL_ACCUMULATED, KY_KOSTEN_PER_CURRENCY, KY_KOSTEN, NUM_KY
  };
  // Per-interval tables by time-schedule item, and totals by time-schedule item.
  enum TSKind : int { TS_KOSTEN = 0, TS_GP, TS_GP_VTW, NUM_TS };
  enum TotalKind : int { TT_KOSTEN = 0, TT_KOSTEN_LE, TT_GP, TT_GP_VTW, NUM_TT };

  // The strategy's accumulation along the cost structure and its sums per
  // interval (calc/ZRLVCalcPosItemTime.cpp).
  virtual void CalcKostenPerEvalIval(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcEKTSumsPerEvalIval(ZRLVCalculations* calc, unsigned char qt);
  // Sets an interval's total, hour part and other part of the costs.
  void SetDistributedKostenPerEvalIval(int c, unsigned char qt, long interval, const ZRNumber& total,
                                       const ZRNumber& hours, const ZRNumber& other);
  // The cache cycle of the values over time: Reset... keeps the entries with
  // empty values, RemoveEmpty... drops the entries that stayed empty.
  void ResetDistributedPerEvalIval(int c, unsigned char qt);
  void RemoveEmptyDistributedPerEvalIval(int c, unsigned char qt);
  void ResetDistributedKostenPerCategory(int c, unsigned char qt);
  void RemoveEmptyDistributedKostenPerCategory(int c, unsigned char qt);
  void ResetDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt);
  void RemoveEmptyDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt);
  void ResetDistributedKostenAccumulatedByCostStructure(int c, unsigned char qt);
  void RemoveEmptyDistributedKostenAccumulatedByCostStructure(int c, unsigned char qt);
  void ResetDistributedKASMengenAccumulatedByCostStructure(int c, unsigned char qt);
  void RemoveEmptyDistributedKASMengenAccumulatedByCostStructure(int c, unsigned char qt);
  void ResetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(int c, unsigned char qt);
  void RemoveEmptyDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(int c, unsigned char qt);
  ZRLVKostenIntervalTable* GetCreateDistributedKostenAccumulatedByCostStructure(int c, unsigned char qt) {
    return &Dist().keyed[KY_KOSTEN_ACCUMULATED][{IntervalCategory(c), qt}];
  }
  ZRLVKostenIntervalTable* GetCreateDistributedKASMengenAccumulatedByCostStructure(int c, unsigned char qt) {
    return &Dist().keyed[KY_KAS_MENGEN_ACCUMULATED][{IntervalCategory(c), qt}];
  }
  ZRLVKostenIntervalTable* GetCreateDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(
      int c, unsigned char qt) {
    return &Dist().keyed[KY_KAS_PERSONAL_ACCUMULATED][{IntervalCategory(c), qt}];
  }
  // A value at an interval per cost-type category (and currency): kept by
  // groups under the second time line only; other calc items keep none.
  virtual void AddDistributedKostenPerCategory(int, unsigned char, short, long, const ZRNumber&) {}
  virtual void AddDistributedKostenPerCurrencyAndCategory(int, unsigned char, const ZRString&, short, long,
                                                          const ZRNumber&) {}
  // The spreading of a priced item's total prices over the intervals: an
  // ordinary position spreads its own GP and GP VTW over its work-day
  // distribution, a surcharge position takes the interval prices of the
  // positions it surcharges times its quantity. Nothing unless the LV
  // computes values over time.
  void CalcDistributedGesamtPreise(ZRLVCalculations* calc, unsigned char qt, const ZRNumber& quantity);
  ZRLVIntervalTable* GetDistributedKostenPerEvalIval(int c, unsigned char qt) { return FindIv(IV_KOSTEN, c, qt); }
  ZRLVIntervalTable* GetDistributedKostenPartOfWDPerEvalIval(int c, unsigned char qt) { return FindIv(IV_KOSTEN_WD, c, qt); }
  ZRLVIntervalTable* GetDistributedKostenPartOfWHWDPerEvalIval(int c, unsigned char qt) {
    return FindIv(IV_KOSTEN_WHWD, c, qt);
  }
  ZRLVIntervalTable* GetDistributedEinheitsPreisPerEvalIval(int c, unsigned char qt) { return FindIv(IV_EP, c, qt); }
  ZRLVIntervalTable* GetDistributedEinheitsPreisVTWPerEvalIval(int c, unsigned char qt) { return FindIv(IV_EP_VTW, c, qt); }
  ZRLVIntervalTable* GetDistributedGesamtPreisPerEvalIval(int c, unsigned char qt) { return FindIv(IV_GP, c, qt); }
  ZRLVIntervalTable* GetDistributedGesamtPreisVTWPerEvalIval(int c, unsigned char qt) { return FindIv(IV_GP_VTW, c, qt); }
  ZRLVKostenIntervalTable* GetDistributedKostenAccumulatedByCostStructure(int c, unsigned char qt) {
    return FindKy(KY_KOSTEN_ACCUMULATED, c, qt);
  }
  virtual ZRLVKostenIntervalTable* GetDistributedKASMengen(int c, unsigned char qt) { return FindKy(KY_KAS_MENGEN, c, qt); }
  ZRLVKostenIntervalTable* GetDistributedKASMengenAccumulatedByCostStructure(int c, unsigned char qt) {
    return FindKy(KY_KAS_MENGEN_ACCUMULATED, c, qt);
  }
  virtual ZRLVKostenIntervalTable* GetDistributedKASMengenOfPersonalRequirement(int c, unsigned char qt) {
    return FindKy(KY_KAS_PERSONAL, c, qt);
  }
  ZRLVKostenIntervalTable* GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(int c,
                                                                                                 unsigned char qt) {
    return FindKy(KY_KAS_PERSONAL_ACCUMULATED, c, qt);
  }
  virtual ZRLVKostenIntervalTable* GetDistributedKostenPerCurrency(int c, unsigned char qt) {
    return FindKy(KY_KOSTEN_PER_CURRENCY, c, qt);
  }
  ZRLVCategoryIntervalTable* GetDistributedKostenPerCategory(int c, unsigned char qt);
  ZRLVCurrencyCategoryTable* GetDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt);
  // Made when missing by the kinds that keep the values per cost-type
  // category (groups); null here.
  virtual ZRLVCategoryIntervalTable* GetCreateDistributedKostenPerCategory(int, unsigned char) { return nullptr; }
  virtual ZRLVCurrencyCategoryTable* GetCreateDistributedKostenForAllCurrenciesPerCategory(int, unsigned char) {
    return nullptr;
  }
  ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForKosten(int c, unsigned char qt) { return FindTs(TS_KOSTEN, c, qt); }
  ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForGesamtPreis(int c, unsigned char qt) { return FindTs(TS_GP, c, qt); }
  ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForGesamtPreisVTW(int c, unsigned char qt) {
    return FindTs(TS_GP_VTW, c, qt);
  }
  ZRLVTSItemIntervalTable* GetCreateAllTSItemsDistributedForKosten(int c, unsigned char qt) {
    return &TSTable(TS_KOSTEN, c, qt);
  }
  ZRLVTSItemIntervalTable* GetCreateAllTSItemsDistributedForGesamtPreis(int c, unsigned char qt) {
    return &TSTable(TS_GP, c, qt);
  }
  ZRLVTSItemIntervalTable* GetCreateAllTSItemsDistributedForGesamtPreisVTW(int c, unsigned char qt) {
    return &TSTable(TS_GP_VTW, c, qt);
  }
  ZRLVIntervalTable* GetCreateDistributedKostenPerTSItem(int c, unsigned char qt, ZRTimeScheduleItem* ts) {
    return &TSIntervalTable(TS_KOSTEN, c, qt, ts);
  }
  ZRLVIntervalTable* GetCreateDistributedGesamtPreisPerTSItem(int c, unsigned char qt, ZRTimeScheduleItem* ts) {
    return &TSIntervalTable(TS_GP, c, qt, ts);
  }
  ZRLVIntervalTable* GetCreateDistributedGesamtPreisVTWPerTSItem(int c, unsigned char qt, ZRTimeScheduleItem* ts) {
    return &TSIntervalTable(TS_GP_VTW, c, qt, ts);
  }
  ZRLVTSItemTotals* GetAllTSItemsForKosten(int c, unsigned char qt) { return FindTt(TT_KOSTEN, c, qt); }
  ZRLVTSItemTotals* GetAllTSItemsForKostenBasedOnLEInputLevel(int c, unsigned char qt) {
    return FindTt(TT_KOSTEN_LE, c, qt);
  }
  ZRLVTSItemTotals* GetAllTSItemsForGesamtPreis(int c, unsigned char qt) { return FindTt(TT_GP, c, qt); }
  ZRLVTSItemTotals* GetAllTSItemsForGesamtPreisVTW(int c, unsigned char qt) { return FindTt(TT_GP_VTW, c, qt); }
  ZRLVTSItemTotals* GetCreateAllTSItemsForKosten(int c, unsigned char qt) { return &Totals(TT_KOSTEN, c, qt); }
  ZRLVTSItemTotals* GetCreateAllTSItemsForKostenBasedOnLEInputLevel(int c, unsigned char qt) {
    return &Totals(TT_KOSTEN_LE, c, qt);
  }
  ZRLVTSItemTotals* GetCreateAllTSItemsForGesamtPreis(int c, unsigned char qt) { return &Totals(TT_GP, c, qt); }
  ZRLVTSItemTotals* GetCreateAllTSItemsForGesamtPreisVTW(int c, unsigned char qt) { return &Totals(TT_GP_VTW, c, qt); }
  ZRNumber GetKostenPerTSItem(int c, unsigned char qt, ZRTimeScheduleItem* ts) { return TotalOf(TT_KOSTEN, c, qt, ts); }
  ZRNumber GetKostenPerTSItemBasedOnLEInputLevel(int c, unsigned char qt, ZRTimeScheduleItem* ts) {
    return TotalOf(TT_KOSTEN_LE, c, qt, ts);
  }

  // Filling (by the calculation, and by tests); each made when missing.
  ZRLVIntervalTable& IntervalTable(IntervalKind kind, int c, unsigned char qt);
  ZRLVIntervalTable& KeyedIntervalTable(KeyedKind kind, int c, unsigned char qt, const ZRLVKostenartKey& key);
  ZRLVIntervalTable& CategoryIntervalTable(int c, unsigned char qt, short category);
  ZRLVIntervalTable& CurrencyCategoryIntervalTable(int c, unsigned char qt, const ZRString& currency, short category);
  ZRLVTSItemIntervalTable& TSTable(TSKind kind, int c, unsigned char qt);
  ZRLVIntervalTable& TSIntervalTable(TSKind kind, int c, unsigned char qt, ZRTimeScheduleItem* ts);
  ZRLVTSItemTotals& Totals(TotalKind kind, int c, unsigned char qt);
  // --- level factors of the item's level (empty: the level adds no factor;
  // priced items answer 1, groups derive theirs) ---
  virtual ZRNumber GetLevelFaktor(int /*category*/, unsigned char /*qt*/) const { return {}; }
  virtual ZRNumber GetLevelFaktorVTW(int /*category*/, unsigned char /*qt*/) const { return {}; }

  // --- memory of the per-interval values ------------------------------------
  virtual long long GetAllocatedMemoryITL2() const { return m_rare ? m_rare->allocatedITL2 : 0; }
  virtual void CalcAllocatedMemoryITL2() {}
  virtual void FreeAllocatedMemoryITL2() { SetAllocatedMemoryITL2(0); }
  // The estimate of a priced item's caches over time in fixed units per entry
  // (5 a quantity type, 16 a cost-type key, 12 an interval, 8 a task or a
  // category, 8 a currency); withTotalPrices: a position's two task caches
  // of total prices too.
  long long DistributedMemoryITL2(bool withTotalPrices) const;
  // Deletes the nested maps of the caches over intervals and tasks; the
  // totals per task stay.
  void FreeDistributedITL2();

  // --- filling (by the calculation, and by tests) ---------------------------
  // The table of the kind for (category, qt), made when missing.
  ZRLVKostenTable& Table(TableKind kind, int category, unsigned char qt);
  ZRLVStundenartTable& BasMengenTable(int category, unsigned char qt) { return RareValues().basMengen[{category, qt}]; }
  ZRLVStundenartTable& BasStundenTable(int category, unsigned char qt) { return RareValues().basStunden[{category, qt}]; }

 protected:
  using Slot = std::pair<int, unsigned char>;
  ZRLVKostenTable* Find(int kind, int category, unsigned char qt);
  static ZRLVStundenartTable* FindBas(ZRLVSlotTables<ZRLVStundenartTable>& tables, int category, unsigned char qt);
  // The value of (category, qt) in a map per slot, empty when absent.
  template <class Map>
  static ZRExtendedNumber Value(const Map& values, int category, unsigned char qt) {
    auto it = values.find({category, qt});
    return it == values.end() ? ZRExtendedNumber() : it->second;
  }
  // The sum category under which the interval tables are kept: a position's
  // calc item answers the same for every category.
  virtual int IntervalCategory(int category) const { return category; }
  ZRLVIntervalTable* FindIv(int kind, int c, unsigned char qt);
  ZRLVKostenIntervalTable* FindKy(int kind, int c, unsigned char qt);
  ZRLVTSItemIntervalTable* FindTs(int kind, int c, unsigned char qt);
  ZRLVTSItemTotals* FindTt(int kind, int c, unsigned char qt);
  ZRNumber TotalOf(int kind, int c, unsigned char qt, ZRTimeScheduleItem* ts);
  ZRLVIntervalTable* NewIntervalTable();
  void CopyDistributed(const ZRLVCalcItem& other);
  void ClearDistributed();
  // Empties every computed value; keepShares leaves the unit- and
  // total-price share tables as they are.
  void ClearValues(bool keepShares);
  template <class Map>
  static ZRCurrencyNumber CurrencyValue(const Map& values, int category, unsigned char qt) {
    auto it = values.find({category, qt});
    return it == values.end() ? ZRCurrencyNumber() : it->second;
  }

  ZRLVItem* m_item;
  ZRLVSlotTables<ZRLVKostenTable> m_tables[NUM_TABLES];
  ZRLVSlotMap<ZRExtendedNumber> m_ektSums;
  ZRLVSlotMap<ZRExtendedNumber> m_ep;
  ZRLVSlotMap<ZRExtendedNumber> m_gp;
  ZRLVSlotMap<ZRCurrencyNumber> m_epVTW;
  ZRLVSlotMap<ZRCurrencyNumber> m_gpVTW;

  // The values only some LVs compute (hour-type tables, the order LV's
  // difference sums, the original total price, the unit price with award
  // factors, hours per unit, award factors) and the estimate of the caches
  // over time: a loaded LV has a calc item per position, and with these
  // inline an empty one took a 192-byte chunk. They live in a part made on
  // the first write (RareValues()); readers see the empty part (RareOr())
  // while it is missing, and a removal makes none. Emptying the values
  // keeps the part and its tables, as it keeps the other tables.
  struct Rare {
    ZRLVSlotTables<ZRLVStundenartTable> basMengen;
    ZRLVSlotTables<ZRLVStundenartTable> basStunden;
    ZRLVSlotMap<ZRExtendedNumber> ektDiffVAM;
    ZRLVSlotMap<ZRExtendedNumber> gktDiff;
    ZRLVSlotMap<ZRExtendedNumber> ursGp;
    ZRLVSlotMap<ZRExtendedNumber> epInclAAF;
    ZRLVSlotMap<ZRExtendedNumber> stunden;
    long long allocatedITL2 = 0;
  };
  Rare& RareValues() {
    if (!m_rare) m_rare = std::make_unique<Rare>();
    return *m_rare;
  }
  const Rare& RareOr() const { return m_rare ? *m_rare : s_noRare; }
  // Empty, made before any code runs (nothing in it needs a constructor call).
  static const Rare s_noRare;
  // Sets the value of a rare map, or removes it when the value is empty.
  template <class V>
  void StoreRare(ZRLVSlotMap<ZRExtendedNumber> Rare::*map, int category, unsigned char qt, const V& v) {
    if (v.IsEmpty()) {
      if (m_rare) (m_rare.get()->*map).erase({category, qt});
    } else {
      (RareValues().*map)[{category, qt}] = v;
    }
  }
  // The hour-type tables of quantities or hours, null while there is no part.
  ZRLVSlotTables<ZRLVStundenartTable>* BasTables(bool hours) {
    return m_rare ? &(hours ? m_rare->basStunden : m_rare->basMengen) : nullptr;
  }
  void SetAllocatedMemoryITL2(long long bytes) {
    if (m_rare || bytes != 0) RareValues().allocatedITL2 = bytes;
  }
  std::unique_ptr<Rare> m_rare;

  // The values over time: most items never get any, so they live in a part
  // made on the first write (Dist()); readers look at m_dist and answer
  // null/empty while it is missing. Copies copy it deeply.
  struct Distributed {
    std::map<Slot, ZRLVIntervalTable> intervals[NUM_IV];
    std::map<Slot, ZRLVKostenIntervalTable> keyed[NUM_KY];
    std::map<Slot, ZRLVCategoryIntervalTable> categories;
    std::map<Slot, ZRLVCurrencyCategoryTable> currencyCategories;
    std::map<Slot, ZRLVTSItemIntervalTable> tsTables[NUM_TS];
    std::map<Slot, ZRLVTSItemTotals> totals[NUM_TT];
    // The per-interval and per-category tables the keyed tables point to.
    std::list<ZRLVIntervalTable> ownedIntervals;
    std::list<ZRLVCategoryIntervalTable> ownedCategories;
  };
  // The part of the values over time, made when missing (writers only).
  Distributed& Dist() {
    if (!m_dist) m_dist = std::make_unique<Distributed>();
    return *m_dist;
  }
  std::unique_ptr<Distributed> m_dist;
};

// The calc items of the kinds that keep their tables: they make a table
// when the calculation asks for it.
#define ZR_CALC_ITEM_CREATES_TABLES                                                                     \
  ZRLVKostenTable* GetCreateKosten(int c, unsigned char qt) override { return &Table(KOSTEN, c, qt); } \
  ZRLVKostenTable* GetCreateKostenProCurrency(int c, unsigned char qt) override {                      \
    return &Table(KOSTEN_PRO_CURRENCY, c, qt);                                                         \
  }                                                                                                    \
  ZRLVKostenTable* GetCreateKASMengen(int c, unsigned char qt) override { return &Table(KAS_MENGEN, c, qt); } \
  ZRLVKostenTable* GetCreateKASStunden(int c, unsigned char qt) override {                             \
    return &Table(KAS_STUNDEN, c, qt);                                                                 \
  }                                                                                                    \
  ZRLVStundenartTable* GetCreateBASMengen(int c, unsigned char qt) override { return &BasMengenTable(c, qt); } \
  ZRLVStundenartTable* GetCreateBASStunden(int c, unsigned char qt) override {                         \
    return &BasStundenTable(c, qt);                                                                    \
  }                                                                                                    \
  ZRLVKostenIntervalTable* GetCreateDistributedKosten(int c, unsigned char qt) override {              \
    return &Dist().keyed[KY_KOSTEN][{IntervalCategory(c), qt}];                                         \
  }                                                                                                    \
  ZRLVKostenIntervalTable* GetCreateDistributedKostenPerCurrency(int c, unsigned char qt) override {   \
    return &Dist().keyed[KY_KOSTEN_PER_CURRENCY][{IntervalCategory(c), qt}];                            \
  }

// The calc items of priced items and positions.
#define KORVEL_CALC_ITEM_BASE_DECLARED
#include "calc/ZRLVCalcPosItem.h"

// The calc item of an internal position: the weighted quantity by which its
// position takes in its values, its share of the position's unit price and
// its total price (calc/ZRLVCalcInternPosition.cpp).
class ZRLVCalcInternPosition : public ZRLVCalcPosItem {
 public:
  using ZRLVCalcPosItem::ZRLVCalcPosItem;
  ZRLVCalcInternPosition(const ZRLVCalcInternPosition& other) : ZRLVCalcPosItem(other) {}
  ~ZRLVCalcInternPosition() override = default;

  class ZRLVInternPosition* GetInternPosition() const;
  // Takes over the other's values.
  void Copy(const ZRLVCalcInternPosition& other) { ZRLVCalcItem::Copy(other); }
  using ZRLVCalcItem::Copy;
  // The internal position's share of its position's unit price (and in the
  // position's contract currency).
  void CalcEinheitsPreise(ZRLVCalculations* calc, unsigned char qt, class ZRGLDItem* gld) override;
  // Unit price including AAF times the quantity, unrounded; no contract-currency total.
  void CalcGesamtPreise(ZRLVCalculations* calc, unsigned char qt, class ZRGLDItem* gld) override;
  // The stored total price as it stands (no status of its own).
  ZRExtendedNumber GetGesamtPreis(int category, unsigned char qt) const override {
    return ZRLVCalcItem::GetGesamtPreis(category, qt);
  }
  // The quantity by which the position weighs the internal position's values;
  // withVAFaktor takes the parent's VA-factor quantity as the reference.
  ZRExtendedNumber CalcGewichteteMenge(unsigned char qt, bool withVAFaktor);
  // Scales the weighted quantity of an internal position for the reporting
  // quantity types (the LE weighting of calculation mode 0).
  void CalcGewichteteMengeLE(class ZRLVPosItem* item, ZRNumber& weight) override;
};

// The calc items of cost estimates are in calc/ZRLVCalcKostenAnsatz.h.

// (ZR_CALC_ITEM_CREATES_TABLES stays defined for the group's calc item.)
