#pragma once
// ZRLVSpur: the lineage record of one order-LV item (a row of LVSPUR): where
// the item came from and where it went to across LVs and projects. The
// record names its own item through associations and the foreign items by
// their object and class ids. The parts the calculation and the drop check
// rely on: whether the where-to side is marked SCC (bit 0 of the status word)
// and the item it came from. The lineage operations of the order LV fill in
// the rest.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"

class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVKostenAnsatzItem;

class ZRLVSpur : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVSpur)
 public:
  ZRLVSpur();
  explicit ZRLVSpur(ZRLVItem* woher);
  // A new record with the other's ids and status (not its owner).
  ZRLVSpur(const ZRLVSpur& other);
  ZRLVSpur& operator=(const ZRLVSpur&) = delete;
  ~ZRLVSpur() override = default;
  ZRModelObject* Dup() const override { return new ZRLVSpur(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // The status word (bit 0: the where-to side is SCC); a change marks the record.
  long GetFlags() const { return m_statusFlag; }
  void SetFlags(long flags);
  virtual bool GetWohinSCC() const { return (m_statusFlag & 0x1) != 0; }
  void SetWohinSCC(bool on) { SetFlags(on ? (m_statusFlag | 0x1) : (m_statusFlag & ~0x1L)); }
  bool GetWeakWohin() const { return m_weakWohin != 0; }
  void SetWeakWohin(bool on);
  // The item the record's item came from, null when none is cached.
  virtual ZRLVItem* GetWoherLeistItem() const { return m_woher; }
  // Caches the item and copies its object and class ids; a change marks the record.
  void SetWoherLeistItem(ZRLVItem* item);
  const ZRPObjId& GetWoherLeistObjId() const { return m_woherLeistObjId; }
  const ZRPObjId& GetWohinLeistObjId() const { return m_wohinLeistObjId; }
  // This LV's service item and cost line that the record belongs to.
  ZRLVLeistungsItem* GetCurrentLeistItem();
  void SetCurrentLeistItem(ZRLVLeistungsItem* item);
  ZRLVKostenAnsatzItem* GetCurrentKostItem();
  void SetCurrentKostItem(ZRLVKostenAnsatzItem* line);

 private:
  ZRDbAssoc<ZRLVLeistungsItem, 1> m_leistPtr;
  ZRDbAssoc<ZRLVKostenAnsatzItem, 1> m_kostPtr;
  ZRPObjId m_foreignKey{};
  ZRPObjId m_woherLeistObjId{};
  int m_woherLeistClsId = 0;
  ZRPObjId m_woherKostObjId{};
  ZRPObjId m_wohinLeistObjId{};
  int m_wohinLeistClsId = 0;
  ZRPObjId m_wohinKostObjId{};
  int m_weakWohin = 0;
  long m_statusFlag = 0;
  ZRLVItem* m_woher = nullptr;
};
