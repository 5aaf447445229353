#pragma once
// ZRLVPosItem: the position item, base of positions, internal positions and
// component containers. Here: its construction with the flag tables of the
// concrete kind and its own contract-currency key; quantities, fixed prices,
// formula parameters and calculation values extend it.

#include "items/ZRLVLeistungsItem.h"

class ZRLVPosItem : public ZRLVLeistungsItem {
 public:
  ZRLVPosItem() = default;
  ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern, ZRFlagNameTable namesIntern)
      : ZRLVLeistungsItem(count, definitions, namesExtern, namesIntern) {}
  ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern, ZRFlagNameTable namesIntern,
              ZRLVLeistungsItem& source);
  ZRLVPosItem(const ZRLVPosItem&) = default;
  ZRLVPosItem& operator=(const ZRLVPosItem&) = default;
  ~ZRLVPosItem() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVPosItem)
  ZRModelObject* Dup() const override { return new ZRLVPosItem(*this); }

  int IsLVItemPosItem() const override { return 1; }

  using ZRLVLeistungsItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return m_keyVTW; }
  void SetKeyVTW(const ZRString& key) override { SetA(m_keyVTW, key); }

 private:
  ZRString m_keyVTW;
};
