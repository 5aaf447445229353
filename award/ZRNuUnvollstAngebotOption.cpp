/*
 * Writes the option as its number and reads back one digit from 0 to 5; other text leaves the
 * value unchanged.
 */
#include "award/ZRNuUnvollstAngebotOption.h"

#include <string>

ZRString ZRNuUnvollstAngebotOption::ToText() const { return ZRString(std::to_string(static_cast<int>(m_value))); }

bool ZRNuUnvollstAngebotOption::FromText(const ZRString& text) {
  const std::string& s = text;
  if (s.size() != 1 || s[0] < '0' || s[0] > '5') return false;
  m_value = static_cast<LVNuEPAngleichung>(s[0] - '0');
  return true;
}
