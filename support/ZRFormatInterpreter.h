#pragma once
// ZRFormatInterpreter: writes numbers through a number picture such as
// "#.##0,00" (German conventions: "." groups thousands, "," is the decimal
// mark; the characters printed for them come from theLocale). The picture is
// split into elements once, when the interpreter is built; a value then fills
// the elements and the text is the elements' texts joined in picture order.
//
// Picture characters:
//   #  digit places, nothing beyond the number's digits
//   0  digit places, "0" beyond the digits
//   ?  digit places, a blank beyond the digits
//   Z  digit places written as words ("eins-zwei-")
//   +  sign: "-" for a negative value, nothing otherwise
//   -  sign: "-" for a negative value, "+" otherwise
//   .  thousands mark; directly before the decimal mark (or at the end of the
//      number) each one divides the value by 10^group size instead
//   ,  decimal mark
//   E  exponent marker, directly after the number, followed by its digits
//   $  the value's currency code
//   @? / *?  decimal places as many as the currency has (flag 0 / flag 1 of the
//      currency-decimals provider, platform/CurrencyDecimals.h)
//   F  the value's formula text
//   "text", \c and every other character: printed as they stand
//   J M T H h t m s d runs: date and time elements, which a number never fills
//
// A picture is never refused: when an element is left that the value cannot
// fill (a date element, a second decimal mark, a digit place outside the
// number, an infinite value), the whole text is empty.

#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSColl.h"
#include "support/ZRString.h"

class ZRFormatInterpreter {
 public:
  // Element codes.
  enum : int {
    kEnd = 0,              // NextOpenToken: no further open element
    kLiteral = 1,          // literal text (filled), or an unusable run (never filled)
    kDigitHash = 2,        // "#" run
    kDigitZero = 3,        // "0" run
    kDigitBlank = 4,       // "?" run
    kSignMinusOnly = 5,    // "+"
    kSignAlways = 6,       // "-"
    kGroup = 7,            // "."
    kDecimal = 8,          // ","
    kExponent = 9,         // "E"
    kYear4 = 10,           // date and time elements (never filled by a number)
    kYear2 = 11,
    kMonth = 12,
    kMonthName = 13,
    kMonthAbbrev = 14,
    kDay = 15,
    kWeekdayName = 16,
    kWeekdayAbbrev = 17,
    kHour24 = 18,
    kHour12 = 19,
    kAmPm = 20,
    kMinute = 21,
    kSecond = 22,
    kHundredths = 23,
    kDigitWord = 24,       // "Z" run
    kCurrencyCode = 25,    // "$"
    kCurrencyDecimals = 26,     // "@" with its "?" characters
    kCurrencyDecimalsAlt = 27,  // "*" with its "?" characters
    kFormulaText = 28      // "F"
  };

  struct Token {
    int kind = kLiteral;
    int position = 0;  // index in the picture where the element starts
    int length = 0;    // number of picture characters
    ZRString text;
    int filled = 0;
    int width = 0;  // digit places of a number element
  };

  explicit ZRFormatInterpreter(const ZRString& picture);
  virtual ~ZRFormatInterpreter();
  ZRFormatInterpreter(const ZRFormatInterpreter&) = default;
  ZRFormatInterpreter& operator=(const ZRFormatInterpreter&) = default;

  // Fill the picture with a value (and its formula text and currency code where
  // the type carries them). Each answers the text: GetText.
  ZRString Format(const ZRNumber& value);
  ZRString Format(const ZRFormulaNumber& value);
  ZRString Format(const ZRFormulaExtendedNumber& value);
  ZRString Format(const ZRCurrencyNumber& value);
  ZRString Format(const ZRFormulaCurrencyNumber& value);
  ZRString Format(const ZRFormulaExtendedCurrencyNumber& value);
  // The common fill of all Format overloads.
  ZRString FormatValue(const ZRFormulaNumber& value, const ZRString& currency);

  // Fill walk, as for the date interpreter.
  void ResetCursor() { m_cursor = -1; }
  // Moves to the next element that is not filled; answers its code, 0 past the last.
  int NextOpenToken();
  // Sets the text of the element under the cursor (leading zeros up to its width).
  void FillCurrent(const ZRString& text);
  // Sets an element's text. direct: stored unchanged; otherwise padded with "0"
  // to the width (-1: the element's own width), except the morning/afternoon
  // element, which keeps only its first character at width 1. The element is
  // then filled. Raises ZRRangeException for an index outside the elements.
  void SetTokenText(int index, const ZRString& text, bool direct = false, int width = -1);
  bool AllFilled() const;
  // The elements' texts joined in picture order when every element is filled;
  // otherwise the empty text, so that a picture the value cannot fill prints
  // nothing whichever caller asks.
  ZRString GetText() const;

  int GetCursor() const { return m_cursor; }
  int GetTokenCount() const { return m_tokens.GetSize(); }
  const Token& GetToken(int index) const { return m_tokens.ElementAt(index); }
  const ZRString& GetPicture() const { return m_picture; }  // with the closing blank
  int GetGroupSize() const { return m_groupSize; }
  const ZRString& GetGroupSeparator() const { return m_groupSeparator; }
  const ZRString& GetDecimalSeparator() const { return m_decimalSeparator; }

 private:
  // Where the number stands among the elements; -1 where a part is missing.
  struct NumberLayout {
    int first = -1;     // first element of the mantissa
    int last = -1;      // last element of the mantissa
    int decimal = -1;   // the decimal element: the last "," of the mantissa
    int marker = -1;    // the "E" right after the mantissa
    int expFirst = -1;  // the exponent part, after the marker
    int expLast = -1;
  };

  void ParsePicture();
  void AddToken(int kind, int position, int length, const ZRString& text, bool filled, int width);
  bool LocateNumber(NumberLayout& layout) const;
  void Fill(const ZRNumber& value, const ZRString& formula, const ZRString& currency);
  void FillNumber(double x, const NumberLayout& layout, const ZRString& currency);
  // Right to left over [from, to]: digit elements take digits from the end of
  // digits; the leftmost one takes all that are left.
  void FillDigitsRightToLeft(int from, int to, const ZRString& digits, bool grouping);
  void FillSigns(int from, int to, bool negative, bool words);

  ZRSColl<Token> m_tokens;
  ZRString m_picture;
  int m_cursor = -1;
  int m_groupSize = 0;
  ZRString m_groupSeparator;
  ZRString m_decimalSeparator;
  bool m_used = false;  // a value has filled the elements
};
