// Calc items of priced items (positions and internal positions): where each
// value of the item comes from, and the unit and total prices of positions.
//
// This header is part of calc/ZRLVCalcItem.h: including either brings in
// both, in the order the classes need.
#ifndef KORVEL_CALC_ITEM_BASE_DECLARED
#include "calc/ZRLVCalcItem.h"
#elif !defined(KORVEL_CALC_POSITEM_DECLARED)
#define KORVEL_CALC_POSITEM_DECLARED

class ZRGLDItem;
class ZRKostenart;
class ZRLV;
class ZRLVKostenAnsatzRoot;
class ZRLVLeistungsItem;
class ZRLVPosItem;
class ZRLVPosition;

// The common base of the calc items of priced items. It keeps one set of
// values per quantity type and decides where each comes from: a surcharge
// position from the positions it surcharges, an item with children from its
// internal positions (or the child nodes of a GLD group), an item that
// references a previous value from that position, else the item's own cost
// estimate. An item whose values come from its own cost estimate answers
// the estimate's maps (one set per mode, whatever the quantity type).
class ZRLVCalcPosItem : public ZRLVCalcItem {
 public:
  using ZRLVCalcItem::ZRLVCalcItem;
  ZR_CALC_ITEM_CREATES_TABLES

  // ---- calculation steps (strategy, quantity type, ...) ---------------------
  // The unit price: the children's unit prices (the kinds override it).
  virtual void CalcEinheitsPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
  // The total price: the children's total prices (the kinds override it).
  virtual void CalcGesamtPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
  // The EKT sum without allocation.
  virtual void CalcEKTSums(ZRLVCalculations* calc, unsigned char qt);
  // Order LVs: the GKT difference, and the EKT difference times the VA quantity.
  virtual void CalcGKTDiffSums(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcEKTDiffVAMSums(ZRLVCalculations* calc, unsigned char qt);
  // The costs and costs per currency of qt from the first source that applies.
  virtual void CalcKosten(ZRLVCalculations* calc, unsigned char qt, int x, int y, ZRGLDItem* gld);
  virtual void CalcKASMengen(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem* gld);
  virtual void CalcKASStunden(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem* gld);
  virtual void CalcBASMengen(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem* gld);
  virtual void CalcBASStunden(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem* gld);
  virtual void CalcKostenVorwert(ZRLVCalculations* calc, unsigned char qt, int x);
  virtual void CalcKostenChilds(ZRLVCalculations* calc, unsigned char qt, int x, ZRGLDItem* gld);
  virtual void CalcKostenKASTree(ZRLVCalculations* calc, unsigned char qt, int x, int y);

  // ---- getters ---------------------------------------------------------------
  // The own maps, or those of the item's cost estimate (see the class note).
  ZRLVKostenTable* GetKosten(int category, unsigned char qt) override;
  ZRLVKostenTable* GetKostenProCurrency(int category, unsigned char qt) override;
  ZRLVKostenTable* GetKASMengen(int category, unsigned char qt) override;
  ZRLVKostenTable* GetKASStunden(int category, unsigned char qt) override;
  // The costs spread over time: the own estimate's (its calc item of the
  // current mode) for an item priced by it, none for one with children that
  // has an estimate, else the own cache (surcharge positions, no estimate).
  ZRLVKostenIntervalTable* GetDistributedKosten(int category, unsigned char qt) override;
  // The same rule for the spread KAS quantities and those of the personnel
  // requirement; the costs per currency are the own cache's.
  ZRLVKostenIntervalTable* GetDistributedKASMengen(int category, unsigned char qt) override;
  ZRLVKostenIntervalTable* GetDistributedKASMengenOfPersonalRequirement(int category, unsigned char qt) override;
  ZRLVKostenIntervalTable* GetDistributedKostenPerCurrency(int category, unsigned char qt) override;
  ZRLVStundenartTable* GetBASMengen(int category, unsigned char qt) override;
  ZRLVStundenartTable* GetBASStunden(int category, unsigned char qt) override;
  // What calc's GetKosten and GetKostenProCurrency answer, asked together:
  // a position's or internal position's calc item finds its cost source and
  // estimate once for both (a sum and a parent's cost walk want both maps);
  // any other calc item is asked each getter. Null calc gives two nulls.
  // everyType (when given) is set when the tables found are those of every
  // quantity type (an estimate's own, which serve them all).
  static void CostTables(ZRLVCalcItem* calc, int category, unsigned char qt, ZRLVKostenTable*& costs,
                         ZRLVKostenTable*& perCurrency, bool* everyType = nullptr);
  // A computed total carries status 8; nothing stored gives the plain empty number.
  ZRExtendedNumber GetGesamtPreis(int category, unsigned char qt) const override;
  ZRExtendedNumber GetUrsGp(int category, unsigned char qt) const override;
  // In the item's contract currency (an internal position: its position's)
  // unless the value was stored with its own; the empty currency number when
  // nothing is stored.
  ZRCurrencyNumber GetEinheitsPreisVTW(int category, unsigned char qt) const override;
  ZRCurrencyNumber GetGesamtPreisVTW(int category, unsigned char qt) const override;
  // The fixed unit price in KAW, else the unit price, times the item's factor;
  // in an order LV the contract-currency price including AAF converted to KAW.
  ZRNumber GetEinheitsPreisInclAAF(int category, unsigned char qt) const override;
  // The hours of the main cost types per unit.
  ZRNumber GetStundenProEinheit(int category, unsigned char qt) const override;
  // The item's factor.
  ZRFormulaNumber GetCalcFaktor(int category, unsigned char qt) override;
  ZRFormulaNumber GetCalcFaktorVTW(int category, unsigned char qt) override;
  // A priced item's level adds no factor of its own: its factor is in its
  // unit price including AAF.
  ZRNumber GetLevelFaktor(int, unsigned char) const override { return ZRNumber(1); }
  ZRNumber GetLevelFaktorVTW(int, unsigned char) const override { return ZRNumber(1); }

  // The estimate of the caches over time, counted afresh; a position counts
  // its two task caches of total prices as well.
  void CalcAllocatedMemoryITL2() override { SetAllocatedMemoryITL2(DistributedMemoryITL2(false)); }
  void FreeAllocatedMemoryITL2() override {
    FreeDistributedITL2();
    SetAllocatedMemoryITL2(0);
  }

  // Copies the EKT sums, the costs, costs per currency and KAS quantities of
  // the source (nothing for itself).
  void CopyValues(const ZRLVCalcPosItem& source);
  void ReInitialize() {}
  ZRLVPosItem* GetPosItem() const;
  // The previous-value position the item references, or null.
  ZRLVPosition* GetVorwertPosition() const;
  // Scales the weighted quantity of a child for the LE reporting (neutral
  // here: the weighting of internal positions fills it).
  virtual void CalcGewichteteMengeLE(ZRLVPosItem* item, ZRNumber& weighted);

  // ---- sources of KAS and BAS quantities and hours --------------------------
  virtual void CalcKASMengenChilds(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
  void CalcKASMengenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag);
  virtual void CalcKASMengenZuschlag(ZRLVCalculations* calc, unsigned char qt);
  void CalcKASMengenVorwert(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcKASStundenChilds(ZRLVCalculations* calc, unsigned char qt);
  void CalcKASStundenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag);
  virtual void CalcKASStundenZuschlag(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcKASStundenVorwert(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcBASMengenChilds(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcBASMengenVorwert(int mode, unsigned char qt, const ZRNumber& factor);
  void CalcBASMengenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag);
  virtual void CalcBASStundenChilds(ZRLVCalculations* calc, unsigned char qt);
  virtual void CalcBASStundenVorwert(int mode, unsigned char qt, const ZRNumber& factor);
  void CalcBASStundenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag);

 protected:
  int IntervalCategory(int) const override { return 1; }
  ZRLV* GetLV() const;
  // The key of the contract currency of the item.
  ZRString KeyVTW() const;
  // The item's own cost estimate when it has one.
  ZRLVKostenAnsatzRoot* RealTree() const;
  template <class Get, class Own>
  ZRLVKostenIntervalTable* SpreadOf(Get fromEstimate, Own own);
  bool IsSurcharge() const;
  bool HasChildItems() const;
  // The source table below: 1 surcharge, 2 children, 3 previous value, 4 own tree, 0 none.
  int CostSource(ZRGLDItem* gld) const;
  // The BAS quantities and hours come from the item's own estimate.
  bool BasFromTree() const;
  // The factor of the previous value (starting from 1).
  ZRNumber VorwertFactor() const;
  // The LV whose open run lets a step of this calc item take the values an
  // earlier quantity type kept (ZRLVCalculations::RunScope::KeptUnitPrice),
  // else null: a plain position's calc item of the current mode, of the
  // plain class, costs from the position's own estimate, an offer LV's
  // strategy, no GLD node, and no diagnostic running (every message and
  // trace of a step comes from computing it).
  ZRLV* EarlierTypeLV(ZRLVCalculations* calc, ZRGLDItem* gld) const;

 private:
  enum class ChildKind { KAS_STUNDEN, BAS_MENGEN, BAS_STUNDEN };
  void ChildSums(ChildKind kind, unsigned char qt);
  void SurchargeSums(ZRLVCalculations* calc, unsigned char qt, bool hours);
};

// The calc item of a position: unit price from the strategy's EKT sum with
// allocation, the price in the contract currency, total prices with their
// roundings, variants, GLD paths and the total-price shares.
class ZRLVCalcPosition : public ZRLVCalcPosItem {
 public:
  using ZRLVCalcPosItem::ZRLVCalcPosItem;

  void CalcEinheitsPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld) override;
  void CalcGesamtPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld) override;
  void CalcAllocatedMemoryITL2() override { SetAllocatedMemoryITL2(DistributedMemoryITL2(true)); }
  // Urs unit price times the calculation quantity.
  virtual void CalcUrsGesamtPreise(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
  virtual void CalcEinheitsPreiseVTW(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
  // Total prices of qt times the GLD factor of the position under its parent.
  virtual void CalcGesamtPreiseOnlyAAF(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
  // The total share of a currency (no cost type, no parent); the cost type is not read.
  virtual ZRNumber GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                          unsigned char qt);
  virtual ZRNumber GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                        unsigned char qt);
  using ZRLVCalcItem::GetEinheitsPreisAnteil;
  using ZRLVCalcItem::GetGesamtPreisAnteil;
  // Replace the share map of qt by a copy of the given one (without empty entries).
  virtual void SetEinheitsPreisAnteil(const ZRLVKostenTable* shares, int category, unsigned char qt);
  virtual void SetGesamtPreisAnteil(const ZRLVKostenTable* shares, int category, unsigned char qt);
  // Offer LVs only: the costs of the cost type raised by its allocation; a
  // surcharge position sums over the positions it surcharges.
  virtual ZRNumber GetEinheitspreisanteilProKostenart(ZRKostenart* kostenart, int category, unsigned char qt);
  ZRLVPosition* GetPosition() const;

 private:
  void GroupTotals(ZRLVCalculations* calc, unsigned char qt, ZRGLDItem* gld);
};

#endif
