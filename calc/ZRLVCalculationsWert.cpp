// The base strategy's value of a cost-estimate line and its entry into the
// cost maps of its service item.

#include "calc/ZRLVCalcDiagnostics.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosItem.h"

bool ZRLVCalculations::m_calcEinheitsPreisActive = false;

namespace {

const ZRString kTraceOpen("_1_");
const ZRString kTraceClose("_0_");

// Spreads the value over the periods of the distribution into the inner map
// of the key.
void Spread(ZRLVDistributionMap& d, const ZRLVKostenartKey& key, const ZRNumber& value, const ZRDistribution& dist) {
  ZRLVPeriodMap::AddScaled(ZRLVCalculations::InnerMap(d, key), dist.GetWeights(), value, dist.GetTotal());
}

// The distribution kind of a cost type: 2 for a working-hours type, else 1.
long DistributionKind(const ZRKostenart* k) { return k && k->IsWh() ? 2 : 1; }

}  // namespace

ZRExtendedNumber ZRLVCalculations::CalcWert(ZRLVKostenAnsatzItem* line, unsigned char, ZRLVCostMap& c,
                                            ZRLVDistributionMap* d, int perCurrency) {
  if (!line) return ZRExtendedNumber();
  const ZRNumber q(line->GetMenge());
  if (q.IsEmpty()) return ZRExtendedNumber();
  const ZRFormulaExtendedCurrencyNumber ansatz = line->GetAnsatz();
  const ZRCurrencyNumber rate(ansatz.GetValue(), ansatz.GetCurrency());
  if (rate.GetValue().IsEmpty()) return ZRExtendedNumber();

  ZRLVLeistungsItem* item = line->GetPosition();
  ZRLV* lv = item ? item->GetLv(0) : line->GetLv(0);
  theCurrencyConversionManager.ActualizeKAWDictionary(lv, nullptr, 1);
  const ZRNumber rateKAW = theCurrencyConversionManager.ConvertToKAW(rate).GetValue();

  const ZRFormulaExtendedNumber faktor = line->GetFaktor();
  ZRNumber f(faktor);
  ZRNumber a(line->GetVergabeFaktorAngebot());
  ZRKostenart* k = line->GetKostenArt();
  if (item && k && item->IsLVItemPosItem()) a = static_cast<ZRLVPosItem*>(item)->GetVergabeFaktorAngebot(k);
  const unsigned char t = line->GetFaktorType();
  if (faktor.HasFormula() && f.IsEmpty()) return ZRExtendedNumber();
  if (f.IsEmpty()) f = ZRNumber(1);
  if (a.IsEmpty()) a = ZRNumber(1);

  ZRNumber r = q * rateKAW;
  if (t == ZRLVKostenAnsatzItem::FAKTOR_F) {
    r = r * f;
  } else {
    if (f.IsZero()) return ZRExtendedNumber(ZRNumber(0));
    r = r / f;
  }
  const ZRNumber w = r * a;

  if (perCurrency != 0) {
    ZRNumber v = q * rate.GetValue();
    v = t == ZRLVKostenAnsatzItem::FAKTOR_F ? v * f : v / f;
    v = v * a;
    if (v.IsEmpty()) v = ZRNumber(0);
    const ZRString code = rate.GetCurrency();
    const ZRLVKostenartKey lineKey(line, ZRString());
    ZRKostenart* p = lineKey.GetParent();
    c.AddValue(ZRLVKostenartKey(nullptr, nullptr, code), ZRExtendedNumber(v));
    if (d && lv && lv->HaveToCalculateValuesForITL() && !line->HasChilds() && k) {
      if (ZRDistribution* dist = line->GetDistribution(DistributionKind(k), 255)) {
        Spread(*d, ZRLVKostenartKey(nullptr, nullptr, code), v, *dist);
        Spread(*d, ZRLVKostenartKey(nullptr, k, code), v, *dist);
      }
    }
    c.AddValue(ZRLVKostenartKey(nullptr, k, code), ZRExtendedNumber(v));
    c.AddValue(ZRLVKostenartKey(p, nullptr, code), ZRExtendedNumber(v));
    const bool trace = korvel::calcdiag::Get().problem;
    if (trace) (void)theCurrencyConversionManager.GetLoFrCurrencyTyp(kTraceOpen, 0, nullptr);
    const ZRString u = theCurrencyConversionManager.GetLoFrCurrencyTyp(code, 1, nullptr);
    if (trace) korvel::calcdiag::AppendTrace(theCurrencyConversionManager.GetLoFrCurrencyTyp(kTraceClose, 0, nullptr));
    c.AddValue(ZRLVKostenartKey(nullptr, nullptr, u), ZRExtendedNumber(w));
    c.AddValue(ZRLVKostenartKey(nullptr, k, u), ZRExtendedNumber(w));
    c.AddValue(ZRLVKostenartKey(p, nullptr, u), ZRExtendedNumber(w));
    if (trace && code.IsEmpty()) {
      // The cost type's text goes in as an argument only, never as the format.
      ZRString line2;
      line2.Format("\r\n TRW-Code leer in Kostenansatz mit KAS: %s", k ? k->GetKas().c_str() : "???");
      korvel::calcdiag::AppendTrace(line2);
    }
  }
  ZRExtendedNumber result(w);
  result.SetStatus(ZRStatusDefault);
  return result;
}

void ZRLVCalculations::CalcCost(ZRLVKostenAnsatzItem* line, ZRLVLeistungsItem*, unsigned char, ZRLVCostMap& k,
                                ZRLVCostMap&, ZRLVDistributionMap* d1, ZRLVDistributionMap*, ZRLV* lv, int selector) {
  if (!line) return;
  ZRExtendedNumber v;
  if (selector != 1 && selector != 2) v = line->GetWert();
  const ZRLVKostenartKey key(line, ZRString());
  k.AddValue(key, v);
  if (!d1 || !lv || !lv->HaveToCalculateValuesForITL() || line->HasChilds()) return;
  // A line without cost type and key parent asks for the working days: no
  // missing cost type is asked.
  const ZRKostenart* kind = key.GetKostenart() ? key.GetKostenart() : key.GetParent();
  if (ZRDistribution* dist = line->GetDistribution(DistributionKind(kind), 255)) Spread(*d1, key, v, *dist);
}
