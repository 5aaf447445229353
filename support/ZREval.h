#pragma once
// ZREval: a small scanner that reads numbers and operator characters out of a
// text, one token at a time. A number is a run of digits and the locale's
// number separators ("1.234,5"); the operator characters are # % ( ) * + - / >
// and ^. Any other character is an error: the first one is recorded with its
// position and the scanner answers the end.

#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZREval {
 public:
  // Answers of NextToken besides the code of an operator character.
  enum : int { kNumber = 0, kEnd = 1 };
  // Character classes.
  enum : int { kClassOther = 0, kClassNumber = 1, kClassOperator = 2 };

  explicit ZREval(const ZRString& text);
  virtual ~ZREval();

  // Skips white space, then: a number gives kNumber (its value in
  // GetNumber), an operator character its code, the end of the text kEnd. Any
  // other character, and a number too long for a double, record an error (the
  // first one only) and give kEnd.
  virtual int NextToken();

  // Class of a character: 1 digits and theLocale's number separators, 2 the
  // operator characters, 0 everything else.
  static int CharClass(char c);

  const ZRString& GetText() const { return m_text; }
  int GetPosition() const { return m_position; }
  // The last number read; empty before the first.
  const ZRNumber& GetNumber() const { return m_number; }
  bool HasError() const { return m_errorPosition >= 0; }
  // The error text (resource string 2059) and the read position behind the
  // offending character; -1 while there is no error.
  const ZRString& GetErrorText() const { return m_errorText; }
  int GetErrorPosition() const { return m_errorPosition; }

 private:
  void RecordError();

  ZRString m_text;
  int m_position = 0;
  ZRNumber m_number;
  ZRString m_errorText;
  int m_errorPosition = -1;
};
