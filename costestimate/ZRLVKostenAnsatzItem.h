#pragma once
// Cost-estimate lines and roots: the cost-estimate tree that hangs under a
// service item. Here: the part the item model relies on (kind tests, the cost
// type of a line, the item it belongs to, base-data look-ups through the
// virtual operations of the item base). The cost-estimate subsystem adds the
// line's values, its table and its editing.

#include "items/ZRLVItem.h"

class ZRKostenart;
class ZRStundenart;

class ZRLVKostenAnsatzItem : public ZRLVItem {
 public:
  ZRLVKostenAnsatzItem() = default;
  // The line's data, not its children.
  ZRLVKostenAnsatzItem(const ZRLVKostenAnsatzItem& other) = default;
  ZRLVKostenAnsatzItem& operator=(const ZRLVKostenAnsatzItem& other) = default;
  ~ZRLVKostenAnsatzItem() override = default;

  ZRModelObject* Dup() const override { return new ZRLVKostenAnsatzItem(*this); }

  int IsLVItemKostenAnsatz() const override { return 1; }

  virtual ZRKostenart* GetKostenArt() const { return m_kostenart; }
  virtual void SetKostenArt(ZRKostenart* k, int) { m_kostenart = k; }
  virtual ZRStundenart* GetBAS() const { return m_bas; }
  virtual void SetBAS(ZRStundenart* s) { m_bas = s; }

  // The service item the line belongs to: the item above the root of its tree.
  virtual ZRLVLeistungsItem* GetPosition() const { return m_position; }
  void SetPositionRef(ZRLVLeistungsItem* item) { m_position = item; }
  // The subcontractor position (or line) the line refers to; lines keep it once
  // subcontracting exists.
  virtual ZRLVItem* GetNuPosRef() { return nullptr; }
  virtual void SetNuPosRef(ZRLVItem*) {}
  // The position's LV.
  ZRLV* GetLv(int cache = 0) const override;

 private:
  ZRKostenart* m_kostenart = nullptr;
  ZRStundenart* m_bas = nullptr;
  ZRLVLeistungsItem* m_position = nullptr;
};

class ZRLVKostenAnsatzRoot : public ZRLVKostenAnsatzItem {
 public:
  ZRLVKostenAnsatzRoot() = default;
  ZRModelObject* Dup() const override { return new ZRLVKostenAnsatzRoot(*this); }
  int IsLVItemKostenAnsatzRoot() const override { return 1; }
  // Links the tree to its item (null unlinks).
  virtual void SetPosition(ZRLVLeistungsItem* item) { SetPositionRef(item); }
};
