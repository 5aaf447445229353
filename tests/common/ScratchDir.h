#pragma once
// A private temporary directory of one test (mode 0700, removed with its
// contents at the end), optionally named as the directory of the error trace
// file for as long as it lives.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace korvel::test {

class ScratchDir {
 public:
  explicit ScratchDir(bool forTraceFile = false) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvel-test-XXXXXX";
    if (::mkdtemp(pattern.data())) m_path = pattern;
    if (forTraceFile && !m_path.empty()) {
      if (const char* old = std::getenv("ORVEXLOG")) m_previousLog = old;
      ::setenv("ORVEXLOG", m_path.c_str(), 1);
      m_setLog = true;
    }
  }
  ~ScratchDir() {
    if (m_setLog) {
      if (m_previousLog) ::setenv("ORVEXLOG", m_previousLog->c_str(), 1);
      else ::unsetenv("ORVEXLOG");
    }
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the directory could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  bool m_setLog = false;
  std::optional<std::string> m_previousLog;
};

}  // namespace korvel::test
