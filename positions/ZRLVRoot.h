#pragma once
// ZRLVRoot: the root item of an LV's item tree. It knows its LV; every item of
// the tree finds its LV through it.

#include "subcontract/ZRLVNUGroup.h"

class ZRLVRoot : public ZRLVNUGroup {
 public:
  ZRLVRoot() = default;
  ZRLVRoot(const ZRLVRoot&) = default;
  ZRLVRoot& operator=(const ZRLVRoot&) = default;
  ~ZRLVRoot() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVRoot)
  ZRModelObject* Dup() const override { return new ZRLVRoot(*this); }

  int IsLVItemRoot() const override { return 1; }
  bool IsLVNUItemGroup() override { return true; }

  // The LV of the tree (not owned).
  ZRLV* GetLv(int = 0) const override { return m_lv; }
  void SetLv(ZRLV* lv) { m_lv = lv; }

 private:
  ZRLV* m_lv = nullptr;
};
