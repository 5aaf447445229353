// The row of the construction-performance evaluation: every value computed
// on request from the LV's sums per cost type and its root's totals.

#include "evaluation/ZRBauLeistungItem.h"

#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExKAS.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "support/ZRException.h"
#include "support/ZRStringUtil.h"

// Computes the cells of one evaluation row on request, branching on the row type. Cost type rows
// ask the LV for sums by cost type key, a subtotal adds up a subtree, and the summary rows combine
// the root's EKT sum, its total price and the business cost percentage. Blocked and Option9166
// decide when the price-based values are withheld. No computed value is kept in the row;
// SetProzent writes to the LV, and CheckParent swaps the row's cost type for the length of one
// calculation.
ZR_IMPLEMENT_DYNCREATE(ZRBauLeistungItem, ZRModelObject, 60840)

// ---- what the rows share with their extraction ----------------------------------------------------

namespace kas_eval {

ZRLVLeistungsItem* RootOf(ZRLV* lv) {
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  return tree ? tree->GetRootItem() : nullptr;
}

// The cast answers null when the LV's structure is of another class, so callers must handle a null
// structure even with a valid LV.
ZRKostenstruktur* StructureOf(ZRLV* lv) { return lv ? dynamic_cast<ZRKostenstruktur*>(lv->GetKostenstruktur()) : nullptr; }

ZRLVKostenartKey KeyOf(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }

long Option9166(ZRLV* lv) {
  // Read for an order LV only; every other LV counts as 0.
  if (!lv || !lv->IsAuftragsLV() || !theOptMgrPtr) return 0;
  short value = 0;
  // An option that can't be read counts as 0, the same as for an LV that is no order, so callers
  // can't tell the two apart.
  if (!theOptMgrPtr->GetOption(9166, value, lv->GetCategory())) return 0;
  return value;
}

// True means the price-based values are withheld. In calculation mode 1, without either special
// configuration, Blocked(lv, false) is true, while Blocked(lv, true) is true only as long as
// option 9166 reads 0. A null LV counts as not blocked, so callers test for it themselves.
bool Blocked(ZRLV* lv, bool withOption) {
  if (!lv || lv->GetCalculationMode() != 1) return false;
  if (theConfiguration.WithTarvikSpecials() || theConfiguration.WithLeistungVergabe()) return false;
  return !withOption || Option9166(lv) == 0;
}

}  // namespace kas_eval

namespace {

ZRNumber RootPriceKas(ZRLV* lv, int category, int qt) {
  ZRLVLeistungsItem* root = kas_eval::RootOf(lv);
  return root ? ZRNumber(root->GetGesamtPreis(category, static_cast<MengenTyp>(qt))) : ZRNumber();
}

ZRNumber RootEktKas(ZRLV* lv, int qt) {
  ZRLVLeistungsItem* root = kas_eval::RootOf(lv);
  return root ? ZRNumber(root->GetEKTSum(1, static_cast<MengenTyp>(qt))) : ZRNumber();
}

ZRNumber ProzGeschkKas(ZRLV* lv) {
  ZRLVGrunddaten* gd = lv ? lv->GetLVGrunddaten() : nullptr;
  return gd ? gd->GetProzGeschk() : ZRNumber();
}

// The price basis: the part of the total price outside the other invoices
// times the LV factor, plus the other invoices.
ZRNumber PriceBasisKas(ZRLV* lv, int qt) {
  ZRNumber f(1);
  if (ZRLVGrunddaten* gd = lv ? lv->GetLVGrunddaten() : nullptr) {
    f = gd->GetFaktor();
    // An empty factor counts as 1, but a factor of 0 is kept and leaves only the other invoices in
    // the result.
    if (f.IsEmpty()) f = ZRNumber(1);
  }
  // The other invoices are taken out before the factor is applied and put back afterwards. With a
  // total of 1100, other invoices of 100 and a factor of 0.9 the basis is (1100 - 100) * 0.9 + 100
  // = 1000.
  const ZRNumber other = RootPriceKas(lv, 0x100, qt);
  ZRNumber y = RootPriceKas(lv, 1, qt);
  y -= other;
  y *= f;
  y += other;
  return y;
}

// The plain product, empty when an operand is empty.
ZRNumber PlainProductKas(const ZRNumber& a, const ZRNumber& b) { return ZRNumber::MultiplyInto(a, b); }

bool HasUnitKas(ZRKostenart* k) { return k && k->GetEinh(); }

}  // namespace

// ---- quantities ------------------------------------------------------------------------------------------

ZRNumber ZRBauLeistungItem::GetMenge(int qt) const {
  if (!m_lv || !HasUnitKas(m_kostenart)) return ZRNumber();
  return m_lv->GetKASMenge(kas_eval::KeyOf(m_kostenart), 1, static_cast<unsigned char>(qt));
}

// Uses the quantity type the LV is currently set to, where GetLvMenge asks for type 5.
ZRNumber ZRBauLeistungItem::GetVaMenge() const {
  if (!m_lv || (m_typ != KOSTENART && m_typ != KOSTENART_EINH)) return ZRNumber();
  return GetMenge(m_lv->GetMengenTyp());
}

ZRNumber ZRBauLeistungItem::GetLvMenge() const {
  if (m_typ == KOSTENART || (m_typ == KOSTENART_EINH && HasUnitKas(m_kostenart))) return GetMenge(5);
  return ZRNumber();
}

// ---- texts -----------------------------------------------------------------------------------------------

ZRString ZRBauLeistungItem::GetKAS() const {
  if (!m_kostenart) return ZRString();
  // A subtotal shows a fixed text here in place of its code; GetKASSumZeile still answers the code
  // for it.
  if (m_typ == ZWISCHENSUMME) {
    ZRString text;
    text.LoadTabField(4801, "", 0);
    return text;
  }
  return m_kostenart->GetKas();
}

ZRString ZRBauLeistungItem::GetKartBez() const {
  // A cost type's own short name wins over the row type, so the texts below are reached only by
  // rows without a cost type.
  if (m_kostenart) return m_kostenart->GetKurzBez();
  switch (m_typ) {
    case HERSTELLKOSTEN: return LoadResourceString(m_lv && m_lv->IsKostenTyp(5) ? 5404 : 7887);
    case GESCHAEFTSKOSTEN: return LoadResourceString(5405);
    case SELBSTKOSTEN: return LoadResourceString(5407);
    case ERSOLL: return LoadResourceString(5408);
    case AUFTRAGSWERT: return LoadResourceString(23724);
    case SONSTRECHNUNG: return LoadResourceString(7344);
    default: return ZRString();
  }
}

ZRString ZRBauLeistungItem::GetKASBez() const { return m_kostenart ? m_kostenart->GetBez() : ZRString(); }
ZRString ZRBauLeistungItem::GetMatNr() const { return m_kostenart ? m_kostenart->GetMatNr() : ZRString(); }
ZRString ZRBauLeistungItem::GetKASSumZeile() const { return m_kostenart ? m_kostenart->GetKas() : ZRString(); }

ZRString ZRBauLeistungItem::GetEinheit() const {
  ZRUnit* unit = m_kostenart ? m_kostenart->GetEinh() : nullptr;
  return unit ? unit->GetUnit() : ZRString();
}

// ---- costs -----------------------------------------------------------------------------------------------

ZRNumber ZRBauLeistungItem::GetKosten(ZRKostenart* kostenart, int category, int qt) const {
  ZRLVLeistungsItem* root = kas_eval::RootOf(m_lv);
  if (!root) return ZRNumber();
  // The test looks at the row's own cost type, not at the argument: a row without one gets the
  // root's sum whatever cost type is passed.
  if (!m_kostenart) return ZRNumber(root->GetEKTSum(category, static_cast<MengenTyp>(qt)));
  return m_lv->GetKosten(kas_eval::KeyOf(kostenart), category, static_cast<unsigned char>(qt));
}

ZRNumber ZRBauLeistungItem::SubtreeKosten(int qt) const {
  ZRKostenstruktur* structure = kas_eval::StructureOf(m_lv);
  // The direct children decide whether there is a subtotal at all, while the sum below runs over
  // the whole subtree.
  if (!structure || !m_kostenart || structure->GetChildKostenarten(m_kostenart).empty()) return ZRNumber();
  ZRNumber sum;
  for (ZRKostenart* k : structure->GetSubtreeKostenarten(m_kostenart)) sum += GetKosten(k, 1, qt);
  return sum;
}

// Cost type, subtotal and production cost rows are answered from the cost sums alone, even when
// Blocked holds. The five rows that break out of the first switch must pass the Blocked test and,
// except for the other invoices, are built on the price basis y.
ZRNumber ZRBauLeistungItem::GetVaKosten() const {
  if (!m_lv) return ZRNumber();
  const int mt = m_lv->GetMengenTyp();
  switch (m_typ) {
    case KOSTENART:
    case KOSTENART_EINH: return m_kostenart ? GetKosten(m_kostenart, 1, mt) : ZRNumber();
    case ZWISCHENSUMME: return SubtreeKosten(mt);
    case HERSTELLKOSTEN: return RootEktKas(m_lv, mt);
    case GESCHAEFTSKOSTEN:
    case SELBSTKOSTEN:
    case ERSOLL:
    case AUFTRAGSWERT:
    case SONSTRECHNUNG: break;
    default: return ZRNumber();
  }
  if (kas_eval::Blocked(m_lv, true)) return ZRNumber();
  const ZRNumber pg = ProzGeschkKas(m_lv);
  // The percentage becomes a fraction, and an empty one stays empty. With y = 1000, an EKT sum of
  // 800 and 10 percent, g is 0.1: business costs 100, prime costs 900, target result 1000 - 900 =
  // 100 and order value 1000.
  const ZRNumber g = pg.IsEmpty() ? ZRNumber() : pg / ZRNumber(100);
  ZRNumber y = PriceBasisKas(m_lv, mt);
  switch (m_typ) {
    case GESCHAEFTSKOSTEN: y *= g; return y;
    case SELBSTKOSTEN: {
      // Without a percentage the addend is 0 and the prime costs equal the EKT sum.
      ZRNumber x = g.IsEmpty() ? ZRNumber(0) : y;
      if (!g.IsEmpty()) x *= g;
      return RootEktKas(m_lv, mt) + x;
    }
    case ERSOLL: {
      ZRNumber z;
      try {
        // A product that throws or turns out invalid counts as 0, so the target result is then the
        // basis less the EKT sum.
        z = PlainProductKas(y, g);
      } catch (const ZRMathException&) {
        z = ZRNumber(0);
      }
      if (!z.IsValid()) z = ZRNumber(0);
      return y - (RootEktKas(m_lv, mt) + z);
    }
    case AUFTRAGSWERT: return y;
    case SONSTRECHNUNG: return m_lv->GetGesamtpreisSonstigeRechnungen(0x100, static_cast<unsigned char>(mt));
    default: return ZRNumber();
  }
}

// The target result as a percentage of the price basis, in the LV's current quantity type. The
// Blocked test is left to GetProzent and GetLeKosten, which run it before they call this.
ZRNumber ZRBauLeistungItem::GetErsollProzent() const {
  if (!m_lv) return ZRNumber();
  const int mt = m_lv->GetMengenTyp();
  const ZRNumber y = PriceBasisKas(m_lv, mt);
  // The basis is the divisor at the end, so an empty or zero one has no percentage.
  if (y.IsEmpty() || y.IsZero()) return ZRNumber();
  const ZRNumber pg = ProzGeschkKas(m_lv);
  ZRNumber gk;
  try {
    if (!pg.IsEmpty()) gk = PlainProductKas(y, pg) / ZRNumber(100);
  } catch (const ZRMathException&) {
    gk = ZRNumber();
  }
  // With y = 1000, an EKT sum of 800 and 10 percent, gk is 100, d is 100 and the answer is 100 *
  // 100 / 1000 = 10.
  const ZRNumber d = y - (RootEktKas(m_lv, mt) + gk);
  if (d.IsEmpty()) return ZRNumber();
  try {
    return (ZRNumber(100) * d) / y;
  } catch (const ZRMathException&) {
    return ZRNumber();
  }
}

ZRNumber ZRBauLeistungItem::GetProzent() const {
  if (!m_lv) return ZRNumber();
  if (m_kostenart && m_lv->IsAuftragsLV()) {
    auto* order = dynamic_cast<ZRLVAuftrag*>(m_lv);
    if (!order || kas_eval::Option9166(m_lv) == 0 || m_typ == ZWISCHENSUMME) return ZRNumber();
    // The nearest ancestor's percentage stands for a cost type without one.
    ZRKostenstruktur* structure = kas_eval::StructureOf(m_lv);
    // A chain of parents can't be longer than the number of cost types, so this bound ends the
    // walk even if the parent links formed a loop. Without a structure 64 steps are allowed.
    const int limit = structure ? structure->GetNumKostenarten() + 1 : 64;
    ZRKostenart* k = m_kostenart;
    ZRNumber p = order->GetGskProzent(k);
    for (int steps = 0; p.IsEmpty() && steps < limit; ++steps) {
      k = k->GetParentKostenart();
      // When the topmost cost type is reached without a percentage, p is still empty and is
      // answered that way.
      if (!k) break;
      p = order->GetGskProzent(k);
    }
    return p;
  }
  if (kas_eval::Blocked(m_lv, true)) return ZRNumber();
  if (m_typ == GESCHAEFTSKOSTEN) return ProzGeschkKas(m_lv);
  if (m_typ == ERSOLL) return GetErsollProzent();
  return ZRNumber();
}

ZRNumber ZRBauLeistungItem::GetKostenAnsatz() const {
  if ((m_typ != KOSTENART && m_typ != KOSTENART_EINH) || !HasUnitKas(m_kostenart)) return ZRNumber();
  const ZRNumber q = GetVaMenge();
  // The quantity is the divisor below. Costs of 500 over a quantity of 20 give a rate of 25; costs
  // and quantity both follow the LV's current quantity type.
  if (q.IsEmpty() || q.IsZero()) return ZRNumber();
  return GetVaKosten() / q;
}

ZRNumber ZRBauLeistungItem::GetLeKosten() const {
  if (!m_lv) return ZRNumber();
  const int mt = m_lv->GetMengenTyp();
  // Relies on the enum order: the types above HERSTELLKOSTEN are the price-based summary rows,
  // which stay empty for a filtered LV or quantity type 0.
  if (m_typ > HERSTELLKOSTEN && (m_lv->IsFiltered() || mt == 0)) return ZRNumber();
  switch (m_typ) {
    case KOSTENART:
    case KOSTENART_EINH: return m_kostenart ? GetKosten(m_kostenart, 1, 5) : ZRNumber();
    case ZWISCHENSUMME: return SubtreeKosten(5);
    case HERSTELLKOSTEN: return RootEktKas(m_lv, 5);
    case GESCHAEFTSKOSTEN:
    case SELBSTKOSTEN:
    case ERSOLL:
    case AUFTRAGSWERT:
    case SONSTRECHNUNG: break;
    default: return ZRNumber();
  }
  // Stricter than in GetVaKosten: here option 9166 can't lift the block.
  if (kas_eval::Blocked(m_lv, false)) return ZRNumber();
  if (m_typ == SONSTRECHNUNG) return m_lv->GetGesamtpreisSonstigeRechnungen(0x100, 5);
  ZRNumber p = ProzGeschkKas(m_lv);
  if (p.IsEmpty()) p = ZRNumber(0);
  // The target percentage comes from the LV's current quantity type, while the EKT sum below is
  // taken in type 5.
  const ZRNumber e = GetErsollProzent();
  const ZRNumber ekt = RootEktKas(m_lv, 5);
  const ZRNumber hundred(100);
  // The EKT sum is treated as the part of the order value left after p and e percent. With ekt =
  // 800 and p = e = 10 the divisor is 80: business costs 8 * 1000 / 80 = 100, prime costs 900,
  // target result 100, order value 800 * 1.25 = 1000. At p + e = 100 the divisor is 0; a
  // ZRMathException in these formulas makes the value empty.
  try {
    switch (m_typ) {
      case GESCHAEFTSKOSTEN:
        // A percentage of 0 leaves the business cost row blank instead of showing 0.
        if (p.IsZero()) return ZRNumber();
        return (ekt / hundred) * ((hundred * p) / (hundred - (p + e)));
      case SELBSTKOSTEN: return ekt + ((hundred * p) * (ekt / hundred)) / ((hundred - p) - e);
      case ERSOLL: return ((hundred * e * ekt) / (hundred - (p + e))) / hundred;
      case AUFTRAGSWERT: return ekt * (ZRNumber(1) + (p + e) / (hundred - (p + e)));
      default: return ZRNumber();
    }
  } catch (const ZRMathException&) {
    return ZRNumber();
  }
}

ZRNumber ZRBauLeistungItem::GetRestauftrag() const {
  if (!m_lv) return ZRNumber();
  // This range check also depends on the enum order. It is needed because GetVaKosten tests
  // neither the filter nor quantity type 0 and would still answer a value.
  if (m_typ >= GESCHAEFTSKOSTEN && m_typ <= SONSTRECHNUNG &&
      (kas_eval::Blocked(m_lv, false) || m_lv->IsFiltered() || m_lv->GetMengenTyp() == 0))
    return ZRNumber();
  ZRNumber done = GetLeKosten();
  const ZRNumber nu = GetNuLeKosten();
  if (!nu.IsEmpty()) done += nu;
  return GetVaKosten() - done;
}

void ZRBauLeistungItem::SetProzent(const ZRNumber& percent) {
  auto* order = dynamic_cast<ZRLVAuftrag*>(m_lv);
  if (!order || !m_kostenart) return;
  // Writes the LV: refused when it may not be changed (read-only or locked).
  if (!order->IsModifyAllowed(1)) return;
  order->SetGskProzent(m_kostenart, percent);
  // The order matters: the overall percentage is brought up to date once the new value is stored,
  // and event 1083 goes out last, so its actions run on finished figures.
  order->ActualizeGSK();
  theActionPool.ExecuteActionsFor(m_lv, 1083, 0, nullptr);
}

// hasCosts is written only when a matching ancestor is found, so the caller must give it a value
// beforehand.
ZRString ZRBauLeistungItem::CheckParent(int codeLength, bool digitsOnly, bool& hasCosts) {
  ZRString code;
  ZRKostenstruktur* structure = kas_eval::StructureOf(m_lv);
  int steps = structure ? structure->GetNumKostenarten() + 1 : 64;
  for (ZRKostenart* up = m_kostenart ? m_kostenart->GetParentKostenart() : nullptr; up && steps-- > 0;
       up = up->GetParentKostenart()) {
    code = up->GetKas();
    const int length = static_cast<int>(code.GetLength());
    // Longer codes are passed over, and a shorter one ends the search. With ancestors "120" and
    // "12", length 2 skips the first and answers "12"; with ancestors "1203" and "12", length 3
    // answers an empty code.
    if (length > codeLength) continue;
    if (length < codeLength) return ZRString();
    if (digitsOnly) {
      for (int i = 0; i < length; ++i)
        if (!IsAsciiDigit(code[i])) return ZRString();
    }
    // The ancestor's costs as if the row were its row.
    ZRKostenart* own = m_kostenart;
    // GetVaKosten reads the member, so the ancestor takes its place for this one call. It must be
    // put back on the exception path too, or the row would go on answering for its ancestor.
    m_kostenart = up;
    ZRNumber costs;
    try {
      costs = GetVaKosten();
    } catch (...) {
      m_kostenart = own;
      throw;
    }
    m_kostenart = own;
    // Costs of 0 count as costs; only an empty number means none.
    hasCosts = !costs.IsEmpty();
    return code;
  }
  return code;
}
