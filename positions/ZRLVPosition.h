#pragma once
// ZRLVPosition: the priced position of an LV tree. Flags 0 to 26 (kinds,
// surcharges, reporting, subcontracting, long-text complements).
//
// A variant position (flag 22 'V' with a base position) shows every flag but
// 22 of its base position, so its kinds, kind code and marks are the base's.
// The kind code keys the summation relations of the calculation; it is kept
// until a flag or the revenue link changes (a variant and its base rebuild it
// on every request, since it depends on the other position).

#include <memory>
#include <vector>

#include "positions/ZRLVFlagsById.h"
#include "positions/ZRLVPosItem.h"
#include "support/ZRSparsePart.h"

class ZRLVCalcPosition;
class ZRLVGroup;
class ZRLVInternPosition;

class ZRLVPosition : public ZRLVFlagsById<ZRLVPosItem, 0> {
 public:
  ZRLVPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVPosition(ZRLVLeistungsItem& source);
  // The position-item part of the source, then the position's Copy.
  ZRLVPosition(const ZRLVPosition& other);
  // A fresh position with the group's short text.
  explicit ZRLVPosition(ZRLVGroup& group);
  // The internal position's position-item part and short text; flag 19 takes
  // the internal position's flag 30.
  explicit ZRLVPosition(ZRLVInternPosition& intern);
  ZRLVPosition& operator=(const ZRLVPosition& other);
  ~ZRLVPosition() override;

  ZR_DECLARE_DYNCREATE(ZRLVPosition)
  ZRModelObject* Dup() const override { return new ZRLVPosition(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override;
  void ReInitialize() override;

  int IsLVItemPosition() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_POSITION; }

  // ---- flags -------------------------------------------------------------------
  int GetFlag(int id) const override;
  int SetFlag(int id, int value) override;
  ZRString GetFlagExtern(int id) const override;
  // Locked positions still take flags 2 and 9 to 26; never against the
  // object lock and permission of the item.
  int IsSetFlagAllowed(int id) override;
  // The flag's character as GetFlag shows it ('0' and '1' for 0 and 1).
  char FlagChar(int id) const;

  // ---- kinds -------------------------------------------------------------------
  ZRString GetPositionsArt1() override { return ZRString(1, FlagChar(0)); }
  ZRString GetPositionsArt2() override { return ZRString(1, FlagChar(1)); }
  ZRString GetPositionsArt1Extern() override { return GetFlagExtern(0); }
  ZRString GetPositionsArt2Extern() override { return GetFlagExtern(1); }
  ZRString GetPositionsartZExtern() override { return GetFlagExtern(6); }
  // Text setters: the last character of an empty text is none, so nothing changes.
  void SetPositionsArt1(const ZRString& text) override;
  void SetPositionsArt2(const ZRString& text) override;
  void SetPositionsArt3(const ZRString& text) override;
  void SetWdhPositionsArt(const ZRString& text) override;
  void SetZuschlagPositionsArt(const ZRString& text) override;
  void SetLEMengeKostenFlag(const ZRString& text);
  void SetLEMengeKostenFlag(int c) override { SetFlag(21, c); }
  ZRString GetLEMengeKostenFlag() override { return ZRString(1, FlagChar(21)); }
  void SetMFZulageposition(int on) override { SetFlag(9, on ? 'Z' : ' '); }
  void SetMFSeitenwechsel(int on) override { SetFlag(12, on ? '1' : '0'); }
  char GetVorwertFaktorLeistungTyp() override { return FlagChar(23); }
  void SetVorwertFaktorLeistungTyp(char c) { SetFlag(23, c); }
  void SetVorwertFaktorLeistungTyp(const ZRString& text) override {
    if (!text.IsEmpty()) SetFlag(23, text[0]);
  }
  void GetPositionsArt1Strings(ZRSColl<ZRString>& list, int form) override;
  void GetPositionsArt2Strings(ZRSColl<ZRString>& list, int form) override;
  void GetPositionsArt3Strings(ZRSColl<ZRString>& list, int form) override { GetAllFlagDescriptions(2, list, form); }
  void GetWdhPositionsArtStrings(ZRSColl<ZRString>& list) override { GetAllFlagDescriptions(5, list, 1); }
  void GetZuschlagPositionsArtStrings(ZRSColl<ZRString>& list) override { GetAllFlagDescriptions(6, list, 1); }
  void GetVorwertFaktorLeistungTypStrings(ZRSColl<ZRString>& list) override { GetAllFlagDescriptions(23, list, 1); }
  // The service item's marks, rearranged by option 3024, without the kind-1 and kind-2 codes.
  ZRString GetKennzeichenString() override;
  ZRString GetKennzeichenKurz() override;

  int IsZulage() override { return FlagChar(9) == 'Z'; }
  int IsZuschlagsfrei() override { return GetFlag(10) == 1; }
  int IsEntfaellt() override { return FlagChar(3) == 'R'; }
  int IsNeueSeite() override { return GetFlag(12) == 1; }
  int IsZuBearbeiten() override { return GetFlag(26) == 1; }
  int IsVertrag() override { return FlagChar(2) == 'N' && !IsNU(); }
  int IsErloes() override { return FlagChar(2) == 'E'; }
  int IsGemeinkosten() override { return FlagChar(2) == 'G'; }
  int IsNU() override { return FlagChar(18) == 'R'; }
  int IsBezugPos() override { return FlagChar(5) == 'B'; }
  int IsWdhPos() override { return FlagChar(5) == 'W'; }
  int IsWdhAusfBeschrPos() override { return FlagChar(5) == 'A'; }
  int IsMeldepflichtig() override { return GetFlag(17) != 1; }
  int IsSonstigeRechnungen() override { return FlagChar(20) == 'X'; }
  int IsZuschlagTypeZ() override { return FlagChar(6) == 'Z'; }
  int IsZuschlagTypeA() override { return FlagChar(6) == 'A'; }
  int IsZuBezuschlagen() override { return FlagChar(6) == 'E'; }
  // The flag is read once: every read asks a variant's base.
  int IsZuschlag() override {
    const char kind = FlagChar(6);
    return kind == 'Z' || kind == 'A';
  }
  virtual int IsZuschlagPos() { return IsZuschlag(); }
  int IsLEMengeKostenFlag() override { return FlagChar(21) == 'K'; }
  bool IsLangTextTEAExisting() override { return FlagChar(24) == 'J'; }
  bool IsLangTextTEBExisting() override { return FlagChar(25) == 'J'; }
  int IsStundenlohn() override { return GetPositionsArt1() == "S"; }
  int IsBedarfspositionMitGP() override { return GetPositionsArt2() == "M"; }
  int IsBedarfspositionOhneGP() override { return GetPositionsArt2() == "E"; }
  int IsErloesReferenz() override { return GetErloesPos() != nullptr; }
  int IsVariantpos() override;
  int HasVariantpos() override;
  bool IsParentAlternativ();
  int IsVorwertReferenced() override;

  // ---- the position-kind code and the sums ---------------------------------------------
  virtual ZRString GetPosArtsAsString();
  int IsPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override;
  int IsPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override;
  int IsPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override;
  int HasPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override;
  int HasPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override;
  int HasPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override;
  // How often the kind code was built (measurement of the cache).
  static long long GetPosArtsBuildCount();

  // ---- calc item ----------------------------------------------------------------------------
  virtual ZRLVCalcItem* GetPositionCalculation(int mode);
  // The price in the contract currency and the totals under the GLD factor,
  // by the calc item of the current mode.
  void CalcEinheitsPreiseVTW(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) override;
  using ZRLVPosItem::CalcEinheitsPreiseVTW;
  void CalcGesamtPreiseOnlyAAF(ZRLVCalculations* calc, MengenTyp qt) override;

  // ---- links and plain members -----------------------------------------------------------------
  virtual ZRLVPosition* GetErloesPos();
  virtual void SetErloesPos(ZRLVPosition* position);
  ZRLVLeistungsItem* GetBezugPos() override;
  virtual void SetBezugPos(ZRLVLeistungsItem* item);
  // ---- surcharges --------------------------------------------------------------------------------
  // The first following sibling that is a surcharge position (Z or A).
  virtual ZRLVPosition* GetZuschlagsPos();
  // Marks the position to be surcharged ('E') or not (a blank).
  virtual void SetZuschlagsPos(ZRLVPosition* surcharge);
  using ZRLVPosItem::GetZuschlagsPos;
  // The siblings a surcharge position applies to (in the LV's filter); their number.
  int GetZuBezuschlagende(ZRPtrArray<ZRLVLeistungsItem*>& list, bool marked);
  // The surcharge positions that apply in a mode (1 Z, 2 A, else all), their
  // shares added to *factor when withFactor is set; their number.
  int GetZuschlagsPos(ZRPtrArray<ZRLVLeistungsItem*>& list, long mode, bool withFactor, ZRNumber* factor,
                      int respectFilter) override;
  // The accumulated factor of the mode; empty when nothing applies.
  ZRNumber GetZuschlagsGesamtFaktor(long mode, int respectFilter) override;
  // Adds the costs of the surcharged siblings and sets the base amount as the
  // fixed unit price (outside order LVs only for quantity type 0).
  void UpdateZuschlagsPos(MengenTyp qt, ZRGLDItem* gld) override;
  ZRString GetZuschlagsPosOrdnungsZahl() override;
  ZRString GetZuschlagsPosOrdnungsZahlWithoutPreInfo() override;
  // The award-factor share of the total price; empty for none.
  ZRNumber GetAbweichungAAF(int, MengenTyp qt) override;
  // True when this position, exactly of this class, answers neither deviation
  // of qt (both getters empty), read from what it keeps: no fixed price,
  // factor 1 or none, and a finite total or none. False may still mean none:
  // then the getters are to be asked. A parent group sums them per child.
  bool HasNoDeviationsInPlace(MengenTyp qt) const;
  // Removes (1) or adds (0) the position's amounts in the supplement sums of
  // its claim type.
  virtual void SetSummeNt(int remove);

  // ---- prices, quantities, variants, reporting ---------------------------------------------------
  ZRFormulaCurrencyNumber GetEinheitsPreisFixed(unsigned char qt) override;
  ZRCurrencyNumber GetEinheitsPreisFixedKAW();
  // In an order LV a surcharge position sets its calc item's unit price; no
  // refusal for surcharge or overhead positions.
  void SetEinheitsPreisFixed(const ZRFormulaCurrencyNumber& price, unsigned char qt, const ZRString& text) override;
  void SetEinheitsPreisFixed(const ZRCurrencyNumber& price, const ZRString& text) {
    SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(price), text);
  }
  ZRNumber GetAbweichungEPFest(int, MengenTyp qt) override;
  ZRExtendedNumber GetGesamtPreisOhneAAF(int index, MengenTyp qt) override;
  ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int index, MengenTyp qt) override;
  ZRNumber GetGesamtPreisInclAllAAF(int index, MengenTyp qt);
  ZRCurrencyNumber GetGesamtPreisVTWInclAllAAF(int index, MengenTyp qt);
  ZRNumber GetGesamtPreisVV();
  ZRNumber GetGesamtPreisVariantPosVV() override;
  ZRExtendedNumber GetGesamtPreisVariantPos(int index, MengenTyp qt);
  ZRCurrencyNumber GetGesamtPreisVariantPosVTW(int index, MengenTyp qt) override;
  ZRNumber GetDiffGesamtPreisVariantPosLV();
  ZRNumber GetDiffGesamtPreisVariantPosVV();
  // 2 with an own value, 4 with the referenced previous value's, else 1 (out unchanged).
  int GetHeinzeMinEP(ZRCurrencyNumber& out);
  int GetHeinzeMittelEP(ZRCurrencyNumber& out);
  int GetHeinzeMaxEP(ZRCurrencyNumber& out);
  // Links a variant as the base's other end (flag 22 'B'); the int is not used.
  void SetBasispos(ZRLVLeistungsItem* base, int);
  // A variant ignores quantity input and shows its base's quantities; a
  // surcharge position shows none.
  void SetLVMenge(const ZRFormulaNumber& q, int noCheck) override;
  using ZRLVPosItem::SetLVMenge;
  void SetVAMenge(const ZRFormulaNumber& q, int noCheck) override;
  using ZRLVPosItem::SetVAMenge;
  void SetDEMenge(const ZRNumber& q, int noCheck) override;
  ZRFormulaNumber GetLVMenge() override;
  ZRFormulaNumber GetVAMenge() override;
  ZRNumber GetDEMenge() override;
  // The LV, VA and DE quantities of a plain position (neither variant nor
  // surcharge) are read in place for the calculation; every other case asks
  // them as the item does.
  ZRNumber GetMengeCalculation(unsigned char type) override;
  ZRNumber GetGesamtMenge(MengenTyp qt) override;
  ZRNumber GetGesamtLVMenge() override;
  ZRNumber GetGesamtVAMenge() override;
  ZRNumber GetForderung(MengenTyp) override;
  ZRNumber GetMehrMinder(MengenTyp) override;
  ZRNumber GetMindestrechnungswert() override;
  int IsLEmeldepflichtig(int levelOnly, int respectFilter) override;
  int IsREmeldepflichtig(int levelOnly, int respectFilter) override;
  bool IsNotifiableForLE(bool& childrenNotifiable) override;
  using ZRLVPosItem::IsNotifiableForLE;
  bool MustHideGP(MengenTyp qt) override;
  bool MustHideGKT(MengenTyp) override { return IsEntfaellt() != 0; }
  ZRNumber GetVergabeFaktorAngebot(ZRKostenart* kostenart) override;
  ZRString GetErloesPosOrdnungsZahl() override;
  void RecalcFormulas() override;
  // "1" TAB and up to 16 digits for a text with "/", else "2" TAB and up to
  // 14 digits and "-"; an empty text empties a stored one.
  void SetSTLBText(const ZRString& text) override;
  void SetSTLBTextMF(ZRString text) { SetSTLBText(text); }
  // Rescales the cost lines below the position until its unit price meets
  // the fixed one; true when it does.
  bool ModifyKostenundMengen() override;
  void SetMFZwischensumme(const ZRString& text) override;
  // The other end of the variant link: the base of a variant ('V'), the
  // variant of a base ('B').
  ZRLVLeistungsItem* GetBasispos() override;
  ZRLVLeistungsItem* GetVariantpos() override;
  // Links the variant (or, on a variant, its base); flag 22 stays the caller's.
  void SetVariantpos(ZRLVLeistungsItem* item, int) override;
  // A reference read from the row is resolved on first use.
  ZRLVNachtragItem* GetNachtragItem() override {
    const Rare& rare = m_rare.Get();
    if (rare.nachtragItem || korvel::pid::IsNull(rare.nachtragItemId)) return rare.nachtragItem;
    return ResolveNachtragItem();
  }
  void SetNachtragItem(ZRLVNachtragItem* item) override;
  ZRAnspruchsart* GetAnspruchsArt() override {
    const Rare& rare = m_rare.Get();
    if (rare.anspruchsArt || korvel::pid::IsNull(rare.anspruchsArtId)) return rare.anspruchsArt;
    return ResolveAnspruchsArt();
  }
  void SetAnspruchsArt(ZRAnspruchsart* claim) override;
  // The ids the row names in NACHTRAG and ANSPRUCH (null for none).
  const ZRPObjId& GetNachtragItemId() const { return m_rare.Get().nachtragItemId; }
  const ZRPObjId& GetAnspruchsArtId() const { return m_rare.Get().anspruchsArtId; }
  // Held while the walk prices this previous value for the item referencing it.
  void SetTempRefPos(ZRLVLeistungsItem* item) override;
  ZRLVPosItem* GetTempRefPos() const { return m_held ? m_held->tempRefPos : nullptr; }
  // The value of a formula parameter, as the item the position is priced
  // for (its temporary reference) holds it; empty without one.
  ZRNumber GetParamValue(const ZRString& name) override;
  virtual void SetLMILevel(int level);
  int GetLMILevel() override { return m_rare->lmIntposLevel; }
  virtual ZRNumber GetIstStunden(ZRKostenart* kostenart);
  virtual void SetIstStunden(ZRKostenart* kostenart, ZRNumber hours);
  // No path gives a position BIM objects of its own.
  ZRBag<ZRString>* GetBIMObjects() override { return nullptr; }
  // Texts in the text format of the LV (groups, positions and text positions share it).
  ZRString ConvertKurzText(const ZRString& text, ZRLV* lv = nullptr) override;
  ZRString ConvertLangText(const ZRString& text, ZRLV* lv = nullptr) override;
  // A position's children are its internal positions, whose objects it holds
  // already: the answer is its own bag.
  virtual ZRBag<ZRString>* GetBIMObjectsUsingChildren() { return GetBIMObjects(); }

  // Factor (an empty one reads as 1), assignment number with index, fixed unit
  // price, reference unit prices, surcharge percentage.
  ZRFormulaNumber GetFaktor() const override {
    const ZRFormulaNumber& factor = m_rare->faktor;
    return factor.IsEmpty() ? ZRFormulaNumber(1) : factor;
  }
  void SetFaktor(const ZRFormulaNumber& factor);
  void SetFaktor(const ZRNumber& factor) override { SetFaktor(ZRFormulaNumber(factor)); }
  // By kind 1: 'N' empty, 'G' the whole number, 'A' with index 0 the number + 0.1.
  ZRNumber GetZuordnungsZahlWithIndex();
  ZRNumber GetZuordnungsZahlWithIndex(int) override { return GetZuordnungsZahlWithIndex(); }
  void SetZuordnungsZahlWithIndex(const ZRNumber& number);
  void SetZuordnungsZahlWithIndex(int, const ZRNumber& number) override { SetZuordnungsZahlWithIndex(number); }
  int GetZuordnungsZahl() override;
  int GetZuordnungsIndex() override;
  void SetZuordnungsZahlIndex(int index) override;
  ZRFormulaCurrencyNumber GetEinheitsPreisFixedFormula() const { return m_rare->einheitsPreisFixed; }
  // The stored factor and fixed unit price in place, as held (the getters
  // answer copies, with a formula): the calc steps read them per quantity
  // type.
  const ZRNumber& GetFaktorHeld() const { return m_rare->faktor; }
  const ZRCurrencyNumber& GetEinheitsPreisFixedHeld() const { return m_rare->einheitsPreisFixed; }
  // In an order LV a surcharge position answers the empty number.
  ZRCurrencyNumber GetEinheitsPreisFixed() override;
  void SetEinheitsPreisFixed(const ZRFormulaCurrencyNumber& price, const ZRString& text) override;
  using ZRLVPosItem::SetEinheitsPreisFixed;
  ZRCurrencyNumber GetHeinzeMinEP() const { return Heinze().min; }
  ZRCurrencyNumber GetHeinzeMittelEP() override { return Heinze().mittel; }
  ZRCurrencyNumber GetHeinzeMaxEP() const { return Heinze().max; }
  void SetHeinzeMinEP(const ZRNumber& v) override;
  void SetHeinzeMittelEP(const ZRNumber& v) override;
  void SetHeinzeMaxEP(const ZRNumber& v) override;
  void SetHeinzeEP(const ZRCurrencyNumber& minEP, const ZRCurrencyNumber& meanEP, const ZRCurrencyNumber& maxEP);
  // In a surcharge position the LV quantity holds the percentage / 100.
  ZRNumber GetZuschlagsProzentsatz() override;
  void SetZuschlagsProzentsatz(const ZRNumber& percent) override;

  // ---- base data ---------------------------------------------------------------------------------
  virtual ZRPtrArray<ZRLVBasisdatenIpd*>* GetBasisDatenIpd();
  virtual void AddToBasisDatenIpd(ZRLVBasisdatenIpd* record);
  virtual void RemoveFromBasisDatenIpd(ZRLVBasisdatenIpd* record);
  virtual void ResetBasisdaten();
  ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& number) override;
  ZRNumber GetBasisdatenMenge(const ZRNumber& number) override;

  // ---- comparisons and further answers -----------------------------------------------------------
  int CompareP1(ZRLVLeistungsItem* item) override { return item && GetPositionsArt1() == item->GetPositionsArt1(); }
  int CompareP2(ZRLVLeistungsItem* item) override { return item && GetPositionsArt2() == item->GetPositionsArt2(); }
  // Equal when the currencies agree and the values differ by less than 1e-7 (both empty: equal).
  int CompareEPinVTW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) override;
  int CompareGPinVTW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) override;
  // A cost type of the position's costs (or its main type) that is no own work.
  int HasEigenleistungN() override;
  // Flags 24 and 25 ('J'/'N'): whether the long text holds an owner (TEA) or a
  // bidder (TEB) text complement; the plain forms decide only an undetermined ('U') flag.
  void DetermineLangTextTEAExisting() override;
  void DetermineLangTextTEBExisting() override;
  int CompareEKTinKAW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) override;
  int CompareGKTinKAW(ZRLVLeistungsItem* item, unsigned char qt1, unsigned char qt2) override;
  // A leaf position with a cost line that refers to a subcontractor position.
  int IsNuPosRef() override;
  ZRNumber GetDiffBezugsmenge() override;
  ZRString GetShortCutofItemType() override;

  // Takes factor, assignment number, links, fixed and reference prices and
  // either the surcharge kind with its percentage or the LV quantity.
  virtual void Copy(ZRLVPosition& source);
  // Factor and assignment number of the internal position, then its
  // position-item, service-item and item data.
  void Copy(ZRLVInternPosition& source);
  using ZRLVPosItem::Copy;

 protected:
  char MarkFlagChar(int index) const override;

 private:
  void InitPositionMembers();
  // The own stored character of a flag (no variant rule).
  char OwnFlagChar(int id) const { return GetFlagChar(id); }
  ZRLVPosition* VariantBase() const;
  ZRString BuildPosArtsString();
  int IsPartOfGesamtsumme(int which, ZRLVCalculations* calc, int withPosition, MengenTyp qt, int mask, int levelOnly,
                          int respectFilter, int ignoreSupplements);

  // The factor (1 in a new position), the assignment number, the fixed unit
  // price, the claim type and supplement (their classes come with the order
  // LV; the position keeps the object handed to it and the id read from its
  // row) and the reporting level of internal positions: most positions keep
  // the factor 1 and have none of the others, so they live in a part made on
  // the first write.
  ZRLVNachtragItem* ResolveNachtragItem();
  ZRAnspruchsart* ResolveAnspruchsArt();
  struct Rare {
    ZRFormulaNumber faktor = ZRFormulaNumber(1);
    ZRNumber zuordnungsZahl;
    ZRFormulaCurrencyNumber einheitsPreisFixed;
    ZRAnspruchsart* anspruchsArt = nullptr;
    ZRLVNachtragItem* nachtragItem = nullptr;
    ZRPObjId anspruchsArtId = korvel::pid::Null();
    ZRPObjId nachtragItemId = korvel::pid::Null();
    int lmIntposLevel = 0;
    // Everything as a new part holds it.
    bool IsNew() const;
  };
  ZRSparsePart<Rare> m_rare;
  // The price statistics (least, mean and greatest unit price): most positions
  // have none, so they live in a part made on the first write; a position
  // without it reads empty prices, a load keeps it only for a row that holds
  // one, copies get their own.
  struct HeinzeEPs {
    ZRCurrencyNumber min, mittel, max;
    // Every price as a new part holds it.
    bool IsNew() const;
  };
  const HeinzeEPs& Heinze() const { return m_heinze.Get(); }
  ZRSparsePart<HeinzeEPs> m_heinze;
  // The links to the revenue position, the reference position and the variant
  // base or variant: few positions have one, so the three references (40
  // bytes each) live in a part made when one is set or a row names one.
  // Without the part a link reads null; a copy starts without links, as the
  // references never were copied.
  struct Links {
    explicit Links(ZRLVPosition* owner) : erloes(owner), bezug(owner), variantBasis(owner) {}
    // Shares the descriptions, as copied references do: only the exchange
    // copies, to keep its scratch part.
    Links(const Links&) = default;
    Links& operator=(const Links&) = delete;
    // No reference set, loaded or unset since: what a new part holds.
    bool IsNew() const;
    ZRDbAssoc<ZRLVPosition, 1> erloes;
    ZRDbAssoc<ZRLVLeistungsItem, 1> bezug;
    ZRDbAssoc<ZRLVPosition, 1> variantBasis;
  };
  Links& EditLinks();
  std::unique_ptr<Links> m_links;
  // What the position holds in memory only and few positions ever get: the
  // actual hours per cost type, the item it is priced for while a walk
  // prices it as a previous value, and its base-data records. The position
  // owns the hours and the record list; a copy starts without the part and an
  // assignment keeps the target's own. The part goes when all three are null.
  struct Held {
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();
    ZRSmallHash<ZRKostenart*, ZRNumber>* istStunden = nullptr;
    ZRLVPosItem* tempRefPos = nullptr;
    ZRPtrArray<ZRLVBasisdatenIpd*>* basisDatenIpd = nullptr;
  };
  Held& EditHeld();
  void DropHeldIfEmpty();
  std::unique_ptr<Held> m_held;
 private:
  void DetermineLangTextTEAExisting(const ZRString& text) override;
  void DetermineLangTextTEBExisting(const ZRString& text) override;
  // stored: the text is the stored long text (a reading, no change of the position).
  void DetermineComplement(int flag, const ZRString& text, bool owner, bool stored);
};
