// The row of an LV comparison: plain values and the texts of its quantity.

#include "evaluation/ZRLVVerglItem.h"

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVVerglItem, ZRModelObject, 60863)

ZRString ZRLVVerglItem::GetEinheit() const { return m_unit ? m_unit->GetUnit() : ZRString(); }

ZRString ZRLVVerglItem::GetTxtMenge() const {
  if (m_mngTyp == kNoMengenTyp || !m_menge.IsValid()) return ZRString();
  return m_menge.Output(3, ZRNumber::TextNumber, ZRNumber::AlignLeft, -1);
}

ZRString ZRLVVerglItem::GetTxtMngTyp() const {
  ZRLV* lv = m_item ? m_item->GetLv(0) : nullptr;
  unsigned id = 0;
  switch (m_mngTyp) {
    case 0:
      // The label depends on the kind of the item's LV. An item without an LV gets the second text
      // of each pair, and without an item there is no label.
      if (m_item) id = lv && lv->IsSFLV() ? 22313 : 22312;
      break;
    case 1:
      if (m_item) id = lv && lv->IsAuftragsLV() ? 22315 : 22314;
      break;
    case 4: id = 22317; break;
    case 5: id = 22316; break;
    case 6: id = 22318; break;
    default: break;
  }
  return id ? LoadResourceString(id) : ZRString();
}

ZRString ZRLVVerglItem::GetMengenText() const {
  if (m_mngTyp == kNoMengenTyp) return ZRString();
  // Each part can be empty by itself: an invalid quantity leaves the bare label, and a type
  // without a label, such as 2, leaves the bare quantity.
  return GetTxtMngTyp() + GetTxtMenge();
}
