/*
 * Asked out of line, so the flag template needs just a forward declaration.
 */
#include "positions/ZRLVFlagsById.h"

#include "lv/ZRLV.h"

bool IsValidFlagStateOfLV(ZRLV* lv, int flagId) { return lv ? lv->IsValidFlagState(flagId) : true; }
