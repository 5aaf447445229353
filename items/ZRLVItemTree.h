#pragma once
// ZRLVItemTree: the item tree of an LV. Its root is the LV's root item; every
// structural edit of the items goes through it: inserting, deleting, the
// structure checks of moves and conversions. It keeps running counts of the
// positions, internal positions and groups below the root and tells the LV
// and the application of its edits through the action pool.
//
// Ownership: the items belong to the LV's aggregates, so deleting the tree
// leaves them alone (the LV releases them). An item deleted through the tree
// (DeleteItemWithChildren, DeleteItem) is detached, unlinked and released.
//
// Links between items: when a revenue position or a subcontractor position is
// deleted, the tree clears the links other items hold to it. It finds them
// through a reverse index built by one walk on first need and kept up to date
// by the tree's own inserts and deletions (CountItems drops it). Whoever
// changes such a link outside the tree (the link setters of the positions and
// cost lines), or takes items out of the tree other than through DeleteItem,
// calls NoteLinksChanged(); the next deletion that needs the index rebuilds it.
// The next surcharge position of a position is one of its following siblings,
// so those links are looked for among the siblings alone.

#include <memory>
#include <vector>

#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRPersistent.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSColl.h"
#include "support/ZRString.h"
#include "support/ZRTree.h"

class ZRLV;
class ZRLVGroup;
class ZRLVPosition;
class ZRLVInternPosition;
class ZRLVTextPosition;

// Action ids of the tree's notifications.
inline constexpr unsigned ACTION_ITEM_REMOVED = 4929;
inline constexpr unsigned ACTION_ITEM_INSERTED = 4932;
inline constexpr unsigned ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN = 5674;

class ZRLVItemTree : public ZRTree, public ZRPersistent {
 public:
  // An empty tree (no root) bound to the LV; the caller owns it.
  explicit ZRLVItemTree(ZRLV* lv);
  // The items are the LV's: the root is handed back before ZRTree deletes it.
  ~ZRLVItemTree() override;
  // Takes the LV and the counts; the tree keeps its own root and current
  // node, so two trees never hold the same items.
  ZRLVItemTree& operator=(const ZRLVItemTree& other);
  ZRLVItemTree(const ZRLVItemTree&) = delete;

  virtual void SetLV(ZRLV* lv) { m_lv = lv; }
  virtual ZRLV* GetLV() const { return m_lv; }
  // The root as a service item, null when the tree has no root or another kind of node.
  ZRLVLeistungsItem* GetRootItem() const { return dynamic_cast<ZRLVLeistungsItem*>(GetRoot()); }

  // ---- counts (kept, never walked) ------------------------------------------
  long GetNumItems() const { return m_numPositions + m_numInternPositions; }
  long GetNumAllItems() const { return m_numPositions + m_numInternPositions + m_numGroups; }
  long GetNumInternPositions() const { return m_numInternPositions; }
  long GetNumPositions() const { return m_numPositions; }
  long GetNumGroups() const { return m_numGroups; }
  // Counts the whole tree again (the root never; in a filtered LV only the
  // items in the filter).
  virtual void CountItems();

  // ---- navigation -----------------------------------------------------------
  // The item's level type (its internal-position level for an internal position).
  int GetInternPositionLevel(const ZRLVItem* item) const;
  // The ancestor at the tree level; null when the level is negative, not below
  // the item's own level, or no ancestor has it.
  virtual ZRLVItem* GetParentAtLevel(ZRLVItem* item, long level);

  // ---- insertion (1 done, 0 refused) ----------------------------------------
  using ZRTree::AddChild;
  using ZRTree::InsertChildAt;
  // Inserts the item (with its subtree) among the parent's children at the
  // index, appending for an index past the end; counts it. Fires nothing and
  // marks nothing. Raises ZRLVException ("InsertChildAt", "fehlerhafte
  // Parameter") for a negative index, a null item or parent, an item that
  // still stands in a tree, or a parent inside the item's own subtree; the
  // tree is then unchanged.
  virtual int InsertChildAt(int index, ZRLVItem* parent, ZRLVItem* item);
  // Appends the item as last child; 0 for a null parent.
  virtual int AddChild(ZRLVItem* parent, ZRLVItem* item);
  // Inserts the new item just before the reference item; fires 4932 with the
  // LV as source, counts the new subtree and marks the LV modified. 0 (nothing
  // fired or counted) when the reference item cannot take a sibling.
  virtual int InsertSiblingBefore(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item);
  // The same just after the reference item; 4932 only when notifying, and with
  // the tree itself (its ZRPersistent part) as source.
  virtual int InsertSiblingAfter(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item, bool notify);

  // ---- deletion ----------------------------------------------------------------
  // Fires 4929 and 5585, takes the subtree off the counts, clears the LV's
  // current item when it lies in the subtree, marks the LV modified, deletes
  // the item (DeleteItem); with notify and a parent then fires 4930 for the
  // parent, 5674 for each surcharge position depending on the item and 5674
  // for the parent. Always 1 (0 for a null item).
  virtual int DeleteItemWithChildren(ZRLVItem* item, bool notify);
  // Deletes the item and its subtree (children last to first): detaches it,
  // unlinks what refers to it, drops its cost-estimate tree, breakdown
  // connections and award approaches, marks it deleted and releases it.
  void DeleteItem(ZRLVItem* item);
  // Clears the links other items hold to the item (variant, revenue, surcharge
  // and subcontractor links), each changed item getting 5674, and announces
  // each keyed cost line of its own tree with 6708.
  void UnlinkReferences(ZRLVLeistungsItem* item);

  // ---- checks of level changes and conversions -----------------------------------
  // With groupSwitch non-zero the deepest tree level of the groups of the
  // item's subtree, else the deepest internal-position level of its position
  // items; never lowers max.
  virtual void GetMaxLevel(ZRLVItem* item, int& max, int groupSwitch);
  // The deepest internal-position level of the childless internal positions below.
  virtual void GetMaxInternPosLevel(ZRLVItem* item, int& max);
  // Whether the item's subtree fits the LV's OZ structure under the new
  // parent (1); 0 after model message 7585.
  virtual int CheckStructure(ZRLVItem* item, ZRLVItem* newParent);
  // Whether an item that is to receive children may go on (1): an item with a
  // referenced previous value asks the user whether to drop the reference; any
  // answer but 1 refuses (0) and changes nothing.
  virtual int CheckForVorwert(ZRLVLeistungsItem* item);

  // ---- kind conversions and level changes ------------------------------------------
  // Each answers the new item (null when refused; the tree is then unchanged).
  // With `check` set the checks run and nothing changes: the prepared new item
  // is answered, outside the tree and owned by the caller.
  virtual ZRLVGroup* PositionToGroup(ZRLVPosition* position, int level, int check);
  virtual ZRLVPosition* GroupToPosition(ZRLVGroup* group, int check);
  // Raises ZRLVException ("fehlgeschlagen") when no position stands above.
  virtual ZRLVPosition* InternPositionToPosition(ZRLVInternPosition* intern, int check);
  virtual ZRLVInternPosition* PositionToInternPosition(ZRLVPosition* position, int check);
  // Raises ZRLVException ("Fehler beim Einfügen einer Neuen Gruppe") when no
  // ancestor stands at the level.
  virtual ZRLVGroup* InternPositionToGroup(ZRLVInternPosition* intern, int level, int check);
  virtual ZRLVTextPosition* ItemToTextPos(ZRLVLeistungsItem* item);
  virtual ZRLVPosition* TextItemToPosition(ZRLVTextPosition* text);
  virtual ZRLVGroup* TextItemToGroup(ZRLVTextPosition* text);
  virtual ZRLVInternPosition* TextItemToInternPosition(ZRLVTextPosition* text);
  // Moves a group or internal position one level down under its previous
  // sibling or up to a higher level: 1 done (or allowed), 0 refused.
  virtual int ChangeLevel(ZRLVLeistungsItem* item, int level, int check);

  // ---- clipboard text ------------------------------------------------------------------
  // One line per item: kind;short text ;quantity 0;quantity 1;level|CR LF.
  // ";", "|" and "\" in the short text are escaped with "\".
  ZRString SerializeItem(ZRLVLeistungsItem* item);
  ZRString SerializeAllItems(ZRLVLeistungsItem* item);
  // 1 when the text is on the clipboard; 0 otherwise, nothing left allocated.
  int CopyStringToClipboard(ZRString& text);
  void EditCopy(ZRLVLeistungsItem* item);
  // Puts the text first and deletes the item only when the clipboard took it.
  int EditCut(ZRLVLeistungsItem* item);
  // One new item (not inserted, owned by the caller) from a line's fields; null
  // for an unknown kind letter or fewer than five fields.
  ZRLVLeistungsItem* GenerateItem(ZRSColl<ZRString>& fields);
  // Checks the whole clipboard text, then inserts its items relative to the
  // target: 1 when every line was pasted (or there was none), 0 when nothing was.
  int EditPaste(ZRLVLeistungsItem* target);

  // ---- OZ ------------------------------------------------------------------------------
  // Re-formats every OZ of the tree with the LV's structure.
  virtual void UpdateOrdnungszahlen();

  // ---- errors ----------------------------------------------------------------------
  [[noreturn]] static void ThrowLVTreeException(ZRString operation, ZRString text);

  // ---- links between items -----------------------------------------------------------
  // Tells every tree that a revenue or subcontractor link changed outside the
  // tree's own edits; the reverse index is rebuilt before its next use.
  static void NoteLinksChanged() { ++s_linkEpoch; }
  // Whether the stored links of subcontractor positions to this tree's items
  // were gathered (once per tree: its items are read once).
  bool AreNuLinksGathered() const { return m_nuLinksGathered; }
  void SetNuLinksGathered(bool gathered = true) { m_nuLinksGathered = gathered; }

 private:
  // CheckForVorwert in two steps: the question (nothing changes; 1 when the
  // item holds no referenced previous value or the user gives it up) and the
  // dropping of the reference once the change goes ahead.
  int AskForVorwert(ZRLVLeistungsItem* item);
  void DropVorwert(ZRLVLeistungsItem* item);
  // Puts the new item of a conversion into the tree, after the reference
  // (InsertSiblingAfter, source the tree) or else as last child of parent
  // (AddChild, source the LV), firing 4932 when notify is set; the items a
  // conversion moved under it stay counted as they were.
  void InsertConverted(ZRLVItem* item, ZRLVLeistungsItem* after, ZRLVItem* parent,
                       const std::vector<ZRLVItem*>& moved, bool notify);
  // The breakdown companions of a new internal position under the host's GLD groups.
  void AddGLDCompanions(ZRLVLeistungsItem* host, ZRLVLeistungsItem* intern);

  struct LinkIndex;
  class DeletionScope;

  // Walks the item's subtree (the item included) and adds it to the counts,
  // leaving out the subtrees a conversion moved under the item before it
  // came in (m_countedAlready): they stood in the tree all along.
  void CountNewItems(ZRLVItem* item);
  // Adds (+1) or takes off (-1) one item of a counted kind.
  void CountItem(const ZRLVItem* item, int delta);
  // An item may be inserted under parent: both given, the item standing in
  // no tree and parent outside the item's subtree.
  static bool CanInsert(const ZRLVItem* parent, const ZRLVItem* item);
  // The index of revenue and subcontractor links, built when missing or stale.
  LinkIndex& GetLinkIndex();
  bool IsLinkIndexCurrent() const;
  // Adds the links the items of a subtree hold to a current index.
  void IndexLinksOf(ZRLVItem* item);
  // Fires an action with the LV as source.
  void FireForLV(unsigned id, long parameter, void* data) const;
  // True while the item is deleted or being deleted by the running deletion.
  bool IsGoneOrGoing(const ZRLVItem* item) const;
  // True when an item being deleted lies below the item.
  bool IsAboveGoing(const ZRLVItem* item) const;

  ZRLV* m_lv;
  long m_numPositions = 0;
  long m_numInternPositions = 0;
  long m_numGroups = 0;
  bool m_teardown = false;
  bool m_nuLinksGathered = false;
  std::unique_ptr<LinkIndex> m_linkIndex;
  // Items deleted and items being deleted by the running outermost deletion
  // (null outside one); a nested deletion never touches them again.
  struct DeletionState;
  DeletionState* m_deletion = nullptr;
  // Set by a conversion for the insertion of its new item (see CountNewItems).
  const std::vector<ZRLVItem*>* m_countedAlready = nullptr;

  static unsigned long s_linkEpoch;
};
