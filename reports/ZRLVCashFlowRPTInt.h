#pragma once
// The cash-flow report by cost category (interface 23641): one row per cost
// category and fixed value kind of the cost-category evaluation (list
// 23641), with its total over the whole LV, its value over the whole range
// and, in the sub-list 23661, its values per bucket of the flat time axis
// (the total bucket is no row of it). Every value is asked of the LV's root
// for values over time. The source owns its evaluation (and through it the
// rows) and its time axis, and deletes each once.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRString.h"

class ZRExEvalKostenKat;
class ZRKostenKatAuswItem;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVItem;
class ZRValuePerTimeUnitItem;
class ZRModelObject;
template <class T>
class ZRPtrArray;

class ZRLVCashFlowRefObjDescr : public ZRRefObjectDescription {
 public:
  explicit ZRLVCashFlowRefObjDescr(ZRLV* lv);
  // Appends the row elements (values, the bucket list) to the list item.
  static void CreateCashFlowDescr(ZRRefObjectDescriptionItem* item, unsigned parentId);
  ZRLV* GetLV() const { return m_lv; }
  ZRRefObjectDescriptionItem* GetRootItem() const { return m_root; }

 private:
  ZRLV* m_lv;
  ZRRefObjectDescriptionItem* m_root;
};

class ZRLVCashFlowRPTInt : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 23641;
  static constexpr unsigned kRowList = 23641;
  static constexpr unsigned kBucketList = 23661;

  ZRLVCashFlowRPTInt() : ZRLVCashFlowRPTInt(nullptr) {}
  explicit ZRLVCashFlowRPTInt(ZRLV* lv);
  ~ZRLVCashFlowRPTInt() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  // Hands the description over: the source owns it from now on.
  void SetRefObjectDescription(ZRLVCashFlowRefObjDescr* description) { AdoptRefObjectDescription(description); }

  void InitializeForReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;

  // The row's value in the bucket.
  virtual ZRCurrencyNumber GetWert(ZRKostenKatAuswItem* row, ZRValuePerTimeUnitItem* bucket);
  // The row's value over the whole LV.
  virtual ZRCurrencyNumber GetCosts(ZRKostenKatAuswItem* row);

  ZRExEvalKostenKat* GetEvaluation() const { return m_evaluation; }
  ZRLVExEvalExtraction* GetTimeAxis() const { return m_axis; }
  int GetRowCount() const { return m_cursors.RowCount(); }
  int GetBucketCount() const { return m_cursors.BucketCount(); }

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRKostenKatAuswItem* RowAt(int index) const;
  ZRLVItem* Root() const;

  ZRExEvalKostenKat* m_evaluation = nullptr;
  ZRLVExEvalExtraction* m_axis = nullptr;
  // The evaluation's rows and the axis's buckets with their cursors.
  korvel::reports::CashFlowCursors m_cursors;
  bool m_ownsRows = true;
  ZRString m_name;
};
