#pragma once
// Component containers: the mirror of a component's subtree (a service item,
// typically a position of a previous-value LV, that a position takes its
// content from). Each container points at one item of the component's
// subtree, knows its depth (1 at the top, one more for each active component
// the mirror passes through), may share the calculated values of another item
// and answers the referencing position of the real LV. The root belongs to
// that position; a container owns its child containers. Nothing of a mirror
// is stored: after a change of the component it is built anew.

#include "positions/ZRLVPosItem.h"

class ZRLVComponentContainer : public ZRLVPosItem {
 public:
  ZRLVComponentContainer() = default;
  // The component item is an item of another LV: when it goes (its deletion
  // saved, its LV read again or let go of), the container lets go of it and
  // its mirror is marked to be built anew.
  explicit ZRLVComponentContainer(ZRLVLeistungsItem* componentItem);
  // The position-item part, the component item and the depth; no children.
  ZRLVComponentContainer(const ZRLVComponentContainer& other);
  ZRLVComponentContainer& operator=(const ZRLVComponentContainer&) = delete;
  // Deletes the child containers.
  ~ZRLVComponentContainer() override;

  ZRModelObject* Dup() const override { return new ZRLVComponentContainer(*this); }

  bool IsComponentContainer() const override { return true; }
  bool IsComponentContainerRoot() const override { return false; }
  void SetComponentItem(ZRLVLeistungsItem* item);
  ZRLVLeistungsItem* GetComponentItem() const { return m_componentItem; }
  void SetDepth(short depth) { m_depth = depth; }
  short GetDepth() const { return m_depth; }

  // The referencing position: the parent container's answer (the root's LV item).
  virtual ZRLVLeistungsItem* GetLvItem() const;
  ZRLV* GetLv(int cache = 0) const override;
  // The component item's calculation quantity; empty without component item.
  ZRNumber GetMengeCalculation(unsigned char type) override;
  // Shares the item's calculated-values holder (nothing for the container itself).
  void SetCalcArrayUsingLVItem(ZRLVItem& item) override;
  // Holds the holder (released when replaced); the same one again changes nothing.
  void SetCalcArraySmartPtr(ZRLVCalcValuesOfLVItem* values) override;

  // The mirror of an item's subtree from the given depth.
  static ZRLVComponentContainer* GenerateContainerSubTree(ZRLVLeistungsItem* item, short depth);

 protected:
  virtual void MarkPartGone() {}

 private:
  static void ComponentItemGone(void* container, const ZRPersistent* item, bool rowStays);

  ZRLVLeistungsItem* m_componentItem = nullptr;
  short m_depth = 0;
};

class ZRLVComponentContainerRoot : public ZRLVComponentContainer {
 public:
  ZRLVComponentContainerRoot() = default;
  explicit ZRLVComponentContainerRoot(ZRLVLeistungsItem* componentItem) : ZRLVComponentContainer(componentItem) {}
  ~ZRLVComponentContainerRoot() override = default;

  ZRModelObject* Dup() const override { return new ZRLVComponentContainerRoot(*this); }

  bool IsComponentContainerRoot() const override { return true; }
  void SetLvItem(ZRLVLeistungsItem* item) { m_lvItem = item; }
  ZRLVLeistungsItem* GetLvItem() const override { return m_lvItem; }
  ZRLV* GetLv(int cache = 0) const override;

  // The whole mirror of a component for the position lvItem; null without component.
  static ZRLVComponentContainerRoot* GenerateContainerTree(ZRLVLeistungsItem* component, ZRLVLeistungsItem* lvItem);

  // An item of the mirror went: the mirror no longer shows the component as
  // it stands and is built anew before its next use.
  bool IsStale() const { return m_stale; }

 protected:
  void MarkPartGone() override { m_stale = true; }

 private:
  ZRLVLeistungsItem* m_lvItem = nullptr;
  bool m_stale = false;
};
