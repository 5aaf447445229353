#pragma once
// A bidder of an award unit. Real and computed bidders are one class, told
// apart by their kind bits (real 0x2, ideal 0x4, average 0x8, maximum 0x10,
// own costing 0x20, award limit 0x40, award 0x80); the kinds exclude each
// other. The root of a unit's bidder subtree (ZRVergabeBieterRoot) links to
// its unit and is the unit's award bidder. Real bidders and the root are rows
// of table VERGBIETER; the computed bidders live in memory only.

#include <cstdint>
#include <map>
#include <memory>

#include "award/ZRBieterAdresse.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistentNode.h"
#include "support/ZRDate.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"
#include "subcontract/ZRLvNuGeneralie.h"

class ZRDataFilter;
class ZRLVNUPosition;
class ZRLV;
class ZRVergabeEinheit;

class ZRVergabeBieter : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(ZRVergabeBieter)
 public:
  enum : int { TYPE_REAL = 0x2, TYPE_IDEAL = 0x4, TYPE_MITTEL = 0x8, TYPE_MAXIMA = 0x10, TYPE_EIGENKALK = 0x20,
               TYPE_GDV = 0x40, TYPE_VERGABE = 0x80 };
  enum : unsigned { FLAG_ACTIVE = 0x1, FLAG_KINDS = 0xFE, FLAG_DONE = 0x100, FLAG_BEZUG = 0x200,
                    FLAG_BEZUG_QT0 = 0x400, FLAG_BEZUG_QT1 = 0x800, FLAG_TEIL = 0x1000, FLAG_BIETERMENGEN = 0x2000,
                    FLAG_PROJEKT = 0x4000, FLAG_FIXED = 0x10000 };

  ZRVergabeBieter();
  // A copy takes the values of the source (Copy with conditions), outside any tree.
  ZRVergabeBieter(const ZRVergabeBieter& other);
  ZRVergabeBieter& operator=(const ZRVergabeBieter& other);
  ~ZRVergabeBieter() override;
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override;

  // Whether designations show the short designation of the address
  // (option 21395 of the LV's category, read once; true while unread).
  virtual bool GetShowShortTerm();
  // FLAG 0x2003 (active, real, own quantities), number 0, empty dates.
  virtual void Initialize();
  // Takes name, mark, factor, temporary rank, number, flags and remark of
  // the source (not its dates); marks the bidder modified.
  // With conditions the bidder takes copies of the source's conditions.
  virtual void Copy(ZRVergabeBieter& source, bool withConditions);
  // The top node of the bidder's tree (the bidder itself outside a tree).
  virtual ZRVergabeBieter* GetRoot();
  virtual ZRLV* GetLV();
  // The business object of the bidder: its LV.
  ZRLV* GetBo() { return GetLV(); }
  // The award unit of the bidder's root, null when none.
  virtual ZRVergabeEinheit* GetVergabeEinheit();
  // Marks the award unit (when there is one) and the bidder.
  void SetModified(int modified) override;
  virtual unsigned GetBieterState() { return m_flag; }
  virtual ZRString GetBez();
  virtual ZRString GetFullBez(bool withMark, bool withAwardPrefix);

  // Kinds and states (setters answer 1 unless refused).
  virtual int SetActive(int on);
  virtual int SetReal(int on);
  virtual int SetIdeal(int on);
  virtual int SetMittelwert(int on);
  virtual int SetMaxima(int on);
  virtual int SetEigenKalkulation(int on);
  virtual int SetGdV(int on);
  virtual int IsKalkuliert() { return (m_flag & (TYPE_EIGENKALK | TYPE_GDV)) != 0 ? 1 : 0; }
  virtual int SetVergabe(int on);
  // Refused (0) unless real, ideal, average or maximum; taking the award
  // back releases fixed prices.
  virtual int SetVergabeDone(int on);
  virtual int SetTeilVergabeDone(int on);
  virtual int SetBezug(int on);
  virtual int IsGuenstigster(unsigned char qt) { return IsReal() && IsBezugMengenabhaengig(qt) ? 1 : 0; }
  // The bidder's total for its unit: the LV root's value for (unit, bidder)
  // (index 1: before the root's factor; 0x1000 and 0x4000 in the contract
  // currency, rounded to 2 decimals); a real bidder's conditions subtracted
  // and extra costs added as its unit says. Empty without unit or LV;
  // quantity type 255 is the LV's.
  virtual ZRExtendedNumber GetGP(int index, unsigned char qt);
  // The LV root's total for (unit, bidder), labelled with the calculation currency.
  virtual ZRExtendedCurrencyNumber GetUmlageGP(int index, unsigned char qt);
  ZRExtendedCurrencyNumber GetUmlageGP(unsigned char qt) { return GetUmlageGP(1, qt); }
  // The total is computed, never stored: nothing happens.
  int SetUmlageGP(const ZRNumber& /*value*/, unsigned char /*qt*/) { return 1; }
  virtual ZRNumber GetDeltaProzent() { return {}; }
  virtual ZRNumber GetAAF() { return m_aufAbschlagsfaktor; }
  virtual int SetAAF(const ZRNumber& factor);
  virtual ZRNumber GetDeltaProzentZF() { return {}; }
  virtual ZRNumber GetDeltaProzentmitAAF() { return {}; }
  virtual ZRNumber GetGPZF() { return {}; }
  virtual ZRNumber GetGPmitAAF() { return {}; }
  virtual ZRExtendedNumber GetTempRang() { return m_tempRang; }
  virtual void SetTempRang(const ZRExtendedNumber& rank) { m_tempRang = rank; }
  virtual int GetNummer() { return m_bieterNummer; }
  virtual void SetNummer(int number);

  // The kind bit (lowest set among 0x2 .. 0x80), 0x100 without a kind.
  virtual int GetType();
  int IsActive() const { return (m_flag & FLAG_ACTIVE) != 0 ? 1 : 0; }
  virtual int IsReal() { return (m_flag & TYPE_REAL) != 0 ? 1 : 0; }
  int IsIdeal() const { return (m_flag & TYPE_IDEAL) != 0 ? 1 : 0; }
  int IsMittelwert() const { return (m_flag & TYPE_MITTEL) != 0 ? 1 : 0; }
  int IsMaxima() const { return (m_flag & TYPE_MAXIMA) != 0 ? 1 : 0; }
  virtual int IsEigenKalkulation() { return (m_flag & TYPE_EIGENKALK) != 0 ? 1 : 0; }
  virtual int IsGdV() { return (m_flag & TYPE_GDV) != 0 ? 1 : 0; }
  int IsVergabe() const { return (m_flag & TYPE_VERGABE) != 0 ? 1 : 0; }
  virtual int IsFiktiv() { return (m_flag & (TYPE_IDEAL | TYPE_MITTEL | TYPE_MAXIMA)) != 0 ? 1 : 0; }
  int IsVergabeDone() const { return (m_flag & FLAG_DONE) != 0 ? 1 : 0; }
  int IsTeilVergabe() const { return (m_flag & FLAG_TEIL) != 0 ? 1 : 0; }
  int IsBezug() const { return (m_flag & FLAG_BEZUG) != 0 ? 1 : 0; }
  // Refused (0) unless real; quantity types other than 0 and 1 change nothing.
  int SetBezugMengenabhaengig(int on, unsigned char qt);
  int IsBezugMengenabhaengig(unsigned char qt) const;
  // Whether the bidder's own quantities are calculated with.
  virtual int IsCalkBieterMengen() { return (m_flag & FLAG_BIETERMENGEN) != 0 ? 1 : 0; }
  int SetCalkBieterMengen(int on);
  int IsProjektBek() const { return (m_flag & FLAG_PROJEKT) != 0 ? 1 : 0; }
  void SetProjektBek(int on);
  virtual bool GetPricesFixed() { return (m_flag & FLAG_FIXED) != 0; }
  bool SetPricesFixed(bool on);

  // Identity and remark.
  virtual ZRString GetBieterName() { return m_bieterName; }
  void SetBieterName(const ZRString& name);
  virtual ZRString GetKennzeichen() { return m_kennzeichen; }
  virtual void SetKennzeichen(const ZRString& mark);
  virtual ZRString GetBemerkung() { return m_bemerkung; }
  virtual void SetBemerkung(const ZRString& remark);

  // ---- what the field interface of the LV reads and writes --------------------------------
  // Sums of the bidder: general conditions (calculation index), additional
  // costs, alternatives (in the calculation and the offer currency).
  // The sum of the conditions' values (empty without any); 0x1000 and
  // 0x4000 in the contract currency, rounded to 2 decimals.
  virtual ZRExtendedNumber GetGeneralienSum(int index);
  // The sum of the conditions' percentages times the base; nothing stored.
  virtual ZRExtendedNumber GetGeneralienSum(const ZRNumber& base);
  // The extra costs of index 1 (calculation currency).
  virtual ZRExtendedNumber GetZusatzkosten() { return ZRExtendedNumber(m_zusatzkosten[0].GetValue()); }
  // 0x1000 and 0x4000: the contract-currency sums; any other index that of index 1.
  virtual const ZRCurrencyNumber& GetZusatzkosten(int index);
  virtual ZRExtendedNumber GetAlternativSumme() { return m_alternativSumme; }
  virtual ZRExtendedNumber GetAlternativSummeVTW() { return m_alternativSummeVTW; }
  // The creditor number of the bidder's address (private, else master
  // data; empty without address), the position counter of a summary row.
  virtual ZRString GetKrediNr();
  // The five position counts joined by "-", counter 0 first (any row).
  virtual ZRString GetPosCounterStr(std::uintptr_t rowKey);
  ZRString GetPosCounterStr() { return GetPosCounterStr(0); }
  // The count of counter 15593, 15594, 17777, 22040 or 22041; 0 for other ids.
  int GetPosCounter(long id);

  // The dates of the inquiry: sent, sent by fax, offer deadline, received,
  // bound until. A change marks a real bidder modified.
  virtual ZRDate GetAusgangAm() { return m_ausgangAm; }
  virtual ZRDate GetFaxAusgangAm() { return m_ausgangFaxAm; }
  virtual ZRDate GetAngebotsFrist() { return m_angebotsFrist; }
  virtual ZRDate GetEingangAm() { return m_eingangAm; }
  virtual ZRDate GetBindeFrist() { return m_bindeFrist; }
  virtual void SetAusgangAm(const ZRDate& date) { SetDate(m_ausgangAm, date); }
  virtual void SetFaxAusgangAm(const ZRDate& date) { SetDate(m_ausgangFaxAm, date); }
  virtual void SetAngebotsFrist(const ZRDate& date) { SetDate(m_angebotsFrist, date); }
  virtual void SetEingangAm(const ZRDate& date) { SetDate(m_eingangAm, date); }
  virtual void SetBindeFrist(const ZRDate& date) { SetDate(m_bindeFrist, date); }

  // ---- address: a private address of the LV or a company address of the master data ----
  // Null removes both links; the current address changes nothing; otherwise
  // links the address (dropping the other kind of link), takes its text as
  // name when the bidder has none and marks the bidder modified. A company
  // address that is a private one is linked as private address.
  virtual void SetBieterAdr(ZRBieterAdresse* address);
  virtual void SetBieterAdr(ZRFirmenAdresse* address);
  // Removes both links without a modified mark.
  void ClearBieterAdr();
  // Whether a stored address reference (ADRESSREF, BIETERREF) names no row:
  // the reference is kept as stored, and no address is made in its place.
  bool AddressNamesNoRow();
  // Tells each address reference of the row that names no row (once a load).
  void ReportUnresolvedRefs(const ZRString& owner);
  virtual int HasBieterAdr() { return HasPrivateBieterAdr() || HasStammBieterAdr() ? 1 : 0; }
  int HasPrivateBieterAdr() { return m_bieterAdrPtr.Get() != nullptr ? 1 : 0; }
  int HasStammBieterAdr() { return m_firmenAdrPtr.Get() != nullptr ? 1 : 0; }
  // The private address, else the master-data address; answers 1 when one is set.
  int GetBieterAdr(ZRFirmenAdresse*& out);
  // The private address only.
  int GetBieterAdr(ZRBieterAdresse*& out);
  // The address's name (private, else master data), empty without address.
  ZRString GetAdrName();
  // ---- percentage conditions -------------------------------------------------------------
  ZRDbAggrSet<ZRLvNuGeneralie>& GetGeneralienAggr() { return m_nuGeneralienAggr; }
  // Appends the bidder's conditions; answers how many.
  int GetGeneralien(ZRPtrArray<ZRLvNuGeneralie*>& out);
  int GetAnzahlGeneralien();
  // Makes the conditions those of the list, matched by designation (letter
  // case counts): a match takes the percentage, a new designation gets a
  // condition of its own, the others go. Marks the bidder modified.
  bool SetGeneralien(const ZRPtrArray<ZRLvNuGeneralie*>& conditions);
  // Computes each condition's value from the LV root's 0x4000 total of the
  // bidder; false without unit, LV or LV root. 255 is the LV's quantity type.
  virtual bool CalcGeneralien(unsigned char qt);
  // The extra costs: the totals of the unit's mark-7 positions (not below an
  // alternative). Only the full calculation exists: a single position
  // answers false and changes nothing.
  virtual bool CalcZusatzkosten(ZRLVNUPosition* position, ZRPtrArray<ZRLVNUPosition*>& positions);
  // The sums of the alternatives activated (mark 5) for the bidder, of the
  // position or, for null, of all positions.
  virtual void CalcAlternativSumme(ZRLVNUPosition* position, unsigned char qt, ZRPtrArray<ZRLVNUPosition*>& positions);
  // The five position counters: all positions (null: counted anew), or the
  // change of one position's counts.
  virtual void CalcPosCounter(ZRLVNUPosition* position, ZRPtrArray<ZRLVNUPosition*>& positions);

  // Whether the bidder passes the filter: true for none or an empty one.
  bool IsInFilter(ZRDataFilter* filter);

  // The bidders keep answers of the options of their LV's category; a change
  // of the options makes them read anew. The stamp moves with every call.
  static void InvalidateOptions();
  static std::uint64_t GetOptionsStamp() { return s_optionsStamp; }

 protected:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;

 private:
  void SetDate(ZRDate& member, const ZRDate& date);
  // Resets the kind bits and sets `kind` when on; no modified mark.
  int SetKind(int kind, int on);

  ZRString m_bieterName;
  ZRString m_kennzeichen;
  ZRNumber m_aufAbschlagsfaktor;
  int m_flag = 0;
  // A damaged FLAG cell as stored: written back until a setter gives the word a value.
  std::unique_ptr<ZRDataExchange::KeptCell> m_flagKept;
  // The address ids the row was read with (written back while unresolved).
  ZRPObjId m_storedAdrId{};
  ZRPObjId m_storedBieterAdrId{};
  // Whether a setter's change is stored: that of a real bidder, or of a
  // stored one whose kind the damaged flag word hides.
  bool StoresChanges() { return IsReal() || m_flagKept != nullptr; }
  ZRExtendedNumber m_tempRang;
  int m_bieterNummer = 0;
  ZRDate m_ausgangAm;
  ZRDate m_ausgangFaxAm;
  ZRDate m_eingangAm;
  ZRDate m_angebotsFrist;
  ZRDate m_bindeFrist;
  ZRString m_bemerkung;
  ZRDbAssoc<ZRFirmenAdresse> m_firmenAdrPtr;
  ZRDbAssoc<ZRBieterAdresse> m_bieterAdrPtr;
  ZRDbAggrSet<ZRLvNuGeneralie> m_nuGeneralienAggr;

  // Computed values (never stored, not copied): the extra costs of index 1
  // (calculation currency), 0x1000 and 0x4000 (contract currency), the
  // alternative sums, and the five position counters (the positions counted
  // with their mark, and per OZ the counted positions of counter 1 with mark 6).
  ZRCurrencyNumber m_zusatzkosten[3];
  ZRExtendedNumber m_alternativSumme;
  ZRExtendedNumber m_alternativSummeVTW;
  static constexpr int kPosCounters = 5;
  ZRSmallHash<ZRLVNUPosition*, long> m_posCounterSet[kPosCounters];
  int m_posCounter[kPosCounters] = {};
  std::map<ZRString, int> m_posCounterOz6;

  static inline std::uint64_t s_optionsStamp = 0;
  // Option 21395 as read (255: not read yet).
  static inline unsigned char s_showShortTermOpt = 255;
};

// The root of an award unit's bidder subtree: the award bidder.
class ZRVergabeBieterRoot : public ZRVergabeBieter {
  ZR_DECLARE_DYNCREATE(ZRVergabeBieterRoot)
 public:
  ZRVergabeBieterRoot();
  ZRVergabeBieterRoot(const ZRVergabeBieterRoot& other);
  ZRVergabeBieterRoot& operator=(const ZRVergabeBieterRoot& other);
  void DoDataExchange(ZRDataExchange& dx) override;
  int IsRootItem() const override { return 1; }
  // The root keeps the flags its construction gave it.
  void Initialize() override {}
  ZRVergabeEinheit* GetVergabeEinheit() override;
  // The id the row names its unit by (before a load of the unit tried it).
  const ZRPObjId& GetVergabeEinheitId() const { return m_vergabeEinheitPtr.GetObjId(); }
  // A change marks the root modified.
  void SetVergabeEinheit(ZRVergabeEinheit* unit);
  virtual void Copy(ZRVergabeBieterRoot& /*source*/) {}
  using ZRVergabeBieter::Copy;

 private:
  ZRDbAssoc<ZRVergabeEinheit> m_vergabeEinheitPtr;
};
