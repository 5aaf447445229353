// The lock object of catalogue take-overs: its registration only.

#include "lvkinds/ZRLvUrsLockItem.h"

#include <new>

ZR_IMPLEMENT_DYNCREATE(ZRLvUrsLockItem, ZRPersistent, 19790)
