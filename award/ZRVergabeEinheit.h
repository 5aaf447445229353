#pragma once
// An award unit (AE) of a subcontractor LV and the tree of award units. The
// unit is a node of the LV's award-unit tree (the units are the children of
// its root) and a row of table VERGEINHEIT, which an order LV names as the
// unit it was awarded through (LVBO.NUAEREF). It owns the root of its bidder
// subtree (also its award bidder) and five computed bidders (ideal, average,
// maximum, own costing, award limit) that live in memory only.

#include <map>
#include <memory>
#include <vector>

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistentNode.h"
#include "platform/ZRVarText.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRAuftragsLvUpdateHelper;
class ZRFirmenAdresse;
class ZRKostenart;
class ZRKostenstruktur;
class ZRLVKostenAnsatzItem;
class ZRLVNUPosition;
class ZRLVPosItem;
class ZRLV;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRVergabeBieter;

// The kinds of bidders an array is asked for.
enum NuBieterArrayTyp : int {
  NuBieterAll = 0,             // ideal, average, maximum, then the real bidders
  NuBieterNone = 1,
  NuBieterVirtual = 2,         // ideal, average, maximum
  NuBieterReal = 3,
  NuBieterKalkuliert = 4,      // own costing, award limit
  NuBieterCalcBezug = 5,
  NuBieterRealAndVergabe = 6,  // real bidders, the award bidder first when awarded
  NuBieterAllAndVergabe = 7,
  NuBieterCalcVergabe = 8,
};

// The order of a bidder array.
enum NuBieterArraySort : int {
  NuSortName = 1,
  NuSortRang = 2,
  NuSortRangUnsorted = 3,
  NuSortNone = 4,
  NuSortMixedName = 5,
  NuSortName6 = 6,
  NuSortNummer = 7,
  NuSortDefault = 8,
};

class ZRVergabeEinheit : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(ZRVergabeEinheit)
 public:
  enum : unsigned { FLAG_ACTIVE = 0x1, FLAG_BEZUG_ALL = 0x1FE, FLAG_REAL_BEZUG = 0x2, FLAG_IDEAL_BEZUG = 0x4,
                    FLAG_MITTEL_BEZUG = 0x8, FLAG_MAXIMA_BEZUG = 0x10, FLAG_EIGENKALK_BEZUG = 0x20,
                    FLAG_GDV_BEZUG = 0x40, FLAG_VERGABE_BEZUG = 0x80, FLAG_GUENSTIGSTER_BEZUG = 0x100,
                    FLAG_CALC_INVISIBLE = 0x200, FLAG_NUR_VOLLST = 0x400, FLAG_NUR_VOLLST_VERPREIST = 0x800,
                    FLAG_SORT = 0xF000, FLAG_RUECK_KAS = 0x10000, FLAG_RELE = 0x20000, FLAG_EFF_AAF = 0x40000,
                    FLAG_EFF_GENERALIEN = 0x80000, FLAG_EFF_ZUSATZ = 0x100000, FLAG_PAUSCH_ANGL = 0x200000 };

  ZRVergabeEinheit();
  // A non-zero argument makes a unit without computed bidders (the root).
  explicit ZRVergabeEinheit(int withoutComputedBidders);
  // A copy has its own computed bidders and takes the values of Copy.
  ZRVergabeEinheit(const ZRVergabeEinheit& other);
  // Takes the values; the target keeps its own bidders, roots and arrays.
  ZRVergabeEinheit& operator=(const ZRVergabeEinheit& other);
  ~ZRVergabeEinheit() override;
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override;
  // Gives every share definition this unit as its award unit.
  void AfterLoad() override;
  int IsRootItem() const override { return 0; }

  virtual void Initialize();
  // Active mark, short designation (made unique), designation and client designation.
  virtual void Copy(ZRVergabeEinheit& source);
  // The tree of the unit's root; null without an award-unit root above it.
  virtual ZRDBAggrTree* GetVergabeEinheitTree();
  virtual ZRLV* GetLV();
  // The business object of the unit: its LV.
  ZRLV* GetBo() { return GetLV(); }
  // Marks the LV (when there is one) and the unit.
  void SetModified(int modified) override;

  // Designations. With `unique`, a short designation another node of the
  // tree has gets ":1", ":2", ... appended.
  virtual void SetKurzBez(const ZRString& text, int unique = 0);
  virtual void SetBez(const ZRString& text);
  virtual void SetBezAG(const ZRString& text);
  virtual ZRString GetKurzBez() const { return m_kurzBezPtr.GetText(); }
  virtual ZRString GetBez() const { return m_bezPtr.GetText(); }
  virtual ZRString GetBezAG() const { return m_bezAGPtr.GetText(); }
  int GetPos() const { return m_pos; }
  int GetPosition() const { return m_pos; }
  void SetPos(int pos) { SetPosition(pos); }
  // A change marks only the LV modified.
  void SetPosition(int pos);

  virtual ZRPersistentNode* GetVergabeKAS() { return m_vergabeKAS; }
  virtual void SetVergabeKAS(ZRPersistentNode* root) { m_vergabeKAS = root; }
  // Whether the unit's cost-type links name cost types or trades; 0 without
  // links (the cost-type links answer once they exist).
  // What the cost-type root answers (0 without root).
  virtual int IsKasDefined();
  virtual int IsGewerkDefined();
  // 1 when an entry below the cost-type root has exactly this cost-type text.
  virtual int IncludesKAS(const ZRString& kas);
  // The root of the unit's bidder subtree (the award bidder), null when none.
  virtual ZRVergabeBieter* GetVergabeBieter() { return m_vergabeBieter; }
  virtual void SetVergabeBieter(ZRVergabeBieter* root) { m_vergabeBieter = root; }

  // The active unit: the first active leaf child of the root.
  virtual void SetActive(int active);
  virtual int IsActive();
  virtual ZRVergabeEinheit* GetVergabeEinheitActive();
  virtual void DeactivateActiveVergabeEinheiten(int all);
  virtual void SetActiveVE(int active);
  virtual int IsActiveVE() { return Bit(FLAG_ACTIVE); }

  // The reference bidder: answers 0 for null, else marks it and sets the
  // unit's category to the bidder's kind.
  virtual int SetBezug(ZRVergabeBieter* bidder, int unused = 0);
  // Reference categories (bits 1 to 8, at most one).
  virtual int SetRealBezug(int on) { return SetCategory(FLAG_REAL_BEZUG, on); }
  virtual int IsRealBezug() { return Bit(FLAG_REAL_BEZUG); }
  virtual int SetIdealBezug(int on) { return SetCategory(FLAG_IDEAL_BEZUG, on); }
  virtual int IsIdealBezug() { return Bit(FLAG_IDEAL_BEZUG); }
  virtual int SetMittelwertBezug(int on) { return SetCategory(FLAG_MITTEL_BEZUG, on); }
  virtual int IsMittelwertBezug() { return Bit(FLAG_MITTEL_BEZUG); }
  virtual int SetMaximaBezug(int on) { return SetCategory(FLAG_MAXIMA_BEZUG, on); }
  virtual int IsMaximaBezug() { return Bit(FLAG_MAXIMA_BEZUG); }
  virtual int SetEigenKalkulationBezug(int on) { return SetCategory(FLAG_EIGENKALK_BEZUG, on); }
  virtual int IsEigenKalkulationBezug() { return Bit(FLAG_EIGENKALK_BEZUG); }
  virtual int SetGdVBezug(int on) { return SetCategory(FLAG_GDV_BEZUG, on); }
  virtual int IsGdVBezug() { return Bit(FLAG_GDV_BEZUG); }
  virtual int SetVergabeBezug(int on) { return SetCategory(FLAG_VERGABE_BEZUG, on); }
  virtual int IsVergabeBezug() { return Bit(FLAG_VERGABE_BEZUG); }
  virtual int SetGuenstigsterBezug(int on) { return SetCategory(FLAG_GUENSTIGSTER_BEZUG, on); }
  virtual int IsGuenstigsterBezug() { return Bit(FLAG_GUENSTIGSTER_BEZUG); }

  // Whether the unit is awarded completely or partly, and to which bidder
  // (into `bidder` when given): the first such bidder below the root in
  // pre-order, then the ideal, average and maximum bidder.
  virtual bool IsVergabeDone(ZRVergabeBieter** bidder);
  virtual bool IsTeilVergabe(ZRVergabeBieter** bidder);

  virtual int SetCalcWithInvisible(int on) { return SetFlagBit(FLAG_CALC_INVISIBLE, on); }
  virtual int IsCalcWithInvisible() { return Bit(FLAG_CALC_INVISIBLE); }
  virtual int SetNurVollstaendigeAngebote(int on) { return SetFlagBit(FLAG_NUR_VOLLST, on); }
  virtual int IsNurVollstaendigeAngebote() { return Bit(FLAG_NUR_VOLLST); }
  virtual int SetNurVollstaendigVerpreisteAngebote(int on) { return SetFlagBit(FLAG_NUR_VOLLST_VERPREIST, on); }
  virtual int IsNurVollstaendigVerpreisteAngebote() { return Bit(FLAG_NUR_VOLLST_VERPREIST); }
  virtual int SetRueckInKasVonLVs(int on) { return SetFlagBit(FLAG_RUECK_KAS, on); }
  // Always on: the results always go back into the cost estimates.
  virtual bool IsRueckInKasVonLVs() { return true; }
  int SetEffPreisEpInclAAF(int on) { return SetFlagBit(FLAG_EFF_AAF, on); }
  // Always on: effective prices include the AAF.
  virtual int IsEffPreisEpInclAAF() { return 1; }
  // Additional costs and general conditions apportioned by effective price;
  // lump sums aligned.
  int SetEffPreisGeneralienUmlage(int on) { return SetFlagBit(FLAG_EFF_GENERALIEN, on); }
  virtual int IsEffPreisGeneralienUmlage() { return Bit(FLAG_EFF_GENERALIEN); }
  int SetEffPreisZusatzkostenUmlage(int on) { return SetFlagBit(FLAG_EFF_ZUSATZ, on); }
  virtual int IsEffPreisZusatzkostenUmlage() { return Bit(FLAG_EFF_ZUSATZ); }
  int SetPauschposAngleichung(int on) { return SetFlagBit(FLAG_PAUSCH_ANGL, on); }
  virtual int IsPauschposAngleichung() { return Bit(FLAG_PAUSCH_ANGL); }
  // The four low bits of the value; reads 1 unless 1 or 7 is stored.
  void SetDefaultSortierung(int sort);
  int GetDefaultSortierung() const;
  // Sets the RE/LE quantity mode and carries it to the single source order
  // LV (its positions' performance coefficients and its award-unit
  // reference); 0 with more than one source order LV or a refused lock.
  virtual int SetNuReLeMengen(int on);
  // Whether the unit keeps RE/LE quantities of the subcontractor.
  virtual bool IsNuReLeMengen() { return Bit(FLAG_RELE) != 0; }
  int GetFlag() const { return m_flag; }

  // Bidder arrays: appends the bidders of the kind in the order and answers
  // the array's count (kinds 0, 1, 4, 6, 7) or the number appended.
  virtual int GetBieter(ZRPtrArray<ZRVergabeBieter*>& out, int kind, int onlyActive, int sort = NuSortDefault,
                        ZRLVItem* item = nullptr);
  // Index 99: the award bidder; else the element of kind 0 (active, default order).
  virtual ZRVergabeBieter* GetBieter(int index);
  // The first computed bidder whose state holds every bit of the mask, then
  // the award bidder for a mask with 0x80; answers non-zero when found.
  virtual int GetBieter(ZRVergabeBieter*& out, int mask);
  virtual int GetRealVergabeBieter(ZRPtrArray<ZRVergabeBieter*>& out, int onlyActive, int sort, ZRLVItem* item);
  virtual int GetVirtualVergabeBieter(ZRPtrArray<ZRVergabeBieter*>& out, int onlyActive, int sort = 0);
  virtual int GetCalcVergabeBieter(ZRPtrArray<ZRVergabeBieter*>& out, int onlyActive);
  virtual int GetCalcBezugsBieter(ZRPtrArray<ZRVergabeBieter*>& out, int onlyActive);
  virtual int GetCalcBezugsBieterForRpt(ZRPtrArray<ZRVergabeBieter*>& out, bool onlyActive, bool withAward);
  virtual int HasBieter(ZRVergabeBieter* bidder);
  // Whether the bidder is one of the unit's real bidders.
  virtual int HasRealBieter(ZRVergabeBieter* bidder);
  // The cheapest real bidders of the quantity type; 0 when none were stored.
  virtual int GetGuenstigteRealeBieter(unsigned char qt, ZRPtrArray<ZRVergabeBieter*>& out);
  virtual int SetGuenstigteRealeBieter(ZRPtrArray<ZRVergabeBieter*>& bidders, unsigned char qt, int& changed);
  // Takes the bidders the LV's root item ranks first for the quantity type;
  // 0 without LV or root item.
  virtual int SetGuenstigteRealeBieterAfterCalCulation(unsigned char qt, int& changed);
  // The alignment sum of the bidder (empty for null or none).
  ZRExtendedNumber GetEPAngleichungsSummeProBieter(int index, unsigned char qt, ZRVergabeBieter* bidder) const;
  std::map<ZRVergabeBieter*, ZRExtendedNumber>& GetEPAngleichungsSummeProBieter() { return m_epAngleichungsSummeProBieter; }
  // The bidder that incomplete offers are aligned to by default (option
  // 14292 of the LV's category), null when none.
  virtual ZRVergabeBieter* GetDefaultNuEPAngleichungRef();
  // The first active real bidder linked to the address; null for null or none.
  virtual ZRVergabeBieter* GetBieterForAdress(ZRFirmenAdresse* address);
  // Moves the maximum bidder last and the average bidder behind the first
  // real bidder whose root total is not above the average's.
  void SortMixedRang(ZRPtrArray<ZRVergabeBieter*>& bidders);
  static void SortAlphaRealBieterArray(ZRPtrArray<ZRVergabeBieter*>& bidders);
  static void SortRangBieterArray(ZRPtrArray<ZRVergabeBieter*>& bidders);
  static void SortVergabeEinheitenArray(ZRPtrArray<ZRVergabeEinheit*>& units);
  static int BieterNameIsGreaterThanFunc(ZRVergabeBieter* a, ZRVergabeBieter* b);
  static int BieterRangIsGreaterThanFunc(ZRVergabeBieter* a, ZRVergabeBieter* b);
  static int BieterNummerIsGreaterThanFunc(ZRVergabeBieter* a, ZRVergabeBieter* b);
  static int VergabeEinheitIsGreaterThanFunc(ZRVergabeEinheit* a, ZRVergabeEinheit* b);

  // The reference bidders of the quantity type into the array; true when the
  // unit names one.
  virtual bool GetBezugsBieter(unsigned char qt, ZRPtrArray<ZRVergabeBieter*>& out);
  virtual int GetBezugsBieterRealKategorie(ZRPtrArray<ZRVergabeBieter*>& out);
  virtual int GetBezugsBieterFiktivKategorie(ZRPtrArray<ZRVergabeBieter*>& out);
  virtual int GetBezugsBieterRealSonderKategorie(unsigned char qt, ZRPtrArray<ZRVergabeBieter*>& out);
  virtual ZRString GetBezBezugsBieter();
  virtual void ResetBieterBezug();
  virtual int SetBezugsBieterRealKategorie(ZRVergabeBieter* bidder);
  virtual int SetBezugsBieterFiktivKategorie(ZRVergabeBieter* bidder);
  virtual int SetBezugsBieterRealSonderKategorie(unsigned char qt, ZRVergabeBieter* bidder);
  // The computed bidders (null on a unit made without them).
  ZRVergabeBieter* GetIdealBieter() const { return m_idealBieter; }
  ZRVergabeBieter* GetMittelwertBieter() const { return m_mittelwertBieter; }
  ZRVergabeBieter* GetMaximaBieter() const { return m_maximaBieter; }
  ZRVergabeBieter* GetEigenKalkulationBieter() const { return m_eigenKalkulationBieter; }
  ZRVergabeBieter* GetGdVBieter() const { return m_gdvBieter; }

  // Dates and texts of the tender.
  virtual ZRDate GetVergabeDatum() { return m_vergabeDatum; }
  ZRDate GetBindeFrist() const { return m_bindeFrist; }
  ZRDate GetRueckgabe() const { return m_rueckgabe; }
  void SetVergabeDatum(const ZRDate& date) { SetDateValue(m_vergabeDatum, date); }
  void SetBindeFrist(const ZRDate& date) { SetDateValue(m_bindeFrist, date); }
  void SetRueckgabe(const ZRDate& date) { SetDateValue(m_rueckgabe, date); }
  const ZRNumber& GetSkonto() const { return m_skonto; }
  const ZRNumber& GetEinbehalt() const { return m_einbehalt; }
  void SetSkonto(const ZRNumber& value);
  void SetEinbehalt(const ZRNumber& value);
  ZRString GetVergabeBearbeiter() const { return m_vergabeBearbeiter; }
  void SetVergabeBearbeiter(const ZRString& text);
  ZRString GetAusschreibeVolumen() const { return m_ausschreibevolumen; }
  ZRString GetAusfuehrungsBeginn() const { return m_ausfuehrungsbeginn; }
  ZRString GetAusfuehrungsEnde() const { return m_ausfuehrungsende; }
  ZRString GetGewaehrleistung() const { return m_gewaehrleistung; }
  ZRString GetAusschreibungsUnterlagen() const { return m_unterlagen.GetText(); }
  void SetAusschreibeVolumen(const ZRString& text) { SetTextValue(m_ausschreibevolumen, text); }
  void SetAusfuehrungsBeginn(const ZRString& text) { SetTextValue(m_ausfuehrungsbeginn, text); }
  void SetAusfuehrungsEnde(const ZRString& text) { SetTextValue(m_ausfuehrungsende, text); }
  void SetGewaehrleistung(const ZRString& text) { SetTextValue(m_gewaehrleistung, text); }
  void SetAusschreibungsUnterlagen(const ZRString& text);
  // Trimmed; reading trims a stored text in place.
  ZRString GetZielKAS();
  void SetZielKAS(const ZRString& text);
  unsigned GetNrVirtual() const { return static_cast<unsigned>(m_nrVirtual); }
  void SetNrVirtual(unsigned n) { m_nrVirtual = static_cast<long>(n); }

  // Grid fields. A write asks the LV's right to change first and answers 1
  // for the settable ids; a text that is no date changes nothing.
  ZRString GetFieldValue(unsigned id);
  int SetFieldValue(unsigned id, const ZRString& text);

  void SetCurrentPSRowId(unsigned long id) { m_currentPSRowId = id; }
  unsigned long GetCurrentPSRowId(unsigned long /*unused*/ = 0) const { return m_currentPSRowId; }
  bool DeletePositionArray() { return true; }
  bool GetVergBieterRoot(ZRVergabeBieter*& out);
  bool PrepareRecalc(ZRVergabeBieter*, ZRLVItem*, bool) { return true; }
  // Computes the conditions of the real bidders and the award bidder for the
  // quantity type (255: the LV's); false without LV or item tree.
  bool CalcGeneralien(unsigned char qt);

  // ---- unit-price share definitions ----------------------------------------------------------
  // Appends the unit's share definitions to the array and answers how many
  // it appended.
  virtual int GetEpAnteilDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs);
  bool HasEpAnteile() { return GetAnzEpAnt() > 0; }
  int GetAnzEpAnt();
  // 0 when the proposed list may replace the unit's definitions, else the
  // message: 15584 an empty key, 19456 an empty designation, 15583 a key
  // twice, 15806 a definition left out that priced shares still use.
  int CheckEpAnteilDefs(const ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs);
  // Makes the unit's definitions those of the list (matched by key; new
  // ones are copied); false when nothing changed or a definition left out
  // may not be removed (then none is added or removed).
  bool SetEpAnteilDefs(const ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs);
  // Whether every approach of the unit's real bidders lets the definition
  // go; with `remove` they drop their shares of it.
  bool CheckRemoveEpAnteilDef(ZRLvNuEpAnteilDefinition* def, bool remove);
  ZRDbAggrSet<ZRLvNuEpAnteilDefinition>& GetEpAnteilDefAggr() { return m_nuAnteilDefAggr; }
  // The order LVs the unit takes its positions from, appended to the array
  // (each once, rebuilt on every call); answers how many were appended.
  virtual int GetSourceAuftragLVs(ZRPtrArray<ZRLV*>& lvs);
  // The unit's subcontractor positions (those that name the unit), in
  // pre-order of the LV's item tree, appended; answers how many.
  virtual int GetPositionArray(ZRPtrArray<ZRLVLeistungsItem*>& positions);
  // The update of the unit's single source order LV from its results.
  virtual std::unique_ptr<ZRAuftragsLvUpdateHelper> CreateAuftragsLvUpdateHelper();

  // ---- what the field interface of the LV reads and writes --------------------------------
  // ---- recalculation and lump-sum alignment ----------------------------------------------
  // The bidder's (null: every real bidder, active ones only unless the unit
  // calculates with invisible bidders, then the award bidder and the
  // computed bidders) counters, extra costs, conditions and alternative
  // sums, for the position or (null) the whole unit. True only for the whole
  // unit when it apportions extra costs or conditions into the effective
  // prices: those must be calculated again.
  virtual bool Recalc(ZRVergabeBieter* bidder, ZRLVLeistungsItem* position);
  // Spreads each lump sum of the bidder (null: the real bidders, then the
  // award bidder when awarded) over its apportioned positions in proportion
  // to the reference bidder's effective prices and stores the alignment per
  // position: the given lump-sum position, else the one of `apportioned`,
  // else every lump-sum position of the unit. With resetFirst the
  // positions' alignments are emptied first. False when the LV is no
  // subcontractor LV, the unit has no positions, or `apportioned` has no
  // subcontractor lump-sum position for a bidder.
  virtual bool RecalcPauschAngl(ZRVergabeBieter* bidder, ZRLVLeistungsItem* lumpSum, ZRLVLeistungsItem* apportioned,
                                bool resetFirst);
  // Empties the alignment of every position of the unit for the real bidders
  // and the award bidder (when awarded) where the bidder has an approach;
  // true when it emptied any.
  virtual bool DeleteEpAngleichungen();
  // How many alignments, lump-sum marks and alignment references the
  // lump-sum alignment has changed so far: the LV's recalculation takes one
  // more pass only after a change.
  unsigned long GetPauschAnglChanges() const { return m_pauschAnglChanges; }
  // Sums of the unit: the bidder's alignment, the award volume, the supplements.
  virtual ZRExtendedNumber GetEPAngleichungsSummeProBieter(int /*calc*/, unsigned char /*qt*/,
                                                           ZRVergabeBieter* /*bidder*/) {
    return {};
  }
  // The award bidder's offer less conditions (and supplements unless
  // withSupplements), plus extra costs; empty with an empty code unless the
  // unit is (partly) awarded in the order phase. qt 255: the LV's type.
  virtual ZRCurrencyNumber GetVergabeVolumen(bool withSupplements, unsigned char qt, bool inContractCurrency);
  virtual ZRCurrencyNumber GetNachtragsSumme() { return m_nachtragsSumme; }

  // ---- offers, withdrawal and the transfer into the order LV ----------------------------------
  // False when a position that is no alternative has the mark 6 for the bidder.
  bool IsBieterAngebotVollstaendig(ZRVergabeBieter* bidder);
  // False when a position without the bidder's unit price is neither
  // removed (3) nor lump-summed for the bidder.
  bool IsBieterAngebotVollstaendigVerpreist(ZRVergabeBieter* bidder);
  // Withdraws the award: 1 when done, 0 when the unit was not (partly) awarded.
  int DeleteVergaben();
  // Resets the RE/LE quantities of the positions (order phase only).
  void ClearReLeMengen();
  void ClearSourceAuftragLVs();
  // Appends "." and the awarded bidder's creditor number unless the key
  // ends with it already; false (key kept) without awarded bidder, address or number.
  bool AddKreditorenNummerToKAS(ZRString& key);
  // The cost type of the award in the structure, made under its parent
  // when missing; null with the reason in status (0 when none).
  ZRKostenart* CreateKAS(ZRKostenstruktur* structure, unsigned& status);
  // The one cost-estimate line of the item that carries the award.
  ZRLVKostenAnsatzItem* CreateKostenAnsatz(ZRLVPosItem* item, ZRKostenart* kostenart, bool reuse);
  // Fills the table with the total unit price of every position that counts
  // and answers the award volume for the update (with supplements, quantity
  // type 1, calculation currency); empty for no positions.
  ZRNumber GetVergabeVolumenForLVUpdate(const ZRPtrArray<ZRLVNUPosition*>& positions,
                                        ZRSmallHash<ZRLVPosItem*, ZRCurrencyNumber>& table);
  bool HasBedarfPosMitGP();
  bool HasPosWithSourceKas();
  bool HasPosWithSourceKasAusw();
  // Value and code; the subcontractor LV's supplement sum sets it, nothing is marked.
  void SetNachtragsSumme(const ZRCurrencyNumber& sum) { m_nachtragsSumme = sum; }
  ZRCurrencyNumber GetReLePosSumme() const { return m_reLePosSumme; }

 private:
  int Bit(unsigned mask) const { return (static_cast<unsigned>(m_flag) & mask) != 0 ? 1 : 0; }
  // Answers 1; marks modified when the word changed.
  int SetFlagBit(unsigned mask, int on);
  int SetCategory(unsigned mask, int on);
  void SetDateValue(ZRDate& member, const ZRDate& date);
  void SetTextValue(ZRString& member, const ZRString& text);
  void SetLongText(ZRVarTextPtr& holder, bool& exists, const ZRString& text);
  void MarkLvModified();
  void MakeComputedBidders();
  void ReleaseComputedBidders();
  // The leaf children of the root (the units that take part in the active unit).
  std::vector<ZRVergabeEinheit*> LeafUnits();
  ZRPersistentNode* TopNode();
  // The bidders below the bidder root, in pre-order, root excluded.
  std::vector<ZRVergabeBieter*> BiddersBelowRoot();
  // Sets a date from a grid text; 0 when the text is no date.
  int SetDateFromText(ZRDate& member, const ZRString& text, bool alwaysMark);
  bool FindAward(ZRVergabeBieter** out, bool partial);
  int CollectMarked(const ZRPtrArray<ZRVergabeBieter*>& from, ZRPtrArray<ZRVergabeBieter*>& out, int qt);

  ZRVarTextPtr m_kurzBezPtr;
  ZRVarTextPtr m_bezPtr;
  ZRVarTextPtr m_bezAGPtr;
  bool m_hasKurzBez = false;
  bool m_hasBez = false;
  bool m_hasBezAG = false;
  ZRPersistentNode* m_vergabeKAS = nullptr;
  ZRVergabeBieter* m_vergabeBieter = nullptr;
  ZRVergabeBieter* m_idealBieter = nullptr;
  ZRVergabeBieter* m_mittelwertBieter = nullptr;
  ZRVergabeBieter* m_maximaBieter = nullptr;
  ZRVergabeBieter* m_eigenKalkulationBieter = nullptr;
  ZRVergabeBieter* m_gdvBieter = nullptr;
  int m_fiktiveBieterAngelegt = 0;
  int m_ohneFiktiveBieter = 0;
  int m_flag = 0;
  int m_pos = 0;
  long m_nrVirtual = 0;
  std::map<unsigned char, std::vector<ZRVergabeBieter*>> m_guenstigsteRealeBieter;
  std::map<ZRVergabeBieter*, ZRExtendedNumber> m_epAngleichungsSummeProBieter;
  ZRString m_vergabeBearbeiter;
  ZRString m_ausschreibevolumen;
  ZRString m_ausfuehrungsbeginn;
  ZRString m_ausfuehrungsende;
  ZRString m_gewaehrleistung;
  ZRDate m_vergabeDatum;
  ZRDate m_bindeFrist;
  ZRDate m_rueckgabe;
  ZRNumber m_skonto;
  ZRNumber m_einbehalt;
  ZRVarTextPtr m_unterlagen;
  ZRString m_zielKAS;
  unsigned long m_currentPSRowId = 0;
  ZRDbAggrSet<ZRLvNuEpAnteilDefinition> m_nuAnteilDefAggr;
  // Not stored: the source order LVs (rebuilt on request) and the sums the
  // subcontractor LV's calculation sets.
  std::vector<ZRLV*> m_sourceAuftragLVs;
  bool m_sourceAuftragLVsGeladen = false;
  ZRCurrencyNumber m_nachtragsSumme;
  ZRCurrencyNumber m_reLePosSumme;
  unsigned long m_pauschAnglChanges = 0;

 protected:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;
};

// The root of the award-unit tree (its children are the units); it has no
// computed bidders.
class ZRVergabeEinheitRoot : public ZRVergabeEinheit {
  ZR_DECLARE_DYNCREATE(ZRVergabeEinheitRoot)
 public:
  ZRVergabeEinheitRoot() : ZRVergabeEinheit(1) {}
  int IsRootItem() const override { return 1; }
  ZRLV* GetLV() override;
  ZRDBAggrTree* GetVergabeEinheitTree() override { return GetTree(); }
};

// The award-unit tree of a subcontractor LV.
class ZRVergabeEinheitTree : public ZRDBAggrTree {
 public:
  explicit ZRVergabeEinheitTree(ZRPersistent* owner = nullptr) : ZRDBAggrTree(owner) {}
  // A new award-unit root bound to this tree.
  ZRPersistentNode* CreateRootNode() override;
  void SetLV(ZRPersistent* lv) { SetParent(lv); }
  ZRLV* GetLV() const;
  // The units of the tree (its nodes without the root).
  long GetNumVergabeEinheiten() { return GetNumElements() > 0 ? GetNumElements() - 1 : 0; }
};
