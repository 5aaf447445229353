#pragma once
// The words of the locale that number pictures with word digits ("Z") print:
// the names of the digits, the word for the decimal mark and the names of the
// signs, as on a cheque ("eins-zwei-Komma-f\xFCnf"). Texts are 8-bit in the
// code page of the host, like every text of the library. Defaults are German;
// the host or a test may replace them. This header knows only the standard
// library.

#include <string>

class ZRLocaleWords {
 public:
  ZRLocaleWords();

  // The name of a digit 0..9; any other value gives "".
  std::string GetDigitName(int digit) const;
  void SetDigitName(int digit, const std::string& name);
  // The word for the decimal mark ("Komma").
  const std::string& GetWordComma() const { return m_wordComma; }
  void SetWordComma(const std::string& word) { m_wordComma = word; }
  // The names of the signs ("minus", "plus").
  const std::string& GetSignNameMinus() const { return m_minus; }
  const std::string& GetSignNamePlus() const { return m_plus; }
  void SetSignNames(const std::string& minus, const std::string& plus) {
    m_minus = minus;
    m_plus = plus;
  }

  // Back to the German defaults.
  void Reset() { *this = ZRLocaleWords(); }

 private:
  std::string m_digits[10];
  std::string m_wordComma;
  std::string m_minus;
  std::string m_plus;
};

extern ZRLocaleWords theLocaleWords;
