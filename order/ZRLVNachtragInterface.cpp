// The supplement grid of an order LV: values by row and field id, the total
// row, the filter attributes and the filter evaluation.

#include "order/ZRLVNachtragInterface.h"

#include <vector>

#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRNachtragFilterWalk.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRMasterData.h"

namespace {

// Answers typed field reads for a supplement row or the total row and offers the same fields to
// the data filter. A read resolves its record through SupplementOf and switches on the field id,
// and the plain number and amount reads go through their formula counterparts. IsInFilter relies
// on the attributes that SetFilterAttributes registered, and ActualizeNachtragConditionFilterState
// stores its verdict on the records. The order LV creates the interface on first request. The
// report methods only pass calls on to the source.
const ZRCurrencyConversionManager& NtCur() { return theCurrencyConversionManager; }

ZRString NtResource(unsigned id) {
  ZRString text;
  text.LoadOrDefault(id, "");
  return text;
}

// Statuses 0x10000, 0x100000 and 0x400000 are out of the 20844 total (status 0 is in).
bool NtIsClosedStatus(long s) { return s == 0x10000 || s == 0x100000 || s == 0x400000; }

// The id serves both as the field id and as the resource id of the attribute's caption.
struct NtAttr {
  unsigned id;
  int kind;
};
// An entry of kind 7 needs a matching branch in the IsInFilter callback, which otherwise sets no
// value for it.
const NtAttr kNtAttributes[] = {
    {13959, 4}, {20636, 4}, {20635, 4}, {13960, 4},      {14141, 4},  {13961, 7}, {13962, 7}, {13963, 3},
    {13964, 3}, {13965, 3}, {14251, 3}, {14568, 3},      {20844, 3},  {20889, 7}, {14252, 3}, {14253, 3},
    {14254, 3}, {14255, 0x104}, {14256, 7}, {14257, 4},  {14258, 3},  {14259, 3}, {15233, 4}, {23713, 0x104},
};
const NtAttr kNtAttributesQRD[] = {{23905, 0x104}, {23906, 7}, {23909, 0x104}, {23908, 7}, {23907, 4}};

}  // namespace

ZRLVNachtragInterface::ZRLVNachtragInterface() = default;

// The data filter is borrowed from the LV and taken only for an order LV; otherwise it stays null
// and no attributes are registered. Called from a constructor, SetFilterAttributes runs in this
// class's version even for a derived object.
ZRLVNachtragInterface::ZRLVNachtragInterface(ZRLVAuftrag* lv) : m_lv(lv) {
  if (lv && lv->IsAuftragsLV()) m_dataFilter = lv->GetZRNachtragDataFilter();
  SetFilterAttributes();
}

// Only the report source is owned; the LV, the data filter and the reference description are left
// alone.
ZRLVNachtragInterface::~ZRLVNachtragInterface() { delete m_reportSource; }

ZRModelObject* ZRLVNachtragInterface::GetBO() { return m_lv; }

// The key is tested first, so the total row yields no record whatever object it carries. The
// dynamic_cast turns an object of another type into null.
ZRLVNachtragItem* ZRLVNachtragInterface::SupplementOf(const ZRRowId& row) {
  if (row.GetKey() == TOTAL_ROW) return nullptr;
  return dynamic_cast<ZRLVNachtragItem*>(row.GetObject());
}

// Reads m_lv without a test once the supplement is open, so callers have to make sure that there
// is an LV.
bool ZRLVNachtragInterface::IsCounted(ZRLVNachtragItem* n) const {
  if (!n || !n->IsOpen()) return false;
  return !m_lv->IsFiltered() || n->IsInFilter();
}

// ---- texts, flags and dates --------------------------------------------------------------------

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId&, unsigned, ZRModelObject*&) { return 1; }

// Numeric form of the flag that the text read shows as resource 14138 or 14139.
int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, int& out) {
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n || fieldId != 14141) return 1;
  out = n->GetOption(2) ? 1 : 0;
  return 2;
}

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString& out, bool fullText) {
  // The total row has a single text, its caption in column 13960, and the row key doubles as the
  // resource id.
  if (row.GetKey() == TOTAL_ROW) {
    if (fieldId != 13960) return 1;
    out = NtResource(TOTAL_ROW);
    return 2;
  }
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n) return 1;
  switch (fieldId) {
    case 13959: out = n->GetLfdNr(); return 2;
    case 13960: out = n->GetBezeichnung(); return 2;
    case 14141: out = NtResource(n->GetOption(2) ? 14138 : 14139); return 2;
    case 14255: {
      ZRString text = ZRLVNachtragItem::GetStatusText(n->GetStatus());
      // The grid form drops the first two characters: a text of ten shows eight. Texts of two or
      // fewer stay whole, so the cell does not turn empty.
      if (!fullText && text.GetLength() > 2) text = text.substr(2);
      out = text;
      return 2;
    }
    case 14257:
      // Entries are joined in index order, and no separator is added here.
      for (int i = 0; i < n->GetAnzHistory(); ++i) out += n->GetHistoryText(i);
      return 2;
    case 15233: out = n->GetBemerkung(); return 2;
    case 20635: out = n->GetAGNr(); return 2;
    case 20636: out = n->GetAngeNr(); return 2;
    case 23713: out = n->GetNachtragsstatusAGText(); return 2;
    case 23719:
    case 23720: {
      ZRNachtragsstatusAG* status = n->GetNachtragsstatusAG();
      if (!status) return 1;
      out = fieldId == 23719 ? status->GetKey() : status->GetBez();
      return 2;
    }
    case 23905: out = n->GetNTStatus2Text(); return 2;
    case 23907:
      for (int i = 0; i < n->GetAnzHistory2(); ++i) out += n->GetHistory2Text(i);
      return 2;
    case 23909: out = n->GetNTTyp2Text(); return 2;
    default: return 1;
  }
}

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate& out) {
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n) return 1;
  ZRDate d;
  switch (fieldId) {
    case 13961: d = n->GetBeginn(); break;
    case 13962: d = n->GetEnde(); break;
    case 14256: d = n->GetStatusDatum(); break;
    case 23906: d = n->GetNTStatus2Datum(); break;
    case 23908: d = n->GetNTStatus2BeaufDat(); break;
    default: return 1;
  }
  // Written even when the date is invalid, so the caller's earlier date does not survive an answer
  // of 1 for a known field.
  out = d;
  return d.IsValid() ? 2 : 1;
}

// ---- numbers ---------------------------------------------------------------------------------------

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber& out) {
  // The formula value starts from out because the total row may add onto it, and it is copied back
  // whatever the answer is.
  ZRFormulaNumber value(out);
  const int answer = GetFieldValue(row, fieldId, value);
  out = value;
  return answer;
}

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out) {
  if (row.GetKey() == TOTAL_ROW) {
    if (!m_lv) return 1;
    switch (fieldId) {
      case 14252:
      case 14253: {
        // The sum starts from the number the caller passes in: 100 with two counted supplements of
        // 20 and 30 gives 150. A caller who wants the bare total has to pass an empty or zero
        // number.
        ZRNumber sum = out;
        for (long i = 0; i < m_lv->GetAnzNachtrag(); ++i) {
          ZRLVNachtragItem* n = m_lv->GetNachtrag(i);
          if (IsCounted(n)) sum += fieldId == 14252 ? n->GetGrenzWert() : n->GetSollKosten();
        }
        out = sum;
        return 8;
      }
      case 23717: {
        // Starts empty and not from out, so a total without any amount can be told from zero and
        // answers 1.
        ZRCurrencyNumber sum;
        for (long i = 0; i < m_lv->GetAnzNachtrag(); ++i) {
          ZRLVNachtragItem* n = m_lv->GetNachtrag(i);
          if (IsCounted(n)) sum = NtCur().AddInKAW(sum, n->GetNachtragsSumme(), 1);
        }
        if (sum.IsEmpty()) return 1;
        out = sum.GetValue();
        return 8;
      }
      default:
        return 1;
    }
  }
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n) return 1;
  // The two parts combine as bits: a supplement that is not open and has positions answers 0x20 |
  // 8 = 0x28.
  const int closed = n->IsOpen() ? 0 : 0x20;
  const int computed = n->HasPositions() ? 8 : 0;
  ZRNumber v;
  switch (fieldId) {
    case 14252:
    case 14253:
      v = fieldId == 14252 ? n->GetGrenzWert() : n->GetSollKosten();
      if (v.IsEmpty()) return 1;
      out = v;
      return closed | computed;
    case 14254:
      v = n->GetFertigGrad();
      if (v.IsEmpty()) return 1;
      out = v;
      // This field carries no 0x20 mark for a supplement that is not open.
      return computed ? 8 : 2;
    case 14568:
      v = n->GetProzRealCase();
      if (v.IsEmpty()) return 1;
      out = v;
      return 8;
    case 23717: {
      // The unrounded sum has priority; the rounded one is used only when the unrounded one is
      // empty after conversion.
      ZRCurrencyNumber sum = NtCur().ConvertToKAW(n->GetNachtragsSummeUngerundet());
      if (sum.IsEmpty()) sum = NtCur().ConvertToKAW(n->GetNachtragsSumme());
      if (sum.IsEmpty()) return 1;
      out = sum.GetValue();
      return 8 | closed;
    }
    default:
      return 1;
  }
}

// ---- amounts ---------------------------------------------------------------------------------------

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out) {
  // Same round trip as the ZRNumber read, so the total row starts from the caller's amount here
  // too.
  ZRFormulaCurrencyNumber value(out);
  const int answer = GetFieldValue(row, fieldId, value);
  out = value;
  return answer;
}

int ZRLVNachtragInterface::GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out) {
  if (row.GetKey() == TOTAL_ROW) {
    if (!m_lv) return 1;
    ZRCurrencyNumber sum = out;
    // One loop serves the summed columns: value picks the amount of a supplement, counted decides
    // whether it takes part, and AddInVTW accumulates.
    auto total = [&](auto value, auto counted) {
      for (long i = 0; i < m_lv->GetAnzNachtrag(); ++i) {
        ZRLVNachtragItem* n = m_lv->GetNachtrag(i);
        if (n && counted(n)) sum = NtCur().AddInVTW(sum, value(n), 1);
      }
    };
    auto counted = [this](ZRLVNachtragItem* n) { return IsCounted(n); };
    // Used for the three risk columns, which therefore include supplements that are not open or
    // lie outside the filter.
    auto all = [](ZRLVNachtragItem*) { return true; };
    switch (fieldId) {
      case 13963: total([](ZRLVNachtragItem* n) { return ZRCurrencyNumber(n->GetNachtragsSumme()); }, counted); break;
      case 13964: total([](ZRLVNachtragItem* n) { return n->GetWorstCase(); }, counted); break;
      case 13965: total([](ZRLVNachtragItem* n) { return n->GetBestCase(); }, counted); break;
      case 14251: total([](ZRLVNachtragItem* n) { return n->GetRealCase(); }, counted); break;
      case 14258: total([](ZRLVNachtragItem* n) { return n->GetRechnung(); }, counted); break;
      case 14259: total([](ZRLVNachtragItem* n) { return n->GetZahlung(); }, counted); break;
      case 20844:
        total([](ZRLVNachtragItem* n) { return n->GetUrsprgEing(); },
              [this](ZRLVNachtragItem* n) {
                // Tests the status itself instead of calling IsOpen, so this column has its own
                // rule for which supplements count.
                return !NtIsClosedStatus(n->GetStatus()) && (!m_lv->IsFiltered() || n->IsInFilter());
              });
        break;
      case 23714: total([](ZRLVNachtragItem* n) { return n->GetRiskR0(); }, all); break;
      case 23715: total([](ZRLVNachtragItem* n) { return n->GetRiskR1(); }, all); break;
      case 23716: total([](ZRLVNachtragItem* n) { return n->GetRiskR2(); }, all); break;
      default:
        // Ids 75300 to 76299 are columns whose offset is an index: 75305 asks for index 5. The LV
        // supplies the finished sum, so the supplements are not walked here.
        if (fieldId >= 75300 && fieldId < 75300 + 1000 && m_lv->HasAnspruchsartAt(fieldId - 75300)) {
          sum = NtCur().ConvertToVTW(m_lv->GetSumAnspruchsartAt(m_lv->GetAnspruchsartAt(fieldId - 75300)));
          break;
        }
        return 1;
    }
    out = sum;
    return sum.IsEmpty() ? 1 : 8;
  }
  ZRLVNachtragItem* n = SupplementOf(row);
  if (!n) return 1;
  const int closed = n->IsOpen() ? 0 : 0x20;
  const int computed = n->HasPositions() ? 8 : 0;
  ZRCurrencyNumber v;
  int answer = 0;
  switch (fieldId) {
    case 13963:
      v = NtCur().ConvertToVTW(n->GetNachtragsSumme());
      // Rounding follows the conversion, so the two decimals hold for the amount in VTW.
      v.Round(2);
      answer = closed | computed;
      break;
    // The mark replaces the stored answer instead of joining it: 2 while the supplement is open,
    // 0x20 alone otherwise.
    case 13964: v = n->GetWorstCase(); answer = closed ? closed : 2; break;
    case 13965: v = n->GetBestCase(); answer = closed ? closed : 2; break;
    case 14259: v = n->GetZahlung(); answer = closed ? closed : 2; break;
    case 14251: v = n->GetRealCase(); answer = 8 | closed; break;
    case 14258:
      v = n->GetRechnung();
      // Counts as computed only with positions and input method 0. In the other cases the answer
      // is 2, even when the supplement is not open.
      answer = n->HasPositions() && n->GetRechnungInputMethod() == 0 ? (8 | closed) : 2;
      break;
    case 20844:
      v = n->GetUrsprgEing();
      // The mark follows the same status test as the total of this column, not IsOpen.
      answer = 8 | (NtIsClosedStatus(n->GetStatus()) ? 0x20 : 0);
      break;
    case 23714: v = n->GetRiskR0(); answer = 2; break;
    case 23715: v = n->GetRiskR1(); answer = 2; break;
    case 23716: v = n->GetRiskR2(); answer = 2; break;
    default: {
      if (fieldId < 75300 || fieldId >= 75300 + 1000 || !m_lv) return 1;
      const long i = static_cast<long>(fieldId - 75300);
      // The caller's amount stays in place when the supplement has no entry for this index. The
      // bounds check has to come before GetAnspruchsartAt.
      v = out;
      if (i < m_lv->GetAnzAnspruchsarten())
        if (const ZRCurrencyNumber* e = n->GetSummenGPMap()->FindValue(m_lv->GetAnspruchsartAt(i)))
          v = NtCur().ConvertToVTW(*e);
      answer = 8 | closed;
      break;
    }
  }
  // An empty amount leaves out unchanged.
  if (v.IsEmpty()) return 1;
  out = v;
  return answer;
}

// ---- date of receipt ---------------------------------------------------------------------------

ZRDate ZRLVNachtragInterface::GetDatumEing(ZRLVNachtragItem* n) {
  if (!n) return ZRDate();
  // While the supplement still stands at 4096, the date of its current status is the answer and
  // the history is not needed.
  if (n->GetStatus() == 4096) return n->GetStatusDatum();
  const int count = n->GetAnzHistory();
  if (count > 0) {
    const long s0 = n->GetHistoryStatusAt(0);
    // The history is read from the latest entry backwards. If that entry is below 4096, the
    // current status is the step that passed the mark, so its date counts.
    if (s0 < 4096) return n->GetStatusDatum();
    if (s0 == 4096) return n->GetHistoryDate(0);
  }
  for (int i = 1; i < count; ++i) {
    const long s = n->GetHistoryStatusAt(i);
    // The first entry at or below 4096 decides. With current status 65536 and history 16384, 8192,
    // 2048, the loop passes 8192, stops at 2048 and returns the date of entry 1, the 8192 step.
    if (s <= 4096) return s == 4096 ? n->GetHistoryDate(i) : n->GetHistoryDate(i - 1);
  }
  // Reached when there is no history or every entry lies above 4096; the date is then unknown and
  // stays empty.
  return ZRDate();
}

// ---- filter ------------------------------------------------------------------------------------------

void ZRLVNachtragInterface::SetFilterAttributes() {
  if (!m_dataFilter) return;
  // Comes before the additions because this method runs repeatedly: from the constructor,
  // BuildFilterList and RemoveFilter.
  m_dataFilter->SetAllAttributesNew(nullptr, 0);
  auto add = [this](const NtAttr& a) {
    ZRDataFilter::AttributeDescription d;
    ZRDataFilter::SetAttrib(d, a.kind, a.id, NtResource(a.id), ZRString());
    m_dataFilter->AddAttribute(d, 1, ZRString());
  };
  for (const NtAttr& a : kNtAttributes) add(a);
  if (theConfiguration.WithNTStatusQRD())
    for (const NtAttr& a : kNtAttributesQRD) add(a);
}

bool ZRLVNachtragInterface::BuildFilterList() {
  SetFilterAttributes();
  return true;
}

void ZRLVNachtragInterface::RemoveFilter() {
  // Emptying comes first and the attributes are registered afterwards, so that it cannot take them
  // away.
  if (m_dataFilter) m_dataFilter->Empty();
  BuildFilterList();
}

ZRString ZRLVNachtragInterface::GetFilterName() { return m_dataFilter ? m_dataFilter->GetFilterName() : ZRString(); }
ZRString ZRLVNachtragInterface::GetFilterString() { return m_dataFilter ? m_dataFilter->GetFilterText() : ZRString(); }
int ZRLVNachtragInterface::EditFilter(void*, void*) { return 0; }

int ZRLVNachtragInterface::IsInFilter(ZRLVNachtragItem* n) {
  if (!m_dataFilter) return 0;
  // The callback supplies values for date attributes only and returns at once for other kinds.
  return EvaluateNachtragFilter(*m_dataFilter, *this, n, [&](int kind, unsigned id, const ZRRowId& row) {
    if (kind != 7) return;
    ZRDate date;
    if (id == 20889) {
      // GetDatumEing presumes that status 4096 has been reached, so below it no value is handed
      // over.
      if (n && n->GetStatus() >= 4096) m_dataFilter->SetValue(GetDatumEing(n));
    } else if (id == 13961 || id == 13962 || id == 14256 || id == 23906 || id == 23908) {
      // The commissioning date (23908) is handed as well: the grid shows it.
      GetFieldValue(row, id, date);
      // Set even when the read answered 1; the filter then gets the date without a valid value.
      m_dataFilter->SetValue(date);
    }
  });
}

// ---- report protocol ---------------------------------------------------------------------------

void ZRLVNachtragInterface::SetReportSource(ZRInterface* source) {
  // Setting the current source again must not delete it, or the kept pointer would dangle.
  if (source == m_reportSource) return;
  delete m_reportSource;
  m_reportSource = source;
}

void ZRLVNachtragInterface::InitializeForReport() {
  if (m_reportSource) m_reportSource->InitializeForReport();
}
void ZRLVNachtragInterface::AfterGenerateReport() {
  if (m_reportSource) m_reportSource->AfterGenerateReport();
}
ZRString ZRLVNachtragInterface::GetValue(ZRString& text, const ZRString& picture) {
  return m_reportSource ? m_reportSource->GetValue(text, picture) : ZRString();
}
void ZRLVNachtragInterface::SetValue(int value) {
  if (m_reportSource) m_reportSource->SetValue(value);
}
void ZRLVNachtragInterface::Next() {
  if (m_reportSource) m_reportSource->Next();
}
void ZRLVNachtragInterface::GotoParent(unsigned elementId) {
  if (m_reportSource) m_reportSource->GotoParent(elementId);
}
int ZRLVNachtragInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  return m_reportSource ? m_reportSource->GotoChild(elementId, parameters) : 0;
}
void ZRLVNachtragInterface::Reset() {
  if (m_reportSource) m_reportSource->Reset();
}
// Answers 1 without a source, so that a loop running until done ends at once.
int ZRLVNachtragInterface::IsDone() { return m_reportSource ? m_reportSource->IsDone() : 1; }
int ZRLVNachtragInterface::GetLevel() { return m_reportSource ? m_reportSource->GetLevel() : 0; }

// ---- the order LV's side -----------------------------------------------------------------------

void ZRLVAuftrag::CreateNachtragInterfaceObjects() {
  // Created once and then kept, so repeated calls go on using the same object.
  if (!m_nachtragInterface) m_nachtragInterface = new ZRLVNachtragInterface(this);
}

ZRLVNachtragInterface* ZRLVAuftrag::GetLVNachtragInterface() {
  CreateNachtragInterfaceObjects();
  return m_nachtragInterface;
}

// Evaluates all supplements again; the one passed in does not narrow the walk.
FilterState ZRLVAuftrag::ActualizeNachtragConditionFilterState(ZRLVNachtragItem*) {
  for (long i = 0; i < GetAnzNachtrag(); ++i) {
    ZRLVNachtragItem* n = GetNachtrag(i);
    // No interface is created here: until one exists, the stored states stay as they are.
    if (n && m_nachtragInterface) n->SetConditionFilterState(m_nachtragInterface->IsInFilter(n) ? 1 : 0);
  }
  return 0;
}
