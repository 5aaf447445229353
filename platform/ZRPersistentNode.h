#pragma once
// Persistent tree nodes: objects that are rows of their own table and, at the
// same time, nodes of a tree whose links are stored in the row (the parent's
// object id in PARENTREF, the place among the siblings in CHILDNUM). The
// award trees of a subcontractor LV and the breakdown structures are made of
// them.
//
// ZRPersistentNode: a node. Its links are those of the library's tree node
//   (ZRNode), so the item walks that pass through breakdown nodes see it as
//   any other node. A parent holds each of its children (one reference
//   count); the children stand in an array in their order. ZRNode's own
//   linking calls keep that hold as well: adding takes it, removing with
//   the delete flag lets go of it, removing without lets go of it without
//   destroying the node (which then waits for its next parent or owner).
// ZRDBAggrTree: an aggregate set of nodes with one root (the set holds every
//   node it knows, root included).
// ZRPersTreePreOrderIterator: the walk over a subtree, each node before its
//   children, children in their order, forwards (Next) and backwards (Last,
//   Previous).

#include <vector>

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "support/ZRNode.h"

class ZRDBAggrTree;

class ZRPersistentNode : public ZRPrjItem, public ZRNode {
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
  // stored (it is written by the same save). A node saved before its tree
  // was built keeps the parent its row named.
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override {}

  ZRPersistentNode* GetParent() const override;
  // Null for an index outside the children.
  ZRPersistentNode* GetChildAt(int index) const override;

  // ZRNode's linking keeps the parent's hold (see above). A node that is no
  // persistent node is refused (0).
  int AddChild(ZRNode* node) override;
  int AddFirstChild(ZRNode* node) override;
  int AddLastChild(ZRNode* node) override;
  int InsertChildAt(int index, ZRNode* node) override;
  int InsertChildAfter(int index, ZRNode* node) override;
  // With flag 1 the hold goes (which may destroy the child), else the child
  // only leaves (without parent, not destroyed). 0 for an index outside.
  int RemoveChildAt(int index, int deleteFlag) override;
  int RemoveAllChildren(int deleteFlag) override;
  void ClearChildren() override;

  // Append (AddChildNode), put first (AddHeadChildNode) or insert before the
  // child at the index (an index past the end appends). The node leaves a
  // former parent first; the new parent holds it. 0 for a null node, the node
  // itself or one of this node's ancestors (no loops), else 1.
  virtual int AddChildNode(ZRPersistentNode* node);
  virtual int AddHeadChildNode(ZRPersistentNode* node);
  virtual int InsertChildNodeAt(long index, ZRPersistentNode* node);
  // Takes the child out; with release the parent's hold goes (which may
  // destroy it), without it passes to the caller. 0 when it is no child of
  // this node.
  virtual int RemoveChildNode(ZRPersistentNode* node, int release);
  // Takes the node out of its parent and lets go of the parent's hold
  // without destroying the node: it stands alone, held by whoever else holds
  // it (a new node, or one only its parent held, has no holder left).
  void DetachFromParent();
  // Gives the children rising numbers in their order (before a save),
  // changing only those out of order.
  virtual void SetChildNumForAllChilds();
  // Releases the subtree below the node and takes the node out of its
  // parent. With release, every hold of the tree on a node goes (nodes no
  // one else holds are destroyed, this node too when only its parent held
  // it); without, the nodes are only unlinked.
  virtual void Clear(int release);
  virtual long GetChildNum() const { return m_childNum; }
  // A change marks the node modified.
  virtual void SetChildNum(long number);
  virtual void SetTree(ZRDBAggrTree* tree) { m_tree = tree; }
  ZRDBAggrTree* GetTree() const { return m_tree; }
  // 1 for the root classes of the award trees.
  virtual int IsRootItem() const { return 0; }
  // A node was put under this one, or moved among its children, by any of
  // the linking calls (not by the linking of a load). The tree's owner must
  // then write the node's parent and the places of the children; a
  // subclass marks what its save must write.
  virtual void ChildPlaced(ZRPersistentNode* /*child*/) {}

  // The parent id read with the row (null for a node stored without parent).
  const ZRPObjId& GetParentId() const { return m_parentId; }
  // Puts a loaded child in its place: before the first child whose child
  // number is not smaller than its own, else last.
  int InsertLoadedChild(ZRPersistentNode* node);
  // Links loaded nodes by their parent ids in child-number order. A node
  // whose parent is not among them, or whose parent link would close a loop,
  // stays without parent; so does a root item (IsRootItem), whatever parent
  // its row names. Answers the nodes without parent, in list order.
  static std::vector<ZRPersistentNode*> LinkLoaded(const std::vector<ZRPersistentNode*>& nodes);

 private:
  bool IsAncestorOrSelf(const ZRPersistentNode* node) const;
  // `loaded`: the node is linked as its row was read (nothing changed).
  int Adopt(ZRNode* node, std::size_t at, bool loaded = false);
  // Takes the children out of the links; answers them in their order.
  std::vector<ZRPersistentNode*> TakeChildren();

  ZRDBAggrTree* m_tree = nullptr;
  ZRPObjId m_parentId{};
  long m_childNum = 0;
  // Put under a parent since it was made or read.
  bool m_linked = false;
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

// A walk over persistent nodes. The steps answer the new current node (null
// when the walk is done).
class ZRPersTreeIterator {
 public:
  virtual ~ZRPersTreeIterator() = default;
  virtual void Reset() = 0;
  virtual ZRPersistentNode* Next() = 0;
  virtual int IsDone() const = 0;
  virtual ZRPersistentNode* CurrentNode() const = 0;
};

// The walk over a subtree in pre-order. A new walk, and one after Reset,
// stands on the start node; callers that want only the descendants step once.
class ZRPersTreePreOrderIterator : public ZRPersTreeIterator {
 public:
  explicit ZRPersTreePreOrderIterator(ZRPersistentNode* start) : m_start(start) { Reset(); }
  void Reset() override;
  ZRPersistentNode* Next() override;
  // The last node of the walk (the deepest last descendant of the start).
  ZRPersistentNode* Last();
  // One step back; null before the start node.
  ZRPersistentNode* Previous();
  int IsDone() const override { return m_current == nullptr ? 1 : 0; }
  ZRPersistentNode* CurrentNode() const override { return m_current; }

 private:
  ZRPersistentNode* m_start;
  ZRPersistentNode* m_current = nullptr;
  // Goes down to the last descendant of the current node.
  void DescendLast();
  // The index of the next child to visit, per level of the path from the
  // start (the current node, or its ancestor on the path, is the child
  // before it).
  std::vector<std::pair<ZRPersistentNode*, int>> m_path;
};
