#pragma once
// The currency conversion manager of the framework, as far as the model asks
// it: the key text of the calculation currency ("KAW"). The host and tests
// set it; it is empty until then.

#include "support/ZRString.h"

class ZRCurrencyConversionManager {
 public:
  const ZRString& GetBOKeyKAW() const { return m_keyKAW; }
  void SetBOKeyKAW(const ZRString& key) { m_keyKAW = key; }

 private:
  ZRString m_keyKAW;
};

extern ZRCurrencyConversionManager theCurrencyConversionManager;
