// The calculation of a subcontractor position: the bidders' unit prices,
// prices with factor, effective prices and totals per quantity type, the
// computed ideal, average and maximum bidders, the ranks, the own-costing,
// GdV and award totals; the invoicing values of the awarded bidder, the
// supplement sums, the lump-sum factor and the award state.

#include <algorithm>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMessages.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRFastCast.h"
#include "support/ZRNumberGuard.h"

namespace {
// A value that has one: neither empty nor zero.
bool NuCalcUsable(const ZRNumber& v) { return !v.IsEmpty() && !v.IsZero(); }

// The amount's value in the calculation currency (empty stays empty).
ZRNumber NuCalcKAW(const ZRCurrencyNumber& amount) {
  // The check comes before the conversion, so the converter is not called for a missing amount and
  // the result stays empty, not zero.
  if (amount.GetValue().IsEmpty()) return {};
  return theCurrencyConversionManager.ConvertToKAW(amount).GetValue();
}

// A value in the contract currency brought into the calculation currency.
ZRNumber NuCalcVTWToKAW(const ZRCurrencyNumber& amount) {
  if (amount.GetValue().IsEmpty()) return {};
  // The number is relabelled as contract currency whatever currency the amount carries, so callers
  // may pass only values that are already in the contract currency.
  const ZRString& vtw = theCurrencyConversionManager.GetBOKeyVTW();
  return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(amount.GetValue(), vtw)).GetValue();
}

// A calculation-currency value in the contract currency, rounded to the 2 decimals of prices.
ZRNumber NuCalcKAWToVTWRounded(const ZRNumber& value) {
  if (value.IsEmpty()) return {};
  ZRCurrencyNumber kaw(value, theCurrencyConversionManager.GetBOKeyKAW());
  // Rounding happens in the contract currency, after the conversion. Rounding the
  // calculation-currency value first could give a different second decimal whenever the rate is
  // not 1.
  ZRNumber vtw = theCurrencyConversionManager.ConvertToVTW(kaw).GetValue();
  vtw.Round(2);
  return vtw;
}

ZRExtendedNumber NuCalcComputed(const ZRNumber& value) {
  // Status 8 marks the entries of the tables per quantity type that come out of the calculation.
  // The three position totals stored through NuCalcStoreTotal do not get it.
  ZRExtendedNumber out(value);
  out.SetStatus(8);
  return out;
}

bool NuCalcIsReal(ZRVergabeBieter* b) { return b && b->IsReal(); }
// A partial award counts as an award here, so partly awarded bidders get invoicing values too.
bool NuCalcAwarded(ZRVergabeBieter* b) { return b && (b->IsVergabeDone() || b->IsTeilVergabe()); }

void NuCalcStoreTotal(ZRSmallHash<unsigned char, ZRExtendedNumber>& table, unsigned char qt, const ZRNumber& v) {
  // An empty value is stored as well, which is how a total from an earlier run disappears once its
  // price or quantity is gone.
  table.SetAt(qt, ZRExtendedNumber(v));
}

// Quantity times price rounded to 2 decimals (empty without either), stored under qt.
void NuCalcRoundedTotal(ZRSmallHash<unsigned char, ZRExtendedNumber>& table, unsigned char qt, const ZRNumber& q,
                        const ZRNumber& price) {
  ZRNumber total;
  if (!q.IsEmpty() && !price.IsEmpty()) {
    total = q * price;
    total.Round(2);
  }
  NuCalcStoreTotal(table, qt, total);
}

ZRExtendedNumber NuCalcTotal(const ZRSmallHash<unsigned char, ZRExtendedNumber>& table, unsigned char qt) {
  // A missing key and a stored empty value read the same, so callers need only test for empty.
  const ZRExtendedNumber* found = table.FindValue(qt);
  return found ? *found : ZRExtendedNumber();
}

ZRExtendedNumber NuCalcEntry(const ZRNuBieterTable& table, const ZRVergabeAnsatzKey& key) {
  const ZRExtendedNumber* found = table.FindValue(key);
  return found ? *found : ZRExtendedNumber();
}
}  // namespace

// ---- owned tables ---------------------------------------------------------------------------------------

ZRLVNUPosition::OwnedQtTable::~OwnedQtTable() {
  // The outer table holds raw pointers to inner tables that Make allocated, and this object is
  // their owner.
  for (int i = 0; i < table.GetSize(); ++i) delete table.GetValueAt(i);
}

ZRNuBieterTable* ZRLVNUPosition::OwnedQtTable::Inner(QT qt) const {
  // Reading never creates an inner table. Null means that nothing was stored yet for this quantity
  // type.
  ZRNuBieterTable* const* found = table.FindValue(qt);
  return found ? *found : nullptr;
}

ZRNuBieterTable& ZRLVNUPosition::OwnedQtTable::Make(QT qt) {
  if (ZRNuBieterTable* inner = Inner(qt)) return *inner;
  // Created on the first write only. The reference handed back stays owned by this object.
  auto* inner = new ZRNuBieterTable(8);
  table.SetAt(qt, inner);
  return *inner;
}

void ZRLVNUPosition::OwnedQtTable::EmptyValues(QT qt) {
  // The keys stay and only their values become empty, unlike Remove, which drops the key. A bidder
  // that the following pass does not reach therefore reads as empty instead of showing its old
  // value.
  if (ZRNuBieterTable* inner = Inner(qt)) inner->SetAllValues(ZRExtendedNumber());
}

void ZRLVNUPosition::OwnedQtTable::EmptyAll() {
  // The inner tables themselves survive with no entries, so pointers that Inner gave out earlier
  // do not dangle after a clear.
  for (int i = 0; i < table.GetSize(); ++i)
    if (ZRNuBieterTable* inner = table.GetValueAt(i)) inner->RemoveAll();
}

ZRExtendedNumber ZRLVNUPosition::OwnedQtTable::Value(QT qt, AE ae, B b) const {
  ZRNuBieterTable* inner = Inner(qt);
  return inner ? NuCalcEntry(*inner, ZRVergabeAnsatzKey(ae, b)) : ZRExtendedNumber();
}

void ZRLVNUPosition::OwnedQtTable::Remove(QT qt, AE ae, B b) {
  if (ZRNuBieterTable* inner = Inner(qt)) inner->RemoveKey(ZRVergabeAnsatzKey(ae, b));
}

void ZRLVNUPosition::OwnedNaNTable::Clear() {
  // The lists are owned through raw pointers, so they are deleted before the keys go. RemoveAll
  // then makes sure that no entry still points to a deleted list.
  for (int i = 0; i < table.GetSize(); ++i) delete table.GetValueAt(i);
  table.RemoveAll();
}

// ---- the whole position ---------------------------------------------------------------------------------

void ZRLVNUPosition::CalcNuLVItem(Calc calc, QT qt) {
  // These tables have no quantity type in their key. They are reset and refilled in the pass for
  // type 0 only, and the passes for other types read what that one left, so type 0 has to run
  // first.
  if (qt == 0) {
    m_nuEPFiktivSH.SetAllValues(ZRExtendedNumber());
    m_nuEPmitAAFSH.SetAllValues(ZRExtendedNumber());
    m_aeNaNBieterSH.Clear();
  }
  for (OwnedQtTable* t : {&m_nuEPeffektivSH, &m_nuGPSH, &m_nuGPVTWSH, &m_nuGPmitAAFSH, &m_nuVorAbrechnungSH,
                          &m_nuRechnungsWertSH, &m_nuRechnungsWertAltSH, &m_abgrenzungNuSH})
    t->EmptyValues(qt);

  ZRLV* lv = GetLv(0);
  // Ranks and the prices of the computed bidders are stored without a quantity type. Only the pass
  // for the LV's own type may write them, otherwise the last pass run would decide their values.
  const bool statistics = !IsReLePos() && lv && lv->GetMengenTyp() == qt;
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetNUVergabeEinheitenProItem(units);
  ZRPtrArray<ZRVergabeBieter*> list;
  // Quantity and mark are read once for the pass. NuQuantity and NuMark serve them to all bidders
  // below while the pass is on.
  m_pass.quantity = ZRNumber(GetMenge(qt));
  m_pass.mark = PositionMark();
  m_pass.qt = qt;
  m_pass.unit = nullptr;
  m_pass.on = true;
  // Resets the cache at every way out, including the early return before the totals. A cache left
  // on would give later calls outside the pass an outdated quantity or mark.
  korvel::ScopeExit passEnds([this] { m_pass = PassCache(); });
  for (int u = 0; u < units.GetSize(); ++u) {
    ZRVergabeEinheit* ae = units.GetAt(u);
    // The unit is cleared before mayEdit is asked for and set only afterwards, so the cache never
    // pairs one unit with the answer that belongs to another.
    m_pass.unit = nullptr;
    if (!ae) continue;
    m_pass.mayEdit = HasAndMayEditNuReLePos(ae);
    m_pass.unit = ae;
    list.RemoveAll();
    const int onlyActive = ae->IsCalcWithInvisible() ? 0 : 1;
    ae->GetBieter(list, NuBieterReal, onlyActive, 0, nullptr);
    // The real bidders are fetched first and counted, so they form the front of the list. The
    // ranking and the statistics look at this front part only.
    const int real = list.GetSize();
    ae->GetBieter(list, NuBieterCalcVergabe, onlyActive, 0, nullptr);
    ae->GetBieter(list, NuBieterKalkuliert, 1, 0, nullptr);
    int rankedCount = real;
    // The award bidder, if present, directly follows the real ones and is included in the front
    // part. With 4 real bidders and an award bidder the count is 5. Both methods that take the
    // count recognise and skip the award bidder themselves.
    if (list.GetSize() > real && list.GetAt(real) == ae->GetVergabeBieter()) rankedCount = real + 1;

    for (int i = 0; i < list.GetSize(); ++i) {
      ZRVergabeBieter* b = list.GetAt(i);
      if (!b) continue;
      // The order of these calls matters. The effective price reads the total with factor when it
      // apportions costs, the total price reads the stored effective price, and the invoicing
      // values read the price with factor.
      if (qt == 0) {
        CalcNuEP(calc, 0, ae, b);
        CalcNuEPmitAAF(calc, 0, ae, b);
      }
      CalcNuGPmitAAF(calc, qt, ae, b);
      CalcNuEPeffektiv(calc, qt, ae, b);
      CalcNuGP(calc, qt, ae, b);
      CalcNuVorAbrechnung(calc, qt, ae, b);
      CalcNuRechnungsWert(calc, qt, ae, b);
      CalcNuRechnungswertAlt(calc, qt, ae, b);
      CalcAbgrNU(calc, qt, ae, b);
    }
    if (rankedCount == 0 || !statistics) continue;
    CalcNuUnitStatistics(calc, qt, ae, list, rankedCount);
    CalcNuRanks(qt, ae, list, rankedCount);
  }
  m_pass.unit = nullptr;

  // The three totals of the position are stored in the passes for types 0 and 1 only.
  if (qt != 0 && qt != 1) return;
  const ZRNumber q = NuQuantity(qt);
  ZRNumber own, gdv, award;
  // Without a quantity, or where the total must be hidden, the values stay empty and are still
  // stored below, so they replace totals of an earlier run.
  if (!q.IsEmpty() && !MustHideGP(static_cast<MengenTyp>(qt))) {
    const ZRNumber ownPrice = NuCalcKAW(GetNuEigenKalkulation());
    const ZRNumber gdvPrice = NuCalcKAW(GetNuGdV());
    const ZRNumber awardPrice = NuCalcKAW(GetNuVergabe());
    if (!ownPrice.IsEmpty()) own = q * ownPrice;
    if (!gdvPrice.IsEmpty()) gdv = q * gdvPrice;
    if (!awardPrice.IsEmpty()) {
      award = q * awardPrice;
      award.Round(2);
    }
  }
  NuCalcStoreTotal(m_gesamtNuEigenKalkulationSH, qt, own);
  NuCalcStoreTotal(m_gesamtNuGdVSH, qt, gdv);
  NuCalcStoreTotal(m_gesamtNuVergabeSH, qt, award);
}

void ZRLVNUPosition::CalcNuUnitStatistics(Calc calc, QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& ranked, int n) {
  // Collects lowest, highest and sum of the real bidders' totals and turns them into unit prices
  // of the ideal, average and maximum bidders. Totals of 100, 120 and 170 give 100, 130 and 170.
  // The award bidder is skipped because it would count the awarded prices twice.
  ZRVergabeBieter* award = ae->GetVergabeBieter();
  int count = 0;
  ZRNumber min, max, sum;
  for (int i = 0; i < n; ++i) {
    ZRVergabeBieter* b = ranked.GetAt(i);
    if (!b || b == award) continue;
    const long mark = GetNuKennzeichen(ae, b, nullptr);
    // Bidders with these marks keep their own totals but do not influence the computed bidders.
    if (mark == 2 || mark == 3 || mark == 4) continue;
    const ZRExtendedNumber gp = GetNuGP(1, qt, ae, b);
    // A bidder without a total is not counted, so it does not pull the average down as a zero
    // would.
    if (gp.IsEmpty()) continue;
    ++count;
    if (min.IsEmpty() || gp < min) min = gp;
    if (max.IsEmpty() || gp > max) max = gp;
    sum = sum.IsEmpty() ? ZRNumber(gp) : sum + gp;
  }

  // A position with mark 7 carries its prices as alignment, so the computed bidders get no unit
  // price here.
  if (NuMark() != 7) {
    const ZRNumber q = NuQuantity(qt);
    const struct {
      int mask;
      ZRNumber start;
    } computed[] = {{ZRVergabeBieter::TYPE_IDEAL, min},
                    {ZRVergabeBieter::TYPE_MITTEL, count > 0 && !sum.IsEmpty() ? sum / ZRNumber(count) : ZRNumber()},
                    {ZRVergabeBieter::TYPE_MAXIMA, max}};
    const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
    for (const auto& c : computed) {
      ZRVergabeBieter* bidder = nullptr;
      // A unit need not have all three computed bidders. Those it lacks are passed over.
      if (!ae->GetBieter(bidder, c.mask) || !bidder) continue;
      ZRNumber value = c.start;
      // The total becomes a unit price: 100 for a quantity of 8 gives 12.5. With an empty or zero
      // quantity the total itself is taken as the price.
      if (NuCalcUsable(q) && !value.IsEmpty()) value = value / q;
      SetNuEP(ZRCurrencyNumber(value, kaw), ae, bidder);
      CalcNuGPmitAAF(calc, qt, ae, bidder);
      CalcNuGP(calc, qt, ae, bidder);
      // Without a position quantity, totals can still exist through the bidders' own quantities.
      // CalcNuGP then multiplied by 1, so the total is right, but the stored price is really a
      // total and has to be emptied again.
      if (q.IsEmpty()) SetNuEP(ZRCurrencyNumber(), ae, bidder);
    }
  }

  // Bidders aligned to a computed bidder take its new price.
  for (int i = 0; i < n; ++i) {
    ZRVergabeBieter* b = ranked.GetAt(i);
    if (!b) continue;
    ZRVergabeBieter* reference = GetNuEPAngleichungRef(ae, b);
    // The totals of these bidders were calculated before the computed prices existed, so they are
    // calculated once more. The lowest, average and highest values are already fixed and do not
    // take the new totals into account.
    if (reference && reference->IsFiktiv()) CalcNuGP(calc, qt, ae, b);
  }
}

void ZRLVNUPosition::CalcNuRanks(QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& ranked, int n) {
  // Only the real bidders are ranked: the award bidder repeats the awarded
  // bidder's prices, so counting it would push every dearer bidder down one.
  // It takes no rank here either, as in the groups and the LV root.
  ZRVergabeBieter* award = ae->GetVergabeBieter();
  // The totals are read once into an array parallel to the list. Null entries and the award bidder
  // stay empty there and so count for nobody's rank.
  std::vector<ZRExtendedNumber> gp(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (ZRVergabeBieter* b = ranked.GetAt(i); b && b != award) gp[i] = GetNuGP(1, qt, ae, b);
  NaNBieterTable* withoutPrice = nullptr;
  for (int i = 0; i < n; ++i) {
    ZRVergabeBieter* b = ranked.GetAt(i);
    if (!b) continue;
    const ZRVergabeAnsatzKey key(ae, b);
    if (b == award) {
      m_nuBieterRangfolgeSH.RemoveKey(key);
      continue;
    }
    if (!gp[i].IsEmpty()) {
      // The rank is one more than the number of strictly lower totals, so equal totals share a
      // rank and the next rank is left out: 100, 120, 120 and 150 give 1, 2, 2 and 4.
      int rank = 1;
      for (int j = 0; j < n; ++j)
        if (!gp[j].IsEmpty() && gp[j] < gp[i]) ++rank;
      m_nuBieterRangfolgeSH.SetAt(key, ZRExtendedNumber(ZRNumber(rank)));
      continue;
    }
    // Without a total there is no rank, and a rank from an earlier run must go. Unless
    // IsBieterNOTNaN exempts the bidder, it is listed as one without a price.
    m_nuBieterRangfolgeSH.RemoveKey(key);
    if (IsBieterNOTNaN(ae, b)) continue;
    if (!withoutPrice) withoutPrice = new NaNBieterTable(8);
    withoutPrice->SetAt(b, b);
  }
  if (!withoutPrice) return;
  // A unit is listed once per pass; a second list replaces the first.
  if (NaNBieterTable** old = m_aeNaNBieterSH.table.FindValue(ae)) delete *old;
  // The table takes over ownership of the new list, and its Clear deletes it.
  m_aeNaNBieterSH.table.SetAt(ae, withoutPrice);
}

// ---- one bidder ---------------------------------------------------------------------------------------

void ZRLVNUPosition::CalcNuEP(Calc, QT, AE ae, B b) {
  // Stores the unit price in the calculation currency, whatever kind of bidder it belongs to. A
  // bidder without a price loses its key.
  ZRNumber ep = NuCalcKAW(GetNuEP(ae, b, nullptr));
  if (NuMark() == 7 && !ep.IsEmpty()) {
    // An additional-cost position carries its prices as alignment.
    const ZRExtendedCurrencyNumber alignment = GetNuEPAngleichung(ae, b);
    const ZRNumber alignmentKAW = NuCalcKAW(alignment);
    ZRNumber v = ep;
    ZRString currency = GetNuEP(ae, b, nullptr).GetCurrency();
    if (!alignmentKAW.IsEmpty()) {
      // The price is added to an alignment already present, and the sum goes back into the
      // alignment's currency. In one currency, a price of 50 and an alignment of 10 become an
      // alignment of 60.
      v = ep + alignmentKAW;
      currency = alignment.GetCurrency();
    }
    SetNuEPAngleichung(theCurrencyConversionManager.ConvertToCurrency(v, currency), ae, b);
    // For a real bidder the price must be cleared once it has moved into the alignment. Otherwise
    // the next run would find it again and add it a second time.
    SetNuEP(ZRCurrencyNumber(), ae, b);
    ep = ZRNumber();
  }
  const ZRVergabeAnsatzKey key(ae, b);
  if (ep.IsEmpty()) m_nuEPFiktivSH.RemoveKey(key);
  else m_nuEPFiktivSH.SetAt(key, ZRExtendedNumber(ep));
}

void ZRLVNUPosition::CalcNuEPmitAAF(Calc, QT, AE ae, B b) {
  // The result is the entered price, or the sum of the price shares if none was entered, times the
  // bidder's factor: 20 with a factor of 1.1 gives 22. An empty factor leaves the price as it is.
  // Bidders that are not real get no entry.
  ZRNumber v;
  if (NuCalcIsReal(b)) {
    ZRVergabeAnsatz* parent = nullptr;
    if (ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent)) {
      v = NuCalcKAW(approach->GetBieterPreis(nullptr));
      if (v.IsEmpty()) v = NuCalcKAW(GetNuEpAnteilSum(approach));
      if (!v.IsEmpty()) {
        const ZRFormulaNumber factor = approach->GetBieterFaktor();
        if (!factor.IsEmpty()) v = v * ZRNumber(factor);
      }
    }
  }
  const ZRVergabeAnsatzKey key(ae, b);
  if (v.IsEmpty()) m_nuEPmitAAFSH.RemoveKey(key);
  else m_nuEPmitAAFSH.SetAt(key, ZRExtendedNumber(v));
}

void ZRLVNUPosition::CalcNuEPeffektiv(Calc, QT qt, AE ae, B b) {
  // Computed for the pass's quantity type, since apportioned costs make the unit price depend on
  // the quantity.
  const ZRNumber ep = NuEffectivePrice(qt, ae, b);
  if (ep.IsEmpty())
    m_nuEPeffektivSH.Remove(qt, ae, b);
  else
    m_nuEPeffektivSH.Make(qt).SetAt(ZRVergabeAnsatzKey(ae, b), NuCalcComputed(ep));
}

ZRNumber ZRLVNUPosition::NuEffectivePrice(QT qt, AE ae, B b) {
  // Builds the price in steps: entered price or share sum, own factor, factors of the parent
  // groups, then the apportioned costs. It stores nothing itself, so it can also be asked for a
  // quantity type whose pass has not run.
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = NuCalcIsReal(b) ? GetVergabeAnsatz(ae, b, parent) : nullptr;
  ZRNumber ep;
  if (approach) {
    ep = NuCalcKAW(approach->GetBieterPreis(nullptr));
    if (ep.IsEmpty()) ep = NuCalcKAW(GetNuEpAnteilSum(approach));
  }
  // This return also covers a missing approach, because only an approach can have supplied a
  // price. The access to it below relies on that.
  if (ep.IsEmpty()) return ep;
  const ZRFormulaNumber factor = approach->GetBieterFaktor();
  if (!factor.IsEmpty()) ep = ep * ZRNumber(factor);
  const bool extraCostPosition = NuMark() == 7;
  // With mark 7 the factors of the parent groups are left out of the price.
  const ZRNumber parentFactors = extraCostPosition ? ZRNumber(1) : ZRNumber(GetAllParentAAFs(ae, b));
  if (!extraCostPosition) ep = ep * parentFactors;

  // Extra costs and conditions apportioned by the position's share of the LV's total.
  ZRNumber extra;
  if (ae && ae->IsEffPreisZusatzkostenUmlage()) extra = extra + b->GetZusatzkosten();
  if (ae && ae->IsEffPreisGeneralienUmlage()) {
    const ZRNumber conditions = b->GetGeneralienSum(1);
    // Conditions are subtracted, so a positive sum lowers the price. Extra costs of 500 and
    // conditions of 200 leave 300 to apportion.
    if (!conditions.IsEmpty()) extra = extra.IsEmpty() ? ZRNumber(0) - conditions : extra - conditions;
  }
  if (!extra.IsEmpty()) {
    const ZRNumber q = NuBidderQuantity(qt, ae, b);
    ZRNumber p;
    ZRLVItem* up = GetParentItem();
    auto* parentGroup = up && up->IsLVNUItemGroup() ? korvel::FastCast<ZRLVLeistungsItem*>(up) : nullptr;
    // Under an alternative parent group the position's total is not read, so it stays empty and
    // the position bears no share.
    if (!parentGroup || !parentGroup->IsAlternativ()) p = GetNuGP(0x4000, qt, ae, b);
    ZRLVItem* root = GetRoot();
    const ZRNumber r = root && root != this ? ZRNumber(root->GetNuGP(0x4000, qt, ae, b)) : ZRNumber();
    if (NuCalcUsable(p)) {
      // The position's part of the LV total is applied to the costs and broken down to one unit. A
      // position total of 2000 in an LV total of 10000, costs of 500, parent factors of 1 and a
      // quantity of 50 give 2000 * 500 / 10000 / 50 = 2 per unit. A divisor that is empty or zero
      // is skipped.
      ZRNumber share = p * extra * ZRNumber(GetAllParentAAFs(ae, b));
      if (NuCalcUsable(r)) share = share / r;
      if (NuCalcUsable(q)) share = share / q;
      ep = ep + share;
    }
  }
  return ep;
}

ZRNumber ZRLVNUPosition::NuBidderQuantity(QT qt, AE ae, B b) {
  ZRNumber q;
  // The bidder's own quantity wins if the bidder calculates with own quantities and has one for
  // this position. An own quantity of zero counts as given; only an empty one falls back to the
  // position's.
  if (NuCalcIsReal(b) && b->IsCalkBieterMengen()) q = GetNuBieterMenge(ae, b);
  if (q.IsEmpty()) q = NuQuantity(qt);
  return q;
}

ZRNumber ZRLVNUPosition::NuQuantity(QT qt) {
  // The cached quantity belongs to one quantity type. A question about another type during the
  // pass, as CalcAbgrNU asks it, has to go to GetMenge.
  if (m_pass.on && m_pass.qt == qt) return m_pass.quantity;
  return ZRNumber(GetMenge(qt));
}

int ZRLVNUPosition::NuMark() { return m_pass.on ? m_pass.mark : PositionMark(); }

bool ZRLVNUPosition::NuRoundsVTW(AE ae, B b) {
  // Totals are rounded only for real bidders in units that apportion neither extra costs nor
  // conditions. With apportionment the total keeps all its decimals.
  return NuCalcIsReal(b) && ae && !ae->IsEffPreisZusatzkostenUmlage() && !ae->IsEffPreisGeneralienUmlage();
}

ZRExtendedCurrencyNumber ZRLVNUPosition::NuEPGesamtOfType(QT qt, AE ae, B b) {
  // A position with mark 4 that is aligned to another bidder has no total unit price of its own.
  if (NuMark() == 4 && GetNuEPAngleichungRef(ae, b)) return {};
  const ZRExtendedNumber effective = GetNuEPeffektiv(1, qt, ae, b);
  const ZRNumber alignment = NuCalcKAW(GetNuEPAngleichung(ae, b));
  const ZRNumber sum = SumIgnoringEmpty(ZRNumber(effective), alignment);
  if (sum.IsEmpty()) return {};
  return ZRExtendedCurrencyNumber(sum, theCurrencyConversionManager.GetBOKeyKAW());
}

ZRNumber ZRLVNUPosition::NuEPGesamtComputed(QT qt, AE ae, B b) {
  if (NuMark() == 4 && GetNuEPAngleichungRef(ae, b)) return {};
  // Gives the same sum as NuEPGesamtOfType but computes the effective price afresh instead of
  // reading the stored one. A change to the rule in one of the two belongs in the other as well.
  return SumIgnoringEmpty(NuEffectivePrice(qt, ae, b), NuCalcKAW(GetNuEPAngleichung(ae, b)));
}

void ZRLVNUPosition::CalcNuGP(Calc, QT qt, AE ae, B b) {
  if (!b) return;
  ZRNumber q = NuBidderQuantity(qt, ae, b);
  // The computed and award bidders still get a total without a quantity, namely their price times
  // 1. Real bidders, GdV and own-costing do not.
  if (q.IsEmpty() && !b->IsReal() && !b->IsGdV() && !b->IsEigenKalkulation()) q = ZRNumber(1);
  // Leaves the entries as they are, which within a pass means emptied by CalcNuLVItem.
  if (IsPauschaliert(ae, b) && !IsUmgelegt(ae, b)) return;
  if (q.IsEmpty() || !HasAndMayEditNuReLePos(ae)) {
    m_nuGPSH.Remove(qt, ae, b);
    m_nuGPVTWSH.Remove(qt, ae, b);
    return;
  }
  // The pass's own effective price (the LV's quantity type may not have been
  // calculated yet). Under apportioned extra costs or conditions the total
  // of every quantity type thus holds exactly its own share of them.
  const ZRNumber e = NuCalcKAW(NuEPGesamtOfType(qt, ae, b));
  if (e.IsEmpty()) return;
  // The second table works with the unit price as it appears in the contract currency. At a rate
  // of 1, a price of 3.337 and a quantity of 10 give 33.4 here, while the first table holds the
  // unrounded 33.37.
  const ZRNumber ev = NuCalcVTWToKAW(ZRCurrencyNumber(NuCalcKAWToVTWRounded(e), theCurrencyConversionManager.GetBOKeyVTW()));
  const ZRVergabeAnsatzKey key(ae, b);
  m_nuGPSH.Make(qt).SetAt(key, NuCalcComputed(e * q));
  ZRNumber total = ev * q;
  if (NuRoundsVTW(ae, b)) total.Round(2);
  m_nuGPVTWSH.Make(qt).SetAt(key, NuCalcComputed(total));
}

void ZRLVNUPosition::CalcNuGPmitAAF(Calc, QT qt, AE ae, B b) {
  if (!b) return;
  ZRNumber q = NuBidderQuantity(qt, ae, b);
  // Here every bidder that is not real falls back to a quantity of 1, GdV and own-costing
  // included, unlike in CalcNuGP.
  if (q.IsEmpty() && !b->IsReal()) q = ZRNumber(1);
  ZRNumber e;
  // For a lump-sum position the price stays empty, so the entry is removed below.
  if (!IsPauschaliert(ae, b))
    e = b->IsReal() ? NuCalcVTWToKAW(GetNuEPAAFVTW(ae, b)) : NuCalcKAW(GetNuEPGesamt(ae, b));
  if (q.IsEmpty() || !HasAndMayEditNuReLePos(ae) || e.IsEmpty()) {
    m_nuGPmitAAFSH.Remove(qt, ae, b);
    return;
  }
  ZRNumber total = e * q;
  if (NuRoundsVTW(ae, b)) total.Round(2);
  m_nuGPmitAAFSH.Make(qt).SetAt(ZRVergabeAnsatzKey(ae, b), NuCalcComputed(total));
}

// ---- totals --------------------------------------------------------------------------------------------

void ZRLVNUPosition::CalcGesamtNuEigenKalkulation(Calc, QT qt) {
  // This method and the two after it refresh one total for any quantity type, independently of a
  // pass over the bidders. They write into the same tables that CalcNuLVItem fills.
  NuCalcRoundedTotal(m_gesamtNuEigenKalkulationSH, qt, GetMenge(qt), NuCalcKAW(GetNuEigenKalkulation()));
}

void ZRLVNUPosition::CalcGesamtNuGdV(Calc, QT qt) {
  NuCalcRoundedTotal(m_gesamtNuGdVSH, qt, GetMenge(qt), NuCalcKAW(GetNuGdV()));
}

void ZRLVNUPosition::CalcGesamtNuVergabe(Calc, QT qt) {
  NuCalcRoundedTotal(m_gesamtNuVergabeSH, qt, GetMenge(qt), NuCalcKAW(GetNuVergabe()));
}

ZRExtendedNumber ZRLVNUPosition::GetGesamtNuEigenKalkulation(int, QT qt) {
  return NuCalcTotal(m_gesamtNuEigenKalkulationSH, qt);
}
ZRExtendedNumber ZRLVNUPosition::GetGesamtNuGdV(int, QT qt) { return NuCalcTotal(m_gesamtNuGdVSH, qt); }
ZRExtendedNumber ZRLVNUPosition::GetGesamtNuVergabe(int, QT qt) { return NuCalcTotal(m_gesamtNuVergabeSH, qt); }

// ---- setters and getters -------------------------------------------------------------------------------

void ZRLVNUPosition::SetNuEP(const ZRCurrencyNumber& value, AE ae, B b) {
  // Real bidders keep their price in the award approach, all others in the table of computed
  // prices, so only a real bidder's price changes the award data.
  if (!b) return;
  if (b->IsReal()) {
    // A bidder's price is entered: an infinite one is refused. The computed
    // bidders' prices below come from the calculation and are kept as given.
    korvel::RequireCalculable(value.GetValue(), "bidder price", "ZRLVNUPosition", "SetNuEP");
    ZRVergabeAnsatz* approach = nullptr;
    if (CreateVergabeAnsatz(ae, b, approach) && approach) {
      approach->SetBieterPreis(value, nullptr);
      return;
    }
    // A bidder or unit the load kept aside (or one of another LV) has no
    // place for the price: the caller hears that nothing was stored.
    ZRUserMessage message;
    message.severity = 1;
    message.sender = "VERGANSATZ";
    message.text = "The price of position " + GetOrdnungsZahl() + " for bidder " + b->GetBieterName() +
                   (ae ? " in award unit " + ae->GetKurzBez() : ZRString()) +
                   " is not set: the bidder or the award unit is not part of the LV's award data.";
    DeliverUserMessage(message);
    return;
  }
  // Only the number is stored and GetNuEP returns it as calculation currency, so the caller has to
  // pass a value in that currency.
  m_nuEPFiktivSH.SetAt(ZRVergabeAnsatzKey(ae, b), ZRExtendedNumber(value.GetValue()));
}

void ZRLVNUPosition::SetNuEPmitAAF(const ZRNumber& value, AE ae, B b) {
  // The price with factor is not stored directly but resolved into price and factor. An empty
  // value changes nothing.
  if (value.IsEmpty()) return;
  const ZRNumber ep = NuCalcKAW(GetNuEP(ae, b, nullptr));
  if (NuCalcUsable(ep)) {
    // An existing unit price is kept and the factor follows: a value of 25 over a price of 20 sets
    // the factor to 1.25.
    const ZRNumber factor = value / ep;
    if (!factor.IsEmpty()) SetNuAAF(ZRFormulaNumber(factor), ae, b);
    return;
  }
  const ZRFormulaNumber factor = GetNuAAF(ae, b);
  // Without a unit price the factor stays and the price follows: 25 with a factor of 1.25 sets a
  // price of 20. If the factor is missing or zero too, nothing can be derived and nothing is
  // stored.
  if (factor.IsEmpty() || factor.IsZero()) return;
  SetNuEP(theCurrencyConversionManager.ConvertToKAW(value / ZRNumber(factor)), ae, b);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEP(AE ae, B b, ZRVergabeAnsatz* approach) {
  if (!b) return {};
  if (b->IsReal()) {
    // A caller that already holds the approach can pass it in and save the search.
    if (!approach) {
      ZRVergabeAnsatz* parent = nullptr;
      approach = GetVergabeAnsatz(ae, b, parent);
    }
    return approach ? ZRExtendedCurrencyNumber(approach->GetBieterPreis(nullptr)) : ZRExtendedCurrencyNumber();
  }
  if (b->IsFiktiv()) {
    const ZRExtendedNumber* found = m_nuEPFiktivSH.FindValue(ZRVergabeAnsatzKey(ae, b));
    if (!found || found->IsEmpty()) return {};
    return ZRExtendedCurrencyNumber(*found, theCurrencyConversionManager.GetBOKeyKAW());
  }
  if (b->IsEigenKalkulation()) return ZRExtendedCurrencyNumber(GetNuEigenKalkulation());
  if (b->IsGdV()) return GetNuGdV();
  return {};
}

ZRExtendedNumber ZRLVNUPosition::GetNuEPmitAAF(int, QT, AE ae, B b) { return GetNuEPmitAAF(ae, b); }

ZRExtendedNumber ZRLVNUPosition::GetNuEPmitAAF(AE ae, B b) {
  // For real bidders this is the value of the last calculation, not of the current input. The
  // others have no factor, so their plain unit price is returned.
  if (NuCalcIsReal(b)) return NuCalcEntry(m_nuEPmitAAFSH, ZRVergabeAnsatzKey(ae, b));
  return ZRExtendedNumber(NuCalcKAW(GetNuEP(ae, b, nullptr)));
}

ZRExtendedNumber ZRLVNUPosition::GetNuEPeffektiv(int, QT qt, AE ae, B b) {
  if (NuCalcIsReal(b)) return m_nuEPeffektivSH.Value(qt, ae, b);
  return ZRExtendedNumber(NuCalcKAW(GetNuEP(ae, b, nullptr)));
}

ZRNuBieterTable* ZRLVNUPosition::GetNuEPeffektiv(int, QT qt) { return m_nuEPeffektivSH.Inner(qt); }

ZRLVNUPosition::OwnedQtTable& ZRLVNUPosition::NuGPTableOf(int index) {
  // The index is compared as a whole, not bit by bit. A combination such as 0x4001 therefore
  // selects the plain totals, like any other value not named here.
  if (index == 0x1000 || index == 0x2000) return m_nuGPVTWSH;
  if (index == 0x4000 || index == 0x8000) return m_nuGPmitAAFSH;
  return m_nuGPSH;
}

ZRExtendedNumber ZRLVNUPosition::GetNuGP(int index, QT qt, AE ae, B b) { return NuGPTableOf(index).Value(qt, ae, b); }
// This is the live table, not a copy. The variant with a quantity type returns null while nothing
// has been stored for that type.
ZRNuQtTable* ZRLVNUPosition::GetNuGP(int index) { return &NuGPTableOf(index).table; }
ZRNuBieterTable* ZRLVNUPosition::GetNuGP(int index, QT qt) { return NuGPTableOf(index).Inner(qt); }

ZRExtendedNumber ZRLVNUPosition::GetNuBieterRangfolge(int, QT, AE ae, B b) {
  return NuCalcEntry(m_nuBieterRangfolgeSH, ZRVergabeAnsatzKey(ae, b));
}

unsigned ZRLVNUPosition::GetNuBieterWithRang(int index, QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& bidders,
                                             unsigned rank) {
  // Rank 0 asks for all bidders of the unit that have an entry in the rank table, any other rank
  // for those holding exactly that rank. Several bidders can come back for one rank, because equal
  // totals share it.
  ZRPtrArray<ZRVergabeBieter*> found;
  for (int i = 0; i < m_nuBieterRangfolgeSH.GetSize(); ++i) {
    const ZRVergabeAnsatzKey& key = m_nuBieterRangfolgeSH.GetKeyAt(i);
    if (key.GetVergabeEinheit() != ae) continue;
    ZRVergabeBieter* b = key.GetVergabeBieter();
    if (!b) continue;
    const ZRExtendedNumber r = GetNuBieterRangfolge(index, qt, ae, b);
    if (rank != 0) {
      if (!r.IsEmpty() && r == ZRNumber(static_cast<double>(rank))) found.Add(b);
    } else {
      // The rank is written onto the bidder because the comparison function used for sorting takes
      // bidders only. It overwrites the temporary rank of an earlier query.
      b->SetTempRang(r);
      found.Add(b);
    }
  }
  if (found.GetSize() == 0) return 0;
  // By name first, then a stable sort by rank: bidders of one rank keep the
  // order of their names instead of the order of the table's keys.
  ZRVergabeEinheit::SortAlphaRealBieterArray(found);
  if (rank == 0)
    std::stable_sort(found.begin(), found.end(), [](ZRVergabeBieter* a, ZRVergabeBieter* b) {
      // The arguments are swapped: a comes first when b has the greater rank, which sorts in
      // ascending order.
      return ZRVergabeEinheit::BieterRangIsGreaterThanFunc(b, a) != 0;
    });
  // The result is appended, so bidders already in the caller's array stay in front. The returned
  // count covers the new ones only.
  bidders.Append(found);
  return static_cast<unsigned>(found.GetSize());
}

void ZRLVNUPosition::ClearAllCalculations() {
  ZRLVPosition::ClearAllCalculations();
  m_gesamtNuEigenKalkulationSH.RemoveAll();
  m_gesamtNuGdVSH.RemoveAll();
  m_gesamtNuVergabeSH.RemoveAll();
  m_nuEPFiktivSH.RemoveAll();
  m_nuEPmitAAFSH.RemoveAll();
  m_nuBieterRangfolgeSH.RemoveAll();
  m_nuDeltaEPSH.RemoveAll();
  // Only the entries go. The inner tables are kept and refilled by the next calculation.
  for (OwnedQtTable* t : {&m_nuEPeffektivSH, &m_nuGPSH, &m_nuGPVTWSH, &m_nuGPmitAAFSH, &m_nuVorAbrechnungSH,
                          &m_nuRechnungsWertSH, &m_nuRechnungsWertAltSH, &m_abgrenzungNuSH})
    t->EmptyAll();
  m_aeNaNBieterSH.Clear();
}

// ---- invoicing values -----------------------------------------------------------------------------------

void ZRLVNUPosition::CalcNuInvoiceValue(OwnedQtTable& table, QT qt, AE ae, B b, const ZRNumber& price,
                                        const ZRNumber& quantity) {
  ZRNumber v;
  if (NuCalcIsReal(b) && NuCalcAwarded(b) && !price.IsEmpty() && !quantity.IsEmpty())
    v = NuCalcKAWToVTWRounded(price) * quantity;
  if (v.IsEmpty()) table.Remove(qt, ae, b);
  else table.Make(qt).SetAt(ZRVergabeAnsatzKey(ae, b), NuCalcComputed(v));
}

void ZRLVNUPosition::CalcNuVorAbrechnung(Calc, QT qt, AE ae, B b) {
  // Price and quantity are fetched for awarded bidders only. For the others both stay empty, which
  // makes CalcNuInvoiceValue remove the entry.
  const bool due = NuCalcIsReal(b) && NuCalcAwarded(b);
  CalcNuInvoiceValue(m_nuVorAbrechnungSH, qt, ae, b, due ? ZRNumber(GetNuEPmitAAF(1, qt, ae, b)) : ZRNumber(),
                     due ? ZRNumber(GetVAMenge()) : ZRNumber());
}

void ZRLVNUPosition::CalcNuRechnungsWert(Calc, QT qt, AE ae, B b) {
  // Neither the price with factor nor this quantity depends on the quantity type, so each pass
  // stores its value under its own type from the same inputs.
  const bool due = NuCalcIsReal(b) && NuCalcAwarded(b);
  CalcNuInvoiceValue(m_nuRechnungsWertSH, qt, ae, b, due ? ZRNumber(GetNuEPmitAAF(1, qt, ae, b)) : ZRNumber(),
                     due ? ZRNumber(GetReMengeNeu()) : ZRNumber());
}

void ZRLVNUPosition::CalcNuRechnungswertAlt(Calc, QT qt, AE ae, B b) {
  const bool due = NuCalcIsReal(b) && NuCalcAwarded(b);
  CalcNuInvoiceValue(m_nuRechnungsWertAltSH, qt, ae, b, due ? ZRNumber(GetNuEPmitAAF(1, qt, ae, b)) : ZRNumber(),
                     due ? GetReMengeAlt() : ZRNumber());
}

void ZRLVNUPosition::CalcAbgrNU(Calc, QT qt, AE ae, B b) {
  const bool due = NuCalcIsReal(b) && NuCalcAwarded(b);
  ZRNumber price;
  if (due) {
    // The accrual takes the total unit price of the LV's quantity type,
    // whatever the pass. The passes before that type's own (the LV quantity
    // comes first) would read the price of an earlier run, or none after a
    // load: they compute it as that pass will.
    ZRLV* lv = GetLv(0);
    const QT lvQt = lv ? lv->GetMengenTyp() : 0;
    // The stored price is used only in the pass where it has just been calculated.
    price = qt == lvQt ? NuCalcKAW(GetNuEPGesamt(ae, b)) : NuEPGesamtComputed(lvQt, ae, b);
  }
  CalcNuInvoiceValue(m_abgrenzungNuSH, qt, ae, b, price, due ? ZRNumber(GetLeMengeNeu()) : ZRNumber());
}

ZRExtendedNumber ZRLVNUPosition::NuInvoiceValue(const OwnedQtTable& table, QT qt, AE ae, B b) const {
  // The award is checked again on reading, so a value stored earlier is no longer reported once
  // the award is withdrawn, even before the next calculation.
  if (!NuCalcIsReal(b) || !NuCalcAwarded(b)) return {};
  return table.Value(qt, ae, b);
}

ZRExtendedNumber ZRLVNUPosition::GetNuVorAbrechnung(int, unsigned char qt, AE ae, B b) {
  return NuInvoiceValue(m_nuVorAbrechnungSH, qt, ae, b);
}
ZRExtendedNumber ZRLVNUPosition::GetNuRechnungsWert(int, unsigned char qt, AE ae, B b) {
  return NuInvoiceValue(m_nuRechnungsWertSH, qt, ae, b);
}
ZRExtendedNumber ZRLVNUPosition::GetNuRechnungsWertAlt(int, unsigned char qt, AE ae, B b) {
  return NuInvoiceValue(m_nuRechnungsWertAltSH, qt, ae, b);
}
ZRExtendedNumber ZRLVNUPosition::GetAbgrenzungNU(int, unsigned char qt, AE ae, B b) {
  return NuInvoiceValue(m_abgrenzungNuSH, qt, ae, b);
}
// The table variants return the stored entries directly, without the check of the award that the
// single values go through. Null means nothing was stored for that quantity type.
ZRNuBieterTable* ZRLVNUPosition::GetNuVorAbrechnung(int, unsigned char qt) { return m_nuVorAbrechnungSH.Inner(qt); }
ZRNuBieterTable* ZRLVNUPosition::GetNuRechnungsWert(int, unsigned char qt) { return m_nuRechnungsWertSH.Inner(qt); }
ZRNuBieterTable* ZRLVNUPosition::GetNuRechnungsWertAlt(int, unsigned char qt) {
  return m_nuRechnungsWertAltSH.Inner(qt);
}
ZRNuBieterTable* ZRLVNUPosition::GetAbgrenzungNU(int, unsigned char qt) { return m_abgrenzungNuSH.Inner(qt); }

// ---- supplement sums -------------------------------------------------------------------------------------

void ZRLVNUPosition::SetSummeNt(int remove) {
  ZRLVNachtragItem* supplement = GetNachtragItem();
  ZRAnspruchsart* claim = GetAnspruchsArt();
  ZRLVNachUnternehmer* lv = NuLv();
  if (!supplement || !claim || !lv) return;
  ZRVergabeEinheit* active = lv->GetActiveVergabeEinheit();
  ZRVergabeBieter* award = active ? active->GetVergabeBieter() : nullptr;
  // Only the award bidder of the LV's active unit counts towards the supplement.
  if (!NuCalcAwarded(award)) return;
  const ZRExtendedNumber total = GetNuGP(1, lv->GetMengenTyp(), active, award);
  ZRCurrencyNumber gp;
  if (!total.IsEmpty())
    gp = theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(total, theCurrencyConversionManager.GetBOKeyKAW()));
  // Removal subtracts the total as it is stored now. It has to run before the position is
  // recalculated, otherwise a different amount is taken out than was added.
  if (remove && !gp.GetValue().IsEmpty()) gp = ZRCurrencyNumber(ZRNumber(0) - gp.GetValue(), gp.GetCurrency());
  // The same amount goes into all four maps, under the claim type of this position.
  for (ZRLVSummenMap* map : {supplement->GetSummenGPMap(), supplement->GetSummenGdVMap(),
                             supplement->GetSummenLEGdVMap(), supplement->GetSummenReEpMap()}) {
    const ZRCurrencyNumber* stored = map->FindValue(claim);
    const ZRCurrencyNumber sum =
        theCurrencyConversionManager.AddInVTW(stored ? *stored : ZRCurrencyNumber(), gp, 0);
    const ZRNumber value = sum.GetValue();
    // A sum that is empty, zero or negative is not kept. If 300 is stored and 300 is removed, the
    // claim type disappears from the map.
    if (value.IsEmpty() || value.IsZero() || value < ZRNumber(0)) map->RemoveKey(claim);
    else map->SetAt(claim, sum);
  }
}

// ---- lump-sum factor and award state ---------------------------------------------------------------------

bool ZRLVNUPosition::CalcEPfactorPauschaliertePos(AE ae, B b, ZRLVNUPosition*& lumpSum, ZRNumber& factor) {
  // A factor of 1 is the answer whenever none can be derived. Every path returns true, so the
  // caller recognises a position without a lump sum by the null pointer.
  factor = ZRNumber(1);
  lumpSum = korvel::FastCast<ZRLVNUPosition*>(GetPauschalPos(ae, b));
  if (!lumpSum) return true;
  ZRPtrArray<ZRLVNUPosition*> apportioned;
  lumpSum->GetAllPauschalPos(apportioned, ae, b);
  auto notNegative = [](ZRNumber v) { return v < ZRNumber(0) ? ZRNumber(0) : v; };
  ZRNumber sum;
  for (int i = 0; i < apportioned.GetSize(); ++i) {
    ZRLVNUPosition* p = apportioned.GetAt(i);
    if (!p) continue;
    const ZRNumber e = NuCalcKAW(p->GetNuEPGesamt(ae, b));
    // A single apportioned position without a price makes the sum incomplete, so the factor stays
    // 1 for all of them.
    if (e.IsEmpty()) return true;
    // A negative price counts as zero, so it does not reduce the sum and distort the factor. The
    // lump sum below is treated alike.
    const ZRNumber part = notNegative(e) * ZRNumber(p->GetVAMenge());
    sum = sum.IsEmpty() ? part : sum + part;
  }
  const ZRNumber l = NuCalcKAW(lumpSum->GetNuEPGesamt(ae, b));
  const ZRNumber total = l.IsEmpty() ? ZRNumber() : notNegative(l) * ZRNumber(lumpSum->GetVAMenge());
  // The factor scales the apportioned positions to the lump sum. For a lump sum of 1000 and
  // positions of 3 * 200 and 2 * 100, which make 800, it is 1.25.
  if (NuCalcUsable(total) && NuCalcUsable(sum)) factor = total / sum;
  return true;
}

int ZRLVNUPosition::GetNUVergabeStatus(ZRPtrArray<ZRVergabeEinheit*>& units, ZRArray<int>& partial) {
  // Both output arrays are parallel, so each change to one needs the same change to the other.
  units.RemoveAll();
  partial.RemoveAll();
  ZRPtrArray<ZRVergabeEinheit*> mine;
  GetNUVergabeEinheitenProItem(mine);
  for (int i = 0; i < mine.GetSize(); ++i) {
    ZRVergabeEinheit* unit = mine.GetAt(i);
    if (!unit) continue;
    const bool done = unit->IsVergabeDone(nullptr);
    const bool part = unit->IsTeilVergabe(nullptr);
    // A unit reported as both done and partial is treated as partial.
    if (done && !part) {
      // Fully awarded units go to the front, in reverse order, and partial ones to the end. With A
      // done, B partial and C done the result is C, A, B with the flags 0, 0, 1.
      units.AddHead(unit);
      partial.AddHead(0);
    } else if (part) {
      units.Add(unit);
      partial.Add(1);
    }
  }
  // Returns 0 as soon as one unit is awarded fully or partly, and 2 if there is none.
  return units.GetSize() > 0 ? 0 : 2;
}
