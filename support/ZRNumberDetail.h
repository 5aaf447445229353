#pragma once
// Helpers shared by the number arithmetic and the number text forms; not part
// of the public number interface.

#include <cstdint>

namespace korvel::number_detail {

// x * 10^n, in two steps beyond 10^±300 so that no power overflows.
double ScaleByPowerOfTen(double x, int n);
// floor(log10 m) for a finite m > 0.
int DecimalExponent(double magnitude);
// Significant digits of a finite value as one integer (trailing zeros
// removed), their count as the answer, and the decimal exponent of the first
// digit. With the rounding step the digits are 15 at most; a carry of the
// rounding (9.999...9 to 10) moves the exponent up by one.
int SignificantDigits(double value, std::int64_t& digits, int& exponent, bool roundStep);

}  // namespace korvel::number_detail
