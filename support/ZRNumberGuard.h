#pragma once
// A value that no calculation can take is refused where it is entered: an
// infinite number (a NaN is empty already) raises the overflow error that
// names what was being set, and the setter changes nothing. Finite values,
// however large, are taken: whether they overflow depends on what they meet,
// and a calculation that overflows reports itself.

#include <bit>
#include <cstdint>

#include "support/ZRException.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"

namespace korvel {

inline void RequireCalculable(const ZRNumber& value, const char* what, const char* className, const char* method) {
  if (value.IsFinite()) return;
  bool plus = value.GetRawValue() > 0;
  if (value.IsEmpty()) {
    // The empty value is taken, unless it stands for an infinity given to a
    // formula number (which keeps it as empty).
    const auto bits = std::bit_cast<std::uint64_t>(value.GetRawValue());
    if (bits != korvel::formula::kGivenPlusInfinityBits && bits != korvel::formula::kGivenMinusInfinityBits) return;
    plus = bits == korvel::formula::kGivenPlusInfinityBits;
  }
  ZRArithOverflowException e(className, method);
  e.SetDetails("=", what, plus ? "+infinity" : "-infinity");
  throw e;
}

}  // namespace korvel
