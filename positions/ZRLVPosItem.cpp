#include "positions/ZRLVPosItem.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVPosItem, ZRLVLeistungsItem, 6017)

ZRLVPosItem::ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                         ZRFlagNameTable namesIntern, ZRLVLeistungsItem& source)
    : ZRLVLeistungsItem(count, definitions, namesExtern, namesIntern, source) {
  if (auto* p = dynamic_cast<ZRLVPosItem*>(&source)) m_keyVTW = p->m_keyVTW;
}
