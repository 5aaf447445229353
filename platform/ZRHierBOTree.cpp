/*
 * Keeps a reference-counted tree of items, loads it on first access and finds its nodes by key
 * text. Structural changes go through the tree, which links the nodes and tells the subclass
 * through Hold and Drop which ones joined or left. The dictionary stores bare pointers without a
 * hold, so a node's entries must go before the node does. The business object's methods add what
 * the tree's insertions leave out: they enter the key and mark the object modified. PrepareSave
 * has to run before a save, since child numbers are brought up to date only there.
 */
#include "platform/ZRHierBOTree.h"

#include <algorithm>
#include <utility>

#include "platform/ZRObjIdUtil.h"

// ---- the key dictionary ----------------------------------------------------------------------

ZRHierBOItem* ZRKeyDictionary::Find(const std::string& key) const {
  auto it = m_nodes.find(key);
  return it == m_nodes.end() ? nullptr : it->second;
}

// Updates only the reverse map; the caller changes m_nodes. A node without keys loses its record,
// so no address of a departed node stays behind.
void ZRKeyDictionary::Forget(const std::string& key, const ZRHierBOItem* node) {
  auto it = m_keysOf.find(node);
  if (it == m_keysOf.end()) return;
  auto& keys = it->second;
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
  if (keys.empty()) m_keysOf.erase(it);
}

void ZRKeyDictionary::Set(const std::string& key, ZRHierBOItem* node) {
  if (!node) return;
  auto [it, added] = m_nodes.try_emplace(key, node);
  if (!added) {
    // Returning here keeps the key from being listed twice for the same node.
    if (it->second == node) return;
    // The former node loses this key but keeps its others.
    Forget(key, it->second);
    it->second = node;
  }
  m_keysOf[node].push_back(key);
}

void ZRKeyDictionary::Add(const std::string& key, ZRHierBOItem* node) {
  if (node && !m_nodes.count(key)) Set(key, node);
}

void ZRKeyDictionary::Erase(const std::string& key, const ZRHierBOItem* node) {
  auto it = m_nodes.find(key);
  // Another node may have taken the key over by now; its entry must stay.
  if (it == m_nodes.end() || it->second != node) return;
  m_nodes.erase(it);
  Forget(key, node);
}

void ZRKeyDictionary::EraseNode(const ZRHierBOItem* node) {
  auto it = m_keysOf.find(node);
  if (it == m_keysOf.end()) return;
  // Erases from m_nodes directly, since Forget would change the list being walked.
  for (const std::string& key : it->second) {
    auto entry = m_nodes.find(key);
    if (entry != m_nodes.end() && entry->second == node) m_nodes.erase(entry);
  }
  m_keysOf.erase(it);
}

void ZRKeyDictionary::Clear() {
  m_nodes.clear();
  m_keysOf.clear();
}

// ---- the tree ----------------------------------------------------------------------------------

ZRHierBOTree::~ZRHierBOTree() { DetachAll(); }

// The new root is held before the old one is released, and m_root already names the new one when
// the old one may go.
void ZRHierBOTree::SetRootNode(ZRHierBOItem* root) {
  if (root == m_root) return;
  // The tree holds its root once.
  if (root) root->IncrRefCounter();
  ZRHierBOItem* old = std::exchange(m_root, root);
  if (old) old->Delete();
}

ZRHierBOItem* ZRHierBOTree::GetRoot() {
  if (!m_loaded) {
    // Set before Load, because LinkLoaded rebuilds the dictionary through PreOrder, which calls
    // GetRoot again; set afterwards, that would load without end.
    m_loaded = true;
    Load();
  }
  return m_root;
}

ZRHierBOItem* ZRHierBOTree::CreateRootItem() {
  // Asks GetRoot first, so a stored root is loaded and not replaced by a new one.
  if (ZRHierBOItem* root = GetRoot()) return root;
  ZRHierBOItem* root = NewRootItem();
  if (!root) return nullptr;
  SetRootNode(root);
  Hold(root);
  SetModified(1);
  return root;
}

void ZRHierBOTree::AddChildNode(ZRHierBOItem* parent, ZRHierBOItem* child) {
  // A child the parent refuses is not passed to Hold. The key is not entered here either;
  // ZRHierBO::AddChild does that.
  if (!parent || !child || !parent->AddChildNode(child)) return;
  Hold(child);
}

void ZRHierBOTree::InsertSiblingBefore(ZRHierBOItem* sibling, ZRHierBOItem* item) {
  if (!sibling || !item) return;
  ZRHierBOItem* parent = sibling->GetParent();
  // The root has no parent, so nothing can be inserted before it.
  if (!parent || !parent->InsertChildNodeAt(parent->IndexOfChild(sibling), item)) return;
  Hold(item);
}

void ZRHierBOTree::InsertChildAt(ZRHierBOItem* parent, ZRHierBOItem* item, int index) {
  if (!parent || !item) return;
  // An index outside the children appends.
  const long at = index >= 0 && index < parent->GetNumChilds() ? index : parent->GetNumChilds();
  if (!parent->InsertChildNodeAt(at, item)) return;
  Hold(item);
}

ZRHierBOItem* ZRHierBOTree::RemoveChildAt(ZRHierBOItem* parent, int index, int mode) {
  if (!parent) return nullptr;
  ZRHierBOItem* child = parent->GetChildAt(index);
  if (!child) return nullptr;
  // A detached child is not dropped, and its dictionary entries stay.
  if (mode == 2) {
    // Detached, not destroyed: the caller hangs it in again.
    child->DetachFromParent();
    return child;
  }
  DeleteItem(child, nullptr);
  return nullptr;
}

// The nodes are collected first, because Clear cuts the links the iterator follows. A node nobody
// else holds is gone on return, so a caller that wants to use the nodes in the list needs holds of
// its own.
void ZRHierBOTree::DeleteItem(ZRHierBOItem* item, ZRPtrArray<ZRPersistentNode*>* list) {
  if (!item) return;
  std::vector<ZRHierBOItem*> nodes;
  for (ZRPersTreePreOrderIterator it(item); !it.IsDone(); it.Next())
    if (auto* node = dynamic_cast<ZRHierBOItem*>(it.CurrentNode())) nodes.push_back(node);
  // Kept alive while the tree lets go of them, so no node goes while
  // another still links it.
  for (ZRHierBOItem* node : nodes) node->IncrRefCounter();
  item->Clear(1);
  if (item == m_root) SetRootNode(nullptr);
  // Each node takes its own entries along (also any under a former key).
  for (ZRHierBOItem* node : nodes) {
    m_keys.EraseNode(node);
    if (list) list->Add(node);
  }
  for (ZRHierBOItem* node : nodes) Drop(node);
  for (ZRHierBOItem* node : nodes) node->Delete();
  SetModified(1);
}

void ZRHierBOTree::Discard(ZRHierBOItem* node) {
  if (!node) return;
  // The temporary hold keeps the node alive through Drop, even if Drop gives up the last other
  // one.
  node->IncrRefCounter();
  Drop(node);
  node->Delete();
}

void ZRHierBOTree::UpdateKeyDictionary() {
  m_keys.Clear();
  for (ZRHierBOItem* node : PreOrder()) {
    if (!node->HasKeyValue() || node->IsDeleted()) continue;
    // Add lets the first node in pre-order keep a duplicate key, whereas Set in AddChild gives it
    // to the newest; a rebuild can therefore change which node a key finds.
    m_keys.Add(node->GetKeyValue(), node);
  }
}

ZRHierBOItem* ZRHierBOTree::LookupKey(const ZRString& key) const {
  return m_keys.Find(key);
}

void ZRHierBOTree::SetModified(int modified) {
  if (m_bo) m_bo->SetModified(modified);
}

// Answers a snapshot, so callers may change nodes while they walk it. It loads the tree if that
// has not happened yet.
std::vector<ZRHierBOItem*> ZRHierBOTree::PreOrder() {
  std::vector<ZRHierBOItem*> out;
  ZRHierBOItem* root = GetRoot();
  if (!root) return out;
  std::vector<ZRHierBOItem*> stack{root};
  while (!stack.empty()) {
    ZRHierBOItem* node = stack.back();
    stack.pop_back();
    out.push_back(node);
    // Pushed last to first, so the first child is popped next: with children A and B, A and its
    // whole subtree come out before B.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRHierBOItem* child = node->GetChildAt(i)) stack.push_back(child);
  }
  return out;
}

void ZRHierBOTree::PrepareSave() {
  for (ZRHierBOItem* node : PreOrder()) {
    Hold(node);
    // A child whose row names another parent (it was moved, or its parent
    // is new) is written, whether or not its number changed.
    const ZRPObjId& parentId = node->GetObjId();
    // A parent without id cannot be named by its children's rows yet, so its stored children are
    // all marked for writing.
    const bool newParent = korvel::pid::IsNull(parentId);
    for (int i = 0; i < node->GetNumChilds(); ++i)
      if (ZRHierBOItem* child = node->GetChildAt(i)) {
        child->SetChildNum(i);
        if (child->IsStored() && (newParent || !korvel::pid::Equal(child->GetParentId(), parentId)))
          child->SetModified(1);
      }
  }
}

void ZRHierBOTree::LinkLoaded(const std::vector<ZRHierBOItem*>& nodes) {
  std::vector<ZRPersistentNode*> all;
  all.reserve(nodes.size());
  for (ZRHierBOItem* node : nodes)
    if (node && !node->IsDeleted()) all.push_back(node);
  // The root is the root item stored without parent (the first by child
  // number); an orphan or a stored loop of parents stays outside the tree.
  ZRHierBOItem* root = nullptr;
  for (ZRPersistentNode* top : ZRPersistentNode::LinkLoaded(all)) {
    auto* item = dynamic_cast<ZRHierBOItem*>(top);
    if (!item || !item->IsRootItem() || korvel::pid::IsValid(item->GetParentId())) continue;
    // On equal child numbers the earlier one stays: with 3, 1, 1 the second item becomes the root.
    if (!root || item->GetChildNum() < root->GetChildNum()) root = item;
  }
  // Must come before the rebuild, which walks down from the root.
  SetRootNode(root);
  UpdateKeyDictionary();
}

// Calls neither Hold nor Drop, so it can run from the base destructor, where a subclass's
// overrides are no longer reached. m_loaded stays as it is: GetRoot reads the tree again only if a
// subclass resets it.
void ZRHierBOTree::DetachAll() {
  m_keys.Clear();
  if (!m_root) return;
  // The links let go of their holds; what no one else holds goes.
  ZRHierBOItem* root = m_root;
  // Keeps the root alive until both its links and the tree's own hold are gone.
  root->IncrRefCounter();
  root->Clear(1);
  SetRootNode(nullptr);
  root->Delete();
}

// ---- the business object's side --------------------------------------------------------------

ZRHierBOItem* ZRHierBO::FindItem(const ZRString& key) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree) return nullptr;
  // Called for its effect: the first call loads the tree and fills the dictionary, which LookupKey
  // does not do.
  tree->GetRoot();
  return tree->LookupKey(key);
}

void ZRHierBO::AddChild(ZRHierBOItem* parent, ZRHierBOItem* item) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree || !parent || !item) return;
  tree->AddChildNode(parent, item);
  // Set takes the key over from a node that had it, so FindItem finds the new item.
  if (item->HasKeyValue()) tree->GetKeyDictionary().Set(item->GetKeyValue(), item);
  SetModified(1);
}

void ZRHierBO::InsertChildAt(ZRHierBOItem* parent, ZRHierBOItem* item, int index) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree || !parent || !item) return;
  tree->InsertChildAt(parent, item, index);
  if (item->HasKeyValue()) tree->GetKeyDictionary().Set(item->GetKeyValue(), item);
  SetModified(1);
}

void ZRHierBO::DeleteItemWithChildren(ZRHierBOItem* item) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree || !item) return;
  tree->DeleteItem(item, nullptr);
  // The tree marks only the object it was given, which may be null; this marks the object in any
  // case.
  SetModified(1);
}
