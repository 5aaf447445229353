#include "tools/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace korvel::output {

namespace fs = std::filesystem;

void StreamSink::Write(std::string_view text) {
  if (m_error || text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), m_stream) != text.size()) Fail(errno);
}

bool StreamSink::Flush() {
  if (m_error) return false;
  errno = 0;
  if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) Fail(errno);
  return m_error == 0;
}

std::string StreamSink::Problem() const {
  return m_error ? "cannot write " + m_target + ": " + std::strerror(m_error) : std::string();
}

namespace {

// What kind of file a special file is, for a message.
const char* SpecialKind(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// Whether the user may write the file as the system would let an ordinary
// user: root, whom the system lets write anything, is held to the mode bits,
// so that a file no one may write is not replaced either.
bool MayWrite(const std::string& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

fs::path DirectoryOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

}  // namespace

std::string OutputPathProblem(const std::string& out, const std::string& project, bool force) {
  std::error_code ec;
  const fs::path target(out);
  const std::string own = "--out " + out + " names the project " + project +
                          ": a report never writes over the project it reads";
  for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
    const fs::path file(project + companion);
    std::error_code e1, e2;
    if (fs::exists(file, e1) && fs::exists(target, e2) && fs::equivalent(target, file, e1)) return own;
    const fs::path a = fs::weakly_canonical(target, e1), b = fs::weakly_canonical(file, e2);
    if (!e1 && !e2 && a == b) return own;
  }
  struct stat st {};
  if (::lstat(out.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "--out " + out + " is a directory";
    if (S_ISLNK(st.st_mode))
      return "--out " + out + " is a symbolic link: a report replaces only a regular file; name the file itself";
    if (!S_ISREG(st.st_mode))
      return "--out " + out + " is " + SpecialKind(st.st_mode) +
             ": a report writes only regular files (--out - writes to standard output)";
    if (!force) return "the file " + out + " exists; --force writes over it";
    if (!MayWrite(out, st)) return "the file " + out + " may not be written (read-only): --force replaces only a file you may write";
  } else if (errno != ENOENT) {
    return "cannot write " + out + ": " + std::strerror(errno);
  }
  const fs::path dir = DirectoryOf(target);
  if (!fs::is_directory(dir, ec)) return "cannot write " + out + ": the directory " + dir.string() + " does not exist";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "cannot write " + out + ": the directory " + dir.string() + " takes no new file (" + std::strerror(errno) +
           ")";
  return {};
}

OutputFile::~OutputFile() {
  if (m_file) std::fclose(m_file);
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

std::string OutputFile::Open() {
  const fs::path target(m_out);
  std::string temp = (DirectoryOf(target) / ("." + target.filename().string() + ".korvel-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return "cannot write " + m_out + ": " + std::strerror(errno);
  m_temp = temp;
  m_file = ::fdopen(fd, "wb");
  if (!m_file) {
    const int error = errno;
    ::close(fd);
    return "cannot write " + m_out + ": " + std::strerror(error);
  }
  m_sink = std::make_unique<StreamSink>(m_file, m_out);
  return {};
}

OutputResult OutputFile::Commit(const std::string& project) {
  // Checked again: the file may have come into being or changed while the report ran.
  if (std::string problem = OutputPathProblem(m_out, project, m_force); !problem.empty()) return {problem, true};
  StreamSink& sink = *m_sink;
  const int fd = ::fileno(m_file);
  // The file gets the mode of the file it replaces, else the mode a new
  // file gets, not the temporary file's 0600; a replaced file keeps its
  // owner and group where the user may give them.
  struct stat st {};
  if (m_force && ::lstat(m_out.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(fd, st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0) sink.Fail(errno);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) sink.Fail(errno);
  }
  if (sink.Flush() && ::fsync(fd) != 0) sink.Fail(errno);
  std::FILE* file = m_file;
  m_file = nullptr;
  if (std::fclose(file) != 0) sink.Fail(errno);
  if (!sink.Problem().empty()) return {sink.Problem(), false};
  if (m_force) {
    if (::rename(m_temp.c_str(), m_out.c_str()) != 0) return {"cannot write " + m_out + ": " + std::strerror(errno), false};
    m_temp.clear();  // renamed: nothing left to remove
    return {};
  }
  // Without --force the complete file is linked to its name, which fails
  // when the name exists.
  if (::link(m_temp.c_str(), m_out.c_str()) == 0) return {};
  int error = errno;
  // A file system without hard links: the name is checked, then renamed onto.
  if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(fs::path(m_out), ec))) {
      error = EEXIST;
    } else if (::rename(m_temp.c_str(), m_out.c_str()) == 0) {
      m_temp.clear();
      return {};
    } else {
      error = errno;
    }
  }
  if (error == EEXIST) return {"the file " + m_out + " exists; --force writes over it", true};
  return {"cannot write " + m_out + ": " + std::strerror(error), false};
}

}  // namespace korvel::output
