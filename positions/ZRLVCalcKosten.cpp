// The cost phase of the run on the items: a priced item takes its costs per
// unit from its cost-estimate lines and its internal positions, a group adds
// its children's costs.

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosItem.h"

namespace {

// The cache cycle: entries stay with empty values before the calculation
// adds into them, and what stays empty goes afterwards.
void StartCycle(ZRLVKostenTable* table) {
  if (table) table->SetAllValues(ZRExtendedNumber());
}
void EndCycle(ZRLVKostenTable* table) {
  if (table) table->RemoveIf([](const ZRExtendedNumber& v) { return v.IsEmpty(); });
}

}  // namespace

void ZRLVPosItem::CalcKosten(ZRLVCalculations* calc, MengenTyp qt, int kind, int, ZRGLDItem* gld) {
  ZRLVCalcItem* item = GetCalculation(-1);
  if (!calc || !item) return;
  ZRLVKostenTable* costs = item->GetCreateKosten(1, qt);
  ZRLVKostenTable* perCurrency = item->GetCreateKostenProCurrency(1, qt);
  StartCycle(costs);
  StartCycle(perCurrency);
  // The cost estimate's root values its lines; the item takes its costs.
  if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(GetRealKostenAnsatzTree())) {
    root->CalcKosten(calc, qt, kind == 7 ? 0 : kind);
    if (ZRLVKostenTable* rootCosts = root->GetKosten(1, qt)) costs->AddAll(*rootCosts);
    if (ZRLVKostenTable* rootPerCurrency = root->GetKostenProCurrency(1, qt)) perCurrency->AddAll(*rootPerCurrency);
  }
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVLeistungsItem*>(GetChildItemAt(i));
    if (!child || !child->IsLVItemInternPosition()) continue;
    calc->CalcCostWithChild(child, 1, qt, this, 1, 0, gld);
  }
  // A surcharge position takes the costs of the siblings it surcharges and
  // their total as its base amount.
  if (IsZuschlag()) UpdateZuschlagsPos(qt, gld);
  EndCycle(costs);
  EndCycle(perCurrency);
}

void ZRLVCalcGroup::CalcKosten(ZRLVCalculations* calc, unsigned char qt, int, int, ZRGLDItem* gld) {
  auto* group = dynamic_cast<ZRLVLeistungsItem*>(GetLVItem());
  if (!calc || !group) return;
  ZRLVCalcItem* item = this;
  ZRLV* lv = group->GetLv(0);
  ZRLVKostenTable* costs = item->GetCreateKosten(1, qt);
  ZRLVKostenTable* perCurrency = item->GetCreateKostenProCurrency(1, qt);
  StartCycle(costs);
  StartCycle(perCurrency);
  const bool positionsOnly = lv && lv->GetCalcPositionsOnly();
  for (int i = 0; i < group->GetNumChilds(); ++i) {
    // Only groups and priced items add in; both are service items, so the
    // kind tests spare a dynamic cast per child on this hot path.
    ZRLVItem* item = group->GetChildItemAt(i);
    if (!item || item->IsLVItemTextPosition()) continue;
    if (item->IsLVItemGroup()) {
      if (!positionsOnly) calc->CalcCostWithChild(static_cast<ZRLVLeistungsItem*>(item), 1, qt, group, 1, 0, gld);
    } else if (item->IsLVItemPosItem()) {
      auto* child = static_cast<ZRLVLeistungsItem*>(item);
      if (child->IsPartOfGesamtsummeKosten(calc, 1, qt, 1, 1, 1, 0)) calc->CalcCostWithChild(child, 1, qt, group, 1, 0, gld);
    }
  }
  EndCycle(costs);
  EndCycle(perCurrency);
}

