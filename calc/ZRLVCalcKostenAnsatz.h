#pragma once
// The calc items of cost estimates. The root of a cost-estimate tree keeps
// one ZRLVCalcKostenAnsatzRoot per calculation mode: it walks the tree
// children first, lets the LV's strategy value each line and enter its costs
// per cost-type key, and keeps for the root the costs, costs per currency,
// KAS quantities and hours per key, BAS quantities and hours per hour type,
// and the values spread over evaluation intervals. The plain maps serve every
// quantity type (each calculation empties what it is about to compute); the
// distributed maps exist once for quantity type 9 and once for the others.
// Lines that refer to a recipe are valued by one line per recipe cost type.

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/ZRLVCalcItem.h"

class ZRLV;
class ZRLVKostenAnsatzItem;
class ZRLVKostenAnsatzRoot;
class ZRLVCalculations;
class ZRLVLeistungsItem;
class ZRRezeptKostenart;
class ZRKostenart;
class ZRNode;
namespace korvel::calcline {
struct Places;
struct LineLookups;
}

// The base of the cost-estimate calc items.
class ZRLVCalcKostenAnsatzItem : public ZRLVCalcItem {
 public:
  explicit ZRLVCalcKostenAnsatzItem(ZRLVKostenAnsatzItem* line);
  ZRLVCalcKostenAnsatzItem() : ZRLVCalcItem(nullptr) {}
  // Builds like the default and copies nothing.
  ZRLVCalcKostenAnsatzItem(const ZRLVCalcKostenAnsatzItem&) : ZRLVCalcItem(nullptr) {}

  virtual void ReInitialize() {}
  virtual void Initialize() { m_line = nullptr; }
  virtual ZRLVKostenAnsatzItem* GetKostenAnsatzItem() const { return m_line; }
  virtual void SetKostenAnsatzItem(ZRLVKostenAnsatzItem*& line) { m_line = line; }
  virtual ZRExtendedNumber CalcWert(ZRLV*, ZRLVKostenAnsatzItem*, ZRLVCalculations*, unsigned char, ZRLVKostenTable&,
                                    ZRLVKostenIntervalTable*, int) {
    return {};
  }
  virtual void CalcKostenKASItemRezepte(ZRLVKostenAnsatzItem*, ZRLV*, ZRLVCalculations*, unsigned char, int) {}
  virtual ZRNumber CalcGewichteteMenge(ZRLVKostenAnsatzItem*) { return {}; }
  virtual void CalcKosten(ZRLV*, ZRLVKostenAnsatzItem*, ZRLVCalculations*, unsigned char, int) {}
  virtual void CalcRezeptKASMenge(ZRLVKostenAnsatzItem*, ZRNumber, unsigned char, int) {}

 protected:
  ZRLVKostenAnsatzItem* m_line = nullptr;
};

class ZRLVCalcKostenAnsatzRoot : public ZRLVCalcKostenAnsatzItem {
 public:
  explicit ZRLVCalcKostenAnsatzRoot(ZRLVKostenAnsatzItem* rootLine);
  ZRLVCalcKostenAnsatzRoot();
  // A copy holds the other's costs and KAS quantities until it is calculated.
  ZRLVCalcKostenAnsatzRoot(const ZRLVCalcKostenAnsatzRoot& other);
  ZRLVCalcKostenAnsatzRoot& operator=(const ZRLVCalcKostenAnsatzRoot&) = delete;
  ~ZRLVCalcKostenAnsatzRoot() override;

  void Initialize() override;
  ZRLVKostenAnsatzItem* GetKostenAnsatzItem() const override { return m_rootLine; }
  void SetRootLine(ZRLVKostenAnsatzItem* rootLine);
  // Takes over the other root's costs and KAS quantities.
  void Copy(const ZRLVCalcItem& other) override;
  void ClearAllCalculations() override;

  // ---- values (the category and the quantity type are not read) -------------------------------
  ZRLVKostenTable* GetKosten(int, unsigned char) override { return m_kosten.get(); }
  ZRLVKostenTable* GetKostenProCurrency(int, unsigned char) override { return m_kostenProCurrency.get(); }
  ZRLVKostenTable* GetKASMengen(int, unsigned char) override { return m_kasMengen.get(); }
  ZRLVKostenTable* GetKASStunden(int, unsigned char) override { return m_kasStunden.get(); }
  ZRLVStundenartTable* GetBASMengen(int, unsigned char) override { return m_basMengen.get(); }
  ZRLVStundenartTable* GetBASStunden(int, unsigned char) override { return m_basStunden.get(); }
  // Quantity type 9 has maps of its own; the category is not read.
  ZRLVKostenIntervalTable* GetDistributedKosten(int, unsigned char qt) override { return Dist(DK_KOSTEN, qt); }
  ZRLVKostenIntervalTable* GetDistributedKASMengen(int, unsigned char qt) override { return Dist(DK_KAS, qt); }
  ZRLVKostenIntervalTable* GetDistributedKASMengenOfPersonalRequirement(int, unsigned char qt) override {
    return Dist(DK_PERSONAL, qt);
  }
  ZRLVKostenIntervalTable* GetDistributedKostenPerCurrency(int, unsigned char qt) override { return Dist(DK_PER_CURRENCY, qt); }
  ZRLVKostenIntervalTable* GetCreateDistributedKosten(int, unsigned char qt) override {
    return &CreateDist(DK_KOSTEN, qt);
  }
  ZRLVKostenIntervalTable* GetCreateDistributedKASMengen(int, unsigned char qt) { return &CreateDist(DK_KAS, qt); }
  ZRLVKostenIntervalTable* GetCreateDistributedKASMengenOfPersonalRequirement(int, unsigned char qt) {
    return &CreateDist(DK_PERSONAL, qt);
  }
  ZRLVKostenIntervalTable* GetCreateDistributedKostenPerCurrency(int, unsigned char qt) override {
    return &CreateDist(DK_PER_CURRENCY, qt);
  }
  void CalcAllocatedMemoryITL2() override;
  void FreeAllocatedMemoryITL2() override;

  // ---- calculation over the tree (a null line means the root line) ------------------------------
  void CalcKosten(ZRLV* lv, ZRLVKostenAnsatzItem* line, ZRLVCalculations* calcs, unsigned char qt,
                  int kind) override;
  ZRExtendedNumber CalcWert(ZRLV* lv, ZRLVKostenAnsatzItem* line, ZRLVCalculations* calcs, unsigned char qt,
                            ZRLVKostenTable& costsPerCurrency, ZRLVKostenIntervalTable* distributedPerCurrency,
                            int perCurrency) override;
  ZRNumber CalcKASMengen(ZRLVKostenAnsatzItem* line, ZRLV*& lv, unsigned char qt);
  ZRNumber CalcKASStunden(ZRLVKostenAnsatzItem* line, ZRLV*& lv, unsigned char qt);
  void CalcBASMengen(ZRLV*& lv, ZRLVKostenAnsatzItem* line);
  void CalcBASStunden(ZRLV* lv, ZRLVKostenAnsatzItem* line);
  void CalcRezeptKASMenge(ZRLVKostenAnsatzItem* line, ZRNumber quantity, unsigned char qt, int hoursOnly) override;
  void CalcKostenKASItemRezepte(ZRLVKostenAnsatzItem* line, ZRLV* lv, ZRLVCalculations* calcs, unsigned char qt,
                                int kind) override;
  ZRNumber CalcGewichteteMenge(ZRLVKostenAnsatzItem* line) override;
  // The recipe line valued per recipe cost type for display, without entering
  // costs: one new line per qualifying cost type, owned by the caller; null
  // when none qualifies.
  using LineArray = std::vector<std::unique_ptr<ZRLVKostenAnsatzItem>>;
  std::unique_ptr<LineArray> GetCalculatedRezeptKostenAnsatzArray(ZRLVKostenAnsatzItem* line, ZRLV* lv,
                                                                  ZRLVCalculations* calcs, unsigned char qt);
  // Whether a child line takes part in the sums of an order LV laid out in projects.
  static bool CheckForPU(ZRLV* lv, ZRLVKostenAnsatzItem* line, long fromProject);

 private:
  enum DistKind : int { DK_KOSTEN = 0, DK_KAS, DK_PERSONAL, DK_PER_CURRENCY, NUM_DK };
  ZRLVKostenIntervalTable* Dist(int kind, unsigned char qt) const { return m_dist[qt == 9 ? 1 : 0][kind].get(); }
  ZRLVKostenIntervalTable& CreateDist(int kind, unsigned char qt);
  ZRLVKostenTable& Create(std::unique_ptr<ZRLVKostenTable>& table);
  void DeleteMaps();
  // Spreads the KAS quantity of a leaf (or recipe) line over its distribution.
  void SpreadKAS(ZRLVKostenAnsatzItem* line, ZRKostenart* t, const ZRLVKostenartKey& key, const ZRNumber& h,
                 unsigned char qt);
  // Steps shared by the recipe calculation and its display: the working
  // line takes the recipe cost type's rate and quantity, is valued and gets
  // its award limit from the LV's limit factor; answers its value w and the
  // limit factor g.
  ZRExtendedNumber ValueRecipeLine(ZRLVKostenAnsatzItem* work, const ZRRezeptKostenart& entry, const ZRNumber& q,
                                   ZRLV* lv, ZRLVCalculations* calcs, unsigned char qt,
                                   ZRLVKostenTable& costsPerCurrency, ZRNumber& g);
  ZRLVLeistungsItem* GetRootPosition() const;
  // One walk over the lines of the tree (CalcKosten): what its lines ask alike.
  struct Walk {
    ZRLV* lv = nullptr;
    ZRLVCalculations* calcs = nullptr;
    unsigned char qt = 0;
    int kind = 0;
    bool filtered = false;  // the LV is filtered: a line outside the filter is left out
    bool projects = false;  // an order LV in projects: child lines pass CheckForPU
    ZRLVLeistungsItem* position = nullptr;  // GetRootPosition()
    bool baseSteps = false;  // the strategy keeps the base's CalcWert and CalcCost
    // The walk's LV spreads values over intervals into the distributed
    // costs map (present): its leaf lines enter their costs there too.
    bool spreads = false;
    // The places of the walk's additions into the root's maps (a walk from
    // the root over quantity types other than 9), else null.
    korvel::calcline::Places* places = nullptr;
    // What the walk's lines ask alike (the walk's own).
    korvel::calcline::LineLookups* lookups = nullptr;
  };
  // What the walk knows of the line above a line: the node the line hangs
  // in, and whether it is a line of the tree (not its root), whose cost type
  // is then the parent in the line's key.
  struct Above {
    const ZRNode* node = nullptr;  // null: not known
    bool isLine = false;
    ZRKostenart* kostenart = nullptr;  // when isLine
  };
  void WalkLine(const Walk& walk, ZRLVKostenAnsatzItem* line, bool isRoot, const Above& above);
  // CalcWert with the line's HasChilds() asked before.
  ZRExtendedNumber ValueLine(ZRLV* lv, ZRLVKostenAnsatzItem* line, ZRLVCalculations* calcs, unsigned char qt,
                             ZRLVKostenTable& costsPerCurrency, ZRLVKostenIntervalTable* distributedPerCurrency,
                             int perCurrency, bool hasChilds);
  // Keeps a line's value as its stored value (times its ATF).
  static void StoreWert(ZRLVKostenAnsatzItem* line, const ZRExtendedNumber& value);

  ZRLVKostenAnsatzItem* m_rootLine = nullptr;
  std::unique_ptr<ZRLVKostenTable> m_kosten;
  std::unique_ptr<ZRLVKostenTable> m_kostenProCurrency;
  std::unique_ptr<ZRLVKostenTable> m_kasMengen;
  std::unique_ptr<ZRLVKostenTable> m_kasStunden;
  std::unique_ptr<ZRLVStundenartTable> m_basMengen;
  std::unique_ptr<ZRLVStundenartTable> m_basStunden;
  // [0] every quantity type but 9, [1] quantity type 9; inner maps owned.
  std::unique_ptr<ZRLVKostenIntervalTable> m_dist[2][NUM_DK];
  // Where the last walk from the root found the keys of its leaf lines'
  // additions in m_kostenProCurrency and m_kosten, one byte per addition
  // after their count (a block of korvel::calcline::Places; null before the
  // first walk). Only a hint: every place is checked before it is used, and
  // a copy starts without.
  std::unique_ptr<std::uint8_t[]> m_places;
};
