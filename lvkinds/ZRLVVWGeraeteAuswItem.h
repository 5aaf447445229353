#pragma once
// ZRLVVWGeraeteAuswItem: a row of the equipment evaluation of previous
// values: an equipment base-data record of a position (its mark, number,
// value and total value), or a currency total of a group or of the LV.

#include "platform/ZRModelObject.h"
#include "platform/ZRObjIdUtil.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVBasisdatenIpd;
class ZRPersistent;
class ZRLVLeistungsItem;

class ZRLVVWGeraeteAuswItem : public ZRModelObject {
 public:
  enum ItemType : int {
    FIRST_RECORD = 0,         // the first equipment record of a position
    FURTHER_RECORD = 1,       // a further record of the same position
    FIRST_GROUP_TOTAL = 2,    // the first currency total of a group (with the KAW total)
    FURTHER_GROUP_TOTAL = 3,  // a further currency total of the group
    FIRST_LV_TOTAL = 4,       // the first currency total of the LV (with the KAW total)
    FURTHER_LV_TOTAL = 5      // a further currency total of the LV
  };

  // The record may be null (total rows); neither it nor the item is owned.
  // Both belong to a previous-value LV: when one goes, the row keeps its key
  // and finds the one read anew by it (the LV read again, or closed and
  // opened anew); one deleted leaves the row without it.
  ZRLVVWGeraeteAuswItem(ZRLVLeistungsItem* item, ZRLVBasisdatenIpd* record, int type);
  ZRLVVWGeraeteAuswItem(const ZRLVVWGeraeteAuswItem&) = delete;
  ZRLVVWGeraeteAuswItem& operator=(const ZRLVVWGeraeteAuswItem&) = delete;
  ~ZRLVVWGeraeteAuswItem() override;

  virtual int GetType() const { return m_type; }
  virtual void SetType(int type) { m_type = type; }
  // Resource text 16538 on the first LV total; the item's OZ on a first
  // record or group total; empty otherwise.
  virtual ZRString GetOZ() const;
  virtual ZRString GetBezeichnung() const;
  // The previous-value total quantity of the position (first record rows only).
  virtual ZRNumber GetGesamtMenge() const;
  virtual ZRString GetEinheitBez() const;
  virtual ZRString GetKennzeichenBD() const;
  // The record's value in its currency, and converted into the calculation currency.
  virtual ZRCurrencyNumber GetWertBD() const;
  virtual ZRCurrencyNumber GetWertBDKAW() const;
  // Record rows: value times number; total rows: the stored total.
  virtual ZRCurrencyNumber GetGesamtwert() const;
  virtual ZRCurrencyNumber GetGesamtwertKAW() const;
  // Ignored on record rows.
  virtual void SetGesamtwert(const ZRCurrencyNumber& total);
  // Kept only on the first total rows (and on types outside the table).
  virtual void SetGesamtwertKAW(const ZRCurrencyNumber& total);
  virtual ZRNumber GetAnzahl() const;
  // Sets the record's number of equipment (record rows only).
  virtual void SetAnzahl(const ZRNumber& number);
  virtual ZRString GetWaehrungStr() const { return m_waehrung; }
  virtual void SetWaehrungStr(const ZRString& currency) { m_waehrung = currency; }

  ZRLVLeistungsItem* GetItem() const { return Item(); }
  ZRLVBasisdatenIpd* GetRecord() const { return Record(); }

 private:
  bool IsRecordRow() const { return m_type == FIRST_RECORD || m_type == FURTHER_RECORD; }
  // The item and the record held, else the ones their keys name (the record
  // among the base data of the item); none when deleted or gone.
  ZRLVLeistungsItem* Item() const;
  ZRLVBasisdatenIpd* Record() const;
  void HoldItem(ZRLVLeistungsItem* item) const;
  void HoldRecord(ZRLVBasisdatenIpd* record) const;
  static void ItemGone(void* row, const ZRPersistent* item, bool rowStays);
  static void RecordGone(void* row, const ZRPersistent* record, bool rowStays);

  mutable ZRLVLeistungsItem* m_item = nullptr;
  mutable ZRLVBasisdatenIpd* m_record = nullptr;
  // The keys (and the item's database) once the objects went while their rows stay.
  mutable ZRPObjId m_itemKey = korvel::pid::Null();
  mutable ZRPObjId m_recordKey = korvel::pid::Null();
  // The LV of the item held: its tree is read before the item is looked up.
  mutable ZRPObjId m_lvKey = korvel::pid::Null();
  mutable int m_itemDbIdx = -1;
  int m_type;
  ZRCurrencyNumber m_gesamtwert;
  ZRCurrencyNumber m_gesamtwertKAW;
  ZRString m_waehrung;
};
