#include "platform/ZRApp.h"

namespace {
ZROrvexApp g_app;
}  // namespace
ZROrvexApp* theAppPtr = &g_app;

ZRConfiguration theConfiguration;
ZRDocFactory theDocFactory;

int ZROrvexApp::GetProfileInt(const ZRString& section, const ZRString& key, int defaultValue) const {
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

void ZRConfiguration::Set(const ZRString& name, bool on) { m_switches[name] = on; }

const void* ZRDocFactory::GetMenuCmdTemplate(unsigned id) const {
  auto it = m_templates.find(id);
  return it == m_templates.end() ? nullptr : &it->second;
}

void ZRDocFactory::SetMenuCmdTemplate(unsigned id, bool offered) {
  if (offered)
    m_templates[id] = id;
  else
    m_templates.erase(id);
}
