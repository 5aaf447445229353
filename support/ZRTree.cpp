/*
 * Forwards child operations to the current node of a tree and moves that position about.
 * CheckCurrentNode guards the forwards and the relative moves, so they raise when there is no
 * current node; GoToRoot and SetRoot work without one.
 */
#include "support/ZRTree.h"

#include "support/ZRException.h"

ZRTree::~ZRTree() {
  // Both pointers are cleared before the delete, so code that reaches this tree while its nodes
  // are being destroyed finds it empty.
  ZRNode* root = m_root;
  m_root = nullptr;
  m_current = nullptr;
  delete root;
}

ZRNode* ZRTree::CheckCurrentNode() const {
  if (!m_current) TraceAndThrow(ZRNodeException(2), "ZRTree", "CheckCurrentNode");
  return m_current;
}

int ZRTree::AddChild(ZRNode* node) { return CheckCurrentNode()->AddChild(node); }
int ZRTree::AddFirstChild(ZRNode* node) { return CheckCurrentNode()->AddFirstChild(node); }
int ZRTree::AddLastChild(ZRNode* node) { return CheckCurrentNode()->AddLastChild(node); }

int ZRTree::InsertChildAt(int index, ZRNode* node) {
  return CheckCurrentNode()->InsertChildAt(index, node);
}

int ZRTree::InsertChildAfter(int index, ZRNode* node) {
  return CheckCurrentNode()->InsertChildAfter(index, node);
}

int ZRTree::SetChildAt(int index, ZRNode* node) { return CheckCurrentNode()->SetChildAt(index, node); }

int ZRTree::RemoveFirstChild(int deleteFlag) { return CheckCurrentNode()->RemoveFirstChild(deleteFlag); }
int ZRTree::RemoveLastChild(int deleteFlag) { return CheckCurrentNode()->RemoveLastChild(deleteFlag); }

int ZRTree::RemoveChildAt(int index, int deleteFlag) {
  return CheckCurrentNode()->RemoveChildAt(index, deleteFlag);
}

int ZRTree::RemoveAllChildren(int deleteFlag) { return CheckCurrentNode()->RemoveAllChildren(deleteFlag); }

void ZRTree::Clear() {
  if (m_root) m_root->ClearChildren();
  // The current node may have been below the root, so it must not outlast the clearing.
  m_current = m_root;
}

void ZRTree::SetRoot(ZRNode* node) {
  m_root = node;
  m_current = node;
}

void ZRTree::GoToChild(int index) { m_current = CheckCurrentNode()->GetChildAt(index); }

void ZRTree::GoToFirstChild() { GoToChild(0); }

void ZRTree::GoToLastChild() { GoToChild(CheckCurrentNode()->GetNumChilds() - 1); }

void ZRTree::GoToRoot() { m_current = m_root; }

// From the root this leaves no current node; child operations then raise until GoToRoot or SetRoot
// supplies one.
void ZRTree::GoToParent() { m_current = CheckCurrentNode()->GetParent(); }
