#pragma once
// The flag operations of an item kind by global flag id. Flag ids are unique
// across the kinds: the id less the kind's first id is the index into the
// item's flag array, and ids outside the kind's range are refused.

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagTables.h"

class ZRLV;

// Whether the LV's flag-state table allows the flag (true without an LV).
bool IsValidFlagStateOfLV(ZRLV* lv, int flagId);

template <class Base, int FirstFlagId>
class ZRLVFlagsById : public Base {
 public:
  using Base::Base;

  static constexpr int kFirstFlagId = FirstFlagId;

  int SetFlag(int id, int value) override { return Base::SetFlag(this->FlagIndexOf(id, kFirstFlagId), value); }
  int GetFlag(int id) const override { return Base::GetFlag(this->FlagIndexOf(id, kFirstFlagId)); }
  ZRString GetFlagExtern(int id) const override { return Base::GetFlagExtern(this->FlagIndexOf(id, kFirstFlagId)); }
  int IsSetFlagAllowed(int id) override {
    const int index = this->FlagIndexOf(id, kFirstFlagId);
    return index < 0 ? 0 : Base::IsSetFlagAllowed(index);
  }
  // The index of the own array; the LV's flag-state table is asked for the global id.
  bool IsValidFlagState(int index, ZRLV* lv) const override { return IsValidFlagStateOfLV(lv, index + kFirstFlagId); }
  // SetDeterminedFlag by global id (nothing for an id of another kind).
  void SetDeterminedFlagById(int id, char c) {
    const int i = this->FlagIndexOf(id, kFirstFlagId);
    if (i >= 0) Base::SetDeterminedFlag(i, c);
  }
  // The stored character of a flag by global id (0 for an id of another kind).
  char GetFlagChar(int id) const {
    const int i = this->FlagIndexOf(id, kFirstFlagId);
    return i < 0 || !this->GetFlagArray() ? '\0' : this->GetFlagArray()[i];
  }
};
