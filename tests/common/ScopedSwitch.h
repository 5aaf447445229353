#pragma once
// Turns an installation switch on or off for one scope and puts back what it
// was on every path, so one test's switch never leaks into the next.

#include "platform/ZRApp.h"

namespace korvel::test {

class ScopedSwitch {
 public:
  ScopedSwitch(const char* name, bool on) : m_name(name), m_was(theConfiguration.IsOn(name)) {
    theConfiguration.Set(name, on);
  }
  ~ScopedSwitch() { theConfiguration.Set(m_name, m_was); }
  ScopedSwitch(const ScopedSwitch&) = delete;
  ScopedSwitch& operator=(const ScopedSwitch&) = delete;

 private:
  const char* m_name;
  bool m_was;
};

}  // namespace korvel::test
