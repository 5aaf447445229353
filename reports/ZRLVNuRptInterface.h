#pragma once
// The report data source of the bidder ranking of a subcontractor LV
// (interface 3397): a header of project and LV values and one list (3398)
// with a row per award unit and bidder of the LV root's ranking, the unit's
// own row first. Each run builds the ranking anew; the source owns it.
// The header values are read on the current row, so a ranking without rows
// prints an empty header too.

#include "platform/ZRInterface.h"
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

class ZRLVNuRptInterface : public ZRInterface {
 public:
  static constexpr unsigned kInterfaceId = 3397;
  static constexpr unsigned kRowList = 3398;

  explicit ZRLVNuRptInterface(ZRLVNachUnternehmer* lv) : m_lv(lv) {}
  ZRLVNuRptInterface(const ZRLVNuRptInterface&) = delete;
  ZRLVNuRptInterface& operator=(const ZRLVNuRptInterface&) = delete;
  ~ZRLVNuRptInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  ZRModelObject* GetBO() override;
  ZRLVNachUnternehmer* GetLV() const { return m_lv; }
  ZRRefObjectDescription* GetRefObjectDescription() override;
  void SetRefObjectDescription(ZRRefObjectDescription* description) { m_description = description; }
  void InitializeForReport() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override { m_rowIndex = 0; }
  int IsDone() override;

 private:
  int RowCount() const { return m_rows ? m_rows->GetSize() : 0; }

  unsigned m_element = 0;
  ZRRefObjectDescription* m_description = nullptr;
  ZRLVNachUnternehmer* m_lv;
  int m_rowIndex = 0;
  ZRLVExNuBieterRangfolge* m_extraction = nullptr;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  unsigned m_list = 0;
  ZRLVNuRefObjDescr* m_ownDescription = nullptr;
};
