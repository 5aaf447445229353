#pragma once
// Version information of a file. There are no version resources here: the
// library's own shared object and the running program carry the version of
// this build (KorvelVersion.h); every other file has none.

#include <map>

#include "support/ZRString.h"

class ZRFileVersionInfo {
 public:
  ZRFileVersionInfo() = default;
  virtual ~ZRFileVersionInfo() = default;

  // 1 when the file carries version information (then kept as the loaded
  // file), 0 otherwise; an earlier load is forgotten in every case.
  int Load(const char* fileName);

  // The value of the name, or the empty text when it is missing or nothing is loaded.
  ZRString GetStringValue(const char* valueName) const;
  ZRString GetFileVersion() const { return GetStringValue("FileVersion"); }
  ZRString GetProductVersion() const { return GetStringValue("ProductVersion"); }

  const ZRString& GetFileName() const { return m_fileName; }
  // "\StringFileInfo\<language and code page>\" of the loaded block, else empty.
  const ZRString& GetTranslationPrefix() const { return m_prefix; }

  // The path of this library's own file (empty when it cannot be found).
  static ZRString GetLibraryPath();

 private:
  ZRString m_fileName;
  ZRString m_prefix;
  std::map<ZRString, ZRString> m_block;  // the version block, keyed by prefix + name
};
