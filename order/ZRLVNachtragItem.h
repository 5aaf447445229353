#pragma once
// ZRLVNachtragItem: a supplement of an order LV, a row of LVNACHTRAG owned by
// the order LV (column LVREF). It holds the supplement's texts, dates and
// amounts, a status code with its date and history, the client's status, a
// second status scheme with its own history, option bits, and five transient
// sums per claim type that the order LV's supplement calculation fills from
// the positions assigned to the supplement. Several getters derive their
// value from those sums when the supplement has positions and answer the
// stored column otherwise; they never change the stored column.
//
// Status codes are single bits: 16, 256, 4096, 0x200000 and 0x1000000 are
// open; 0 (none), 0x10000 (ordered), 0x100000 and 0x400000 are not.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistent.h"
#include "platform/ZRVarText.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLV;

// Sums of a supplement per claim type, keyed by the claim type's address.
using ZRLVSummenMap = ZRSmallHash<ZRAnspruchsart*, ZRCurrencyNumber>;

// One entry of a supplement's status history or second-status history.
struct ZRNachtragHistoryEntry {
  ZRDate m_datum;
  long m_status = 0;
  ZRCurrencyNumber m_summe;
  ZRString m_text;
};

// The condition-filter state of a supplement: 1 passes.
using FilterState = int;

class ZRLVNachtragItem : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVNachtragItem)
 public:
  enum : long {
    STATUS_NONE = 0,
    STATUS_16 = 16,
    STATUS_256 = 256,
    STATUS_4096 = 4096,
    STATUS_SETTLED = 0x10000,
    STATUS_0x100000 = 0x100000,
    STATUS_0x200000 = 0x200000,
    STATUS_0x400000 = 0x400000,
    STATUS_0x1000000 = 0x1000000
  };

  ZRLVNachtragItem();
  explicit ZRLVNachtragItem(ZRLV* lv);
  ZRLVNachtragItem(const ZRLVNachtragItem& other);
  ZRLVNachtragItem& operator=(const ZRLVNachtragItem& other);
  ~ZRLVNachtragItem() override;
  ZRModelObject* Dup() const override { return new ZRLVNachtragItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // Reads both history texts back (the lists are emptied first).
  void AfterLoad() override;
  // Writes both history texts.
  void BeforeSave() override;
  // Marks the record; a mark also marks its LV.
  void SetModified(int flag) override;
  void Init();

  // ---- the LV ----------------------------------------------------------------------------
  ZRLV* GetLvPtr() const;
  ZRLV* GetBo() const { return GetLvPtr(); }
  void SetLvPtr(ZRLV* lv);

  // ---- status table -------------------------------------------------------------------------
  static ZRString GetStatusText(long code);
  static long MapIndex2Status(long index);
  static long MapStatus2Index(long code);
  static bool IsOpenStatus(long code);
  bool IsOpen() const { return IsOpenStatus(m_status); }

  // ---- plain getters -----------------------------------------------------------------------
  ZRLVNachtragItem* GetNuNachtragPtr() { return m_nuNachtragPtr.Get(); }
  virtual ZRString GetLfdNr() const { return m_lfdNr; }
  ZRString GetAngeNr() const { return m_angeNr; }
  ZRString GetAGNr() const { return m_agNr; }
  virtual ZRString GetBezeichnung() const { return m_bezeichnung; }
  ZRString GetBemerkung() const { return m_bemerkungPtr.GetText(); }
  ZRDate GetBeginn() const { return m_beginn; }
  ZRDate GetEnde() const { return m_ende; }
  virtual int GetStatus() const { return static_cast<int>(m_status); }
  ZRDate GetStatusDatum() const { return m_statusDatum; }
  ZRCurrencyNumber GetWorstCase() const { return m_worstCase; }
  ZRCurrencyNumber GetBestCase() const { return m_bestCase; }
  ZRCurrencyNumber GetRealCase() const { return m_realCase; }
  ZRCurrencyNumber GetUrsprgEing() const { return m_ursprgEing; }
  ZRCurrencyNumber GetZahlung() const { return m_zahlung; }
  ZRCurrencyNumber GetRiskR0() const { return m_riskR0; }
  ZRCurrencyNumber GetRiskR1() const { return m_riskR1; }
  ZRCurrencyNumber GetRiskR2() const { return m_riskR2; }
  ZRNachtragsstatusAG* GetNachtragsstatusAG() { return m_nachtragsstatusAG.Get(); }
  ZRNTStatusQRD* GetNTStatus2() { return m_ntstatus2.Get(); }
  ZRDate GetNTStatus2Datum() const { return m_ntstatus2Datum; }
  ZRDate GetNTStatus2BeaufDat() const { return m_ntstatus2BeaufDat; }
  ZRAnspruchsart* GetNTTyp2() { return m_ntstatus2Typ.Get(); }
  int GetRechnungInputMethod() const { return m_rechnungInputMethod; }
  ZRLVSummenMap* GetSummenGPMap() { return &m_summenGPMap; }
  ZRLVSummenMap* GetSummenGPungerundetMap() { return &m_summenGPungerundetMap; }
  ZRLVSummenMap* GetSummenGdVMap() { return &m_summenGdVMap; }
  ZRLVSummenMap* GetSummenLEGdVMap() { return &m_summenLEGdVMap; }
  ZRLVSummenMap* GetSummenReEpMap() { return &m_summenReEpMap; }
  FilterState GetConditionFilterState() const { return m_conditionFilterState; }
  bool IsInFilter() const { return m_conditionFilterState == 1; }
  // True when every given bit is set in the option word.
  virtual bool GetOption(long bits) const { return (m_optionen & bits) == bits; }
  long GetOptionen() const { return m_optionen; }

  // ---- setters (mark the record only when the value changes) -----------------------------------
  void SetLfdNr(const ZRString& text);
  void SetAngeNr(const ZRString& text);
  void SetAGNr(const ZRString& text);
  void SetBezeichnung(const ZRString& text);
  void SetBeginn(const ZRDate& date);
  void SetEnde(const ZRDate& date);
  void SetStatusDatum(const ZRDate& date);
  void SetNTStatus2Datum(const ZRDate& date);
  void SetNTStatus2BeaufDat(const ZRDate& date);
  void SetNachtragsSumme(const ZRFormulaCurrencyNumber& sum);
  void SetNachtragsSumme(const ZRCurrencyNumber& sum);
  void SetWorstCase(const ZRCurrencyNumber& v);
  void SetBestCase(const ZRCurrencyNumber& v);
  void SetRealCase(const ZRCurrencyNumber& v);
  void SetUrsprgEing(const ZRCurrencyNumber& v);
  void SetZahlung(const ZRCurrencyNumber& v);
  // An entered invoice amount (input method 1).
  void SetRechnung(const ZRCurrencyNumber& v);
  // Stored as the amount in the calculation currency.
  void SetGrenzWert(const ZRNumber& v);
  void SetSollKosten(const ZRNumber& v);
  void SetNuNachtragPtr(ZRLVNachtragItem* other);
  // New bits: the set bits or (the old bits without the cleared ones).
  void SetOption(long set, long clear);
  // The whole option word.
  void SetOptions(long options) { SetOption(options, ~0L); }
  void SetBemerkung(const ZRString& text);
  // These mark the record whatever the value.
  void SetRiskR0(const ZRCurrencyNumber& v);
  void SetRiskR1(const ZRCurrencyNumber& v);
  void SetRiskR2(const ZRCurrencyNumber& v);
  void SetNachtragsstatusAG(ZRNachtragsstatusAG* status);
  void SetNTStatus2(ZRNTStatusQRD* status);
  void SetNTStatus2Typ(ZRAnspruchsart* type);
  // Transient.
  void SetConditionFilterState(FilterState state) { m_conditionFilterState = state; }

  // A new status code; 4096 and the codes above it take the supplement sum
  // as the original amount when that is empty, the others empty it.
  void SetStatus(long code);

  // ---- texts of the references: "key [name]" ------------------------------------------------------
  ZRString GetNachtragsstatusAGText();
  ZRString GetNTStatus2Text();
  ZRString GetNTTyp2Text();

  // ---- derived amounts (never change the stored columns) --------------------------------------------
  ZRFormulaCurrencyNumber GetNachtragsSumme() const;
  ZRFormulaCurrencyNumber GetNachtragsSummeUngerundet() const;
  ZRNumber GetGrenzWert() const;
  ZRNumber GetSollKosten() const;
  ZRCurrencyNumber GetRechnung();
  bool HasPositions() const;
  ZRNumber GetProzRealCase() const;
  void SetProzRealCase(const ZRNumber& percent);
  ZRNumber GetFertigGrad() const;

  // ---- status histories ---------------------------------------------------------------------------
  void MoveStatus2History();
  void MoveNTStatus2ToHistory2();
  int GetAnzHistory() const { return m_history.GetSize(); }
  int GetAnzHistory2() const { return m_history2.GetSize(); }
  ZRDate GetHistoryDate(int index) const;
  long GetHistoryStatusAt(int index) const;
  ZRString GetHistoryStatusStrAt(int index) const;
  ZRCurrencyNumber GetHistoryNachtragSummeAt(int index) const;
  ZRString GetHistoryText(int index) const;
  ZRString GetHistory2Text(int index) const;
  const ZRNachtragHistoryEntry& GetHistoryEntry(int index) const;
  const ZRNachtragHistoryEntry& GetHistory2Entry(int index) const;
  // The stored history texts as they stand (written by BeforeSave).
  const ZRString& GetHistoryText() const { return m_historyPtr.GetText(); }
  const ZRString& GetHistory2StoredText() const { return m_ntstatus2HistoryPtr.GetText(); }
  // For loading: sets the stored texts as a load would (AfterLoad reads them).
  void SetStoredHistoryTexts(const ZRString& history, const ZRString& history2);

  // Comparison of running numbers for the supplement list (case-sensitive).
  static int NachtragItemIsGreaterThanFunc(ZRLVNachtragItem* const* a, ZRLVNachtragItem* const* b);

  // Tells of each reference of the row that names a row the project does not
  // hold (table, row, column, id; `owner` names the LV). The id stays for the
  // next save, which writes the row back as it was read.
  virtual void ReportUnresolvedRefs(const ZRString& owner);
  // The same once per load of the row: the LV tells at its open, and its
  // working list, made later, does not tell again.
  void ReportUnresolvedRefsOnce(const ZRString& owner) {
    if (m_unresolvedTold) return;
    // A look-up that fails raises before anything is told: the next open tells.
    ReportUnresolvedRefs(owner);
    m_unresolvedTold = true;
  }

 private:
  void CopyFrom(const ZRLVNachtragItem& other);
  void ClearHistories();
  void ReadHistory(const ZRString& text);
  void ReadHistory2(const ZRString& text);

  ZRPObjId m_lvPtr{};
  ZRLV* m_lv = nullptr;
  ZRDbAssoc<ZRLVNachtragItem> m_nuNachtragPtr;
  // The id NACHTRAGREF was read with, until the reference is set.
  ZRPObjId m_storedNuNachtragId{};
  bool m_unresolvedTold = false;  // since the row was read
  ZRString m_lfdNr;
  ZRString m_angeNr;
  ZRString m_agNr;
  long m_optionen = 1;
  ZRString m_bezeichnung;
  ZRVarTextPtr m_bemerkungPtr;
  ZRDate m_beginn;
  ZRDate m_ende;
  ZRFormulaCurrencyNumber m_nachtragsSumme;
  ZRFormulaCurrencyNumber m_nachtragsSummeUngerundet;
  ZRCurrencyNumber m_worstCase;
  ZRCurrencyNumber m_bestCase;
  ZRCurrencyNumber m_realCase;
  ZRCurrencyNumber m_ursprgEing;
  ZRCurrencyNumber m_grenzWert;
  ZRCurrencyNumber m_sollKosten;
  ZRCurrencyNumber m_rechnung;
  ZRCurrencyNumber m_zahlung;
  long m_status = 0;
  ZRDate m_statusDatum;
  ZRVarTextPtr m_historyPtr;
  ZRDbAssoc<ZRNachtragsstatusAG> m_nachtragsstatusAG;
  ZRCurrencyNumber m_riskR0;
  ZRCurrencyNumber m_riskR1;
  ZRCurrencyNumber m_riskR2;
  ZRDbAssoc<ZRNTStatusQRD> m_ntstatus2;
  ZRDate m_ntstatus2Datum;
  ZRVarTextPtr m_ntstatus2HistoryPtr;
  ZRDate m_ntstatus2BeaufDat;
  ZRDbAssoc<ZRAnspruchsart> m_ntstatus2Typ;
  ZRLVSummenMap m_summenGPMap{8};
  ZRLVSummenMap m_summenGPungerundetMap{8};
  ZRLVSummenMap m_summenGdVMap{8};
  ZRLVSummenMap m_summenLEGdVMap{8};
  ZRLVSummenMap m_summenReEpMap{8};
  FilterState m_conditionFilterState = 1;
  ZRPtrArray<ZRNachtragHistoryEntry*> m_history;
  ZRPtrArray<ZRNachtragHistoryEntry*> m_history2;
  int m_rechnungInputMethod = 0;
};
