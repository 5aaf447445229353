// A row of the equipment evaluation of previous values.

#include "lvkinds/ZRLVVWGeraeteAuswItem.h"

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "items/ZRLVItemLinks.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVVorwertPosItemExt.h"
#include "support/ZRException.h"
#include "support/ZRFastCast.h"
#include "support/ZRStringUtil.h"

// Presents one equipment record, or one currency total, as a row whose item and record may vanish
// and come back while the row lives. Both are watched: when one goes, its callback clears the
// pointer and, if it is still stored, keeps its key. The getters reach them through Item and
// Record, which use that key once to find the object again. Record depends on Item, because the
// record is looked up among the base data of the item's position. Record rows compute their values
// on each call; total rows return what the setters stored.
ZRLVVWGeraeteAuswItem::ZRLVVWGeraeteAuswItem(ZRLVLeistungsItem* item, ZRLVBasisdatenIpd* record, int type)
    : m_type(type) {
  HoldItem(item);
  HoldRecord(record);
}

// The watches hold a raw pointer to this row, so they have to end before it is gone or a later
// callback would write into freed memory.
ZRLVVWGeraeteAuswItem::~ZRLVVWGeraeteAuswItem() {
  korvel::itemlinks::Unwatch(m_item, this);
  korvel::itemlinks::Unwatch(m_record, this);
}

// ---- the row's item and record ----------------------------------------------------------------

void ZRLVVWGeraeteAuswItem::HoldItem(ZRLVLeistungsItem* item) const {
  // The const getters re-hold objects on demand, hence the mutable members and the cast for the
  // watch, which takes a non-const row.
  auto* self = const_cast<ZRLVVWGeraeteAuswItem*>(this);
  korvel::itemlinks::Unwatch(m_item, self);
  m_item = item;
  // The LV's key is taken now because Item needs it later, when the item can no longer be asked.
  // An item without an LV leaves the former key in place.
  if (ZRLV* lv = m_item ? m_item->GetLv(0) : nullptr) m_lvKey = lv->GetObjId();
  korvel::itemlinks::Watch(m_item, self, &ZRLVVWGeraeteAuswItem::ItemGone);
}

void ZRLVVWGeraeteAuswItem::HoldRecord(ZRLVBasisdatenIpd* record) const {
  auto* self = const_cast<ZRLVVWGeraeteAuswItem*>(this);
  korvel::itemlinks::Unwatch(m_record, self);
  m_record = record;
  korvel::itemlinks::Watch(m_record, self, &ZRLVVWGeraeteAuswItem::RecordGone);
}

void ZRLVVWGeraeteAuswItem::ItemGone(void* row, const ZRPersistent* item, bool rowStays) {
  auto* self = static_cast<ZRLVVWGeraeteAuswItem*>(row);
  // A notice about an object the row no longer holds must not clear the one it holds now.
  if (self->m_item != item) return;
  self->m_item = nullptr;
  // Without a stored row there is nothing to load again, so no key is kept and Item answers null
  // from then on.
  if (rowStays) {
    self->m_itemKey = item->GetObjId();
    self->m_itemDbIdx = item->GetDbIdx();
  }
}

void ZRLVVWGeraeteAuswItem::RecordGone(void* row, const ZRPersistent* record, bool rowStays) {
  auto* self = static_cast<ZRLVVWGeraeteAuswItem*>(row);
  if (self->m_record != record) return;
  self->m_record = nullptr;
  if (rowStays) self->m_recordKey = record->GetObjId();
}

// Returns the held item, or loads it once by the key ItemGone left. Callers must expect null, and
// an item marked deleted also counts as none.
ZRLVLeistungsItem* ZRLVVWGeraeteAuswItem::Item() const {
  if (!m_item && !korvel::pid::IsNull(m_itemKey)) {
    ZRDatabase* db = theDatabaseManager.SafeGetDatabase(m_itemDbIdx);
    ZRLVLeistungsItem* item = nullptr;
    try {
      // The item's LV is read first (again, or anew when it was let go of):
      // the item is found in its tree, with its LV and its base data.
      if (db && !db->LookUp(m_itemKey) && korvel::pid::IsValid(m_lvKey)) {
        // An LV still in the database's cache is used as it is; otherwise it is loaded. Asking for
        // its tree is done for the effect, the result is not needed.
        auto* lv = dynamic_cast<ZRLV*>(db->LookUp(m_lvKey));
        if (!lv) lv = dynamic_cast<ZRLV*>(db->LoadObject(m_lvKey, ZRLV::GetThisClass()));
        if (lv) lv->GetLVItemTree();
      }
      item = db ? dynamic_cast<ZRLVLeistungsItem*>(db->LoadObject(m_itemKey, ZRLVLeistungsItem::GetThisClass()))
                : nullptr;
    } catch (const ZRException&) {
      item = nullptr;  // a row that cannot be read answers as a row without item
    }
    // Found or not, the key is asked once: a row that is gone stays gone.
    m_itemKey = korvel::pid::Null();
    // HoldItem also renews the watch and the LV key, so the row can lose and find its item again
    // more than once.
    if (item) HoldItem(item);
  }
  return m_item && !m_item->IsDeleted() ? m_item : nullptr;
}

ZRLVBasisdatenIpd* ZRLVVWGeraeteAuswItem::Record() const {
  // A record outlives a deleted position until its LV is read again: the
  // row of a position that is gone shows none of its records.
  if (!Item()) return nullptr;
  if (!m_record && !korvel::pid::IsNull(m_recordKey)) {
    // The record is one of the item's base data: found among those of the
    // item read anew, not read as a row of its own.
    const ZRPObjId key = m_recordKey;
    // Cleared before the search, so a record missing from the item's base data is not searched for
    // again on every call.
    m_recordKey = korvel::pid::Null();
    auto* position = korvel::FastCast<ZRLVPosition*>(Item());
    ZRPtrArray<ZRLVBasisdatenIpd*>* records = position ? position->GetBasisDatenIpd() : nullptr;
    for (int i = 0; records && i < records->GetSize(); ++i)
      if (ZRLVBasisdatenIpd* r = records->GetAt(i); r && korvel::pid::Equal(r->GetObjId(), key)) {
        HoldRecord(r);
        break;
      }
  }
  return m_record && !m_record->IsDeleted() ? m_record : nullptr;
}

// The first total of the LV prints a label instead of a number, and further rows stay blank so
// that the text appears once per block.
ZRString ZRLVVWGeraeteAuswItem::GetOZ() const {
  switch (m_type) {
    case FIRST_LV_TOTAL:
      return LoadResourceString(16538);
    case FURTHER_RECORD:
    case FURTHER_GROUP_TOTAL:
    case FURTHER_LV_TOTAL:
      return ZRString();
    default:
      return Item() ? Item()->GetOrdnungsZahl() : ZRString();
  }
}

ZRString ZRLVVWGeraeteAuswItem::GetBezeichnung() const {
  if (m_type != FIRST_RECORD && m_type != FIRST_GROUP_TOTAL) return ZRString();
  return Item() ? Item()->GetKurzTextANSI() : ZRString();
}

// The quantity belongs to the position, not to the record, so only the first record row shows it;
// otherwise it would be repeated for each piece of equipment.
ZRNumber ZRLVVWGeraeteAuswItem::GetGesamtMenge() const {
  ZRLVLeistungsItem* item = m_type == FIRST_RECORD ? Item() : nullptr;
  if (!item || !item->IsLVItemPosition()) return ZRNumber();
  ZRLVVorwertPosItemExt* extension = item->GetVorwertPosExt();
  return extension ? extension->GetVorwertGesamtmenge() : ZRNumber();
}

ZRString ZRLVVWGeraeteAuswItem::GetEinheitBez() const {
  ZRLVLeistungsItem* item = m_type == FIRST_RECORD ? Item() : nullptr;
  if (!item) return ZRString();
  ZRUnit* unit = item->GetEinheit();
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRLVVWGeraeteAuswItem::GetKennzeichenBD() const {
  return IsRecordRow() && Record() ? Record()->GetKennzeichen() : ZRString();
}

ZRNumber ZRLVVWGeraeteAuswItem::GetAnzahl() const {
  return IsRecordRow() && Record() ? Record()->GetAnzahlGeraete() : ZRNumber();
}

// Writes through to the base-data record itself, so GetAnzahl and both total values follow at the
// next call.
void ZRLVVWGeraeteAuswItem::SetAnzahl(const ZRNumber& number) {
  if (IsRecordRow() && Record()) Record()->SetAnzahlGeraete(number);
}

ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetWertBD() const {
  ZRLVBasisdatenIpd* record = IsRecordRow() ? Record() : nullptr;
  if (!record) return ZRCurrencyNumber();
  return ZRCurrencyNumber(ZRNumber(record->GetMenge()), record->GetWaehrungStr());
}

ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetWertBDKAW() const {
  if (!IsRecordRow() || !Record()) return ZRCurrencyNumber();
  return theCurrencyConversionManager.ConvertToKAW(GetWertBD());
}

// A record worth 250 with a number of 4 gives 1000 in the record's own currency. Nothing is
// cached, so a changed record shows at once.
ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetGesamtwert() const {
  if (!IsRecordRow()) return m_gesamtwert;
  const ZRCurrencyNumber value = GetWertBD();
  return ZRCurrencyNumber(value.GetValue() * GetAnzahl(), value.GetCurrency());
}

// A record row converts its freshly computed total; a total row converts the amount
// SetGesamtwertKAW stored.
ZRCurrencyNumber ZRLVVWGeraeteAuswItem::GetGesamtwertKAW() const {
  if (IsRecordRow()) return theCurrencyConversionManager.ConvertToKAW(GetGesamtwert());
  return theCurrencyConversionManager.ConvertToKAW(m_gesamtwertKAW);
}

void ZRLVVWGeraeteAuswItem::SetGesamtwert(const ZRCurrencyNumber& total) {
  if (!IsRecordRow()) m_gesamtwert = total;
}

// Types 0, 1, 3 and 5 are turned away, so the KAW total stands once per group and once for the LV,
// on the first currency's row.
void ZRLVVWGeraeteAuswItem::SetGesamtwertKAW(const ZRCurrencyNumber& total) {
  if (IsRecordRow() || m_type == FURTHER_GROUP_TOTAL || m_type == FURTHER_LV_TOTAL) return;
  m_gesamtwertKAW = total;
}
