#pragma once
// The documents model port of a subcontractor LV (port id 16378): what the
// documents view reaches the LV through. The report sources of the
// subcontracting fill in what the view reads.

#include "platform/ZRComImpl.h"

class ZRNuDokumenteModelPort : public ZRBOModelPort {
 public:
  static constexpr unsigned kPortId = 16378;
  explicit ZRNuDokumenteModelPort(ZRBO* bo) : ZRBOModelPort(bo, false) { m_portId = kPortId; }
};
