/*
 * Walks a blank-separated option text with one cursor, m_pos, and turns its fields into numbers.
 * Parse rewinds the cursor, takes three integers in their fixed order and range-checks them last;
 * Read leaves the current values alone when the option can't be fetched.
 */
#include "lv/ZRLVDecimalsOption.h"

#include <charconv>
#include <climits>

#include "platform/ZRApp.h"
#include "platform/ZROptionManager.h"
#include "support/ZRStringUtil.h"

ZRString ZRLVDecimalsOption::NextField() {
  const int length = m_text.GetLength();
  if (m_pos >= length) {
    // Past the end: every further field is empty.
    m_pos = length + 1;
    return ZRString();
  }
  int end = m_text.Find(' ', m_pos);
  if (end < 0) end = length;
  ZRString field = m_text.Mid(m_pos, end - m_pos);
  // In "3 2" the fields end at 1 and 3, so the position goes to 2 and then 4, which is length + 1.
  // Two blanks in a row yield an empty field.
  m_pos = end + 1;
  return field;
}

int ZRLVDecimalsOption::ReadInt() {
  const std::int64_t v = ParseInt64(std::string_view(NextField()));
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double ZRLVDecimalsOption::ReadDouble() {
  const ZRString field = NextField();
  const char* first = field.data();
  const char* last = field.data() + field.size();
  while (first < last && *first == ' ') ++first;
  // std::from_chars accepts no leading plus sign.
  if (first < last && *first == '+') ++first;
  double value = 0.0;
  if (std::from_chars(first, last, value).ec != std::errc()) return 0.0;
  return value;
}

void ZRLVDecimalsOption::CheckRange() {
  if (m_menge < 0 || m_menge > 9) m_menge = kDefaultMenge;
  if (m_kasMenge < 0 || m_kasMenge > 9) m_kasMenge = kDefaultKASMenge;
  if (m_kosten < 0 || m_kosten > 9) m_kosten = kDefaultKosten;
}

void ZRLVDecimalsOption::Parse(const ZRString& text) {
  SetText(text);
  m_menge = ReadInt();
  m_kasMenge = ReadInt();
  m_kosten = ReadInt();
  CheckRange();
}

void ZRLVDecimalsOption::Read() {
  ZRString text;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(kOptionId, text, theAppPtr)) return;
  Parse(text);
}
