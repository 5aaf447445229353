/*
 * Answers version queries from values fixed at build time, without reading the file that is asked
 * about. Load accepts only a path that leads to this library or to the running program, and then
 * fills a map. GetStringValue looks names up in that map, so it finds nothing until a Load has
 * succeeded.
 */
#include "support/ZRFileVersionInfo.h"

#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>

#include "KorvelVersion.h"

namespace {

// German, Windows-1252: the translation the application's files carry.
constexpr unsigned long kLanguage = 0x0407;
constexpr unsigned long kCodePage = 0x04E4;

// Device and inode are compared, so a relative path or a symbolic link still matches; a path that
// stat cannot reach matches nothing.
bool SameFile(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

ZRString ZRFileVersionInfo::GetLibraryPath() {
  Dl_info info{};
  // The loader is asked which object contains this function's own address.
  if (::dladdr(reinterpret_cast<void*>(&ZRFileVersionInfo::GetLibraryPath), &info) == 0 || !info.dli_fname) {
    return ZRString();
  }
  return ZRString(info.dli_fname);
}

int ZRFileVersionInfo::Load(const char* fileName) {
  m_fileName.Empty();
  m_prefix.Empty();
  m_block.clear();
  if (!fileName || fileName[0] == '\0') return 0;
  const ZRString library = GetLibraryPath();
  const bool ours = (!library.empty() && SameFile(fileName, library.c_str())) || SameFile(fileName, "/proc/self/exe");
  if (!ours) return 0;

  char prefix[64];
  // Eight hex digits, language in the upper half: 0x0407 and 0x04E4 give
  // "\StringFileInfo\040704e4\".
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%08lx\\", (kLanguage << 16) | kCodePage);
  m_prefix = prefix;
  const struct {
    const char* name;
    const char* value;
  } values[] = {
      {"CompanyName", "VALDERAN Software"},
      {"FileDescription", "Korvel bill-of-quantities library"},
      {"FileVersion", KORVEL_VERSION_STRING},
      {"InternalName", "korvel"},
      {"OriginalFilename", "libkorvel.so"},
      {"ProductName", "Korvel"},
      {"ProductVersion", KORVEL_VERSION_STRING},
      {"SpecialBuild", KORVEL_GIT_REVISION},
  };
  for (const auto& v : values) m_block[m_prefix + v.name] = v.value;
  m_fileName = fileName;
  return 1;
}

ZRString ZRFileVersionInfo::GetStringValue(const char* valueName) const {
  if (!valueName || m_block.empty()) return ZRString();
  auto it = m_block.find(m_prefix + valueName);
  return it == m_block.end() ? ZRString() : it->second;
}
