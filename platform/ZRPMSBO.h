#pragma once
// ZRPMSBO: the project-management structure, a master-data business object
// of the project. The library meets it only as a master-data type that SF
// LVs need loaded with them.

#include "platform/ZRBO.h"

class ZRPMSBO : public ZRBO {
  ZR_DECLARE_DYNCREATE(ZRPMSBO)
 public:
  ZRPMSBO() = default;
  ZRPMSBO(const ZRPMSBO& other) = default;
  ZRPMSBO& operator=(const ZRPMSBO& other) = default;
  ~ZRPMSBO() override = default;
  ZRModelObject* Dup() const override { return new ZRPMSBO(*this); }
};
