#pragma once
// ZRVergabeAnsatzAdapter: an award approach as a grid row, one item of the
// subcontractor LV for one bidder of an award unit. The award fills in the
// approach's values; here an adapter knows its item, unit and bidder and
// answers no value, nothing and null for the rest.

#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRString.h"

class ZRLVLeistungsItem;
class ZRVergabeBieter;
class ZRVergabeEinheit;

class ZRVergabeAnsatzAdapter : public ZRModelObject {
 public:
  ZRVergabeAnsatzAdapter(ZRLVLeistungsItem* item, ZRVergabeEinheit* unit, ZRVergabeBieter* bidder)
      : m_item(item), m_unit(unit), m_bidder(bidder) {}

  virtual ZRVergabeEinheit* GetActiveVergabeEinheit() { return m_unit; }
  virtual ZRVergabeBieter* GetActiveVergabeBieter() { return m_bidder; }
  virtual ZRLVLeistungsItem* GetActiveLvLeistItemPtr() { return m_item; }

  // ---- the approach's values for the grid --------------------------------------------------
  virtual ZRExtendedCurrencyNumber GetNuEP() { return {}; }
  virtual void SetNuEP(const ZRCurrencyNumber& /*value*/) {}
  virtual ZRExtendedNumber GetNuAAF() { return {}; }
  virtual void SetNuAAF(const ZRFormulaNumber& /*value*/) {}
  virtual ZRExtendedCurrencyNumber GetNuEPmitAAF() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEPeffektiv() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEPGesamt() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuGP() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuGPAAFVTW() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuGPohneAAF() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEPAAFVTW() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEPAngleichung() { return {}; }
  virtual void SetNuEPAngleichung(const ZRCurrencyNumber& /*value*/) {}
  virtual ZRExtendedCurrencyNumber GetNuVergabeSumme() { return {}; }
  virtual ZRExtendedNumber GetNuDeltaProzent() { return {}; }
  virtual ZRExtendedNumber GetNuDeltaProzentToRang(int /*rank*/) { return {}; }
  virtual ZRExtendedNumber GetNuDeltaGPToRang(int /*rank*/) { return {}; }
  virtual ZRExtendedNumber GetAbsolut() { return {}; }
  virtual ZRExtendedNumber GetAbsolutGes() { return {}; }
  virtual ZRExtendedNumber GetBieterRang() { return {}; }
  virtual ZRExtendedNumber GetBieterMenge() { return {}; }
  virtual void SetBieterMenge(const ZRFormulaNumber& /*value*/) {}
  virtual ZRExtendedNumber GetNuAnzAngleglichenerPositionen() { return {}; }
  virtual ZRString GetKennzPos() { return {}; }
  virtual ZRString GetKennzBieter() { return {}; }
  virtual ZRString GetBemerkung() { return {}; }
  virtual void SetBemerkung(const ZRString& /*text*/) {}

 private:
  ZRLVLeistungsItem* m_item;
  ZRVergabeEinheit* m_unit;
  ZRVergabeBieter* m_bidder;
};
