// The order-value evaluation and its rows.

#include "evaluation/ZRLVExAuf.h"

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosItem.h"
#include "support/ZRException.h"
#include "support/ZRFastCast.h"
#include "support/ZRTreeIterator.h"

// Answers the cells of the order-value evaluation, one LV item per row, and builds the rows for
// the items below a start item. A row keeps only a pointer to its item and computes on request, so
// the item must outlive it. Most cells differ between the root and the items below it: the root
// has no quantity or text and takes its factor from the LV's basic data. Price cells either divide
// the factor out through PerFactor or, at the root, multiply it in.
ZR_IMPLEMENT_DYNCREATE(ZRAufWertAuswItem, ZRModelObject, 60821)

namespace {

// A value is shown only when its magnitude reaches 1e-7.
ZRNumber ShownAuf(ZRNumber value) {
  if (!value.IsEmpty() && value.IsNearZero(0)) value.SetEmpty();
  return value;
}

// Guards the division in PerFactor and several of the multiplications at the root, where an
// unusable factor leaves the value as it is.
bool UsableFactorAuf(const ZRNumber& f) { return !f.IsEmpty() && !f.IsZero() && f.IsValid(); }

}  // namespace

// ---- the row -----------------------------------------------------------------------------------

bool ZRAufWertAuswItem::IsRoot() const { return m_item && !m_item->HasParent(); }

// The quantity type the LV is set to, read anew for each cell; 0 without an item or LV.
MengenTyp ZRAufWertAuswItem::Qt() const {
  ZRLV* lv = m_item ? m_item->GetLv(0) : nullptr;
  return lv ? lv->GetMengenTyp() : 0;
}

// Takes the item's factor out of a price: 110 with factor 1.1 gives 100. The root is never
// divided, and with divide false only the blanking of values near zero remains.
ZRNumber ZRAufWertAuswItem::PerFactor(ZRNumber value, bool divide) const {
  if (divide && !IsRoot() && !value.IsEmpty()) {
    const ZRNumber f = GetFaktor();
    if (UsableFactorAuf(f)) value = value / f;
  }
  return ShownAuf(value);
}

// Runs the amount through the plain overload and keeps the currency. When nothing is left to show,
// the currency is dropped as well.
ZRCurrencyNumber ZRAufWertAuswItem::PerFactor(ZRCurrencyNumber value, bool divide) const {
  const ZRNumber shown = PerFactor(value.GetValue(), divide);
  if (shown.IsEmpty()) return ZRCurrencyNumber();
  value.SetNumber(shown);
  return value;
}

bool ZRAufWertAuswItem::IsGroup() const { return m_item && m_item->HasParent() && m_item->IsLVItemGroup(); }

ZRString ZRAufWertAuswItem::GetKennz() const {
  if (!m_item || IsRoot()) return ZRString();
  // The first matching test decides, so a group at level 2 shows "G2" and an item that passes both
  // the intern and the position test shows "I".
  if (m_item->IsLVItemGroup()) return ZRString("G" + std::to_string(m_item->GetLevel()));
  if (m_item->IsLVItemInternPosition()) return ZRString("I");
  if (m_item->IsLVItemPosition()) return ZRString("P");
  if (m_item->IsLVItemTextPosition()) return ZRString("T");
  return ZRString();
}

ZRString ZRAufWertAuswItem::GetPositionArt1() const {
  return m_item && !IsRoot() ? m_item->GetPositionsArt1Extern() : ZRString();
}

ZRString ZRAufWertAuswItem::GetPositionsArt2() const {
  return m_item && !IsRoot() ? m_item->GetPositionsArt2() : ZRString();
}

ZRString ZRAufWertAuswItem::GetOrdnungszahl() const {
  if (!m_item) return ZRString();
  if (!IsRoot()) return m_item->GetOrdnungsZahl();
  // The root has no item number to show and gets a fixed text instead.
  ZRString text;
  text.LoadTabField(4921, "", 0);
  return text;
}

ZRNumber ZRAufWertAuswItem::GetMenge() const {
  return m_item && !IsRoot() ? ZRNumber(m_item->GetMenge(Qt())) : ZRNumber();
}

ZRNumber ZRAufWertAuswItem::GetReMenge() const {
  return m_item && !IsRoot() ? ZRNumber(m_item->GetReMengeNeu()) : ZRNumber();
}

ZRString ZRAufWertAuswItem::GetEinheit() const {
  if (!m_item || IsRoot()) return ZRString();
  ZRUnit* unit = m_item->GetEinheit();
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRAufWertAuswItem::GetKurzText() const {
  return m_item && !IsRoot() ? m_item->GetKurzTextANSI() : ZRString();
}

ZRCurrencyNumber ZRAufWertAuswItem::GetEinheitsPreis() const {
  return m_item && m_item->IsLVItemPosition() ? m_item->GetEinheitsPreisFixed() : ZRCurrencyNumber();
}

ZRNumber ZRAufWertAuswItem::GetFaktor() const {
  if (!m_item) return ZRNumber();
  if (!IsRoot()) return ZRNumber(m_item->GetFaktor());
  // The root's factor comes from the basic data and is empty when the LV has none.
  ZRLV* lv = m_item->GetLv(0);
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  return basics ? basics->GetFaktor() : ZRNumber();
}

ZRNumber ZRAufWertAuswItem::GetGesamtPreis() const {
  if (!m_item || m_item->MustHideGP(Qt())) return ZRNumber();
  return PerFactor(ZRNumber(m_item->GetGesamtPreis(1, Qt())), true);
}

ZRNumber ZRAufWertAuswItem::GetGesamtPreisRE() const {
  if (!m_item) return ZRNumber();
  // Fixed to quantity type 4, whatever type the LV is set to.
  return PerFactor(ZRNumber(m_item->GetGesamtPreis(1, 4)), true);
}

ZRNumber ZRAufWertAuswItem::GetBetrag() const {
  if (!m_item || m_item->MustHideGP(Qt())) return ZRNumber();
  ZRNumber total(m_item->GetGesamtPreis(1, Qt()));
  if (!IsRoot()) return total;
  const ZRNumber f = GetFaktor();
  if (!f.IsEmpty() && !total.IsEmpty() && !total.IsZero()) total = total * f;
  // Reached by the root only, so a zero total is blanked there but passed on unchanged for the
  // items below.
  if (total.IsZero()) total.SetEmpty();
  return total;
}

ZRNumber ZRAufWertAuswItem::GetGesamtPreisAAF() const {
  if (!m_item || m_item->MustHideGP(4)) return ZRNumber();
  ZRNumber total(m_item->GetGesamtPreis(1, 4));
  if (IsRoot()) {
    const ZRNumber f = GetFaktor();
    // A factor of 0 is not usable and leaves the total alone, whereas in GetBetrag it multiplies
    // the total to 0 and so blanks it.
    if (!total.IsEmpty() && UsableFactorAuf(f)) total = total * f;
  }
  return total;
}

ZRCurrencyNumber ZRAufWertAuswItem::GetGPConfirmMenge() const {
  if (!m_item) return ZRCurrencyNumber();
  ZRCurrencyNumber price = GetEinheitsPreisInclAAFinVTW();
  const ZRNumber confirmed = m_item->GetConfirmMengeNeu();
  if (price.GetValue().IsEmpty() || confirmed.IsEmpty()) return ZRCurrencyNumber();
  // SetNumber replaces the amount and keeps the currency of the unit price: 12.50 times a
  // confirmed quantity of 4 gives 50.
  price.SetNumber(price.GetValue() * confirmed);
  return price;
}

ZRNumber ZRAufWertAuswItem::GetVerhVALV() const {
  if (!m_item || !m_item->IsLVItemPosItem()) return ZRNumber();
  const ZRNumber va(m_item->GetMenge(1));
  const ZRNumber lv(m_item->GetMenge(0));
  // Quantity type 0 is the divisor, and a zero in either quantity blanks the ratio. 80 in type 1
  // over 100 in type 0 gives 0.8.
  if (va.IsEmpty() || va.IsZero() || lv.IsEmpty() || lv.IsZero()) return ZRNumber();
  return va / lv;
}

ZRString ZRAufWertAuswItem::GetErloesPosOrdnungsZahl() const {
  return m_item ? m_item->GetErloesPosOrdnungsZahl() : ZRString();
}

ZRString ZRAufWertAuswItem::GetZuschlagsPosOrdnungsZahl() const {
  return m_item ? m_item->GetZuschlagsPosOrdnungsZahl() : ZRString();
}

ZRCurrencyNumber ZRAufWertAuswItem::GetEinheitsPreisinVTW() const {
  return m_item && m_item->IsLVItemPosition() ? m_item->GetEinheitsPreisVTW(1, Qt()) : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRAufWertAuswItem::GetEinheitsPreisInclAAFinVTW() const {
  return m_item && m_item->IsLVItemPosition() ? m_item->GetEinheitsPreisInclAAFVTW(1, Qt()) : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRAufWertAuswItem::GetGesamtPreisinVTW() const {
  if (!m_item) return ZRCurrencyNumber();
  return PerFactor(m_item->GetGesamtPreisVTW(1, Qt()), true);
}

ZRCurrencyNumber ZRAufWertAuswItem::GetGesamtPreisREinVTW() const {
  if (!m_item || m_item->MustHideGP(4)) return ZRCurrencyNumber();
  return PerFactor(m_item->GetGesamtPreisVTW(1, 4), true);
}

ZRCurrencyNumber ZRAufWertAuswItem::GetBetraginVTW() const {
  if (!m_item) return ZRCurrencyNumber();
  ZRCurrencyNumber value = m_item->GetGesamtPreisVTW(1, Qt());
  if (!IsRoot()) return value;
  const ZRNumber f = GetFaktor();
  if (!f.IsEmpty() && !value.GetValue().IsEmpty() && !value.GetValue().IsZero()) {
    ZRLV* lv = m_item->GetLv(0);
    // The split is needed only for an order LV with a usable factor other than 1; with a factor of
    // 1 splitting would change nothing. The remaining cases multiply the whole amount.
    if (lv && lv->IsAuftragsLV() && UsableFactorAuf(f) && f != ZRNumber(1)) {
      // The factor never applies to the other invoices of an order LV.
      const ZRCurrencyNumber other = theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(
          lv->GetGesamtpreisSonstigeRechnungen(256, Qt()), theCurrencyConversionManager.GetBOKeyKAW()));
      // The other invoices are subtracted by adding their negative, after they were converted to
      // the contract currency.
      ZRCurrencyNumber own = theCurrencyConversionManager.AddInVTW(
          value, ZRCurrencyNumber(-other.GetValue(), other.GetCurrency()), 0);
      // With a total of 1100, other invoices of 100 and a factor of 0.9 this gives 1000 * 0.9 =
      // 900, and adding the 100 back makes 1000. Multiplying the whole total would give 990.
      own.SetNumber(own.GetValue() * f);
      value = theCurrencyConversionManager.AddInVTW(own, other, 0);
    } else {
      value.SetNumber(value.GetValue() * f);
    }
  }
  // Zero is shown as blank, and the test comes last so that it also catches a factor that brought
  // the amount to zero.
  if (value.GetValue().IsEmpty() || value.GetValue().IsZero()) return ZRCurrencyNumber();
  return value;
}

ZRCurrencyNumber ZRAufWertAuswItem::GetGesamtPreisAAFinVTW() const {
  if (!m_item || m_item->MustHideGP(4)) return ZRCurrencyNumber();
  ZRCurrencyNumber value = m_item->GetGesamtPreisVTW(1, 4);
  if (IsRoot()) {
    const ZRNumber f = GetFaktor();
    if (UsableFactorAuf(f) && !value.GetValue().IsEmpty()) value.SetNumber(value.GetValue() * f);
  }
  // Nothing is divided here; the call only blanks an amount near zero.
  return PerFactor(value, false);
}

ZRNumber ZRAufWertAuswItem::GetMehrMinder() const { return m_item ? m_item->GetMehrMinder(Qt()) : ZRNumber(); }

ZRNumber ZRAufWertAuswItem::GetMindestrechnungswert() const {
  // The sum covers the whole tree, so only the root row answers it.
  if (!m_item || !IsRoot()) return ZRNumber();
  const MengenTyp qt = Qt();
  ZRNumber sum;
  ZRTreePreOrderIterator it(m_item);
  // Steps past the start item, so the loop begins with the first item below the root.
  it.Next();
  for (; !it.IsDone(); it.Next()) {
    // Only position items contribute; groups and other nodes fail the cast and are passed over,
    // while the walk still goes on to what lies below them.
    auto* pos = dynamic_cast<ZRLVPosItem*>(it.Current() ? it.Current()->AsLVItem() : nullptr);
    if (!pos) continue;
    const ZRNumber le(pos->GetLeMengeNeu());
    const ZRNumber price = pos->GetEinheitsPreisInclAAF(1, qt);
    if (le.IsEmpty() || price.IsEmpty()) continue;
    // The try block sits inside the loop so that one failing position doesn't cost the others.
    // Quantities of 10 and 3 at prices of 5 and 20 sum to 50 + 60 = 110.
    try {
      sum += le * price;
    } catch (const ZRException&) {
      // An overflowing product adds nothing.
    }
  }
  return sum;
}

ZRNumber ZRAufWertAuswItem::GetZuschlagsProzentsatz() const {
  return m_item ? m_item->GetZuschlagsProzentsatz() : ZRNumber();
}

ZRCurrencyNumber ZRAufWertAuswItem::GetZuschlagsBasisRE() const {
  if (!m_item || !m_item->IsZuschlag()) return ZRCurrencyNumber();
  return m_item->GetEinheitsPreisFixed(4);
}

bool ZRAufWertAuswItem::MustBracketGP(MengenTyp qt, int b) const { return m_item && m_item->MustBracketGP(qt, b); }

bool ZRAufWertAuswItem::MustBracketMehrMinder(MengenTyp qt, int b) const {
  return m_item && m_item->MustBracketMehrMinder(qt, b);
}

ZRCurrencyNumber ZRAufWertAuswItem::GetDiscountAmt() const {
  return m_item ? m_item->GetDiscountAmt() : ZRCurrencyNumber();
}

// Works as a pair with BracketDiscountAmtOf, for groups only. Flag 48 brackets both amounts;
// without it, flag 47 set brackets this one alone, and flag 47 clear brackets the discount amount
// alone.
bool ZRAufWertAuswItem::BracketAAFOf(ZRLVLeistungsItem* item) {
  if (!item || !item->IsLVItemGroup()) return false;
  return item->GetFlag(48) != 0 || item->GetFlag(47) != 0;
}

bool ZRAufWertAuswItem::BracketDiscountAmtOf(ZRLVLeistungsItem* item) {
  if (!item || !item->IsLVItemGroup()) return false;
  return item->GetFlag(48) != 0 || item->GetFlag(47) == 0;
}

bool ZRAufWertAuswItem::MustBracketAAF() const { return BracketAAFOf(m_item); }
bool ZRAufWertAuswItem::MustBracketDiscountAmt() const { return BracketDiscountAmtOf(m_item); }

bool ZRAufWertAuswItem::GetAbgleich() const { return m_item && m_item->GetAbgleich(); }
ZRString ZRAufWertAuswItem::GetDNTexte() const { return m_item ? m_item->GetDINText() : ZRString(); }
ZRString ZRAufWertAuswItem::GetSapWgr() const { return m_item ? m_item->GetSapWG() : ZRString(); }
ZRString ZRAufWertAuswItem::GetSapMatNr() const { return m_item ? m_item->GetSapMatNr() : ZRString(); }
ZRString ZRAufWertAuswItem::GetBukrsWerk() const { return m_item ? m_item->GetBukrWerkLgort() : ZRString(); }

// ---- the extraction ----------------------------------------------------------------------------

ZRLVExAuf::ZRLVExAuf(ZRLVLeistungsItem* start) : ZRLVExtraction(start) {}

ZRLVExAuf::~ZRLVExAuf() { DeleteRows(); }

void ZRLVExAuf::DeleteRows() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  // The array holds plain pointers, so each row is deleted before the array is emptied; emptying
  // it first would lose them.
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
}

void ZRLVExAuf::CreateAuswertungsItemArray() {
  // A second build starts over; the rows it drops are deleted at once.
  DeleteRows();
  ZRLV* lv = GetLv();
  // Without an LV or item tree the evaluation stays empty, as the old rows are already gone.
  if (!lv || !lv->GetLVItemTree()) return;
  for (ZRLVLeistungsItem* item : ItemsBelow(GetStartItem())) {
    // Internal positions, NU items and items of the internal level type get no row. Each item is
    // tested by itself, so leaving out a group doesn't leave out the items below it.
    if (item->IsLVItemInternPosition() || item->IsNU() || item->GetLevelType() == LEVTYPE_INTERN) continue;
    GetAuswertungsItemArray()->Add(new ZRAufWertAuswItem(item));
  }
}

ZRAufWertAuswItem* ZRLVExAuf::GetLVSumItem() const {
  ZRLV* lv = GetLv();
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  // The sum row is not added to the array, so DeleteRows never reaches it and the caller has to
  // delete it. Without a tree it holds no item, and its cells come out empty.
  return new ZRAufWertAuswItem(tree ? tree->GetRootItem() : nullptr);
}
