/*
 * Describes the address record to the data exchange, pairing each column of table HNNLGS with its
 * member, after the base class has exchanged its own part.
 */
#include "platform/ZRHNNLGSItem.h"

#include "platform/ZRDataExchange.h"

ZR_IMPLEMENT_DYNCREATE(ZRHNNLGSItem, ZRStammdatum, 60948)

void ZRHNNLGSItem::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  constexpr const char* table = "HNNLGS";
  ExchangeKeyAndText(dx, table, m_classId);
  dx.Exchange(table, "FIRMA", "m_firma", m_firma, m_classId);
  dx.Exchange(table, "ORT", "m_ort", m_ort, m_classId);
  dx.Exchange(table, "STRASSE", "m_strasse", m_strasse, m_classId);
  dx.Exchange(table, "PLZSTRASSE", "m_plzStrasse", m_plzStrasse, m_classId);
  dx.Exchange(table, "PLZPOSTFACH", "m_plzPostfach", m_plzPostfach, m_classId);
  dx.Exchange(table, "POSTFACH", "m_postfach", m_postfach, m_classId);
  dx.Exchange(table, "ZUSATZ1", "m_zusatz1", m_zusatz[0], m_classId);
  dx.Exchange(table, "ZUSATZ2", "m_zusatz2", m_zusatz[1], m_classId);
  dx.Exchange(table, "ZUSATZ3", "m_zusatz3", m_zusatz[2], m_classId);
}
