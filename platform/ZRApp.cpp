/*
 * Keeps the host's profile numbers and installation switches in memory, where looking up an unset
 * entry adds nothing to the maps.
 */
#include "platform/ZRApp.h"

#include "KorvelVersion.h"

namespace {
ZROrvexApp g_app;
}  // namespace
ZROrvexApp* theAppPtr = &g_app;

ZRConfiguration theConfiguration;

ZRString ZRConfiguration::GetORVEXVersion() const {
  return m_version.IsEmpty() ? ZRString(KORVEL_VERSION_STRING) : m_version;
}

int ZROrvexApp::GetProfileInt(const ZRString& section, const ZRString& key, int defaultValue) const {
  // The newline keeps section and key apart: "A" with "BC" and "AB" with "C" give different map
  // keys.
  auto it = m_profile.find(section + "\n" + key);
  return it == m_profile.end() ? defaultValue : it->second;
}

void ZROrvexApp::SetProfileInt(const ZRString& section, const ZRString& key, int value) {
  m_profile[section + "\n" + key] = value;
}

bool ZRConfiguration::IsOn(const ZRString& name) const {
  auto it = m_switches.find(name);
  return it != m_switches.end() && it->second;
}

void ZRConfiguration::Set(const ZRString& name, bool on) {
  m_switches[name] = on;
  ++m_stamp;
}

