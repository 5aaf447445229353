#pragma once
// A stored business object of a test project that refers to others: business
// objects of other modules (final sheets, offers, directories, the objects a
// period change locks) stand in through it under their class names, each
// class made by KORVEL_TEST_REF_BO(class, registered name, class number).

#include <new>

#include "platform/ZRBO.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRModelObject.h"

namespace korvel::test {

class TestRefBO : public ZRBO {
 public:
  int itemRefs = 0;
  int GetItemRefCount(ZRPersistent*) override { return itemRefs; }
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    ZRString name = GetName();
    dx.Exchange("TESTREFBO", "BEZ", "m_name", name, GetClassId());
    if (dx.GetCommand() == ZRDataExchange::DX_LOAD) SetName(name);
  }
};

}  // namespace korvel::test

#define KORVEL_TEST_REF_BO(cls, name, number)                                          \
  class cls : public korvel::test::TestRefBO {                                         \
    ZR_DECLARE_DYNCREATE(cls)                                                          \
   public:                                                                             \
    ZRModelObject* Dup() const override { return new cls(*this); }                     \
  };                                                                                   \
  ZRModelObject* cls::CreateObject() { return new (std::nothrow) cls; }                \
  const ZRRuntimeClass* cls::GetThisClass() {                                          \
    static const ZRRuntimeClass rc{name, "ZRBO", &cls::CreateObject};                  \
    return &rc;                                                                        \
  }                                                                                    \
  unsigned short cls::m_classId = [] {                                                 \
    if (!theClassManager.GetRuntimeClass(name))                                        \
      theClassManager.RegisterClass(cls::GetThisClass(), "ZRBO", number);              \
    return theClassManager.GetClassId(name);                                           \
  }();
