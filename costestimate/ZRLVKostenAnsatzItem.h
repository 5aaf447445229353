#pragma once
// Cost-estimate lines and roots: the cost-estimate tree that hangs under a
// service item. Here: the part the item model and the LV rely on (kind tests,
// the cost type of a line, the item it belongs to, its row in LVANSATZ with
// the references that rebuild the trees, base-data look-ups through the
// virtual operations of the item base). The cost-estimate subsystem adds the
// line's values, their columns and its editing.

#include "items/ZRLVItem.h"
#include "support/ZRTime.h"

class ZRKostenart;
class ZRStundenart;

class ZRLVKostenAnsatzItem : public ZRLVItem {
  ZR_DECLARE_DYNCREATE(ZRLVKostenAnsatzItem)

 public:
  ZRLVKostenAnsatzItem() = default;
  // The line's data, not its children.
  ZRLVKostenAnsatzItem(const ZRLVKostenAnsatzItem& other) = default;
  ZRLVKostenAnsatzItem& operator=(const ZRLVKostenAnsatzItem& other) = default;
  ~ZRLVKostenAnsatzItem() override = default;

  ZRModelObject* Dup() const override { return new ZRLVKostenAnsatzItem(*this); }

  int IsLVItemKostenAnsatz() const override { return 1; }

  virtual ZRKostenart* GetKostenArt() const;
  virtual void SetKostenArt(ZRKostenart* k, int);
  virtual ZRStundenart* GetBAS() const { return m_bas; }
  virtual void SetBAS(ZRStundenart* s) { m_bas = s; }
  // The cost-type key of the line: the one it was given, else its cost type's.
  // A line may keep a key whose cost type is gone.
  virtual ZRString GetKostenartKey() const;
  void SetKostenartKey(const ZRString& key) { m_kostenartKey = key; }
  // The cost-type code that identifies the line among its siblings.
  virtual ZRString GetKAS() const;
  // 1 for the line of a main cost type (one that groups sub cost types). Until
  // cost structures tell main from sub cost types, a line right under the
  // root counts as a main line unless it was told otherwise.
  virtual int IsHauptkostenart() const;
  void SetHauptkostenart(int main) { m_hauptkostenart = main ? 1 : 0; }
  // 1 when a recipe refers to the line; recipes come with their subsystem.
  virtual int IsRezeptReferenced() const { return m_rezeptReferenced; }
  void SetRezeptReferenced(int referenced) { m_rezeptReferenced = referenced; }
  const ZRPObjId& GetRezeptId() const { return m_rezeptId; }
  void SetRezeptId(const ZRPObjId& id) { m_rezeptId = id; }

  // The service item the line belongs to: the item above the root of its tree.
  virtual ZRLVLeistungsItem* GetPosition() const { return m_position; }
  void SetPositionRef(ZRLVLeistungsItem* item) { m_position = item; }
  // The service item as stored with the line (null when none or not loadable).
  virtual ZRLVLeistungsItem* GetLvPosRef() const;
  virtual void SetLvPosRef(ZRLVLeistungsItem* item);
  // The subcontractor position (or line) the line refers to; lines keep it once
  // subcontracting exists.
  virtual ZRLVItem* GetNuPosRef() { return nullptr; }
  virtual void SetNuPosRef(ZRLVItem*) {}
  // The position's LV.
  ZRLV* GetLv(int cache = 0) const override;

  void DoDataExchange(ZRDataExchange& dx) override;

 private:
  ZRKostenart* m_kostenart = nullptr;
  ZRPObjId m_kostenartId{};
  ZRStundenart* m_bas = nullptr;
  ZRLVLeistungsItem* m_position = nullptr;
  // The stored service item: its id, and the item once known.
  ZRPObjId m_lvPosRefId{};
  ZRLVLeistungsItem* m_lvPosRef = nullptr;
  // The owning LV's id, as stored.
  ZRPObjId m_foreignKey{};
  ZRPObjId m_rezeptId{};
  ZRString m_kostenartKey;
  int m_hauptkostenart = -1;  // -1: by the line's place
  int m_rezeptReferenced = 0;
};

class ZRLVKostenAnsatzRoot : public ZRLVKostenAnsatzItem {
  ZR_DECLARE_DYNCREATE(ZRLVKostenAnsatzRoot)

 public:
  ZRLVKostenAnsatzRoot() = default;
  ZRModelObject* Dup() const override { return new ZRLVKostenAnsatzRoot(*this); }
  int IsLVItemKostenAnsatzRoot() const override { return 1; }
  // Links the tree to its item (null unlinks).
  virtual void SetPosition(ZRLVLeistungsItem* item) {
    SetPositionRef(item);
    if (item) SetLvPosRef(item);
  }
};
