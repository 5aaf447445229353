// The service item's cost trees, the links of subcontractor positions to it
// and its derived prices and factors.

#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "lv/ZRScopeExit.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

// ---- links of subcontractor positions ---------------------------------------------------------

void ZRLVLeistungsItem::AddZuordnung(ZRLVNuPosItemZuordnung* link) {
  // A null link or one already in the list changes nothing. Edit() is called only when a link is
  // really added, so the search itself just reads.
  if (!link) return;
  const ZRPtrArray<ZRLVNuPosItemZuordnung*>& own = m_lists->nuLinks;
  for (int i = 0; i < own.GetSize(); ++i)
    if (own.GetAt(i) == link) return;
  m_lists.Edit().nuLinks.Add(link);
}

void ZRLVLeistungsItem::RemoveZuordnung(ZRLVNuPosItemZuordnung* link) {
  // An item without lists has nothing to remove, and leaving here keeps Edit() from being called
  // for it.
  if (!m_lists.Exists()) return;
  ZRPtrArray<ZRLVNuPosItemZuordnung*>& own = m_lists.Edit().nuLinks;
  // Counting down keeps the indexes still to be visited valid when RemoveAt closes a gap.
  for (int i = own.GetSize() - 1; i >= 0; --i)
    if (own.GetAt(i) == link) own.RemoveAt(i);
}

void ZRLVLeistungsItem::GetZuordnungsArray(ZRPtrArray<ZRLVNuPosItemZuordnung*>& links, ZRLVItem*, ZRLV*) {
  // The links stored for the LV's items are known before the first answer.
  ZRLVNuPosItemZuordnung::GatherStored(GetLv(0));
  // The links are appended, so what the caller already had in the array stays in front.
  links.Append(m_lists->nuLinks);
}

// ---- derived prices and factors -----------------------------------------------------------------

ZRExtendedNumber ZRLVLeistungsItem::GetEKTGesamtSum(int index, MengenTyp qt) {
  ZRExtendedNumber e = GetEKTSum(index, qt);
  // For an item that is no position item the sum is returned as it is. Otherwise it is taken as a
  // value per unit and multiplied by the quantity: 12.50 at a quantity of 4 gives 50.
  if (!IsLVItemPosItem()) return e;
  e = ZRNumber(e) * GetMengeCalculation(qt);
  e.SetStatus(8);
  return e;
}

// Total costs per unit of the reference quantity: 50000 over 250 gives 200. An empty or zero
// reference quantity gives an empty result, which also keeps the division from meeting a zero.
ZRNumber ZRLVLeistungsItem::GetKennwert() {
  const ZRNumber b = GetBezugsmenge();
  if (b.IsEmpty() || b.IsZero()) return {};
  const ZRNumber e = GetEKTGesamtSum(1, 0);
  if (e.IsEmpty()) return {};
  return e / b;
}

ZRNumber ZRLVLeistungsItem::GetCurrentZuschlag(ZRKostenart* kostenart, const ZRString& text, int flag) {
  if (IsZuschlagsfrei() || IsStundenlohn()) return {};
  ZRLV* lv = GetLv(0);
  if (!lv) return {};
  // GetUmlage wants a variable to write to; its content is not used here.
  long scratch = 0;
  return lv->GetUmlage(this, scratch, kostenart, text, flag);
}

ZRNumber ZRLVLeistungsItem::GetDiffEinheitsPreisVariantPosLV() {
  if (!HasVariantpos()) return {};
  ZRLVLeistungsItem* variant = GetVariantpos();
  if (!variant) return {};
  ZRLV* lv = GetLv(0);
  const MengenTyp qt = lv ? lv->GetMengenTyp() : 0;
  // Variant minus own price, both for the LV's quantity type: a variant at 95 against an own price
  // of 100 gives -5. Equal prices give an empty number, not a zero.
  const ZRNumber d = ZRNumber(variant->GetEinheitsPreis(1, qt)) - ZRNumber(GetEinheitsPreis(1, qt));
  if (d.IsZero()) return {};
  ZRExtendedNumber out(d);
  out.SetStatus(8);
  return out;
}

void ZRLVLeistungsItem::GetGesamtAAF(ZRNumber& inOut) {
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (p->IsLVItemPosition() || p->IsLVItemGroup()) {
      const ZRNumber f = static_cast<ZRLVLeistungsItem*>(p)->GetFaktor();
      // An empty factor is skipped, so it neither empties nor changes the product.
      if (!f.IsEmpty()) inOut = inOut.IsEmpty() ? f : inOut * f;
    }
    if (!p->HasParent()) break;
  }
}

// Unlike GetGesamtAAF this starts with the item's own factor.
ZRNumber ZRLVLeistungsItem::GetTotalImportAAF() {
  ZRNumber r = GetImportAAF();
  if (IsLVItemRoot()) return r;
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(p)) {
      const ZRNumber f = service->GetImportAAF();
      if (!f.IsEmpty()) r = r.IsEmpty() ? f : r * f;
    }
    // The test stands after the multiplication, so the root's factor is still part of the product.
    if (p->IsLVItemRoot() || !p->HasParent()) break;
  }
  return r;
}

ZRNumber ZRLVLeistungsItem::GetFaktorKostenPlusZ(MengenTyp qt) {
  // An item with a GLD item takes the LV's factor directly; others ask the LV root.
  if (GetGLDItem()) {
    ZRLV* lv = GetLv(0);
    return lv ? lv->GetFaktorKostenPlusZ(qt) : ZRNumber();
  }
  ZRLVItem* top = GetRoot();
  // The LV root answers its own factor (its kind overrides this); here it has none.
  if (!top || top == this || !top->IsLVItemRoot()) return {};
  return static_cast<ZRLVLeistungsItem*>(top)->GetFaktorKostenPlusZ(qt);
}

// ---- hours and wages ----------------------------------------------------------------------------------

namespace {

ZRKostenstruktur* KostenstrukturOfLv(ZRLV* lv) {
  if (!lv || !lv->GetLVGrunddaten()) return nullptr;
  // The cast also gives null when the base data hold another kind of object, so callers need just
  // the one null test.
  return dynamic_cast<ZRKostenstruktur*>(lv->GetLVGrunddaten()->GetKostenstrukturPtr());
}

}  // namespace

ZRNumber ZRLVLeistungsItem::GetStundenProEinheit(ZRKostenart* kostenart, ZRGLDItem*) {
  ZRLV* lv = GetLv(0);
  // The second parameter is not used; the quantity type comes from the LV, or is 0 without one.
  return GetKASMenge(kostenart, 1, lv ? lv->GetMengenTyp() : 0);
}

ZRNumber ZRLVLeistungsItem::GetGesamtStundenProEinheit() {
  ZRLV* lv = GetLv(0);
  if (!lv) return {};
  // An order LV takes the hours from the overload by index and quantity type; for other LVs they
  // are summed over the hour cost types of the structure.
  if (lv->IsAuftragsLV()) return GetStundenProEinheit(1, lv->GetMengenTyp());
  ZRKostenstruktur* structure = KostenstrukturOfLv(lv);
  if (!structure) return {};
  // The sum starts empty, so a structure without hour cost types gives an empty number instead of
  // a zero.
  ZRNumber sum;
  for (ZRKostenart* k : structure->GetKostenarten())
    if (k && k->IsStundenkostenart()) sum = sum + GetStundenProEinheit(k, nullptr);
  return sum;
}

// Quantity times the summed costs of the cost types that are (or are not) hour cost types.
ZRNumber ZRLVLeistungsItem::KostenOfHourTypes(bool hours) {
  ZRLV* lv = GetLv(0);
  ZRKostenstruktur* structure = KostenstrukturOfLv(lv);
  if (!structure) return {};
  // lv needs no test of its own: a structure was found, so there is an LV. The quantity follows
  // the LV's quantity type, while the costs below are read for type 0.
  const ZRNumber quantity = GetMenge(lv->GetMengenTyp());
  ZRNumber sum;
  for (ZRKostenart* k : structure->GetKostenarten())
    if (k && (k->IsStundenkostenart() != 0) == hours) sum = sum + GetKosten(k, 1, 0);
  // Costs of 30 and 5 at a quantity of 10 give 350.
  return quantity * sum;
}

// The two calls split the cost types by one test, so each type counts in exactly one of the two
// results.
ZRNumber ZRLVLeistungsItem::GetLohnkosten() { return KostenOfHourTypes(true); }
ZRNumber ZRLVLeistungsItem::GetSonstigeHKOA() { return KostenOfHourTypes(false); }

// ---- prices in contract currency ---------------------------------------------------------------------

ZRCurrencyNumber ZRLVLeistungsItem::GetEinheitsPreisInclAAFVTW(int index, MengenTyp qt) {
  // The contract-currency factor of the item's level (a priced item's own
  // factor, a group's factor from its discount or total sum); empty counts as 1.
  ZRNumber factor(1);
  if (ZRLVCalcItem* calc = GetLv(0) ? GetCalculation(-1) : nullptr) {
    const ZRNumber f = calc->GetCalcFaktorVTW(index, qt);
    if (!f.IsEmpty()) factor = f;
  }
  // The factor is applied before rounding. Unit prices of positions and prices of groups have
  // their own rounding; other items keep the unrounded product, and an empty price is returned
  // before any rounding.
  ZRCurrencyNumber price = GetEinheitsPreisVTW(index, qt);
  price.SetNumber(price.GetValue() * factor);
  if (price.GetValue().IsEmpty()) return price;
  if (IsLVItemPosition()) return theCurrencyConversionManager.RoundEPPreis(price);
  if (IsLVItemGroup()) return theCurrencyConversionManager.RoundPreis(price);
  return price;
}

ZRCurrencyNumber ZRLVLeistungsItem::GetGesamtPreisAnteilAAFVTW(int index, MengenTyp qt) {
  const ZRCurrencyNumber total = GetGesamtPreisVTW(index, qt);
  const ZRCurrencyNumber without = GetGesamtPreisOhneAAFVTW(index, qt);
  // No difference gives an empty amount without currency, not a zero.
  if (total.GetValue() == without.GetValue() && total.GetCurrency() == without.GetCurrency()) return {};
  // The manager adds amounts, so the subtraction is an addition of the negated price: 1050 with
  // and 1000 without the factor leave 50.
  const ZRCurrencyNumber negative(-without.GetValue(), without.GetCurrency());
  return theCurrencyConversionManager.RoundPreis(theCurrencyConversionManager.Add(total, negative, 1));
}

ZRNumber ZRLVLeistungsItem::GetKostenPlusZ(int index, MengenTyp qt) {
  return ZRNumber(GetEKTGesamtSum(index, qt)) * GetFaktorKostenPlusZ(qt);
}

void ZRLVLeistungsItem::ActualizeGesamtPreiseForPositions(ZRLVCalculations* calc, ZRGLDItem* gld, int lvKind, int,
                                                          MengenTyp qt) {
  if (!IsLVItemPosition() || lvKind == 4) return;
  ZRLV* lv = GetLv(0);
  if (!lv) return;
  std::vector<MengenTyp> types;
  // 255 asks for the set that belongs to the LV kind; any other value is computed alone. An
  // unlisted kind leaves the set empty, and nothing is computed for it.
  if (qt != 255) {
    types.push_back(qt);
  } else {
    switch (lvKind) {
      case 0: types = {0, 1, 6}; break;
      case 1: types = {0}; break;
      case 2: types = {0, 1}; break;
      case 3: types = {0, 1, 5, 4}; break;
      default: break;
    }
  }
  (void)gld;
  // The mode is switched for the walk and set back on every path.
  korvel::ScopeExit back([lv] { lv->SetCalculationModeDefault(); });
  // The list of modes ends with a negative entry; a null list means no pass at all.
  for (const int* mode = lv->GetGlobalCalculationModes(); mode && *mode >= 0; ++mode) {
    lv->SetCalculationMode(*mode);
    if (lvKind == 1) continue;
    for (MengenTyp t : types) CalcGesamtPreiseOnlyAAF(calc, t);
  }
}
