#pragma once
// ZRgrpPosItem: a small exported row class beside the group. It holds one
// pointer (null after construction) and answers fixed values.

#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRgrpPosItem {
 public:
  ZRgrpPosItem() = default;
  virtual ~ZRgrpPosItem() = default;
  ZRNumber GetMenge() const { return ZRNumber(123); }
  ZRNumber GetKosten() const { return ZRNumber(123); }
  ZRNumber GetKostenAnsatz() const { return ZRNumber(123); }
  ZRNumber GetKostenVa() const { return ZRNumber(123); }
  ZRString GetEinheit() const { return {}; }
  ZRString GetKAS() const { return {}; }
  ZRString GetKartBez() const { return {}; }
  void* GetData() const { return m_data; }

 private:
  void* m_data = nullptr;
};
