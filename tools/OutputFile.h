#pragma once
// Where the korvel host's output goes: standard output or a report file,
// every write, flush and close checked. A report file is a regular file
// only: it is written through a temporary file in its directory and put in
// place when complete, so that a failed run leaves what was there before.

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "tools/ReportWriters.h"

namespace korvel::output {

// A sink over a stdio stream that checks every write: the first failure is
// kept with its reason and later writes are dropped.
class StreamSink final : public report::TextSink {
 public:
  // `target` names the stream in a message ("standard output", a file name).
  StreamSink(std::FILE* stream, std::string target) : m_stream(stream), m_target(std::move(target)) {}
  void Write(std::string_view text) override;
  // Flushes the stream; false when it or an earlier write failed.
  bool Flush();
  // Why the output failed ("cannot write TARGET: REASON"), empty when it did not.
  std::string Problem() const;
  // Keeps a failure found elsewhere (a close, a sync) with its errno.
  void Fail(int error) {
    if (!m_error) m_error = error ? error : EIO;
  }

 private:
  std::FILE* m_stream;
  std::string m_target;
  int m_error = 0;
};

// Why a report cannot be written to the file `out`, empty when it can; a
// refusal is a wrong command line. A report writes regular files only: a
// directory, a device, a FIFO, a socket or a symbolic link is refused; it
// never writes over the project it reads (nor its companion files), over an
// existing file unless `force` asks for it, nor with `force` over a file its
// user could not write (a file no one may write is refused to root too); the
// directory must exist and take new files.
std::string OutputPathProblem(const std::string& out, const std::string& project, bool force);

// What putting the report file in place came to: empty `problem` on success;
// `refused` when the target changed into one the command line may not name
// (exit 2), else the file could not be written (exit 1).
struct OutputResult {
  std::string problem;
  bool refused = false;
};

// A report file while it is written: a temporary file beside `out`, removed
// unless Commit put it in place.
class OutputFile {
 public:
  OutputFile(std::string out, bool force) : m_out(std::move(out)), m_force(force) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file: empty on success, else why it could not.
  std::string Open();
  report::TextSink& Sink() { return *m_sink; }
  // Completes the file and puts it in place: with `force` over the file
  // there (keeping its mode and, where the user may, its owner), without
  // only where no file is. Checks the target again first (`project` is the
  // project it must not be).
  OutputResult Commit(const std::string& project);

 private:
  std::string m_out;
  bool m_force;
  std::string m_temp;
  std::FILE* m_file = nullptr;
  std::unique_ptr<StreamSink> m_sink;
};

}  // namespace korvel::output
