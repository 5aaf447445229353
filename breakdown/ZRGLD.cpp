#include "breakdown/ZRGLD.h"

#include <vector>

ZR_IMPLEMENT_DYNCREATE(ZRGLD, ZRBO, 7134)

ZRGLD::ZRGLD() { m_lvPtr.SetOwner(this); }

ZRGLD::ZRGLD(const ZRGLD& other) : ZRBO(other), m_sourceBO(other.m_sourceBO) { m_lvPtr.SetOwner(this); }

ZRGLD& ZRGLD::operator=(const ZRGLD& other) {
  if (this == &other) return *this;
  ZRBO::operator=(other);
  m_sourceBO = other.m_sourceBO;
  return *this;
}

void ZRGLD::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  // The main table comes first, so that the creation stamp of the business
  // object lands in GLDSYS as well.
  m_lvPtr.HandleKeytabThis(dx, "GLDSYS", "LVREF", "ZRLV", "m_lvPtr", nullptr, this, ClassId());
}

void ZRGLD::SetActive(int active) {
  m_active = active != 0 ? 1 : 0;
  SetActiveItems(m_active);
}

void ZRGLD::SetLV(ZRLV* lv) {
  if (m_lvPtr.Get() == lv) return;
  m_lvPtr = lv;
  SetModified(1);
}

ZRBO* ZRGLD::CopyBo(ZRPrjContext& context) {
  auto* copy = dynamic_cast<ZRGLD*>(ZRBO::CopyBo(context));
  if (copy) copy->SetSourceBO(m_sourceBO ? m_sourceBO : this);
  return copy;
}

// ---- tree walks the LV relies on -------------------------------------------------------------

namespace {

template <class F>
void WalkGLD(ZRGLDItem* root, F f) {
  if (!root) return;
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (ZRGLDItem* item = ZRGLDItem::FromNode(node)) f(item);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

}  // namespace

ZRGLDTree::~ZRGLDTree() { delete m_root; }

void ZRGLDTree::SetRootItem(ZRGLDItem* root) {
  if (root == m_root) return;
  delete m_root;
  m_root = root;
}

ZRPtrArray<ZRGLDItem*>* ZRGLDTree::GetGroupItemArrayForLVItem(ZRLVItem* item) {
  m_leaves.RemoveAll();
  if (!item) return nullptr;
  WalkGLD(GetRootItem(), [&](ZRGLDItem* node) {
    if (!node->IsGLDGroupItem() && node->GetBOItem() == item) m_leaves.Add(node);
  });
  return m_leaves.GetSize() > 0 ? &m_leaves : nullptr;
}

int ZRGLDTree::GetGroupItemArrayForLVItem(ZRLVItem* item, ZRPtrArray<ZRGLDGroupItem*>& groups) {
  int n = 0;
  if (!item) return 0;
  WalkGLD(GetRootItem(), [&](ZRGLDItem* node) {
    if (node->IsGLDGroupItem() || node->GetBOItem() != item) return;
    ZRGLDItem* parent = node->GetGLDParent();
    // A leaf under a holder leaf belongs to the holder's group.
    if (parent && !parent->IsGLDGroupItem()) parent = parent->GetGLDParent();
    auto* group = dynamic_cast<ZRGLDGroupItem*>(parent);
    if (!group) return;
    groups.Add(group);
    ++n;
  });
  return n;
}

void ZRGLDTree::DisconnectLVItemFromGSGroup(ZRLVItem* item) {
  std::vector<ZRGLDItem*> leaves;
  WalkGLD(GetRootItem(), [&](ZRGLDItem* node) {
    if (!node->IsGLDGroupItem() && node->GetBOItem() == item) leaves.push_back(node);
  });
  for (ZRGLDItem* leaf : leaves) {
    if (ZRNode* parent = leaf->GetParent()) parent->RemoveChildAt(parent->IndexOfChild(leaf), 1);
  }
}

ZRGLDItem* ZRGLD::FindItem(const ZRString& key) {
  ZRGLDItem* found = nullptr;
  WalkGLD(GetRoot(), [&](ZRGLDItem* node) {
    if (found || !node->IsGLDGroupItem()) return;
    if (auto* group = dynamic_cast<ZRGLDGroupItem*>(node); group && group->GetKey() == key) found = node;
  });
  return found;
}
