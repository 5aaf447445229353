// One row of the evaluations of previous values.

#include "lvkinds/ZRvorwertItem.h"

#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemLinks.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRDatabase.h"
#include "support/ZRException.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "support/ZRStringUtil.h"

namespace {

// Decides which values the rebuild leaves out; SetCosts applies it a second time to what remains
// after the subtraction.
bool VwRowSkipsValue(const ZRNumber& v) { return v.IsEmpty() || v.IsNearZero(0); }

// Guards the divisions by a row's quantity. When it answers false the callers differ: a total row
// hands out its value undivided, while the hours per unit come back empty.
bool VwQuantityDivides(const ZRNumber& quantity) { return !quantity.IsEmpty() && !quantity.IsZero(); }

// Steps 1 and 2 of the rebuild of a per-cost-type dictionary from a hash by
// cost-type key: each sub type its own value, each main type its first value
// less the values of its sub types.
void VwRebuildPerKostenart(const ZRLVKostenTable* hash, ZRvorwertKostenartDict& dict) {
  // Cleared before the null test, so handing over a null hash also empties the dictionary.
  dict.RemoveAll();
  if (!hash) return;
  for (const auto& pair : hash->GetPairs()) {
    const ZRNumber& v = pair.value;
    if (VwRowSkipsValue(v)) continue;
    ZRKostenart* sub = pair.key.GetKostenart();
    ZRKostenart* parent = pair.key.GetParent();
    // A sub type can occur under several keys, for instance once per currency; its values add up
    // here.
    if (sub) {
      if (ZRNumber* there = dict.FindValue(sub)) *there = *there + v;
      else dict.SetAt(sub, v);
    }
    // With a main-type entry of 100 followed by a sub-type entry of 30, the dictionary ends with
    // 70 for the main type and 30 for the sub type. This needs the main type's own entry to come
    // before those of its sub types in GetPairs, because whichever entry comes first sets the
    // starting value. A further main-type entry has no sub type and changes nothing.
    if (parent) {
      ZRNumber* there = dict.FindValue(parent);
      if (!there) dict.SetAt(parent, v);
      else if (sub && dict.FindValue(sub)) *dict.FindValue(parent) = *dict.FindValue(parent) - v;
    }
  }
}

// Empty both without a table and for an interval the table lacks, so a caller can tell "no value"
// from a stored zero.
ZRExtendedNumber VwIntervalValue(const ZRLVIntervalTable* hash, long interval) {
  if (!hash) return {};
  const ZRNumber* v = hash->FindValue(interval);
  return v ? ZRExtendedNumber(*v) : ZRExtendedNumber();
}

ZRExtendedNumber VwIntervalSum(const ZRLVIntervalTable* hash, long first, long last) {
  if (!hash) return {};
  return ZRExtendedNumber(hash->SumRange(first, last));
}

// Takes the pointer by reference because the row's table is created only when there is something
// to add. A null argument leaves a missing table missing, and the getters then keep answering
// empty. Repeated calls accumulate: 5 and then 2 for the same interval give 7.
void VwAddIntervals(ZRLVIntervalTable*& own, const ZRLVIntervalTable* added) {
  if (!added) return;
  if (!own) own = new ZRLVIntervalTable(8);
  own->AddAll(*added);
}

}  // namespace

ZRvorwertItem::ZRvorwertItem() = default;

ZRvorwertItem::~ZRvorwertItem() {
  // The watch holds a raw pointer to this row, so it has to be withdrawn before the row is gone;
  // otherwise ItemGone could be called on freed memory.
  korvel::itemlinks::Unwatch(m_item, this);
  delete m_costs;
  delete m_hours;
  delete m_kasMengen;
  delete m_costsProCurrency;
  delete m_quantityPerInterval;
  delete m_ektSumsPerInterval;
  // The outer table holds plain pointers, so the inner tables are deleted one by one before it.
  // The distributed costs and the two share tables are not deleted here, since they belong to
  // their giver.
  if (m_costsPerCurrencyPerInterval) {
    for (const auto& pair : m_costsPerCurrencyPerInterval->GetPairs()) delete pair.value;
    delete m_costsPerCurrencyPerInterval;
  }
}

// ---- the row's item ---------------------------------------------------------------------------

void ZRvorwertItem::SetItemPtr(ZRLVLeistungsItem* item) {
  // Forgets the remembered key even when the pointer stays the same. After the item has gone
  // m_item is null, so SetItemPtr(nullptr) returns early below; without this reset Item() would
  // still load the old item again.
  m_itemKey = korvel::pid::Null();
  m_itemDbIdx = -1;
  if (item == m_item) return;
  korvel::itemlinks::Unwatch(m_item, this);
  m_item = item;
  korvel::itemlinks::Watch(m_item, this, &ZRvorwertItem::ItemGone);
}

// Called through the watch when an item goes. The item must still be readable at this point, as
// its key and database index are taken from it. If the row does not stay, no key is kept and
// nothing will be loaded later.
void ZRvorwertItem::ItemGone(void* row, const ZRPersistent* item, bool rowStays) {
  auto* self = static_cast<ZRvorwertItem*>(row);
  // A notice about an item the row no longer holds must not clear the present one.
  if (self->m_item != item) return;
  self->m_item = nullptr;
  if (rowStays) {
    self->m_itemKey = item->GetObjId();
    self->m_itemDbIdx = item->GetDbIdx();
  }
}

// Returns the held item, or loads it once by the key ItemGone left behind. Being const, it changes
// the row through the mutable pointer and a const_cast, so even a plain getter may trigger a
// database read. An unavailable database, a failed load and an object of another class all end as
// a row without item.
ZRLVLeistungsItem* ZRvorwertItem::Item() const {
  if (m_item || korvel::pid::IsNull(m_itemKey)) return m_item;
  ZRDatabase* db = theDatabaseManager.SafeGetDatabase(m_itemDbIdx);
  ZRLVLeistungsItem* item = nullptr;
  try {
    item = db ? dynamic_cast<ZRLVLeistungsItem*>(db->LoadObject(m_itemKey, ZRLVLeistungsItem::GetThisClass()))
              : nullptr;
  } catch (const ZRException&) {
    item = nullptr;  // a row that cannot be read answers as a row without item
  }
  auto* self = const_cast<ZRvorwertItem*>(this);
  // Found or not, the key is asked once: a row that is gone stays gone.
  self->m_itemKey = korvel::pid::Null();
  if (!item) return nullptr;
  m_item = item;
  // The reloaded item is watched like one set by SetItemPtr, so if it goes as well, its key is
  // remembered anew and the next access can load it again.
  korvel::itemlinks::Watch(m_item, self, &ZRvorwertItem::ItemGone);
  return m_item;
}

// ---- taken-over hashes ------------------------------------------------------------------------

void ZRvorwertItem::SetCosts(ZRLVKostenTable* costs) {
  // Ownership passes to the row, so the caller must not delete the hash afterwards. Passing the
  // hash already held keeps it and just rebuilds the dictionary, which is needed after its
  // contents have changed, as the dictionary does not follow the hash by itself.
  if (costs != m_costs) delete m_costs;
  m_costs = costs;
  VwRebuildPerKostenart(m_costs, m_kostenProKostenart);
  // The rebuild skips small input values, but the subtraction can create new ones: a main type of
  // 100 whose sub types make up 100 ends at zero and is dropped here.
  m_kostenProKostenart.RemoveIf([](const ZRNumber& v) { return VwRowSkipsValue(v); });
}

void ZRvorwertItem::SetQuantities(ZRLVKostenTable* hours) {
  if (hours != m_hours) delete m_hours;
  m_hours = hours;
}

void ZRvorwertItem::SetKASMengen(ZRLVKostenTable* quantities) {
  if (quantities != m_kasMengen) delete m_kasMengen;
  m_kasMengen = quantities;
  // Unlike in SetCosts there is no second sweep, so a main type used up by its sub types stays in
  // this dictionary with its remainder.
  VwRebuildPerKostenart(m_kasMengen, m_kasMengenProKostenart);
}

void ZRvorwertItem::SetCostsProCurrency(ZRLVKostenTable* costs) {
  if (costs != m_costsProCurrency) delete m_costsProCurrency;
  m_costsProCurrency = costs;
}

// ---- by row type ------------------------------------------------------------------------------

ZRNumber ZRvorwertItem::GetMenge() const { return m_typ == ITEM || m_typ == GROUP ? m_menge : ZRNumber(); }

// Like GetMenge, empty on divided and total rows. On a total row m_menge is still in use, as the
// divisor in LookUpMainType and GetEkt.
ZRNumber ZRvorwertItem::GetLvVaMenge() const { return m_typ == ITEM || m_typ == GROUP ? m_lvVaMenge : ZRNumber(); }

ZRString ZRvorwertItem::GetOrdnungsZahl() const {
  // The row type is tested before Item() is called, so divided and total rows never cause the item
  // to be loaded.
  ZRLVLeistungsItem* item = m_typ == DIVIDED || m_typ == TOTAL ? nullptr : Item();
  if (!item) return ZRString();
  return item->GetOrdnungsZahl();
}

ZRString ZRvorwertItem::GetEinheit() const {
  ZRLVLeistungsItem* item = m_typ == DIVIDED || m_typ == TOTAL ? nullptr : Item();
  if (!item) return ZRString();
  ZRUnit* unit = item->GetEinheit();
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRvorwertItem::GetBezeichnung() const {
  ZRLVLeistungsItem* item = m_typ == DIVIDED || m_typ == TOTAL ? nullptr : Item();
  if (!item) return ZRString();
  if (m_typ == GROUP) return LoadResourceString(3538) + item->GetKurzText();
  return item->GetKurzTextANSI();
}

// Looks up the key that has the cost type as main type, no sub type and no currency text. A total
// row stores sums over its items and divides on reading: costs of 500 with a quantity of 20 answer
// 25. Divided rows are not divided again, so their hashes must already hold the divided values.
ZRNumber ZRvorwertItem::LookUpMainType(const ZRLVKostenTable* hash, ZRKostenart* kostenart) const {
  if (!hash || !kostenart || m_typ < ITEM || m_typ > TOTAL) return ZRNumber();
  const ZRExtendedNumber* v = hash->FindValue(ZRLVKostenartKey(kostenart, nullptr, ZRString()));
  if (!v) return ZRNumber();
  if (m_typ == TOTAL && VwQuantityDivides(m_menge)) return ZRNumber(*v) / m_menge;
  return ZRNumber(*v);
}

ZRNumber ZRvorwertItem::GetKosten(ZRKostenart* kostenart) const { return LookUpMainType(m_costs, kostenart); }

// Reads the hash given to SetQuantities, not the row's quantity that the overload without argument
// returns; on a total row the result is therefore per unit.
ZRNumber ZRvorwertItem::GetMenge(ZRKostenart* kostenart) const { return LookUpMainType(m_hours, kostenart); }

// Narrower than GetMenge for the same cost type: divided and total rows, and rows whose item
// cannot be found, answer empty.
ZRNumber ZRvorwertItem::GetStunden(ZRKostenart* kostenart) const {
  if ((m_typ != ITEM && m_typ != GROUP) || !Item()) return ZRNumber();
  return GetMenge(kostenart);
}

// Only for item rows: 12 hours with a quantity of 4 give 3. The other types answer empty.
ZRNumber ZRvorwertItem::GetStundenProEinheit(ZRKostenart* kostenart) const {
  if (m_typ != ITEM || !Item() || !VwQuantityDivides(m_menge)) return ZRNumber();
  const ZRNumber hours = GetMenge(kostenart);
  return hours.IsEmpty() ? ZRNumber() : hours / m_menge;
}

ZRNumber ZRvorwertItem::GetEkt() const {
  ZRNumber sum;
  if (m_costs) {
    for (const auto& pair : m_costs->GetPairs()) {
      ZRKostenart* parent = pair.key.GetParent();
      // Entries with a sub type are passed over because the main type's entry already includes
      // them, as the subtraction in VwRebuildPerKostenart shows; adding both would count them
      // twice.
      if (pair.key.GetKostenart() || !parent || !parent->IsHauptkostenart()) continue;
      sum += pair.value;
    }
  }
  if (m_typ == TOTAL && !sum.IsEmpty() && VwQuantityDivides(m_menge)) sum = sum / m_menge;
  return sum;
}

// ---- the item's own fields: a row without item answers empty ---------------------------------

ZRDate ZRvorwertItem::GetAktDatum() const { return Item() ? Item()->GetAktDatum() : ZRDate(); }
// In these getters the first Item() call does any loading, and the second then finds the pointer
// held.
ZRString ZRvorwertItem::GetLifNr() const { return Item() ? Item()->GetLieferantenNr() : ZRString(); }
ZRString ZRvorwertItem::GetLifName() const { return Item() ? Item()->GetLieferantenName() : ZRString(); }
ZRString ZRvorwertItem::GetLifArtNr() const { return Item() ? Item()->GetLieferantenArtNr() : ZRString(); }
ZRString ZRvorwertItem::GetEAN() const { return Item() ? Item()->GetEANNr() : ZRString(); }
ZRString ZRvorwertItem::GetDNTexte() const { return Item() ? Item()->GetDINText() : ZRString(); }
ZRString ZRvorwertItem::GetSapWgr() const { return Item() ? Item()->GetSapWG() : ZRString(); }
ZRString ZRvorwertItem::GetSapMatNr() const { return Item() ? Item()->GetSapMatNr() : ZRString(); }
ZRString ZRvorwertItem::GetBukrsWerk() const { return Item() ? Item()->GetBukrWerkLgort() : ZRString(); }
// Answers 0 both for a row without item and for an item whose own value is unset, so the two
// cannot be told apart here.
int ZRvorwertItem::GetAbgleich() const { return Item() && Item()->GetAbgleich() ? 1 : 0; }

// ---- values per evaluation interval ----------------------------------------------------------

ZRExtendedNumber ZRvorwertItem::GetQuantityPerEvalIval(long first, long last) const {
  return VwIntervalSum(m_quantityPerInterval, first, last);
}
ZRExtendedNumber ZRvorwertItem::GetQuantityPerEvalIval(long interval) const {
  return VwIntervalValue(m_quantityPerInterval, interval);
}
ZRExtendedNumber ZRvorwertItem::GetEKTSumsPerEvalIval(long first, long last) const {
  return VwIntervalSum(m_ektSumsPerInterval, first, last);
}
ZRExtendedNumber ZRvorwertItem::GetEKTSumsPerEvalIval(long interval) const {
  return VwIntervalValue(m_ektSumsPerInterval, interval);
}
ZRExtendedNumber ZRvorwertItem::GetEKTSumsPartOfWDPerEvalIval(long first, long last) const {
  return VwIntervalSum(m_ektPartOfWD, first, last);
}
ZRExtendedNumber ZRvorwertItem::GetEKTSumsPartOfWDPerEvalIval(long interval) const {
  return VwIntervalValue(m_ektPartOfWD, interval);
}
ZRExtendedNumber ZRvorwertItem::GetEKTSumsPartOfWHWDPerEvalIval(long first, long last) const {
  return VwIntervalSum(m_ektPartOfWHWD, first, last);
}
ZRExtendedNumber ZRvorwertItem::GetEKTSumsPartOfWHWDPerEvalIval(long interval) const {
  return VwIntervalValue(m_ektPartOfWHWD, interval);
}

void ZRvorwertItem::SetDistributedQuantity(const ZRLVIntervalTable* quantities) {
  VwAddIntervals(m_quantityPerInterval, quantities);
}

void ZRvorwertItem::SetDistributedEKTSums(const ZRLVIntervalTable* sums) { VwAddIntervals(m_ektSumsPerInterval, sums); }

// Merges the given tables into the row's own, key by key. The inner tables are copied, never
// adopted, because the destructor deletes them while the argument stays the caller's.
void ZRvorwertItem::SetDistributedCostsPerCurrency(const ZRLVKostenIntervalTable* costs) {
  if (!costs) return;
  if (!m_costsPerCurrencyPerInterval) m_costsPerCurrencyPerInterval = new ZRLVKostenIntervalTable(8);
  for (const auto& pair : costs->GetPairs()) {
    ZRLVIntervalTable** own = m_costsPerCurrencyPerInterval->FindValue(pair.key);
    if (own) {
      VwAddIntervals(*own, pair.value);
      continue;
    }
    // The copy is entered even when the given inner table is null, so the key is known to the row,
    // though with no values.
    auto* copy = new ZRLVIntervalTable(8);
    if (pair.value) copy->AddAll(*pair.value);
    m_costsPerCurrencyPerInterval->SetAt(pair.key, copy);
  }
}

// The per-currency totals sit under keys with neither main nor sub type; entries that carry a cost
// type are not found this way.
const ZRLVIntervalTable* ZRvorwertItem::CurrencyIntervals(const ZRString& currency) const {
  if (!m_costsPerCurrencyPerInterval) return nullptr;
  ZRLVIntervalTable* const* inner = m_costsPerCurrencyPerInterval->FindValue(ZRLVKostenartKey(nullptr, nullptr, currency));
  return inner ? *inner : nullptr;
}

// If the currency is known but the interval has no value, the result is empty and carries no
// currency code; the range overload sets the code as soon as the currency has an entry.
ZRCurrencyNumber ZRvorwertItem::GetEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long interval) const {
  const ZRLVIntervalTable* inner = CurrencyIntervals(currency);
  const ZRNumber* v = inner ? inner->FindValue(interval) : nullptr;
  return v ? ZRCurrencyNumber(*v, currency) : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRvorwertItem::GetEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long first,
                                                                 long last) const {
  const ZRLVIntervalTable* inner = CurrencyIntervals(currency);
  return inner ? ZRCurrencyNumber(inner->SumRange(first, last), currency) : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRvorwertItem::GetEKTSumsPerCurrencyInKAWPerEvalIval(const ZRString& currency, long interval) const {
  return theCurrencyConversionManager.ConvertToKAW(GetEKTSumsPerCurrencyPerEvalIval(currency, interval));
}

// Sums in the original currency first and converts the total once, rather than converting interval
// by interval.
ZRCurrencyNumber ZRvorwertItem::GetEKTSumsPerCurrencyInKAWPerEvalIval(const ZRString& currency, long first,
                                                                      long last) const {
  return theCurrencyConversionManager.ConvertToKAW(GetEKTSumsPerCurrencyPerEvalIval(currency, first, last));
}

bool ZRvorwertItem::HasEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long interval) const {
  return !GetEKTSumsPerCurrencyPerEvalIval(currency, interval).IsEmpty();
}

bool ZRvorwertItem::HasEKTSumsPerCurrencyPerEvalIval(const ZRString& currency, long first, long last) const {
  return !GetEKTSumsPerCurrencyPerEvalIval(currency, first, last).IsEmpty();
}

// Lists just the keys without cost types, the same ones CurrencyIntervals looks up, so each
// currency returned can be passed to the per-currency getters.
std::vector<ZRString> ZRvorwertItem::GetCurrenciesOfEKTSums() const {
  std::vector<ZRString> out;
  if (!m_costsPerCurrencyPerInterval) return out;
  for (const auto& pair : m_costsPerCurrencyPerInterval->GetPairs())
    if (!pair.key.GetKostenart() && !pair.key.GetParent()) out.push_back(pair.key.GetCurrencyStr());
  return out;
}
