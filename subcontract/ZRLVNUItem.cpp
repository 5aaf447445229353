#include "subcontract/ZRLVNUItem.h"

namespace {
// Computed values carry this status.
constexpr std::uint8_t kStatusComputed = 8;

ZRCurrencyNumber PlainCurrency(const ZRCurrencyNumber& v) { return ZRCurrencyNumber(v.GetValue(), v.GetCurrency()); }
}  // namespace

ZRExtendedNumber ZRLVNUItem::GetNuDeltaEP(AE, B) {
  if (!GetNuDeltaEP()) return {};
  ZRExtendedNumber zero(0);
  zero.SetStatus(kStatusComputed);
  return zero;
}

void ZRLVNUItem::SetNuAAF(const ZRFormulaNumber& aaf, AE ae, B b) {
  ZRVergabeAnsatz* approach = nullptr;
  if (CreateVergabeAnsatz(ae, b, approach) && approach) NuSetBieterFaktor(approach, aaf);
}

ZRFormulaNumber ZRLVNUItem::GetNuAAF(AE ae, B b) {
  ZRVergabeAnsatz* parent = nullptr;
  if (ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent)) return NuGetBieterFaktor(approach);
  return ZRFormulaNumber(ZRNumber(1));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaEPmitAAF(int index, QT qt, AE ae, B b, B b2) {
  const ZRExtendedNumber ep1 = GetNuEPmitAAF(index, qt, ae, b);
  const ZRExtendedNumber ep2 = GetNuEPmitAAF(index, qt, ae, b2);
  if (ep1.IsEmpty() || ep2.IsEmpty()) return {};
  return ZRExtendedNumber(ZRNumber(ep1) - ZRNumber(ep2));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaGP(int index, QT qt, AE ae, B b, B b2) {
  const ZRExtendedNumber gp1 = GetNuGP(index, qt, ae, b);
  const ZRExtendedNumber gp2 = GetNuGP(index, qt, ae, b2);
  if (gp1.IsEmpty() || gp2.IsEmpty()) return {};
  return ZRExtendedNumber(ZRNumber(gp1) - ZRNumber(gp2));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaProzent(int index, QT qt, AE ae, B b, B b2) {
  const ZRExtendedNumber gp1 = GetNuGP(index, qt, ae, b);
  const ZRExtendedNumber gp2 = GetNuGP(index, qt, ae, b2);
  // A base of zero has no percentage: no value rather than a division fault.
  if (gp1.IsEmpty() || gp2.IsEmpty() || gp2.IsZero()) return {};
  ZRNumber d = ZRNumber(gp1) - ZRNumber(gp2);
  d /= ZRNumber(gp2);
  d *= ZRNumber(100);
  return ZRExtendedNumber(d);
}

ZRCurrencyNumber ZRLVNUItem::GetMFNuGdVEPAG() { return PlainCurrency(GetNuGdVEPAG()); }

void ZRLVNUItem::SetMFNuEigenkalkulation(ZRCurrencyNumber value) {
  SetNuEigenKalkulation(ZRFormulaCurrencyNumber(value));
}

ZRCurrencyNumber ZRLVNUItem::GetMFNuEigenkalkulation() { return PlainCurrency(GetNuEigenKalkulation()); }
ZRCurrencyNumber ZRLVNUItem::GetMFNuGdV() { return PlainCurrency(GetNuGdV()); }
ZRCurrencyNumber ZRLVNUItem::GetMFNuVergabe() { return PlainCurrency(GetNuVergabe()); }
