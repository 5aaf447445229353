#pragma once
// Persistent associations: typed members that refer to other persistent
// objects.
//   ZRDbAssoc<T,n>      one reference, loaded on first Get (n = 1: a back
//                       reference to the owner, which leaves reference counts alone)
//   ZRDbAggr<T,n>       one owned child; reassignment marks the old child deleted
//   ZRDbAssocSet<T>     a set of references, loaded on first Add/Remove/count/walk
//   ZRDbAggrSet<T>      the owned children whose foreign-key member points to the owner
//   ZRMultipleField<ZRDbAssoc<T,0>>  a list of references kept in one column
// Members assigned from one another share one description (and so one loaded
// object or pool). Holding an object raises its reference counter; letting go
// goes through ZRModelObject::Delete.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ZRDataExchange.h"
#include "platform/ZRPersistent.h"
#include "support/ZRFastCast.h"
#include "support/ZRPointerSet.h"

class ZRDbAssocBaseDesc;

// The members of a loaded set, at most once each (by pointer and by id), in
// the order they came. A member that leaves a large pool leaves a hole that
// the next read of the members closes (one pass, however many left), and its
// place is found through an index made on the first removal: a save after
// many deletions removes each row at a constant cost.
class ZRObjectPool {
 public:
  ZRPersistent* LookUp(const ZRPObjId& id) const;
  bool Contains(const ZRPersistent* object) const;
  // False when the object (or one with its id) is already there.
  bool Add(ZRPersistent* object, ZRDbAssocBaseDesc* desc = nullptr);
  // A member known to be new to the pool (the children of one load).
  void AddLoaded(ZRPersistent* object);
  // Room for `count` members in all (a load knows how many children come).
  void Reserve(std::size_t count) { m_members.reserve(count); }
  // Room for `more` members about to be added one by one, in the list and
  // (for a large pool) in its index, which then follows every addition.
  void ReserveForAdding(std::size_t more);
  bool Remove(ZRPersistent* object);
  int GetCount() const { return static_cast<int>(m_members.size() - m_holes); }
  // The members in their order (the holes closed).
  const std::vector<ZRPersistent*>& Members() const {
    if (m_holes) CloseHoles();
    return m_members;
  }

 private:
  static constexpr std::size_t kLinearLimit = 16;
  // Pools up to this size find a leaving member by a search from the back.
  static constexpr std::size_t kSearchLimit = 64;
  void CloseHoles() const;
  void MakePlaces();
  mutable std::vector<ZRPersistent*> m_members;     // in the order they came; null: a hole
  mutable ZRPointerSet<const ZRPersistent*> m_set;  // index of large pools, made on demand
  bool m_indexed = false;  // the index holds every member, also while it is empty
  // Where each member stands (while m_placed), for removals from large pools.
  mutable std::unordered_map<const ZRPersistent*, std::size_t> m_places;
  bool m_placed = false;
  mutable std::size_t m_holes = 0;
};

// Owned children removed from a set or replaced, waiting for the next save,
// in the order they came; taking one back costs the same however many wait.
class ZRTrashList {
 public:
  // False when the object is already there.
  bool Put(ZRPersistent* object);
  // True when the object was there.
  bool Take(const ZRPersistent* object);
  bool Contains(const ZRPersistent* object) const { return m_places.count(object) != 0; }
  bool IsEmpty() const { return m_places.empty(); }
  // The waiting objects in their order (the holes closed).
  const std::vector<ZRPersistent*>& Items() const;

 private:
  void CloseHoles() const;
  mutable std::vector<ZRPersistent*> m_items;  // null: a hole
  mutable std::unordered_map<const ZRPersistent*, std::size_t> m_places;
  mutable std::size_t m_holes = 0;
};

// A description is made for every single reference that is set or loaded
// (the parent of each item and line of a loaded LV), so it keeps to 24
// bytes: what only sets and owned children need (the pool, the trash, the
// added marks, the keys) lies in a part made on first need.
class ZRDbAssocBaseDesc {
 public:
  enum AssocType : int { SINGLE_ASSOC = 1, SINGLE_AGGR = 2, ASSOC_SET = 3, AGGR_SET = 4 };

  static ZRDbAssocBaseDesc* CreateAssocDesc(int kind, ZRPersistent* owner);
  ~ZRDbAssocBaseDesc();
  ZRDbAssocBaseDesc(const ZRDbAssocBaseDesc&) = delete;
  ZRDbAssocBaseDesc& operator=(const ZRDbAssocBaseDesc&) = delete;

  int GetKind() const { return m_kind; }
  bool IsAggregation() const { return m_kind == SINGLE_AGGR || m_kind == AGGR_SET; }
  bool IsSet() const { return m_kind == ASSOC_SET || m_kind == AGGR_SET; }
  void SetAsBackRef(bool backRef) { m_backRef = backRef; }
  bool IsBackRef() const { return m_backRef; }

  void IncrRefCounter() { ++m_refCounter; }
  void DecrRefCounter() { --m_refCounter; }
  int RefCounter() const { return m_refCounter; }

  // Single associations: the referenced object (null until loaded or assigned).
  ZRPersistent* GetObject() const { return m_object; }
  void SetObject(ZRPersistent* object) { m_object = object; }

  // Sets: the pool, none until loaded.
  ZRObjectPool* GetPool() const { return m_extra ? m_extra->pool : nullptr; }
  void SetPool(ZRObjectPool* pool);
  // Removes a member: an owned child waits in the trash for the next save,
  // a referenced object is let go.
  void RemoveObject(ZRPersistent* object);
  void GetAll(std::vector<ZRPersistent*>& out) const;
  int GetCount() const { return GetPool() ? GetPool()->GetCount() : 0; }
  // Owned children removed or replaced, to be deleted by the next save.
  const std::vector<ZRPersistent*>& Trash() { return Extra().trash.Items(); }
  bool HasTrash() const { return m_extra && !m_extra->trash.IsEmpty(); }
  bool InTrash(const ZRPersistent* object) const { return m_extra && m_extra->trash.Contains(object); }
  // Puts the object into the trash with the caller's hold; false (the hold
  // stays with the caller) when it waits there already.
  bool PutInTrash(ZRPersistent* object) { return Extra().trash.Put(object); }
  // Takes the object out of the trash; true when it was there (its hold
  // passes to the caller).
  bool TakeFromTrash(const ZRPersistent* object);
  // Members added since the last save: their foreign key must be written even
  // when they are unchanged themselves (a child moved from another owner).
  void MarkAdded(const ZRPersistent* object) { Extra().added.insert(object); }
  // Room for `more` further added marks.
  void ReserveAdded(std::size_t more) {
    auto& added = Extra().added;
    added.Reserve(added.size() + more);
  }
  bool IsAdded(const ZRPersistent* object) const {
    return m_extra && !m_extra->added.empty() && m_extra->added.count(object) != 0;
  }
  void ClearAdded() {
    if (m_extra) m_extra->added.clear();
  }
  void ReleaseFromTrash(ZRPersistent* object);

  // Keyed sets: the children's class and foreign-key member.
  const std::string& ChildClass() const;
  const std::string& FkMember() const;
  void SetKeys(const char* childClass, const char* fkMember);

 private:
  // What only sets and owned children need, made on first need: most
  // descriptions are those of single references (a parent, an owner).
  struct SetPart {
    ZRObjectPool* pool = nullptr;
    ZRTrashList trash;
    ZRPointerSet<const ZRPersistent*> added;
    std::string childClass;
    std::string fkMember;
  };
  SetPart& Extra() {
    if (!m_extra) m_extra = std::make_unique<SetPart>();
    return *m_extra;
  }

  explicit ZRDbAssocBaseDesc(int kind) : m_kind(static_cast<unsigned char>(kind)) {}
  ZRPersistent* m_object = nullptr;
  std::unique_ptr<SetPart> m_extra;
  int m_refCounter = 1;
  unsigned char m_kind;
  bool m_backRef = false;
};
static_assert(sizeof(void*) != 8 || sizeof(ZRDbAssocBaseDesc) == 24, "a description takes 24 bytes");

class ZRDbAssocBase {
 public:
  explicit ZRDbAssocBase(ZRPersistent* owner = nullptr) : m_ownerWord(reinterpret_cast<std::uintptr_t>(owner)) {}
  ZRDbAssocBase(const ZRDbAssocBase& other);
  ZRDbAssocBase& operator=(const ZRDbAssocBase& other);
  virtual ~ZRDbAssocBase();

  virtual ZRDbAssocBaseDesc* CreateDescription();
  virtual bool IsBackRef() const { return false; }
  virtual void SetModified(int modified) { SetModifiedMark(modified != 0); }
  virtual bool IsModified() const { return (m_ownerWord & kModifiedBit) != 0; }
  virtual bool IsAggregation() const { return false; }
  virtual bool IsObjectSet() const { return false; }
  // The class of the referenced objects (T).
  virtual const ZRRuntimeClass* GetTargetClass() const { return nullptr; }

  // Loads the referenced object, or the set's pool; 0 on failure.
  int Load();
  const ZRPObjId& GetObjId() const { return m_objId; }
  void SetObjId(const ZRPObjId& id) { m_objId = id; }
  // A single reference whose object did not load forgets its id (so it is
  // not looked up again). Before a store, one that holds no object and no id
  // gets back `read`, the id its row was read with, so an unresolved
  // reference is written back as stored. A setter clears `read`.
  void RestoreUnresolvedId(ZRDataExchange& dx, const ZRPObjId& read);
  // Whether `read` is valid and names no object that loads (the reference was
  // not set since it was read).
  bool NamesNoRow(const ZRPObjId& read);
  int GetDbIdx() const { return m_dbIdx; }
  void SetDbIdx(int idx) { m_dbIdx = idx; }
  unsigned short GetClassId() const { return m_classId; }
  void SetClassId(unsigned short classId) { m_classId = classId; }
  ZRPersistent* GetOwner() const { return reinterpret_cast<ZRPersistent*>(m_ownerWord & ~kModifiedBit); }
  void SetOwner(ZRPersistent* owner) {
    m_ownerWord = reinterpret_cast<std::uintptr_t>(owner) | (m_ownerWord & kModifiedBit);
  }
  ZRDbAssocBaseDesc* GetDescription() const { return m_desc; }
  // The description, made when missing.
  ZRDbAssocBaseDesc* Description();

  // Makes the child an object of the owner's database.
  static void DbAssign(ZRPersistent* owner, ZRPersistent* child);

  // A single reference or aggregation stored as a foreign-key column of the owner's row.
  void HandleKeytabThis(ZRDataExchange& dx, const char* table, const char* column, const char* className,
                        const char* memberPath, void* callback, ZRPersistent* owner,
                        unsigned short ownerClassId);
  // A set whose children carry the owner's id in their member fkMember.
  void HandleKeytabFor(ZRDataExchange& dx, const char* childClass, const char* fkMember, void* callback,
                       ZRPersistent* owner, const char* setMember, unsigned a = 0, unsigned b = 0, int c = -1);

 protected:
  ZRPersistent* GetObjectLoaded();
  void AssignObject(ZRPersistent* object);
  void AddObject(ZRPersistent* object);
  void RemoveObject(ZRPersistent* object);
  int CountObjects();
  void CollectObjects(std::vector<ZRPersistent*>& out, bool loadWhenNeeded);
  // The members of the pool, loaded first when missing; null when the set
  // was never touched or could not be loaded. Read in place, with no copy
  // (a set of an LV holds tens of thousands): valid until the set changes.
  const std::vector<ZRPersistent*>* LoadedMembers();
  // Room in `out` for `more` further entries: exactly when it has none yet,
  // else at least doubled, so that appending set after set stays linear.
  template <class V>
  static void MakeRoom(V& out, std::size_t more) {
    const std::size_t need = out.size() + more;
    if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
  }
  // True when the object is a member of the loaded pool.
  bool IsPooled(const ZRPersistent* object) const;
  // Adds the objects in their order (as AddObject each), with room made for
  // them in the pool and the added marks first.
  void AddAll(const std::vector<ZRPersistent*>& objects);
  void ReleaseDescription();
  void SetModifiedMark(bool on) { m_ownerWord = on ? (m_ownerWord | kModifiedBit) : (m_ownerWord & ~kModifiedBit); }

  ZRDbAssocBaseDesc* m_desc = nullptr;

 private:
  // The owner's address with the modified mark in bit 0 (an owner is aligned
  // to at least 8), so that a reference takes 40 bytes, not 48: objects
  // carry several of them (parent, owner, unit, linked positions).
  static constexpr std::uintptr_t kModifiedBit = 1;
  static_assert(alignof(ZRPersistent) >= 2, "the modified mark lies in the owner's low bit");
  std::uintptr_t m_ownerWord = 0;

 protected:
  ZRPObjId m_objId{};
  unsigned short m_classId = 0;
  int m_dbIdx = -1;
};
static_assert(sizeof(void*) != 8 || sizeof(ZRDbAssocBase) == 40, "a reference takes 40 bytes");

template <class T, int n = 0>
class ZRDbAssoc : public ZRDbAssocBase {
 public:
  ZRDbAssoc() = default;
  explicit ZRDbAssoc(ZRPersistent* owner) : ZRDbAssocBase(owner) {}
  ZRDbAssoc(const ZRDbAssoc&) = default;
  ZRDbAssoc& operator=(const ZRDbAssoc& other) {
    ZRDbAssocBase::operator=(other);
    return *this;
  }
  ~ZRDbAssoc() override = default;

  ZRDbAssocBaseDesc* CreateDescription() override {
    ZRDbAssocBaseDesc* d = ZRDbAssocBaseDesc::CreateAssocDesc(ZRDbAssocBaseDesc::SINGLE_ASSOC, GetOwner());
    d->SetAsBackRef(IsBackRef());
    return d;
  }
  bool IsBackRef() const override { return n != 0; }
  const ZRRuntimeClass* GetTargetClass() const override { return T::GetThisClass(); }

  // The referenced object, loaded on first access; null when unset or not loadable.
  T* Get() { return korvel::FastCast<T*>(GetObjectLoaded()); }
  T* operator->() { return Get(); }
  operator T*() { return Get(); }
  ZRDbAssoc& operator=(T* object) {
    AssignObject(object);
    return *this;
  }
};

template <class T, int n = 0>
class ZRDbAggr : public ZRDbAssoc<T, n> {
 public:
  ZRDbAggr() = default;
  explicit ZRDbAggr(ZRPersistent* owner) : ZRDbAssoc<T, n>(owner) {}
  // An owned child belongs to one owner: a copy starts without it (the
  // copying class makes its own child), and assignment keeps the own one.
  ZRDbAggr(const ZRDbAggr&) : ZRDbAssoc<T, n>() {}
  ZRDbAggr& operator=(const ZRDbAggr&) { return *this; }
  ZRDbAssocBaseDesc* CreateDescription() override {
    ZRDbAssocBaseDesc* d = ZRDbAssocBaseDesc::CreateAssocDesc(ZRDbAssocBaseDesc::SINGLE_AGGR, this->GetOwner());
    d->SetAsBackRef(this->IsBackRef());
    return d;
  }
  bool IsAggregation() const override { return true; }
  ZRDbAggr& operator=(T* object) {
    this->AssignObject(object);
    return *this;
  }
};

template <class T>
class ZRDbAssocSet : public ZRDbAssocBase {
 public:
  ZRDbAssocSet() = default;
  explicit ZRDbAssocSet(ZRPersistent* owner) : ZRDbAssocBase(owner) {}
  // A set is the set of one owner (its members carry the owner's id): a copy
  // starts empty and without owner (the owner's exchange names it), and
  // assignment keeps the own members.
  ZRDbAssocSet(const ZRDbAssocSet&) : ZRDbAssocBase() {}
  ZRDbAssocSet& operator=(const ZRDbAssocSet&) { return *this; }
  ZRDbAssocBaseDesc* CreateDescription() override {
    return ZRDbAssocBaseDesc::CreateAssocDesc(ZRDbAssocBaseDesc::ASSOC_SET, GetOwner());
  }
  bool IsObjectSet() const override { return true; }
  const ZRRuntimeClass* GetTargetClass() const override { return T::GetThisClass(); }

  void Add(T* object) { AddObject(object); }
  virtual void Remove(T* object) { RemoveObject(object); }
  int GetCount() { return CountObjects(); }
  // Appends every member (nothing when the set was never touched).
  void GetAll(std::vector<T*>& out) {
    const std::vector<ZRPersistent*>* members = LoadedMembers();
    if (!members) return;
    MakeRoom(out, members->size());
    for (ZRPersistent* p : *members)
      if (T* t = korvel::FastCast<T*>(p)) out.push_back(t);
  }
  // The same into any collection with Add (a ZRPtrArray<T*>).
  template <class Coll>
    requires requires(Coll c, T* t) { c.Add(t); }
  void GetAll(Coll& out) {
    const std::vector<ZRPersistent*>* members = LoadedMembers();
    if (!members) return;
    for (ZRPersistent* p : *members)
      if (T* t = korvel::FastCast<T*>(p)) out.Add(t);
  }
  void GetObjects(std::vector<void*>& out) {
    Description();
    const std::vector<ZRPersistent*>* members = LoadedMembers();
    if (!members) return;
    MakeRoom(out, members->size());
    out.insert(out.end(), members->begin(), members->end());
  }
  // The same into a bag (ZRBag<void*>) or any collection with Add(void*).
  template <class Bag>
    requires requires(Bag b, void* p) { b.Add(p); }
  void GetObjects(Bag& out) {
    Description();
    const std::vector<ZRPersistent*>* members = LoadedMembers();
    if (!members) return;
    for (ZRPersistent* p : *members) out.Add(p);
  }
  // Makes the members exactly `keep`: others are removed, missing ones added
  // in the order of `keep` (adding a member changes nothing, so only the
  // missing ones are added, with room made for them at once).
  // The members mostly come in the order of `keep` (the same walk as last
  // time, or an empty set): walking both side by side finds them without a
  // set of `keep`, which is made only when a member is not found that way.
  // Then only the entries the walk passed over can be missing.
  void ReplaceAll(const std::vector<T*>& keep) {
    std::vector<ZRPersistent*> all;
    Description();
    CollectObjects(all, true);
    std::optional<ZRPointerSet<const ZRPersistent*>> kept;
    std::vector<T*> passed;  // entries of `keep` before the walk's place, not matched
    std::size_t at = 0;
    for (ZRPersistent* p : all) {
      if (!kept) {
        std::size_t i = at;
        while (i < keep.size() && static_cast<ZRPersistent*>(keep[i]) != p) ++i;
        if (i < keep.size()) {
          passed.insert(passed.end(), keep.begin() + static_cast<std::ptrdiff_t>(at),
                        keep.begin() + static_cast<std::ptrdiff_t>(i));
          at = i + 1;
          continue;
        }
        kept.emplace(keep.begin(), keep.end());
      }
      if (!kept->count(p)) Remove(korvel::FastCast<T*>(p));
    }
    std::vector<ZRPersistent*> missing;
    auto consider = [&](T* t) {
      if (t && !IsPooled(t)) missing.push_back(t);
    };
    if (kept) {
      for (T* t : keep) consider(t);
    } else {
      // Every member was matched in order: a matched entry is pooled.
      for (T* t : passed) consider(t);
      for (std::size_t i = at; i < keep.size(); ++i) consider(keep[i]);
    }
    AddAll(missing);
  }
};

template <class T>
class ZRDbAggrSet : public ZRDbAssocSet<T> {
 public:
  ZRDbAggrSet() = default;
  explicit ZRDbAggrSet(ZRPersistent* owner) : ZRDbAssocSet<T>(owner) {}
  ZRDbAggrSet(const ZRDbAggrSet& other) : ZRDbAssocSet<T>(other) {}
  ZRDbAggrSet& operator=(const ZRDbAggrSet&) { return *this; }
  ZRDbAssocBaseDesc* CreateDescription() override {
    return ZRDbAssocBaseDesc::CreateAssocDesc(ZRDbAssocBaseDesc::AGGR_SET, this->GetOwner());
  }
  bool IsAggregation() const override { return true; }
  // The child is marked deleted; the next save removes its rows.
  void Remove(T* object) override {
    if (!object) return;
    object->SetDeleted(1);
    this->RemoveObject(object);
  }
};

// A walk over a set's members (a snapshot taken when the walk starts).
template <class T>
class ZRDbAssocSetIterator {
 public:
  explicit ZRDbAssocSetIterator(ZRDbAssocSet<T>& set) {
    set.Description();
    set.GetAll(m_items);
  }
  void Reset() { m_pos = 0; }
  T* First() { m_pos = 0; return Current(); }
  T* Last() { m_pos = m_items.empty() ? 0 : m_items.size() - 1; return Current(); }
  T* Next() { if (m_pos < m_items.size()) ++m_pos; return Current(); }
  T* Previous() { if (m_pos == 0) m_pos = m_items.size(); else --m_pos; return Current(); }
  bool IsDone() const { return m_pos >= m_items.size(); }
  T* Current() const { return m_pos < m_items.size() ? m_items[m_pos] : nullptr; }
  // Positions the walk on the object; false (and done) when it is no member.
  bool Find(T* object) {
    auto it = std::find(m_items.begin(), m_items.end(), object);
    m_pos = static_cast<std::size_t>(it - m_items.begin());
    return it != m_items.end();
  }

 private:
  std::vector<T*> m_items;
  std::size_t m_pos = 0;
};

// A list of references stored in one column (the ids one after another).
class ZRMultipleAssocFieldBase {
 public:
  // Exchanges `ids` with the column; on load the elements are set up by `assign`.
  static void HandleAssocDataExchange(ZRDataExchange& dx, const char* table, const char* column,
                                      std::vector<ZRPObjId>& ids, const char* member, ZRPersistent* owner,
                                      unsigned short ownerClassId, int backRef, int flag,
                                      unsigned short classIdOfT);
  // The id an element stores: its object's id (a new one for a new object).
  static ZRPObjId IdForStore(ZRDataExchange& dx, ZRDbAssocBase& element);
};

template <class A>
class ZRMultipleField {
 public:
  ZRMultipleField() = default;
  ZRMultipleField(const ZRMultipleField&) = default;
  ZRMultipleField& operator=(const ZRMultipleField&) = default;

  int GetSize() const { return static_cast<int>(m_elements.size()); }
  A& operator[](int i) { return m_elements.at(static_cast<std::size_t>(i)); }
  void Add(const A& a) { m_elements.push_back(a); }
  void RemoveAt(int i) { m_elements.erase(m_elements.begin() + i); }
  void RemoveAll() { m_elements.clear(); }
  std::vector<A>& Elements() { return m_elements; }
  ZRString& GetText() { return m_text; }

  // Equal when the referenced objects agree position by position (loads them).
  bool operator==(ZRMultipleField& other) {
    if (m_elements.size() != other.m_elements.size()) return false;
    for (std::size_t i = 0; i < m_elements.size(); ++i)
      if (m_elements[i].Get() != other.m_elements[i].Get()) return false;
    return true;
  }
  bool operator!=(ZRMultipleField& other) { return !(*this == other); }

  void HandleAssocDataExchange(ZRDataExchange& dx, const char* table, const char* column, const char* member,
                               ZRPersistent* owner, unsigned short ownerClassId, int backRef, int flag,
                               unsigned short classIdOfT) {
    std::vector<ZRPObjId> ids;
    if (dx.GetCommand() == ZRDataExchange::DX_STORE)
      for (auto& e : m_elements) {
        e.Get();
        ids.push_back(ZRMultipleAssocFieldBase::IdForStore(dx, e));
      }
    ZRMultipleAssocFieldBase::HandleAssocDataExchange(dx, table, column, ids, member, owner, ownerClassId,
                                                      backRef, flag, classIdOfT);
    if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
      m_elements.clear();
      for (auto& id : ids) {
        A a;
        a.SetObjId(id);
        a.SetDbIdx(owner ? owner->GetDbIdx() : -1);
        a.SetClassId(classIdOfT);
        a.SetOwner(owner);
        if (korvel::pid::IsValid(id)) a.Description();
        m_elements.push_back(a);
      }
    }
  }

 private:
  std::vector<A> m_elements;
  ZRString m_text;
};
