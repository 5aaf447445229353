/*
 * Passes an option's text between the object and the option manager; Load replaces m_text only
 * once FromText has accepted the new text.
 */
#include "platform/ZROption.h"

#include "platform/ZROptionManager.h"

bool ZROption::Load(const ZRBOCategory* context) {
  ZRString text;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(m_id, text, context)) return false;
  if (!FromText(text)) return false;
  m_text = text;
  return true;
}

void ZROption::Save(const ZRBOCategory* context) const {
  if (theOptMgrPtr) theOptMgrPtr->SetOption(m_id, ToText(), context);
}
