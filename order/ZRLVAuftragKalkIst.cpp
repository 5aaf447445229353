// The booking of calculated actual values of an order LV into the share
// record of a period: per cost-estimate line the performed quantity at award
// prices, the rest and the expected rest, summed per cost type and
// supplement key.

#include "calc/ZRLVCalcKostenAnsatz.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "lv/ZRLVPeriodenWechselInfo.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {

// The record's booking maps.
constexpr int kKalkIstSlot = 12;
// Filled only where q exceeds the new LE quantity: that excess at the award price.
constexpr int kRestSlot = 13;
// The same excess at the line's expected-rest price.
constexpr int kErwRestSlot = 14;

// The position an item books for: itself, or an internal position's position.
ZRLVLeistungsItem* KalkIstPositionOf(ZRLVLeistungsItem* item) {
  // An internal position without a position falls through and stands for itself; null stays null.
  if (item && item->IsLVItemInternPosition())
    if (ZRLVPosition* pos = static_cast<ZRLVInternPosition*>(item)->GetPosition()) return pos;
  return item;
}

// The award price of a line: its award value, else its limit value, else
// its value, each in the calculation currency.
ZRNumber KalkIstAwardPrice(ZRLVKostenAnsatzItem* line) {
  // Only an empty value passes on to the next source. An empty result means the line has no price,
  // which BucheKalkIst treats differently from an amount.
  const ZRCurrencyNumber award = line->GetVergabeKAW();
  if (!award.GetValue().IsEmpty()) return award.GetValue();
  const ZRCurrencyNumber limit = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(line->GetGrenzwertDerVergabe()));
  if (!limit.GetValue().IsEmpty()) return limit.GetValue();
  const ZRNumber value = line->GetWert();
  if (value.IsEmpty()) return {};
  return theCurrencyConversionManager.ConvertToKAW(value).GetValue();
}

// The amount times 1 + the position's surcharge factor (when there is one).
ZRNumber KalkIstWithSurcharge(ZRLVLeistungsItem* position, const ZRNumber& amount) {
  if (!position || amount.IsEmpty()) return amount;
  // Whether the position is to be surcharged picks the first argument, 0 or 2. A factor of 0.15
  // turns 200 into 230; an empty factor leaves the amount as it is.
  const ZRNumber z = position->IsZuBezuschlagen() ? position->GetZuschlagsGesamtFaktor(0, 0)
                                                  : position->GetZuschlagsGesamtFaktor(2, 0);
  return z.IsEmpty() ? amount : amount * (ZRNumber(1) + z);
}

// Empty stays empty, so that BucheKalkIst can tell a missing quantity from zero.
ZRNumber KalkIstAbs(const ZRNumber& v) { return v.IsEmpty() || v.GetRawValue() >= 0 ? v : ZRNumber(0) - v; }

}  // namespace

// Descends recursively to the position items and books each of their cost-estimate lines through
// BucheKalkIst, which adds to the record's maps by way of BucheRestSpaltenWert.
void ZRLVAuftrag::AddKalkIst(ZRLVLeistungsItem* item, ZRLVAnteilPeriodenWechselInfo* record,
                             ZRLVCalculationInfo* /*info*/) {
  if (!item || !record) return;
  ZRLVCalculations* calcs = GetLVCalculations();
  // An item outside the cost total ends the descent here, so its whole subtree is left out.
  if (!item->IsPartOfGesamtsummeKosten(calcs, 1, 1, 1, 0, 0, 0)) return;
  if (item->HasChildsIgnoringTextpos()) {
    // A child that is no ZRLVLeistungsItem becomes null in the cast and is dropped by the null
    // check at the top.
    for (int i = 0; i < item->GetNumChilds(); ++i)
      AddKalkIst(dynamic_cast<ZRLVLeistungsItem*>(item->GetChildItemAt(i)), record, nullptr);
    return;
  }
  if (!item->IsLVItemPosItem()) return;
  const ZRNumber q = item->IsLVItemInternPosition() ? item->GetGesamtVAMenge() : item->GetMengeCalculation(1);
  ZRLVKostenAnsatzItem* root = item->GetKostenAnsatzTree(1, 1, true);
  if (!root) return;
  // GetPeriodenWechselData sets these ids before it gathers each share; both are 0 while the LV's
  // own share is gathered.
  const unsigned long parentProject = static_cast<unsigned long>(GetCurPrjIdForParentProj());
  const unsigned long childProject = static_cast<unsigned long>(GetCurWohinSCCPrjIdForCalculation());
  unsigned long counter = 0;
  for (int i = 0; i < root->GetNumChilds(); ++i) {
    ZRLVItem* child = root->GetChildItemAt(i);
    if (!child || !child->IsLVItemKostenAnsatz()) continue;
    auto* line = static_cast<ZRLVKostenAnsatzItem*>(child);
    // A line that fails the check is booked with an empty amount, so its cost type still gets an
    // entry in all three maps.
    if (!CheckKasItemForPU(root, line, parentProject, childProject, counter, i)) {
      long ignored = 0;
      for (int slot : {kKalkIstSlot, kRestSlot, kErwRestSlot})
        BucheRestSpaltenWert(item, line, record->NtSlot(slot), ZRCurrencyNumber(), false, &ignored);
    } else if (line->GetKostenArt() || !line->IsRezeptReferenced()) {
      BucheKalkIst(item, line, record, q);
    } else {
      // A line that refers to a recipe and has no cost type is replaced by its calculated lines.
      // The maps keep cost types and amounts, not line pointers, so the array may go at the end of
      // this block.
      auto* kasRoot = root->IsLVItemKostenAnsatzRoot() ? static_cast<ZRLVKostenAnsatzRoot*>(root) : nullptr;
      ZRLVCalcKostenAnsatzRoot* rootCalc = kasRoot ? kasRoot->CurrentCalc() : nullptr;
      if (!rootCalc) continue;
      std::unique_ptr<ZRLVCalcKostenAnsatzRoot::LineArray> lines =
          rootCalc->GetCalculatedRezeptKostenAnsatzArray(line, this, calcs, 1);
      if (!lines) continue;
      for (auto it = lines->rbegin(); it != lines->rend(); ++it) BucheKalkIst(item, it->get(), record, q);
    }
  }
}

// Books up to three amounts. With q 100, a new LE quantity of 60, award price 5, expected-rest
// price 6 and no surcharge: 500 as actual value, 200 as rest, 240 as expected rest.
void ZRLVAuftrag::BucheKalkIst(ZRLVLeistungsItem* item, ZRLVKostenAnsatzItem* line,
                               ZRLVAnteilPeriodenWechselInfo* record, const ZRNumber& q) {
  if (!item || !line || !record || !line->GetKostenArt() || item->IsZuschlag()) return;
  ZRLVLeistungsItem* position = KalkIstPositionOf(item);
  const bool nu = line->IsNuPosRef() != 0;
  ZRNumber award;
  ZRNumber v;
  if (!nu) {
    award = KalkIstAwardPrice(line);
    v = award.IsEmpty() || q.IsEmpty() ? ZRNumber() : award * q;
    v = KalkIstWithSurcharge(position, v);
  }
  const ZRString code = theCurrencyConversionManager.GetBOKeyKAW();
  // For an NuPosRef line only the record's value slot is set to 1; no amount is booked and no rest
  // follows.
  if (!v.IsEmpty() || nu)
    BucheRestSpaltenWert(item, line, record->NtSlot(kKalkIstSlot), nu ? ZRCurrencyNumber() : ZRCurrencyNumber(v, code),
                         nu, &record->ValueSlot());
  if (nu) return;
  ZRNumber e;
  if (item->IsLVItemPosition()) {
    e = item->GetLeMengeNeu();
  } else if (position && position != item && item->IsMeldepflichtig()) {
    e = item->GetLeMengeNeu();
  } else if (position) {
    // An internal position takes its share of the position's LE quantity: q 20 of 100 with 50
    // reported gives 10. Without a usable divisor or q the position's LE quantity is taken whole,
    // which also avoids dividing by zero.
    const ZRNumber v0 = position->GetVAMenge();
    const ZRNumber le = position->GetLeMengeNeu();
    e = !v0.IsEmpty() && !(v0 == ZRNumber(0)) && !q.IsEmpty() && !le.IsEmpty() ? q / v0 * le : le;
  }
  if (position && position->IsZuschlag()) return;
  // The rest is formed from magnitudes and gets the sign of q back below: q -10 and e -4 give 6,
  // then -6. A missing e leaves all of q as rest; a missing q leaves none.
  const ZRNumber absQ = KalkIstAbs(q);
  const ZRNumber absE = KalkIstAbs(e);
  ZRNumber r;
  if (absQ.IsEmpty() && absE.IsEmpty()) return;
  if (absE.IsEmpty()) r = absQ;
  else if (absQ.IsEmpty()) r = ZRNumber(0) - absE;
  else r = absQ - absE;
  if (!(r.GetRawValue() > 0)) return;
  if (!q.IsEmpty() && q.GetRawValue() < 0) r = ZRNumber(0) - r;
  long local = 0;
  if (!award.IsEmpty()) {
    const ZRNumber s = KalkIstWithSurcharge(position, award * r);
    if (!s.IsEmpty()) BucheRestSpaltenWert(item, line, record->NtSlot(kRestSlot), ZRCurrencyNumber(s, code), false, &local);
  }
  // Without a price of its own the expected rest equals the rest.
  ZRNumber x = ZRCurrencyNumber(line->GetErwRest()).GetValue();
  if (x.IsEmpty()) x = award;
  if (!x.IsEmpty()) {
    x = KalkIstWithSurcharge(position, x * r);
    if (!x.IsEmpty()) BucheRestSpaltenWert(item, line, record->NtSlot(kErwRestSlot), ZRCurrencyNumber(x, code), false, &local);
  }
}

// Adds the amount under cost type, then supplement key. The map is a reference to the record's own
// pointer, so a map created here stays with the record.
void ZRLVAuftrag::BucheRestSpaltenWert(ZRLVLeistungsItem* item, ZRLVKostenAnsatzItem* line,
                                       ZRLVAnteilPeriodenWechselInfo::NtHash*& map, ZRCurrencyNumber amount,
                                       bool onlyFlag, long* flag) {
  ZRLVLeistungsItem* position = KalkIstPositionOf(item);
  long key = 0;
  if (ZRLVNachtragItem* supplement = position ? position->GetNachtragItem() : nullptr) {
    // Status 0 drops the booking, flag included. Otherwise the low bits tell the option apart:
    // status 0x1000 gives key 0x1001 with it and 0x1002 without. Key 0 is left for positions
    // without a supplement.
    if (supplement->GetStatus() == 0) return;
    key = supplement->GetStatus() | (supplement->GetOption(1) ? 1 : 2);
  }
  // Stands before the map is created, so that flagging alone leaves no empty map behind.
  if (onlyFlag) {
    if (flag) *flag = 1;
    return;
  }
  if (!map) map = new ZRLVAnteilPeriodenWechselInfo::NtHash(8);
  ZRKostenart* type = line ? line->GetKostenArt() : nullptr;
  ZRLVAnteilPeriodenWechselInfo::NtInner* inner = map->Contains(type) ? map->GetAt(type) : nullptr;
  if (!inner) {
    inner = new ZRLVAnteilPeriodenWechselInfo::NtInner(8);
    map->SetAt(type, inner);
  } else if (inner->Contains(key)) {
    amount = theCurrencyConversionManager.AddInVTW(inner->GetAt(key), amount, 0);
  }
  inner->SetAt(key, amount);
}
