#pragma once
// The number operators' product and quotient for the rare cases of the
// calculation's inline arithmetic (an empty operand, a zero divisor), handed
// the operands' raw values. Were the operands' own places handed to the
// operators, a hot loop would keep its numbers in memory, with a store before
// each step; by value they stay in registers. The result is the operator's,
// bit for bit (the operands are rebuilt from their raw values).

#include "support/ZRNumber.h"

namespace korvel::numbers {

[[gnu::noinline]] ZRNumber ProductByOperator(double a, double b);
[[gnu::noinline]] ZRNumber QuotientByOperator(double a, double b);

}  // namespace korvel::numbers
