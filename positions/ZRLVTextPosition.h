#pragma once
// ZRLVTextPosition: a text between the groups and positions of an LV. Flags
// 50 to 56; its level type is that of its nearest non-text sibling.
// Global flag ids pass through the kind: the id less the kind's first id is
// the index into the item's flag array; ids outside the kind's range are refused.

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagTables.h"


class ZRLVTextPosition : public ZRLVLeistungsItem {
 public:
  ZRLVTextPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVTextPosition(ZRLVLeistungsItem& source);
  ZRLVTextPosition(const ZRLVTextPosition& other) = default;
  ZRLVTextPosition& operator=(const ZRLVTextPosition& other) = default;
  ~ZRLVTextPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVTextPosition)
  ZRModelObject* Dup() const override { return new ZRLVTextPosition(*this); }

  static constexpr int kFirstFlagId = 50;

  int IsLVItemTextPosition() const override { return 1; }
  int GetLevelType() const override;

  // ---- flags by global id --------------------------------------------------
  int SetFlag(int id, int value) override { return ZRLVLeistungsItem::SetFlag(FlagIndexOf(id, kFirstFlagId), value); }
  int GetFlag(int id) const override { return ZRLVLeistungsItem::GetFlag(FlagIndexOf(id, kFirstFlagId)); }
  ZRString GetFlagExtern(int id) const override { return ZRLVLeistungsItem::GetFlagExtern(FlagIndexOf(id, kFirstFlagId)); }
  int IsSetFlagAllowed(int id) override {
    return FlagIndexOf(id, kFirstFlagId) < 0 ? 0 : ZRLVLeistungsItem::IsSetFlagAllowed(FlagIndexOf(id, kFirstFlagId));
  }
  // The index of the own array; the LV's flag-state table is asked for the global id.
  bool IsValidFlagState(int index, ZRLV* lv) const override;
  // The stored character of a flag by global id (0 for an id of another kind).
  char GetFlagChar(int id) const {
    const int i = FlagIndexOf(id, kFirstFlagId);
    return i < 0 || !GetFlagArray() ? '\0' : GetFlagArray()[i];
  }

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
