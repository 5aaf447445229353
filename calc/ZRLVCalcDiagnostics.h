#pragma once
// The diagnostic state of the calculation: when the calculation meets an
// inconsistency during a recalculation walk it sets the problem flag, writes
// the headline and the quantity-type text and appends trace lines; the walk
// at the LV root writes the problem report from it and resets it. One state
// per process (the walk runs on one thread).

#include "support/ZRString.h"

namespace korvel::calcdiag {

struct State {
  bool problem = false;      // an inconsistency was met in this walk
  int overflow = 0;          // 1: taken for a number-range overflow
  ZRString headline;         // first line of the report
  ZRString mengenTypText;    // the quantity type in which it occurred
  ZRString trace;            // lines appended after the problem was noted
};

// The trace keeps at most this many characters; later lines are dropped.
inline constexpr int kMaxTraceLength = 4 * 1024 * 1024;

State& Get();
// Notes a problem (the first one of a walk keeps its headline).
void NoteProblem(const ZRString& headline, const ZRString& mengenTypText, int overflow);
void AppendTrace(const ZRString& line);
// The problem flag down and the trace emptied (headline and texts stay).
void Reset();

}  // namespace korvel::calcdiag
