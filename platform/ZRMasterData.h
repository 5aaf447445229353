#pragma once
// Small master-data records of the project: units, currencies, bases of
// delivery, cost types, hour types and construction kinds
// (expansion stages: ZRAusbaustufe.h). Each is a persistent record of the
// project database with a short key and a designation; later parts of the
// model extend them.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRTime.h"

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
  // The designation, as lists show it next to the key.
  const ZRString& GetBez() const { return m_bezeichnung; }
  // The item's text as an alignment with the master data gives it: its designation.
  ZRString GetAbgleichItem() const { return m_bezeichnung; }
  // A record that stored rows name (a supplement its claim type or status,
  // a bidder its address) cannot be deleted: the save is refused and names
  // a row that uses it.
  void BeforeSave() override;

 protected:
  // What the record is, as the refusal of its deletion names it; null for a
  // kind that checks its own deletion (the cost type).
  virtual const char* KindOfRecord() const { return "master-data record"; }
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

// A currency of the master data; its code is its key.
class ZRCurrency : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRCurrency)
 public:
  ZRModelObject* Dup() const override { return new ZRCurrency(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  const ZRString& GetCurrency() const { return GetKey(); }
};

// A basis of delivery (incoterm): key and designation.
class ZRIncoTerm : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRIncoTerm)
 public:
  ZRModelObject* Dup() const override { return new ZRIncoTerm(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The text a list shows for the basis: its key.
  virtual ZRString GetText() const { return GetKey(); }
};

// The average wage a cost type may be linked to.
class ZRML {
 public:
  virtual ~ZRML() = default;
  // The text lists and reports show for the average wage.
  virtual ZRString GetBez() const { return ZRString(); }
};

// A cost type of a cost structure: its code (the key), names, kind tests,
// rate, factor (KFL), surcharge and percentages. A cost type without parent
// is a main cost type; a sub cost type names its main type as parent.
class ZRKostenart : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRKostenart)
 public:
  // Kind bits of the column ART.
  enum : int { KIND_STUNDEN = 0x1, KIND_GELD = 0x2, KIND_EIGENLEISTUNG = 0x4, KIND_WH = 0x8, KIND_FAKTOR = 0x10 };

  ZRKostenart();
  ZRKostenart(const ZRKostenart& other);
  ZRKostenart& operator=(const ZRKostenart& other);
  ZRModelObject* Dup() const override { return new ZRKostenart(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // A cost type that stored rows use (the lines of an estimate) is not
  // deleted: the save is refused and names one such row.
  void BeforeSave() override;

 protected:
  // Its own check knows the rows that are its own keeping.
  const char* KindOfRecord() const override { return nullptr; }

 public:
  const ZRString& GetEinheit() const { return m_einheit; }
  void SetEinheit(const ZRString& unit);
  int GetArt() const { return m_art; }
  void SetArt(int art);

  // ---- place in the structure --------------------------------------------------
  // The main cost type above a sub cost type, null for a main type.
  // A stored row that names the cost type itself as its main type (a damaged
  // file) has none: the cost type never holds itself.
  ZRKostenart* GetParentKostenart() { return NamesItselfAsParent() ? nullptr : m_parent.Get(); }
  void SetParentKostenart(ZRKostenart* parent);

  // ---- tests (non-zero means yes) ----------------------------------------------------
  virtual int IsHauptkostenart();
  virtual int IsStundenkostenart() const { return (m_art & KIND_STUNDEN) ? 1 : 0; }
  virtual int IsGeldkostenart() const { return (m_art & KIND_GELD) ? 1 : 0; }
  virtual int IsEigenleistung() const { return (m_art & KIND_EIGENLEISTUNG) ? 1 : 0; }
  virtual int IsWh() const { return (m_art & KIND_WH) ? 1 : 0; }
  // A line's factor-type code '-' reads as 'F' when non-zero, else 'L'.
  virtual int IsFaktor() const { return (m_art & KIND_FAKTOR) ? 1 : 0; }
  // 1 makes the cost type one of hours, 0 takes the mark back.
  void SetStundenkostenart(int on) { SetArt(on ? (m_art | KIND_STUNDEN) : (m_art & ~KIND_STUNDEN)); }
  // The need type of the outside catalogue the cost type stands for (empty: none).
  ZRNumber GetURSBedarfsart() const { return m_ursBedarfsart; }
  void SetURSBedarfsart(const ZRNumber& v);

  // ---- values -------------------------------------------------------------------------
  virtual ZRFormulaCurrencyNumber GetKosten() const { return m_kosten; }
  virtual ZRCurrencyNumber GetKostenKAW() const;
  virtual ZRFormulaNumber GetKFL() const { return m_kfl; }
  virtual ZRFormulaNumber GetZuschlag() const { return m_zuschlag; }
  void GetZuschlag(ZRNumber& out) const { out = m_zuschlag; }
  virtual ZRNumber GetOrgZuschlag() const { return m_orgZuschlag; }
  virtual ZRNumber GetGMKProz() const { return m_gmkProz; }
  virtual ZRNumber GetGKProz() const { return m_gkProz; }
  virtual ZRNumber GetWagProz() const { return m_wagProz; }
  virtual ZRNumber GetErgProz() const { return m_ergProz; }
  virtual ZRCurrencyNumber GetWertFix() const { return m_wertFix; }
  virtual short GetCurCTypeIndex() const { return m_curCTypeIndex; }
  // The code and the description of a cost-type category by its index (from
  // 0), as the cost-type configuration names them; empty when unnamed.
  ZRString GetCTypeString(short index) const;
  ZRString GetCTypeDescription(short index) const;
  // Names a category (the configuration of the installation, or a test).
  static void SetCTypeTexts(short index, const ZRString& code, const ZRString& description);
  static void ClearCTypeTexts();
  // The unit, null when none.
  virtual ZRUnit* GetEinh();
  void SetEinh(ZRUnit* unit);
  virtual ZRML* GetMittellohnPtr() const { return m_mittellohn; }
  // The text of the linked average wage; empty without one.
  ZRString GetMittellohn() const { return m_mittellohn ? m_mittellohn->GetBez() : ZRString(); }
  // The default award factor of the cost type (empty: none); the award-factor
  // evaluation takes it for a cost type an offer LV has no factor for.
  virtual ZRFormulaNumber GetNF() const { return m_nf; }
  void SetNF(const ZRFormulaNumber& factor) { m_nf = factor; }

  // ---- order among cost types ------------------------------------------------------
  // The cost type's creation number in this process: 1, 2, ... in the order
  // the cost types are constructed (a copy is a new cost type and takes a new
  // number; assignment keeps the target's number). Tables keyed by cost type
  // are sorted by it, not by where the object lives, so loading the same
  // project gives the same order, and sums over a table add in the same
  // order, in every process. Numbers stop at kMaxCreationNumber: cost types
  // created after that share it and the tables order them by address.
  static constexpr std::uint32_t kMaxCreationNumber = (std::uint32_t{1} << 24) - 1;
  std::uint32_t GetCreationNumber() const { return m_creationNumber; }
  // Whether every cost type made so far holds a number of its own (none
  // reached the limit): then equal numbers name the same cost type.
  static bool CreationNumbersDistinct() { return !s_numbersShared.load(std::memory_order_relaxed); }

  // ---- texts ---------------------------------------------------------------------------
  const ZRString& GetKas() const { return GetKey(); }
  const ZRString& GetKurzBez() const { return m_kurzBez; }
  const ZRString& GetNotiz() const { return m_notiz; }
  const ZRString& GetMatNr() const { return m_matNr; }
  // "WH" for a cost type spread by working hours, else "WD".
  ZRString GetWhWdString() const { return IsWh() ? "WH" : "WD"; }
  // The own-work mark: empty for a cost type of own work, else resource text 3033.
  ZRString GetEigenleistungString() const;
  void SetKurzBez(const ZRString& text);
  // The code (the key) under another name, as cost-type forms call it.
  void SetKas(const ZRString& code) { SetKey(code); }
  // The cost type's long text.
  virtual void SetText(const ZRString& text) { SetBezeichnung(text); }
  // 1 makes it a main cost type (no parent); 0 leaves the place to the structure.
  void SetHauptkostenart(int on) {
    if (on) SetParentKostenart(nullptr);
  }
  // 1 marks the cost type as own work, 0 takes the mark back.
  void SetEigenleistung(int on) {
    SetArt(on ? (m_art | KIND_EIGENLEISTUNG) : (m_art & ~KIND_EIGENLEISTUNG));
  }
  void SetNotiz(const ZRString& text);
  void SetMatNr(const ZRString& text);
  // When the cost type's last change was stored (column TSTAMP): set by a
  // save that writes a changed cost type; empty for one never saved since
  // files kept the column, and for a cost type not yet saved.
  const ZRTimestamp& GetTStamp() const { return m_tstamp; }

  // ---- setters (each answers the data-type check: 1 accepted) ------------------------------
  virtual int SetKosten(const ZRFormulaCurrencyNumber& rate);
  virtual int SetKFL(const ZRFormulaNumber& kfl);
  // 1: factor cost type, 0: performance factor.
  virtual int SetFaktor(int faktor);
  virtual int SetGKProz(const ZRNumber& v);
  virtual int SetGMKProz(const ZRNumber& v);
  virtual int SetWagProz(const ZRNumber& v);
  virtual int SetErgProz(const ZRNumber& v);
  virtual int SetOrgZuschlag(const ZRNumber& v);
  virtual int SetZuschlag(const ZRFormulaNumber& v);
  virtual int SetWertFix(const ZRCurrencyNumber& v);
  virtual int SetCurCTypeIndex(short index);
  // None removes the link; the average wage is not owned.
  virtual int SetMittellohnPtr(ZRML* ml);

 private:
  bool NamesItselfAsParent() const;
  static std::uint32_t NextCreationNumber();
  // Set for good once a cost type took the limit as its number.
  static inline std::atomic<bool> s_numbersShared{false};

  ZRString m_einheit;
  int m_art = 0;
  std::uint32_t m_creationNumber = NextCreationNumber();
  ZRDbAssoc<ZRKostenart> m_parent;
  ZRDbAssoc<ZRUnit> m_einh;
  ZRFormulaCurrencyNumber m_kosten;
  ZRFormulaNumber m_kfl;
  ZRFormulaNumber m_zuschlag;
  ZRNumber m_orgZuschlag;
  ZRNumber m_ursBedarfsart;
  ZRNumber m_gmkProz, m_gkProz, m_wagProz, m_ergProz;
  ZRCurrencyNumber m_wertFix;
  short m_curCTypeIndex = 0;
  ZRString m_kurzBez, m_notiz, m_matNr;
  ZRML* m_mittellohn = nullptr;
  ZRFormulaNumber m_nf;
  ZRTimestamp m_tstamp;
};

// An hour type: a cost type of working hours with its own kind and key.
class ZRStundenart : public ZRKostenart {
  ZR_DECLARE_DYNCREATE(ZRStundenart)
 public:
  enum : int { HOURS_NORMAL = 0, HOURS_ZULAGE = 1, HOURS_NUR_GESAMTSTUNDEN = 2, HOURS_NUR_GESAMTMENGE = 3,
               HOURS_NACHRICHTLICH = 4 };
  ZRModelObject* Dup() const override { return new ZRStundenart(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  int IsNormal() const { return m_stundenArt == HOURS_NORMAL ? 1 : 0; }
  int IsZulage() const { return m_stundenArt == HOURS_ZULAGE ? 1 : 0; }
  int IsNurGesamtstunden() const { return m_stundenArt == HOURS_NUR_GESAMTSTUNDEN ? 1 : 0; }
  int IsNurGesamtmenge() const { return m_stundenArt == HOURS_NUR_GESAMTMENGE ? 1 : 0; }
  int IsNachrichtlich() const { return m_stundenArt == HOURS_NACHRICHTLICH ? 1 : 0; }
  int GetStundenArt() const { return m_stundenArt; }
  void SetStundenArt(int kind);
  // The hour type's key text.
  const ZRString& GetBas() const { return GetKey(); }
  // The short text lists show for the hour type.
  const ZRString& GetKurzText() const { return GetKurzBez(); }
  // The hour type's mark text (column STDKENNZ).
  const ZRString& GetKennzeichen() const { return m_kennzeichen; }
  void SetKennzeichen(const ZRString& mark);

 private:
  int m_stundenArt = HOURS_NORMAL;
  ZRString m_kennzeichen;
};

// A construction kind ("Bauart") that service items refer to: key and
// designation in table PMSITEM.
class ZRPMSItem : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRPMSItem)
 public:
  ZRModelObject* Dup() const override { return new ZRPMSItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 protected:
  const char* KindOfRecord() const override { return "PMS item"; }
};

// A claim type of supplement positions (table ANSPRUCHSART): key and designation.
class ZRAnspruchsart : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRAnspruchsart)
 public:
  ZRModelObject* Dup() const override { return new ZRAnspruchsart(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 protected:
  const char* KindOfRecord() const override { return "claim type"; }
};

// The client's status of a supplement (table NACHTRAGSSTATUSAG).
class ZRNachtragsstatusAG : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRNachtragsstatusAG)
 public:
  ZRModelObject* Dup() const override { return new ZRNachtragsstatusAG(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 protected:
  const char* KindOfRecord() const override { return "client status"; }
};

// The second status of a supplement (table NTSTATUSQRD).
class ZRNTStatusQRD : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRNTStatusQRD)
 public:
  ZRModelObject* Dup() const override { return new ZRNTStatusQRD(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 protected:
  const char* KindOfRecord() const override { return "second supplement status"; }
};

// A trade of the master data: key text, number text and designation.
class ZRGewerk : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRGewerk)
 public:
  ZRModelObject* Dup() const override { return new ZRGewerk(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  virtual ZRString GetKeyText() const { return GetKey(); }
  virtual ZRString GetNrText() const { return m_nr; }
  void SetNrText(const ZRString& nr);
  // GetBezeichnung gives the designation.

 protected:
  const char* KindOfRecord() const override { return "trade"; }

 private:
  ZRString m_nr;
};

// What a validity check found wrong: the item, the kind of error and the
// message that names it.
struct ZRErrorDescription {
  ZRPrjItem* item = nullptr;
  unsigned kind = 0;
  unsigned messageId = 0;
};

// An address of the master data: name, short designation (the key), postcode,
// PO-box postcode, town, creditor number and the recorded-at, last-change and
// credit-rating timestamps.
class ZRAdressBase : public ZRStammdatum {
 public:
  ZRAdressBase() = default;
  ZRAdressBase(const ZRAdressBase&) = default;
  ZRAdressBase& operator=(const ZRAdressBase&) = default;

  // Stamps a new address: recorded and last changed now.
  void SetSystemData();
  ZRString GetName() const { return m_name; }
  void SetName(const ZRString& v) { SetText(m_name, v); }
  ZRString GetKurzBez() const { return GetKey(); }
  void SetKurzBez(const ZRString& v) { SetKey(v); }
  ZRString GetPlzStr() const { return m_plz; }
  void SetPlzStr(const ZRString& v) { SetText(m_plz, v); }
  ZRString GetPlzPf() const { return m_plzPf; }
  void SetPlzPf(const ZRString& v) { SetText(m_plzPf, v); }
  ZRString GetOrt() const { return m_ort; }
  void SetOrt(const ZRString& v) { SetText(m_ort, v); }
  ZRString GetKrediNr() const { return m_krediNr; }
  void SetKrediNr(const ZRString& v) { SetText(m_krediNr, v); }
  const ZRTimestamp& GetErfasstAm() const { return m_erfasstAm; }
  void SetErfasstAm(const ZRTimestamp& v);
  const ZRTimestamp& GetLastChange() const { return m_lastChange; }
  void SetLastChange(const ZRTimestamp& v);
  const ZRTimestamp& GetBoniDatum() const { return m_boniDatum; }
  void SetBoniDatum(const ZRTimestamp& v);
  // The text lists show for the address: the name, else the short designation.
  virtual ZRString GetText() const { return m_name.empty() ? GetKey() : m_name; }
  // Whether the address is one of the master data.
  virtual bool IsStammdatum() const { return true; }
  // 1 when the address may be stored; otherwise 0 with `error` filled.
  virtual int IsValidItem(ZRErrorDescription& /*error*/) { return 1; }

 protected:
  void ExchangeAddress(ZRDataExchange& dx, const char* table, unsigned short classId);

 private:
  void SetText(ZRString& member, const ZRString& value);

  ZRString m_name;
  ZRString m_plz;
  ZRString m_plzPf;
  ZRString m_ort;
  ZRString m_krediNr;
  ZRTimestamp m_erfasstAm;
  ZRTimestamp m_lastChange;
  ZRTimestamp m_boniDatum;
};

class ZRFirmenAdresse;

// One text field of a company address by its field id; an entry may lack the setter.
struct ZRAddressMapEntry {
  unsigned fieldId;
  ZRString (ZRAdressBase::*getter)() const;
  void (ZRAdressBase::*setter)(const ZRString&);
};

// A company address of the master data, a row of table FIRMA.
class ZRFirmenAdresse : public ZRAdressBase {
  ZR_DECLARE_DYNCREATE(ZRFirmenAdresse)
 public:
  // Field ids of the address fields.
  enum : unsigned { FIELD_NAME = 9351, FIELD_KURZBEZ = 9352, FIELD_PLZ = 9353, FIELD_PLZPF = 9354, FIELD_ORT = 9355,
                    FIELD_KREDINR = 9356, FIELD_TEXT = 9357 };
  // The address fields in their report order, closed by an entry with field id 0.
  static const ZRAddressMapEntry s_address_map[];

  ZRFirmenAdresse();
  ZRFirmenAdresse(const ZRFirmenAdresse&) = default;
  ZRFirmenAdresse& operator=(const ZRFirmenAdresse&) = default;
  ZRModelObject* Dup() const override { return new ZRFirmenAdresse(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The field's text: 2 when the map has a getter for it, else 1 with `out` empty.
  virtual int GetFieldValue(unsigned fieldId, ZRString& out);

 protected:
  const char* KindOfRecord() const override { return "company address"; }
};

// Number properties of the project's master data (such as "UST", the VAT rate).
class ZRStammdatenManager {
 public:
  // The property of the project, an empty number when it has none.
  ZRNumber GetStammNumberProperty(const ZRString& name, ZRDatabase* db) const;
  void SetStammNumberProperty(const ZRString& name, const ZRNumber& value, ZRDatabase* db);
  // Every record of the class (and of the classes derived from it) that the
  // database holds, loaded, in the order of their rows; appended to `out`.
  void GetStammdaten(const ZRRuntimeClass* recordClass, ZRDatabase* db, std::vector<ZRStammdatum*>& out) const;
};

extern ZRStammdatenManager theStammdatenManager;
