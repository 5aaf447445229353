#pragma once
// ZRLVNachUnternehmer: the subcontractor LV (NU-LV), LV kind 4. Its items are
// taken from other LVs of the project (its source LVs) and priced by bidders
// in award units. Besides the LV's row it stores its NU flags (column
// LVBO.NUFLAG: bit 0 the order phase, bit 1 the version-5 conversion has
// run) and owns its award data: four flat aggregates (the award approaches
// of all items, the cost-type links, the bidders with their roots, the
// private bidder addresses), the award-unit tree and its supplements. Every
// subcontractor LV shares one calculation strategy.
//
// Copies: the copy constructor (and so Dup) builds a fresh, default NU-LV;
// the contents of an LV are copied by CopyLv. Assignment takes over the
// LV's settings and the NU flags, never an owned object: the target keeps
// its own award data, supplement filter and caches.

#include <memory>
#include <unordered_map>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRObjIdUtil.h"
#include "order/ZRNachtragAusw.h"
#include "support/ZRArray.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "subcontract/ZRNuAusreisserOption.h"

class ZRBOCategory;
class ZRBOModelPort;
class ZRDataFilter;
class ZRKostenstruktur;
class ZRLVNuPosItemZuordnung;
class ZRLVNUPosition;
class ZRLVPosItem;
class ZRWaehrung;
class ZRAnspruchsart;
class ZRNuNachtragItem;
class ZRLVNuNachtragInterface;
class ZRLVAuftrag;

inline constexpr unsigned ACTION_NEW_AE_ORDER = 14179;

// The selection of GetBieterAdressen.
enum NuGetBieterAdressen : int {
  NuAdressenAlle = 0,          // private addresses, then the master data's company addresses
  NuAdressenPrivat = 1,        // private addresses
  NuAdressenStamm = 2,         // the master data's company addresses
  NuAdressenPrivatBieter = 3,  // private addresses whose bidder belongs to an award unit
  NuAdressenStammBieter = 4,   // company addresses that are the address of a real bidder
  NuAdressenAktiveAE = 5,      // the address of each real bidder of the active unit
  NuAdressenAlleAEs = 6,       // the same over all units, the active one first
};

class ZRLVNachUnternehmer : public ZRLV {
  ZR_DECLARE_DYNCREATE(ZRLVNachUnternehmer)
 public:
  ZRLVNachUnternehmer();
  // The same fresh NU-LV as the default constructor: nothing is taken over.
  ZRLVNachUnternehmer(const ZRLVNachUnternehmer& other);
  ZRLVNachUnternehmer& operator=(const ZRLVNachUnternehmer& other);
  ~ZRLVNachUnternehmer() override;
  ZRModelObject* Dup() const override { return new ZRLVNachUnternehmer(*this); }

  // NU flags 2, quantity type 0, cost type 3; observes 14179 from every source.
  void Initialize() override;

  // ---- the row and the award data ------------------------------------------------------
  // The LV's columns, then NUFLAG and the aggregates of the award data.
  void DoDataExchange(ZRDataExchange& dx) override;
  // In the order phase the LV shows the VA quantities (quantity type 1).
  void AfterLoad() override;
  // Converts an LV stored before the version-5 conversion (loads it and
  // saves it once when the LV may be changed), clears the links of a deleted
  // LV to its sources, and makes the supplements' data filter.
  void InitBO() override;
  // A deleted LV only drops its links to every source LV. Otherwise, while
  // the award trees are loaded: the LV's own preparation, the cost-type
  // links and bidders of the award units (with the guard against a sudden
  // loss of bidders), the numbering of the units, and every item's approach
  // tree bound to its item; each aggregate becomes exactly the nodes of its
  // trees. Trees never loaded leave the aggregates (and the LV) as they are.
  void BeforeSave() override;
  // Unlinks the award trees (the next load builds them again), then the LV's.
  void ClearAggre() override;
  // Every item drops its computed values and approach cache (and its source
  // remark is set again where its state asks for it); the links load anew.
  void ReInitialize() override;
  // Builds the award trees from the aggregates once: the award-unit tree,
  // the approach, cost-type-link and bidder trees, the computed bidders'
  // reference marks, the award-unit dictionaries of the groups, the default
  // unit of a new LV, then the supplements.
  void LoadVergabeTrees() override;
  // The building steps: each links the stored nodes of its aggregate into
  // their trees and hands each root to its owner; each answers 1.
  int LoadVergabeAnsatzTrees();
  int LoadVergabeKASTrees();
  // Ends with the conversion check of the old layout.
  int LoadVergabeBieterTrees();
  int IsLoadedVergabeTrees() const { return m_vergabeTreesLoaded; }

  // ---- NU flags ----------------------------------------------------------------------------
  // The stored flags as an integer: empty, non-finite and values outside the
  // 32-bit range read 0, a fraction by its integer part.
  int GetNuFlags() const;
  // Bit 0: the order phase.
  int IsAuftragsPhase() override { return (GetNuFlags() & 1) != 0 ? 1 : 0; }

  // ---- kind ----------------------------------------------------------------------------------
  int IsNachUnternehmerLV() override { return 1; }
  // 1 in the inquiry phase; in the order phase 0 (text 18864 in `message`)
  // as soon as an award unit keeps RE/LE quantities of the subcontractor.
  int IsDeleteAllowed(ZRString& message) override;
  ZRString GetShortType() override;
  unsigned GetIconId() override { return 4104; }
  // 16378: the documents port of the LV; any other id the business object's.
  ZRBOModelPort* InstanciateModelPort(unsigned id) override;
  // Makes the field interface of the subcontractor LV when there is none.
  void CreateInterfaceObjects() override;
  // 1 without interface; the answer of UpdateFilter for the subcontractor
  // interface; 0 for an interface of another class.
  virtual int UpdateInterfaceObjects();
  // A strategy of its own only when the slot is empty (never after
  // construction), then the options.
  void CreateLVCalculations() override;
  // The LV's, then the bidders read their options anew.
  void UpdateOptions() override;
  bool IsValidFlagState(int flagId) const override { return GetFlagState(flagId) != 0; }
  // 0 outside the ids 0 to 56 and for 2, 17, 22, 27, 39 and 49, else 2.
  int GetFlagState(int flagId) const override;
  static void InitFlagState();
  virtual int CanUpdate() { return 1; }
  // Brings the positions up to date with the first source each is linked
  // to: own costing and award limit (option 16542) and quantities (option
  // 16543; not for positions of a unit with real bidders). The counters
  // only grow. 0 without tree; 1 when both options are off or something
  // was counted.
  virtual int Update(int& costCounter, int& qtyCounter);
  virtual int AdjustAllReferences(ZRBO*, ZRBO*) { return 0; }

  // ---- award units --------------------------------------------------------------------------
  // The award-unit tree, told its owner.
  virtual ZRVergabeEinheitTree* GetVergabeTree();
  // 1 when the tree's root has children.
  virtual int HasVergabeEinheiten();
  // Appends the award units, ordered by position, short designation and
  // designation, to the array without emptying it; with activeFirst the
  // active unit goes to the head instead. Answers their number.
  unsigned GetVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units, bool activeFirst);
  // Empties the array, then as GetVergabeEinheiten but only units awarded
  // completely or partly; answers the array's size.
  int GetAllVergebeneAEs(ZRPtrArray<ZRVergabeEinheit*>& units, bool activeFirst);
  // Makes the unit (a child of the root) the active one and refreshes the
  // open document and the field interface; 0 when it is no child or
  // already active (nothing changes), else the interface's answer.
  int SetActiveVergabeEinheit(ZRVergabeEinheit* unit);
  // Appends the position items of the item tree that belong to the unit;
  // answers how many it appended.
  unsigned InitLVPosArrayProVergabeEinheit(ZRVergabeEinheit* unit, ZRPtrArray<ZRLVPosItem*>& positions);
  // Rebuilds the award-unit dictionaries of every subcontractor group from
  // the positions and text positions below it.
  void UpdateAeDicts();
  // What the unit answers for its bidders (GetBieter of the unit).
  unsigned GetVergabeBieter(ZRVergabeEinheit* unit, ZRPtrArray<ZRVergabeBieter*>& bidders, NuBieterArrayTyp kind,
                            int activeOnly, NuBieterArraySort sort, ZRLVItem* item);
  int GetBieter(ZRVergabeEinheit* unit, ZRVergabeBieter*& bidder, int mask);
  // Appends the unit's active computed, reference and real bidders (in this
  // order); nothing without unit. Answers 0.
  unsigned GetActiveVergabeBieter(ZRVergabeEinheit* unit, ZRPtrArray<ZRVergabeBieter*>& bidders);
  // Whether the active unit has a real bidder.
  bool HasCurAeBieter();
  // A new bidder appended below the root (made for the unit when null); both
  // join the bidder aggregate, the LV is marked modified.
  ZRVergabeBieter* CreateNewVergabeBieter(ZRVergabeEinheit* unit, ZRVergabeBieter* root);
  // Removes the bidder node from the bidder aggregate (marked deleted); 1.
  int DeleteVergabeBieterFromAggreSet(ZRVergabeBieter* bidder);
  // Whether a position item has an approach of the unit (and of the bidder
  // when given); the three-argument form matches unit and bidder exactly
  // (null: the unit's node) and hands out the approach found.
  virtual int IsReferenced(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder);
  virtual int IsReferenced(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder, ZRVergabeAnsatz*& found);
  using ZRLV::IsReferenced;
  // The positions of the unit that also belong to other awarded units, per
  // such unit (the lists stay the LV's); 1 when some list is not empty.
  virtual int CheckVergabeProVEandPos(ZRVergabeEinheit* unit,
                                      ZRSmallHash<ZRVergabeEinheit*, ZRPtrArray<ZRLVPosItem*>*>& result);
  // The answer of the root's first child to GetVergabeEinheitActive; null
  // without tree, root or units.
  ZRVergabeEinheit* GetActiveVergabeEinheit();
  // Empties the array and adds the active unit, if any; answers their number (0 or 1).
  int GetActiveVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units);
  // The first unit of a new LV, made active below the root: designation the
  // LV's name, short designation text 8358. False when the tree's root is no
  // award unit.
  bool CreateDefaultAE();
  // The computed bidder of each reference category a unit has set is marked
  // as the reference.
  void InitFiktivBieterBezug();

  // Takes the unit's approaches (with a bidder: only the bidder's) out of
  // every item; an item left without approaches loses its approach root.
  virtual void RemoveVergabeAnsatz(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder);

  // ---- bidder addresses ------------------------------------------------------------------------
  // A new private address (with the new flag) for null, else the given one,
  // which must be a private address; it joins the LV's addresses. Null when
  // the given address is no private one.
  ZRBieterAdresse* CreateNewAddress(ZRFirmenAdresse* address);
  // Marks a private address deleted (the caller copies it into the master
  // data); 0 for null or a master-data address.
  int CopyBieterAdresseToStamm(ZRFirmenAdresse* address);
  // Takes the address out of the LV's addresses (marked deleted); 1.
  int DeleteBieterAdresseFromAggreSet(ZRBieterAdresse* address);
  // Replaces an address of the LV by another; 0 for null or an address the
  // LV does not hold (nothing changes).
  int ChangeAddress(ZRFirmenAdresse* old, ZRFirmenAdresse* replacement);
  // 1 when a real bidder of the unit (of any unit for null) with this
  // address (its effective one, or its private one for the second form) has
  // an approach in some position.
  int AdressReferenced(ZRFirmenAdresse* address, ZRVergabeEinheit* unit);
  int AdressReferenced(ZRBieterAdresse* address, ZRVergabeEinheit* unit);
  // Removes the real bidders with this address from the unit (every unit
  // for null): their approaches go, they are deactivated and cleared. A
  // private address is marked deleted once no other bidder of the LV uses
  // it. 0 for null, or when a given unit has no such bidder.
  int RemoveBieterAdresse(ZRFirmenAdresse* address, ZRVergabeEinheit* unit);
  // Appends the addresses of the selection (the array is not emptied);
  // answers how many this call appended.
  unsigned GetBieterAdressen(ZRPtrArray<ZRFirmenAdresse*>& addresses, NuGetBieterAdressen selection);

  // ---- phases ---------------------------------------------------------------------------------
  // 0 when the LV may switch to the phase (non-zero: the order phase), else
  // the refusal: 18809 a quantity take-off directory refers to the LV, 14971
  // inquiry-kind sources in the order phase, 14972 order LVs in the inquiry
  // phase, 15150 an awarded unit.
  unsigned CheckPhasePossible(int orderPhase);
  // 0 when refused (nothing changes); else 1. A switch marks the LV, sets
  // its quantity type (1 in the order phase) and fires 20088, 20089, 20092,
  // 5707 and 19898.
  int SetAuftragsPhase(int orderPhase);

  // Makes the bidder's prices the award prices of the unit: the award
  // bidder's approach of every item of the unit (positions of another
  // awarded unit left alone) copies the real bidder's (with the align flag
  // the alignments go), or takes the position's unit price of the ideal,
  // average or maximum bidder. The bidder becomes active and awarded, the
  // award bidder its real copy, both with the fix flag. 1 when something
  // was transferred; other kinds of bidder change nothing (0).
  virtual int TransferBieterPreiseToVergabe(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder, bool fixPrices,
                                            int align);
  // 1 when a subcontractor position of the unit (of any unit for null)
  // carries the mark 1 ("free quantities").
  int CheckFreieMengen(ZRVergabeEinheit* unit);
  // The performance coefficient, the new and the old LE quantity of every
  // order-LV position the subcontractor position is linked to become empty
  // (5707 with parameter 5707 for each such order LV). An order LV that may
  // not be changed is left as it is and named once in a message.
  void ResetNuLeKoeffizient(ZRLVLeistungsItem* position);

  // ---- links to source LVs and the cost structure ---------------------------------------------
  // Cost structures; in the order phase order LVs that are no contract or
  // work calculations; in the inquiry phase offer, previous-value, overhead,
  // SF and SF component LVs, or an order LV while no LV is linked; another
  // subcontractor LV in the same phase.
  int CanReference(ZRBO* bo, unsigned* messageId = nullptr) override;
  using ZRLV::CanReference;
  // 0 when refused or the LV may not be changed. The first linked LV decides
  // the phase; an LV's cost structure becomes this LV's when it has none.
  int AddReference(ZRBO* bo) override;
  // Always 1. A removed LV takes its position links with it; a removed cost
  // structure takes every award unit with it (a new default unit follows).
  int RemoveReference(ZRBO* bo) override;
  // The referenced business objects numbered by class: the cost structures,
  // then the source LVs of the phase (null beyond the last).
  virtual ZRBO* GetRefLV(int index);
  virtual int GetAnzRefLVs();
  // The cost-structure record, then one record per source kind of the phase.
  void CreateZuordnungsArray(ZRBOZuordnungArray& list) override;
  // Replaces the references by the choices of the records (a list that
  // lacks a record of the phase is refused with 0, before anything changes);
  // sources that were dropped lose their position links; fires 4725.
  int ApplyVerknuepfungen(const ZRBOZuordnungArray& list) override;
  // 21872 for a contract or work calculation, else 0.
  unsigned CheckAufLvRefs(ZRLVAuftrag* lv, const ZRBOZuordnungArray& list);
  // Whether an item of the LV may be linked in the current phase: 14971, 14972 or 0.
  unsigned CheckItemZuordnung(void* unused, ZRLV* lv);
  // Items of LVs that may not be referenced (text 18796 in the status line)
  // and RE/LE positions are refused, an award unit as target takes a copy,
  // else the LV's answer.
  unsigned IsDropAllowed(ZRDataObject* data, ZRPersistent* target, ZRPersistent* dragged, unsigned effect) override;
  // The drop of what the data carries onto the target: 0 refused, 2 a unit
  // onto a unit, else the LV's answer.
  virtual unsigned IsDropAllowed(ZRDataObject* data, ZRPersistent* target);
  // Whether the LV (this one for null) reaches a previous-value LV or recipe
  // directory over its references, and whether it or a referenced LV
  // references a cost structure.
  virtual int HasDeepReference(ZRBO* bo);
  virtual int HasDeepReferenceKostenstruktur(ZRBO* bo);

  // ---- supplements ---------------------------------------------------------------------------
  // Every supplement (ZRNuNachtragItem) of the LV in the order of its list,
  // and one of them by index (null out of range).
  long GetAnzNachtrag() override;
  ZRLVNachtragItem* GetNachtrag(long index) override;
  // The supplements (ZRNuNachtragItem) of the active award unit, in the
  // order of the LV's list, and one of them by index (null out of range).
  long GetAnzNachtragForActivAE();
  ZRNuNachtragItem* GetNachtragForActivAE(long index);
  // The field interface of the supplement grid, made once with this LV and
  // no document.
  void CreateNachtragInterfaceObjects();
  ZRLVNuNachtragInterface* GetLVNachtragInterface();
  // With the supplement interface made: each supplement's condition filter
  // state is 1 when the interface's filter takes it, else 0. Answers 0.
  int ActualizeNachtragConditionFilterState(ZRLVNachtragItem* unused);
  // The claim types the supplements use, and one by index (range error outside).
  long GetAnzUsedAnspruchsarten() const { return m_usedAnspruchsarten.GetSize(); }
  ZRAnspruchsart* GetAnspruchsartAt(long index);
  // The sum of the active unit's supplements for a claim type, in the calculation currency.
  virtual ZRCurrencyNumber GetSumAnspruchsartAktivAEAt(ZRAnspruchsart* claim);
  // The claim types in use (the supplement calculation fills them).
  ZRPtrArray<ZRAnspruchsart*>& GetUsedAnspruchsarten() { return m_usedAnspruchsarten; }
  // The sums per claim type of each supplement status, one record per
  // status (the supplement calculation fills them); GetAt raises 2006
  // outside the array.
  ZRArray<ZRNachtragStatiSummen>& GetGesAnArtStatiSumArr() { return m_gesAnArtStatiSumArr; }

  // ---- later steps of the award, linked in by the work that builds them -------------------------
  // The handler of 14179: the units of this LV in the array of the data
  // (a ZRPtrArray<ZRVergabeEinheit*>) get their index as position.
  virtual void NewAeOrder(void* source, unsigned id, void* data);
  // Loads the supplements of the LV into its working list (the list is made
  // anew with reload, else brought in line with the stored supplements).
  virtual void InitNachtrag(bool reload);
  // The conversion of an LV stored by an older version (once, while bit 1
  // of the NU flags is clear): settles phase and source LVs from the
  // positions' links, moves awarded prices into the award and gives text
  // positions their per-unit approaches. At every call each bidder without
  // address gets a private one. Both arguments are ignored; always true.
  virtual bool CheckVersion5(bool force, bool save);
  // Rebuilds every award unit's alignment sum per bidder: the alignment of
  // each subcontractor position (in the filter, not of mark 7) times the
  // bidder's own quantity or the position's quantity.
  virtual void CalcEpAngleichung();
  // The outlier option of the LV: whether its filter is on, and whether a
  // subcontractor position passes it (off: every position does).
  virtual bool IsAusreisserFilterOn() { return m_ausreisserOption.IsFilterActive() != 0; }
  // The deviation threshold of the outlier option.
  virtual ZRNumber GetAusreisserSchwelle() { return m_ausreisserOption.GetThreshold(); }
  virtual bool IsInAusreisserFilter(ZRLVLeistungsItem* position);
  ZRNuAusreisserOption& GetAusreisserOption() { return m_ausreisserOption; }
  // Reads the stored outlier setting (the option's Load).
  bool UpdateFilterAusreisser() { return m_ausreisserOption.Load(); }

  // ---- items of the subcontracting kind --------------------------------------------------------
  // A subcontractor group (from a group template, else empty).
  ZRLVGroup* CreateGroup(ZRLVLeistungsItem* source = nullptr) override;
  // A subcontractor position (from a position template; null for another
  // template) without previous value or revenue reference; with the
  // material specials a plain template's SAP material number and goods
  // group; with the Quellmar specials it joins the LV's only award unit.
  ZRLVPosition* CreatePosition(ZRLVLeistungsItem* source = nullptr) override;
  // A subcontractor text position (from a text-position template, else
  // empty; null for another template), so that it can join award units;
  // with the Quellmar specials it joins the LV's only award unit.
  ZRLVTextPosition* CreateTextPosition(ZRLVLeistungsItem* source = nullptr) override;
  // 0 when the LV may not be changed (nothing changes). Else the item's
  // source remarks are reset and its links detached first, and the lump sums
  // of every subcontractor position below it are undone (one recalculation).
  int DeleteItemWithChildren(ZRLVItem* item) override;
  // Undoes the lump-sum relations of a position about to go (one
  // recalculation when anything was undone).
  void ResetPauschOnDelete(ZRLVNUPosition* position);
  // The LV's copy; 1 only from a subcontractor LV, whose map is rebuilt
  // (the links follow with CopyNuRefs).
  int CopyLv(ZRLV* source, ZRLVCopyParam* param, VorwertMap* map, int save, int recalc) override;
  // Subcontractor items made from an item of another LV and its subtree:
  // positions, internal positions and single cost-estimate lines become
  // subcontractor positions linked to their source (same project only) with
  // quantities, own costing and award limit; revenue and surcharge
  // positions give nothing. The result is null when nothing was made; the
  // map (may be null) receives source -> new item.
  void CopyItemTree(ZRLVItem* source, ZRLVItem*& result, ZRSmallHash<ZRLVItem*, ZRLVItem*>* map,
                    ZRLVCopyParam* param);
  using ZRLV::CopyItemTree;
  // A breakdown structure made from the cost structure: named "GLD" and the
  // structure's name, one group per cost type (short designation, code as
  // key, unit) nested as the cost types are. It is saved, kept with the
  // project and among the LV's breakdown structures, the LV marked modified.
  // Null for no structure or when the LV may not be changed (nothing made).
  ZRGLD* Kstr2GLD(ZRKostenstruktur* structure);

  // ---- links of the positions to their source items ------------------------------------------
  // The check of the links, once until the next re-initialisation: links
  // whose source no longer resolves are counted, named in one message and
  // removed (nothing is saved). A link that names a cost type or a
  // previous-value item without source item is valid.
  void VerknuepfungenLaden();
  // Gives the source lines the position takes over (below the item; null:
  // the whole tree) the remark that names this LV and the position, or
  // empties it with reset (links to source positions are then detached).
  // Each source LV so changed is listed once; with notify it hears 5442.
  // A source LV that may not be changed is left alone and named once.
  virtual void SetRefKas(ZRLVItem* item, bool reset, bool notify);
  void GetSourceLvArr(ZRPtrArray<ZRLV*>& out) const { out = m_sourceLvArr; }
  void ResetSourceLvArr() { m_sourceLvArr.RemoveAll(); }
  // Removes every link of every position (the source items let go of them).
  bool RemoveAllNuRefs();
  // Removes the links to one source LV (after their remarks were reset);
  // links whose state has bit 0x08 keep their place.
  virtual void RemoveAllNuRefsToSrcLV(ZRLV* source);
  // Makes the links of the positions copied from `source` anew: positions
  // are paired in pre-order, each link is moved through the item map and
  // the LV map (old to new). Answers 0.
  int CopyNuRefs(ZRBO* source, ZRSmallHash<ZRLVItem*, ZRLVItem*>& itemMap, ZRSmallHash<ZRLV*, ZRLV*>& lvMap);
  // The map from source item to the links that point to it.
  void CreateRefMap();
  void AddPositionToMap(ZRLVNUPosition* position);
  virtual void DeleteRefMap();
  // The links of a subcontractor position (filtered by source item and LV),
  // of another item the links that point to it (without skipped ones), or
  // for null every link of the map. Answers the number appended.
  int GetAllNuRefs(ZRLVItem* item, ZRPtrArray<ZRLVNuPosItemZuordnung*>& out, ZRLVItem* sourceItem, ZRLV* sourceLv);
  // The active currency of the LV's project, looked up once (null: the
  // calculation currency).
  virtual ZRWaehrung* GetActWaehrung();
  // The award limit and own costing a source position of an order LV gives
  // the target position: its cost-estimate lines' values and converted
  // limits (sub-items by their share), the limit scaled by the item's
  // absolute VA quantity over the target's VA quantity. Nothing for an item
  // of another LV kind (both outs stay as they are).
  virtual void KalkNuGdvAndEigenkalkForPos(ZRLVLeistungsItem* source, ZRLV* sourceLv, ZRNumber& gdv, ZRNumber& cost,
                                           ZRLVNUPosition* position);
  // Adds the item's award limit and own costing of the quantity type to the sums.
  void KalkNuGdvAndEigenkalkForPosTree(ZRLVItem* item, ZRLV* sourceLv, unsigned char qt, ZRNumber& gdvSum,
                                       ZRNumber& costSum);

  // ---- recalculation of the subcontracting values and supplements ---------------------------------
  // The LV's recalculation (id 5701) with the alignment sums and, in the
  // order phase, the supplements; then every award unit recalculates its
  // bidders (a unit that apportions extras asks for one more pass) and its
  // lump-sum alignment. A changed alignment takes one more pass; otherwise
  // 5191 fires unless the id is 5701. Only for this LV while its
  // calculation is allowed.
  void MustRecalc(void* source, unsigned id, void* data) override;
  // The LV's actualisation (id 5701), the supplements, then 5191 with the data.
  void MustActualizeKostenAndMengen(void* source, unsigned id, void* data) override;
  // Counts the cost types the award units link (one per link).
  void GetUsedKAS(ZRLVItem* item, UsedMap& map) override;
  // The supplements of a unit (0 / null for a null unit or a bad index).
  int GetAnzNachtragForAE(ZRVergabeEinheit* unit);
  ZRNuNachtragItem* GetNachtragForAE(int index, ZRVergabeEinheit* unit);
  bool IsNachtragInActiveAE(ZRNuNachtragItem* supplement);
  // A new supplement of this LV (not yet added): the running number is the
  // count plus one, or empty when a supplement already has that number.
  ZRNuNachtragItem* CreateNachtrag();
  // Appends (negative index) or inserts the supplement; the LV takes over
  // the caller's hold; 1. Answers 0 and changes nothing when the LV may not
  // be changed or the supplement is already in the LV (listed or removed).
  int AddNachtrag(ZRNuNachtragItem* supplement, long index);
  // Deletes the supplement's positions, then the supplement, and recalculates the sums.
  void RemoveNachtrag(ZRNuNachtragItem* supplement);
  // Sorts the supplements by running number and fills their sums per claim
  // type from the positions (order phase only), then the LV's sums, the
  // claim types in use and every unit's commissioned supplement sum.
  void CalcNachtrag();
  // The sum of all units' supplements for a claim type (empty when none).
  ZRCurrencyNumber GetSumAnspruchsartAt(ZRAnspruchsart* claim);
  // 1 when every supplement of a status above 4095 has its three case
  // amounts with a currency; else the first one that lacks one is named
  // (message 14525) and the answer is 0.
  int CheckNachtraege();

  // ---- members reached by the other parts ---------------------------------------------------------
  ZRDbAggrSet<ZRVergabeAnsatz>& GetVergabeAnsatzAggr() { return m_vergabeAnsatzAggr; }
  ZRDbAggrSet<ZRVergabeBieter>& GetVergabeBieterAggr() { return m_vergabeBieterAggr; }
  // The cost-type and trade links of all award units (ZRVergabeKAS).
  ZRDbAggrSet<ZRPrjItem>& GetVergabeKASAggr() { return m_vergabeKASAggr; }
  // The private bidder addresses of the LV (ZRBieterAdresse).
  ZRDbAggrSet<ZRPrjItem>& GetBieterAdressenAggr() { return m_bieterAdressenAggr; }
  ZRDataFilter* GetZRNachtragDataFilter() const { return m_nachtragDataFilter.get(); }
  // The LV's supplements (ZRNuNachtragItem).
  ZRDbAggrSet<ZRPrjItem>& GetNachtragAggr() { return m_nachtragAggr; }
  ZRLV* GetDestLV() const { return m_destLV; }
  void SetDestLV(ZRLV* lv) { m_destLV = lv; }
  unsigned GetInitTableId() const { return m_initTableId; }
  void SetInitTableId(unsigned id) { m_initTableId = id; }

  // ---- grid column tables ----------------------------------------------------------------------
  // Each appends to the array it is given (never empties it).
  // The item grid of the id set by SetInitTableId (4665 bidder award, 4666
  // bidder prices, 4667 ranks, 4694 cost estimates, 6960 inquiry status,
  // 16057 source quantities and shares, any other the standard grid);
  // nothing without an active award unit. The columns are grouped under
  // their headers (not for 16057, which drops its source-quantity columns
  // when the unit has two or more source order LVs); the inquiry phase
  // hides the award columns. 4665 adds a block of columns per bidder of the
  // active unit: the award block (99) first, then at most 49 bidders
  // numbered 0 to 48 in list order (further ones are told once and left
  // out). 4665 and unknown ids set the item-table field id 2830.
  void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  virtual void InitBieterPreiseTabDef(ZRArray<ZRTableColumnDescription>& out);
  virtual void InitBieterRangfolgeTabDef(ZRArray<ZRTableColumnDescription>& out);
  virtual void InitNuAnfrageStatusTabDef(ZRArray<ZRTableColumnDescription>& out);
  // The order phase's table, else the inquiry phase's.
  virtual void InitNuAuftragsVergabeTabDef(ZRArray<ZRTableColumnDescription>& out);

  static ZRBOCategory& Category();

 protected:
  // Appends the award units among the root's children in their order; true
  // when one was appended.
  bool GetAllAEs(ZRPtrArray<ZRVergabeEinheit*>& units);
  // Sets or clears the bits of the mask and marks the LV modified when the
  // flags change (the phase switch and the conversion use it).
  void SetNuFlagBits(int mask, bool on);
  // Sets the cost-type-link and bidder aggregates to exactly the nodes of
  // the award units' subtrees (BeforeSave only). Raises the database
  // exception when the guard is on, bidders were lost and the user does not
  // answer yes; the bidder aggregate then is as before.
  void PrepareVergabeKASAndBieterForSave();
  // The parts of CalcNachtrag: the sums per claim type and status, the
  // claim types in use, the commissioned sum of every award unit.
  void CalcNachtragSum();
  void InitUsedAnspruchsArtenArray();
  void CalcBeauftragteNachtragSum();

 private:
  static ZRArray<int>& FlagStates();
  void ReleaseSharedPositions();
  // Registers each subcontractor position's units with its group (and so up
  // the tree); deferred until the item tree stands when it is not loaded yet.
  void RegisterPositionUnitsWithGroups();
  // ResetPauschOnDelete without the recalculation; true when anything was undone.
  bool UndoPauschOnDelete(ZRLVNUPosition* position);
  // Links the stored award units below the root of the tree (made when the
  // tree has none).
  void LoadVergabeEinheitTree();
  // Rows of the award tables that the load could not place (a reference
  // that does not resolve, a parent that is the row itself or below it):
  // told once, kept out of the trees, and kept in their aggregates by every
  // save, unchanged. The award units that no tree reaches keep their
  // bidders and cost-type links the same way.
  void KeepUnplaced(std::vector<ZRPersistentNode*>& kept, ZRPersistentNode* top, const char* table,
                    const char* column, const ZRPObjId& ref);
  std::vector<ZRPersistentNode*> m_unplacedAnsatz, m_unplacedKAS, m_unplacedBieter;
  // Whether the approach names a unit or bidder marked deleted.
  static bool NamesDeleted(ZRVergabeAnsatz* approach);
  // Takes the nodes marked deleted out of a list of kept rows, with the
  // kept rows below them.
  static void DropDeletedKept(std::vector<ZRPersistentNode*>& kept);
  // Removes the item's approaches of deleted units and bidders; true when
  // the item was left without approaches (its root then is gone).
  bool DropApproachesOfDeleted(ZRLVItem* item, ZRVergabeAnsatzRoot* root);
  // A supplement of a deleted award unit stays without a unit (told once).
  void KeepSupplementsOfDeletedUnits();
  // Stored links of the LV that no item of its tree reaches (their column
  // LVNUPOSREF names no extension an item names): told once, once the item
  // tree stands. The rows are never loaded, so every save leaves them as they are.
  // A failure of its statement fails the load that asked.
  void TellUnreachedLinks();

 public:
  // The position row of this LV whose NUPOSREF names the extension (its
  // extension row stored too), for the links of the LV while its items are
  // not in memory: whether there is one, and its OZ into `oz`. The rows are
  // read in one pass on the first question and kept until the items load.
  bool FindStoredPosition(const ZRPObjId& ext, ZRString* oz);
  static constexpr const char* kStoredPositionsSql =
      "SELECT p.NUPOSREF, p.OZ FROM LVLEIST p JOIN NUPOSEXT e ON e.OBJID = p.NUPOSREF WHERE p.LVREF = ?1 AND "
      "p.NUPOSREF IS NOT NULL ORDER BY p.OBJID";
  // The statement of that check (?1: the LV's id): the extensions the LV's
  // items name are read once, and every link row of the LV once against them.
  static constexpr const char* kUnreachedLinksSql =
      "SELECT l.OBJID, l.LVNUPOSREF FROM LVNUITEMREF l WHERE l.LVNUREF = ?1 AND (l.LVNUPOSREF IS NULL OR "
      "l.LVNUPOSREF NOT IN (SELECT p.NUPOSREF FROM LVLEIST p JOIN NUPOSEXT e ON e.OBJID = p.NUPOSREF "
      "WHERE p.LVREF = ?1 AND p.NUPOSREF IS NOT NULL)) ORDER BY l.OBJID";

 private:
  bool m_unreachedLinksTold = false;
  // FindStoredPosition's rows: OZ by extension id (the first row of each).
  std::unique_ptr<std::unordered_map<korvel::pid::Key, ZRString, korvel::pid::Hash>> m_storedPositions;
  // Approaches and bidders whose LV reference (BOREF) names no LV, though
  // they name an item, award unit, bidder or parent row of this LV: the LV's
  // load never reads them, so they would be gone from its award data without
  // a word. Told once per load of the award data; never loaded, so every
  // save leaves them as stored.
  void TellAwardRowsOfNoLv();
 public:
  // The deletion of the LV takes its links that no item reached as well:
  // they were never loaded, so the deletion of the items left them, but
  // they name the LV in LVNUREF.
  void OnDelete() override;

 private:
  // The first approach below the root of a position item's tree with the
  // unit and the bidder (with anyBidder, a null bidder matches every one).
  ZRVergabeAnsatz* FindPositionApproach(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder, bool anyBidder);
  // The per-bidder columns of the bidder-award grid, from the group number on.
  void AppendBieterColumns(ZRVergabeEinheit* unit, ZRArray<ZRTableColumnDescription>& out, int& group);

  ZRSmallHash<ZRLVItem*, ZRPtrArray<ZRLVNuPosItemZuordnung*>*> m_nuRefMap{8};
  // Source LVs refused by SetRefKas, named once.
  ZRPtrArray<ZRLV*> m_refusedSourceLvs;
  unsigned char m_verknuepfungenGeladen = 0;
  ZRDbAggrSet<ZRVergabeAnsatz> m_vergabeAnsatzAggr;
  // The cost-type links and the private bidder addresses: their element
  // classes give the rows their meaning; the sets are declared in their place.
  ZRDbAggrSet<ZRPrjItem> m_vergabeKASAggr;
  ZRDbAggrSet<ZRVergabeBieter> m_vergabeBieterAggr;
  ZRDbAggrSet<ZRPrjItem> m_bieterAdressenAggr;
  ZRVergabeEinheitTree m_vergabeTree;
  ZRSmallHash<ZRVergabeEinheit*, ZRPtrArray<ZRLVPosItem*>*> m_aeSharedPositions{8};
  int m_vergabeTreesLoaded = 0;
  // The award trees were loaded before the item tree: its groups learn their
  // positions' units once the item tree stands.
  bool m_aeDictsPending = false;
  ZRNumber m_nuFlags;
  // A damaged NUFLAG cell as stored: written back until a flag is set.
  std::unique_ptr<ZRDataExchange::KeptCell> m_nuFlagsKept;
  unsigned m_initTableId = 0;
  std::unique_ptr<ZRDataFilter> m_nachtragDataFilter;
  std::unique_ptr<ZRLVNuNachtragInterface> m_nachtragInterface;
  ZRDbAggrSet<ZRPrjItem> m_nachtragAggr;
  ZRWaehrung* m_actWaehrung = nullptr;
  ZRPtrArray<ZRLV*> m_sourceLvArr;
  ZRPtrArray<ZRAnspruchsart*> m_usedAnspruchsarten;
  ZRArray<ZRNachtragStatiSummen> m_gesAnArtStatiSumArr{0, "ZRNachtragStatiSummen"};
  ZRLV* m_destLV = nullptr;
  ZRNuAusreisserOption m_ausreisserOption;
  // The user was told that bidders beyond the grid's 49 are not shown.
  bool m_bieterLimitTold = false;
  // The supplements in working order (the aggregate holds them), and the
  // sums per claim type over all units and over the active one.
  ZRPtrArray<ZRNuNachtragItem*> m_nachtraege;
  bool m_nachtraegeInit = false;
  ZRLVSummenMap m_anspruchsartSummen{8};
  ZRLVSummenMap m_anspruchsartSummenAktivAE{8};
};
