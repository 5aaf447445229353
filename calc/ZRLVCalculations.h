#pragma once
// ZRLVCalculations: the calculation strategy of an LV kind. Every LV kind
// calculates by the same run; what differs between the kinds sits here:
//
// - Summation relations: by position-kind code, the sum-category mask in
//   which an item with that code counts (costs, prices, quantities). The
//   tables are loaded from static SUMKAT arrays when a kind's strategy is
//   made; a code the table does not hold counts nowhere (mask 0). No table
//   keeps a pair with mask 0.
// - Calculation callbacks: the value of a cost-estimate line and its entry
//   into the cost maps of its service item, the accumulation of a child's
//   values into its parent and the child sums of KAS and BAS quantities and
//   hours.
//
// Offer, order and overhead-cost LVs make and own a strategy of their kind;
// all subcontractor LVs share one, as do all previous-value LVs; a plain LV
// has none. Copies take over the tables (the order kind all four).

#include <cstdint>
#include <memory>
#include <vector>

#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLV;
class ZRKostenart;
class ZRLVCalcItem;
class ZRLVKostenAnsatzItem;
class ZRLVKostenartKey;
class ZRLVLeistungsItem;
class ZRLVPosition;
class ZRGLDItem;
class ZRDistribution;

// One row of a static relation array; an array ends with a row whose key is
// the empty text. Rows with mask 0 stand in the arrays but are never loaded.
struct SUMKAT {
  const char* key;
  long mask;
};

// The relation arrays of the kinds (each ends with the empty key).
const SUMKAT* SumKatKostenAngebot();
const SUMKAT* SumKatMengenAngebot();
const SUMKAT* SumKatPreiseAngebot();
const SUMKAT* SumKatKostenAuftrag();
const SUMKAT* SumKatPreiseAuftrag();
const SUMKAT* SumKatMengenAuftrag();
const SUMKAT* SumKatPreiseNU();
// Number of rows of a relation array before its closing row.
int SumKatRowCount(const SUMKAT* rows);

// The sum categories the group sums walk, closed by 0 (0x8 is none).
extern const long SumKatBitList[16];

using ZRLVRelationTable = ZRSmallHash<ZRString, long>;
using ZRLVCostMap = ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>;
using ZRLVPeriodMap = ZRSmallHash<long, ZRNumber>;
// Per cost-type key an inner map of periods. The inner maps that the
// strategy makes belong to the owner of the outer map
// (ZRLVCalculations::DeleteInnerMaps).
using ZRLVDistributionMap = ZRSmallHash<ZRLVKostenartKey, ZRLVPeriodMap*>;

class ZRLVCalculations {
 public:
  ZRLVCalculations();
  ZRLVCalculations(const ZRLVCalculations& other);
  // Assigns the three tables.
  ZRLVCalculations& operator=(const ZRLVCalculations& other);
  virtual ~ZRLVCalculations();

  // ---- relation tables -----------------------------------------------------------------------
  // Empty the table, then load every row with a non-zero mask up to the
  // closing row (a key twice keeps the later mask); null leaves it empty.
  virtual void InitRelationTableKosten(const SUMKAT* rows);
  virtual void InitRelationTablePreise(const SUMKAT* rows);
  // At every key whose mask shares a bit with a, set (on) or clear the bits b.
  // The base changes the price relations whatever the quantity type.
  virtual void ChangeRelationTablePreise(long a, long b, bool on, unsigned char qt);
  virtual void InitRelationTableMengen(const SUMKAT* rows);

  // ---- calculation callbacks -----------------------------------------------------------------
  // The value of a leaf cost-estimate line in the calculation currency;
  // with perCurrency its entries per currency (and their spreading over
  // periods into d).
  virtual ZRExtendedNumber CalcWert(ZRLVKostenAnsatzItem* line, unsigned char qt, ZRLVCostMap& perCurrencyMap,
                                    ZRLVDistributionMap* d, int perCurrency);
  // Enters the line's value into the cost map of its service item (and its
  // spreading over periods into d1). Selector 1 and 2 add nothing.
  virtual void CalcCost(ZRLVKostenAnsatzItem* line, ZRLVLeistungsItem* item, unsigned char qt, ZRLVCostMap& k,
                        ZRLVCostMap& c, ZRLVDistributionMap* d1, ZRLVDistributionMap* d2, ZRLV* lv, int selector);
  // Adds a child's costs (and per currency, distributed, per schedule task)
  // into its parent's calc item of the current mode.
  virtual void CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char qt, ZRLVLeistungsItem* parent,
                                 int parentCat, int unused, ZRGLDItem* gldItem);
  // The EKT sum of an item: its costs over the main cost types (flag 0), or
  // with the LV's allocation per main cost type and currency (flag not 0),
  // which hands the item its unit-price shares per currency; source, when
  // given, supplies the costs per currency in place of the item.
  virtual ZRExtendedNumber CalcEKTSum(ZRLVLeistungsItem* item, int cat, unsigned char qt, int flag,
                                      ZRLVLeistungsItem* source);
  // Child sums of a position's KAS quantities, BAS quantities, BAS hours.
  virtual void CalcKASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor, ZRGLDItem* gld);
  virtual void CalcBASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor, ZRGLDItem* gld);
  virtual void CalcBASStundenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                                    ZRGLDItem* gld);

  // ---- look-ups ----------------------------------------------------------------------------------
  virtual long GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt);
  virtual long GetSummationRelationPreise(const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt);
  virtual long GetSummationRelationMengen(const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt);

  // ---- values over evaluation intervals (filled by the distribution over time) ----------------------
  // The distributed costs accumulated along the cost structure (quantities
  // never across a change of unit), and the costs per interval split into
  // hour and other parts; nothing unless the LV computes values over time.
  virtual void CalcKostenPerEvalIval(ZRLVCalcItem* calcItem, int cat, unsigned char qt);
  virtual void CalcEKTSumsPerEvalIval(ZRLVCalcItem* calcItem, int cat, unsigned char qt);

  // Whether items calculated by this strategy keep a calc item per mode.
  virtual int KeepsCalcItems() const { return 0; }

  // ---- table operations ---------------------------------------------------------------------------
  // One key: found, its mask gets the row's bits (on) or loses them, and a
  // mask that becomes 0 removes the pair; absent, on inserts a non-zero row.
  void SetRelationTableKosten(const SUMKAT& row, bool on) { SetKey(m_kosten, row, on); }
  void SetRelationTablePreise(const SUMKAT& row, bool on) { SetKey(m_preise, row, on); }
  void SetRelationTableMengen(const SUMKAT& row, bool on) { SetKey(m_mengen, row, on); }
  // Every key: set or clear the bits.
  void SetRelationTableKosten(long bits, bool on) { SetBits(m_kosten, bits, on); }
  void SetRelationTablePreise(long bits, bool on) { SetBits(m_preise, bits, on); }
  void SetRelationTableMengen(long bits, bool on) { SetBits(m_mengen, bits, on); }
  void ChangeRelationTableKosten(long a, long b, bool on) { ChangeBits(m_kosten, a, b, on); }
  void ChangeRelationTableMengen(long a, long b, bool on) { ChangeBits(m_mengen, a, b, on); }

  const ZRLVRelationTable& GetRelationTableKosten() const { return m_kosten; }
  const ZRLVRelationTable& GetRelationTablePreise() const { return m_preise; }
  const ZRLVRelationTable& GetRelationTableMengen() const { return m_mengen; }

  // Set by a position's unit-price calculation around its EKT sum (the trace
  // itself is the calculation's diagnostic state, calc/ZRLVCalcDiagnostics.h).
  static bool m_calcEinheitsPreisActive;

  // A calculation run of one LV. While it is open, the EKT sums with
  // allocation ask the LV for its allocation of a main cost type and
  // currency once per class of items (ZRLV::GetUmlageClass) instead of once
  // per position, quantity type and key, and the positions' prices find
  // their contract-currency key once. A run holds the LV's calculation
  // switch off, and nothing it does changes cost types, the final sheet,
  // currency keys, the tree or the LV's links; the answers go with the run.
  // A position's EKT sum with allocation that is asked again with the same
  // costs, costs per currency, fixed price and rates (the next quantity
  // type of the same position) is answered from the last one.
  // Runs nest (the innermost one counts, and only for its own LV).
  class RunScope {
   public:
    explicit RunScope(ZRLV* lv);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    // The open run of the LV, else null (asked several times per item and
    // quantity type: inline).
    static RunScope* Of(ZRLV* lv) { return s_innermost && s_innermost->m_lv == lv ? s_innermost : nullptr; }
    // lv->GetUmlage for an item of class cls (not -1) with the currency of
    // the given index and all = 0, asked once per run.
    ZRNumber Umlage(ZRLVLeistungsItem* item, int cls, ZRKostenart* k, int currencyIndex, long& kind);
    // The contract-currency key of the item (ZRLVLeistungsItem::GetKeyVTW,
    // which asks the ancestors), asked once per run; the text stays while
    // the run is open.
    const ZRString& KeyVTW(ZRLVLeistungsItem* item);
    // The interned index of the currency-type text of the currency with the
    // given index and text (ZRCurrencyConversionManager::GetLoFrCurrencyTyp
    // with type 1), asked once per run.
    int TypeCurrencyIndex(int currencyIndex, const ZRString& currency);
    // The cost source of a position's calc items asked without a GLD node
    // (ZRLVCalcPosItem::CostSource), kept for a position without a previous
    // value: it follows from the position's surcharge flag, children and own
    // estimate, and a run changes none of these (the estimates it makes are
    // those of component containers, which are no positions). -1 when not
    // kept; a later answer kept for another position may take its place.
    int KeptCostSource(const ZRLVPosition* position) const;
    void KeepCostSource(const ZRLVPosition* position, int source);
    // The unit-price and total-price decimals of a key KeyVTW answered
    // (GetBORNDPreis, GetBONKPreis), kept for the key asked last while no
    // currency changes: the positions of a group mostly share their key. The
    // digits a caller derives from them may be kept with them (digitsKnown).
    struct KeyDecimals {
      ZRNumber unit;
      ZRNumber total;
      bool digitsKnown = false;
      int unitDigits = 0;
      int totalDigits = 0;
    };
    KeyDecimals& DecimalsOfKey(const ZRString& key);
    // ZRCurrencyConversionManager::GetRateToKAW of a text that stays as it
    // is while the run is open (a key KeyVTW answered, the manager's own KAW
    // key, which changes only with the currencies), kept by the text's place
    // for the two texts asked last while no currency changes.
    double RateOfKeptText(const ZRString& text);

    // The estimates valued so far, in any run or none:
    // ZRLVCalcPosItem::CalcKostenKASTree counts each walk before it starts.
    // An estimate's cost tables change only in its walk, which runs at a
    // position's first quantity type.
    static unsigned long EstimateWalks() { return s_estimateWalks; }
    static void CountEstimateWalk() { ++s_estimateWalks; }
    // The step of a calc item that kept what it computed for one quantity
    // type: a later type of the same calc item, strategy and mode, with no
    // estimate valued since, may take it.
    struct KeptStep {
      const void* calcItem = nullptr;
      const void* strategy = nullptr;
      int mode = -1;
      unsigned char type = 0;
      unsigned long walks = 0;
      bool valid = false;
      bool OfEarlierType(const void* item, const void* calc, int m, unsigned char qt, unsigned long w) const {
        return valid && calcItem == item && strategy == calc && type != qt && walks == w && mode == m;
      }
      void Keep(const void* item, const void* calc, int m, unsigned char qt, unsigned long w) {
        calcItem = item;
        strategy = calc;
        mode = m;
        type = qt;
        walks = w;
      }
    };
    // The unit price a plain position's calc item made for one quantity type
    // (calc/ZRLVCalcPosition.cpp) and what it read: its estimate's cost
    // tables of the mode (unchanged while no estimate is valued), its fixed
    // price (bit for bit), the strategy and the currencies' change stamp;
    // the allocations, the final sheet and the contract-currency key are the
    // run's. A later quantity type of the position that reads the same has
    // the same sum, shares and contract-currency price, and takes them. The
    // types of a position follow each other, so one is kept.
    struct KeptUnitPrice : KeptStep {
      unsigned long stamp = 0;
      std::uint64_t fixedBits = 0;
      ZRString fixedCurrency;
      // What it stored: the sum, the contract-currency price (when
      // present) and a copy of the shares the sum handed (its block stays
      // from position to position).
      ZRExtendedNumber sum;
      bool hasAmount = false;
      ZRNumber amount;
      ZRString currency;
      ZRLVCostMap shares;
    };
    KeptUnitPrice& UnitPriceKept() { return m_unitPrice; }
    // The plain EKT sum of such a calc item for one quantity type: it reads
    // only the same cost table of the estimate.
    struct KeptPlainSum : KeptStep {
      ZRExtendedNumber sum;
    };
    KeptPlainSum& PlainSumKept() { return m_plainSum; }
    // The total price a plain position's calc item made for one quantity
    // type (calc/ZRLVCalcPosition.cpp) and what it read per type: the unit
    // price, the contract-currency unit price with its currency, the AAF
    // factor, the quantity, and the unit-price shares of type 0 (bit for
    // bit), under the currencies' change stamp. What it reads of the
    // position (fixed price, factor, flags, variant) and of the LV (decimals,
    // options) no run changes; the contract-currency key is the run's. A
    // later type that reads the same stores what that stored.
    struct KeptTotalPrice : KeptStep {
      unsigned long stamp = 0;
      struct Reads {
        std::uint64_t ep = 0;
        std::uint8_t epStatus = 0;
        bool hasEp = false;
        bool hasAmount = false;
        std::uint64_t amount = 0;
        std::uint64_t aaf = 0;
        std::uint64_t quantity = 0;
        bool operator==(const Reads&) const = default;
      } reads;
      ZRString amountCurrency;
      const void* shareSource = nullptr;
      std::vector<unsigned char> sourceBytes;
      // What it stored: the totals in the run's key, the factor the shares
      // were scaled by and the total-price share table as its block holds it.
      ZRNumber gp;
      ZRNumber gpv;
      const ZRString* key = nullptr;
      ZRNumber factor;
      std::vector<unsigned char> shares;
    };
    KeptTotalPrice& TotalPriceKept() { return m_totalPrice; }
    // The plain EKT sum of category 1 that the last EKT sum with allocation
    // of the run made on its way (the sum of a position's unit price), for
    // the position's calc item whose cost table it read, the strategy and
    // the quantity type, when no estimate was valued since; else null.
    // Equal to the plain sum of a calc item whose cost table is its
    // estimate's (ZRLVCalcPosItem::EarlierTypeLV), unchanged meanwhile.
    const ZRNumber* PlainSumOfUnitPriceSum(const ZRLVCalcItem* calcItem, const ZRLVCalculations* strategy,
                                           unsigned char qt) const;
    // Whether the EKT sum with allocation asked last in the run summed the
    // own values of the calc item's position (category 1, the quantity
    // type) and read its cost tables (ZRLVCalcPosItem::CostTables of the
    // calc item) with costs per currency: the unit price decides from it
    // whether a later type may take what it made, without asking the tables
    // again. ForgetSumTables before the sum makes sure the answer is that
    // sum's.
    bool SumReadOwnTables(const ZRLVCalcItem* calcItem, unsigned char qt) const {
      return m_sumTablesOf == calcItem && m_sumTablesQt == qt && m_sumTablesFull;
    }
    void ForgetSumTables() { m_sumTablesOf = nullptr; }
    // Whether a later quantity type takes what an earlier one kept (the
    // tests compare the values with this off).
    static inline bool s_takeEarlierTypes = true;

   private:
    // The EKT sum keeps what it may answer again in the run's answers.
    friend class ZRLVCalculations;
    struct Answers;
    // The innermost open run (of any LV).
    static inline RunScope* s_innermost = nullptr;
    ZRLV* m_lv;
    RunScope* m_outer;
    std::unique_ptr<Answers> m_answers;
    static inline unsigned long s_estimateWalks = 0;
    KeptUnitPrice m_unitPrice;
    KeptPlainSum m_plainSum;
    KeptTotalPrice m_totalPrice;
    // What the last sum of a plain position's own values read (see
    // SumReadOwnTables).
    const ZRLVCalcItem* m_sumTablesOf = nullptr;
    unsigned char m_sumTablesQt = 0;
    bool m_sumTablesFull = false;
  };

  // ---- helpers of the sum maps ----------------------------------------------------------------------
  // The inner map of a key, made (room for 8) on first use.
  static ZRLVPeriodMap& InnerMap(ZRLVDistributionMap& d, const ZRLVKostenartKey& key);
  // Deletes the inner maps and empties the outer one.
  static void DeleteInnerMaps(ZRLVDistributionMap& d);

 protected:
  static void Load(ZRLVRelationTable& table, const SUMKAT* rows);
  static void SetKey(ZRLVRelationTable& table, const SUMKAT& row, bool on);
  static void SetBits(ZRLVRelationTable& table, long bits, bool on);
  static void ChangeBits(ZRLVRelationTable& table, long a, long b, bool on);
  static long Lookup(ZRLVRelationTable& table, const ZRString& code);

  ZRLVRelationTable m_kosten{8};
  ZRLVRelationTable m_preise{8};
  ZRLVRelationTable m_mengen{8};
};

// The offer LV (and SF LV).
class ZRAngebotLVCalculations : public ZRLVCalculations {
 public:
  ZRAngebotLVCalculations();
  ZRAngebotLVCalculations(const ZRAngebotLVCalculations&) = default;
  ZRAngebotLVCalculations& operator=(const ZRAngebotLVCalculations&) = default;
  ~ZRAngebotLVCalculations() override = default;
};

// The order LV: a fourth table holds the prices of quantity type 4; the
// look-ups take alternatives without LE or RE quantity out of the total.
class ZRAuftragsLVCalculations : public ZRLVCalculations {
 public:
  ZRAuftragsLVCalculations();
  ZRAuftragsLVCalculations(const ZRAuftragsLVCalculations&) = default;
  // Assigns all four tables.
  ZRAuftragsLVCalculations& operator=(const ZRAuftragsLVCalculations&) = default;
  ~ZRAuftragsLVCalculations() override = default;

  // A child's costs weighted by its VA-factor quantity (the LE quantity of
  // SIV runs, the GLD share, the levels' factors), and the costs per
  // schedule task at the LE input level.
  void CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char qt, ZRLVLeistungsItem* parent,
                         int parentCat, int unused, ZRGLDItem* gldItem) override;
  // Quantity types 5 and 9 (BAS: 5) of a position that is not reportable
  // take the children's VA quantities (quantity type 1) times the factor.
  void CalcKASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor, ZRGLDItem* gld) override;
  void CalcBASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor, ZRGLDItem* gld) override;
  void CalcBASStundenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                            ZRGLDItem* gld) override;

  // Loads both price tables.
  void InitRelationTablePreise(const SUMKAT* rows) override;
  // Quantity type 4 changes the fourth table, any other the price relations.
  void ChangeRelationTablePreise(long a, long b, bool on, unsigned char qt) override;
  long GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt) override;
  long GetSummationRelationPreise(const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt) override;
  long GetSummationRelationMengen(const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt) override;
  // The order value of a line: weighted quantity times the rate in KAW, an
  // F factor and the line's award factor (no per-currency entries).
  ZRExtendedNumber CalcWert(ZRLVKostenAnsatzItem* line, unsigned char qt, ZRLVCostMap& perCurrencyMap,
                            ZRLVDistributionMap* d, int perCurrency) override;
  // Enters the value, award value or award limit value the selector and the
  // LV's mode choose (supplements not yet settled left out where they count).
  void CalcCost(ZRLVKostenAnsatzItem* line, ZRLVLeistungsItem* item, unsigned char qt, ZRLVCostMap& k,
                ZRLVCostMap& c, ZRLVDistributionMap* d1, ZRLVDistributionMap* d2, ZRLV* lv, int selector) override;
  // Every key with a parent counts; the allocation is not applied.
  ZRExtendedNumber CalcEKTSum(ZRLVLeistungsItem* item, int cat, unsigned char qt, int flag,
                              ZRLVLeistungsItem* source) override;
  // Under a GLD item that is not referenced, the fixed unit prices of the
  // position's children; else empty.
  virtual ZRExtendedNumber CalcEinheitsPreis(ZRLVLeistungsItem* item, int cat, unsigned char qt);

  const ZRLVRelationTable& GetRelationTablePreiseMengenTyp4() const { return m_preise4; }

 private:
  // 0 costs, 1 prices, 2 quantities.
  long OrderLookup(int which, const ZRString& code, ZRLVLeistungsItem* item, unsigned char qt);
  ZRLVRelationTable m_preise4{8};
};

// The overhead-cost LV: the offer's costs and quantities, no prices.
class ZRGemeinkostenLVCalculations : public ZRLVCalculations {
 public:
  ZRGemeinkostenLVCalculations();
  ZRGemeinkostenLVCalculations(const ZRGemeinkostenLVCalculations&) = default;
  ZRGemeinkostenLVCalculations& operator=(const ZRGemeinkostenLVCalculations&) = default;
  ~ZRGemeinkostenLVCalculations() override = default;
};

// The previous-value LVs (one shared strategy): no tables.
class ZRVorwertLVCalculations : public ZRLVCalculations {
 public:
  ZRVorwertLVCalculations() = default;
  ZRVorwertLVCalculations(const ZRVorwertLVCalculations&) = default;
  ZRVorwertLVCalculations& operator=(const ZRVorwertLVCalculations&) = default;
  ~ZRVorwertLVCalculations() override = default;
};

// The subcontractor LVs (one shared strategy): prices only.
class ZRNULVCalculations : public ZRLVCalculations {
 public:
  ZRNULVCalculations();
  ZRNULVCalculations(const ZRNULVCalculations&) = default;
  ZRNULVCalculations& operator=(const ZRNULVCalculations&) = default;
  ~ZRNULVCalculations() override = default;
};

// The strategies every subcontractor LV and every previous-value LV share.
ZRNULVCalculations& SharedNULVCalculations();
ZRVorwertLVCalculations& SharedVorwertLVCalculations();
