#pragma once
// ZRLVNUGroup: the group of a subcontractor LV and the base of the LV root.
// The subcontracting values of the group (own costing, GdV, award values,
// bidder prices and ranks) are the subcontractor LV's; here the group answers
// the neutral defaults of the subcontracting interface, which the root calls
// unchanged.

#include "positions/ZRLVGroup.h"

class ZRLVNUGroup : public ZRLVGroup {
 public:
  ZRLVNUGroup() = default;
  explicit ZRLVNUGroup(ZRLVLeistungsItem& source) : ZRLVGroup(source) {}
  ZRLVNUGroup(const ZRLVNUGroup&) = default;
  ZRLVNUGroup& operator=(const ZRLVNUGroup&) = default;
  ~ZRLVNUGroup() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVNUGroup)
  ZRModelObject* Dup() const override { return new ZRLVNUGroup(*this); }

  bool IsLVNUItemGroup() override { return true; }
  void RemoveFromVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>&) override {}
};
