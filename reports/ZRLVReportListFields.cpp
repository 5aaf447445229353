// The LV report's fields of the list bands over other lists than the item
// rows: the time buckets (23661), the schedule activities (23775), the over-
// and under-quantity options of an order LV (22356) and the formula
// parameters of a position (22198, 22228).

#include "evaluation/ZRLVExEvalExtraction.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVParameter.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"

namespace {

// An empty number prints as an empty text and never reaches the formatter, so a missing value does
// not show up as a formatted zero.
ZRString ListFieldNumberText(const ZRNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : value.GetTextWithFormat(picture);
}

// A value and a currency code as one currency number through the picture.
ZRString ListFieldCurrencyText(const ZRNumber& value, const ZRString& code, const ZRString& picture) {
  // Tested before the currency number is built, so a missing value does not print a currency code
  // on its own.
  if (value.IsEmpty()) return ZRString();
  return ZRCurrencyNumber(value, code).FormatPicture(picture);
}

// An invalid date prints as an empty text; Format is called only on valid ones.
ZRString ListFieldDate(const ZRDate& date, const ZRString& picture) {
  return date.IsValid() ? date.Format(picture) : ZRString();
}

ZRString ListFieldFlag(bool on) { return on ? ZRString("1") : ZRString("0"); }

}  // namespace

// ---- time buckets ----------------------------------------------------------------------------------

bool ZRLVReportInterface::GetTimeBucketField(unsigned id, const ZRString& picture, ZRString& text) {
  ZRLV* lv = GetLV();
  // False means that no bucket row is current or, further down, that the id is not one of these
  // fields. True with an empty text means that the field belongs here but has no value for this
  // row.
  if (!lv || !m_timeBuckets || m_counter23661 < 0 || m_counter23661 >= m_timeBuckets->GetSize()) return false;
  auto* bucket = dynamic_cast<ZRValuePerTimeUnitItem*>(m_timeBuckets->GetAt(m_counter23661));
  if (!bucket) return false;
  // Answered before the item is looked up, as it needs only the bucket. The total bucket shows its
  // name because it stands for no single date.
  if (id == 23662) {
    text = bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL ? bucket->GetValuePerTimeUnitItemName()
                                                              : bucket->GetValuePerTimeUnitItemDate();
    return true;
  }
  // The range is checked before the text is cleared, so a foreign id leaves the caller's text
  // untouched. It also means the switch below sees only four ids.
  if (id < 23663 || id > 23666) return false;
  text = ZRString();
  // The item whose values are distributed: the time-line root under the LV
  // total, else the current row (a text position has none).
  ZRLVItem* r = nullptr;
  if (m_listBefore23661 == BAND_LV_TOTAL) {
    r = lv->GetRootForITL();
  } else {
    r = GetCurrentItem();
    if (r && r->IsLVItemTextPosition()) r = nullptr;
  }
  if (!r) return true;
  const int typeOfDate = bucket->GetTypeOfDate();
  const bool total = bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL;
  // A bucket of date type 5 is evaluated for one day, while the total and types 1, 3 and 4 are
  // evaluated from start to end. The total takes the period form even if its type is 5. Any other
  // type leaves the text empty.
  const bool dayForm = typeOfDate == 5 && !total;
  const bool periodForm = total || typeOfDate == 1 || typeOfDate == 3 || typeOfDate == 4;
  if (!dayForm && !periodForm) return true;
  // All three day numbers are read in advance, but each form uses only its own: d for the day
  // form, s and e for the period form.
  const long d = bucket->GetItemDate().GetDayNumber();
  const long s = bucket->GetStartDate().GetDayNumber();
  const long e = bucket->GetEndDate().GetDayNumber();
  const unsigned char q = lv->GetMengenTyp();
  switch (id) {
    case 23663: {
      // The number of arguments selects the overload: one day number for a day, two for a period.
      // The other three cases follow the same pattern.
      const ZRExtendedNumber v = dayForm ? r->GetGKTSumsPerEvalIval(1, q, d) : r->GetGKTSumsPerEvalIval(1, q, s, e);
      text = ListFieldCurrencyText(v, ZRString(), picture);
      break;
    }
    case 23664: {
      const ZRCurrencyNumber v =
          dayForm ? r->GetGesamtPreisVTWPerEvalIval(1, q, d) : r->GetGesamtPreisVTWPerEvalIval(1, q, s, e);
      // Only the value is taken from v; the printed code is the contract currency's key from the
      // conversion manager.
      text = ListFieldCurrencyText(v.GetValue(), theCurrencyConversionManager.GetBOKeyVTW(), picture);
      break;
    }
    case 23665: {
      const ZRExtendedNumber v =
          dayForm ? r->GetGesamtPreisPerEvalIval(1, q, d) : r->GetGesamtPreisPerEvalIval(1, q, s, e);
      text = ListFieldCurrencyText(v, ZRString(), picture);
      break;
    }
    // Only 23666 is left here. The LV's evaluation currency is used twice, to select the sums and
    // to label the result.
    default: {
      const ZRString currency = lv->GetEvalBoQCurrency();
      const ZRCurrencyNumber v = dayForm ? r->GetGKTSumsPerCurrencyPerEvalIval(1, q, currency, d)
                                         : r->GetGKTSumsPerCurrencyPerEvalIval(1, q, currency, s, e);
      text = ListFieldCurrencyText(v.GetValue(), currency, picture);
      break;
    }
  }
  return true;
}

// ---- schedule activities -----------------------------------------------------------------------------

bool ZRLVReportInterface::GetActivityField(unsigned id, const ZRString& picture, ZRString& text) {
  ZRLV* lv = GetLV();
  if (!lv || m_counter23775 < 0 || m_counter23775 >= m_activities.GetSize()) return false;
  ZRTimeScheduleItem* a = m_activities.GetAt(m_counter23775);
  if (!a) return false;
  // The tree is used only when it is already loaded. Otherwise the root is null and the completion
  // fields print empty, while the activity's own data still appears.
  ZRLVItemTree* tree = lv->IsItemTreeLoaded() ? lv->GetLVItemTree() : nullptr;
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  // Completion of the current activity for a given quantity type. The fields use 5 and 3, and
  // 23783 prints the first less the second, for example 60 less 45 as 15.
  auto completion = [&](unsigned char q) { return root ? root->GetPercentageOfCompletionPerTSItem(1, q, a) : ZRNumber(); };
  switch (id) {
    case 23776: text = a->GetKeyValue(); return true;
    case 23777: text = a->GetBez(); return true;
    case 23778: text = ZRString(std::to_string(a->GetLengthCD())); return true;
    case 23779: text = ZRString(std::to_string(a->GetLengthWD())); return true;
    case 23780: text = ListFieldNumberText(a->GetLengthWH(), picture); return true;
    case 23781: text = ListFieldNumberText(ZRNumber(static_cast<double>(a->GetLevel())), picture); return true;
    case 23782: text = ListFieldNumberText(completion(5), picture); return true;
    case 23784: text = ListFieldNumberText(completion(3), picture); return true;
    case 23783: {
      ZRNumber difference = completion(5);
      difference -= completion(3);
      text = ListFieldNumberText(difference, picture);
      return true;
    }
    case 23785: text = ListFieldDate(a->GetStartDate(), picture); return true;
    case 23786: text = ListFieldDate(a->GetEndDate(), picture); return true;
    case 23831: {
      text = ZRString();
      // Without a time-line root the field stays empty, which differs from the 0 that stands for
      // "not possible".
      if (!lv->GetRootForITL()) return true;
      ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
      const ZRDate cutOff = basics ? basics->GetStichtagNeu() : ZRDate();
      // With no valid cut-off date nothing restricts the entry, so the flag is 1 without asking
      // the root.
      if (!cutOff.IsValid()) {
        text = "1";
        return true;
      }
      // The check uses the cut-off date plus 1, so the cut-off date itself is not the one tested.
      // A missing root gives 0.
      text = ListFieldFlag(root && root->IsTSItemCompletionPossible(a, 1, 5, cutOff + 1));
      return true;
    }
    default: return false;
  }
}

// ---- over- and under-quantity options ---------------------------------------------------------------

ZRString ZRLVReportInterface::GetOptionField(unsigned id, const ZRString& picture) {
  ZRLV* lv = GetLV();
  // Null unless the LV is an order LV of the expected class. The percentages then print empty and
  // the flags print 0.
  auto* order = lv && lv->IsAuftragsLV() ? dynamic_cast<ZRLVAuftrag*>(lv) : nullptr;
  switch (id) {
    case 22357: return order ? ListFieldNumberText(order->GetErgProzMehrMinder(), picture) : ZRString();
    case 22360: return order ? ListFieldNumberText(order->GetWgnProzMehrMinder(), picture) : ZRString();
    case 22363: return order ? ListFieldNumberText(order->GetGKProzMehrMinder(), picture) : ZRString();
    default: break;
  }
  // The position in this table is the bit number in the option mask, so the order must not change.
  // 22361 stands at index 2 and tests mask 4; 22364 stands at index 4 and tests mask 16. The ids
  // missing from the sequence are the percentages handled above.
  static constexpr unsigned kFlagIds[] = {22358, 22359, 22361, 22362, 22364, 22365, 22366, 22367};
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (kFlagIds[bit] != id) continue;
    return ListFieldFlag(order && (order->GetMehrMinderOption() & (1L << bit)) != 0);
  }
  return ZRString();
}

// ---- formula parameters -------------------------------------------------------------------------------

bool ZRLVReportInterface::GetParameterField(unsigned id, const ZRString& picture, ZRString& text) {
  int row = 0;
  unsigned field = 0;
  // Two id ranges lead to the same three fields but to different rows: the first to the position's
  // row, the second to the next parameter row. 22203 gives field 1, the Bezeichnung, from the next
  // parameter row.
  if (id >= 22199 && id <= 22201) {
    row = m_positionRow;
    field = id - 22199;
  } else if (id >= 22202 && id <= 22204) {
    row = m_nextParameterRow;
    field = id - 22202;
  } else {
    return false;
  }
  text = ZRString();
  const ZRPtrArray<ZRLVParameter*>* list = GetRowParameters(row);
  // Both ranges share one parameter index, and the lists of the two rows may differ in length. An
  // index past the end of a list prints an empty text and still counts as handled.
  if (!list || m_parameterIndex < 0 || m_parameterIndex >= list->GetSize()) return true;
  ZRLVParameter* parameter = list->GetAt(m_parameterIndex);
  if (!parameter) return true;
  if (field == 0) text = parameter->GetKennzeichen();
  if (field == 1) text = parameter->GetBezeichnung();
  if (field == 2) text = ListFieldNumberText(parameter->GetWert(), picture);
  return true;
}
