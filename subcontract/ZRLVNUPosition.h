#pragma once
// ZRLVNUPosition: the position of a subcontractor LV. A full position of the
// LV tree that stores five subcontracting prices in its LVLEIST row (own
// costing, GdV, the GdV base price and factor, award price), owns one
// extension record with its links to the source items (NUPOSREF) and carries
// the subcontracting mix-in with its award approaches per award unit and
// bidder.
//
// A copy is made from the position part alone: no approach tree, no
// extension, empty stored values. Assignment takes the position part and the
// five stored values and keeps the target's own approach tree and extension
// (two positions never share them).

#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"

class ZRLVNachUnternehmer;
class ZRLvNuEpAnteilDefinition;
class ZRLVNuPosItemExt;
class ZRLVNuPosItemZuordnung;

class ZRLVNUPosition : public ZRLVPosition, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;

  ZRLVNUPosition();
  // From any position: its position data, empty subcontracting members.
  explicit ZRLVNUPosition(ZRLVLeistungsItem& source);
  // The position part only, as from any position.
  ZRLVNUPosition(const ZRLVNUPosition& other);
  ZRLVNUPosition& operator=(const ZRLVNUPosition& other);
  ~ZRLVNUPosition() override;

  ZR_DECLARE_DYNCREATE(ZRLVNUPosition)
  ZRModelObject* Dup() const override { return new ZRLVNUPosition(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The mix-in's, the position's, then the computed values go.
  void ReInitialize() override;
  // The service item's; then the extension learns its position again.
  void AfterLoad() override;
  // The item's business object; while links are being made without one,
  // the subcontractor LV that makes them.
  ZRBO* GetBo() override;

  // ---- stored values ----------------------------------------------------------------------
  ZRFormulaExtendedCurrencyNumber GetNuEigenKalkulation() override;
  ZRFormulaExtendedCurrencyNumber GetNuEigenKalkulation(int, QT) override { return GetNuEigenKalkulation(); }
  void SetNuEigenKalkulation(const ZRFormulaCurrencyNumber& value) override;
  using ZRLVItem::SetNuEigenKalkulation;
  ZRExtendedCurrencyNumber GetNuGdV() override;
  ZRExtendedCurrencyNumber GetNuGdV(int, QT) override { return GetNuGdV(); }
  // keepFactor 0 empties the GdV factor after a change.
  void SetNuGdV(const ZRCurrencyNumber& value, int keepFactor) override;
  ZRExtendedCurrencyNumber GetNuGdVEPAG() override;
  void SetNuGdVEPAG(const ZRCurrencyNumber& value) override;
  ZRNumber GetNuGdVFaktor() override { return m_nuGdVFakt; }
  // Nothing without base price; noRecompute 0 derives the GdV.
  void SetNuGdVFaktor(const ZRNumber& factor, int noRecompute) override;
  // With status 2.
  ZRExtendedCurrencyNumber GetNuVergabe() override;
  ZRExtendedCurrencyNumber GetNuVergabe(int, QT) override { return GetNuVergabe(); }
  void SetNuVergabe(const ZRCurrencyNumber& value) override;

  // ---- extension, returned data and links ------------------------------------------------------
  // The extension (loaded on first use), told its position; null without.
  virtual ZRLVNuPosItemExt* GetNuPosExt();
  // Installs a new extension (null is refused); the old one goes with the next save.
  virtual void SetNuPosExt(ZRLVNuPosItemExt* ext);
  // Makes the extension when missing; answers it.
  virtual ZRLVNuPosItemExt* CreateNuPosExt();
  bool SetRueckBieter(B bidder);
  bool SetRueckInfo(const ZRString& text);
  bool SetRueckKostEinheit(const ZRCurrencyNumber& value);
  ZRString GetRueckBieterName() override;
  ZRString GetRueckInfo() override;
  ZRNumber GetRueckKostEinheit() override;
  ZRCurrencyNumber GetRueckKostEinheitWithCode();
  // The extension's links, filtered by source item and LV; skipDeleted
  // also passes over links without source or with a deleted one.
  int GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& refs, ZRLVItem* item, ZRLV* lv, int skipDeleted) override;
  int GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& refs, ZRLVItem* item, ZRLV* lv) override {
    return GetAllNuRefs(refs, item, lv, 0);
  }

  // The origin of the position as told by its first link (field ids 19904 to 19910).
  ZRString GetHerkunftSpezString(long fieldId);

  // ---- marks ---------------------------------------------------------------------------------------
  // Codes 0 to 8; the position-level mark lives in the extension, a bidder's in its approach.
  enum : int { NUKZ_COUNT = 9 };
  // Without unit the position-level mark; else the bidder's (6 for a real
  // bidder without approach; a lump-summed approach reads 1).
  long GetNuKennzeichen(AE ae, B b, ZRVergabeAnsatz* approach) override;
  // 0 when refused, else 1.
  int SetNuKennzeichen(int code, AE ae, B b) override;
  virtual int SetNuKennzeichen(const ZRString& text, AE ae, B b);
  virtual int IsValidNuKennzeichen(int code, AE ae, B b);
  // The code of the first short text equal to the text (letter case counts), else 0.
  static int StringToKennzeichen(const ZRString& text);
  // The short text of a code as the mark table holds it now ("" outside 0 to 8).
  static ZRString KennzeichenShortText(int code);
  // The number of valid codes below the bidder's mark.
  long GetNuKennzeichenIndex(AE ae, B b) override;
  // The text at the index of the mark texts (-1: the current mark); 0 beyond
  // them; an index below -1 raises the range error 2094.
  virtual int GetNuKennzeichenString(ZRString& text, int index, AE ae, B b);
  ZRString GetNuKennzeichenString(long index) override;
  // The texts of the marks the bidder may take; answers their number.
  virtual int GetNuKennzeichenStringArr(ZRSColl<ZRString>* texts, AE ae, B b);
  void GetNuKennzeichenStringArr(AE ae, B b, ZRSColl<ZRString>& texts) override {
    GetNuKennzeichenStringArr(&texts, ae, b);
  }
  // With exactly one award unit: 1 when a real bidder's mark is not valid;
  // with repair such marks are set to 0 (up to a lump-summed bidder).
  int CheckBieterNuKennzeichen(int repair) override;
  // Flag 0 resets a position-level mark first.
  int SetFlag(int id, int value) override;

  // ---- lump sums -------------------------------------------------------------------------------------
  virtual int SetPauschalPos(ZRLVPosition* lumpSum, AE ae, B b);
  ZRLVLeistungsItem* GetPauschalPos(AE ae, B b) override;
  bool IsPauschalPos(AE ae, B b) override;
  // With a bidder: it when lump-summed; without: the first lump-summed real bidder of the unit.
  B IsPauschaliert(AE ae, B b) override;
  virtual int IsEPUmgelegt(AE ae, B b);
  bool IsUmgelegt(AE ae, B b) override;
  virtual void PauschPosAngleichen(AE, B) {}
  // The subcontractor positions of the LV whose lump-sum position for the bidder is this one.
  virtual int GetAllPauschalPos(ZRPtrArray<ZRLVNUPosition*>& positions, AE ae, B b);
  bool HasPauschaliertePositions(AE ae, B b) override;

  // ---- alternatives ----------------------------------------------------------------------------------
  virtual ZRLVPosition* GetFirstAlternativPosition(AE ae);
  virtual int GetAllAlternativPositions(ZRPtrArray<ZRLVNUPosition*>& positions, AE ae);
  virtual ZRLVPosition* GetNormalPositionForAlternativPosition(AE ae);

  // ---- display of the total price --------------------------------------------------------------------
  bool MustHideGP(AE ae, B b, unsigned char qt) override;
  bool MustHideGP(MengenTyp qt) override { return MustHideGP(nullptr, nullptr, qt); }
  bool MustBracketGP(unsigned char qt, B b) override;
  using ZRLVPosition::MustBracketGP;

  // ---- RE/LE positions -------------------------------------------------------------------------------
  // Sets bit 0x1 (never resets it); answers the previous bit.
  virtual bool SetReLePos(bool on);
  virtual bool SetReLeAgNtPos(bool on);
  virtual bool HatBeauftragtenNT();
  int IsLEmeldepflichtig(int a, int b) override;
  int IsREmeldepflichtig(int a, int b) override;
  virtual void ClearReLeMengen();
  bool HasAndMayEditNuReLePos(AE ae) override;

  // ---- award units -----------------------------------------------------------------------------------
  // The units of the position, the active one first.
  int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) override;
  int HasNUVergabeEinheit(AE ae) override;
  int AddToVergabeEinheit(AE ae) override;
  int RemoveFromVergabeEinheit(AE ae) override;
  int CreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) override;

  // ---- checks and kind -------------------------------------------------------------------------------
  bool IsBieterNOTNaN(AE ae, B b) override;
  virtual bool CheckPos(int kind, const bool in[5], bool out[5], int index, unsigned char qt, AE ae, B b);
  virtual bool CheckPos(int kind, const bool in[5], bool& any, int index, unsigned char qt, AE ae,
                        ZRPtrArray<ZRVergabeBieter*>& bidders);
  int CanEditMenge(unsigned int fieldCode) override;
  ZRString GetPosArtsAsString() override;

  // ---- unit prices, shares, factors and alignment ---------------------------------------------------
  // Values of real bidders live in their approaches; the computed values
  // (effective price, price with factor, totals) come from the position's
  // calculation.
  // Nothing unless the bidder is real.
  void SetNuAAF(const ZRFormulaNumber& aaf, AE ae, B b) override;
  // 1 times the factor of every subcontractor group above (the LV root
  // included); an empty factor empties the product.
  virtual ZRExtendedNumber GetAllParentAAFs(AE ae, B b);
  // The same without the LV root's factor.
  virtual ZRExtendedNumber GetAllParentGroupAAFs(AE ae, B b);
  ZRExtendedCurrencyNumber GetNuEP(int /*index*/, QT /*qt*/, AE ae, B b) override { return GetNuEP(ae, b, nullptr); }
  // A real bidder's EP, else the sum of its shares; another bidder's computed price.
  virtual ZRExtendedCurrencyNumber GetNuEPorNuEPAnteilSum(AE ae, B b, ZRVergabeAnsatz* approach);
  ZRExtendedCurrencyNumber GetNuEPAnteil(AE ae, B b, ZRLvNuEpAnteilDefinition* def) override;
  // The share times the factor, in the contract currency, rounded to 2 decimals.
  virtual ZRExtendedCurrencyNumber GetNuEPAnteilAAFVTW(AE ae, B b, ZRLvNuEpAnteilDefinition* def);
  void SetNuEPAnteil(const ZRCurrencyNumber& value, AE ae, B b, ZRLvNuEpAnteilDefinition* def) override;
  // The shares of the unit's definitions in the calculation currency (empties passed over).
  ZRExtendedCurrencyNumber GetNuEpAnteilSum(ZRVergabeAnsatz* approach) override;
  virtual ZRExtendedCurrencyNumber GetNuEpAnteilAAFSumVTW(ZRVergabeAnsatz* approach);
  // Sets the EP; a real bidder's shares are emptied first when their sum has a value.
  virtual void SetNuEPandDeleteEpAnteile(const ZRCurrencyNumber& value, AE ae, B b);
  // The approach's alignment amount, else the reference bidder's EP; no value
  // for a position outside the LV's filter.
  ZRExtendedCurrencyNumber GetNuEPAngleichung(AE ae, B b) override;
  using ZRLVNuLeistungsItem::GetNuEPAngleichung;
  void SetNuEPAngleichung(const ZRCurrencyNumber& value, AE ae, B b) override;
  virtual void SetNuEPAngleichungRef(B reference, AE ae, B b);
  ZRExtendedNumber GetNuEPeffektiv(AE ae, B b) override;
  using ZRLVItem::GetNuEPeffektiv;
  // The effective price plus the alignment; no value for a lump-sum
  // position with an alignment reference.
  ZRExtendedCurrencyNumber GetNuEPGesamt(AE ae, B b) override;
  virtual ZRExtendedCurrencyNumber GetNuEPGesamtVTW(AE ae, B b);
  virtual ZRExtendedCurrencyNumber GetNuEPAAFVTW(AE ae, B b);
  using ZRLVItem::GetNuEPAAFVTW;
  virtual ZRExtendedNumber GetNuEPGesamtOhneParentAAFs(AE ae, B b);
  // The ratio of the lump-sum position's total unit price to the sum of its
  // apportioned positions' (each times its VA quantity); 1 when any of them
  // has no price or either sum is empty or zero. Always true.
  virtual bool CalcEPfactorPauschaliertePos(AE ae, B b, ZRLVNUPosition*& lumpSum, ZRNumber& factor);
  ZRExtendedNumber GetNuDeltaProzent(AE ae, B b) override;
  ZRExtendedNumber GetNuDeltaGP(AE ae, B b) override;
  using ZRLVItem::GetNuDeltaProzent;
  using ZRLVItem::GetNuDeltaGP;
  // The percentage by which the bidder's total unit price differs from the reference bidder's.
  ZRExtendedNumber GetNuDeltaEP(AE ae, B b) override;
  using ZRLVItem::GetNuDeltaEP;
  bool IsAusreisserPosition(AE ae, B b) override;
  ZRExtendedNumber GetNuBieterMenge(AE ae, B b) override;
  // Only for a real bidder on a position of mark 1.
  void SetNuBieterMenge(const ZRNumber& quantity, AE ae, B b) override;
  virtual void DeleteNuBieterMengen(AE ae);

  // ---- both interfaces answer alike ----------------------------------------------------------------
  int IsLVNUItemPosition() override { return 1; }
  int IsLVNuItemTextPosition() override { return 0; }
  bool IsLVNUItemGroup() override { return false; }
  ZRVergabeAnsatz* GetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  ZRVergabeAnsatz* GetVergabeAnsatz() override { return NuGetVergabeAnsatz(); }
  void SetVergabeAnsatz(ZRVergabeAnsatzRoot* root) override { NuSetVergabeAnsatz(root); }
  ZRExtendedNumber GetNuParentGesamtAAF(AE ae, B b) override { return NuGetNuParentGesamtAAF(ae, b); }
  ZRString GetNuBemerkung(AE ae, B b) override { return ZRLVNuLeistungsItem::GetNuBemerkung(ae, b); }
  void SetNuBemerkung(const ZRString& text, AE ae, B b) override { ZRLVNuLeistungsItem::SetNuBemerkung(text, ae, b); }
  void RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key) override {
    ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSH(key);
  }
  void RemoveAllVergabeAnsatzSH() override { ZRLVNuLeistungsItem::RemoveAllVergabeAnsatzSH(); }
  bool IsReLePos() override;
  bool IstReLeAgNtPos() override;
  ZRVergabeBieter* GetNuEPAngleichungRef(AE ae, B b) override;
  // A real bidder's price from its approach, the own-costing and GdV
  // bidders' from the stored prices; the prices of the ideal, average and
  // maximum bidders are kept by the position calculation (no value until then).
  ZRExtendedCurrencyNumber GetNuEP(AE ae, B b, ZRVergabeAnsatz* approach) override;

  // ---- calculation --------------------------------------------------------------------------------
  // The computed values live in tables of the position (never stored): per
  // quantity type and key (award unit, bidder), in the calculation currency
  // (the invoicing values in the contract currency). A pass empties the
  // values of its quantity type and keeps keys and inner tables, so that a
  // later pass overwrites in place. The calculation object is passed on and
  // never read; it may be null.
  using NaNBieterTable = ZRNuBieterSet;
  using AeNaNBieterTable = ZRNuAeNaNBieterTable;
  // The whole position for one quantity type: every bidder's prices and
  // totals, then (for the LV's quantity type) the computed bidders and the
  // ranks, then (types 0 and 1) the own-costing, GdV and award totals.
  void CalcNuLVItem(Calc calc, QT qt) override;
  void CalcNuEP(Calc calc, QT qt, AE ae, B b) override;
  void CalcNuEPmitAAF(Calc calc, QT qt, AE ae, B b) override;
  using ZRLVItem::CalcNuEPmitAAF;
  void CalcNuEPeffektiv(Calc calc, QT qt, AE ae, B b) override;
  void CalcNuGP(Calc calc, QT qt, AE ae, B b) override;
  virtual void CalcNuGPmitAAF(Calc calc, QT qt, AE ae, B b);
  // Quantity times the stored price, rounded to 2 decimals, for any quantity type.
  void CalcGesamtNuEigenKalkulation(Calc calc, QT qt) override;
  void CalcGesamtNuGdV(Calc calc, QT qt) override;
  void CalcGesamtNuVergabe(Calc calc, QT qt) override;
  // A real bidder's price goes into its approach; any other bidder's number
  // (without its currency code) into the position's table.
  void SetNuEP(const ZRCurrencyNumber& value, AE ae, B b) override;
  // With a unit price the factor becomes value / price; without one but
  // with a factor the price becomes value / factor; else nothing changes.
  void SetNuEPmitAAF(const ZRNumber& value, AE ae, B b) override;
  ZRExtendedNumber GetNuEPmitAAF(int index, QT qt, AE ae, B b) override;
  ZRExtendedNumber GetNuEPmitAAF(AE ae, B b) override;
  ZRNuBieterTable* GetNuEPmitAAF(int, QT) override { return &m_nuEPmitAAFSH; }
  ZRExtendedNumber GetNuEPeffektiv(int index, QT qt, AE ae, B b) override;
  // Index 0x1000/0x2000: from the price in the contract currency; 0x4000/0x8000:
  // from the price with factor; every other index: the plain total.
  ZRExtendedNumber GetNuGP(int index, QT qt, AE ae, B b) override;
  ZRNuQtTable* GetNuGP(int index) override;
  ZRNuBieterTable* GetNuGP(int index, QT qt) override;
  using ZRLVItem::GetNuGP;
  ZRNuBieterTable* GetNuDeltaEP() override { return &m_nuDeltaEPSH; }
  virtual ZRNuBieterTable* GetNuEPeffektiv(int index, QT qt);
  ZRExtendedNumber GetGesamtNuEigenKalkulation(int index, QT qt) override;
  ZRExtendedNumber GetGesamtNuGdV(int index, QT qt) override;
  ZRExtendedNumber GetGesamtNuVergabe(int index, QT qt) override;
  ZRExtendedNumber GetNuBieterRangfolge(int index, QT qt, AE ae, B b) override;
  // Rank 0: every ranked bidder of the unit, sorted by rank (their temporary
  // rank set); else the bidders of that rank sorted by name. Answers how many
  // were appended.
  unsigned GetNuBieterWithRang(int index, QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& bidders,
                               unsigned rank) override;
  // Per award unit the bidders left without a total by the last pass.
  virtual AeNaNBieterTable* GetAeNaNBieterSHPtr() { return &m_aeNaNBieterSH.table; }
  // Empties every computed value (the inner tables stay).
  void ClearAllCalculations() override;

  // ---- invoicing values, supplement sums, award state --------------------------------------------
  // An awarded (or partly awarded) real bidder's price in the contract
  // currency, rounded to 2 decimals, times the VA, new RE, old RE or new LE
  // quantity; every other bidder's key goes.
  virtual void CalcNuVorAbrechnung(Calc calc, QT qt, AE ae, B b);
  virtual void CalcNuRechnungsWert(Calc calc, QT qt, AE ae, B b);
  virtual void CalcNuRechnungswertAlt(Calc calc, QT qt, AE ae, B b);
  virtual void CalcAbgrNU(Calc calc, QT qt, AE ae, B b);
  // No value unless the bidder is real and awarded or partly awarded.
  ZRExtendedNumber GetNuVorAbrechnung(int index, unsigned char qt, AE ae, B b) override;
  ZRExtendedNumber GetNuRechnungsWert(int index, unsigned char qt, AE ae, B b) override;
  ZRExtendedNumber GetNuRechnungsWertAlt(int index, unsigned char qt, AE ae, B b) override;
  ZRExtendedNumber GetAbgrenzungNU(int index, unsigned char qt, AE ae, B b) override;
  virtual ZRNuBieterTable* GetNuVorAbrechnung(int index, unsigned char qt);
  virtual ZRNuBieterTable* GetNuRechnungsWert(int index, unsigned char qt);
  virtual ZRNuBieterTable* GetNuRechnungsWertAlt(int index, unsigned char qt);
  virtual ZRNuBieterTable* GetAbgrenzungNU(int index, unsigned char qt);
  // Moves the position's total of the active unit's award bidder out of
  // (remove non-zero) or into the four sums of its supplement for its claim
  // type; a sum that becomes empty, zero or negative is taken out.
  void SetSummeNt(int remove) override;
  // The awarded units first (the last found at the head), then the partly
  // awarded ones, with their partial flags; 0 with any, 2 with none.
  int GetNUVergabeStatus(ZRPtrArray<ZRVergabeEinheit*>& units, ZRArray<int>& partial) override;

  // ---- creation of a link to a source --------------------------------------------------------
  // Fills the position from the source (a service item, a previous-value
  // row, a cost-estimate line or an award-factor row; null: none) and links
  // it to the reference (the source item when null) in the source LV. The
  // three award-factor switches build the long text from the positions that
  // use the cost type, take the cost type's text and take the special-case
  // quantity; childTexts builds the long text of a reference position from
  // its internal positions. 1 when the link was made; 0, with nothing
  // changed, without source LV or subcontractor LV or for a source LV that
  // is a subcontractor LV itself.
  int CreateZuordnung(ZRModelObject* source, ZRLV* sourceLV, ZRLVNachUnternehmer* nuLV, ZRModelObject* reference,
                      int posTexts, int kostenartText, int sonderfallMenge, int childTexts);
  // The subcontractor LV that is making links right now (null outside a call).
  static ZRLVNachUnternehmer* GetCreatingNuLv();

 private:
  // A quantity-type table that owns its inner tables (each made with room
  // for 8 entries when first needed, kept until the position goes); a copy
  // starts empty and assignment keeps the target's own.
  class OwnedQtTable {
   public:
    OwnedQtTable() = default;
    OwnedQtTable(const OwnedQtTable&) {}
    OwnedQtTable& operator=(const OwnedQtTable&) { return *this; }
    ~OwnedQtTable();
    ZRNuBieterTable* Inner(QT qt) const;
    ZRNuBieterTable& Make(QT qt);
    // The qt's values become empty (keys stay).
    void EmptyValues(QT qt);
    // Every inner table is emptied (the tables stay).
    void EmptyAll();
    ZRExtendedNumber Value(QT qt, AE ae, B b) const;
    void Remove(QT qt, AE ae, B b);
    ZRNuQtTable table{8};
  };
  // Per unit a table of bidders without price, owned; copies start empty.
  class OwnedNaNTable {
   public:
    OwnedNaNTable() = default;
    OwnedNaNTable(const OwnedNaNTable&) {}
    OwnedNaNTable& operator=(const OwnedNaNTable&) { return *this; }
    ~OwnedNaNTable() { Clear(); }
    void Clear();
    AeNaNBieterTable table{8};
  };
  using TotalTable = ZRSmallHash<unsigned char, ZRExtendedNumber>;

  // The bidder's quantity as the totals take it: its own quantity when it
  // calculates with one, else the position's of the quantity type.
  ZRNumber NuBidderQuantity(QT qt, AE ae, B b);
  // The total unit price with the effective price of the quantity type.
  ZRExtendedCurrencyNumber NuEPGesamtOfType(QT qt, AE ae, B b);
  // The effective unit price of the quantity type as its pass computes it
  // (empty without a price), and the total unit price made from it.
  ZRNumber NuEffectivePrice(QT qt, AE ae, B b);
  ZRNumber NuEPGesamtComputed(QT qt, AE ae, B b);
  // Whether the contract-currency totals of the bidder are rounded.
  static bool NuRoundsVTW(AE ae, B b);
  // The common rule of the four invoicing values.
  void CalcNuInvoiceValue(OwnedQtTable& table, QT qt, AE ae, B b, const ZRNumber& price, const ZRNumber& quantity);
  ZRExtendedNumber NuInvoiceValue(const OwnedQtTable& table, QT qt, AE ae, B b) const;
  ZRNuBieterTable* NuInvoiceTable(const OwnedQtTable& table, QT qt) const { return table.Inner(qt); }
  OwnedQtTable& NuGPTableOf(int index);
  // Statistics, computed bidders and ranks of one unit over its first n
  // bidders (the ranked ones).
  void CalcNuUnitStatistics(Calc calc, QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& ranked, int n);
  void CalcNuRanks(QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& ranked, int n);

  // The position-level mark (0 without extension).
  int PositionMark();
  // The mark an alternative is judged by: position level for a bidder that is not real.
  int AlternativeMark(AE ae, B b);
  // Some alternative following the position (for the unit) has the mark 5.
  bool FollowingAlternativeActive(AE ae, B b);
  ZRLVNachUnternehmer* NuLv();

  void CopyStoredValues(const ZRLVNUPosition& other);

  ZRFormulaCurrencyNumber m_nuEigenKalkulation;
  ZRCurrencyNumber m_nuGdV;
  ZRCurrencyNumber m_nuGdVEPAG;
  ZRNumber m_nuGdVFakt;
  ZRCurrencyNumber m_nuVergabe;
  ZRDbAggr<ZRLVNuPosItemExt> m_nuPosItemExtPtr;
  // NUPOSREF names a row that cannot be read: the id is kept, edits refused.
  bool m_nuPosExtUnresolved = false;

  // What a calculation pass asks once instead of per bidder: the position's
  // quantity of the pass's type and its own mark, the unit it is at and
  // whether that unit's RE/LE values may be edited. Only while the pass runs.
  struct PassCache {
    bool on = false;
    QT qt = 0;
    ZRNumber quantity;
    int mark = 0;
    ZRVergabeEinheit* unit = nullptr;
    bool mayEdit = false;
  };
  PassCache m_pass;
  // The position's quantity of the type (GetMenge), and its own mark.
  ZRNumber NuQuantity(QT qt);
  int NuMark();

  // Computed, never stored (see the calculation section).
  TotalTable m_gesamtNuEigenKalkulationSH{8};
  TotalTable m_gesamtNuGdVSH{8};
  TotalTable m_gesamtNuVergabeSH{8};
  ZRNuBieterTable m_nuEPFiktivSH{8};
  ZRNuBieterTable m_nuEPmitAAFSH{8};
  OwnedQtTable m_nuEPeffektivSH;
  OwnedQtTable m_nuGPSH;
  OwnedQtTable m_nuGPVTWSH;
  OwnedQtTable m_nuGPmitAAFSH;
  ZRNuBieterTable m_nuBieterRangfolgeSH{8};
  ZRNuBieterTable m_nuDeltaEPSH{8};
  OwnedNaNTable m_aeNaNBieterSH;
  OwnedQtTable m_nuVorAbrechnungSH;
  OwnedQtTable m_nuRechnungsWertSH;
  OwnedQtTable m_nuRechnungsWertAltSH;
  OwnedQtTable m_abgrenzungNuSH;
};
