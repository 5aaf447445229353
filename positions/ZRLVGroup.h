#pragma once
// ZRLVGroup: a group of an LV tree. Flags 40 to 48.
// Global flag ids pass through the kind: the id less the kind's first id is
// the index into the item's flag array; ids outside the kind's range are refused.

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagTables.h"


class ZRLVGroup : public ZRLVLeistungsItem {
 public:
  ZRLVGroup();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVGroup(ZRLVLeistungsItem& source);
  ZRLVGroup(const ZRLVGroup& other) = default;
  ZRLVGroup& operator=(const ZRLVGroup& other) = default;
  ~ZRLVGroup() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVGroup)
  ZRModelObject* Dup() const override { return new ZRLVGroup(*this); }

  static constexpr int kFirstFlagId = 40;

  int IsLVItemGroup() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_GROUP; }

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

  ZRString GetPositionsArt1() override { return ZRString(1, static_cast<char>(GetFlagChar(40))); }
  bool IsLangTextTEAExisting() override { return GetFlagChar(44) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(45) == 'J'; }

  using ZRLVLeistungsItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return m_keyVTW; }
  void SetKeyVTW(const ZRString& key) override { SetA(m_keyVTW, key); }

 private:
  ZRString m_keyVTW;
};
