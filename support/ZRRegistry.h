#pragma once
// Settings of the application by key and value name, kept in a small per-user
// settings file in place of a system registry. Keys are texts such as
// "HKEY_CURRENT_USER\Software\VALDERAN Software\LV-Vergleich"; names and keys
// compare without regard to ASCII case.
//
// The file: $KORVEL_SETTINGS when set, else "$XDG_CONFIG_HOME/korvel/settings.reg",
// else "$HOME/.config/korvel/settings.reg" (ZRRegistry::SetSettingsFile
// overrides all for tests). Its lines:
//   [<key>]          the key as it stands
//   <name>=<value>   with "\\", "\n", "\r", "\t", "\0", "\=", "\[" and "\]" as escapes
// Blank lines and lines starting with ';' are ignored; a line that cannot be
// read is skipped (and a broken key line hides the values below it).

#include <map>

#include "support/ZRString.h"

class ZRRegistry {
 public:
  // Root indexes.
  enum Root {
    kUsers = 0,
    kCurrentUser = 1,
    kLocalMachine = 2,
    kClassesRoot = 3,
    kVendorUser = 4,     // "Software\VALDERAN Software" under the current user
    kVendorMachine = 5,  // the same under the local machine
  };

  ZRRegistry(int rootIndex, const ZRString& subKey);
  virtual ~ZRRegistry();
  ZRRegistry(const ZRRegistry&) = delete;
  ZRRegistry& operator=(const ZRRegistry&) = delete;

  // Remembers the key; a bad root index leaves the object without key, and
  // every GetValue then answers false.
  void Open(int rootIndex, const ZRString& subKey);
  // The value's text into target and true; false and the empty text when the
  // key or the value is missing.
  bool GetValue(const char* valueName, ZRString& target) const;
  // Writes the value into the settings file (created with mode 0600 when
  // missing; replaced atomically). False when it cannot be written.
  bool SetValue(const char* valueName, const ZRString& value);

  bool IsOpen() const { return !m_keyPath.empty(); }
  const ZRString& GetKeyPath() const { return m_keyPath; }
  int GetRootIndex() const { return m_root; }
  const ZRString& GetSubKey() const { return m_subKey; }

  // The full text of a root key by index, or the empty text.
  static ZRString GetRootKeyName(int rootIndex);
  static const char* VendorKeyName() { return "Software\\VALDERAN Software"; }
  static int GetInstanceCount();
  // How often the vendor keys were opened (by a first instance).
  static int GetVendorOpenCount();
  // Overrides the settings file (empty: back to the environment's choice).
  static void SetSettingsFile(const ZRString& path);
  static ZRString GetSettingsFile();

  using KeyValues = std::map<ZRString, std::map<ZRString, ZRString>>;
  // Reads a settings text; keys and names are stored in upper case.
  static KeyValues ParseSettings(const std::string& text);
  static std::string WriteSettings(const KeyValues& keys);

 private:
  void OpenVendorKeys();

  int m_root = kLocalMachine;
  ZRString m_subKey;
  ZRString m_keyPath;  // the opened key, empty for none
  bool m_write = true;
};
