#pragma once
// ZRLvExWaehrung: the currency evaluation of one item: one row per currency
// in which the item has costs or unit-price shares, sum rows for groups of
// currencies, and, shared by every row, the cost types whose shares the rows
// answer. Built for one item and moved from item to item (SetNewCurItem);
// the cost-type list stays that of the first item. The extraction owns its
// rows.

#include "evaluation/ZRLVExtraction.h"
#include "support/ZRPtrArray.h"

class ZRKostenart;
class ZRLVWaehrungAuswItem;

class ZRLvExWaehrung : public ZRLVExtraction {
 public:
  explicit ZRLvExWaehrung(ZRLVLeistungsItem* item);
  ~ZRLvExWaehrung() override;

  // Makes the item the start item and drops the rows; the cost types stay.
  virtual void SetNewCurItem(ZRLVLeistungsItem* item);
  // The cost types of the rows: in an order LV those of the cost structure
  // that occur as main cost type of the item's costs per currency, else the
  // structure's main cost types.
  virtual void CreateKostenartenArray();
  ZRPtrArray<ZRKostenart*>* GetKostenartenArray() { return &m_kostenarten; }
  // Builds the rows of the current item.
  void CreateAuswertungsItemArray() override;
  // Deletes every row and empties the array.
  void ClearItemArray();
  // The row at the index, null outside the rows.
  ZRLVWaehrungAuswItem* GetRow(int index);

 private:
  ZRLVLeistungsItem* m_item;
  ZRPtrArray<ZRKostenart*> m_kostenarten;
};
