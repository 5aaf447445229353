#pragma once
// ZRLVTextPosition: a text between the groups and positions of an LV. Flags
// 50 to 56; its level type is that of its nearest non-text sibling.

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagsById.h"

class ZRLVTextPosition : public ZRLVFlagsById<ZRLVLeistungsItem, 50> {
 public:
  ZRLVTextPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVTextPosition(ZRLVLeistungsItem& source);
  ZRLVTextPosition(const ZRLVTextPosition& other) = default;
  ZRLVTextPosition& operator=(const ZRLVTextPosition& other) = default;
  ~ZRLVTextPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVTextPosition)
  ZRModelObject* Dup() const override { return new ZRLVTextPosition(*this); }

  int IsLVItemTextPosition() const override { return 1; }
  int GetLevelType() const override;

  bool IsLangTextTEAExisting() override { return GetFlagChar(54) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(55) == 'J'; }
  // A text position keeps no key of its own and resolves none.
  using ZRLVLeistungsItem::GetKeyVTW;
  int GetKeyVTW(ZRString& key) override {
    key.Empty();
    return 0;
  }
  // A text position takes no time-schedule item.
  void SetTsItemPtr(ZRTimeScheduleItem*) override {}
  ZRString GetKennzeichenKurz() override { return "T"; }
  ZRString GetKennzeichenString_T() override { return GetKennzeichenString(); }
};
