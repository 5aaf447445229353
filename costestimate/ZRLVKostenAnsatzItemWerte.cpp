// Values of a cost-estimate line: quantity, rate, factor and need per unit
// with their fallbacks to base data, cost type and recipe, their setters, the
// formulas, the quantity of a group line and the line's value.

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "positions/ZRLVParameter.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRNumberGuard.h"

namespace {

ZRFormulaExtendedNumber WithStatus(const ZRFormulaNumber& v, std::uint8_t status) {
  ZRFormulaExtendedNumber r(v);
  r.SetStatus(status);
  return r;
}

// A missing LV counts as unfiltered.
bool IsFiltered(ZRLV* lv) { return lv && lv->IsFiltered(); }

// A number as a copy of a formula number holds it: an infinite or empty
// value becomes the empty number.
ZRNumber AsCopied(const ZRNumber& v) { return v.IsValid() ? v : ZRNumber(); }

}  // namespace

// The record's quantity field holds the amount. An invalid currency code is replaced by that of
// the calculation currency; the number itself is not converted.
ZRCurrencyNumber ZRLVKostenAnsatzItem::RecordAmount(ZRLVBasisdatenIpd* record) {
  const ZRString code = record->GetWaehrungStr();
  const ZRString& use = theCurrencyConversionManager.IsValidBOCurrency(code) ? code
                                                                             : theCurrencyConversionManager.GetBOKeyKAW();
  return ZRCurrencyNumber(static_cast<const ZRNumber&>(record->GetMenge()), use);
}

// ---- getters ------------------------------------------------------------------------------

ZRFormulaExtendedNumber ZRLVKostenAnsatzItem::GetMenge() const {
  // A formula counts as an own quantity even while its result is empty, so the base-data reference
  // is not consulted then. The status tells callers whether the value is own, referenced or
  // missing.
  if (m_menge.IsEmpty() && !m_menge.HasFormula()) {
    if (m_extras->m_basisdatenMengenReferenz.IsEmpty()) return WithStatus(m_menge, ZRStatusEmpty);
    // The lookup through the position is not const, hence the cast; it is made on behalf of a
    // read.
    auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
    return WithStatus(ZRFormulaNumber(self->GetBasisdatenMenge(m_extras->m_basisdatenMengenReferenz)),
                      ZRStatusReferenced);
  }
  return WithStatus(m_menge, ZRStatusOwn);
}

// Gives the number of GetMenge without building the status. The condition for an own quantity must
// stay the same in both, or the two would disagree.
ZRNumber ZRLVKostenAnsatzItem::GetMengeValue() const {
  if (m_menge.IsEmpty() && !m_menge.HasFormula()) return ZRNumber(GetMenge());
  // Reading the member directly bypasses the copy that would turn an invalid number into an empty
  // one, so AsCopied does it here.
  return AsCopied(m_menge);
}

namespace {

// A rate without currency code is in the calculation currency: it is read
// with that code, so that it counts wherever amounts go by currency.
template <class T>
void CodeOrKAW(T& rate) {
  // An empty rate gets no code, so it stays recognisable as missing.
  if (!rate.GetValue().IsEmpty() && rate.GetCurrency().IsEmpty())
    rate.SetCurrency(theCurrencyConversionManager.GetBOKeyKAW());
}

}  // namespace

// The plain amount behind GetAnsatz: an own rate is read directly, the fallbacks go through
// GetAnsatz. Both paths then pass CodeOrKAW.
ZRCurrencyNumber ZRLVKostenAnsatzItem::GetAnsatzValue() const {
  ZRCurrencyNumber value;
  if (const ZRFormulaCurrencyNumber* own = GetOwnAnsatz()) {
    value = ZRCurrencyNumber(AsCopied(own->GetValue()), own->GetCurrency());
  } else {
    const ZRFormulaExtendedCurrencyNumber r = GetAnsatz();
    value = ZRCurrencyNumber(r.GetValue(), r.GetCurrency());
  }
  CodeOrKAW(value);
  return value;
}

ZRNumber ZRLVKostenAnsatzItem::GetFaktorValue(bool& hasFormula) const {
  // Groups and lines without an own factor need the rules of GetFaktor; the rest can be read
  // directly. The output flag is set on both paths.
  if ((m_faktor.IsEmpty() && !m_faktor.HasFormula()) || HasChilds()) {
    const ZRFormulaExtendedNumber f = GetFaktor();
    hasFormula = f.HasFormula();
    return ZRNumber(f);
  }
  hasFormula = m_faktor.HasFormula();
  return AsCopied(m_faktor);
}

ZRFormulaExtendedCurrencyNumber ZRLVKostenAnsatzItem::GetAnsatz() const {
  ZRFormulaExtendedCurrencyNumber r(m_ansatz);
  r.SetStatus(ZRStatusOwn);
  // An own rate, a formula or being a group ends the search here, so groups do not pick up a rate
  // from base data, cost type or recipe.
  if (!m_ansatz.IsEmpty() || m_ansatz.HasFormula() || HasChilds()) {
    CodeOrKAW(r);
    return r;
  }
  auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
  ZRLVBasisdatenIpd* record =
      m_extras->m_basisdatenKostenEinhReferenz.IsEmpty()
          ? nullptr
          : self->GetBasisdatenReferenz(m_extras->m_basisdatenKostenEinhReferenz);
  // A base-data record takes precedence over the cost type. If the reference finds no record, the
  // cost type still supplies the rate.
  if (record) {
    r = RecordAmount(record);
    r.SetStatus(ZRStatusReferenced);
  } else if (ZRKostenart* k = GetKostenArt()) {
    r = k->GetKosten();
    CodeOrKAW(r);
    r.SetStatus(ZRStatusReferenced);
  }
  // Stands outside the chain above on purpose of order: a recipe replaces whatever base data or
  // cost type supplied.
  if (ZRRezept* rezept = GetRezept()) {
    ZRNumber cost;
    rezept->GetKosten(cost);
    r = theCurrencyConversionManager.ConvertToKAW(cost);
    r.SetStatus(ZRStatusReferenced);
  }
  return r;
}

ZRExtendedCurrencyNumber ZRLVKostenAnsatzItem::GetAnsatzKAW() const {
  ZRExtendedCurrencyNumber r(theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(GetAnsatz())));
  r.SetStatus(8);
  return r;
}

ZRFormulaExtendedNumber ZRLVKostenAnsatzItem::GetFaktor() const {
  // Without an own factor the base-data reference comes first, then the factor of the cost type,
  // then an empty one.
  if (m_faktor.IsEmpty() && !m_faktor.HasFormula()) {
    auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
    if (!m_extras->m_basisdatenKLFReferenz.IsEmpty())
      return WithStatus(ZRFormulaNumber(self->GetBasisdatenMenge(m_extras->m_basisdatenKLFReferenz)),
                        ZRStatusReferenced);
    if (ZRKostenart* k = GetKostenArt()) return WithStatus(k->GetKFL(), ZRStatusReferenced);
    return WithStatus(ZRFormulaNumber(), ZRStatusDefault);
  }
  // Reached only with an own factor, which a group does not hand out.
  if (HasChilds()) return WithStatus(ZRFormulaNumber(), ZRStatusDefault);
  return WithStatus(m_faktor, ZRStatusDefault);
}

unsigned char ZRLVKostenAnsatzItem::GetFaktorType() const {
  // The line's own type wins. Without one the cost type decides between F and L, and without a
  // cost type the answer stays FAKTOR_NONE.
  if (m_faktorType == FAKTOR_NONE)
    if (ZRKostenart* k = GetKostenArt()) return k->IsFaktor() ? FAKTOR_F : FAKTOR_L;
  return m_faktorType;
}

int ZRLVKostenAnsatzItem::IsFaktorReferenced() const {
  return m_faktorType == FAKTOR_NONE && GetKostenArt() ? 1 : 0;
}

ZRFormulaExtendedNumber ZRLVKostenAnsatzItem::GetBedarfProEinheit() const {
  return WithStatus(m_hour->m_bedarfProEinheit, ZRStatusDefault);
}

ZRExtendedNumber ZRLVKostenAnsatzItem::GetVkWert() const {
  ZRExtendedNumber r(theCurrencyConversionManager.ConvertToKAW(m_extras->m_vkWert).GetValue());
  r.SetStatus(ZRStatusOwn);
  return r;
}

// Base data hang on the position, so a line without one finds nothing. The lookups below follow
// the same rule with an empty number.
ZRLVBasisdatenIpd* ZRLVKostenAnsatzItem::GetBasisdatenReferenz(const ZRNumber& n) {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetBasisdatenReferenz(n) : nullptr;
}

ZRNumber ZRLVKostenAnsatzItem::GetBasisdatenMenge(const ZRNumber& n) {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetBasisdatenMenge(n) : ZRNumber();
}

ZRNumber ZRLVKostenAnsatzItem::GetParamValue(const ZRString& name) {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetParamValue(name) : ZRNumber();
}

ZRNumber ZRLVKostenAnsatzItem::GetAbsVAMenge() {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetAbsVAMenge() : ZRNumber();
}

// ---- setters ------------------------------------------------------------------------------

void ZRLVKostenAnsatzItem::SetMenge(const ZRFormulaNumber& q, int markModified) {
  korvel::RequireCalculable(q, "line quantity", "ZRLVKostenAnsatzItem", "SetMenge");
  if (q == m_menge) return;
  m_menge = q;
  // With 0 the caller can change the quantity without marking the line modified.
  if (markModified) SetModified(1);
}

void ZRLVKostenAnsatzItem::SetAnsatz(const ZRFormulaCurrencyNumber& r, int asWage) {
  korvel::RequireCalculable(r.GetValue(), "line rate", "ZRLVKostenAnsatzItem", "SetAnsatz");
  // On a recipe line the write is silently dropped, since GetAnsatz would answer with the recipe's
  // cost anyway.
  if (GetRezept()) return;
  // An equal rate does not return early as in the other setters: with asWage the same number is a
  // total and may still change the quantity.
  if (r != m_ansatz) SetModified(1);
  if (asWage) {
    SetLohnToAnsatz(ZRCurrencyNumber(r.GetValue(), r.GetCurrency()));
    return;
  }
  m_ansatz = r;
}

void ZRLVKostenAnsatzItem::SetFaktor(const ZRFormulaNumber& f) {
  korvel::RequireCalculable(f, "line factor", "ZRLVKostenAnsatzItem", "SetFaktor");
  if (f == m_faktor) return;
  m_faktor = f;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetFaktorType(unsigned char code) {
  if (code == m_faktorType) return;
  m_faktorType = code;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetBedarfProEinheit(const ZRFormulaNumber& b) {
  korvel::RequireCalculable(b, "line requirement per unit", "ZRLVKostenAnsatzItem", "SetBedarfProEinheit");
  if (b == m_hour->m_bedarfProEinheit) return;
  m_hour.Edit().m_bedarfProEinheit = b;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetVkWert(const ZRCurrencyNumber& v) {
  if (v == m_extras->m_vkWert) return;
  m_extras.Edit().m_vkWert = v;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetVkWert(const ZRNumber& v) { SetVkWert(theCurrencyConversionManager.ConvertToKAW(v)); }

// Splits a total into quantity and rate so that their product gives the wage. The own quantity is
// tested, not a referenced one.
void ZRLVKostenAnsatzItem::SetLohnToAnsatz(const ZRCurrencyNumber& wage) {
  const ZRNumber q = m_menge;
  if (wage.IsEmpty()) {
    m_ansatz = wage;
  } else if (q.IsEmpty()) {
    ZRKostenart* k = GetKostenArt();
    const ZRFormulaCurrencyNumber c = k ? k->GetKosten() : ZRFormulaCurrencyNumber();
    // Without a rate from the cost type the wage becomes the rate of a quantity of 1.
    if (!k || c.IsEmpty()) {
      m_menge = ZRNumber(1);
      m_ansatz = wage;
    } else if (c.GetValue().IsZero()) {
      // A cost type rate of zero cannot be a divisor, so the wage is kept as the rate and the
      // quantity is set to 0.
      m_ansatz = wage;
      m_menge = ZRNumber(0);
    } else {
      // Both amounts are converted first, as a quotient across currencies would be meaningless. A
      // wage of 120 at a cost type rate of 40 gives a quantity of 3; the line's own rate member is
      // not touched.
      const ZRNumber w = theCurrencyConversionManager.ConvertToKAW(wage).GetValue();
      const ZRNumber r = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(c)).GetValue();
      m_menge = w / r;
    }
  } else {
    // A quantity of zero is raised to 1 before it serves as divisor. Otherwise the quantity is
    // kept: 120 at a quantity of 3 gives a rate of 40 in the wage's currency.
    if (q.IsZero()) m_menge = ZRNumber(1);
    m_ansatz = ZRCurrencyNumber(wage.GetValue() / static_cast<const ZRNumber&>(m_menge), wage.GetCurrency());
  }
  SetModified(1);
}

// ---- formulas -------------------------------------------------------------------------------

void ZRLVKostenAnsatzItem::RecalcFormulas() {
  // A group only passes the call on to its children and leaves its own formulas unevaluated.
  if (HasChilds()) {
    for (int i = 0; i < GetNumChilds(); ++i)
      if (ZRLVItem* child = GetChildItemAt(i)) child->RecalcFormulas();
    return;
  }
  // Symbols are resolved with this line as context; the cast passes the pointer as the base class
  // that declares the callback.
  m_menge.Evaluate(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
  m_ansatz.Evaluate(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
  m_faktor.Evaluate(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
}

void ZRLVKostenAnsatzItem::RecalcMenge() {
  if (!m_menge.HasFormula()) return;
  // The old number is copied before the evaluation overwrites it, so the line is marked modified
  // only if the result changed. RecalcKLF works the same way.
  const ZRNumber before = m_menge;
  m_menge.Evaluate();
  if (!(before == static_cast<const ZRNumber&>(m_menge))) SetModified(1);
}

void ZRLVKostenAnsatzItem::RecalcKLF() {
  if (!m_faktor.HasFormula()) return;
  const ZRNumber before = m_faktor;
  m_faktor.Evaluate();
  if (!(before == static_cast<const ZRNumber&>(m_faktor))) SetModified(1);
}

void ZRLVKostenAnsatzItem::RecalcAnsatz() {
  if (!m_ansatz.HasFormula()) return;
  // The copy includes the currency, so a changed currency also counts as a modification.
  const ZRCurrencyNumber before = m_ansatz;
  m_ansatz.Evaluate();
  if (before != static_cast<const ZRCurrencyNumber&>(m_ansatz)) SetModified(1);
}

void ZRLVKostenAnsatzItem::SetParamToValue() {
  bool changed = FormulaSetParamToValue(m_menge, this);
  // The call stands left of the || so that it runs even if an earlier one reported a change; the
  // other way round, rate and factor would be skipped.
  changed = FormulaSetParamToValue(m_ansatz, this) || changed;
  changed = FormulaSetParamToValue(m_faktor, this) || changed;
  if (changed) SetModified(1);
}

// ---- calculation -----------------------------------------------------------------------------

ZRNumber ZRLVKostenAnsatzItem::CalcGewichteteMenge(ZRLVKostenAnsatzItem* line) {
  if (!line) return {};
  ZRNumber q = line->GetMenge();
  // Type F leaves the quantity unweighted, and an empty one stays empty. For the other types it is
  // divided by the factor: 6 with a factor of 2 counts as 3.
  if (line->GetFaktorType() == FAKTOR_F) return q;
  if (q.IsEmpty()) q = ZRNumber(0);
  ZRNumber f = line->GetFaktor();
  if (f.IsEmpty()) f = ZRNumber(1);
  // A factor of zero gives an empty result instead of a division; the sum in CalcMenge passes over
  // it.
  if (f.IsZero()) return {};
  return q / f;
}

void ZRLVKostenAnsatzItem::CalcMenge(ZRLVCalculations*) {
  if (!HasChilds()) return;
  // Set before the cost type is tested, so a group without one ends with 0 and not with an old
  // sum.
  m_menge = ZRNumber(0);
  ZRKostenart* k = GetKostenArt();
  if (!k) return;
  const bool hours = k->IsStundenkostenart() != 0;
  const bool filtered = IsFiltered(GetLv(0));
  ZRNumber sum(0);
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(GetChildItemAt(i));
    if (!child || !child->HasKostenart()) continue;
    // In an hours group other children, such as material, must not be added to hours.
    if (hours && !child->IsStundenkostenart()) continue;
    if (filtered && !child->IsInFilterForCalculation()) continue;
    // Reads the child's quantity as it stands and does not descend, so child groups need their own
    // CalcMenge first.
    sum = SumIgnoringEmpty(sum, CalcGewichteteMenge(child));
  }
  m_menge = sum;
}

ZRExtendedNumber ZRLVKostenAnsatzItem::CalcWert(ZRLVCalculations* calc, unsigned char qt,
                                                ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>& sums,
                                                ZRSmallHash<ZRLVKostenartKey, ZRSmallHash<long, ZRNumber>*>* periodSums,
                                                int perCurrency) {
  // Clearing first means that a line without a calculator, or with no child that counts, ends up
  // empty instead of keeping its last value.
  m_calcWert = ZRNumber();
  // A childless line with a cost type is valued by the calculator; groups and lines without a cost
  // type add up their children.
  if (!HasChilds() && HasKostenart()) {
    if (calc) m_calcWert = calc->CalcWert(this, qt, sums, periodSums, perCurrency);
  } else {
    const bool filtered = IsFiltered(GetLv(0));
    for (int i = 0; i < GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(GetChildItemAt(i));
      if (!child) continue;
      if (filtered && !child->IsInFilterForCalculation()) continue;
      if (!child->HasKostenart()) continue;
      // The recursion hands the same sums down, so the lines below a group reach the same
      // collections. The children are called with perCurrency 0, whatever this call received.
      m_calcWert = SumIgnoringEmpty(m_calcWert, child->CalcWert(calc, qt, sums, periodSums, 0));
    }
  }
  ZRExtendedNumber r(m_calcWert);
  r.SetStatus(ZRStatusDefault);
  return r;
}
