/*
 * Turns the three stored names into an LV by way of a selection dialog.
 */
#include "items/ZRLVExBoZuordnung.h"

#include "lv/ZRLV.h"
#include "platform/ZRSelectExternBoDlg.h"

ZRLV* ZRLVExBoZuordnung::GetAktVWLV(CWnd* parent) {
  ZRString title;
  title.LoadOrDefault(4686, "");
  ZRBO* chosen = nullptr;
  if (!m_extDBName.IsEmpty() && !m_extProjName.IsEmpty() && !m_extBOName.IsEmpty()) {
    ZRSelectExternBoDlg dialog(parent);
    if (dialog.LoadBO(m_extDBName, m_extProjName, m_extBOName, title, m_extProj)) {
      ZRBO* other = nullptr;
      dialog.GetSelExternBo(m_extDBName, m_extProjName, m_extBOName, chosen, other);
    }
  }
  // The cast turns an unset or non-LV object into null, which overwrites any earlier choice.
  m_aktVWLV = dynamic_cast<ZRLV*>(chosen);
  return m_aktVWLV;
}
