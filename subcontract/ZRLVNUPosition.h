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
  virtual int SetNuKennzeichen(int code, AE ae, B b);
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
  // The lump-sum factor of the position (the position calculation computes
  // it; until then factor 1 and no lump-sum position).
  virtual bool CalcEPfactorPauschaliertePos(AE ae, B b, ZRLVNUPosition*& lumpSum, ZRNumber& factor);
  ZRExtendedNumber GetNuDeltaProzent(AE ae, B b) override;
  ZRExtendedNumber GetNuDeltaGP(AE ae, B b) override;
  using ZRLVItem::GetNuDeltaProzent;
  using ZRLVItem::GetNuDeltaGP;
  ZRExtendedNumber GetNuDeltaGPToRang(int index, QT qt, AE ae, B b, unsigned rank) override;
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

 private:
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
};
