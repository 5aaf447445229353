#pragma once
// ZRLVPosItem: the position item, common base of every priced item of an LV
// tree (positions, internal positions, component containers). It carries the
// LV, VA, DE, GKT and offer quantities, the base-data quantity reference, the
// previous-value factor, the NU LE coefficient, the AkGdV amount, the STLB and
// URS catalogue references, the contract-currency (VTW) key, the
// previous-value extension record and the mirror of its component. It never
// stores computed values: prices, costs, EKT sums, hours and quantities per
// cost type come from its calc item of a calculation mode, made on first use.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRVarText.h"

class ZRLVComponentContainerRoot;
class ZRLVNuPosItemZuordnung;
class ZRLVParameter;
class ZRLVVorwertPosItemExt;

using ZRLVParameterDict = ZRSmallHash<ZRString, ZRLVParameter*>;

class ZRLVPosItem : public ZRLVLeistungsItem {
 public:
  ZRLVPosItem();
  ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern, ZRFlagNameTable namesIntern);
  // The service item built from the source, then the source's position-item
  // data through Copy.
  ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern, ZRFlagNameTable namesIntern,
              ZRLVLeistungsItem& source);
  // The service item's copy, then the source's position-item data through
  // Copy (with copies of its formula parameters); the copy starts without
  // container mirror, previous-value record and calc items.
  ZRLVPosItem(const ZRLVPosItem& other);
  ZRLVPosItem& operator=(const ZRLVPosItem& other);
  ~ZRLVPosItem() override;

  ZR_DECLARE_DYNCREATE(ZRLVPosItem)
  ZRModelObject* Dup() const override { return new ZRLVPosItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override;
  void ReInitialize() override;

  int IsLVItemPosItem() const override { return 1; }

  // ---- quantities ------------------------------------------------------------------
  // Refused for surcharge positions, an unchanged value, a field the LV does
  // not let edit and a locked item. A fresh item (both quantities empty), and
  // any item of a previous-value or SF LV, takes the value as VA quantity too.
  void SetLVMenge(const ZRFormulaNumber& q, int noCheck) override;
  void SetLVMenge(const ZRNumber& q, int noCheck) { SetLVMenge(ZRFormulaNumber(q), noCheck); }
  // The stored LV quantity; when it is empty, the base-data record's quantity
  // of the reference number.
  ZRFormulaNumber GetLVMenge() override;
  // In an order or plain LV a first VA quantity is the LV quantity too.
  void SetVAMenge(const ZRFormulaNumber& q, int noCheck) override;
  using ZRLVLeistungsItem::SetVAMenge;
  // Empty in a previous-value LV.
  ZRFormulaNumber GetVAMenge() override;
  void SetDEMenge(const ZRNumber& q, int noCheck) override;
  ZRNumber GetDEMenge() override { return m_catalogue->deMenge; }
  ZRNumber GetDEMenge(int) { return m_catalogue->deMenge; }
  void SetGKTMenge(const ZRNumber& q) override;
  ZRNumber GetGKTMenge() override { return m_catalogue->gktMenge; }
  void SetVVMengeAngebot(const ZRNumber& q) override;
  ZRNumber GetVVMengeAngebot() override { return m_catalogue->vvMengeAngebot; }
  void SetNuLeKoeffizient(ZRNumber q);
  ZRNumber GetNuLeKoeffizient() override { return m_catalogue->nuLeKoeff; }
  virtual void SetBasisdatenMengenReferenz(const ZRNumber& reference);
  virtual ZRNumber GetBasisdatenMengenReferenz() { return m_catalogue->basisdatenMengenReferenz; }
  virtual void SetVorwertFaktorLeistung(const ZRFormulaNumber& factor);
  void SetVorwertFaktorLeistung(const ZRNumber& factor) override {
    SetVorwertFaktorLeistung(ZRFormulaNumber(factor));
  }
  ZRNumber GetVorwertFaktorLeistung() override { return m_catalogue->vorwertFaktorLeistung; }
  ZRFormulaNumber GetVorwertFaktorLeistungFormula() const { return m_catalogue->vorwertFaktorLeistung; }
  // LV / VA: empty without LV quantity, 1 with an empty or zero VA quantity.
  ZRNumber GetLVVAFaktor() override;
  // The quantity of a type as evaluations and EKT totals use it.
  ZRNumber GetLVVAFaktorMenge(unsigned char type) override;
  // The product of the LV (0) or VA (1) quantities along the ancestors.
  virtual ZRNumber GetAbsVAMenge(int which);
  using ZRLVItem::GetAbsVAMenge;
  virtual ZRNumber GetAbsVorwertMengen();
  // Scales q by the previous-value factor ('M' multiplies, else divides; 0 gives 0).
  virtual void CalcMengeWithVorwertFaktorLeistung(ZRNumber& q);
  // Sets the quantity of the field code's type when it differs; fire non-zero
  // tells the LV to actualise costs and quantities.
  virtual void KalkMengen(ZRNumber q, int fire, unsigned int fieldCode);
  using ZRLVItem::KalkMengen;
  int CanMakeMengenAnsatzItems(unsigned int fieldCode) override;
  virtual ZRNumber GetMengeWithGLDAufteilung(unsigned char type, ZRGLDItem* gld);
  void CalcMengeWithGLDAufteilung(ZRNumber& q, ZRGLDItem* gld);
  void RecalcFormulas() override;
  virtual void RecalcLVMenge();
  ZRFormulaNumber GetLeMengeNeu() override { return ZRLVLeistungsItem::GetLeMengeNeu(); }

  // ---- amounts, keys, catalogue fields -----------------------------------------------------
  // The AkGdV amount in the calculation currency.
  ZRNumber GetAkGdV() override;
  ZRCurrencyNumber GetAkGdVKAW() const { return m_catalogue->akGdv; }
  virtual void SetAkGdV(const ZRCurrencyNumber& amount);
  void SetAkGdV(const ZRNumber& amount) override;
  using ZRLVLeistungsItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return m_catalogue->vtw; }
  void SetKeyVTW(const ZRString& key) override {
    if (m_catalogue->vtw == key) return;
    m_catalogue.Edit().vtw = key;
    SetModified(1);
  }
  ZRString GetSTLBKennung() const { return m_catalogue->stlbKennung.GetText(); }
  void SetSTLBKennung(const ZRString& text) override;
  ZRString GetSTLBID() const { return m_catalogue->stlbId.GetText(); }
  void SetSTLBID(const ZRString& text) override;
  ZRNumber GetUrsNummer() override { return m_catalogue->ursNummer; }
  void SetUrsNummer(const ZRNumber& v) override;
  ZRNumber GetUrsTOV() override { return m_catalogue->ursTOV; }
  void SetUrsTOV(const ZRNumber& v) override;
  ZRString GetUrsHersteller() override { return m_catalogue->ursHersteller; }
  void SetUrsHersteller(const ZRString& v) override;
  ZRString GetUrsKatalogStr() override { return m_catalogue->ursKatalogStr; }
  void SetUrsKatalogStr(const ZRString& v) override;
  ZRNumber GetUrsEp() override { return m_catalogue->ursEp; }
  void SetUrsEp(const ZRNumber& v) override;
  ZRString GetUrsNummerStr() override;
  ZRString GetUrsTOVStr() override;
  // Multi-edit: a number text with the locale's separators, stored without a mark.
  void SetMFUrsNummer(const ZRString& text) override;
  void SetMFUrsTOV(const ZRString& text) override;
  ZRUnit* GetEinheit() override;
  // The previous-value extension record the item owns (VWPOSREF): a new one
  // is taken over, the one it replaces is deleted by the next save.
  virtual void SetVorwertPosExt(ZRLVVorwertPosItemExt* record);
  // The record, loaded on first demand when only its stored id is known; null without.
  ZRLVVorwertPosItemExt* GetVorwertPosExt() override;
  // A position's total from its record (empty without); setting one on a
  // position without a record gives it a new record.
  ZRFormulaNumber GetVorwertGesamtmenge() override;
  void SetVorwertGesamtmenge(ZRFormulaNumber total) override;
  // The first line below the real cost root whose KAS text is kas.
  ZRLVKostenAnsatzItem* FindKostenansatzForKAS(const ZRString& kas);
  virtual int GetLastWertTyp() { return m_lastWertTyp; }

  // ---- components and subcontracting --------------------------------------------------------
  // Replaces the mirror of the item's component (the old one is deleted).
  virtual void SetComponentContainer(ZRLVComponentContainerRoot* root);
  ZRLVComponentContainerRoot* GetComponentContainerRoot() const { return Attached().componentContainerRoot; }
  virtual bool AddNuRef(ZRLVNuPosItemZuordnung*) { return false; }
  virtual bool RemoveNuRef(ZRLVNuPosItemZuordnung*) { return false; }
  virtual int GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& refs, ZRLVItem* item, ZRLV* lv, int);
  virtual void ClearNuRefArray() {}
  // The component of a position item is its previous-value position while it is referenced.
  int IsComponentReferenced() override { return GetVorwert() && IsVorwertReferenced() ? 1 : 0; }
  ZRLVPosition* GetComponent() override;
  // Without active component the mirror goes first.
  ZRLVComponentContainerRoot* GetComponentContainer() override;
  virtual ZRNumber GetNuAnteil(ZRLVPosItem*) { return {}; }
  virtual ZRNumber GetVergabeFaktorAngebot(ZRKostenart*) { return ZRNumber(1); }

  // ---- calc items -------------------------------------------------------------------------------
  // The calc item of a mode (-1: the LV's current one), made on first use:
  // a ZRLVCalcPosition for a position, else a ZRLVCalcInternPosition. Null
  // without LV; a negative mode raises ZRRangeException 2006.
  ZRLVCalcItem* GetCalculation(int mode = -1) override;
  // The steps of the run, done by the calc item of the current mode.
  void CalcKosten(ZRLVCalculations* calc, MengenTyp qt, int kind, int flag, ZRGLDItem* gld) override;
  using ZRLVItem::CalcKosten;
  void CalcKASMengen(ZRLVCalculations* calc, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcKASStunden(ZRLVCalculations* calc, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcBASMengen(ZRLVCalculations* calc, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcBASStunden(ZRLVCalculations* calc, MengenTyp qt, int first, ZRGLDItem* gld) override;
  using ZRLVItem::CalcKASMengen;
  using ZRLVItem::CalcKASStunden;
  using ZRLVItem::CalcBASMengen;
  using ZRLVItem::CalcBASStunden;
  void CalcEinheitsPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) override;
  void CalcGesamtPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) override;
  using ZRLVItem::CalcEinheitsPreise;
  using ZRLVItem::CalcGesamtPreise;
  void CalcGKTDiffSums(ZRLVCalculations* calc, MengenTyp qt) override;
  void CalcEKTDiffVAMSums(ZRLVCalculations* calc, MengenTyp qt) override;
  void ClearAllCalculations() override;
  virtual void SetEinheitsPreis(int index, MengenTyp qt, ZRExtendedNumber price);
  virtual void SetEinheitsPreisVTW(int index, MengenTyp qt, ZRExtendedNumber price);
  virtual void CalcKostenVorwert(ZRLVCalculations*, MengenTyp, int) {}
  virtual void CalcKostenChilds(ZRLVCalculations*, MengenTyp, int, ZRGLDItem*) {}
  virtual void CalcKostenKASTree(ZRLVCalculations*, MengenTyp, int, int) {}
  virtual ZRExtendedNumber CalcGewichteteMenge(MengenTyp, bool) { return ZREmptyExtendedNumber; }
  ZRExtendedNumber GetEinheitsPreis(int index, MengenTyp qt) override;
  using ZRLVItem::GetEinheitsPreis;
  ZRExtendedNumber GetGesamtPreis(int index, MengenTyp qt) override;
  ZRExtendedNumber GetEKTSum(int index, MengenTyp qt) override;
  // The EKT sum of qt without allocation, by the LV's strategy.
  void CalcEKTSums(ZRLVCalculations* calc, MengenTyp qt) override;
  // The unit-price shares per currency (made by the EKT sum with allocation).
  ZRLVKostenTable* GetEinheitsPreisAnteil(int index, MengenTyp qt) override;
  // The shares of one currency and the total-price shares, as the position's calc item answers them.
  ZRNumber GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* k, int index, MengenTyp qt) override;
  ZRLVKostenTable* GetGesamtPreisAnteil(int index, MengenTyp qt) override;
  ZRNumber GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* k, int index, MengenTyp qt) override;
  ZRNumber GetEinheitspreisanteilProKostenart(ZRKostenart* k, int index, MengenTyp qt) override;
  void SetEinheitsPreisAnteil(const ZRLVKostenTable& shares, int index, MengenTyp qt) override;
  using ZRLVItem::SetEinheitsPreisAnteil;
  ZRExtendedNumber GetEKTDiffVAMSum(int index, MengenTyp qt) override;
  ZRExtendedNumber GetGKTDiffSum(int index, MengenTyp qt) override;
  virtual ZRExtendedNumber GetUrsGp(int index, MengenTyp qt);
  virtual ZRNumber GetEinheitsPreisInclAAF(int index, MengenTyp qt);
  ZRCurrencyNumber GetEinheitsPreisVTW(int index, MengenTyp qt) override;
  ZRCurrencyNumber GetGesamtPreisVTW(int index, MengenTyp qt) override;
  using ZRLVLeistungsItem::GetStundenProEinheit;
  ZRNumber GetStundenProEinheit(int index, MengenTyp qt) override;
  ZRLVKostenTable* GetKosten(int index, MengenTyp qt) override;
  using ZRLVItem::GetKosten;
  ZRLVKostenTable* GetKostenProCurrency(int index, MengenTyp qt) override;
  ZRLVKostenTable* GetKASMengen(int index, MengenTyp qt) override;
  ZRLVKostenTable* GetKASStunden(int index, MengenTyp qt) override;
  ZRLVStundenartTable* GetBASMengen(int index, MengenTyp qt) override;
  ZRLVStundenartTable* GetBASStunden(int index, MengenTyp qt) override;
  using ZRLVItem::GetBASMengen;
  using ZRLVItem::GetBASStunden;
  // Offer EKT sum (KAW) less the EKT sum; empty below 1e-7, when filtered,
  // or without offer EKT sum.
  ZRNumber GetEktDifferenz(int, MengenTyp) override;
  ZRNumber GetGktDifferenz(int, MengenTyp) override;
  // The EKT sum times the quantity (in an order LV the LV/VA-scaled one), status 8.
  ZRExtendedNumber GetEKTGesamtSum(int index, MengenTyp qt) override;
  ZRExtendedNumber GetEKTGesamtSum(int index, MengenTyp qt, ZRGLDItem* gld) override;
  ZRNumber GetEktDifferenz() { return GetEktDifferenz(1, 1); }
  ZRNumber GetGktDifferenz() { return GetGktDifferenz(1, 1); }

  // ---- the component's fields ----------------------------------------------------------------------
  // Supplier and material fields: the active component's value for an empty own one.
  ZRString GetLieferantenNr() const override;
  ZRString GetLieferantenName() const override;
  ZRString GetLieferantenArtNr() const override;
  ZRString GetDINText() const override;
  ZRString GetSapWG() const override;
  ZRString GetSapMatNr() const override;
  ZRString GetBukrWerkLgort() const override;
  ZRString GetEANNr() const override;
  int IsLieferantenNrReferenced() override;
  int IsLieferantenNameReferenced() override;
  int IsLieferantenArtNrReferenced() override;
  int IsDINTextReferenced() override;
  int IsSapWGReferenced() override;
  int IsSapMatNrReferenced() override;
  int IsBukrWerkLgortReferenced() override;
  int IsEANNrReferenced() override;
  // The component's date and synchronisation mark while there is one; then the setters refuse.
  ZRDate GetAktDatum() const override;
  bool GetAbgleich() const override;
  void SetAktDatum(const ZRDate& v) override;
  void SetAbgleich(bool on) override;
  virtual bool HasVorwertRefInSubTree();
  // Replaces the own calculated values by copies of those of another position
  // item of the same kind (nothing for itself or another kind).
  virtual int CopyCalcValues(ZRLVItem& other);
  // In an offer LV: the container items of the component mirror take the calc
  // values of their component items (shared, or copied when an NF factor may
  // differ from 1), or those of the mirror first registered for the component.
  int CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(bool onlyInFilter) override;
  // The award limits of the stored estimate (KAW), else those of the position-item
  // children times their quantities (per unit of a quantity-reference item).
  ZRNumber GetSummeGrenzwert(unsigned char type, bool onlyCalcFilter);
  ZRNumber GetMFStundenProEinheit() override;
  // Parts of a single distribution: the factor of the interval times the value.
  ZRExtendedNumber GetPartOfEKTGesamtSum(int index, MengenTyp qt, long interval) override;
  ZRExtendedNumber GetPartOfEKTSum(int index, MengenTyp qt, long interval) override;
  ZRExtendedNumber GetPartOfGesamtPreis(int index, MengenTyp qt, long interval) override;

  // ---- subcontracting tests ----------------------------------------------------------------------
  // Every leaf line of the real cost tree refers to a subcontractor position.
  int IsNUKostenAnsatzTree() override;
  int IsVertragNUKosten() override;
  virtual bool HasKAS(bool deep);
  virtual bool HasInternPos();
  bool HasInternPosNuPosRef();
  int IsAllowedToReferenceNuPosition() override;
  ZRString GetNUPosZuordnung() override;

 protected:
  // Takes the source's quantities, amounts, catalogue fields and parameters
  // through the setters.
  virtual void Copy(ZRLVPosItem& source);
  using ZRLVLeistungsItem::Copy;
  // The position-kind code built from the flags (at most 12 characters),
  // cached in place with its length: the cache never takes the heap.
  class PosArtsText {
   public:
    static constexpr std::size_t kMax = 12;
    bool IsEmpty() const { return m_length == 0; }
    void Empty() { m_length = 0; }
    ZRString Get() const { return ZRString(std::string_view(m_text, m_length)); }
    // False (the cache stays empty) for a text longer than it holds.
    bool Set(const ZRString& text) {
      m_length = 0;
      if (text.size() > kMax) return false;
      std::memcpy(m_text, text.data(), text.size());
      m_length = static_cast<unsigned char>(text.size());
      return true;
    }

   private:
    unsigned char m_length = 0;
    char m_text[kMax];
  };
  PosArtsText& PosArtsCache() { return m_posArtsString; }
  // The stored LV quantity itself (a surcharge position keeps its percentage there).
  ZRFormulaNumber& LVMengeRef() { return m_lvMenge; }
  ZRFormulaNumber& VAMengeRef() { return m_vaMenge; }
  const ZRNumber& DEMengeRef() const { return m_catalogue->deMenge; }
  // The calc item of the current mode without making one.
  ZRLVCalcItem* CurrentCalc();

 private:
  void InitPosItemMembers();
  void BindResolvers();

  // The catalogue references (STLB texts, URS values), the overhead quantity,
  // the subcontractor coefficient, the GDV amount, the offer's VV quantity,
  // the base-data reference number, the previous-value factor and record
  // id, the DE quantity and the position's own key of the contract currency
  // (most positions take their parent's): few positions get them, so they live in a part made on the first write
  // (a load keeps it only for a row that holds one). The factor's formula
  // resolver is bound by BindResolvers, which every path that gives it a
  // formula calls.
  struct CatalogueValues {
    ZRVarTextPtr stlbKennung;
    ZRVarTextPtr stlbId;
    ZRNumber ursNummer;
    ZRNumber ursTOV;
    ZRNumber ursEp;
    ZRNumber gktMenge;
    ZRNumber nuLeKoeff;
    ZRSparseString ursHersteller;
    ZRSparseString ursKatalogStr;
    ZRCurrencyNumber akGdv;
    ZRNumber vvMengeAngebot;
    ZRNumber basisdatenMengenReferenz;
    ZRFormulaNumber vorwertFaktorLeistung;
    // The previous-value extension record's id as its row names it (see Attachments).
    ZRPObjId vorwertPosItemExtId = korvel::pid::Null();
    ZRNumber deMenge;
    ZRSparseString vtw;
    bool IsNew() const;
  };
  ZRSparsePart<CatalogueValues> m_catalogue;
  // Stores a catalogue text; an unchanged one makes no part. True when it stored.
  bool StoreCatalogueText(ZRVarTextPtr CatalogueValues::*member, const ZRString& text);
  ZRFormulaNumber m_lvMenge;
  ZRFormulaNumber m_vaMenge;
  // What only some positions have and no row stores: the mirror of the
  // component, the previous-value extension record handed over in memory, the
  // two parameter dictionaries and the parameter rows held while the item
  // belongs to no LV. The item owns all of it; the part is made on the first
  // write, a copy starts without it and an assignment keeps the target's own.
  struct Attachments {
    ZRLVComponentContainerRoot* componentContainerRoot = nullptr;
    // The previous-value extension record, held (its id is
    // CatalogueValues::vorwertPosItemExtId, which a load fills and the record
    // is read from on first demand), and the stored records it replaced,
    // which the next save deletes.
    ZRLVVorwertPosItemExt* vorwertPosItemExt = nullptr;
    std::vector<ZRLVVorwertPosItemExt*> replacedVorwertPosItemExts;
    ZRLVParameterDict* parameterWerteDict = nullptr;
    ZRLVParameterDict* parameterDict = nullptr;
    // Rows filed while the item belonged to no LV: the item holds them until it goes.
    std::vector<ZRLVParameter*> heldParameters;
  };
  // The extension record's part of the row exchange (storedId: the column's value).
  void ExchangeVorwertPosExt(ZRDataExchange& dx, ZRPObjId& storedId);
  void ForgetVorwertPosExtOnLoad(const ZRPObjId& loadedId);
  void ReleaseVorwertPosExts();
  // Reading never makes the part: without one, every member reads empty.
  const Attachments& Attached() const;
  Attachments& EditAttached();
  std::unique_ptr<Attachments> m_attachments;
  // The type, the flag (0 or 1) and the cached code lie together behind the
  // pointers; the type is always 3, a byte holds it.
  std::uint8_t m_lastWertTyp = 3;
  unsigned char m_singleDistributionFlag = 1;
  // Behind the flag, so that it fills the bytes up to the next word.
  PosArtsText m_posArtsString;

 public:
  void SetSingleDistributionFlag(bool flag) override { m_singleDistributionFlag = flag ? 1 : 0; }
  int GetSingleDistributionFlag() const { return m_singleDistributionFlag; }

  // ---- cost-line compression, fixed values, surcharges ------------------------------------------
  // In an order LV: merges like direct lines of the stored tree into the
  // first of their kind and folds an ATF above 1 into the first line left.
  // 0 (nothing changes) without tree, LV or order LV; else 1.
  int CompressKasItems(bool foldAtf);
  // Keeps one subcontractor line per cost type no plain line has (its
  // reference dropped) and deletes the rest. 0 without tree, else 1.
  int CompressNUKasItems();
  // Every leaf line whose cost type has a fixed value takes it as its rate,
  // its factor folded into the quantity.
  void EliminateForWertFixKLF();
  // The base amount of a surcharge position for a quantity type (positions).
  virtual void UpdateZuschlagsPos(MengenTyp, ZRGLDItem*) {}

  // ---- previous value ---------------------------------------------------------------------------------
  // Takes a position of another LV as previous value (null removes it): by
  // reference or copied by option 9109, with the questions of the
  // assignment when ask is set. True when the item changed; false leaves
  // it as it was.
  bool SetVorwert(ZRLVPosition* position, int ask, ZRPtrArray<ZRLV*>* lvs, bool textFlag) override;
  // The link alone: a new previous value (a position, or null, which empties
  // the factor first); in an LV the component mirror is made again and the
  // parameter values follow the previous value's definitions.
  void SetVorwertPtr(ZRLVLeistungsItem* position, int markModified) override;
  // The mirror of the component goes with it, and is built anew over the
  // position found again by its key.
  void VorwertGone() override;
  void VorwertFoundAgain() override;

  // ---- formula parameters --------------------------------------------------------------------
  // The item files the LV's parameter rows by mark (case-sensitive), values
  // apart from definitions; it holds none of them (the LV does).
  // The dictionaries, made on first use.
  ZRLVParameterDict* GetParameterWerteDict();
  ZRLVParameterDict* GetParameterDict();
  int HasParameterWerte() override;
  int HasParameter() override;
  // False when the mark is filed already; else the row names this item and is filed.
  bool AddToParameterWerteDict(ZRLVParameter* parameter);
  bool AddToParameterDict(ZRLVParameter* parameter);
  // The row names this item, joins the LV's set and is filed by its kind.
  void AddToParameter(ZRLVParameter* parameter);
  // Leaves the LV's set and the item's dictionary (nothing without LV).
  void RemoveFromParameter(ZRLVParameter* parameter);
  // Rows filed while the item belonged to no LV join the set of the LV it
  // now belongs to (which stores them); rows the LV does not take stay held.
  bool HoldsParameters() const { return m_attachments && !m_attachments->heldParameters.empty(); }
  void JoinHeldParameters(ZRLV* lv);
  ZRLVParameter* GetParameterWert(const ZRString& mark);
  ZRLVParameter* GetParameter(const ZRString& mark);
  // The value of the value parameter of that mark, empty without one.
  ZRNumber GetWertForParameter(const ZRString& mark);
  // Files the definitions of the item and of its position-item descendants
  // (the first of a mark wins; "?" is skipped). False without dictionary.
  bool GetParameterDictWithChildren(ZRLVParameterDict* dict);
  // The rows leave the LV's set; the dictionary goes.
  void RemoveParameterDict();
  void RemoveParameterWerteDict();
  // Aligns the value parameters with the definitions of the referenced
  // previous value: values without definition go, designations follow, and
  // a definition without value gets one. True when a value was added.
  virtual bool ApplyParameterWerteDict();
  // Writes the parameter values into the LV quantity (the VA quantity takes
  // the result) and into the previous-value factor.
  void SetParamToValue() override;

 private:
  void CopyParameters(ZRLVPosItem& source);
  void ReleaseHeldParameters();
};
