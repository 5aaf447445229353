#pragma once
// ZRLVNUGroup: the group of a subcontractor LV and the base of the LV root.
// It carries the subcontracting mix-in (its tree of award approaches and the
// cache of its bidder approaches) and keeps in memory the subcontracting
// values of its subtree: per calculation index, quantity type and key (award
// unit, bidder) the sums of its children's prices, the same with the group's
// factor, the effective sums, the totals, the ranks of the real bidders and
// four invoicing sums; per index and quantity type its own-costing, GdV and
// award values and their totals; the award units registered below it with a
// count; and per award unit the bidders lacking a price somewhere below.
//
// The tables are filled by CalcNuLVItem (only the subcontractor LV's
// actualisation runs it), emptied by ClearAllCalculations and never stored.
// Inner tables are made once and then emptied, never freed, until the group
// goes. A copy or an assignment takes the group part only: its mix-in and its
// tables start empty (two groups never share an approach tree or a table).

#include "positions/ZRLVGroup.h"
#include "subcontract/ZRLVNUItem.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

class ZRLVPosition;
class ZRLVNUPosition;

class ZRLVNUGroup : public ZRLVGroup, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;
  using Calc = ZRLVCalculations*;
  using QT = unsigned char;
  using ZRNuDict = ZRSmallHash<ZRVergabeEinheit*, int>;

  ZRLVNUGroup() = default;
  explicit ZRLVNUGroup(ZRLVLeistungsItem& source) : ZRLVGroup(source) {}
  ZRLVNUGroup(const ZRLVNUGroup& other) : ZRLVGroup(other), ZRLVNuLeistungsItem() {}
  // The group part; the target keeps its own approach tree and its tables
  // are emptied (the next calculation refills them).
  ZRLVNUGroup& operator=(const ZRLVNUGroup& other);
  ~ZRLVNUGroup() override;

  ZR_DECLARE_DYNCREATE(ZRLVNUGroup)
  ZRModelObject* Dup() const override { return new ZRLVNUGroup(*this); }
  // The approach tree and its cache, the group's, then the calculations go.
  void ReInitialize() override;
  // The group's; then every computed value is emptied (the index and
  // quantity-type entries stay, the award-unit dictionary is kept).
  void ClearAllCalculations() override;

  // ---- own costing, GdV and award values ------------------------------------------------
  using ZRLVGroup::GetNuEigenKalkulation;
  using ZRLVGroup::SetNuEigenKalkulation;
  using ZRLVGroup::GetNuGdV;
  using ZRLVGroup::SetNuGdV;
  using ZRLVGroup::GetNuVergabe;
  using ZRLVGroup::SetNuVergabe;
  // The value labelled with the calculation currency; no value when absent.
  ZRFormulaExtendedCurrencyNumber GetNuEigenKalkulation(int index, QT qt) override;
  ZRExtendedCurrencyNumber GetNuGdV(int index, QT qt) override;
  ZRExtendedCurrencyNumber GetNuVergabe(int index, QT qt) override;
  ZRExtendedNumber GetGesamtNuEigenKalkulation(int index, QT qt) override;
  ZRExtendedNumber GetGesamtNuGdV(int index, QT qt) override;
  ZRExtendedNumber GetGesamtNuVergabe(int index, QT qt) override;
  // Store under qt in the index's table, which must exist ("GetAt: InvalidKey").
  void SetNuEigenKalkulation(int index, QT qt, ZRExtendedNumber value) override;
  virtual void SetNuGdV(int index, QT qt, ZRExtendedNumber value);
  virtual void SetNuVergabe(int index, QT qt, ZRExtendedNumber value);

  // ---- the calculation -------------------------------------------------------------------
  void CalcNuLVItem(Calc calc, QT qt) override;
  void CalcNuEigenKalkulation(Calc calc, QT qt) override;
  void CalcNuGdV(Calc calc, QT qt) override;
  void CalcNuVergabe(Calc calc, QT qt) override;
  void CalcGesamtNuEigenKalkulation(Calc calc, QT qt) override;
  void CalcGesamtNuGdV(Calc calc, QT qt) override;
  void CalcGesamtNuVergabe(Calc calc, QT qt) override;
  // The contribution of one child position or group to the bidder sums.
  virtual void CalcNuLVPositions(ZRLVPosition* position, Calc calc, QT qt);
  virtual void CalcNuLVGroups(ZRLVGroup* group, Calc calc, QT qt);
  // The contribution of one child to the per-category array of a group value.
  virtual void CalcNuEigenKalkulationPositions(ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  virtual void CalcNuEigenKalkulationGroups(ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  virtual void CalcNuGdVPositions(ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  virtual void CalcNuGdVGroups(ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  virtual void CalcNuVergabePositions(ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  virtual void CalcNuVergabeGroups(ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  // A group has no unit prices of its own to set or compute.
  using ZRLVGroup::SetNuEP;
  virtual void SetNuEP(int, QT, const ZRVergabeAnsatzKey&, const ZRExtendedNumber&) {}
  virtual void CalcNuEPPositions(ZRLVPosition*, ZRArray<ZRExtendedNumber>&, Calc, QT, AE, B) {}
  virtual void CalcNuEPGroups(ZRLVGroup*, ZRArray<ZRExtendedNumber>&, Calc, QT, AE, B) {}

  // ---- per-bidder values -----------------------------------------------------------------
  using ZRLVGroup::GetNuEP;
  // The children's total before the group's factor, labelled with the calculation currency.
  ZRExtendedCurrencyNumber GetNuEP(int index, QT qt, AE ae, B b) override;
  ZRExtendedCurrencyNumber GetNuEP(AE, B, ZRVergabeAnsatz*) override { return {}; }
  // GetNuEPmitAAF in the contract currency, rounded to 2 decimals.
  ZRExtendedCurrencyNumber GetNuEPAAFVTW(int index, QT qt, AE ae, B b) override;
  using ZRLVGroup::GetNuEPmitAAF;
  virtual ZRNuIndexTable* GetNuEPmitAAF() { return &m_nuEPmitAAFSH; }
  virtual ZRNuQtTable* GetNuEPmitAAF(int index) { return QtTable(m_nuEPmitAAFSH, index); }
  ZRNuBieterTable* GetNuEPmitAAF(int index, QT qt) override { return BieterTable(m_nuEPmitAAFSH, index, qt); }
  ZRExtendedNumber GetNuEPmitAAF(int index, QT qt, AE ae, B b) override { return Value(GetNuEPmitAAF(index, qt), ae, b); }
  using ZRLVGroup::GetNuEPeffektiv;
  virtual ZRNuIndexTable* GetNuEPeffektiv() { return &m_nuEPeffektivSH; }
  virtual ZRNuQtTable* GetNuEPeffektiv(int index) { return QtTable(m_nuEPeffektivSH, index); }
  virtual ZRNuBieterTable* GetNuEPeffektiv(int index, QT qt) { return BieterTable(m_nuEPeffektivSH, index, qt); }
  ZRExtendedNumber GetNuEPeffektiv(int index, QT qt, AE ae, B b) override {
    return Value(GetNuEPeffektiv(index, qt), ae, b);
  }
  ZRNuIndexTable* GetNuGP() override { return &m_nuGPSH; }
  ZRNuQtTable* GetNuGP(int index) override { return QtTable(m_nuGPSH, index); }
  ZRNuBieterTable* GetNuGP(int index, QT qt) override { return BieterTable(m_nuGPSH, index, qt); }
  ZRExtendedNumber GetNuGP(int index, QT qt, AE ae, B b) override { return Value(GetNuGP(index, qt), ae, b); }
  virtual ZRNuIndexTable* GetNuVorAbrechnung() { return &m_nuVorAbrechnungSH; }
  virtual ZRNuQtTable* GetNuVorAbrechnung(int index) { return QtTable(m_nuVorAbrechnungSH, index); }
  virtual ZRNuBieterTable* GetNuVorAbrechnung(int index, QT qt) { return BieterTable(m_nuVorAbrechnungSH, index, qt); }
  ZRExtendedNumber GetNuVorAbrechnung(int index, QT qt, AE ae, B b) override {
    return Value(GetNuVorAbrechnung(index, qt), ae, b);
  }
  virtual ZRNuIndexTable* GetNuRechnungsWert() { return &m_nuRechnungsWertSH; }
  virtual ZRNuQtTable* GetNuRechnungsWert(int index) { return QtTable(m_nuRechnungsWertSH, index); }
  virtual ZRNuBieterTable* GetNuRechnungsWert(int index, QT qt) { return BieterTable(m_nuRechnungsWertSH, index, qt); }
  ZRExtendedNumber GetNuRechnungsWert(int index, QT qt, AE ae, B b) override {
    return Value(GetNuRechnungsWert(index, qt), ae, b);
  }
  virtual ZRNuIndexTable* GetNuRechnungsWertAlt() { return &m_nuRechnungsWertAltSH; }
  virtual ZRNuQtTable* GetNuRechnungsWertAlt(int index) { return QtTable(m_nuRechnungsWertAltSH, index); }
  virtual ZRNuBieterTable* GetNuRechnungsWertAlt(int index, QT qt) {
    return BieterTable(m_nuRechnungsWertAltSH, index, qt);
  }
  ZRExtendedNumber GetNuRechnungsWertAlt(int index, QT qt, AE ae, B b) override {
    return Value(GetNuRechnungsWertAlt(index, qt), ae, b);
  }
  virtual ZRNuIndexTable* GetAbgrenzungNU() { return &m_abgrenzungNuSH; }
  virtual ZRNuQtTable* GetAbgrenzungNU(int index) { return QtTable(m_abgrenzungNuSH, index); }
  virtual ZRNuBieterTable* GetAbgrenzungNU(int index, QT qt) { return BieterTable(m_abgrenzungNuSH, index, qt); }
  ZRExtendedNumber GetAbgrenzungNU(int index, QT qt, AE ae, B b) override {
    return Value(GetAbgrenzungNU(index, qt), ae, b);
  }
  // Total less effective sum for the LV's quantity type; no value when one
  // is missing or they are equal.
  ZRExtendedCurrencyNumber GetNuEPAngleichung(AE ae, B b, int index) override;
  using ZRLVItem::GetNuEPAngleichung;
  // The subcontractor positions below whose alignment counts for the bidder.
  virtual int GetAnzAngleglichenerPositionen(AE ae, B b);
  // The factor of the LV root above (no value when the chain of
  // subcontractor groups breaks).
  ZRExtendedNumber GetBieterAAF(AE ae, B b) override;
  // Per award unit the bidders without a price somewhere below (owned by the group).
  ZRNuAeNaNBieterTable* GetAeNaNBieterSHPtr() { return &m_aeNaNBieterSH; }

  // ---- ranks -----------------------------------------------------------------------------
  ZRExtendedNumber GetNuBieterRangfolge(int index, QT qt, AE ae, B b) override {
    return Value(BieterTable(m_nuBieterRangfolgeSH, index, qt), ae, b);
  }
  // 1 once ranks were computed for any index (kept by ClearAllCalculations).
  virtual int HasRang();
  // Appends the unit's bidders of the rank (0: all ranked, sorted by rank;
  // otherwise sorted by name) and answers how many; the array is not emptied.
  unsigned GetNuBieterWithRang(int index, QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& out, unsigned rank) override;

  // ---- award units -----------------------------------------------------------------------
  int HasNUVergabeEinheit(AE ae) override { return ae && m_vergabeEinheitenDict.Find(ae) ? 1 : 0; }
  bool HasAndMayEditNuReLePos(AE ae) override { return HasNUVergabeEinheit(ae) != 0; }
  // Empties the array; the active units first (in reverse key order), then the others.
  int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) override;
  // Counts each unit once more here and in every subcontractor group above.
  void AddToVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>& units) override;
  // Counts each unit once less here and above; a unit at 0 leaves.
  void RemoveFromVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>& units) override;
  virtual void ResetVergabeEinheitenDict() { m_vergabeEinheitenDict.RemoveAll(); }
  const ZRNuDict& GetVergabeEinheitenDict() const { return m_vergabeEinheitenDict; }
  // Whether every subcontractor position and text position below is RE/LE
  // or outside the unit (and no other item stands in the way).
  bool IsReLeGroupForAE(AE ae) override;

  // ---- the approaches, through the mix-in ------------------------------------------
  ZRVergabeAnsatz* GetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  ZRVergabeAnsatz* GetVergabeAnsatz() override { return NuGetVergabeAnsatz(); }
  void SetVergabeAnsatz(ZRVergabeAnsatzRoot* root) override { NuSetVergabeAnsatz(root); }
  int CreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) override { return NuCreateVergabeAnsatz(ae, b, out); }
  ZRExtendedNumber GetNuParentGesamtAAF(AE ae, B b) override { return NuGetNuParentGesamtAAF(ae, b); }
  ZRString GetNuBemerkung(AE ae, B b) override { return ZRLVNuLeistungsItem::GetNuBemerkung(ae, b); }
  void RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key) override {
    ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSH(key);
  }
  void RemoveAllVergabeAnsatzSH() override { ZRLVNuLeistungsItem::RemoveAllVergabeAnsatzSH(); }

  // Both bases name these; the item's and the subcontracting forms stand side by side.
  using ZRLVGroup::MustBracketGP;
  using ZRLVNuLeistungsItem::MustBracketGP;
  using ZRLVGroup::MustHideGP;
  using ZRLVNuLeistungsItem::MustHideGP;

  // ---- both interfaces answer alike ----------------------------------------------------
  bool IsLVNUItemGroup() override { return true; }
  int IsLVNUItemPosition() override { return 0; }
  int IsLVNuItemTextPosition() override { return 0; }
  bool IsReLePos() override { return false; }

 protected:
  // Enters the bidders of the table's units into the group's table of bidders without price.
  virtual void AddChildNaNBieter(ZRLVItem* child, ZRNuAeNaNBieterTable* table);

 private:
  static ZRNuQtTable* QtTable(const ZRNuIndexTable& table, int index);
  static ZRNuBieterTable* BieterTable(const ZRNuIndexTable& table, int index, QT qt);
  static ZRExtendedNumber Value(ZRNuBieterTable* table, AE ae, B b);
  // The bidder table of (index, qt), made when missing.
  static ZRNuBieterTable& MakeBieterTable(ZRNuIndexTable& table, int index, QT qt);
  static ZRNuTotalTable& MakeTotalTable(ZRNuIndexTotalTable& table, int index);
  static ZRExtendedCurrencyNumber KawValue(const ZRNuIndexTotalTable& table, int index, QT qt);
  static ZRExtendedNumber TotalValue(const ZRNuIndexTotalTable& table, int index, QT qt);
  static void SetTotal(ZRNuIndexTotalTable& table, int index, QT qt, const ZRExtendedNumber& value);
  void FreeTables();
  void ClearNaNBieter();
  // The three group values and their totals share one road each.
  enum class Value3 { Eigen, GdV, Vergabe };
  void CalcValue3(Value3 which, Calc calc, QT qt);
  void CalcGesamt3(Value3 which, QT qt);
  void AddPositionValue(Value3 which, ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt);
  void AddGroupValue(Value3 which, ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, QT qt);
  void MergeFiltered(ZRNuIndexTable& target, int index, QT qt, ZRNuBieterTable* source, ZRLVNUPosition* p, int filter,
                     bool scaleByQuantity);
  void ApplyFactors(QT qt);
  void Rank(QT qt);

  ZRNuIndexTotalTable m_nuEigenKalkulationSH{8};
  ZRNuIndexTotalTable m_gesamtNuEigenKalkulationSH{8};
  ZRNuIndexTotalTable m_nuGdVSH{8};
  ZRNuIndexTotalTable m_gesamtNuGdVSH{8};
  ZRNuIndexTotalTable m_nuVergabeSH{8};
  ZRNuIndexTotalTable m_gesamtNuVergabeSH{8};
  ZRNuIndexTable m_nuEPSH{8};
  ZRNuIndexTable m_nuEPmitAAFSH{8};
  ZRNuIndexTable m_nuEPeffektivSH{8};
  ZRNuIndexTable m_nuGPSH{8};
  ZRNuIndexTable m_nuBieterRangfolgeSH{8};
  ZRNuDict m_vergabeEinheitenDict{8};
  ZRNuAeNaNBieterTable m_aeNaNBieterSH{8};
  ZRNuIndexTable m_nuVorAbrechnungSH{8};
  ZRNuIndexTable m_nuRechnungsWertSH{8};
  ZRNuIndexTable m_nuRechnungsWertAltSH{8};
  ZRNuIndexTable m_abgrenzungNuSH{8};
  // The scratch table of one child's filtered pairs, reused for every merge.
  ZRNuBieterTable m_scratch{8};
};
