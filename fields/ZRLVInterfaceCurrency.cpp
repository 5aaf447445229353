// Currency fields of the LV field interface. Unlike numbers they never fall
// back to the base: a field without a case answers an empty amount in the
// calculation currency with status 1.

#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr int kBracket = 32;

// Brackets are decided before emptiness: without them the status is 8 even for an empty value. So
// (false, empty) gives 8, (true, empty) gives 1 and (true, 100) gives 32.
int Bracket(bool brackets, const ZRCurrencyNumber& value) {
  if (!brackets) return 8;
  return value.IsEmpty() ? 1 : kBracket;
}

// The share of a leaf in percent as a factor; an empty share counts the whole item.
ZRNumber ShareOf(const ZRGLDItem& leaf) {
  // A share of 25 becomes 25 / 100.0 = 0.25.
  const ZRNumber share = leaf.GetAnteil();
  return share.IsEmpty() ? ZRNumber(1) : ZRNumber(share.ToDouble() / 100.0);
}

}  // namespace

// Several exits with status 1, the default among them, leave out as the caller passed it, so the
// caller has to prepare the empty amount beforehand. Field 9640 and the fields 18498 to 18500
// write out whatever the status turns out to be.
int ZRLVInterface::GetCurrencyOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id,
                                     ZRFormulaCurrencyNumber& out) {
  if (item.IsLVItemTextPosition()) return 1;
  const unsigned char qt = m_lv ? m_lv->GetMengenTyp() : 0;
  const bool gld = IsGLDMode();
  const bool group = item.IsLVItemGroup() != 0;
  switch (id) {
    case 2890: {
      if (group) return 1;
      if (gld) {
        if (IsKind3CostType3()) return 1;
        auto* intern = dynamic_cast<ZRLVInternPosition*>(&item);
        // Only an LV of type 3 takes the converted price with status 8. In GLD mode the other
        // cases drop through to the general fixed price below, which answers with 2.
        if (intern && m_lv->GetLvType() == 3) {
          out = theCurrencyConversionManager.ConvertToKAW(intern->GetEinheitsPreisFixed(1, qt));
          return 8;
        }
      } else if (item.IsLVItemInternPosition()) {
        return 1;
      }
      const ZRFormulaCurrencyNumber fixed = item.GetEinheitsPreisFixed(qt);
      // An empty price that carries a formula is still handed over with status 2, so the formula
      // reaches the caller. Only empty without a formula counts as no value.
      if (fixed.IsEmpty()) {
        if (!fixed.HasFormula()) return 1;
        out = fixed;
        return 2;
      }
      out = fixed;
      return 2;
    }
    case 9639:
      if (group || (IsKind3CostType3() && gld)) return 1;
      // Outside GLD mode an internal position answers only if the LV confirms one of the two SF
      // kinds; without an LV it gets status 1.
      if (item.IsLVItemInternPosition() && !gld && !(m_lv && (m_lv->IsSFLV() || m_lv->IsSFCompLV()))) return 1;
      out = item.GetEinheitsPreisInclAAFVTW(1, qt);
      return 8;
    case 9640: {
      ZRCurrencyNumber value;
      if (gld && !group) {
        if (IsKind3CostType3()) return 1;
        ZRGLDPosItem* leaf = LeafOf(row);
        // An internal position needs a share of its own, so the whole-item default of ShareOf
        // cannot apply to it. Other items need only the leaf, and an empty share then counts as
        // factor 1. With a share of 40 and a total of 500 the value is 0.4 * 500 = 200.
        if (item.IsLVItemInternPosition()) {
          if (!leaf || leaf->GetAnteil().IsEmpty()) return 1;
          ZRString key;
          item.GetKeyVTW(key);
          value = ZRCurrencyNumber(ZRNumber::MultiplyInto(ShareOf(*leaf), item.GetGesamtPreis(1, qt)), key);
        } else {
          if (!leaf) return 1;
          const ZRCurrencyNumber total = item.GetGesamtPreisVTW(1, qt);
          value = ZRCurrencyNumber(ZRNumber::MultiplyInto(ShareOf(*leaf), total.GetValue()), total.GetCurrency());
        }
      } else {
        value = item.GetGesamtPreisVTW(1, qt);
      }
      out = value;
      return Bracket(item.MustBracketGP(qt, gld ? 0 : 1), value);
    }
    case 18498:
    case 18499:
    case 18500: {
      auto* position = dynamic_cast<ZRLVPosition*>(&item);
      if (!position) return 1;
      ZRCurrencyNumber value;
      const int status = id == 18498   ? position->GetHeinzeMinEP(value)
                         : id == 18499 ? position->GetHeinzeMittelEP(value)
                                       : position->GetHeinzeMaxEP(value);
      out = value;
      return status;
    }
    case 23076: {
      if (!group || gld || item.IsLVItemRoot()) return 1;
      const ZRCurrencyNumber amount = item.GetDiscountAmt();
      if (amount.IsEmpty()) return 1;
      out = amount;
      // Flag 48 outranks flag 47: with both set this field answers 32 while field 23087 answers 2.
      // With only 47 set it is the other way round, and with neither set both answer 32.
      return !item.GetFlag(48) && item.GetFlag(47) ? 2 : kBracket;
    }
    case 23087: {
      if (!group || item.IsLVItemRoot()) return 1;
      const ZRCurrencyNumber amount = item.GetTotalSUM();
      if (amount.IsEmpty()) return 1;
      out = amount;
      return item.GetFlag(48) ? 2 : kBracket;
    }
    case 23801: {
      const ZRFormulaCurrencyNumber amount = item.GetFreeNumberTRW();
      if (amount.IsEmpty()) return 1;
      out = amount;
      return 2;
    }
    default:
      return 1;
  }
}

int ZRLVInterface::GetCurrencyOfViewRow(ZRLVKasViewItem& viewRow, unsigned id, ZRFormulaCurrencyNumber& out) {
  switch (id) {
    case 4732: {
      const ZRFormulaExtendedCurrencyNumber rate = viewRow.GetAnsatz();
      out = ZRFormulaCurrencyNumber(rate);
      // An empty rate with a formula gives 2 without asking the raw status. Raw status 1 is then
      // turned into 4, so this field never reports 1.
      const int status = rate.IsEmpty() && rate.HasFormula() ? 2 : rate.GetRawStatus();
      return status == 1 ? 4 : status;
    }
    case 4862: {
      const ZRFormulaExtendedCurrencyNumber limit = viewRow.GetGrenzwertDerVergabe(true);
      out = ZRFormulaCurrencyNumber(limit);
      return limit.GetRawStatus();
    }
    case 4863: {
      const ZRFormulaExtendedCurrencyNumber award = viewRow.GetVergabe();
      out = ZRFormulaCurrencyNumber(award);
      return award.GetRawStatus();
    }
    case 9383:
    case 10177: {
      const ZRExtendedCurrencyNumber value = id == 9383 ? viewRow.GetAnsatzKAW() : viewRow.GetVergabeKAW();
      out = ZRFormulaCurrencyNumber(value.GetValue(), ZRString());
      return value.GetRawStatus();
    }
    case 17711: {
      // Either test alone makes the row a sum row, which reads the control sum instead of its own
      // amount.
      const bool sumRow = viewRow.IsSummenZeile() || viewRow.GetType() == ZRLVKasViewItem::TYPE_SUMME;
      const ZRCurrencyNumber value = sumRow ? viewRow.GetKontrollSumGrenzWert() : viewRow.GetGdVinKAW(true);
      out = ZRFormulaCurrencyNumber(value.GetValue(), ZRString());
      return value.IsEmpty() ? 1 : 16;
    }
    default:
      return 1;
  }
}

void ZRLVInterface::SetCurrencyOfItem(ZRLVLeistungsItem& item, unsigned id, const ZRFormulaCurrencyNumber& value) {
  if (item.IsLVItemTextPosition()) return;
  switch (id) {
    case 2890: {
      if (item.IsLVItemGroup()) return;
      // The price is stored before any notification, so a listener that reads the item back finds
      // the new value.
      item.SetEinheitsPreisFixed(value, ZRString());
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
      FireForVariantPartner(item, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
      Fire(ACTION_FIELD_PRICE_CHANGED, 3944, &item);
      Fire(ACTION_FIELD_PRICE_CHANGED, 9639, &item);
      // Descendants are notified only after the recalculation, so that they are not read with old
      // amounts. The item's own cost event is fired again because the first one went out before
      // that step.
      if (item.GetNumChilds() > 0 && m_lv) {
        m_lv->CalculateTreePart(&item, nullptr);
        for (ZRLVItem* below : Descendants(item)) {
          Fire(ACTION_FIELD_PRICE_CHANGED, 3944, below);
          Fire(ACTION_FIELD_PRICE_CHANGED, 9639, below);
        }
        Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
      }
      return;
    }
    case 18498:
      // Only the number is passed on here; the currency and formula of value are dropped.
      item.SetHeinzeMinEP(value.GetValue());
      return;
    case 18499:
      item.SetHeinzeMittelEP(value.GetValue());
      return;
    case 18500:
      item.SetHeinzeMaxEP(value.GetValue());
      return;
    case 23076:
    case 23087:
      if (id == 23076) {
        item.SetDiscountAmt(value);
      } else {
        item.SetTotalSUM(value);
      }
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
      FireForVariantPartner(item, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
      return;
    case 23801:
      item.SetFreeNumberTRW(value);
      return;
    default:
      return;
  }
}
