#pragma once
// The snapshot of an order LV's period change: one share record per order LV
// (costs, quantities, hours, supplement sums and the booked actual values),
// gathered for the LV itself and the order LVs of related projects.

#include <map>
#include <memory>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"

class ZRKostenart;

// Amounts per cost type and supplement key.
using ZRLVBuchungsMap = std::map<ZRKostenart*, std::map<long, ZRCurrencyNumber>>;

// The share record of one order LV. The booking maps are made on first use.
struct ZRLVAnteilPeriodenWechselInfo {
  std::unique_ptr<ZRLVBuchungsMap> m_kalkIst;    // calculated actual values
  std::unique_ptr<ZRLVBuchungsMap> m_restSpalte;  // rest values
  std::unique_ptr<ZRLVBuchungsMap> m_erwRest;     // expected rest values
  // 1 when a booked line refers to a subcontractor position.
  int m_hatNuPosRef = 0;
};
