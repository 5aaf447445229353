#pragma once
// KostenartenTabItem: one row of the table of cost-type surcharges an offer
// LV shows: code, name, value, fixed value, the LV's cost total (GKT), the
// current surcharge and the four surcharge percentages (GMK, GK, Wag, Erg) of
// one cost type. The row is filled from the cost types when it is made; the
// offer writes the edited rows back into its cost structure
// (UpdateKostenart): the percentages and the fixed value go into the cost
// type, the row's surcharge becomes its original surcharge and the sum of the
// percentages its new surcharge. Nothing of the row is stored.

#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRKostenstruktur;
class ZRLV;

class KostenartenTabItem {
 public:
  // The offer LV is not owned; without pointers nothing is filled.
  KostenartenTabItem(ZRKostenart* source = nullptr, ZRKostenart* target = nullptr, ZRLV* lv = nullptr);
  KostenartenTabItem(const KostenartenTabItem&) = default;
  KostenartenTabItem& operator=(const KostenartenTabItem&) = default;

  ZRKostenart* GetSourceKoart() const { return m_source; }
  ZRString GetKAS() const { return m_kas; }
  ZRString GetBez() const { return m_bez; }
  ZRCurrencyNumber GetWert() const { return m_wert; }
  ZRNumber GetGKT() const { return m_gkt; }
  ZRNumber GetZuschlag() const { return m_zuschlag; }
  ZRNumber GetGMKProz() const { return m_gmkProz; }
  ZRNumber GetGKProz() const { return m_gkProz; }
  ZRNumber GetWagProz() const { return m_wagProz; }
  ZRNumber GetErgProz() const { return m_ergProz; }
  ZRCurrencyNumber GetWertFix() const { return m_wertFix; }
  // GMK + GK + Wag + Erg; empty only when all four are.
  ZRNumber GetNeueUmlage() const;

  // Each stores a differing value and answers 0 (accepted).
  int SetKAS(ZRString v);
  int SetBez(ZRString v);
  int SetWert(ZRCurrencyNumber v);
  int SetWertFix(ZRCurrencyNumber v);
  int SetGKT(ZRNumber v);
  int SetZuschlag(ZRNumber v);
  int SetGMKProz(ZRNumber v);
  int SetGKProz(ZRNumber v);
  int SetWagProz(ZRNumber v);
  int SetErgProz(ZRNumber v);

  void Initialize();
  // The surcharge from the LV's final sheet (summed over its currencies), else the cost type's.
  void CalcUmlage();
  // The LV's cost total of the source cost type (sum category 1, current quantity type).
  void CalcGKT();
  // Writes the row into the cost type of the structure that has the row's
  // code; nothing without one.
  void UpdateKostenart(ZRKostenstruktur* structure);

 private:
  ZRKostenart* m_source = nullptr;
  ZRKostenart* m_target = nullptr;
  ZRLV* m_lv = nullptr;
  ZRString m_kas;
  ZRString m_bez;
  ZRCurrencyNumber m_wert;
  ZRNumber m_gkt;
  ZRNumber m_zuschlag;
  ZRNumber m_gmkProz;
  ZRNumber m_gkProz;
  ZRNumber m_wagProz;
  ZRNumber m_ergProz;
  ZRCurrencyNumber m_wertFix;
};
