#pragma once
// ZRLVVWGeraeteAuswInterface: the report data source of the equipment
// evaluation of previous values (interface 16556): it builds the equipment
// extraction over the LV's tree and hands its rows to the report engine, one
// row per step of list 7348, a field per element id. Its description is
// ZRLVVWGeraeteAuswRefObjDescr.
//
// The source owns its extraction (which owns the rows); a new
// InitializeForReport releases the extraction of the run before. The
// description is the caller's (SetRefObjectDescription), never owned.

#include <memory>

#include "platform/ZRInterface.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRPtrArray.h"

class ZRLV;
class ZRLVExGeraete;
class ZRLVVWGeraeteAuswItem;

// The report's object tree: the root 16556, the list 7348 of the rows and its fields.
class ZRLVVWGeraeteAuswRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVVWGeraeteAuswRefObjDescr();

  ZRRefObjectDescriptionItem* GetRoot() const { return m_root; }

 private:
  ZRRefObjectDescriptionItem* m_root = nullptr;
};

class ZRLVVWGeraeteAuswInterface : public ZRInterface {
 public:
  static constexpr unsigned kInterfaceId = 16556;
  static constexpr unsigned kRowList = 7348;

  explicit ZRLVVWGeraeteAuswInterface(ZRLV* lv);
  ~ZRLVVWGeraeteAuswInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  ZRModelObject* GetBO() override;
  ZRRefObjectDescription* GetRefObjectDescription() override { return m_description; }
  void SetRefObjectDescription(ZRRefObjectDescription* description) { m_description = description; }
  ZRLV* GetLV() const { return m_lv; }

  // Builds the rows anew; the rows of an earlier run go with their extraction.
  void InitializeForReport() override;
  // The text of the selected field of the current row in the picture.
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Next() override { ++m_rowIndex; }
  void Reset() override { m_rowIndex = 0; }
  int IsDone() override { return m_rowIndex >= RowCount() ? 1 : 0; }
  void GotoParent(unsigned elementId) override { m_currentElement = elementId; }
  // 1 and the element selected while the current row exists, else 0.
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;

 private:
  int RowCount() const;
  ZRLVVWGeraeteAuswItem* CurrentRow() const;

  ZRLV* m_lv;
  ZRRefObjectDescription* m_description = nullptr;
  std::unique_ptr<ZRLVExGeraete> m_extraction;
};
