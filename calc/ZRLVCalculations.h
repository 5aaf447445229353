#pragma once
// ZRLVCalculations: the calculation strategy of an LV kind. The LV asks its
// kind for one on first use (ZRLV::CreateLVCalculations); the kind that made
// it deletes it. The calculation engine fills in the strategy; until then an
// object of this class computes nothing.

class ZRLV;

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
};
