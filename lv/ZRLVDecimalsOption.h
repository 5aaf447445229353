#pragma once
// ZRLVDecimalsOption: the decimals of an LV from application option 16776, a
// text of three integers separated by single blanks: the decimals of
// quantities, of cost-estimate quantities and of costs. Defaults 3, 3 and 2;
// a value outside 0 to 9 falls back to its default.
//
// The field readers are shared with the other blank-separated option texts:
// each reads the run of characters from the position up to the next blank (or
// the end) and moves the position past that blank.

#include "support/ZRString.h"

class ZRLVDecimalsOption {
 public:
  static constexpr unsigned kOptionId = 16776;
  static constexpr int kDefaultMenge = 3;
  static constexpr int kDefaultKASMenge = 3;
  static constexpr int kDefaultKosten = 2;

  ZRLVDecimalsOption() = default;

  // Asks the option manager (application context) and parses its text; an
  // absent option keeps the defaults.
  void Read();
  // Parses a given text (the option's value).
  void Parse(const ZRString& text);

  int GetDecimalsMenge() const { return m_menge; }
  int GetDecimalsKASMenge() const { return m_kasMenge; }
  int GetDecimalsKosten() const { return m_kosten; }

  // The next field as an integer (empty gives 0; beyond the int range saturates).
  int ReadInt();
  // The next field as a floating-point number in the C locale (empty or no number gives 0).
  double ReadDouble();
  // Values outside 0 to 9 fall back to their defaults.
  void CheckRange();

  void SetText(const ZRString& text) {
    m_text = text;
    m_pos = 0;
  }
  int GetPosition() const { return m_pos; }

 private:
  ZRString NextField();

  ZRString m_text;
  int m_pos = 0;
  int m_menge = kDefaultMenge;
  int m_kasMenge = kDefaultKASMenge;
  int m_kosten = kDefaultKosten;
};
