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

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "items/ZRLVExBoZuordnung.h"
#include "items/ZRLVItem.h"
#include "platform/ZRMasterData.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRBag.h"
#include "support/ZRPackedDate.h"
#include "support/ZRSColl.h"
#include "support/ZRSparsePart.h"
#include "support/ZRSparseString.h"

class ZRLVKostenAnsatzItem;
class ZRRezept;
class ZRStundenart;
class ZRLVNachtragItem;
class ZRLVPosItem;
class ZRPMSItem;
class ZRAnspruchsart;
class ZRLVVorwertPosItemExt;
class ZRLVSpur;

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
  // The LV kept by GetLv (null while none is kept).
  ZRLV* GetLVCache() const { return m_lvCache; }

  // ---- flags (index into the item's own array) -------------------------------------
  virtual void InitializeFlagArray();
  virtual const char* GetFlagArray() const { return m_flagArray; }
  // Copies the text without checks when its length equals the array's; else false.
  virtual bool SetFlagArray(const ZRString& text);
  // 0 and 1 stand for '0' and '1'. 0 (nothing changes) for a character the flag
  // does not allow; 1 otherwise, marking the item only when the flag changed.
  virtual int SetFlag(int index, int value);
  // A flag that records what the stored data already holds (such as whether
  // the long text carries a complement, found out on reading): set like
  // SetFlag, without marking the item or its LV modified.
  void SetDeterminedFlag(int index, char c);
  // '0' gives 0, '1' gives 1, any other the character; 0xFF for no such flag.
  virtual int GetFlag(int index) const;
  virtual bool IsValidFlagState(int /*index*/, ZRLV* /*lv*/) const { return true; }
  // "F" for '0', "T" for '1', else the external name of the character.
  virtual ZRString GetFlagExtern(int index) const;
  virtual int IsSetFlagAllowed(int /*index*/) { return IsModifyAllowedGroupOrPosition() ? 1 : 0; }
  // The internal codes (internal non-zero) or external names of the allowed characters.
  void GetAllFlagDescriptions(int index, ZRSColl<ZRString>& list, int internal) const;
  int GetNumFlags() const { return FlagCount(); }
  // The flag's definition string (null for no such index).
  const char* GetFlagDefinition(int index) const;
  // The external name (or internal code) of a character of a flag; "" when not allowed.
  ZRString GetFlagName(int index, char c, bool internal) const;

  // ---- mark string --------------------------------------------------------------------
  virtual ZRString GetKennzeichenString();
  // The character of the flag at an index as the mark string shows it.
  virtual char MarkFlagChar(int index) const { return m_flagArray[index]; }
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
  const ZRSColl<int>& GetStatusList() const { return m_lists->statusList; }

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
  // The text getters follow a previous-value reference for an empty own text
  // (see the block "table LVLEIST and texts").
  virtual ZRString GetKurzText() const;
  virtual void SetLangTextAsCompressed(const ZRString& text);
  ZRString GetLangTextCompressed() const;
  virtual void SetInfoTextAsCompressed(const ZRString& text);
  ZRString GetInfoTextCompressed() const;
  virtual void SetFiltInfoText(const ZRString& text);
  virtual ZRString GetFiltInfoText() const;
  virtual void SetTextForStLB(const ZRString& text);
  virtual ZRString GetTextForStLB() const { return GetSupply().m_stLB; }
  virtual void SetBemerkung(const ZRString& text);
  virtual ZRString GetBemerkung() const;
  bool IsLangTextExisting() const { return !m_langText.IsEmpty(); }
  bool IsInfoTextExisting() const { return !m_infoText.IsEmpty(); }

  // ---- previous value ------------------------------------------------------------------------------
  virtual void SetVorwertPtr(ZRLVLeistungsItem* vorwert, int flag);
  // The previous value: the position held, else the one its key names (the
  // trees of the LV's previous-value LVs are read first, so that a position
  // of an LV read again is found in its tree). None when the position is
  // deleted or its row is gone; such a link is told once and keeps its key.
  virtual ZRLVLeistungsItem* GetVorwert() const;
  // Values come from the previous value (position flag 19 and its siblings are not 'X').
  virtual int IsVorwertReferenced() { return GetVorwert() != nullptr ? 1 : 0; }
  // The previous value held went (its LV read again, let go of, or the
  // deletion saved), or was found again by its key: what the item built
  // over it goes, or is built anew (position items: the mirror of the
  // component). Nothing here.
  virtual void VorwertGone() {}
  virtual void VorwertFoundAgain() {}
  // A previous value is named by its key but none is held (it is gone, or
  // not looked up yet).
  bool HasVorwertKeyOnly() const { return !m_rareRefs->vorwert && korvel::pid::IsValid(m_rareRefs->vorwertRefId); }

  // ---- unit, key, time schedule -----------------------------------------------------------------------
  virtual ZRString GetKeyVTW() override { return {}; }
  // Own key (1), else the nearest ancestor's (0), else the default contract-currency key (0).
  virtual int GetKeyVTW(ZRString& key);
  virtual void SetKeyVTW(const ZRString&) {}
  virtual ZRUnit* GetEinheit();
  virtual void SetEinheit(ZRUnit* unit);
  // The id of the unit the row names, without loading the unit.
  const ZRPObjId& GetEinheitId() const { return m_einheitPtr.GetObjId(); }
  // The unit the row names is no row of the project: the item has no unit,
  // and its row keeps the stored id until a unit is set.
  void KeepUnresolvedEinheit();
  ZRTimeScheduleItem* GetTsItemPtr() override;
  bool HasTsItemPtr() override { return m_rareRefs->tsItem != nullptr; }
  virtual void SetTsItemPtr(ZRTimeScheduleItem* item);
  virtual int GetAusfNr() { return 0; }
  virtual void SetAusfNr(int) {}

  // ---- offer EKT sum, ATF ------------------------------------------------------------------------------
  // The stored offer EKT sum as it was set (the number part; the setter keeps
  // it in the calculation currency), empty when none is stored.
  virtual ZRNumber GetAngebotsEktSumme();
  virtual ZRNumber GetAngebotsEktSummeKAW();
  virtual void SetAngebotsEktSumme(const ZRNumber& sum);
  virtual ZRNumber GetATF() { return m_ATF; }
  virtual void SetATF(const ZRNumber& atf) { m_ATF = atf; }

  // ---- cost trees and subcontracting ---------------------------------------------------------------------
  ZRLVKostenAnsatzItem* GetRealKostenAnsatzTree() const { return m_realKostenAnsatzTree; }
  ZRLVKostenAnsatzItem* GetVirtualKostenAnsatzTree() const { return m_virtualKostenAnsatzTree; }
  // The item owns the tree from now on (a former one is deleted).
  void SetKostenAnsatzTree(ZRLVKostenAnsatzItem* root);
  // Lets go of the real cost tree without dropping it and answers it (null
  // when none): the caller hands it to another item.
  ZRLVKostenAnsatzItem* ReleaseKostenAnsatzTree();

  // The tree the item stands for: a computed one for surcharge positions,
  // items with children (other than text positions) and items that take their
  // values from a previous value, else the stored one. A tree computed with
  // `keep` belongs to the item (the next kept computation replaces it); one
  // computed without belongs to the caller (DeleteKostenansatzTree).
  virtual ZRLVKostenAnsatzItem* GetKostenAnsatzTree(int index, MengenTyp qt, bool keep);
  // The same with lines for quantities that carry no costs (always kept).
  virtual ZRLVKostenAnsatzItem* GetKostenMengenAnsatzTree(int index, MengenTyp qt, ZRLV* lv);
  virtual ZRLVKostenAnsatzItem* CreateKostenAnsatzTreeOfChilds(int index, MengenTyp qt, bool keep, ZRLV* lv);
  virtual ZRLVKostenAnsatzItem* CreateVorwertKostenAnsatzTree(int index, MengenTyp qt, bool keep, ZRLV* lv);
  virtual ZRLVKostenAnsatzItem* CreateKostenMengenAnsatzTreeOfChilds(int index, MengenTyp qt, ZRLV* lv);
  virtual ZRLVKostenAnsatzItem* CreateVorwertKostenMengenAnsatzTree(int index, MengenTyp qt, ZRLV* lv);
  // A new tree of main lines and sub lines from costs per cost-type key, rates
  // from the quantities per key (`lv` gives the award factors, else the item's LV).
  // Null (nothing built) for missing or empty costs.
  virtual ZRLVKostenAnsatzItem* CreateKostenAnsatzTreeFromCosts(ZRLVKostenTable* costs, ZRLVKostenTable* quantities,
                                                                ZRLVLeistungsItem* source, bool keep, ZRLV* lv);
  ZRLVKostenAnsatzItem* CreateKostenMengenAnsatzTreeFromCosts(ZRLVKostenTable* costs, ZRLVKostenTable* quantities,
                                                              ZRLVLeistungsItem* source, bool keep, ZRLV* lv);
  // A new two-level copy of the tree in the order of the cost structure,
  // owned by the caller; null without tree or cost structure.
  virtual ZRLVKostenAnsatzItem* GetSortedKostenAnsatzTree(int index, MengenTyp qt);
  // The tree reordered in place with every line directly under the root.
  virtual ZRLVKostenAnsatzItem* GetSortedAuftragsKostenAnsatzTree(int index, MengenTyp qt);
  // Deletes a line with its subtree. A stored line leaves through the LV, whose
  // next save removes its row; a root leaves its item, which then has no tree.
  void DeleteKostenansatzTree(ZRLVKostenAnsatzItem* line);
  // Deletes the line and every ancestor it leaves without children, the root included.
  void DeleteKostenansatzItemWithParents(ZRLVKostenAnsatzItem* line);
  // The first stored line of the cost type on the first two levels.
  virtual ZRLVKostenAnsatzItem* GetKostenansatzForKAS(ZRKostenart* kostenart);
  virtual bool HasKostenansatz(ZRKostenart* kostenart) { return GetKostenansatzForKAS(kostenart) != nullptr; }
  // The line of main and sub cost type, made where missing (the root for main
  // equal to sub in an LV whose trees are flat).
  virtual ZRLVKostenAnsatzItem* GenerateKostenansatz(ZRKostenart* main, ZRKostenart* sub);
  virtual void GenerateKostenansatz(ZRLVKostenAnsatzItem*& main, ZRLVKostenAnsatzItem*& sub, const ZRString& kas,
                                    int first, int mainOnly);

  // Replaces a cost type (byCostType) or an hour type on the lines of the
  // first two levels of the stored tree; positions and internal positions only.
  void ElementeErsetzen(ZRKostenart* oldElement, ZRKostenart* newElement, int byCostType);
  // The external business object the previous value comes from, or null.
  class ZRLVExBoZuordnung* GetExBoZuordnung() const { return m_exBoZuordnung.get(); }
  // Replaces the record by one of the three names and no project.
  void CreateExBoZuordnung(const ZRString& dbName, const ZRString& projName, const ZRString& boName);
  // The same with the LV's database, project and name (empty names without LV).
  void CreateExBoZuordnung(ZRLV* lv);

  // ---- line edits through the item ---------------------------------------------------------------
  // An item with children (other than text positions) or with a referenced
  // previous value keeps its lines as they are.
  virtual ZRRezept* KASItemGetRezept(ZRLVKostenAnsatzItem* line);
  virtual ZRKostenart* KASItemGetKostenArt(ZRLVKostenAnsatzItem* line);
  virtual ZRStundenart* KASItemGetBAS(ZRLVKostenAnsatzItem* line);
  virtual ZRUnit* KASItemGetEinheit(ZRLVKostenAnsatzItem* line);
  virtual ZRNumber KASItemGetBedarfProEinheit(ZRLVKostenAnsatzItem* line);
  virtual ZRNumber KASItemGetFaktor(ZRLVKostenAnsatzItem* line);
  virtual unsigned char KASItemGetFaktorType(ZRLVKostenAnsatzItem* line);
  virtual ZRNumber KASItemGetVergabeFaktorAngebot(ZRLVKostenAnsatzItem* line);
  virtual ZRNumber KASItemGetVergabeFaktorAuftrag(ZRLVKostenAnsatzItem* line);
  virtual ZRExtendedNumber KASItemGetWert(ZRLVKostenAnsatzItem* line);
  virtual ZRString KASItemGetKAS(ZRLVKostenAnsatzItem* line);
  virtual ZRString KASItemGetBezeichnung(ZRLVKostenAnsatzItem* line);
  virtual ZRCurrencyNumber KASItemGetAnsatz(ZRLVKostenAnsatzItem* line);
  virtual ZRCurrencyNumber KASItemGetGrenzwertDerVergabe(ZRLVKostenAnsatzItem* line);
  virtual ZRCurrencyNumber KASItemGetVergabe(ZRLVKostenAnsatzItem* line);
  virtual void KASItemSetRezept(ZRLVKostenAnsatzItem* line, ZRRezept* rezept);
  virtual void KASItemSetBAS(ZRLVKostenAnsatzItem* line, ZRStundenart* bas);
  virtual void KASItemSetBedarfProEinheit(ZRLVKostenAnsatzItem* line, const ZRFormulaNumber& value);
  virtual void KASItemSetBedarfProEinheit(ZRLVKostenAnsatzItem* line, const ZRNumber& value);
  virtual void KASItemSetFaktor(ZRLVKostenAnsatzItem* line, const ZRFormulaNumber& value);
  virtual void KASItemSetFaktor(ZRLVKostenAnsatzItem* line, const ZRNumber& value);
  virtual void KASItemSetFaktorType(ZRLVKostenAnsatzItem* line, unsigned char code);
  // The award values may be set on any line, also of a locked item.
  virtual void KASItemSetGrenzwertDerVergabe(ZRLVKostenAnsatzItem* line, const ZRFormulaCurrencyNumber& value);
  virtual void KASItemSetGrenzwertDerVergabe(ZRLVKostenAnsatzItem* line, const ZRCurrencyNumber& value);
  virtual void KASItemSetVergabe(ZRLVKostenAnsatzItem* line, const ZRFormulaCurrencyNumber& value);
  virtual void KASItemSetVergabe(ZRLVKostenAnsatzItem* line, const ZRCurrencyNumber& value);
  // Each answers the line changed or made (null when refused).
  virtual ZRLVKostenAnsatzItem* KASItemSetKostenArt(ZRLVKostenAnsatzItem* line, ZRKostenart* kostenart);
  virtual ZRLVKostenAnsatzItem* KASItemSetMenge(ZRLVKostenAnsatzItem* line, const ZRFormulaNumber& value);
  virtual ZRLVKostenAnsatzItem* KASItemSetMenge(ZRLVKostenAnsatzItem* line, const ZRNumber& value);
  virtual ZRLVKostenAnsatzItem* KASItemSetAnsatz(ZRLVKostenAnsatzItem* line, const ZRFormulaCurrencyNumber& value,
                                                 int asWage);
  virtual ZRLVKostenAnsatzItem* KASItemSetAnsatz(ZRLVKostenAnsatzItem* line, const ZRCurrencyNumber& value);
  virtual ZRLVKostenAnsatzItem* KASItemSetKAS(ZRLVKostenAnsatzItem* line, const ZRString& kas);
  virtual int KASItemCanEdit(ZRLVKostenAnsatzItem* line);
  // ---- derived prices and factors -------------------------------------------------------------
  // The EKT sum; a position item multiplies it by its calculation quantity (status 8).
  virtual ZRExtendedNumber GetEKTGesamtSum(int index, MengenTyp qt);
  virtual ZRExtendedNumber GetEKTGesamtSum(int index, MengenTyp qt, ZRGLDItem*) { return GetEKTGesamtSum(index, qt); }
  // Neutral answers of the kinds that hold these values.
  virtual ZRFormulaNumber GetFaktor() const { return {}; }
  virtual ZRNumber GetGesamtPreisVariantPosVV() { return {}; }
  virtual ZRNumber GetZuschlagsGesamtFaktor(long, int) { return {}; }
  virtual ZRFormulaCurrencyNumber GetEinheitsPreisFixed(unsigned char) { return {}; }
  virtual ZRCurrencyNumber GetHeinzeMittelEP() { return {}; }
  virtual ZRCurrencyNumber GetGesamtPreisVariantPosVTW(int, MengenTyp) { return {}; }
  virtual void SetEinheitsPreisFixed(const ZRFormulaCurrencyNumber&, const ZRString&) {}
  virtual void SetEinheitsPreisFixed(const ZRFormulaCurrencyNumber&, unsigned char, const ZRString&) {}
  virtual ZRExtendedNumber GetGesamtPreisOhneAAF(int, MengenTyp) { return ZRExtendedNumber(ZRNumber(0)); }
  virtual ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int, MengenTyp) { return ZRCurrencyNumber(ZRNumber(0), ZRString()); }
  virtual ZRExtendedNumber CalcFaktor(ZRLVLeistungsItem*, unsigned char, int) { return ZRExtendedNumber(ZRNumber(1)); }
  virtual ZRString GetLEMengeKostenFlag() { return ZRString(" "); }
  // EKT total / reference quantity; empty for a reference quantity that is empty or 0.
  virtual ZRNumber GetKennwert();
  // Hours per unit of a cost type (the LV's quantity type; the breakdown item is not used).
  using ZRLVItem::GetStundenProEinheit;
  virtual ZRNumber GetStundenProEinheit(ZRKostenart* kostenart, ZRGLDItem* gld);
  // Hours per unit over the hour cost types of the LV's cost structure.
  virtual ZRNumber GetGesamtStundenProEinheit();
  // Quantity times the costs of the hour cost types (wages) or of the others.
  virtual ZRNumber GetLohnkosten();
  virtual ZRNumber GetSonstigeHKOA();
  // The unit price in contract currency times the AAF factor of the calc item,
  // rounded as a unit price by positions and as a total by groups.
  virtual ZRCurrencyNumber GetEinheitsPreisInclAAFVTW(int index, MengenTyp qt);
  // The total price less the total without AAF (contract currency); empty when equal.
  virtual ZRCurrencyNumber GetGesamtPreisAnteilAAFVTW(int index, MengenTyp qt);
  // The LV's allocation of the cost type; empty for surcharge-free and hourly-wage items.
  virtual ZRNumber GetCurrentZuschlag(ZRKostenart* kostenart, const ZRString& text, int flag);
  // The variant's unit price less the own; empty for an equal price.
  virtual ZRNumber GetDiffEinheitsPreisVariantPosLV();
  // Multiplies in the factors of the position and group ancestors.
  virtual void GetGesamtAAF(ZRNumber& inOut);
  // The import AAF times those of the ancestors up to the LV root.
  virtual ZRNumber GetTotalImportAAF();
  virtual ZRNumber GetFaktorKostenPlusZ(MengenTyp qt);
  virtual ZRNumber GetKostenPlusZ(int index, MengenTyp qt);
  // The price phase of the recalculation: total prices of positions per mode.
  virtual void ActualizeGesamtPreiseForPositions(ZRLVCalculations* calc, ZRGLDItem* gld, int lvKind, int,
                                                 MengenTyp qt);

  // The links of subcontractor positions that take this item as their source
  // (not owned; the subcontractor LV keeps their rows).
  virtual void AddZuordnung(class ZRLVNuPosItemZuordnung* link);
  virtual void RemoveZuordnung(class ZRLVNuPosItemZuordnung* link);
  virtual void GetZuordnungsArray(ZRPtrArray<class ZRLVNuPosItemZuordnung*>& links, ZRLVItem* item, ZRLV* lv);
  virtual bool HasKASNuPosRef();
  // The cache of award approaches of the subcontractor items: one key's
  // entry, or every entry (nothing in other items).
  virtual void RemoveFromVergabeAnsatzSH(const class ZRVergabeAnsatzKey& /*key*/) {}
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
  void SetLieferantenNr(const ZRString& v) { SetSupplyText(&SupplyTexts::m_lieferantenNr, v); }
  virtual ZRString GetLieferantenNr() const { return GetSupply().m_lieferantenNr; }
  void SetLieferantenName(const ZRString& v) { SetSupplyText(&SupplyTexts::m_lieferantenName, v); }
  virtual ZRString GetLieferantenName() const { return GetSupply().m_lieferantenName; }
  void SetLieferantenArtNr(const ZRString& v) { SetSupplyText(&SupplyTexts::m_lieferantenArtNr, v); }
  virtual ZRString GetLieferantenArtNr() const { return GetSupply().m_lieferantenArtNr; }
  void SetDINText(const ZRString& v) { SetSupplyText(&SupplyTexts::m_dinText, v); }
  virtual ZRString GetDINText() const { return GetSupply().m_dinText; }
  void SetSapWG(const ZRString& v) { SetSupplyText(&SupplyTexts::m_sapWG, v); }
  virtual ZRString GetSapWG() const { return GetSupply().m_sapWG; }
  void SetSapMatNr(const ZRString& v) { SetSupplyText(&SupplyTexts::m_sapMatNr, v); }
  virtual ZRString GetSapMatNr() const { return GetSupply().m_sapMatNr; }
  void SetBukrWerkLgort(const ZRString& v) { SetSupplyText(&SupplyTexts::m_bukrWerkLgort, v); }
  virtual ZRString GetBukrWerkLgort() const { return GetSupply().m_bukrWerkLgort; }
  void SetEANNr(const ZRString& v) { SetSupplyText(&SupplyTexts::m_eanNr, v); }
  virtual ZRString GetEANNr() const { return GetSupply().m_eanNr; }
  void SetMatNr(const ZRString& v) { SetSupplyText(&SupplyTexts::m_matNr, v); }
  ZRString GetMatNr() const { return GetSupply().m_matNr; }
  void SetWarenGrp(const ZRString& v) { SetSupplyText(&SupplyTexts::m_warenGrp, v); }
  ZRString GetWarenGrp() const { return GetSupply().m_warenGrp; }
  void SetMaterialBezeichnung(const ZRString& v) { SetSupplyText(&SupplyTexts::m_matBezeichnung, v); }
  ZRString GetMaterialBezeichnung() const { return GetSupply().m_matBezeichnung; }
  void SetMaterialNummerAlt(const ZRString& v) { SetSupplyText(&SupplyTexts::m_matNralt, v); }
  ZRString GetMaterialNummerAlt() const { return GetSupply().m_matNralt; }
  void SetInternNummer(const ZRString& v) { SetA(m_internNummer, v); }
  void SetMFInternNummer(const ZRString& v) { SetInternNummer(v); }
  ZRString GetInternNummer() const { return m_internNummer; }
  void SetBearbeiter(const ZRString& v) { SetA(m_bearbeiter, v); }
  ZRString GetBearbeiter() const { return m_bearbeiter; }
  void SetSourceProjektBez(const ZRString& v) { SetSupplyText(&SupplyTexts::m_sourcePrjBez, v); }
  ZRString GetSourceProjektBez() const { return GetSupply().m_sourcePrjBez; }
  void SetSourceRegion(const ZRString& v) { SetSupplyText(&SupplyTexts::m_sourceRegion, v); }
  ZRString GetSourceRegion() const { return GetSupply().m_sourceRegion; }
  void SetSourceEinheit(ZRUnit* unit);
  ZRUnit* GetSourceEinheit() { return m_sourceEinheit ? m_sourceEinheit->Get() : nullptr; }
  void SetSourceDate(const ZRDate& v);
  ZRDate GetSourceDate() const { return m_sourceDate; }
  ZRNumber GetSourceMenge() const { return m_rare->sourceMenge; }
  void SetAenderungsDatum(const ZRDate& v);
  ZRDate GetAenderungsDatum() const { return m_aenderung; }
  virtual void SetAktDatum(const ZRDate& v);
  virtual ZRDate GetAktDatum() const { return m_aktDatum; }
  virtual void SetAbgleich(bool on);
  virtual bool GetAbgleich() const { return m_abgleich != 0; }
  void SetFreeNumber(const ZRFormulaNumber& v);
  ZRFormulaNumber GetFreeNumber() const { return m_rare->freeNumber; }
  void SetFreeNumberTRW(const ZRFormulaCurrencyNumber& v);
  ZRFormulaCurrencyNumber GetFreeNumberTRW() const { return m_rare->freeNumberTRW; }
  // A position also takes its BIM ids from the text (with the profile switch on).
  void SetFreeString(const ZRString& v) {
    SetA(m_freeString, v);
    InitializeBIMObjectsByString(v);
  }
  ZRString GetFreeString() const { return m_freeString; }
  void SetImportAAF(const ZRNumber& v) { m_rare.Assign(&RareValues::importAAF, v); }
  ZRNumber GetImportAAF() const { return m_rare->importAAF; }
  void SetNumOfItemUsingPreOrder(unsigned n) { m_numOfItemUsingPreOrder = n; }
  unsigned GetNumOfItemUsingPreOrder() const { return m_numOfItemUsingPreOrder; }
  // Supplier, DIN, SAP and EAN data, then synchronisation mark and actualisation date.
  void CopyDatanorm(ZRLVLeistungsItem& source, bool onlyEmpty = true);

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
  // The quantity of the type weighted with the LV-VA factor; the total LV-VA
  // factor of an internal position up to its position (empty until the kinds
  // keep them).
  virtual ZRNumber GetLVVAFaktorMenge(unsigned char /*qt*/) { return {}; }
  virtual ZRNumber GetGesamtLVVAFaktor() { return {}; }
  // The fixed unit price and the unit price with AAF in the contract currency
  // (of the LV's quantity type), as the multi-edit of cost lines shows them:
  // the item's own, an internal position's those of its position.
  virtual ZRFormulaCurrencyNumber GetMFEinheitsPreisFixed();
  virtual ZRCurrencyNumber GetMFEinheitsPreisInclAAFVTW();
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
  // Groups gather the BIM objects of their children (only those in the
  // filter when filteredOnly is set); nothing for kinds that keep none.
  virtual void AccumulateBIMObjectsOfChildren(int /*filteredOnly*/) {}
  virtual ZRLVLeistungsItem* GetVariantpos() { return nullptr; }
  // Sets the variant of a base position (null unlinks it); no variants until priced positions.
  virtual void SetVariantpos(ZRLVLeistungsItem*, int) {}
  // Adds the surcharge positions that apply to the item in the given modes; none here.
  // -1: the item is no surcharge position and lists none.
  virtual int GetZuschlagsPos(ZRPtrArray<ZRLVLeistungsItem*>&, long, bool, ZRNumber*, int) { return -1; }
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

  // --- multi-edit ---
  // The application applies one field's value to many items through these:
  // a check tells whether the item takes the field (1) or not (0), a setter
  // applies the value through the ordinary setter (so its rules and the edit
  // gate hold) and, where marked, registers the item in the LV's multi-edit
  // set, a getter answers the item's value. Setters never call their checks.
  int CheckMFLVMenge(ZRFormulaNumber value);
  int CheckMFLVMenge(ZRNumber value) { return CheckMFLVMenge(ZRFormulaNumber(value)); }
  void SetMFLVMenge(ZRFormulaNumber value);
  void SetMFLVMenge(ZRNumber value) { SetMFLVMenge(ZRFormulaNumber(value)); }
  int CheckMFVAMenge(ZRFormulaNumber value);
  void SetMFVAMenge(ZRFormulaNumber value);
  void SetMFVAMenge(ZRNumber value);
  int CheckMFReMenge(ZRFormulaNumber value);
  int CheckMFReMenge(ZRNumber value) { return CheckMFReMenge(ZRFormulaNumber(value)); }
  void SetMFReMenge(ZRFormulaNumber value);
  void SetMFReMenge(ZRNumber value) { SetMFReMenge(ZRFormulaNumber(value)); }
  int CheckMFLeMenge(ZRFormulaNumber value);
  int CheckMFLeMenge(ZRNumber value) { return CheckMFLeMenge(ZRFormulaNumber(value)); }
  void SetMFLeMenge(ZRFormulaNumber value);
  void SetMFLeMenge(ZRNumber value) { SetMFLeMenge(ZRFormulaNumber(value)); }
  ZRNumber GetMFDEMenge();
  int CheckMFFaktor(ZRFormulaNumber value);
  int CheckMFFaktor(ZRNumber value) { return CheckMFFaktor(ZRFormulaNumber(value)); }
  void SetMFFaktor(ZRFormulaNumber value);
  void SetMFFaktor(ZRNumber value) { SetMFFaktor(ZRFormulaNumber(value)); }
  void SetMFEinheit(ZRModelObject* unit);
  int CheckMFEinheit();
  ZRModelObject* GetMFEinheit();
  void SetMFVorwert(ZRModelObject* position);
  int CheckMFVorwert();
  ZRModelObject* GetMFVorwert();
  ZRString GetMFVorwertLv();
  ZRString GetMFVorwertOz();
  void SetMFVorwertGesamtmenge(ZRFormulaNumber) {}
  ZRFormulaNumber GetMFVorwertGesamtmenge() { return GetVorwertGesamtmenge(); }
  void SetMFProcess(ZRModelObject* task);
  int CheckMFProcess();
  void SetMFGliederungsschluessel(ZRModelObject* gldItem);
  int CheckMFGliederungsschluessel();
  void SetMFOrdnungsZahl(ZRString text);
  int CheckMFOrdnungsZahl(ZRString text);
  void SetMFKurzText(ZRString text) { SetKurzText(text); }
  void SetMFLangText(ZRString text) { SetLangTextAsCompressed(text); }
  ZRString GetMFLangText();
  void SetMFInfoText(ZRString text) { SetInfoTextAsCompressed(text); }
  ZRString GetMFInfoText() { return GetInfoTextCompressed(); }
  void SetMFFiltInfoText(ZRString text) { SetFiltInfoText(text); }
  void SetMFDINText(ZRString text) { SetDINText(text); }
  int CheckMFDINText() { return 1; }
  ZRString GetMFDINText() { return GetDINText(); }
  void SetMFLieferantenNr(ZRString v) { SetLieferantenNr(v); }
  void SetMFLieferantenName(ZRString v) { SetLieferantenName(v); }
  void SetMFLieferantenArtNr(ZRString v) { SetLieferantenArtNr(v); }
  int CheckMFLieferantenNr() { return 1; }
  int CheckMFLieferantenName() { return 1; }
  int CheckMFLieferantenArtNr() { return 1; }
  ZRString GetMFLieferantenNr() { return GetLieferantenNr(); }
  ZRString GetMFLieferantenName() { return GetLieferantenName(); }
  ZRString GetMFLieferantenArtNr() { return GetLieferantenArtNr(); }
  void SetMFSapWG(ZRString v) { SetSapWG(v); }
  void SetMFSapMatNr(ZRString v) { SetSapMatNr(v); }
  void SetMFBukrWerkLgort(ZRString v) { SetBukrWerkLgort(v); }
  void SetMFEANNr(ZRString v) { SetEANNr(v); }
  int CheckMFSapWG() { return 1; }
  int CheckMFSapMatNr() { return 1; }
  int CheckMFBukrWerkLgort() { return 1; }
  int CheckMFEANNr() { return 1; }
  ZRString GetMFSapWG() { return GetSapWG(); }
  ZRString GetMFSapMatNr() { return GetSapMatNr(); }
  ZRString GetMFBukrWerkLgort() { return GetBukrWerkLgort(); }
  ZRString GetMFEANNr() { return GetEANNr(); }
  void SetMFWarenGrp(ZRString v) { SetWarenGrp(v); }
  void SetMFMatNr(ZRString v) { SetMatNr(v); }
  void SetMFFreeString(ZRString v) { SetFreeString(v); }
  void SetMFFreeNumber(ZRFormulaNumber v) { SetFreeNumber(v); }
  void SetMFFreeNumberTRW(ZRFormulaCurrencyNumber v) { SetFreeNumberTRW(v); }
  ZRString GetMFFreeString() { return GetFreeString(); }
  ZRFormulaNumber GetMFFreeNumber() { return GetFreeNumber(); }
  ZRFormulaCurrencyNumber GetMFFreeNumberTRW() { return GetFreeNumberTRW(); }
  void SetMFAbgleich(bool on) { SetAbgleich(on); }
  int CheckMFAbgleich() { return 1; }
  int GetMFAbgleich() { return GetAbgleich() ? 1 : 0; }
  void SetMFAktDatum(ZRDate date) { SetAktDatum(date); }
  int CheckMFAktDatum() { return 1; }
  ZRDate GetMFAktDatum() { return GetAktDatum(); }
  void SetMFLeitposition(bool on);
  int CheckMFLeitposition() { return IsLVItemPosition() ? 1 : 0; }
  void SetMFEPAufgliederung(bool on);
  int CheckMFEPAufgliederung() { return IsLVItemPosition() ? 1 : 0; }
  void SetMFFreieMenge(bool on);
  int CheckMFFreieMenge() { return IsLVItemPosition() ? 1 : 0; }
  void SetMFSonstigeRechnungen(bool on);
  int CheckMFSonstigeRechnungen() { return IsLVItemPosition() ? 1 : 0; }
  void SetMFPositionEntfaellt(bool on);
  int CheckMFPositionEntfaellt() { return IsLVItemPosition() || IsLVItemInternPosition() ? 1 : 0; }
  void SetMFZuschlagsfrei(bool on);
  int CheckMFZuschlagsfrei();
  void SetMFMengenbezug(bool on);
  int CheckMFMengenbezug() { return IsLVItemInternPosition() ? 1 : 0; }
  void SetMFZuBearbeiten(bool on);
  int CheckMFZuBearbeiten();
  int CheckMFSeitenwechsel();
  int CheckMFZulageposition() { return IsLVItemPosition() || IsLVItemInternPosition() ? 1 : 0; }
  virtual void SetMFZwischensumme(const ZRString&) {}
  int CheckMFZwischensumme() { return IsLVItemPosition() || IsLVItemGroup() ? 1 : 0; }
  virtual void SetMFUrsHersteller(const ZRString&) {}
  virtual void SetMFUrsNummer(const ZRString&) {}
  virtual void SetMFUrsTOV(const ZRString&) {}
  void SetMFZuschlagsProzentsatz(ZRFormulaNumber value);
  int CheckMFZuschlagsProzentsatz() { return IsZuschlag() ? 1 : 0; }
  ZRNumber GetMFZuschlagsProzentsatz() { return GetZuschlagsProzentsatz(); }
  void SetMFEinheitsPreisFixed(ZRFormulaCurrencyNumber value);
  void SetMFEinheitsPreisFixed(ZRCurrencyNumber value) { SetMFEinheitsPreisFixed(ZRFormulaCurrencyNumber(value)); }
  void SetMFDiscountAmt(ZRFormulaCurrencyNumber value);
  void SetMFTotalSUM(ZRFormulaCurrencyNumber value);
  int CheckMFDiscountAmt() { return IsLVItemGroup() ? 1 : 0; }
  int CheckMFTotalSUM() { return IsLVItemGroup() ? 1 : 0; }
  void SetMFKeyVTW(ZRString key);
  int CheckMFKeyVTW(ZRString text);
  ZRString GetMFKeyVTW();
  void SetMFMeldepflichtig(short index);
  void SetMFNachtragNr(ZRString text);
  ZRString GetMFNachtragNr();
  void SetMFAnspruchsart(ZRString text);
  ZRString GetMFAnspruchsart();
  void SetMFPositionsArt1(short index);
  void SetMFPositionsArt2(short index);
  void SetMFPositionsArt3(short index);
  void SetMFWdhPositionsArt(short index);
  void SetMFZuschlagPositionsArt(short index);
  void SetMFTextPositionsArt(short index);
  void SetMFHeinzeEPMin(ZRCurrencyNumber) {}
  void SetMFHeinzeEPMittel(ZRCurrencyNumber) {}
  void SetMFHeinzeEPMax(ZRCurrencyNumber) {}
  ZRNumber GetMFEinheitsPreis();
  ZRNumber GetMFGesamtPreis();
  ZRNumber GetMFEKTSum();
  ZRNumber GetMFEKTGesamtSum();
  ZRNumber GetMFEinheitsPreisInclAAF();
  ZRNumber GetMFAbweichungEPFest();
  ZRNumber GetMFAbweichungAAF();
  ZRCurrencyNumber GetMFGesamtPreisVTW();
  // The choice lists of the kinds (argument 1 where the list takes one) and
  // the index of the first entry equal to the text, -1 when none.
  virtual void GetPositionsArt1Strings(ZRSColl<ZRString>&, int) {}
  virtual void GetPositionsArt2Strings(ZRSColl<ZRString>&, int) {}
  virtual void GetPositionsArt3Strings(ZRSColl<ZRString>&, int) {}
  short GetPosition1Index(ZRString text);
  short GetPosition2Index(ZRString text);
  short GetPosition3Index(ZRString text);
  short GetWdhPositionIndex(ZRString text);
  short GetZuschlagPositionIndex(ZRString text);
  short GetTextPositionIndex(ZRString text);
  // 0 reporting obligation, 1 none, 10 to 18 by internal-position level, -1 unknown.
  short GetLeistMeldIndex(ZRString text);
  // The quantity-report state the reports print for the item: by the mode
  // (the project's type flag), the item's where-to lineage record (null for
  // none) and its pass-on status. Reads only.
  short GetAusgZustMMeld(int mode, ZRLVSpur* spur, int passOn);
  // 1 when a where-to lineage record below the item hands it on to a
  // subcontractor: of its cost-estimate lines when it has no children, else
  // of its children or theirs. Only groups, positions and internal positions
  // can be handed on; the walk is bounded, so a damaged tree ends it.
  int CheckIsWohinSCC();
  // --- end multi-edit ---

  // --- OZ parts, quantities, previous values ---
  // OZ parts: the LV's OZ structure cuts the OZ into level parts. None of these
  // raises: a misfit gives an empty part, false, -2 or an unchanged OZ.
  const ZRString& GetOrdnungsZahlRef() const { return m_OZ; }
  virtual ZRString GetOrdnungsZahlWithoutIndex();
  // The own level part with its index; the out character gets the index
  // separator of the item's structure level (left alone for an empty OZ).
  ZRString GetTeilOzWithIndex(char& indexSeparator);
  ZRString GetTeilOz();
  ZRString GetTeilOzIndex();
  ZRString GetParentPartOfOZ();
  ZRString GetOZOfParent();
  bool IsParentPartOfOZEqualToParentOZ();
  // Puts the structure's separators in place of freely typed ones (in place);
  // true when every separator found was replaced.
  bool TryToSubstituteSeparatorsUsingIDStructure(ZRString& oz, const class ZRStructure& structure);
  ZRLVLeistungsItem* AdaptOZbyIDStructure(class ZRStructure* structure, bool recursive, bool filteredOnly);
  ZRLVLeistungsItem* AdaptParentPartOfOZ(ZRLVLeistungsItem* parent, bool recursive, bool filteredOnly);
  bool IsOZEqualToConvertedOZ(class ZRStructure* structure, struct ConvertOzOptions* options);
  // -1, 0 or 1 by level parts (texts); -2 when an OZ cannot be split.
  long CompareOZBySeparateLevelsRaw(const class ZRStructure& structure, ZRLVLeistungsItem* other);
  // The item's level in a structure (GetLevel of its level type and type level - 1).
  int GetStructureLevel(const class ZRStructure& structure) const;
  // Attribute comparisons with another item (see each for its answer).
  virtual int CompareOZ(ZRLVLeistungsItem* other);
  virtual int CompareKurztext(ZRLVLeistungsItem* other);
  virtual int CompareLangtext(ZRLVLeistungsItem* other);
  virtual int CompareEinheit(ZRLVLeistungsItem* other);
  virtual int CompareP1(ZRLVLeistungsItem*) { return 1; }
  virtual int CompareP2(ZRLVLeistungsItem*) { return 1; }
  virtual int CompareMenge(ZRLVLeistungsItem* other, MengenTyp own, MengenTyp others);
  virtual int CompareEPinVTW(ZRLVLeistungsItem*, unsigned char, unsigned char) { return 1; }
  virtual int CompareGPinVTW(ZRLVLeistungsItem*, unsigned char, unsigned char) { return 1; }
  virtual int CompareEKTinKAW(ZRLVLeistungsItem*, unsigned char, unsigned char) { return 1; }
  virtual int CompareGKTinKAW(ZRLVLeistungsItem*, unsigned char, unsigned char) { return 1; }
  virtual int CompareFreeString(ZRLVLeistungsItem* other);
  virtual int CompareFreeNumber(ZRLVLeistungsItem* other);
  virtual int CompareFreeNumberTRW(ZRLVLeistungsItem* other);

  // Quantities of the order cycle. Setters store and mark only on a change.
  ZRNumber GetBezugsmenge() const { return m_rare->bezugsMenge; }
  void SetBezugsmenge(const ZRNumber& v);
  virtual ZRNumber GetReMengeAlt();
  virtual void SetReMengeAlt(const ZRNumber& v, int);
  void SetReMengeAlt(const ZRNumber& v) { SetReMengeAlt(v, 0); }
  virtual ZRNumber GetLeMengeAlt();
  virtual void SetLeMengeAlt(const ZRNumber& v, int);
  void SetLeMengeAlt(const ZRNumber& v) { SetLeMengeAlt(v, 0); }
  virtual ZRFormulaNumber GetReMengeNeu();
  virtual void SetReMengeNeu(const ZRFormulaNumber& v, int, int);
  void SetReMengeNeu(const ZRNumber& v, int a, int b) { SetReMengeNeu(ZRFormulaNumber(v), a, b); }
  void SetReMengeNeu(const ZRFormulaNumber& v) { SetReMengeNeu(v, 1, 0); }
  void SetReMengeNeu(const ZRNumber& v) { SetReMengeNeu(ZRFormulaNumber(v), 1, 0); }
  virtual ZRFormulaNumber GetLeMengeNeu();
  // Stores the LE quantity; with `follow` the RE and VA quantities follow it
  // by the order LV's options. Refused whole when the VA rule cannot compute.
  virtual void SetLeMengeNeu(const ZRFormulaNumber& v, int follow, int);
  void SetLeMengeNeu(const ZRNumber& v, int follow, int x) { SetLeMengeNeu(ZRFormulaNumber(v), follow, x); }
  ZRNumber GetLeNuMenge() const { return m_orderQuantities->leNuMenge; }
  void SetLeNuMenge(const ZRNumber& v);
  ZRNumber GetConfirmMengeNeu() const { return m_orderQuantities->confirmMengeNeu; }
  void SetConfirmMengeNeu(const ZRNumber& v);
  ZRNumber GetConfirmMengeAlt() const { return m_orderQuantities->confirmMengeAlt; }
  void SetConfirmMengeAlt(const ZRNumber& v);
  ZRFormulaNumber GetProdLeMengeNeu() const { return m_orderQuantities->prodLeMengeNeu; }
  void SetProdLeMengeNeu(const ZRFormulaNumber& v);
  ZRNumber GetProdLeMengeAlt() const { return m_orderQuantities->prodLeMengeAlt; }
  void SetProdLeMengeAlt(const ZRNumber& v);
  void SetSourceMenge(ZRNumber v);
  ZRNumber GetDiffEPEKT() const { return m_orderQuantities->diffEPEKT; }
  void SetDiffEPEKT(const ZRNumber& v);
  ZRNumber GetDiffLVMengeREMenge() const { return m_orderQuantities->diffLVMengeREMenge; }
  void SetDiffLVMengeREMenge(const ZRNumber& v);
  // True while no type has an entry, and for a type without entry.
  bool IsEVCalculated(unsigned char type) const;
  void SetEVCalculated(bool calculated, unsigned char type);
  virtual ZRFormulaNumber GetVorwertGesamtmenge();
  virtual void SetVorwertGesamtmenge(ZRFormulaNumber) {}
  // By quantity type: 0 LV, 1 VA, 2 RE old, 3 LE old, 4 RE new, 5 LE new, 6 DE,
  // 9 remaining; any other type is empty.
  virtual ZRFormulaNumber GetMenge(unsigned char type);
  ZRNumber GetMengeCalculation(unsigned char type) override;
  virtual void SetMenge(unsigned char type, const ZRFormulaNumber& v, int flag);
  void SetMenge(unsigned char type, const ZRNumber& v, int flag) { SetMenge(type, ZRFormulaNumber(v), flag); }
  ZRNumber GetReMengeZuwachs();
  ZRNumber GetLeMengeZuwachs();
  void SetReMengeZuwachs(const ZRNumber& growth);
  void SetLeMengeZuwachs(const ZRNumber& growth);
  bool HasMehrMinderPosition();
  // Checks before a new quantity is taken: 1 accepted, 0 refused; nothing changes.
  int IsValidReKleinerAlteReMenge(const ZRNumber& value);
  int IsValidLeKleinerAlteLeMenge(const ZRNumber& value, bool production = false);
  int IsValidReGroesserVAMenge(const ZRNumber& value);
  int IsValidLeGroesserVAMenge(const ZRNumber& value);
  int IsValidNeueVAMengeKleinerLEMenge(const ZRNumber& newVA, ZRNumber& le, ZRNumber& newTotalVA, ZRString& oz);
  void ReduceLEMenge(const ZRNumber& newVA);
  void ExpandLEMenge(const ZRNumber& newVA);
  void SetLeMengeNeuInChildren(ZRLVLeistungsItem* item, ZRFormulaNumber value, bool costBased, bool skipPassedOn,
                               bool notify);
  void CheckAndSetLeMengeNeu(ZRLVLeistungsItem* item, bool notify);
  // Quantity seams the position items, groups and internal positions fill.
  virtual ZRFormulaNumber GetLVMenge() { return {}; }
  virtual void SetLVMenge(const ZRFormulaNumber&, int) {}
  virtual ZRFormulaNumber GetVAMenge() { return {}; }
  virtual void SetVAMenge(const ZRFormulaNumber&, int) {}
  void SetVAMenge(const ZRNumber& v, int flag) { SetVAMenge(ZRFormulaNumber(v), flag); }
  virtual void SetDEMenge(const ZRNumber&, int) {}
  virtual ZRNumber GetZuschlagsProzentsatz() { return {}; }
  virtual ZRNumber GetNuLeKoeffizient() { return {}; }
  virtual int GetLMILevel() { return 0; }
  virtual int HasParameter() { return 0; }
  virtual int IsREmeldepflichtig(int, int) { return 0; }
  // The item takes LE input itself; the out flag tells whether its LE follows
  // from what lies below it.
  using ZRLVItem::IsNotifiableForLE;
  virtual bool IsNotifiableForLE(bool& childrenNotifiable) {
    childrenNotifiable = false;
    return IsNotifiableForLE();
  }

  // Previous-value references.
  virtual void SetVorwertOz(const ZRString& oz);
  void SetVorwertOzAuftragsLV(const ZRString& oz) { SetVorwertOz(oz); }
  ZRString GetVorwertOz() const;
  void SetOriginLV(const ZRString& text);
  void SetOriginLVAuftragsLV(const ZRString& text) { SetOriginLV(text); }
  virtual ZRString GetVorwertLVBez();
  ZRString GetOriginLV();
  void SetVWLvBezObj(class ZRLVPosVWLvBezMapObj* row);
  class ZRLVPosVWLvBezMapObj* GetVWLvBezObj() const { return m_rareRefs->vwLvMapObj; }
  // The item held, else the one its key names (loaded); none when it is gone.
  ZRLVLeistungsItem* GetOrgLeistItem() const;
  void SetOrgLeistItem(ZRLVLeistungsItem* item);
  virtual char GetVorwertFaktorLeistungTyp() { return ' '; }
  virtual ZRNumber GetVorwertFaktorLeistung() { return {}; }
  ZRString GetVWFaktLeistTyp();
  void SetVWFaktLeistTyp(const ZRString& type);
  ZRNumber GetVWFaktLeist();
  void SetVWFaktLeist(const ZRNumber& factor);
  // Groups and text positions (position items override): sets or drops the
  // reference by option 9109. The caller keeps `lvs` in every case.
  virtual bool SetVorwert(ZRLVPosition* position, int flag, ZRPtrArray<ZRLV*>* lvs, bool texts);

 protected:
  // The own fields a previous-value assignment may change (texts, unit,
  // supplier and material data, previous-value OZ and origin), stored as
  // they are, so that a refused assignment can put them back unchanged.
  struct OwnFields {
    ZRString kurzText, langText, infoText, bemerkung;
    ZRString lieferantenNr, lieferantenName, lieferantenArtNr, dinText, sapWG, sapMatNr, bukrWerkLgort, eanNr;
    int abgleich = 0;
    ZRDate aktDatum;
    ZRUnit* einheit = nullptr;
    ZRString vwOz, vwOriginLV;
  };
  OwnFields SaveOwnFields();
  void RestoreOwnFields(const OwnFields& fields);
  // The designation (LVBEZ) of a previous-value LV map row (empty without one).
  virtual ZRString GetLvBezOfVWLvBezObj(class ZRLVPosVWLvBezMapObj* row);

 public:
  // --- end OZ parts, quantities, previous values ---

  // --- table LVLEIST and texts ---
  // One row of LVLEIST per service item of every kind; every column is
  // declared under the class id of ZRLVLeistungsItem.
  void DoDataExchange(ZRDataExchange& dx) override;
  // Flags from KENNZ (plain, or "c|c|..." separated), status list from STATUS
  // (padded to the LV's expansion stages), references resolved by id.
  void AfterLoad() override;
  // A modified item is stamped with today and the user; KENNZ and STATUS
  // are written from the flags and the status list.
  void BeforeSave() override;
  // The stored forms of KENNZ and STATUS.
  ZRString GetFlagsDataExchange() const {
    return m_flagsTextIsFlags ? ZRString(m_flagArray, FlagCount()) : ZRString(m_flagsDataExchange.Get());
  }
  const ZRString& GetStatusDataExchange() const { return m_statusStr; }
  // Takes KENNZ and STATUS texts as a row hands them over (a row read by
  // other means, such as an import); AfterLoad then applies them.
  void SetDataExchangeTexts(const ZRString& kennz, const ZRString& status) {
    m_flagsDataExchange = kennz;
    m_flagsTextIsFlags = false;
    m_statusStr = status;
  }
  // The business object whose row LVREF names (the LV).
  ZRBO* GetForeignKeyBO() { return m_foreignKey.Get(); }
  void SetForeignKeyBO(ZRBO* bo) { m_foreignKey = bo; }

  // Texts. A text of the item is referenced when the item has a previous
  // value, takes its values from it and its own text of that kind is empty;
  // the getters then answer the previous value's text.
  virtual ZRString GetKurzTextANSI();
  virtual ZRString GetKurzTextANSI_RTF();
  virtual ZRString GetKurzTextANSIFirstRow();
  // The text in the text format of the LV (null: the item's own); unchanged here.
  virtual ZRString ConvertKurzText(const ZRString& text, ZRLV* lv = nullptr);
  virtual ZRString ConvertLangText(const ZRString& text, ZRLV* lv = nullptr);
  virtual int IsKurzTextReferenced();
  virtual void SetLangTextAsUncompressed(const ZRString& text);
  virtual ZRString& GetLangTextCompressed(ZRString& out);
  virtual ZRString& GetLangTextUncompressed(ZRString& out);
  ZRString GetLangTextUncompressed() const;
  virtual ZRString& GetLangTextCompressedANSI(ZRString& out);
  virtual ZRString& GetLangTextUncompressedANSI(ZRString& out);
  virtual ZRString& GetLangTextCompressedANSI_RTF(ZRString& out);
  virtual ZRString& GetLangTextUncompressedANSI_RTF(ZRString& out);
  virtual int IsLangTextReferenced();
  virtual void SetInfoTextAsUncompressed(const ZRString& text);
  virtual ZRString& GetInfoTextCompressed(ZRString& out);
  virtual ZRString& GetInfoTextUncompressed(ZRString& out);
  ZRString GetInfoTextUncompressed() const;
  virtual int IsInfoTextReferenced();
  virtual int IsBemerkungReferenced();
  // Takes the texts of a new previous value over, or (null) keeps the
  // borrowed texts as the item's own before the reference goes.
  virtual void HandleTextReferences(ZRLVPosition* position, bool withLongText);
  // The STLB text laid out for display ("AA BBB/CCC DD EE FF GG").
  virtual ZRString GetSTLBText();
  static ZRString LayoutSTLBText(const ZRString& stlb);
  ZRString GetSfBemerkung() const { return m_sfBemerkung; }
  void SetSfBemerkung(ZRString text);
  // Removes a leading owner, then a leading bidder text-complement tag.
  static ZRString RemoveLeadingComplementTags(ZRString text);

 private:
  // The kinds examine a given long text for the complement marks.
  virtual void DetermineLangTextTEAExisting(const ZRString&) {}
  virtual void DetermineLangTextTEBExisting(const ZRString&) {}
  // The previous value whose text stands in for an empty own one (null: none).
  ZRLVLeistungsItem* TextReference(bool ownEmpty) const;
  void FireTextAction(unsigned id, long parameter);

  ZRDbAssoc<ZRBO, 1> m_foreignKey{this};
  // After loading: resolves the construction-kind and task references; in an
  // LV one that no longer resolves is dropped.
  void ResolveReferencesAfterLoad(bool inLv);

 public:
  // --- end table LVLEIST and texts ---

  // --- recalculation walk and BIM objects ---
  // The item's step of the LV's recalculation: per calculation mode and
  // quantity type its calc items recompute; a referenced previous value is
  // recomputed with this item's quantity first; at the LV root a problem the
  // calculation noted is reported.
  void ActualizeKostenAndMengen(ZRLVCalculations* calcs, ZRGLDItem* gld, long lvType, int flags, MengenTyp qt,
                                ZRLV* lv) override;
  // Seams of the walk that the position items fill: parameter values, the
  // temporary reference of a previous value, the cost-plus factor (the root)
  // (component containers: the item base's CopyCalcValuesFromReferenced...).
  virtual int HasParameterWerte() { return 0; }
  virtual void SetTempRefPos(ZRLVLeistungsItem*) {}
  virtual void CalcFaktorKostenPlusZ(MengenTyp) {}
  // Steps only groups take: their quantity under a GLD item and their more/less amount.
  virtual void CalcMenge(MengenTyp, ZRGLDItem*) {}
  virtual void CalcMehrMinder(ZRLVCalculations*, MengenTyp) {}

  // BIM object ids (opaque texts). Kinds without a bag answer -1, 0, null or
  // nothing; positions keep ids, groups gather those of their subtree.
  virtual long GetNumElementsOfBIMObjects();
  virtual int HasBIMObject(const ZRString& id);
  virtual int AddBIMObject(const ZRString&) { return 0; }
  virtual int AddBIMObjects(ZRBag<ZRString>*) { return 0; }
  virtual int RemoveBIMObject(const ZRString&) { return 0; }
  // A position reads the ids of the text (replacing its own); others nothing.
  virtual void InitializeBIMObjectsByString(const ZRString& text);
  // With the profile switch "BIM_Prototyp" on: the free string of a position
  // or group becomes its ids joined by ";" (empty without ids).
  virtual void SerializeBIMObjects();
  // With the switch on: (replace) the ids go, then a position adds every
  // non-empty part of the text split at ";".
  virtual void DeSerializeBIMObjects(const ZRString& text, bool replace);
  // Adds to result the positions of the subtree whose ids stand in the
  // relationship to `ids` (only those in the filter when filteredOnly is set).
  virtual void AccumulateItemsHavingBIMObjectRelationship(ZRBag<ZRLVLeistungsItem*>* result,
                                                          ZRBag_Relationship relationship, ZRBag<ZRString>& ids,
                                                          int filteredOnly);
  // Whether the profile switch "BIM_Prototyp" is on.
  static bool IsBIMPrototyp();
  // --- end recalculation walk and BIM objects ---

 protected:
  // The object lock and permission of the item and of its LV.
  bool PassesObjectLock() const;
  // One further LVLEIST column of a kind (declared under the service item's class).
  void ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member, ZRNumber& v);
  void ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member, ZRString& v);
  void ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member, ZRFormulaNumber& v);
  void ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member,
                             ZRFormulaCurrencyNumber& v);

 protected:
  // Global flag id -> own index by the kind's first id; -1 outside [first, first + count).
  int FlagIndexOf(int id, int firstId) const {
    const int index = id - firstId;
    return index >= 0 && index < FlagCount() ? index : -1;
  }
  void SetA(ZRString& member, const ZRString& value) {
    if (member != value) {
      member = value;
      SetModified(1);
    }
  }
  void SetA(ZRSparseString& member, const ZRString& value) {
    if (member != value) {
      member = value;
      SetModified(1);
    }
  }

  // Material, supplier and origin texts: most items never get one, so they
  // live in a part of their own, made when the first text that is not empty
  // comes; an item without it reads empty texts.
  struct SupplyTexts {
    ZRString m_stLB, m_matNr, m_warenGrp, m_matBezeichnung, m_matNralt, m_sourcePrjBez, m_sourceRegion,
        m_lieferantenNr, m_lieferantenName, m_lieferantenArtNr, m_dinText, m_sapWG, m_sapMatNr,
        m_bukrWerkLgort, m_eanNr;
    bool IsEmpty() const;
  };
  const SupplyTexts& GetSupply() const;
  SupplyTexts& EditSupply();
  // As SetA on the text of the part; an empty text makes no part.
  void SetSupplyText(ZRString SupplyTexts::*member, const ZRString& value) {
    if (!m_supply && value.empty()) return;
    SetA(EditSupply().*member, value);
  }
  void SetPUNRBit(int bit, bool on);
  // The object lock and permission of the item and of its LV.
  // Members that the position item's row maps to its columns.
  // The confirmed quantities and the differences of an order LV (CONFMENGENEU,
  // CONFMENGEALT, DIFEPEKT, DIFLVMREM).
  void ExchangeConfirmedQuantities(ZRDataExchange& dx);
  ZRDbAssoc<ZRUnit>& EinheitAssoc() { return m_einheitPtr; }
  // The service item whose construction-kind list answers (through previous values).
  ZRLVLeistungsItem* BauartSource();
  bool IsPendingSupplement();


 private:
  void InitMembers();
  // The array of the kind's count, set to the defaults (none without definitions).
  void AllocateFlags();
  // The stored root, made and linked when missing.
  ZRLVKostenAnsatzItem* RealKostenAnsatzRoot();
  // Keeps a computed tree (null keeps none); the one kept before is deleted.
  void ReplaceVirtualKostenAnsatzTree(ZRLVKostenAnsatzItem* root);
  bool IsLockedForKASEdits();
  ZRNumber KostenOfHourTypes(bool hours);
  template <class Apply>
  ZRLVKostenAnsatzItem* KASItemSetValue(ZRLVKostenAnsatzItem* line, Apply apply);

  mutable ZRLV* m_lvCache = nullptr;
  // The quantities of an order LV's progress (invoiced, performed, confirmed,
  // produced) and their differences: items of other LVs never get them, so
  // they live in a part made on the first write (a load keeps it only for a
  // row that holds one of them).
  struct OrderQuantities {
    ZRFormulaNumber reMengeNeu;
    ZRFormulaNumber leMengeNeu;
    ZRNumber leNuMenge;
    ZRNumber reMengeAlt;
    ZRNumber leMengeAlt;
    ZRNumber diffEPEKT;
    ZRNumber diffLVMengeREMenge;
    ZRNumber confirmMengeNeu;
    ZRNumber confirmMengeAlt;
    ZRFormulaNumber prodLeMengeNeu;
    ZRNumber prodLeMengeAlt;
    bool IsNew() const;
  };
  ZRSparsePart<OrderQuantities> m_orderQuantities;
  // Values few items get: the offer's EKT sum, the award factor of an import,
  // the source and reference quantities and the free numbers (same rules).
  struct RareValues {
    ZRCurrencyNumber ektSummeAngebot;
    ZRNumber importAAF;
    ZRNumber sourceMenge;
    ZRNumber bezugsMenge;
    ZRFormulaNumber freeNumber;
    ZRFormulaCurrencyNumber freeNumberTRW;
    bool IsNew() const;
  };
  ZRSparsePart<RareValues> m_rare;
  // References few items have: the previous value and the origin item, the
  // previous-value LV map row, VWOZ, ORGVWLV, the previous-value factor and
  // its type, and the time-schedule item; with the ids read for references
  // resolved after loading (one whose row is gone keeps its id, written back
  // as it was). They live in a part made on the first write (a load
  // keeps it only for a row that names one of them).
  struct RareRefs {
    ZRLVLeistungsItem* vorwert = nullptr;
    ZRLVLeistungsItem* orgLeist = nullptr;
    class ZRLVPosVWLvBezMapObj* vwLvMapObj = nullptr;
    ZRTimeScheduleItem* tsItem = nullptr;
    ZRNumber vwFaktLeist;
    ZRSparseString vwFaktLeistTyp;
    ZRSparseString vwOz;
    ZRSparseString vwOriginLV;
    ZRPObjId vorwertRefId = korvel::pid::Null();
    ZRPObjId orgLeistRefId = korvel::pid::Null();
    ZRPObjId vwLvMapRefId = korvel::pid::Null();
    ZRPObjId tsItemRefId = korvel::pid::Null();
    // The previous value or origin item named by the key is known to be gone
    // (deleted, or its row missing): the key is not looked up again.
    bool vorwertGone = false;
    bool orgLeistGone = false;
    // The gone previous value was told.
    bool vorwertTold = false;
    bool IsNew() const;
  };
  ZRSparsePart<RareRefs> m_rareRefs;
  // Takes the references of other as a copy or an assignment does: all but
  // the ids of the previous value, the origin item and the map row (the
  // item keeps its own); no part is made when there is nothing to take.
  void CopyRareRefsFrom(const ZRLVLeistungsItem& other);
  // The previous value and the origin item are items of other LVs: the
  // item held is registered (ZRLVItemLinks.h), and one that goes leaves its
  // key behind. Hold* replaces the item held (none: nothing held, the key
  // stays as it is).
  void HoldVorwert(ZRLVLeistungsItem* target);
  void HoldOrgLeist(ZRLVLeistungsItem* target);
  static void LinkTargetGone(void* holder, const ZRPersistent* target, bool rowStays);
  // Tells once that the previous value named by the key is gone.
  void TellVorwertGone() const;
  ZRString m_OZ;
  ZRNumber m_ATF{1};
  ZRString m_kurzText;
  ZRString m_langText;
  ZRSparseString m_infoText;
  ZRSparseString m_filtInfoText;
  ZRSparseString m_sfBemerkung;
  char* m_flagArray = nullptr;
  // The count and the tables of the item's kind: the same for every item of
  // the kind, so the items share one record of them (null: no flags).
  struct FlagKind {
    int count;
    ZRFlagDefinitionTable definitions;
    ZRFlagNameTable namesExtern;
    ZRFlagNameTable namesIntern;
  };
  // The one record of these tables, made on first use and kept for the process.
  static const FlagKind* FlagKindOf(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                                    ZRFlagNameTable namesIntern);
  const FlagKind* m_flagKind = nullptr;
  // The array holds the kind's count; without an array there are no flags.
  int FlagCount() const { return m_flagArray ? m_flagKind->count : 0; }
  ZRFlagDefinitionTable FlagDefinitions() const { return m_flagKind ? m_flagKind->definitions : nullptr; }
  // The stored text of KENNZ (see m_flagsTextIsFlags below).
  ZRSparseString m_flagsDataExchange;
  // Before the flag array changes: the KENNZ text it stood for becomes a text of its own.
  void KeepFlagsText() {
    if (!m_flagsTextIsFlags) return;
    m_flagsDataExchange = ZRString(m_flagArray, FlagCount());
    m_flagsTextIsFlags = false;
  }
  // After KENNZ was read or written: a text that is the flag array as it stands is not kept twice.
  void ShareFlagsTextWithFlags();
  // Whether the text is the flag array as it stands (false without array).
  bool IsFlagsText(const ZRString& text) const;
  // Owned; copies start without.
  std::unique_ptr<class ZRLVExBoZuordnung> m_exBoZuordnung;
  ZRLVKostenAnsatzItem* m_realKostenAnsatzTree = nullptr;
  ZRLVKostenAnsatzItem* m_virtualKostenAnsatzTree = nullptr;
  // Lists that most items leave empty, in a part made on the first entry
  // (reading never makes it; a load makes it only for a row that fills one).
  struct Lists {
    // The construction-kind references, and one id per reference: the id read
    // for a reference not resolved, null where the object is in bauartArr.
    ZRPtrArray<ZRPMSItem*> bauartArr;
    std::vector<ZRPObjId> bauartIds;
    // One status per expansion stage (a leaf's own; an item with children keeps none).
    ZRSColl<int> statusList;
    // Links of subcontractor positions. Copies start without them.
    ZRPtrArray<class ZRLVNuPosItemZuordnung*> nuLinks;
    // Cost trees replaced while their lines may still be held by the LV's line
    // aggregate (which removes their rows at the next save): they go with the
    // item. Copies start without them.
    std::vector<ZRLVKostenAnsatzItem*> droppedTrees;
  };
  ZRSparsePart<Lists> m_lists;
  // The construction kinds and the statuses of other, as a copy takes them
  // (the item's own links and dropped trees stay).
  void CopyListsFrom(const ZRLVLeistungsItem& other);
  ZRDbAssoc<ZRUnit> m_einheitPtr;
  // Null until a material, supplier or origin text is set (copies get their own).
  std::unique_ptr<SupplyTexts> m_supply;
  ZRSparseString m_internNummer;
  ZRSparseString m_bemerkung;
  ZRSparseString m_statusStr;
  ZRString m_bearbeiter;
  // The unit of the item this one was taken from: few items have one, so the
  // reference (40 bytes) is made when one is set or a row names one; without
  // it the unit reads null.
  std::unique_ptr<ZRDbAssoc<ZRUnit>> m_sourceEinheit;
  // Sets the source unit; unsetting one never set changes nothing.
  void AssignSourceEinheit(ZRUnit* unit);
  ZRSparseString m_freeString;
  // Whether the prices of a quantity type were all computed (a type never
  // set reads as computed): a set bit is a type that was not, the types from
  // 32 on in a part of their own.
  struct EVNotCalculatedHigh {
    std::bitset<256> types;
    bool IsNew() const { return types.none(); }
  };
  ZRSparsePart<EVNotCalculatedHigh> m_evNotCalculatedHigh;
  std::uint32_t m_evNotCalculatedLow = 0;
  // Dates as stored (see ZRPackedDate).
  ZRPackedDate m_aenderung;
  ZRPackedDate m_sourceDate;
  ZRPackedDate m_aktDatum;
  int m_diffPUNR = 0;
  int m_abgleich = 0;
  unsigned m_numOfItemUsingPreOrder = 0;
  bool m_modifiedPUNR = false;
  // The stored text of KENNZ is, in almost every item, the flag array as it
  // stands: then this is set and m_flagsDataExchange stays empty. A text that
  // differs (a row as it was read, an exchange text handed over) is kept in
  // m_flagsDataExchange; a change of the array first keeps the text it stood for.
  bool m_flagsTextIsFlags = false;
};
