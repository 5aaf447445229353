#pragma once
// ZRLVRoot: the root item of an LV's item tree. It knows its LV; every item of
// the tree finds its LV through it. The root is a subcontractor group; it has
// no factor and no kind of its own (it is never alternative), its short text
// is the LV's name, and it keeps the LV's cost-plus factor per quantity type.

#include "subcontract/ZRLVNUGroup.h"
#include "support/ZRSmallHash.h"

class ZRLVRoot : public ZRLVNUGroup {
 public:
  ZRLVRoot();
  // The group's copy; an empty factor cache; the source's LV.
  ZRLVRoot(const ZRLVRoot& other);
  ZRLVRoot& operator=(const ZRLVRoot& other);
  ~ZRLVRoot() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVRoot)
  ZRModelObject* Dup() const override { return new ZRLVRoot(*this); }
  void Initialize() override;
  // The item base's re-initialisation only, then no LV.
  void ReInitialize() override;

  int IsLVItemRoot() const override { return 1; }
  bool IsLVNUItemGroup() override { return true; }

  // The LV of the tree (not owned).
  ZRLV* GetLv(int = 0) const override { return m_lv; }
  // A new LV (not null) first lets every service item of its tree cache it.
  virtual void SetLv(ZRLV* lv);

  // The root has no factor, kind or pass-on status of its own.
  ZRFormulaNumber GetFaktor() const override { return ZRFormulaNumber(ZRNumber(1)); }
  ZRString GetPositionsArt1() override { return {}; }
  ZRString GetPositionsArt2Extern() override { return {}; }
  ZRString GetWeitergabeStatusString() override { return {}; }
  void GetPositionsArt1Strings(ZRSColl<ZRString>&, int) override {}
  // The LV's name; empty without LV.
  ZRString GetKurzText() const override;
  // The root has no siblings: the item becomes its first child.
  int InsertSiblingAfter(ZRLVItem* item) override;
  using ZRLVNUGroup::CalcGesamtPreise;
  // Puts the stored factor back to 1, then the group's step.
  void CalcGesamtPreise(ZRLVCalculations* c, MengenTyp qt, ZRGLDItem* gld) override;
  // At the root the prices without award factor are the prices.
  ZRExtendedNumber GetGesamtPreisOhneAAF(int category, MengenTyp qt) override { return GetGesamtPreis(category, qt); }
  ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int category, MengenTyp qt) override {
    return GetGesamtPreisVTW(category, qt);
  }
  // The calc item's cost for a category (per currency); empty without calc item.
  ZRNumber GetKostenPerCategory(short category, int index, MengenTyp qt) override;
  ZRNumber GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int index,
                                              MengenTyp qt) override;

  // Cost-plus factor: total price / EKT total of category 1, for quantity
  // types 0 and 1, unless the LV is filtered or has an active GLD.
  using ZRLVNUGroup::CalcFaktorKostenPlusZ;
  void CalcFaktorKostenPlusZ(MengenTyp qt) override;
  // Empty in an order LV with cost type 3, else the cached factor (empty when none).
  ZRNumber GetFaktorKostenPlusZ(MengenTyp qt) override;

 protected:
  virtual void Copy(ZRLVRoot& source);
  using ZRLVNUGroup::Copy;

 private:
  ZRLV* m_lv = nullptr;
  ZRSmallHash<unsigned char, ZRExtendedNumber> m_faktorKostenPlusZ{8};
};
