// The base strategy's accumulation of child values: a child's costs into its
// parent, and the child sums of a position's KAS and BAS quantities and hours.

#include <bit>
#include <cstdint>
#include <typeinfo>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

namespace {

// Used for divisors, so that a negative parent quantity does not turn the sign of the factor: 6
// divided by the magnitude of -3 is 2.
ZRNumber MagnitudeCalculationsChilds(const ZRNumber& n) { return n.GetRawValue() < 0 ? -n : n; }

// Adds a child's costs, its costs per currency and (itl) its distributed
// costs into the target's maps of parentCat (tables), scaled by the factor
// when given. Inlined: a group's walk over its children adds each child
// through it.
[[gnu::always_inline]] inline void AddChildCosts(ZRLVCalcItem* source, ZRLVCalcItem* target,
                                                 ZRLVChildCostTargets& tables, int childCat, int parentCat,
                                                 unsigned char qt, const ZRLVCostMap& costs, const ZRLVCostMap* perCur,
                                                 const ZRNumber* factor, bool itl) {
  // A null factor means adding unscaled, which is how group sums come in. The target map may be
  // missing, and then this part is left out.
  if (ZRLVCostMap* k = tables.Kosten()) factor ? k->AddAllScaled(costs, *factor) : k->AddAll(costs);
  if (perCur && !perCur->IsEmpty())
    if (ZRLVCostMap* c = tables.KostenProCurrency())
      factor ? c->AddAllScaled(*perCur, *factor) : c->AddAll(*perCur);
  // The distributed costs are kept only when the LV calculates values over time. They are read
  // under the child's category and written under the parent's, which may differ.
  if (!itl) return;
  if (ZRLVKostenIntervalTable* d = source->GetDistributedKosten(childCat, qt))
    target->AddDistributed(ZRLVCalcItem::KY_KOSTEN, parentCat, qt, *d, factor);
  if (ZRLVKostenIntervalTable* d = source->GetDistributedKostenPerCurrency(childCat, qt))
    target->AddDistributed(ZRLVCalcItem::KY_KOSTEN_PER_CURRENCY, parentCat, qt, *d, factor);
}

// The child's values per schedule task into the parent (category 1 only).
void AccumulateTSItems(ZRLV* lv, ZRLVLeistungsItem* child, ZRLVLeistungsItem* parent, ZRLVCalcItem* source,
                       ZRLVCalcItem* target, int childCat, int parentCat, unsigned char qt, const ZRNumber& factor,
                       bool itl) {
  if (!itl || parentCat != 1) return;
  // Filled by the LV's check below and decides the way taken: with one task set, the child's whole
  // sum is booked on that task; with none, the child's own values are merged task by task.
  ZRTimeScheduleItem* ts = nullptr;
  if (!lv->HasToAccumulateValuesForEvaluationOfCosts(child, parent, ts)) return;
  const bool process = lv->GetEvalCritProcess() != 0;
  if (ts) {
    if (process)
      if (ZRLVIntervalTable* iv = source->GetDistributedKostenPerEvalIval(childCat, qt))
        target->GetCreateDistributedKostenPerTSItem(1, qt, ts)->AddAllScaled(*iv, factor);
    const ZRExtendedNumber e = source->GetEKTSum(childCat, qt);
    // Leaving here keeps an empty sum from creating a task table in the target. Otherwise the
    // scaled sum is added under the task: 200 with factor 1.5 adds 300.
    if (e.IsEmpty()) return;
    target->GetCreateAllTSItemsForKosten(1, qt)->AddValue(ts, ZRNumber(e) * factor);
    return;
  }
  if (process)
    if (ZRLVTSItemIntervalTable* all = source->GetAllTSItemsDistributedForKosten(childCat, qt))
      for (int i = 0; i < all->GetCount(); ++i)
        if (const ZRLVIntervalTable* inner = all->GetValueAt(i))
          target->GetCreateDistributedKostenPerTSItem(1, qt, all->GetKeyAt(i))->AddAllScaled(*inner, factor);
  if (ZRLVTSItemTotals* totals = source->GetAllTSItemsForKosten(childCat, qt))
    target->GetCreateAllTSItemsForKosten(1, qt)->AddAllScaled(*totals, factor);
}

}  // namespace

void ZRLVCalcGroup::AddChildGroupCosts(ZRLVLeistungsItem* child, ZRLVCalcItem* source, ZRLVLeistungsItem* parent,
                                       ZRLVCalcItem* target, ZRLVChildCostTargets& tables, int childCat,
                                       int parentCat, unsigned char qt, const ZRLVKostenTable& costs,
                                       const ZRLVKostenTable* perCur) {
  // A group's costs are sums of its children that were weighted when they were added, so they go
  // up without a factor, and the values per task with factor 1.
  ZRLV* lv = child->GetLv(0);
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  AddChildCosts(source, target, tables, childCat, parentCat, qt, costs, perCur, nullptr, itl);
  // The values per schedule task exist only with values over time.
  if (itl) AccumulateTSItems(lv, child, parent, source, target, childCat, parentCat, qt, ZRNumber(1), itl);
}

// Handles one child by building the target tables for this call alone. A walk over many children
// can call AddChildCostsFrom with tables that it keeps for the same parent, category and quantity
// type.
void ZRLVCalculations::CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char qt,
                                         ZRLVLeistungsItem* parent, int parentCat, int, ZRGLDItem* gldItem) {
  if (!child || !parent) return;
  ZRLVCalcItem* source = child->GetCalculation(-1);
  ZRLVCalcItem* target = parent->GetCalculation(-1);
  if (!source || !target) return;
  ZRLVChildCostTargets tables(target, parentCat, qt);
  ZRLVCalcGroup::AddChildCostsFrom(this, child, source, childCat, qt, parent, target, tables, parentCat, gldItem);
}

void ZRLVCalcGroup::AddChildCostsFrom(ZRLVCalculations* calcs, ZRLVLeistungsItem* child, ZRLVCalcItem* source,
                                      int childCat, unsigned char qt, ZRLVLeistungsItem* parent, ZRLVCalcItem* target,
                                      ZRLVChildCostTargets& tables, int parentCat, ZRGLDItem* gldItem,
                                      ChildCostInputs* seen) {
  // seen is optional and records what the child brought in. With its look flag set the method only
  // records and adds nothing to the target. A child without costs returns before its tables are
  // noted.
  ZRLVCostMap* costs = nullptr;
  ZRLVCostMap* perCur = nullptr;
  ZRLVCalcPosItem::CostTables(source, childCat, qt, costs, perCur, seen ? &seen->everyType : nullptr);
  if (!costs || costs->IsEmpty()) return;
  // Tables that add nothing are not told apart.
  if (seen) {
    seen->costs = costs;
    seen->perCurrency = perCur;
  }
  // A group's walk adds mostly plain positions: known by their type's
  // address, they are positions and no group without asking.
  const bool plainPosition = &typeid(*child) == &typeid(ZRLVPosition);
  // The address comparison is only a shortcut. If it fails for a plain position, the virtual
  // questions here and below give the same answer, only more slowly.
  if (!plainPosition && child->IsLVItemGroup()) {
    if (seen && seen->look) return;
    ZRLVCalcGroup::AddChildGroupCosts(child, source, parent, target, tables, childCat, parentCat, qt, *costs, perCur);
    return;
  }
  ZRLV* lv = child->GetLv(0);
  const bool itl = lv && lv->HaveToCalculateValuesForITL();

  // Must precede the static_cast: a child that is neither a group nor a position item adds
  // nothing.
  if (!plainPosition && !child->IsLVItemPosItem()) return;
  auto* posItem = static_cast<ZRLVPosItem*>(child);
  ZRNumber factor = posItem->GetMengeWithGLDAufteilung(qt, gldItem);
  const bool position = plainPosition || child->IsLVItemPosition();
  if (seen) {
    // Recorded ahead of the empty check, so the caller also sees the factor of a child that then
    // adds nothing.
    seen->factorBits = std::bit_cast<std::uint64_t>(factor.GetRawValue());
    // Narrower than the local plainPosition in one way and wider in another: it holds for each
    // item that says it is a position, but not while values over time are calculated, because then
    // more than the two cost maps is added.
    seen->plainPosition = position && !itl;
  }
  if (factor.IsEmpty()) return;
  if (seen && seen->look) {
    // A plain position adds what it brings (see below).
    if (seen->plainPosition) {
      // Can be set without doing the addition, because the exclusions further down apply only to
      // items that are no positions. A position with a non-empty factor is added even if that
      // factor is 0.
      seen->added = true;
      seen->perCurrencyAdded = perCur && !perCur->IsEmpty();
    }
    return;
  }
  bool add = true;
  if (!position) {
    // With an active GLD, a referenced node brings in such an item only if it counts towards the
    // total of the costs.
    if (lv && lv->GetActiveGLD() && gldItem && gldItem->IsLVItemReferenced() &&
        !child->IsPartOfGesamtsummeKosten(calcs, 1, qt, childCat, 0, 1, 0))
      return;
    auto* intern = dynamic_cast<ZRLVInternPosition*>(child);
    // For this flag the factor is made relative to the parent's quantity: factor 12 under a parent
    // quantity of -4 becomes 3. An empty or zero parent quantity drops the child before the
    // division, even when an active GLD would skip the division.
    if (intern && intern->GetFlagChar(28) == 'G') {
      auto* up = dynamic_cast<ZRLVLeistungsItem*>(child->GetParentItem());
      const ZRNumber p = up ? ZRNumber(up->GetMenge(qt)) : ZRNumber();
      if (p.IsEmpty() || p.IsZero()) return;
      if (!(lv && lv->GetActiveGLD())) factor = factor / MagnitudeCalculationsChilds(p);
    }
    if (child->IsEntfaellt() || factor.IsZero()) add = false;
  }
  if (add) AddChildCosts(source, target, tables, childCat, parentCat, qt, *costs, perCur, &factor, itl);
  if (add && seen) {
    seen->added = true;
    seen->perCurrencyAdded = perCur && !perCur->IsEmpty();
  }
  if (itl) AccumulateTSItems(lv, child, parent, source, target, childCat, parentCat, qt, factor, itl);
}

// ---- the order kind -------------------------------------------------------------------------------

void ZRAuftragsLVCalculations::CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char qt,
                                                 ZRLVLeistungsItem* parent, int parentCat, int, ZRGLDItem* gldItem) {
  if (!child || !parent) return;
  ZRLVCalcItem* source = child->GetCalculation(-1);
  ZRLVCalcItem* target = parent->GetCalculation(-1);
  if (!source || !target) return;
  // Unlike the base rule, the order kind reads the maps directly and keeps no record for a caller.
  // Returning on empty costs here also avoids setting up the target tables for nothing.
  ZRLVCostMap* costs = source->GetKosten(childCat, qt);
  if (!costs || costs->IsEmpty()) return;
  ZRLVCostMap* perCur = source->GetKostenProCurrency(childCat, qt);
  ZRLV* lv = child->GetLv(0);
  const bool itl = lv && lv->HaveToCalculateValuesForITL();

  // The costs per schedule task at the LE input level.
  ZRLVTSItemTotals* tsParent = nullptr;
  ZRLVTSItemTotals* tsChild = nullptr;
  // Both pointers stay null unless the configuration, the child's category 1 and a time schedule
  // in the LV's base data come together. The additions further down test for both.
  if ((theConfiguration.WithZeitschiene() || theConfiguration.WithLeMeldgVorgang()) && lv && childCat == 1 &&
      lv->GetLVGrunddaten() && lv->GetLVGrunddaten()->GetTimeSchedulePtr()) {
    tsParent = target->GetAllTSItemsForKostenBasedOnLEInputLevel(1, qt);
    tsChild = source->GetAllTSItemsForKostenBasedOnLEInputLevel(1, qt);
  }

  ZRLVChildCostTargets tables(target, parentCat, qt);
  ZRNumber factor(1);
  if (child->IsLVItemGroup()) {
    // The group branch leaves factor at 1, so the accumulation per task at the end takes the
    // group's values unscaled.
    AddChildCosts(source, target, tables, childCat, parentCat, qt, *costs, perCur, nullptr, itl);
    if (tsParent && tsChild) tsParent->AddAll(*tsChild);
  } else {
    if (!child->IsLVItemPosItem()) return;
    auto* posItem = static_cast<ZRLVPosItem*>(child);
    const bool intern = child->IsLVItemInternPosition() != 0;
    // The base rule asks for an active GLD here; the order kind asks only for a referenced node
    // and an internal position.
    if (gldItem && gldItem->IsLVItemReferenced() && intern &&
        !child->IsPartOfGesamtsummeKosten(this, 1, qt, childCat, 0, 1, 0))
      return;
    const bool lq = qt == 3 || qt == 5 || qt == 9;
    factor = posItem->GetLVVAFaktorMenge(qt);
    if (lq) {
      const bool leaf = !child->HasChilds();
      const bool reportable = child->IsMeldepflichtig() != 0;
      const bool reportableInternLeaf = intern && leaf && reportable;
      ZRProjekt* project = lv ? lv->GetProject() : nullptr;
      // In such a project the produced quantity replaces the factor for two kinds of child: one
      // that is not internal and is either not reportable or has no children, and an internal one
      // that is reportable and has no children. A reportable position with children keeps its
      // first factor.
      if (((!intern && (!reportable || leaf)) || reportableInternLeaf) && project && project->GetTypeFlag() == 2 &&
          (lv->GetSIVCalcParam() & 0x1)) {
        factor = posItem->GetProdLeMengeNeu();
        // No produced quantity means the child adds nothing, not even values per task.
        if (factor.IsEmpty()) return;
      }
      if (reportableInternLeaf)
        if (auto* calc = dynamic_cast<ZRLVCalcInternPosition*>(source)) calc->CalcGewichteteMengeLE(posItem, factor);
    }
    // Has to follow the choice of the quantity, because it is given the factor that was chosen,
    // and to precede the division and the level factors below.
    posItem->CalcMengeWithGLDAufteilung(factor, gldItem);
    if (intern && child->IsMengenbezug()) {
      // For quantity types 3, 5 and 9 the parent's quantity is read in the LV's own quantity type,
      // for others in the type being calculated.
      const unsigned char qp = lq && lv ? lv->GetMengenTyp() : qt;
      auto* up = dynamic_cast<ZRLVPosItem*>(child->HasParent() ? child->GetParentItem() : nullptr);
      const ZRNumber pm = up ? up->GetLVVAFaktorMenge(qp) : ZRNumber();
      // Guards the division below, but it also applies with a GLD node, where no division follows:
      // an empty or zero parent quantity drops the child in both cases.
      if (pm.IsEmpty() || pm.IsZero()) return;
      if (!gldItem) factor = factor / MagnitudeCalculationsChilds(pm);
    } else if (intern && gldItem && qt == 1 && lv && lv->GetCalculationMode() == 0) {
      // The factors of the levels between the internal position and its group.
      for (ZRLVItem* x = child->HasParent() ? child->GetParentItem() : nullptr; x && !x->IsLVItemGroup();
           x = x->HasParent() ? x->GetParentItem() : nullptr) {
        // The walk starts at the parent and ends before the first group. Only internal positions
        // and positions that are revenue references multiply; other levels are passed over. A
        // factor of 2 below levels of 1.5 and 3 becomes 9.
        auto* level = dynamic_cast<ZRLVLeistungsItem*>(x);
        if (level && (x->IsLVItemInternPosition() || (x->IsLVItemPosition() && level->IsErloesReferenz())))
          factor = factor * level->GetLVVAFaktor();
      }
    }
    if (factor.IsEmpty()) return;
    // Only internal positions are held back by a factor of 0 or by being dropped. Other position
    // items go through with 0 as well.
    if (!(intern && (child->IsEntfaellt() || factor.IsZero()))) {
      AddChildCosts(source, target, tables, childCat, parentCat, qt, *costs, perCur, &factor, itl);
      if (tsParent && tsChild) {
        bool below = false;
        bool surcharge = false;
        // Under a position the parent decides whether this is a surcharge, under a group the child
        // itself does. The type checks also make the casts valid.
        if (child->IsLVItemPosition()) {
          if (parent->IsLVItemPosition()) surcharge = static_cast<ZRLVPosition*>(parent)->IsZuschlagPos() != 0;
          else if (parent->IsLVItemGroup()) surcharge = static_cast<ZRLVPosition*>(child)->IsZuschlagPos() != 0;
        }
        if (surcharge || child->IsNotifiableForLE(below) || below) tsParent->AddAllScaled(*tsChild, factor);
      }
    }
  }
  if (lv) AccumulateTSItems(lv, child, parent, source, target, childCat, parentCat, qt, factor, itl);
}

namespace {

// Selects the pair of maps in AddChildMap. KAS works on cost tables, the two BAS kinds on hour
// type tables, so they cannot share one code path.
enum class ChildSum { KAS, BAS_MENGEN, BAS_STUNDEN };

// The null test comes first because the other questions call into the item. Being dropped excludes
// internal positions only; other dropped service items are still summed.
bool SkipChild(ZRLVItem* item) {
  if (!item || item->IsLVItemTextPosition()) return true;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  return !service || (item->IsLVItemInternPosition() && service->IsEntfaellt());
}

// Adds the child's map of the kind and of readQt into the position's map of
// qt; unweighted: without the factor.
void AddChildMap(ChildSum kind, ZRLVPosition* position, ZRLVItem* child, unsigned char qt, unsigned char readQt,
                 const ZRNumber& factor, bool unweighted) {
  if (kind == ChildSum::KAS) {
    // Reading and writing may use different quantity types: the child is read in readQt, the
    // position is written in qt, both in category 1. If either map is missing, nothing is added.
    ZRLVKostenTable* source = child->GetKASMengen(1, readQt);
    ZRLVKostenTable* target = position->GetKASMengen(1, qt);
    if (!source || !target) return;
    if (unweighted) {
      target->AddAll(*source);
    } else {
      target->AddAllScaled(*source, factor);
    }
    return;
  }
  ZRLVStundenartTable* source =
      kind == ChildSum::BAS_MENGEN ? child->GetBASMengen(1, readQt) : child->GetBASStunden(1, readQt);
  ZRLVStundenartTable* target =
      kind == ChildSum::BAS_MENGEN ? position->GetBASMengen(1, qt) : position->GetBASStunden(1, qt);
  // The unweighted flag has no effect on the BAS kinds. A caller that wants them without weight
  // must pass a factor of 1.
  if (source && target) target->AddAllScaled(*source, factor);
}

// The walk over the GLD node's child nodes or the position's children. Each
// node of the GLD carries the caller's factor times its own share, never
// the shares of the nodes before it. vaQuantities: every child with an item
// adds its VA quantities (quantity type 1), weighted, into qt.
void ChildSums(ChildSum kind, ZRLVPosition* position, unsigned char qt, const ZRNumber& factor, ZRGLDItem* gld,
               bool vaQuantities = false) {
  if (!position) return;
  const unsigned char readQt = vaQuantities ? 1 : qt;
  auto skip = [vaQuantities](ZRLVItem* item) {
    // The VA walk lets through more than SkipChild does: dropped internal positions and any text
    // position that is a service item are included. A null item is still skipped, as dynamic_cast
    // of null gives null.
    return vaQuantities ? !dynamic_cast<ZRLVLeistungsItem*>(item) : SkipChild(item);
  };
  // A GLD node replaces the walk over the position's own children entirely, even when it has no
  // child nodes.
  if (gld) {
    const int n = gld->GetNumChilds();
    for (int i = 0; i < n; ++i) {
      ZRGLDItem* node = ZRGLDItem::FromNode(gld->GetChildAt(i));
      if (!node) continue;
      ZRLVItem* item = node->GetBOItem();
      if (skip(item)) continue;
      ZRNumber f = factor;
      if (node->IsLVItemReferenced()) {
        const ZRNumber share = node->GetAnteil();
        // The share is a percentage: factor 4 with a share of 25 becomes 1. An empty share leaves
        // the factor as it is, whereas a share of 0 makes it 0.
        if (!share.IsEmpty()) f = f * (share / ZRNumber(100));
      }
      // When the unweighted flag is set, f is ignored, so neither the caller's factor nor the
      // node's share affects the KAS quantities of type 5.
      AddChildMap(kind, position, item, qt, readQt, f, !vaQuantities && kind == ChildSum::KAS && qt == 5);
    }
    return;
  }
  const int n = position->GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = position->GetChildItemAt(i);
    if (skip(child)) continue;
    AddChildMap(kind, position, child, qt, readQt, factor,
                !vaQuantities && kind == ChildSum::KAS && (qt == 5 || qt == 9));
  }
}

}  // namespace

// The three base methods differ only in the kind they hand to ChildSums. The child is read in the
// same quantity type that is written.
void ZRLVCalculations::CalcKASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                                           ZRGLDItem* gld) {
  ChildSums(ChildSum::KAS, position, qt, factor, gld);
}

void ZRLVCalculations::CalcBASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                                           ZRGLDItem* gld) {
  ChildSums(ChildSum::BAS_MENGEN, position, qt, factor, gld);
}

void ZRLVCalculations::CalcBASStundenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                                            ZRGLDItem* gld) {
  ChildSums(ChildSum::BAS_STUNDEN, position, qt, factor, gld);
}

// In an order LV a position that is not reportable sums its children's VA
// quantities for the reporting quantity types; a reportable one takes them
// unweighted by the base rule.
void ZRAuftragsLVCalculations::CalcKASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                                                   ZRGLDItem* gld) {
  // A null position also goes to the base method, where ChildSums returns at once, so the calls
  // below can use the pointer.
  if ((qt != 5 && qt != 9) || !position) return ZRLVCalculations::CalcKASMengenChilds(position, qt, factor, gld);
  if (position->IsMeldepflichtig()) return ZRLVCalculations::CalcKASMengenChilds(position, qt, ZRNumber(1), gld);
  // Here the child's quantities of type 1 go into the position's map of qt: a child value of 10
  // with factor 3 adds 30 to the map of type 5 or 9.
  ChildSums(ChildSum::KAS, position, qt, factor, gld, true);
}

void ZRAuftragsLVCalculations::CalcBASMengenChilds(ZRLVPosition* position, unsigned char qt, ZRExtendedNumber factor,
                                                   ZRGLDItem* gld) {
  // Only type 5 is treated specially for the BAS kinds; type 9 follows the base rule, unlike the
  // KAS quantities.
  if (qt != 5 || !position) return ZRLVCalculations::CalcBASMengenChilds(position, qt, factor, gld);
  // Factor 1 is what removes the weight here, since BAS maps are always scaled. Shares of
  // referenced GLD nodes still apply.
  if (position->IsMeldepflichtig()) return ZRLVCalculations::CalcBASMengenChilds(position, qt, ZRNumber(1), gld);
  ChildSums(ChildSum::BAS_MENGEN, position, qt, factor, gld, true);
}

void ZRAuftragsLVCalculations::CalcBASStundenChilds(ZRLVPosition* position, unsigned char qt,
                                                    ZRExtendedNumber factor, ZRGLDItem* gld) {
  // Must keep the same conditions as CalcBASMengenChilds, so that hours and quantities of a
  // position are summed from the same children and quantity type.
  if (qt != 5 || !position) return ZRLVCalculations::CalcBASStundenChilds(position, qt, factor, gld);
  if (position->IsMeldepflichtig()) return ZRLVCalculations::CalcBASStundenChilds(position, qt, ZRNumber(1), gld);
  ChildSums(ChildSum::BAS_STUNDEN, position, qt, factor, gld, true);
}
