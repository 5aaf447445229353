#pragma once
// ZRLVLeistungsItem: the service item, common base of groups, positions, text
// positions and internal positions. It adds to the LV item the OZ, the texts,
// the flag array of its kind, the status list per expansion stage, the
// quantities of the order phases, previous-value references, supplier,
// material and SAP data, source data, a time-schedule reference, free fields
// and its cost-estimate trees.
//
// Flags: one character per flag of the kind, in the order of the kind's
// definition table; each definition is the global flag id, the default
// character and the allowed characters. The service item's flag operations take
// the index into the item's own array; the kinds take the global id and
// subtract their first id (0, 28, 40, 50).

#include <map>

#include "items/ZRLVItem.h"
#include "platform/ZRMasterData.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRBag.h"
#include "support/ZRSColl.h"

class ZRLVKostenAnsatzItem;
class ZRLVNachtragItem;
class ZRLVPosItem;
class ZRPMSItem;
class ZRAnspruchsart;
class ZRLVVorwertPosItemExt;

// A kind's flag definitions: null-terminated array of definition strings
// (byte 0 global id, byte 1 default, bytes 2.. allowed characters).
using ZRFlagDefinitionTable = const char* const*;
// Per flag an array of texts aligned with the allowed characters (internal
// codes of the kind, or the locale's external names), null-terminated.
using ZRFlagNameTable = const char* const* const*;

class ZRLVLeistungsItem : public ZRLVItem {
 public:
  // No flag tables: the item has no flags.
  ZRLVLeistungsItem();
  // The constructor of the concrete kinds: count and tables of the kind.
  ZRLVLeistungsItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                    ZRFlagNameTable namesIntern);
  // The converting copy constructor of the kinds: the source's data through
  // Copy; its flags only when the source has as many flags as this kind.
  ZRLVLeistungsItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                    ZRFlagNameTable namesIntern, ZRLVLeistungsItem& source);
  // Every member; an own flag array; no cost-estimate trees.
  ZRLVLeistungsItem(const ZRLVLeistungsItem& other);
  ZRLVLeistungsItem& operator=(const ZRLVLeistungsItem& other);
  ~ZRLVLeistungsItem() override;

  ZR_DECLARE_DYNCREATE(ZRLVLeistungsItem)
  ZRModelObject* Dup() const override;
  void ReInitialize() override;
  void Initialize() override;
  // The LV of the tree's LV root (cached when asked); null outside an LV.
  ZRLV* GetLv(int cache = 0) const override;
  // "<class>,\t{<address>}OZ=<OZ> - <short text>".
  virtual ZRString GetObjectInfo() const;
  // No children (text positions not counted): deletable when no own cost tree
  // refuses; with children: when every child answers deletable.
  int IsDeletable() override;

  // The item takes over the source's data (not flags, quantities, status list).
  void Copy(ZRLVLeistungsItem& source);
  using ZRLVItem::Copy;

  // ---- LV ------------------------------------------------------------------------
  long GetLvType() const;
  void SetLVCache(ZRLV* lv) { m_lvCache = lv; }

  // ---- flags (index into the item's own array) -------------------------------------
  virtual void InitializeFlagArray();
  virtual const char* GetFlagArray() const { return m_flagArray; }
  // Copies the text without checks when its length equals the array's; else false.
  virtual bool SetFlagArray(const ZRString& text);
  // 0 and 1 stand for '0' and '1'. 0 (nothing changes) for a character the flag
  // does not allow; 1 otherwise, marking the item only when the flag changed.
  virtual int SetFlag(int index, int value);
  // '0' gives 0, '1' gives 1, any other the character; 0xFF for no such flag.
  virtual int GetFlag(int index) const;
  virtual bool IsValidFlagState(int /*index*/, ZRLV* /*lv*/) const { return true; }
  // "F" for '0', "T" for '1', else the external name of the character.
  virtual ZRString GetFlagExtern(int index) const;
  virtual int IsSetFlagAllowed(int /*index*/) { return IsModifyAllowedGroupOrPosition() ? 1 : 0; }
  // The internal codes (internal non-zero) or external names of the allowed characters.
  void GetAllFlagDescriptions(int index, ZRSColl<ZRString>& list, int internal) const;
  int GetNumFlags() const { return m_flagCount; }
  // The flag's definition string (null for no such index).
  const char* GetFlagDefinition(int index) const;
  // The external name (or internal code) of a character of a flag; "" when not allowed.
  ZRString GetFlagName(int index, char c, bool internal) const;

  // ---- mark string --------------------------------------------------------------------
  virtual ZRString GetKennzeichenString();
  virtual ZRString GetKennzeichenString_G() { return {}; }
  virtual ZRString GetKennzeichenString_P() { return {}; }
  virtual ZRString GetKennzeichenString_I() { return {}; }
  virtual ZRString GetKennzeichenString_T() { return {}; }
  virtual ZRString GetKennzeichenKurz() { return {}; }
  virtual bool IsLangTextTEAExisting() { return false; }
  virtual bool IsLangTextTEBExisting() { return false; }
  virtual void DetermineLangTextTEAExisting() {}
  virtual void DetermineLangTextTEBExisting() {}

  // ---- kinds, alternatives, reporting --------------------------------------------------
  virtual ZRString GetPositionsArt1() { return {}; }
  virtual ZRString GetPositionsArt2() { return {}; }
  virtual bool IsAlternativ() { return GetPositionsArt1() == "A"; }
  virtual int HasAlternativParent();
  int IsIPosMeldungOberhalb();
  virtual int IsLEmeldepflichtig(int, int) { return 0; }
  virtual int IsEntfaellt() { return 0; }
  virtual ZRLVNachtragItem* GetNachtragItem() { return nullptr; }
  virtual void SetNachtragItem(ZRLVNachtragItem*) {}
  virtual ZRAnspruchsart* GetAnspruchsArt() { return nullptr; }
  virtual void SetAnspruchsArt(ZRAnspruchsart*) {}

  // ---- print rules ------------------------------------------------------------------------
  virtual bool MustHideGP(MengenTyp qt);
  virtual bool MustHideGKT(MengenTyp) { return false; }
  virtual bool MustBracketGP(MengenTyp qt, int b);
  virtual bool MustBracketMehrMinder(MengenTyp qt, int b);
  virtual bool MustBracketGKT(MengenTyp qt, int b);
  virtual bool MustBracketStd(int b);

  // ---- status list per expansion stage -------------------------------------------------------
  int GetNumStati();
  int GetStatus(int index);
  int SetStatus(int index, int value);
  virtual void AddStatus(int value);
  virtual int InsertStatus(int index, int value);
  virtual int RemoveStatus(int index);
  void InitializeStatus();
  const ZRSColl<int>& GetStatusList() const { return m_statusList; }

  // ---- PUNR marks ------------------------------------------------------------------------------
  enum : int { PUNR_POSMENGE = 0x2, PUNR_KASMENGE = 0x4, PUNR_GRENZWERT = 0x8, PUNR_OTHER = 0x10 };
  void SetModifiedPUNR(bool on) override { m_modifiedPUNR = on; }
  bool IsModifiedPUNR() override { return m_modifiedPUNR; }
  virtual void SetPUNRPosMengeModified(bool on) { SetPUNRBit(PUNR_POSMENGE, on); }
  virtual void SetPUNRKASMengeModified(bool on) { SetPUNRBit(PUNR_KASMENGE, on); }
  virtual void SetPUNRGrenzwertModified(bool on) { SetPUNRBit(PUNR_GRENZWERT, on); }
  virtual void SetPUNROtherModification(bool on) { SetPUNRBit(PUNR_OTHER, on); }
  virtual bool GetPUNRPosMengeModified() { return (m_diffPUNR & PUNR_POSMENGE) != 0; }
  virtual bool GetPUNRKASMengeModified() { return (m_diffPUNR & PUNR_KASMENGE) != 0; }
  virtual bool GetPUNRGrenzwertModified() { return (m_diffPUNR & PUNR_GRENZWERT) != 0; }
  virtual bool GetPUNROtherModification() { return (m_diffPUNR & PUNR_OTHER) != 0; }
  virtual void SetPUNRModificationChecked(bool checked);
  virtual bool GetPUNRModificationChecked() { return m_diffPUNR == 0; }
  virtual bool IsPUNRDiff() { return m_diffPUNR != 0; }
  int GetDiffPUNR() const { return m_diffPUNR; }

  // ---- the one gate of item edits ---------------------------------------------------------------
  // True outside an LV; inside, the LV's answer (its lock option, the object
  // lock and the permission of the persistence layer).
  virtual bool IsModifyAllowedGroupOrPosition();

  // ---- OZ and texts (plain forms) -----------------------------------------------------------------
  virtual void SetOrdnungsZahl(const ZRString& oz);
  virtual ZRString GetOrdnungsZahl() const { return m_OZ; }
  virtual void SetKurzText(const ZRString& text);
  virtual ZRString GetKurzText() const { return m_kurzText; }
  virtual void SetLangTextAsCompressed(const ZRString& text);
  virtual ZRString GetLangTextCompressed() const { return m_langText; }
  virtual void SetInfoTextAsCompressed(const ZRString& text);
  virtual ZRString GetInfoTextCompressed() const { return m_infoText; }
  virtual void SetFiltInfoText(const ZRString& text);
  virtual ZRString GetFiltInfoText() const { return m_filtInfoText; }
  virtual void SetTextForStLB(const ZRString& text);
  virtual ZRString GetTextForStLB() const { return m_stLB; }
  virtual void SetBemerkung(const ZRString& text);
  virtual ZRString GetBemerkung() const { return m_bemerkung; }
  bool IsLangTextExisting() const { return !m_langText.IsEmpty(); }
  bool IsInfoTextExisting() const { return !m_infoText.IsEmpty(); }

  // ---- previous value ------------------------------------------------------------------------------
  virtual void SetVorwertPtr(ZRLVLeistungsItem* vorwert, int flag);
  virtual ZRLVLeistungsItem* GetVorwert() const { return m_vorwertPtr; }
  // Values come from the previous value (position flag 19 and its siblings are not 'X').
  virtual int IsVorwertReferenced() { return m_vorwertPtr != nullptr ? 1 : 0; }

  // ---- unit, key, time schedule -----------------------------------------------------------------------
  virtual ZRString GetKeyVTW() override { return {}; }
  // Own key (1), else the nearest ancestor's (0), else the default contract-currency key (0).
  virtual int GetKeyVTW(ZRString& key);
  virtual void SetKeyVTW(const ZRString&) {}
  virtual ZRUnit* GetEinheit();
  virtual void SetEinheit(ZRUnit* unit);
  ZRTimeScheduleItem* GetTsItemPtr() override;
  bool HasTsItemPtr() override { return m_tsItemPtr != nullptr; }
  virtual void SetTsItemPtr(ZRTimeScheduleItem* item);
  virtual int GetAusfNr() { return 0; }
  virtual void SetAusfNr(int) {}

  // ---- offer EKT sum, ATF ------------------------------------------------------------------------------
  virtual ZRNumber GetAngebotsEktSumme() { return {}; }
  virtual ZRNumber GetAngebotsEktSummeKAW();
  virtual void SetAngebotsEktSumme(const ZRNumber& sum);
  virtual ZRNumber GetATF() { return m_ATF; }
  virtual void SetATF(const ZRNumber& atf) { m_ATF = atf; }

  // ---- cost trees and subcontracting ---------------------------------------------------------------------
  ZRLVKostenAnsatzItem* GetRealKostenAnsatzTree() const { return m_realKostenAnsatzTree; }
  ZRLVKostenAnsatzItem* GetVirtualKostenAnsatzTree() const { return m_virtualKostenAnsatzTree; }
  // The item owns the tree from now on (a former one is deleted).
  void SetKostenAnsatzTree(ZRLVKostenAnsatzItem* root);
  virtual bool HasKASNuPosRef();
  virtual void RemoveAllVergabeAnsatzSH() {}
  virtual bool ModifyKostenundMengen() { return false; }

  // ---- navigation ------------------------------------------------------------------------------------------
  ZRLVLeistungsItem* GetNextViewItem();

  // ---- construction-kind references --------------------------------------------------------------------------
  void AddBauart(ZRPMSItem* item);
  int InsertBauart(int index, ZRPMSItem* item);
  int SetBauart(int index, ZRPMSItem* item);
  int RemoveBauart(int index);
  int RemoveBauart(ZRPMSItem* item);
  int GetNumBauarten();
  ZRPMSItem* GetBauart(int index);

  // ---- plain accessors (rule A: set and mark only on a change; rule C: store) -----------------------------------
  void SetLieferantenNr(const ZRString& v) { SetA(m_lieferantenNr, v); }
  ZRString GetLieferantenNr() const { return m_lieferantenNr; }
  void SetLieferantenName(const ZRString& v) { SetA(m_lieferantenName, v); }
  ZRString GetLieferantenName() const { return m_lieferantenName; }
  void SetLieferantenArtNr(const ZRString& v) { SetA(m_lieferantenArtNr, v); }
  ZRString GetLieferantenArtNr() const { return m_lieferantenArtNr; }
  void SetDINText(const ZRString& v) { SetA(m_dinText, v); }
  ZRString GetDINText() const { return m_dinText; }
  void SetSapWG(const ZRString& v) { SetA(m_sapWG, v); }
  ZRString GetSapWG() const { return m_sapWG; }
  void SetSapMatNr(const ZRString& v) { SetA(m_sapMatNr, v); }
  ZRString GetSapMatNr() const { return m_sapMatNr; }
  void SetBukrWerkLgort(const ZRString& v) { SetA(m_bukrWerkLgort, v); }
  ZRString GetBukrWerkLgort() const { return m_bukrWerkLgort; }
  void SetEANNr(const ZRString& v) { SetA(m_eanNr, v); }
  ZRString GetEANNr() const { return m_eanNr; }
  void SetMatNr(const ZRString& v) { SetA(m_matNr, v); }
  ZRString GetMatNr() const { return m_matNr; }
  void SetWarenGrp(const ZRString& v) { SetA(m_warenGrp, v); }
  ZRString GetWarenGrp() const { return m_warenGrp; }
  void SetMaterialBezeichnung(const ZRString& v) { SetA(m_matBezeichnung, v); }
  ZRString GetMaterialBezeichnung() const { return m_matBezeichnung; }
  void SetMaterialNummerAlt(const ZRString& v) { SetA(m_matNralt, v); }
  void SetInternNummer(const ZRString& v) { SetA(m_internNummer, v); }
  void SetMFInternNummer(const ZRString& v) { SetInternNummer(v); }
  ZRString GetInternNummer() const { return m_internNummer; }
  void SetBearbeiter(const ZRString& v) { SetA(m_bearbeiter, v); }
  ZRString GetBearbeiter() const { return m_bearbeiter; }
  void SetSourceProjektBez(const ZRString& v) { SetA(m_sourcePrjBez, v); }
  ZRString GetSourceProjektBez() const { return m_sourcePrjBez; }
  void SetSourceRegion(const ZRString& v) { SetA(m_sourceRegion, v); }
  ZRString GetSourceRegion() const { return m_sourceRegion; }
  void SetSourceEinheit(ZRUnit* unit);
  ZRUnit* GetSourceEinheit() { return m_sourceEinheitPtr.Get(); }
  void SetSourceDate(const ZRDate& v);
  ZRDate GetSourceDate() const { return m_sourceDate; }
  ZRNumber GetSourceMenge() const { return m_sourceMenge; }
  void SetAenderungsDatum(const ZRDate& v);
  ZRDate GetAenderungsDatum() const { return m_aenderung; }
  void SetAktDatum(const ZRDate& v);
  ZRDate GetAktDatum() const { return m_aktDatum; }
  void SetAbgleich(bool on);
  bool GetAbgleich() const { return m_abgleich != 0; }
  void SetFreeNumber(const ZRFormulaNumber& v);
  ZRFormulaNumber GetFreeNumber() const { return m_freeNumber; }
  void SetFreeNumberTRW(const ZRFormulaCurrencyNumber& v);
  ZRFormulaCurrencyNumber GetFreeNumberTRW() const { return m_freeNumberTRW; }
  void SetFreeString(const ZRString& v) { SetA(m_freeString, v); }
  ZRString GetFreeString() const { return m_freeString; }
  void SetImportAAF(const ZRNumber& v) { m_importAAF = v; }
  ZRNumber GetImportAAF() const { return m_importAAF; }
  void SetNumOfItemUsingPreOrder(unsigned n) { m_numOfItemUsingPreOrder = n; }
  unsigned GetNumOfItemUsingPreOrder() const { return m_numOfItemUsingPreOrder; }
  // Supplier, DIN, SAP and EAN data, then synchronisation mark and actualisation date.
  void CopyDatanorm(ZRLVLeistungsItem& source, bool onlyEmpty);

  // ---- neutral answers of the service item (the kinds override them) -------------------------------
  // The empty number.
  virtual ZRNumber GetAbweichungAAF(int, MengenTyp) { return {}; }
  virtual ZRNumber GetAbweichungEPFest(int, MengenTyp) { return {}; }
  virtual ZRNumber GetDEMenge() { return {}; }
  virtual ZRNumber GetGesamtMenge(MengenTyp) { return {}; }
  virtual ZRNumber GetAkGdV() { return {}; }
  virtual ZRNumber GetDiffBezugsmenge() { return {}; }
  virtual ZRNumber GetEktDifferenz(int, MengenTyp) { return {}; }
  virtual ZRNumber GetForderung(MengenTyp) { return {}; }
  virtual ZRNumber GetGKTMenge() { return {}; }
  virtual ZRNumber GetGesamtLVMenge() { return {}; }
  virtual ZRNumber GetGesamtVAMenge() { return {}; }
  virtual ZRNumber GetGktDifferenz(int, MengenTyp) { return {}; }
  virtual ZRNumber GetLVVAFaktor() { return {}; }
  virtual ZRNumber GetMFStundenProEinheit() { return {}; }
  virtual ZRNumber GetMehrMinder(MengenTyp) { return {}; }
  virtual ZRNumber GetMindestrechnungswert() { return {}; }
  virtual ZRNumber GetUrsEp() { return {}; }
  virtual ZRNumber GetUrsNummer() { return {}; }
  virtual ZRNumber GetUrsTOV() { return {}; }
  virtual ZRNumber GetVVMengeAngebot() { return {}; }
  virtual ZRNumber GetZuordnungsZahlWithIndex(int) { return {}; }
  // The empty currency number.
  virtual ZRCurrencyNumber GetDiscountAmt() { return {}; }
  virtual ZRCurrencyNumber GetEinheitsPreisFixed() { return {}; }
  virtual ZRCurrencyNumber GetTotalSUM() { return {}; }
  // The empty text.
  virtual ZRString GetErloesPosOrdnungsZahl() { return {}; }
  virtual ZRString GetNUPosZuordnung() { return {}; }
  virtual ZRString GetPositionsArt1Extern() { return {}; }
  virtual ZRString GetPositionsArt2Extern() { return {}; }
  virtual ZRString GetPositionsartZExtern() { return {}; }
  virtual ZRString GetShortCutofItemType() { return {}; }
  virtual ZRString GetUBNummer() { return {}; }
  virtual ZRString GetUrsHersteller() { return {}; }
  virtual ZRString GetUrsKatalogStr() { return {}; }
  virtual ZRString GetUrsNummerStr() { return {}; }
  virtual ZRString GetUrsTOVStr() { return {}; }
  virtual ZRString GetZuschlagsPosOrdnungsZahl() { return {}; }
  virtual ZRString GetZuschlagsPosOrdnungsZahlWithoutPreInfo() { return {}; }
  // Null or 0.
  virtual ZRBag<ZRString>* GetBIMObjects() { return nullptr; }
  virtual ZRLVLeistungsItem* GetBasispos() { return nullptr; }
  virtual ZRLVLeistungsItem* GetBezugPos() { return nullptr; }
  virtual ZRBag<ZRString>* GetOrCreateBIMObjectsPtr() { return nullptr; }
  virtual ZRLVLeistungsItem* GetVariantpos() { return nullptr; }
  virtual ZRLVVorwertPosItemExt* GetVorwertPosExt() { return nullptr; }
  virtual int GetZuordnungsIndex() { return 0; }
  virtual int GetZuordnungsZahl() { return 0; }
  virtual int HasEigenleistungN() { return 0; }
  virtual int HasREMenge() { return 0; }
  virtual int HasVariantpos() { return 0; }
  virtual int IsBedarfspositionMitGP() { return 0; }
  virtual int IsBedarfspositionOhneGP() { return 0; }
  virtual int IsBezugPos() { return 0; }
  virtual int IsBukrWerkLgortReferenced() { return 0; }
  virtual int IsDINTextReferenced() { return 0; }
  virtual int IsEANNrReferenced() { return 0; }
  virtual int IsErloes() { return 0; }
  virtual int IsErloesReferenz() { return 0; }
  virtual int IsGemeinkosten() { return 0; }
  virtual int IsLEMengeKostenFlag() { return 0; }
  virtual int IsLVItemUnterbeschreibung() { return 0; }
  virtual int IsLieferantenArtNrReferenced() { return 0; }
  virtual int IsLieferantenNameReferenced() { return 0; }
  virtual int IsLieferantenNrReferenced() { return 0; }
  virtual int IsMeldepflichtig() { return 0; }
  virtual int IsMengenbezug() { return 0; }
  virtual int IsNeueSeite() { return 0; }
  virtual int IsSapMatNrReferenced() { return 0; }
  virtual int IsSapWGReferenced() { return 0; }
  virtual int IsSonstigeRechnungen() { return 0; }
  virtual int IsStundenlohn() { return 0; }
  virtual int IsVariantpos() { return 0; }
  virtual int IsVertrag() { return 0; }
  virtual int IsWdhAusfBeschrPos() { return 0; }
  virtual int IsWdhPos() { return 0; }
  virtual int IsZuBearbeiten() { return 0; }
  virtual int IsZuBezuschlagen() { return 0; }
  virtual int IsZulage() { return 0; }
  virtual int IsZuschlag() { return 0; }
  virtual int IsZuschlagTypeA() { return 0; }
  virtual int IsZuschlagTypeZ() { return 0; }
  virtual int IsZuschlagsfrei() { return 0; }
  // No effect.
  virtual void AddBIMObjectsByString(const ZRString&) {}
  virtual void CalcFaktorKostenPlusZ() {}
  virtual void GetTextPositionsArtStrings(ZRSColl<ZRString>&) {}
  virtual void GetVorwertFaktorLeistungTypStrings(ZRSColl<ZRString>&) {}
  virtual void GetWdhPositionsArtStrings(ZRSColl<ZRString>&) {}
  virtual void GetZuschlagPositionsArtStrings(ZRSColl<ZRString>&) {}
  virtual void RemoveAllBIMObjects() {}
  virtual void SetAkGdV(const ZRNumber&) {}
  virtual void SetDiscountAmt(const ZRCurrencyNumber&) {}
  virtual void SetFaktor(const ZRNumber&) {}
  virtual void SetGKTMenge(const ZRNumber&) {}
  virtual void SetGesamtLVMenge(const ZRNumber&) {}
  virtual void SetGesamtVAMenge(const ZRNumber&) {}
  virtual void SetHeinzeMaxEP(const ZRNumber&) {}
  virtual void SetHeinzeMinEP(const ZRNumber&) {}
  virtual void SetHeinzeMittelEP(const ZRNumber&) {}
  virtual void SetLEMengeKostenFlag(int) {}
  virtual void SetMFSeitenwechsel(int) {}
  virtual void SetMFZulageposition(int) {}
  virtual void SetPositionsArt1(const ZRString&) {}
  virtual void SetPositionsArt2(const ZRString&) {}
  virtual void SetPositionsArt3(const ZRString&) {}
  virtual void SetSTLBID(const ZRString&) {}
  virtual void SetSTLBKennung(const ZRString&) {}
  virtual void SetSTLBText(const ZRString&) {}
  virtual void SetTextPositionsArt(const ZRString&) {}
  virtual void SetTotalSUM(const ZRCurrencyNumber&) {}
  virtual void SetUrsEp(const ZRNumber&) {}
  virtual void SetUrsHersteller(const ZRString&) {}
  virtual void SetUrsKatalogStr(const ZRString&) {}
  virtual void SetUrsNummer(const ZRNumber&) {}
  virtual void SetUrsTOV(const ZRNumber&) {}
  virtual void SetVVMengeAngebot(const ZRNumber&) {}
  virtual void SetVorwertFaktorLeistung(const ZRNumber&) {}
  virtual void SetVorwertFaktorLeistungTyp(const ZRString&) {}
  virtual void SetWdhPositionsArt(const ZRString&) {}
  virtual void SetZuordnungsZahlIndex(int) {}
  virtual void SetZuordnungsZahlWithIndex(int, const ZRNumber&) {}
  virtual void SetZuschlagPositionsArt(const ZRString&) {}
  virtual void SetZuschlagsProzentsatz(const ZRNumber&) {}

 protected:
  // Global flag id -> own index by the kind's first id; -1 outside [first, first + count).
  int FlagIndexOf(int id, int firstId) const {
    const int index = id - firstId;
    return index >= 0 && index < m_flagCount ? index : -1;
  }
  void SetA(ZRString& member, const ZRString& value) {
    if (member != value) {
      member = value;
      SetModified(1);
    }
  }
  void SetPUNRBit(int bit, bool on);
  // The service item whose construction-kind list answers (through previous values).
  ZRLVLeistungsItem* BauartSource();
  bool IsPendingSupplement();


 private:
  void InitMembers();
  void AllocateFlags(int count);

  mutable ZRLV* m_lvCache = nullptr;
  ZRFormulaNumber m_reMengeNeu;
  ZRFormulaNumber m_leMengeNeu;
  ZRNumber m_reMengeZuwachs;
  ZRNumber m_leMengeZuwachs;
  ZRNumber m_leNuMenge;
  ZRNumber m_reMengeAlt;
  ZRNumber m_leMengeAlt;
  ZRNumber m_diffEPEKT;
  ZRNumber m_diffLVMengeREMenge;
  ZRNumber m_confirmMengeNeu;
  ZRNumber m_confirmMengeAlt;
  ZRFormulaNumber m_prodLeMengeNeu;
  ZRNumber m_prodLeMengeAlt;
  ZRString m_OZ;
  ZRCurrencyNumber m_ektSummeAngebot;
  ZRNumber m_ATF{1};
  ZRString m_kurzText;
  ZRString m_langText;
  ZRString m_infoText;
  ZRString m_filtInfoText;
  ZRString m_sfBemerkung;
  char* m_flagArray = nullptr;
  int m_flagCount = 0;
  ZRFlagDefinitionTable m_flagDefinitions = nullptr;
  ZRFlagNameTable m_flagNamesExtern = nullptr;
  ZRFlagNameTable m_flagNamesIntern = nullptr;
  ZRString m_flagsDataExchange;
  ZRLVKostenAnsatzItem* m_realKostenAnsatzTree = nullptr;
  ZRLVKostenAnsatzItem* m_virtualKostenAnsatzTree = nullptr;
  ZRDbAssoc<ZRUnit> m_einheitPtr;
  ZRString m_stLB;
  ZRString m_matNr;
  ZRString m_warenGrp;
  ZRString m_matBezeichnung;
  ZRString m_matNralt;
  ZRString m_internNummer;
  ZRString m_bemerkung;
  ZRNumber m_vwFaktLeist;
  ZRString m_vwFaktLeistTyp;
  ZRString m_vwOz;
  ZRString m_vwOriginLV;
  ZRLVLeistungsItem* m_vorwertPtr = nullptr;
  ZRPtrArray<ZRPMSItem*> m_bauartArr;
  ZRString m_statusStr;
  ZRSColl<int> m_statusList;
  ZRString m_bearbeiter;
  ZRDate m_aenderung;
  ZRString m_sourcePrjBez;
  ZRNumber m_sourceMenge;
  ZRNumber m_bezugsMenge;
  ZRDate m_sourceDate;
  ZRString m_sourceRegion;
  ZRDbAssoc<ZRUnit> m_sourceEinheitPtr;
  bool m_modifiedPUNR = false;
  int m_diffPUNR = 0;
  ZRString m_lieferantenNr;
  ZRString m_lieferantenName;
  ZRString m_lieferantenArtNr;
  ZRString m_dinText;
  ZRString m_sapWG;
  ZRString m_sapMatNr;
  ZRString m_bukrWerkLgort;
  ZRString m_eanNr;
  int m_abgleich = 0;
  ZRDate m_aktDatum;
  ZRNumber m_importAAF;
  std::map<unsigned char, bool> m_evCalculated;
  unsigned m_numOfItemUsingPreOrder = 0;
  ZRTimeScheduleItem* m_tsItemPtr = nullptr;
  ZRString m_freeString;
  ZRFormulaNumber m_freeNumber;
  ZRFormulaCurrencyNumber m_freeNumberTRW;
};
