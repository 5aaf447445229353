#pragma once
// Test doubles for the subcontracting values of groups and the LV root: a
// calculation strategy whose price masks the test chooses, a subcontractor
// position whose computed tables, totals, marks, alternatives and quantity
// the test sets (as the position calculation would leave them), and a
// subcontractor group that is an alternative.

#include <map>
#include <memory>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "common/NuFixture.h"
#include "order/ZRLVNachtragItem.h"
#include "subcontract/ZRLVNUPosition.h"

namespace korvel::test {

class MaskCalcs : public ZRNULVCalculations {
 public:
  long mask = 0x1 | 0x1000 | 0x4000;
  std::map<ZRLVLeistungsItem*, long> masks;
  long GetSummationRelationPreise(const ZRString&, ZRLVLeistungsItem* item, unsigned char) override {
    auto it = masks.find(item);
    return it == masks.end() ? mask : it->second;
  }
};

class TabledNuPos : public ZRLVNUPosition {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;
  std::map<int, ZRNuBieterTable> gp, eff, vorab;
  ZRNuAeNaNBieterTable nan{8};
  std::vector<std::unique_ptr<ZRNuBieterSet>> nanSets;
  ZRExtendedNumber eigen, gdv, vergabe;
  long ownMark = 0;
  std::map<B, long> marks;
  bool alternative = false;
  std::vector<ZRLVNUPosition*> alternatives;
  double menge = 1;
  std::map<B, ZRExtendedCurrencyNumber> alignment;
  ZRLVNachtragItem* supplement = nullptr;

  ~TabledNuPos() override { nan.RemoveAll(); }
  // The bidder has no price here.
  void Lacks(AE ae, B b) {
    nanSets.push_back(std::make_unique<ZRNuBieterSet>(8));
    nanSets.back()->SetAt(b, b);
    nan.SetAt(ae, nanSets.back().get());
  }
  void Set(int index, AE ae, B b, double v) { gp[index].SetAt(ZRVergabeAnsatzKey(ae, b), ZRExtendedNumber(ZRNumber(v))); }
  static ZRNuBieterTable* Find(std::map<int, ZRNuBieterTable>& t, int index) {
    auto it = t.find(index);
    return it == t.end() ? nullptr : &it->second;
  }
  ZRNuBieterTable* GetNuGP(int index, QT) override { return Find(gp, index); }
  using ZRLVNUPosition::GetNuGP;
  ZRExtendedNumber GetNuGP(int index, QT qt, AE ae, B b) override {
    ZRNuBieterTable* t = GetNuGP(index, qt);
    const ZRExtendedNumber* v = t ? t->FindValue(ZRVergabeAnsatzKey(ae, b)) : nullptr;
    return v ? *v : ZRExtendedNumber();
  }
  ZRNuBieterTable* GetNuEPeffektiv(int index, QT) override { return Find(eff, index); }
  ZRNuBieterTable* GetNuVorAbrechnung(int index, QT) override { return Find(vorab, index); }
  ZRNuAeNaNBieterTable* GetAeNaNBieterSHPtr() override { return &nan; }
  ZRExtendedNumber GetGesamtNuEigenKalkulation(int index, QT) override { return index == 1 ? eigen : ZRExtendedNumber(); }
  ZRExtendedNumber GetGesamtNuGdV(int index, QT) override { return index == 1 ? gdv : ZRExtendedNumber(); }
  ZRExtendedNumber GetGesamtNuVergabe(int index, QT) override { return index == 1 ? vergabe : ZRExtendedNumber(); }
  long GetNuKennzeichen(AE ae, B b, ZRVergabeAnsatz*) override {
    if (!ae && !b) return ownMark;
    auto it = marks.find(b);
    return it == marks.end() ? 0 : it->second;
  }
  bool IsAlternativ() override { return alternative; }
  ZRLVPosition* GetFirstAlternativPosition(AE) override { return alternatives.empty() ? nullptr : alternatives[0]; }
  int GetAllAlternativPositions(ZRPtrArray<ZRLVNUPosition*>& out, AE) override {
    for (auto* a : alternatives) out.Add(a);
    return static_cast<int>(alternatives.size());
  }
  ZRFormulaNumber GetMenge(unsigned char) override { return ZRFormulaNumber(ZRNumber(menge)); }
  ZRExtendedCurrencyNumber GetNuEPAngleichung(AE, B b) override {
    auto it = alignment.find(b);
    return it == alignment.end() ? ZRExtendedCurrencyNumber() : it->second;
  }
  using ZRLVNUPosition::GetNuEPAngleichung;
  ZRLVNachtragItem* GetNachtragItem() override { return supplement; }
  // Unit prices, total unit prices and lump sums per bidder when the test sets them.
  std::map<B, double> ep, epGesamt;
  std::vector<B> lumpSummed;
  ZRExtendedCurrencyNumber GetNuEP(AE ae, B b, ZRVergabeAnsatz* approach) override {
    auto it = ep.find(b);
    if (it == ep.end()) return ZRLVNUPosition::GetNuEP(ae, b, approach);
    return ZRExtendedCurrencyNumber(ZRNumber(it->second), "EUR");
  }
  using ZRLVNUPosition::GetNuEP;
  ZRExtendedCurrencyNumber GetNuEPGesamt(AE, B b) override {
    auto it = epGesamt.find(b);
    return it == epGesamt.end() ? ZRExtendedCurrencyNumber() : ZRExtendedCurrencyNumber(ZRNumber(it->second), "EUR");
  }
  B IsPauschaliert(AE, B b) override {
    for (B x : lumpSummed)
      if (x == b) return b;
    return nullptr;
  }
};

class AltNuGroup : public ZRLVNUGroup {
 public:
  bool IsAlternativ() override { return true; }
};

// Adds a child to the parent in the LV's tree and item aggregate; a
// subcontractor position is registered with the unit when one is given.
template <class T>
T* AddNuChild(NuLv& nu, ZRLVItem* parent, ZRVergabeEinheit* unit = nullptr) {
  auto* item = new T;
  nu.lv->GetLVItemTree()->AddChild(parent, item);
  nu.lv->GetLeistItemAggr().Add(item);
  if constexpr (std::is_base_of_v<ZRLVNUPosition, T>) {
    if (unit) item->AddToVergabeEinheit(unit);
  }
  return item;
}

// The group calculation of the fixture's tree, children first.
inline void CalcNuTree(NuLv& nu, ZRLVCalculations* calcs, unsigned char qt = 0) {
  nu.g2->CalcNuLVItem(calcs, qt);
  nu.g1->CalcNuLVItem(calcs, qt);
  nu.root->CalcNuLVItem(calcs, qt);
}

}  // namespace korvel::test
