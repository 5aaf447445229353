#pragma once
// ZRLVVorwertPosItemExt: the previous-value extension of a position item, one
// row of VWPOSEXT: the total quantity of the previous value and the moment it
// was set. The position item owns it (its column VWPOSREF names the row); the
// table has no column that points back to the position.
//
// A change of either value marks the record modified, and with it the
// position that owns it, so that saving the LV writes the record (a record
// that is written only when its owner is).

#include "platform/ZRPersistent.h"
#include "support/ZRNumber.h"
#include "support/ZRTime.h"

class ZRLVPosItem;

class ZRLVVorwertPosItemExt : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVVorwertPosItemExt)
 public:
  ZRLVVorwertPosItemExt();
  // A new, empty record: nothing of the argument is taken.
  ZRLVVorwertPosItemExt(const ZRLVVorwertPosItemExt& other);
  // The persistent part, then the total quantity and its timestamp.
  ZRLVVorwertPosItemExt& operator=(const ZRLVVorwertPosItemExt& other);
  ~ZRLVVorwertPosItemExt() override;
  ZRModelObject* Dup() const override { return new ZRLVVorwertPosItemExt(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override { ZRPrjItem::ReInitialize(); }
  // Marks the owning position too (see above).
  void SetModified(int modified) override;

  virtual void Initialize() {}
  virtual void Copy(ZRLVVorwertPosItemExt& /*source*/) {}
  // Stores a different number and marks the record modified.
  virtual void SetVorwertGesamtmenge(const ZRNumber& total);
  virtual ZRNumber GetVorwertGesamtmenge() const { return m_gesamtmenge; }
  // Stores a different timestamp (date or time) and marks the record modified.
  virtual void SetTimestampGesamtmenge(const ZRTimestamp& timestamp);
  virtual ZRTimestamp GetTimestampGesamtmenge() const { return m_timestamp; }

  // The position item that owns the record in memory (not stored); set by
  // the position when it takes the record, null when none does.
  ZRLVPosItem* GetOwnerItem() const { return m_ownerItem; }
  void SetOwnerItem(ZRLVPosItem* owner) { m_ownerItem = owner; }

 private:
  ZRNumber m_gesamtmenge;
  ZRTimestamp m_timestamp;
  ZRLVPosItem* m_ownerItem = nullptr;
};
