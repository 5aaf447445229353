/*
 * Holds the replaceable words for digits, decimal mark and signs, starting out in German.
 */
#include "platform/LocaleWords.h"

ZRLocaleWords theLocaleWords;

ZRLocaleWords::ZRLocaleWords()
    : m_digits{"null", "eins", "zwei", "drei", "vier", "f\xFCnf", "sechs", "sieben", "acht", "neun"},
      m_wordComma("Komma"),
      m_minus("minus"),
      m_plus("plus") {}

std::string ZRLocaleWords::GetDigitName(int digit) const {
  return digit >= 0 && digit <= 9 ? m_digits[digit] : std::string();
}

void ZRLocaleWords::SetDigitName(int digit, const std::string& name) {
  // Out-of-range digits are ignored, which keeps the write inside the ten entries.
  if (digit >= 0 && digit <= 9) m_digits[digit] = name;
}
