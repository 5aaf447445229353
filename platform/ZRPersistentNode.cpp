#include "platform/ZRPersistentNode.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ZRDatabase.h"

// A node is never stored as itself: the classes derived from it are.
ZR_IMPLEMENT_ABSTRACT(ZRPersistentNode, ZRPrjItem, 60037)

ZRPersistentNode::ZRPersistentNode(const ZRPersistentNode& other) : ZRPrjItem(other) {}

ZRPersistentNode& ZRPersistentNode::operator=(const ZRPersistentNode& other) {
  if (this != &other) ZRPrjItem::operator=(other);
  return *this;
}

ZRPersistentNode::~ZRPersistentNode() {
  std::vector<ZRPersistentNode*> children;
  children.swap(m_children);
  for (ZRPersistentNode* child : children) {
    child->m_parent = nullptr;
    child->Delete();
  }
}

void ZRPersistentNode::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  ZRPObjId parent = m_parentId;
  if (dx.GetCommand() == ZRDataExchange::DX_STORE) {
    parent = ZRPObjId{};
    if (m_parent) {
      if (korvel::pid::IsNull(m_parent->GetObjId()))
        if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(m_parent);
      parent = m_parent->GetObjId();
    }
  }
  dx.Exchange(ZR_ALL_TABLES, "PARENTREF", "m_parentRef", parent, classId);
  long childNum = m_childNum;
  dx.Exchange(ZR_ALL_TABLES, "CHILDNUM", "m_childNum", childNum, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD || dx.GetCommand() == ZRDataExchange::DX_STORE) {
    m_parentId = parent;
    m_childNum = childNum;
  }
}

ZRPersistentNode* ZRPersistentNode::GetChildAt(long index) const {
  if (index < 0 || index >= GetNumChilds()) return nullptr;
  return m_children[static_cast<std::size_t>(index)];
}

long ZRPersistentNode::GetIndex() const {
  if (!m_parent) return -1;
  auto& siblings = m_parent->m_children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.end() ? -1 : static_cast<long>(it - siblings.begin());
}

bool ZRPersistentNode::IsAncestorOrSelf(const ZRPersistentNode* node) const {
  for (const ZRPersistentNode* p = this; p; p = p->m_parent)
    if (p == node) return true;
  return false;
}

int ZRPersistentNode::Adopt(ZRPersistentNode* node, std::size_t at) {
  if (!node || IsAncestorOrSelf(node)) return 0;
  // Held while it changes parents, so leaving the old one cannot destroy it.
  node->IncrRefCounter();
  if (node->m_parent) node->m_parent->RemoveChildNode(node, 1);
  if (at > m_children.size()) at = m_children.size();
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), node);
  node->m_parent = this;
  return 1;
}

int ZRPersistentNode::AddChildNode(ZRPersistentNode* node) { return Adopt(node, m_children.size()); }

int ZRPersistentNode::AddHeadChildNode(ZRPersistentNode* node) { return Adopt(node, 0); }

int ZRPersistentNode::InsertChildNodeAt(long index, ZRPersistentNode* node) {
  return Adopt(node, index < 0 ? 0 : static_cast<std::size_t>(index));
}

int ZRPersistentNode::RemoveChildNode(ZRPersistentNode* node, int release) {
  auto it = std::find(m_children.begin(), m_children.end(), node);
  if (!node || it == m_children.end()) return 0;
  m_children.erase(it);
  node->m_parent = nullptr;
  if (release) node->Delete();
  return 1;
}

void ZRPersistentNode::SetChildNumForAllChilds() {
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->m_childNum = static_cast<long>(i);
}

void ZRPersistentNode::Clear(int release) {
  // Bottom-up from a work list: a deep subtree cannot exhaust the stack.
  std::vector<ZRPersistentNode*> order{this};
  for (std::size_t i = 0; i < order.size(); ++i)
    for (ZRPersistentNode* child : order[i]->m_children) order.push_back(child);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ZRPersistentNode* node = *it;
    std::vector<ZRPersistentNode*> children;
    children.swap(node->m_children);
    for (ZRPersistentNode* child : children) {
      child->m_parent = nullptr;
      if (release) child->Delete();
    }
  }
  // Last: the parent's hold may have been the only one on this node.
  if (m_parent) m_parent->RemoveChildNode(this, release);
}

int ZRPersistentNode::InsertLoadedChild(ZRPersistentNode* node) {
  if (!node) return 0;
  std::size_t at = m_children.size();
  for (std::size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->GetChildNum() >= node->GetChildNum()) {
      at = i;
      break;
    }
  return Adopt(node, at);
}

std::vector<ZRPersistentNode*> ZRPersistentNode::LinkLoaded(const std::vector<ZRPersistentNode*>& nodes) {
  std::unordered_map<korvel::pid::Key, ZRPersistentNode*, korvel::pid::Hash> byId;
  byId.reserve(nodes.size());
  for (ZRPersistentNode* node : nodes)
    if (node) byId.emplace(korvel::pid::ToKey(node->GetObjId()), node);
  std::vector<ZRPersistentNode*> roots;
  for (ZRPersistentNode* node : nodes) {
    if (!node) continue;
    ZRPersistentNode* parent = nullptr;
    if (korvel::pid::IsValid(node->m_parentId)) {
      auto it = byId.find(korvel::pid::ToKey(node->m_parentId));
      if (it != byId.end()) parent = it->second;
    }
    if (!parent || !parent->InsertLoadedChild(node)) roots.push_back(node);
  }
  // A node placed under a descendant of a node left out stays reachable from
  // its own subtree only; every node that got no parent is a root.
  return roots;
}

// ---- the tree ------------------------------------------------------------------------------

void ZRDBAggrTree::SetRoot(ZRPersistentNode* root) {
  m_root = root;
  if (!root) return;
  root->SetTree(this);
  Add(root);
}

ZRPersistentNode* ZRDBAggrTree::GetOrCreateRoot() {
  if (!m_root) {
    // A new object has no holder yet: the set becomes its first.
    if (ZRPersistentNode* root = CreateRootNode()) SetRoot(root);
  }
  return m_root;
}

int ZRDBAggrTree::AddChildNode(ZRPersistentNode* parent, ZRPersistentNode* node) {
  if (!parent || !parent->AddChildNode(node)) return 0;
  node->SetTree(this);
  Add(node);
  return 1;
}

void ZRDBAggrTree::ClearTreeForReload(ZRPersistentNode* root) {
  if (!root || root == m_root) m_root = nullptr;
}

int ZRDBAggrTree::DeleteItemWithChildren(ZRPersistentNode* node) {
  if (!node) return 0;
  std::vector<ZRPersistentNode*> subtree;
  for (ZRPersTreePreOrderIterator it(node); !it.IsDone(); it.Next()) subtree.push_back(it.CurrentNode());
  for (ZRPersistentNode* n : subtree) n->IncrRefCounter();
  if (node == m_root) m_root = nullptr;
  node->Clear(1);
  for (ZRPersistentNode* n : subtree) {
    n->SetTree(nullptr);
    Remove(n);
  }
  for (ZRPersistentNode* n : subtree) n->Delete();
  return static_cast<int>(subtree.size());
}

int ZRDBAggrTree::DeleteItemWithChildren(const std::vector<ZRPersistentNode*>& nodes) {
  int removed = 0;
  for (ZRPersistentNode* node : nodes) removed += DeleteItemWithChildren(node);
  return removed;
}

// ---- the walk ------------------------------------------------------------------------------

void ZRPersTreePreOrderIterator::Reset() {
  m_path.clear();
  m_current = m_start;
}

void ZRPersTreePreOrderIterator::Next() {
  if (!m_current) return;
  if (m_current->HasChilds()) {
    m_path.emplace_back(m_current, 1);
    m_current = m_current->GetChildAt(0);
    return;
  }
  while (!m_path.empty()) {
    auto& [parent, next] = m_path.back();
    if (next < parent->GetNumChilds()) {
      m_current = parent->GetChildAt(next++);
      return;
    }
    m_path.pop_back();
  }
  m_current = nullptr;
}
