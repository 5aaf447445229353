#include "positions/ZRLVGroup.h"

#include "lv/ZRLV.h"
#include "platform/ZRFlagNames.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVGroup, ZRLVLeistungsItem, 4669)

ZRLVGroup::ZRLVGroup() : ZRLVLeistungsItem(ZRLVGroupFlagCount, ZRLVGroupFlagDefinitions, theFlagNames.GetLvGroupFlagsExtern(), ZRLVGroupFlagCodes) {}

ZRLVGroup::ZRLVGroup(ZRLVLeistungsItem& source) : ZRLVLeistungsItem(ZRLVGroupFlagCount, ZRLVGroupFlagDefinitions, theFlagNames.GetLvGroupFlagsExtern(), ZRLVGroupFlagCodes, source) {
  if (auto* g = dynamic_cast<ZRLVGroup*>(&source)) m_keyVTW = g->m_keyVTW;
}

bool ZRLVGroup::IsValidFlagState(int index, ZRLV* lv) const {
  return lv ? lv->IsValidFlagState(index + kFirstFlagId) : true;
}

