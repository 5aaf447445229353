#pragma once
// ZRAufLVUpdateCheckHelper: the item check of the update of an order LV from
// the award. It reports every service item that takes no performance report
// (IsLEmeldepflichtig answers 0), such as text positions; any other item is
// left to the common check.

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVAssocExchange.h"

class ZRAufLVUpdateCheckHelper : public ZRLVCheckHelper {
 public:
  bool ItemCheck(ZRLVItem* item, LVItemCheckState& state, void* context) override {
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(item)) {
      if (service->IsLEmeldepflichtig(0, 1) == 0) {
        state = static_cast<LVItemCheckState>(1);
        return true;
      }
    }
    return ZRLVCheckHelper::ItemCheck(item, state, context);
  }
};
