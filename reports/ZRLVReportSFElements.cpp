// Band 10886 of the LV report: the SF cost elements of the row's item.

#include <algorithm>

#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "support/ZRFormulaNumber.h"

namespace {

// An empty number prints as an empty text and never reaches the picture.
ZRString SFElementNumber(const ZRNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : value.GetTextWithFormat(picture);
}

// Null for a missing owner or a business object that is no LV. The callers then work unfiltered,
// without surcharges and with quantity type 0.
ZRLV* SFElementLV(ZRLVInterface* owner) { return owner ? dynamic_cast<ZRLV*>(owner->GetBO()) : nullptr; }

}  // namespace

// Builds the whole list on construction. Collecting starts at level 0, so the elements found
// directly get level 1. The count is taken afterwards, because the recursion appends to the same
// list. An item that is no ZRLVLeistungsItem leaves the list empty.
ZRSFKostenElementeIterator::ZRSFKostenElementeIterator(ZRLVInterface* owner, ZRLVReportInterface* source,
                                                       ZRLVItem* item)
    : ZRLVReportListFrame(owner, item), m_source(source) {
  CollectKostenElemente(dynamic_cast<ZRLVLeistungsItem*>(item), 0);
  m_count = m_elements.GetSize();
}

// Walks the subtree of the position the item refers to and lists its elements at level + 1,
// however deep they stand in that subtree. Each element's own reference is followed at once, so
// what it leads to comes directly behind it, one level further down; GetElementMenge relies on
// that order.
void ZRSFKostenElementeIterator::CollectKostenElemente(ZRLVLeistungsItem* item, int level) {
  if (!item || !item->IsVorwertReferenced()) return;
  ZRLVLeistungsItem* vorwert = item->GetVorwert();
  if (!vorwert) return;
  // Each previous-value position is walked once: a chain of references that
  // comes back to one ends there.
  if (std::find(m_visited.begin(), m_visited.end(), vorwert) != m_visited.end()) return;
  // Entries stay for the whole collection, so a second reference to the same position adds
  // nothing, even from another branch.
  m_visited.push_back(vorwert);
  ZRLV* lv = SFElementLV(m_owner);
  const bool filtered = lv && lv->IsFiltered();
  // Pre-order over the previous-value position's subtree, the position first.
  std::vector<ZRLVItem*> stack{vorwert};
  while (!stack.empty()) {
    ZRLVItem* node = stack.back();
    stack.pop_back();
    if (!node) continue;
    auto* p = dynamic_cast<ZRLVLeistungsItem*>(node);
    bool descend = true;
    if (p && p->IsLVItemPosition()) {
      // A position is not listed itself and is not tested against the filter; its own reference is
      // followed, and the walk goes on to its children.
      CollectKostenElemente(p, level + 1);
    } else if (!filtered || node->IsInFilter()) {
      if (p) {
        // List and levels grow together, so one index names the same element in both.
        m_elements.Add(p);
        m_levels.push_back(level + 1);
        CollectKostenElemente(p, level + 1);
      }
    } else {
      // A node outside the filter takes its whole subtree with it.
      descend = false;
    }
    if (!descend) continue;
    // Pushed last to first, so that the stack hands the first child out first.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildItemAt(i));
  }
}

ZRLVLeistungsItem* ZRSFKostenElementeIterator::GetCurrentElement() {
  return m_index >= 0 && m_index < m_elements.GetSize() ? m_elements.GetAt(m_index) : nullptr;
}

// Multiplies the row's quantity, the element's and those of the elements enclosing it. With a row
// of 10 and elements of levels 1, 2, 2 and quantities 3, 4, 5, index 2 gives 10 * 5 = 50; the scan
// passes index 1 and finds level 1 at index 0, giving 50 * 3 = 150.
ZRNumber ZRSFKostenElementeIterator::GetElementMenge(int index) {
  if (index < 0 || index >= m_elements.GetSize()) return ZRNumber();
  auto* row = dynamic_cast<ZRLVLeistungsItem*>(m_item);
  ZRNumber quantity;
  if (row && row->IsLVItemPosition()) {
    quantity = ZRNumber(row->GetMenge(0));
  } else if (row && row->IsLVItemInternPosition()) {
    // An internal position counts with the product of its parent chain, not with its own quantity
    // alone.
    quantity = ZRLVReportInterface::GetInternPosMenge(row);
  } else {
    return ZRNumber();
  }
  quantity *= ZRNumber(m_elements.GetAt(index)->GetMenge(0));
  int scan = index - 1;
  // The nearest earlier entry of the next lower level is the enclosing one, because elements are
  // listed before what their references lead to.
  for (int level = GetElementLevel(index) - 1; level >= 1; --level) {
    while (scan >= 0 && GetElementLevel(scan) != level) --scan;
    if (scan < 0) break;
    quantity *= ZRNumber(m_elements.GetAt(scan)->GetMenge(0));
    --scan;
  }
  return quantity;
}

// Raises each main cost type by its surcharge percentage, adds them up and multiplies by the row's
// factor. Costs of 100 with a surcharge of 10 become 110, and a row factor of 2 makes 220.
ZRNumber ZRSFKostenElementeIterator::CostsWithSurcharges(ZRLVLeistungsItem* element) {
  ZRLV* lv = SFElementLV(m_owner);
  auto* row = dynamic_cast<ZRLVLeistungsItem*>(m_item);
  const unsigned char q = lv ? lv->GetMengenTyp() : 0;
  ZRLVKostenTable* table = element->GetKosten(1, q);
  if (!table) return ZRNumber();
  ZRNumber total;
  for (const auto& pair : table->GetPairs()) {
    ZRKostenart* parent = pair.key.GetParent();
    ZRKostenart* k = pair.key.GetKostenart();
    // The entries of main cost types: under the main type alone or as both.
    ZRKostenart* main = !k ? parent : (k == parent ? k : nullptr);
    // A key with two different types leaves main null, so costs of subordinate types are passed
    // over.
    if (!main || !main->IsHauptkostenart()) continue;
    double factor = 1.0;
    if (lv && row) {
      long source = 0;
      // The surcharge is the one of the report row, not of the element; an empty one leaves the
      // factor at 1.
      const ZRNumber s = lv->GetUmlage(row, source, main, ZRString(), 0);
      if (!s.IsEmpty()) factor = 1.0 + s.ToDouble() * 0.01;
    }
    const ZRNumber value(pair.value);
    if (value.IsEmpty()) continue;
    total += ZRNumber(value.ToDouble() * factor);
  }
  if (row) {
    const ZRNumber rowFactor(row->GetFaktor());
    if (!rowFactor.IsEmpty()) total *= rowFactor;
  }
  return total;
}

ZRString ZRSFKostenElementeIterator::GetValue(const ZRString& picture) {
  ZRLVLeistungsItem* e = GetCurrentElement();
  if (!e) return ZRString();
  ZRLV* lv = SFElementLV(m_owner);
  const unsigned char q = lv ? lv->GetMengenTyp() : 0;
  auto* row = dynamic_cast<ZRLVLeistungsItem*>(m_item);
  switch (m_fieldId) {
    case 2826: {
      // The number printed is that of the position the element refers to, not the element's own.
      ZRLVLeistungsItem* vorwert = e->GetVorwert();
      return vorwert ? vorwert->GetOrdnungsZahl() : ZRString();
    }
    case 2829: {
      ZRUnit* unit = e->GetEinheit();
      return unit ? ZRString(unit->GetUnit()) : ZRString();
    }
    case 2830: return e->GetKurzText();
    case 2831: return e->GetLangTextCompressed();
    case 4841: return e->GetInfoTextCompressed();
    case 7281: return ZRString(std::to_string(GetElementLevel(m_index)));
    case 9639: {
      const ZRNumber costs = CostsWithSurcharges(e);
      // The row supplies the target currency, so without a row there is nothing to convert to.
      if (costs.IsEmpty() || !row) return ZRString();
      return SFElementNumber(theCurrencyConversionManager.ConvertToCurrency(costs, row->GetKeyVTW()).GetValue(),
                             picture);
    }
    case 9869: return row ? row->GetKeyVTW() : ZRString();
    // The element's own quantity alone; 10916 prints the product over the enclosing levels and the
    // row.
    case 10588: return SFElementNumber(ZRNumber(e->GetMenge(0)), picture);
    case 10836: return SFElementNumber(CostsWithSurcharges(e), picture);
    case 10916: return SFElementNumber(GetElementMenge(m_index), picture);
    case 11322: return e->GetKennzeichenKurz();
    case 11323: return SFElementNumber(ZRNumber(e->GetEKTSum(1, q)), picture);
    case 11325: return SFElementNumber(e->GetStundenProEinheit(nullptr, nullptr), picture);
    case 11326: return SFElementNumber(ZRNumber(e->GetEKTGesamtSum(1, q)), picture);
    case 18005: return e->GetFiltInfoText();
    default: return ZRString();
  }
}
