// The award unit's recalculation: the bidders' per-unit values (counters,
// extra costs, conditions, alternative sums), the spreading of lump sums over
// the positions apportioned to them (the unit-price alignment), and the
// removal of every alignment.

#include <map>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRFastCast.h"

namespace {

// The unit's subcontractor positions as subcontractor positions.
void AeRecalcNuPositions(ZRVergabeEinheit& unit, ZRPtrArray<ZRLVNUPosition*>& out) {
  ZRPtrArray<ZRLVLeistungsItem*> items;
  unit.GetPositionArray(items);
  for (int i = 0; i < items.GetSize(); ++i)
    if (auto* p = korvel::FastCast<ZRLVNUPosition*>(items.GetAt(i))) out.Add(p);
}

// The real bidders (no filter, unsorted), then the award bidder while the
// unit is awarded completely or partly.
void AeRecalcRealAndAward(ZRVergabeEinheit& unit, ZRPtrArray<ZRVergabeBieter*>& out) {
  unit.GetBieter(out, NuBieterReal, 0, NuSortNone, nullptr);
  unit.GetCalcVergabeBieter(out, 0);
}

// Q(p): the quantity of the LV's quantity type.
ZRNumber AeRecalcQuantity(ZRLVNUPosition* p, unsigned char qt) { return ZRNumber(p->GetMenge(qt)); }

ZRVergabeAnsatz* AeRecalcApproach(ZRLVNUPosition* p, ZRVergabeEinheit* unit, ZRVergabeBieter* bidder) {
  ZRVergabeAnsatz* parent = nullptr;
  return p->GetVergabeAnsatz(unit, bidder, parent);
}

}  // namespace

bool ZRVergabeEinheit::Recalc(ZRVergabeBieter* bidder, ZRLVLeistungsItem* position) {
  ZRLV* lv = GetLV();
  ZRPtrArray<ZRVergabeBieter*> bidders;
  if (bidder)
    bidders.Add(bidder);
  else
    GetBieter(bidders, NuBieterRealAndVergabe, IsCalcWithInvisible() ? 0 : 1, NuSortNone, nullptr);
  // Only a whole-unit pass hands the list of the unit's positions on.
  ZRPtrArray<ZRLVNUPosition*> positions;
  if (!position) AeRecalcNuPositions(*this, positions);
  auto* nuPos = korvel::FastCast<ZRLVNUPosition*>(position);
  const unsigned char qt = lv ? lv->GetMengenTyp() : 0;
  for (int i = 0; i < bidders.GetSize(); ++i) {
    ZRVergabeBieter* b = bidders.GetAt(i);
    if (!b) continue;
    b->CalcPosCounter(nuPos, positions);
    b->CalcZusatzkosten(nuPos, positions);
    b->CalcGeneralien(255);
    b->CalcAlternativSumme(nuPos, qt, positions);
  }
  if (!bidder) {
    ZRPtrArray<ZRVergabeBieter*> computed;
    GetBieter(computed, NuBieterVirtual, 0, NuSortNone, nullptr);
    for (int i = 0; i < computed.GetSize(); ++i)
      if (ZRVergabeBieter* b = computed.GetAt(i)) b->CalcAlternativSumme(nuPos, qt, positions);
  }
  // Apportioned extras or conditions change the effective prices: the
  // caller must calculate them again.
  return !position && (IsEffPreisZusatzkostenUmlage() || IsEffPreisGeneralienUmlage());
}

bool ZRVergabeEinheit::RecalcPauschAngl(ZRVergabeBieter* bidder, ZRLVLeistungsItem* lumpPos, ZRLVLeistungsItem* pos,
                                        bool resetFirst) {
  ZRLV* lv = GetLV();
  if (!lv || !lv->IsNachUnternehmerLV()) return false;
  ZRPtrArray<ZRLVNUPosition*> positions;
  AeRecalcNuPositions(*this, positions);
  if (positions.GetSize() == 0) return false;
  const unsigned char qt = lv->GetMengenTyp();
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();

  ZRPtrArray<ZRVergabeBieter*> bidders;
  if (bidder)
    bidders.Add(bidder);
  else
    AeRecalcRealAndAward(*this, bidders);

  for (int bi = 0; bi < bidders.GetSize(); ++bi) {
    ZRVergabeBieter* B = bidders.GetAt(bi);
    if (!B) continue;
    // One walk over the unit's positions per bidder: the lump-sum position
    // each is apportioned to, in the order of the positions.
    std::map<ZRLVNUPosition*, std::vector<ZRLVNUPosition*>> apportioned;
    std::vector<ZRLVNUPosition*> lumpSums;
    for (int i = 0; i < positions.GetSize(); ++i) {
      ZRLVNUPosition* p = positions.GetAt(i);
      if (auto* l = korvel::FastCast<ZRLVNUPosition*>(p->GetPauschalPos(this, B)); l && l != p)
        apportioned[l].push_back(p);
    }
    if (lumpPos) {
      auto* l = korvel::FastCast<ZRLVNUPosition*>(lumpPos);
      if (l) lumpSums.push_back(l);
    } else if (pos) {
      auto* nuPos = korvel::FastCast<ZRLVNuLeistungsItem*>(pos);
      auto* l = nuPos ? korvel::FastCast<ZRLVNUPosition*>(nuPos->GetPauschalPos(this, B)) : nullptr;
      if (!l) return false;
      lumpSums.push_back(l);
    } else {
      for (int i = 0; i < positions.GetSize(); ++i)
        if (positions.GetAt(i)->IsPauschalPos(this, B)) lumpSums.push_back(positions.GetAt(i));
      if (lumpSums.empty()) continue;
    }

    for (ZRLVNUPosition* L : lumpSums) {
      const std::vector<ZRLVNUPosition*>& mine = apportioned[L];
      ZRVergabeBieter* R = L->GetNuEPAngleichungRef(this, B);
      if (!R) {
        // Without a reference bidder nothing is spread: a lump sum without
        // positions loses its mark, the positions lose reference and alignment.
        ZRPtrArray<ZRLVNUPosition*> all;
        if (L->GetAllPauschalPos(all, this, B) == 0) {
          if (L->IsPauschalPos(this, B)) ++m_pauschAnglChanges;
          L->SetNuKennzeichen(0, this, B);
        } else {
          for (int i = 0; i < all.GetSize(); ++i) {
            ZRLVNUPosition* p = all.GetAt(i);
            ZRVergabeAnsatz* a = AeRecalcApproach(p, this, B);
            if (a && (a->GetNuEPAngleichungRef() || !a->GetNuEPAngleichung().GetValue().IsEmpty()))
              ++m_pauschAnglChanges;
            p->SetNuEPAngleichungRef(nullptr, this, B);
            p->SetNuEPAngleichung(ZRCurrencyNumber(), this, B);
          }
        }
        continue;
      }
      // T: the lump sum the bidder asks, in the calculation currency.
      ZRNumber lumpPrice(L->GetNuEPeffektiv(this, B));
      const ZRNumber lumpAlign =
          theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(L->GetNuEPAngleichung(this, B))).GetValue();
      lumpPrice += lumpAlign;
      const ZRNumber T = lumpPrice * AeRecalcQuantity(L, qt);

      std::vector<ZRLVNUPosition*> contributors;
      for (ZRLVNUPosition* p : mine) {
        if (!p->HasNUVergabeEinheit(this)) continue;
        if (resetFirst)
          if (ZRVergabeAnsatz* a = AeRecalcApproach(p, this, B)) m_pauschAnglChanges += a->SetNuEPAngleichung(ZRCurrencyNumber());
        if (!p->IsAlternativ()) contributors.push_back(p);
      }
      if (contributors.empty()) {
        ++m_pauschAnglChanges;
        L->SetNuKennzeichen(0, this, B);
        L->SetNuEPAngleichungRef(nullptr, this, B);
        continue;
      }
      ZRNumber D(0);
      for (ZRLVNUPosition* p : contributors) {
        if (!AeRecalcApproach(p, this, B)) continue;
        ZRNumber q = AeRecalcQuantity(p, qt);
        ZRNumber r(p->GetNuEPeffektiv(this, R));
        D += q.EmptyToZero() * r.EmptyToZero();
      }
      for (ZRLVNUPosition* p : contributors) {
        ZRVergabeAnsatz* a = AeRecalcApproach(p, this, B);
        if (!a) continue;
        const ZRNumber q = AeRecalcQuantity(p, qt);
        ZRNumber x(p->GetNuEPeffektiv(this, R));
        if (x.IsEmpty() || q.IsEmpty() || q.IsZero()) x = ZRNumber(0);
        if (T.IsEmpty()) {
          x = ZRNumber();
        } else {
          if (D.IsValid() && !D.IsZero()) x = x * T / D;
          const ZRNumber own(p->GetNuEPeffektiv(this, B));
          if (!own.IsEmpty()) x = x - own;
        }
        m_pauschAnglChanges += a->SetNuEPAngleichung(ZRCurrencyNumber(x, kaw));
      }
    }
  }
  return true;
}

bool ZRVergabeEinheit::DeleteEpAngleichungen() {
  // Removing the alignments changes the LV's stored approaches.
  if (ZRLV* lv = GetLV(); lv && !lv->IsModifyAllowed(1)) return false;
  ZRPtrArray<ZRLVNUPosition*> positions;
  AeRecalcNuPositions(*this, positions);
  ZRPtrArray<ZRVergabeBieter*> bidders;
  AeRecalcRealAndAward(*this, bidders);
  if (positions.GetSize() == 0 || bidders.GetSize() == 0) return false;
  bool reset = false;
  for (int b = 0; b < bidders.GetSize(); ++b)
    for (int p = 0; p < positions.GetSize(); ++p) {
      ZRLVNUPosition* position = positions.GetAt(p);
      if (!position->IsLVNUItemPosition()) continue;
      // Only existing approaches: removing alignments makes none.
      ZRVergabeAnsatz* approach = AeRecalcApproach(position, this, bidders.GetAt(b));
      if (!approach) continue;
      if (approach->SetNuEPAngleichung(ZRCurrencyNumber())) position->SetModified(1);
      reset = true;
    }
  return reset;
}
