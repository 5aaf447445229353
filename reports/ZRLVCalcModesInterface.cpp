/*
 * Lets a report repeat its contents per calculation mode by switching the LV itself while the mode
 * list is walked. Reset selects the first mode, Next the following one, and IsDone restores the
 * default mode once the index has passed the last. The LV's current mode is therefore shared state
 * that changes under other readers during the loop.
 */
#include "reports/ZRLVCalcModesInterface.h"

#include "lv/ZRLV.h"

ZRLVCalcModesRefObjDescr::ZRLVCalcModesRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  auto* root = new Item(ZRLVCalcModesInterface::kInterfaceId, 0, Item::eRoot);
  root->AddChild(new Item(ZRLVCalcModesInterface::kCurrentMode, 0, Item::eValue));
  auto* list = new Item(ZRLVCalcModesInterface::kModeList, 0, Item::eList);
  list->AddChild(new Item(ZRLVCalcModesInterface::kModeName, ZRLVCalcModesInterface::kModeList, Item::eValue));
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(ZRLVCalcModesInterface::kInterfaceId);
}

ZRLVCalcModesInterface::ZRLVCalcModesInterface(ZRLV* lv) : ZRLVReportSource(lv) {
  m_modes = lv ? lv->GetAllCalculationModes() : nullptr;
  m_count = m_modes ? static_cast<unsigned>(m_modes->GetSize()) : 0;
}

ZRLVCalcModesInterface::~ZRLVCalcModesInterface() {
  if (m_lv) m_lv->SetCalculationModeDefault();
}

ZRRefObjectDescription* ZRLVCalcModesInterface::NewRefObjectDescription() const { return new ZRLVCalcModesRefObjDescr; }

void ZRLVCalcModesInterface::InitializeForReport() {
  m_lastSet = -1;
  m_finished = false;
}

int ZRLVCalcModesInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_previousFieldId = m_fieldId;
  m_fieldId = elementId;
  // Entering the list lifts the block that IsDone sets at its end; without this SwitchTo would
  // refuse each mode of a further walk.
  if (elementId == kModeList) m_finished = false;
  return 1;
}

void ZRLVCalcModesInterface::GotoParent(unsigned elementId) { m_fieldId = elementId; }

void ZRLVCalcModesInterface::SwitchTo(unsigned index) {
  if (!m_lv || !m_modes || index >= m_count || m_finished || static_cast<int>(index) == m_lastSet) return;
  m_lastSet = static_cast<int>(index);
  m_lv->SetCalculationMode(m_modes->GetAt(static_cast<int>(index)));
}

void ZRLVCalcModesInterface::Reset() {
  m_index = 0;
  SwitchTo(0);
}

// With two modes the second call makes the index 2, which SwitchTo refuses, and IsDone then ends
// the list.
void ZRLVCalcModesInterface::Next() {
  ++m_index;
  SwitchTo(m_index);
}

int ZRLVCalcModesInterface::IsDone() {
  if (m_index < m_count) return 0;
  m_finished = true;
  if (m_lv) m_lv->SetCalculationModeDefault();
  return 1;
}

ZRString ZRLVCalcModesInterface::GetValue(ZRString&, const ZRString&) {
  if (!m_lv) return ZRString();
  switch (m_fieldId) {
    case kModeName: return m_lv->GetNameOfCalculationMode(m_index);
    // Shown counting from one: mode value 0 gives "1".
    case kCurrentMode: return ZRString(std::to_string(static_cast<unsigned>(m_lv->GetCalculationMode()) + 1u));
    default: return ZRString();
  }
}
