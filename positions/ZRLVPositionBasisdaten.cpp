// The base-data records of internal positions: those of their position.

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

// Forwards base-data queries to the position that GetPosition returns; with none, the record is a
// null pointer.
ZRLVBasisdatenIpd* ZRLVInternPosition::GetBasisdatenReferenz(const ZRNumber& number) {
  ZRLVPosition* position = GetPosition();
  return position ? position->GetBasisdatenReferenz(number) : nullptr;
}

ZRNumber ZRLVInternPosition::GetBasisdatenMenge(const ZRNumber& number) {
  ZRLVPosition* position = GetPosition();
  // Without a position the quantity is 0, not the empty number, so IsEmpty does not reveal the
  // missing position.
  return position ? position->GetBasisdatenMenge(number) : ZRNumber(0);
}
