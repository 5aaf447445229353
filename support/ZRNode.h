#pragma once
// ZRNode: the tree node of the library. Every LV item is one through its node
// base. A node knows its parent and owns a pointer array of its children, made
// when the first child is added; deleting a node deletes its whole subtree.
//
// The operations are virtual so that a derived node (an LV item bound to a
// persistent tree node) can answer them from elsewhere; the walks below use
// only the virtual child and parent accessors. Operations marked "needs
// children" raise ZRNodeException (reason 2, "ZRNode", "CheckChilds") when the
// node has no child array.
//
// ZRPtrNode: a node that carries an untyped object pointer it does not own.

#include "support/ZRPtrArray.h"

class ZRLVItem;

class ZRNode {
 public:
  ZRNode() = default;
  // A copy starts as a root without children: children belong to one parent.
  ZRNode(const ZRNode&) : ZRNode() {}
  // Assignment leaves the node where it stands in its own tree.
  ZRNode& operator=(const ZRNode&) { return *this; }

  // The parent becomes null; every child is deleted; the child array is
  // emptied and deleted.
  virtual ~ZRNode();

  // The LV item this node is, or null. The item walks ask it for every node
  // they pass, so it answers without a dynamic cast.
  virtual ZRLVItem* AsLVItem() { return nullptr; }
  virtual const ZRLVItem* AsLVItem() const { return nullptr; }

  // Creates the child array when missing, sets the node's parent to this node
  // and appends it. Answers 1; a null node is not added and answers 0.
  virtual int AddChild(ZRNode* node);
  // As AddChild, but inserts before the existing children.
  virtual int AddFirstChild(ZRNode* node);
  virtual int AddLastChild(ZRNode* node);
  // Needs children; inserts at the index (2009, "ZRVoidPtrArray"); parent set.
  virtual int InsertChildAt(int index, ZRNode* node);
  // Needs children; inserts after the index (appends after the upper index).
  virtual int InsertChildAfter(int index, ZRNode* node);
  // Needs children; the place at a valid index (2007, "ZRPtrArray") takes the
  // node, whose parent becomes this node. The former child is neither deleted
  // nor detached.
  virtual int SetChildAt(int index, ZRNode* node);
  // Index among the children, -1 when absent or when there are none.
  virtual int IndexOfChild(const ZRNode* node) const;
  // Needs children; RemoveChildAt of index 0.
  virtual int RemoveFirstChild(int deleteFlag);
  // Needs children; RemoveChildAt of the upper index.
  virtual int RemoveLastChild(int deleteFlag);
  // Needs children; removes the child at the index from the array (2006 with
  // flag 1, else 2010) and with flag 1 deletes it. A child removed without
  // deleting keeps its parent pointer.
  virtual int RemoveChildAt(int index, int deleteFlag);
  // Without children answers 1. With flag 1 every child is deleted; the array
  // is emptied and deleted in any case (children not deleted keep their parent
  // pointer). Answers 1.
  virtual int RemoveAllChildren(int deleteFlag);
  // Deletes the children and empties the child array, which stays.
  virtual void ClearChildren();
  // The child array (null before the first child).
  virtual ZRPtrArray<ZRNode*>* GetChildArray() const;
  // Takes the array (the node owns it from now on; a former array of its own is
  // deleted, its nodes are not) and makes this node the parent of every node in
  // it. Answers the number of children.
  virtual int SetChildArray(ZRPtrArray<ZRNode*>* array);
  // Needs children; the child at the index (2006, "ZRPtrArray").
  virtual ZRNode* GetChildAt(int index) const;
  virtual ZRNode* GetFirstChild() const;
  // Needs children; an empty child array raises 2006 at index -1.
  virtual ZRNode* GetLastChild() const;
  virtual ZRNode* GetParent() const;
  // Sets the parent, then makes this node the parent of each of its children.
  virtual void SetParent(ZRNode* node);
  // -1 without parent, else the parent's IndexOfChild of this node.
  virtual int GetIndex() const;
  // Pre-order predecessor and successor in the whole tree (null at the ends).
  virtual ZRNode* GetPrevious() const;
  virtual ZRNode* GetNext() const;
  // Null at the ends of the parent's children and for a node that its parent
  // does not hold.
  virtual ZRNode* GetPreviousSibling() const;
  virtual ZRNode* GetNextSibling() const;
  // 0 without child array, else its size.
  virtual int GetNumChilds() const;
  // Parent steps up to the root (0 for a root).
  virtual int GetLevel() const;
  // level plus the height of the subtree below this node.
  virtual int GetMaxLevel(int level) const;
  // Whether node is a proper ancestor of this node within the step limit (0:
  // no limit). The step count receives the steps to it, or, when it is not met,
  // the steps to the root (0 for a null node or a root).
  virtual bool IsDescendantOf(const ZRNode* node, int* steps = nullptr, int limit = 0) const;
  virtual int HasParent() const;
  // Child array present and not empty.
  virtual int HasChilds() const;
  virtual int IsRoot() const;
  // Asked of an ancestor of the nodes: their nearest common proper ancestor,
  // this node at most; null for an empty list or when a node is not below this.
  virtual ZRNode* FindCommonAncestor(const ZRPtrArray<ZRNode*>& nodes) const;
  // The nearest proper ancestor of this node that node lies below; null for a
  // null node or when either node is a root.
  virtual ZRNode* FindCommonAncestor(const ZRNode* node) const;

  // Appends a node as the last child (AddChild).
  int AppendChild(ZRNode* node) { return AddChild(node); }

 protected:
  // Raises the node exception unless the child array exists.
  void CheckChilds() const;
  // Told after a node joined this node's children at the index (-1 when the
  // place is not known) and before one leaves them from its index, so that a
  // node that keeps something over its subtree (an index, a cached place)
  // can follow. Not told while this node is being destroyed.
  virtual void ChildJoined(ZRNode* /*child*/, int /*index*/) {}
  virtual void ChildLeaving(ZRNode* /*child*/, int /*index*/) {}
  // Deletes a node and its subtree. Very deep subtrees are taken apart from a
  // work list instead of by ever deeper nested destructors.
  static void DeleteSubtree(ZRNode* node);

 private:
  // Deletes every child of the array, nulling each place first.
  static void DeleteChildrenOf(ZRPtrArray<ZRNode*>& children);
  void EnsureChildArray();
  // ChildLeaving for every child, the last first.
  void AllChildrenLeaving();

  ZRNode* m_parent = nullptr;
  ZRPtrArray<ZRNode*>* m_children = nullptr;
};

class ZRPtrNode : public ZRNode {
 public:
  explicit ZRPtrNode(void* object = nullptr) : m_object(object) {}
  ZRPtrNode(const ZRPtrNode& other) : ZRNode(other), m_object(other.m_object) {}
  ZRPtrNode& operator=(const ZRPtrNode& other) {
    m_object = other.m_object;
    return *this;
  }
  // The object pointed to belongs to the creator and stays.
  ~ZRPtrNode() override;

  void* GetObject() const { return m_object; }
  void SetObject(void* object) { m_object = object; }

 private:
  void* m_object;
};
