/*
 * Registers the expansion stage, exchanges its designation with the database, and marks the record
 * modified only when the designation really changes.
 */
#include "platform/ZRAusbaustufe.h"

#include "platform/ZRDataExchange.h"

ZR_IMPLEMENT_DYNCREATE(ZRAusbaustufe, ZRPrjItem, 60522)

void ZRAusbaustufe::SetBezeichnung(const ZRString& text) {
  if (text == m_bezeichnung) return;
  m_bezeichnung = text;
  SetModified(1);
}

void ZRAusbaustufe::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange("AUSBAUSTUFE", "BEZEICHNUNG", "m_bezeichnung", m_bezeichnung, m_classId);
}
