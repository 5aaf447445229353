/*
 * Feeds a report with the supplements of a subcontractor LV as nested lists: award units with
 * their supplements, each with history and claim types, and beside them the claim types with their
 * status sums. InitializeForReport comes first; it groups the supplements by unit and sets the
 * positions to the start. GotoChild and GotoParent note the element and list the report is at,
 * Reset, Next and IsDone run that list's index, and GetValue turns the current element into text.
 * Header fields are totals over the active unit's supplements and do not depend on the current
 * list.
 */
#include "reports/ZRLvRptNuNTInterface.h"

#include <string>

#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRNachtragAusw.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "reports/ZRNuLvRptIterators.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRStringUtil.h"

namespace {

// List ids and field ids arrive through the same calls: m_element takes either kind, m_list only
// one of these (0 before the first).
constexpr unsigned kNtUnitList = 18496;
constexpr unsigned kNtSupplementList = 19797;
constexpr unsigned kNtHistoryList = 19805;
constexpr unsigned kNtClaimTypeList = 19817;
constexpr unsigned kNtSupplementClaimList = 19841;
constexpr unsigned kNtStatusSumList = 19842;

// Used twice, to describe the fields and to recognise them in GetValue. An id added here also
// needs its case in HeaderValue.
constexpr unsigned kNtHeaderFields[] = {19844, 19852, 19853, 19854, 19855, 19856, 20434, 19857, 19858};
// Each id needs its case in SupplementValue; without one it prints as an empty text.
constexpr unsigned kNtSupplementFields[] = {16800, 16802, 16803, 16804, 16805, 14256, 14141, 13963, 20097,
                                            13964, 20098, 13965, 20099, 14251, 20100, 14568, 14252, 20433,
                                            14254, 14258, 20101, 14259, 20102, 16816, 16817, 15233, 16819};

bool IsNtList(unsigned id) {
  return id == kNtUnitList || id == kNtSupplementList || id == kNtHistoryList || id == kNtClaimTypeList ||
         id == kNtSupplementClaimList || id == kNtStatusSumList;
}

// Supplements of these states stand in parentheses and count into no sum.
bool IsNtSetAside(long status) {
  return status == ZRLVNachtragItem::STATUS_0x400000 || status == ZRLVNachtragItem::STATUS_0x100000;
}

ZRString NtParenthesised(const ZRString& text, bool parentheses) {
  return parentheses ? ZRString("(" + text + ")") : text;
}

ZRString NtDate(const ZRDate& date, const ZRString& picture) {
  return date.IsValid() ? date.Format(picture) : ZRString();
}

}  // namespace

// Builds the tree of lists and fields the report can use. The second argument of an item is the id
// of the list it hangs under, 0 at the top, and has to agree with the node it is added to. The
// header fields hang directly under the root.
ZRLvNUNTRefObjDescr::ZRLvNUNTRefObjDescr(ZRLVNachUnternehmer* lv) : m_lv(lv) {
  using Item = ZRRefObjectDescriptionItem;
  auto addValues = [](Item* parent, unsigned parentId, std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) parent->AddChild(new Item(id, parentId, Item::eValue));
  };
  m_root = new Item(ZRLvRptNuNTInterface::kInterfaceId, 0, Item::eRoot);
  auto* units = new Item(kNtUnitList, 0, Item::eList);
  addValues(units, kNtUnitList, {12678, 3634, 20056});
  auto* supplements = new Item(kNtSupplementList, kNtUnitList, Item::eList);
  for (unsigned id : kNtSupplementFields) supplements->AddChild(new Item(id, kNtSupplementList, Item::eValue));
  auto* history = new Item(kNtHistoryList, kNtSupplementList, Item::eList);
  addValues(history, kNtHistoryList, {14257, 14255, 14256, 13963});
  auto* supplementClaims = new Item(kNtSupplementClaimList, kNtSupplementList, Item::eList);
  addValues(supplementClaims, kNtSupplementClaimList, {14142, 13963});
  supplements->AddChild(history);
  supplements->AddChild(supplementClaims);
  units->AddChild(supplements);
  auto* claims = new Item(kNtClaimTypeList, 0, Item::eList);
  addValues(claims, kNtClaimTypeList, {14142, 19375});
  auto* statusSums = new Item(kNtStatusSumList, kNtClaimTypeList, Item::eList);
  addValues(statusSums, kNtStatusSumList, {14255, 19375});
  claims->AddChild(statusSums);
  m_root->AddChild(units);
  m_root->AddChild(claims);
  for (unsigned id : kNtHeaderFields) m_root->AddChild(new Item(id, 0, Item::eValue));
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(ZRLvRptNuNTInterface::kInterfaceId);
}

// m_nu is the LV the base class also holds, kept under its own type. The unit iterator belongs to
// this object; the supplement lists are not filled before InitializeForReport.
ZRLvRptNuNTInterface::ZRLvRptNuNTInterface(ZRNuLvDoc* document, ZRLVNachUnternehmer* lv)
    : ZRLVReportSource(lv), m_document(document), m_nu(lv), m_units(new ZRNuLvRptNTAEIterator(lv)) {}

ZRLvRptNuNTInterface::~ZRLvRptNuNTInterface() {
  delete m_units;
  ReleaseAeNachtragSH();
}

ZRRefObjectDescription* ZRLvRptNuNTInterface::NewRefObjectDescription() const {
  return new ZRLvNUNTRefObjDescr(m_nu);
}

ZRCurrencyNumber ZRLvRptNuNTInterface::GetKAW(const ZRFormulaCurrencyNumber& amount) const {
  return theCurrencyConversionManager.ConvertToKAW(static_cast<const ZRCurrencyNumber&>(amount));
}

// The map owns the lists but not the supplements in them. m_supplements points to one of these
// lists, so it has to be cleared together with them.
void ZRLvRptNuNTInterface::ReleaseAeNachtragSH() {
  for (const auto& pair : m_map.GetPairs()) delete pair.value;
  m_map.RemoveAll();
  m_supplements = nullptr;
}

// Sorts the LV's supplements into one list per award unit. Without an active unit, outside the
// order phase or when IsNuReLeMengen says no, the map stays empty and no unit shows supplements.
void ZRLvRptNuNTInterface::InitAeNachtragSH() {
  ZRVergabeEinheit* active = m_nu ? m_nu->GetActiveVergabeEinheit() : nullptr;
  if (!active || !m_nu->IsAuftragsPhase() || !active->IsNuReLeMengen()) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  m_nu->GetVergabeEinheiten(units, true);
  for (long i = 0; i < m_nu->GetAnzNachtrag(); ++i) {
    auto* supplement = dynamic_cast<ZRNuNachtragItem*>(m_nu->GetNachtrag(i));
    ZRVergabeEinheit* unit = supplement ? supplement->GetAePtr() : nullptr;
    // Keeps supplements whose unit is awarded wholly or in part and is among the units the LV
    // returned above; those without a unit drop out.
    if (!unit || !(unit->IsVergabeDone(nullptr) || unit->IsTeilVergabe(nullptr)) || units.Find(unit) < 0) continue;
    SupplementList* list = GetSupplements(unit);
    // A list is made with the unit's first supplement, so a unit without any has no entry and
    // GetSupplements gives null for it.
    if (!list) {
      list = new SupplementList;
      m_map.SetAt(unit, list);
    }
    list->Add(supplement);
  }
}

ZRLvRptNuNTInterface::SupplementList* ZRLvRptNuNTInterface::GetSupplements(ZRVergabeEinheit* unit) {
  SupplementList** found = m_map.FindValue(unit);
  return found ? *found : nullptr;
}

// Ties the supplement list to the unit the iterator stands on and starts it from the beginning.
// Moving the units does not do this by itself; it happens when the supplement list is reset.
void ZRLvRptNuNTInterface::FollowCurrentUnit() {
  m_supplementIndex = 0;
  m_unit = m_units->GetCurrent();
  m_supplements = m_unit ? GetSupplements(m_unit) : nullptr;
}

// The order matters: the units go to their start and the map is rebuilt before FollowCurrentUnit
// looks up the first unit's list. Releasing first keeps a second run from adding every supplement
// to its list again.
void ZRLvRptNuNTInterface::InitializeForReport() {
  m_units->Reset();
  ReleaseAeNachtragSH();
  InitAeNachtragSH();
  m_element = 0;
  m_list = 0;
  FollowCurrentUnit();
  m_historyIndex = 0;
  m_claimIndex = 0;
  m_statusSumIndex = 0;
}

// A field id changes only m_element, so the list stays current: after 19797 and then 13963, m_list
// is 19797 and m_element 13963. Only within the unit list does the unit iterator decide the
// result; elsewhere it is 1.
int ZRLvRptNuNTInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_element = elementId;
  if (IsNtList(elementId)) m_list = elementId;
  return m_list == kNtUnitList ? m_units->GotoChild(elementId) : 1;
}

void ZRLvRptNuNTInterface::GotoParent(unsigned elementId) {
  m_element = elementId;
  if (IsNtList(elementId)) m_list = elementId;
}

// Goes by m_element, unlike Next and IsDone, which go by m_list. It therefore works while the
// report stands on the list itself and does nothing on a field.
void ZRLvRptNuNTInterface::Reset() {
  switch (m_element) {
    case kNtUnitList: m_units->Reset(); break;
    // Also picks up the list of the unit reached in the meantime.
    case kNtSupplementList: FollowCurrentUnit(); break;
    case kNtHistoryList: m_historyIndex = 0; break;
    // Both claim lists can share one index because they lie in separate branches of the tree and
    // are never nested in each other.
    case kNtClaimTypeList: case kNtSupplementClaimList: m_claimIndex = 0; break;
    case kNtStatusSumList: m_statusSumIndex = 0; break;
    default: break;
  }
}

void ZRLvRptNuNTInterface::Next() {
  switch (m_list) {
    case kNtUnitList: m_units->Next(); break;
    case kNtSupplementList: ++m_supplementIndex; break;
    case kNtHistoryList: ++m_historyIndex; break;
    case kNtClaimTypeList: case kNtSupplementClaimList: ++m_claimIndex; break;
    case kNtStatusSumList: ++m_statusSumIndex; break;
    default: break;
  }
}

ZRNuNachtragItem* ZRLvRptNuNTInterface::CurrentSupplement() const {
  return m_supplements ? m_supplements->GetAt(m_supplementIndex) : nullptr;
}

// Gives 1 at the end of the current list, and also when its data is missing or no list has been
// entered, so such a loop ends at once.
int ZRLvRptNuNTInterface::IsDone() {
  switch (m_list) {
    case kNtUnitList: return m_units->IsDone();
    case kNtSupplementList: return m_supplements && m_supplementIndex < m_supplements->GetSize() ? 0 : 1;
    case kNtHistoryList: {
      // Tested here because CurrentSupplement itself only checks that there is a list.
      const bool inList = m_supplements && m_supplementIndex >= 0 && m_supplementIndex < m_supplements->GetSize();
      ZRNuNachtragItem* supplement = inList ? CurrentSupplement() : nullptr;
      return supplement && m_historyIndex < supplement->GetAnzHistory() ? 0 : 1;
    }
    case kNtClaimTypeList: case kNtSupplementClaimList:
      // The list under a supplement also runs over all claim types used in the LV; a type without
      // a total in that supplement gives a row with an empty sum.
      return m_nu && m_claimIndex < m_nu->GetAnzUsedAnspruchsarten() ? 0 : 1;
    case kNtStatusSumList: return m_nu && m_statusSumIndex < m_nu->GetGesAnArtStatiSumArr().GetSize() ? 0 : 1;
    default: return 1;
  }
}

// Adds one field over the supplements of the active unit, leaving out those set aside. Amounts are
// added in the calculation currency, 19855 and 20434 as plain numbers. Sums of 100, 50 and 30,
// with the 50 set aside, give 130.
ZRString ZRLvRptNuNTInterface::HeaderValue(unsigned field, const ZRString& picture) {
  // A described header field that has no value here and prints as an empty text.
  if (field == 19856) return ZRString();
  ZRCurrencyNumber amount;
  ZRNumber number;
  const bool isNumber = field == 19855 || field == 20434;
  const long count = m_nu ? m_nu->GetAnzNachtragForActivAE() : 0;
  for (long i = 0; i < count; ++i) {
    ZRNuNachtragItem* n = m_nu->GetNachtragForActivAE(i);
    if (!n || IsNtSetAside(n->GetStatus())) continue;
    switch (field) {
      case 19844: amount = theCurrencyConversionManager.AddInKAW(amount, n->GetNachtragsSumme(), 0); break;
      case 19852: amount = theCurrencyConversionManager.AddInKAW(amount, n->GetWorstCase(), 0); break;
      case 19853: amount = theCurrencyConversionManager.AddInKAW(amount, n->GetBestCase(), 0); break;
      case 19854: amount = theCurrencyConversionManager.AddInKAW(amount, n->GetRealCase(), 0); break;
      case 19857: amount = theCurrencyConversionManager.AddInKAW(amount, n->GetRechnung(), 0); break;
      case 19858: amount = theCurrencyConversionManager.AddInKAW(amount, n->GetZahlung(), 0); break;
      case 19855: number = number + n->GetNuNachtragGDV(); break;
      case 20434: number = number + n->GetAbgrenzung(); break;
      default: break;
    }
  }
  return isNumber ? number.GetTextWithFormat(picture) : amount.FormatPicture(picture);
}

// Expects a supplement that is not null; GetValue checks that. Values of a supplement set aside
// are put in parentheses, matching their absence from the header sums.
ZRString ZRLvRptNuNTInterface::SupplementValue(ZRNuNachtragItem* n, const ZRString& picture) {
  const bool setAside = IsNtSetAside(n->GetStatus());
  auto amount = [&](const ZRCurrencyNumber& value) {
    const ZRString text = value.FormatPicture(picture);
    // Without the test on the text an empty amount would print as "()".
    return NtParenthesised(text, setAside && !text.IsEmpty());
  };
  auto amountKAW = [&](const ZRCurrencyNumber& value) {
    // Converts first and then formats through amount, so the same rule on parentheses holds.
    return amount(theCurrencyConversionManager.ConvertToKAW(value));
  };
  switch (m_element) {
    case 13963: return amount(n->GetNachtragsSumme());
    case 13964: return amount(n->GetWorstCase());
    case 13965: return amount(n->GetBestCase());
    case 14251: return amount(n->GetRealCase());
    case 14258: return amount(n->GetRechnung());
    case 14259: return amount(n->GetZahlung());
    case 20097: return amountKAW(n->GetNachtragsSumme());
    case 20098: return amountKAW(n->GetWorstCase());
    case 20099: return amountKAW(n->GetBestCase());
    case 20100: return amountKAW(n->GetRealCase());
    case 20101: return amountKAW(n->GetRechnung());
    case 20102: return amountKAW(n->GetZahlung());
    case 14252: return NtParenthesised(n->GetNuNachtragGDV().GetTextWithFormat(picture), setAside);
    case 20433: {
      const ZRString text = n->GetAbgrenzung().GetTextWithFormat(picture);
      return NtParenthesised(text, setAside && !text.IsEmpty());
    }
    case 14254: {
      // The accrual as a percentage of the supplement's sum in the calculation currency: 25 of 200
      // prints as 12.5. An empty operand or a sum of 0 prints nothing, which also avoids the
      // division by zero.
      const ZRNumber accrual = n->GetAbgrenzung();
      const ZRNumber sum = GetKAW(n->GetNachtragsSumme()).GetValue();
      if (accrual.IsEmpty() || sum.IsEmpty() || sum.GetRawValue() == 0.0) return ZRString();
      return (ZRNumber(100) * accrual / sum).GetTextWithFormat(picture);
    }
    case 16819: {
      // The real-case amount divided by the GDV number, in the amount's own currency: 600 and 1.5
      // give 400. A GDV of 0 prints nothing.
      const ZRNumber real = n->GetRealCase().GetValue();
      const ZRNumber gdv = n->GetNuNachtragGDV();
      if (real.IsEmpty() || gdv.IsEmpty() || gdv.GetRawValue() == 0.0) return ZRString();
      return (real / gdv).GetTextWithFormat(picture);
    }
    case 14141: return LoadResourceString(n->GetOption(2) ? 14138 : 14139);
    case 14256: return NtDate(n->GetStatusDatum(), picture);
    case 14568: return n->GetProzRealCase().GetTextWithFormat(picture);
    case 15233: return n->GetBemerkung();
    case 16800: return n->GetLfdNr();
    case 16802: return n->GetBezeichnung();
    case 16803: return NtDate(n->GetBeginn(), picture);
    case 16804: return NtDate(n->GetEnde(), picture);
    case 16805: {
      const ZRString text =
          n->GetStatusText(ZRNuNachtragItem::MapIndex2NuStatus(ZRNuNachtragItem::MapNuStatus2Index(n->GetStatus())));
      // Drops the first two characters of the status text; a text of two characters or fewer is
      // printed whole.
      return text.size() > 2 ? ZRString(text.substr(2)) : text;
    }
    case 16816: {
      const ZRRuntimeClass* orderClass = theClassManager.GetRuntimeClass("ZRLVAuftrag");
      auto* order = m_nu && orderClass ? dynamic_cast<ZRLVAuftrag*>(m_nu->GetReference(orderClass, 0)) : nullptr;
      const int index = n->GetAufLvRefNachtragIndex();
      // The stored index counts from 1, and 0 or less means no reference. GetNachtrag counts from
      // 0, so index 3 reads entry 2.
      if (!order || order->GetAnzNachtrag() <= 0 || index <= 0) return ZRString();
      ZRLVNachtragItem* referenced = order->GetNachtrag(index - 1);
      return referenced ? referenced->GetLfdNr() : ZRString();
    }
    case 16817: return ZRString(n->GetAnspruchAG() ? "1" : "0");
    default: return ZRString();
  }
}

// Serves both claim lists. Under 19817 the amount is the LV's sum for the claim type, under 19841
// the total of the current supplement.
ZRString ZRLvRptNuNTInterface::ClaimTypeValue(const ZRString& picture) {
  if (!m_nu || m_claimIndex < 0 || m_claimIndex >= m_nu->GetAnzUsedAnspruchsarten()) return ZRString();
  ZRAnspruchsart* claim = m_nu->GetAnspruchsartAt(m_claimIndex);
  if (m_list == kNtClaimTypeList) {
    if (m_element == 14142) return claim ? claim->GetName() : ZRString();
    if (m_element == 19375)
      return theCurrencyConversionManager.ConvertToKAW(m_nu->GetSumAnspruchsartAktivAEAt(claim)).FormatPicture(picture);
    return ZRString();
  }
  // 19841: the current supplement's total for the claim type.
  if (m_element == 14142) return claim ? claim->GetName() : ZRString();
  if (m_element != 13963) return ZRString();
  ZRNuNachtragItem* n = CurrentSupplement();
  // The map holds a total only for some claim types; a type not found gives null and an empty
  // text.
  const ZRCurrencyNumber* total = n ? n->GetSummenGPMap()->FindValue(claim) : nullptr;
  return total ? theCurrencyConversionManager.ConvertToKAW(*total).FormatPicture(picture) : ZRString();
}

ZRString ZRLvRptNuNTInterface::GetValue(ZRString&, const ZRString& picture) {
  // Header fields are tested before the lists, so they print the same wherever the report stands.
  for (unsigned id : kNtHeaderFields)
    if (id == m_element) return HeaderValue(m_element, picture);
  switch (m_list) {
    case kNtUnitList: return m_units->GetValue(picture);
    case kNtSupplementList: {
      ZRNuNachtragItem* n = CurrentSupplement();
      return n ? SupplementValue(n, picture) : ZRString();
    }
    case kNtHistoryList: {
      ZRNuNachtragItem* n = CurrentSupplement();
      if (!n || m_historyIndex < 0 || m_historyIndex >= n->GetAnzHistory()) return ZRString();
      switch (m_element) {
        case 13963: return n->GetHistoryNachtragSummeAt(m_historyIndex).FormatPicture(picture);
        case 14255: return n->GetHistoryStatusStrAt(m_historyIndex);
        case 14256: return NtDate(n->GetHistoryDate(m_historyIndex), picture);
        case 14257: return n->GetHistoryText(m_historyIndex);
        default: return ZRString();
      }
    }
    case kNtClaimTypeList: case kNtSupplementClaimList: return ClaimTypeValue(picture);
    case kNtStatusSumList: {
      if (!m_nu) return ZRString();
      // The record is a copy held until the return, so the pointer to a sum inside it stays valid
      // while the text is made.
      const ZRNachtragStatiSummen record = m_nu->GetGesAnArtStatiSumArr().GetAt(m_statusSumIndex);
      if (m_element == 14255) return record.m_text;
      if (m_element != 19375 || m_claimIndex < 0 || m_claimIndex >= m_nu->GetAnzUsedAnspruchsarten())
        return ZRString();
      // The row is the status at m_statusSumIndex; the claim type comes from the enclosing list
      // 19817 through m_claimIndex. A type without a sum for this status prints nothing.
      const ZRCurrencyNumber* sum = record.m_summen.FindValue(m_nu->GetAnspruchsartAt(m_claimIndex));
      return sum ? theCurrencyConversionManager.ConvertToKAW(*sum).FormatPicture(picture) : ZRString();
    }
    default: return ZRString();
  }
}
