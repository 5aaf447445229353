#pragma once
// The nodes of a breakdown structure (GLD) laid over an LV: the root, groups
// with their keys, units, schedule dates and performance percentages, and
// position leaves with a share of one LV position. A leaf that refers to no
// LV item holds the leaves of internal positions of its group (a holder
// leaf). All are rows of table GLDSYSIT under their GLD (BOREF).
//
// While their GLD is the LV's active one every node is paired with an LV item
// that the LV creates for it (CreateAggregation): the root with an LV root, a
// group with an LV group, a holder leaf with an LV position. The LV items
// navigate through the node of the active GLD (items/ZRLVItem.h), so a node
// answers parent, children and pre-order neighbours as a tree node.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRDate.h"
#include "support/ZRFastCast.h"
#include "support/ZRNumber.h"

class ZRGLD;
class ZRGLDTree;
class ZRLV;
class ZRLVItem;
class ZRLVPosItem;
class ZRUnit;

class ZRGLDItem : public ZRHierBOItem {
 public:
  // A plain node stays inactive until Initialize (the nodes a GLD makes are
  // initialised by their own constructors).
  ZRGLDItem() = default;
  // A copy stands for the same LV item but starts outside any tree and GLD.
  ZRGLDItem(const ZRGLDItem& other);
  ZRGLDItem& operator=(const ZRGLDItem& other);
  // A leaf that a breakdown tree's walk map lists leaves it (see ZRGLDTree).
  ~ZRGLDItem() override;
  ZR_DECLARE_DYNCREATE(ZRGLDItem)
  ZRModelObject* Dup() const override { return new ZRGLDItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override {
    m_active = true;
    ReferenceChanged();
  }
  // The owning GLD re-initialises first, then the node is active again.
  void ReInitialize() override;

  // The item's breakdown structure is the active one of its LV.
  virtual bool IsActive() const { return m_active; }
  // What the item stands for changes: the breakdown tree's walk map
  // follows (see ZRGLDTree).
  void SetIsActive(bool active) {
    m_active = active;
    ReferenceChanged();
  }
  void SetActive(bool active) { SetIsActive(active); }

  // The GLD item stands for an LV item (which may not be loaded: GetBOItem null).
  virtual bool IsLVItemReferenced() const { return m_lvItemReferenced; }
  void SetLVItemReferenced(bool on) {
    m_lvItemReferenced = on;
    ReferenceChanged();
  }
  virtual bool IsGLDGroupItem() const { return false; }
  virtual bool IsGLDPosItem() const { return false; }
  // The LV item it stands for, or null.
  virtual ZRLVItem* GetBOItem() const { return m_boItem; }
  // Sets the LV item; a non-null item also marks the GLD item as referencing one.
  virtual void SetBOItem(ZRLVItem* item);
  // Pairs the node with an LV item of the LV (flag set) or releases the pairing.
  virtual void CreateAggregation(int /*flag*/, ZRLV* /*lv*/) {}
  // Share in percent.
  virtual ZRNumber GetAnteil() const { return m_anteil; }
  virtual void SetAnteil(const ZRNumber& share) { m_anteil = share; }
  // The node flag: a node with the flag and children hands its own child
  // nodes on to the KAS hours of its LV item (off unless set; stored).
  virtual bool GetGLDFlag() const { return m_gldFlag; }
  void SetGLDFlag(bool on);

  // The breakdown structure the item belongs to (null when not known).
  virtual ZRGLD* GetGLD() const;
  void SetGLD(ZRGLD* gld);
  ZRHierBO* GetBO() const override;
  ZRHierBOTree* GetTree() const override;
  ZRGLDTree* GetGLDTree() const;

  // The GLD node of a tree node (null for a node that is no GLD item).
  static ZRGLDItem* FromNode(ZRNode* node) { return korvel::FastCast<ZRGLDItem*>(node); }
  ZRGLDItem* GetGLDParent() const { return FromNode(ZRNode::GetParent()); }

  // The index of the first child that is a group, -1 when none; and of the
  // first child that is a holder leaf. Both are kept as children come and go,
  // so that a connect into a group of many leaves does not search them.
  int FirstChildGroupIndex() const;
  int FirstHolderIndex() const;

 protected:
  ZRNumber m_anteil;
  // What the item stands for (its LV item, whether it refers to one, its
  // activity) changed: a breakdown tree whose walk map covers the item
  // takes it in or out, and the parent looks for its holder leaf anew.
  void ReferenceChanged();
  void ChildJoined(ZRNode* child, int index) override;
  void ChildLeaving(ZRNode* child, int index) override;
  // A node moved or put here: the GLD's next save writes its tree's places.
  void ChildPlaced(ZRPersistentNode* child) override;

 private:
  friend class ZRGLDTree;
  // A cached index of the first child of a kind: -2 not known, -1 none.
  struct FirstChildCache {
    // Whether a child that joins is of the kind (Maybe: not asked).
    enum class Kind { No, Yes, Maybe };
    int at = -2;
    void Joined(int index, Kind kind);
    // Before the child at the index leaves; the node finds the next child of
    // the kind after it when the first one goes.
    template <class OfKind>
    void Leaving(const ZRNode& node, int index, OfKind ofKind);
  };
  mutable FirstChildCache m_firstGroup;
  mutable FirstChildCache m_firstHolder;
  // The tree whose walk map lists this node, and under which LV item (both
  // null when no map lists it).
  ZRGLDTree* m_mappedBy = nullptr;
  ZRLVItem* m_mappedAs = nullptr;

  // The owning GLD (back reference; the GLD holds its nodes).
  ZRDbAssoc<ZRPersistent, 1> m_foreignKey{this};
  ZRLVItem* m_boItem = nullptr;
  ZRGLD* m_gld = nullptr;
  bool m_active = false;
  bool m_lvItemReferenced = false;
  bool m_gldFlag = false;
};

class ZRGLDRootItem : public ZRGLDItem {
 public:
  ZRGLDRootItem() { Initialize(); }
  explicit ZRGLDRootItem(ZRGLDTree* tree) : m_tree(tree) { Initialize(); }
  ZRGLDRootItem(const ZRGLDRootItem& other) : ZRGLDItem(other) { Initialize(); }
  ZRGLDRootItem& operator=(const ZRGLDRootItem&) = delete;
  ~ZRGLDRootItem() override;
  ZR_DECLARE_DYNCREATE(ZRGLDRootItem)
  ZRModelObject* Dup() const override { return new ZRGLDRootItem(*this); }

  void Initialize() override;
  using ZRGLDItem::SetTree;
  void SetTree(ZRGLDTree* tree) { m_tree = tree; }
  int IsRootItem() const override { return 1; }
  ZRHierBOTree* GetTree() const override;
  ZRString GetTreeText() const override;
  void SetBOItem(ZRLVItem* item) override { m_lvRoot = item; }
  ZRLVItem* GetBOItem() const override { return m_lvRoot; }
  void CreateAggregation(int flag, ZRLV* lv) override;
  bool IsLVItemReferenced() const override { return m_lvRoot != nullptr && IsActive(); }

 private:
  void ReleaseLVRoot();
  ZRGLDTree* m_tree = nullptr;
  ZRLVItem* m_lvRoot = nullptr;
  bool m_ownsLVRoot = false;
};

class ZRGLDPosItem;

class ZRGLDGroupItem : public ZRGLDItem {
 public:
  ZRGLDGroupItem() { Initialize(); }
  // Initialize followed by Copy: the unit, key, LV group, dates and duration.
  ZRGLDGroupItem(const ZRGLDGroupItem& other);
  ZRGLDGroupItem& operator=(const ZRGLDGroupItem& other);
  ~ZRGLDGroupItem() override;
  ZR_DECLARE_DYNCREATE(ZRGLDGroupItem)
  ZRModelObject* Dup() const override { return new ZRGLDGroupItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override;

  bool IsGLDGroupItem() const override { return true; }
  ZRString GetTreeText() const override;
  int HasKeyValue() const override { return 1; }
  ZRString GetKeyValue() const override { return m_key; }
  // Stores the key without checks.
  void SetKeyValue(const ZRString& key) override { m_key = key; }
  virtual ZRString GetKey() const { return m_key; }
  int GetKey(ZRString& key) const {
    key = m_key;
    return 2;
  }
  // Checks and stores a key: 0 accepted, 2 refused (message 1978 for an empty
  // key or "?", 1979 for the key of another group); with `force` non-zero the
  // key is stored as it comes and the answer is 2.
  int SetKey(const ZRString& key, int force);

  // The unit of the group, null when none.
  virtual ZRUnit* GetEinh() const;
  int GetEinh(ZRModelObject*& unit) const;
  int SetEinh(ZRUnit* unit);
  int SetMFEinh(ZRModelObject* unit);

  ZRNumber GetLeNeuProz() const { return m_leNeuProz; }
  int SetLeNeuProz(const ZRNumber& v);
  ZRNumber GetLeAltProz() const { return m_leAltProz; }
  int SetLeAltProz(const ZRNumber& v);
  ZRNumber GetDauer() const { return m_dauer; }
  int SetDauer(const ZRNumber& v);
  ZRNumber GetWbsLevel() const { return m_wbsLevel; }
  int SetWbsLevel(const ZRNumber& v);
  ZRString GetWbs() const { return m_wbs; }
  int SetWbs(const ZRString& v);
  ZRDate GetStartFrueh() const { return m_startFrueh; }
  int SetStartFrueh(const ZRDate& d);
  ZRDate GetEndeFrueh() const { return m_endeFrueh; }
  int SetEndeFrueh(const ZRDate& d);
  ZRDate GetStartSpaet() const { return m_startSpaet; }
  int SetStartSpaet(const ZRDate& d);
  ZRDate GetEndeSpaet() const { return m_endeSpaet; }
  int SetEndeSpaet(const ZRDate& d);
  ZRDate GetStartIst() const { return m_startIst; }
  int SetStartIst(const ZRDate& d);
  ZRDate GetEndeIst() const { return m_endeIst; }
  int SetEndeIst(const ZRDate& d);

  // Period roll-over: the old percentage becomes the new one, in every subgroup too.
  void LeMeNeuNachAlt();
  int HasGroupChild() const;
  // A group is visible when a leaf below it refers to a position that passes
  // its LV's filter (or the LV is not filtered).
  virtual bool IsVisible() const;
  void SetVisible(bool on) { m_hidden = !on; }
  ZRGLDGroupItem* GetNextVisibleParent() const;

  // Takes over the unit, key, LV group, six dates and duration.
  void Copy(const ZRGLDGroupItem& other);
  // Applies the other group's unit, short text, dates and duration through the setters.
  void CopyMember(const ZRGLDGroupItem* other);
  void ExchangeStammdatenReferences(ZRCopyPool* pool) override;

  void SetBOItem(ZRLVItem* item) override;
  ZRLVItem* GetBOItem() const override { return m_lvGroup; }
  void CreateAggregation(int flag, ZRLV* lv) override;
  bool IsLVItemReferenced() const override { return m_lvGroup != nullptr && IsActive(); }

  // The group's holder leaf: the GLD position item among its children that
  // stands for no LV item and holds the leaves of internal positions; null
  // when the group has none.
  virtual ZRGLDPosItem* HasChildPosition() const;
  // Makes the holder leaf, before the group's first GLD group child (or at the
  // end), and answers it.
  virtual ZRGLDPosItem* AddHolderLeaf();

 private:
  void ReleaseLVGroup();
  ZRLVItem* m_lvGroup = nullptr;
  // The node holds its LV group (made by it or copied with a hold): a
  // release lets go of this hold only.
  bool m_holdsLVGroup = false;
  ZRString m_key;
  ZRDbAssoc<ZRUnit> m_einhPtr{this};
  ZRNumber m_leNeuProz;
  ZRNumber m_leAltProz;
  ZRDate m_startFrueh, m_endeFrueh, m_startSpaet, m_endeSpaet, m_startIst, m_endeIst;
  ZRNumber m_dauer;
  ZRNumber m_wbsLevel;
  ZRString m_wbs;
  bool m_hidden = false;
};

class ZRGLDPosItem : public ZRGLDItem {
 public:
  ZRGLDPosItem() { Initialize(); }
  ZRGLDPosItem(const ZRGLDPosItem& other);
  ZRGLDPosItem& operator=(const ZRGLDPosItem&) = delete;
  ~ZRGLDPosItem() override;
  ZR_DECLARE_DYNCREATE(ZRGLDPosItem)
  ZRModelObject* Dup() const override { return new ZRGLDPosItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override;

  bool IsGLDPosItem() const override { return true; }
  void SetModified(int modified) override;
  void SetBOItem(ZRLVItem* item) override;
  // The associated LV position, else the holder's LV position.
  ZRLVItem* GetBOItem() const override;
  // The LV position of the association (null for a holder leaf).
  ZRLVPosItem* GetLVPosItem() const;
  bool IsLVItemReferenced() const override;
  void CreateAggregation(int flag, ZRLV* lv) override;
  void SetAnteil(const ZRNumber& share) override;
  virtual ZRNumber GetUmrechnungEinheit() const { return m_uEinheit; }
  virtual void SetUmrechnungEinheit(const ZRNumber& factor);
  void SetParentGLDGroupPtr(ZRGLDGroupItem* group) { m_parentGroup = group; }
  ZRGLDGroupItem* GetParentGLDGroupPtr() const { return m_parentGroup; }
  // A leaf that refers to no LV position (it holds internal positions' leaves).
  // A leaf whose row names a position that is missing is no holder.
  bool IsHolder() const;
  // The position id its row was read with (ITEMREF), until a position is set.
  const ZRPObjId& GetStoredItemId() const { return m_storedItemId; }

 private:
  void ReleaseHolderPosition();
  // The LV position (back reference without hold; the LV owns its items).
  ZRDbAssoc<ZRPersistent, 1> m_lvPosItemPtr{this};
  // The id ITEMREF was read with, until the position is set.
  ZRPObjId m_storedItemId{};
  // ITEMREF held no id when read (told then): the leaf is no holder either.
  bool m_itemRefDamaged = false;
  ZRLVItem* m_holderPos = nullptr;
  ZRLVItem* m_lastItem = nullptr;
  ZRNumber m_uEinheit;
  ZRGLDGroupItem* m_parentGroup = nullptr;
};

// A hierarchical item of table GLDSYSIT without members of its own.
class ZRGldsysItem : public ZRHierBOItem {
 public:
  ZRGldsysItem() = default;
  ZRGldsysItem(const ZRGldsysItem& other) = default;
  ZR_DECLARE_DYNCREATE(ZRGldsysItem)
  ZRModelObject* Dup() const override { return new ZRGldsysItem(*this); }
  virtual void* GetExtension1() const { return nullptr; }
  virtual void* GetExtension2() const { return nullptr; }
};
