#pragma once
// Small master-data records of the project: units, cost types, hour types
// and construction kinds
// (expansion stages: ZRAusbaustufe.h). Each is a persistent record of the
// project database with a short key and a designation; later parts of the
// model extend them.

#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataExchange.h"
#include "support/ZRNumber.h"

// A master-data record: key (short name) and designation.
class ZRStammdatum : public ZRPrjItem {
 public:
  ZRStammdatum() = default;
  ZRStammdatum(const ZRStammdatum&) = default;
  ZRStammdatum& operator=(const ZRStammdatum&) = default;
  ZR_DECLARE_DYNCREATE(ZRStammdatum)

  const ZRString& GetKey() const { return m_key; }
  void SetKey(const ZRString& key);
  const ZRString& GetBezeichnung() const { return m_bezeichnung; }
  void SetBezeichnung(const ZRString& text);
  ZRString GetName() const { return m_key; }

 protected:
  // Columns KEY and BEZ of the record's table.
  void ExchangeKeyAndText(ZRDataExchange& dx, const char* table, unsigned short classId);

 private:
  ZRString m_key;
  ZRString m_bezeichnung;
};

// A unit: its name is the key; the unit text is what lists and prints show.
class ZRUnit : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRUnit)
 public:
  ZRUnit() = default;
  // A new unit of the database with the index (none for -1).
  ZRUnit(const ZRString& unit, const ZRString& name, short dbIdx);
  ZRUnit(const ZRUnit&) = default;
  ZRUnit& operator=(const ZRUnit&) = default;
  ZRModelObject* Dup() const override { return new ZRUnit(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  const ZRString& GetUnit() const { return m_unit; }
  void SetUnit(const ZRString& unit);

 private:
  ZRString m_unit;
};

// A cost type: key, designation, unit text, kind and a parent cost type.
class ZRKostenart : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRKostenart)
 public:
  ZRModelObject* Dup() const override { return new ZRKostenart(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  const ZRString& GetEinheit() const { return m_einheit; }
  void SetEinheit(const ZRString& unit);
  int GetArt() const { return m_art; }
  void SetArt(int art);

 private:
  ZRString m_einheit;
  int m_art = 0;
};

// An hour type: a cost type of working hours.
class ZRStundenart : public ZRKostenart {
  ZR_DECLARE_DYNCREATE(ZRStundenart)
 public:
  ZRModelObject* Dup() const override { return new ZRStundenart(*this); }
};

// A construction kind ("Bauart") that service items refer to: key and
// designation in table PMSITEM.
class ZRPMSItem : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRPMSItem)
 public:
  ZRModelObject* Dup() const override { return new ZRPMSItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
};

// Number properties of the project's master data (such as "UST", the VAT rate).
class ZRStammdatenManager {
 public:
  // The property of the project, an empty number when it has none.
  ZRNumber GetStammNumberProperty(const ZRString& name, ZRDatabase* db) const;
  void SetStammNumberProperty(const ZRString& name, const ZRNumber& value, ZRDatabase* db);
};

extern ZRStammdatenManager theStammdatenManager;
