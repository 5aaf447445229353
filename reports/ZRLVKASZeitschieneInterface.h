#pragma once
// The report data source of the award-factor time line (interface 23088):
// the award-factor evaluation per cost type (header, the LV sum object 4801,
// the cost-type rows 7348) and below each row its time line (list 23088):
// the buckets of the LV's nested time axis with the costs and KAS
// quantities of the row's cost type in each, walked by ZRTSKasIter.
//
// Ownership: the evaluation owns its rows and LV sum row. Every run makes an
// evaluation of its own, which the source deletes (a handed-over one stays
// its caller's), and the source deletes the current time line. The time line
// below the LV sum object is that of the LV sum row, so an LV without rows
// never raises there.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRString.h"

class ZRKasVFAuswItem;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVExNF;
class ZRModelObject;
template <class T>
class ZRPtrArray;

// The time line of one award-factor row: the buckets of a nested time axis
// over the LV, made for the row's cost type and type, with its values.
class ZRTSKasIter {
 public:
  ZRTSKasIter(ZRLV* lv, ZRKasVFAuswItem* row);
  ZRTSKasIter(const ZRTSKasIter&) = delete;
  ZRTSKasIter& operator=(const ZRTSKasIter&) = delete;
  virtual ~ZRTSKasIter();

  virtual ZRString GetValue(const ZRString& picture);
  virtual void Next() { ++m_cursor; }
  virtual void Reset() { m_cursor = 0; }
  virtual int IsDone();
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned elementId) {
    m_fieldId = elementId;
    return 1;
  }

  ZRLVExEvalExtraction* GetTimeAxis() const { return m_axis; }

 private:
  ZRLVExEvalExtraction* m_axis;
  int m_cursor = 0;
  unsigned m_fieldId = 0;
  korvel::reports::BucketDaysCache m_bucketDays;
};

// The description 23088 (root 8221, reference object 7346).
class ZRLVKasZSRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVKasZSRefObjDescr();
  // The row elements of the sum object or the row list, the time line last.
  static void CreateElementDescr(ZRRefObjectDescriptionItem* item, unsigned parentId, bool rowList);
  // The values of a time line.
  static void CreateTSKasDescr(ZRRefObjectDescriptionItem* item);
};

class ZRLVKASZeitschieneInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 23088;
  static constexpr unsigned kSumObject = 4801;
  static constexpr unsigned kRowList = 7348;
  static constexpr unsigned kTimeLine = 23088;
  static constexpr unsigned kPrintLevel = 22601;

  ZRLVKASZeitschieneInterface() : ZRLVKASZeitschieneInterface(nullptr) {}
  explicit ZRLVKASZeitschieneInterface(ZRLV* lv) : ZRLVReportSource(lv) {}
  // From handed-over parts: the rows are not the source's.
  ZRLVKASZeitschieneInterface(const ZRString& name, ZRLV* lv, ZRLVExNF* extraction, ZRPtrArray<ZRModelObject*>* rows);
  ~ZRLVKASZeitschieneInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }

  void InitializeForReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  void SetValue(int value) override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;

  ZRLVExNF* GetEvaluation() const { return m_extraction; }
  ZRTSKasIter* GetTimeLine() const { return m_timeLine; }
  int GetRowCount() const;

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRKasVFAuswItem* RowAt(int index) const;

  int m_rowCursor = 0;
  bool m_handedOver = false;
  ZRLVExNF* m_extraction = nullptr;
  ZRLVExNF* m_ownExtraction = nullptr;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  ZRKasVFAuswItem* m_lvSumRow = nullptr;
  ZRString m_name;
  ZRTSKasIter* m_timeLine = nullptr;
};
