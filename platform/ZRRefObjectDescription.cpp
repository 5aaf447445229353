/*
 * Gives bounds-checked access to the tree of report elements, deletes that tree with its
 * description, and reads numbers out of report parameters. Tree access answers null or zero where
 * there is nothing to give. The parameter reader answers the caller's fallback instead.
 */
#include "platform/ZRRefObjectDescription.h"

#include "support/ZRException.h"
#include "support/ZRNumber.h"

ZRRefObjectDescriptionItem::ZRRefObjectDescriptionItem(unsigned id, unsigned parentId, unsigned kind,
                                                       std::vector<ZRString> texts, std::vector<ZRString> parameters)
    : m_id(id), m_parentId(parentId), m_kind(kind), m_texts(std::move(texts)), m_parameters(std::move(parameters)) {}

int ZRRefObjectDescriptionItem::GetItemCount() const {
  const ZRPtrArray<ZRNode*>* children = GetChildArray();
  return children ? children->GetSize() : 0;
}

ZRRefObjectDescriptionItem* ZRRefObjectDescriptionItem::GetItemAt(int index) const {
  const ZRPtrArray<ZRNode*>* children = GetChildArray();
  if (!children || index < 0 || index >= children->GetSize()) return nullptr;
  // The cast is not checked at run time, so every child added to an item must itself be a
  // ZRRefObjectDescriptionItem.
  return static_cast<ZRRefObjectDescriptionItem*>(children->GetAt(index));
}

ZRRefObjectDescription::~ZRRefObjectDescription() { delete m_root; }

void ZRRefObjectDescription::SetObjectDescriptionTree(ZRRefObjectDescriptionItem* root) {
  // Setting the same root again must not delete it, or m_root would point to freed memory.
  if (root == m_root) return;
  delete m_root;
  m_root = root;
}

long ZRParameterWithRTTI::GetLongParameter(const ZRPtrArray<ZRParameterWithRTTI*>* parameters, int index,
                                           long fallback) {
  if (!parameters || index < 0 || index >= parameters->GetSize()) return fallback;
  const ZRParameterWithRTTI* parameter = parameters->GetAt(index);
  if (!parameter || parameter->m_values.empty()) return fallback;
  try {
    ZRNumber number;
    number.FromText(parameter->m_values.front());
    if (number.IsEmpty()) return fallback;
    return number.Long();
  } catch (const ZRException&) {
    return fallback;
  }
}
