#pragma once
// ZRLVVerglItem: one row of an LV comparison, an item of one LV set against
// its counterpart in the compared LV, with the texts, quantity, unit and
// prices the comparison report prints side by side. The application's
// comparison makes and fills the rows; the LV keeps them in three lists
// (compared, only in the compared LV, missing in the compared LV) and the LV
// report prints them. The row computes nothing but a few texts. The item,
// the counterpart and the unit are pointers the row never owns.

#include <cstdint>

#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVLeistungsItem;
class ZRUnit;

class ZRLVVerglItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRLVVerglItem)

 public:
  // A quantity type that stands for none.
  static constexpr unsigned char kNoMengenTyp = 255;

  ZRLVVerglItem() = default;
  ZRLVVerglItem(const ZRLVVerglItem&) = default;
  ZRLVVerglItem& operator=(const ZRLVVerglItem&) = default;
  ~ZRLVVerglItem() override = default;
  ZRModelObject* Dup() const override { return new ZRLVVerglItem(*this); }

  ZRLVLeistungsItem* GetItemPtr() const { return m_item; }
  void SetItemPtr(ZRLVLeistungsItem* item) { m_item = item; }
  ZRLVVerglItem* GetVerglItemPtr() const { return m_vergl; }
  void SetVerglItemPtr(ZRLVVerglItem* other) { m_vergl = other; }

  ZRString GetOZ() const { return m_oz; }
  void SetOZ(const ZRString& v) { m_oz = v; }
  ZRString GetP1() const { return m_p1; }
  void SetP1(const ZRString& v) { m_p1 = v; }
  ZRString GetP1Org() const { return m_p1Org; }
  void SetP1Org(const ZRString& v) { m_p1Org = v; }
  ZRString GetP2() const { return m_p2; }
  void SetP2(const ZRString& v) { m_p2 = v; }
  ZRString GetP2Org() const { return m_p2Org; }
  void SetP2Org(const ZRString& v) { m_p2Org = v; }
  ZRString GetPE() const { return m_pe; }
  void SetPE(const ZRString& v) { m_pe = v; }
  unsigned char GetPEOrg() const { return m_peOrg; }
  void SetPEOrg(unsigned char v) { m_peOrg = v; }
  unsigned char GetMngTypVergl() const { return m_mngTypVergl; }
  void SetMngTypVergl(unsigned char v) { m_mngTypVergl = v; }
  unsigned char GetMngTyp() const { return m_mngTyp; }
  void SetMngTyp(unsigned char v) { m_mngTyp = v; }
  ZRNumber GetMenge() const { return m_menge; }
  void SetMenge(const ZRNumber& v) { m_menge = v; }
  ZRUnit* GetEinheitOrigin() const { return m_unit; }
  void SetEinheit(ZRUnit* unit) { m_unit = unit; }
  ZRString GetKT() const { return m_kt; }
  void SetKT(const ZRString& v) { m_kt = v; }
  ZRString GetLT() const { return m_lt; }
  void SetLT(const ZRString& v) { m_lt = v; }
  ZRString GetLVTyp() const { return m_lvTyp; }
  void SetLVTyp(const ZRString& v) { m_lvTyp = v; }
  ZRCurrencyNumber GetEpVTW() const { return m_epVTW; }
  void SetEpVTW(const ZRCurrencyNumber& v) { m_epVTW = v; }
  ZRCurrencyNumber GetGpVTW() const { return m_gpVTW; }
  void SetGpVTW(const ZRCurrencyNumber& v) { m_gpVTW = v; }
  ZRCurrencyNumber GetEktKAW() const { return m_ektKAW; }
  void SetEktKAW(const ZRCurrencyNumber& v) { m_ektKAW = v; }
  ZRCurrencyNumber GetGktKAW() const { return m_gktKAW; }
  void SetGktKAW(const ZRCurrencyNumber& v) { m_gktKAW = v; }
  ZRString GetFreeString() const { return m_freeString; }
  void SetFreeString(const ZRString& v) { m_freeString = v; }
  ZRNumber GetFreeNumber() const { return m_freeNumber; }
  void SetFreeNumber(const ZRNumber& v) { m_freeNumber = v; }
  ZRCurrencyNumber GetFreeNumberTRW() const { return m_freeNumberTRW; }
  void SetFreeNumberTRW(const ZRCurrencyNumber& v) { m_freeNumberTRW = v; }

  // The unit's text; empty without a unit.
  ZRString GetEinheit() const;
  // The quantity with three decimals; empty for no quantity type or a
  // quantity that is empty or infinite.
  ZRString GetTxtMenge() const;
  // The label of the quantity type (types 0 and 1 need the item's LV).
  ZRString GetTxtMngTyp() const;
  // The label followed directly by the quantity text; empty for no quantity type.
  ZRString GetMengenText() const;

  // Further values the comparison leaves for the report (the report tests
  // the first of a "B" row and the third of its counterpart).
  std::int32_t m_further[13] = {};

 private:
  ZRLVLeistungsItem* m_item = nullptr;
  ZRLVVerglItem* m_vergl = nullptr;
  ZRString m_oz;
  ZRString m_p1;
  ZRString m_p1Org;
  ZRString m_p2;
  ZRString m_p2Org;
  ZRString m_pe;
  unsigned char m_peOrg = ' ';
  unsigned char m_mngTypVergl = kNoMengenTyp;
  unsigned char m_mngTyp = kNoMengenTyp;
  ZRNumber m_menge;
  ZRUnit* m_unit = nullptr;
  ZRString m_kt;
  ZRString m_lt;
  ZRString m_lvTyp;
  ZRCurrencyNumber m_epVTW;
  ZRCurrencyNumber m_gpVTW;
  ZRCurrencyNumber m_ektKAW;
  ZRCurrencyNumber m_gktKAW;
  ZRString m_freeString;
  ZRNumber m_freeNumber;
  ZRCurrencyNumber m_freeNumberTRW;
};
