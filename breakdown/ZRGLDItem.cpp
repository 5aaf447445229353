#include "breakdown/ZRGLDItem.h"

ZRGLDItem::ZRGLDItem(const ZRGLDItem& other)
    : ZRPrjItem(other),
      ZRNode(other),
      m_boItem(other.m_boItem),
      m_active(other.m_active),
      m_lvItemReferenced(other.m_lvItemReferenced),
      m_gldFlag(other.m_gldFlag),
      m_anteil(other.m_anteil) {}

ZRGLDItem& ZRGLDItem::operator=(const ZRGLDItem& other) {
  if (this != &other) {
    ZRPrjItem::operator=(other);
    m_boItem = other.m_boItem;
    m_active = other.m_active;
    m_lvItemReferenced = other.m_lvItemReferenced;
    m_gldFlag = other.m_gldFlag;
    m_anteil = other.m_anteil;
  }
  return *this;
}

void ZRGLDItem::SetBOItem(ZRLVItem* item) {
  m_boItem = item;
  if (item) m_lvItemReferenced = true;
}

ZRGLDPosItem* ZRGLDGroupItem::HasChildPosition() const {
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i) {
    auto* leaf = dynamic_cast<ZRGLDPosItem*>(ZRNode::GetChildAt(i));
    if (leaf && !leaf->GetBOItem() && !leaf->IsLVItemReferenced()) return leaf;
  }
  return nullptr;
}

ZRGLDPosItem* ZRGLDGroupItem::AddHolderLeaf() {
  auto* holder = new ZRGLDPosItem;
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i) {
    auto* child = FromNode(ZRNode::GetChildAt(i));
    if (child && child->IsGLDGroupItem()) {
      ZRNode::InsertChildAt(i, holder);
      return holder;
    }
  }
  ZRNode::AddChild(holder);
  return holder;
}
