#pragma once
// ZRLVInternPosition: an internal position below a position (or below another
// internal position). Flags 28 to 38.
//
// Its quantities are relative to the levels above it: its total quantity is
// the product of its own quantity and those of the levels up to the
// position, unless a level is marked as a quantity reference. It never counts
// in a sum on its own: after its own omission and filter tests the position
// above it decides.

#include "positions/ZRLVFlagsById.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

class ZRLVInternPosition : public ZRLVFlagsById<ZRLVPosItem, 28> {
 public:
  ZRLVInternPosition();
  // Converting copy: the source's data; its flags only from the same kind; a
  // position also gives its short text.
  explicit ZRLVInternPosition(ZRLVLeistungsItem& source);
  ZRLVInternPosition(const ZRLVInternPosition& other);
  ZRLVInternPosition& operator=(const ZRLVInternPosition& other) = default;
  ~ZRLVInternPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVInternPosition)
  ZRModelObject* Dup() const override { return new ZRLVInternPosition(*this); }
  void Initialize() override;

  int IsLVItemInternPosition() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_INTERN; }
  ZRNumber GetMindestrechnungswert() override { return {}; }
  int IsREmeldepflichtig(int, int) override { return 0; }
  using ZRLVPosItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return {}; }

  // The position the internal position belongs to (through internal positions only), or null.
  ZRLVPosition* GetPosition() const;

  // ---- flags (global ids 28 to 38) ------------------------------------------------------
  // 0xFF outside 28-38.
  int GetFlag(int id) const override;
  // Empties the position-kind code in every case; refused (0) outside 28-38.
  int SetFlag(int id, int value) override;
  ZRString GetFlagExtern(int id) const override;
  int IsMengenbezug() override { return GetFlagChar(28) == 'G' ? 1 : 0; }
  int IsZulage() override { return GetFlagChar(29) == 'Z' ? 1 : 0; }
  int IsVorwertReferenced() override { return GetFlagChar(30) != 'X' ? 1 : 0; }
  int IsLEMengeKostenFlag() override { return GetFlagChar(31) == 'K' ? 1 : 0; }
  int IsLVItemUnterbeschreibung() override { return GetFlagChar(33) == 'U' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(35) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(36) == 'J'; }
  // The base data of its position; without position none, and the quantity 0.
  ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& number) override;
  ZRNumber GetBasisdatenMenge(const ZRNumber& number) override;
  int IsZuBearbeiten() override { return GetFlagChar(37) == '1' ? 1 : 0; }
  int IsEntfaellt() override { return GetFlagChar(38) == 'R' ? 1 : 0; }
  char GetVorwertFaktorLeistungTyp() override { return GetFlagChar(32); }
  using ZRLVPosItem::SetVorwertFaktorLeistungTyp;
  void SetVorwertFaktorLeistungTyp(const unsigned char& c) { SetFlag(32, c); }
  void GetVorwertFaktorLeistungTypStrings(ZRSColl<ZRString>& list) override { GetAllFlagDescriptions(4, list, 1); }
  void SetMFZulageposition(int on) override { SetFlag(29, on ? 'Z' : ' '); }
  ZRString GetLEMengeKostenFlag() override { return ZRString(1, static_cast<char>(GetFlagChar(31))); }
  using ZRLVPosItem::SetLEMengeKostenFlag;
  void SetLEMengeKostenFlag(const ZRString& text);
  // Flag 28, but empty for 'N' (an internal position is never alternative).
  ZRString GetPositionsArt1() override;
  void GetPositionsArtGStrings(ZRSColl<ZRString>& list, int form);
  ZRString GetPositionsArt2() override { return ZRString(1, static_cast<char>(GetFlagChar(33))); }
  ZRString GetPositionsArt2Extern() override { return GetFlagExtern(33); }
  // "U" only below a position item; empty stores ' '.
  void SetPositionsArt2(const ZRString& text) override;
  void GetPositionsArt2Strings(ZRSColl<ZRString>& list, int form) override;
  // The key of the price relations: the position's code, with place 5 'J'
  // when this internal position or one between it and the position is omitted.
  ZRString GetPosArtsAsString();

  // ---- answered by the position above ------------------------------------------------------
  int IsMeldepflichtig() override;
  ZRNumber GetParamValue(const ZRString& name) override;
  ZRNumber GetVergabeFaktorAngebot(ZRKostenart* costType) override;
  ZRString GetKennzeichenKurz() override { return IsMeldepflichtig() ? "M" : "I"; }
  ZRString GetKennzeichenString_P() override;
  ZRString GetKennzeichenString_I() override { return GetKennzeichenString(); }
  ZRString GetShortCutofItemType() override;
  ZRString GetUBNummer() override;
  ZRString GetErloesPosOrdnungsZahl() override;

  // ---- quantities ---------------------------------------------------------------------------
  ZRNumber GetGesamtMenge(MengenTyp type) override;
  // Sets the own quantity so that the total becomes `total`; 0 or empty empties it.
  virtual void SetGesamtMenge(MengenTyp type, const ZRNumber& total);
  ZRNumber GetGesamtLVMenge() override { return GetGesamtMenge(0); }
  ZRNumber GetGesamtVAMenge() override { return GetGesamtMenge(1); }
  ZRNumber GetGesamtMengeCalculation(MengenTyp type) override { return GetGesamtMenge(type); }
  void SetGesamtLVMenge(const ZRNumber& total) override { SetGesamtMenge(0, total); }
  void SetGesamtVAMenge(const ZRNumber& total) override { SetGesamtMenge(1, total); }
  // Types 0 and 1 under a GLD item that references an LV item: the totals.
  ZRFormulaNumber GetMenge(unsigned char type) override;
  // The LV/VA factor over the levels up to the position; empty without LV or position.
  ZRNumber GetGesamtLVVAFaktor() override;

  // ---- prices --------------------------------------------------------------------------------
  // The calc item of the current mode, without making one.
  ZRLVCalcItem* GetInternPositionCalculation() const;
  ZRExtendedNumber GetGesamtPreis(int category, MengenTyp qt) override;
  // Forwarded to that calc item; without one nothing happens (empty weight).
  using ZRLVPosItem::CalcEinheitsPreise;
  using ZRLVPosItem::CalcGesamtPreise;
  void CalcEinheitsPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) override;
  void CalcGesamtPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) override;
  ZRExtendedNumber CalcGewichteteMenge(MengenTyp qt, bool withVAFaktor) override;
  virtual ZRNumber GetEinheitsPreisFixed(int category, MengenTyp qt);
  using ZRLVPosItem::GetEinheitsPreisFixed;
  ZRNumber GetEinheitsPreisInclAAF(int category, MengenTyp qt) override;
  // e x (unit price incl. AAF / EKT sum) of the position; empty for 0.
  virtual ZRNumber GetAnteiligenEinheitsPreisInclAAF(int, MengenTyp qt);

  // ---- sums and reporting ------------------------------------------------------------------------
  int IsPartOfGesamtsummeKosten(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                int respectFilter, int ignoreSupplements) override;
  int IsPartOfGesamtsummePreise(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                int respectFilter, int ignoreSupplements) override;
  int IsPartOfGesamtsummeMengen(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                int respectFilter, int ignoreSupplements) override;
  int HasPartOfGesamtsummeKosten(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                 int respectFilter, int ignoreSupplements) override;
  int HasPartOfGesamtsummePreise(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                 int respectFilter, int ignoreSupplements) override;
  int HasPartOfGesamtsummeMengen(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                 int respectFilter, int ignoreSupplements) override;
  // Climbs to the position (item gets it); false without one or when it, or a
  // group above it, keeps it out of the sums.
  bool IsSumItem(ZRLVItem** item);
  int IsLEmeldepflichtig(int levelOnly, int respectFilter) override;
  using ZRLVPosItem::IsNotifiableForLE;
  bool IsNotifiableForLE(bool& childrenNotifiable) override;

  // ---- texts ------------------------------------------------------------------------------------
  ZRString ConvertKurzText(const ZRString& text, ZRLV* lv = nullptr) override;
  ZRString ConvertLangText(const ZRString& text, ZRLV* lv = nullptr) override;
  void DetermineLangTextTEAExisting() override;
  void DetermineLangTextTEBExisting() override;
  // Drops a base-data reference (">") from the LV quantity's formula, here and below.
  virtual void RemoveBDReference();

 private:
  void DetermineLangTextTEAExisting(const ZRString& text) override;
  void DetermineLangTextTEBExisting(const ZRString& text) override;
  // This internal position or one between it and its position is omitted.
  bool IsOmittedOnTheWay() const;
  // 0 costs, 1 prices, 2 quantities; has: the Has... form.
  int SumTest(int which, bool has, ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
              int respectFilter, int ignoreSupplements);

  ZRString m_posArtsCode;
};
