#pragma once
// ZRLVVWGeraeteAuswItem: a row of the equipment evaluation of previous
// values: an equipment base-data record of a position (its mark, number,
// value and total value), or a currency total of a group or of the LV.

#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVBasisdatenIpd;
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
  ZRLVVWGeraeteAuswItem(ZRLVLeistungsItem* item, ZRLVBasisdatenIpd* record, int type);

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

  ZRLVLeistungsItem* GetItem() const { return m_item; }
  ZRLVBasisdatenIpd* GetRecord() const { return m_record; }

 private:
  bool IsRecordRow() const { return m_type == FIRST_RECORD || m_type == FURTHER_RECORD; }

  ZRLVLeistungsItem* m_item;
  ZRLVBasisdatenIpd* m_record;
  int m_type;
  ZRCurrencyNumber m_gesamtwert;
  ZRCurrencyNumber m_gesamtwertKAW;
  ZRString m_waehrung;
};
