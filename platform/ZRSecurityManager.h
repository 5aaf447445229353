#pragma once
// The security manager stand-in: business objects tell it when they are
// deleted (with their database). It keeps the ids it was told, in order, so
// that the host and tests can see them.

#include <vector>

#include "platform/ZRObjIdUtil.h"

class ZRBO;
class ZRDatabase;

class ZRSecurityManager {
 public:
  void OnBODeleted(ZRBO* bo, ZRDatabase* db);
  const std::vector<ZRPObjId>& GetDeletedIds() const { return m_deleted; }
  void Clear() { m_deleted.clear(); }

 private:
  std::vector<ZRPObjId> m_deleted;
};

extern ZRSecurityManager theSecurityManager;
