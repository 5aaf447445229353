/*
 * Answers whether a caller may change a persistent object: an installed script decides if there is
 * one, otherwise the object's own lock call does.
 */
#include "platform/ZRLockAsk.h"

#include <utility>

#include "platform/ZRPersistent.h"

namespace {
ZRLockAsk::Script& LockAskScript() {
  static ZRLockAsk::Script script;
  return script;
}
}  // namespace

void ZRLockAsk::SetScript(Script script) { LockAskScript() = std::move(script); }

int ZRLockAsk::Query(int kind, ZRPersistent* object, void*) {
  if (!object) return 0;
  if (const Script& script = LockAskScript()) return script(kind, object) == 1 ? 1 : 0;
  return object->Lock(nullptr, nullptr, 0, 0) != 0 ? 1 : 0;
}
