#pragma once
// ZRLocale: the locale object of the host, `theLocale`. It answers the
// separator characters and digit grouping of number and currency texts, the
// date separator, month and weekday names and the morning/afternoon texts, and
// the letter classes used by the formula scanner. Answers are read anew at
// every call, so the host or a test may change them at any time.
// Defaults are German: "." groups thousands, "," is the decimal character,
// groups of 3 digits. This header knows only the standard library.

#include <string>

class ZRLocale {
 public:
  constexpr ZRLocale() = default;

  // Number texts.
  char GetNumPeriod() const { return m_numPeriod; }  // grouping (thousands) character
  char GetNumComma() const { return m_numComma; }    // decimal character
  int GetNumStep() const { return m_numStep; }       // digits per group, 0 for none
  // Currency texts.
  char GetCurrPeriod() const { return m_currPeriod; }
  char GetCurrComma() const { return m_currComma; }
  int GetCurrStep() const { return m_currStep; }

  void SetNumSeparators(char period, char comma, int step);
  void SetCurrSeparators(char period, char comma, int step);

  // Dates and times.
  char GetDateSeparator() const { return m_dateSeparator; }
  void SetDateSeparator(char c) { m_dateSeparator = c; }
  // Month 1..12, day of week 1 (Monday) .. 7 (Sunday); out of range gives "".
  std::string GetMonthName(int month) const;
  std::string GetMonthAbbrev(int month) const;
  std::string GetDayName(int dayOfWeek) const;
  std::string GetDayAbbrev(int dayOfWeek) const;
  // 0 morning, 1 afternoon; other values give "".
  std::string GetAmPm(int afternoon) const;

  // Letters of the locale: ASCII letters and the German umlauts and sharp s
  // of the 8-bit code page.
  bool IsAlpha(char c) const;
  bool IsAlnum(char c) const;

  // Back to the German defaults.
  void Reset() { *this = ZRLocale(); }

 private:
  char m_numPeriod = '.';
  char m_numComma = ',';
  int m_numStep = 3;
  char m_currPeriod = '.';
  char m_currComma = ',';
  int m_currStep = 3;
  char m_dateSeparator = '.';
};

extern ZRLocale theLocale;

// Sets the number (and currency) separators for a scope and restores the
// previous locale when it ends; for tests and for hosts switching formats.
class ZRLocaleScope {
 public:
  ZRLocaleScope() : m_saved(theLocale) {}
  ZRLocaleScope(char period, char comma, int step) : m_saved(theLocale) {
    theLocale.SetNumSeparators(period, comma, step);
    theLocale.SetCurrSeparators(period, comma, step);
  }
  ~ZRLocaleScope() { theLocale = m_saved; }
  ZRLocaleScope(const ZRLocaleScope&) = delete;
  ZRLocaleScope& operator=(const ZRLocaleScope&) = delete;

 private:
  ZRLocale m_saved;
};
