#pragma once
// ZRAufLVUpdateCheckHelper: the item check of the update of an order LV from
// the award. It reports every service item that takes no performance report
// (IsLEmeldepflichtig answers 0), such as text positions; any other item is
// left to the common check.

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVAssocExchange.h"
#include "support/ZRStringUtil.h"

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
  // A reported item's text names why it was reported.
  ZRString Result2String(ZRLVItem* item, LVItemCheckState state, bool unused) override {
    ZRString text = ZRLVCheckHelper::Result2String(item, state, unused);
    if (static_cast<int>(state) == 1) {
      text += ":\t";
      text += LoadResourceString(18703);
    }
    return text;
  }
};
