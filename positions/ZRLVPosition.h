#pragma once
// ZRLVPosition: the priced position of an LV tree. Flags 0 to 26 (kinds,
// surcharges, reporting, subcontracting, long-text complements).
// Global flag ids pass through the kind: the id less the kind's first id is
// the index into the item's flag array; ids outside the kind's range are refused.

#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVFlagTables.h"


class ZRLVPosition : public ZRLVPosItem {
 public:
  ZRLVPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVPosition(ZRLVLeistungsItem& source);
  ZRLVPosition(const ZRLVPosition& other) = default;
  ZRLVPosition& operator=(const ZRLVPosition& other) = default;
  ~ZRLVPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVPosition)
  ZRModelObject* Dup() const override { return new ZRLVPosition(*this); }

  static constexpr int kFirstFlagId = 0;

  int IsLVItemPosition() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_POSITION; }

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

  // Kind 1 and 2: the characters of flags 0 and 1.
  ZRString GetPositionsArt1() override { return ZRString(1, static_cast<char>(GetFlagChar(0))); }
  ZRString GetPositionsArt2() override { return ZRString(1, static_cast<char>(GetFlagChar(1))); }
  int IsEntfaellt() override { return GetFlagChar(3) == 'R' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(24) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(25) == 'J'; }

  // Links to the revenue position and to the next surcharge position. The priced
  // positions keep them; until then a position has neither.
  virtual ZRLVPosition* GetErloesPos() { return nullptr; }
  virtual void SetErloesPos(ZRLVPosition*) {}
  virtual ZRLVPosition* GetZuschlagsPos() { return nullptr; }
  virtual void SetZuschlagsPos(ZRLVPosition*) {}
  using ZRLVPosItem::GetZuschlagsPos;
};
