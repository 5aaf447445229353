#include "platform/ZRHierBOTree.h"

#include <algorithm>

#include "platform/ZRObjIdUtil.h"

ZRHierBOTree::~ZRHierBOTree() {
  // A tree without aggregate owns its nodes through the tree links.
  delete m_root;
  m_root = nullptr;
}

ZRHierBOItem* ZRHierBOTree::GetRoot() {
  if (!m_loaded) {
    m_loaded = true;
    Load();
  }
  return m_root;
}

ZRHierBOItem* ZRHierBOTree::CreateRootItem() {
  if (ZRHierBOItem* root = GetRoot()) return root;
  ZRHierBOItem* root = NewRootItem();
  if (!root) return nullptr;
  m_root = root;
  Hold(root);
  SetModified(1);
  return root;
}

void ZRHierBOTree::AddChildNode(ZRHierBOItem* parent, ZRHierBOItem* child) {
  if (!parent || !child) return;
  parent->ZRNode::AddChild(child);
  Hold(child);
}

void ZRHierBOTree::InsertSiblingBefore(ZRHierBOItem* sibling, ZRHierBOItem* item) {
  if (!sibling || !item) return;
  ZRHierBOItem* parent = sibling->GetParent();
  if (!parent) return;
  parent->ZRNode::InsertChildAt(parent->IndexOfChild(sibling), item);
  Hold(item);
}

void ZRHierBOTree::InsertChildAt(ZRHierBOItem* parent, ZRHierBOItem* item, int index) {
  if (!parent || !item) return;
  if (index >= 0 && index < parent->GetNumChilds()) {
    parent->ZRNode::InsertChildAt(index, item);
  } else {
    parent->ZRNode::AddChild(item);
  }
  Hold(item);
}

ZRHierBOItem* ZRHierBOTree::RemoveChildAt(ZRHierBOItem* parent, int index, int mode) {
  if (!parent || index < 0 || index >= parent->GetNumChilds()) return nullptr;
  ZRHierBOItem* child = parent->GetChildAt(index);
  parent->ZRNode::RemoveChildAt(index, 0);
  if (!child) return nullptr;
  child->ZRNode::SetParent(nullptr);
  if (mode == 2) return child;
  DeleteItem(child, nullptr);
  return nullptr;
}

void ZRHierBOTree::DeleteItem(ZRHierBOItem* item, ZRPtrArray<ZRPersistentNode*>* list) {
  if (!item) return;
  if (ZRHierBOItem* parent = item->GetParent()) {
    parent->ZRNode::RemoveChildAt(parent->IndexOfChild(item), 0);
    item->ZRNode::SetParent(nullptr);
  }
  if (item == m_root) m_root = nullptr;
  // The subtree is taken apart first, so that no node deletes another.
  std::vector<ZRHierBOItem*> nodes{item};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (int c = 0; c < nodes[i]->GetNumChilds(); ++c)
      if (ZRHierBOItem* child = nodes[i]->GetChildAt(c)) nodes.push_back(child);
  for (ZRHierBOItem* node : nodes) {
    node->ZRNode::RemoveAllChildren(0);
    node->ZRNode::SetParent(nullptr);
    for (auto it = m_keys.begin(); it != m_keys.end();) {
      if (it->second == node) {
        it = m_keys.erase(it);
      } else {
        ++it;
      }
    }
    if (list) list->Add(node);
  }
  for (ZRHierBOItem* node : nodes) Drop(node);
  SetModified(1);
}

void ZRHierBOTree::Drop(ZRHierBOItem* node) { delete node; }

void ZRHierBOTree::UpdateKeyDictionary() {
  m_keys.clear();
  for (ZRHierBOItem* node : PreOrder()) {
    if (!node->HasKeyValue() || node->IsDeleted()) continue;
    m_keys.emplace(node->GetKeyValue(), node);
  }
}

ZRHierBOItem* ZRHierBOTree::LookupKey(const ZRString& key) const {
  auto it = m_keys.find(key);
  return it == m_keys.end() ? nullptr : it->second;
}

void ZRHierBOTree::SetModified(int modified) {
  if (m_bo) m_bo->SetModified(modified);
}

std::vector<ZRHierBOItem*> ZRHierBOTree::PreOrder() {
  std::vector<ZRHierBOItem*> out;
  ZRHierBOItem* root = GetRoot();
  if (!root) return out;
  std::vector<ZRHierBOItem*> stack{root};
  while (!stack.empty()) {
    ZRHierBOItem* node = stack.back();
    stack.pop_back();
    out.push_back(node);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRHierBOItem* child = node->GetChildAt(i)) stack.push_back(child);
  }
  return out;
}

void ZRHierBOTree::PrepareSave() {
  for (ZRHierBOItem* node : PreOrder()) {
    Hold(node);
    for (int i = 0; i < node->GetNumChilds(); ++i)
      if (ZRHierBOItem* child = node->GetChildAt(i)) child->SetChildNum(i);
  }
}

void ZRHierBOTree::LinkLoaded(const std::vector<ZRHierBOItem*>& nodes) {
  std::unordered_map<korvel::pid::Key, ZRHierBOItem*, korvel::pid::Hash> byId;
  byId.reserve(nodes.size());
  for (ZRHierBOItem* node : nodes)
    if (korvel::pid::IsValid(node->GetObjId())) byId.emplace(korvel::pid::ToKey(node->GetObjId()), node);
  ZRHierBOItem* root = nullptr;
  std::unordered_map<const ZRHierBOItem*, std::vector<ZRHierBOItem*>> children;
  for (ZRHierBOItem* node : nodes) {
    if (node->IsDeleted()) continue;
    if (!korvel::pid::IsValid(node->GetStoredParentId())) {
      if (node->IsRootItem() && (!root || node->GetChildNum() < root->GetChildNum())) root = node;
      continue;
    }
    auto found = byId.find(korvel::pid::ToKey(node->GetStoredParentId()));
    if (found != byId.end() && found->second != node) children[found->second].push_back(node);
  }
  for (auto& [parent, list] : children)
    std::stable_sort(list.begin(), list.end(),
                     [](const ZRHierBOItem* a, const ZRHierBOItem* b) { return a->GetChildNum() < b->GetChildNum(); });
  // Only what hangs below the root joins the tree: an orphan or a stored loop
  // of parents stays outside.
  std::vector<ZRHierBOItem*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    ZRHierBOItem* parent = pending.back();
    pending.pop_back();
    auto it = children.find(parent);
    if (it == children.end()) continue;
    for (ZRHierBOItem* child : it->second) {
      parent->ZRNode::AddChild(child);
      pending.push_back(child);
    }
    children.erase(it);
  }
  m_root = root;
  UpdateKeyDictionary();
}

void ZRHierBOTree::DetachAll() {
  if (!m_root) return;
  std::vector<ZRHierBOItem*> nodes{m_root};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (int c = 0; c < nodes[i]->GetNumChilds(); ++c)
      if (ZRHierBOItem* child = nodes[i]->GetChildAt(c)) nodes.push_back(child);
  for (ZRHierBOItem* node : nodes) {
    node->ZRNode::RemoveAllChildren(0);
    node->ZRNode::SetParent(nullptr);
  }
  m_root = nullptr;
  m_keys.clear();
}

// ---- the business object's side --------------------------------------------------------------

ZRHierBOItem* ZRHierBO::FindItem(const ZRString& key) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree) return nullptr;
  tree->GetRoot();
  return tree->LookupKey(key);
}

void ZRHierBO::AddChild(ZRHierBOItem* parent, ZRHierBOItem* item) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree || !parent || !item) return;
  tree->AddChildNode(parent, item);
  if (item->HasKeyValue()) tree->GetKeyDictionary()[item->GetKeyValue()] = item;
  SetModified(1);
}

void ZRHierBO::InsertChildAt(ZRHierBOItem* parent, ZRHierBOItem* item, int index) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree || !parent || !item) return;
  tree->InsertChildAt(parent, item, index);
  if (item->HasKeyValue()) tree->GetKeyDictionary()[item->GetKeyValue()] = item;
  SetModified(1);
}

void ZRHierBO::DeleteItemWithChildren(ZRHierBOItem* item) {
  ZRHierBOTree* tree = GetHierTree();
  if (!tree || !item) return;
  tree->DeleteItem(item, nullptr);
  SetModified(1);
}
