/*
 * Picks the highest-valued positions of an LV until their sum passes a percentage of the LV total.
 * A run goes through LoadPositions, which resets the object, resolves a bidder where one is
 * needed, reads the LV total, derives the limit, walks the item tree for candidates, ranks them
 * and takes them from the top. Candidates and their values sit in two parallel vectors, and the
 * chosen leading part is copied to m_keys, which the accessors read. Settings are read through the
 * LV's option object, so they follow its current state. NachSortPositions works on the finished
 * selection and only changes its order.
 */
#include "evaluation/ZRLVSchwerpunktPosArray.h"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "evaluation/ZRLVSchwerpunktPosOption.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRCollectionRules.h"
#include "support/ZRException.h"

namespace {


// Zero amount in the currency of the given sum, so that resetting a reused array does not lose the
// currency its sums are kept in.
ZRCurrencyNumber SchwerpunktZeroKeepingCode(const ZRCurrencyNumber& sum) {
  return ZRCurrencyNumber(ZRNumber(0), sum.GetCurrency());
}

// Variant positions carry "V" in flag 22.
bool SchwerpunktIsVariantFlag(ZRLVLeistungsItem* item) { return item->GetFlag(22) == 'V'; }

}  // namespace

ZRLVSchwerpunktPosArray::ZRLVSchwerpunktPosArray() = default;
// Memberwise copy: the copy refers to the same LV, tree, unit and bidder as the source, so it is
// valid only as long as they are.
ZRLVSchwerpunktPosArray::ZRLVSchwerpunktPosArray(const ZRLVSchwerpunktPosArray& other) = default;
ZRLVSchwerpunktPosArray& ZRLVSchwerpunktPosArray::operator=(const ZRLVSchwerpunktPosArray& other) = default;
ZRLVSchwerpunktPosArray::~ZRLVSchwerpunktPosArray() {
  m_keys.RemoveAll();
}

// Looked up on each call rather than kept, and null without an LV or its base data; the forwarders
// below turn that null into a neutral value.
ZRLVSchwerpunktPosOption* ZRLVSchwerpunktPosArray::Option() const {
  if (!m_lv) return nullptr;
  ZRLVGrunddaten* gd = m_lv->GetLVGrunddaten();
  return gd ? &gd->SPosOption() : nullptr;
}

void ZRLVSchwerpunktPosArray::Init(ZRLV* lv) {
  m_lv = lv;
  m_tree = nullptr;
  if (m_lv && m_lv->GetLVGrunddaten()) m_tree = m_lv->GetLVItemTree();
  m_all.clear();
  m_values.clear();
  m_keys.RemoveAll();
  m_count = 0;
  m_arraySumGP = SchwerpunktZeroKeepingCode(m_arraySumGP);
  m_arraySumGKT = SchwerpunktZeroKeepingCode(m_arraySumGKT);
  // Must be cleared before GetLVSummen runs: while this flag is set, that method does not read the
  // totals of an ordinary LV again.
  if (ZRLVSchwerpunktPosOption* o = Option()) o->SetFilterFromSP(false);
}

// ---- forwarders ---------------------------------------------------------------------------------

int ZRLVSchwerpunktPosArray::GetErmittlungsModus() const {
  ZRLVSchwerpunktPosOption* o = Option();
  return o ? o->GetErmittlungsModus() : 0;
}
int ZRLVSchwerpunktPosArray::GetNachSortierungsModus() const {
  ZRLVSchwerpunktPosOption* o = Option();
  return o ? o->GetNachSortierung() : 0;
}
double ZRLVSchwerpunktPosArray::GetGrenzProzentGP() const {
  ZRLVSchwerpunktPosOption* o = Option();
  // Without an option both limits fall back to 80 percent, while the mode and number getters fall
  // back to 0.
  return o ? o->GetGrenzProzentGP() : 80.0;
}
double ZRLVSchwerpunktPosArray::GetGrenzProzentGKT() const {
  ZRLVSchwerpunktPosOption* o = Option();
  return o ? o->GetGrenzProzentGKT() : 80.0;
}
int ZRLVSchwerpunktPosArray::IsLVzuFiltern() const {
  ZRLVSchwerpunktPosOption* o = Option();
  return o ? o->IsLVzuFiltern() : 0;
}
ZRString ZRLVSchwerpunktPosArray::GetAEStr() const {
  ZRLVSchwerpunktPosOption* o = Option();
  return o ? o->GetAEStr() : ZRString();
}
int ZRLVSchwerpunktPosArray::GetBieterNummer() const {
  ZRLVSchwerpunktPosOption* o = Option();
  return o ? o->GetBieterNummer() : 0;
}
void ZRLVSchwerpunktPosArray::SetErmittlungsModus(bool mode) {
  // The bool limits what can be set here to mode 0 (prices) or 1 (costs).
  if (ZRLVSchwerpunktPosOption* o = Option()) o->SetErmittlungsModus(mode ? 1 : 0);
}
void ZRLVSchwerpunktPosArray::SetNachSortierungsModus(int mode) {
  if (ZRLVSchwerpunktPosOption* o = Option()) o->SetNachSortierung(mode);
}

ZRNumber ZRLVSchwerpunktPosArray::GetGrenzProzent() const {
  return ZRNumber(GetErmittlungsModus() == 0 ? GetGrenzProzentGP() : GetGrenzProzentGKT());
}

ZRLVLeistungsItem* ZRLVSchwerpunktPosArray::GetAt(long i) {
  // The long index is checked against both the count and the real array size before it is narrowed
  // to int for the access.
  if (i < 0 || i >= m_count || i >= m_keys.GetSize())
    RaiseRangeError(0, static_cast<int>(m_count) - 1, static_cast<int>(i), "ZRPtrArray", ZRRES_COLL_GET);
  return m_keys.GetAt(static_cast<int>(i));
}

// ---- selection ----------------------------------------------------------------------------------

ZRNumber ZRLVSchwerpunktPosArray::SelectionValue(ZRLVLeistungsItem* item) {
  // The quantity type comes from the item's own LV, then from the loaded one, and is 0 if neither
  // is there.
  ZRLV* lv = item->GetLv();
  const unsigned char qt = lv ? lv->GetMengenTyp() : (m_lv ? m_lv->GetMengenTyp() : 0);
  // Tested before the mode, so a subcontractor LV answers the bidder's price in either mode. It
  // needs m_unit and m_bidder from FindBieterPointer.
  if (m_lv && m_lv->IsNachUnternehmerLV()) return item->GetNuGP(1, qt, m_unit, m_bidder);
  if (GetErmittlungsModus() == 0) {
    auto* position = dynamic_cast<ZRLVPosition*>(item);
    ZRNumber price = position ? position->GetGesamtPreisInclAllAAF(1, qt) : ZRNumber();
    ZRNumber factor(1);
    item->GetGesamtAAF(factor);
    // An item that is no ZRLVPosition has an empty price and so an empty value. Otherwise a price
    // of 200 with a factor of 1.1 gives 220. GetAllPositions computes the same product for its
    // candidates, so a change to the formula belongs in both places.
    if (price.IsEmpty() || factor.IsEmpty()) return {};
    return ZRNumber::FromRaw(price.GetRawValue() * factor.GetRawValue());
  }
  return item->GetEKTGesamtSum(1, qt);
}

void ZRLVSchwerpunktPosArray::GetLVSummen() {
  ZRLVSchwerpunktPosOption* o = Option();
  ZRLVLeistungsItem* root = m_tree ? m_tree->GetRootItem() : nullptr;
  const unsigned char qt = m_lv ? m_lv->GetMengenTyp() : 0;
  if (m_lv && m_lv->IsNachUnternehmerLV()) {
    // The bidder's total goes into the GP sum whatever the mode is; LoadPositions picks that sum
    // for its limit in the same way.
    if (root) m_lvSumGP = theCurrencyConversionManager.ConvertToKAW(root->GetNuEP(1, qt, m_unit, m_bidder)).GetValue();
  } else if (!(o && o->IsFilterFromSP()) && root) {
    if (GetErmittlungsModus() == 0)
      m_lvSumGP = root->GetGesamtPreis(1, qt);
    else
      m_lvSumGKT = root->GetEKTGesamtSum(1, qt);
  }
  // Set only after the totals have been read, so they describe the LV before the key position
  // filter. A second call without Init in between keeps the totals of an ordinary LV as they are.
  if (o && o->IsLVzuFiltern()) o->SetFilterFromSP(true);
}

// Settles on the first active unit; later ones are not looked at. False means that there is no
// active unit or that it has no bidders, and LoadPositions then ends with an empty selection.
bool ZRLVSchwerpunktPosArray::FindBieterPointer() {
  m_unit = nullptr;
  m_bidder = nullptr;
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(m_lv);
  if (!nu) return false;
  ZRPtrArray<ZRVergabeEinheit*> units;
  nu->GetVergabeEinheiten(units, true);
  for (int u = 0; u < units.GetSize(); ++u) {
    ZRVergabeEinheit* unit = units.GetAt(u);
    if (!unit || !unit->IsActive()) continue;
    m_unit = unit;
    // Computed ideal, average, maximum, the real bidders by name, then own
    // costing and GdV (the latter only in the order phase).
    ZRPtrArray<ZRVergabeBieter*> bidders;
    unit->GetBieter(bidders, NuBieterAll, 1, 0);
    unit->GetBieter(bidders, NuBieterKalkuliert, 1);
    // The first entry is the default, used when the option names another unit or its number is out
    // of range.
    if (bidders.GetSize() > 0) m_bidder = bidders.GetAt(0);
    if (unit->GetKurzBez() == GetAEStr()) {
      // The number is a zero-based index into the list built above, so 2 means the third entry.
      // The order of the two GetBieter calls therefore decides which bidder a stored number
      // selects.
      const int wanted = GetBieterNummer();
      if (wanted >= 0 && wanted < bidders.GetSize()) {
        m_bidder = bidders.GetAt(wanted);
        return true;
      }
    }
    break;
  }
  return m_unit != nullptr && m_bidder != nullptr;
}

ZRExtendedNumber ZRLVSchwerpunktPosArray::GetNUGesamtAAFohneBieterAAF(ZRLVLeistungsItem* item) {
  ZRNumber product;
  if (!item) return {};
  for (ZRLVItem* level = item->GetParentItem(); level && !level->IsRoot(); level = level->GetParentItem()) {
    const ZRNumber f = level->GetNuAAF(m_unit, m_bidder);
    if (f.IsEmpty()) continue;
    // The first factor found is taken as it is because the product starts empty. Levels with 1.1,
    // empty and 1.05 give 1.155.
    product = product.IsEmpty() ? f : ZRNumber::FromRaw(product.GetRawValue() * f.GetRawValue());
  }
  return ZRExtendedNumber(product);
}

void ZRLVSchwerpunktPosArray::AddCandidate(ZRLVLeistungsItem* item, const ZRNumber& value) {
  // Both vectors grow together: m_values[i] is the value of m_all[i], and any reordering has to
  // move both.
  m_all.push_back(item);
  m_values.push_back(value);
}

// Walks groups and the root recursively and tests each position below them. It uses m_lv
// unchecked, so Init must have been given an LV. In a mode other than 0 or 1 nothing is collected.
void ZRLVSchwerpunktPosArray::GetAllPositions(ZRLVItem* item) {
  if (!item) return;
  if (item->IsLVItemGroup() || item->IsRoot()) {
    for (int i = 0; i < item->GetNumChilds(); ++i) GetAllPositions(item->GetChildItemAt(i));
    return;
  }
  if (!item->IsLVItemPosition()) return;
  auto* pos = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!pos) return;
  ZRLV* lv = m_lv;
  const int mode = GetErmittlungsModus();
  const unsigned char qt = lv->GetMengenTyp();
  ZRLVCalculations* calcs = lv->GetLVCalculations();
  const int order = lv->IsAuftragsLV();
  if (mode == 0) {
    // Variant positions skip the test for being part of the total here, because the variant rule
    // further down decides about them.
    if (!pos->IsVariantpos() && !pos->IsPartOfGesamtsummePreise(calcs, order, 0, 1, 0, 1, 0)) return;
  } else if (mode == 1) {
    if (!pos->IsPartOfGesamtsummeKosten(calcs, order, 0, 1, 0, 1, 0)) return;
  }
  if (lv->IsFiltered() && !pos->IsInFilter()) return;
  if (mode == 0) {
    // If the LV calculates with variants, positions that have variants drop out; if not, the
    // positions flagged as variants do.
    if (lv->IsCalcWithVariantPos()) {
      if (pos->HasVariantpos()) return;
    } else if (SchwerpunktIsVariantFlag(pos)) {
      return;
    }
    if (lv->IsNachUnternehmerLV()) {
      const ZRNumber v = SelectionValue(pos);
      if (v.IsEmpty() || v.IsZero()) return;
      AddCandidate(pos, v);
      if (v < ZRNumber(0)) m_negative = true;
      return;
    }
    auto* position = dynamic_cast<ZRLVPosition*>(pos);
    const ZRNumber price = position ? position->GetGesamtPreisInclAllAAF(1, qt) : ZRNumber();
    if (price.IsEmpty() || price.IsZero()) return;
    if (order) {
      ZRLVNachtragItem* supplement = pos->GetNachtragItem();
      // In an order LV, a position that belongs to a supplement counts only once that supplement
      // is settled.
      if (supplement && supplement->GetStatus() != ZRLVNachtragItem::STATUS_SETTLED) return;
    }
    ZRNumber factor(1);
    pos->GetGesamtAAF(factor);
    // An empty factor leaves the position in as a candidate with an empty value, which ranks last.
    AddCandidate(pos, factor.IsEmpty() ? ZRNumber() : ZRNumber::FromRaw(price.GetRawValue() * factor.GetRawValue()));
    if (price < ZRNumber(0)) m_negative = true;
  } else if (mode == 1) {
    // Cost mode drops flagged variants even when the LV calculates with variants, unlike price
    // mode.
    if (SchwerpunktIsVariantFlag(pos)) return;
    const ZRNumber cost = pos->GetEKTGesamtSum(1, qt);
    if (cost.IsEmpty() || cost.IsZero()) return;
    if (order) {
      ZRLVNachtragItem* supplement = pos->GetNachtragItem();
      // Costs allow one exception to the settled rule: an unsettled supplement still counts if its
      // option 1 is set and the LV's cost type is not 5.
      if (supplement && supplement->GetStatus() != ZRLVNachtragItem::STATUS_SETTLED &&
          !(supplement->GetOption(1) && lv->GetKostenTyp() != 5))
        return;
    }
    AddCandidate(pos, cost);
    if (cost < ZRNumber(0)) m_negative = true;
  }
}

int ZRLVSchwerpunktPosArray::LoadPositions(ZRLV* lv) {
  Init(lv);
  m_negative = false;
  if (!m_lv) return 0;
  const bool nu = m_lv->IsNachUnternehmerLV() != 0;
  // Has to come before GetLVSummen, which reads the root price for the unit and bidder found here.
  if (nu && !FindBieterPointer()) return 0;
  GetLVSummen();
  const int mode = GetErmittlungsModus();
  const ZRNumber base = (nu || mode == 0) ? m_lvSumGP : m_lvSumGKT;
  // With an LV total of 50000 and 80 percent the limit is 40000.
  m_limit = ZRCurrencyNumber(base * GetGrenzProzent() / ZRNumber(100), m_limit.GetCurrency());
  // A zero limit, as from a zero total or zero percent, ends the run before any candidate is
  // collected, so the selection stays empty.
  if (m_limit.GetValue() == ZRNumber(0)) return m_negative ? 1 : 0;
  if (!m_tree || !m_tree->GetRootItem()) return m_negative ? 1 : 0;
  GetAllPositions(m_tree->GetRootItem());

  // Descending by value, empty last (it reads as -1e19); equal values keep
  // the tree order.
  const int n = static_cast<int>(m_all.size());
  // Sorted as (value, place) pairs side by side: no indirection per comparison.
  std::vector<std::pair<double, int>> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    order[static_cast<std::size_t>(i)] = {m_values[static_cast<std::size_t>(i)].ToDouble(), i};
  // std::sort does not keep equal elements in order, so the place decides ties. The doubles serve
  // only for ranking; the sums below use the ZRNumber values.
  std::sort(order.begin(), order.end(), [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<ZRLVLeistungsItem*> sorted;
  std::vector<ZRNumber> sortedValues;
  sorted.reserve(static_cast<std::size_t>(n));
  sortedValues.reserve(static_cast<std::size_t>(n));
  for (const std::pair<double, int>& entry : order) {
    const auto i = static_cast<std::size_t>(entry.second);
    sorted.push_back(m_all[i]);
    sortedValues.push_back(m_values[i]);
  }
  m_all.swap(sorted);
  m_values.swap(sortedValues);

  const unsigned char qt = m_lv->GetMengenTyp();
  long count = 0;
  for (int i = 0; i < n; ++i) {
    ZRLVLeistungsItem* item = m_all[static_cast<std::size_t>(i)];
    if (nu) {
      // The ancestors' factors enter only here. The ranking used the bidder's price without them,
      // so the shares need not come in descending order.
      ZRNumber share = GetNUGesamtAAFohneBieterAAF(item) * m_values[static_cast<std::size_t>(i)];
      m_arraySumGP = theCurrencyConversionManager.AddInKAW(
          m_arraySumGP, ZRCurrencyNumber(share, theCurrencyConversionManager.GetBOKeyKAW()), 0);
      // Counted before the limit test, so the position that crosses the limit belongs to the
      // selection. With a limit of 40000 and shares of 25000, 12000, 8000 and 3000 the sums run
      // 25000, 37000, 45000, and three positions are taken. A sum equal to the limit does not stop
      // the loop.
      count = i + 1;
      if (m_arraySumGP.GetValue() > m_limit.GetValue()) break;
      continue;
    }
    // Price times factor (the candidate's value in mode 0) and the cost
    // total (its value in mode 1); the other is read here.
    ZRNumber value;
    ZRNumber cost;
    if (mode == 0) {
      value = m_values[static_cast<std::size_t>(i)];
      cost = item->GetEKTGesamtSum(1, qt);
    } else {
      ZRNumber factor(1);
      item->GetGesamtAAF(factor);
      auto* position = dynamic_cast<ZRLVPosition*>(item);
      value = factor * (position ? position->GetGesamtPreisInclAllAAF(1, qt) : ZRNumber());
      cost = m_values[static_cast<std::size_t>(i)];
    }
    m_arraySumGP = theCurrencyConversionManager.AddInKAW(
        m_arraySumGP, ZRCurrencyNumber(value, theCurrencyConversionManager.GetBOKeyKAW()), 0);
    // Both sums are kept in either mode, so they cover the same positions. For a subcontractor LV
    // the loop leaves above, and this sum stays 0.
    m_arraySumGKT = ZRCurrencyNumber(m_arraySumGKT.GetValue() + cost, m_arraySumGKT.GetCurrency());
    count = i + 1;
    if (mode == 0) {
      if (m_arraySumGP.GetValue() > m_limit.GetValue()) break;
      // Values descend, so after a 0 only zero, negative or empty ones can follow, and none of
      // them would raise the sum. The position with the 0 is already counted.
      if (value == ZRNumber(0)) break;
    } else if (m_arraySumGKT.GetValue() > m_limit.GetValue()) {
      break;
    }
  }
  m_count = count;
  m_keys.SetSize(0, 30);
  // The selection is the leading part of the ranked candidates, and m_keys ends up with exactly
  // m_count entries, which GetAt relies on.
  for (long i = 0; i < count; ++i) m_keys.Add(m_all[static_cast<std::size_t>(i)]);
  return m_negative ? 1 : 0;
}

// ---- post-sort ----------------------------------------------------------------------------------

ZRLVSchwerpunktPosArray::SortState ZRLVSchwerpunktPosArray::GetDefaultSortDirection() const {
  // The modes that compare numbers default to largest first, those that compare texts to ascending
  // order.
  switch (GetNachSortierungsModus()) {
    case 0:
    case 2: return SortDescending;
    case 1:
    case 3:
    case 4: return SortAscending;
    default: return SortNone;
  }
}

// Reorders m_keys alone; m_all and m_values stay in ranking order, so their indexes no longer
// match m_keys afterwards. An unknown mode leaves the order as it is.
void ZRLVSchwerpunktPosArray::NachSortPositions(SortState direction) {
  const int mode = GetNachSortierungsModus();
  if (mode < 0 || mode > 4) return;
  // Any direction other than SortAscending sorts descending, SortNone included.
  const bool ascending = direction == SortAscending;
  // Each key once per position; numbers compare with empty below every value,
  // texts byte by byte.
  struct Keyed {
    ZRNumber number;
    std::string text;
    ZRLVLeistungsItem* item;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<std::size_t>(m_keys.GetSize()));
  for (int i = 0; i < m_keys.GetSize(); ++i) {
    ZRLVLeistungsItem* item = m_keys.GetAt(i);
    Keyed k{ZRNumber(), std::string(), item};
    switch (mode) {
      case 0: k.number = SelectionValue(item); break;
      case 1: k.text = std::string(item->GetOrdnungsZahl()); break;
      case 2: {
        ZRLV* lv = item->GetLv();
        k.number = item->GetMenge(lv ? lv->GetMengenTyp() : 0);
        break;
      }
      case 3: {
        ZRUnit* unit = item->GetEinheit();
        // A position without a unit keeps an empty text and so comes first in ascending order.
        if (unit) k.text = std::string(unit->GetUnit());
        break;
      }
      default: k.text = std::string(item->GetKurzText()); break;
    }
    keyed.push_back(std::move(k));
  }
  const bool byNumber = mode == 0 || mode == 2;
  // Stable, so positions with equal keys, such as the same unit, keep their previous order in both
  // directions. Descending swaps the operands instead of negating the result, because equal keys
  // must compare as false both ways.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (byNumber) return ascending ? a.number < b.number : b.number < a.number;
    return ascending ? a.text < b.text : b.text < a.text;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) m_keys.SetAt(static_cast<int>(i), keyed[i].item);
}
