#pragma once
// ZRVergabeAnsatzAdapter: an award approach as a grid row, one item of the
// subcontractor LV for one bidder of an award unit. The award fills in the
// approach's values; here an adapter knows its item, unit and bidder.

#include "platform/ZRModelObject.h"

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

 private:
  ZRLVLeistungsItem* m_item;
  ZRVergabeEinheit* m_unit;
  ZRVergabeBieter* m_bidder;
};
