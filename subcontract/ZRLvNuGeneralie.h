#pragma once
// A condition of one bidder: a designation and a percentage that applies to
// the bidder's whole offer. The percentage is a plain factor of the base the
// bidder supplies; the value lives in memory only. Rows of NUGENERALIEN.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRBO;
class ZRVergabeBieter;

class ZRLvNuGeneralie : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLvNuGeneralie)
 public:
  ZRLvNuGeneralie();
  // Takes designation, percentage, value and bidder; the copy belongs to no row.
  ZRLvNuGeneralie(const ZRLvNuGeneralie& other);
  // Takes designation and percentage only, without a modified mark.
  ZRLvNuGeneralie& operator=(const ZRLvNuGeneralie& other);
  // Equal designations (letter case counts) and equal percentages.
  bool operator==(const ZRLvNuGeneralie& other) const;
  ZRModelObject* Dup() const override { return new ZRLvNuGeneralie(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  const ZRString& GetBez() const { return m_bez; }
  void SetBez(const ZRString& bez);
  const ZRNumber& GetProzent() const { return m_prozent; }
  void SetProzent(const ZRNumber& prozent);
  void SetParentBieter(ZRVergabeBieter* bidder) { m_parentBieter = bidder; }
  ZRVergabeBieter* GetParentBieter() const { return m_parentBieter; }
  // Percentage times base; empty when either is empty. Not stored, no mark.
  void CalcValue(const ZRExtendedNumber& base);
  const ZRExtendedNumber& GetValue() const { return m_calcValue; }
  // The business object of the bidder; null without bidder.
  virtual ZRBO* GetBo();

 protected:
  ZRDbAssoc<ZRVergabeBieter, 1> m_foreignKey;

 private:
  ZRString m_bez;
  ZRNumber m_prozent;
  ZRExtendedNumber m_calcValue;
  ZRVergabeBieter* m_parentBieter = nullptr;
};
