/*
 * Holds the settings of an LV's key-position selection, tracks changes to them and converts them
 * to and from one stored text. The value setters go through Mark, which raises the recalculation
 * and modified flags and passes the change on to the LV's basic data where asked. Loading takes
 * another path: CopyStringToOption reads field after field through the shared read position, lets
 * Check repair the values and then raises the marks itself.
 */
#include "evaluation/ZRLVSchwerpunktPosOption.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "lv/ZRLV.h"
#include "support/ZRStringUtil.h"

namespace {

// Percents are kept as "%.15g" and read back in the C locale.
double ReadPercent(const ZRString& field) {
  const char* first = field.data();
  const char* last = field.data() + field.size();
  while (first < last && *first == ' ') ++first;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped first; a
  // field it cannot read, such as an empty one, gives 0.0.
  if (first < last && *first == '+') ++first;
  double value = 0.0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc()) return 0.0;
  return value;
}

int ReadInt(const ZRString& field) {
  const std::int64_t v = ParseInt64(std::string_view(field));
  // Clamped before the cast, so 3000000000 becomes INT_MAX instead of wrapping to a negative
  // number.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool PercentEqual(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

}  // namespace

// The target keeps its own LV pointer, stored text, flags, bidder number and AE string, and
// nothing is marked.
ZRLVSchwerpunktPosOption& ZRLVSchwerpunktPosOption::operator=(const ZRLVSchwerpunktPosOption& other) {
  if (this != &other) {
    m_mode = other.m_mode;
    m_grenzGP = other.m_grenzGP;
    m_grenzGKT = other.m_grenzGKT;
    m_postSort = other.m_postSort;
    m_filterLV = other.m_filterLV;
    m_gdvMode = other.m_gdvMode;
  }
  return *this;
}

bool ZRLVSchwerpunktPosOption::operator==(const ZRLVSchwerpunktPosOption& other) const {
  return m_mode == other.m_mode && PercentEqual(m_grenzGP, other.m_grenzGP) &&
         PercentEqual(m_grenzGKT, other.m_grenzGKT) && m_postSort == other.m_postSort &&
         m_filterLV == other.m_filterLV;
}

void ZRLVSchwerpunktPosOption::Mark(bool recalc, bool modified, bool basicData) {
  if (recalc) m_mustRecalc = true;
  if (modified) m_modified = true;
  if (basicData && m_lv) m_lv->MarkGrunddatenModified();
}

void ZRLVSchwerpunktPosOption::SetErmittlungsModus(int mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  // In a Gemeinkosten LV a new mode only asks for a recalculation; otherwise, also without an LV,
  // the option counts as modified too.
  const bool overhead = m_lv && m_lv->IsGemeinkostenLV();
  Mark(true, !overhead, !overhead);
}

void ZRLVSchwerpunktPosOption::SetGrenzProzentGP(double percent) {
  if (percent == m_grenzGP) return;
  m_grenzGP = percent;
  Mark(true, true, true);
}

void ZRLVSchwerpunktPosOption::SetGrenzProzentGKT(double percent) {
  if (percent == m_grenzGKT) return;
  m_grenzGKT = percent;
  Mark(true, true, true);
}

void ZRLVSchwerpunktPosOption::SetNachSortierung(int mode) {
  if (mode == m_postSort) return;
  m_postSort = mode;
  Mark(true, true, true);
}

void ZRLVSchwerpunktPosOption::SetLVzuFiltern(int on) {
  if (on == m_filterLV) return;
  m_filterLV = on;
  // The filter switch is not part of the stored text, so the basic data stay unmarked.
  Mark(true, true, false);
}

void ZRLVSchwerpunktPosOption::SetBieterNummer(int number) {
  if (number == m_bidder) return;
  m_bidder = number;
  Mark(true, true, false);
}

void ZRLVSchwerpunktPosOption::SetAEStr(const ZRString& text) {
  if (text == m_aeStr) return;
  m_aeStr = text;
  Mark(true, true, false);
}

void ZRLVSchwerpunktPosOption::SetModusGdVkalkIst(int mode) {
  if (mode == m_gdvMode) return;
  m_gdvMode = mode;
  Mark(false, true, true);
}

void ZRLVSchwerpunktPosOption::Init() {
  SetLVzuFiltern(0);
  // Set directly, because SetLVzuFiltern marks nothing when the filter is already off.
  m_mustRecalc = true;
  if (m_lv) {
    if (m_lv->IsGemeinkostenLV()) {
      SetErmittlungsModus(1);
    } else if (m_lv->IsNachUnternehmerLV()) {
      SetErmittlungsModus(0);
    }
  }
}

// Writes the members directly, so a correction by itself raises no mark.
void ZRLVSchwerpunktPosOption::Check() {
  if (m_mode != 0 && m_mode != 1) m_mode = 0;
  if (m_lv) {
    if (m_lv->IsNachUnternehmerLV()) {
      m_mode = 0;
    } else if (m_lv->IsGemeinkostenLV()) {
      m_mode = 1;
    }
  }
  // NaN compares false both ways and so stays.
  if (m_grenzGP < 0.0 || m_grenzGP > 100.0) m_grenzGP = 80.0;
  // An out-of-range percent falls back to the default, not to the nearest limit: 120 becomes 80.
  if (m_grenzGKT < 0.0 || m_grenzGKT > 100.0) m_grenzGKT = 80.0;
  if (m_postSort < 0 || m_postSort > 4) m_postSort = 0;
  if (m_filterLV != 0 && m_filterLV != 1) m_filterLV = 0;
  if (m_gdvMode != 0 && m_gdvMode != 1) m_gdvMode = 0;
}

void ZRLVSchwerpunktPosOption::CopyOptionToString() {
  std::string text = std::to_string(m_mode);
  text += ' ';
  text += DoubleToString(m_grenzGP);
  text += ' ';
  text += DoubleToString(m_grenzGKT);
  text += ' ';
  text += std::to_string(m_postSort);
  text += ' ';
  text += std::to_string(m_gdvMode);
  m_optionStr = text;
}

// In "1 75.5 80 2 0" the first call returns "1" and moves the position from 0 to 2, the start of
// "75.5". Past the end each call returns an empty field, so a text that is too short still loads.
ZRString ZRLVSchwerpunktPosOption::ReadField() {
  const int length = m_optionStr.GetLength();
  if (m_readPos >= length) {
    m_readPos = length + 1;
    return ZRString();
  }
  int end = m_optionStr.Find(' ', m_readPos);
  if (end < 0) end = length;
  ZRString field = m_optionStr.Mid(m_readPos, end - m_readPos);
  m_readPos = end + 1;
  return field;
}

void ZRLVSchwerpunktPosOption::CopyStringToOption() {
  if (m_optionStr.IsEmpty()) return;
  m_readPos = 0;
  // The reads must keep the order in which CopyOptionToString writes the fields; the text has no
  // names to tell them apart.
  m_mode = ReadInt(ReadField());
  m_grenzGP = ReadPercent(ReadField());
  m_grenzGKT = ReadPercent(ReadField());
  m_postSort = ReadInt(ReadField());
  m_gdvMode = ReadInt(ReadField());
  Check();
  m_mustRecalc = true;
  m_modified = true;
  if (m_lv) m_lv->MarkGrunddatenModified();
}
