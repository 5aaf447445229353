/*
 * Inserts, counts, checks and deletes the items in the tree of an LV. Insertion refuses an item
 * that already has a parent or would close a cycle, then CountNewItems brings the counters and the
 * link index up to date. DeleteItemWithChildren fires the actions and lowers the counters, while
 * DeleteItem takes the subtree apart from the leaves up and has UnlinkReferences cut the links
 * other items hold. Nested deletions share one DeletionState, by which re-entrant calls recognise
 * what is going or gone. The link index is a cache, built on demand and tied to an epoch, so its
 * entries are checked again before use.
 */
#include "items/ZRLVItemTree.h"
#include "items/ZRLVInternLevels.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVException.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "support/ZRFastCast.h"

// One value for all trees: an index counts as current only while its own epoch equals this one. It
// starts at 1 because a fresh LinkIndex has epoch 0 and must not pass as current before
// GetLinkIndex has stamped it.
unsigned long ZRLVItemTree::s_linkEpoch = 1;

namespace {

constexpr unsigned kActionItemChanged = 4930;   // the former parent after a deletion
constexpr unsigned kActionBeforeDelete = 5585;  // the item, before it is deleted
constexpr unsigned kActionVariantRemoved = 4629;
constexpr unsigned kActionVorwertDropped = 4171;
constexpr unsigned kActionKeyedLineRemoved = 6708;

// ---- the operations of later kinds the tree relies on ---------------------------------
// Positions, cost lines and the LV answer these neutrally until the kinds that
// keep the links fill them in.

ZRLVLeistungsItem* ErloesPosOf(ZRLVLeistungsItem* item) {
  // The cast yields null for an item that is no ZRLVPosition, so callers get "no link" instead of
  // having to test the kind first.
  auto* p = dynamic_cast<ZRLVPosition*>(item);
  return p ? p->GetErloesPos() : nullptr;
}

void ClearErloesPos(ZRLVLeistungsItem* item) {
  if (auto* p = dynamic_cast<ZRLVPosition*>(item)) p->SetErloesPos(nullptr);
}

ZRLVLeistungsItem* ZuschlagsPosOf(ZRLVLeistungsItem* item) {
  auto* p = dynamic_cast<ZRLVPosition*>(item);
  return p ? p->GetZuschlagsPos() : nullptr;
}

void ClearZuschlagsPos(ZRLVLeistungsItem* item) {
  if (auto* p = dynamic_cast<ZRLVPosition*>(item)) p->SetZuschlagsPos(nullptr);
}

// The surcharge positions that apply to the item (all modes).
void CollectZuschlagsPos(ZRLVLeistungsItem* item, ZRPtrArray<ZRLVLeistungsItem*>& list) {
  item->GetZuschlagsPos(list, 0L, false, nullptr, 0);
}

void ClearVariantpos(ZRLVLeistungsItem* base) { base->SetVariantpos(nullptr, 1); }

void SetLVMengeOne(ZRLVLeistungsItem* item) { item->SetLVMenge(ZRFormulaNumber(1.0), 0); }

void DropVorwertReference(ZRLVLeistungsItem* item) {
  item->SetVorwert(nullptr, 1, nullptr, true);
  // A kind whose own assignment does not drop it (position items before their
  // assignment exists) still lets go of the reference the user gave up.
  if (item->GetVorwert()) item->SetVorwertPtr(nullptr, 1);
  // These two go with the pointer: clearing the pointer alone would leave the item still naming
  // the position it no longer refers to.
  item->SetVorwertOz(ZRString());
  item->SetOriginLV(ZRString());
}

// A cost line with a cost-type or hour-type key.
bool HasKostenKey(ZRLVKostenAnsatzItem* line) {
  return line->GetKostenArt() != nullptr || line->GetBAS() != nullptr;
}

ZRLVItem* NuPosRefOf(ZRLVKostenAnsatzItem* line) { return line->GetNuPosRef(); }

void ClearNuPosRef(ZRLVKostenAnsatzItem* line) { line->SetNuPosRef(nullptr); }

void CheckBezugWdhPos(ZRLV* lv, ZRLVLeistungsItem* item, ZRLVLeistungsItem* root) {
  lv->CheckBezugWdhPos(item, root);
}

void DeleteLVItemGLDConnection(ZRLV* lv, ZRLVItem* item) { lv->DeleteLVItemGLDConnection(item); }

// ---- the raw tree ------------------------------------------------------------------------
using korvel::rawtree::Walk;
using korvel::rawtree::WalkItems;
ZRNode* RawParent(const ZRNode* node) { return korvel::rawtree::Parent(node); }
int RawNumChilds(const ZRNode* node) { return korvel::rawtree::NumChilds(node); }
ZRNode* RawChildAt(const ZRNode* node, int i) { return korvel::rawtree::ChildAt(node, i); }
int RawLevel(const ZRNode* node) { return korvel::rawtree::Level(node); }
bool IsRawBelow(const ZRNode* node, const ZRNode* ancestor) { return korvel::rawtree::IsBelow(node, ancestor); }
template <class F>
void WalkRaw(ZRNode* start, F&& f) {
  Walk(start, std::forward<F>(f));
}

// The cast to unsigned char keeps a character above 127 from being sign-extended to a negative
// value before the comparison.
bool FlagIs(ZRLVLeistungsItem* item, int id, char c) { return item->GetFlag(id) == static_cast<unsigned char>(c); }

ZRLVLeistungsItem* AsService(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // A linear search that keeps the order of first entry. A position reached by several links
  // therefore stands in the list once and is told once.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// ---- the reverse index of links ------------------------------------------------------------

struct ZRLVItemTree::LinkIndex {
  unsigned long epoch = 0;
  // Target -> the positions whose revenue position it is.
  std::unordered_map<const ZRLVItem*, std::vector<ZRLVLeistungsItem*>> revenue;
  // Target -> the position items with a cost line referring to it as subcontractor position.
  std::unordered_map<const ZRLVItem*, std::vector<ZRLVLeistungsItem*>> nu;
  // The indexed referrers still in the tree.
  std::unordered_set<const ZRLVItem*> live;
};

// `gone` holds items whose deletion is finished, for comparison by address only, since the objects
// may no longer exist. `going` is a stack of the items being deleted right now, outermost first;
// these can still be read.
struct ZRLVItemTree::DeletionState {
  std::unordered_set<const ZRLVItem*> gone;
  std::vector<const ZRLVItem*> going;
};

// Makes the state of the outermost deletion and drops it at its end.
class ZRLVItemTree::DeletionScope {
 public:
  // Only the scope that finds no state makes one, and m_own stays empty in nested scopes. A
  // deletion started from within another thus sees the same `gone` set, which lasts until the
  // outermost scope ends.
  explicit DeletionScope(ZRLVItemTree& tree) : m_tree(tree) {
    if (!m_tree.m_deletion) {
      m_own = std::make_unique<DeletionState>();
      m_tree.m_deletion = m_own.get();
    }
  }
  ~DeletionScope() {
    if (m_own) m_tree.m_deletion = nullptr;
  }
  DeletionScope(const DeletionScope&) = delete;
  DeletionScope& operator=(const DeletionScope&) = delete;

 private:
  ZRLVItemTree& m_tree;
  std::unique_ptr<DeletionState> m_own;
};

// ---- construction ---------------------------------------------------------------------------

ZRLVItemTree::ZRLVItemTree(ZRLV* lv) : m_lv(lv) {}

// Lets go of both pointers without deleting an item through them, before the base class
// destructors run.
ZRLVItemTree::~ZRLVItemTree() { m_root = m_current = nullptr; }

ZRLVItemTree& ZRLVItemTree::operator=(const ZRLVItemTree& other) {
  if (this == &other) return *this;
  ZRPersistent::operator=(other);
  m_lv = other.m_lv;
  m_numPositions = other.m_numPositions;
  m_numInternPositions = other.m_numInternPositions;
  m_numGroups = other.m_numGroups;
  m_teardown = other.m_teardown;
  // The index holds pointers to items, so it is not copied but dropped; the next GetLinkIndex
  // builds it from the tree as it then stands.
  m_linkIndex.reset();
  return *this;
}

void ZRLVItemTree::ThrowLVTreeException(ZRString operation, ZRString text) {
  throw ZRLVException(text, "ZRLVItemTree", operation);
}

void ZRLVItemTree::FireForLV(unsigned id, long parameter, void* data) const {
  theActionPool.ExecuteActionsFor(m_lv, id, parameter, data);
}

// ---- counting ---------------------------------------------------------------------------------

void ZRLVItemTree::CountItem(const ZRLVItem* item, int delta) {
  // An item changes at most one counter. The intern test comes first, so an item that also answers
  // as a position counts as intern only; the root is left out of the groups.
  if (item->IsLVItemInternPosition())
    m_numInternPositions += delta;
  else if (item->IsLVItemPosition())
    m_numPositions += delta;
  else if (item->IsLVItemGroup() && !item->IsLVItemRoot())
    m_numGroups += delta;
}

// Runs after the item has been put in, over its whole subtree. An item listed in m_countedAlready,
// or standing below one listed there, is skipped entirely: it is not counted again, and its LV
// quantity is not set back to 1.
void ZRLVItemTree::CountNewItems(ZRLVItem* item) {
  const bool vorwertLV = m_lv && m_lv->IsVorwertLV();
  auto countedAlready = [this](const ZRLVItem* it) {
    if (!m_countedAlready) return false;
    for (const ZRLVItem* moved : *m_countedAlready)
      if (it == moved || IsRawBelow(it, moved)) return true;
    return false;
  };
  WalkItems(item, [&](ZRLVItem* it) {
    if (countedAlready(it)) return;
    CountItem(it, +1);
    // Parameter rows filed before the item joined the LV join its set.
    if (m_lv && it->IsLVItemPosItem())
      if (auto* posItem = korvel::FastCast<ZRLVPosItem*>(it); posItem && posItem->HoldsParameters())
        posItem->JoinHeldParameters(m_lv);
    // A position new in a previous-value LV starts with the LV quantity 1.
    if (vorwertLV && it->IsLVItemPosition())
      if (ZRLVLeistungsItem* pos = AsService(it)) SetLVMengeOne(pos);
  });
  // A current index gets the links of the new subtree, including those of items skipped above. A
  // stale one is left alone, as GetLinkIndex rebuilds it from the root anyway.
  if (IsLinkIndexCurrent()) IndexLinksOf(item);
}

// Counts afresh from zero. In a filtered LV an item outside the filter is not counted, but the
// walk still goes on to the items after it.
void ZRLVItemTree::CountItems() {
  m_numPositions = m_numInternPositions = m_numGroups = 0;
  m_linkIndex.reset();
  ZRNode* root = GetRoot();
  if (!root) return;
  const bool filtered = m_lv && m_lv->IsFiltered();
  WalkItems(root, [&](ZRLVItem* it) {
    if (it == root) return;
    if (filtered && !it->IsInFilter()) return;
    CountItem(it, +1);
  });
}

// ---- navigation ---------------------------------------------------------------------------------

int ZRLVItemTree::GetInternPositionLevel(const ZRLVItem* item) const { return item ? item->GetTypeLevel() : 0; }

// Climbs from the item's own level: from level 4 to level 2 takes two steps. The item's own level
// or a deeper one gives null, as does a chain of parents that ends too early.
ZRLVItem* ZRLVItemTree::GetParentAtLevel(ZRLVItem* item, long level) {
  if (!item || level < 0) return nullptr;
  long own = RawLevel(item);
  if (level >= own) return nullptr;
  ZRNode* node = item;
  while (node && own > level) {
    node = RawParent(node);
    --own;
  }
  return node ? ZRLVItem::FromNode(node) : nullptr;
}

// ---- insertion --------------------------------------------------------------------------------------

bool ZRLVItemTree::CanInsert(const ZRLVItem* parent, const ZRLVItem* item) {
  if (!parent || !item || parent == item) return false;
  // An item standing in a tree would end up with two parents owning it.
  if (RawParent(item)) return false;
  // Putting an item under one of its own descendants would close a cycle. The sibling insertions
  // pass their reference as `parent`, which works because a reference below the item would close
  // the same cycle.
  return !IsRawBelow(parent, item);
}

// Bad parameters throw here, whereas the sibling insertions return 0. An index past the end
// appends: 7 in a parent with 3 children makes the item the fourth. Neither ACTION_ITEM_INSERTED
// nor SetModified is issued here, so a caller that needs them must do it.
int ZRLVItemTree::InsertChildAt(int index, ZRLVItem* parent, ZRLVItem* item) {
  if (index < 0 || !CanInsert(parent, item)) ThrowLVTreeException("InsertChildAt", "fehlerhafte Parameter");
  if (index >= RawNumChilds(parent))
    parent->ZRNode::AddChild(item);
  else
    parent->ZRNode::InsertChildAt(index, item);
  item->SetParentRef(parent);
  CountNewItems(item);
  return 1;
}

int ZRLVItemTree::AddChild(ZRLVItem* parent, ZRLVItem* item) {
  // Tested before the children are counted. Only a null parent gives 0; other bad parameters throw
  // in InsertChildAt.
  if (!parent) return 0;
  return InsertChildAt(RawNumChilds(parent), parent, item);
}

int ZRLVItemTree::InsertSiblingBefore(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item) {
  if (!reference || !CanInsert(reference, item)) return 0;
  if (!reference->InsertSiblingBefore(item)) return 0;
  // Fired before CountNewItems, so a handler finds the item in its place but the counters still
  // without it.
  FireForLV(ACTION_ITEM_INSERTED, ACTION_ITEM_INSERTED, item);
  CountNewItems(item);
  if (m_lv) m_lv->SetModified(1);
  return 1;
}

int ZRLVItemTree::InsertSiblingAfter(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item, bool notify) {
  // A reference without parent (the LV root) has no siblings here.
  if (!reference || !reference->HasParent() || !CanInsert(reference, item)) return 0;
  if (!reference->InsertSiblingAfter(item)) return 0;
  // Runs for the tree object itself, unlike InsertSiblingBefore, which fires for the LV. With
  // `notify` off no action runs, but the item is still counted and the LV marked modified.
  if (notify)
    theActionPool.ExecuteActionsFor(static_cast<ZRPersistent*>(this), ACTION_ITEM_INSERTED, ACTION_ITEM_INSERTED,
                                    item);
  CountNewItems(item);
  if (m_lv) m_lv->SetModified(1);
  return 1;
}

// ---- deletion ----------------------------------------------------------------------------------------

bool ZRLVItemTree::IsGoneOrGoing(const ZRLVItem* item) const {
  if (!m_deletion) return false;
  // Must come before the loop: IsRawBelow climbs the parents of `item`, and an item already
  // deleted may no longer be readable.
  if (m_deletion->gone.count(item)) return true;
  for (const ZRLVItem* going : m_deletion->going) {
    if (going == item || IsRawBelow(item, going)) return true;
  }
  return false;
}

// The reverse of the test in IsGoneOrGoing: true for an ancestor of an item being deleted.
// Deleting such an ancestor from a nested call would pull the tree away from under the deletion
// still running.
bool ZRLVItemTree::IsAboveGoing(const ZRLVItem* item) const {
  if (!m_deletion) return false;
  for (const ZRLVItem* going : m_deletion->going) {
    if (IsRawBelow(going, item)) return true;
  }
  return false;
}

// Returns 1 when the item was deleted and 0 when the call was refused. Use this entry rather than
// DeleteItem for a deletion that has to be counted and announced, as DeleteItem does neither for
// the item it is given.
int ZRLVItemTree::DeleteItemWithChildren(ZRLVItem* item, bool notify) {
  // The root belongs to the LV, and an item already on its way out is not deleted twice.
  if (!item || item == GetRoot() || IsGoneOrGoing(item) || IsAboveGoing(item)) return 0;
  // Opened here and not left to DeleteItem, so that the `gone` set is still there for the checks
  // made after the deletion.
  DeletionScope scope(*this);

  // Both actions fire while the item still stands complete in the tree, so handlers can read its
  // parent, siblings and children.
  FireForLV(ACTION_ITEM_REMOVED, ACTION_ITEM_REMOVED, item);
  FireForLV(kActionBeforeDelete, kActionBeforeDelete, item);

  // Every kind is walked for the current item: a text position can be it too.
  ZRLVLeistungsItem* current = m_lv ? m_lv->GetCurItem() : nullptr;
  // The kind of the top item decides for the whole subtree: below a text position, for example,
  // nothing is subtracted, though the current item is still looked for.
  const bool counted = item->IsLVItemPosItem() || item->IsLVItemGroup();
  WalkItems(item, [&](ZRLVItem* it) {
    if (current && it == current) {
      m_lv->SetCurItem(nullptr);
      current = nullptr;
    }
    if (counted) CountItem(it, -1);
  });
  if (m_lv) m_lv->SetModified(1);

  // Parent and surcharge positions are gathered now, because the item can no longer be asked for
  // them once DeleteItem has returned.
  ZRLVItem* parent = ZRLVItem::FromNode(RawParent(item));
  ZRPtrArray<ZRLVLeistungsItem*> surcharges;
  if (ZRLVLeistungsItem* service = AsService(item)) CollectZuschlagsPos(service, surcharges);

  DeleteItem(item);

  // Each receiver is checked against the deletion state just before it is told, since the
  // deletion, or a handler called a moment earlier, may have taken it away too. The parent's
  // recalculation comes last, after the surcharge positions have had theirs.
  if (parent && notify && !IsGoneOrGoing(parent)) {
    FireForLV(kActionItemChanged, kActionItemChanged, parent);
    for (int i = 0; i < surcharges.GetSize(); ++i) {
      ZRLVLeistungsItem* s = surcharges[i];
      if (s && !IsGoneOrGoing(s)) FireForLV(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, s);
    }
    FireForLV(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, parent);
  }
  return 1;
}

// Only the `gone` set is asked here. IsGoneOrGoing would also be true for each child of an item
// being deleted, and the recursion below would stop at the first one.
void ZRLVItemTree::DeleteItem(ZRLVItem* item) {
  if (!item || item == GetRoot() || (m_deletion && m_deletion->gone.count(item))) return;
  DeletionScope scope(*this);
  m_deletion->going.push_back(item);

  // Children first, last to first; a nested deletion may take siblings away,
  // so the last child is looked up afresh every time.
  while (RawNumChilds(item) > 0) {
    ZRLVItem* child = ZRLVItem::FromNode(RawChildAt(item, RawNumChilds(item) - 1));
    if (!child) {
      // A node that is no item: taken out and deleted with the node base.
      item->ZRNode::RemoveChildAt(RawNumChilds(item) - 1, 1);
      continue;
    }
    DeleteItem(child);
    // The child may be freed by now, so only its address is compared with the node in last place.
    if (RawNumChilds(item) > 0 && RawChildAt(item, RawNumChilds(item) - 1) == child) {
      item->ZRNode::RemoveChildAt(RawNumChilds(item) - 1, 0);  // never loop on a child that stayed
    }
  }

  ZRLVLeistungsItem* service = AsService(item);
  ZRLVLeistungsItem* root = GetRootItem();

  // Links that other items hold to it go while it still stands among its
  // siblings (the next surcharge position of a position is found there).
  if (service && item->IsLVItemPosItem() && !m_teardown) UnlinkReferences(service);

  if (ZRNode* parentNode = RawParent(item)) {
    ZRLVItem* parent = ZRLVItem::FromNode(parentNode);
    if (parent && item->IsLVNUItemPosition() && parent->IsLVItemGroup()) {
      // The units are read from the item and taken out of the group's dictionary while the item
      // still hangs under that group.
      ZRPtrArray<ZRVergabeEinheit*> units;
      item->GetNUVergabeEinheitenProItem(units);
      if (auto* nuGroup = dynamic_cast<ZRLVNUGroup*>(parent)) nuGroup->RemoveFromVergabeEinheitenDict(units);
    }
    const int index = parentNode->ZRNode::IndexOfChild(item);
    // The 0 takes the node out without deleting it: the item is still needed below, and
    // item->Delete() at the end disposes of it.
    if (index >= 0) parentNode->ZRNode::RemoveChildAt(index, 0);
    item->ZRNode::SetParent(nullptr);
    if (service) service->SetLVCache(nullptr);
  }

  // The cost lines can go only after UnlinkReferences, which walks them to announce the keyed
  // ones. They are dropped during a teardown as well, while the calls to the LV are left out then.
  if (service && item->IsLVItemPosItem()) {
    if (service->GetRealKostenAnsatzTree()) service->SetKostenAnsatzTree(nullptr);
    if (!m_teardown && m_lv) {
      if (item->IsLVItemPosition() && FlagIs(service, 5, 'B')) CheckBezugWdhPos(m_lv, service, root);
      DeleteLVItemGLDConnection(m_lv, item);
    }
  } else if (service && item->IsLVItemTextPosition() && !m_teardown && m_lv && FlagIs(service, 50, 'A')) {
    CheckBezugWdhPos(m_lv, service, root);
  }

  if (item->IsLVNUItemPosition() || item->IsLVNUItemGroup() || item->IsLVNuItemTextPosition()) {
    if (item->GetVergabeAnsatz()) item->SetVergabeAnsatz(nullptr);
    if (service) service->RemoveAllVergabeAnsatzSH();
  }

  // Removes the item as a target and as a live referrer. The lists of other targets may still
  // contain its address; its absence from `live` is what keeps UnlinkReferences from following
  // that address. A stale index is dropped whole, as nothing in it would be used again.
  if (m_linkIndex) {
    if (IsLinkIndexCurrent()) {
      m_linkIndex->live.erase(item);
      m_linkIndex->revenue.erase(item);
      m_linkIndex->nu.erase(item);
    } else {
      m_linkIndex.reset();
    }
  }

  // Marked before Delete, because TargetGone, called by the destructors of items, reads
  // IsDeleted() to work out `rowStays`. Holders then learn that the item is gone for good. In a
  // teardown the mark is left out, and a stored row counts as staying.
  if (!m_teardown) item->SetDeleted(1);
  // The last entry is this item, since each nested deletion has removed its own by now. The move
  // to `gone` comes before the LV is told, so a call back into the tree already finds the item
  // gone.
  m_deletion->going.pop_back();
  m_deletion->gone.insert(item);
  if (!m_teardown && m_lv) m_lv->ForgetDeletedItem(item);
  item->Delete();
}

bool ZRLVItemTree::IsLinkIndexCurrent() const { return m_linkIndex && m_linkIndex->epoch == s_linkEpoch; }

// The reference holds only until the index is next reset or rebuilt, which a deletion or a recount
// can do. Do not keep it across such calls.
ZRLVItemTree::LinkIndex& ZRLVItemTree::GetLinkIndex() {
  if (!IsLinkIndexCurrent()) {
    m_linkIndex = std::make_unique<LinkIndex>();
    m_linkIndex->epoch = s_linkEpoch;
    if (ZRNode* root = GetRoot()) IndexLinksOf(ZRLVItem::FromNode(root));
  }
  return *m_linkIndex;
}

// m_linkIndex must exist. Links are only added, never taken out, so a link changed later leaves an
// outdated entry behind for the reader to check. For subcontractor links the position item is
// stored, not the line: three lines referring to one target make one entry.
void ZRLVItemTree::IndexLinksOf(ZRLVItem* start) {
  LinkIndex& index = *m_linkIndex;
  WalkItems(start, [&](ZRLVItem* it) {
    ZRLVLeistungsItem* service = AsService(it);
    if (!service) return;
    if (it->IsLVItemPosition()) {
      if (ZRLVLeistungsItem* revenue = ErloesPosOf(service)) {
        AddOnce(index.revenue[revenue], service);
        index.live.insert(it);
      }
    }
    if (it->IsLVItemPosItem()) {
      if (ZRLVKostenAnsatzItem* tree = service->GetRealKostenAnsatzTree()) {
        WalkRaw(tree, [&](ZRNode* node) {
          auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node);
          if (!line) return;
          ZRLVItem* ref = NuPosRefOf(line);
          if (!ref) return;
          // A reference to a cost line stands for that line's position.
          if (auto* refLine = dynamic_cast<ZRLVKostenAnsatzItem*>(ref)) ref = refLine->GetPosition();
          if (!ref) return;
          AddOnce(index.nu[ref], service);
          index.live.insert(it);
        });
      }
    }
  });
}

// Called by DeleteItem before the item leaves its parent. The two ends of a variant pair differ:
// deleting the variant only clears the link in its base, while deleting the base deletes the
// variant with it.
void ZRLVItemTree::UnlinkReferences(ZRLVLeistungsItem* item) {
  if (!item) return;

  // 1. The variant pair.
  if (item->IsVariantpos()) {
    if (ZRLVLeistungsItem* base = item->GetBasispos(); base && !IsGoneOrGoing(base)) {
      ClearVariantpos(base);
      if (!m_teardown) FireForLV(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, base);
    }
  } else if (item->HasVariantpos()) {
    ZRLVLeistungsItem* variant = item->GetVariantpos();
    // A variant that is gone, going or above an item being deleted is left to the deletion already
    // running. Otherwise it gets a complete deletion of its own, counters and actions included.
    if (variant && variant != item && !IsGoneOrGoing(variant) && !IsAboveGoing(variant)) {
      FireForLV(ACTION_ITEM_REMOVED, kActionVariantRemoved, variant);
      DeleteItemWithChildren(variant, true);
    }
  }

  // 2. Its own keyed cost lines.
  if (item->IsLVItemPosItem()) {
    if (ZRLVKostenAnsatzItem* tree = item->GetRealKostenAnsatzTree()) {
      WalkRaw(tree, [&](ZRNode* node) {
        auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node);
        if (line && HasKostenKey(line)) FireForLV(kActionKeyedLineRemoved, kActionKeyedLineRemoved, line);
      });
    }
  }

  // 3. Links of other items: only a subcontractor, revenue or Z-surcharge position has any.
  if (!item->IsLVItemPosition()) return;
  const bool nu = FlagIs(item, 18, 'R');
  // Leaving here for other positions also spares them GetLinkIndex, which may have to walk the
  // whole tree.
  if (!nu && !FlagIs(item, 2, 'E') && !FlagIs(item, 6, 'Z')) return;

  std::vector<ZRLVLeistungsItem*> changed;

  // Surcharge links point to the next surcharge position among the siblings.
  if (ZRNode* parent = RawParent(item)) {
    const int n = RawNumChilds(parent);
    for (int i = 0; i < n; ++i) {
      ZRNode* node = RawChildAt(parent, i);
      // Links point forward, so only the siblings ahead of the item can refer to it.
      if (node == item) break;
      ZRLVItem* sibling = ZRLVItem::FromNode(node);
      ZRLVLeistungsItem* pos = sibling && sibling->IsLVItemPosition() ? AsService(sibling) : nullptr;
      if (pos && ZuschlagsPosOf(pos) == item) {
        ClearZuschlagsPos(pos);
        AddOnce(changed, pos);
      }
    }
  }

  // Fetched only after the variant has been deleted above, because that nested deletion can reset
  // or rebuild the index and leave an earlier reference dangling.
  LinkIndex& index = GetLinkIndex();
  if (auto found = index.revenue.find(item); found != index.revenue.end()) {
    for (ZRLVLeistungsItem* pos : found->second) {
      // `live` is asked first, since `pos` may be the address of a deleted item. Comparing the
      // link itself then catches a position that has been given another revenue position since it
      // was indexed.
      if (!index.live.count(pos) || IsGoneOrGoing(pos) || ErloesPosOf(pos) != item) continue;
      ClearErloesPos(pos);
      AddOnce(changed, pos);
    }
    index.revenue.erase(found);
  }
  if (nu) {
    if (auto found = index.nu.find(item); found != index.nu.end()) {
      for (ZRLVLeistungsItem* posItem : found->second) {
        if (!index.live.count(posItem) || IsGoneOrGoing(posItem)) continue;
        ZRLVKostenAnsatzItem* tree = posItem->GetRealKostenAnsatzTree();
        if (!tree) continue;
        bool touched = false;
        // The index names only the position item, so its lines are searched again here. A line
        // matches when it refers to the item directly or to one of the item's cost lines, the same
        // two cases that IndexLinksOf files.
        WalkRaw(tree, [&](ZRNode* node) {
          auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node);
          if (!line) return;
          ZRLVItem* ref = NuPosRefOf(line);
          if (!ref) return;
          auto* refLine = dynamic_cast<ZRLVKostenAnsatzItem*>(ref);
          if (ref == item || (refLine && refLine->GetPosition() == item)) {
            ClearNuPosRef(line);
            touched = true;
          }
        });
        if (touched) AddOnce(changed, posItem);
      }
      index.nu.erase(found);
    }
  }

  // Told only now, after the lists of the index have been walked: a handler may change links or
  // delete items, which would disturb those loops.
  if (!m_teardown)
    for (ZRLVLeistungsItem* pos : changed)
      FireForLV(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, pos);
}

// ---- checks --------------------------------------------------------------------------------------------

void ZRLVItemTree::GetMaxLevel(ZRLVItem* item, int& max, int groupSwitch) {
  // `max` is only ever raised, so the caller must set its start value. With groupSwitch set,
  // groups are followed and their tree level counts; without it, position items are followed and
  // the type level of intern positions counts. The descent ends at an item of the other kind, so a
  // group passed without the switch leaves `max` unchanged.
  if (!item) return;
  const bool followed = groupSwitch ? item->IsLVItemGroup() != 0 : item->IsLVItemPosItem() != 0;
  if (!followed) return;
  const int n = RawNumChilds(item);
  for (int i = 0; i < n; ++i) GetMaxLevel(ZRLVItem::FromNode(RawChildAt(item, i)), max, groupSwitch);
  if (groupSwitch)
    max = std::max(max, RawLevel(item));
  else if (item->IsLVItemInternPosition())
    max = std::max(max, GetInternPositionLevel(item));
}

// Returns the number of levels added. With intern positions down to level 3 and a structure of one
// intern level, `missing` runs 2, 1 and two levels are inserted; a structure already deep enough
// stays as it is.
int korvel::AppendMissingInternLevels(ZRLVItemTree& tree, ZRLVItem* item, ZRStructure& structure) {
  // Groups are not followed (a group switch would stop at a position at once).
  int depth = 0;
  tree.GetMaxLevel(item, depth, 0);
  int appended = 0;
  for (int missing = depth - structure.GetNumLevel(ZRStructure::LEVEL_INTERN); missing > 0; --missing, ++appended)
    structure.InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  return appended;
}

// Unlike GetMaxLevel this descends through items of every kind and measures only those without
// children. `max` is raised, never reset.
void ZRLVItemTree::GetMaxInternPosLevel(ZRLVItem* item, int& max) {
  if (!item) return;
  const int n = RawNumChilds(item);
  if (n > 0) {
    for (int i = 0; i < n; ++i) GetMaxInternPosLevel(ZRLVItem::FromNode(RawChildAt(item, i)), max);
  } else if (item->IsLVItemInternPosition()) {
    max = std::max(max, GetInternPositionLevel(item));
  }
}

// Tells whether the subtree fits under the new parent, without moving it; a refusal shows a
// message, except for null arguments, which just give 0.
int ZRLVItemTree::CheckStructure(ZRLVItem* item, ZRLVItem* newParent) {
  if (!item || !newParent) return 0;
  ZRStructure* structure = m_lv ? m_lv->GetLVGrunddaten()->GetOZStruktPtr() : nullptr;
  if (!structure) return 1;  // no structure limits the depth

  const bool group = item->IsLVItemGroup() != 0;
  int depth = 0;
  GetMaxLevel(item, depth, group ? 1 : 0);
  int limit = 0, parentLevel = 0, ownLevel = 0;
  if (group) {
    limit = structure->GetNumLevel(ZRStructure::LEVEL_GROUP);
    parentLevel = RawLevel(newParent);
    ownLevel = RawLevel(item);
  } else {
    limit = structure->GetNumLevel(ZRStructure::LEVEL_INTERN);
    parentLevel = newParent->IsLVItemInternPosition() ? GetInternPositionLevel(newParent) : 0;
    ownLevel = GetInternPositionLevel(item);
  }
  // The height below the item plus one for the item itself is added to the parent's level. With
  // limit 3, an item at level 2 whose deepest descendant is at 3 fits under a parent at level 1 (1
  // + 1 + 1 = 3), but not under one at level 2 (4).
  if (limit >= parentLevel + (depth - ownLevel) + 1) return 1;
  ZRKorvelException message(3, 2, 7585, 0);
  message.Show(m_lv);
  return 0;
}

// Returns 1 when the caller may go on, which includes an item without a referenced previous value:
// AskForVorwert then asks nothing, and DropVorwert returns at once on the same condition.
int ZRLVItemTree::CheckForVorwert(ZRLVLeistungsItem* item) {
  if (!AskForVorwert(item)) return 0;
  DropVorwert(item);
  return 1;
}

int ZRLVItemTree::AskForVorwert(ZRLVLeistungsItem* item) {
  if (!item || item->IsLVItemGroup() || !item->GetVorwert() || !item->IsVorwertReferenced()) return 1;
  const bool intern = item->IsLVItemInternPosition() != 0;
  const bool sf = m_lv && (m_lv->IsSFLV() || m_lv->IsSFCompLV());
  const unsigned question = sf ? (intern ? 10021u : 10020u) : (intern ? 7814u : 7745u);
  // Only an explicit 1 gives the reference up; no answer keeps everything.
  ZRKorvelException message(3, 2, question, 0, 0x4);
  return message.Show(m_lv) == 1 ? 1 : 0;
}

// Repeats the conditions of AskForVorwert, so it can also be called without asking first, and does
// nothing for an item that has no reference to give up.
void ZRLVItemTree::DropVorwert(ZRLVLeistungsItem* item) {
  if (!item || item->IsLVItemGroup() || !item->GetVorwert() || !item->IsVorwertReferenced()) return;
  const bool intern = item->IsLVItemInternPosition() != 0;
  DropVorwertReference(item);
  // At this point the reference is already gone but the cost lines and the flag are still as
  // before; handlers see the item in that state. The parameter is 0 here, not the action's id.
  FireForLV(kActionVorwertDropped, 0, item);
  if (item->GetRealKostenAnsatzTree()) item->SetKostenAnsatzTree(nullptr);
  if (intern)
    item->SetFlag(30, ' ');
  else if (item->IsLVItemPosition())
    item->SetFlag(19, ' ');
}
