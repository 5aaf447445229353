// The award volume of an award unit, the completeness of its bidders' offers
// and the withdrawal of its award.

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace award_volumen {

constexpr int kPriceDecimals = 2;
constexpr long kMarkRemoved = 3;
constexpr long kMarkLumpSum = 4;
constexpr long kMarkIncomplete = 6;

// Converted into the contract currency and rounded to the price decimals.
ZRCurrencyNumber InVtwRounded(const ZRCurrencyNumber& amount) {
  ZRCurrencyNumber vtw = theCurrencyConversionManager.ConvertToVTW(amount);
  if (!vtw.GetValue().IsEmpty()) vtw.Value().Round(kPriceDecimals);
  return vtw;
}

// value - amount; an empty value becomes the negative amount.
ZRNumber Minus(const ZRNumber& value, const ZRNumber& amount) {
  if (amount.IsEmpty()) return value;
  if (value.IsEmpty()) return ZRNumber(ZRNumber(0) - amount);
  return ZRNumber(value - amount);
}

// Computes the conditions of the unit and of its award bidder for the LV's
// quantity type again when it goes out of scope.
struct ConditionsOfLvQt {
  ZRVergabeEinheit& unit;
  ZRVergabeBieter& award;
  unsigned char qt;
  ConditionsOfLvQt(ZRVergabeEinheit& u, ZRVergabeBieter& b, unsigned char q) : unit(u), award(b), qt(q) {}
  ConditionsOfLvQt(const ConditionsOfLvQt&) = delete;
  ConditionsOfLvQt& operator=(const ConditionsOfLvQt&) = delete;
  ~ConditionsOfLvQt() {
    try {
      unit.CalcGeneralien(qt);
      award.CalcGeneralien(qt);
    } catch (...) {
      // Nothing may leave a destructor; the next recalculation computes them.
    }
  }
};

}  // namespace award_volumen

ZRCurrencyNumber ZRVergabeEinheit::GetVergabeVolumen(bool withSupplements, unsigned char qt, bool inContractCurrency) {
  using namespace award_volumen;
  ZRVergabeBieter* award = GetVergabeBieter();
  if (!award || (!IsVergabeDone(nullptr) && !IsTeilVergabe(nullptr))) return {};
  ZRLV* lv = GetLV();
  if (!lv || !lv->IsNachUnternehmerLV() || !lv->IsAuftragsPhase()) return {};
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return {};

  const unsigned char lvQt = lv->GetMengenTyp();
  const int index = inContractCurrency ? 0x8000 : 0x800;
  ZRNumber base;
  if (qt == 255 && !inContractCurrency)
    base = root->GetNuEP(0x800, lvQt, this, award).GetValue();
  else if (qt == 255)
    base = root->GetNuGP(0x8000, lvQt, this, award);
  else
    base = root->GetNuGP(index, qt, this, award);
  ZRCurrencyNumber value(base, theCurrencyConversionManager.GetBOKeyKAW());
  if (inContractCurrency) value = InVtwRounded(value);

  // Conditions apportioned into the effective prices are already in the
  // root value of the calculation currency, never in the contract currency's.
  if (!IsEffPreisGeneralienUmlage() || inContractCurrency) {
    const bool otherQt = qt != 255 && qt != lvQt;
    ZRNumber sum;
    if (otherQt) {
      // The conditions of the LV's own quantity type are what the grids show:
      // they come back on every path, an exception included.
      ConditionsOfLvQt restore(*this, *award, lvQt);
      CalcGeneralien(qt);
      // The unit's pass reaches the award bidder only while that carries the
      // award flag itself; its conditions are the ones read here.
      award->CalcGeneralien(qt);
      sum = award->GetGeneralienSum(1);
    } else {
      sum = award->GetGeneralienSum(1);
    }
    if (!sum.IsEmpty()) {
      ZRNumber conditions = sum;
      if (inContractCurrency)
        conditions = InVtwRounded(ZRCurrencyNumber(sum, theCurrencyConversionManager.GetBOKeyKAW())).GetValue();
      value.SetNumber(Minus(value.GetValue(), conditions));
    }
  }
  if (!IsEffPreisZusatzkostenUmlage() && !inContractCurrency) {
    const ZRNumber extra = award->GetZusatzkosten();
    if (!extra.IsEmpty()) value.SetNumber(SumIgnoringEmpty(value.GetValue(), extra));
  }
  if (!withSupplements) {
    // The sum carries its own currency code: converted by it either way.
    ZRCurrencyNumber supplements = GetNachtragsSumme();
    if (!supplements.GetValue().IsEmpty())
      supplements =
          inContractCurrency ? InVtwRounded(supplements) : theCurrencyConversionManager.ConvertToKAW(supplements);
    value.SetNumber(Minus(value.GetValue(), supplements.GetValue()));
  }
  return value;
}

bool ZRVergabeEinheit::IsBieterAngebotVollstaendig(ZRVergabeBieter* bidder) {
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  GetPositionArray(positions);
  for (int i = 0; i < positions.GetSize(); ++i) {
    ZRLVLeistungsItem* item = positions[i];
    auto* p = dynamic_cast<ZRLVNuLeistungsItem*>(item);
    if (!p || item->IsAlternativ()) continue;
    if (p->GetNuKennzeichen(this, bidder, nullptr) == award_volumen::kMarkIncomplete) return false;
  }
  return true;
}

bool ZRVergabeEinheit::IsBieterAngebotVollstaendigVerpreist(ZRVergabeBieter* bidder) {
  using namespace award_volumen;
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  GetPositionArray(positions);
  for (int i = 0; i < positions.GetSize(); ++i) {
    auto* p = dynamic_cast<ZRLVNuLeistungsItem*>(positions[i]);
    if (!p || !p->GetNuEP(this, bidder, nullptr).GetValue().IsEmpty()) continue;
    const long bidderMark = p->GetNuKennzeichen(this, bidder, nullptr);
    if (p->GetNuKennzeichen(nullptr, nullptr, nullptr) == kMarkLumpSum && bidderMark != kMarkLumpSum) continue;
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* approach = p->GetVergabeAnsatz(this, bidder, parent);
    if (approach && approach->GetNuPauschalPos()) continue;
    if (bidderMark == kMarkRemoved) continue;
    return false;
  }
  return true;
}

int ZRVergabeEinheit::DeleteVergaben() {
  ZRVergabeBieter* root = GetVergabeBieter();
  if (!root) return 0;
  // The withdrawal changes the LV's award: it needs the LV's right to change.
  if (ZRLV* lv = GetLV(); lv && lv->IsModifyAllowed(1) == 0) return 0;
  ZRVergabeBieter* awarded = nullptr;
  if (!IsVergabeDone(&awarded) && !IsTeilVergabe(&awarded)) return 0;
  SetRueckInKasVonLVs(0);
  SetVergabeBearbeiter(ZRString());
  SetZielKAS(ZRString());
  ClearReLeMengen();
  root->SetVergabeDone(0);
  root->SetTeilVergabeDone(0);
  if (awarded) {
    awarded->SetVergabeDone(0);
    awarded->SetTeilVergabeDone(0);
  }
  if (auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(GetLV())) nu->RemoveVergabeAnsatz(this, root);
  return 1;
}

void ZRVergabeEinheit::ClearReLeMengen() {
  ZRLV* lv = GetLV();
  if (!lv || !lv->IsNachUnternehmerLV() || !lv->IsAuftragsPhase()) return;
  const bool done = IsVergabeDone(nullptr);
  const bool partly = IsTeilVergabe(nullptr);
  if (!done && !partly) return;
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  GetPositionArray(positions);
  for (int i = 0; i < positions.GetSize(); ++i) {
    auto* p = dynamic_cast<ZRLVNUPosition*>(positions[i]);
    if (!p) continue;
    if (done && !partly) {
      p->ClearReLeMengen();
    } else if (p->HasAndMayEditNuReLePos(this)) {
      p->ClearReLeMengen();
    }
  }
}
