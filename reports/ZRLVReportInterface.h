#pragma once
// The report data source of an LV: the LV's field interface makes it in its
// constructor, keeps it for its lifetime and forwards the report protocol to
// it. It turns the LV's item tree (or the tree of the LV's active GLD) into
// a flat list of rows, once, when it is made, and serves the row bands and
// the child bands over them; GetValue answers a field by the open band and
// the field id.
//
// The rows point into the LV and own nothing of it; a source lives no longer
// than one report run over an unchanged LV (the host makes a fresh one per
// run). Reading changes nothing stored: the only switches (the order LV's
// cost kind for its total band, the calculation mode of one cost-line read)
// are put back on every path.
//
// The field catalogue is split over several sources; the bands whose rows or
// fields other report parts bring are virtual operations here with neutral
// answers (the "seams" below), overridden by a derived source.

#include <cstdint>
#include <vector>

#include "platform/ZRRefObjectDescription.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRBO;
class ZRGLDItem;
class ZRKostenart;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVInterface;
class ZRLVItem;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;
class ZRLVParameter;
class ZRModelObject;
class ZRParameterWithRTTI;
class ZRPersistent;
class ZRStructure;
class ZRTimeScheduleItem;
class ZRLVVerglItem;
class ZRKostenIterator;
class ZRKASMengenIterator;
class ZRKostenAnsatzIterator;
class ZRSFKostenElementeIterator;
class ZRSFPMSIterator;
class ZRSFAttributIterator;
class ZRGLDSysIterator;
class ZRLVBDIterator;
class ZRLvExWaehrung;
class ZRLVCurrencyIterator;
class ZRLVCurrencyKASIterator;
class ZRGLDSysLeafIndex;

// The decimal text of a 16-bit value: "-" for a negative one, then the digits
// of its magnitude.
ZRString ShortToString(short value);

class ZRLVReportInterface {
 public:
  // Band ids of the LV report.
  enum Band : unsigned {
    BAND_ROWS = 4669,
    BAND_ROWS_UNDER = 4670,
    BAND_ROWS_SUB = 4671,
    BAND_LV_TOTAL = 7431,
    BAND_SUBGROUPS = 5751,
    BAND_COSTS = 5317,
    BAND_KAS_QUANTITIES = 5539,
    BAND_COST_LINES = 4727,
    BAND_BASIS_DATA = 15512,
    BAND_CURRENCIES = 18596,
    BAND_CURRENCIES_KAS = 18603,
    BAND_SF_PMS = 10901,
    BAND_SF_ATTRIBUTES = 10897,
    BAND_SF_COST_ELEMENTS = 10886,
    BAND_GLD_SYSTEMS = 9023,
    BAND_GLD_GROUPS = 9083,
    BAND_MAIN_COST_TYPES = 2224,
    BAND_COMPARISON = 22280,
    BAND_COMPARISON_NEW = 22592,
    BAND_COMPARISON_DELETED = 22593,
    BAND_OPTIONS = 22356,
    BAND_PARAMETERS = 22198,
    BAND_PARAMETERS_NEXT = 22228,
    BAND_ACTIVITIES = 23775,
    BAND_TIME_BUCKETS = 23661,
  };

  // Builds the rows from the LV's state now.
  explicit ZRLVReportInterface(ZRLVInterface* owner);
  ZRLVReportInterface(const ZRLVReportInterface&) = delete;
  ZRLVReportInterface& operator=(const ZRLVReportInterface&) = delete;
  virtual ~ZRLVReportInterface();

  ZRLVInterface* GetFieldInterface() const { return m_owner; }
  // The owner's business object: the LV (null without one).
  virtual ZRModelObject* GetBO();
  ZRLV* GetLV();
  // The LV's OZ structure when it has one (reading makes no default structure).
  ZRStructure* OzStructure();

  // ---- the report protocol -----------------------------------------------------------------
  virtual void InitializeForReport();
  virtual void AfterGenerateReport();
  // The text of the current element for the current row of the current list.
  virtual ZRString GetValue(ZRString& text, const ZRString& picture);
  virtual void Next();
  virtual void GotoParent(unsigned elementId);
  virtual int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters);
  virtual void Reset();
  virtual int IsDone();
  virtual int GetLevel();
  virtual void SetValue(int level);

  // ---- lookups of the field catalogue ------------------------------------------------------
  // The project database of the LV's project (null without category or object).
  ZRBO* GetProjektDBBO();
  // The firm of the builder-owner / client participant; null when missing.
  ZRPersistent* GetBauherrFirma();
  ZRPersistent* GetAuftraggeberFirma();
  // An internal position's LV quantity times those of its internal-position
  // ancestors and the first ancestor that is none; empty for other items.
  static ZRNumber GetInternPosMenge(ZRLVItem* item);

  // ---- report parameters (decoded from the array last given to GotoChild) -----------------
  // Quantity type from parameter 0 (the LV's own without a match).
  unsigned char GetParamMengenTyp() const;
  // Sum category from parameter 1 (1 without a match).
  int GetParamSummenTyp() const;
  // Whether parameter 0 asks for the LV total (6745).
  bool GetParamLVTotal() const;
  static unsigned char DecodeMengenTyp(const ZRPtrArray<ZRParameterWithRTTI*>* parameters, unsigned char lvTyp);
  static int DecodeSummenTyp(const ZRPtrArray<ZRParameterWithRTTI*>* parameters);
  static bool DecodeLVTotal(const ZRPtrArray<ZRParameterWithRTTI*>* parameters);

  // ---- state, for the field parts and for tests ----------------------------------------------
  const ZRPtrArray<ZRLVItem*>& GetRows() const { return m_rows; }
  const ZRPtrArray<ZRGLDItem*>& GetGLDNodes() const { return m_gldNodes; }
  const ZRPtrArray<ZRKostenart*>& GetMainCostTypes() const { return m_mainCostTypes; }
  const ZRPtrArray<ZRTimeScheduleItem*>& GetActivities() const { return m_activities; }
  // The parameter list of a row (null out of range).
  const ZRPtrArray<ZRLVParameter*>* GetRowParameters(int row) const;
  int GetRowParameterListCount() const { return m_rowParameters.GetSize(); }
  int GetCurrentRow() const { return m_currentRow; }
  int GetCursor4669() const { return m_cursor4669; }
  int GetCursor4670() const { return m_cursor4670; }
  int GetCursor4671() const { return m_cursor4671; }
  unsigned GetCurrentElement() const { return m_currentElement; }
  unsigned GetCurrentList() const { return m_currentList; }
  unsigned GetListBefore23661() const { return m_listBefore23661; }
  int GetPositionRow() const { return m_positionRow; }
  int GetNextParameterRow() const { return m_nextParameterRow; }
  int GetParameterIndex() const { return m_parameterIndex; }
  int GetSubgroupCursor() const { return m_subgroupCursor; }
  int GetCounter(unsigned band) const;
  int GetPrintLevel() const { return m_printLevel; }
  ZRLVItem* GetRootRow() const { return m_rootRow; }
  bool GetCostTypeSwitched() const { return m_costTypeSwitched != 0; }
  const ZRPtrArray<ZRParameterWithRTTI*>* GetCurrentParameters() const { return m_currentParameters; }
  // The item of the current row, null when the row is not valid.
  ZRLVItem* GetCurrentItem() const;
  // The GLD node of the current row, null without one.
  ZRGLDItem* GetCurrentGLDNode() const;
  bool IsRowIndex(long row) const { return row >= 0 && row < m_rows.GetSize(); }
  ZRKostenIterator* GetCostsIterator() const { return m_costs; }
  ZRKASMengenIterator* GetKASQuantitiesIterator() const { return m_kasQuantities; }
  ZRKostenAnsatzIterator* GetCostLineIterator() const { return m_costLines; }
  ZRSFKostenElementeIterator* GetSFCostElementsIterator() const { return m_sfCostElements; }
  ZRSFPMSIterator* GetSFPMSIterator() const { return m_sfPms; }
  ZRSFAttributIterator* GetSFAttributesIterator() const { return m_sfAttributes; }
  ZRGLDSysIterator* GetGLDSysIterator() const { return m_gldSystems; }
  ZRLVBDIterator* GetBasisDataIterator() const { return m_basisData; }
  ZRLVCurrencyIterator* GetCurrencyIterator() const { return m_currencies; }
  ZRLVCurrencyKASIterator* GetCurrencyKASIterator() const { return m_currenciesKas; }
  ZRLVKostenAnsatzItem* GetCostLineTree() const { return m_costLineTree; }
  ZRLvExWaehrung* GetCurrencyExtraction() const { return m_currencyExtraction; }
  // The GLD leaves per item of this run (null before band 9023 first opens).
  const ZRGLDSysLeafIndex* GetGLDLeafIndex() const { return m_gldLeafIndex; }

 protected:
  // ---- seams of the bands and fields that other report parts bring ------------------------
  // Each answers false (falls through) where nothing is served yet.
  // Rule 2: a time-bucket field of the bucket at the 23661 counter.
  virtual bool GetTimeBucketField(unsigned id, const ZRString& picture, ZRString& text);
  // Rule 3: a field of the schedule activity at the 23775 counter.
  virtual bool GetActivityField(unsigned id, const ZRString& picture, ZRString& text);
  // Rule 4: an over/under-quantity option field (other ids: empty text).
  virtual ZRString GetOptionField(unsigned id, const ZRString& picture);
  // Rule 5: a field of the comparison bands (header fields, then the row at the band's counter).
  virtual bool GetComparisonField(unsigned id, const ZRString& picture, ZRString& text);
  // Rule 6: a parameter field of bands 22198 / 22228.
  virtual bool GetParameterField(unsigned id, const ZRString& picture, ZRString& text);
  // Rule 7: a top-row field (8231 to 8235, 19994); the text by reference takes the OZ separator.
  virtual bool GetTopRowField(unsigned id, const ZRString& picture, ZRString& ozText, ZRString& text);
  // Rule 8, the item fields of sources, materials, schedule and org item.
  virtual bool GetMoreItemField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& text);
  // Rule 9: a field of the sub-row bands (list 4669 only for 3380).
  virtual bool GetSubRowField(unsigned id, const ZRString& picture, ZRString& ozText, ZRString& text);
  // Rule 11: a subgroup field of band 5751.
  virtual bool GetSubgroupField(unsigned id, const ZRString& picture, ZRString& text);
  // Rule 12: an LV-level field (the LV as a whole; rows' totals of the LV root).
  virtual bool GetLVLevelField(unsigned id, const ZRString& picture, ZRString& text);

  // The page-break indicator 3380 of the row bands.
  ZRString PageBreakField(unsigned list);
  // The fields of band 4670 (a position row) and band 4671.
  bool GetUnderRowField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& text);
  bool GetSubRowItemField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& text);
  // The LV-level groups of fields: texts of the LV, flags and settings, totals of the
  // root, the surcharge figures of the cost structure.
  bool GetLVTextField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text);
  bool GetLVSettingField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text);
  bool GetLVTotalField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text);
  bool GetLVSurchargeField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text);

  // The item fields of texts, kinds, flags, quantities, prices and sums; false
  // for an id that is no item field.
  bool GetItemField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& ozText, ZRString& text);
  bool GetItemTextField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& ozText, ZRString& text);
  bool GetItemQuantityField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& text);
  bool GetItemPriceField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& text);

  // The quantity of band 4729 for the band's quantity type.
  ZRNumber BandQuantity(ZRLVItem* item, unsigned char q);
  // The value times the current row's GLD share / 100 (position items with a share).
  ZRNumber GLDShare(ZRLVItem* item, const ZRNumber& value);
  // Whether the LV is the business object its category names for PUNR.
  virtual bool IsLVForPUNR(ZRLV* lv);
  // The resource text, the empty text when it is missing (no message).
  static ZRString LoadResourceOrEmpty(unsigned id);

 public:
  // The same for the field catalogue's helpers.
  static ZRString ResourceOrEmpty(unsigned id);

 protected:
  // The position-kind text of field 11404.
  static ZRString PositionKindText(ZRLVLeistungsItem* item);

 private:
  void BuildRows();
  void BuildRowsAlongGLD(ZRLV* lv);
  void AddRowParameters(ZRLVItem* item, bool vorwert);
  void DeleteCostLineTree();
  void RestoreCostType();
  bool IsPositionItem(long row) const;
  void MarkPositionRow(long row);
  // Whether the 4671 row at the index is one that band 4670 skips.
  bool UnderPositionRow(long row) const;
  int OpenBand(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters, bool& handled);
  // ---- the bands under an item row: GLD systems, currencies ----------------------------------
  // Band 9023 for the row's item: the run's leaf index is read once.
  void OpenGLDSystems(ZRLVItem* item);
  // Band 18596 for the item: the currency evaluation is made the first time
  // and moved to the item afterwards.
  void OpenCurrencies(ZRLVItem* item);
  // The GLD-system fields of the current row (9024, 9025, 9026, 9150, 9764, 9765).
  bool GetGLDSystemField(unsigned id, const ZRString& picture, ZRString& text);
  // Lets go of what a run read of the GLDs (the iterator and the leaf index).
  void ReleaseGLDSystems();

  ZRLVInterface* m_owner;
  ZRPtrArray<ZRLVItem*> m_rows;
  ZRPtrArray<ZRGLDItem*> m_gldNodes;
  ZRPtrArray<ZRKostenart*> m_mainCostTypes;
  ZRPtrArray<ZRTimeScheduleItem*> m_activities;
  ZRPtrArray<ZRPtrArray<ZRLVParameter*>*> m_rowParameters;
  ZRPtrArray<ZRParameterWithRTTI*>* m_currentParameters = nullptr;
  // The source's copy of the current parameters (the engine's array lives for its call only).
  std::vector<ZRParameterWithRTTI> m_ownParameters;
  ZRPtrArray<ZRParameterWithRTTI*> m_currentParameterArray;
  std::int32_t m_cursor4671 = 0;
  std::int32_t m_cursor4670 = 0;
  std::int32_t m_cursor4669 = 0;
  std::int32_t m_currentRow = 0;
  unsigned m_currentElement = 0;
  unsigned m_currentList = 0;
  unsigned m_listBefore23661 = 0;
  std::int32_t m_counter2224 = 0;
  std::int32_t m_counter22280 = 0;
  std::int32_t m_counter22592 = 0;
  std::int32_t m_counter22593 = 0;
  std::int32_t m_counter23661 = 0;
  std::int32_t m_counter23775 = 0;
  std::int32_t m_parameterIndex = 0;
  std::int32_t m_subgroupCursor = 0;
  std::int32_t m_positionRow = 0;
  std::int32_t m_nextParameterRow = 0;
  std::int32_t m_printLevel = 0;
  ZRLVKostenAnsatzItem* m_costLineTree = nullptr;
  bool m_costLineTreeOwned = false;
  // The item whose sorted copy the owned tree is (it deletes the copy).
  ZRLVLeistungsItem* m_costLineTreeMaker = nullptr;
  ZRKostenIterator* m_costs = nullptr;
  ZRKASMengenIterator* m_kasQuantities = nullptr;
  ZRKostenAnsatzIterator* m_costLines = nullptr;
  ZRSFKostenElementeIterator* m_sfCostElements = nullptr;
  ZRSFPMSIterator* m_sfPms = nullptr;
  ZRSFAttributIterator* m_sfAttributes = nullptr;
  ZRGLDSysIterator* m_gldSystems = nullptr;
  ZRLVItem* m_rootRow = nullptr;
  int m_costTypeSwitched = 0;
  unsigned char m_costTypeBefore = 5;
  ZRLVBDIterator* m_basisData = nullptr;
  ZRLvExWaehrung* m_currencyExtraction = nullptr;
  ZRLVCurrencyIterator* m_currencies = nullptr;
  ZRLVCurrencyKASIterator* m_currenciesKas = nullptr;
  ZRGLDSysLeafIndex* m_gldLeafIndex = nullptr;
  ZRPtrArray<ZRLVVerglItem*> m_comparison;
  long m_comparisonColumns = 0;
  ZRPtrArray<ZRLVVerglItem*> m_comparisonNew;
  ZRPtrArray<ZRLVVerglItem*> m_comparisonDeleted;
  ZRLVExEvalExtraction* m_timeAxis = nullptr;
  ZRPtrArray<ZRModelObject*>* m_timeBuckets = nullptr;
};
