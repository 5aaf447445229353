#pragma once
// An award unit, as far as the LV asks it: the definitions of its unit-price
// shares. The award fills the unit in.

#include "support/ZRPtrArray.h"

class ZRLvNuEpAnteilDefinition;

class ZRVergabeEinheit {
 public:
  virtual ~ZRVergabeEinheit() = default;
  // Appends the unit's share definitions to the array and answers how many
  // it appended (none here).
  virtual int GetEpAnteilDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& /*defs*/) { return 0; }
};
