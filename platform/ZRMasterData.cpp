#include "platform/ZRMasterData.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ZRDatabase.h"

ZR_IMPLEMENT_ABSTRACT(ZRStammdatum, ZRPrjItem, 60010)
ZR_IMPLEMENT_DYNCREATE(ZRUnit, ZRStammdatum, 60011)
ZR_IMPLEMENT_DYNCREATE(ZRKostenart, ZRStammdatum, 60013)
ZR_IMPLEMENT_DYNCREATE(ZRStundenart, ZRKostenart, 60014)
ZR_IMPLEMENT_DYNCREATE(ZRPMSItem, ZRStammdatum, 60015)

void ZRStammdatum::SetKey(const ZRString& key) {
  if (key == m_key) return;
  m_key = key;
  SetModified(1);
}

void ZRStammdatum::SetBezeichnung(const ZRString& text) {
  if (text == m_bezeichnung) return;
  m_bezeichnung = text;
  SetModified(1);
}

void ZRStammdatum::ExchangeKeyAndText(ZRDataExchange& dx, const char* table, unsigned short classId) {
  dx.Exchange(table, "KEY", "m_key", m_key, classId);
  dx.Exchange(table, "BEZ", "m_bezeichnung", m_bezeichnung, classId);
}

ZRUnit::ZRUnit(const ZRString& unit, const ZRString& name, short dbIdx) : m_unit(unit) {
  SetKey(name);
  SetStateBits(ZRP_MODIFIED, false);  // a new record is written by its first save anyway
  if (dbIdx >= 0) SetDbIdx(dbIdx);
}

void ZRUnit::SetUnit(const ZRString& unit) {
  if (unit == m_unit) return;
  m_unit = unit;
  SetModified(1);
}

void ZRUnit::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "ZRUNIT", m_classId);
  dx.Exchange("ZRUNIT", "EINHEIT", "m_unit", m_unit, m_classId);
}

void ZRKostenart::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "ZRKOSTENART", m_classId);
  dx.Exchange("ZRKOSTENART", "EINHEIT", "m_einheit", m_einheit, m_classId);
  dx.Exchange("ZRKOSTENART", "ART", "m_art", m_art, m_classId);
}

void ZRPMSItem::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "PMSITEM", m_classId);
}

void ZRKostenart::SetEinheit(const ZRString& unit) {
  if (unit == m_einheit) return;
  m_einheit = unit;
  SetModified(1);
}

void ZRKostenart::SetArt(int art) {
  if (art == m_art) return;
  m_art = art;
  SetModified(1);
}

ZRStammdatenManager theStammdatenManager;

ZRNumber ZRStammdatenManager::GetStammNumberProperty(const ZRString& name, ZRDatabase* db) const {
  ZRString text;
  if (!db) return ZRNumber();
  try {
    if (!db->ReadSetting("STAMM." + name, text) || text.empty()) return ZRNumber();
  } catch (const ZRException&) {
    return ZRNumber();
  }
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (!end || *end != '\0') return ZRNumber();
  return ZRNumber(v);
}

void ZRStammdatenManager::SetStammNumberProperty(const ZRString& name, const ZRNumber& value, ZRDatabase* db) {
  if (!db) throw ZRDbException("SetStammNumberProperty", "no project database");
  ZRString text;
  if (!value.IsEmpty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value.GetRawValue());
    text = buf;
  }
  db->WriteSetting("STAMM." + name, text);
}
