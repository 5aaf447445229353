#pragma once
// ZRGLDItem: a node of a breakdown structure (GLD) laid over an LV. GLD group
// items gather LV items under groups of their own; GLD position items stand
// for one LV item each. The LV items navigate through the node of the active
// GLD (items/ZRLVItem.h), so the GLD node answers parent, children and
// pre-order neighbours here.
//
// This is the part that the item model relies on; the breakdown structures
// themselves (trees, shares, dates, evaluation, persistence) extend it.

#include "platform/ZRPersistent.h"
#include "support/ZRNode.h"
#include "support/ZRNumber.h"

class ZRGLD;
class ZRLVItem;
class ZRUnit;

class ZRGLDItem : public ZRPrjItem, public ZRNode {
 public:
  ZRGLDItem() = default;
  // A copy stands for the same LV item but starts outside any tree.
  ZRGLDItem(const ZRGLDItem& other);
  ZRGLDItem& operator=(const ZRGLDItem& other);
  ~ZRGLDItem() override = default;

  // The item's breakdown structure is the active one of its LV.
  virtual bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }

  // The GLD item stands for an LV item (which may not be loaded: GetBOItem null).
  virtual bool IsLVItemReferenced() const { return m_lvItemReferenced; }
  void SetLVItemReferenced(bool on) { m_lvItemReferenced = on; }
  virtual bool IsGLDGroupItem() const { return false; }
  // The LV item it stands for, or null.
  virtual ZRLVItem* GetBOItem() const { return m_boItem; }
  // Sets the LV item; a non-null item also marks the GLD item as referencing one.
  virtual void SetBOItem(ZRLVItem* item);
  // Share in percent.
  virtual ZRNumber GetAnteil() const { return m_anteil; }
  virtual void SetAnteil(const ZRNumber& share) { m_anteil = share; }
  // The node flag: a node with the flag and children hands its own child
  // nodes on to the KAS hours of its LV item (off unless set).
  virtual bool GetGLDFlag() const { return m_gldFlag; }
  void SetGLDFlag(bool on) { m_gldFlag = on; }

  // The breakdown structure the item belongs to (null when not known).
  virtual ZRGLD* GetGLD() const { return m_gld; }
  void SetGLD(ZRGLD* gld) { m_gld = gld; }

  // The GLD node of a tree node (null for a node that is no GLD item).
  static ZRGLDItem* FromNode(ZRNode* node) { return dynamic_cast<ZRGLDItem*>(node); }
  ZRGLDItem* GetGLDParent() const { return FromNode(GetParent()); }

 private:
  ZRLVItem* m_boItem = nullptr;
  ZRGLD* m_gld = nullptr;
  bool m_active = false;
  bool m_lvItemReferenced = false;
  bool m_gldFlag = false;
  ZRNumber m_anteil;
};

class ZRGLDGroupItem : public ZRGLDItem {
 public:
  ZRGLDGroupItem() = default;
  bool IsGLDGroupItem() const override { return true; }
  // The unit of the group, null when none.
  virtual ZRUnit* GetEinh() const { return m_einh; }
  void SetEinh(ZRUnit* unit) { m_einh = unit; }
  // The key text of the group.
  virtual ZRString GetKeyValue() const { return m_key; }
  void SetKeyValue(const ZRString& key) { m_key = key; }
  virtual ZRString GetKey() const { return GetKeyValue(); }
  // Whether the group is shown when its GLD does not show every group.
  virtual bool IsVisible() const { return m_visible; }
  void SetVisible(bool on) { m_visible = on; }
  // The group's holder leaf: the GLD position item among its children that
  // stands for no LV item and holds the leaves of internal positions; null
  // when the group has none.
  virtual class ZRGLDPosItem* HasChildPosition() const;
  // Makes the holder leaf, before the group's first GLD group child (or at the
  // end), and answers it. The group owns it.
  virtual class ZRGLDPosItem* AddHolderLeaf();

 private:
  ZRUnit* m_einh = nullptr;
  ZRString m_key;
  bool m_visible = true;
};

class ZRGLDPosItem : public ZRGLDItem {
 public:
  ZRGLDPosItem() = default;
  virtual ZRNumber GetUmrechnungEinheit() const { return m_umrechnung; }
  virtual void SetUmrechnungEinheit(const ZRNumber& factor) { m_umrechnung = factor; }

 private:
  ZRNumber m_umrechnung;
};
