#pragma once
// The field-interface objects of an LV: value access by row and field id for
// grids, reports and filters. The LV makes one on first use
// (ZRLV::CreateInterfaceObjects): a ZRLVNUInterface in a subcontractor LV, a
// ZRLVInterface otherwise, and deletes it with itself.
//
// A row is a service item (key 0, a breakdown leaf while a GLD is active, or a
// comparison key), a cost-estimate view row, a base-data record or, without
// object, a header row named by its key. Reads answer a status (1 no value,
// 2 own, 4 taken from elsewhere, 8 computed, 16 unmarked default, 32 computed
// and shown in brackets) and never throw; writes validate, apply and fire the
// events that make the LV recalculate, and answer 0 (accepted) or 1, 2
// (refused). Field ids that need no logic of their own map to one getter and
// setter of the row's class through fourteen process-wide dictionaries, filled
// once on the first construction and never changed afterwards.

#include <cstdint>
#include <vector>

#include "platform/ZRInterface.h"
#include "support/ZRDictionary.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRString.h"

class ZRLV;
class ZRDataFilter;
class ZRLVReportInterface;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVKasViewItem;
class ZRLVKostenAnsatzItem;
class ZRLVBasisdatenIpd;
class ZRKostenart;
class ZRGLD;
class ZRGLDItem;
class ZRGLDPosItem;

// Action ids the field interface fires beyond those of the LV.
inline constexpr unsigned ACTION_ITEM_VALUE_CHANGED = 5047;
inline constexpr unsigned ACTION_VORWERT_CHANGED = 7440;
inline constexpr unsigned ACTION_FIELD_PRICE_CHANGED = 10988;
inline constexpr unsigned ACTION_KAS_VALUE_CHANGED = 5109;
inline constexpr unsigned ACTION_VORWERT_REMOVE = 12466;
inline constexpr unsigned ACTION_VORWERT_BEFORE_ASSIGN = 4171;
inline constexpr unsigned ACTION_VORWERT_AFTER_ASSIGN = 4924;
inline constexpr unsigned ACTION_KURZTEXT_CHANGED = 22713;
inline constexpr unsigned ACTION_MATERIAL_CHANGED = 12460;
inline constexpr unsigned ACTION_OZ_CHANGED_ERLOES = 8083;
inline constexpr unsigned ACTION_OZ_CHANGED_NU = 8084;

// Row keys of service-item rows that select a comparison with the item's source.
inline constexpr std::uintptr_t ROWKEY_VERGLEICH_WERT = 20582;
inline constexpr std::uintptr_t ROWKEY_VERGLEICH_DIFF = 20583;
inline constexpr std::uintptr_t ROWKEY_VERGLEICH_PROZENT = 20584;

// The dictionary entries: getter and setter of the row's class (either may be
// missing). The members are reached through small functions, so a getter
// whose item operation takes arguments or lives on a kind still fits.
struct NumberActionItem {
  ZRNumber (*get)(ZRLVLeistungsItem&);
  void (*set)(ZRLVLeistungsItem&, const ZRNumber&);
  bool operator==(const NumberActionItem&) const = default;
};
struct FormulaNumberActionItem {
  ZRFormulaNumber (*get)(ZRLVLeistungsItem&);
  void (*set)(ZRLVLeistungsItem&, const ZRFormulaNumber&);
  bool operator==(const FormulaNumberActionItem&) const = default;
};
struct ExtNumberActionItem {
  ZRExtendedNumber (*get)(ZRLVLeistungsItem&, int, unsigned char);
  bool operator==(const ExtNumberActionItem&) const = default;
};
struct ExtNumber2ActionItem {
  ZRExtendedNumber (*get)(ZRLVLeistungsItem&);
  bool operator==(const ExtNumber2ActionItem&) const = default;
};
struct StringActionItem {
  ZRString (*get)(ZRLVLeistungsItem&);
  void (*set)(ZRLVLeistungsItem&, const ZRString&);
  bool operator==(const StringActionItem&) const = default;
};
struct VoidPtrCObjectActionItem {
  ZRModelObject* (*get)(ZRLVLeistungsItem&);
  void (*set)(ZRLVLeistungsItem&, ZRModelObject*);
  bool operator==(const VoidPtrCObjectActionItem&) const = default;
};
struct ExtNumberActionKasViewItem {
  ZRExtendedNumber (*get)(const ZRLVKasViewItem&);
  bool operator==(const ExtNumberActionKasViewItem&) const = default;
};
struct FormulaExtNumberActionKasViewItem {
  ZRFormulaExtendedNumber (*get)(const ZRLVKasViewItem&);
  bool operator==(const FormulaExtNumberActionKasViewItem&) const = default;
};
struct StringActionKasViewItem {
  ZRString (*get)(const ZRLVKasViewItem&);
  bool operator==(const StringActionKasViewItem&) const = default;
};
struct VoidPtrCObjectActionKasViewItem {
  ZRModelObject* (*get)(const ZRLVKasViewItem&);
  bool operator==(const VoidPtrCObjectActionKasViewItem&) const = default;
};
struct NumberActionBasisdatenIpd {
  ZRNumber (*get)(ZRLVBasisdatenIpd&);
  void (*set)(ZRLVBasisdatenIpd&, const ZRNumber&);
  bool operator==(const NumberActionBasisdatenIpd&) const = default;
};
struct FormulaNumberActionBasisdatenIpd {
  ZRFormulaNumber (*get)(ZRLVBasisdatenIpd&);
  void (*set)(ZRLVBasisdatenIpd&, const ZRFormulaNumber&);
  bool operator==(const FormulaNumberActionBasisdatenIpd&) const = default;
};
struct StringActionBasisdatenIpd {
  ZRString (*get)(ZRLVBasisdatenIpd&);
  void (*set)(ZRLVBasisdatenIpd&, const ZRString&);
  bool operator==(const StringActionBasisdatenIpd&) const = default;
};
struct VoidPtrCObjectActionBasisdatenIpd {
  ZRModelObject* (*get)(ZRLVBasisdatenIpd&);
  void (*set)(ZRLVBasisdatenIpd&, ZRModelObject*);
  bool operator==(const VoidPtrCObjectActionBasisdatenIpd&) const = default;
};

class ZRLVInterface : public ZRInterface {
 public:
  template <class Entry>
  using Dictionary = ZRDictionary<unsigned, Entry>;

  ZRLVInterface();
  explicit ZRLVInterface(ZRLV* lv);
  ~ZRLVInterface() override;

  // ---- values by row and field id ---------------------------------------------------
  // Reads empty the output first. Dates go to the base unchanged; plain
  // numbers and currency numbers go through the formula forms of this class.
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

  unsigned GetInterfaceId() override { return 4657; }
  ZRModelObject* GetBO() override;
  ZRLV* GetLV() const { return m_lv; }
  ZRRefObjectDescription* GetRefObjectDescription() override { return m_refObjectDescription; }
  ZRLVReportInterface* GetReportInterface() const { return m_reportInterface; }

  // ---- the report protocol, forwarded to the report data source ------------------------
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

  // ---- links of an item -----------------------------------------------------------------
  // 1 when the item has a cost estimate of its own.
  int CheckKASVerknuepfung(ZRLVLeistungsItem* item);
  // 1 when one of the LV's GLD systems holds the item.
  int CheckGLDSYSVerknuepfung(ZRLVLeistungsItem* item);
  // The cost type and the main cost type at an index of the LV's cost structure.
  ZRKostenart* GetKartPtr(int index);
  ZRKostenart* GetHKartPtr(int index);

  // ---- the item filter -------------------------------------------------------------------
  virtual bool BuildFilterList();
  virtual void InitFilter();
  virtual int EditFilter(void* parentWindow, void* pages);
  virtual void RemoveFilter();
  virtual ZRString GetFilterName();
  virtual ZRString GetFilterString();
  virtual int IsInFilter(ZRLVItem* item, ZRLVItem* second, void* hash);
  virtual int FindItemInFilterKern(ZRLVItem* item, ZRLVItem* second, void* hash, int& found);
  // The cost-estimate lines of the item: each main line followed by its sub-lines (a new
  // array the caller deletes), null without lines.
  ZRPtrArray<ZRLVItem*>* GetKASFilterArray(ZRLVLeistungsItem* item);
  // The filter applied to the recipe lines of a cost-estimate line of the item: 1 when
  // one of them matches (they are marked as they match).
  int IsInRezeptFilter(ZRLVKostenAnsatzItem* line, ZRLVItem* item);
  // The conditions with two arguments: 1 when the item is connected to the group with
  // the key in the first GLD system of exactly that name, and 1 when the LV's time
  // schedule has exactly that name and the item's task exactly that identifying text.
  int IsGLDCondition(ZRLVItem* item, ZRString gldName, ZRString key);
  int IsTSCondition(ZRLVItem* item, ZRString scheduleName, ZRString taskText);

  // ---- the dictionaries (process-wide, read-only after the first construction) ----------
  static const Dictionary<NumberActionItem>& GetNumberDictItem() { return m_numberDictItem; }
  static const Dictionary<FormulaNumberActionItem>& GetFormulaNumberDictItem() { return m_formulaNumberDictItem; }
  static const Dictionary<ExtNumberActionItem>& GetExtNumberDictItem() { return m_extNumberDictItem; }
  static const Dictionary<ExtNumber2ActionItem>& GetExtNumber2DictItem() { return m_extNumber2DictItem; }
  static const Dictionary<StringActionItem>& GetStringDictItem() { return m_stringDictItem; }
  static const Dictionary<VoidPtrCObjectActionItem>& GetVoidPtrCObjectDictItem() { return m_voidPtrCObjectDictItem; }
  static const Dictionary<ExtNumberActionKasViewItem>& GetExtNumberDictKasViewItem() {
    return m_extNumberDictKasViewIten;
  }
  static const Dictionary<FormulaExtNumberActionKasViewItem>& GetFormulaExtNumberDictKasViewItem() {
    return m_formulaExtNumberDictKasViewIten;
  }
  static const Dictionary<StringActionKasViewItem>& GetStringDictKasViewItem() { return m_stringDictKasViewIten; }
  static const Dictionary<VoidPtrCObjectActionKasViewItem>& GetVoidPtrCObjectDictKasViewItem() {
    return m_voidPtrCObjectDictKasViewItem;
  }
  static const Dictionary<NumberActionBasisdatenIpd>& GetNumberDictBasisIpd() { return m_numberDictBasisIpd; }
  static const Dictionary<FormulaNumberActionBasisdatenIpd>& GetFormulaNumberDictBasisIpd() {
    return m_formulaNumberDictBasisIpd;
  }
  static const Dictionary<StringActionBasisdatenIpd>& GetStringDictBasisIpd() { return m_stringDictBasisIpd; }
  static const Dictionary<VoidPtrCObjectActionBasisdatenIpd>& GetVoidPtrCObjectDictBasisIpd() {
    return m_voidPtrCObjectDictBasisIpd;
  }
  static int IsInitDone() { return m_initDone; }
  // Connects the item to the group of GLD system id - 49000 with the key
  // (the breakdown key of the multi-edit goes this way too).
  CheckDataType SetGldFieldValue(ZRLVLeistungsItem* item, unsigned fieldId, ZRString key);

 protected:
  virtual void SetFilterAttributes();

  // The item and its service item may be changed (permissions and object locks).
  static bool MayChange(ZRLVLeistungsItem& item);
  // Fires the action for the LV as source.
  void Fire(unsigned id, long parameter, void* data);
  // The filter object of the interface (null for an interface without LV).
  ZRDataFilter* GetDataFilter() const { return m_dataFilter; }
  // Fires the action for the item's variant position, or for the base
  // position of a variant.
  void FireForVariantPartner(ZRLVLeistungsItem& item, unsigned id);

  // ---- values per main cost type (columns 47000 + i and 53000 + i) ----------------------
  void GetKostAnsatzWert(ZRRowId row, ZRNumber& out, int index);
  void GetKostAnsatzMenge(ZRRowId row, ZRNumber& out, int index);
  CheckDataType SetKostAnsatz(ZRRowId row, ZRNumber value, int index, int isQuantity, int isHours);

  static void InitNumberItemDictionary(Dictionary<NumberActionItem>& dict);
  static void InitFormulaNumberItemDictionary(Dictionary<FormulaNumberActionItem>& dict);
  static void InitExtNumberItemDictionary(Dictionary<ExtNumberActionItem>& dict);
  static void InitExtNumber2ItemDictionary(Dictionary<ExtNumber2ActionItem>& dict);
  static void InitStringItemDictionary(Dictionary<StringActionItem>& dict);
  static void InitVoidPtrCObjectItemDictionary(Dictionary<VoidPtrCObjectActionItem>& dict);
  static void InitExtNumberKasViewItemDictionary(Dictionary<ExtNumberActionKasViewItem>& dict);
  static void InitFormulaExtNumberKasViewItemDictionary(Dictionary<FormulaExtNumberActionKasViewItem>& dict);
  static void InitStringKasViewItemDictionary(Dictionary<StringActionKasViewItem>& dict);
  static void InitVoidPtrCObjectKasViewItemDictionary(Dictionary<VoidPtrCObjectActionKasViewItem>& dict);
  static void InitNumberBasisIpdDictionary(Dictionary<NumberActionBasisdatenIpd>& dict);
  static void InitFormulaNumberBasisIpdDictionary(Dictionary<FormulaNumberActionBasisdatenIpd>& dict);
  static void InitStringBasisIpdDictionary(Dictionary<StringActionBasisdatenIpd>& dict);
  static void InitVoidPtrCObjectBasisIpdDictionary(Dictionary<VoidPtrCObjectActionBasisdatenIpd>& dict);

 private:
  static void InitDictionaries();

  // The typed operations by row kind (each answers as the public operation).
  int GetNumberOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out);
  int GetNumberSpecial(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out,
                       bool& handled);
  int GetNumberOfComparison(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out,
                            bool& handled);
  int GetNumberOfViewRow(ZRLVKasViewItem& viewRow, unsigned id, ZRFormulaNumber& out);
  int GetNumberOfBasisdaten(const ZRRowId& row, ZRLVBasisdatenIpd& record, unsigned id, ZRFormulaNumber& out);
  CheckDataType SetNumberOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber value);
  void FireNumberWriteEvents(ZRLVLeistungsItem& item, unsigned id);
  int GetTextOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRString& out);
  int GetTextOfHeader(std::uintptr_t key, unsigned id, ZRString& out);
  int GetTextOfViewRow(const ZRRowId& row, ZRLVKasViewItem& viewRow, unsigned id, ZRString& out);
  CheckDataType SetTextOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, const ZRString& text);
  CheckDataType SetOrdnungsZahl(ZRLVLeistungsItem& item, ZRString text);
  CheckDataType SetVorwertOz(ZRLVLeistungsItem& item, unsigned id, const ZRString& text);
  int GetCurrencyOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaCurrencyNumber& out);
  int GetCurrencyOfViewRow(ZRLVKasViewItem& viewRow, unsigned id, ZRFormulaCurrencyNumber& out);
  void SetCurrencyOfItem(ZRLVLeistungsItem& item, unsigned id, const ZRFormulaCurrencyNumber& value);

  // Helpers of the rows.
  bool IsGLDMode();
  bool IsKind3CostType3();
  // The breakdown leaf of the row in GLD mode, else null.
  ZRGLDPosItem* LeafOf(const ZRRowId& row);
  // The GLD system of an index, null when the LV has none there.
  ZRGLD* GldSystemAt(int index);
  // The previous-value LV of an index, null when the LV has none there.
  ZRLV* VorwertLVAt(int index);
  void FireForDescendants(ZRLVLeistungsItem& item, unsigned id, long parameter);
  // The items below the item in pre-order (a snapshot).
  static std::vector<ZRLVItem*> Descendants(ZRLVItem& item);
  // Filter value: the share of a position not yet given to GLD system index.
  double GldShare(ZRLVItem* item, ZRLVItem* second, int index);

  ZRLV* m_lv = nullptr;
  ZRDataFilter* m_dataFilter = nullptr;
  ZRRefObjectDescription* m_refObjectDescription = nullptr;
  ZRLVReportInterface* m_reportInterface = nullptr;

  static int m_initDone;
  static Dictionary<NumberActionItem> m_numberDictItem;
  static Dictionary<FormulaNumberActionItem> m_formulaNumberDictItem;
  static Dictionary<NumberActionBasisdatenIpd> m_numberDictBasisIpd;
  static Dictionary<FormulaNumberActionBasisdatenIpd> m_formulaNumberDictBasisIpd;
  static Dictionary<StringActionItem> m_stringDictItem;
  static Dictionary<StringActionKasViewItem> m_stringDictKasViewIten;
  static Dictionary<StringActionBasisdatenIpd> m_stringDictBasisIpd;
  static Dictionary<VoidPtrCObjectActionItem> m_voidPtrCObjectDictItem;
  static Dictionary<VoidPtrCObjectActionKasViewItem> m_voidPtrCObjectDictKasViewItem;
  static Dictionary<VoidPtrCObjectActionBasisdatenIpd> m_voidPtrCObjectDictBasisIpd;
  static Dictionary<ExtNumberActionItem> m_extNumberDictItem;
  static Dictionary<ExtNumberActionKasViewItem> m_extNumberDictKasViewIten;
  static Dictionary<FormulaExtNumberActionKasViewItem> m_formulaExtNumberDictKasViewIten;
  static Dictionary<ExtNumber2ActionItem> m_extNumber2DictItem;
};
