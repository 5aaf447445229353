/*
 * Turns time buckets into day numbers, asks the root item for the values of those days, and walks
 * the two lists of a cash-flow report. A source first converts the bucket with BucketDaysOf and
 * hands the result to CostTypeBucketValue, which picks the one-day or the range query by its kind.
 * The remaining functions give texts for titles, header and settings. CashFlowCursors holds
 * borrowed arrays and two positions; its buckets come from TakeFlatAxis, which has to run before
 * the bucket list is walked.
 */
#include "reports/ZRTimePhasedReport.h"

#include <algorithm>

#include "evaluation/ZRLVExEvalExtraction.h"
#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "reports/ZRReportHeaderFields.h"
#include "support/ZRPtrArray.h"
#include "support/ZRStringUtil.h"

namespace korvel::reports {

BucketDays BucketDaysOf(const ZRValuePerTimeUnitItem* bucket) {
  BucketDays days;
  if (!bucket) return days;
  const int type = bucket->GetTypeOfDate();
  const bool total = bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL;
  // The total bucket is kept out even when its type of date is DAY, because it spans many days and
  // has to be read by its start and end date.
  if (type == ZRValuePerTimeUnitItem::DAY && !total) {
    days.kind = BucketDays::DAY;
    days.day = bucket->GetItemDate().GetDayNumber();
    // A day bucket fills the range as well: for day number 100 day, first and last are all 100, so
    // a caller may use either form.
    days.first = days.last = days.day;
  } else if (type == ZRValuePerTimeUnitItem::YEAR || type == ZRValuePerTimeUnitItem::MONTH ||
             type == ZRValuePerTimeUnitItem::WEEK || total) {
    days.kind = BucketDays::RANGE;
    days.first = bucket->GetStartDate().GetDayNumber();
    days.last = bucket->GetEndDate().GetDayNumber();
  }
  return days;
}

ZRExtendedNumber CostTypeBucketValue(ZRLVItem& root, CostTypeValue what, ZRKostenart* k, bool ownOnly,
                                     unsigned char qt, const BucketDays& days) {
  const bool range = days.kind == BucketDays::RANGE;
  // A bucket of no known kind has all days at 0; returning here keeps the root from being asked
  // about day 0.
  if (days.kind == BucketDays::NONE) return ZRExtendedNumber();
  switch (what) {
    case CostTypeValue::KOSTEN:
      return range ? root.GetPartOfKosten(k, ownOnly, 1, qt, days.first, days.last)
                   : root.GetPartOfKosten(k, ownOnly, 1, qt, days.day);
    case CostTypeValue::KAS_MENGEN:
      return range ? root.GetPartOfKASMengen(k, ownOnly, 1, qt, days.first, days.last)
                   : root.GetPartOfKASMengen(k, ownOnly, 1, qt, days.day);
    default:
      return range ? root.GetPartOfKASMengenOfPersonalRequirement(k, ownOnly, 1, qt, days.first, days.last)
                   : root.GetPartOfKASMengenOfPersonalRequirement(k, ownOnly, 1, qt, days.day);
  }
}

ZRString BucketLabel(const ZRValuePerTimeUnitItem* bucket) {
  if (!bucket) return ZRString();
  return bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL ? bucket->GetValuePerTimeUnitItemName()
                                                            : bucket->GetValuePerTimeUnitItemDate();
}

ZRString ReportNumberText(const ZRNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : value.GetTextWithFormat(picture);
}

ZRString LvKindDigit(ZRLV* lv) {
  // The first matching test wins, so the order decides for an LV that answers more than one of
  // them with true.
  if (!lv) return ZRString();
  if (lv->IsAngebotLV()) return "1";
  if (lv->IsAuftragsLV()) return "2";
  if (lv->IsGemeinkostenLV()) return "3";
  if (lv->IsVorwertLV()) return "4";
  if (lv->IsNachUnternehmerLV()) return "5";
  if (lv->IsSFLV()) return "6";
  if (lv->IsSFCompLV()) return "7";
  return ZRString();
}

ZRString LvCategoryName(ZRLV* lv) {
  const ZRBOCategory* category = lv ? lv->GetCategory() : nullptr;
  return category ? LoadResourceString(category->GetNameId()) : ZRString();
}

ZRString CashFlowQuantityText(ZRLV* lv) {
  if (!lv) return ZRString();
  // In an order LV a set evaluation quantity goes before the LV's quantity type, so this test must
  // stay first.
  if (lv->IsAuftragsLV() && lv->GetEvalQty() != 0) return LoadResourceString(23685);
  if (lv->IsMengenTyp(0)) return LoadResourceString(4026);
  if (lv->IsMengenTyp(1)) return LoadResourceString(lv->IsAuftragsLV() ? 4567 : 4034);
  return ZRString();
}

bool TimePhasedHeaderField(ZRLV* lv, unsigned fieldId, const ZRString& picture, std::initializer_list<unsigned> declared,
                           ZRString& text) {
  // An id the source has not declared is refused even if the LV header could answer it, which
  // leaves the source free to serve that id itself.
  if (std::find(declared.begin(), declared.end(), fieldId) == declared.end()) return false;
  return GetLVHeaderField(lv, fieldId, picture, text);
}

bool CashFlowSettingsField(ZRLV& lv, unsigned fieldId, const ZRString& picture, ZRString& text) {
  switch (fieldId) {
    case 23667: text = ReportNumberText(ZRNumber(lv.GetEvalBoQVal()), picture); return true;
    case 23668: text = ReportNumberText(ZRNumber(lv.GetEvalCTKVal()), picture); return true;
    case 23669: text = ReportNumberText(ZRNumber(lv.GetEvalCTKCatVal()), picture); return true;
    case 23670: text = ReportNumberText(ZRNumber(lv.GetEvalProcessVal()), picture); return true;
    case 23671: text = lv.GetEvalCTKCatCurrency(); return true;
    case 23672: text = lv.GetEvalBoQCurrency(); return true;
    // For an LV that is no order LV the answer is still true, with an empty text: the id is
    // settled and the caller need not look further.
    case 23686: text = lv.IsAuftragsLV() ? ReportNumberText(ZRNumber(lv.GetEvalQty()), picture) : ZRString(); return true;
    default: return false;
  }
}

int CashFlowCursors::RowCount() const { return rows ? rows->GetSize() : 0; }
int CashFlowCursors::BucketCount() const { return buckets ? buckets->GetSize() : 0; }

ZRModelObject* CashFlowCursors::RowAt(int index) const {
  return rows && rows->IsValidIndex(index) ? rows->GetAt(index) : nullptr;
}

ZRValuePerTimeUnitItem* CashFlowCursors::BucketAt(int index) const {
  return buckets && buckets->IsValidIndex(index) ? dynamic_cast<ZRValuePerTimeUnitItem*>(buckets->GetAt(index))
                                                 : nullptr;
}

void CashFlowCursors::Reset(bool rowList, bool bucketList) {
  if (rowList) row = 0;
  if (bucketList) bucket = 0;
}

void CashFlowCursors::Next(bool rowList, bool bucketList) {
  if (!rows) return;
  if (rowList && row < RowCount()) ++row;
  if (bucketList && buckets && bucket < BucketCount()) ++bucket;
}

int CashFlowCursors::IsDone(bool rowList, bool bucketList) const {
  if (!rows) return 1;
  // The row list goes first when both flags are set; the bucket list is then not looked at.
  if (rowList) return row >= RowCount() ? 1 : 0;
  // The last bucket is the total and ends the list before it is reached: of 13 buckets, indexes 0
  // to 11 are walked and 12 counts as done. With no buckets the limit is -1, so the list is done
  // at once.
  if (bucketList) return buckets ? (bucket >= BucketCount() - 1 ? 1 : 0) : 1;
  return 1;
}

// The new axis is left in the caller's pointer, while buckets only points at the array the axis
// hands out. Whoever replaces the axis must also clear buckets, or the branch for an existing axis
// will keep the old pointer.
void CashFlowCursors::TakeFlatAxis(ZRLV& lv, ZRLVExEvalExtraction*& axis) {
  if (!axis) {
    axis = new ZRLVExEvalExtraction(&lv);
    // The unit has to be set before the buckets are built, since the build divides the time by it.
    axis->SetEvalUnit(lv.GetEvaluationUnit());
    if (axis->CreateValuePerTimeUnitItemArrayForOnlyEvalUnit()) buckets = &axis->GetItemArray();
  } else if (!buckets) {
    buckets = &axis->GetItemArray();
  }
}

}  // namespace korvel::reports
