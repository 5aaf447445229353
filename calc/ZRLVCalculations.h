#pragma once
// ZRLVCalculations: the calculation strategy of an LV kind. The LV asks its
// kind for one on first use (ZRLV::CreateLVCalculations); the kind that made
// it deletes it. The calculation engine fills in the strategy; until then an
// object of this class computes nothing.

#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"

class ZRLV;
class ZRLVKostenAnsatzItem;
class ZRLVKostenartKey;

class ZRLVCalculations {
 public:
  ZRLVCalculations() = default;
  // A strategy is shared or owned by one kind; it is never copied.
  ZRLVCalculations(const ZRLVCalculations&) = delete;
  ZRLVCalculations& operator=(const ZRLVCalculations&) = delete;
  virtual ~ZRLVCalculations() = default;
  // Whether the strategy keeps a calculation item per mode in the items it
  // calculates. Until then no item has one, and its absence means nothing.
  virtual int KeepsCalcItems() const { return 0; }
  // The value of a cost-estimate line with a cost type or recipe for the
  // quantity type; the strategy enters it into the sums per cost-type key
  // (and per currency with perCurrency) and into the period sums. Without a
  // strategy of its kind nothing is computed: empty.
  virtual ZRNumber CalcWert(ZRLVKostenAnsatzItem* /*line*/, unsigned char /*qt*/,
                            ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>& /*sums*/,
                            ZRSmallHash<ZRLVKostenartKey, ZRSmallHash<long, ZRNumber>*>* /*periodSums*/,
                            int /*perCurrency*/) {
    return {};
  }
};
