/*
 * Holds one shared record that the first problem opens, trace lines then fill, and a reset reopens
 * for the next problem.
 */
#include "calc/ZRLVCalcDiagnostics.h"

namespace korvel::calcdiag {

State& Get() {
  static State state;
  return state;
}

void NoteProblem(const ZRString& headline, const ZRString& mengenTypText, int overflow) {
  State& s = Get();
  if (s.problem) return;
  s.problem = true;
  s.headline = headline;
  s.mengenTypText = mengenTypText;
  s.overflow = overflow;
}

void AppendTrace(const ZRString& line) {
  State& s = Get();
  if (!s.problem) return;
  // A long walk must not grow the trace without bound.
  const int room = kMaxTraceLength - s.trace.GetLength();
  if (room <= 0) return;
  if (line.GetLength() <= room) {
    s.trace += line;
  } else {
    // With 10 characters of room, a 25-character line keeps its first 10.
    s.trace += line.Left(room);
  }
}

void Reset() {
  State& s = Get();
  // The stale headline, text and overflow are overwritten by the next noted problem.
  s.problem = false;
  s.trace.Empty();
}

}  // namespace korvel::calcdiag
