#include "platform/ZRPersistent.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/ZRDatabase.h"

ZR_IMPLEMENT_ABSTRACT(ZRPersistent, ZRModelObject, 60002)
ZR_IMPLEMENT_ABSTRACT(ZRPrjItem, ZRPersistent, 60003)

namespace {
std::map<std::string, ZRPObjId>& ForeignKeys() {
  static std::map<std::string, ZRPObjId> m;
  return m;
}
}  // namespace

ZRPersistent::ZRPersistent() : m_objId(korvel::pid::Null()) {}

ZRPersistent::ZRPersistent(const ZRPersistent& other)
    : ZRModelObject(other), m_objId(korvel::pid::Null()), m_dbIdx(other.m_dbIdx),
      m_state(other.m_state & ZRP_NOPREPARE) {}  // a copy is the caller's own object

ZRPersistent& ZRPersistent::operator=(const ZRPersistent& other) {
  // Identity (id, database, stored state) stays with the object.
  if (this != &other) ZRModelObject::operator=(other);
  return *this;
}

ZRPersistent::~ZRPersistent() {
  if (ZRDatabase* db = GetDatabase()) db->UnregisterObject(this);
}

void ZRPersistent::SetObjId(const ZRPObjId& id) {
  if (korvel::pid::Equal(id, m_objId)) return;
  ZRDatabase* db = GetDatabase();
  if (db) db->UnregisterObject(this);
  m_objId = id;
  if (db) db->RegisterObject(this);
}

void ZRPersistent::SetDbIdx(int idx) {
  if (idx == m_dbIdx) return;
  if (ZRDatabase* db = GetDatabase()) db->UnregisterObject(this);
  m_dbIdx = idx;
  if (ZRDatabase* db = GetDatabase()) db->RegisterObject(this);
}

ZRDatabase* ZRPersistent::GetDatabase() const { return theDatabaseManager.SafeGetDatabase(m_dbIdx); }

void ZRPersistent::SetModified(int modified) { SetStateBits(ZRP_MODIFIED, (modified & 1) != 0); }

void ZRPersistent::SetDeleted(int deleted) { SetStateBits(ZRP_DELETED, deleted != 0); }

int ZRPersistent::GetPermission() const {
  ZRDatabase* db = GetDatabase();
  if (!db || !IsStored()) return 2;
  long long owner = db->GetLiveLockOwner(m_objId);
  return owner == 0 || owner == db->GetSession() ? 2 : 1;
}

int ZRPersistent::IsModifyAllowed(int) { return GetPermission() == 2 ? 1 : 0; }

int ZRPersistent::Lock(ZRString* reason, void*, int, int) {
  ZRDatabase* db = GetDatabase();
  if (!db) return 1;  // an object of no database is this session's alone
  return db->LockObject(this, reason);
}

int ZRPersistent::Unlock() {
  ZRDatabase* db = GetDatabase();
  return db ? db->UnlockObject(this) : 1;
}

bool ZRPersistent::IsLockedByMe() const {
  ZRDatabase* db = GetDatabase();
  return db && db->GetSession() != 0 && db->GetLockOwner(m_objId) == db->GetSession();
}

void ZRPersistent::DoDataExchange(ZRDataExchange&) {}

bool ZRPersistent::GetForeignKeyValue2(const char* path, ZRPObjId& id) {
  auto& m = ForeignKeys();
  if (m.empty() || !path) return false;
  auto it = m.find(path);
  if (it == m.end()) return false;
  id = it->second;
  return true;
}

void ZRPersistent::SetForeignKeyValue(const ZRString& path, const ZRPObjId& id) { ForeignKeys()[path] = id; }

void ZRPersistent::RemoveForeignKeyValue(const ZRString& path) { ForeignKeys().erase(path); }

bool ZRPersistent::FindForeignKeyValue(const char* member, const char* className, ZRPObjId& id) {
  auto& m = ForeignKeys();
  if (m.empty() || !member || !className) return false;
  const std::size_t ml = std::strlen(member);
  for (auto& [path, value] : m) {
    // Few paths are registered at a time: compare in place.
    if (path.size() > ml && path[ml] == '.' && path.compare(0, ml, member) == 0 &&
        path.compare(ml + 1, std::string::npos, className) == 0) {
      id = value;
      return true;
    }
  }
  return false;
}

bool ZRPersistent::HasForeignKeyValues() { return !ForeignKeys().empty(); }
