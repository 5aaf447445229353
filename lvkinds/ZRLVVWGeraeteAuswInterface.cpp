// The report data source of the equipment evaluation of previous values.

#include "lvkinds/ZRLVVWGeraeteAuswInterface.h"

#include "evaluation/ZRLVExGeraete.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lvkinds/ZRLVVWGeraeteAuswItem.h"

namespace {

// Feeds equipment rows to a report engine as text, one field at a time. InitializeForReport builds
// the rows, GotoChild selects a field of the current row, GetValue formats it, and Next moves on
// until IsDone. Row index and selected element are the state these calls share, so a field has to
// be selected before its value is read. The description class lays out the same element ids as a
// tree for the engine.
ZRString GeraeteTextOf(const ZRNumber& n, const ZRString& picture) {
  return n.IsEmpty() ? ZRString() : n.GetTextWithFormat(picture);
}

ZRString GeraeteTextOf(const ZRCurrencyNumber& n, const ZRString& picture) {
  return n.IsEmpty() ? ZRString() : n.FormatPicture(picture);
}

const char* GeraeteFlag(bool on) { return on ? "1" : "0"; }

}  // namespace

ZRLVVWGeraeteAuswInterface::ZRLVVWGeraeteAuswInterface(ZRLV* lv) : m_lv(lv) {}

ZRLVVWGeraeteAuswInterface::~ZRLVVWGeraeteAuswInterface() = default;

ZRModelObject* ZRLVVWGeraeteAuswInterface::GetBO() { return m_lv; }

// Zero before the first InitializeForReport, so IsDone answers 1 and CurrentRow null until rows
// exist.
int ZRLVVWGeraeteAuswInterface::RowCount() const {
  return m_extraction ? m_extraction->GetAuswertungsItemArray()->GetSize() : 0;
}

ZRLVVWGeraeteAuswItem* ZRLVVWGeraeteAuswInterface::CurrentRow() const {
  if (m_rowIndex < 0 || m_rowIndex >= RowCount()) return nullptr;
  // The static cast relies on the extraction filling its array with ZRLVVWGeraeteAuswItem rows
  // alone.
  return static_cast<ZRLVVWGeraeteAuswItem*>(m_extraction->GetAuswertungsItemArray()->GetAt(m_rowIndex));
}

void ZRLVVWGeraeteAuswInterface::InitializeForReport() {
  m_rowIndex = 0;
  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  // Without an LV, a tree or a root of the service item type the extraction is made over null.
  auto* root = tree ? dynamic_cast<ZRLVLeistungsItem*>(tree->GetRoot()) : nullptr;
  // One extraction at a time: the rows of an earlier run go with it.
  m_extraction = std::make_unique<ZRLVExGeraete>(root);
  m_extraction->CreateAuswertungsItemArray();
}

int ZRLVVWGeraeteAuswInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  if (m_rowIndex < 0 || m_rowIndex >= RowCount()) return 0;
  m_currentElement = elementId;
  return 1;
}

ZRString ZRLVVWGeraeteAuswInterface::GetValue(ZRString&, const ZRString& picture) {
  ZRLVVWGeraeteAuswItem* row = CurrentRow();
  if (!row) return ZRString();
  const int type = row->GetType();
  switch (m_currentElement) {
    case 16530: return row->GetOZ();
    case 16531: return row->GetBezeichnung();
    case 16532: return GeraeteTextOf(row->GetGesamtMenge(), picture);
    case 16533: return row->GetEinheitBez();
    case 16534: return row->GetKennzeichenBD();
    case 16535: return GeraeteTextOf(row->GetWertBD(), picture);
    case 16536: return GeraeteTextOf(row->GetAnzahl(), picture);
    case 16537: return GeraeteTextOf(row->GetGesamtwert(), picture);
    case 21056: return GeraeteTextOf(row->GetWertBDKAW(), picture);
    case 21057: return GeraeteTextOf(row->GetGesamtwertKAW(), picture);
    // The three flags tell the layout which kind of total a row is: group, LV, or a further
    // currency of either. Type 3 gives 1, 0, 1 and type 4 gives 0, 1, 0; record rows give 0
    // throughout.
    case 16564: return GeraeteFlag(type == 2 || type == 3);
    case 16565: return GeraeteFlag(type == 4 || type == 5);
    case 16566: return GeraeteFlag(type == 3 || type == 5);
    default: return ZRString();
  }
}

ZRLVVWGeraeteAuswRefObjDescr::ZRLVVWGeraeteAuswRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  const unsigned list = ZRLVVWGeraeteAuswInterface::kRowList;
  m_root = new Item(ZRLVVWGeraeteAuswInterface::kInterfaceId, 0, Item::eRoot);
  auto* rows = new Item(list, 0, Item::eList);
  // An id listed here needs its case in GetValue, otherwise the field prints empty.
  for (unsigned id : {16530u, 16531u, 16533u, 16534u, 16532u, 16536u, 16535u, 21056u, 16537u, 21057u, 16564u,
                      16565u, 16566u})
    rows->AddChild(new Item(id, list, Item::eValue));
  m_root->AddChild(rows);
  SetObjectDescriptionTree(m_root);
  SetRefObjectId(ZRLVVWGeraeteAuswInterface::kInterfaceId);
}
