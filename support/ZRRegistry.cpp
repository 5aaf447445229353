/*
 * Keeps settings as key, name and value texts in one file, which is parsed anew on every read and
 * rewritten whole on every write. An object holds just its key path: Open builds it, and GetValue
 * and SetValue look it up in upper case in the parsed map. All instances share a count and the
 * vendor key texts, filled by the first constructor and emptied by the last destructor.
 */
#include "support/ZRRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Host.h"

namespace {

int g_instances = 0;
int g_vendorOpens = 0;
ZRString g_vendorKeys[2];

// Built on the first call, so the path can be set even while other static objects are still being
// constructed.
ZRString& SettingsOverride() {
  static ZRString path;
  return path;
}

ZRString Upper(const ZRString& text) {
  ZRString result(text);
  result.MakeUpper();
  return result;
}

// Keeps each entry on one line with a single bare '=' between name and value. A leading '[' in a
// name would otherwise read as a key line.
std::string EscapeRegistry(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      case '=': out += "\\="; break;
      case '[': out += "\\["; break;
      case ']': out += "\\]"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Unescapes text up to an unescaped stop character (0 for the end); answers
// the position of the stop or npos, and false for a broken escape.
bool UnescapeRegistry(const std::string& line, size_t from, char stop, std::string& out, size_t& stopAt) {
  out.clear();
  stopAt = std::string::npos;
  for (size_t i = from; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\') {
      if (i + 1 >= line.size()) return false;
      char e = line[++i];
      switch (e) {
        case '\\': out.push_back('\\'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case '=': case '[': case ']': out.push_back(e); break;
        default: return false;
      }
    } else if (stop != 0 && c == stop) {
      // Escaped stops were consumed in the branch above, so only a bare one ends the scan.
      stopAt = i;
      return true;
    } else {
      out.push_back(c);
    }
  }
  // Reaching the end is a success even when a stop was asked for; the caller must test stopAt for
  // npos.
  return true;
}

// GetValue treats Missing and Refused alike, but SetValue creates a missing file and leaves a
// refused one untouched.
enum class ReadResult { Missing, Read, Refused };

// Reads the settings file. Anything but a regular file (a FIFO, a device) is
// refused with a message instead of blocking the application on it: the file
// is opened without waiting, checked, and only then read.
ReadResult ReadFile(const ZRString& path, std::string& text) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // Only an absent file counts as Missing. Any other failure, such as denied permission, is
  // Refused, so SetValue does not replace a file it could not open.
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Refused;
  struct stat st {};
  // Checks the open descriptor rather than the path, so the file tested is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    korvel::host::ShowMessageBox("The settings file '" + std::string(path.c_str()) + "' is not a regular file; the settings are not read.",
                                 "Korvel", korvel::host::MB_OK | korvel::host::MB_ICONWARNING);
    return ReadResult::Refused;
  }
  char buffer[4096];
  // A settings file is small; anything beyond a few MB is not ours.
  while (text.size() < (size_t(16) << 20)) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

bool MakeParentDirectories(const ZRString& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string dir = path.substr(0, slash);
  // Creates the levels from the top down: "/a/b/settings.reg" makes "/a", then "/a/b". Starting at
  // 1 skips the leading slash, and levels that exist are accepted.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      std::string part = dir.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

ZRRegistry::ZRRegistry(int rootIndex, const ZRString& subKey) {
  m_write = true;
  // Must come before Open, since it resets the root, subkey and path. It also counts the instance
  // whatever the root index, matching the destructor's decrement.
  OpenVendorKeys();
  Open(rootIndex, subKey);
}

ZRRegistry::~ZRRegistry() {
  m_keyPath.Empty();
  if (--g_instances == 0) {
    // The last instance closes the vendor keys; the next first use opens them again.
    g_vendorKeys[0].Empty();
    g_vendorKeys[1].Empty();
  }
}

void ZRRegistry::OpenVendorKeys() {
  m_root = kLocalMachine;
  m_subKey.Empty();
  m_keyPath.Empty();
  if (g_instances == 0) {
    g_vendorKeys[0] = GetRootKeyName(kCurrentUser) + "\\" + VendorKeyName();
    g_vendorKeys[1] = GetRootKeyName(kLocalMachine) + "\\" + VendorKeyName();
    ++g_vendorOpens;
  }
  ++g_instances;
}

ZRString ZRRegistry::GetRootKeyName(int rootIndex) {
  switch (rootIndex) {
    case kUsers: return "HKEY_USERS";
    case kCurrentUser: return "HKEY_CURRENT_USER";
    case kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kClassesRoot: return "HKEY_CLASSES_ROOT";
    case kVendorUser: return ZRString("HKEY_CURRENT_USER\\") + VendorKeyName();
    case kVendorMachine: return ZRString("HKEY_LOCAL_MACHINE\\") + VendorKeyName();
    default: return ZRString();
  }
}

void ZRRegistry::Open(int rootIndex, const ZRString& subKey) {
  m_keyPath.Empty();
  m_root = rootIndex;
  m_subKey = subKey;
  ZRString root = GetRootKeyName(rootIndex);
  // A bad index still stays in m_root, but the empty path makes IsOpen answer false.
  if (root.empty()) return;
  ZRString sub = subKey;
  sub.TrimLeft('\\');
  sub.TrimRight('\\');
  // Root kCurrentUser with "\Software\X\" gives "HKEY_CURRENT_USER\Software\X".
  m_keyPath = sub.empty() ? root : root + "\\" + sub;
}

bool ZRRegistry::GetValue(const char* valueName, ZRString& target) const {
  // Emptied first, so every failure below leaves an empty text.
  target.Empty();
  if (!IsOpen() || !valueName) return false;
  std::string text;
  if (ReadFile(GetSettingsFile(), text) != ReadResult::Read) return false;
  KeyValues keys = ParseSettings(text);
  auto key = keys.find(Upper(m_keyPath));
  if (key == keys.end()) return false;
  auto value = key->second.find(Upper(valueName));
  if (value == key->second.end()) return false;
  target = value->second;
  return true;
}

bool ZRRegistry::SetValue(const char* valueName, const ZRString& value) {
  if (!IsOpen() || !valueName || !m_write) return false;
  const ZRString path = GetSettingsFile();
  if (path.empty()) return false;
  std::string text;
  // Never replaced: a settings path that is no regular file stays as it is.
  if (ReadFile(path, text) == ReadResult::Refused) return false;
  // A missing file gives an empty text and so an empty map, and the first write creates the file.
  KeyValues keys = ParseSettings(text);
  // WriteSettings would leave such a key out, and the call would report success with nothing
  // stored.
  if (m_keyPath.find_first_of("\r\n") != std::string::npos) return false;
  keys[Upper(m_keyPath)][Upper(valueName)] = value;
  // The file is rebuilt from the map alone, so comment lines and lines the parser skipped are not
  // carried over.
  const std::string out = WriteSettings(keys);
  if (!MakeParentDirectories(path)) return false;
  // Placed beside the target, because rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());  // mode 0600, a fresh name
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // A write may take fewer bytes than asked, so the loop continues from the count done.
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the settings
  // name on an incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  // After any failure the previous settings file is still in place, and only the temporary one is
  // removed.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

int ZRRegistry::GetInstanceCount() { return g_instances; }
int ZRRegistry::GetVendorOpenCount() { return g_vendorOpens; }

void ZRRegistry::SetSettingsFile(const ZRString& path) { SettingsOverride() = path; }

ZRString ZRRegistry::GetSettingsFile() {
  if (!SettingsOverride().empty()) return SettingsOverride();
  const char* file = std::getenv("KORVEL_SETTINGS");
  if (file && file[0] != '\0') return file;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative directory is passed over, here and for HOME, so these defaults do not depend on the
  // working directory.
  if (config && config[0] == '/') return ZRString(config) + "/korvel/settings.reg";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return ZRString(home) + "/.config/korvel/settings.reg";
  // With no path, SetValue answers false, and GetValue finds no file to open.
  return ZRString();
}

ZRRegistry::KeyValues ZRRegistry::ParseSettings(const std::string& text) {
  KeyValues keys;
  // Points into keys; it stays valid as more keys are added, because map nodes do not move.
  std::map<ZRString, ZRString>* current = nullptr;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::string first;
    std::string second;
    size_t stop;
    if (line[0] == '[') {
      // Key lines hold the key as it stands (it is full of backslashes) and
      // must close with ']'.
      if (line.size() < 3 || line.back() != ']') {
        current = nullptr;  // the values under a broken key line belong to no key
        continue;
      }
      // A repeated key line returns to the same map, so its values are merged and the later of two
      // equal names wins.
      current = &keys[Upper(ZRString(line.substr(1, line.size() - 2)))];
      continue;
    }
    if (!current) continue;
    // A line without a bare '=' is no entry and is skipped.
    if (!UnescapeRegistry(line, 0, '=', first, stop) || stop == std::string::npos) continue;
    // Stop 0 keeps further '=' characters in the value: "a=b=c" gives the name "A" and the value
    // "b=c".
    if (!UnescapeRegistry(line, stop + 1, 0, second, stop)) continue;
    (*current)[Upper(first)] = second;
  }
  return keys;
}

std::string ZRRegistry::WriteSettings(const KeyValues& keys) {
  std::string out;
  for (const auto& [key, values] : keys) {
    // A key with a line break cannot be written; no registry key holds one.
    if (key.find_first_of("\r\n") != std::string::npos) continue;
    // Not escaped, because ParseSettings takes everything between the first and the last bracket
    // as it stands.
    out += "[" + key + "]\n";
    for (const auto& [name, value] : values) out += EscapeRegistry(name) + "=" + EscapeRegistry(value) + "\n";
  }
  return out;
}
