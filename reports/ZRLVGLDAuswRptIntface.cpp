/*
 * Feeds a report with the header values and the row list of a GLD evaluation. InitializeForReport
 * builds the rows through a ZRLVGLDAuswExclusion and drops those too deep for the evaluation
 * parameter. The report then enters the list with GotoChild, walks it with Reset, IsDone and Next,
 * and reads a field by GotoChild with its id followed by GetValue. The element last entered, the
 * row index and the current row carry the state between these calls.
 */
#include "reports/ZRLVGLDAuswRptIntface.h"

#include "breakdown/ZRGLD.h"
#include "evaluation/ZRLVGLDAuswExclusion.h"
#include "lv/ZRLV.h"
#include "reports/ZRReportHeaderFields.h"

namespace {

constexpr unsigned kGldHeaderValues[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982, 5983, 7174, 9633, 10395, 11828};
constexpr unsigned kGldRowValues[] = {9634, 2667, 2668, 2669, 2676, 2670, 20866, 11239, 2671, 2673, 11240, 2675,
                                      11465, 11466};

}  // namespace

ZRLVGLDAuswRefObjDescr::ZRLVGLDAuswRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  m_root = new Item(8714, 0, Item::eRoot);
  for (unsigned id : kGldHeaderValues) m_root->AddChild(new Item(id, 0, Item::eValue));
  auto* list = new Item(ZRLVGLDAuswRptIntface::kRowList, 0, Item::eList);
  for (unsigned id : kGldRowValues) list->AddChild(new Item(id, ZRLVGLDAuswRptIntface::kRowList, Item::eValue));
  m_root->AddChild(list);
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(4664);
}

ZRLVGLDAuswRptIntface::ZRLVGLDAuswRptIntface(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRLVGLDAuswRptIntface::~ZRLVGLDAuswRptIntface() {
  DeleteRows();
  delete m_extraction;
}

ZRRefObjectDescription* ZRLVGLDAuswRptIntface::NewRefObjectDescription() const { return new ZRLVGLDAuswRefObjDescr; }

bool ZRLVGLDAuswRptIntface::HasActiveGLD() const { return m_lv && m_lv->GetActiveGLD(); }

// Deletes the rows and empties the array, but not the array itself. The array was obtained from
// m_extraction, so this has to run before that object is deleted, as the destructor and
// InitializeForReport do.
void ZRLVGLDAuswRptIntface::DeleteRows() {
  if (m_rows) {
    for (ZRModelObject* row : *m_rows) delete row;
    m_rows->RemoveAll();
  }
  m_rows = nullptr;
  m_current = nullptr;
}

void ZRLVGLDAuswRptIntface::InitializeForReport() {
  m_rowIndex = 0;
  if (!HasActiveGLD()) return;
  DeleteRows();
  delete m_extraction;
  m_extraction = nullptr;
  ZRGLD* gld = m_lv->GetActiveGLD();
  m_extraction = new ZRLVGLDAuswExclusion(m_lv, gld);
  m_extraction->CreateAuswertungsItemArray();
  m_rows = m_extraction->GetAuswertungsItemArray();
  // Read before CheckItemLevel, which derives the deepest level from it; ColumnValue later takes
  // its column switches from the same text.
  m_parameter = gld->GetAuswertungParm();
  CheckItemLevel();
}

void ZRLVGLDAuswRptIntface::CheckItemLevel() {
  if (!m_rows) return;
  const int deepest = ZRLVGLDAuswExclusion::ParameterLevel(m_parameter);
  // Runs from the end so that a removal leaves the indexes still to be visited unchanged. With
  // deepest 2 and row levels 1, 2, 3, 3 the indexes 3 and 2 go and the levels 1, 2 remain.
  for (int i = m_rows->GetSize() - 1; i >= 0; --i) {
    auto* row = static_cast<ZRGLDAuswertungItem*>(m_rows->GetAt(i));
    if (row && row->GetLevel() > deepest) {
      m_rows->RemoveAt(i);
      delete row;
    }
  }
}

int ZRLVGLDAuswRptIntface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_currentElement = elementId;
  // Entering a field id leaves m_currentList alone, so the list stays current while its fields are
  // read.
  if (elementId == kRowList) m_currentList = elementId;
  return HasActiveGLD() ? 1 : 0;
}

void ZRLVGLDAuswRptIntface::GotoParent(unsigned) {}

void ZRLVGLDAuswRptIntface::Reset() {
  m_rowIndex = 0;
  m_current = (m_rows && m_rows->GetSize() > 0) ? static_cast<ZRGLDAuswertungItem*>(m_rows->GetAt(0)) : nullptr;
}

void ZRLVGLDAuswRptIntface::Next() {
  ++m_rowIndex;
  // Past the last row m_current keeps its old value and only the index moves on. With 3 rows the
  // third call sets the index to 3: IsDone returns 1 and GetValue, which checks the index, gives
  // no row field.
  if (m_rows && m_rowIndex >= 0 && m_rowIndex < m_rows->GetSize())
    m_current = static_cast<ZRGLDAuswertungItem*>(m_rows->GetAt(m_rowIndex));
}

int ZRLVGLDAuswRptIntface::IsDone() {
  // Without an active GLD there are no rows: done (never a list without end).
  if (!HasActiveGLD() || m_currentList != kRowList) return 1;
  return (!m_rows || m_rowIndex >= m_rows->GetSize()) ? 1 : 0;
}

int ZRLVGLDAuswRptIntface::GetLevel() { return m_current ? m_current->GetLevel() : -1; }

ZRString ZRLVGLDAuswRptIntface::ColumnValue(int switchIndex, const ZRNumber& value, const ZRString& picture) const {
  // A column switched off by the parameter and an empty number both give empty text.
  if (!ZRLVGLDAuswExclusion::ParameterSwitch(m_parameter, switchIndex) || value.IsEmpty()) return ZRString();
  return value.GetTextWithFormat(picture);
}

ZRString ZRLVGLDAuswRptIntface::GetValue(ZRString&, const ZRString& picture) {
  ZRString text;
  if (GetHeaderField(m_currentElement, picture, text)) return text;
  if (m_currentElement == 9633) {
    ZRGLD* gld = m_lv ? m_lv->GetActiveGLD() : nullptr;
    return gld ? gld->GetName() : ZRString();
  }
  // The row fields: only on a row of the current run.
  ZRGLDAuswertungItem* row =
      (m_rows && m_rowIndex >= 0 && m_rowIndex < m_rows->GetSize()) ? m_current : nullptr;
  if (!row) return ZRString();
  switch (m_currentElement) {
    case 9634: return ZRString(std::to_string(row->GetLevel()));
    case 2667: return row->GetKey();
    case 2668: return row->GetBezeichnung();
    case 2669: return row->GetEinheit();
    case 2671: return ColumnValue(0, row->GetGP(), picture);
    case 2676: return ColumnValue(1, row->GetMenge(), picture);
    // Switch 2 governs three cost columns together, 2670, 11239 and 20866; switch 3 likewise
    // governs 2673 and 11240.
    case 2670: return ColumnValue(2, row->GetKosten(), picture);
    case 11239: return ColumnValue(2, row->GetKostenLE(), picture);
    case 20866: return ColumnValue(2, row->GetKostenPlusZ(), picture);
    case 2673: return ColumnValue(3, row->GetMWKosten(), picture);
    case 11240: return ColumnValue(3, row->GetMWKostenLE(), picture);
    case 2675: return ColumnValue(4, row->GetMWPreise(), picture);
    // This field and 11466 depend on no parameter switch, only on the number being present.
    case 11465: {
      const ZRNumber old = row->GetLEMengeOldAbs();
      return old.IsEmpty() ? ZRString() : old.GetTextWithFormat(picture);
    }
    case 11466: {
      const ZRNumber old = row->GetLEMengeOldProz();
      return old.IsEmpty() ? ZRString() : old.GetTextWithFormat(picture);
    }
    default: return ZRString();
  }
}
