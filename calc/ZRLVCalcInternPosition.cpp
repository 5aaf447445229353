// The calc item of an internal position: the weighted quantity by which its
// position takes in its values (with the weighting of the reporting quantity
// types), its share of the position's unit price and its total price.

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

namespace {

// The walk over the ancestors of a reportable internal position stops after
// this many levels, so a damaged tree can never keep it going.
constexpr int kMaxAncestorSteps = 1000;

bool IsReportingQuantityType(unsigned char qt) { return qt == 3 || qt == 5 || qt == 9; }

bool InOrderLvMode0(ZRLV* lv) { return lv && lv->IsAuftragsLV() && lv->GetCalculationMode() == 0; }

ZRNumber Magnitude(const ZRNumber& n) { return n.GetRawValue() < 0 ? -n : n; }

}  // namespace

ZRLVInternPosition* ZRLVCalcInternPosition::GetInternPosition() const {
  return dynamic_cast<ZRLVInternPosition*>(GetItem());
}

// ---- weighted quantity -----------------------------------------------------------------------------

ZRExtendedNumber ZRLVCalcInternPosition::CalcGewichteteMenge(unsigned char qt, bool withVAFaktor) {
  ZRLVInternPosition* ip = GetInternPosition();
  if (!ip) return ZRExtendedNumber();
  ZRNumber w = ip->GetMenge(qt);
  if (IsReportingQuantityType(qt)) {
    const ZRNumber k = ip->GetNuLeKoeffizient();
    if (InOrderLvMode0(ip->GetLv(0)) && !w.IsEmpty() && !k.IsEmpty()) w = w * k;
    qt = 1;
    // A reportable leaf keeps the quantity of the type asked for.
    if (!(ip->IsMeldepflichtig() && !ip->HasChilds())) w = ip->GetMenge(1);
  }
  if (!ip->IsMengenbezug()) return ZRExtendedNumber(w);
  auto* parent = dynamic_cast<ZRLVPosItem*>(ip->HasParent() ? ip->GetParentItem() : nullptr);
  if (!parent) return ZRExtendedNumber(w);
  const ZRNumber r = withVAFaktor ? parent->GetLVVAFaktorMenge(qt) : ZRNumber(parent->GetMenge(qt));
  if (!ip->GetGLDItem()) {
    if (r.IsEmpty()) return ZRExtendedNumber();
    if (!r.IsZero()) w = w / Magnitude(r);
    return ZRExtendedNumber(w);
  }
  // Under a breakdown item the own quantity stands unless the reference has none.
  if (r.IsEmpty() || r.IsZero()) w = r;
  return ZRExtendedNumber(w);
}

void ZRLVCalcInternPosition::CalcGewichteteMengeLE(ZRLVPosItem* item, ZRNumber& w) {
  if (!item) return;
  ZRLV* lv = item->GetLv(0);
  if (!lv) return;
  const int mode = lv->GetCalculationMode();
  const bool reportable = item->IsMeldepflichtig() != 0;
  if (item->HasChilds() || !reportable) {
    if (w.IsZero() && mode == 0 && item->GetGesamtVAMenge().IsZero())
      w = item->IsIPosMeldungOberhalb() ? ZRNumber(1) : ZRNumber(item->GetLVMenge());
    return;
  }
  if (w.IsEmpty()) return;
  const ZRNumber a = item->GetGesamtVAMenge();
  const ZRNumber b = item->GetMenge(1);
  ZRLVItem* position = item;
  if (auto* ip = dynamic_cast<ZRLVInternPosition*>(item)) position = ip->GetPosition();
  auto* p = dynamic_cast<ZRLVLeistungsItem*>(position);
  const ZRNumber pq = p ? ZRNumber(p->GetMenge(1)) : ZRNumber();
  if (!b.IsEmpty() && !a.IsEmpty() && !a.IsZero() && !pq.IsEmpty()) {
    w = w * (b / a);
    return;
  }
  if (mode != 0) return;
  if (!ZRNumber(item->GetLeMengeNeu()).IsZero() || !a.IsZero()) {
    w = ZRNumber();
    return;
  }
  w = item->GetLVVAFaktorMenge(5);
  ZRNumber l(1);
  if (!item->IsLEmeldepflichtig(0, 1)) {
    ZRLVItem* x = item->HasParent() ? item->GetParentItem() : nullptr;
    for (int steps = 0; x && steps < kMaxAncestorSteps && !x->IsLVItemPosition(); ++steps) {
      auto* s = dynamic_cast<ZRLVLeistungsItem*>(x);
      ZRLVItem* next = x->HasParent() ? x->GetParentItem() : nullptr;
      if (!s || !(s->IsIPosMeldungOberhalb() || s->IsLEmeldepflichtig(0, 1))) {
        x = next;
        continue;
      }
      const ZRNumber A = s->GetGesamtVAMenge();
      const ZRNumber F = s->GetLeMengeNeu();
      if (!A.IsZero()) {
        l = A.IsEmpty() ? ZRNumber() : l * (F / A);
        break;
      }
      const ZRNumber G = s->GetLVMenge();
      if (F.IsZero()) {
        if (ZRNumber(s->GetVAMenge()).IsZero() && !s->IsLEmeldepflichtig(0, 1)) l = l * G;
      } else if (!G.IsZero()) {
        l = G.IsEmpty() ? ZRNumber() : l * (F / G);
      }
      x = next;
    }
  }
  w = w * l;
}

// ---- prices ---------------------------------------------------------------------------------------------

void ZRLVCalcInternPosition::CalcEinheitsPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem*) {
  ZRLVInternPosition* ip = GetInternPosition();
  if (!ip) return;
  ZRLV* lv = ip->GetLv(0);
  ZRLVPosition* P = ip->GetPosition();
  const bool fromCalculatedPrice = lv && lv->GetActiveGLD() && !lv->IsAuftragsLV();
  ZRNumber ep;
  if (P && ip->IsPartOfGesamtsummePreise(calc, fromCalculatedPrice ? 0 : 1, qt, 1, 0, 1, 0) == 1) {
    const ZRNumber E = P->GetEKTSum(1, qt);
    const ZRNumber e = ip->GetEKTSum(1, qt);
    // The position's price: with an active breakdown the calculated one unless
    // a fixed one is set, else only the fixed one.
    ZRNumber t;
    const ZRCurrencyNumber fixed = P->GetEinheitsPreisFixed(qt);
    if (!fixed.IsEmpty()) {
      t = theCurrencyConversionManager.ConvertToKAW(fixed).GetValue();
    } else if (fromCalculatedPrice) {
      t = theCurrencyConversionManager.ConvertToKAW(ZRNumber(P->GetEinheitsPreis(1, qt))).GetValue();
    }
    if (!E.IsEmpty() && !E.IsZero() && !e.IsEmpty() && !t.IsEmpty()) ep = e / E * t;
    if (!fromCalculatedPrice && qt == 1 && !ep.IsEmpty()) {
      const ZRNumber f = ip->GetLVVAFaktor();
      if (!f.IsEmpty()) ep = ep * f;
    }
    const ZRNumber g = ip->CalcFaktor(P, qt, 1);
    if (!g.IsEmpty() && !ep.IsEmpty()) ep = ep * g;
  }
  SetEinheitsPreis(1, qt, ZRExtendedNumber(ep));
  ZRCurrencyNumber vtw;
  if (!ep.IsEmpty()) {
    const ZRCurrencyNumber kaw = theCurrencyConversionManager.ConvertToKAW(ep);
    // P's contract currency: its own, else the one it takes over.
    ZRString key;
    P->GetKeyVTW(key);
    vtw = theCurrencyConversionManager.RoundEPPreis(theCurrencyConversionManager.ConvertToCurrency(kaw, key));
  }
  SetEinheitsPreisVTW(1, qt, vtw);
}

void ZRLVCalcInternPosition::CalcGesamtPreise(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  ZRLVInternPosition* ip = GetInternPosition();
  if (!ip || !ip->GetLv(0)) return;
  ZRNumber q = ip->GetMenge(qt);
  if (qt == 5 && InOrderLvMode0(ip->GetLv(0))) {
    const ZRNumber k = ip->GetNuLeKoeffizient();
    if (!k.IsEmpty()) q = q * k;
  }
  // In an order LV the unit price is the contract-currency price back in the
  // calculation currency (its factor is in that price already).
  SetGesamtPreis(1, qt, ZRExtendedNumber(GetEinheitsPreisInclAAF(1, qt) * q));
}
