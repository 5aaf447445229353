#pragma once
// The request an order LV hands to an award business object through
// ZRBO::GetValue: the business object fills one amount per cost type, in any
// currency the currency conversion manager knows.

#include "support/ZRCurrencyNumber.h"
#include "support/ZRSmallHash.h"

class ZRKostenart;
class ZRLV;

// Request ids: the award amounts and the limit amounts.
inline constexpr long ZR_VERGABE_ANFRAGE_VERGABE = 8119;
inline constexpr long ZR_VERGABE_ANFRAGE_GRENZWERT = 8125;

struct ZRAuftragVergabeAnfrage {
  ZRLV* lv = nullptr;
  ZRSmallHash<ZRKostenart*, ZRCurrencyNumber> values{8};
};
