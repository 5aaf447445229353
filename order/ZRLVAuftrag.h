#pragma once
// ZRLVAuftrag: the order LV, the bill of quantities a contractor executes
// after an award. Beside the LV's own data it keeps its supplements, lineage
// records, previous-value designations and award data per cost type in
// aggregates, the award unit it was awarded through (NUAEREF) and the
// over/under-quantity settings (MM_* columns). It is calculated in two modes
// chosen by a global calculation mode, switches its relation tables by
// option 16064, and in projects of the types 1 to 3 exchanges changes with
// linked LVs through the change journal.
//
// The steps of supplements, lineage and change journal are seams here with
// neutral answers; the issues that build them override them.
//
// A copy (Dup, copy constructor) is a new order LV in its initial state,
// without owned objects; assignment copies the members.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "lvkinds/ZRLVKartenWerte.h"
#include "order/ZRLVNachtragItem.h"
#include "lv/ZRLVPeriodenWechselInfo.h"
#include "order/ZRLVSpur.h"
#include "order/ZRVergabeAnfrage.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRArray.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSColl.h"

class ZRBOCategory;
class ZRDataFilter;
class ZREndblattGmkPos;
class ZRKostenart;
class ZRKDAB;
class ZRLVKostenAnsatzItem;
class ZRLVPosition;
class ZRStundenart;
class ZRInterface;
class ZRLVNachtragInterface;
struct ZRLVSpurIndex;
struct ZRLVKdabState;
class ZRLVPosition;
class ZRLVInternPosition;

// Fired by the order LV after it recomputed its business-cost percentage.
inline constexpr unsigned ACTION_PROZ_GESCHK_CHANGED = 5908;
// Fired by the period change (ZRLVAuftragPeriode.cpp): the new quantities
// were moved into the old ones; a period change moved and recalculated (data:
// the snapshot); the period update moved; only the snapshot was asked for
// (data: the snapshot).
inline constexpr unsigned ACTION_MENGEN_NEU_NACH_ALT = 5190;
inline constexpr unsigned ACTION_PERIODENWECHSEL_DONE = 5341;
inline constexpr unsigned ACTION_PERIODEN_UPDATE = 5344;
inline constexpr unsigned ACTION_PERIODENWECHSEL_DATA = 5719;

class ZRLVAuftrag : public ZRLV {
  ZR_DECLARE_DYNCREATE(ZRLVAuftrag)
 public:
  enum SIVCalcParameter : int { SIV_CALC_0 = 0, SIV_CALC_1 = 1 };

  ZRLVAuftrag();
  // A new order LV in its initial state (nothing of `other` is taken).
  ZRLVAuftrag(const ZRLVAuftrag& other);
  ZRLVAuftrag& operator=(const ZRLVAuftrag& other);
  ~ZRLVAuftrag() override;
  ZRModelObject* Dup() const override { return new ZRLVAuftrag(*this); }

  static ZRBOCategory& Category();

  // ---- lifecycle and persistence -------------------------------------------------
  void Initialize() override;
  void ReInitialize() override;
  // The LV's own, then a supplement data filter when there is none.
  void InitBO() override;
  void DoDataExchange(ZRDataExchange& dx) override;
  // Supplements, award-factor records, change journal, then the LV's own.
  void BeforeSave() override;
  // Deletion entries into the change journal (projects of the types 1 to 3).
  void BeforeDelete() override;
  // False for the PU LV of a project of a type other than 0; the text stays.
  int IsDeleteAllowed(ZRString& reason) override;
  // The LV's own load without calculation; lineage and change journal in
  // projects of the types 1 to 3; then the calculation when asked.
  int LoadLVTree(bool recalc) override;
  void ClearAggre() override;

  // ---- kind -------------------------------------------------------------------------------
  int IsAuftragsLV() override { return 1; }
  // Resource text 18098.
  ZRString GetShortType() override;
  void CreateLVCalculations() override;
  void UpdateDueToOption() override;
  int GetFlagState(int flagId) const override;
  bool IsValidFlagState(int flagId) const override { return GetFlagState(flagId) != 0; }
  static void InitFlagState();
  // The kind's item and cost-estimate grids; the item grid also sets the
  // LV's item-table field id (11303 with material specials, else 2830).
  void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void SetSIVInvalid(int on) override { m_sivInvalid = on; }
  int IsSIVInvalid() override { return m_sivInvalid; }
  virtual void SetSIVCalcParam(SIVCalcParameter p) { m_sivCalcParam = p; }
  long GetSIVCalcParam() override { return m_sivCalcParam; }
  int IsNachtragKI() override { return m_nachtragKI ? 1 : 0; }
  virtual void SetNachtragKI(bool on) { m_nachtragKI = on; }
  bool IsDoNotUseLVVAFaktor() override { return m_doNotUseLVVAFaktor; }
  void SetDoNotUseLVVAFaktor(bool on) { m_doNotUseLVVAFaktor = on; }
  virtual ZRDataFilter* GetZRNachtragDataFilter() const { return m_nachtragDataFilter; }
  ZRLVNachtragInterface* GetNachtragInterface() const { return m_nachtragInterface; }
  // The supplement grid's interface over this LV, made on first request.
  void CreateNachtragInterfaceObjects();
  ZRLVNachtragInterface* GetLVNachtragInterface();
  // Sets every supplement's condition-filter state from the grid's filter
  // (1 passes, 0 not); nothing changes before the grid's interface exists.
  // The argument is not used; the answer is 0.
  FilterState ActualizeNachtragConditionFilterState(ZRLVNachtragItem* unused);

  // ---- project ----------------------------------------------------------------------------
  // The project's type flag, cached; -1 without project.
  long GetProjektTyp() override;
  // In a project of a type other than 0: whether the LV is the current
  // business object of its category (cached).
  bool IsPULv();
  void ResetProjektFlags() {
    m_projektTyp = -1;
    m_isPULv = -1;
  }
  long GetCurWohinSCCPrjIdForCalculation() override { return static_cast<long>(m_curWohinSCCPrjId); }
  void SetCurWohinSCCPrjIdForCalculation(unsigned long id) { m_curWohinSCCPrjId = id; }
  long GetCurPrjIdForParentProj() override { return static_cast<long>(m_curPrjIdForParentProj); }
  void SetCurPrjIdForParentProj(unsigned long id) { m_curPrjIdForParentProj = id; }
  void SetCalculationForSIV(bool on) { m_calculationForSIV = on; }
  int IsCalculationForSIV() override { return m_calculationForSIV ? 1 : 0; }
  // The award unit of NUAEREF (loaded on first access).
  ZRVergabeEinheit* GetNuAeRef();
  // Marks the LV modified only when the unit changes.
  void SetNuAeRef(ZRVergabeEinheit* unit);
  bool HasNachtragHasLoadedYet() const { return m_nachtragLoaded; }
  ZRKDAB* GetKDAB() const { return m_kdab; }

  // ---- calculation modes and options --------------------------------------------------------
  int GetCalculationMode() override { return m_calculationMode; }
  int GetNumOfCalculationModes() const { return 2; }
  void SetCalculationMode(int mode) override { m_calculationMode = mode; }
  // Under global mode 0: cost quantity type 5 gives mode 0, 3 gives 1.
  void SetCalculationModeDefault() override;
  unsigned GetGlobalCalculationMode() const { return m_globalCalculationMode; }
  // Only the global modes 0 and 1 exist: any other is refused (false).
  bool SetGlobalCalculationMode(unsigned mode);
  void SetGlobalCalculationModeDefault() { m_globalCalculationMode = 0; }
  // The modes of the global mode, ended by -1: {0, 1} for 0, {2} for 1.
  const int* GetGlobalCalculationModes() override;
  const ZRSColl<unsigned int>* GetAllCalculationModes() override;
  ZRString GetNameOfCalculationMode(unsigned mode) override;
  long GetAuLVOption() override { return GetOption(16064); }
  void SetAuLVOption(long value) override { SetOption(16064, value); }
  // Switches the total bit of the position categories in the relation tables.
  void ChangeRelationTables(long option, long unused);
  long GetMehrMinderOption() const { return m_mehrMinderOption; }
  void SetMehrMinderOption(long option);
  ZRNumber GetErgProzMehrMinder() const { return m_ergProzMM; }
  void SetErgProzMehrMinder(const ZRNumber& value);
  ZRNumber GetWgnProzMehrMinder() const { return m_wgnProzMM; }
  void SetWgnProzMehrMinder(const ZRNumber& value);
  ZRNumber GetGKProzMehrMinder() const { return m_gkProzMM; }
  void SetGKProzMehrMinder(const ZRNumber& value);
  // The LV's defaults, then 16064, the over/under-quantity defaults of the
  // options 22181 and 22184 and the invoice input method of 23830.
  void SetAllOptionsToDefault() override;

  // ---- award data per cost type ---------------------------------------------------------------
  ZRLVKartenWerteDict* GetKartenWerteDict() override { return m_kartenWerte.GetDict(); }
  ZRLVKartenWerteDict* GetBuiltKartenWerteDict() override { return m_kartenWerte.GetBuilt(); }
  void DiscardKartenWerteDict() override { m_kartenWerte.Discard(); }
  int AddKartDaten(ZRLVKartDaten* record) override { return m_kartenWerte.Add(record); }
  void RemoveKartDaten(ZRLVKartDaten* record) override { m_kartenWerte.Remove(record); }
  ZRDbAggrSet<ZRLVKartDaten>& GetKartenWerteAggr() { return m_kartenWerte.GetAggr(); }

  // ---- aggregates ----------------------------------------------------------------------------
  ZRDbAggrSet<ZRLVNachtragItem>& GetNachtragAggr() { return m_nachtragAggr; }
  ZRDbAggrSet<ZRLVSpur>& GetSpurAggr() { return m_spurAggr; }
  ZRDbAggrSet<ZRLVPosVWLvBezMapObj>& GetVWLvBezAggr() { return m_vwLvBezAggr; }
  // The supplements in index order (filled by the supplements' load).
  ZRPtrArray<ZRLVNachtragItem*>& GetNachtraege() { return m_nachtraege; }
  // Drops the record from the lineage aggregate.
  void RemoveFromSpurAggr(ZRLVSpur* spur);

  // ---- previous-value designations (ZRLVAuftragVWBez.cpp) ----------------------------------
  // A new designation record ("?" or the text) in the aggregate; the LV is marked modified.
  ZRLVPosVWLvBezMapObj* CreateMapObj();
  ZRLVPosVWLvBezMapObj* CreateMapObj(const ZRString& text);
  // Drops the record from the aggregate; false when it is not one of this LV's.
  bool DestroyMapObj(ZRLVPosVWLvBezMapObj* row);
  // The previous-value OZ, designation and performance factor of a copied item.
  void SetVWLvOZBez(ZRLVItem* source, ZRLVItem* copy) override;

  // ---- copy of items of other LVs (ZRLVAuftragCopy.cpp) ---------------------------------------
  using ItemMap = ZRSmallHash<ZRLVItem*, ZRLVItem*>;
  using ZRLV::CopyItemTree;
  // Copies `source` with its subtree into `copy` (unattached; unchanged when
  // nothing was admitted) as an order LV needs it: invoicing quantities
  // cleared, unit prices fixed from the source's prices, cost estimates
  // flattened to one level of lines, previous-value references turned into
  // designations. `map` (may be null) receives source -> copy for every item
  // that is not a cost line. `copyAll` 1 admits everything and ignores the
  // copy parameters' gates; `variants` prices a base position from its
  // variant; `moveNuRefs` moves the source's subcontractor links to the copy;
  // `scheduleItems` keeps the source's schedule items.
  void CopyItemTree(ZRLVItem* source, ZRLVItem*& copy, ItemMap* map, int copyAll, ZRLVCopyParam* param,
                    int variants, int moveNuRefs, int scheduleItems);

  // ---- generation from offer LVs (ZRLVAuftragGenerate.cpp) ---------------------------------------
  // Fills this new, empty order LV from the record's source LVs: options,
  // text format (asked when it differs from `textFormat`), schedule copy,
  // cost and OZ structure, basic data, the sources' trees, overhead
  // positions, cost-type replacement, remark and GLD merge; then saves it in
  // its project and recalculates. 1 when generated and saved; 0 when the user
  // cancelled the text-format question, or (before anything changes) when
  // there is no offer LV among the sources, no database or no right to change
  // the LV.
  int GenerateAuftragsLvFromAngebot(class ZRGenerateAufLv* param, int textFormat, class CWnd* parent);
  using ZRLV::CopyGrunddaten;
  // Editor, dates (changed: today), factor, business-cost percentage, client,
  // contractor, import date and designation, currency and remark of `source`.
  void CopyGrunddaten(ZRLVGrunddaten* source);

  // ---- final-sheet overheads (ZRLVAuftragGmk.cpp) ---------------------------------------------
  // Appends group 99 with one position per record; false for a null root.
  bool AddGMKPositions(ZRLVItem* root, ZRPtrArray<ZREndblattGmkPos*>* records,
                       ZRSmallHash<ZRKostenart*, ZRNumber>* costs);


  // ---- supplements --------------------------------------------------------------------------
  // Fills the working list from the aggregate once (then calculates them).
  void InitNachtrag();
  long GetAnzNachtrag() override;
  // Raises the range error 2094 outside the list.
  ZRLVNachtragItem* GetNachtrag(long index) override;
  // A new supplement of this LV, held by the caller until AddNachtrag.
  ZRLVNachtragItem* CreateNachtrag();
  // Appends (negative index) or inserts before the index; the LV takes the
  // caller's hold; 1. Answers 0 and changes nothing when the LV may not be
  // changed or the supplement is already in the LV (listed or removed).
  int AddNachtrag(ZRLVNachtragItem* supplement, long index);
  // 0 when refused (a position refers to it, or the LV may not be changed).
  int RemoveNachtrag(ZRLVNachtragItem* supplement);
  // The claim types in use (sorted by key) and the open sums per claim type.
  void FillAnspruchsarten();
  long GetAnzAnspruchsarten() const { return m_anspruchsarten.GetSize(); }
  bool HasAnspruchsartAt(long index) const { return index >= 0 && index < m_anspruchsarten.GetSize(); }
  // Raises the range error 2006 outside the list.
  ZRAnspruchsart* GetAnspruchsartAt(long index) const { return m_anspruchsarten.GetAt(static_cast<int>(index)); }
  ZRCurrencyNumber GetSumAnspruchsartAt(ZRAnspruchsart* claim) const;
  // 1 when every open supplement has a real-case amount, else message 14525 and 0.
  int CheckNachtraege();
  // Totals the positions of every supplement per claim type; `keepPrices`
  // non-zero keeps the three price maps; `notify` fires 18314 and recalculates.
  virtual void CalcNachtrag(int keepPrices, bool notify);

  // ---- lineage of items across projects (ZRLVAuftragSpur.cpp) ---------------------------------
  // Side of HasSpurVermerk: either, where from, where to.
  enum SpurWoherWohinParameter : int { SPUR_WOHER_ODER_WOHIN = 0, SPUR_WOHER = 1, SPUR_WOHIN = 2 };
  void AddToSpurAggr(ZRLVSpur* spur);
  // A new record of the item (not added anywhere), null without item or
  // without both sources; the where-from record takes the item's new-in-UP flag.
  ZRLVSpur* GenerateWoherSpurItem(ZRLVItem* item, ZRLVLeistungsItem* source, ZRLVKostenAnsatzItem* sourceLine);
  ZRLVSpur* GenerateWohinSpurItem(ZRLVItem* item, ZRLVLeistungsItem* target, ZRLVKostenAnsatzItem* targetLine);
  // Indexes the record and keeps it in the aggregate (the LV is modified);
  // a record that duplicates an indexed one is deleted and false answered.
  bool AddSpurItem(ZRLVSpur* spur);
  // Rebuilds the dictionaries from the aggregate, discards stale records
  // (message 23805 with their number) and recomputes the hand-over states.
  virtual void InitSpurDicts();
  ZRLVSpur* GetWoherSpurPtr(ZRLVItem* item) override;
  ZRLVSpur* GetWohinSpurPtr(ZRLVItem* item) override;
  // The item itself when it has a weak where-to record, else null.
  ZRLVItem* GetWeakWohin(ZRLVItem* item);
  // The number of the project the linked item on that side was made in.
  long GetWoherProjektObjId(ZRLVItem* item) override;
  long GetWohinProjektObjId(ZRLVItem* item) override;
  bool HasWoherSpur() const;
  bool HasWohinSpur() const;
  bool HasWohinTo(unsigned long projectId) override;
  bool HasSpurVermerk(ZRLVItem* item, int side) override;
  unsigned GetAllSpurItems(ZRPtrArray<ZRLVSpur*>& out);
  bool GetChildLVs(ZRPtrArray<ZRBO*>& out);
  bool GetParentLVs(ZRPtrArray<ZRBO*>& out);
  // False with text 16458 for the line its position's own line came from.
  bool CanDeleteKASItem(ZRLVKostenAnsatzItem* line, ZRString& reason);
  // Whether the line of the root counts for the projects calculated for.
  bool CheckKasItemForPU(ZRLVKostenAnsatzItem* root, ZRLVKostenAnsatzItem* line, unsigned long woherProject,
                         unsigned long wohinProject, unsigned long& outWoherProject, int index);
  // ---- booking of calculated actual values (ZRLVAuftragKalkIst.cpp) -----------------------------
  // Books the subtree's lines into the share record of a period.
  void AddKalkIst(ZRLVLeistungsItem* item, ZRLVAnteilPeriodenWechselInfo* record, ZRLVCalculationInfo* info);
  // Books one line of the item with the item's VA quantity.
  void BucheKalkIst(ZRLVLeistungsItem* item, ZRLVKostenAnsatzItem* line, ZRLVAnteilPeriodenWechselInfo* record,
                    const ZRNumber& vaQuantity);
  // Adds the amount under the line's cost type and the item's supplement key
  // (nothing under a supplement of status 0); onlyFlag sets *flag instead.
  // The record's booking maps are its slots 12 (calculated actual values),
  // 13 (rests) and 14 (expected rests); its value slot says whether a line
  // refers to a subcontractor position.
  void BucheRestSpaltenWert(ZRLVLeistungsItem* item, ZRLVKostenAnsatzItem* line,
                            ZRLVAnteilPeriodenWechselInfo::NtHash*& map, ZRCurrencyNumber amount, bool onlyFlag,
                            long* flag);
  // ---- period change (ZRLVAuftragPeriode.cpp) --------------------------------------------------
  // Closes the period: locks the referring "ZRStundSIV" and "ZRKostSIV"
  // objects, gathers the snapshot and either hands it out (dataOnly, 5719) or
  // moves the new quantities into the old ones when the cut-off dates ask
  // for it (5341) and saves the LV. A valid old with an invalid new cut-off
  // date raises the date error before anything is locked or gathered; the
  // locks are let go and the snapshot freed on every path.
  virtual void PeriodenWechsel(int dataOnly);
  // Fills the snapshot: the shares of this LV (in a project of type 2 those
  // of the parent projects' order LVs for it and of its own) into Shares,
  // those of the child projects' order LVs into ChildShares, the cut-off
  // dates into From/To and the project with sub-numbers into Reference.
  // Filter, cost quantity type, SIV flag and the project ids are as before
  // afterwards, also when the gathering raises. The int is not read.
  void GetPeriodenWechselData(ZRLVPeriodenWechselInfo* info, int unused);
  // Fills one share record of this LV for the project the calculation info
  // names (slots: see ZRLVAuftragPeriode.cpp). Leaves cost quantity type 3.
  void GetPeriodenWechselDataIntern(ZRLVAnteilPeriodenWechselInfo* record, ZRLVCalculationInfo* info,
                                    bool recalcSupplements);
  // The old cut-off date becomes the current new one, the new one the
  // snapshot's new date (To); then the quantities move.
  void CreateStichtag(ZRLVPeriodenWechselInfo* info);
  // Moves the new RE, LE and production LE quantities of every item into the
  // old ones, fires 5190 and lets the GLDs move theirs; 0 without tree or root.
  int ReLeMeNeuNachAlt();
  // ReLeMeNeuNachAlt, then 5344 when it moved.
  void PeriodenUpdate();
  // 1 when the LV's project names it as its business object for its class.
  int IsPUNRSpecial() override;

  // ---- hand-over states (ZRLVAuftragSpur.cpp) ---------------------------------------------------
  void InitWeitergabeStati(ZRLVItem* item);
  void ResetWeitergabeStati();
  void ResetNuLeKoeffizient();

  // ---- change journal between linked LVs (ZRLVAuftragKDAB.cpp) --------------------------------
  // Reads the journal and applies or denies the entries addressed to the
  // LV's items; 0 when a read runs already or the LV has no database. Inside
  // a save nothing is saved here; else a changed LV is saved when it may be.
  virtual int ReadKDAB();
  // The deletion entries of one item (or cost line) into the open journal; 0 for null.
  virtual int WriteDelToKDAB(ZRPersistent* item);
  // Change entries for the linked items of the subtree; 0 for null.
  virtual int WriteChangesToKDAB(ZRLVItem* item, int force);
  // Applies the entries read to the subtree; false for null, for a denied
  // entry and for an entry whose writer cannot be found (left open).
  bool ActualizeDueToKDAB(ZRLVItem* item);
  // The journal flag text and value of a group, position, internal position or cost line.
  void EvalAttribsForPUNRItem(ZRLVItem* item, ZRString& flags, ZRNumber& value);
  bool ActualizeLeistungsItem(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source);
  bool ActualizeGroup(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source, const ZRString& flags, bool unused);
  bool ActualizePosition(ZRLVLeistungsItem* target, ZRLVPosition* source, const ZRString& flags,
                         const ZRNumber& value, bool unused);
  bool ActualizePosition(ZRLVLeistungsItem* target, ZRLVInternPosition* source, const ZRString& flags,
                         const ZRNumber& value, bool unused);
  bool ActualizePosition(ZRLVLeistungsItem* target, ZRLVKostenAnsatzItem* source, ZRLVLeistungsItem* sourcePosition,
                         const ZRString& flags, const ZRNumber& value, bool unused);
  bool ActualizeInternPosition(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source, const ZRString& flags,
                               const ZRNumber& value, bool unused);
  bool ActualizeKostenAnsatz(ZRLVKostenAnsatzItem* target, ZRLVKostenAnsatzItem* source);
  // Sets the flags of the text (ids 0 to 56 only) and the quantity of type 0.
  bool ActualizeImplizitChanges(ZRLVLeistungsItem* target, const ZRString& flags, const ZRNumber& value);
  // The (flag id, character) pairs of a journal flag text; a damaged text
  // gives the pairs before the damage, and ids outside 0 to 56 are dropped.
  static std::vector<std::pair<int, char>> ReadKDABFlagText(const ZRString& text);
  // The OZ of the positions the last read deleted.
  const std::vector<ZRString>& GetKdabNotes();
  // Set by the save around its own reading of the journal.
  void SetKdabInSave(bool on);
  // The items with a where-from and a where-to lineage record.
  virtual void GetWoherSpurItems(ZRPtrArray<ZRPersistent*>& items);
  virtual void GetWohinSpurItems(ZRPtrArray<ZRPersistent*>& items);
  // ---- award, limit and sales values (ZRLVAuftragVergabe.cpp) --------------------------------
  // Asks the award business object for its award amounts (isAward) or limit
  // amounts per cost type (ZRVergabeAnfrage.h), derives the factors per cost
  // type and sets the award or limit values of the lines. The filter and
  // cost quantity type are back afterwards on every path. Nothing changes
  // when the LV may not be changed.
  virtual void SetVergabe(ZRBO* award, int isAward);
  virtual void SetGrenzwertVergabe(ZRBO* award);
  // Corrects the lowest groups' factors after a bill import, so that the
  // factors along each group path multiply to the imported one (message 7637
  // per corrected group).
  virtual void SetAAFAfterBLKImport();
  // Sales values (always overwritten) and limit values (only where empty) of
  // the lines below the item.
  virtual void SetVKWerte(ZRLVItem* item);
  virtual void SetGrenzwerte(ZRLVItem* item);
  // ---- business-cost percentages (ZRLVAuftragGsk.cpp) ----------------------------------------
  // The cost type's percentage of its card-data record, empty without record.
  ZRNumber GetGskProzent(ZRKostenart* kostenart);
  // Sets the percentage (a new record when there is none); a non-empty one
  // also gives every cost type below a record without percentage.
  void SetGskProzent(ZRKostenart* kostenart, const ZRNumber& percent);
  // A new record with the percentage only when the cost type has none.
  void SetGskProzKASWPtr(ZRKostenart* kostenart, const ZRNumber& percent);
  // The LV's overall business-cost percentage into its basic data (option
  // 9166 = 0 switches it off); fires 5908.
  void ActualizeGSK() override;
  // ---- over and under quantities (ZRLVAuftragMehrMinder.cpp) ---------------------------------
  // The quantity difference and unit-price difference of every position (in
  // the filter when the LV is filtered); then a recalculation and 5707.
  virtual void ErmittelnMehrMinderMengen();
  // The admissible quantity deviation as a fraction (field 0 of option 22184
  // in percent, divided by 100); empty when the option is empty.
  ZRNumber GetRELEZulaessigeMengenabweichung();
  // The over-quantity percentage (the MM percentages whose exclusion bit is
  // clear) and the under-quantity percentage (those whose inclusion bit is
  // set); empty when none is taken.
  ZRNumber getGesamtProzMehrmenge() const;
  ZRNumber getGesamtProzMindermenge() const;
  // Takes the award results of the subcontractor LVs whose award units come
  // from this LV alone; moveLeQuantities moves their positions' new LE
  // quantities into the old ones. Fires 5707 per subcontractor LV.
  virtual void TransferNuData(int moveLeQuantities);
  // ---- hour types, recipes and OZ set (ZRLVAuftragWalks.cpp) ---------------------------------
  // Counts the hour types (recipes) of the cost lines below the item into the
  // map; counts add up over several calls.
  void GetUsedBAS(ZRLVItem* item, UsedMap& counts) override;
  void GetUsedREZ(ZRLVItem* item, UsedMap& counts) override;
  // 1 when cost types and hour types correspond one to one over all cost
  // estimates; a given map is emptied and then holds the cost types seen
  // with their hour types (up to the first conflict).
  int IsKasBasConsistent(ZRSmallHash<ZRKostenart*, ZRStundenart*>* map);
  // Adds the OZ of the positions the BDE import knows to the OZ set: those
  // whose effective estimate has an element without hour type (never
  // emptied, so the OZ of earlier imports stay known).
  virtual void CreateOzHash();
  // ---- BDE text file (ZRLVAuftragBDE.cpp) ------------------------------------------------------
  // Writes the header lines and every position with an effective estimate and
  // its lines (hour types from the map) into the file at `path`: first into a
  // temporary file beside it, renamed over it when complete. 0 when the file
  // cannot be written or a text holds "###" or a line end (the item is named
  // in GetBDEMeldungen; nothing is written then).
  int BDEExport(const ZRString& path, ZRSmallHash<ZRKostenart*, ZRStundenart*>* hourTypes);
  // Reads the file into detached positions with estimates: those whose OZ
  // the OZ set knows into `knownPositions`, the others into `newPositions`
  // (both emptied first; the caller owns the positions). 0 for a malformed or
  // unreadable file, with both lists empty and nothing kept; the reason, with
  // its line, in GetBDEMeldungen. Lines of unknown KAS or BAS are skipped and
  // named there too.
  int BDEImport(const ZRString& path, ZRPtrArray<ZRLVLeistungsItem*>* newPositions,
                ZRPtrArray<ZRLVLeistungsItem*>* knownPositions, bool cutOzAtSlash);
  // Fills the position from a position line; 1 when it had at least 3 fields
  // and its numbers are numbers.
  int InterpretePos(const ZRString& line, ZRLVPosition*& position, bool cutOzAtSlash);
  // Fills the template line from a cost-estimate line: 1 when complete (KAS,
  // quantity and a BAS field), 0 when not, -1 when a number field is no number.
  int InterpreteKAS(const ZRString& line, ZRLVKostenAnsatzItem*& tmpl, ZRLVPosition* position);
  // What the last export or import reported.
  const std::vector<ZRString>& GetBDEMeldungen() const { return m_bdeMeldungen; }
  // Whether the OZ set holds the OZ.
  bool IsValidOz(const ZRString& oz) const { return m_ozHash.count(oz) != 0; }
  // The root's total price in the sum category and quantity type, number
  // only; empty without item tree or root.
  ZRNumber GetGesamtpreisSonstigeRechnungen(int category, unsigned char qt) override;

  // The handler of 2433 (options changed): nothing to do for an order LV.
  void GskRemove(void* source, unsigned id, long parameter, void* data);

 private:
  static ZRArray<int>& FlagStates();
  void AddGskRecord(ZRKostenart* kostenart, const ZRNumber& percent);

  ZRDbAggrSet<ZRLVNachtragItem> m_nachtragAggr{this};
  ZRPtrArray<ZRLVNachtragItem*> m_nachtraege;
  ZRDbAggrSet<ZRLVSpur> m_spurAggr{this};
  // The lineage dictionaries (not stored; built by InitSpurDicts).
  std::unique_ptr<ZRLVSpurIndex> m_spurIndex;
  // What the change journal's reading keeps (ZRLVAuftragKDAB.cpp).
  std::unique_ptr<ZRLVKdabState> m_kdabState;
  ZRLVKdabState& KdabState();
  ZRDbAssoc<ZRVergabeEinheit> m_nuAePtr{this};
  ZRDbAggrSet<ZRLVPosVWLvBezMapObj> m_vwLvBezAggr{this};
  // Designation text to record; built from the aggregate on first use.
  std::unique_ptr<ZRSmallHash<ZRString, ZRLVPosVWLvBezMapObj*>> m_vwLvBezDict;
 protected:
  // The OZ known to the BDE import, with their items (CreateOzHash fills it).
  std::map<ZRString, ZRLVItem*> m_ozHash;
  std::vector<ZRString> m_bdeMeldungen;

 private:
  int m_sivInvalid = 0;
  int m_sivCalcParam = 0;
  unsigned long m_curWohinSCCPrjId = 0;
  ZRLVNachtragInterface* m_nachtragInterface = nullptr;
  ZRPtrArray<ZRAnspruchsart*> m_anspruchsarten;
  ZRLVSummenMap m_summenAnspruchsart{8};
  ZRDataFilter* m_nachtragDataFilter = nullptr;
  ZRKDAB* m_kdab = nullptr;
  long m_projektTyp = -1;
  int m_isPULv = -1;
  bool m_calculationForSIV = false;
  unsigned long m_curPrjIdForParentProj = 0;
  bool m_nachtragLoaded = false;
  bool m_nachtragKI = false;
  bool m_doNotUseLVVAFaktor = false;
  unsigned m_globalCalculationMode = 0;
  long m_mehrMinderOption = 0;
  ZRNumber m_ergProzMM;
  ZRNumber m_wgnProzMM;
  ZRNumber m_gkProzMM;
  ZRLVKartenWerte m_kartenWerte{this};
  std::unique_ptr<ZRLVCalculations> m_ownCalculations;
};
