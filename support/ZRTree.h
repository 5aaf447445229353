#pragma once
// ZRTree: a root node and a current node. The child operations act on the
// current node and raise ZRNodeException (reason 2, "ZRTree",
// "CheckCurrentNode") when there is none. The tree owns its root: deleting the
// tree deletes the root and with it every node below.

#include "support/ZRNode.h"

class ZRTree {
 public:
  ZRTree() = default;
  // A tree owns its nodes; copying one would share them.
  ZRTree(const ZRTree&) = delete;
  ZRTree& operator=(const ZRTree&) = delete;
  // Deletes the root (through its virtual destructor) when there is one.
  virtual ~ZRTree();

  // The current node's operations of the same names.
  virtual int AddChild(ZRNode* node);
  virtual int AddFirstChild(ZRNode* node);
  virtual int AddLastChild(ZRNode* node);
  virtual int InsertChildAt(int index, ZRNode* node);
  virtual int InsertChildAfter(int index, ZRNode* node);
  virtual int SetChildAt(int index, ZRNode* node);
  virtual int RemoveFirstChild(int deleteFlag);
  virtual int RemoveLastChild(int deleteFlag);
  virtual int RemoveChildAt(int index, int deleteFlag);
  virtual int RemoveAllChildren(int deleteFlag);
  // The root's ClearChildren, then the root becomes current (nothing but that
  // for a tree without root).
  virtual void Clear();
  // Root and current become the node. A former root is handed back to the
  // caller, not deleted: it may belong to someone else (an LV's items do).
  virtual void SetRoot(ZRNode* node);
  // Current becomes the current node's child at the index.
  virtual void GoToChild(int index);
  virtual void GoToFirstChild();
  virtual void GoToLastChild();
  virtual void GoToRoot();
  // Current becomes the current node's parent (null above the root).
  virtual void GoToParent();

  ZRNode* GetRoot() const { return m_root; }
  ZRNode* GetCurrent() const { return m_current; }

 protected:
  // The current node; raises "CheckCurrentNode" when there is none.
  ZRNode* CheckCurrentNode() const;

  ZRNode* m_root = nullptr;
  ZRNode* m_current = nullptr;
};
