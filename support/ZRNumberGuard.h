#pragma once
// A value that no calculation can take is refused where it is entered: an
// infinite number (a NaN is empty already) raises the overflow error that
// names what was being set, and the setter changes nothing. Finite values,
// however large, are taken: whether they overflow depends on what they meet,
// and a calculation that overflows reports itself.

#include "support/ZRException.h"
#include "support/ZRNumber.h"

namespace korvel {

inline void RequireCalculable(const ZRNumber& value, const char* what, const char* className, const char* method) {
  if (value.IsEmpty() || value.IsFinite()) return;
  ZRArithOverflowException e(className, method);
  e.SetDetails("=", what, value.GetRawValue() > 0 ? "+infinity" : "-infinity");
  throw e;
}

}  // namespace korvel
