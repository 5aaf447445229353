#pragma once
// The persistent tree of a hierarchical business object: its root, the
// structural operations on its nodes and the dictionary from key text to
// node. The nodes are rows of the business object's item table; a subclass
// keeps them in the business object's aggregate (Hold, Drop) and reads them
// back (Load, then LinkLoaded). The tree holds its root, each parent its
// children (see ZRPersistentNode); a tree without aggregate owns its nodes
// through these holds alone.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ZRMasterDataBO.h"
#include "support/ZRPtrArray.h"

// The key dictionary of a tree: key text -> node. It also knows the keys
// under which each node stands (a node keeps an entry under a former key
// until the dictionary is rebuilt), so that a node that leaves the tree
// takes its entries along at the cost of its own entries.
class ZRKeyDictionary {
 public:
  // The node of the key, null when absent.
  ZRHierBOItem* Find(const std::string& key) const;
  // The key names the node from now on.
  void Set(const std::string& key, ZRHierBOItem* node);
  // The key names the node unless it names one already (first wins).
  void Add(const std::string& key, ZRHierBOItem* node);
  // Removes the key's entry when it names the node.
  void Erase(const std::string& key, const ZRHierBOItem* node);
  // Removes every entry that names the node.
  void EraseNode(const ZRHierBOItem* node);
  void Clear();
  std::size_t Size() const { return m_nodes.size(); }

 private:
  void Forget(const std::string& key, const ZRHierBOItem* node);
  std::unordered_map<std::string, ZRHierBOItem*> m_nodes;
  std::unordered_map<const ZRHierBOItem*, std::vector<std::string>> m_keysOf;
};

class ZRHierBOTree {
 public:
  explicit ZRHierBOTree(ZRHierBO* bo = nullptr) : m_bo(bo) {}
  ZRHierBOTree(const ZRHierBOTree&) = delete;
  ZRHierBOTree& operator=(const ZRHierBOTree&) = delete;
  virtual ~ZRHierBOTree();

  ZRHierBO* GetBO() const { return m_bo; }
  void SetBO(ZRHierBO* bo) { m_bo = bo; }

  // The root; a stored tree is read on the first request. Null without one.
  virtual ZRHierBOItem* GetRoot();
  int HasRoot() { return GetRoot() != nullptr ? 1 : 0; }
  // Makes the root when the tree has none; answers the root.
  virtual ZRHierBOItem* CreateRootItem();

  // Appends the child to the parent.
  virtual void AddChildNode(ZRHierBOItem* parent, ZRHierBOItem* child);
  // Inserts the item before the sibling, under the sibling's parent.
  virtual void InsertSiblingBefore(ZRHierBOItem* sibling, ZRHierBOItem* item);
  // Inserts the item at the index of the parent's children (appends past the end).
  virtual void InsertChildAt(ZRHierBOItem* parent, ZRHierBOItem* item, int index);
  // Mode 2: detaches the child at the index without deleting it; any other
  // mode deletes it with its subtree. Answers the detached child (null when
  // deleted or absent).
  virtual ZRHierBOItem* RemoveChildAt(ZRHierBOItem* parent, int index, int mode);
  // Removes the item with its subtree; `list`, when given, receives the
  // removed nodes. The rows go with the business object's next save.
  virtual void DeleteItem(ZRHierBOItem* item, ZRPtrArray<ZRPersistentNode*>* list);
  // Called by subclasses after an item was deleted.
  virtual void AfterItemDeleted(ZRHierBOItem* /*item*/, ZRPtrArray<ZRPersistentNode*>* /*list*/,
                                const ZRString& /*key*/) {}

  // Rebuilds the key dictionary from the keys of the nodes (first in pre-order wins).
  virtual void UpdateKeyDictionary();
  ZRKeyDictionary& GetKeyDictionary() { return m_keys; }
  // The node of the key in the dictionary, null when absent.
  ZRHierBOItem* LookupKey(const ZRString& key) const;

  // Marks the business object modified.
  virtual void SetModified(int modified);
  // Before the business object's save: every node of the tree joins the
  // aggregate and takes its place among its siblings as child number.
  void PrepareSave();
  // Every node of the tree in pre-order (root first).
  std::vector<ZRHierBOItem*> PreOrder();

 protected:
  // The new root of this kind of tree (null: the tree makes none).
  virtual ZRHierBOItem* NewRootItem() { return nullptr; }
  // The node joins the business object's aggregate (a no-op without one).
  virtual void Hold(ZRHierBOItem* /*node*/) {}
  // The node leaves the tree for good: with an aggregate it waits there for
  // the next save; without one it goes with the last hold on it.
  virtual void Drop(ZRHierBOItem* /*node*/) {}
  // A node out of the tree links leaves for good (Drop); it goes now when no
  // one else holds it.
  void Discard(ZRHierBOItem* node);
  // Reads the stored nodes; a subclass calls LinkLoaded with them.
  virtual void Load() {}
  // Links loaded nodes by their stored parents and child numbers; the root is
  // the root item stored without parent. Nodes that hang below no root stay
  // out of the tree.
  void LinkLoaded(const std::vector<ZRHierBOItem*>& nodes);
  // Takes every node out of the tree links; the links' holds go (a node
  // that the aggregate does not hold goes with them).
  void DetachAll();
  // The tree holds its root; a former root's hold goes.
  void SetRootNode(ZRHierBOItem* root);
  ZRHierBOItem* RootNode() const { return m_root; }
  bool m_loaded = false;

 private:
  ZRHierBO* m_bo;
  ZRHierBOItem* m_root = nullptr;
  ZRKeyDictionary m_keys;
};
