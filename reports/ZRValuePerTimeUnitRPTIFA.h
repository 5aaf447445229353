#pragma once
// The report data source of the values per time unit (interface 23379): an
// LV's time-distributed values bucket by bucket over the nested time axis
// (list 23088: year, month, week and day buckets as the evaluation unit asks,
// the total bucket last), per bucket the direct costs, the total price and
// the total price in the contract currency, and a sub-list (23378) of the
// currencies with direct costs in the bucket: the calculation currency first,
// then every other currency with values, or none when only the calculation
// currency has values. Values are asked of the root item of the time axis.

#include <vector>

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVLeistungsItem;
class ZRValuePerTimeUnitItem;

class ZRValuePerTimeUnitRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRValuePerTimeUnitRefObjDescr();
  ZRRefObjectDescriptionItem* GetRootItem() const { return m_root; }

 private:
  ZRRefObjectDescriptionItem* m_root;
};

class ZRValuePerTimeUnitRPTIFA : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 23379;
  static constexpr unsigned kBucketList = 23088;
  static constexpr unsigned kCurrencyList = 23378;

  explicit ZRValuePerTimeUnitRPTIFA(ZRLV* lv);
  ZRValuePerTimeUnitRPTIFA(ZRLV* lv, ZRLVLeistungsItem* start);
  ~ZRValuePerTimeUnitRPTIFA() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  // The start item the source was made with (kept, not read).
  ZRLVLeistungsItem* GetStartItem() const { return m_start; }
  // The source's own description (made on first use, kept for its life).
  // Hands the description over: the source owns it from now on.
  void SetRefObjectDescription(ZRValuePerTimeUnitRefObjDescr* description) { AdoptRefObjectDescription(description); }

  void InitializeForReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;

  // Rebuilds the nested time axis from the LV.
  virtual void CreateTSAuswertungArray();
  // Rebuilds the currency list of the bucket at the cursor.
  virtual void CreateCurrencyTSAuswertungArray();
  ZRLVExEvalExtraction* GetTimeAxis() const { return m_axis; }
  const std::vector<ZRString>& GetCurrencies() const { return m_currencies; }

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  int BucketCount() const;
  ZRValuePerTimeUnitItem* CurrentBucket() const;

  unsigned m_bucketCursor = 0;
  unsigned m_currencyCursor = 0;
  ZRLVLeistungsItem* m_start = nullptr;
  ZRLVExEvalExtraction* m_axis = nullptr;
  std::vector<ZRString> m_currencies;
};
