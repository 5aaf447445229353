#include "positions/ZRLVInternPosition.h"

#include "lv/ZRLV.h"
#include "platform/ZRFlagNames.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVInternPosition, ZRLVPosItem, 4671)

ZRLVInternPosition::ZRLVInternPosition() : ZRLVFlagsById(ZRLVIntPosFlagCount, ZRLVIntPosFlagDefinitions, theFlagNames.GetLvIntPosFlagsExtern(), ZRLVIntPosFlagCodes) {}

ZRLVInternPosition::ZRLVInternPosition(ZRLVLeistungsItem& source) : ZRLVFlagsById(ZRLVIntPosFlagCount, ZRLVIntPosFlagDefinitions, theFlagNames.GetLvIntPosFlagsExtern(), ZRLVIntPosFlagCodes, source) {}

ZRLVPosition* ZRLVInternPosition::GetPosition() const {
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    if (p->IsLVItemPosition()) return dynamic_cast<ZRLVPosition*>(p);
    if (!p->IsLVItemInternPosition() || !p->HasParent()) break;
  }
  return nullptr;
}
