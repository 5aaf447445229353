/*
 * Keeps one process-wide table of model classes and answers lookups, ancestry questions and object
 * creation from it. RegisterClass appends an entry and indexes it by name and number; the lookups
 * go through those indexes back to the entry. Ancestry is resolved by name: an entry stores its
 * base's name, and IsKindOf follows these names upwards. Model objects join in through their
 * runtime class record, whose IsDerivedFrom remembers earlier answers. Classes must be registered
 * before they can be found or created by name or number.
 */
#include "platform/ZRModelObject.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ZRClassRegistrations.h"

namespace {

struct ClassEntry {
  const ZRRuntimeClass* rc;
  std::string baseName;
  unsigned short number;
  unsigned short id;
};

// State of the class manager, made on first use so that registrations from
// static initialisers of any source file find it ready.
struct Registry {
  std::vector<ClassEntry> entries;  // index id - 1
  std::map<std::string, unsigned short> byName;
  std::map<unsigned short, unsigned short> byNumber;
  // Registrations refused because another class has the name or the number:
  // such a class can never be created from a stored row, so the clash must
  // show (a test asks for this list) rather than pass unnoticed.
  std::vector<std::string> refused;
  // Answers of IsDerivedFrom by record pairs: the walk over the base names
  // runs once per pair (loading asks it for every row). Forgotten whenever
  // a class is registered.
  struct PairHash {
    // Multiplying only the first hash keeps the pairs (A, B) and (B, A) from colliding
    // systematically, which a plain XOR would cause.
    std::size_t operator()(const std::pair<const ZRRuntimeClass*, const ZRRuntimeClass*>& p) const {
      return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
    }
  };
  std::unordered_map<std::pair<const ZRRuntimeClass*, const ZRRuntimeClass*>, bool, PairHash> derived;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// The result points into the entry vector, so it holds only until the next registration, which may
// move the entries.
const ClassEntry* FindByName(const char* name) {
  if (!name) return nullptr;
  auto& r = Reg();
  auto it = r.byName.find(name);
  // The maps store ids, which start at 1: id 3 is the entry at index 2.
  return it == r.byName.end() ? nullptr : &r.entries[it->second - 1];
}

}  // namespace

// The manager has no data members and a constexpr constructor, so it is usable from static
// initialisers in any source file; the state sits behind Reg().
ZRClassManager theClassManager;

std::vector<std::string> korvel::RefusedClassRegistrations() { return Reg().refused; }

unsigned short ZRClassManager::RegisterClass(const ZRRuntimeClass* rc, const char* baseClassName,
                                             unsigned short number) {
  if (!rc || !rc->m_className || !*rc->m_className) return 0;
  auto& r = Reg();
  if (const ClassEntry* e = FindByName(rc->m_className)) {
    // A repeat needs the same class name and number. The first record and base name stay in force;
    // those passed now are ignored.
    if (IsSameRuntimeClass(e->rc, rc) && e->number == number) return e->id;
    r.refused.push_back(std::string(rc->m_className) + " (number " + std::to_string(number) +
                        "): the name is taken by the class with number " + std::to_string(e->number));
    return 0;
  }
  // Number 0 means "no number": it is neither checked nor indexed, so several classes may carry it
  // and a lookup by number 0 finds none.
  if (number != 0 && r.byNumber.count(number)) {
    r.refused.push_back(std::string(rc->m_className) + " (number " + std::to_string(number) +
                        "): the number is taken by " + r.entries[r.byNumber[number] - 1].rc->m_className);
    return 0;
  }
  // A new class can complete a chain and turn a remembered false into true. If C names B as base
  // while B is unknown, C does not derive from A; once B is registered with base A, it does.
  r.derived.clear();
  unsigned short id = static_cast<unsigned short>(r.entries.size() + 1);
  // A null base is stored as an empty string, which ends the walk in IsKindOf.
  r.entries.push_back({rc, baseClassName ? baseClassName : "", number, id});
  r.byName[rc->m_className] = id;
  if (number != 0) r.byNumber[number] = id;
  return id;
}

unsigned short ZRClassManager::GetClassId(const char* className) const {
  const ClassEntry* e = FindByName(className);
  return e ? e->id : 0;
}

const ZRRuntimeClass* ZRClassManager::GetRuntimeClass(const char* className) const {
  const ClassEntry* e = FindByName(className);
  return e ? e->rc : nullptr;
}

const ZRRuntimeClass* ZRClassManager::GetRuntimeClassById(unsigned short classId) const {
  auto& r = Reg();
  // Id 0 is what failed registrations and lookups answer, so it must be rejected before
  // subtracting 1.
  if (classId == 0 || classId > r.entries.size()) return nullptr;
  return r.entries[classId - 1].rc;
}

const ZRRuntimeClass* ZRClassManager::GetRuntimeClassByNumber(unsigned short number) const {
  auto& r = Reg();
  auto it = r.byNumber.find(number);
  return it == r.byNumber.end() ? nullptr : r.entries[it->second - 1].rc;
}

unsigned short ZRClassManager::GetNumber(const char* className) const {
  const ClassEntry* e = FindByName(className);
  return e ? e->number : 0;
}

unsigned short ZRClassManager::GetNumberOfClassId(unsigned short classId) const {
  auto& r = Reg();
  if (classId == 0 || classId > r.entries.size()) return 0;
  return r.entries[classId - 1].number;
}

// A registered class without a base answers "", an unknown class answers null; GetBaseClass relies
// on this difference. The text belongs to the entry, so use it before registering further classes.
const char* ZRClassManager::GetBaseClassName(const char* className) const {
  const ClassEntry* e = FindByName(className);
  if (e) return e->baseName.c_str();
  const ZRRuntimeClass* rc = GetRuntimeClass(className);
  return rc ? rc->m_baseClassName : nullptr;
}

ZRModelObject* ZRClassManager::CreateObject(const char* className) const {
  const ZRRuntimeClass* rc = GetRuntimeClass(className);
  return rc ? rc->CreateObject() : nullptr;
}

ZRModelObject* ZRClassManager::CreateObjectByNumber(unsigned short number) const {
  const ZRRuntimeClass* rc = GetRuntimeClassByNumber(number);
  return rc ? rc->CreateObject() : nullptr;
}

bool ZRClassManager::IsKindOf(const char* className, const char* baseName) const {
  if (!className || !baseName) return false;
  // Walk the registered base names; the depth bound guards against a cycle
  // made by inconsistent registrations.
  const char* name = className;
  // The name is compared before it is looked up, so a class matches itself and also a base that is
  // named but not registered. At most 64 names are compared, the starting class included; a longer
  // chain answers false.
  for (int depth = 0; name && *name && depth < 64; ++depth) {
    if (std::strcmp(name, baseName) == 0) return true;
    name = GetBaseClassName(name);
  }
  return false;
}

bool ZRClassManager::IsKindOf(unsigned short classId, unsigned short baseId) const {
  const ZRRuntimeClass* a = GetRuntimeClassById(classId);
  const ZRRuntimeClass* b = GetRuntimeClassById(baseId);
  return a && b && IsKindOf(a->m_className, b->m_className);
}

std::vector<const ZRRuntimeClass*> ZRClassManager::GetDerivedClasses(const char* baseName) const {
  std::vector<const ZRRuntimeClass*> out;
  // The result is in registration order and includes the base itself when it is registered.
  for (auto& e : Reg().entries)
    if (IsKindOf(e.rc->m_className, baseName)) out.push_back(e.rc);
  return out;
}

std::size_t ZRClassManager::GetClassCount() const { return Reg().entries.size(); }

ZRModelObject* ZRRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool ZRRuntimeClass::IsDerivedFrom(const ZRRuntimeClass* base) const {
  if (!base) return false;
  if (base == this) return true;
  auto& known = Reg().derived;
  auto it = known.find({this, base});
  if (it != known.end()) return it->second;
  // The name walk does not touch the map of remembered answers, so the reference taken above is
  // still valid for the insertion.
  const bool answer = IsDerivedFrom(base->m_className);
  known.emplace(std::make_pair(this, base), answer);
  return answer;
}

bool ZRRuntimeClass::IsDerivedFrom(const char* baseName) const {
  if (!baseName) return false;
  if (std::strcmp(m_className, baseName) == 0) return true;
  // For a registered class the base name given at registration decides, even if the record names
  // another.
  if (theClassManager.GetRuntimeClass(m_className))
    return theClassManager.IsKindOf(m_className, baseName);
  // Not registered: follow the record's own base name.
  return m_baseClassName && theClassManager.IsKindOf(m_baseClassName, baseName);
}

const ZRRuntimeClass* ZRRuntimeClass::GetBaseClass() const {
  const char* base = theClassManager.GetBaseClassName(m_className);
  // Only an unregistered class falls back to its record. A registered root yields "", which finds
  // nothing because empty names are refused, so the answer is null.
  if (!base) base = m_baseClassName;
  return base ? theClassManager.GetRuntimeClass(base) : nullptr;
}

// Equal names count as the same class, so a second record for one class is accepted as a repeat by
// RegisterClass.
bool IsSameRuntimeClass(const ZRRuntimeClass* a, const ZRRuntimeClass* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return std::strcmp(a->m_className, b->m_className) == 0;
}

// ZRModelObject --------------------------------------------------------------

ZRModelObject::~ZRModelObject() = default;

// A function-local static gives the record one fixed address and has it ready even when a static
// initialiser asks first. Its null factory makes CreateObject answer null.
const ZRRuntimeClass* ZRModelObject::GetThisClass() {
  static const ZRRuntimeClass rc{"ZRModelObject", nullptr, nullptr};
  return &rc;
}

const ZRRuntimeClass* ZRModelObject::GetRuntimeClass() const { return GetThisClass(); }

// Looks the id up by name on each call, whereas classes using the declaration macros override this
// with their stored id.
unsigned short ZRModelObject::GetClassId() const {
  return theClassManager.GetClassId(GetRuntimeClass()->m_className);
}

bool ZRModelObject::IsKindOf(const ZRRuntimeClass* rc) const {
  return rc && GetRuntimeClass()->IsDerivedFrom(rc);
}

bool ZRModelObject::IsKindOf(const char* className) const {
  return GetRuntimeClass()->IsDerivedFrom(className);
}

void ZRModelObject::Delete() {
  // With two holders the first call leaves 1 and the second destroys the object. A new object
  // nobody has held goes from 0 to -1 and is destroyed as well, hence the <=. The object must come
  // from new, and the caller must not use it after its last hold is gone.
  if (--m_refCounter <= 0) delete this;
}

namespace {
// The initialiser exists for its side effect: it registers the root class during static
// initialisation, with no base, so ancestry walks end here.
const bool registeredModelObject = [] {
  theClassManager.RegisterClass(ZRModelObject::GetThisClass(), nullptr, 60001);
  return true;
}();
}  // namespace
