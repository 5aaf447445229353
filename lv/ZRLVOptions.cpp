// The LV's option map, its text form and the options read from the
// application (evaluation settings, decimals).

#include <cctype>
#include <climits>
#include <cstdint>
#include <exception>
#include <string_view>

#include "lv/ZRLV.h"
#include "lv/ZRLVDecimalsOption.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZROptionManager.h"

namespace {

// The option text is read like atoi (leading white space, one sign, digits
// up to the first other character, no digits give 0), but a number beyond the
// range of its field stops at the range's end instead of overflowing.
std::int64_t ParseLikeAtoi(std::string_view text, std::int64_t lo, std::int64_t hi) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::uint64_t kCap = static_cast<std::uint64_t>(INT64_MAX) + 1u;
  std::uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    magnitude = magnitude > (kCap - digit) / 10u ? kCap : magnitude * 10u + digit;
  }
  std::int64_t value;
  if (negative) {
    value = magnitude >= kCap ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  } else {
    value = magnitude >= kCap ? INT64_MAX : static_cast<std::int64_t>(magnitude);
  }
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

// An option id: an unsigned 32-bit number; a negative one wraps as the C
// library's conversion does, so that every id written reads back.
unsigned int ParseOptionId(std::string_view text) {
  return static_cast<unsigned int>(static_cast<std::uint32_t>(ParseLikeAtoi(text, INT32_MIN, UINT32_MAX)));
}

long ParseOptionValue(std::string_view text) {
  return static_cast<long>(ParseLikeAtoi(text, LONG_MIN, LONG_MAX));
}

// One character of the option text as a number (a digit gives its value,
// anything else, and a position past the text, gives 0).
int CharValue(const ZRString& text, int position) {
  if (position < 0 || position >= text.GetLength()) return 0;
  const char c[2] = {text.GetAt(position), '\0'};
  return static_cast<int>(ParseLikeAtoi(c, 0, 9));
}

}  // namespace

long ZRLV::GetOption(unsigned int id) const {
  const long* value = m_optionMap.FindValue(id);
  return value ? *value : 0;
}

void ZRLV::SetOption(unsigned int id, long value) {
  if (GetOption(id) == value) return;
  if (!IsModifyAllowed(1)) return;
  if (value == 0) {
    m_optionMap.RemoveKey(id);
  } else {
    m_optionMap.SetAt(id, value);
  }
  SetModified(1);
}

long ZRLV::GetDefaultOption(unsigned int id) const {
  long value = 0;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(id, value, GetCategory())) return 0;
  return value;
}

void ZRLV::SetAllOptionsToDefault() {
  // An LV that may not be changed keeps its options (SetOption refuses too).
  if (!IsModifyAllowed(1)) return;
  m_optionMap.RemoveAll();
  m_lvOptionStr.Empty();
  long format = 0;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(21955, format, GetCategory())) format = 0;
  SetOption(21954, format);
}

ZRString ZRLV::SerializeOption() const {
  ZRString text;
  for (int i = 0; i < m_optionMap.GetSize(); ++i) {
    const auto& pair = m_optionMap.GetPairAt(i);
    text += std::to_string(pair.key);
    text += ',';
    text += std::to_string(pair.value);
    text += '@';
  }
  return text;
}

void ZRLV::DeSerializeOption() { DeSerializeOption(ZRString(m_lvOptionStr)); }

void ZRLV::DeSerializeOption(const ZRString& text) {
  m_optionMap.RemoveAll();
  try {
    ZRSColl<ZRString> parts;
    ZRString::Split(text, parts, "@", true);
    for (int i = 0; i < parts.GetSize(); ++i) {
      const ZRString part = parts.GetAt(i);
      const int comma = part.Find(',');
      if (comma < 0) continue;
      const std::string_view whole(part);
      const unsigned int id = ParseOptionId(whole.substr(0, comma));
      const long value = ParseOptionValue(whole.substr(static_cast<std::size_t>(comma) + 1));
      m_optionMap.SetAt(id, value);
    }
  } catch (const std::exception&) {
    // A malformed text never fails a load: the map stays empty.
    m_optionMap.RemoveAll();
  }
}

void ZRLV::UpdateDueToOption() {
  const ZRBOCategory* category = GetCategory();

  short evalUnit = 0;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(23021, evalUnit, category)) evalUnit = 0;
  const unsigned unitBits = static_cast<unsigned>(evalUnit) & 0xFFu;
  if (unitBits & 0x1u) {
    SetEvaluationUnit(0);
  } else if (unitBits & 0x2u) {
    SetEvaluationUnit(1);
  } else if (unitBits & 0x4u) {
    SetEvaluationUnit(2);
  } else if (unitBits & 0x8u) {
    SetEvaluationUnit(3);
  }
  if (unitBits & 0x10u) SetChkOnlyWorkingDays(1);

  short criteria = 0;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(23531, criteria, category)) criteria = 0;
  const unsigned critBits = static_cast<unsigned short>(criteria);
  if (critBits & 0x1u) SetEvalCritBoQ(1);
  if (critBits & 0x2u) SetEvalCritCTK(1);
  if (critBits & 0x4u) SetEvalCritCTKCat(1);
  if (critBits & 0x8u) SetEvalCritProcess(1);
  if ((critBits & 0x10u) && !IsAuftragsLV()) SetEvalCritComponent(1);

  if (GetEvalCritComponent()) GetVorwertArray(this, m_evalComponents, 0);
  if (GetEvalCritBoQ()) m_evalBoQCurrency = theCurrencyConversionManager.GetBOKeyKAW();
  if (GetEvalCritCTKCat()) m_evalCTKCatCurrency = theCurrencyConversionManager.GetBOKeyKAW();

  int quantity = 0;
  if (theOptMgrPtr && theOptMgrPtr->GetOption(23548, quantity, category)) SetEvalQty(quantity);

  // Five one-character values; a shorter text reads 0 beyond its end.
  ZRString values;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(23547, values, category)) values.Empty();
  SetEvalBoQVal(CharValue(values, 0));
  SetEvalCTKVal(CharValue(values, 1));
  SetEvalCTKCatVal(CharValue(values, 2));
  SetEvalProcessVal(CharValue(values, 3));
  SetEvalComponentVal(CharValue(values, 4));
}

bool ZRLV::HaveToCalculateValuesForITL() {
  return m_calculateValuesForITL &&
         (theConfiguration.WithZeitschiene() || theConfiguration.WithLeMeldgVorgang());
}

int ZRLV::GetDecimalsMenge() {
  if (m_decimalsMenge == -1) {
    ZRLVDecimalsOption reader;
    reader.Read();
    m_decimalsMenge = reader.GetDecimalsMenge();
  }
  return m_decimalsMenge;
}
