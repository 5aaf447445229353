// The award values of the items of the subcontractor LV (own costing, GdV,
// award value and the pseudo bidders of the active award unit) as the
// subcontractor LV's field interface reads and writes them.

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "fields/ZRLVNUFieldBlocks.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRNuNachtragItem.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRFastCast.h"
#include "support/ZRStringUtil.h"

using nu_fields::AnswerOf;
using nu_fields::InKAW;
using nu_fields::Marks;

namespace {

// The pseudo bidder of a kind (32 own costing, 64 GdV, 128 award value), null without.
ZRVergabeBieter* NuPseudoBidder(ZRVergabeEinheit* unit, int kind) {
  ZRVergabeBieter* bidder = nullptr;
  // A failed lookup returns null outright, so nothing that GetBieter may have left in bidder
  // reaches the callers. They test for null before they use the result.
  if (unit && !unit->GetBieter(bidder, kind)) return nullptr;
  return bidder;
}

// The callers pass key 0 for every item that is not the LV root. No list contains 0, so an
// ordinary row never matches a summary row.
bool NuIsSummaryKeyOf(std::uintptr_t key, std::initializer_list<std::uintptr_t> keys) {
  for (std::uintptr_t k : keys)
    if (k == key) return true;
  return false;
}

}  // namespace

// Collects the value in d and its display marks in m, then turns both into out and the answer at
// the end. A field or row without a value just leaves d empty, so a new case needs no return of
// its own. out is reset to an empty KAW amount first, so the early exit leaves no old value
// behind.
int ZRLVNUInterface::GetNuWert(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber& out) {
  out = ZRFormulaCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  if (!item || (!item->IsLVNUItemPosition() && !item->IsLVNUItemGroup())) return 1;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  // pos includes the successful cast, so code guarded by pos may dereference nu without a further
  // test.
  const bool pos = item->IsLVNUItemPosition() != 0 && nu;
  const bool group = item->IsLVItemGroup() != 0;
  const unsigned char q = QT();
  // The root item stands for several summary rows that differ only in their row key. For other
  // items the key is forced to 0, which selects the ordinary branch in the cases below.
  const std::uintptr_t key = item->IsLVItemRoot() ? row.GetKey() : 0;
  ZRVergabeEinheit* U = ActiveUnit();
  ZRVergabeBieter* own = NuPseudoBidder(U, ZRVergabeBieter::TYPE_EIGENKALK);
  ZRVergabeBieter* gdv = NuPseudoBidder(U, ZRVergabeBieter::TYPE_GDV);
  ZRVergabeBieter* award = NuPseudoBidder(U, ZRVergabeBieter::TYPE_VERGABE);

  ZRExtendedCurrencyNumber d(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
  Marks m;
  // A bidder's total in an ordinary row, bracketed as the row's kind says.
  auto bidderTotal = [&](ZRVergabeBieter* bracketBidder, ZRVergabeBieter* b) {
    // bracketBidder decides the brackets and b supplies the amount; they may differ. For anything
    // but a position bracketBidder is ignored and the item decides by quantity type alone.
    d = InKAW(item->GetNuGP(1, q, U, b));
    m.computed = true;
    m.bracket = pos ? nu->MustBracketGP(q, bracketBidder) : item->MustBracketGP(q, 1);
  };
  switch (id) {
    case 2907:
    case 5225:
      if (!group) d = ZRExtendedCurrencyNumber(item->GetNuEigenKalkulation(1, q));
      break;
    case 2908:
    case 5241:
      if (!group) {
        d = item->GetNuGdV(1, q);
        // The amount counts as computed once a GdV factor is present; without a factor it is an
        // entered value and keeps the plain mark.
        m.computed = !item->GetNuGdVFaktor().IsEmpty();
      }
      break;
    case 5217:
    case 5222:
      // A hidden total leaves d empty and sets no mark, so neither amount nor bracket is passed
      // on.
      if (!item->MustHideGP(0)) {
        d = InKAW(id == 5217 ? item->GetGesamtNuEigenKalkulation(2048, q) : item->GetGesamtNuGdV(2048, q));
        m.computed = true;
        m.bracket = item->MustBracketGP(q, 1);
      }
      break;
    case 21924:
    case 21926:
      if (!group) d = item->GetNuGdVEPAG();
      break;
    case 21925:
    case 21927:
      // The factor is a plain number. It is wrapped as an amount because this overload can only
      // hand out currency values; the ZRFormulaNumber overload strips the currency again.
      if (!group) d = InKAW(ZRExtendedNumber(item->GetNuGdVFaktor()));
      break;
    case 5226:
    case 5242: {
      ZRVergabeBieter* b = id == 5226 ? own : gdv;
      if (!U || !b) break;
      // Four kinds of rows: 2923 and 15591 show the bidder's total without brackets, the listed
      // summary rows stay empty, 15592 shows the alternative sum, and all remaining rows, ordinary
      // items with key 0 included, show the total with brackets.
      if (key == 2923 || key == 15591) {
        d = InKAW(item->GetNuGP(1, q, U, b));
        m.computed = true;
      } else if (NuIsSummaryKeyOf(key, {2921, 2922, 5282, 15590, 16082, 21881})) {
        // no value in these rows
      } else if (key == 15592) {
        // The comma joins both assignments under the one if: for 5242 neither the value nor the
        // computed mark is set, and the row stays empty.
        if (id == 5226) d = InKAW(b->GetAlternativSumme()), m.computed = true;
      } else {
        // The GdV column brackets a position as the own costing does.
        bidderTotal(own, b);
      }
      break;
    }
    case 5243:
      if (!group && U && award) d = item->GetNuEP(1, q, U, award);
      break;
    case 5255:
      if (!U || !award) break;
      // Row 2921 and the ordinary rows read the same total, but only 2921 is marked as computed.
      // The other summary rows listed below stay empty.
      if (key == 2921) {
        d = InKAW(item->GetNuGP(1, q, U, award));
        m.computed = true;
      } else if (!NuIsSummaryKeyOf(key, {2922, 2923, 5282, 15590, 15591, 15592, 16082, 21881})) {
        d = InKAW(item->GetNuGP(1, q, U, award));
      }
      break;
    default:
      break;
  }
  out = nu_fields::ToFormula(d);
  return AnswerOf(d, m);
}

// Works in two stages. The fields of the first switch are read as amounts by the currency overload
// and lose their currency here, with the answer passed on unchanged. The remaining fields are
// converted to KAW and answer 8, or 1 when empty. A field in neither switch answers 1.
int ZRLVNUInterface::GetNuWert(const ZRRowId& row, unsigned id, ZRFormulaNumber& out) {
  out = ZRFormulaNumber();
  switch (id) {
    case 2907:
    case 2908:
    case 5217:
    case 5222:
    case 5225:
    case 5226:
    case 5241:
    case 5242:
    case 5243:
    case 5255:
    case 21924:
    case 21925: {
      ZRFormulaCurrencyNumber amount;
      const int answer = GetNuWert(row, id, amount);
      // Only the number is kept; the currency of the amount is lost to the caller at this point.
      out = ZRFormulaNumber(amount.GetValue());
      return answer;
    }
    default:
      break;
  }
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  if (!item) return 1;
  const unsigned char q = QT();
  const bool group = item->IsLVItemGroup() != 0;
  ZRCurrencyNumber v;
  switch (id) {
    case 9214:
    case 9217:
      // Own costing has no value on groups here, whereas the GdV fields below do not test for a
      // group.
      if (group) return 1;
      v = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(item->GetNuEigenKalkulation(1, q)));
      break;
    case 9216:
    case 9218:
      v = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(item->GetNuGdV(1, q)));
      break;
    case 9219: {
      ZRVergabeEinheit* U = ActiveUnit();
      ZRVergabeBieter* award = NuPseudoBidder(U, ZRVergabeBieter::TYPE_VERGABE);
      if (!U || !award) return 1;
      v = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(item->GetNuEP(1, q, U, award)));
      break;
    }
    default:
      return 1;
  }
  // Conversion may leave an empty amount. It answers 1 and out keeps the empty number set at the
  // start.
  if (v.IsEmpty()) return 1;
  out = ZRFormulaNumber(v.GetValue());
  return 8;
}

// Stores the entered value, notes in kind which pseudo bidder it belongs to, fires the cost update
// and finally checks whether the position's price alignment depends on that bidder. It returns 0
// on every path, so the caller can't tell an ignored entry from a stored one.
CheckDataType ZRLVNUInterface::SetNuWert(const ZRRowId& row, unsigned id, const ZRFormulaCurrencyNumber& value) {
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  if (!item || id == 0) return 0;
  // In this one cell of the root the entry is a factor of the LV's base data, not an amount of the
  // item. It must be caught before the switch, which knows nothing of row keys.
  if (item->IsLVItemRoot() && row.GetKey() == 2922 && id == 5255) {
    // The conditional yields null without an LV or base data; then nothing is stored, but the
    // update below still fires.
    if (ZRLVGrunddaten* data = GetLV() ? GetLV()->GetLVGrunddaten() : nullptr) data->SetFaktor(value.GetValue());
    Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
    return 0;
  }
  const ZRCurrencyNumber amount(value.GetValue(), value.GetCurrency());
  int kind = 0;
  switch (id) {
    case 2907:
    case 5225:
      // Own costing takes the formula value itself, while the other setters get the plain amount
      // built from its value and currency.
      item->SetNuEigenKalkulation(value);
      kind = ZRVergabeBieter::TYPE_EIGENKALK;
      break;
    case 2908:
    case 5241:
      item->SetNuGdV(amount, 0);
      kind = ZRVergabeBieter::TYPE_GDV;
      break;
    case 2909:
    case 5243:
      item->SetNuVergabe(amount);
      kind = ZRVergabeBieter::TYPE_VERGABE;
      break;
    case 21924:
    case 21926:
      item->SetNuGdVEPAG(amount);
      kind = ZRVergabeBieter::TYPE_GDV;
      break;
    case 21925:
    case 21927:
      // The factor has no currency, so just the number is stored. This branch returns itself and
      // does not reach the alignment check that follows the price fields.
      item->SetNuGdVFaktor(value.GetValue(), 0);
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
      return 0;
    default:
      // An unknown field stores nothing but still triggers the cost update.
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
      return 0;
  }
  // Without an active unit there is no pseudo bidder to align to: the value
  // stays stored and the costs are actualized.
  ZRVergabeEinheit* U = ActiveUnit();
  ZRVergabeBieter* pseudo = NuPseudoBidder(U, kind);
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  // The order of the tests matters: RecalcPauschAngl does work, so it stands last and runs only if
  // the position is aligned to the very bidder whose price was just written. Example: an entry in
  // 2908 sets kind to GdV; if the position is aligned to the own costing bidder, the comparison
  // fails and no recalculation is fired.
  if (U && pseudo && nu && item->IsLVNUItemPosition() && nu->GetNuEPAngleichungRef(U, nullptr) == pseudo &&
      U->RecalcPauschAngl(nullptr, nullptr, item, false))
    Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
  return 0;
}

// The plain number overload writes a single cell, the factor in row 2922 of the root. Every other
// target is ignored with answer 0.
CheckDataType ZRLVNUInterface::SetNuWert(const ZRRowId& row, unsigned id, const ZRFormulaNumber& value) {
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  if (!item || !item->IsLVItemRoot() || row.GetKey() != 2922 || id != 5255) return 0;
  if (ZRLVGrunddaten* data = GetLV() ? GetLV()->GetLVGrunddaten() : nullptr) data->SetFaktor(value);
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
  return 0;
}

// ---- the item fields of the subcontractor LV ----------------------------------------------------

namespace {

// The award unit's award bidder, null without unit.
ZRVergabeBieter* NuAwardBidder(ZRVergabeEinheit* unit) { return unit ? unit->GetVergabeBieter() : nullptr; }

// The text with its answer: 1 when empty, else 2.
int NuTextAnswer(ZRString& out, const ZRString& text) {
  // out is overwritten even for answer 1, so an empty text clears what the caller had.
  out = text;
  return text.empty() ? 1 : 2;
}

// The part of a resource text before its first tab.
ZRString NuFirstTabPart(const ZRString& text) {
  // "Sum\tTotal" gives "Sum", a text without a tab is returned whole, and one that starts with a
  // tab gives an empty text, which GetItemText treats as no caption.
  const auto tab = text.find('\t');
  return tab == ZRString::npos ? text : ZRString(text.substr(0, tab));
}

// Includes 16083, 16084, 16907 and 16908, which the lists in GetNuWert lack. A new summary row
// must be entered here to get its caption from the resources.
bool NuIsSummaryRowKey(std::uintptr_t key) {
  return NuIsSummaryKeyOf(key,
                          {2921, 2922, 2923, 5282, 15590, 15591, 15592, 16082, 16083, 16084, 16907, 16908, 21881});
}

}  // namespace

// Returns the answer code and reports in handled whether the field belongs here. out is written
// only when there is a value, so a caller must look at the answer before using it. Answers are 1
// for no value, 2 for a value as stored, 8 for a computed one and 40 for a computed one in
// brackets.
int ZRLVNUInterface::GetItemNumber(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out,
                                   bool& handled) {
  // Filters the fields before any unit or bidder is looked up. A new field must be entered both
  // here and in the switch below, otherwise it is turned away as not handled.
  switch (id) {
    case 10645:
    case 16880:
    case 16881:
    case 16882:
    case 16884:
    case 16885:
    case 16886:
    case 16887:
    case 16906:
    case 17259:
    case 20103:
      break;
    default:
      handled = false;
      return 1;
  }
  handled = true;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(&item);
  const bool pos = item.IsLVNUItemPosition() != 0 && nu;
  const bool nuGroup = item.IsLVNUItemGroup() && nu;
  const bool root = item.IsLVItemRoot() != 0;
  const std::uintptr_t key = root ? row.GetKey() : 0;
  const unsigned char q = QT();
  ZRVergabeEinheit* U = ActiveUnit();
  ZRVergabeBieter* AB = NuAwardBidder(U);
  // Computed with the bracket of quantity type k (positions) or the alternative (groups).
  auto bracketOf = [&](unsigned char k) { return pos ? nu->MustBracketGP(k, AB) : item.IsAlternativ(); };
  auto answerOf = [&](const ZRExtendedNumber& v, unsigned char k) {
    if (v.IsEmpty()) return 1;
    // The cast keeps the number and drops the status carried by the extended type; brackets are
    // expressed by the answer alone.
    out = ZRFormulaNumber(static_cast<const ZRNumber&>(v));
    return bracketOf(k) ? 40 : 8;
  };
  // The invoice values of the award bidder are read on subcontractor groups,
  // positions and (in its rows) the root, never of a lump-summed position.
  auto eligible = [&](std::initializer_list<std::uintptr_t> rootRows, bool lumpSumTest) {
    // The root may count as a subcontractor group as well, so it is excluded from the first test
    // and admitted only through rootRows. A true result also guarantees that U and AB are not
    // null, which the calls after it rely on.
    const bool row = (nuGroup && !root) || pos || (root && NuIsSummaryKeyOf(key, rootRows));
    if (!row || !U || !AB) return false;
    return !(lumpSumTest && pos && nu->IsPauschaliert(U, AB));
  };
  // Two fields of this row read through the interface.
  auto readNumber = [&](unsigned field) {
    // Reading through GetFieldValue makes derived fields work on the values of the other columns,
    // with their rules for empty rows. Answer 1 becomes an empty number. The fields read this way
    // must not read back: 16884 and 16885 use 16882 and 16906, 16886 uses 16887, and 16880 uses
    // 19588 and 17263.
    ZRFormulaNumber v;
    return GetFieldValue(row, field, v) == 1 ? ZRNumber() : static_cast<ZRNumber>(v);
  };
  auto readAmount = [&](unsigned field) {
    ZRFormulaCurrencyNumber v;
    return GetFieldValue(row, field, v) == 1 ? ZRNumber() : v.GetValue();
  };
  switch (id) {
    case 10645: {
      if (!pos) return 1;
      // The quantity invoiced beyond the tolerance of a tenth of the LV quantity.
      if ((U && AB && nu->IsPauschaliert(U, AB)) || !item.IsREmeldepflichtig(0, 1) || item.IsErloesReferenz())
        return 1;
      const ZRNumber Q = item.GetMenge(0);
      const ZRNumber R = item.GetReMengeNeu();
      if (Q.IsEmpty() || R.IsEmpty()) return 1;
      // With Q = 100: R = 85 gives 15 and is shown; R = 95 gives 5 and is not. Above Q the
      // difference is taken from 110, so R = 115 gives -5 and stays hidden, while R = 125 gives
      // -15 and is shown.
      ZRNumber d = Q >= R ? ZRNumber(Q - R) : ZRNumber(ZRNumber(1.1) * Q - R);
      ZRNumber tolerance = ZRNumber(0.1) * Q;
      ZRNumber absD = d;
      // Abs changes the number in place. The test therefore works on a copy, so that d keeps its
      // sign for the output, and the tolerance stays positive for a negative quantity.
      tolerance.Abs();
      absD.Abs();
      if (!(tolerance < absD)) return 1;
      out = ZRFormulaNumber(d);
      return 8;
    }
    case 16880: {
      const ZRNumber a = readAmount(19588);
      const ZRNumber b = readAmount(17263);
      // An empty or zero divisor leaves the field without a value. Example: 90 in 19588 and 100 in
      // 17263 give 0.9.
      if (a.IsEmpty() || b.IsEmpty() || b.IsZero()) return 1;
      out = ZRFormulaNumber(a / b);
      return pos && AB && nu->MustBracketGP(q, AB) ? 40 : 8;
    }
    case 16881:
      // The field counts as handled but has no value, which keeps the caller from looking for one
      // elsewhere.
      return 1;
    case 16882:
      // The test must come first, since it makes sure of unit and bidder. The last argument of
      // answerOf is the quantity type that decides the brackets: 1 here, 2 for the next two fields
      // and 4 for 16906.
      return eligible({16908}, true) ? answerOf(nu->GetNuVorAbrechnung(2048, 1, U, AB), 1) : 1;
    case 16887:
      return eligible({16908}, true) ? answerOf(nu->GetAbgrenzungNU(2048, 5, U, AB), 2) : 1;
    case 20103:
      return eligible({16908}, true) ? answerOf(nu->GetNuRechnungsWertAlt(2048, 2, U, AB), 2) : 1;
    case 16906: {
      if (!eligible({16908, 2922, 2923}, true)) return 1;
      ZRExtendedNumber v = nu->GetNuRechnungsWert(2048, 4, U, AB);
      // Two root rows derive from the same invoice value by the bidder's factor. With 1000 and a
      // factor of 0.97, row 2922 shows the change of -30, row 2923 the result of 970, and row
      // 16908 keeps 1000.
      if (!v.IsEmpty() && (key == 2922 || key == 2923)) {
        const ZRNumber aaf = nu->GetBieterAAF(U, AB);
        // The products below are plain numbers without a status. It is saved before v is
        // overwritten and put back afterwards.
        const std::uint8_t status = v.GetRawStatus();
        v = key == 2922 ? ZRNumber(v * (aaf - ZRNumber(1))) : ZRNumber(v * aaf);
        v.SetStatus(status);
      }
      return answerOf(v, 4);
    }
    case 16884:
    case 16885: {
      const ZRNumber a = readNumber(16882);
      const ZRNumber b = readNumber(16906);
      // Zero is refused only for the quotient. With a = 80 and b = 100, 16884 gives -20 and 16885
      // gives 0.8; with b = 0 the difference is still valid.
      if (a.IsEmpty() || b.IsEmpty() || (id == 16885 && b.IsZero())) return 1;
      out = ZRFormulaNumber(id == 16884 ? ZRNumber(a - b) : ZRNumber(a / b));
      const bool bracket = U && ((AB && pos && nu->MustBracketGP(1, AB)) || (nuGroup && item.IsAlternativ()));
      return bracket ? 40 : 8;
    }
    case 16886: {
      if (!eligible({16908}, false)) return 1;
      const ZRNumber total = item.GetNuGP(2048, q, U, AB);
      const ZRNumber accrual = readNumber(16887);
      // Share of the accrual in the total: 50 of 200 gives 0.25. The zero test guards the
      // division.
      if (total.IsEmpty() || total.IsZero() || accrual.IsEmpty()) return 1;
      out = ZRFormulaNumber(accrual / total);
      return (pos ? nu->MustBracketGP(q, AB) : item.IsAlternativ()) ? 40 : 8;
    }
    case 17259: {
      // On the root the factor belongs to row 2922 alone, and text positions have none.
      // SetItemNumber accepts this field but does not store it.
      if ((root && key != 2922) || item.IsLVNuItemTextPosition()) return 1;
      if (!U || !AB) return 1;
      out = item.GetNuAAF(U, AB);
      return 2;
    }
    default:
      handled = false;
      return 1;
  }
}

// Serves the amount columns. Each case picks its source by the kind of row (position, group or
// root row) and ends in put, or returns 1 early with out untouched. Stored prices answer 2,
// computed ones 8, and bracketed ones 40.
int ZRLVNUInterface::GetItemCurrency(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id,
                                     ZRFormulaCurrencyNumber& out, bool& handled) {
  handled = true;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(&item);
  const bool pos = item.IsLVNUItemPosition() != 0 && nu;
  const bool nuGroup = item.IsLVNUItemGroup() && nu;
  const bool group = item.IsLVItemGroup() != 0;
  const bool root = item.IsLVItemRoot() != 0;
  const std::uintptr_t key = root ? row.GetKey() : 0;
  const unsigned char q = QT();
  ZRVergabeEinheit* U = ActiveUnit();
  ZRVergabeBieter* AB = NuAwardBidder(U);
  // An empty value overrides the requested answer with 1, so the cases need no empty test of their
  // own, and brackets are never reported by put for an empty amount.
  auto put = [&](const ZRExtendedCurrencyNumber& v, int answer) {
    out = nu_fields::ToFormula(v);
    return v.IsEmpty() ? 1 : answer;
  };
  switch (id) {
    case 9639:
      if (group) return 1;
      return put(item.GetEinheitsPreisInclAAFVTW(1, q), 8);
    case 9640:
      return put(item.GetGesamtPreisVTW(1, q), 8);
    case 2890:
      if (group) return 1;
      return put(item.GetEinheitsPreisFixed(), 2);
    case 16770:
      return pos ? put(item.GetNuGdV(), 2) : 1;
    case 17258:
      return pos && U && AB ? put(item.GetNuEP(1, q, U, AB), 2) : 1;
    case 17260:
      return pos && U && AB ? put(InKAW(item.GetNuEPmitAAF(1, q, U, AB)), 8) : 1;
    case 17263:
      return pos ? put(theCurrencyConversionManager.ConvertToKAW(item.GetNuGdV(1, q)), 8) : 1;
    case 19588:
      return pos && U && AB ? put(nu->GetNuEPGesamt(U, AB), 8) : 1;
    case 21524:
      return pos && U && AB ? put(nu_fields::InVTW(item.GetNuEPmitAAF(1, q, U, AB)), 8) : 1;
    case 17264: {
      if (pos) {
        // A hidden total shows as bracketed without value.
        if (item.MustHideGP(0)) return 40;
        const ZRExtendedCurrencyNumber v = InKAW(item.GetGesamtNuGdV(1, q));
        ZRLVNachtragItem* supplement = item.GetNachtragItem();
        // Any one of the three conditions is enough for brackets; the amount itself is shown
        // unchanged.
        const bool bracket = (supplement && supplement->GetStatus() == 0x10000) || item.IsAlternativ() ||
                             item.IsBedarfspositionOhneGP();
        return put(v, bracket ? 40 : 8);
      }
      // Groups and the root row 2923 take the total of the GdV pseudo bidder, not the item's own
      // GdV total as positions do. Without that bidder there is no value.
      if ((nuGroup && !root) || (root && key == 2923)) {
        ZRVergabeBieter* gdv = nullptr;
        if (!U || !U->GetBieter(gdv, ZRVergabeBieter::TYPE_GDV)) return 1;
        return put(InKAW(item.GetNuGP(2048, q, U, gdv)), item.MustBracketGP(q, 1) ? 40 : 8);
      }
      return 1;
    }
    case 19587: {
      if (!U || !AB) return 1;
      ZRExtendedCurrencyNumber v(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
      bool bracket = false;
      // The root is tested before nuGroup, so that a root which also counts as a group gets its
      // row values. Root rows not named here leave v empty and answer 1.
      if (root) {
        if (key == 2923) v = InKAW(U->GetEPAngleichungsSummeProBieter(1, q, AB));
        if (key == 16082) v = InKAW(AB->GetZusatzkosten());
        if (key == 16083) {
          const ZRExtendedNumber a = U->GetEPAngleichungsSummeProBieter(1, q, AB);
          const ZRExtendedNumber b = AB->GetZusatzkosten();
          // An empty part must not wipe out the other: 120 and empty give 120, 120 and 30 give
          // 150, and two empty parts stay empty.
          v = InKAW(a.IsEmpty() ? b : b.IsEmpty() ? a : ZRExtendedNumber(ZRNumber(a + b)));
        }
      } else if (nuGroup) {
        v = nu->GetNuEPAngleichung(U, AB, 2048);
        bracket = item.IsAlternativ();
      } else if (pos) {
        v = item.GetNuEPAngleichung(U, AB);
      }
      return put(v, bracket ? 40 : 8);
    }
    case 17261:
    case 21525: {
      if (!U || !AB) return 1;
      // Both columns share one case. 17261 shows KAW and 21525 VTW, and the VTW column also asks
      // for other variants: 16384 where KAW passes 1, and 32768 where KAW passes 2048. Both
      // differences must be kept together when a row is changed.
      const bool vtw = id == 21525;
      if (pos) {
        ZRExtendedCurrencyNumber v = vtw ? nu_fields::InVTW(item.GetNuGP(16384, q, U, AB))
                                         : InKAW(item.GetNuGP(1, q, U, AB));
        // Mark 7 adds brackets in the KAW column only; the bidder's own bracket rule holds for
        // both.
        bool marked = nu->MustBracketGP(q, AB) ||
                      (!vtw && nu->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7);
        // A supplement outside the invoice sum shows its total in brackets.
        auto* supplement = korvel::FastCast<ZRNuNachtragItem*>(item.GetNachtragItem());
        if (supplement && !supplement->IsPartOfNuReLeSumme()) marked = true;
        return put(v, marked ? 40 : 8);
      }
      if (nuGroup && !root) {
        ZRExtendedCurrencyNumber v = vtw ? nu_fields::InVTW(item.GetNuGP(32768, q, U, AB))
                                         : InKAW(item.GetNuGP(2048, q, U, AB));
        return put(v, item.MustBracketGP(q, 1) ? 40 : 8);
      }
      if (!root) return 1;
      auto amount = [&](const ZRExtendedNumber& v) { return vtw ? nu_fields::InVTW(v) : InKAW(v); };
      ZRExtendedCurrencyNumber v(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
      bool bracket = false;
      switch (key) {
        case 15590:
          v = amount(AB->GetGeneralienSum(1));
          // Brackets in the KAW column show that this sum is apportioned to the effective prices.
          bracket = !vtw && U->IsEffPreisGeneralienUmlage();
          break;
        case 2923:
          v = vtw ? nu_fields::InVTW(item.GetNuGP(32768, q, U, AB)) : item.GetNuEP(2048, q, U, AB);
          break;
        case 2922:
          if (vtw) {
            const ZRExtendedCurrencyNumber gp = nu_fields::InVTW(item.GetNuGP(16384, q, U, AB));
            const ZRExtendedCurrencyNumber ep = nu_fields::InVTW(item.GetNuEP(16384, q, U, AB));
            v = gp;
            // The row shows the difference between total and price variant, rounded to two
            // decimals: 1050 less 1000 gives 50. Both amounts are in VTW, so the bare values may
            // be subtracted. If one is empty, the total stands as it is. The KAW column has no
            // value in this row.
            if (!gp.IsEmpty() && !ep.IsEmpty()) {
              ZRExtendedCurrencyNumber diff(gp.GetValue() - ep.GetValue(), gp.GetCurrency());
              diff.Round(2);
              v = diff;
            }
          }
          break;
        case 16082:
          if (vtw) return 1;
          v = InKAW(AB->GetZusatzkosten());
          bracket = U->IsEffPreisZusatzkostenUmlage() != 0;
          break;
        case 16083:
          // The unit is told the wanted currency through vtw, so the result does not pass through
          // amount like its neighbours.
          v = U->GetVergabeVolumen(true, 255, vtw);
          break;
        case 16084:
          // The sum carries its own currency: convert by it, never read the bare value.
          v = amount(ZRExtendedNumber(theCurrencyConversionManager.ConvertToKAW(U->GetNachtragsSumme()).GetValue()));
          break;
        case 16908:
          if (vtw) v = nu_fields::InVTW(item.GetNuEP(32768, q, U, AB));
          break;
        default:
          break;
      }
      return put(v, bracket ? 40 : 8);
    }
    case 21867: {
      if (!U || !AB) return 1;
      if (nuGroup && !root) return put(InKAW(item.GetNuEPeffektiv(2048, q, U, AB)), item.IsAlternativ() ? 40 : 8);
      if (!pos) return 1;
      // Unlike 17264, a hidden total does not suppress the value here; the effective price is
      // still put out, only in brackets. A lump-sum position is bracketed once it is apportioned.
      const bool bracket = nu->MustHideGP(U, AB, q) || item.IsBedarfspositionOhneGP() ||
                           (nu->IsPauschalPos(U, AB) && nu->IsUmgelegt(U, AB));
      return put(InKAW(item.GetNuEPeffektiv(1, q, U, AB)), bracket ? 40 : 8);
    }
    default:
      handled = false;
      return 1;
  }
}

// Answers captions for the root's summary rows and the text columns of subcontractor positions.
// Whatever it can't answer leaves with handled false and answer 1.
int ZRLVNUInterface::GetItemText(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRString& out,
                                 bool& handled) {
  handled = true;
  const std::uintptr_t key = item.IsLVItemRoot() ? row.GetKey() : 0;
  // The key of a summary row is also the number of its caption in the string resources.
  if (id == 2830 && key != 0 && NuIsSummaryRowKey(key)) {
    // The caption of a summary row; an empty one reads as an ordinary row.
    const ZRString caption = NuFirstTabPart(LoadResourceString(static_cast<unsigned>(key)));
    if (!caption.empty()) {
      out = caption;
      return 2;
    }
  }
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(&item);
  if (!item.IsLVNUItemPosition() || !nu) {
    handled = false;
    return 1;
  }
  const unsigned char q = QT();
  ZRLVNachUnternehmer* lv = NuLV();
  switch (id) {
    case 8110:
    case 16636:
    case 13952:
    case 16637: {
      // The award state of the position over the active units.
      ZRPtrArray<ZRVergabeEinheit*> units;
      ZRArray<int> flags;
      // Fills units and flags and returns the state. Above 1, all four fields are left unhandled.
      // State 1 gives the two status fields a fixed text, while 13952 and 16637 still list their
      // units as for lower states.
      const int state = nu->GetNUVergabeStatus(units, flags);
      if (state > 1 || (state == 1 && (id == 8110 || id == 16636))) {
        if (state > 1) break;
        out = LoadResourceString(16639);
        return 2;
      }
      const bool order = lv && lv->IsAuftragsPhase();
      ZRString text;
      for (int i = 0; i < units.GetSize(); ++i) {
        ZRVergabeEinheit* unit = units[i];
        ZRString part;
        if (id == 8110 || id == 16636) {
          // flags may be shorter than units; a unit without an entry counts as not set.
          const bool flag = i < flags.GetSize() && flags[i] != 0;
          part = LoadResourceString(order ? (flag ? 16641 : 16638) : (flag ? 16642 : 16640));
        } else if (id == 13952) {
          ZRVergabeBieter* awarded = unit ? unit->GetVergabeBieter() : nullptr;
          // Skipping the unit avoids an empty entry between separators. In 16637 a missing unit is
          // not skipped: names A and C around it give "A, , C".
          if (!awarded) continue;
          part = awarded->GetFullBez(1, 0);
        } else {
          part = unit ? unit->GetKurzBez() : ZRString();
        }
        if (!text.empty()) text += ", ";
        text += part;
      }
      out = text;
      return 2;
    }
    case 9315:
      out = item.GetNuEigenKalkulation(1, q).GetCurrency();
      return 2;
    case 9316:
      out = item.GetNuGdV(1, q).GetCurrency();
      return 2;
    case 9317:
      out = item.GetNuVergabe(1, q).GetCurrency();
      return 2;
    case 12641:
      return NuTextAnswer(out, nu->GetNuKennzeichenString(nu->GetNuKennzeichenIndex(nullptr, nullptr)));
    case 16800:
      if (ZRLVNachtragItem* supplement = item.GetNachtragItem()) out = supplement->GetLfdNr();
      return 2;
    case 17730:
      out = nu->GetRueckBieterName();
      return 2;
    case 17731:
      return NuTextAnswer(out, nu->GetRueckInfo());
    case 20082: {
      const ZRNumber cost = nu->GetRueckKostEinheit();
      // An empty cost becomes an empty text and so answers 1; any other is written with two
      // decimals, zero included.
      return NuTextAnswer(out, cost.IsEmpty() ? ZRString() : cost.Output(2));
    }
    default:
      break;
  }
  handled = false;
  return 1;
}

// Only the quantities 2827 and 2828 are written. The base class stores the value first; then, if
// it is the quantity type in use, lump sums, marks and apportioned prices are brought into line
// with it.
CheckDataType ZRLVNUInterface::SetItemNumber(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id,
                                             const ZRFormulaNumber& value, bool& handled) {
  handled = true;
  // The award bidder's factor follows from the effective prices: not written.
  if (id == 17259) return 0;
  if (id != 2827 && id != 2828) {
    handled = false;
    return 0;
  }
  ZRLVNachUnternehmer* lv = NuLV();
  const bool order = lv && lv->IsAuftragsPhase();
  const unsigned char own = id == 2827 ? 0 : 1;
  // full means that the written quantity is of the type QT() currently returns. The phase then
  // plays no part and all follow-up steps run.
  const bool full = QT() == own;
  // 2827 is written plainly in the inquiry phase, 2828 in the order phase;
  // otherwise the general route takes it.
  if (!full && order != (id == 2828)) {
    handled = false;
    return 0;
  }
  // The qualified call goes to the base class and bypasses any override. Its non-zero answer is
  // passed on before any of the steps that depend on the new quantity.
  const CheckDataType answer = ZRLVInterface::SetFieldValue(row, id, ZRFormulaNumber(value));
  if (answer != 0) return answer;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(&item);
  const bool pos = item.IsLVNUItemPosition() != 0 && nu;
  if (!full) {
    // A quantity of the other type needs only its marks checked; no recalculation is fired for it.
    if (pos) nu->CheckBieterNuKennzeichen(1);
    return answer;
  }
  // Lump sums follow the quantity; the LV recalculates when prices are
  // apportioned or the position is marked 7. Without an active unit the
  // unit's switches count as off.
  ZRVergabeEinheit* U = ActiveUnit();
  if (U && pos) {
    // The place of the item in the call tells its role: second argument for the lump-sum position
    // itself, third for a position covered by a lump sum. The LV recalculates only if the unit
    // reports true.
    if (nu->IsPauschalPos(U, nullptr) && U->RecalcPauschAngl(nullptr, &item, nullptr, false))
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
    if (nu->IsPauschaliert(U, nullptr) && U->RecalcPauschAngl(nullptr, nullptr, &item, false))
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
    nu->CheckBieterNuKennzeichen(1);
  }
  const bool apportioned = U && (U->IsEffPreisZusatzkostenUmlage() || U->IsEffPreisGeneralienUmlage());
  // Mark 7 triggers the recalculation even without an active unit, since this test stands outside
  // the block above.
  if (apportioned || (pos && nu->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7))
    Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
  return answer;
}

// Returns 0 throughout; an entry that doesn't fit the row is dropped silently with handled still
// true, so no other route stores it.
CheckDataType ZRLVNUInterface::SetItemCurrency(const ZRRowId&, ZRLVLeistungsItem& item, unsigned id,
                                               const ZRFormulaCurrencyNumber& value, bool& handled) {
  handled = true;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(&item);
  const bool pos = item.IsLVNUItemPosition() != 0 && nu;
  ZRVergabeEinheit* U = ActiveUnit();
  ZRVergabeBieter* AB = NuAwardBidder(U);
  const ZRCurrencyNumber amount(value.GetValue(), value.GetCurrency());
  switch (id) {
    case 2890:
      if (item.IsLVItemTextPosition() || item.IsLVItemGroup()) return 0;
      // The price is rounded by the rules for unit prices before it is stored, so the stored value
      // may differ from the entry.
      item.SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(theCurrencyConversionManager.RoundEPPreis(amount)),
                                 ZRString());
      FireWriteActions(item);
      return 0;
    case 16770:
      if (!pos) return 0;
      item.SetNuGdV(amount, 0);
      FireWriteActions(item);
      return 0;
    case 17258:
      if (!pos || !U || !AB) return 0;
      // A lump sum of mark 4 without lump-summed positions keeps its price.
      if (nu->GetNuKennzeichen(nullptr, nullptr, nullptr) == 4 && !nu->HasPauschaliertePositions(U, AB)) return 0;
      item.SetNuEP(amount, U, AB);
      // The unit is recalculated with the new price before the write actions are fired.
      U->Recalc(nullptr, nullptr);
      FireWriteActions(item);
      return 0;
    case 18498:
      // This field and the next two keep only the number; the currency is dropped and no write
      // actions follow.
      item.SetHeinzeMinEP(value.GetValue());
      return 0;
    case 18499:
      item.SetHeinzeMittelEP(value.GetValue());
      return 0;
    case 18500:
      item.SetHeinzeMaxEP(value.GetValue());
      return 0;
    case 19587: {
      if (!pos || !U || !AB) return 0;
      // While the unit aligns lump-sum positions itself, a manual alignment of such a position is
      // ignored.
      if (nu->GetPauschalPos(U, AB) && U->IsPauschposAngleichung()) return 0;
      // Only the numbers are compared. Re-entering the stored value skips the write and both
      // recalculations, and so does a change of currency alone; the write actions below fire in
      // either case.
      if (value.GetValue() != item.GetNuEPAngleichung(U, AB).GetValue()) {
        nu->SetNuEPAngleichung(amount, U, AB);
        if (nu->IsPauschalPos(U, nullptr) && U->RecalcPauschAngl(nullptr, &item, nullptr, false))
          Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
        if (nu->IsPauschaliert(U, nullptr) && U->RecalcPauschAngl(nullptr, nullptr, &item, false))
          Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
      }
      FireWriteActions(item);
      return 0;
    }
    case 23801:
      item.SetFreeNumberTRW(value);
      return 0;
    default:
      handled = false;
      return 0;
  }
}
