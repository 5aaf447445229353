#pragma once
// ZRLVNuPosItemZuordnung: the link of a subcontractor position to its source
// item. The part the item model relies on: the subcontractor position and LV
// it leads to, and the state bit 0x10 that marks links the items skip. The
// subcontractor LV adds its row and the rest.

#include "platform/ZRPersistent.h"

class ZRLV;
class ZRLVLeistungsItem;

class ZRLVNuPosItemZuordnung : public ZRPrjItem {
 public:
  enum : unsigned { STATE_SKIPPED = 0x10 };

  ZRLVNuPosItemZuordnung() = default;
  ZRLVNuPosItemZuordnung(ZRLVLeistungsItem* nuPosItem, ZRLV* nuLv) : m_nuPosItem(nuPosItem), m_nuLv(nuLv) {}

  // The referenced subcontractor position, null when none.
  virtual ZRLVLeistungsItem* GetNuPosItem() { return m_nuPosItem; }
  void SetNuPosItem(ZRLVLeistungsItem* item) { m_nuPosItem = item; }
  // The subcontractor LV, null when none.
  virtual ZRLV* GetNuLv() { return m_nuLv; }
  void SetNuLv(ZRLV* lv) { m_nuLv = lv; }
  // The source item the link belongs to.
  ZRLVLeistungsItem* GetQuellLVItem() const { return m_quellLVItem; }
  void SetQuellLVItem(ZRLVLeistungsItem* item) { m_quellLVItem = item; }
  // Moves the link from its source item to `item` (an item of `lv`): the
  // former source lets go of it, `item` takes it. False, with nothing
  // changed, when the link leads to no subcontractor LV or `item` is null.
  virtual bool SwapSourceReference(ZRLV* lv, ZRLVLeistungsItem* item);
  // The persistent state bit 0x10.
  bool IsSkipped() const { return (GetState() & STATE_SKIPPED) != 0; }
  void SetSkipped(bool skipped) { SetStateBits(STATE_SKIPPED, skipped); }

 private:
  ZRLVLeistungsItem* m_nuPosItem = nullptr;
  ZRLV* m_nuLv = nullptr;
  ZRLVLeistungsItem* m_quellLVItem = nullptr;
};
