#include "subcontract/ZRNuAusreisserOption.h"

#include <cctype>
#include <climits>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItem.h"
#include "platform/ZRBO.h"
#include "platform/ZROptionManager.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRException.h"

namespace {

bool NuOutlierBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One integer as the stored form writes it; false (nothing taken) when no
// digit follows or the value leaves the int range.
bool NuOutlierReadInt(const ZRString& text, size_t& pos, int& out) {
  size_t p = pos;
  while (p < text.size() && NuOutlierBlank(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
  long long value = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
    value = value * 10 + (text[p++] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  pos = p;
  return true;
}

}  // namespace

ZRNuAusreisserOption::ZRNuAusreisserOption() : m_threshold(10) { m_lastStored = FormatText(); }

ZRNuAusreisserOption& ZRNuAusreisserOption::operator=(const ZRNuAusreisserOption& other) {
  if (this == &other) return *this;
  m_value1 = other.m_value1;
  m_filterActive = other.m_filterActive;
  m_value3 = other.m_value3;
  m_threshold = other.m_threshold;
  m_lv = other.m_lv;
  m_lastStored = other.m_lastStored;
  return *this;
}

const ZRBOCategory* ZRNuAusreisserOption::GetContextNode() const {
  if (!m_lv || !theOptMgrPtr) return nullptr;
  return m_lv->GetCategory();
}

ZRString ZRNuAusreisserOption::FormatText() const {
  ZRString number;
  try {
    number = m_threshold.GetDbValue();
  } catch (const ZRException&) {
    // An infinite threshold has no stored form; it is written as absent.
  }
  ZRString text;
  text.Format("%d;%d;%d;%s", m_value1, m_filterActive, m_value3, number.c_str());
  return text;
}

int ZRNuAusreisserOption::ScanText(const ZRString& text, int& v1, int& v2, int& v3, ZRString& rest) {
  size_t pos = 0;
  int* targets[] = {&v1, &v2, &v3};
  for (int i = 0; i < 3; ++i) {
    if (!NuOutlierReadInt(text, pos, *targets[i])) return i;
    if (pos >= text.size() || text[pos] != ';') return i + 1;
    ++pos;
  }
  while (pos < text.size() && NuOutlierBlank(text[pos])) ++pos;
  size_t end = pos;
  while (end < text.size() && end - pos < 63 && !NuOutlierBlank(text[end])) ++end;
  if (end == pos) return 3;
  rest = text.substr(pos, end - pos);
  return 4;
}

bool ZRNuAusreisserOption::Load() {
  const ZRBOCategory* node = GetContextNode();
  if (!node) return false;
  ZRString text;
  if (!theOptMgrPtr->GetOption(OPTION_NU_AUSREISSER, text, node) || text.empty()) return false;
  ZRString numberText;
  const int fields = ScanText(text, m_value1, m_filterActive, m_value3, numberText);
  // What was read counts as stored: closing the LV does not write it back.
  if (fields < 4 || numberText.empty()) {
    m_lastStored = FormatText();
    return false;
  }
  ZRNumber threshold;
  try {
    threshold.SetDbValue(numberText);
    // A key may carry more digits than the option writes: the threshold is
    // the number of its stored form, so writing it and reading it again
    // gives the same threshold.
    if (threshold.IsValid()) threshold.SetDbValue(threshold.GetDbValue());
  } catch (const ZRException&) {
    threshold.SetEmpty();
  }
  const bool taken = threshold.IsValid();
  if (taken) m_threshold = threshold;
  m_lastStored = FormatText();
  return taken;
}

bool ZRNuAusreisserOption::Save() {
  const ZRBOCategory* node = GetContextNode();
  if (!node) return false;
  const ZRString text = FormatText();
  try {
    theOptMgrPtr->SetOption(OPTION_NU_AUSREISSER, text, node);
  } catch (const ZRException&) {
    // No option store (no project database): nothing is written.
    return false;
  }
  m_lastStored = text;
  return true;
}

bool ZRNuAusreisserOption::IsInFilter(ZRLVItem* position) const {
  if (!m_lv || m_filterActive == 0) return true;
  ZRVergabeEinheit* unit = m_lv->GetActiveVergabeEinheit();
  if (!unit || !position) return false;
  ZRPtrArray<ZRVergabeBieter*> bidders;
  unit->GetBieter(bidders, NuBieterReal, 0, NuSortDefault, nullptr);
  for (int i = 0; i < bidders.GetSize(); ++i)
    if (position->IsAusreisserPosition(unit, bidders[i])) return true;
  return false;
}
