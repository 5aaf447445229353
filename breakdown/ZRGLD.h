#pragma once
// ZRGLD: a breakdown structure (GLD) laid over one LV, stored in table GLDSYS,
// and its tree ZRGLDTree (rows of GLDSYSIT). An LV may hold several GLDs, at
// most one of them active; the LV's item tree, calculation and reports follow
// the active one. A GLD may be a copy of a project GLD (its source): copies
// follow their source group by key.
//
// The tree keeps a reverse dictionary from each LV position to the position
// leaves that refer to it. Structural operations do not keep it current:
// callers drop it (RefreshRSLVItemGldPosItemArray) and build it
// (InitializeRSLVItemGldPosItemArray) before they use the lookups; the
// connect and disconnect operations keep a built dictionary current. Before
// the dictionary is built the lookups answer what a walk of the tree finds:
// from a map of the referencing leaves made by one walk (the walk map) and
// kept current as the tree changes: the nodes tell their tree when a subtree
// joins or leaves them, when a leaf changes what it stands for and when a
// node ends, and the tree takes the leaves concerned in or out, in pre-order
// among the leaves of their LV item. A change elsewhere (another tree, the
// LV's items, a group without leaves) costs the map nothing.

#include <memory>
#include <unordered_map>
#include <vector>

#include "breakdown/ZRGLDItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRBOElementZuordnungDlg.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRHierBOTree.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"

class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVPosItem;
class ZRGLD;

class ZRGLDTree : public ZRHierBOTree {
 public:
  explicit ZRGLDTree(ZRGLD* gld = nullptr);
  ZRGLDTree(const ZRGLDTree&) = delete;
  ZRGLDTree& operator=(const ZRGLDTree&) = delete;
  ~ZRGLDTree() override;

  ZRGLD* GetGLD() const { return m_gld; }
  ZRGLDItem* GetRoot() override;
  // The root node of the tree, null when the tree is empty.
  virtual ZRGLDItem* GetRootItem() { return GetRoot(); }
  // The tree takes a root of its own; a former root goes.
  void SetRootItem(ZRGLDItem* root);
  void DeleteItem(ZRHierBOItem* item, ZRPtrArray<ZRPersistentNode*>* list) override;
  // A group deleted in a GLD without source goes in the copies of the LVs
  // that reference the GLD as well.
  void AfterItemDeleted(ZRHierBOItem* item, ZRPtrArray<ZRPersistentNode*>* list, const ZRString& key) override;

  // ---- reverse dictionary -------------------------------------------------------------------
  // The position leaves that refer to the LV position, in the order found or
  // added, or null (the list lives until the next structural change).
  virtual ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem* item);
  // Appends the group of each leaf of the LV position that has a parent (for a
  // leaf under a holder leaf, the holder's group); the number appended.
  virtual int GetGroupItemArrayForLVItem(ZRLVItem* item, ZRPtrArray<ZRGLDGroupItem*>& groups);
  // The group a leaf counts for: its parent, or a holder leaf's parent.
  ZRGLDGroupItem* GroupOfLeaf(ZRGLDItem* leaf) const;
  long GetGLDItemNrForLVItem(ZRLVItem* item);
  // Builds the dictionary from the subtree below the node and removes empty
  // holder leaves and leaves of positions of another LV on the way.
  virtual void InitializeRSLVItemGldPosItemArray(ZRGLDItem* root);
  virtual void RefreshRSLVItemGldPosItemArray();
  virtual void ActualizeRSLVItemGldPosItemArray(ZRLVItem* item, ZRGLDItem* leaf);
  void RemoveLVItemfromDictionary(ZRLVItem* item);
  virtual bool IsInitialized() const { return m_initialized; }
  bool IsGldPosDictInitialized() const { return m_initialized; }

  // ---- connections --------------------------------------------------------------------------
  // 1 when the position is connected to any group.
  int IsLVGLDConnect(ZRLVItem* position, ZRHierBOItem* group = nullptr);
  // With a null group 1 when the position has a leaf, else 1 when one of its
  // leaves lies in a group with the given group's key.
  virtual int IsConnect(ZRLVPosItem* position, ZRGLDGroupItem* group);
  // The first group the position is connected to; null when none or when
  // that group has the given group's key.
  ZRGLDGroupItem* CheckCurrentLVGLDConnect(ZRLVItem* position, ZRHierBOItem* group);
  void ConnectLVItemWithGSGroup(ZRLVItem* position, ZRGLDGroupItem* group);
  void ConnectLVInternItemWithGSGroup(ZRLVItem* intern, ZRGLDGroupItem* group);
  virtual void ConnectGLDLVPos(ZRLVItem* position, const ZRString& key);
  virtual void ConnectGLDLVGroup(ZRLVItem* group, const ZRString& key);
  virtual void ConnectGLDLVInternPos(ZRLVItem* intern, const ZRString& key, int onlyIfUnconnected);
  // Removes the LV item's position leaves from their groups.
  virtual void DisconnectLVItemFromGSGroup(ZRLVItem* item);
  virtual void DelLVPosItemWithGLDGroupIfConnected(ZRLVItem* item, ZRGLDItem* group);
  void DeletePosItem(ZRGLDPosItem* leaf, ZRLVItem* position);
  ZRGLDPosItem* DeleteInternGLDPosItem(ZRGLDPosItem* holder, ZRLVItem* position);
  int DeleteMehrFachZuordnung(ZRLVItem* position, ZRGLDGroupItem* group);
  void DeleteAllPosItem();

  // ---- structure ----------------------------------------------------------------------------
  // The group with the key, null when none.
  virtual ZRGLDItem* GetItem(const ZRString& key);
  // The group's holder leaf, made (before the first child group) when missing.
  ZRGLDPosItem* HasChildPosition(ZRHierBOItem* group);
  int HasChildGroup(ZRHierBOItem* item, int withChildren);
  long GetNumLevel();
  static ZRString GetLevelShortcut(int level);
  // 1 when a position leaf lies anywhere below the item.
  int IsGLDGroupReferenced(ZRGLDItem* item);
  // The same on this tree's group with the given group's key.
  int IsGLDGroupReferenced(ZRGLDGroupItem* group);
  // Brings a tree copied from a project GLD up to date with its source.
  virtual void UpdateCopiedTree();
  void DeleteNonReferencedItems(ZRGLDItem* item);
  int Sort(ZRGLDItem* item, bool byOz);
  int SortByOZ(ZRGLDItem* item) { return Sort(item, true); }
  int SortByLVOrder(ZRGLDItem* item, ZRLVItem* lvItem);
  // Connects the LV item to this tree's groups that have the keys of its
  // groups in the source tree, with the shares and factors found there.
  void CopyItemGLD(ZRGLDTree* source, ZRLVLeistungsItem* item);
  void UpdateKeyDictionary() override;

  // Loaded anew: the tree lets go of its links and reads the rows again on
  // the next request (before the aggregate replaces the nodes it holds).
  void Unload();
  // The aggregate of the GLD's nodes (rows of GLDSYSIT).
  ZRDBAggrTree& Items() { return m_items; }

  // What the nodes tell the tree whose walk map may cover them (see above).
  // A subtree joined or is about to leave `parent`:
  static void SubtreeJoined(ZRGLDItem* parent, ZRNode* child);
  static void SubtreeLeaving(ZRGLDItem* parent, ZRNode* child);
  // What the node stands for changed:
  static void LeafChanged(ZRGLDItem* node);
  // The node ends (its children still hang below it):
  static void NodeEnds(ZRGLDItem* node);

 protected:
  ZRHierBOItem* NewRootItem() override;
  void Hold(ZRHierBOItem* node) override;
  void Drop(ZRHierBOItem* node) override;
  void Load() override;

 private:
  using LeafList = ZRPtrArray<ZRGLDItem*>;
  LeafList* ListOf(ZRLVItem* item);
  void CollectLeaves(ZRLVItem* item, LeafList& out);
  // The walk map (see above): current, made anew, dropped; a node that
  // stands for an LV item below the root taken in at its place in pre-order
  // among that item's leaves, and taken out.
  bool WalkMapCurrent() const { return m_walkMapValid; }
  bool MakeWalkMap();
  void DropWalkMap();
  bool IsWalkMapLeaf(ZRGLDItem* node) const;
  void MapLeaf(ZRGLDItem* leaf);
  void UnmapLeaf(ZRGLDItem* leaf);
  // The tree whose current walk map covers the tree the node hangs in, null
  // when none.
  static ZRGLDTree* MapCovering(ZRNode* node);
  ZRGLDGroupItem* FindGroup(const ZRString& key);
  // Tells of the loaded nodes that name a parent and stand below none, and
  // of the leaves that name a position the project does not hold.
  void ReportUnplacedNodes(const std::vector<ZRHierBOItem*>& nodes);

  ZRGLD* m_gld;
  ZRDBAggrTree m_items;
  std::unordered_map<ZRLVItem*, LeafList> m_reverse;
  // For each leaf in the dictionary, the LV items under which it is listed.
  std::unordered_multimap<ZRGLDItem*, ZRLVItem*> m_reverseKeys;
  LeafList m_scratch;
  bool m_initialized = false;
  std::unordered_map<ZRLVItem*, LeafList> m_walkMap;
  bool m_walkMapValid = false;
};

class ZRGLD : public ZRHierBO {
 public:
  enum TP_Typ : int { TP_NONE = 0 };

  ZRGLD();
  // A copy is a new GLD with a tree of its own, no LV, no source and empty
  // texts and dates; its flags are those of Initialize.
  ZRGLD(const ZRGLD& other);
  ZRGLD& operator=(const ZRGLD& other);
  ~ZRGLD() override;
  ZR_DECLARE_DYNCREATE(ZRGLD)
  ZRModelObject* Dup() const override { return new ZRGLD(*this); }

  void DoDataExchange(ZRDataExchange& dx) override;
  void BeforeSave() override;
  // Fires ACTION_GLD_SAVED for the GLD's LV.
  void AfterSave() override;
  void ReInitialize() override;
  void Initialize();
  ZRString GetName() const override;
  ZRString GetInternalName() const { return ZRHierBO::GetName(); }
  int HasKeyValues() const { return 1; }
  int IsGLD() const { return 1; }

  // ---- activity -----------------------------------------------------------------
  virtual int IsActive() const { return m_active; }
  // Stores the switch and pairs (or releases) every node with an LV item.
  virtual void SetActive(int active);
  // Switches every node of the tree on or off.
  virtual void SetActiveItems(int active);
  virtual int GetShowAll() { return m_showAll; }
  void SetShowAll(int on);
  int GetLVReadOnlyFlag() const { return m_lvReadOnly; }
  void SetLVReadOnlyFlag(int on);

  // ---- owner and source -----------------------------------------------------------
  virtual void SetLV(ZRLV* lv);
  ZRLV* GetLV() { return m_lvPtr.Get(); }
  // The project GLD of which this GLD is a copy, or null.
  virtual ZRGLD* GetSourceBO() const;
  void SetSourceBO(ZRHierBO* source);
  // A copy for an LV: its source is this GLD (or this GLD's own source).
  ZRBO* CopyBo(ZRPrjContext& context) override;

  // ---- schedule and evaluation settings ---------------------------------------------------
  int GetTerminplan() const { return m_terminplan; }
  void SetTerminplan(int v);
  TP_Typ GetTpTyp() const { return m_tpTyp; }
  void SetTpTyp(TP_Typ v);
  ZRString GetTpPfad() const { return m_tpPfad; }
  void SetTpPfad(const ZRString& v);
  ZRString GetTpID() const { return m_tpID; }
  void SetTpID(const ZRString& v);
  ZRString GetTpBeschreibung() const { return m_tpText; }
  void SetTpBeschreibung(const ZRString& v);
  ZRString GetPlanEinheit() const { return m_planEinheit; }
  void SetPlanEinheit(const ZRString& v);
  ZRString GetAuswertungParm() const { return m_auswDlgEinstellung; }
  void SetAuswertungParm(const ZRString& v);
  ZRDate GetGesamtStart() const { return m_gesamtStart; }
  // Never later than the earliest early start of a group.
  void SetGesamtStart(const ZRDate& date);
  ZRDate GetGesamtEnde() const { return m_gesamtEnde; }
  // Never earlier than the latest late end of a group.
  void SetGesamtEnde(const ZRDate& date);

  // ---- tree ---------------------------------------------------------------------------
  virtual ZRGLDTree* GetTree() { return &m_tree; }
  ZRHierBOTree* GetHierTree() override { return GetTree(); }
  ZRGLDItem* GetRoot() override {
    ZRGLDTree* tree = GetTree();
    return tree ? tree->GetRoot() : nullptr;
  }
  // The group of the key (through the key dictionary), null when none.
  ZRGLDItem* FindItem(const ZRString& key) override;
  // The first node in pre-order (root included) whose key equals the key.
  ZRModelObject* GetGSItemPtr(const ZRString& key);
  // A new group: copy-constructed from `model` when it is a group, else empty.
  ZRGLDGroupItem* CreateItem(ZRGLDItem* model = nullptr);
  // A new group under `parent` (the root when null) with a key set by force.
  ZRGLDGroupItem* AddGroup(ZRGLDItem* parent, const ZRString& key);
  void LeMeNeuNachAlt();
  // Copies the subtree of `source` into `target` (a new node for a leaf or a
  // group); leaves and groups that refer to an LV item refer to the map's
  // entry for it (the same item without map or entry).
  static void CopyGLDTree(ZRGLDItem* source, ZRGLDItem*& target, ZRSmallHash<ZRLVItem*, ZRLVItem*>* map);

  // ---- assignment dialog -------------------------------------------------------------
  // The three columns: key (1740, 80), short text (7674, 150), unit (1741, 90).
  static void InitZuordnungsDlgColumns(ZRSColl<ZRListCtrlColumn>& columns);
  // The root under the GLD's name, then every group in pre-order: its row of
  // key, short text and unit, and its place under its parent (a group whose
  // children include a group shows the folder icons 2528/2527, any other
  // 1967). A GLD without source leaves out nodes marked deleted.
  void InitZuordnungsDlg(ZRBOElementZuordnungDlg* dlg, bool unused = false);

  // ---- references and deletion ---------------------------------------------------------
  int HasExternalReferences(ZRPersistent* object, ZRString* text = nullptr, int stop = 0) override;
  // Before the GLD's rows go: the security manager is told, and a GLD without
  // source loses its master-data map and multiple-association rows.
  void OnDelete() override;

 private:
  ZRGLDTree m_tree;
  ZRDbAssoc<ZRGLD, 1> m_sourceGLD{this};
  int m_active = 0;
  ZRDbAssoc<ZRLV, 1> m_lvPtr{this};
  int m_showAll = 1;
  int m_lvReadOnly = 0;
  int m_terminplan = 0;
  ZRString m_tpPfad;
  TP_Typ m_tpTyp = TP_NONE;
  ZRString m_tpID;
  ZRString m_tpText;
  ZRDate m_gesamtStart;
  ZRDate m_gesamtEnde;
  ZRString m_planEinheit;
  ZRString m_auswDlgEinstellung;
};
