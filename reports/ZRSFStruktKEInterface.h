#pragma once
// The report data source of the SF structure (interface 10826): a header of
// project and LV values and one list (10840) whose rows are the priced items
// of the evaluation tree of the LV's current previous-value LV, in pre-order,
// the tree's root last.
//
// The source owns the evaluation it builds; the rows are the evaluation's
// items and own nothing. Both go at the next build and with the source.

#include <memory>
#include <vector>

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVItem;
class ZRLVVWGliederung;
class ZRModelObject;

// The description 10827: root 10826, the header values, the list 10840.
class ZRSFStruktKERefObjDescr : public ZRRefObjectDescription {
 public:
  ZRSFStruktKERefObjDescr();
};

class ZRSFStruktKEInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 10826;
  static constexpr unsigned kRowList = 10840;

  explicit ZRSFStruktKEInterface(ZRLV* lv);
  ~ZRSFStruktKEInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }

  void InitializeForReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void ResetSequenceId() { m_listMode = 0; }

  // The rows of the last build, in list order.
  const std::vector<ZRLVItem*>& GetRows() const { return m_rows; }

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRString RowValue(ZRLVItem* row, const ZRString& picture) const;

  unsigned m_listMode = 0;
  std::vector<ZRLVItem*> m_rows;
  ZRLVItem* m_current = nullptr;
  std::unique_ptr<ZRLVVWGliederung> m_evaluation;
};
