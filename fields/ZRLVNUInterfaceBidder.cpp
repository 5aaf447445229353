// The per-bidder columns of the subcontractor LV's field interface: one
// block of columns per bidder of the active award unit, on item rows and on
// the summary rows of the LV root. The bidder of a column is the unit's
// bidder at the column's number (99: the award bidder); without active unit
// or without that bidder nothing is read and nothing written.

#include "award/ZRVergabeAnsatz.h"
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

using nu_fields::AnswerOf;
using nu_fields::BlockOf;
using nu_fields::InKAW;
using nu_fields::InVTW;
using nu_fields::Marks;

namespace {

// The column's bidder of the active unit, with the unit; false without.
struct NuColumn {
  ZRVergabeEinheit* unit = nullptr;
  ZRVergabeBieter* bidder = nullptr;
  // The first id of the column's block, by which the switches choose: 77300 for id 77305, and
  // kShareBlocksStart for a share column, whose index is then taken from the id itself.
  unsigned block = 0;
};

// The first reference bidder of the unit for the quantity type, null when none.
ZRVergabeBieter* NuReferenceBidder(ZRVergabeEinheit& unit, unsigned char qt) {
  ZRPtrArray<ZRVergabeBieter*> list;
  if (!unit.GetBezugsBieter(qt, list) || list.GetSize() == 0) return nullptr;
  return list[0];
}

// The unit's share definition of a share index, null when it has fewer.
ZRLvNuEpAnteilDefinition* NuShareDefinition(ZRVergabeEinheit& unit, int index) {
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  unit.GetEpAnteilDefs(defs);
  return index >= 0 && index < defs.GetSize() ? defs[index] : nullptr;
}

// a + b with an empty operand ignored.
ZRExtendedNumber NuSumIgnoringEmpty(const ZRExtendedNumber& a, const ZRExtendedNumber& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  ZRExtendedNumber sum(static_cast<const ZRNumber&>(a) + static_cast<const ZRNumber&>(b));
  // A sum built from plain numbers does not carry the operands' status, so the first one's is put
  // back. An empty operand and 50 give 50, 100 and 50 give 150, and two empty ones stay empty.
  sum.SetStatus(a.GetRawStatus());
  return sum;
}

bool NuIsCurrencyBlock(unsigned block) {
  // The number getter takes these blocks from NuBidderAmount, like the currency getter. A new
  // amount column missing here would answer 1 when read as a number, although it can be read as an
  // amount.
  switch (block) {
    case 77000:
    case 77200:
    case 77300:
    case 77800:
    case 77900:
    case 78500:
    case 78600:
    case 78700:
    case nu_fields::kShareBlocksStart:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

bool NuColumnOf(ZRVergabeEinheit* unit, unsigned id, NuColumn& column) {
  const int number = ZRLVNUInterface::BieterNumFromFieldId(id);
  if (!unit || number < 0) return false;
  column.unit = unit;
  column.bidder = unit->GetBieter(number);
  column.block = BlockOf(id);
  return column.bidder != nullptr;
}

}  // namespace

// ---- reading ------------------------------------------------------------------------------------

namespace {

// The amount of a per-bidder column of an item row (key: the summary-row key
// of the root, else 0) with its answer.
int NuBidderAmount(ZRLVLeistungsItem* item, std::uintptr_t key, const NuColumn& c, unsigned id, unsigned char q,
                   ZRExtendedCurrencyNumber& d) {
  ZRVergabeEinheit* U = c.unit;
  ZRVergabeBieter* B = c.bidder;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  // Both `pos` and `nuGroup` include the cast, so `nu` may be used wherever one of them holds.
  // `group` is the wider test and does not prove that; the group branches therefore work through
  // `item`.
  const bool pos = item->IsLVNUItemPosition() != 0 && nu;
  const bool nuGroup = item->IsLVNUItemGroup() && nu;
  const bool group = item->IsLVItemGroup() != 0;
  Marks m;
  // The key is 0 except on the root, since the callers drop it for other items. A column that a
  // summary row does not serve leaves `d` as the empty amount it came in as.
  if (key != 0) {
    // The summary rows of the root.
    const bool real = B->IsReal() != 0;
    switch (key) {
      case 2921:
        if (c.block == 78700) d = InVTW(item->GetNuEP(16384, q, U, B)), m.computed = true;
        break;
      case 2922:
        if (c.block == 78700) {
          // The surcharge in money is the total with the factor less the total without it: 1100
          // less 1000 gives 100.00. SetNuBieterWert goes the other way and turns an entered
          // surcharge into a factor. The subtraction needs both amounts; otherwise the converted
          // first one stands.
          const ZRExtendedNumber gp = item->GetNuGP(16384, q, U, B);
          const ZRExtendedCurrencyNumber ep = item->GetNuEP(16384, q, U, B);
          d = InVTW(gp);
          if (!gp.IsEmpty() && !ep.IsEmpty()) {
            ZRExtendedCurrencyNumber diff(d.GetValue() - InVTW(ep).GetValue(), d.GetCurrency());
            diff.Round(2);
            diff.SetStatus(d.GetRawStatus());
            d = diff;
          }
          m.computed = true;
        }
        break;
      case 2923:
        if (c.block == 77300) d = item->GetNuEP(1, q, U, B);
        if (c.block == 77800) d = InKAW(U->GetEPAngleichungsSummeProBieter(1, q, B));
        if (c.block == 78700) d = InVTW(item->GetNuGP(16384, q, U, B));
        m.computed = true;
        break;
      case 15590:
        if (real && c.block == 77300) {
          d = InKAW(B->GetGeneralienSum(1));
          m.bracket = U->IsEffPreisGeneralienUmlage() != 0;
        }
        if (real && c.block == 78700) d = nu_fields::AsVTW(B->GetGeneralienSum(16384));
        m.computed = true;
        break;
      case 15591:
        // A real bidder answers with its own total; for any other the total is derived from the
        // root item.
        if (c.block == 77300) d = InKAW(real ? B->GetGP(1, 255) : item->GetNuGP(1, q, U, B));
        if (c.block == 77800)
          d = InKAW(NuSumIgnoringEmpty(U->GetEPAngleichungsSummeProBieter(1, q, B), B->GetZusatzkosten()));
        if (real && c.block == 78700) d = nu_fields::AsVTW(B->GetGP(16384, 255));
        m.computed = true;
        break;
      case 15592:
        if (c.block == 77300) d = InKAW(B->GetAlternativSumme());
        if (c.block == 78700) d = nu_fields::AsVTW(B->GetAlternativSummeVTW());
        m.computed = true;
        break;
      case 16082:
        if (c.block == 77300) {
          d = InKAW(B->GetZusatzkosten());
          m.bracket = U->IsEffPreisZusatzkostenUmlage() != 0;
        }
        if (c.block == 77800) d = InKAW(B->GetZusatzkosten());
        m.computed = true;
        break;
      default:
        break;
    }
  } else {
    switch (c.block) {
      case 77000:
        if (group) break;
        d = item->GetNuEP(1, q, U, B);
        if (d.IsEmpty() && pos) {
          // An offer without unit price: the sum of its shares (last first).
          ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
          U->GetEpAnteilDefs(defs);
          ZRCurrencyNumber sum(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
          std::uint8_t status = ZRStatusEmpty;
          // Empty shares are skipped, and if all are empty the status stays ZRStatusEmpty and so
          // does the price. Shares of 10, none and 5 are added as 5, then 15; as the loop runs
          // backwards, the final status is that of the first definition with a share.
          for (int i = defs.GetSize() - 1; i >= 0; --i) {
            const ZRExtendedCurrencyNumber share = nu->GetNuEPAnteil(U, B, defs[i]);
            if (share.IsEmpty()) continue;
            sum = theCurrencyConversionManager.AddInKAW(sum, share, 0);
            status = share.GetStatus();
          }
          d = sum;
          d.SetStatus(status);
        }
        break;
      case 77200:
        if (!group) d = InKAW(item->GetNuEPmitAAF(1, q, U, B));
        break;
      case 77300:
        if (group) {
          // For a group this column comes from GetNuEP, for a position from GetNuGP, and the
          // bracket tests differ as well.
          d = item->GetNuEP(1, q, U, B);
          m.bracket = item->MustBracketGP(q, 1);
        } else {
          d = InKAW(item->GetNuGP(1, q, U, B));
          m.bracket = pos && (nu->MustBracketGP(q, B) || nu->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7);
        }
        break;
      case 77800:
        if (nuGroup) {
          d = nu->GetNuEPAngleichung(U, B, 1);
          m.bracket = item->IsAlternativ();
        } else if (pos) {
          d = item->GetNuEPAngleichung(U, B);
          ZRVergabeAnsatz* parent = nullptr;
          ZRVergabeAnsatz* approach = item->GetVergabeAnsatz(U, B, parent);
          // The alignment mark needs a reference, a position that is not IsPauschaliert, and an
          // approach with an alignment of its own. A value that GetNuEPAngleichung supplies
          // without one in the approach is shown unmarked.
          m.aligned = nu->GetNuEPAngleichungRef(U, B) && !nu->IsPauschaliert(U, B) && approach &&
                      !approach->GetNuEPAngleichung().IsEmpty();
        }
        break;
      case 77900:
        if (pos) d = nu->GetNuEPGesamt(U, B);
        break;
      case 78500:
        if (nuGroup) {
          d = InKAW(item->GetNuEPeffektiv(1, q, U, B));
          m.bracket = item->IsAlternativ();
        } else if (pos) {
          d = InKAW(item->GetNuEPeffektiv(1, q, U, B));
          m.bracket = nu->MustHideGP(U, B, q) || item->IsBedarfspositionOhneGP() ||
                      (nu->IsPauschalPos(nullptr, nullptr) && nu->IsUmgelegt(U, B));
        }
        break;
      case 78600:
        if (!group) d = InVTW(item->GetNuEPmitAAF(1, q, U, B));
        break;
      case 78700:
        d = InVTW(item->GetNuGP(16384, q, U, B));
        m.bracket = group ? item->MustBracketGP(q, 1) : (pos && nu->MustBracketGP(q, B));
        break;
      case nu_fields::kShareBlocksStart:
        if (pos)
          if (ZRLvNuEpAnteilDefinition* def = NuShareDefinition(*U, nu_fields::ShareIndexOf(id)))
            d = nu->GetNuEPAnteil(U, B, def);
        break;
      default:
        break;
    }
  }
  if (c.block == 77100 || c.block == 77400 || c.block == 77500) return 1;
  return AnswerOf(d, m);
}

}  // namespace

int ZRLVNUInterface::GetNuBieterWert(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber& out) {
  out = ZRFormulaCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  NuColumn c;
  if (!item || !NuColumnOf(ActiveUnit(), id, c)) return 1;
  ZRExtendedCurrencyNumber d(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
  // The factor and the differences are numbers, never amounts.
  const int answer = NuBidderAmount(item, item->IsLVItemRoot() ? row.GetKey() : 0, c, id, QT(), d);
  if (answer != 1) out = nu_fields::ToFormula(d);
  return answer;
}

int ZRLVNUInterface::GetNuBieterWert(const ZRRowId& row, unsigned id, ZRFormulaNumber& out) {
  out = ZRFormulaNumber();
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  if (!item || (!item->IsLVNUItemPosition() && !item->IsLVNUItemGroup())) return 1;
  NuColumn c;
  if (!NuColumnOf(ActiveUnit(), id, c)) return 1;
  if (NuIsCurrencyBlock(c.block)) {
    ZRExtendedCurrencyNumber amount(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
    const int answer = NuBidderAmount(item, item->IsLVItemRoot() ? row.GetKey() : 0, c, id, QT(), amount);
    if (answer == 1) return 1;
    out = ZRFormulaNumber(amount.GetValue());
    return amount.GetStatus();
  }
  ZRVergabeEinheit* U = c.unit;
  ZRVergabeBieter* B = c.bidder;
  const unsigned char q = QT();
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  const bool pos = item->IsLVNUItemPosition() != 0 && nu;
  const std::uintptr_t key = item->IsLVItemRoot() ? row.GetKey() : 0;
  ZRExtendedNumber d;
  Marks m;
  // The factor goes straight to the output together with its formula, so the lambda also settles
  // the answer. The differences and the quantity collect in `d` instead and leave as plain numbers
  // at the end.
  auto aaf = [&]() {
    const ZRFormulaNumber f = item->GetNuAAF(U, B);
    out = f;
    return f.IsEmpty() ? 1 : 2;
  };
  // Once the amounts are dealt with, the surcharge row knows only the factor and the row 15591
  // only the two differences; the remaining summary rows have no number to give.
  if (key == 2922) return c.block == 77100 ? aaf() : 1;
  if (key == 15591) {
    if (c.block != 77400 && c.block != 77500) return 1;
    ZRVergabeBieter* R = NuReferenceBidder(*U, q);
    d = c.block == 77400 ? item->GetNuDeltaProzent(1, q, U, B, R) : item->GetNuDeltaGP(1, q, U, B, R);
    m.computed = true;
    m.bracket = item->MustBracketGP(0, 1);
  } else if (key != 0) {
    return 1;
  } else {
    switch (c.block) {
      case 77100:
        return aaf();
      case 77400:
      case 77500: {
        ZRVergabeBieter* R = NuReferenceBidder(*U, q);
        d = c.block == 77400 ? item->GetNuDeltaProzent(1, q, U, B, R) : item->GetNuDeltaGP(1, q, U, B, R);
        m.computed = true;
        m.bracket = pos ? nu->MustBracketGP(q, B) : item->MustBracketGP(q, 1);
        break;
      }
      case 76900:
        if (pos) d = nu->GetNuBieterMenge(U, B);
        break;
      default:
        return 1;
    }
  }
  out = ZRFormulaNumber(static_cast<const ZRNumber&>(d));
  return AnswerOf(d, m);
}

int ZRLVNUInterface::GetNuBieterWert(const ZRRowId& row, unsigned id, ZRString& out) {
  // The output is not cleared here, and some paths answer without writing it, so a caller has to
  // pass an empty text, as GetFieldValue does.
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  NuColumn c;
  if (!item || !NuColumnOf(ActiveUnit(), id, c)) return 1;
  ZRVergabeEinheit* U = c.unit;
  ZRVergabeBieter* B = c.bidder;
  if (item->IsLVItemRoot() && row.GetKey() == 21881) {
    // The position counter of a real bidder; other columns keep the text.
    if ((c.block == 77300 || c.block == 78700) && B->IsReal()) out = B->GetPosCounterStr(21881);
    return 2;
  }
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  const bool pos = item->IsLVNUItemPosition() != 0 && nu;
  ZRVergabeAnsatz* approach = nullptr;
  if (pos || item->IsLVNUItemGroup()) {
    ZRVergabeAnsatz* parent = nullptr;
    approach = item->GetVergabeAnsatz(U, B, parent);
  }
  if (!approach) {
    // Without approach there is no remark to read, but the column 77700 still answers 2 with a
    // fixed resource text.
    if (c.block != 77700) return 1;
    out = LoadResourceString(14461);
    return 2;
  }
  // Any block but 77700 yields the approach's remark when read as text, so the ids 77002 and 77302
  // give the same string for one item.
  if (c.block != 77700) {
    out = approach->GetBemerkung();
    return 2;
  }
  if (!pos) return 1;
  ZRSColl<ZRString> texts;
  nu->GetNuKennzeichenStringArr(U, B, texts);
  const long index = nu->GetNuKennzeichenIndex(U, B);
  // The index belongs to the list just filled for the same unit and bidder. One outside it,
  // negative ones included, answers 1 instead of reading past the list.
  if (index < 0 || index >= static_cast<long>(texts.GetSize())) return 1;
  out = texts[static_cast<int>(index)];
  return 2;
}

// ---- writing ------------------------------------------------------------------------------------

CheckDataType ZRLVNUInterface::SetNuBieterWert(const ZRRowId& row, unsigned id, const ZRFormulaNumber& value) {
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  NuColumn c;
  // Only a real bidder takes numbers. Whatever fails here answers 0: accepted, nothing changed, no
  // action fired.
  if (!item || !NuColumnOf(ActiveUnit(), id, c) || !c.bidder->IsReal()) return 0;
  ZRVergabeEinheit* U = c.unit;
  ZRVergabeBieter* B = c.bidder;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  const bool pos = item->IsLVNUItemPosition() != 0 && nu;
  if (item->IsLVItemRoot() && row.GetKey() == 2922 && c.block != 77100) return 0;
  bool aafChange = false;
  switch (c.block) {
    case 77100:
      // A factor written as it stands changes nothing and tells no one.
      if (static_cast<const ZRNumber&>(value) == static_cast<const ZRNumber&>(item->GetNuAAF(U, B))) return 0;
      item->SetNuAAF(value, U, B);
      // Remembered because a new factor needs the tree part calculated before the unit's
      // recalculation below; the quantity and the differences go straight to that.
      aafChange = true;
      break;
    case 76900:
      if (!pos) return 0;
      nu->SetNuBieterMenge(value, U, B);
      break;
    case 77400:
      item->SetNuDeltaProzent(value, U, B);
      break;
    case 77500:
      item->SetNuDeltaEP(value, U, B);
      break;
    default:
      return 0;
  }
  ZRLV* lv = GetLV();
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
  const bool alignedLumpSum = pos && nu->IsPauschalPos(U, B) && nu->GetNuEPAngleichungRef(U, B);
  // In these three cases the local recalculation at the end is skipped and the LV is asked to
  // recalculate as a whole. For an aligned lump sum that request goes out only if RecalcPauschAngl
  // answers true, even when one of the unit's two settings is on.
  if (U->IsEffPreisZusatzkostenUmlage() || U->IsEffPreisGeneralienUmlage() || alignedLumpSum) {
    if (alignedLumpSum) {
      if (U->RecalcPauschAngl(B, item, nullptr, false)) Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, lv);
    } else {
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, lv);
    }
    return 0;
  }
  if (aafChange) {
    if (lv) lv->CalculateTreePart(item, nullptr);
    // For a group the tree part is not enough: the LV's recalculation is requested too, and once
    // more when RecalcPauschAngl, called without an item, answers true.
    if (item->IsLVItemGroup()) {
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, lv);
      if (U->RecalcPauschAngl(B, nullptr, nullptr, false)) Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, lv);
    }
  }
  // Recalculated before the change is announced, so a listener that reads on the action gets the
  // new values.
  U->Recalc(B, nullptr);
  Fire(ACTION_LV_VALUES_CHANGED, 0, item);
  return 0;
}

CheckDataType ZRLVNUInterface::SetNuBieterWert(const ZRRowId& row, unsigned id,
                                               const ZRFormulaCurrencyNumber& value) {
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  NuColumn c;
  if (!item || !NuColumnOf(ActiveUnit(), id, c) || !c.bidder->IsReal()) return 0;
  ZRVergabeEinheit* U = c.unit;
  ZRVergabeBieter* B = c.bidder;
  auto* nu = korvel::FastCast<ZRLVNuLeistungsItem*>(item);
  const bool pos = item->IsLVNUItemPosition() != 0 && nu;
  const std::uintptr_t key = item->IsLVItemRoot() ? row.GetKey() : 0;
  bool epChange = false;
  bool alignChange = false;
  bool rootChange = false;
  // `change` records that something was written and decides whether any action follows. The other
  // three say which kind it was; a write to 77200 or to a share sets none of them and needs only
  // the common recalculation.
  bool change = false;
  if (pos && key != 2922) {
    switch (c.block) {
      case 77000:
        if (value.GetValue() != item->GetNuEP(U, B, nullptr).GetValue()) {
          // The price is compared as entered but stored with two places, so 12.347 is kept as
          // 12.35. An empty price is not rounded and is passed on empty.
          ZRCurrencyNumber ep(value.GetValue(), value.GetCurrency());
          if (!ep.IsEmpty()) ep.Round(2);
          item->SetNuEP(ep, U, B);
          epChange = change = true;
        }
        break;
      case 77200:
        item->SetNuEPmitAAF(value.GetValue(), U, B);
        change = true;
        break;
      case 77800:
        // Where the position has a lump-sum position for this bidder and the unit answers
        // IsPauschposAngleichung, an alignment cannot be entered by hand: the write is accepted
        // without effect.
        if (nu->GetPauschalPos(U, B) && U->IsPauschposAngleichung()) break;
        if (value.GetValue() != item->GetNuEPAngleichung(U, B).GetValue()) {
          nu->SetNuEPAngleichung(ZRCurrencyNumber(value.GetValue(), value.GetCurrency()), U, B);
          alignChange = change = true;
        }
        break;
      case nu_fields::kShareBlocksStart:
        if (ZRLvNuEpAnteilDefinition* def = NuShareDefinition(*U, nu_fields::ShareIndexOf(id))) {
          nu->SetNuEPAnteil(ZRCurrencyNumber(value.GetValue(), value.GetCurrency()), U, B, def);
          change = true;
        }
        break;
      default:
        break;
    }
  } else if (key == 2922 && c.block == 77300) {
    // The root's total entered as a surcharge: the factor that gives it.
    const ZRExtendedCurrencyNumber ep = item->GetNuEP(1, QT(), U, B);
    // Value divided by price plus 1: 100 entered on 1000 gives the factor 1.1. The tests keep out
    // an empty price, an empty entry and a division by zero; in those cases nothing is written.
    if (!ep.IsEmpty() && !value.IsEmpty() && !ep.GetValue().IsZero()) {
      item->SetNuAAF(ZRFormulaNumber(value.GetValue() / ep.GetValue() + ZRNumber(1)), U, B);
      rootChange = change = true;
    }
  }
  if (!change) return 0;
  ZRLV* lv = GetLV();
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, item);
  const bool alignedLumpSum = pos && nu->IsPauschalPos(U, B) && nu->GetNuEPAngleichungRef(U, B);
  const bool special = pos && (nu->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7 || alignedLumpSum);
  if (!U->IsEffPreisZusatzkostenUmlage() && !U->IsEffPreisGeneralienUmlage() && !special) {
    // What runs ahead of the common recalculation depends on the change: the tree part for a new
    // root factor, CalcEpAngleichung for a new alignment, and a request to recalculate the whole
    // LV for a new price of the reference bidder.
    if (!epChange) {
      if (rootChange) {
        if (lv) lv->CalculateTreePart(item, nullptr);
      } else if (alignChange) {
        if (auto* nuLv = NuLV()) nuLv->CalcEpAngleichung();
      }
    } else if (pos && nu->GetNuEPAngleichungRef(U, nullptr) == B) {
      Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, lv);
    }
    Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_RECALC_LV, item);
    // The recalculation is given the item when a position was written and null when the root's
    // factor was.
    U->Recalc(B, pos ? item : nullptr);
    Fire(ACTION_LV_VALUES_CHANGED, 0, item);
    return 0;
  }
  // The result is not needed here, since the request below goes out in any case; in the number
  // setter it decides whether one is sent.
  if (alignedLumpSum) U->RecalcPauschAngl(B, item, nullptr, false);
  Fire(ACTION_MUST_RECALC, ACTION_MUST_RECALC, lv);
  return 0;
}

CheckDataType ZRLVNUInterface::SetNuBieterWert(const ZRRowId& row, unsigned id, const ZRString& value) {
  auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
  NuColumn c;
  // Unlike the number and amount setters this one does not ask IsReal, so a bidder that is not
  // real can keep a remark too. The block is not looked at either: a text written to any bidder
  // column becomes the remark.
  if (!item || !NuColumnOf(ActiveUnit(), id, c)) return 0;
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = item->GetVergabeAnsatz(c.unit, c.bidder, parent);
  // A position makes its approach; a group keeps a remark only in one it has.
  if (!approach && item->IsLVNUItemPosition()) item->CreateVergabeAnsatz(c.unit, c.bidder, approach);
  // The approach is still null for a group that has none or when none could be made; the text is
  // then dropped and the answer stays 0. No action is fired after a remark.
  if (approach) approach->SetBemerkung(value);
  return 0;
}
