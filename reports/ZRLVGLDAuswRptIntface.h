#pragma once
// The report data source of the GLD evaluation (interface 8714): a header of
// project, LV and GLD values and one list (8716) of evaluation rows. It works
// only while the LV has an active GLD; without one every element is skipped.
//
// The rows are the evaluation's; the source deletes those that remain once,
// before a rebuild and with itself. Rows below the deepest level the
// evaluation parameter asks for (its character 6) are dropped at the build.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRString.h"

class ZRGLDAuswertungItem;
class ZRLV;
class ZRLVGLDAuswExclusion;
class ZRModelObject;

// The description 4664: root 8714, the header values, the list 8716.
class ZRLVGLDAuswRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVGLDAuswRefObjDescr();

 private:
  ZRRefObjectDescriptionItem* m_root;
};

class ZRLVGLDAuswRptIntface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 8714;
  static constexpr unsigned kRowList = 8716;

  explicit ZRLVGLDAuswRptIntface(ZRLV* lv);
  ~ZRLVGLDAuswRptIntface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  void InitializeForReport() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override;
  int IsDone() override;
  int GetLevel() override;

  // The rows as built (null before the first build or without active GLD).
  ZRPtrArray<ZRModelObject*>* GetRows() const { return m_rows; }

 protected:
  // Drops the rows deeper than the parameter's level.
  void CheckItemLevel();

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  bool HasActiveGLD() const;
  void DeleteRows();
  ZRString ColumnValue(int switchIndex, const ZRNumber& value, const ZRString& picture) const;

  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  ZRLVGLDAuswExclusion* m_extraction = nullptr;
  ZRGLDAuswertungItem* m_current = nullptr;
  ZRString m_parameter;
};
