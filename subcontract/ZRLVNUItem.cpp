/*
 * Derives default answers from other operations of the interface: the bidder factor through the
 * award approach, and differences and percentages through two per-bidder prices. The short forms
 * pick the second bidder, either the unit's reference bidder or the first one listed for a rank,
 * and pass both on to the two-bidder forms, which fetch the values and subtract. A missing value
 * on either side gives no value instead of a number. Nothing is stored here, so results follow
 * whatever the overriding getters answer at the time of the call.
 */
#include "subcontract/ZRLVNUItem.h"

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItem.h"
#include "support/ZRException.h"

namespace {
// Computed values carry this status.
constexpr std::uint8_t kStatusComputed = 8;

// Keeps value and currency alone, so a formula or status of the richer number types does not reach
// the GetMF getters.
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
  // Setting a factor can add an approach. When none can be made, the factor is dropped without
  // notice.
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

ZRLVNUItem::B ZRLVNUItem::ReferenceBidder(AE ae, QT qt) {
  if (!ae) return nullptr;
  ZRPtrArray<ZRVergabeBieter*> bidders;
  if (!ae->GetBezugsBieter(qt, bidders)) return nullptr;
  // The unit says it names one: an empty list is the list's range error.
  if (bidders.GetSize() == 0) RaiseRangeError(0, -1, 0, "ZRPtrArray", 2016);
  // Only the first listed reference bidder is compared against; further entries have no effect.
  return bidders[0];
}

ZRExtendedNumber ZRLVNUItem::DeltaGP(int index, QT qt, AE ae, B b) {
  // On the LV root a real bidder's own total stands for the root's value.
  if (b && b->IsReal()) {
    // The interface has no link to the tree node, so the cast crosses to the item part of the same
    // object. If there is none, the GP below answers.
    const auto* item = dynamic_cast<const ZRLVItem*>(this);
    if (item && item->IsLVItemRoot()) return b->GetGP(index, qt);
  }
  return GetNuGP(index, qt, ae, b);
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaEPmitAAF(int index, QT qt, AE ae, B b) {
  if (!b || b->IsEigenKalkulation() || b->IsGdV()) return {};
  // The qualified name binds the call to the two-bidder form of this class, so an override of that
  // form is not reached from here. GetNuDeltaProzent below does dispatch virtually.
  return ZRLVNUItem::GetNuDeltaEPmitAAF(index, qt, ae, b, ReferenceBidder(ae, qt));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaGP(int index, QT qt, AE ae, B b) {
  if (!b) return {};
  return ZRLVNUItem::GetNuDeltaGP(index, qt, ae, b, ReferenceBidder(ae, qt));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaProzent(int index, QT qt, AE ae, B b) {
  if (!b) return {};
  return GetNuDeltaProzent(index, qt, ae, b, ReferenceBidder(ae, qt));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaGP(int index, QT qt, AE ae, B b, B b2) {
  const ZRExtendedNumber gp1 = DeltaGP(index, qt, ae, b);
  const ZRExtendedNumber gp2 = DeltaGP(index, qt, ae, b2);
  if (gp1.IsEmpty() || gp2.IsEmpty()) return {};
  return ZRExtendedNumber(ZRNumber(gp1) - ZRNumber(gp2));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaProzent(int index, QT qt, AE ae, B b, B b2) {
  const ZRExtendedNumber gp1 = DeltaGP(index, qt, ae, b);
  const ZRExtendedNumber gp2 = DeltaGP(index, qt, ae, b2);
  // A base of zero has no percentage: no value rather than a division fault.
  if (gp1.IsEmpty() || gp2.IsEmpty() || gp2.IsZero()) return {};
  // A total of 120 against 100 gives (120 - 100) / 100 * 100 = 20, and 80 against 100 gives -20.
  ZRNumber d = ZRNumber(gp1) - ZRNumber(gp2);
  d /= ZRNumber(gp2);
  d *= ZRNumber(100);
  return ZRExtendedNumber(d);
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaGPToRang(int index, QT qt, AE ae, B b, unsigned rank) {
  ZRPtrArray<ZRVergabeBieter*> ranked;
  if (GetNuBieterWithRang(index, qt, ae, ranked, rank) == 0 || ranked.GetSize() == 0) return {};
  return GetNuDeltaGP(index, qt, ae, b, ranked.GetAt(0));
}

ZRExtendedNumber ZRLVNUItem::GetNuDeltaProzentToRang(int index, QT qt, AE ae, B b, unsigned rank) {
  ZRPtrArray<ZRVergabeBieter*> ranked;
  if (GetNuBieterWithRang(index, qt, ae, ranked, rank) == 0 || ranked.GetSize() == 0) return {};
  return GetNuDeltaProzent(index, qt, ae, b, ranked.GetAt(0));
}

ZRCurrencyNumber ZRLVNUItem::GetMFNuGdVEPAG() { return PlainCurrency(GetNuGdVEPAG()); }

void ZRLVNUItem::SetMFNuEigenkalkulation(ZRCurrencyNumber value) {
  SetNuEigenKalkulation(ZRFormulaCurrencyNumber(value));
}

ZRCurrencyNumber ZRLVNUItem::GetMFNuEigenkalkulation() { return PlainCurrency(GetNuEigenKalkulation()); }
ZRCurrencyNumber ZRLVNUItem::GetMFNuGdV() { return PlainCurrency(GetNuGdV()); }
ZRCurrencyNumber ZRLVNUItem::GetMFNuVergabe() { return PlainCurrency(GetNuVergabe()); }

void ZRLVNUItem::NuSetBieterFaktor(ZRVergabeAnsatz* approach, const ZRFormulaNumber& factor) {
  if (approach) approach->SetBieterFaktor(factor);
}

ZRFormulaNumber ZRLVNUItem::NuGetBieterFaktor(ZRVergabeAnsatz* approach) {
  return approach ? approach->GetBieterFaktor() : ZRFormulaNumber(ZRNumber(1));
}
