#pragma once
// ZRGLD: a breakdown structure (GLD) laid over an LV, and its tree ZRGLDTree.
//
// This is the part of the breakdown structures that the LV relies on: the
// GLD as a business object kept in the LV's GLD aggregate (foreign key
// m_lvPtr), its active switch, the project GLD it was copied from, and the
// tree operations the LV calls when items go away or a GLD was saved. The
// breakdown subsystem fills the tree, its nodes, shares, dates and columns by
// overriding these operations; the answers given here are neutral.

#include "breakdown/ZRGLDItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRPtrArray.h"

class ZRLVItem;
class ZRLVPosItem;

class ZRGLDTree {
 public:
  ZRGLDTree() = default;
  ZRGLDTree(const ZRGLDTree&) = delete;
  ZRGLDTree& operator=(const ZRGLDTree&) = delete;
  virtual ~ZRGLDTree();

  // The GLD position items of the tree that stand for the LV item, in
  // pre-order, or null when none does (the array lives until the next call).
  virtual ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem* item);
  // Fills `groups` with the group items that hold a position item of the LV
  // item (one entry per position item, in the same order); their number, 0
  // when none holds it.
  virtual int GetGroupItemArrayForLVItem(ZRLVItem* item, ZRPtrArray<ZRGLDGroupItem*>& groups);
  // The group with the key, null when none.
  virtual ZRGLDItem* GetItem(const ZRString& /*key*/) { return nullptr; }
  // 1 when the position item is connected to the group (filled by the
  // breakdown structures; nothing is connected here).
  virtual int IsConnect(ZRLVPosItem* /*position*/, ZRGLDGroupItem* /*group*/) { return 0; }
  // Connect an item of the LV to the group with the key (filled by the
  // breakdown structures; nothing here).
  virtual void ConnectGLDLVGroup(ZRLVItem* /*group*/, const ZRString& /*key*/) {}
  virtual void ConnectGLDLVPos(ZRLVItem* /*position*/, const ZRString& /*key*/) {}
  virtual void ConnectGLDLVInternPos(ZRLVItem* /*intern*/, const ZRString& /*key*/, int /*flag*/) {}
  // Records a GLD position item among those that stand for the LV item.
  virtual void ActualizeRSLVItemGldPosItemArray(ZRLVItem* /*item*/, ZRGLDItem* /*gldItem*/) {}
  // Whether the map from LV items to GLD position items was built.
  virtual bool IsInitialized() const { return m_initialized; }
  // Removes the LV item's position items from their groups.
  virtual void DisconnectLVItemFromGSGroup(ZRLVItem* item);
  // The tree takes a root of its own (and deletes it with itself); a former
  // root is deleted.
  void SetRootItem(ZRGLDItem* root);
  // Removes one connection of the LV position to a group item.
  virtual void DelLVPosItemWithGLDGroupIfConnected(ZRLVItem* /*item*/, ZRGLDItem* /*group*/) {}
  // Renews the dictionary of group keys.
  virtual void UpdateKeyDictionary() {}
  // Empties the map from LV items to GLD position items, and fills it from
  // the subtree of a GLD node.
  virtual void RefreshRSLVItemGldPosItemArray() { m_initialized = false; }
  virtual void InitializeRSLVItemGldPosItemArray(ZRGLDItem* /*root*/) { m_initialized = true; }
  // Brings a tree copied from a project GLD up to date with its source.
  virtual void UpdateCopiedTree() {}
  // The root node of the tree, null when the tree is empty.
  virtual ZRGLDItem* GetRootItem() const { return m_root; }

 private:
  ZRGLDItem* m_root = nullptr;
  bool m_initialized = false;
  ZRPtrArray<ZRGLDItem*> m_leaves;
};

class ZRGLD : public ZRBO {
 public:
  ZRGLD();
  // A copy is a new GLD of no LV, inactive, copied from the same source.
  ZRGLD(const ZRGLD& other);
  ZRGLD& operator=(const ZRGLD& other);
  ~ZRGLD() override = default;
  ZR_DECLARE_DYNCREATE(ZRGLD)
  ZRModelObject* Dup() const override { return new ZRGLD(*this); }

  void DoDataExchange(ZRDataExchange& dx) override;

  // ---- activity -----------------------------------------------------------------
  virtual int IsActive() const { return m_active; }
  // Stores the switch and switches the tree's nodes with it.
  virtual void SetActive(int active);
  // Switches every node of the tree on or off.
  virtual void SetActiveItems(int /*active*/) {}

  // ---- owner and source -----------------------------------------------------------
  // Binds the GLD to an LV (it becomes the owner of the foreign key).
  virtual void SetLV(ZRLV* lv);
  ZRLV* GetLV() { return m_lvPtr.Get(); }
  // The project GLD of which this GLD is a copy, or null (not owned).
  virtual ZRGLD* GetSourceBO() const { return m_sourceBO; }
  void SetSourceBO(ZRGLD* gld) { m_sourceBO = gld; }
  // A copy for an LV: its source is this GLD (or this GLD's own source).
  ZRBO* CopyBo(ZRPrjContext& context) override;

  // ---- tree ---------------------------------------------------------------------------
  virtual ZRGLDTree* GetTree() { return nullptr; }
  // The group of the key (first in pre-order), null when none.
  virtual ZRGLDItem* FindItem(const ZRString& key);
  // Whether the GLD shows every group, or only the visible ones.
  virtual int GetShowAll() { return 1; }
  // The root item of the tree, null without tree.
  virtual ZRGLDItem* GetRoot() {
    ZRGLDTree* tree = GetTree();
    return tree ? tree->GetRootItem() : nullptr;
  }

 private:
  // Back reference to the owning LV (no hold): the LV owns its GLD systems.
  ZRDbAssoc<ZRLV, 1> m_lvPtr;
  ZRGLD* m_sourceBO = nullptr;
  int m_active = 0;
};
