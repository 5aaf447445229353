#pragma once
// Model objects and the class manager.
//
// Every persistent model class has a runtime class record (name, base-class
// name, factory) and is registered once at start-up with the class manager
// under a stable 16-bit registration number. The manager hands out class ids
// at run time, in registration order; rows in the project file store the
// registration number, never the run-time id.
//
// ZRModelObject carries a reference counter: whoever keeps a model object
// (an association, an aggregate, a project list) raises it, and lets go
// through Delete(), which destroys the object when no holder is left.

#include <cstdint>
#include <new>
#include <vector>

#include "support/ZRString.h"

class ZRModelObject;

struct ZRRuntimeClass {
  const char* m_className;
  const char* m_baseClassName;  // null for the root
  ZRModelObject* (*m_pfnCreateObject)();

  // A new object of the class, null for abstract classes or on exhausted memory.
  ZRModelObject* CreateObject() const;
  // True when this class is `base` or derives from it (through the registered base names).
  bool IsDerivedFrom(const ZRRuntimeClass* base) const;
  bool IsDerivedFrom(const char* baseName) const;
  const ZRRuntimeClass* GetBaseClass() const;
};

// Same record, or both present with equal class names.
bool IsSameRuntimeClass(const ZRRuntimeClass* a, const ZRRuntimeClass* b);

class ZRClassManager {
 public:
  constexpr ZRClassManager() = default;

  // Registers a class; answers its run-time class id (1, 2, ...). Registering the
  // same record again answers the id it has. A different class under a name or a
  // number already taken is refused with 0.
  unsigned short RegisterClass(const ZRRuntimeClass* rc, const char* baseClassName,
                               unsigned short number);
  // The name as the platform's header spells it for the 8-bit entry point.
  unsigned short RegisterClassA(const ZRRuntimeClass* rc, const char* baseClassName,
                                unsigned short number) {
    return RegisterClass(rc, baseClassName, number);
  }

  unsigned short GetClassId(const char* className) const;  // 0 when unknown
  const ZRRuntimeClass* GetRuntimeClass(const char* className) const;
  const ZRRuntimeClass* GetRuntimeClassById(unsigned short classId) const;
  const ZRRuntimeClass* GetRuntimeClassByNumber(unsigned short number) const;
  unsigned short GetNumber(const char* className) const;  // 0 when unknown
  unsigned short GetNumberOfClassId(unsigned short classId) const;
  const char* GetBaseClassName(const char* className) const;

  ZRModelObject* CreateObject(const char* className) const;
  ZRModelObject* CreateObjectByNumber(unsigned short number) const;
  // True when the class with id `classId` is the class `baseId` or derives from it.
  bool IsKindOf(unsigned short classId, unsigned short baseId) const;
  bool IsKindOf(const char* className, const char* baseName) const;
  // Every registered class that is `base` or derives from it.
  std::vector<const ZRRuntimeClass*> GetDerivedClasses(const char* baseName) const;
  // The number of registered classes (it only grows).
  std::size_t GetClassCount() const;
};

extern ZRClassManager theClassManager;

class ZRModelObject {
 public:
  ZRModelObject() = default;
  // A copy starts without holders of its own.
  ZRModelObject(const ZRModelObject&) : m_refCounter(0) {}
  ZRModelObject& operator=(const ZRModelObject&) { return *this; }
  virtual ~ZRModelObject();

  static const ZRRuntimeClass* GetThisClass();
  virtual const ZRRuntimeClass* GetRuntimeClass() const;
  // The run-time class id of the object's class (0 when not registered).
  virtual unsigned short GetClassId() const;
  const char* GetClassName() const { return GetRuntimeClass()->m_className; }

  bool IsKindOf(const ZRRuntimeClass* rc) const;
  bool IsKindOf(const char* className) const;

  // Copy through the copy constructor; null for classes that cannot be copied.
  virtual ZRModelObject* Dup() const { return nullptr; }

  void IncrRefCounter() { ++m_refCounter; }
  void DecrRefCounter() { --m_refCounter; }
  int GetRefCounter() const { return m_refCounter; }
  // Lets go of one hold; destroys the object when none is left.
  void Delete();

 private:
  int m_refCounter = 0;
};

// Declaration and definition helpers for model classes. A class declares
//   ZR_DECLARE_DYNCREATE(ZRFoo)
// in its body and defines, in its source file,
//   ZR_IMPLEMENT_DYNCREATE(ZRFoo, ZRBar, 4711)
// which registers it with the class manager at start-up and keeps its class id
// in ZRFoo::m_classId.
#define ZR_DECLARE_DYNCREATE(cls)                                      \
 public:                                                               \
  static unsigned short m_classId;                                     \
  static unsigned short ClassId() { return m_classId; }                \
  unsigned short GetClassId() const override { return m_classId; }     \
  static const ZRRuntimeClass* GetThisClass();                         \
  const ZRRuntimeClass* GetRuntimeClass() const override {             \
    return GetThisClass();                                             \
  }                                                                    \
  static ZRModelObject* CreateObject();

#define ZR_IMPLEMENT_RUNTIME(cls, base, factory)                             \
  const ZRRuntimeClass* cls::GetThisClass() {                                \
    static const ZRRuntimeClass rc{#cls, #base, factory};                    \
    return &rc;                                                              \
  }

#define ZR_IMPLEMENT_DYNCREATE(cls, base, number)                            \
  ZRModelObject* cls::CreateObject() { return new (std::nothrow) cls; }     \
  ZR_IMPLEMENT_RUNTIME(cls, base, &cls::CreateObject)                        \
  unsigned short cls::m_classId = [] {                                       \
    theClassManager.RegisterClass(cls::GetThisClass(), #base, number);       \
    return theClassManager.GetClassId(#cls);                                 \
  }();

// For abstract classes: registered, but CreateObject answers null.
#define ZR_IMPLEMENT_ABSTRACT(cls, base, number)                             \
  ZRModelObject* cls::CreateObject() { return nullptr; }                     \
  ZR_IMPLEMENT_RUNTIME(cls, base, nullptr)                                   \
  unsigned short cls::m_classId = [] {                                       \
    theClassManager.RegisterClass(cls::GetThisClass(), #base, number);       \
    return theClassManager.GetClassId(#cls);                                 \
  }();
