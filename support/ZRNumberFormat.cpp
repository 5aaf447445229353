// The text of a number through a format picture.

#include "support/ZRFormatInterpreter.h"
#include "support/ZRNumber.h"

ZRString ZRNumber::GetTextWithFormat(const ZRString& picture) const {
  if (IsEmpty()) return ZRString();
  if (picture.IsEmpty()) return Output(-1, TextNumber, AlignLeft, -1);
  ZRFormatInterpreter interpreter(picture);
  return FormatWith(interpreter);
}

// The interpreter answers the empty text unless every element was filled.
ZRString ZRNumber::FormatWith(ZRFormatInterpreter& interpreter) const {
  interpreter.Format(*this);
  return interpreter.GetText();
}
