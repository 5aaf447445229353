#pragma once
// ZRNachtragAusw: the supplements of one order LV condensed into amounts per
// supplement status: potentials of the open supplements, their results after
// business costs, costs, changes of the order value and results. Figures of
// the first kind (option bit 1) end in Erf, of the second kind (bit 2 without
// bit 1) in Opt, of both in Ges. InitNachtragAusw collects; the getters read.
//
// Selectors: a status code, or -4096 (4096, 0x200000, 0x1000000), -16 (16,
// 256) and 0 (all five) for the potential and cost getters. A selector the
// maps do not hold raises "GetAt: InvalidKey".
//
// ZRNachtragStatiSummen: a status word and text with sums per claim type.

#include "order/ZRLVNachtragItem.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"

class ZRLVAuftrag;

class ZRNachtragAusw {
 public:
  explicit ZRNachtragAusw(ZRLVAuftrag* lv = nullptr) : m_auftragsLv(lv) {}
  ZRNachtragAusw(const ZRNachtragAusw&) = default;
  ZRNachtragAusw& operator=(const ZRNachtragAusw&) = default;
  virtual ~ZRNachtragAusw() = default;

  // Fills the maps from the supplements as they are now; without an LV the
  // maps get their eight keys and nothing else.
  virtual void InitNachtragAusw();
  virtual ZRCurrencyNumber GetAWPotErf(int selector);
  virtual ZRCurrencyNumber GetAWPotOpt(int selector);
  virtual ZRCurrencyNumber GetAWPotGes(int selector);
  virtual ZRCurrencyNumber GetErgPotErf(int selector);
  virtual ZRCurrencyNumber GetErgPotOpt(int selector);
  virtual ZRCurrencyNumber GetErgPotGes(int selector);
  virtual ZRCurrencyNumber GetHKErf(int selector);
  virtual ZRCurrencyNumber GetHKOpt(int selector);
  virtual ZRCurrencyNumber GetAWAendErf(int status);
  virtual ZRCurrencyNumber GetAWAendOpt(int status);
  virtual ZRCurrencyNumber GetAWAendGes(int status);
  virtual ZRCurrencyNumber GetAWAendGesUngerundet(int status);
  virtual ZRCurrencyNumber GetErgErf(int status);
  virtual ZRCurrencyNumber GetErgOpt(int status);
  virtual ZRCurrencyNumber GetErgGes(int status);

 private:
  using AmountMap = ZRSmallHash<long, ZRCurrencyNumber>;
  using NumberMap = ZRSmallHash<long, ZRNumber>;
  ZRNumber Factor() const;
  ZRCurrencyNumber Sum(const AmountMap& map, int selector) const;
  ZRNumber SumNumbers(const NumberMap& map, int selector) const;
  ZRCurrencyNumber Costs(const NumberMap& map, int selector) const;

  ZRLVAuftrag* m_auftragsLv = nullptr;
  AmountMap m_awErf{8};
  AmountMap m_awOpt{8};
  NumberMap m_hkErf{8};
  NumberMap m_hkOpt{8};
  AmountMap m_awGesUngerundet{8};
};

class ZRNachtragStatiSummen {
 public:
  ZRNachtragStatiSummen() = default;
  ZRNachtragStatiSummen(const ZRNachtragStatiSummen&) = default;
  ZRNachtragStatiSummen& operator=(const ZRNachtragStatiSummen&) = default;
  ~ZRNachtragStatiSummen() = default;

  int m_status = 0;
  ZRString m_text;
  ZRLVSummenMap m_summen{8};
};
