#pragma once
// ZRLVGroup: a group of an LV tree. Flags 40 to 48.
//
// A group owns no prices, costs or quantities of its own making: its calc
// group (one per calculation mode) computes its sums, and the group forwards
// every price, cost, KAS and BAS getter and calculation step to it. What the
// group decides itself: which of its children and ancestors take part in a
// sum (alternatives, filter), which sum categories occur below it, its
// assignment number with index, its factor, discount amount and total sum,
// the tests over its subtree, its quantities while a GLD item references it,
// and its five columns of LVLEIST.

#include "calc/ZRLVCalcGroup.h"
#include "items/ZRLVBIMBag.h"
#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagsById.h"
#include "support/ZRFastCast.h"

class ZRLVPosition;

class ZRLVGroup : public ZRLVFlagsById<ZRLVLeistungsItem, 40> {
 public:
  ZRLVGroup();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVGroup(ZRLVLeistungsItem& source);
  // Copies the service item, then the group's values through Copy.
  ZRLVGroup(const ZRLVGroup& other);
  ZRLVGroup& operator=(const ZRLVGroup& other);
  ~ZRLVGroup() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVGroup)
  ZRModelObject* Dup() const override { return new ZRLVGroup(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override;
  void ReInitialize() override;

  int IsLVItemGroup() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_GROUP; }
  int HasREMenge() override { return 1; }
  int IsLEMengeKostenFlag() override { return 0; }
  int IsREmeldepflichtig(int, int) override { return 0; }
  bool HasSingleDistribution() override { return true; }
  void SetSingleDistributionFlag(bool on) override { m_singleDistribution = on; }
  bool GetSingleDistributionFlag() const { return m_singleDistribution; }
  using ZRLVLeistungsItem::IsNotifiableForLE;
  bool IsNotifiableForLE(bool& childrenNotifiable) override {
    childrenNotifiable = true;
    return false;
  }
  int CompareP1(ZRLVLeistungsItem* item) override {
    return item && item->GetPositionsArt1() == GetPositionsArt1() ? 1 : 0;
  }

  // ---- flags (global ids 40 to 48) -------------------------------------------------------
  // 0xFF outside 40-48.
  int GetFlag(int id) const override;
  // Refused (0) outside 40-48 and when IsSetFlagAllowed says no. Setting flag
  // 40 to 'A' gives an assignment number without index the index 1.
  int SetFlag(int id, int value) override;
  // False only for flag 40 while groups and positions may not be changed.
  int IsSetFlagAllowed(int id) override;
  ZRString GetFlagExtern(int id) const override;
  void SetPositionsArt1(const ZRString& text) override;
  ZRString GetPositionsArt1() override { return ZRString(1, static_cast<char>(GetFlagChar(40))); }
  ZRString GetPositionsArt1Extern() override { return GetFlagExtern(40); }
  void GetPositionsArt1Strings(ZRSColl<ZRString>& list, int internal) override {
    GetAllFlagDescriptions(0, list, internal);
  }
  int IsNeueSeite() override { return GetFlagChar(41) == '1' ? 1 : 0; }
  void SetMFSeitenwechsel(int on) override { SetFlag(41, on ? 1 : 0); }
  int IsZuBearbeiten() override { return GetFlagChar(46) == '1' ? 1 : 0; }
  int IsVorwertReferenced() override { return GetFlagChar(43) != 'X' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(44) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(45) == 'J'; }
  // Whether this group or a group above it is an alternative (flag 40 'A').
  bool IsParentAlternativ();

  // ---- assignment number: integer part the number, first decimal the index ------------------
  void SetZuordnungsZahlWithIndex(const ZRNumber& value);
  void SetZuordnungsZahlWithIndex(int, const ZRNumber& value) override { SetZuordnungsZahlWithIndex(value); }
  // N: empty; G: the integer part; A without index: the number + 0.1; else the number.
  ZRNumber GetZuordnungsZahlWithIndex();
  ZRNumber GetZuordnungsZahlWithIndex(int) override { return GetZuordnungsZahlWithIndex(); }
  int GetZuordnungsZahl() override;
  int GetZuordnungsIndex() override;
  void SetZuordnungsZahlIndex(int index) override;
  // The stored number as it stands.
  const ZRNumber& GetStoredZuordnungsZahl() const { return m_zuordnungsZahl; }

  // ---- factor, key, amounts ----------------------------------------------------------------
  ZRFormulaNumber GetFaktor() const override { return m_faktor; }
  // The number GetFaktor of this class answers (a copy keeps only a valid
  // number), read in place without copying the formula: a group's parent
  // asks it for every child.
  ZRNumber FaktorNumber() const { return m_faktor.IsValid() ? ZRNumber(m_faktor) : ZRNumber(); }
  virtual void SetFaktor(const ZRFormulaNumber& v);
  void SetFaktor(const ZRNumber& v) override { SetFaktor(ZRFormulaNumber(v)); }
  using ZRLVLeistungsItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return m_keyVTW; }
  // The key GetKeyVTW of this class answers, without a copy.
  const ZRString& StoredKeyVTW() const { return m_keyVTW; }
  void SetKeyVTW(const ZRString& key) override { SetA(m_keyVTW, key); }
  ZRCurrencyNumber GetDiscountAmt() override { return m_discountAmt; }
  void SetDiscountAmt(const ZRCurrencyNumber& v) override { SetDiscountAmt(ZRFormulaCurrencyNumber(v)); }
  virtual void SetDiscountAmt(const ZRFormulaCurrencyNumber& v);
  ZRCurrencyNumber GetTotalSUM() override { return m_totalSUM; }
  void SetTotalSUM(const ZRCurrencyNumber& v) override { SetTotalSUM(ZRFormulaCurrencyNumber(v)); }
  virtual void SetTotalSUM(const ZRFormulaCurrencyNumber& v);
  ZRFormulaCurrencyNumber GetDiscountAmtFormula() const { return m_discountAmt; }
  ZRFormulaCurrencyNumber GetTotalSUMFormula() const { return m_totalSUM; }

  // ---- quantities (only while a GLD item references the group) -------------------------------
  ZRFormulaNumber GetLVMenge() override { return m_lvMenge; }
  ZRFormulaNumber GetVAMenge() override { return m_vaMenge; }
  void SetLVMenge(const ZRFormulaNumber& v, int) override;
  void SetVAMenge(const ZRFormulaNumber& v, int) override;
  void SetDEMenge(const ZRNumber& v, int) override { m_deMenge = v; }
  ZRNumber GetDEMenge() override { return m_deMenge; }
  // 1 for every type unless a GLD item references the group.
  ZRFormulaNumber GetMenge(unsigned char type) override;
  using ZRLVLeistungsItem::SetMenge;
  void SetMenge(unsigned char type, const ZRFormulaNumber& v, int flag) override;
  virtual void SetMenge(unsigned char type, const ZRNumber& v);
  // LV quantities of the child positions plus this sum of the child groups.
  ZRNumber GetMengeForBezugsmenge();
  ZRNumber GetDiffBezugsmenge() override;

  // ---- calculation, forwarded to the calc group of the current mode ---------------------------
  ZRLVCalcItem* GetCalculation(int mode = -1) override;
  // The calc group of the current mode, null without LV.
  // Every getter of the group's values asks it (a group's parent asks each
  // child's per category and quantity type), hence the remembered cast.
  ZRLVCalcGroup* GetCalcGroup() { return korvel::FastCast<ZRLVCalcGroup*>(GetCalculation(-1)); }
  void ClearAllCalculations() override;
  using ZRLVItem::CalcEinheitsPreise;
  using ZRLVItem::CalcGesamtPreise;
  using ZRLVItem::CalcKosten;
  using ZRLVItem::CalcKASMengen;
  using ZRLVItem::CalcKASStunden;
  using ZRLVItem::CalcBASMengen;
  using ZRLVItem::CalcBASStunden;
  void CalcEinheitsPreise(ZRLVCalculations* c, MengenTyp qt, ZRGLDItem* gld) override;
  void CalcGesamtPreise(ZRLVCalculations* c, MengenTyp qt, ZRGLDItem* gld) override;
  void CalcEKTSums(ZRLVCalculations* c, MengenTyp qt) override;
  void CalcGKTDiffSums(ZRLVCalculations* c, MengenTyp qt) override;
  void CalcEKTDiffVAMSums(ZRLVCalculations* c, MengenTyp qt) override;
  void CalcKosten(ZRLVCalculations* c, MengenTyp qt, int mode, int first, ZRGLDItem* gld) override;
  void CalcKASMengen(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcKASStunden(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcBASMengen(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcBASStunden(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) override;
  void CalcMenge(MengenTyp qt, ZRGLDItem* gld) override;
  virtual void CalcAbweichungAAF(MengenTyp qt);
  virtual void CalcAbweichungEPFest(MengenTyp qt);

  using ZRLVItem::GetEinheitsPreis;
  ZRExtendedNumber GetEinheitsPreis(int category, MengenTyp qt) override;
  ZRCurrencyNumber GetEinheitsPreisVTW(int category, MengenTyp qt) override;
  virtual ZRCurrencyNumber GetEinheitsPreisVTWforGLD(int category, MengenTyp qt);
  ZRExtendedNumber GetGesamtPreis(int category, MengenTyp qt) override;
  virtual ZRExtendedNumber GetUrsGp(int category, MengenTyp qt);
  ZRCurrencyNumber GetGesamtPreisVTW(int category, MengenTyp qt) override;
  virtual ZRCurrencyNumber GetGesamtPreisVTWforGLD(int category, MengenTyp qt);
  ZRExtendedNumber GetGesamtPreisOhneAAF(int category, MengenTyp qt) override;
  ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int category, MengenTyp qt) override;
  ZRExtendedNumber GetEKTSum(int category, MengenTyp qt) override;
  ZRExtendedNumber GetGKTDiffSum(int category, MengenTyp qt) override;
  ZRExtendedNumber GetEKTDiffVAMSum(int category, MengenTyp qt) override;
  using ZRLVLeistungsItem::GetEKTGesamtSum;
  ZRExtendedNumber GetEKTGesamtSum(int category, MengenTyp qt) override { return GetEKTSum(category, qt); }
  ZRLVKostenTable* GetEinheitsPreisAnteil(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetGesamtPreisAnteil(int category, MengenTyp qt) override;
  ZRNumber GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* k, int category, MengenTyp qt) override;
  ZRNumber GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* k, int category, MengenTyp qt) override;
  using ZRLVItem::GetKosten;
  ZRLVKostenTable* GetKosten(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetKostenProCurrency(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetKASMengen(int category, MengenTyp qt) override;
  ZRLVKostenLeistungsItemTable* GetKASMengenForAllLeistungsItem(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetKASStunden(int category, MengenTyp qt) override;
  ZRLVStundenartTable* GetBASMengen(int category, MengenTyp qt) override;
  ZRLVStundenartTable* GetBASStunden(int category, MengenTyp qt) override;
  virtual ZRNumber GetStundenProEinheit(MengenTyp qt, ZRGLDItem* gld);
  using ZRLVItem::GetStundenProEinheit;
  ZRNumber GetAbweichungAAF(int, MengenTyp qt) override;
  ZRNumber GetAbweichungEPFest(int, MengenTyp qt) override;
  virtual void SetAbweichungAAF(MengenTyp qt, const ZRNumber& v);
  virtual void SetAbweichungEPFest(MengenTyp qt, const ZRNumber& v);
  virtual void SetEinheitsPreis(int category, MengenTyp qt, const ZRExtendedNumber& v);
  virtual void SetEinheitsPreisVTW(int category, MengenTyp qt, const ZRExtendedNumber& v);
  virtual void SetEinheitsPreisVTWforGLD(int category, MengenTyp qt, const ZRExtendedNumber& v);
  virtual void GetVorwertSummen(int category, MengenTyp qt, ZRLVVorwertSummenTable& table);
  virtual void GetKostenSummen(int category, MengenTyp qt, ZRLVKostenSummenTable& table);
  virtual void GetStundenSummen(int category, MengenTyp qt, ZRLVStundenSummenTable& table);

  // ---- derived values ------------------------------------------------------------------------
  // The variant total (category 0x200) with status 8 when not empty.
  virtual ZRExtendedNumber GetGesamtPreisVariantPos(int, MengenTyp qt);
  ZRCurrencyNumber GetGesamtPreisVariantPosVTW(int, MengenTyp qt) override;
  ZRNumber GetGesamtPreisVariantPosVV() override { return GetGesamtPreisVariantPos(1, 1); }
  ZRExtendedNumber GetGesamtPreisVV() { return GetGesamtPreis(1, 1); }
  // Variant total less total price (empty total as 0); empty for no variant
  // total or no difference, else the difference with status 8.
  ZRExtendedNumber GetDiffGesamtPreisVariantPosLV() { return DiffVariant(0); }
  ZRExtendedNumber GetDiffGesamtPreisVariantPosVV() { return DiffVariant(1); }
  ZRNumber GetMehrMinder(MengenTyp) override { return m_mehrMinder; }
  ZRNumber GetMindestrechnungswert() override;
  // f x EKT sum, f x EKT total and f x total price with the distribution factor f of the interval.
  ZRExtendedNumber GetPartOfEKTSum(int category, MengenTyp qt, long interval) override;
  ZRExtendedNumber GetPartOfEKTGesamtSum(int category, MengenTyp qt, long interval) override;
  ZRCurrencyNumber GetPartOfGesamtPreisVTW(int category, MengenTyp qt, long interval) override;
  // The distribution factor of an interval (1 for an item without schedule distribution).
  ZRNumber GetDistributionFactorWD(long /*interval*/) override { return ZRNumber(1); }
  // Product of the level factors of the item and its ancestors below the root
  // (kaw non-zero: calculation currency); empty factors are skipped.
  ZRExtendedNumber CalcFaktor(ZRLVLeistungsItem* item, unsigned char qt, int kaw) override;

  // ---- tests over the subtree ------------------------------------------------------------------
  virtual bool HasErloesPos();
  virtual bool HasNUPos();
  virtual bool HasPosItemWithNUPosRef();
  virtual bool HasZuschlagPos();

  // ---- sum membership ----------------------------------------------------------------------------
  int IsPartOfGesamtsummeKosten(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                int respectFilter, int ignoreSupplements) override;
  int IsPartOfGesamtsummePreise(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                int respectFilter, int ignoreSupplements) override;
  int IsPartOfGesamtsummeMengen(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                int respectFilter, int ignoreSupplements) override;
  int HasPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp qt, int mask, int, int respectFilter,
                                 int) override;
  int HasPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp qt, int mask, int, int respectFilter,
                                 int) override;
  int HasPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int respectFilter, int) override;
  // The sum categories that occur among the direct children (kind 0
  // quantities, 1 prices, 2 costs), ORed into mask.
  void GetSummationCategories(ZRLVCalculations* c, MengenTyp qt, long& mask, int kind);
  int IsLEmeldepflichtig(int levelOnly, int respectFilter) override;
  // Whether an ancestor of the item is an alternative group.
  bool IsItemSumme(ZRGLDItem*, ZRLVItem* item);

  // ---- brackets in printouts --------------------------------------------------------------------
  bool MustBracketGP(MengenTyp qt, int levelOnly) override;
  bool MustBracketGKT(MengenTyp qt, int levelOnly) override;
  bool MustBracketMehrMinder(MengenTyp qt, int levelOnly) override;

  // ---- KAS quantities per service item -------------------------------------------------------------
  ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int category, MengenTyp qt) override;
  bool HasPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int category, MengenTyp qt);
  using ZRLVItem::HasPartOfKASMengen;
  bool GetAllLeistungsItemForKASMenge(ZRKostenart* k, ZRPtrArray<ZRLVLeistungsItem*>& out, int category,
                                      MengenTyp qt) override;

  // ---- more ---------------------------------------------------------------------------------------
  ZRString GetKennzeichenString() override;
  ZRString GetKennzeichenString_G() override { return GetKennzeichenString(); }
  ZRString GetShortCutofItemType() override;
  int CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(bool filtered) override;
  void CalcMehrMinder(ZRLVCalculations* c, MengenTyp qt) override;
  void DetermineLangTextTEAExisting() override;
  void DetermineLangTextTEBExisting() override;
  ZRString ConvertKurzText(const ZRString& text, ZRLV* lv = nullptr) override;
  ZRString ConvertLangText(const ZRString& text, ZRLV* lv = nullptr) override;
  static ZRString** LoadLvFlagsExtern(ZRString** flags) { return flags; }

  // ---- BIM object ids (gathered from the subtree) ----------------------------------------------------
  ZRBag<ZRString>* GetBIMObjects() override { return m_bim.Get(); }
  ZRBag<ZRString>* GetOrCreateBIMObjectsPtr() override { return m_bim.GetOrCreate(); }
  void RemoveAllBIMObjects() override { m_bim.RemoveAll(); }
  void AccumulateBIMObjectsOfChildren(int filteredOnly) override;

 protected:
  virtual void Copy(ZRLVGroup& source);
  using ZRLVLeistungsItem::Copy;
  // The LV's current mode's calc group without making one.
  ZRLVCalcGroup* FindCalcGroup() const;
  // The stored factor back to 1, without marking the item (a calculation step).
  void ResetStoredFaktor() { m_faktor = ZRFormulaNumber(ZRNumber(1)); }

 private:
  void DetermineLangTextTEAExisting(const ZRString& text) override;
  void DetermineLangTextTEBExisting(const ZRString& text) override;
  ZRExtendedNumber DiffVariant(MengenTyp qt);
  // Step 1 of the sum membership: whether an alternative group counts at all.
  bool AlternativeCounts(MengenTyp qt, int mask, bool prices);
  // Steps 2 to 4, shared by the three tests.
  int PartOfAbove(int which, ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                  int respectFilter, int ignoreSupplements);
  bool AncestorBracket() const;

  ZRFormulaNumber m_lvMenge;
  ZRFormulaNumber m_vaMenge;
  ZRNumber m_deMenge;
  ZRNumber m_zuordnungsZahl;
  ZRFormulaNumber m_faktor;
  ZRString m_keyVTW;
  ZRNumber m_mehrMinder;
  bool m_singleDistribution = true;
  ZRFormulaCurrencyNumber m_discountAmt;
  ZRFormulaCurrencyNumber m_totalSUM;
  ZRLVBIMBag m_bim;
};
