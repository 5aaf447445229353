#pragma once
// ZRLV: the business object of one bill of quantities (LV) and the base class
// of every LV kind. It owns its basic data, its item tree, the field-interface
// object, its option map with the option text, and a number of caches; the
// calculation object belongs to the kind that made it.
//
// Later subsystems reach the LV through its virtual operations: the kinds
// override the predicates and defaults, the item tree and the calculation
// engine fill the seams whose neutral answers are given here.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "lv/ZRLVTableDef.h"
#include "platform/ZRBO.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRTableColumn.h"
#include "support/ZRArray.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRBag.h"
#include "support/ZRDate.h"
#include "support/ZRDictionary.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRHash.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSColl.h"
#include "support/ZRSet.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"
#include "support/ZRTime.h"

class ZRLV;
class ZRLVGrunddaten;
class ZRLVItemTree;
class ZRLVCalculations;
class ZRLVInterface;
class ZRLVLeistungsItem;
class ZRLVComponentContainer;
class ZRLVComponentContainerRoot;
class ZRDistribution;
class ZRTimeScheduleItem;
class ZRTimeSchedule;
class ZRRezept;
class ZRKostenart;
class ZRLVKartDaten;
class ZRRezeptverzeichnis;
class ZRGLD;
class IZRLVImpl;
class ZRLVKostenAnsatzItem;
class ZRKostenart;
class ZRLVKSIVVergabeBerechnungsFaktor;
class ZRLVParameter;
class ZRLVPosition;
class ZRLVGroup;
class ZRLVTextPosition;
class ZRLVInternPosition;
class ZRStructure;
class ZRLVItem;
class ZRActionBase;
class ZRLVVerglItem;
class ZRCopyPool;
class ZRLVKostenartKey;
class ZRLVUmlage;
class ZRLVUmlagePersistent;
class ZRLVSpur;
class ZRLVNachtragItem;
struct SUMKAT;
class ZRVergabeEinheit;
class ZRModelObject;
class ZRNode;
class ZRGLDItem;
class ZRBO;
class ZRLVCopyParam;
class ZRGLDTree;
class ZRLVBasisdatenIpd;
class ZRDataObject;
class ZRExtendedNumber;
class ZRStundenart;
class ZRLVKostenartLeistungsItemKey;
class ZRRowId;
class ZRWriteBackOption;
class ZRPersistent;
struct ZRRuntimeClass;

using ZRLVKostenTable = ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>;
using ZRLVKostenLeistungsItemTable = ZRSmallHash<ZRLVKostenartLeistungsItemKey, ZRExtendedNumber>;
using ZRLVStundenartTable = ZRSmallHash<ZRStundenart*, ZRExtendedNumber>;

// Handed by a caller to CalcKosten or, as the data of 5129, to MustRecalc;
// the walk passes it on and reads nothing of it. It names the project the
// LV is calculated for (0: its own).
class ZRLVCalculationInfo {
 public:
  ZRLVCalculationInfo() = default;
  explicit ZRLVCalculationInfo(unsigned long projectId) : m_projectId(projectId) {}
  virtual ~ZRLVCalculationInfo() = default;
  unsigned long GetProjectId() const { return m_projectId; }

 private:
  unsigned long m_projectId = 0;
};
struct ZRLVAggregates;

// The hash of an item's address (bags of items).
int HashItemAddress(void* const& item);

// Action ids the LV fires or observes.
inline constexpr unsigned ACTION_STAMMDATEN_CHANGED = 2494;
inline constexpr unsigned ACTION_GLD_SAVED = 2614;
inline constexpr unsigned ACTION_CHECK_UNIQUE_OZ = 2895;
inline constexpr unsigned ACTION_VORWERT_ASSIGNED = 6005;
inline constexpr unsigned ACTION_NF_MODIFIED = 8245;
inline constexpr unsigned ACTION_LV_REFRESH = 5707;
inline constexpr unsigned ACTION_GLD_VALUES_CHANGED = 12227;
inline constexpr unsigned ACTION_LV_SAVED = 6394;
inline constexpr unsigned ACTION_GLD_DEACTIVATED = 2490;
inline constexpr unsigned ACTION_GLD_SWITCHING = 15581;
inline constexpr unsigned ACTION_GLD_ACTIVATED = 6915;
inline constexpr unsigned ACTION_LV_VALUES_CHANGED = 5191;
// Not fired through the pool: the id of a direct full recalculation (MustRecalc).
inline constexpr unsigned ACTION_RECALC_LV = 5701;

// Whether every bit of the mask is set in the value.
bool IsBitMaskSet(int value, int mask);
// Whether the number is empty (a callback of the calculation).
bool IsZRNumberEmpty(const ZRNumber& number);

// The offer LV's award data per cost type.
using ZRLVKartenWerteDict = ZRSmallHash<ZRKostenart*, ZRLVKartDaten*>;
using ZRLVEndblattUmlageDict = ZRSmallHash<ZRLVKostenartKey, ZRLVUmlagePersistent*>;
using ZRLVKSIVDict = ZRSmallHash<ZRKostenart*, ZRLVKSIVVergabeBerechnungsFaktor*>;

// The option map of an LV: option id -> value, ascending by id.
using ZRLVOptionMap = ZRSmallHash<unsigned int, long>;

// A pending cost-type key: the cost line that names a cost type the LV's
// structure lacks, and the description shown for it meanwhile.
class ZRLVneueKartenDaten : public ZRModelObject {
 public:
  explicit ZRLVneueKartenDaten(ZRLVKostenAnsatzItem* line) : m_line(line) {}
  ZRLVKostenAnsatzItem* GetLine() const { return m_line; }
  const ZRString& GetDescription() const { return m_description; }
  void SetDescription(const ZRString& text) { m_description = text; }

 private:
  ZRLVKostenAnsatzItem* m_line;
  ZRString m_description;
};

class ZRLV : public ZRBO {
 public:
  ZRLV();
  ~ZRLV() override;
  // Copies take over the LV's settings, options and basic data (a copy of their
  // own) as a new, unsaved LV. What the LV owns and frees (item tree, calculation
  // object, field interface, dictionaries, OZ map, wrapper, aggregates) is never
  // shared: a copy starts without it and builds it on demand, an assignment keeps
  // the target's own. Items are copied by the LV copy operations (CopyLv).
  ZRLV(const ZRLV& other);
  ZRLV& operator=(const ZRLV& other);
  ZRModelObject* Dup() const override;
  ZR_DECLARE_DYNCREATE(ZRLV)

  // ---- creation and initialisation -------------------------------------------
  // Resets the members to their defaults; every kind's constructor ends in it.
  virtual void Initialize();
  void InitNewBO() override;
  // Re-registers the project-bound actions (filled by the persistence of the LV).
  void InitBO() override;
  void ReInitialize() override;

  // ---- the LV's mode indexes (process-wide) ----------------------------------
  static ZRSColl<unsigned int>& CalculationModesIndex();

  // ---- objects made on first use ----------------------------------------------
  // Loads the tree on first use (LoadLVTree(true)).
  ZRLVItemTree* GetLVItemTree();
  void SetLVItemTree(ZRLVItemTree* tree) { m_lvItemTree = tree; }
  virtual int IsItemTreeLoaded() const { return m_lvItemTree != nullptr ? 1 : 0; }
  virtual int IsLVItemTree() const { return m_lvItemTree != nullptr ? 1 : 0; }
  // The root item of the item tree when the tree is loaded, else null (time-line
  // evaluations start there).
  ZRLVItem* GetRootForITL();
  // Asks the kind's CreateLVCalculations on first use.
  ZRLVCalculations* GetLVCalculations();
  void SetLVCalculations(ZRLVCalculations* calc) { m_lvCalculations = calc; }
  // The calculation object as it is (null before the first GetLVCalculations).
  ZRLVCalculations* GetLVCalculationsPtr() const { return m_lvCalculations; }
  // Never null; tells the basic data its LV on every call.
  ZRLVGrunddaten* GetLVGrunddaten();
  // Marks the basic data in use modified (which marks the LV modified too).
  void MarkGrunddatenModified();
  // Installs other basic data (the caller keeps ownership) and marks the LV
  // modified; refused (nothing changes) when the LV may not be changed. After
  // null, the next GetLVGrunddaten makes fresh basic data of the LV's own.
  void SetLVGrunddaten(ZRLVGrunddaten* data);
  virtual void CreateInterfaceObjects();
  ZRLVInterface* GetLVInterface();
  ZRLVInterface* GetZRInterface() { return GetLVInterface(); }
  void ResetLVInterface();
  // The COM-style wrapper: made once, a reference added on every call.
  virtual IZRLVImpl* CreateImplWrapInstance();
  // Lets go of the LV's wrapper: deleted when nobody else holds it, otherwise
  // told that its LV is gone.
  void ReleaseImplWrapInstance();
  IZRLVImpl* GetImplWrapInstance() const { return m_implWrap; }
  // Called by the wrapper when its last reference went: the LV forgets it.
  void ForgetImplWrapInstance(const IZRLVImpl* wrap) {
    if (m_implWrap == wrap) m_implWrap = nullptr;
  }

  // ---- state --------------------------------------------------------------------
  // Exactly 1 first calls SetSIVInvalid(1); the modified bit takes the lowest bit.
  void SetModified(int modified) override;
  // 0 while a GLD is active, else the persistence layer's answer.
  int IsModifyAllowed(int kind = 0) override;
  virtual int GetFlagState(int flagId) const;
  virtual bool IsValidFlagState(int flagId) const;

  // ---- kind ---------------------------------------------------------------------
  virtual long GetLvType();
  virtual int IsAngebotLV() { return 0; }
  virtual int IsNachUnternehmerLV() { return 0; }
  virtual int IsAuftragsLV() { return 0; }
  virtual int IsGemeinkostenLV() { return 0; }
  virtual int IsVorwertLV() { return 0; }
  virtual int IsSFLV() { return 0; }
  virtual int IsSFCompLV() { return 0; }
  virtual int IsVertragsKalkulationsLV() const { return m_vertragsKalkulationsLV; }
  virtual int IsArbeitsKalkulationsLV() const { return m_arbeitsKalkulationsLV; }
  // Mark the LV modified when the value changes.
  void SetVertragsKalkulationsLV(int on);
  void SetArbeitsKalkulationsLV(int on);

  // ---- names and stamps -----------------------------------------------------------
  ZRString GetName() const override { return m_bezeichnung; }
  // Refused (nothing changes) when the LV may not be changed.
  void SetName(const ZRString& name) override;
  ZRString GetBearbeiter() const override;
  void SetBearbeiter(const ZRString& name) override;
  ZRDate GetAnlageDatum() const override;
  void SetAnlageDatum(const ZRDate& date) override;
  void SetAnlageTimestamp(const ZRTimestamp& ts) override;

  // ---- errors -----------------------------------------------------------------------
  // Raises ZRLVException with the class "ZRLV", the operation and the text.
  [[noreturn]] void ThrowLVException(const ZRString& operation, const ZRString& text) const;

  // ---- operations without effect ------------------------------------------------------
  void ExportLV_ASCII(const ZRString& fileName);
  void ExportLV_GAEB(const ZRString& fileName);
  void ImportLV_ASCII(const ZRString& fileName);
  void ImportLV_GAEB(const ZRString& fileName);

  // ---- options (map and text form) -----------------------------------------------------
  // 0 for an absent id.
  long GetOption(unsigned int id) const;
  // Stores the value (0 removes the entry) and marks the LV modified, only when
  // it changes and the LV may be changed.
  void SetOption(unsigned int id, long value);
  // The option manager's value for the LV's category, 0 when it has none.
  long GetDefaultOption(unsigned int id) const;
  void SetDefaultOption(unsigned int id) { SetOption(id, GetDefaultOption(id)); }
  // Empties map and text, then 21954 from option 21955; kinds add theirs.
  // Refused (nothing changes) when the LV may not be changed.
  virtual void SetAllOptionsToDefault();
  ZRString SerializeOption() const;
  // Replaces the map by the content of the LV's option text, or of `text`.
  void DeSerializeOption();
  void DeSerializeOption(const ZRString& text);
  const ZRLVOptionMap& GetOptionMap() const { return m_optionMap; }
  const ZRString& GetOptionText() const { return m_lvOptionStr; }
  // Stores the option text (the persistence of the LV row reads and writes it).
  void SetOptionText(const ZRString& text) { m_lvOptionStr = text; }
  // Reads the evaluation settings from the application's options.
  virtual void UpdateDueToOption();
  // Decimals of quantities from option 16776, cached until ResetDecimals.
  int GetDecimalsMenge();
  void ResetDecimals() { m_decimalsMenge = -1; }
  // Text format of the LV (option 21954).
  virtual long GetTextFormat() const { return GetOption(21954); }
  virtual void SetTextFormat(long format) { SetOption(21954, format); }

  // Option words of the kinds (neutral in the plain LV).
  virtual long GetKASNFOption() { return 0; }
  virtual long GetAuLVOption() { return 0; }
  virtual long GetBerechnungNFOption() { return 0; }
  virtual void SetKASNFOption(long) {}
  virtual void SetAuLVOption(long) {}
  virtual void SetBerechnungNFOption(long) {}
  virtual int IsNFModified() { return 0; }
  virtual void SetNFModified(int) {}

  // ---- award factors per cost type and pending cost-line keys ----------------------------
  // The award factor of a cost type in an offer LV, plain and cumulative
  // (empty where the kind keeps none).
  virtual ZRFormulaNumber GetVergabeFaktor(ZRKostenart*) { return {}; }
  virtual ZRFormulaNumber GetVergabeFaktorKumulativ(ZRKostenart*) { return {}; }
  // The offer LV that an offer LV was copied from (none where the kind keeps none).
  virtual ZRLV* GetOrgLv() { return nullptr; }
  // ---- pending cost-type and hour-type keys -------------------------------------------
  // Lines whose cost type (hour type) is named only by its key until the LV's
  // structure holds it. A new entry stands in front of the first entry whose
  // line has the same key (else at the end), so equal keys stand together,
  // the newest first. Apply walks the list from its last entry and resolves
  // what the structure finds: a cost type that is no main cost type (any in an
  // order LV), an hour type of the hour structure. The lists are not stored.
  int IsInKostenartenKeys(const ZRString& key) const;
  int IsInKostenartenKeys(ZRLVKostenAnsatzItem* line) const;
  void AddKostenartenKey(ZRLVKostenAnsatzItem* line);
  void RemoveKostenartenKey(ZRLVKostenAnsatzItem* line);
  void RemoveKostenartenKeys(const ZRString& key);
  ZRLVKostenAnsatzItem* GetKostenartenKeyAt(int index) const;
  // The description of the line's pending entry; empty when the line has none.
  virtual ZRString GetKostenartenBezAt(ZRLVKostenAnsatzItem* line);
  void SetKostenartenBezAt(ZRLVKostenAnsatzItem* line, const ZRString& text);
  void ResetKostenartenKeys();
  void ApplyKostenartenKeys();
  int IsInStundenartenKeys(const ZRString& key) const;
  int IsInStundenartenKeys(ZRLVKostenAnsatzItem* line) const;
  void AddStundenartenKey(ZRLVKostenAnsatzItem* line);
  // The first occurrence of the line leaves the list.
  void RemoveStundenartenKey(ZRLVKostenAnsatzItem* line);
  void RemoveStundenartenKeys(const ZRString& key);
  ZRLVKostenAnsatzItem* GetStundenartenKeyAt(int index) const;
  void ApplyStundenartenKeys();
  int GetNumPendingKostenartenKeys() const { return static_cast<int>(m_pendingKostenartKeys.size()); }
  int GetNumPendingStundenartenKeys() const { return static_cast<int>(m_pendingStundenartKeys.size()); }

  // ---- evaluation settings ------------------------------------------------------------
  int GetEvaluationUnit() const { return m_eval[0]; }
  int GetChkOnlyWorkingDays() const { return m_eval[1]; }
  int GetCalcEvaluation() const { return m_eval[2]; }
  int GetEvalCritBoQ() const { return m_eval[3]; }
  int GetEvalCritCTK() const { return m_eval[4]; }
  int GetEvalCritCTKCat() const { return m_eval[5]; }
  int GetEvalCritProcess() const { return m_eval[6]; }
  int GetEvalCritComponent() const { return m_eval[7]; }
  int GetEvalQty() const { return m_eval[8]; }
  int GetEvalBoQVal() const { return m_eval[9]; }
  int GetEvalCTKVal() const { return m_eval[10]; }
  int GetEvalCTKCatVal() const { return m_eval[11]; }
  int GetEvalProcessVal() const { return m_eval[12]; }
  int GetEvalComponentVal() const { return m_eval[13]; }
  void SetEvaluationUnit(int v) { m_eval[0] = v; }
  void SetChkOnlyWorkingDays(int v) { m_eval[1] = v; }
  void SetCalcEvaluation(int v) { m_eval[2] = v; }
  void SetEvalCritBoQ(int v) { m_eval[3] = v; }
  void SetEvalCritCTK(int v) { m_eval[4] = v; }
  void SetEvalCritCTKCat(int v) { m_eval[5] = v; }
  void SetEvalCritProcess(int v) { m_eval[6] = v; }
  void SetEvalCritComponent(int v) { m_eval[7] = v; }
  void SetEvalQty(int v) { m_eval[8] = v; }
  void SetEvalBoQVal(int v) { m_eval[9] = v; }
  void SetEvalCTKVal(int v) { m_eval[10] = v; }
  void SetEvalCTKCatVal(int v) { m_eval[11] = v; }
  void SetEvalProcessVal(int v) { m_eval[12] = v; }
  void SetEvalComponentVal(int v) { m_eval[13] = v; }
  // The LVs that act as components of the evaluations (UpdateDueToOption
  // appends the previous-value LVs) and the currency keys of the BoQ and the
  // category evaluations.
  virtual void SetEvalComponents(const ZRPtrArray<ZRLV*>& lvs) { m_evalComponents = lvs; }
  ZRPtrArray<ZRLV*> GetEvalComponents() const { return m_evalComponents; }
  void SetEvalBoQCurrency(const ZRString& key) { m_evalBoQCurrency = key; }
  ZRString GetEvalBoQCurrency() const { return m_evalBoQCurrency; }
  void SetEvalCTKCatCurrency(const ZRString& key) { m_evalCTKCatCurrency = key; }
  ZRString GetEvalCTKCatCurrency() const { return m_evalCTKCatCurrency; }

  // ---- previous-value LVs --------------------------------------------------------------
  // Appends the previous-value LVs of `lv` not yet in `array`, depth first when
  // `recursive` is set; each LV once.
  virtual void GetVorwertArray(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int recursive);

  // ---- item tree and persistence (filled by the persistence of the LV) -------------------
  // Registers the LV's actions in the action pool (from the constructor).
  void RegisterActions();
  // Builds the item tree from the item aggregate: the referenced structures,
  // recipes, schedule and previous-value LVs are loaded first; each item goes
  // among its parent's children by stored child number, equal numbers by
  // their stored stamps (the earlier first, equal stamps in load order); a new
  // ZRLVRoot when no root was stored; items whose parent is not in the tree
  // (orphans, stored loops) stay out. Recalculates unless `calculate` is false
  // or the state word holds 0x10. 0 (nothing changes) when the tree is
  // already there, else 1.
  virtual int LoadLVTree(bool calculate);
  // Order LVs of special businesses (filled by the order LV).
  virtual int IsPUNRSpecial() { return 0; }
  // Hands each formula parameter of the LV to the position item it names.
  virtual void SetFormelParameterToPositions();
  // The LV's set of formula parameters; with `mark` set the LV is marked
  // modified. A parameter already in the set is not added twice.
  void AddToFormelParameter(ZRLVParameter* parameter, int mark);
  void RemoveFromFormelParameter(ZRLVParameter* parameter, int mark);
  // Seams of the tree build, neutral here: award trees and base-data records
  // handed to the positions; component containers linked over a subtree (1
  // when a position applied parameter values).
  virtual void LoadVergabeTrees() {}
  virtual void SetBasisDatenIpdToPositions() {}
  // Without previous-value LVs 0 and nothing changes.
  virtual int SetComponentContainerForSubtree(ZRLVItem* item);
  // ---- replacing master-data references (maps old -> new) ---------------------------
  // Every replacement walks the subtree of `start` (children from the last to
  // the first) and changes nothing when the LV may not be changed. A null map
  // counts as empty.
  using VorwertMap = ZRSmallHash<ZRLVItem*, ZRLVItem*>;
  // Cost types (kind 0) or hour types (kind 1; hour types are cost types
  // here). A line whose cost type has no counterpart (or a null one) goes,
  // unless it is a cost-estimate root or carries a recipe; a position left
  // without lines loses its tree. Hour types without counterpart are cleared.
  // With `takeOver` (always below the start) a re-typed line adapts its
  // values to the new cost type (SetKostenWerte with `costValueMode`).
  using KostenartMap = ZRSmallHash<ZRKostenart*, ZRKostenart*>;
  void KostenStundenartenErsetzen(ZRLVItem* start, const KostenartMap* map, int kind, int costValueMode,
                                  int takeOver);
  // Re-keys the award data per cost type (GetKartenWerteDict) in key order of the map.
  void ReplaceKostenartenWerte(const KostenartMap* map);
  // Schedule tasks: a mapped task is replaced (a null counterpart keeps the
  // old one), an unmapped one is removed.
  using TaskMap = ZRSmallHash<ZRTimeScheduleItem*, ZRTimeScheduleItem*>;
  void VorgaengeErsetzen(ZRLVItem* start, const TaskMap* map);
  // Every task link of the tree goes to the task of `schedule` with the same
  // key (the later of two tasks with one key), or is removed.
  void VorgaengeAustauschen(ZRTimeSchedule* schedule);
  // Recipes of lines: a mapped recipe is replaced; an unmapped one, with
  // `expand` and a parent line, is replaced at its own place by one line per
  // recipe component with a cost type (rate: the component's cost in the
  // calculation currency; quantity: the old line's), else the line loses its
  // recipe; then the line goes (unless it is a root).
  using RezeptMap = ZRSmallHash<ZRRezept*, ZRRezept*>;
  void RezepteErsetzen(ZRLVItem* start, const RezeptMap* map, int expand);
  // Replaces the previous-value references of the position items below
  // `start` through the map (old item -> new): with `materialise` a childless
  // position whose previous value has no counterpart gets a copy of the
  // previous value's tree (CopyVorwertItemTree); with `redirect` 1 a
  // childless position whose previous value is mapped points to the mapped
  // item (SetVorwertPtr with `pointerArg`). All switches 0 change nothing.
  // Before anything changes, every copy is checked to be numberable below
  // its position; when one is not, nothing is replaced and the user is told.
  virtual void VorwerteErsetzen(ZRLVItem* start, VorwertMap& map, int materialise, int redirect, int pointerArg);
  void VorwerteErsetzen(ZRLVItem* start, VorwertMap* map, int materialise, int redirect, int pointerArg);
  // Turns the previous-value reference of `source` (followed along its chain)
  // into real, unattached items of this LV in `copy` (null when nothing was
  // copied; the caller sets it to null first). `substitute` is copied in
  // place of the source; the factor multiplies the chain's factors (empty:
  // none); with `deep` the children are followed as previous values too; LVs
  // in `skip` are not followed (a plain reference is kept); with
  // `onlyFiltered` only items in the filter are copied; `map` receives
  // (copy, source) pairs; reference mode 2 points a factor item at the
  // template's former previous value.
  virtual void CopyVorwertItemTree(ZRLVItem* source, ZRLVItem*& copy, ZRLVItem* substitute, const ZRNumber& factor,
                                   int deep, ZRPtrArray<ZRLV*>* skip, int onlyFiltered, VorwertMap* map,
                                   int referenceMode);
  // Deletes the temporary copies of the previous-value trees.
  virtual void RestoreVorwertReferences();
  // Carries the breakdown-structure places of a previous-value item over to
  // the items copied from it (map: old -> new, may be null).
  virtual void CopyGLDVorwertConnection(ZRLVLeistungsItem* item, VorwertMap* copies);
  // The offer LV's award data per cost type (none in other kinds).
  virtual ZRLVKartenWerteDict* GetKartenWerteDict() { return nullptr; }
  // Items of previous-value tree copies -> the items they were copied from.
  VorwertMap& GetVorwertCopyMap() { return m_vorwertCopyMap; }
  VorwertMap& GetVorwertReplaceMap() { return m_vorwertReplaceMap; }

  // ---- copying an LV and parts of it -----------------------------------------------------
  // Copies basic data, award data per cost type and the item tree of `source`
  // into this LV (the copied top items follow this LV's own), then replaces
  // the master-data references through the maps of `param`; with a database,
  // saves (save 1), recalculates (recalc) and counts. `map` receives old ->
  // new pairs. 1; 0 (nothing copied) when this LV may not be changed.
  virtual int CopyLv(ZRLV* source, ZRLVCopyParam* param, VorwertMap* map, int save, int recalc);
  // The basic data that a copy takes over, and the master data by the modes of `param`.
  void CopyGrunddaten(ZRLVGrunddaten* source, ZRLVCopyParam* param);
  // The award data per cost type of an offer LV (nothing in other kinds).
  void CopyNachlassFaktor(ZRLV* source, ZRLVCopyParam* param);
  // Copies `source` with its subtree into `copy` (unattached; null when
  // nothing was admitted). With `inclusive` a source root copies into this
  // LV's root and subcontracted and revenue positions are copied too.
  void CopyItemTree(ZRLVItem* source, ZRLVItem*& copy, bool inclusive, ZRLVCopyParam* param, VorwertMap* map,
                    int withoutBreakdown);
  // Connects the copy of a position item to the GLD groups (of the same keys)
  // that hold the source in the GLDs of the source's LV; with `gld` only in
  // the GLDs copied from it.
  void CopyGLDConnections(ZRLVLeistungsItem* source, ZRLVLeistungsItem*& copy, ZRGLD* gld);
  // Copies `source` as the GLD node `node` of `tree` prescribes: groups take
  // the node's key as OZ, internal positions become positions.
  void CopyItemTreeUsingGld(ZRLVItem* source, ZRLVItem*& copy, ZRGLDTree* tree, ZRGLDItem* node,
                            ZRLVCopyParam* param);
  // Temporary copies of the trees of every previous-value LV (owned by this LV).
  void GenerateVorwertTreeCopys();
  void CalculateVorwertTreeCopys();
  const ZRPtrArray<ZRLVItemTree*>& GetVorwertTreeCopies() const { return m_vorwertTreeCopies; }
  // Widens the OZ structure when the subtree of `inserted` (of another LV)
  // goes below `target` and the structure is too shallow for it (fires 7623).
  void LvOzVwAdapt(ZRLVItem* inserted, ZRLVItem* target);
  // The drop effects allowed for a drag onto `target`: 0 none, 1 copy, 3 copy
  // or move. The data object (may be null) carries the drag container; without
  // it `dragged` is the item. Changes nothing.
  virtual unsigned IsDropAllowed(ZRDataObject* data, ZRPersistent* target, ZRPersistent* dragged, unsigned effect);
  // The part of a drop that changes the LV: a move between LVs whose OZ
  // structures differ takes the dragged item's structure when this LV's is
  // shorter, and tells the user (21814). 1 when it took the structure.
  int AdaptOZStructureForDrop(ZRLVItem* dragged, unsigned effect);

  // Seams of the kinds that keep records the copy takes over (neutral here).
  // The offer LV's award data: its dictionary when built (null otherwise),
  // discarding it, and its aggregate of records (Add answers 1 when the LV
  // took the record, which it then owns).
  virtual ZRLVKartenWerteDict* GetBuiltKartenWerteDict() { return nullptr; }
  virtual void DiscardKartenWerteDict() {}
  virtual int AddKartDaten(ZRLVKartDaten* /*record*/) { return 0; }
  virtual void RemoveKartDaten(ZRLVKartDaten* /*record*/) {}
  // Takes a base-data record into the LV's aggregate (holds it); 0 when the
  // kind keeps none.
  virtual int AddToBasisDatenIpd(ZRLVBasisdatenIpd* /*record*/) { return 0; }
  // Drops a base-data record from the LV's aggregate (nothing in kinds that keep none).
  virtual void RemoveFromBasisDatenIpd(ZRLVBasisdatenIpd* /*record*/) {}
  // The order LV records the previous-value LV and OZ designation of a copy.
  virtual void SetVWLvOZBez(ZRLVItem* /*source*/, ZRLVItem* /*copy*/) {}
  // Lets the groups of the tree gather the BIM objects of their children
  // (the root item's operation; nothing without a tree).
  virtual void AccumulateBIMObjectsOfChildren(int filteredOnly);
  // Deletes the item tree and empties the owned caches.
  virtual void ClearAggre();
  // The OZ map: normalised OZ -> the service items that carry it (arrays
  // owned by the LV, not the items), and a running index per OZ. Filled by
  // the tree facade's look-up by OZ; DelOzItemMap deletes the arrays and
  // empties both maps.
  using OzItemMap = ZRDictionary<ZRString, ZRPtrArray<ZRLVLeistungsItem*>*>;
  using OzIndexMap = ZRDictionary<ZRString, int>;
  OzItemMap& GetOzItemMap() { return m_ozItemMap; }
  OzIndexMap& GetOzIndexMap() { return m_ozIndexMap; }
  virtual void DelOzItemMap();
  // Status list per expansion stage, kept in every service item of the tree.
  virtual void AddStatus(int value);
  virtual void InsertStatus(int index);
  virtual void RemoveStatus(int index);
  virtual void SetCurItem(ZRLVLeistungsItem* item) { m_curItem = item; }
  ZRLVLeistungsItem* GetCurItem() const { return m_curItem; }

  // ---- calculation (filled by the calculation engine) ------------------------------------
  // Makes the kind's calculation object and stores it (SetLVCalculations).
  virtual void CreateLVCalculations() {}
  virtual void SetSIVInvalid(int) {}
  virtual int IsSIVInvalid() { return 0; }
  // Finds the first work-calculation LV of the project whose source LV is this LV.
  void InitErsteAK();
  ZRLV* GetErsteAK() const { return m_ersteAK; }
  virtual int GetCalculationMode() { return m_calculationMode; }
  virtual void SetCalculationMode(int mode) { m_calculationMode = mode; }
  // The bookkeeping of calculated components (the bag is made on first record).
  // Bookkeeping of the components calculated in a run ("LVCalc0030Off"
  // switches it off; "LVCalc0030_CheckS1Off" keeps components out of the
  // AQ bag).
  virtual int IsComponentCalculated(const void* item) const;
  virtual int HasComponentFlagAQon(const void* item) const;
  virtual void SetComponentCalculated(ZRLVItem* item, int calculated);
  // Before a run (false) empties both bags; after it (true) an offer LV
  // whose NF factors may differ from 1 calculates its components again.
  virtual void RemoveAllCalculatedComponents(bool afterRun = false);
  int IsCalculationAllowed() const { return m_calculationAllowed; }
  void SetCalculationAllowed(int allowed) { m_calculationAllowed = allowed; }
  int GetSpecialCalculationMode() const { return m_specialCalculationMode; }
  void SetSpecialCalculationMode(int mode) { m_specialCalculationMode = mode; }
  // Sets or takes away the bits; with every bit of 2 set afterwards the
  // items are numbered in pre-order.
  void SetSpecialCalculationMode(unsigned bits, bool on);
  bool IsSpecialCalculationMode(unsigned bits) const {
    return (static_cast<unsigned>(m_specialCalculationMode) & bits) == bits;
  }

  // ---- what priced items ask of their LV (the LV kinds override) -------------------------
  // The order LV's switch that keeps the LV/VA factor out of its quantities.
  virtual bool IsDoNotUseLVVAFaktor() { return false; }
  // The register of component-container roots: the base LV keeps nothing.
  virtual int ComponentContainerHelperAddRoot(ZRLVComponentContainerRoot*) { return 0; }
  virtual void ComponentContainerHelperClear(ZRLVComponentContainerRoot*) {}
  virtual void ComponentContainerHelperClear() {}
  virtual int ComponentContainerHelperCheckRoots(ZRLVItem*) { return 0; }
  virtual int ComponentContainerHelperIncludesComponentItem(ZRLVItem*) { return 0; }
  virtual ZRLVComponentContainerRoot* ComponentContainerHelperGetFirstRoot(ZRLVLeistungsItem*) { return nullptr; }
  virtual bool HasNFPossiblyDifferentToOne() { return false; }
  // The field code of a quantity type (0 to 2389 ... 6 to 2391, other 2526) and back (0xff).
  static unsigned int GetCodeForMengenFeld(unsigned char type);
  // ---- surcharges (allocations) and award factors per cost type ------------------------------
  // The surcharge of a cost type for an item; source: 0 none, 1 the cost
  // type's own, 2 the final sheet, 3 the linked offer.
  virtual ZRNumber GetUmlage(ZRLVLeistungsItem* item, long& source, ZRKostenart* k, const ZRString& currency,
                             int all);
  // Which items share their answers of GetUmlage: 0 the item takes no
  // surcharge, 1 an ordinary item, 2 a need position; items of one class get
  // the same answer for the same cost type and currency. -1: the answer
  // depends on the item itself (the LV asks its linked offer per item). An
  // LV that answers GetUmlage otherwise answers this accordingly.
  virtual int GetUmlageClass(ZRLVLeistungsItem* item);
  // The final-sheet rows by key (no parent, cost type, currency text): null
  // but in an offer LV.
  virtual ZRLVEndblattUmlageDict* GetEndblattUmlageDict();
  // The final sheet's surcharge for normal (need) positions; all sums over currencies.
  virtual ZRNumber GetEndblattUmlage(ZRKostenart* k, const ZRString& currency, int all);
  virtual ZRNumber GetEndblattBedarfsUmlage(ZRKostenart* k, const ZRString& currency, int all);
  // The final sheet's surcharge when the LV has one (source 2), else the cost type's (1).
  virtual ZRNumber GetEndblattKostenstrukturUmlage(long& source, ZRKostenart* k, const ZRString& currency, int all);
  virtual ZRNumber GetEndblattKostenstrukturBedarfsUmlage(long& source, ZRKostenart* k, const ZRString& currency,
                                                          int all);
  // Takes over the surcharges of a final sheet: replaces every final-sheet row.
  void SetUmlage(ZRBO* finalSheet, const ZRArray<ZRLVUmlage>& surcharges);
  // Award calculation and limit factors per cost type (rows of LVKSIVVER).
  virtual ZRLVKSIVDict* GetKSIVVergabeFaktorDict();
  virtual ZRNumber GetKSIVVergabeFaktor(ZRKostenart* k);
  virtual void SetKSIVVergabeFaktor(ZRKostenart* k, ZRNumber f);
  virtual ZRNumber GetKSIVGrenzwertFaktor(ZRKostenart* k);
  virtual void SetKSIVGrenzwertFaktor(ZRKostenart* k, ZRNumber g);
  // The offer LV's award factors (nothing here).
  virtual void SetVergabeFaktor(ZRKostenart*, ZRFormulaNumber) {}
  virtual void SetVergabeFaktor(ZRKostenart*, ZRNumber) {}
  void SetErsteAK(ZRLV* lv) { m_ersteAK = lv; }

  // ---- the order LV's project structure and SIV state (the order LV fills them) --------------
  virtual long GetProjektTyp() { return 0; }
  virtual long GetCurPrjIdForParentProj() { return 0; }
  virtual long GetCurWohinSCCPrjIdForCalculation() { return 0; }
  virtual long GetWoherProjektObjId(ZRLVItem*) { return 0; }
  virtual long GetWohinProjektObjId(ZRLVItem*) { return 0; }
  virtual ZRLVSpur* GetWoherSpurPtr(ZRLVItem*) { return nullptr; }
  virtual ZRLVSpur* GetWohinSpurPtr(ZRLVItem*) { return nullptr; }
  virtual int IsCalculationForSIV() { return 0; }
  virtual long GetSIVCalcParam() { return 0; }
  // The LV's total price of other invoices in a sum category and quantity
  // type (empty here; the order LV answers its root's total).
  virtual ZRNumber GetGesamtpreisSonstigeRechnungen(int /*category*/, unsigned char /*qt*/) { return ZRNumber(); }
  // Whether the order LV is in the state of supplement cost estimates (no).
  virtual int IsNachtragKI() { return 0; }
  // The supplements of an order LV in list order (none here).
  virtual long GetAnzNachtrag() { return 0; }
  virtual ZRLVNachtragItem* GetNachtrag(long /*index*/) { return nullptr; }
  // The LV's cost-plus factor of a quantity type (empty here).
  // The root item's factor; empty while the tree is not loaded.
  virtual ZRNumber GetFaktorKostenPlusZ(unsigned char qt);
  // The calculation modes to compute, ended by a negative entry: here mode 0.
  virtual const int* GetGlobalCalculationModes() {
    static const int modes[] = {0, -1};
    return modes;
  }
  // Back to the LV's own mode after a walk over the modes (nothing here).
  virtual void SetCalculationModeDefault() { m_calculationMode = 0; }
  // ---- acting and used schedule tasks -------------------------------------------------
  // The task that acts for an item and its whole subtree, for costs and for
  // prices, answered from two maps that CreateHelperForEvaluationOfTSItems
  // builds in one walk from the root (a null task: the parts disagree).
  using ActingTSItemMap = ZRSmallHash<ZRLVItem*, ZRTimeScheduleItem*>;
  virtual void CreateHelperForEvaluationOfTSItems();
  // -1 before the maps exist, 0 the item is not in them, 1 one acting task
  // (given back), 2 no single acting task.
  virtual long GetNumOfActingTSItemForEvaluationOfCosts(ZRLVItem* item, ZRTimeScheduleItem*& acting);
  virtual long GetNumOfActingTSItemForEvaluationOfPrices(ZRLVItem* item, ZRTimeScheduleItem*& acting);
  // Whether a child's values go into its parent's values per schedule task:
  // always under the mega root, else when the child has an entry and the
  // parent has no single acting task; `ts` receives the child's acting task.
  bool HasToAccumulateValuesForEvaluationOfCosts(ZRLVItem* child, ZRLVItem* parent, ZRTimeScheduleItem*& ts);
  bool HasToAccumulateValuesForEvaluationOfPrices(ZRLVItem* child, ZRLVItem* parent, ZRTimeScheduleItem*& ts);
  // True for every item (the count is asked and not used).
  bool HasDifferentPartsOfTSItemsForEvaluationOfCosts(ZRLVItem* item);
  bool HasDifferentPartsOfTSItemsForEvaluationOfPrices(ZRLVItem* item);
  // The currencies of the costs distributed over time (root items only;
  // empty texts and texts starting with the byte 0xFF are left out).
  virtual int GetUsedTCYBasedOnDistributedCosts(ZRSet<ZRString>& currencies, int sumCategory, unsigned char qt);
  virtual int GetUsedTCYBasedOnDistributedCosts(ZRLVLeistungsItem* item, ZRSet<ZRString>& currencies, int sumCategory,
                                                unsigned char qt);
  // The cost categories the item's distributed costs use, ascending.
  virtual int GetUsedCostCategories(ZRArray<short>& categories, ZRLVItem* item, int sumCategory, unsigned char qt);
  // The schedule tasks that carry distributed values of the item (kind 0
  // costs, 1 total price in the contract currency, 2 total price, -1 all
  // three), each once, in the order of its schedule; answers their number.
  virtual int GetUsedProcesses(ZRArray<ZRTimeScheduleItem*>& processes, int kind, ZRLVItem* item, int sumCategory,
                               unsigned char qt);
  // Appends the priced items and groups whose schedule task is the object.
  virtual void GetItemReferences(ZRPersistent* object, ZRPtrArray<ZRLVLeistungsItem*>& items);
  // The tasks of items that report performance (offer, order, overhead-cost
  // and subcontractor LVs only).
  virtual void GetUsedTSItemsOnlyLE(ZRLVItem* item, ZRSmallHash<ZRTimeScheduleItem*, ZRTimeScheduleItem*>& used);
  virtual void GetUsedTSItemsWithLVItems(
      ZRSmallHash<ZRTimeScheduleItem*, ZRPtrArray<ZRLVLeistungsItem*>>& used);
  // Appends the items on the task that report performance (in an order LV
  // filtered further by the order's option word).
  virtual void GetLVItemsForTask(ZRTimeScheduleItem* task, ZRPtrArray<ZRLVLeistungsItem*>& items);

  // ---- distributions of the schedule tasks ----------------------------------------------------
  // Rebuilds the LV's own distributions of every task its items use: keys
  // 1-3 (working days, hours per working day, hours per shift) cut to
  // from..to and condensed by the period kind, keys 4-6 from the remainder
  // day on. The previous distributions are deleted first.
  virtual void ActualizeDistributions(long from, long to, long kind, bool withRemainder, long remainderDay);
  // The LV's distribution of the task under the key; null when there is none.
  virtual ZRDistribution* GetDistribution(long key, ZRTimeScheduleItem* item);
  static unsigned char GetMengenTypForFeldCode(unsigned int code);

  // ---- quantity and cost type ----------------------------------------------------------------
  unsigned char GetMengenTyp() const { return m_mengenTyp; }
  void SetMengenTyp(unsigned char t) { m_mengenTyp = t; }
  int IsMengenTyp(unsigned char t) const { return m_mengenTyp == t ? 1 : 0; }
  unsigned char GetKostenTyp() const { return m_kostenTyp; }
  // Takes only the cost types 3 and 5, and only a change; with a loaded tree
  // the calculation mode follows (1 for 3, 0 for 5) and 5191 (and 6915 with
  // an active GLD) is fired.
  virtual void SetKostenTyp(unsigned char t);
  int IsKostenTyp(unsigned char t) const { return m_kostenTyp == t ? 1 : 0; }

  // ---- references of the LV -------------------------------------------------------------------
  // Refused (0, nothing changes) when the LV may not be changed.
  int AddReference(ZRBO* bo) override;
  int RemoveReference(ZRBO* bo) override;
  // The first reference of the class (index), null when none.
  ZRBO* GetReference(const ZRRuntimeClass* rc, int index = 0);
  int GetNumReferences(const ZRRuntimeClass* rc);
  using ZRBO::GetNumReferences;
  // The LV this one was made from (stored in SOURCELV), null when none,
  // when this LV has no project or the source lies in another project.
  ZRLV* GetSourceLV() const;
  void SetSourceLV(ZRLV* lv);
  ZRBO* GetEndblatt() const { return m_endblatt; }
  void SetEndblatt(ZRBO* bo);
  ZRBO* GetAngebot() const { return m_angebot; }
  void SetAngebot(ZRBO* bo);

  // ---- links to master data and referenced business objects -------------------------------
  // The assignment records of the LV's links in the order the dialog shows
  // them (4492 cost structure, 4413 GLDs, 4495 hour structure and 4466 recipe
  // directory of an order LV, 4686 previous-value LVs, 22736 time schedule).
  // Without a project the list is left as it is; else it is emptied (its
  // records are not freed: ReleaseZuordnungsArray does that) and filled.
  virtual void CreateZuordnungsArray(ZRBOZuordnungArray& list);
  // Applies an edited list (nothing when the LV may not be changed); 1.
  virtual int ApplyVerknuepfungen(const ZRBOZuordnungArray& list);
  // Frees every record with its two arrays and empties the list.
  void ReleaseZuordnungsArray(ZRBOZuordnungArray& list);
  // Checks of a choice in the dialog: a message id, 0 when accepted.
  unsigned CheckKostenstrukturVerknuepfung(ZRBO* chosen, const ZRBOZuordnungArray& list);
  unsigned CheckRezeptVerknuepfung(ZRRezeptverzeichnis* chosen, const ZRBOZuordnungArray& list);
  unsigned CheckVorwertVerknuepfung(ZRBO* chosen, const ZRBOZuordnungArray& list);
  unsigned CheckTimeScheduleVerknuepfung(ZRBO* chosen, const ZRBOZuordnungArray& list);
  // What removing the link to the object means: a message id (0 nothing to
  // say) and the state (1 refused, 2 in use).
  unsigned CheckRemoveAssoc(ZRBO* object, const ZRBOZuordnungArray& list, RemoveRefState& state);
  // Locks the project's objects of the class that refer to the LV (objects
  // the session may already change are left out), reloads and lists each one
  // it locks; 1 when all could be locked. On a failed lock the user hears
  // 7643, the objects locked before are unlocked unsaved, the array is
  // emptied and the answer is 0.
  int LockReferenceBo(const ZRRuntimeClass* rc, ZRPtrArray<ZRBO*>& locked);
  // Saves and unlocks every listed object.
  void UnLockReferenceBo(ZRPtrArray<ZRBO*>& locked, int unused);
  // Whether the LV may refer to objects of the class: cost and hour
  // structures, recipe directories, GLDs, previous-value LVs, time schedules.
  virtual int CanReference(const ZRRuntimeClass* rc);
  using ZRBO::CanReference;
  // 1 when this LV is reachable from `other` over previous-value references
  // (each LV visited once, so stored cycles end).
  int CheckForCircularReference(ZRLV* other);
  // The depth of the previous-value chain below `lv` (callers pass 0, 0):
  // 0 without previous-value LVs; cycles end where an LV comes again.
  int GetVorwertTiefe(ZRLV* lv, long deepest, long depth);
  // References to an LV item from the private quantity take-off directory
  // (items with a current quantity field), else the framework's answer.
  int HasExternalReferences(ZRPersistent* object);
  // The framework's count (and lines) plus the directory's references: one
  // line "<n>x im " TAB "<short name>:" TAB "<name>" LF.
  int HasExternalReferences(ZRPersistent* object, ZRString* text, int stop) override;
  // Service items of `lv` whose previous-value reference is `item`, counted
  // in the stored rows by one prepared statement with both ids bound.
  virtual int RefExistLV(ZRPersistent* lv, ZRPersistent* item);
  // Uses of a master-data object or item: the larger of the tree's count
  // and the stored count; -2 for a GLD item, -1 for other classes.
  int GetItemRefCount(ZRPersistent* object) override;
  // The private quantity take-off directory (the first referring object of
  // class number 8003) and its quantity directory (its first reference of
  // class number 6231); null when none.
  virtual ZRBO* GetPrivateLAVerz();
  ZRBO* GetMengenVerzeichnis();
  int HasPrivateLAVerz() { return GetPrivateLAVerz() != nullptr ? 1 : 0; }
  void InitBoRefs() { ApplyKostenartenKeys(); }
  // Counts per object over the subtree of an item (1 at the first use, one
  // more at each further one): cost types of the cost lines, hour types and
  // recipes (counted by the order LV only), schedule tasks (order,
  // subcontractor, overhead-cost and offer LVs) and previous-value
  // positions (the active components of position items; none in an order LV).
  using UsedMap = ZRSmallHash<ZRPersistent*, int>;
  virtual void GetUsedKAS(ZRLVItem* item, UsedMap& map);
  virtual void GetUsedBAS(ZRLVItem* /*item*/, UsedMap& /*map*/) {}
  virtual void GetUsedREZ(ZRLVItem* /*item*/, UsedMap& /*map*/) {}
  virtual void GetUsedTSItems(ZRLVItem* item, UsedMap& map);
  virtual void GetUsedVorwerte(ZRLVItem* item, UsedMap& map);
  // GetUsedKAS, and the cost types of the previous values the position items
  // below take their values from (each previous value followed once).
  virtual void GetUsedKASFromLVItemAndVW(ZRLVItem* item, UsedMap& map);
  // Every position of this (previous-value) LV's tree, each as key and value.
  virtual void CreateDictOfAllPositions(VorwertMap& dict);
  // The service items of this LV whose previous value is a position of
  // `vorwertLV` drop their reference.
  void DropReferencesInto(ZRLV* vorwertLV);
  // The data filter of the LV's grids.
  ZRDataFilter& GetZRDataFilter() { return m_dataFilter; }

  // ---- persistence of the LV row and its aggregates -----------------------------------------
  void DoDataExchange(ZRDataExchange& dx) override;
  // Prepares the row and the aggregates: child numbers, items and lines that
  // left the tree, option text, status text, editor, change date, TP_OPTION.
  void BeforeSave() override;
  // Fires 6394 and clears the modified bit.
  void AfterSave() override;
  // Reads option text, status text and TP_OPTION back into their members.
  void AfterLoad() override;
  ZRDbAggrSet<ZRLVLeistungsItem>& GetLeistItemAggr();
  ZRDbAggrSet<ZRLVKostenAnsatzItem>& GetKostItemAggr();
  ZRDbAggrSet<ZRLVKSIVVergabeBerechnungsFaktor>& GetKSIVVergabeFaktorenAggr();
  ZRDbAggrSet<ZRLVParameter>& GetFormelParameterAggr();
  ZRDbAggrSet<ZRGLD>& GetGLDAggr();
  // Cost-estimate lines taken out of their trees, kept until the next save.
  ZRPtrArray<ZRLVKostenAnsatzItem*>& GetKasTrashcan() { return m_kasTrashcan; }
  // Takes a line that left its estimate tree for good: the LV keeps it until
  // its tree goes, and the next save removes its row. The tree's hold on it is
  // given back.
  void TrashKostenAnsatzLine(ZRLVKostenAnsatzItem* line);
  // The status text from the two calculation-LV flags ("V"/" " then "A"/" ").
  ZRString BuildStatusText() const;
  // Sets the flags from a status text; a missing character keeps its flag.
  void ReadStatusText(const ZRString& text);
  // TP_OPTION from the basic data's schedule settings, and back.
  unsigned BuildTerminOption();
  void ReadTerminOption(unsigned bits);

  // ---- events -------------------------------------------------------------------------------------
  // The calculation run: walks the item tree (or the active GLD's tree)
  // children first and has every item compute its values in every mode.
  // The calculation switch is off during every walk and restored on every
  // path; the currency context is opened and closed around the entries.
  // Full cost and EKT-sum calculation of one quantity type (nothing without
  // cost structure).
  virtual void CalcKosten(unsigned char qt, int kind, ZRLVCalculationInfo* info);
  // Full recalculation; handler of 5129. Fires 5191 (not for id 5701 or
  // while the update flag is set).
  virtual void MustRecalc(void* source, unsigned id, void* data);
  // Actualisation of one changed item and what depends on it; handler of
  // 5674 and 6005 (which only recomputes).
  virtual void MustActualizeKostenAndMengen(void* source, unsigned id, void* data);
  // Handler of 6364: the private quantity take-off directory changed.
  virtual void MustActualizeMengenAns(void* source, unsigned id, void* data);
  virtual void MustRecalcGesamtPreiseForPositions();
  // The item (an LV item), its quantity-reference internal positions, its
  // ancestors and their surcharge positions.
  virtual void ActualizeKostenAndMengen(ZRLVItem* item, unsigned char unused);
  virtual void ActualizeKostenAndMengen(ZRGLDItem* node, unsigned char unused);
  // The walk below a node of either tree (an LV item or a GLD node;
  // anything else ends the walk there).
  virtual void CalculateTreePart(ZRNode* node, int& lvType, int& phase, ZRLVCalculations*& calcs, bool& progress,
                                 ZRLVCalculationInfo* info, unsigned char qt, int kind, ZRLV* lv);
  // Full actualisation of the subtree of one item, children first (the
  // bookkeeping of calculated components in `lv`).
  virtual void CalculateTreePart(ZRLVItem* item, ZRLV* lv);
  virtual void CalculateTreePart(ZRGLDItem* node);
  // (The private quantity take-off directory: GetPrivateLAVerz, with the links.)
  // All calculation modes of the kind, and the text of a mode.
  virtual const ZRSColl<unsigned int>* GetAllCalculationModes();
  virtual ZRString GetNameOfCalculationMode(unsigned mode);
  // The LV's cost structure (of its basic data), null when none.
  ZRBO* GetKostenstruktur();
  // Numbers the items of the tree in pre-order (the root 1).
  void SetNumOfItemsUsingPreOrder();
  // Tree order of two items by their numbers.
  bool CheckItem1AfterItem2(ZRLVLeistungsItem* a, ZRLVLeistungsItem* b);
  // The result cache (made by the evaluations); the recalculating entries drop it.
  void DeleteResultCache() { m_resultCache.reset(); }
  bool HasResultCache() const { return m_resultCache != nullptr; }
  void SetResultCache(std::unique_ptr<ZRSColl<void*>> cache) { m_resultCache = std::move(cache); }
  // Repeat positions below start that refer to the item lose their reference
  // (internal positions are not searched); answers whether one did.
  virtual bool CheckBezugWdhPos(ZRLVLeistungsItem* item, ZRLVLeistungsItem* start);
  // Removes a service item (no group) from every GLD group it is connected to.
  virtual void DeleteLVItemGLDConnection(ZRLVItem* item);
  // Whether the item (or cost line) carries a lineage note in the direction;
  // only an order LV keeps lineage, which fills this in.
  virtual bool HasSpurVermerk(ZRLVItem* /*item*/, int /*direction*/) { return false; }
  // Full recalculation (5701), then 20088, 20089, 20092 (subcontractor LVs),
  // 5707, 4934 and 18314.
  virtual void UpdateLV();
  // Reads option 4194 of the application for ShowVorwerte.
  virtual void UpdateOptions();
  // The item model's check of unique OZs (source is the LV).
  // Writes IsUniqueOzLV into the int the data points to.
  virtual void OnCheckUniqueOz(void* source, unsigned id, long parameter, void* data);
  // Reaction to changes of the referenced business objects.
  virtual void OnDataUpdate(void* source, unsigned id, void* data);
  // A changed unit master datum refreshes the LV's views (5707).
  void OnStammdatenChanged(void* source, unsigned id, void* data);
  // The decimals option changed: read it anew on next use.
  void OnUpdateDecimals(void* source, unsigned id, void* data);
  // A position of this LV was removed: its GLD connections go.
  void OnDeleteGLDPosItems(void* source, unsigned id, void* data);
  int KostenstrukturHasChanged() const { return ChangedFlag(2); }
  int VorwerteHasChanged() const { return ChangedFlag(4); }
  int GLDHasChanged() const { return ChangedFlag(7); }
  int TimeScheduleHasChanged() const { return ChangedFlag(9); }
  // The project-bound 2494 action registered by AfterLoad, null when none.
  ZRActionBase* GetProjectAction() const { return m_projectAction; }

  // ---- active GLD and previous-value LVs -------------------------------------------------------
  // Null when none is active or the active one switched itself off.
  ZRGLD* GetActiveGLD();
  int IsGLDActive() { return GetActiveGLD() != nullptr ? 1 : 0; }
  // Makes a GLD (or its copy among the LV's GLD systems) active, or none.
  // noRefresh non-zero: no 5707 and a plain recalculation.
  void SetActiveGLD(ZRGLD* gld, int noRefresh);
  void RemoveActiveGLD();
  void ResetActiveGLD(ZRGLD* gld);
  // The previous-value LVs of `lv`, recursively, ordered by name.
  virtual void GetVorwertArrayAlphaNumOrder(ZRLV* lv, ZRPtrArray<ZRLV*>& array);
  // The first position with the OZ in the previous-value LVs; null when none.
  virtual ZRLVPosition* GetVorwertItemPtr(const ZRString& oz);
  // The same in one previous-value LV; null when `vorwertLV` is none of them.
  virtual ZRLVPosition* GetVorwertItemPtr(ZRLV* vorwertLV, const ZRString& oz);

  // ---- GLD -------------------------------------------------------------------------------------
  ZRGLD* GetActiveGLDPtr() const { return m_activeGLD; }
  // Plain setter of the active GLD pointer (activation is the work of the GLD code).
  void SetActiveGLDPtr(ZRGLD* gld) { m_activeGLD = gld; }
  ZRGLD* GetActiveTerminplan() const { return m_activeTerminplan; }
  void SetActiveTerminplan(ZRGLD* gld) { m_activeTerminplan = gld; }

  // ---- plain accessors ---------------------------------------------------------------------------
  int IsAngebotsKopie() const { return m_angebotsKopie; }
  void SetAngebotsKopie(int on) { m_angebotsKopie = on; }
  ZRLV* GetCurNuLv() const { return m_curNuLv; }
  void SetCurNuLv(ZRLV* lv) { m_curNuLv = lv; }
  ZRLV* GetAktVWLV() const { return m_aktVWLV; }
  void SetAktVWLV(ZRLV* lv) { m_aktVWLV = lv; }
  int IsFilterWithStructureView() const { return m_filterWithStructureView; }
  void SetFilterWithStructureView(int on) { m_filterWithStructureView = static_cast<unsigned char>(on); }
  int GetStrukturTiefe() const { return m_strukturTiefe; }
  void SetStrukturTiefe(int depth) { m_strukturTiefe = depth; }
  int IsCalcWithVariantPos() const { return m_calcWithVariantPos; }
  void SetCalcWithVariantPos(int on) { m_calcWithVariantPos = on; }
  int GetGefiltertUmlagekostenartenAnzeigen() const { return m_gefiltertUmlagekostenartenAnzeigen; }
  void SetGefiltertUmlagekostenartenAnzeigen(int on) { m_gefiltertUmlagekostenartenAnzeigen = on; }
  int GetGefiltertZuschlagspositionenAnzeigen() const { return m_gefiltertZuschlagspositionenAnzeigen; }
  void SetGefiltertZuschlagspositionenAnzeigen(int on) { m_gefiltertZuschlagspositionenAnzeigen = on; }
  virtual void SetFilterState(int on) { m_filtered = on; }
  virtual void SetNtTabFilterState(int on) { m_ntTabFiltered = static_cast<unsigned char>(on); }
  virtual int IsFiltered() const { return m_filtered; }
  // Whether groups and positions of the LV may be changed; an activation of a
  // GLD switches it on for its run (Toggle) and back.
  virtual bool IsModifyAllowedGroupOrPosition() { return m_groupPosChangeAllowed; }
  virtual void ToggleModifyAllowedGroupOrPosition() { m_groupPosChangeAllowed = !m_groupPosChangeAllowed; }
  virtual int IsNtTabFiltered() const { return m_ntTabFiltered; }
  virtual int GetFilterWithChildren() const { return m_filterWithChildren; }
  // Spreads the condition-filter state over the subtree of the item: the
  // ancestors of every match of the kernel become matches, the items below a
  // match included (2, or 1 with filter-with-children). Answers 1 when the
  // item or something below it is a match.
  int ActualizeItemConditionFilterState(ZRLVItem* item, int incoming);
  void SetFilterWithChildren(int on) { m_filterWithChildren = on; }
  int GetCalcPositionsOnly() const { return m_calcPositionsOnly; }
  void SetCalcPositionsOnly(int on) { m_calcPositionsOnly = on; }
  unsigned char GetDoNotDeleteGLDPosItems() const { return m_doNotDeleteGLDPosItems; }
  virtual void SetDoNotDeleteGLDPosItems(unsigned char on) { m_doNotDeleteGLDPosItems = on; }
  int GetPrintKASEbene() const { return m_printKASEbene; }
  void SetPrintKASEbene(int level) { m_printKASEbene = level; }
  // ---- time-line switches ------------------------------------------------------------
  // Whether the root item carries a single distribution (true without a root).
  virtual bool HasSingleDistribution();
  // Clears the single-distribution flag of every item below `item` whose
  // visited children disagree (a child without one, or two schedule tasks);
  // with `filteredOnly` in a filtered LV only children in the filter count.
  virtual void EvaluateSingleDistributionFlagsForItems(ZRLVItem* item, int filteredOnly);
  // On only when asked, with the time line installed, in an offer, order or
  // overhead-cost LV.
  virtual void SetCalculateValuesForITL(bool on);
  // The LV's own switch, on an installation with the time line or with LE
  // reporting by schedule task.
  virtual bool HaveToCalculateValuesForITL();
  // The same rule as SetCalculateValuesForITL.
  virtual void SetEvaluationUpToDate(bool on);
  // True without the time line or without a time schedule, else the switch.
  virtual bool IsEvaluationUpToDate();
  // True when asked, without the time line, or in an LV of another kind than
  // offer, order or overhead-cost LV.
  virtual void SetDistributionComplete(bool on);
  virtual bool IsDistributionComplete();
  // The root item's memory of its values per interval (forwarded; -1 without a root).
  virtual void CalcAllocatedMemoryITL2();
  virtual long long GetAllocatedMemoryITL2();
  virtual void FreeAllocatedMemoryITL2();
  ZRLVComponentContainer* GetCurComponentContainer() const { return m_curComponentContainer; }
  void SetCurComponentContainer(ZRLVComponentContainer* c) { m_curComponentContainer = c; }
  unsigned char IsAllowedToRecalculateComponentsAfterCalculation() const { return m_allowedToRecalculateComponents; }
  void SetAllowedToRecalculateComponentsAfterCalculation(unsigned char on) { m_allowedToRecalculateComponents = on; }
  int IsInUpdateLV() const { return m_inUpdateLV; }
  // UpdateLV with the update guard set; the guard is cleared on every path.
  void UpdateLVGuarded();
  int IsUpdatesSuspended() const { return m_updatesSuspended; }
  int IsVorwertCopyReady() const { return m_vorwertCopyReady; }
  void SetVorwertCopyReady(int on) { m_vorwertCopyReady = on; }
  short GetShowVorwerteCache() const { return m_showVorwerte; }
  // Which referenced business object changed since the last update (10 entries).
  ZRSColl<int>& GetChangedFlags() { return m_changedFlags; }
  const ZRString& GetStatusFlags() const { return m_statusFlags; }
  void SetStatusFlags(const ZRString& text) { m_statusFlags = text; }
  unsigned GetTerminOption() const { return m_terminOption; }
  void SetTerminOption(unsigned bits) { m_terminOption = bits; }
  const ZRString& GetKTPName() const { return m_tpNameKtp; }
  void SetKTPName(const ZRString& t) { m_tpNameKtp = t; }
  const ZRString& GetPTPName() const { return m_tpNamePtp; }
  void SetPTPName(const ZRString& t) { m_tpNamePtp = t; }
  const ZRString& GetTpNameKtp() const { return m_tpNameKtp; }
  void SetTpNameKtp(const ZRString& t) { m_tpNameKtp = t; }
  const ZRString& GetTpNamePtp() const { return m_tpNamePtp; }
  void SetTpNamePtp(const ZRString& t) { m_tpNamePtp = t; }
  const ZRDate& GetLvStartdate() const { return m_lvStartdate; }
  void SetLvStartdate(const ZRDate& d) { m_lvStartdate = d; }
  const ZRDate& GetLvEnddate() const { return m_lvEnddate; }
  void SetLvEnddate(const ZRDate& d) { m_lvEnddate = d; }
  int GetItemTabKeyFieldId() const { return m_itemTabKeyFieldId; }
  void SetItemTabKeyFieldId(int id) { m_itemTabKeyFieldId = id; }

  // ---- calculation facade of the recalculation walk -------------------------------
  // (CalculateTreePart and ActualizeKostenAndMengen: see the calculation run above.)
  virtual void ActualizeGSK() {}
  // A subcontractor LV in its order phase (0 in every other LV).
  virtual int IsAuftragsPhase() { return 0; }
  // Every service item of the tree caches the LV.
  virtual void SetLVCacheForLeistItems(ZRLV* lv);
  // The level short cuts of groups, positions, internal positions, text
  // positions and any other level: "G", "P", "I", "T", "?", replaced by the
  // parts of resource text 13493 (split at "@") as far as it has them.
  static void LoadLevelShortCut();
  // The short cut of a level letter ("G", "P", "I", "T"); any other letter
  // takes the fifth. Loads the short cuts first.
  static ZRString GetLevelShortCut(const ZRString& letter);

  // ---- grid column tables ----------------------------------------------------------------------
  // Appends a description per row that the installation and the LV offer,
  // with the LV's decimals in place of the markers.
  virtual void InitTableDefinition(const LvTableDef* rows, int count, ZRArray<ZRTableColumnDescription>& out);
  // The item and cost-estimate grids of the kind: the plain LV has no columns.
  virtual void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out);
  virtual void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out);
  // The framework's default with the field as text and the number columns right-aligned.
  static void DefaultZRTableColumnDescription(ZRTableColumnDescription& d, int fieldId, int colType, int width);
  // The kind's short type text (none for the plain LV).
  virtual ZRString GetShortType() { return ZRString(); }
  // Whether the LV holds the short and long texts of groups, positions and
  // text positions (GPT) and of internal positions (I) as GXML text: the bits
  // 1, 2, 4 and 8 of option 21954.
  virtual int IsKurztextGPT_XHTML() { return (GetTextFormat() & 1) != 0 ? 1 : 0; }
  virtual int IsLangtextGPT_XHTML() { return (GetTextFormat() & 2) != 0 ? 1 : 0; }
  virtual int IsKurztextI_XHTML() { return (GetTextFormat() & 4) != 0 ? 1 : 0; }
  virtual int IsLangtextI_XHTML() { return (GetTextFormat() & 8) != 0 ? 1 : 0; }

  // ---- item factories and tree facade ------------------------------------------------------
  // With null a new item of the kind, outside the tree and owned by the caller;
  // with an item of the same kind its copy (texts converted to this LV's text
  // format when it comes from another LV); CreateInternPosition also builds an
  // internal position from a position. Any other item: null.
  virtual ZRLVPosition* CreatePosition(ZRLVLeistungsItem* source = nullptr);
  virtual ZRLVGroup* CreateGroup(ZRLVLeistungsItem* source = nullptr);
  virtual ZRLVTextPosition* CreateTextPosition(ZRLVLeistungsItem* source = nullptr);
  virtual ZRLVInternPosition* CreateInternPosition(ZRLVLeistungsItem* source = nullptr);
  // Forward to the item tree (InsertSiblingAfter notifying) and initialise the
  // new item's status list on success; 0 when the tree refuses or the LV may
  // not be changed. They never load the tree: without one they raise
  // ZRLVException (their own name, "fehlender LV Tree").
  virtual int InsertSiblingBefore(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item);
  virtual int InsertSiblingAfter(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item);
  virtual int AddChild(ZRLVItem* parent, ZRLVItem* child);
  virtual int InsertChildAt(int index, ZRLVItem* parent, ZRLVItem* child);
  // The tree's deletion with notification (the tree is loaded when missing);
  // 1, or 0 when the LV may not be changed.
  virtual int DeleteItemWithChildren(ZRLVItem* item);
  // Called by the tree for every item its deletion lets go, before it does:
  // the LV's item aggregate and caches forget the item (see the definition).
  void ForgetDeletedItem(ZRLVItem* item);
  // The LV's breakdown structures, appended and sorted by name (stable,
  // case-sensitive).
  void GetGLDSYSArray(ZRPtrArray<ZRGLD*>& array);

  // ---- kind conversions and level changes (the tree's, in performing mode) -----------------
  // The new item, or null when the tree refuses or the LV may not be changed;
  // without a tree ZRLVException as above. ChangeLevel answers 0 without a tree.
  virtual ZRLVGroup* PositionToGroup(ZRLVPosition* position, int level);
  virtual ZRLVPosition* GroupToPosition(ZRLVGroup* group);
  virtual ZRLVPosition* InternPositionToPosition(ZRLVInternPosition* intern);
  // Keeps the GLD position items of the items it moves for the whole call.
  virtual ZRLVInternPosition* PositionToInternPosition(ZRLVPosition* position);
  virtual ZRLVGroup* InternPositionToGroup(ZRLVInternPosition* intern, int level);
  virtual ZRLVTextPosition* ItemToTextPos(ZRLVLeistungsItem* item);
  virtual ZRLVPosition* TextItemToPosition(ZRLVTextPosition* text);
  virtual ZRLVGroup* TextItemToGroup(ZRLVTextPosition* text);
  virtual ZRLVInternPosition* TextItemToInternPosition(ZRLVTextPosition* text);
  virtual int ChangeLevel(ZRLVLeistungsItem* item, int level);

  // ---- look-ups by OZ and edits over a subtree -------------------------------------------------
  // The first service item in pre-order (root included) whose OZ equals the
  // text, case-sensitively; loads the tree.
  virtual ZRLVLeistungsItem* GetItemPtr(const ZRString& oz);
  // The same as a model object; null for an empty text.
  ZRModelObject* GetMFItemPtr(const ZRString& oz);
  // A position or group by normalised OZ. With `step` the OZ's running index
  // moves on first; without it the item at the index is answered (null before
  // the first step). A position that shares its OZ appends message 13456
  // (OZ, number, count; at most 256 characters) to `note`. The dictionary is
  // built on first use and built again when the filter state or the award
  // unit differ from the call that built it.
  virtual ZRLVLeistungsItem* GetLvLeistungsItem(ZRString& oz, int step, ZRVergabeEinheit* unit, ZRString& note);
  // Replaces a cost type (costTypeMode non-zero) or hour type in the cost
  // lines of the item's subtree; without new element and new main cost type
  // the lines of the old cost type are deleted. Always 1.
  // Hour types are cost types of their own kind here, so both modes take them
  // as ZRKostenart.
  int ElementErsetzen(ZRLVItem* item, ZRKostenart* oldElement, ZRKostenart* newElement, int costTypeMode,
                      bool keepValues, ZRKostenart* newMainCostType);
  // ---- OZ renumbering, sorting and checks --------------------------------------------------
  ZRStructure* GetOZStruktPtr();
  // Renumbers P (and with `children` its subtree) after its predecessor
  // (`fromPredecessor`) or in place; with keepIndex siblings that shared a
  // number keep sharing the new one with their own indexes. 1 done, 0 failed.
  int RenumOZKeepIndex(ZRLVLeistungsItem* item, ZRStructure* structure, ZRLVItemTree* tree, int fromPredecessor,
                       int children, int keepIndex, ZRLVLeistungsItem* reference);
  int RenumOZ(ZRLVLeistungsItem* item, ZRStructure* structure, ZRLVItemTree* tree, int fromPredecessor,
              int children);
  // The whole LV (null) or one item with its subtree, with the LV's structure and tree.
  int RenumOZ(ZRLVLeistungsItem* item);
  int RenumOZItemWithChildren(ZRLVLeistungsItem* item, int fromPredecessor);
  void ConvertOZStruct(ZRStructure* source, ZRStructure* target);
  void ExtendOzForNewItems(ZRLVLeistungsItem* item, int renumber, int fromPredecessor);
  // 1 when the sort was done; 0 after a failed placement or an exception.
  int SortByOZ(ZRLVLeistungsItem* item, int changeParent);
  static int SortAlphaByOZ(ZRLVLeistungsItem* item, ZRStructure* structure);
  static int ChangeParentByOZ(ZRLVLeistungsItem* item, ZRStructure* structure,
                              ZRPtrArray<ZRPtrArray<ZRLVLeistungsItem*>*>& levels,
                              ZRPtrArray<ZRLVLeistungsItem*>& newParents, ZRPtrArray<ZRLVLeistungsItem*>& moved,
                              ZRPtrArray<ZRLVLeistungsItem*>& orphans);
  virtual int IsUniqueOzLV();
  int ProceedOZData(struct ZROZDI& data);
  int ProceedOZData(struct ZROZDI& data, ZRLVLeistungsItem* item);

 public:
  // ---- settings and derived values -------------------------------------------------------------
  ZRStructure* GetRebOZStruktPtr();
  // The i-th cost type, the i-th main cost type and the number of cost types
  // of the LV's cost structure (null or 0 without one).
  ZRKostenart* GetKartPtr(int index);
  ZRKostenart* GetHKartPtr(int index);
  int GetAnzKart();
  // The field interface's filter name while the LV is filtered, else empty.
  virtual ZRString GetFilterName();
  // A dropped LV forgets its final sheet and offer.
  virtual void AfterDrop(ZRCopyPool& pool);
  // The LV keeps no GAEB basic data: 0 and -1, nothing changes.
  int SetGAEBGrunddaten(ZRSColl<ZRString*>* data);
  int GetGAEBGrunddaten(ZRSColl<ZRString*>*& data, const ZRString& key);
  // 9 for an order LV whose evaluation works on quantities, else the quantity type.
  unsigned char GetMengenTypForITL();

  // The summation relation tables of the calculation object (nothing without one).
  void SetLVCalculationsRelationTableKosten(const SUMKAT& row, bool on);
  void SetLVCalculationsRelationTableKosten(int mask, bool on);
  void SetLVCalculationsRelationTableKosten(const SUMKAT* rows);
  void SetLVCalculationsRelationTablePreise(const SUMKAT& row, bool on);
  void SetLVCalculationsRelationTablePreise(int mask, bool on);
  void SetLVCalculationsRelationTablePreise(const SUMKAT* rows);
  void SetLVCalculationsRelationTableMengen(const SUMKAT& row, bool on);
  void SetLVCalculationsRelationTableMengen(int mask, bool on);
  void SetLVCalculationsRelationTableMengen(const SUMKAT* rows);
  void ChangeRelationTableKosten(int a, int b, bool on);
  void ChangeRelationTablePreise(int a, int b, bool on, unsigned char qt);
  void ChangeRelationTableMengen(int a, int b, bool on);
  // Clears the award-factor sum bit 0x400 in the cost and quantity tables and,
  // when `on`, sets it for the position-kind codes of the type (a mask of 1
  // alternatives, 2 codes with J as fifth character, 4 hourly wage, 8 need
  // positions E, 16 need positions M; 10 to 12 in the cost table only).
  virtual void SetLVCalculationsRelationTableKASNF_SUM(bool on, int type);

  // The quantity-entry rules of the LV's category (options 7285 to 7288,
  // 16580, 16581), read on every call; 0 (7288: empty) when the option is absent.
  int GetMengeErfArt();
  int GetMengeGroesserAlt();
  int GetMengeKleinerVA();
  int GetConfirmMengeKleinerVA();
  int GetConfirmMengeKleinerRE();
  ZRNumber GetMengeZulUeber();

  // Unit-price shares: with an award unit its share definitions, without the
  // import/export fields 1227 to 1230, 21815 and 21816 of the basic data.
  ZRString GetBezeichnungEPAnteil(int n, ZRVergabeEinheit* unit);
  virtual bool HasEPAnteile(ZRVergabeEinheit* unit);
  // Without award unit: the leading designations that are not empty (at most 6).
  virtual long GetNumOfEPAnteile(ZRVergabeEinheit* unit);

  // Derived values.
  // The value under the key in the root item's cost table; empty when missing.
  virtual ZRNumber GetKosten(const ZRLVKostenartKey& key, int mode, unsigned char qt);

  // ---- sums of the whole LV: the root item's, of the current mode (null or empty without root) ----
  ZRLVKostenTable* GetKosten(int cat, unsigned char qt);
  ZRLVKostenTable* GetKostenProCurrency(int cat, unsigned char qt);
  ZRLVKostenTable* GetKASMengen(int cat, unsigned char qt);
  ZRLVKostenLeistungsItemTable* GetKASMengenForAllLeistungsItem(int cat, unsigned char qt);
  int HasPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int cat, unsigned char qt);
  ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int cat, unsigned char qt);
  bool GetAllLeistungsItemForKASMenge(ZRKostenart* k, ZRPtrArray<ZRLVLeistungsItem*>& items, int cat,
                                      unsigned char qt);
  void GetSortedArrayOfAllKASQuantitiesForAllLeistungsItem(ZRPtrArray<ZRLVKostenartLeistungsItemKey*>& keys, int cat,
                                                           unsigned char qt);
  // Whether key a comes after key b: by main cost type, then cost type in the
  // order of the cost structure of a's LV, then by the items' tree order.
  static bool IsKASKeyAfter(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b);
  ZRLVStundenartTable* GetBASMengen(int cat, unsigned char qt);
  ZRLVStundenartTable* GetBASStunden(int cat, unsigned char qt);
  // The value of the key in GetKASMengen (cat, qt); empty when missing.
  ZRNumber GetKASMenge(const ZRLVKostenartKey& key, int cat, unsigned char qt);
  // EKT sums of a main cost type over quantity type 0: the total (category 1),
  // of hourly-wage (0x10), surcharge-free (0x20) and need positions (2), and
  // its hours (the KAS quantity of category 1).
  ZRNumber GetEKTsumme(ZRKostenart* k);
  ZRNumber GetEKTsummeStundenlohn(ZRKostenart* k);
  ZRNumber GetEKTsummeZuschlagsfrei(ZRKostenart* k);
  ZRNumber GetEKTsummeBedarfspositionen(ZRKostenart* k);
  ZRNumber GetEKTsummeStunden(ZRKostenart* k);
  // The expected award gain (the offer LV keeps it): none here.
  virtual ZRNumber GetEKTsummeVorraussichtlicherVergabegewinn(ZRKostenart*) { return {}; }
  virtual ZRLVKostenTable* GetEKTsummeVorraussichtlicherVergabegewinn() { return nullptr; }
  virtual void GetEKTsummeVorraussichtlicherVergabegewinn(ZRArray<ZRNumber>& values);
  // Which hour types a selection admits. StundenKatTyp: 0 and 1 normal, 2 also
  // bonus, 3 also total-hours-only, above none. StundenSumTyp: 1 informational,
  // 2 bonus, 3 total-hours-only, 4 total-quantity-only, other none.
  enum StundenKatTyp : int { STUNDENKAT_NORMAL = 0, STUNDENKAT_NORMAL1 = 1, STUNDENKAT_ZULAGE = 2,
                             STUNDENKAT_GESAMTSTUNDEN = 3 };
  enum StundenSumTyp : int { STUNDENSUM_NONE = 0, STUNDENSUM_NACHRICHTLICH = 1, STUNDENSUM_ZULAGE = 2,
                             STUNDENSUM_NUR_GESAMTSTUNDEN = 3, STUNDENSUM_NUR_GESAMTMENGE = 4 };
  int StundenRelationIsAllowed(ZRStundenart* h, StundenKatTyp typ);
  int StundenRelationIsAllowed(ZRStundenart* h, StundenSumTyp typ);
  // The hour type's BAS quantity (hours) of the root; with withChildren, plus
  // those of its admitted children in the hour structure (empty counted as 0).
  ZRNumber GetBASMenge(ZRStundenart* h, int cat, unsigned char qt, int withChildren);
  ZRNumber GetBASStunden(ZRStundenart* h, int cat, unsigned char qt, int withChildren);
  // Sums over the hour structure of the hour types the selection admits
  // (0: normal ones); empty without hour structure.
  ZRNumber GetBASMengenSumme(StundenSumTyp typ, unsigned char qt);
  ZRNumber GetBASStundenSumme(StundenSumTyp typ, unsigned char qt);
  // Every hour type of the structure with GetBASMenge (GetBASStunden) with
  // children; the caller owns the map; null without hour structure.
  std::unique_ptr<ZRLVStundenartTable> GetBASMengenSummen(int cat, unsigned char qt);
  std::unique_ptr<ZRLVStundenartTable> GetBASStundenSummen(int cat, unsigned char qt);
  // The number of contract currencies among the cost keys of category 1.
  int GetNumberOfTRW();
  // The quantity field of the LV's kind and the KAS quantity field.
  unsigned GetDefaultMengenFeld();
  unsigned GetDefaultKASMengenFeld() { return 2526; }
  // Options 7289 and 2869 of the LV's category.
  int GetMengeLeNachRe();
  int GetMengeLeNachVa();
  // Appends the cost-estimate lines of the childless positions (no surcharge
  // positions, no referenced previous values); with onlyFiltered only
  // positions and lines in the filter of a filtered LV.
  void GetKostenAnsatzArray(ZRPtrArray<ZRLVKostenAnsatzItem*>& lines, int onlyFiltered);
  // Appends, in pre-order, the items whose OZ level lies below `level`.
  void GetSubTreeItemArray(int level, ZRPtrArray<ZRLVLeistungsItem*>& items);
  // The items that no GLD reference covers, in pre-order; covered items lose
  // their calculated values of the current mode.
  void CalculateGLDRest();
  void FillCalcArrayWithItemsForGLDRest(ZRLVLeistungsItem* item, int covered);
  const ZRPtrArray<ZRLVLeistungsItem*>& GetGLDRestArray() const { return m_gldRest; }
  int GetNumKostenartenKeys() const { return GetNumPendingKostenartenKeys(); }
  int GetNumStundenartenKeys() const { return GetNumPendingStundenartenKeys(); }
  void ResetStundenartenKeys();
  // The formula parameters of the set not marked 0x10 (the caller owns the array).
  std::unique_ptr<ZRPtrArray<ZRLVParameter*>> GetFormelParameterArray();
  ZRPersistent* GetWaehrung();
  // The master-data types the LV needs loaded with it (kinds add theirs).
  virtual void NeedStammdatenTypes(ZRPtrArray<const ZRRuntimeClass*>& classes);
  // Option 4194 of the application, read once (UpdateOptions reads it anew).
  int ShowVorwerte();
  // The item whose calculated values stand for a row (the offer LV overrides).
  virtual ZRLVLeistungsItem* GetItemContainingCalcValuesByRowId(const ZRRowId& row, ZRLVLeistungsItem* item);
  virtual ZRPersistent* WriteBackItem(ZRPersistent* source, ZRPersistent* target, ZRWriteBackOption* option);
  virtual int CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(ZRLVItem* item, bool filtered);
  // The highest level of a cost type used by a cost line (own or previous-value tree); 0 without.
  virtual long GetMaxLevelofUsedKASinKSTR(bool unused);
  ZRNumber GetAnSummeOhneBedarfPos();
  ZRNumber GetAnSummeMitBedarfPos();
  // The execution descriptions of the tree in pre-order (the array is emptied first).
  void GetAllAusfBeschr(ZRPtrArray<ZRLVTextPosition*>* array);
  virtual unsigned GetIconId();

  // Date range: the schedule of the basic data bounds it.
  void SetLVStartDate(const ZRDate& date);
  void SetLVEndDate(const ZRDate& date);
  ZRDate GetLVStartDate() const;
  ZRDate GetLVEndDate() const;
  // The end is set to the start plus 30 days per month (through SetLVEndDate).
  void SetLVDuration(const ZRNumber& months);
  // (end - start + 1) / 30; empty unless both dates are valid.
  ZRNumber GetLVDuration() const;

  // The last LV comparison.
  void SetVerglItems(const ZRPtrArray<ZRLVVerglItem*>& items, const ZRPtrArray<ZRLVVerglItem*>& newItems,
                     const ZRPtrArray<ZRLVVerglItem*>& deletedItems, long cols, const ZRString& comparedLV,
                     const ZRString& mengenTypBase, const ZRString& mengenTypCompared, ZRLV* compared);
  ZRPtrArray<ZRLVVerglItem*> GetVerglItems() const { return m_verglItems; }
  ZRPtrArray<ZRLVVerglItem*> GetNewVerglItems() const { return m_newVerglItems; }
  ZRPtrArray<ZRLVVerglItem*> GetDelVerglItems() const { return m_delVerglItems; }
  long GetVerglCols() const { return m_verglCols; }
  const ZRString& GetVerglLV() const { return m_verglLV; }
  const ZRString& GetMngtypBLV() const { return m_mngtypBLV; }
  const ZRString& GetMngtypVLV() const { return m_mngtypVLV; }
  ZRLV* GetVerglLVPtr() const { return m_verglLVPtr; }

  // Items of a multiple processing: the bag is made on first use.
  ZRBag<void*>* GetItemsMehrfachverarbeitung();
  void AddToItemsMehrfachverarbeitung(void* item);
  virtual void InitItemsMehrfachverarbeitung();
  // ---- BIM objects -------------------------------------------------------------------------------
  // The item's (null item: -1, 0 or null), or without item the root item's
  // (the tree is loaded).
  virtual ZRBag<ZRString>* GetBIMObjects(ZRLVLeistungsItem* item);
  virtual ZRBag<ZRString>* GetBIMObjects();
  virtual long GetNumElementsOfBIMObjects(ZRLVLeistungsItem* item);
  virtual long GetNumElementsOfBIMObjects();
  virtual int HasBIMObject(ZRLVLeistungsItem* item, const ZRString& id);
  virtual int HasBIMObject(const ZRString& id);
  virtual int AddBIMObject(ZRLVLeistungsItem* item, const ZRString& id);
  virtual int AddBIMObjects(ZRLVLeistungsItem* item, ZRBag<ZRString>* ids);
  virtual void AccumulateBIMObjectsOfChildren(ZRLVLeistungsItem* item, int filteredOnly);
  // Whether the item is among those the last collection found (false before any).
  virtual bool HasBIMObjectRelationship(ZRLVLeistungsItem* item) const;
  ZRBag<ZRLVLeistungsItem*>* GetItemsHavingBIMObjectRelationship() const { return m_itemsWithBIMRelationship.get(); }
  // Empties (or makes) the bag and collects the positions whose BIM objects
  // stand in the relation to the ids; nothing without a root.
  virtual void AccumulateItemsHavingBIMObjectRelationship(ZRBag_Relationship relationship, ZRBag<ZRString>& ids,
                                                          int filteredOnly);
  // A self-check of the bag relations; always the empty text.
  static ZRString CheckZRBagRelationship();

  // ---- known errors and hints -----------------------------------------------------------------------
  // Cases 1 to 3 over the service items (the root excluded); id 0 runs every
  // registered case, an unregistered id nothing. Case 2 runs only with GLD systems.
  bool CheckForExistingKnownErrorsOrHints(unsigned id, int variant) override;
  // Negative LV quantity (1) or more than one of surcharge, children,
  // referenced previous value and own cost tree (2).
  bool CheckItemForExistingKnownErrorsOrHintsCase0001(ZRLVLeistungsItem* item, int variant);
  // Negative VA quantity (1) or a GLD position item recorded twice (2).
  bool CheckItemForExistingKnownErrorsOrHintsCase0002(ZRLVLeistungsItem* item, int variant, ZRPtrArray<ZRGLD*>& glds);
  // An internal position with quantity reference and both quantities under a
  // parent whose LV or VA quantity is zero (variants 1 and 2).
  bool CheckItemForExistingKnownErrorsOrHintsCase0003(ZRLVLeistungsItem* item, int variant);

  // ---- cost fixing, import AAFs, text conversion (nothing is recalculated) ----------------------------
  // Positions and internal positions of the subtree lose their measured
  // quantities; every cost line takes its rate and factor as its own (an
  // empty factor becomes 1) and, with `dropAwardValues`, loses its award values.
  virtual void FixKosten(ZRLVLeistungsItem* item, bool dropAwardValues);
  // The total import AAF of a childless position becomes the factor (type
  // "F") of its single-quantity line of the cost type (an AAF of 1: no
  // factor). False without tree or root.
  virtual bool SetImportAAFtoKLF(ZRKostenart* kostenart);
  // Every service item loses its import AAF. False without tree or root.
  virtual bool InitImportAAFs();
  // Stores the new format and stores again the texts whose form it changes,
  // with progress in the main window. Always true.
  virtual bool ConvertTextOfLeistungsItems(long format);

  // Hands a cost line to the trash can (see TrashKostenAnsatzLine).
  void AddToKASTrashcan(ZRLVKostenAnsatzItem* line) { TrashKostenAnsatzLine(line); }

 protected:
  // Option 21320 on a new position of an order LV (ApplyReportingCode, any
  // other first character leaves flag 17).
  void ApplyReportingOption(ZRLVPosition& position);
  // Flag 17 (reporting) and the LMI level of a position from a reporting
  // code: a first digit 0 gives '1', 1 gives '0', 2 gives 'X' and the second
  // digit becomes the LMI level; an empty code counts as 0; any other first
  // character gives `other` (0: flag 17 stays as it is).
  static void ApplyReportingCode(ZRLVPosition& position, const ZRString& code, char other);
  // Replaces the decimals markers of the rows by the LV's decimals (option 16776).
  void SetDecimals(LvTableDef* rows, int count);

  // ---- members (in the order of their meaning) ---------------------------------
  int m_itemTabKeyFieldId = 0;
  int m_inUpdateLV = 0;
  int m_angebotsKopie = 0;
  int m_vorwertCopyReady = 1;
  ZRSColl<int> m_changedFlags;
  ZRLV* m_curNuLv = nullptr;
  int m_updatesSuspended = 0;
  ZRLVGrunddaten* m_lvGrunddatenPtr = nullptr;
  // The LV's own basic data (the embedded one); m_lvGrunddatenPtr points to it
  // unless SetLVGrunddaten installed others.
  std::unique_ptr<ZRLVGrunddaten> m_lvGrunddaten;
  // Basic data made by GetLVGrunddaten after the pointer was cleared.
  std::unique_ptr<ZRLVGrunddaten> m_heapGrunddaten;
  ZRString m_bezeichnung;
  ZRLVItemTree* m_lvItemTree = nullptr;
  int m_filterWithStructureView = 0;
  ZRLVCalculations* m_lvCalculations = nullptr;
  int m_strukturTiefe = 0;
  int m_calcWithVariantPos = 0;
  ZRPtrArray<ZRLVItemTree*> m_vorwertTreeCopies;
  ZRLVLeistungsItem* m_curItem = nullptr;
  unsigned char m_mengenTyp = 0;
  unsigned char m_kostenTyp = 0;
  int m_calculationAllowed = 1;
  int m_gefiltertUmlagekostenartenAnzeigen = 0;
  int m_gefiltertZuschlagspositionenAnzeigen = 0;
  int m_filtered = 0;
  bool m_groupPosChangeAllowed = true;
  unsigned char m_ntTabFiltered = 0;
  int m_filterWithChildren = 0;
  int m_vertragsKalkulationsLV = 0;
  int m_arbeitsKalkulationsLV = 0;
  ZRBO* m_endblatt = nullptr;
  ZRBO* m_angebot = nullptr;
  ZRLV* m_ersteAK = nullptr;
  short m_showVorwerte = -1;
  ZRGLD* m_activeGLD = nullptr;
  ZRGLD* m_previousActiveGLD = nullptr;
  ZRGLD* m_activeTerminplan = nullptr;
  ZRLV* m_aktVWLV = nullptr;
  ZRLVOptionMap m_optionMap{8};
  ZRString m_lvOptionStr;
  int m_decimalsMenge = -1;
  int m_calcPositionsOnly = 0;
  ZRLVInterface* m_lvInterface = nullptr;
  ZRString m_statusFlags;
  unsigned m_terminOption = 0;
  ZRString m_tpNameKtp;
  ZRString m_tpNamePtp;
  unsigned char m_doNotDeleteGLDPosItems = 0;
  int m_specialCalculationMode = 1;
  ZRDate m_lvStartdate;
  ZRDate m_lvEnddate;
  // Evaluation unit, working days, calculate-evaluation, five criteria, the
  // evaluation quantity and five evaluation values.
  int m_eval[14] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ZRPtrArray<ZRLV*> m_evalComponents;
  ZRString m_evalBoQCurrency;
  ZRString m_evalCTKCatCurrency;
  int m_printKASEbene = -1;
  bool m_calculateValuesForITL = false;
  bool m_evaluationUpToDate = false;
  bool m_distributionComplete = true;
  ZRLVComponentContainer* m_curComponentContainer = nullptr;
  unsigned char m_allowedToRecalculateComponents = 1;
  int m_calculationMode = 0;
  std::unique_ptr<ZRBag<void*>> m_calculatedComponents;
  std::unique_ptr<ZRBag<void*>> m_componentsFlagAQ;
  std::unique_ptr<ZRSColl<void*>> m_resultCache;
  IZRLVImpl* m_implWrap = nullptr;
  // Aggregates and references of the row (made by the constructor).
  std::unique_ptr<ZRLVAggregates> m_aggr;
  ZRPtrArray<ZRLVKostenAnsatzItem*> m_kasTrashcan;
  ZRActionBase* m_projectAction = nullptr;
  OzItemMap m_ozItemMap{HashString, 4, "ZRDictionary"};
  OzIndexMap m_ozIndexMap{HashString, 4, "ZRDictionary"};
  ZRPtrArray<ZRLVVerglItem*> m_verglItems;
  ZRPtrArray<ZRLVVerglItem*> m_newVerglItems;
  ZRPtrArray<ZRLVVerglItem*> m_delVerglItems;
  long m_verglCols = 0;
  ZRString m_verglLV;
  ZRString m_mngtypBLV;
  ZRString m_mngtypVLV;
  ZRLV* m_verglLVPtr = nullptr;
  std::unique_ptr<ZRBag<void*>> m_itemsMehrfachverarbeitung;
  std::unique_ptr<ZRBag<ZRLVLeistungsItem*>> m_itemsWithBIMRelationship;
  VorwertMap m_vorwertCopyMap{8};
  VorwertMap m_vorwertReplaceMap{8};
  ZRDataFilter m_dataFilter;
  // The items outside every GLD reference (CalculateGLDRest; not owned).
  ZRPtrArray<ZRLVLeistungsItem*> m_gldRest;

 private:
  // The walk of VorwerteErsetzen below its start, once its copies are known
  // to be numberable.
  void ReplaceVorwerteBelow(ZRLVItem* start, VorwertMap& map, int materialise, int redirect, int pointerArg);
  std::vector<std::unique_ptr<ZRLVneueKartenDaten>> m_pendingKostenartKeys;
  std::vector<ZRLVKostenAnsatzItem*> m_pendingStundenartKeys;
  // The acting schedule tasks (null until CreateHelperForEvaluationOfTSItems).
  std::unique_ptr<ActingTSItemMap> m_actingTSItemsCosts;
  std::unique_ptr<ActingTSItemMap> m_actingTSItemsPrices;
  ZRTimeScheduleItem* EvaluateActingTSItemForEvaluationOfCosts(ZRLVItem* item);
  ZRTimeScheduleItem* EvaluateActingTSItemForEvaluationOfPrices(ZRLVItem* item);
  ZRTimeScheduleItem* EvaluateActingTSItem(ZRLVItem* item, bool prices);
  // The LV's distributions per task and key (owned; one object may stand
  // under a key of 1-3 and the matching key of 4-6).
  using DistributionsOfTask = ZRSmallHash<unsigned, ZRDistribution*>;
  std::unique_ptr<ZRSmallHash<ZRTimeScheduleItem*, DistributionsOfTask*>> m_distributions;
  void DeleteDistributions();
  int ChangedFlag(int index) const;
  // Gives an item in the tree the tree's hold (once).
  void GrantTreeHold(ZRLVItem* item);
  void RegisterProjectActions();
  static ZRLVPosition* FindPositionByOz(ZRLV* lv, const ZRString& oz);
  // The loaded tree, or ZRLVException (operation, "fehlender LV Tree").
  ZRLVItemTree& LoadedTreeFor(const char* operation);
  void BuildOzDictionary(ZRVergabeEinheit* unit);
  // The filter state and award unit the OZ dictionary was built with.
  int m_ozMapFiltered = 0;
  ZRVergabeEinheit* m_ozMapUnit = nullptr;
  // The settings a copy takes over (not the owned objects).
  void CopySettingsFrom(const ZRLV& other);
};
