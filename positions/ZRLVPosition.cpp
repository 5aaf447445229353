#include "positions/ZRLVPosition.h"

#include "lv/ZRLV.h"
#include "platform/ZRFlagNames.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVPosition, ZRLVPosItem, 4670)

ZRLVPosition::ZRLVPosition() : ZRLVPosItem(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes) {}

ZRLVPosition::ZRLVPosition(ZRLVLeistungsItem& source) : ZRLVPosItem(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes, source) {}

bool ZRLVPosition::IsValidFlagState(int index, ZRLV* lv) const {
  return lv ? lv->IsValidFlagState(index + kFirstFlagId) : true;
}
