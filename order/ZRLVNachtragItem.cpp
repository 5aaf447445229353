// The supplement record of an order LV (LVNACHTRAG).

#include "order/ZRLVNachtragItem.h"

#include "platform/ZRDataExchange.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNachtragItem, ZRPrjItem, 13843)

void ZRLVNachtragItem::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange("LVNACHTRAG", "LVREF", "m_lvPtr", m_lvPtr, m_classId);
}
