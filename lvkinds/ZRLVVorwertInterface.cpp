// The report data source over the previous values of an LV.

#include "lvkinds/ZRLVVorwertInterface.h"

#include <algorithm>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVVORWWaehrungAuswItem.h"
#include "lvkinds/ZRLVVWGliederung.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRCollectionRules.h"
#include "support/ZRException.h"
#include "support/ZRFastCast.h"
#include "support/ZRStringUtil.h"

namespace {

// An empty number gives an empty text instead of a formatted one, so in the report a missing value
// stays distinct from a zero.
ZRString VwReportNumber(const ZRNumber& n, const ZRString& picture) {
  return n.IsEmpty() ? ZRString() : n.GetTextWithFormat(picture);
}

ZRString VwReportCurrency(const ZRCurrencyNumber& n, const ZRString& picture) {
  return n.IsEmpty() ? ZRString() : n.FormatPicture(picture);
}

ZRString VwReportDecimal(long value) { return ZRString(std::to_string(value)); }

// The items of a subtree in pre-order, the start item first.
void VwReportPreOrder(ZRNode* start, std::vector<ZRNode*>& out) {
  // An explicit stack instead of recursion, so deep trees don't strain the call stack. The
  // children are pushed from last to first, so the first child is popped next: for A with children
  // B and C the stack receives C, then B, and the output reads A, B, C. The start node is
  // dereferenced unchecked and must not be null.
  std::vector<ZRNode*> stack{start};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    out.push_back(node);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

// How a bucket asks a row: an interval from start to end day, one day, or not at all.
struct VwBucketDays {
  // With NONE both day numbers stay 0 and mean nothing, so callers have to look at the kind before
  // they use them. With DAY both hold the same day.
  enum Kind { NONE, RANGE, DAY } kind = NONE;
  long first = 0;
  long last = 0;
};

// Turns a bucket of the time axis into day numbers. A total bucket counts as a range whatever its
// date type is; a null bucket or a date type not named here gives NONE, which the callers answer
// with an empty text or an empty list.
VwBucketDays VwDaysOf(const ZRValuePerTimeUnitItem* bucket) {
  VwBucketDays days;
  if (!bucket) return days;
  const int type = bucket->GetTypeOfDate();
  if (bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL || type == ZRValuePerTimeUnitItem::YEAR ||
      type == ZRValuePerTimeUnitItem::MONTH || type == ZRValuePerTimeUnitItem::WEEK) {
    days.kind = VwBucketDays::RANGE;
    days.first = bucket->GetStartDate().GetDayNumber();
    days.last = bucket->GetEndDate().GetDayNumber();
  } else if (type == ZRValuePerTimeUnitItem::DAY) {
    days.kind = VwBucketDays::DAY;
    days.first = days.last = bucket->GetItemDate().GetDayNumber();
  }
  return days;
}

// The single values of the report's header, in the description's order.
constexpr unsigned kVwHeaderFields[] = {23375, 23376, 23382, 23381, 23383, 4371, 5817, 12548, 5979, 5980,
                                        5981,  5982,  5983,  7174,  8997,  9817, 5335, 4506,  5281};

// Bounds-checked access for the cursors. After a full walk a cursor equals the size of its list,
// and the null returned here then turns into an empty value.
template <class T>
T* VwReportAt(const std::vector<std::unique_ptr<T>>& v, int index) {
  return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index)].get() : nullptr;
}

}  // namespace

// Stores the two pointers without building anything. InitializeForReport has to run before there
// are rows to walk.
ZRLVVorwertInterface::ZRLVVorwertInterface(ZRLV* lv, ZRLVLeistungsItem* startItem)
    : m_lv(lv), m_startItem(startItem) {}

ZRLVVorwertInterface::~ZRLVVorwertInterface() {
  // The rows hold pointers into the breakdowns' hashes: they go first.
  m_waehrungsZeilen.clear();
  m_zeilen.clear();
  m_gliederungen.clear();
}

ZRvorwertItem* ZRLVVorwertInterface::GetRow(int index) const { return VwReportAt(m_zeilen, index); }

ZRvorwertItem* ZRLVVorwertInterface::CurrentRow() const { return GetRow(m_zeilenIndex); }

// Unlike CurrentRow, this raises a range error when the cursor stands on no row; with no rows at
// all the reported upper bound is -1. The access below relies on RaiseRangeError not returning.
ZRLVLeistungsItem* ZRLVVorwertInterface::GetCurrentVorwert() const {
  ZRvorwertItem* row = CurrentRow();
  if (!row) RaiseRangeError(0, GetRowCount() - 1, m_zeilenIndex, "ZRPtrArray", ZRRES_COLL_GET);
  return row->GetItemPtr();
}

ZRKostenart* ZRLVVorwertInterface::CurrentMainType() const {
  return m_hauptkostenarten.IsValidIndex(m_hauptkostenartIndex) ? m_hauptkostenarten.GetAt(m_hauptkostenartIndex)
                                                                  : nullptr;
}

// Stays 0 until list 23088 has been entered, because the time axis is created there and not in
// InitializeForReport.
int ZRLVVorwertInterface::BucketCount() const { return m_zeitachse ? m_zeitachse->GetCount() : 0; }

ZRValuePerTimeUnitItem* ZRLVVorwertInterface::CurrentBucket() const {
  return m_zeitachse ? m_zeitachse->GetBucket(m_zeitIndex) : nullptr;
}

// ---- building ---------------------------------------------------------------------------------

void ZRLVVorwertInterface::InitializeForReport() {
  // All six cursors go back to the start, so a second run doesn't begin at the place where an
  // earlier one stopped.
  m_zeilenIndex = m_hauptkostenartIndex = m_kostenartIndex = m_zeitIndex = m_waehrungsIndex = m_zeitWaehrungsIndex = 0;
  // What an earlier run made goes now: the rows before the breakdowns they point into.
  m_waehrungsZeilen.clear();
  m_kostenarten.RemoveAll();
  m_zeitWaehrungen.clear();
  m_zeitachse.reset();
  m_zeilen.clear();
  m_gliederungen.clear();
  m_hauptkostenarten.RemoveAll();
  // Without an LV the lists cleared above stay empty, and IsDone ends a walk over them at once.
  if (!m_lv) return;

  ZRPtrArray<ZRLV*> vorwertLvs;
  m_lv->GetVorwertArray(m_lv, vorwertLvs, 1);
  // The quantity type comes from the reported LV, not from the previous-value LVs, so the
  // quantities of all rows are read by the same type.
  const unsigned char mengenTyp = m_lv->GetMengenTyp();
  for (int v = 0; v < vorwertLvs.GetSize(); ++v) {
    ZRLV* vorwertLv = vorwertLvs.GetAt(v);
    if (!vorwertLv) continue;
    // One breakdown for each previous-value LV, kept as a member because the rows refer to its
    // data until the next run. Through the unique_ptr the object keeps its address when the vector
    // grows, so the reference taken below stays valid.
    m_gliederungen.push_back(std::make_unique<ZRLVVWGliederung>(m_lv));
    ZRLVVWGliederung& gliederung = *m_gliederungen.back();
    gliederung.CreateAuswertungsTree(vorwertLv, nullptr);
    // These four tables stay with the breakdown. They can be null, hence the test before each
    // lookup further down.
    auto* quantities = gliederung.GetDistributedQuantities();
    auto* costsPerKey = gliederung.GetDistributedTotalCostsPerCTK();
    auto* totalCosts = gliederung.GetDistributedTotalCosts();
    auto* costsPerCurrency = gliederung.GetDistributedTotalCostsPerCurrency();

    // A start item limits the rows to its own subtree; without one the walk covers the whole tree
    // under the breakdown's root.
    ZRNode* start = m_startItem ? static_cast<ZRNode*>(m_startItem) : static_cast<ZRNode*>(gliederung.GetRoot());
    if (!start) continue;
    std::vector<ZRNode*> walk;
    VwReportPreOrder(start, walk);
    for (ZRNode* node : walk) {
      auto* item = korvel::FastCast<ZRLVLeistungsItem*>(node);
      // Only positions become rows. Groups are passed over, but the positions below them are still
      // reached, because the walk list already holds the complete subtree.
      if (!item || (node == start && item->IsLVItemRoot()) || !item->IsLVItemPosition()) continue;
      auto row = std::make_unique<ZRvorwertItem>();
      row->SetItemPtr(item);
      row->SetTyp(ZRvorwertItem::ITEM);
      row->SetLVName(vorwertLv->GetName());
      row->SetMenge(ZRNumber(item->GetMenge(mengenTyp)));
      // The per-item hashes pass to the row, which owns them from now on.
      if (auto costs = gliederung.TakeKosten(item)) row->SetCosts(costs.release());
      if (auto hours = gliederung.TakeStunden(item)) row->SetQuantities(hours.release());
      if (auto kas = gliederung.TakeKASMengen(item)) row->SetKASMengen(kas.release());
      if (auto currency = gliederung.TakeCurrency(item)) row->SetCostsProCurrency(currency.release());
      // Here the row receives just a pointer found in the breakdown's table, while the hashes
      // taken above are handed over to it. An item without an entry leaves the row's pointer
      // unset.
      if (quantities)
        if (auto* const* q = quantities->FindValue(item)) row->SetDistributedQuantity(*q);
      if (costsPerKey)
        if (auto* const* c = costsPerKey->FindValue(item)) row->SetDistributedCosts(*c);
      if (totalCosts)
        if (auto* const* t = totalCosts->FindValue(item)) row->SetDistributedEKTSums(*t);
      if (costsPerCurrency)
        if (auto* const* c = costsPerCurrency->FindValue(item)) row->SetDistributedCostsPerCurrency(*c);
      // The rows follow the order of the previous-value LVs and within each the pre-order of its
      // tree. The cursor of list 4670 is an index into this sequence.
      m_zeilen.push_back(std::move(row));
    }
  }

  // The main cost types come from the reported LV and serve all rows alike. If there is no cost
  // structure, or it is of another class, the cast gives null and list 7012 stays empty.
  if (auto* structure = dynamic_cast<ZRKostenstruktur*>(m_lv->GetKostenstruktur()))
    for (ZRKostenart* k : structure->GetKostenarten())
      if (k && k->IsHauptkostenart()) m_hauptkostenarten.Add(k);
}

// Gathers the cost types for which the current row has a cost entry, in the order of the cost
// structure. The existence of the entry decides, not its amount, so a cost of zero is listed too.
// The result belongs to one row and has to be rebuilt when the row cursor moves, which happens on
// entering list 4905.
void ZRLVVorwertInterface::CreateKASArray() {
  m_kostenarten.RemoveAll();
  ZRvorwertItem* row = CurrentRow();
  auto* structure = m_lv ? dynamic_cast<ZRKostenstruktur*>(m_lv->GetKostenstruktur()) : nullptr;
  if (!row || !structure) return;
  const ZRvorwertKostenartDict& costs = row->GetKostenProKostenart();
  for (ZRKostenart* k : structure->GetKostenarten())
    if (k && costs.FindValue(k)) m_kostenarten.Add(k);
}

// Builds the currency rows of the current row: one for each known currency, then three sum rows.
// With own currency EUR and the foreign ones USD and CHF this makes six rows: three single ones,
// then the sums over all, over the foreign and over the own currencies.
void ZRLVVorwertInterface::CreateCurrencyArray() {
  m_waehrungsZeilen.clear();
  ZRvorwertItem* row = CurrentRow();
  ZRLVKostenTable* perCurrency = row ? row->GetCostsProCurrency() : nullptr;
  ZRArray<ZRString> all, foreign, own;
  if (perCurrency) {
    for (const auto& pair : perCurrency->GetPairs()) {
      // Keys with a cost type or a parent are finer splits of the table. Without this test a
      // currency would get a further row for each of them.
      if (pair.key.GetKostenart() || pair.key.GetParent()) continue;
      const ZRString currency = pair.key.GetCurrencyStr();
      // An unknown currency is left out of the sum rows' lists as well, since the lists are filled
      // after this test.
      if (!theCurrencyConversionManager.IsValidBOCurrency(currency)) continue;
      m_waehrungsZeilen.push_back(std::make_unique<ZRLVVORWWaehrungAuswItem>(0, nullptr, currency,
                                                                             m_hauptkostenarten, perCurrency));
      (theCurrencyConversionManager.IsForeign(currency) ? foreign : own).Add(currency);
      // Each currency stands in this list and in exactly one of the other two, so the first sum
      // spans what the second and third split.
      all.Add(currency);
    }
  }
  // The order has to match the row types 1 to 3: type 2 takes lists[1], the foreign currencies.
  const ZRArray<ZRString>* lists[] = {&all, &foreign, &own};
  // Runs even if the row has no currency table; the three sum rows then exist with empty currency
  // lists.
  for (int type = 1; type <= 3; ++type) {
    auto sum = std::make_unique<ZRLVVORWWaehrungAuswItem>(type, nullptr, ZRString(), m_hauptkostenarten, perCurrency);
    sum->SetCurrencyStrArr(*lists[type - 1]);
    m_waehrungsZeilen.push_back(std::move(sum));
  }
}

// Builds the time axis from the LV alone, independent of the current row. The evaluation unit has
// to be set before the buckets are created, as they are built from the settings present at that
// moment.
void ZRLVVorwertInterface::CreateTSAuswertungArray() {
  m_zeitachse = std::make_unique<ZRLVExEvalExtraction>(m_lv, nullptr, 0);
  if (m_lv) m_zeitachse->SetEvalUnit(m_lv->GetEvaluationUnit());
  m_zeitachse->CreateValuePerTimeUnitItemArray();
}

// Depends on both the current row and the current bucket, so list 23088 must have been entered and
// positioned before. If either is missing the list stays empty.
void ZRLVVorwertInterface::CreateCurrencyTSArray() {
  m_zeitWaehrungen.clear();
  ZRvorwertItem* row = CurrentRow();
  const VwBucketDays days = VwDaysOf(CurrentBucket());
  if (!row || days.kind == VwBucketDays::NONE) return;
  // Only a currency in which the row has direct costs per interval can
  // qualify: the known ones of those, in code order.
  const std::vector<ZRString> rowCurrencies = row->GetCurrenciesOfEKTSums();
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  // The outer loop runs over the sorted codes and not over the row's currencies, which gives the
  // list its order.
  for (const ZRString& code : theCurrencyConversionManager.GetSortedBOKeys()) {
    if (std::find(rowCurrencies.begin(), rowCurrencies.end(), code) == rowCurrencies.end()) continue;
    // For a range it is enough that sums exist for the interval or for its last day alone; a day
    // bucket asks for its one day.
    const bool has = days.kind == VwBucketDays::RANGE
                         ? row->HasEKTSumsPerCurrencyPerEvalIval(code, days.first, days.last) ||
                               row->HasEKTSumsPerCurrencyPerEvalIval(code, days.last)
                         : row->HasEKTSumsPerCurrencyPerEvalIval(code, days.first);
    // The KAW currency doesn't qualify by itself; it is put in front as soon as another one does.
    // With KAW EUR and sums in CHF, EUR and USD the list is EUR, CHF, USD; with sums in EUR alone
    // it stays empty.
    if (!has || code == kaw) continue;
    if (m_zeitWaehrungen.empty()) m_zeitWaehrungen.push_back(kaw);
    m_zeitWaehrungen.push_back(code);
  }
}

// ---- walking ----------------------------------------------------------------------------------

int ZRLVVorwertInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  // Reset, Next, IsDone and GetValue take no id of their own and work on the element remembered
  // here, so this call has to come before them, for lists and for single fields.
  m_currentElement = elementId;
  switch (elementId) {
    // These four lists are built on entry, since they depend on the row or bucket reached by then
    // or are costly to hold for all rows. Lists 4670 and 7012 were filled by InitializeForReport
    // and need nothing here. The cursor is left as it is, so a walk needs Reset after this call.
    case 4905: CreateKASArray(); break;
    case 9908: CreateCurrencyArray(); break;
    case 23088: CreateTSAuswertungArray(); break;
    case 23378: CreateCurrencyTSArray(); break;
    default: break;
  }
  return 1;
}

// Moves back the cursor of the current element's list alone. The outer cursors keep their place,
// so walking an inner list doesn't lose the current row or bucket.
void ZRLVVorwertInterface::Reset() {
  switch (m_currentElement) {
    case 4670: m_zeilenIndex = 0; break;
    case 7012: m_hauptkostenartIndex = 0; break;
    case 4905: m_kostenartIndex = 0; break;
    case 9908: m_waehrungsIndex = 0; break;
    case 23088: m_zeitIndex = 0; break;
    case 23378: m_zeitWaehrungsIndex = 0; break;
    default: break;
  }
}

// A cursor may go one past the last entry and then stops: with three rows it ends at 3, where
// IsDone gives 1 and CurrentRow gives null.
void ZRLVVorwertInterface::Next() {
  switch (m_currentElement) {
    case 4670: if (m_zeilenIndex < GetRowCount()) ++m_zeilenIndex; break;
    case 7012: if (m_hauptkostenartIndex < m_hauptkostenarten.GetSize()) ++m_hauptkostenartIndex; break;
    case 4905: if (m_kostenartIndex < m_kostenarten.GetSize()) ++m_kostenartIndex; break;
    case 9908: if (m_waehrungsIndex < static_cast<int>(m_waehrungsZeilen.size())) ++m_waehrungsIndex; break;
    case 23088: if (BucketCount() == 0 || m_zeitIndex < BucketCount()) ++m_zeitIndex; break;
    case 23378: if (m_zeitWaehrungsIndex < static_cast<int>(m_zeitWaehrungen.size())) ++m_zeitWaehrungsIndex; break;
    default: break;
  }
}

// An element that is no list counts as done, so a caller that loops over it ends at once.
int ZRLVVorwertInterface::IsDone() {
  switch (m_currentElement) {
    case 4670: return m_zeilenIndex >= GetRowCount() ? 1 : 0;
    case 7012: return m_hauptkostenartIndex >= m_hauptkostenarten.GetSize() ? 1 : 0;
    case 4905: return m_kostenartIndex >= m_kostenarten.GetSize() ? 1 : 0;
    case 9908: return m_waehrungsIndex >= static_cast<int>(m_waehrungsZeilen.size()) ? 1 : 0;
    // An axis without buckets, or one not created yet, is done whatever the cursor says.
    case 23088: return BucketCount() == 0 || m_zeitIndex >= BucketCount() ? 1 : 0;
    case 23378: return m_zeitWaehrungsIndex >= static_cast<int>(m_zeitWaehrungen.size()) ? 1 : 0;
    default: return 1;
  }
}

// ---- values -----------------------------------------------------------------------------------

ZRString ZRLVVorwertInterface::GetValue(ZRString&, const ZRString& picture) {
  // The three groups are asked in turn, and the first that knows the id wins. The flag is needed
  // because an empty text is also a proper answer, for example for a field without a current row;
  // it must not send the search on to the next group.
  bool answered = false;
  ZRString value = HeaderValue(m_currentElement, picture, answered);
  if (!answered) value = RowValue(m_currentElement, picture, answered);
  if (!answered) value = BucketValue(m_currentElement, picture, answered);
  return answered ? value : ZRString();
}

ZRString ZRLVVorwertInterface::HeaderValue(unsigned id, const ZRString& picture, bool& answered) const {
  // Assumed true so that each case can return directly; the default branch takes it back for an id
  // of another group.
  answered = true;
  // Field 7707 is tested separately, because it is answered below but isn't part of the
  // description's header list.
  if (!m_lv) {
    // Without LV a header field answers empty.
    answered = std::find(std::begin(kVwHeaderFields), std::end(kVwHeaderFields), id) != std::end(kVwHeaderFields) ||
               id == 7707;
    return ZRString();
  }
  switch (id) {
    // Plain decimal output; the picture passed by the report has no influence on it.
    case 23375: return VwReportDecimal(m_lv->GetLvType());
    case 23376: {
      ZRBOCategory* category = m_lv->GetCategory();
      return category ? LoadResourceString(category->GetNameId()) : ZRString();
    }
    case 23382: return VwReportDecimal(m_lv->GetEvaluationUnit());
    case 23381: return m_lv->GetLVStartDate().Format(ZRString());
    case 23383: return m_lv->GetLVEndDate().Format(ZRString());
    case 4371: return m_lv->GetProjektName();
    case 5817: return m_lv->GetProjektNummer();
    case 12548: return m_lv->GetAkquisitionNr();
    case 5979: return m_lv->GetAngebotNr();
    case 5980: return m_lv->GetAuftragNr();
    case 5981: return m_lv->GetProjektBemerkung();
    case 5982: return m_lv->GetProjektHauptniederlassung();
    case 5983: return m_lv->GetProjektNiederlassung();
    case 7174: {
      ZRLVGrunddaten* basics = m_lv->GetLVGrunddaten();
      return basics ? basics->GetBearbeiter() : ZRString();
    }
    case 8997: return theCurrencyConversionManager.GetBOKeyKAW();
    case 9817: return m_lv->GetMengenTyp() == 0 ? "1" : "0";
    case 5335: return m_lv->GetName();
    case 4506: return m_lv->GetFilterName();
    case 5281: {
      ZRLVInterface* fields = m_lv->GetLVInterface();
      return fields ? fields->GetFilterString() : ZRString();
    }
    case 7707: return VwReportNumber(ZRNumber(m_lv->IsFiltered()), picture);
    default: answered = false; return ZRString();
  }
}

ZRString ZRLVVorwertInterface::RowValue(unsigned id, const ZRString& picture, bool& answered) const {
  answered = true;
  // The current entries of the four lists are looked up once. Each is null when its cursor stands
  // outside the list, and the cases below then give an empty text.
  ZRvorwertItem* row = CurrentRow();
  ZRKostenart* mainType = CurrentMainType();
  ZRKostenart* costType = m_kostenarten.IsValidIndex(m_kostenartIndex) ? m_kostenarten.GetAt(m_kostenartIndex) : nullptr;
  ZRLVVORWWaehrungAuswItem* currencyRow = VwReportAt(m_waehrungsZeilen, m_waehrungsIndex);
  switch (id) {
    case 2826: return row ? row->GetOrdnungsZahl() : ZRString();
    case 12117: return row ? row->GetLVName() : ZRString();
    case 2830: return row ? row->GetBezeichnung() : ZRString();
    case 4729: return row ? VwReportNumber(row->GetMenge(), picture) : ZRString();
    case 2829: return row ? row->GetEinheit() : ZRString();
    case 4859: return row ? VwReportNumber(row->GetEkt(), picture) : ZRString();
    case 3615: return row ? VwReportNumber(ZRNumber(row->GetTyp() == 2 ? 1 : 0), picture) : ZRString();
    case 19265: return row ? row->GetLifNr() : ZRString();
    case 19266: return row ? row->GetLifName() : ZRString();
    case 19267: return row ? row->GetLifArtNr() : ZRString();
    case 19268: return row ? row->GetDNTexte() : ZRString();
    case 19269: return row ? row->GetSapWgr() : ZRString();
    case 19270: return row ? row->GetSapMatNr() : ZRString();
    case 19271: return row ? row->GetBukrsWerk() : ZRString();
    case 19272: return row ? row->GetEAN() : ZRString();
    // The && binds more tightly than the ?:, so a missing row gives "0" here, while the
    // neighbouring fields give an empty text.
    case 19273: return row && row->GetAbgleich() ? "1" : "0";
    case 19541: return row ? row->GetAktDatum().Format(picture) : ZRString();
    // The current main cost type (list 7012).
    case 7027: return mainType ? mainType->GetKurzBez() : ZRString();
    case 3027:
      return mainType ? LoadResourceString(mainType->IsStundenkostenart() ? 3368 : 3369) : ZRString();
    case 5011: return row && mainType ? VwReportNumber(row->GetStunden(mainType), picture) : ZRString();
    case 7015: return row && mainType ? VwReportNumber(row->GetStundenProEinheit(mainType), picture) : ZRString();
    case 7024: return row && mainType ? VwReportNumber(row->GetKosten(mainType), picture) : ZRString();
    // The current cost type of the row (list 4905).
    case 4730: return costType ? costType->GetKas() : ZRString();
    case 4728: return costType ? costType->GetKurzBez() : ZRString();
    case 4045: {
      ZRUnit* unit = costType ? costType->GetEinh() : nullptr;
      return unit ? unit->GetUnit() : ZRString();
    }
    // Three fields over the same pair of entries: 5317 the cost, 5355 the quantity, 10296 the cost
    // per unit of quantity.
    case 5317:
    case 5355:
    case 10296: {
      if (!row || !costType) return ZRString();
      // Held in a local variable so that the pointer FindValue returns into it stays valid until
      // the value is formatted.
      const ZRvorwertKostenartDict quantities = row->GetKASMengenDict();
      const ZRNumber* cost = row->GetKostenProKostenart().FindValue(costType);
      const ZRNumber* quantity = quantities.FindValue(costType);
      if (id == 5317) return cost ? VwReportNumber(*cost, picture) : ZRString();
      if (id == 5355) return quantity ? VwReportNumber(*quantity, picture) : ZRString();
      // The ratio needs both entries and a quantity clearly different from zero, otherwise it
      // would divide by zero. A cost of 120 for a quantity of 8 gives 15; for a quantity of 0 the
      // field stays empty.
      if (!cost || !quantity || quantity->IsEmpty() || quantity->IsNearZero(0)) return ZRString();
      return VwReportNumber(*cost / *quantity, picture);
    }
    // The current currency row (list 9908) and its main cost type.
    case 12158: return currencyRow ? currencyRow->GetTitle() : ZRString();
    case 13700: return currencyRow ? VwReportNumber(currencyRow->GetSummeTRW(), picture) : ZRString();
    case 13701: return currencyRow ? VwReportNumber(currencyRow->GetSummeKAW(), picture) : ZRString();
    // The share is chosen by the cursor of list 7012. The currency row was constructed with
    // m_hauptkostenarten, so this index and field 7027 refer to the same main cost type as long as
    // that list isn't changed in between.
    case 13759:
      return currencyRow ? VwReportNumber(currencyRow->GetWaehrungAnteilKAW(m_hauptkostenartIndex), picture)
                         : ZRString();
    case 13760:
      return currencyRow ? VwReportNumber(currencyRow->GetWaehrungAnteilTRW(m_hauptkostenartIndex), picture)
                         : ZRString();
    default: answered = false; return ZRString();
  }
}

// Values of the time axis. Label and date type need just the bucket, while quantity and sums
// combine the current row with the days of the current bucket.
ZRString ZRLVVorwertInterface::BucketValue(unsigned id, const ZRString& picture, bool& answered) const {
  answered = true;
  ZRValuePerTimeUnitItem* bucket = CurrentBucket();
  ZRvorwertItem* row = CurrentRow();
  const VwBucketDays days = VwDaysOf(bucket);
  const bool range = days.kind == VwBucketDays::RANGE;
  switch (id) {
    case 23051:
      if (!bucket) return ZRString();
      // The total bucket is labelled with its name, the others with their date text.
      return bucket->GetTyp() == ZRValuePerTimeUnitItem::TOTAL ? bucket->GetValuePerTimeUnitItemName()
                                                               : bucket->GetValuePerTimeUnitItemDate();
    case 23365: return bucket ? VwReportDecimal(bucket->GetTypeOfDate()) : ZRString();
    case 23089:
      if (!row || days.kind == VwBucketDays::NONE) return ZRString();
      // A range passes both ends, a day uses the overload with one argument: a bucket from day 100
      // to 130 asks for (100, 130), a bucket for day 100 asks for (100).
      return VwReportNumber(range ? row->GetQuantityPerEvalIval(days.first, days.last)
                                  : row->GetQuantityPerEvalIval(days.first),
                            picture);
    case 23052:
      if (!row || days.kind == VwBucketDays::NONE) return ZRString();
      return VwReportNumber(range ? row->GetEKTSumsPerEvalIval(days.first, days.last)
                                  : row->GetEKTSumsPerEvalIval(days.first),
                            picture);
    case 23414:
      return m_zeitWaehrungsIndex >= 0 && m_zeitWaehrungsIndex < static_cast<int>(m_zeitWaehrungen.size())
                 ? m_zeitWaehrungen[static_cast<std::size_t>(m_zeitWaehrungsIndex)]
                 : ZRString();
    case 23260:
    case 23261: {
      // The currency cursor is checked before it is used as an index, because after a full walk it
      // equals the size of the list.
      if (!row || days.kind == VwBucketDays::NONE || m_zeitWaehrungsIndex < 0 ||
          m_zeitWaehrungsIndex >= static_cast<int>(m_zeitWaehrungen.size()))
        return ZRString();
      const ZRString& currency = m_zeitWaehrungen[static_cast<std::size_t>(m_zeitWaehrungsIndex)];
      // 23260 gives the sum in the currency itself, 23261 the sum of the same currency and days
      // expressed in KAW.
      if (id == 23260)
        return VwReportCurrency(range ? row->GetEKTSumsPerCurrencyPerEvalIval(currency, days.first, days.last)
                                      : row->GetEKTSumsPerCurrencyPerEvalIval(currency, days.first),
                                picture);
      return VwReportCurrency(range ? row->GetEKTSumsPerCurrencyInKAWPerEvalIval(currency, days.first, days.last)
                                    : row->GetEKTSumsPerCurrencyInKAWPerEvalIval(currency, days.first),
                              picture);
    }
    default: answered = false; return ZRString();
  }
}

// ---- the description --------------------------------------------------------------------------

namespace {

// The item is allocated here and its pointer kept nowhere, so the caller has to add it to a tree.
ZRRefObjectDescriptionItem* VwReportField(unsigned id, unsigned parentId) {
  return new ZRRefObjectDescriptionItem(id, parentId, ZRRefObjectDescriptionItem::eValue);
}

// The fields get the list's own id as parent and keep the order in which they are passed.
ZRRefObjectDescriptionItem* VwReportList(unsigned id, unsigned parentId, std::initializer_list<unsigned> fields) {
  auto* list = new ZRRefObjectDescriptionItem(id, parentId, ZRRefObjectDescriptionItem::eList);
  for (unsigned field : fields) list->AddChild(VwReportField(field, id));
  return list;
}

}  // namespace

// Builds the tree of ids that a report can ask for. It has to stay in step with the switches of
// ZRLVVorwertInterface: an id that is described here but not handled there gives an empty value,
// and such a list is done at once.
ZRLVVorwertRefObjDescr::ZRLVVorwertRefObjDescr() {
  m_root = new ZRRefObjectDescriptionItem(7241, 0, ZRRefObjectDescriptionItem::eRoot);
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(7241);
  // The header fields carry parent id 0 although they hang below the root 7241; the row list is
  // added with the same parent id.
  for (unsigned id : kVwHeaderFields) m_root->AddChild(VwReportField(id, 0));
  m_root->AddChild(CreateVorwerteDescription(0, 4670));
}

// The list id is a parameter, but the interface walks its rows under 4670, the id the constructor
// passes.
ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateVorwerteDescription(unsigned parentId, unsigned listId) {
  ZRRefObjectDescriptionItem* list = VwReportList(listId, parentId, {2826, 12117, 2830, 4729, 2829, 4859, 3615});
  // The ten material fields are described only with this configuration switch. RowValue answers
  // them regardless of it.
  if (theConfiguration.WithMaterialSpecials())
    for (unsigned id : {19265u, 19266u, 19267u, 19268u, 19269u, 19270u, 19271u, 19272u, 19273u, 19541u})
      list->AddChild(VwReportField(id, listId));
  list->AddChild(CreateHauptkostenDescription(listId));
  list->AddChild(CreateKostenDescription(listId));
  list->AddChild(CreateWaehrungDescription(listId));
  list->AddChild(CreateAuswertungNachZeitenDescription(listId));
  return list;
}

// Id 7012 occurs twice in the tree: here below a row with hours and costs, and below a currency
// row with shares. Both places use the same cursor and the same list of main cost types.
ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateHauptkostenDescription(unsigned parentId) {
  return VwReportList(7012, parentId, {7027, 3027, 5011, 7015, 7024});
}

ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateKostenDescription(unsigned parentId) {
  return VwReportList(4905, parentId, {4730, 5355, 4045, 4728, 10296, 5317});
}

ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateWaehrungDescription(unsigned parentId) {
  ZRRefObjectDescriptionItem* list = VwReportList(9908, parentId, {12158, 13700, 13701});
  list->AddChild(CreateHauptkostenDescription2(9908));
  return list;
}

ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateHauptkostenDescription2(unsigned parentId) {
  return VwReportList(7012, parentId, {7027, 13759, 13760});
}

ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateAuswertungNachZeitenDescription(unsigned parentId) {
  // Field 2829 is the unit of the current row, repeated beside the quantity of the bucket;
  // RowValue answers it, not BucketValue.
  ZRRefObjectDescriptionItem* list = VwReportList(23088, parentId, {23051, 23365, 23089, 2829, 23052});
  list->AddChild(CreateWaehrungNachZeitenDescription(23088));
  return list;
}

// Nested in the bucket list because its currencies are determined anew for each pair of row and
// bucket when list 23378 is entered.
ZRRefObjectDescriptionItem* ZRLVVorwertRefObjDescr::CreateWaehrungNachZeitenDescription(unsigned parentId) {
  return VwReportList(23378, parentId, {23414, 23260, 23261});
}
