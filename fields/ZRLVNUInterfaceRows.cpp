// The rows of the subcontractor LV's field interface that are no items: the
// award approaches (one item for one bidder of an award unit), the bidders
// and the award units.

#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "fields/ZRLVNUFieldBlocks.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRFastCast.h"
#include "support/ZRStringUtil.h"

using nu_fields::InKAW;

namespace {

// An approach's bidder is priced when it is neither fictitious, own costing nor GdV.
bool NuIsPricedBidder(ZRVergabeBieter& b) { return !b.IsFiktiv() && !b.IsEigenKalkulation() && !b.IsGdV(); }

// The award marker of a bidder followed by its designation.
ZRString NuMarkedBez(ZRVergabeEinheit& unit, ZRVergabeBieter& bidder, bool orderPhase) {
  // Stays empty unless the unit's awarded bidder is this very object, so other bidders show their
  // plain designation. A completed award is tested before a partial one. Only in the order phase
  // do the two get different texts; before it both load 15151.
  ZRString marker;
  if (unit.GetVergabeBieter() == &bidder) {
    if (unit.IsVergabeDone(nullptr))
      marker = LoadResourceString(orderPhase ? 12471 : 15151);
    else if (unit.IsTeilVergabe(nullptr))
      marker = LoadResourceString(orderPhase ? 12470 : 15151);
  }
  return marker + bidder.GetBez();
}

}  // namespace

// Answers one numeric column of an approach. The return value tells how the cell is to be treated,
// and 1 goes with cells that have nothing to show. The value may be written to out even when the
// answer is 1, so callers must go by the answer and not by out. An unknown id, or an approach
// lacking its unit or bidder, comes back with handled false.
int ZRLVNUInterface::GetApproachNumber(ZRVergabeAnsatzAdapter& a, unsigned id, ZRFormulaNumber& out,
                                       bool& handled) {
  handled = true;
  ZRVergabeEinheit* unit = a.GetActiveVergabeEinheit();
  ZRVergabeBieter* bidder = a.GetActiveVergabeBieter();
  if (!unit || !bidder) {
    handled = false;
    return 1;
  }
  ZRLVLeistungsItem* item = a.GetActiveLvLeistItemPtr();
  const unsigned char q = QT();
  // Chooses between 8 and 40 for amounts that may need brackets. A position decides per bidder, a
  // group decides without one, and a missing item or any other kind of item gives 8.
  auto bracketRule = [&]() {
    if (!item) return 8;
    auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
    if (item->IsLVNUItemPosition() && nu) return nu->MustBracketGP(q, bidder) ? 40 : 8;
    if (item->IsLVNUItemGroup()) return item->MustBracketGP(q, 1) ? 40 : 8;
    return 8;
  };
  auto put = [&](const ZRNumber& v) { out = ZRFormulaNumber(v); };
  const bool real = bidder->IsReal() != 0;
  switch (id) {
    // These ids answer 2 and leave out untouched; no number is delivered for them here.
    case 2913:
    case 2915:
    case 2919:
    case 12642:
    case 12643:
    case 20800:
    case 20801:
    case 21632:
    case 21633:
      return 2;
    case 2914:
      put(a.GetNuAAF());
      return real ? 2 : 1;
    case 2917: {
      const ZRExtendedNumber v = a.GetNuDeltaProzent();
      put(v);
      return v.IsEmpty() ? 1 : bracketRule();
    }
    case 2918: {
      const ZRExtendedNumber v = a.GetAbsolut();
      put(v);
      return v.IsEmpty() ? 1 : 8;
    }
    case 3057:
      put(a.GetAbsolutGes());
      return bracketRule();
    case 3144:
      put(a.GetBieterRang());
      return 8;
    case 3169:
      put(a.GetNuGP());
      return bracketRule();
    case 3179:
      put(a.GetNuAAF());
      return 8;
    case 3204:
      put(a.GetNuDeltaProzentToRang(1));
      return bracketRule();
    case 3209:
      put(a.GetNuDeltaGPToRang(1));
      return bracketRule();
    case 6367:
      put(a.GetNuGPohneAAF());
      return 8;
    case 9220:
      // The unit price is converted to KAW first because a plain number carries no currency; only
      // the converted value is kept.
      put(theCurrencyConversionManager.ConvertToKAW(a.GetNuEP()).GetValue());
      return real ? 8 : 1;
    case 14195:
      put(a.GetBieterMenge());
      return real ? 2 : 1;
    case 15953: {
      // Zero counts like empty here: a count of 0 answers 1, a count of 3 answers 8.
      const ZRExtendedNumber v = a.GetNuAnzAngleglichenerPositionen();
      put(v);
      return v.IsEmpty() || v.IsZero() ? 1 : 8;
    }
    default:
      handled = false;
      return 1;
  }
}

// Counterpart of GetApproachNumber for amounts with a currency. The same id can be answered by
// both methods, with different sources and different answers.
int ZRLVNUInterface::GetApproachCurrency(ZRVergabeAnsatzAdapter& a, unsigned id, ZRFormulaCurrencyNumber& out,
                                         bool& handled) {
  handled = true;
  ZRVergabeEinheit* unit = a.GetActiveVergabeEinheit();
  ZRVergabeBieter* bidder = a.GetActiveVergabeBieter();
  if (!unit || !bidder) {
    handled = false;
    return 1;
  }
  ZRLVLeistungsItem* item = a.GetActiveLvLeistItemPtr();
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  // The cast result is used only where pos holds, so every access to nu below depends on this
  // check. The item itself may be null, which is why root and bracketRule test it again.
  const bool pos = item && item->IsLVNUItemPosition() && nu;
  const bool root = item && item->IsLVItemRoot();
  const unsigned char q = QT();
  const bool real = bidder->IsReal() != 0;
  const bool priced = NuIsPricedBidder(*bidder);
  auto bracketRule = [&]() {
    if (pos) return nu->MustBracketGP(q, bidder) ? 40 : 8;
    if (item && item->IsLVNUItemGroup()) return item->MustBracketGP(q, 1) ? 40 : 8;
    return 8;
  };
  // Writes the amount and turns the given answer into 1 when it is empty, so the cases need not
  // test for emptiness themselves.
  auto put = [&](const ZRExtendedCurrencyNumber& v, int answer) {
    out = nu_fields::ToFormula(v);
    return v.IsEmpty() ? 1 : answer;
  };
  switch (id) {
    case 2913: {
      const ZRExtendedCurrencyNumber ep = a.GetNuEP();
      // A unit price held by the approach wins and answers 2 for a real bidder. Only without one
      // are the shares added up, and that sum answers 8, so the two origins stay distinguishable.
      // Anything but a position has no shares and ends with 1.
      if (!ep.IsEmpty()) return put(ep, real ? 2 : 1);
      if (!pos) return 1;
      // Without a unit price the bidder's shares add up to one.
      ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
      unit->GetEpAnteilDefs(defs);
      ZRCurrencyNumber sum(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
      for (ZRLvNuEpAnteilDefinition* def : defs) {
        const ZRExtendedCurrencyNumber share = nu->GetNuEPAnteil(unit, bidder, def);
        // Empty shares are skipped and the others are added in KAW: shares of 10, empty and 5 give
        // 15.
        if (!share.IsEmpty()) sum = theCurrencyConversionManager.AddInKAW(sum, share, 0);
      }
      return put(ZRExtendedCurrencyNumber(sum), real ? 8 : 1);
    }
    case 2915:
      return put(nu_fields::AsVTW(a.GetNuEPmitAAF()), priced ? 8 : 1);
    case 2919:
    case 15951:
      // On the root row a real bidder shows its own overall total instead of the approach's
      // amount. The bracket rule is the same for both sources, and an empty amount still ends as
      // 1.
      return put(root && real ? InKAW(bidder->GetGP(1, 255)) : InKAW(a.GetNuGP()), bracketRule());
    case 3169:
    case 21633:
      return put(root && real ? nu_fields::AsVTW(bidder->GetGP(16384, 255)) : nu_fields::AsVTW(a.GetNuGPAAFVTW()), bracketRule());
    case 5824:
      return put(a.GetNuVergabeSumme(), 8);
    case 6367:
      return put(nu_fields::AsVTW(a.GetNuGPohneAAF()), 8);
    case 12642:
      // Bypasses put on purpose of the answer: an empty adjustment still answers 2, not 1. This id
      // is also one that SetApproachCurrency accepts.
      out = nu_fields::ToFormula(a.GetNuEPAngleichung());
      return 2;
    case 12643:
      return put(InKAW(a.GetNuEPGesamt()), 8);
    case 15591:
      return put(nu_fields::AsVTW(bidder->GetGP(16384, 255)), 8);
    case 15952: {
      // The root takes the bidder's additional costs as they are, while other rows start from the
      // adjustment per unit. Empty or zero ends with 1 before out is written.
      ZRExtendedCurrencyNumber v = root ? InKAW(bidder->GetZusatzkosten()) : a.GetNuEPAngleichung();
      if (v.IsEmpty() || v.GetValue().IsZero()) return 1;
      if (item && item->IsLVItemPosition()) {
        ZRNumber quantity;
        // The bidder's own quantity applies only to a real bidder that calculates with bidder
        // quantities. If it is empty or does not apply, the item's quantity is used: an adjustment
        // of 2.50 with no bidder quantity and an item quantity of 40 gives 100.
        if (pos && real && bidder->IsCalkBieterMengen()) quantity = nu->GetNuBieterMenge(unit, bidder);
        if (quantity.IsEmpty()) quantity = item->GetMenge(q);
        v = ZRExtendedCurrencyNumber(theCurrencyConversionManager.ConvertToKAW(v * quantity));
      }
      return put(v, 8);
    }
    case 21632:
      return put(a.GetNuEPAAFVTW(), priced ? 8 : 1);
    case 21867:
      return put(InKAW(a.GetNuEPeffektiv()), priced ? 8 : 1);
    default:
      handled = false;
      return 1;
  }
}

// Finds out what kind of row the object is by trying casts in turn: approach, address, bidder,
// unit. The approach and address branches always return themselves; bidders and units fall through
// to handled false for ids they do not know.
int ZRLVNUInterface::GetRowText(ZRModelObject& object, unsigned id, ZRString& out, bool& handled) {
  handled = true;
  ZRLVNachUnternehmer* lv = NuLV();
  const bool order = lv && lv->IsAuftragsPhase();
  if (auto* a = korvel::FastCast<ZRVergabeAnsatzAdapter*>(&object)) {
    ZRVergabeEinheit* unit = a->GetActiveVergabeEinheit();
    ZRVergabeBieter* bidder = a->GetActiveVergabeBieter();
    if (unit) {
      // The unit's designations; without a bidder also in the OZ and text columns.
      switch (id) {
        case 3053:
          out = unit->GetKurzBez();
          return 2;
        case 3055:
          out = unit->GetBez();
          return 2;
        case 4349:
          out = unit->GetBezBezugsBieter();
          return 2;
        case 4571:
        case 4572:
          // With a bidder present the search goes on in the second switch, where the same two ids
          // show the item's number and short text instead of the unit's.
          if (bidder) break;
          out = id == 4571 ? unit->GetKurzBez() : unit->GetBez();
          return 2;
        default:
          break;
      }
    }
    if (unit && bidder) {
      ZRLVLeistungsItem* item = a->GetActiveLvLeistItemPtr();
      // The root is excluded, so its rows answer 1 in the number and text columns.
      const bool serviceItem = item && !item->IsLVItemRoot();
      switch (id) {
        case 3144: {
          // A rank is shown only where bidders can be compared. Bidders that are not real, text
          // positions, positions the bidder has marked through IsBieterNOTNaN, and ReLe positions
          // or groups answer 1 before the rank is fetched.
          if (!bidder->IsReal() || !item || item->IsLVItemTextPosition() || item->IsLVNuItemTextPosition()) return 1;
          auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
          if (item->IsLVNUItemPosition() && nu && (nu->IsBieterNOTNaN(unit, bidder) || item->IsReLePos())) return 1;
          if (item->IsLVNUItemGroup() && item->IsReLeGroupForAE(unit)) return 1;
          const ZRExtendedNumber rank = a->GetBieterRang();
          // A row that should have a rank but has none yet shows a fixed text rather than an empty
          // cell.
          out = rank.IsEmpty() ? LoadResourceString(14461) : rank.Output(0, 2, 0, -1);
          return 8;
        }
        case 4571:
          if (!serviceItem) return 1;
          out = item->GetOrdnungsZahl();
          return 2;
        case 4572:
          if (!serviceItem) return 1;
          out = item->GetKurzTextANSI();
          return 2;
        case 16633:
        case 16635:
          out = unit->GetVergabeBearbeiter();
          return 2;
        case 3056:
          out = NuMarkedBez(*unit, *bidder, order);
          return 2;
        case 3167: {
          out = NuMarkedBez(*unit, *bidder, order);
          const ZRString mark = bidder->GetKennzeichen();
          // The mark is appended only when there is one, so a bidder "Bau" with mark "A" ends in
          // "Bau (A)" and one without gets no empty brackets.
          if (!mark.empty()) out += " (" + mark + ")";
          return 2;
        }
        case 3210:
          out = unit->GetKurzBez();
          return 2;
        case 3211:
          out = bidder->GetBez();
          return 2;
        case 5822:
          out = unit->GetBez();
          return 2;
        case 12670:
          out = bidder->GetKennzeichen();
          return 2;
        case 12671:
          out = a->GetBemerkung();
          return 2;
        case 16630:
          // A bidder without address has no creditor number.
          if (!bidder->HasBieterAdr()) return 1;
          out = bidder->GetKrediNr();
          return 2;
        case 17521: {
          const ZRString text = a->GetKennzPos();
          if (text.empty()) return 1;
          out = text;
          return 2;
        }
        case 16631:
          out = unit->GetZielKAS();
          return 2;
        case 17522: {
          const ZRString text = a->GetKennzBieter();
          if (text.empty()) return 1;
          out = text;
          return 2;
        }
        default:
          break;
      }
    }
    handled = false;
    return 1;
  }
  // An address row: the address's own fields.
  if (auto* address = korvel::FastCast<ZRFirmenAdresse*>(&object)) return address->GetFieldValue(id, out);
  if (auto* bidder = korvel::FastCast<ZRVergabeBieter*>(&object)) {
    switch (id) {
      case 7693: {
        ZRVergabeEinheit* unit = bidder->GetVergabeEinheit();
        ZRVergabeBieter* awarded = nullptr;
        // The award's editor belongs to the unit, so it is shown only on the row of the bidder
        // that holds the full or partial award. For other bidders out stays untouched, yet the
        // answer is still 2.
        const bool mine = unit && ((unit->IsVergabeDone(&awarded) && awarded == bidder) ||
                                   (unit->IsTeilVergabe(&awarded) && awarded == bidder));
        if (mine) out = unit->GetVergabeBearbeiter();
        return 2;
      }
      case 12670: {
        const ZRString mark = bidder->GetKennzeichen();
        // A bidder row replaces an empty mark by a fixed text, whereas the approach row returns
        // the mark as it is.
        out = mark.empty() ? LoadResourceString(8318) : mark;
        return 2;
      }
      case 12671:
        out = bidder->GetBemerkung();
        return 2;
      case 17848:
        out = bidder->GetBieterName();
        return 2;
      default:
        break;
    }
  }
  if (auto* unit = korvel::FastCast<ZRVergabeEinheit*>(&object)) {
    if (id == 12678) {
      out = unit->GetKurzBez();
      return 2;
    }
    if (id == 3634) {
      out = unit->GetBez();
      return 2;
    }
  }
  handled = false;
  return 1;
}

// Writes a numeric column; 2 means the change was refused, 0 that it was not. The lock of the item
// is asked before any value is set, so a refusal leaves the approach unchanged. Ids without a case
// change nothing and still count as handled.
CheckDataType ZRLVNUInterface::SetApproachNumber(ZRVergabeAnsatzAdapter& a, unsigned id,
                                                 const ZRFormulaNumber& value, bool& handled) {
  handled = true;
  ZRLVLeistungsItem* item = a.GetActiveLvLeistItemPtr();
  if (item && !MayChange(*item)) return 2;
  switch (id) {
    case 2913:
      a.SetNuEP(ZRCurrencyNumber(value, ZRString()));
      return 0;
    case 2914:
    case 14195:
      if (id == 2914)
        a.SetNuAAF(value);
      else
        a.SetBieterMenge(value);
      if (item) {
        // The part of the tree at this item is recalculated before the event goes out, so
        // receivers find totals that already include the new value. The event is fired even when
        // there is no LV to calculate.
        if (GetLV()) GetLV()->CalculateTreePart(item, nullptr);
        Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
      }
      return 0;
    default:
      return 0;
  }
}

CheckDataType ZRLVNUInterface::SetApproachCurrency(ZRVergabeAnsatzAdapter& a, unsigned id,
                                                   const ZRFormulaCurrencyNumber& value, bool& handled) {
  // Decided before the lock is asked, so ids that are not written here are reported as unhandled
  // and not as refused.
  handled = id == 2913 || id == 12642;
  if (!handled) return 0;
  ZRLVLeistungsItem* item = a.GetActiveLvLeistItemPtr();
  if (item && !MayChange(*item)) return 2;
  const ZRCurrencyNumber amount(value.GetValue(), value.GetCurrency());
  if (id == 2913) {
    a.SetNuEP(amount);
    return 0;
  }
  // Must come before the recalculations below, which work on the stored adjustment.
  a.SetNuEPAngleichung(amount);
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  ZRVergabeEinheit* unit = a.GetActiveVergabeEinheit();
  if (item && item->IsLVNUItemPosition() && nu && unit) {
    // Lump-sum positions and positions included in a lump sum are handled separately, and the item
    // goes in as a different argument each time. Each recalculation fires its own event, and only
    // if it reports true.
    if (nu->IsPauschalPos(unit, nullptr) && unit->RecalcPauschAngl(nullptr, item, nullptr, false))
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
    if (nu->IsPauschaliert(unit, nullptr) && unit->RecalcPauschAngl(nullptr, nullptr, item, false))
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, GetLV());
  }
  return 0;
}

// Writes text columns. Each branch sets handled only for ids it takes, and permission is asked
// before the first change. Unlike reading, which accepts any ZRFirmenAdresse, writing through an
// address needs a ZRBieterAdresse.
CheckDataType ZRLVNUInterface::SetRowText(ZRModelObject& object, unsigned id, const ZRString& value,
                                          bool& handled) {
  handled = false;
  // A private address row writes through the address, which answers; the
  // bidder that uses it is marked so that it is saved with it.
  if (auto* address = korvel::FastCast<ZRBieterAdresse*>(&object)) {
    handled = true;
    if (!address->IsModifyAllowed(0)) return 2;
    ZRLVNachUnternehmer* lv = NuLV();
    // Without an LV no bidder can be looked up, but the address is still written.
    if (ZRVergabeBieter* bidder = lv ? address->GetVergabeBieter(lv) : nullptr) bidder->SetModified(1);
    return address->SetFieldValue(id, value);
  }
  if (auto* bidder = korvel::FastCast<ZRVergabeBieter*>(&object)) {
    if (id != 12670 && id != 12671) return 0;
    handled = true;
    if (!bidder->IsModifyAllowed(0)) return 2;
    if (id == 12670)
      bidder->SetKennzeichen(value);
    else
      bidder->SetBemerkung(value);
    return 0;
  }
  if (auto* unit = korvel::FastCast<ZRVergabeEinheit*>(&object)) {
    if (id != 12678 && id != 3634) return 0;
    handled = true;
    if (!unit->IsModifyAllowed(0)) return 2;
    if (id == 12678)
      unit->SetKurzBez(value, 1);
    else
      unit->SetBez(value);
    return 0;
  }
  if (auto* a = korvel::FastCast<ZRVergabeAnsatzAdapter*>(&object)) {
    // The mark belongs to the bidder, not to the approach, so the bidder's permission counts here
    // and the change shows on every row that reads this bidder's mark.
    if (id == 12670) {
      handled = true;
      ZRVergabeBieter* bidder = a->GetActiveVergabeBieter();
      if (!bidder) return 0;
      if (!bidder->IsModifyAllowed(0)) return 2;
      bidder->SetKennzeichen(value);
      return 0;
    }
    // The remark belongs to the approach, so the item's lock decides. It affects no amounts, which
    // is why a change event is enough and nothing is recalculated.
    if (id == 12671) {
      handled = true;
      ZRLVLeistungsItem* item = a->GetActiveLvLeistItemPtr();
      if (item && !MayChange(*item)) return 2;
      a->SetBemerkung(value);
      if (item) Fire(ACTION_ITEM_VALUE_CHANGED, 0, item);
      return 0;
    }
  }
  return 0;
}
