/*
 * Holds the computed values of one LV item, each under a slot of sum category and quantity type.
 * Finders answer null or an empty number and create nothing, while the filling methods make a
 * missing table on demand. Rarely used values and values over time sit in two optional parts, made
 * by the first write that needs them. The tables over time are nested and point to inner tables
 * that lists in the same part own, so clearing drops the part whole and copying has to rebuild
 * every inner table. The sums per category and per task at the end only read what was filled
 * before.
 */
#include "calc/ZRLVCalcItem.h"

// Inside a constructor the virtual call resolves to this class's Copy, so an override in a derived
// calc item does not run here.
ZRLVCalcItem::ZRLVCalcItem(const ZRLVCalcItem& other) : m_item(nullptr) { Copy(other); }

// Replaces all values but leaves m_item alone. The self test is needed because CopyDistributed
// clears the target first and would lose the values over time. The table assignments build new
// entries, so a table pointer taken from this item earlier must not be used after a Copy.
void ZRLVCalcItem::Copy(const ZRLVCalcItem& other) {
  if (this == &other) return;
  for (int i = 0; i < NUM_TABLES; ++i) m_tables[i] = other.m_tables[i];
  m_ektSums = other.m_ektSums;
  m_ep = other.m_ep;
  m_gp = other.m_gp;
  m_epVTW = other.m_epVTW;
  m_gpVTW = other.m_gpVTW;
  // The rare values with the estimate of the caches over time; a copy of an
  // item without them has none either.
  if (!other.m_rare) {
    m_rare.reset();
  } else if (m_rare) {
    *m_rare = *other.m_rare;
  } else {
    m_rare = std::make_unique<Rare>(*other.m_rare);
  }
  CopyDistributed(other);
}

// One shared read-only part stands in for every item that has none. constinit demands constant
// initialization, so a new member of Rare whose default constructor cannot run at compile time
// stops the build here.
constinit const ZRLVCalcItem::Rare ZRLVCalcItem::s_noRare{};

void ZRLVCalcItem::ClearAllCalculations() { ClearValues(false); }

// Cost, quantity and share tables are emptied in place, so pointers to them stay good and their
// getters then answer an empty table, not null. Single values lose their slots, and the tables
// over time are destroyed, so pointers into those end here. The memory estimate in the rare part
// is not touched.
void ZRLVCalcItem::ClearValues(bool keepShares) {
  for (int kind = 0; kind < NUM_TABLES; ++kind) {
    // Only the share tables are spared; the unit and total prices themselves are cleared below in
    // either case.
    if (keepShares && (kind == EP_ANTEIL || kind == GP_ANTEIL)) continue;
    for (auto& [slot, table] : m_tables[kind]) table.RemoveAll();
  }
  m_ektSums.clear();
  m_ep.clear();
  m_gp.clear();
  m_epVTW.clear();
  m_gpVTW.clear();
  if (m_rare) {
    for (auto& [slot, table] : m_rare->basMengen) table.RemoveAll();
    for (auto& [slot, table] : m_rare->basStunden) table.RemoveAll();
    m_rare->ektDiffVAM.clear();
    m_rare->gktDiff.clear();
    m_rare->ursGp.clear();
    m_rare->epInclAAF.clear();
    m_rare->stunden.clear();
  }
  ClearDistributed();
}

ZRLVKostenTable& ZRLVCalcItem::Table(TableKind kind, int category, unsigned char qt) {
  // A table made before is found as Find finds it; a new one is put in its place.
  if (ZRLVKostenTable* found = Find(kind, category, qt)) return *found;
  // The entry is allocated on its own, so the returned reference survives later insertions of
  // other slots.
  return m_tables[kind][{category, qt}];
}

ZRLVKostenTable* ZRLVCalcItem::Find(int kind, int category, unsigned char qt) {
  auto& tables = m_tables[kind];
  // A position's item holds a few tables of a kind (one per quantity type
  // asked): those are read in their order up to the first slot past the one
  // asked, without the bisection's jumps. Larger sets are bisected.
  const std::pair<int, unsigned char> key{category, qt};
  if (tables.size() <= 8) {
    for (auto it = tables.begin(), end = tables.end(); it != end; ++it) {
      const auto& slot = it.slot();
      if (slot == key) return &it->second;
      // The slots ascend, so the first larger one proves the key absent: with (0,1), (1,1), (1,3)
      // stored, a search for (1,2) stops at (1,3).
      if (ZRLVSlotLess(key, slot)) return nullptr;
    }
    return nullptr;
  }
  auto it = tables.find(key);
  return it == tables.end() ? nullptr : &it->second;
}

ZRLVStundenartTable* ZRLVCalcItem::FindBas(ZRLVSlotTables<ZRLVStundenartTable>& tables, int category,
                                           unsigned char qt) {
  auto it = tables.find({category, qt});
  return it == tables.end() ? nullptr : &it->second;
}

// ---- values distributed over time -------------------------------------------------------------

ZRLVIntervalTable* ZRLVCalcItem::NewIntervalTable() {
  // A list never moves its elements when it grows, which the raw pointers kept in the keyed tables
  // depend on. With a vector they would dangle after a reallocation.
  auto& owned = Dist().ownedIntervals;
  owned.emplace_back();
  return &owned.back();
}

ZRLVIntervalTable& ZRLVCalcItem::IntervalTable(IntervalKind kind, int c, unsigned char qt) {
  // Writers and finders must both map the category through IntervalCategory; a table stored under
  // the unmapped category would not be found again.
  return Dist().intervals[kind][{IntervalCategory(c), qt}];
}

ZRLVIntervalTable& ZRLVCalcItem::KeyedIntervalTable(KeyedKind kind, int c, unsigned char qt,
                                                    const ZRLVKostenartKey& key) {
  ZRLVKostenIntervalTable& table = Dist().keyed[kind][{IntervalCategory(c), qt}];
  // FindValue gives the address of the stored pointer, hence the double dereference. There is no
  // null test, so a key must never be entered with a null table.
  if (ZRLVIntervalTable** found = table.FindValue(key)) return **found;
  ZRLVIntervalTable* t = NewIntervalTable();
  table.SetAt(key, t);
  return *t;
}

ZRLVIntervalTable& ZRLVCalcItem::CategoryIntervalTable(int c, unsigned char qt, short category) {
  ZRLVCategoryIntervalTable& table = Dist().categories[{IntervalCategory(c), qt}];
  if (ZRLVIntervalTable** found = table.FindValue(category)) return **found;
  ZRLVIntervalTable* t = NewIntervalTable();
  table.SetAt(category, t);
  return *t;
}

// Resolves three levels: slot to currency table, currency to category table, category to interval
// table. Each missing level is made on the way and entered in its parent, the middle one owned by
// ownedCategories and the innermost by ownedIntervals.
ZRLVIntervalTable& ZRLVCalcItem::CurrencyCategoryIntervalTable(int c, unsigned char qt, const ZRString& currency,
                                                               short category) {
  Distributed& dist = Dist();
  ZRLVCurrencyCategoryTable& table = dist.currencyCategories[{IntervalCategory(c), qt}];
  ZRLVCategoryIntervalTable* perCategory = nullptr;
  if (ZRLVCategoryIntervalTable** found = table.FindValue(currency)) {
    perCategory = *found;
  } else {
    dist.ownedCategories.emplace_back();
    perCategory = &dist.ownedCategories.back();
    table.SetAt(currency, perCategory);
  }
  if (ZRLVIntervalTable** found = perCategory->FindValue(category)) return **found;
  ZRLVIntervalTable* t = NewIntervalTable();
  perCategory->SetAt(category, t);
  return *t;
}

ZRLVTSItemIntervalTable& ZRLVCalcItem::TSTable(TSKind kind, int c, unsigned char qt) {
  return Dist().tsTables[kind][{IntervalCategory(c), qt}];
}

// Tasks are keyed by their address, so two task objects with equal content get separate tables.
ZRLVIntervalTable& ZRLVCalcItem::TSIntervalTable(TSKind kind, int c, unsigned char qt, ZRTimeScheduleItem* ts) {
  ZRLVTSItemIntervalTable& table = TSTable(kind, c, qt);
  if (ZRLVIntervalTable** found = table.FindValue(ts)) return **found;
  ZRLVIntervalTable* t = NewIntervalTable();
  table.SetAt(ts, t);
  return *t;
}

ZRLVTSItemTotals& ZRLVCalcItem::Totals(TotalKind kind, int c, unsigned char qt) {
  return Dist().totals[kind][{IntervalCategory(c), qt}];
}

namespace {
template <class Map>
auto FindIn(Map& tables, int c, unsigned char qt) -> decltype(&tables.begin()->second) {
  auto it = tables.find({c, qt});
  return it == tables.end() ? nullptr : &it->second;
}
}  // namespace

ZRLVIntervalTable* ZRLVCalcItem::FindIv(int kind, int c, unsigned char qt) {
  return m_dist ? FindIn(m_dist->intervals[kind], IntervalCategory(c), qt) : nullptr;
}
ZRLVKostenIntervalTable* ZRLVCalcItem::FindKy(int kind, int c, unsigned char qt) {
  return m_dist ? FindIn(m_dist->keyed[kind], IntervalCategory(c), qt) : nullptr;
}
ZRLVTSItemIntervalTable* ZRLVCalcItem::FindTs(int kind, int c, unsigned char qt) {
  return m_dist ? FindIn(m_dist->tsTables[kind], IntervalCategory(c), qt) : nullptr;
}
ZRLVTSItemTotals* ZRLVCalcItem::FindTt(int kind, int c, unsigned char qt) {
  return m_dist ? FindIn(m_dist->totals[kind], IntervalCategory(c), qt) : nullptr;
}
ZRLVCategoryIntervalTable* ZRLVCalcItem::GetDistributedKostenPerCategory(int c, unsigned char qt) {
  return m_dist ? FindIn(m_dist->categories, IntervalCategory(c), qt) : nullptr;
}
ZRLVCurrencyCategoryTable* ZRLVCalcItem::GetDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt) {
  return m_dist ? FindIn(m_dist->currencyCategories, IntervalCategory(c), qt) : nullptr;
}

// A task without an entry and a task whose stored total is empty give the same answer.
ZRNumber ZRLVCalcItem::TotalOf(int kind, int c, unsigned char qt, ZRTimeScheduleItem* ts) {
  ZRLVTSItemTotals* totals = FindTt(kind, c, qt);
  if (!totals) return {};
  const ZRNumber* v = totals->FindValue(ts);
  return v ? *v : ZRNumber();
}

// Without values over time the part goes as a whole.
void ZRLVCalcItem::ClearDistributed() { m_dist.reset(); }

// Copies rebuild the tables the keyed tables point to, so the copy owns its own.
void ZRLVCalcItem::CopyDistributed(const ZRLVCalcItem& other) {
  // Clearing first also covers a source without values over time: this item then ends up without
  // the part too.
  ClearDistributed();
  if (!other.m_dist) return;
  const Distributed& theirs = *other.m_dist;
  Distributed& ours = Dist();
  for (int k = 0; k < NUM_IV; ++k) ours.intervals[k] = theirs.intervals[k];
  for (int k = 0; k < NUM_TT; ++k) ours.totals[k] = theirs.totals[k];
  // Serves each table kind that maps a key to an interval table pointer. Slots are taken over as
  // stored, already mapped by the source, and a slot with an empty table is created as well, so
  // the copy answers non-null where the source does.
  auto copyKeyed = [this](const auto& source, auto& target) {
    for (const auto& [slot, table] : source) {
      auto& mine = target[slot];
      for (int i = 0; i < table.GetCount(); ++i) {
        ZRLVIntervalTable* t = NewIntervalTable();
        *t = *table.GetValueAt(i);
        mine.SetAt(table.GetKeyAt(i), t);
      }
    }
  };
  for (int k = 0; k < NUM_KY; ++k) copyKeyed(theirs.keyed[k], ours.keyed[k]);
  for (int k = 0; k < NUM_TS; ++k) copyKeyed(theirs.tsTables[k], ours.tsTables[k]);
  copyKeyed(theirs.categories, ours.categories);
  for (const auto& [slot, table] : theirs.currencyCategories) {
    auto& mine = ours.currencyCategories[slot];
    for (int i = 0; i < table.GetCount(); ++i) {
      // Both levels below a currency are pointers, so the category table and each of its interval
      // tables need new owned objects; copying the pointers would tie this item to the source's
      // lifetime.
      ours.ownedCategories.emplace_back();
      ZRLVCategoryIntervalTable* perCategory = &ours.ownedCategories.back();
      const ZRLVCategoryIntervalTable& theirCategories = *table.GetValueAt(i);
      for (int j = 0; j < theirCategories.GetCount(); ++j) {
        ZRLVIntervalTable* t = NewIntervalTable();
        *t = *theirCategories.GetValueAt(j);
        perCategory->SetAt(theirCategories.GetKeyAt(j), t);
      }
      mine.SetAt(table.GetKeyAt(i), perCategory);
    }
  }
}

// ---- nested sums, categories, schedule tasks ------------------------------------------------

#include "platform/ZRMasterData.h"

void ZRLVCalcItem::AddDistributed(int kind, int c, unsigned char qt, const ZRLVKostenIntervalTable& source,
                                  const ZRNumber* factor) {
  // A null factor means unscaled, but an empty factor means nothing is added and no target table
  // is made.
  if (factor && factor->IsEmpty()) return;
  for (int i = 0; i < source.GetCount(); ++i) {
    const ZRLVIntervalTable* inner = source.GetValueAt(i);
    if (!inner) continue;
    ZRLVIntervalTable& target = KeyedIntervalTable(static_cast<KeyedKind>(kind), c, qt, source.GetKeyAt(i));
    if (factor) {
      target.AddAllScaled(*inner, *factor);
    } else {
      target.AddAll(*inner);
    }
  }
}

// Walks the table once and relies on its order: a main key (parent only) comes before its sub keys
// (parent and cost type). Say a main type of category 2 has 100, with subs of 30 in category 5 and
// 20 in category 2. Category 2 gets 100 - 30 = 70, the 20 being part of the 100 already, and
// category 5 gets 30.
ZRNumber ZRLVCalcItem::GetKostenPerCategory(short category, int cat, unsigned char qt) {
  ZRNumber result;
  ZRLVKostenTable* m = GetKosten(cat, qt);
  if (!m) return result;
  ZRKostenart* main = nullptr;
  bool haveMain = false;
  ZRNumber v, s1, s2;
  // Books the group that just ended; at the first main key there is none yet.
  auto close = [&]() {
    if (!haveMain) return;
    if (main && main->GetCurCTypeIndex() == category) {
      const ZRNumber d = v - s2;
      // A main type fully used up by other categories, such as 30 - 30, must not turn a still
      // empty result into zero.
      if (!(result.IsEmpty() && d.IsZero())) result = SumIgnoringEmpty(result, d);
    } else {
      result = SumIgnoringEmpty(result, s1);
    }
  };
  for (int i = 0; i < m->GetCount(); ++i) {
    const ZRLVKostenartKey& key = m->GetKeyAt(i);
    if (!key.GetParent()) continue;
    const ZRNumber value = m->GetValueAt(i);
    if (key.GetKostenart()) {
      // A sub key counts by its cost type's category.
      if (key.GetKostenart()->GetCurCTypeIndex() == category) {
        s1 = SumIgnoringEmpty(s1, value);
      } else {
        s2 = SumIgnoringEmpty(s2, value);
      }
      continue;
    }
    close();
    v = ZRNumber();
    s1 = ZRNumber();
    s2 = ZRNumber();
    main = key.GetParent();
    haveMain = true;
    if (main->GetCurCTypeIndex() == category) v = value;
  }
  // No main key follows the last group, so it has to be booked here.
  close();
  return result;
}

ZRNumber ZRLVCalcItem::GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int cat,
                                                          unsigned char qt) {
  ZRNumber result;
  ZRLVKostenTable* m = GetKostenProCurrency(cat, qt);
  if (!m) return result;
  for (int i = 0; i < m->GetCount(); ++i) {
    const ZRLVKostenartKey& key = m->GetKeyAt(i);
    // The keys wanted here are the reverse of those in GetKostenPerCategory: a cost type without a
    // parent. Keys with a parent are skipped.
    if (key.GetParent() || !key.GetKostenart()) continue;
    if (key.GetKostenart()->GetCurCTypeIndex() != category) continue;
    if (key.GetCurrencyStr() != currency) continue;
    result = SumIgnoringEmpty(result, m->GetValueAt(i));
  }
  return result;
}

// Both bounds count: from 3 to 5 over the intervals 2, 3, 5 and 6 adds those of 3 and 5. A
// reversed range or a null task gives an empty number.
ZRNumber ZRLVCalcItem::GetPartOfKostenPerTSItem(int cat, unsigned char qt, ZRTimeScheduleItem* ts, long from,
                                                long to) {
  if (!ts || to < from) return {};
  ZRLVTSItemIntervalTable* tables = GetAllTSItemsDistributedForKosten(cat, qt);
  if (!tables) return {};
  ZRLVIntervalTable** found = tables->FindValue(ts);
  if (!found || !*found) return {};
  ZRNumber sum;
  bool any = false;
  const ZRLVIntervalTable& table = **found;
  for (int i = 0; i < table.GetCount(); ++i) {
    const long interval = table.GetKeyAt(i);
    // The scan goes on past an interval outside the range, so the result does not depend on the
    // order of the keys.
    if (interval < from || interval > to) continue;
    any = true;
    sum = SumIgnoringEmpty(sum, table.GetValueAt(i));
  }
  return any ? sum : ZRNumber();
}

// Looks the interval up directly instead of scanning, and creates no table for an unknown task or
// interval.
ZRNumber ZRLVCalcItem::GetPartOfKostenPerTSItem(int cat, unsigned char qt, ZRTimeScheduleItem* ts, long interval) {
  if (!ts) return {};
  ZRLVTSItemIntervalTable* tables = GetAllTSItemsDistributedForKosten(cat, qt);
  if (!tables) return {};
  ZRLVIntervalTable** found = tables->FindValue(ts);
  if (!found || !*found) return {};
  const ZRNumber* v = (*found)->FindValue(interval);
  return v ? *v : ZRNumber();
}
