/*
 * Appends each deleted object's id to one global list, ignoring null arguments.
 */
#include "platform/ZRSecurityManager.h"

#include "platform/ZRBO.h"

ZRSecurityManager theSecurityManager;

void ZRSecurityManager::OnBODeleted(ZRBO* bo, ZRDatabase* db) {
  if (!bo || !db) return;
  m_deleted.push_back(bo->GetObjId());
}
