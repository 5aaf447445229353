// The counts of master data and previous values used below an item: how many
// cost lines name each cost type, how many items link each schedule task and
// how many position items take each previous-value position as their active
// component. The order LV adds its counts of hour types and recipes.

#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"

namespace {

void Count(ZRLV::UsedMap& map, ZRPersistent* object) {
  if (!object) return;
  if (map.Find(object))
    ++map.GetAt(object);
  else
    map.SetAt(object, 1);
}

// Pre-order over the subtree of the item (the item included).
template <class F>
void Walk(ZRLVItem* item, F&& visit) {
  std::vector<ZRNode*> stack;
  if (item) stack.push_back(item);
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (ZRLVItem* lvItem = ZRLVItem::FromNode(node)) visit(lvItem);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

}  // namespace

void ZRLV::GetUsedKAS(ZRLVItem* item, UsedMap& map) {
  Walk(item, [&](ZRLVItem* x) {
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(x)) {
      Count(map, line->GetKostenArt());
      return;
    }
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(x);
    if (service && service->GetRealKostenAnsatzTree())
      Walk(service->GetRealKostenAnsatzTree(), [&](ZRLVItem* l) {
        if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(l)) Count(map, line->GetKostenArt());
      });
  });
}

void ZRLV::GetUsedTSItems(ZRLVItem* item, UsedMap& map) {
  if (!IsAuftragsLV() && !IsNachUnternehmerLV() && !IsGemeinkostenLV() && !IsAngebotLV()) return;
  Walk(item, [&](ZRLVItem* x) {
    if (x->HasTsItemPtr()) Count(map, x->GetTsItemPtr());
  });
}

void ZRLV::GetUsedVorwerte(ZRLVItem* item, UsedMap& map) {
  if (IsAuftragsLV()) return;
  Walk(item, [&](ZRLVItem* x) {
    if (x->IsLVItemPosItem()) Count(map, x->GetActiveComponent());
  });
}
