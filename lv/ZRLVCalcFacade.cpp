// The LV's side of the recalculation walk: which items compute and in which
// order, the calculation modes, the LV cache of the items, level short cuts.

#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"

namespace {

// Children before parents; text positions compute nothing.
void WalkChildrenFirst(ZRLVItem* item, ZRLVCalculations* calcs, long kind, int flags, unsigned char qt, ZRLV* lv) {
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (ZRLVItem* child = item->GetChildItemAt(i)) WalkChildrenFirst(child, calcs, kind, flags, qt, lv);
  if (item->IsLVItemTextPosition()) return;
  item->ActualizeKostenAndMengen(calcs, nullptr, kind, flags, qt, lv);
}

}  // namespace

void ZRLV::CalculateTreePart(ZRLVItem* item, ZRLV* lv) {
  if (!item) return;
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  int flags = 0;
  if (!gd->GetKostenstrukturPtr()) flags |= 1;
  if (!gd->GetStundenstrukturPtr()) flags |= 2;
  WalkChildrenFirst(item, GetLVCalculations(), GetLvType(), flags, 255, lv);
}

void ZRLV::ActualizeKostenAndMengen(ZRLVItem* item, unsigned char qt) {
  if (!item) return;
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  int flags = 0;
  if (!gd->GetKostenstrukturPtr()) flags |= 1;
  if (!gd->GetStundenstrukturPtr()) flags |= 2;
  RemoveAllCalculatedComponents();
  WalkChildrenFirst(item, GetLVCalculations(), GetLvType(), flags, qt, this);
}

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
