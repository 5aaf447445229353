/*
 * Presents the offer figures of one item for one award unit and one bidder as numbers and texts,
 * and writes changes back. Nothing is calculated twice here: getters hand the unit, the bidder and
 * the LV's quantity type to the subcontractor item, then adjust currency or status where needed.
 * Getters answer empty, zero or null when the item is missing or of the wrong kind, and setters do
 * nothing unless the item may be changed. The reference bidder for the delta figures is looked up
 * once and kept. The second half is a table that owns such adapters, filed by unit and item.
 */
#include "award/ZRVergabeAnsatzAdapter.h"

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "support/ZRException.h"
#include "support/ZRFastCast.h"
#include "support/ZRFormulaNumber.h"

namespace {

// Selectors passed as the first argument to the item's price and total methods. GetNuGPVTW and
// GetNuGPAAFVTW differ in nothing but this argument, so swapping a constant changes which figure a
// getter delivers.
constexpr int kIndexKAW = 1;
constexpr int kIndexGesamtVTW = 0x1000;
constexpr int kIndexAAFVTW = 0x4000;
// Given to results built from a plain ZRNumber, which brings no status of its own.
constexpr std::uint8_t kStatusPlain = 16;

ZRExtendedNumber AdapterNumber(const ZRNumber& value) {
  ZRExtendedNumber out(value);
  out.SetStatus(kStatusPlain);
  return out;
}

// Drops the currency but keeps the amount's own status, unlike AdapterNumber, which sets the fixed
// one.
ZRExtendedNumber AdapterNumberOf(const ZRExtendedCurrencyNumber& amount) {
  ZRExtendedNumber out(amount.GetValue());
  out.SetStatus(amount.GetStatus());
  return out;
}

}  // namespace

// ---- what the item is ----------------------------------------------------------------------------

unsigned char ZRVergabeAnsatzAdapter::QT() const {
  // Read anew on each call, so a changed quantity type of the LV shows in the next figure. Without
  // item or LV the type is 0.
  ZRLV* lv = m_item ? m_item->GetLv(0) : nullptr;
  return lv ? lv->GetMengenTyp() : 0;
}

// Null for an item of another kind. The getters below use this and Group() as their test of what
// the item is, so the result must be checked before use.
ZRLVNUPosition* ZRVergabeAnsatzAdapter::Position() const { return korvel::FastCast<ZRLVNUPosition*>(m_item); }

ZRLVNUGroup* ZRVergabeAnsatzAdapter::Group() const { return korvel::FastCast<ZRLVNUGroup*>(m_item); }

bool ZRVergabeAnsatzAdapter::IsRoot() const { return m_item && m_item->IsLVItemRoot(); }

bool ZRVergabeAnsatzAdapter::IsRealBidder() const { return m_bidder && m_bidder->IsReal(); }

// The gate of every setter. It includes the null test of the item, which the setters rely on when
// they cast and dereference it right afterwards.
bool ZRVergabeAnsatzAdapter::MayChange() const { return m_item && m_item->IsModifyAllowedGroupOrPosition(); }

// Finds the item's approach for the unit and bidder, for positions and groups only. Quantity and
// remark are read and written directly on it, while prices and factor go through the item.
ZRVergabeAnsatz* ZRVergabeAnsatzAdapter::Approach() const {
  if (!Position() && !Group()) return nullptr;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(m_item);
  // Needed only as an argument of the lookup; what it holds afterwards is not used.
  ZRVergabeAnsatz* parent = nullptr;
  return nu ? nu->GetVergabeAnsatz(m_unit, m_bidder, parent) : nullptr;
}

// ---- writes ------------------------------------------------------------------------------------------

void ZRVergabeAnsatzAdapter::SetNuEP(const ZRExtendedCurrencyNumber& value) {
  if (!MayChange()) return;
  static_cast<ZRLVNUItem*>(m_item)->SetNuEP(value, m_unit, m_bidder);
}

void ZRVergabeAnsatzAdapter::SetNuEPAngleichung(const ZRExtendedCurrencyNumber& value) {
  // Only positions take an alignment; for a group or another item the value is dropped without
  // notice.
  if (ZRLVNUPosition* pos = Position(); pos && MayChange()) pos->SetNuEPAngleichung(value, m_unit, m_bidder);
}

void ZRVergabeAnsatzAdapter::SetNuAAF(const ZRExtendedNumber& value) {
  if (!MayChange()) return;
  // Only the number travels: the status of the extended value is left behind when it is wrapped as
  // a formula number.
  static_cast<ZRLVNUItem*>(m_item)->SetNuAAF(ZRFormulaNumber(static_cast<const ZRNumber&>(value)), m_unit, m_bidder);
}

void ZRVergabeAnsatzAdapter::SetBieterMenge(const ZRNumber& value) {
  if (!MayChange()) return;
  // Without an approach for this unit and bidder the quantity is dropped silently.
  if (ZRVergabeAnsatz* approach = Approach()) approach->SetBieterMenge(value);
}

void ZRVergabeAnsatzAdapter::SetBemerkung(const ZRString& text) {
  if (!MayChange()) return;
  if (ZRVergabeAnsatz* approach = Approach()) approach->SetBemerkung(text);
}

// ---- values ---------------------------------------------------------------------------------------------

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuAAF() const {
  if (!m_item) return {};
  return AdapterNumber(static_cast<ZRLVNUItem*>(m_item)->GetNuAAF(m_unit, m_bidder));
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuEPmitAAF() const {
  // Groups answer empty, not zero, so a display can tell "no unit price" from a price of 0.
  if (!m_item || Group()) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuEPmitAAF(kIndexAAFVTW, QT(), m_unit, m_bidder);
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuEPeffektiv() const {
  if (!m_item || IsRoot()) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuEPeffektiv(kIndexKAW, QT(), m_unit, m_bidder);
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuEPGesamt() const {
  ZRLVNUPosition* pos = Position();
  return pos ? AdapterNumberOf(pos->GetNuEPGesamt(m_unit, m_bidder)) : ZRExtendedNumber();
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuGPVTW() const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuGP(kIndexGesamtVTW, QT(), m_unit, m_bidder);
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuGPAAFVTW() const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuGP(kIndexAAFVTW, QT(), m_unit, m_bidder);
}

// Takes the factor out of the total by division: a total of 1100 with factor 1.1 gives 1000.
ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuGPohneAAF() const {
  const ZRExtendedNumber total = GetNuGPAAFVTW();
  const ZRExtendedNumber factor = GetNuAAF();
  // An empty or zero factor would make the division meaningless, so the total goes back unchanged
  // with its own status. A divided total carries the plain status instead.
  if (factor.IsEmpty() || factor.IsZero() || total.IsEmpty()) return total;
  return AdapterNumber(static_cast<const ZRNumber&>(total) / static_cast<const ZRNumber&>(factor));
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuGP() const {
  if (!m_item) return {};
  auto* nu = static_cast<ZRLVNUItem*>(m_item);
  // At the root a real bidder's total is taken from GetNuEP, not GetNuGP. The currency is dropped
  // and the plain status replaces the one of the price. A missing or computed bidder takes the
  // ordinary path below.
  if (IsRealBidder() && IsRoot()) return AdapterNumber(nu->GetNuEP(kIndexKAW, QT(), m_unit, m_bidder).GetValue());
  return nu->GetNuGP(kIndexKAW, QT(), m_unit, m_bidder);
}

ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuEP() const {
  if (!m_item || Group()) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuEP(kIndexAAFVTW, QT(), m_unit, m_bidder);
}

ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuEPGesamtVTW() const {
  ZRLVNUPosition* pos = Position();
  return pos ? pos->GetNuEPGesamtVTW(m_unit, m_bidder) : ZRExtendedCurrencyNumber();
}

ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuEPAAFVTW() const {
  ZRLVNUPosition* pos = Position();
  return pos ? pos->GetNuEPAAFVTW(m_unit, m_bidder) : ZRExtendedCurrencyNumber();
}

// Takes one of three routes: a position answers its own alignment, the root asks the unit for the
// bidder's sum, and other items use their general method. The position test has to come first, as
// it leaves with its own result.
ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuEPAngleichung() const {
  if (!m_item) return {};
  if (ZRLVNUPosition* pos = Position()) return pos->GetNuEPAngleichung(m_unit, m_bidder);
  if (IsRoot()) {
    if (!m_unit) return {};
    const ZRExtendedNumber sum = m_unit->GetEPAngleichungsSummeProBieter(kIndexKAW, QT(), m_bidder);
    // The unit's sum is a number without currency, so the KAW key is added here and the status
    // copied by hand.
    ZRExtendedCurrencyNumber out(static_cast<const ZRNumber&>(sum), theCurrencyConversionManager.GetBOKeyKAW());
    out.SetStatus(sum.GetStatus());
    return out;
  }
  return static_cast<ZRLVNUItem*>(m_item)->GetNuEPAngleichung(m_unit, m_bidder);
}

// The alignment as a summable amount: where nothing is aligned the answer is 0 in KAW, whereas
// GetNuEPAngleichung can be empty. A group adds up its children, so KAW parts of 5, empty and -2
// give 3.
ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuAngleichungsAnteil() const {
  ZRCurrencyNumber result;
  bool any = false;
  if (ZRLVNUPosition* pos = Position()) {
    result = pos->GetNuEPAngleichung(m_unit, m_bidder);
    any = !result.IsEmpty();
  } else if (ZRLVNUGroup* group = Group()) {
    result = ZRCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
    for (int i = 0; i < group->GetNumChilds(); ++i) {
      auto* child = korvel::FastCast<ZRLVNUPosition*>(group->GetChildAt(i));
      // Only direct child positions count; a nested group is skipped and its positions are not
      // visited.
      if (!child) continue;
      const ZRExtendedCurrencyNumber part = child->GetNuEPAngleichung(m_unit, m_bidder);
      if (part.IsEmpty()) continue;
      result = theCurrencyConversionManager.AddInKAW(result, part, 0);
      any = true;
    }
  }
  if (!any || result.IsEmpty()) return ZRExtendedCurrencyNumber(ZRNumber(0), theCurrencyConversionManager.GetBOKeyKAW());
  return result;
}

// A position counts as 1 when it has an alignment and as 0 otherwise; a group supplies its own
// count. Without a unit a position gives 0.
ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuAnzAngleglichenerPositionen() const {
  if (ZRLVNUPosition* pos = Position()) {
    if (!m_unit) return ZRExtendedNumber(0);
    if (pos->GetNuEPAngleichung(m_unit, m_bidder).IsEmpty()) return ZRExtendedNumber(0);
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(pos->GetParent());
    const bool alternativeParent = parent && parent->IsAlternativ();
    // The mark is asked without unit and bidder. Only mark 7 under an alternative parent gives 0;
    // mark 7 under another parent, or another mark under an alternative one, still gives 1.
    const bool extraCosts = pos->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7;
    return ZRExtendedNumber(!extraCosts || !alternativeParent ? 1 : 0);
  }
  if (ZRLVNUGroup* group = Group()) return ZRExtendedNumber(group->GetAnzAngleglichenerPositionen(m_unit, m_bidder));
  return ZRExtendedNumber(0);
}

ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuAngebotsSumme() const {
  if (!m_item) return {};
  const ZRExtendedNumber total = static_cast<ZRLVNUItem*>(m_item)->GetNuGP(kIndexKAW, QT(), m_unit, m_bidder);
  // Only the number enters the conversion, so the status of the total does not reach the result.
  ZRCurrencyNumber kaw = theCurrencyConversionManager.ConvertToKAW(static_cast<const ZRNumber&>(total));
  kaw.SetCurrency(ZRString());
  return kaw;
}

// For groups only: the price less the bidder's conditions. A price of 1000 with conditions of 30
// gives 970, and an empty price gives -30.
ZRExtendedCurrencyNumber ZRVergabeAnsatzAdapter::GetNuVergabeSumme() const {
  if (!Group()) return {};
  ZRExtendedCurrencyNumber price = static_cast<ZRLVNUItem*>(m_item)->GetNuEP(kIndexKAW, QT(), m_unit, m_bidder);
  // Must stay ahead of the conditions: it also rules out a null bidder, which the next line
  // dereferences.
  if (!IsRealBidder()) return price;
  const ZRExtendedNumber conditions = m_bidder->GetGeneralienSum(kIndexKAW);
  if (conditions.IsEmpty()) return price;
  // An empty price counts as absent: the conditions alone, negated.
  ZRExtendedCurrencyNumber out(price.GetValue() - static_cast<const ZRNumber&>(conditions), price.GetCurrency());
  out.SetStatus(price.GetStatus());
  return out;
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetBieterRang() const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuBieterRangfolge(kIndexKAW, QT(), m_unit, m_bidder);
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuDeltaGPToRang(unsigned rank) const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuDeltaGPToRang(kIndexKAW, QT(), m_unit, m_bidder, rank);
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuDeltaProzentToRang(unsigned rank) const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuDeltaProzentToRang(kIndexKAW, QT(), m_unit, m_bidder, rank);
}

// The flag, not the pointer, tells whether the search was done, because null is a valid answer
// that should not be searched for again. While the flag is set, a change of unit or quantity type
// does not alter the result.
ZRVergabeBieter* ZRVergabeAnsatzAdapter::GetActBezugsVergabeBieter() const {
  if (m_referenceKnown) return m_reference;
  m_reference = nullptr;
  if (m_unit) {
    ZRPtrArray<ZRVergabeBieter*> references;
    m_unit->GetBezugsBieter(QT(), references);
    // The last entry wins: of three reference bidders the one at index 2 is taken, and an empty
    // list leaves null.
    if (references.GetSize() > 0) m_reference = references[references.GetSize() - 1];
  }
  m_referenceKnown = true;
  return m_reference;
}

// This and the two absolute deltas below measure against the same kept reference bidder, so they
// agree with each other. A null reference is passed on to the item as it is.
ZRExtendedNumber ZRVergabeAnsatzAdapter::GetNuDeltaProzent() const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuDeltaProzent(kIndexKAW, QT(), m_unit, m_bidder,
                                                             GetActBezugsVergabeBieter());
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetAbsolut() const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuDeltaEPmitAAF(kIndexKAW, QT(), m_unit, m_bidder,
                                                              GetActBezugsVergabeBieter());
}

ZRExtendedNumber ZRVergabeAnsatzAdapter::GetAbsolutGes() const {
  if (!m_item) return {};
  return static_cast<ZRLVNUItem*>(m_item)->GetNuDeltaGP(kIndexKAW, QT(), m_unit, m_bidder, GetActBezugsVergabeBieter());
}

ZRNumber ZRVergabeAnsatzAdapter::GetBieterMenge() const {
  ZRVergabeAnsatz* approach = Approach();
  return approach ? approach->GetBieterMenge() : ZRNumber();
}

ZRString ZRVergabeAnsatzAdapter::GetBemerkung() const {
  ZRVergabeAnsatz* approach = Approach();
  return approach ? approach->GetBemerkung() : ZRString();
}

// The mark of the position itself, hence the null unit and bidder in both calls. The text is still
// given only while a real bidder is set. GetKennzBieter follows the same two steps, index and then
// text, for the actual pair.
ZRString ZRVergabeAnsatzAdapter::GetKennzPos() const {
  ZRLVNUPosition* pos = Position();
  if (!pos || !IsRealBidder()) return {};
  ZRString text;
  pos->GetNuKennzeichenString(text, static_cast<int>(pos->GetNuKennzeichenIndex(nullptr, nullptr)), nullptr, nullptr);
  return text;
}

ZRString ZRVergabeAnsatzAdapter::GetKennzBieter() const {
  ZRLVNUPosition* pos = Position();
  if (!pos || !IsRealBidder() || !m_unit) return {};
  ZRString text;
  pos->GetNuKennzeichenString(text, static_cast<int>(pos->GetNuKennzeichenIndex(m_unit, m_bidder)), m_unit, m_bidder);
  return text;
}

// ---- the table of adapters -------------------------------------------------------------------------

ZRAEVergabeAnsatzAdapterSH::ZRAEVergabeAnsatzAdapterSH(ZRAEVergabeAnsatzAdapterSH&& other) noexcept {
  *this = std::move(other);
}

// Own adapters are deleted before the other table's pointers are taken over. The self test is
// essential, since ReleaseAll would otherwise destroy the very adapters to be kept.
ZRAEVergabeAnsatzAdapterSH& ZRAEVergabeAnsatzAdapterSH::operator=(ZRAEVergabeAnsatzAdapterSH&& other) noexcept {
  if (this == &other) return *this;
  ReleaseAll();
  m_aeAdapters = other.m_aeAdapters;
  m_itemAdapters = other.m_itemAdapters;
  // Ownership moves with the pointers: if the source kept its entries, both tables would delete
  // the same adapters.
  other.m_aeAdapters.RemoveAll();
  other.m_itemAdapters.RemoveAll();
  return *this;
}

// Takes ownership of the adapter and files it by the unit and item it has at this moment. Without
// item it goes to the table of units, otherwise to the item table of its unit. An earlier adapter
// under the same keys is deleted, so pointers to it must not be kept across this call.
void ZRAEVergabeAnsatzAdapterSH::Add(ZRVergabeAnsatzAdapter* adapter) {
  if (!adapter) return;
  ZRVergabeEinheit* unit = adapter->GetActiveVergabeEinheit();
  ZRLVLeistungsItem* item = adapter->GetActiveLvLeistItemPtr();
  auto replace = [adapter](ZRVergabeAnsatzAdapter*& slot) {
    // Adding the same adapter again must not delete the object that is about to be stored.
    if (slot != adapter) delete slot;
    slot = adapter;
  };
  if (!item) {
    if (ZRVergabeAnsatzAdapter** slot = m_aeAdapters.FindValue(unit))
      replace(*slot);
    else
      m_aeAdapters.SetAt(unit, adapter);
  }
  // The item table is made even for an adapter without item, so the unit is then known in both
  // tables, with an item count of 0.
  ItemTable* table = nullptr;
  if (ItemTable** found = m_itemAdapters.FindValue(unit)) {
    table = *found;
  } else {
    table = new ItemTable(8);
    m_itemAdapters.SetAt(unit, table);
  }
  if (item) {
    if (ZRVergabeAnsatzAdapter** slot = table->FindValue(item))
      replace(*slot);
    else
      table->SetAt(item, adapter);
  }
}

// Follows the split made by Add: a null item asks for the unit's own adapter, not for some item's.
// The table keeps ownership of what it returns.
ZRVergabeAnsatzAdapter* ZRAEVergabeAnsatzAdapterSH::GetAdapterAt(ZRVergabeEinheit* unit,
                                                                 ZRLVLeistungsItem* item) const {
  if (!unit) return nullptr;
  if (!item) {
    ZRVergabeAnsatzAdapter* const* found = m_aeAdapters.FindValue(unit);
    return found ? *found : nullptr;
  }
  ItemTable* const* table = m_itemAdapters.FindValue(unit);
  if (!table) return nullptr;
  ZRVergabeAnsatzAdapter* const* found = (*table)->FindValue(item);
  return found ? *found : nullptr;
}

// Answers the unit, not the adapter. With three units, 0 to 2 give a unit, 3 gives null and -1
// throws.
ZRVergabeEinheit* ZRAEVergabeAnsatzAdapterSH::GetAeAdapterAtIndex(int index) const {
  if (index < 0) throw ZRRangeException(0, m_aeAdapters.GetCount() - 1, index);
  if (index >= m_aeAdapters.GetCount()) return nullptr;
  return m_aeAdapters.GetKeyAt(index);
}

int ZRAEVergabeAnsatzAdapterSH::GetNumLVItems(ZRVergabeEinheit* unit) const {
  ItemTable* const* table = m_itemAdapters.FindValue(unit);
  return table ? (*table)->GetCount() : 0;
}

// Stricter than GetAeAdapterAtIndex: an index at or past the count throws too, so callers should
// stay below GetNumLVItems. An unknown unit answers null before the index is looked at.
ZRVergabeAnsatzAdapter* ZRAEVergabeAnsatzAdapterSH::GetLVItemAdapterAtIndex(ZRVergabeEinheit* unit, int index) const {
  ItemTable* const* table = m_itemAdapters.FindValue(unit);
  if (!table) return nullptr;
  if (index < 0 || index >= (*table)->GetCount()) throw ZRRangeException(0, (*table)->GetCount() - 1, index);
  return (*table)->GetValueAt(index);
}

// Adapters go first, then the item table that lists them, and the outer entries last, because each
// level is reached only through the one above. Both tables are left empty and can be filled again,
// as the move assignment does.
void ZRAEVergabeAnsatzAdapterSH::ReleaseAll() {
  for (int i = 0; i < m_aeAdapters.GetCount(); ++i) delete m_aeAdapters.GetValueAt(i);
  m_aeAdapters.RemoveAll();
  for (int i = 0; i < m_itemAdapters.GetCount(); ++i) {
    ItemTable* table = m_itemAdapters.GetValueAt(i);
    for (int k = 0; k < table->GetCount(); ++k) delete table->GetValueAt(k);
    delete table;
  }
  m_itemAdapters.RemoveAll();
}
