#include "reports/ZRTimePhasedReport.h"

#include <algorithm>

#include "evaluation/ZRLVExEvalExtraction.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "reports/ZRReportHeaderFields.h"
#include "support/ZRStringUtil.h"

namespace korvel::reports {

BucketDays BucketDaysOf(const ZRValuePerTimeUnitItem* bucket) {
  BucketDays days;
  if (!bucket) return days;
  const int type = bucket->GetTypeOfDate();
  const bool total = bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL;
  if (type == ZRValuePerTimeUnitItem::DAY && !total) {
    days.kind = BucketDays::DAY;
    days.day = bucket->GetItemDate().GetDayNumber();
    days.first = days.last = days.day;
  } else if (type == ZRValuePerTimeUnitItem::YEAR || type == ZRValuePerTimeUnitItem::MONTH ||
             type == ZRValuePerTimeUnitItem::WEEK || total) {
    days.kind = BucketDays::RANGE;
    days.first = bucket->GetStartDate().GetDayNumber();
    days.last = bucket->GetEndDate().GetDayNumber();
  }
  return days;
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
  if (lv->IsAuftragsLV() && lv->GetEvalQty() != 0) return LoadResourceString(23685);
  if (lv->IsMengenTyp(0)) return LoadResourceString(4026);
  if (lv->IsMengenTyp(1)) return LoadResourceString(lv->IsAuftragsLV() ? 4567 : 4034);
  return ZRString();
}

bool TimePhasedHeaderField(ZRLV* lv, unsigned fieldId, const ZRString& picture, std::initializer_list<unsigned> declared,
                           ZRString& text) {
  if (std::find(declared.begin(), declared.end(), fieldId) == declared.end()) return false;
  return GetLVHeaderField(lv, fieldId, picture, text);
}

}  // namespace korvel::reports
