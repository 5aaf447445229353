// The base strategy's accumulation of child values: a child's costs into its
// parent, and the child sums of a position's KAS and BAS quantities and hours.

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

void ZRLVCalculations::CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char qt,
                                         ZRLVLeistungsItem* parent, int parentCat, int, ZRGLDItem* gldItem) {
  if (!child || !parent) return;
  ZRLVCalcItem* source = child->GetCalculation(-1);
  ZRLVCalcItem* target = parent->GetCalculation(-1);
  if (!source || !target) return;
  ZRLVCostMap* costs = source->GetKosten(childCat, qt);
  if (!costs || costs->IsEmpty()) return;
  ZRLVCostMap* perCur = source->GetKostenProCurrency(childCat, qt);
  ZRLV* lv = child->GetLv(0);
  const bool itl = lv && lv->HaveToCalculateValuesForITL();

  ZRNumber factor(1);
  if (child->IsLVItemGroup()) {
    if (ZRLVCostMap* k = target->GetCreateKosten(parentCat, qt)) k->AddAll(*costs);
    if (perCur)
      if (ZRLVCostMap* c = target->GetCreateKostenProCurrency(parentCat, qt)) c->AddAll(*perCur);
    if (itl) {
      if (ZRLVKostenIntervalTable* d = source->GetDistributedKosten(childCat, qt))
        target->AddDistributed(ZRLVCalcItem::KY_KOSTEN, parentCat, qt, *d, nullptr);
      if (ZRLVKostenIntervalTable* d = source->GetDistributedKostenPerCurrency(childCat, qt))
        target->AddDistributed(ZRLVCalcItem::KY_KOSTEN_PER_CURRENCY, parentCat, qt, *d, nullptr);
    }
  } else {
    if (!child->IsLVItemPosItem()) return;
    auto* posItem = static_cast<ZRLVPosItem*>(child);
    factor = posItem->GetMengeWithGLDAufteilung(qt, gldItem);
    if (factor.IsEmpty()) return;
    bool add = true;
    if (!child->IsLVItemPosition()) {
      if (lv && lv->GetActiveGLD() && gldItem && gldItem->IsLVItemReferenced() &&
          !child->IsPartOfGesamtsummeKosten(this, 1, qt, childCat, 0, 1, 0))
        return;
      auto* intern = dynamic_cast<ZRLVInternPosition*>(child);
      if (intern && intern->GetFlagChar(28) == 'G') {
        auto* up = dynamic_cast<ZRLVLeistungsItem*>(child->GetParentItem());
        const ZRNumber p = up ? ZRNumber(up->GetMenge(qt)) : ZRNumber();
        if (p.IsEmpty() || p.IsZero()) return;
        if (!(lv && lv->GetActiveGLD())) factor = factor / ZRNumber(p.GetRawValue() < 0 ? -p.GetRawValue() : p.GetRawValue());
      }
      if (child->IsEntfaellt() || factor.IsZero()) add = false;
    }
    if (add) {
      if (ZRLVCostMap* k = target->GetCreateKosten(parentCat, qt)) k->AddAllScaled(*costs, factor);
      if (perCur)
        if (ZRLVCostMap* c = target->GetCreateKostenProCurrency(parentCat, qt)) c->AddAllScaled(*perCur, factor);
      if (itl) {
        if (ZRLVKostenIntervalTable* d = source->GetDistributedKosten(childCat, qt))
          target->AddDistributed(ZRLVCalcItem::KY_KOSTEN, parentCat, qt, *d, &factor);
        if (ZRLVKostenIntervalTable* d = source->GetDistributedKostenPerCurrency(childCat, qt))
          target->AddDistributed(ZRLVCalcItem::KY_KOSTEN_PER_CURRENCY, parentCat, qt, *d, &factor);
      }
    }
  }

  // Time-schedule tasks.
  if (!itl || parentCat != 1) return;
  ZRTimeScheduleItem* ts = nullptr;
  if (!lv->HasToAccumulateValuesForEvaluationOfCosts(child, parent, ts)) return;
  const bool process = lv->GetEvalCritProcess() != 0;
  if (ts) {
    if (process)
      if (ZRLVIntervalTable* iv = source->GetDistributedKostenPerEvalIval(childCat, qt))
        target->GetCreateDistributedKostenPerTSItem(1, qt, ts)->AddAllScaled(*iv, factor);
    const ZRExtendedNumber e = source->GetEKTSum(childCat, qt);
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

namespace {

enum class ChildSum { KAS, BAS_MENGEN, BAS_STUNDEN };

bool SkipChild(ZRLVItem* item) {
  if (!item || item->IsLVItemTextPosition()) return true;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  return !service || (item->IsLVItemInternPosition() && service->IsEntfaellt());
}

// Adds the child's map of the kind into the position's; qt 5 (and 9 in the
// item tree) of the KAS quantities unweighted.
void AddChildMap(ChildSum kind, ZRLVPosition* position, ZRLVItem* child, unsigned char qt, const ZRNumber& factor,
                 bool unweighted) {
  if (kind == ChildSum::KAS) {
    ZRLVKostenTable* source = child->GetKASMengen(1, qt);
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
      kind == ChildSum::BAS_MENGEN ? child->GetBASMengen(1, qt) : child->GetBASStunden(1, qt);
  ZRLVStundenartTable* target =
      kind == ChildSum::BAS_MENGEN ? position->GetBASMengen(1, qt) : position->GetBASStunden(1, qt);
  if (source && target) target->AddAllScaled(*source, factor);
}

// The walk over the GLD node's child nodes or the position's children. Each
// node of the GLD carries the caller's factor times its own share, never
// the shares of the nodes before it.
void ChildSums(ChildSum kind, ZRLVPosition* position, unsigned char qt, const ZRNumber& factor, ZRGLDItem* gld) {
  if (!position) return;
  if (gld) {
    const int n = gld->GetNumChilds();
    for (int i = 0; i < n; ++i) {
      ZRGLDItem* node = ZRGLDItem::FromNode(gld->GetChildAt(i));
      if (!node) continue;
      ZRLVItem* item = node->GetBOItem();
      if (SkipChild(item)) continue;
      ZRNumber f = factor;
      if (node->IsLVItemReferenced()) {
        const ZRNumber share = node->GetAnteil();
        if (!share.IsEmpty()) f = f * (share / ZRNumber(100));
      }
      AddChildMap(kind, position, item, qt, f, kind == ChildSum::KAS && qt == 5);
    }
    return;
  }
  const int n = position->GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = position->GetChildItemAt(i);
    if (SkipChild(child)) continue;
    AddChildMap(kind, position, child, qt, factor, kind == ChildSum::KAS && (qt == 5 || qt == 9));
  }
}

}  // namespace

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
