#pragma once
// ZRLvUrsLockItem: a small persistent object that the application creates
// and locks while it takes catalogue calculations over into an LV. It keeps
// one number and maps no columns; nothing in the library creates, reads or
// locks it.

#include "platform/ZRPersistent.h"
#include "support/ZRNumber.h"

class ZRLvUrsLockItem : public ZRPersistent {
  ZR_DECLARE_DYNCREATE(ZRLvUrsLockItem)
 public:
  ZRLvUrsLockItem() = default;
  ZRLvUrsLockItem(const ZRLvUrsLockItem& other) = default;
  ZRLvUrsLockItem& operator=(const ZRLvUrsLockItem& other) = default;
  ~ZRLvUrsLockItem() override = default;
  ZRModelObject* Dup() const override { return new ZRLvUrsLockItem(*this); }

  const ZRNumber& GetNumber() const { return m_number; }
  void SetNumber(const ZRNumber& n) { m_number = n; }

 private:
  ZRNumber m_number;
};
