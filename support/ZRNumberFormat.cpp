// The text of a number through a format picture.

#include "support/ZRNumber.h"

#if __has_include("support/ZRFormatInterpreter.h")
#include "support/ZRFormatInterpreter.h"
#define KORVEL_HAS_FORMAT_INTERPRETER 1
#endif

ZRString ZRNumber::GetTextWithFormat(const ZRString& picture) const {
  if (IsEmpty()) return ZRString();
  if (picture.IsEmpty()) return Output(-1, TextNumber, AlignLeft, -1);
#ifdef KORVEL_HAS_FORMAT_INTERPRETER
  ZRFormatInterpreter interpreter(picture);
  return FormatWith(interpreter);
#else
  return ZRString();
#endif
}

// No AllFilled test here: the interpreter's text as it stands.
ZRString ZRNumber::FormatWith([[maybe_unused]] ZRFormatInterpreter& interpreter) const {
#ifdef KORVEL_HAS_FORMAT_INTERPRETER
  interpreter.Format(*this);
  return interpreter.GetText();
#else
  return ZRString();
#endif
}
