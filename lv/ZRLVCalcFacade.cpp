// The LV cache of the items and the level short cuts (the walk itself is the
// calculation run).

#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"

void ZRLV::SetLVCacheForLeistItems(ZRLV* lv) {
  if (!m_lvItemTree) return;
  auto* root = dynamic_cast<ZRLVItem*>(m_lvItemTree->GetRoot());
  if (!root) return;
  // Pre-order over the raw tree nodes.
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node)) item->SetLVCache(lv);
    for (int i = node->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
  }
}

