#pragma once
// ZRLVNUInterface: the field interface of a subcontractor LV. It reads and
// writes what the LV field interface does and adds the subcontractor's own:
// the award values of its items, one block of columns per bidder of the
// active award unit, the bidder rows with their dates, and its filter.
//
// A row is an item of the LV (key 0, or a summary-row key on the root), an
// award approach (ZRVergabeAnsatzAdapter), a bidder, an award unit, or no object (the award-unit caption, key 6389).
// Field ids are classified by two pure functions: IsNuFieldId (the award
// values of an item) and BieterNumFromFieldId (the bidder of a per-bidder
// column, -1 for none). The interface keeps no state between calls: every
// call asks the LV for its active award unit afresh.
//
// Answers of the getters: 1 no value, 2 stored, 8 computed, +0x20 shown in
// brackets, +4 a unit-price alignment. Setters answer 0 (accepted, also when
// nothing changes) or 2 (refused: a lock or missing permission, a rule).

#include "fields/ZRLVInterface.h"

class ZRLVNachUnternehmer;
class ZRLVNuLeistungsItem;
class ZRVergabeAnsatz;
class ZRVergabeBieter;
class ZRVergabeEinheit;
class ZRVergabeAnsatzAdapter;

// The caption row of the award units (a row without object).
inline constexpr std::uintptr_t ROWKEY_VERGABEEINHEIT_CAPTION = 6389;

class ZRLVNUInterface : public ZRLVInterface {
 public:
  // The base's construction, then the subcontractor's filter.
  explicit ZRLVNUInterface(ZRLV* lv);
  ~ZRLVNUInterface() override;

  // ---- values by row and field id ----------------------------------------------------------------
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRModelObject*& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber& out) override;
  int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString& out) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRModelObject* value) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber value) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber value) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate value) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber value) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber value) override;
  CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString value) override;

  // ---- the filter ----------------------------------------------------------------------------------
  // No dialog: 0.
  int EditFilter(void* parentWindow, void* pages) override;
  // The attributes of the subcontractor LV, with one group per bidder of the active award unit.
  void InitFilter() override;
  void SetFilterAttributes() override;
  // An NU position the outlier option rejects is not in the filter; with
  // the outlier filter on, groups and text positions never are.
  int IsInFilter(ZRLVItem* item, ZRLVItem* second, void* hash) override;
  // The bidder's rank as text: 8, or 1 (text unchanged) without rank.
  virtual int GetBieterRangString(ZRVergabeAnsatzAdapter* adapter, ZRString& text);
  // Rebuilds the filter attributes after the active award unit changed; 1.
  virtual int UpdateFilter();

  // ---- values of one item, and of one item for one bidder ------------------------------------------
  // The row is an item row (its key: 0 or a summary-row key of the root).
  // The award values of an item (the ids IsNuFieldId accepts).
  int GetNuWert(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out);
  int GetNuWert(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out);
  int GetNuWert(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out);
  int GetNuWert(const ZRRowId& row, unsigned fieldId, ZRNumber& out);
  CheckDataType SetNuWert(const ZRRowId& row, unsigned fieldId, const ZRFormulaCurrencyNumber& value);
  CheckDataType SetNuWert(const ZRRowId& row, unsigned fieldId, const ZRFormulaNumber& value);
  // The values of a per-bidder column of an item.
  int GetNuBieterWert(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out);
  int GetNuBieterWert(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out);
  int GetNuBieterWert(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out);
  int GetNuBieterWert(const ZRRowId& row, unsigned fieldId, ZRNumber& out);
  int GetNuBieterWert(const ZRRowId& row, unsigned fieldId, ZRString& out);
  CheckDataType SetNuBieterWert(const ZRRowId& row, unsigned fieldId, const ZRFormulaCurrencyNumber& value);
  CheckDataType SetNuBieterWert(const ZRRowId& row, unsigned fieldId, const ZRFormulaNumber& value);
  CheckDataType SetNuBieterWert(const ZRRowId& row, unsigned fieldId, const ZRString& value);

  // The item's award approach for the active unit's award bidder; with
  // `create` one is made when there is none. Null for an item that is no
  // subcontractor item, without active unit or without award bidder.
  ZRVergabeAnsatz* GetVergabeBieterAnsatz(ZRLVLeistungsItem* item, bool create);

  // ---- classification of field ids ------------------------------------------------------------------
  // 1 for the award values of an item, else 0.
  static int IsNuFieldId(unsigned fieldId);
  // The bidder number of a per-bidder column (0 to 48 as the grid numbers
  // its bidders, 99 the awarded bidder), -1 for any other id.
  static int BieterNumFromFieldId(unsigned fieldId);

 protected:
  // The subcontractor LV, null for an interface of another LV.
  ZRLVNachUnternehmer* NuLV() const;
  // The LV's active award unit, null without.
  ZRVergabeEinheit* ActiveUnit() const;
  unsigned char QT() const;
  // The write actions of an item: 5674 for it and for its variant partner.
  void FireWriteActions(ZRLVLeistungsItem& item);

 private:
  int GetDateOfBidder(ZRVergabeBieter& bidder, unsigned fieldId, ZRDate& out);
  // Item fields served here before the routes of the award values (set
  // `handled` when served).
  int GetItemNumber(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out, bool& handled);
  int GetItemCurrency(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaCurrencyNumber& out,
                      bool& handled);
  int GetItemText(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRString& out, bool& handled);
  CheckDataType SetItemNumber(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, const ZRFormulaNumber& value,
                              bool& handled);
  CheckDataType SetItemCurrency(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id,
                                const ZRFormulaCurrencyNumber& value, bool& handled);
  // Rows of approaches, bidders, units and addresses.
  int GetApproachNumber(ZRVergabeAnsatzAdapter& a, unsigned id, ZRFormulaNumber& out, bool& handled);
  int GetApproachCurrency(ZRVergabeAnsatzAdapter& a, unsigned id, ZRFormulaCurrencyNumber& out, bool& handled);
  int GetRowText(ZRModelObject& object, unsigned id, ZRString& out, bool& handled);
  CheckDataType SetApproachNumber(ZRVergabeAnsatzAdapter& a, unsigned id, const ZRFormulaNumber& value,
                                  bool& handled);
  CheckDataType SetApproachCurrency(ZRVergabeAnsatzAdapter& a, unsigned id, const ZRFormulaCurrencyNumber& value,
                                    bool& handled);
  CheckDataType SetRowText(ZRModelObject& object, unsigned id, const ZRString& value, bool& handled);
};
