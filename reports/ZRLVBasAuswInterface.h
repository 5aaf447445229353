#pragma once
// The report data source of the hour-type evaluation (interface 7346): the
// LV header, the LV total and four totals of hour-type kinds as single
// objects, and the hour-type rows as one list (7348). Each run builds the
// evaluation anew; the source deletes the rows and the evaluation, once.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRString.h"

class ZRBasAuswItem;
class ZRLV;
class ZRLVExBAS;
class ZRModelObject;

// The description 7346: root, header fields, the totals 4801 and 5875-5878, the list 7348.
class ZRLVBasAuswRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVBasAuswRefObjDescr();
};

class ZRLVBasAuswInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 7346;
  static constexpr unsigned kRowList = 7348;

  explicit ZRLVBasAuswInterface(ZRLV* lv);
  ~ZRLVBasAuswInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  // The description handed in (not owned); the source's own when none was.
  void InitializeForReport() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override;
  int IsDone() override;

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  // The row of the current object (null for none); raises past the list's end.
  ZRBasAuswItem* CurrentRow() const;
  void Release();

  unsigned m_fieldId = 0;
  unsigned m_objectId = 0;
  unsigned m_index = 0;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  ZRBasAuswItem* m_summeN = nullptr;
  ZRBasAuswItem* m_summeZ = nullptr;
  ZRBasAuswItem* m_summeM = nullptr;
  ZRBasAuswItem* m_summeS = nullptr;
  ZRBasAuswItem* m_summeLV = nullptr;
  ZRLVExBAS* m_extraction = nullptr;
};
