#pragma once
// ZRLVNachtragInterface: the data interface of the supplement grid of an
// order LV. Rows are supplement records; the row with the key 15510 is the
// total row, which sums the counted supplements (open, and inside the
// condition filter while the LV's item filter is on). It offers the
// supplement fields as filter attributes and evaluates the filter for one
// supplement. It only reads: values change through the record's setters.
//
// Answers: 1 no value, 2 a stored value, 8 a computed value; the bit 0x20
// marks a value of a supplement that is not open.

#include "fields/ZRLVInterface.h"

class ZRLVAuftrag;
class ZRLVNachtragItem;
class ZRDataFilter;

class ZRLVNachtragInterface : public ZRLVInterface {
 public:
  enum : unsigned { TOTAL_ROW = 15510 };

  ZRLVNachtragInterface();
  explicit ZRLVNachtragInterface(ZRLVAuftrag* lv);
  ~ZRLVNachtragInterface() override;

  unsigned GetInterfaceId() override { return 13958; }
  ZRModelObject* GetBO() override;
  ZRLVAuftrag* GetLV() const { return m_lv; }

  // Every field of this grid is one of the typed reads below; the rest answer 1.
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRModelObject*& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, int& out);
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate& out) override;
  // Texts whole (fullText true) or as the grid shows them.
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString& out, bool fullText);
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString& out) override {
    return GetFieldValue(row, fieldId, out, false);
  }
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out) override;
  using ZRLVInterface::GetFieldValue;

  // The date on which the supplement reached status 4096 or a later one.
  static ZRDate GetDatumEing(ZRLVNachtragItem* supplement);

  bool BuildFilterList() override;
  void RemoveFilter() override;
  ZRString GetFilterName() override;
  ZRString GetFilterString() override;
  int EditFilter(void* parentWindow, void* pages) override;
  // 1 when the supplement passes the data filter (an empty filter passes all);
  // 0 without a data filter.
  virtual int IsInFilter(ZRLVNachtragItem* supplement);
  using ZRLVInterface::IsInFilter;

  // The report protocol: forwarded to a report source when one is set,
  // neutral answers without one. The interface owns the source it is given.
  void SetReportSource(ZRInterface* source);
  ZRInterface* GetReportSource() const { return m_reportSource; }
  // Not owned.
  void SetRefObjectDescription(ZRRefObjectDescription* d) { m_refObjectDescription = d; }
  ZRRefObjectDescription* GetRefObjectDescription() override { return m_refObjectDescription; }
  void InitializeForReport() override;
  void AfterGenerateReport() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void SetValue(int value) override;
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override;
  int IsDone() override;
  int GetLevel() override;

 protected:
  void SetFilterAttributes() override;

 private:
  // The supplement of a row, null for the total row and rows without object.
  static ZRLVNachtragItem* SupplementOf(const ZRRowId& row);
  bool IsCounted(ZRLVNachtragItem* n) const;

  ZRLVAuftrag* m_lv = nullptr;
  ZRDataFilter* m_dataFilter = nullptr;
  ZRRefObjectDescription* m_refObjectDescription = nullptr;
  ZRInterface* m_reportSource = nullptr;
};
