// The values of an item distributed over time: forwarded to the calc item of
// the LV's current calculation mode, looked up in its tables by interval,
// cost-type key, category, currency and time-schedule item, summed over
// ranges, and combined into GKT sums. Reading never changes a table.

#include <cmath>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "evaluation/ZRBauLeistungItem.h"
#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {

// Sums the table's values from first to last, both ends passed on to SumRange. A null table or a
// reversed range such as 5 to 4 gives a default-constructed number instead of an error. Callers
// can therefore pass on whatever Sub or a forward returned without checking it.
ZRNumber RangeSum(const ZRLVIntervalTable* t, long first, long last) {
  if (!t || last < first) return {};
  return t->SumRange(first, last);
}

// Single-interval counterpart of RangeSum. FindValue answers with a pointer into the table, null
// when the interval has no entry. The value is copied out, so callers never hold a pointer that a
// later recalculation of the table could leave dangling.
ZRNumber LookUpItemValues(const ZRLVIntervalTable* t, long interval) {
  if (!t) return {};
  const ZRNumber* v = t->FindValue(interval);
  return v ? *v : ZRNumber();
}

// Steps from a keyed table to the interval table stored under one key. The stored values are
// themselves pointers, so FindValue yields a pointer to a pointer, and the key may be missing.
// Null goes in and comes out without a fault, which lets the look-ups below nest table, key and
// interval in one expression.
template <class Table, class Key>
ZRLVIntervalTable* Sub(Table* keyed, const Key& key) {
  if (!keyed) return nullptr;
  auto* v = keyed->FindValue(key);
  return v ? *v : nullptr;
}

// The key of a cost type: as sub type (no main) or as main type (no sub).
ZRLVKostenartKey CostKey(ZRKostenart* k, bool sub) {
  // The same k lands in a different slot of the key depending on sub, so the two calls look for
  // different entries. The flag has to match the way the table was filled, or the look-up ends
  // with an empty number.
  return sub ? ZRLVKostenartKey(nullptr, k, ZRString()) : ZRLVKostenartKey(k, nullptr, ZRString());
}

// Attaches the currency only to a value that is not empty. An empty value becomes a default
// ZRCurrencyNumber without the requested currency, and the HasEKTSums methods can then decide by
// the emptiness of the value alone.
ZRCurrencyNumber Currency(const ZRNumber& v, const ZRString& currency) {
  return v.IsEmpty() ? ZRCurrencyNumber() : ZRCurrencyNumber(v, currency);
}

// GetKeyVTW exists on service items, so the kind is tested with a cast. For another kind of item
// the key stays as default-constructed, and the amount is still returned with it.
ZRString KeyVTWOf(ZRLVItem* item) {
  ZRString key;
  if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(item)) service->GetKeyVTW(key);
  return key;
}

}  // namespace

// ---- look-ups by cost type and key -----------------------------------------------------------------

ZRExtendedNumber ZRLVItem::GetPartOfKosten(ZRKostenart* k, bool sub, int c, MengenTyp qt, long first, long last) {
  // With a cost type the look-up goes to the table accumulated by cost structure, under a key
  // built by CostKey. The overloads taking a finished ZRLVKostenartKey read the table that is not
  // accumulated. The two families can therefore give different figures for what seems to be the
  // same cost type.
  return ZRExtendedNumber(RangeSum(Sub(GetDistributedKostenAccumulatedByCostStructure(c, qt), CostKey(k, sub)), first, last));
}
ZRExtendedNumber ZRLVItem::GetPartOfKosten(ZRKostenart* k, bool sub, int c, MengenTyp qt, long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetDistributedKostenAccumulatedByCostStructure(c, qt), CostKey(k, sub)), interval));
}
ZRExtendedNumber ZRLVItem::GetPartOfKosten(const ZRLVKostenartKey& key, int c, MengenTyp qt, long first, long last) {
  // Uses the caller's key unchanged, so its cost type, parent and currency parts must be those the
  // table was filled with. A key that is not found gives an empty number, not zero.
  return ZRExtendedNumber(RangeSum(Sub(GetDistributedKosten(c, qt), key), first, last));
}
ZRExtendedNumber ZRLVItem::GetPartOfKosten(const ZRLVKostenartKey& key, int c, MengenTyp qt, long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetDistributedKosten(c, qt), key), interval));
}

// The key overload below does sum a range, so the two differ for the same interval limits: 3 to 5
// is empty here, while 4 to 4 gives the value of interval 4. An empty result for a wider range
// says nothing about whether there are values in it.
ZRExtendedNumber ZRLVItem::GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool sub, int c, MengenTyp qt,
                                                                   long first, long last) {
  // Only a single interval: wider ranges are not summed for a cost type.
  if (first != last) return ZREmptyExtendedNumber;
  // Dropping the last argument selects the single-interval overload, because the overloads differ
  // in the number of their arguments.
  return GetPartOfKASMengenOfPersonalRequirement(k, sub, c, qt, first);
}
ZRExtendedNumber ZRLVItem::GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool sub, int c, MengenTyp qt,
                                                                   long interval) {
  return ZRExtendedNumber(LookUpItemValues(
      Sub(GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(c, qt), CostKey(k, sub)), interval));
}
ZRExtendedNumber ZRLVItem::GetPartOfKASMengenOfPersonalRequirement(const ZRLVKostenartKey& key, int c, MengenTyp qt,
                                                                   long first, long last) {
  return ZRExtendedNumber(RangeSum(Sub(GetDistributedKASMengenOfPersonalRequirement(c, qt), key), first, last));
}
ZRExtendedNumber ZRLVItem::GetPartOfKASMengenOfPersonalRequirement(const ZRLVKostenartKey& key, int c, MengenTyp qt,
                                                                   long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetDistributedKASMengenOfPersonalRequirement(c, qt), key), interval));
}

// Unlike the personal requirement above, quantities of a cost type are summed over a wider range
// here. The table is again the accumulated one, found through CostKey.
ZRExtendedNumber ZRLVItem::GetPartOfKASMengen(ZRKostenart* k, bool sub, int c, MengenTyp qt, long first, long last) {
  return ZRExtendedNumber(
      RangeSum(Sub(GetDistributedKASMengenAccumulatedByCostStructure(c, qt), CostKey(k, sub)), first, last));
}
ZRExtendedNumber ZRLVItem::GetPartOfKASMengen(ZRKostenart* k, bool sub, int c, MengenTyp qt, long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetDistributedKASMengenAccumulatedByCostStructure(c, qt), CostKey(k, sub)), interval));
}
ZRExtendedNumber ZRLVItem::GetPartOfKASMengen(const ZRLVKostenartKey& key, int c, MengenTyp qt, long first, long last) {
  return ZRExtendedNumber(RangeSum(Sub(GetDistributedKASMengen(c, qt), key), first, last));
}
ZRExtendedNumber ZRLVItem::GetPartOfKASMengen(const ZRLVKostenartKey& key, int c, MengenTyp qt, long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetDistributedKASMengen(c, qt), key), interval));
}

// ---- computing ------------------------------------------------------------------------------------------

void ZRLVItem::CalcValuesForITL(ZRLVCalculations* calc, MengenTyp qt) {
  // The root and mega root are computed in any configuration. Other items are computed only when
  // WithZeitschiene_2 is on. When it is off the method returns without touching their tables, so
  // whatever these held before stays.
  if (!IsLVItemRoot() && !IsLVItemMegaRoot() && !theConfiguration.WithZeitschiene_2()) return;
  CalcEKTSumsPerEvalIval(calc, qt);
  CalcKostenPerEvalIval(calc, qt);
}

void ZRLVItem::CalcKostenPerEvalIval(ZRLVCalculations* calc, MengenTyp qt) {
  // GetCalculation(-1) picks the calc item of the current calculation mode. When there is none the
  // call does nothing and reports nothing, and later reads through the forwards come back empty.
  if (ZRLVCalcItem* c = GetCalculation(-1)) c->CalcKostenPerEvalIval(calc, qt);
}

void ZRLVItem::CalcEKTSumsPerEvalIval(ZRLVCalculations* calc, MengenTyp qt) {
  if (ZRLVCalcItem* c = GetCalculation(-1)) c->CalcEKTSumsPerEvalIval(calc, qt);
}

// ---- forwards ----------------------------------------------------------------------------------------------

#define KORVEL_ITEM_FORWARD(Type, Name)                    \
  Type* ZRLVItem::Name(int c, MengenTyp qt) {              \
    ZRLVCalcItem* calc = GetCalculation(-1);               \
    return calc ? calc->Name(c, qt) : nullptr;             \
  }
// Each line defines a member that hands the call to the method of the same name in the calc item.
// A new forward therefore needs a ZRLVCalcItem method with that exact name, taking c and qt and
// returning a pointer that converts to the given type. Without a calc item the result is null,
// which Sub, RangeSum and LookUpItemValues accept. The tables are only lent: no caller in these
// methods deletes one.
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedKostenPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedKostenPartOfWDPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedKostenPartOfWHWDPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedEinheitsPreisPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedEinheitsPreisVTWPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedGesamtPreisPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVIntervalTable, GetDistributedGesamtPreisVTWPerEvalIval)
KORVEL_ITEM_FORWARD(ZRLVKostenIntervalTable, GetDistributedKostenAccumulatedByCostStructure)
KORVEL_ITEM_FORWARD(ZRLVKostenIntervalTable, GetDistributedKASMengen)
KORVEL_ITEM_FORWARD(ZRLVKostenIntervalTable, GetDistributedKASMengenAccumulatedByCostStructure)
KORVEL_ITEM_FORWARD(ZRLVKostenIntervalTable, GetDistributedKASMengenOfPersonalRequirement)
KORVEL_ITEM_FORWARD(ZRLVKostenIntervalTable, GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure)
KORVEL_ITEM_FORWARD(ZRLVKostenIntervalTable, GetDistributedKostenPerCurrency)
KORVEL_ITEM_FORWARD(ZRLVCategoryIntervalTable, GetDistributedKostenPerCategory)
KORVEL_ITEM_FORWARD(ZRLVCurrencyCategoryTable, GetDistributedKostenForAllCurrenciesPerCategory)
KORVEL_ITEM_FORWARD(ZRLVTSItemIntervalTable, GetAllTSItemsDistributedForKosten)
KORVEL_ITEM_FORWARD(ZRLVTSItemIntervalTable, GetAllTSItemsDistributedForGesamtPreis)
KORVEL_ITEM_FORWARD(ZRLVTSItemIntervalTable, GetAllTSItemsDistributedForGesamtPreisVTW)
KORVEL_ITEM_FORWARD(ZRLVTSItemIntervalTable, GetCreateAllTSItemsDistributedForKosten)
KORVEL_ITEM_FORWARD(ZRLVTSItemIntervalTable, GetCreateAllTSItemsDistributedForGesamtPreis)
KORVEL_ITEM_FORWARD(ZRLVTSItemIntervalTable, GetCreateAllTSItemsDistributedForGesamtPreisVTW)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetAllTSItemsForKosten)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetAllTSItemsForKostenBasedOnLEInputLevel)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetAllTSItemsForGesamtPreis)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetAllTSItemsForGesamtPreisVTW)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetCreateAllTSItemsForKosten)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetCreateAllTSItemsForKostenBasedOnLEInputLevel)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetCreateAllTSItemsForGesamtPreis)
KORVEL_ITEM_FORWARD(ZRLVTSItemTotals, GetCreateAllTSItemsForGesamtPreisVTW)
#undef KORVEL_ITEM_FORWARD

#define KORVEL_ITEM_FORWARD_TS(Name)                                              \
  ZRLVIntervalTable* ZRLVItem::Name(int c, MengenTyp qt, ZRTimeScheduleItem* ts) { \
    ZRLVCalcItem* calc = GetCalculation(-1);                                      \
    return calc ? calc->Name(c, qt, ts) : nullptr;                                \
  }
KORVEL_ITEM_FORWARD_TS(GetCreateDistributedGesamtPreisPerTSItem)
KORVEL_ITEM_FORWARD_TS(GetCreateDistributedGesamtPreisVTWPerTSItem)
KORVEL_ITEM_FORWARD_TS(GetCreateDistributedKostenPerTSItem)
#undef KORVEL_ITEM_FORWARD_TS

ZRNumber ZRLVItem::GetKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts) {
  // This forward returns a number instead of a table, so it stands outside the macros. Without a
  // calc item the answer is an empty number, which callers can tell from a calculated zero.
  ZRLVCalcItem* calc = GetCalculation(-1);
  return calc ? calc->GetKostenPerTSItem(c, qt, ts) : ZRNumber();
}

ZRNumber ZRLVItem::GetKostenPerTSItemBasedOnLEInputLevel(int c, MengenTyp qt, ZRTimeScheduleItem* ts) {
  // GetPercentageOfCompletionPerTSItem takes both its base and its part from here, so the two
  // figures stay comparable. Changing the source for one of them would distort the percentage.
  ZRLVCalcItem* calc = GetCalculation(-1);
  return calc ? calc->GetKostenPerTSItemBasedOnLEInputLevel(c, qt, ts) : ZRNumber();
}

// ---- per-interval values -------------------------------------------------------------------------------------

#define KORVEL_ITEM_INTERVALS(Name, Table)                                                   \
  ZRExtendedNumber ZRLVItem::Name(int c, MengenTyp qt, long first, long last) {             \
    return ZRExtendedNumber(RangeSum(Table(c, qt), first, last));                           \
  }                                                                                         \
  ZRExtendedNumber ZRLVItem::Name(int c, MengenTyp qt, long interval) {                     \
    return ZRExtendedNumber(LookUpItemValues(Table(c, qt), interval));                                \
  }
// Each line produces two overloads over the same table: four arguments sum a range with RangeSum,
// three read one interval with LookUpItemValues. The second name is the forward that supplies the
// table, so a wrong pairing compiles and returns another kind of value.
KORVEL_ITEM_INTERVALS(GetEKTSumsPerEvalIval, GetDistributedKostenPerEvalIval)
KORVEL_ITEM_INTERVALS(GetEKTSumsPartOfWDPerEvalIval, GetDistributedKostenPartOfWDPerEvalIval)
KORVEL_ITEM_INTERVALS(GetEKTSumsPartOfWHWDPerEvalIval, GetDistributedKostenPartOfWHWDPerEvalIval)
KORVEL_ITEM_INTERVALS(GetEinheitsPreisPerEvalIval, GetDistributedEinheitsPreisPerEvalIval)
KORVEL_ITEM_INTERVALS(GetGesamtPreisPerEvalIval, GetDistributedGesamtPreisPerEvalIval)
#undef KORVEL_ITEM_INTERVALS

ZRCurrencyNumber ZRLVItem::GetEinheitsPreisVTWPerEvalIval(int c, MengenTyp qt, long first, long last) {
  // The table holds bare numbers. The currency comes from the item itself through KeyVTWOf and is
  // dropped again by Currency when the sum is empty.
  return Currency(RangeSum(GetDistributedEinheitsPreisVTWPerEvalIval(c, qt), first, last), KeyVTWOf(this));
}
ZRCurrencyNumber ZRLVItem::GetEinheitsPreisVTWPerEvalIval(int c, MengenTyp qt, long interval) {
  return Currency(LookUpItemValues(GetDistributedEinheitsPreisVTWPerEvalIval(c, qt), interval), KeyVTWOf(this));
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWPerEvalIval(int c, MengenTyp qt, long first, long last) {
  return Currency(RangeSum(GetDistributedGesamtPreisVTWPerEvalIval(c, qt), first, last), KeyVTWOf(this));
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWPerEvalIval(int c, MengenTyp qt, long interval) {
  return Currency(LookUpItemValues(GetDistributedGesamtPreisVTWPerEvalIval(c, qt), interval), KeyVTWOf(this));
}

// ---- per currency and category ----------------------------------------------------------------------------------

ZRCurrencyNumber ZRLVItem::GetEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first,
                                                            long last) {
  // The per-currency table uses the same key type as the cost-type tables, but here both cost-type
  // pointers are null and only the currency is filled. A key made by CostKey would not find these
  // entries.
  const ZRLVKostenartKey key(nullptr, nullptr, currency);
  return Currency(RangeSum(Sub(GetDistributedKostenPerCurrency(c, qt), key), first, last), currency);
}
ZRCurrencyNumber ZRLVItem::GetEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                            long interval) {
  const ZRLVKostenartKey key(nullptr, nullptr, currency);
  return Currency(LookUpItemValues(Sub(GetDistributedKostenPerCurrency(c, qt), key), interval), currency);
}
// Does the full look-up and asks whether the value is empty. A missing table, an unknown currency
// or a reversed range all answer false. A caller that also needs the amount can fetch it once and
// test it for emptiness instead of calling both.
bool ZRLVItem::HasEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first, long last) {
  return !GetEKTSumsPerCurrencyPerEvalIval(c, qt, currency, first, last).GetValue().IsEmpty();
}
bool ZRLVItem::HasEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long interval) {
  return !GetEKTSumsPerCurrencyPerEvalIval(c, qt, currency, interval).GetValue().IsEmpty();
}

namespace {
// An empty value is returned before the conversion, so ConvertToKAW is never asked about an amount
// without a currency, and the result is not labelled with the KAW key. Otherwise the amount is
// converted from its own currency and gets that key.
ZRCurrencyNumber InKAWItemValues(const ZRCurrencyNumber& v) {
  if (v.GetValue().IsEmpty()) return v;
  return ZRCurrencyNumber(korvel::currency::ConvertToKAW(v.GetValue(), v.GetCurrency()),
                          theCurrencyConversionManager.GetBOKeyKAW());
}
}  // namespace

// The range is summed in the original currency first and the total is converted once. Converting
// interval by interval and adding up could give a different result if the conversion rounds.
ZRCurrencyNumber ZRLVItem::GetEKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long first, long last) {
  return InKAWItemValues(GetEKTSumsPerCurrencyPerEvalIval(c, qt, currency, first, last));
}
ZRCurrencyNumber ZRLVItem::GetEKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long interval) {
  return InKAWItemValues(GetEKTSumsPerCurrencyPerEvalIval(c, qt, currency, interval));
}

// The category number itself is the key, and the result stays a bare number because no currency is
// involved in this table.
ZRNumber ZRLVItem::GetPartOfKostenPerCategory(short category, int c, MengenTyp qt, long first, long last) {
  return RangeSum(Sub(GetDistributedKostenPerCategory(c, qt), category), first, last);
}
ZRNumber ZRLVItem::GetPartOfKostenPerCategory(short category, int c, MengenTyp qt, long interval) {
  return LookUpItemValues(Sub(GetDistributedKostenPerCategory(c, qt), category), interval);
}

namespace {
// Two steps down: the currency leads to a category table, the category to the interval table. Sub
// cannot do the first step because it returns interval tables only, so the null checks are written
// out here. A currency stored with a null category table is caught by Sub.
ZRLVIntervalTable* CurrencyCategory(ZRLVCurrencyCategoryTable* all, const ZRString& currency, short category) {
  if (!all) return nullptr;
  ZRLVCategoryIntervalTable** perCategory = all->FindValue(currency);
  return perCategory ? Sub(*perCategory, category) : nullptr;
}
}  // namespace

ZRCurrencyNumber ZRLVItem::GetPartOfKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int c,
                                                                    MengenTyp qt, long first, long last) {
  return Currency(
      RangeSum(CurrencyCategory(GetDistributedKostenForAllCurrenciesPerCategory(c, qt), currency, category), first, last),
      currency);
}
ZRCurrencyNumber ZRLVItem::GetPartOfKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int c,
                                                                    MengenTyp qt, long interval) {
  return Currency(
      LookUpItemValues(CurrencyCategory(GetDistributedKostenForAllCurrenciesPerCategory(c, qt), currency, category), interval),
      currency);
}

// ---- GKT sums ---------------------------------------------------------------------------------------------------------

ZRNumber ZRLVItem::GetMengeForGKT(MengenTyp qt) {
  // Quantity types other than 9 need no distinction by kind of item. What follows handles type 9,
  // where the kind of item, its children and the LE notification decide which quantity counts.
  if (qt != 9) return GetGesamtMengeCalculation(qt);
  // This test must stay ahead of the kind tests. A position or internal position without children
  // takes its own type 9 quantity here and is never asked whether it is notifiable.
  if (!HasChilds()) return GetMengeCalculation(9);
  // A position with children counts with type 9 only if it is notifiable itself, and otherwise
  // falls back to its type 1 quantity.
  if (IsLVItemPosition()) return IsNotifiableForLE() ? GetMengeCalculation(9) : GetMengeCalculation(1);
  if (IsLVItemInternPosition()) {
    auto* intern = static_cast<ZRLVInternPosition*>(this);
    bool flag = false;
    // The call can also set flag, and || guarantees that flag is read only after the call has
    // returned. If either is true the total quantity of type 1 applies, so swapping the operands
    // would test the initial false.
    if (intern->IsNotifiableForLE(flag) || flag) return GetGesamtMengeCalculation(1);
    // The internal position is not notifiable, so its enclosing position decides. If that one is
    // notifiable, the internal position's own type 9 quantity counts; with no position, or one
    // that is not notifiable, it is the total of type 1.
    ZRLVPosition* position = intern->GetPosition();
    if (position && position->IsNotifiableForLE()) return GetMengeCalculation(9);
    return GetGesamtMengeCalculation(1);
  }
  // Reached by items with children that are neither position nor internal position, groups for
  // example.
  return GetGesamtMengeCalculation(9);
}

namespace {
// The product is assigned into a copy of e rather than built as a new number, so anything the
// assignment from a ZRNumber does not overwrite is carried over from e.
ZRExtendedNumber TimesItemValues(const ZRExtendedNumber& e, const ZRNumber& m) {
  ZRExtendedNumber out = e;
  out = ZRNumber(e) * m;
  return out;
}
// Only the amount is multiplied. The currency is taken over from v, so an amount that Currency
// left without one stays without one.
ZRCurrencyNumber TimesItemValues(const ZRCurrencyNumber& v, const ZRNumber& m) {
  return ZRCurrencyNumber(v.GetValue() * m, v.GetCurrency());
}
}  // namespace

// A GKT sum is the EKT sum of the range times one quantity of the item. The quantity does not
// depend on the interval, so it is applied once to the whole sum: 12.5 times 40 gives 500. The
// other GKT methods differ only in the EKT method they start from.
ZRExtendedNumber ZRLVItem::GetGKTSumsPerEvalIval(int c, MengenTyp qt, long first, long last) {
  return TimesItemValues(GetEKTSumsPerEvalIval(c, qt, first, last), GetMengeForGKT(qt));
}
ZRExtendedNumber ZRLVItem::GetGKTSumsPerEvalIval(int c, MengenTyp qt, long interval) {
  return TimesItemValues(GetEKTSumsPerEvalIval(c, qt, interval), GetMengeForGKT(qt));
}
ZRExtendedNumber ZRLVItem::GetGKTSumsPartOfWDPerEvalIval(int c, MengenTyp qt, long first, long last) {
  return TimesItemValues(GetEKTSumsPartOfWDPerEvalIval(c, qt, first, last), GetMengeForGKT(qt));
}
ZRExtendedNumber ZRLVItem::GetGKTSumsPartOfWDPerEvalIval(int c, MengenTyp qt, long interval) {
  return TimesItemValues(GetEKTSumsPartOfWDPerEvalIval(c, qt, interval), GetMengeForGKT(qt));
}
ZRExtendedNumber ZRLVItem::GetGKTSumsPartOfWHWDPerEvalIval(int c, MengenTyp qt, long first, long last) {
  return TimesItemValues(GetEKTSumsPartOfWHWDPerEvalIval(c, qt, first, last), GetMengeForGKT(qt));
}
ZRExtendedNumber ZRLVItem::GetGKTSumsPartOfWHWDPerEvalIval(int c, MengenTyp qt, long interval) {
  return TimesItemValues(GetEKTSumsPartOfWHWDPerEvalIval(c, qt, interval), GetMengeForGKT(qt));
}
ZRCurrencyNumber ZRLVItem::GetGKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first,
                                                            long last) {
  return TimesItemValues(GetEKTSumsPerCurrencyPerEvalIval(c, qt, currency, first, last), GetMengeForGKT(qt));
}
ZRCurrencyNumber ZRLVItem::GetGKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                            long interval) {
  return TimesItemValues(GetEKTSumsPerCurrencyPerEvalIval(c, qt, currency, interval), GetMengeForGKT(qt));
}
ZRCurrencyNumber ZRLVItem::GetGKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long first, long last) {
  // The amount is already converted when it is multiplied, so the quantity has no part in the
  // currency conversion.
  return TimesItemValues(GetEKTSumsPerCurrencyInKAWPerEvalIval(c, qt, currency, first, last), GetMengeForGKT(qt));
}
ZRCurrencyNumber ZRLVItem::GetGKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long interval) {
  return TimesItemValues(GetEKTSumsPerCurrencyInKAWPerEvalIval(c, qt, currency, interval), GetMengeForGKT(qt));
}

// Works on the item's undistributed EKT sum, without the interval tables. The quantity is the same
// as in the per-interval methods.
ZRExtendedNumber ZRLVItem::GetGKTSum(int c, MengenTyp qt) {
  return ZRExtendedNumber(ZRNumber(GetEKTSum(c, qt)) * GetMengeForGKT(qt));
}

// Gives the figure for one evaluation row, chosen by the row's type. With g 1000, h 200, factor
// 1.1, 10 percent and k 700, r is (1000 - 200) * 1.1 + 200 = 1080. Type 4 then gives 700, type 5
// gives 108, type 6 gives 808, type 7 gives 272, type 8 gives 1080 and type 9 gives 200.
ZRExtendedNumber ZRLVItem::GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int c, MengenTyp qt, long first, long last) {
  // Only c equal to 1 has such rows. The figures below are read with the fixed values 1 and 256,
  // so another c would otherwise get the numbers of calculation 1.
  if (!row || c != 1) return ZREmptyExtendedNumber;
  const ZRExtendedNumber g = GetGesamtPreisPerEvalIval(1, qt, first, last);
  const ZRNumber h = GetGesamtPreisPerEvalIval(256, qt, first, last);
  // The starting values apply when there is no LV or no basic data: a factor of one leaves g
  // unchanged in r, and p stays empty.
  ZRNumber f(1), p;
  if (ZRLV* lv = GetLv(0)) {
    if (ZRLVGrunddaten* gd = lv->GetLVGrunddaten()) {
      f = gd->GetFaktor();
      // A factor that was not entered must act as one. Left empty, it would not leave the price as
      // it is.
      f.EmptyToOne();
      // The rate is stored in percent and used as a fraction, so 10 becomes 0.1.
      p = gd->GetProzGeschk() / ZRNumber(100);
    }
  }
  // With a number as first argument this selects the overload without a row, so it is no
  // recursion.
  const ZRNumber k = GetGKTSumsPerEvalIval(1, qt, first, last);
  ZRExtendedNumber r = g;
  // The share h is taken out before the factor is applied and put back afterwards, so the factor
  // raises or lowers only the rest of the price.
  r = (ZRNumber(g) - h) * f + h;
  switch (row->GetTyp()) {
    case 4: return ZRExtendedNumber(k);
    case 5: return ZRExtendedNumber(ZRNumber(r) * p);
    case 6: return ZRExtendedNumber(ZRNumber(r) * p + k);
    case 7: {
      ZRNumber rp;
      // Raw values are multiplied here, so both are checked for emptiness first. If either is
      // empty, rp stays empty and only k is added to what is deducted. With both filled the result
      // is r less the figure of type 6.
      if (!ZRNumber(r).IsEmpty() && !p.IsEmpty()) rp = ZRNumber(ZRNumber(r).GetRawValue() * p.GetRawValue());
      ZRNumber inner = k;
      inner += rp;
      return ZRExtendedNumber(ZRNumber(r) - inner);
    }
    case 8: return r;
    case 9: return ZRExtendedNumber(h);
    default: return ZREmptyExtendedNumber;
  }
}

ZRExtendedNumber ZRLVItem::GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int c, MengenTyp qt, long interval) {
  // A single interval is treated as a range that starts and ends in it, which keeps the row rules
  // in one place.
  return GetGKTSumsPerEvalIval(row, c, qt, interval, interval);
}

// ---- per time-schedule item ---------------------------------------------------------------------------------------

ZRExtendedNumber ZRLVItem::GetPartOfKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts, long first, long last) {
  // The table is keyed by the pointer of the time-schedule item, so the very object it was filled
  // with has to be passed. An unknown or null ts is simply not found unless it was stored as a
  // key.
  return ZRExtendedNumber(RangeSum(Sub(GetAllTSItemsDistributedForKosten(c, qt), ts), first, last));
}
ZRExtendedNumber ZRLVItem::GetPartOfKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts, long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetAllTSItemsDistributedForKosten(c, qt), ts), interval));
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts,
                                                                 long first, long last) {
  return Currency(RangeSum(Sub(GetAllTSItemsDistributedForGesamtPreisVTW(c, qt), ts), first, last), KeyVTWOf(this));
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts,
                                                                 long interval) {
  return Currency(LookUpItemValues(Sub(GetAllTSItemsDistributedForGesamtPreisVTW(c, qt), ts), interval), KeyVTWOf(this));
}
ZRExtendedNumber ZRLVItem::GetGesamtPreisPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts, long first,
                                                              long last) {
  return ZRExtendedNumber(RangeSum(Sub(GetAllTSItemsDistributedForGesamtPreis(c, qt), ts), first, last));
}
ZRExtendedNumber ZRLVItem::GetGesamtPreisPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts,
                                                              long interval) {
  return ZRExtendedNumber(LookUpItemValues(Sub(GetAllTSItemsDistributedForGesamtPreis(c, qt), ts), interval));
}

// The base is always the cost for quantity type 1, whatever qt is asked for. A base of 200 and a
// part of 50 give 25. An empty or zero base gives an empty result, which avoids the division by
// zero. An empty part also stays empty and does not become 0 percent.
ZRNumber ZRLVItem::GetPercentageOfCompletionPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts) {
  const ZRNumber base = GetKostenPerTSItemBasedOnLEInputLevel(c, 1, ts);
  if (base.IsEmpty() || base.IsZero()) return {};
  const ZRNumber part = GetKostenPerTSItemBasedOnLEInputLevel(c, qt, ts);
  if (part.IsEmpty()) return {};
  return ZRNumber(part.GetRawValue() / base.GetRawValue() * 100.0);
}

// Without a valid date there is nothing to hold the task against, so the answer is true. A task
// without a valid end date cannot be judged and gives false. A task ending on or after the date
// passes, and only one that ended earlier has to be complete already.
bool ZRLVItem::IsTSItemCompletionPossible(ZRTimeScheduleItem* ts, int c, MengenTyp qt, const ZRDate& date) {
  if (!date.IsValid()) return true;
  if (!ts || !ts->GetEndDate().IsValid()) return false;
  if (ts->GetEndDate() >= date) return true;
  // The distance to 100 percent: 104 gives 4 and passes, 80 gives -20 and fails. The near-zero
  // test lets through a percentage that misses 100 only by the inexactness of the division.
  const ZRNumber d = GetPercentageOfCompletionPerTSItem(c, qt, ts) - ZRNumber(100);
  return d.IsNearZero(0) || d > ZRNumber(0);
}

int ZRLVItem::GetAllTSItemsCompletionNotPossible(int c, MengenTyp qt, const ZRDate& date, ZRLVTSItemTotals& result) {
  // The caller's table is emptied before any early return, so it never keeps entries of a previous
  // call. With an invalid date or no cost table the count returned is that of the emptied table.
  result.RemoveAll();
  ZRLVTSItemTotals* table = GetAllTSItemsForKostenBasedOnLEInputLevel(c, qt);
  if (!table || !date.IsValid()) return result.GetCount();
  for (int i = 0; i < table->GetCount(); ++i) {
    ZRTimeScheduleItem* ts = table->GetKeyAt(i);
    // A task ending exactly on the date is left out, in line with IsTSItemCompletionPossible,
    // which accepts such a task.
    if (!ts || !(ts->GetEndDate() < date)) continue;
    const ZRNumber percent = GetPercentageOfCompletionPerTSItem(c, qt, ts);
    // Without a cost base or a cost part there is no percentage, so the task is not listed as
    // incomplete.
    if (percent.IsEmpty()) continue;
    const ZRNumber d = percent - ZRNumber(100);
    // The same tolerance as in IsTSItemCompletionPossible, negated; the two should be changed
    // together. The percentage reached is stored, not the gap: a task at 80 is listed with 80.
    if (!d.IsNearZero(0) && !(d > ZRNumber(0))) result.SetAt(ts, percent);
  }
  return result.GetCount();
}

ZRExtendedNumber ZRLVItem::GetTotalOfPersonalRequirement(int c, MengenTyp qt, long first, long last) {
  if (last < first) return ZREmptyExtendedNumber;
  ZRNumber sum;
  if (ZRLVKostenIntervalTable* table = GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(c, qt)) {
    for (int i = 0; i < table->GetCount(); ++i) {
      const ZRLVKostenartKey& key = table->GetKeyAt(i);
      // Only entries whose key names a cost type and has no parent are added. With 8 under a key
      // without parent and 5 under one with a parent, the total is 8 and not 13. If no entry
      // qualifies, the sum stays as default-constructed.
      if (key.GetKostenart() && !key.GetParent()) sum += RangeSum(table->GetValueAt(i), first, last);
    }
  }
  return ZRExtendedNumber(sum);
}
ZRExtendedNumber ZRLVItem::GetTotalOfPersonalRequirement(int c, MengenTyp qt, long interval) {
  return GetTotalOfPersonalRequirement(c, qt, interval, interval);
}

namespace {
// Adds the range over every entry of the table. An entry without an interval table adds only the
// empty number from RangeSum, and a null table returns the sum as it started.
ZRNumber SumOverItems(ZRLVTSItemIntervalTable* table, long first, long last) {
  ZRNumber sum;
  if (!table) return sum;
  for (int i = 0; i < table->GetCount(); ++i) sum += RangeSum(table->GetValueAt(i), first, last);
  return sum;
}
// Looks up one item in a totals table, which holds plain numbers and no interval tables. That is
// why Sub and RangeSum are not used on this path.
ZRNumber TotalOf(ZRLVTSItemTotals* table, ZRTimeScheduleItem* ts) {
  if (!table) return {};
  const ZRNumber* v = table->FindValue(ts);
  return v ? *v : ZRNumber();
}
}  // namespace

ZRNumber ZRLVItem::GetPartOfKostenForAllTSItems(int c, MengenTyp qt, long first, long last) {
  return SumOverItems(GetAllTSItemsDistributedForKosten(c, qt), first, last);
}
ZRNumber ZRLVItem::GetPartOfKostenForAllTSItems(int c, MengenTyp qt, long interval) {
  return GetPartOfKostenForAllTSItems(c, qt, interval, interval);
}
ZRNumber ZRLVItem::GetKostenForAllTSItems(int c, MengenTyp qt) {
  ZRLVTSItemTotals* t = GetAllTSItemsForKosten(c, qt);
  return t ? t->SumValues() : ZRNumber();
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWForAllTSItemsPerEvalIval(int c, MengenTyp qt, long first, long last) {
  ZRLVTSItemIntervalTable* table = GetAllTSItemsDistributedForGesamtPreisVTW(c, qt);
  // Without a table neither amount nor currency is set. With one, the currency is attached even if
  // the sum is empty, because the number is built directly and not through Currency. Callers
  // should test the value and not the currency.
  if (!table) return {};
  return ZRCurrencyNumber(SumOverItems(table, first, last), KeyVTWOf(this));
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWForAllTSItemsPerEvalIval(int c, MengenTyp qt, long interval) {
  return GetGesamtPreisVTWForAllTSItemsPerEvalIval(c, qt, interval, interval);
}
ZRNumber ZRLVItem::GetGesamtPreisForAllTSItemsPerEvalIval(int c, MengenTyp qt, long first, long last) {
  return SumOverItems(GetAllTSItemsDistributedForGesamtPreis(c, qt), first, last);
}
ZRNumber ZRLVItem::GetGesamtPreisForAllTSItemsPerEvalIval(int c, MengenTyp qt, long interval) {
  return GetGesamtPreisForAllTSItemsPerEvalIval(c, qt, interval, interval);
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts) {
  return Currency(TotalOf(GetAllTSItemsForGesamtPreisVTW(c, qt), ts), KeyVTWOf(this));
}
ZRNumber ZRLVItem::GetGesamtPreisPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts) {
  return TotalOf(GetAllTSItemsForGesamtPreis(c, qt), ts);
}
ZRCurrencyNumber ZRLVItem::GetGesamtPreisVTWForAllTSItems(int c, MengenTyp qt) {
  ZRLVTSItemTotals* t = GetAllTSItemsForGesamtPreisVTW(c, qt);
  // Follows the rule of the per-interval method above: no table means no currency, and a table
  // that exists gives its sum the item's key.
  if (!t) return {};
  return ZRCurrencyNumber(t->SumValues(), KeyVTWOf(this));
}
ZRNumber ZRLVItem::GetGesamtPreisForAllTSItems(int c, MengenTyp qt) {
  ZRLVTSItemTotals* t = GetAllTSItemsForGesamtPreis(c, qt);
  return t ? t->SumValues() : ZRNumber();
}

// ---- distribution ---------------------------------------------------------------------------------------------------

ZRDistribution* ZRLVItem::GetDistribution(long kind, MengenTyp qt) {
  ZRLVItem* item = this;
  if (IsLVItemKostenAnsatz()) {
    // A cost estimate item carries no task of its own for this purpose; the task of its position
    // is used. Without a position there is nothing to distribute over.
    item = static_cast<ZRLVKostenAnsatzItem*>(this)->GetPosition();
    if (!item) return nullptr;
  }
  ZRTimeScheduleItem* ts = item->GetTsItemPtr();
  if (!ts) return nullptr;
  // Quantity type 9 has its own set of kinds: 2 becomes 5, 3 becomes 6 and any other becomes 4.
  // This has to happen before the LV is asked, since its stored distributions are looked up by the
  // mapped kind.
  if (qt == 9) kind = kind == 2 ? 5 : kind == 3 ? 6 : 4;
  if (ZRLV* lv = item->GetLv(0)) {
    // A task of another schedule than the LV's has days that are not the
    // LV's: nothing is spread over them.
    ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
    ZRBO* own = basics ? basics->GetTimeSchedulePtr() : nullptr;
    ZRTimeSchedule* theirs = ts->GetTimeSchedule();
    // Both pointers are compared as ZRBO, the type in which the basic data hands out its schedule.
    // The refusal applies only when both schedules are known; if either is null the search goes
    // on.
    if (own && theirs && static_cast<ZRBO*>(theirs) != own) return nullptr;
    // A distribution stored at the LV for this kind and task takes precedence over the one the
    // task supplies itself.
    if (ZRDistribution* stored = lv->GetDistribution(kind, ts)) return stored;
  }
  // Fallback when there is no LV or it has nothing stored. Kinds 2 and 3 have their own
  // distribution and every other kind gets the WD one.
  if (kind == 2) return ts->GetDistributionWHWD();
  if (kind == 3) return ts->GetDistributionWHperShiftWD();
  return ts->GetDistributionWD();
}

// ---- memory of the per-interval values ---------------------------------------------------------------------------------

void ZRLVItem::CalcAllocatedMemoryITL2() {
  // The figure is cleared before the text position test, so a text position always ends with 0 and
  // no old figure survives. The rest is worked out from below: children recompute and store their
  // own figure first, then the item adds them to its own. An item with 300 and children with 200
  // and 0 stores 500.
  SetAllocatedMemoryITL2(0);
  if (IsLVItemTextPosition()) return;
  long long total = 0;
  if (const ZRLVCalcValuesOfLVItem* calcs = GetCalcArray()) {
    // Goes through the whole calc array and not just the current calculation mode, because tables
    // of the other modes take up memory too.
    for (int i = 0; i < calcs->GetSize(); ++i)
      if (ZRLVCalcItem* c = calcs->GetAt(i)) {
        c->CalcAllocatedMemoryITL2();
        total += c->GetAllocatedMemoryITL2();
      }
  }
  auto addChildren = [&]() {
    for (int i = 0; i < GetNumChilds(); ++i)
      if (ZRLVItem* child = GetChildItemAt(i)) {
        child->CalcAllocatedMemoryITL2();
        const long long figure = child->GetAllocatedMemoryITL2();
        // Only positive figures are added, so a negative one from a child cannot reduce the total.
        if (figure > 0) total += figure;
      }
  };
  // Groups and roots count their children without further tests. For other items either the
  // children or the cost estimate tree is counted, never both. A cost estimate root adds nothing
  // beyond its own calc items here.
  if (IsLVItemGroup() || IsLVItemRoot() || IsLVItemMegaRoot()) {
    addChildren();
  } else if (!IsLVItemKostenAnsatzRoot()) {
    // Text positions do not count as children for this decision, so a position with nothing but
    // text positions below it still counts its cost estimate tree. When there are other children,
    // addChildren visits the text positions as well, and they add 0.
    if (HasChildsIgnoringTextpos()) {
      addChildren();
    } else if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(this)) {
      if (ZRLVKostenAnsatzItem* tree = service->GetRealKostenAnsatzTree()) {
        tree->CalcAllocatedMemoryITL2();
        const long long figure = tree->GetAllocatedMemoryITL2();
        if (figure > 0) total += figure;
      }
    }
  }
  SetAllocatedMemoryITL2(total);
}

// Takes the same way through the tree as CalcAllocatedMemoryITL2, and the two have to stay in
// step: a branch counted there but not visited here would keep its tables. The item's stored
// figure is not set here, so CalcAllocatedMemoryITL2 has to run again before it is read.
void ZRLVItem::FreeAllocatedMemoryITL2() {
  if (IsLVItemTextPosition()) return;
  if (const ZRLVCalcValuesOfLVItem* calcs = GetCalcArray()) {
    for (int i = 0; i < calcs->GetSize(); ++i)
      if (ZRLVCalcItem* c = calcs->GetAt(i)) c->FreeAllocatedMemoryITL2();
  }
  if (IsLVItemGroup() || IsLVItemRoot() || IsLVItemMegaRoot() || HasChildsIgnoringTextpos()) {
    for (int i = 0; i < GetNumChilds(); ++i)
      if (ZRLVItem* child = GetChildItemAt(i)) child->FreeAllocatedMemoryITL2();
  } else if (!IsLVItemKostenAnsatzRoot()) {
    // Reached only without children other than text positions. The cost estimate tree then frees
    // its own calc items and whatever it holds below.
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(this))
      if (ZRLVKostenAnsatzItem* tree = service->GetRealKostenAnsatzTree()) tree->FreeAllocatedMemoryITL2();
  }
}
