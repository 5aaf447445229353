// The result-group evaluation and its rows.

#include "evaluation/ZRLVExErgL.h"

#include "evaluation/ZRLVExAuf.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosItem.h"

// Supplies the result rows of an LV: costs, hours, prices and price differences for groups and for
// fixed whole-LV results, and the figures of a single position per unit or for its full quantity.
// A group row turns its type into a category and asks its item with that and the LV's quantity
// type. Fixed results sit on the LV's root item and are made on request, while the extraction's
// array takes the group rows. A position row scales what it reads by the quantity, depending on
// its total flag. Values that do not apply come back empty.
ZR_IMPLEMENT_DYNCREATE(ZRErgebnisGruppenLvItem, ZRModelObject, 60823)
ZR_IMPLEMENT_DYNCREATE(ZRErgebnisPositionItem, ZRModelObject, 60824)

namespace {

ZRString ResourceErg(unsigned id) {
  ZRString text;
  text.LoadOrDefault(id, "");
  return text;
}

ZRNumber OrZeroErg(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(0) : v; }

ZRExtendedNumber Status8(const ZRNumber& v) {
  ZRExtendedNumber out(v);
  out.SetStatus(8);
  return out;
}

ZRNumber RoundedAsUnitPrice(const ZRNumber& v) {
  // An empty value is returned before the rounding. Others are wrapped with the KAW currency key,
  // since the rounding takes a currency number, and only the bare number is handed back.
  if (v.IsEmpty()) return v;
  return theCurrencyConversionManager.RoundEPPreis(ZRCurrencyNumber(v, theCurrencyConversionManager.GetBOKeyKAW()))
      .GetValue();
}

}  // namespace

// ---- result of a group or a fixed result group -----------------------------------------------

int ZRErgebnisGruppenLvItem::GetCategory() const {
  // The fixed results share the root item and are told apart by category alone, while GROUP and
  // WHOLE_LV use the same category on different items. NE falls to 0, so the cost, hour and total
  // getters test for NE before asking the item.
  switch (m_type) {
    case GROUP:
    case WHOLE_LV: return 0x1;
    case CONTINGENCY_NO_GP: return 0x4;
    case CONTINGENCY_GP: return 0x2;
    case HOURLY_WAGE: return 0x10;
    case SURCHARGE_FREE: return 0x20;
    default: return 0;
  }
}

MengenTyp ZRErgebnisGruppenLvItem::Qt() const {
  // Read at each call, so an existing row follows a change of the LV's quantity type. Without item
  // or LV it is 0.
  ZRLV* lv = m_item ? m_item->GetLv(0) : nullptr;
  return lv ? lv->GetMengenTyp() : 0;
}

ZRString ZRErgebnisGruppenLvItem::GetOrdnungszahl() const {
  // Without the type test a fixed result would show the number of the root item it sits on.
  return m_type == GROUP && m_item ? m_item->GetOrdnungsZahl() : ZRString();
}

ZRString ZRErgebnisGruppenLvItem::GetPositionsart1() const {
  switch (m_type) {
    case GROUP: return m_item ? m_item->GetPositionsArt1Extern() : ZRString();
    case CONTINGENCY_NO_GP: return ResourceErg(13471);
    case CONTINGENCY_GP: return ResourceErg(13472);
    case HOURLY_WAGE: return ResourceErg(13473);
    default: return ZRString();
  }
}

ZRString ZRErgebnisGruppenLvItem::GetKurztext() const {
  switch (m_type) {
    case GROUP: return m_item ? m_item->GetKurzTextANSI() : ZRString();
    case WHOLE_LV: return ResourceErg(7431);
    case NE: return ResourceErg(8312);
    case CONTINGENCY_NO_GP: return ResourceErg(8313);
    case CONTINGENCY_GP: return ResourceErg(8314);
    case HOURLY_WAGE: return ResourceErg(8315);
    case SURCHARGE_FREE: return ResourceErg(8316);
    default: return ZRString();
  }
}

ZRNumber ZRErgebnisGruppenLvItem::GetKostenKostenart(ZRKostenart* kostenart, int category) const {
  if (!kostenart || !m_item) return ZRNumber();
  return m_item->GetKosten(kostenart, category, Qt());
}

ZRNumber ZRErgebnisGruppenLvItem::GetKosten(ZRKostenart* kostenart) const {
  return m_type == NE ? ZRNumber() : GetKostenKostenart(kostenart, GetCategory());
}

ZRNumber ZRErgebnisGruppenLvItem::GetStundenKostenart(ZRKostenart* kostenart, int category) const {
  // A cost kind that is not counted in hours gives empty, since its quantity would otherwise
  // appear as hours.
  if (!kostenart || !m_item || !kostenart->IsStundenkostenart()) return ZRNumber();
  return m_item->GetKASMenge(kostenart, category, Qt());
}

ZRNumber ZRErgebnisGruppenLvItem::GetStunden(ZRKostenart* kostenart) const {
  return m_type == NE ? ZRNumber() : GetStundenKostenart(kostenart, GetCategory());
}

ZRNumber ZRErgebnisGruppenLvItem::GetGesamt() const {
  if (m_type == NE || !m_item) return ZRNumber();
  return ZRNumber(m_item->GetEKTSum(GetCategory(), Qt()));
}

ZRNumber ZRErgebnisGruppenLvItem::GetPreis() const {
  if (!m_item) return ZRNumber();
  switch (m_type) {
    // A group shows its total price, yet it is rounded by the unit price rule like the others. The
    // fixed results read the unit price of their category instead; NE and CONTINGENCY_NO_GP have
    // no price.
    case GROUP: return RoundedAsUnitPrice(ZRNumber(m_item->GetGesamtPreis(1, Qt())));
    case WHOLE_LV:
    case CONTINGENCY_GP:
    case HOURLY_WAGE:
    case SURCHARGE_FREE: return RoundedAsUnitPrice(ZRNumber(m_item->GetEinheitsPreis(GetCategory(), Qt())));
    default: return ZRNumber();
  }
}

ZRCurrencyNumber ZRErgebnisGruppenLvItem::GetPreisVTW() const {
  if (!m_item) return ZRCurrencyNumber();
  ZRCurrencyNumber v;
  switch (m_type) {
    case GROUP: v = m_item->GetGesamtPreisVTW(1, Qt()); break;
    case WHOLE_LV:
    case CONTINGENCY_GP:
    case HOURLY_WAGE:
    case SURCHARGE_FREE: v = m_item->GetEinheitsPreisVTW(GetCategory(), Qt()); break;
    default: return ZRCurrencyNumber();
  }
  // The same choice of source as in GetPreis, but the value keeps its own currency through the
  // rounding.
  return v.GetValue().IsEmpty() ? v : theCurrencyConversionManager.RoundEPPreis(v);
}

ZRNumber ZRErgebnisGruppenLvItem::GetAbweichungAAF(MengenTyp qt) const {
  // HasComparison is the only guard before the item is used, here and in the getters below, so it
  // must not hold for a row without item.
  return HasComparison() ? m_item->GetAbweichungAAF(1, qt) : ZRNumber();
}

ZRNumber ZRErgebnisGruppenLvItem::GetAbweichungEPFest(MengenTyp qt) const {
  return HasComparison() ? m_item->GetAbweichungEPFest(1, qt) : ZRNumber();
}

ZRExtendedNumber ZRErgebnisGruppenLvItem::GetGesamtPreisVariantPos(int, MengenTyp qt) const {
  if (!HasComparison()) return ZRExtendedNumber();
  const ZRNumber v(m_item->GetGesamtPreis(0x200, qt));
  // Zero is treated like a missing price, so Diff and DiffPercent cannot tell the two apart; both
  // turn the empty result back into 0.
  if (v.IsEmpty() || v.IsZero()) return ZRExtendedNumber();
  return Status8(v);
}

ZRExtendedNumber ZRErgebnisGruppenLvItem::GetGesamtPreisVV() const {
  return HasComparison() ? ZRExtendedNumber(ZRNumber(m_item->GetGesamtPreis(1, 1))) : ZRExtendedNumber();
}

ZRExtendedNumber ZRErgebnisGruppenLvItem::GetGesamtPreisVariantPosVV() const {
  return GetGesamtPreisVariantPos(1, 1);
}

ZRExtendedNumber ZRErgebnisGruppenLvItem::Diff(MengenTyp qt, bool emptyWhenVariantZero) const {
  if (!HasComparison()) return ZRExtendedNumber();
  const ZRNumber v = OrZeroErg(GetGesamtPreisVariantPos(1, qt));
  const ZRNumber g = OrZeroErg(ZRNumber(m_item->GetGesamtPreis(1, qt)));
  const ZRNumber d = v - g;
  // With 1150 including variants and 1000 without, the difference is 150. If the variant price is
  // missing, v is 0 and the result would be -1000; the flag suppresses exactly that case.
  if (d.IsZero() || (emptyWhenVariantZero && v.IsZero())) return ZRExtendedNumber();
  return Status8(d);
}

ZRExtendedNumber ZRErgebnisGruppenLvItem::DiffPercent(MengenTyp qt) const {
  if (!HasComparison()) return ZRExtendedNumber();
  const ZRNumber v = OrZeroErg(GetGesamtPreisVariantPos(1, qt));
  const ZRNumber g = OrZeroErg(ZRNumber(m_item->GetGesamtPreis(1, qt)));
  // g is the divisor and must not be 0, and without v there is nothing to compare. For v 1150 and
  // g 1000 the formula below gives 100 * 150 / 1000 = 15.
  if (v.IsZero() || g.IsZero()) return ZRExtendedNumber();
  const ZRNumber p = ZRNumber(100) * (v - g) / g;
  if (p.IsZero() || p == ZRNumber(100)) return ZRExtendedNumber();
  return Status8(p);
}

// The LV differences are fixed to quantity type 0 and the VV ones to 1, so they do not follow the
// type set in the LV.
ZRExtendedNumber ZRErgebnisGruppenLvItem::GetDiffGesamtPreisVariantPosLV() const { return Diff(0, true); }
// Without a price with variants there is nothing to differ from: minus the
// whole price would read as a loss.
ZRExtendedNumber ZRErgebnisGruppenLvItem::GetDiffGesamtPreisVariantPosVV() const { return Diff(1, true); }
ZRExtendedNumber ZRErgebnisGruppenLvItem::GetDiffGesamtPreisVariantPosLVProzent() const { return DiffPercent(0); }
ZRExtendedNumber ZRErgebnisGruppenLvItem::GetDiffGesamtPreisVariantPosVVProzent() const { return DiffPercent(1); }

// ---- result of a position ----------------------------------------------------------------------

ZRErgebnisPositionItem::ZRErgebnisPositionItem(ZRLVLeistungsItem* item, int totalFlag)
    : m_total(totalFlag), m_item(item), m_lv(item ? item->GetLv(0) : nullptr) {}

MengenTyp ZRErgebnisPositionItem::Qt() const { return m_lv ? m_lv->GetMengenTyp() : 0; }

ZRNumber ZRErgebnisPositionItem::Quantity() const { return m_item ? m_item->GetMengeCalculation(Qt()) : ZRNumber(); }

ZRNumber ZRErgebnisPositionItem::Total(const ZRNumber& value) const {
  // Expects a value per unit: 12.50 at a quantity of 40 becomes 500 in a total row and stays 12.50
  // otherwise. Values that are already totals must not pass through here.
  return m_total ? value * Quantity() : value;
}

ZRString ZRErgebnisPositionItem::GetTitle() const { return ResourceErg(m_total ? 5019 : 4732); }

ZRNumber ZRErgebnisPositionItem::GetKostenKostenart(int fieldId, int& isHours) const {
  // The field id carries both the kind of value and the cost kind: 47012 asks for the costs and
  // 53012 for the hours of cost kind 12. isHours is only ever set to 1, so the caller has to start
  // it at 0.
  const bool costs = fieldId >= 47000 && fieldId <= 48999;
  const bool hours = fieldId >= 53000 && fieldId <= 54999;
  if (hours) isHours = 1;
  if (!m_item || !m_lv || (!costs && !hours)) return ZRNumber();
  ZRKostenart* kostenart = m_lv->GetHKartPtr(fieldId - (costs ? 47000 : 53000));
  if (!kostenart) return ZRNumber();
  if (!hours) return m_item->GetKosten(kostenart, 1, Qt());
  // Hours leave here multiplied by the quantity of type 0, whereas costs leave per unit. GetKosten
  // relies on this difference and on isHours to know which way to convert.
  ZRNumber h = m_item->GetKASStunde(kostenart, 1, Qt());
  const ZRNumber lvQuantity = m_item->GetMengeCalculation(0);
  if (!lvQuantity.IsEmpty()) h = h * lvQuantity;
  return h;
}

ZRNumber ZRErgebnisPositionItem::GetKosten(int fieldId) const {
  int isHours = 0;
  ZRNumber v = GetKostenKostenart(fieldId, isHours);
  if (v.IsEmpty()) return v;
  const ZRNumber q = Quantity();
  // Needed before the division, but applied to all four cases, so a position without quantity
  // shows neither costs nor hours.
  if (q.IsEmpty() || q.IsZero()) return ZRNumber();
  // Costs arrive per unit and are multiplied for a total row; hours arrive as a total and are
  // divided for a unit row. With quantity 40, costs of 3 become 120 in total, and 20 hours become
  // 0.5 per unit. The other two combinations already fit.
  if (m_total && !isHours) return v * q;
  if (!m_total && isHours) return v / q;
  return v;
}

ZRNumber ZRErgebnisPositionItem::GetKostenProEinheit(int) const {
  return m_item ? Total(ZRNumber(m_item->GetEKTSum(1, Qt()))) : ZRNumber();
}

ZRCurrencyNumber ZRErgebnisPositionItem::GetFestpreis(int) const {
  if (!m_item) return ZRCurrencyNumber();
  ZRCurrencyNumber price = m_item->GetEinheitsPreisFixed();
  // Only the amount is scaled, inside the currency number the item returned.
  price.SetNumber(Total(price.GetValue()));
  return price;
}

ZRNumber ZRErgebnisPositionItem::GetPreis(int) const {
  return m_item ? Total(ZRNumber(m_item->GetEinheitsPreis(1, Qt()))) : ZRNumber();
}

// The factor is a ratio and is the same in both rows, so it does not go through Total.
ZRNumber ZRErgebnisPositionItem::GetAAF(int) const { return m_item ? ZRNumber(m_item->GetFaktor()) : ZRNumber(); }

ZRNumber ZRErgebnisPositionItem::GetPreisInclAAF(int) const {
  if (!m_item) return ZRNumber();
  // The item delivers a finished total, so the quantity is not applied again. The unit price with
  // factor is available only from a ZRLVPosItem; other items give empty in the unit row.
  if (m_total) return ZRNumber(m_item->GetGesamtPreis(1, Qt()));
  auto* pos = dynamic_cast<ZRLVPosItem*>(m_item);
  return pos ? pos->GetEinheitsPreisInclAAF(1, Qt()) : ZRNumber();
}

ZRCurrencyNumber ZRErgebnisPositionItem::GetGesamtPreisVTW(int) const {
  if (!m_item) return ZRCurrencyNumber();
  return m_total ? m_item->GetGesamtPreisVTW(1, Qt()) : m_item->GetEinheitsPreisInclAAFVTW(1, Qt());
}

ZRCurrencyNumber ZRErgebnisPositionItem::GetDiscountAmt() const {
  return m_item ? m_item->GetDiscountAmt() : ZRCurrencyNumber();
}

// Uses the rule of the order-value rows, so both evaluations bracket the same item alike.
bool ZRErgebnisPositionItem::MustBracketAAF() const { return ZRAufWertAuswItem::BracketAAFOf(m_item); }
bool ZRErgebnisPositionItem::MustBracketDiscountAmt() const {
  return ZRAufWertAuswItem::BracketDiscountAmtOf(m_item);
}

// ---- the extraction ----------------------------------------------------------------------------

ZRLVExErgL::ZRLVExErgL(ZRLVLeistungsItem* start) : ZRLVExtraction(start) {}

ZRLVLeistungsItem* ZRLVExErgL::RootItem() const {
  ZRLV* lv = GetLv();
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  return tree ? tree->GetRootItem() : nullptr;
}

// The row is new at each call and no pointer to it is kept, so the caller has to delete it.
// Without a root item the row still exists and its values are empty.
ZRErgebnisGruppenLvItem* ZRLVExErgL::Fixed(int type) const { return new ZRErgebnisGruppenLvItem(type, RootItem()); }

void ZRLVExErgL::CreateAuswertungsItemArray() {
  // Starts at the LV's root item, not at the start item given to the constructor, so the groups of
  // the whole LV are listed.
  for (ZRLVLeistungsItem* item : ItemsBelow(RootItem()))
    if (item->IsLVItemGroup())
      GetAuswertungsItemArray()->Add(new ZRErgebnisGruppenLvItem(ZRErgebnisGruppenLvItem::GROUP, item));
}
