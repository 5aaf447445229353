#include "subcontract/ZRLVNUGroup.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNUGroup, ZRLVGroup, 12758)

void ZRLVNUGroup::ReInitialize() {
  ZRLVGroup::ReInitialize();
  NuReInitialize();
}
