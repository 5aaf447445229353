// The child iterators of the LV report data source: the frames, the
// cost-estimate line walk and the SF master-data bands.

#include "reports/ZRLVReportIterators.h"

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRMasterData.h"
#include "support/ZRException.h"
#include "support/ZRTreeIterator.h"

namespace {

ZRLV* LvReportLVOf(ZRLVInterface* owner) { return owner ? dynamic_cast<ZRLV*>(owner->GetBO()) : nullptr; }

void LvReportFillRows(ZRPtrArray<ZRKostenIteratorRow*>& rows, const ZRLVKostenTable* table) {
  if (!table) return;
  for (const auto& pair : table->GetPairs()) {
    auto* row = new ZRKostenIteratorRow;
    row->kostenart = pair.key.GetKostenart();
    row->wert = pair.value;
    rows.Add(row);
  }
}

ZRKostenart* LvReportCostTypeAt(ZRPtrArray<ZRKostenIteratorRow*>& rows, int index) {
  if (index < 0 || index >= rows.GetSize()) RaiseRangeError(0, rows.GetSize() - 1, index, "ZRPtrArray", 2094);
  ZRKostenIteratorRow* row = rows.GetAt(index);
  return row ? row->kostenart : nullptr;
}

}  // namespace

// ---- costs and cost-estimate quantities per cost type ------------------------------------------

ZRKostenIterator::ZRKostenIterator(ZRLVInterface* owner, const ZRLVKostenTable* costTable, ZRLVItem* item)
    : m_owner(owner), m_item(item) {
  LvReportFillRows(m_rows, costTable);
}

ZRKostenIterator::~ZRKostenIterator() {
  for (ZRKostenIteratorRow* row : m_rows) delete row;
  for (ZRKostenIteratorRow* row : m_secondRows) delete row;
}

ZRKostenart* ZRKostenIterator::GetKostenart() { return LvReportCostTypeAt(m_rows, m_index); }

int ZRKostenIterator::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  m_fieldId = id;
  m_parameters = parameters;
  return 1;
}

ZRKASMengenIterator::ZRKASMengenIterator(ZRLVInterface* owner, const ZRLVKostenTable* quantityTable, ZRLVItem* item)
    : m_owner(owner), m_item(item) {
  LvReportFillRows(m_rows, quantityTable);
}

ZRKASMengenIterator::~ZRKASMengenIterator() {
  for (ZRKostenIteratorRow* row : m_rows) delete row;
}

ZRKostenart* ZRKASMengenIterator::GetKostenart() { return LvReportCostTypeAt(m_rows, m_index); }

int ZRKASMengenIterator::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  m_fieldId = id;
  m_parameters = parameters;
  return 1;
}

// ---- cost-estimate lines ---------------------------------------------------------------------------

ZRKostenAnsatzIterator::ZRKostenAnsatzIterator(ZRLVKostenAnsatzItem* root, ZRLVInterface* owner)
    : m_root(root), m_lv(LvReportLVOf(owner)) {
  if (m_root && m_root->ZRNode::GetNumChilds() > 0) {
    m_walk = new ZRTreePreOrderIterator(static_cast<ZRNode*>(m_root));
    m_walk->Next();
  }
}

ZRKostenAnsatzIterator::~ZRKostenAnsatzIterator() { delete m_walk; }

void ZRKostenAnsatzIterator::Next() {
  if (m_walk && !m_walk->IsDone()) m_walk->Next();
}

void ZRKostenAnsatzIterator::Reset() {
  if (!m_walk) return;
  m_walk->First();
  m_walk->Next();
}

int ZRKostenAnsatzIterator::IsDone() { return !m_walk || m_walk->IsDone() ? 1 : 0; }

ZRLVKostenAnsatzItem* ZRKostenAnsatzIterator::GetKostenAnsatz() {
  if (!m_walk || m_walk->IsDone()) return nullptr;
  return dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(m_walk->Current()));
}

int ZRKostenAnsatzIterator::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  m_fieldId = id;
  m_parameters = parameters;
  return 1;
}

ZRString ZRKostenAnsatzIterator::GetValue(const ZRString& picture) {
  ZRLVKostenAnsatzItem* line = GetKostenAnsatz();
  return line ? FieldText(line, picture, false) : ZRString();
}

ZRNumber ZRKostenAnsatzIterator::GetNumValue() {
  ZRLVKostenAnsatzItem* line = GetKostenAnsatz();
  // 22401 has no number form.
  if (!line || m_fieldId == 22401) return ZRNumber();
  const ZRString text = FieldText(line, ZRString(), true);
  if (text.IsEmpty()) return ZRNumber();
  // The number the text begins with (0 for a text without leading digits).
  std::string s(text);
  std::size_t end = 0;
  if (end < s.size() && (s[end] == '-' || s[end] == '+')) ++end;
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == ',' || s[end] == '.')) ++end;
  ZRNumber number;
  try {
    number.FromText(ZRString(s.substr(0, end)));
  } catch (const ZRException&) {
    number.SetEmpty();
  }
  if (number.IsEmpty()) return ZRNumber(0);
  return number;
}

// ---- SF master data ----------------------------------------------------------------------------------

ZRSFPMSIterator::ZRSFPMSIterator(ZRLVInterface* owner, ZRLVItem* item) : ZRLVReportListFrame(owner, item) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  m_count = service ? service->GetNumBauarten() : 0;
}

ZRString ZRSFPMSIterator::GetValue(const ZRString&) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(m_item);
  if (!service || m_index < 0 || m_index >= m_count) return ZRString();
  ZRPMSItem* construction = service->GetBauart(m_index);
  if (!construction) return ZRString();
  if (m_fieldId == 10902) return construction->GetKey();
  if (m_fieldId == 10903) return construction->GetBez();
  return ZRString();
}

ZRSFAttributIterator::ZRSFAttributIterator(ZRLVInterface* owner, ZRLVItem* item) : ZRLVReportListFrame(owner, item) {
  ZRLV* lv = StageLV();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  m_count = basics ? basics->GetNumAusbaustufen() : 0;
}

ZRLV* ZRSFAttributIterator::StageLV() const {
  ZRLV* lv = m_item ? m_item->GetLv() : nullptr;
  return lv ? lv : LvReportLVOf(m_owner);
}

ZRString ZRSFAttributIterator::GetValue(const ZRString&) {
  if (m_index < 0 || m_index >= m_count) return ZRString();
  ZRLV* lv = StageLV();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  ZRAusbaustufe* stage = basics ? basics->GetAusbaustufe(m_index) : nullptr;
  switch (m_fieldId) {
    case 10898: return stage ? ZRString(std::to_string(stage->GetObjId().GetNumber())) : ZRString();
    case 10899: return stage ? stage->GetBezeichnung() : ZRString();
    case 10900: {
      auto* service = dynamic_cast<ZRLVLeistungsItem*>(m_item);
      return service && service->GetStatus(m_index) != 0 ? ZRString("1") : ZRString("0");
    }
    default: return ZRString();
  }
}

ZRString ZRKostenAnsatzIterator::FieldText(ZRLVKostenAnsatzItem*, const ZRString&, bool) { return ZRString(); }
