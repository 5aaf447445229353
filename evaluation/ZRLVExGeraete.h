#pragma once
// ZRLVExGeraete: the equipment evaluation of previous values. For every
// position below the start item that has a previous-value total quantity it
// lists the base-data records that describe equipment (marks "N", "U1", "U2",
// "U3", in that order), and closes every group and the LV with sum rows per
// currency, the first of them also carrying the total in the calculation
// currency. The rows of a group's subtree come before its sum rows. The
// extraction owns its rows (ZRLVVWGeraeteAuswItem).

#include "evaluation/ZRLVExtraction.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLVExGeraete : public ZRLVExtraction {
 public:
  // The sums of equipment values per currency text.
  using SumTable = ZRSmallHash<ZRString, ZRNumber>;

  explicit ZRLVExGeraete(ZRLVLeistungsItem* startItem);
  ~ZRLVExGeraete() override;

  // Appends the rows of the start item's subtree (a second call appends again).
  void CreateAuswertungsItemArray() override;
  // The rows of the item's subtree; the item's sums are added into parentTable.
  virtual void CreateArray(ZRLVLeistungsItem* item, SumTable& parentTable);
  virtual void CalcGesamtSummen() {}
};
