#pragma once
// The cash-flow report by schedule activity (interface 23790): one row per
// schedule activity that carries distributed values of the LV (list 23790),
// and the object 4801 for all activities together, each with its values per
// bucket of the flat time axis (sub-list 23661, the total bucket no row of
// it) and over the whole range. The value kind follows the LV's
// EvalProcessVal: 0 costs, 1 total price in the contract currency, 2 total
// price. A source made from a final sheet with prepared rows and buckets
// builds and releases nothing and answers no header field.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRArray.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZREndblatt;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVItem;
class ZRModelObject;
class ZRTimeScheduleItem;
class ZRValuePerTimeUnitItem;

class ZRLVCashFlowVorgaengeRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVCashFlowVorgaengeRefObjDescr() : ZRLVCashFlowVorgaengeRefObjDescr(static_cast<ZRLV*>(nullptr)) {}
  explicit ZRLVCashFlowVorgaengeRefObjDescr(ZRLV* lv);
  explicit ZRLVCashFlowVorgaengeRefObjDescr(ZREndblatt* sheet);
  // Appends the row elements of the list or object `id` to the item.
  static void CreateCashFlowDescr(ZRRefObjectDescriptionItem* item, unsigned id);
  ZRLV* GetLV() const { return m_lv; }
  ZREndblatt* GetEndblatt() const { return m_sheet; }
  ZRRefObjectDescriptionItem* GetRootItem() const { return m_root; }

 private:
  void BuildHeader();
  void BuildBodies();
  ZRLV* m_lv = nullptr;
  ZREndblatt* m_sheet = nullptr;
  ZRRefObjectDescriptionItem* m_root = nullptr;
};

class ZRLVCashFlowVorgaengeRPTInt : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 23790;
  static constexpr unsigned kActivityList = 23790;
  static constexpr unsigned kSumObject = 4801;
  static constexpr unsigned kBucketList = 23661;

  ZRLVCashFlowVorgaengeRPTInt() : ZRLVCashFlowVorgaengeRPTInt(static_cast<ZRLV*>(nullptr)) {}
  explicit ZRLVCashFlowVorgaengeRPTInt(ZRLV* lv);
  // Over prepared rows (activities) and buckets, which stay the caller's.
  ZRLVCashFlowVorgaengeRPTInt(ZREndblatt* sheet, ZRLVItem* item, int valueKind, ZRPtrArray<ZRModelObject*>* rows,
                              ZRPtrArray<ZRModelObject*>* buckets);
  ~ZRLVCashFlowVorgaengeRPTInt() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  // Hands the description over: the source owns it from now on.
  void SetRefObjectDescription(ZRLVCashFlowVorgaengeRefObjDescr* description) {
    AdoptRefObjectDescription(description);
  }

  void InitializeForReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;

  // The activity's value in the bucket, and the value of all activities.
  virtual ZRCurrencyNumber GetWert(ZRTimeScheduleItem* activity, ZRValuePerTimeUnitItem* bucket);
  virtual ZRCurrencyNumber GetWertSumme(ZRValuePerTimeUnitItem* bucket);

  int GetRowCount() const { return m_cursors.RowCount(); }
  int GetBucketCount() const { return m_cursors.BucketCount(); }

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRTimeScheduleItem* RowAt(int index) const;

  ZREndblatt* m_sheet = nullptr;
  ZRArray<ZRTimeScheduleItem*> m_activities;
  ZRLVExEvalExtraction* m_axis = nullptr;
  // The rows (the activities) and the buckets with their cursors.
  korvel::reports::CashFlowCursors m_cursors;
  bool m_owns = true;
  ZRLVItem* m_root = nullptr;
  unsigned char m_qt = 0;
  int m_valueKind = -1;
  bool m_inSum = false;
};
