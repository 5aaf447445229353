#pragma once
// ZRLVAngebot: the LV kind of an offer (a tender calculation). Beside the
// LV's own data it keeps the links to the offer LV it was copied from and to
// the last order-LV copy made from it, the award data per cost type (rows of
// ZRLVKartDaten), the final-sheet surcharges per cost type and currency, two
// NF options, the protection state of groups and positions and the map of
// component containers. Award factors, the expected award profit, the
// take-over of cost estimates from another offer LV and the preparation of an
// order copy are its own operations.
//
// A copy (Dup, copy constructor) is a new offer LV in its initial state: it
// takes nothing of its argument. Assignment copies the members; the
// component-container map stays the target's own.

#include <map>
#include <memory>
#include <set>

#include "lv/ZRLV.h"
#include "lvkinds/ZRLVKartenWerte.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRArray.h"
#include "support/ZRSColl.h"

class ZRBOCategory;
class ZRLVKostenAnsatzItem;
class ZRLVPosition;
class ZRHierBOItem;
class KostenartenTabItem;
class ZRBOElementZuordnungDlg;
class ZRListCtrlColumn;

// The description of a take-over of cost estimates from another offer LV
// (KostenansatzUebernehmen): which LVs, how keys are compared, the remark
// written where a shortened key found the pair.
class ZRLVKostAnsatzUebernehmenOption {
 public:
  explicit ZRLVKostAnsatzUebernehmenOption(class ZRLVAngebot* target = nullptr);
  ZRLVKostAnsatzUebernehmenOption(const ZRLVKostAnsatzUebernehmenOption&) = default;
  // Members 2 to 8; the target LV stays.
  ZRLVKostAnsatzUebernehmenOption& operator=(const ZRLVKostAnsatzUebernehmenOption& other);
  // Members 2 to 8; the target LV is not compared.
  bool operator==(const ZRLVKostAnsatzUebernehmenOption& other) const;
  bool operator!=(const ZRLVKostAnsatzUebernehmenOption& other) const { return !(*this == other); }

  ZRLVAngebot* GetZielLVPtr() const { return m_ziel; }
  ZRLVAngebot* GetQuellLVPtr() const { return m_quelle; }
  void SetQuellLV(ZRLVAngebot* lv) { m_quelle = lv; }
  int GetKostenArtenBehandlung() const { return m_kostenArtenBehandlung; }
  void SetKostenArtenBehandlung(int v) { m_kostenArtenBehandlung = v; }
  // 0 pairs equal keys, 1 pairs by shortened keys.
  int GetVergleichSTLNrExakt() const { return m_vergleichSTLNr; }
  void SetVergleichSTLNr(int v) { m_vergleichSTLNr = v; }
  int GetMin() const { return m_min; }
  void SetMin(int v) { m_min = v; }
  int GetMax() const { return m_max; }
  void SetMax(int v) { m_max = v; }
  int GetBemerkungsTextEintragen() const { return m_bemerkungEintragen; }
  void SetBemerkungsTextEintragen(int v) { m_bemerkungEintragen = v; }
  const ZRString& GetBemerkungsText() const { return m_bemerkung; }
  void SetBemerkungsText(const ZRString& text) { m_bemerkung = text; }
  // Brings the switches and bounds into their ranges.
  void Check();

 private:
  ZRLVAngebot* m_ziel = nullptr;
  ZRLVAngebot* m_quelle = nullptr;
  int m_kostenArtenBehandlung = 0;
  int m_vergleichSTLNr = 0;
  int m_min = 1;
  int m_max = 16;
  int m_bemerkungEintragen = 1;
  ZRString m_bemerkung;
};

// The counters of a take-over.
class ZRLVKostAnsatzUebernehmenResult {
 public:
  int& NumHasInternPos() { return m_n[0]; }
  int& NumHasVorwert() { return m_n[1]; }
  int& NumWasCalculated() { return m_n[2]; }
  int& NumPosKAIgnoriert() { return m_n[3]; }
  int& NumExaktTreffer() { return m_n[4]; }
  int& NumReduzTreffer() { return m_n[5]; }
  int& NumPosKAnsKopiert() { return m_n[6]; }
  int& NumPosKAnsIgnoriert() { return m_n[7]; }

 private:
  int m_n[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

class ZRLVAngebot : public ZRLV {
  ZR_DECLARE_DYNCREATE(ZRLVAngebot)
 public:
  ZRLVAngebot();
  // A new offer LV in its initial state (nothing of `other` is taken).
  ZRLVAngebot(const ZRLVAngebot& other);
  ZRLVAngebot& operator=(const ZRLVAngebot& other);
  ~ZRLVAngebot() override;
  ZRModelObject* Dup() const override { return new ZRLVAngebot(*this); }

  // The kind's business-object category.
  static ZRBOCategory& Category();

  // ---- lifecycle and persistence -------------------------------------------------
  // Members to their defaults, quantity type 0 and cost type 3.
  void Initialize() override;
  void ReInitialize() override;
  void DoDataExchange(ZRDataExchange& dx) override;
  void AfterLoad() override;
  // Acts only when the LV is not marked deleted and is modified (or bit 0x8
  // is set): the final-sheet rows become exactly the dictionary's rows, then
  // the LV's own preparation runs. Otherwise nothing runs at all.
  void BeforeSave() override;
  void ClearAggre() override;
  IZRLVImpl* CreateImplWrapInstance() override;

  // ---- kind ---------------------------------------------------------------------------
  int IsAngebotLV() override { return 1; }
  // Resource text 18097.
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
  ZRLVLeistungsItem* GetItemContainingCalcValuesByRowId(const ZRRowId& row, ZRLVLeistungsItem* item) override;

  // ---- options ------------------------------------------------------------------------
  long GetKASNFOption() override { return GetOption(15494); }
  void SetKASNFOption(long value) override { SetOption(15494, value); }
  long GetBerechnungNFOption() override { return GetOption(19935); }
  void SetBerechnungNFOption(long value) override { SetOption(19935, value); }
  void SetAllOptionsToDefault() override;
  int GetUmlageGesondertHolen() const { return m_umlageGesondertHolen; }
  void SetUmlageGesondertHolen(int on) { m_umlageGesondertHolen = on; }
  int IsNFModified() override { return m_nfModified; }
  void SetNFModified(int on) override { m_nfModified = on; }

  // ---- links to other offer LVs -------------------------------------------------------
  ZRLV* GetOrgLv() override;
  ZRLVAngebot* GetOrgLvAngebot();
  void SetOrgLv(ZRLVAngebot* lv);
  ZRLVAngebot* GetLastAufLvKopie();
  void SetLastAufLvKopie(ZRLVAngebot* lv);

  // ---- protection of groups and positions ------------------------------------------------
  // Without the installation switch WithLSTBSchutz always true; with it,
  // option 21649 decides (non-zero protects), read once.
  bool IsModifyAllowedGroupOrPosition() override;
  void SetModifyAllowedGroupOrPosition(bool allowed);
  // With WithLSTBSchutz: flips the state, writes 21649 and marks the LV modified.
  void ToggleModifyAllowedGroupOrPosition() override;
  bool GetFaktorAufEinsSetzen() const { return m_faktorAufEinsSetzen; }
  void SetFaktorAufEinsSetzen(bool on) { m_faktorAufEinsSetzen = on; }

  // ---- award data per cost type ------------------------------------------------------
  ZRLVKartenWerteDict* GetKartenWerteDict() override { return m_kartenWerte.GetDict(); }
  ZRLVKartenWerteDict* GetBuiltKartenWerteDict() override { return m_kartenWerte.GetBuilt(); }
  void DiscardKartenWerteDict() override { m_kartenWerte.Discard(); }
  int AddKartDaten(ZRLVKartDaten* record) override { return m_kartenWerte.Add(record); }
  void RemoveKartDaten(ZRLVKartDaten* record) override { m_kartenWerte.Remove(record); }
  ZRDbAggrSet<ZRLVKartDaten>& GetKartenWerteAggr() { return m_kartenWerte.GetAggr(); }
  ZRLVEndblattUmlageDict* GetEndblattUmlageDict() override { return ZRLV::GetEndblattUmlageDict(); }

  // The row's award factor with its formula; empty without row.
  ZRFormulaNumber GetVergabeFaktor(ZRKostenart* k) override;
  // The own factor times the factors of the ancestors that have a row (an
  // empty or infinite factor counts 1); a product loses the formula.
  ZRFormulaNumber GetVergabeFaktorKumulativ(ZRKostenart* k) override;
  // A change creates the row when needed and marks the LV modified; the same
  // value changes nothing. Refused (nothing changes) when the LV may not be
  // changed.
  void SetVergabeFaktor(ZRKostenart* k, ZRFormulaNumber f) override;
  void SetVergabeFaktor(ZRKostenart* k, ZRNumber f) override { SetVergabeFaktor(k, ZRFormulaNumber(f)); }
  virtual ZRFormulaNumber GetKostenEinheitZurueck(ZRKostenart* k);
  virtual void SetKostenEinheitZurueck(ZRKostenart* k, ZRFormulaNumber f);
  virtual void SetKostenEinheitZurueck(ZRKostenart* k, ZRNumber f) { SetKostenEinheitZurueck(k, ZRFormulaNumber(f)); }
  // 1 when a row's factor (empty counts 1) lies 1e-7 or more away from 1.
  bool HasNFPossiblyDifferentToOne() override;

  // ---- expected award profit per main cost type --------------------------------------------
  void CalcVoraussichtlichenVergabegewinn();
  ZRNumber GetEKTsummeVorraussichtlicherVergabegewinn(ZRKostenart* k) override;
  void GetEKTsummeVorraussichtlicherVergabegewinn(ZRArray<ZRNumber>& values) override;
  using ZRLV::GetEKTsummeVorraussichtlicherVergabegewinn;

  // ---- component containers ------------------------------------------------------------
  int ComponentContainerHelperAddRoot(ZRLVComponentContainerRoot* root) override;
  int ComponentContainerHelperIncludesComponentItem(ZRLVItem* item) override;
  ZRLVComponentContainerRoot* ComponentContainerHelperGetFirstRoot(ZRLVLeistungsItem* item) override;
  void ComponentContainerHelperClear(ZRLVComponentContainerRoot* root) override;
  void ComponentContainerHelperClear() override;
  // 1 when no root of the subtree was new to the map, else 0; 0 for an item
  // that is null or of another LV.
  int ComponentContainerHelperCheckRoots(ZRLVItem* item) override;
  int CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(ZRLVItem* item, bool filtered) override;
  int ComponentContainerHelperGetStatusOfCalcValues(ZRLVComponentContainerRoot*) { return 0; }
  void ComponentContainerHelperSetStatusOfCalcValues(ZRLVComponentContainerRoot*, int) {}

  // ---- take-over of cost estimates from another offer LV ---------------------------------
  // Always true; see the option and result classes.
  bool KostenansatzUebernehmen(ZRLVKostAnsatzUebernehmenOption& option, ZRLVKostAnsatzUebernehmenResult& result);
  // The candidates (positions with a key and no calculated costs) in walk order.
  int GetItemPosArr(ZRPtrArray<ZRLVPosition*>& positions, int& numInternPos, int& numVorwert, int& numCalculated);
  // Key -> position of this LV; type 0 the STLB text (the first position of a
  // key keeps it), 1 the OZ (the last keeps it). Answers the size.
  int GetItemPosHash(int type, ZRSmallHash<ZRString, ZRLVPosition*>& hash);
  // The first key (in key order) beginning with the key cut by 0, 1, ...
  // characters down to `minimum`; `reduced` set when the hit is not the whole key.
  static ZRLVPosition* SearchMinMax(ZRSmallHash<ZRString, ZRLVPosition*>& hash, const ZRString& key, int minimum,
                                    int maximum, int& reduced);
  // Whether every cost type used in the tree has its code among the keys.
  bool IsAllKAinDict(ZRLVKostenAnsatzItem* tree, const std::set<std::string>& codes);
  void CopyKostenAnsatzTree(ZRLVKostenAnsatzItem* tree, ZRLVPosition* position, bool isVirtual);

  // ---- order-copy preparation and element assignment -----------------------------------------
  void ModifyAnLv(const ZRPtrArray<KostenartenTabItem*>& resetRows, const ZRPtrArray<KostenartenTabItem*>& rows,
                  ZRPtrArray<ZRLVPosition*>& failed);
  static void InitZuordnungsDlgColumns(ZRSColl<ZRListCtrlColumn>& columns);
  void InitZuordnungsDlg(ZRBOElementZuordnungDlg* dlg, bool unused);

 private:
  static ZRArray<int>& FlagStates();
  void HandleDNAbgleichFlag(ZRKostenart* k);

  int m_umlageGesondertHolen = 0;
  int m_nfModified = 0;
  ZRDbAssoc<ZRLVAngebot, 1> m_lastAufKopiePtr;
  ZRDbAssoc<ZRLVAngebot, 1> m_orgLvPtr;
  int m_modifyAllowedState = 0;
  bool m_faktorAufEinsSetzen = false;
  // Component item -> the container roots that refer to it (by identity).
  // An entry goes with its item (an emptied set stays until then): a new
  // item made at the address of one gone never matches its entry.
  using ComponentMap = std::map<const ZRPersistent*, std::set<ZRLVComponentContainerRoot*>>;
  std::unique_ptr<ComponentMap> m_componentContainerMap;
  static void ComponentItemGone(void* lv, const ZRPersistent* item, bool rowStays);
  ZRLVKartenWerte m_kartenWerte{this};
  // The offer and final-sheet business objects (ANGEBOREF, ENDBLAREF).
  ZRDbAssoc<ZRBO, 1> m_angebotPtr;
  ZRDbAssoc<ZRBO, 1> m_endblattPtr;
  // The LV's offer and final sheet as last taken into the columns (a store
  // writes them anew only when the LV's links changed since).
  ZRBO* m_syncedAngebot = nullptr;
  ZRBO* m_syncedEndblatt = nullptr;
  // Expected award profit per main cost type, made on demand.
  std::unique_ptr<ZRSmallHash<ZRKostenart*, ZRNumber>> m_gewinnHash;
  std::unique_ptr<ZRLVCalculations> m_ownCalculations;
};
