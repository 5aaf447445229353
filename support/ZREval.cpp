/*
 * Cuts a text into numbers and operators for a caller that repeats NextToken until kEnd. The read
 * position only moves forward; a number is left in m_number, while an operator is answered as its
 * own character code. kEnd stands for the end of the text as well as for an error, so HasError is
 * needed to tell them apart.
 */
#include "support/ZREval.h"

#include "platform/Locale.h"
#include "support/ZRException.h"
#include "support/ZRStringUtil.h"

namespace {

// The text of a scanner error, by number from the application's resources.
constexpr unsigned kResEvalError = 2059;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

ZREval::ZREval(const ZRString& text) : m_text(text) {}

ZREval::~ZREval() = default;

int ZREval::CharClass(char c) {
  if ((c >= '0' && c <= '9') || c == theLocale.GetNumComma() || c == theLocale.GetNumPeriod()) {
    return kClassNumber;
  }
  switch (c) {
    case '#': case '%': case '(': case ')': case '*':
    case '+': case '-': case '/': case '>': case '^':
      return kClassOperator;
    default:
      return kClassOther;
  }
}

void ZREval::RecordError() {
  if (m_errorPosition >= 0) return;
  m_errorPosition = m_position;
  m_errorText = LoadResourceString(kResEvalError);
}

int ZREval::NextToken() {
  const int length = m_text.GetLength();
  while (m_position < length && IsWhiteSpace(m_text[static_cast<size_t>(m_position)])) ++m_position;
  if (m_position >= length) return kEnd;

  const char c = m_text[static_cast<size_t>(m_position++)];
  switch (CharClass(c)) {
    case kClassNumber: {
      // The first character is already consumed, hence the step back. In "12+3" start is 0, the
      // loop stops at position 2 and Mid takes "12".
      const int start = m_position - 1;
      while (m_position < length && CharClass(m_text[static_cast<size_t>(m_position)]) == kClassNumber) {
        ++m_position;
      }
      ZRNumber number;
      try {
        number.FromText(m_text.Mid(start, m_position - start), ZRNumber::TextNumber);
      } catch (const ZRArithmeticException&) {
        // More digits than a double holds: an error like a foreign character,
        // and the last number stays as it was.
        RecordError();
        return kEnd;
      }
      m_number = number;
      return kNumber;
    }
    case kClassOperator:
      // The lowest operator code is 35, for "#", so no operator can be mistaken for kNumber or
      // kEnd.
      return static_cast<unsigned char>(c);
    default:
      RecordError();
      return kEnd;
  }
}
