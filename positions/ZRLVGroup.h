#pragma once
// ZRLVGroup: a group of an LV tree. Flags 40 to 48.

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagsById.h"

class ZRLVGroup : public ZRLVFlagsById<ZRLVLeistungsItem, 40> {
 public:
  ZRLVGroup();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVGroup(ZRLVLeistungsItem& source);
  ZRLVGroup(const ZRLVGroup& other) = default;
  ZRLVGroup& operator=(const ZRLVGroup& other) = default;
  ~ZRLVGroup() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVGroup)
  ZRModelObject* Dup() const override { return new ZRLVGroup(*this); }

  int IsLVItemGroup() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_GROUP; }

  ZRString GetPositionsArt1() override { return ZRString(1, static_cast<char>(GetFlagChar(40))); }
  bool IsLangTextTEAExisting() override { return GetFlagChar(44) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(45) == 'J'; }

  using ZRLVLeistungsItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return m_keyVTW; }
  void SetKeyVTW(const ZRString& key) override { SetA(m_keyVTW, key); }

 private:
  ZRString m_keyVTW;
};
