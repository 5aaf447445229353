/*
 * Supplies German month and weekday names, separator settings and letter tests from one global
 * locale object. The separators are stored in that object, while the names come from fixed tables
 * and do not change with them. Texts and letter tests use single-byte Latin-1 codes.
 */
#include "platform/Locale.h"

// Initialised at compile time, so static constructors in other files can already read it.
constinit ZRLocale theLocale;

namespace {

const char* const kMonthNames[12] = {"Januar", "Februar", "M\xE4rz",    "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const kMonthAbbrevs[12] = {"Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun",
                                       "Jul", "Aug", "Sep",    "Okt", "Nov", "Dez"};
const char* const kDayNames[7] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
const char* const kDayAbbrevs[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

}  // namespace

void ZRLocale::SetNumSeparators(char period, char comma, int step) {
  m_numPeriod = period;
  m_numComma = comma;
  // A negative step is stored as 0, which means no grouping.
  m_numStep = step < 0 ? 0 : step;
}

void ZRLocale::SetCurrSeparators(char period, char comma, int step) {
  m_currPeriod = period;
  m_currComma = comma;
  m_currStep = step < 0 ? 0 : step;
}

std::string ZRLocale::GetMonthName(int month) const {
  // The range is checked before the shift to a zero-based index: month 3 reads entry 2, month 0
  // gives "".
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

std::string ZRLocale::GetMonthAbbrev(int month) const {
  return month >= 1 && month <= 12 ? kMonthAbbrevs[month - 1] : "";
}

std::string ZRLocale::GetDayName(int dayOfWeek) const {
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? kDayNames[dayOfWeek - 1] : "";
}

std::string ZRLocale::GetDayAbbrev(int dayOfWeek) const {
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? kDayAbbrevs[dayOfWeek - 1] : "";
}

std::string ZRLocale::GetAmPm(int afternoon) const {
  if (afternoon == 0) return "AM";
  if (afternoon == 1) return "PM";
  return "";
}

bool ZRLocale::IsAlpha(char c) const {
  // Where char is signed, 0xE4 would arrive as -28 and miss the case labels below.
  const unsigned char u = static_cast<unsigned char>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  // Latin-1 umlauts and sharp s.
  switch (u) {
    case 0xC4: case 0xD6: case 0xDC: case 0xE4: case 0xF6: case 0xFC: case 0xDF:
      return true;
    default:
      return false;
  }
}

bool ZRLocale::IsAlnum(char c) const {
  return IsAlpha(c) || (c >= '0' && c <= '9');
}
