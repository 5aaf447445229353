#pragma once
// Comparing short texts (currency codes, currency-type texts) in place.
//
// The calculation compares a few characters at a time, many times per run:
// a plain loop over them is cheaper than the library's comparison, which is
// called out of line for texts this short.

#include <cstddef>
#include <string>

namespace korvel {

// Whether two texts hold the same characters.
[[gnu::always_inline]] inline bool SameText(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace korvel
