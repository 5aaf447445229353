#pragma once
// The report data source of the bidder ranking of a subcontractor LV
// (interface 3397): a header of project and LV values and one list (3398)
// with a row per award unit and bidder of the LV root's ranking, the unit's
// own row first. Each run builds the ranking anew; the source owns it.
// The header values are read on the current row, so a ranking without rows
// prints an empty header too.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRLVExNuBieterRangfolge;
class ZRLVNachUnternehmer;
class ZRModelObject;

// The description of the bidder ranking (reference object 3396, root 2415).
class ZRLVNuRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVNuRefObjDescr();
  ZRRefObjectDescriptionItem* GetRootItem() const { return m_root; }

 private:
  ZRRefObjectDescriptionItem* m_root = nullptr;
};

class ZRLVNuRptInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 3397;
  static constexpr unsigned kRowList = 3398;

  explicit ZRLVNuRptInterface(ZRLVNachUnternehmer* lv);
  ZRLVNuRptInterface(const ZRLVNuRptInterface&) = delete;
  ZRLVNuRptInterface& operator=(const ZRLVNuRptInterface&) = delete;
  ~ZRLVNuRptInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  ZRLVNachUnternehmer* GetLV() const { return m_nu; }
  void InitializeForReport() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override { m_rowIndex = 0; }
  int IsDone() override;

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  int RowCount() const { return m_rows ? m_rows->GetSize() : 0; }

  unsigned m_element = 0;
  ZRLVNachUnternehmer* m_nu;  // the LV, as the subcontractor LV it is
  int m_rowIndex = 0;
  ZRLVExNuBieterRangfolge* m_extraction = nullptr;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  unsigned m_list = 0;
};
