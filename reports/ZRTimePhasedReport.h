#pragma once
// What the time-phased report sources (values per time unit, cash flow per
// cost category and per schedule activity) share: how a time bucket is read
// (a day bucket by its item day, a range bucket by its start and end day),
// number texts, the LV-kind digit, the quantity text of the titles and the
// header fields each source declares.

#include <initializer_list>

#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;
class ZRLVItem;
class ZRLVExEvalExtraction;
class ZRModelObject;
class ZRValuePerTimeUnitItem;
template <class T>
class ZRPtrArray;

namespace korvel::reports {

// The days a bucket is read by.
struct BucketDays {
  enum Kind { NONE, DAY, RANGE };
  Kind kind = NONE;
  long day = 0;
  long first = 0;
  long last = 0;
};
// A day bucket: type of date 5 and not the total bucket; a range bucket: type
// of date 1, 3 or 4, or the total bucket.
BucketDays BucketDaysOf(const ZRValuePerTimeUnitItem* bucket);
// The days of the bucket read last, kept while its fields are read one by
// one (a source clears it when it builds a new time axis).
class BucketDaysCache {
 public:
  const BucketDays& Of(const ZRValuePerTimeUnitItem* bucket) {
    if (bucket != m_bucket) {
      m_days = BucketDaysOf(bucket);
      m_bucket = bucket;
    }
    return m_days;
  }
  void Clear() {
    m_bucket = nullptr;
    m_days = BucketDays();
  }

 private:
  const ZRValuePerTimeUnitItem* m_bucket = nullptr;
  BucketDays m_days;
};
// A cost type's value in a bucket's days as the root answers it: its costs,
// KAS quantity or personal requirement, of the cost type alone (own-only) or
// with the cost types below it; the one-day form for a day bucket, the range
// form for a range bucket, empty for any other.
enum class CostTypeValue { KOSTEN, KAS_MENGEN, PERSONAL };
ZRExtendedNumber CostTypeBucketValue(ZRLVItem& root, CostTypeValue what, ZRKostenart* k, bool ownOnly,
                                     unsigned char qt, const BucketDays& days);

// The bucket's name for the total bucket, else its period label (empty without bucket).
ZRString BucketLabel(const ZRValuePerTimeUnitItem* bucket);
// The number by the picture; the empty text for an empty number.
ZRString ReportNumberText(const ZRNumber& value, const ZRString& picture);
// "1" offer, "2" order, "3" overhead-cost, "4" previous-value, "5"
// subcontractor, "6" SF, "7" SF component LV; empty for any other.
ZRString LvKindDigit(ZRLV* lv);
// The name of the LV's business-object category.
ZRString LvCategoryName(ZRLV* lv);
// The quantity text of the cash-flow titles.
ZRString CashFlowQuantityText(ZRLV* lv);
// The header fields the three sources share (the LV report header as the
// construction-performance report prints it); 8997 is answered without an
// LV as well. False for an id outside `declared`.
bool TimePhasedHeaderField(ZRLV* lv, unsigned fieldId, const ZRString& picture, std::initializer_list<unsigned> declared,
                           ZRString& text);

// The LV's evaluation settings as the cash-flow reports print them (23667 to
// 23672, 23686 in an order LV); false for another id.
bool CashFlowSettingsField(ZRLV& lv, unsigned fieldId, const ZRString& picture, ZRString& text);

// The cursors of a cash-flow report: a list of rows and, per row, the list of
// the buckets of the flat time axis, whose last bucket (the total bucket) is
// no row of it. Without rows every list is done.
class CashFlowCursors {
 public:
  ZRPtrArray<ZRModelObject*>* rows = nullptr;
  ZRPtrArray<ZRModelObject*>* buckets = nullptr;
  int row = 0;
  int bucket = 0;

  int RowCount() const;
  int BucketCount() const;
  ZRModelObject* RowAt(int index) const;
  ZRValuePerTimeUnitItem* BucketAt(int index) const;
  // The last bucket (the total bucket), null without buckets.
  ZRValuePerTimeUnitItem* TotalBucket() const { return BucketAt(BucketCount() - 1); }
  void Reset(bool rowList, bool bucketList);
  void Next(bool rowList, bool bucketList);
  int IsDone(bool rowList, bool bucketList) const;
  // Makes the flat time axis of the LV in its evaluation unit when there is
  // none and takes its buckets (not when the build fails); an existing axis
  // gives its buckets when none are taken yet.
  void TakeFlatAxis(ZRLV& lv, ZRLVExEvalExtraction*& axis);
};

}  // namespace korvel::reports
