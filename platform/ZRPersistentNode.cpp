#include "platform/ZRPersistentNode.h"
#include "platform/ZRNumberCodec.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "platform/ZRDatabase.h"
#include "support/ZRFastCast.h"

// A node is never stored as itself: the classes derived from it are.
ZR_IMPLEMENT_ABSTRACT(ZRPersistentNode, ZRPrjItem, 60037)

// A copy starts outside any tree: the node links are not copied.
ZRPersistentNode::ZRPersistentNode(const ZRPersistentNode& other) : ZRPrjItem(other), ZRNode() {}

ZRPersistentNode& ZRPersistentNode::operator=(const ZRPersistentNode& other) {
  if (this != &other) ZRPrjItem::operator=(other);
  return *this;
}

ZRPersistentNode::~ZRPersistentNode() {
  // The children lose their parent and its hold; ZRNode then finds none.
  for (ZRPersistentNode* child : TakeChildren()) child->Delete();
}

std::vector<ZRPersistentNode*> ZRPersistentNode::TakeChildren() {
  std::vector<ZRPersistentNode*> children;
  children.reserve(static_cast<std::size_t>(ZRNode::GetNumChilds()));
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i)
    if (ZRPersistentNode* child = GetChildAt(i)) children.push_back(child);
  ZRNode::RemoveAllChildren(0);
  for (ZRPersistentNode* child : children) child->ZRNode::SetParent(nullptr);
  return children;
}

void ZRPersistentNode::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  ZRPObjId parent = m_parentId;
  if (dx.GetCommand() == ZRDataExchange::DX_STORE) {
    // A node whose tree was never built since it was read keeps the parent
    // its row names; one that was linked stores where it stands now.
    parent = m_linked ? ZRPObjId{} : m_parentId;
    if (ZRPersistentNode* p = GetParent()) {
      if (korvel::pid::IsNull(p->GetObjId()))
        if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(p);
      parent = p->GetObjId();
    }
  }
  korvel::codec::ExchangeChecked(dx, ZR_ALL_TABLES, "PARENTREF", "m_parentRef", parent, classId);
  long childNum = m_childNum;
  korvel::codec::ExchangeChecked(dx, ZR_ALL_TABLES, "CHILDNUM", "m_childNum", childNum, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD || dx.GetCommand() == ZRDataExchange::DX_STORE) {
    m_parentId = parent;
    m_childNum = childNum;
  }
}

ZRPersistentNode* ZRPersistentNode::GetParent() const {
  return korvel::FastCast<ZRPersistentNode*>(ZRNode::GetParent());
}

ZRPersistentNode* ZRPersistentNode::GetChildAt(int index) const {
  if (index < 0 || index >= ZRNode::GetNumChilds()) return nullptr;
  // Asked per child in every walk of the award trees: the cached cast.
  return korvel::FastCast<ZRPersistentNode*>(ZRNode::GetChildAt(index));
}

void ZRPersistentNode::SetChildNum(long number) {
  if (number == m_childNum) return;
  m_childNum = number;
  SetModified(1);
}

bool ZRPersistentNode::IsAncestorOrSelf(const ZRPersistentNode* node) const {
  for (const ZRPersistentNode* p = this; p; p = p->GetParent())
    if (p == node) return true;
  return false;
}

int ZRPersistentNode::Adopt(ZRNode* raw, std::size_t at, bool loaded) {
  auto* node = korvel::FastCast<ZRPersistentNode*>(raw);
  if (!node || IsAncestorOrSelf(node)) return 0;
  // Held while it changes parents, so leaving the old one cannot destroy it.
  node->IncrRefCounter();
  node->m_linked = true;
  if (ZRPersistentNode* old = node->GetParent()) old->RemoveChildNode(node, 1);
  const auto count = static_cast<std::size_t>(ZRNode::GetNumChilds());
  if (at >= count)
    ZRNode::AddChild(node);
  else
    ZRNode::InsertChildAt(static_cast<int>(at), node);
  if (!loaded) ChildPlaced(node);
  return 1;
}

int ZRPersistentNode::AddChildNode(ZRPersistentNode* node) { return Adopt(node, SIZE_MAX); }

int ZRPersistentNode::AddHeadChildNode(ZRPersistentNode* node) { return Adopt(node, 0); }

int ZRPersistentNode::InsertChildNodeAt(long index, ZRPersistentNode* node) {
  return Adopt(node, index < 0 ? 0 : static_cast<std::size_t>(index));
}

int ZRPersistentNode::AddChild(ZRNode* node) { return Adopt(node, SIZE_MAX); }

int ZRPersistentNode::AddFirstChild(ZRNode* node) { return Adopt(node, 0); }

int ZRPersistentNode::AddLastChild(ZRNode* node) { return Adopt(node, SIZE_MAX); }

int ZRPersistentNode::InsertChildAt(int index, ZRNode* node) {
  return Adopt(node, index < 0 ? 0 : static_cast<std::size_t>(index));
}

int ZRPersistentNode::InsertChildAfter(int index, ZRNode* node) {
  return Adopt(node, index < 0 ? 0 : static_cast<std::size_t>(index) + 1);
}

int ZRPersistentNode::RemoveChildAt(int index, int deleteFlag) {
  ZRPersistentNode* child = GetChildAt(index);
  if (!child) return 0;
  if (deleteFlag == 1) return RemoveChildNode(child, 1);
  child->DetachFromParent();
  return 1;
}

int ZRPersistentNode::RemoveAllChildren(int deleteFlag) {
  for (ZRPersistentNode* child : TakeChildren()) {
    if (deleteFlag == 1)
      child->Delete();
    else
      child->DecrRefCounter();
  }
  return 1;
}

void ZRPersistentNode::ClearChildren() { RemoveAllChildren(1); }

int ZRPersistentNode::RemoveChildNode(ZRPersistentNode* node, int release) {
  const int index = node ? ZRNode::IndexOfChild(node) : -1;
  if (index < 0) return 0;
  ZRNode::RemoveChildAt(index, 0);
  node->ZRNode::SetParent(nullptr);
  if (release) node->Delete();
  return 1;
}

void ZRPersistentNode::DetachFromParent() {
  ZRPersistentNode* parent = GetParent();
  if (!parent) return;
  parent->RemoveChildNode(this, 0);
  DecrRefCounter();
}

void ZRPersistentNode::SetChildNumForAllChilds() {
  // The stored numbers need only rise in the children's order: a child whose
  // number already does keeps it, so that taking one child out rewrites none
  // of its siblings. A child out of order gets the next free number and is
  // marked, so that the save writes it.
  long previous = -1;
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i) {
    ZRPersistentNode* child = GetChildAt(i);
    if (child->GetChildNum() <= previous) {
      if (previous == std::numeric_limits<long>::max()) {
        // A stored number at the top of the range leaves no room after it:
        // the children are numbered afresh.
        for (int j = 0; j < ZRNode::GetNumChilds(); ++j) GetChildAt(j)->SetChildNum(static_cast<long>(j));
        return;
      }
      child->SetChildNum(previous + 1);
    }
    previous = child->GetChildNum();
  }
}

void ZRPersistentNode::Clear(int release) {
  // Bottom-up from a work list: a deep subtree cannot exhaust the stack.
  std::vector<ZRPersistentNode*> order{this};
  for (std::size_t i = 0; i < order.size(); ++i)
    for (int c = 0; c < order[i]->ZRNode::GetNumChilds(); ++c) order.push_back(order[i]->GetChildAt(c));
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (ZRPersistentNode* child : (*it)->TakeChildren())
      if (release) child->Delete();
  // Last: the parent's hold may have been the only one on this node.
  if (ZRPersistentNode* parent = GetParent()) parent->RemoveChildNode(this, release);
}

int ZRPersistentNode::InsertLoadedChild(ZRPersistentNode* node) {
  if (!node) return 0;
  // Loaded children stand in child-number order: the place is found by
  // halving (rows in stored order append at once), so loading many children
  // of one parent stays fast.
  const long own = node->GetChildNum();
  std::size_t lo = 0, hi = static_cast<std::size_t>(ZRNode::GetNumChilds());
  if (hi > 0 && GetChildAt(static_cast<int>(hi - 1))->GetChildNum() < own) return Adopt(node, hi, true);
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (GetChildAt(static_cast<int>(mid))->GetChildNum() < own)
      lo = mid + 1;
    else
      hi = mid;
  }
  return Adopt(node, lo, true);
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
    // A root item heads a tree of its own: a parent its row names (another
    // row, or the row itself) is not followed, and the caller tells of it.
    if (korvel::pid::IsValid(node->m_parentId) && !node->IsRootItem()) {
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

ZRPersistentNode* ZRPersTreePreOrderIterator::Next() {
  if (!m_current) return nullptr;
  if (m_current->HasChilds()) {
    m_path.emplace_back(m_current, 1);
    m_current = m_current->GetChildAt(0);
    return m_current;
  }
  while (!m_path.empty()) {
    auto& [parent, next] = m_path.back();
    if (next < parent->GetNumChilds()) {
      m_current = parent->GetChildAt(next++);
      return m_current;
    }
    m_path.pop_back();
  }
  m_current = nullptr;
  return nullptr;
}

void ZRPersTreePreOrderIterator::DescendLast() {
  while (m_current && m_current->HasChilds()) {
    const int count = m_current->GetNumChilds();
    m_path.emplace_back(m_current, count);
    m_current = m_current->GetChildAt(count - 1);
  }
}

ZRPersistentNode* ZRPersTreePreOrderIterator::Last() {
  Reset();
  DescendLast();
  return m_current;
}

ZRPersistentNode* ZRPersTreePreOrderIterator::Previous() {
  if (!m_current || m_path.empty()) {
    // The start node has no predecessor within the walk.
    m_path.clear();
    m_current = nullptr;
    return nullptr;
  }
  auto& [parent, next] = m_path.back();
  const int index = next - 1;
  if (index <= 0) {
    m_current = parent;
    m_path.pop_back();
    return m_current;
  }
  next = index;
  m_current = parent->GetChildAt(index - 1);
  DescendLast();
  return m_current;
}
