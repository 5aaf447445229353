#pragma once
// The time axis of the evaluations: ZRLVExEvalExtraction lays a list of time
// buckets (ZRValuePerTimeUnitItem) from the LV's start to its end date in the
// LV's evaluation unit (0 day, 1 week, 2 month, 3 year), nested (a year holds
// months, a month weeks, a week days, every inner bucket cut at the outer
// boundaries) or flat, and closes it with one total bucket over the whole
// range. The buckets belong to the extraction. Nothing of it is stored.

#include "platform/ZRModelObject.h"
#include "support/ZRDate.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;
class ZRLVItem;

class ZRValuePerTimeUnitItem : public ZRModelObject {
 public:
  enum eItemTyp : int { NORMAL = 0, TOTAL = 10 };
  enum TypeOfDate : int { YEAR = 1, MONTH = 3, WEEK = 4, DAY = 5 };

  // A bucket made for the date: its label built, the total bucket named by resource text 15510.
  ZRValuePerTimeUnitItem(const ZRDate& date, int typeOfDate, int itemType);

  int GetTypeOfDate() const { return m_typeOfDate; }
  int GetTyp() const { return m_itemType; }
  ZRDate GetItemDate() const { return m_itemDate; }
  ZRDate GetStartDate() const { return m_startDate; }
  ZRDate GetEndDate() const { return m_endDate; }
  // A date that is not valid is ignored.
  void SetStartDate(const ZRDate& date);
  void SetEndDate(const ZRDate& date);
  // Sets the item date when it is valid (the label stays); answers whether it was.
  bool SetTimeValue(const ZRDate& date);
  unsigned GetValuePerTimeUnitItemId() const { return m_id; }
  void SetValuePerTimeUnitItemId(unsigned id) { m_id = id; }
  unsigned GetValuePerTimeUnitItemParentId() const { return m_parentId; }
  void SetValuePerTimeUnitItemParentId(unsigned id) { m_parentId = id; }
  ZRValuePerTimeUnitItem* GetValuePerTimeUnitItemParentPtr() const { return m_parent; }
  void SetValuePerTimeUnitItemParentPtr(ZRValuePerTimeUnitItem* parent) { m_parent = parent; }
  ZRString GetValuePerTimeUnitItemDate() const { return m_label; }
  void SetValuePerTimeUnitItemDate(const ZRString& label) { m_label = label; }
  ZRString GetValuePerTimeUnitItemName() const { return m_name; }
  void SetValuePerTimeUnitItemName(const ZRString& name) { m_name = name; }
  // Rebuilds the period label from the item date and the type of date.
  void ConverDate();

 private:
  ZRDate m_startDate;
  ZRDate m_endDate;
  ZRDate m_itemDate;
  int m_typeOfDate;
  unsigned m_id = 0;
  unsigned m_parentId = 0;
  ZRValuePerTimeUnitItem* m_parent = nullptr;
  ZRString m_label;
  ZRString m_name;
  int m_itemType;
};

// The base of the time-axis extractions: an owning array of items.
class ZRLVEvalExtraction {
 public:
  ZRLVEvalExtraction() = default;
  ZRLVEvalExtraction(const ZRLVEvalExtraction&) = delete;
  ZRLVEvalExtraction& operator=(const ZRLVEvalExtraction&) = delete;
  virtual ~ZRLVEvalExtraction() = default;
  virtual bool CreateValuePerTimeUnitItemArray() = 0;
  ZRPtrArray<ZRModelObject*>& GetItemArray() { return m_items; }

 protected:
  ZRPtrArray<ZRModelObject*> m_items;
};

class ZRLVExEvalExtraction : public ZRLVEvalExtraction {
 public:
  enum EvaluationUnit : int { UNIT_DAY = 0, UNIT_WEEK = 1, UNIT_MONTH = 2, UNIT_YEAR = 3 };

  // The LV's range and evaluation unit, its tree's root item (null LV: empty dates, unit 0).
  explicit ZRLVExEvalExtraction(ZRLV* lv);
  ZRLVExEvalExtraction(ZRLV* lv, ZRKostenart* kostenart, int itemType);
  ZRLVExEvalExtraction(const ZRDate& start, const ZRDate& end, int unit);
  ~ZRLVExEvalExtraction() override { ClearItemArray(); }

  void SetEvalUnit(int unit) { m_unit = unit; }
  int GetEvalUnit() const { return m_unit; }
  // Periods nested by the unit, then the total bucket; false (nothing made)
  // when the start or end date is not valid.
  bool CreateValuePerTimeUnitItemArray() override;
  // One level of periods in the unit, then the total bucket.
  virtual bool CreateValuePerTimeUnitItemArrayForOnlyEvalUnit();
  // The number of period buckets of the last build (-1 before any).
  int GetTotalItemNumber() const { return m_totalItemNumber; }
  int GetCount() const { return m_items.GetSize(); }
  // The bucket at the index; null outside the array.
  ZRValuePerTimeUnitItem* GetBucket(int index) const;
  void ClearItemArray();

  ZRLVItem* GetLVItemPtr() const { return m_lvItem; }
  void SetLVItemPtr(ZRLVItem* item) { m_lvItem = item; }
  ZRLV* GetBOQPtr() const { return m_lv; }
  void SetBOQPtr(ZRLV* lv) { m_lv = lv; }
  ZRKostenart* GetKostenartPtr() const { return m_kostenart; }
  void SetKostenartPtr(ZRKostenart* kostenart) { m_kostenart = kostenart; }
  int GetItemType() const { return m_itemType; }
  void SetItemType(int type) { m_itemType = type; }

 private:
  // Makes the buckets of the level (and the levels inside it) while the
  // running date stays in the range and in every enclosing bucket.
  void BuildLevel(const int* kinds, int levels, int level, ZRValuePerTimeUnitItem* parent, ZRDate& start,
                  unsigned& nextId);
  ZRValuePerTimeUnitItem* AddBucket(const ZRDate& date, int kind, ZRValuePerTimeUnitItem* parent, unsigned& nextId);
  void AddTotalBucket();
  // The periods (all levels of the unit, or only its outermost), then the total bucket.
  bool BuildAxis(bool onlyEvalUnit);

  ZRDate m_start;
  ZRDate m_end;
  int m_unit = 0;
  int m_totalItemNumber = -1;
  ZRLVItem* m_lvItem = nullptr;
  ZRLV* m_lv = nullptr;
  ZRKostenart* m_kostenart = nullptr;
  int m_itemType = 0;
};
