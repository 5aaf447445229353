/*
 * Chooses the directory for diagnostic files and appends lines to the trace file in it. Each
 * append picks the directory afresh, opens the file, checks what was opened through its
 * descriptor, writes and closes, so no state is kept between calls. Failures travel back as errno
 * values, while GetTraceDirectory reduces them to a length of 0.
 */
#include "support/ZRTrace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace korvel {
namespace {

// The longest ORVEXLOG value that is taken, terminating zero included.
constexpr size_t kMaxDirectoryLength = 260;

void EnsureSlash(ZRString& path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
}

// A directory that the user owns and nobody else may write to.
int CheckPrivateDirectory(const ZRString& path, bool followLink) {
  struct stat st {};
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid()) return EPERM;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EPERM;
  return 0;
}

TraceDirectory PrivateDirectory() {
  TraceDirectory result;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && CheckPrivateDirectory(runtime, true) == 0) {
    result.path = runtime;
    EnsureSlash(result.path);
    return result;
  }
  const char* tmp = std::getenv("TMPDIR");
  ZRString base = (tmp && tmp[0] == '/') ? ZRString(tmp) : ZRString("/tmp");
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A TMPDIR of "/var/tmp//" has been cut to "/var/tmp" and gets one slash back; a bare "/"
  // already ends in one.
  if (base != "/") base.push_back('/');
  result.path = base + "korvel-" + ZRString(std::to_string(::geteuid()));
  // An existing entry is no failure yet: the check below decides whether it is a directory of this
  // user.
  if (::mkdir(result.path.c_str(), 0700) != 0 && errno != EEXIST) {
    result.error = errno;
  } else {
    // Never follow a link here: someone else could have planted it.
    result.error = CheckPrivateDirectory(result.path, false);
  }
  EnsureSlash(result.path);
  return result;
}

// write may take only part of the data, so the loop resumes at done and repeats an interrupted
// call. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TraceDirectory FindTraceDirectory(int mode) {
  if (mode == 1) {
    const char* value = std::getenv("ORVEXLOG");
    if (value && value[0] != '\0' && std::strlen(value) + 1 <= kMaxDirectoryLength) {
      struct stat st {};
      if (::stat(value, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
        TraceDirectory result;
        result.path = value;
        EnsureSlash(result.path);
        return result;
      }
    }
  }
  return PrivateDirectory();
}

bool AppendTraceLine(const std::string& line, ZRString& path, int& error) {
  TraceDirectory directory = FindTraceDirectory(1);
  path = directory.path + kTraceFileName;
  if (directory.error != 0) {
    error = directory.error;
    return false;
  }
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no reader.
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  bool created = true;
  // With O_EXCL this open succeeds only when it makes the file itself, so created is reliable and
  // the header text goes into a new file only.
  int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    return false;
  }
  // An existing file is appended to only when it is the user's own and
  // nobody else may write to it (a planted file could collect the lines).
  if (!created && (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
    error = EPERM;
    ::close(fd);
    return false;
  }
  std::string text;
  if (created) {
    text = "ORVEX-Fehlermeldungsdatei \n"
           "Bitte Anwendungsbetreuung kontaktieren, falls Fehlermeldungen vorliegen \n";
  }
  text += line;
  bool ok = WriteAll(fd, text);
  // errno is saved before close can overwrite it; a close failure is reported only when the
  // writing succeeded, so the first cause wins.
  if (!ok) error = errno;
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  return ok;
}

}  // namespace korvel

int GetTraceDirectory(int bufferLength, char* buffer, int mode) {
  korvel::TraceDirectory directory = korvel::FindTraceDirectory(mode);
  // The buffer also needs room for the terminating zero: a path of 20 characters takes a
  // bufferLength of at least 21.
  if (directory.error != 0 || !buffer || bufferLength <= directory.path.GetLength()) {
    if (buffer && bufferLength > 0) buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, directory.path.c_str(), directory.path.size() + 1);
  return directory.path.GetLength();
}
