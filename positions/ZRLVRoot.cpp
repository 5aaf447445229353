#include "positions/ZRLVRoot.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVRoot, ZRLVNUGroup, 5295)
