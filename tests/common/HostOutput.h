#pragma once
// Running the korvel host and reading what it wrote: a file's bytes, and a
// CSV (RFC 4180, CRLF lines) as rows of fields with the quotes resolved.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvel::test {

// The bytes of a regular file; nothing of a device, a FIFO or a missing file
// (the host's output sent to /dev/full or /dev/null is not read back).
inline std::string ReadHostOutput(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::string();
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the host (KORVEL_HOST when set: a run as another user may get the host
// copied where that user reaches it; else the built one) with the arguments,
// its stdout and stderr going to the two files and read back into out and
// err; answers its exit code, -1 when it did not exit. `shell` runs before
// the host in the same shell (a limit, a trap).
inline int RunHost(const std::string& builtHost, const std::string& arguments, const std::filesystem::path& outFile,
                   const std::filesystem::path& errFile, std::string& out, std::string& err,
                   const std::string& shell = std::string()) {
  const char* host = std::getenv("KORVEL_HOST");
  const std::string command = shell + "'" + (host && *host ? std::string(host) : builtHost) + "' " + arguments +
                              " >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
  const int status = std::system(command.c_str());
  out = ReadHostOutput(outFile);
  err = ReadHostOutput(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace korvel::test
