#pragma once
// ZRLVCalcGroup: the calc item of a group (and of the LV root and mega root)
// for one calculation mode. The group forwards every price, cost, KAS and BAS
// getter and every calculation step to it.
//
// Every value is a sum over the group's children, kept per sum category and
// quantity type: the strategy of the LV's kind gives, per child, the mask of
// categories the child's values go into; a child group feeds the same
// category (an alternative group is remapped). The prices are computed in two
// steps per quantity type: the price sums (the group's unit price) from the
// children, then the totals under the group's factor, discount or fixed
// total sum, in the calculation and in the contract currency.
//
// Besides the tables of every calc item a group's calc item keeps the sums of
// its children's Urs GP, its contract-currency sums under a GLD node, its
// level factors, the deviations of the award factor and of fixed unit prices,
// the KAS quantities per service item and its costs per category.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "support/ZRAssoc.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRString.h"

class ZRGLDItem;
class ZRKostenart;
class ZRLV;
class ZRLVCalculations;
class ZRLVGroup;
class ZRLVLeistungsItem;
class ZRLVPosItem;

// The summaries of the items and cost-estimate lines below a group: per key
// the pair (value sum, quantity sum), the value sum in the pair's key and the
// quantity sum in its value. The previous-value sums (by previous-value OZ)
// leave the value sum empty.
using ZRLVVorwertSummenTable = ZRSmallHash<ZRString, ZRAssoc<ZRNumber, ZRNumber>>;
using ZRLVKostenSummenTable = ZRSmallHash<ZRKostenart*, ZRAssoc<ZRNumber, ZRNumber>>;
using ZRLVStundenSummenTable = ZRSmallHash<ZRStundenart*, ZRAssoc<ZRNumber, ZRNumber>>;

// The parent's cost tables of one (category, quantity type) that a child's
// costs go into, asked of the parent's calc item on first use: a walk over
// the children asks once, as a calc item keeps each table at its address.
// The per-currency table is made only when a child brings such costs.
class ZRLVChildCostTargets {
 public:
  ZRLVChildCostTargets(ZRLVCalcItem* target, int category, unsigned char qt)
      : m_target(target), m_category(category), m_qt(qt) {}
  bool Holds(const ZRLVCalcItem* target, int category, unsigned char qt) const {
    return m_target == target && m_category == category && m_qt == qt;
  }
  ZRLVKostenTable* Kosten() {
    if (!m_kosten) m_kosten = m_target->GetCreateKosten(m_category, m_qt);
    return m_kosten;
  }
  ZRLVKostenTable* KostenProCurrency() {
    if (!m_perCurrency) m_perCurrency = m_target->GetCreateKostenProCurrency(m_category, m_qt);
    return m_perCurrency;
  }

 private:
  ZRLVCalcItem* m_target;
  int m_category;
  unsigned char m_qt;
  ZRLVKostenTable* m_kosten = nullptr;
  ZRLVKostenTable* m_perCurrency = nullptr;
};

// The deviations of a calc group per quantity type: of the award factor and
// of fixed unit prices. A parent reads both of every child group in each of
// its walks; the quantity types a run calculates are small numbers, so their
// two deviations lie side by side in the calc group itself, in the block the
// parent's walk asked ahead for, instead of in the heap nodes of a tree (two
// or three misses per child). Any other quantity type is kept aside. A
// deviation never stored reads as the empty number, as one stored empty.
class ZRLVGroupDeviations {
 public:
  ZRNumber Get(bool aaf, unsigned char qt) const {
    if (qt < kInPlace) return Of(m_inPlace[qt], aaf);
    auto it = m_other.find(qt);
    return it == m_other.end() ? ZRNumber() : Of(it->second, aaf);
  }
  void Set(bool aaf, unsigned char qt, const ZRNumber& v) {
    Both& both = qt < kInPlace ? m_inPlace[qt] : m_other[qt];
    (aaf ? both.aaf : both.epFest) = v;
  }
  void Clear() {
    m_inPlace.fill(Both());
    m_other.clear();
  }
  // The deviations kept in place (what a walk over child groups asks ahead for).
  const auto& InPlace() const { return m_inPlace; }

 private:
  static constexpr int kInPlace = 10;
  struct Both {
    ZRNumber aaf;
    ZRNumber epFest;
  };
  static const ZRNumber& Of(const Both& both, bool aaf) { return aaf ? both.aaf : both.epFest; }
  std::array<Both, kInPlace> m_inPlace{};
  std::map<unsigned char, Both> m_other;
};

class ZRLVCalcGroup : public ZRLVCalcItem {
 public:
  explicit ZRLVCalcGroup(ZRLVItem* item = nullptr) : ZRLVCalcItem(item) {}
  // A copy takes over the values (deep: it shares no table) and belongs to no
  // item until set.
  ZRLVCalcGroup(const ZRLVCalcGroup& other);
  ~ZRLVCalcGroup() override = default;

  void Copy(const ZRLVCalcItem& other) override;
  // Empties every value; the share maps of the last unit-price calculation
  // stay until the next CalcEinheitsPreise resets them.
  void ClearAllCalculations() override;

  // ---- the group item and the LV whose options and strategy apply -----------------
  ZRLVGroup* GetGroup() const;
  void SetGroup(ZRLVGroup*& group);
  // The LV of the GLD whose item references the group, else the group's own LV.
  ZRLV* GetCalcLV() const;
  // The position-kind code of cost and quantity sums: the item's code, with a
  // twelfth character 'B' (the base position of variants) read as 'N'.
  static ZRString GetSummationPosArtsString(ZRLVLeistungsItem* item);
  // The position-kind code of price sums (the empty text for other items).
  static ZRString GetPosArtsString(ZRLVLeistungsItem* item);

  // ---- calculation steps (strategy, quantity type, ...) ---------------------
  // The price sums of qt from the children (the group's unit prices).
  virtual void CalcEinheitsPreise(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node);
  // The totals of qt from the price sums, then Urs GP and the deviations.
  virtual void CalcGesamtPreise(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node);
  virtual void CalcUrsGesamtPreise(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node);
  // The strategy's EKT sum of every category (entries of empty sums removed).
  virtual void CalcEKTSums(ZRLVCalculations* calcs, unsigned char qt);
  // Order LVs only: the children's difference sums (category 1) that are not
  // bracketed, one number stored under every category.
  virtual void CalcGKTDiffSums(ZRLVCalculations* calcs, unsigned char qt);
  virtual void CalcEKTDiffVAMSums(ZRLVCalculations* calcs, unsigned char qt);
  // The drivers of costs, KAS and BAS quantities and hours of qt: the sums
  // are emptied (their entries stay), each child that counts (or each child
  // node of the GLD node) is handed to its per-child operation below, and
  // the entries that stayed empty are dropped (KAS quantities and hours keep
  // them). kind is handed on to the per-child cost operation.
  virtual void CalcKosten(ZRLVCalculations* calcs, unsigned char qt, int kind, int flag, ZRGLDItem* node);
  ZR_CALC_ITEM_CREATES_TABLES
  // Under the second time line the costs per interval by cost-type category
  // (and currency) are kept (calc/ZRLVCalcPosItemTime.cpp).
  void AddDistributedKostenPerCategory(int c, unsigned char qt, short category, long interval,
                                       const ZRNumber& v) override;
  void AddDistributedKostenPerCurrencyAndCategory(int c, unsigned char qt, const ZRString& currency, short category,
                                                  long interval, const ZRNumber& v) override;
  ZRLVCategoryIntervalTable* GetCreateDistributedKostenPerCategory(int c, unsigned char qt) override {
    return &Dist().categories[{IntervalCategory(c), qt}];
  }
  ZRLVCurrencyCategoryTable* GetCreateDistributedKostenForAllCurrenciesPerCategory(int c, unsigned char qt) override {
    return &Dist().currencyCategories[{IntervalCategory(c), qt}];
  }
  virtual void CalcKASMengen(ZRLVCalculations* calcs, unsigned char qt, int flag, ZRGLDItem* node);
  virtual void CalcKASStunden(ZRLVCalculations* calcs, unsigned char qt, int flag, ZRGLDItem* node);
  virtual void CalcBASMengen(ZRLVCalculations* calcs, unsigned char qt, int flag, ZRGLDItem* node);
  virtual void CalcBASStunden(ZRLVCalculations* calcs, unsigned char qt, int flag, ZRGLDItem* node);
  // The quantity of a group that a GLD node refers to: the sum of its
  // children's quantities (under the node's shares and unit conversion);
  // any other group keeps its quantity.
  virtual void CalcMenge(unsigned char qt, ZRGLDItem* node);
  // The same for the costs: items flagged out of the costs ('A', 'E', 'R')
  // and group children count 0.
  virtual void CalcMengeForKosten(unsigned char qt, ZRGLDItem* node);
  // The sum of the deviations of the children that count in the price total.
  virtual void CalcAbweichungAAF(unsigned char qt);
  virtual void CalcAbweichungEPFest(unsigned char qt);

  // ---- what one child adds to the sums ----------------------------------------
  // A position's total price (and Urs GP) into the price sums of its mask;
  // key is the group's contract currency.
  virtual void AddPositionPreise(ZRLVLeistungsItem* child, const ZRString& key, ZRLVCalculations* calcs,
                                 unsigned char qt, ZRGLDItem* node);
  virtual void AddPositionUrsGp(ZRLVLeistungsItem* child, const ZRString& key, ZRLVCalculations* calcs,
                                unsigned char qt, ZRGLDItem* node);
  // A group child's totals into the same categories (an alternative group
  // remapped).
  virtual void AddGroupPreise(ZRLVLeistungsItem* child, const ZRString& key, ZRLVCalculations* calcs,
                              unsigned char qt, ZRGLDItem* node);
  virtual void AddGroupUrsGp(ZRLVLeistungsItem* child, const ZRString& key, ZRLVCalculations* calcs,
                             unsigned char qt, ZRGLDItem* node);
  // An internal position carrying a GLD item: its total price into the price
  // sums of its mask (nothing else).
  virtual void AddInternPositionPreise(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt);
  virtual void AddPositionKosten(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt, int flag,
                                 ZRGLDItem* node);
  virtual void AddGroupKosten(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt, int flag,
                              ZRGLDItem* node);
  virtual void AddPositionKASMengen(ZRLVPosItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                    ZRGLDItem* node);
  virtual void AddGroupKASMengen(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                 ZRGLDItem* node);
  virtual void AddPositionKASStunden(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                     ZRGLDItem* node);
  virtual void AddGroupKASStunden(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                  ZRGLDItem* node);
  virtual void AddPositionBASMengen(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                    ZRGLDItem* node);
  virtual void AddGroupBASMengen(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                 ZRGLDItem* node);
  virtual void AddPositionBASStunden(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                     ZRGLDItem* node);
  virtual void AddGroupBASStunden(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt,
                                  ZRGLDItem* node);
  // What the base strategy's CalcCostWithChild adds for a child group: its
  // costs of childCat (source: its calc item; costs not empty) into the
  // parent's tables of parentCat, with its distributed costs and its costs
  // per schedule task when the LV computes values over time.
  static void AddChildGroupCosts(ZRLVLeistungsItem* child, ZRLVCalcItem* source, ZRLVLeistungsItem* parent,
                                 ZRLVCalcItem* target, ZRLVChildCostTargets& tables, int childCat, int parentCat,
                                 unsigned char qt, const ZRLVKostenTable& costs, const ZRLVKostenTable* perCur);
  // What AddChildCostsFrom found for a child: its cost tables, whether they
  // are those of every quantity type (ZRLVCalcPosItem::CostTables), the
  // factor (raw bits) and whether it added them (and its costs per
  // currency). A plain position is an LV position without values over time;
  // any other child leaves it false. With look set nothing is added: only
  // found.
  struct ChildCostInputs {
    bool look = false;
    bool plainPosition = false;
    bool added = false;
    bool perCurrencyAdded = false;
    bool everyType = false;
    const ZRLVKostenTable* costs = nullptr;
    const ZRLVKostenTable* perCurrency = nullptr;
    std::uint64_t factorBits = 0;
    bool operator==(const ChildCostInputs&) const = default;
  };
  // What the base strategy's CalcCostWithChild adds once the child's calc
  // item (source) and the parent's (target) are found, into the parent's
  // tables of parentCat: a walk over a group's own children holds the target
  // and its tables for all of them. seen (when given) tells what was found.
  static void AddChildCostsFrom(ZRLVCalculations* calcs, ZRLVLeistungsItem* child, ZRLVCalcItem* source, int childCat,
                                unsigned char qt, ZRLVLeistungsItem* parent, ZRLVCalcItem* target,
                                ZRLVChildCostTargets& tables, int parentCat, ZRGLDItem* gldItem,
                                ChildCostInputs* seen = nullptr);
  // Whether a supplement position counts (a position without supplement
  // always does). kind: 0 prices, 1 costs, 2 KAS quantities, 3 KAS hours,
  // 4 BAS quantities and hours.
  bool SupplementCounts(ZRLVLeistungsItem* child, int kind, unsigned char qt) const;

  // ---- prices ------------------------------------------------------------------
  // The stored entry (every store makes its entry, whatever the category).
  void SetEinheitsPreis(int category, unsigned char qt, const ZRExtendedNumber& v) override;
  void SetEinheitsPreisVTW(int category, unsigned char qt, const ZRCurrencyNumber& v) override;
  virtual void SetEinheitsPreisVTWforGLD(int category, unsigned char qt, const ZRCurrencyNumber& v);
  virtual ZRExtendedNumber GetUrsEinheitsPreis(int category, unsigned char qt) const {
    return Value(m_ursEinheitsPreis, category, qt);
  }
  // The contract-currency values carry the group's contract-currency key.
  ZRCurrencyNumber GetEinheitsPreisVTW(int category, unsigned char qt) const override;
  ZRCurrencyNumber GetGesamtPreisVTW(int category, unsigned char qt) const override;
  virtual ZRCurrencyNumber GetEinheitsPreisVTWforGLD(int category, unsigned char qt) const;
  virtual ZRCurrencyNumber GetGesamtPreisVTWforGLD(int category, unsigned char qt) const;
  // A stored total carries status 8 (derived).
  ZRExtendedNumber GetGesamtPreis(int category, unsigned char qt) const override;
  ZRExtendedNumber GetUrsGp(int category, unsigned char qt) const override;
  // The total divided by the factor (when both are there and the factor is not 0).
  virtual ZRExtendedNumber GetGesamtPreisOhneAAF(int category, unsigned char qt) const;
  virtual ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int category, unsigned char qt) const;
  // The factor of the prices: the fixed total sum or the discount over the
  // price sum less its 0x100 part, else the group's factor.
  ZRFormulaNumber GetCalcFaktor(int category, unsigned char qt) override;
  ZRFormulaNumber GetCalcFaktorVTW(int category, unsigned char qt) override;
  // The share of one currency in the unit and total price (the cost type is not read).
  virtual ZRNumber GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                          unsigned char qt);
  virtual ZRNumber GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                        unsigned char qt);
  using ZRLVCalcItem::GetEinheitsPreisAnteil;
  using ZRLVCalcItem::GetGesamtPreisAnteil;
  using ZRLVCalcItem::GetStundenProEinheit;
  virtual ZRNumber GetStundenProEinheit(unsigned char, ZRGLDItem*) const { return {}; }
  virtual ZRLVKostenLeistungsItemTable* GetKASMengenForAllLeistungsItem(int category, unsigned char qt);
  ZRLVKostenLeistungsItemTable* GetCreateKASMengenForAllLeistungsItem(int category, unsigned char qt) {
    return &m_kasProItem[{category, qt}];
  }
  ZRLVKostenLeistungsItemTable& KASMengenForAllLeistungsItemTable(int category, unsigned char qt) {
    return m_kasProItem[{category, qt}];
  }
  // The summaries below the group; the map is emptied first. Previous-value
  // sums: per previous-value OZ the items' quantities weighted by their
  // previous-value factor. Cost sums: per cost type the values and
  // quantities of the lines of the group's cost-estimate tree. Hour sums: per
  // hour type the need and the quantity of the lines of every item below,
  // times the item's total quantity.
  virtual void GetVorwertSummen(int index, unsigned char qt, ZRLVVorwertSummenTable& map);
  virtual void GetKostenSummen(int index, unsigned char qt, ZRLVKostenSummenTable& map);
  virtual void GetStundenSummen(int index, unsigned char qt, ZRLVStundenSummenTable& map);

  // ---- deviations and set prices -------------------------------------------
  // Empty with a fixed total sum; else the total less the total without AAF
  // plus the children's deviations (0 reads as empty).
  virtual ZRNumber GetAbweichungAAF(unsigned char qt) const;
  // The stored deviation (0 reads as empty).
  virtual ZRNumber GetAbweichungEPFest(unsigned char qt) const;
  virtual void SetAbweichungAAF(unsigned char qt, const ZRNumber& v) { m_abw.Set(true, qt, v); }
  virtual void SetAbweichungEPFest(unsigned char qt, const ZRNumber& v) { m_abw.Set(false, qt, v); }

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

  // The key of the group's contract currency: its own, else the nearest
  // ancestor's, else the default key (ZRLVLeistungsItem::GetKeyVTW); empty
  // without a group item.
  ZRString ContractKey() const;

  // ---- level factors ---------------------------------------------------------
  // The factor of the group's level: GetCalcFaktor / GetCalcFaktorVTW (the
  // group's factor, or the one its discount amount or fixed total sum gives
  // under flag 47 or 48); empty when the level adds none.
  ZRNumber GetLevelFaktor(int category, unsigned char qt) const override { return Faktor(false, category, qt); }
  ZRNumber GetLevelFaktorVTW(int category, unsigned char qt) const override { return Faktor(true, category, qt); }


 protected:
  // The factor of GetCalcFaktor (vtw false) or GetCalcFaktorVTW (vtw true).
  ZRFormulaNumber Faktor(bool vtw, int category, unsigned char qt) const;
  // The group item as a service item (null without one).
  ZRLVLeistungsItem* GroupItem() const;
  // AddGroupPreise of an ordinary child group without values over time: its
  // totals and shares read from its calc group.
  // What a walk over the group's own children asks once for all child
  // groups' prices: the contract currency's decimals and rate, the places of
  // the group's price sums per category (checked before use) and its share
  // tables (a calc item keeps each table at its address).
  // One child position of a walk over the group's own children for its
  // price sums, as the walk found it: the supplement filter, the masks, the
  // calc item, the total (raw bits), the share table, the contract-currency
  // total and the Urs total (see PriceLog). plain: an LV position of the
  // plain class, whose totals are read from its calc item.
  struct PriceStep {
    ZRLVLeistungsItem* child = nullptr;
    bool counted = false;
    bool plain = false;
    long pricesMask = 0;
    long mask = 0;
    ZRLVCalcItem* calc = nullptr;
    std::uint64_t gp = 0;
    const ZRLVKostenTable* shares = nullptr;
    bool gpvEmpty = true;
    std::uint64_t gpv = 0;
    ZRString gpvCurrency;
    bool gpvAdded = false;  // its total in the key was no empty number
    // The contract-currency total was made from the one the calc item keeps
    // (its bits and code below) and keys that do not change within a pass.
    bool gpvKept = false;
    std::uint64_t gpvKeptBits = 0;
    ZRString gpvKeptCurrency;
    std::uint64_t urs = 0;
  };
  struct PriceWalk {
    PriceWalk(const ZRString& k, int d) : key(k), decimals(d) {}
    std::vector<PriceStep>* steps = nullptr;
    const ZRString& key;
    int decimals;
    double keyRate = 0;
    bool keyRateAsked = false;
    std::array<std::uint32_t, 32> ep{};
    std::array<std::uint32_t, 32> epVTW{};
    std::array<ZRLVKostenTable*, 32> shares{};
    // The key a child position without a key of its own takes (its
    // parent's, else the first its ancestors have, else the office's),
    // asked on first need; not known when it cannot be told from the group.
    ZRString childKey;
    bool childKeyAsked = false;
    bool childKeyKnown = false;
    // The key of the last plain child group without a key of its own and
    // the parent it was asked under: such a group takes the first key its
    // ancestors have, so its siblings take the same.
    ZRString groupKey;
    const ZRLVItem* groupKeyParent = nullptr;
    // The LV of the group, asked once by the walk (null: asked per child).
    ZRLV* lv = nullptr;
    // Whether the masks of a child position follow from its position-kind
    // code alone (-1: not asked yet), and the code and price mask of the
    // last child position that asked them: children of one kind mostly
    // follow each other.
    int masksOfCode = -1;
    bool codeNoted = false;
    ZRString lastCode;
    long lastPricesMask = 0;
  };
  void AddChildGroupPreise(ZRLVCalcGroup& child, ZRLVLeistungsItem* g, unsigned char qt, PriceWalk& walk);
  // AddGroupPreise; a walk over the group's own children hands what it asked
  // once (null: asked here).
  void AddGroupPreiseOf(ZRLVLeistungsItem* g, const ZRString& key, ZRLVCalculations* calcs, unsigned char qt,
                        ZRGLDItem* node, PriceWalk* walk);
  PriceWalk NewPriceWalk(const ZRString& key) const;
  // AddPositionPreise; a walk over the group's own children (only for a calc
  // group of this class) hands its places of the price sums and share
  // tables, and the position's Urs total is added with the mask and calc
  // item asked once (null: as AddPositionPreise and AddPositionUrsGp ask).
  void AddPositionPreiseOf(ZRLVLeistungsItem* p, const ZRString& key, ZRLVCalculations* calcs, unsigned char qt,
                           ZRGLDItem* node, PriceWalk* walk);
  // AddGroupUrsGp of a child group whose calc group is known.
  void AddChildGroupUrsGp(const ZRLVCalcGroup& child, unsigned char qt);
  // What a walk over a group's own children asks once for all child groups:
  // the group item, whether the strategy adds a child group's costs as the
  // base strategy does, the group's calc item of the mode and its tables.
  // One step of a walk over a group's own children for its costs, written
  // down: what one category of the mask of a child position the supplement
  // filter let in found.
  struct CostStep {
    ZRLVLeistungsItem* child = nullptr;
    int category = 0;
    ZRLVCalcItem* source = nullptr;
    ZRLVCalcItem* target = nullptr;
    ChildCostInputs in;
  };
  struct CostWalk {
    CostWalk(ZRLVLeistungsItem* g, bool base) : group(g), baseStrategy(base) {}
    ZRLVLeistungsItem* group;
    bool baseStrategy;
    ZRLVCalcItem* target = nullptr;
    std::optional<ZRLVChildCostTargets> tables;
    std::vector<CostStep>* steps = nullptr;
    // The kind code and cost mask of the last child position that asked
    // them: under the base strategy the mask follows from the code alone,
    // and children of one kind mostly follow each other.
    bool codeNoted = false;
    ZRString lastCode;
    long lastMask = 0;
    ZRLVCalcItem* Target();
    ZRLVChildCostTargets& Tables(ZRLVCalcItem* t, int category, unsigned char qt) {
      if (!tables || !tables->Holds(t, category, qt)) tables.emplace(t, category, qt);
      return *tables;
    }
  };
  // Whether the strategy's CalcCostWithChild is the base strategy's: only
  // then may a child group's costs be added without the virtual call.
  static bool AddsChildCostsAsBase(const ZRLVCalculations* calcs);
  // AddGroupKosten; a walk over the group's own children hands what it
  // asked once (null: asked here).
  void AddGroupKostenOf(ZRLVLeistungsItem* g, ZRLVCalculations* calcs, unsigned char qt, int flag, ZRGLDItem* node,
                        CostWalk* walk);
  // AddPositionKosten in a walk over the group's own children whose strategy
  // adds a child's costs as the base strategy does: the group's calc item
  // and its cost tables come from the walk.
  void AddPositionKostenOf(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt, CostWalk& walk);
  // The walk of CalcKosten over the group's own children (steps: written
  // down when given); false when a child took a way the steps do not tell
  // (a child group, another strategy, another class).
  bool WalkOwnChildrenCosts(ZRLVLeistungsItem* group, ZRLVCalculations* calcs, unsigned char qt, int kind, ZRLV* lv,
                            std::vector<CostStep>* steps);
  // CalcKosten of qt over the group's own children from the sums of the
  // earlier quantity type the last walk wrote down, when every child brings
  // the same and the group's tables of qt start as those did; false (and
  // nothing changed) otherwise.
  bool TakeCostsOfEarlierType(ZRLVLeistungsItem* group, ZRLVCalculations* calcs, unsigned char qt);
  // What the last walk of CalcKosten over a group's own children wrote down
  // (one for all groups: any group's CalcKosten replaces or drops it).
  struct CostLog;
  static CostLog& TheCostLog();
  // The pass over one group's quantity types the calculation is in, as the
  // group cost walks tell it: the walk of the first type of a pass starts
  // a new one.
  struct TypePass {
    const ZRLVCalcGroup* group = nullptr;
    unsigned char qt = 0;
    bool first = true;
    std::uint64_t serial = 0;
  };
  static TypePass& TheTypePass();
  // What the last walk of CalcEinheitsPreise over a group's own children
  // wrote down (one for all groups, as CostLog).
  struct PriceLog;
  static PriceLog& ThePriceLog();
  // Whether the price walk written down last is this group's, of another
  // type of the pass the calculation is in; it is dropped either way (a walk
  // that follows writes its own).
  bool PriceNoteOfThisPass(unsigned char qt);
  // Starts (answering where the steps go), and ends after the walk (told:
  // every child was one the steps tell of), the log of the walk of qt.
  std::vector<PriceStep>* BeginPriceNote(unsigned char qt);
  void EndPriceNote(unsigned char qt, const ZRString& key, ZRLV* lv, bool told);
  // The price sums of qt from those of the walk written down, when every
  // child position brings the same for qt and the group's share tables of
  // qt start as those did; false (and nothing changed) otherwise.
  bool TakePricesOfEarlierType(ZRLVCalculations* calcs, unsigned char qt, const ZRString& key, ZRLV* lv);
  // Whether the price sums of qt were the last this group made, taken in this
  // pass from the walk of the type `walked` over `positions` child positions,
  // each counted with a calc item whose total of category 1 was asked and
  // found with the same bits as in that walk.
  bool PricesTakenWithSameTotals(unsigned char qt, unsigned char walked, int positions);
  // The category a group child's category c goes to (0: the child adds
  // nothing there). kind: 0 prices, 1 costs, 2 KAS quantities, 3 KAS hours,
  // 4 BAS quantities and hours.
  int AlternativeTarget(ZRLVLeistungsItem* child, int kind, int c, unsigned char qt) const;
  // Merges the child's time-schedule totals (and their intervals) of category
  // `from` into the group's of category `to`.
  void MergeTimeSchedule(ZRLVLeistungsItem* child, int from, int to, unsigned char qt, bool vtw,
                         const ZRNumber* factor);
  void AddKASMengenForItems(const ZRLVKostenTable& kas, ZRLVLeistungsItem* item, int c, unsigned char qt,
                            const ZRNumber& f);
  void AddPositionBAS(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt, bool hours);
  void AddGroupBAS(ZRLVLeistungsItem* child, unsigned char qt, bool hours);
  // The driver of BAS quantities (hours false) or BAS hours.
  void CalcBAS(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node, bool hours);
  // The driver of the GKT (gkt true) or EKT-VAM difference sums.
  void CalcDiffSums(unsigned char qt, bool gkt);
  // Every entry of quantity type qt in a map per (category, quantity type).
  // Tables of a calc item are skipped by the slot kept beside them.
  template <typename Map, typename F>
  static void ForEachOfType(Map& values, unsigned char qt, F f) {
    for (auto it = values.begin(), end = values.end(); it != end; ++it) {
      if constexpr (requires { it.slot(); }) {
        if (it.slot().second == qt) f(it->second);
      } else {
        if (it->first.second == qt) f(it->second);
      }
    }
  }
  // The sums of the children's deviations of the award factor (aaf) and of
  // fixed unit prices (epFest), as asked.
  void SumDeviations(unsigned char qt, bool aaf, bool epFest);
  // A child group's calc group of the current mode, when the child is an
  // ordinary group whose getters answer from it; else null.
  static ZRLVCalcGroup* ChildCalcGroup(ZRLVLeistungsItem* g);
  // Visits the price distributions of qt: the interval tables and the totals
  // per time-schedule item.
  template <typename IntervalF, typename TotalF>
  void ForEachPriceDistribution(unsigned char qt, IntervalF intervals, TotalF totals);
  static ZRNumber Number(const std::map<Slot, ZRNumber>& values, int category, unsigned char qt) {
    auto it = values.find({category, qt});
    return it == values.end() ? ZRNumber() : it->second;
  }

 private:
  // First of the members: a parent's walk over its child groups asks for
  // the calc group's bytes up to the deviations kept in place.
  ZRLVGroupDeviations m_abw;
  std::map<Slot, ZRLVKostenLeistungsItemTable> m_kasProItem;
  std::map<Slot, ZRNumber> m_kostenPerCategory;
  std::map<Slot, ZRExtendedNumber> m_ursEinheitsPreis;
  std::map<Slot, ZRCurrencyNumber> m_einheitsPreisVTWforGLD;
  std::map<Slot, ZRCurrencyNumber> m_gesamtPreisVTWforGLD;
};
