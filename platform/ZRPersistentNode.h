#pragma once
// Persistent tree nodes: objects that are rows of their own table and, at the
// same time, nodes of a tree whose links are stored in the row (the parent's
// object id in PARENTREF, the place among the siblings in CHILDNUM). The
// award trees of a subcontractor LV and the breakdown structures are made of
// them.
//
// ZRPersistentNode: a node. A parent holds each of its children (one
//   reference count); the children stand in an array in their order.
// ZRDBAggrTree: an aggregate set of nodes with one root (the set holds every
//   node it knows, root included).
// ZRPersTreePreOrderIterator: the walk over a subtree, each node before its
//   children, children in their order.

#include <vector>

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"

class ZRDBAggrTree;

class ZRPersistentNode : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRPersistentNode)
 public:
  ZRPersistentNode() = default;
  // A copy starts outside any tree: no parent, no children, no tree, child number 0.
  ZRPersistentNode(const ZRPersistentNode& other);
  // Assignment leaves the node where it stands in its own tree.
  ZRPersistentNode& operator=(const ZRPersistentNode& other);
  // Lets go of the children (which lose their parent).
  ~ZRPersistentNode() override;

  // The parent's id (PARENTREF) and the child number (CHILDNUM), in the
  // row of the derived class; a parent without id gets one when the node is
  // stored (it is written by the same save).
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override {}

  int HasParent() const { return m_parent != nullptr ? 1 : 0; }
  ZRPersistentNode* GetParent() const { return m_parent; }
  long GetNumChilds() const { return static_cast<long>(m_children.size()); }
  // Null for an index outside the children.
  ZRPersistentNode* GetChildAt(long index) const;
  int HasChilds() const { return m_children.empty() ? 0 : 1; }
  // The index among the parent's children, -1 without parent.
  long GetIndex() const;

  // Append (AddChildNode), put first (AddHeadChildNode) or insert before the
  // child at the index (an index past the end appends). The node leaves a
  // former parent first; the new parent holds it. 0 for a null node, the node
  // itself or one of this node's ancestors (no loops), else 1.
  virtual int AddChildNode(ZRPersistentNode* node);
  virtual int AddHeadChildNode(ZRPersistentNode* node);
  virtual int InsertChildNodeAt(long index, ZRPersistentNode* node);
  // Takes the child out; with release the parent's hold goes (which may
  // destroy it). 0 when it is no child of this node.
  virtual int RemoveChildNode(ZRPersistentNode* node, int release);
  // Numbers the children 0, 1, ... in their order (before a save).
  virtual void SetChildNumForAllChilds();
  // Releases the subtree below the node and takes the node out of its
  // parent. With release, every hold of the tree on a node goes (nodes no
  // one else holds are destroyed, this node too when only its parent held
  // it); without, the nodes are only unlinked.
  virtual void Clear(int release);
  virtual long GetChildNum() const { return m_childNum; }
  void SetChildNum(long number) { m_childNum = number; }
  virtual void SetTree(ZRDBAggrTree* tree) { m_tree = tree; }
  ZRDBAggrTree* GetTree() const { return m_tree; }
  // 1 for the root classes of the award trees.
  virtual int IsRootItem() const { return 0; }

  // The parent id read with the row (null for a node stored without parent).
  const ZRPObjId& GetParentId() const { return m_parentId; }
  // Puts a loaded child in its place: before the first child whose child
  // number is not smaller than its own, else last.
  int InsertLoadedChild(ZRPersistentNode* node);
  // Links loaded nodes by their parent ids in child-number order. A node
  // whose parent is not among them, or whose parent link would close a loop,
  // stays without parent. Answers the nodes without parent, in list order.
  static std::vector<ZRPersistentNode*> LinkLoaded(const std::vector<ZRPersistentNode*>& nodes);

 private:
  bool IsAncestorOrSelf(const ZRPersistentNode* node) const;
  int Adopt(ZRPersistentNode* node, std::size_t at);

  ZRPersistentNode* m_parent = nullptr;
  std::vector<ZRPersistentNode*> m_children;
  ZRDBAggrTree* m_tree = nullptr;
  ZRPObjId m_parentId{};
  long m_childNum = 0;
};

// An aggregate of nodes with a root; the owner's exchange declares it like
// any aggregate set (its members carry the owner's id in their foreign key).
class ZRDBAggrTree : public ZRDbAggrSet<ZRPersistentNode> {
 public:
  explicit ZRDBAggrTree(ZRPersistent* owner = nullptr) : ZRDbAggrSet<ZRPersistentNode>(owner) {}
  // A tree belongs to one owner: a copy starts empty, assignment keeps its own.
  ZRDBAggrTree(const ZRDBAggrTree&) : ZRDbAggrSet<ZRPersistentNode>() {}
  ZRDBAggrTree& operator=(const ZRDBAggrTree&) { return *this; }
  ~ZRDBAggrTree() override = default;

  ZRPersistentNode* GetRoot() const { return m_root; }
  int HasRoot() const { return m_root != nullptr ? 1 : 0; }
  // The root joins the set (which holds it) and learns its tree.
  void SetRoot(ZRPersistentNode* root);
  // The root, made with CreateRootNode when there is none.
  ZRPersistentNode* GetOrCreateRoot();
  void SetParent(ZRPersistent* owner) { SetOwner(owner); }
  ZRPersistent* GetParent() const { return GetOwner(); }
  // Appends the node under the parent and takes it into the set; 0 when the
  // parent refuses it.
  int AddChildNode(ZRPersistentNode* parent, ZRPersistentNode* node);
  // Forgets the root before the set is read again (the nodes stay as they are).
  void ClearTreeForReload(ZRPersistentNode* root);
  // Takes the node with its subtree out of the tree and the set (the rows go
  // with the next save). Answers the number of nodes removed.
  int DeleteItemWithChildren(ZRPersistentNode* node);
  int DeleteItemWithChildren(const std::vector<ZRPersistentNode*>& nodes);
  // A new root node of the tree's kind (the plain tree has none).
  virtual ZRPersistentNode* CreateRootNode() { return nullptr; }
  // The nodes the set holds, root included.
  long GetNumElements() { return GetCount(); }

 private:
  ZRPersistentNode* m_root = nullptr;
};

// A walk over persistent nodes.
class ZRPersTreeIterator {
 public:
  virtual ~ZRPersTreeIterator() = default;
  virtual void Reset() = 0;
  virtual void Next() = 0;
  virtual int IsDone() const = 0;
  virtual ZRPersistentNode* CurrentNode() const = 0;
};

// The walk over a subtree in pre-order. A new walk, and one after Reset,
// stands on the start node; callers that want only the descendants step once.
class ZRPersTreePreOrderIterator : public ZRPersTreeIterator {
 public:
  explicit ZRPersTreePreOrderIterator(ZRPersistentNode* start) : m_start(start) { Reset(); }
  void Reset() override;
  void Next() override;
  int IsDone() const override { return m_current == nullptr ? 1 : 0; }
  ZRPersistentNode* CurrentNode() const override { return m_current; }

 private:
  ZRPersistentNode* m_start;
  ZRPersistentNode* m_current = nullptr;
  // The index of the next child to visit, per level of the path from the start.
  std::vector<std::pair<ZRPersistentNode*, long>> m_path;
};
