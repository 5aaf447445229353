#pragma once
// The currency conversion manager of the framework: the calculation currency
// ("KAW") with the currencies it knows, their rates into KAW and the decimals
// of unit and total prices. The host and tests set it up; until then it knows
// no currency and its KAW code is empty.
//
// A rate r of a currency c says that 1 c is r KAW. An empty amount stays empty
// through every conversion; an amount without code or with a code the manager
// does not know counts as KAW. A code without a rate that a calculation run
// meets is told once per run through the message sink.

#include <map>
#include <set>
#include <vector>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLV;
class ZRWaehrung;

class ZRCurrencyConversionManager {
 public:
  // ---- set-up ------------------------------------------------------------------------------
  const ZRString& GetBOKeyKAW() const { return m_keyKAW; }
  // The calculation currency (known, at rate 1 from now on).
  void SetBOKeyKAW(const ZRString& key);
  // A currency with its rate into KAW (a rate that is empty or not above 0 is refused).
  bool SetCurrency(const ZRString& code, const ZRNumber& rateToKAW);
  // Decimals of unit prices and of total prices in the currency.
  void SetDecimals(const ZRString& code, int unitPriceDecimals, int totalPriceDecimals);
  // Forgets every currency but KAW.
  void ClearRates();
  // Forgets every currency, rate and decimal setting and the KAW and VTW codes.
  void Reset();
  // The default contract-currency code: the one set, else the calculation
  // currency's (an LV that names no contract currency is contracted in the
  // currency it is calculated in).
  const ZRString& GetBOKeyVTW() const { return m_keyVTW.IsEmpty() ? m_keyKAW : m_keyVTW; }
  void SetBOKeyVTW(const ZRString& key) { m_keyVTW = key; }

  // ---- context of a calculation run --------------------------------------------------------------
  ZRWaehrung* GetBOKalkulationswaehrung() const { return m_activeCurrency; }
  void SetBOKalkulationswaehrung(ZRWaehrung* currency) { m_activeCurrency = currency; }
  // 0: a run starts with the currency, 1: the run is over.
  void SetCheckContext(int kind, ZRWaehrung* currency);
  int GetCheckContext() const { return m_checkContext; }
  // How often a run opened (kind 0) and closed (kind 1) the context.
  int GetCheckContextCount(int kind) const { return kind == 0 ? m_opened : m_closed; }
  // The rates are fixed here; refreshing them for an LV changes nothing.
  void ActualizeKAWDictionary(ZRLV* lv, ZRWaehrung* currency, int flag);

  // ---- codes and tests ------------------------------------------------------------------------------
  // Non-zero when the code names a currency the manager knows.
  int IsValidBOCurrency(const ZRString& code, ZRWaehrung* = nullptr) const;
  // The currency-type text under which amounts of the currency are filed in
  // per-currency keys: the byte 0xFF followed by the code, so it never reads
  // as a currency itself.
  ZRString GetLoFrCurrencyTyp(const ZRString& code, int kind, ZRWaehrung* = nullptr) const;
  // Non-zero when the code names a known currency other than KAW.
  int IsForeign(const ZRString& code, ZRWaehrung* = nullptr) const;
  // The codes of every known currency (KAW among them), in code order.
  std::vector<ZRString> GetSortedBOKeys(ZRWaehrung* = nullptr) const;

  // ---- conversion ------------------------------------------------------------------------------------
  ZRCurrencyNumber ConvertToKAW(const ZRCurrencyNumber& amount, ZRWaehrung* = nullptr) const;
  ZRCurrencyNumber ConvertToKAW(const ZRNumber& amount, ZRWaehrung* = nullptr) const;
  ZRCurrencyNumber ConvertToCurrency(const ZRCurrencyNumber& amount, const ZRString& target,
                                     ZRWaehrung* = nullptr) const;
  ZRCurrencyNumber ConvertToCurrency(const ZRNumber& amount, const ZRString& target, ZRWaehrung* = nullptr) const;
  // The rate ConvertToKAW applies to amounts of the code (1 for KAW, the
  // empty code and codes the manager does not know). A caller that converts
  // many amounts of a few currencies asks it once per currency and converts
  // the values with the two functions below, exactly as the conversions above.
  double GetRateToKAW(const ZRString& code) const { return RateOf(code); }
  // A value in a currency of the given rate converted into KAW.
  static ZRNumber ValueToKAW(const ZRNumber& value, double rate);
  // A value converted between two different currencies of the given rates.
  static ZRNumber ValueToCurrency(const ZRNumber& value, double rateFrom, double rateTo);
  // The amount in the default contract currency (GetBOKeyVTW).
  ZRCurrencyNumber ConvertToVTW(const ZRCurrencyNumber& amount, ZRWaehrung* = nullptr) const;
  // How many units of `to` one unit of `from` is; empty when either is
  // unknown. The empty code stands for KAW, as in the conversions.
  ZRNumber GetBOUmrechnungsfaktor(const ZRString& from, const ZRString& to, ZRWaehrung* = nullptr) const;
  ZRNumber GetBOUmrechnungsfaktorKAW(const ZRString& code, ZRWaehrung* = nullptr) const;
  // The same factor between two currencies named by outside text (a report's
  // parameters): a name is only ever looked up, and an empty or unknown name
  // gives the empty factor rather than standing for KAW.
  ZRNumber GetUmrechnungsfaktor(const ZRString& from, const ZRString& to, ZRWaehrung* = nullptr) const;

  // ---- arithmetic and rounding ------------------------------------------------------------------------
  // a + b in a's currency (b converted first); an empty operand counts as absent.
  ZRCurrencyNumber Add(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b, int flag, ZRWaehrung* = nullptr) const;
  // a + b in the contract currency (VTW); an empty operand counts as absent.
  ZRCurrencyNumber AddInVTW(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b, int flag,
                            ZRWaehrung* = nullptr) const;
  // a + b in KAW.
  ZRCurrencyNumber AddInKAW(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b, int flag,
                            ZRWaehrung* = nullptr) const;
  // Decimals of unit and total prices (2 when not set).
  ZRNumber GetBORNDPreis(const ZRString& code, ZRWaehrung* = nullptr) const;
  ZRNumber GetBONKPreis(const ZRString& code, ZRWaehrung* = nullptr) const;
  ZRCurrencyNumber RoundPreis(const ZRCurrencyNumber& total, ZRWaehrung* = nullptr) const;
  ZRCurrencyNumber RoundEPPreis(const ZRCurrencyNumber& unitPrice, ZRWaehrung* = nullptr) const;

 private:
  struct Currency {
    ZRNumber rate;
    int unitDecimals = 2;
    int totalDecimals = 2;
  };
  // The rate into KAW of a known code (the empty code and unknown codes: 1).
  double RateOf(const ZRString& code) const;
  const Currency* Find(const ZRString& code) const;
  // The decimals of unit prices (total false) or total prices of a code, as
  // GetBORNDPreis and GetBONKPreis answer them; the code asked last is
  // remembered per thread until the currencies change (a calculation rounds
  // every total of an LV in one or two currencies).
  int Decimals(const ZRString& code, bool total) const;
  // Every change of the currencies or their decimals takes a new stamp, so
  // that no remembered answer outlives it.
  void Changed();

  ZRString m_keyKAW;
  ZRString m_keyVTW;
  std::map<ZRString, Currency> m_currencies;
  ZRWaehrung* m_activeCurrency = nullptr;
  // Codes without a rate that a run met, each told once per run.
  mutable std::set<ZRString> m_missingTold;
  int m_checkContext = 1;
  int m_opened = 0;
  int m_closed = 0;
  unsigned long m_stamp = 0;
};

extern ZRCurrencyConversionManager theCurrencyConversionManager;
