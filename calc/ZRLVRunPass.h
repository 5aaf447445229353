#pragma once
// The pass of a full calculation run (ZRLV::MustRecalc) that is open now.
//
// A getter a run asks many times per position may keep its answer for the
// length of the pass that asked it, under the pass's number: a number names
// one pass only, and none is current outside a pass. A pass nested in another
// gets a number of its own, and the outer one continues under a new number
// when it ends, so nothing kept in either carries over.

#include <cstdint>

namespace korvel::runpass {

namespace detail {
inline std::uint64_t g_current = 0;
inline std::uint64_t g_last = 0;
inline const void* g_scope = nullptr;
}  // namespace detail

// The number of the open pass, 0 when none is open.
inline std::uint64_t Current() { return detail::g_current; }
// The run scope (ZRLVCalculations::RunScope) the open pass holds, null when none.
inline const void* Scope() { return detail::g_scope; }

// Opens a pass for the run scope given, until it goes.
class Open {
 public:
  explicit Open(const void* scope) : m_outer(detail::g_current), m_outerScope(detail::g_scope) {
    detail::g_current = ++detail::g_last;
    detail::g_scope = scope;
  }
  ~Open() {
    detail::g_current = m_outer ? ++detail::g_last : 0;
    detail::g_scope = m_outerScope;
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;

 private:
  std::uint64_t m_outer;
  const void* m_outerScope;
};

}  // namespace korvel::runpass
