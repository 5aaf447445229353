/*
 * Keeps a tree of breakdown groups whose leaves point at positions of an LV, and answers which
 * groups a position is connected to. A position's leaf hangs directly below its group, an internal
 * position's leaf one step deeper below a holder leaf. Lookups go through CollectLeaves, which
 * reads the reverse dictionary once it has been built and a walk map before that. Both keep plain
 * node pointers, so nodes must leave them before they are deleted or unloaded. A breakdown
 * structure with a source is a copy that takes over the source's groups by their keys.
 */
#include "breakdown/ZRGLD.h"

#include <algorithm>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRSecurityManager.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

ZR_IMPLEMENT_DYNCREATE(ZRGLD, ZRHierBO, 7134)

namespace {

// The business-object category of the GLD, from the library's start.
const ZRBOCategory g_gldCategory(ZRGLD::GetThisClass(), 4413, 7135, 16468, 0, 4110);

// A breakdown structure whose LV is missing belongs to no LV: the user hears
// of it when the project is opened.
const bool g_gldOwnerTold = (ZRDatabase::RegisterOwnerReference(
                                 {"GLDSYS", "BOREF", "LVBO", "the breakdown structure belongs to no LV"}),
                             true);
// The comma expression runs the registration while the constant is initialised and then yields
// true; the constant exists for that effect.
const bool g_gldItemOwnerTold = (ZRDatabase::RegisterOwnerReference(
                                     {"GLDSYSIT", "BOREF", "GLDSYS", "the node belongs to no breakdown structure"}),
                                 true);

ZRGLDPosItem* GldAsLeaf(ZRNode* node) { return korvel::FastCast<ZRGLDPosItem*>(node); }
ZRGLDGroupItem* GldAsGroup(ZRNode* node) { return korvel::FastCast<ZRGLDGroupItem*>(node); }

constexpr const char* kGldItemTableName = "GLDSYSIT";

// Every node below `start` (excluded) in pre-order.
std::vector<ZRGLDItem*> GldNodesBelow(ZRNode* start) {
  // The result is a snapshot. Code that deletes a node while going through it has to stop or must
  // not touch the entries that went with that node.
  std::vector<ZRGLDItem*> out;
  if (!start) return out;
  out.reserve(64);
  std::vector<ZRNode*> stack;
  stack.reserve(64);
  // Children go onto the stack from last to first, so the first is taken off first. For children
  // A, with A1 below it, and B the result is A, A1, B.
  for (int i = start->GetNumChilds() - 1; i >= 0; --i) stack.push_back(start->ZRNode::GetChildAt(i));
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (!node) continue;
    // A node of another kind is left out of the result, but its children are still visited.
    if (ZRGLDItem* item = ZRGLDItem::FromNode(node)) out.push_back(item);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
  }
  return out;
}

// Accepts null, so the answer of GetBOItem can be passed in unchecked.
bool GldIsPositionItem(ZRLVItem* item) { return item && (item->IsLVItemPosition() || item->IsLVItemInternPosition()); }

// Index of the first child group of a node, -1 when none (a breakdown node
// keeps it as its children change).
int GldFirstChildGroup(ZRNode* node) {
  // A breakdown node answers from the index it keeps; other nodes have their children searched
  // from the front.
  if (ZRGLDItem* item = ZRGLDItem::FromNode(node)) return item->FirstChildGroupIndex();
  for (int i = 0; i < node->GetNumChilds(); ++i)
    if (GldAsGroup(node->ZRNode::GetChildAt(i))) return i;
  return -1;
}

// The trees whose walk map is current (few: one per GLD being connected).
std::vector<ZRGLDTree*>& GldMappingTrees() {
  // One list for the whole process. MakeWalkMap enters a tree and DropWalkMap takes it out, so a
  // tree stands here just as long as its m_walkMapValid is set.
  static std::vector<ZRGLDTree*> trees;
  return trees;
}

}  // namespace

// ==== ZRGLDTree ================================================================================

ZRGLDTree::ZRGLDTree(ZRGLD* gld) : ZRHierBOTree(gld), m_gld(gld), m_items(gld) {}

ZRGLDTree::~ZRGLDTree() {
  // Takes this tree out of the list of mapping trees and clears the pointers its leaves keep to
  // it, so that none of them outlives the tree.
  RefreshRSLVItemGldPosItemArray();
  // The links let go of their holds first; the aggregate then lets go of the
  // nodes it stores.
  DetachAll();
}

ZRGLDItem* ZRGLDTree::GetRoot() { return dynamic_cast<ZRGLDItem*>(ZRHierBOTree::GetRoot()); }

// Replacing the root deletes the old one with what hangs below it. Passing the present root
// changes nothing, and passing null leaves the tree without a root.
void ZRGLDTree::SetRootItem(ZRGLDItem* root) {
  ZRHierBOItem* old = ZRHierBOTree::GetRoot();
  if (root == old) return;
  if (old) DeleteItem(old, nullptr);
  SetRootNode(root);
  if (root) {
    Hold(root);
    if (auto* r = dynamic_cast<ZRGLDRootItem*>(root)) r->SetTree(this);
  }
}

// The root gets its GLD here but does not join the aggregate; that is done by Hold.
ZRHierBOItem* ZRGLDTree::NewRootItem() {
  auto* root = new ZRGLDRootItem(this);
  root->SetGLD(m_gld);
  return root;
}

// Gives the node its GLD and enters it in the aggregate that saves it. Nodes of another kind, or a
// tree without a GLD, are passed over.
void ZRGLDTree::Hold(ZRHierBOItem* node) {
  auto* item = dynamic_cast<ZRGLDItem*>(node);
  if (!item) return;
  if (m_gld) {
    item->SetGLD(m_gld);
    m_items.Add(item);
  }
}

void ZRGLDTree::Drop(ZRHierBOItem* node) {
  auto* item = dynamic_cast<ZRGLDItem*>(node);
  if (!item || !m_gld) return;
  // Into the aggregate's trash: the row goes with the next save.
  m_items.Add(item);
  // Add comes before Remove so that a node hung in without Hold is a member too when it is
  // removed.
  m_items.Remove(item);
}

void ZRGLDTree::Load() {
  // A GLD that was never stored has no rows to read.
  if (!m_gld || !m_gld->IsStored()) return;
  std::vector<ZRPersistentNode*> stored;
  m_items.Description();
  m_items.GetAll(stored);
  std::vector<ZRHierBOItem*> nodes;
  nodes.reserve(stored.size());
  for (ZRPersistentNode* node : stored) {
    auto* item = dynamic_cast<ZRGLDItem*>(node);
    if (!item) continue;
    // The GLD, and for the root its tree, are set before LinkLoaded joins the nodes, so linking
    // works on nodes that know where they belong.
    item->SetGLD(m_gld);
    if (auto* root = dynamic_cast<ZRGLDRootItem*>(item)) root->SetTree(this);
    nodes.push_back(item);
  }
  LinkLoaded(nodes);
  // Has to follow LinkLoaded, because a missing parent link is what marks a node as unplaced.
  ReportUnplacedNodes(nodes);
}

void ZRGLDTree::ReportUnplacedNodes(const std::vector<ZRHierBOItem*>& nodes) {
  ZRHierBOItem* root = ZRHierBOTree::GetRoot();
  std::unordered_map<korvel::pid::Key, ZRHierBOItem*, korvel::pid::Hash> byId;
  // Tells the two causes apart later: a named parent found here was loaded, one not found here has
  // no loaded row.
  for (ZRHierBOItem* node : nodes) byId.emplace(korvel::pid::ToKey(node->GetObjId()), node);
  const ZRString owner = "GLD " + (m_gld ? m_gld->GetInternalName() : ZRString());
  // A node that names a parent and stands below none: its row names a
  // missing row, or one below it (a loop). It stays a row of the GLD's
  // aggregate, written back as it was read, out of the tree.
  for (ZRHierBOItem* node : nodes) {
    // The root rightly has no parent, a deleted node needs no report, and a node with a parent has
    // found its place.
    if (node == root || node->IsDeleted() || node->ZRNode::GetParent()) continue;
    const ZRPObjId parent = node->GetParentId();
    if (korvel::pid::IsNull(parent)) continue;
    // Counts what hangs below the node, since those rows are out of the tree with it. With three
    // of them the text reads "it and the 3 rows below it".
    const std::size_t below = GldNodesBelow(node).size();
    const std::string outcome =
        below ? "it and the " + std::to_string(below) + " rows below it stand in no branch of the breakdown structure"
              : std::string("it stands in no branch of the breakdown structure");
    // When the named parent was loaded and the node still hangs nowhere, the parent links run in a
    // circle; otherwise the parent's row is missing.
    const bool loop = byId.count(korvel::pid::ToKey(parent)) != 0;
    korvel::codec::ReportUnresolvedReference(kGldItemTableName, node->GetObjId(), "PARENTREF", parent, owner,
                                             outcome.c_str(), loop ? "which is the row itself or a row below it" : nullptr);
  }
  // A leaf whose row names a position that is missing stays as it was read
  // (it is no holder, and no build of the reverse dictionary deletes it).
  ZRDatabase* db = m_gld ? m_gld->GetDatabase() : nullptr;
  // Whether a position's row is missing can be asked of the database alone, so without one the
  // check of the leaves is left out.
  if (!db) return;
  for (ZRHierBOItem* node : nodes) {
    auto* leaf = GldAsLeaf(node);
    const ZRPObjId item = leaf ? leaf->GetStoredItemId() : korvel::pid::Null();
    if (db->RowMissing("LVLEIST", item))
      korvel::codec::ReportUnresolvedReference(kGldItemTableName, leaf->GetObjId(), "ITEMREF", item, owner,
                                               "the leaf counts no position");
  }
}

void ZRGLDTree::DeleteItem(ZRHierBOItem* item, ZRPtrArray<ZRPersistentNode*>* list) {
  if (!item) return;
  // The key is read now because AfterItemDeleted needs it when the item itself may be gone.
  const ZRString key = item->HasKeyValue() ? item->GetKeyValue() : ZRString();
  // Leaves that go leave the reverse dictionary too.
  std::vector<ZRGLDItem*> gone = GldNodesBelow(item);
  // GldNodesBelow leaves out its start, so the item is added by hand. The cast may give null,
  // which the loop skips.
  gone.push_back(dynamic_cast<ZRGLDItem*>(item));
  // Each leaf's lists are found through the lists it was put into, so a
  // deletion costs what it deletes, not the size of the dictionary.
  for (ZRGLDItem* node : gone) {
    if (!node) continue;
    // One leaf can be entered under several positions, so all its key entries are gone through.
    auto [from, to] = m_reverseKeys.equal_range(node);
    for (auto k = from; k != to; ++k) {
      auto it = m_reverse.find(k->second);
      if (it == m_reverse.end()) continue;
      // Runs backwards so that a removal does not shift entries still to be looked at. A list left
      // empty stays in the dictionary until RemoveLVItemfromDictionary erases it.
      LeafList& leaves = it->second;
      for (int i = leaves.GetSize() - 1; i >= 0; --i)
        if (leaves.GetAt(i) == node) leaves.RemoveAt(i);
    }
    // Erased after the loop, because the loop walks these very entries.
    m_reverseKeys.erase(from, to);
  }
  // The base class deletes once no list names the nodes any more.
  ZRHierBOTree::DeleteItem(item, list);
  AfterItemDeleted(item, list, key);
}

// Carries the deletion of a keyed group over to the LVs that refer to this GLD: the group with the
// same key goes from their other breakdown structures. A GLD that has a source returns at once, so
// a deletion in a copy does not spread further.
void ZRGLDTree::AfterItemDeleted(ZRHierBOItem*, ZRPtrArray<ZRPersistentNode*>*, const ZRString& key) {
  if (key.IsEmpty() || !m_gld || m_gld->GetSourceBO()) return;
  ZRProjekt* project = m_gld->GetProject();
  if (!project) return;
  std::vector<ZRBO*> referrers;
  project->GetBORefList(m_gld, referrers);
  for (ZRBO* bo : referrers) {
    auto* lv = dynamic_cast<ZRLV*>(bo);
    if (!lv) continue;
    ZRPtrArray<ZRGLD*> glds;
    lv->GetGLDSYSArray(glds);
    bool deleted = false;
    for (int i = 0; i < glds.GetSize(); ++i) {
      ZRGLD* gld = glds.GetAt(i);
      if (!gld || gld == m_gld) continue;
      // FindItem looks into the key dictionary first, so it is brought up to date before the
      // search.
      gld->GetTree()->UpdateKeyDictionary();
      if (ZRGLDItem* group = gld->FindItem(key)) {
        gld->DeleteItemWithChildren(group);
        deleted = true;
      }
    }
    // An LV in which no group had the key is not marked as modified.
    if (deleted) lv->SetModified(1);
  }
}

void ZRGLDTree::UpdateKeyDictionary() { ZRHierBOTree::UpdateKeyDictionary(); }

void ZRGLDTree::Unload() {
  if (!m_loaded) return;
  // Comes before DetachAll, because dropping the walk map writes into the leaves it lists.
  RefreshRSLVItemGldPosItemArray();
  // Nodes hung in by plain links join the aggregate, so the reload finds
  // them where the aggregate keeps its members.
  for (ZRHierBOItem* node : PreOrder()) Hold(node);
  DetachAll();
  m_loaded = false;
}

// ---- reverse dictionary ---------------------------------------------------------------------

ZRGLDTree::LeafList* ZRGLDTree::ListOf(ZRLVItem* item) {
  // The pointer leads into the dictionary itself and ends when the item's entry is erased or the
  // dictionary is cleared.
  auto it = m_reverse.find(item);
  return it == m_reverse.end() ? nullptr : &it->second;
}

// Fills out with the item's leaves, after emptying it. The caller gets a list of its own, so it
// may delete leaves while going through it without disturbing its loop.
void ZRGLDTree::CollectLeaves(ZRLVItem* item, LeafList& out) {
  out.RemoveAll();
  if (!item) return;
  // Once the dictionary is built its answer is final: an item without a list has no leaves, and no
  // walk follows.
  if (m_initialized) {
    if (LeafList* list = ListOf(item))
      for (int i = 0; i < list->GetSize(); ++i) out.Add(list->GetAt(i));
    return;
  }
  // The first lookup pays for one walk of the tree; later ones read the map until it is dropped.
  if (WalkMapCurrent() || MakeWalkMap()) {
    auto it = m_walkMap.find(item);
    if (it != m_walkMap.end())
      for (int i = 0; i < it->second.GetSize(); ++i) out.Add(it->second.GetAt(i));
    return;
  }
  for (ZRGLDItem* node : GldNodesBelow(GetRoot()))
    if (!node->IsGLDGroupItem() && node->GetBOItem() == item && node->IsLVItemReferenced()) out.Add(node);
}

// Builds the map from nothing and answers false when there is no root. As the walk runs in
// pre-order, each leaf comes after those already in its list, and MapLeaf appends it after one
// comparison.
bool ZRGLDTree::MakeWalkMap() {
  DropWalkMap();
  ZRGLDItem* root = GetRoot();
  if (!root) return false;
  m_walkMapValid = true;
  GldMappingTrees().push_back(this);
  for (ZRGLDItem* node : GldNodesBelow(root))
    if (IsWalkMapLeaf(node)) MapLeaf(node);
  return true;
}

// The leaves keep pointers back to this tree. They are cleared before the map, since otherwise a
// later change of a leaf would try to take it out of a map that no longer lists it.
void ZRGLDTree::DropWalkMap() {
  if (m_walkMapValid) {
    auto& trees = GldMappingTrees();
    trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
  }
  for (auto& [item, leaves] : m_walkMap)
    for (ZRGLDItem* leaf : leaves) {
      leaf->m_mappedBy = nullptr;
      leaf->m_mappedAs = nullptr;
    }
  m_walkMap.clear();
  m_walkMapValid = false;
}

// Decides what the map lists: a node below the root that is no group, refers to a position and can
// also deliver it. Holder leaves without a position stay out.
bool ZRGLDTree::IsWalkMapLeaf(ZRGLDItem* node) const {
  return node && node != RootNode() && !node->IsGLDGroupItem() && node->IsLVItemReferenced() &&
         node->GetBOItem() != nullptr;
}

namespace {

// Whether node a comes before node b in the pre-order of their tree. Where
// their paths part, the parent's children are searched from both ends at
// once: a node inserted before the first subgroup of a group of many leaves
// is placed against a leaf in a subgroup within the few children after it.
bool GldBeforeInPreOrder(ZRNode* a, ZRNode* b) {
  // Counts the node itself, so a root has depth 1.
  auto depth = [](ZRNode* n) {
    int d = 0;
    for (; n; n = n->ZRNode::GetParent()) ++d;
    return d;
  };
  int da = depth(a), db = depth(b);
  ZRNode* ia = a;
  ZRNode* ib = b;
  // Up to the same depth: an ancestor comes before its descendants.
  for (; da > db; --da) ia = ia->ZRNode::GetParent();
  for (; db > da; --db) ib = ib->ZRNode::GetParent();
  // Both paths meet in one node when one of the two is above the other. Then a comes first exactly
  // if it is the upper one; a node does not come before itself.
  if (ia == ib) return a != b && ib == a;
  // Up to the children of the common ancestor.
  while (ia->ZRNode::GetParent() != ib->ZRNode::GetParent()) {
    ia = ia->ZRNode::GetParent();
    ib = ib->ZRNode::GetParent();
  }
  ZRNode* parent = ia->ZRNode::GetParent();
  // Nodes of different trees climb until neither has a parent. They have no common order, and the
  // answer is false.
  if (!parent) return false;
  ZRNode* ca = ia;
  ZRNode* cb = ib;
  // Whichever node turns up first settles it: met from the front it is the earlier one, met from
  // the back the later one. With a as child 1 and b as child 4 of six, the second round finds a in
  // front and answers true.
  for (int lo = 0, hi = parent->GetNumChilds() - 1; lo <= hi; ++lo, --hi) {
    ZRNode* front = parent->ZRNode::GetChildAt(lo);
    if (front == ca) return true;
    if (front == cb) return false;
    ZRNode* back = parent->ZRNode::GetChildAt(hi);
    if (back == cb) return true;
    if (back == ca) return false;
  }
  return false;
}

}  // namespace

// Enters the leaf under its position so that the list stays in pre-order, the order a walk of the
// tree would give. The leaf must already hang in its place, as the order is read from its parents.
void ZRGLDTree::MapLeaf(ZRGLDItem* leaf) {
  ZRLVItem* item = leaf->GetBOItem();
  LeafList& list = m_walkMap[item];
  int at = list.GetSize();
  while (at > 0 && GldBeforeInPreOrder(leaf, list.GetAt(at - 1))) --at;
  if (at == list.GetSize()) {
    list.Add(leaf);
  } else {
    list.InsertAt(at, leaf);
  }
  leaf->m_mappedBy = this;
  // Remembers under which position the leaf was listed. UnmapLeaf needs that one, as the leaf may
  // refer to another position by then.
  leaf->m_mappedAs = item;
}

void ZRGLDTree::UnmapLeaf(ZRGLDItem* leaf) {
  auto it = m_walkMap.find(leaf->m_mappedAs);
  if (it != m_walkMap.end()) {
    LeafList& list = it->second;
    for (int i = list.GetSize() - 1; i >= 0; --i)
      if (list.GetAt(i) == leaf) {
        list.RemoveAt(i);
        break;
      }
    // The reference list ends with this erase, so nothing after it may use it.
    if (list.GetSize() == 0) m_walkMap.erase(it);
  }
  leaf->m_mappedBy = nullptr;
  leaf->m_mappedAs = nullptr;
}

// Climbs to the topmost node and looks for a mapping tree with that root. When no tree has a map,
// the climb is saved.
ZRGLDTree* ZRGLDTree::MapCovering(ZRNode* node) {
  const auto& trees = GldMappingTrees();
  if (trees.empty() || !node) return nullptr;
  ZRNode* top = node;
  while (ZRNode* up = top->ZRNode::GetParent()) top = up;
  for (ZRGLDTree* tree : trees)
    if (tree->RootNode() == top) return tree;
  return nullptr;
}

// Call it once the child hangs below the parent, since MapLeaf places leaves by their parents. The
// test of m_mappedBy keeps a leaf from being listed twice.
void ZRGLDTree::SubtreeJoined(ZRGLDItem* parent, ZRNode* child) {
  ZRGLDTree* tree = MapCovering(parent);
  if (!tree) return;
  if (ZRGLDItem* item = ZRGLDItem::FromNode(child); item && tree->IsWalkMapLeaf(item) && !item->m_mappedBy)
    tree->MapLeaf(item);
  // The child itself was handled above; a single leaf needs no walk.
  if (child->ZRNode::GetNumChilds() == 0) return;
  for (ZRGLDItem* node : GldNodesBelow(child))
    if (tree->IsWalkMapLeaf(node) && !node->m_mappedBy) tree->MapLeaf(node);
}

void ZRGLDTree::SubtreeLeaving(ZRGLDItem* parent, ZRNode* child) {
  if (GldMappingTrees().empty()) return;
  // A listed node hangs below its tree's root: only what leaves a covered
  // tree can be listed.
  if (!MapCovering(parent)) return;
  // Leaves are taken out through the tree they themselves name, so no search for the right map is
  // needed.
  if (ZRGLDItem* item = ZRGLDItem::FromNode(child); item && item->m_mappedBy) item->m_mappedBy->UnmapLeaf(item);
  if (child->ZRNode::GetNumChilds() == 0) return;
  for (ZRGLDItem* node : GldNodesBelow(child))
    if (node->m_mappedBy) node->m_mappedBy->UnmapLeaf(node);
}

// Moves a leaf whose reference changed: first out of the list of its former position, then into
// that of the new one if it still qualifies. A leaf without a parent stays unlisted.
void ZRGLDTree::LeafChanged(ZRGLDItem* node) {
  if (!node) return;
  if (ZRGLDTree* tree = node->m_mappedBy) tree->UnmapLeaf(node);
  if (!node->ZRNode::GetParent()) return;
  ZRGLDTree* tree = MapCovering(node);
  if (tree && tree->IsWalkMapLeaf(node)) tree->MapLeaf(node);
}

// For a node about to end: it and the listed nodes below it leave their maps, so that no map keeps
// a pointer to them.
void ZRGLDTree::NodeEnds(ZRGLDItem* node) {
  if (ZRGLDTree* tree = node->m_mappedBy) tree->UnmapLeaf(node);
  if (GldMappingTrees().empty() || node->ZRNode::GetNumChilds() == 0) return;
  for (ZRGLDItem* below : GldNodesBelow(node))
    if (below->m_mappedBy) below->m_mappedBy->UnmapLeaf(below);
}

// The result is the tree's own scratch list. The next call overwrites it and a refresh empties it,
// so callers must not keep it; null means that the item has no leaf.
ZRPtrArray<ZRGLDItem*>* ZRGLDTree::GetGroupItemArrayForLVItem(ZRLVItem* item) {
  CollectLeaves(item, m_scratch);
  return m_scratch.GetSize() > 0 ? &m_scratch : nullptr;
}

// Steps over a holder: for group, holder, leaf the answer is the group, just as for a leaf
// directly below it. Any other parent gives null.
ZRGLDGroupItem* ZRGLDTree::GroupOfLeaf(ZRGLDItem* leaf) const {
  ZRNode* parent = leaf ? leaf->ZRNode::GetParent() : nullptr;
  if (!parent) return nullptr;
  if (ZRGLDGroupItem* group = GldAsGroup(parent)) return group;
  if (GldAsLeaf(parent)) return GldAsGroup(parent->GetParent());
  return nullptr;
}

// Adds to groups without emptying it and returns how many were added. A group with two leaves of
// the item is added twice.
int ZRGLDTree::GetGroupItemArrayForLVItem(ZRLVItem* item, ZRPtrArray<ZRGLDGroupItem*>& groups) {
  // A list of its own, so that the scratch list handed out by the other overload stays as it is.
  LeafList leaves;
  CollectLeaves(item, leaves);
  int n = 0;
  for (int i = 0; i < leaves.GetSize(); ++i) {
    if (ZRGLDGroupItem* group = GroupOfLeaf(leaves.GetAt(i))) {
      groups.Add(group);
      ++n;
    }
  }
  return n;
}

// The answer is a count, one for each leaf of the item that has a group, not a running number.
long ZRGLDTree::GetGLDItemNrForLVItem(ZRLVItem* item) {
  ZRPtrArray<ZRGLDGroupItem*> groups;
  return GetGroupItemArrayForLVItem(item, groups);
}

// Forgets both lookups. The next CollectLeaves builds a walk map, until
// InitializeRSLVItemGldPosItemArray fills the dictionary again.
void ZRGLDTree::RefreshRSLVItemGldPosItemArray() {
  DropWalkMap();
  m_reverse.clear();
  m_reverseKeys.clear();
  m_scratch.RemoveAll();
  m_initialized = false;
}

// The two maps change together: DeleteItem finds the lists of a leaf through m_reverseKeys and
// would miss an entry made in m_reverse alone.
void ZRGLDTree::ActualizeRSLVItemGldPosItemArray(ZRLVItem* item, ZRGLDItem* leaf) {
  if (!item || !leaf) return;
  m_reverse[item].Add(leaf);
  m_reverseKeys.emplace(leaf, item);
}

// Removes a list that has become empty; one that still holds leaves is kept.
void ZRGLDTree::RemoveLVItemfromDictionary(ZRLVItem* item) {
  auto it = m_reverse.find(item);
  if (it != m_reverse.end() && it->second.GetSize() == 0) m_reverse.erase(it);
}

void ZRGLDTree::InitializeRSLVItemGldPosItemArray(ZRGLDItem* start) {
  // The lookups answer from the dictionary from now on.
  DropWalkMap();
  if (!start) start = GetRoot();
  // Only a build from the root starts with empty maps. A build from a lower node adds to what is
  // already there.
  const bool whole = start && start == GetRoot();
  if (whole) {
    m_reverse.clear();
    m_reverseKeys.clear();
  }
  ZRLV* lv = m_gld ? m_gld->GetLV() : nullptr;
  // Leaves to be deleted are gathered first and removed after the loop, because a deletion would
  // leave dead pointers in nodes.
  std::vector<ZRGLDPosItem*> empty, foreign;
  const std::vector<ZRGLDItem*> nodes = GldNodesBelow(start);
  // At most one entry per node: the table never grows while it is filled.
  if (whole) m_reverse.reserve(nodes.size());
  for (ZRGLDItem* node : nodes) {
    ZRGLDPosItem* leaf = GldAsLeaf(node);
    if (!leaf) continue;
    if (leaf->IsLVItemReferenced()) {
      ZRLVItem* item = leaf->GetBOItem();
      // A leaf whose position cannot be delivered, or that points at an LV group, is neither
      // entered nor deleted.
      if (!item || item->IsLVItemGroup()) continue;
      ZRLV* own = nullptr;
      try {
        own = item->GetLv(0);
      } catch (const std::exception& e) {
        // The position cannot tell its LV: the leaf stays, and the user hears of it.
        ZRUserMessage message;
        message.severity = 1;
        message.sender = "ZRGLDTree";
        message.text = ZRString("A breakdown leaf whose position cannot tell its LV is kept: ") + e.what();
        DeliverUserMessage(message);
        continue;
      }
      // A leaf whose position lies in another LV has no place in this breakdown. Without an LV of
      // its own the GLD cannot tell, and the leaf is entered.
      if (lv && own != lv) {
        foreign.push_back(leaf);
        continue;
      }
      ZRGLDGroupItem* group = nullptr;
      if (item->IsLVItemInternPosition()) {
        ZRNode* parent = leaf->ZRNode::GetParent();
        // The usual parent of such a leaf is a holder, so the group is looked for one step higher.
        if (GldAsLeaf(parent)) parent = parent->GetParent();
        group = GldAsGroup(parent);
        // An internal position without a group above it is treated like a foreign one and deleted.
        if (!group) {
          foreign.push_back(leaf);
          continue;
        }
      } else {
        group = GldAsGroup(leaf->ZRNode::GetParent());
      }
      leaf->SetParentGLDGroupPtr(group);
      ActualizeRSLVItemGldPosItemArray(item, leaf);
    } else if (leaf->IsHolder() && leaf->GetNumChilds() == 0) {
      // A holder that holds nothing any more is removed as well.
      empty.push_back(leaf);
    }
  }
  for (ZRGLDPosItem* leaf : empty) {
    leaf->SetDeleted(1);
    foreign.erase(std::remove(foreign.begin(), foreign.end(), leaf), foreign.end());
    DeleteItem(leaf, nullptr);
  }
  for (ZRGLDPosItem* leaf : foreign) {
    // The parent is read before the leaf goes. If it was a holder and has just lost its last
    // child, it goes too.
    ZRNode* parent = leaf->ZRNode::GetParent();
    leaf->SetDeleted(1);
    DeleteItem(leaf, nullptr);
    if (auto* holder = GldAsLeaf(parent); holder && holder->GetNumChilds() == 0) DeleteItem(holder, nullptr);
  }
  if ((!empty.empty() || !foreign.empty()) && lv) lv->SetModified(1);
  // From here on CollectLeaves reads the dictionary, so every new connection has to be entered
  // there; the connect methods do so when this flag is set.
  m_initialized = true;
}

// ---- connections ----------------------------------------------------------------------------

int ZRGLDTree::IsLVGLDConnect(ZRLVItem* position, ZRHierBOItem*) {
  LeafList leaves;
  CollectLeaves(position, leaves);
  return leaves.GetSize() > 0 ? 1 : 0;
}

// Without a group any connection counts. With one the keys are compared, not the pointers, so a
// group of another tree with the same key matches too.
int ZRGLDTree::IsConnect(ZRLVPosItem* position, ZRGLDGroupItem* group) {
  ZRLVItem* item = position;
  LeafList leaves;
  CollectLeaves(item, leaves);
  if (!group) return leaves.GetSize() > 0 ? 1 : 0;
  for (int i = 0; i < leaves.GetSize(); ++i)
    if (ZRGLDGroupItem* g = GroupOfLeaf(leaves.GetAt(i)); g && g->GetKey() == group->GetKey()) return 1;
  return 0;
}

// Returns the group the position stands in now, judged by its first leaf that has a group. Null
// means either no connection or already the group asked for: a position in "1.2" gives null for
// "1.2" and group "1.2" for "1.3" or for no group.
ZRGLDGroupItem* ZRGLDTree::CheckCurrentLVGLDConnect(ZRLVItem* position, ZRHierBOItem* group) {
  LeafList leaves;
  CollectLeaves(position, leaves);
  for (int i = 0; i < leaves.GetSize(); ++i) {
    ZRGLDGroupItem* first = GroupOfLeaf(leaves.GetAt(i));
    if (!first) continue;
    if (auto* g = GldAsGroup(group); g && g->GetKey() == first->GetKey()) return nullptr;
    return first;
  }
  return nullptr;
}

void ZRGLDTree::ConnectLVItemWithGSGroup(ZRLVItem* position, ZRGLDGroupItem* group) {
  if (!position || !group) return;
  // Null from the check together with an existing connection means that the position already
  // stands in this group. A position in another group gets a further leaf, so a caller who wants
  // to move it disconnects first.
  if (!CheckCurrentLVGLDConnect(position, group) && IsLVGLDConnect(position)) return;
  auto* leaf = new ZRGLDPosItem;
  leaf->SetGLD(m_gld);
  leaf->SetBOItem(position);
  leaf->SetAnteil(ZRNumber(100));
  leaf->SetUmrechnungEinheit(ZRNumber(1.0));
  // Before the first child group: inserted at its index (the group keeps
  // it), so that a group of many leaves is not searched.
  const int at = GldFirstChildGroup(group);
  if (at >= 0) {
    InsertChildAt(group, leaf, at);
  } else {
    AddChildNode(group, leaf);
  }
  leaf->SetParentGLDGroupPtr(group);
  // A dictionary not yet built needs no entry, as its later build finds the leaf in the tree.
  if (m_initialized) ActualizeRSLVItemGldPosItemArray(position, leaf);
  SetModified(1);
}

void ZRGLDTree::ConnectLVInternItemWithGSGroup(ZRLVItem* intern, ZRGLDGroupItem* group) {
  if (!intern || !group || !intern->IsLVItemInternPosition()) return;
  ZRLV* lv = intern->GetLv(0);
  // In a filtered LV, an internal position outside the filter is not connected.
  if (lv && lv->IsFiltered() && !intern->IsInFilter()) return;
  if (!CheckCurrentLVGLDConnect(intern, group) && IsLVGLDConnect(intern)) return;
  // Asked for after all the checks, because HasChildPosition creates a holder when there is none
  // and an early return would leave it empty.
  ZRGLDPosItem* holder = HasChildPosition(group);
  auto* leaf = new ZRGLDPosItem;
  leaf->SetGLD(m_gld);
  leaf->SetBOItem(intern);
  leaf->SetAnteil(ZRNumber(100));
  leaf->SetUmrechnungEinheit(ZRNumber(1.0));
  AddChildNode(holder, leaf);
  // Names the group and not the holder, although the leaf hangs below the holder.
  leaf->SetParentGLDGroupPtr(group);
  if (m_initialized) ActualizeRSLVItemGldPosItemArray(intern, leaf);
  SetModified(1);
}

// A key that is not found gives a copy the chance to take over new groups from its source before
// the second search. That update may delete unreferenced groups, so group pointers from before the
// call must not be used after it.
ZRGLDGroupItem* ZRGLDTree::FindGroup(const ZRString& key) {
  if (!m_gld || key.IsEmpty()) return nullptr;
  if (auto* group = GldAsGroup(m_gld->FindItem(key))) return group;
  UpdateKeyDictionary();
  UpdateCopiedTree();
  UpdateKeyDictionary();
  return GldAsGroup(m_gld->FindItem(key));
}

void ZRGLDTree::ConnectGLDLVPos(ZRLVItem* position, const ZRString& key) {
  if (!position || !position->IsLVItemPosition()) return;
  // An empty key means that the position is to have no group.
  if (key.IsEmpty()) {
    DelLVPosItemWithGLDGroupIfConnected(position, nullptr);
    return;
  }
  ZRGLDGroupItem* target = FindGroup(key);
  // An unknown key changes nothing: the check stands before the disconnect, so the old connection
  // is kept.
  if (!target) return;
  // Does nothing when the position already stands in the target; the connect that follows then
  // returns early as well.
  DelLVPosItemWithGLDGroupIfConnected(position, target);
  ConnectLVItemWithGSGroup(position, target);
  auto* pos = dynamic_cast<ZRLVPosItem*>(position);
  // Internal positions follow their position into the group, but the last argument lets those that
  // already have a group keep it.
  if (pos && pos->HasInternPos())
    for (int i = 0; i < position->GetNumChilds(); ++i)
      if (auto* child = ZRLVItem::FromNode(position->ZRNode::GetChildAt(i))) ConnectGLDLVInternPos(child, key, 1);
}

// Connects what hangs below an LV group, down through its subgroups. Positions outside an active
// filter and variants are left out.
void ZRGLDTree::ConnectGLDLVGroup(ZRLVItem* group, const ZRString& key) {
  if (!group || !group->IsLVItemGroup() || key.IsEmpty()) return;
  ZRGLDGroupItem* target = FindGroup(key);
  if (!target) return;
  ZRLV* lv = group->GetLv(0);
  for (int i = 0; i < group->GetNumChilds(); ++i) {
    ZRLVItem* child = ZRLVItem::FromNode(group->ZRNode::GetChildAt(i));
    if (!child) continue;
    if (lv && lv->IsFiltered() && !child->IsInFilter()) continue;
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(child);
    if (service && service->IsVariantpos()) continue;
    if (child->IsLVItemGroup()) {
      ConnectGLDLVGroup(child, key);
    } else if (child->IsLVItemPosition()) {
      // An existing connection wins here, and the internal positions of such a position are not
      // visited either. ConnectGLDLVPos, by contrast, moves the position.
      if (IsLVGLDConnect(child)) continue;
      ConnectLVItemWithGSGroup(child, target);
      for (int k = 0; k < child->GetNumChilds(); ++k)
        if (auto* inner = ZRLVItem::FromNode(child->ZRNode::GetChildAt(k))) ConnectGLDLVInternPos(inner, key, 1);
    }
  }
}

void ZRGLDTree::ConnectGLDLVInternPos(ZRLVItem* intern, const ZRString& key, int onlyIfUnconnected) {
  if (!intern || !intern->IsLVItemInternPosition()) return;
  if (key.IsEmpty()) {
    DelLVPosItemWithGLDGroupIfConnected(intern, nullptr);
    return;
  }
  ZRGLDGroupItem* target = FindGroup(key);
  if (!target) return;
  // An internal position with children is not connected itself. Its children are, each one only if
  // it has no group yet, whatever the caller asked for.
  if (intern->GetNumChilds() > 0) {
    for (int i = 0; i < intern->GetNumChilds(); ++i)
      if (auto* child = ZRLVItem::FromNode(intern->ZRNode::GetChildAt(i))) ConnectGLDLVInternPos(child, key, 1);
    return;
  }
  // Zero moves the position to the target group; any other value leaves an existing connection
  // alone.
  if (!onlyIfUnconnected) {
    DelLVPosItemWithGLDGroupIfConnected(intern, target);
    ConnectLVInternItemWithGSGroup(intern, target);
  } else if (!IsLVGLDConnect(intern)) {
    ConnectLVInternItemWithGSGroup(intern, target);
  }
}

void ZRGLDTree::DeletePosItem(ZRGLDPosItem* leaf, ZRLVItem* position) {
  if (!leaf) return;
  DeleteItem(leaf, nullptr);
  // After DeleteItem the leaf may no longer exist, so from here its address is compared but never
  // followed. What remains is to drop the position's list if it is empty.
  if (LeafList* list = ListOf(position)) {
    for (int i = 0; i < list->GetSize(); ++i)
      if (list->GetAt(i) == leaf) {
        list->RemoveAt(i);
        break;
      }
    RemoveLVItemfromDictionary(position);
  }
  if (m_gld) m_gld->SetModified(1);
}

// Deletes at most one leaf below the holder: the first that refers to nothing or to the given
// position. The returned pointer says that something was deleted and must not be followed.
ZRGLDPosItem* ZRGLDTree::DeleteInternGLDPosItem(ZRGLDPosItem* holder, ZRLVItem* position) {
  if (!holder) return nullptr;
  ZRGLDPosItem* deleted = nullptr;
  for (ZRGLDItem* node : GldNodesBelow(holder)) {
    ZRGLDPosItem* leaf = GldAsLeaf(node);
    if (!leaf) continue;
    if (!leaf->IsLVItemReferenced() || leaf->GetBOItem() == position) {
      DeletePosItem(leaf, position);
      deleted = leaf;
      // The list of nodes names a deleted leaf now, so the walk ends here.
      break;
    }
  }
  // A holder exists for its children and goes with the last one.
  if (holder->GetNumChilds() == 0) DeleteItem(holder, nullptr);
  return deleted;
}

// Removes all connections of the item. A leaf below a holder is deleted through the holder, so
// that an emptied holder does not stay behind.
void ZRGLDTree::DisconnectLVItemFromGSGroup(ZRLVItem* item) {
  LeafList leaves;
  CollectLeaves(item, leaves);
  for (int i = leaves.GetSize() - 1; i >= 0; --i) {
    ZRGLDItem* leaf = leaves.GetAt(i);
    auto* pos = GldAsLeaf(leaf);
    if (!pos) continue;
    if (auto* holder = GldAsLeaf(pos->ZRNode::GetParent())) {
      DeleteInternGLDPosItem(holder, item);
    } else {
      DeletePosItem(pos, item);
    }
  }
}

// The group passed in is the one the item may stay in. With null the item leaves its present group
// in any case.
void ZRGLDTree::DelLVPosItemWithGLDGroupIfConnected(ZRLVItem* item, ZRGLDItem* group) {
  ZRGLDGroupItem* current = CheckCurrentLVGLDConnect(item, group);
  if (!current) return;
  for (ZRGLDItem* node : GldNodesBelow(current)) {
    ZRGLDPosItem* leaf = GldAsLeaf(node);
    if (!leaf) continue;
    if (leaf->IsLVItemReferenced() && leaf->GetBOItem() == item) {
      DeletePosItem(leaf, item);
      // One leaf is removed per call. Returning at once also avoids going on with a list that
      // names the deleted leaf.
      return;
    }
    if (leaf->IsHolder() && DeleteInternGLDPosItem(leaf, item)) return;
  }
}

// Removes the first leaf of the position in this group, directly below it or in one of its
// holders. The answer 1 says that the position was connected somewhere on entry, even if this
// group had no leaf of it.
int ZRGLDTree::DeleteMehrFachZuordnung(ZRLVItem* position, ZRGLDGroupItem* group) {
  if (!IsLVGLDConnect(position) || !group) return 0;
  for (int i = 0; i < group->GetNumChilds(); ++i) {
    ZRGLDPosItem* leaf = GldAsLeaf(group->ZRNode::GetChildAt(i));
    if (!leaf) continue;
    if (leaf->IsLVItemReferenced() && leaf->GetBOItem() == position) {
      DeletePosItem(leaf, position);
      return 1;
    }
    if (leaf->IsHolder()) {
      for (int k = 0; k < leaf->GetNumChilds(); ++k) {
        ZRGLDPosItem* inner = GldAsLeaf(leaf->ZRNode::GetChildAt(k));
        if (inner && inner->GetBOItem() == position) {
          DeletePosItem(inner, position);
          if (leaf->GetNumChilds() == 0) DeleteItem(leaf, nullptr);
          return 1;
        }
      }
    }
  }
  return 1;
}

void ZRGLDTree::DeleteAllPosItem() {
  ZRGLDItem* root = GetRoot();
  if (!root) return;
  ZRPersTreePreOrderIterator it(root);
  std::vector<ZRGLDPosItem*> leaves;
  // The walk runs backwards, so the children of a holder stand before it in the list. Each is
  // asked for its parent while it still exists, before the deletion of the holder takes it along.
  for (ZRNode* node = it.Last(); node; node = it.Previous())
    if (ZRGLDPosItem* leaf = GldAsLeaf(node)) leaves.push_back(leaf);
  for (ZRGLDPosItem* leaf : leaves) {
    // A holder goes with its children; skip leaves already gone with it.
    bool inside = false;
    for (ZRGLDPosItem* other : leaves)
      if (other != leaf && leaf->ZRNode::GetParent() == other) inside = true;
    if (!inside) DeleteItem(leaf, nullptr);
  }
  RefreshRSLVItemGldPosItemArray();
}

// ---- structure ------------------------------------------------------------------------------

ZRGLDItem* ZRGLDTree::GetItem(const ZRString& key) { return m_gld ? m_gld->FindItem(key) : nullptr; }

// Answers the group's holder leaf and creates one if there is none, so the call can change the
// tree.
ZRGLDPosItem* ZRGLDTree::HasChildPosition(ZRHierBOItem* group) {
  if (!group) return nullptr;
  if (ZRGLDItem* item = ZRGLDItem::FromNode(group)) {
    // The group keeps the place of its holder leaf.
    if (const int at = item->FirstHolderIndex(); at >= 0) return GldAsLeaf(group->ZRNode::GetChildAt(at));
  } else {
    for (int i = 0; i < group->GetNumChilds(); ++i)
      if (ZRGLDPosItem* leaf = GldAsLeaf(group->ZRNode::GetChildAt(i)); leaf && leaf->IsHolder()) return leaf;
  }
  // The new leaf gets no position; that sets a holder apart from the leaves that count one.
  auto* holder = new ZRGLDPosItem;
  holder->SetGLD(m_gld);
  const int at = GldFirstChildGroup(group);
  // Holders, like other leaves, stand before the first child group.
  if (at >= 0) {
    InsertChildAt(group, holder, at);
  } else {
    AddChildNode(group, holder);
  }
  return holder;
}

// Looks through the whole branch, not just the direct children. With withChildren set, a group
// counts only if something hangs below it.
int ZRGLDTree::HasChildGroup(ZRHierBOItem* item, int withChildren) {
  for (ZRGLDItem* node : GldNodesBelow(item))
    if (node->IsGLDGroupItem() && (!withChildren || node->GetNumChilds() > 0)) return 1;
  return 0;
}

// The level of the deepest group; leaves do not count, and a tree without groups gives 0.
long ZRGLDTree::GetNumLevel() {
  long level = 0;
  for (ZRGLDItem* node : GldNodesBelow(GetRoot()))
    if (node->IsGLDGroupItem()) level = std::max<long>(level, node->GetLevel());
  return level;
}

// Levels count from 0 and names from 1: level 0 gives "G1", level 2 gives "G3".
ZRString ZRGLDTree::GetLevelShortcut(int level) { return ZRString("G") + ZRString(std::to_string(level + 1)); }

// True as soon as one leaf in the branch refers to a position. A reference held by the item itself
// does not count.
int ZRGLDTree::IsGLDGroupReferenced(ZRGLDItem* item) {
  for (ZRGLDItem* node : GldNodesBelow(item))
    if (auto* leaf = GldAsLeaf(node); leaf && leaf->IsLVItemReferenced()) return 1;
  return 0;
}

int ZRGLDTree::IsGLDGroupReferenced(ZRGLDGroupItem* group) {
  if (!group) return 0;
  // The group may come from another breakdown structure. Its key, or its being the root, finds the
  // matching node in this tree, and that node is examined.
  ZRGLDItem* own = group->IsRootItem() ? GetRoot() : (m_gld ? m_gld->FindItem(group->GetKey()) : nullptr);
  return own ? IsGLDGroupReferenced(own) : 0;
}

// Removes the groups below which no position is connected. An unreferenced group goes with its
// whole branch, and the recursion enters only groups that are referenced.
void ZRGLDTree::DeleteNonReferencedItems(ZRGLDItem* item) {
  if (!item || !m_gld) return;
  if (item->IsGLDGroupItem() && item->GetNumChilds() == 0) {
    if (!IsGLDGroupReferenced(item)) m_gld->DeleteItemWithChildren(item);
    return;
  }
  // A deleted child leaves its parent's list at once, so the index stays on
  // the child that moved up: no child is skipped.
  for (int i = 0; i < item->GetNumChilds();) {
    ZRGLDGroupItem* child = GldAsGroup(item->ZRNode::GetChildAt(i));
    if (child && !IsGLDGroupReferenced(child)) {
      m_gld->DeleteItemWithChildren(child);
      continue;
    }
    if (child) DeleteNonReferencedItems(child);
    ++i;
  }
}

// Brings a copy in line with its source: unreferenced groups are removed, groups with a known key
// take over the source's members, and missing ones are created. A GLD without a source is left as
// it is.
void ZRGLDTree::UpdateCopiedTree() {
  ZRGLD* source = m_gld ? m_gld->GetSourceBO() : nullptr;
  if (!source) return;
  ZRGLDItem* root = GetRoot();
  if (!root) root = dynamic_cast<ZRGLDItem*>(CreateRootItem());
  if (!root) return;
  DeleteNonReferencedItems(root);
  // The search by key that follows must not meet the groups just removed.
  UpdateKeyDictionary();
  // The walk is in pre-order, so a parent group has been created before its subgroups look for it
  // by key.
  for (ZRGLDItem* node : GldNodesBelow(source->GetRoot())) {
    auto* group = GldAsGroup(node);
    if (!group) continue;
    if (auto* own = GldAsGroup(m_gld->FindItem(group->GetKey()))) {
      own->CopyMember(group);
      continue;
    }
    ZRGLDItem* parent = nullptr;
    auto* sourceParent = GldAsGroup(group->ZRNode::GetParent());
    if (!sourceParent) {
      parent = root;
    } else {
      parent = m_gld->FindItem(sourceParent->GetKey());
    }
    if (!parent) continue;
    auto* copy = new ZRGLDGroupItem(*group);
    copy->SetGLD(m_gld);
    // The copy takes the place its model has in the source. If the own parent has fewer children,
    // for example two when the model's index is 3, it goes to the end.
    const int index = group->ZRNode::GetParent() ? group->ZRNode::GetParent()->IndexOfChild(group) : 0;
    if (index < parent->GetNumChilds()) {
      m_gld->InsertChildAt(parent, copy, index);
    } else {
      m_gld->AddChild(parent, copy);
    }
    m_gld->SetModified(1);
  }
}

namespace {

// The process-wide LV order of the LV items for sorting by LV order.
ZRSmallHash<ZRLVItem*, long>& GldLVOrder() {
  // Keeps the ranks of the last SortByLVOrder call; a plain Sort by LV order reads whatever stands
  // here.
  static ZRSmallHash<ZRLVItem*, long> order(8);
  return order;
}

struct GldCollected {
  ZRGLDPosItem* leaf;
  ZRLVItem* item;
};

bool GldSortGreater(const GldCollected& a, const GldCollected& b, bool byOz) {
  // By number the two texts are compared, and an item without a number counts as empty. Otherwise
  // the ranks stored by SortByLVOrder decide.
  if (byOz) {
    auto* sa = dynamic_cast<ZRLVLeistungsItem*>(a.item);
    auto* sb = dynamic_cast<ZRLVLeistungsItem*>(b.item);
    const ZRString oa = sa ? sa->GetOrdnungsZahl() : ZRString();
    const ZRString ob = sb ? sb->GetOrdnungsZahl() : ZRString();
    return oa.compare(ob) > 0;
  }
  auto& order = GldLVOrder();
  if (!order.Contains(a.item) || !order.Contains(b.item)) return false;
  return order.GetAt(a.item) > order.GetAt(b.item);
}

}  // namespace

// Takes the leaves off the group, sorts them, hangs them in again before the first subgroup, and
// then does the same in each subgroup. The subgroups themselves keep their order.
int ZRGLDTree::Sort(ZRGLDItem* item, bool byOz) {
  if (!item) return 0;
  ZRHierBOItem* insertion = nullptr;
  const int firstGroup = GldFirstChildGroup(item);
  if (firstGroup >= 0) insertion = item->GetChildAt(firstGroup);
  std::vector<GldCollected> collected;
  std::vector<bool> intern;
  // Runs from the end so that taking a child off does not shift the indexes still to come.
  for (int i = item->GetNumChilds() - 1; i >= 0; --i) {
    ZRGLDPosItem* leaf = GldAsLeaf(item->ZRNode::GetChildAt(i));
    if (!leaf) continue;
    if (leaf->IsLVItemReferenced()) {
      RemoveChildAt(item, i, 2);
      if (GldIsPositionItem(leaf->GetBOItem())) collected.push_back({leaf, leaf->GetBOItem()});
    } else if (leaf->IsHolder()) {
      for (int k = leaf->GetNumChilds() - 1; k >= 0; --k) {
        ZRGLDPosItem* inner = GldAsLeaf(leaf->ZRNode::GetChildAt(k));
        if (inner && GldIsPositionItem(inner->GetBOItem())) {
          RemoveChildAt(leaf, k, 2);
          collected.push_back({inner, inner->GetBOItem()});
        }
      }
      RemoveChildAt(item, i, 2);
      // The holder left empty goes; with an aggregate it waits there for the save.
      if (leaf->GetNumChilds() == 0) Discard(leaf);
    }
  }
  // The comparison gets its arguments swapped: b greater than a means that a goes first, which
  // gives ascending order.
  if (collected.size() > 1)
    std::stable_sort(collected.begin(), collected.end(),
                     [byOz](const GldCollected& a, const GldCollected& b) { return GldSortGreater(b, a, byOz); });
  long running = 0;
  for (const GldCollected& c : collected) {
    if (c.item->IsLVItemInternPosition()) {
      // Each internal position gets a holder of its own. A holder with three leaves thus becomes
      // three holders, which can stand between direct leaves where the order wants them.
      auto* holder = new ZRGLDPosItem;
      holder->SetGLD(m_gld);
      if (insertion) {
        InsertSiblingBefore(insertion, holder);
      } else {
        AddChildNode(item, holder);
      }
      AddChildNode(holder, c.leaf);
    } else if (insertion) {
      InsertSiblingBefore(insertion, c.leaf);
    } else {
      // The child number is set only where the leaf is appended; in the other branch its place
      // follows from the subgroup it is put before.
      c.leaf->SetChildNum(running);
      AddChildNode(item, c.leaf);
    }
    ++running;
  }
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (ZRGLDGroupItem* group = GldAsGroup(item->ZRNode::GetChildAt(i))) Sort(group, byOz);
  // Marked as modified even when the order was right already; only a missing item gives 0.
  SetModified(1);
  return 1;
}

int ZRGLDTree::SortByLVOrder(ZRGLDItem* item, ZRLVItem* lvItem) {
  auto& order = GldLVOrder();
  // The ranks hold plain item pointers, so those of an earlier sort are thrown away first.
  order.RemoveAll();
  long n = 0;
  if (lvItem) {
    std::vector<ZRNode*> stack{lvItem};
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      // Ranks count up from 0 in pre-order: the start gets 0, its first child 1, that child's
      // first child 2.
      if (ZRLVItem* i = ZRLVItem::FromNode(node)) order.SetAt(i, n++);
      for (int c = node->GetNumChilds() - 1; c >= 0; --c) stack.push_back(node->GetChildAt(c));
    }
  }
  return Sort(item, false);
}

// Repeats the connections the item has in the source tree, with their share and factor, in the
// groups of the same key here.
void ZRGLDTree::CopyItemGLD(ZRGLDTree* source, ZRLVLeistungsItem* item) {
  if (!source || !item || !m_gld) return;
  ZRPtrArray<ZRGLDGroupItem*> groups;
  source->GetGroupItemArrayForLVItem(item, groups);
  for (int i = 0; i < groups.GetSize(); ++i) {
    ZRGLDGroupItem* sourceGroup = groups.GetAt(i);
    ZRNumber share(100);
    ZRNumber factor(1.0);
    for (ZRGLDItem* node : GldNodesBelow(sourceGroup)) {
      ZRGLDPosItem* leaf = GldAsLeaf(node);
      // The walk also reaches subgroups, so the group of the leaf is compared too; a leaf of the
      // item in a subgroup has values of its own.
      if (leaf && leaf->GetBOItem() == item && GroupOfLeaf(leaf) == sourceGroup) {
        share = leaf->GetAnteil();
        factor = leaf->GetUmrechnungEinheit();
        break;
      }
    }
    auto* target = GldAsGroup(m_gld->FindItem(sourceGroup->GetKey()));
    // A group this tree does not have is not created, and that connection is left out.
    if (!target) continue;
    if (item->IsLVItemPosition()) {
      ConnectLVItemWithGSGroup(item, target);
    } else if (item->IsLVItemInternPosition()) {
      ConnectLVInternItemWithGSGroup(item, target);
    } else {
      continue;
    }
    // The connect methods return no leaf and set share 100 and factor 1, so the leaf is looked up
    // again and given the source's values.
    for (ZRGLDItem* node : GldNodesBelow(target)) {
      ZRGLDPosItem* leaf = GldAsLeaf(node);
      if (leaf && leaf->GetBOItem() == item && GroupOfLeaf(leaf) == target) {
        leaf->SetAnteil(share);
        leaf->SetUmrechnungEinheit(factor);
        break;
      }
    }
  }
}

// ==== ZRGLD ===================================================================================

ZRGLD::ZRGLD() : m_tree(this) { Initialize(); }

// A copy starts without tree and flags, but keeps the evaluation settings:
// the copy an LV holds is evaluated as its source is (an empty setting would
// hide every value column of its evaluation).
ZRGLD::ZRGLD(const ZRGLD& other) : ZRHierBO(other), m_tree(this) {
  Initialize();
  m_auswDlgEinstellung = other.m_auswDlgEinstellung;
}

ZRGLD& ZRGLD::operator=(const ZRGLD& other) {
  if (this == &other) return *this;
  ZRHierBO::operator=(other);
  // The tree is rebuilt from the other's groups and leaves: nodes are never shared.
  if (ZRGLDItem* root = m_tree.GetRoot()) m_tree.DeleteItem(root, nullptr);
  // GetRoot is not a const method, hence the cast. Only the children are copied, below a root of
  // this tree's own.
  if (ZRGLDItem* theirs = const_cast<ZRGLD&>(other).GetRoot()) {
    auto* root = dynamic_cast<ZRGLDItem*>(m_tree.CreateRootItem());
    for (int i = 0; i < theirs->GetNumChilds(); ++i) {
      ZRGLDItem* child = nullptr;
      // Without a map the copied leaves refer to the same positions as the originals.
      CopyGLDTree(ZRGLDItem::FromNode(theirs->ZRNode::GetChildAt(i)), child, nullptr);
      if (child) AddChild(root, child);
    }
    m_tree.PrepareSave();
    m_tree.UpdateKeyDictionary();
  }
  m_sourceGLD = other.GetSourceBO();
  m_lvPtr = const_cast<ZRGLD&>(other).GetLV();
  m_active = other.m_active;
  m_showAll = other.m_showAll;
  m_lvReadOnly = other.m_lvReadOnly;
  m_terminplan = other.m_terminplan;
  m_tpPfad = other.m_tpPfad;
  m_tpTyp = other.m_tpTyp;
  m_tpID = other.m_tpID;
  m_tpText = other.m_tpText;
  m_gesamtStart = other.m_gesamtStart;
  m_gesamtEnde = other.m_gesamtEnde;
  m_planEinheit = other.m_planEinheit;
  m_auswDlgEinstellung = other.m_auswDlgEinstellung;
  return *this;
}

ZRGLD::~ZRGLD() = default;

// Run by both constructors. SetBO ties the tree to this object, which matters for a copy, and
// showing everything is on from the start.
void ZRGLD::Initialize() {
  m_tree.SetBO(this);
  m_active = 0;
  m_showAll = 1;
  m_lvReadOnly = 0;
  m_terminplan = 0;
  m_tpTyp = TP_NONE;
}

void ZRGLD::DoDataExchange(ZRDataExchange& dx) {
  ZRHierBO::DoDataExchange(dx);
  // The name comes first, so that GLDSYS is the main table.
  ExchangeName(dx, "GLDSYS");
  const unsigned short classId = ClassId();
  m_lvPtr.HandleKeytabThis(dx, "GLDSYS", "BOREF", "ZRLV", "m_lvPtr", nullptr, this, classId);
  m_sourceGLD.HandleKeytabThis(dx, "GLDSYS", "GLDSOURCE", "ZRGLD", "m_sourceGLD", nullptr, this, classId);
  // Before rows are read, the nodes in memory are detached, so that the tree is built afresh from
  // what the aggregate loads.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_tree.Unload();
  m_tree.Items().HandleKeytabFor(dx, "ZRGLDItem", "m_foreignKey", nullptr, this, "m_tree", 0, 0, -1);
  korvel::codec::ExchangeChecked(dx, "GLDSYS", "TERMIN", "m_terminplan", m_terminplan, classId);
  dx.Exchange("GLDSYS", "TPPFAD", "m_tpPfad", m_tpPfad, classId);
  // The exchange works on an int, so the enum goes through a local variable and is written back;
  // when saving, it gets its own value again.
  int tpTyp = m_tpTyp;
  korvel::codec::ExchangeChecked(dx, "GLDSYS", "TPTYP", "m_tpTyp", tpTyp, classId);
  m_tpTyp = static_cast<TP_Typ>(tpTyp);
  dx.Exchange("GLDSYS", "TPID", "m_tpID", m_tpID, classId);
  dx.Exchange("GLDSYS", "TPTEXT", "m_tpText", m_tpText, classId);
  korvel::codec::ExchangeChecked(dx, "GLDSYS", "TPSTART", "m_gesamtStart", m_gesamtStart, classId);
  korvel::codec::ExchangeChecked(dx, "GLDSYS", "TPENDE", "m_gesamtEnde", m_gesamtEnde, classId);
  dx.Exchange("GLDSYS", "GSAUSWERTUNG", "m_auswDlgEinstellung", m_auswDlgEinstellung, classId);
}

void ZRGLD::BeforeSave() {
  ZRHierBO::BeforeSave();
  if (ZRGLDTree* tree = GetTree()) tree->PrepareSave();
}

void ZRGLD::AfterSave() {
  ZRHierBO::AfterSave();
  // Actions are tied to the LV, so a GLD without one tells nobody.
  if (ZRLV* lv = GetLV()) theActionPool.ExecuteActionsFor(lv, ACTION_GLD_SAVED, ACTION_GLD_SAVED, this);
}

void ZRGLD::ReInitialize() {
  // The lookups hold plain pointers to nodes and are emptied before the base class starts over.
  if (ZRGLDTree* tree = GetTree(); tree && tree->GetRoot()) tree->RefreshRSLVItemGldPosItemArray();
  ZRHierBO::ReInitialize();
}

ZRString ZRGLD::GetName() const {
  // A copy shows the name of its source, so renaming the source shows in its copies at once.
  if (ZRGLD* source = GetSourceBO()) return source->GetName();
  return ZRHierBO::GetName();
}

// ---- activity ---------------------------------------------------------------------------------

namespace {

// Restores the LV's group and position permission and its modified state on
// every path out of an activation.
class GldPermissionGuard {
 public:
  // With toggle false the guard keeps no LV, and neither its constructor nor its destructor does
  // anything.
  explicit GldPermissionGuard(ZRLV* lv, bool toggle) : m_lv(toggle ? lv : nullptr) {
    if (!m_lv) return;
    m_wasModified = m_lv->IsModified();
    m_lv->ToggleModifyAllowedGroupOrPosition();
  }
  ~GldPermissionGuard() {
    if (!m_lv) return;
    m_lv->ToggleModifyAllowedGroupOrPosition();
    // The mark is cleared only if it was not set before, so earlier unsaved changes are not
    // forgotten.
    if (!m_wasModified) m_lv->SetModified(0);
  }
  // A copy would switch the permission back a second time, so copying is ruled out.
  GldPermissionGuard(const GldPermissionGuard&) = delete;
  GldPermissionGuard& operator=(const GldPermissionGuard&) = delete;

 private:
  ZRLV* m_lv;
  bool m_wasModified = false;
};

}  // namespace

// Stores the state as 0 or 1 even without a tree, then has every node from the root down set up or
// drop its aggregation.
void ZRGLD::SetActive(int active) {
  m_active = active != 0 ? 1 : 0;
  ZRGLDItem* root = GetRoot();
  if (!root) return;
  ZRLV* lv = GetLV();
  // The permission is switched only when activating in an LV that refuses changes. The guard lives
  // to the end of the method and so covers the whole walk.
  GldPermissionGuard guard(lv, lv && m_active && !lv->IsModifyAllowedGroupOrPosition());
  ZRPersTreePreOrderIterator it(root);
  for (ZRNode* node = it.CurrentNode(); node; node = it.Next())
    if (ZRGLDItem* item = ZRGLDItem::FromNode(node)) item->CreateAggregation(m_active, lv);
}

// Sets the mark on the nodes alone; m_active and the aggregations stay as they are.
void ZRGLD::SetActiveItems(int active) {
  ZRGLDItem* root = GetRoot();
  if (!root) return;
  ZRPersTreePreOrderIterator it(root);
  for (ZRNode* node = it.CurrentNode(); node; node = it.Next())
    if (ZRGLDItem* item = ZRGLDItem::FromNode(node)) item->SetIsActive(active != 0);
}

void ZRGLD::SetShowAll(int on) {
  if (on == m_showAll) return;
  m_showAll = on;
  SetModified(1);
}

void ZRGLD::SetLVReadOnlyFlag(int on) {
  if (on == m_lvReadOnly) return;
  m_lvReadOnly = on;
  SetModified(1);
}

// ---- owner and source ---------------------------------------------------------------------------

void ZRGLD::SetLV(ZRLV* lv) {
  if (m_lvPtr.Get() == lv) return;
  m_lvPtr = lv;
  SetModified(1);
}

ZRGLD* ZRGLD::GetSourceBO() const { return const_cast<ZRDbAssoc<ZRGLD, 1>&>(m_sourceGLD).Get(); }

// A source that is no ZRGLD becomes null in the cast and so clears the link.
void ZRGLD::SetSourceBO(ZRHierBO* source) {
  auto* gld = dynamic_cast<ZRGLD*>(source);
  if (gld == GetSourceBO()) return;
  m_sourceGLD = gld;
  SetModified(1);
}

ZRBO* ZRGLD::CopyBo(ZRPrjContext& context) {
  auto* copy = dynamic_cast<ZRGLD*>(ZRBO::CopyBo(context));
  // A copy of a copy is given the original source, not the copy it was made from. If B was copied
  // from A and C from B, both have A as source.
  if (copy) copy->SetSourceBO(GetSourceBO() ? GetSourceBO() : this);
  return copy;
}

// ---- settings -------------------------------------------------------------------------------------

namespace {

// Marks the GLD as modified only when the value really changes, so setting the same value again
// causes no save.
template <class T>
void GldSetMember(ZRGLD& gld, T& member, const T& value) {
  if (!(member != value)) return;
  member = value;
  gld.SetModified(1);
}

bool GldDateEmpty(const ZRDate& d) { return !d.IsValid(); }

}  // namespace

void ZRGLD::SetTerminplan(int v) { GldSetMember(*this, m_terminplan, v); }
void ZRGLD::SetTpTyp(TP_Typ v) { GldSetMember(*this, m_tpTyp, v); }
void ZRGLD::SetTpPfad(const ZRString& v) { GldSetMember(*this, m_tpPfad, v); }
void ZRGLD::SetTpID(const ZRString& v) { GldSetMember(*this, m_tpID, v); }
void ZRGLD::SetTpBeschreibung(const ZRString& v) { GldSetMember(*this, m_tpText, v); }
void ZRGLD::SetPlanEinheit(const ZRString& v) { GldSetMember(*this, m_planEinheit, v); }
void ZRGLD::SetAuswertungParm(const ZRString& v) { GldSetMember(*this, m_auswDlgEinstellung, v); }

// The start may not lie after the earliest start of a group: given 10 March and a group starting
// on 3 March, 3 March is stored. An empty date yields the earliest group start, if there is one.
void ZRGLD::SetGesamtStart(const ZRDate& date) {
  if (date == m_gesamtStart && !GldDateEmpty(m_gesamtStart)) return;
  ZRDate candidate = date;
  for (ZRGLDItem* node : GldNodesBelow(GetRoot())) {
    auto* group = GldAsGroup(node);
    if (!group) continue;
    const ZRDate start = group->GetStartFrueh();
    if (GldDateEmpty(start)) continue;
    if (GldDateEmpty(candidate) || start < candidate) candidate = start;
  }
  // Emptiness is compared too, and without a change the GLD is not marked as modified.
  if (candidate == m_gesamtStart && GldDateEmpty(candidate) == GldDateEmpty(m_gesamtStart)) return;
  m_gesamtStart = candidate;
  SetModified(1);
}

// The counterpart for the end: given 10 May and a group whose late end is 20 May, 20 May is
// stored. Unlike the start it writes the member straight away, and marks the GLD as modified even
// if the old date results.
void ZRGLD::SetGesamtEnde(const ZRDate& date) {
  if (date == m_gesamtEnde && !GldDateEmpty(m_gesamtEnde)) return;
  m_gesamtEnde = date;
  for (ZRGLDItem* node : GldNodesBelow(GetRoot())) {
    auto* group = GldAsGroup(node);
    if (!group) continue;
    const ZRDate end = group->GetEndeSpaet();
    if (GldDateEmpty(end)) continue;
    if (GldDateEmpty(m_gesamtEnde) || m_gesamtEnde < end) m_gesamtEnde = end;
  }
  SetModified(1);
}

// ---- tree -----------------------------------------------------------------------------------------

ZRGLDItem* ZRGLD::FindItem(const ZRString& key) {
  ZRGLDItem* root = GetRoot();
  if (!root) return nullptr;
  // A hit in the dictionary counts only if the node is not deleted, still has this key and still
  // hangs below the present root. An outdated entry thus leads on to the walk below.
  if (auto* found = dynamic_cast<ZRGLDItem*>(GetTree()->LookupKey(key)))
    if (!found->IsDeleted() && found->GetKeyValue() == key && found->GetRoot() == root) return found;
  // Nodes hung in without the dictionary are found by a walk.
  if (auto* group = GldAsGroup(root); group && group->GetKey() == key) return group;
  for (ZRGLDItem* node : GldNodesBelow(root))
    if (auto* group = GldAsGroup(node); group && !group->IsDeleted() && group->GetKey() == key) return group;
  return nullptr;
}

// Differs from FindItem in that it never asks the dictionary, accepts any kind of node with the
// key value, and does not skip nodes marked deleted.
ZRModelObject* ZRGLD::GetGSItemPtr(const ZRString& key) {
  ZRGLDItem* root = GetRoot();
  if (!root) return nullptr;
  ZRPersTreePreOrderIterator it(root);
  for (ZRNode* node = it.CurrentNode(); node; node = it.Next())
    if (ZRGLDItem* item = ZRGLDItem::FromNode(node); item && item->GetKeyValue() == key) return item;
  return nullptr;
}

// Copies the model if it is a group and otherwise starts an empty one. The result is not yet part
// of the tree; the caller hangs it in.
ZRGLDGroupItem* ZRGLD::CreateItem(ZRGLDItem* model) {
  auto* source = dynamic_cast<ZRGLDGroupItem*>(model);
  auto* group = source ? new ZRGLDGroupItem(*source) : new ZRGLDGroupItem;
  group->SetGLD(this);
  return group;
}

ZRGLDGroupItem* ZRGLD::AddGroup(ZRGLDItem* parent, const ZRString& key) {
  // Without a parent the group goes directly below the root.
  if (!parent && GetTree()) parent = dynamic_cast<ZRGLDItem*>(GetTree()->CreateRootItem());
  if (!parent) return nullptr;
  ZRGLDGroupItem* group = CreateItem();
  group->SetKey(key, 1);
  AddChild(parent, group);
  return group;
}

// Calls the groups directly below the root only; anything deeper is left to the group's own
// method.
void ZRGLD::LeMeNeuNachAlt() {
  ZRGLDItem* root = GetRoot();
  if (!root) return;
  for (int i = 0; i < root->GetNumChilds(); ++i)
    if (ZRGLDGroupItem* group = GldAsGroup(root->ZRNode::GetChildAt(i))) group->LeMeNeuNachAlt();
}

// Copies a branch recursively. The map exchanges positions for their counterparts, as needed when
// the copy belongs to another LV; a position not in the map, or a call without one, keeps the
// original.
void ZRGLD::CopyGLDTree(ZRGLDItem* source, ZRGLDItem*& target, ZRSmallHash<ZRLVItem*, ZRLVItem*>* map) {
  if (!source) {
    target = nullptr;
    return;
  }
  auto mapped = [map](ZRLVItem* item) {
    if (map && item && map->Contains(item)) return map->GetAt(item);
    return item;
  };
  if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(source)) {
    // A leaf takes over share, factor and position one by one, whereas a group is copied by its
    // constructor.
    auto* copy = new ZRGLDPosItem;
    copy->SetAnteil(leaf->GetAnteil());
    copy->SetUmrechnungEinheit(leaf->GetUmrechnungEinheit());
    if (leaf->IsLVItemReferenced()) copy->SetBOItem(mapped(leaf->GetBOItem()));
    target = copy;
  } else if (auto* group = dynamic_cast<ZRGLDGroupItem*>(source)) {
    auto* copy = new ZRGLDGroupItem(*group);
    if (group->IsLVItemReferenced()) copy->SetBOItem(mapped(group->GetBOItem()));
    target = copy;
  }
  if (!target) return;
  for (int i = 0; i < source->GetNumChilds(); ++i) {
    ZRGLDItem* child = nullptr;
    CopyGLDTree(ZRGLDItem::FromNode(source->ZRNode::GetChildAt(i)), child, map);
    if (child) target->AddChildNode(child);
  }
  // Without an id of its own the copy cannot be taken for the row of its source.
  target->SetObjId(korvel::pid::Null());
}

// ---- references and deletion ---------------------------------------------------------------------

int ZRGLD::HasExternalReferences(ZRPersistent* object, ZRString* text, int stop) {
  if (text) *text = "\n";
  auto* group = dynamic_cast<ZRGLDGroupItem*>(object);
  // Anything but a group counts as referenced without a search.
  if (!group) return 1;
  ZRProjekt* project = GetProject();
  if (!project) return 0;
  std::vector<ZRBO*> referrers;
  project->GetBORefList(this, referrers);
  for (ZRBO* bo : referrers) {
    auto* lv = dynamic_cast<ZRLV*>(bo);
    if (!lv) continue;
    ZRPtrArray<ZRGLD*> glds;
    lv->GetGLDSYSArray(glds);
    for (int i = 0; i < glds.GetSize(); ++i) {
      ZRGLDTree* tree = glds.GetAt(i) ? glds.GetAt(i)->GetTree() : nullptr;
      if (!tree) continue;
      // The question below finds the group by its key, so the dictionary is refreshed first.
      tree->UpdateKeyDictionary();
      if (!tree->IsGLDGroupReferenced(group)) continue;
      if (text) {
        ZRBOCategory* category = bo->GetCategory();
        *text += ZRString("im ") + "\t" + (category ? category->GetShortName() : ZRString()) + ":\t" +
                 bo->GetName() + "\n";
      }
      // With stop set the first hit answers 1. Without it the search goes on and the final answer
      // is 0; what was found then stands in the text.
      if (stop) return 1;
      // One line per LV is enough, so its other breakdown structures are not looked at.
      break;
    }
  }
  return 0;
}

namespace {

// Twenty upper-case hexadecimal digits of a part of an object id, padded
// with zeros in front.
ZRString GldHex20(const ZRPObjId& id, int from, int count) {
  // Four bytes ending in 01 2F give "0000012F" with twelve zeros in front, six bytes give twelve
  // digits with eight zeros. More than ten bytes must not be asked for, since the number of zeros
  // would fall below 0.
  const auto bytes = korvel::pid::ToBytes(id);
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (int i = from; i < from + count; ++i) {
    hex += digits[bytes[static_cast<size_t>(i)] >> 4];
    hex += digits[bytes[static_cast<size_t>(i)] & 0xF];
  }
  return ZRString(std::string(20 - hex.size(), '0') + hex);
}

}  // namespace

void ZRGLD::OnDelete() {
  ZRDatabase* db = GetDatabase();
  if (!db) return;
  theSecurityManager.OnBODeleted(this, db);
  // A copy stops here; the rows in the two tables are removed only for a GLD without a source.
  if (GetSourceBO()) return;
  // The values are bound, never put into the statement text: the project
  // part of the id (its session bytes) and its own part (the counter bytes).
  ZRSqlStmt map(db);
  map.SetSqlStmtText("DELETE FROM STAMMMAP WHERE PRJID = ? AND BOID = ?");
  map.Prepare();
  map.BindParam(1, GldHex20(GetObjId(), 0, 6));
  map.BindParam(2, GldHex20(GetObjId(), 6, 4));
  map.Execute();
  ZRSqlStmt multi(db);
  multi.SetSqlStmtText("DELETE FROM MULTIASSOC WHERE BOID = ?");
  multi.Prepare();
  multi.BindParam(1, GetObjId());
  multi.Execute();
}

// ---- assignment dialog -----------------------------------------------------------------------------

void ZRGLD::InitZuordnungsDlgColumns(ZRSColl<ZRListCtrlColumn>& columns) {
  // The three columns stand in the order in which InitZuordnungsDlg adds its texts: key, short
  // text, unit.
  columns.RemoveAll();
  columns.Add(ZRListCtrlColumn(1740, 0, 80, 1));
  columns.Add(ZRListCtrlColumn(7674, 0, 150, 1));
  columns.Add(ZRListCtrlColumn(1741, 0, 90, 1));
}

void ZRGLD::InitZuordnungsDlg(ZRBOElementZuordnungDlg* dlg, bool /*unused*/) {
  ZRGLDItem* root = GetRoot();
  if (!dlg || !root) return;
  // The root goes in first as the entry without a parent, so that the groups below can name it.
  dlg->AddItem(nullptr, root, GetName(), 0, 2528, 2527);
  // Deleted nodes are left out only where the GLD has no source; in a copy they are still listed.
  const bool skipDeleted = GetSourceBO() == nullptr;
  // Pre-order; a node marked deleted is left out with its subtree.
  std::vector<ZRGLDItem*> work;
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) work.push_back(ZRGLDItem::FromNode(root->ZRNode::GetChildAt(i)));
  while (!work.empty()) {
    ZRGLDItem* node = work.back();
    work.pop_back();
    if (!node || (skipDeleted && node->IsDeleted())) continue;
    // Children are put on the stack before the test for a group, so groups below a node of another
    // kind are reached too.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) work.push_back(ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)));
    auto* group = dynamic_cast<ZRGLDGroupItem*>(node);
    if (!group) continue;
    ZRSColl<ZRString> texts;
    texts.Add(group->GetKey());
    texts.Add(group->GetKurzText());
    ZRUnit* unit = group->GetEinh();
    // A group without a unit adds an empty text, which keeps the texts in step with the columns.
    texts.Add(unit ? unit->GetUnit() : ZRString());
    dlg->AddItem(group, texts, 1);
    const bool folder = group->HasGroupChild() != 0;
    // The walk is in pre-order, so the parent named here has been added before. A group with
    // subgroups gets another pair of numbers than one without.
    dlg->AddItem(group->ZRNode::GetParent() ? static_cast<const void*>(group->GetGLDParent()) : nullptr, group,
                 group->GetTreeText(), group->GetNumChilds() == 0 ? 1 : 0, folder ? 2528u : 1967u,
                 folder ? 2527u : 1967u);
  }
}
