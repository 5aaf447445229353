#include "positions/ZRLVPosition.h"

#include "lv/ZRLV.h"
#include "platform/ZRFlagNames.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVPosition, ZRLVPosItem, 4670)

ZRLVPosition::ZRLVPosition() : ZRLVFlagsById(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes) {}

ZRLVPosition::ZRLVPosition(ZRLVLeistungsItem& source) : ZRLVFlagsById(ZRLVPosFlagCount, ZRLVPosFlagDefinitions, theFlagNames.GetLvPosFlagsExtern(), ZRLVPosFlagCodes, source) {}

