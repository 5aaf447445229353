// The previous-value extension of a position item (VWPOSEXT).

#include "positions/ZRLVVorwertPosItemExt.h"

#include "platform/ZRDataExchange.h"
#include "positions/ZRLVPosItem.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVVorwertPosItemExt, ZRPrjItem, 15892)

namespace {
constexpr const char* kVorwertExtTable = "VWPOSEXT";
}  // namespace

ZRLVVorwertPosItemExt::ZRLVVorwertPosItemExt() = default;

ZRLVVorwertPosItemExt::ZRLVVorwertPosItemExt(const ZRLVVorwertPosItemExt& /*other*/) : ZRPrjItem() {}

ZRLVVorwertPosItemExt& ZRLVVorwertPosItemExt::operator=(const ZRLVVorwertPosItemExt& other) {
  if (this == &other) return *this;
  ZRPersistent::operator=(other);
  const bool changed = m_gesamtmenge != other.m_gesamtmenge || m_timestamp != other.m_timestamp;
  m_gesamtmenge = other.m_gesamtmenge;
  m_timestamp = other.m_timestamp;
  // Assigned values are stored values: without the mark a save would lose them.
  if (changed) SetModified(1);
  return *this;
}

ZRLVVorwertPosItemExt::~ZRLVVorwertPosItemExt() = default;

void ZRLVVorwertPosItemExt::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kVorwertExtTable, "GESMENGE", "m_gesamtmenge", m_gesamtmenge, m_classId);
  dx.Exchange(kVorwertExtTable, "TIMESTGESM", "m_timestamp", m_timestamp, m_classId);
}

void ZRLVVorwertPosItemExt::SetModified(int modified) {
  ZRPrjItem::SetModified(modified);
  if ((modified & 1) && m_ownerItem) m_ownerItem->SetModified(1);
}

void ZRLVVorwertPosItemExt::SetVorwertGesamtmenge(const ZRNumber& total) {
  if (!(total != m_gesamtmenge)) return;
  m_gesamtmenge = total;
  // Without the mark a save would pass the record by and the total be lost.
  SetModified(1);
}

void ZRLVVorwertPosItemExt::SetTimestampGesamtmenge(const ZRTimestamp& timestamp) {
  if (!(timestamp != m_timestamp)) return;
  m_timestamp = timestamp;
  SetModified(1);
}
