#pragma once
// ZRLVExtraction: the base of every evaluation that turns an LV, or the part
// of it below one start item, into an array of evaluation rows. An
// extraction is transient: built over a start item, filled once by
// CreateAuswertungsItemArray, read row by row, destroyed. It stores nothing
// and never changes the LV it reads.
//
// Row ownership: the base deletes only its array, never the rows; each
// subclass says in its destructor which rows go with it.

#include <vector>

#include "platform/ZRModelObject.h"
#include "support/ZRPtrArray.h"

class ZRLV;
class ZRLVItem;
class ZRLVLeistungsItem;

class ZRLVExtraction {
 public:
  // No start item and no LV (for extractions that set their own context).
  ZRLVExtraction();
  // Keeps the start item and, when there is one, the item's own LV.
  explicit ZRLVExtraction(ZRLVLeistungsItem* start);
  // An extraction holds pointers into one LV and an array of rows that its
  // subclass may own: it is neither copied nor assigned.
  ZRLVExtraction(const ZRLVExtraction&) = delete;
  ZRLVExtraction& operator=(const ZRLVExtraction&) = delete;
  virtual ~ZRLVExtraction();

  ZRLV* GetLv() const { return m_lv; }
  ZRLVLeistungsItem* GetStartItem() const { return m_start; }
  // The rows as they stand; builds nothing (empty before the first build).
  ZRPtrArray<ZRModelObject*>* GetAuswertungsItemArray() { return m_rows; }
  const ZRPtrArray<ZRModelObject*>* GetAuswertungsItemArray() const { return m_rows; }
  // Builds the rows of the subclass and appends them to the array.
  virtual void CreateAuswertungsItemArray() = 0;

 protected:
  // For extractions built over an LV without start item.
  void SetLv(ZRLV* lv) { m_lv = lv; }
  // For extractions moved from item to item: the new start item and its LV.
  void SetStartItem(ZRLVLeistungsItem* start);
  // The items below the node in pre-order (a parent before its children,
  // siblings in child order), the node itself never among them. When the
  // extraction's LV is filtered only items in the filter come.
  std::vector<ZRLVLeistungsItem*> ItemsBelow(ZRLVItem* node) const;

 private:
  ZRLVLeistungsItem* m_start = nullptr;
  ZRLV* m_lv = nullptr;
  ZRPtrArray<ZRModelObject*>* m_rows;
};
