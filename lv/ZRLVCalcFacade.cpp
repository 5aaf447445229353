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

ZRString ZRLV::GetLevelShortCut(const ZRString& letter) {
  std::string text;
  if (!korvel::host::FindResourceString(13493, text) || text.empty()) text = "G@P@I@T@?";
  static const char kLetters[] = "GPIT";
  int index = 4;
  if (letter.GetLength() == 1) {
    for (int i = 0; i < 4; ++i)
      if (letter[0] == kLetters[i]) index = i;
  }
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t at = text.find('@', start);
    if (at == std::string::npos) return {};
    start = at + 1;
  }
  const std::size_t end = text.find('@', start);
  return ZRString(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}
