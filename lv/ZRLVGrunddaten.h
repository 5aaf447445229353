#pragma once
// ZRLVGrunddaten: the basic data of one LV. The administrative and descriptive
// values of the bill of quantities (clerk, dates, client and contractor,
// factor, business-cost percentage, VAT rate, key dates, period, expansion
// stages, OZ structures, currency, schedule options, the fields an import
// delivered) and the access to the business objects that the LV references
// (cost structure, hour structure, recipe directory, time schedule,
// previous-value LVs, GLD systems). The references themselves are the owning
// LV's; the basic data ask the LV for them by class.
//
// The LV's own row stores the basic data (member paths "m_lvGrunddaten.…",
// ExchangeLVRowColumns). The markers and labels of the import text are
// resource strings of the application, read by number.

#include <map>
#include <vector>

#include "evaluation/ZRLVSchwerpunktPosOption.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRBO.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "platform/ZRStructure.h"
#include "platform/ZRVarText.h"
#include "support/ZRArray.h"
#include "support/ZRDate.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSColl.h"
#include "support/ZRString.h"

class ZRLV;
class ZRPtrNode;

// Action fired when the invoice input method of an LV's basic data changes.
inline constexpr unsigned ACTION_OPTIONS_CHANGED = 2433;

class ZRLVGrunddaten : public ZRPrjItem {
 public:
  // Resource ids of the two markers of the import text.
  static constexpr unsigned kMarkerA = 1345;
  static constexpr unsigned kMarkerB = 1346;
  // The import/export field whose lines are kept with CR LF.
  static constexpr unsigned kMultiLineField = 21840;
  // Entries of the import/export format and value fields among them.
  static constexpr int kFormatEntries = 182;
  static constexpr int kValueFields = 75;

  ZRLVGrunddaten();
  // Copies are member-wise, but never share owned objects: the OZ structures
  // are copied, the copy starts without LV and unmodified.
  ZRLVGrunddaten(const ZRLVGrunddaten& other);
  ZRLVGrunddaten& operator=(const ZRLVGrunddaten& other);
  ~ZRLVGrunddaten() override;

  ZR_DECLARE_DYNCREATE(ZRLVGrunddaten)
  ZRModelObject* Dup() const override;

  // ---- owner ---------------------------------------------------------------------
  // The owning LV (not owned); SetLV also tells the key-position option.
  virtual ZRBO* GetBo() const;
  virtual void SetLV(ZRLV* lv);
  virtual ZRLV* GetLV() const { return m_lv; }
  // Marks the owning LV modified (when there is one), then the basic data.
  virtual void SetModified();
  using ZRPrjItem::SetModified;

  // ---- plain values (setters mark modified only on a change) -------------------
  ZRString GetBearbeiter() const { return m_bearbeiter; }
  void SetBearbeiter(const ZRString& v);
  ZRDate GetAnlageDatum() const { return m_anlageDatum; }
  void SetAnlageDatum(const ZRDate& v);
  ZRDate GetAenderung() const { return m_aenderung; }
  void SetAenderung(const ZRDate& v);
  ZRDate GetImportDatum() const { return m_importDatum; }
  void SetImportDatum(const ZRDate& v);
  ZRDate GetStichtagAlt() const { return m_stichtagAlt; }
  void SetStichtagAlt(const ZRDate& v);
  ZRDate GetStichtagNeu() const { return m_stichtagNeu; }
  void SetStichtagNeu(const ZRDate& v);
  ZRNumber GetFaktor() const { return m_faktor; }
  void SetFaktor(const ZRNumber& v);
  ZRNumber GetMehrwertsteuer() const { return m_mwst; }
  void SetMehrwertsteuer(const ZRNumber& v);
  ZRString GetAuftraggeber() const { return m_auftraggeber; }
  void SetAuftraggeber(const ZRString& v);
  ZRString GetAuftragnehmer() const { return m_auftragnehmer; }
  void SetAuftragnehmer(const ZRString& v);
  int GetKasVergabe() const { return m_kasVergabe; }
  void SetKasVergabe(int v);
  int GetPeriode() const { return m_periode; }
  void SetPeriode(int v);
  int IsKostenermittlung() const { return m_kostenermittlung; }
  void SetKostenermittlung(int v);
  int GetRechnungInputMethod() const { return m_rechnungInputMethod; }
  // A change also fires ACTION_OPTIONS_CHANGED (source: the basic data).
  void SetRechnungInputMethod(int v);

  // Time-schedule options.
  int GetTpAktuAtp() const { return m_tp[0]; }
  int GetTpAktuKtp() const { return m_tp[1]; }
  int GetTpEtp() const { return m_tp[2]; }
  int GetTpKtpEtp() const { return m_tp[3]; }
  int GetTpUmlage() const { return m_tp[4]; }
  int GetTpWaehrung() const { return m_tp[5]; }
  int GetTpNoExtAtp() const { return m_tp[6]; }
  int GetTpNoKtp() const { return m_tp[7]; }
  int GetTpPosLevel() const { return m_tp[8]; }
  void SetTpAktuAtp(int v) { SetTp(0, v); }
  void SetTpAktuKtp(int v) { SetTp(1, v); }
  void SetTpEtp(int v) { SetTp(2, v); }
  void SetTpKtpEtp(int v) { SetTp(3, v); }
  void SetTpUmlage(int v) { SetTp(4, v); }
  void SetTpWaehrung(int v) { SetTp(5, v); }
  void SetTpNoExtAtp(int v) { SetTp(6, v); }
  void SetTpNoKtp(int v) { SetTp(7, v); }
  void SetTpPosLevel(int v) { SetTp(8, v); }

  // Currency and the GLD of the second schedule (compared by object).
  ZRPersistent* GetWaehrungsPtr();
  void SetWaehrungsPtr(ZRPersistent* currency);
  ZRBO* GetTermin2GldPtr();
  void SetTermin2GldPtr(ZRBO* gld);

  // Remark (long text).
  ZRString GetBemerkung() const { return m_infoTextPtr.GetText(); }
  void SetBemerkung(const ZRString& text);

  // Schedule names: the owning LV's texts.
  ZRString GetKTPName() const;
  void SetKTPName(const ZRString& name);
  ZRString GetPTPName() const;
  void SetPTPName(const ZRString& name);

  // The options of the key-position evaluation (the object itself).
  ZRLVSchwerpunktPosOption& SPosOption() { return m_sPosOption; }
  const ZRLVSchwerpunktPosOption& SPosOption() const { return m_sPosOption; }

  // No own sort order and no import/export base data: neutral answers.
  int GetSortOrder() const { return 0; }
  void SetSortOrder(int) {}
  int GetImportExportGrunddaten(ZRString&, ZRSColl<ZRString>&) const { return 0; }
  int SetImportExportGrunddaten(const ZRString&, const ZRSColl<ZRString>&) { return 0; }

  // STLB catalogue import settings (kept while the application runs; stored
  // without comparing and without marking modified).
  bool GetStlbOptionAbgefragt() const { return m_stlbOptionAbgefragt; }
  void SetStlbOptionAbgefragt(bool v) { m_stlbOptionAbgefragt = v; }
  bool GetStlbMorePos() const { return m_stlbMorePos; }
  void SetStlbMorePos(bool v) { m_stlbMorePos = v; }
  ZRString GetStlbLastKatalog() const { return m_stlbLastKatalog; }
  void SetStlbLastKatalog(const ZRString& v) { m_stlbLastKatalog = v; }
  int GetStlbBaupreiseImport() const { return m_stlbBaupreiseImport; }
  void SetStlbBaupreiseImport(int v) { m_stlbBaupreiseImport = v; }
  ZRString GetStlbBaupreisKASStr() const { return m_stlbBaupreisKASStr; }
  void SetStlbBaupreisKASStr(const ZRString& v) { m_stlbBaupreisKASStr = v; }
  const ZRArray<ZRString>& GetStlbEpAnteileKASStr() const { return m_stlbEpAnteileKASStr; }
  void SetStlbEpAnteileKASStr(const ZRArray<ZRString>& v) { m_stlbEpAnteileKASStr = v; }
  bool GetStlbBaupreiseOptionImmer() const { return m_stlbBaupreiseOptionImmer; }
  void SetStlbBaupreiseOptionImmer(bool v) { m_stlbBaupreiseOptionImmer = v; }

  // ---- business-cost percentage ------------------------------------------------------
  // In an order LV with option 9166 = 1 and calculation mode 1: the mode-1
  // percentage; otherwise the stored one.
  ZRNumber GetProzGeschk();
  void SetProzGeschk(const ZRNumber& v);
  // The stored percentages themselves (for the persistence of the LV row).
  const ZRNumber& GetProzGeschkStored() const { return m_prozGeschk; }
  const ZRNumber& GetProzGeschkMode1() const { return m_prozGeschkMode1; }

  // ---- referenced business objects (the LV's references, by class) -----------------
  ZRBO* GetKostenstrukturPtr();
  ZRBO* GetStundenstrukturPtr();
  ZRBO* GetRezeptVerzPtr();
  ZRBO* GetTimeSchedulePtr();
  int HasKostenstruktur();
  int HasStundenstruktur();
  int HasRezeptVerz();
  // Replace the LV's reference of that class; 0 when the LV refuses.
  int SetKostenstruktur(ZRBO* bo);
  int SetStundenstruktur(ZRBO* bo);
  int SetRezept(ZRBO* bo);
  int SetTimeSchedule(ZRBO* bo);

  // Previous-value LVs (ZRSFLVComp in SF and SF component LVs, else ZRLVVorwert).
  int GetAnzVorwert();
  ZRLV* GetVorwertPtr(int index);
  int HasVorwert();
  int IsVorwertLVReferenced(ZRLV* lv);
  // Adds the LV as a reference unless it is already one; 1 when added.
  int AddVorwert(ZRLV* lv);

  // GLD systems.
  int GetAnzGldSys();
  ZRBO* GetGldSysPtr(int index);
  int HasGldSys();
  int AddGldSys(ZRBO* gld);

  // ---- expansion stages ----------------------------------------------------------------
  // Every edit keeps one status per stage in the LV's service items and is
  // refused (0, nothing changes) when the LV may not be changed.
  int GetNumAusbaustufen() const;
  ZRAusbaustufe* GetAusbaustufe(int index);
  int AddAusbaustufe(ZRAusbaustufe* stage);
  int InsertAusbaustufe(int index, ZRAusbaustufe* stage);
  int RemoveAusbaustufe(int index);
  int RemoveAusbaustufe(ZRAusbaustufe* stage);
  ZRMultipleField<ZRDbAssoc<ZRAusbaustufe, 0>>& GetAusbauArr() { return m_ausbauArr; }

  // ---- OZ structures ---------------------------------------------------------------------
  // Never null: a default structure is made on first need.
  ZRStructure* GetOZStruktPtr();
  void SetOZStrukt(ZRStructure* structure);
  int HasOZStrukt();
  // Gives the LV its default OZ structure when it has none, without marking
  // anything modified (an LV always has one); a stored reference that does not
  // resolve is kept as it is.
  void EnsureOZStrukt();
  // Never null: the REB structure "1122PPPPI" is made on first need.
  ZRStructure* GetRebOZStruktPtr();
  void SetRebOZStrukt(ZRStructure* structure);
  ZRDbAggr<ZRStructure>& GetOZStruktAssoc() { return m_ozStruktPtr; }
  ZRDbAggr<ZRStructure>& GetRebOZStruktAssoc() { return m_rebOzStruktPtr; }

  // ---- previous-value reference tree -------------------------------------------------
  // For a class that is (or derives from) ZRLVVorwert or ZRSFLVComp: the tree
  // of the LV's previous-value LVs below `node` (a new root holding `lv` when
  // node is null), down to maxLevel (0 or less: no limit); answers the root.
  // An LV met again on its own branch ends that branch. The caller owns the tree.
  static ZRPtrNode* GetBOReferenceTree(ZRLV* lv, const ZRRuntimeClass* rc, int maxLevel, ZRPtrNode* node = nullptr);
  // Appends the chain of first previous-value LVs of `lv` unless the array
  // already holds more than `count` elements.
  static void GetVorwertStructArrayForDragCopy(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int count);

  // ---- import text and import/export fields --------------------------------------------
  ZRString GetImportGrunddaten() const { return m_importExportBezeichnungPtr.GetText(); }
  void SetImportGrunddaten(const ZRString& text);
  bool HasImportText() const { return !m_importExportBezeichnungPtr.IsEmpty(); }
  // The part of the import text before marker A (the whole text without it).
  ZRString GetImportBezeichnung() const;
  // Refuses (nothing changes) a designation that holds marker A.
  void SetImportBezeichnung(const ZRString& text);
  // The 182 format entries (filled on first use).
  ZRSColl<unsigned> GetImportExportFormat();
  // The value of a field, empty when unknown.
  ZRString GetImportExportField(unsigned id) const;
  // Refuses (0, nothing changes) a value that holds the text of marker A or B
  // as the import text would hold it, which would shift the fields after it,
  // and the ids of the format's markers and labels; 1 otherwise.
  int SetImportExportField(unsigned id, const ZRString& text);
  int GetNumImportExportValues() const { return static_cast<int>(m_importExportValues.size()); }
  // Writes the fields into the import text / reads them back from it. Reading
  // stops at the first marker or label that is not where the format puts it;
  // the fields since the last marker A then keep their values.
  void SerializeImportExportFields();
  void DeSerializeImportExportFields();

  // ---- the LV row ------------------------------------------------------------------------
  // Exchanges the columns of the basic data in the LV's row (table LVBO, member
  // paths "m_lvGrunddaten.…", the LV's class id). The import text is stored as
  // it stands: the LV serializes the fields before saving and reads them back
  // after loading.
  void ExchangeLVRowColumns(ZRDataExchange& dx, ZRPersistent* lv, unsigned short lvClassId);
  ZRVarTextPtr& GetImportTextPtr() { return m_importExportBezeichnungPtr; }
  ZRVarTextPtr& GetInfoTextPtr() { return m_infoTextPtr; }

 private:
  void SetTp(int index, int value);
  // Whether the owning LV may be changed (no LV: allowed).
  bool IsChangeAllowed() const;
  // The LV's previous-value class.
  const ZRRuntimeClass* VorwertClass() const;
  ZRBO* FirstReference(const char* className);
  int CountReferences(const char* className);
  int ReplaceReference(const char* className, ZRBO* bo);
  void FillImportExportFormat();
  void CopyFrom(const ZRLVGrunddaten& other);

  ZRMultipleField<ZRDbAssoc<ZRAusbaustufe, 0>> m_ausbauArr;
  int m_kostenermittlung = 0;
  ZRLV* m_lv = nullptr;
  ZRString m_bearbeiter;
  ZRDate m_anlageDatum;
  ZRDate m_aenderung;
  ZRNumber m_faktor;
  ZRNumber m_prozGeschk;
  ZRNumber m_prozGeschkMode1;
  ZRNumber m_mwst;
  ZRString m_auftraggeber;
  ZRString m_auftragnehmer;
  ZRDate m_importDatum;
  int m_kasVergabe = 2;
  int m_tp[9] = {0, 0, 0, 0, 0, 0, 0, 2, 1};
  ZRDbAssoc<ZRBO> m_termin2GldPtr;
  ZRVarTextPtr m_importExportBezeichnungPtr;
  std::map<unsigned, ZRString> m_importExportValues;
  ZRDate m_stichtagAlt;
  ZRDate m_stichtagNeu;
  int m_periode = 0;
  ZRVarTextPtr m_infoTextPtr;
  ZRDbAggr<ZRStructure> m_ozStruktPtr;
  ZRDbAggr<ZRStructure> m_rebOzStruktPtr;
  ZRDbAssoc<ZRPersistent> m_waehrungPtr;
  ZRSColl<unsigned> m_importExportFormat;
  ZRLVSchwerpunktPosOption m_sPosOption;
  bool m_stlbOptionAbgefragt = false;
  bool m_stlbMorePos = false;
  ZRString m_stlbLastKatalog;
  int m_stlbBaupreiseImport = 1;
  ZRString m_stlbBaupreisKASStr;
  ZRArray<ZRString> m_stlbEpAnteileKASStr;
  bool m_stlbBaupreiseOptionImmer = true;
  int m_rechnungInputMethod = 0;
};
