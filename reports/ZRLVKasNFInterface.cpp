/*
 * Answers a report engine that walks a tree of numbered elements and asks for each value as text.
 * InitializeForReport gets the rows, the sum row and the time axis; GotoChild and GotoParent then
 * note the current element and list, Reset, Next and IsDone move the cursor of that list, and
 * GetValue turns the noted state into text. The bucket list hangs below both the sum object and
 * the rows, so the source also remembers which of the two it was in when it entered the buckets.
 * Sources built over an LV and sources built from ready parts share this path and differ only in
 * what they fetch, own and print.
 */
#include "reports/ZRLVKasNFInterface.h"

#include "evaluation/ZRLVExEvalExtraction.h"
#include "evaluation/ZRLVExKAS.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRReportHeaderFields.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRPtrArray.h"
#include "support/ZRStringUtil.h"

namespace {

// The order of the ids here is the order of the header elements in the description; the
// print-level parameter is placed between the two arrays.
constexpr unsigned kNFHeaderFirst[] = {23375, 23376, 23667, 23672, 23668, 23669, 23671, 23670, 23794};
constexpr unsigned kNFHeaderLast[] = {22378, 23793, 4371, 5817, 12548, 5979, 5980, 5981, 5982,
                                      5983,  5335,  7174, 7707, 4506,  5281, 8997, 9817};
// The header fields the LV report answers the same way.
constexpr unsigned kNFSharedHeader[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                        7174, 7437, 7707, 4506,  5281, 8997};

ZRString NFDecimal(long value) { return ZRString(std::to_string(value)); }

// The sum of two numbers where an empty operand counts for nothing.
ZRNumber NFSumOf(const ZRNumber& a, const ZRNumber& b) {
  // An empty operand hands back the other one unchanged: empty and 5 give 5, and two empty
  // operands stay empty instead of becoming 0.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return a + b;
}

}  // namespace

namespace korvel::reports {

// The levels come from the cost types in use in the LV. With a deepest level of 3 the loop appends
// 1, 2, 3, or, descending, 3-1+1=3, 3-2+1=2 and 3-3+1=1. A deepest level of 0 leaves just the
// leading text.
ZRString KasPrintLevelChoice(ZRLV& lv, bool descending) {
  ZRString text = LoadResourceString(22352);
  const long deepest = lv.GetMaxLevelofUsedKASinKSTR(false);
  for (long i = 1; i <= deepest; ++i) text += NFDecimal(descending ? deepest - i + 1 : i) + "\t";
  return text;
}

// The return value says whether the id belongs to a row, not whether there is a value. The first
// switch settles that before the row is touched, so a row field without a row yields true with
// empty text and the caller does not go on to look for it among the header fields. An id added to
// the second switch must also be added to the first, or it is never reached.
bool KasNFRowField(ZRLV* lv, ZRKasVFAuswItem* row, unsigned field, const ZRString& picture, ZRString& text) {
  auto number = [&](const ZRNumber& value) { text = ReportNumberText(value, picture); };
  switch (field) {
    case 2793: case 4729: case 4782: case 4784: case 4798: case 4904: case 5054: case 5232: case 5388:
    case 5538: case 7147: case 7792: case 9426: case 15425: case 15426: case 15427: case 15428: case 19929:
    case 20870: case 21574: case 23788: case 23826:
      break;
    default: return false;
  }
  text = ZRString();
  if (!row) return true;
  // Can be null; the note below (9426) is then empty.
  ZRKostenart* k = row->GetKostenart();
  switch (field) {
    case 2793: {
      // Just a subtotal row of level 1 gives 1; a subtotal of level 2 or a cost-type row of level
      // 1 gives 0.
      const bool levelOneSum = row->GetType() == ZRKasVFAuswItem::ZWISCHENSUMME && row->GetKasEbene() == ZRNumber(1);
      number(ZRNumber(levelOneSum ? 1 : 0));
      break;
    }
    case 4729: number(row->GetMenge()); break;
    case 4782: number(row->GetKostenEinheit()); break;
    case 4784: text = row->GetEinheit(); break;
    case 4798: number(row->GetKosten()); break;
    case 4904: text = row->GetKostenartKurzBez(); break;
    case 5054: number(row->GetVergabeGewinn()); break;
    case 5232: text = row->GetKostenartBez(); break;
    case 5388: number(row->GetKostenVF()); break;
    case 5538: number(row->GetResVergabeFaktor()); break;
    case 7147: number(row->GetDeMenge()); break;
    case 7792: text = row->GetKas(); break;
    case 9426: text = k ? k->GetNotiz() : ZRString(); break;
    case 15425: number(row->GetMengeSonderfall()); break;
    // Regular plus special-case quantity; 15428 does the same for the costs. If one side is empty
    // the other is printed alone.
    case 15426: number(NFSumOf(row->GetMenge(), row->GetMengeSonderfall())); break;
    case 15427: number(row->GetKostenSonderfall()); break;
    case 15428: number(NFSumOf(row->GetKosten(), row->GetKostenSonderfall())); break;
    case 19929: number(row->GetKasEbene()); break;
    case 20870: number(row->GetDeKosten()); break;
    case 21574: text = row->GetHasKASChildKosten() ? "1" : "0"; break;
    case 23788: {
      const ZRNumber level = row->GetKasEbene();
      // Tells whether the row lies within the chosen print level: with print level 2 a row of
      // level 3 gives "0", and rows of levels 1 and 2 give "1". A row without a level, or a call
      // without an LV, counts as within.
      const bool deeper = lv && !level.IsEmpty() && ZRNumber(lv->GetPrintKASEbene()) < level;
      text = deeper ? "0" : "1";
      break;
    }
    case 23826: number(row->GetKostenEinheitNF()); break;
    default: break;
  }
  return true;
}

}  // namespace korvel::reports

ZRLVKasNFRefObjDescr::ZRLVKasNFRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  // The tree is built completely, in print order, before it is handed over as the description. The
  // sum object and the row list get their elements from the same helper, so the two stay alike
  // except for the list-only fields.
  auto* root = new Item(ZRLVKasNFInterface::kInterfaceId, 0, Item::eRoot);
  for (unsigned id : kNFHeaderFirst) root->AddChild(new Item(id, 0, Item::eValue));
  root->AddChild(new Item(ZRLVKasNFInterface::kPrintLevel, 0, Item::eParameter));
  for (unsigned id : kNFHeaderLast) root->AddChild(new Item(id, 0, Item::eValue));
  auto* sum = new Item(ZRLVKasNFInterface::kSumObject, 0, Item::eValue);
  CreateRowDescr(sum, ZRLVKasNFInterface::kSumObject, false);
  root->AddChild(sum);
  auto* list = new Item(ZRLVKasNFInterface::kRowList, 0, Item::eList);
  CreateRowDescr(list, ZRLVKasNFInterface::kRowList, true);
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(7346);
}

// The elements are added in several steps because their order counts and the fields 23826, 5538
// and 9426 are put in for the row list alone. parentId must be the id of the item passed in, as it
// is recorded in each element.
void ZRLVKasNFRefObjDescr::CreateRowDescr(ZRRefObjectDescriptionItem* item, unsigned parentId, bool rowList) {
  using Item = ZRRefObjectDescriptionItem;
  auto add = [&](std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) item->AddChild(new Item(id, parentId, Item::eValue));
  };
  add({19929, 7792, 23788, 4904, 5232, 4729, 7147, 15425, 15426, 4784, 4782});
  if (rowList) add({23826});
  add({21574, 4798, 20870, 15427, 15428});
  if (rowList) add({5538});
  add({5388, 5054, 2793});
  if (rowList) add({9426});
  add({23900});
  // The fields of a bucket name the bucket list as their parent, while the list itself names the
  // object it hangs under, so the same list can appear below the sum object and below the rows.
  auto* buckets = new Item(ZRLVKasNFInterface::kBucketList, parentId, Item::eList);
  for (unsigned id : {23662u, 23663u, 23664u, 23665u})
    buckets->AddChild(new Item(id, ZRLVKasNFInterface::kBucketList, Item::eValue));
  item->AddChild(buckets);
}

// Root and quantity type are read once here and used for all bucket values. Without an LV the root
// stays null, and the bucket value fields then come out empty.
ZRLVKasNFInterface::ZRLVKasNFInterface(ZRLV* lv) : ZRLVReportSource(lv) {
  if (!lv) return;
  m_root = lv->GetRootForITL();
  m_quantityType = lv->GetMengenTypForITL();
}

// Just stores the parts. Rows or buckets passed as null are fetched by InitializeForReport from
// the extraction or the axis, if those were given. The caller must not delete the axis, since the
// destructor does.
ZRLVKasNFInterface::ZRLVKasNFInterface(const ZRString& name, ZRLV* lv, ZRLVExNF* extraction,
                                       ZRPtrArray<ZRModelObject*>* rows, ZRLVExEvalExtraction* axis,
                                       ZRPtrArray<ZRModelObject*>* buckets, ZRLVItem* root,
                                       unsigned char quantityType)
    : ZRLVReportSource(lv),
      m_extraction(extraction),
      m_rows(rows),
      m_name(name),
      m_axis(axis),
      m_buckets(buckets),
      m_handedOver(true),
      m_root(root),
      m_quantityType(quantityType) {}

ZRLVKasNFInterface::~ZRLVKasNFInterface() {
  // The evaluation deletes its rows and its LV sum row with it.
  if (m_ownsExtraction) delete m_extraction;
  // An array in m_buckets that was taken from the axis goes with it, so it is not deleted
  // separately.
  delete m_axis;
}

ZRRefObjectDescription* ZRLVKasNFInterface::NewRefObjectDescription() const { return new ZRLVKasNFRefObjDescr; }

int ZRLVKasNFInterface::GetRowCount() const { return m_rows ? m_rows->GetSize() : 0; }
int ZRLVKasNFInterface::GetBucketCount() const { return m_buckets ? m_buckets->GetSize() : 0; }

// Must run before the lists are walked. It may run again: an evaluation and an axis that are
// already there are kept, while the cursors and the cached bucket days start afresh.
void ZRLVKasNFInterface::InitializeForReport() {
  m_rowCursor = 0;
  if (!m_lv) return;
  if (m_extraction) {
    // Rows that were handed over win over the rows of the extraction.
    if (!m_rows) m_rows = m_extraction->GetAuswertungsItemArray();
  } else {
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    // Reached when no extraction was given. The flag set next makes the destructor delete this
    // one, and the rows fetched below belong to it.
    m_extraction = new ZRLVExNF(tree ? dynamic_cast<ZRLVLeistungsItem*>(tree->GetRootItem()) : nullptr);
    m_ownsExtraction = true;
    m_extraction->CreateAuswertungsItemArray();
    m_rows = m_extraction->GetAuswertungsItemArray();
  }
  m_lvSumRow = m_extraction->GetLVSumItem();
  m_bucketDays.Clear();
  m_bucketCursor = 0;
  // A handed-over source never builds an axis of its own: without an axis and buckets its bucket
  // list is simply empty.
  if (m_handedOver) {
    if (m_axis && !m_buckets) m_buckets = &m_axis->GetItemArray();
    return;
  }
  if (m_axis) return;  // a second run keeps the axis of the first
  m_axis = new ZRLVExEvalExtraction(m_lv);
  m_axis->SetEvalUnit(m_lv->GetEvaluationUnit());
  // If no buckets could be made, m_buckets stays null, the bucket list is done at once and the
  // count field 23900 is empty.
  if (m_axis->CreateValuePerTimeUnitItemArrayForOnlyEvalUnit()) m_buckets = &m_axis->GetItemArray();
}

// Entering the buckets changes the list but leaves m_currentObject alone, as that is how
// BucketField later learns whether the sum row or a list row is meant. A plain value element
// changes the element only, so the list around it stays current.
int ZRLVKasNFInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  if (elementId == kSumObject || elementId == kRowList) {
    m_currentList = elementId;
    m_currentObject = elementId;
  } else if (elementId == kBucketList) {
    m_currentList = kBucketList;
  }
  m_currentElement = elementId;
  return 1;
}

// Makes the given list current again, for example the row list after the buckets of a row, so that
// Next moves the row cursor and no longer the bucket cursor. Other ids are ignored.
void ZRLVKasNFInterface::GotoParent(unsigned elementId) {
  if (elementId != kSumObject && elementId != kRowList && elementId != kBucketList) return;
  m_currentList = elementId;
  m_currentElement = elementId;
  if (elementId != kBucketList) m_currentObject = elementId;
}

// Rewinds the current list alone. The bucket cursor is shared by all rows, so the bucket list has
// to be reset for each row; otherwise it would still stand at the end from the row before.
void ZRLVKasNFInterface::Reset() {
  if (m_currentList == kRowList) m_rowCursor = 0;
  if (m_currentList == kBucketList) m_bucketCursor = 0;
}

void ZRLVKasNFInterface::Next() {
  if (!m_rows) return;
  if (m_currentList == kRowList && m_rowCursor < m_rows->GetSize()) ++m_rowCursor;
  // Has no upper stop of its own; IsDone compares with >= and CurrentBucket checks the index.
  if (m_currentList == kBucketList) ++m_bucketCursor;
}

int ZRLVKasNFInterface::IsDone() {
  if (!m_rows) return 1;
  if (m_currentList == kRowList) return m_rowCursor >= m_rows->GetSize() ? 1 : 0;
  if (m_currentList == kBucketList) return !m_buckets || m_bucketCursor >= m_buckets->GetSize() ? 1 : 0;
  // The sum object is a single object and not a list, so there is nothing to step through.
  return 1;
}

// The print level is stored in the LV itself, so the choice outlives this source and decides what
// field 23788 answers. Values for other elements are ignored.
void ZRLVKasNFInterface::SetValue(int value) {
  if (m_currentElement != kPrintLevel || !m_lv) return;
  if (value != m_lv->GetPrintKASEbene()) m_lv->SetPrintKASEbene(value);
}

// The cast is unchecked: the array must hold rows of this type only. A cursor past the end gives
// null, which the field methods print as empty text.
ZRKasVFAuswItem* ZRLVKasNFInterface::RowAt(int index) const {
  return m_rows && m_rows->IsValidIndex(index) ? static_cast<ZRKasVFAuswItem*>(m_rows->GetAt(index)) : nullptr;
}

ZRValuePerTimeUnitItem* ZRLVKasNFInterface::CurrentBucket() const {
  // A time axis holds buckets only.
  if (!m_buckets || !m_buckets->IsValidIndex(m_bucketCursor)) return nullptr;
  return static_cast<ZRValuePerTimeUnitItem*>(m_buckets->GetAt(m_bucketCursor));
}

// Label 23662 depends on the bucket alone; the three value fields also need a root, a row and a
// bucket that stands for a day or a range of days. The sum row reads its values from totals of the
// root, other rows through their cost type.
ZRString ZRLVKasNFInterface::BucketField(unsigned field, ZRKasVFAuswItem* row, const ZRString& picture) {
  using korvel::reports::BucketDays;
  ZRValuePerTimeUnitItem* bucket = CurrentBucket();
  if (field == 23662) return korvel::reports::BucketLabel(bucket);
  if (field != 23663 && field != 23664 && field != 23665) return ZRString();
  if (!bucket || !m_root || !row) return ZRString();
  // The reference points into the cache, which InitializeForReport clears, so it must not be kept
  // beyond this call.
  const BucketDays& days = m_bucketDays.Of(bucket);
  if (days.kind == BucketDays::NONE) return ZRString();
  const bool range = days.kind == BucketDays::RANGE;
  const MengenTyp qt = m_quantityType;
  ZRExtendedNumber value;
  if (row->GetType() == ZRKasVFAuswItem::LVSUMME) {
    if (field == 23663) {
      value = range ? m_root->GetGKTSumsPerEvalIval(1, qt, days.first, days.last)
                    : m_root->GetGKTSumsPerEvalIval(1, qt, days.day);
    } else if (field == 23665) {
      value = range ? m_root->GetTotalOfPersonalRequirement(1, qt, days.first, days.last)
                    : m_root->GetTotalOfPersonalRequirement(1, qt, days.day);
    } else {
      // The sum row has no cost type to take quantities from, so 23664 stays empty for it.
      return ZRString();
    }
  } else {
    ZRKostenart* k = row->GetKostenart();
    if (!k) return ZRString();
    // Cost-type and heading rows ask for the values of their own cost type only; the remaining row
    // types, such as subtotals, ask without that limit.
    const bool ownOnly = row->GetType() == ZRKasVFAuswItem::KOSTENART || row->GetType() == ZRKasVFAuswItem::KOPF;
    using korvel::reports::CostTypeValue;
    const CostTypeValue what = field == 23663   ? CostTypeValue::KOSTEN
                               : field == 23664 ? CostTypeValue::KAS_MENGEN
                                                : CostTypeValue::PERSONAL;
    value = korvel::reports::CostTypeBucketValue(*m_root, what, k, ownOnly, qt, days);
  }
  return korvel::reports::ReportNumberText(value, picture);
}

// Finds the row first, then tries bucket fields, row fields, evaluation settings and header fields
// in that order. The row fields come before the header, so their ids are answered from the row
// even when there is none, which gives empty text.
ZRString ZRLVKasNFInterface::GetValue(ZRString&, const ZRString& picture) {
  using korvel::reports::ReportNumberText;
  if (!m_lv) return ZRString();
  const unsigned field = m_currentElement;
  ZRKasVFAuswItem* row = nullptr;
  // Inside the buckets the row is that of the object they were entered from: with the bucket list
  // current and m_currentObject at 7348, the row at the row cursor is used.
  const unsigned list = m_currentList == kBucketList ? m_currentObject : m_currentList;
  if (list == kSumObject) {
    row = m_lvSumRow;
    if (m_currentList != kBucketList) m_currentObject = kSumObject;
  } else if (list == kRowList) {
    row = RowAt(m_rowCursor);
    if (m_currentList != kBucketList) m_currentObject = kRowList;
  }
  if (m_currentList == kBucketList) return BucketField(field, row, picture);
  ZRString text;
  if (korvel::reports::KasNFRowField(m_lv, row, field, picture, text)) return text;
  // The sources made from handed-over parts print no LV kind or evaluation settings.
  const bool settings = field == 23375 || field == 23376 || (field >= 23667 && field <= 23672);
  // Has to stand before the settings call and the cases below, which would otherwise answer these
  // ids.
  if (settings && m_handedOver) return ZRString();
  // 23686 is turned away even when the helper answers it; no case below takes it, so it ends as
  // empty text.
  if (korvel::reports::CashFlowSettingsField(*m_lv, field, picture, text) && field != 23686) return text;
  switch (field) {
    case 23900: return m_buckets ? ReportNumberText(ZRNumber(m_buckets->GetSize()), picture) : ZRString();
    case 22351: return korvel::reports::KasPrintLevelChoice(*m_lv, false);
    // Any negative level is printed as -1.
    case 22378: return NFDecimal(m_lv->GetPrintKASEbene() < 0 ? -1 : m_lv->GetPrintKASEbene());
    case 23793: return NFDecimal(m_lv->GetMaxLevelofUsedKASinKSTR(false));
    case 23375: {
      const ZRString digit = korvel::reports::LvKindDigit(m_lv);
      // An LV kind without a digit falls back to the category name, the same text as 23376.
      return digit.IsEmpty() ? korvel::reports::LvCategoryName(m_lv) : digit;
    }
    case 23376: return korvel::reports::LvCategoryName(m_lv);
    case 23794: {
      ZRString quantity;
      if (m_lv->IsMengenTyp(0)) {
        quantity = LoadResourceString(4026);
      } else if (m_lv->IsMengenTyp(1)) {
        quantity = LoadResourceString(4034);
      }
      // The evaluation setting is the index into the titles: 0 gives 23525, 1 gives 23529 and 2
      // gives 23530. Other settings print nothing.
      static const unsigned kTitles[] = {23525, 23529, 23530};
      const int setting = m_lv->GetEvalCTKVal();
      if (setting < 0 || setting > 2) return ZRString();
      return LoadResourceString(kTitles[setting]) + " - " + quantity;
    }
    // A name given with the parts replaces the LV name; an empty one does not.
    case 5335: return m_handedOver && !m_name.IsEmpty() ? m_name : m_lv->GetName();
    case 9817: return ZRString(m_lv->GetMengenTyp() == 0 ? "1" : "0");
    default: break;
  }
  // Limits the shared header lookup to the listed ids, so that an id outside the list gives empty
  // text even if GetHeaderField could answer it.
  for (unsigned id : kNFSharedHeader)
    if (id == field && GetHeaderField(field, picture, text)) return text;
  return ZRString();
}
