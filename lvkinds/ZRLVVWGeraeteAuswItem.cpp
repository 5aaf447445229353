// A row of the equipment evaluation of previous values.

#include "lvkinds/ZRLVVWGeraeteAuswItem.h"

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVVorwertPosItemExt.h"
#include "support/ZRStringUtil.h"

ZRLVVWGeraeteAuswItem::ZRLVVWGeraeteAuswItem(ZRLVLeistungsItem* item, ZRLVBasisdatenIpd* record, int type)
    : m_item(item), m_record(record), m_type(type) {}

ZRString ZRLVVWGeraeteAuswItem::GetOZ() const {
  switch (m_type) {
    case FIRST_LV_TOTAL:
      return LoadResourceString(16538);
    case FURTHER_RECORD:
    case FURTHER_GROUP_TOTAL:
    case FURTHER_LV_TOTAL:
      return ZRString();
    default:
      return m_item ? m_item->GetOrdnungsZahl() : ZRString();
  }
}

ZRString ZRLVVWGeraeteAuswItem::GetBezeichnung() const {
  if (m_type != FIRST_RECORD && m_type != FIRST_GROUP_TOTAL) return ZRString();
  return m_item ? m_item->GetKurzTextANSI() : ZRString();
}

ZRNumber ZRLVVWGeraeteAuswItem::GetGesamtMenge() const {
  if (m_type != FIRST_RECORD || !m_item || !m_item->IsLVItemPosition()) return ZRNumber();
  ZRLVVorwertPosItemExt* extension = m_item->GetVorwertPosExt();
  return extension ? extension->GetVorwertGesamtmenge() : ZRNumber();
}

ZRString ZRLVVWGeraeteAuswItem::GetEinheitBez() const {
  if (m_type != FIRST_RECORD || !m_item) return ZRString();
  ZRUnit* unit = m_item->GetEinheit();
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRLVVWGeraeteAuswItem::GetKennzeichenBD() const {
  return IsRecordRow() && m_record ? m_record->GetKennzeichen() : ZRString();
}

ZRNumber ZRLVVWGeraeteAuswItem::GetAnzahl() const {
  return IsRecordRow() && m_record ? m_record->GetAnzahlGeraete() : ZRNumber();
}

void ZRLVVWGeraeteAuswItem::SetAnzahl(const ZRNumber& number) {
  if (IsRecordRow() && m_record) m_record->SetAnzahlGeraete(number);
}

ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetWertBD() const {
  if (!IsRecordRow() || !m_record) return ZRCurrencyNumber();
  return ZRCurrencyNumber(ZRNumber(m_record->GetMenge()), m_record->GetWaehrungStr());
}

ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetWertBDKAW() const {
  if (!IsRecordRow() || !m_record) return ZRCurrencyNumber();
  return theCurrencyConversionManager.ConvertToKAW(GetWertBD());
}

ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetGesamtwert() const {
  if (!IsRecordRow()) return m_gesamtwert;
  const ZRCurrencyNumber value = GetWertBD();
  return ZRCurrencyNumber(value.GetValue() * GetAnzahl(), value.GetCurrency());
}

ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetGesamtwertKAW() const {
  if (IsRecordRow()) return theCurrencyConversionManager.ConvertToKAW(GetGesamtwert());
  return theCurrencyConversionManager.ConvertToKAW(m_gesamtwertKAW);
}

void ZRLVVWGeraeteAuswItem::SetGesamtwert(const ZRCurrencyNumber& total) {
  if (!IsRecordRow()) m_gesamtwert = total;
}

void ZRLVVWGeraeteAuswItem::SetGesamtwertKAW(const ZRCurrencyNumber& total) {
  if (IsRecordRow() || m_type == FURTHER_GROUP_TOTAL || m_type == FURTHER_LV_TOTAL) return;
  m_gesamtwertKAW = total;
}
