#include "support/ZRNode.h"

#include <utility>
#include <vector>

#include "support/ZRException.h"

namespace {

// Nesting of subtree deletions. Beyond the limit a node is parked on the work
// list and deleted once the outermost deletion has unwound, so that deleting a
// very deep tree does not exhaust the stack. Trees of ordinary depth are
// deleted depth first through nested destructors. The library is
// single-threaded (see the architecture notes), so plain statics serve.
constexpr int kMaxNestedDeletes = 256;
int g_deleteDepth = 0;

std::vector<ZRNode*>& ParkedNodes() {
  static std::vector<ZRNode*> parked;
  return parked;
}

}  // namespace

ZRNode::~ZRNode() {
  m_parent = nullptr;
  if (m_children) {
    DeleteChildrenOf(*m_children);
    delete m_children;
    m_children = nullptr;
  }
}

void ZRNode::CheckChilds() const {
  if (!m_children) TraceAndThrow(ZRNodeException(2), "ZRNode", "CheckChilds");
}

void ZRNode::DeleteSubtree(ZRNode* node) {
  if (!node) return;
  if (g_deleteDepth >= kMaxNestedDeletes) {
    // Its parent is going away before the node is deleted.
    node->m_parent = nullptr;
    ParkedNodes().push_back(node);
    return;
  }
  ++g_deleteDepth;
  delete node;
  --g_deleteDepth;
  if (g_deleteDepth == 0) {
    std::vector<ZRNode*>& parked = ParkedNodes();
    while (!parked.empty()) {
      ZRNode* next = parked.back();
      parked.pop_back();
      ++g_deleteDepth;
      delete next;
      --g_deleteDepth;
    }
  }
}

void ZRNode::DeleteChildrenOf(ZRPtrArray<ZRNode*>& children) {
  // Each place is nulled before its child goes, so that no place of the array
  // ever points to a deleted node while the children are being deleted.
  for (int i = 0; i < children.GetSize(); ++i) {
    ZRNode* child = std::exchange(children.GetData()[i], nullptr);
    DeleteSubtree(child);
  }
}

void ZRNode::AllChildrenLeaving() {
  // From the last to the first: each index is the child's place when it goes.
  for (int i = m_children ? m_children->GetUpperBound() : -1; i >= 0; --i)
    if (ZRNode* child = m_children->GetAt(i)) ChildLeaving(child, i);
}

void ZRNode::EnsureChildArray() {
  if (!m_children) m_children = new ZRPtrArray<ZRNode*>(0);
}

int ZRNode::AddChild(ZRNode* node) {
  if (!node) return 0;
  EnsureChildArray();
  m_children->Add(node);
  node->SetParent(this);
  ChildJoined(node, m_children->GetUpperBound());
  return 1;
}

int ZRNode::AddFirstChild(ZRNode* node) {
  if (!node) return 0;
  EnsureChildArray();
  m_children->AddHead(node);
  node->SetParent(this);
  ChildJoined(node, 0);
  return 1;
}

int ZRNode::AddLastChild(ZRNode* node) { return AddChild(node); }

int ZRNode::InsertChildAt(int index, ZRNode* node) {
  CheckChilds();
  if (!node) return 0;
  m_children->InsertAt(index, node);
  node->SetParent(this);
  ChildJoined(node, index);
  return 1;
}

int ZRNode::InsertChildAfter(int index, ZRNode* node) {
  CheckChilds();
  if (!node) return 0;
  m_children->InsertAfter(index, node);
  node->SetParent(this);
  ChildJoined(node, index + 1);
  return 1;
}

int ZRNode::SetChildAt(int index, ZRNode* node) {
  CheckChilds();
  if (!m_children->IsValidIndex(index)) {
    RaiseRangeError(0, m_children->GetUpperBound(), index, "ZRPtrArray", ZRRES_COLL_SET);
  }
  if (!node) return 0;
  if (ZRNode* former = m_children->GetAt(index)) ChildLeaving(former, index);
  m_children->SetAt(index, node);
  node->SetParent(this);
  ChildJoined(node, index);
  return 1;
}

int ZRNode::IndexOfChild(const ZRNode* node) const {
  if (!m_children) return -1;
  return m_children->Find(const_cast<ZRNode*>(node));
}

int ZRNode::RemoveFirstChild(int deleteFlag) {
  CheckChilds();
  return RemoveChildAt(0, deleteFlag);
}

int ZRNode::RemoveLastChild(int deleteFlag) {
  CheckChilds();
  return RemoveChildAt(m_children->GetUpperBound(), deleteFlag);
}

int ZRNode::RemoveChildAt(int index, int deleteFlag) {
  CheckChilds();
  if (m_children->IsValidIndex(index))
    if (ZRNode* child = m_children->GetAt(index)) ChildLeaving(child, index);
  if (deleteFlag == 1) {
    ZRNode* child = m_children->GetAt(index);  // 2006 for a bad index
    // Out of the array before it goes, so no place points to a deleted node.
    m_children->RemoveAt(index);
    DeleteSubtree(child);
  } else {
    m_children->RemoveAt(index);  // 2010 for a bad index
  }
  return 1;
}

int ZRNode::RemoveAllChildren(int deleteFlag) {
  if (!m_children) return 1;
  AllChildrenLeaving();
  if (deleteFlag == 1) DeleteChildrenOf(*m_children);
  ZRPtrArray<ZRNode*>* children = std::exchange(m_children, nullptr);
  delete children;
  return 1;
}

void ZRNode::ClearChildren() {
  if (!m_children) return;
  AllChildrenLeaving();
  DeleteChildrenOf(*m_children);
  m_children->RemoveAll(0);
}

ZRPtrArray<ZRNode*>* ZRNode::GetChildArray() const { return m_children; }

int ZRNode::SetChildArray(ZRPtrArray<ZRNode*>* array) {
  if (m_children && m_children != array) {
    AllChildrenLeaving();
    delete m_children;
  }
  m_children = array;
  if (!m_children) return 0;
  for (ZRNode* child : *m_children) {
    if (child) child->m_parent = this;
  }
  for (int i = 0; i < m_children->GetSize(); ++i)
    if (ZRNode* child = m_children->GetAt(i)) ChildJoined(child, i);
  return m_children->GetSize();
}

ZRNode* ZRNode::GetChildAt(int index) const {
  CheckChilds();
  return m_children->GetAt(index);
}

ZRNode* ZRNode::GetFirstChild() const {
  CheckChilds();
  return GetChildAt(0);
}

ZRNode* ZRNode::GetLastChild() const {
  CheckChilds();
  return GetChildAt(m_children->GetUpperBound());
}

ZRNode* ZRNode::GetParent() const { return m_parent; }

void ZRNode::SetParent(ZRNode* node) {
  m_parent = node;
  if (!m_children) return;
  for (ZRNode* child : *m_children) {
    if (child) child->m_parent = this;
  }
}

int ZRNode::GetIndex() const {
  const ZRNode* parent = GetParent();
  return parent ? parent->IndexOfChild(this) : -1;
}

ZRNode* ZRNode::GetPrevious() const {
  ZRNode* parent = GetParent();
  if (!parent) return nullptr;
  ZRNode* node = GetPreviousSibling();
  if (!node) return parent;
  while (node->HasChilds()) node = node->GetLastChild();
  return node;
}

ZRNode* ZRNode::GetNext() const {
  if (HasChilds()) return GetFirstChild();
  for (const ZRNode* node = this; node; node = node->GetParent()) {
    if (ZRNode* sibling = node->GetNextSibling()) return sibling;
  }
  return nullptr;
}

ZRNode* ZRNode::GetPreviousSibling() const {
  const int index = GetIndex();
  if (index < 1) return nullptr;
  return GetParent()->GetChildAt(index - 1);
}

ZRNode* ZRNode::GetNextSibling() const {
  const ZRNode* parent = GetParent();
  if (!parent) return nullptr;
  const int index = GetIndex();
  // A node that its parent no longer holds (removed without deleting) has no
  // siblings: index -1 must not answer the parent's first child.
  if (index < 0 || index >= parent->GetNumChilds() - 1) return nullptr;
  return parent->GetChildAt(index + 1);
}

int ZRNode::GetNumChilds() const { return m_children ? m_children->GetSize() : 0; }

int ZRNode::GetLevel() const {
  int level = 0;
  for (const ZRNode* node = GetParent(); node; node = node->GetParent()) ++level;
  return level;
}

int ZRNode::GetMaxLevel(int level) const {
  // An explicit stack: trees of any depth are measured without recursion.
  int best = level;
  std::vector<std::pair<const ZRNode*, int>> pending;
  pending.emplace_back(this, level);
  while (!pending.empty()) {
    auto [node, nodeLevel] = pending.back();
    pending.pop_back();
    if (nodeLevel > best) best = nodeLevel;
    const int count = node->GetNumChilds();
    for (int i = 0; i < count; ++i) {
      if (const ZRNode* child = node->GetChildAt(i)) pending.emplace_back(child, nodeLevel + 1);
    }
  }
  return best;
}

bool ZRNode::IsDescendantOf(const ZRNode* node, int* steps, int limit) const {
  if (steps) *steps = 0;
  const ZRNode* ancestor = GetParent();
  if (!node || !ancestor) return false;
  int count = 0;
  for (; ancestor; ancestor = ancestor->GetParent()) {
    ++count;
    if (ancestor == node && (limit == 0 || count <= limit)) {
      if (steps) *steps = count;
      return true;
    }
  }
  if (steps) *steps = count;
  return false;
}

int ZRNode::HasParent() const { return GetParent() ? 1 : 0; }

int ZRNode::HasChilds() const { return m_children && !m_children->IsEmpty() ? 1 : 0; }

int ZRNode::IsRoot() const { return GetParent() ? 0 : 1; }

ZRNode* ZRNode::FindCommonAncestor(const ZRNode* node) const {
  if (!node || IsRoot() || node->IsRoot()) return nullptr;
  if (node == this) return GetParent();
  for (ZRNode* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
    if (node->IsDescendantOf(ancestor)) return ancestor;
  }
  return nullptr;
}

ZRNode* ZRNode::FindCommonAncestor(const ZRPtrArray<ZRNode*>& nodes) const {
  const int count = nodes.GetSize();
  if (count == 0) return nullptr;
  for (const ZRNode* node : nodes) {
    if (!node || !node->IsDescendantOf(this)) return nullptr;
  }
  if (count == 1) return nodes.GetAt(0)->GetParent();
  ZRNode* const self = const_cast<ZRNode*>(this);
  ZRNode* common = nodes.GetAt(0)->FindCommonAncestor(nodes.GetAt(1));
  for (int i = 2; i < count && common && common != self; ++i) {
    ZRNode* node = nodes.GetAt(i);
    if (!node->IsDescendantOf(common)) common = common->FindCommonAncestor(node);
  }
  return common;
}

ZRPtrNode::~ZRPtrNode() = default;
