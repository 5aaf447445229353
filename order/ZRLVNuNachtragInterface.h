#pragma once
// ZRLVNuNachtragInterface: the data interface of the supplement grid of a
// subcontractor LV. Rows are its supplement records (ZRNuNachtragItem); the
// row with the key 15510 is the total row, which sums the counted
// supplements: those of the active award unit that are not cancelled
// (0x100000, 0x400000) and pass the condition filter while the LV's item
// filter is on. It offers the supplement fields as filter attributes and
// evaluates the filter for one supplement. It only reads.
//
// Answers: 1 no value, 2 a stored value, 8 a computed value; the bit 0x20
// marks a value of a cancelled supplement.

#include "fields/ZRLVInterface.h"

class ZRLVNachUnternehmer;
class ZRLVNachtragItem;
class ZRNuNachtragItem;
class ZRNuLvDoc;
class ZRDataFilter;

class ZRLVNuNachtragInterface : public ZRLVInterface {
 public:
  enum : unsigned { TOTAL_ROW = 15510 };

  // The document object is held for the application; the interface does not use it.
  ZRLVNuNachtragInterface(ZRLVNachUnternehmer* lv, ZRNuLvDoc* doc);
  ~ZRLVNuNachtragInterface() override;

  ZRModelObject* GetBO() override;
  ZRLVNachUnternehmer* GetNuLV() const { return m_nuLv; }
  ZRNuLvDoc* GetNuLvDoc() const { return m_nuLvDoc; }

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

  bool BuildFilterList() override;
  void RemoveFilter() override;
  ZRString GetFilterName() override;
  ZRString GetFilterString() override;
  int EditFilter(void* parentWindow, void* pages) override;
  // 1 when the supplement passes the data filter (an empty filter passes
  // all); 0 without a data filter.
  virtual int IsInFilter(ZRLVNachtragItem* supplement);
  using ZRLVInterface::IsInFilter;

 protected:
  void SetFilterAttributes() override;

 private:
  // The supplement of a row, null for the total row and rows without object.
  static ZRLVNachtragItem* SupplementOf(const ZRRowId& row);
  static ZRNuNachtragItem* NuSupplementOf(const ZRRowId& row);
  // The active unit's supplements that count into the total row.
  std::vector<ZRNuNachtragItem*> Counted() const;

  ZRLVNachUnternehmer* m_nuLv = nullptr;
  ZRNuLvDoc* m_nuLvDoc = nullptr;
  ZRDataFilter* m_dataFilter = nullptr;
};
