#pragma once
// Runs a function when the scope is left (also by an exception): the LV's
// temporary switches are put back this way.

#include <utility>

namespace korvel {

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : m_f(std::move(f)) {}
  ~ScopeExit() {
    if (m_active) m_f();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void Dismiss() { m_active = false; }

 private:
  F m_f;
  bool m_active = true;
};

}  // namespace korvel
