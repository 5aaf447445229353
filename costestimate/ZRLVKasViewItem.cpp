/*
 * Answers for one grid row by asking the cost line first and falling back to the row's own cost
 * type reference or an empty value when there is no line. Most writes pass one gate, MayWrite,
 * which joins the row's structural test with the service item's right to be changed, and then go
 * straight to the line. The number getters take a value from the line, then blank it or set its
 * status from sub-lines, non-text children, an active component and a missing unit. The control
 * sum is the one running state: it is reset, added to and subtracted from by the caller, then read
 * as a text.
 */
#include "costestimate/ZRLVKasViewItem.h"

#include <cmath>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_RUNTIME(ZRLVKasViewItem, ZRModelObject, nullptr)

namespace {

// The n-th (from 0) tab-separated field of a resource string; the default when
// the string is missing.
ZRString LoadTabField(unsigned id, const char* defaultText, int n) {
  // With the text "a<tab>b<tab>c" and n = 1, start moves to 2, the next tab is found at 3, and the
  // field is "b". A string with fewer than n tabs gives an empty field, not the default.
  ZRString text;
  text.LoadOrDefault(id, defaultText);
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t tab = text.find('\t', start);
    if (tab == ZRString::npos) return ZRString();
    start = tab + 1;
  }
  const std::size_t end = text.find('\t', start);
  // The last field has no tab behind it, so it runs to the end of the text.
  return ZRString(text.substr(start, end == ZRString::npos ? ZRString::npos : end - start));
}

// The comparison is exact and an empty number is not one: 1.0 matches, 1.0001 does not. The factor
// getters use it to leave a factor without effect blank.
bool IsExactlyOne(const ZRNumber& n) { return !n.IsEmpty() && n.ToDouble() == 1.0; }

}  // namespace

// The line, LV, table view and item are kept as plain pointers and not freed here, so they must
// outlive the row.
ZRLVKasViewItem::ZRLVKasViewItem(ZRLV* lv, ZRLVkasItemTableView* tableView, ZRLVKostenAnsatzItem* line,
                                 ZRKostenart* kostenart, ZRLVLeistungsItem* item, KasItemType type)
    : m_line(line), m_lv(lv), m_tableView(tableView), m_type(type), m_item(item) {
  m_kostenart = kostenart;
}

// ---- state ------------------------------------------------------------------------------

bool ZRLVKasViewItem::HasSubLines() const { return m_line && m_line->HasChilds(); }
bool ZRLVKasViewItem::HasNonTextChildren() const { return m_item && m_item->HasChildsIgnoringTextpos(); }
bool ZRLVKasViewItem::IsVorwertReferenced() const {
  return m_item && m_item->GetVorwert() && m_item->IsVorwertReferenced();
}
bool ZRLVKasViewItem::HasActiveComponent() const { return m_item && m_item->GetActiveComponent(); }
bool ZRLVKasViewItem::RefersToNuPosition() const { return m_line && m_line->IsNuPosRef(); }

bool ZRLVKasViewItem::IsVirtualKostenansatz() const {
  // This test must stay first, because the tests below use the item without asking again.
  if (!m_item) return true;
  if (!m_item->IsLVItemPosItem()) return true;
  if (m_item->HasChildsIgnoringTextpos()) return true;
  if (IsVorwertReferenced()) return true;
  if (m_item->IsZuschlag()) return true;
  return m_lv && m_lv->GetCurComponentContainer();
}

// True only with a line present, which is why the setters behind MayWrite use m_line without a
// null test of their own.
bool ZRLVKasViewItem::IsEditable() const { return m_line && !IsVirtualKostenansatz(); }

bool ZRLVKasViewItem::MayChange() const {
  // A row made without a service item is judged by the position its line hangs under. With neither
  // there is nothing to ask, and the change is allowed.
  ZRLVLeistungsItem* item = m_item ? m_item : (m_line ? m_line->GetPosition() : nullptr);
  if (!item) return true;
  return item->IsModifyAllowedGroupOrPosition() && item->IsModifyAllowed(0) != 0;
}

// ---- setters ------------------------------------------------------------------------------

void ZRLVKasViewItem::SetMenge(const ZRFormulaNumber& value) {
  if (MayWrite()) m_line->SetMenge(value, 1);
}

void ZRLVKasViewItem::SetAnsatz(const ZRFormulaCurrencyNumber& value) {
  if (MayWrite()) m_line->SetAnsatz(value, 0);
}

void ZRLVKasViewItem::SetFaktor(const ZRFormulaNumber& value) {
  if (MayWrite()) m_line->SetFaktor(value);
}

void ZRLVKasViewItem::SetFaktorType(unsigned char code) {
  if (MayWrite()) m_line->SetFaktorType(code);
}

void ZRLVKasViewItem::SetBedarfProEinheit(const ZRFormulaNumber& value) {
  if (MayWrite()) m_line->SetBedarfProEinheit(value);
}

// The line also sets its factor type when the recipe changes: to FAKTOR_F with a recipe, to
// FAKTOR_NONE without.
void ZRLVKasViewItem::SetRezept(ZRRezept* rezept) {
  if (MayWrite()) m_line->SetRezept(rezept);
}

// A line that refers to a NU position takes no award value here; GetVergabe shows none for it
// either.
void ZRLVKasViewItem::SetVergabe(const ZRFormulaCurrencyNumber& value) {
  if (MayWrite() && !RefersToNuPosition()) m_line->SetVergabe(value);
}

void ZRLVKasViewItem::SetGrenzwertDerVergabe(const ZRFormulaCurrencyNumber& value) {
  if (!MayWrite() || RefersToNuPosition()) return;
  // Example: with GetErsteAK() set, entering 0 on a row whose GetWert() is 250 stores 250 in the
  // KAW currency. Without it, the 0 goes to the line as entered. On a TYPE_EIGENANTEIL row
  // GetWert() is the own share, so that share becomes the limit.
  if ((value.IsEmpty() || value.GetValue().IsZero()) && m_lv && m_lv->GetErsteAK()) {
    const ZRCurrencyNumber own(GetWert(), theCurrencyConversionManager.GetBOKeyKAW());
    m_line->SetGrenzwertDerVergabe(own, 1, false);
    return;
  }
  m_line->SetGrenzwertDerVergabe(value, 1, false);
}

void ZRLVKasViewItem::SetKostenart(ZRKostenart* kostenart) {
  m_kostenart = kostenart;
  // The 1 makes the line drop its recipe when it gets a different, non-null cost type; setting the
  // same one again changes nothing. If this write is refused, GetKostenart still answers the
  // line's cost type where it has one, not the new reference.
  if (MayWrite()) m_line->SetKostenArt(kostenart, 1);
}

// Asks only for a line and the right to change, not for IsEditable, so the key also reaches the
// line of a virtual row. SetBASKey and SetBAS go by the same test.
void ZRLVKasViewItem::SetKostenartKey(const ZRString& key) {
  if (m_line && MayChange()) m_line->SetKostenartKey(key);
}

void ZRLVKasViewItem::SetBASKey(const ZRString& key) {
  if (m_line && MayChange()) m_line->SetBASKey(key);
}

void ZRLVKasViewItem::SetBAS(ZRStundenart* stundenart) {
  if (!m_line || !MayChange()) return;
  m_line->SetBAS(stundenart);
  // The need per unit is emptied along with the hour type. This goes through the setter and so
  // through MayWrite, which is stricter than the test above.
  if (!stundenart) SetBedarfProEinheit(ZRFormulaNumber());
}

// ---- texts and objects ------------------------------------------------------------------

ZRKostenart* ZRLVKasViewItem::GetKostenart() const {
  // The line's cost type wins. The row's own reference answers when there is no line, or when the
  // line names none or its reference cannot be loaded.
  if (m_line && m_line->GetKostenArt()) return m_line->GetKostenArt();
  return m_kostenart.Get();
}

ZRString ZRLVKasViewItem::GetKAS() const {
  if (m_line) return m_line->GetKAS();
  ZRKostenart* k = m_kostenart.Get();
  // Comes before the sum test, so a sum row without a cost type shows nothing rather than the sum
  // label.
  if (!k) return ZRString();
  if (m_type == TYPE_SUMME) return LoadTabField(4801, "", 0);
  return k->GetKas();
}

ZRString ZRLVKasViewItem::GetKurzBez() const {
  if (m_line) {
    if (m_tableView && m_lv) {
      // The LV's name for the cost type goes before the line's own short text, but only for a row
      // shown in a table view; an empty name falls through to the line.
      ZRString name = m_lv->GetKostenartenBezAt(m_line);
      if (!name.empty()) return name;
    }
    return m_line->GetKurzBez();
  }
  ZRKostenart* k = m_kostenart.Get();
  return k ? k->GetKurzBez() : ZRString();
}

ZRString ZRLVKasViewItem::GetBezeichnung() const {
  if (m_line) return m_line->GetBezeichnung();
  ZRKostenart* k = m_kostenart.Get();
  return k ? k->GetBezeichnung() : ZRString();
}

ZRString ZRLVKasViewItem::GetInfo() const {
  ZRKostenart* k = GetKostenart();
  // A sum row may hold a cost type, yet its note, material number and WhWd text stay blank, here
  // and in the two getters below.
  return k && m_type != TYPE_SUMME ? k->GetNotiz() : ZRString();
}

ZRString ZRLVKasViewItem::GetMatNr() const {
  ZRKostenart* k = GetKostenart();
  return k && m_type != TYPE_SUMME ? k->GetMatNr() : ZRString();
}

ZRString ZRLVKasViewItem::GetWhWdString() const {
  ZRKostenart* k = GetKostenart();
  return k && m_type != TYPE_SUMME ? k->GetWhWdString() : ZRString();
}

ZRString ZRLVKasViewItem::GetBemerkung() const { return m_line ? m_line->GetBemerkung() : ZRString(); }
ZRString ZRLVKasViewItem::GetEkId() const { return m_line ? m_line->GetEkId() : ZRString(); }
ZRString ZRLVKasViewItem::GetNuPosRefOrdnungszahl() const {
  return m_line ? m_line->GetNuPosRefOrdnungszahl() : ZRString();
}
ZRString ZRLVKasViewItem::GetKostenartKey() const { return m_line ? m_line->GetKostenartKey() : ZRString(); }
ZRString ZRLVKasViewItem::GetBASKey() const { return m_line ? m_line->GetBASKey() : ZRString(); }

ZRString ZRLVKasViewItem::GetWeitergabeStatusString() const {
  // A virtual row shows no status even when a line stands behind it.
  if (!m_line || IsVirtualKostenansatz()) return ZRString();
  return m_line->GetWeitergabeStatusString();
}

ZRString ZRLVKasViewItem::GetNuInfoString() const {
  return m_item && m_line ? m_line->GetNuInfo() : ZRString();
}

ZRRezept* ZRLVKasViewItem::GetRezept() const { return m_line ? m_line->GetRezept() : nullptr; }
ZRStundenart* ZRLVKasViewItem::GetBAS() const { return m_line ? m_line->GetBAS() : nullptr; }
// The line also counts a stored id or a recipe, so this can be 1 while GetKostenart returns null.
// The row's own reference does not count.
int ZRLVKasViewItem::HasKostenart() const { return m_line ? m_line->HasKostenart() : 0; }
int ZRLVKasViewItem::HasBAS() const { return m_line ? m_line->HasBAS() : 0; }

ZRUnit* ZRLVKasViewItem::GetEinheit() const {
  ZRKostenart* k = GetKostenart();
  return k ? k->GetEinh() : nullptr;
}

// More than a display text: GetMenge and GetAnsatz blank an aggregated row when this is empty.
ZRString ZRLVKasViewItem::GetEinheitBez() const {
  ZRUnit* unit = GetEinheit();
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRLVKasViewItem::GetBasEinheitBez() const {
  ZRStundenart* h = GetBAS();
  ZRUnit* unit = h ? h->GetEinh() : nullptr;
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRLVKasViewItem::GetBasBez() const {
  ZRStundenart* h = GetBAS();
  return h ? h->GetBezeichnung() : ZRString();
}

unsigned char ZRLVKasViewItem::GetFaktorType() const { return IsEditable() ? m_line->GetFaktorType() : ' '; }

// ---- numbers ------------------------------------------------------------------------------

ZRFormulaExtendedNumber ZRLVKasViewItem::GetMenge() const {
  ZRFormulaExtendedNumber out;
  out.SetStatus(ZRStatusOwn);
  const bool sub = HasSubLines();
  const bool nonText = HasNonTextChildren();
  if (m_line) {
    ZRKostenart* ref = m_kostenart.Get();
    // A line with sub-lines shows a quantity only for an hour cost type or when it has an
    // own-share quantity. Otherwise the number stays empty and is marked so below.
    const bool takes =
        (ref && ref->IsStundenkostenart()) || !sub || !m_line->GetEigenanteilMenge().IsEmpty();
    if (takes) {
      // Only the own share is shown where sub-lines meet other children or a referenced previous
      // value; a sum row still shows the full quantity.
      if ((nonText || IsVorwertReferenced()) && sub && m_type != TYPE_SUMME) {
        out = m_line->GetEigenanteilMenge();
      } else {
        out = m_line->GetMenge();
      }
      if ((m_item->IsLVItemPosItem() || m_item->IsLVItemGroup()) && nonText) out.SetStatus(ZRStatusDerived);
    }
  }
  const bool aggregate = sub || nonText || HasActiveComponent();
  // A formula without a result is kept, so that it stays visible. An aggregated row without a unit
  // loses even a filled quantity: 5 on a line with sub-lines and no unit becomes empty.
  if ((out.IsEmpty() && !out.HasFormula()) || (aggregate && GetEinheitBez().empty())) {
    out = ZRFormulaExtendedNumber();
    out.SetStatus(ZRStatusEmpty);
  }
  return out;
}

ZRFormulaExtendedCurrencyNumber ZRLVKasViewItem::GetAnsatz() const {
  ZRFormulaExtendedCurrencyNumber out;
  out.SetStatus(ZRStatusOwn);
  ZRKostenart* ref = m_kostenart.Get();
  const bool sub = HasSubLines();
  const bool nonText = HasNonTextChildren();
  const bool component = HasActiveComponent();
  // The second half may use m_line: it is reached with no cost type only when a line exists.
  const bool skip = (!ref && !m_line) || (!ref && sub && m_line->GetEigenanteil().IsEmpty());
  if (!skip) {
    if (m_line) {
      // A line with sub-lines gives no rate of its own, so the number stays empty.
      if (!sub) out = m_line->GetAnsatz();
    } else {
      // Without a line the cost type's own costs are shown. It cannot be null here, since a row
      // with neither was skipped above.
      out = ZRFormulaCurrencyNumber(ref->GetKosten());
      out.SetStatus(ZRStatusReferenced);
    }
    // Non-text children take precedence over an active component when both are present.
    if (nonText) {
      out.SetStatus(ZRStatusDerived);
    } else if (component) {
      out.SetStatus(ZRStatusReferenced);
    }
  }
  if ((sub || nonText || component) && GetEinheitBez().empty()) {
    // The currency is saved first, because the fresh value would lose it and a blanked rate still
    // has to carry its currency.
    const ZRString code = out.GetCurrency();
    out = ZRFormulaExtendedCurrencyNumber();
    out.SetCurrency(code);
    out.SetStatus(ZRStatusEmpty);
  }
  return out;
}

ZRExtendedCurrencyNumber ZRLVKasViewItem::GetAnsatzKAW() const {
  const ZRFormulaExtendedCurrencyNumber rate = GetAnsatz();
  ZRExtendedCurrencyNumber out(theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(rate)));
  // Only the empty status passes through; an own or referenced rate becomes derived once
  // converted.
  out.SetStatus(rate.GetRawStatus() == ZRStatusEmpty ? ZRStatusEmpty : ZRStatusDerived);
  return out;
}

ZRExtendedNumber ZRLVKasViewItem::GetWert() const {
  ZRExtendedNumber out;
  if (m_line) out = m_type == TYPE_EIGENANTEIL ? m_line->GetEigenanteil() : m_line->GetWert();
  out.SetStatus(out.IsEmpty() ? ZRStatusEmpty : ZRStatusDerived);
  return out;
}

ZRFormulaExtendedNumber ZRLVKasViewItem::GetFaktor() const {
  // Sub-lines hide the factor even on an editable row.
  if (IsEditable() && !m_line->HasChilds()) return m_line->GetFaktor();
  ZRFormulaExtendedNumber out;
  out.SetStatus(ZRStatusEmpty);
  return out;
}

ZRFormulaExtendedNumber ZRLVKasViewItem::GetVergabeFaktorAngebot() const {
  ZRFormulaExtendedNumber out;
  out.SetStatus(ZRStatusOwn);
  if (!m_line) return out;
  out = m_line->GetVergabeFaktorAngebot();
  // A factor of 1 is shown as blank, while 0.95 stays as the line gave it.
  if (IsExactlyOne(out)) {
    out = ZRFormulaExtendedNumber();
    out.SetStatus(ZRStatusEmpty);
  }
  return out;
}

ZRExtendedNumber ZRLVKasViewItem::GetKF() const {
  ZRExtendedNumber out;
  out.SetStatus(ZRStatusEmpty);
  // No value for a line that refers to a NU position; a factor of exactly 1 is left out below in
  // the same way.
  if (!m_line || RefersToNuPosition()) return out;
  const ZRNumber kf = m_line->GetKF();
  if (IsExactlyOne(kf)) return out;
  out = kf;
  out.SetStatus(ZRStatusDerived);
  return out;
}

ZRExtendedNumber ZRLVKasViewItem::GetVergabeFaktorAuftrag() const {
  ZRExtendedNumber out;
  out.SetStatus(ZRStatusDerived);
  if (!m_line || RefersToNuPosition()) return out;
  const ZRNumber factor = m_line->GetVergabeFaktorAuftrag();
  if (IsExactlyOne(factor)) {
    out.SetStatus(ZRStatusEmpty);
    return out;
  }
  out = factor;
  return out;
}

ZRFormulaExtendedCurrencyNumber ZRLVKasViewItem::GetGrenzwertDerVergabe(bool ignoreNuRef) const {
  ZRFormulaExtendedCurrencyNumber out;
  // A caller passing false also gets the limit of a line that refers to a NU position; the setter
  // still refuses to change it.
  if (!m_line || (ignoreNuRef && RefersToNuPosition())) return out;
  out = m_line->GetGrenzwertDerVergabe();
  return out;
}

ZRCurrencyNumber ZRLVKasViewItem::GetGdVinKAW(bool ignoreNuRef) const {
  // Same test as in GetGrenzwertDerVergabe, made first so that a row without a limit is not sent
  // through the conversion.
  if (!m_line || (ignoreNuRef && RefersToNuPosition())) return ZRCurrencyNumber();
  return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(GetGrenzwertDerVergabe(ignoreNuRef)));
}

ZRFormulaExtendedCurrencyNumber ZRLVKasViewItem::GetVergabe() const {
  ZRFormulaExtendedCurrencyNumber out;
  if (m_line && !RefersToNuPosition()) out = m_line->GetVergabe();
  return out;
}

ZRExtendedCurrencyNumber ZRLVKasViewItem::GetVergabeKAW() const {
  ZRExtendedCurrencyNumber out;
  if (m_line && !RefersToNuPosition()) out = m_line->GetVergabeKAW();
  return out;
}

ZRFormulaExtendedNumber ZRLVKasViewItem::GetBedarfProEinheit() const {
  if (m_line) return m_line->GetBedarfProEinheit();
  return ZRFormulaExtendedNumber();
}

ZRExtendedNumber ZRLVKasViewItem::GetVkWert() const {
  if (m_line) return m_line->GetVkWert();
  return ZRExtendedNumber();
}

ZRExtendedNumber ZRLVKasViewItem::GetMontMin() const {
  ZRExtendedNumber out;
  ZRKostenart* k = GetKostenart();
  if (!k || !k->IsStundenkostenart()) {
    out.SetStatus(ZRStatusEmpty);
    return out;
  }
  const ZRFormulaExtendedNumber quantity = GetMenge();
  // Turns hours into minutes: 1.5 gives 90. The status is copied from the quantity, so a quantity
  // blanked by GetMenge stays marked empty here.
  out = ZRNumber::MultiplyInto(quantity, ZRNumber(60));
  out.SetStatus(quantity.GetRawStatus());
  return out;
}

// ---- control sum ---------------------------------------------------------------------------

void ZRLVKasViewItem::AddToKontrollSumGrenzWert(const ZRCurrencyNumber& value) {
  // The sum runs on across calls, so ResetKontrollSumGrenzWert has to come before a new round of
  // adding and subtracting.
  m_kontrollSum = theCurrencyConversionManager.AddInKAW(m_kontrollSum, value, 0);
}

void ZRLVKasViewItem::SubToKontrollSumGrenzWert(const ZRCurrencyNumber& value) {
  // The value is negated in its own currency and then added like any other: 40 goes in as -40 of
  // the same currency.
  const ZRCurrencyNumber negative(ZRNumber::MultiplyInto(value.GetValue(), ZRNumber(-1)), value.GetCurrency());
  m_kontrollSum = theCurrencyConversionManager.AddInKAW(m_kontrollSum, negative, 0);
}

ZRString ZRLVKasViewItem::GetSummenErrorText() const {
  const ZRNumber& sum = m_kontrollSum.GetValue();
  // The empty test precedes any conversion to double. Remainders up to 1e-7, as floating-point
  // adding can leave, count as balanced.
  if (sum.IsEmpty() || sum.IsZero() || std::fabs(sum.ToDouble()) <= 1e-7) return ZRString();
  // The sign picks the text: 0.01 loads 16973, -0.01 loads 17221.
  return LoadResourceString(sum.ToDouble() > 0 ? 16973 : 17221);
}
