#pragma once
// Asking for the lock of a persistent object before a run changes it. The
// default answer takes the object's lock for this session (1 when held, 0
// when another session holds it); the host (or a test) may answer instead
// through a script, e.g. after asking the user.

#include <functional>

class ZRPersistent;

class ZRLockAsk {
 public:
  explicit ZRLockAsk(int mode = 1) : m_mode(mode) {}
  // 1 lets the caller go on; any other answer means the object stays untouched.
  int Query(int kind, ZRPersistent* object, void* list = nullptr);
  int GetMode() const { return m_mode; }

  using Script = std::function<int(int kind, ZRPersistent* object)>;
  // Replaces the default answer (an empty script restores it).
  static void SetScript(Script script);

 private:
  int m_mode;
};
