#pragma once
// ZRLVPosVWLvBezMapObj: the designation of a previous-value LV that service
// items point to and an order LV keeps, a row of VWLVTEXT. A record made
// without designation holds "?".

#include "platform/ZRPersistent.h"
#include "support/ZRString.h"

class ZRBO;

class ZRLVPosVWLvBezMapObj : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVPosVWLvBezMapObj)

 public:
  ZRLVPosVWLvBezMapObj() = default;
  ZRLVPosVWLvBezMapObj(const ZRLVPosVWLvBezMapObj& other) : ZRPrjItem(other), m_vwLvBez(other.m_vwLvBez) {}
  ZRLVPosVWLvBezMapObj& operator=(const ZRLVPosVWLvBezMapObj&) = delete;
  ZRModelObject* Dup() const override { return new ZRLVPosVWLvBezMapObj(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  ZRString GetLVBez() const { return m_vwLvBez; }
  // A changed designation marks the record and its owning LV modified.
  void SetLVBez(const ZRString& text);
  void SetOwner(ZRBO* lv) { m_owner = lv; }

 private:
  ZRString m_vwLvBez{"?"};
  ZRPObjId m_foreignKey{};
  ZRBO* m_owner = nullptr;
};
