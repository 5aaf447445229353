/*
 * Builds the texts of the exception types, shows them in a message box or appends them to the
 * trace file, and supplies helpers that raise the exceptions. ErrorString is the common source:
 * the box, the trace line and what() all take their text from it, so an override changes all
 * three. Class and method name appear in the caption and so have to be set before an exception is
 * shown or traced.
 */
#include "support/ZRException.h"

#include <ctime>

#include "platform/Host.h"
#include "support/ZRDate.h"
#include "support/ZRTime.h"
#include "support/ZRStringUtil.h"
#include "support/ZRTrace.h"

namespace {

ZRString Num(int value) { return ZRString(std::to_string(value)); }

// Null for an unknown reason leaves the choice of a fallback text to the caller.
const char* IteratorReasonText(int reason) {
  switch (reason) {
    case 1: return "Current Element ungültig ";
    case 2: return "Current Element gelöscht ";
    case 3: return "Collection-Ordnung wurde geändert";
    case 4: return "Collection Ordnung wurde zerstört";
    case 5: return "Collection wurde in der Größe verändert";
    case 6: return "Collection wurde gelöscht ";
    case 7: return "Collection wurde überschrieben ";
    case 8: return "Collection wurde zerstört ";
    default: return nullptr;
  }
}

ZRString LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return ZRString();
  char buffer[128];
  // strftime answers 0 when the text does not fit and leaves the buffer's content undefined, so
  // the length comes from its answer and not from a search for the closing null.
  size_t n = std::strftime(buffer, sizeof buffer, "%c", &local);
  return ZRString(buffer, static_cast<int>(n));
}

}  // namespace

void ZRException::ShowErrorBox() const {
  korvel::host::ShowMessageBox(ErrorString(), GetCaption(),
                               korvel::host::MB_TASKMODAL | korvel::host::MB_ICONERROR);
}

void ZRException::SetClassAndMethod(const ZRString& className, const ZRString& method) {
  m_class = className;
  m_method = method;
}

void ZRException::Trace() const { AppendToTraceFile(); }

void ZRException::AppendToTraceFile() const {
  // The line is made up of local time, caption, three blanks and error text. It starts with the
  // blank when the time could not be read.
  std::string line = LocalTimeText();
  line += ' ';
  line += GetCaption();
  line += "   ";
  line += ErrorString();
  line += '\n';
  ZRString path;
  int error = 0;
  // path and error are used only in the failure branch, to name the file and the system's reason
  // in the box.
  if (!korvel::AppendTraceLine(line, path, error)) {
    // A trace failure never replaces the fault being traced: show it and go on.
    ZRString text = "Problem writing to <" + path + ">\n" + GetSystemErrorText(error) +
                    "\nBasic cause:\n" + ErrorString();
    korvel::host::ShowMessageBox(text, GetCaption(),
                                 korvel::host::MB_TASKMODAL | korvel::host::MB_ICONERROR);
  }
}

ZRString ZRException::ErrorString() const { return "Generic Exception"; }

ZRString ZRException::GetCaption() const {
  return "Exception ausgeloest, Klasse: " + m_class + ", Methode: " + m_method;
}

// The pointer handed out must outlive the call, so the text is kept in m_what; it holds until the
// next what() on this object or the object's end. Building the text may itself throw, and an
// exception leaving a noexcept function would end the program, so a fixed literal is answered
// instead.
const char* ZRException::what() const noexcept {
  try {
    m_what = ErrorString();
  } catch (...) {
    return "ZRException";
  }
  return m_what.c_str();
}

// The general arithmetic exception has no text of its own, so its trace line ends after the
// caption and the blanks.
ZRString ZRArithmeticException::ErrorString() const { return ZRString(); }

ZRString ZRArithDivideException::ErrorString() const { return "Division by 0"; }

void ZRArithOperandException::SetDetails(const ZRString& operation, const ZRString& left,
                                         const ZRString& right) {
  m_operation = operation;
  m_left = left;
  m_right = right;
}

// With the prefix "overflow: ", left "5", operation "*" and right "7" the text is "overflow: 5 *
// 7".
ZRString ZRArithOperandException::DetailText(const char* prefix) const {
  return prefix + m_left + " " + m_operation + " " + m_right;
}

ZRString ZRArithOverflowException::ErrorString() const { return DetailText("overflow: "); }
ZRString ZRArithUnderflowException::ErrorString() const { return DetailText("underflow: "); }
ZRString ZRArithDomainException::ErrorString() const { return DetailText("ilegal value: "); }

ZRString ZRMemAllocException::ErrorString() const { return "Mem Alloc Error Size: " + Num(m_size); }

// Limits 0 and 4 with index 7 end in "between: 0..4 at: 7". Callers that pass count - 1 as the
// upper limit show "0..-1" for an empty list.
ZRString ZRRangeException::ErrorString() const {
  return "RangeError index violation between: " + Num(m_lower) + ".." + Num(m_upper) + " at: " +
         Num(m_index);
}

ZRString ZRIteratorException::ErrorString() const {
  const char* reason = IteratorReasonText(GetReason());
  if (!reason) return "Unbekannter Fehler";
  // One operand has to be a ZRString, because two plain character pointers cannot be added.
  return reason + ZRString("Current at: ") + Num(m_index) + " between: " + Num(m_lower) + ".." +
         Num(m_upper);
}

ZRString ZRNodeException::ErrorString() const {
  switch (m_reason) {
    case 1: return LoadResourceString(2251);
    case 2: return LoadResourceString(2252);
    default: return "Unbekannter Fehler";
  }
}

// The reason texts belong to the date and time types.
ZRString ZRSetDateException::ErrorString() const { return ZRDateErrorString(m_reason); }
ZRString ZRSetDateTimeException::ErrorString() const { return ZRDateTimeErrorString(m_reason); }
ZRString ZRSetTimeException::ErrorString() const { return ZRTimeErrorString(m_reason); }

void ThrowRangeException(int lower, int upper, int index, const ZRString& className,
                         const ZRString& method) {
  ZRRangeException e(lower, upper, index);
  TraceAndThrow(e, className, method);
}

void RaiseRangeError(int lower, int upper, int index, const ZRString& className, unsigned resourceId) {
  // The resource string is passed on in the place of the method name.
  ThrowRangeException(lower, upper, index, className, LoadResourceString(resourceId));
}

void ThrowMemAllocException(int size, const ZRString& className, const ZRString& method) {
  ZRMemAllocException e(size);
  TraceAndThrow(e, className, method);
}

void ThrowIteratorException(int reason, int lower, int upper, int index, const ZRString& className,
                            const ZRString& method) {
  ZRIteratorException e(lower, upper, index);
  // The reason has to be set before the exception is passed on, since ErrorString picks its text
  // by it.
  e.SetReason(reason);
  TraceAndThrow(e, className, method);
}

// The string raisers keep one prepared object each and throw copies of it,
// without a trace line.
void RaiseMemAllocError(int size) {
  static ZRMemAllocException prepared;
  // The size is set anew on every call; an exception thrown earlier is a separate copy and keeps
  // its own.
  prepared.SetSize(size);
  throw prepared;
}

void RaiseStringRangeError(int lower, int upper, int index) {
  static ZRRangeException prepared;
  // All three values are replaced together, so no limit from an earlier raise can mix with the new
  // index.
  prepared.SetRange(lower, upper, index);
  throw prepared;
}
