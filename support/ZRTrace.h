#pragma once
// The directory of the diagnostic files (error trace file, problem report) and
// the writer of the error trace file "ORVEXERR.TRC".
//
// The directory is private to the user: the environment variable ORVEXLOG is
// honoured only when it names an existing directory owned by the user that no
// one else may write to; otherwise a per-user directory with mode 0700 is used
// ($XDG_RUNTIME_DIR when it is such a directory, else "$TMPDIR/korvel-<uid>" or
// "/tmp/korvel-<uid>", created when missing and refused when it is not owned by
// the user or is writable by group or others).

#include <string>

#include "support/ZRString.h"

namespace korvel {

// Name of the error trace file inside the trace directory.
inline constexpr const char* kTraceFileName = "ORVEXERR.TRC";

struct TraceDirectory {
  ZRString path;   // ends with '/'; empty only when no directory could be named
  int error = 0;   // errno why the directory cannot be used, 0 when usable
};

// Mode 1: ORVEXLOG (when usable) or the private directory; any other mode: the
// private directory.
TraceDirectory FindTraceDirectory(int mode);

// Appends one line to the trace file in the trace directory. The file is made
// when missing (mode 0600, two header lines) and is never followed through a
// symbolic link. On failure answers false with the full path and errno.
bool AppendTraceLine(const std::string& line, ZRString& path, int& error);

}  // namespace korvel

// Writes the trace directory into the buffer and answers its length (0 when no
// usable directory exists or the buffer is too small). Mode 1 honours ORVEXLOG.
int GetTraceDirectory(int bufferLength, char* buffer, int mode);
