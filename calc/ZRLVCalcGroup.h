#pragma once
// ZRLVCalcGroup: the calc item of a group (and of the LV root and mega root)
// for one calculation mode. The group forwards every price, cost, KAS and BAS
// getter and every calculation step to it. The calculation engine derives
// from it and computes; here the steps compute nothing and the getters answer
// what the tables of the calc item hold, so tests and callers can fill them.
//
// Besides the tables of every calc item a group's calc item keeps its level
// factors, the deviations of the award factor and of fixed unit prices, the
// KAS quantities per service item and its costs per category.

#include <map>

#include "calc/ZRLVCalcItem.h"
#include "support/ZRAssoc.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRString.h"

class ZRGLDItem;
class ZRKostenart;
class ZRLVCalculations;

// Previous-value sums by key: per key the pair (quantity, amount).
using ZRLVVorwertSummenTable = ZRSmallHash<ZRString, ZRAssoc<ZRNumber, ZRNumber>>;
using ZRLVKostenSummenTable = ZRSmallHash<ZRKostenart*, ZRAssoc<ZRNumber, ZRNumber>>;
using ZRLVStundenSummenTable = ZRSmallHash<ZRStundenart*, ZRAssoc<ZRNumber, ZRNumber>>;

class ZRLVCalcGroup : public ZRLVCalcItem {
 public:
  explicit ZRLVCalcGroup(ZRLVItem* item = nullptr) : ZRLVCalcItem(item) {}
  ZRLVCalcGroup(const ZRLVCalcGroup& other);
  ~ZRLVCalcGroup() override = default;

  void Copy(const ZRLVCalcItem& other) override;
  void ClearAllCalculations() override;

  // ---- calculation steps (strategy, quantity type, ...) ---------------------
  virtual void CalcEinheitsPreise(ZRLVCalculations*, unsigned char, ZRGLDItem*) {}
  virtual void CalcGesamtPreise(ZRLVCalculations*, unsigned char, ZRGLDItem*) {}
  virtual void CalcEKTSums(ZRLVCalculations*, unsigned char) {}
  virtual void CalcGKTDiffSums(ZRLVCalculations*, unsigned char) {}
  virtual void CalcEKTDiffVAMSums(ZRLVCalculations*, unsigned char) {}
  // The sum of the children's costs (category 1) through the strategy.
  virtual void CalcKosten(ZRLVCalculations* calc, unsigned char qt, int kind, int flag, ZRGLDItem* gld);
  ZR_CALC_ITEM_CREATES_TABLES
  // Under the second time line the costs per interval by cost-type category
  // (and currency) are kept (calc/ZRLVCalcPosItemTime.cpp).
  void AddDistributedKostenPerCategory(int c, unsigned char qt, short category, long interval,
                                       const ZRNumber& v) override;
  void AddDistributedKostenPerCurrencyAndCategory(int c, unsigned char qt, const ZRString& currency, short category,
                                                  long interval, const ZRNumber& v) override;
  virtual void CalcKASMengen(ZRLVCalculations*, unsigned char, int, ZRGLDItem*) {}
  virtual void CalcKASStunden(ZRLVCalculations*, unsigned char, int, ZRGLDItem*) {}
  virtual void CalcBASMengen(ZRLVCalculations*, unsigned char, int, ZRGLDItem*) {}
  virtual void CalcBASStunden(ZRLVCalculations*, unsigned char, int, ZRGLDItem*) {}
  virtual void CalcMenge(unsigned char, ZRGLDItem*) {}
  virtual void CalcAbweichungAAF(unsigned char) {}
  virtual void CalcAbweichungEPFest(unsigned char) {}

  // ---- values in the contract currency and derived totals --------------------
  virtual ZRCurrencyNumber GetEinheitsPreisVTWforGLD(int category, unsigned char qt) const {
    return GetEinheitsPreisVTW(category, qt);
  }
  virtual ZRCurrencyNumber GetGesamtPreisVTWforGLD(int category, unsigned char qt) const {
    return GetGesamtPreisVTW(category, qt);
  }
  virtual ZRExtendedNumber GetGesamtPreisOhneAAF(int category, unsigned char qt) const {
    return GetGesamtPreis(category, qt);
  }
  virtual ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int category, unsigned char qt) const {
    return GetGesamtPreisVTW(category, qt);
  }
  // The share of one cost type (main type, currency text) in the unit and total price.
  virtual ZRNumber GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                          unsigned char qt);
  virtual ZRNumber GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                        unsigned char qt);
  using ZRLVCalcItem::GetEinheitsPreisAnteil;
  using ZRLVCalcItem::GetGesamtPreisAnteil;
  using ZRLVCalcItem::GetStundenProEinheit;
  virtual ZRNumber GetStundenProEinheit(unsigned char, ZRGLDItem*) const { return {}; }
  virtual ZRLVKostenLeistungsItemTable* GetKASMengenForAllLeistungsItem(int category, unsigned char qt);
  ZRLVKostenLeistungsItemTable& KASMengenForAllLeistungsItemTable(int category, unsigned char qt) {
    return m_kasProItem[{category, qt}];
  }
  virtual void GetVorwertSummen(int, unsigned char, ZRLVVorwertSummenTable&) {}
  virtual void GetKostenSummen(int, unsigned char, ZRLVKostenSummenTable&) {}
  virtual void GetStundenSummen(int, unsigned char, ZRLVStundenSummenTable&) {}

  // ---- deviations and set prices -------------------------------------------
  virtual ZRNumber GetAbweichungAAF(unsigned char qt) const { return Number(m_abwAAF, qt); }
  virtual ZRNumber GetAbweichungEPFest(unsigned char qt) const { return Number(m_abwEPFest, qt); }
  virtual void SetAbweichungAAF(unsigned char qt, const ZRNumber& v) { m_abwAAF[qt] = v; }
  virtual void SetAbweichungEPFest(unsigned char qt, const ZRNumber& v) { m_abwEPFest[qt] = v; }


  // ---- costs per category (the LV root and the mega root ask them) ------------
  virtual ZRNumber GetKostenPerCategory(short category, int, unsigned char qt) const {
    return Number(m_kostenPerCategory, static_cast<int>(category), qt);
  }
  virtual ZRNumber GetKostenPerCurrencyAndPerCategory(const ZRString&, short category, int index,
                                                      unsigned char qt) const {
    return GetKostenPerCategory(category, index, qt);
  }
  void SetKostenPerCategory(short category, unsigned char qt, const ZRNumber& v) {
    m_kostenPerCategory[{category, qt}] = v;
  }

  // ---- level factors ---------------------------------------------------------
  ZRNumber GetLevelFaktor(int category, unsigned char qt) const override {
    return Number(m_levelFaktor, category, qt);
  }
  ZRNumber GetLevelFaktorVTW(int category, unsigned char qt) const override {
    return Number(m_levelFaktorVTW, category, qt);
  }
  void SetLevelFaktor(int category, unsigned char qt, const ZRNumber& v) { m_levelFaktor[{category, qt}] = v; }
  void SetLevelFaktorVTW(int category, unsigned char qt, const ZRNumber& v) { m_levelFaktorVTW[{category, qt}] = v; }


 protected:
  static ZRNumber Number(const std::map<unsigned char, ZRNumber>& values, unsigned char qt) {
    auto it = values.find(qt);
    return it == values.end() ? ZRNumber() : it->second;
  }
  static ZRNumber Number(const std::map<Slot, ZRNumber>& values, int category, unsigned char qt) {
    auto it = values.find({category, qt});
    return it == values.end() ? ZRNumber() : it->second;
  }

 private:
  std::map<Slot, ZRLVKostenLeistungsItemTable> m_kasProItem;
  std::map<unsigned char, ZRNumber> m_abwAAF;
  std::map<unsigned char, ZRNumber> m_abwEPFest;
  std::map<Slot, ZRNumber> m_kostenPerCategory;
  std::map<Slot, ZRNumber> m_levelFaktor;
  std::map<Slot, ZRNumber> m_levelFaktorVTW;
};
