// The LV's set of formula parameters and their hand-over to the positions
// after the tree is loaded.

#include <algorithm>
#include <vector>

#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosItem.h"

namespace {
std::vector<ZRLVParameter*> Rows(ZRDbAggrSet<ZRLVParameter>& set) {
  std::vector<ZRLVParameter*> rows;
  for (ZRDbAssocSetIterator<ZRLVParameter> it(set); !it.IsDone(); it.Next()) rows.push_back(it.Current());
  return rows;
}
}  // namespace

void ZRLV::AddToFormelParameter(ZRLVParameter* parameter, int mark) {
  // The set is stored with the LV: an LV that may not be changed keeps it.
  if (!parameter || !IsModifyAllowed(1)) return;
  GetFormelParameterAggr().Add(parameter);
  if (mark) SetModified(1);
}

void ZRLV::RemoveFromFormelParameter(ZRLVParameter* parameter, int mark) {
  if (!parameter || !IsModifyAllowed(1)) return;
  const std::vector<ZRLVParameter*> rows = Rows(GetFormelParameterAggr());
  // A row of another set is left alone (removing marks it deleted).
  if (std::find(rows.begin(), rows.end(), parameter) == rows.end()) return;
  GetFormelParameterAggr().Remove(parameter);
  if (mark) SetModified(1);
}

void ZRLV::SetFormelParameterToPositions() {
  std::vector<ZRLVParameter*> orphans;
  for (ZRLVParameter* p : Rows(GetFormelParameterAggr())) {
    // Filing is no change of the LV, its rows or its positions.
    const bool wasModified = p->IsModified();
    auto* item = dynamic_cast<ZRLVPosItem*>(p->GetPosRef());
    if (!item || p->GetKennzeichen() == "?") {
      orphans.push_back(p);
      continue;
    }
    const bool itemModified = item->IsModified();
    if (p->IsWert()) item->AddToParameterWerteDict(p);
    else item->AddToParameterDict(p);
    p->SetStateBits(ZRP_MODIFIED, wasModified);
    item->SetStateBits(ZRP_MODIFIED, itemModified);
  }
  // Parameters that no position takes leave the stored set, unless the LV
  // may not be changed: then the set stays as it is. The LV is marked once.
  if (orphans.empty() || !IsModifyAllowed(1)) return;
  for (ZRLVParameter* p : orphans) RemoveFromFormelParameter(p, false);
  SetModified(1);
}
