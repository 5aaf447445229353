#pragma once
// The field-interface objects of an LV: value access by row and field id for
// grids and filters. The LV makes one on first use (ZRLV::CreateInterfaceObjects):
// a ZRLVNUInterface in a subcontractor LV, a ZRLVInterface otherwise, and
// deletes it with itself. The field interface fills in the values; until then
// the objects know their LV and answer no filter.

#include "support/ZRString.h"

class ZRLV;

class ZRLVInterface {
 public:
  explicit ZRLVInterface(ZRLV* lv) : m_lv(lv) {}
  // The object belongs to one LV.
  ZRLVInterface(const ZRLVInterface&) = delete;
  ZRLVInterface& operator=(const ZRLVInterface&) = delete;
  virtual ~ZRLVInterface() = default;

  ZRLV* GetLV() const { return m_lv; }
  // The name of the current filter (none: empty).
  virtual ZRString GetFilterName() { return ZRString(); }
  // Rebuilds the list of offered filters.
  virtual void BuildFilterList() {}
  // Drops the active filter.
  virtual void RemoveFilter() {}

 private:
  ZRLV* m_lv;
};

// The field interface of a subcontractor LV.
class ZRLVNUInterface : public ZRLVInterface {
 public:
  explicit ZRLVNUInterface(ZRLV* lv) : ZRLVInterface(lv) {}
};
