/*
 * Supplies a report with the cost-type rows of a ZRLVExKAS evaluation, six summary rows, the
 * positions behind a cost type and the values per time bucket. InitializeForReport has to run
 * first; it builds the evaluation and the time axis. GotoChild and GotoParent then keep three
 * things apart: the element last entered, the object whose row is read, and the list being walked.
 * Next and IsDone follow the list, while GetValue chooses between position, bucket, header and row
 * fields. Nested lists belong to the current object, so the row cursor must stay put while they
 * are read.
 */
#include "reports/ZRLVKasAuswInterface.h"

#include "evaluation/ZRBauLeistungItem.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "evaluation/ZRLVExKAS.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVKasNFInterface.h"
#include "reports/ZRReportHeaderFields.h"
#include "reports/ZRTimePhasedReport.h"
#include "support/ZRStringUtil.h"

namespace {

// Used twice: the ids are described as header values, and GetValue passes only these to
// GetHeaderField. A new id here takes effect in both places.
constexpr unsigned kKasHeaderFields[] = {21575, 4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983,
                                         5335,  7174, 8997, 9817,  7437, 7707, 4506, 5281, 8000};
// Drives the description and the navigation through IsKasSummaryObject. CurrentRow maps each of
// these ids to its row, so a new one needs a case there as well.
constexpr unsigned kKasSummaryObjects[] = {4140, 7350, 4142, 4143, 4797, 7344};

bool IsKasSummaryObject(unsigned id) {
  for (unsigned object : kKasSummaryObjects)
    if (object == id) return true;
  return false;
}

// Level 0 stands for a missing structure or a missing cost type; GetMengeSummeGleicheEinh gives up
// on it.
int KasLevelOf(ZRLV* lv, ZRKostenart* k) {
  ZRKostenstruktur* structure = kas_eval::StructureOf(lv);
  return structure && k ? structure->GetLevelOf(k) : 0;
}

ZRString KasDecimal(long value) { return ZRString(std::to_string(value)); }

}  // namespace

ZRLVKasAuswRefObjDescr::ZRLVKasAuswRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  auto* root = new Item(ZRLVKasAuswInterface::kInterfaceId, 0, Item::eRoot);
  root->AddChild(new Item(ZRLVKasAuswInterface::kPrintLevel, 0, Item::eParameter));
  root->AddChild(new Item(23793, 0, Item::eParameter));
  for (unsigned id : kKasHeaderFields) root->AddChild(new Item(id, 0, Item::eValue));
  for (unsigned object : kKasSummaryObjects) {
    auto* summary = new Item(object, 0, Item::eValue);
    // Only these two summary objects offer the percentage field 5375.
    if (object == 7350 || object == 4143) summary->AddChild(new Item(5375, object, Item::eValue));
    CreateRowDescr(summary, object, false);
    root->AddChild(summary);
  }
  auto* list = new Item(ZRLVKasAuswInterface::kRowList, 0, Item::eList);
  CreateRowDescr(list, ZRLVKasAuswInterface::kRowList, true);
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(ZRLVKasAuswInterface::kInterfaceId);
}

// With costTypePart the item also gets the cost-type fields and the position list, which the
// summary objects go without. The four amounts and the bucket list at the end are common to both.
void ZRLVKasAuswRefObjDescr::CreateRowDescr(ZRRefObjectDescriptionItem* item, unsigned parentId, bool costTypePart) {
  using Item = ZRRefObjectDescriptionItem;
  if (costTypePart) {
    for (unsigned id : {4730u, 23788u, 21574u, 7381u, 7281u, 4728u, 3266u, 9710u, 2828u, 2827u, 23685u, 4784u, 4732u})
      item->AddChild(new Item(id, parentId, Item::eValue));
    auto* positions = new Item(ZRLVKasAuswInterface::kPositionList, parentId, Item::eList);
    for (unsigned id : {2826u, 4026u, 4045u, 2830u, 4745u, 5355u})
      positions->AddChild(new Item(id, ZRLVKasAuswInterface::kPositionList, Item::eValue));
    item->AddChild(positions);
  }
  for (unsigned id : {4799u, 4798u, 5509u, 23900u}) item->AddChild(new Item(id, parentId, Item::eValue));
  auto* buckets = new Item(ZRLVKasAuswInterface::kBucketList, parentId, Item::eList);
  for (unsigned id : {23662u, 23663u, 23664u, 23665u})
    buckets->AddChild(new Item(id, ZRLVKasAuswInterface::kBucketList, Item::eValue));
  item->AddChild(buckets);
}

ZRLVKasAuswInterface::ZRLVKasAuswInterface(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRLVKasAuswInterface::~ZRLVKasAuswInterface() {
  Release();
}

ZRRefObjectDescription* ZRLVKasAuswInterface::NewRefObjectDescription() const { return new ZRLVKasAuswRefObjDescr; }

// Brings the source back to its state before a run and leaves the released pointers null, so it
// can be called again at any time. InitializeForReport begins with it and the destructor ends with
// it.
void ZRLVKasAuswInterface::Release() {
  // The evaluation deletes the rows of its array; the six summary rows are the source's.
  delete m_extraction;
  m_extraction = nullptr;
  m_rows = nullptr;
  // Goes over the addresses of the members, so that each one is also set to null. Deleting one
  // that was not yet built is harmless, as it is null.
  for (ZRBauLeistungItem** summary :
       {&m_herstellkosten, &m_geschaeftskosten, &m_selbstkosten, &m_erSoll, &m_sonstRechnung, &m_auftragswert}) {
    delete *summary;
    *summary = nullptr;
  }
  delete m_axis;
  m_axis = nullptr;
  // Points into the item array of m_axis and is invalid once that has been deleted.
  m_buckets = nullptr;
  m_positions.RemoveAll();
  m_hasPositions = false;
}

void ZRLVKasAuswInterface::InitializeForReport() {
  Release();
  m_rowCursor = 0;
  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  m_extraction = new ZRLVExKAS(tree ? dynamic_cast<ZRLVLeistungsItem*>(tree->GetRootItem()) : nullptr);
  m_extraction->CreateAuswertungsItemArray();
  m_rows = m_extraction->GetAuswertungsItemArray();
  m_herstellkosten = m_extraction->GetHerstellkosten();
  m_geschaeftskosten = m_extraction->GetGeschaeftskosten();
  m_selbstkosten = m_extraction->GetSelbstkosten();
  m_erSoll = m_extraction->GetErSoll();
  m_sonstRechnung = m_extraction->GetSonstRechnung();
  m_auftragswert = m_extraction->GetAuftragswert();
  // Makes the next FillPositions recalculate the LV once for this run.
  m_firstTime = true;
  m_currentList = 0;
  m_bucketCursor = 0;
  m_itlRoot = nullptr;
  // The buckets of the former axis are deleted, so nothing kept for them may be used for the new
  // ones.
  m_bucketDays.Clear();
  // Without an LV there are evaluation rows but no time axis; m_buckets stays null and the bucket
  // list is done at once.
  if (!m_lv) return;
  m_itlRoot = m_lv->GetRootForITL();
  m_itlQuantityType = m_lv->GetMengenTypForITL();
  m_axis = new ZRLVExEvalExtraction(m_lv);
  m_axis->SetEvalUnit(m_lv->GetEvaluationUnit());
  // If no buckets can be created, m_buckets stays null, IsDone ends the bucket list and field
  // 23900 gives empty text.
  if (m_axis->CreateValuePerTimeUnitItemArrayForOnlyEvalUnit()) m_buckets = &m_axis->GetItemArray();
}

// Collects the positions for the cost type of the row at the cursor. On each early return the list
// is empty and m_hasPositions false, so the position list is done at once.
void ZRLVKasAuswInterface::FillPositions() {
  m_positions.RemoveAll();
  m_hasPositions = false;
  if (!theConfiguration.WithQuellmarSpecials() || !m_lv) return;
  if (m_firstTime) {
    // The positions' KAS quantities of special mode 2; the mode is switched
    // off again on every path, a raising recalculation included.
    m_lv->SetSpecialCalculationMode(2, true);
    korvel::ScopeExit restore([lv = m_lv] { lv->SetSpecialCalculationMode(2, false); });
    m_lv->MustRecalc(m_lv, ACTION_RECALC_LV, nullptr);
    // Cleared only after the recalculation has returned, so one that raised is repeated at the
    // next entry. Later rows of the same run skip it.
    m_firstTime = false;
  }
  ZRBauLeistungItem* row = RowAt(m_rowCursor);
  // A subtotal has no positions of its own, and without a cost type there is nothing to search
  // for.
  if (!row || row->GetTyp() == ZRBauLeistungItem::ZWISCHENSUMME || !row->GetKostenart()) return;
  // The special mode is already off here, since its guard ended with the block above.
  // PositionField passes the same closing arguments 1 and 0 when it reads the quantity of a
  // position.
  m_lv->GetAllLeistungsItemForKASMenge(row->GetKostenart(), m_positions, 1, 0);
  m_hasPositions = m_positions.GetSize() > 0;
}

// Entering positions or buckets changes m_currentList but not m_currentObject, so CurrentRow still
// finds the row they belong to. A field id changes neither, only m_currentElement.
int ZRLVKasAuswInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_currentElement = elementId;
  if (elementId == kRowList) {
    m_currentObject = m_currentList = kRowList;
  } else if (IsKasSummaryObject(elementId)) {
    m_currentObject = elementId;
    // A summary object is a single row: with list 0 Next does nothing and IsDone returns 1.
    m_currentList = 0;
  } else if (elementId == kPositionList) {
    m_currentList = kPositionList;
    // Filled on each entry, because the positions depend on the row at the cursor.
    FillPositions();
  } else if (elementId == kBucketList) {
    m_currentList = kBucketList;
  }
  return 1;
}

// Works like GotoChild, except that going back to the position list does not fill it again, so its
// contents and cursor are kept.
void ZRLVKasAuswInterface::GotoParent(unsigned elementId) {
  m_currentElement = elementId;
  if (elementId == kRowList) {
    m_currentObject = m_currentList = kRowList;
  } else if (IsKasSummaryObject(elementId)) {
    m_currentObject = elementId;
    m_currentList = 0;
  } else if (elementId == kPositionList || elementId == kBucketList) {
    m_currentList = elementId;
  }
}

void ZRLVKasAuswInterface::Reset() {
  // Decided by the element last entered, not by the list. Reset therefore has to follow directly
  // on entering a list; once a field id has been entered it does nothing.
  switch (m_currentElement) {
    case kRowList: m_rowCursor = m_positionCursor = m_bucketCursor = 0; break;
    case kPositionList: m_positionCursor = 0; break;
    case kBucketList: m_bucketCursor = 0; break;
    default: break;
  }
}

void ZRLVKasAuswInterface::Next() {
  // Decided by the list, because m_currentElement usually holds the field read last. Moving to the
  // next row leaves the position and bucket cursors alone, so a nested list needs its own Reset
  // after it is entered.
  switch (m_currentList) {
    case kRowList: ++m_rowCursor; break;
    case kPositionList: ++m_positionCursor; break;
    case kBucketList: ++m_bucketCursor; break;
    default: break;
  }
}

int ZRLVKasAuswInterface::IsDone() {
  switch (m_currentList) {
    case kRowList: return m_rowCursor >= GetRowCount() ? 1 : 0;
    case kPositionList: return m_positionCursor >= m_positions.GetSize() ? 1 : 0;
    case kBucketList: return !m_buckets || m_bucketCursor >= m_buckets->GetSize() ? 1 : 0;
    default: return 1;
  }
}

void ZRLVKasAuswInterface::SetValue(int value) {
  if (m_currentElement != kPrintLevel || !m_lv) return;
  // The value is the level itself, without any conversion, and is written only if it differs.
  if (value != m_lv->GetPrintKASEbene()) m_lv->SetPrintKASEbene(value);
}

ZRBauLeistungItem* ZRLVKasAuswInterface::RowAt(int index) const {
  return m_rows && m_rows->IsValidIndex(index) ? static_cast<ZRBauLeistungItem*>(m_rows->GetAt(index)) : nullptr;
}

// Unlike RowAt, which gives null outside the rows, this reads the array directly for the row list.
// The summary rows depend on m_currentObject alone, not on the cursor.
ZRBauLeistungItem* ZRLVKasAuswInterface::CurrentRow() const {
  switch (m_currentObject) {
    case 4140: return m_herstellkosten;
    case 7350: return m_geschaeftskosten;
    case 4142: return m_selbstkosten;
    case 4143: return m_erSoll;
    case 4797: return m_auftragswert;
    case 7344: return m_sonstRechnung;
    case kRowList:
      // Reading past the rows raises the array's range error.
      return m_rows ? static_cast<ZRBauLeistungItem*>(m_rows->GetAt(m_rowCursor)) : nullptr;
    default: return nullptr;
  }
}

ZRValuePerTimeUnitItem* ZRLVKasAuswInterface::CurrentBucket() const {
  // The time axis holds buckets only.
  if (!m_buckets || !m_buckets->IsValidIndex(m_bucketCursor)) return nullptr;
  return static_cast<ZRValuePerTimeUnitItem*>(m_buckets->GetAt(m_bucketCursor));
}

// Adds up the quantities above a subtotal, going upwards to the heading on the same level, and
// gives a number only if the units agree. Take a level 1 heading in m3 without quantity, two level
// 2 rows of 10 and 5 m3, then the level 1 subtotal. The walk adds 5 and 10, meets the heading,
// finds m3 again and returns 15. Were one of the two rows in t, the result would be empty.
ZRNumber ZRLVKasAuswInterface::GetMengeSummeGleicheEinh(bool lvMenge) {
  ZRBauLeistungItem* sum = RowAt(m_rowCursor);
  const int level = sum ? KasLevelOf(m_lv, sum->GetKostenart()) : 0;
  if (level == 0) return ZRNumber();
  ZRNumber total;
  ZRString reference;
  for (int i = m_rowCursor - 1; i >= 0; --i) {
    // The index is in range: the subtotal was found at the cursor and the walk only goes down from
    // there.
    ZRBauLeistungItem* row = RowAt(i);
    const ZRString unit = row->GetEinheit();
    ZRNumber quantity;
    // Subtotals met on the way keep an empty quantity, since the rows they sum up are visited
    // themselves and would be counted twice.
    if (row->GetTyp() != ZRBauLeistungItem::ZWISCHENSUMME) quantity = lvMenge ? row->GetLvMenge() : row->GetVaMenge();
    // The total starts empty, not at zero, so a block without any quantity stays empty in the
    // report.
    if (!quantity.IsEmpty()) total = total.IsEmpty() ? quantity : total + quantity;
    if (KasLevelOf(m_lv, row->GetKostenart()) == level) {
      // The heading of the subtotal.
      if (!unit.IsEmpty() && (reference.IsEmpty() || unit == reference)) return total;
      return ZRNumber();
    }
    // A row takes part in the comparison only if it has both a unit and a quantity. The first such
    // row from below sets the reference.
    if (!unit.IsEmpty() && !quantity.IsEmpty()) {
      if (reference.IsEmpty()) {
        reference = unit;
      } else if (unit != reference) {
        return ZRNumber();
      }
    }
  }
  // The first row was reached without finding a heading, so there is no block to sum.
  return ZRNumber();
}

ZRString ZRLVKasAuswInterface::PositionField(unsigned field, const ZRString& picture) {
  using korvel::reports::ReportNumberText;
  // Past the last position, or with none collected, each field gives empty text.
  if (!m_hasPositions || !m_positions.IsValidIndex(m_positionCursor)) return ZRString();
  if (!theConfiguration.WithQuellmarSpecials()) {
    switch (field) {
      case 2826: return "OZ";
      case 2830: return "Kurztext";
      case 4026: return "LV-Menge";
      case 4045: return "Einheit";
      case 4745: return "Langtext (diese Ausgabe gehört nicht zum Standardleistungsumfang von Orvex)";
      case 5355: return "KAS-Menge";
      default: return ZRString();
    }
  }
  ZRLVLeistungsItem* position = m_positions.GetAt(m_positionCursor);
  ZRBauLeistungItem* row = RowAt(m_rowCursor);
  switch (field) {
    case 2826: return position->GetOrdnungsZahl();
    case 2830: return position->GetKurzText();
    case 4026: return ReportNumberText(position->GetLVMenge(), picture);
    case 4045: {
      ZRUnit* unit = position->GetEinheit();
      return unit ? unit->GetUnit() : ZRString();
    }
    case 4745: return position->GetLangTextUncompressed();
    case 5355:
      if (!row || !m_lv) return ZRString();
      // The part of this position in the quantity of the row's cost type. The positions were
      // collected for the row at m_rowCursor, so the cursor must not have moved since
      // FillPositions.
      return ReportNumberText(ZRNumber(m_lv->GetPartOfKASMengen(row->GetKostenart(), position, 1, 0)), picture);
    default: return ZRString();
  }
}

ZRString ZRLVKasAuswInterface::BucketField(unsigned field, ZRBauLeistungItem* row, const ZRString& picture) {
  using korvel::reports::BucketDays;
  ZRValuePerTimeUnitItem* bucket = CurrentBucket();
  // The label needs only the bucket; the value fields below also need the root item and a row.
  if (field == 23662) return korvel::reports::BucketLabel(bucket);
  if (field != 23663 && field != 23664 && field != 23665) return ZRString();
  ZRLVItem* root = m_itlRoot;
  if (!bucket || !root || !row) return ZRString();
  const BucketDays& days = m_bucketDays.Of(bucket);
  if (days.kind == BucketDays::NONE) return ZRString();
  const bool range = days.kind == BucketDays::RANGE;
  const MengenTyp qt = m_itlQuantityType;
  const int type = row->GetTyp();
  // Relies on the order of the type values: HERSTELLKOSTEN and whatever follows it count as
  // summary rows, anything before it as cost-type rows.
  const bool summary = type >= ZRBauLeistungItem::HERSTELLKOSTEN;
  ZRKostenart* k = row->GetKostenart();
  // Only a subtotal passes false to CostTypeBucketValue; the other cost-type rows pass true.
  const bool ownOnly = type != ZRBauLeistungItem::ZWISCHENSUMME;
  ZRExtendedNumber value;
  if (summary) {
    // Each summary row has costs per bucket, but the personnel value 23665 exists for
    // HERSTELLKOSTEN alone. The quantity 23664 stays empty, as a summary row has no single cost
    // type to measure.
    if (field == 23663) {
      value = range ? root->GetGKTSumsPerEvalIval(row, 1, qt, days.first, days.last)
                    : root->GetGKTSumsPerEvalIval(row, 1, qt, days.day);
    } else if (field == 23665 && type == ZRBauLeistungItem::HERSTELLKOSTEN) {
      value = range ? root->GetTotalOfPersonalRequirement(1, qt, days.first, days.last)
                    : root->GetTotalOfPersonalRequirement(1, qt, days.day);
    } else {
      return ZRString();
    }
  } else {
    if (!k) return ZRString();
    using korvel::reports::CostTypeValue;
    const CostTypeValue what = field == 23663   ? CostTypeValue::KOSTEN
                               : field == 23664 ? CostTypeValue::KAS_MENGEN
                                                : CostTypeValue::PERSONAL;
    value = korvel::reports::CostTypeBucketValue(*root, what, k, ownOnly, qt, days);
  }
  return korvel::reports::ReportNumberText(value, picture);
}

ZRString ZRLVKasAuswInterface::RowField(unsigned field, ZRBauLeistungItem* row, const ZRString& picture) {
  using korvel::reports::ReportNumberText;
  if (!row) return ZRString();
  ZRKostenart* k = row->GetKostenart();
  const int level = KasLevelOf(m_lv, k);
  const bool subtotal = row->GetTyp() == ZRBauLeistungItem::ZWISCHENSUMME;
  switch (field) {
    // A subtotal's quantity is worked out from the rows above the cursor and not read from the
    // row, so the row passed in has to be the one at the cursor. The same goes for 2828.
    case 2827: return ReportNumberText(subtotal ? GetMengeSummeGleicheEinh(true) : row->GetLvMenge(), picture);
    case 2828: return ReportNumberText(subtotal ? GetMengeSummeGleicheEinh(false) : row->GetVaMenge(), picture);
    case 3266: return row->GetKASBez();
    case 4728: return row->GetKartBez();
    case 4730: return row->GetKAS();
    case 4732: return ReportNumberText(row->GetKostenAnsatz(), picture);
    case 4784: return row->GetEinheit();
    case 4798: return ReportNumberText(row->GetLeKosten(), picture);
    case 4799: return ReportNumberText(row->GetVaKosten(), picture);
    case 5375: return ReportNumberText(row->GetProzent(), picture);
    case 5509: return ReportNumberText(row->GetRestauftrag(), picture);
    case 7281: return KasDecimal(level);
    case 7381: return KasDecimal(k && k->IsHauptkostenart() ? 1 : 0);
    case 7438: return KasDecimal(level == 1 ? 1 : 0);
    case 9710: return row->GetMatNr();
    case 21574: return row->GetHasKASChildKosten() ? "1" : "0";
    case 23685: {
      ZRLVItem* root = m_lv ? m_lv->GetRootForITL() : nullptr;
      // Leaves out the types after ZWISCHENSUMME, and cost types without a unit, for which a
      // quantity would say nothing.
      if (row->GetTyp() > ZRBauLeistungItem::ZWISCHENSUMME || !k || !k->GetEinh() || !root) return ZRString();
      return ReportNumberText(root->GetKASMenge(k, 1, 9), picture);
    }
    // Marks whether the row lies within the print level. At print level 2 a row of level 3 gives
    // "0" and one of level 2 gives "1"; without an LV the answer is "1".
    case 23788: return m_lv && m_lv->GetPrintKASEbene() < level ? "0" : "1";
    default: return ZRString();
  }
}

ZRString ZRLVKasAuswInterface::GetValue(ZRString&, const ZRString& picture) {
  using korvel::reports::ReportNumberText;
  const unsigned field = m_currentElement;
  // The nested lists take each field first, so header and row fields are out of reach until the
  // report goes back to the row list or a summary object.
  if (m_currentList == kPositionList) return PositionField(field, picture);
  if (m_currentList == kBucketList) return BucketField(field, m_currentObject ? CurrentRow() : nullptr, picture);
  switch (field) {
    case 23900: return m_buckets ? ReportNumberText(ZRNumber(m_buckets->GetSize()), picture) : ZRString();
    case 22351: return m_lv ? korvel::reports::KasPrintLevelChoice(*m_lv, false) : ZRString();
    case 22378: return m_lv ? KasDecimal(m_lv->GetPrintKASEbene() < 0 ? -1 : m_lv->GetPrintKASEbene()) : ZRString();
    case 23793: return m_lv ? KasDecimal(m_lv->GetMaxLevelofUsedKASinKSTR(false)) : ZRString();
    case 8000: return m_lv ? KasDecimal(m_lv->IsKostenTyp(5)) : ZRString();
    case 9817: return m_lv ? ZRString(m_lv->GetMengenTyp() == 0 ? "1" : "0") : ZRString();
    case 21575: {
      // Only an order LV knows its project's type; another LV asks its project.
      if (!m_lv) return ZRString();
      if (m_lv->IsAuftragsLV()) return KasDecimal(m_lv->GetProjektTyp());
      ZRProjekt* project = m_lv->GetProject();
      return project ? KasDecimal(project->GetTypeFlag()) : ZRString();
    }
    default: break;
  }
  ZRString text;
  // A header id that GetHeaderField does not answer is not lost: the loop ends and RowField gets
  // the field.
  for (unsigned id : kKasHeaderFields)
    if (id == field && GetHeaderField(field, picture, text)) return text;
  // The header is read at any time; a row field past the rows raises the array's range error.
  return RowField(field, m_currentObject ? CurrentRow() : nullptr, picture);
}
