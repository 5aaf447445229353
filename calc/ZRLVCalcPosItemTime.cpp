// Values over time: the cache cycle of the distributed values, the strategy's
// sums per evaluation interval and its accumulation along the cost structure,
// the total prices of positions spread over the intervals, and the memory
// estimate of these caches.

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {

// Empty means no value was stored, which is not the same as zero: an interval whose sum is 0 keeps
// its entry.
bool IsEmptyNumber(const ZRNumber& v) { return v.IsEmpty(); }

// Empties the values but keeps the interval keys, so a refill writes into entries that exist
// already. Each reset is therefore paired with a RemoveEmpty after the refill, which drops the
// intervals that got no value this time. A null table is accepted, as the Find lookups may answer
// one.
void Reset(ZRLVIntervalTable* t) {
  if (t) t->SetAllValues(ZRNumber());
}
void RemoveEmpty(ZRLVIntervalTable* t) {
  if (t) t->RemoveIf(IsEmptyNumber);
}
// Works for any outer table whose values are pointers to interval tables. Outer keys and inner
// tables stay in place and only the numbers are emptied.
template <class Outer>
void ResetNested(Outer* outer) {
  if (!outer) return;
  for (int i = 0; i < outer->GetCount(); ++i) Reset(outer->GetValueAt(i));
}
// Prunes the inner tables only. An outer key whose inner table loses its last interval stays, so
// readers must cope with an inner table of count 0.
template <class Outer>
void RemoveEmptyNested(Outer* outer) {
  if (!outer) return;
  for (int i = 0; i < outer->GetCount(); ++i) RemoveEmpty(outer->GetValueAt(i));
}

// The LV of a calc item's item when it computes values over time.
ZRLV* ItlLv(const ZRLVCalcItem* calc) {
  // Null stands for "nothing to do" in the callers: no calc item, no item, no LV, or an LV that
  // does not compute values over time.
  ZRLVItem* item = calc ? calc->GetItem() : nullptr;
  ZRLV* lv = item ? item->GetLv(0) : nullptr;
  return lv && lv->HaveToCalculateValuesForITL() ? lv : nullptr;
}

// The cost type a key stands for: its sub cost type, else its main one.
ZRKostenart* CostTypeOf(const ZRLVKostenartKey& key) {
  // Null when the key names neither, as a key made of a currency alone does; callers check for it.
  return key.GetKostenart() ? key.GetKostenart() : key.GetParent();
}

// A text starting with the byte 0xFF is not taken as a currency. The cast is needed because char
// may be signed, and the byte would then compare as -1 and never equal 0xFF.
bool IsCurrencyText(const ZRString& text) {
  return !text.empty() && static_cast<unsigned char>(text[0]) != 0xFF;
}

// Two missing units count as the same, a missing and a present one as different. Distinct unit
// objects match when their GetUnit values do.
bool SameUnit(ZRUnit* a, ZRUnit* b) { return a == b || (a && b && a->GetUnit() == b->GetUnit()); }

// Adds the keyed interval tables of the source along the cost structure into
// the target kind: under the key of the cost type and under every cost type
// above it as parent key. With units, a quantity never crosses into a parent
// of another unit nor into anything above such a parent.
void AccumulateByCostStructure(ZRLVCalcItem& calc, int c, unsigned char qt, const ZRLVKostenIntervalTable& source,
                               ZRLVCalcItem::KeyedKind target, bool withUnits) {
  // The set is completed over the whole source before anything is added, because a unit mismatch
  // found at a late entry also closes its parents to the entries before it. Example: if A in m3
  // and B in hours both lie under P in hours, A blocks P, and B's hours do not reach P either,
  // whichever of the two comes first.
  std::set<ZRKostenart*> blocked;
  if (withUnits) {
    for (int i = 0; i < source.GetCount(); ++i) {
      const ZRLVIntervalTable* inner = source.GetValueAt(i);
      ZRKostenart* t = CostTypeOf(source.GetKeyAt(i));
      // A cost type without a unit or without any quantity blocks nothing.
      if (!inner || !t || inner->SumValues().IsEmpty() || !t->GetEinh()) continue;
      ZRKostenart* parent = t->GetParentKostenart();
      if (!parent || SameUnit(parent->GetEinh(), t->GetEinh())) continue;
      // This loop stops short of the topmost cost type, which needs no block: with units, the walk
      // below ends at a node without a parent before adding to it.
      for (ZRKostenart* a = parent; a && a->GetParentKostenart(); a = a->GetParentKostenart()) blocked.insert(a);
      // Inserted separately because the loop skips the parent when it is itself the topmost one.
      blocked.insert(parent);
    }
  }
  for (int i = 0; i < source.GetCount(); ++i) {
    const ZRLVIntervalTable* inner = source.GetValueAt(i);
    ZRKostenart* t = CostTypeOf(source.GetKeyAt(i));
    if (!inner || !t) continue;
    // Source keys that differ only in their currency or parent meet in this one entry, so their
    // values add up. That is why the target has to be reset before the call.
    calc.KeyedIntervalTable(target, c, qt, ZRLVKostenartKey(nullptr, t, ZRString())).AddAll(*inner);
    // The walk is bounded by the number of cost types it may meet.
    int steps = 0;
    // The walk starts at the type itself, so it also gets an entry as parent key. Without units, a
    // value of 10 for a type T under P under R is added four times: under T's own key and under
    // the parent keys T, P and R.
    for (ZRKostenart* node = t; node && steps < 64; node = node->GetParentKostenart(), ++steps) {
      if (withUnits) {
        ZRKostenart* parent = node->GetParentKostenart();
        // The test comes before the add. With units, a type whose parent is absent, blocked or
        // without a unit therefore keeps just the entry under its own key and gets none as parent
        // key.
        if (blocked.count(node) || !parent || blocked.count(parent) || !parent->GetEinh()) break;
      }
      calc.KeyedIntervalTable(target, c, qt, ZRLVKostenartKey(node, nullptr, ZRString())).AddAll(*inner);
    }
  }
}

}  // namespace

// ---- the cache cycle ----------------------------------------------------------------------------------

void ZRLVCalcItem::SetDistributedKostenPerEvalIval(int c, unsigned char qt, long interval, const ZRNumber& total,
                                                   const ZRNumber& hours, const ZRNumber& other) {
  // The caller must pass a total that matches its two parts, as nothing is checked here. SetAt
  // stores one finished value per interval, so sums have to be complete before this call.
  IntervalTable(IV_KOSTEN, c, qt).SetAt(interval, total);
  IntervalTable(IV_KOSTEN_WHWD, c, qt).SetAt(interval, hours);
  IntervalTable(IV_KOSTEN_WD, c, qt).SetAt(interval, other);
}

// FindIv only looks tables up, so a reset makes none for a slot that was never filled.
void ZRLVCalcItem::ResetDistributedPerEvalIval(int c, unsigned char qt) {
  for (int kind : {IV_KOSTEN, IV_KOSTEN_WD, IV_KOSTEN_WHWD}) Reset(FindIv(kind, c, qt));
}
void ZRLVCalcItem::RemoveEmptyDistributedPerEvalIval(int c, unsigned char qt) {
  for (int kind : {IV_KOSTEN, IV_KOSTEN_WD, IV_KOSTEN_WHWD}) RemoveEmpty(FindIv(kind, c, qt));
}
void ZRLVCalcItem::ResetDistributedKostenPerCategory(int c, unsigned char qt) {
  ResetNested(GetDistributedKostenPerCategory(c, qt));
}
void ZRLVCalcItem::RemoveEmptyDistributedKostenPerCategory(int c, unsigned char qt) {
  RemoveEmptyNested(GetDistributedKostenPerCategory(c, qt));
}
// One level deeper than the reset per category: currency, then category, then interval.
void ZRLVCalcItem::ResetDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt) {
  if (ZRLVCurrencyCategoryTable* t = GetDistributedKostenForAllCurrenciesPerCategory(c, qt))
    for (int i = 0; i < t->GetCount(); ++i) ResetNested(t->GetValueAt(i));
}
void ZRLVCalcItem::RemoveEmptyDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt) {
  if (ZRLVCurrencyCategoryTable* t = GetDistributedKostenForAllCurrenciesPerCategory(c, qt))
    for (int i = 0; i < t->GetCount(); ++i) RemoveEmptyNested(t->GetValueAt(i));
}
void ZRLVCalcItem::ResetDistributedKostenAccumulatedByCostStructure(int c, unsigned char qt) {
  ResetNested(FindKy(KY_KOSTEN_ACCUMULATED, c, qt));
}
void ZRLVCalcItem::RemoveEmptyDistributedKostenAccumulatedByCostStructure(int c, unsigned char qt) {
  RemoveEmptyNested(FindKy(KY_KOSTEN_ACCUMULATED, c, qt));
}
void ZRLVCalcItem::ResetDistributedKASMengenAccumulatedByCostStructure(int c, unsigned char qt) {
  ResetNested(FindKy(KY_KAS_MENGEN_ACCUMULATED, c, qt));
}
void ZRLVCalcItem::RemoveEmptyDistributedKASMengenAccumulatedByCostStructure(int c, unsigned char qt) {
  RemoveEmptyNested(FindKy(KY_KAS_MENGEN_ACCUMULATED, c, qt));
}
void ZRLVCalcItem::ResetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(int c, unsigned char qt) {
  ResetNested(FindKy(KY_KAS_PERSONAL_ACCUMULATED, c, qt));
}
void ZRLVCalcItem::RemoveEmptyDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(int c,
                                                                                                  unsigned char qt) {
  RemoveEmptyNested(FindKy(KY_KAS_PERSONAL_ACCUMULATED, c, qt));
}

// ---- the steps of the calculation run ----------------------------------------------------------------

void ZRLVCalcItem::CalcKostenPerEvalIval(ZRLVCalculations* calc, unsigned char qt) {
  // The run works on category 1. The item hands itself to the strategy, which reads and refills
  // the item's own caches.
  if (calc) calc->CalcKostenPerEvalIval(this, 1, qt);
}

void ZRLVCalcItem::CalcEKTSumsPerEvalIval(ZRLVCalculations* calc, unsigned char qt) {
  if (calc) calc->CalcEKTSumsPerEvalIval(this, 1, qt);
}

// Splits the spread costs of each interval into an hour part and the rest. Example: in interval 3
// a cost type with IsWh brings 40 and another 60, so IV_KOSTEN_WHWD gets 40, IV_KOSTEN_WD 60 and
// IV_KOSTEN 100. An interval without hour costs ends with no entry in IV_KOSTEN_WHWD. If the LV
// computes no values over time, the tables stay untouched.
void ZRLVCalculations::CalcEKTSumsPerEvalIval(ZRLVCalcItem* calc, int c, unsigned char qt) {
  ZRLV* lv = ItlLv(calc);
  if (!lv) return;
  // Done before the source is looked at, so that old sums also go when there are no spread costs
  // any more or the evaluation per category has been switched off.
  calc->ResetDistributedPerEvalIval(c, qt);
  calc->ResetDistributedKostenPerCategory(c, qt);
  const bool perCategory = lv->GetEvalCritCTKCat() != 0;
  if (ZRLVKostenIntervalTable* d = calc->GetDistributedKosten(c, qt)) {
    // Hour part and other part per interval, in ascending interval order.
    std::map<long, std::pair<ZRNumber, ZRNumber>> parts;
    for (int i = 0; i < d->GetCount(); ++i) {
      const ZRLVIntervalTable* inner = d->GetValueAt(i);
      if (!inner) continue;
      ZRKostenart* t = CostTypeOf(d->GetKeyAt(i));
      // Costs whose key names no cost type count to the other part, and they enter no category
      // below.
      const bool hours = t && t->IsWh();
      for (int j = 0; j < inner->GetCount(); ++j) {
        const long interval = inner->GetKeyAt(j);
        const ZRNumber& v = inner->GetValueAt(j);
        ZRNumber& part = hours ? parts[interval].first : parts[interval].second;
        part = SumIgnoringEmpty(part, v);
        if (perCategory && t) calc->AddDistributedKostenPerCategory(c, qt, t->GetCurCTypeIndex(), interval, v);
      }
    }
    // Written only now because several cost types may share an interval and the setter stores
    // instead of adding.
    for (const auto& [interval, p] : parts)
      calc->SetDistributedKostenPerEvalIval(c, qt, interval, SumIgnoringEmpty(p.first, p.second), p.first, p.second);
  }
  calc->RemoveEmptyDistributedPerEvalIval(c, qt);
  calc->RemoveEmptyDistributedKostenPerCategory(c, qt);
  calc->ResetDistributedKostenForAllCurrenciesPerCategory(c, qt);
  if (perCategory)
    if (ZRLVKostenIntervalTable* d = calc->GetDistributedKostenPerCurrency(c, qt))
      for (int i = 0; i < d->GetCount(); ++i) {
        const ZRLVKostenartKey& key = d->GetKeyAt(i);
        const ZRLVIntervalTable* inner = d->GetValueAt(i);
        // Takes only entries of a single cost type in a named currency. Entries under a parent key
        // or for a currency as a whole are left out, so that they do not add to the sums of the
        // single types.
        if (!inner || !key.GetKostenart() || key.GetParent() || !IsCurrencyText(key.GetCurrencyStr())) continue;
        for (int j = 0; j < inner->GetCount(); ++j)
          calc->AddDistributedKostenPerCurrencyAndCategory(c, qt, key.GetCurrencyStr(),
                                                           key.GetKostenart()->GetCurCTypeIndex(), inner->GetKeyAt(j),
                                                           inner->GetValueAt(j));
      }
  calc->RemoveEmptyDistributedKostenForAllCurrenciesPerCategory(c, qt);
}

// Rolls the spread costs, KAS quantities and personnel quantities up the cost structure, each into
// an accumulated map of its own kind, so resetting a target does not empty the source being read.
void ZRLVCalculations::CalcKostenPerEvalIval(ZRLVCalcItem* calc, int c, unsigned char qt) {
  if (!ItlLv(calc)) return;
  struct Step {
    ZRLVKostenIntervalTable* source;
    ZRLVCalcItem::KeyedKind target;
    bool withUnits;
  };
  // Costs add up across all cost types, while quantities only make sense within one unit; hence
  // the unit check for the last two steps.
  const Step steps[] = {
      {calc->GetDistributedKosten(c, qt), ZRLVCalcItem::KY_KOSTEN_ACCUMULATED, false},
      {calc->GetDistributedKASMengen(c, qt), ZRLVCalcItem::KY_KAS_MENGEN_ACCUMULATED, true},
      {calc->GetDistributedKASMengenOfPersonalRequirement(c, qt), ZRLVCalcItem::KY_KAS_PERSONAL_ACCUMULATED, true}};
  auto accumulated = [calc, c, qt](ZRLVCalcItem::KeyedKind kind) {
    switch (kind) {
      case ZRLVCalcItem::KY_KOSTEN_ACCUMULATED:
        return calc->GetDistributedKostenAccumulatedByCostStructure(c, qt);
      case ZRLVCalcItem::KY_KAS_MENGEN_ACCUMULATED:
        return calc->GetDistributedKASMengenAccumulatedByCostStructure(c, qt);
      default:
        return calc->GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(c, qt);
    }
  };
  for (const Step& s : steps) {
    // The accumulated map is made only when there is something to accumulate.
    if (ZRLVKostenIntervalTable* existing = accumulated(s.target)) {
      // Reset even when the source is null or empty, so that sums of an earlier run do not
      // survive.
      ResetNested(existing);
    } else if (!s.source || s.source->IsEmpty()) {
      continue;
    }
    if (s.source) AccumulateByCostStructure(*calc, c, qt, *s.source, s.target, s.withUnits);
    // Asked again instead of using the pointer from above, as the map may have been made only by
    // the accumulation.
    RemoveEmptyNested(accumulated(s.target));
  }
}

// ---- total prices over the intervals ----------------------------------------------------------------

void ZRLVCalcItem::CalcDistributedGesamtPreise(ZRLVCalculations* calc, unsigned char qt, const ZRNumber& quantity) {
  // Has to run after the total prices of qt are stored, because a plain position spreads exactly
  // those by its distribution. A surcharge position instead sums the spread prices of the items it
  // surcharges, and only there is quantity used. Items that are no position are left alone.
  ZRLV* lv = ItlLv(this);
  auto* position = korvel::FastCast<ZRLVPosition*>(GetItem());
  if (!lv || !position) return;
  ZRLVIntervalTable& gp = IntervalTable(IV_GP, 1, qt);
  ZRLVIntervalTable& gpVtw = IntervalTable(IV_GP_VTW, 1, qt);
  Reset(&gp);
  Reset(&gpVtw);
  if (!position->IsZuschlagPos()) {
    // Quantity type 9 is spread by the distribution of type 4, all others by that of type 1.
    // Without a distribution both tables end up empty.
    if (ZRDistribution* dist = position->GetDistribution(qt == 9 ? 4 : 1, 255)) {
      ZRLVIntervalTable::AddScaled(gp, dist->GetWeights(), GetGesamtPreis(1, qt), dist->GetTotal());
      ZRLVIntervalTable::AddScaled(gpVtw, dist->GetWeights(), GetGesamtPreisVTW(1, qt).GetValue(), dist->GetTotal());
    }
  } else {
    ResetNested(FindTs(TS_GP, 1, qt));
    ResetNested(FindTs(TS_GP_VTW, 1, qt));
    // In a filtered LV a surcharge position outside both filters adds nothing; its tables were
    // emptied above and lose their entries at the end.
    if (!lv->IsFiltered() || position->IsInFilter() || position->IsInFilterForCalculation()) {
      ZRPtrArray<ZRLVLeistungsItem*> surcharged;
      position->GetZuBezuschlagende(surcharged, true);
      // The contract currencies as the items take them (own or taken over).
      ZRString key;
      position->GetKeyVTW(key);
      const bool process = lv->GetEvalCritProcess() != 0;
      for (int i = 0; i < surcharged.GetSize(); ++i) {
        ZRLVLeistungsItem* r = surcharged.GetAt(i);
        // The same condition decides about the KAW and the contract-currency prices, so both
        // tables cover the same items.
        if (!r || !r->IsPartOfGesamtsummePreise(calc, lv->IsAuftragsLV() ? 1 : 0, qt, 1, 1, 1, 0)) continue;
        ZRTimeScheduleItem* ts = nullptr;
        const bool perTask = lv->HasToAccumulateValuesForEvaluationOfPrices(r, position, ts) && process;
        ZRTimeScheduleItem* task = perTask ? r->GetTsItemPtr() : nullptr;
        if (ZRLVIntervalTable* theirs = r->GetDistributedGesamtPreisPerEvalIval(1, qt)) {
          // The surcharge position's quantity acts as the rate: 500 in an interval of the
          // surcharged item and a quantity of 0.1 add 50 here. The surcharged items need their own
          // spread prices of qt before this point, else they are missing from the sum.
          gp.AddAllScaled(*theirs, quantity);
          if (perTask) GetCreateDistributedGesamtPreisPerTSItem(1, qt, task)->AddAllScaled(*theirs, quantity);
        }
        if (ZRLVIntervalTable* theirs = r->GetDistributedGesamtPreisVTWPerEvalIval(1, qt)) {
          ZRNumber f = quantity;
          ZRString theirKey;
          r->GetKeyVTW(theirKey);
          // The conversion goes into the factor, so the per-task table below gets the same
          // converted values. Example: a quantity of 0.1 and a rate of 0.9 give 0.09, and 500 in
          // their currency adds 45 in this position's.
          if (theirKey != key) f = f * theCurrencyConversionManager.GetBOUmrechnungsfaktor(theirKey, key);
          gpVtw.AddAllScaled(*theirs, f);
          if (perTask) GetCreateDistributedGesamtPreisVTWPerTSItem(1, qt, task)->AddAllScaled(*theirs, f);
        }
      }
    }
    RemoveEmptyNested(FindTs(TS_GP, 1, qt));
    RemoveEmptyNested(FindTs(TS_GP_VTW, 1, qt));
  }
  RemoveEmpty(&gp);
  RemoveEmpty(&gpVtw);
}

// ---- memory of the caches over time ---------------------------------------------------------------

long long ZRLVCalcItem::DistributedMemoryITL2(bool withTotalPrices) const {
  // Units per entry as the estimate counts them, whatever our own sizes:
  // a quantity type 1 byte, a pointer, an interval or a task 4, a number 8,
  // a cost-type key 12.
  constexpr long long kQt = 5, kKey = 16, kInterval = 12, kTask = 8, kCategory = 8, kCurrency = 8;
  // A slot costs 5 and each interval 12, so one interval table with 10 entries counts 5 + 120 =
  // 125. The constants are part of the estimate and do not follow the real sizes of the types.
  long long sum = 0;
  if (!m_dist) return sum;
  const Distributed& dist = *m_dist;
  auto intervals = [&](const ZRLVIntervalTable* t) { return t ? kInterval * t->GetCount() : 0; };
  // Both total-price tables count here whatever withTotalPrices says; the flag only decides about
  // the tables per task.
  for (int kind : {IV_KOSTEN, IV_KOSTEN_WD, IV_KOSTEN_WHWD, IV_GP, IV_GP_VTW})
    for (const auto& [slot, table] : dist.intervals[kind]) sum += kQt + intervals(&table);
  // Only these four kinds enter the figure; the accumulated maps do not. Two keys with 10
  // intervals each give 5 + 32 + 240 = 277.
  for (int kind : {KY_KOSTEN, KY_KAS_MENGEN, KY_KAS_PERSONAL, KY_KOSTEN_PER_CURRENCY})
    for (const auto& [slot, table] : dist.keyed[kind]) {
      sum += kQt + kKey * table.GetCount();
      for (int i = 0; i < table.GetCount(); ++i) sum += intervals(table.GetValueAt(i));
    }
  // Three levels deep: one currency with two categories of three intervals each counts 5 + 8 + 16
  // + 72 = 101.
  for (const auto& [slot, table] : dist.currencyCategories) {
    sum += kQt + kCurrency * table.GetCount();
    for (int i = 0; i < table.GetCount(); ++i)
      if (const ZRLVCategoryIntervalTable* perCategory = table.GetValueAt(i)) {
        sum += kCategory * perCategory->GetCount();
        for (int j = 0; j < perCategory->GetCount(); ++j) sum += intervals(perCategory->GetValueAt(j));
      }
  }
  std::vector<int> tasks{TS_KOSTEN};
  if (withTotalPrices) tasks = {TS_GP, TS_GP_VTW, TS_KOSTEN};
  for (int kind : tasks)
    for (const auto& [slot, table] : dist.tsTables[kind]) {
      sum += kQt + kTask * table.GetCount();
      for (int i = 0; i < table.GetCount(); ++i) sum += intervals(table.GetValueAt(i));
    }
  return sum;
}

void ZRLVCalcItem::FreeDistributedITL2() {
  // Every nested interval table lives in the owned lists, so the maps that
  // point into them go together with them; the totals per task stay.
  if (!m_dist) return;
  // The holder itself stays and can be filled again. Table pointers obtained from the getters
  // before this call must not be used afterwards.
  Distributed& dist = *m_dist;
  for (auto& m : dist.intervals) m.clear();
  for (auto& m : dist.keyed) m.clear();
  dist.categories.clear();
  dist.currencyCategories.clear();
  for (auto& m : dist.tsTables) m.clear();
  // The owning lists go last, so no map still points to a destroyed table while it is being
  // cleared.
  dist.ownedIntervals.clear();
  dist.ownedCategories.clear();
}

// ---- groups: values per category under the second time line ----------------------------------------

void ZRLVCalcGroup::AddDistributedKostenPerCategory(int c, unsigned char qt, short category, long interval,
                                                    const ZRNumber& v) {
  // Without the second time line the value is dropped and no table is made. With it, values of the
  // same interval add up, so the tables must be reset before a refill, as CalcEKTSumsPerEvalIval
  // does.
  if (theConfiguration.WithZeitschiene_2()) CategoryIntervalTable(c, qt, category).AddValue(interval, v);
}

void ZRLVCalcGroup::AddDistributedKostenPerCurrencyAndCategory(int c, unsigned char qt, const ZRString& currency,
                                                               short category, long interval, const ZRNumber& v) {
  // Same condition as for the values per category, so a group holds either both breakdowns or
  // neither.
  if (theConfiguration.WithZeitschiene_2())
    CurrencyCategoryIntervalTable(c, qt, currency, category).AddValue(interval, v);
}
