#pragma once
// The base strategy's two steps of a cost-estimate line (ZRLVCalculations::
// CalcWert and CalcCost) as plain functions, for the estimate walk: a leaf
// line of a strategy that keeps both steps is valued and entered with its
// key made once and its children asked once, where the two virtual steps
// each make the key again.

#include <optional>

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenartKey.h"

class ZRLV;
class ZRLVKostenAnsatzItem;

namespace korvel::calcline {

// ZRLVCalculations::CalcWert. hasChilds is the line's HasChilds() when the
// caller knows it, else -1 (asked where needed). The line's key, where the
// value is entered per currency, is made into lineKey (made there alone, so
// the currency texts are interned in the same order as by the virtual step).
ZRExtendedNumber ValueOf(ZRLVKostenAnsatzItem* line, ZRLVCostMap& perCurrencyMap, ZRLVDistributionMap* d,
                         int perCurrency, int hasChilds, std::optional<ZRLVKostenartKey>& lineKey);

// ZRLVCalculations::CalcCost with the line's key made before and its
// HasChilds() (-1: asked where needed).
void EnterCost(ZRLVKostenAnsatzItem* line, const ZRLVKostenartKey& key, ZRLVCostMap& k, ZRLVDistributionMap* d1,
               ZRLV* lv, int selector, int hasChilds);

// The strategy is of a kind known to keep the base's CalcWert and CalcCost
// (told by its type's address; any other kind takes the virtual steps).
bool KeepsBaseLineSteps(const ZRLVCalculations* calcs);

}  // namespace korvel::calcline
