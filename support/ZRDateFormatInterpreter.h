#pragma once
// ZRDateFormatInterpreter: splits a date/time picture ("TT.MM.JJJJ", "HH:mm:ss,ss",
// ...) into elements once; a date, time or timestamp then fills the elements it
// knows, and the text is the elements' texts joined in picture order. The same
// interpreter drives the reading of date texts (ParseDateText in ZRDate.h).
//
// Picture letters (German conventions): J year, M month, T day, H hours (24 h),
// h hours (12 h), t morning/afternoon, m minutes, s seconds, d hundredths.
// "." prints the locale's date separator; every other character is a literal.
// An element that no value fills makes the whole text empty.

#include <vector>

#include "support/ZRString.h"

class ZRDateFormatInterpreter {
 public:
  // Element codes.
  enum : int {
    kEnd = 0,            // NextOpenToken: no further open element
    kLiteral = 1,        // literal text (filled), or an unusable run (never filled)
    kDateSeparator = 7,  // "." -> the locale's date separator (filled)
    kYear4 = 10,         // "JJJJ"
    kYear2 = 11,         // "JJ"
    kMonth = 12,         // "M", "MM"
    kMonthName = 13,     // "MMMM"
    kMonthAbbrev = 14,   // "MMM"
    kDay = 15,           // "T", "TT"
    kWeekdayName = 16,   // "TTTT"
    kWeekdayAbbrev = 17, // "TTT"
    kHour24 = 18,        // "H" run
    kHour12 = 19,        // "h" run
    kAmPm = 20,          // "t" run
    kMinute = 21,        // "m", "mm"
    kSecond = 22,        // "s", "ss"
    kHundredths = 23     // "d"/"dd" run, or the run behind "ss,"
  };

  struct Token {
    int kind = kLiteral;
    int position = 0;  // index in the picture where the element starts
    int length = 0;    // number of picture characters
    ZRString text;
    int filled = 0;
    int width = 0;  // least number of characters, reached with leading zeros
  };

  explicit ZRDateFormatInterpreter(const ZRString& picture);
  virtual ~ZRDateFormatInterpreter();

  // Fill walk.
  void ResetCursor() { m_cursor = -1; }
  // Moves to the next element that is not filled; answers its code, 0 past the last.
  int NextOpenToken();
  // Sets the text of the element under the cursor (leading zeros up to its width).
  void FillCurrent(const ZRString& text);
  // Sets an element's text. direct: stored unchanged; otherwise padded with "0" to
  // width (-1: the element's own width), except the morning/afternoon element,
  // which keeps only its first character at width 1. Raises ZRRangeException for
  // an index outside the elements.
  void SetTokenText(int index, const ZRString& text, bool direct = false, int width = -1);
  bool AllFilled() const;
  ZRString GetText() const;

  int GetCursor() const { return m_cursor; }
  int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }
  const Token& GetToken(int index) const;  // ZRRangeException outside the elements
  const ZRString& GetPicture() const { return m_picture; }  // with the closing blank
  const ZRString& GetDateSeparator() const { return m_dateSeparator; }

 private:
  void ParsePicture();
  void AddLiteral(int position, int length, const ZRString& text, bool filled);

  std::vector<Token> m_tokens;
  ZRString m_picture;
  int m_cursor = -1;
  ZRString m_dateSeparator;
};
