#pragma once
// ZRLVInternPosition: an internal position below a position (or below another
// internal position). Flags 28 to 38.
// Global flag ids pass through the kind: the id less the kind's first id is
// the index into the item's flag array; ids outside the kind's range are refused.

#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVFlagTables.h"
#include "positions/ZRLVPosition.h"

class ZRLVInternPosition : public ZRLVPosItem {
 public:
  ZRLVInternPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVInternPosition(ZRLVLeistungsItem& source);
  ZRLVInternPosition(const ZRLVInternPosition& other) = default;
  ZRLVInternPosition& operator=(const ZRLVInternPosition& other) = default;
  ~ZRLVInternPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVInternPosition)
  ZRModelObject* Dup() const override { return new ZRLVInternPosition(*this); }

  static constexpr int kFirstFlagId = 28;

  int IsLVItemInternPosition() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_INTERN; }

  // ---- flags by global id --------------------------------------------------
  int SetFlag(int id, int value) override { return ZRLVPosItem::SetFlag(FlagIndexOf(id, kFirstFlagId), value); }
  int GetFlag(int id) const override { return ZRLVPosItem::GetFlag(FlagIndexOf(id, kFirstFlagId)); }
  ZRString GetFlagExtern(int id) const override { return ZRLVPosItem::GetFlagExtern(FlagIndexOf(id, kFirstFlagId)); }
  int IsSetFlagAllowed(int id) override {
    return FlagIndexOf(id, kFirstFlagId) < 0 ? 0 : ZRLVPosItem::IsSetFlagAllowed(FlagIndexOf(id, kFirstFlagId));
  }
  // The index of the own array; the LV's flag-state table is asked for the global id.
  bool IsValidFlagState(int index, ZRLV* lv) const override;
  // The stored character of a flag by global id (0 for an id of another kind).
  char GetFlagChar(int id) const {
    const int i = FlagIndexOf(id, kFirstFlagId);
    return i < 0 || !GetFlagArray() ? '\0' : GetFlagArray()[i];
  }

  // The position the internal position belongs to (the nearest position above it), or null.
  ZRLVPosition* GetPosition() const;
  using ZRLVPosItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return {}; }
  int IsEntfaellt() override { return GetFlagChar(38) == 'R' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(35) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(36) == 'J'; }
};
