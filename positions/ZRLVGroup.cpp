#include "positions/ZRLVGroup.h"

#include "lv/ZRLV.h"
#include "platform/ZRFlagNames.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVGroup, ZRLVLeistungsItem, 4669)

ZRLVGroup::ZRLVGroup() : ZRLVFlagsById(ZRLVGroupFlagCount, ZRLVGroupFlagDefinitions, theFlagNames.GetLvGroupFlagsExtern(), ZRLVGroupFlagCodes) {}

ZRLVGroup::ZRLVGroup(ZRLVLeistungsItem& source) : ZRLVFlagsById(ZRLVGroupFlagCount, ZRLVGroupFlagDefinitions, theFlagNames.GetLvGroupFlagsExtern(), ZRLVGroupFlagCodes, source) {
  if (auto* g = dynamic_cast<ZRLVGroup*>(&source)) m_keyVTW = g->m_keyVTW;
}

