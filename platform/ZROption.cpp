#include "platform/ZROption.h"

#include "platform/ZROptionManager.h"

bool ZROption::Load(const ZRBOCategory* context) {
  ZRString text;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(m_id, text, context)) return false;
  return FromText(text);
}

void ZROption::Save(const ZRBOCategory* context) const {
  if (theOptMgrPtr) theOptMgrPtr->SetOption(m_id, ToText(), context);
}
