/*
 * Supplies a report with cost rows of an LV and, nested in each row, the amounts per time bucket.
 * InitializeForReport builds the evaluation and the time axis, and m_cursors holds the position in
 * both lists. GotoChild and GotoParent choose the list that Reset, Next and IsDone act on, and
 * GetValue combines the current row and bucket into a text. GetCosts gives a row's amount over the
 * whole LV, GetWert its amount within one bucket. Both work from the LV's root item and depend on
 * the LV's evaluation settings at the moment of the call.
 */
#include "reports/ZRLVCashFlowRPTInt.h"

#include "evaluation/ZRExEvalKostenKat.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRStringUtil.h"

namespace {

// The header ids stand in two groups because an Auftrags-LV gets the extra field 23686 between
// them, after 23795 and before 4371.
constexpr unsigned kCashFlowHeaderFirst[] = {23375, 23376, 23667, 23672, 23668, 23669, 23671, 23670, 23795};
constexpr unsigned kCashFlowHeaderLast[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                            5335, 7174, 7707,  4506, 5281, 8997, 9817};

// A plain number without currency, a currency number whole.
ZRCurrencyNumber CashFlowPlain(const ZRNumber& value) { return ZRCurrencyNumber(value, ZRString()); }

}  // namespace

ZRLVCashFlowRefObjDescr::ZRLVCashFlowRefObjDescr(ZRLV* lv) : m_lv(lv) {
  using Item = ZRRefObjectDescriptionItem;
  m_root = new Item(23660, 0, Item::eRoot);
  for (unsigned id : kCashFlowHeaderFirst) m_root->AddChild(new Item(id, 0, Item::eValue));
  if (lv && lv->IsAuftragsLV()) m_root->AddChild(new Item(23686, 0, Item::eValue));
  for (unsigned id : kCashFlowHeaderLast) m_root->AddChild(new Item(id, 0, Item::eValue));
  auto* rows = new Item(ZRLVCashFlowRPTInt::kRowList, 0, Item::eList);
  CreateCashFlowDescr(rows, ZRLVCashFlowRPTInt::kRowList);
  m_root->AddChild(rows);
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(23660);
}

// Hangs the bucket list inside the row item, so that buckets are walked anew for each row. Each
// field names the list it sits in: 23642 to 23645 carry parentId, 23662 and 23663 the id of the
// bucket list.
void ZRLVCashFlowRefObjDescr::CreateCashFlowDescr(ZRRefObjectDescriptionItem* item, unsigned parentId) {
  using Item = ZRRefObjectDescriptionItem;
  for (unsigned id : {23642u, 23643u, 23644u, 23645u}) item->AddChild(new Item(id, parentId, Item::eValue));
  auto* buckets = new Item(ZRLVCashFlowRPTInt::kBucketList, parentId, Item::eList);
  for (unsigned id : {23662u, 23663u}) buckets->AddChild(new Item(id, ZRLVCashFlowRPTInt::kBucketList, Item::eValue));
  item->AddChild(buckets);
}

ZRLVCashFlowRPTInt::ZRLVCashFlowRPTInt(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRLVCashFlowRPTInt::~ZRLVCashFlowRPTInt() {
  // The evaluation owns the rows and their array: deleting it releases both once.
  delete m_evaluation;
  delete m_axis;
}

ZRRefObjectDescription* ZRLVCashFlowRPTInt::NewRefObjectDescription() const { return new ZRLVCashFlowRefObjDescr(m_lv); }

// Each run puts both cursors back to the start, but the evaluation is built only on the first run
// with an LV and kept until the destructor. A later run therefore does not evaluate the rows
// again.
void ZRLVCashFlowRPTInt::InitializeForReport() {
  m_cursors.Reset(true, true);
  if (!m_lv) return;
  if (!m_evaluation) {
    m_evaluation = new ZRExEvalKostenKat(m_lv);
    m_evaluation->CreateAuswertungsItemArray();
  }
  if (!m_cursors.rows) m_cursors.rows = m_evaluation->GetAuswertungsItemArray();
  m_cursors.TakeFlatAxis(*m_lv, m_axis);
}

// Every element becomes the current field, but only the two lists change what the cursor calls act
// on. Visiting 23642 inside the row list thus leaves the row list current.
int ZRLVCashFlowRPTInt::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  if (elementId == kRowList || elementId == kBucketList) m_currentList = elementId;
  m_currentElement = elementId;
  return 1;
}

// Going up matters only when it ends at a list: leaving the buckets for the row list makes Next
// advance rows again. Other ids leave both the list and the field as they were.
void ZRLVCashFlowRPTInt::GotoParent(unsigned elementId) {
  if (elementId != kRowList && elementId != kBucketList) return;
  m_currentList = elementId;
  m_currentElement = elementId;
}

void ZRLVCashFlowRPTInt::Reset() { m_cursors.Reset(m_currentList == kRowList, m_currentList == kBucketList); }

void ZRLVCashFlowRPTInt::Next() { m_cursors.Next(m_currentList == kRowList, m_currentList == kBucketList); }

int ZRLVCashFlowRPTInt::IsDone() { return m_cursors.IsDone(m_currentList == kRowList, m_currentList == kBucketList); }

ZRKostenKatAuswItem* ZRLVCashFlowRPTInt::RowAt(int index) const {
  // The cast relies on the cursors holding the array that ZRExEvalKostenKat filled.
  return static_cast<ZRKostenKatAuswItem*>(m_cursors.RowAt(index));
}

ZRLVItem* ZRLVCashFlowRPTInt::Root() const { return m_lv ? m_lv->GetRootForITL() : nullptr; }

// The amount of one row within one bucket. The LV's selector decides which figures apply, the row
// type picks the query on the root item, and the bucket gives either a first and last day or a
// single day.
ZRCurrencyNumber ZRLVCashFlowRPTInt::GetWert(ZRKostenKatAuswItem* row, ZRValuePerTimeUnitItem* bucket) {
  using korvel::reports::BucketDays;
  ZRLVItem* root = Root();
  if (!row || !root) return ZRCurrencyNumber();
  // This zero is the answer for a bucket without days and for row types the selector does not
  // cover. A missing row or root and an unknown selector give a default-constructed number
  // instead.
  ZRCurrencyNumber answer(ZRNumber(0), "1");
  const BucketDays days = korvel::reports::BucketDaysOf(bucket);
  const int selector = m_lv->GetEvalCTKCatVal();
  // Checked before the bucket, so an unknown selector never yields the zero, even when the bucket
  // has no days.
  if (selector != 0 && selector != 1) return ZRCurrencyNumber();
  if (days.kind == BucketDays::NONE) return answer;
  const bool range = days.kind == BucketDays::RANGE;
  const MengenTyp qt = m_lv->GetMengenTypForITL();
  // Used by category rows alone; the other row types ignore it.
  const short category = row->GetKeyIndex();
  const ZRString categoryCurrency = m_lv->GetEvalCTKCatCurrency();
  if (selector == 0) {
    switch (row->GetTyp()) {
      case ZRKostenKatAuswItem::CATEGORY:
        return CashFlowPlain(range ? root->GetPartOfKostenPerCategory(category, 1, qt, days.first, days.last)
                                   : root->GetPartOfKostenPerCategory(category, 1, qt, days.day));
      case ZRKostenKatAuswItem::GKT:
        return CashFlowPlain(ZRNumber(range ? root->GetGKTSumsPerEvalIval(1, qt, days.first, days.last)
                                            : root->GetGKTSumsPerEvalIval(1, qt, days.day)));
      case ZRKostenKatAuswItem::GP:
        return CashFlowPlain(ZRNumber(range ? root->GetGesamtPreisPerEvalIval(1, qt, days.first, days.last)
                                            : root->GetGesamtPreisPerEvalIval(1, qt, days.day)));
      case ZRKostenKatAuswItem::GP_VTW:
        // Returned as the root item gives it, currency included, unlike the three kinds above,
        // which go through CashFlowPlain.
        return range ? root->GetGesamtPreisVTWPerEvalIval(1, qt, days.first, days.last)
                     : root->GetGesamtPreisVTWPerEvalIval(1, qt, days.day);
      case ZRKostenKatAuswItem::CURRENCY:
        return range ? root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, row->GetCurrency(), days.first, days.last)
                     : root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, row->GetCurrency(), days.day);
      default: return answer;
    }
  }
  // Selector 1 narrows the figures to the one currency set in the LV. Only category and currency
  // rows have an amount here; GKT, GP and GP_VTW rows fall to the zero.
  switch (row->GetTyp()) {
    case ZRKostenKatAuswItem::CATEGORY:
      return range ? root->GetPartOfKostenPerCurrencyAndPerCategory(categoryCurrency, category, 1, qt, days.first,
                                                                    days.last)
                   : root->GetPartOfKostenPerCurrencyAndPerCategory(categoryCurrency, category, 1, qt, days.day);
    case ZRKostenKatAuswItem::CURRENCY:
      return range ? root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, categoryCurrency, days.first, days.last)
                   : root->GetGKTSumsPerCurrencyPerEvalIval(1, qt, categoryCurrency, days.day);
    default: return answer;
  }
}

// The row's amount without regard to time, chosen by the same selector and row type as in GetWert.
// Combinations that have no amount, such as a GP row under selector 1, give a default-constructed
// number here, not the zero GetWert uses.
ZRCurrencyNumber ZRLVCashFlowRPTInt::GetCosts(ZRKostenKatAuswItem* row) {
  ZRLVItem* root = Root();
  if (!row || !root) return ZRCurrencyNumber();
  const int selector = m_lv->GetEvalCTKCatVal();
  const MengenTyp qt = m_lv->GetMengenTypForITL();
  const short category = row->GetKeyIndex();
  if (selector == 0) {
    switch (row->GetTyp()) {
      case ZRKostenKatAuswItem::CATEGORY: return CashFlowPlain(root->GetKostenPerCategory(category, 1, qt));
      case ZRKostenKatAuswItem::GKT: return CashFlowPlain(ZRNumber(root->GetEKTSum(1, qt)));
      case ZRKostenKatAuswItem::GP: return CashFlowPlain(ZRNumber(root->GetGesamtPreis(1, qt)));
      case ZRKostenKatAuswItem::GP_VTW: return root->GetGesamtPreisVTW(1, qt);
      case ZRKostenKatAuswItem::CURRENCY:
        // The query gives a bare amount, so the row's currency is attached to it here.
        return ZRCurrencyNumber(root->GetKosten(row->GetCurrency(), 1, qt), row->GetCurrency());
      default: return ZRCurrencyNumber();
    }
  }
  if (selector == 1) {
    const ZRString categoryCurrency = m_lv->GetEvalCTKCatCurrency();
    switch (row->GetTyp()) {
      case ZRKostenKatAuswItem::CATEGORY:
        return ZRCurrencyNumber(root->GetKostenPerCurrencyAndPerCategory(categoryCurrency, category, 1, qt),
                                categoryCurrency);
      case ZRKostenKatAuswItem::CURRENCY:
        return ZRCurrencyNumber(root->GetKosten(row->GetCurrency(), 1, qt), row->GetCurrency());
      default: return ZRCurrencyNumber();
    }
  }
  return ZRCurrencyNumber();
}

// Answers in stages: common header fields, then settings fields, then the switch. An id that an
// early stage handles never reaches the switch, so a new case there has no effect for such an id.
ZRString ZRLVCashFlowRPTInt::GetValue(ZRString&, const ZRString& picture) {
  using korvel::reports::ReportNumberText;
  if (!m_lv) return ZRString();
  const unsigned field = m_currentElement;
  ZRString text;
  // The list leaves out 5335 and 9817, which are header fields too but get their own answers in
  // the switch below.
  if (korvel::reports::TimePhasedHeaderField(
          m_lv, field, picture, {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983, 7174, 7707, 4506, 5281, 8997}, text))
    return text;
  ZRKostenKatAuswItem* row = nullptr;
  ZRValuePerTimeUnitItem* bucket = nullptr;
  // Inside the bucket list both cursors count: the bucket gives the days and the row says whose
  // amount it is. When the bucket cursor points at nothing, the row stays null as well, and the
  // row fields come out empty.
  if (m_currentList == kBucketList && m_cursors.BucketAt(m_cursors.bucket)) {
    bucket = m_cursors.BucketAt(m_cursors.bucket);
    row = RowAt(m_cursors.row);
  } else if (m_currentList == kRowList) {
    row = RowAt(m_cursors.row);
  }
  if (korvel::reports::CashFlowSettingsField(*m_lv, field, picture, text)) return text;
  // With the criterion off the amounts that depend on time, 23645 and 23663, stay empty, while the
  // row's whole amount 23644 is still given.
  const bool criterionOff = m_lv->GetEvalCritCTKCat() == 0;
  switch (field) {
    case 23642: return row ? row->GetKey() : ZRString();
    case 23643: return row ? row->GetDescription() : ZRString();
    case 23644: return ReportNumberText(GetCosts(row).GetValue(), picture);
    case 23645:
      // Without buckets there is no span to total, so the field stays empty instead of showing a
      // zero.
      if (criterionOff || GetBucketCount() == 0) return ZRString();
      // Uses the same path as a single bucket, with the total bucket of the axis in its place, so
      // both follow the same rules for selector and row type.
      return ReportNumberText(GetWert(row, m_cursors.TotalBucket()).GetValue(), picture);
    case 23662: return korvel::reports::BucketLabel(bucket);
    case 23663:
      if (criterionOff) return ZRString();
      return ReportNumberText(GetWert(row, bucket).GetValue(), picture);
    case 23375: {
      const ZRString digit = korvel::reports::LvKindDigit(m_lv);
      // An LV kind without a digit shows its category name, the same text as 23376.
      return digit.IsEmpty() ? korvel::reports::LvCategoryName(m_lv) : digit;
    }
    case 23376: return korvel::reports::LvCategoryName(m_lv);
    case 23795: {
      const ZRString quantity = korvel::reports::CashFlowQuantityText(m_lv);
      // The heading follows the selector that GetWert and GetCosts use: 0 gives a title and the
      // quantity text, 1 puts another title with the currency in brackets before them, and any
      // other value gives an empty text.
      switch (m_lv->GetEvalCTKCatVal()) {
        case 0: return LoadResourceString(23525) + " - " + quantity;
        case 1:
          return LoadResourceString(23528) + " [ " + m_lv->GetEvalCTKCatCurrency() + " ] - " +
                 LoadResourceString(23525) + " - " + quantity;
        default: return ZRString();
      }
    }
    case 5335: return m_lv->GetName();
    // Quantity type 0 gives "1", any other type "0".
    case 9817: return ZRString(m_lv->GetMengenTypForITL() == 0 ? "1" : "0");
    default: return ZRString();
  }
}
