#pragma once
// ZRLVNUPosition: the position of a subcontractor LV. A full position of the
// LV tree that stores five subcontracting prices in its LVLEIST row (own
// costing, GdV, the GdV base price and factor, award price), owns one
// extension record with its links to the source items (NUPOSREF) and carries
// the subcontracting mix-in with its award approaches per award unit and
// bidder.
//
// A copy starts without approach tree and without extension; assignment
// takes the position part and the five stored values and keeps the target's
// own approach tree and extension (two positions never share them).

#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"

class ZRLVNuPosItemExt;
class ZRLVNuPosItemZuordnung;

class ZRLVNUPosition : public ZRLVPosition, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;

  ZRLVNUPosition();
  // From any position: its position data, empty subcontracting members.
  explicit ZRLVNUPosition(ZRLVLeistungsItem& source);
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

 private:
  void CopyStoredValues(const ZRLVNUPosition& other);

  ZRFormulaCurrencyNumber m_nuEigenKalkulation;
  ZRCurrencyNumber m_nuGdV;
  ZRCurrencyNumber m_nuGdVEPAG;
  ZRNumber m_nuGdVFakt;
  ZRCurrencyNumber m_nuVergabe;
  ZRDbAggr<ZRLVNuPosItemExt> m_nuPosItemExtPtr;
};
