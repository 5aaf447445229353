#pragma once
// The previous-value evaluation: for every previous-value position that
// items below the start item reference, how much of it the LV uses — the
// referencing quantity in the previous-value position's terms, the costs per
// cost-type key and the hours per main hour cost type, in total and per unit
// of that quantity — and the sums of marked groups (flag 42) of the
// previous-value LVs. The rows (ZRvorwertItem) follow the previous-value
// trees in pre-order; the extraction owns them.

#include <unordered_map>

#include "evaluation/ZRLVExtraction.h"
#include "items/ZRLVItem.h"
#include "support/ZRNumber.h"

class ZRLVItem;
class ZRLVLeistungsItem;
class ZRvorwertItem;

class ZRLVExVw : public ZRLVExtraction {
 public:
  // What the referencing items draw from one previous-value position.
  struct Drawn {
    ZRLVKostenTable costs;
    ZRLVKostenTable hours;
    ZRNumber quantity;
    bool hasQuantity = false;
  };
  using DrawnMap = std::unordered_map<const ZRLVLeistungsItem*, Drawn>;

  explicit ZRLVExVw(ZRLVLeistungsItem* start);
  // Deletes every row.
  ~ZRLVExVw() override;

  // Builds the rows (call once; a second call appends again).
  void CreateAuswertungsItemArray() override;

 protected:
  // Fills the map from the items below the start item (the start item included).
  void CreateVorwertAuswertungsMaps(ZRLVItem* start, DrawnMap& drawn);

 private:
  void WalkTree(ZRLVItem* root, const DrawnMap& drawn);
};
