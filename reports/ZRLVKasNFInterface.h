#pragma once
// The report data source of the award-factor evaluation (interface 8221):
// the LV header and evaluation settings, the LV sum object (4801), the
// cost-type rows as one list (7348), and below the sum object and every row
// the buckets of the flat time axis (23661) with the values that fall into
// each. A source is made over an LV, or from parts its caller already holds
// (an extraction, its rows, a time axis, a bucket array) to print them.
//
// Ownership: the award-factor evaluation owns its rows and its LV sum row,
// so the source deletes none of them; it deletes the evaluation it made
// itself (never a handed-over one) and always the time axis, a handed-over
// one included.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRString.h"

class ZRKasVFAuswItem;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVExNF;
class ZRLVItem;
class ZRModelObject;
class ZRValuePerTimeUnitItem;
template <class T>
class ZRPtrArray;

// The description 8221 (reference object 7346).
class ZRLVKasNFRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVKasNFRefObjDescr();
  // Appends the row elements to the sum object (rowsOnly false) or the row list.
  static void CreateRowDescr(ZRRefObjectDescriptionItem* item, unsigned parentId, bool rowList);
};

class ZRLVKasNFInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 8221;
  static constexpr unsigned kSumObject = 4801;
  static constexpr unsigned kRowList = 7348;
  static constexpr unsigned kBucketList = 23661;
  static constexpr unsigned kPrintLevel = 22351;

  ZRLVKasNFInterface() : ZRLVKasNFInterface(nullptr) {}
  explicit ZRLVKasNFInterface(ZRLV* lv);
  // From handed-over parts: none of the rows is the source's; the time axis is.
  ZRLVKasNFInterface(const ZRString& name, ZRLV* lv, ZRLVExNF* extraction, ZRPtrArray<ZRModelObject*>* rows,
                     ZRLVExEvalExtraction* axis, ZRPtrArray<ZRModelObject*>* buckets, ZRLVItem* root,
                     unsigned char quantityType);
  ~ZRLVKasNFInterface() override;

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
  int GetRowCount() const;
  int GetBucketCount() const;

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRKasVFAuswItem* RowAt(int index) const;
  ZRValuePerTimeUnitItem* CurrentBucket() const;
  ZRString BucketField(unsigned field, ZRKasVFAuswItem* row, const ZRString& picture);

  unsigned m_currentObject = 0;
  int m_rowCursor = 0;
  ZRLVExNF* m_extraction = nullptr;
  bool m_ownsExtraction = false;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  ZRKasVFAuswItem* m_lvSumRow = nullptr;
  ZRString m_name;
  int m_bucketCursor = 0;
  ZRLVExEvalExtraction* m_axis = nullptr;
  ZRPtrArray<ZRModelObject*>* m_buckets = nullptr;
  bool m_handedOver = false;
  korvel::reports::BucketDaysCache m_bucketDays;
  ZRLVItem* m_root = nullptr;
  unsigned char m_quantityType = 0;
};

namespace korvel::reports {

// The fields of an award-factor row both award-factor sources print
// (2793, 4729, 4782, 4784, 4798, 4904, 5054, 5232, 5388, 5538, 7147, 7792,
// 9426, 15425-15428, 19929, 20870, 21574, 23788, 23826); false for another id.
bool KasNFRowField(ZRLV* lv, ZRKasVFAuswItem* row, unsigned field, const ZRString& picture, ZRString& text);

// The print-level choice: text 22352, then the levels 1 to the deepest in
// use (or the deepest down to 1), each followed by a tab.
ZRString KasPrintLevelChoice(ZRLV& lv, bool descending);

}  // namespace korvel::reports
