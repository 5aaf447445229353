// The steps of the run on the items: a priced item hands them to its calc
// item, a group adds its children's costs.

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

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

void ZRLVPosItem::CalcKosten(ZRLVCalculations* calc, MengenTyp qt, int kind, int flag, ZRGLDItem* gld) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosItem*>(GetCalculation(-1))) item->CalcKosten(calc, qt, kind, flag, gld);
}

#define KORVEL_POSITEM_STEP(name)                                                               \
  void ZRLVPosItem::name(ZRLVCalculations* calc, MengenTyp qt, int first, ZRGLDItem* gld) {     \
    if (auto* item = korvel::FastCast<ZRLVCalcPosItem*>(GetCalculation(-1))) item->name(calc, qt, first, gld); \
  }
KORVEL_POSITEM_STEP(CalcKASMengen)
KORVEL_POSITEM_STEP(CalcKASStunden)
KORVEL_POSITEM_STEP(CalcBASMengen)
KORVEL_POSITEM_STEP(CalcBASStunden)
#undef KORVEL_POSITEM_STEP

void ZRLVPosItem::CalcEinheitsPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosItem*>(GetCalculation(-1))) item->CalcEinheitsPreise(calc, qt, gld);
}

void ZRLVPosItem::CalcGesamtPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosItem*>(GetCalculation(-1))) item->CalcGesamtPreise(calc, qt, gld);
}

void ZRLVPosItem::CalcGKTDiffSums(ZRLVCalculations* calc, MengenTyp qt) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosItem*>(GetCalculation(-1))) item->CalcGKTDiffSums(calc, qt);
}

void ZRLVPosItem::CalcEKTDiffVAMSums(ZRLVCalculations* calc, MengenTyp qt) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosItem*>(GetCalculation(-1))) item->CalcEKTDiffVAMSums(calc, qt);
}

void ZRLVPosition::CalcEinheitsPreiseVTW(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosition*>(GetCalculation(-1))) item->CalcEinheitsPreiseVTW(calc, qt, gld);
}

void ZRLVPosition::CalcGesamtPreiseOnlyAAF(ZRLVCalculations* calc, MengenTyp qt) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosition*>(GetCalculation(-1))) item->CalcGesamtPreiseOnlyAAF(calc, qt, nullptr);
}

void ZRLVCalcGroup::CalcKosten(ZRLVCalculations* calc, unsigned char qt, int, int, ZRGLDItem* gld) {
  auto* group = korvel::FastCast<ZRLVLeistungsItem*>(GetLVItem());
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

