// The currency row of the LV evaluations.

#include "reports/ZRLVWaehrungAuswItem.h"

ZRLVWaehrungAuswItem::ZRLVWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                                           ZRPtrArray<ZRKostenart*>& kostenarten)
    : m_type(type), m_item(item), m_currency(currency), m_kostenarten(&kostenarten) {}

ZRKostenart* ZRLVWaehrungAuswItem::KostenartAt(int index) const {
  if (!m_kostenarten || !m_kostenarten->IsValidIndex(index)) return nullptr;
  return m_kostenarten->GetAt(index);
}
