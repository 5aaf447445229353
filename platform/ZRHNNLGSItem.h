#pragma once
// An address item of the master data (a branch, office or person of the
// master-data library, standing in here): firm, street, postcode of the
// street, PO box with its postcode, town and three extra lines. A row of table
// HNNLGS; key and designation as every master-data record.

#include "platform/ZRMasterData.h"

class ZRHNNLGSItem : public ZRStammdatum {
  ZR_DECLARE_DYNCREATE(ZRHNNLGSItem)
 public:
  ZRHNNLGSItem() = default;
  ZRModelObject* Dup() const override { return new ZRHNNLGSItem(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  ZRString GetFirma() const { return m_firma; }
  ZRString GetOrt() const { return m_ort; }
  ZRString GetStrasse() const { return m_strasse; }
  ZRString GetPLZStrasse() const { return m_plzStrasse; }
  ZRString GetPLZPostfach() const { return m_plzPostfach; }
  ZRString GetPostfach() const { return m_postfach; }
  ZRString GetZusatz1() const { return m_zusatz[0]; }
  ZRString GetZusatz2() const { return m_zusatz[1]; }
  ZRString GetZusatz3() const { return m_zusatz[2]; }
  void SetFirma(const ZRString& v) { Set(m_firma, v); }
  void SetOrt(const ZRString& v) { Set(m_ort, v); }
  void SetStrasse(const ZRString& v) { Set(m_strasse, v); }
  void SetPLZStrasse(const ZRString& v) { Set(m_plzStrasse, v); }
  void SetPLZPostfach(const ZRString& v) { Set(m_plzPostfach, v); }
  void SetPostfach(const ZRString& v) { Set(m_postfach, v); }
  // Line 1 to 3; other lines are ignored.
  void SetZusatz(int line, const ZRString& v) {
    if (line >= 1 && line <= 3) Set(m_zusatz[line - 1], v);
  }

 private:
  void Set(ZRString& member, const ZRString& value) {
    if (member == value) return;
    member = value;
    SetModified(1);
  }

  ZRString m_firma, m_ort, m_strasse, m_plzStrasse, m_plzPostfach, m_postfach;
  ZRString m_zusatz[3];
};
