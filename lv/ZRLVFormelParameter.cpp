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
  if (!parameter) return;
  GetFormelParameterAggr().Add(parameter);
  if (mark) SetModified(1);
}

void ZRLV::RemoveFromFormelParameter(ZRLVParameter* parameter, int mark) {
  if (!parameter) return;
  const std::vector<ZRLVParameter*> rows = Rows(GetFormelParameterAggr());
  // A row of another set is left alone (removing marks it deleted).
  if (std::find(rows.begin(), rows.end(), parameter) == rows.end()) return;
  GetFormelParameterAggr().Remove(parameter);
  if (mark) SetModified(1);
}

void ZRLV::SetFormelParameterToPositions() {
  for (ZRLVParameter* p : Rows(GetFormelParameterAggr())) {
    // Filing is no change of the LV, its rows or its positions.
    const bool wasModified = p->IsModified();
    auto* item = dynamic_cast<ZRLVPosItem*>(p->GetPosRef());
    if (!item) continue;
    const bool itemModified = item->IsModified();
    if (p->IsWert()) item->AddToParameterWerteDict(p);
    else item->AddToParameterDict(p);
    p->SetStateBits(ZRP_MODIFIED, wasModified);
    item->SetStateBits(ZRP_MODIFIED, itemModified);
  }
}
