#pragma once
// ZRLVItem: the base of every element of an LV item tree (service items and
// everything derived from them, cost-estimate lines and roots).
// (This header belongs to the item model; the service item ZRLVLeistungsItem
// lives in items/ZRLVLeistungsItem.h, which is included at the end, so either
// header gives both classes.)
//
// An item is
//   - a persistent business-object item that stores one column of its own,
//     the child number (CHILDNUM);
//   - a tree node (ZRNode) that answers the node interface through the active
//     breakdown structure (GLD) when the item takes part in one;
//   - a carrier of the subcontracting interface (ZRLVNUItem).
// It keeps a packed filter word, a persistent reference to its parent, and the
// reference-counted holder of its calc items. Several hundred virtual
// operations answer neutrally here (0, null, false, an empty number, nothing)
// so that any code may ask any item anything; the item kinds override them.
//
// Items never store computed values: prices, costs and quantities come from
// the calc items of the calculation engine.

#include <cstdint>
#include <memory>

#include "platform/ZRBO.h"
#include "platform/ZRDbAssoc.h"
#include "subcontract/ZRLVNUItem.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormula.h"
#include "support/ZRNode.h"
#include "support/ZRNumber.h"
#include "support/ZRPackedDate.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRSparsePart.h"
#include "support/ZRString.h"
#include "support/ZRTime.h"

class ZRLV;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVCalculations;
class ZRLVCalcItem;
class ZRLVCalcValuesOfLVItem;
class ZRLVKostenartKey;
class ZRLVKostenartLeistungsItemKey;
class ZRLVBasisdatenIpd;
class ZRLVPosition;
class ZRLVComponentContainerRoot;
class ZRGLDItem;
class ZRKostenart;
class ZRStundenart;
class ZRTimeScheduleItem;
class ZRDistribution;
class ZRBauLeistungItem;
class ZRDate;

using ZRLVKostenTable = ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>;
using ZRLVKostenLeistungsItemTable = ZRSmallHash<ZRLVKostenartLeistungsItemKey, ZRExtendedNumber>;
using ZRLVStundenartTable = ZRSmallHash<ZRStundenart*, ZRExtendedNumber>;
using ZRLVIntervalTable = ZRSmallHash<long, ZRNumber>;
using ZRLVKostenIntervalTable = ZRSmallHash<ZRLVKostenartKey, ZRLVIntervalTable*>;
using ZRLVCategoryIntervalTable = ZRSmallHash<short, ZRLVIntervalTable*>;
using ZRLVCurrencyCategoryTable = ZRSmallHash<ZRString, ZRLVCategoryIntervalTable*>;
using ZRLVTSItemIntervalTable = ZRSmallHash<ZRTimeScheduleItem*, ZRLVIntervalTable*>;
using ZRLVTSItemTotals = ZRSmallHash<ZRTimeScheduleItem*, ZRNumber>;

// The quantity type of an LV or a value (one byte).
using MengenTyp = unsigned char;

// Level type of an item in the OZ structure.
enum StructLevType : int { LEVTYPE_GROUP = 0, LEVTYPE_POSITION = 1, LEVTYPE_INTERN = 2, LEVTYPE_OTHER = 3 };

inline constexpr unsigned ACTION_MUST_RECALC = 5129;

// The library's empty extended number: an empty value with the status of a new one.
extern const ZRExtendedNumber ZREmptyExtendedNumber;

class ZRLVItem : public ZRBOItem, public ZRNode, public ZRLVNUItem {
 public:
  // Condition filter state (bits 4-7 of the filter word).
  using FilterState = int;
  // Pass-on status of the order LV (bits 9-11 of the filter word), 0 to 7.
  using WeitergabeStatus = int;

  ZRLVItem();
  // Keeps filter states and current quantity field; starts with pass-on status
  // 0, child number 0, no parent reference, no GLD item, no calc values and
  // outside any tree.
  ZRLVItem(const ZRLVItem& other);
  // Takes the source's filter word, flags and child number; keeps its own node
  // links, parent reference, GLD item and calc values.
  ZRLVItem& operator=(const ZRLVItem& other);
  // Releases the calc values; the children are deleted with the node.
  ~ZRLVItem() override;

  ZR_DECLARE_DYNCREATE(ZRLVItem)
  ZRModelObject* Dup() const override;
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override;
  // The LV as the business object the item belongs to.
  virtual ZRBO* GetBo();

  // The item of a tree node (null for a node that is no LV item).
  static ZRLVItem* FromNode(ZRNode* node) { return node ? node->AsLVItem() : nullptr; }
  static const ZRLVItem* FromNode(const ZRNode* node) { return node ? node->AsLVItem() : nullptr; }
  ZRLVItem* AsLVItem() override { return this; }
  const ZRLVItem* AsLVItem() const override { return this; }

  // ---- state ---------------------------------------------------------------
  // Marks the item (lowest bit); 1 also marks the item's LV. Clearing never touches the LV.
  void SetModified(int flag) override;
  virtual void Initialize();
  // Takes the source's tree and condition filter states and current quantity
  // field, and lets go of the own calc values. Nothing else.
  virtual void Copy(ZRLVItem& source);
  // Label 16827, 16828 or 16829 for the pass-on status 0, 1, 2 ("!" appended
  // with the new-in-UP flag); the empty text for 3 to 7.
  virtual ZRString GetWeitergabeStatusString();
  virtual void SetKASfilterStatus(int status) { m_kasFilterStatus = status; }
  virtual int GetKASfilterStatus() { return m_kasFilterStatus; }

  // ---- LV and parent ---------------------------------------------------------
  // The item's LV, or null (kinds that find one override it; non-zero caches).
  virtual ZRLV* GetLv(int cache = 0) const;
  virtual void SetParentRef();
  virtual void SetParentRef(ZRLVItem* item);
  virtual ZRLVItem* GetParentRef();

  // ---- navigation without text positions ------------------------------------
  virtual ZRLVItem* GetPreviousSiblingIgnoringTextpos() const;
  virtual ZRLVItem* GetNextSiblingIgnoringTextpos() const;
  virtual int GetNumChildsIgnoringTextpos() const;
  // A child that is not a text position exists.
  virtual bool HasChildsIgnoringTextpos() const;

  // ---- breakdown structure -----------------------------------------------------
  // The GLD item, only while its GLD is the active one.
  // Most items stand in no breakdown: their answer is a read in place.
  virtual ZRGLDItem* GetGLDItem() const {
    ZRGLDItem* item = m_rare->gldItem;
    return item ? ActiveGLDItem(item) : nullptr;
  }
  virtual int IsGLDReferenced() const { return GetGLDItem() != nullptr ? 1 : 0; }
  virtual void SetGLDItem(ZRGLDItem* item) {
    if (m_rare.Exists() || item) m_rare.Edit().gldItem = item;
  }
  virtual int IsVirtualGLDContainerItem() const;

  // ---- child number ---------------------------------------------------------------
  virtual void SetChildNum(const long& num);
  virtual long GetChildNum() const { return m_childNum; }

  // ---- creation stamp -------------------------------------------------------------
  // When the item or line was first stored (column TSTAMP of its row); decides
  // between siblings with equal child numbers on load, the earlier first. A
  // new object, a copy too, has none until its first save stamps it.
  ZRTimestamp GetTimestamp() const { return m_timestamp.Get(); }
  void SetTimestamp(const ZRTimestamp& stamp) { m_timestamp = stamp; }

  // ---- quantity editing --------------------------------------------------------------
  virtual int HasMengenAnsatzItems(unsigned int /*fieldCode*/) { return 0; }
  virtual void KalkMengen() {}
  virtual int CanMakeMengenAnsatzItems(unsigned int /*fieldCode*/) { return 0; }
  virtual int CanEditMenge(unsigned int fieldCode) { return HasMengenAnsatzItems(fieldCode) ? 0 : 1; }

  // ---- structure ----------------------------------------------------------------------
  // Inserts the item before / after this one among this one's parent's children.
  // 0 (nothing changes) without parent or when this item is not among them.
  virtual int InsertSiblingBefore(ZRLVItem* item) { return InsertSiblingBeforeAfter(1, item); }
  virtual int InsertSiblingAfter(ZRLVItem* item) { return InsertSiblingBeforeAfter(0, item); }
  virtual int GetLevelType() const { return LEVTYPE_OTHER; }
  virtual int GetTypeLevel() const;

  // ---- calc items -------------------------------------------------------------------
  virtual void SetCalculation(ZRLVCalcItem* /*calcItem*/, int /*mode*/) {}
  virtual ZRLVCalcItem* GetCalculation(int /*mode*/ = -1) { return nullptr; }
  virtual void ClearAllCalculations() {}

  // ---- unit and total prices ------------------------------------------------------------
  virtual void CalcEinheitsPreise(ZRLVCalculations*, MengenTyp) {}
  virtual void CalcEinheitsPreiseVTW(ZRLVCalculations*, MengenTyp) {}
  virtual ZRExtendedNumber GetEinheitsPreis(int, MengenTyp, ZRGLDItem*) { return ZREmptyExtendedNumber; }
  virtual ZRExtendedNumber GetEinheitsPreis(int, MengenTyp) { return ZREmptyExtendedNumber; }
  // The unit-price share of one cost type (positions of offer LVs answer it).
  virtual ZRNumber GetEinheitspreisanteilProKostenart(ZRKostenart*, int, MengenTyp) { return {}; }
  virtual ZRLVKostenTable* GetEinheitsPreisAnteil(int, MengenTyp) { return nullptr; }
  virtual ZRNumber GetEinheitsPreisAnteil(const ZRString&, ZRKostenart*, int, MengenTyp) { return {}; }
  virtual void SetEinheitsPreisAnteil(const ZRString&, ZRKostenart*, int, MengenTyp, const ZRNumber&) {}
  // Takes the unit-price shares per currency of (category, qt) over (priced items keep them).
  virtual void SetEinheitsPreisAnteil(const ZRLVKostenTable&, int, MengenTyp) {}
  virtual ZRNumber GetGesamtPreisAnteil(const ZRString&, ZRKostenart*, int, MengenTyp) { return {}; }
  virtual ZRLVKostenTable* GetGesamtPreisAnteil(int, MengenTyp) { return nullptr; }
  virtual void SetGesamtPreisAnteil(const ZRString&, ZRKostenart*, int, MengenTyp, const ZRNumber&) {}
  virtual void CalcGesamtPreise(ZRLVCalculations*, MengenTyp) {}
  virtual void CalcGesamtPreiseOnlyAAF(ZRLVCalculations*, MengenTyp) {}
  virtual ZRExtendedNumber GetGesamtPreis(int, MengenTyp) { return ZREmptyExtendedNumber; }
  virtual ZRCurrencyNumber GetGesamtPreisVTW(int, MengenTyp) { return {}; }
  virtual ZRCurrencyNumber GetEinheitsPreisVTW(int, MengenTyp) { return {}; }

  // ---- unit-cost sums ---------------------------------------------------------------------
  virtual void CalcEKTSums(ZRLVCalculations*, MengenTyp) {}
  virtual ZRExtendedNumber GetEKTSum(int, MengenTyp) { return ZREmptyExtendedNumber; }
  virtual void CalcGKTDiffSums(ZRLVCalculations*, MengenTyp) {}
  virtual ZRExtendedNumber GetGKTDiffSum(int, MengenTyp) { return ZREmptyExtendedNumber; }
  virtual void CalcEKTDiffVAMSums(ZRLVCalculations*, MengenTyp) {}
  virtual ZRExtendedNumber GetEKTDiffVAMSum(int, MengenTyp) { return ZREmptyExtendedNumber; }

  // ---- costs ------------------------------------------------------------------------------
  // The cost getters never raise: a missing cost type, currency, table or key
  // gives the empty number.
  virtual void CalcKosten(ZRLVCalculations*, MengenTyp) {}
  // subType non-zero: the cost type as sub type (no main); 0: as main type.
  virtual ZRNumber GetKosten(const ZRString& currency, ZRKostenart* kostenart, int subType, int category,
                             MengenTyp qt);
  virtual ZRNumber GetKosten(const ZRString& currency, int category, MengenTyp qt);
  virtual ZRNumber GetKosten(ZRKostenart* kostenart, int category, MengenTyp qt);
  virtual ZRLVKostenTable* GetKosten(int /*category*/, MengenTyp) { return nullptr; }
  virtual ZRLVKostenTable* GetKostenProCurrency(int /*category*/, MengenTyp) { return nullptr; }
  // The five-argument GetKosten converted into the calculation currency.
  virtual ZRNumber GetKostenInKAW(const ZRString& currency, ZRKostenart* kostenart, int subType, int category,
                                  MengenTyp qt);

  // ---- KAS quantities and hours --------------------------------------------------------------
  virtual void CalcKASMengen(ZRLVCalculations*, MengenTyp) {}
  virtual ZRLVKostenTable* GetKASMengen(int, MengenTyp) { return nullptr; }
  virtual ZRLVKostenLeistungsItemTable* GetKASMengenForAllLeistungsItem(int, MengenTyp) { return nullptr; }
  virtual bool GetAllLeistungsItemForKASMenge(ZRKostenart*, ZRPtrArray<ZRLVLeistungsItem*>&, int, MengenTyp) {
    return false;
  }
  virtual void GetSortedArrayOfAllKASQuantitiesForAllLeistungsItem(ZRPtrArray<ZRLVKostenartLeistungsItemKey*>&, int,
                                                                   MengenTyp) {}
  virtual ZRNumber GetKASMenge(ZRKostenart* kostenart, int category, MengenTyp qt);
  virtual void CalcKASStunden(ZRLVCalculations*, MengenTyp) {}
  virtual ZRLVKostenTable* GetKASStunden(int, MengenTyp) { return nullptr; }
  virtual ZRNumber GetKASStunde(ZRKostenart* kostenart, int category, MengenTyp qt);
  virtual ZRNumber GetStundenProEinheit(int, MengenTyp) { return {}; }

  // ---- BAS quantities and hours -------------------------------------------------------------
  virtual void CalcBASMengen(ZRLVCalculations*, MengenTyp) {}
  virtual ZRLVStundenartTable* GetBASMengen(int, MengenTyp) { return nullptr; }
  virtual ZRNumber GetBASMenge(ZRStundenart* stundenart, int category, MengenTyp qt);
  virtual void CalcBASStunden(ZRLVCalculations*, MengenTyp) {}
  virtual ZRNumber GetBASStunden(ZRStundenart* stundenart, int category, MengenTyp qt);
  virtual ZRLVStundenartTable* GetBASStunden(int, MengenTyp) { return nullptr; }

  // ---- base data ----------------------------------------------------------------------------
  virtual ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& /*number*/) { return nullptr; }
  virtual ZRNumber GetBasisdatenMenge(const ZRNumber& /*number*/) { return {}; }

  // ---- kind tests (each kind answers 1 for itself) --------------------------------------------
  virtual int IsLVItemGroup() const { return 0; }
  virtual int IsLVItemPosItem() const { return 0; }
  virtual int IsLVItemPosition() const { return 0; }
  virtual int IsLVItemInternPosition() const { return 0; }
  virtual int IsLVItemTextPosition() const { return 0; }
  virtual int IsLVItemKostenAnsatz() const { return 0; }
  virtual int IsLVItemRoot() const { return 0; }
  virtual int IsLVItemKostenAnsatzRoot() const { return 0; }

  // ---- multi-edit, components, moving ---------------------------------------------------------
  virtual void AddToItemsMehrfachverarbeitung();
  virtual int IsComponentReferenced() { return 0; }
  virtual ZRLVPosition* GetComponent() { return nullptr; }
  virtual ZRLVComponentContainerRoot* GetComponentContainer() { return nullptr; }
  virtual bool IsComponentContainer() const { return false; }
  virtual bool IsComponentContainerRoot() const { return false; }
  // Component containers share another item's calculated values; a plain item ignores these.
  virtual void SetCalcArrayUsingLVItem(ZRLVItem&) {}
  virtual void SetCalcArraySmartPtr(ZRLVCalcValuesOfLVItem*) {}
  // Gives the mirrors of a component the component's calculated values; the
  // number of container items served (none here).
  virtual int CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(bool) { return 0; }
  ZRLVCalcValuesOfLVItem* GetCalcArraySmartPtr() const { return m_calcValues; }
  // 1 without children, else 1 only when every child (depth first) answers non-zero.
  virtual int IsDeletable();
  virtual int IsMoveable();
  virtual void SetModifiedPUNR(bool) {}
  virtual bool IsModifiedPUNR() { return false; }

  // ---- filter tests (the packed word alone) ---------------------------------------------------
  virtual int IsInFilter() const { return InFilterWord(m_filterWord); }
  virtual int IsInFilterKern() const { return InFilterKernWord(m_filterWord); }
  virtual int IsInFilterForCalculation() const { return InFilterForCalculationWord(m_filterWord); }

  // ---- subcontracting and VA quantity ---------------------------------------------------------
  virtual int IsAllowedToReferenceNuPosition() { return 0; }
  virtual ZRNumber GetAbsVAMenge() { return {}; }

  // ---- membership in sums (calculation, with-position, quantity type, mask,
  //      level-only, respect-filter, ignore-supplements) ----------------------------------------
  virtual int IsPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp, int, int, int, int) { return 1; }
  virtual int IsPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) { return 0; }
  virtual int IsPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int, int) { return 0; }
  virtual int HasPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp, int, int, int, int) { return 0; }
  virtual int HasPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) { return 0; }
  virtual int HasPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int, int) { return 0; }

  // ---- KAS quantities per interval ------------------------------------------------------------
  virtual int HasPartOfKASMengen() { return 0; }
  virtual ZRExtendedNumber GetPartOfKASMengen(ZRKostenart*, ZRLVLeistungsItem*, int, MengenTyp) {
    return ZREmptyExtendedNumber;
  }

  // ---- formulas --------------------------------------------------------------------------------
  virtual void RecalcFormulas() {}
  virtual ZRNumber GetParamValue(const ZRString& /*name*/) { return {}; }
  virtual void SetParamToValue() {}
  // The symbol resolver of the items' formula numbers; the context is the item.
  // Kind 2 (a parameter between ampersands) and kind 3 (a base-data number)
  // resolve; anything else answers false. Never raises.
  static bool EvalFormulaSymbol(ZRFormulaSymbol& symbol, void* context, ZRString& message);

  // ---- time schedule ----------------------------------------------------------------------------
  virtual ZRTimeScheduleItem* GetTsItemPtr() { return nullptr; }
  virtual bool HasTsItemPtr() { return false; }
  virtual void SetOwnOrChildWithOwnTSItemPtr();
  virtual bool GetOwnOrChildWithOwnTSItemPtr() { return m_ownOrChildTS != 0; }
  virtual bool HasSingleDistribution() { return true; }
  virtual void SetSingleDistributionFlag(bool) {}

  // ---- values of the calculation facade ---------------------------------------------------------
  // The item's own contract-currency key (empty here; position items and groups keep one).
  virtual ZRString GetKeyVTW() { return {}; }
  virtual int IsLVItemMegaRoot() const { return 0; }
  // A mega root takes an LV root as further child (its node keeps its own parent). 0 otherwise.
  virtual int AddMegaChildNode(ZRLVItem* item);
  virtual void CalculateMegaTreePart();
  virtual void ActualizeKostenAndMengen(ZRLVCalculations*, ZRGLDItem*, long /*lvType*/, int, MengenTyp, ZRLV*) {}
  virtual ZRNumber GetKostenPerCategory(short, int, MengenTyp) { return {}; }
  virtual ZRNumber GetKostenPerCurrencyAndPerCategory(const ZRString&, short, int, MengenTyp) { return {}; }
  virtual bool IsNotifiableForLE() { return false; }

  // ---- values distributed over time ----------------------------------------------------------------
  // The calc item of the current mode holds them; without one (or without a
  // table, key or interval) every answer is empty or null, never an error.
  // Two intervals are a closed range; a last interval before the first, or a
  // range without entries, gives the empty value.
  virtual ZRExtendedNumber GetPartOfEKTSum(int, MengenTyp, long) { return ZREmptyExtendedNumber; }
  virtual ZRExtendedNumber GetPartOfEKTGesamtSum(int, MengenTyp, long) { return ZREmptyExtendedNumber; }
  virtual ZRExtendedNumber GetPartOfGesamtPreis(int, MengenTyp, long) { return ZREmptyExtendedNumber; }
  virtual ZRCurrencyNumber GetPartOfGesamtPreisVTW(int, MengenTyp, long) { return {}; }
  virtual ZRLVKostenIntervalTable* GetDistributedKosten(int, MengenTyp) { return nullptr; }
  virtual ZRExtendedNumber GetPartOfKosten(ZRKostenart* k, bool sub, int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetPartOfKosten(ZRKostenart* k, bool sub, int c, MengenTyp qt, long interval);
  virtual ZRExtendedNumber GetPartOfKosten(const ZRLVKostenartKey& key, int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetPartOfKosten(const ZRLVKostenartKey& key, int c, MengenTyp qt, long interval);
  // Only the LV root, the mega root, or any item with WithZeitschiene_2 on.
  virtual void CalcValuesForITL(ZRLVCalculations* calc, MengenTyp qt);
  virtual void CalcKostenPerEvalIval(ZRLVCalculations* calc, MengenTyp qt);
  virtual void CalcEKTSumsPerEvalIval(ZRLVCalculations* calc, MengenTyp qt);
  virtual ZRExtendedNumber GetEKTSumsPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetEKTSumsPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRLVIntervalTable* GetDistributedKostenPerEvalIval(int c, MengenTyp qt);
  virtual ZRExtendedNumber GetEKTSumsPartOfWDPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetEKTSumsPartOfWDPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRLVIntervalTable* GetDistributedKostenPartOfWDPerEvalIval(int c, MengenTyp qt);
  virtual ZRExtendedNumber GetEKTSumsPartOfWHWDPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetEKTSumsPartOfWHWDPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRLVIntervalTable* GetDistributedKostenPartOfWHWDPerEvalIval(int c, MengenTyp qt);
  virtual ZRExtendedNumber GetEinheitsPreisPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetEinheitsPreisPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRCurrencyNumber GetEinheitsPreisVTWPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRCurrencyNumber GetEinheitsPreisVTWPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRLVIntervalTable* GetDistributedEinheitsPreisPerEvalIval(int c, MengenTyp qt);
  virtual ZRLVIntervalTable* GetDistributedEinheitsPreisVTWPerEvalIval(int c, MengenTyp qt);
  virtual ZRExtendedNumber GetGesamtPreisPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetGesamtPreisPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRCurrencyNumber GetGesamtPreisVTWPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRCurrencyNumber GetGesamtPreisVTWPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRLVIntervalTable* GetDistributedGesamtPreisPerEvalIval(int c, MengenTyp qt);
  virtual ZRLVIntervalTable* GetDistributedGesamtPreisVTWPerEvalIval(int c, MengenTyp qt);
  virtual ZRLVKostenIntervalTable* GetDistributedKostenAccumulatedByCostStructure(int c, MengenTyp qt);
  virtual ZRLVKostenIntervalTable* GetDistributedKASMengen(int c, MengenTyp qt);
  virtual ZRLVKostenIntervalTable* GetDistributedKASMengenAccumulatedByCostStructure(int c, MengenTyp qt);
  virtual ZRLVKostenIntervalTable* GetDistributedKASMengenOfPersonalRequirement(int c, MengenTyp qt);
  virtual ZRLVKostenIntervalTable* GetDistributedKASMengenOfPersonalRequirementAccumulatedByCostStructure(int c,
                                                                                                         MengenTyp qt);
  virtual ZRLVKostenIntervalTable* GetDistributedKostenPerCurrency(int c, MengenTyp qt);
  // With a cost type and two intervals only a single interval (first == last) sums.
  virtual ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool sub, int c, MengenTyp qt,
                                                                   long first, long last);
  virtual ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool sub, int c, MengenTyp qt,
                                                                   long interval);
  virtual ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(const ZRLVKostenartKey& key, int c, MengenTyp qt,
                                                                   long first, long last);
  virtual ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(const ZRLVKostenartKey& key, int c, MengenTyp qt,
                                                                   long interval);
  virtual ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, bool sub, int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, bool sub, int c, MengenTyp qt, long interval);
  virtual ZRExtendedNumber GetPartOfKASMengen(const ZRLVKostenartKey& key, int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetPartOfKASMengen(const ZRLVKostenartKey& key, int c, MengenTyp qt, long interval);
  virtual ZRCurrencyNumber GetEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first,
                                                            long last);
  virtual ZRCurrencyNumber GetEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                            long interval);
  virtual bool HasEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first, long last);
  virtual bool HasEKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long interval);
  virtual ZRCurrencyNumber GetEKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long first, long last);
  virtual ZRCurrencyNumber GetEKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long interval);
  virtual ZRNumber GetPartOfKostenPerCategory(short category, int c, MengenTyp qt, long first, long last);
  virtual ZRNumber GetPartOfKostenPerCategory(short category, int c, MengenTyp qt, long interval);
  virtual ZRLVCategoryIntervalTable* GetDistributedKostenPerCategory(int c, MengenTyp qt);
  virtual ZRCurrencyNumber GetPartOfKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int c,
                                                                    MengenTyp qt, long first, long last);
  virtual ZRCurrencyNumber GetPartOfKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int c,
                                                                    MengenTyp qt, long interval);
  virtual ZRLVCurrencyCategoryTable* GetDistributedKostenForAllCurrenciesPerCategory(int c, MengenTyp qt);
  // GKT sums: unit costs times the quantity for GKT.
  virtual ZRExtendedNumber GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int c, MengenTyp qt, long interval);
  virtual ZRExtendedNumber GetGKTSumsPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetGKTSumsPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRExtendedNumber GetGKTSumsPartOfWDPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetGKTSumsPartOfWDPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRExtendedNumber GetGKTSumsPartOfWHWDPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetGKTSumsPartOfWHWDPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRCurrencyNumber GetGKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first,
                                                            long last);
  virtual ZRCurrencyNumber GetGKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                            long interval);
  virtual ZRCurrencyNumber GetGKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long first, long last);
  virtual ZRCurrencyNumber GetGKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                                 long interval);
  virtual ZRExtendedNumber GetGKTSum(int c, MengenTyp qt);
  // The calculation quantity (1 here; the kinds override it).
  virtual ZRNumber GetMengeCalculation(unsigned char) { return ZRNumber(1); }
  virtual ZRNumber GetGesamtMengeCalculation(unsigned char qt) { return GetMengeCalculation(qt); }
  virtual ZRNumber GetMengeForGKT(MengenTyp qt);
  // Per time-schedule item.
  virtual ZRExtendedNumber GetPartOfKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts, long first, long last);
  virtual ZRExtendedNumber GetPartOfKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts, long interval);
  virtual ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForKosten(int c, MengenTyp qt);
  virtual ZRCurrencyNumber GetGesamtPreisVTWPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts,
                                                                 long first, long last);
  virtual ZRCurrencyNumber GetGesamtPreisVTWPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts,
                                                                 long interval);
  virtual ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForGesamtPreisVTW(int c, MengenTyp qt);
  virtual ZRExtendedNumber GetGesamtPreisPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts, long first,
                                                              long last);
  virtual ZRExtendedNumber GetGesamtPreisPerTSItemPerEvalIval(int c, MengenTyp qt, ZRTimeScheduleItem* ts,
                                                              long interval);
  virtual ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForGesamtPreis(int c, MengenTyp qt);
  virtual ZRLVTSItemIntervalTable* GetCreateAllTSItemsDistributedForGesamtPreis(int c, MengenTyp qt);
  virtual ZRLVIntervalTable* GetCreateDistributedGesamtPreisPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRLVTSItemIntervalTable* GetCreateAllTSItemsDistributedForGesamtPreisVTW(int c, MengenTyp qt);
  virtual ZRLVIntervalTable* GetCreateDistributedGesamtPreisVTWPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRLVTSItemIntervalTable* GetCreateAllTSItemsDistributedForKosten(int c, MengenTyp qt);
  virtual ZRLVIntervalTable* GetCreateDistributedKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRNumber GetPercentageOfCompletionPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRNumber GetKostenPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRLVTSItemTotals* GetAllTSItemsForKosten(int c, MengenTyp qt);
  virtual ZRLVTSItemTotals* GetCreateAllTSItemsForKosten(int c, MengenTyp qt);
  virtual ZRNumber GetKostenPerTSItemBasedOnLEInputLevel(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRLVTSItemTotals* GetAllTSItemsForKostenBasedOnLEInputLevel(int c, MengenTyp qt);
  virtual ZRLVTSItemTotals* GetCreateAllTSItemsForKostenBasedOnLEInputLevel(int c, MengenTyp qt);
  // The time-schedule items whose end lies before the date and that are not complete.
  virtual int GetAllTSItemsCompletionNotPossible(int c, MengenTyp qt, const ZRDate& date, ZRLVTSItemTotals& result);
  virtual bool IsTSItemCompletionPossible(ZRTimeScheduleItem* ts, int c, MengenTyp qt, const ZRDate& date);
  virtual ZRExtendedNumber GetTotalOfPersonalRequirement(int c, MengenTyp qt, long first, long last);
  virtual ZRExtendedNumber GetTotalOfPersonalRequirement(int c, MengenTyp qt, long interval);
  virtual ZRNumber GetPartOfKostenForAllTSItems(int c, MengenTyp qt, long first, long last);
  virtual ZRNumber GetPartOfKostenForAllTSItems(int c, MengenTyp qt, long interval);
  virtual ZRNumber GetKostenForAllTSItems(int c, MengenTyp qt);
  virtual ZRCurrencyNumber GetGesamtPreisVTWForAllTSItemsPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRCurrencyNumber GetGesamtPreisVTWForAllTSItemsPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRNumber GetGesamtPreisForAllTSItemsPerEvalIval(int c, MengenTyp qt, long first, long last);
  virtual ZRNumber GetGesamtPreisForAllTSItemsPerEvalIval(int c, MengenTyp qt, long interval);
  virtual ZRCurrencyNumber GetGesamtPreisVTWPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRLVTSItemTotals* GetAllTSItemsForGesamtPreisVTW(int c, MengenTyp qt);
  virtual ZRLVTSItemTotals* GetCreateAllTSItemsForGesamtPreisVTW(int c, MengenTyp qt);
  virtual ZRNumber GetGesamtPreisPerTSItem(int c, MengenTyp qt, ZRTimeScheduleItem* ts);
  virtual ZRLVTSItemTotals* GetAllTSItemsForGesamtPreis(int c, MengenTyp qt);
  virtual ZRLVTSItemTotals* GetCreateAllTSItemsForGesamtPreis(int c, MengenTyp qt);
  virtual ZRCurrencyNumber GetGesamtPreisVTWForAllTSItems(int c, MengenTyp qt);
  virtual ZRNumber GetGesamtPreisForAllTSItems(int c, MengenTyp qt);
  // The distribution of the item's time-schedule item for a kind (null without).
  virtual ZRDistribution* GetDistribution(long kind, MengenTyp qt);
  virtual ZRNumber GetDistributionFactorWD(long) { return ZRNumber(1); }
  virtual ZRNumber GetDistributionFactorWD(long, long) { return ZRNumber(1); }
  virtual ZRNumber GetDistributionFactorWHperWD(long) { return ZRNumber(1); }
  virtual ZRNumber GetDistributionFactorWHperWD(long, long) { return ZRNumber(1); }
  // The 64-bit memory figure of the per-interval values below the item.
  virtual void CalcAllocatedMemoryITL2();
  virtual void FreeAllocatedMemoryITL2();
  // ---- steps of the recalculation walk (strategy, quantity type, ..., GLD item) ------------------
  // The item kinds forward them to their calc items; nothing here.
  virtual void CalcKosten(ZRLVCalculations*, MengenTyp, int /*mode*/, int /*first*/, ZRGLDItem*) {}
  virtual void CalcEinheitsPreise(ZRLVCalculations*, MengenTyp, ZRGLDItem*) {}
  virtual void CalcEinheitsPreiseVTW(ZRLVCalculations*, MengenTyp, ZRGLDItem*) {}
  virtual void CalcGesamtPreise(ZRLVCalculations*, MengenTyp, ZRGLDItem*) {}
  virtual void CalcKASMengen(ZRLVCalculations*, MengenTyp, int /*first*/, ZRGLDItem*) {}
  virtual void CalcKASStunden(ZRLVCalculations*, MengenTyp, int /*first*/, ZRGLDItem*) {}
  virtual void CalcBASMengen(ZRLVCalculations*, MengenTyp, int /*first*/, ZRGLDItem*) {}
  virtual void CalcBASStunden(ZRLVCalculations*, MengenTyp, int /*first*/, ZRGLDItem*) {}

  // ---- node interface (breakdown-aware) ---------------------------------------------------------
  ZRNode* GetChildAt(int index) const override;
  ZRNode* GetFirstChild() const override;
  ZRNode* GetLastChild() const override;
  ZRNode* GetParent() const override;
  int GetIndex() const override;
  ZRNode* GetPrevious() const override;
  ZRNode* GetNext() const override;
  ZRNode* GetPreviousSibling() const override;
  ZRNode* GetNextSibling() const override;
  int GetNumChilds() const override;
  int GetLevel() const override;
  int HasParent() const override;
  int HasChilds() const override;
  int IsRoot() const override;

  // Typed forms of the breakdown-aware navigation.
  ZRLVItem* GetParentItem() const { return FromNode(GetParent()); }
  ZRLVItem* GetChildItemAt(int index) const { return FromNode(GetChildAt(index)); }
  // The topmost item through the breakdown-aware parents; the item itself without parent.
  ZRLVItem* GetRoot() const;
  // The topmost item through the raw parent pointers of the nodes.
  ZRLVItem* GetOrigLVRoot() const;

  // ---- the filter word ---------------------------------------------------------------------------
  void SetTreeFilterState(int state) { SetBits(0, 4, static_cast<unsigned>(state)); }
  int GetTreeFilterState() const { return SignedBits(0); }
  void SetConditionFilterState(FilterState state) { SetBits(4, 4, static_cast<unsigned>(state)); }
  FilterState GetConditionFilterState() const { return SignedBits(4); }
  void SetInKernFilter(int on) { SetBits(8, 1, static_cast<unsigned>(on)); }
  int GetInKernFilter() const { return (m_filterWord >> 8) & 1u ? -1 : 0; }
  void SetWeitergabeStatus(WeitergabeStatus status) { SetBits(9, 3, static_cast<unsigned>(status)); }
  WeitergabeStatus GetWeitergabeStatus() const { return static_cast<int>((m_filterWord >> 9) & 7u); }
  void SetNewInUP(bool on) { m_newInUP = on; }
  bool GetNewInUP() const { return m_newInUP; }
  std::uint32_t GetFilterWord() const { return m_filterWord; }
  void SetAktMengenfeld(unsigned field) { m_aktMengenfeld = field; }
  unsigned GetAktMengenfeld() const { return m_aktMengenfeld; }

  // ---- LV and calculation -------------------------------------------------------------------------
  // Fires ACTION_MUST_RECALC for the item.
  void LVMustRecalc();
  // The places of the holder's modes (GetSize, GetAt), null when none.
  const ZRLVCalcValuesOfLVItem* GetCalcArray() const;
  ZRLVCalcValuesOfLVItem* GetCalcValues() const { return m_calcValues; }
  // Takes a holder (one reference is the item's from now on); the former one is released.
  void SetCalcValues(ZRLVCalcValuesOfLVItem* values);
  ZRLVPosition* GetActiveComponent();
  ZRNumber GetEKTsumme(ZRKostenart* kostenart) { return GetKosten(kostenart, 1, 0); }
  ZRNumber GetEKTsummeStunden(ZRKostenart*) { return {}; }
  long long GetAllocatedMemoryITL2() const { return m_rare->allocatedMemoryITL2; }
  void SetAllocatedMemoryITL2(long long bytes) {
    if (m_rare.Exists() || bytes != -1) m_rare.Edit().allocatedMemoryITL2 = bytes;
  }

  // Loads the three pass-on labels once per process.
  static void LoadLvWeitergabeFlagsExtern();

  // The filter tests on a filter word (tree state bits 0-3, condition state bits 4-7, kernel bit 8).
  static int InFilterWord(std::uint32_t w) {
    const int t = SignExtend4(w & 0xFu), c = SignExtend4((w >> 4) & 0xFu);
    return (c == 1 && (t == 2 || t == 3)) ? 1 : 0;
  }
  static int InFilterKernWord(std::uint32_t w) {
    return ((w >> 8) & 1u) && SignExtend4(w & 0xFu) == 3 ? 1 : 0;
  }
  static int InFilterForCalculationWord(std::uint32_t w) {
    const int t = SignExtend4(w & 0xFu), c = SignExtend4((w >> 4) & 0xFu);
    return ((c == 1 || c == 2) && (t == 2 || t == 3)) ? 1 : 0;
  }

 protected:
  int InsertSiblingBeforeAfter(int before, ZRLVItem* item);
  // Lets go of the calc values (deleting the holder on its last reference).
  void ReleaseCalcValues();
  // The stored parent reference, for the item tables that keep it in their row.
  ZRDbAssoc<ZRLVItem, 1>& ParentRefAssoc() { return m_parentRef; }

 private:
  static int SignExtend4(unsigned v) { return (v & 8u) ? static_cast<int>(v) - 16 : static_cast<int>(v); }
  void SetBits(int shift, int width, unsigned value) {
    const std::uint32_t mask = ((1u << width) - 1u) << shift;
    m_filterWord = (m_filterWord & ~mask) | ((value << shift) & mask);
  }
  int SignedBits(int shift) const { return SignExtend4((m_filterWord >> shift) & 0xFu); }
  // The item while its GLD is the active one, else null (GetGLDItem's rarer half).
  static ZRGLDItem* ActiveGLDItem(ZRGLDItem* item);

  // What few items have: the GLD item (only items of a breakdown structure)
  // and the memory figure of the per-interval values (only after it was
  // asked for). A part made on the first write of a value other than its
  // default; an item without it reads the defaults. A copy starts without.
  struct Rare {
    ZRGLDItem* gldItem = nullptr;
    long long allocatedMemoryITL2 = -1;
  };

  // Every item of a tree carries these: the small members lie together so
  // that no padding falls between them (the flag bits fill the word behind
  // the child number).
  unsigned m_aktMengenfeld = 0;
  std::uint32_t m_filterWord = 0;
  int m_kasFilterStatus = 0;
  ZRPackedTimestamp m_timestamp;
  unsigned short m_childNum = 0;
  bool m_newInUP : 1 = false;
  bool m_ownOrChildTS : 1 = false;

 protected:
  // A bit of the same byte for a state of an item kind's own (a cost line:
  // whether the item it refers to is its position). The item base neither
  // copies nor resets it.
  bool m_kindFlag : 1 = false;
  // A second such bit, which a getter may set (a cost line: that it told the
  // user its stored cost type is gone).
  mutable bool m_kindTold : 1 = false;

 private:
  ZRSparsePart<Rare> m_rare;
  ZRDbAssoc<ZRLVItem, 1> m_parentRef;
  ZRLVCalcValuesOfLVItem* m_calcValues = nullptr;
};

// The service item, base of groups, positions, text and internal positions.
#include "items/ZRLVLeistungsItem.h"
