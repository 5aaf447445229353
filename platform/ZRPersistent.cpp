#include "platform/ZRPersistent.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRSchema.h"

ZR_IMPLEMENT_ABSTRACT(ZRPersistent, ZRModelObject, 60002)
ZR_IMPLEMENT_ABSTRACT(ZRPrjItem, ZRPersistent, 60003)

namespace {
// Few paths are registered at a time (one per class of children being
// saved), but every stored column asks: a flat list, the member part of each
// path compared first.
struct ForeignKey {
  std::string path;
  std::size_t memberLength;  // the path up to its last '.'
  ZRPObjId id;
};
// Both lists are initialised at compile time: every stored column asks, so
// their road carries no guard of a function-local static.
constinit std::vector<ForeignKey> g_foreignKeys;
// The distinct member parts of the registered paths (usually one): most
// columns are no registered member and are told so by one comparison.
constinit std::vector<std::string> g_registeredMembers;
std::vector<ForeignKey>& ForeignKeys() { return g_foreignKeys; }
std::vector<std::string>& RegisteredMembers() { return g_registeredMembers; }

using korvel::platform::KeptMemberAnswer;
using korvel::platform::MemberAnswer;
using korvel::platform::MemberAnswerPair;

void CollectMembers() {
  std::vector<std::string> members;
  for (const ForeignKey& k : ForeignKeys()) {
    std::string member = k.path.substr(0, k.memberLength);
    if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(std::move(member));
  }
  if (members == RegisteredMembers()) return;
  RegisteredMembers().swap(members);
  ++korvel::platform::g_memberGeneration;  // every remembered answer is void
}

bool AmongRegisteredMembers(const char* member) {
  const char* b = member;
  for (const std::string& m : RegisteredMembers()) {
    // Most members asked for are no registered one: they differ from each
    // within a few characters, compared without a call.
    const char* a = m.c_str();
    const char* c = b;
    while (*a == *c) {
      if (!*a) return true;
      ++a;
      ++c;
    }
  }
  return false;
}

// The common answer, told without a call: a literal remembered as no
// registered member under the current registrations.
inline bool KnownUnregistered(const char* member) {
  const MemberAnswer* kept = KeptMemberAnswer(member);
  return kept && !kept->registered;
}

// Whether the member is a registered one: remembered for literals, in the
// slot of the pair that holds the literal, else in a free or void one, else
// in place of the one kept longer.
[[gnu::noinline]] bool KnownMember(const char* member) {
  if (const MemberAnswer* kept = KeptMemberAnswer(member)) return kept->registered;
  const unsigned generation = korvel::platform::g_memberGeneration;
  const bool registered = AmongRegisteredMembers(member);
  MemberAnswer* pair = MemberAnswerPair(member);
  MemberAnswer* slot = nullptr;
  for (int way = 0; way < 2 && !slot; ++way)
    if (pair[way].member == member) slot = pair + way;
  for (int way = 0; way < 2 && !slot; ++way)
    if (!pair[way].member || pair[way].generation != generation) slot = pair + way;
  if (!slot || slot->member != member) {
    if (!korvel::platform::IsImmutableText(member)) return registered;
    if (!slot) {
      pair[0] = pair[1];
      slot = pair + 1;
    }
  }
  *slot = {member, generation, registered};
  return registered;
}
ForeignKey* FindPath(const char* path) {
  for (ForeignKey& k : ForeignKeys())
    if (k.path == path) return &k;
  return nullptr;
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
  if (m_state & ZRP_KEPTCELLS) ZRDataExchange::ForgetKeptCells(this);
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
  if (ForeignKeys().empty() || !path) return false;
  const ForeignKey* k = FindPath(path);
  if (!k) return false;
  id = k->id;
  return true;
}

void ZRPersistent::SetForeignKeyValue(const ZRString& path, const ZRPObjId& id) {
  if (ForeignKey* k = FindPath(path.c_str())) {
    k->id = id;
    return;
  }
  const std::size_t dot = path.rfind('.');
  ForeignKeys().push_back(ForeignKey{path, dot == std::string::npos ? path.size() : dot, id});
  CollectMembers();
}

void ZRPersistent::RemoveForeignKeyValue(const ZRString& path) {
  auto& v = ForeignKeys();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->path == path) {
      v.erase(it);
      CollectMembers();
      return;
    }
}

namespace {

// The registered id of a member some path names, for the class.
[[gnu::noinline]] bool FindForClass(const char* member, const char* className, ZRPObjId& id) {
  if (!KnownMember(member)) return false;
  for (const ForeignKey& k : ForeignKeys()) {
    // The path is "<member>.<class name>"; class names hold no '.'.
    const char* p = k.path.c_str();
    if (std::strncmp(p, member, k.memberLength) != 0 || member[k.memberLength] != '\0') continue;
    if (k.memberLength < k.path.size() && std::strcmp(p + k.memberLength + 1, className) == 0) {
      id = k.id;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ZRPersistent::FindForeignKeyValue(const char* member, const char* className, ZRPObjId& id) {
  if (ForeignKeys().empty() || !member || !className || KnownUnregistered(member)) return false;
  return FindForClass(member, className, id);
}

namespace korvel::platform {
// The answers start void: no slot names a member under the first generation.
constinit MemberAnswer g_memberAnswers[2 * kMemberAnswerPairs] = {};
constinit unsigned g_memberGeneration = 1;

bool AskRegisteredMember(const char* member) {
  // With no id registered every member is none (and nothing is kept).
  return member && !ForeignKeys().empty() && KnownMember(member);
}
}  // namespace korvel::platform

bool ZRPersistent::HasForeignKeyValues() { return !ForeignKeys().empty(); }
