// The designation record of a previous-value LV, a row of VWLVTEXT.

#include "positions/ZRLVPosVWLvBezMapObj.h"

#include "platform/ZRBO.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVPosVWLvBezMapObj, ZRPrjItem, 20068)

namespace {
constexpr const char* kMapTable = "VWLVTEXT";
}  // namespace

void ZRLVPosVWLvBezMapObj::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kMapTable, "LVBEZ", "m_vwLvBez", m_vwLvBez, cls);
  dx.Exchange(kMapTable, "LVREF", "m_foreignKey", m_foreignKey, cls);
}

void ZRLVPosVWLvBezMapObj::SetLVBez(const ZRString& text) {
  // An equal text returns before either modified mark is set, so writing the same designation
  // again leaves record and owner unmarked.
  if (text == m_vwLvBez) return;
  m_vwLvBez = text;
  SetModified(1);
  // The pointer is null until SetOwner has been called.
  if (m_owner) m_owner->SetModified(1);
}
