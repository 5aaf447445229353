// The supplement grid of a subcontractor LV: values by row and field id, the
// total row over the active award unit's supplements, the filter attributes
// and the filter evaluation.

#include "order/ZRLVNuNachtragInterface.h"

#include <vector>

#include "order/ZRLVAuftrag.h"
#include "order/ZRNachtragFilterWalk.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace {

// A missing resource gives an empty text, so callers need no check of their own; a filter
// attribute would then simply have an empty caption.
ZRString NuNtResource(unsigned id) {
  ZRString text;
  text.LoadOrDefault(id, "");
  return text;
}

// The status is compared as a whole value, not tested as a bit mask: 0x100000 counts as cancelled,
// 0x100001 does not.
bool NuNtIsCancelled(long s) { return s == 0x100000 || s == 0x400000; }

// One filter attribute. The kind decides how IsInFilter fetches the value: 2 as an integer, 7 as a
// date. The caption is a resource id of its own and may differ from the field id, as with field
// 13959 and caption 16800.
struct NuNtAttr {
  unsigned id;
  int kind;
  unsigned caption;
};
// Attributes are registered in this order. An entry of kind 2 or 7 also needs a branch in the
// matching GetFieldValue, and a date id must be named in the condition inside IsInFilter as well.
const NuNtAttr kNuNtAttributes[] = {
    {13959, 4, 16800}, {16816, 4, 16816},     {13960, 4, 16802}, {14141, 4, 14141}, {13961, 7, 16803},
    {13962, 7, 16804}, {13963, 3, 13963},     {13964, 3, 13964}, {13965, 3, 13965}, {14251, 3, 14251},
    {14568, 3, 14568}, {14252, 3, 16813},     {20433, 3, 20433}, {14254, 3, 16815}, {14255, 0x104, 16805},
    {14256, 7, 14256}, {14257, 4, 16830},     {14258, 3, 14258}, {14259, 3, 14259}, {16817, 2, 16817},
    {15233, 4, 16818}, {16819, 3, 16819}};

// Start of a block of 100 field ids, 75300 to 75399, one for each claim type the LV uses. The
// distance from the start is the index of the type: 75303 asks for index 3.
constexpr unsigned kNuNtClaimFirst = 75300;

}  // namespace

// The data filter pointer is taken from the LV once, here, and stays null without an LV. Every
// filter method therefore checks it first.
ZRLVNuNachtragInterface::ZRLVNuNachtragInterface(ZRLVNachUnternehmer* lv, ZRNuLvDoc* doc)
    : m_nuLv(lv), m_nuLvDoc(doc), m_dataFilter(lv ? lv->GetZRNachtragDataFilter() : nullptr) {
  SetFilterAttributes();
}

ZRLVNuNachtragInterface::~ZRLVNuNachtragInterface() = default;

ZRModelObject* ZRLVNuNachtragInterface::GetBO() { return m_nuLv; }

// The key is tested before the object is asked for, so the total row counts as a row without a
// supplement, whatever object it carries.
ZRLVNachtragItem* ZRLVNuNachtragInterface::SupplementOf(const ZRRowId& row) {
  if (row.GetKey() == TOTAL_ROW) return nullptr;
  return dynamic_cast<ZRLVNachtragItem*>(row.GetObject());
}

// Narrower than SupplementOf: a supplement of another class gives null here. The text and date
// fields still answer for such a row, while integers, numbers and amounts answer 1.
ZRNuNachtragItem* ZRLVNuNachtragInterface::NuSupplementOf(const ZRRowId& row) {
  return dynamic_cast<ZRNuNachtragItem*>(SupplementOf(row));
}

// Both kinds of total-row sums built in this file run over this list, so a change to these
// conditions shifts the numbers and the amounts together.
std::vector<ZRNuNachtragItem*> ZRLVNuNachtragInterface::Counted() const {
  std::vector<ZRNuNachtragItem*> out;
  if (!m_nuLv) return out;
  const long count = m_nuLv->GetAnzNachtragForActivAE();
  for (long i = 0; i < count; ++i) {
    ZRNuNachtragItem* n = m_nuLv->GetNachtragForActivAE(i);
    if (!n || NuNtIsCancelled(n->GetStatus())) continue;
    // The item's own filter mark matters only while the LV is filtered; otherwise a mark left on
    // the item has no effect on the totals.
    if (m_nuLv->IsFiltered() && !n->IsInFilter()) continue;
    out.push_back(n);
  }
  return out;
}

// ---- texts, flags and dates --------------------------------------------------------------------

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId&, unsigned, ZRModelObject*&) { return 1; }

// Where the answer is 1, out keeps the caller's value. IsInFilter relies on this with its preset
// 0.
int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, int& out) {
  ZRNuNachtragItem* n = NuSupplementOf(row);
  if (!n) return 1;
  if (fieldId == 14141) {
    out = n->GetOption(2) ? 1 : 0;
    return 2;
  }
  if (fieldId == 16817) {
    out = n->GetAnspruchAG();
    return 2;
  }
  return 1;
}

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString& out, bool fullText) {
  if (row.GetKey() == TOTAL_ROW) {
    if (fieldId != 13960) return 1;
    // The key of the total row is at the same time the resource id of its caption.
    out = NuNtResource(TOTAL_ROW);
    return 2;
  }
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n) return 1;
  switch (fieldId) {
    case 13959:
      out = n->GetLfdNr();
      return 2;
    case 13960:
      out = n->GetBezeichnung();
      return 2;
    case 14141:
      out = NuNtResource(n->GetOption(2) ? 14138 : 14139);
      return 2;
    case 14255: {
      ZRString text = ZRLVNachtragItem::GetStatusText(n->GetStatus());
      // The grid form drops the first two characters, so a text of seven characters shows its last
      // five. A text of two characters or fewer stays whole, because cutting it would leave
      // nothing.
      if (!fullText && text.GetLength() > 2) text = text.substr(2);
      out = text;
      return 2;
    }
    case 14257:
      // The entries are joined in index order without a separator and added to what out already
      // holds, so the caller should pass an empty string.
      for (int i = 0; i < n->GetAnzHistory(); ++i) out += n->GetHistoryText(i);
      return 2;
    case 15233:
      out = n->GetBemerkung();
      return 2;
    case 16816: {
      // The running number of the order LV's supplement this one belongs to.
      auto* nu = dynamic_cast<ZRNuNachtragItem*>(n);
      const ZRRuntimeClass* orderClass = theClassManager.GetRuntimeClass("ZRLVAuftrag");
      auto* order =
          m_nuLv && orderClass ? dynamic_cast<ZRLVAuftrag*>(m_nuLv->GetReference(orderClass, 0)) : nullptr;
      // The reference counts from 1, and 0 stands for no reference. Index 1 therefore reads entry
      // 0 of the order LV. Without a match the answer is still 2 and out stays as it was.
      const int index = nu ? nu->GetAufLvRefNachtragIndex() : 0;
      if (order && index >= 1 && order->GetAnzNachtrag() > 0)
        if (ZRLVNachtragItem* own = order->GetNachtrag(index - 1)) out = own->GetLfdNr();
      return 2;
    }
    default:
      return 1;
  }
}

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate& out) {
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n) return 1;
  switch (fieldId) {
    case 13961:
      out = n->GetBeginn();
      return 2;
    case 13962:
      out = n->GetEnde();
      return 2;
    case 14256:
      out = n->GetStatusDatum();
      return 2;
    default:
      return 1;
  }
}

// ---- numbers ---------------------------------------------------------------------------------------

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber& out) {
  // The working value starts from the caller's value. With the answer 1 the write-back below thus
  // leaves the number unchanged, and a total row sum starts from the same figure.
  ZRFormulaNumber value(out);
  const int answer = GetFieldValue(row, fieldId, value);
  out = value;
  return answer;
}

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out) {
  const bool claim = fieldId >= kNuNtClaimFirst && fieldId < kNuNtClaimFirst + 100;
  const long claimIndex = claim ? static_cast<long>(fieldId - kNuNtClaimFirst) : -1;
  if (row.GetKey() == TOTAL_ROW) {
    if (!m_nuLv) return 1;
    if (fieldId == 16813 || fieldId == 20433) {
      // The sum begins with what out holds on entry, so a number already in it is counted in.
      ZRNumber sum = out;
      for (ZRNuNachtragItem* n : Counted()) sum += fieldId == 16813 ? n->GetNuNachtragGDV() : n->GetAbgrenzung();
      out = sum;
      return 2;
    }
    if (claim && claimIndex < m_nuLv->GetAnzUsedAnspruchsarten()) {
      // The LV delivers this sum itself; Counted() plays no part in it.
      const ZRCurrencyNumber sum = m_nuLv->GetSumAnspruchsartAktivAEAt(m_nuLv->GetAnspruchsartAt(claimIndex));
      if (sum.IsEmpty()) return 1;
      out = sum.GetValue();
      return 2;
    }
    return 1;
  }
  ZRNuNachtragItem* n = NuSupplementOf(row);
  if (!n) return 1;
  const bool cancelled = NuNtIsCancelled(n->GetStatus());
  switch (fieldId) {
    case 14252:
      out = n->GetGrenzWert();
      return 2;
    case 14254: {
      // The accrual as a share of the supplement sum.
      const ZRNumber accrual = n->GetAbgrenzung();
      // The accrual is a plain number, so the sum is converted before the division. An empty or
      // zero sum answers 1 instead of dividing. An accrual of 25 on a sum of 200 gives 0.125, a
      // fraction and not a percentage.
      const ZRNumber sum = theCurrencyConversionManager.ConvertToKAW(n->GetNachtragsSumme()).GetValue();
      if (accrual.IsEmpty() || sum.IsEmpty() || sum.IsZero()) return 1;
      out = accrual / sum;
      return 2;
    }
    case 14568:
      out = n->GetProzRealCase();
      return 2;
    case 16813:
    case 20433: {
      const ZRNumber v = fieldId == 16813 ? n->GetNuNachtragGDV() : n->GetAbgrenzung();
      out = v;
      // 0x22 is the stored answer 2 with the cancelled bit 0x20. An empty value gets no mark and
      // answers a plain 2.
      return cancelled && !v.IsEmpty() ? 0x22 : 2;
    }
    case 16819: {
      const ZRNumber real = n->GetRealCase().GetValue();
      const ZRNumber gdv = n->GetNuNachtragGDV();
      // The same guard as for the accrual share: no quotient without both values or with a zero
      // divisor. 150 over 200 gives 0.75.
      if (real.IsEmpty() || gdv.IsEmpty() || gdv.IsZero()) return 1;
      out = real / gdv;
      return 2;
    }
    default:
      break;
  }
  // Only claim fields get past this point. Index 3 needs at least four used claim types; an unused
  // id in the block answers 1.
  if (!claim || !m_nuLv || claimIndex >= m_nuLv->GetAnzUsedAnspruchsarten()) return 1;
  const ZRCurrencyNumber* e = n->GetSummenGPMap()->FindValue(m_nuLv->GetAnspruchsartAt(claimIndex));
  if (!e || e->IsEmpty()) return 1;
  // A move between supplements books in the contract currency: convert by the code.
  out = theCurrencyConversionManager.ConvertToKAW(*e).GetValue();
  // A computed value: 8, or 0x28 for a cancelled supplement.
  return 8 | (cancelled ? 0x20 : 0);
}

// ---- amounts ---------------------------------------------------------------------------------------

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out) {
  ZRFormulaCurrencyNumber value(out);
  const int answer = GetFieldValue(row, fieldId, value);
  out = value;
  return answer;
}

int ZRLVNuNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out) {
  // The default branch returns the payment for whatever id arrives, so this may be called only
  // after the check of served below. A new amount field needs an entry in both places.
  auto valueOf = [fieldId](ZRNuNachtragItem* n) -> ZRCurrencyNumber {
    switch (fieldId) {
      case 13963:
        return n->GetNachtragsSumme();
      case 13964:
        return n->GetWorstCase();
      case 13965:
        return n->GetBestCase();
      case 14251:
        return n->GetRealCase();
      case 14258:
        return n->GetRechnung();
      default:
        return n->GetZahlung();
    }
  };
  const bool served = fieldId == 13963 || fieldId == 13964 || fieldId == 13965 || fieldId == 14251 ||
                      fieldId == 14258 || fieldId == 14259;
  if (!served) return 1;
  if (row.GetKey() == TOTAL_ROW) {
    if (!m_nuLv) return 1;
    // As with the numbers, the sum starts from the caller's amount. If it is still empty after the
    // loop, the row answers 1 and out is not written.
    ZRCurrencyNumber sum = out;
    for (ZRNuNachtragItem* n : Counted()) sum = theCurrencyConversionManager.AddInKAW(sum, valueOf(n), 0);
    if (sum.IsEmpty()) return 1;
    out = sum;
    return 2;
  }
  ZRNuNachtragItem* n = NuSupplementOf(row);
  if (!n) return 1;
  const int cancelled = NuNtIsCancelled(n->GetStatus()) ? 0x20 : 0;
  if (fieldId == 13963) {
    // Fetched here and not through valueOf, which returns a plain ZRCurrencyNumber; out receives a
    // formula amount this way. It is also the one amount answered as computed, 8 or 0x28.
    const ZRFormulaCurrencyNumber sum = n->GetNachtragsSumme();
    if (sum.IsEmpty()) return 1;
    out = sum;
    return 8 | cancelled;
  }
  const ZRCurrencyNumber v = valueOf(n);
  if (v.IsEmpty()) return 1;
  out = v;
  return 2 | cancelled;
}

// ---- filter ------------------------------------------------------------------------------------------

void ZRLVNuNachtragInterface::SetFilterAttributes() {
  if (!m_dataFilter) return;
  // The attribute list is set to an empty one before the entries are added, because this runs
  // repeatedly: in the constructor, in BuildFilterList and through it in RemoveFilter.
  m_dataFilter->SetAllAttributesNew(nullptr, 0);
  for (const NuNtAttr& a : kNuNtAttributes) {
    ZRDataFilter::AttributeDescription d;
    ZRDataFilter::SetAttrib(d, a.kind, a.id, NuNtResource(a.caption), ZRString());
    m_dataFilter->AddAttribute(d, 1, ZRString());
  }
}

bool ZRLVNuNachtragInterface::BuildFilterList() {
  SetFilterAttributes();
  return true;
}

void ZRLVNuNachtragInterface::RemoveFilter() {
  if (!m_dataFilter) return;
  // The attributes are registered again after the emptying, so the filter can be filled anew at
  // once.
  m_dataFilter->Empty();
  BuildFilterList();
}

ZRString ZRLVNuNachtragInterface::GetFilterName() {
  return m_dataFilter ? m_dataFilter->GetFilterName() : ZRString();
}
ZRString ZRLVNuNachtragInterface::GetFilterString() {
  return m_dataFilter ? m_dataFilter->GetFilterText() : ZRString();
}
int ZRLVNuNachtragInterface::EditFilter(void*, void*) { return 0; }

// The walk calls back with kind, id and row, and the callback hands the matching value to the
// filter. It sets only integers and the three listed date fields; for other attributes it does
// nothing.
int ZRLVNuNachtragInterface::IsInFilter(ZRLVNachtragItem* n) {
  if (!m_dataFilter) return 0;
  return EvaluateNachtragFilter(*m_dataFilter, *this, n, [&](int kind, unsigned id, const ZRRowId& row) {
    if (kind == 2) {
      // The answer code is not looked at: a row without a value is compared as 0, and a date below
      // as a default ZRDate.
      int value = 0;
      GetFieldValue(row, id, value);
      m_dataFilter->SetValue(value);
    } else if (kind == 7 && (id == 13961 || id == 13962 || id == 14256)) {
      ZRDate date;
      GetFieldValue(row, id, date);
      m_dataFilter->SetValue(date);
    }
  });
}
