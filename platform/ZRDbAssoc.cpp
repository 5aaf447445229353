#include "platform/ZRDbAssoc.h"
#include "platform/ZRNumberCodec.h"

#include "platform/ZRDatabase.h"

// --- ZRObjectPool ----------------------------------------------------------------

ZRPersistent* ZRObjectPool::LookUp(const ZRPObjId& id) const {
  if (korvel::pid::IsNull(id)) return nullptr;
  for (ZRPersistent* p : m_members)
    if (p && korvel::pid::Equal(p->GetObjId(), id)) return p;
  return nullptr;
}

bool ZRObjectPool::Contains(const ZRPersistent* object) const {
  if (!object) return false;
  const std::size_t count = static_cast<std::size_t>(GetCount());
  if (count <= kLinearLimit) return std::find(m_members.begin(), m_members.end(), object) != m_members.end();
  if (m_set.size() != count) {
    m_set.clear();
    m_set.Reserve(count);
    for (const ZRPersistent* p : m_members)
      if (p) m_set.insert(p);
  }
  return m_set.count(object) != 0;
}

bool ZRObjectPool::Add(ZRPersistent* object, ZRDbAssocBaseDesc*) {
  // One in-memory object per id and database: the pointer stands for the id.
  if (!object || Contains(object)) return false;
  m_members.push_back(object);
  if (m_indexed || !m_set.empty()) m_set.insert(object);
  if (m_placed) m_places.emplace(object, m_members.size() - 1);
  return true;
}

void ZRObjectPool::ReserveForAdding(std::size_t more) {
  const std::size_t total = static_cast<std::size_t>(GetCount()) + more;
  m_members.reserve(m_members.size() + more);
  if (m_placed) m_places.reserve(total);
  if (total <= kLinearLimit) return;
  // Indexed from now on, with room for every member to come: the index
  // does not grow step by step while they are added.
  if (m_set.size() != static_cast<std::size_t>(GetCount())) {
    m_set.clear();
    m_set.Reserve(total);
    for (const ZRPersistent* p : m_members)
      if (p) m_set.insert(p);
  } else {
    m_set.Reserve(total);
  }
  m_indexed = true;
}

void ZRObjectPool::AddLoaded(ZRPersistent* object) {
  m_members.push_back(object);
  if (m_placed) m_places.emplace(object, m_members.size() - 1);
  m_set.clear();  // indexed again on the next look-up
  m_indexed = false;
}

void ZRObjectPool::MakePlaces() {
  m_places.clear();
  m_places.reserve(m_members.size());
  for (std::size_t i = 0; i < m_members.size(); ++i)
    if (m_members[i]) m_places.emplace(m_members[i], i);
  m_placed = true;
}

void ZRObjectPool::CloseHoles() const {
  std::size_t to = 0;
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    ZRPersistent* p = m_members[i];
    if (!p) continue;
    if (m_placed && to != i) m_places[p] = to;
    m_members[to++] = p;
  }
  m_members.resize(to);
  m_holes = 0;
}

bool ZRObjectPool::Remove(ZRPersistent* object) {
  if (!object) return false;
  if (!m_placed && m_members.size() <= kSearchLimit) {
    // Searched from the back: what leaves a small pool is most often what
    // came last (a node made and dropped again).
    auto it = std::find(m_members.rbegin(), m_members.rend(), object);
    if (it == m_members.rend()) return false;
    m_members.erase(std::next(it).base());
    m_set.erase(object);
    return true;
  }
  if (!m_placed) MakePlaces();
  auto at = m_places.find(object);
  if (at == m_places.end()) return false;
  m_members[at->second] = nullptr;
  m_places.erase(at);
  ++m_holes;
  m_set.erase(object);
  // Many holes are closed at once, so the list never grows much past its members.
  if (m_holes > kSearchLimit && m_holes * 2 > m_members.size()) CloseHoles();
  return true;
}

// --- ZRTrashList -----------------------------------------------------------------

bool ZRTrashList::Put(ZRPersistent* object) {
  if (!object || !m_places.emplace(object, m_items.size()).second) return false;
  m_items.push_back(object);
  return true;
}

bool ZRTrashList::Take(const ZRPersistent* object) {
  auto at = m_places.find(object);
  if (at == m_places.end()) return false;
  m_items[at->second] = nullptr;
  m_places.erase(at);
  ++m_holes;
  if (m_holes > 64 && m_holes * 2 > m_items.size()) CloseHoles();
  return true;
}

const std::vector<ZRPersistent*>& ZRTrashList::Items() const {
  if (m_holes) CloseHoles();
  return m_items;
}

void ZRTrashList::CloseHoles() const {
  std::size_t to = 0;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    ZRPersistent* p = m_items[i];
    if (!p) continue;
    if (to != i) m_places[p] = to;
    m_items[to++] = p;
  }
  m_items.resize(to);
  m_holes = 0;
}

// --- ZRDbAssocBaseDesc -------------------------------------------------------------

ZRDbAssocBaseDesc* ZRDbAssocBaseDesc::CreateAssocDesc(int kind, ZRPersistent*) {
  return new ZRDbAssocBaseDesc(kind);
}

ZRDbAssocBaseDesc::~ZRDbAssocBaseDesc() {
  // The description was the holder of its objects: let them go.
  if (m_object && !m_backRef) m_object->Delete();
  if (ZRObjectPool* pool = GetPool()) {
    std::vector<ZRPersistent*> members = pool->Members();
    delete pool;
    for (ZRPersistent* p : members) p->Delete();
  }
  if (m_extra) {
    std::vector<ZRPersistent*> trash = m_extra->trash.Items();
    for (ZRPersistent* p : trash) p->Delete();
  }
}

const std::string& ZRDbAssocBaseDesc::ChildClass() const {
  static const std::string none;
  return m_extra ? m_extra->childClass : none;
}

const std::string& ZRDbAssocBaseDesc::FkMember() const {
  static const std::string none;
  return m_extra ? m_extra->fkMember : none;
}

void ZRDbAssocBaseDesc::SetKeys(const char* childClass, const char* fkMember) {
  SetPart& part = Extra();
  part.childClass = childClass ? childClass : "";
  part.fkMember = fkMember ? fkMember : "";
}

bool ZRDbAssocBaseDesc::TakeFromTrash(const ZRPersistent* object) {
  return m_extra && m_extra->trash.Take(object);
}

void ZRDbAssocBaseDesc::SetPool(ZRObjectPool* pool) {
  ZRObjectPool* old = GetPool();
  if (pool == old) return;
  if (old) {
    std::vector<ZRPersistent*> members = old->Members();
    delete old;
    for (ZRPersistent* p : members) p->Delete();
  }
  Extra().pool = pool;
}

void ZRDbAssocBaseDesc::RemoveObject(ZRPersistent* object) {
  ZRObjectPool* pool = GetPool();
  if (!object || !pool || !pool->Remove(object)) return;
  if (m_extra) m_extra->added.erase(object);
  // An owned child keeps its hold in the trash until the save (one that
  // waits there already holds one).
  if (!IsAggregation() || !Extra().trash.Put(object)) object->Delete();
}

void ZRDbAssocBaseDesc::GetAll(std::vector<ZRPersistent*>& out) const {
  if (const ZRObjectPool* pool = GetPool()) out.insert(out.end(), pool->Members().begin(), pool->Members().end());
}

void ZRDbAssocBaseDesc::ReleaseFromTrash(ZRPersistent* object) {
  if (TakeFromTrash(object)) object->Delete();
}

// --- ZRDbAssocBase --------------------------------------------------------------------

ZRDbAssocBase::ZRDbAssocBase(const ZRDbAssocBase& other)
    : m_desc(other.m_desc), m_ownerWord(other.m_ownerWord), m_objId(other.m_objId), m_classId(other.m_classId),
      m_dbIdx(other.m_dbIdx) {
  if (m_desc) m_desc->IncrRefCounter();
}

ZRDbAssocBase& ZRDbAssocBase::operator=(const ZRDbAssocBase& other) {
  if (this == &other || m_desc == other.m_desc) return *this;
  ReleaseDescription();
  m_desc = other.m_desc;
  if (m_desc) m_desc->IncrRefCounter();
  m_objId = other.m_objId;
  m_dbIdx = other.m_dbIdx;
  m_classId = other.m_classId;
  return *this;
}

ZRDbAssocBase::~ZRDbAssocBase() { ReleaseDescription(); }

void ZRDbAssocBase::ReleaseDescription() {
  if (!m_desc) return;
  m_desc->DecrRefCounter();
  if (m_desc->RefCounter() <= 0) delete m_desc;
  m_desc = nullptr;
}

ZRDbAssocBaseDesc* ZRDbAssocBase::CreateDescription() {
  ZRDbAssocBaseDesc* d = ZRDbAssocBaseDesc::CreateAssocDesc(ZRDbAssocBaseDesc::SINGLE_ASSOC, GetOwner());
  d->SetAsBackRef(IsBackRef());
  return d;
}

ZRDbAssocBaseDesc* ZRDbAssocBase::Description() {
  if (!m_desc) m_desc = CreateDescription();
  return m_desc;
}

void ZRDbAssocBase::DbAssign(ZRPersistent* owner, ZRPersistent* child) {
  if (!owner || !child) return;
  if (child->GetDbIdx() < 0 && owner->GetDbIdx() >= 0) child->SetDbIdx(owner->GetDbIdx());
}

int ZRDbAssocBase::Load() {
  ZRDbAssocBaseDesc* d = Description();
  ZRPersistent* owner = GetOwner();
  int idx = m_dbIdx >= 0 ? m_dbIdx : (owner ? owner->GetDbIdx() : -1);
  ZRDatabase* db = theDatabaseManager.SafeGetDatabase(idx);
  if (!d->IsSet()) {
    if (!db || !korvel::pid::IsValid(m_objId)) return 0;
    ZRPersistent* p = nullptr;
    try {
      p = db->LoadObject(m_objId, GetTargetClass());
    } catch (const ZRDbException& e) {
      // A fault of the file itself (a read that failed, an interruption)
      // fails what asked for the object: read as "no such row", a load
      // would repair on a guess (a new address, say) and a save go on
      // without what the reference names. A retry reads the row.
      if (e.GetCode() != 0) throw;
      p = nullptr;
    } catch (const ZRException&) {
      p = nullptr;  // an unloadable row answers null, never a crash
    }
    if (!p) return 0;
    d->SetObject(p);
    if (!d->IsBackRef()) p->IncrRefCounter();
    return 1;
  }
  // A set: the children whose foreign key holds the owner's id.
  auto* pool = new ZRObjectPool;
  std::vector<ZRPersistent*> children;
  if (db && korvel::pid::IsValid(m_objId) && !d->ChildClass().empty()) {
    try {
      children = db->LoadChildren(d->ChildClass().c_str(), d->FkMember().c_str(), m_objId);
    } catch (...) {
      delete pool;
      throw;
    }
  }
  const bool trash = d->HasTrash();
  pool->Reserve(children.size());
  for (ZRPersistent* c : children) {
    // A child waiting in the trash (removed, not yet saved) stays out.
    if (trash && d->InTrash(c)) continue;
    pool->AddLoaded(c);  // the database hands out each object once
    c->IncrRefCounter();
  }
  d->SetPool(pool);
  return 1;
}

ZRPersistent* ZRDbAssocBase::GetObjectLoaded() {
  // A member that was never set answers null; one loaded with a valid id gets
  // its description now (loading does not make one for every row).
  if (!m_desc && !korvel::pid::IsValid(m_objId)) return nullptr;
  Description();
  if (!m_desc->GetObject() && korvel::pid::IsValid(m_objId)) {
    if (!Load()) m_objId = korvel::pid::Null();  // do not try again
  }
  return m_desc->GetObject();
}

void ZRDbAssocBase::AssignObject(ZRPersistent* object) {
  if (!object && !m_desc) {
    // Nothing held: unsetting needs no description (most references of a
    // new or loaded object are never set).
    if (korvel::pid::IsNull(m_objId)) return;
    m_objId = korvel::pid::Null();
    m_classId = 0;
    SetModifiedMark(true);
    return;
  }
  ZRDbAssocBaseDesc* d = Description();
  // An owned child that was stored but never loaded must still go at the next save.
  if (IsAggregation() && !d->GetObject() && korvel::pid::IsValid(m_objId) && object) GetObjectLoaded();
  ZRPersistent* old = d->GetObject();
  if (old == object && (object || korvel::pid::IsNull(m_objId))) return;
  if (old == object) {
    // Unset, but an id was stored: forget it.
    m_objId = korvel::pid::Null();
    m_classId = 0;
    SetModifiedMark(true);
    return;
  }
  if (old) {
    if (IsAggregation()) {
      // The old child goes at the next save; its hold moves to the trash.
      old->SetDeleted(1);
      if (!IsBackRef() && !d->PutInTrash(old)) old->Delete();
    } else if (!IsBackRef()) {
      old->Delete();
    }
  }
  d->SetObject(object);
  SetModifiedMark(true);
  if (object) {
    if (IsAggregation()) {
      DbAssign(GetOwner(), object);
      object->SetDeleted(0);
      if (d->TakeFromTrash(object)) object->DecrRefCounter();  // taken back before a save
    }
    m_objId = object->GetObjId();
    m_dbIdx = object->GetDbIdx();
    m_classId = object->GetClassId();
    if (!IsBackRef()) object->IncrRefCounter();
  } else {
    m_objId = korvel::pid::Null();
    m_classId = 0;
  }
}

void ZRDbAssocBase::AddObject(ZRPersistent* object) {
  ZRDbAssocBaseDesc* d = Description();
  if (!d->GetPool()) {
    Load();
    if (!d->GetPool()) return;
  }
  if (!object) return;
  if (!d->GetPool()->Add(object, d)) return;
  object->IncrRefCounter();
  d->MarkAdded(object);
  if (IsAggregation()) {
    DbAssign(GetOwner(), object);
    // A child removed from another aggregate and added here lives on: the
    // other owner's save drops it from its trash without deleting it.
    object->SetDeleted(0);
    // Removed and added again before a save: it stays.
    if (d->TakeFromTrash(object)) object->DecrRefCounter();
  }
  SetModifiedMark(true);
}

void ZRDbAssocBase::RemoveObject(ZRPersistent* object) {
  ZRDbAssocBaseDesc* d = Description();
  if (!d->GetPool()) Load();
  if (!object) return;
  d->RemoveObject(object);
  SetModifiedMark(true);
}

int ZRDbAssocBase::CountObjects() {
  if (!m_desc) {
    // Never loaded: an empty pool, so that the next Add stores without loading.
    Description()->SetPool(new ZRObjectPool);
    return 0;
  }
  if (!m_desc->GetPool()) {
    if (korvel::pid::IsValid(m_objId)) Load();
    else m_desc->SetPool(new ZRObjectPool);
  }
  return m_desc->GetCount();
}

void ZRDbAssocBase::CollectObjects(std::vector<ZRPersistent*>& out, bool loadWhenNeeded) {
  if (!m_desc) return;
  if (!m_desc->GetPool() && loadWhenNeeded) Load();
  m_desc->GetAll(out);
}

const std::vector<ZRPersistent*>* ZRDbAssocBase::LoadedMembers() {
  if (!m_desc) return nullptr;
  if (!m_desc->GetPool()) Load();
  const ZRObjectPool* pool = m_desc->GetPool();
  return pool ? &pool->Members() : nullptr;
}

bool ZRDbAssocBase::IsPooled(const ZRPersistent* object) const {
  const ZRObjectPool* pool = m_desc ? m_desc->GetPool() : nullptr;
  return pool && pool->Contains(object);
}

void ZRDbAssocBase::AddAll(const std::vector<ZRPersistent*>& objects) {
  if (objects.size() > 1)
    if (ZRObjectPool* pool = m_desc ? m_desc->GetPool() : nullptr) {
      pool->ReserveForAdding(objects.size());
      m_desc->ReserveAdded(objects.size());
    }
  // The objects lie far apart and mostly out of the caches (an LV's first
  // save adds all its lines here): the one a few places ahead is asked for
  // while this one is added, which raises its hold count and reads its marks,
  // all in its first bytes.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i + kAhead < objects.size())
      if (const ZRPersistent* ahead = objects[i + kAhead]) {
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(ZRPersistent) - 1, 1);
      }
    AddObject(objects[i]);
  }
}

void ZRDbAssocBase::RestoreUnresolvedId(ZRDataExchange& dx, const ZRPObjId& read) {
  if (dx.GetCommand() != ZRDataExchange::DX_STORE || korvel::pid::IsNull(read)) return;
  if (!(m_desc && m_desc->GetObject()) && korvel::pid::IsNull(m_objId)) m_objId = read;
}

bool ZRDbAssocBase::NamesNoRow(const ZRPObjId& read) {
  if (korvel::pid::IsNull(read)) return false;
  if (!korvel::pid::IsNull(m_objId) && !korvel::pid::Equal(m_objId, read)) return false;
  return GetObjectLoaded() == nullptr;
}

void ZRDbAssocBase::HandleKeytabThis(ZRDataExchange& dx, const char* table, const char* column,
                                     const char* className, const char* memberPath, void*,
                                     ZRPersistent* owner, unsigned short ownerClassId) {
  (void)className;
  if (owner && !GetOwner()) SetOwner(owner);
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(table, column, memberPath, ZRColType::ObjId, ownerClassId);
      if (IsAggregation()) dx.DeclareKeyedSet(nullptr, nullptr, memberPath);
      break;
    case ZRDataExchange::DX_LOAD: {
      // A damaged cell is no reference: told, and the row still loads.
      ZRPObjId id;
      ZRString cell;
      if (!dx.ReadCell(table, column, id, cell))
        korvel::codec::ReportDamagedCell(dx, table, column, cell, "object id");
      // A fresh load: forget what the member held before.
      if (m_desc && (m_desc->GetObject() || !korvel::pid::Equal(id, m_objId))) {
        ReleaseDescription();
      }
      m_objId = id;
      m_dbIdx = owner ? owner->GetDbIdx() : m_dbIdx;
      SetModifiedMark(false);
      break;
    }
    case ZRDataExchange::DX_STORE: {
      ZRPObjId id;
      if (dx.GetRegisteredId(memberPath, id)) {
        dx.SetData(table, column, id);
        if (!korvel::pid::Equal(id, m_objId)) {
          m_objId = id;
          if (m_desc && m_desc->GetObject() && !korvel::pid::Equal(m_desc->GetObject()->GetObjId(), id)) {
            if (!IsBackRef() && !IsAggregation()) m_desc->GetObject()->Delete();
            m_desc->SetObject(nullptr);
          }
        }
        break;
      }
      ZRPersistent* object = m_desc ? m_desc->GetObject() : nullptr;
      if (object) {
        if (korvel::pid::IsNull(object->GetObjId())) {
          if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(object);
        }
        m_objId = object->GetObjId();
        if (IsAggregation()) dx.AddPendingChild(object);
      }
      // Replaced owned children wait in the trash: the save deletes them.
      if (m_desc && IsAggregation() && m_desc->HasTrash()) dx.AddPendingSet(this);
      dx.SetData(table, column, m_objId);
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (memberPath && dx.GetMemberName() == memberPath)
        dx.SetTabCol(table, column, memberPath, ZRColType::ObjId, ownerClassId);
      break;
    default:
      break;
  }
}

void ZRDbAssocBase::HandleKeytabFor(ZRDataExchange& dx, const char* childClass, const char* fkMember, void*,
                                    ZRPersistent* owner, const char* setMember, unsigned, unsigned, int) {
  if (owner && !GetOwner()) SetOwner(owner);
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.DeclareKeyedSet(childClass, fkMember, setMember);
      break;
    case ZRDataExchange::DX_LOAD: {
      // The owner was (re)loaded: the set loads on its next use.
      ZRDbAssocBaseDesc* d = Description();
      d->SetKeys(childClass, fkMember);
      d->SetPool(nullptr);
      m_objId = owner ? owner->GetObjId() : korvel::pid::Null();
      m_dbIdx = owner ? owner->GetDbIdx() : -1;
      break;
    }
    case ZRDataExchange::DX_STORE: {
      ZRDbAssocBaseDesc* d = Description();
      d->SetKeys(childClass, fkMember);
      if (owner) {
        m_objId = owner->GetObjId();
        m_dbIdx = owner->GetDbIdx();
      }
      dx.AddPendingSet(this);
      break;
    }
    default:
      break;
  }
}

void ZRMultipleAssocFieldBase::HandleAssocDataExchange(ZRDataExchange& dx, const char* table, const char* column,
                                                       std::vector<ZRPObjId>& ids, const char* member,
                                                       ZRPersistent*, unsigned short ownerClassId, int, int,
                                                       unsigned short) {
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(table, column, member, ZRColType::Blob, ownerClassId);
      break;
    case ZRDataExchange::DX_LOAD: {
      std::vector<std::uint8_t> bytes;
      dx.GetData(table, column, bytes);
      ids.clear();
      if (bytes.size() % 10 != 0) {
        // Read as no reference at all, told, and written back as stored.
        korvel::codec::ReportDamagedCell(dx, table, column,
                                         ZRString(std::string(bytes.begin(), bytes.end())), "list of object ids");
        dx.KeepDamagedCell(table, column, ZRDataExchange::ReadAsNull());
        break;
      }
      for (std::size_t i = 0; i < bytes.size(); i += 10) ids.push_back(korvel::pid::FromBytes(&bytes[i]));
      break;
    }
    case ZRDataExchange::DX_STORE: {
      std::vector<std::uint8_t> bytes;
      for (auto& id : ids) {
        auto b = korvel::pid::ToBytes(id);
        bytes.insert(bytes.end(), b.begin(), b.end());
      }
      if (bytes.empty()) dx.SetNull(table, column);
      else dx.SetData(table, column, bytes);
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (member && dx.GetMemberName() == member) dx.SetTabCol(table, column, member, ZRColType::Blob, ownerClassId);
      break;
    default:
      break;
  }
}

ZRPObjId ZRMultipleAssocFieldBase::IdForStore(ZRDataExchange& dx, ZRDbAssocBase& element) {
  ZRDbAssocBaseDesc* d = element.GetDescription();
  ZRPersistent* object = d ? d->GetObject() : nullptr;
  if (object) {
    if (korvel::pid::IsNull(object->GetObjId()))
      if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(object);
    element.SetObjId(object->GetObjId());
  }
  return element.GetObjId();
}
