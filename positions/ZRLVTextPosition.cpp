#include "positions/ZRLVTextPosition.h"

#include "lv/ZRLV.h"
#include "platform/ZRFlagNames.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVTextPosition, ZRLVLeistungsItem, 6492)

ZRLVTextPosition::ZRLVTextPosition() : ZRLVFlagsById(ZRLVTxtPosFlagCount, ZRLVTxtPosFlagDefinitions, theFlagNames.GetLvTxtPosFlagsExtern(), ZRLVTxtPosFlagCodes) {}

ZRLVTextPosition::ZRLVTextPosition(ZRLVLeistungsItem& source) : ZRLVFlagsById(ZRLVTxtPosFlagCount, ZRLVTxtPosFlagDefinitions, theFlagNames.GetLvTxtPosFlagsExtern(), ZRLVTxtPosFlagCodes, source) {}

int ZRLVTextPosition::GetLevelType() const {
  // The level type of the nearest non-text sibling, before first, then after.
  for (ZRLVItem* s = FromNode(GetPreviousSibling()); s; s = FromNode(s->GetPreviousSibling()))
    if (!s->IsLVItemTextPosition()) return s->GetLevelType();
  for (ZRLVItem* s = FromNode(GetNextSibling()); s; s = FromNode(s->GetNextSibling()))
    if (!s->IsLVItemTextPosition()) return s->GetLevelType();
  return LEVTYPE_OTHER;
}
