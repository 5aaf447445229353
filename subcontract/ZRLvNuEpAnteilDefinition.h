#pragma once
// The definition of one unit-price share of an award unit, as far as the LV
// reads it: its designation. The subcontractor LV fills the definition in.

#include "support/ZRString.h"

class ZRLvNuEpAnteilDefinition {
 public:
  virtual ~ZRLvNuEpAnteilDefinition() = default;
  // The designation of the share (empty here).
  virtual ZRString GetBez() const { return ZRString(); }
};
