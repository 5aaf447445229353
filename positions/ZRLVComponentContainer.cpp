/*
 * Builds and keeps a tree of containers that mirrors a component and the items below it. Each
 * container watches the item it stands for, so that an item that goes away clears the pointer and
 * marks the top of the mirror as stale. Questions about the LV climb from a container to its
 * parents, and calculation values are shared with other items by reference count.
 */
#include "positions/ZRLVComponentContainer.h"

#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "items/ZRLVItemLinks.h"
#include "positions/ZRLVPosition.h"

ZRLVComponentContainer::ZRLVComponentContainer(ZRLVLeistungsItem* componentItem) { SetComponentItem(componentItem); }

ZRLVComponentContainer::ZRLVComponentContainer(const ZRLVComponentContainer& other)
    : ZRLVPosItem(other), m_depth(other.m_depth) {
  // Goes through the setter so that the copy registers a watch of its own.
  SetComponentItem(other.m_componentItem);
}

ZRLVComponentContainer::~ZRLVComponentContainer() {
  // Ends the watch first, or the item could later call back into a destroyed container.
  korvel::itemlinks::Unwatch(m_componentItem, this);
  RemoveAllChildren(1);
}

void ZRLVComponentContainer::SetComponentItem(ZRLVLeistungsItem* item) {
  // Returning early keeps the same item from being registered anew; otherwise the old watch must
  // end while the old pointer is still known.
  if (item == m_componentItem) return;
  korvel::itemlinks::Unwatch(m_componentItem, this);
  m_componentItem = item;
  korvel::itemlinks::Watch(m_componentItem, this, &ZRLVComponentContainer::ComponentItemGone);
}

void ZRLVComponentContainer::ComponentItemGone(void* container, const ZRPersistent* item, bool /*rowStays*/) {
  auto* self = static_cast<ZRLVComponentContainer*>(container);
  // Ignores a notice about an item this container no longer stands for.
  if (self->m_componentItem != item) return;
  self->m_componentItem = nullptr;
  // The mirror as a whole is stale: its root is told.
  ZRLVComponentContainer* top = self;
  while (auto* parent = dynamic_cast<ZRLVComponentContainer*>(top->ZRNode::GetParent())) top = parent;
  top->MarkPartGone();
}

// Asks parent after parent; a chain that ends in a plain container answers null.
ZRLVLeistungsItem* ZRLVComponentContainer::GetLvItem() const {
  auto* parent = dynamic_cast<ZRLVComponentContainer*>(ZRNode::GetParent());
  return parent ? parent->GetLvItem() : nullptr;
}

ZRLV* ZRLVComponentContainer::GetLv(int) const {
  ZRLVLeistungsItem* item = GetLvItem();
  return item ? item->GetLv(0) : nullptr;
}

ZRNumber ZRLVComponentContainer::GetMengeCalculation(unsigned char type) {
  return m_componentItem ? m_componentItem->GetMengeCalculation(type) : ZRNumber();
}

void ZRLVComponentContainer::SetCalcArrayUsingLVItem(ZRLVItem& item) {
  if (&item == this) return;
  SetCalcArraySmartPtr(item.GetCalcValues());
}

void ZRLVComponentContainer::SetCalcArraySmartPtr(ZRLVCalcValuesOfLVItem* values) {
  // Must come before AddRef: setting the holder already in place would otherwise add a reference
  // for nothing.
  if (values == GetCalcValues()) return;
  // The item takes one reference of the holder handed to it.
  if (values) values->AddRef();
  SetCalcValues(values);
}

// The depth counts steps into active components, not levels of the tree: from depth 2 an active
// component gets 3, while ordinary children stay at 2.
ZRLVComponentContainer* ZRLVComponentContainer::GenerateContainerSubTree(ZRLVLeistungsItem* item, short depth) {
  auto* container = new ZRLVComponentContainer(item);
  container->SetDepth(depth);
  if (!item) return container;
  // An active component takes the place of the children, which are then not mirrored.
  if (ZRLVPosition* component = item->GetActiveComponent()) {
    container->AppendChild(GenerateContainerSubTree(component, static_cast<short>(depth + 1)));
  } else {
    for (int i = 0; i < item->GetNumChilds(); ++i)
      if (auto* child = dynamic_cast<ZRLVLeistungsItem*>(item->GetChildItemAt(i)))
        container->AppendChild(GenerateContainerSubTree(child, depth));
  }
  return container;
}

ZRLV* ZRLVComponentContainerRoot::GetLv(int) const { return m_lvItem ? m_lvItem->GetLv(0) : nullptr; }

// Answers a newly allocated tree, or null without a component. The root has depth 1, its active
// component 2, and ordinary children 1 like the root.
ZRLVComponentContainerRoot* ZRLVComponentContainerRoot::GenerateContainerTree(ZRLVLeistungsItem* component,
                                                                              ZRLVLeistungsItem* lvItem) {
  if (!component) return nullptr;
  auto* root = new ZRLVComponentContainerRoot(component);
  root->SetDepth(1);
  root->SetLvItem(lvItem);
  if (ZRLVPosition* active = component->GetActiveComponent()) {
    root->AppendChild(GenerateContainerSubTree(active, 2));
  } else {
    for (int i = 0; i < component->GetNumChilds(); ++i)
      if (auto* child = dynamic_cast<ZRLVLeistungsItem*>(component->GetChildItemAt(i)))
        root->AppendChild(GenerateContainerSubTree(child, 1));
  }
  return root;
}
