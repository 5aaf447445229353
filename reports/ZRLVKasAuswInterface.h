#pragma once
// The report data source of the construction-performance evaluation
// (interface 7347): the LV header, the six summary objects (production
// costs, business costs, prime costs, target result, order value, other
// invoices), the cost-type rows as one list (7348), below each row the
// positions that use its cost type (21928, only with the installation switch
// for them) and below every row and summary object the buckets of the flat
// time axis (23661) with the values that fall into each.
//
// Ownership: the source deletes the evaluation it builds (which deletes the
// rows of its array) and the six summary rows it took from it, each once,
// and its time axis.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRBauLeistungItem;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVExKAS;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRModelObject;
class ZRValuePerTimeUnitItem;

// The description 7347: parameters, header values, the six summary objects, the row list.
class ZRLVKasAuswRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVKasAuswRefObjDescr();
  // Appends the row elements to an object or list; the cost-type part
  // (with the position list) only for the row list.
  static void CreateRowDescr(ZRRefObjectDescriptionItem* item, unsigned parentId, bool costTypePart);
};

class ZRLVKasAuswInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 7347;
  static constexpr unsigned kRowList = 7348;
  static constexpr unsigned kPositionList = 21928;
  static constexpr unsigned kBucketList = 23661;
  static constexpr unsigned kPrintLevel = 22351;

  explicit ZRLVKasAuswInterface(ZRLV* lv);
  ~ZRLVKasAuswInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  // The description handed in (not owned); the source's own when none was.

  void InitializeForReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  void SetValue(int value) override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;

  // The quantity of the subtotal row at the row cursor over rows of one unit
  // (LV quantities with the flag, else VA quantities); empty for mixed units.
  ZRNumber GetMengeSummeGleicheEinh(bool lvMenge);

  ZRLVExKAS* GetEvaluation() const { return m_extraction; }
  int GetRowCount() const { return m_rows ? m_rows->GetSize() : 0; }
  int GetBucketCount() const { return m_buckets ? m_buckets->GetSize() : 0; }
  int GetPositionCount() const { return m_positions.GetSize(); }

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRBauLeistungItem* RowAt(int index) const;
  ZRBauLeistungItem* CurrentRow() const;
  ZRValuePerTimeUnitItem* CurrentBucket() const;
  void FillPositions();
  void Release();
  ZRString PositionField(unsigned field, const ZRString& picture);
  ZRString BucketField(unsigned field, ZRBauLeistungItem* row, const ZRString& picture);
  ZRString RowField(unsigned field, ZRBauLeistungItem* row, const ZRString& picture);

  int m_rowCursor = 0;
  unsigned m_currentObject = 0;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  ZRBauLeistungItem* m_herstellkosten = nullptr;
  ZRBauLeistungItem* m_geschaeftskosten = nullptr;
  ZRBauLeistungItem* m_selbstkosten = nullptr;
  ZRBauLeistungItem* m_erSoll = nullptr;
  ZRBauLeistungItem* m_sonstRechnung = nullptr;
  ZRBauLeistungItem* m_auftragswert = nullptr;
  ZRLVExKAS* m_extraction = nullptr;
  int m_bucketCursor = 0;
  ZRLVExEvalExtraction* m_axis = nullptr;
  ZRPtrArray<ZRModelObject*>* m_buckets = nullptr;
  // The root and quantity type the buckets are read with, taken once per run.
  ZRLVItem* m_itlRoot = nullptr;
  unsigned char m_itlQuantityType = 0;
  bool m_firstTime = true;
  korvel::reports::BucketDaysCache m_bucketDays;
  bool m_hasPositions = false;
  int m_positionCursor = 0;
  ZRPtrArray<ZRLVLeistungsItem*> m_positions;
};
